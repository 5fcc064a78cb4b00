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
// The multiplayer level's incoming-file decision.
void multi_incoming_file(int slot);

// Flag bits of a transfer slot.
#define XFER_IN_USE 0x1
#define XFER_SENDING 0x2
#define XFER_RECEIVING 0x4
#define XFER_HEADER_DUE 0x8
#define XFER_AWAIT_ACK 0x10
#define XFER_AWAIT_DATA 0x20
#define XFER_AWAIT_FINAL_ACK 0x40
#define XFER_SUCCEEDED 0x80
#define XFER_FAILED 0x100
#define XFER_TIMED_OUT 0x200
#define XFER_QUEUE_ACTIVE 0x400
#define XFER_AUTO_RELEASE 0x8000     // the slot frees itself when the transfer ends
#define XFER_REJECT 0x10000          // the incoming-file decision refuses the file
#define XFER_QUEUED 0x20000          // waits for the other queued sends to the same socket

// Starts sending the file (path type CF_TYPE_ANY: any folder) to the peer
// on the reliable socket, with the caller's flags; the slot index, or -1
// when no slot is free or the file cannot be opened or measured.
int xfer_send_file(int socket, const char *filename, int path_type, int flags);
// The first slot in use whose file name equals filename ignoring case, -1
// none.
int xfer_find_by_name(const char *filename);
// The slot's file name; null when the slot is not in use or has none.
const char *xfer_slot_filename(int slot);
// The slot's reliable socket, -1 when the slot is not in use.
int xfer_slot_socket(int slot);
// Changes the path type of a slot in use.
void xfer_slot_set_path_type(int slot, int path_type);
// Exclusive-or of the flag word of a slot in use with mask; the new word.
int xfer_slot_toggle_flags(int slot, int mask);

#endif
