#include "parse/scripting.h"

script_host Script_host;

script_hook Script_global_hooks[SCRIPT_NUM_GLOBAL_HOOKS] = {
    {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1}, {0, -1, 0, -1},
};

int script_run_hook(script_host *host, script_hook *hook, char letter, void *destination)
{
    ENGINE_STUB();
    (void)host;
    (void)hook;
    (void)letter;
    (void)destination;
    return 1;
}

bool script_run_override(script_host *host, script_hook *hook)
{
    ENGINE_STUB();
    (void)host;
    (void)hook;
    return false;
}
