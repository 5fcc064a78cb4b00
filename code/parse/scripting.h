/*
 * Script host: runs the Lua hooks of "scripting.tbl" at fixed places of the
 * game loop. A hook may carry an override chunk whose true result tells the
 * caller to skip its own work.
 */
#ifndef PARSE_SCRIPTING_H
#define PARSE_SCRIPTING_H

#include "globalincs/pstypes.h"

// One hook: override chunk then main chunk; language 0 and chunk -1 mean
// no script.
struct script_hook {
    int override_language;
    int override_chunk;
    int hook_language;
    int hook_chunk;
};

struct script_host {
    void *lua_state;
};

extern script_host Script_host;

// The global hooks, in this order.
#define SCRIPT_HOOK_GAMEINIT 0
#define SCRIPT_HOOK_GLOBAL 1
#define SCRIPT_HOOK_HUD 2
#define SCRIPT_HOOK_SIMULATION 3
#define SCRIPT_HOOK_SPLASH 4
#define SCRIPT_NUM_GLOBAL_HOOKS 5

extern script_hook Script_global_hooks[SCRIPT_NUM_GLOBAL_HOOKS];

// Runs the hook's main chunk; letter 0 and a null destination ask for no
// result. Returns 1.
int script_run_hook(script_host *host, script_hook *hook, char letter, void *destination);
// True only when the hook has an override chunk whose script returns true.
bool script_run_override(script_host *host, script_hook *hook);

#endif
