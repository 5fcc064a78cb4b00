// Module state behind hudbrackets.h, shared by the HUD's sources and its
// tests only: no other module includes this header.
#ifndef HUD_HUDBRACKETS_INTERNAL_H
#define HUD_HUDBRACKETS_INTERNAL_H

#include "hud/hudbrackets.h"

// Handle of the attacker tick bitmap, -1 until first needed.
extern int Attacker_tick_bitmap;
// Set while the target monitor's bracket text sits below the brackets, so
// the distance moves further down.
extern int Target_bracket_drawn;

#endif
