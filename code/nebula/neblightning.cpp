// Lightning storms: "lightning.tbl", the storm's random batches of bolts
// between poof cells, bolt trees by midpoint displacement from a fixed node
// pool, and their drawing with flash, thunder and pulse.

#include "nebula/neblightning.h"
#include "nebula/neblightning_internal.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "math/floating.h"
#include "nebula/neb.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <cstring>

// Makes, ages and draws the lightning of a nebula mission. The table is read first, then
// lightning_level_init empties slots and pool, and only after that can lightning_select_storm pick
// a storm, since both earlier steps clear it. Each frame lightning_storm_frame checks whether a
// batch is due, and storm_bolt turns pairs of poof cells into calls of lightning_bolt_create,
// which grows a node tree and claims a slot. lightning_render_all ages the live bolts, draws their
// trees and passes what was gathered while drawing to bolt_effects. The Make_ and Draw_ variables
// carry the state of the one bolt in hand, so neither making nor drawing can be nested.
bolt_type Bolt_types[LIGHTNING_MAX_BOLT_TYPES + 1];
// Counts the usable entries read from the table. The entry at DEBUG_BOLT is not part of this
// count, so valid_type accepts it separately.
int Num_bolt_types = 0;
storm_type Lightning_storm_types[LIGHTNING_MAX_STORM_TYPES];
int Num_storm_types = 0;
// Points into Lightning_storm_types and owns nothing; null means no storm, which stops both new
// batches and the drawing of live bolts.
storm_type *Storm = nullptr;
// Timestamp of the next batch: -1 means not scheduled yet, 0 a stamp that never comes due.
int Storm_next_strike = -1;
bolt Bolts[LIGHTNING_MAX_BOLTS];
static bolt_node Bolt_nodes[LIGHTNING_MAX_NODES];
// Kept in step by node_take and node_give_back; free_node_count derives the free nodes from it
// without walking the list.
int Num_bolt_nodes_used = 0;
float Lightning_intensity = 1.0f;

// Thunder: one of two game sounds.
#define LIGHTNING_SND_THUNDER_1 180
#define LIGHTNING_SND_THUNDER_2 181
// How often a storm redraws a bolt whose two cells coincide before it gives
// the bolt up (one slice per axis has only one cell).
#define LIGHTNING_CELL_REDRAWS 8

namespace {

// The pool: a free list (singly linked through next) and a used ring.
bolt_node *Free_nodes = nullptr;
// The ring closes on this sentinel, so linking and unlinking a node needs no test for an empty
// list or for either end.
bolt_node Used_nodes;  // sentinel of the used ring

// While a bolt is made.
const bolt_type *Make_type = nullptr;
// generate aims every branch at a circle around Make_strike, whichever part of the bolt it is
// splitting at the time.
vec3d Make_start, Make_strike;
float Make_length = 0.0f;
matrix Make_orient;

// While a bolt is drawn.
const bolt_type *Draw_type = nullptr;
float Draw_alpha_sides = 0.0f;
float Draw_alpha_glow = 0.0f;
// Smallest quick distance from the eye to a node measured during drawing; it sets the thunder's
// volume.
float Draw_nearest = 0.0f;
// Sums of the on-screen vertex positions; divided by Draw_screen_count they give the bolt's
// average place on the screen.
float Draw_screen_x = 0.0f;
float Draw_screen_y = 0.0f;
int Draw_screen_count = 0;

// Takes back every node at once without looking at the bolts, so any head still held by a bolt
// would dangle; the caller has to clear the slots as well. It must have run before the first bolt
// is made, because until then the free list is empty although the count says otherwise.
void pool_reset()
{
    Free_nodes = nullptr;
    // Running backwards leaves node 0 at the front of the free list.
    for (int i = LIGHTNING_MAX_NODES - 1; i >= 0; i--) {
        Bolt_nodes[i] = bolt_node();
        Bolt_nodes[i].next = Free_nodes;
        Free_nodes = &Bolt_nodes[i];
    }
    Used_nodes.next = Used_nodes.prev = &Used_nodes;
    Num_bolt_nodes_used = 0;
}

// Moves a node from the free list into the used ring with its tree links cleared; null when the
// list is empty.
bolt_node *node_take(const vec3d *pos)
{
    bolt_node *n = Free_nodes;
    if (!n) {
        return nullptr;
    }
    Free_nodes = n->next;
    n->pos = *pos;
    n->back = nullptr;
    n->links[0] = n->links[1] = nullptr;
    n->next = Used_nodes.next;
    n->prev = &Used_nodes;
    Used_nodes.next->prev = n;
    Used_nodes.next = n;
    Num_bolt_nodes_used++;
    return n;
}

// Unlinks the node from the ring only. Neighbours in the tree that still point at it are the
// caller's business, so their links must be moved or dropped as well.
void node_give_back(bolt_node *n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
    n->links[0] = n->links[1] = n->back = nullptr;
    n->prev = nullptr;
    n->next = Free_nodes;
    Free_nodes = n;
    Num_bolt_nodes_used--;
}

// Gives back a chain with its branches.
void free_tree(bolt_node *node)
{
    while (node) {
        // The successor is saved first because node_give_back clears the links.
        bolt_node *next = node->links[0];
        if (node->links[1]) {
            free_tree(node->links[1]);
        }
        node_give_back(node);
        node = next;
    }
}

int free_node_count()
{
    return LIGHTNING_MAX_NODES - Num_bolt_nodes_used;
}

bool valid_type(int type)
{
    // An unknown bolt name is stored in a storm as -1 and is turned away here.
    return (type >= 0 && type < Num_bolt_types) || type == DEBUG_BOLT;
}

bool full_nebula()
{
    return neb2_mission_full_nebula();
}

// The segment from start to end, split down to max_depth; false (with every
// node taken here given back) when the pool runs out.
bool generate(const vec3d *start, const vec3d *end, float depth, float max_depth, bool branch, bolt_node **first,
              bolt_node **last)
{
    const float d = vec3d_dist_quick(start, end);
    // The main chain comes in with max_depth 4 and stops splitting at depth 5, which gives at most
    // 32 segments and 33 nodes. A branch comes in with 2 and gives at most 8 segments and 9 nodes.
    // Pieces shorter than 0.3 end earlier.
    if (d < 0.3f || depth > max_depth) {
        // Testing for both nodes at once means neither node_take can return null, and a failure
        // here has nothing to give back.
        if (free_node_count() < 2) {
            return false;
        }
        bolt_node *a = node_take(start);
        bolt_node *b = node_take(end);
        a->links[0] = b;
        b->back = a;
        *first = a;
        *last = b;
        return true;
    }

    vec3d mid;
    vec3d_avg(&mid, start, end);

    bolt_node *branch_first = nullptr;
    // Each split of the main chain may grow one branch, with b_rand as its chance; the branch flag
    // is passed down the recursion, so branches never branch themselves.
    if (!branch && rand_float01() <= Make_type->b_rand) {
        vec3d tip;
        // The tip is first picked on a circle around the strike point, with radius b_scale times
        // the bolt's length, and then drawn in towards the midpoint. With b_shrink 0.5 the branch
        // covers half the way to the picked point.
        vec3d_rand_point_on_circle(&tip, &Make_strike, &Make_orient, Make_type->b_scale * Make_length, 0);
        vec3d towards;
        vec3d_sub(&towards, &tip, &mid);
        vec3d_scale_add(&tip, &mid, &towards, Make_type->b_shrink);
        bolt_node *branch_last = nullptr;
        if (!generate(&mid, &tip, 0.0f, 2.0f, true, &branch_first, &branch_last)) {
            return false;
        }
    }

    // Moves the midpoint by up to 0.15 of the segment's quick distance on each axis, so a piece
    // 100 long shifts by at most 15. The branch was grown before this and starts at the unmoved
    // midpoint; render_tree bridges that gap by drawing a segment from the joint to the branch's
    // first node.
    mid.x += (rand_float01() - 0.5f) * d * 0.3f;
    mid.y += (rand_float01() - 0.5f) * d * 0.3f;
    mid.z += (rand_float01() - 0.5f) * d * 0.3f;

    bolt_node *a_first = nullptr, *a_last = nullptr, *b_first = nullptr, *b_last = nullptr;
    if (!generate(start, &mid, depth + 1.0f, max_depth, branch, &a_first, &a_last)) {
        // The branch is not linked to anything yet, so it has to be freed here or its nodes would
        // be lost until the next pool_reset.
        if (branch_first) {
            free_tree(branch_first);
        }
        return false;
    }
    if (!generate(&mid, end, depth + 1.0f, max_depth, branch, &b_first, &b_last)) {
        free_tree(a_first);
        if (branch_first) {
            free_tree(branch_first);
        }
        return false;
    }

    // Both halves made their own node at the midpoint. The first half's last node takes over the
    // successor of the second half's first node, and the duplicate goes back to the pool. That
    // duplicate is a chain's start, which never carries a branch, so only links[0] needs moving.
    a_last->links[0] = b_first->links[0];
    if (a_last->links[0]) {
        a_last->links[0]->back = a_last;
    }
    b_first->links[0] = nullptr;
    node_give_back(b_first);
    if (branch_first) {
        // The joint's side link is still free here, because a branch is only ever hung on the
        // joint of the split that grew it.
        a_last->links[1] = branch_first;
        branch_first->back = a_last;
    }
    *first = a_first;
    *last = b_last;
    return true;
}

// Moves every node of the main chain within the bolt's noise circle.
void jitter_chain(const bolt *b)
{
    const bolt_type *bt = &Bolt_types[(int)b->type];
    vec3d dir;
    vec3d_sub(&dir, &b->strike, &b->start);
    const float length = vec3d_mag(&dir);
    matrix orient;
    matrix_from_vectors(&orient, &dir, nullptr, nullptr);
    for (bolt_node *n = b->head; n; n = n->links[0]) {
        // Scaled by the straight length from start to strike: b_noise 0.03 on a bolt 500 long lets
        // a node move up to 15.
        const float radius = rand_float_range(0.0f, length * bt->b_noise);
        vec3d moved;
        vec3d_rand_point_on_circle(&moved, &n->pos, &orient, radius, 0);
        n->pos = moved;
    }
}

// The three vertices around a node and its glow pair.
struct cross_section {
    vertex v[3];
    vertex glow[2];
};

// A world point as a vertex of the current path, with its screen position
// counted when it falls inside the screen.
void make_vertex(vertex *out, const vec3d *pos, bool counted)
{
    vertex rotated;
    r3d_rotate_vertex(&rotated, pos);
    if (Cmdline_nohtl) {
        *out = rotated;
    } else {
        *out = vertex();
        r3d_transfer_vertex(out, pos);
    }
    if (!counted) {
        return;
    }
    // Projects a copy, so the vertex handed back for drawing is not altered by the screen count.
    vertex projected = rotated;
    r3d_project_vertex(&projected);
    if (projected.flags & PF_OVERFLOW) {
        return;
    }
    if (projected.sx >= 0.0f && projected.sx < (float)gr_screen.max_w && projected.sy >= 0.0f &&
        projected.sy < (float)gr_screen.max_h) {
        Draw_screen_x += projected.sx;
        Draw_screen_y += projected.sy;
        Draw_screen_count++;
    }
}

void make_section(cross_section *cs, const bolt_node *node, const matrix *frame, const vec3d *seg_dir, float width,
                  bool pinched)
{
    // The offsets form a triangle across the bolt. The normal ones are multiplied by the width,
    // while the pinched ones are plain world units, so a bolt tapers to the same tiny tip however
    // wide it is.
    static const float normal_offsets[3][2] = {{-1.0f, 0.0f}, {1.0f, 0.7f}, {1.0f, -0.7f}};
    static const float pinched_offsets[3][2] = {{-0.05f, 0.0f}, {0.05f, 0.035f}, {0.05f, -0.035f}};
    for (int i = 0; i < 3; i++) {
        const float ox = pinched ? pinched_offsets[i][0] : normal_offsets[i][0] * width;
        const float oy = pinched ? pinched_offsets[i][1] : normal_offsets[i][1] * width;
        vec3d p = node->pos;
        vec3d_add_scaled(&p, &frame->rvec, ox);
        vec3d_add_scaled(&p, &frame->uvec, oy);
        make_vertex(&cs->v[i], &p, true);
    }

    vec3d to_eye;
    vec3d_sub(&to_eye, &r3d_eye_position, &node->pos);
    vec3d_normalize_quiet(&to_eye);
    vec3d across;
    // Square to both the segment and the line to the eye, so the flat glow strip faces the viewer.
    vec3d_cross(&across, seg_dir, &to_eye);
    vec3d_normalize_quiet(&across);
    // The glow reaches 3 widths to each side, 6 units for a width of 2; at a pinched end it is
    // 0.25 whatever the width.
    const float half_glow = (pinched ? 0.5f : 6.0f * width) * 0.5f;
    for (int side = 0; side < 2; side++) {
        vec3d p = node->pos;
        vec3d_add_scaled(&p, &across, side == 0 ? -half_glow : half_glow);
        // b_add shifts the glow towards the eye, away from the bolt's own faces.
        vec3d_add_scaled(&p, &to_eye, Draw_type->b_add);
        make_vertex(&cs->glow[side], &p, false);
    }
}

// The cross-sections of n (always) and m (when wanted) in the frame that
// points from n to m.
void segment_verts(const bolt_node *n, const bolt_node *m, float width, bool n_pinched, cross_section *n_cs,
                   bool m_pinched, cross_section *m_cs)
{
    vec3d dir;
    vec3d_sub(&dir, &m->pos, &n->pos);
    // Coinciding nodes, or a lone node measured against itself, have no direction; a fixed one
    // keeps the frame valid.
    if (vec3d_mag(&dir) <= 0.0f) {
        dir = vec3d{0.0f, 0.0f, 1.0f};
    }
    vec3d_normalize_quiet(&dir);
    matrix frame;
    matrix_from_vectors(&frame, &dir, nullptr, nullptr);
    const float d = vec3d_dist_quick(&n->pos, &r3d_eye_position);
    if (d < Draw_nearest) {
        Draw_nearest = d;
    }
    if (n_cs) {
        make_section(n_cs, n, &frame, &dir, width, n_pinched);
    }
    if (m_cs) {
        make_section(m_cs, m, &frame, &dir, width, m_pinched);
    }
}

// Takes the vertices by value because it writes texture coordinates into them, and the same
// cross-section is used by neighbouring faces and by the next segment.
void draw_quad(vertex a, vertex b, vertex c, vertex d, int bitmap, float alpha, const float uv[4][2])
{
    vertex *list[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; i++) {
        list[i]->u = uv[i][0];
        list[i]->v = uv[i][1];
    }
    gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);
    r3d_draw_poly(4, list, TMAP_HTL_3D_UNLIT | TMAP_FLAG_CORRECT | TMAP_FLAG_TEXTURED);
}

void render_segment(const cross_section *a, const cross_section *b)
{
    static const float side_uv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    static const float glow_uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    gr_screen.gf_zbuffer_set(3);
    for (int i = 0; i < 3; i++) {
        // Joins corners 0-1, 1-2 and 2-0, making a three-sided tube that is left open at its ends.
        const int j = (i + 1) % 3;
        draw_quad(a->v[i], a->v[j], b->v[j], b->v[i], Draw_type->texture, Draw_alpha_sides, side_uv);
    }
    draw_quad(a->glow[0], a->glow[1], b->glow[1], b->glow[0], Draw_type->glow, Draw_alpha_glow, glow_uv);
}

// Draws the segments from this node onwards. The given section is the one the previous segment
// ended on; reusing it makes neighbouring segments meet without a gap. Only the root of the tree
// comes in without one and gets a pinched section of its own.
void render_tree(const bolt_node *node, float width, const cross_section *given)
{
    cross_section cur;
    if (given) {
        cur = *given;
    } else {
        const bolt_node *toward = node->links[0] ? node->links[0] : node;
        segment_verts(node, toward, width, true, &cur, false, nullptr);
    }

    if (node->links[1]) {
        const bolt_node *b = node->links[1];
        cross_section here, there;
        // A branch has half the width and its own section at the joint, turned along the branch.
        // Its far end is pinched here only if it is also the branch's last node; otherwise the
        // recursion goes on from that section.
        segment_verts(node, b, width * 0.5f, false, &here, b->links[0] == nullptr, &there);
        render_segment(&here, &there);
        if (b->links[0]) {
            render_tree(b, width * 0.5f, &there);
        }
    }

    const bolt_node *n = node->links[0];
    if (!n) {
        return;
    }
    cross_section next;
    if (!n->links[0]) {
        segment_verts(node, n, width, false, nullptr, true, &next);
        render_segment(&cur, &next);
        return;
    }
    // The section at n is turned along the segment that follows it, since that is where the next
    // call starts.
    segment_verts(n, n->links[0], width, false, &next, false, nullptr);
    render_segment(&cur, &next);
    render_tree(n, width, &next);
}

// Flash, thunder and pulse of a bolt that was just drawn.
void bolt_effects(bolt *b)
{
    const bolt_type *bt = &Bolt_types[(int)b->type];
    if (!b->first_frame) {
        return;
    }
    // Cleared before the screen test, so a bolt out of view in the first drawn frame of a strike
    // gives no flash, thunder or pulse later in that strike.
    b->first_frame = false;
    if (Draw_screen_count <= 0) {
        return;
    }
    const float ax = Draw_screen_x / (float)Draw_screen_count;
    const float ay = Draw_screen_y / (float)Draw_screen_count;
    const float half_w = (float)gr_screen.max_w * 0.5f;
    const float dx = ax - half_w;
    const float dy = ay - (float)gr_screen.max_h * 0.5f;
    const float r = sqrtf(dx * dx + dy * dy);
    // The flash fades with the distance from the screen's centre: on a screen 1024 wide, a bolt
    // averaging 256 pixels off centre adds half of b_bright, and from 512 on it adds nothing.
    if (r < half_w) {
        const float flash = (1.0f - r / half_w) * bt->b_bright;
        game_flash_add(flash, flash, flash);
    }
    // lightning_render_all sets first_frame again for every strike, so each strike can flash, but
    // thunder and pulse belong to the first one, while no strike has been used up.
    if (b->strikes_left != bt->b_strikes) {
        return;
    }
    float volume;
    if (Draw_nearest < 40.0f) {
        volume = 1.0f;
    } else if (Draw_nearest <= 400.0f) {
        // Falls off linearly, so a bolt whose nearest node is 200 away plays at half volume.
        volume = 1.0f - Draw_nearest / 400.0f;
    } else {
        volume = 0.0f;
    }
    const int sound = rand_float01() >= 0.5f ? LIGHTNING_SND_THUNDER_1 : LIGHTNING_SND_THUNDER_2;
    if (Snds && sound < Num_game_sounds) {
        snd_play(&Snds[sound], 0.0f, volume, 2);
    }
    if (bt->emp_intensity > 0.0f) {
        emp_apply_area(&b->midpoint, 0.0f, vec3d_dist(&b->start, &b->strike), bt->emp_intensity, bt->emp_time);
    }
}

// ---------------------------------------------------------------- table

// Reads one "$Bolt:" entry; false when its strike values cannot work.
bool parse_bolt(bolt_type *bt)
{
    *bt = bolt_type();
    // The fields must stand in exactly this order; a missing one aborts the whole table through
    // the exception caught in lightning_parse_table.
    stuff_string(bt->name, STUFF_NAME, LIGHTNING_NAME_LEN);
    required_string("+b_scale:");
    stuff_float(&bt->b_scale);
    required_string("+b_shrink:");
    stuff_float(&bt->b_shrink);
    required_string("+b_poly_pct:");
    stuff_float(&bt->b_poly_pct);
    required_string("+b_rand:");
    stuff_float(&bt->b_rand);
    required_string("+b_add:");
    stuff_float(&bt->b_add);
    required_string("+b_strikes:");
    stuff_int(&bt->b_strikes);
    required_string("+b_lifetime:");
    stuff_int(&bt->b_lifetime);
    required_string("+b_noise:");
    stuff_float(&bt->b_noise);
    required_string("+b_emp:");
    stuff_float(&bt->emp_intensity);
    stuff_float(&bt->emp_time);
    char texture[LIGHTNING_NAME_LEN];
    char glow[LIGHTNING_NAME_LEN];
    required_string("+b_texture:");
    stuff_string(texture, STUFF_NAME, LIGHTNING_NAME_LEN);
    required_string("+b_glow:");
    stuff_string(glow, STUFF_NAME, LIGHTNING_NAME_LEN);
    required_string("+b_bright:");
    stuff_float(&bt->b_bright);
    bt->texture = bt->glow = -1;
    // A strike lasts lifetime / strikes milliseconds.
    if (bt->b_strikes < 1 || bt->b_lifetime < 0) {
        Warning("Lightning bolt '%s' has %d strikes over %d ms; it is not used.\n", bt->name, bt->b_strikes,
                bt->b_lifetime);
        return false;
    }
    // An entry beyond the limit is still read to its end so that parsing can go on, but the caller
    // drops it, so its bitmaps are not loaded.
    if (Num_bolt_types < LIGHTNING_MAX_BOLT_TYPES) {
        bt->texture = bm_load(texture);
        bt->glow = bm_load(glow);
    }
    return true;
}

// Compares names exactly, case included. Only types already read can be found, which is why the
// bolts come before the storms in the table.
int find_bolt_type(const char *name)
{
    for (int i = 0; i < Num_bolt_types; i++) {
        if (strcmp(Bolt_types[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

void parse_storm(storm_type *st)
{
    *st = storm_type();
    stuff_string(st->name, STUFF_NAME, LIGHTNING_NAME_LEN);
    int bolts_read = 0;
    while (optional_string("+bolt:")) {
        char name[LIGHTNING_NAME_LEN];
        stuff_string(name, STUFF_NAME, LIGHTNING_NAME_LEN);
        if (bolts_read < LIGHTNING_MAX_STORM_BOLTS) {
            st->bolt_types[st->num_bolt_types++] = (signed char)find_bolt_type(name);
        } else {
            int precedence;
            required_string("+bolt_prec:");
            stuff_int(&precedence);
        }
        bolts_read++;
    }
    required_string("+flavor:");
    stuff_float(&st->flavor.x);
    stuff_float(&st->flavor.y);
    stuff_float(&st->flavor.z);
    required_string("+random_freq:");
    stuff_int(&st->min_time);
    stuff_int(&st->max_time);
    required_string("+random_count:");
    stuff_int(&st->min_count);
    stuff_int(&st->max_count);
}

// One bolt of a storm batch.
void storm_bolt()
{
    const int slices = Neb2_slices < 1 ? 1 : (Neb2_slices > NEB2_MAX_SLICES ? NEB2_MAX_SLICES : Neb2_slices);
    int c[6];
    bool found = false;
    for (int attempt = 0; attempt < LIGHTNING_CELL_REDRAWS && !found; attempt++) {
        for (int &v : c) {
            v = (int)rand_float_range(0.0f, (float)slices);
        }
        // (2,2,2) is the middle cell of a grid of five, and the grid is kept around the eye. Start
        // and strike get different replacements, so two middle draws become (4,0,2) and (0,4,2)
        // and still make a bolt. The test for equal cells has to follow both replacements.
        if (c[0] == 2 && c[1] == 2 && c[2] == 2) {
            c[0] = 4;
            c[1] = 0;
            c[2] = 2;
        }
        if (c[3] == 2 && c[4] == 2 && c[5] == 2) {
            c[3] = 0;
            c[4] = 4;
            c[5] = 2;
        }
        found = !(c[0] == c[3] && c[1] == c[4] && c[2] == c[5]);
    }
    if (!found) {
        return;
    }
    const vec3d start = Neb2_grid[c[0]][c[1]][c[2]].pos;
    vec3d strike = Neb2_grid[c[3]][c[4]][c[5]].pos;

    if (Storm->flavor.x != 0.0f || Storm->flavor.y != 0.0f || Storm->flavor.z != 0.0f) {
        vec3d d;
        vec3d_sub(&d, &strike, &start);
        const float length = vec3d_mag(&d);
        vec3d f = Storm->flavor;
        // The flavor names an axis, not a sense, so half of the bolts lean the opposite way.
        if (rand_float01() < 0.5f) {
            vec3d_scale(&f, -1.0f);
        }
        const float m = vec3d_mag(&f);
        vec3d d_unit, f_unit, dir;
        vec3d_copy_normalize(&d_unit, &d);
        vec3d_copy_normalize(&f_unit, &f);
        // The flavor's length sets how strongly the bolt is turned: (0,0,500) passes a fraction of
        // 0.5, and 1000 or more passes 1. The strike point is then set at the original length
        // along the new direction and need not lie in a cell any more.
        vec3d_slerp_toward(&dir, &d_unit, &f_unit, m / 1000.0f < 1.0f ? m / 1000.0f : 1.0f);
        vec3d_scale_add(&strike, &start, &dir, length);
    }

    // The last listed type is never drawn (kept as the storms were tuned).
    const int pick = (int)rand_float_range(0.0f, (float)(Storm->num_bolt_types - 1));
    lightning_bolt_create(Storm->bolt_types[pick], &start, &strike);
}

}  // namespace

void lightning_init()
{
    lightning_parse_table("lightning.tbl");
}

void lightning_parse_table(const char *filename)
{
    Num_bolt_types = 0;
    Num_storm_types = 0;
    // Storm points into the array that is about to be refilled.
    Storm = nullptr;
    try {
        read_file_text(filename, CF_TYPE_TABLES);
        reset_parse();
        required_string("#Bolts begin");
        while (!optional_string("#Bolts end")) {
            required_string("$Bolt:");
            bolt_type bt;
            // The entry is read into a local first, so one that aborts halfway is never counted.
            if (parse_bolt(&bt) && Num_bolt_types < LIGHTNING_MAX_BOLT_TYPES) {
                Bolt_types[Num_bolt_types++] = bt;
            }
        }
        // The console commands edit this copy, so the table's first type stays as it was read.
        Bolt_types[DEBUG_BOLT] = Bolt_types[0];

        required_string("#Storms begin");
        while (!optional_string("#Storms end")) {
            required_string("$Storm:");
            storm_type st;
            parse_storm(&st);
            if (Num_storm_types < LIGHTNING_MAX_STORM_TYPES) {
                Lightning_storm_types[Num_storm_types++] = st;
            }
        }
    } catch (const parse_abort_exception &abort) {
        // Whatever was read before the abort stays usable, so the debug bolt still needs its copy.
        // An unreadable file passes without a warning.
        Bolt_types[DEBUG_BOLT] = Bolt_types[0];
        if (abort.code != PARSE_ABORT_FILE_UNREADABLE) {
            Warning(PARSE_ABORT_MESSAGE, filename, abort.code);
        }
    }
}

void lightning_level_init()
{
    for (bolt &b : Bolts) {
        b = bolt();
        // The heads are dropped without free_tree because pool_reset below reclaims every node;
        // the two steps belong together.
        b.head = nullptr;
        b.life = -1;
        b.used = false;
    }
    pool_reset();
    Storm = nullptr;
    Storm_next_strike = -1;
}

// The name must match exactly, and an unknown one leaves no storm. Storm_next_strike is not
// touched, so a batch already scheduled keeps its time under the new storm.
void lightning_select_storm(const char *name)
{
    Storm = nullptr;
    if (!name) {
        return;
    }
    for (int i = 0; i < Num_storm_types; i++) {
        if (strcmp(Lightning_storm_types[i].name, name) == 0) {
            Storm = &Lightning_storm_types[i];
            return;
        }
    }
}

void lightning_storm_frame()
{
    // Clients make no batches of their own; lightning_bolt_create sends each bolt out from the
    // server.
    if (!full_nebula() || multi_is_client() || !Storm) {
        return;
    }
    if (mission_time < 3 * F1_0) {
        return;
    }
    // The first pass only sets the time, so a storm does not strike at once when it becomes
    // active.
    if (Storm_next_strike == -1) {
        Storm_next_strike = timestamp((int)rand_float_range((float)Storm->min_time, (float)Storm->max_time));
        return;
    }
    if (Storm_next_strike == 0 || !timestamp_passed(Storm_next_strike)) {
        return;
    }
    // The fraction is cut off, so a draw of 4.9 makes 4 bolts.
    int count = (int)rand_float_range((float)Storm->min_count, (float)Storm->max_count);
    // A batch cannot make more bolts than there are slots, whatever the
    // table asks for.
    if (count > LIGHTNING_MAX_BOLTS) {
        count = LIGHTNING_MAX_BOLTS;
    }
    // A storm that names no bolt type makes no bolts.
    if (Storm->num_bolt_types > 0) {
        for (int i = 0; i < count; i++) {
            storm_bolt();
        }
    }
    Storm_next_strike = timestamp((int)rand_float_range((float)Storm->min_time, (float)Storm->max_time));
}

// Does nothing when no slot is free, the type is unknown or the nodes run out. The slot is marked
// used only after the tree is complete, so a failed attempt leaves it available.
void lightning_bolt_create(int type, const vec3d *start, const vec3d *strike)
{
    if (!full_nebula() || !start || !strike) {
        return;
    }
    bolt *b = nullptr;
    for (bolt &slot : Bolts) {
        if (!slot.used) {
            b = &slot;
            break;
        }
    }
    if (!b || !valid_type(type)) {
        return;
    }
    const bolt_type *bt = &Bolt_types[type];
    // Table entries have at least one strike; the console's bolt might not.
    if (bt->b_strikes < 1 || bt->b_lifetime < 0) {
        return;
    }
    b->start = *start;
    b->strike = *strike;
    b->strikes_left = bt->b_strikes;
    b->delay = -1;
    b->type = (signed char)type;
    b->first_frame = true;
    // The lifetime is shared out over the strikes: 150 ms with 3 strikes gives 50 ms each.
    b->life = timestamp(bt->b_lifetime / bt->b_strikes);
    // Equal end points would give a bolt without length or direction, so the strike point is moved
    // before anything is derived from it.
    if (b->start.x == b->strike.x && b->start.y == b->strike.y && b->start.z == b->strike.z) {
        b->strike.z += 150.0f;
    }

    // generate reads these at every depth, so they must be set before it is called.
    Make_type = bt;
    Make_start = b->start;
    Make_strike = b->strike;
    Make_length = vec3d_dist(&b->start, &b->strike);
    vec3d dir;
    vec3d_sub(&dir, &b->strike, &b->start);
    vec3d_scale_add(&b->midpoint, &b->start, &dir, 0.5f);
    matrix_from_vectors(&Make_orient, &dir, nullptr, nullptr);

    bolt_node *first = nullptr, *last = nullptr;
    if (!generate(&b->start, &b->strike, 0.0f, 4.0f, false, &first, &last)) {
        b->head = nullptr;
        return;
    }
    b->head = first;
    b->used = true;
    b->width = Make_length * bt->b_poly_pct;
    if (game_is_multiplayer() && multi_is_server()) {
        // Sends the type and the end points after any shift above, not the random nodes.
        send_nebula_bolt(type, &b->start, &b->strike);
    }
}

void lightning_render_all()
{
    if (!full_nebula() || !Storm) {
        return;
    }
    for (bolt &b : Bolts) {
        if (!b.used) {
            continue;
        }
        // Reading the table again can lower the number of types under a live bolt; its nodes still
        // have to go back to the pool.
        if (!b.head || !valid_type(b.type)) {
            if (b.head) {
                free_tree(b.head);
                b.head = nullptr;
            }
            b.used = false;
            continue;
        }
        if (b.delay != -1) {
            if (b.delay == 0 || !timestamp_passed(b.delay)) {
                continue;
            }
            b.delay = -1;
        }
        const bolt_type *bt = &Bolt_types[(int)b.type];
        // A negative stamp is over at once, while 0 never runs out.
        const bool strike_over = b.life < 0 || (b.life != 0 && timestamp_passed(b.life));
        if (strike_over) {
            // With 3 strikes the count goes from 3 to 2 to 1, with a jitter at each step, and the
            // tree is freed when the last strike ends. The bolt is not drawn in the frame in which
            // a strike changes.
            if (b.strikes_left >= 2) {
                b.life = timestamp(bt->b_lifetime / (bt->b_strikes > 0 ? bt->b_strikes : 1));
                b.first_frame = true;
                b.strikes_left--;
                jitter_chain(&b);
            } else {
                free_tree(b.head);
                b.head = nullptr;
                b.used = false;
            }
            continue;
        }

        Draw_type = bt;
        // One random pair of alphas per bolt and frame makes the whole tree flicker together.
        Draw_alpha_sides = rand_float01();
        Draw_alpha_glow = rand_float01();
        // Starts far beyond any real distance so that the first node measured replaces it.
        Draw_nearest = 10000000.0f;
        Draw_screen_x = Draw_screen_y = 0.0f;
        Draw_screen_count = 0;
        render_tree(b.head, b.width, nullptr);
        // Has to follow its own bolt's drawing directly, because the next bolt resets the Draw_
        // values.
        bolt_effects(&b);
    }
}

// Counts the chain and its branches; a null node gives 0.
int lightning_count_nodes(const bolt_node *node)
{
    int count = 0;
    while (node) {
        count++;
        if (node->links[1]) {
            count += lightning_count_nodes(node->links[1]);
        }
        node = node->links[0];
    }
    return count;
}

// ---------------------------------------------------------------- console

#define BOLT_FLOAT_COMMAND(cmd, field)            \
    CONSOLE_COMMAND(cmd, "")                      \
    {                                             \
        if (console_process) {                    \
            console_get_arg(CONSOLE_ARG_FLOAT);   \
            Bolt_types[DEBUG_BOLT].field = console_arg_float; \
        }                                         \
    }

// These change DEBUG_BOLT only, and reading the table again overwrites them. Scale, rand, shrink
// and poly_pct act on bolts made afterwards; add, noise and bright are read while drawing or
// between strikes, so they also reach a debug bolt that is already live.
BOLT_FLOAT_COMMAND(b_scale, b_scale)
BOLT_FLOAT_COMMAND(b_rand, b_rand)
BOLT_FLOAT_COMMAND(b_shrink, b_shrink)
BOLT_FLOAT_COMMAND(b_poly_pct, b_poly_pct)
BOLT_FLOAT_COMMAND(b_add, b_add)
BOLT_FLOAT_COMMAND(b_noise, b_noise)
BOLT_FLOAT_COMMAND(b_bright, b_bright)

CONSOLE_COMMAND(b_strikes, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        // A strike lasts lifetime / strikes milliseconds.
        if (console_arg_int < 1) {
            console_printf("b_strikes takes 1 or more\n");
            return;
        }
        Bolt_types[DEBUG_BOLT].b_strikes = console_arg_int;
    }
}

CONSOLE_COMMAND(b_lifetime, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        if (console_arg_int < 0) {
            console_printf("b_lifetime takes 0 or more\n");
            return;
        }
        Bolt_types[DEBUG_BOLT].b_lifetime = console_arg_int;
    }
}

CONSOLE_COMMAND(b_list, "")
{
    if (!console_process) {
        return;
    }
    const bolt_type *bt = &Bolt_types[DEBUG_BOLT];
    console_printf("Debug lightning bolt settings :\n");
    console_printf("b_scale : %f\n", bt->b_scale);
    console_printf("b_rand : %f\n", bt->b_rand);
    console_printf("b_shrink : %f\n", bt->b_shrink);
    console_printf("b_poly_pct : %f\n", bt->b_poly_pct);
    console_printf("b_add : %f\n", bt->b_add);
    console_printf("b_strikes : %d\n", bt->b_strikes);
    console_printf("b_noise : %f\n", bt->b_noise);
    console_printf("b_bright : %f\n", bt->b_bright);
    console_printf("b_lifetime : %d\n", bt->b_lifetime);
}

CONSOLE_COMMAND(lightning_intensity, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        const float v = console_arg_float;
        // Stores the inverse of the argument: 0.25 gives 0.75, anything below 0 gives 1 and
        // anything above 1 gives 0.
        Lightning_intensity = v < 0.0f ? 1.0f : (v > 1.0f ? 0.0f : 1.0f - v);
    }
}
