// The energy transfer system: level steps, transfers, recharge, the speed
// cap, the AI's rebalance and the energy gauge.

#include "hud/hudets.h"

#include "ai/ai_profiles.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"

#include <cmath>

// Not exact twelfths: the stored values are what every ship's recharge and
// the recharge-percentage queries read.
float Ets_level_fractions[ETS_LEVEL_COUNT] = {0.0f,   0.0833f, 0.167f, 0.25f,  0.333f, 0.417f, 0.5f,
                                              0.583f, 0.667f,  0.75f,  0.833f, 0.9167f, 1.0f};

int Weapons_always_full = 0;

// ---------------------------------------------------------------- ship access

// The ship and class of a ship object; false for anything else.
static bool ets_ship_of(const object *objp, ship **shipp, ship_class_info **sip)
{
    if (!objp || objp->type != OBJ_SHIP || objp->instance < 0 || objp->instance >= MAX_SHIPS) {
        return false;
    }
    ship *sp = &Ships[objp->instance];
    if (sp->ship_class < 0 || sp->ship_class >= MAX_SHIP_CLASSES) {
        return false;
    }
    *shipp = sp;
    *sip = &Ship_classes[sp->ship_class];
    return true;
}

static bool ets_has_system(const object *objp, const ship *shipp, int system)
{
    switch (system) {
    case ETS_WEAPONS: return ship_has_weapon_energy(shipp);
    case ETS_SHIELDS: return !(objp->flags & OBJ_FLAG_NO_SHIELDS);
    case ETS_ENGINES: return ship_has_max_speed(shipp);
    default: return false;
    }
}

static int *ets_level_of(ship *shipp, int system)
{
    switch (system) {
    case ETS_WEAPONS: return &shipp->ets_weapon_level;
    case ETS_SHIELDS: return &shipp->ets_shield_level;
    case ETS_ENGINES: return &shipp->ets_engine_level;
    default: return nullptr;
    }
}

static int ets_clamp_level(int level)
{
    return level < 0 ? 0 : (level > ETS_MAX_LEVEL ? ETS_MAX_LEVEL : level);
}

static float ets_fraction(int level)
{
    return Ets_level_fractions[ets_clamp_level(level)];
}

static void ets_play(const object *objp, int n)
{
    if (objp != player_obj || !Snds || n < 0 || n >= Num_game_sounds) {
        return;
    }
    snd_play(&Snds[n], 0.0f, 1.0f, 1, false);
}

// ---------------------------------------------------------------- levels

static void ets_apply_default_split(object *objp, ship *shipp)
{
    const bool w = ets_has_system(objp, shipp, ETS_WEAPONS);
    const bool s = ets_has_system(objp, shipp, ETS_SHIELDS);
    const bool e = ets_has_system(objp, shipp, ETS_ENGINES);
    const int present = (w ? 1 : 0) + (s ? 1 : 0) + (e ? 1 : 0);
    if (present == 0) {
        return;
    }
    const int share = ETS_MAX_LEVEL / present;
    shipp->ets_weapon_level = w ? share : 0;
    shipp->ets_shield_level = s ? share : 0;
    shipp->ets_engine_level = e ? share : 0;
}

void ets_set_default_levels(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip)) {
        return;
    }
    shipp->weapon_energy = sip->max_weapon_energy;
    shipp->ets_ai_timer = timestamp(ETS_AI_PERIOD_MS);
    if (sip->power_output != 0.0f) {
        ets_apply_default_split(objp, shipp);
    }
}

void ets_equalize(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip) || sip->power_output == 0.0f) {
        return;
    }
    ets_apply_default_split(objp, shipp);
}

// The partners of a step, in their fixed order: for weapons shields then
// engines, for shields weapons then engines, for engines weapons then
// shields. Absent systems drop out; returns how many remain.
static int ets_partners(const object *objp, const ship *shipp, int system, int out[2])
{
    static const int order[3][2] = {{ETS_SHIELDS, ETS_ENGINES}, {ETS_WEAPONS, ETS_ENGINES}, {ETS_WEAPONS, ETS_SHIELDS}};
    int n = 0;
    for (int other : order[system]) {
        if (ets_has_system(objp, shipp, other)) {
            out[n++] = other;
        }
    }
    return n;
}

// Moves up to `count` levels one at a time over the partners (in the order
// given), each pass giving each partner one (delta +1, up to 12) or taking
// one (delta -1, down to 0); what cannot be placed in twelve passes is
// dropped.
static void ets_spread(ship *shipp, const int *partners, int n, int count, int delta)
{
    for (int pass = 0; pass < ETS_MAX_LEVEL && count > 0; pass++) {
        for (int i = 0; i < n && count > 0; i++) {
            int *level = ets_level_of(shipp, partners[i]);
            if (delta > 0 ? *level < ETS_MAX_LEVEL : *level > 0) {
                *level += delta;
                count--;
            }
        }
    }
}

// Shared by the two steps: dir +1 raises the system, -1 lowers it.
static void ets_step(object *objp, int system, int dir)
{
    ship *shipp;
    ship_class_info *sip;
    if (system < ETS_WEAPONS || system > ETS_ENGINES || !ets_ship_of(objp, &shipp, &sip) ||
        !ets_has_system(objp, shipp, system)) {
        return;
    }
    int partners[2];
    const int n = ets_partners(objp, shipp, system, partners);
    if (n == 0) {
        return;
    }
    int *level = ets_level_of(shipp, system);
    const int room = dir > 0 ? ETS_MAX_LEVEL - *level : *level;
    if (room <= 0) {
        ets_play(objp, ETS_SND_REFUSE);
        return;
    }
    const int moved = room < 2 ? room : 2;
    *level += dir * moved;
    if (n == 2) {
        // Raising takes first from the higher partner, lowering gives first to
        // the lower one; a tie keeps the fixed order.
        const int a = *ets_level_of(shipp, partners[0]);
        const int b = *ets_level_of(shipp, partners[1]);
        if (dir > 0 ? b > a : b < a) {
            const int t = partners[0];
            partners[0] = partners[1];
            partners[1] = t;
        }
    }
    ets_spread(shipp, partners, n, moved, -dir);
    ets_play(objp, ETS_SND_CHANGE);
}

void ets_increase_level(object *objp, int system)
{
    ets_step(objp, system, 1);
}

void ets_decrease_level(object *objp, int system)
{
    ets_step(objp, system, -1);
}

// ---------------------------------------------------------------- transfers

// The ship of a transfer: present, alive, with weapons and shields.
static bool ets_transfer_ship(object *objp, ship **shipp, ship_class_info **sip)
{
    return ets_ship_of(objp, shipp, sip) && !((*shipp)->flags & SHIP_DYING) &&
           ets_has_system(objp, *shipp, ETS_WEAPONS) && ets_has_system(objp, *shipp, ETS_SHIELDS);
}

void ets_transfer_weapons_to_shields(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_transfer_ship(objp, &shipp, &sip)) {
        return;
    }
    float amount = shipp->weapon_energy * 0.2f * 0.5f;
    const float strength = obj_get_shield_strength(objp);
    const float max = shipp->ship_max_shield_strength;
    if (strength + shipp->target_shield_transfer + amount > max) {
        amount = max - strength - shipp->target_shield_transfer;
    }
    if (amount > 0.0f) {
        ets_play(objp, ETS_SND_CHANGE);
        if (amount > shipp->weapon_energy) {
            amount = shipp->weapon_energy;
        }
        shipp->target_shield_transfer += amount;
        shipp->target_weapon_transfer -= amount;
    } else {
        ets_play(objp, ETS_SND_REFUSE);
    }
}

void ets_transfer_shields_to_weapons(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_transfer_ship(objp, &shipp, &sip)) {
        return;
    }
    const float strength = obj_get_shield_strength(objp);
    float amount = strength * 0.2f;
    const float max = sip->max_weapon_energy;
    if (shipp->weapon_energy + shipp->target_weapon_transfer + amount > max) {
        amount = max - shipp->weapon_energy - shipp->target_weapon_transfer;
    }
    if (amount > 0.0f) {
        ets_play(objp, ETS_SND_CHANGE);
        if (amount > strength) {
            amount = strength;
        }
        shipp->target_weapon_transfer += amount;
        shipp->target_shield_transfer -= amount;
    } else {
        ets_play(objp, ETS_SND_REFUSE);
    }
}

// ---------------------------------------------------------------- per frame

float ets_speed_cap(int level, float max_speed, float oclk_speed)
{
    const float f = ets_fraction(level);
    const float normal = Ets_level_fractions[4];
    if (f == normal) {
        return max_speed;
    }
    if (f == 0.0f) {
        return max_speed / 2.0f;
    }
    if (f == 1.0f) {
        return oclk_speed;
    }
    if (f > normal) {
        return max_speed + (f - normal) * (oclk_speed - max_speed) / (1.0f - normal);
    }
    return max_speed / 2.0f + f * (max_speed / 2.0f) / normal;
}

// The skill scale of a player ship's recharge from the mission's AI profile
// (1 without one).
static float ets_player_scale(const object *objp, bool shields)
{
    if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
        return 1.0f;
    }
    const ai_profile *profile = Mission_info.ai_profile;
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    return shields ? profile->player_shield_recharge_scale[game_skill_level]
                   : profile->player_weapon_recharge_scale[game_skill_level];
}

void ets_update_ship(object *objp, float frametime)
{
    ship *shipp;
    ship_class_info *sip;
    if (frametime <= 0.0f || !ets_ship_of(objp, &shipp, &sip) || (shipp->flags & SHIP_DYING) ||
        sip->power_output == 0.0f) {
        return;
    }

    const float max_weapon = sip->max_weapon_energy;
    shipp->weapon_energy += frametime * 0.04f * max_weapon * ets_fraction(shipp->ets_weapon_level) *
                            ets_player_scale(objp, false);
    if (shipp->weapon_energy > max_weapon) {
        shipp->weapon_energy = max_weapon;
    }

    const float max_shield = shipp->ship_max_shield_strength;
    const float shield_gain = frametime * 0.02f * max_shield * ets_fraction(shipp->ets_shield_level) *
                              ets_player_scale(objp, true);
    obj_add_shield_strength(objp, shield_gain);
    const float total = obj_get_shield_strength(objp);
    if (total > max_shield && total > 0.0f) {
        const float scale = max_shield / total;
        for (float &q : objp->shield_quadrant) {
            q *= scale;
        }
    }

    shipp->current_max_speed = ets_speed_cap(shipp->ets_engine_level, sip->max_speed, sip->max_overclock_speed);
    if (!(objp == player_obj && game_skill_level == 0)) {
        const float engines = ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE);
        if (engines < 0.5f) {
            shipp->current_max_speed *= std::sqrt(engines > 0.0f ? engines : 0.0f);
        }
    }

    if (timestamp_is_set(shipp->ets_ai_timer) && timestamp_passed(shipp->ets_ai_timer)) {
        if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
            ets_ai_balance(objp);
            shipp->ets_ai_timer = timestamp(ETS_AI_PERIOD_MS);
        } else if (Weapons_always_full) {
            shipp->weapon_energy = max_weapon;
        }
    }
}

void ets_ai_balance(object *objp)
{
    ship *shipp;
    ship_class_info *sip;
    if (!ets_ship_of(objp, &shipp, &sip) || sip->power_output == 0.0f || (shipp->flags & SHIP_DYING) ||
        shipp->ship_max_shield_strength == 0.0f || sip->max_speed == 0.0f || sip->max_weapon_energy == 0.0f) {
        return;
    }
    const float w = shipp->weapon_energy / sip->max_weapon_energy;
    const float s = obj_get_shield_fraction(objp);
    const bool shields = ets_has_system(objp, shipp, ETS_SHIELDS);

    if (w == 1.0f) {
        ets_decrease_level(objp, ETS_WEAPONS);
    }
    if (shields) {
        if (s == 1.0f) {
            ets_decrease_level(objp, ETS_SHIELDS);
        }
        if (s < 0.3f && w > 0.3f) {
            ets_increase_level(objp, ETS_SHIELDS);
        }
    }
    if (w < 0.3f) {
        ets_increase_level(objp, ETS_WEAPONS);
    }
    if (shipp->ets_engine_level <= 2) {
        ets_increase_level(objp, ETS_ENGINES);
    }
    if (shields) {
        if (s < 0.1f) {
            if (shipp->target_shield_transfer == 0.0f && !(shipp->flags & SHIP_DYING)) {
                ets_transfer_weapons_to_shields(objp);
            }
        } else if (w < 0.05f && (s > 0.3f || w <= 0.01f)) {
            ets_transfer_shields_to_weapons(objp);
        }
        if (std::fabs(s - 0.5f) < 0.1f) {
            if (shipp->ets_shield_level >= 5) {
                ets_decrease_level(objp, ETS_SHIELDS);
            } else if (shipp->ets_shield_level <= 3) {
                ets_increase_level(objp, ETS_SHIELDS);
            }
        }
    }
    if (std::fabs(w - 0.5f) < 0.1f) {
        if (shipp->ets_weapon_level >= 5) {
            ets_decrease_level(objp, ETS_WEAPONS);
        } else if (shipp->ets_weapon_level <= 3) {
            ets_increase_level(objp, ETS_WEAPONS);
        }
    }
}

// ---------------------------------------------------------------- gauge

struct ets_slot {
    int letter;
    int letter_x, letter_y;
    int top_x, top_y;
    int bottom_x, bottom_y;
};

#define ETS_NUM_RES 2
#define ETS_SET_ENGLISH 0
#define ETS_SET_FRENCH 1
#define ETS_SET_GERMAN 2

static const char Ets_fname[ETS_NUM_RES][32] = {"energy1", "energy1"};
static const int Ets_bar_height[ETS_NUM_RES] = {41, 41};

static const ets_slot Ets_gauge_slots[3][ETS_NUM_RES][3] = {
    {{{'G', 525, 422, 523, 380, 523, 430}, {'S', 542, 422, 540, 380, 540, 430}, {'E', 560, 422, 557, 380, 557, 430}},
     {{'G', 882, 690, 880, 648, 880, 698}, {'S', 900, 690, 898, 648, 898, 698}, {'E', 918, 690, 916, 648, 916, 698}}},
    {{{'C', 525, 422, 523, 380, 523, 430}, {'B', 542, 422, 540, 380, 540, 430}, {'M', 560, 422, 557, 380, 557, 430}},
     {{'C', 882, 690, 880, 648, 880, 698}, {'B', 900, 690, 898, 648, 898, 698}, {'M', 918, 690, 916, 648, 916, 698}}},
    {{{'G', 525, 422, 523, 380, 523, 430}, {'S', 542, 422, 540, 380, 540, 430}, {'A', 559, 422, 557, 380, 557, 430}},
     {{'G', 882, 690, 880, 648, 880, 698}, {'S', 900, 690, 898, 648, 898, 698}, {'A', 917, 690, 916, 648, 916, 698}}},
};

static int Ets_gauge_first_frame = -1;
static int Ets_gauge_frame_count = 0;
static int Ets_gauge_generation = -1;  // bitmap generation of the last load
static const ets_slot *Ets_gauge_slot_set = Ets_gauge_slots[ETS_SET_ENGLISH][GR_640];

void ets_gauge_init()
{
    // Once per run (per bitmap generation).
    if (Ets_gauge_generation == bm_generation()) {
        return;
    }
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    int fps = 0;
    Ets_gauge_frame_count = 0;
    Ets_gauge_first_frame = bm_load_animation(Ets_fname[res], &Ets_gauge_frame_count, &fps, 1, CF_TYPE_ANY);
    if (Ets_gauge_first_frame < 0) {
        Warning("Cannot load hud ani: Ets_fname[gr_screen.res]\n");
    }
    int set = ETS_SET_ENGLISH;
    if (Lcl_language_german) {
        set = ETS_SET_GERMAN;
    } else if (Lcl_language_french) {
        set = ETS_SET_FRENCH;
    }
    Ets_gauge_slot_set = Ets_gauge_slots[set][res];
    Ets_gauge_generation = bm_generation();
}

void ets_gauge_reset()
{
    Ets_gauge_generation = -1;
    Ets_gauge_first_frame = -1;
    Ets_gauge_frame_count = 0;
    Ets_gauge_slot_set = Ets_gauge_slots[ETS_SET_ENGLISH][GR_640];
}

void ets_gauge_page_in()
{
    if (Ets_gauge_first_frame >= 0) {
        bm_page_in_alpha_bitmap(Ets_gauge_first_frame, Ets_gauge_frame_count);
    }
}

// Draws rows sy..sy+h-1 of gauge frame `frame` at (x, y) in base coordinates.
static void ets_gauge_section(int frame, int x, int y, int w, int h, int sy)
{
    if (h <= 0 || frame >= Ets_gauge_frame_count || !emp_gauge_visible()) {
        return;
    }
    emp_jitter_position(&x, &y);
    gr_screen.gf_set_bitmap(Ets_gauge_first_frame + frame, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_screen.gf_alpha_bitmap_section(x, y, w, h, 0, sy, true, false);
}

void ets_gauge_draw()
{
    ship *shipp;
    ship_class_info *sip;
    if (Ets_gauge_first_frame < 0 || !ets_ship_of(player_obj, &shipp, &sip)) {
        return;
    }
    bool present[3];
    int missing = 0;
    for (int sys = 0; sys < 3; sys++) {
        present[sys] = ets_has_system(player_obj, shipp, sys);
        missing += present[sys] ? 0 : 1;
    }
    if (missing >= 2) {
        return;
    }
    const int res = gr_screen.res == GR_1024 ? GR_1024 : GR_640;
    const int bar_h = Ets_bar_height[res];

    hud_gauge_set_color(HUD_GAUGE_ETS, -4);
    // Letters: the system's letter at the next free slot, so a ship without
    // weapons shows its shields letter first.
    int slot = 0;
    for (int sys = 0; sys < 3; sys++) {
        if (present[sys]) {
            const ets_slot &s = Ets_gauge_slot_set[slot++];
            gr_printf(s.letter_x, s.letter_y, "%c", Ets_gauge_slot_set[sys].letter);
        }
    }

    int frame_w = 0;
    bm_get_info(Ets_gauge_first_frame, &frame_w, nullptr);
    slot = 0;
    for (int sys = 0; sys < 3; sys++) {
        if (!present[sys]) {
            continue;
        }
        const ets_slot &s = Ets_gauge_slot_set[slot++];
        const int level = ets_clamp_level(*ets_level_of(shipp, sys));
        const int empty = (int)((1.0f - Ets_level_fractions[level]) * (float)bar_h);
        // The upper bar fills from its bottom up, the lower one from its top
        // down, both by the level's share.
        if (level < ETS_MAX_LEVEL) {
            hud_gauge_set_color(HUD_GAUGE_ETS, -4);
            ets_gauge_section(0, s.top_x, s.top_y, frame_w, empty, 0);
            ets_gauge_section(0, s.bottom_x, s.bottom_y + bar_h - empty, frame_w, empty, bar_h - empty);
        }
        if (level > 0) {
            hud_gauge_set_color(HUD_GAUGE_ETS, hud_gauge_flash_state(HUD_GAUGE_ETS) == 1 ? -2 : -3);
            ets_gauge_section(1, s.top_x, s.top_y + empty, frame_w, bar_h - empty, empty);
            ets_gauge_section(2, s.bottom_x, s.bottom_y, frame_w, bar_h - empty, 0);
        }
    }
}
