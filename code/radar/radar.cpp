// The blip model both radar styles share (pool, lists, kinds, colours,
// visibility and distortion, static and flicker) and the flat style.

#include "radar/radar.h"
#include "radar/radar_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "gamesnd/gamesnd.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/playercontrol.h"
#include "radar/radarsetup.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Collects each frame's contacts into a fixed pool, threads them onto lists by brightness and
// kind, and draws those lists with the effects of sensor damage and EMP. In a frame the lists are
// emptied first, then contacts are added, then the drawing pass reads the sensors, steps the
// static and walks the lists. Steps that differ between styles go through the slots of
// Radar_mode_functions, so shared code calls back into the installed style. The static, flicker
// and bright-range state is global, outlives a frame and is put back at mission start.
radar_blip Radar_blips[RADAR_MAX_BLIPS];
// Doubles as the index of the next free pool entry; entries at or above it are left over from
// earlier frames.
int Radar_blip_count = 0;
// Only the prev and next links of these heads are used. An empty list is a head linked to itself,
// so a zeroed head is not a usable list until radar_clear_blips has run.
radar_blip Radar_blip_lists[2][RADAR_BLIP_KINDS];
// [bright][kind] sentinel heads.
static color Radar_blip_colors[RADAR_COLOR_ROWS][2];
// Distance limits of the range settings.
static const float Radar_range_limits[3] = {2000.0f, 10000.0f, 10000000.0f};
// Distance up to which a contact counts as bright. It follows the range of the player's weapons,
// with 1500 standing in when that range is not positive.
float Radar_bright_range = 1500.0f;
int Radar_bright_range_timer = 1;
int Radar_static_on = 0;
// 0 means no flip is scheduled, which is how radar_sensor_state_update knows whether static has
// yet to be started.
int Radar_static_next = 0;
// Static: on/off, next flip, when the failing radar dies, whether the
// sensors were at 0.1 or more last frame, the looping sound's handle.
static int Radar_death_timer = 0;
static int Radar_was_available = 1;
// Handle of the playing loop, or -1 when none plays; the -1 keeps the loop from being started
// again every frame.
int Radar_static_sound = -1;
int Radar_flicker_on[2] = {0, 0};
// Two flicker channels: on/off and next flip.
static int Radar_flicker_timer[2] = {0, 0};
int Radar_gauge_first_frame = -1;
int Radar_gauge_num_frames = 0;

// Flat style: half the radar size of the frame's resolution and the two blip
// glyphs with the offsets that centre them, all taken at frame start.
static float Radar_half_width = 60.0f;
static float Radar_half_height = 50.0f;
// One character plus the terminating zero, so that a glyph can be drawn as an ordinary string.
static char Radar_small_glyph[2];
static char Radar_large_glyph[2];
static int Radar_small_glyph_offset[2];
static int Radar_large_glyph_offset[2];

static const int Radar_blip_color_values[RADAR_COLOR_ROWS][2][3] = {
    {{127, 127, 0}, {64, 64, 0}},        // bombs
    {{127, 127, 127}, {64, 64, 64}},     // navigation buoys and cargo
    {{0, 0, 255}, {0, 0, 127}},          // warping ships and weapons
    {{127, 127, 127}, {64, 64, 64}},     // jump nodes
    {{255, 255, 0}, {127, 127, 0}},      // tagged ships
};

// ---------------------------------------------------------------- callers' wrappers

void radar_add_contact(object *obj)
{
    // An empty slot is tolerated here, but shared code further down calls slots such as
    // radar_blip_classify and radar_draw_blips without a test, so a style has to fill those.
    if (Radar_mode_functions.radar_add_contact) {
        Radar_mode_functions.radar_add_contact(obj);
    }
}

void radar_frame_start()
{
    if (Radar_mode_functions.radar_frame_start) {
        Radar_mode_functions.radar_frame_start();
    }
}

void radar_level_reset()
{
    if (Radar_mode_functions.radar_level_reset) {
        Radar_mode_functions.radar_level_reset();
    }
}

void radar_preload_bitmaps()
{
    if (Radar_mode_functions.radar_preload_bitmaps) {
        Radar_mode_functions.radar_preload_bitmaps();
    }
}

void radar_frame_draw(float frametime)
{
    if (Radar_mode_functions.radar_frame_draw) {
        Radar_mode_functions.radar_frame_draw(frametime);
    }
}

// ---------------------------------------------------------------- settings

int radar_res()
{
    // The result indexes two-entry tables, so every resolution value other than 1 maps to 0.
    return gr_screen.res == 1 ? 1 : 0;
}

const radar_settings *radar_current_settings()
{
    // Before any settings are installed the standard ones serve, so callers can use the result
    // without a null test.
    return Current_radar_settings ? Current_radar_settings : &Radar_settings_standard;
}

int radar_range_setting()
{
    // The setting comes from the pilot file: never index the limits with a
    // value outside them.
    const int range = Hud_settings.radar_range;
    if (range < 0) {
        return 0;
    }
    return range > 2 ? 2 : range;
}

// ---------------------------------------------------------------- placement

void radar_flat_project(const vec3d *rel, float dist, int res, int *x, int *y)
{
    const radar_settings *rs = radar_current_settings();
    res = res ? 1 : 0;
    const float half_w = (float)rs->size[res][0] / 2.0f;
    const float half_h = (float)rs->size[res][1] / 2.0f;

    // Rounding can leave z a hair beyond the distance either way; acos of a
    // ratio outside [-1, 1] would give NaN.
    float ratio = dist > 0.0f ? rel->z / dist : 1.0f;
    // Written as a negated comparison so that a NaN ratio also ends up at -1 instead of passing
    // both tests.
    if (!(ratio >= -1.0f)) {
        ratio = -1.0f;
    } else if (ratio > 1.0f) {
        ratio = 1.0f;
    }
    // The angle off the nose becomes a radius: 0 straight ahead, 0.5 abeam, 1 straight behind.
    // With a radar 120 wide, a contact at (100, 0, 0) and distance 100 has ratio 0 and r 0.5, so
    // it lands 0.5 * 60 = 30 to the right of the centre.
    const float r = acosf(ratio) / 3.14159f;
    const float planar = sqrtf(rel->x * rel->x + rel->y * rel->y);
    float ox = 0.0f, oy = 0.0f;
    // With almost no sideways offset there is no direction to draw in and the division would blow
    // up, so the blip stays on the centre.
    if (planar >= 0.01f) {
        ox = (rel->x / planar) * r * half_w;
        oy = (rel->y / planar) * r * half_h;
        const float h = (float)std::hypot((double)ox, (double)oy);
        const float rim = (float)(rs->size[res][0] - 5);
        if (h >= rim) {
            ox *= rim / h;
            oy *= rim / h;
        }
    }
    *x = (int)(rs->center[res][0] + ox);
    *y = (int)(rs->center[res][1] - oy);
}

// Only the direction and a narrow band of depth survive. With a bright range of 1500, distance
// 1500 gives 1.0, distance 3000 gives 2.0 cut to 1.25, and distance 300 gives 0.2 raised to 0.75.
void radar_orb_place(const vec3d *rel, float dist, float bright_range, vec3d *out)
{
    vec3d dir = *rel;
    vec3d_normalize_quiet(&dir);
    // A bright range of zero or less cannot be divided by, so the contact goes to the outer limit.
    float k = bright_range > 0.0f ? dist / bright_range : 1.25f;
    if (k > 1.25f) {
        k = 1.25f;
    } else if (!(k >= 0.75f)) {
        k = 0.75f;
    }
    vec3d_copy_scale(out, &dir, k);
}

// ---------------------------------------------------------------- contacts

float radar_awacs_level(object *objp)
{
    if (!Player_ship) {
        return 1.5f;
    }
    // The value 1.5 lies above the 1.0 limit tested in radar_add_contact_at_level, so a ship seen
    // this way is not distorted on account of its level.
    if (objp->type == OBJ_SHIP && awacs_get_visibility(objp, Player_ship)) {
        return 1.5f;
    }
    return awacs_get_level(objp, Player_ship, 1);
}

// Links the blip in just before the sentinel, which is the tail of the circle, so a list keeps the
// order of adding. No empty-list case is needed because the head then points to itself.
static void radar_blip_append(radar_blip *head, radar_blip *blip)
{
    blip->next = head;
    blip->prev = head->prev;
    head->prev->next = blip;
    head->prev = blip;
}

void radar_add_contact_at_level(object *objp, float awacs_level, int orb)
{
    if (!objp || !player_obj || game_is_standalone()) {
        return;
    }
    // A client that is still joining a running game gets no contacts; the server is exempt.
    if (game_is_multiplayer() && !multi_is_server() && local_net_player &&
        (local_net_player->flags & NPF_INGAME_JOIN)) {
        return;
    }
    // A negative level means unseen. Levels from 0 up to but not including 1 pass here and mark a
    // ship as distorted below.
    if (awacs_level < 0.0f && !Radar_see_all) {
        return;
    }
    switch (objp->type) {
    case OBJ_SHIP:
    case OBJ_JUMP_NODE:
        break;
    case OBJ_WEAPON: {
        if (objp->instance < 0 || objp->instance >= MAX_WEAPONS) {
            return;
        }
        const weapon_instance *wp = &Weapons[objp->instance];
        if (wp->weapon_info_index < 0 || !(Weapon_classes[wp->weapon_info_index].flags & WCF_BOMB)) {
            return;
        }
        // Of the bombs, only those of a team the player's team attacks are shown, and none while
        // in stage 3.
        if (!iff_attacks(obj_team(player_obj), obj_team(objp)) || wp->lssm_stage == 3) {
            return;
        }
        break;
    }
    default:
        return;
    }

    // The offset is turned into the player's own frame for placement. Rotation keeps lengths, so
    // the distance can be taken from the world positions.
    vec3d delta, rel;
    vec3d_sub(&delta, &objp->pos, &player_obj->pos);
    vec3d_rotate(&rel, &delta, &player_obj->orient);
    const float dist = vec3d_dist(&objp->pos, &player_obj->pos);
    if (dist > Radar_range_limits[radar_range_setting()]) {
        return;
    }

    int x = 0, y = 0;
    vec3d place = {0.0f, 0.0f, 0.0f};
    if (orb) {
        radar_orb_place(&rel, dist, Radar_bright_range, &place);
    } else {
        radar_flat_project(&rel, dist, radar_res(), &x, &y);
    }

    // Refreshed from here at most once per 1000 timer units, and only when a contact gets this
    // far, so the weapon range is not queried for every contact.
    if (timestamp_is_set(Radar_bright_range_timer) && timestamp_passed(Radar_bright_range_timer)) {
        Radar_bright_range_timer = timestamp(1000);
        const float range = player_weapons_range();
        Radar_bright_range = range > 0.0f ? range : 1500.0f;
    }

    // Has to come before the pool is indexed; a contact beyond the last entry is dropped without a
    // message.
    if (Radar_blip_count >= RADAR_MAX_BLIPS) {
        return;
    }
    radar_blip *blip = &Radar_blips[Radar_blip_count];
    // Pool entries are reused from frame to frame, so old flags must go before new bits are added.
    blip->flags = 0;
    int bright = Radar_bright_range >= dist ? 1 : 0;
    // The current target goes into the bright group at any distance within the range setting. The
    // test for a negative index covers having no target.
    if (Player_ai && Player_ai->target_obj >= 0 && Player_ai->target_obj == OBJ_INDEX(objp)) {
        blip->flags = RADAR_BLIP_CURRENT_TARGET;
        bright = 1;
    }
    color *clr = nullptr;
    int kind = 0;
    // The style's slot supplies both the colour and the list index, so it must set kind within 0
    // to RADAR_BLIP_KINDS - 1.
    Radar_mode_functions.radar_blip_classify(objp, bright, &clr, &kind);
    blip->blip_color = clr;
    radar_blip_append(&Radar_blip_lists[bright][kind], blip);
    blip->x = x;
    blip->y = y;
    blip->position = place;

    if (objp->type == OBJ_SHIP) {
        const ship *shipp = ship_of_object(objp);
        // Only ships can be distorted, either by being hidden from sensors or by a level below 1;
        // bombs and jump nodes are drawn steady unless static is on.
        if ((shipp && (shipp->flags & SHIP_HIDDEN_FROM_SENSORS)) || awacs_level < 1.0f) {
            blip->flags |= RADAR_BLIP_DISTORTED;
        }
    }
    // Primitive sensors show no distortion outside a full nebula. This must follow the step that
    // sets the bit, and it leaves the current-target bit alone.
    if (Player_ship && (Player_ship->flags2 & SHIP2_PRIMITIVE_SENSORS) &&
        !(Mission_info.flags & MISSION_FLAG_FULLNEB)) {
        blip->flags &= ~RADAR_BLIP_DISTORTED;
    }
    Radar_blip_count++;
}

void radar_blip_classify(object *objp, int bright, color **clr, int *kind)
{
    bright = bright ? 1 : 0;
    // Stays -1 for ordinary ships, whose colour comes from the team relation and not from the
    // table.
    int row = -1;
    switch (objp->type) {
    case OBJ_WEAPON: {
        const int stage = Weapons[objp->instance].lssm_stage;
        // Stages 2 and 4 share the look of arriving ships; other stages show as a plain bomb.
        if (stage == 2 || stage == 4) {
            row = RADAR_COLOR_WARPING;
            *kind = RADAR_BLIP_WARPING;
        } else {
            row = RADAR_COLOR_BOMB;
            *kind = RADAR_BLIP_BOMB;
        }
        break;
    }
    case OBJ_JUMP_NODE:
        row = RADAR_COLOR_JUMP_NODE;
        *kind = RADAR_BLIP_JUMP_NODE;
        break;
    case OBJ_SHIP: {
        const ship *shipp = ship_of_object(objp);
        if (!shipp) {
            Error("Illegal blip type in radar.");
        }
        // The order of the tests decides between overlapping cases: arriving beats tagged, and
        // tagged beats buoy or cargo. A tagged cargo container is therefore listed and coloured as
        // tagged.
        if (shipp->flags & SHIP_ARRIVING_STAGE_1) {
            row = RADAR_COLOR_WARPING;
            *kind = RADAR_BLIP_WARPING;
        } else if (ship_is_tagged(objp)) {
            row = RADAR_COLOR_TAGGED;
            *kind = RADAR_BLIP_TAGGED;
        } else if (Ship_classes[shipp->ship_class].flags & (SCF_NAVBUOY | SCF_CARGO)) {
            row = RADAR_COLOR_NAVBUOY_CARGO;
            *kind = RADAR_BLIP_NAVBUOY_CARGO;
        } else {
            *clr = iff_get_color_by_team(shipp->team, Player_ship ? Player_ship->team : -1, bright);
            *kind = RADAR_BLIP_NORMAL_SHIP;
        }
        break;
    }
    default:
        Error("Illegal blip type in radar.");
    }
    if (row >= 0) {
        *clr = &Radar_blip_colors[row][bright];
    }
}

void radar_clear_blips()
{
    // Relinks the heads only. The pool entries keep their old contents, which are overwritten as
    // the entries are handed out again, so blip pointers must not be kept across this call.
    for (int bright = 0; bright < 2; bright++) {
        for (int kind = 0; kind < RADAR_BLIP_KINDS; kind++) {
            radar_blip *head = &Radar_blip_lists[bright][kind];
            head->next = head->prev = head;
        }
    }
    Radar_blip_count = 0;
}

// ---------------------------------------------------------------- sensors and static

int radar_sensor_state_update(float strength, int skill_level)
{
    // Skill level 0 ignores sensor damage altogether. The comparison is strict, so a strength of
    // exactly 0.4 already brings static.
    if (skill_level == 0 || strength > 0.4f) {
        Radar_static_on = 0;
        Radar_static_next = 0;
        Radar_death_timer = 0;
        Radar_was_available = 1;
    } else if (strength >= 0.1f) {
        Radar_death_timer = 0;
        // Starts the flipping only if none is scheduled; setting it on every frame would override
        // the random delay chosen in radar_static_step.
        if (Radar_static_next == 0) {
            Radar_static_next = 1;
        }
    } else {
        // Entered on the first failing frame only. Without this guard the countdown would restart
        // each frame and the radar would never go dark.
        if (Radar_was_available) {
            Radar_death_timer = timestamp(2000);
            Radar_static_next = 1;
        }
        Radar_was_available = 0;
    }
    // Blips are still allowed while the countdown runs and stop once it has passed; with no
    // countdown set the answer is 1.
    return timestamp_is_set(Radar_death_timer) && timestamp_passed(Radar_death_timer) ? 0 : 1;
}

void radar_static_step()
{
    if (timestamp_is_set(Radar_static_next) && timestamp_passed(Radar_static_next)) {
        Radar_static_on = !Radar_static_on;
        // The next flip comes after a random delay of 50 to 750.
        Radar_static_next = timestamp(rand_counted() % 701 + 50);
    }
    // Runs after the flip so that EMP wins in any frame. With healthy sensors the next
    // radar_sensor_state_update clears the flag again, which is why that call has to come before
    // this step.
    if (emp_active_local()) {
        Radar_static_on = 1;
    }
}

void radar_static_sound_stop()
{
    if (Radar_static_sound != -1) {
        snd_stop(Radar_static_sound);
        Radar_static_sound = -1;
    }
}

void radar_blips_and_static_sound(int blips_allowed)
{
    if (blips_allowed && Radar_static_on) {
        Radar_mode_functions.radar_draw_blips(1);
        // Checks that the sound table is loaded and long enough before indexing it, and starts the
        // loop only when none is playing.
        if (Radar_static_sound == -1 && Snds && Num_game_sounds > RADAR_STATIC_SOUND) {
            Radar_static_sound = snd_play_looping(&Snds[RADAR_STATIC_SOUND], 0.0f, -1, -1, 1.0f, 0, 0);
        }
    } else {
        if (blips_allowed) {
            Radar_mode_functions.radar_draw_blips(0);
        }
        // Reached when static is off and also when the radar is dead, so the loop never outlasts
        // the static picture. Repeated calls do nothing once the handle is -1.
        radar_static_sound_stop();
    }
}

int radar_blip_flicker_channel(const radar_blip *blip)
{
    // Works from the position in the pool, so the pointer must refer to an entry of Radar_blips.
    // Contacts added one after the other fall into different channels and do not blink in step.
    return ((blip - Radar_blips) % 2) == 0 ? 1 : 0;
}

int radar_flicker_channel_step(int channel)
{
    // Every distorted blip of a channel calls this, but only the first call after the time is due
    // flips it; the new delay of 50 to 1000 then holds the state for the others.
    if (timestamp_is_set(Radar_flicker_timer[channel]) && timestamp_passed(Radar_flicker_timer[channel])) {
        Radar_flicker_timer[channel] = timestamp(rand_counted() % 951 + 50);
        Radar_flicker_on[channel] = !Radar_flicker_on[channel];
    }
    return Radar_flicker_on[channel];
}

// ---------------------------------------------------------------- drawing shared by the styles

void radar_draw_blip_list(int kind, int bright, int is_static, radar_plain_blip_fn draw_plain)
{
    const radar_settings *rs = radar_current_settings();
    const int res = radar_res();
    // The flat style measures its glyphs in font 0, so they must be drawn in the same font or they
    // would sit off centre.
    gr_set_font(0);
    radar_blip *head = &Radar_blip_lists[bright][kind];
    for (radar_blip *blip = head->next; blip != head; blip = blip->next) {
        if (blip->blip_color) {
            gr_set_color_record(blip->blip_color);
        }
        blip->size = (blip->flags & RADAR_BLIP_CURRENT_TARGET) ? rs->target_blip_size[res] : rs->normal_blip_size[res];
        // Static takes precedence over distortion: while it is on, distorted blips are scattered
        // like the rest and do not flicker.
        if (is_static) {
            Radar_mode_functions.radar_draw_blip_static(blip);
        } else if (blip->flags & RADAR_BLIP_DISTORTED) {
            Radar_mode_functions.radar_draw_blip_flicker(blip);
        } else {
            draw_plain(blip);
        }
    }
}

void radar_draw_lists(int is_static, radar_plain_blip_fn draw_plain)
{
    static const int order[RADAR_BLIP_KINDS] = {RADAR_BLIP_JUMP_NODE, RADAR_BLIP_WARPING,
                                                RADAR_BLIP_NAVBUOY_CARGO, RADAR_BLIP_NORMAL_SHIP,
                                                RADAR_BLIP_BOMB, RADAR_BLIP_TAGGED};
    // Later drawing covers earlier drawing, so the whole bright group lies over the dim one, and
    // within a group the tagged ships come out on top.
    for (int bright = 0; bright < 2; bright++) {
        for (int k : order) {
            radar_draw_blip_list(k, bright, is_static, draw_plain);
        }
    }
}

void radar_draw_gauge_bitmap()
{
    if (Radar_gauge_first_frame < 0) {
        return;  // the animation did not load: the radar runs without it
    }
    if (!emp_gauge_visible()) {
        return;
    }
    gr_glowmap = -1;
    gr_specmap = -1;
    // The background is the animation's second frame; a one-frame file has
    // only its first.
    const int frame = Radar_gauge_num_frames > 1 ? 1 : 0;
    const int res = radar_res();
    // Copies are taken because the EMP jitter changes the coordinates in place; the settings
    // themselves must stay as they are.
    int x = radar_current_settings()->gauge_pos[res][0];
    int y = radar_current_settings()->gauge_pos[res][1];
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(Radar_gauge_first_frame + frame, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

void radar_draw_range_text()
{
    hud_gauge_set_color(HUD_GAUGE_RADAR, -3);
    // The clamped setting also indexes range_text_pos below, so the raw value from the pilot file
    // must not be used here.
    const int range = radar_range_setting();
    char text[16];
    switch (range) {
    case 0:
        std::snprintf(text, sizeof(text), "%s", XSTR("2k", 467));
        break;
    case 1:
        std::snprintf(text, sizeof(text), "%s", XSTR("10k", 468));
        break;
    default:
        std::snprintf(text, sizeof(text), "%c", (char)lcl_special_chars);
        break;
    }
    const int res = radar_res();
    int x = radar_current_settings()->range_text_pos[res][range][0];
    int y = radar_current_settings()->range_text_pos[res][range][1];
    emp_jitter_position(&x, &y);
    gr_screen.gf_string(x, y, text, true);
    // Puts the default HUD colour back so that the radar's colour does not carry over to what is
    // drawn next.
    hud_color_set_default();
}

void radar_style_init_common()
{
    const char *name = radar_current_settings()->anim_name[radar_res()];
    int nframes = 0;
    Radar_gauge_first_frame = bm_load_animation(name, &nframes, nullptr, 0, CF_TYPE_ANY);
    // A failed load is stored as exactly -1 with no frames; drawing and preloading both test for a
    // negative handle and skip their work.
    if (Radar_gauge_first_frame < 0) {
        Warning("Cannot load hud ani: %s\n", name);
        Radar_gauge_first_frame = -1;
        nframes = 0;
    }
    Radar_gauge_num_frames = nframes;
    for (int row = 0; row < RADAR_COLOR_ROWS; row++) {
        for (int b = 0; b < 2; b++) {
            const int *v = Radar_blip_color_values[row][b];
            gr_init_alphacolor(&Radar_blip_colors[row][b], v[0], v[1], v[2], 255, AC_TYPE_HALF);
        }
    }
    // Gives the sentinel heads their first valid links; adding a contact before this would follow
    // null pointers.
    radar_clear_blips();
}

void radar_level_reset_common()
{
    // A loop left from the last mission would keep its stale handle and
    // never restart: stop it with the mission.
    radar_static_sound_stop();
    Radar_static_on = 0;
    Radar_static_next = 0;
    Radar_death_timer = 0;
    Radar_was_available = 1;
    Radar_bright_range_timer = timestamp(0);
    for (int c = 0; c < 2; c++) {
        Radar_flicker_timer[c] = timestamp(0);
        Radar_flicker_on[c] = 0;
    }
}

void radar_preload_bitmaps_common()
{
    if (Radar_gauge_first_frame >= 0) {
        bm_page_in_alpha_bitmap(Radar_gauge_first_frame, Radar_gauge_num_frames);
    }
}

int radar_frame_draw_begin()
{
    // Full strength is assumed without a player ship, so the radar then works normally.
    float strength = 1.0f;
    if (Player_ship) {
        strength = ship_get_subsys_type_strength(Player_ship, SUBSYSTEM_SENSORS);
        if (ship_subsys_type_disrupted(Player_ship, SUBSYSTEM_SENSORS)) {
            // Disruption replaces the real strength with a value below 0.1, so even undamaged
            // sensors take the failing path and go dark after the countdown.
            strength = -0.9f;
        }
    }
    const int allowed = radar_sensor_state_update(strength, game_skill_level);
    hud_gauge_set_color(HUD_GAUGE_RADAR, -4);
    // The background and range text are drawn even when blips are not allowed, so a dead radar
    // still shows its empty gauge. They come first so that the blips lie on top.
    Radar_mode_functions.radar_draw_gauge_bitmap();
    Radar_mode_functions.radar_draw_range_text();
    return allowed;
}

// ---------------------------------------------------------------- the flat style

static void flat_draw_blip_at(int x, int y, int size)
{
    const int res = radar_res();
    // The size serves only to choose the glyph: the target size selects the large one, any other
    // value the small one.
    if (size == radar_current_settings()->target_blip_size[res]) {
        gr_screen.gf_string(x + Radar_large_glyph_offset[0], y + Radar_large_glyph_offset[1], Radar_large_glyph, true);
    } else {
        gr_screen.gf_string(x + Radar_small_glyph_offset[0], y + Radar_small_glyph_offset[1], Radar_small_glyph, true);
    }
}

static void flat_draw_plain(radar_blip *blip)
{
    Radar_mode_functions.radar_draw_blip_at(blip->x, blip->y, blip->size);
}

static void flat_draw_blip_static(radar_blip *blip)
{
    // A fresh offset of -10 to 9 on each axis every frame makes the blip jump about its true
    // place.
    int dx = rand() % 20 - 10;
    int dy = rand() % 20 - 10;
    if (emp_active_local()) {
        // EMP scales the scatter by its intensity, and the cast cuts toward zero: an offset of -9
        // at intensity 0.5 becomes -4.
        dx = (int)((float)dx * Emp_local_intensity);
        dy = (int)((float)dy * Emp_local_intensity);
    }
    Radar_mode_functions.radar_draw_blip_at(blip->x + dx, blip->y + dy, blip->size);
}

static void flat_draw_blip_flicker(radar_blip *blip)
{
    // In the off phase the blip is skipped entirely, which produces the blinking.
    if (!radar_flicker_channel_step(radar_blip_flicker_channel(blip))) {
        return;
    }
    int dx = 0, dy = 0;
    // About half of the visible frames also shift the blip by -2 to 1 on each axis, far less than
    // static does.
    if (rand() & 1) {
        dx = rand() % 4 - 2;
        dy = rand() % 4 - 2;
    }
    Radar_mode_functions.radar_draw_blip_at(blip->x + dx, blip->y + dy, blip->size);
}

static void flat_draw_blips(int is_static)
{
    radar_draw_lists(is_static, flat_draw_plain);
}

static void glyph_measure(char *glyph, int code, int *offset)
{
    // Measures with whatever font is current, so the caller must select it first. The offsets are
    // half the size, negated, with integer division: a glyph 7 wide gets -3.
    glyph[0] = (char)code;
    glyph[1] = '\0';
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, glyph, 9999);
    offset[0] = -(w / 2);
    offset[1] = -(h / 2);
}

static void flat_frame_start()
{
    // Must run before the frame's first contact; otherwise the old blips would stay listed and the
    // pool would fill up over a few frames.
    Radar_mode_functions.radar_clear_blips();
    const int res = radar_res();
    Radar_half_width = (float)radar_current_settings()->size[res][0] / 2.0f;
    Radar_half_height = (float)radar_current_settings()->size[res][1] / 2.0f;
    gr_set_font(0);
    glyph_measure(Radar_small_glyph, lcl_special_chars + 5, Radar_small_glyph_offset);
    glyph_measure(Radar_large_glyph, lcl_special_chars + 6, Radar_large_glyph_offset);
}

static void flat_frame_draw(float frametime)
{
    (void)frametime;
    // The sensor state has to be settled before static is stepped, and both before the blips are
    // drawn, since each step reads flags the previous one sets.
    const int allowed = radar_frame_draw_begin();
    radar_static_step();
    radar_blips_and_static_sound(allowed);
}

static void flat_add_contact(object *objp)
{
    radar_add_contact_at_level(objp, radar_awacs_level(objp), 0);
}

void radar_fill_standard_functions(radar_mode_functions *funcs)
{
    // The flat style mixes its own functions for placing and drawing blips with the shared ones
    // for classification, gauge, text, loading and reset.
    funcs->radar_blip_classify = radar_blip_classify;
    funcs->radar_draw_blip_static = flat_draw_blip_static;
    funcs->radar_draw_blip_flicker = flat_draw_blip_flicker;
    funcs->radar_draw_gauge_bitmap = radar_draw_gauge_bitmap;
    funcs->radar_draw_blips = flat_draw_blips;
    funcs->radar_draw_blip_at = flat_draw_blip_at;
    funcs->radar_draw_range_text = radar_draw_range_text;
    funcs->radar_frame_start = flat_frame_start;
    funcs->radar_frame_draw = flat_frame_draw;
    funcs->radar_style_init = radar_style_init_common;
    funcs->radar_level_reset = radar_level_reset_common;
    funcs->radar_clear_blips = radar_clear_blips;
    funcs->radar_preload_bitmaps = radar_preload_bitmaps_common;
    funcs->radar_add_contact = flat_add_contact;
}
