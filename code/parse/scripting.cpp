// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "parse/scripting.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "parse/lua.h"

#include <cstring>
#include <strings.h>

extern "C" {
#include <lua.h>
}

// Ties a Lua state to a script host and manages what the host offers to scripts: globals set and
// cleared by name, and bitmaps cached by name. script_init starts Script_host through
// lua_init_state; while a host has no state, setting or clearing a global does nothing. Running
// hooks and evaluating text are placeholders, and the latter records its request in
// Script_eval_placeholder. Each host owns its image cache, so bitmaps must be released through the
// host that loaded them.
script_host Script_host = {"CV2_Core Scripting", 0, nullptr, 0, {}};

void script_attach_lua_state(script_host *host, lua_State *state)
{
    // The old state is closed before the pointer is replaced, because the host keeps no other
    // reference to it. Passing null therefore detaches: the state is closed and lua_flag drops to
    // 0.
    if (host->lua_state) {
        lua_close(host->lua_state);
    }
    host->lua_state = state;
    host->lua_flag = state ? 1 : 0;
}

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
    // Out is written only when ok and has_result are both set and the format is exactly "|i";
    // otherwise it keeps its value. With both set and result 7, the caller's int becomes 7.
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
    static script_host mission_host = {"CV2_Core Scripting", 0, nullptr, 1, {}};
    return &mission_host;
}

int script_load_image(script_host *host, const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    for (const script_image_desc &image : host->images) {
        if (!strcasecmp(image.file_name.c_str(), name)) {
            return image.handle;
        }
    }
    const int handle = bm_load(name);
    if (handle < 0) {
        return handle;
    }
    // Only handles of 0 or more get here, so a name that failed to load is tried again at the next
    // call.
    host->images.push_back({name, handle});
    return handle;
}

void script_unload_images(script_host *host)
{
    for (const script_image_desc &image : host->images) {
        bm_unload(image.handle);
    }
    // The entries must go with their bitmaps, or script_load_image would hand out a released
    // handle for a cached name.
    host->images.clear();
}

// The Lua state and the reference are built; reading the hooks of
// "scripting.tbl" is still to come.
void script_init()
{
    ENGINE_STUB();
    lua_init_state(&Script_host);
    if (Cmdline_output_scripting) {
        script_output_to_html(&Script_host, "scripting.html");
    }
}

void script_set_hook_var(script_host *host, const char *name, char format, const void *value)
{
    lua_State *L = host->lua_state;
    if (!L || !value) {
        return;
    }
    // The format is passed as a string, so the single letter gets a terminator.
    const char letter[2] = {format, 0};
    switch (format) {
    case 'o':
        lua_set_args(L, letter, *static_cast<const lua_object_data *>(value));
        break;
    case 'b':
    case 'i':
    case 'x':
        lua_set_args(L, letter, *static_cast<const int *>(value));
        break;
    case 'd':
    case 'f':
        // A 'f' value is a float, a 'd' value a double.
        lua_set_args(L, "d", format == 'f' ? (double)*static_cast<const float *>(value) : *static_cast<const double *>(value));
        break;
    case 's':
        lua_set_args(L, letter, *static_cast<const char *const *>(value));
        break;
    default:
        lua_set_args(L, letter, 0);
        return;
    }
    // Pops the value that lua_set_args left on the stack and binds it to name, so repeated calls
    // do not make the stack grow.
    lua_setglobal(L, name);
}

int Lua_type_weapon = -1;
int Lua_type_ship = -1;
int Lua_type_object = -1;

void script_remove_hook_var(script_host *host, const char *name)
{
    lua_State *L = host->lua_state;
    if (!L) {
        return;
    }
    lua_pushnil(L);
    lua_setglobal(L, name);
}
