/*
 * The online tracker: its login values, read from the settings file at game
 * start-up (section "TQO"), and the client's state and requests that the
 * multiplayer screens use.
 *
 * Invariants callers rely on:
 * - The texts are always terminated and hold at most TRACKER_FIELD_LEN
 *   characters.
 * - The password is a user secret: it lives in the credential store, is
 *   kept here only in memory and is never written to a log or shown.
 */
#ifndef TRACKER_TRACKER_H
#define TRACKER_TRACKER_H

#include "globalincs/pstypes.h"

#define TRACKER_FIELD_LEN 99

extern int tracker_enabled;  // 0 off, 1 on (setting "CV2CoreTQO")
// The pilot's id at the tracker, copied into join requests, player updates
// and a new game's host entry; -1 when not logged in.
extern int tracker_player_id;

// Reads the enabled flag, the login, the password (from the credential
// store; a "Password" entry still found in the settings file is read and
// moved there) and the squad name; sets the player id to -1 and forgets the
// tracker's address (read again at the next connect). Missing values
// give 0 and empty texts; longer texts are cut to TRACKER_FIELD_LEN.
void tracker_read_settings();

// Takes the values the multiplayer options tab accepted (each cut to
// TRACKER_FIELD_LEN; null leaves a value as it is).
void tracker_set_login_values(const char *login, const char *password, const char *squad_name);

struct player;

// The login name of the settings (shown in the log; the password is not
// exported and never leaves this module but inside the login message).
extern char tracker_login_name[TRACKER_FIELD_LEN + 1];

// Whether the last statistics store of the debriefing was accepted (1) or
// tossed (0).
extern int Tracker_stats_stored;

// Replies of tracker_send_pilot_update.
#define TRACKER_PILOT_ACCEPTED 0
#define TRACKER_PILOT_INVALID 1
#define TRACKER_PILOT_LOGIN_NEEDED 2
#define TRACKER_PILOT_TIMEOUT (-1)

// ---- The tracker link and its protocol ----
//
// Every request drains what is pending on the socket, sends once and waits
// for its own reply until its time-out (whole seconds), dropping replies of
// other ids; messages are taken by their known sizes, partial data carried
// over to the next read. Texts of replies are terminated here whatever the
// tracker sent. List results are new[] arrays the caller delete[]s.

#include "tracker/tcp_socket.h"

// The tracker link (the game's one TCP connection to the tracker).
extern TCP_Socket tracker_socket;
// The session id of the last login; -1 when not logged in.
extern int tracker_session_id;
// Set by the create game screen when the host picks another mission: the
// upkeep sends a heartbeat at the next frame.
extern int tracker_heartbeat_requested;

// Time-outs the callers pass, in seconds.
#define TRACKER_TIMEOUT_SHORT 15  // login, server list, ban list, mission check, pilot update
#define TRACKER_TIMEOUT_LONG 30   // pilot data, mission and table lists

#define TRACKER_MAX_SERVERS 512
#define TRACKER_MAX_BAN_MASKS 1023
#define TRACKER_MAX_LIST_ENTRIES 255

// GetPlayerData's replies.
#define TRACKER_PILOT_DATA_FOUND 0
#define TRACKER_PILOT_DATA_CREATED 1
#define TRACKER_PILOT_DATA_BAD_NAME 2
#define TRACKER_PILOT_DATA_BAD_SESSION 3

// One game server of the tracker's list.
struct tracker_server_record {
    char name[66];     // at most 65 characters
    int players;       // the record's 16-bit count
    int type_flags;
    char address[17];  // dotted IPv4 text, at most 16 characters
    int port;          // as sent; the join screen takes 0 as the default port
};

// One entry of the tracker's mission or table list.
struct tracker_file_entry {
    char name[61];  // at most 60 characters
    uint checksum;
};

// One mask of the global ban list: a prefix of dotted addresses.
struct tracker_ban_mask {
    char mask[17];  // at most 16 characters
};

// The session id, or -1 (failed send, refusal, no reply in time).
int tracker_login(const char *login, const char *password, TCP_Socket &sock, int timeout_s);
// One of the TRACKER_PILOT_DATA_ replies, another status as sent, or -1.
// Found or created: the statistics are copied into the pilot's scoring
// record (kills of classes beyond the reply and medals beyond it zero);
// otherwise the record is not touched.
int GetPlayerData(int session_id, const char *callsign, player *pl, TCP_Socket &sock, bool create, int timeout_s);
// One of the TRACKER_PILOT_ replies, another value as sent, or -1.
int tracker_send_pilot_update(int session_id, const char *callsign, const char *login, const player *pl,
                              TCP_Socket &sock, int timeout_s);
// The verdict (0 invalid, other valid), or -1 on a failed send or time-out.
int tracker_check_mission(const char *filename, uint checksum, TCP_Socket &sock, int timeout_s);
// The records received (at most TRACKER_MAX_SERVERS; those collected
// before a time-out are kept), or null with *count 0 when none came.
tracker_server_record *tracker_get_server_list(int *count, TCP_Socket &sock, int timeout_s);
// The lists, or null with *count 0 on failure (also a count beyond
// TRACKER_MAX_LIST_ENTRIES or TRACKER_MAX_BAN_MASKS, or negative). A list
// of no entries succeeds: a non-null array and *count 0.
tracker_file_entry *tracker_get_mission_list(int *count, TCP_Socket &sock, int timeout_s);
tracker_file_entry *tracker_get_table_list(int *count, TCP_Socket &sock, int timeout_s);
tracker_ban_mask *tracker_get_banlist(int *count, TCP_Socket &sock, int timeout_s);
// Sent once, nothing awaited; the Send result.
int tracker_send_heartbeat(TCP_Socket &sock, const char *game_name, const char *mission_file,
                           const char *mission_title, int type_flags, int game_port, int player_count);
void tracker_send_ping(TCP_Socket &sock);
int tracker_send_pong(TCP_Socket &sock, int value);

// Logs in with the login name and password of the settings; the session id,
// or -1 as tracker_login.
int tracker_login_saved(TCP_Socket &sock, int timeout_s);

// The time-out a caller passes, or the shorter one a test or tool set.
int tracker_timeout(int timeout_s);

// Reads "cv2core_tqo.cfg" (host on line 1, port on line 2 or 12000) while
// the port is unknown, and opens tracker_socket when it is not connected.
// Nothing while tracker_enabled is 0.
void tracker_connect();

// The tracker's host of "cv2core_tqo.cfg" (read when not known yet); ""
// without one.
const char *tracker_host_name();
// The login's password for a chat server at host: only when host is the
// tracker's own host (the lobby's default chat server), "" for any other.
const char *tracker_password_for_host(const char *host);

#endif
