// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "parse/scripting.h"

#include <cstring>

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

script_eval_placeholder_record Script_eval_placeholder = {0, nullptr, "", "", "", false, false, 0};

bool script_eval_string(script_host *host, const char *text, const char *format, void *out, const char *chunk_name)
{
    ENGINE_STUB();
    script_eval_placeholder_record &rec = Script_eval_placeholder;
    rec.calls++;
    rec.host = host;
    SAFE_STRCPY(rec.text, text ? text : "");
    SAFE_STRCPY(rec.format, format ? format : "");
    SAFE_STRCPY(rec.chunk_name, chunk_name ? chunk_name : "");
    if (rec.ok && rec.has_result && out && format && !strcmp(format, "|i")) {
        *static_cast<int *>(out) = rec.result;
    }
    return rec.ok;
}

// Until the Lua state exists this host has none; it is marked restricted so
// that the host, once built, gives mission text the reduced environment.
script_host *script_mission_host()
{
    ENGINE_STUB();
    static script_host mission_host = {0, 1};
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
