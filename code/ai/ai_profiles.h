/*
 * AI profiles from "ai_profiles.tbl" and its add-on tables.
 */
#ifndef AI_AI_PROFILES_H
#define AI_AI_PROFILES_H

#include "globalincs/pstypes.h"

// Once per run: the built-in profiles, "ai_profiles.tbl" and every
// "*-aip.tbm".
void ai_profiles_init();

#endif
