// Module state behind redalert.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSIONUI_REDALERT_INTERNAL_H
#define MISSIONUI_REDALERT_INTERNAL_H

#include "missionui/redalert.h"

extern red_alert_ship_status Red_alert_wingman_status[MAX_RED_ALERT_SLOTS];
extern int Red_alert_num_slots;
extern char Red_alert_precursor_mission[32];

// Screen state: inited flag, voice stream (-1 none) and whether it was
// started; the title pulse, kept from one visit to the next.
extern int Red_alert_inited;
extern int Red_alert_voice;
extern int Red_alert_voice_started;
extern int Red_alert_flash_up;
extern float Red_alert_flash_time;

// Countdown end (timestamp), 0 when no red alert is under way.
extern int Red_alert_new_mission_timestamp;

#endif
