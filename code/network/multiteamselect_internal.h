// Module state behind multiteamselect.h, shared by the team select model,
// its screen and their tests only: no other module includes this header.
#ifndef NETWORK_MULTITEAMSELECT_INTERNAL_H
#define NETWORK_MULTITEAMSELECT_INTERNAL_H

#include "network/multi.h"
#include "network/multiteamselect.h"

// Slots of a team record: the three player wings' four positions.
#define TS_SLOTS 12
// Slot classes with no ship class: the slot is not in the mission, or its
// ship went back to the pool.
#define TS_CLASS_NO_SLOT -2
#define TS_CLASS_EMPTY -1

// Operations of the team select packet.
#define TS_UPDATE_LOCKED 0
#define TS_UPDATE_SLOTS 1

// Interface sounds the model and the screen play.
#define TS_SOUND_PLACED 2
#define TS_SOUND_RETURNED 3
#define TS_SOUND_REFUSED 10
#define TS_SOUND_CLICK 18

// One team's slots: the ship of each slot (object number, -1 none), its
// player (null none), its class (TS_CLASS_NO_SLOT, TS_CLASS_EMPTY or a ship
// class) and whether the team's placement of players is locked.
struct ts_team_record {
    int slot_objects[TS_SLOTS];
    net_player *slot_players[TS_SLOTS];
    int slot_classes[TS_SLOTS];
    int locked;
};
extern ts_team_record Ts_teams[MULTI_TEAM_COUNT];

// The screen's state the model sets up and the screen keeps: the item
// under the mouse and the selected item (kind TS_ITEM_*, index; -1 none),
// the class shown in the information panel (-1 none), the mouse states,
// the drag's source and class (-1 a player), the grab point, the pool's
// first shown class, the classes left in the pool and the lock text (0
// "Ships/Weapons Locked", 1 "Ships/Weapons Are Now Free").
struct ts_screen_state {
    int hover_kind, hover_index;
    int selected_kind, selected_index;
    int info_class;
    int tracking, dragging;
    int drag_kind, drag_index, drag_class;
    int grab_x, grab_y;
    int pool_scroll;
    int pool_classes;
    int lock_text;
};
extern ts_screen_state Ts_screen;

// The three frames of the Lock button for the screen's resolution (-1 not
// loaded): loaded by the model's set-up, released by the screen's close.
extern int Ts_lock_frames[3];
void teamselect_load_lock_frames();
void teamselect_release_lock_frames();

// The mouse part of the screen's frame: the item under the mouse, presses,
// drags and drops.
void teamselect_handle_mouse();
// The screen's Lock button after the local team locked: disabled (nothing
// while the screen's window does not exist).
void teamselect_screen_lock_done();

// Whether the game is team versus team (either team game type).
int teamselect_tvt_game();
// The team of the local player (0 outside a team game).
int teamselect_local_team();
// Whether net player index (-1 the local player) has the authority over its
// team's slots: the team's captain in a team game, else the host.
int teamselect_has_authority(int player);
// Net player index -> record (-1 the local player); null when neither.
net_player *teamselect_player(int player);
// The n-th class (0 first) of the current team's pool with ships left, -1
// past the last.
int teamselect_pool_class(int n);
// 1 when the slot's ship carries the mission's "player-start" mark.
int teamselect_slot_player_start(int team, int slot);

// Clears the model and the screen state (the loadout screens' start and
// the tests).
void teamselect_reset();

#endif
