/*
 * The team select screen.
 */
#ifndef NETWORK_MULTITEAMSELECT_H
#define NETWORK_MULTITEAMSELECT_H

#include "globalincs/pstypes.h"

// Opens the team select screen.
void teamselect_init();
// One frame of the team select screen.
void teamselect_frame();
// Builds the team records at the common set-up of the loadout screens
// (multiplayer).
void teamselect_init_data();
// Releases the team select screen when it is set up.
void teamselect_close();
// A player was removed: the screen's slots of players no longer connected
// are freed.
void teamselect_player_left();

// Splits a ship name made of a wing name, a blank and a number N into team 0
// or 1 and slot N - 1 (0..5); each -1 when the name does not parse.
void teamselect_parse_slot_name(const char *ship_name, int *team, int *slot);

// 1 when team-select rules close loadout slot `slot` to net player `player`
// (-1: the local player): observer, other team, locked slot, not its own.
int teamselect_slot_disabled(int slot, int player);
// 1 when the player's team is not locked and the slot is the player's own.
int teamselect_is_own_unlocked_slot(int slot, int player);

// 1 when the local player's team has locked its choices.
int teamselect_local_team_locked();
// The Lock button of the team select, briefing and weapon screens.
void teamselect_lock_pressed();
// The commit checks of the team select, briefing and weapon screens; ends in
// the common commit when they pass.
void teamselect_commit_pressed();

#endif
