/*
 * Team-versus-team play: the two teams of a team game with their captains,
 * the team packet (TEAM_UPDATE), the teams' points in the running mission
 * and the result told after it.
 *
 * Invariants callers rely on:
 * - The server owns the teams: it alone deals, balances, locks and
 *   announces them; a client changes its copy only from the team list the
 *   server sends.
 * - A participant is a connected net player that is neither a standalone
 *   server nor an observer (an observer who was a player still counts).
 *   Teams are counted, dealt and given captains over participants only;
 *   the team list names every connected player but a standalone server.
 * - A team that has participants keeps exactly one captain among them on
 *   the server (teamplay_ensure_captains after every change).
 * - Team numbers are 0 and 1; a ship of a team's starting wing carries its
 *   team's number as its team.
 */
#ifndef NETWORK_MULTI_TEAM_H
#define NETWORK_MULTI_TEAM_H

#include "globalincs/pstypes.h"

struct net_player;
struct packet_header_info;
struct ship;

// Server: every listed player's team and captain mark (TEAM_UPDATE list)
// to every eligible player. Nothing on a client or outside multiplayer.
void teamplay_send_team_update();
// Server: deals the participants in index order, the first half (at least
// one) to team 0 and the rest to team 1, every lock and captain mark
// cleared; then the captains and the team update.
void teamplay_assign_teams();
// Server of a team game: a player just accepted (not an observer) goes to
// team 1 when team 0 has more participants, counting the newcomer on the
// team the join gave it, else to team 0; unlocked, no captain mark; then
// the captains and the team update. A player joining a running mission
// on a team the host chose keeps it. Null or an observer: nothing.
void teamplay_assign_new_player(net_player *pl);
// Server: a team without a captain among its participants gets its first
// participant in index order as captain. An empty team stays without.
void teamplay_ensure_captains();
// A player asks for team 0 or 1 (any other team: nothing). The server sets
// it at once (locked when the server is the host; the captain mark
// cleared) and keeps the captains; the calling screen announces the teams.
// A client sends the request to the server.
void teamplay_request_team(net_player *pl, int team);
// Every connected player back to team 0, its team lock and captain mark
// cleared; on the server the teams are then dealt again.
void teamplay_reset_teams();
// Every participant's team is locked (a team game starts).
void teamplay_lock_teams();
// 1 when each team has exactly one captain and 1 to 4 participants.
int teamplay_teams_valid();
// Server of a team game, after a player was removed: a team left without
// participants in flight ends the game (error 11 or 12); captains are kept
// while forming or while both teams still have one; a lost captain ends the
// game outside a mission (error 13) and is replaced and announced
// (HOST_CHANGED value 1) in flight.
void teamplay_player_left();

// On the server of a team game, adds points (may be negative) to team 0
// or 1; otherwise, or for any other team, nothing.
void teamplay_add_score(int points, int team);
// Both teams' points back to 0.
void teamplay_reset_scores();
// The ship takes the team of its wing when its wing is one of the two team
// starting wings; any other ship, or null, is left as it is.
void teamplay_set_ship_team_from_wing(ship *shipp);
// Every ship of the two team starting wings takes its wing's team.
void teamplay_set_all_ship_teams();
// Every player's per-mission state reset, before a mission's briefing.
void teamplay_level_reset();
// Server of a team game at the debriefing: the teams' points and the
// winner (or the tie) as chat lines to every player and on this machine.
void teamplay_report_match_result();

// The TEAM_UPDATE (0x25) handler: the server's team list, taken by a
// client; a player's team request, taken when the target's team is not
// locked or the sender is the host, and from a sender that is not the host
// only for its own team. A list longer than the net-player table, or
// without its end marker, is dropped.
void multi_handle_team_update(const ubyte *packet, packet_header_info *hinfo);

#endif
