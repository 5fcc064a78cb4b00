// The target monitor: its flash records, name shortening, strength
// fractions and the monitor's own drawing.

#include "hud/hudtargetbox.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "object/object.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

void hud_targetbox_toggle_wireframe()
{
    ENGINE_STUB();
}

static int Tbox_flash_end[TBOX_FLASH_COUNT];
static int Tbox_flash_next[TBOX_FLASH_COUNT];
static uint Tbox_flash_bright = 0;

// Last integrity status shown (0 "dis", 1 "ok", 2 "dmg", 3 "crt"), -1 none.
static int Tbox_last_integrity = -1;

// The monitor's animations: background and frame, integrity bar, extra box.
enum { TBOX_ANIM_VIEW, TBOX_ANIM_INTEGRITY, TBOX_ANIM_EXTRA, TBOX_NUM_ANIMS };
static const char *const Tbox_anim_names[TBOX_NUM_ANIMS] = {"targetview1", "targetview2", "targetview3"};
struct tbox_anim {
    int first_frame;  // -1 when not loaded
    int num_frames;
    int tried;        // the load was attempted this run
};
static tbox_anim Tbox_anims[TBOX_NUM_ANIMS] = {{-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}};

static void tbox_flashes_end(int first, int last)
{
    for (int i = first; i <= last; i++) {
        Tbox_flash_end[i] = 1;
        Tbox_flash_next[i] = 1;
        Tbox_flash_bright &= ~(1u << i);
    }
    Tbox_last_integrity = -1;
}

void target_monitor_init()
{
    for (tbox_anim &a : Tbox_anims) {
        const int index = (int)(&a - Tbox_anims);
        if (a.tried) {
            continue;
        }
        a.tried = 1;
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

void target_monitor_new_target_flashes()
{
    tbox_flashes_end(0, 5);
}

void target_monitor_static_reset()
{
    ENGINE_STUB();
}

void target_monitor_render()
{
    ENGINE_STUB();
}

void target_monitor_scan_sound()
{
    ENGINE_STUB();
}

void target_monitor_flash_start(int index, int ms)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return;
    }
    Tbox_flash_end[index] = timestamp(ms);
    if (!timestamp_is_set(Tbox_flash_next[index])) {
        Tbox_flash_next[index] = 1;
    }
}

void target_monitor_flash_stop(int index)
{
    if (index >= 0 && index < TBOX_FLASH_COUNT) {
        Tbox_flash_end[index] = 1;
    }
}

int target_monitor_flash_color(int index, int fast)
{
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, -1);
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index])) {
        return 0;
    }
    if (timestamp_is_set(Tbox_flash_next[index]) && timestamp_passed(Tbox_flash_next[index])) {
        Tbox_flash_next[index] = timestamp(fast ? 100 : 200);
        Tbox_flash_bright ^= 1u << index;
    }
    const int bright = (int)((Tbox_flash_bright >> index) & 1u);
    hud_gauge_set_color(HUD_GAUGE_TARGET_MONITOR, bright ? -3 : -2);
    return bright;
}

int target_monitor_flash_is_bright(int index)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 0;
    }
    return (int)((Tbox_flash_bright >> index) & 1u);
}

int target_monitor_flash_expired(int index)
{
    if (index < 0 || index >= TBOX_FLASH_COUNT) {
        return 1;
    }
    return timestamp_is_set(Tbox_flash_end[index]) && timestamp_passed(Tbox_flash_end[index]);
}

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
    int contains;
    const char *match;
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

static int subsys_rule_matches(const subsys_short_rule &rule, const char *name)
{
    return rule.contains ? std::strstr(name, rule.match) != nullptr : !strcasecmp(name, rule.match);
}

// Replaces the whole name by the result of the first matching rule.
static char *subsys_shorten_by(char *name, const subsys_short_rule *rules, int count)
{
    for (int i = 0; i < count; i++) {
        if (subsys_rule_matches(rules[i], name)) {
            std::snprintf(name, TBOX_SUBSYS_NAME_SIZE, "%s", rules[i].result);
            break;
        }
    }
    return name;
}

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

void target_monitor_turret_name(const ship_weapon *swp, char *outstr, int size)
{
    if (!outstr || size <= 0) {
        return;
    }
    outstr[0] = '\0';
    if (!swp) {
        return;
    }
    const int np = std::max(0, std::min(swp->num_primary_banks, MAX_SHIP_PRIMARY_BANKS));
    const int ns = std::max(0, std::min(swp->num_secondary_banks, MAX_SHIP_SECONDARY_BANKS));
    if (np == 0 && ns == 0) {
        // Turrets carry no third bank kind here, so an empty turret is unused.
        std::snprintf(outstr, size, "%s", "Unused");
        return;
    }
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
        name = XSTR("Missile lnchr", 1569);
    } else if (!any([](const weapon_class_info *w) { return w->subtype == WP_LASER; })) {
        name = XSTR("Turret", 1487);
    } else if (any([](const weapon_class_info *w) { return (w->flags2 & WCF2_BALLISTIC) != 0; })) {
        name = XSTR("Turret", 1487);
    } else if (any([](const weapon_class_info *w) { return (w->flags & WCF_BOMB) != 0; })) {
        name = XSTR("Missile lnchr", 1569);
    } else {
        name = XSTR("Laser turret", 1568);
    }
    std::snprintf(outstr, size, "%s", name);
}

int target_monitor_draw_static(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
    return 0;
}

void target_monitor_draw_distance_speed()
{
    ENGINE_STUB();
}

void target_monitor_draw_cargo(object *target, float frametime)
{
    ENGINE_STUB();
    (void)target;
    (void)frametime;
}
