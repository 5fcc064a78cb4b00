// Module state behind hudwingmanstatus.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDWINGMANSTATUS_INTERNAL_H
#define HUD_HUDWINGMANSTATUS_INTERNAL_H

#include "hud/hudwingmanstatus.h"

struct wingman_status {
    int hidden;  // 1: the other team's wing in a team game
    int in_use;  // nonzero while the wing has ships to show
    float hull_fraction[HUD_WINGMAN_MAX_SLOTS];
    int slot_state[HUD_WINGMAN_MAX_SLOTS];  // HUD_WINGMAN_STATUS_
};

extern wingman_status Wingman_status[HUD_WINGMAN_MAX_WINGS];

#endif
