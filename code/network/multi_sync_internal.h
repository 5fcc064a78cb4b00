// The mission sync screen's state behind multiui.h, shared by the module
// and its tests only: no other module includes this header.
#ifndef NETWORK_MULTI_SYNC_INTERNAL_H
#define NETWORK_MULTI_SYNC_INTERNAL_H

#include "globalincs/pstypes.h"

struct anim;
struct anim_instance;

// The server's steps of one visit, each done once (multi_sync_server_steps).
#define MULTI_SYNC_STEP_FILESIG 0x1
#define MULTI_SYNC_STEP_LOAD 0x2
#define MULTI_SYNC_STEP_BRIEFING 0x4
#define MULTI_SYNC_STEP_POST_DATA 0x8
#define MULTI_SYNC_STEP_WSS_SLOTS 0x10
#define MULTI_SYNC_STEP_SETTINGS 0x20
#define MULTI_SYNC_STEP_SHIPS 0x100
#define MULTI_SYNC_STEP_CPOOL 0x200
#define MULTI_SYNC_STEP_CPOOL_ACK 0x400

// The buttons by index; the Launch button exists only once it is made.
#define MULTI_SYNC_BUTTON_SCROLL_UP 0
#define MULTI_SYNC_BUTTON_SCROLL_DOWN 1
#define MULTI_SYNC_BUTTON_CANCEL 2
#define MULTI_SYNC_BUTTON_KICK 3
#define MULTI_SYNC_BUTTON_LAUNCH 4
#define MULTI_SYNC_NUM_BUTTONS 5

// The launch countdown's length in one-second ticks.
#define MULTI_SYNC_COUNTDOWN_SECONDS 5

struct multi_sync_state {
    int up;  // the screen (window, art) is built
    int countdown;          // seconds left, -1 none shown
    float countdown_timer;  // seconds since the last tick, -1 while not running
    int launch_started;
    uint server_steps;      // MULTI_SYNC_STEP_ bits
    int selected_player;    // net-player index, -1 none
    int button_count;       // buttons polled
    int launch_button_made;
    int mission_loaded;     // the mission is loaded in this pre-briefing sync
    int background;         // -1 none
    anim *countdown_anim;   // null when not loaded
    anim_instance *countdown_instance;  // null while not playing
    int countdown_anim_started;  // played once per sync
};

extern multi_sync_state Multi_sync;

#endif
