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

// Reads the enabled flag, the login, the password (from the credential
// store; a "Password" entry still found in the settings file is read and
// moved there) and the squad name; sets the player id to -1. Missing values
// give 0 and empty texts; longer texts are cut to TRACKER_FIELD_LEN.
void tracker_read_settings();

struct player;

// The tracker client's state: whether the game is played through the
// tracker, whether its socket is connected, the login session (-1 none) and
// whether the last statistics store was accepted (1) or tossed (0).
extern int Tracker_in_use;
extern int Tracker_connected;
extern int Tracker_session_id;
extern int Tracker_stats_stored;

// Replies of tracker_send_pilot_update.
#define TRACKER_PILOT_ACCEPTED 0
#define TRACKER_PILOT_INVALID 1
#define TRACKER_PILOT_LOGIN_NEEDED 2
#define TRACKER_PILOT_TIMEOUT (-1)

// Asks the tracker whether the mission file with that CRC-32 is a valid
// one; nonzero when valid. May clear Tracker_in_use when the link goes.
int tracker_check_mission(const char *filename, uint checksum);
// Sends the pilot's statistics under the session; one of the
// TRACKER_PILOT_ replies (another value for an answer it cannot read).
int tracker_send_pilot_update(int session_id, const player *pl);
// Logs in again with the login values; the new session id, or -1.
int tracker_login();
// Fetches the pilot's statistics from the tracker into its record; nonzero
// when they came.
int GetPlayerData(int session_id, player *pl);

#endif
