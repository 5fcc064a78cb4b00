// The software interpreter of submodel data: used without hardware
// transform and for the software outlines. Every frame it walks a
// submodel's data block through the one chunk iterator (modelchunk.h),
// rotates the vertices with the 3-D pipeline, lights them per normal (cached
// for the rest of the submodel), and hands each polygon to the polygon
// drawer in the back-to-front order the sort chunks give.

#include "model/modelchunk.h"
#include "model/modelinterp.h"
#include "model/modelrender.h"

#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "lighting/lighting.h"
#include "model/modelthrust.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cmath>
#include <cstring>

namespace {

// Grey of unlit polygons.
const ubyte INTERP_UNLIT_GREY = 191;

bool interp_lit()
{
    return !(Model_render.flags & MRF_UNLIT);
}

// The game time animated textures of this draw count from.
fix interp_anim_base()
{
    const int objnum = Model_render.objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return 0;
    }
    const object *objp = &obj_array[objnum];
    // Anything that isn't a ship with a valid instance counts its animation from time 0, the same
    // as a draw with no object.
    if (objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return 0;
    }
    return Ships[objp->instance].model_change_time;
}

// The compare is exact, so only a scale of precisely 1 on all three axes skips the multiply in
// interp_defpoints.
bool interp_scale_is_one()
{
    return Model_render.scale.x == 1.0f && Model_render.scale.y == 1.0f && Model_render.scale.z == 1.0f;
}

// The shell that -cell outlines are drawn on: every vertex moved along the
// unit sum of its normals by distance.
void interp_expand_shell(const model_defpoints *def, float distance)
{
    // Runs on through the normal table, which holds the normals vertex by vertex. With counts 2,
    // 1, 3 the vertices start at normals 0, 2 and 3, so this must grow by each vertex's count even
    // when that vertex isn't moved.
    int normal = 0;
    for (int i = 0; i < def->vertex_count; i++) {
        const int count = def->normal_counts[i];
        vec3d sum = vmd_zero_vector;
        for (int k = 0; k < count; k++) {
            const vec3d n = model_chunk_vec(Interp_norms[normal + k]);
            vec3d_add_to(&sum, &n);
        }
        normal += count;
        vec3d pos = model_chunk_vec(Interp_verts[i]);
        // A vertex without normals, or whose normals cancel out, has no direction to move in and
        // stays where it is; normalising a zero sum would give no usable direction.
        if (vec3d_mag_squared(&sum) > 0.0f) {
            vec3d_normalize_quiet(&sum);
            vec3d_add_scaled(&pos, &sum, distance);
        }
        Interp_splode_verts[i] = pos;
        r3d_rotate_vertex(&Interp_splode_points[i], &pos);
    }
}

// Loads a vertex definition into the shared tables that the polygons after it index: positions,
// normals and rotated points. The buffers are sized before the tables are filled, since the fill
// writes straight into them.
void interp_defpoints(const model_chunk_iter *it)
{
    model_defpoints def;
    model_chunk_defpoints(it, &def);
    model_interp_ensure_buffers(def.vertex_count, def.normal_total, 0);
    model_chunk_defpoints_tables(&def, Interp_verts, Interp_norms);
    // The light cache is indexed by normal number, and these numbers now mean new normals. Without
    // the clear, polygons would pick up colours worked out for the previous definition.
    if (def.normal_total > 0) {
        memset(Interp_light_applied, 0, (size_t)def.normal_total);
    }

    if (Cmdline_cell) {
        // The shell stands off by one hundredth of the root radius: a radius of 50 moves each
        // vertex 0.5. A zero radius builds no shell, and interp_tmappoly makes the same test
        // before it reads the shell points.
        const float distance = Model_render.root_radius / 100.0f;
        if (distance != 0.0f) {
            interp_expand_shell(&def, distance);
        }
    }

    const bool scaled = !interp_scale_is_one();
    for (int i = 0; i < def.vertex_count; i++) {
        vec3d pos = model_chunk_vec(Interp_verts[i]);
        // A thruster is stretched along z in place of the scale, never both. Only the rotated
        // points are changed; Interp_verts keeps the raw positions, which the lighting reads
        // later.
        if (Model_render.thruster_pass) {
            model_interp_thruster_stretch(&pos, &pos, Model_thruster_state.length, Model_render.flags);
        } else if (scaled) {
            pos.x *= Model_render.scale.x;
            pos.y *= Model_render.scale.y;
            pos.z *= Model_render.scale.z;
        }
        r3d_rotate_vertex(&Interp_points[i], &pos);
    }
}

// Makes the corner list hold the polygon's corners (the vertex tables were
// sized by the vertex definitions in force, which a checked block always
// has before its polygons).
void interp_ensure_corners(int corners)
{
    // The vertex and normal counts are handed back as they stand, so only the corner count is a
    // new demand. Call it before writing to Interp_list.
    model_interp_ensure_buffers(Interp_num_verts, Interp_num_norms, corners);
}

// The cached light of normal n at the vertex position pos.
const interp_lit_colour &interp_cached_light(int n, const vec3d *pos, bool with_specular)
{
    // The first corner to use a normal settles its entry: its position and its with_specular
    // choice hold for every later corner with that normal, until interp_defpoints clears the
    // flags.
    interp_lit_colour &lit = Interp_lit_colours[n];
    if (!Interp_light_applied[n]) {
        const vec3d norm = model_chunk_vec(Interp_norms[n]);
        light_apply_rgb(&lit.r, &lit.g, &lit.b, pos, &norm, Model_render.light_factor);
        if (with_specular) {
            light_specular_rgb(&lit.spec_r, &lit.spec_g, &lit.spec_b, pos, &norm, &r3d_view_position);
        } else {
            lit.spec_r = lit.spec_g = lit.spec_b = 0;
        }
        Interp_light_applied[n] = 1;
    }
    return lit;
}

void interp_set_spec(vertex *v, ubyte r, ubyte g, ubyte b)
{
    v->spec_r = r;
    v->spec_g = g;
    v->spec_b = b;
}

void interp_set_rgb(vertex *v, ubyte r, ubyte g, ubyte b)
{
    v->r = r;
    v->g = g;
    v->b = b;
}

// Edges of the polygon in the corner list, the last corner back to the first.
void interp_outline(int count)
{
    const uint flags = Model_render.flags;
    // With MRF_OUTLINE_NO_COLOR alone the edges are still drawn, but in whatever colour is
    // current.
    if (!(flags & (MRF_OUTLINE | MRF_OUTLINE_NO_COLOR))) {
        return;
    }
    if (flags & MRF_OUTLINE) {
        gr_set_color_record(&Model_render.outline_color);
    }
    for (int k = 0; k < count; k++) {
        // The modulo closes the loop: for 4 corners the edges are 0-1, 1-2, 2-3 and 3-0.
        r3d_draw_line(Interp_list[k], Interp_list[(k + 1) % count]);
    }
}

// Draws an untextured polygon. Corner colours are written into the shared Interp_points, so they
// last only until another polygon uses the same vertex; the polygon must be drawn before the next
// one is set up.
void interp_flatpoly(const model_chunk_iter *it)
{
    model_poly poly;
    model_chunk_poly(it, &poly);
    // Rejected before the corner list is sized, so a negative count never reaches the buffers.
    // Faces turned from the eye are dropped here whatever the flags say.
    if (poly.corner_count < 0 || !r3d_check_normal_facing(&poly.centre, &poly.normal)) {
        return;
    }
    interp_ensure_corners(poly.corner_count);

    const uint flags = Model_render.flags;
    for (int k = 0; k < poly.corner_count; k++) {
        model_poly_corner corner;
        model_chunk_poly_corner(&poly, k, &corner);
        vertex *v = &Interp_points[corner.vertex];
        Interp_list[k] = v;
        interp_set_spec(v, 0, 0, 0);
        if (flags & MRF_UNLIT) {
            interp_set_rgb(v, INTERP_UNLIT_GREY, INTERP_UNLIT_GREY, INTERP_UNLIT_GREY);
        } else if (Cmdline_cell) {
            interp_set_rgb(v, 0, 0, 0);
        } else {
            const vec3d pos = model_chunk_vec(Interp_verts[corner.vertex]);
            // Face shading lights each corner with the polygon's own normal and so bypasses the
            // cache, which is keyed by vertex normal.
            if (flags & MRF_FACE_SHADING) {
                light_apply_rgb(&v->r, &v->g, &v->b, &pos, &poly.normal, Model_render.light_factor);
            } else {
                const interp_lit_colour &lit = interp_cached_light(corner.normal, &pos, false);
                interp_set_rgb(v, lit.r, lit.g, lit.b);
            }
        }
    }

    // Under MRF_OUTLINE_NO_COLOR the colour set earlier stays in force, so the caller can draw the
    // whole model in one colour.
    if (!(flags & MRF_OUTLINE_NO_COLOR)) {
        gr_set_color(poly.r, poly.g, poly.b);
    }
    if (!(flags & MRF_NO_POLYS)) {
        r3d_draw_poly(poly.corner_count, Interp_list, TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
    }
    interp_outline(poly.corner_count);
}

// The grey of an unlit corner under the centre-light flags: how squarely the
// corner's normal faces the eye, times the override alpha.
ubyte interp_center_grey(const vec3d *pos, const vec3d *norm, uint flags)
{
    if (!(flags & (MRF_CENTER_LIGHT_MINUS | MRF_CENTER_LIGHT_PLUS))) {
        return INTERP_UNLIT_GREY;
    }
    vec3d to_eye;
    vec3d_sub(&to_eye, &r3d_view_position, pos);
    vec3d_normalize_quiet(&to_eye);
    // The absolute value makes a normal pointing away count the same as one pointing at the eye,
    // so facing runs from 0 (edge on) to 1 (square on).
    const float facing = fabsf(vec3d_dot(&to_eye, norm));
    // MINUS is brightest where the surface faces the eye, PLUS at the rim, and MINUS wins if both
    // are set. With facing 0.2 and override alpha 1, MINUS gives 50 and PLUS gives 203.
    const float level = (flags & MRF_CENTER_LIGHT_MINUS) ? facing : 1.0f - facing;
    float grey = level * 254.0f * Model_render.override_alpha;
    // The override alpha can push the value outside a byte, and converting an out-of-range float
    // to ubyte is undefined, so it is clamped first.
    if (grey < 0.0f) {
        grey = 0.0f;
    }
    if (grey > 255.0f) {
        grey = 255.0f;
    }
    return (ubyte)grey;
}

// Draws a textured polygon in stages, each able to end it: a texture without a bitmap, then a face
// turned away, then corner setup, then the fill and the outline. A thruster pass or an override
// bitmap replaces the texture, so neither is stopped by a missing one.
void interp_tmappoly(const model_chunk_iter *it, loaded_model *pm)
{
    model_poly poly;
    model_chunk_poly(it, &poly);
    const uint flags = Model_render.flags;
    const model_texture_slot *slot = &pm->textures[poly.texture];
    // Set before the map frames are picked further down, so animated textures count from this
    // object's time.
    Model_render.anim_base = interp_anim_base();

    const bool thruster = Model_render.thruster_pass != 0;
    const bool override = Model_render.override_bitmap >= 0;

    // A texture without a bitmap ("invisible") is not drawn, unless asked.
    if (!override && !thruster && slot->base.current_handle < 0) {
        if (!(flags & MRF_SHOW_INVISIBLE_FACES)) {
            return;
        }
        interp_ensure_corners(poly.corner_count);
        for (int k = 0; k < poly.corner_count; k++) {
            model_poly_corner corner;
            model_chunk_poly_corner(&poly, k, &corner);
            Interp_list[k] = &Interp_points[corner.vertex];
        }
        // Requested invisible faces show as plain green. The draw flags are 0, so the corners need
        // no texture coordinates or colours.
        gr_set_color(0, 255, 0);
        r3d_draw_poly(poly.corner_count, Interp_list, 0);
        return;
    }

    interp_ensure_corners(poly.corner_count);

    // The outline modes with hardware transform: faces turned away are left
    // out, and with -cell drawn in black on the expanded shell so that the
    // shell's far side rims the model.
    if (!Cmdline_nohtl && !override && !(flags & MRF_NO_CULL) &&
        !r3d_check_normal_facing(&poly.centre, &poly.normal)) {
        // Uses the same corners as the polygon but takes them from the expanded points, which
        // interp_defpoints fills only under these two conditions.
        if (Cmdline_cell && Model_render.root_radius != 0.0f) {
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner corner;
                model_chunk_poly_corner(&poly, k, &corner);
                vertex *v = &Interp_splode_points[corner.vertex];
                Interp_list[k] = v;
                interp_set_rgb(v, 250, 250, 250);
                v->u = corner.u;
                v->v = corner.v;
            }
            gr_set_color(0, 0, 0);
            // The face is already known to point away, so the renderer's own culling would discard
            // it. It is switched back on straight after for the polygons that follow.
            gr_screen.gf_set_cull(false);
            r3d_draw_poly(poly.corner_count, Interp_list, 0);
            gr_screen.gf_set_cull(true);
        }
        return;
    }

    // A slot marked ambient takes the unlit path even when the model as a whole is lit.
    const bool lit = interp_lit() && !slot->ambient;
    const bool specular = Detail.lighting > 2 && Model_render.detail_level < 2 && !Cmdline_cell && Cmdline_spec;
    for (int k = 0; k < poly.corner_count; k++) {
        model_poly_corner corner;
        model_chunk_poly_corner(&poly, k, &corner);
        vertex *v = &Interp_points[corner.vertex];
        Interp_list[k] = v;
        v->u = corner.u;
        v->v = corner.v;
        // Scrolling moves the coordinates and gives every corner one fixed colour, so the lighting
        // below is skipped and the cache isn't touched.
        if (Model_texture_scroll.enabled) {
            v->u += Model_texture_scroll.u_offset;
            v->v += Model_texture_scroll.v_offset;
            interp_set_rgb(v, (ubyte)Model_texture_scroll.r, (ubyte)Model_texture_scroll.g,
                           (ubyte)Model_texture_scroll.b);
            interp_set_spec(v, 0, 0, 0);
            continue;
        }
        const vec3d pos = model_chunk_vec(Interp_verts[corner.vertex]);
        if (lit) {
            if (flags & MRF_FACE_SHADING) {
                light_apply_rgb(&v->r, &v->g, &v->b, &pos, &poly.normal, Model_render.light_factor);
                if (specular) {
                    light_specular_rgb(&v->spec_r, &v->spec_g, &v->spec_b, &pos, &poly.normal,
                                       &r3d_view_position);
                } else {
                    interp_set_spec(v, 0, 0, 0);
                }
            } else {
                const interp_lit_colour &c = interp_cached_light(corner.normal, &pos, specular);
                interp_set_rgb(v, c.r, c.g, c.b);
                interp_set_spec(v, c.spec_r, c.spec_g, c.spec_b);
            }
        } else {
            const vec3d norm = model_chunk_vec(Interp_norms[corner.normal]);
            const ubyte grey = interp_center_grey(&pos, &norm, flags);
            interp_set_rgb(v, grey, grey, grey);
            interp_set_spec(v, 0, 0, 0);
            gr_specmap = -1;
        }
    }

    // Only the fill is skipped here; the map resets and the outline below still run.
    if (!(flags & MRF_NO_POLYS)) {
        const int call_flags = Model_render.tmap_flags;
        if (thruster) {
            // The flame texture needs both a bitmap and a positive length. Otherwise the thruster
            // is filled with a plain colour, and the texture bits are masked out of the flags to
            // match.
            if (Model_thruster_state.flame_bitmap >= 0 && Model_thruster_state.length > 0.0f) {
                gr_screen.gf_set_bitmap(Model_thruster_state.flame_bitmap, GR_ALPHABLEND_FILTER,
                                        GR_BITBLT_MODE_NORMAL, 1.2f);
                r3d_draw_poly(poly.corner_count, Interp_list, TMAP_FLAG_TEXTURED);
            } else {
                if (!(flags & MRF_OUTLINE_NO_COLOR)) {
                    gr_set_color(128, 128, 255);
                }
                r3d_draw_poly(poly.corner_count, Interp_list,
                              call_flags & ~(TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | MODEL_TMAP_FLAG_TILED));
            }
        } else if (override) {
            gr_screen.gf_set_bitmap(Model_render.override_bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL,
                                    Model_render.override_alpha);
            r3d_draw_poly(poly.corner_count, Interp_list, TMAP_FLAG_TEXTURED);
        } else {
            if (!(call_flags & TMAP_FLAG_TEXTURED)) {
                if (!(flags & MRF_OUTLINE_NO_COLOR)) {
                    gr_set_color(128, 128, 128);
                }
            } else if (Model_texture_scroll.enabled) {
                gr_screen.gf_set_bitmap(slot->base.current_handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL,
                                        1.2f);
            } else {
                int bitmap;
                // The order of choice is the forced bitmap, then the replacement for this texture,
                // then the slot's own frame. A negative replacement entry means none, so a table
                // may replace just some of the textures.
                if ((flags & MRF_FORCE_BITMAP) && Model_render.forced_bitmap >= 0) {
                    bitmap = Model_render.forced_bitmap;
                } else if (Model_render.replacement && Model_render.replacement[poly.texture] >= 0) {
                    bitmap = Model_render.replacement[poly.texture];
                } else {
                    bitmap = model_render_map_frame(&slot->base);
                }
                if (!(flags & MRF_NO_GLOWMAPS)) {
                    gr_glowmap = model_render_map_frame(&slot->glow);
                }
                if (Detail.lighting > 2 && Model_render.detail_level < 2) {
                    gr_specmap = model_render_map_frame(&slot->shine);
                }
                // This flag overrules the slot: every texture gets the draw's alpha, including
                // those with their own transparency.
                if (flags & MRF_ALL_TRANSPARENT) {
                    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL,
                                            Model_render.alpha);
                } else if (slot->transparent) {
                    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 0.8f);
                } else {
                    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
                }
            }
            int draw_flags;
            if (Model_texture_scroll.enabled) {
                draw_flags = TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | MODEL_TMAP_FLAG_TILED;
            } else if (flags & MRF_ALL_TRANSPARENT) {
                draw_flags = call_flags;
            } else {
                draw_flags = call_flags | MODEL_TMAP_FLAG_SOFT_MODEL;
            }
            r3d_draw_poly(poly.corner_count, Interp_list, draw_flags);
        }
    }

    // The glow and specular maps are global state. Without the reset, the next polygon that sets
    // none would be drawn with this one's maps.
    gr_glowmap = -1;
    gr_specmap = -1;
    interp_outline(poly.corner_count);
}

// 1 when all eight corners of the box lie off the same side of the view.
bool interp_box_off_screen(const vec3d *box_min, const vec3d *box_max)
{
    vec3d corners[8];
    model_box_corners(box_min, box_max, corners);
    // Each corner's clip bits are ANDed, so a bit survives only if all eight corners have it.
    // Codes 0x01 and 0x03 leave 0x01, while 0x01 and 0x02 leave 0, and the box counts as possibly
    // visible.
    ubyte all = 0xFF;
    for (const vec3d &c : corners) {
        vertex v;
        all &= r3d_rotate_vertex(&v, &c);
    }
    return all != 0;
}

}  // namespace

// Multiplies z by length behind a threshold and leaves the rest. Without MRF_CENTRE_Z the
// threshold is -1.5: at length 0.5 a z of -4 becomes -2, while -1 stays. The in and out pointers
// may be the same, as interp_defpoints passes them, because in->z is read before out->z is
// written.
void model_interp_thruster_stretch(vec3d *out, const vec3d *in, float length, uint flags)
{
    *out = *in;
    const float threshold = (flags & MRF_CENTRE_Z) ? 0.5f : -1.5f;
    if (in->z < threshold) {
        out->z = in->z * length;
    }
}

// Walks the chunks from offset, calling itself for the lists of a sort chunk. Returns 1 when the
// walk reached its end or was cut short by an off-screen box, and 0 on bad arguments or when the
// iterator stopped for another reason. Results of nested walks are not passed up.
int model_interp_sub(int offset, loaded_model *pm, int submodel_num, bool cull)
{
    if (!pm || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return 0;
    }
    const submodel_info *sm = &pm->submodels[submodel_num];
    model_chunk_iter it;
    model_chunk_iter_init(&it, sm->data, sm->data_size, offset, MODEL_CHUNK_STOP_UNKNOWN);
    bool filter_pushed = false;
    bool skipped = false;

    while (!skipped && model_chunk_iter_next(&it)) {
        switch (it.id) {
        case MODEL_CHUNK_DEFPOINTS:
            interp_defpoints(&it);
            break;
        case MODEL_CHUNK_FLATPOLY:
            interp_flatpoly(&it);
            break;
        case MODEL_CHUNK_TMAPPOLY:
            interp_tmappoly(&it, pm);
            break;
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            // Back to front: the side of the plane the eye is on is drawn last.
            const bool facing = r3d_check_normal_facing(&sort.point, &sort.normal) != 0;
            int order[5];
            // With the eye in front of the plane the order is pre, back, on, front, post. Reversed
            // sorting turns that into post, front, on, back, pre.
            order[0] = MODEL_SORT_PRE;
            order[1] = facing ? MODEL_SORT_BACK : MODEL_SORT_FRONT;
            order[2] = MODEL_SORT_ON;
            order[3] = facing ? MODEL_SORT_FRONT : MODEL_SORT_BACK;
            order[4] = MODEL_SORT_POST;
            if (Model_render.sort_reversed) {
                for (int &list : order) {
                    if (list == MODEL_SORT_PRE) {
                        list = MODEL_SORT_POST;
                    } else if (list == MODEL_SORT_POST) {
                        list = MODEL_SORT_PRE;
                    } else if (list == MODEL_SORT_FRONT) {
                        list = MODEL_SORT_BACK;
                    } else if (list == MODEL_SORT_BACK) {
                        list = MODEL_SORT_FRONT;
                    }
                }
            }
            for (int list : order) {
                // Zero marks an absent list. Offsets count from the sort chunk itself, so a chunk
                // at 200 with a list at 80 continues at 280; following a zero would walk this same
                // chunk again without end.
                if (sort.lists[list] != 0) {
                    model_interp_sub(it.offset + sort.lists[list], pm, submodel_num, cull);
                }
            }
            break;
        }
        case MODEL_CHUNK_BOUNDBOX: {
            vec3d box_min, box_max;
            model_chunk_boundbox(&it, &box_min, &box_max);
            // The break only leaves the switch; the skipped flag ends the loop, so everything
            // after the box in this walk is left out.
            if (cull && interp_box_off_screen(&box_min, &box_max)) {
                skipped = true;
                break;
            }
            if (interp_lit()) {
                // One walk holds at most one light filter, so a second box replaces the first.
                // Nested walks pop their own before returning, which leaves the outer filter in
                // force for the chunks that follow.
                if (filter_pushed) {
                    light_select_pop();
                }
                light_select_in_box(&box_min, &box_max);
                filter_pushed = true;
            }
            break;
        }
        default:
            break;
        }
    }
    // Also reached when a later box ended the walk, so each filter pushed is popped once.
    if (filter_pushed) {
        light_select_pop();
    }
    if (skipped) {
        return 1;
    }
    return it.stop == MODEL_CHUNK_STOP_AT_END ? 1 : 0;
}

// Draws a submodel and then its children, each inside its parent's frame. The early returns all
// come before the offset and instance are pushed, so the two undo steps at the end always match; a
// new return in between must undo both.
void model_interp_subcall(loaded_model *pm, int submodel_num, int detail_level)
{
    if (!pm || submodel_num < 0 || submodel_num >= pm->submodel_count) {
        return;
    }
    submodel_info *sm = &pm->submodels[submodel_num];
    if (sm->blown_off) {
        return;
    }
    if (sm->is_thruster) {
        if (!(Model_render.flags & MRF_SHOW_THRUSTERS)) {
            return;
        }
        // Set afresh for each submodel, because interp_defpoints and interp_tmappoly read it while
        // the data is walked.
        Model_render.thruster_pass = 1;
    } else {
        Model_render.thruster_pass = 0;
    }

    vec3d_add_to(&Model_render.offset_sum, &sm->offset);
    r3d_start_instance_angles(&sm->offset, &sm->angles);
    // Must follow the instance start, since the lights are turned into the frame just entered.
    // Each child turns them again for itself, which is why this submodel's own polygons are drawn
    // before its children.
    if (interp_lit()) {
        light_rotate_all();
    }

    // Culling is off here, so bounding boxes only narrow the lights and never skip polygons.
    model_interp_sub(0, pm, submodel_num, false);

    if (Model_render.flags & MRF_SHOW_BOXES) {
        model_draw_bounding_box(pm->id, submodel_num, Model_render.flags);
    }
    model_draw_arcs(pm->id, submodel_num, Model_render.flags);

    // A sibling index outside the submodel range, such as -1, ends the list.
    for (int child = sm->first_child; child >= 0 && child < pm->submodel_count;
         child = pm->submodels[child].next_sibling) {
        // Thruster children are passed over, so a thruster is drawn only when this function is
        // called on it directly.
        if (pm->submodels[child].is_thruster) {
            continue;
        }
        // Set again before every child, so that a z-buffer mode changed while drawing one doesn't
        // carry over to the next.
        gr_screen.gf_zbuffer_set((Model_render.flags & MRF_NO_ZBUFFER) ? 0 : 3);
        model_interp_subcall(pm, child, detail_level);
    }

    vec3d_sub_from(&Model_render.offset_sum, &sm->offset);
    r3d_done_instance(1);
}
