// Target indicators: the targeting pass over the 3-D view (the artillery
// lock time, distance, brackets, lead indicator, target triangle,
// orientation mark, off-screen indicator), the closest-attacker and
// incoming-missile triangles with the warning beep, and the brackets of the
// message sender, the hotkey set and the player's remotely detonatable
// missile.

#include "hud/hudtarget.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "gamesnd/gamesnd.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "hud/hudmessage.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudbrackets.h"
#include "hud/hudlock.h"
#include "hud/hudshield.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "jumpnode/jumpnode.h"
#include "math/vecmat.h"
#include "mission/missionmessage.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "render/3dclipper.h"
#include "ship/ship.h"
#include "ship/shipmsg.h"
#include "ship/shiptype.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/ssm.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdio>
#include <utility>

// Set by the targeting pass while the target lies inside the reticle
// circle, and by the hotkey brackets while the target is a bracketed member
// of the selected set.
static int Hud_target_in_reticle = 0;
static int Hud_hotkey_target_on_screen = 0;
// Where the lead indicator was last placed (world space).
static vec3d Hud_lead_position = {0.0f, 0.0f, 0.0f};
color Hud_missile_triangle_color;
color Hud_training_text_color;

namespace {

// Per base resolution: reticle circle centre and radius, direction triangle
// height and half base, off-screen indicator scales, barb depth and width,
// lead animation and its half size.
const float RETICLE_CX[2] = {320.0f, 512.0f};
const float RETICLE_CY[2] = {242.0f, 385.0f};
const float RETICLE_R[2] = {104.0f, 166.0f};
const float TRIANGLE_A[2] = {7.0f, 11.0f};
const float TRIANGLE_W[2] = {6.0f, 9.5f};
const float OFFSCREEN_F[2] = {10.0f, 16.0f};
const float OFFSCREEN_B[2] = {10.0f, 16.0f};
const float OFFSCREEN_D[2] = {7.0f, 11.0f};
const float OFFSCREEN_E[2] = {6.0f, 9.5f};
const char *const LEAD_ANIM_NAME[2] = {"lead1", "2_lead1"};
const int LEAD_HALF_SIZE[2] = {8, 13};

// Serves two purposes: the distance at which a triangle's tail reaches full length, and the range
// beyond which hud_show_closest_attacker shows nobody.
const float ATTACKER_TAIL_MAX_DIST = 1500.0f;
const float ATTACKER_TAIL_MAX_LEN = 20.0f;
const int MISSILE_BEEP_MIN_MS = 150;
const int MISSILE_BEEP_MAX_MS = 1000;
const float MISSILE_BEEP_MIN_DIST = 30.0f;
const float MISSILE_BEEP_MAX_DIST = 1500.0f;
const int SND_MISSILE_TRACKING = 55;
const int SND_MISSILE_LOCK_WARNING = 56;

#define HUD_GAUGE_LEAD_INDICATOR 0
#define HUD_GAUGE_TARGET_ORIENTATION 1
#define HUD_GAUGE_CLOSEST_ATTACKER 2
#define HUD_GAUGE_TARGET_TRIANGLE 3
#define HUD_GAUGE_TARGET_SHIELD 11
#define HUD_GAUGE_OFFSCREEN 24
#define HUD_GAUGE_OFFSCREEN_RANGE 32

// Stays -1 until an animation with enough frames is loaded, and hud_show_lead_indicator draws
// nothing while it is negative.
int Lead_first_frame = -1;
int Lead_generation = -1;  // bitmap generation of the last load
// Below this distance a direction triangle has no tail; hud_targeting_indicators_init derives it
// from the player's radius.
float Attacker_tail_min_dist = 0.0f;
float Missile_beep_slope = 0.0f;
// Mission time of the last missile warning beep, compared with the interval for the nearest
// missile.
fix Missile_beep_last_time = 0;
int Missile_beep_handle = -1;

// Picks the column of the per-resolution tables above: 1 for GR_1024, 0 for any other mode, so
// each table needs exactly these two entries.
int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// Resolves the player's target index to an object, or null when there is no player AI, the index
// is out of range or the slot is empty. Callers test the result instead of repeating these checks.
object *target_object()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS ||
        obj_array[Player_ai->target_obj].type == OBJ_NONE) {
        return nullptr;
    }
    return &obj_array[Player_ai->target_obj];
}

// Some gauges hide during this flash phase (target triangle, closest attacker, off-screen
// indicator), while the lead and orientation marks pass 0 instead of 1 to hud_color_for_object.
bool flash_phase_one(int gauge)
{
    return hud_gauge_flash_state(gauge) == 1;
}

// Rotates and projects a world point; false when it is behind the eye.
bool project(const vec3d *world, vertex *v)
{
    *v = vertex{};
    // Rotation comes first because projection works on the view-space point. Callers go on to read
    // the clip codes and view-space x and y even when this returns false, so the vertex must be
    // filled in either case.
    r3d_rotate_vertex(v, world);
    r3d_project_vertex(v);
    return !(v->flags & PF_OVERFLOW);
}

// An overlap test against the clip rectangle: a box that is partly outside or just touches an edge
// still counts as on screen.
bool box_on_screen(int x1, int y1, int x2, int y2)
{
    return x2 >= gr_screen.clip_left && x1 <= gr_screen.clip_right && y2 >= gr_screen.clip_top &&
           y1 <= gr_screen.clip_bottom;
}

// The distance a shot covers in its lifetime, capped by the class's range: speed 400 for 2 seconds
// gives 800, but a range of 600 limits it to 600.
float weapon_reach(const weapon_class_info *wip)
{
    return std::fmin(wip->max_speed * wip->lifetime, wip->weapon_range);
}

// The angle of a view-space point around the reticle centre.
float view_angle(const vertex *v)
{
    // Works on the view-space x and y, not on the projected point, so it also gives a direction
    // for a point behind the eye. The angle counts upward as positive, which is why the triangle
    // code subtracts the sine from a screen y.
    float x = v->x;
    float y = v->y;
    gr_resize_screen_posf(&x, &y);
    return atan2_safe(y, x);
}

void draw_triangle_outline(float x1, float y1, float x2, float y2, float x3, float y3)
{
    gr_screen.gf_line((int)x1, (int)y1, (int)x2, (int)y2, true);
    gr_screen.gf_line((int)x2, (int)y2, (int)x3, (int)y3, true);
    gr_screen.gf_line((int)x3, (int)y3, (int)x1, (int)y1, true);
}

// Takes real screen pixels and scales them back to base coordinates, where the circle is defined.
// In column 0 the point (400, 300) gives 80 and 58 from the centre, 9764 against 10816, so it is
// inside; a point exactly on the circle is outside.
bool reticle_contains(float sx, float sy)
{
    float x = sx, y = sy;
    gr_unsize_screen_posf(&x, &y);
    const int ri = res_index();
    const float dx = x - RETICLE_CX[ri];
    const float dy = y - RETICLE_CY[ri];
    return dx * dx + dy * dy < RETICLE_R[ri] * RETICLE_R[ri];
}

}  // namespace

// ================================================================ geometry

int hud_best_primary_range(float *range_out)
{
    // Cleared before the early returns, so a result of -1 comes with a range of 0.
    if (range_out) {
        *range_out = 0.0f;
    }
    if (!Player_ship) {
        return -1;
    }
    const ship_weapon *sw = &Player_ship->weapons;
    const int n = sw->num_primary_banks;
    if (n <= 0 || sw->current_primary_bank < 0) {
        return -1;
    }
    // Unlinked primaries fire from the selected bank alone, so that one bank is counted; with
    // linked primaries the loop runs once per bank.
    const int counted = (!(Player_ship->flags & SHIP_PRIMARY_LINKED) && n > 1) ? 1 : n;
    int best = -1;
    float best_range = 0.0f;
    for (int i = 0; i < counted; i++) {
        const int bank = (sw->current_primary_bank + i) % MAX_SHIP_PRIMARY_BANKS;
        if (bank >= n) {
            continue;
        }
        const int wc = sw->primary_bank_weapons[bank];
        if (wc < 0 || wc >= MAX_WEAPON_TYPES) {
            continue;
        }
        const weapon_class_info *wip = &Weapon_classes[wc];
        // A ballistic bank without ammunition cannot fire, so its reach must not count.
        if ((wip->flags2 & WCF2_BALLISTIC) && sw->primary_bank_ammo[bank] <= 0) {
            continue;
        }
        const float r = weapon_reach(wip);
        // The strict comparison keeps the earlier bank on a tie, and a bank with no reach is never
        // chosen, so the result can be -1 although banks exist.
        if (r > best_range) {
            best_range = r;
            best = bank;
        }
    }
    if (range_out) {
        *range_out = best_range;
    }
    return best;
}

// Works in two passes. The flight time at bank_speed gives a first guess of the target's place;
// the distance from the player to that guess, divided by primary_speed, gives the time by which
// the target point is finally moved. A target 1000 away crossing at 100, with both speeds 500, is
// first guessed 200 aside; that place is about 1020 away, so the lead ends about 204 aside.
void hud_lead_position(const vec3d *target_point, const vec3d *target_vel, float distance, float bank_speed,
                       float primary_speed, vec3d *out)
{
    *out = *target_point;
    // A target that is almost still needs no lead, and leaving here also keeps a zero velocity
    // away from the normalize below.
    if (vec3d_mag_quick(target_vel) < 0.1f) {
        return;
    }
    // Without a bank speed the first guess is the target point itself, which avoids a division by
    // zero.
    const float t = bank_speed > 0.0f ? distance / bank_speed : 0.0f;
    const float speed = vec3d_mag(target_vel);
    vec3d unit = *target_vel;
    vec3d_normalize(&unit);
    vec3d first;
    vec3d_scale_add(&first, target_point, &unit, t * speed);
    if (primary_speed <= 0.0f || !player_obj) {
        // No refinement without a speed to divide by: keep the target point.
        return;
    }
    const float k = vec3d_dist_quick(&first, &player_obj->pos) / primary_speed;
    vec3d_scale_add(out, target_point, target_vel, k);
}

// Milliseconds between warning beeps, linear in the missile's distance: 150 at 30 units, about 575
// at 765, close to 1000 just under 1500, and -1 from 1500 on for no beep. Closer than 30 the value
// falls a little below 150 but stays positive.
int hud_missile_beep_interval(float distance)
{
    if (distance >= MISSILE_BEEP_MAX_DIST) {
        return -1;
    }
    // Distance units per millisecond, 1470 over 850 or about 1.73, so the distance is divided by
    // it.
    const float slope = (MISSILE_BEEP_MAX_DIST - MISSILE_BEEP_MIN_DIST) / (float)(MISSILE_BEEP_MAX_MS - MISSILE_BEEP_MIN_MS);
    return (int)((float)MISSILE_BEEP_MIN_MS + (distance - MISSILE_BEEP_MIN_DIST) / slope);
}

// Places the indicator on the screen edge and sets its spread. k is the cosine between the
// player's nose and the target, and sx, sy are real screen pixels, while the shape comes back in
// base coordinates. When the point lies on no edge the result is 0 and the shape is not written.
int hud_offscreen_indicator_shape(float k, float sx, float sy, hud_offscreen_shape *shape)
{
    const int ri = res_index();
    const float F = OFFSCREEN_F[ri], B = OFFSCREEN_B[ri], E = OFFSCREEN_E[ri];
    float len;
    // The gap between the barbs narrows as the target moves from ahead to behind. In column 0, k =
    // 0.5 gives a length of 15, k = -0.5 gives 5, and from k = -0.8 down the gap is closed.
    if (k >= 0.0f) {
        len = F * (1.0f + k);
    } else if (k + 1.0f <= 0.2f) {
        len = 0.0f;
    } else {
        len = (k + 1.0f) * B;
    }
    // h is half the gap and w adds one barb, so w is the room needed on either side of the centre
    // along the edge. For the length of 15 these are 7.5 and 13.5.
    const float h = 0.5f * std::fmin(len, F + B);
    const float w = h + E;
    gr_unsize_screen_posf(&sx, &sy);
    // A point less than one unit from the left or top is moved onto 0; otherwise a fraction such
    // as 0.4 would miss the edge test when the clip area begins at 0.
    float x = sx < 1.0f ? 0.0f : sx;
    float y = sy < 1.0f ? 0.0f : sy;
    float left = (float)gr_screen.clip_left, right = (float)gr_screen.clip_right;
    float top = (float)gr_screen.clip_top, bottom = (float)gr_screen.clip_bottom;
    // The clip rectangle is in real pixels, so it is brought to base coordinates before it is
    // compared with the point.
    gr_unsize_screen_posf(&left, &top);
    gr_unsize_screen_posf(&right, &bottom);
    int edge;
    // The sides are tested before top and bottom, so a point in a corner becomes a left or right
    // indicator.
    if (x <= left) {
        edge = HUD_OFFSCREEN_LEFT;
        x = left;
    } else if (x >= right) {
        edge = HUD_OFFSCREEN_RIGHT;
        x = right;
    } else if (y <= top) {
        edge = HUD_OFFSCREEN_TOP;
        y = top;
    } else if (y >= bottom) {
        edge = HUD_OFFSCREEN_BOTTOM;
        y = bottom;
    } else {
        return 0;
    }
    // Indicators keep below the message window, which spans the screen's
    // top: its lines stay readable and the distances do not run into them.
    const float below_messages = (float)(Hud_message_window_y + Hud_message_window_h + 2);
    if (edge == HUD_OFFSCREEN_TOP) {
        y = std::fmax(y, below_messages);
    }
    if (edge == HUD_OFFSCREEN_LEFT || edge == HUD_OFFSCREEN_RIGHT) {
        if (y < w - top) {
            y = w;
        }
        y = std::fmax(y, below_messages + w);
        // The bottom limit is applied last, so it wins over the message window's limit if the two
        // conflict.
        y = std::fmin(y, bottom - w);
    } else {
        if (x < w - left) {
            x = w;
        }
        x = std::fmin(x, right - w);
    }
    shape->edge = edge;
    // Whole coordinates for the centre keep the indicator from wavering by fractions; h keeps its
    // fraction and is cut when the lines are drawn.
    shape->x = std::floor(x);
    shape->y = std::floor(y);
    shape->h = h;
    return 1;
}

// Takes base coordinates in either winding and fills the triangle with the colour that is current.
void hud_draw_filled_triangle(int x1, int y1, int x2, int y2, int x3, int y3)
{
    // The sign of the cross product tells the winding; the first and third corners change places
    // when it is negative. For (0,0), (10,0), (0,10) it is -100, and after the swap +100, so the
    // polygon call sees one winding whatever the caller's order.
    if ((y2 - y1) * (x3 - x1) - (x2 - x1) * (y3 - y1) < 0) {
        std::swap(x1, x3);
        std::swap(y1, y3);
    }
    vertex verts[3] = {};
    const int xs[3] = {x1, x2, x3};
    const int ys[3] = {y1, y2, y3};
    vertex *list[3];
    for (int i = 0; i < 3; i++) {
        int x = xs[i], y = ys[i];
        // The polygon call gets finished screen vertices, so scaling happens here; the gf_line
        // calls elsewhere ask for it with their last argument instead.
        gr_resize_screen_pos(&x, &y);
        verts[i].sx = (float)x;
        verts[i].sy = (float)y;
        // With a depth factor of 1 and the projected flag set, sx and sy stand as the final
        // position and need no further projection.
        verts[i].sw = 1.0f;
        verts[i].flags = PF_PROJECTED;
        list[i] = &verts[i];
    }
    gr_screen.gf_set_cull(false);
    gr_screen.gf_textured_polygon(3, list, 0);
    // Culling is switched on again after this call, not put back to its earlier state, so a caller
    // that wants it off must set it again.
    gr_screen.gf_set_cull(true);
}

// ================================================================ indicators

void hud_targeting_colors_init()
{
    gr_init_alphacolor(&Hud_missile_triangle_color, 127, 127, 0, 255, AC_TYPE_HALF);
    const int level = Hud_color_level;
    // Both grey and alpha grow with the HUD colour level and are worked out at this moment: level
    // 15 gives grey 24 and alpha 31, level 0 gives grey 1 and alpha 0.
    const int grey = (int)((float)(level + 1) * 0.025f * 61.0f);
    gr_init_alphacolor(&Hud_training_text_color, grey, grey, grey, (int)((float)level / 15.0f * 0.122f * 255.0f),
                       AC_TYPE_HALF);
}

void hud_targeting_indicators_init()
{
    // Two and a half times the player's radius, so a radius of 20 gives 50. This needs the
    // player's object to exist already; without it the limit is 0 and tails begin at any distance
    // above 0.
    Attacker_tail_min_dist = player_obj ? 2.5f * player_obj->radius : 0.0f;
    Missile_beep_slope = (MISSILE_BEEP_MAX_DIST - MISSILE_BEEP_MIN_DIST) / (float)(MISSILE_BEEP_MAX_MS - MISSILE_BEEP_MIN_MS);
    // Forgets the beep of an earlier mission, since its time and sound handle mean nothing in the
    // new one.
    Missile_beep_last_time = 0;
    Missile_beep_handle = -1;
    Hud_target_in_reticle = 0;
    // The frames stay usable as long as the bitmap generation is unchanged, so they are loaded
    // again only after it moves on.
    if (Lead_generation != bm_generation()) {
        Lead_generation = bm_generation();  // a failure is reported once
        int nframes = 0;
        Lead_first_frame = bm_load_animation(LEAD_ANIM_NAME[res_index()], &nframes, nullptr, 1, CF_TYPE_ANY);
        if (Lead_first_frame < 0) {
            Warning("Cannot load hud ani: %s\n", LEAD_ANIM_NAME[res_index()]);
        } else if (nframes < 3) {
            // The lead indicator adds 0, 1 or 2 to the first frame, so a shorter animation is
            // treated as not loaded.
            Lead_first_frame = -1;
        }
    }
}

// Finds where the line toward an out-of-view point leaves the screen and draws two barbs there,
// with the distance beside them. The caller sets the colour and passes the rotated vertex of the
// same point; the vertex is copied and stays unchanged. A distance of 0 or less draws no number.
void hud_draw_offscreen_indicator(vertex *target_point, const vec3d *tpos, float distance)
{
    if (!player_obj || !target_point || !tpos) {
        return;
    }
    vec3d dir;
    vec3d_normalized_dir(&dir, &player_obj->pos, tpos);
    // 1 with the point dead ahead, 0 abeam and -1 behind; the shape function turns this into the
    // gap between the barbs.
    const float k = vec3d_dot(&player_obj->orient.fvec, &dir);

    // Clip the line from the object to a point just ahead of the eye and
    // take the far end's screen position.
    vec3d ahead;
    vec3d_add(&ahead, &r3d_eye_position, &r3d_eye_matrix.fvec);
    vertex eye_v = {};
    r3d_rotate_vertex(&eye_v, &ahead);
    vertex obj_v = *target_point;
    // The copy must look like a freshly rotated point, or flags left from the caller's projection
    // would make the clipper and the projection below treat it as already handled.
    obj_v.flags &= (ubyte)~(PF_PROJECTED | PF_OVERFLOW | PF_TEMP_POINT);
    vertex *p0 = &obj_v;
    vertex *p1 = &eye_v;
    // Clipping may redirect either pointer to a temporary vertex, so from here on p0 and p1 are
    // used and not obj_v and eye_v.
    clip_line(&p0, &p1, (ubyte)(p0->codes | p1->codes), 0);
    r3d_project_vertex(p0);
    r3d_project_vertex(p1);
    // The clipper puts the end inside the view first: the far end is the
    // other one, whichever way round the segment came back.
    const vertex *far_end = p0 == &eye_v ? p1 : p0;
    // The values are copied out before the loop below releases the temporary vertices, because
    // far_end may be one of them.
    const bool overflow = (far_end->flags & PF_OVERFLOW) != 0;
    const float far_sx = far_end->sx, far_sy = far_end->sy;
    for (vertex *p : {p0, p1}) {
        // Temporary points belong to the clipper and have to be given back on each path, which is
        // why this comes before the returns that follow.
        if (p->flags & PF_TEMP_POINT) {
            clip_free_temp_point(p);
        }
    }
    if (overflow) {
        if (Player_ai) {
            Player_ai->target_obj = -1;
        }
        return;
    }
    hud_offscreen_shape shape;
    // A far end that lies on no edge has no place for an indicator, so nothing is drawn.
    if (!hud_offscreen_indicator_shape(k, far_sx, far_sy, &shape)) {
        return;
    }
    const int ri = res_index();
    const float D = OFFSCREEN_D[ri], E = OFFSCREEN_E[ri];
    const float x = shape.x, y = shape.y, h = shape.h;

    char text[32] = "";
    int tw = 0, th = 0;
    if (hud_gauge_is_active(HUD_GAUGE_OFFSCREEN_RANGE) && distance > 0.0f) {
        // Rounds to the nearest whole unit, so 349.6 shows as 350. The size is measured after the
        // text is final, because the placement below depends on it.
        std::snprintf(text, sizeof(text), "%d", (int)(distance + 0.5f));
        hud_text_fix_ones(text);
        gr_get_string_size(&tw, &th, text);
    }
    float tx = 0.0f, ty = 0.0f;
    // Each case draws a line across the gap and a filled barb beyond either end, set back D from
    // the edge. For a right edge at x 639, y 200, h 7.5 in column 0, the line stands at x 634 from
    // 192 to 207 and the upper barb begins at 186.
    switch (shape.edge) {
    case HUD_OFFSCREEN_RIGHT:
        gr_screen.gf_line((int)(x + 2 - D), (int)(y - h), (int)(x + 2 - D), (int)(y + h), true);
        hud_draw_filled_triangle((int)(x + 2 - D), (int)(y - h - E), (int)(x + 2 - D), (int)(y - h), (int)(x + 2),
                                 (int)(y - h));
        hud_draw_filled_triangle((int)(x + 2), (int)(y + h), (int)(x + 2 - D), (int)(y + h), (int)(x + 2 - D),
                                 (int)(y + h + E));
        // The number goes to the inner side of the indicator, ten units off and centred on it, so
        // it stays on the screen; the other cases mirror this.
        tx = x - tw - 10;
        ty = y - th / 2 + 0.5f;
        break;
    case HUD_OFFSCREEN_LEFT:
        gr_screen.gf_line((int)(x - 2 + D), (int)(y - h), (int)(x - 2 + D), (int)(y + h), true);
        hud_draw_filled_triangle((int)(x - 1 + D), (int)(y - h - E), (int)(x - 1 + D), (int)(y - h), (int)(x - 1),
                                 (int)(y - h));
        hud_draw_filled_triangle((int)(x - 1), (int)(y + h), (int)(x - 1 + D), (int)(y + h), (int)(x - 1 + D),
                                 (int)(y + h + E));
        tx = x + 10;
        ty = y - th / 2 + 0.5f;
        break;
    case HUD_OFFSCREEN_TOP:
        gr_screen.gf_line((int)(x - h), (int)(y - 2 + D), (int)(x + h), (int)(y - 2 + D), true);
        hud_draw_filled_triangle((int)(x - h - E), (int)(y - 1 + D), (int)(x - h), (int)(y - 1 + D), (int)(x - h),
                                 (int)(y - 1));
        hud_draw_filled_triangle((int)(x + h), (int)(y - 1), (int)(x + h), (int)(y - 1 + D), (int)(x + h + E),
                                 (int)(y - 1 + D));
        tx = x - tw / 2 + 0.5f;
        ty = y + 10;
        break;
    // The remaining value is the bottom edge. The text is placed above, so its own height is taken
    // off as well as the ten units.
    default:
        gr_screen.gf_line((int)(x - h), (int)(y + 2 - D), (int)(x + h), (int)(y + 2 - D), true);
        hud_draw_filled_triangle((int)(x - h - E), (int)(y + 2 - D), (int)(x - h), (int)(y + 2 - D), (int)(x - h),
                                 (int)(y + 2));
        hud_draw_filled_triangle((int)(x + h), (int)(y + 2), (int)(x + h), (int)(y + 2 - D), (int)(x + h + E),
                                 (int)(y + 2 - D));
        tx = x - tw / 2 + 0.5f;
        ty = y - th - 10;
        break;
    }
    if (text[0]) {
        gr_screen.gf_string((int)tx, (int)ty, text, true);
    }
}

// Brackets around an object's projected box, in the current colour.
void hud_show_target_brackets(object *objp)
{
    if (!objp || (Player && Player->target_is_dying)) {
        return;
    }
    int model_num = -1;
    int submodel = -1;
    // Finds the model whose box is projected. An index out of range or another object type leaves
    // -1, and then no bracket is drawn.
    switch (objp->type) {
    case OBJ_SHIP: {
        const ship *shipp = ship_of_object(objp);
        model_num = shipp ? shipp->model_num : -1;
        break;
    }
    case OBJ_WEAPON:
        if (objp->instance >= 0 && objp->instance < MAX_WEAPONS) {
            const int wc = Weapons[objp->instance].weapon_info_index;
            model_num = wc >= 0 && wc < MAX_WEAPON_TYPES ? Weapon_classes[wc].model_num : -1;
        }
        break;
    case OBJ_JUMP_NODE:
        model_num = objp->jnp ? objp->jnp->modelnum : -1;
        break;
    case OBJ_DEBRIS:
        if (objp->instance >= 0 && objp->instance < MAX_DEBRIS_PIECES) {
            model_num = Debris_pieces[objp->instance].model_num;
            // A debris piece is one submodel of its model, so the box must be taken from that part
            // and not from the whole ship.
            submodel = Debris_pieces[objp->instance].submodel_num;
        }
        break;
    case OBJ_ASTEROID:
        if (objp->instance >= 0 && objp->instance < MAX_ASTEROIDS) {
            const asteroid *ast = &Asteroids[objp->instance];
            if (ast->type_index >= 0 && ast->type_index < (int)Asteroid_info.size() && ast->variant >= 0 &&
                ast->variant < MAX_ASTEROID_VARIANTS) {
                model_num = Asteroid_info[ast->type_index].model_numbers[ast->variant];
            }
        }
        break;
    default:
        break;
    }
    if (model_num < 0) {
        return;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const int box = submodel >= 0 ? model_submodel_screen_bounding_box(model_num, submodel, &objp->orient, &objp->pos,
                                                                        &x1, &y1, &x2, &y2)
                                  : model_screen_bounding_box(model_num, &objp->orient, &objp->pos, &x1, &y1, &x2, &y2);
    if (box != 0 || !box_on_screen(x1, y1, x2, y2)) {
        if (objp->type == OBJ_SHIP) {
            return;
        }
    }
    const float distance = player_obj ? hud_target_distance(objp, player_obj) : 0.0f;
    hud_draw_target_brackets(x1 - 5, y1 - 5, x2 + 5, y2 + 5, 0, 0, distance, OBJ_INDEX(objp));
    if (objp->type == OBJ_SHIP) {
        hud_draw_subsys_brackets();
    }
}

// Marks where to aim the primaries at the target and, for an unguided secondary within reach, a
// second point for that weapon. The frame shows which weapons reach the target. The targeting pass
// has checked Player before calling this.
static void hud_show_lead_indicator(const vec3d *target_point)
{
    object *target = target_object();
    if (!target || Lead_first_frame < 0 || !player_obj || !Player_ship) {
        return;
    }
    // Among weapons just bombs get a lead indicator; other missiles are turned away below.
    const bool bomb = target->type == OBJ_WEAPON && target->instance >= 0 &&
                      Weapons[target->instance].weapon_info_index >= 0 &&
                      (Weapon_classes[Weapons[target->instance].weapon_info_index].flags & WCF_BOMB);
    if (target->type != OBJ_SHIP && target->type != OBJ_ASTEROID && !bomb) {
        return;
    }
    float prange = 0.0f;
    const int bank = hud_best_primary_range(&prange);
    if (bank < 0) {
        return;
    }
    const float d = hud_target_distance(target, player_obj);
    float m = ship_get_secondary_weapon_range(Player_ship);
    const ship_weapon *sw = &Player_ship->weapons;
    const weapon_class_info *swip = nullptr;
    if (sw->current_secondary_bank >= 0 && sw->current_secondary_bank < sw->num_secondary_banks) {
        const int wc = sw->secondary_bank_weapons[sw->current_secondary_bank];
        swip = wc >= 0 && wc < MAX_WEAPON_TYPES ? &Weapon_classes[wc] : nullptr;
    }
    // An aspect seeker without its lock cone counts as out of range: a distance is never negative,
    // so no distance is below -1.
    if (swip && (swip->flags & WCF_HOMING_ASPECT) && !Player->lock_in_cone) {
        m = -1.0f;
    }
    int frame;
    // Frame 1 means both weapon kinds reach, 2 primaries alone, 0 the secondary alone. With a
    // primary range of 800 and a secondary range of 1200, a target at 500 gives frame 1, at 1000
    // frame 0, and at 1500 no mark.
    if (prange > d) {
        frame = d < m ? 1 : 2;
    } else if (d < m) {
        frame = 0;
    } else {
        return;
    }
    const weapon_class_info *bwip = &Weapon_classes[sw->primary_bank_weapons[bank]];
    const int cur = sw->current_primary_bank;
    // The selected bank may differ from the best one when primaries are linked. If its speed is
    // unknown this is 0, and hud_lead_position then returns the target point.
    const float cur_speed = (cur >= 0 && cur < sw->num_primary_banks && sw->primary_bank_weapons[cur] >= 0)
                                ? Weapon_classes[sw->primary_bank_weapons[cur]].max_speed
                                : 0.0f;
    auto draw_mark = [&](const vec3d *lead, int f) {
        vertex v;
        // The mark is dropped when the lead point is behind the eye or outside the view, even
        // though the target itself may be visible.
        if (!project(lead, &v) || v.codes) {
            return;
        }
        hud_color_for_object(target, flash_phase_one(HUD_GAUGE_LEAD_INDICATOR) ? 0 : 1);
        if (!emp_gauge_visible()) {
            return;
        }
        int x = (int)v.sx, y = (int)v.sy;
        gr_unsize_screen_pos(&x, &y);
        // The bitmap is placed by its upper left corner, so half its size is taken off to centre
        // it: (400, 300) becomes (392, 292) in column 0.
        x -= LEAD_HALF_SIZE[res_index()];
        y -= LEAD_HALF_SIZE[res_index()];
        emp_jitter_position(&x, &y);
        gr_screen.gf_set_bitmap(Lead_first_frame + f, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_screen.gf_alpha_bitmap(x, y, true, false);
    };
    vec3d lead;
    hud_lead_position(target_point, &target->phys_info.vel, d, bwip->max_speed, cur_speed, &lead);
    Hud_lead_position = lead;
    draw_mark(&lead, frame);
    // Homing secondaries steer themselves and get no mark. The weapon's own reach is tested again
    // because the primaries alone may have let the code come this far.
    if (swip && !(swip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && weapon_reach(swip) >= d) {
        vec3d second;
        hud_lead_position(target_point, &target->phys_info.vel, d, swip->max_speed, cur_speed, &second);
        draw_mark(&second, 0);
    }
}

// Draws a filled triangle on the outside of the reticle circle, pointing toward the target. The
// vertex may be one that failed to project, since just its view-space direction is used.
static void hud_show_target_triangle(const vertex *v)
{
    object *target = target_object();
    // Hud_target_in_reticle must already be set for this frame, so the targeting pass tests the
    // circle before calling this.
    if (!target || !hud_gauge_is_active(HUD_GAUGE_TARGET_TRIANGLE) || Player->target_is_dying ||
        Hud_target_in_reticle || flash_phase_one(HUD_GAUGE_TARGET_TRIANGLE)) {
        return;
    }
    hud_color_for_object(target, 1);
    const int ri = res_index();
    const float a = view_angle(v);
    // The base stands 4 units outside the circle. For a target straight to the right in column 0,
    // without HUD offsets, the base centre is (428, 242), its corners are at y 248 and 236, and
    // the tip is at (435, 242).
    const float r = RETICLE_R[ri] + 4.0f;
    const float px = RETICLE_CX[ri] + std::cos(a) * r + Hud_offset_x;
    const float py = RETICLE_CY[ri] - std::sin(a) * r + Hud_offset_y;
    const float A = TRIANGLE_A[ri], W = TRIANGLE_W[ri];
    hud_draw_filled_triangle((int)(px + A * std::cos(a)), (int)(py - A * std::sin(a)), (int)(px + W * std::sin(a)),
                             (int)(py + W * std::cos(a)), (int)(px - W * std::sin(a)), (int)(py - W * std::cos(a)));
}

// Draws a small T outside the reticle whose place tells from which side the player sees the
// target. The current colour is used, and player_obj must not be null.
static void hud_show_target_orientation(const object *target)
{
    vec3d dir;
    vec3d_normalized_dir(&dir, &target->pos, &player_obj->pos);
    // The direction from the target to the player, measured along the target's own up and right
    // axes.
    const float u = vec3d_dot(&target->orient.uvec, &dir);
    const float r = vec3d_dot(&target->orient.rvec, &dir);
    float a;
    // The angle is linear in u, and the sign of r picks the half of the circle. With u = 0.5 a
    // negative r gives 45 degrees and a positive one 135. The halves meet at u = 1, at the bottom,
    // and at u = -1, at the top. The sine is added below because this angle runs clockwise on the
    // screen.
    if (r < 0.0f) {
        a = u * VM_PI / 2.0f;
    } else if (u < 0.0f) {
        a = -u * VM_PI / 2.0f - VM_PI;
    } else {
        a = -u * VM_PI / 2.0f + VM_PI;
    }
    const int ri = res_index();
    const float cx = RETICLE_CX[ri], cy = RETICLE_CY[ri], R = RETICLE_R[ri];
    const float qx = cx + (R + 13.0f) * std::cos(a) + Hud_offset_x;
    const float qy = cy + (R + 13.0f) * std::sin(a) + Hud_offset_y;
    // The crossbar is 8 units long and lies along the circle's tangent; the second line is the
    // stem, running inward from 13 to 5 units outside the circle.
    gr_screen.gf_line((int)(qx - 4.0f * std::sin(a)), (int)(qy + 4.0f * std::cos(a)), (int)(qx + 4.0f * std::sin(a)),
                      (int)(qy - 4.0f * std::cos(a)), true);
    gr_screen.gf_line((int)qx, (int)qy, (int)(cx + (R + 5.0f) * std::cos(a) + Hud_offset_x),
                      (int)(cy + (R + 5.0f) * std::sin(a) + Hud_offset_y), true);
}

// A triangle on the reticle circle pointing toward a world point; inside the
// circle an inward triangle when allowed.
static void hud_show_direction_triangle(const vec3d *point, int filled, int allow_inside, int with_tail)
{
    if (!player_obj) {
        return;
    }
    const float distance = vec3d_dist_quick(&player_obj->pos, point);
    vertex v;
    const bool projected = project(point, &v);
    bool inside = false;
    // The point has to be in front, within the view and inside the circle. A point behind the eye
    // keeps its triangle outside, placed by its view-space direction.
    if (projected && !v.codes && reticle_contains(v.sx, v.sy)) {
        if (!allow_inside) {
            return;
        }
        inside = true;
    }
    const int ri = res_index();
    const float a = view_angle(&v);
    // An inside triangle starts 7 units within the circle and its tip points to the centre; an
    // outside one starts 4 units beyond and points away. In column 0 the tips are at radius 90 and
    // 115.
    const float r = inside ? RETICLE_R[ri] - 7.0f : RETICLE_R[ri] + 4.0f;
    const float px = RETICLE_CX[ri] + r * std::cos(a) + Hud_offset_x;
    const float py = RETICLE_CY[ri] - r * std::sin(a) + Hud_offset_y;
    const float A = TRIANGLE_A[ri], W = TRIANGLE_W[ri];
    const float sign = inside ? -1.0f : 1.0f;
    const float ax = px + sign * A * std::cos(a), ay = py - sign * A * std::sin(a);
    const float bx = px + W * std::sin(a), by = py + W * std::cos(a);
    const float cx = px - W * std::sin(a), cy = py - W * std::cos(a);
    if (filled) {
        hud_draw_filled_triangle((int)ax, (int)ay, (int)bx, (int)by, (int)cx, (int)cy);
    }
    // A filled triangle with a tail goes without the outline; an unfilled one always needs it,
    // having nothing else to show.
    if (!with_tail || !filled) {
        draw_triangle_outline(ax, ay, bx, by, cx, cy);
    }
    if (with_tail) {
        // The tail grows with distance, so 750 gives 10 units and anything past 1500 gives 20.
        // Close objects get none.
        float g = 0.0f;
        if (distance > ATTACKER_TAIL_MAX_DIST) {
            g = ATTACKER_TAIL_MAX_LEN;
        } else if (distance >= Attacker_tail_min_dist) {
            g = distance / ATTACKER_TAIL_MAX_DIST * ATTACKER_TAIL_MAX_LEN;
        }
        if (g > 0.0f) {
            gr_screen.gf_line((int)ax, (int)ay, (int)(ax + sign * g * std::cos(a)), (int)(ay - sign * g * std::sin(a)),
                              true);
        }
    }
}

// Finds the nearest ship attacking the player, lets ship_msg_check_six know about it and points an
// outlined triangle at it.
static void hud_show_closest_attacker()
{
    if (!player_obj || !Player_ship) {
        return;
    }
    const int pnum = OBJ_INDEX(player_obj);
    object *best = nullptr;
    float best_d = 1.0e20f;
    for (ship_obj *so : ship_objs()) {
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS || so->objnum == pnum) {
            continue;
        }
        object *objp = ship_obj_object(so);
        ship *shipp = ship_of_object(objp);
        if (!shipp || !iff_attacks(shipp->team, Player_ship->team) || (shipp->flags & Hud_target_exclude_flags)) {
            continue;
        }
        const int type = Ship_classes[shipp->ship_class].ship_type;
        // A ship type can opt out through its HUD flags; a ship whose type index is not valid is
        // still considered.
        if (type >= 0 && type < (int)Ship_types.size() && !(Ship_types[type].hud_flags & STI_HUD_SHOW_ATTACK_DIRECTION)) {
            continue;
        }
        // Ships that the player's sensors do not fully see are passed over, so the triangle gives
        // away no hidden attacker.
        if (awacs_get_level(objp, Player_ship, 1) < 1.0f) {
            continue;
        }
        float d = 1.0e20f;
        bool by_turret = false;
        // A ship that is neither fighter nor bomber can attack through its turrets while its own
        // AI aims elsewhere. Its distance is then that of the nearest working, targetable turret
        // aimed at the player, not that of its centre.
        if (!(ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER))) {
            for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
                if ((ss->flags & SSF_UNTARGETABLE) || !ss->system_info || ss->system_info->type != SUBSYSTEM_TURRET ||
                    ss->current_hits <= 0.0f || ss->turret_enemy_objnum != pnum) {
                    continue;
                }
                vec3d pos;
                hud_subsys_world_pos(objp, ss, &pos);
                d = std::fmin(d, vec3d_dist_quick(&pos, &player_obj->pos));
                by_turret = true;
            }
        }
        // Without such a turret the ship counts if its AI has the player as target, and while
        // game_is_normal() holds it must also be chasing.
        if (!by_turret) {
            if (shipp->ai_index < 0 || Ai_info[shipp->ai_index].target_obj != pnum) {
                continue;
            }
            if (game_is_normal() && Ai_info[shipp->ai_index].mode != AI_MODE_CHASE) {
                continue;
            }
            d = vec3d_dist_quick(&objp->pos, &player_obj->pos);
        }
        // Of two attackers at the same distance the later one in the list is taken.
        if (d <= best_d) {
            best_d = d;
            best = objp;
        }
    }
    if (!best || best_d > ATTACKER_TAIL_MAX_DIST) {
        return;
    }
    // Called before the gauge tests, so the check also runs when the triangle is switched off or
    // the attacker is the current target.
    ship_msg_check_six(best, best_d);
    if (best != target_object() && hud_gauge_is_active(HUD_GAUGE_CLOSEST_ATTACKER) &&
        !flash_phase_one(HUD_GAUGE_CLOSEST_ATTACKER)) {
        hud_color_for_object(best, 1);
        hud_show_direction_triangle(&best->pos, 0, 1, 0);
    }
}

// Runs the targeting pass for one frame; its order matters. The world point is found first, then
// projected, and the vertex v then serves the brackets, the triangle and the off-screen indicator.
// With with_brackets 0 the attacker, triangle, orientation, monitor and shield parts are left out.
void hud_show_targeting_gauges(float frametime, int with_brackets)
{
    if (!Player || !Player_ai || !player_obj) {
        return;
    }
    // The subspace strike's gauges come first: the artillery lock is on
    // whatever the targeting laser holds, targeted or not.
    ssm_hud_prepare();
    ssm_hud_draw();
    ssm_hud_debug_lock();
    if (with_brackets) {
        hud_show_closest_attacker();
    }
    object *target = target_object();
    if (!target) {
        return;
    }
    switch (target->type) {
    case OBJ_SHIP:
    case OBJ_WEAPON:
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
    case OBJ_JUMP_NODE:
        break;
    default:
        // Nothing here can be shown for this kind of object.
        hud_targeting_off();
        return;
    }
    // Cleared for each valid target and set again further down, so the triangle never acts on the
    // last frame's result.
    Hud_target_in_reticle = 0;
    vec3d point;
    // With a subsystem selected the distance runs to its centre; otherwise it runs to the target's
    // surface by hud_target_distance.
    if (Player_ai->target_subsys) {
        hud_subsys_world_pos(target, Player_ai->target_subsys, &point);
        Player_ai->target_distance = vec3d_dist_quick(&point, &player_obj->pos);
    } else {
        point = target->pos;
        Player_ai->target_distance = hud_target_distance(target, player_obj);
    }
    vertex v;
    const bool projected = project(&point, &v);
    if (projected) {
        // The brackets use the current colour, so it is set just before. Clip codes of 0 mean the
        // point is within the view.
        if (!v.codes) {
            hud_color_for_object(target, 1);
            hud_show_target_brackets(target);
        }
        if (reticle_contains(v.sx, v.sy)) {
            Hud_target_in_reticle = 1;
        }
    }
    if (hud_gauge_is_active(HUD_GAUGE_LEAD_INDICATOR) && !Player->target_is_dying) {
        hud_show_lead_indicator(&point);
    }
    if (with_brackets) {
        hud_show_target_triangle(&v);
        if (hud_gauge_is_active(HUD_GAUGE_TARGET_ORIENTATION) && !Player->target_is_dying) {
            hud_color_for_object(target, flash_phase_one(HUD_GAUGE_TARGET_ORIENTATION) ? 0 : 1);
            hud_show_target_orientation(target);
        }
        // The static replaces the text lines: the distance and speed are drawn when it reports
        // that it is not showing. With the gauge off neither call is made.
        if (hud_gauge_is_active(HUD_GAUGE_TARGET_MONITOR) && !target_monitor_draw_static(frametime)) {
            target_monitor_draw_distance_speed();
        }
        // Not tied to the monitor gauge, because the cargo scan has to advance each frame even
        // when nothing of it is drawn.
        target_monitor_draw_cargo(target, frametime);
        if (hud_gauge_is_active(HUD_GAUGE_TARGET_SHIELD)) {
            hud_shield_icon_draw(target);
        }
        // A popup gauge is drawn just while it is popped up; an ordinary one whenever it is
        // active.
        if (hud_gauge_is_active(HUD_GAUGE_TARGET_HULL_SHIELD) &&
            (!hud_gauge_is_popup(HUD_GAUGE_TARGET_HULL_SHIELD) || hud_gauge_popup_showing(HUD_GAUGE_TARGET_HULL_SHIELD))) {
            hud_shield_mini_draw(target, -1, -1, 0, 0);
        }
    } else {
        // The cargo scan does not advance on this path, so its progress is dropped and its sound
        // stopped rather than left running.
        Player->cargo_inspect_time = 0;
        player_stop_scan_sound();
    }
    if (!Player->target_is_dying) {
        missile_lock_frame(frametime);
        missile_lock_draw(frametime);
    }
    // A target that is also the message sender gets its off-screen indicator from
    // hud_show_sender_bracket, so it is skipped here to avoid drawing two.
    const bool sender = Message_shipnum >= 0 && Message_shipnum < MAX_SHIPS && Ships[Message_shipnum].objnum == OBJ_INDEX(target);
    if (hud_gauge_is_active(HUD_GAUGE_OFFSCREEN) && v.codes && !sender && !flash_phase_one(HUD_GAUGE_OFFSCREEN)) {
        hud_color_for_object(target, 1);
        hud_draw_offscreen_indicator(&v, &point, hud_target_distance(target, player_obj));
    }
}

// Points a tailed triangle at each missile homing on the player, then lets the nearest one set the
// pace and sound of the warning beep.
void hud_show_incoming_missiles()
{
    if (!player_obj) {
        return;
    }
    gr_set_color_record(&Hud_missile_triangle_color);
    // This start value stays when no missile is homing on the player; it lies far past the beep
    // range, so the interval is -1 and no sound is played.
    float closest = 1.0e20f;
    bool closest_aspect = false;
    for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list; mo = mo->next) {
        if (mo->objnum < 0 || mo->objnum >= MAX_OBJECTS) {
            continue;
        }
        object *objp = &obj_array[mo->objnum];
        if (objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
            continue;
        }
        const weapon_instance *wp = &Weapons[objp->instance];
        if (wp->homing_object != player_obj || wp->weapon_info_index < 0) {
            continue;
        }
        const bool aspect = (Weapon_classes[wp->weapon_info_index].flags & WCF_HOMING_ASPECT) != 0;
        // Aspect seekers are shown filled and others outlined, and the triangle may also appear
        // inside the circle.
        hud_show_direction_triangle(&objp->pos, aspect, 1, 1);
        const float d = vec3d_dist_quick(&objp->pos, &player_obj->pos);
        if (d < closest) {
            closest = d;
            closest_aspect = aspect;
        }
    }
    const int interval = hud_missile_beep_interval(closest);
    if (interval < 0) {
        return;
    }
    // Measured in mission time and turned into milliseconds. With the nearest missile at 765 units
    // the next beep comes once more than about 575 ms have passed.
    const int since_ms = (int)(f2fl(mission_time - Missile_beep_last_time) * 1000.0f);
    if (since_ms > interval) {
        Missile_beep_last_time = mission_time;
        // The previous beep is cut off first, so quick beeps do not pile up over one another.
        if (Missile_beep_handle >= 0 && snd_is_playing(Missile_beep_handle)) {
            snd_stop(Missile_beep_handle);
        }
        const int n = closest_aspect ? SND_MISSILE_LOCK_WARNING : SND_MISSILE_TRACKING;
        // A missing sound table or entry gives -1, which the test above takes as nothing to stop.
        Missile_beep_handle = (Snds && n < Num_game_sounds) ? snd_play(&Snds[n]) : -1;
    }
}

void hud_show_sender_bracket()
{
    if (!Player_ship || Message_shipnum < 0 || Message_shipnum >= MAX_SHIPS) {
        return;
    }
    // The player's own messages get no bracket, and a ship with primitive sensors cannot mark a
    // sender.
    if (&Ships[Message_shipnum] == Player_ship || (Player_ship->flags2 & SHIP2_PRIMITIVE_SENSORS)) {
        return;
    }
    const int objnum = Ships[Message_shipnum].objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    if (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
        // Forgets a sender that is about to be removed, so the following frames stop at the range
        // check above.
        Message_shipnum = -1;
        return;
    }
    vertex v;
    if (!project(&objp->pos, &v)) {
        return;
    }
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // In view the sender gets brackets, out of view the edge indicator. The two tests on the clip
    // codes exclude each other, and a sender that fails to project gets neither.
    if (!v.codes && model_screen_bounding_box(shipp->model_num, &objp->orient, &objp->pos, &x1, &y1, &x2, &y2) == 0 &&
        box_on_screen(x1, y1, x2, y2)) {
        gr_set_color_record(iff_get_color(IFF_COLOR_MESSAGE, 1));
        hud_draw_target_brackets(x1 - 5, y1 - 5, x2 + 5, y2 + 5, 0, 0, 0.0f, -1);
    }
    if (hud_gauge_is_active(HUD_GAUGE_OFFSCREEN) && v.codes && hud_sensors_working(player_obj, 0)) {
        gr_set_color_record(iff_get_color(IFF_COLOR_MESSAGE, 1));
        hud_draw_offscreen_indicator(&v, &objp->pos, hud_target_distance(objp, player_obj));
    }
}

// Marks the members of the selected hotkey set, with brackets in view and an edge indicator out of
// view, and notes whether the player's target was among those bracketed.
void hud_show_hotkey_set_brackets()
{
    Hud_hotkey_target_on_screen = 0;
    if (!Player || Player->current_hotkey_set < 0 || Player->current_hotkey_set >= MAX_KEYED_TARGETS) {
        return;
    }
    hotkey_node *head = &Player->hotkey_sets[Player->current_hotkey_set];
    // The set is a ring around its head, so a head that links to itself is empty. The selection is
    // then dropped, and later calls end at the check above.
    if (!head->next || head->next == head) {
        Player->current_hotkey_set = -1;
        return;
    }
    object *target = target_object();
    for (hotkey_node *n = head->next; n && n != head; n = n->next) {
        object *objp = n->target_obj;
        if (!objp || (game_is_multiplayer() && objp == player_obj)) {
            continue;
        }
        vertex v;
        if (!project(&objp->pos, &v)) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!v.codes) {
            if (!shipp) {
                return;
            }
            int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            if (model_screen_bounding_box(shipp->model_num, &objp->orient, &objp->pos, &x1, &y1, &x2, &y2) == 0) {
                gr_set_color_record(iff_get_color(IFF_COLOR_SELECTION, 1));
                hud_draw_target_brackets(x1 - 5, y1 - 5, x2 + 5, y2 + 5, 0, 0, 0.0f, -1);
                if (objp == target) {
                    Hud_hotkey_target_on_screen = 1;
                }
            }
        } else if (hud_gauge_is_active(HUD_GAUGE_OFFSCREEN) && objp != target && hud_sensors_working(player_obj, 0)) {
            gr_set_color_record(iff_get_color(IFF_COLOR_SELECTION, 1));
            hud_draw_offscreen_indicator(&v, &objp->pos, hud_target_distance(objp, player_obj));
        }
    }
}

// Brackets one missile of the player that can be detonated remotely: the first in the list that
// projects.
void hud_show_remote_detonate_brackets()
{
    if (!player_obj) {
        return;
    }
    for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list; mo = mo->next) {
        if (mo->objnum < 0 || mo->objnum >= MAX_OBJECTS) {
            continue;
        }
        object *objp = &obj_array[mo->objnum];
        if (objp->type != OBJ_WEAPON || objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
            continue;
        }
        const int wc = Weapons[objp->instance].weapon_info_index;
        // Ownership is checked by the player's object signature, not by its slot number.
        if (wc < 0 || wc >= MAX_WEAPON_TYPES || objp->parent_sig != player_obj->signature ||
            !(Weapon_classes[wc].flags & WCF_REMOTE_DETONATE)) {
            continue;
        }
        vertex v;
        if (!project(&objp->pos, &v)) {
            // A missile behind the eye is passed over, so a later one in the list can still be
            // marked.
            continue;
        }
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (Weapon_classes[wc].model_num >= 0 &&
            model_screen_bounding_box(Weapon_classes[wc].model_num, &objp->orient, &objp->pos, &x1, &y1, &x2, &y2) ==
                0 &&
            box_on_screen(x1, y1, x2, y2)) {
            gr_set_color_record(iff_get_color(IFF_COLOR_MESSAGE, 1));
            hud_draw_target_brackets(x1 - 5, y1 - 5, x2 + 5, y2 + 5, 0, 0,
                                     vec3d_dist_quick(&objp->pos, &player_obj->pos), mo->objnum);
        }
        // Ends the search at the first match that projects, even when its box lies off screen and
        // no brackets were drawn.
        return;
    }
}
