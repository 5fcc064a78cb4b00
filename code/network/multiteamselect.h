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

// The team and slot of a player wing's ship from its name: a wing name
// (any case) and a last digit 1-6. Team-versus-team wings give their team
// and slot d; the starting wings give team 0 and slot d, d + 4 or d + 8.
// Both -1 when the name matches no wing or the slot would pass 11.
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

// Drop items: a ship slot (ship icon), a player slot (callsign) or one of
// the four visible ship pool icons.
#define TS_ITEM_SHIP_SLOT 0
#define TS_ITEM_PLAYER_SLOT 1
#define TS_ITEM_POOL 2

// 1 when requester (net player index, -1 the local player) may make the drop.
int teamselect_validate_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class,
                             int requester);
// Applies a validated drop for requester; the result sound, or -1 when the
// operation failed and nothing changed.
int teamselect_apply_drop(int from_kind, int from_index, int to_kind, int to_index, int ship_class, int requester);
// Recounts the pool and recomputes both teams' slot classes.
void teamselect_refresh_slots();
// A team select change request: applied on the host, passed on to the
// server elsewhere.
void teamselect_process_change_request(int from_kind, int from_index, int to_kind, int to_index, int ship_class,
                                       int requester);
// Server, before the briefing: binds every player to a ship of the player
// wings; ends the netgame when a player is left without one.
void teamselect_assign_players_to_ships();
// After the briefing: the slots' classes and weapons become the mission's
// ships; ships of emptied slots are removed and listed.
void multi_build_slot_ships();
// True when the name starts with the second team wing's name and not the
// first's.
bool teamselect_is_second_team_ship(const char *ship_name);
// The team select packet: operation 0 team locked, 1 slot update (the
// team's existing slots). The server sends it to every other player, a
// client to the server; a team other than 0 or 1 sends nothing.
void send_team_select_update(int team, int operation, int sound);
struct packet_header_info;
// Its handler. Dropped as malformed: a team other than 0 or 1, a slot past
// 11, an object number outside the object table, a class outside the ship
// class table, more than 12 entries or no end marker. Consumed but not
// applied: an object that is no ship, a server's packet from a player
// without the authority over the team, a client's from anyone but its
// server.
void multi_handle_team_select_update(const ubyte *packet, packet_header_info *hinfo);

// Ships removed by multi_build_slot_ships, sent to the clients after the
// briefing.
#define MULTI_MAX_DELETED_SHIPS 24
int multi_deleted_ship_count();
int multi_deleted_ship(int index);

#endif
