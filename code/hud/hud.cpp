// The HUD frame (mission start, per-frame update, the drawing passes) and
// the services every gauge draws through.

#include "hud/hud.h"
#include "hud/hud_internal.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "hud/hudconfig.h"
#include "hud/hudescort.h"
#include "hud/hudets.h"
#include "hud/hudlock.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "hud/hudreticle.h"
#include "hud/hudshield.h"
#include "hud/hudsquadmsg.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "hud/hudwingmanstatus.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "missionui/redalert.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "observer/observer.h"
#include "playerman/player.h"
#include "radar/radar.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "supernova/supernova.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>

// ---------------------------------------------------------------- colour state

// Ready for use before the HUD's colour set-up runs (the frame-rate text
// draws in it from the first frame): (128, 255, 128), alpha 16 x the default
// brightness level 8, blend type 1.
color Hud_bright_green = {0, 128, 255, 128, 128, AC_TYPE_HALF, 1, 0, -1, GR_COLOR_MAGIC};
int Hud_color_red = 0;
int Hud_color_green = 255;
int Hud_color_blue = 0;
// The level picks the entry of Hud_level_colors that plain HUD text uses. hud_colors_init brings
// it into 0 to 13, so the brightest entries of the table are out of its reach.
int Hud_color_level = 8;
// One record per brightness in the same red, green and blue. It is derived data: after a change of
// the three colour values, hud_colors_rebuild_levels must run or drawing goes on in the old
// colour.
color Hud_level_colors[HUD_NUM_COLOR_LEVELS];
int Hud_contrast = 0;
int Hud_toggle_text_alpha = 160;
color Hud_background_tint;

int Hud_visible = 1;
// Cuts the HUD down to messages, the timed text and, in views that allow it, the talking head and
// training text. It is tested separately from Hud_visible, and in the 2-D pass it is tested first.
int Hud_messages_only = 0;
// Shift of the gauges in base-resolution pixels (640 x 480 or 1024 x 768), worked out by
// hud_offsets_update and kept within 100 either way.
float Hud_offset_x = 0.0f;
float Hud_offset_y = 0.0f;

// End stamps of pop-up gauges. 0 means showing with no end, and 1 is a stamp already in the past,
// so the gauge is hidden.
int Hud_gauge_popup_timers[HUD_NUM_GAUGES];
int Hud_gauge_flash_end[HUD_NUM_GAUGES];
int Hud_gauge_flash_next[HUD_NUM_GAUGES];
// The bright or dim phase of the flashing gauges, one bit each by hud_flash_bit. It has a meaning
// only while the gauge's end stamp has not passed.
uint Hud_gauge_flash_bits = 0;

char Hud_text_flash[HUD_TEXT_FLASH_LENGTH];

// Highest level hud_colors_init accepts.
#define HUD_COLOR_LEVEL_MAX 13
// With a toggle each 200 ms, a flash of 5000 ms changes phase about 25 times.
#define HUD_FLASH_DURATION_MS 5000
#define HUD_FLASH_TOGGLE_MS 200
// The target monitor's flash record used by the warning text flash.
#define HUD_TEXT_FLASH_RECORD 9

// View-mode bits under which the cockpit gauges are not drawn.
#define HUD_VIEW_HIDES_3D                                                                                  \
    (VM_EXTERNAL | VM_SLEWED | VM_DEAD_VIEW | VM_WARP_CHASE | VM_LOOK_UP | VM_LOOK_REAR | VM_LOOK_LEFT | \
     VM_LOOK_RIGHT)
// The only view-mode bits that still allow the 2-D gauges.
#define HUD_VIEW_ALLOWS_2D (VM_CHASE | VM_OTHER_SHIP | VM_CAMERA_LOCKED)

static bool hud_gauge_valid(int gauge)
{
    return gauge >= 0 && gauge < HUD_NUM_GAUGES;
}

// Gauge 35 gives bit 3, the same as gauge 3. The remainder also keeps the shift below 32, beyond
// which shifting a 32-bit value is undefined.
static uint hud_flash_bit(int gauge)
{
    // Gauges above 31 share bits with the low gauges.
    return 1u << (gauge % 32);
}

void hud_colors_rebuild_levels()
{
    for (int i = 0; i < HUD_NUM_COLOR_LEVELS; i++) {
        // Level 0 gets alpha 16 and level 8 gets 144. Level 15 would give 256, one more than a
        // colour byte holds, hence the cap.
        int alpha = 16 * (i + 1);
        if (alpha > 255) {
            alpha = 255;
        }
        gr_init_alphacolor(&Hud_level_colors[i], Hud_color_red, Hud_color_green, Hud_color_blue, alpha,
                           AC_TYPE_HALF);
    }
}

// Expects lo to be no greater than hi. For an index range, hi is the count less one, so the count
// must be at least 1.
static int hud_clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

void hud_colors_init()
{
    // The globals are corrected in place before anything is derived from them, so later readers
    // such as the custom gauges see values in range too.
    Hud_color_red = hud_clamp(Hud_color_red, 0, 255);
    Hud_color_green = hud_clamp(Hud_color_green, 0, 255);
    Hud_color_blue = hud_clamp(Hud_color_blue, 0, 255);
    Hud_color_level = hud_clamp(Hud_color_level, 0, HUD_COLOR_LEVEL_MAX);
    // At the default level 8 this is alpha 128, the same as the static initialiser. The level
    // table is one step brighter: its entry 8 has 144.
    gr_init_alphacolor(&Hud_bright_green, 128, 255, 128, 16 * Hud_color_level, AC_TYPE_HALF);
    hud_colors_rebuild_levels();
    hud_targeting_colors_init();
    for (int i = 0; i < HUD_NUM_GAUGES; i++) {
        // A stamp of 1 is in the past, so no gauge counts as flashing until hud_gauge_flash_start
        // sets a real end.
        Hud_gauge_flash_end[i] = 1;
        Hud_gauge_flash_next[i] = 1;
    }
    Hud_gauge_flash_bits = 0;
}

void hud_color_set_default()
{
    // Clamped again because the level is a global that can change after hud_colors_init; without
    // it a bad level would read outside the table.
    gr_set_color_record(&Hud_level_colors[hud_clamp(Hud_color_level, 0, HUD_NUM_COLOR_LEVELS - 1)]);
}

void hud_contrast_toggle()
{
    Hud_contrast = !Hud_contrast;
}

// The flash phase of a gauge: -1 when its flash has ended, else its bit,
// toggled first when due.
static int hud_gauge_flash_phase(int gauge)
{
    // The end is tested before the toggle, so a finished flash leaves its bit alone and reports -1
    // rather than a phase.
    if (timestamp_is_set(Hud_gauge_flash_end[gauge]) && timestamp_passed(Hud_gauge_flash_end[gauge])) {
        return -1;
    }
    // The phase moves only when somebody asks. The next toggle is counted from now, so a gauge not
    // drawn for a second toggles once, not five times. Asking twice in a frame is harmless, as the
    // new stamp is 200 ms ahead.
    if (timestamp_is_set(Hud_gauge_flash_next[gauge]) && timestamp_passed(Hud_gauge_flash_next[gauge])) {
        Hud_gauge_flash_next[gauge] = timestamp(HUD_FLASH_TOGGLE_MS);
        Hud_gauge_flash_bits ^= hud_flash_bit(gauge);
    }
    return (Hud_gauge_flash_bits & hud_flash_bit(gauge)) ? 1 : 0;
}

int hud_gauge_flash_state(int gauge)
{
    if (!hud_gauge_valid(gauge)) {
        return -1;
    }
    return hud_gauge_flash_phase(gauge);
}

void hud_gauge_flash_start(int gauge)
{
    if (!hud_gauge_valid(gauge)) {
        return;
    }
    Hud_gauge_flash_end[gauge] = timestamp(HUD_FLASH_DURATION_MS);
    // A past stamp makes the first query toggle at once, so the change is seen without a 200 ms
    // wait. Starting again during a flash simply pushes its end out to 5 seconds from now.
    Hud_gauge_flash_next[gauge] = 1;
}

// The alpha of a brightness code at a flash phase (-1 none).
static int hud_brightness_alpha(int brightness, int phase)
{
    const int hi = Hud_contrast != 0;
    // Code -4 means "follow the flash": phase 1 becomes -3, phase 0 becomes -2 and no flash
    // becomes -1. With contrast off that is alpha 220, 80 and 120; with contrast on, 255, 130 and
    // 190.
    if (brightness == -4) {
        brightness = phase == 1 ? -3 : (phase == 0 ? -2 : -1);
    }
    switch (brightness) {
    case -1: return hi ? 190 : 120;
    case -2: return hi ? 130 : 80;
    case -3: return hi ? 255 : 220;
    default: break;
    }
    // Codes 0 to 15 are plain steps that contrast does not affect: 8 gives 120 and 15 gives 225.
    // Above 15 the result stays at 225, and a negative code not listed above gives 0, which is
    // fully transparent.
    if (brightness >= 0 && brightness <= 15) {
        return 15 * brightness;
    }
    return brightness > 15 ? 225 : 0;
}

void hud_gauge_set_color(int gauge, int brightness)
{
    if (!hud_gauge_valid(gauge)) {
        return;
    }
    // Asked for even when the brightness is not -4, so a flashing gauge drawn at a fixed
    // brightness still keeps its toggling going.
    const int phase = hud_gauge_flash_phase(gauge);
    const color *c = &Hud_settings.gauge_colors[gauge];
    color out;
    // Only red, green and blue are taken from the player's gauge colour. Its own alpha is ignored
    // in favour of the brightness code.
    gr_init_alphacolor(&out, c->red, c->green, c->blue, hud_brightness_alpha(brightness, phase), AC_TYPE_HALF);
    gr_set_color_record(&out);
}

void hud_color_for_object(const object *objp, int bright)
{
    if (!objp) {
        return;
    }
    const int player_team = Player_ship ? Player_ship->team : 0;
    color *c = nullptr;
    const ship *shipp = objp->type == OBJ_SHIP ? ship_of_object(objp) : nullptr;
    // The order of the tests is the priority: a ship under either kind of tag shows the tagged
    // colour whatever its team, and the team colour is the last resort.
    if (shipp && (shipp->tag_left > 0.0f || shipp->level2_tag_left > 0.0f)) {
        c = iff_get_color(IFF_COLOR_TAGGED, bright);
    } else if (objp->type == OBJ_ASTEROID) {
        // Asteroids are coloured by whether they are targeted, not by team: the targeted one takes
        // the colour the player sees for the traitor team, the rest take colour 0.
        const bool targeted = Player_ai && Player_ai->target_obj == OBJ_INDEX(objp);
        c = targeted ? iff_get_color_by_team(Iff_traitor, player_team, bright) : iff_get_color(0, bright);
    } else {
        c = iff_get_color_by_team(obj_team(objp), player_team, bright);
    }
    // Without a colour the current one stays in force, so a caller should not count on this
    // function having changed it.
    if (c) {
        gr_set_color_record(c);
    }
}

// ---------------------------------------------------------------- gauge rules

// The gauges of the view from the current target, in their order.
static const int Hud_target_view_gauges[] = {HUD_GAUGE_CENTER_RETICLE, HUD_GAUGE_TARGET_MONITOR,
                                             HUD_GAUGE_TARGET_MONITOR_EXTRA, HUD_GAUGE_MESSAGES,
                                             HUD_GAUGE_TALKING_HEAD};

int hud_gauge_is_active(int gauge)
{
    if (!hud_gauge_valid(gauge)) {
        return 0;
    }
    // The view from another ship overrides the player's settings: gauges in the list are on even
    // if switched off, and the others are off even if switched on.
    if (Viewer_mode & VM_OTHER_SHIP) {
        for (int g : Hud_target_view_gauges) {
            if (g == gauge) {
                return 1;
            }
        }
        return 0;
    }
    return hud_config_gauge_shown(gauge) ? 1 : 0;
}

int hud_gauge_is_popup(int gauge)
{
    return hud_config_gauge_popup(gauge) ? 1 : 0;
}

void hud_gauge_popup_start(int gauge, int ms)
{
    // The range test comes first because it guards the array write. Gauges that are not pop-ups
    // are ignored, so callers can report an event without knowing the setting.
    if (hud_gauge_valid(gauge) && hud_gauge_is_popup(gauge)) {
        Hud_gauge_popup_timers[gauge] = timestamp(ms);
    }
}

int hud_gauge_popup_showing(int gauge)
{
    if (!hud_gauge_valid(gauge) || !hud_gauge_is_popup(gauge)) {
        return 0;
    }
    const int t = Hud_gauge_popup_timers[gauge];
    // The zero test is needed beside the passed test: 0 stands for "no end", not for a time long
    // gone.
    return (t == 0 || !timestamp_passed(t)) ? 1 : 0;
}

void hud_popup_timers_reset()
{
    for (int &t : Hud_gauge_popup_timers) {
        // 1 rather than 0, since 0 would show every pop-up gauge without end.
        t = 1;
    }
}

// The pop-up rule of the 2-D pass: active, and showing when a pop-up.
static bool hud_gauge_drawn(int gauge)
{
    if (!hud_gauge_is_active(gauge)) {
        return false;
    }
    // A gauge that is not a pop-up needs only to be active. For a pop-up the timer decides as
    // well.
    return !hud_gauge_is_popup(gauge) || hud_gauge_popup_showing(gauge);
}

// ---------------------------------------------------------------- visibility

void hud_set_visible(int on)
{
    Hud_visible = on ? 1 : 0;
}

void hud_toggle_visible()
{
    Hud_visible = !Hud_visible;
}

int hud_is_hidden()
{
    return !Hud_visible;
}

void hud_set_messages_only(int on)
{
    Hud_messages_only = on;
}

// ---------------------------------------------------------------- offsets

static void hud_base_size(int *w, int *h)
{
    *w = gr_screen.res == GR_1024 ? 1024 : 640;
    *h = gr_screen.res == GR_1024 ? 768 : 480;
}

void hud_offsets_update(object *viewer, int in_cockpit)
{
    // Cleared before the tests below, so each early return leaves the gauges at their layout
    // positions instead of at the previous frame's shift.
    Hud_offset_x = 0.0f;
    Hud_offset_y = 0.0f;
    if (!viewer || viewer != player_obj || !in_cockpit) {
        return;
    }
    vec3d ahead;
    // A point 100 units from the eye along the ship's nose. If the eye looks straight along the
    // nose it lands in the middle of the screen and the shift is zero; the further the view turns
    // away, the further it moves.
    vec3d_scale_add(&ahead, &r3d_eye_position, &viewer->orient.fvec, 100.0f);
    vertex v;
    // The overflow flag is tested further down, so the flags must start out clear.
    std::memset(&v, 0, sizeof(v));
    r3d_rotate_vertex(&v, &ahead);
    r3d_project_vertex(&v);
    if (v.flags & PF_OVERFLOW) {
        return;
    }
    float sx = v.sx;
    float sy = v.sy;
    // The projection is in real screen pixels, while the offsets are in base-resolution pixels, so
    // it has to be converted before the subtraction.
    gr_unsize_screen_posf(&sx, &sy);
    int w, h;
    hud_base_size(&w, &h);
    // The gauges follow the nose by 45 percent of its distance from the centre. At a width of 640,
    // a nose at 340 gives (320 - 340) * -0.45 = 9 pixels to the right; one at 600 gives 126, cut
    // to 100 below.
    Hud_offset_x += ((float)w / 2.0f - sx) * -0.45f;
    Hud_offset_y += ((float)h / 2.0f - sy) * -0.45f;
    Hud_offset_x = Hud_offset_x > 100.0f ? 100.0f : (Hud_offset_x < -100.0f ? -100.0f : Hud_offset_x);
    Hud_offset_y = Hud_offset_y > 100.0f ? 100.0f : (Hud_offset_y < -100.0f ? -100.0f : Hud_offset_y);
}

void hud_clip_with_offsets(int x, int y, int w, int h)
{
    // The casts drop the fraction towards zero, so a shift of 9.9 moves the window by 9 and one of
    // -0.9 not at all. The size of the window is not affected.
    gr_screen.gf_set_clip(x + (int)Hud_offset_x, y + (int)Hud_offset_y, w, h, true);
}

void hud_clip_full_with_offsets()
{
    int w, h;
    hud_base_size(&w, &h);
    hud_clip_with_offsets(0, 0, w, h);
}

void hud_view_state_save_restore(int save)
{
    // There is a single saved state. A second save overwrites the first, so save and restore must
    // come in pairs that are not nested, and a restore needs a save before it.
    static vec3d saved_eye_pos, saved_view_pos;
    static matrix saved_eye_matrix, saved_view_matrix;
    if (save) {
        saved_eye_pos = r3d_eye_position;
        saved_eye_matrix = r3d_eye_matrix;
        saved_view_matrix = r3d_view_matrix;
        saved_view_pos = r3d_view_position;
    } else {
        r3d_eye_position = saved_eye_pos;
        r3d_eye_matrix = saved_eye_matrix;
        r3d_view_matrix = saved_view_matrix;
        r3d_view_position = saved_view_pos;
    }
}

// ---------------------------------------------------------------- texts

void hud_text_fix_ones(char *text)
{
    if (!text) {
        return;
    }
    // The narrow "1" lies one place after the start of the font's special characters. It replaces
    // a single character by a single character, so the text keeps its length and the buffer is
    // changed in place; a string literal must not be passed.
    const char narrow_one = (char)(lcl_special_chars + 1);
    for (char *p = text; *p; p++) {
        if (*p == '1') {
            *p = narrow_one;
        }
    }
}

void hud_start_text_flash(const char *text, int ms)
{
    if (!text) {
        Hud_text_flash[0] = '\0';
        return;
    }
    // A running "Emp" warning is not replaced by another text until its flash ends. Clearing with
    // a null text is handled above this test, so it works even then.
    if (!std::strcmp(Hud_text_flash, "Emp") && !target_monitor_flash_expired(HUD_TEXT_FLASH_RECORD)) {
        return;
    }
    // Text longer than the buffer is cut and still terminated.
    std::snprintf(Hud_text_flash, sizeof(Hud_text_flash), "%s", text);
    target_monitor_flash_start(HUD_TEXT_FLASH_RECORD, ms);
}

// ---------------------------------------------------------------- animations

void hud_anim_prepare(hud_anim_record *rec, int x, int y, const char *filename)
{
    rec->first_frame = -1;
    // A frame count of 0 marks the record as not loaded, and hud_anim_render then loads it on
    // first use. Preparing a record again therefore also makes it load again.
    rec->num_frames = 0;
    rec->total_time = 0.0f;
    rec->time_elapsed = 0.0f;
    rec->sx = x;
    rec->sy = y;
    std::snprintf(rec->filename, sizeof(rec->filename), "%s", filename ? filename : "");
}

int hud_anim_load(hud_anim_record *rec)
{
    int fps = 0;
    rec->first_frame = bm_load_animation(rec->filename, &rec->num_frames, &fps, 1, CF_TYPE_ANY);
    // This one image is known under two spellings, so the other is tried when the first is not
    // found. The record keeps the first name.
    if (rec->first_frame < 0 && !std::strcmp(rec->filename, "FadeIconS-FreighterCW")) {
        rec->first_frame = bm_load_animation("FadeIconS-FreighterWC", &rec->num_frames, &fps, 1, CF_TYPE_ANY);
    }
    if (rec->first_frame < 0) {
        Warning("Couldn't load hud animation for file '%s'", rec->filename);
        // The count goes back to 0, so a later render tries the load, and gives the warning,
        // again.
        rec->num_frames = 0;
        return -1;
    }
    // Thirty frames at 15 per second last 2 seconds. A rate of 0 gives a length of 0, which the
    // renderer tests for before dividing.
    rec->total_time = fps > 0 ? (float)rec->num_frames / (float)fps : 0.0f;
    return 0;
}

int hud_anim_render(hud_anim_record *rec, float frametime, int alpha_only, int loop, int hold_last, int reverse,
                    bool resize, bool mirror)
{
    if (rec->num_frames <= 0 && hud_anim_load(rec) < 0) {
        return 0;
    }
    // Time advances before the frame is chosen, so the very first call already shows the animation
    // frametime seconds in.
    rec->time_elapsed += frametime;
    // A loop restarts at exactly 0 and drops the excess time. With hold_last the time runs on and
    // the clamp below keeps the last frame. Otherwise 0 tells the caller that the animation is
    // over and nothing was drawn.
    if (rec->time_elapsed > rec->total_time) {
        if (loop) {
            rec->time_elapsed = 0.0f;
        } else if (!hold_last) {
            return 0;
        }
    }
    // Ten frames over 2 seconds give frame 2 at 0.5 seconds. At exactly 2 seconds the result is
    // 10, one past the end, which is why it is clamped to 9. Played in reverse, frame 2 becomes 7.
    int frame = rec->total_time > 0.0f ? (int)((float)rec->num_frames * rec->time_elapsed / rec->total_time) : 0;
    frame = hud_clamp(frame, 0, rec->num_frames - 1);
    if (reverse) {
        frame = hud_clamp(rec->num_frames - frame - 1, 0, rec->num_frames - 1);
    }
    // Hidden by the EMP effect for this frame only: the time has advanced and the result is still
    // 1, so the caller does not take the animation for finished.
    if (!emp_gauge_visible()) {
        return 1;
    }
    gr_screen.gf_set_bitmap(rec->first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    if (alpha_only) {
        gr_screen.gf_alpha_bitmap(rec->sx, rec->sy, resize, mirror);
    } else {
        gr_draw_bitmap(rec->sx, rec->sy, resize);
    }
    return 1;
}

// ---------------------------------------------------------------- frame state

static int Hud_engine_snd = -1;
// The last speed ratio acted on; an unchanged ratio then costs no call to the sound code.
static float Hud_engine_last_ratio = 0.0f;
static int Hud_engine_stamp = 0;
// When the time allowed to keep a target after the sensors fail runs out. The flag below holds
// last frame's sensor state, which is how the moment of failure is noticed.
static int Hud_sensor_grace_stamp = 1;
static int Hud_sensors_were_usable = 1;

// Custom gauges' images, loaded once per run on the first 2-D pass.
static int Hud_custom_images_generation = -1;  // bitmap generation of the last load
// First bitmap handle of each custom gauge, -1 without an image. Its frames follow as consecutive
// handles, as many as the count below says.
static int Hud_custom_first_frame[HUD_MAX_CUSTOM_GAUGES];
static int Hud_custom_frame_count[HUD_MAX_CUSTOM_GAUGES];

// The target monitor's static animation record.
static hud_anim_record Hud_target_static;

void hud_engine_sound_stop()
{
    if (Hud_engine_snd >= 0) {
        snd_stop(Hud_engine_snd);
        Hud_engine_snd = -1;
    }
}

void hud_mission_init()
{
    // The gauges sit where the layout puts them until the first frame
    // works out the nose's offset (the last mission's view is gone).
    Hud_offset_x = 0.0f;
    Hud_offset_y = 0.0f;
    // The colours come first among the set-up calls, so the gauge set-ups after it find the level
    // table and flash stamps ready.
    hud_colors_init();
    hud_message_init();
    hud_targeting_level_init();
    hud_reticle_init();
    hud_shield_gauges_init();
    ets_gauge_init();
    target_monitor_init();
    hud_escort_load_frames();
    hud_status_mission_init();
    squadmsg_mission_init();
    hud_popup_timers_reset();
    hud_wingman_gauge_init();
    hud_anim_prepare(&Hud_target_static, 8, gr_screen.res == GR_1024 ? 629 : 362, "TargetStatic");
    target_monitor_static_reset();
    hud_transmit_ring_reset();
    Hud_engine_stamp = timestamp(50);
    // Starting as "usable" makes sensors that are down from the first frame count as a fresh
    // failure, so the player gets the grace time then too.
    Hud_sensors_were_usable = 1;
    Hud_sensor_grace_stamp = 1;
    Hud_engine_last_ratio = 0.0f;
    Hud_contrast = 0;
    Hud_visible = 1;
    Hud_messages_only = 0;
    // Must stay after the reset of the contrast above. In a full nebula the mission starts with
    // high contrast, and the player can still toggle it.
    if (Mission_info.flags & MISSION_FLAG_FULLNEB) {
        Hud_contrast = 1;
    }
}

void hud_page_in()
{
    hud_status_page_in();
    hud_wingman_gauge_page_in();
    hud_escort_page_in();
    ets_gauge_page_in();
    missile_lock_page_in();
    hud_reticle_page_in();
    hud_shield_mini_page_in();
    squadmsg_page_in();
    hud_targeting_page_in();
    target_monitor_page_in();
}

static void hud_engine_sound_update()
{
    // Tested before the 50 ms limit, so an observer's engine sound stops at once.
    if (game_is_multiplayer() && multi_is_observer()) {
        hud_engine_sound_stop();
        return;
    }
    if (!timestamp_passed(Hud_engine_stamp)) {
        return;
    }
    Hud_engine_stamp = timestamp(50);
    if (!player_obj || !Player_ship) {
        return;
    }
    float max_speed = Player_ship->current_max_speed;
    // A current top speed of 0 would leave nothing to divide by, so the class's forward speed
    // stands in. If that is 0 as well, the ratio is taken as 0.
    if (max_speed == 0.0f && Player_ship->ship_class >= 0) {
        max_speed = Ship_classes[Player_ship->ship_class].max_velocity.z;
    }
    const float ratio = max_speed != 0.0f ? player_obj->phys_info.fspeed / max_speed : 0.0f;
    // A sound that ended by itself leaves a handle that no longer plays. Forgetting it lets the
    // code below start a new one.
    if (Hud_engine_snd >= 0 && !snd_is_playing(Hud_engine_snd)) {
        Hud_engine_snd = -1;
    }
    if (ratio == Hud_engine_last_ratio && Hud_engine_snd >= 0) {
        return;
    }
    // The ratio serves as the volume: 35 out of a maximum of 70 plays at 0.5. Below one percent,
    // which includes flying backwards, the sound is stopped rather than played silently.
    if (ratio >= 0.01f) {
        if (Hud_engine_snd < 0) {
            if (Num_game_sounds > 4) {
                Hud_engine_snd = snd_play_looping(&Snds[4], 0.0f, -1, -1, ratio);
            }
        } else {
            snd_set_volume(Hud_engine_snd, ratio);
        }
    } else if (Hud_engine_snd >= 0) {
        hud_engine_sound_stop();
    }
    Hud_engine_last_ratio = ratio;
}

// The player's target object, or null.
static object *hud_player_target()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[Player_ai->target_obj];
    // An index in range is not enough: the object slot may have been emptied since it was
    // targeted, and that counts as no target.
    return t->type == OBJ_NONE ? nullptr : t;
}

static void hud_drop_target_auto()
{
    // The lock is released in any case, but the target itself is given up only with automatic
    // targeting on. Clearing it first lets the search below begin without an old target.
    Player_ai->target_locked = 0;
    if (Player->flags & PLAYER_FLAG_AUTO_TARGET) {
        ai_set_target(Player_ai, -1);
        hud_auto_target_check();
    }
}

void hud_frame_update()
{
    // Runs before the null checks because it makes its own, and because an observer's sound must
    // stop even without a player ship.
    hud_engine_sound_update();
    if (!Player || !Player_ai || !player_obj || !Player_ship) {
        return;
    }

    hud_reticle_lists_frame();
    hud_wingman_status_refresh();
    hud_hotkey_sets_purge();
    hud_escort_frame();
    hud_reticle_update_threats(Player);
    hud_shield_hit_tick();

    // A loaded secondary that waits a second or more keeps the weapons gauge up.
    if (hud_gauge_is_popup(HUD_GAUGE_WEAPONS)) {
        const ship_weapon *sw = &Player_ship->weapons;
        for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
            // Both conditions matter: an empty bank never holds the gauge up. A bank that fires
            // again in 1.5 seconds renews the timer to 2.5 seconds from now, so the gauge outlasts
            // the wait.
            if (sw->secondary_bank_ammo[i] > 0 && timestamp_until(sw->next_secondary_fire_stamp[i]) >= 1000) {
                Hud_gauge_popup_timers[HUD_GAUGE_WEAPONS] = timestamp(2500);
            }
        }
    }

    int usable = hud_sensors_working(player_obj, 0);
    // During an EMP effect the sensors count as usable, so the effect does not cost the player the
    // target by way of the grace timer.
    if (emp_active_local()) {
        usable = 1;
    }
    // Only the change from usable to unusable starts the 1.2 seconds. Starting them on each
    // unusable frame would push the end away forever.
    if (!usable && Hud_sensors_were_usable) {
        Hud_sensor_grace_stamp = timestamp(1200);
    }
    // Once the grace time is over, this clears the target in each frame the sensors stay down, so
    // a newly picked one does not last either.
    if (timestamp_is_set(Hud_sensor_grace_stamp) && timestamp_passed(Hud_sensor_grace_stamp) && !usable) {
        ai_set_target(Player_ai, -1);
    }
    Hud_sensors_were_usable = usable;

    object *target = hud_player_target();
    if (!target && usable) {
        hud_drop_target_auto();
    }
    // Looked up again after each step that may have changed the target; the old pointer could
    // belong to an object that is no longer the target.
    target = hud_player_target();
    ship *tship = target && target->type == OBJ_SHIP ? ship_of_object(target) : nullptr;
    // A dying ship is kept as the target until its final death time has passed, so the player can
    // watch it go.
    if (tship && (tship->flags & SHIP_DYING) && timestamp_is_set(tship->final_death_time) &&
        timestamp_passed(tship->final_death_time) && usable) {
        hud_drop_target_auto();
    }
    target = hud_player_target();
    tship = target && target->type == OBJ_SHIP ? ship_of_object(target) : nullptr;
    // When the targeted turret of such a ship is destroyed, another turret is picked on it, so the
    // ship stays the target. The null checks must come before the subsystem's type and hits are
    // read.
    if (tship && (ship_get_class_flags(tship) & 0x78c03c00u) && Player_ai->target_subsys &&
        Player_ai->target_subsys->system_info && Player_ai->target_subsys->system_info->type == SUBSYSTEM_TURRET &&
        Player_ai->target_subsys->current_hits <= 0.0f && usable) {
        hud_auto_pick_turret();
    }

    // Comes after the automatic changes above, so it sees the target they settled on. A target
    // dropped further down is noticed in the next frame.
    hud_target_change_check();

    target = hud_player_target();
    if (!target) {
        target_monitor_scan_sound();
        return;
    }
    tship = target->type == OBJ_SHIP ? ship_of_object(target) : nullptr;
    // Holds the masked flag bit itself, not 1, so test it for non-zero only. It is taken before
    // the drop below and still describes the target that was dropped.
    Player->target_is_dying = tship ? (int)(tship->flags & SHIP_DYING) : 0;
    if (hud_target_hidden_from_sensors(target) ||
        (tship && (tship->flags & (SHIP_DEPART_WARP | SHIP_EXPLODED))) ||
        (target->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
        ai_set_target(Player_ai, -1);
        Player_ai->target_subsys = nullptr;
        missile_lock_stop_locking_sound();
        // Cleared along with the AI's target, so the battle music test below does not react to a
        // ship just dropped.
        target = nullptr;
        tship = nullptr;
    }
    if (Player->target_is_dying) {
        missile_lock_stop_locking_sound();
        if (Player->flags & PLAYER_FLAG_AUTO_TARGET) {
            hud_auto_target_check();
        }
    }

    // Battle music starts when the target is of an attacking team, closer than 500 units and has
    // an AI mode. The index test guards the look-up in Ai_info, and music already in battle state
    // skips the whole test.
    if (tship && !Event_music_battle_on && iff_attacks(tship->team, Player_ship->team) &&
        vec3d_dist_quick(&target->pos, &player_obj->pos) < 500.0f && tship->ai_index >= 0 &&
        Ai_info[tship->ai_index].mode != AI_MODE_NONE) {
        event_music_battle_start();
    }
    target_monitor_scan_sound();
}

void hud_draw_target_monitor_pass()
{
    if (Hud_messages_only || !Hud_visible || !(Detail_toggles & DETAIL_TOGGLE_HUD) ||
        (Viewer_mode & HUD_VIEW_HIDES_3D)) {
        return;
    }
    target_monitor_render();
}

void hud_radar_pass()
{
    if (Hud_messages_only || !Hud_visible) {
        return;
    }
    // Works inside a caller's 3-D frame or alone. Only a frame opened here is closed here; closing
    // the caller's would break the rest of its drawing.
    const bool opened = r3d_frame_depth() == 0;
    if (opened) {
        r3d_start_frame(0, __FILE__, __LINE__);
    }
    if (!(Viewer_mode & HUD_VIEW_HIDES_3D) && (Detail_toggles & DETAIL_TOGGLE_HUD) &&
        hud_gauge_is_active(HUD_GAUGE_RADAR)) {
        hud_clip_full_with_offsets();
        radar_frame_draw(flFrametime);
    }
    if (opened) {
        r3d_end_frame(__FILE__, __LINE__);
    }
}

static void hud_offscreen_pass(float frametime, int with_brackets)
{
    // Drawn before the messages-only test, because the bracket around the sender belongs to the
    // message.
    hud_show_sender_bracket();
    if (Hud_messages_only) {
        return;
    }
    hud_draw_nav_marker();
    hud_show_hotkey_set_brackets();
    // Rocks on a collision course with an escorted ship, while the sensors
    // can see them.
    if (hud_sensors_working(player_obj, 0)) {
        asteroid_mark_endangering();
    }
    hud_show_targeting_gauges(frametime, with_brackets);
    hud_show_remote_detonate_brackets();
}

static void hud_aim_marker()
{
    if (!player_obj) {
        return;
    }
    vec3d ahead;
    vec3d_scale_add(&ahead, &player_obj->pos, &player_obj->orient.fvec, 100.0f);
    vertex v;
    std::memset(&v, 0, sizeof(v));
    gr_set_color(255, 0, 0);
    // A non-zero result means the point is outside the view, where projecting it makes no sense.
    // An indicator then shows the direction in which the nose lies.
    if (r3d_rotate_vertex(&v, &ahead)) {
        hud_draw_offscreen_indicator(&v, &ahead, 100.0f);
        return;
    }
    r3d_project_vertex(&v);
    if (!(v.flags & PF_OVERFLOW)) {
        r3d_draw_sphere(&v, 1.25f);
    }
}

void hud_late_3d_pass(float frametime)
{
    if (Player) {
        // Reset ahead of the visibility test, so a hidden HUD does not leave last frame's value
        // standing.
        Player->target_subsys_in_view = -1;
    }
    if (!Hud_visible) {
        return;
    }
    if (!(Viewer_mode & HUD_VIEW_HIDES_3D)) {
        hud_offscreen_pass(frametime, 1);
        if (hud_gauge_is_active(HUD_GAUGE_MISSILE_WARNING) && !Hud_messages_only) {
            hud_show_incoming_missiles();
        }
    } else if (Viewer_mode & (VM_EXTERNAL | VM_WARP_CHASE | VM_LOOK_DIRECTIONS)) {
        if (Player && Player->control_mode != 0) {
            return;
        }
        hud_offscreen_pass(frametime, 0);
    }
    if (Viewer_mode & VM_SLEWED) {
        hud_aim_marker();
    }
}

void hud_talking_head_frame()
{
    // In multiplayer the window is cleared even with the HUD detail switched off.
    if (!game_is_multiplayer() && !(Detail_toggles & DETAIL_TOGGLE_HUD)) {
        return;
    }
    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    // The talking head's window, below the message lines (see hudstatus).
    static const int window[2][4] = {{7, 55, 160, 120}, {7, 66, 160, 120}};
    // The clear acts on the current clip window, so the window must be set first. Setting the full
    // one afterwards keeps later gauges from being cut to this small area.
    hud_clip_with_offsets(window[res][0], window[res][1], window[res][2], window[res][3]);
    gr_screen.gf_clear();
    hud_clip_full_with_offsets();
}

static void hud_custom_images_load()
{
    // Noted before loading, so an image that fails to load is not tried again on each pass, only
    // when the bitmap generation changes.
    Hud_custom_images_generation = bm_generation();
    for (int c = 0; c < HUD_MAX_CUSTOM_GAUGES; c++) {
        Hud_custom_first_frame[c] = -1;
        Hud_custom_frame_count[c] = 0;
        // Slots past the gauge count are reset as well, so a smaller layout leaves no handles from
        // a larger one.
        if (c >= Hud_custom_gauge_count || !Current_hud_layout.custom_images[c][0]) {
            continue;
        }
        int nframes = 0;
        int fps = 0;
        // The name is tried as an animation first and then as a single image, which counts as one
        // frame. If both fail the handle stays negative and the gauge draws only its text.
        int first = bm_load_animation(Current_hud_layout.custom_images[c], &nframes, &fps, 1, CF_TYPE_ANY);
        if (first < 0) {
            first = bm_load(Current_hud_layout.custom_images[c]);
            nframes = first < 0 ? 0 : 1;
        } else {
            bm_page_in_alpha_bitmap(first, nframes);
        }
        Hud_custom_first_frame[c] = first;
        Hud_custom_frame_count[c] = nframes;
    }
}

static void hud_custom_gauges_draw()
{
    if (Hud_custom_images_generation != bm_generation()) {
        hud_custom_images_load();
    }
    for (int c = 0; c < Hud_custom_gauge_count; c++) {
        const color *clr = &Current_hud_layout.custom_colors[c];
        // Black stands for "no colour given" and leaves the current colour in use. Otherwise the
        // player's brightness applies: level 8 gives alpha 144, like the level table.
        if (clr->red || clr->green || clr->blue) {
            color use;
            gr_init_alphacolor(&use, clr->red, clr->green, clr->blue, 16 * (Hud_color_level + 1), AC_TYPE_HALF);
            gr_set_color_record(&use);
        }
        const int x = Current_hud_layout.custom_coords[c][0];
        const int y = Current_hud_layout.custom_coords[c][1];
        if (Current_hud_layout.custom_texts[c][0]) {
            char text[HUD_GAUGE_NAME_LEN];
            // A copy, because hud_text_fix_ones changes its argument and the layout's text must
            // stay as it was.
            std::snprintf(text, sizeof(text), "%s", Current_hud_layout.custom_texts[c]);
            hud_text_fix_ones(text);
            gr_screen.gf_string(x, y, text, true);
        }
        if (Hud_custom_first_frame[c] >= 0 && emp_gauge_visible()) {
            int frame = Current_hud_layout.custom_frames[c];
            // The frame number can be set from outside this pass, so it is held within the loaded
            // frames; otherwise the handle below could be another image's.
            frame = hud_clamp(frame, 0, Hud_custom_frame_count[c] - 1);
            int jx = x, jy = y;
            emp_jitter_position(&jx, &jy);
            gr_screen.gf_set_bitmap(Hud_custom_first_frame[c] + frame, GR_ALPHABLEND_FILTER,
                                    GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_screen.gf_alpha_bitmap(jx, jy, true, false);
        }
        // Puts the default colour back, so one gauge's colour does not carry over to the next one
        // that gives none.
        hud_color_set_default();
    }
}

static void hud_draw_builtin_gauges()
{
    // Gauges tested with hud_gauge_drawn obey their pop-up timers. Those tested with
    // hud_gauge_is_active are drawn whenever they are switched on, even when set as pop-ups.
    if (hud_gauge_drawn(HUD_GAUGE_ETS)) {
        ets_gauge_draw();
    }
    if (hud_gauge_is_active(HUD_GAUGE_AFTERBURNER)) {
        hud_gauge_set_color(HUD_GAUGE_AFTERBURNER, -4);
        hud_show_afterburner_gauge();
    }
    target_monitor_flash_color(HUD_TEXT_FLASH_RECORD, 0);
    if (!target_monitor_flash_expired(HUD_TEXT_FLASH_RECORD)) {
        const int y = gr_screen.res == GR_1024 ? 275 : 172;
        hud_text_flash_draw(Hud_text_flash, y, target_monitor_flash_is_bright(HUD_TEXT_FLASH_RECORD));
    }
    if (game_is_multiplayer()) {
        hud_lag_gauge_draw();
        if (multi_is_observer()) {
            hud_observer_hook();
        }
    }
    hud_reticle_draw();
    if (hud_gauge_drawn(HUD_GAUGE_ESCORT)) {
        hud_gauge_set_color(HUD_GAUGE_ESCORT, -4);
        hud_escort_render();
    }
    if (hud_gauge_drawn(HUD_GAUGE_WEAPONS)) {
        hud_gauge_set_color(HUD_GAUGE_WEAPONS, -4);
        hud_show_weapons_gauge();
    }
    if (hud_gauge_drawn(HUD_GAUGE_CMEASURE)) {
        hud_gauge_set_color(HUD_GAUGE_CMEASURE, -4);
        hud_show_countermeasure_gauge();
    }
    if (hud_gauge_is_active(HUD_GAUGE_WEAPON_ENERGY)) {
        hud_show_weapon_energy_gauge();
    }
    // These calls are made without a gauge test here, so switching such a gauge off has no effect
    // at this level.
    hud_show_auto_icons();
    hud_talking_head_draw();
    hud_support_gauge_draw();
    hud_damage_gauge_check();
    if (hud_gauge_is_active(HUD_GAUGE_MISSION_TIME)) {
        hud_mission_time_draw();
    }
    hud_subspace_notify_draw();
    if (hud_gauge_is_active(HUD_GAUGE_OBJECTIVES_NOTIFY)) {
        hud_objective_notify_draw();
    }
    if (hud_gauge_is_active(HUD_GAUGE_WINGMEN_STATUS)) {
        hud_wingman_gauge_draw();
    }
    if (hud_gauge_drawn(HUD_GAUGE_KILLS)) {
        hud_kills_gauge_draw();
    }
    if (hud_gauge_is_active(HUD_GAUGE_PLAYER_SHIELD)) {
        hud_shield_icon_draw(player_obj);
    }
    mission_training_render();
    if (game_is_multiplayer()) {
        hud_voice_status_draw();
    }
}

void hud_draw_2d(float frametime)
{
    (void)frametime;
    hud_clip_full_with_offsets();

    object *target = hud_player_target();
    // A weapon target at stage 3 is given up before anything is drawn, and the lock with it, so
    // the gauges below do not show it. The instance range is checked first because it indexes
    // Weapons.
    if (target && target->type == OBJ_WEAPON && target->instance >= 0 && target->instance < MAX_WEAPONS &&
        Weapons[target->instance].lssm_stage == 3) {
        ai_set_target(Player_ai, -1);
        hud_lock_reset(1.0f);
    }

    // True when no view bit outside the allowed three is set: a plain view or VM_CHASE passes,
    // while VM_CHASE together with VM_EXTERNAL does not.
    const bool cockpit_view = !(Viewer_mode & ~HUD_VIEW_ALLOWS_2D);
    if (Hud_messages_only) {
        if (cockpit_view) {
            hud_talking_head_draw();
            mission_training_render();
        }
        hud_message_window_draw();
        hud_timed_text_draw();
        return;
    }
    if (!Hud_visible) {
        return;
    }
    // Custom gauges come before the view test and so appear in outside views too. The built-in
    // ones need a cockpit view.
    hud_custom_gauges_draw();
    if (cockpit_view) {
        hud_draw_builtin_gauges();
    }
    hud_message_window_draw();
    hud_timed_text_draw();

    char prompt[512];
    prompt[0] = '\0';
    // The order matters: the prompt is fetched only in multiplayer, and an empty one is skipped
    // without touching the colour.
    if (game_is_multiplayer() && multi_text_msg_draw_prompt(prompt) && prompt[0]) {
        color grey;
        gr_init_alphacolor(&grey, 105, 105, 105, 255, AC_TYPE_HALF);
        gr_set_color_record(&grey);
        if (gr_screen.res == GR_1024) {
            gr_screen.gf_string(8, 240, prompt, true);
        } else {
            gr_screen.gf_string(5, 150, prompt, true);
        }
    }

    hud_orders_download_draw();

    const float left = supernova_time_left();
    // A negative time means there is no supernova to warn of, while 0 still shows. 12.5 seconds
    // reads "12.50 s".
    if (left >= 0.0f) {
        color red;
        gr_init_alphacolor(&red, 200, 0, 0, 255, AC_TYPE_HALF);
        gr_set_color_record(&red);
        char text[64];
        std::snprintf(text, sizeof(text), "Supernova Warning: %.2f s", left);
        const int pos = gr_screen.res == GR_1024 ? 170 : 100;
        gr_screen.gf_string(pos, pos, text, true);
    }

    if (Players[0].flags & PLAYER_FLAG_MSG_MENU) {
        // A non-zero result from the message menu ends the pass, so the ping text is not drawn in
        // that frame.
        if (squadmsg_frame()) {
            return;
        }
    }
    hud_ping_text_draw();
}
