// Model rendering: the render state and its setters, the detail level
// choice, the submodel walk through the vertex buffers, and the frame of a
// whole model draw around it (lights, fog, cloak, insignias, glows,
// thrusters, debug geometry). The software path is in modelinterp.cpp.

#include "model/modelrender.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "model/model_internal.h"

#include <cmath>
#include <cstring>

// Draws a model by setting up one shared render state, which the setters fill before the draw and
// the submodel walk, the detail boxes and the getters read during it. model_render selects the
// lights and hands over to model_render_main, which opens the model's frame, picks a detail level,
// draws the non-thruster children, then the detail root, then overlays and thruster children.
// Vertex buffers are used unless Cmdline_nohtl or a software outline sends the work to the
// model_interp functions. Frames, lights and texture matrices are pushed and popped in pairs, so
// an added early return must undo what is open at that point.
model_render_state Model_render;
model_texture_scroll_state Model_texture_scroll = {0, 0.0f, 0.0f, 255, 255, 255};

namespace {

// The other hardware renderer mode besides GR_OPENGL; a hardware wireframe
// hands its instance only to one of the two.
const int MODEL_OTHER_HARDWARE_MODE = 102;

// Beyond this light factor a darkened model is not drawn at all.
const float MODEL_DARKEN_CUTOFF = 1.0f / 32.0f;

// Set once by the first use; the state record starts zeroed, which is not
// the default for every field.
bool Model_render_state_ready = false;

// The public setters, getters and draw calls run this before they touch Model_render. Without it a
// getter called first would report zeros, such as a light factor of 0 instead of 1. An explicit
// model_render_reset_state also counts as the first use.
void model_render_ensure_state()
{
    if (!Model_render_state_ready) {
        model_render_reset_state();
    }
}

bool model_full_nebula()
{
    return (Mission_info.flags & MISSION_FLAG_FULLNEB) != 0;
}

// The ship record of an object, or null.
ship *model_render_ship_of(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    const object *objp = &obj_array[objnum];
    // The object's type is tested before its instance is used, because instance indexes Ships only
    // for ships. An instance outside the array also gives null, so callers need just the one null
    // check.
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return nullptr;
    }
    return &Ships[objp->instance];
}

const object *model_render_object_of(int objnum)
{
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    return &obj_array[objnum];
}

// Polygon flags of a whole call.
int model_render_tmap_flags(const loaded_model *pm, uint flags, bool look_at_nebula_flag)
{
    int tmap = MODEL_TMAP_BASE;
    if (model_full_nebula() && Neb2_render_mode != 0) {
        // MRF_NO_NEBULA_FOG counts only when the caller asks for it to be looked at.
        // model_render_main passes true, model_render_submodel passes false, so a single submodel
        // gets the fog flag whatever its flags say.
        if (!(look_at_nebula_flag && (flags & MRF_NO_NEBULA_FOG))) {
            tmap |= MODEL_TMAP_FLAG_FOG;
        }
    }
    if (!(flags & MRF_UNTEXTURED)) {
        tmap |= TMAP_FLAG_TEXTURED;
        if ((pm->flags & MODEL_FLAG_TILED) && Model_tiling) {
            tmap |= MODEL_TMAP_FLAG_TILED | TMAP_FLAG_TEXTURED;
        }
    }
    if (!(flags & MRF_NO_TMAP_FLAG2)) {
        tmap |= TMAP_FLAG_CORRECT;
    }
    // This has to come last: the steps above may just have added TMAP_FLAG_TEXTURED, and a
    // wireframe must end up without it.
    if (flags & MRF_HW_WIREFRAME) {
        tmap &= ~(TMAP_FLAG_TEXTURED | TMAP_FLAG_RGB);
    }
    return tmap;
}

int model_zbuffer_set(int mode)
{
    // The hook may be null in a renderer; the call then does nothing and reports mode 0.
    // model_zbuffer_get does the same, so the save and restore pairs below need no check of their
    // own.
    return gr_screen.gf_zbuffer_set ? gr_screen.gf_zbuffer_set(mode) : 0;
}

int model_zbuffer_get()
{
    return gr_screen.gf_zbuffer_get ? gr_screen.gf_zbuffer_get() : 0;
}

void model_set_cull(bool on)
{
    gr_screen.gf_set_cull(on);
}

void model_fill_mode(int mode)
{
    gr_screen.gf_set_fill_mode(mode);
}

// A debug sphere in the current colour at a point of the current frame.
void model_render_debug_sphere(const vec3d *at, float radius)
{
    // On the hardware path the point is passed as it stands. The software path has to rotate it
    // into a vertex through the current frame first, so either way at is given in the coordinates
    // of the open frame.
    if (!Cmdline_nohtl) {
        r3d_draw_htl_sphere(at, radius);
        return;
    }
    vertex pt;
    memset(&pt, 0, sizeof(pt));
    r3d_rotate_vertex(&pt, at);
    r3d_draw_sphere(&pt, radius);
}

// The nebula fog of an object switched on for the model's polygons.
void model_render_start_fog(int objnum)
{
    float fog_near = 0.0f, fog_far = 0.0f;
    neb2_object_fog_range(&fog_near, &fog_far, model_render_object_of(objnum));
    ubyte r = 0, g = 0, b = 0;
    neb2_get_fog_color(&r, &g, &b);
    gr_screen.gf_set_fog(1, r, g, b, fog_near, fog_far);
}

// The detail level of a model at pos (see model.h for the flags).
int model_render_choose_detail(const loaded_model *pm, const matrix *orient, const vec3d *pos, uint flags,
                               int objnum)
{
    const int count = pm->detail_level_count;
    if (count < 2) {
        return 0;
    }
    int m;
    if (flags & MRF_LOCK_DETAIL) {
        // The added 1 cancels the subtraction made further down, so a lock on level 2 gives level
        // 2 when the bias is 0. The bias, MRF_DETAIL_PLUS_ONE and the clamping still apply to a
        // locked level.
        m = Model_render.locked_detail + 1;
    } else {
        float d = model_distance_to_bbox(pm->id, -1, orient, pos, &r3d_eye_position);
        // The setting scales the measured distance, not the model's table. A real distance of 50
        // counts as 400 at setting 0 and so picks a coarser level, but as 6.25 at setting 4.
        // Setting 2 falls to the default and leaves it unchanged.
        switch (Detail.model_detail_distance) {
        case 0:
            d *= 8.0f;
            break;
        case 1:
            d *= 4.0f;
            break;
        case 3:
            d *= 0.25f;
            break;
        case 4:
            d *= 0.125f;
            break;
        default:
            break;
        }
        if (model_full_nebula()) {
            d *= neb2_get_lod_scale(objnum);
        }
        // m: the first level whose distance reaches d (count when none does).
        // The chosen level is the one before it, so a level's distance is where
        // the next coarser level starts; a model whose distances were never set
        // draws its finest level everywhere.
        m = count;
        // With level distances 0, 100 and 300 and d = 150, the first entry that reaches d is index
        // 2, so m is 2 and level 1 is drawn. With d = 500 none reaches it, m stays 3 and level 2
        // is drawn. With d = 0 m is 0, and the clamp below turns -1 into level 0.
        for (int i = 0; i < count; i++) {
            if (pm->detail_distances[i] >= d) {
                m = i;
                break;
            }
        }
        // Catches distances left at zero: with 0, 0, 0 and d = 150 the loop leaves m at 3, and
        // this brings it back to 1, which is level 0.
        if (m > 1 && pm->detail_distances[m - 1] < 1.0f) {
            m = 1;
        }
    }
    // A positive bias moves the choice towards finer levels and a negative one towards coarser
    // levels. The clamps keep the result a valid index into detail_level_roots.
    int level = m - 1 - Game_detail_bias;
    if (flags & MRF_DETAIL_PLUS_ONE) {
        level++;
    }
    if (level < 0) {
        level = 0;
    }
    if (level > count - 1) {
        level = count - 1;
    }
    return level;
}

void model_render_set_detail_box_scale()
{
    // Sizes the detail boxes by the same setting that scales the detail distance. A setting
    // outside 0 to 4 keeps whatever scale was set before.
    switch (Detail.model_detail_distance) {
    case 0:
        Model_render.detail_box_scale = 0.2f;
        break;
    case 1:
        Model_render.detail_box_scale = 0.5f;
        break;
    case 2:
        Model_render.detail_box_scale = 0.8f;
        break;
    case 3:
        Model_render.detail_box_scale = 1.0f;
        break;
    case 4:
        Model_render.detail_box_scale = 1.2f;
        break;
    default:
        break;
    }
}

// Draws one submodel's index lists from its vertex buffer in the current
// frame. child: the detail box was already tested by the parent's walk.
void model_render_buffers(loaded_model *pm, int submodel_num, bool child)
{
    submodel_info *sm = &pm->submodels[submodel_num];
    if (sm->vertex_buffer < 0) {
        return;
    }
    const uint flags = Model_render.flags;
    // A child's box was tested by model_render_children_buffers after it had added the child's
    // offset. Roots and single submodels come straight here with an offset sum of zero, so they
    // are tested now.
    if (!child && !model_render_detail_box_passes(sm)) {
        return;
    }

    const ship *shipp = model_render_ship_of(Model_render.objnum);
    // Animated textures of a ship count their time from its model change; other objects use time
    // zero. model_render_map_frame reads this, so it must be set before the loop over the lists.
    Model_render.anim_base = shipp ? shipp->model_change_time : 0;

    if (!(flags & MRF_UNLIT)) {
        gr_screen.gf_set_lighting(true, true);
    }

    vec3d scale;
    if (Model_render.thruster_pass) {
        scale.x = 1.0f;
        scale.y = 1.0f;
        scale.z = Model_thruster_state.length;
    } else {
        scale = Model_render.scale;
    }
    // Nothing between this push and the pop after the loop may return. The loop leaves a list only
    // with continue, which keeps the pair balanced.
    gr_screen.gf_push_scale(&scale);

    model_set_cull(!(flags & MRF_NO_CULL));
    // Each list may switch the z-buffer mode and culling for its own blending, and both are put
    // back at the end of the loop body so that the next list starts from the same state.
    const int saved_zbuffer = model_zbuffer_get();
    gr_screen.gf_set_vertex_buffer(sm->vertex_buffer);

    const int center_mode = (flags & MRF_CENTER_LIGHT_MINUS) ? -1 : ((flags & MRF_CENTER_LIGHT_PLUS) ? 1 : 0);

    for (int i = 0; i < sm->buffer_count; i++) {
        const buffer_data *buffer = &sm->buffers[i];
        const int texture = buffer->texture;
        if (texture < 0 || texture >= MAX_MODEL_TEXTURES) {
            continue;
        }
        const model_texture_slot *slot = &pm->textures[texture];

        // Which bitmap this list is drawn with.
        int bitmap = -1;
        bool has_bitmap = true;
        // The first source that applies wins: forced bitmap, override, the caller's replacement,
        // the thruster flame, then the model's own texture. A forced bitmap needs both the flag
        // and a handle. A replacement entry below zero falls through to the next source for that
        // texture alone, so a caller can swap one texture and leave the others.
        if ((flags & MRF_FORCE_BITMAP) && Model_render.forced_bitmap >= 0) {
            bitmap = Model_render.forced_bitmap;
        } else if (Model_render.override_bitmap >= 0) {
            bitmap = Model_render.override_bitmap;
        } else if (Model_render.replacement && Model_render.replacement[texture] >= 0) {
            bitmap = Model_render.replacement[texture];
        } else if (Model_render.thruster_pass) {
            if (flags & MRF_UNTEXTURED) {
                has_bitmap = false;
            } else if (Model_thruster_state.flame_bitmap >= 0) {
                bitmap = Model_thruster_state.flame_bitmap;
            } else {
                // With no flame bitmap, a textured thruster list has nothing to show and is
                // skipped. The skip comes before any renderer state for the list is changed.
                continue;
            }
        } else if (flags & MRF_UNTEXTURED) {
            has_bitmap = false;
        } else {
            // Only the model's own base texture brings glow and shine maps along; the forced,
            // override and replacement branches leave both globals at -1.
            bitmap = model_render_map_frame(&slot->base);
            if (!(flags & MRF_NO_GLOWMAPS)) {
                gr_glowmap = model_render_map_frame(&slot->glow);
            }
            // Shine maps are limited to the two finest detail levels and to lighting settings
            // above 2.
            if (Detail.lighting > 2 && Model_render.detail_level < 2) {
                gr_specmap = model_render_map_frame(&slot->shine);
            }
            if (bitmap < 0) {
                // The continue skips the reset at the end of the loop body, so both maps are
                // cleared here. Otherwise a following list that uses a replacement texture would
                // be drawn with this slot's maps.
                gr_glowmap = -1;
                gr_specmap = -1;
                continue;
            }
        }

        // How it is drawn.
        if (Model_render.thruster_pass) {
            if (Model_thruster_state.flame_bitmap >= 0 && Model_thruster_state.length > 0.0f && has_bitmap) {
                gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.2f);
            }
            model_zbuffer_set(2);
        } else if (flags & MRF_ALL_TRANSPARENT) {
            model_set_cull(false);
            if (has_bitmap) {
                gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, Model_render.alpha);
            }
            model_zbuffer_set(0);
        } else if (Model_render.override_bitmap >= 0) {
            model_set_cull(false);
            gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL,
                                    Model_render.override_alpha);
            model_zbuffer_set(2);
        } else if (slot->transparent) {
            if (has_bitmap) {
                // An override alpha of exactly -1 means none was set, and transparent textures
                // then get 0.8. Any other value is used as given, so model_set_scale_and_fade with
                // alpha 0.5 also fades the transparent lists of a model that has no override
                // bitmap.
                const float alpha = (Model_render.override_alpha == -1.0f) ? 0.8f : Model_render.override_alpha;
                gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);
            }
            model_zbuffer_set(2);
        } else if (!(flags & MRF_UNTEXTURED) && has_bitmap) {
            gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        }

        gr_screen.gf_center_alpha(center_mode);
        gr_screen.gf_render_vertex_buffer(0, (int)buffer->triangle_count, buffer->index_list,
                                          Model_render.tmap_flags);
        // Both maps are globals that the renderer reads during the draw, so they are cleared at
        // once to keep them from leaking into the next list or another draw.
        gr_glowmap = -1;
        gr_specmap = -1;
        if (!(flags & MRF_NO_CULL)) {
            model_set_cull(true);
        }
        model_zbuffer_set(saved_zbuffer);
    }

    gr_screen.gf_pop_scale();
    gr_screen.gf_set_lighting(false, false);
}

// Draws a submodel and its non-thruster subtree through the buffers.
void model_render_children_buffers(loaded_model *pm, int submodel_num, int detail_level)
{
    if (submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return;
    }
    submodel_info *sm = &pm->submodels[submodel_num];
    if (sm->blown_off) {
        return;
    }

    // A thruster turns on MRF_UNLIT for itself and its subtree. The exits after that change
    // restore the saved flags, so siblings drawn later keep their lighting.
    const uint saved_flags = Model_render.flags;
    if (sm->is_thruster) {
        if (!(Model_render.flags & MRF_SHOW_THRUSTERS)) {
            return;
        }
        Model_render.flags |= MRF_UNLIT;
        Model_render.thruster_pass = 1;
    } else {
        Model_render.thruster_pass = 0;
    }

    // Holds the sum of the offsets from the detail root down to this submodel: a child at (0, 5,
    // 0) under a parent at (0, 0, 10) gives (0, 5, 10). The detail box test needs this submodel's
    // offset included, so it is added first and must be subtracted on each way out.
    vec3d_add_to(&Model_render.offset_sum, &sm->offset);

    if (!model_render_detail_box_passes(sm)) {
        vec3d_sub_from(&Model_render.offset_sum, &sm->offset);
        Model_render.flags = saved_flags;
        return;
    }

    // Works on a copy, so the gun's spin is added to the bank for this draw only and the stored
    // angles do not drift. The shared spin angle itself is wrapped in place by one turn: 6.5
    // becomes about 0.217.
    angles turned = sm->angles;
    if (sm->gun_rotation) {
        const float two_pi = VM_TWO_PI;
        if (pm->gun_rotation_angle > two_pi) {
            pm->gun_rotation_angle -= two_pi;
        } else if (pm->gun_rotation_angle < 0.0f) {
            pm->gun_rotation_angle += two_pi;
        }
        turned.b += pm->gun_rotation_angle;
    }
    // From here on everything is drawn in the submodel's own frame, including its children, until
    // r3d_done_instance at the end. The lights are rotated after the frame is opened because they
    // depend on it.
    r3d_start_instance_angles(&sm->offset, &turned);
    if (!(Model_render.flags & MRF_UNLIT)) {
        light_rotate_all();
    }

    model_render_buffers(pm, submodel_num, true);

    if (Model_render.flags & MRF_SHOW_BOXES) {
        model_draw_bounding_box(pm->id, submodel_num, Model_render.flags);
    }
    model_draw_arcs(pm->id, submodel_num, Model_render.flags);

    for (int child = sm->first_child; child >= 0; child = pm->submodels[child].next_sibling) {
        if (child >= pm->submodel_count) {
            break;
        }
        // Nested thrusters are passed over here. The second pass of model_render_root_children
        // visits only direct children of the detail root, so on the buffer path those are the only
        // thrusters that get drawn.
        if (pm->submodels[child].is_thruster) {
            continue;
        }
        model_zbuffer_set((Model_render.flags & MRF_NO_ZBUFFER) ? 0 : 3);
        model_render_children_buffers(pm, child, detail_level);
    }

    vec3d_sub_from(&Model_render.offset_sum, &sm->offset);
    Model_render.flags = saved_flags;
    r3d_done_instance(1);
}

// One child of the detail root by the path of the call.
void model_render_child(loaded_model *pm, int child, int detail_level, bool use_buffers)
{
    if (use_buffers) {
        model_render_children_buffers(pm, child, detail_level);
    } else {
        model_interp_subcall(pm, child, detail_level);
    }
}

// The children of the detail root: thrusters (second pass) or the others.
void model_render_root_children(loaded_model *pm, int root, int detail_level, bool use_buffers, bool thrusters)
{
    for (int child = pm->submodels[root].first_child; child >= 0; child = pm->submodels[child].next_sibling) {
        if (child >= pm->submodel_count) {
            break;
        }
        // is_thruster is an integer flag, so it is turned into a bool before the comparison. Each
        // child is therefore drawn in exactly one of the two passes.
        if ((pm->submodels[child].is_thruster != 0) != thrusters) {
            continue;
        }
        const int mode = (Model_render.flags & MRF_NO_ZBUFFER) ? 0 : (thrusters ? 2 : 3);
        model_zbuffer_set(mode);
        model_render_child(pm, child, detail_level, use_buffers);
    }
}

void model_render_main(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum)
{
    // The pointer is not tested here because model_render has already checked the number with
    // model_render_usable.
    loaded_model *pm = model_get_polymodel(model_num);

    ship *shipp = model_render_ship_of(objnum);
    // Changes only this call's copy of the flags, so the ship's switch does not reach the caller.
    if (shipp && (shipp->flags2 & SHIP2_GLOWMAPS_DISABLED)) {
        flags |= MRF_NO_GLOWMAPS;
    }

    if (Model_render.cloak_mode != MODEL_CLOAK_FULL) {
        Model_render.sort_reversed = 0;
    }
    Model_render.orient = *orient;
    Model_render.pos = *pos;
    vec3d eye_rel;
    // Turns the eye position into model coordinates for the detail boxes. With the model unrotated
    // at (0, 0, 100) and the eye at the origin, eye_local is (0, 0, -100).
    vec3d_sub(&eye_rel, &r3d_eye_position, pos);
    vec3d_rotate(&Model_render.eye_local, &eye_rel, orient);
    Model_render.offset_sum = vmd_zero_vector;
    Model_render.thruster_pass = 0;

    if (!Model_texturing) {
        flags |= MRF_UNTEXTURED;
    }
    if (!Model_polys) {
        flags |= MRF_NO_POLYS;
    }
    Model_render.flags = flags;

    Model_render.tmap_flags = model_render_tmap_flags(pm, flags, true);
    const int saved_zbuffer = model_zbuffer_get();

    // With models switched off a plain sphere of the model's radius stands in for it. No frame has
    // been opened yet, so this return has none to close.
    if (!(Game_detail_flags & DETAIL_FLAG_MODELS)) {
        gr_set_color(0, 128, 0);
        r3d_draw_sphere_at_point(pos, pm->radius);
        return;
    }

    // A software outline needs MRF_NO_POLYS and one of the outline flags, and it forces the
    // interpreter path. A hardware wireframe needs MRF_NO_POLYS too and wins when both are
    // requested, so the buffers are used. With Cmdline_nohtl set neither the wireframe nor the
    // buffers are possible.
    const bool sw_outline = (flags & MRF_NO_POLYS) && (flags & (MRF_OUTLINE | MRF_OUTLINE_NO_COLOR));
    const bool hw_wireframe = !Cmdline_nohtl && (flags & MRF_NO_POLYS) && (flags & MRF_HW_WIREFRAME);
    const bool use_buffers = hw_wireframe || (!Cmdline_nohtl && !sw_outline);
    const int use_renderer =
        hw_wireframe ? (gr_screen.mode == MODEL_OTHER_HARDWARE_MODE || gr_screen.mode == GR_OPENGL) : 1;

    // The same use_renderer value must be given to the matching r3d_done_instance calls at the
    // end.
    r3d_start_instance_matrix(pos, orient, use_renderer);

    if ((flags & MRF_SHOW_RADIUS) && !(flags & MRF_OUTLINE_NO_COLOR)) {
        gr_set_color(0, 64, 0);
        model_render_debug_sphere(&vmd_zero_vector, pm->radius);
    }

    const int detail_level = model_render_choose_detail(pm, orient, pos, flags, objnum);
    // Stored before anything is drawn, since the choice of shine maps and the detail level getter
    // read it. The box scale on the next line must likewise be ready before the first detail box
    // test.
    Model_render.detail_level = detail_level;
    model_render_set_detail_box_scale();

    // Centring opens a second frame inside the model's frame. The flag records whether that
    // happened, so that the end closes one frame or two.
    bool autocentre_started = false;
    if (flags & MRF_AUTO_CENTRE) {
        vec3d shift;
        if (pm->flags & MODEL_FLAG_AUTOCENTRE) {
            vec3d_copy_scale(&shift, &pm->autocentre, -1.0f);
            r3d_start_instance_matrix(&shift, nullptr, use_renderer);
            autocentre_started = true;
        } else if (flags & MRF_CENTRE_Z) {
            const submodel_info *root = &pm->submodels[pm->detail_level_roots[detail_level]];
            shift.x = 0.0f;
            shift.y = 0.0f;
            shift.z = -(root->box_max.z - root->box_min.z) / 2.0f;
            r3d_start_instance_matrix(&shift, nullptr, use_renderer);
            autocentre_started = true;
        }
    }

    gr_screen.gf_model_drawing(true);
    if (!Cmdline_nohtl) {
        light_send_to_renderer();
    }

    if (Model_render.tmap_flags & MODEL_TMAP_FLAG_FOG) {
        model_render_start_fog(objnum);
    }

    if (hw_wireframe) {
        model_fill_mode(1);
        Model_render.tmap_flags &= ~(TMAP_FLAG_TEXTURED | TMAP_FLAG_RGB);
        // Only the shared flags change. The local flags and the copy in model_render keep what was
        // asked for, so model_render still pops the lights it selected.
        Model_render.flags |= MRF_UNLIT | MRF_UNTEXTURED;
    } else {
        model_fill_mode(2);
    }

    const int root = pm->detail_level_roots[detail_level];

    // Children without thrusters come before the root, and thruster children come last, after the
    // hull, insignias and glows, because they are drawn blended over what is already there.
    model_render_root_children(pm, root, detail_level, use_buffers, false);

    // The children left the lights rotated for their own frames, so they are rotated again for the
    // root, which is drawn in the model's frame.
    if (!(Model_render.flags & MRF_UNLIT)) {
        light_rotate_all();
    } else if (!Cmdline_nohtl) {
        gr_screen.gf_reset_lights();
    }

    if (Model_render.flags & MRF_NO_ZBUFFER) {
        model_zbuffer_set(0);
    } else if (pm->submodels[root].first_child >= 0) {
        model_zbuffer_set(3);
    } else {
        model_zbuffer_set(saved_zbuffer);
    }
    gr_screen.gf_model_drawing(false);

    // Set only while the root is being drawn and cleared straight after it.
    Model_render.root_radius = pm->submodels[root].radius;
    Model_render.thruster_pass = 0;
    if (use_buffers) {
        model_render_buffers(pm, root, false);
    } else {
        model_interp_sub(0, pm, root, false);
    }
    Model_render.root_radius = 0.0f;
    model_fill_mode(2);
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_lighting(true, true);
        gr_screen.gf_reset_lights();
        gr_screen.gf_set_lighting(false, false);
    }

    if (Model_render.flags & MRF_SHOW_BOXES) {
        model_draw_bounding_box(model_num, -1, Model_render.flags);
    }

    gr_screen.gf_model_drawing(true);
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_texture_panning(0.0f, 0.0f, false);
    }
    model_zbuffer_set(2);
    model_render_insignias(model_num, detail_level);
    gr_screen.gf_model_drawing(false);
    gr_screen.gf_set_lighting(false, false);

    // A cloak lasts for one draw: the texture matrix that model_setup_cloak pushed is popped here,
    // from unit 0 for a full cloak and unit 2 for a partial one. The forced bitmap is cleared too,
    // even one set through model_set_forced_bitmap, so the caller must set it again for the next
    // draw.
    if (Model_render.cloak_mode != MODEL_CLOAK_NONE) {
        if (Model_render.cloak_mode == MODEL_CLOAK_FULL) {
            model_set_cull(false);
            gr_screen.gf_pop_texture_matrix(0);
        } else {
            gr_screen.gf_pop_texture_matrix(2);
        }
        Model_render.cloak_mode = MODEL_CLOAK_NONE;
        Model_render.forced_bitmap = -1;
        gr_cloak = {-1, 255, -1};
    }

    // Arcs on the finest detail root are drawn whichever level was chosen, so they do not vanish
    // with distance. The buffer walk draws arcs only for children, so the root needs this call.
    const int detail0 = pm->detail_level_roots[0];
    if (detail0 >= 0 && detail0 < pm->submodel_count && pm->submodels[detail0].arc_count > 0) {
        model_draw_arcs(model_num, detail0, Model_render.flags);
    }

    if (Model_render.flags & MRF_SHOW_SHIELD) {
        model_draw_shield_mesh(model_num, Model_render.flags);
    }

    if (!sw_outline && !hw_wireframe) {
        model_render_glow_points(pm, shipp, orient, Cmdline_nohtl != 0);
        if (Model_render.flags & MRF_SHOW_THRUSTERS) {
            model_render_thrusters(model_num, objnum, shipp, orient, pos);
        }
    }

    Model_thruster_state.rotation = vmd_zero_vector;
    model_set_cull(false);
    model_fill_mode(hw_wireframe ? 1 : 2);

    model_render_root_children(pm, root, detail_level, use_buffers, true);
    // The walk leaves thruster_pass as the last submodel set it, which is 1 after a thruster, so
    // it has to be cleared before anything else is drawn.
    Model_render.thruster_pass = 0;

    model_fill_mode(2);
    model_set_cull(true);

    if (Model_render.flags & MRF_SHOW_PATHS) {
        if (Cmdline_nohtl) {
            model_draw_paths(model_num, Model_render.flags);
        } else {
            model_draw_paths_htl(model_num, Model_render.flags);
        }
    }
    if (Model_render.flags & MRF_SHOW_DOCKS) {
        if (Cmdline_nohtl) {
            model_draw_dock_points(model_num, Model_render.flags);
        } else {
            model_draw_dock_points_htl(model_num, Model_render.flags);
        }
    }

    // The inner centring frame is closed first, then the model's frame.
    if (autocentre_started) {
        r3d_done_instance(use_renderer);
    }
    r3d_done_instance(use_renderer);
    model_zbuffer_set(saved_zbuffer);
    // With the sum back at zero, model_render_get_submodel_origin gives the model's own position
    // after the draw.
    Model_render.offset_sum = vmd_zero_vector;
}

// A model number whose slot holds a model with at least one detail root.
loaded_model *model_render_usable(int model_num)
{
    loaded_model *pm = model_get_polymodel(model_num);
    if (!pm || pm->submodel_count <= 0 || !pm->submodels || pm->detail_level_count <= 0) {
        return nullptr;
    }
    return pm;
}

}  // namespace

int model_render_map_frame(const model_texture_map *map)
{
    int handle = map->current_handle;
    // A still texture, a missing one (negative handle) or one without frames gives its handle
    // unchanged, so callers can test the result for a negative value.
    if (handle < 0 || !map->animated || map->frame_count <= 0) {
        return handle;
    }
    // The time is in 16.16 fixed point, where 65536 is one second. A length too short to reach 1
    // is cut to 0, and the test below keeps it from becoming a division by zero.
    const fix total = (fix)(map->total_time * 65536.0f);
    if (total <= 0) {
        return handle;
    }
    fix elapsed = (fix)(game_get_total_time() - Model_render.anim_base);
    fix phase = elapsed % total;
    // The remainder keeps the sign of elapsed, which is negative when anim_base lies ahead of the
    // game time. Adding one period brings the phase back into range.
    if (phase < 0) {
        phase += total;
    }
    // Frames are taken as consecutive handles after the first. With 10 frames over 2 seconds and
    // 3.5 seconds elapsed, the phase is 1.5 seconds, 0.75 of the loop, so 7.5 is cut to frame 7.
    int frame = (int)floor((double)phase / (double)total * (double)map->frame_count);
    if (frame < 0) {
        frame = 0;
    }
    if (frame > map->frame_count - 1) {
        frame = map->frame_count - 1;
    }
    return handle + frame;
}

int model_render_detail_box_passes(const submodel_info *sm)
{
    // A detail_box of 0 means no test. With 1 the submodel is drawn only while the eye is inside
    // the box, with -1 only while it is outside.
    if ((Model_render.flags & MRF_IGNORE_DETAIL_BOXES) || sm->detail_box == 0) {
        return 1;
    }
    vec3d_copy_scale(&Model_render.detail_box_min, &sm->detail_box_min, Model_render.detail_box_scale);
    vec3d_copy_scale(&Model_render.detail_box_max, &sm->detail_box_max, Model_render.detail_box_scale);
    vec3d eye;
    // Moves the eye from the model's origin to the submodel's, so the caller must already have
    // added the submodel's offset to offset_sum. A box of 100 each way at scale 0.5 reaches 50: an
    // eye 60 away on one axis is outside and gives -1. An eye exactly on the edge counts as
    // inside.
    vec3d_sub(&eye, &Model_render.eye_local, &Model_render.offset_sum);
    const vec3d &lo = Model_render.detail_box_min;
    const vec3d &hi = Model_render.detail_box_max;
    const int inside = (eye.x >= lo.x && eye.x <= hi.x && eye.y >= lo.y && eye.y <= hi.y && eye.z >= lo.z &&
                        eye.z <= hi.z)
                           ? 1
                           : -1;
    return inside == sm->detail_box;
}

void model_render_reset_state()
{
    Model_render_state_ready = true;
    // Registers this module's getters as the renderer's sources for the fog origin, light factor
    // and detail level. They are read through these hooks during a draw, so they answer from the
    // current Model_render.
    gr_fog_origin_source = model_render_get_submodel_origin;
    gr_light_factor_source = model_render_get_light_factor;
    gr_detail_level_source = model_render_get_detail_level;
    // Zero is wrong for several fields, which are set again below. Bitmaps need -1 for none
    // because handles from 0 up are taken as real, and a scale of 0 would flatten the model to a
    // point.
    memset(&Model_render, 0, sizeof(Model_render));
    Model_render.scale.x = Model_render.scale.y = Model_render.scale.z = 1.0f;
    Model_render.override_bitmap = -1;
    Model_render.override_alpha = -1.0f;
    Model_render.alpha = 1.0f;
    Model_render.forced_bitmap = -1;
    Model_render.insignia_bitmap = -1;
    Model_render.locked_detail = 0;
    Model_render.cloak_mode = MODEL_CLOAK_NONE;
    gr_cloak = {-1, 255, -1};
    Model_render.sort_reversed = 0;
    Model_render.objnum = -1;
    Model_render.light_factor = 1.0f;
    Model_render.detail_box_scale = 1.0f;
    matrix_set_identity(&Model_render.orient);
}

void model_render_clear_detail_box()
{
    model_render_ensure_state();
    Model_render.detail_box_scale = 1.0f;
    Model_render.detail_box_min = vmd_zero_vector;
    Model_render.detail_box_max = vmd_zero_vector;
}

// A negative bitmap means no override, and an alpha of -1 leaves transparent textures at their
// default. The draw calls here do not reset these values, so they hold for later models until they
// are set again.
void model_set_scale_and_fade(float x, float y, float z, int bitmap, float alpha)
{
    model_render_ensure_state();
    Model_render.scale.x = x;
    Model_render.scale.y = y;
    Model_render.scale.z = z;
    Model_render.override_bitmap = bitmap;
    Model_render.override_alpha = alpha;
}

void model_set_alpha(float alpha)
{
    model_render_ensure_state();
    // Used by the buffer path only when the draw has MRF_ALL_TRANSPARENT.
    Model_render.alpha = alpha;
}

void model_set_forced_bitmap(int bitmap)
{
    model_render_ensure_state();
    // Takes effect in the buffer path only with MRF_FORCE_BITMAP in the draw's flags; a negative
    // handle turns it off.
    Model_render.forced_bitmap = bitmap;
}

void model_set_insignia_bitmap(int bitmap)
{
    model_render_ensure_state();
    Model_render.insignia_bitmap = bitmap;
}

void model_set_locked_detail_level(int level)
{
    model_render_ensure_state();
    // Read only when the draw has MRF_LOCK_DETAIL. A level out of range for the model is clamped
    // when the detail is chosen.
    Model_render.locked_detail = level;
}

void model_set_outline_color(int r, int g, int b)
{
    model_render_ensure_state();
    gr_init_color(&Model_render.outline_color, r, g, b);
}

// Prepares the next model_render, which pops the texture matrix pushed here, so one setup belongs
// to one draw. A null shift means no movement of the cloak texture.
void model_setup_cloak(const vec3d *shift, int full, int alpha)
{
    model_render_ensure_state();
    int unit;
    gr_cloak.alpha = alpha;
    if (full) {
        Model_render.cloak_mode = MODEL_CLOAK_FULL;
        gr_cloak.texture = 0;
        gr_cloak.map_bitmap = Ship_cloakmap_bitmap;
        // A full cloak drops the insignia bitmap, and the end of the draw does not bring it back,
        // so it must be set again for later models that need one.
        Model_render.insignia_bitmap = -1;
        Model_render.forced_bitmap = Ship_cloakmap_bitmap;
        model_set_cull(true);
        // model_render_main clears this at its start unless the mode is a full cloak, so
        // cloak_mode must be set along with it.
        Model_render.sort_reversed = 1;
        unit = 0;
    } else {
        Model_render.cloak_mode = MODEL_CLOAK_PARTIAL;
        gr_cloak.texture = 1;
        unit = 2;
    }
    gr_screen.gf_push_texture_matrix(unit);
    gr_screen.gf_translate_texture_matrix(unit, shift ? shift : &vmd_zero_vector);
}

void model_render(int model_num, const matrix *orient, const vec3d *pos, uint flags, int objnum, int reserved,
                  const int *replacement_textures)
{
    (void)reserved;
    model_render_ensure_state();
    loaded_model *pm = model_render_usable(model_num);
    if (!pm || !orient || !pos) {
        return;
    }

    // Only the pointer is stored, so the array must stay valid throughout the draw and have an
    // entry for each texture index the model's lists use.
    Model_render.replacement = replacement_textures;
    model_update_glow_banks(pm);

    if (flags & MRF_NO_CULL) {
        model_set_cull(false);
    }
    Model_render.objnum = objnum;

    if (flags & MRF_UNLIT) {
        Model_render.light_factor = 1.0f;
    } else {
        float factor = 1.0f;
        if (flags & MRF_DARKEN_WITH_DISTANCE) {
            const float distance = vec3d_dist_quick(pos, &r3d_eye_position);
            // With a darkening distance of 1000, a model at 4000 gets a factor of 0.25. Beyond 32
            // times that distance the factor is under 1/32 and the model is left out: at 40000 it
            // would be 0.025.
            if (distance > Model_darkening_distance) {
                factor = Model_darkening_distance / distance;
                if (factor < MODEL_DARKEN_CUTOFF) {
                    Model_render.light_factor = 0.0f;
                    if (flags & MRF_NO_CULL) {
                        model_set_cull(true);
                    }
                    // Leaves before light_select_for_object, so there is no light selection to
                    // pop. Culling, which was switched off above, has to be put back by hand.
                    return;
                }
            }
            if (factor > 1.0f) {
                factor = 1.0f;
            }
        }
        Model_render.light_factor = factor;
        light_select_for_object(objnum, pos, pm->radius);
    }

    model_render_main(model_num, orient, pos, flags, objnum);

    // Tests the same unchanged flags that decided the selection above, which keeps the push and
    // pop matched even when model_render_main adds MRF_UNLIT to its own state.
    if (!(flags & MRF_UNLIT)) {
        light_select_pop();
    }
    if (flags & MRF_NO_CULL) {
        model_set_cull(true);
    }
    if (model_full_nebula()) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }
}

// Draws one submodel at pos without choosing a detail level. Its own offset in the model is not
// applied, and the buffer path does not visit its children.
void model_render_submodel(int model_num, int submodel_num, const matrix *orient, const vec3d *pos, uint flags,
                           int objnum, const int *replacement_textures)
{
    model_render_ensure_state();
    loaded_model *pm = model_render_usable(model_num);
    if (!pm || !orient || !pos || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return;
    }

    Model_render.replacement = replacement_textures;
    if (!(Game_detail_flags & DETAIL_FLAG_MODELS)) {
        return;
    }
    Model_render.thruster_pass = 0;
    if (!Model_texturing) {
        flags |= MRF_UNTEXTURED;
    }
    Model_render.flags = flags;
    Model_render.objnum = objnum;
    Model_render.pos = *pos;
    Model_render.orient = *orient;
    vec3d eye_rel;
    vec3d_sub(&eye_rel, &r3d_eye_position, pos);
    vec3d_rotate(&Model_render.eye_local, &eye_rel, orient);
    Model_render.offset_sum = vmd_zero_vector;

    Model_render.tmap_flags = model_render_tmap_flags(pm, flags, false);

    r3d_start_instance_matrix(pos, orient, 1);

    const bool lit = !(flags & MRF_UNLIT);
    if (lit) {
        Model_render.light_factor = 1.0f;
        // Lights are selected for the submodel's own radius and for no particular object, hence
        // the -1. Each selection is popped near the end under the same condition.
        light_select_for_object(-1, pos, pm->submodels[submodel_num].radius);
        light_rotate_all();
        if (!Cmdline_nohtl) {
            light_send_to_renderer();
        }
    }

    model_set_cull(true);
    if (Cmdline_nohtl) {
        model_interp_sub(0, pm, submodel_num, false);
    } else {
        // The fog range is set up only for the buffer path, but it is switched off at the end for
        // either path in a full nebula.
        if (Model_render.tmap_flags & MODEL_TMAP_FLAG_FOG) {
            model_render_start_fog(objnum);
        }
        model_render_buffers(pm, submodel_num, false);
    }

    model_set_cull(false);
    model_draw_arcs(model_num, submodel_num, flags);
    if (flags & MRF_SHOW_BOXES) {
        model_draw_bounding_box(model_num, submodel_num, flags);
    }
    if (lit) {
        light_select_pop();
    }
    r3d_done_instance(1);
    if (model_full_nebula()) {
        gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    }
}

float model_render_get_light_factor()
{
    model_render_ensure_state();
    return Model_render.light_factor;
}

int model_render_get_detail_level()
{
    model_render_ensure_state();
    return Model_render.detail_level;
}

void model_render_get_submodel_origin(vec3d *origin)
{
    model_render_ensure_state();
    if (origin) {
        // While the walk runs this follows the submodel being drawn, because offset_sum grows and
        // shrinks with it. A null origin is ignored.
        vec3d_add(origin, &Model_render.pos, &Model_render.offset_sum);
    }
}

int model_render_get_insignia_bitmap()
{
    model_render_ensure_state();
    return Model_render.insignia_bitmap;
}

uint model_render_get_flags()
{
    model_render_ensure_state();
    // During a model draw these are the flags as model_render_main extended them, for example with
    // MRF_UNTEXTURED when texturing is off, not just those the caller passed.
    return Model_render.flags;
}

int model_render_get_objnum()
{
    model_render_ensure_state();
    return Model_render.objnum;
}
