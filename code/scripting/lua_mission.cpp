// The Mission library: a mission loaded, stepped, drawn and closed by a
// script, and the mission's events, directives, ships, weapons, wings and
// escorts; and the event handle, an index into the loaded mission's events.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "camera/camera.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "hud/hudescort.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <strings.h>

extern "C" {
#include <lua.h>
}

namespace {

// Lets a script run a mission and look up what is in it. The mn_ functions load, step, draw and
// close the level or search the game's global tables, and hand results back as handles; the event_
// functions read and change the event that such a handle names. The GM_IN_MISSION bit of game_mode
// links loading, unloading and the file name and time queries. Scripts count from 1 while the
// tables count from 0, and the two registration functions at the end make everything reachable.
int push_event(lua_State *L, int index)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_event, &index, (int)sizeof(index)});
}

bool in_mission()
{
    return (game_mode & GM_IN_MISSION) != 0;
}

// The mission file mission_load would open for name is there. A missing one
// would end the program inside the mission reader.
bool mission_file_exists(const char *name)
{
    // Folders and extension are dropped and ".cv2" is put on: "data/first.txt" is looked up as
    // "first.cv2". A name without a slash is used from its start.
    const char *slash = strrchr(name, '/');
    const char *base = slash ? slash + 1 : name;
    char file_name[MISSION_FILENAME_LEN + 8];
    const size_t stem = strcspn(base, ".");
    // A stem of MISSION_FILENAME_LEN or more characters is reported as missing. This also protects
    // file_name, whose 8 spare bytes hold the extension and its terminator.
    if (stem >= MISSION_FILENAME_LEN) {
        return false;
    }
    // memcpy copies no terminator; the strcpy that follows supplies it together with the
    // extension.
    memcpy(file_name, base, stem);
    strcpy(file_name + stem, ".cv2");
    return cf_exists_in_search_path(file_name, CF_TYPE_MISSIONS) != 0;
}

// Outside a mission the script gets nothing, so an old or empty name is not mistaken for a loaded
// mission.
int mn_get_mission_filename(lua_State *L)
{
    return in_mission() ? lua_set_args(L, "s", Current_mission_filename) : 0;
}

int mn_get_mission_time(lua_State *L)
{
    return in_mission() ? lua_set_args(L, "x", mission_time) : 0;
}

int mn_load_mission(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    // The clock stands still while the level is built; the same depth is
    // given back on every way out, so timestamps run on afterwards.
    game_clock_pause();
    mission_read_info(name, &Mission_info, 0);
    game_level_init(-1);
    // The order matters: mission_load runs only once the file is known to exist, and its result 0
    // means success.
    bool loaded = mission_file_exists(name) && mission_load(name) == 0;
    // Done for a successful load alone. The mission flag is set last, so in_mission() does not
    // report this level before its final setup has run.
    if (loaded) {
        free_parse_text();
        game_post_level_init();
        game_mode |= GM_IN_MISSION;
    }
    game_clock_resume();
    return lua_set_args(L, "b", loaded);
}

// Does nothing when no mission is loaded, so a second call in a row is harmless. The level is
// closed while the flag is still set; then the flag and the file name are cleared.
int mn_unload_mission(lua_State *)
{
    if (in_mission()) {
        game_level_close();
        game_mode &= ~GM_IN_MISSION;
        Current_mission_filename[0] = '\0';
    }
    return 0;
}

int mn_simulate_frame(lua_State *L)
{
    // The clock moves first, so the simulation step works with the new mission time.
    game_advance_mission_time();
    game_simulation_frame();
    return lua_set_args(L, "b", true);
}

int mn_render_frame(lua_State *L)
{
    // The eye starts at the origin with no rotation, which gives game_compute_view_eye defined
    // values to fill in or leave.
    vec3d eye_pos = vmd_zero_vector;
    matrix eye_orient = vmd_identity_matrix;
    game_compute_view_eye(&eye_pos, &eye_orient);
    game_render_frame(&eye_pos, &eye_orient);
    // Subtitles are drawn after the scene and so lie on top of it. The clip region is then reset,
    // so that the view effects are not confined to one left by earlier drawing. Nothing here
    // advances the mission.
    subtitles_draw_all(flFrametime);
    gr_screen.gf_reset_clip();
    game_view_effects_frame();
    return lua_set_args(L, "b", true);
}

// An event counts as a directive when it has directive text and, unless
// unborn ones are wanted, has become current, been satisfied or failed.
bool counts_as_directive(int event_index, bool include_unborn)
{
    if (!Mission_events[event_index].objective_text) {
        return false;
    }
    return include_unborn || mission_event_status(event_index) != EVENT_STATUS_INACTIVE;
}

// Returns the first event whose name matches, ignoring case, and which counts as a directive. If
// two events share a name and the first is still inactive, the second is found instead, unless
// unborn ones are wanted. No match gives false.
int mn_get_directive_by_name(lua_State *L)
{
    const char *name = nullptr;
    bool include_unborn = false;
    if (!lua_get_args(L, "s|b", &name, &include_unborn)) {
        return lua_set_args(L, "b", false);
    }
    for (int i = 0; i < Num_mission_events; i++) {
        if (Mission_events[i].objective_text && !strcasecmp(Mission_events[i].name, name) &&
            counts_as_directive(i, include_unborn)) {
            return push_event(L, i);
        }
    }
    return lua_set_args(L, "b", false);
}

int mn_get_num_directives(lua_State *L)
{
    bool include_unborn = false;
    // The one argument is optional, so the result of the read is not tested and the flag stays
    // false without it.
    lua_get_args(L, "|b", &include_unborn);
    int count = 0;
    for (int i = 0; i < Num_mission_events; i++) {
        if (counts_as_directive(i, include_unborn)) {
            count++;
        }
    }
    return lua_set_args(L, "i", count);
}

// The index counts directives, not events. If only events 1 and 3 of the table count, index 2
// gives a handle of event 3. The same index can therefore name another event later, once an
// inactive one becomes current.
int mn_get_directive_by_index(lua_State *L)
{
    int index = 0;
    bool include_unborn = false;
    // Directives cannot outnumber events, so an index above Num_mission_events is refused without
    // a search.
    if (!lua_get_args(L, "i|b", &index, &include_unborn) || index < 1 || index > Num_mission_events) {
        return lua_set_args(L, "b", false);
    }
    int count = 0;
    for (int i = 0; i < Num_mission_events; i++) {
        // count grows only for directives, because the right side of && is not evaluated for the
        // others.
        if (counts_as_directive(i, include_unborn) && ++count == index) {
            return push_event(L, i);
        }
    }
    return lua_set_args(L, "b", false);
}

// Unlike the directive lookup, this takes any event, with or without directive text and whatever
// its status. The first of several equal names wins.
int mn_get_event_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return lua_set_args(L, "b", false);
    }
    for (int i = 0; i < Num_mission_events; i++) {
        if (!strcasecmp(Mission_events[i].name, name)) {
            return push_event(L, i);
        }
    }
    return lua_set_args(L, "b", false);
}

int mn_get_num_events(lua_State *L)
{
    return lua_set_args(L, "i", Num_mission_events);
}

int mn_get_event_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1 || index > Num_mission_events) {
        return lua_set_args(L, "b", false);
    }
    // From here on the handle carries the table position: index 1 from the script becomes event 0.
    return push_event(L, index - 1);
}

int mn_get_ship_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    const int shipnum = ship_find_by_name(name, 0);
    // A ship record may have no object. Its number is tested before obj_array is indexed, and such
    // a ship gives the script nothing, as an unknown name does.
    if (shipnum < 0 || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 0;
    }
    lua_push_object_ref(L, &obj_array[Ships[shipnum].objnum]);
    return 1;
}

int mn_get_num_ships(lua_State *L)
{
    return lua_set_args(L, "i", ship_obj_count());
}

// Counts the used slots of Ships in table order and skips the gaps. With ships in slots 0, 2 and
// 5, index 2 gives the ship in slot 2 and index 4 gives false. Once slot 0 is freed, index 2 means
// slot 5.
int mn_get_ship_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1) {
        return lua_set_args(L, "b", false);
    }
    int count = 0;
    for (int i = 0; i < MAX_SHIPS; i++) {
        const int objnum = Ships[i].objnum;
        if (objnum < 0 || objnum >= MAX_OBJECTS || obj_array[objnum].type != OBJ_SHIP) {
            continue;
        }
        if (++count == index) {
            lua_push_object_ref(L, &obj_array[objnum]);
            return 1;
        }
    }
    return lua_set_args(L, "b", false);
}

int mn_get_num_weapons(lua_State *L)
{
    return lua_set_args(L, "i", Num_weapons);
}

int mn_get_weapon_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1) {
        return lua_set_args(L, "b", false);
    }
    int count = 0;
    for (int i = 0; i < MAX_WEAPONS; i++) {
        const weapon_instance &w = Weapons[i];
        // A slot counts only if it has a class and its object is a weapon. The object number is
        // range-tested before it is used as an index, so the order of these conditions must stay.
        if (w.weapon_info_index < 0 || w.objnum < 0 || w.objnum >= MAX_OBJECTS ||
            obj_array[w.objnum].type != OBJ_WEAPON) {
            continue;
        }
        if (++count == index) {
            lua_push_object_ref(L, &obj_array[w.objnum]);
            return 1;
        }
    }
    return lua_set_args(L, "b", false);
}

int mn_get_wing_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    const int wing = wing_lookup_by_name(name, 0);
    if (wing < 0) {
        return 0;
    }
    lua_push_wing(L, wing);
    return 1;
}

int mn_get_num_wings(lua_State *L)
{
    return lua_set_args(L, "i", Num_wings);
}

int mn_get_wing_by_index(lua_State *L)
{
    int index = 0;
    // lua_push_wing does not check its index, so this test is what keeps a handle from naming a
    // wing that does not exist.
    if (!lua_get_args(L, "i", &index) || index < 1 || index > Num_wings) {
        return lua_set_args(L, "b", false);
    }
    lua_push_wing(L, index - 1);
    return 1;
}

int mn_get_num_escort_ships(lua_State *L)
{
    return lua_set_args(L, "i", hud_escort_num_ships());
}

int mn_get_escort_ship_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || index < 1) {
        return 0;
    }
    // No upper limit is tested beforehand; a place past the end of the escort list has to show as
    // an object number out of range. The script then gets nothing, not false as from the other
    // lookups by index.
    const int objnum = hud_escort_ship_objnum(index - 1);
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return 0;
    }
    lua_push_object_ref(L, &obj_array[objnum]);
    return 1;
}

// ---------------------------------------------------------------- event handle

bool setting(lua_State *L)
{
    // The flag is the first upvalue of the running C function, so the accessors below have to be
    // registered as closures that carry it. True means the member is being assigned.
    return lua_toboolean(L, lua_upvalueindex(1)) != 0;
}

// The event a handle names; null for an index outside the loaded events.
mission_event *handle_event(int index)
{
    // Events are named by position alone, so a handle kept across missions refers to whatever
    // event now has that index.
    return index >= 0 && index < Num_mission_events ? &Mission_events[index] : nullptr;
}

// A failed read leaves index at -1, which handle_event turns into null. A new name takes effect at
// once for the lookups by name, since they search this same field.
int event_name(lua_State *L)
{
    int index = -1;
    const char *text = nullptr;
    lua_get_args(L, "o|s", lua_object_data{Lua_type_event, &index, (int)sizeof(index)}, &text);
    mission_event *e = handle_event(index);
    if (!e) {
        return 0;
    }
    if (setting(L) && text) {
        SAFE_STRCPY(e->name, text);
    }
    return lua_set_args(L, "s", e->name);
}

// An owned text of the event: a new value is copied in, the old released.
int event_owned_text(lua_State *L, char *mission_event::*field)
{
    // The member pointer selects which text is meant, so both directive texts share one set of
    // ownership rules.
    int index = -1;
    const char *text = nullptr;
    lua_get_args(L, "o|s", lua_object_data{Lua_type_event, &index, (int)sizeof(index)}, &text);
    mission_event *e = handle_event(index);
    if (!e) {
        return 0;
    }
    if (setting(L) && text) {
        // The copy is made because the text belongs to Lua, which may collect it later. It comes
        // from mem_strdup to match the mem_free that releases it at the next assignment. Giving
        // directive text to an event that had none also makes it count as a directive.
        char *copy = mem_strdup(text);
        mem_free(e->*field);
        e->*field = copy;
    }
    return lua_set_args(L, "s", e->*field);
}

int event_directive_text(lua_State *L)
{
    return event_owned_text(L, &mission_event::objective_text);
}

int event_directive_keypress_text(lua_State *L)
{
    return event_owned_text(L, &mission_event::objective_key_text);
}

// A number field: an assignment without a number stores 0.
int event_number(lua_State *L, int mission_event::*field)
{
    int index = -1;
    int value = 0;
    lua_get_args(L, "o|i", lua_object_data{Lua_type_event, &index, (int)sizeof(index)}, &value);
    mission_event *e = handle_event(index);
    if (!e) {
        return 0;
    }
    // Whether a value was given is not asked, which is why value starts at 0. Any number is stored
    // as it is, negative ones included.
    if (setting(L)) {
        e->*field = value;
    }
    return lua_set_args(L, "i", e->*field);
}

int event_interval(lua_State *L)
{
    return event_number(L, &mission_event::interval);
}

int event_object_count(lua_State *L)
{
    return event_number(L, &mission_event::count);
}

int event_repeat_count(lua_State *L)
{
    return event_number(L, &mission_event::repeat_count);
}

int event_score(lua_State *L)
{
    return event_number(L, &mission_event::score);
}

// Turns the status into text for the script; a satisfied event reads "Completed". An inactive
// event, one the directive functions call unborn, gives false, while a handle outside the loaded
// events gives nothing.
int event_get_status(lua_State *L)
{
    int index = -1;
    const char *unused = nullptr;
    lua_get_args(L, "o|s", lua_object_data{Lua_type_event, &index, (int)sizeof(index)}, &unused);
    if (!handle_event(index)) {
        return 0;
    }
    switch (mission_event_status(index)) {
    case EVENT_STATUS_CURRENT:
        return lua_set_args(L, "s", "Current");
    case EVENT_STATUS_SATISFIED:
        return lua_set_args(L, "s", "Completed");
    case EVENT_STATUS_FAILED:
        return lua_set_args(L, "s", "Failed");
    default:
        return lua_set_args(L, "b", false);
    }
}

}  // namespace

void lua_register_event_members()
{
    const lua_var_hh variables[] = {
        {"Name", 0, event_name, "string", "Mission event name"},
        {"DirectiveText", 0, event_directive_text, "string", "Directive text"},
        {"DirectiveKeypressText", 0, event_directive_keypress_text, "string",
         "Raw directive keypress text, as seen in ORKA."},
        {"Interval", 0, event_interval, "number", "Time for event to repeat (in seconds)"},
        {"ObjectCount", 0, event_object_count, "number", "Number of objects left for event"},
        {"RepeatCount", 0, event_repeat_count, "number", "Event repeat count"},
        {"Score", 0, event_score, "number", "Event score"},
    };
    // The event type has to exist already, since at throws for an index past the list. The entries
    // are copied, so the local array is not needed afterwards.
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_event).variables.push_back(v);
    }
    lua_add_object_function(&Lua_type_event, {"getStatus", event_get_status, nullptr, "Event status",
                                              "Gets event's current status - Current, Completed, or Failed"});
}

void lua_register_mission_library()
{
    // Each entry gives the script name, the function, the arguments, the return value and a
    // description. The last three are texts for the reference page and do not affect how arguments
    // are read; that is up to the format string in each function.
    const lua_func_hh functions[] = {
        {"getMissionFilename", mn_get_mission_filename, nullptr, "string", "Gets mission filename"},
        {"getMissionTime", mn_get_mission_time, nullptr, "number", "Mission time in seconds"},
        {"loadMission", mn_load_mission, "Mission name", "True if mission was loaded, false otherwise",
         "Loads a mission"},
        {"unloadMission", mn_unload_mission, nullptr, nullptr, "Unloads a loaded mission"},
        {"simulateFrame", mn_simulate_frame, nullptr, nullptr, "Simulates mission frame"},
        {"renderFrame", mn_render_frame, nullptr, nullptr, "Renders mission frame, but does not move anything"},
        {"getDirectiveByName", mn_get_directive_by_name, "Name, [Whether to include unborn directives]",
         "event handle",
         "Gets directive by its name.Unborn directives are events that have not become available yet."},
        {"getNumDirectives", mn_get_num_directives, "[Whether to include unborn directives]",
         "Number of directives in mission",
         "Gets number of directives in mission. Can be slightly slow, so only call it when you need to account "
         "for new/changed events. Unborn directives are events that have not become available yet."},
        {"getDirectiveByIndex", mn_get_directive_by_index, "Index, [Whether to include unborn directives]",
         "Event handle",
         "Gets directive. Can be slightly slow, so use as little as possible.Unborn directives are events that "
         "have not become available yet."},
        {"getEventByName", mn_get_event_by_name, "Name", "event handle", "Gets mission event by its name."},
        {"getNumEvents", mn_get_num_events, nullptr, "Number of events in mission",
         "Gets number of events in mission."},
        {"getEventByIndex", mn_get_event_by_index, "Index", "Event handle",
         "Gets mission event, or false if invalid index"},
        {"getShipByName", mn_get_ship_by_name, "Ship name", "Ship object", "Gets ship object"},
        {"getNumShips", mn_get_num_ships, nullptr, "Number of ships in mission",
         "Gets number of ships in mission. Note that this is only accurate for one frame."},
        {"getShipByIndex", mn_get_ship_by_index, "Index", "Ship handle, or false if invalid index",
         "Gets ship by its order in the mission. Note that as ships are added, they may take the index of "
         "destroyed ships. An index is only good for one frame."},
        {"getNumWeapons", mn_get_num_weapons, nullptr, "Number of weapon objects in mission",
         "Gets number of weapon objects in mission. Note that this is only accurate for one frame."},
        {"getWeaponByIndex", mn_get_weapon_by_index, "Index", "Weapon handle, or false if invalid index",
         "Gets weapon by its order in the mission. Note that as weapons are added, they may take the index of "
         "destroyed ships. An index is only good for one frame."},
        {"getWingByName", mn_get_wing_by_name, "Wing name", "Wing handle", "Gets wing handle"},
        {"getNumWings", mn_get_num_wings, nullptr, "Number of ships in mission", "Gets number of ships in mission"},
        {"getWingByIndex", mn_get_wing_by_index, "Index", "Wing handle, or false if invalid index",
         "Gets wing by its index in the mission"},
        {"getNumEscortShips", mn_get_num_escort_ships, nullptr, "Number", "Gets escort ship"},
        {"getEscortShipByIndex", mn_get_escort_ship_by_index, "Escort index", "Ship object", "Gets escort ship"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_mission, f);
    }
}
