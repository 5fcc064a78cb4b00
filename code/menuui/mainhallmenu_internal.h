// State of the mainhallmenu module that its own sources and its tests share;
// no other module includes this header.
#ifndef MENUUI_MAINHALLMENU_INTERNAL_H
#define MENUUI_MAINHALLMENU_INTERNAL_H

#include "menuui/mainhallmenu.h"

// Screen state that the tests read.
extern int Main_hall_music_handle;    // music stream, -1 none
extern int Main_hall_ambient_handle;  // looping ambient sound, -1 none
extern int Main_hall_region;          // region whose door is open or opening, -1
extern int Main_hall_cycle_index;     // region reached last by the right button
extern int Main_hall_tip_done;
extern int Main_hall_tip_pos;
extern int Main_hall_tip_stamp;
extern int Main_hall_help_overlay;
extern int Main_hall_net_check_done;
extern int Main_hall_fish_on;
// Set by main_hall_set_variant: hall 1 takes its variant at the next table
// read.
extern int Main_hall_variant;

// One fish of the cheat code's tank (screen pixels, pixels per second).
#define MAX_FISH 12
struct anim_instance;
struct main_hall_fish {
    float x, y;
    float x_vel, y_vel;
    int left;
    anim_instance *inst;
    int onscreen;
    int used;
};
extern main_hall_fish Main_hall_fish[MAX_FISH];

// The playing door and misc animations (null none), the handle of each
// door's last sound, and the intercom: the sound playing (-1 none) and which
// entry.
extern anim_instance *Main_hall_door_inst[MAX_DOOR_ANIMATIONS];
extern int Main_hall_door_sound_handles[MAX_DOOR_ANIMATIONS];
extern anim_instance *Main_hall_misc_inst[MAX_MISC_ANIMATIONS];
extern int Main_hall_intercom_handle;
extern int Main_hall_intercom_index;

#endif
