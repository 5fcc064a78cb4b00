/*
 * Linked with --wrap, calls to the engine functions listed here arrive at the __wrap_ versions,
 * which share one static pointer to the living NetworkRecorder. Most of them append a line, an
 * operation name followed by chosen arguments, and then still run the engine's function. Operator
 * chat is logged without being passed on, two queries can return a preset answer and are not
 * logged, and two calls can be held back on request. With no recorder alive every wrapper simply
 * forwards. Tests read the lines back by operation name through texts() and count().
 */
#include "support/network_recorder.h"

#include "globalincs/pstypes.h"
#include "network/multi.h"
#include "object/object.h"

#include <cstdio>

// The wrapped functions, by their linker names (test/CMakeLists.txt lists
// the same names for --wrap): each __wrap_ is what the engine's callers
// reach, each __real_ the engine's own function.
extern "C" {
// The mangled name spells out the parameters: in _Z16chatbox_add_linePKcii, 16 is the length of
// the name, PKc is const char * and each i an int. A changed engine parameter list therefore needs
// a new name here, in the __wrap_ declaration and definition, and in the --wrap list. The return
// type is not part of the name, so the linker will not notice a mismatch there.
void __real__Z16chatbox_add_linePKcii(const char *text, int player_index, int with_sender);
void __real__Z24standalone_add_chat_textPKci(const char *text, int player_index);
int __real__Z19multi_count_playersv();
void __real__Z24multi_kick_player_reasoniii(int net_player_index, int ban, int reason);
void __real__Z35multi_campaign_send_mission_resultsv();
void __real__Z22send_mission_log_entryi(int entry_index);
void __real__Z18teamplay_add_scoreii(int points, int team);
void __real__Z29multi_observer_zoom_to_targetv();
void __real__Z23multi_send_player_statsP10net_playerii(net_player *pl, int sub_code, int unused);
void __real__Z24send_mission_goal_statusiii(int goal_index, int status, int valid);
void __real__Z25send_mission_event_statusi(int event_index);
void __real__Z20send_mission_messageiPKciiiiii(int msgnum, const char *who_from, int priority, int timing, int source,
                                               int builtin_type, int target, int team);
void __real__Z23send_new_client_detailsP10net_playeri(net_player *pl, int ingame);
void __real__Z16send_game_updateP10net_player(net_player *target);
void __real__Z25teamplay_send_team_updatev();
void __real__Z27multi_close_stacked_screensv();
void __real__Z31multi_reset_players_for_missionv();
void __real__Z26teamplay_assign_new_playerP10net_player(net_player *pl);
void __real__Z31multi_check_player_mission_fileiii(int player_id, int checksum, int length);
int __real__Z18multi_request_quitiiii(int prompt, int reason, int kind, int error);
int __real__Z18multi_quit_pendingv();
void __real__Z22multi_kick_by_callsignPKc(const char *callsign);
void __real__Z22pilot_info_popup_framei(int net_player_index);
void __real__Z34teamselect_assign_players_to_shipsv();

// These declarations give the definitions further down their C linkage. A definition without one
// would be mangled a second time, and the linker would not find it under the wrapped name.
void __wrap__Z16chatbox_add_linePKcii(const char *text, int player_index, int with_sender);
void __wrap__Z24standalone_add_chat_textPKci(const char *text, int player_index);
int __wrap__Z19multi_count_playersv();
void __wrap__Z24multi_kick_player_reasoniii(int net_player_index, int ban, int reason);
void __wrap__Z35multi_campaign_send_mission_resultsv();
void __wrap__Z22send_mission_log_entryi(int entry_index);
void __wrap__Z18teamplay_add_scoreii(int points, int team);
void __wrap__Z29multi_observer_zoom_to_targetv();
void __wrap__Z23multi_send_player_statsP10net_playerii(net_player *pl, int sub_code, int unused);
void __wrap__Z24send_mission_goal_statusiii(int goal_index, int status, int valid);
void __wrap__Z25send_mission_event_statusi(int event_index);
void __wrap__Z20send_mission_messageiPKciiiiii(int msgnum, const char *who_from, int priority, int timing, int source,
                                               int builtin_type, int target, int team);
void __wrap__Z23send_new_client_detailsP10net_playeri(net_player *pl, int ingame);
void __wrap__Z16send_game_updateP10net_player(net_player *target);
void __wrap__Z25teamplay_send_team_updatev();
void __wrap__Z27multi_close_stacked_screensv();
void __wrap__Z31multi_reset_players_for_missionv();
void __wrap__Z26teamplay_assign_new_playerP10net_player(net_player *pl);
void __wrap__Z31multi_check_player_mission_fileiii(int player_id, int checksum, int length);
int __wrap__Z18multi_request_quitiiii(int prompt, int reason, int kind, int error);
int __wrap__Z18multi_quit_pendingv();
void __wrap__Z22multi_kick_by_callsignPKc(const char *callsign);
void __wrap__Z22pilot_info_popup_framei(int net_player_index);
void __wrap__Z34teamselect_assign_players_to_shipsv();
}

namespace testutil {

// Null means nobody is recording. The pointer does not own the recorder.
NetworkRecorder *NetworkRecorder::current_ = nullptr;

// The wrappers are global functions outside the class, and this is their one way to current_ and
// calls_.
struct NetworkRecorderAccess {
    static NetworkRecorder *current() { return NetworkRecorder::current_; }
    // Does not check current_, so a wrapper must test current() before it logs.
    static void log(const std::string &call) { NetworkRecorder::current_->calls_.push_back(call); }
};

NetworkRecorder::NetworkRecorder()
{
    // One recorder at a time: a later one takes over the pointer, and the destructor of either
    // sets it to null, after which nothing is recorded.
    current_ = this;
}

NetworkRecorder::~NetworkRecorder()
{
    current_ = nullptr;
}

void NetworkRecorder::reset()
{
    // The recorder stays current after this. Setting both overrides to -1 hands the two queries
    // back to the engine, since 0 would count as an answer.
    calls_.clear();
    players = -1;
    quit_pending = -1;
    hold_pilot_info = false;
    hold_ship_assignment = false;
}

std::vector<std::string> NetworkRecorder::texts(const std::string &op) const
{
    // The space ends the operation name, so "kick" does not match "kick_callsign Bob". Calls
    // logged without arguments, such as "team_update", have no space and are not returned here;
    // count() does find them.
    const std::string prefix = op + " ";
    std::vector<std::string> out;
    for (const std::string &c : calls_) {
        // Matches at position 0 only, so asking for "chat" leaves out "operator_chat hello", while
        // "chat hello" gives "hello".
        if (c.rfind(prefix, 0) == 0) {
            out.push_back(c.substr(prefix.size()));
        }
    }
    return out;
}

std::vector<std::string> NetworkRecorder::chat_lines() const
{
    return texts("chat");
}

int NetworkRecorder::count(const std::string &op) const
{
    int n = 0;
    for (const std::string &c : calls_) {
        // The first test catches operations without arguments, the second those with them: "kick 2
        // 0 1" counts for "kick", "kick_callsign Bob" does not.
        if (c == op || c.rfind(op + " ", 0) == 0) {
            n++;
        }
    }
    return n;
}

}  // namespace testutil

using testutil::NetworkRecorderAccess;

void __wrap__Z16chatbox_add_linePKcii(const char *text, int player_index, int with_sender)
{
    // The chat box is real: the line is recorded and still reaches it (a
    // call from inside the chat box's own file may or may not come through
    // here, by how the build inlines it).
    if (NetworkRecorderAccess::current()) {
        // A std::string cannot be built from a null pointer, so null is logged as "(null)"; the
        // engine still gets the null itself. The player index and with_sender are passed on but
        // not logged.
        NetworkRecorderAccess::log(std::string("chat ") + (text ? text : "(null)"));
    }
    __real__Z16chatbox_add_linePKcii(text, player_index, with_sender);
}

void __wrap__Z24standalone_add_chat_textPKci(const char *text, int player_index)
{
    if (!NetworkRecorderAccess::current()) {
        __real__Z24standalone_add_chat_textPKci(text, player_index);
        return;
    }
    // Logged instead of run: while a recorder lives, the engine's function is not called, so the
    // text is seen only in the log.
    NetworkRecorderAccess::log(std::string("operator_chat ") + (text ? text : "(null)"));
}

int __wrap__Z19multi_count_playersv()
{
    testutil::NetworkRecorder *r = NetworkRecorderAccess::current();
    // Any value from 0 up replaces the engine's count, so players = 0 makes callers see an empty
    // game. The query leaves no line in the log.
    if (!r || r->players < 0) {
        return __real__Z19multi_count_playersv();
    }
    return r->players;
}

void __wrap__Z24multi_kick_player_reasoniii(int net_player_index, int ban, int reason)
{
    if (NetworkRecorderAccess::current()) {
        // The line is added before the engine's function runs, so wrapped calls made from inside
        // it appear after this one. Player 1 kicked without a ban for reason 3 reads "kick 1 0 3".
        NetworkRecorderAccess::log("kick " + std::to_string(net_player_index) + " " + std::to_string(ban) + " " +
                                   std::to_string(reason));
    }
    __real__Z24multi_kick_player_reasoniii(net_player_index, ban, reason);
}

void __wrap__Z35multi_campaign_send_mission_resultsv()
{
    if (!NetworkRecorderAccess::current()) {
        __real__Z35multi_campaign_send_mission_resultsv();
        return;
    }
    NetworkRecorderAccess::log("campaign_results");
    // Although the early return resembles the operator chat wrapper, the engine's function runs
    // here in both cases.
    __real__Z35multi_campaign_send_mission_resultsv();
}

void __wrap__Z22send_mission_log_entryi(int entry_index)
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("log_entry " + std::to_string(entry_index));
    }
    __real__Z22send_mission_log_entryi(entry_index);
}

void __wrap__Z24send_mission_goal_statusiii(int goal_index, int status, int valid)
{
    if (NetworkRecorderAccess::current()) {
        // The fields keep the order of the parameters: index, status, valid.
        NetworkRecorderAccess::log("goal_status " + std::to_string(goal_index) + " " + std::to_string(status) + " " +
                                   std::to_string(valid));
    }
    __real__Z24send_mission_goal_statusiii(goal_index, status, valid);
}

void __wrap__Z25send_mission_event_statusi(int event_index)
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("event_status " + std::to_string(event_index));
    }
    __real__Z25send_mission_event_statusi(event_index);
}

void __wrap__Z20send_mission_messageiPKciiiiii(int msgnum, const char *who_from, int priority, int timing, int source,
                                               int builtin_type, int target, int team)
{
    if (NetworkRecorderAccess::current()) {
        // Only the number, sender, target and team are logged; the other four arguments reach the
        // engine unrecorded. A sender's name may contain spaces, so target and team are best read
        // as the last two fields: "mission_message 7 Alpha 1 -1 0" has target -1 and team 0.
        NetworkRecorderAccess::log("mission_message " + std::to_string(msgnum) + " " +
                                   (who_from ? who_from : "(null)") + " " + std::to_string(target) + " " +
                                   std::to_string(team));
    }
    __real__Z20send_mission_messageiPKciiiiii(msgnum, who_from, priority, timing, source, builtin_type, target, team);
}

void __wrap__Z18teamplay_add_scoreii(int points, int team)
{
    if (NetworkRecorderAccess::current()) {
        // Points come before the team and keep their sign, so a loss of 5 for team 1 is
        // "team_score -5 1".
        NetworkRecorderAccess::log("team_score " + std::to_string(points) + " " + std::to_string(team));
    }
    __real__Z18teamplay_add_scoreii(points, team);
}

void __wrap__Z29multi_observer_zoom_to_targetv()
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("observer_zoom");
    }
    __real__Z29multi_observer_zoom_to_targetv();
}

void __wrap__Z23multi_send_player_statsP10net_playerii(net_player *pl, int sub_code, int unused)
{
    if (NetworkRecorderAccess::current()) {
        // Subtracting the array's start turns the pointer into an index, &net_players[3] into 3,
        // and null is logged as -1. The third argument is forwarded but left out of the line.
        const long index = pl ? (long)(pl - net_players) : -1;
        NetworkRecorderAccess::log("player_stats " + std::to_string(index) + " " + std::to_string(sub_code));
    }
    __real__Z23multi_send_player_statsP10net_playerii(pl, sub_code, unused);
}

// Net players are named by their index, -1 for null (everybody).
static std::string recorder_player(const net_player *pl)
{
    // The subtraction has a meaning only for pointers into net_players; a net_player held
    // elsewhere must not be passed.
    return std::to_string(pl ? (long)(pl - net_players) : -1L);
}

void __wrap__Z23send_new_client_detailsP10net_playeri(net_player *pl, int ingame)
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("new_client_details " + recorder_player(pl) + " " + std::to_string(ingame));
    }
    __real__Z23send_new_client_detailsP10net_playeri(pl, ingame);
}

void __wrap__Z16send_game_updateP10net_player(net_player *target)
{
    if (NetworkRecorderAccess::current()) {
        // A null target is logged as "game_update -1" and still forwarded as null.
        NetworkRecorderAccess::log("game_update " + recorder_player(target));
    }
    __real__Z16send_game_updateP10net_player(target);
}

void __wrap__Z25teamplay_send_team_updatev()
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("team_update");
    }
    __real__Z25teamplay_send_team_updatev();
}

void __wrap__Z27multi_close_stacked_screensv()
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("close_stacked_screens");
    }
    __real__Z27multi_close_stacked_screensv();
}

void __wrap__Z31multi_reset_players_for_missionv()
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("reset_players_for_mission");
    }
    __real__Z31multi_reset_players_for_missionv();
}

void __wrap__Z26teamplay_assign_new_playerP10net_player(net_player *pl)
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("team_new_player " + recorder_player(pl));
    }
    __real__Z26teamplay_assign_new_playerP10net_player(pl);
}

void __wrap__Z31multi_check_player_mission_fileiii(int player_id, int checksum, int length)
{
    if (NetworkRecorderAccess::current()) {
        // The checksum is printed as a signed int, so one with its top bit set appears negative:
        // 0xFFFFFFFF reads "-1". An expected line has to be built from an int as well.
        NetworkRecorderAccess::log("mission_file_check " + std::to_string(player_id) + " " +
                                   std::to_string(checksum) + " " + std::to_string(length));
    }
    __real__Z31multi_check_player_mission_fileiii(player_id, checksum, length);
}

int __wrap__Z18multi_request_quitiiii(int prompt, int reason, int kind, int error)
{
    if (NetworkRecorderAccess::current()) {
        NetworkRecorderAccess::log("request_quit " + std::to_string(prompt) + " " + std::to_string(reason) + " " +
                                   std::to_string(kind) + " " + std::to_string(error));
    }
    // The request really reaches the engine and its result goes back to the caller, so a test that
    // records one must also deal with the quit state it may leave.
    return __real__Z18multi_request_quitiiii(prompt, reason, kind, error);
}

int __wrap__Z18multi_quit_pendingv()
{
    testutil::NetworkRecorder *r = NetworkRecorderAccess::current();
    // A preset answer wins even after a request_quit that went through to the engine: with
    // quit_pending at 0, callers are told 0 whatever the engine holds. Only a negative value asks
    // the engine.
    if (!r || r->quit_pending < 0) {
        return __real__Z18multi_quit_pendingv();
    }
    return r->quit_pending;
}

void __wrap__Z22multi_kick_by_callsignPKc(const char *callsign)
{
    if (NetworkRecorderAccess::current()) {
        // The callsign is the last thing on the line, so texts("kick_callsign") returns it whole
        // even when it contains spaces.
        NetworkRecorderAccess::log(std::string("kick_callsign ") + (callsign ? callsign : "(null)"));
    }
    __real__Z22multi_kick_by_callsignPKc(callsign);
}

void __wrap__Z22pilot_info_popup_framei(int net_player_index)
{
    // The popup runs a loop of its own: a recorder that asks for it only
    // logs the call.
    testutil::NetworkRecorder *r = NetworkRecorderAccess::current();
    if (r && r->hold_pilot_info) {
        // Logged only when held back. With the flag off the popup runs and leaves no line, so a
        // count of 0 does not show that it was not called.
        NetworkRecorderAccess::log("pilot_info " + std::to_string(net_player_index));
        return;
    }
    __real__Z22pilot_info_popup_framei(net_player_index);
}

void __wrap__Z34teamselect_assign_players_to_shipsv()
{
    testutil::NetworkRecorder *r = NetworkRecorderAccess::current();
    // As with the popup, the line is written only when the call is held back. The ships then keep
    // the assignment they had, and a test that needs players in ships must set them itself.
    if (r && r->hold_ship_assignment) {
        NetworkRecorderAccess::log("assign_players_to_ships");
        return;
    }
    __real__Z34teamselect_assign_players_to_shipsv();
}
