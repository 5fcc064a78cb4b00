/*
 * The radio messages ships send on their own: warnings, calls for help,
 * requests for support and death screams.
 *
 * Every message is paced by time stamps and counters in the local player's
 * record (cleared at level start), so the radio never floods; a ship with
 * SHIP2_NO_BUILTIN_MESSAGES stays silent.
 */
#ifndef SHIP_SHIPMSG_H
#define SHIP_SHIPMSG_H

#include "globalincs/pstypes.h"

struct ship;
struct object;

// A wingman warns the player of an enemy ship object behind him at distance
// (at most two per mission, 60 s apart). Nothing for a null enemy.
void ship_msg_check_six(object *enemy_objp, float distance);
// A damaged ship of the player's team asks for help (an AWACS ship reports
// its damage instead). Nothing for a null ship.
void ship_msg_help(ship *shipp);
// An AWACS ship of the main campaign reports 75% or 25% hull once each;
// team_filter as for message_send_builtin.
void ship_msg_awacs_status(ship *shipp, int team_filter);
// The ship's death scream (built-in "Death"); nothing for a null ship or one
// that sends no built-in messages. Marks the ship as having sent it.
void ship_msg_death(ship *shipp);
// Maybe the death scream of a dying wingman (chance and counts apply).
void ship_msg_death_chance(ship *shipp);
// Maybe a wingman's remark on the player's death (single player only).
void ship_msg_player_dead();
// Maybe a request for repair (badly damaged or disabled) or rearming (low on
// missiles or ballistic rounds), at most every 240 s.
void ship_msg_needs_support(ship *shipp);

#endif
