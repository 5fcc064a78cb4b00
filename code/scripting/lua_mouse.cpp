// The Mouse library: the pointer position in the interface's base
// resolution, the buttons, the pointer image with its lock, and hiding it.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "io/mouse.h"

#include <strings.h>

extern "C" {
#include <lua.h>
}

namespace {

// The members of the library ask this first, and while the mouse is not set up they return no
// value, which the script reads as nil.
bool mouse_ready()
{
    return Mouse_ready != 0;
}

// The position call fills both coordinates at once, so y is fetched here and dropped; getY does
// the same with x.
int ms_get_x(lua_State *L)
{
    if (!mouse_ready()) {
        return 0;
    }
    int x = 0, y = 0;
    mouse_get_pos_base_res(&x, &y);
    return lua_set_args(L, "i", x);
}

int ms_get_y(lua_State *L)
{
    if (!mouse_ready()) {
        return 0;
    }
    int x = 0, y = 0;
    mouse_get_pos_base_res(&x, &y);
    return lua_set_args(L, "i", y);
}

// The button flag of a name, 0 for a name that is no button.
int button_flag(const char *name)
{
    // Button names the script leaves out arrive as null, and strcasecmp must not be given a null
    // pointer.
    if (!name) {
        return 0;
    }
    if (!strcasecmp(name, "Left")) {
        return MOUSE_LEFT_BUTTON;
    }
    if (!strcasecmp(name, "Right")) {
        return MOUSE_RIGHT_BUTTON;
    }
    if (!strcasecmp(name, "Middle")) {
        return MOUSE_MIDDLE_BUTTON;
    }
    return 0;
}

// Takes one to three button names and joins their flags into one mask for a single mouse_down
// call. An unknown or missing name adds 0, so "Left" with a misspelt second name asks about the
// left button alone.
int ms_is_button_down(lua_State *L)
{
    if (!mouse_ready()) {
        return 0;
    }
    const char *names[3] = {nullptr, nullptr, nullptr};
    if (!lua_get_args(L, "s|ss", &names[0], &names[1], &names[2])) {
        return 0;
    }
    const int mask = button_flag(names[0]) | button_flag(names[1]) | button_flag(names[2]);
    return lua_set_args(L, "b", mouse_down(mask) ? 1 : 0);
}

int ms_set_cursor_image(lua_State *L)
{
    // The image needs graphics as well as the mouse, so the call does nothing until gr_inited is
    // 1.
    if (!mouse_ready() || gr_inited != 1) {
        return 0;
    }
    const char *name = nullptr;
    const char *lock_text = nullptr;
    if (!lua_get_args(L, "s|s", &name, &lock_text)) {
        return 0;
    }
    // A missing second argument, or text other than Lock or Unlock in any letter case, leaves the
    // plain mode.
    int lock = GR_CURSOR_PLAIN;
    if (lock_text && !strcasecmp(lock_text, "Lock")) {
        lock = GR_CURSOR_LOCK;
    } else if (lock_text && !strcasecmp(lock_text, "Unlock")) {
        lock = GR_CURSOR_UNLOCK;
    }
    gr_set_cursor_bitmap(bm_load(name), lock);
    return 0;
}

int ms_set_mouse_hidden(lua_State *L)
{
    if (!mouse_ready()) {
        return 0;
    }
    bool hidden = false;
    // Without a readable boolean the call returns before mouse_hidden is written, so the former
    // state stays.
    if (!lua_get_args(L, "b", &hidden)) {
        return 0;
    }
    mouse_hidden = hidden ? 1 : 0;
    return 0;
}

}  // namespace

void lua_register_mouse_library()
{
    const lua_func_hh functions[] = {
        {"getX", ms_get_x, nullptr, "X pos (Number)", "Gets Mouse X pos"},
        {"getY", ms_get_y, nullptr, "Y pos (Number)", "Gets Mouse Y pos"},
        {"isButtonDown", ms_is_button_down, "{Left, Right, or Middle}, [..., ...]",
         "Whether specified buttons are pressed (Boolean)", "Returns whether the specified mouse buttons are up or down"},
        {"setCursorImage", ms_set_cursor_image, "Image filename w/o extension, [Lock,Unlock]", "Y pos (Number)",
         "Sets mouse cursor image, and allows you to lock/unlock the image. (A locked cursor may only be changed with "
         "the unlock parameter)"},
        {"setMouseHidden", ms_set_mouse_hidden, "True to hide mouse, false to show it", nullptr,
         "Shows or hides mouse cursor"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_mouse, f);
    }
}
