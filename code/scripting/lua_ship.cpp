// The ship and wing handles. A ship handle is an object handle whose object
// is a ship; every member finds the ship record again through the object
// and gives nil once the handle is stale or names no ship.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "ai/ai.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelanim.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "weapon/weapon.h"

#include "globalincs/systemvars.h"

#include <cstdlib>
#include <cstring>

extern "C" {
#include <lua.h>
}

namespace {

// As object_ref in the object members, but the argument has to be a ship handle; the result is a
// pointer to the handle, still to be checked by ref_ship.
lua_object_data ship_ref(script_object_ref **out)
{
    return {Lua_type_ship, out, -1};
}

// The ship of the handle argument, with the handle itself; null when stale
// or not a ship.
ship *ref_ship(script_object_ref *ref)
{
    // Callers start their pointer at null, so an argument that was not read ends up here as null
    // and gives no ship.
    return ref ? lua_live_ship(*ref) : nullptr;
}

// Uses objnum as an index without testing it. The ship must come from lua_live_ship, which has
// already matched objnum with a valid object.
object *ship_object(const ship *shipp)
{
    return &obj_array[shipp->objnum];
}

// ---------------------------------------------------------------- indexer

int ship_indexer(lua_State *L)
{
    // Finds a subsystem by name first and by number second, so a subsystem whose name starts with
    // a digit is still found by its name. The third argument is read and dropped, as an assignment
    // through this indexer changes nothing.
    script_object_ref *ref = nullptr;
    const char *key = nullptr;
    script_subsys_ref *ignored = nullptr;
    const int got = lua_get_args(L, "o|so", ship_ref(&ref), &key, lua_object_data{Lua_type_subsystem, &ignored, -1});
    ship *shipp = ref_ship(ref);
    if (!shipp || got < 3 || !key) {
        return 0;
    }
    ship_subsys *ss = ship_find_subsys_by_name(shipp, key);
    if (!ss) {
        // Scripts count from 1 and the index lookup from 0, so key "3" asks for index 2. atoi
        // gives 0 for text that does not start with a number, and the range test then turns an
        // unknown name into nil.
        const int n = atoi(key);
        if (n < 1 || n > ship_get_subsys_def_count(shipp)) {
            return 0;
        }
        ss = ship_get_subsys_by_index(shipp, n - 1);
    }
    // The lookup by index may also come back empty even though the number was within the count.
    if (!ss) {
        return 0;
    }
    // The subsystem handle is made from the owning object as well as the subsystem.
    return lua_push_subsys(L, ship_object(shipp), ss);
}

// ---------------------------------------------------------------- functions

int ship_kill_member(lua_State *L)
{
    script_object_ref *ref = nullptr;
    script_object_ref *killer = nullptr;
    const int got = lua_get_args(L, "o|o", ship_ref(&ref), ship_ref(&killer));
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    object *objp = ship_object(shipp);
    // A missing or stale killer becomes null, and the ship is still killed, without a killer.
    object *killer_obj = (got >= 3 && killer) ? lua_live_object(*killer) : nullptr;
    // The hull fraction is negated, so damage beyond zero counts as overkill: a fraction of -0.25
    // gives 0.25, and one of -3 gives 3, which is cut to 1.
    float percent_killed = -obj_get_hull_fraction(objp);
    if (percent_killed > 1.0f) {
        percent_killed = 1.0f;
    }
    // Naming the ship as its own killer is how a script asks for a
    // self-destruct.
    const int self_destruct = (killer_obj && killer->sig == ref->sig) ? 1 : 0;
    ship_kill(objp, killer_obj, percent_killed, self_destruct);
    return lua_set_args(L, "b", 1);
}

// Gives the same count that ship_indexer uses as its upper limit, so a script can loop from 1 to
// this number.
int ship_get_num_subsystems(lua_State *L)
{
    script_object_ref *ref = nullptr;
    ship *shipp = lua_get_args(L, "o", ship_ref(&ref)) ? ref_ship(ref) : nullptr;
    if (!shipp) {
        return 0;
    }
    return lua_set_args(L, "i", ship_get_subsys_def_count(shipp));
}

// Has three outcomes: nil for a stale handle, false when the ship's model cannot be found, and
// otherwise the texture count of the model.
int ship_get_num_textures(lua_State *L)
{
    script_object_ref *ref = nullptr;
    ship *shipp = lua_get_args(L, "o", ship_ref(&ref)) ? ref_ship(ref) : nullptr;
    if (!shipp) {
        return 0;
    }
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm) {
        return lua_set_args(L, "b", 0);
    }
    return lua_set_args(L, "i", pm->texture_count);
}

// A stale handle gives nil, while a missing or unknown animation type gives false, so scripts can
// tell the two apart.
int ship_get_animation_done_time(lua_State *L)
{
    script_object_ref *ref = nullptr;
    const char *type_name = nullptr;
    int subtype = -1;
    const int got = lua_get_args(L, "o|si", ship_ref(&ref), &type_name, &subtype);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    // The name is looked up only if the script passed one; otherwise -1 stands for an unknown type
    // and is caught below.
    const int type = got >= 3 ? model_anim_trigger_type_by_name(type_name) : -1;
    if (type < 0) {
        return lua_set_args(L, "b", 0);
    }
    // If no subtype was passed, -1 goes on to the animation code as it is.
    return lua_set_args(L, "i", model_anim_longest_time(shipp, type, subtype));
}

// Resolves the type as getAnimationDoneTime does, and starts nothing for an unknown one. True
// means that the trigger call was made.
int ship_trigger_animation(lua_State *L)
{
    script_object_ref *ref = nullptr;
    const char *type_name = nullptr;
    int subtype = -1;
    bool forwards = true;
    const int got = lua_get_args(L, "o|sib", ship_ref(&ref), &type_name, &subtype, &forwards);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    const int type = got >= 3 ? model_anim_trigger_type_by_name(type_name) : -1;
    if (type < 0) {
        return lua_set_args(L, "b", 0);
    }
    // The boolean becomes a direction of 1 or -1; without the argument the animation runs
    // forwards.
    model_anim_trigger(shipp, type, subtype, forwards ? 1 : -1);
    return lua_set_args(L, "b", 1);
}

// True tells the script that the handle was live and the warp-in was started, not that the ship
// has arrived.
int ship_warp_in(lua_State *L)
{
    script_object_ref *ref = nullptr;
    ship *shipp = lua_get_args(L, "o", ship_ref(&ref)) ? ref_ship(ref) : nullptr;
    if (!shipp) {
        return 0;
    }
    shipfx_start_warp_in(ship_object(shipp));
    return lua_set_args(L, "b", 1);
}

int ship_warp_out(lua_State *L)
{
    script_object_ref *ref = nullptr;
    // The departing flag is read for the script's sake; the warp-out start
    // takes no such input.
    bool departing = false;
    ship *shipp = lua_get_args(L, "o|b", ship_ref(&ref), &departing) ? ref_ship(ref) : nullptr;
    if (!shipp) {
        return 0;
    }
    // The effect works on the object, so the ship record is turned back into its object first.
    shipfx_start_warp_out(ship_object(shipp));
    return lua_set_args(L, "b", 1);
}

// ---------------------------------------------------------------- variables

int ship_name(lua_State *L)
{
    script_object_ref *ref = nullptr;
    const char *value = nullptr;
    const int got = lua_get_args(L, "o|s", ship_ref(&ref), &value);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        // strncpy writes no terminator when the text fills the space, so one byte is held back and
        // set by hand. A longer name is cut, and the script gets the cut name back from the same
        // call.
        strncpy(shipp->ship_name, value, sizeof(shipp->ship_name) - 1);
        shipp->ship_name[sizeof(shipp->ship_name) - 1] = '\0';
    }
    return lua_set_args(L, "s", shipp->ship_name);
}

// Fuel of this one ship, unlike AfterburnerFuelMax. A negative value is ignored, and the value is
// not compared with the capacity of the class.
int ship_afterburner_fuel_left(lua_State *L)
{
    script_object_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", ship_ref(&ref), &value);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value >= 0.0f) {
        shipp->afterburner_fuel = value;
    }
    return lua_set_args(L, "f", (double)shipp->afterburner_fuel);
}

// The capacity lives in the class record, so a write through one ship changes it for all ships of
// that class.
int ship_afterburner_fuel_max(lua_State *L)
{
    script_object_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", ship_ref(&ref), &value);
    ship *shipp = ref_ship(ref);
    // The class is an index into Ship_classes, so a ship without a valid class gives nil before
    // the record is touched.
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    ship_class_info *sip = &Ship_classes[shipp->ship_class];
    if (lua_is_assignment(L) && got >= 3 && value >= 0.0f) {
        sip->afterburner_fuel = value;
    }
    return lua_set_args(L, "f", (double)sip->afterburner_fuel);
}

// The class handle holds a plain index, so it is copied into an int with its real size, not
// reached through a pointer.
int ship_class_member(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_shipclass, &value, (int)sizeof(value)});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    // Only indexes below Num_ship_classes are stored; any other value leaves the class alone, and
    // the present class is returned.
    if (lua_is_assignment(L) && got >= 3 && value >= 0 && value < Num_ship_classes) {
        shipp->ship_class = value;
    }
    // A ship without a class gives nil, not a handle holding a negative index.
    if (shipp->ship_class < 0) {
        return 0;
    }
    return lua_push_shipclass_handle(L, shipp->ship_class);
}

// Zero is a valid count and empties the store. The starting value of -1 and other negative numbers
// are ignored.
int ship_countermeasures_left(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|i", ship_ref(&ref), &value);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value >= 0) {
        shipp->cmeasure_count = value;
    }
    return lua_set_args(L, "i", shipp->cmeasure_count);
}

// Unlike Class, this member accepts a negative index on assignment, which clears the
// countermeasure.
int ship_countermeasure_class(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got =
        lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_weaponclass, &value, (int)sizeof(value)});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    // A class past the weapon table would be fired from later; a negative
    // one means none.
    if (lua_is_assignment(L) && got >= 3 && value < Num_weapon_types) {
        shipp->current_cmeasure = value;
    }
    // With no countermeasure set there is no weapon class to name, so the script gets nil.
    if (shipp->current_cmeasure < 0) {
        return 0;
    }
    return lua_push_weaponclass_handle(L, shipp->current_cmeasure);
}

// Changes the maximum in this ship's own record and leaves the class alone. The present hull
// strength is a field of the object and does not move with it; HitpointsLeft sets that one.
int ship_hitpoints_max(lua_State *L)
{
    script_object_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", ship_ref(&ref), &value);
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value > -1.0f) {
        shipp->ship_max_hull_strength = value;
    }
    return lua_set_args(L, "f", (double)shipp->ship_max_hull_strength);
}

// The three bank-array members: a handle of one kind of this ship's banks;
// an assignment copies that group from the ship of the value's object.
int ship_banks(lua_State *L, int kind)
{
    script_object_ref *ref = nullptr;
    script_bank_array_ref *value = nullptr;
    const int got =
        lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_weaponbanktype, &value, -1});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        // A bank array handle carries the object and signature of its ship, so these are repacked
        // as an object handle and pass the same staleness test as any other. A stale source leaves
        // the banks as they are.
        const script_object_ref source_ref = {value->objp, value->sig};
        if (ship *source = lua_live_ship(source_ref)) {
            // The kind is that of the member being assigned, not one taken from the value:
            // assigning to PrimaryBanks copies the primary group.
            lua_copy_bank_group(kind, &shipp->weapons, &source->weapons, shipp, source);
        }
    }
    // The handle refers to the weapons of this ship, so after an assignment it shows the banks
    // just copied.
    return lua_push_bank_array(L, ship_object(shipp), kind, &shipp->weapons);
}

int ship_primary_banks(lua_State *L)
{
    return ship_banks(L, BANK_PRIMARY);
}

int ship_secondary_banks(lua_State *L)
{
    return ship_banks(L, BANK_SECONDARY);
}

int ship_tertiary_banks(lua_State *L)
{
    return ship_banks(L, BANK_TERTIARY);
}

// Reads or sets the target kept in the ship's AI record. A ship without a valid AI index gives
// false, while a ship with no target gives nil.
int ship_target(lua_State *L)
{
    script_object_ref *ref = nullptr;
    script_object_ref *value = nullptr;
    const int got = lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_object, &value, -1});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return lua_set_args(L, "b", 0);
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    if (lua_is_assignment(L) && got >= 3 && value) {
        object *target = lua_live_object(*value);
        // Assigning the present target again changes nothing, so its age and chosen subsystem are
        // kept.
        if (target && value->sig != aip->target_sig) {
            // Index and signature are stored together, so that the pair names one object and not
            // just a table slot.
            aip->target_obj = OBJ_INDEX(target);
            aip->target_sig = value->sig;
            aip->target_age = 0.0f;
            // The subsystem chosen before belonged to the former target, so it is cleared along
            // with the change.
            ai_set_targeted_subsystem(aip, nullptr, -1);
        }
    }
    // No target (-1) names no entry of the object table.
    if (aip->target_obj < 0 || aip->target_obj >= MAX_OBJECTS) {
        return 0;
    }
    object *target = &obj_array[aip->target_obj];
    // The slot of a target that is gone may be empty, and an empty slot gives nil.
    if (target->type == OBJ_NONE) {
        return 0;
    }
    const script_object_ref out = {target, target->signature};
    // A target that is a ship gets a ship handle, so the script can use the ship members on it;
    // other objects get the general object handle.
    const int type = target->type == OBJ_SHIP ? Lua_type_ship : Lua_type_object;
    return lua_set_args(L, "o", lua_object_data{type, &out, (int)sizeof(out)});
}

// The team handle holds an index that must be below Num_iffs. With 3 teams defined, 0 to 2 are
// stored and other values leave the team as it was.
int ship_team(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_team, &value, (int)sizeof(value)});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value >= 0 && value < Num_iffs) {
        shipp->team = value;
    }
    return lua_push_team(L, shipp->team);
}

int ship_textures(lua_State *L)
{
    script_object_ref *ref = nullptr;
    script_object_ref *value = nullptr;
    const int got =
        lua_get_args(L, "o|o", ship_ref(&ref), lua_object_data{Lua_type_shiptextures, &value, -1});
    ship *shipp = ref_ship(ref);
    if (!shipp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        ship *source = lua_live_ship(*value);
        // A source without replacement textures changes nothing. The ship itself is left out as a
        // source because memcpy must not be given overlapping memory.
        if (source && source->ship_replacement_textures && source != shipp) {
            // The table is allocated on first need and reused afterwards. Each ship owns its own
            // table of MAX_TEXTURE_REPLACEMENTS entries, so the contents are copied and the
            // pointer is not shared.
            if (!shipp->ship_replacement_textures) {
                shipp->ship_replacement_textures = (int *)malloc(sizeof(int) * MAX_TEXTURE_REPLACEMENTS);
                if (!shipp->ship_replacement_textures) {
                    Error("Out of memory for the replacement textures of %s", shipp->ship_name);
                }
            }
            memcpy(shipp->ship_replacement_textures, source->ship_replacement_textures,
                   sizeof(int) * MAX_TEXTURE_REPLACEMENTS);
        }
    }
    // The handle is made from the object whether or not the ship has replacement textures.
    return lua_push_shiptextures(L, ship_object(shipp));
}

// ---------------------------------------------------------------- wing

int wing_indexer(lua_State *L)
{
    int wing_index = -1;
    int k = -1;
    script_object_ref *value = nullptr;
    // Two arguments are required here, so the count for an assigned value is 4, one more than in
    // the ship members.
    const int got = lua_get_args(L, "oi|o", lua_object_data{Lua_type_wing, &wing_index, (int)sizeof(wing_index)}, &k,
                                 ship_ref(&value));
    // The wing index comes out of a handle and is held against both the wings in use and the size
    // of the table.
    if (got < 2 || wing_index < 0 || wing_index >= Num_wings || wing_index >= MAX_WINGS) {
        return 0;
    }
    wing_record *wingp = &Wings[wing_index];
    // Places count from 0, unlike the subsystem numbers of ship_indexer: a wing with 4 ships
    // present accepts 0 to 3.
    if (k < 0 || k >= wingp->present_count || k >= MAX_SHIPS_PER_WING) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 4 && value) {
        // The handle must pass the live test before its object pointer is followed for the
        // instance. A stale handle leaves the place unchanged.
        if (lua_live_ship(*value)) {
            wingp->ships[k] = value->objp->instance;
        }
    }
    const int shipnum = wingp->ships[k];
    // The place may hold no ship, and the ship record may have no object, so both indexes are
    // tested before they are used.
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0 || Ships[shipnum].objnum >= MAX_OBJECTS) {
        return 0;
    }
    lua_push_object_ref(L, &obj_array[Ships[shipnum].objnum]);
    // The push leaves one handle on the Lua stack, and the 1 tells Lua to take it as the result.
    return 1;
}

}  // namespace

void lua_register_ship_members()
{
    // The indexer serves keys such as a subsystem name, beside the named functions and variables
    // added below.
    lua_set_object_indexer(ship_indexer, &Lua_type_ship, "Subsystem name or index", "Subsystem",
                           "Returns subsystem based on name or index passed");
    const lua_func_hh functions[] = {
        {"kill", ship_kill_member, "[object Killer]", "True if successful",
         "Kills the ship. Set \"Killer\" to the ship you are killing to self-destruct"},
        {"getNumSubsystems", ship_get_num_subsystems, nullptr, "Number of subsystems",
         "Gets number of subsystems on ship"},
        {"getNumTextures", ship_get_num_textures, nullptr, "Number of textures", "Gets number of textures on ship"},
        {"getAnimationDoneTime", ship_get_animation_done_time, "Type, Subtype", "Time (milliseconds)",
         "Gets time that animation will be done"},
        {"triggerAnimation", ship_trigger_animation, "Type, [Subtype, Forwards]", "True",
         "Triggers an animation. Type is the string name of the animation type, Subtype is the subtype number, such "
         "as weapon bank #, and Forwards is boolean.<br><strong>IMPORTANT: Function is in testing and should not be "
         "used with official mod releases</strong>"},
        {"warpIn", ship_warp_in, nullptr, "True", "Warps ship in"},
        {"warpOut", ship_warp_out, "[boolean Departing]", "True",
         "Warps ship out; argument specifies whether ship cannot warp back in or not."},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_ship, f);
    }
    const lua_var_hh variables[] = {
        {"Name", 0, ship_name, "String", "Ship name"},
        {"AfterburnerFuelLeft", 0, ship_afterburner_fuel_left, "Number", "Afterburner fuel left"},
        {"AfterburnerFuelMax", 0, ship_afterburner_fuel_max, "Number", "Afterburner fuel capacity"},
        {"Class", 0, ship_class_member, "shipclass", "Ship class"},
        {"CountermeasuresLeft", 0, ship_countermeasures_left, "Number", "Number of countermeasures left"},
        {"CountermeasureClass", 0, ship_countermeasure_class, "Number",
         "Weapon class mounted on this ship's countermeasure point"},
        {"HitpointsMax", 0, ship_hitpoints_max, "Number", "Total hitpoints"},
        {"PrimaryBanks", 0, ship_primary_banks, "weaponbanktype", "Array of primary weapon banks"},
        {"SecondaryBanks", 0, ship_secondary_banks, "weaponbanktype", "Array of secondary weapon banks"},
        {"TertiaryBanks", 0, ship_tertiary_banks, "weaponbanktype", "Array of tertiary weapon banks"},
        {"Target", 0, ship_target, "object",
         "Target of ship. Value may also be a deriviative of the 'object' class, such as 'ship'."},
        {"Team", 0, ship_team, "team", "Ship's team"},
        {"Textures", 0, ship_textures, "shiptextures", "Gets ship textures"},
    };
    for (const lua_var_hh &v : variables) {
        // The ship type must already have its entry in the type table, as at() throws for an index
        // outside it.
        Lua_object_types.at((size_t)Lua_type_ship).variables.push_back(v);
    }
}

// Wings get just an indexer here, which both reads and replaces the ship at a place.
void lua_register_wing_members()
{
    lua_set_object_indexer(wing_indexer, &Lua_type_wing, "Index", "Ship", "Ship via number in wing");
}
