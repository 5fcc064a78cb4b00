// Module state behind hud.h, shared by the HUD's sources and its tests only:
// no other module includes this header.
#ifndef HUD_HUD_INTERNAL_H
#define HUD_HUD_INTERNAL_H

#include "hud/hud.h"

// Pop-up and flash timers of every gauge (timestamps), and the on/off phase
// of each gauge's flash (bit per gauge).
extern int Hud_gauge_popup_timers[HUD_NUM_GAUGES];
extern int Hud_gauge_flash_end[HUD_NUM_GAUGES];
extern int Hud_gauge_flash_next[HUD_NUM_GAUGES];
extern uint Hud_gauge_flash_bits;

// 1 while the HUD is drawn.
extern int Hud_visible;
// Non-zero: only the message gauges, the talking head and the training text.
extern int Hud_messages_only;

// The current warning text flash; empty when none.
#define HUD_TEXT_FLASH_LENGTH 500
extern char Hud_text_flash[HUD_TEXT_FLASH_LENGTH];

#endif
