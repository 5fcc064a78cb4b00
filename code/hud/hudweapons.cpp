// The weapon and energy gauges: the weapons display, the weapons energy bar
// (and its ballistic form), the afterburner bar, the countermeasure count and
// the auto icons, with the weapon lines' flashes.

#include "hud/hudweapons.h"
#include "hud/hudweapons_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "globalincs/alphacolors.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudparse.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// ---------------------------------------------------------------- images

namespace {

// A gauge animation loaded once per run, by name.
struct wg_anim {
    char name[HUD_GAUGE_NAME_LEN];
    int first_frame;  // -1 when it could not be loaded
    // Stays 0 after a failed load, so wg_anim_ok refuses any frame of such an entry.
    int frame_count;
    int generation;   // bitmap generation of the load
};

// Enough for every name the gauges load (twelve fixed, two from the layout,
// and a few layouts' worth of others).
const int WG_MAX_ANIMS = 24;
// Entries are handed out by pointer and never moved or dropped one by one. A reload reuses the
// same slot, so pointers kept in Wg_images and its neighbours stay good until
// hud_weapon_gauges_reset clears the table.
wg_anim Wg_anims[WG_MAX_ANIMS];
int Wg_anim_count = 0;

// Finds or loads the named animation; a failed load is remembered (and
// warned about when warn is set) so it is tried once per run. Null for an
// empty name or a full cache.
const wg_anim *wg_anim_load(const char *name, bool warn)
{
    if (!name || !name[0]) {
        return nullptr;
    }
    wg_anim *slot = nullptr;
    for (int i = 0; i < Wg_anim_count; i++) {
        // Names match without regard to case, so two spellings of one file share a slot.
        if (!strcasecmp(Wg_anims[i].name, name)) {
            slot = &Wg_anims[i];
            break;
        }
    }
    if (slot) {
        // Art of an earlier bitmap generation is gone: loaded again.
        if (slot->generation == bm_generation()) {
            return slot;
        }
    } else {
        // The limit applies to new names only. A known name whose art is out of date is still
        // reloaded when the table is full.
        if (Wg_anim_count >= WG_MAX_ANIMS) {
            return nullptr;
        }
        slot = &Wg_anims[Wg_anim_count++];
        std::snprintf(slot->name, sizeof(slot->name), "%s", name);
    }
    int fps = 0;
    slot->frame_count = 0;
    // Stamped before the result is known, so a failure counts as this generation's attempt and is
    // not repeated on each drawn frame.
    slot->generation = bm_generation();
    slot->first_frame = bm_load_animation(slot->name, &slot->frame_count, &fps, 1, CF_TYPE_ANY);
    if (slot->first_frame < 0) {
        slot->frame_count = 0;
        if (warn) {
            Warning("Cannot load hud ani: %s\n", slot->name);
        }
    }
    return slot;
}

// Null, failed loads and frames outside the animation all give false. With two frames, 0 and 1
// pass and 2 is refused.
bool wg_anim_ok(const wg_anim *a, int frame)
{
    return a && a->first_frame >= 0 && frame >= 0 && frame < a->frame_count;
}

// Frame `frame` at (x, y), shaken and hidden by EMP.
void wg_draw_frame(const wg_anim *a, int frame, int x, int y)
{
    if (!wg_anim_ok(a, frame) || !emp_gauge_visible()) {
        return;
    }
    // x and y are this function's own copies, so the shake never builds up in the caller's layout
    // positions.
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(a->first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// Rows sy .. sy + h - 1 of the frame, drawn at (x, y).
void wg_draw_rows(const wg_anim *a, int frame, int x, int y, int sy, int h)
{
    if (h <= 0 || !wg_anim_ok(a, frame) || !emp_gauge_visible()) {
        return;
    }
    int w = 0;
    // Only the width is needed: the section spans the full width of the frame, while its height
    // comes from the caller.
    bm_get_info(a->first_frame + frame, &w, nullptr);
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(a->first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap_section(x, y, w, h, 0, sy, true, false);
}

// A filled box drawn as one line per row, in the current colour.
void wg_fill(int x, int y, int w, int h)
{
    // Without this test a width of 0 would ask for a line from x back to x - 1.
    if (w <= 0) {
        return;
    }
    for (int row = 0; row < h; row++) {
        // The end point is the last column of the box: x 10 and w 5 give a line from 10 to 14.
        gr_screen.gf_line(x, y + row, x + w - 1, y + row, true);
    }
}

// The result indexes the two rows of Wg_pos, so every resolution other than GR_1024 is folded into
// GR_640.
int wg_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

// ---------------------------------------------------------------- layout

const int WG_IMAGES = 5;  // top, second primary, secondary header, secondary line, bottom
// Both name tables use the same order, because hud_init_weapons_gauge swaps a ballistic image for
// the normal one at the same index.
const char *const Wg_normal_names[WG_IMAGES] = {"weapons1", "weapons2", "weapons3", "weapons4", "weapons5"};
const char *const Wg_ballistic_names[WG_IMAGES] = {"weapons1_b", "weapons2_b", "weapons3_b", "weapons4_b",
                                                   "weapons5_b"};

// The pairs mean two things. For top_x, image_x and header_x the index picks the normal or
// ballistic column; for the icons, texts and countermeasure fields it is x, then y. The text
// arrays hold two such points each.
struct wg_positions {
    int top_x[2], top_y;        // [normal, ballistic]
    int image_x[2];             // further images
    int first_bg_y;             // background of the second primary line
    int header_x[2], header_y;  // "weapons"
    int first_text_y;
    int marker_x, second_marker_x;
    int name_x;
    int ammo_right_x;
    int reload_x;
    int target_icon[2], target_texts[2][2];
    int speed_icon[2], speed_texts[2][2];
    int cm_image[2], cm_text[2], cm_count[2];
};

// Values follow the field order of wg_positions, so a field added or moved there must be added or
// moved in both rows. The ammunition edge lies left of the markers and the reload time right of
// the names: 525, 530 and 615 in the first row.
const wg_positions Wg_pos[2] = {
    {{509, 485}, 273, {497, 485}, 293, {518, 487}, 274, 285, 530, 525, 536, 525, 615,
     {577, 380}, {{590, 382}, {584, 390}}, {577, 404}, {{590, 406}, {587, 414}},
     {497, 343}, {533, 347}, {506, 347}},
    {{892, 868}, 525, {880, 868}, 545, {901, 870}, 527, 537, 913, 908, 919, 908, 998,
     {960, 648}, {{973, 650}, {967, 658}}, {960, 672}, {{973, 674}, {970, 682}},
     {880, 602}, {916, 606}, {889, 606}},
};

const int WG_PRIMARY_LINE_STEP = 12;
const int WG_SECONDARY_LINE_STEP = 9;
const int WG_SECONDARY_BG_OFFSET = 3;
// A wait must be above this to be shown. 500 ms is the first that rounds up to 1 second, so the
// display never reads 0.
const int WG_RELOAD_MIN_MS = 499;

// EMP text items of the weapons display: the bank names scramble into
// weapon names (0-2 primaries, 3-5 secondaries), the rest into junk.
const int WG_EMP_PRIMARY_NAME = 0;
// The bank index is added to this base, which leaves room for three secondaries before
// WG_EMP_LAST_NAME.
const int WG_EMP_SECONDARY_NAME = 3;
const int WG_EMP_LAST_NAME = 5;
const int WG_EMP_HEADER = 10;
const int WG_EMP_NUMBER = 11;

const wg_anim *Wg_images[WG_IMAGES] = {};
const wg_anim *Wg_weapon6 = nullptr;
const wg_anim *Wg_toggle = nullptr;
const wg_anim *Wg_cmeasure = nullptr;
// Set when the player's ship had a ballistic primary at the last hud_init_weapons_gauge.
int Wg_ballistic = 0;
// Set only when all five ballistic images loaded as well; it chooses the x column in
// hud_show_weapons_gauge.
int Wg_ballistic_positions = 0;

// Per line: the time its flash ends, and below it the time of its next change of brightness.
// Primaries come first, then secondaries.
int Wg_flash_end[HUD_WEAPON_FLASH_LINES];
int Wg_flash_toggle[HUD_WEAPON_FLASH_LINES];
// Bit n is the phase of line n: set for bright, clear for dim. It means something only while that
// line's flash is running.
uint Wg_flash_bits = 0;

// ---------------------------------------------------------------- player

// The local player's ship and its class; false without one.
bool wg_player_ship(ship **shipp, ship_class_info **sip)
{
    // The type is tested before instance is used, because instance is an index into Ships only for
    // a ship object.
    if (!player_obj || player_obj->type != OBJ_SHIP || player_obj->instance < 0 || player_obj->instance >= MAX_SHIPS) {
        return false;
    }
    ship *sp = &Ships[player_obj->instance];
    if (sp->ship_class < 0 || sp->ship_class >= MAX_SHIP_CLASSES) {
        return false;
    }
    *shipp = sp;
    *sip = &Ship_classes[sp->ship_class];
    // Both outputs are written only on this path, so callers may read them only after a true
    // result.
    return true;
}

// Gives null for a negative index or one past the loaded classes, which lets callers treat a bank
// with no valid weapon as a blank line.
const weapon_class_info *wg_class(int weapon_class)
{
    if (weapon_class < 0 || weapon_class >= MAX_WEAPON_TYPES || weapon_class >= Num_weapon_types) {
        return nullptr;
    }
    return &Weapon_classes[weapon_class];
}

// Clamped to the array size, so loops over the banks stay inside primary_bank_weapons and
// primary_bank_ammo whatever the ship holds.
int wg_primary_count(const ship *sp)
{
    const int n = sp->weapons.num_primary_banks;
    return n < 0 ? 0 : (n > MAX_SHIP_PRIMARY_BANKS ? MAX_SHIP_PRIMARY_BANKS : n);
}

int wg_secondary_count(const ship *sp)
{
    const int n = sp->weapons.num_secondary_banks;
    return n < 0 ? 0 : (n > MAX_SHIP_SECONDARY_BANKS ? MAX_SHIP_SECONDARY_BANKS : n);
}

// Accepts null, so the result of wg_class can be passed straight in.
bool wg_is_ballistic(const weapon_class_info *wip)
{
    return wip && (wip->flags2 & WCF2_BALLISTIC);
}

bool wg_has_ballistic_primary(const ship *sp)
{
    for (int i = 0; i < wg_primary_count(sp); i++) {
        if (wg_is_ballistic(wg_class(sp->weapons.primary_bank_weapons[i]))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- level start

void hud_weapon_gauges_reset()
{
    // The table and every pointer into it are cleared together. Until hud_weapon_gauges_level_init
    // runs again the drawing helpers get null and draw nothing.
    Wg_anim_count = 0;
    std::memset(Wg_anims, 0, sizeof(Wg_anims));
    for (const wg_anim *&a : Wg_images) {
        a = nullptr;
    }
    Wg_weapon6 = Wg_toggle = Wg_cmeasure = nullptr;
    Wg_ballistic = Wg_ballistic_positions = 0;
}

// Picks the image set from the banks the player has at this moment, so it must run again if the
// ship or its primaries change between ballistic and not.
void hud_init_weapons_gauge()
{
    ship *sp;
    ship_class_info *sip;
    // The && binds before the ?:, and sp is read only once wg_player_ship has filled it.
    Wg_ballistic = wg_player_ship(&sp, &sip) && wg_has_ballistic_primary(sp) ? 1 : 0;
    Wg_ballistic_positions = Wg_ballistic;
    for (int i = 0; i < WG_IMAGES; i++) {
        const wg_anim *a = nullptr;
        if (Wg_ballistic) {
            // No warning here, since a missing ballistic image has a replacement; only a missing
            // normal image is reported.
            a = wg_anim_load(Wg_ballistic_names[i], false);
        }
        if (!a || a->first_frame < 0) {
            // The ballistic image is missing: the normal one stands in, and
            // the whole gauge keeps the normal positions to match it.
            Wg_ballistic_positions = 0;
            a = wg_anim_load(Wg_normal_names[i], true);
        }
        Wg_images[i] = a;
    }
    Wg_weapon6 = wg_anim_load("weapon6", true);
}

void hud_weapon_gauges_level_init()
{
    for (int i = 0; i < HUD_WEAPON_FLASH_LINES; i++) {
        Wg_flash_end[i] = 1;
        Wg_flash_toggle[i] = 1;
    }
    Wg_flash_bits = 0;
    // Read by wg_auto_icon for the black text on a lit icon; full nebula missions use the weaker
    // value.
    Hud_toggle_text_alpha = (Mission_info.flags & MISSION_FLAG_FULLNEB) ? 127 : 160;
    Wg_toggle = wg_anim_load("toggle1", true);
    Wg_cmeasure = wg_anim_load("countermeasure1", true);
    // The result is dropped on purpose: this fills the cache, so the two energy gauges, which ask
    // by name on every draw, find the art already loaded.
    wg_anim_load(Current_hud_layout.images[HG_IMAGE_AFTERBURNER], true);
    wg_anim_load(Current_hud_layout.images[HG_IMAGE_WEAPONS_ENERGY], true);
    hud_init_weapons_gauge();
}

// ---------------------------------------------------------------- line flashes

void hud_start_weapon_flash(int line)
{
    if (line < 0 || line >= HUD_WEAPON_FLASH_LINES) {
        return;
    }
    // A new flash starts in the dim phase with a fresh toggle time. If one is still running, only
    // its end is pushed back, so repeated triggers do not restart the blinking.
    if (timestamp_passed(Wg_flash_end[line])) {
        Wg_flash_toggle[line] = timestamp(HUD_WEAPON_FLASH_TOGGLE_MS);
        Wg_flash_bits &= ~(1u << line);
    }
    Wg_flash_end[line] = timestamp(HUD_WEAPON_FLASH_MS);
}

// Returns -1 for no flash, 0 for dim and 1 for bright. Asking also moves the phase on when its
// time is up, so the blinking depends on somebody calling this regularly. Several callers may ask
// for the same line: the first flips it and the others see the same phase until the next toggle
// time.
int hud_weapon_line_flash_state(int line)
{
    if (line < 0 || line >= HUD_WEAPON_FLASH_LINES || timestamp_passed(Wg_flash_end[line])) {
        return -1;
    }
    if (timestamp_passed(Wg_flash_toggle[line])) {
        Wg_flash_toggle[line] = timestamp(HUD_WEAPON_FLASH_TOGGLE_MS);
        // The phase flips at most once per call and the next interval counts from now, so after a
        // long pause it does not run through the missed flips.
        Wg_flash_bits ^= 1u << line;
    }
    return (Wg_flash_bits >> line) & 1u ? 1 : 0;
}

// ---------------------------------------------------------------- weapons display

namespace {

// The weapons display's colour for a line: bright while the gauge's own
// flash phase names the line, else the line's flash, else normal.
void wg_line_color(int line)
{
    // The codes go to hud_gauge_set_color: here -4 is normal, -3 bright and -2 the dim half of a
    // flash.
    int brightness = -4;
    if (hud_gauge_flash_state(HUD_GAUGE_WEAPONS) == line) {
        brightness = -3;
    } else {
        const int state = hud_weapon_line_flash_state(line);
        if (state >= 0) {
            brightness = state ? -3 : -2;
        }
    }
    hud_gauge_set_color(HUD_GAUGE_WEAPONS, brightness);
}

void wg_marker(int x, int y)
{
    if (!Current_font) {
        return;
    }
    // The marker is a glyph of the font, the third from its first character, so it is sent through
    // the text path and is subject to the same EMP effects as the numbers.
    const char text[2] = {(char)(Current_font->first_ascii + 2), '\0'};
    emp_hud_string(x, y, WG_EMP_NUMBER, text);
}

// A count right-aligned to the ammunition edge.
void wg_count_right(int right_x, int y, int count)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", count);
    // The text is adjusted before it is measured, because the width must belong to the string that
    // is drawn.
    hud_text_fix_ones(text);
    int w = 0;
    gr_get_string_size(&w, nullptr, text);
    // With a right edge of 525 and a text 18 pixels wide, drawing starts at 507.
    emp_hud_string(right_x - w, y, WG_EMP_NUMBER, text);
}

// The class's HUD icon at (x, y), or its name (shown as "Cluster" for a
// cluster bomb secondary, name suffix cut) as text.
void wg_name_or_icon(const weapon_class_info *wip, int x, int y, int emp_item, bool secondary)
{
    // hud_image is filled by hud_targeting_page_in; a negative value falls through to the name.
    if (wip->hud_image >= 0) {
        if (emp_gauge_visible()) {
            emp_jitter_position(&x, &y);
            gr_screen.gf_set_bitmap(wip->hud_image, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_screen.gf_alpha_bitmap(x, y, true, false);
        }
        return;
    }
    // A local copy, because cutting the suffix and translating both change the text in place and
    // must not touch the class.
    char name[sizeof(wip->name)];
    if (secondary && !strcasecmp(wip->name, "cluster bomb")) {
        std::snprintf(name, sizeof(name), "%s", "Cluster");
    } else {
        std::snprintf(name, sizeof(name), "%s", wip->name);
        if (secondary) {
            // Cut before the translation, so the German lookup receives the short name.
            strip_name_suffix(name);
        }
        if (Lcl_language_german) {
            lcl_translate_weapon_name(name, (int)sizeof(name));
        }
    }
    emp_hud_string(x, y, emp_item, name);
}

}  // namespace

// Works from top to bottom with two running heights, one for texts and one for backgrounds. Each
// primary after the first pushes the secondary block down. With two primaries in the first layout
// row the header image lands at 293 + 12 = 305 and the first secondary text at 285 + 24 = 309.
void hud_show_weapons_gauge()
{
    ship *sp;
    ship_class_info *sip;
    if (!wg_player_ship(&sp, &sip)) {
        return;  // also an observer's object
    }
    const ship_weapon *sw = &sp->weapons;
    const wg_positions &p = Wg_pos[wg_res()];
    const int v = Wg_ballistic_positions ? 1 : 0;
    const int np = wg_primary_count(sp);
    const int ns = wg_secondary_count(sp);

    wg_draw_frame(Wg_images[0], 0, p.top_x[v], p.top_y);
    emp_hud_string(p.header_x[v], p.header_y, WG_EMP_HEADER, XSTR("weapons", 328));

    // Primary lines: the first sits in the top image, the second on its own
    // background, the third and further on "weapon6".
    int text_y = p.first_text_y;
    int bg_y = p.first_bg_y;
    for (int i = 0; i < np; i++) {
        if (i >= 1) {
            wg_draw_frame(i == 1 ? Wg_images[1] : Wg_weapon6, 0, p.image_x[v], bg_y);
            // Moved only for lines with a background of their own; the first primary leaves bg_y
            // where it was.
            bg_y += WG_PRIMARY_LINE_STEP;
        }
        // Set before the marker, name and count, which set no colour themselves.
        wg_line_color(i);
        // When primaries are linked every line gets the marker, not just the current bank.
        if (sw->current_primary_bank == i || (sp->flags & SHIP_PRIMARY_LINKED)) {
            wg_marker(p.marker_x, text_y);
        }
        const weapon_class_info *wip = wg_class(sw->primary_bank_weapons[i]);
        if (wip) {
            wg_name_or_icon(wip, p.name_x, text_y, WG_EMP_PRIMARY_NAME + i, false);
            if (wg_is_ballistic(wip)) {
                wg_count_right(p.ammo_right_x, text_y, sw->primary_bank_ammo[i]);
            }
        }
        // Advances even when the bank has no valid class, so a line's position and flash number
        // keep matching its bank index.
        text_y += WG_PRIMARY_LINE_STEP;
    }

    const int header_y = bg_y;
    wg_draw_frame(Wg_images[2], 0, p.image_x[v], header_y);
    int sec_bg_y = header_y + WG_SECONDARY_BG_OFFSET;

    bool any_secondary = false;
    for (int j = 0; j < ns; j++) {
        any_secondary = any_secondary || wg_class(sw->secondary_bank_weapons[j]);
    }
    if (!any_secondary) {
        hud_gauge_set_color(HUD_GAUGE_WEAPONS, -4);
        emp_hud_string(p.name_x, text_y, WG_EMP_HEADER, XSTR("<none>", 329));
        wg_draw_frame(Wg_images[4], 0, p.image_x[v], header_y + WG_PRIMARY_LINE_STEP);
        return;
    }
    for (int j = 0; j < ns; j++) {
        if (j >= 1) {
            wg_draw_frame(Wg_images[3], 0, p.image_x[v], sec_bg_y);
        }
        wg_line_color(np + j);
        const weapon_class_info *wip = wg_class(sw->secondary_bank_weapons[j]);
        if (wip) {
            const int ammo = sw->secondary_bank_ammo[j];
            if (sw->current_secondary_bank == j) {
                wg_marker(p.marker_x, text_y);
                if (sp->flags & SHIP_SECONDARY_DUAL_FIRE) {
                    wg_marker(p.second_marker_x, text_y);
                }
            }
            const int item = WG_EMP_SECONDARY_NAME + j;
            // A fourth secondary would give item 6, which is outside the weapon names, so it
            // shares item 5 with the third.
            wg_name_or_icon(wip, p.name_x, text_y, item > WG_EMP_LAST_NAME ? WG_EMP_LAST_NAME : item, true);
            // Only the selected bank shows a reload time, and not once it is empty.
            if (sw->current_secondary_bank == j && ammo > 0) {
                const int ms = timestamp_until(sw->next_secondary_fire_stamp[j]);
                // A quick-firing class shows no reload time for its
                // ordinary wait between shots.
                const bool ordinary_wait = wip->fire_wait < 1.0f && (float)ms <= wip->fire_wait * 1000.0f;
                if (ms > WG_RELOAD_MIN_MS && !ordinary_wait) {
                    char text[16];
                    // Rounds to the nearest second: 1499 ms gives 1 and 1500 ms gives 2.
                    std::snprintf(text, sizeof(text), "%d", (int)((float)ms / 1000.0f + 0.5f));
                    hud_text_fix_ones(text);
                    emp_hud_string(p.reload_x, text_y, WG_EMP_NUMBER, text);
                }
            }
            wg_count_right(p.ammo_right_x, text_y, ammo);
        }
        text_y += WG_SECONDARY_LINE_STEP;
        // The text and background heights step together, so after the loop sec_bg_y is where the
        // bottom image belongs.
        sec_bg_y += WG_SECONDARY_LINE_STEP;
    }
    wg_draw_frame(Wg_images[4], 0, p.image_x[v], sec_bg_y);
}

// ---------------------------------------------------------------- energy bars

namespace {

// The ballistic form: an energy bar and one ammunition bar per ballistic
// bank, drawn from lines.
void wg_ballistic_energy_gauge(const ship *sp, const ship_class_info *sip)
{
    const ship_weapon *sw = &sp->weapons;
    const int x = Current_hud_layout.coords[HG_WEAPONS_ENERGY][0] + 10;
    const int y = Current_hud_layout.coords[HG_WEAPONS_ENERGY][1];
    const int width = wg_res() == GR_1024 ? 100 : 60;

    // Stays null when the current bank index is out of range; the label below is then drawn as if
    // no energy weapon were selected.
    const weapon_class_info *cur = nullptr;
    if (sw->current_primary_bank >= 0 && sw->current_primary_bank < wg_primary_count(sp)) {
        cur = wg_class(sw->primary_bank_weapons[sw->current_primary_bank]);
    }
    hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, cur && cur->energy_consumed > 0.0f ? -3 : -1);
    gr_screen.gf_string(x, y, "Energy", true);
    hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, -2);
    // The whole bar is painted dim first and the filled part over it, so this order must be kept.
    wg_fill(x, y + 10, width, 10);
    // A class without weapon energy yields an empty bar instead of a division by zero.
    float f = sip->max_weapon_energy > 0.0f ? sp->weapon_energy / sip->max_weapon_energy : 0.0f;
    f = f > 1.0f ? 1.0f : f;
    if (f > 0.0f) {
        hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, -3);
        wg_fill(x, y + 10, (int)(f * (float)width), 10);
    }

    // Each block takes 22 rows: a label, a bar 10 rows high starting 10 rows down, and a gap of 2.
    int bank_y = y + 22;
    for (int i = 0; i < wg_primary_count(sp); i++) {
        const int cls = sw->primary_bank_weapons[i];
        const weapon_class_info *wip = wg_class(cls);
        // Skipped before bank_y moves, so ballistic banks are stacked without holes between them.
        if (!wg_is_ballistic(wip)) {
            continue;
        }
        // Copied because fitting the name to 55 pixels shortens it in place.
        char name[sizeof(wip->name)];
        std::snprintf(name, sizeof(name), "%s", wip->name);
        if (wg_res() == GR_640) {
            gr_force_fit_string(name, (int)sizeof(name), 55);
        }
        const bool selected = sw->current_primary_bank == i || (sp->flags & SHIP_PRIMARY_LINKED);
        hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, selected ? -3 : -1);
        gr_screen.gf_string(x, bank_y, name, true);
        hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, -2);
        wg_fill(x, bank_y + 10, width, 10);
        // The bank's capacity is a cargo volume: the bar compares rounds
        // with the rounds a full bank holds.
        const int full = ship_bank_full_load(cls, sw->primary_bank_capacity[i], 0);
        if (full > 0 && sw->primary_bank_ammo[i] > 0) {
            const float share = (float)sw->primary_bank_ammo[i] / (float)full;
            hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, -1);
            // The fill sits 2 pixels inside the bar on every side. With a width of 60, 150 rounds
            // out of 200 give 0.75 * 56 = 42 pixels. The share is capped so an overfull bank
            // cannot spill out.
            wg_fill(x + 2, bank_y + 12, (int)((share > 1.0f ? 1.0f : share) * (float)(width - 4)), 6);
        }
        bank_y += 22;
    }
}

// Any primary line flashing in its bright phase.
bool wg_primary_flash_bright(int np)
{
    bool bright = false;
    for (int i = 0; i < np && i < HUD_WEAPON_FLASH_LINES; i++) {
        // The call stands before the || so that it is made for every line. The other way round,
        // the first bright line would stop the later ones from having their phase moved on here.
        bright = hud_weapon_line_flash_state(i) == 1 || bright;
    }
    return bright;
}

// An energy bar of bar_h rows from two frames: the empty frame's top rows,
// then the full frame's rows below them.
void wg_energy_bar(const wg_anim *a, int empty_frame, int full_frame, int x, int y, int bar_h, int empty)
{
    // With bar_h 40 and empty 10, rows 0 to 9 come from the empty frame and rows 10 to 39 from the
    // full one, drawn 10 rows lower so the two halves join.
    if (empty > 0) {
        wg_draw_rows(a, empty_frame, x, y, 0, empty);
    }
    // When empty equals bar_h the height passed is 0, and wg_draw_rows draws nothing.
    if (empty <= bar_h) {
        wg_draw_rows(a, full_frame, x, y + empty, empty, bar_h - empty);
    }
}

}  // namespace

void hud_show_weapon_energy_gauge()
{
    ship *sp;
    ship_class_info *sip;
    if (!wg_player_ship(&sp, &sip)) {
        return;
    }
    const int np = wg_primary_count(sp);
    // The line-drawn form needs all three: the command line option, a class that allows ballistic
    // primaries and a ballistic weapon actually mounted.
    if (Cmdline_ballistic_gauge && (sip->flags & SCF_BALLISTIC_PRIMARIES) && wg_has_ballistic_primary(sp)) {
        wg_ballistic_energy_gauge(sp, sip);
        return;
    }
    const wg_anim *a = wg_anim_load(Current_hud_layout.images[HG_IMAGE_WEAPONS_ENERGY], true);
    // Also guards the division below: a class with no maximum energy leaves here.
    if (!a || a->first_frame < 0 || np < 1 || !ship_has_weapon_energy(sp) || sip->max_weapon_energy <= 0.0f) {
        return;
    }
    float f = sp->weapon_energy / sip->max_weapon_energy;
    f = f > 1.0f ? 1.0f : f;
    // The percentage appears only at 30% or less, and in bright red below 10%. A share of 0.25
    // prints "25%" in the gauge's ordinary colour.
    if (f <= 0.3f) {
        if (f < 0.1f) {
            gr_set_color_record(&alpha_color_bright_red);
        } else {
            hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY);
        }
        gr_printf(Current_hud_layout.coords[HG_WEAPONS_ENERGY_TEXT][0],
                  Current_hud_layout.coords[HG_WEAPONS_ENERGY_TEXT][1], "%d%%", (int)(f * 100.0f + 0.5f));
    }
    // Set again after the text, which may have left red as the current colour. The bar brightens
    // along with a flashing primary line.
    hud_gauge_set_color(HUD_GAUGE_WEAPON_ENERGY, wg_primary_flash_bright(np) ? -3 : -4);
    const int bar_h = Current_hud_layout.sizes[HG_SIZE_WEAPONS_ENERGY][0];
    // Counts the rows used up, rounded to nearest: three quarters full with 40 rows gives 10 empty
    // rows.
    const int empty = (int)((1.0f - f) * (float)bar_h + 0.5f);
    // This bar uses frames 2 and 3 of its animation, whereas the afterburner bar uses 0 and 1.
    wg_energy_bar(a, 2, 3, Current_hud_layout.coords[HG_WEAPONS_ENERGY][0],
                  Current_hud_layout.coords[HG_WEAPONS_ENERGY][1], bar_h, empty);
}

// Follows the same steps as the weapon energy bar but sets no colour, so whichever colour is
// current stays in force.
void hud_show_afterburner_gauge()
{
    ship *sp;
    ship_class_info *sip;
    if (!wg_player_ship(&sp, &sip)) {
        return;
    }
    const wg_anim *a = wg_anim_load(Current_hud_layout.images[HG_IMAGE_AFTERBURNER], true);
    // A class without fuel has no bar to fill (and nothing to divide by).
    if (!a || a->first_frame < 0 || !(sip->flags & SCF_AFTERBURNER) || sip->afterburner_fuel <= 0.0f) {
        return;
    }
    const float f = sp->afterburner_fuel / sip->afterburner_fuel;
    const int bar_h = Current_hud_layout.sizes[HG_SIZE_AFTERBURNER][0];
    // Fuel above the class maximum counts as a full bar; otherwise the empty share would be
    // negative.
    const int empty = (int)((float)bar_h * (f > 1.0f ? 0.0f : 1.0f - f) + 0.5f);
    wg_energy_bar(a, 0, 1, Current_hud_layout.coords[HG_AFTERBURNER_ENERGY][0],
                  Current_hud_layout.coords[HG_AFTERBURNER_ENERGY][1], bar_h, empty);
}

// ---------------------------------------------------------------- countermeasures, auto icons

void hud_show_countermeasure_gauge()
{
    ship *sp;
    ship_class_info *sip;
    if (!Wg_cmeasure || Wg_cmeasure->first_frame < 0 || !wg_player_ship(&sp, &sip)) {
        return;
    }
    // A class with no countermeasure type gets no gauge at all, while a ship that has used up its
    // supply still shows "00".
    if (sip->countermeasure_type < 0 || sip->countermeasure_count < 0) {
        return;
    }
    const wg_positions &p = Wg_pos[wg_res()];
    hud_gauge_set_color(HUD_GAUGE_CMEASURE, -4);
    wg_draw_frame(Wg_cmeasure, 0, p.cm_image[0], p.cm_image[1]);
    gr_printf(p.cm_text[0], p.cm_text[1], "%s", XSTR("cm.", 327));
    // Padded to two digits, so 7 reads "07" and the width stays steady.
    gr_printf(p.cm_count[0], p.cm_count[1], "%02d", sp->cmeasure_count);
}

namespace {

// One auto icon: lit (frame + 1) while the player flag is on, its two texts
// then in black at the toggle text alpha.
void wg_auto_icon(int gauge, uint flag, int frame, const int icon[2], const int texts[2][2], const char *second)
{
    // Without a Player the icon is drawn unlit.
    const bool on = Player && (Player->flags & flag);
    hud_gauge_set_color(gauge);
    wg_draw_frame(Wg_toggle, frame + (on ? 1 : 0), icon[0], icon[1]);
    if (on) {
        // Black replaces the gauge colour only after the frame is drawn, so it affects just the
        // texts. It remains current afterwards; the next icon sets its own colour first.
        color black;
        gr_init_alphacolor(&black, 0, 0, 0, Hud_toggle_text_alpha, AC_TYPE_HALF);
        gr_set_color_record(&black);
    }
    gr_printf(texts[0][0], texts[0][1], "%s", XSTR("auto", 1463));
    gr_printf(texts[1][0], texts[1][1], "%s", second);
}

// An active popup gauge counts as shown only while its popup is up.
bool wg_gauge_shown(int gauge)
{
    return hud_gauge_is_active(gauge) && (!hud_gauge_is_popup(gauge) || hud_gauge_popup_showing(gauge));
}

}  // namespace

// Makes no check of its own for a ship, sensors or gauge settings; hud_show_auto_icons does that
// before calling. The icon uses frame 0 when off and 1 when on.
void hud_show_auto_target_icon()
{
    const wg_positions &p = Wg_pos[wg_res()];
    wg_auto_icon(HUD_GAUGE_AUTO_TARGET, PLAYER_FLAG_AUTO_TARGET, 0, p.target_icon, p.target_texts,
                 XSTR("target", 1465));
}

// Uses the second pair of toggle frames, 2 when off and 3 when on.
void hud_show_auto_speed_icon()
{
    const wg_positions &p = Wg_pos[wg_res()];
    wg_auto_icon(HUD_GAUGE_AUTO_SPEED, PLAYER_FLAG_AUTO_MATCH, 2, p.speed_icon, p.speed_texts,
                 XSTR("speed", 1464));
}

void hud_show_auto_icons()
{
    ship *sp;
    ship_class_info *sip;
    if (!Wg_toggle || Wg_toggle->first_frame < 0 || !wg_player_ship(&sp, &sip) ||
        (sp->flags2 & SHIP2_PRIMITIVE_SENSORS)) {
        return;
    }
    if (wg_gauge_shown(HUD_GAUGE_AUTO_TARGET)) {
        hud_show_auto_target_icon();
    }
    if (wg_gauge_shown(HUD_GAUGE_AUTO_SPEED)) {
        hud_show_auto_speed_icon();
    }
}

// ---------------------------------------------------------------- page-in

void hud_targeting_page_in()
{
    // Takes the pointers as they are now, so hud_weapon_gauges_level_init must come first; pieces
    // still null are skipped. The last two have no pointer of their own and are found in the cache
    // by name.
    const wg_anim *pieces[] = {Wg_images[0],
                               Wg_images[1],
                               Wg_images[2],
                               Wg_images[3],
                               Wg_images[4],
                               Wg_weapon6,
                               Wg_toggle,
                               Wg_cmeasure,
                               wg_anim_load(Current_hud_layout.images[HG_IMAGE_AFTERBURNER], true),
                               wg_anim_load(Current_hud_layout.images[HG_IMAGE_WEAPONS_ENERGY], true)};
    for (const wg_anim *a : pieces) {
        if (a && a->first_frame >= 0) {
            bm_page_in_alpha_bitmap(a->first_frame, a->frame_count);
        }
    }
    for (int i = 0; i < Num_weapon_types && i < MAX_WEAPON_TYPES; i++) {
        weapon_class_info *wip = &Weapon_classes[i];
        // Classes without an image name keep their hud_image as it is. A negative result from the
        // load makes wg_name_or_icon write the weapon's name instead.
        if (wip->hud_image_name[0]) {
            wip->hud_image = bm_load(wip->hud_image_name);
        }
    }
}
