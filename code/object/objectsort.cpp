// The object render pass: culling against the view, far-to-near sorting and
// drawing with the nebula's per-object fog.

#include "object/object.h"

#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/grbatch.h"
#include "mission/missionparse.h"
#include "nebula/neb.h"
#include "object/object_internal.h"
#include "render/3d.h"
#include "ship/ship.h"

obj_render_entry obj_render_list[MAX_OBJECTS];
int obj_render_order[MAX_OBJECTS];
int obj_render_count = 0;

// Depth-buffer mode that reads and writes.
#define OBJ_RENDER_ZBUFFER_FULL 3
// Fog modes of the renderer.
#define OBJ_RENDER_FOG_OFF 0
#define OBJ_RENDER_FOG_ON 1

// 1 when some corner of the object's bounding cube may be on screen.
static int obj_render_in_view(const object *obj)
{
    ubyte codes_and = 0xFF;
    for (int i = 0; i < 8; i++) {
        vec3d corner = obj->pos;
        corner.x += (i & 1) ? obj->radius : -obj->radius;
        corner.y += (i & 2) ? obj->radius : -obj->radius;
        corner.z += (i & 4) ? obj->radius : -obj->radius;
        vec3d view_point;
        const ubyte codes = r3d_rotate_point(&view_point, &corner);
        if (codes == 0) {
            return 1;
        }
        codes_and &= codes;
    }
    // Culled only when every corner lies beyond one and the same plane.
    return codes_and == 0;
}

// Shell sort of the order array by farthest depth, largest first.
static void obj_render_sort()
{
    const int n = obj_render_count;
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i < n; i++) {
            for (int j = i - gap; j >= 0; j -= gap) {
                const int a = obj_render_order[j];
                const int b = obj_render_order[j + gap];
                if (obj_render_list[a].max_z >= obj_render_list[b].max_z) {
                    break;
                }
                obj_render_order[j] = b;
                obj_render_order[j + gap] = a;
            }
        }
    }
}

// 1 when obj is the viewer's own ship seen from its cockpit and its class
// shows the ship there: the scene draws it last over a cleared depth buffer.
static int obj_render_is_viewer_drawn_last(const object *obj)
{
    if (obj != viewer_obj || obj->type != OBJ_SHIP) {
        return 0;
    }
    if (Viewer_mode != 0 && !(Viewer_mode & (VM_LOOK_DIRECTIONS | VM_OTHER_SHIP))) {
        return 0;
    }
    if (obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return 0;
    }
    const int ship_class = Ships[obj->instance].ship_class;
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return (Ship_classes[ship_class].flags2 & SCF2_SHOW_SHIP) != 0;
}

static int obj_render_nebula_on()
{
    return (Mission_info.flags & MISSION_FLAG_FULLNEB) && Neb2_render_mode != 0;
}

void obj_render_all(void (*render_function)(object *obj), bool *render_viewer_last)
{
    if (render_viewer_last) {
        *render_viewer_last = false;
    }
    obj_render_count = 0;

    const vec3d *eye_forward = &r3d_eye_matrix.fvec;
    for (int objnum = 0; objnum <= obj_highest_index && objnum < MAX_OBJECTS; objnum++) {
        object *obj = &obj_array[objnum];
        if (obj->type == OBJ_NONE || !(obj->flags & OBJ_FLAG_RENDERS)) {
            continue;
        }
        obj->flags &= ~OBJ_FLAG_WAS_RENDERED;
        if (!obj_render_in_view(obj)) {
            continue;
        }

        obj_render_entry *entry = &obj_render_list[obj_render_count];
        vec3d from_eye;
        vec3d_sub(&from_eye, &obj->pos, &r3d_eye_position);
        float z = vec3d_dot(eye_forward, &from_eye);
        if (obj->type == OBJ_FIREBALL) {
            // Fireballs draw over what they burst from.
            z -= 2.0f * obj->radius;
        }
        entry->obj = obj;
        entry->z = z;
        entry->min_z = z - obj->radius;
        entry->max_z = z + obj->radius;
        obj_render_order[obj_render_count] = obj_render_count;
        obj_render_count++;
    }

    const int nebula_on = obj_render_nebula_on();
    if (obj_render_count > 0) {
        obj_render_sort();
        if (gr_screen.gf_zbuffer_set) {
            gr_screen.gf_zbuffer_set(OBJ_RENDER_ZBUFFER_FULL);
        }

        for (int i = 0; i < obj_render_count; i++) {
            const obj_render_entry *entry = &obj_render_list[obj_render_order[i]];
            object *obj = entry->obj;
            obj->flags |= OBJ_FLAG_WAS_RENDERED;

            if (obj_render_is_viewer_drawn_last(obj)) {
                if (render_viewer_last) {
                    *render_viewer_last = true;
                }
                continue;
            }

            if (nebula_on) {
                float fog_near = 0.0f;
                float fog_far = 0.0f;
                neb2_object_fog_range(&fog_near, &fog_far, obj);
                if ((fog_near != gr_screen.fog_near || fog_far != gr_screen.fog_far) && gr_screen.gf_set_fog) {
                    const color *fog = &gr_screen.current_fog_color;
                    gr_screen.gf_set_fog(OBJ_RENDER_FOG_ON, fog->red, fog->green, fog->blue, fog_near, fog_far);
                }
                if (neb2_skip_render(obj, entry->z)) {
                    continue;
                }
            }
            render_function(obj);
        }
    }

    man_thrusters_render_all();
    if (nebula_on && gr_screen.gf_set_fog) {
        gr_screen.gf_set_fog(OBJ_RENDER_FOG_OFF, 0, 0, 0, -1.0f, -1.0f);
    }
    batch_render_all();
}
