// The Sound library: game and interface sounds of the sound table, found by
// their file names.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "gamesnd/gamesnd.h"
#include "sound/sound.h"

#include <cstring>
#include <strings.h>

extern "C" {
#include <lua.h>
}

namespace {

// The length of a file name's part before its dot (all of it without one).
size_t stem_length(const char *name)
{
    const char *dot = strchr(name, '.');
    return dot ? (size_t)(dot - name) : strlen(name);
}

// The first game sound whose file has the name's stem, any case and any
// extension. The table's own lookup also takes a longer name that merely
// starts with a file's stem ("g50" for "g5.wav"), so the stems are compared
// whole here.
int game_sound_by_file_name(const char *name)
{
    const size_t len = stem_length(name);
    for (int i = gamesnd_find_by_file_name(name); i >= 0 && i < Num_game_sounds; i++) {
        const char *file = Snds[i].filename;
        if (file[0] && stem_length(file) == len && !strncasecmp(file, name, len)) {
            return i;
        }
    }
    return -1;
}

float clamp_float(float value, float lowest, float highest)
{
    return value < lowest ? lowest : (value > highest ? highest : value);
}

int sd_play_game_sound(lua_State *L)
{
    const char *name = nullptr;
    float pan = 0.0f;
    float volume = 100.0f;
    int priority = 0;
    bool voice = false;
    if (!lua_get_args(L, "s|ffib", &name, &pan, &volume, &priority, &voice)) {
        return 0;
    }
    const int index = game_sound_by_file_name(name);
    if (index < 0 || index >= Num_game_sounds) {
        return lua_set_args(L, "b", 0);
    }
    if (priority < 0 || priority > 3) {
        priority = 0;
    }
    pan = clamp_float(pan, -1.0f, 1.0f);
    volume = clamp_float(volume, 0.0f, 100.0f);
    // Divided, not multiplied by 0.01: 40 x 0.01f lands just under 0.4 and
    // the sound layer's level table would play it at 39%.
    const int sig = snd_play(&Snds[index], pan, volume / 100.0f, priority, voice);
    return lua_set_args(L, "b", sig >= 0 ? 1 : 0);
}

int sd_play_interface_sound(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    for (int i = 0; i < Num_interface_sounds; i++) {
        // A row without a file is no sound of that name, not even of "".
        if (Snds_iface[i].filename[0] && !strcasecmp(Snds_iface[i].filename, name)) {
            gamesnd_play_interface_sound(i);
            return lua_set_args(L, "b", 1);
        }
    }
    return lua_set_args(L, "b", 0);
}

}  // namespace

void lua_register_sound_library()
{
    const lua_func_hh functions[] = {
        {"playGameSound", sd_play_game_sound,
         "Sound filename, [Panning (-1.0 left to 1.0 right), Volume %, Priority 0-3, Voice Message?]",
         "True if sound was played, false if not (Replaced with a sound instance object in the future)",
         "Plays a sound from #Game Sounds in sounds.tbl. A priority of 0 indicates that the song must play; 1-3 will "
         "specify the maximum number of that sound that can be played"},
        {"playInterfaceSound", sd_play_interface_sound, "Sound filename", "True if sound was played, false if not",
         "Plays a sound from #Interface Sounds in sounds.tbl"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_sound, f);
    }
}
