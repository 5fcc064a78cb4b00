// The handles below a ship: one subsystem, the banks of one kind (of the
// ship or of a turret) and one bank of those. Each holds the ship's object
// and signature and is dead once the ship's object slot changes hands; bank
// numbers are tested against the record's arrays at every use.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>

extern "C" {
#include <lua.h>
}

// Lets scripts reach a ship's subsystems and weapon banks through three kinds of handle, each
// holding the ship's object, its signature and raw pointers into the ship. Before such a pointer
// is followed, a live_ function checks the signature and then searches the ship's current records
// for the pointer, so a kept handle goes dead instead of reaching foreign data. A subsystem gives
// out bank arrays, and indexing an array gives a single bank, with the same object and weapon
// record passed down. The variable functions serve reading and assignment alike: they store an
// acceptable value, then return what the field holds. Failed checks mostly return nothing to the
// script.
int lua_push_subsys(lua_State *L, object *objp, ship_subsys *ss)
{
    const script_subsys_ref ref = {objp, objp->signature, ss};
    return lua_set_args(L, "o", lua_object_data{Lua_type_subsystem, &ref, (int)sizeof(ref)});
}

// The weapon record may be the ship's own or that of a turret, but objp is the ship's object in
// both cases, since the later checks look for the record on that ship. The signature is read here,
// so objp must not be null.
int lua_push_bank_array(lua_State *L, object *objp, int kind, ship_weapon *sw)
{
    const script_bank_array_ref ref = {objp, objp->signature, kind, sw};
    return lua_set_args(L, "o", lua_object_data{Lua_type_weaponbanktype, &ref, (int)sizeof(ref)});
}

namespace {

// Both arrays must have the same element type and length, or the call does not compile; a pointer
// does not match either, so sizeof is that of the whole array. The bytes are copied raw, which
// suits only trivially copyable elements.
template <typename T, size_t N>
void copy_array(T (&to)[N], const T (&from)[N])
{
    memcpy(to, from, sizeof(to));
}

}  // namespace

// Copies the complete state of one kind of bank: counts, current bank, weapons, ammunition and
// timestamps. The other kinds in the target stay as they are, and an unknown kind changes nothing.
// The arrays are copied in full, not just up to the bank count, so the unused entries match the
// source too.
void lua_copy_bank_group(int kind, ship_weapon *to, const ship_weapon *from, ship *to_ship, const ship *from_ship)
{
    // Assigning a group to itself is harmless this way; memcpy must not be given overlapping
    // memory.
    if (to == from) {
        return;
    }
    switch (kind) {
    case BANK_PRIMARY:
        to->num_primary_banks = from->num_primary_banks;
        to->current_primary_bank = from->current_primary_bank;
        copy_array(to->primary_bank_weapons, from->primary_bank_weapons);
        copy_array(to->next_primary_fire_stamp, from->next_primary_fire_stamp);
        copy_array(to->primary_bank_ammo, from->primary_bank_ammo);
        copy_array(to->primary_bank_start_ammo, from->primary_bank_start_ammo);
        copy_array(to->primary_bank_capacity, from->primary_bank_capacity);
        copy_array(to->primary_bank_rearm_stamp, from->primary_bank_rearm_stamp);
        // The animation state lives in the ship and not in the weapon record. Callers copying
        // between turrets pass null for both ships, and the animations are then left alone.
        if (to_ship && from_ship) {
            copy_array(to_ship->primary_animation_position, from_ship->primary_animation_position);
            copy_array(to_ship->primary_animation_done_time, from_ship->primary_animation_done_time);
        }
        break;
    case BANK_SECONDARY:
        to->num_secondary_banks = from->num_secondary_banks;
        to->current_secondary_bank = from->current_secondary_bank;
        copy_array(to->secondary_bank_weapons, from->secondary_bank_weapons);
        copy_array(to->next_secondary_fire_stamp, from->next_secondary_fire_stamp);
        copy_array(to->secondary_bank_ammo, from->secondary_bank_ammo);
        copy_array(to->secondary_bank_start_ammo, from->secondary_bank_start_ammo);
        copy_array(to->secondary_bank_capacity, from->secondary_bank_capacity);
        copy_array(to->secondary_bank_rearm_stamp, from->secondary_bank_rearm_stamp);
        if (to_ship && from_ship) {
            copy_array(to_ship->secondary_animation_position, from_ship->secondary_animation_position);
            copy_array(to_ship->secondary_animation_done_time, from_ship->secondary_animation_done_time);
        }
        break;
    // There is a single tertiary bank, so its state consists of plain fields and no animation is
    // involved.
    case BANK_TERTIARY:
        to->num_tertiary_banks = from->num_tertiary_banks;
        to->current_tertiary_bank = from->current_tertiary_bank;
        to->next_tertiary_fire_stamp = from->next_tertiary_fire_stamp;
        to->tertiary_bank_ammo = from->tertiary_bank_ammo;
        to->tertiary_bank_start_ammo = from->tertiary_bank_start_ammo;
        to->tertiary_bank_capacity = from->tertiary_bank_capacity;
        to->tertiary_bank_rearm_stamp = from->tertiary_bank_rearm_stamp;
        break;
    default:
        break;
    }
}

namespace {

// ---------------------------------------------------------------- subsystem

lua_object_data subsys_ref(script_subsys_ref **out)
{
    return {Lua_type_subsystem, out, -1};
}

// The live ship of a handle below a ship; null when stale.
ship *ref_ship(object *objp, int sig)
{
    const script_object_ref ref = {objp, sig};
    return lua_live_ship(ref);
}

// True when ss is on the ship's list. A class change hands the ship's old
// records back to the pool while its object lives on, and a handle kept
// from before must not reach a record that is now another ship's.
bool ship_has_subsys(const ship *shipp, const ship_subsys *ss)
{
    // The list is circular and its head lies in the ship itself, marking the end without being a
    // subsystem. The walk therefore starts at head->next and stops on coming back to the head, or
    // at a null link. The pointer looked for is only compared and never followed, so it may be
    // stale.
    const ship_subsys *head = &shipp->subsys_list;
    for (const ship_subsys *it = head->next; it && it != head; it = it->next) {
        if (it == ss) {
            return true;
        }
    }
    return false;
}

// True when sw is the ship's own weapon record or one of its turrets'.
bool ship_has_weapons(const ship *shipp, const ship_weapon *sw)
{
    if (sw == &shipp->weapons) {
        return true;
    }
    const ship_subsys *head = &shipp->subsys_list;
    for (const ship_subsys *it = head->next; it && it != head; it = it->next) {
        // A turret's weapon record is embedded in its subsystem, so comparing addresses is enough
        // to find its owner; sw itself is not read.
        if (&it->weapons == sw) {
            return true;
        }
    }
    return false;
}

// The subsystem of a live handle; null when stale, no longer the ship's or
// without a definition.
ship_subsys *live_subsys(const script_subsys_ref *ref, ship **shipp_out = nullptr)
{
    if (!ref || !ref->ss) {
        return nullptr;
    }
    ship *shipp = ref_ship(ref->objp, ref->sig);
    // The order matters: ref->ss may be followed for system_info only after the ship is known to
    // be live and the record has been found on its list.
    if (!shipp || !ship_has_subsys(shipp, ref->ss) || !ref->ss->system_info) {
        return nullptr;
    }
    // Written on success only, so the caller must test the returned subsystem before using the
    // ship.
    if (shipp_out) {
        *shipp_out = shipp;
    }
    return ref->ss;
}

// The optional string is parsed and dropped, so the name cannot be changed from here. It comes
// from the definition, not from the ship's own record.
int subsys_get_name(lua_State *L)
{
    script_subsys_ref *ref = nullptr;
    const char *ignored = nullptr;
    ship_subsys *ss = lua_get_args(L, "o|s", subsys_ref(&ref), &ignored) ? live_subsys(ref) : nullptr;
    if (!ss) {
        return 0;
    }
    return lua_set_args(L, "s", ss->system_info->name);
}

// AWACSIntensity, AWACSRadius, HitpointsLeft, HitpointsMax.
int subsys_float_field(lua_State *L, float ship_subsys::*field)
{
    script_subsys_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", subsys_ref(&ref), &value);
    // The result of lua_get_args needs no test of its own: if parsing fails, ref is still null and
    // live_subsys answers null.
    ship_subsys *ss = live_subsys(ref);
    if (!ss) {
        return 0;
    }
    // A missing value leaves value at -1, and a negative number or a NaN fails the range test too.
    // Zero is accepted. Only the named field is written: setting the maximum hitpoints does not
    // touch the hitpoints left.
    if (lua_is_assignment(L) && got >= 3 && value >= 0.0f) {
        ss->*field = value;
    }
    return lua_set_args(L, "f", (double)(ss->*field));
}

int subsys_awacs_intensity(lua_State *L)
{
    return subsys_float_field(L, &ship_subsys::awacs_intensity);
}

int subsys_awacs_radius(lua_State *L)
{
    return subsys_float_field(L, &ship_subsys::awacs_radius);
}

int subsys_hitpoints_left(lua_State *L)
{
    return subsys_float_field(L, &ship_subsys::current_hits);
}

int subsys_hitpoints_max(lua_State *L)
{
    return subsys_float_field(L, &ship_subsys::max_hits);
}

// Position and GunPosition: the offset of the definition's submodel (or
// gun submodel) in the ship's model, shared by every ship of that model.
int subsys_submodel_offset(lua_State *L, bool gun)
{
    script_subsys_ref *ref = nullptr;
    vec3d *value = nullptr;
    const int got = lua_get_args(L, "o|o", subsys_ref(&ref), lua_object_data{Lua_type_vector, &value, -1});
    ship *shipp = nullptr;
    ship_subsys *ss = live_subsys(ref, &shipp);
    if (!ss) {
        return 0;
    }
    // A turret's barrel may be a submodel of its own, so the two script variables can lead to
    // different offsets in the same model.
    const int submodel = gun ? ss->system_info->turret_barrel_submodel : ss->system_info->subobj_num;
    loaded_model *pm = model_get_polymodel(shipp->model_num);
    // A negative number means there is no such submodel, for example a subsystem without a barrel,
    // and the script gets nothing. The upper bound is needed because the index comes from the
    // definition while the array belongs to the model now loaded.
    if (submodel < 0 || !pm || !pm->submodels || submodel >= pm->submodel_count) {
        return 0;
    }
    // Points into the loaded model, so an assignment takes effect there at once and the value
    // returned below is the new one.
    vec3d *offset = &pm->submodels[submodel].offset;
    if (lua_is_assignment(L) && got >= 3 && value) {
        *offset = *value;
    }
    return lua_push_vector(L, *offset);
}

int subsys_position(lua_State *L)
{
    return subsys_submodel_offset(L, false);
}

int subsys_gun_position(lua_State *L)
{
    return subsys_submodel_offset(L, true);
}

// PrimaryBanks and SecondaryBanks of a turret: its own weapon record; an
// assignment takes a subsystem and copies that turret's group.
int subsys_banks(lua_State *L, int kind)
{
    script_subsys_ref *ref = nullptr;
    script_subsys_ref *value = nullptr;
    const int got = lua_get_args(L, "o|o", subsys_ref(&ref), subsys_ref(&value));
    ship_subsys *ss = live_subsys(ref);
    if (!ss) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        // The source goes through the same check as the target. If it is dead, nothing is copied,
        // yet the script still gets the target's banks.
        if (ship_subsys *source = live_subsys(value)) {
            lua_copy_bank_group(kind, &ss->weapons, &source->weapons, nullptr, nullptr);
        }
    }
    // The bank array refers to the turret's own record, so changes made through it act on the
    // turret and not on the ship's weapons.
    return lua_push_bank_array(L, ref->objp, kind, &ss->weapons);
}

int subsys_primary_banks(lua_State *L)
{
    return subsys_banks(L, BANK_PRIMARY);
}

int subsys_secondary_banks(lua_State *L)
{
    return subsys_banks(L, BANK_SECONDARY);
}

int subsys_target(lua_State *L)
{
    script_subsys_ref *ref = nullptr;
    script_object_ref *value = nullptr;
    const int got = lua_get_args(L, "o|o", subsys_ref(&ref), lua_object_data{Lua_type_object, &value, -1});
    ship_subsys *ss = live_subsys(ref);
    if (!ss) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        // Only a live object is taken as the new target. With a dead handle or no object the
        // turret keeps the target it has, so an assignment cannot clear it.
        if (object *target = lua_live_object(*value)) {
            // The target is kept as an index into the object table together with its signature, so
            // the two must be written together.
            ss->turret_enemy_objnum = OBJ_INDEX(target);
            ss->turret_enemy_signature = value->sig;
            // The aimed-at subsystem and the tracking belonged to the old
            // target.
            ss->turret_enemy_subsys = nullptr;
            ss->turret_tracking_time = 0.0f;
        }
    }
    // A turret without a target (-1) names no entry of the object table.
    if (ss->turret_enemy_objnum < 0 || ss->turret_enemy_objnum >= MAX_OBJECTS) {
        return 0;
    }
    object *target = &obj_array[ss->turret_enemy_objnum];
    // The index may still name a slot that has since been emptied; such a turret counts as having
    // no target.
    if (target->type == OBJ_NONE) {
        return 0;
    }
    const script_object_ref out = {target, target->signature};
    return lua_set_args(L, "o", lua_object_data{Lua_type_object, &out, (int)sizeof(out)});
}

// ---------------------------------------------------------------- bank arrays

lua_object_data bank_array_ref(script_bank_array_ref **out)
{
    return {Lua_type_weaponbanktype, out, -1};
}

// The ship of a live bank-array handle; null when stale or when its record
// is no longer the ship's.
ship *live_bank_array(const script_bank_array_ref *ref)
{
    if (!ref || !ref->sw) {
        return nullptr;
    }
    ship *shipp = ref_ship(ref->objp, ref->sig);
    // The handle's weapon record is looked up by address first, and the callers read ref->sw only
    // after this returned a ship.
    return (shipp && ship_has_weapons(shipp, ref->sw)) ? shipp : nullptr;
}

// Scripts count banks from 1, the arrays from 0. With two primary banks, index 2 gives bank 1 and
// index 3 gives false. A dead handle gives nothing at all, so a script can tell it from a bad
// index. The optional third argument only lets an assignment parse; its value is not used.
int bank_array_indexer(lua_State *L)
{
    script_bank_array_ref *ref = nullptr;
    int k = 0;
    script_bank_ref *ignored = nullptr;
    const int got = lua_get_args(L, "oi|o", bank_array_ref(&ref), &k, lua_object_data{Lua_type_weaponbank, &ignored, -1});
    if (got < 2 || !live_bank_array(ref)) {
        return 0;
    }
    const ship_weapon *sw = ref->sw;
    // The count says how many banks are present, the limit how many the arrays can hold. Both
    // bound the index, so a count that is too high cannot lead past the arrays.
    int count = 0;
    int limit = 0;
    switch (ref->kind) {
    case BANK_PRIMARY:
        count = sw->num_primary_banks;
        limit = MAX_SHIP_PRIMARY_BANKS;
        break;
    case BANK_SECONDARY:
        count = sw->num_secondary_banks;
        limit = MAX_SHIP_SECONDARY_BANKS;
        break;
    case BANK_TERTIARY:
        count = sw->num_tertiary_banks;
        limit = 1;
        break;
    default:
        return 0;
    }
    if (k < 1 || k > count || k > limit) {
        return lua_set_args(L, "b", 0);
    }
    // The new handle repeats the object and weapon record, so it is checked on its own at each use
    // and does not depend on the array handle still existing.
    const script_bank_ref out = {ref->objp, ref->objp->signature, ref->kind, ref->sw, k - 1};
    return lua_set_args(L, "o", lua_object_data{Lua_type_weaponbank, &out, (int)sizeof(out)});
}

// Gives the number of banks of the handle's kind, which is also the count that bounds the indexer,
// so a script can loop from 1 up to it.
int bank_array_get_num(lua_State *L)
{
    script_bank_array_ref *ref = nullptr;
    if (!lua_get_args(L, "o", bank_array_ref(&ref)) || !live_bank_array(ref)) {
        return 0;
    }
    switch (ref->kind) {
    case BANK_PRIMARY:
        return lua_set_args(L, "i", ref->sw->num_primary_banks);
    case BANK_SECONDARY:
        return lua_set_args(L, "i", ref->sw->num_secondary_banks);
    case BANK_TERTIARY:
        return lua_set_args(L, "i", ref->sw->num_tertiary_banks);
    default:
        return 0;
    }
}

// Linked and DualFire: a flag bit of the ship (a turret's banks use their
// ship's), meaningful for one bank kind only.
int bank_array_flag(lua_State *L, int flag_kind, uint flag)
{
    script_bank_array_ref *ref = nullptr;
    bool value = false;
    const int got = lua_get_args(L, "o|b", bank_array_ref(&ref), &value);
    ship *shipp = got ? live_bank_array(ref) : nullptr;
    // The range test relies on the secondary kind lying between the other two constants. A kind
    // outside gives nothing, while a valid kind that the flag does not belong to gives false just
    // below and cannot change the ship.
    if (!shipp || ref->kind < BANK_PRIMARY || ref->kind > BANK_TERTIARY) {
        return 0;
    }
    if (ref->kind != flag_kind) {
        return lua_set_args(L, "b", 0);
    }
    // A bool has no spare value to mark it as absent, unlike the -1 used for numbers. Only the
    // argument count shows that one was given; without that test an assignment lacking a usable
    // value would clear the flag.
    if (lua_is_assignment(L) && got >= 3) {
        if (value) {
            // The flag belongs to the ship, so setting it through one turret's banks shows up in
            // the ship's own banks and in those of its other turrets.
            shipp->flags |= flag;
        } else {
            shipp->flags &= ~flag;
        }
    }
    return lua_set_args(L, "b", (shipp->flags & flag) ? 1 : 0);
}

int bank_array_linked(lua_State *L)
{
    return bank_array_flag(L, BANK_PRIMARY, SHIP_PRIMARY_LINKED);
}

int bank_array_dual_fire(lua_State *L)
{
    return bank_array_flag(L, BANK_SECONDARY, SHIP_SECONDARY_DUAL_FIRE);
}

// ---------------------------------------------------------------- one bank

lua_object_data bank_ref(script_bank_ref **out)
{
    return {Lua_type_weaponbank, out, -1};
}

// The live bank handle whose bank number lies inside its kind's arrays;
// null otherwise.
script_bank_ref *live_bank(script_bank_ref *ref)
{
    if (!ref || !ref->sw) {
        return nullptr;
    }
    // The same check as for a bank array, repeated here because a bank handle can be kept long
    // after the array it came from.
    ship *shipp = ref_ship(ref->objp, ref->sig);
    if (!shipp || !ship_has_weapons(shipp, ref->sw)) {
        return nullptr;
    }
    // The limit is the size of the kind's arrays, not the number of banks present, so a handle
    // stays usable when the count drops below its bank number. An unknown kind gets a limit of 0,
    // which no bank number can meet.
    const int limit = ref->kind == BANK_PRIMARY     ? MAX_SHIP_PRIMARY_BANKS
                      : ref->kind == BANK_SECONDARY ? MAX_SHIP_SECONDARY_BANKS
                      : ref->kind == BANK_TERTIARY  ? 1
                                                    : 0;
    return (ref->bank >= 0 && ref->bank < limit) ? ref : nullptr;
}

int bank_weapon_class(lua_State *L)
{
    script_bank_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|o", bank_ref(&ref), lua_object_data{Lua_type_weaponclass, &value, (int)sizeof(value)});
    // From here on ref is either a checked handle or null, so the bank number can index the arrays
    // without another test.
    ref = got ? live_bank(ref) : nullptr;
    if (!ref) {
        return 0;
    }
    int *field = nullptr;
    if (ref->kind == BANK_PRIMARY) {
        field = &ref->sw->primary_bank_weapons[ref->bank];
    } else if (ref->kind == BANK_SECONDARY) {
        field = &ref->sw->secondary_bank_weapons[ref->bank];
    } else {
        // The tertiary bank has no weapon class field in this code, so the answer is false for
        // reading and assignment alike.
        return lua_set_args(L, "b", 0);
    }
    // The class index must lie within the loaded weapon types; with 50 types, 0 to 49 are taken.
    // An invalid class handle leaves the bank unchanged, and the ammunition is not adjusted to the
    // new weapon.
    if (lua_is_assignment(L) && got >= 3 && value >= 0 && value < Num_weapon_types) {
        *field = value;
    }
    return lua_push_weaponclass_handle(L, *field);
}

// AmmoLeft and AmmoMax: one count per bank, or the tertiary bank's.
int bank_count_field(lua_State *L, bool max)
{
    script_bank_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|i", bank_ref(&ref), &value);
    ref = got ? live_bank(ref) : nullptr;
    if (!ref) {
        return 0;
    }
    ship_weapon *sw = ref->sw;
    int *field = nullptr;
    if (ref->kind == BANK_PRIMARY) {
        // The maximum is the bank's starting ammunition, not its entry in the capacity array,
        // which stays untouched when a script sets AmmoMax.
        field = max ? &sw->primary_bank_start_ammo[ref->bank] : &sw->primary_bank_ammo[ref->bank];
    } else if (ref->kind == BANK_SECONDARY) {
        field = max ? &sw->secondary_bank_start_ammo[ref->bank] : &sw->secondary_bank_ammo[ref->bank];
    } else {
        // live_bank has let through only the three known kinds, so what remains here is the
        // tertiary bank, whose counts are single fields without an index.
        field = max ? &sw->tertiary_bank_start_ammo : &sw->tertiary_bank_ammo;
    }
    if (lua_is_assignment(L) && got >= 3 && value >= 0) {
        *field = value;
    }
    return lua_set_args(L, "i", *field);
}

int bank_ammo_left(lua_State *L)
{
    return bank_count_field(L, false);
}

int bank_ammo_max(lua_State *L)
{
    return bank_count_field(L, true);
}

}  // namespace

// The type must be in Lua_object_types before this runs, since at() throws otherwise. Each entry
// names one function that handles both reading and assignment.
void lua_register_weaponbank_members()
{
    const lua_var_hh variables[] = {
        {"WeaponClass", 0, bank_weapon_class, "weaponclass", "Weapon"},
        {"AmmoLeft", 0, bank_ammo_left, "number", "AmmoLeft"},
        {"AmmoMax", 0, bank_ammo_max, "number", "AmmoMax"},
    };
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_weaponbank).variables.push_back(v);
    }
}

void lua_register_weaponbanktype_members()
{
    // Indexing is set through its own call because the key is a number chosen by the script,
    // whereas the variables below are found by name.
    lua_set_object_indexer(bank_array_indexer, &Lua_type_weaponbanktype, "Bank index", "weaponbank handle",
                           "Returns handle to a specific weapon bank");
    lua_add_object_function(&Lua_type_weaponbanktype, {"getNum", bank_array_get_num, nullptr,
                                                       "Number of weapons mounted in bank",
                                                       "Gets the number of weapons in the mounted bank"});
    const lua_var_hh variables[] = {
        {"Linked", 0, bank_array_linked, "boolean", "Whether bank is in linked or unlinked fire mode (Primary-only)"},
        {"DualFire", 0, bank_array_dual_fire, "boolean", "Whether bank is in dual fire mode (Secondary-only)"},
    };
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_weaponbanktype).variables.push_back(v);
    }
}

// Run once per setup: the variables are appended without a look at what the list already holds, so
// a repeated call would add them again.
void lua_register_subsystem_members()
{
    lua_add_object_function(&Lua_type_subsystem, {"getName", subsys_get_name, nullptr, "Subsystem name", "Subsystem name"});
    const lua_var_hh variables[] = {
        {"AWACSIntensity", 0, subsys_awacs_intensity, "Number", "Subsystem AWACS intensity"},
        {"AWACSRadius", 0, subsys_awacs_radius, "Number", "Subsystem AWACS radius"},
        {"HitpointsLeft", 0, subsys_hitpoints_left, "Number", "Subsystem hitpoints left"},
        {"HitpointsMax", 0, subsys_hitpoints_max, "Number", "Subsystem hitpoints max"},
        {"Position", 0, subsys_position, "local vector", "Subsystem position with regards to main ship"},
        {"GunPosition", 0, subsys_gun_position, "local vector", "Subsystem gun position with regards to main ship"},
        {"PrimaryBanks", 0, subsys_primary_banks, "weaponbanktype", "Array of primary weapon banks"},
        {"SecondaryBanks", 0, subsys_secondary_banks, "weaponbanktype", "Array of secondary weapon banks"},
        {"Target", 0, subsys_target, "Object", "Object targetted by this subsystem"},
    };
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_subsystem).variables.push_back(v);
    }
}
