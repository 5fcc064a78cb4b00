/*
 * The mission-file check before a mission: every machine's signature of the
 * current mission file (length and 16-bit checksum), the server's verdict on
 * a player's report, and the decision where an announced file is written.
 *
 * Invariants callers rely on:
 * - Both signature values are -1 until computed and whenever the file
 *   cannot be read.
 * - A server takes only per-player images from its clients; a client takes
 *   files only from its server's socket. Nothing else reaches the disk.
 */
#ifndef NETWORK_MULTI_MISSIONCHECK_H
#define NETWORK_MULTI_MISSIONCHECK_H

// The local option flag that sends received missions to "data/multidata".
#define MLO_FLAG_XFER_MULTIDATA 0x10
// The netgame option flag that sends missions to in-game joiners.
#define MSO_FLAG_INGAME_XFER 0x1
// The in-game join bit of a player being sent the mission file.
#define INGAME_JOIN_FLAG_FILE_XFER 0x200

// This machine's signature of the current mission file, -1 and -1 until
// computed or when the file cannot be read; a client reports it to its
// server.
extern int Multi_current_file_length;
extern short Multi_current_file_checksum;

// Computes this machine's signature of the mission file (any folder). When
// the file
// cannot be opened at all and is a built-in mission, leaves the game with
// reason 7. Null or empty: both values -1.
void multi_compute_mission_checksum(const char *filename);
// Server: a player's report of its signature. Marks the player as holding
// the mission, kicks a player lacking a built-in mission, orders an in-game
// joiner out when missions are not sent to them, or starts the transfer of
// the mission file. An id naming no connected entry is ignored.
void multi_check_player_mission_file(int player_id, int checksum, int length);
// The incoming-file decision of every multiplayer level (installed by
// xfer_init): picks the folder of an announced file or refuses it.
void multi_incoming_file(int slot);
// Deletes every file of "data/multidata".
void multi_flush_multidata();

#endif
