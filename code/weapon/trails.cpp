// Trails: point rings aged each frame and drawn as one fading strip each.

#include "weapon/trails.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "weapon/weapon_internal.h"

#include <string.h>

// Keeps a linked list of trails, each a ring of points whose val runs from 0 when new to past 1
// when faded, and draws each as a strip facing the viewer. The owner creates a trail, adds or
// moves points as its stamp elapses, and finally marks it dead. trail_move_all ages the points and
// frees a dead trail once none is live, so the owner must drop its pointer after
// trail_object_died.
trail *Trail_list = nullptr;
int Num_trails = 0;

// The strip buffer: one pair per point but the last plus the tip.
#define TRAIL_MAX_VERTS 256
#define TRAIL_TMAP_FLAGS \
    (TMAP_FLAG_TEXTURED | TMAP_FLAG_RGB | TMAP_FLAG_GOURAUD | TMAP_FLAG_ALPHA | TMAP_HTL_3D_UNLIT | TMAP_FLAG_TRISTRIP)

static vertex Trail_verts[TRAIL_MAX_VERTS + 1];
static vertex *Trail_vert_list[TRAIL_MAX_VERTS];

static int trail_prev_slot(int n)
{
    return n == 0 ? TRAIL_MAX_POINTS - 1 : n - 1;
}

// Callers must accept null, which they get on a standalone server or with weapon trails switched
// off. The zeroed record has head equal to tail, which means an empty ring.
trail *trail_create(const trail_params *params)
{
    if (game_is_standalone() || !Detail.weapon_trails) {
        return nullptr;
    }
    trail *trailp = (trail *)mem_alloc(sizeof(trail));
    memset(trailp, 0, sizeof(trail));
    trailp->info = *params;
    trailp->next_point_stamp = timestamp(params->stamp);
    trailp->next = Trail_list;
    Trail_list = trailp;
    Num_trails++;
    return trailp;
}

void trail_add_segment(trail *trailp, const vec3d *pos)
{
    const int next = trailp->head;
    trailp->head = (trailp->head + 1) % TRAIL_MAX_POINTS;
    // head is the next slot to write and tail the oldest point. When they meet, the oldest point
    // is given up, because equal indexes would read as empty; the ring thus holds one point less
    // than its slots.
    if (trailp->head == trailp->tail) {
        trailp->tail = (trailp->tail + 1) % TRAIL_MAX_POINTS;
    }
    trailp->pos[next] = *pos;
    trailp->val[next] = 0.0f;
}

// Moves the newest point without resetting its age. It needs a point added earlier: on an empty
// ring this slot is not among the live ones.
void trail_set_segment(trail *trailp, const vec3d *pos)
{
    trailp->pos[trail_prev_slot(trailp->head)] = *pos;
}

// Does not rearm itself: it stays true until trail_set_stamp is called.
bool trail_stamp_elapsed(const trail *trailp)
{
    return timestamp_is_set(trailp->next_point_stamp) && timestamp_passed(trailp->next_point_stamp);
}

void trail_set_stamp(trail *trailp)
{
    trailp->next_point_stamp = timestamp(trailp->info.stamp);
}

void trail_object_died(trail *trailp)
{
    if (trailp) {
        trailp->object_is_dead = 1;
    }
}

void trail_init()
{
    // Trails of an earlier level are normally freed at its close; any left
    // over go now rather than leak.
    trail_free_all();
}

void trail_free_all()
{
    trail *trailp = Trail_list;
    while (trailp) {
        trail *next = trailp->next;
        mem_free(trailp);
        trailp = next;
    }
    Trail_list = nullptr;
    Num_trails = 0;
}

void trail_move_all(float frametime)
{
    trail *prev = nullptr;
    trail *trailp = Trail_list;
    while (trailp) {
        trail *next = trailp->next;
        int live = 0;
        if (trailp->tail != trailp->head) {
            // With a max_life of 2 s, a frame of 0.05 s adds 0.025, so a point lasts about 40
            // frames. Without a positive max_life the step of 2 fades it at once.
            const float step = trailp->info.max_life > 0.0f ? frametime / trailp->info.max_life : 2.0f;
            int n = trailp->head;
            do {
                n = trail_prev_slot(n);
                trailp->val[n] += step;
                if (trailp->val[n] <= 1.0f) {
                    live++;
                }
            } while (n != trailp->tail);
        }
        // Both conditions are needed: a dead object's trail fades out first, and a living object's
        // trail is kept even when empty, as points may still be added.
        if (live == 0 && trailp->object_is_dead) {
            if (prev) {
                prev->next = next;
            } else {
                Trail_list = next;
            }
            mem_free(trailp);
            Num_trails--;
        } else {
            prev = trailp;
        }
        trailp = next;
    }
}

// Whether the trail is one of the player's contrails while the view looks
// up, left or right from the cockpit: they would streak across the view.
static bool trail_is_hidden_contrail(const trail *trailp)
{
    if (!Player_ship || !(Viewer_mode & (VM_LOOK_UP | VM_LOOK_LEFT | VM_LOOK_RIGHT))) {
        return false;
    }
    for (int i = 0; i < MAX_SHIP_TRAIL_HANDLES; i++) {
        if (Player_ship->trail_handles[i] == trailp) {
            return true;
        }
    }
    return false;
}

static void trail_side_points(vertex *top, vertex *bottom, const vec3d *pos, const vec3d *dir, float width)
{
    vec3d to_eye;
    vec3d side;
    vec3d_sub(&to_eye, &r3d_eye_position, pos);
    vec3d_normalize_quiet(&to_eye);
    // The side vector is perpendicular to both the trail and the line to the eye, which turns the
    // strip's flat face to the viewer.
    vec3d_cross(&side, dir, &to_eye);
    vec3d_normalize_quiet(&side);

    vec3d top_pos = *pos;
    vec3d bottom_pos = *pos;
    vec3d_add_scaled(&top_pos, &side, width * 0.5f);
    vec3d_sub_scaled(&bottom_pos, &side, width * 0.5f);
    if (Cmdline_nohtl) {
        r3d_rotate_vertex(top, &top_pos);
        r3d_rotate_vertex(bottom, &bottom_pos);
    } else {
        r3d_transfer_vertex(top, &top_pos);
        r3d_transfer_vertex(bottom, &bottom_pos);
    }
}

static void trail_draw(trail *trailp)
{
    if (trailp->tail == trailp->head || trail_is_hidden_contrail(trailp)) {
        return;
    }

    // The live points, newest first, up to the first faded one.
    int slots[TRAIL_MAX_POINTS];
    int n = 0;
    int k = trailp->head;
    do {
        k = trail_prev_slot(k);
        // All points age by the same step, so everything behind the first faded one is at least as
        // old and can be skipped.
        if (trailp->val[k] > 1.0f) {
            break;
        }
        slots[n++] = k;
    } while (k != trailp->tail);
    if (n <= 1) {
        return;
    }

    const trail_params *ti = &trailp->info;
    int nverts = 0;
    for (int i = 0; i < n; i++) {
        const vec3d *p = &trailp->pos[slots[i]];
        const float t = trailp->val[slots[i]];
        const float w = ti->start_width + (ti->end_width - ti->start_width) * t;

        vec3d dir;
        // The newest point has no newer neighbour and borrows the direction from the older one.
        // Both forms point toward the newer end; a reversed one would swap top and bottom and
        // twist the strip.
        if (i == 0) {
            vec3d_sub(&dir, p, &trailp->pos[slots[1]]);
        } else {
            vec3d_sub(&dir, &trailp->pos[slots[i - 1]], p);
        }
        vec3d_normalize_quiet(&dir);

        vertex top = {};
        vertex bottom = {};
        trail_side_points(&top, &bottom, p, &dir, w);

        if (i < n - 1) {
            // A pair takes the brightness of the next older point.
            const float t_next = trailp->val[slots[i + 1]];
            // The fade goes into the colour while alpha stays 255. Alphas from 1 to 0 with t_next
            // 0.5 give 127.
            const ubyte b = (ubyte)(int)((ti->start_alpha + t_next * (ti->end_alpha - ti->start_alpha)) * 255.0f);
            top.u = (float)(i + 1);
            top.v = 1.0f;
            bottom.u = (float)(i + 1);
            bottom.v = 0.0f;
            top.r = top.g = top.b = b;
            bottom.r = bottom.g = bottom.b = b;
            top.a = bottom.a = 255;
            Trail_verts[nverts] = top;
            Trail_vert_list[nverts] = &Trail_verts[nverts];
            nverts++;
            Trail_verts[nverts] = bottom;
            Trail_vert_list[nverts] = &Trail_verts[nverts];
            nverts++;
        } else {
            // The midpoint of the last pair is the point itself.
            vertex tip = {};
            if (Cmdline_nohtl) {
                r3d_rotate_vertex(&tip, p);
            } else {
                r3d_transfer_vertex(&tip, p);
            }
            // The last pair has u of n - 1, so the texture runs on evenly into the tip, which is
            // black to end the fade.
            tip.u = (float)n;
            tip.v = 0.5f;
            tip.r = tip.g = tip.b = 0;
            tip.a = 255;
            Trail_verts[nverts] = tip;
            Trail_vert_list[nverts] = &Trail_verts[nverts];
            nverts++;
        }
    }

    // n is at most 127, so the strip never exceeds 253 vertices.
    gr_screen.gf_set_bitmap(ti->bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    r3d_draw_poly(nverts, Trail_vert_list, TRAIL_TMAP_FLAGS);
}

void trail_render_all()
{
    if (!Detail.weapon_trails) {
        return;
    }
    for (trail *trailp = Trail_list; trailp; trailp = trailp->next) {
        trail_draw(trailp);
    }
}
