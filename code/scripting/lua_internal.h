// The binding's own helpers, shared by its source files and its tests.
#ifndef PARSE_LUA_INTERNAL_H
#define PARSE_LUA_INTERNAL_H

#include "scripting/lua.h"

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
void lua_register_shields_members();
void lua_register_team_members();
void lua_register_object_members();
void lua_register_weapon_members();
void lua_register_camera_members();
void lua_register_weaponbank_members();
void lua_register_weaponbanktype_members();
void lua_register_subsystem_members();
void lua_register_texture_members();
void lua_register_shiptextures_members();
void lua_register_ship_members();
void lua_register_wing_members();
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

// ---------------------------------------------------------------- handles

struct ship;
struct ship_subsys;
struct ship_weapon;

// The object a script_object_ref still names: null when the pointer is not
// into obj_array, or the slot is free or holds another object since.
object *lua_live_object(const script_object_ref &ref);
// The ship record of a live object handle; null when the handle is stale or
// its object is not a ship (an object handle passes where a ship is
// expected, and must then reach no ship record).
ship *lua_live_ship(const script_object_ref &ref);

// Handle values below the ship.
struct script_subsys_ref {
    object *objp;
    int sig;
    ship_subsys *ss;
};
struct script_bank_array_ref {
    object *objp;
    int sig;
    int kind;  // BANK_PRIMARY, BANK_SECONDARY, BANK_TERTIARY
    ship_weapon *sw;
};
struct script_bank_ref {
    object *objp;
    int sig;
    int kind;
    ship_weapon *sw;
    int bank;  // 0-based
};

#define BANK_PRIMARY 1
#define BANK_SECONDARY 2
#define BANK_TERTIARY 3

// Pushes a "weaponbanktype" handle of the banks of one kind in sw, a record
// of the ship on objp. Returns 1.
int lua_push_bank_array(lua_State *L, object *objp, int kind, ship_weapon *sw);
// Pushes a "subsystem" handle of ss on the ship of objp. Returns 1.
int lua_push_subsys(lua_State *L, object *objp, ship_subsys *ss);
// Copies one bank group (BANK_ kind) from one weapon record to another; with
// both ships given, the ships' bank animation states of that group go along.
// Nothing else changes; the same record on both sides changes nothing.
void lua_copy_bank_group(int kind, ship_weapon *to, const ship_weapon *from, ship *to_ship, const ship *from_ship);

// Pushes a "Team" handle of an IFF index. Returns 1.
int lua_push_team(lua_State *L, int team);
// Pushes a "shields" handle of objp. Returns 1.
int lua_push_shields(lua_State *L, object *objp);
// Pushes a "shiptextures" handle of objp. Returns 1.
int lua_push_shiptextures(lua_State *L, object *objp);
// Pushes a "texture" handle of a bitmap. Returns 1.
int lua_push_texture(lua_State *L, int bitmap);
// Pushes a "shipclass" or "weaponclass" handle of a class index. Returns 1.
int lua_push_shipclass_handle(lua_State *L, int ship_class);
int lua_push_weaponclass_handle(lua_State *L, int weapon_class);

// True when the running accessor or indexer was reached by an assignment.
bool lua_is_assignment(lua_State *L);

#endif
