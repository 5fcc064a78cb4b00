// Handles of the object world as the scripting libraries hand them out:
// objects by their type, wings by index.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "object/object.h"

extern "C" {
#include <lua.h>
}

void lua_push_object_ref(lua_State *L, object *objp)
{
    if (!objp) {
        lua_pushnil(L);
        return;
    }
    const script_object_ref ref = {objp, objp->signature};
    int type = Lua_type_object;
    if (objp->type == OBJ_SHIP) {
        type = Lua_type_ship;
    } else if (objp->type == OBJ_WEAPON) {
        type = Lua_type_weapon;
    }
    lua_push_arg_o(L, lua_object_data{type, &ref, (int)sizeof(ref)});
}

void lua_push_wing(lua_State *L, int wing_index)
{
    lua_push_arg_o(L, lua_object_data{Lua_type_wing, &wing_index, (int)sizeof(wing_index)});
}
