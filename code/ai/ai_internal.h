// State of the AI module that its own sources and its tests share; no other
// module includes this header.
#ifndef AI_AI_INTERNAL_H
#define AI_AI_INTERNAL_H

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aibigship.h"
#include "globalincs/pstypes.h"
#include "iff_defs/iff_defs.h"
#include "ship/ship.h"

// --- Lookups ---
// The class of a ship; null for no ship or a class outside the table.
inline ship_class_info *ai_ship_class_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

// The AI record of an object; null for an object that is no ship or a ship
// whose record index lies outside the table.
inline ai_info *ai_record_of_object(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// --- Profiles ---
extern int Num_ai_profiles;
// The name "$Default Profile:" gave last (empty when none).
extern char Default_ai_profile_name[AI_PROFILE_NAME_LENGTH];

// --- Big ships ---
// Mission file whose "delta" ships launch spawning secondaries at nearby
// fighters in timed windows (subspace missions only).
extern char Ai_spawn_volley_mission[AI_SPECIAL_NAME_LENGTH];
// Mission file and ship name at which a broadside approach gives up its
// goals instead of closing in.
extern char Ai_broadside_stop_mission[AI_SPECIAL_NAME_LENGTH];
extern char Ai_broadside_stop_ship[AI_SPECIAL_NAME_LENGTH];

// --- Docking ---
// The last dock sounds played, oldest first (at most 16), and how many were
// played since the level start.
extern int Ai_dock_sounds[16];
extern int Ai_dock_sound_count;

// --- Formations ---
// Spacing factors of formations led by the player's ship (console commands
// "wing_scale" and "wing_y_scale").
extern float Wing_scale;
extern float Wing_y_scale;

// --- Turrets ---
// Console-tuned target choice: range weighting by lethality, whether turrets
// may take their ship's target, and how many subsystems a pass rates.
extern float Lethality_range_factor;
extern int Use_parent_target;
extern int Turret_subsys_pick_limit;

// --- AWACS ---
// 1 where team t sees ship s.
extern ubyte Awacs_team_visibility[MAX_IFFS][MAX_SHIPS];
// The sources found by the last rebuild.
extern int Awacs_num_sources;

#endif
