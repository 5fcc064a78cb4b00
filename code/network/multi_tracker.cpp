// The online tracker's steps of the multiplayer screens: the login at the
// join screen and the missions' validity marks from "mvalid.cfg".

#include "network/multi_tracker.h"

#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multiutil.h"
#include "gamesnd/gamesnd.h"
#include "localization/localize.h"
#include "network/multi_log.h"
#include "network/multi_validate.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "tracker/tracker.h"

#include <cstring>
#include <string>

namespace {

// Talks to the online tracker in blocking steps around a multiplayer game. The login leaves its
// session id in tracker_session_id, which the pilot fetch and the later storing of statistics send
// along, so the login has to come first. Since a request holds up the caller, the login draws a
// wait text ahead of each slow step. Login results are told in popups; after a mission the outcome
// goes to chat lines and Tracker_stats_stored. The validity mark of a mission needs no request: it
// is a text search in a local file.
void tracker_ok_popup(const char *text)
{
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", text);
}

// What each reply of GetPlayerData tells the log and the player (no popup
// for the pilot data found).
struct pilot_data_reply {
    int result;
    const char *log_line;
    const char *popup_text;
};

// Searched by result in fetch_pilot_data. A null popup_text means that the reply is only logged;
// the -1 row covers a request that failed.
const pilot_data_reply Pilot_data_replies[] = {
    {TRACKER_PILOT_DATA_FOUND, "Network (CV2CoreTQO): Got Pilot data\n", nullptr},
    {TRACKER_PILOT_DATA_CREATED, "Network (CV2CoreTQO): Created New Pilot\n", "New Pilot has been created."},
    {TRACKER_PILOT_DATA_BAD_NAME, "Network (CV2CoreTQO): Invalid Pilot\n",
     "Invalid Pilot name - A serious error has occured, Contact Desmar!"},
    {TRACKER_PILOT_DATA_BAD_SESSION, "Network (CV2CoreTQO): Invalid SID\n",
     "Invalid SID - A serious error has occured, Contact Desmar!"},
    {-1, "Network (CV2CoreTQO): UNKNOWN ERROR when fetching pilot data\n",
     "An Unknown Error (probably a timeout) occured when trying to get your pilot data."},
};

// Used when no row of the table matches. Its result field is never compared, so the 0 in it has no
// meaning.
const pilot_data_reply Pilot_data_unknown = {
    0, "Network (CV2CoreTQO): Unknown return case for GetPlayerData(int, char *, player *, TCP_Socket &, int, bool, int)\n",
    "Unkown return case from GetPlayerData() - Contact Desmar!"};

// Needs a valid tracker_session_id, so it runs only after a successful login. Without a Player the
// callsign sent is empty.
void fetch_pilot_data()
{
    multi_draw_please_wait_text("Getting Pilot Stats\n(30 sec timeout)");
    const char *callsign = Player ? Player->callsign : "";
    const int result =
        GetPlayerData(tracker_session_id, callsign, Player, tracker_socket, true, tracker_timeout(TRACKER_TIMEOUT_LONG));
    // Starting from the unknown reply keeps the pointer set even when the loop finds no row.
    const pilot_data_reply *reply = &Pilot_data_unknown;
    for (const pilot_data_reply &r : Pilot_data_replies) {
        if (r.result == result) {
            reply = &r;
        }
    }
    multi_log_printf("%s", reply->log_line);
    if (reply->popup_text) {
        tracker_ok_popup(reply->popup_text);
    }
}


void tracker_chat_line(const char *text)
{
    multi_show_chat_line(text, 0, 0);
}

void tracker_stats_tossed()
{
    tracker_chat_line(XSTR("<stats have been tossed>", 851));
    Tracker_stats_stored = 0;
}

}  // namespace

void multi_tracker_login_sequence()
{
    // Only the value 1 runs the login, while the other functions here accept any nonzero value.
    if (tracker_enabled != 1) {
        return;
    }
    // A missing setting reads as 0, so the warning shows until the second button (choice 1) has
    // stored a 1.
    if (settings_read_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 0) == 0) {
        const int choice = popup(0, 2, XSTR("&Ok", 503), "&Don't Show This again", "%s",
                                 "CV2NetD Enabled - Each network operation has a timeout of 15 seconds, your system "
                                 "will appear to hang if the server cannot be reached or a packet is dropped");
        if (choice == 1) {
            settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1);
        }
    }

    multi_draw_please_wait_text("Connecting to Cv2NetD");
    tracker_connect();
    if (!tracker_socket.connected) {
        gamesnd_play_interface_sound(10);
        tracker_ok_popup("Connection Failed");
        return;
    }

    multi_draw_please_wait_text("Validating Tables");
    // The validation comes before the question about the tables. Bad tables only bring a warning
    // here and the login goes on, but multi_tracker_store_stats will refuse to store.
    multi_tracker_validate_tables();
    if (game_tables_invalid()) {
        tracker_ok_popup("You are playing with hacked table files - this will prevent stats from storing.");
    }

    multi_draw_please_wait_text("Logging In");
    tracker_session_id = tracker_login_saved(tracker_socket, tracker_timeout(TRACKER_TIMEOUT_SHORT));
    // A failed login leaves -1 in tracker_session_id and skips the pilot fetch; the sequence still
    // runs to its end.
    if (tracker_session_id == -1) {
        multi_log_printf("Network (CV2CoreTQO): CRITICAL: Login %s is invalid!\n", tracker_login_name);
        tracker_ok_popup("Login Failed");
    } else {
        multi_log_printf("Network (CV2CoreTQO): Login %s is valid, session id %d\n", tracker_login_name,
                         tracker_session_id);
        fetch_pilot_data();
    }

    multi_draw_please_wait_text("Requesting Server List");
}

int multi_mission_validity(const char *filename)
{
    if (!tracker_enabled || !filename) {
        return 1;
    }
    std::string text;
    if (!cf_read_text("mvalid.cfg", CF_TYPE_DATA, &text)) {
        return 1;
    }

    // The name is searched between apostrophes with its verdict. For "m1" the text is 'm1.cv2' ...
    // valid, so neither "am1.cv2" nor a line ending in "... invalid" matches. The search is
    // case-sensitive.
    std::string search = "'";
    search += filename;
    if (!strstr(filename, ".cv2")) {
        search += ".cv2";
    }
    search += "' ... valid";
    const bool found = text.find(search) != std::string::npos;
    multi_log_printf("Searching for: \"%s\" in mvalid.cfg ... %s", search.c_str(), found ? "found it" : "didn't find it");
    return found ? 0 : 1;
}

// The local pilot's statistics stored with the online tracker
// when the game counts for it (tracker on and connected, more than one
// player, valid tables and mission); what became of them is told in chat
// lines only, and the debriefing goes on whatever the tracker answers.
void multi_tracker_store_stats()
{
    uint checksum = 0;
    // An unreadable mission does not stop the store: its checksum goes out as 0 and the tracker's
    // verdict decides.
    if (!cf_checksum_file_crc32(cf_add_ext(Current_mission_filename, ".cv2"), &checksum, -1, CF_TYPE_MISSIONS)) {
        checksum = 0;
    }
    if (!tracker_enabled) {
        tracker_stats_tossed();
        return;
    }
    const int timeout_s = tracker_timeout(TRACKER_TIMEOUT_SHORT);
    int mission_valid = 0;
    if (tracker_socket.connected) {
        // A failed request (-1) confirms nothing: only a verdict counts.
        const int verdict = tracker_check_mission(Current_mission_filename, checksum, tracker_socket, timeout_s);
        mission_valid = verdict != 0 && verdict != -1;
        // Asked again because the tracker may have been switched off during the blocking request.
        if (!tracker_enabled) {
            tracker_stats_tossed();
            return;
        }
    }
    // mission_valid is still 0 when the link was down, as no verdict was asked for then.
    if (!tracker_socket.connected || multi_count_players() <= 1 || game_tables_invalid() || !mission_valid) {
        tracker_stats_tossed();
        return;
    }

    const char *callsign = Player->callsign;
    switch (tracker_send_pilot_update(tracker_session_id, callsign, tracker_login_name, Player, tracker_socket,
                                      timeout_s)) {
    case TRACKER_PILOT_ACCEPTED:
        tracker_chat_line(XSTR("<stats have been accepted>", 850));
        Tracker_stats_stored = 1;
        break;
    case TRACKER_PILOT_INVALID:
        tracker_chat_line(XSTR("<stats have been tossed>", 851));
        tracker_chat_line("WARNING: Your pilot was invalid, this is a serious error, possible data corruption");
        Tracker_stats_stored = 0;
        break;
    case TRACKER_PILOT_LOGIN_NEEDED: {
        const int session = tracker_login_saved(tracker_socket, timeout_s);
        // The session is renewed and the update sent once more. The old id is replaced only after
        // a good login, so -1 never overwrites it; a second reply other than accepted counts as
        // tossed.
        if (session != -1) {
            tracker_session_id = session;
        }
        if (session != -1 && tracker_send_pilot_update(session, callsign, tracker_login_name, Player, tracker_socket,
                                                       timeout_s) == TRACKER_PILOT_ACCEPTED) {
            tracker_chat_line(XSTR("<stats have been accepted>", 850));
            Tracker_stats_stored = 1;
        } else {
            tracker_stats_tossed();
        }
        break;
    }
    // A timeout leaves the outcome open, as the update may have arrived: the flag becomes 1 and
    // the chat lines carry the doubt.
    case TRACKER_PILOT_TIMEOUT:
        tracker_chat_line("<Did not receive response from server within timeout period>");
        tracker_chat_line("<Your stats may not have been stored>");
        tracker_chat_line("<This is not a critical error>");
        Tracker_stats_stored = 1;
        break;
    // An unknown reply leaves Tracker_stats_stored as it was.
    default:
        tracker_chat_line("Unknown Stats Store Request Reply");
        break;
    }
    // Reached after accepted and refused updates alike, with the renewed session id if there is
    // one. The early returns above skip it, and its result is not looked at.
    GetPlayerData(tracker_session_id, callsign, Player, tracker_socket, true, tracker_timeout(TRACKER_TIMEOUT_LONG));
}
