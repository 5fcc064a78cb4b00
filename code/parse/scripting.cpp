// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "parse/scripting.h"

script_host Script_host;

script_hook Script_global_hooks[SCRIPT_NUM_GLOBAL_HOOKS] = {
    {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1},
};

int script_run_hook(script_host *host, script_hook *hook, char format, void *data)
{
    ENGINE_STUB();
    (void)host;
    (void)hook;
    (void)format;
    (void)data;
    return 1;
}

bool script_run_override(script_host *host, script_hook *hook)
{
    ENGINE_STUB();
    (void)host;
    (void)hook;
    return false;
}

bool script_eval_string(script_host *host, const char *text, const char *format, void *out, const char *chunk_name)
{
    ENGINE_STUB();
    (void)host;
    (void)text;
    (void)format;
    (void)out;
    (void)chunk_name;
    return false;
}

// Until the Lua state exists this host has none, so mission text runs
// nowhere rather than with the full libraries.
script_host *script_mission_host()
{
    ENGINE_STUB();
    static script_host mission_host = {0};
    return &mission_host;
}

void script_unload_images(script_host *host)
{
    ENGINE_STUB();
    (void)host;
}

void script_init()
{
    ENGINE_STUB();
}

void script_set_hook_var(script_host *host, const char *name, char format, const void *value)
{
    ENGINE_STUB();
    (void)host;
    (void)name;
    (void)format;
    (void)value;
}

int Lua_type_weapon = -1;
int Lua_type_ship = -1;
int Lua_type_object = -1;

void script_remove_hook_var(script_host *host, const char *name)
{
    ENGINE_STUB();
    (void)host;
    (void)name;
}
