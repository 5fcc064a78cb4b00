// The Base library (state machine, players, frame time, messages) and the
// Math library (random numbers, new vectors). Scripts count states, events
// and players from 1.

#include "parse/lua.h"
#include "parse/lua_internal.h"

#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "math/floating.h"
#include "parse/scripting.h"
#include "playerman/player.h"

extern "C" {
#include <lua.h>
}

namespace {

// The text of the last argument; empty when there is none.
const char *last_arg_text(lua_State *L)
{
    // Index -1 is valid only with something on the stack. lua_tostring gives null for values that
    // are neither strings nor numbers, so print(true) yields empty text, print(12) yields "12" and
    // print("a", "b") yields "b".
    if (lua_gettop(L) < 1) {
        return "";
    }
    const char *text = lua_tostring(L, -1);
    return text ? text : "";
}

// Shown on standard error and in the debug console; the script goes on.
int base_print(lua_State *L)
{
    const char *text = last_arg_text(L);
    fprintf(stderr, "LUA: %s\n", text);
    console_printf("LUA: %s\n", text);
    // Returning 0 tells Lua that no results were pushed, so a script that uses the value gets nil.
    // The functions below turn down bad input in the same way.
    return 0;
}

int base_warning(lua_State *L)
{
    Warning("LUA ERROR: %s", last_arg_text(L));
    return 0;
}

int base_error(lua_State *L)
{
    Error("LUA ERROR: %s", last_arg_text(L));
}

int base_get_frametime(lua_State *L)
{
    bool uncompressed = false;
    lua_get_args(L, "|b", &uncompressed);
    return lua_set_args(L, "f", (double)(uncompressed ? flRealframetime : flFrametime));
}

// Two checks guard the name table: the depth must lie in 0 to gameseq_get_depth() inclusive, and
// the state found there must be a valid index. When that call returns 1, arguments 0 and 1 are
// accepted and 2 gives no result.
int base_get_state(lua_State *L)
{
    int depth = 0;
    lua_get_args(L, "|i", &depth);
    if (depth < 0 || depth > gameseq_get_depth()) {
        return 0;
    }
    const int state = gameseq_get_state(depth);
    if (state < 0 || state >= gameseq_num_states) {
        return 0;
    }
    return lua_set_args(L, "s", gameseq_state_names[state]);
}

// Index 1 reads element 0 and gameseq_num_states reads the last one. The range is tested before
// the subtraction, so 0 never becomes element -1.
int base_get_state_name_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1 || index > gameseq_num_states) {
        return 0;
    }
    return lua_set_args(L, "s", gameseq_state_names[index - 1]);
}

int base_get_num_states(lua_State *L)
{
    return lua_set_args(L, "i", gameseq_num_states);
}

// Gives no result when the argument cannot be read, false when no event has that name, and true
// once the event is posted. True says nothing about what the event goes on to do.
int base_set_event(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    const int event = gameseq_event_index(name);
    if (event < 0) {
        return lua_set_args(L, "b", 0);
    }
    gameseq_post_event(event);
    return lua_set_args(L, "b", 1);
}

int base_get_event_name_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1 || index > gameseq_num_events) {
        return 0;
    }
    return lua_set_args(L, "s", gameseq_event_names[index - 1]);
}

int base_get_num_events(lua_State *L)
{
    return lua_set_args(L, "i", gameseq_num_events);
}

// Takes the index counted from 0. The handle data is passed as the address of this parameter,
// which is valid only until push_player returns.
int push_player(lua_State *L, int index)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_player, &index, (int)sizeof(index)});
}

int base_get_current_player(lua_State *L)
{
    // Player must point into Players before the subtraction below, which is defined only within
    // one array. Null or a pointer outside gives the script no result.
    if (!Player || Player < Players || Player >= Players + MAX_PLAYERS) {
        return 0;
    }
    return push_player(L, (int)(Player - Players));
}

// The highest index getPlayerByIndex accepts; 0 without a local player.
int base_get_num_players(lua_State *L)
{
    return lua_set_args(L, "i", Player ? Player_num + 1 : 0);
}

int base_get_player_by_index(lua_State *L)
{
    int index = 0;
    if (!Player || !lua_get_args(L, "i", &index)) {
        return 0;
    }
    // Player_num + 1 is the limit getNumPlayers reports; MAX_PLAYERS keeps the index within the
    // array whatever Player_num holds. With Player_num at 2, indexes 1 to 3 are accepted and 3
    // becomes 2.
    if (index < 1 || index > Player_num + 1 || index > MAX_PLAYERS) {
        return 0;
    }
    return push_player(L, index - 1);
}

int math_get_random_number(lua_State *L)
{
    float smallest = 0.0f;
    float largest = 1.0f;
    lua_get_args(L, "|ff", &smallest, &largest);
    // Each bound has its own default, so a single argument moves only the lower one: 0.5 asks for
    // 0.5 to 1, while 5 leaves largest at 1 and gives no result. Equal bounds pass.
    if (largest < smallest) {
        return 0;
    }
    return lua_set_args(L, "f", (double)rand_float_range(smallest, largest));
}

int math_new_vector(lua_State *L)
{
    // Arguments left out keep the component of vmd_zero_vector, so newVector(1, 2) sets x and y
    // and leaves z.
    vec3d v = vmd_zero_vector;
    lua_get_args(L, "|fff", &v.x, &v.y, &v.z);
    return lua_push_vector(L, v);
}

}  // namespace

// Each row gives the script name, the function, the argument text, the return text and the
// description, with null where nothing is taken or returned. Scripts call these names, so changing
// one breaks the scripts that use it.
void lua_register_base_library()
{
    const lua_func_hh functions[] = {
        {"print", base_print, "String", nullptr, "Prints a string"},
        {"warning", base_warning, "String", nullptr,
         "Displays a Corvessan warning (debug build-only) message with the string provided"},
        {"error", base_error, "String", nullptr, "Displays a Corvessan error message with the string provided"},
        {"getFrametime", base_get_frametime, "[Do not adjust for time compression (Boolean)]", "Frame time in seconds",
         "Gets how long this frame is calculated to take. Use it to for animations, physics, etc to make incremental "
         "changes."},
        {"getState", base_get_state, "[Depth (number)]", "State (string)",
         "Gets current Corvessan state; if a depth is specified, the state at that depth is returned. (IE at the "
         "in-game options game, a depth of 1 would give you the game state, while the function defaults to 0, which "
         "would be the options screen."},
        {"getStateNameByIndex", base_get_state_name_by_index, "Index of state (number)", "State name (string)",
         "Gets the name of a state type by its index; this function may be used to list all state types."},
        {"getNumStates", base_get_num_states, nullptr, "Number of states",
         "Gets the number of different state types currently implemented in CV2_Core"},
        {"setEvent", base_set_event, "Event", "Whether a valid event name was given (boolean)",
         "Sets current game event. Note that you can crash Corvessan 2 by setting a state at an improper time, so "
         "test extensively if you use it."},
        {"getEventNameByIndex", base_get_event_name_by_index, "Index of event type (number)", "Event name (string)",
         "Gets the name of a event type, given an index; this function may be used to list all event dealt with by "
         "setEvent()"},
        {"getNumEvents", base_get_num_events, nullptr, "Number of event types",
         "Gets the number of different event types currently implemented in CV2"},
        {"getCurrentPlayer", base_get_current_player, nullptr, "Current player", "Gets the current player"},
        {"getNumPlayers", base_get_num_players, nullptr, "Number of players",
         "Gets the number of currently loaded players"},
        {"getPlayerByIndex", base_get_player_by_index, "Player index", "Player object", "Gets the named player"},
    };
    // The array ends with this call, so a reference to a row must not outlive it; the texts are
    // literals that last for the whole run.
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_base, f);
    }
}

// Rows have the same layout as in lua_register_base_library but go into Lua_lib_math.
void lua_register_math_library()
{
    const lua_func_hh functions[] = {
        {"getRandomNumber", math_get_random_number, "[Smallest number, Largest number]", "Random number",
         "Returns a random number; default is 0 to 1. May be non-whole."},
        {"newVector", math_new_vector, "[x, y, z]", "Vector object", "Creates a vector object"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_math, f);
    }
}
