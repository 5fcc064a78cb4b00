/*
 * The online tracker's login values, read from the settings file at game
 * start-up (section "TQO").
 *
 * Invariants callers rely on:
 * - The texts are always terminated and hold at most TRACKER_FIELD_LEN
 *   characters.
 * - tracker_password is a user secret: it lives in the credential store, is
 *   kept here only in memory and is never written to a log or shown.
 */
#ifndef TRACKER_TRACKER_H
#define TRACKER_TRACKER_H

#include "globalincs/pstypes.h"

#define TRACKER_FIELD_LEN 99

extern int tracker_enabled;  // 0 off, 1 on (setting "CV2CoreTQO")
extern char tracker_login_name[TRACKER_FIELD_LEN + 1];
extern char tracker_password[TRACKER_FIELD_LEN + 1];
extern char tracker_squad_name[TRACKER_FIELD_LEN + 1];
// Copied into join requests and player updates; -1 from start-up on.
extern int tracker_player_id;

// Reads the enabled flag, the login, the password (from the credential
// store; a "Password" entry still found in the settings file is read and
// moved there) and the squad name; sets the player id to -1. Missing values
// give 0 and empty texts; longer texts are cut to TRACKER_FIELD_LEN.
void tracker_read_settings();

#endif
