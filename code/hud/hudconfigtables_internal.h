// Module state behind hudconfigtables.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDCONFIGTABLES_INTERNAL_H
#define HUD_HUDCONFIGTABLES_INTERNAL_H

#include "hud/hudconfigtables.h"

// Due at start; the targeting code refreshes a list when it expires.
extern int Target_refresh_timer;

#endif
