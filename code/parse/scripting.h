/*
 * The script host and its hooks.
 *
 * A hook holds an override chunk and a main chunk; language 0 with chunk -1
 * means no script. A fresh hook is {0, -1, 0, -1}.
 */
#ifndef PARSE_SCRIPTING_H
#define PARSE_SCRIPTING_H

#include "globalincs/pstypes.h"

#include <string>
#include <vector>

struct script_hook {
    int override_language;
    int override_chunk;  // -1 none
    int hook_language;
    int hook_chunk;      // -1 none
};

struct lua_State;

// One image that scripts draw by name. The full name is kept, however long,
// so two long names that share a prefix never share a handle.
struct script_image_desc {
    std::string file_name;
    int handle;
};

struct script_host {
    char name[32];         // "CV2_Core Scripting": the reference's title
    int lua_flag;          // 1 while a Lua state is attached
    lua_State *lua_state;  // null until lua_init_state attaches one
    int restricted;        // 1: text runs without io, os, package, require, loadlib, dofile, loadfile, debug
    std::vector<script_image_desc> images;  // bitmaps loaded by name for scripts
};

extern script_host Script_host;

// The global hooks, in this order.
#define SCRIPT_HOOK_GAMEINIT 0
#define SCRIPT_HOOK_GLOBAL 1
#define SCRIPT_HOOK_HUD 2
#define SCRIPT_HOOK_SIMULATION 3
#define SCRIPT_HOOK_SPLASH 4
#define SCRIPT_NUM_GLOBAL_HOOKS 5

// {0, -1, 0, -1} each until "scripting.tbl" fills them.
extern script_hook Script_global_hooks[SCRIPT_NUM_GLOBAL_HOOKS];

// Runs the hook's main chunk; with a format letter its one result goes to data.
// Returns 1.
int script_run_hook(script_host *host, script_hook *hook, char format = 0, void *data = nullptr);
// True only when the hook has an override chunk and its script returns true.
bool script_run_override(script_host *host, script_hook *hook);
// The bitmap handle of image name, loaded once: a cached name (any letter
// case) gives its handle again; otherwise the image is loaded and cached.
// A failed load returns the bitmap manager's negative result, caching nothing.
int script_load_image(script_host *host, const char *name);
// Releases every cached script image and empties the cache.
void script_unload_images(script_host *host);

// Compiles and runs text in host under chunk_name. With a format ("|i": one
// integer) and out, the text's results are read into out, which keeps its
// value when the text returns nothing. False when the text fails to run.
bool script_eval_string(script_host *host, const char *text, const char *format, void *out, const char *chunk_name);

// The host for script text that comes from a mission file (which another
// player may have sent): an environment without io, os, package, require,
// loadlib, dofile, loadfile and debug (its restricted flag set). Never null.
script_host *script_mission_host();

// Until the Lua state exists script_eval_string runs no text: it keeps the
// request here (host, text cut to the buffer, format, chunk name, a count of
// calls) and answers with ok, writing result to a "|i" request's out when
// has_result is set. At program start it answers false: the text failed.
struct script_eval_placeholder_record {
    int calls;
    const script_host *host;
    char text[256];
    char format[8];
    char chunk_name[32];
    bool ok;
    bool has_result;
    int result;
};
extern script_eval_placeholder_record Script_eval_placeholder;

// Attaches state to host, closing the state attached before; the Lua flag
// follows whether state is null.
void script_attach_lua_state(script_host *host, lua_State *state);

// Writes the scripting reference to file_name (in the current folder).
// Returns 1 when written, 0 when the file cannot be opened.
int script_output_to_html(script_host *host, const char *file_name);

// Starts the script system: the Lua state, "scripting.html" when requested
// by "-output_scripting", then the hooks of "scripting.tbl". Called once.
void script_init();

// A value handed to a script as an object handle: the index of its type in
// the scripting API, the bytes to copy into the handle and their count.
struct lua_object_data {
    int type_index;
    const void *data;
    int size;
};

// Type indices of the "Weapon" and "ship" handles (object pointer and
// signature); -1 until the scripting API registers its types.
extern int Lua_type_weapon;
extern int Lua_type_ship;
// Type index of the plain "object" handle (object pointer and signature);
// -1 until the scripting API registers it.
extern int Lua_type_object;

// Sets the Lua global name to one value of the format letter; value points
// to the value: a lua_object_data for 'o', an int for b, i and x, a float
// for f, a double for d, a text pointer for s. A bad letter is fatal.
// Nothing without a Lua state.
void script_set_hook_var(script_host *host, const char *name, char format, const void *value);
// Sets the Lua global name to nil. Nothing without a Lua state.
void script_remove_hook_var(script_host *host, const char *name);

#endif
