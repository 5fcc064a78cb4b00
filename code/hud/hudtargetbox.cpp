// The target monitor: its flash records, name shortening, strength
// fractions and the monitor's own drawing.

#include "hud/hudtargetbox.h"
#include "hud/hudtargetbox_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "hud/hud.h"
#include "hud/hudbrackets.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "species_defs/species_defs.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hudtarget.h"
#include "jumpnode/jumpnode.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// Draws the picture and texts for the player's current target. target_monitor_render puts down the
// back frame and picks a drawing function by the target's object type; that function adds the 3-D
// view, the front frame, the integrity bar and the text lines, in that order. Texts blink through
// shared flash slots: one call starts a slot, and asking for its colour both advances the blink
// and sets the drawing colour. Distance and speed, cargo and sensor static are separate entry
// points, and the static's on flag blanks the main drawing. target_monitor_init must have loaded
// the animations, and target_monitor_static_reset must have prepared the static, before drawing.
static int Tbox_flash_end[TBOX_FLASH_COUNT];
// Time of a slot's next change between bright and dim. As used here, slot 0 is the name, 1 the
// cargo line, 2 the hull figure, 3 the integrity word, 4 the targeted subsystem and 5 the docking
// line.
static int Tbox_flash_next[TBOX_FLASH_COUNT];
// One bit per slot, set while the slot is in its bright phase, so TBOX_FLASH_COUNT must not exceed
// the bits of a uint.
static uint Tbox_flash_bright = 0;

// Last integrity status shown (0 "dis", 1 "ok", 2 "dmg", 3 "crt"), -1 none.
static int Tbox_last_integrity = -1;

// The monitor's animations: background and frame, integrity bar, extra box.
enum { TBOX_ANIM_VIEW, TBOX_ANIM_INTEGRITY, TBOX_ANIM_EXTRA, TBOX_NUM_ANIMS };
// Indexed by the TBOX_ANIM_ values, as is Tbox_anims, so the three lists must keep the same order.
static const char *const Tbox_anim_names[TBOX_NUM_ANIMS] = {"targetview1", "targetview2", "targetview3"};
// An animation that failed to load keeps first_frame at -1 and num_frames at 0, and the drawing
// functions then skip it without an error.
struct tbox_anim {
    int first_frame;  // -1 when not loaded
    int num_frames;
    int tried;        // bitmap generation of the last attempt, 0 never
};
static tbox_anim Tbox_anims[TBOX_NUM_ANIMS] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};

// The monitor shows its model as a wireframe instead of filled.
static int Tbox_wireframe = 0;

// The sensor static: on flag, next toggle (0 not running), looping sound.
#define TBOX_SND_STATIC 48
static int Tbox_static_on = 0;
static int Tbox_static_next = 0;
// Handle of the playing loop; a negative value means silence and is what lets tbox_static_sound be
// called each frame without starting a second loop.
static int Tbox_static_sound = -1;
static hud_anim_record Tbox_static_anim;

// Ends the slots first to last, both inclusive. The stamp 1 serves as a time long past, so the
// next start of a slot toggles at its first colour query, and with the bit cleared here that
// toggle gives the bright phase.
static void tbox_flashes_end(int first, int last)
{
    for (int i = first; i <= last; i++) {
        Tbox_flash_end[i] = 1;
        Tbox_flash_next[i] = 1;
        Tbox_flash_bright &= ~(1u << i);
    }
    // Forgetting the status keeps a new target from flashing its integrity word merely because the
    // previous target had a different one.
    Tbox_last_integrity = -1;
}

void hud_targetbox_toggle_wireframe()
{
    Tbox_wireframe = !Tbox_wireframe;
}

int hud_targetbox_wireframe()
{
    return Tbox_wireframe;
}

// The model the monitor shows for a ship: its class's target model when it
// has one, else the ship's own.
static int tbox_ship_model(const ship *shipp)
{
    // A class without a target model has a negative number here. Callers that pass replacement
    // textures repeat this test, because those textures belong to the ship's own model and not to
    // the class's target model.
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    return sip->target_model_num >= 0 ? sip->target_model_num : shipp->model_num;
}

// Can be called repeatedly: the bitmaps are loaded once per bitmap generation, while the flash
// slots are reset on each call.
void target_monitor_init()
{
    // The loop variable has to stay a reference, since the index is worked out from its address
    // inside Tbox_anims.
    for (tbox_anim &a : Tbox_anims) {
        const int index = (int)(&a - Tbox_anims);
        // Once per run (per bitmap generation).
        if (a.tried == bm_generation()) {
            continue;
        }
        // Noted before the load is tried, so a missing file gives one warning per generation and
        // is not tried again at each call.
        a.tried = bm_generation();
        int fps = 0;
        a.num_frames = 0;
        a.first_frame = bm_load_animation(Tbox_anim_names[index], &a.num_frames, &fps, 1, CF_TYPE_ANY);
        if (a.first_frame < 0) {
            a.first_frame = -1;
            a.num_frames = 0;
            Warning("Cannot load hud ani: %s\n", Tbox_anim_names[index]);
        }
    }
    tbox_flashes_end(0, TBOX_FLASH_COUNT - 1);
}

void target_monitor_page_in()
{
    for (const tbox_anim &a : Tbox_anims) {
        if (a.first_frame >= 0) {
            bm_page_in_alpha_bitmap(a.first_frame, a.num_frames);
        }
    }
}

// Ends slots 0 to 5, the ones that describe the target itself, and leaves higher slots running.
void target_monitor_new_target_flashes()
{
    tbox_flashes_end(0, 5);
}

void target_monitor_scan_sound()
{
    if (!Player) {
        return;
    }
    // The time counts up from 0 while a scan runs, so less than 1 means that no scan is in
    // progress.
    if (Player->cargo_inspect_time < 1) {
        player_stop_scan_sound();
    } else {
        player_start_scan_sound();
    }
}

// Runs slot `index` for `ms` milliseconds from now. Starting a slot that is already running only
// moves its end: the toggle time is left alone, so a caller may restart it each frame and the
// blink keeps its rhythm.
void target_monitor_flash_start(int index, int ms)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return;
    }
    Tbox_flash_end[index] = timestamp(ms);
    // A slot without a toggle time gets one that is already due, so the blink begins at the next
    // colour query.
    if (!timestamp_is_set(Tbox_flash_next[index])) {
        Tbox_flash_next[index] = 1;
    }
}

// Only the end time changes. The phase bit stays as it was, so target_monitor_flash_is_bright can
// still return 1 afterwards.
void target_monitor_flash_stop(int index)
{
    if (index >= 0 && index < TBOX_FLASH_COUNT) {
        Tbox_flash_end[index] = 1;
    }
}

// Sets the gauge colour for the text drawn next and returns 1 in the bright phase. A slot that has
// ended, or a bad index, leaves the normal colour and returns 0. The blink only advances inside
// this call, by one step at most: with a clear bit, a 1400 ms flash at 200 ms per step is bright
// from 0 to 200, dim from 200 to 400, and so on, ending on a bright step.
int target_monitor_flash_color(int index, int fast)
{
    // Set first so that both early returns below leave the normal colour behind.
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index])) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_next[index]) && timestamp_passed(Tbox_flash_next[index])) {
        // The next step counts from now and not from the missed time, so a long frame delays the
        // blink instead of causing a burst of toggles.
        Tbox_flash_next[index] = timestamp(fast ? 100 : 200);
        Tbox_flash_bright ^= 1u << index;
    }
    const int bright = (int)((Tbox_flash_bright >> index) & 1u);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, bright ? -3 : -2);
    return bright;
}

// Reads the phase without advancing it or touching the colour, unlike target_monitor_flash_color.
int target_monitor_flash_is_bright(int index)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    return (int)((Tbox_flash_bright >> index) & 1u);
}

// A bad index counts as expired, so a caller waiting for the end of a flash does not wait forever.
int target_monitor_flash_expired(int index)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 1;
    }
    return timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index]);
}

// Either output pointer may be null when the caller needs only one value; a null object gives 0
// for both.
void target_monitor_object_strength(const object *objp, float *shield, float *hull)
{
    float s = 0.0f, h = 0.0f;
    if (objp) {
        s = obj_get_shield_fraction(objp);
        h = obj_get_hull_fraction(objp);
    }
    if (shield) {
        *shield = s;
    }
    if (hull) {
        *hull = h;
    }
}

// One shortening rule: `contains` matches a case-sensitive part of the name,
// otherwise the whole name is compared without case.
struct subsys_short_rule {
    // 1 for a case-sensitive search inside the name, which is why a word seen in two spellings
    // needs two rules; 0 for a comparison of the whole name.
    int contains;
    const char *match;
    // Replaces the whole name, not just the matched part. A literal is split where a hex escape is
    // followed by a letter from a to f, since the escape would otherwise swallow that letter as a
    // further digit.
    const char *result;
};

// The German and French results hold the HUD font's own bytes for the
// umlauts (0x84, 0x81), not UTF-8.
static const subsys_short_rule Subsys_rules_german[] = {
    {1, "communication", "Komm"},
    {0, "weapons", "Waffen"},
    {1, "engine", "Antrieb"},
    {1, "Engine", "Antrieb"},
    {0, "sensors", "Sensoren"},
    {1, "navigat", "Nav"},
    {1, "fighterbay", "J\x84gerhangar"},
    {1, "Fighterbay", "J\x84gerhangar"},
    {1, "missile", "Raketenwerfer"},
    {1, "laser", "Gesch\x81tzturm"},
    {1, "turret", "Gesch\x81tzturm"},
    {1, "Command Tower", "Br\x81"
                         "cke"},
    {1, "Bridge", "Br\x81"
                  "cke"},
    {1, "Barracks", "Quartiere"},
    {1, "Reactor", "Reaktor"},
    {1, "RadarDish", "Radarantenne"},
    {0, "Gas Collector", "Sammler"},
};

// Rules are tried from the top and the first match wins, so a more specific pattern has to stand
// above a more general one.
static const subsys_short_rule Subsys_rules_french[] = {
    {1, "communication", "comm"},
    {0, "weapons", "armes"},
    {1, "engine", "moteur"},
    {0, "sensors", "detecteurs"},
    {1, "navi", "nav"},
    {1, "missile", "lanceur de missiles"},
    {1, "fighter", "baie de chasse"},
    {1, "laser", "tourelle"},
    {1, "turret", "tourelle"},
};

// strcasecmp returns 0 on equality, hence the negation.
static int subsys_rule_matches(const subsys_short_rule &rule, const char *name)
{
    return rule.contains ? std::strstr(name, rule.match) != nullptr : !strcasecmp(name, rule.match);
}

// Replaces the whole name by the result of the first matching rule.
static char *subsys_shorten_by(char *name, const subsys_short_rule *rules, int count)
{
    for (int i = 0; i < count; i++) {
        if (subsys_rule_matches(rules[i], name)) {
            // From here on `name` holds the result, so the loop must stop: further rules would be
            // matched against the new text.
            std::snprintf(name, TBOX_SUBSYS_NAME_SIZE, "%s", rules[i].result);
            break;
        }
    }
    return name;
}

// Changes the name in place and returns the same pointer, null included. The buffer must hold
// TBOX_SUBSYS_NAME_SIZE bytes, because a replacement may be longer than the name it replaces. A
// name that matches no rule stays as it is.
char *target_monitor_shorten_subsys_name(char *name)
{
    if (!name) {
        return name;
    }
    if (Lcl_language_german) {
        return subsys_shorten_by(name, Subsys_rules_german, (int)(sizeof(Subsys_rules_german) / sizeof(Subsys_rules_german[0])));
    }
    if (Lcl_language_french) {
        return subsys_shorten_by(name, Subsys_rules_french, (int)(sizeof(Subsys_rules_french) / sizeof(Subsys_rules_french[0])));
    }
    // Outside German and French the words searched for are themselves translatable. With the
    // built-in strings "communications" becomes "comm", "navigation" becomes "nav" and "gas
    // collector", in whatever case, becomes "collector".
    const char *result = nullptr;
    if (std::strstr(name, XSTR("communication", 333))) {
        result = XSTR("comm", 334);
    } else if (std::strstr(name, XSTR("navigation", 335))) {
        result = XSTR("nav", 336);
    } else if (!strcasecmp(name, "Gas Collector")) {
        result = "collector";
    }
    if (result) {
        std::snprintf(name, TBOX_SUBSYS_NAME_SIZE, "%s", result);
    }
    return name;
}

// Names a turret by the weapons in its banks. The tests run from the most telling weapon to the
// least, so a turret holding one beam and several missiles is a "Beam turret". A null weapon
// record gives an empty text.
void target_monitor_turret_name(const ship_weapon *swp, char *outstr, int size)
{
    if (!outstr || size <= 0) {
        return;
    }
    outstr[0] = '\0';
    if (!swp) {
        return;
    }
    // The counts are held to the array sizes, so a bad count cannot read past the bank arrays.
    const int np = std::max(0, std::min(swp->num_primary_banks, MAX_SHIP_PRIMARY_BANKS));
    const int ns = std::max(0, std::min(swp->num_secondary_banks, MAX_SHIP_SECONDARY_BANKS));
    if (np == 0 && ns == 0) {
        // Turrets carry no third bank kind here, so an empty turret is unused.
        std::snprintf(outstr, size, "%s", "Unused");
        return;
    }
    // Bank entries with an invalid weapon index are left out. If that leaves the list empty
    // although banks exist, the tests below find no laser and the result is the plain "Turret".
    std::vector<const weapon_class_info *> classes;
    for (int i = 0; i < np; i++) {
        const int w = swp->primary_bank_weapons[i];
        if (w >= 0 && w < Num_weapon_types) {
            classes.push_back(&Weapon_classes[w]);
        }
    }
    for (int i = 0; i < ns; i++) {
        const int w = swp->secondary_bank_weapons[i];
        if (w >= 0 && w < Num_weapon_types) {
            classes.push_back(&Weapon_classes[w]);
        }
    }
    auto any = [&classes](auto pred) {
        for (const weapon_class_info *wip : classes) {
            if (pred(wip)) {
                return true;
            }
        }
        return false;
    };
    const char *name;
    if (any([](const weapon_class_info *w) { return (w->flags & WCF_BEAM) != 0; })) {
        name = XSTR("Beam turret", 1567);
    } else if (any([](const weapon_class_info *w) { return (w->flags & WCF_FLAK) != 0; })) {
        name = XSTR("Flak turret", 1566);
    } else if (any([](const weapon_class_info *w) { return w->subtype == WP_MISSILE; })) {
        // No weapon of laser subtype is present, and beams, flak and missiles were ruled out
        // above, so only the general name is left.
        name = XSTR("Missile lnchr", 1569);
    } else if (!any([](const weapon_class_info *w) { return w->subtype == WP_LASER; })) {
        name = XSTR("Turret", 1487);
    } else if (any([](const weapon_class_info *w) { return (w->flags2 & WCF2_BALLISTIC) != 0; })) {
        // Reached with at least one laser-subtype weapon. A ballistic one makes the general name
        // apply, and a bomb flag after that gives the missile name, so "Laser turret" needs both
        // flags to be absent.
        name = XSTR("Turret", 1487);
    } else if (any([](const weapon_class_info *w) { return (w->flags & WCF_BOMB) != 0; })) {
        name = XSTR("Missile lnchr", 1569);
    } else {
        name = XSTR("Laser turret", 1568);
    }
    std::snprintf(outstr, size, "%s", name);
}

// ---------------------------------------------------------------- texts

int target_monitor_hull_pct(float hull)
{
    int pct = (int)(hull * 100.0f + 0.5f);
    if (pct <= 0) {
        pct = hull > 0.0f ? 1 : 0;
    }
    return pct;
}

// Same rounding as target_monitor_hull_pct, so 1 hit point of 400 shows 1 and 0 means nothing is
// left. A maximum of 0 or less also gives 0, without a division.
int target_monitor_subsys_pct(float hits, float max_hits)
{
    const float ratio = max_hits > 0.0f ? hits / max_hits : 0.0f;
    int pct = (int)(ratio * 100.0f + 0.5f);
    if (pct <= 0) {
        pct = ratio > 0.0f ? 1 : 0;
    }
    return pct;
}

int target_monitor_integrity_status(float integrity, int disabled)
{
    if (disabled) {
        return 0;
    }
    if (integrity > 0.9f) {
        return 1;
    }
    return integrity > 0.2f ? 2 : 3;
}

// Cuts a class or weapon name before a " (" or "#" suffix.
static void tbox_cut_suffix(char *name)
{
    // The bracket is cut first and '#' is then looked for in what remains, so a name with both
    // ends at whichever comes first.
    char *p = std::strstr(name, " (");
    if (p) {
        *p = '\0';
    }
    p = std::strchr(name, '#');
    if (p) {
        *p = '\0';
    }
}

// The mission's alternative type name, if the ship has one, wins over the class name and keeps its
// suffix; only the class name is cut. A null ship gives an empty text.
void target_monitor_class_text(const ship *shipp, char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    out[0] = '\0';
    if (!shipp) {
        return;
    }
    if (shipp->alt_type >= 0 && shipp->alt_type < Num_alt_type_names) {
        char alt[NAME_LENGTH];
        mission_alt_type_get(shipp->alt_type, alt);
        std::snprintf(out, size, "%s", alt);
    } else if (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) {
        std::snprintf(out, size, "%s", Ship_classes[shipp->ship_class].name);
        tbox_cut_suffix(out);
    }
    if (Lcl_language_german) {
        lcl_translate_ship_class_name(out, size);
    }
}

// Leaves the text empty for a null ship. With the Cmdline_merova option it is also empty for ships
// that fly in a wing of another team; without a player ship, team 0 is taken as the player's.
void target_monitor_name_text(const ship *shipp, char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    out[0] = '\0';
    if (!shipp) {
        return;
    }
    const int player_team = Player_ship ? Player_ship->team : 0;
    if (Cmdline_merova && shipp->wingnum >= 0 && shipp->team != player_team) {
        return;
    }
    std::snprintf(out, size, "%s", shipp->ship_name);
    if (Lcl_language_german) {
        lcl_translate_target_name(out, size);
    }
}

// 0 is rising and 1 falling; other values give no sign.
static const char *tbox_trend_suffix(int trend)
{
    switch (trend) {
    case 0: return "+";
    case 1: return "-";
    default: return "";
    }
}

// The format goes through translation, so a translated string must keep one floating-point value
// followed by one string. With the built-in format, 1234.6 and trend 1 give "d: 1235-".
void target_monitor_distance_text(float distance, int trend, char *out, int size)
{
    std::snprintf(out, size, XSTR("d: %.0f%s", 350), distance, tbox_trend_suffix(trend));
}

// The sign is dropped at speeds up to 1, where tiny changes would make it flicker: 0.8 with trend
// 0 shows "s: 1", while 42.3 shows "s: 42+".
void target_monitor_speed_text(float speed, int trend, char *out, int size)
{
    std::snprintf(out, size, XSTR("s: %.0f%s", 351), speed, speed > 1.0f ? tbox_trend_suffix(trend) : "");
}

// ---------------------------------------------------------------- drawing

// Built-in positions per layout (640x480, 1024x768).
enum {
    // These values index the pairs in Tbox_points, so a new point needs a pair at the same place
    // in both layouts; a pair left out would silently become 0, 0.
    TB_BACKGROUND,
    TB_NAME,
    TB_CLASS,
    TB_DIST,
    TB_SPEED,
    TB_CARGO,
    TB_HULL,
    TB_EXTRA,
    TB_ORDERS,
    TB_TIME,
    TB_DOCK,
    TB_INTEGRITY_TEXT,
    TB_NUM_POINTS
};
// The monitor's frame and the extra box start 4 pixels above the classic
// layout's places, the texts staying where they are: the first line of
// each, in our font, inks the row above the classic frame's top.
static const int Tbox_points[2][TB_NUM_POINTS][2] = {
    {{5, 315}, {13, 316}, {13, 325}, {13, 337}, {90, 337}, {13, 349}, {139, 361}, {5, 279}, {13, 280}, {13, 290},
     {13, 299}, {112, 372}},
    {{5, 586}, {13, 587}, {13, 597}, {13, 608}, {90, 608}, {13, 620}, {139, 632}, {5, 551}, {13, 552}, {13, 561},
     {13, 570}, {112, 643}},
};
// x, y, width and height of the 3-D view, before the HUD offsets. The subsystem name, its
// percentage and the disabled notice are also placed from these edges.
static const int Tbox_viewport[2][4] = {{8, 362, 131, 112}, {8, 629, 131, 112}};
// x, y, width and height of the area swept by the scan lines.
static const int Tbox_scan_box[2][4] = {{7, 364, 130, 109}, {7, 635, 130, 109}};
// x and y of the integrity bar and the number of rows that stand for a full hull.
static const int Tbox_bar[2][3] = {{138, 371, 88}, {138, 642, 88}};

// A resolution other than GR_1024 uses the first layout.
static int tbox_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

static const int *tbox_point(int which)
{
    return Tbox_points[tbox_res()][which];
}

// EMP text items of the monitor's lines: each line is scrambled and shaken
// on its own while a pulse acts on the player.
#define TBOX_EMP_ORDERS 15
#define TBOX_EMP_TIME 16
#define TBOX_EMP_DOCK 17
#define TBOX_EMP_CLASS 18
#define TBOX_EMP_DIST 20
#define TBOX_EMP_SPEED 21
#define TBOX_EMP_CARGO 22
#define TBOX_EMP_HULL 23
#define TBOX_EMP_NAME 24
#define TBOX_EMP_INTEGRITY 25

// Text at a base position moved by the HUD offsets, untouched by EMP.
static void tbox_text(int x, int y, const char *text)
{
    gr_screen.gf_string(x + (int)Hud_offset_x, y + (int)Hud_offset_y, text, true);
}

// The same through the EMP text output as text item `item`.
static void tbox_emp_text(int x, int y, int item, const char *text)
{
    emp_hud_string(x + (int)Hud_offset_x, y + (int)Hud_offset_y, item, text);
}

// Passes the bare layout position on; the HUD offsets are added in tbox_emp_text, and adding them
// here too would move the line twice.
static void tbox_text_at(int which, int item, const char *text)
{
    tbox_emp_text(tbox_point(which)[0], tbox_point(which)[1], item, text);
}

// Draws one whole frame of an animation in the colour set beforehand by the caller. Nothing is
// drawn if the animation is not loaded, the frame does not exist or an EMP pulse currently hides
// the gauge.
static void tbox_frame_draw(int anim, int frame, int x, int y)
{
    const tbox_anim &a = Tbox_anims[anim];
    if (a.first_frame < 0 || frame >= a.num_frames || !emp_gauge_visible()) {
        return;
    }
    x += (int)Hud_offset_x;
    y += (int)Hud_offset_y;
    // Shakes the finished position, offsets included, just before the bitmap is drawn.
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(a.first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap(x, y, true, false);
}

// Draws `h` rows of an integrity bar frame, starting at row `sy` of the bitmap. A height of 0 or
// less is skipped, which covers a bar bitmap with fewer rows than the empty part takes up.
static void tbox_frame_section(int frame, int x, int y, int w, int h, int sy)
{
    const tbox_anim &a = Tbox_anims[TBOX_ANIM_INTEGRITY];
    if (a.first_frame < 0 || frame >= a.num_frames || h <= 0) {
        return;
    }
    gr_screen.gf_set_bitmap(a.first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap_section(x + (int)Hud_offset_x, y + (int)Hud_offset_y, w, h, 0, sy, true, false);
}

// The monitor's 3-D view: a camera at the origin looking from `from` towards
// `to` with the given up vector. Returns the forward direction; the drawing
// goes between this and tbox_view_end.
struct tbox_view {
    int saved_w, saved_h;
    // Remembers whether projection and view matrices were set, so that tbox_view_end removes them
    // under the same condition.
    int htl;
    // Unit vector; tbox_view_point scales it to place the model.
    vec3d forward;
};

static tbox_view tbox_view_begin(const vec3d *to, const vec3d *from, const vec3d *up, float zoom)
{
    tbox_view v;
    const int *vp = Tbox_viewport[tbox_res()];
    // The clip size is overwritten just below, and tbox_view_end needs these values to put it
    // back.
    v.saved_w = gr_screen.clip_width;
    v.saved_h = gr_screen.clip_height;
    gr_screen.clip_width = vp[2];
    gr_screen.clip_height = vp[3];
    r3d_start_frame(1, __FILE__, __LINE__);
    hud_view_state_save_restore(1);
    // Camera and target at the same place give no direction, so straight ahead along z is used
    // instead of a zero vector.
    if (vec3d_normalized_dir(&v.forward, to, from) <= 0.0f) {
        v.forward = {0.0f, 0.0f, 1.0f};
    }
    matrix view;
    vec3d up_copy = *up;
    matrix_from_vectors(&view, &v.forward, &up_copy, nullptr);
    // The eye is at the origin and not at `from`: only the direction of view is real, and the
    // model is then placed at a chosen distance along it.
    r3d_set_view_matrix(&vmd_zero_vector, &view, zoom);
    // Default detail for the monitor. tbox_model_view may replace it, but only after this call.
    model_set_locked_detail_level(1);
    hud_clip_with_offsets(vp[0], vp[1], vp[2], vp[3]);
    v.htl = !Cmdline_nohtl;
    if (v.htl) {
        // The graphics functions are optional pointers, so each is tested before use here and in
        // tbox_view_end.
        if (gr_screen.gf_set_projection) {
            gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        }
        if (gr_screen.gf_set_view) {
            gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
        }
    }
    return v;
}

// Must follow each tbox_view_begin, or the rest of the HUD would be drawn with the monitor's clip
// size and camera. The view matrix goes before the projection, the reverse of how they were set.
static void tbox_view_end(const tbox_view &v)
{
    if (v.htl) {
        if (gr_screen.gf_end_view) {
            gr_screen.gf_end_view();
        }
        if (gr_screen.gf_end_projection) {
            gr_screen.gf_end_projection();
        }
    }
    r3d_end_frame(__FILE__, __LINE__);
    hud_view_state_save_restore(0);
    gr_screen.clip_width = v.saved_w;
    gr_screen.clip_height = v.saved_h;
    hud_clip_full_with_offsets();
}

// The point `distance` ahead of the view's camera.
static vec3d tbox_view_point(const tbox_view &v, float distance)
{
    return {v.forward.x * distance, v.forward.y * distance, v.forward.z * distance};
}

static void tbox_subsys_brackets(object *target);

// A model (or one of its submodels, submodel >= 0) in the monitor's
// viewport, `distance` ahead, seen from `from` looking at `to`; lod >= 0
// locks the detail level. A ship target (brackets) gets its targeted
// subsystem bracketed inside the view.
static void tbox_model_view(const vec3d *to, const vec3d *from, const vec3d *up, int model_num, float distance,
                            float zoom, uint flags, const int *replacement_textures, const matrix *model_orient,
                            int submodel = -1, int lod = -1, object *brackets = nullptr)
{
    // A negative model number means there is nothing to show. The test comes before
    // tbox_view_begin, so no view is left open.
    if (model_num < 0 || !player_obj) {
        return;
    }
    if (Tbox_wireframe) {
        // Wireframe drops the polygons and asks for lines instead, with a different flag depending
        // on whether hardware transform is in use.
        flags |= MRF_NO_POLYS | (Cmdline_nohtl ? MRF_OUTLINE_NO_COLOR : MRF_HW_WIREFRAME);
    }
    const tbox_view v = tbox_view_begin(to, from, up, zoom);
    if (lod >= 0) {
        model_set_locked_detail_level(lod);
    }
    const vec3d pos = tbox_view_point(v, distance);
    if (submodel >= 0) {
        model_render_submodel(model_num, submodel, model_orient, &pos, flags, -1, replacement_textures);
    } else {
        model_render(model_num, model_orient, &pos, flags, -1, -1, replacement_textures);
    }
    // Waits until the targeted subsystem is the same as the last one recorded. Both can be null at
    // once; tbox_subsys_brackets then finds no subsystem and returns.
    if (brackets && Player_ai && Player_ai->target_subsys == Player_ai->last_target_subsys) {
        // The subsystem is found where the view drew the ship.
        const vec3d real_pos = brackets->pos;
        // The subsystem's place is worked out from the object's position, so the target is briefly
        // moved to where its picture stands. The real position has to be put back at once, because
        // this is the live object. All this happens before tbox_view_end, as the projection needs
        // the monitor's camera.
        brackets->pos = pos;
        tbox_subsys_brackets(brackets);
        brackets->pos = real_pos;
    }
    tbox_view_end(v);
}

// Brackets 20 x 20 around the targeted subsystem in the monitor's view:
// square when in view, a diamond when hidden.
static void tbox_subsys_brackets(object *target)
{
    int sx = 0, sy = 0;
    const int in_view = target_monitor_subsys_screen_pos(target, &sx, &sy);
    // -1 also covers a missing Player_ai or subsystem, so the pointer may be used without further
    // tests below this line.
    if (in_view == -1) {
        return;
    }
    const ship_subsys *ss = Player_ai->target_subsys;
    // A destroyed subsystem gets the message colour; one that cannot be destroyed keeps the
    // target's own colour even at 0 hit points.
    if (ss->current_hits <= 0.0f && ship_subsys_is_destructible(ss)) {
        gr_set_color_record(iff_get_color(IFF_COLOR_MESSAGE, 1));
    } else {
        hud_color_for_object(target, 1);
    }
    if (in_view) {
        hud_draw_square_brackets(sx - 10, sy - 10, sx + 10, sy + 10, 0);
    } else {
        hud_draw_diamond_brackets(sx - 10, sy - 10, sx + 10, sy + 10, 0);
    }
}

// The weapon's 3-D view: a homing weapon the player fired shows what it
// homes on, seen from the weapon; any other weapon shows itself.
static void tbox_weapon_view(const object *target, const weapon_instance *wp, const weapon_class_info *wip)
{
    const object *homed = wp->homing_object;
    // The object list's head is used as a "no target" value for homing_object, so it must be ruled
    // out as well as null before the object is read.
    const bool homing = (wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && homed && homed != &obj_used_list;
    const ship *homed_ship = homing ? ship_of_object(homed) : nullptr;
    // Only a ship being chased by the player's own weapon gets this view. Homing on something
    // else, or a weapon fired by another object, falls through to the weapon's own model.
    if (homed_ship && player_obj && target->parent == OBJ_INDEX(player_obj)) {
        const ship_class_info *hsip = &Ship_classes[homed_ship->ship_class];
        const int *textures = hsip->target_model_num >= 0 ? nullptr : homed_ship->ship_replacement_textures;
        tbox_model_view(&homed->pos, &target->pos, &target->orient.uvec, tbox_ship_model(homed_ship),
                        vec3d_dist(&homed->pos, &target->pos), View_zoom / 3.0f, 0x2012140, textures,
                        &homed->orient, -1, hsip->target_model_lod);
        return;
    }
    if (wip->model_num < 0) {
        return;
    }
    model_reset_instance(wip->model_num);
    // Twice the radius leaves room for the whole weapon: one of radius 5 is drawn 10 units ahead,
    // whatever its real distance.
    tbox_model_view(&target->pos, &player_obj->pos, &player_obj->orient.uvec, wip->model_num, 2.0f * target->radius,
                    View_zoom / 3.0f, 0x2012140, nullptr, &target->orient, -1, wip->target_lod);
}

// The integrity bar and its status text; disabled draws only the empty bar.
static void tbox_integrity(const object *target, int disabled)
{
    const tbox_anim &a = Tbox_anims[TBOX_ANIM_INTEGRITY];
    if (a.first_frame < 0) {
        return;
    }
    const int *bar = Tbox_bar[tbox_res()];
    int w = 0, h = 0;
    bm_get_info(a.first_frame, &w, &h);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    // Weapons, debris, asteroids and jump nodes take this path. It returns before the status code,
    // so the remembered status is left alone.
    if (disabled) {
        tbox_frame_section(0, bar[0], bar[1], w, h, 0);
        return;
    }
    const ship *shipp = ship_of_object(target);
    const float integrity = obj_get_hull_fraction(target);
    // Rows lost from the top. With integrity 0.75 and 88 rows this is 22: the empty frame covers
    // rows 0 to 21 and the full frame starts at row 22.
    const int empty = (int)((1.0f - integrity) * (float)bar[2]);
    // Disrupted engines count as disabled here, so the word can be "dis" with an undamaged hull.
    const int ship_disabled =
        shipp && ((shipp->flags & SHIP_DISABLED) || ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE));
    const int status = target_monitor_integrity_status(integrity, ship_disabled);
    // The word flashes on a change only; -1 marks the first look at a target, when there is
    // nothing to compare with.
    if (Tbox_last_integrity != -1 && status != Tbox_last_integrity) {
        target_monitor_flash_start(3, 1400);
    }
    Tbox_last_integrity = status;
    // Ordered by the result of target_monitor_integrity_status, and the string numbers below must
    // follow the same order.
    static const char *const words[4] = {"dis", "ok", "dmg", "crt"};
    static const int ids[4] = {344, 345, 346, 347};
    target_monitor_flash_color(3, 0);
    const int *tp = tbox_point(TB_INTEGRITY_TEXT);
    tbox_emp_text(tp[0], tp[1], TBOX_EMP_INTEGRITY, XSTR(words[status], ids[status]));
    // The word may have left a blinking colour set; without this the bar would blink with it.
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    if (empty > 0) {
        tbox_frame_section(0, bar[0], bar[1], w, std::min(empty, h), 0);
    }
    if (empty <= bar[2]) {
        // The same row offset is used on the screen and in the bitmap, so the full part lines up
        // with the empty part above it.
        tbox_frame_section(1, bar[0], bar[1] + empty, w, h - empty, empty);
    }
}

// The extra box: orders, time to goal, docking.
static void tbox_extra(const object *target, const ship *shipp)
{
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR_EXTRA, -1);
    int drawn = 0;
    const int player_team = Player_ship ? Player_ship->team : 0;
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // Orders are shown for ships of the player's team outside training missions, except cargo,
    // navigation buoys and sentry guns. The docking line below does not depend on this test, nor
    // on the extra gauge being active.
    const bool orders = !(Mission_info.game_type & MISSION_TYPE_TRAINING) && hud_gauge_is_active(HUD_GAUGE_TARGET_MONITOR_EXTRA) &&
                        shipp->team == player_team && !(sip->flags & (SCF_CARGO | SCF_NAVBUOY | SCF_SENTRYGUN));
    if (orders) {
        char buf[SHIP_ORDER_TEXT_LENGTH];
        const char *text = ship_get_order_text(buf, shipp, sizeof(buf));
        if (text) {
            // Shortened to 162 pixels in place, so that a long order stays inside the box.
            gr_force_fit_string(buf, (int)sizeof(buf) - 1, 162);
            tbox_text_at(TB_ORDERS, TBOX_EMP_ORDERS, buf);
            char eta[SHIP_ETA_TEXT_LENGTH];
            // Shown only together with an order, and left out when no arrival time can be given.
            if (ship_get_eta_text(eta, shipp, sizeof(eta))) {
                char line[64];
                std::snprintf(line, sizeof(line), "%s%s", XSTR("time to: ", 338), eta);
                tbox_text_at(TB_TIME, TBOX_EMP_TIME, line);
            }
        } else {
            tbox_text_at(TB_ORDERS, TBOX_EMP_ORDERS, XSTR("no orders", 337));
        }
        drawn = 1;
    }
    const int docked = dock_count_docked(target);
    if (docked > 0) {
        char line[128];
        const object *first = dock_get_first_docked_object(target);
        const ship *partner = first ? ship_of_object(first) : nullptr;
        // The partner is named only if it is the single one and is a ship; otherwise the number of
        // docked objects is shown.
        if (docked == 1 && partner) {
            std::snprintf(line, sizeof(line), XSTR("Docked: %s", 339), partner->ship_name);
        } else {
            std::snprintf(line, sizeof(line), "Docked: %d objects", docked);
        }
        gr_force_fit_string(line, (int)sizeof(line) - 1, 173);
        target_monitor_flash_color(5, 0);
        tbox_text_at(TB_DOCK, TBOX_EMP_DOCK, line);
        drawn = 1;
    }
    // The box is drawn only if it has something to hold, which is known only after the texts. The
    // colour is set again because the docking line may have changed it.
    if (drawn) {
        hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR_EXTRA, -1);
        tbox_frame_draw(TBOX_ANIM_EXTRA, 0, tbox_point(TB_EXTRA)[0], tbox_point(TB_EXTRA)[1]);
    }
}

static void tbox_ship(object *target)
{
    ship *shipp = ship_of_object(target);
    if (!shipp) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    if (Detail.target_view_model) {
        // Replacement textures fit the ship's own model, so they are left out when the class has a
        // separate target model.
        const int *textures = sip->target_model_num >= 0 ? nullptr : shipp->ship_replacement_textures;
        // The ship's instance state is put on the model for this one drawing and cleared straight
        // after, so the set and clear calls must stay around tbox_model_view.
        ship_set_model_instance(target);
        // The class's close-up camera lies behind the ship at a negative z; negated it is the
        // distance ahead, so a z of -40 draws the ship 40 units away.
        tbox_model_view(&target->pos, &player_obj->pos, &player_obj->orient.uvec, tbox_ship_model(shipp),
                        -sip->closeup_position.z, sip->closeup_zoom, 0x2010140, textures, &target->orient, -1,
                        sip->target_model_lod, target);
        ship_clear_model_instance(target);
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    // Frame 1 is drawn after the model, so the monitor's edge covers parts of the model that reach
    // it; frame 0 was drawn beneath by target_monitor_render.
    tbox_frame_draw(TBOX_ANIM_VIEW, 1, tbox_point(TB_BACKGROUND)[0], tbox_point(TB_BACKGROUND)[1]);
    tbox_integrity(target, 0);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);

    char text[256];
    target_monitor_name_text(shipp, text, sizeof(text));
    // If the whole gauge is flashing, slot 0 is not asked and its blink does not advance. The
    // gauge colour set by the query does not matter here, since the next call replaces it with the
    // target's colour.
    const int bright = hud_gauge_flash_state(HUD_GAUGE_TARGET_MONITOR) == 1 || target_monitor_flash_color(0, 0);
    hud_color_for_object(target, bright);
    tbox_text_at(TB_NAME, TBOX_EMP_NAME, text);

    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    // The limit of 32 is deliberate in effect even though the buffer is larger: the class line
    // gets at most 31 characters.
    target_monitor_class_text(shipp, text, 32);
    tbox_text_at(TB_CLASS, TBOX_EMP_CLASS, text);

    float hull = 0.0f;
    target_monitor_object_strength(target, nullptr, &hull);
    std::snprintf(text, sizeof(text), XSTR("%d%%", 341), target_monitor_hull_pct(hull));
    // Done before the text is measured, because the string is edited in place and the right
    // alignment below needs the width of what is really drawn.
    hud_text_fix_ones(text);
    if (hud_gauge_flash_state(HUD_GAUGE_TARGET_MONITOR) == 1) {
        hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -3);
    } else {
        target_monitor_flash_color(2, 0);
    }
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text);
    // The point is the right edge of the hull figure, so its width is subtracted: in the first
    // layout a text 24 pixels wide starts at 115.
    tbox_emp_text(tbox_point(TB_HULL)[0] - w, tbox_point(TB_HULL)[1], TBOX_EMP_HULL, text);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);

    const int *vp = Tbox_viewport[tbox_res()];
    const ship_subsys *ss = Player_ai ? Player_ai->target_subsys : nullptr;
    if (ss) {
        const float max_hits = ss->max_hits;
        const int spct = target_monitor_subsys_pct(ss->current_hits, max_hits);
        const bool destroyable = ship_subsys_is_destructible(ss);
        if (destroyable && spct <= 0) {
            // Restarted each frame while the destroyed subsystem is targeted, so the blink goes on
            // until the player picks something else. The colour set here covers both the name and
            // the percentage.
            target_monitor_flash_start(4, 1400);
            target_monitor_flash_color(4, 0);
        }
        char name[TBOX_SUBSYS_NAME_SIZE];
        // Turrets are named by their weapons, other subsystems by their name in the model; a
        // subsystem without model information gets an empty name.
        if (ss->system_info && ss->system_info->type == SUBSYSTEM_TURRET) {
            target_monitor_turret_name(&ss->weapons, name, sizeof(name));
        } else {
            std::snprintf(name, sizeof(name), "%s", ss->system_info ? ss->system_info->subobj_name : "");
        }
        target_monitor_shorten_subsys_name(name);
        gr_get_string_size(&w, &h, name);
        // Bottom left of the view, with the percentage bottom right. In the first layout the view
        // ends at row 474, so a font 9 pixels high starts at 465.
        tbox_text(vp[0] + 2, vp[1] + vp[3] - h, name);
        // A percentage would mean nothing for a subsystem that cannot be destroyed, so only its
        // name is shown.
        if (destroyable) {
            std::snprintf(text, sizeof(text), "%d%%", spct);
            gr_get_string_size(&w, &h, text);
            tbox_text(vp[0] + vp[2] - w - 1, vp[1] + vp[3] - h, text);
        }
        hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    }

    const char *status = nullptr;
    // A lasting disablement wins over a temporary disruption, so only one of the two words
    // appears.
    if (shipp->flags & SHIP_DISABLED) {
        status = XSTR("DISABLED", 342);
    } else if (ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE)) {
        status = XSTR("DISRUPTED", 343);
    }
    if (status) {
        gr_get_string_size(&w, &h, status);
        // Centred and two text heights above the bottom edge, one line above the subsystem name.
        tbox_text(vp[0] + vp[2] / 2 - w / 2 - 1, vp[1] + vp[3] - 2 * h, status);
    }

    tbox_extra(target, shipp);

    // Without a scan time the class cannot be scanned for a progress value, and testing it here
    // also keeps the division below from dividing by 0.
    if (Player && Player->cargo_inspect_time > 0 && sip->scan_time > 0) {
        const int *box = Tbox_scan_box[tbox_res()];
        const float f = (float)Player->cargo_inspect_time / (float)sip->scan_time;
        hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -3);
        const int ox = (int)Hud_offset_x, oy = (int)Hud_offset_y;
        // The horizontal line moves down and the vertical one to the right as the scan advances.
        // Halfway in the first layout they are at row 364.5 + 54.5 = 419 and column 7.5 + 65, cut
        // to 72.
        const int hy = (int)((float)box[1] + 0.5f + f * (float)box[3]);
        const int vx = (int)((float)box[0] + 0.5f + f * (float)box[2]);
        gr_screen.gf_line(box[0] + ox, hy + oy, box[0] + box[2] - 1 + ox, hy + oy, true);
        gr_screen.gf_line(vx + ox, box[1] - 3 + oy, vx + ox, box[1] + box[3] - 1 + oy, true);
        if (Cmdline_dualscanlines) {
            // The second pair runs the opposite way, from the bottom and the right, and crosses
            // the first pair at about half the scan.
            const int hy2 = (int)((float)box[1] + (float)box[3] - f * (float)box[3]);
            const int vx2 = (int)((float)box[0] + (float)box[2] + 0.5f - f * (float)box[2]);
            gr_screen.gf_line(box[0] + ox, hy2 + oy, box[0] + box[2] - 1 + ox, hy2 + oy, true);
            gr_screen.gf_line(vx2 + ox, box[1] - 3 + oy, vx2 + ox, box[1] + box[3] - 1 + oy, true);
        }
    }
}

// The weapon's class name (suffix cut) and, for a homing weapon, its time
// to impact.
static void tbox_weapon(const object *target)
{
    if (target->instance < 0 || target->instance >= MAX_WEAPONS) {
        return;
    }
    const weapon_instance *wp = &Weapons[target->instance];
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= Num_weapon_types) {
        return;
    }
    const weapon_class_info *wip = &Weapon_classes[wp->weapon_info_index];
    // player_obj is tested here because tbox_weapon_view reads the player's position and
    // orientation for the camera.
    if (Detail.target_view_model && player_obj) {
        tbox_weapon_view(target, wp, wip);
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    tbox_frame_draw(TBOX_ANIM_VIEW, 1, tbox_point(TB_BACKGROUND)[0], tbox_point(TB_BACKGROUND)[1]);
    tbox_integrity(target, 1);
    char text[64];
    std::snprintf(text, sizeof(text), "%s", wip->name);
    tbox_cut_suffix(text);
    tbox_text_at(TB_NAME, TBOX_EMP_NAME, text);
    const bool homing = (wip->flags & (WCF_HOMING_HEAT | WCF_HOMING_ASPECT)) && wp->homing_object &&
                        wp->homing_object != &obj_used_list;
    // Shown for homing weapons of whatever owner, not just the player's, unlike the view of the
    // chased object.
    if (homing) {
        const float speed = vec3d_mag(&target->phys_info.vel);
        if (speed > 0.0f) {
            vec3d d;
            const float dist = vec3d_normalized_dir(&d, &wp->homing_object->pos, &target->pos);
            // Straight-line distance over the present speed: 600 units at 200 per second give 3.0
            // seconds. The target's own movement is not counted. A weapon at rest takes the other
            // branch, which avoids a division by 0.
            std::snprintf(text, sizeof(text), "impact: %.1f sec", dist / speed);
        } else {
            std::snprintf(text, sizeof(text), "%s", XSTR("unknown", 349));
        }
        tbox_text_at(TB_CLASS, TBOX_EMP_CLASS, text);
    }
}

// The model of a debris piece (its one submodel) or of an asteroid, -1
// when there is none.
static int tbox_piece_model(const object *target, int *submodel)
{
    *submodel = -1;
    if (target->type == OBJ_DEBRIS) {
        if (target->instance < 0 || target->instance >= MAX_DEBRIS_PIECES) {
            return -1;
        }
        const debris_piece *db = &Debris_pieces[target->instance];
        *submodel = db->submodel_num;
        // Without a valid submodel no model is returned either, since the model number alone would
        // make the caller draw the complete ship.
        return db->submodel_num >= 0 ? db->model_num : -1;
    }
    if (target->instance < 0 || target->instance >= MAX_ASTEROIDS) {
        return -1;
    }
    const asteroid *ast = &Asteroids[target->instance];
    if (ast->type_index < 0 || ast->type_index >= (int)Asteroid_info.size() || ast->variant < 0 ||
        ast->variant >= MAX_ASTEROID_VARIANTS) {
        return -1;
    }
    // The submodel stays -1 for an asteroid, which makes tbox_model_view draw the whole model.
    return Asteroid_info[ast->type_index].model_numbers[ast->variant];
}

void target_monitor_asteroid_name_text(const object *target, char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    // Written first, so the early return and the types without a species keep this general name.
    std::snprintf(out, size, "%s", "asteroid");
    if (!target || target->type != OBJ_ASTEROID || target->instance < 0 || target->instance >= MAX_ASTEROIDS) {
        return;
    }
    const int type = Asteroids[target->instance].type_index;
    // Types come in groups of three: 0 to 2 are plain asteroids, 3 to 5 belong to species 0, 6 to
    // 8 to species 1. Type 7 gives 7 / 3 - 1 = 1. The test for 3 or more also keeps the index from
    // going negative.
    const int species = type / 3 - 1;
    if (type >= 3 && species < (int)Species.size()) {
        std::snprintf(out, size, "%s debris", Species[species].species_name);
    }
}

// Names the class of the ship the piece came from. The text stays empty if the object is not
// debris or its class is unknown.
void target_monitor_debris_class_text(const object *target, char *out, int size)
{
    if (!out || size <= 0) {
        return;
    }
    out[0] = '\0';
    if (!target || target->type != OBJ_DEBRIS || target->instance < 0 || target->instance >= MAX_DEBRIS_PIECES) {
        return;
    }
    const int ship_class = Debris_pieces[target->instance].ship_class;
    if (ship_class >= 0 && ship_class < Num_ship_classes) {
        std::snprintf(out, size, "%s", Ship_classes[ship_class].name);
        tbox_cut_suffix(out);
    }
}

static void tbox_debris_or_asteroid(const object *target)
{
    if (Detail.target_view_model && player_obj) {
        int submodel = -1;
        const int model = tbox_piece_model(target, &submodel);
        if (model >= 0) {
            model_reset_instance(model);
            tbox_model_view(&target->pos, &player_obj->pos, &player_obj->orient.uvec, model, 2.0f * target->radius,
                            0.5f, 0x2000140, nullptr, &target->orient, submodel);
        }
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    tbox_frame_draw(TBOX_ANIM_VIEW, 1, tbox_point(TB_BACKGROUND)[0], tbox_point(TB_BACKGROUND)[1]);
    tbox_integrity(target, 1);
    char text[64];
    if (target->type == OBJ_DEBRIS) {
        tbox_text_at(TB_NAME, TBOX_EMP_NAME, XSTR("debris", 348));
        target_monitor_debris_class_text(target, text, sizeof(text));
        tbox_text_at(TB_CLASS, TBOX_EMP_CLASS, text);
        return;
    }
    target_monitor_asteroid_name_text(target, text, sizeof(text));
    tbox_text_at(TB_NAME, TBOX_EMP_NAME, text);
    const float impact = asteroid_time_to_impact(target);
    // A negative time means that no impact is expected, and the line is left out.
    if (impact >= 0.0f) {
        std::snprintf(text, sizeof(text), "impact: %.1f sec", impact);
        tbox_text_at(TB_CLASS, TBOX_EMP_CLASS, text);
    }
}

static void tbox_jump_node(const object *target)
{
    // The node linked to the object is used if there is one; otherwise it is searched for through
    // the object.
    jump_node *node = target->jnp ? target->jnp : jumpnode_find_containing(target);
    // A node that is hidden or cannot be found must not stay targeted, so the target is dropped
    // and only the back frame appears this time.
    if (!node || (node->flags & JN_HIDE)) {
        if (Player_ai) {
            ai_set_target(Player_ai, -1);
        }
        return;
    }
    if (Detail.target_view_model && player_obj) {
        const tbox_view v = tbox_view_begin(&target->pos, &player_obj->pos, &player_obj->orient.uvec, 0.5f);
        const vec3d pos = tbox_view_point(v, 4.0f * target->radius);
        jumpnode_render(node, &pos, &vmd_zero_vector);
        tbox_view_end(v);
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    tbox_frame_draw(TBOX_ANIM_VIEW, 1, tbox_point(TB_BACKGROUND)[0], tbox_point(TB_BACKGROUND)[1]);
    tbox_integrity(target, 1);
    tbox_text_at(TB_NAME, TBOX_EMP_NAME, node->name);
    char text[64];
    // The distance is drawn here because target_monitor_draw_distance_speed skips jump nodes. It
    // carries no trend sign, and speed is not shown.
    std::snprintf(text, sizeof(text), XSTR("d: %.0f", 340), player_obj ? vec3d_dist_quick(&target->pos, &player_obj->pos) : 0.0f);
    hud_text_fix_ones(text);
    tbox_text_at(TB_DIST, TBOX_EMP_DIST, text);
}

void target_monitor_render()
{
    // The index is checked against the object array before it is used. While the static is on,
    // nothing is drawn here and target_monitor_draw_static fills the view instead.
    if (!hud_gauge_is_active(HUD_GAUGE_TARGET_MONITOR) || !Player_ai || Player_ai->target_obj < 0 ||
        Player_ai->target_obj >= MAX_OBJECTS || Tbox_static_on) {
        return;
    }
    object *target = &obj_array[Player_ai->target_obj];
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    tbox_frame_draw(TBOX_ANIM_VIEW, 0, tbox_point(TB_BACKGROUND)[0], tbox_point(TB_BACKGROUND)[1]);
    switch (target->type) {
    case OBJ_SHIP:
        tbox_ship(target);
        break;
    case OBJ_WEAPON:
        tbox_weapon(target);
        break;
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
        tbox_debris_or_asteroid(target);
        break;
    case OBJ_JUMP_NODE:
        tbox_jump_node(target);
        break;
    default:
        // An object type the monitor has no drawing for ends the targeting instead of leaving an
        // empty frame on the screen.
        hud_targeting_off();
        break;
    }
}

// Tests neither the gauge's active state nor the static, so the caller decides whether these lines
// should appear.
void target_monitor_draw_distance_speed()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return;
    }
    object *target = &obj_array[Player_ai->target_obj];
    if (target->type == OBJ_JUMP_NODE) {
        return;
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    char text[64];
    target_monitor_distance_text(Player_ai->target_distance, Player_ai->target_distance_trend, text, sizeof(text));
    hud_text_fix_ones(text);
    tbox_text_at(TB_DIST, TBOX_EMP_DIST, text);
    float speed = vec3d_mag(&target->phys_info.vel);
    // Drift below 0.1 is turned into exactly 0, which is what makes the comparison with 0 below
    // reliable.
    if (speed < 0.1f) {
        speed = 0.0f;
    }
    if (target->type == OBJ_SHIP && speed == 0.0f) {
        // A ship at rest by its own velocity may be part of a docked group, so the group's forward
        // speed is shown instead.
        speed = dock_max_forward_speed(target);
    }
    target_monitor_speed_text(speed, Player_ai->target_speed_trend, text, sizeof(text));
    hud_text_fix_ones(text);
    tbox_text_at(TB_SPEED, TBOX_EMP_SPEED, text);
}

void target_monitor_draw_cargo(object *target, float frametime)
{
    if (!target || target->type != OBJ_SHIP) {
        return;
    }
    // Asked every frame, shown or not: the question drives the scan.
    char text[256];
    // The scan call has to stay on the left of the ||: with the gauge test first, a hidden monitor
    // would stop the scan from advancing.
    if (!player_cargo_scan_text(frametime, text) || !hud_gauge_is_active(HUD_GAUGE_TARGET_MONITOR)) {
        return;
    }
    if (Player && Player->cargo_inspect_time > 0) {
        // Pushed forward each frame of the scan, so the line keeps blinking for 1.4 seconds after
        // the scan ends.
        target_monitor_flash_start(1, 1400);
    }
    if (hud_gauge_flash_state(HUD_GAUGE_TARGET_MONITOR) == 1) {
        hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -3);
    } else {
        target_monitor_flash_color(1, 0);
    }
    tbox_text_at(TB_CARGO, TBOX_EMP_CARGO, text);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
}

// Returns -1 if no subsystem is targeted, otherwise the visibility, with 0 meaning hidden. The
// position is projected with the current 3-D view, so one must be open; tbox_model_view calls this
// with the target moved to its place in the picture. Both outputs may be null and stay 0 if the
// point cannot be projected.
int target_monitor_subsys_screen_pos(object *target, int *sx, int *sy)
{
    if (sx) {
        *sx = 0;
    }
    if (sy) {
        *sy = 0;
    }
    if (!target || !Player_ai || !Player_ai->target_subsys) {
        return -1;
    }
    ship_subsys *ss = Player_ai->target_subsys;
    vec3d pos;
    hud_subsys_world_pos(target, ss, &pos);
    int in_view;
    // A visibility already known to the player record is preferred; -1 there means unknown, and
    // only then is the line of sight tested.
    if (Player && Player->target_subsys_in_view != -1) {
        in_view = Player->target_subsys_in_view;
    } else {
        in_view = ship_subsys_in_line_of_sight(target, ss, &r3d_eye_position, &pos, 0) ? 1 : 0;
    }
    // The monitor draws a ship around its model's auto-centre point.
    const ship *shipp = target->type == OBJ_SHIP ? ship_of_object(target) : nullptr;
    if (shipp) {
        const loaded_model *pm = model_get_polymodel(tbox_ship_model(shipp));
        if (pm && (pm->flags & MODEL_FLAG_AUTOCENTRE)) {
            vec3d shift;
            // The centre is stored in the model's own axes, so it is turned into world axes before
            // being subtracted. This comes after the line of sight test, which uses the unshifted
            // point.
            vec3d_unrotate(&shift, &pm->autocentre, &target->orient);
            vec3d_sub(&pos, &pos, &shift);
        }
    }
    vertex v = {};
    r3d_rotate_vertex(&v, &pos);
    r3d_project_vertex(&v);
    if ((v.flags & PF_PROJECTED) && !(v.flags & PF_OVERFLOW)) {
        int x = (int)v.sx;
        int y = (int)v.sy;
        // Brackets are placed in unscaled HUD coordinates, while the projection gives real screen
        // pixels.
        gr_unsize_screen_pos(&x, &y);
        if (sx) {
            *sx = x;
        }
        if (sy) {
            *sy = y;
        }
    }
    return in_view;
}

// The position is taken from the layout in use at this moment, so the static has to be prepared
// again after a change of resolution.
void target_monitor_static_reset()
{
    Tbox_static_on = 0;
    Tbox_static_next = 0;
    hud_anim_prepare(&Tbox_static_anim, Tbox_viewport[tbox_res()][0], Tbox_viewport[tbox_res()][1], "TargetStatic");
}

// Safe to repeat with the same value: a loop is started only if none is playing and stopped only
// if one is. A start that gives a negative handle is tried again at the next call.
static void tbox_static_sound(int on)
{
    if (on) {
        if (Tbox_static_sound < 0 && Snds && TBOX_SND_STATIC < Num_game_sounds) {
            Tbox_static_sound = snd_play_looping(&Snds[TBOX_SND_STATIC]);
        }
    } else if (Tbox_static_sound >= 0) {
        snd_stop(Tbox_static_sound);
        Tbox_static_sound = -1;
    }
}

// Advances the static and its sound, and returns whether the static covers the monitor now. It is
// off at the lowest skill level, for a multiplayer observer and without a player ship. Otherwise
// it runs while the sensors are disrupted or at 0.3 strength or less.
int target_monitor_static_update()
{
    if (game_skill_level <= 0 || (game_is_multiplayer() && multi_is_observer()) || !Player_ship) {
        Tbox_static_on = 0;
        tbox_static_sound(0);
        return 0;
    }
    const bool disrupted = ship_subsys_type_disrupted(Player_ship, SUBSYSTEM_SENSORS) != 0;
    if (!disrupted && ship_get_subsys_type_strength(Player_ship, SUBSYSTEM_SENSORS) > 0.3f) {
        Tbox_static_on = 0;
        // Marks the static as not running, so the next sensor failure shows it at once instead of
        // waiting for an old toggle time.
        Tbox_static_next = 0;
        tbox_static_sound(0);
        return 0;
    }
    if (Tbox_static_next == 0) {
        // 1 is a time already past, so the toggle below happens in this same call and the static
        // starts switched on.
        Tbox_static_next = 1;
    }
    if (timestamp_passed(Tbox_static_next)) {
        Tbox_static_on ^= 1;
        // Each phase, on or off, lasts 50 to 750 ms: a random value of 1000 gives 1000 % 701 + 50
        // = 349.
        Tbox_static_next = timestamp(rand_counted() % 701 + 50);
    }
    tbox_static_sound(Tbox_static_on);
    return Tbox_static_on;
}

// Returns 1 if the static was drawn. It also advances the on flag, so calling it before
// target_monitor_render lets both work with the same state in a frame.
int target_monitor_draw_static(float frametime)
{
    if (!target_monitor_static_update()) {
        return 0;
    }
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    hud_anim_render(&Tbox_static_anim, frametime, 1, 1);
    return 1;
}
