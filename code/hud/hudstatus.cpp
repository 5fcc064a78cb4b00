// The small status gauges the HUD frame draws itself: mission time, kills,
// talking head, support ship, damage display, the subspace, objective and
// red-alert notices, the warning text flash, and the multiplayer lag, ping
// and voice texts.

#include "hud/hud.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "missionui/redalert.h"
#include "network/multi.h"
#include "network/multi_voice.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Draws each status gauge straight from the game's globals, in screen positions picked by
// resolution. Mission init loads the background animations and resets the timers, level page-in
// then pages in what was loaded, and the draw functions run during a frame. The start, begin, end
// and abort functions draw nothing: they store deadlines and flags in file statics, which the draw
// functions read on later frames. The subspace, objective and orders notices share one place on
// screen, so each draw function checks for those that outrank it. The damage display also
// remembers subsystem strengths between draws, to flash those that dropped.
float Hud_rearm_countdown = 0.0f;

// Positions per base resolution (index 0: 640x480, 1: 1024x768); -1 as x
// means centred.
struct hud_pos {
    int x, y;
};
// At 640x480 the gauge stands 6 pixels further left than the classic
// layout: there the compression factor in our font would end on the screen's
// last column, with no room for the frame around it.
static const hud_pos Mission_time_bitmap[2] = {{581, 448}, {969, 716}};
// The text tables are separate from the bitmap tables because a text's offset within its frame
// differs between the two resolutions, so moving a gauge means changing both.
static const hud_pos Mission_time_text[2] = {{585, 452}, {973, 720}};
static const hud_pos Time_compression_text[2] = {{607, 460}, {995, 728}};
// At 640x480 the talking head stands 10 pixels below the classic layout:
// the message window's three lines of our font reach down to row 41.
static const hud_pos Head_bitmap[2] = {{5, 45}, {5, 56}};
static const hud_pos Head_caption[2] = {{7, 47}, {11, 57}};
static const hud_pos Kills_bitmap[2] = {{497, 361}, {880, 624}};
static const hud_pos Kills_caption[2] = {{503, 365}, {886, 628}};
static const int Kills_right_edge[2][2] = {{571, 615}, {954, 984}};  // [res][other, German]
static const int Kills_number_y[2] = {365, 628};
static const hud_pos Notice_bitmap[2] = {{245, 114}, {436, 184}};
static const int Notice_line1_y[2] = {116, 186};
static const int Notice_line2_y[2] = {124, 194};
static const int Objective_status_y[2] = {125, 195};
static const hud_pos Support_bitmap[2] = {{265, 334}, {459, 534}};
static const hud_pos Support_caption[2] = {{267, 335}, {462, 536}};
static const int Support_status_y[2] = {348, 546};
static const hud_pos Support_dock_text[2] = {{270, 348}, {465, 546}};
static const hud_pos Support_eta_text[2] = {{328, 348}, {524, 546}};
static const hud_pos Damage_top_bitmap[2] = {{245, 38}, {440, 61}};
static const hud_pos Damage_caption[2] = {{248, 40}, {443, 63}};
static const hud_pos Hull_line_text[2] = {{249, 53}, {444, 76}};
static const int Damage_pct_right[2] = {387, 582};
static const hud_pos Damage_line_bitmap[2] = {{245, 63}, {440, 86}};
static const hud_pos Damage_line_text[2] = {{249, 65}, {444, 88}};
#define DAMAGE_LINE_HEIGHT 9
static const hud_pos Lag_bitmap[2] = {{386, 331}, {627, 529}};
static const hud_pos Ping_text[2] = {{560, 3}, {896, 5}};
static const hud_pos Voice_text[2] = {{5, 165}, {8, 255}};

// Target monitor flash records used by the notices and the lag gauge.
#define NOTICE_FLASH_RECORD 7
// The lag gauge has a record of its own, so its flash runs independently of the notices, which
// share record 7.
#define LAG_FLASH_RECORD 10
#define NOTICE_FLASH_MS 1400
#define OBJECTIVE_NOTIFY_MS 7000
#define SUBSPACE_ABORT_MS 1500
#define SUPPORT_RESULT_MS 2000
#define DAMAGE_FLASH_MS 1800
#define DAMAGE_BLINK_MS 150
#define DAMAGE_ROW_FLASH_MS 100
#define DAMAGE_MAX_ROWS 12
#define SND_OBJECTIVE_NOTICE 57

static int hud_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// An animation loaded once per run; its first frame is a gauge background.
struct hud_gauge_frames {
    const char *name;
    int warn;     // report a failure as a developer warning
    // Set before the load is tried, so a failed load is not repeated, nor its warning, until the
    // bitmap generation changes.
    int tried;    // bitmap generation of the last attempt, 0 never
    int first;    // -1 when not loaded
    int count;
};

static hud_gauge_frames Time_frames = {"time1", 1, 0, -1, 0};
static hud_gauge_frames Head_frames = {"head1", 1, 0, -1, 0};
static hud_gauge_frames Kills_frames = {"kills1", 1, 0, -1, 0};
static hud_gauge_frames Objective_frames = {"objective1", 0, 0, -1, 0};
static hud_gauge_frames Support_frames = {"support1", 0, 0, -1, 0};
static hud_gauge_frames Damage_top_frames = {"damage1", 1, 0, -1, 0};
static hud_gauge_frames Damage_line_frames = {"damage2", 1, 0, -1, 0};
static hud_gauge_frames Damage_bottom_frames = {"damage3", 1, 0, -1, 0};
static hud_gauge_frames Netlag_frames = {"netlag1", 1, 0, -1, 0};

// The list the level page-in walks. A gauge left out of it would still load and draw, but its
// frames would not be paged in ahead of use.
static hud_gauge_frames *const Hud_status_frames[] = {
    &Damage_top_frames, &Damage_line_frames, &Damage_bottom_frames, &Support_frames, &Objective_frames,
    &Netlag_frames, &Head_frames, &Time_frames, &Kills_frames,
};

static void hud_frames_load(hud_gauge_frames *f)
{
    // Once per run (per bitmap generation).
    if (f->tried == bm_generation()) {
        return;
    }
    f->tried = bm_generation();
    int fps = 0;
    // A negative result stays in first as the mark for "not loaded"; the draw functions test it
    // and skip the background or the whole gauge.
    f->first = bm_load_animation(f->name, &f->count, &fps, 1, CF_TYPE_ANY);
    if (f->first < 0) {
        f->count = 0;
        if (f->warn) {
            Warning("Could not load in the ani: %s\n", f->name);
        }
    }
}

// Draws frame n of the gauge's animation as an alpha-only bitmap at (x, y),
// moved by the EMP jitter; nothing while EMP hides gauges.
static void hud_frames_draw(const hud_gauge_frames *f, int frame, int x, int y)
{
    // The frame range check also covers animations with fewer frames than a gauge asks for, such
    // as the lag gauge's frame 1: nothing is drawn then.
    if (f->first < 0 || frame < 0 || frame >= f->count || !emp_gauge_visible()) {
        return;
    }
    // The jitter moves the local copies of x and y, so the position tables keep their values and
    // the offsets do not add up from frame to frame.
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(f->first + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

static void hud_string(int x, int y, const char *text)
{
    gr_screen.gf_string(x, y, text, true);
}

static void hud_string_centred(int y, const char *text)
{
    hud_string(gr_line_center_x(text), y, text);
}

// Places the text so that it ends at the given column, which keeps numbers aligned as they gain
// digits: with right 387 and a text 20 pixels wide, it starts at 367. The width is measured in the
// current font, so the font must be set before the call.
static void hud_string_right(int right, int y, const char *text)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    hud_string(right - w, y, text);
}

static void hud_plain_color(int r, int g, int b)
{
    color c;
    gr_init_alphacolor(&c, r, g, b, 255, AC_TYPE_HALF);
    gr_set_color_record(&c);
}

// ---------------------------------------------------------------- state

static int Subspace_notice_end = 1;
static int Objective_notice_end = 1;
static int Objective_goal_type = 0;
static int Objective_status = 0;
static int Objective_count_first = 0;
static int Objective_count_second = 0;
static int Objective_sound_played = 0;

static int Support_view_active = 0;
static int Support_view_end = 1;
// Chooses between "aborted" and "complete" during the two seconds in which the result is shown. It
// is cleared when the view stops.
static int Support_view_aborted = 0;
static int Support_objnum = -1;
// Object slots can be reused, so the object number alone does not prove that the ship is still the
// same one. The signatures of the support ship and of the player's object are stored together with
// the number and compared on later frames.
static int Support_signature = 0;
static int Support_player_signature = 0;

static int Damage_blink_on = 0;
static int Damage_blink_stamp = 1;
// Strengths are kept per subsystem type, not per subsystem, in line with the per-type strength
// that the damage display reads.
static float Damage_last_strength[SHIP_SUBSYS_TYPE_COUNT];
static int Damage_flash_end[SHIP_SUBSYS_TYPE_COUNT];
// One phase and one stamp serve all rows, so rows that flash at the same time blink in step.
static int Damage_row_phase = 0;
static int Damage_row_stamp = 1;

void hud_status_mission_init()
{
    hud_frames_load(&Damage_top_frames);
    hud_frames_load(&Damage_line_frames);
    hud_frames_load(&Damage_bottom_frames);
    Damage_blink_on = 0;
    Damage_blink_stamp = timestamp(DAMAGE_BLINK_MS);
    for (int i = 0; i < SHIP_SUBSYS_TYPE_COUNT; i++) {
        // This lies far above a full strength of 1.0, so the first draw sees a drop for each type
        // it examines and starts that type's flash; damaged rows therefore flash when they first
        // appear.
        Damage_last_strength[i] = 1000.0f;
        Damage_flash_end[i] = 1;
    }
    Damage_row_phase = 0;
    Damage_row_stamp = 1;
    Support_view_active = 0;
    Support_view_end = 1;
    Support_view_aborted = 0;
    Support_objnum = -1;
    Support_signature = 0;
    Support_player_signature = 0;
    hud_frames_load(&Support_frames);
    hud_frames_load(&Objective_frames);
    // The goal type, status and counts need no reset here, because they are read only while a
    // notice runs and starting a notice fills them all in.
    Objective_notice_end = 1;
    Objective_sound_played = 0;
    hud_frames_load(&Netlag_frames);
    hud_frames_load(&Head_frames);
    hud_frames_load(&Time_frames);
    hud_frames_load(&Kills_frames);
    Subspace_notice_end = 1;
}

void hud_status_page_in()
{
    for (const hud_gauge_frames *f : Hud_status_frames) {
        // Depends on the loads in mission init having been tried before; a gauge that failed to
        // load is passed over.
        if (f->first >= 0) {
            bm_page_in_alpha_bitmap(f->first, f->count);
        }
    }
}

// ---------------------------------------------------------------- mission time and kills

void hud_mission_time_draw()
{
    const int r = hud_res();
    hud_gauge_set_color(HUD_GAUGE_MISSION_TIME, -4);
    hud_frames_draw(&Time_frames, 0, Mission_time_bitmap[r].x, Mission_time_bitmap[r].y);

    const int seconds = f2i(mission_time);
    char text[32];
    // Minutes are not wrapped into hours: 3725 seconds show as 62:05, and from 100 minutes on the
    // text simply grows wider.
    std::snprintf(text, sizeof(text), "%02d:%02d", seconds / 60, seconds % 60);
    hud_string(Mission_time_text[r].x, Mission_time_text[r].y, text);

    const float factor = f2fl(time_compression);
    // Factors from 1 upwards carry the localized prefix, as in "x2.00"; slower time is shown bare,
    // as in "0.50".
    if (factor >= 1.0f) {
        std::snprintf(text, sizeof(text), XSTR("x%.2f", 216), factor);
    } else {
        std::snprintf(text, sizeof(text), "%.2f", factor);
    }
    hud_string(Time_compression_text[r].x, Time_compression_text[r].y, text);
}

void hud_kills_gauge_draw()
{
    if (Kills_frames.first < 0 || !Player) {
        return;
    }
    const int r = hud_res();
    hud_gauge_set_color(HUD_GAUGE_KILLS, -4);
    hud_frames_draw(&Kills_frames, 0, Kills_bitmap[r].x, Kills_bitmap[r].y);
    hud_string(Kills_caption[r].x, Kills_caption[r].y, XSTR("kills:", 223));
    char text[32];
    std::snprintf(text, sizeof(text), "%d", Player->stats.mission_kill_count_valid);
    hud_string_right(Kills_right_edge[r][Lcl_language_german ? 1 : 0], Kills_number_y[r], text);
}

// ---------------------------------------------------------------- talking head

void hud_talking_head_draw()
{
    if (Head_frames.first < 0 || !message_head_anim_playing()) {
        return;
    }
    const int r = hud_res();
    hud_gauge_set_color(HUD_GAUGE_TALKING_HEAD, -4);
    hud_frames_draw(&Head_frames, 0, Head_bitmap[r].x, Head_bitmap[r].y);
    hud_string(Head_caption[r].x, Head_caption[r].y, XSTR("message", 217));
}

// ---------------------------------------------------------------- notices

void hud_subspace_notify_abort()
{
    Subspace_notice_end = timestamp(SUBSPACE_ABORT_MS);
}

// 1 "engaged", 2 "aborted", 0 not shown.
static int hud_subspace_notice_state()
{
    // The control mode is tested first, so "engaged" wins over an abort notice whose time is still
    // running.
    if (Player && Player->control_mode >= 1 && Player->control_mode <= 3) {
        return 1;
    }
    if (timestamp_is_set(Subspace_notice_end) && !timestamp_passed(Subspace_notice_end)) {
        return 2;
    }
    return 0;
}

static bool hud_objective_notice_running()
{
    return timestamp_is_set(Objective_notice_end) && !timestamp_passed(Objective_notice_end);
}

// The notice background in gauge 30's colour, flashing through record 7.
static void hud_notice_frame()
{
    const int r = hud_res();
    hud_gauge_set_color(HUD_GAUGE_OBJECTIVES_NOTIFY, -4);
    hud_frames_draw(&Objective_frames, 0, Notice_bitmap[r].x, Notice_bitmap[r].y);
    target_monitor_flash_start(NOTICE_FLASH_RECORD, NOTICE_FLASH_MS);
    const int bright = target_monitor_flash_color(NOTICE_FLASH_RECORD, 0);
    // This colour stays current for the text lines the caller draws next. The background was drawn
    // before it at the steady level, so the text flashes and the frame does not.
    hud_gauge_set_color(HUD_GAUGE_OBJECTIVES_NOTIFY, bright ? -3 : -4);
}

void hud_subspace_notify_draw()
{
    const int state = hud_subspace_notice_state();
    if (!state || Objective_frames.first < 0) {
        return;
    }
    const int r = hud_res();
    hud_notice_frame();
    hud_string_centred(Notice_line1_y[r], XSTR("subspace drive", 233));
    hud_string_centred(Notice_line2_y[r], state == 2 ? XSTR("aborted", 225) : XSTR("engaged", 234));
}

void hud_objective_notify_start(int goal_type, int status)
{
    // A notice started while another is running replaces it and restarts the seven seconds. The
    // sound does not play again in that case, since its flag is cleared by a draw that finds no
    // notice running, or by mission init.
    Objective_notice_end = timestamp(OBJECTIVE_NOTIFY_MS);
    Objective_goal_type = goal_type;
    Objective_status = status;
    // Team -1 is passed on outside multiplayer team games, where there is no local team to count
    // for.
    int team = -1;
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM) && local_net_player) {
        team = local_net_player->team;
    }
    Objective_count_first = 0;
    Objective_count_second = 0;
    // Counted once at the start, so the numbers on screen stay those of the moment the notice
    // began, even if further goals are resolved while it is shown.
    mission_goals_count_resolved(goal_type, &Objective_count_first, &Objective_count_second, team);
}

void hud_objective_notify_draw()
{
    if (!hud_objective_notice_running()) {
        Objective_sound_played = 0;
        return;
    }
    // A subspace notice takes the place on screen, but the deadline runs on, so an objective
    // notice can be shortened or missed entirely. The return comes before the sound, which
    // therefore waits for the first frame in which the notice can be seen.
    if (Objective_frames.first < 0 || hud_subspace_notice_state()) {
        return;
    }
    if (!Objective_sound_played) {
        Objective_sound_played = 1;
        if (Num_game_sounds > SND_OBJECTIVE_NOTICE) {
            snd_play(&Snds[SND_OBJECTIVE_NOTICE]);
        }
    }
    const int r = hud_res();
    hud_notice_frame();
    const char *first = nullptr;
    switch (Objective_goal_type) {
    case 0: first = XSTR("primary objective", 237); break;
    case 1: first = XSTR("secondary objective", 238); break;
    case 2: first = XSTR("bonus objective", 239); break;
    default: return;
    }
    hud_string_centred(Notice_line1_y[r], first);
    char status[64];
    // Bonus objectives show the bare result, so the player is not told how many there are. The
    // other types add the counts: with 2 and 3 stored, a completed goal reads "complete (2/3)".
    if (Objective_goal_type == 2) {
        std::snprintf(status, sizeof(status), "%s",
                      Objective_status ? XSTR("complete", 226) : XSTR("failed", 242));
    } else if (Objective_status) {
        std::snprintf(status, sizeof(status), XSTR("complete (%d/%d)", 241), Objective_count_first,
                      Objective_count_second);
    } else {
        std::snprintf(status, sizeof(status), XSTR("failed (%d/%d)", 240), Objective_count_first,
                      Objective_count_second);
    }
    hud_string_centred(Objective_status_y[r], status);
}

void hud_orders_download_draw()
{
    // The lowest in rank of the three notices: it gives way to both the subspace and the objective
    // notice, which use the same place.
    if (!red_alert_check_status() || Objective_frames.first < 0 || hud_subspace_notice_state() ||
        hud_objective_notice_running()) {
        return;
    }
    const int r = hud_res();
    // Fixed reds are used instead of the gauge's colour, so this notice stands out from the other
    // two whatever HUD colours are set.
    hud_plain_color(126, 6, 6);
    hud_frames_draw(&Objective_frames, 0, Notice_bitmap[r].x, Notice_bitmap[r].y);
    target_monitor_flash_start(NOTICE_FLASH_RECORD, NOTICE_FLASH_MS);
    if (target_monitor_flash_color(NOTICE_FLASH_RECORD, 0)) {
        hud_plain_color(126, 6, 6);
    } else {
        hud_plain_color(200, 0, 0);
    }
    hud_string_centred(Notice_line1_y[r], XSTR("downloading new", 235));
    hud_string_centred(Notice_line2_y[r], XSTR("orders...", 236));
}

// ---------------------------------------------------------------- support ship

void hud_support_view_begin()
{
    Support_view_active = 1;
    // Drops the deadline of an earlier result; otherwise the draw would go on showing that result,
    // and close the new view when the time ran out.
    Support_view_end = 1;
}

// With at_once the view closes immediately. Otherwise it stays active for two more seconds to show
// the result, and the draw closes it when the deadline passes.
void hud_support_view_end(int at_once)
{
    if (at_once) {
        Support_view_active = 0;
        Support_view_end = 1;
        Support_view_aborted = 0;
    } else {
        Support_view_end = timestamp(SUPPORT_RESULT_MS);
    }
    // Without an object number the draw searches again instead of comparing signatures, so the
    // loss of the old support ship does not cut the result short.
    Support_objnum = -1;
    Support_signature = 0;
    Support_player_signature = 0;
}

void hud_support_view_abort()
{
    // Sets the result and its deadline but does not open the view: if none is active, the draw
    // shows nothing.
    Support_view_end = timestamp(SUPPORT_RESULT_MS);
    Support_view_aborted = 1;
    Support_objnum = -1;
}

// Returns the object number of the first support ship that has a rearm goal naming this ship, or
// -1. Ships that are dying or departing are left out. All goal slots are searched, not just the
// goal being carried out, so a support ship still serving someone else is found too; the gauge
// then reads "busy".
int hud_support_find_servicer(const object *objp)
{
    const ship *served = ship_of_object(objp);
    if (!served) {
        return -1;
    }
    for (ship_obj *so : ship_objs()) {
        const ship *shipp = ship_obj_ship(so);
        if (!shipp || !(ship_get_class_flags(shipp) & SCF_SUPPORT) ||
            (shipp->flags & (SHIP_DYING | SHIP_DEPART_WARP | SHIP_DEPART_DOCKBAY)) || shipp->ai_index < 0) {
            continue;
        }
        const ai_info *aip = &Ai_info[shipp->ai_index];
        for (int g = 0; g < MAX_AI_GOALS; g++) {
            const ai_goal *goal = &aip->goals[g];
            // Goals name their target by text, so the ship's name is compared, ignoring case; a
            // goal without a name is skipped first because strcasecmp must not get a null pointer.
            if (goal->mode == GOAL_REARM_SHIP && goal->target_name &&
                !strcasecmp(goal->target_name, served->ship_name)) {
                return so->objnum;
            }
        }
    }
    return -1;
}

// Estimates the whole seconds until docking. 0 stands both for "already docked" and for "cannot
// tell", as with an invalid object number or a support ship without a target.
int hud_support_eta_seconds(int support_objnum)
{
    if (support_objnum < 0 || support_objnum >= MAX_OBJECTS) {
        return 0;
    }
    const object *s = &obj_array[support_objnum];
    const ship *sship = ship_of_object(s);
    if (!sship || sship->ai_index < 0) {
        return 0;
    }
    const int served_objnum = Ai_info[sship->ai_index].goal_obj;
    if (served_objnum < 0 || served_objnum >= MAX_OBJECTS || obj_array[served_objnum].type == OBJ_NONE) {
        return 0;
    }
    const object *t = &obj_array[served_objnum];
    if (dock_check_docked_with(s, t)) {
        return 0;
    }
    vec3d rel;
    vec3d_sub(&rel, &s->phys_info.vel, &t->phys_info.vel);
    const float r = vec3d_mag(&rel);
    const float d = vec3d_dist_quick(&s->pos, &t->pos);
    const float v = s->phys_info.speed;
    // When the relative speed is at most half the support ship's own, the two are moving much
    // alike, and plain distance over speed is used. The test for v above 0 matters when both stand
    // still: 0 >= 0 holds, and the division would be by zero.
    if (v * 0.5f >= r && v > 0.0f) {
        return (int)(d / v);
    }
    // Otherwise the way is split into legs with a speed each: beyond 100 units at top forward
    // speed, 100 to 60 at the relative speed but at least 20, 60 to 30 at 5, and the last 30 at
    // 7.5. With a distance of 400, top speed 50 and relative speed 40 that gives 6 + 1 + 6 + 4 =
    // 17 seconds.
    const float m = r > 20.0f ? r : 20.0f;
    float e = 0.0f;
    const float max_fwd = Ship_classes[sship->ship_class].max_velocity.z;
    if (d > 100.0f && max_fwd > 0.0f) {
        e = (d - 100.0f) / max_fwd;
    }
    if (d > 60.0f) {
        e += (d < 100.0f ? d - 60.0f : 40.0f) / m;
    }
    if (d > 30.0f) {
        e += (d < 60.0f ? d - 30.0f : 30.0f) / 5.0f;
    }
    // The fixed 4 seconds equal 30 / 7.5, so the estimate does not jump where the last leg begins.
    e += d < 30.0f ? d / 7.5f : 4.0f;
    return (int)e;
}

static void hud_support_view_stop()
{
    Support_view_active = 0;
    Support_view_end = 1;
    Support_view_aborted = 0;
    Support_objnum = -1;
}

void hud_support_gauge_draw()
{
    if (!Support_view_active || !Player || !player_obj || !Player_ai || !Player_ship) {
        return;
    }
    if (game_is_multiplayer() && (multi_is_observer() || player_obj->type == OBJ_OBSERVER)) {
        return;
    }
    if (Support_objnum < 0) {
        // Repeated each frame until a support ship is found, as it may not have arrived when the
        // view opens. The signatures are stored in the same step, so the comparison below has
        // valid values from the next frame on.
        Support_objnum = hud_support_find_servicer(player_obj);
        if (Support_objnum >= 0) {
            Support_signature = obj_array[Support_objnum].signature;
            Support_player_signature = player_obj->signature;
        }
    } else if (obj_array[Support_objnum].signature != Support_signature ||
               player_obj->signature != Support_player_signature) {
        // The slot now holds another object, or the player has a new one, so the servicing this
        // view showed no longer applies.
        hud_support_view_stop();
        return;
    }

    const int r = hud_res();
    hud_gauge_set_color(HUD_GAUGE_SUPPORT, -4);
    hud_frames_draw(&Support_frames, 0, Support_bitmap[r].x, Support_bitmap[r].y);
    hud_string(Support_caption[r].x, Support_caption[r].y, XSTR("support", 224));

    char text[64];
    // The value 1 means that no result is pending; anything larger is a deadline. The result comes
    // before the live states below, so it stays readable even if the player's AI flags have not
    // changed yet.
    if (Support_view_end >= 2) {
        if (timestamp_passed(Support_view_end)) {
            hud_support_view_stop();
            return;
        }
        hud_string_centred(Support_status_y[r],
                           Support_view_aborted ? XSTR("aborted", 225) : XSTR("complete", 1407));
        return;
    }
    if (Player_ai->flags & AI_FLAG_BEING_REARMED) {
        if (Cmdline_rearm_timer) {
            if (Hud_rearm_countdown > 0.0f) {
                // Whole hundredths are split with integer arithmetic: 72.5 seconds become 7250,
                // which gives 1 minute, 12 seconds and 50 hundredths, shown as "01:12.50".
                const int hundredths = (int)(Hud_rearm_countdown * 100.0f);
                std::snprintf(text, sizeof(text), "%02d:%02d.%02d", hundredths / 6000, (hundredths / 100) % 60,
                              hundredths % 100);
            } else {
                std::snprintf(text, sizeof(text), "%s", "Waiting...");
            }
        } else {
            // One damaged system among the engine and the listed types is enough for "repairing";
            // with all of them at full strength the work counts as "rearming".
            bool repairing = ship_get_subsys_type_strength(Player_ship, SUBSYSTEM_ENGINE) < 1.0f;
            for (int type : {7, 6, 5}) {
                if (ship_get_subsys_type_strength(Player_ship, type) < 1.0f) {
                    repairing = true;
                }
            }
            std::snprintf(text, sizeof(text), "%s", repairing ? XSTR("repairing", 227) : XSTR("rearming", 228));
        }
        hud_string_centred(Support_status_y[r], text);
        return;
    }
    if (Player_ai->flags & AI_FLAG_DOCK_BLOCKED) {
        hud_string_centred(Support_status_y[r], XSTR("obstructed", 229));
        return;
    }
    if (Support_objnum >= 0) {
        const ship *sship = ship_of_object(&obj_array[Support_objnum]);
        const int goal = sship && sship->ai_index >= 0 ? Ai_info[sship->ai_index].goal_obj : -1;
        // The support ship has the player among its goals but is heading for another object at
        // present, so a docking time would be misleading.
        if (goal != OBJ_INDEX(player_obj)) {
            hud_string(Support_dock_text[r].x, Support_dock_text[r].y, XSTR("busy", 231));
            return;
        }
        hud_string(Support_dock_text[r].x, Support_dock_text[r].y, XSTR("dock in:", 232));
        int minutes = 0, seconds = 0;
        if (obj_array[Support_objnum].signature != Support_signature ||
            player_obj->signature != Support_player_signature) {
            hud_support_view_stop();
        } else {
            const int eta = hud_support_eta_seconds(Support_objnum);
            // 6000 seconds would need three digits for the minutes. 5999 still shows as 99:59, and
            // anything beyond the range as 99:99.
            if (eta < 0 || eta >= 6000) {
                minutes = 99;
                seconds = 99;
            } else {
                minutes = eta / 60;
                seconds = eta % 60;
            }
        }
        std::snprintf(text, sizeof(text), "%02d:%02d", minutes, seconds);
        hud_string(Support_eta_text[r].x, Support_eta_text[r].y, text);
        return;
    }
    // Reached while no support ship with a goal for the player has been found, which the gauge
    // presents as one still on its way in.
    hud_string_centred(Support_status_y[r], Mission_info.support.arrival_location == 3
                                                ? "exiting hangar"
                                                : XSTR("warping in", 230));
}

// ---------------------------------------------------------------- damage display

void hud_damage_gauge_check()
{
    if (!hud_gauge_is_active(HUD_GAUGE_DAMAGE)) {
        return;
    }
    if (hud_gauge_is_popup(HUD_GAUGE_DAMAGE) && !hud_gauge_popup_showing(HUD_GAUGE_DAMAGE)) {
        return;
    }
    if (!player_obj || !Player_ship) {
        return;
    }
    // The margin of one hull point keeps tiny losses from bringing up the display. Subsystem
    // damage alone does not pass this test.
    if (player_obj->hull_strength < Player_ship->ship_max_hull_strength - 1.0f) {
        hud_damage_gauge_draw();
    }
}

struct hud_damage_row {
    int pct;
    int type;
    // A copy of its own, because the name is shortened in place before drawing and the subsystem's
    // shared definition must keep the full one.
    char name[64];
};

// The colour of a damage row by its type's flash and its percentage.
static void hud_damage_row_color(const hud_damage_row *row)
{
    // During a type's flash the bright phase overrides the percentage colours; in the dark phase
    // the code falls through to them, so a row alternates between the two.
    if (timestamp_is_set(Damage_flash_end[row->type]) && !timestamp_passed(Damage_flash_end[row->type])) {
        if (timestamp_passed(Damage_row_stamp)) {
            Damage_row_phase = !Damage_row_phase;
            Damage_row_stamp = timestamp(DAMAGE_ROW_FLASH_MS);
        }
        if (Damage_row_phase) {
            // Seven steps brighter than the HUD's level, capped at 15: level 5 gives 12, level 10
            // gives 15.
            const int level = Hud_color_level + 7 < 15 ? Hud_color_level + 7 : 15;
            hud_gauge_set_color(HUD_GAUGE_DAMAGE, level);
            return;
        }
    }
    if (row->pct >= 30) {
        hud_gauge_set_color(HUD_GAUGE_DAMAGE, -4);
    } else if (row->pct >= 1) {
        hud_plain_color(126, 6, 6);
    } else if (Damage_blink_on) {
        hud_plain_color(200, 0, 0);
    } else {
        hud_plain_color(126, 6, 6);
    }
}

void hud_damage_gauge_draw()
{
    if (Damage_top_frames.first < 0 || !player_obj || !Player_ship) {
        return;
    }
    const int r = hud_res();
    float hull_fraction = 0.0f;
    target_monitor_object_strength(player_obj, nullptr, &hull_fraction);
    int hull_pct = (int)(hull_fraction * 100.0f);
    // As a popup the display needs hull damage. This return comes before the subsystem pass, so a
    // strength that drops while nothing is drawn is noticed, and flashes, on the next frame that
    // gets that far.
    if (hud_gauge_is_popup(HUD_GAUGE_DAMAGE) && hull_pct > 99) {
        return;
    }
    if (timestamp_passed(Damage_blink_stamp)) {
        Damage_blink_on = !Damage_blink_on;
        Damage_blink_stamp = timestamp(DAMAGE_BLINK_MS);
    }

    hud_gauge_set_color(HUD_GAUGE_DAMAGE, -4);
    hud_frames_draw(&Damage_top_frames, 0, Damage_top_bitmap[r].x, Damage_top_bitmap[r].y);
    hud_string(Damage_caption[r].x, Damage_caption[r].y, XSTR("damage", 218));

    char text[64];
    if (hull_pct <= 99) {
        // A hull fraction below one percent truncates to 0; the line shows at least 1% instead.
        if (hull_pct <= 0) {
            hull_pct = 1;
        }
        std::snprintf(text, sizeof(text), XSTR("%d%%", 219), hull_pct);
        hud_text_fix_ones(text);
        if (hull_pct < 30) {
            hud_plain_color(126, 6, 6);
        }
        hud_string(Hull_line_text[r].x, Hull_line_text[r].y, XSTR("Hull Integrity", 220));
        hud_string_right(Damage_pct_right[r], Hull_line_text[r].y, text);
    }

    hud_damage_row rows[DAMAGE_MAX_ROWS];
    int count = 0;
    // The subsystem list is circular, with the ship's own list head marking its end. The pass also
    // stops at twelve rows, so subsystems after the twelfth damaged one neither get a row nor
    // update their flash state.
    for (ship_subsys *ss = Player_ship->subsys_list.next; ss != &Player_ship->subsys_list && count < DAMAGE_MAX_ROWS;
         ss = ss->next) {
        if (!ss->system_info) {
            continue;
        }
        const int type = ss->system_info->type;
        // The type indexes the strength and flash arrays, here and when the row is coloured, so
        // values outside them must be dropped before use.
        if (type < 0 || type >= SHIP_SUBSYS_TYPE_COUNT) {
            continue;
        }
        const float s = ship_get_subsys_type_strength(Player_ship, type);
        if (s < 1.0f) {
            hud_damage_row *row = &rows[count++];
            row->pct = (int)(s * 100.0f);
            // Keeps 0 for a strength of exactly nothing, which the row colour marks by blinking:
            // 0.004 would truncate to 0 but is shown as 1.
            if (row->pct == 0 && s > 0.0f) {
                row->pct = 1;
            }
            row->type = type;
            std::snprintf(row->name, sizeof(row->name), "%s", ss->system_info->subobj_name);
        }
        // Must come before the new strength is stored. As that happens on each pass, a drop after
        // a repair is measured from the repaired strength and flashes again.
        if (s < Damage_last_strength[type]) {
            Damage_flash_end[type] = timestamp(DAMAGE_FLASH_MS);
        }
        Damage_last_strength[type] = s;
    }

    int bx = Damage_line_bitmap[r].x, by = Damage_line_bitmap[r].y;
    int tx = Damage_line_text[r].x, ty = Damage_line_text[r].y;
    // Draws the rows from most to least damaged by picking the lowest percentage each time: 80,
    // 10, 45 come out as 10, 45, 80.
    while (count > 0) {
        int best = 0;
        for (int i = 1; i < count; i++) {
            if (rows[i].pct < rows[best].pct) {
                best = i;
            }
        }
        hud_damage_row *row = &rows[best];
        hud_gauge_set_color(HUD_GAUGE_DAMAGE, -4);
        hud_frames_draw(&Damage_line_frames, 0, bx, by);
        hud_damage_row_color(row);
        target_monitor_shorten_subsys_name(row->name);
        hud_string(tx, ty, row->name);
        std::snprintf(text, sizeof(text), XSTR("%d%%", 219), row->pct);
        hud_text_fix_ones(text);
        hud_string_right(Damage_pct_right[r], ty, text);
        by += DAMAGE_LINE_HEIGHT;
        ty += DAMAGE_LINE_HEIGHT;
        // Fills the gap with the last row, which overwrites the one just drawn; row points at this
        // slot, so all uses of it must come first.
        rows[best] = rows[count - 1];
        count--;
    }
    hud_gauge_set_color(HUD_GAUGE_DAMAGE, -4);
    // by now lies just below the last row, so the bottom piece closes a frame of any length: at
    // 640x480 three rows put it at 63 + 27 = 90.
    hud_frames_draw(&Damage_bottom_frames, 0, bx, by);
}

// ---------------------------------------------------------------- text flash and network

void hud_text_flash_draw(const char *text, int y, int bright)
{
    if (!text) {
        return;
    }
    if (hud_res() && Num_fonts > 2) {
        // Set before the text is measured, since the box and the centring below depend on the font
        // in use.
        gr_set_font(2);
    }
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    const int sw = hud_res() ? 1024 : 640;
    if (bright) {
        hud_gauge_set_color(HUD_GAUGE_TEXT_FLASH, -2);
    } else {
        hud_plain_color(0, 0, 0);
    }
    // Leaves a one-pixel border at the sides and top: at 640 wide, a text of 100 pixels gets a box
    // from 269 that is 102 wide. It is drawn first so that the text lies on top.
    gr_draw_rect(sw / 2 - w / 2 - 1, y - 1, w + 2, h + 1, true);
    hud_gauge_set_color(HUD_GAUGE_TEXT_FLASH, -3);
    hud_string(gr_line_center_x(text), y, text);
    if (Num_fonts > 0) {
        gr_set_font(0);
    }
}

void hud_lag_gauge_draw()
{
    if (Netlag_frames.first < 0 || !local_net_player) {
        return;
    }
    const int r = hud_res();
    int frame;
    const int lag = multi_server_lag_status();
    if (lag == 1) {
        frame = 1;
    } else if (lag == 0) {
        // Status 0 starts the flash, status 1 just shows its frame, and other values leave the
        // gauge hidden.
        target_monitor_flash_start(LAG_FLASH_RECORD, NOTICE_FLASH_MS);
        frame = 0;
    } else {
        return;
    }
    const int bright = target_monitor_flash_color(LAG_FLASH_RECORD, 0);
    hud_gauge_set_color(HUD_GAUGE_LAG, bright ? -3 : -2);
    hud_frames_draw(&Netlag_frames, frame, Lag_bitmap[r].x, Lag_bitmap[r].y);
}

void hud_ping_text_draw()
{
    // The server pointer may be null; -1 then falls under the test for values up to 0 below and
    // hides the text, as does an average of 0.
    const int ping_ms = netgame.server ? netgame.server->ping.ping_avg : -1;
    if (!game_is_multiplayer() || !multi_show_ping_gauge() || multi_is_server() || ping_ms <= 0) {
        return;
    }
    const int r = hud_res();
    char text[32];
    // 999 still shows as a number; from 1000 on the fixed text replaces it.
    if (ping_ms < 1000) {
        std::snprintf(text, sizeof(text), XSTR("%d ms", 629), ping_ms);
    } else {
        std::snprintf(text, sizeof(text), "%s", XSTR("> 1 sec", 628));
    }
    hud_color_set_default();
    hud_string(Ping_text[r].x, Ping_text[r].y, text);
}

void hud_voice_status_draw()
{
    const char *text = nullptr;
    switch (multi_voice_status()) {
    case 1: text = XSTR("[voice denied]", 243); break;
    case 2: text = XSTR("[recording voice]", 244); break;
    case 3: text = XSTR("[playing voice]", 245); break;
    default: return;
    }
    const int r = hud_res();
    // No colour is set here, so the text takes the one left by whatever was drawn before it.
    hud_string(Voice_text[r].x, Voice_text[r].y, text);
}
