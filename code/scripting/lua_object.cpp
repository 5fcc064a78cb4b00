// The object handle: any object of the object table, tested against its
// signature at every use, and the helpers that make and check the handles
// of the object world.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

extern "C" {
#include <lua.h>
}

// Turns a handle into the object it was made for, or null. The signature tells the object from a
// later one in the same table slot: a handle made with signature 57 fails once the slot holds an
// object with signature 58.
object *lua_live_object(const script_object_ref &ref)
{
    object *objp = ref.objp;
    // The pointer comes out of the handle, so its range is tested before any field is read through
    // it.
    if (!objp || objp < obj_array || objp >= obj_array + MAX_OBJECTS) {
        return nullptr;
    }
    // Signature 0 is refused by itself; otherwise a zeroed signature in the handle would match a
    // slot whose signature is 0 too.
    if (objp->type == OBJ_NONE || objp->signature == 0 || objp->signature != ref.sig) {
        return nullptr;
    }
    return objp;
}

// Goes from the handle to the object and from there to the ship record, and gives null if any link
// fails. The instance range is tested before it indexes Ships.
ship *lua_live_ship(const script_object_ref &ref)
{
    object *objp = lua_live_object(ref);
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return nullptr;
    }
    ship *shipp = &Ships[objp->instance];
    // The ship must point back at the same object, so a record that now belongs to another object
    // is not returned.
    return shipp->objnum == OBJ_INDEX(objp) ? shipp : nullptr;
}

// The first upvalue of the running C function tells a write from a read, which lets one function
// serve both. It belongs to the current Lua call, so helpers such as obj_vector_field can ask it
// on behalf of the member that called them.
bool lua_is_assignment(lua_State *L)
{
    return lua_toboolean(L, lua_upvalueindex(1)) != 0;
}

// The handle's content is the class index itself, as an int. No range is tested here, so callers
// must do it first, as ship_class_member does for a negative class.
int lua_push_shipclass_handle(lua_State *L, int ship_class)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_shipclass, &ship_class, (int)sizeof(ship_class)});
}

int lua_push_weaponclass_handle(lua_State *L, int weapon_class)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_weaponclass, &weapon_class, (int)sizeof(weapon_class)});
}

namespace {

// The size of -1 goes with a pointer to fill, where the class and team handles pass a real size
// with a variable to fill.
lua_object_data object_ref(script_object_ref **out)
{
    return {Lua_type_object, out, -1};
}

// Compares signatures of live objects, not the handles' bytes. A stale handle equals nothing, so
// two handles to the same vanished object give false, and unreadable arguments give false instead
// of nil.
int obj_eq(lua_State *L)
{
    script_object_ref *a = nullptr;
    script_object_ref *b = nullptr;
    if (!lua_get_args(L, "oo", object_ref(&a), object_ref(&b))) {
        return lua_set_args(L, "b", 0);
    }
    object *oa = a ? lua_live_object(*a) : nullptr;
    object *ob = b ? lua_live_object(*b) : nullptr;
    return lua_set_args(L, "b", oa && ob && oa->signature == ob->signature);
}

int obj_get_breed(lua_State *L)
{
    script_object_ref *ref = nullptr;
    object *objp = lua_get_args(L, "o", object_ref(&ref)) && ref ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    const int type = objp->type;
    // The type is used as an index into obj_type_names, so it must lie within that table.
    if (type < 0 || type >= MAX_OBJECT_TYPES) {
        return 0;
    }
    return lua_set_args(L, "s", obj_type_names[type]);
}

// Position, Velocity and MaxVelocity: a vector field of the object.
int obj_vector_field(lua_State *L, vec3d *(*field)(object *))
{
    vec3d *value = nullptr;
    script_object_ref *ref = nullptr;
    // The count runs one above the number of arguments read: 3 means that both the handle and the
    // value were there.
    const int got = lua_get_args(L, "o|o", object_ref(&ref), lua_object_data{Lua_type_vector, &value, -1});
    object *objp = (got && ref) ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    vec3d *target = field(objp);
    if (lua_is_assignment(L) && got >= 3 && value) {
        *target = *value;
    }
    // The field is read after any write, so an assignment hands back the new value.
    return lua_push_vector(L, *target);
}

vec3d *position_of(object *objp)
{
    return &objp->pos;
}
vec3d *velocity_of(object *objp)
{
    return &objp->phys_info.vel;
}
vec3d *max_velocity_of(object *objp)
{
    return &objp->phys_info.max_vel;
}

int obj_position(lua_State *L)
{
    return obj_vector_field(L, position_of);
}

int obj_velocity(lua_State *L)
{
    return obj_vector_field(L, velocity_of);
}

int obj_max_velocity(lua_State *L)
{
    return obj_vector_field(L, max_velocity_of);
}

// Shares the read-or-write pattern of the vector members, but the value carries angles, a matrix
// and a status that have to agree.
int obj_orientation(lua_State *L)
{
    script_object_ref *ref = nullptr;
    script_orientation *value = nullptr;
    const int got = lua_get_args(L, "o|o", object_ref(&ref), lua_object_data{Lua_type_orientation, &value, -1});
    object *objp = (got && ref) ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        // The object takes just the matrix, so the value's matrix is brought up to date before it
        // is copied.
        lua_orientation_update_matrix(value);
        objp->orient = value->m;
    }
    script_orientation out;
    out.m = objp->orient;
    // The angles are worked out from the object's matrix before the status declares the new handle
    // current.
    angles_from_matrix(&out.a, &out.m);
    out.status = LUA_ORIENT_CURRENT;
    return lua_set_args(L, "o", lua_object_data{Lua_type_orientation, &out, (int)sizeof(out)});
}

int obj_hitpoints_left(lua_State *L)
{
    script_object_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", object_ref(&ref), &value);
    object *objp = (got && ref) ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    // Negative values are ignored, which also covers the starting value of -1. Zero is accepted
    // and simply stored; nothing here kills the object.
    if (lua_is_assignment(L) && got >= 3 && value >= 0.0f) {
        objp->hull_strength = value;
    }
    return lua_set_args(L, "f", (double)objp->hull_strength);
}

// A shields value is a handle to the object that owns the shields, so assigning copies strengths
// from that object as they are now. A stale source leaves the quadrants unchanged.
int obj_shields(lua_State *L)
{
    script_object_ref *ref = nullptr;
    script_object_ref *value = nullptr;
    const int got =
        lua_get_args(L, "o|o", object_ref(&ref), lua_object_data{Lua_type_shields, &value, -1});
    object *objp = (got && ref) ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value) {
        if (object *source = lua_live_object(*value)) {
            for (int q = 0; q < 4; q++) {
                objp->shield_quadrant[q] = source->shield_quadrant[q];
            }
        }
    }
    return lua_push_shields(L, objp);
}

}  // namespace

void lua_register_object_members()
{
    const lua_func_hh functions[] = {
        {"__eq", obj_eq, "object, object", "true if equal", "Checks whether two object handles are for the same object"},
        {"getBreed", obj_get_breed, nullptr, "Object type name", "Gets object type"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_object, f);
    }
    const lua_var_hh variables[] = {
        {"Position", 0, obj_position, "World vector", "Object world position"},
        {"Velocity", 0, obj_velocity, "World vector", "Object world velocity"},
        {"MaxVelocity", 0, obj_max_velocity, "Local vector", "Object max local velocity"},
        {"Orientation", 0, obj_orientation, "World orientation", "Object world orientation"},
        {"HitpointsLeft", 0, obj_hitpoints_left, "Number", "Hitpoints an object has left"},
        {"Shields", 0, obj_shields, "shields", "Shields"},
    };
    for (const lua_var_hh &v : variables) {
        // at() checks the index, so the object type must already be in the table when its members
        // are registered.
        Lua_object_types.at((size_t)Lua_type_object).variables.push_back(v);
    }
}
