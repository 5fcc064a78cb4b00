// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ai/ai_profiles.h"

void ai_profiles_init()
{
    ENGINE_STUB();
}
