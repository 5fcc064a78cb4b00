// The Testing library: single particles, and script cameras made, found and
// selected for the script-camera view.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "camera/camera.h"
#include "corvessan2/corvessan2.h"
#include "object/object.h"
#include "particle/particle.h"

#include <strings.h>

extern "C" {
#include <lua.h>
}

namespace {

// Particle type numbers by name, any case; other names give the debug type.
int particle_type_by_name(const char *name)
{
    static const struct {
        const char *name;
        int type;
    } types[] = {
        {"Debug", PARTICLE_DEBUG},
        {"Bitmap", PARTICLE_BITMAP},
        {"Fire", PARTICLE_FIRE},
        {"Smoke", PARTICLE_SMOKE},
        {"Smoke2", PARTICLE_SMOKE2},
        {"Persistent bitmap", PARTICLE_BITMAP_PERSISTENT},
    };
    // The comparison ignores case but nothing else: "smoke2" gives PARTICLE_SMOKE2, while "Smoke
    // 2" matches no row and falls through to PARTICLE_DEBUG.
    for (const auto &t : types) {
        if (!strcasecmp(t.name, name)) {
            return t.type;
        }
    }
    return PARTICLE_DEBUG;
}

// Wraps a position in the camera list, counted from 0, as the script's handle. The handle carries
// the bare index and no pointer, so ts_set_camera checks it against the list again before using
// it.
int push_camera(lua_State *L, int index)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_camera, &index, (int)sizeof(index)});
}

// Arguments after the type are optional, and the values set here before the read stand in for
// those left out: tracer length 1, no reversal, texture 0 and no object. The particle is not
// handed back, so the script gets no handle to it.
int ts_create_particle(lua_State *L)
{
    vec3d pos = vmd_zero_vector;
    vec3d vel = vmd_zero_vector;
    float lifetime = 0.0f, radius = 0.0f;
    const char *type_name = nullptr;
    float tracer_length = 1.0f;
    bool reverse = false;
    int texture = 0;
    script_object_ref attached = {nullptr, 0};
    const int got = lua_get_args(L, "ooffs|fboo", lua_object_data{Lua_type_vector, &pos, (int)sizeof(pos)},
                                 lua_object_data{Lua_type_vector, &vel, (int)sizeof(vel)}, &lifetime, &radius,
                                 &type_name, &tracer_length, &reverse,
                                 lua_object_data{Lua_type_texture, &texture, (int)sizeof(texture)},
                                 lua_object_data{Lua_type_object, &attached, (int)sizeof(attached)});
    if (!got) {
        return 0;
    }

    particle_spawn_info info = {};
    info.pos = pos;
    info.velocity = vel;
    info.lifetime = lifetime;
    info.radius = radius;
    info.type = particle_type_by_name(type_name);
    // Handle 0 names no bitmap.
    info.bitmap = texture;
    info.tracer_length = tracer_length;
    info.reverse = reverse;
    // Number and signature identify the object together, so both start at -1 and are filled in
    // together, only when lua_live_object still finds the object. A handle whose object is gone
    // gives an unattached particle.
    info.attached_objnum = -1;
    info.attached_sig = -1;
    if (object *objp = lua_live_object(attached)) {
        info.attached_objnum = (short)OBJ_INDEX(objp);
        info.attached_sig = objp->signature;
    }
    particle_create_from_info(&info);
    return 0;
}

// Adds the camera first and then sets only what the script gave: with a name alone, the position
// and rotation stay as the constructor left them.
int ts_create_camera(lua_State *L)
{
    const char *name = nullptr;
    vec3d pos = vmd_zero_vector;
    script_orientation *orient = nullptr;
    const int got = lua_get_args(L, "s|oo", &name, lua_object_data{Lua_type_vector, &pos, (int)sizeof(pos)},
                                 lua_object_data{Lua_type_orientation, &orient, -1});
    if (!got) {
        return 0;
    }
    // The list holds each camera at a stable address: the view's camera
    // stays valid as this one is added.
    const int index = cameras_add(camera(name));
    camera *cam = cameras[(size_t)index];
    // The count is compared as one more than the arguments read: 3 once the position is there, 4
    // once the orientation is too.
    if (got >= 3) {
        cam->set_position(&pos, 0.0f, 0.0f);
    }
    if (got >= 4 && orient) {
        // Only a matrix brought up to date is marked current: marking stale
        // angles current would give the script wrong angles later.
        lua_orientation_update_matrix(orient);
        cam->set_rotation(&orient->m, 0.0f, 0.0f);
    }
    return push_camera(L, index);
}

// An unknown name returns no value, which a script sees as nil, so it can test the result before
// passing it on.
int ts_get_camera_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    const int index = camera_find(name);
    if (index < 0) {
        return 0;
    }
    return push_camera(L, index);
}

int ts_get_num_cameras(lua_State *L)
{
    return lua_set_args(L, "i", (int)cameras.size());
}

int ts_get_camera_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index)) {
        return 0;
    }
    // Scripts count from 1 and the list from 0. With three cameras, 1 to 3 give handles 0 to 2,
    // while 0 and 4 return nothing; an empty list refuses every number.
    if (index < 1 || index > (int)cameras.size()) {
        return 0;
    }
    return push_camera(L, index - 1);
}

int ts_set_camera(lua_State *L)
{
    int index = -1;
    if (!lua_get_args(L, "|o", lua_object_data{Lua_type_camera, &index, (int)sizeof(index)})) {
        // Leaving the script camera clears only the mode flag; current_camera keeps its last
        // value.
        Viewer_mode &= ~VM_FREECAMERA;
        return 0;
    }
    // A handle out of range changes nothing: the view stays in whichever mode it was.
    if (index < 0 || index >= (int)cameras.size()) {
        return 0;
    }
    // The flag turns the script view on and current_camera says which one it shows, so both are
    // set together. While the flag is set, script_run_bytecode also skips the HUD hook.
    Viewer_mode |= VM_FREECAMERA;
    current_camera = cameras[(size_t)index];
    return lua_set_args(L, "b", 1);
}

}  // namespace

void lua_register_testing_library()
{
    const lua_func_hh functions[] = {
        {"createParticle", ts_create_particle,
         "vector Position, vector Velocity, number Lifetime, number Radius, string Type, [number Tracer length=-1, "
         "boolean Reverse=false, texture Texture=Nil, object Attached Object=Nil]",
         nullptr,
         "Creates a particle. Types are 'Debug', 'Bitmap', 'Fire', 'Smoke', 'Smoke2', and 'Persistent "
         "Bitmap'.Reverse reverse animation, if one is specifiedAttached object specifies object that Position will "
         "be (and always be) relative to."},
        {"createCamera", ts_create_camera, "string Name, [world vector Position, world orientation Orientation]",
         "camera Handle", "Creates a new camera"},
        {"getCameraByName", ts_get_camera_by_name, "Camera name", "Camera handle", "Gets camera handle"},
        {"getNumCameras", ts_get_num_cameras, nullptr, "Number of cameras", "Gets number of cameras."},
        {"getCameraByIndex", ts_get_camera_by_index, "Camera index", "Camera handle", "Gets camera handle"},
        {"setCamera", ts_set_camera, "[camera handle Camera]", "True",
         "Sets current camera, or resets camera if none specified"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_testing, f);
    }
}
