/*
 * Splits the players of a team game into two teams, keeps a captain on each, adds up team scores
 * and reports the result. Its state is the team number and the lock and captain flags in the
 * shared net_players entries, plus teamplay_scores. The usual order on the server is to change a
 * team, clear the moved player's captain flag, fill gaps with teamplay_ensure_captains and then
 * broadcast the list, so that the list already carries the new captains. A client asks for a
 * change with a request packet and takes teams and captains from the list it receives. Both
 * packets arrive in multi_handle_team_update.
 */
#include "network/multi_team.h"

#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"

#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "ship/ship.h"

#include <cstdio>
#include <strings.h>

// Indexed by team number. teamplay_add_score changes it on the server only, so a client's copy
// does not follow the points from there.
int teamplay_scores[MULTI_TEAM_COUNT];

namespace {

#define TEAM_UPDATE 0x25
// Sub-codes.
#define TEAM_UPDATE_LIST 0
#define TEAM_UPDATE_REQUEST 1
// The team list: each record opens with its marker, the end marker closes
// the list.
#define TEAM_RECORD_MARKER 0x00
#define TEAM_LIST_END 0xFF
// Flags of a record.
#define TEAM_RECORD_TEAM_1 0x1
#define TEAM_RECORD_CAPTAIN 0x2

// HOST_CHANGED's value for a new team captain.
#define HOST_CHANGED_CAPTAIN 1

// The error codes of a team game ended by departures.
#define TEAM_QUIT_TEAM_0_GONE 11
#define TEAM_QUIT_TEAM_1_GONE 12
#define TEAM_QUIT_CAPTAINS_GONE 13

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM) != 0;
}

// Counted for teams, dealing and captains.
bool participant(const net_player &np)
{
    // An observer is left out unless it also carries NPF_OBSERVER_PLAYER.
    return (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np) &&
           !((np.flags & NPF_OBSERVER) && !(np.flags & NPF_OBSERVER_PLAYER));
}

// Named in the team list.
bool listed(const net_player &np)
{
    // Wider than participant: plain observers are included, so clients get their entries too.
    return (np.flags & NPF_CONNECTED) && !multi_is_standalone_entry(np);
}

// Guards the indexing of the per-team arrays, since a team number can come straight from a packet.
bool valid_team(int team)
{
    return team >= 0 && team < MULTI_TEAM_COUNT;
}

// The participants of each team.
void count_teams(int counts[MULTI_TEAM_COUNT])
{
    for (int t = 0; t < MULTI_TEAM_COUNT; t++) {
        counts[t] = 0;
    }
    for (const net_player &np : net_players) {
        if (participant(np) && valid_team(np.team)) {
            counts[np.team]++;
        }
    }
}

// Whether each team has a captain among its participants.
void find_captains(bool has_captain[MULTI_TEAM_COUNT])
{
    for (int t = 0; t < MULTI_TEAM_COUNT; t++) {
        has_captain[t] = false;
    }
    for (const net_player &np : net_players) {
        if (participant(np) && valid_team(np.team) && (np.flags & NPF_TEAM_CAPTAIN)) {
            has_captain[np.team] = true;
        }
    }
}

// Returns a pointer into net_players, or null when no player has the id, so callers must check it.
net_player *player_by_id(short id)
{
    const int index = multi_player_index_by_id(id);
    return index >= 0 ? &net_players[index] : nullptr;
}

// A record of a received team list.
struct team_record {
    short id;
    ubyte flags;
};

// A client takes the server's list; unknown ids are skipped.
void apply_team_list(const team_record *records, int count)
{
    for (int i = 0; i < count; i++) {
        net_player *pl = player_by_id(records[i].id);
        if (!pl) {
            continue;
        }
        // A record has a single bit for the team, so the result is always 0 or 1. The lock flag is
        // not carried and stays as it was here.
        pl->team = (records[i].flags & TEAM_RECORD_TEAM_1) ? 1 : 0;
        // Cleared first so that a player who lost the captaincy on the server loses it here as
        // well.
        pl->flags &= ~NPF_TEAM_CAPTAIN;
        if (records[i].flags & TEAM_RECORD_CAPTAIN) {
            pl->flags |= NPF_TEAM_CAPTAIN;
        }
    }
}

// A team request from the sender of hinfo.
void apply_team_request(short target_id, int team, const packet_header_info *hinfo)
{
    net_player *target = player_by_id(target_id);
    if (!target || !valid_team(team)) {
        return;
    }
    // A sender that is not a known player counts as not the host.
    const net_player *sender = hinfo->id >= 0 ? player_by_id(hinfo->id) : nullptr;
    const bool from_host = sender && (sender->flags & NPF_HOST);
    // Only the host moves other players.
    if (!from_host && target != sender) {
        return;
    }
    // A locked player can no longer change its own team, but the host can still move it.
    if ((target->flags & NPF_TEAM_LOCKED) && !from_host) {
        return;
    }
    target->team = team;
    // A captain does not take the rank along. Otherwise the new team could end up with two,
    // because teamplay_ensure_captains only adds captains and never removes one.
    target->flags &= ~NPF_TEAM_CAPTAIN;
    if (from_host) {
        // The host's choice sticks: later requests from the player itself fail the lock test
        // above.
        target->flags |= NPF_TEAM_LOCKED;
    }
    // Only the server keeps captains and announces.
    if (multi_is_server()) {
        teamplay_ensure_captains();
        teamplay_send_team_update();
    }
}

// One line of the result to every player and on this machine.
void report_line(const char *text)
{
    multi_send_chat_text(local_net_player, text, MULTI_MSG_ALL, nullptr, nullptr, MULTI_MSG_TYPE_NO_SENDER);
    // The player's index in net_players, from pointer subtraction, or -1 without a local player.
    const int self = local_net_player ? (int)(local_net_player - net_players) : -1;
    multi_show_chat_line(text, self, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The teams.

void teamplay_send_team_update()
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(TEAM_UPDATE);
    w.put_ubyte(TEAM_UPDATE_LIST);
    for (const net_player &np : net_players) {
        if (!listed(np)) {
            continue;
        }
        ubyte flags = 0;
        // Any team other than 1 goes out as team 0.
        if (np.team == 1) {
            flags |= TEAM_RECORD_TEAM_1;
        }
        if (np.flags & NPF_TEAM_CAPTAIN) {
            flags |= TEAM_RECORD_CAPTAIN;
        }
        w.put_ubyte(TEAM_RECORD_MARKER);
        w.put_short(np.player_id);
        w.put_ubyte(flags);
    }
    w.put_ubyte(TEAM_LIST_END);
    // A list that did not fit the buffer is dropped whole, never sent cut short.
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

// Gives each team that lacks a captain the first of its participants in net_players order.
// Existing captains stay, and a team without participants stays without one. It does not
// broadcast; callers that want clients to know send the list afterwards.
void teamplay_ensure_captains()
{
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    bool has_captain[MULTI_TEAM_COUNT];
    find_captains(has_captain);
    for (net_player &np : net_players) {
        if (participant(np) && valid_team(np.team) && !has_captain[np.team]) {
            np.flags |= NPF_TEAM_CAPTAIN;
            // Set at once so that the next participant of the same team is not made captain too.
            has_captain[np.team] = true;
        }
    }
}

// Deals participants in net_players order, discarding earlier teams, locks and captains, then
// picks captains and broadcasts.
void teamplay_assign_teams()
{
    if (!multi_is_server()) {
        return;
    }
    int eligible = 0;
    for (const net_player &np : net_players) {
        eligible += participant(np) ? 1 : 0;
    }
    // The first half, rounded down, goes to team 0: of 5 players, 2 get team 0 and 3 get team 1. A
    // lone player would give 1 / 2 = 0, so that case is set to 1 and the player lands on team 0.
    const int first_team = eligible <= 1 ? 1 : eligible / 2;
    int dealt = 0;
    for (net_player &np : net_players) {
        if (!participant(np)) {
            continue;
        }
        np.team = dealt < first_team ? 0 : 1;
        np.flags &= ~(NPF_TEAM_LOCKED | NPF_TEAM_CAPTAIN);
        dealt++;
    }
    teamplay_ensure_captains();
    teamplay_send_team_update();
}

void teamplay_assign_new_player(net_player *pl)
{
    if (!pl || !multi_is_server() || !team_game() || (pl->flags & NPF_OBSERVER)) {
        return;
    }
    // A player let into a running mission on the team the host answered
    // keeps that team: balancing would overrule the answer.
    if (!((pl->flags & NPF_INGAME_JOIN) && valid_team(pl->team))) {
        // The newcomer counts on the team the join gave it.
        int counts[MULTI_TEAM_COUNT] = {0, 0};
        for (const net_player &np : net_players) {
            if (&np != pl && participant(np) && valid_team(np.team)) {
                counts[np.team]++;
            }
        }
        counts[pl->team == 1 ? 1 : 0]++;
        pl->team = counts[0] > counts[1] ? 1 : 0;
    }
    // Has to come before the captains are checked, or a flag left on the newcomer would count as
    // its team's captain.
    pl->flags &= ~NPF_TEAM_CAPTAIN;
    teamplay_ensure_captains();
    pl->flags &= ~NPF_TEAM_LOCKED;
    teamplay_send_team_update();
}

// On the server the change is made in place and no list is sent from here. On a client nothing
// changes locally; the request goes to the server, which applies its own checks in
// apply_team_request.
void teamplay_request_team(net_player *pl, int team)
{
    if (!pl || !local_net_player || !valid_team(team)) {
        return;
    }
    if (multi_is_server()) {
        pl->team = team;
        if (local_net_player->flags & NPF_HOST) {
            pl->flags |= NPF_TEAM_LOCKED;
        }
        pl->flags &= ~NPF_TEAM_CAPTAIN;
        teamplay_ensure_captains();
        return;
    }
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(TEAM_UPDATE);
    w.put_ubyte(TEAM_UPDATE_REQUEST);
    w.put_short(pl->player_id);
    w.put_int(team);
    if (!w.failed()) {
        multi_send_reliable(local_net_player, data, w.length());
    }
}

// Covers connected observers too, which the dealing skips. On a client everyone connected stays on
// team 0 until a list from the server says otherwise.
void teamplay_reset_teams()
{
    for (net_player &np : net_players) {
        if (np.flags & NPF_CONNECTED) {
            np.team = 0;
            np.flags &= ~(NPF_TEAM_LOCKED | NPF_TEAM_CAPTAIN);
        }
    }
    if (multi_is_server()) {
        teamplay_assign_teams();
    }
}

void teamplay_lock_teams()
{
    for (net_player &np : net_players) {
        if (participant(np)) {
            np.flags |= NPF_TEAM_LOCKED;
        }
    }
}

// Returns 1 only if both teams have one to four participants and exactly one captain. Four against
// five gives 0, as does a team with two captains.
int teamplay_teams_valid()
{
    int members[MULTI_TEAM_COUNT] = {};
    int captains[MULTI_TEAM_COUNT] = {};
    for (const net_player &np : net_players) {
        if (!participant(np) || !valid_team(np.team)) {
            continue;
        }
        members[np.team]++;
        captains[np.team] += (np.flags & NPF_TEAM_CAPTAIN) ? 1 : 0;
    }
    for (int t = 0; t < MULTI_TEAM_COUNT; t++) {
        if (captains[t] != 1 || members[t] < 1 || members[t] > 4) {
            return 0;
        }
    }
    return 1;
}

// Works from who is still a participant, so the leaver must no longer count as connected when this
// runs. It ends the game, or repairs the captains and tells the clients.
void teamplay_player_left()
{
    if (!multi_is_server() || !team_game()) {
        return;
    }
    // Empty teams are looked for only in a mission. Before it, an empty team shows up below as one
    // without a captain.
    const bool flying = game_is_in_mission();
    if (flying) {
        int counts[MULTI_TEAM_COUNT];
        count_teams(counts);
        if (counts[0] == 0) {
            multi_request_quit(0, -1, TEAM_QUIT_TEAM_0_GONE, -1);
            return;
        }
        if (counts[1] == 0) {
            multi_request_quit(0, -1, TEAM_QUIT_TEAM_1_GONE, -1);
            return;
        }
    }
    // Taken before any repair, because teamplay_ensure_captains would hide which team lost its
    // captain.
    bool had_captain[MULTI_TEAM_COUNT];
    find_captains(had_captain);
    if ((had_captain[0] && had_captain[1]) || netgame.state == NETGAME_STATE_FORMING) {
        teamplay_ensure_captains();
        teamplay_send_team_update();
        return;
    }
    // Outside a mission, and once the game is past forming, a missing captain ends the game
    // instead of being replaced.
    if (!flying) {
        multi_request_quit(0, -1, TEAM_QUIT_CAPTAINS_GONE, -1);
        return;
    }
    teamplay_ensure_captains();
    teamplay_send_team_update();
    // When both lost theirs, team 0's new captain is the one announced.
    const int team = had_captain[0] ? 1 : 0;
    for (const net_player &np : net_players) {
        if (participant(np) && np.team == team && (np.flags & NPF_TEAM_CAPTAIN)) {
            send_host_changed(np.player_id, HOST_CHANGED_CAPTAIN);
        }
    }
}

// ---------------------------------------------------------------------------
// The mission.

void teamplay_add_score(int points, int team)
{
    if (!game_is_multiplayer() || !team_game() || !multi_is_server() || !valid_team(team)) {
        return;
    }
    teamplay_scores[team] += points;
}

void teamplay_reset_scores()
{
    for (int &score : teamplay_scores) {
        score = 0;
    }
}

// The index of the matching name in Tvt_wing_names is the team number. A ship outside a wing, or
// in a wing not named there, keeps its team.
void teamplay_set_ship_team_from_wing(ship *shipp)
{
    if (!shipp || shipp->wingnum < 0 || shipp->wingnum >= MAX_WINGS) {
        return;
    }
    // By name: the wings' indices are looked up only once every initial
    // ship exists.
    for (int t = 0; t < MAX_TVT_WINGS && t < MULTI_TEAM_COUNT; t++) {
        // Unused name slots are skipped, so an empty entry cannot match a wing. Case is ignored.
        if (Tvt_wing_names[t][0] && !strcasecmp(Wings[shipp->wingnum].name, Tvt_wing_names[t])) {
            shipp->team = t;
            return;
        }
    }
}

void teamplay_set_all_ship_teams()
{
    for (ship &s : Ships) {
        // Slots with a negative objnum hold no ship object and are passed over.
        if (s.objnum >= 0) {
            teamplay_set_ship_team_from_wing(&s);
        }
    }
}

void teamplay_level_reset()
{
    multi_reset_players_for_mission();
}

// Sends the score lines and the verdict as chat from the server. Players see teams numbered from
// 1, so index 0 is shown as Team 1.
void teamplay_report_match_result()
{
    if (!multi_is_server() || !team_game()) {
        return;
    }
    const int teams = Num_teams < 0 ? 0 : (Num_teams > MULTI_TEAM_COUNT ? MULTI_TEAM_COUNT : Num_teams);
    report_line("----****");
    for (int t = 0; t < teams; t++) {
        char line[64];
        std::snprintf(line, sizeof(line), XSTR("<Team %d had %d points>", t == 0 ? 1275 : 1276), t + 1,
                      teamplay_scores[t]);
        report_line(line);
    }
    // Starting from -1 means a negative score cannot win. With -5 and -8 no winner is found and a
    // tie is reported; with 0 and -3 team 0 wins.
    int winner = -1;
    int best = -1;
    if (teams > 0 && teamplay_scores[0] >= 0) {
        winner = 0;
        best = teamplay_scores[0];
    }
    for (int t = 1; t < teams; t++) {
        if (teamplay_scores[t] > best) {
            winner = t;
            best = teamplay_scores[t];
        }
    }
    // Counts the teams that share the best score: 10 and 10 gives 2, a tie, although winner is
    // already 0 by then.
    int ties = 0;
    for (int t = 0; t < teams; t++) {
        ties += teamplay_scores[t] == best ? 1 : 0;
    }
    if (ties >= 2 || winner < 0) {
        report_line(XSTR("<Match was a tie>", 1277));
    } else if (winner == 0) {
        report_line(XSTR("<Team 1 (green) is the winner>", 1278));
    } else {
        report_line(XSTR("<Team 2 (red) is the winner>", 1279));
    }
    report_line("----****");
}

// ---------------------------------------------------------------------------
// The packet.

void multi_handle_team_update(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    switch (r.get_ubyte()) {
    case TEAM_UPDATE_LIST: {
        // Records are collected first and applied only once the whole list has been read, so a
        // broken packet changes no player.
        team_record records[MAX_NET_PLAYERS];
        int count = 0;
        for (;;) {
            const int marker = r.get_ubyte();
            // The failure test also ends the loop when the packet runs out before its end marker.
            if (r.failed() || marker == TEAM_LIST_END) {
                break;
            }
            // Anything but a record's marker, or a record past the table,
            // spoils the list.
            if (marker != TEAM_RECORD_MARKER || !r.check_index(count, MAX_NET_PLAYERS)) {
                // No index fits a limit of 0, so this puts the reader into its failed state even
                // when only the marker was wrong, and the list is not applied below.
                r.check_index(0, 0);
                break;
            }
            records[count].id = r.get_short();
            records[count].flags = r.get_ubyte();
            count++;
        }
        multi_packet_done(r, hinfo);
        // The server holds the deciding copy, so it reads a list but never applies it.
        if (!r.failed() && !multi_is_server()) {
            apply_team_list(records, count);
        }
        return;
    }
    case TEAM_UPDATE_REQUEST: {
        const short target = r.get_short();
        const int team = r.get_int();
        multi_packet_done(r, hinfo);
        if (!r.failed()) {
            // The values are still unchecked here; apply_team_request tests the target, the team
            // range and the sender's right to ask.
            apply_team_request(target, team, hinfo);
        }
        return;
    }
    default:
        multi_packet_done(r, hinfo);
        return;
    }
}
