// The multiplayer campaign: the server's campaign steps around the create
// game screen, the mission sync and the debriefing, and the two campaign
// packets that keep the clients' copy of the campaign.

#include "network/multi_campaign.h"

#include "gamesequence/gamesequence.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "popup/popup.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <algorithm>
#include <cstring>

namespace {

// Each packet built below carries this type in its header and a sub-code byte right after it;
// multi_campaign_process_packet chooses the reader by that sub-code.
const ubyte CAMPAIGN_UPDATE = 0xA7;

// Room of a mission file name on the wire and in the records.
const int NAME_ROOM = NETGAME_NAME_LEN + 1;
// The byte that says "no next mission".
const int NO_MISSION = 0xFF;

// Both tables hold one byte per class, so their size in bytes is also the number of classes. The
// pool sender and the pool reader use the same two limits, which keeps a class number from the
// wire inside the tables.
const int SHIP_ALLOWED_COUNT = (int)sizeof(Campaign.ships_allowed);
const int WEAPON_ALLOWED_COUNT = (int)sizeof(Campaign.weapons_allowed);

// Tests against the campaign's own count and against the array's size, because on a client the
// count is a number that came in a packet. An index of -1, which stands for no mission, is refused
// too, so callers use this as the test for the campaign's end.
bool mission_index_held(int index)
{
    return index >= 0 && index < Campaign.num_missions && index < MAX_CAMPAIGN_MISSIONS;
}

// A null player means everybody.
void send_to(net_player *pl, const ubyte *data, int length)
{
    if (pl) {
        multi_send_reliable(pl, data, length);
    } else {
        multi_broadcast_reliable(data, length, nullptr);
    }
}

// The campaign's current mission becomes the one to load, and the standalone
// server's display shows it.
void take_current_mission()
{
    const int cur = Campaign.current_mission;
    // An index that is not held, or a mission without a name, gives an empty name. It is copied
    // over both names below, so neither keeps the name of an earlier mission.
    const char *name = mission_index_held(cur) && Campaign.missions[cur].name ? Campaign.missions[cur].name : "";
    SAFE_STRCPY(Current_mission_filename, name);
    SAFE_STRCPY(netgame.mission_name, name);
    if (game_is_standalone()) {
        standalone_campaign_update(netgame.mission_name, netgame.campaign_name);
    }
}

// ---------------------------------------------------------------------------
// The client's campaign record.

campaign_stored_goal *new_entries(int count)
{
    // A mission without goals or events has a null array and a count of 0. Loops over the entries
    // are bounded by that count and so never touch the null pointer.
    if (count <= 0) {
        return nullptr;
    }
    const size_t bytes = sizeof(campaign_stored_goal) * (size_t)count;
    campaign_stored_goal *entries = (campaign_stored_goal *)mem_alloc(bytes);
    // The entries start with empty names and status 0, because the packets that fill in states and
    // names may reach just some of them, or come later.
    std::memset(entries, 0, bytes);
    return entries;
}

// A mission's goal and event arrays, allocated anew with these counts.
void renew_results(campaign_mission &cm, int goals, int events)
{
    // Frees the old arrays before allocating, so a pointer to an entry taken before this call is
    // no longer valid after it. Counts and arrays change together: code that indexes by num_goals
    // or num_events relies on the array having that many entries.
    cm.goals = (campaign_stored_goal *)mem_free(cm.goals);
    cm.events = (campaign_stored_goal *)mem_free(cm.events);
    cm.num_goals = goals;
    cm.goals = new_entries(goals);
    cm.num_events = events;
    cm.events = new_entries(events);
}

// A new mission list: the whole record cleared (or only its missions), the
// campaign bit set and the count stored.
void begin_mission_list(int count, bool whole_record)
{
    mission_campaign_clear();
    if (whole_record) {
        mission_campaign_init();
    }
    // The mode bit and the count are set after the clearing calls, so nothing those calls reset
    // can undo them. process_mission_list later checks both to recognise the continuation of a
    // list.
    game_mode |= GM_CAMPAIGN_MODE;
    Campaign.num_missions = count;
}

// The index must have been checked by the caller. The record owns its own copy of the name; as the
// old one is freed first, the argument must not point at the name already stored there.
void store_mission_name(int index, const char *name)
{
    campaign_mission &cm = Campaign.missions[index];
    mem_free(cm.name);
    cm.name = mem_strdup(name);
}

// Names of the goals and events of the mission loaded here, for the entries
// that both have.
void copy_loaded_names(campaign_mission &cm)
{
    // The smallest of the record's count, the loaded mission's count and the table size, and at
    // least 0. With 5 goals in the record and 3 in the loaded mission, entries 0 to 2 get names
    // and entries 3 and 4 keep what they had.
    const int goals = std::min(cm.num_goals, std::max(0, std::min(Num_goals, MAX_GOALS)));
    for (int i = 0; i < goals; i++) {
        SAFE_STRCPY(cm.goals[i].name, Mission_goals[i].name);
    }
    const int events = std::min(cm.num_events, std::max(0, std::min(Num_mission_events, MAX_MISSION_EVENTS)));
    for (int i = 0; i < events; i++) {
        SAFE_STRCPY(cm.events[i].name, Mission_events[i].name);
    }
}

// This machine says it has what the server sent.
void acknowledge(int state)
{
    // The new state has to be in the entry before the update is sent. Callers have already made
    // sure that local_net_player is not null.
    local_net_player->state = state;
    send_netplayer_update(nullptr);
}

// ---------------------------------------------------------------------------
// CAMPAIGN_UPDATE sub-codes.

void process_pool(packet_reader &r, packet_header_info *hinfo)
{
    // Counts and class numbers are read into local buffers first and the campaign is changed only
    // after the whole packet has passed its checks, so a malformed packet leaves the old pool in
    // place.
    ubyte ships[256], weapons[256];
    int ship_count = 0, weapon_count = 0;
    const int is_campaign = r.get_ubyte();
    if (is_campaign == 1) {
        ship_count = r.get_ubyte();
        // A count may equal the table size, when each class is allowed, hence the + 1; a class
        // number may not, so the check in the loop goes without it.
        r.check_index(ship_count, SHIP_ALLOWED_COUNT + 1);
        for (int i = 0; i < ship_count && !r.failed(); i++) {
            ships[i] = r.get_ubyte();
            r.check_index(ships[i], SHIP_ALLOWED_COUNT);
        }
        weapon_count = r.get_ubyte();
        r.check_index(weapon_count, WEAPON_ALLOWED_COUNT + 1);
        for (int i = 0; i < weapon_count && !r.failed(); i++) {
            weapons[i] = r.get_ubyte();
            r.check_index(weapons[i], WEAPON_ALLOWED_COUNT);
        }
    } else {
        // The leading byte may be 0 or 1 only; any other value fails the packet.
        r.check_index(is_campaign, 1);
    }
    multi_packet_done(r, hinfo);
    // The server's own tables are the source of the pool, so a server reads the packet to its end
    // but does not apply it.
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    if (is_campaign == 1) {
        // The packet lists just the allowed classes, so the tables are cleared first; otherwise a
        // class from an earlier pool would stay allowed.
        std::memset(Campaign.ships_allowed, 0, sizeof(Campaign.ships_allowed));
        std::memset(Campaign.weapons_allowed, 0, sizeof(Campaign.weapons_allowed));
        for (int i = 0; i < ship_count; i++) {
            Campaign.ships_allowed[ships[i]] = 1;
        }
        for (int i = 0; i < weapon_count; i++) {
            Campaign.weapons_allowed[weapons[i]] = 1;
        }
    } else {
        // Outside a campaign each class that exists is allowed. The class counts are clamped to
        // the tables' sizes, and entries past the last class are left as they were.
        std::fill_n(Campaign.ships_allowed, std::max(0, std::min(Num_ship_classes, SHIP_ALLOWED_COUNT)), (ubyte)1);
        std::fill_n(Campaign.weapons_allowed, std::max(0, std::min(Num_weapon_types, WEAPON_ALLOWED_COUNT)),
                    (ubyte)1);
    }
    acknowledge(NETPLAYER_STATE_CPOOL_ACK);
}

// The packet carries nothing after its sub-code. A client shows the notice first and then asks to
// leave the game.
void process_done(packet_reader &r, packet_header_info *hinfo)
{
    multi_packet_done(r, hinfo);
    if (!local_net_player || multi_is_server()) {
        return;
    }
    popup_notice("%s", XSTR("The Campaign Is Complete. Thank You For Playing", 643));
    multi_request_quit(0, -1, -1, -1);
}

// Mission results: mission, next (0xFF none), file name, goal count, event
// count, then the first goal and the goal states of this packet, the first
// event and the event states of this packet. The packet whose first goal
// and first event are both 0 opens the results; the others continue them.
void process_mission_results(packet_reader &r, packet_header_info *hinfo)
{
    const int mission = r.get_ubyte();
    r.check_index(mission, MAX_CAMPAIGN_MISSIONS);
    const int next = r.get_ubyte();
    // NO_MISSION lies outside the index range on purpose, so it has to bypass the check.
    if (next != NO_MISSION) {
        r.check_index(next, MAX_CAMPAIGN_MISSIONS);
    }
    char name[NAME_ROOM];
    r.get_string(name, sizeof(name));
    const int goals = r.get_ubyte();
    const int events = r.get_ubyte();
    // Each count is a single byte, at most 255, so 256 entries hold whatever a packet can
    // announce.
    ubyte goal_states[256], event_states[256];
    const int first_goal = r.get_ubyte();
    const int goals_here = r.get_ubyte();
    // The + 1 lets a packet start at the very end with nothing to add. With 30 goals all sent
    // earlier, a packet that only continues the events says first 30, here 0, and 30 is still
    // below 31.
    r.check_index(first_goal + goals_here, goals + 1);
    r.get_bytes(goal_states, r.failed() ? 0 : goals_here);
    const int first_event = r.get_ubyte();
    const int events_here = r.get_ubyte();
    r.check_index(first_event + events_here, events + 1);
    r.get_bytes(event_states, r.failed() ? 0 : events_here);
    multi_packet_done(r, hinfo);
    // The earlier checks kept the indices inside the array; this one compares them with the
    // mission list this client holds. Results that arrive before the list are therefore dropped.
    if (r.failed() || !local_net_player || multi_is_server() || !mission_index_held(mission) ||
        (next != NO_MISSION && !mission_index_held(next))) {
        return;
    }
    campaign_mission &cm = Campaign.missions[mission];
    if (first_goal == 0 && first_event == 0) {
        store_mission_name(mission, name);
        renew_results(cm, goals, events);
        // The client steps forward with the opening packet: the mission just flown becomes the
        // previous one and the announced one the current one, or -1 at the campaign's end.
        // Continuation packets are then recognised by prev_mission.
        Campaign.prev_mission = mission;
        Campaign.current_mission = next == NO_MISSION ? -1 : next;
    } else if (cm.num_goals != goals || cm.num_events != events || Campaign.prev_mission != mission) {
        // A continuation of results this machine did not open.
        return;
    }
    for (int i = 0; i < goals_here; i++) {
        // States travel as unsigned bytes, and the cast restores the sign: a status of -1 is sent
        // as 255 and becomes -1 again.
        cm.goals[first_goal + i].status = (sbyte)goal_states[i];
    }
    for (int i = 0; i < events_here; i++) {
        cm.events[first_event + i].status = (sbyte)event_states[i];
    }
    // The packet has states but no goal or event names. They are taken by position from the
    // mission loaded on this machine, so that must still be the mission the results belong to.
    copy_loaded_names(cm);
}

// Mission list: the campaign's mission count, the index of this packet's
// first name and its number of names, then the names. The packet of the
// first name opens a new list.
void process_mission_list(packet_reader &r, packet_header_info *hinfo)
{
    char names[MAX_CAMPAIGN_MISSIONS][NAME_ROOM];
    const int count = r.get_int();
    r.check_index(count, MAX_CAMPAIGN_MISSIONS + 1);
    const int first = r.get_ubyte();
    const int here = r.get_ubyte();
    // Together with the check on the count this keeps the number of names here within the names
    // array; after a failed check the loop below does not run.
    r.check_index(first + here, count + 1);
    for (int i = 0; i < here && !r.failed(); i++) {
        r.get_string(names[i], NAME_ROOM);
    }
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    // An empty list also arrives as a packet with first 0 and so resets the record. A later packet
    // must match the count and find campaign mode on, which shows that the opening packet was
    // applied.
    if (first == 0) {
        begin_mission_list(count, true);
    } else if (Campaign.num_missions != count || !game_is_campaign_mode()) {
        return;
    }
    for (int i = 0; i < here; i++) {
        store_mission_name(first + i, names[i]);
    }
}

// ---------------------------------------------------------------------------
// Senders' pieces.

// A packet's writer with its CAMPAIGN_UPDATE header.
packet_writer campaign_packet(ubyte *data, int sub_code)
{
    // The writer works in the caller's buffer, which must have room for MAX_PACKET_SIZE bytes and
    // outlive it. The caller goes on writing after the sub-code.
    packet_writer w(data, MAX_PACKET_SIZE);
    w.put_header(CAMPAIGN_UPDATE);
    w.put_ubyte((ubyte)sub_code);
    return w;
}

// A campaign mission's name as it goes on the wire (cut to its room).
void wire_name(char out[NAME_ROOM], int index)
{
    const char *name = Campaign.missions[index].name;
    engine_strlcpy(out, name ? name : "", NAME_ROOM);
}

}  // namespace

// ---------------------------------------------------------------------------
// The server's steps.

void multi_campaign_start(const char *filename)
{
    // These fields and the mode bit are set on clients as well; the server alone loads the
    // campaign and sends the list.
    netgame.campaign_mode = 1;
    SAFE_STRCPY(netgame.campaign_name, filename ? filename : "");
    game_mode |= GM_CAMPAIGN_MODE;
    if (!multi_is_server()) {
        return;
    }
    // Both calls return 0 on success. If loading fails, the advance is not tried.
    if (mission_campaign_load(netgame.campaign_name, nullptr, 1) != 0 || mission_campaign_advance() != 0) {
        // The mission to load stays empty: its load fails and the game ends.
        multi_log_printf("Campaign %s could not be started", netgame.campaign_name);
    }
    take_current_mission();
    mission_info info;
    if (Current_mission_filename[0] && mission_read_info(Current_mission_filename, &info) == 0) {
        // The respawn count comes from the first mission's file; if that cannot be read, the value
        // already in the netgame stays.
        netgame.respawn = info.respawn_count;
    }
    multi_log_printf("Campaign %s starts with mission %s", netgame.campaign_name, netgame.mission_name);
    multi_campaign_send_mission_list(nullptr);
}

// After the last mission the current index is no longer a held one. The file names then keep the
// finished mission, and multi_campaign_do_debrief recognises the end by testing the index again.
void multi_campaign_next_mission()
{
    multi_reset_players_for_mission();
    mission_campaign_mission_over(1);
    if (mission_index_held(Campaign.current_mission)) {
        take_current_mission();
    }
}

// Choice 1 moves on to the next mission, while choice 2 leaves the campaign where it is, so the
// same mission is flown again. Anything else, a client's call or a campaign without a current
// mission changes nothing.
void multi_campaign_do_debrief(int choice)
{
    if (!multi_is_server() || !mission_index_held(Campaign.current_mission) || (choice != 1 && choice != 2)) {
        return;
    }
    if (choice == 1) {
        multi_campaign_next_mission();
        if (!mission_index_held(Campaign.current_mission)) {
            multi_log_printf("Campaign %s is complete", netgame.campaign_name);
            // The campaign is over: the netgame goes back to forming and the players are told
            // before this machine changes its own screen.
            netgame.state = NETGAME_STATE_FORMING;
            send_game_update(nullptr);
            gameseq_post_event(game_is_standalone() ? GS_EVENT_STANDALONE_MAIN : GS_EVENT_MULTI_HOST_SETUP);
            multi_clear_state_timers();
            return;
        }
    }
    netgame.state = NETGAME_STATE_MISSION_SYNC;
    send_game_update(nullptr);
    // The mode is set before the sync state is requested, so the sync step finds it when it
    // begins.
    multi_sync_mode = MULTI_SYNC_PRE_BRIEFING;
    gameseq_post_event(GS_EVENT_MULTI_MISSION_SYNC);
    multi_clear_state_timers();
}

// ---------------------------------------------------------------------------
// Senders.

void multi_campaign_send_pool()
{
    if (!multi_is_server()) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w = campaign_packet(data, MULTI_CAMPAIGN_POOL);
    if (game_is_campaign_mode()) {
        // The byte 1 announces the two lists that follow; the 0 in the other branch stands alone
        // and makes the clients allow each existing class.
        w.put_ubyte(1);
        const ubyte *const lists[2] = {Campaign.ships_allowed, Campaign.weapons_allowed};
        const int sizes[2] = {SHIP_ALLOWED_COUNT, WEAPON_ALLOWED_COUNT};
        for (int l = 0; l < 2; l++) {
            // The count has to come before the class numbers, so the table is gone through twice.
            // With classes 0, 4 and 7 allowed, the bytes are 3, 0, 4, 7.
            w.put_ubyte((ubyte)std::count_if(lists[l], lists[l] + sizes[l], [](ubyte b) { return b != 0; }));
            for (int cls = 0; cls < sizes[l]; cls++) {
                if (lists[l][cls]) {
                    w.put_ubyte((ubyte)cls);
                }
            }
        }
    } else {
        w.put_ubyte(0);
    }
    // If the lists did not fit, nothing is sent rather than a cut packet.
    if (w.failed()) {
        return;
    }
    multi_log_printf("Sending CAMPAIGN_UPDATE pool");
    multi_broadcast_reliable(data, w.length(), nullptr);
    multi_common_add_text(XSTR("Campaign ship/weapon pool\n", 644), 1);
}

void multi_campaign_send_mission_list(net_player *pl)
{
    if (!multi_is_server()) {
        return;
    }
    const int count = std::max(0, std::min(Campaign.num_missions, MAX_CAMPAIGN_MISSIONS));
    int first = 0;
    // The body runs at least once, so an empty campaign still sends one packet, which clears the
    // clients' lists. If 20 of 30 names fit, the packets say count 30, first 0, here 20 and then
    // count 30, first 20, here 10.
    do {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w = campaign_packet(data, MULTI_CAMPAIGN_MISSION_LIST);
        w.put_int(count);
        w.put_ubyte((ubyte)first);
        // How many names fit is known only after writing them, so a 0 holds the place and the real
        // number is written over it before sending.
        const int here_at = w.length();
        w.put_ubyte(0);
        int here = 0;
        char name[NAME_ROOM];
        while (first + here < count) {
            wire_name(name, first + here);
            // Asks for room before writing, since a string that does not fit would fail the whole
            // packet. wire_name cuts names to 32 characters, so a new packet has room for at least
            // one and the outer loop moves on.
            if (w.length() + 4 + (int)std::strlen(name) > MAX_PACKET_SIZE) {
                break;
            }
            w.put_string(name);
            here++;
        }
        if (w.failed()) {
            return;
        }
        data[here_at] = (ubyte)here;
        multi_log_printf("Sending CAMPAIGN_UPDATE mission list from %d, %d missions", first, here);
        send_to(pl, data, w.length());
        first += here;
    } while (first < count);
}

void multi_campaign_send_mission_results()
{
    // The results are those of the current mission, so this has to run before
    // multi_campaign_next_mission moves the campaign on.
    const int cur = Campaign.current_mission;
    if (!multi_is_server() || !mission_index_held(cur)) {
        return;
    }
    const campaign_mission &cm = Campaign.missions[cur];
    // Counts and positions travel as single bytes, so entries past the 255th are not sent.
    const int goals = std::max(0, std::min(cm.num_goals, 255));
    const int events = std::max(0, std::min(cm.num_events, 255));
    const int next = mission_index_held(Campaign.next_mission) ? Campaign.next_mission : NO_MISSION;
    char name[NAME_ROOM];
    wire_name(name, cur);
    int goal_at = 0, event_at = 0;
    // A mission without goals or events still sends one packet; the clients need it to learn the
    // previous and the next mission.
    do {
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w = campaign_packet(data, MULTI_CAMPAIGN_MISSION_RESULTS);
        w.put_ubyte((ubyte)cur);
        w.put_ubyte((ubyte)next);
        w.put_string(name);
        w.put_ubyte((ubyte)goals);
        w.put_ubyte((ubyte)events);
        // The four first-and-count bytes, then as many states as fit.
        int room = MAX_PACKET_SIZE - w.length() - 4;
        // Goals fill the packet first and events take what is left. With room for 100 states, 30
        // goals and 90 events, the first packet has 30 goals and 70 events; the second starts at
        // goal 30 with none and at event 70 with 20.
        const int goals_here = std::min(goals - goal_at, room);
        room -= goals_here;
        const int events_here = std::min(events - event_at, room);
        w.put_ubyte((ubyte)goal_at);
        w.put_ubyte((ubyte)goals_here);
        for (int i = 0; i < goals_here; i++) {
            w.put_ubyte((ubyte)cm.goals[goal_at + i].status);
        }
        w.put_ubyte((ubyte)event_at);
        w.put_ubyte((ubyte)events_here);
        for (int i = 0; i < events_here; i++) {
            w.put_ubyte((ubyte)cm.events[event_at + i].status);
        }
        if (w.failed()) {
            return;
        }
        multi_log_printf("Sending CAMPAIGN_UPDATE mission results of %s", name);
        multi_broadcast_reliable(data, w.length(), nullptr);
        goal_at += goals_here;
        event_at += events_here;
    } while (goal_at < goals || event_at < events);
}

// ---------------------------------------------------------------------------
// Handlers.

void multi_campaign_process_packet(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    // The sub-code is consumed here, so each reader below goes on with the byte after it.
    switch (r.get_ubyte()) {
    case MULTI_CAMPAIGN_POOL:
        process_pool(r, hinfo);
        break;
    case MULTI_CAMPAIGN_DONE:
        process_done(r, hinfo);
        break;
    case MULTI_CAMPAIGN_MISSION_RESULTS:
        process_mission_results(r, hinfo);
        break;
    case MULTI_CAMPAIGN_MISSION_LIST:
        process_mission_list(r, hinfo);
        break;
    default:
        // An unknown sub-code changes nothing, but the packet is still finished.
        multi_packet_done(r, hinfo);
        break;
    }
}

void multi_campaign_process_update_mission(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sub_code = r.get_ubyte();
    // Decided once for all sub-codes. Each case still reads its data to the end and finishes the
    // packet, even when nothing is applied.
    const bool apply = local_net_player && !multi_is_server();
    switch (sub_code) {
    case 1: {  // the mission list
        char names[MAX_CAMPAIGN_MISSIONS][NAME_ROOM];
        const int count = r.get_int();
        r.check_index(count, MAX_CAMPAIGN_MISSIONS + 1);
        for (int i = 0; i < count && !r.failed(); i++) {
            r.get_string(names[i], NAME_ROOM);
        }
        multi_packet_done(r, hinfo);
        if (r.failed() || !apply) {
            return;
        }
        // Unlike a list from process_mission_list, this one comes whole in a single packet and
        // skips the set-up of the full record.
        begin_mission_list(count, false);
        for (int i = 0; i < count; i++) {
            store_mission_name(i, names[i]);
        }
        return;
    }
    case 2: {  // one mission's goal and event states
        ubyte goal_states[256], event_states[256];
        const int mission = r.get_int();
        r.check_index(mission, MAX_CAMPAIGN_MISSIONS);
        const int goals = r.get_ubyte();
        r.get_bytes(goal_states, r.failed() ? 0 : goals);
        const int events = r.get_ubyte();
        r.get_bytes(event_states, r.failed() ? 0 : events);
        multi_packet_done(r, hinfo);
        if (r.failed() || !apply || !mission_index_held(mission)) {
            return;
        }
        campaign_mission &cm = Campaign.missions[mission];
        // The new arrays have empty names, so names sent with sub-codes 3 and 4 last only if they
        // arrive after these states. This call also makes the room those two need.
        renew_results(cm, goals, events);
        for (int i = 0; i < goals; i++) {
            cm.goals[i].status = (sbyte)goal_states[i];
        }
        for (int i = 0; i < events; i++) {
            cm.events[i].status = (sbyte)event_states[i];
        }
        return;
    }
    case 3:    // goal names
    case 4: {  // event names
        const int mission = r.get_int();
        r.check_index(mission, MAX_CAMPAIGN_MISSIONS);
        const int count = r.get_ubyte();
        const int first = r.get_ubyte();
        char names[256][sizeof(campaign_stored_goal::name)];
        for (int i = 0; i < count && !r.failed(); i++) {
            r.get_string(names[i], sizeof(names[i]));
        }
        multi_packet_done(r, hinfo);
        if (r.failed() || !apply || !mission_index_held(mission)) {
            return;
        }
        campaign_mission &cm = Campaign.missions[mission];
        // One reader serves both kinds of names; the sub-code selects the array together with its
        // own count.
        campaign_stored_goal *entries = sub_code == 3 ? cm.goals : cm.events;
        const int held = sub_code == 3 ? cm.num_goals : cm.num_events;
        // Only entries the mission was given room for take a name.
        for (int i = 0; i < count && first + i < held; i++) {
            SAFE_STRCPY(entries[first + i].name, names[i]);
        }
        return;
    }
    // Carries no data; a client answers it by reporting that it has the campaign information.
    case 5:
        multi_packet_done(r, hinfo);
        if (apply) {
            acknowledge(NETPLAYER_STATE_CAMPAIGN_INFO_ACK);
        }
        return;
    default:
        multi_packet_done(r, hinfo);
        return;
    }
}
