/*
 * AI profiles: named sets of tuning values and behaviour switches.
 *
 * Only the fields other modules touch so far are laid out.
 */
#ifndef AI_AI_PROFILES_H
#define AI_AI_PROFILES_H

#include "globalincs/pstypes.h"

#define MAX_AI_PROFILES 5

// ai_profile.flags bits.
#define AIPF_SMART_SHIELD_MANAGEMENT 0x1

struct ai_profile {
    char profile_name[32];
    uint flags;  // AIPF_ bits
};

extern ai_profile Ai_profiles[MAX_AI_PROFILES];
extern int Num_ai_profiles;
// Index of the profile "$Default Profile:" names.
extern int Default_ai_profile;

// Index of the first profile of that name (case ignored), else -1.
int ai_profile_lookup(const char *name);

// Once per run: the built-in profiles, "ai_profiles.tbl" and every
// "*-aip.tbm".
void ai_profiles_init();

#endif
