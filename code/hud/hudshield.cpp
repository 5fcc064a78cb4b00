// The shield gauges.

#include "hud/hudshield.h"
#include "hud/hudshield_internal.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudescort.h"
#include "hud/hudparse.h"
#include "hud/hudtargetbox.h"
#include "io/timer.h"
#include "math/vecmat.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "weapon/emp.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

// Draws the shield icons of the player's ship and of the target, and blinks the segment that was
// just hit. A hit enters through hud_shield_quadrant_hit, which starts a timer in the player's or
// the target's hit state; the drawing code advances the blink through hud_shield_blink_step, and
// hud_shield_hit_tick clears the bits once the timer has passed. Class icons are registered by
// name and loaded when first paged in or drawn, while hud_shield_gauges_init loads the mini icon.
// Bitmap handles belong to one bitmap generation, so hud_shield_gauges_init drops them when the
// generation changes.
const int Hud_shield_display_order[4] = {1, 0, 2, 3};

// A state belongs to a gauge, not to a ship: the target's holds the hits on whatever the player
// has targeted at the time, and hits on other ships are recorded in neither.
hud_shield_hit_state Hud_player_shield_hits;
hud_shield_hit_state Hud_target_shield_hits;

// How long a hit blinks, and the blink phase.
#define SHIELD_HIT_MS 300
#define SHIELD_BLINK_MS 200
// The pop-up time of the mini icon on a hit.
#define SHIELD_MINI_POPUP_MS 4000
// The target monitor's hull flash record and its time.
#define SHIELD_TBOX_HULL_FLASH 2
#define SHIELD_TBOX_HULL_FLASH_MS 1400
// The generated icon's box.
#define SHIELD_GEN_W 112
#define SHIELD_GEN_H 93

// Gauges (HUD configuration numbers).
#define SHIELD_GAUGE_TARGET 11

// Registered icon names and their animations.
static char Hud_shield_icon_files[MAX_SHIELD_ICONS][NAME_LENGTH];
// Slots 0 to this count minus 1 are in use. The slot number is what a class keeps in shield_icon,
// so slots must not be reordered while classes refer to them.
static int Num_shield_icon_files = 0;
struct shield_anim {
    int first_frame;  // -1 while not loaded
    int num_frames;
};
static shield_anim Hud_shield_icon_anims[MAX_SHIELD_ICONS];
static shield_anim Hud_shield_mini_anim = {-1, 0};
static int Hud_shield_mini_loaded = 0;
static int Hud_shield_generation = 0;  // bitmap generation of the last set-up, 0 never
// Set by the first load that fails while drawing, so that the warning is given once and not in
// every frame.
static int Hud_shield_draw_warned = 0;

void hud_shield_hit_state_clear(hud_shield_hit_state *state)
{
    if (!state) {
        return;
    }
    state->hit_flags = 0;
    state->bright_flags = 0;
    for (int i = 0; i < SHIELD_HIT_SLOTS; i++) {
        // 1 and not 0, because shield_hit_running takes a timer of 0 for a hit that is still
        // running.
        state->hit_timers[i] = 1;
        state->flash_timers[i] = 1;
    }
}

void hud_shield_hit_state_reset(int player)
{
    hud_shield_hit_state_clear(player ? &Hud_player_shield_hits : &Hud_target_shield_hits);
}

// A hit timer of 0 was never set and counts as still running.
static bool shield_hit_running(const hud_shield_hit_state *state, int slot)
{
    const int t = state->hit_timers[slot];
    return t == 0 || !timestamp_passed(t);
}

// The large and the mini icon of the target share one state and may both step it in a frame.
// Whichever comes first flips the bit and moves the timer on, so the second only reads the same
// bit and the two blink in step.
int hud_shield_blink_step(hud_shield_hit_state *state, int slot)
{
    if (!state || slot < 0 || slot >= SHIELD_HIT_SLOTS || !shield_hit_running(state, slot)) {
        return 0;
    }
    const int t = state->flash_timers[slot];
    // A hit lasts 300 ms and the bit flips every 200 ms. With a flash timer already passed, the
    // bit goes bright at the first step, dark at the first step after 200 ms, and the hit ends at
    // 300 ms.
    if (timestamp_is_set(t) && timestamp_passed(t)) {
        state->flash_timers[slot] = timestamp(SHIELD_BLINK_MS);
        state->bright_flags ^= 1 << slot;
    }
    return (state->bright_flags >> slot) & 1;
}

// The escort list and the pop-up are served for a hit on any ship; only after that is it decided
// whether one of the two hit states takes the blink.
void hud_shield_quadrant_hit(object *obj, int quadrant)
{
    if (!obj || obj->type != OBJ_SHIP || quadrant < -1 || quadrant > 3) {
        return;
    }
    hud_escort_ship_hit(obj, quadrant);
    hud_gauge_popup_start(HUD_GAUGE_TARGET_HULL_SHIELD, SHIELD_MINI_POPUP_MS);

    hud_shield_hit_state *state;
    // The target is tested before the player's own ship, so an object that is both blinks in the
    // target's state.
    if (Player_ai && Player_ai->target_obj == OBJ_INDEX(obj)) {
        state = &Hud_target_shield_hits;
    } else if (obj == player_obj) {
        state = &Hud_player_shield_hits;
    } else {
        return;
    }
    int slot;
    if (quadrant == -1) {
        slot = SHIELD_HIT_HULL;
        target_monitor_flash_start(SHIELD_TBOX_HULL_FLASH, SHIELD_TBOX_HULL_FLASH_MS);
    } else {
        // The table read backwards: it is its own inverse, so indexing it by quadrant gives the
        // display index. Quadrant 0 becomes slot 1, quadrant 1 slot 0, and 2 and 3 stay.
        slot = Hud_shield_display_order[quadrant];
    }
    // A new hit during a running one restarts the 300 ms. The flash timer is left alone, so the
    // blink keeps its rhythm through a series of hits.
    state->hit_timers[slot] = timestamp(SHIELD_HIT_MS);
    state->hit_flags |= 1 << slot;
}

static void shield_hit_tick_state(hud_shield_hit_state *state)
{
    for (int i = 0; i < SHIELD_HIT_SLOTS; i++) {
        if (timestamp_is_set(state->hit_timers[i]) && timestamp_passed(state->hit_timers[i])) {
            state->hit_flags &= ~(1 << i);
            // The bright bit has to go dark with the hit: blink_step flips it, so a bit left
            // bright would make the next hit start with the dark phase.
            state->bright_flags &= ~(1 << i);
        }
    }
}

void hud_shield_hit_tick()
{
    shield_hit_tick_state(&Hud_player_shield_hits);
    if (Player_ai && Player_ai->target_obj >= 0) {
        shield_hit_tick_state(&Hud_target_shield_hits);
    }
}

// ---------------------------------------------------------------- icons

void hud_shield_register_icon(int ship_class, const char *name)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES || !name) {
        return;
    }
    int index = -1;
    for (int i = 0; i < Num_shield_icon_files; i++) {
        if (!strcasecmp(Hud_shield_icon_files[i], name)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (Num_shield_icon_files >= MAX_SHIELD_ICONS) {
            return;
        }
        index = Num_shield_icon_files++;
        SAFE_STRCPY(Hud_shield_icon_files[index], name);
        Hud_shield_icon_anims[index] = {-1, 0};
    }
    // The cast loses nothing, since slots stay below MAX_SHIELD_ICONS, which is 80.
    Ship_classes[ship_class].shield_icon = (signed char)index;
}

// The shield_icon numbers held by the classes are not touched. With a count of 0,
// shield_class_slot turns every one of them down until names are registered again.
void hud_shield_icons_clear()
{
    for (int i = 0; i < Num_shield_icon_files; i++) {
        Hud_shield_icon_files[i][0] = '\0';
        Hud_shield_icon_anims[i] = {-1, 0};
    }
    Num_shield_icon_files = 0;
}

int hud_shield_icon_count()
{
    return Num_shield_icon_files;
}

const char *hud_shield_icon_name(int index)
{
    return index >= 0 && index < Num_shield_icon_files ? Hud_shield_icon_files[index] : nullptr;
}

// Loads icon slot `index` when it is not loaded; 1 when it is loaded.
static int shield_icon_load(int index, int warn)
{
    shield_anim *a = &Hud_shield_icon_anims[index];
    // Loaded, unless the bitmap manager has been started afresh since.
    if (a->first_frame >= 0 && bm_get_info(a->first_frame) >= 0) {
        return 1;
    }
    int fps = 0;
    a->num_frames = 0;
    a->first_frame = bm_load_animation(Hud_shield_icon_files[index], &a->num_frames, &fps, 1, CF_TYPE_ANY);
    if (a->first_frame < 0) {
        // Any failure is stored as -1 with no frames, which is the unloaded state, so the next
        // call tries the load again.
        a->first_frame = -1;
        a->num_frames = 0;
        if (warn) {
            Warning("Could not load in the HUD shield ani: %s\n", Hud_shield_icon_files[index]);
        }
        return 0;
    }
    return 1;
}

// The class's icon slot when one is registered, else -1.
static int shield_class_slot(int ship_class)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    const int slot = Ship_classes[ship_class].shield_icon;
    // The slot is checked against the current count, which also rejects a number left over from
    // before hud_shield_icons_clear.
    return slot >= 0 && slot < Num_shield_icon_files ? slot : -1;
}

void hud_shield_class_page_in(int ship_class)
{
    const int slot = shield_class_slot(ship_class);
    // A load that fails is reported here by shield_icon_load itself, unlike the load while
    // drawing, which passes 0 and does its own warning.
    if (slot < 0 || !shield_icon_load(slot, 1)) {
        return;
    }
    bm_page_in_alpha_bitmap(Hud_shield_icon_anims[slot].first_frame, Hud_shield_icon_anims[slot].num_frames);
}

void hud_shield_gauges_init()
{
    hud_shield_hit_state_clear(&Hud_player_shield_hits);
    // Once per run (per bitmap generation); a failed load is not tried
    // again in it.
    if (Hud_shield_generation == bm_generation()) {
        return;
    }
    Hud_shield_generation = bm_generation();
    Hud_shield_mini_loaded = 0;
    // The old handles mean nothing in the new generation. The names stay registered, so each icon
    // is loaded again when it is next needed.
    for (shield_anim &a : Hud_shield_icon_anims) {
        a = {-1, 0};
    }
    if (!Hud_shield_mini_loaded) {
        const char *name = Current_hud_layout.images[HG_IMAGE_SHIELD_MINI];
        int fps = 0;
        Hud_shield_mini_anim.num_frames = 0;
        Hud_shield_mini_anim.first_frame =
            name[0] ? bm_load_animation(name, &Hud_shield_mini_anim.num_frames, &fps, 1, CF_TYPE_ANY) : -1;
        if (Hud_shield_mini_anim.first_frame < 0) {
            Hud_shield_mini_anim = {-1, 0};
            Warning("Could not load in the HUD shield ani: %s\n", name);
        } else {
            Hud_shield_mini_loaded = 1;
        }
    }
}

void hud_shield_mini_page_in()
{
    if (Hud_shield_mini_loaded) {
        bm_page_in_alpha_bitmap(Hud_shield_mini_anim.first_frame, Hud_shield_mini_anim.num_frames);
    }
}

// The scale is at least 15 steps wide and grows with the HUD level from level 12 on. At half
// strength, level 8 gives a range of 15 and code 7; at full strength, level 12 gives a range of 16
// and the result is held at 15.
int hud_shield_icon_brightness(float s, float m, int level)
{
    // The test of m also keeps the division below from dividing by zero.
    if (s < 0.1f || m <= 0.0f) {
        return -1;
    }
    const int range = std::max(level + 4, 15);
    return std::clamp((int)(s / m * (float)range), 0, 15);
}

int hud_shield_mini_brightness(float s, float m, int level)
{
    if (s < 0.1f || m <= 0.0f) {
        return -1;
    }
    // Here the level itself is the scale and the result is rounded. At level 8, full strength
    // gives 8 and a quarter gives 2.5, which is cut to 2.
    return std::clamp((int)(s / m * (float)level + 0.5f), 0, 15);
}

// The ship table's own "generate icon" flag asks for the icon drawn from the
// model, so a class gets one only where its table row says so rather than
// through a flag that means something else (such as the afterburner's).
int hud_shield_uses_generated_icon(const object *objp)
{
    // The type is tested before ship_of_object is asked, so a null object or one that is not a
    // ship ends as a null ship and the answer 0.
    const ship *shipp = objp && objp->type == OBJ_SHIP ? ship_of_object(objp) : nullptr;
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0;
    }
    return (Ship_classes[shipp->ship_class].flags2 & SCF2_GENERATE_ICON) != 0;
}

// Draws one animation frame at a base position, under the EMP rules.
static void shield_frame_draw(int handle, int x, int y)
{
    if (handle < 0 || !emp_gauge_visible()) {
        return;
    }
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// The ship's model drawn into the generated icon's box at (x, y).
static void shield_generated_outline(object *objp, int x, int y)
{
    const ship *shipp = ship_of_object(objp);
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // A 3D frame is opened, and later closed, only when none is running. Inside a frame of the
    // caller this function must leave that frame open.
    const int opened = r3d_frame_depth() == 0;
    // A quarter turn, minus pi/2 radians, in the first angle; the view matrix below is the
    // identity, so this alone decides how the model lies in the box.
    const angles a = {-1.5707964f, 0.0f, 0.0f};
    matrix orient;
    matrix_from_angles(&orient, &a);
    // The clip size is overwritten with the box's for the time of the model drawing and has to be
    // put back, or later drawing would work with a 112 by 93 screen.
    const int saved_w = gr_screen.clip_width;
    const int saved_h = gr_screen.clip_height;
    gr_screen.clip_width = SHIELD_GEN_W;
    gr_screen.clip_height = SHIELD_GEN_H;
    if (opened) {
        r3d_start_frame(1, __FILE__, __LINE__);
    }
    hud_view_state_save_restore(1);
    hud_clip_with_offsets(x - (int)Hud_offset_x, y - (int)Hud_offset_y, SHIELD_GEN_W, SHIELD_GEN_H);
    model_set_locked_detail_level(1);
    r3d_set_view_matrix(&sip->closeup_position, &vmd_identity_matrix, 2.5f * sip->closeup_zoom);
    const int htl = !Cmdline_nohtl;
    if (htl) {
        // These renderer entries may be null, so each is tested before its call, here and at the
        // matching end calls below.
        if (gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
        if (gr_screen.gf_set_view) {
            gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
        }
    }
    ship_set_model_instance(objp);
    model_render(sip->model_num, &orient, &vmd_zero_vector, 0x2010140, -1, -1, shipp->ship_replacement_textures);
    ship_clear_model_instance(objp);
    // The view is ended before the projection, the reverse of the order in which they were set.
    if (htl) {
        if (gr_screen.gf_end_view) {
            gr_screen.gf_end_view();
        }
        if (gr_screen.gf_end_projection) {
            gr_screen.gf_end_projection();
        }
    }
    if (opened) {
        r3d_end_frame(__FILE__, __LINE__);
    }
    hud_view_state_save_restore(0);
    gr_screen.clip_width = saved_w;
    gr_screen.clip_height = saved_h;
    hud_clip_full_with_offsets();
}

// One band of the generated icon, relative to the box corner (X, Y).
static void shield_generated_band(int index, int X, int Y)
{
    switch (index) {
    case 0:
        for (int u = 0; u < SHIELD_GEN_W; u++) {
            // The inner end lies at 13 for u = 0, rises to 8 at u = 5, stays there up to 106 and
            // returns to 13 at u = 111.
            const int e = u <= 5 ? 13 - u : (u <= 105 ? 8 : 8 + (u - 106));
            gr_screen.gf_gradient_line(X + u, Y + 3, X + u, Y + e, true);
            gr_screen.gf_gradient_line(X + u, Y + 2, X + u, Y, true);
        }
        break;
    case 1:
        for (int r = 15; r <= 68; r++) {
            // The inner end goes from 11 at row 15 to 6 at row 20, holds to row 63 and is back at
            // 11 in row 68.
            const int e = r <= 20 ? 11 - (r - 15) : (r <= 63 ? 6 : 6 + (r - 63));
            gr_screen.gf_gradient_line(X + 1, Y + r, X + e, Y + r, true);
            gr_screen.gf_gradient_line(X + 1, Y + r, X - 2, Y + r, true);
        }
        break;
    case 2:
        for (int r = 15; r <= 68; r++) {
            // The mirror image of the band before: 99 at row 15, 104 from row 20 to 63, 99 again
            // at row 68.
            const int e = r <= 20 ? 99 + (r - 15) : (r <= 63 ? 104 : 104 - (r - 63));
            gr_screen.gf_gradient_line(X + 109, Y + r, X + e, Y + r, true);
            gr_screen.gf_gradient_line(X + 109, Y + r, X + 112, Y + r, true);
        }
        break;
    default:
        for (int u = 0; u < SHIELD_GEN_W; u++) {
            // The lower band bends the other way: 70 at u = 0, 75 from u = 5 to 106, 70 at u =
            // 111.
            const int e = u <= 5 ? 70 + u : (u <= 105 ? 75 : 75 - (u - 106));
            gr_screen.gf_gradient_line(X + u, Y + 80, X + u, Y + e, true);
            gr_screen.gf_gradient_line(X + u, Y + 81, X + u, Y + 83, true);
        }
        break;
    }
}

// The outline comes first, in the hull's colour, then the four segments over it, each in the
// colour of its strength. An object other than the player's is drawn with the target's hit state,
// so the caller is expected to pass the target.
void hud_shield_icon_draw(object *objp)
{
    if (!objp || objp->type != OBJ_SHIP) {
        return;
    }
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    if (Player_ship && (Player_ship->flags2 & SHIP2_PRIMITIVE_SENSORS)) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int slot = shield_class_slot(shipp->ship_class);
    // A registered animation wins over the generated icon; a class with neither has no shield
    // icon.
    if (slot < 0 && !hud_shield_uses_generated_icon(objp)) {
        return;
    }
    const bool is_player = objp == player_obj;
    const int gauge = is_player ? HUD_GAUGE_PLAYER_SHIELD : SHIELD_GAUGE_TARGET;
    hud_shield_hit_state *state = is_player ? &Hud_player_shield_hits : &Hud_target_shield_hits;
    hud_gauge_set_color(gauge, -4);

    if (slot >= 0 && !shield_icon_load(slot, 0)) {
        if (!Hud_shield_draw_warned) {
            Hud_shield_draw_warned = 1;
            Warning("Could not load in the HUD shield ani: %s\n", Hud_shield_icon_files[slot]);
        }
        return;
    }
    const int *pos = Current_hud_layout.coords[is_player ? HG_PLAYER_SHIELD : HG_TARGET_SHIELD];
    const int x = pos[0] + (int)Hud_offset_x;
    const int y = pos[1] + (int)Hud_offset_y;

    // While a hull hit runs, the outline alternates between two colours; otherwise it keeps the
    // one set above.
    if (shield_hit_running(state, SHIELD_HIT_HULL)) {
        hud_gauge_set_color(gauge, hud_shield_blink_step(state, SHIELD_HIT_HULL) ? -3 : -1);
    }
    const shield_anim *anim = slot >= 0 ? &Hud_shield_icon_anims[slot] : nullptr;
    if (anim) {
        shield_frame_draw(anim->first_frame, x, y);
    } else {
        shield_generated_outline(objp, x, y);
    }

    // Placed after the outline, so a class without shields still shows its outline and the hull
    // blink.
    if (sip->max_shield_strength == 0.0f) {
        return;
    }
    const float m = obj_get_max_shield_quad(objp);
    for (int i = 0; i < 4; i++) {
        if (objp->flags & OBJ_FLAG_NO_SHIELDS) {
            break;
        }
        const int code = hud_shield_icon_brightness(objp->shield_quadrant[Hud_shield_display_order[i]], m, Hud_color_level);
        if (code < 0) {
            continue;
        }
        // A bright phase leaves the segment out, so on the large icon a hit segment flickers off.
        // A segment too weak to be drawn never gets here, and its blink is not stepped.
        if (shield_hit_running(state, i) && hud_shield_blink_step(state, i)) {
            continue;
        }
        hud_gauge_set_color(gauge, code);
        if (anim) {
            // Frame 0 is the outline and frames 1 to 4 the segments. An animation of 3 frames
            // shows segments 0 and 1 and skips the rest, which keeps the handle inside the
            // animation.
            if (1 + i < anim->num_frames) {
                shield_frame_draw(anim->first_frame + 1 + i, x, y);
            }
        } else {
            shield_generated_band(i, x, y);
        }
    }
}

// The mini icon's hull number at the layout's text positions.
static void shield_mini_hull_percent(const object *objp)
{
    const float h = obj_get_hull_fraction(objp);
    // Rounded to the nearest percent: 0.996 shows 100 and 0.094 shows 9. The number of digits then
    // picks the text position.
    int p = (int)(h * 100.0f + 0.5f);
    int slot;
    if (p >= 100) {
        p = 100;
        slot = HG_SHIELD_MINI_TEXT_BASE;
    } else if (p >= 10) {
        slot = HG_SHIELD_MINI_TEXT_2_DIGIT;
    } else {
        slot = HG_SHIELD_MINI_TEXT_1_DIGIT;
        // A hull that is not quite gone never reads 0: a fraction of 0.002 rounds to 0 and is
        // raised to 1.
        if (p <= 0 && h > 0.0f) {
            p = 1;
        }
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%d", std::max(p, 0));
    if (p < 100) {
        hud_text_fix_ones(text);
    }
    gr_screen.gf_string(Current_hud_layout.coords[slot][0] + (int)Hud_offset_x,
                        Current_hud_layout.coords[slot][1] + (int)Hud_offset_y, text, true);
}

void hud_shield_mini_draw(object *objp, int x, int y, int x_hull_offset, int y_hull_offset)
{
    (void)x_hull_offset;
    (void)y_hull_offset;
    if (!objp || objp->type != OBJ_SHIP) {
        return;
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_HULL_SHIELD, -4);
    if (!Hud_shield_mini_loaded) {
        return;
    }
    hud_shield_hit_state *state = &Hud_target_shield_hits;
    // x and y are replaced separately, so a caller may fix one and leave the other to the layout.
    if (x == -1) {
        x = Current_hud_layout.coords[HG_SHIELD_MINI][0] + (int)Hud_offset_x;
    }
    if (y == -1) {
        y = Current_hud_layout.coords[HG_SHIELD_MINI][1] + (int)Hud_offset_y;
    }
    if (shield_hit_running(state, SHIELD_HIT_HULL)) {
        hud_gauge_set_color(HUD_GAUGE_TARGET_HULL_SHIELD,
                            hud_shield_blink_step(state, SHIELD_HIT_HULL) ? -3 : -1);
    }
    // Must come before the segments: the number is written in the hull's colour, and the loop
    // below changes the colour.
    shield_mini_hull_percent(objp);

    const float m = obj_get_max_shield_quad(objp);
    for (int i = 0; i < 4; i++) {
        if (objp->flags & OBJ_FLAG_NO_SHIELDS) {
            break;
        }
        const int code = hud_shield_mini_brightness(objp->shield_quadrant[Hud_shield_display_order[i]], m, Hud_color_level);
        if (code < 0) {
            continue;
        }
        int frame = i;
        if (shield_hit_running(state, i) && hud_shield_blink_step(state, i)) {
            // Frames 0 to 3 are the plain segments and 4 to 7 their bright versions, so here a hit
            // segment changes its picture where the large icon drops it.
            frame = i + 4;
        }
        // A flash of the whole gauge overrides the strength colour of its segments.
        hud_gauge_set_color(HUD_GAUGE_TARGET_HULL_SHIELD,
                            hud_gauge_flash_state(HUD_GAUGE_TARGET_HULL_SHIELD) == 1 ? -3 : code);
        if (frame < Hud_shield_mini_anim.num_frames) {
            shield_frame_draw(Hud_shield_mini_anim.first_frame + frame, x, y);
        }
    }
}
