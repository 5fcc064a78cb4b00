/*
 * Checksum lists of the local data files for the tracker's database: the
 * command-line runs "-missioncrcs" and "-tablecrcs".
 *
 * Invariant callers rely on: the output is text that a database reads as
 * statements; every name written into a statement is escaped, so a file or
 * mod name can never end the quoted value it stands in.
 */
#ifndef NETWORK_MULTI_VALIDATE_H
#define NETWORK_MULTI_VALIDATE_H

#include "globalincs/pstypes.h"

#include <string>

// Writes the checksum list of at most max_files mission files ("*.cv2" in
// data/missions) to filename in the working folder. Nothing when the file
// cannot be created; a mission that cannot be read is left out.
void multi_spew_mission_crcs(int max_files, const char *filename);
// The same for at most max_files table files ("*.tbl" in data/tables).
void multi_spew_table_crcs(int max_files, const char *filename);

// The text of a double-quoted database string value: backslash, both quotes,
// line feed, carriage return and 0x1a are written as backslash escapes.
std::string multi_sql_escape(const char *text);

// The argument of "-mod" (at most 127 characters) without one trailing "/" or
// "\\"; "" when the option was not given.
std::string multi_spew_mod_text();

// Validates every local mission file against the tracker's mission list into
// "mvalid.cfg" (online mode only).
void multi_tracker_validate_missions();

// Validates every "*.tbl" against the tracker's table list into
// "tvalid.cfg" (online mode only).
void multi_tracker_validate_tables();

// Fetches the tracker's ban masks into "banlist.cfg" (online mode with the
// link connected only).
void multi_update_banlist();

// The status screen drawn once while a blocking tracker request runs: the
// "PleaseWait" bitmap and the text centred in grey.
void multi_tracker_status_text(const char *text);

struct net_addr;
// 1 when the address matches a mask of the global ban list ("banlist.cfg").
int multi_banlist_contains(const net_addr *addr);

#endif
