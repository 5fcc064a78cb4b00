/*
 * Program-wide small services: the common random source, the loading-progress
 * callback, detail levels, a stable insertion sort and the standard colours.
 */
#ifndef GLOBALINCS_SYSTEMVARS_H
#define GLOBALINCS_SYSTEMVARS_H

#include "globalincs/pstypes.h"

// The next value of the C library's generator (0 to 0x7FFFFFFF). Every random
// decision not seeded separately goes through it.
int rand_counted();

// Detail settings, each level 0 the lowest.
struct detail_levels {
    int preset;  // preset these came from (0 to 3), -1 when changed individually
    int nebula_detail;
    int model_detail_distance;
    int effects_detail;
    int debris_amount;
    int particle_amount;
    int star_count;
    int shield_effects;
    int lighting;
    int target_view_model;
    int planets_and_suns;
    int weapon_trails;
};

// The current detail settings (preset 3 at start).
extern detail_levels Detail;

// One step of loading progress; the text is ignored.
void game_busy_tick(const char *text = nullptr);

#endif
