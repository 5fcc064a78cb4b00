// The reticle gauges: arcs, centre, throttle and speed, the threat pieces
// and the nav-point marker.

#include "hud/hudreticle.h"

#include "autopilot/autopilot.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudbrackets.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "math/vecmat.h"
#include "network/multi.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shipthreat.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#define RETICLE_RES 2
#define RETICLE_ANIMS 6

#define RETICLE_TOP_ARC 0
#define RETICLE_DUMBFIRE 1
#define RETICLE_LOCK 2
#define RETICLE_LEFT_ARC 3
#define RETICLE_RIGHT_ARC 4
#define RETICLE_CENTER 5

#define HUD_GAUGE_THROTTLE 6
#define HUD_GAUGE_THREAT 19

// The text flash record of hud_start_text_flash.
#define RETICLE_TEXT_FLASH_RECORD 9

static const char Reticle_anim_names[RETICLE_RES][RETICLE_ANIMS][32] = {
    {"toparc1", "toparc2", "toparc3", "leftarc", "rightarc1", "reticle1"},
    {"2_toparc1", "2_toparc2", "2_toparc3", "2_leftarc", "2_rightarc1", "2_reticle1"},
};
static const int Reticle_coords[RETICLE_RES][RETICLE_ANIMS][2] = {
    {{241, 137}, {400, 245}, {394, 261}, {216, 168}, {359, 168}, {308, 235}},
    {{386, 219}, {640, 393}, {631, 419}, {346, 269}, {574, 269}, {493, 370}},
};

struct throttle_layout {
    int arc_x, arc_y, arc_radius;
    int bottom_y, height, ab_height;
    int bar_limit_y;
    int line_w;
    int zero_x, zero_y;
    int max_x, max_y;
};
static const throttle_layout Throttle_layout[RETICLE_RES] = {
    {320, 242, 104, 307, 50, 17, 325, 49, 252, 303, 236, 254},
    {512, 385, 166, 491, 80, 27, 520, 78, 403, 485, 377, 406},
};
static const int Launch_text_y[RETICLE_RES] = {161, 258};

static int Reticle_first_frame[RETICLE_ANIMS] = {-1, -1, -1, -1, -1, -1};
static int Reticle_frame_count[RETICLE_ANIMS];
static int Reticle_anims_generation = -1;  // bitmap generation of the last load

// Flash state of the two threat pieces.
static int Threat_dumbfire_timer = 0;
static int Threat_dumbfire_frame = 1;
static int Threat_lock_timer = 0;
static int Threat_lock_frame = 1;

static int reticle_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// ---------------------------------------------------------------- set-up

void hud_reticle_init()
{
    Threat_dumbfire_timer = timestamp(0);
    Threat_dumbfire_frame = 1;
    Threat_lock_timer = timestamp(0);
    Threat_lock_frame = 1;
    if (Player) {
        Player->threat_flags = 0;
        Player->threat_dumbfire_timer = timestamp(0);
        Player->threat_lock_timer = timestamp(0);
    }
    // Once per run (per bitmap generation).
    if (Reticle_anims_generation == bm_generation()) {
        return;
    }
    Reticle_anims_generation = bm_generation();
    const int res = reticle_res();
    for (int i = 0; i < RETICLE_ANIMS; i++) {
        int fps = 0;
        Reticle_frame_count[i] = 0;
        Reticle_first_frame[i] =
            bm_load_animation(Reticle_anim_names[res][i], &Reticle_frame_count[i], &fps, 1, CF_TYPE_ANY);
        if (Reticle_first_frame[i] < 0) {
            Warning("Cannot load hud ani: %s\n", Reticle_anim_names[res][i]);
        }
    }
}

void hud_reticle_page_in()
{
    for (int i = 0; i < RETICLE_ANIMS; i++) {
        if (Reticle_first_frame[i] >= 0) {
            bm_page_in_alpha_bitmap(Reticle_first_frame[i], Reticle_frame_count[i]);
        }
    }
}

// ---------------------------------------------------------------- threats

void hud_reticle_update_threats(player *pl)
{
    if (!pl) {
        return;
    }
    if (local_net_player && (local_net_player->flags & NPF_OBSERVER)) {
        return;
    }
    if (game_is_multiplayer() && !multi_is_server()) {
        return;
    }
    if (pl->objnum < 0 || pl->objnum >= MAX_OBJECTS) {
        return;
    }
    const object *objp = &obj_array[pl->objnum];
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return;
    }
    if (ship_dumbfire_threat(shipp)) {
        pl->threat_flags |= THREAT_DUMBFIRE;
        pl->threat_dumbfire_timer = timestamp(1000);
    } else if (timestamp_passed(pl->threat_dumbfire_timer)) {
        pl->threat_dumbfire_timer = timestamp(1000);
        pl->threat_flags &= ~THREAT_DUMBFIRE;
    }
    if (timestamp_passed(pl->threat_lock_timer)) {
        pl->threat_flags &= ~(THREAT_ATTEMPT_LOCK | THREAT_LOCK);
        pl->threat_lock_timer = timestamp(500);
        switch (ship_threat_level(objp)) {
        case 1: pl->threat_flags |= THREAT_ATTEMPT_LOCK; break;
        case 2: pl->threat_flags |= THREAT_LOCK; break;
        default: break;
        }
    }
}

// ---------------------------------------------------------------- pieces

// One frame of a reticle animation at its position (or at x, y when given),
// with the gauge's EMP effects; nothing for an animation that did not load.
static void reticle_draw_frame(int anim, int frame, int x = -1, int y = -1)
{
    if (Reticle_first_frame[anim] < 0 || frame < 0 || frame >= Reticle_frame_count[anim] || !emp_gauge_visible()) {
        return;
    }
    const int res = reticle_res();
    if (x < 0 && y < 0) {
        x = Reticle_coords[res][anim][0];
        y = Reticle_coords[res][anim][1];
    }
    gr_screen.gf_set_bitmap(Reticle_first_frame[anim] + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    emp_jitter_position(&x, &y);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// Rows sy..sy+h-1 of a frame of the left arc at (x, y), jittered.
static void reticle_draw_left_arc_section(int frame, int x, int y, int w, int h, int sy)
{
    const int anim = RETICLE_LEFT_ARC;
    if (Reticle_first_frame[anim] < 0 || frame >= Reticle_frame_count[anim] || w <= 0 || h <= 0 ||
        !emp_gauge_visible()) {
        return;
    }
    gr_screen.gf_set_bitmap(Reticle_first_frame[anim] + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    emp_jitter_position(&x, &y);
    gr_screen.gf_alpha_bitmap_section(x, y, w, h, 0, sy, true, false);
}

static void hud_reticle_draw_dumbfire_threat()
{
    int frame = 0;
    if (Player && (Player->threat_flags & THREAT_DUMBFIRE)) {
        if (timestamp_passed(Threat_dumbfire_timer)) {
            Threat_dumbfire_timer = timestamp(180);
            Threat_dumbfire_frame = Threat_dumbfire_frame == 1 ? 2 : 1;
        }
        frame = Threat_dumbfire_frame;
    }
    hud_gauge_set_color(HUD_GAUGE_THREAT, -4);
    reticle_draw_frame(RETICLE_DUMBFIRE, frame);
}

static void hud_reticle_draw_lock_threat()
{
    int frame = 0;
    const int flags = Player ? Player->threat_flags : 0;
    if (flags & (THREAT_ATTEMPT_LOCK | THREAT_LOCK)) {
        if (timestamp_passed(Threat_lock_timer)) {
            Threat_lock_timer = timestamp((flags & THREAT_LOCK) ? 90 : 180);
            const int was = Threat_lock_frame;
            Threat_lock_frame = was == 1 ? 2 : 1;
            if (was == 1 && (flags & THREAT_ATTEMPT_LOCK) && Snds && RETICLE_SND_THREAT_FLASH < Num_game_sounds) {
                snd_play(&Snds[RETICLE_SND_THREAT_FLASH], 0.0f, 1.0f, 1, false);
            }
        }
        frame = Threat_lock_frame;
    }
    hud_gauge_set_color(HUD_GAUGE_THREAT, -4);
    reticle_draw_frame(RETICLE_LOCK, frame);
    if (frame >= 1 && (flags & THREAT_LOCK) && target_monitor_flash_expired(RETICLE_TEXT_FLASH_RECORD)) {
        hud_text_flash_draw(XSTR("Launch", 1507), Launch_text_y[reticle_res()], frame % 2);
    }
}

static void hud_reticle_draw_top_arc()
{
    hud_gauge_set_color(HUD_GAUGE_CENTER_RETICLE, -4);
    if (hud_gauge_is_active(HUD_GAUGE_THREAT)) {
        reticle_draw_frame(RETICLE_TOP_ARC, 1);
        hud_reticle_draw_dumbfire_threat();
        hud_reticle_draw_lock_threat();
    } else {
        reticle_draw_frame(RETICLE_TOP_ARC, 0);
    }
}

static void hud_reticle_draw_right_arc()
{
    hud_gauge_set_color(HUD_GAUGE_CENTER_RETICLE, -4);
    reticle_draw_frame(RETICLE_RIGHT_ARC, 1);
}

static void hud_reticle_draw_center()
{
    hud_gauge_set_color(HUD_GAUGE_CENTER_RETICLE, -3);
    reticle_draw_frame(RETICLE_CENTER, 0);
}

// ---------------------------------------------------------------- throttle

bool hud_throttle_line_y(float desired, float max, int afterburner_on, int *y)
{
    const throttle_layout &t = Throttle_layout[reticle_res()];
    if (afterburner_on) {
        *y = t.bottom_y - t.height - t.ab_height;
        return true;
    }
    if (max <= 0.0f) {
        return false;
    }
    *y = t.bottom_y - (int)(desired * (float)t.height / max + 0.5f) - 1;
    return true;
}

bool hud_throttle_bar_y(float current, float max, float ab_max, int *y)
{
    if (max <= 0.0f) {
        return false;
    }
    const throttle_layout &t = Throttle_layout[reticle_res()];
    float ratio = current / max;
    float ab = 0.0f;
    if (ratio > 1.0f) {
        // Without a range above the maximum the bar simply stops there.
        if (ab_max > max) {
            ab = (current - max) / (ab_max - max);
            ab = ab < 0.0f ? 0.0f : (ab > 1.0f ? 1.0f : ab);
        }
        ratio = 1.0f;
    }
    *y = t.bottom_y - (int)(ratio * (float)t.height + 0.5f);
    if (ab > 0.0f) {
        *y -= (int)(ab * (float)t.ab_height + 0.5f);
    }
    return true;
}

void hud_throttle_speed_text_pos(int y, int w, int h, int *x, int *text_y)
{
    const throttle_layout &t = Throttle_layout[reticle_res()];
    *text_y = (int)((float)y - (float)h / 2.0f + 1.5f);
    // Left of the arc where it reaches furthest left over the text's rows
    // (the row nearest the arc's centre), so that no row of the text
    // touches the arc.
    const int nearest = std::min(std::max(t.arc_y, *text_y), *text_y + h - 1);
    const int dy = t.arc_y - nearest;
    const double under = (double)t.arc_radius * t.arc_radius - (double)dy * dy;
    const int arc_x = t.arc_x - (int)std::sqrt(under > 0.0 ? under : 0.0);
    *x = arc_x - w - 2;
}

static void hud_draw_throttle_speed_text(float speed, int y)
{
    hud_gauge_set_color(HUD_GAUGE_THROTTLE, -4);
    char text[32];
    std::snprintf(text, sizeof(text), "%d", (int)(speed + 0.5f));
    hud_text_fix_ones(text);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    int x = 0, ty = 0;
    hud_throttle_speed_text_pos(y, w, h, &x, &ty);
    gr_screen.gf_string(x, ty, text, true);
    if (Player && (Player->flags & PLAYER_FLAG_MATCH_SPEED)) {
        const int mx = speed > 9.5f ? x + 3 : x;
        if (Lcl_language_german) {
            gr_screen.gf_string(mx, ty + h, "m", true);
        } else {
            gr_printf(mx, ty + h, "%c", lcl_special_chars + 3);
        }
    }
}

static void hud_draw_throttle_marker(int y)
{
    hud_gauge_set_color(HUD_GAUGE_THROTTLE, -3);
    const int res = reticle_res();
    const int left_x = Reticle_coords[res][RETICLE_LEFT_ARC][0];
    const int left_y = Reticle_coords[res][RETICLE_LEFT_ARC][1];
    reticle_draw_left_arc_section(3, left_x, y, Throttle_layout[res].line_w, 1, y - left_y);
}

static void hud_draw_throttle_fill(int y)
{
    hud_gauge_set_color(HUD_GAUGE_THROTTLE, -4);
    const int res = reticle_res();
    if (Reticle_first_frame[RETICLE_LEFT_ARC] < 0 || Reticle_frame_count[RETICLE_LEFT_ARC] < 3 ||
        y >= Throttle_layout[res].bar_limit_y) {
        return;
    }
    int w = 0, h = 0;
    bm_get_info(Reticle_first_frame[RETICLE_LEFT_ARC] + 1, &w, &h);
    const int left_x = Reticle_coords[res][RETICLE_LEFT_ARC][0];
    const int left_y = Reticle_coords[res][RETICLE_LEFT_ARC][1];
    const int sy = y - left_y;
    if (sy < 0) {
        return;
    }
    reticle_draw_left_arc_section(2, left_x, y, w, h - sy, sy);
}

static void hud_draw_throttle()
{
    if (!player_obj || !Player_ship || Player_ship->ship_class < 0 || Player_ship->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[Player_ship->ship_class];
    float current = player_obj->phys_info.fspeed;
    current = current < 0.0f ? 0.0f : current;
    float max = Player_ship->current_max_speed;
    if (max <= 0.0f) {
        max = sip->max_velocity.z;
    }
    // A ship without a forward speed has no throttle scale to draw on.
    if (max <= 0.0f) {
        return;
    }
    float desired = Player ? max * Player->controls.throttle_percent / 100.0f : 0.0f;
    desired = desired < 0.0f ? 0.0f : desired;

    int line_y = 0, bar_y = 0;
    hud_throttle_line_y(desired, max, (player_obj->phys_info.flags & PF_AFTERBURNER_ON) != 0, &line_y);
    hud_throttle_bar_y(current, max, sip->afterburner_max_velocity.z, &bar_y);
    hud_draw_throttle_speed_text(player_obj->phys_info.fspeed, bar_y);
    hud_draw_throttle_marker(line_y);
    hud_draw_throttle_fill(bar_y);

    const throttle_layout &t = Throttle_layout[reticle_res()];
    gr_printf(t.max_x, t.max_y, "%d", (int)max);
    gr_printf(t.zero_x, t.zero_y, "%s", XSTR("0", 292));
}

static void hud_reticle_draw_left_arc()
{
    hud_gauge_set_color(HUD_GAUGE_CENTER_RETICLE, -4);
    reticle_draw_frame(RETICLE_LEFT_ARC, 0);
    if (hud_gauge_is_active(HUD_GAUGE_THROTTLE)) {
        hud_gauge_set_color(HUD_GAUGE_THROTTLE, -4);
        hud_draw_throttle();
    }
}

void hud_reticle_draw()
{
    if (!(Viewer_mode & VM_OTHER_SHIP)) {
        hud_reticle_draw_top_arc();
        hud_reticle_draw_right_arc();
        hud_reticle_draw_left_arc();
    }
    if (hud_gauge_is_active(HUD_GAUGE_CENTER_RETICLE) && !(Viewer_mode & VM_TOPDOWN)) {
        hud_reticle_draw_center();
    }
}

// ---------------------------------------------------------------- nav marker

int hud_nav_marker_half_size(float dist)
{
    if (dist >= 1000.0f) {
        return 15;
    }
    const int s = (int)(dist / 1000.0f * 15.0f);
    return s < 4 ? 4 : s;
}

void hud_draw_nav_marker()
{
    if (Nav_current < 0 || Nav_current >= MAX_NAVPOINTS || !player_obj) {
        return;
    }
    const nav_point *np = &Nav_points[Nav_current];
    if (!(np->flags & (NAV_ON_WAYPOINT | NAV_ON_SHIP)) || (np->flags & (NAV_HIDDEN | NAV_RESTRICTED))) {
        return;
    }
    const vec3d *pos = nav_get_position(np);
    if (!pos) {
        return;
    }
    const float dist = vec3d_dist_quick(&player_obj->pos, pos);
    color c;
    if (np->flags & NAV_VISITED) {
        gr_init_alphacolor(&c, 255, 255, 0, 240, AC_TYPE_HALF);
    } else {
        gr_init_alphacolor(&c, 128, 128, 255, 240, AC_TYPE_HALF);
    }
    gr_set_color_record(&c);

    vertex v = {};
    r3d_rotate_vertex(&v, pos);
    r3d_project_vertex(&v);
    const int s = hud_nav_marker_half_size(dist);
    if (!(v.flags & PF_OVERFLOW) && !v.codes) {
        float fx = v.sx, fy = v.sy;
        gr_unsize_screen_posf(&fx, &fy);
        const int x = (int)fx, y = (int)fy;
        hud_draw_corner_brackets(x - s, y - s, x + s, y + s, 1);
        gr_screen.gf_string(x - s - 10, y - s - 20, np->name, true);
        hud_draw_bracket_distance(x + s + 10, y + s + 10, dist);
    } else if (!(Viewer_mode & 0x7c7)) {
        hud_draw_offscreen_indicator(&v, pos, dist);
    }
}
