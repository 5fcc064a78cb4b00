// A recorder for the calls that the screens and the mission language make
// into the multiplayer services (whose owners may still be placeholders): the
// lines a chat line reaches (the chat box, the standalone server's operator
// window), the debriefing's packets, the forced mission end, the beam, turret and EMP notices, the mission's log
// entries, goal and event states and messages sent to the clients, the
// team scores, the observer zoom, and the
// new-client details, game update and team update of an accepted
// connection, and the requests to leave a netgame. The engine_tests program is linked with the linker's --wrap on
// these functions (test/CMakeLists.txt): while a recorder exists, each call
// is logged and answered with the replies it was given; without one, the
// calls go to the engine's own functions unchanged. One at a time.
#ifndef TEST_SUPPORT_NETWORK_RECORDER_H
#define TEST_SUPPORT_NETWORK_RECORDER_H

#include <string>
#include <vector>

namespace testutil {

class NetworkRecorder {
public:
    NetworkRecorder();
    ~NetworkRecorder();
    NetworkRecorder(const NetworkRecorder &) = delete;
    NetworkRecorder &operator=(const NetworkRecorder &) = delete;

    // Every call in order, as "name arguments" ("chat <text>" for a
    // chat-box line,
    // "operator_chat <text>" for the operator window's,
    // "campaign_results", "log_entry count",
    // "goal_status goal status valid", "event_status event",
    // "mission_message number sender target team", "team_score points
    // team", "observer_zoom", "player_stats
    // net-player-index sub-code", "new_client_details net-player-index
    // ingame", "game_update net-player-index" (-1 everybody),
    // "team_update", "team_new_player net-player-index",
    // "close_stacked_screens", "reset_players_for_mission", "mission_file_check
    // player-id checksum length", "request_quit prompt reason kind error",
    // "kick net-player-index ban reason", the console's "kick_callsign
    // <callsign>", "pilot_info net-player-index" for the pilot
    // information popup while hold_pilot_info is set,
    // "assign_players_to_ships" while hold_ship_assignment is set; floats to
    // one decimal place).
    const std::vector<std::string> &calls() const { return calls_; }
    // The text of every chat-box line shown, in order.
    std::vector<std::string> chat_lines() const;
    // The arguments of every call whose name is op, in order.
    std::vector<std::string> texts(const std::string &op) const;
    // The calls whose name is op.
    int count(const std::string &op) const;
    void clear() { calls_.clear(); }
    // clear() and the replies back to their defaults.
    void reset();

    // Replies. multi_count_players answers players (the engine's own count
    // while it is below 0; not logged).
    int players = -1;
    // multi_quit_pending answers this (the engine's own answer while below
    // 0; not logged).
    int quit_pending = -1;
    // The pilot information popup is logged and not run (its own loop would
    // take the test's frames); otherwise it runs unlogged.
    bool hold_pilot_info = false;
    // The server's binding of players to ships is logged and not run (a
    // test's game without the mission's ships would end for want of the
    // host's ship); otherwise it runs unlogged.
    bool hold_ship_assignment = false;

private:
    friend struct NetworkRecorderAccess;
    static NetworkRecorder *current_;
    std::vector<std::string> calls_;
};

}  // namespace testutil

#endif
