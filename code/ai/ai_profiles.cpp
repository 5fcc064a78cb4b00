// Placeholders until this module is built: the table the profile reader
// fills.

#include "ai/ai_profiles.h"

ai_profile Ai_profiles[MAX_AI_PROFILES];

void ai_profiles_init()
{
    ENGINE_STUB();
}
