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

// Per-state hooks, indexed by game-state number; {0, -1, 0, -1} until
// "#State Hooks" fills them. The game-state module owns the records.
#define SCRIPT_NUM_STATE_HOOKS 52
extern script_hook GS_state_hooks[SCRIPT_NUM_STATE_HOOKS];

// Runs the hook's main chunk; with a format letter (b d f i s x) its one
// result goes to data. Nothing without a Lua state or a chunk; the "$HUD:"
// chunk does not run under a script camera or with the HUD hidden.
// Returns 1.
int script_run_hook(script_host *host, script_hook *hook, char format = 0, void *data = nullptr);
// False without running anything when the hook has no main chunk; otherwise
// the boolean the override chunk returns (run anew at every call). Any other
// result ends the program with the boolean-expected message.
bool script_run_override(script_host *host, script_hook *hook);
// The bitmap handle of image name, loaded once: a cached name (any letter
// case) gives its handle again; otherwise the image is loaded and cached.
// A failed load returns the bitmap manager's negative result, caching nothing.
int script_load_image(script_host *host, const char *name);
// Releases every cached script image and empties the cache.
void script_unload_images(script_host *host);

// Compiles and runs text in host under chunk_name: a text in braces is not
// run, one in brackets runs what they hold; otherwise with out given the
// text is an expression ("return " + text). With a format ("|i": one
// integer) and out, the results are read into out, which keeps its value
// when the text returns nothing. False when the text does not compile, is
// not run or its call fails, and while the current mission is a file
// received from another machine. A run-time error ends the program.
bool script_eval_string(script_host *host, const char *text, const char *format, void *out, const char *chunk_name);

// The host for script text that comes from a mission file (which another
// player may have sent): the game's Lua state, with text compiled in an
// environment of its own that holds the engine libraries and the safe base
// functions only (no io, os, package, require, loadlib, dofile, loadfile,
// load, loadstring, getfenv, setfenv, debug). Never null.
script_host *script_mission_host();

// Reads "scripting.tbl" into the global hooks and GS_state_hooks, compiling
// every item (a hook that does not compile ends the program with the
// compiler's message). 0 when the parse aborted, with the hooks read until
// then kept; otherwise 1.
int script_parse_table(script_host *host);

// Attaches state to host, closing the state attached before; the Lua flag
// follows whether state is null. Attaching to Script_host empties every
// global and state hook, whose chunks lived in the old state.
void script_attach_lua_state(script_host *host, lua_State *state);

// Writes the scripting reference to file_name (in the current folder).
// Returns 1 when written, 0 when the file cannot be opened.
int script_output_to_html(script_host *host, const char *file_name);

// Starts the script system: the Lua state, "scripting.html" when requested
// by "-output_scripting", then the hooks of "scripting.tbl". Called once.
// When Lua cannot start no hook is read and every run does nothing.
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

// Set the Lua global name to one value, typed by the overload: a handle
// (letter o); b, i or x with an int (any other letter is fatal); a number;
// a text (null gives nil). Nothing without a Lua state.
void script_set_hook_var(script_host *host, const char *name, const lua_object_data &value);
void script_set_hook_var(script_host *host, const char *name, char format, int value);
void script_set_hook_var(script_host *host, const char *name, double value);
void script_set_hook_var(script_host *host, const char *name, const char *text);
// Sets the Lua global name to nil. Nothing without a Lua state.
void script_remove_hook_var(script_host *host, const char *name);

#endif
