// The shield arithmetic of the damage code (quadrants, up tests, drains)
// and the shield-hit effect: impacts gathered during the frame become glowing
// patches of the model's shield mesh when the ship is drawn, and fade with
// the species' shield-hit animation.

#include "ship/shield.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "sound/sound.h"
#include "species_defs/species_defs.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

// Pool triangles and hit records are reused once older than this (0.75 s).
#define SHIELD_TRI_LIFE_FIX 0xC000
// The patch's texture coordinates stay below 1 by one step of 1/128.
#define SHIELD_UV_MAX 0.99921875f
// Above this many triangles drawn in a frame the hits fade faster.
#define SHIELD_TRIS_FULL_LIFE 50
#define SHIELD_ALPHA 0.9999f
#define SHIELD_ALPHA_NEBULA (0.9999f * 0.85f)

// Only the first Num_shield_points entries are valid. An impact is queued here, turned into a
// Shield_hits record when its ship is drawn, and that record then points into Shield_tris by index
// until it is freed.
shield_point Shield_points[MAX_SHIELD_POINTS];
int Num_shield_points = 0;
shield_tri Shield_tris[MAX_SHIELD_TRI_BUFFER];
shield_hit Shield_hits[MAX_SHIELD_HITS];
// Mesh triangles drawn so far this frame (shortens lifetimes above 50).
static int Shield_tris_drawn = 0;

// Impacts the server reported, joined to the next frame's list.
static shield_point Shield_points_remote[MAX_SHIELD_POINTS];
// Server impacts take two steps: they collect here, shield_hit_process_points moves them to the
// carried list, and shield_hit_frame_start feeds them to Shield_points. Written straight into
// Shield_points, they would be wiped by the reset at the next frame start.
static int Num_shield_points_remote = 0;
static shield_point Shield_points_carried[MAX_SHIELD_POINTS];
static int Num_shield_points_carried = 0;

static int Shield_anims_generation = 0;  // bitmap generation of the last load, 0 never

// ------------------------------------------------------------ level life

void shield_hit_load_anims()
{
    // Once per run (per bitmap generation).
    if (Shield_anims_generation == bm_generation()) {
        return;
    }
    // Stored before the loading, so an animation that fails to load is not tried again until the
    // bitmap generation changes.
    Shield_anims_generation = bm_generation();
    for (species_info &sp : Species) {
        generic_anim *ga = &sp.shield_hit_ani;
        if (!ga->filename[0]) {
            continue;
        }
        int nframes = 0;
        int fps = 0;
        ga->first_frame = bm_load_animation(ga->filename, &nframes, &fps, 1, CF_TYPE_ANY);
        // A failed load leaves zero frames, which both the page-in and the renderer test for
        // before they use first_frame.
        ga->num_frames = ga->first_frame >= 0 ? nframes : 0;
    }
}

void shield_hit_level_init()
{
    for (shield_hit &h : Shield_hits) {
        h.type = -1;
        h.num_tris = 0;
    }
    for (shield_tri &t : Shield_tris) {
        // Clearing used is enough to make the slot reusable, since the age is looked at only for
        // slots in use.
        t.used = 0;
        t.trinum = -1;
        t.creation_time = mission_time;
    }
    Num_shield_points = 0;
    Num_shield_points_remote = 0;
    Num_shield_points_carried = 0;
    Shield_tris_drawn = 0;
    shield_hit_load_anims();
}

void shield_hit_page_in()
{
    shield_hit_load_anims();
    for (const species_info &sp : Species) {
        if (sp.shield_hit_ani.first_frame >= 0 && sp.shield_hit_ani.num_frames > 0) {
            bm_page_in_transparent_texture(sp.shield_hit_ani.first_frame, sp.shield_hit_ani.num_frames);
        }
    }
}

// ------------------------------------------------------------ impacts

// Adds a point to this frame's list and counts it on its ship; false when
// the list is full.
static bool shield_queue_point(int objnum, int tri, const vec3d *model_point)
{
    // The refusal comes before the ship's counter is raised, so a dropped point is never counted
    // as one to draw.
    if (Num_shield_points >= MAX_SHIELD_POINTS || !model_point) {
        return false;
    }
    shield_point *sp = &Shield_points[Num_shield_points++];
    sp->objnum = objnum;
    sp->shield_tri = tri;
    sp->hit_point = *model_point;
    if (objnum >= 0 && objnum < MAX_OBJECTS) {
        // The point stays queued even when the object is no ship; only the counter is skipped.
        if (ship *shipp = ship_of_object(&obj_array[objnum])) {
            shipp->shield_hits_this_frame++;
        }
    }
    return true;
}

void shield_hit_add_point(int objnum, int shield_tri, const vec3d *model_point)
{
    shield_queue_point(objnum, shield_tri, model_point);
}

void shield_hit_add_point_remote(int objnum, int shield_tri, const vec3d *model_point)
{
    // Remote impacts have their own limit of 100. No ship counter is touched here; that happens
    // when the point joins the frame's list.
    if (Num_shield_points_remote >= MAX_SHIELD_POINTS || !model_point) {
        return;
    }
    shield_point *sp = &Shield_points_remote[Num_shield_points_remote++];
    sp->objnum = objnum;
    sp->shield_tri = shield_tri;
    sp->hit_point = *model_point;
}

void shield_hit_frame_start()
{
    // Anything already queued is lost here, so this has to run before the frame's collisions add
    // their impacts. The carried points go in first and take their slots ahead of local ones.
    Num_shield_points = 0;
    Shield_tris_drawn = 0;
    // What the server reported joins this frame's own impacts while there
    // is room; the rest is dropped.
    for (int i = 0; i < Num_shield_points_carried; i++) {
        const shield_point *sp = &Shield_points_carried[i];
        if (!shield_queue_point(sp->objnum, sp->shield_tri, &sp->hit_point)) {
            break;
        }
    }
    Num_shield_points_carried = 0;
}

void shield_hit_process_points()
{
    // The carried list is replaced, not extended. Carried impacts that no shield_hit_frame_start
    // has picked up by now are gone.
    memcpy(Shield_points_carried, Shield_points_remote, sizeof(shield_point) * (size_t)Num_shield_points_remote);
    Num_shield_points_carried = Num_shield_points_remote;
    Num_shield_points_remote = 0;
}

// ------------------------------------------------------------ hit records

static bool shield_tri_reusable(const shield_tri *t)
{
    return !t->used || mission_time - t->creation_time > SHIELD_TRI_LIFE_FIX;
}

// Returns a free record, or a random live one when all 20 are taken. In the second case the caller
// must release the old record's pool triangles before overwriting it.
static int shield_take_hit_record()
{
    for (int i = 0; i < MAX_SHIELD_HITS; i++) {
        if (Shield_hits[i].type == -1) {
            return i;
        }
    }
    return rand() % MAX_SHIELD_HITS;
}

static void shield_hit_colour(shield_hit *h, const object *objp)
{
    // White is the fallback for an object that is no ship or has a class number out of range.
    h->rgb[0] = h->rgb[1] = h->rgb[2] = 255;
    const ship *shipp = ship_of_object(objp);
    if (shipp && shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) {
        memcpy(h->rgb, Ship_classes[shipp->ship_class].shield_color, 3);
    }
}

static void shield_patch_uv(const vec3d *vertex_pos, const vec3d *hit, const matrix *m, float *u, float *v)
{
    vec3d d;
    vec3d_sub(&d, vertex_pos, hit);
    *u = 0.5f + 0.15f * vec3d_dot(&d, &m->rvec);
    *v = 0.5f - 0.15f * vec3d_dot(&d, &m->uvec);
    *u = *u < 0.0f ? 0.0f : (*u > SHIELD_UV_MAX ? SHIELD_UV_MAX : *u);
    *v = *v < 0.0f ? 0.0f : (*v > SHIELD_UV_MAX ? SHIELD_UV_MAX : *v);
}

static bool shield_uv_inside(float u, float v)
{
    // The comparisons are strict because shield_patch_uv clamps: a vertex beyond the patch sits
    // exactly on 0 or SHIELD_UV_MAX and has to count as outside.
    return u > 0.0f && u < SHIELD_UV_MAX && v > 0.0f && v < SHIELD_UV_MAX;
}

// Marks the mesh triangles of the patch around the hit: a triangle, then
// every triangle sharing the position of one of its vertices that lies
// inside the patch. An explicit stack keeps deep meshes off the call stack.
static void shield_mark_patch(const loaded_model *pm, int first, const vec3d *hit, const matrix *m)
{
    // The caller must clear the marks first and pass a valid triangle index, since first is not
    // range-checked here. The marks live in the model's own mesh, so ships sharing the model share
    // them.
    std::vector<int> stack;
    stack.push_back(first);
    while (!stack.empty()) {
        const int tri = stack.back();
        stack.pop_back();
        model_shield_face *face = &pm->shield_faces[tri];
        // A triangle can be pushed several times before it is popped, so the test is needed here
        // as well as at the push. It also ends the walk at once when a starting triangle was
        // already reached.
        if (face->mark) {
            continue;
        }
        face->mark = 1;
        for (int k = 0; k < 3; k++) {
            const int vi = face->vertices[k];
            if (vi < 0 || vi >= pm->shield_vertex_count) {
                continue;
            }
            const vec3d *pos = &pm->shield_vertices[vi];
            float u;
            float v;
            shield_patch_uv(pos, hit, m, &u, &v);
            if (!shield_uv_inside(u, v)) {
                // A triangle reaching over the edge is marked itself, but the walk does not go on
                // through its outside vertices. This is what stops the spread.
                continue;
            }
            for (int j = 0; j < pm->shield_face_count; j++) {
                const model_shield_face *other = &pm->shield_faces[j];
                if (other->mark) {
                    continue;
                }
                for (int n = 0; n < 3; n++) {
                    const int ov = other->vertices[n];
                    // Positions are compared, not indices, so triangles that meet at a point are
                    // joined even if each has its own copy of the vertex.
                    if (ov >= 0 && ov < pm->shield_vertex_count && vec3d_equal(&pm->shield_vertices[ov], pos)) {
                        stack.push_back(j);
                        break;
                    }
                }
            }
        }
    }
}

static void shield_create_hit(object *objp, const loaded_model *pm, int hit_tri, const vec3d *hit)
{
    if ((objp->flags & OBJ_FLAG_NO_SHIELDS) || !pm || pm->shield_face_count <= 0 || !pm->shield_faces ||
        hit_tri < 0 || hit_tri >= pm->shield_face_count) {
        return;
    }
    const vec3d normal = pm->shield_faces[hit_tri].normal;
    matrix m;
    // The hit triangle's normal becomes the forward axis, so rvec and uvec lie in the triangle's
    // plane and the patch is laid flat onto the shield there.
    matrix_from_vectors(&m, &normal, nullptr, nullptr);

    const int detail = Detail.shield_effects;
    const int rec = shield_take_hit_record();
    shield_hit *h = &Shield_hits[rec];
    // A reused record gives its triangles back first.
    if (h->type != -1) {
        for (int i = 0; i < h->num_tris && i < MAX_TRIS_PER_HIT; i++) {
            if (h->tri_list[i] >= 0 && h->tri_list[i] < MAX_SHIELD_TRI_BUFFER) {
                Shield_tris[h->tri_list[i]].used = 0;
            }
        }
    }
    // Any value but -1 marks the record as live. This must follow the release above, which needs
    // the old type and triangle list.
    h->type = 0;
    h->objnum = OBJ_INDEX(objp);
    h->start_time = mission_time;
    h->num_tris = 0;
    shield_hit_colour(h, objp);

    // These two detail levels use one textured square in place of mesh triangles; the renderer
    // makes the same choice and draws four vertices from the single slot.
    if (detail == 1 || detail == 2) {
        int t = -1;
        for (int i = 0; i < MAX_SHIELD_TRI_BUFFER; i++) {
            if (shield_tri_reusable(&Shield_tris[i])) {
                t = i;
                break;
            }
        }
        if (t < 0) {
            t = rand() % MAX_SHIELD_TRI_BUFFER;
        }
        shield_tri *st = &Shield_tris[t];
        st->used = 1;
        st->trinum = -1;
        st->creation_time = mission_time;
        // The square's side is twice the hit's distance from the model origin, so it grows with
        // the ship. For a hit 10 units out the side is 20, and the corners lie 10 units from the
        // hit along each axis, going round from left-top to right-top, right-bottom and
        // left-bottom.
        const float size = 2.0f * vec3d_mag(hit);
        vec3d c0 = *hit;
        vec3d_add_scaled(&c0, &m.rvec, -size / 2.0f);
        vec3d_add_scaled(&c0, &m.uvec, size / 2.0f);
        vec3d c1 = c0;
        vec3d_add_scaled(&c1, &m.rvec, size);
        vec3d c2 = c1;
        vec3d_add_scaled(&c2, &m.uvec, -size);
        vec3d c3 = c2;
        vec3d_add_scaled(&c3, &m.rvec, -size);
        const vec3d corners[4] = {c0, c1, c2, c3};
        static const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
        static const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (int k = 0; k < 4; k++) {
            st->verts[k].pos = corners[k];
            st->verts[k].u = us[k];
            st->verts[k].v = vs[k];
        }
        h->tri_list[0] = t;
        h->num_tris = 1;
        return;
    }

    // Marks left by an earlier hit would make the walk stop early and would draw triangles of the
    // old patch.
    for (int i = 0; i < pm->shield_face_count; i++) {
        pm->shield_faces[i].mark = 0;
    }
    shield_mark_patch(pm, hit_tri, hit, &m);
    // The neighbours are started separately because a large triangle may have all its vertices
    // outside the patch. If they lie 10 units from the hit, the walk from hit_tri marks that
    // triangle alone.
    for (int k = 0; k < 3; k++) {
        const int n = pm->shield_faces[hit_tri].neighbours[k];
        if (n >= 0 && n < pm->shield_face_count) {
            shield_mark_patch(pm, n, hit, &m);
        }
    }
    int search = 0;
    // Triangles are taken in mesh order, so a patch of more than 40 keeps those with the lowest
    // indices.
    for (int i = 0; i < pm->shield_face_count && h->num_tris < MAX_TRIS_PER_HIT; i++) {
        const model_shield_face *face = &pm->shield_faces[i];
        if (!face->mark) {
            continue;
        }
        // The search resumes at the slot taken last. That slot is now in use with a fresh creation
        // time, so it fails the test and the search moves on, passing over the pool once for the
        // whole hit.
        while (search < MAX_SHIELD_TRI_BUFFER && !shield_tri_reusable(&Shield_tris[search])) {
            search++;
        }
        if (search >= MAX_SHIELD_TRI_BUFFER) {
            search = rand() % MAX_SHIELD_TRI_BUFFER;
        }
        shield_tri *st = &Shield_tris[search];
        st->used = 1;
        st->trinum = i;
        st->creation_time = mission_time;
        for (int k = 0; k < 3; k++) {
            const int vi = face->vertices[k];
            const vec3d pos =
                (vi >= 0 && vi < pm->shield_vertex_count) ? pm->shield_vertices[vi] : vec3d{0.0f, 0.0f, 0.0f};
            st->verts[k].pos = pos;
            shield_patch_uv(&pos, hit, &m, &st->verts[k].u, &st->verts[k].v);
        }
        h->tri_list[h->num_tris++] = search;
    }
}

void ship_shield_hits_create(object *objp)
{
    if (Detail.shield_effects == 0) {
        return;
    }
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    const int objnum = OBJ_INDEX(objp);
    // The counter only ends the scan early once the ship's last impact is found; objnum decides
    // which points belong to it.
    for (int i = 0; i < Num_shield_points && shipp->shield_hits_this_frame > 0; i++) {
        if (Shield_points[i].objnum != objnum) {
            continue;
        }
        shield_create_hit(objp, pm, Shield_points[i].shield_tri, &Shield_points[i].hit_point);
        // Counted down even when shield_create_hit returned without making a hit, because the
        // point has been dealt with either way.
        shipp->shield_hits_this_frame--;
    }
}

// ------------------------------------------------------------ drawing

static void shield_free_hit(shield_hit *h)
{
    // The slots go back to the pool before num_tris is cleared, as the count is what tells which
    // list entries are valid.
    for (int i = 0; i < h->num_tris && i < MAX_TRIS_PER_HIT; i++) {
        if (h->tri_list[i] >= 0 && h->tri_list[i] < MAX_SHIELD_TRI_BUFFER) {
            Shield_tris[h->tri_list[i]].used = 0;
        }
    }
    h->type = -1;
    h->num_tris = 0;
}

// count must be 3 or 4: the arrays hold four vertices and the facing test needs three. Positions
// are stored in model space and turned to world space at each draw, so the patch moves and rotates
// with the ship.
static void shield_draw_poly(const object *objp, const shield_hit *h, const shield_vertex *sv, int count,
                             float alpha, int bitmap)
{
    const bool hardware = !Cmdline_nohtl;
    vertex verts[4];
    vertex *list[4];
    for (int k = 0; k < count; k++) {
        vec3d world;
        vec3d_unrotate(&world, &sv[k].pos, &objp->orient);
        vec3d_add_to(&world, &objp->pos);
        verts[k] = vertex();
        if (hardware) {
            r3d_transfer_vertex(&verts[k], &world);
        } else {
            r3d_rotate_vertex(&verts[k], &world);
        }
        verts[k].world = world;
        verts[k].u = sv[k].u;
        verts[k].v = sv[k].v;
        verts[k].r = h->rgb[0];
        verts[k].g = h->rgb[1];
        verts[k].b = h->rgb[2];
        verts[k].a = 255;
        list[k] = &verts[k];
    }
    // Faces turned away from the eye are drawn the other way round.
    vec3d normal;
    vec3d_triangle_perp(&normal, &verts[0].world, &verts[1].world, &verts[2].world);
    vec3d to_second;
    vec3d_sub(&to_second, &verts[1].world, &r3d_eye_position);
    // The normal is compared with the direction from the eye to the polygon; zero or more means it
    // points away. Swapping the ends then reverses the winding: one swap for a triangle, two for a
    // square.
    if (vec3d_dot(&normal, &to_second) >= 0.0f) {
        for (int k = 0; k < count / 2; k++) {
            vertex *tmp = list[k];
            list[k] = list[count - 1 - k];
            list[count - 1 - k] = tmp;
        }
    }
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);
    r3d_draw_poly(count, list, TMAP_FLAG_TEXTURED | TMAP_FLAG_CORRECT | TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD);
}

void shield_hits_render_all(float frametime)
{
    const int detail = Detail.shield_effects;
    if (detail == 0) {
        return;
    }
    const fix frame_fix = fl2f(frametime);
    const float alpha = (Mission_info.flags & MISSION_FLAG_FULLNEB) ? SHIELD_ALPHA_NEBULA : SHIELD_ALPHA;
    for (shield_hit &h : Shield_hits) {
        if (h.type == -1) {
            continue;
        }
        if (h.objnum < 0 || h.objnum >= MAX_OBJECTS) {
            shield_free_hit(&h);
            continue;
        }
        object *objp = &obj_array[h.objnum];
        // The record is passed over but kept, and its age goes on growing with mission time.
        if (objp->flags & OBJ_FLAG_NO_SHIELDS) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        // A ship that was not drawn loses its hits for good; they do not resume when it comes back
        // into view.
        if (!shipp || !(objp->flags & OBJ_FLAG_WAS_RENDERED)) {
            shield_free_hit(&h);
            continue;
        }
        if (detail == 1 || detail == 3) {
            // Moving the start back by one frame step on top of the passing mission time doubles
            // the ageing, so a hit of 0.75 s lasts about 0.375 s.
            h.start_time -= frame_fix;
        }
        if (shipp->flags & SHIP_DYING) {
            // Adds two more steps: a dying ship's hits age three times as fast, or four times
            // together with the step above.
            h.start_time -= 2 * frame_fix;
        }
        // The two formulas meet at 50 triangles, where 37.5 / 50 = 0.75; after 100 triangles the
        // life is 0.375 s. The count covers what was drawn so far this frame, so later records are
        // cut shorter than earlier ones. Squares are not counted and keep the full 0.75 s.
        const float life = Shield_tris_drawn <= SHIELD_TRIS_FULL_LIFE ? 0.75f : 37.5f / (float)Shield_tris_drawn;
        const float age = f2fl(mission_time - h.start_time);
        if (age > life) {
            shield_free_hit(&h);
            continue;
        }
        const ship_class_info *sip =
            (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes) ? &Ship_classes[shipp->ship_class] : nullptr;
        if (!sip || sip->species < 0 || sip->species >= (int)Species.size()) {
            continue;
        }
        const generic_anim *ga = &Species[(size_t)sip->species].shield_hit_ani;
        if (ga->first_frame < 0 || ga->num_frames <= 0) {
            continue;
        }
        // The frames are spread over one second of age: with 20 frames, age 0.5 shows frame 10. As
        // a hit ends at 0.75 s or sooner, roughly the last quarter of the animation is not
        // reached. Faster ageing also plays it faster.
        int frame = (int)(age * (float)ga->num_frames);
        frame = frame < 0 ? 0 : (frame >= ga->num_frames ? ga->num_frames - 1 : frame);
        const int bitmap = ga->first_frame + frame;
        if (detail == 1 || detail == 2) {
            if (h.num_tris > 0 && h.tri_list[0] >= 0 && h.tri_list[0] < MAX_SHIELD_TRI_BUFFER) {
                shield_draw_poly(objp, &h, Shield_tris[h.tri_list[0]].verts, 4, alpha, bitmap);
            }
            continue;
        }
        for (int i = 0; i < h.num_tris && i < MAX_TRIS_PER_HIT; i++) {
            const int t = h.tri_list[i];
            if (t < 0 || t >= MAX_SHIELD_TRI_BUFFER) {
                continue;
            }
            shield_draw_poly(objp, &h, Shield_tris[t].verts, 3, alpha, bitmap);
            Shield_tris_drawn++;
        }
    }
}

int shield_point_quadrant(const vec3d *local_point)
{
    // The two diagonals x = z and x = -z cut the object into four sectors, and height plays no
    // part. A point straight along +x gives 0, +z gives 1, -z gives 2 and -x gives 3. Points
    // exactly on a diagonal fail the strict test for it.
    int quadrant = 0;
    if (local_point->x < local_point->z) {
        quadrant |= 1;
    }
    if (local_point->x < -local_point->z) {
        quadrant |= 2;
    }
    return quadrant;
}

float shield_apply_damage(object *objp, int quadrant, float damage)
{
    // Only the machine that decides damage drains shields.
    if (game_is_multiplayer() && !multi_is_server()) {
        return damage;
    }
    // The hull (-1) and anything else outside the four quadrants absorbs
    // nothing.
    if (!objp || quadrant < 0 || quadrant >= 4) {
        return damage;
    }
    if (const ship *shipp = ship_of_object(objp)) {
        if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
            // Recorded before the drain, so the AI learns the struck quadrant even when it was
            // already empty.
            Ai_info[shipp->ai_index].hit_quadrant = quadrant;
        }
    }
    float *q = &objp->shield_quadrant[quadrant];
    *q -= damage;
    if (*q < 0.0f) {
        // Example: a quadrant at 30 taking 50 goes to -20, is set to 0, and 20 is returned for the
        // hull.
        const float left = -*q;
        *q = 0.0f;
        return left;
    }
    return 0.0f;
}

// ---------------------------------------------------------------- transfer between quadrants

// Game sound of a shield transfer.
#define SHIELD_SND_XFER 43

static void shield_play_xfer()
{
    if (Snds && SHIELD_SND_XFER < Num_game_sounds) {
        snd_play(&Snds[SHIELD_SND_XFER], 0.0f, 1.0f, 1, false);
    }
}

void shield_equalize_quadrants(object *objp, player *pl)
{
    if (!objp || !pl || objp->type != OBJ_SHIP || (objp->flags & OBJ_FLAG_NO_SHIELDS)) {
        return;
    }
    const float *q = objp->shield_quadrant;
    float total = q[0] + q[1] + q[2] + q[3];
    const bool all_equal = q[0] == q[1] && q[1] == q[2] && q[2] == q[3];
    // Equal or empty quadrants neither cost anything nor start the free window.
    if (!all_equal && total != 0.0f) {
        const int t = pl->shield_equalize_timer;
        // Uses inside the window are free but do not extend it, so the first one after it runs out
        // pays again. A stamp more than 1100 ms ahead is not accepted as a window.
        const bool free_window = timestamp_is_set(t) && !timestamp_passed(t) && timestamp_until(t) <= 1100;
        if (!free_window) {
            // Example: quadrants of 100, 100, 100 and 0 total 300; a paid use leaves 294, or 73.5
            // each.
            total *= 0.98f;
            pl->shield_equalize_timer = timestamp(1000);
        }
        obj_set_shield_strength(objp, total);
    }
    if (objp == player_obj) {
        shield_play_xfer();
    }
}

void shield_augment_quadrant(object *objp, int quadrant)
{
    if (!objp || objp->type != OBJ_SHIP || quadrant < 0 || quadrant > 3) {
        return;
    }
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    float *q = objp->shield_quadrant;
    const float m = obj_get_max_shield_quad(objp);
    float add = 0.083f * shipp->ship_max_shield_strength;
    // Trims the amount to the room left: at 90 of 100 only 10 are asked for.
    if (q[quadrant] + add > m) {
        add = m - q[quadrant];
    }
    // A quadrant already above its maximum gives nothing away.
    if (add <= 0.0f) {
        return;
    }
    // Comes before the look at the other quadrants, so the sound is heard even when they have
    // nothing to give.
    shield_play_xfer();
    float others = 0.0f;
    for (int i = 0; i < 4; i++) {
        if (i != quadrant) {
            others += q[i];
        }
    }
    if (others <= 0.0f) {
        return;
    }
    // Each other quadrant gives the same fraction of what it holds. With a ship maximum of 400,
    // add is 33.2; three others at 80 total 240, so f is about 0.138 and each gives about 11.07.
    // If they held only 20 in total, the limit of 1 hands over all 20 and keeps them from going
    // negative.
    const float f = std::min(add / others, 1.0f);
    for (int i = 0; i < 4; i++) {
        if (i == quadrant) {
            continue;
        }
        const float gift = f * q[i];
        q[i] -= gift;
        // The limit catches rounding in the three additions, which could otherwise end slightly
        // above the quadrant's maximum.
        q[quadrant] = std::min(q[quadrant] + gift, m);
    }
}
