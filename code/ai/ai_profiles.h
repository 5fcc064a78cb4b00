/*
 * AI profiles: named sets of tuning values, most of them one per skill
 * level, and switches of optional AI behaviours.
 *
 * Invariants callers rely on:
 * - At most MAX_AI_PROFILES profiles exist, the built-in "CV2 RETAIL" first;
 *   they are read once per run (ai_profiles_init) and never change after.
 * - Default_ai_profile is a valid index once ai_profiles_init has run.
 * - Users read the value at game_skill_level of the mission's profile.
 */
#ifndef AI_AI_PROFILES_H
#define AI_AI_PROFILES_H

#include "globalincs/pstypes.h"

#define MAX_AI_PROFILES 5
#define AI_PROFILE_NAME_LENGTH 32
#define AI_PROFILE_LEVELS 5

// ai_profile.flags bits.
#define AIPF_SMART_SHIELD_MANAGEMENT 0x1
#define AIPF_BIG_SHIPS_CAN_ATTACK_BEAM_TURRETS_ON_UNTARGETED_SHIPS 0x2
#define AIPF_SMART_PRIMARY_WEAPON_SELECTION 0x4
#define AIPF_SMART_SECONDARY_WEAPON_SELECTION 0x8
#define AIPF_ALLOW_RAPID_SECONDARY_DUMBFIRE 0x10
#define AIPF_HUGE_TURRET_WEAPONS_IGNORE_BOMBS 0x20
#define AIPF_DONT_INSERT_RANDOM_TURRET_FIRE_DELAY 0x40
#define AIPF_HACK_IMPROVE_NON_HOMING_SWARM_TURRET_FIRE_ACCURACY 0x80
#define AIPF_SHOCKWAVES_DAMAGE_SMALL_SHIP_SUBSYSTEMS 0x100
#define AIPF_NAVIGATION_SUBSYS_GOVERNS_WARP 0x200
#define AIPF_NO_MIN_DOCK_SPEED_CAP 0x400

struct ai_profile {
    char profile_name[AI_PROFILE_NAME_LENGTH];
    uint flags;  // AIPF_ bits
    int max_incoming_asteroids[AI_PROFILE_LEVELS];
    int max_missiles_locked_on_player[AI_PROFILE_LEVELS];
    int max_player_attackers[AI_PROFILE_LEVELS];
    fix predict_position_delay[AI_PROFILE_LEVELS];  // 16.16 seconds
    float ai_in_range_time[AI_PROFILE_LEVELS];
    float shield_manage_delay[AI_PROFILE_LEVELS];
    float link_energy_always[AI_PROFILE_LEVELS];
    float link_energy_maybe[AI_PROFILE_LEVELS];
    float link_ammo_always[AI_PROFILE_LEVELS];
    float link_ammo_maybe[AI_PROFILE_LEVELS];
    float player_cm_life_scale[AI_PROFILE_LEVELS];
    float cm_firing_chance[AI_PROFILE_LEVELS];
    float player_weapon_recharge_scale[AI_PROFILE_LEVELS];
    float player_shield_recharge_scale[AI_PROFILE_LEVELS];
    float player_afterburner_recharge_scale[AI_PROFILE_LEVELS];
    float player_damage_factor[AI_PROFILE_LEVELS];
    float player_subsys_damage_factor[AI_PROFILE_LEVELS];
    float max_beam_friendly_fire[AI_PROFILE_LEVELS];
    float turn_time_scale[AI_PROFILE_LEVELS];
    float hostile_fire_delay_scale[AI_PROFILE_LEVELS];
    float friendly_fire_delay_scale[AI_PROFILE_LEVELS];
};

extern ai_profile Ai_profiles[MAX_AI_PROFILES];
extern int Default_ai_profile;

// Once per run: the built-in profile, "ai_profiles.tbl" when the tables
// folder has one, every "*-aip.tbm", then the default by name (the first
// profile when the name matches none).
void ai_profiles_init();
// Forgets the profiles (shutdown): the next ai_profiles_init reads the
// tables again.
void ai_profiles_close();

// Reads one profile table (null: the built-in text). A parse error ends the
// reading of that table with a warning; the profiles read before stay.
void ai_profiles_parse(const char *filename);

// Index of the first profile of that name (case ignored); -1 for none or
// null.
int ai_profile_lookup(const char *name);

// The mission's profile, or the default one while no mission has set one;
// null only when the default index is out of range.
const ai_profile *ai_profile_current();

#endif
