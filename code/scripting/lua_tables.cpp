// The Tables library (ship and weapon classes as the tables read them at
// start-up) and the small handles of table entries and models: ship type,
// weapon class, species and model, each with its name as one variable.
// A name assigned through a handle renames the entry for the rest of the
// run, so every later lookup by name sees the new one.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "model/model.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"

extern "C" {
#include <lua.h>
}

namespace {

int push_index_handle(lua_State *L, int type, int index)
{
    return lua_set_args(L, "o", lua_object_data{type, &index, (int)sizeof(index)});
}

int tb_get_num_ship_classes(lua_State *L)
{
    return lua_set_args(L, "i", Ship_tables_loaded ? Num_ship_classes : 0);
}

int tb_get_ship_class_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || !Ship_tables_loaded) {
        return 0;
    }
    // Counted from 1; the handle holds the class number.
    if (index < 1 || index > Num_ship_classes) {
        return 0;
    }
    return push_index_handle(L, Lua_type_shipclass, index - 1);
}

int tb_get_ship_class(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name) || !Ship_tables_loaded) {
        return 0;
    }
    const int ship_class = ship_class_lookup_by_name(name);
    return ship_class >= 0 ? push_index_handle(L, Lua_type_shipclass, ship_class) : 0;
}

int tb_get_weapon_class_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name) || !Ship_tables_loaded) {
        return 0;
    }
    const int weapon_class = weapon_class_lookup_by_name(name);
    return weapon_class >= 0 ? push_index_handle(L, Lua_type_weaponclass, weapon_class) : 0;
}

int tb_get_num_weapon_classes(lua_State *L)
{
    return lua_set_args(L, "i", Ship_tables_loaded ? Num_weapon_types : 0);
}

int tb_get_weapon_class_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index) || !Ship_tables_loaded) {
        return 0;
    }
    if (index < 1 || index > Num_weapon_types) {
        return 0;
    }
    return push_index_handle(L, Lua_type_weaponclass, index - 1);
}

// ---------------------------------------------------------------- name variables

bool setting(lua_State *L)
{
    return lua_toboolean(L, lua_upvalueindex(1)) != 0;
}

// Reads the handle of type and, when assigning, the new name. Returns the
// handle's index and sets *text to the name given (null when none).
int read_name_access(lua_State *L, int type, const char **text)
{
    int index = -1;
    *text = nullptr;
    lua_get_args(L, "o|s", lua_object_data{type, &index, (int)sizeof(index)}, text);
    if (!setting(L)) {
        *text = nullptr;
    }
    return index;
}

// The name field of size bytes: a given name is cut to size - 1 characters.
int name_access(lua_State *L, char *field, size_t size, const char *text)
{
    if (text) {
        engine_strlcpy(field, text, size);
    }
    return lua_set_args(L, "s", field);
}

int shiptype_name(lua_State *L)
{
    const char *text = nullptr;
    const int index = read_name_access(L, Lua_type_shiptype, &text);
    if (index < 0 || index >= (int)Ship_types.size()) {
        return 0;
    }
    return name_access(L, Ship_types[(size_t)index].name, sizeof(Ship_types[0].name), text);
}

int weaponclass_name(lua_State *L)
{
    const char *text = nullptr;
    const int index = read_name_access(L, Lua_type_weaponclass, &text);
    if (index < 0 || index >= Num_weapon_types || index >= MAX_WEAPON_TYPES) {
        return 0;
    }
    return name_access(L, Weapon_classes[index].name, sizeof(Weapon_classes[0].name), text);
}

int species_name(lua_State *L)
{
    const char *text = nullptr;
    const int index = read_name_access(L, Lua_type_species, &text);
    if (index < 0 || index >= (int)Species.size()) {
        return 0;
    }
    return name_access(L, Species[(size_t)index].species_name, sizeof(Species[0].species_name), text);
}

int model_filename(lua_State *L)
{
    const char *text = nullptr;
    const int number = read_name_access(L, Lua_type_model, &text);
    loaded_model *pm = model_get_polymodel(number);
    // The slot must hold this very model: an empty or reused slot is none.
    if (!pm || !pm->filename[0] || pm->id != number) {
        return 0;
    }
    return name_access(L, pm->filename, sizeof(pm->filename), text);
}

void add_variable(int type, const lua_var_hh &variable)
{
    Lua_object_types.at((size_t)type).variables.push_back(variable);
}

}  // namespace

void lua_register_tables_library()
{
    const lua_func_hh functions[] = {
        {"getNumShipClasses", tb_get_num_ship_classes, nullptr, "Number", "Gets number of ship classes"},
        {"getShipClassByIndex", tb_get_ship_class_by_index, "Class index", "Shipclass object",
         "Gets ship class by index"},
        {"getShipClass", tb_get_ship_class, "Class name", "Shipclass object", "Gets ship class"},
        {"getWeaponClassByName", tb_get_weapon_class_by_name, "Class name", "Weaponclass object",
         "Gets weapon class"},
        {"getNumWeaponClasses", tb_get_num_weapon_classes, nullptr, "Number", "Gets number of weapon classes"},
        {"getWeaponClassByIndex", tb_get_weapon_class_by_index, "Class index", "Weaponclass handle",
         "Gets weanon class by index"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_tables, f);
    }
}

void lua_register_model_members()
{
    add_variable(Lua_type_model, {"Filename", 0, model_filename, "string", "Model filename"});
}

void lua_register_species_members()
{
    add_variable(Lua_type_species, {"Name", 0, species_name, "String", "Species name"});
}

void lua_register_shiptype_members()
{
    add_variable(Lua_type_shiptype, {"Name", 0, shiptype_name, "String", "Ship type name"});
}

void lua_register_weaponclass_members()
{
    add_variable(Lua_type_weaponclass, {"Name", 0, weaponclass_name, "string", "Weapon class name"});
}
