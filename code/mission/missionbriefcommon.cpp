// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionbriefcommon.h"

void brief_icons_parse()
{
    ENGINE_STUB();
}

void brief_common_init()
{
    ENGINE_STUB();
}

void briefs_free()
{
    ENGINE_STUB();
}
