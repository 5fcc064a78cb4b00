/*
 * File transfer between the machines of a netgame: whole files over a
 * reliable socket, one chunk in flight per transfer, as game packet 0xD7.
 *
 * Invariants callers rely on:
 * - A transfer is a slot of a 60-entry table, its handle the index 0..59;
 *   the pair (socket, signature) names it on both ends.
 * - A receiver writes only into its slot's folder, under "_cvx_" followed by
 *   the announced name, and gives the file its name only once every
 *   announced byte has arrived and the checksum matches: an existing copy is
 *   replaced by that rename and by nothing else.
 * - Announced names are bare (at most 32 characters, no folders, drive
 *   letters or control characters) and sizes are bounded; anything else is
 *   refused before a byte is written.
 * - Mission files written by a transfer are listed in the user folder, so
 *   later runs still know they came from another machine.
 * - Main thread only.
 */
#ifndef NETWORK_MULTI_XFER_H
#define NETWORK_MULTI_XFER_H

#include "globalincs/pstypes.h"

#define XFER_MAX_SLOTS 60
// Longest announced file name (characters).
#define XFER_MAX_NAME_CHARS 32
#define XFER_TEMP_PREFIX "_cvx_"
// Silence after the last message of a transfer that ends it.
#define XFER_TIMEOUT_MS 10000
// Bytes of a chunk and the file name together.
#define XFER_CHUNK_ROOM 486
// Largest file a receiver accepts: images, and everything else (missions).
#define XFER_MAX_IMAGE_BYTES (64 * 1024)
#define XFER_MAX_FILE_BYTES (16 * 1024 * 1024)

// Flag bits of a slot.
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
#define XFER_AUTO_RELEASE 0x8000
#define XFER_REJECT 0x10000
#define XFER_QUEUED 0x20000

// Status codes of xfer_slot_status.
#define XFER_STATUS_NONE -1
#define XFER_STATUS_SUCCESS 0
#define XFER_STATUS_FAILED 1
#define XFER_STATUS_TIMED_OUT 3
#define XFER_STATUS_IN_PROGRESS 4
#define XFER_STATUS_QUEUED 5

// Sub-types of packet 0xD7.
#define XFER_PACKET_ACK 0
#define XFER_PACKET_NAK 1
#define XFER_PACKET_HEADER 2
#define XFER_PACKET_DATA 3
#define XFER_PACKET_END 4

// The decision taken when another machine announces a file in the slot: it
// may read the name, change the path type, or set XFER_REJECT or
// XFER_AUTO_RELEASE.
typedef void (*xfer_incoming_callback)(int slot);

// Releases every slot (as xfer_reset_all), installs the incoming-file
// decision (null: every file is refused) and sends new files to
// "data/multidata" (a new multiplayer level). The signature counter keeps
// running.
void xfer_init(xfer_incoming_callback incoming);
// The path type given to the files announced from now on.
void xfer_set_incoming_path_type(int path_type);
// Starts sending the file (path type -1: any folder) to the reliable socket
// with the caller's extra flags; the slot index, or -1 when no slot is free
// or the file cannot be opened, measured and summed.
int xfer_send_file(int socket, const char *filename, int path_type, int flags);
// Every network step (also while paused): queued sends, headers, time-outs.
void xfer_do_frame();
// Handles one 0xD7 body (the bytes after the type byte, length of them
// readable) from the peer on that reliable socket (-1: none known, nothing
// is accepted). The body bytes it takes up, or -1 when a length in it runs
// past the end or is negative (nothing has been acted on then).
int xfer_process_packet(const ubyte *body, int length, int socket);

// XFER_STATUS_ code of the slot (-1 outside 0..59 or not in use).
int xfer_slot_status(int slot);
// The slot's file name; null when the slot is not in use or has none.
const char *xfer_slot_filename(int slot);
// The field; -1 when the slot is not in use.
int xfer_slot_socket(int slot);
int xfer_slot_path_type(int slot);
void xfer_slot_set_path_type(int slot, int path_type);
// Exclusive-or of the slot's flag word with mask; the new word (0 when the
// slot is not in use).
int xfer_slot_toggle_flags(int slot, int mask);
// Bytes done over size; -1 when the slot is not in use or the size is 0.
float xfer_slot_progress(int slot);
// The first slot in use whose file name equals name without regard to
// case; -1 when none (or name is null or empty).
int xfer_find_by_name(const char *name);
// Closes the slot's file, deletes a receiver's temporary file unless it
// succeeded, and frees the slot. Nothing for an index outside 0..59 or a
// slot not in use or without a file name.
void xfer_slot_release(int slot);
// Releases every slot in use, then clears the table (a standalone server's
// start, each new mission).
void xfer_reset_all();

// 1 when file_name (null or empty: never) names a mission file that a
// transfer wrote on this machine, in this run or an earlier one, else 0.
// Names are compared without regard to case and to their extension, so
// "Duel.cv2" and "duel" name the same file.
int multi_xfer_is_received_file(const char *file_name);
// Adds file_name to the list of received files in the user folder; nothing
// for a null or empty name or without a running file layer.
void multi_xfer_note_received_file(const char *file_name);

#endif
