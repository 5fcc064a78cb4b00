// The smaller handles of the object world: a weapon in flight, a script
// camera, a team, an object's shield quadrants, a bitmap and a ship's
// textures. Each tests its value at every use: an object handle against its
// object's signature, an index against its table, a bitmap against the
// bitmap manager.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "bmpman/bmpman.h"
#include "camera/camera.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include "globalincs/systemvars.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

extern "C" {
#include <lua.h>
}

// Pushes and reads small script handles whose value is an object pointer with its signature, or a
// plain index or bitmap number. The push functions wrap a value with its type id and size; the
// accessors read it back with lua_get_args, resolve it to a record, store a new value when an
// assignment brought an acceptable one, and return what then holds. The lua_register functions at
// the end attach the accessors to type records, which have to exist by then.
int lua_push_team(lua_State *L, int team)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_team, &team, (int)sizeof(team)});
}

// The signature is copied at the moment of the push, so a handle kept by a script stops resolving
// once the slot holds another object. objp is read here and must not be null.
int lua_push_shields(lua_State *L, object *objp)
{
    const script_object_ref ref = {objp, objp->signature};
    return lua_set_args(L, "o", lua_object_data{Lua_type_shields, &ref, (int)sizeof(ref)});
}

int lua_push_shiptextures(lua_State *L, object *objp)
{
    const script_object_ref ref = {objp, objp->signature};
    return lua_set_args(L, "o", lua_object_data{Lua_type_shiptextures, &ref, (int)sizeof(ref)});
}

int lua_push_texture(lua_State *L, int bitmap)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_texture, &bitmap, (int)sizeof(bitmap)});
}

namespace {

// ---------------------------------------------------------------- Weapon

lua_object_data weapon_ref(script_object_ref **out)
{
    return {Lua_type_weapon, out, -1};
}

// The weapon record of a live handle; null when stale or when the object is
// not a weapon (an object handle passes where a Weapon is expected).
weapon_instance *live_weapon(const script_object_ref *ref)
{
    object *objp = ref ? lua_live_object(*ref) : nullptr;
    if (!objp || objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
        return nullptr;
    }
    weapon_instance *wp = &Weapons[objp->instance];
    // The record must name the object back. A Weapons slot that now belongs to another object
    // fails this test and counts as no weapon.
    return wp->objnum == OBJ_INDEX(objp) ? wp : nullptr;
}

// A missing class leaves value at -1, and that or an index past the known classes changes nothing;
// the present class is returned. An assignment replaces the class index alone: life left, team and
// flags stay as they were.
int weapon_class(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got =
        lua_get_args(L, "o|o", weapon_ref(&ref), lua_object_data{Lua_type_weaponclass, &value, (int)sizeof(value)});
    weapon_instance *wp = live_weapon(ref);
    if (!wp) {
        return 0;
    }
    // lua_is_assignment tells a write from a read, and got tells whether a value came with it. The
    // threshold is 3 where the format has one required entry, and 4 in the two indexers that
    // store, which require two.
    if (lua_is_assignment(L) && got >= 3 && value >= 0 && value < Num_weapon_types) {
        wp->weapon_info_index = value;
    }
    return lua_push_weaponclass_handle(L, wp->weapon_info_index);
}

// The answer is one bit of weapon_flags, set or cleared alone so that the other flags survive. The
// got test matters because value starts as false, which is also a legal value to assign.
int weapon_destroyed_by_weapon(lua_State *L)
{
    script_object_ref *ref = nullptr;
    bool value = false;
    const int got = lua_get_args(L, "o|b", weapon_ref(&ref), &value);
    weapon_instance *wp = live_weapon(ref);
    if (!wp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3) {
        if (value) {
            wp->weapon_flags |= WF_DESTROYED_BY_WEAPON;
        } else {
            wp->weapon_flags &= ~WF_DESTROYED_BY_WEAPON;
        }
    }
    return lua_set_args(L, "b", (wp->weapon_flags & WF_DESTROYED_BY_WEAPON) ? 1 : 0);
}

// The start value -1.0 doubles as the mark for no number. Anything above it is stored: 0.0 and
// -0.5 are taken, while -1.0 and -3.0 leave lifeleft unchanged.
int weapon_life_left(lua_State *L)
{
    script_object_ref *ref = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", weapon_ref(&ref), &value);
    weapon_instance *wp = live_weapon(ref);
    if (!wp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value > -1.0f) {
        wp->lifeleft = value;
    }
    return lua_set_args(L, "f", (double)wp->lifeleft);
}

int weapon_team(lua_State *L)
{
    script_object_ref *ref = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "o|o", weapon_ref(&ref), lua_object_data{Lua_type_team, &value, (int)sizeof(value)});
    weapon_instance *wp = live_weapon(ref);
    if (!wp) {
        return 0;
    }
    if (lua_is_assignment(L) && got >= 3 && value >= 0 && value < Num_iffs) {
        wp->team = value;
    }
    return lua_push_team(L, wp->team);
}

// ---------------------------------------------------------------- camera

camera *handle_camera(int index)
{
    // Camera handles hold an index, so the bounds are tested on each use. The callers test the
    // result for null as well, which also covers an entry of cameras that is itself null.
    if (index < 0 || index >= (int)cameras.size()) {
        return nullptr;
    }
    return cameras[(size_t)index];
}

// Only the camera handle is required. A position left out reaches set_position as null and times
// left out as 0. The script gets true when the camera was found, nothing otherwise.
int camera_set_position(lua_State *L)
{
    int index = -1;
    vec3d *pos = nullptr;
    float time = 0.0f, accel_time = 0.0f;
    if (!lua_get_args(L, "o|off", lua_object_data{Lua_type_camera, &index, (int)sizeof(index)},
                      lua_object_data{Lua_type_vector, &pos, -1}, &time, &accel_time)) {
        return 0;
    }
    camera *cam = handle_camera(index);
    if (!cam) {
        return 0;
    }
    cam->set_position(pos, time, accel_time);
    return lua_set_args(L, "b", 1);
}

int camera_set_orientation(lua_State *L)
{
    int index = -1;
    script_orientation *orient = nullptr;
    float time = 0.0f, accel_time = 0.0f;
    if (!lua_get_args(L, "o|off", lua_object_data{Lua_type_camera, &index, (int)sizeof(index)},
                      lua_object_data{Lua_type_orientation, &orient, -1}, &time, &accel_time)) {
        return 0;
    }
    camera *cam = handle_camera(index);
    if (!cam) {
        return 0;
    }
    if (orient) {
        // The handle carries both a matrix and angles, and a script may have changed either. They
        // are brought up to date before orient->m is read, or the camera could turn to a stale
        // matrix.
        lua_orientation_update_matrix(orient);
        lua_orientation_update_angles(orient);
        cam->set_rotation(&orient->m, time, accel_time);
    } else {
        // No orientation stops any turn at once, whatever times were given.
        cam->set_rotation(nullptr, 0.0f, 0.0f);
    }
    return lua_set_args(L, "b", 1);
}

// ---------------------------------------------------------------- Team

int team_eq(lua_State *L)
{
    // Teams are equal when their indexes are. Both start at -1, so a failed read has to return
    // false before the comparison, which could otherwise find them equal.
    int a = -1, b = -1;
    if (!lua_get_args(L, "oo", lua_object_data{Lua_type_team, &a, (int)sizeof(a)},
                      lua_object_data{Lua_type_team, &b, (int)sizeof(b)})) {
        return lua_set_args(L, "b", 0);
    }
    return lua_set_args(L, "b", a == b);
}

int team_name(lua_State *L)
{
    int team = -1;
    const char *value = nullptr;
    const int got = lua_get_args(L, "o|s", lua_object_data{Lua_type_team, &team, (int)sizeof(team)}, &value);
    if (!got || team < 0 || team >= Num_iffs || team >= MAX_IFFS) {
        return 0;
    }
    // The entry is shared: a new name shows through every handle of this team, not just the one
    // assigned to.
    iff_entry *iff = &Iff_list[team];
    if (lua_is_assignment(L) && got >= 3 && value) {
        // strncpy writes no terminator when the text fills the space, hence the zero set by hand.
        // A longer name is cut to one character less than the size of iff_name.
        strncpy(iff->iff_name, value, sizeof(iff->iff_name) - 1);
        iff->iff_name[sizeof(iff->iff_name) - 1] = '\0';
    }
    return lua_set_args(L, "s", iff->iff_name);
}

// ---------------------------------------------------------------- shields

int shields_indexer(lua_State *L)
{
    script_object_ref *ref = nullptr;
    const char *key = nullptr;
    float value = -1.0f;
    const int got = lua_get_args(L, "os|f", lua_object_data{Lua_type_shields, &ref, -1}, &key, &value);
    object *objp = (got && ref) ? lua_live_object(*ref) : nullptr;
    if (!objp) {
        return 0;
    }
    const bool set = lua_is_assignment(L) && got >= 4 && value >= 0.0f;
    // The whole shield goes through the obj_ functions, while a single quadrant is read and
    // written in shield_quadrant directly. In both cases a write needs a value of at least 0; the
    // start value -1 stands for none.
    if (got < 2 || !key || !strcasecmp(key, "None")) {
        if (set) {
            obj_set_shield_strength(objp, value);
        }
        return lua_set_args(L, "f", (double)obj_get_shield_strength(objp));
    }
    // The order is that of shield_quadrant: Front 0, Left 1, Right 2, Back 3. Another order would
    // send a name and its number to different quadrants.
    static const char *const names[] = {"Front", "Left", "Right", "Back"};
    // atoi gives 0 for text without a leading number, so "Left" becomes -1, goes on to the names
    // and ends at 1. "2" becomes 1 at once, the same quadrant. "5" becomes 4, is out of range,
    // matches no name and returns nothing.
    int quadrant = atoi(key) - 1;
    if (quadrant < 0 || quadrant > 3) {
        quadrant = -1;
        for (int q = 0; q < 4; q++) {
            if (!strcasecmp(key, names[q])) {
                quadrant = q;
            }
        }
    }
    if (quadrant < 0) {
        return 0;
    }
    if (set) {
        objp->shield_quadrant[quadrant] = value;
    }
    return lua_set_args(L, "f", (double)objp->shield_quadrant[quadrant]);
}

// ---------------------------------------------------------------- texture

int texture_handle(lua_State *L)
{
    int bitmap = -1;
    lua_get_args(L, "o", lua_object_data{Lua_type_texture, &bitmap, (int)sizeof(bitmap)});
    return bitmap;
}

// Gives one frame of an animation, counted from 1. The optional third value is read and dropped,
// so an assignment changes no frame.
int texture_indexer(lua_State *L)
{
    int bitmap = -1;
    int n = 0;
    int ignored = 0;
    const int got = lua_get_args(L, "oi|i", lua_object_data{Lua_type_texture, &bitmap, (int)sizeof(bitmap)}, &n,
                                 &ignored);
    if (got < 2 || n < 1) {
        return 0;
    }
    int frames = 0;
    // The result is the animation's first frame, and the others are numbered in a row from there.
    // With first 100 and 8 frames, n = 3 gives 102 and n = 8 gives 107, while n = 9 is refused.
    const int first = bm_get_info(bitmap, nullptr, nullptr, nullptr, &frames);
    if (first < 0 || n > frames) {
        return 0;
    }
    return lua_push_texture(L, first + n - 1);
}

int texture_unload(lua_State *L)
{
    const int bitmap = texture_handle(L);
    // Render targets stay: their owner releases them.
    bm_unload(bitmap, 0);
    return 0;
}

// getWidth, getHeight, getFPS, getFramesLeft: one field of bm_get_info.
int texture_info(lua_State *L, int which)
{
    const int bitmap = texture_handle(L);
    int w = 0, h = 0, frames = 0, fps = 0;
    if (bm_get_info(bitmap, &w, &h, nullptr, &frames, &fps) < 0) {
        return lua_set_args(L, "b", 0);
    }
    // This order gives the wrappers' numbers their meaning: 0 width, 1 height, 2 frames per
    // second, 3 frames. Change both together, since which indexes the array directly.
    const int values[] = {w, h, fps, frames};
    return lua_set_args(L, "i", values[which]);
}

int texture_get_width(lua_State *L)
{
    return texture_info(L, 0);
}

int texture_get_height(lua_State *L)
{
    return texture_info(L, 1);
}

int texture_get_fps(lua_State *L)
{
    return texture_info(L, 2);
}

int texture_get_frames_left(lua_State *L)
{
    return texture_info(L, 3);
}

// ---------------------------------------------------------------- shiptextures

// A bitmap's file name without what follows its first ".".
void base_name(int bitmap, char *out)
{
    bm_get_filename(bitmap, out);
    // strcspn gives the length up to the first dot: "hull.dds" becomes "hull" and "a.b.c" becomes
    // "a". Without a dot the write lands on the terminator and changes nothing.
    out[strcspn(out, ".")] = '\0';
}

// Finds a texture slot by name or number, puts a replacement into it on assignment, then returns
// the texture the slot shows. Names are tried first, so a texture called "2" wins over slot number
// 2. A dead ship or missing model gives nothing; an unknown slot gives false.
int shiptextures_indexer(lua_State *L)
{
    script_object_ref *ref = nullptr;
    const char *key = nullptr;
    int value = -1;
    const int got = lua_get_args(L, "os|o", lua_object_data{Lua_type_shiptextures, &ref, -1}, &key,
                                 lua_object_data{Lua_type_texture, &value, (int)sizeof(value)});
    ship *shipp = (got && ref) ? lua_live_ship(*ref) : nullptr;
    if (!shipp) {
        return 0;
    }
    if (got < 2 || !key) {
        return 0;
    }
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm) {
        return 0;
    }
    // The model's slots past its own table, and the ship's replacements past
    // their 64 entries, hold nothing.
    const int slots = pm->texture_count < MAX_MODEL_TEXTURES ? pm->texture_count : MAX_MODEL_TEXTURES;
    int *replacements = shipp->ship_replacement_textures;
    int slot = -1;
    char name[32];  // bm_get_filename writes at most 31 characters
    // The first match in slot order wins, and within a slot the model's own name is compared
    // before its replacement's, so after a swap either name finds the slot. The condition slot < 0
    // ends the loop once a replacement has matched.
    for (int i = 0; i < slots && slot < 0; i++) {
        const int base = pm->textures[i].base.loaded_handle;
        if (base < 0) {
            continue;
        }
        base_name(base, name);
        if (!strcasecmp(name, key)) {
            slot = i;
            break;
        }
        if (replacements && i < MAX_TEXTURE_REPLACEMENTS && replacements[i] >= 0) {
            base_name(replacements[i], name);
            if (!strcasecmp(name, key)) {
                slot = i;
            }
        }
    }
    if (slot < 0) {
        // Scripts number slots from 1, so "3" means slot 2. Text that is no number gives 0 and
        // ends in false.
        const int n = atoi(key);
        if (n < 1 || n > pm->texture_count) {
            return lua_set_args(L, "b", 0);
        }
        slot = n - 1;
    }
    // The ship's replacement table has 64 entries: a slot past them is
    // refused, whatever the model holds.
    if (slot >= MAX_TEXTURE_REPLACEMENTS || slot >= MAX_MODEL_TEXTURES) {
        return lua_set_args(L, "b", 0);
    }
    // A negative bitmap is not stored: an assignment can exchange a replacement but cannot take it
    // away.
    if (lua_is_assignment(L) && got >= 4 && value >= 0) {
        // The table is made at the first replacement and belongs to the ship record. Each entry
        // starts at -1, meaning none, because raw malloc memory could pass for bitmap numbers.
        if (!shipp->ship_replacement_textures) {
            shipp->ship_replacement_textures = (int *)malloc(sizeof(int) * MAX_TEXTURE_REPLACEMENTS);
            if (!shipp->ship_replacement_textures) {
                Error("Out of memory for the replacement textures of %s", shipp->ship_name);
            }
            for (int i = 0; i < MAX_TEXTURE_REPLACEMENTS; i++) {
                shipp->ship_replacement_textures[i] = -1;
            }
        }
        shipp->ship_replacement_textures[slot] = value;
    }
    // Read again because the table may have been allocated just above, in which case the earlier
    // copy is still null.
    replacements = shipp->ship_replacement_textures;
    if (replacements && replacements[slot] >= 0) {
        return lua_push_texture(L, replacements[slot]);
    }
    if (pm->textures[slot].base.loaded_handle >= 0) {
        return lua_push_texture(L, pm->textures[slot].base.loaded_handle);
    }
    return lua_set_args(L, "b", 0);
}

}  // namespace

// The entries are copied into the type's list, so the local array may go away afterwards. The at
// call throws if the weapon type has not been set up yet.
void lua_register_weapon_members()
{
    const lua_var_hh variables[] = {
        {"Class", 0, weapon_class, "weaponclass", "Weapon's class"},
        {"DestroyedByWeapon", 0, weapon_destroyed_by_weapon, "boolean", "Whether weapon was destroyed by another weapon"},
        {"LifeLeft", 0, weapon_life_left, "number", "Weapon life left (in seconds)"},
        {"Team", 0, weapon_team, "team", "Weapon's team"},
    };
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_weapon).variables.push_back(v);
    }
}

void lua_register_camera_members()
{
    const lua_func_hh functions[] = {
        {"setPosition", camera_set_position,
         "[world vector Position, number Translation Time, number Acceleration Time]", "True",
         "Sets camera position and velocity data.Position is the final position for the camera. If not specified, "
         "the camera will simply stop at its current position.Translation time is how long total, including "
         "acceleration, the camera should take to move. If it is not specified, the camera will jump to the "
         "specified position.Acceleration time is how long it should take the camera to get 'up to speed'. If not "
         "specified, the camera will instantly start moving."},
        {"setOrientation", camera_set_orientation,
         "[world orientation Orientation, number Rotation Time, number Acceleration Time]", "True",
         "Sets camera orientation and velocity data.<br>Orientation is the final orientation for the camera, after "
         "it has finished moving. If not specified, the camera will simply stop at its current "
         "orientation.<br>Rotation time is how long total, including acceleration, the camera should take to rotate. "
         "If it is not specified, the camera will jump to the specified orientation.<br>Acceleration time is how "
         "long it should take the camera to get 'up to speed'. If not specified, the camera will instantly start "
         "moving."},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_camera, f);
    }
}

// Under the name __eq, Lua calls team_eq when a script compares two teams with ==. Without it the
// comparison would go by handle identity, and lua_push_team hands out a handle per call, not per
// team.
void lua_register_team_members()
{
    lua_add_object_function(&Lua_type_team,
                            {"__eq", team_eq, "team, team", "true if equal", "Checks whether two teams are the same team"});
    Lua_object_types.at((size_t)Lua_type_team).variables.push_back({"Name", 0, team_name, "string", "Team name"});
}

// No named members are added here: shields_indexer sorts out names and numbers by itself, for
// reading and for writing.
void lua_register_shields_members()
{
    lua_set_object_indexer(shields_indexer, &Lua_type_shields, "Front, left, right, back, or 1-4", "Number",
                           "Gets or sets shield quadrant strength");
}

void lua_register_texture_members()
{
    lua_set_object_indexer(texture_indexer, &Lua_type_texture, "Index", "Texture handle",
                           "Returns texture handle to specified frame number in current texture's animation.This "
                           "means that [1] will always return the first frame in an animation, no matter what frame "
                           "an animation is.You cannot change a texture animation frame.");
    const lua_func_hh functions[] = {
        {"unload", texture_unload, nullptr, nullptr, "Unloads a texture from memory"},
        {"getWidth", texture_get_width, nullptr, "Texture width, or false if invalid handle", "Gets texture width"},
        {"getHeight", texture_get_height, nullptr, "Texture height, or false if invalid handle", "Gets texture width"},
        {"getFPS", texture_get_fps, nullptr, "Texture FPS", "Gets frames-per-second of texture"},
        {"getFramesLeft", texture_get_frames_left, nullptr, "Number of frames left",
         "Gets number of frames left, from handle's position in animation"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_texture, f);
    }
}

// One indexer serves reads and writes, told apart inside by lua_is_assignment.
void lua_register_shiptextures_members()
{
    lua_set_object_indexer(shiptextures_indexer, &Lua_type_shiptextures, "Texture name or index", "Texture",
                           "Ship textures");
}
