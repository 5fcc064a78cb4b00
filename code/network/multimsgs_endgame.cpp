// The mission's state as the server decides it (goals, events, messages),
// the pilots' statistics, the end of the game and the statistics decision.
//
// The server alone runs the mission's script: everything here leaves it
// through the same reliable buffer per player, so a client meets the goal
// changes, event results and messages in the order the server made them.

#include "network/multimsgs.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionbriefcommon.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "missionui/missiondebrief.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cstring>

#define STATS_DECISION 0x12
#define MISSION_GOAL_STATUS 0x18
#define PLAYER_STATS 0x23
#define MISSION_EVENT_STATUS 0x2D
#define MISSION_MESSAGE 0xC4
#define END_GAME 0xC8
#define FORCE_END_MISSION 0xCD
#define DEBRIEF_STAGE 0xEA

// PLAYER_STATS blocks.
#define STATS_MISSION 0
// These numbers travel in the packet and also index Stats_received_lines. A new block needs a case
// in both put_stats_block and get_stats_block, a line in that table, and a new upper bound in
// multi_handle_player_stats, which tests against the last one.
#define STATS_ALLTIME 1
#define STATS_MISSION_KILLS 2
#define STATS_DOGFIGHT_KILLS 3

// The notice of a client whose game ended while it was joining.
#define NOTIFY_ENDED_WHILE_JOINING 4

// Room of a message sender's name, terminator included.
#define MESSAGE_SENDER_ROOM 33

namespace {

bool team_game()
{
    return (netgame.type_flags & NG_TYPE_TEAM) != 0;
}

bool dogfight_game()
{
    return (netgame.type_flags & NG_TYPE_DOGFIGHT) != 0;
}

// The connected net player who sent the packet, null when none.
const net_player *sender_of(const packet_header_info *hinfo)
{
    // A negative id names no player and does not reach the lookup.
    if (hinfo->id < 0) {
        return nullptr;
    }
    const int index = multi_player_index_by_id(hinfo->id);
    return index >= 0 && index < MAX_NET_PLAYERS ? &net_players[index] : nullptr;
}

// The server to every eligible player; a client to its server.
void send_both_ways(const ubyte *data, int length)
{
    if (multi_is_server()) {
        multi_broadcast_reliable(data, length, nullptr);
    } else {
        multi_send_reliable(local_net_player, data, length);
    }
}

// A count that travels as an unsigned short: clamped, not wrapped.
ushort as_ushort(int value)
{
    // For example 70000 leaves as 65535 and -3 as 0; a plain cast would have turned 70000 into
    // 4464.
    return (ushort)(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

// Writes one block as bare values with no names or lengths, so get_stats_block must read the same
// fields in the same order and widths, and both ends must share the SCORING_MAX sizes. An unknown
// sub code writes nothing.
void put_stats_block(packet_writer &w, const scoring_record &s, int sub_code)
{
    switch (sub_code) {
    case STATS_MISSION:
        for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
            w.put_ushort(as_ushort(s.mission_kills[i]));
        }
        w.put_int(s.mission_score);
        w.put_int(s.mission_assists);
        w.put_int(s.mission_kill_count);
        w.put_int(s.mission_kill_count_valid);
        w.put_int(s.mission_primary_shots_fired);
        w.put_int(s.mission_secondary_shots_fired);
        w.put_int(s.mission_primary_shots_hit);
        w.put_int(s.mission_secondary_shots_hit);
        w.put_int(s.mission_primary_friendly_hits);
        w.put_int(s.mission_secondary_friendly_hits);
        w.put_int(s.mission_friendly_kills);
        w.put_int(s.mission_deaths);
        w.put_int(s.mission_medal);
        break;
    case STATS_ALLTIME:
        for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
            w.put_ushort(as_ushort(s.kills[i]));
        }
        for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
            w.put_int(s.medal_counts[i]);
        }
        w.put_int(s.score);
        w.put_int(s.rank);
        w.put_int(s.assists);
        w.put_int(s.kill_count);
        w.put_int(s.kill_count_valid);
        w.put_uint(s.primary_shots_fired);
        w.put_uint(s.secondary_shots_fired);
        w.put_uint(s.primary_shots_hit);
        w.put_uint(s.secondary_shots_hit);
        w.put_uint(s.primary_friendly_hits);
        w.put_uint(s.secondary_friendly_hits);
        w.put_uint(s.friendly_kills);
        w.put_int(s.missions_flown);
        w.put_int(s.flight_time);
        // Both times go out as 32-bit ints, the width to which the reader casts them back.
        w.put_int((int)s.last_flown);
        w.put_int((int)s.last_backup);
        break;
    case STATS_MISSION_KILLS:
        w.put_int(s.mission_kill_count);
        w.put_int(s.mission_kill_count_valid);
        w.put_int(s.mission_assists);
        break;
    case STATS_DOGFIGHT_KILLS:
        for (int i = 0; i < SCORING_MAX_PLAYERS; i++) {
            w.put_ushort(as_ushort(s.mission_player_kills[i]));
        }
        w.put_int(s.mission_kill_count);
        w.put_int(s.mission_kill_count_valid);
        w.put_int(s.mission_assists);
        break;
    default:
        break;
    }
}

// Mirror of put_stats_block. It stores straight into the record without testing the reader, so a
// packet cut short leaves the record half filled; callers therefore pass a scratch copy and check
// failed() afterwards.
void get_stats_block(packet_reader &r, scoring_record &s, int sub_code)
{
    switch (sub_code) {
    case STATS_MISSION:
        for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
            s.mission_kills[i] = r.get_ushort();
        }
        s.mission_score = r.get_int();
        s.mission_assists = r.get_int();
        s.mission_kill_count = r.get_int();
        s.mission_kill_count_valid = r.get_int();
        s.mission_primary_shots_fired = r.get_int();
        s.mission_secondary_shots_fired = r.get_int();
        s.mission_primary_shots_hit = r.get_int();
        s.mission_secondary_shots_hit = r.get_int();
        s.mission_primary_friendly_hits = r.get_int();
        s.mission_secondary_friendly_hits = r.get_int();
        s.mission_friendly_kills = r.get_int();
        s.mission_deaths = r.get_int();
        s.mission_medal = r.get_int();
        break;
    case STATS_ALLTIME:
        for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
            s.kills[i] = r.get_ushort();
        }
        for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
            s.medal_counts[i] = r.get_int();
        }
        s.score = r.get_int();
        s.rank = r.get_int();
        s.assists = r.get_int();
        s.kill_count = r.get_int();
        s.kill_count_valid = r.get_int();
        s.primary_shots_fired = r.get_uint();
        s.secondary_shots_fired = r.get_uint();
        s.primary_shots_hit = r.get_uint();
        s.secondary_shots_hit = r.get_uint();
        s.primary_friendly_hits = r.get_uint();
        s.secondary_friendly_hits = r.get_uint();
        s.friendly_kills = r.get_uint();
        s.missions_flown = r.get_int();
        s.flight_time = r.get_int();
        s.last_flown = (int32_t)r.get_int();
        s.last_backup = (int32_t)r.get_int();
        break;
    // Three values that STATS_MISSION carries as well. The rest of the record is left alone, so
    // scores and shot counts survive a kill update.
    case STATS_MISSION_KILLS:
        s.mission_kill_count = r.get_int();
        s.mission_kill_count_valid = r.get_int();
        s.mission_assists = r.get_int();
        break;
    case STATS_DOGFIGHT_KILLS:
        for (int i = 0; i < SCORING_MAX_PLAYERS; i++) {
            s.mission_player_kills[i] = r.get_ushort();
        }
        s.mission_kill_count = r.get_int();
        s.mission_kill_count_valid = r.get_int();
        s.mission_assists = r.get_int();
        break;
    default:
        break;
    }
}

// Indexed by sub code, so the lines must stay in the order of the STATS_ numbers.
const char *const Stats_received_lines[] = {
    "Received STATS_MISSION\n",
    "Received STATS_ALLTIME\n",
    "Received STATS_MISSION_KILLS\n",
    "Received STATS_DOGFIGHT_KILLS\n",
};

}  // namespace

// ---------------------------------------------------------------------------
// Statistics.

void multi_send_player_stats(net_player *pl, int sub_code, int unused)
{
    (void)unused;
    // The figures live in the pilot's record, so a net player without a pilot has nothing to send.
    if (!game_is_multiplayer() || !local_net_player || !pl || !pl->pilot) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, MAX_PACKET_SIZE);
    w.put_header(PLAYER_STATS);
    // The player is named by id, not by slot: the receiver finds its own slot for that id.
    w.put_short(pl->player_id);
    w.put_ubyte((ubyte)sub_code);
    put_stats_block(w, pl->pilot->stats, sub_code);
    // A block that does not fit the packet is not sent at all, since the reader could not tell
    // where it stopped.
    if (!w.failed()) {
        send_both_ways(data, w.length());
    }
}

void multi_handle_player_stats(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int id = r.get_short();
    const int sub_code = r.get_ubyte();
    // If the id or the sub code could not be read, the lookup is skipped and the packet is treated
    // as one for nobody.
    const int index = r.failed() ? -1 : multi_player_index_by_id(id);
    net_player *pl = index >= 0 && index < MAX_NET_PLAYERS ? &net_players[index] : nullptr;
    // A block for nobody is read whole and thrown away, so the packets after
    // it are still found.
    scoring_record scratch;
    // Zeroed so that the throwaway read works on a defined record; for a known player the pilot's
    // present figures replace it below.
    std::memset(&scratch, 0, sizeof(scratch));
    if (!pl || !pl->pilot) {
        if (!r.failed()) {
            multi_log_printf("Couldn't find player for stats update!\n");
        }
        get_stats_block(r, scratch, sub_code);
        multi_packet_done(r, hinfo);
        return;
    }
    // Read into a copy: a block cut short changes nothing.
    scratch = pl->pilot->stats;
    if (sub_code >= 0 && sub_code <= STATS_DOGFIGHT_KILLS) {
        multi_log_printf("%s", Stats_received_lines[sub_code]);
    }
    get_stats_block(r, scratch, sub_code);
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    // The copy began as the pilot's own record, so writing it back whole changes only the fields
    // this block carried.
    pl->pilot->stats = scratch;
    if (sub_code == STATS_DOGFIGHT_KILLS) {
        multi_log_printf("Dogfight stats for %s", pl->pilot->callsign);
        for (int i = 0; i < SCORING_MAX_PLAYERS; i++) {
            multi_log_printf("%d", scratch.mission_player_kills[i]);
        }
    }
    // On the server an arriving block of whatever kind makes it send out the all-time figures
    // again. That is how numbers a client reports about its pilot get to the other players.
    if (multi_is_server()) {
        multi_send_stats_to_all(STATS_ALLTIME);
    }
}

// ---------------------------------------------------------------------------
// The end of the game.

// Every player's mission statistics (and the kill counts of a dogfight),
// sent by the server ahead of the end of the mission so that each
// debriefing shows the server's figures.
static void send_final_stats()
{
    multi_send_stats_to_all(STATS_MISSION);
    multi_log_printf("Before dogfight stats!");
    // The dogfight block comes second and repeats the kill counts and assists of the mission
    // block, adding the kills per player.
    if (dogfight_game()) {
        multi_log_printf("Sending dogfight stats!");
        multi_send_stats_to_all(STATS_DOGFIGHT_KILLS);
    }
    multi_log_printf("After dogfight stats!");
}

// Three uses share one packet. With a player given, only that player is told and no statistics go
// along. Without one, a client asks its server to end the game, while the server sends the final
// statistics first and then tells everyone; in the other order a client could open its debriefing
// on its own old figures.
void multi_send_endgame(net_player *pl)
{
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    // The packet is its type byte alone, so no writer is needed.
    const ubyte data[1] = {END_GAME};
    if (pl) {
        multi_send_reliable(pl, data, 1);
        return;
    }
    if (!multi_is_server()) {
        multi_send_reliable(local_net_player, data, 1);
        return;
    }
    send_final_stats();
    multi_broadcast_reliable(data, 1, nullptr);
}

// On the server this packet is a request, granted only if multi_may_end_mission accepts the
// sender; an unknown sender is ignored. On a client it is an order to leave the mission.
void multi_handle_endgame(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    multi_log_printf("Receiving endgame packet");
    if (multi_is_server()) {
        const net_player *from = sender_of(hinfo);
        if (from && multi_may_end_mission(from)) {
            multi_handle_endgame_request();
        }
        return;
    }
    // A client still joining does not go to a debriefing: it quits the game with a notice instead.
    if (local_net_player && (local_net_player->flags & NPF_INGAME_JOIN)) {
        multi_request_quit(0, NOTIFY_ENDED_WHILE_JOINING, -1, -1);
        return;
    }
    // The stacked screens are closed before the state is read, so the test below sees the screen
    // that remains and not one lying on top of it.
    multi_close_stacked_screens();
    const int state = gameseq_get_state();
    // A client already in a debriefing stays there, so a repeated END_GAME does not start it over.
    if (state != GS_STATE_DEBRIEF && state != GS_STATE_MULTI_DOGFIGHT_DEBRIEF) {
        multi_leave_mission_for_debrief();
    }
}

void send_force_end_mission()
{
    if (!game_is_multiplayer() || !local_net_player || !multi_is_server()) {
        return;
    }
    // The mission's own end is an end of the game too: the statistics go
    // first, as before END_GAME.
    send_final_stats();
    const ubyte data[1] = {FORCE_END_MISSION};
    multi_broadcast_reliable(data, 1, nullptr);
}

void multi_handle_force_end_mission(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    multi_packet_done(r, hinfo);
    multi_log_printf("Receiving force end mission packet");
    // The mission's own game type picks the debriefing here, not the netgame flags that
    // dogfight_game() reads. The handler only posts the event; the change of state follows when
    // the game sequence takes it up.
    if (game_is_multiplayer() && (Mission_info.game_type & MISSION_TYPE_MULTI_DOGFIGHT)) {
        gameseq_post_event(GS_EVENT_MULTI_DOGFIGHT_DEBRIEF);
    } else {
        gameseq_post_event(GS_EVENT_DEBRIEF);
    }
}

// ---------------------------------------------------------------------------
// Debriefing stages and the statistics decision.

void send_debrief_stage(const int stage_counts[], const int stage_lists[][MAX_DEBRIEF_STAGES])
{
    if (!game_is_multiplayer() || !local_net_player || !multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, MAX_PACKET_SIZE);
    w.put_header(DEBRIEF_STAGE);
    // The number of lists is not in the packet. The receiver works it out from its own Num_teams,
    // so both ends must have the same mission loaded: three teams still send two lists, and none
    // sends one.
    const int teams = Num_teams >= 2 ? 2 : 1;
    for (int t = 0; t < teams; t++) {
        int count = stage_counts[t];
        // The receiver refuses a count above MAX_DEBRIEF_STAGES, so a larger one is cut here and a
        // negative one sent as 0.
        count = count < 0 ? 0 : count > MAX_DEBRIEF_STAGES ? MAX_DEBRIEF_STAGES : count;
        w.put_int(count);
        for (int i = 0; i < count; i++) {
            w.put_int(stage_lists[t][i]);
        }
    }
    if (!w.failed()) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    }
}

void multi_handle_debrief_stage(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int teams = Num_teams >= 2 ? 2 : 1;
    int counts[2] = {0, 0};
    int lists[2][MAX_DEBRIEF_STAGES];
    for (int t = 0; t < teams && !r.failed(); t++) {
        const int count = r.get_int();
        // A count may equal MAX_DEBRIEF_STAGES, hence the limit one higher: were the maximum 10, a
        // count of 10 passes and 11 ends the read. The test must come before the loop that fills
        // the fixed-size list.
        if (!r.check_index(count, MAX_DEBRIEF_STAGES + 1)) {
            break;
        }
        counts[t] = count;
        for (int i = 0; i < count && !r.failed(); i++) {
            const int stage = r.get_int();
            // A stage is an index, so here the limit itself is already out of range. One bad stage
            // spoils the packet, and the failed() test below then keeps all the lists from use.
            r.check_index(stage, MAX_DEBRIEF_STAGES);
            lists[t][i] = stage;
        }
    }
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    // Picks the list of the local player's team. A team with no list of its own takes the first:
    // in a game with one list, a player on team 1 gets list 0.
    int team = local_net_player ? local_net_player->team : 0;
    if (team < 0 || team >= teams) {
        team = 0;
    }
    // The debriefing keeps only the stages its team's record holds.
    debrief_set_multi_clients_stages(counts[team], lists[team]);
}

void send_stats_decision(int decision)
{
    if (!game_is_multiplayer() || !local_net_player) {
        return;
    }
    // The decision is brought down to 0 or 1, since the receiver accepts the statistics on exactly
    // 1.
    const ubyte data[2] = {STATS_DECISION, (ubyte)(decision ? 1 : 0)};
    send_both_ways(data, 2);
}

void multi_handle_stats_decision(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int decision = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    // Only the host decides: a server takes the decision from its host, a
    // client from its server.
    const net_player *from = sender_of(hinfo);
    if (multi_is_server()) {
        if (!from || !(from->flags & NPF_HOST)) {
            return;
        }
    } else if (!from || from != netgame.server) {
        return;
    }
    // A standalone server passes its host's decision on to the players and neither accepts nor
    // tosses anything itself. The clients then take it as coming from their server, which the test
    // above demands.
    if (game_is_standalone()) {
        const ubyte data[2] = {STATS_DECISION, (ubyte)(decision ? 1 : 0)};
        multi_broadcast_reliable(data, 2, nullptr);
        return;
    }
    if (decision == 1) {
        multi_debrief_stats_accept();
    } else {
        multi_debrief_stats_toss();
    }
}

// ---------------------------------------------------------------------------
// Goals, events and messages.

void send_mission_goal_status(int goal_index, int status, int valid)
{
    if (!game_is_multiplayer() || !local_net_player || !multi_is_server()) {
        return;
    }
    // The type byte and three ints make 13 bytes, so the small buffer is enough; it must grow with
    // any added field.
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(MISSION_GOAL_STATUS);
    w.put_int(goal_index);
    w.put_int(status);
    w.put_int(valid);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

void multi_handle_mission_goal_status(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int goal = r.get_int();
    r.check_index(goal, MAX_GOALS);
    const int status = r.get_int();
    const int valid = r.get_int();
    // A status of -1 marks a change of validity, so it skips the range test. Other statuses must
    // lie between 0 and GOAL_INCOMPLETE.
    if (status != -1) {
        r.check_index(status, GOAL_INCOMPLETE + 1);
    }
    multi_packet_done(r, hinfo);
    // A goal this mission does not have changes nothing.
    if (r.failed() || goal >= Num_goals) {
        return;
    }
    // One packet changes one thing: with status -1 only the validity is set, otherwise only the
    // status, and the valid value that came along is ignored.
    if (status == -1) {
        mission_goal_set_valid(goal, valid);
    } else {
        mission_goal_set_status(goal, status);
    }
}

void send_mission_event_status(int event_index)
{
    // The index is tested before Mission_events is read, and the receiver applies the same limit
    // with its own Num_mission_events.
    if (!game_is_multiplayer() || !local_net_player || !multi_is_server() || event_index < 0 ||
        event_index >= Num_mission_events) {
        return;
    }
    const mission_event &e = Mission_events[event_index];
    // The type byte, a two-byte index and four ints make 19 bytes.
    ubyte data[32];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(MISSION_EVENT_STATUS);
    w.put_ushort((ushort)event_index);
    w.put_int(e.flags);
    w.put_int(e.formula);
    w.put_int(e.result);
    w.put_int(e.count);
    multi_broadcast_reliable(data, w.length(), nullptr);
}

void multi_handle_mission_event_status(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int index = r.get_ushort();
    r.check_index(index, MAX_MISSION_EVENTS);
    const int flags = r.get_int();
    const int formula = r.get_int();
    const int result = r.get_int();
    const int count = r.get_int();
    multi_packet_done(r, hinfo);
    // An event this mission does not have changes nothing.
    if (r.failed() || index >= Num_mission_events) {
        return;
    }
    mission_event &e = Mission_events[index];
    // The old flags must be saved before the new ones overwrite them, because the wave-wait test
    // compares the two.
    const int old_flags = e.flags;
    e.flags = flags;
    e.formula = formula;
    e.result = result;
    e.count = count;
    // Acts only when the flag turns on. If it goes from clear to set, mission_event_set_wave_wait
    // runs once, after the event's fields are in place; a later packet with the flag still set
    // only updates the values.
    if (!(old_flags & EVENT_FLAG_WAVE_WAIT) && (flags & EVENT_FLAG_WAVE_WAIT)) {
        mission_event_set_wave_wait(index);
    }
}

// A target of -1 sends the message to everyone; otherwise target is a slot in net_players, and a
// slot that is out of range or not connected gets nothing. The team is not applied here: it
// travels along, and the receiver filters by it.
void send_mission_message(int msgnum, const char *who_from, int priority, int timing, int source, int builtin_type,
                          int target, int team)
{
    if (!game_is_multiplayer() || !local_net_player || !multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, MAX_PACKET_SIZE);
    w.put_header(MISSION_MESSAGE);
    w.put_int(msgnum);
    char name[MESSAGE_SENDER_ROOM];
    std::strncpy(name, who_from ? who_from : "", sizeof(name) - 1);
    // strncpy writes no terminator when the name fills its 32 characters, so the last byte is set
    // by hand. A null sender becomes an empty name.
    name[sizeof(name) - 1] = '\0';
    w.put_string(name);
    // Priority, timing and source have one byte each, so they must lie between 0 and 255 to arrive
    // unchanged.
    w.put_ubyte((ubyte)priority);
    w.put_ubyte((ubyte)timing);
    w.put_ubyte((ubyte)source);
    w.put_int(builtin_type);
    w.put_int(team);
    if (w.failed()) {
        return;
    }
    if (target == -1) {
        multi_broadcast_reliable(data, w.length(), nullptr);
    } else if (target >= 0 && target < MAX_NET_PLAYERS && (net_players[target].flags & NPF_CONNECTED)) {
        multi_send_reliable(&net_players[target], data, w.length());
    }
}

void multi_handle_mission_message(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int msgnum = r.get_int();
    char who_from[MESSAGE_SENDER_ROOM];
    r.get_string(who_from, MESSAGE_SENDER_ROOM);
    const int priority = r.get_ubyte();
    const int timing = r.get_ubyte();
    const int source = r.get_ubyte();
    const int builtin_type = r.get_int();
    const int team = r.get_int();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    // Only built-in messages in a team game are held back by team. A player on team 0 drops one
    // meant for team 1 but hears one with team -1; a negative builtin_type passes whatever the
    // team.
    if (builtin_type >= 0 && team_game() && local_net_player && team >= 0 && local_net_player->team != team) {
        return;
    }
    // A nonzero answer from the filter drops the message before it is queued.
    if (message_filter_multi(msgnum)) {
        return;
    }
    message_queue_add(msgnum, priority, timing, who_from, source, 0, 0, builtin_type);
}

// ---------------------------------------------------------------------------
// A remote ship's bank change.

void multi_handle_weapon_link_sync(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const ushort signature = r.get_ushort();
    // Kind 1 means a primary bank here and anything else a secondary one, whereas BANK_AMMO uses 0
    // for primary. The kind also selects the limit for the bank index below.
    const int kind = r.get_ubyte();
    const int bank = r.get_ubyte();
    r.check_index(bank, kind == 1 ? MAX_SHIP_PRIMARY_BANKS : MAX_SHIP_SECONDARY_BANKS);
    const int linked = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    object *objp = multi_object_by_netsig(signature);
    ship *shipp = objp ? ship_of_object(objp) : nullptr;
    // The local player's own ship is left alone, so an echo of an earlier change cannot undo the
    // bank just chosen on this machine.
    if (!shipp || objp == player_obj) {
        return;
    }
    ship_weapon &sw = shipp->weapons;
    if (kind == 1) {
        // The earlier limit is the size of the bank arrays; this one is what the ship really
        // carries. On a ship with two primary banks, bank 2 is ignored and its link flag stays as
        // it was.
        if (bank >= sw.num_primary_banks) {
            return;
        }
        sw.current_primary_bank = bank;
        shipp->flags = linked ? (shipp->flags | SHIP_PRIMARY_LINKED) : (shipp->flags & ~SHIP_PRIMARY_LINKED);
    } else {
        if (bank >= sw.num_secondary_banks) {
            return;
        }
        sw.current_secondary_bank = bank;
        // A nonzero value sets the dual-fire flag and zero clears it, with the ship's other flags
        // kept. Bank and flag change together, so the ship does not show a new bank with the old
        // link state.
        shipp->flags = linked ? (shipp->flags | SHIP_SECONDARY_DUAL_FIRE) : (shipp->flags & ~SHIP_SECONDARY_DUAL_FIRE);
    }
}
