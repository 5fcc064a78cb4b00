/*
 * Observers of a netgame: the players who watch a game without flying in it.
 * An observer flies a free camera object (type 12) that the server and every
 * playing client also hold, sees the world through the server's object
 * updates and sends its view position instead of ship updates. The local
 * observer keeps a placeholder ship record and AI record for the HUD.
 */
#ifndef NETWORK_MULTI_OBSERVER_H
#define NETWORK_MULTI_OBSERVER_H

#include "network/tsnet.h"

struct player;
struct net_player;

// Sets the net-player slot up for a newcomer who observes, with the player
// record pl, the callsign and the address. Returns 1; a bad slot or null
// record does nothing and returns 0.
int multi_observer_init_player(int net_player_num, const char *callsign, const net_addr *addr, player *pl);
// Creates an observer object for that player at (1, 1, 1) and makes it the
// object of its player record. Nothing for null or when no object is free.
void multi_observer_create_for_player(net_player *pl);
// The local player's observer object and its placeholder ship, made from
// the mission's first parse object and named "Observer Ship".
void multi_observer_create_object();
// Post-briefing set-up: clears NPF_OBSERVER_PLAYER everywhere; an observing
// client makes its own observer object, any other machine one for every
// connected observer.
void multi_observer_mission_init();
// Turns the local player into an observer in flight: its ship is deleted,
// an observer object takes its place and the HUD keeps copies of the ship
// and AI records.
void multi_observer_switch_local();
// The local observer jumps to three radii in front of its target, facing
// it. Nothing outside multiplayer, for a player who does not observe, or
// without a target.
void multi_observer_zoom_to_target();

#endif
