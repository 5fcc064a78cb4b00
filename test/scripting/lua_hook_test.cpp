// The hook variables that the weapon collisions set: the one object handle
// type of the hook callers, read back by letter o.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "object/collide_internal.h"
#include "object/object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class LuaHookVariables : public ::testing::Test {
protected:
    void SetUp() override
    {
        obj_init();
        ASSERT_EQ(lua_init_state(&Script_host), 1);
        L = Script_host.lua_state;
    }
    void TearDown() override
    {
        script_attach_lua_state(&Script_host, nullptr);
        obj_init();
    }

    // The global's type name and the object and signature letter o reads.
    std::string read_back(const char *name)
    {
        lua_getglobal(L, name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            return "nil";
        }
        const char *type = lua_handle_type_name(L, -1);
        script_object_ref ref = {nullptr, -1};
        const int n = lua_get_args(L, "o", lua_object_data{Lua_type_object, &ref, (int)sizeof(ref)});
        lua_pop(L, 1);
        return std::string(type ? type : "?") + " " + std::to_string(n) + " " +
               std::to_string(ref.objp ? (int)(ref.objp - obj_array) : -1) + " " + std::to_string(ref.sig);
    }
    lua_State *L = nullptr;
};

}  // namespace

TEST_F(LuaHookVariables, CollisionHandlesReadBackByLetterO)
{
    const int ship = obj_create(OBJ_SHIP, -1, 0, nullptr, &vmd_zero_vector, 10.0f, 0);
    const int weapon = obj_create(OBJ_WEAPON, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0);
    ASSERT_GE(ship, 0);
    ASSERT_GE(weapon, 0);
    const std::string ship_sig = std::to_string(obj_array[ship].signature);

    collide_set_hook_object("Self", &obj_array[weapon]);
    collide_set_hook_object("Ship", &obj_array[ship]);
    EXPECT_EQ(read_back("Self"),
              "Weapon 1 " + std::to_string(weapon) + " " + std::to_string(obj_array[weapon].signature));
    EXPECT_EQ(read_back("Ship"), "ship 1 " + std::to_string(ship) + " " + ship_sig);

    // The collisions remove theirs after the hook.
    collide_remove_hook_var("Self");
    EXPECT_EQ(read_back("Self"), "nil");
    EXPECT_EQ(read_back("Ship"), "ship 1 " + std::to_string(ship) + " " + ship_sig);
}
