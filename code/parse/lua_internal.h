// The binding's own helpers, shared by its source files and its tests.
#ifndef PARSE_LUA_INTERNAL_H
#define PARSE_LUA_INTERNAL_H

#include "parse/lua.h"

// The type name of a Lua value as messages give it ("Number", "Userdata" ...).
const char *lua_value_type_name(lua_State *L, int pos);
// The registered type name of the handle at pos; null for anything else.
const char *lua_handle_type_name(lua_State *L, int pos);

// Puts the index handlers, variables and indexer of record into the table at
// position table; owner_name names the indexer in messages.
void lua_create_metatables(lua_State *L, int table, const lua_lib_h &record,
                           const std::vector<lua_var_hh> &variables, lua_engine_fn indexer, const char *owner_name);

// The members of each part of the API, registered in the fixed order.
void lua_register_vector_members();
void lua_register_orientation_members();
void lua_register_base_library();
void lua_register_math_library();
void lua_register_mouse_library();
void lua_register_graphics_library();
void lua_register_sound_library();
void lua_register_testing_library();
void lua_register_player_members();
void lua_register_model_members();
void lua_register_event_members();
void lua_register_cmission_members();
void lua_register_species_members();
void lua_register_shiptype_members();
void lua_register_weaponclass_members();
void lua_register_shipclass_members();
void lua_register_campaign_library();
void lua_register_mission_library();
void lua_register_tables_library();

// Pushes the handle of an object by its type: a ship handle for a ship, a
// "Weapon" handle for a weapon, an object handle otherwise (a
// script_object_ref of the object and its signature); nil for null.
void lua_push_object_ref(lua_State *L, object *objp);
// Pushes a wing handle of the wing index (not checked).
void lua_push_wing(lua_State *L, int wing_index);

// The opacity (0.0 to 1.0) and blend mode (GR_ALPHABLEND_NONE or _FILTER)
// that the Graphics library draws images with; set only by its setOpacity,
// kept for the whole run.
extern float Lua_opacity;
extern int Lua_opacity_type;

// Brings the matrix (or the angles) of an orientation handle up to date.
void lua_orientation_update_matrix(script_orientation *o);
void lua_orientation_update_angles(script_orientation *o);

#endif
