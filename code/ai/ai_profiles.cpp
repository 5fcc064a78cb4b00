// Placeholders until this module is built: the table the profile reader
// fills.

#include "ai/ai_profiles.h"

ai_profile Ai_profiles[MAX_AI_PROFILES];
int Num_ai_profiles = 0;
int Default_ai_profile = 0;

int ai_profile_lookup(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}

void ai_profiles_init()
{
    ENGINE_STUB();
}
