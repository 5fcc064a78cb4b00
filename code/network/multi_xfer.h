/*
 * File transfer between the machines of a netgame: the files this machine
 * received from another one in this run.
 *
 * Names are compared without regard to case and to their extension, so
 * "Duel.cv2" and "duel" name the same file.
 */
#ifndef NETWORK_MULTI_XFER_H
#define NETWORK_MULTI_XFER_H

// 1 when file_name (null or empty: never) names a file received from another
// machine in this run, else 0.
int multi_xfer_is_received_file(const char *file_name);
// Records file_name as received; the transfer calls it when a file is
// complete.
void multi_xfer_note_received_file(const char *file_name);
// Forgets every received file (a new netgame).
void multi_xfer_forget_received_files();

// The decision taken when another machine announces a file in the slot.
typedef void (*xfer_incoming_callback)(int slot);
// Frees every transfer slot and installs the incoming-file decision (a new
// multiplayer level).
void xfer_init(xfer_incoming_callback incoming);
// Releases every slot in use, then clears the whole table (a standalone
// server's start, each new mission).
void xfer_reset_all();
// The path type given to the files announced from now on.
void xfer_set_incoming_path_type(int path_type);
// Every network step: the transfers in progress.
void xfer_do_frame();
// This machine's signature of the current mission file: its 16-bit
// checksum and its length, both -1 until computed or when the file cannot
// be opened.
extern short Multi_current_file_checksum;
extern int Multi_current_file_length;
// Computes the signature of the mission file (a bare name with its
// extension). A built-in mission that is missing leaves the game.
void multi_compute_mission_checksum(const char *file_name);
// Server: a player's report of its mission file's signature; marks it as
// holding the mission, kicks it, orders it to quit or sends it the file.
// An id that names no connected player is ignored.
void multi_check_player_mission_file(short player_id, short checksum, int length);

// The multiplayer level's incoming-file decision.
void multi_incoming_file(int slot);

#endif
