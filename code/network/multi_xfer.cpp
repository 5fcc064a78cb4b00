// The file transfer: stop-and-wait over the reliable layer. The sender
// reads one chunk per acknowledgement; the receiver writes into a temporary
// file of its slot's folder that only the verified end renames into place.

#include "network/multi_xfer.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multi_xfer_internal.h"
#include "network/multimsgs.h"
#include "network/tsnet_reliable.h"

#include "cfile/cfile.h"
#include "io/timer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Moves whole files between machines with one message in flight per transfer, each transfer being
// a slot of the table that Xfer points to. xfer_send_file fills a slot and xfer_do_frame later
// sends its header; from then on each acknowledgement reaching xfer_process_packet releases the
// next chunk, then the end message. On the receiving end the header opens a temporary file, chunks
// append to it, and the end message verifies and renames it. A slot that succeeds or times out
// holds its result until released, unless XFER_AUTO_RELEASE frees it at once. xfer_do_frame must
// run regularly, because queued sends and time-outs advance nowhere else.
xfer_table Xfer_program_table = {{}, nullptr, CF_TYPE_MULTI_CACHE, 0};
xfer_table *Xfer = &Xfer_program_table;

// The list of mission files that transfers wrote, one name a line.
const char *const XFER_RECEIVED_LIST = "received_missions.txt";

bool xfer_valid_index(int slot)
{
    return slot >= 0 && slot < XFER_MAX_SLOTS;
}

xfer_slot *xfer_slot_in_use(int slot)
{
    if (!xfer_valid_index(slot) || !(Xfer->slots[slot].flags & XFER_IN_USE)) {
        return nullptr;
    }
    return &Xfer->slots[slot];
}

// Takes the lowest free index but reserves nothing: the slot counts as free until the caller sets
// XFER_IN_USE in it. -1 means that all 60 are taken.
int xfer_free_slot()
{
    for (int i = 0; i < XFER_MAX_SLOTS; i++) {
        if (!(Xfer->slots[i].flags & XFER_IN_USE)) {
            return i;
        }
    }
    return -1;
}

bool xfer_ends_with(const char *name, const char *tail)
{
    const size_t n = std::strlen(name);
    const size_t t = std::strlen(tail);
    // The length test comes first because name + n - t would point before the string when the name
    // is shorter than the tail. For "MAP.PCX" and ".pcx", n is 7 and t is 4, so the comparison
    // starts at index 3 and matches despite the case.
    return n >= t && !strcasecmp(name + n - t, tail);
}

// A bare name another machine may give a file here: not empty, no folder
// separator or drive colon, not "." or "..", no control character.
bool xfer_name_is_bare(const char *name)
{
    if (!name[0] || !std::strcmp(name, ".") || !std::strcmp(name, "..")) {
        return false;
    }
    for (const char *c = name; *c; c++) {
        // Without the unsigned type, a character above 0x7F could be negative where char is
        // signed, and would then be refused by the test for values below 0x20.
        const ubyte ch = (ubyte)*c;
        if (ch < 0x20 || ch == 0x7F || ch == '/' || ch == '\\' || ch == ':') {
            return false;
        }
    }
    return true;
}

int xfer_size_limit(const char *name)
{
    return xfer_ends_with(name, ".pcx") ? XFER_MAX_IMAGE_BYTES : XFER_MAX_FILE_BYTES;
}

// One message of the transfer (sub-type and signature, then the rest).
class xfer_message {
public:
    xfer_message(int sub_type, ushort signature) : w_(buffer_, sizeof(buffer_))
    {
        w_.put_header(0xD7);
        w_.put_ubyte((ubyte)sub_type);
        w_.put_ushort(signature);
    }
    packet_writer &writer() { return w_; }
    void send(int socket)
    {
        // A failed send is not noticed here: the time-out ends the transfer.
        if (!w_.failed()) {
            nw_SendReliable(socket, buffer_, w_.length());
        }
    }

private:
    ubyte buffer_[MAX_PACKET_SIZE];
    packet_writer w_;
};

void xfer_send_simple(int sub_type, int socket, ushort signature)
{
    xfer_message(sub_type, signature).send(socket);
}

void xfer_arm_timeout(xfer_slot &s)
{
    // Each call replaces the previous deadline, so the limit measures silence since the last step
    // and not the length of the whole transfer.
    s.timeout_stamp = timestamp(XFER_TIMEOUT_MS);
}

// Closes the slot's file; a receiver's unfinished file goes away with it.
void xfer_close_file(xfer_slot &s)
{
    if (!s.file) {
        return;
    }
    if (s.flags & XFER_RECEIVING) {
        cf_close_discard(s.file);
    } else {
        cf_close(s.file);
    }
    // Null marks the file as closed, so a release that follows an abort or a finished transfer
    // does not close it a second time.
    s.file = nullptr;
}

void xfer_delete_temp(const xfer_slot &s)
{
    if ((s.flags & XFER_RECEIVING) && s.temp_filename[0] && s.path_type > 0 && cf_exists(s.temp_filename, s.path_type)) {
        cf_delete(s.temp_filename, s.path_type);
    }
}

// Refusal, a failed read or write, an automatic time-out: the slot is free
// afterwards whatever its flags.
void xfer_abort(int slot)
{
    xfer_slot &s = Xfer->slots[slot];
    // The order matters: the file is closed before its temporary name is deleted, and the slot is
    // cleared last because both helpers read its flags, names and folder. An owner that asks
    // afterwards gets XFER_STATUS_NONE, not a failure code.
    xfer_close_file(s);
    xfer_delete_temp(s);
    s = xfer_slot{};
}

void xfer_send_header(xfer_slot &s)
{
    // The field order must match what xfer_process_packet reads. For "duel.cv2" the body is 21
    // bytes: 3 for sub-type and signature, 4 for the name length, 8 for the name, 4 for the size
    // and 2 for the checksum.
    xfer_message m(XFER_PACKET_HEADER, s.signature);
    m.writer().put_string(s.filename);
    m.writer().put_int(s.size);
    m.writer().put_ushort(s.checksum);
    m.send(s.socket);
}

// Runs once per acknowledgement, the header's included. For "duel.cv2" (8 characters) a chunk
// holds up to 486 - 8 = 478 bytes, so a file of 1000 bytes goes out as 478, 478 and 44, and the
// fourth acknowledgement brings the end message. An empty file goes straight from header to end.
void xfer_send_next_chunk(int slot)
{
    xfer_slot &s = Xfer->slots[slot];
    if (s.bytes_done >= s.size) {
        // XFER_AWAIT_ACK stays set beside this flag, which is why the acknowledgement handler has
        // to test XFER_AWAIT_FINAL_ACK first.
        s.flags |= XFER_AWAIT_FINAL_ACK;
        xfer_arm_timeout(s);
        xfer_send_simple(XFER_PACKET_END, s.socket, s.signature);
        return;
    }
    int chunk = XFER_CHUNK_ROOM - (int)std::strlen(s.filename);
    if (chunk > s.size - s.bytes_done) {
        chunk = s.size - s.bytes_done;
    }
    ubyte data[XFER_CHUNK_ROOM];
    const int got = s.file ? cf_read(data, 1, chunk, s.file) : 0;
    if (got != chunk) {
        // The message goes out before the abort, because the abort clears the socket and signature
        // it is sent with.
        xfer_send_simple(XFER_PACKET_NAK, s.socket, s.signature);
        xfer_abort(slot);
        return;
    }
    // Counted when the chunk is handed over, not when it is acknowledged, so a sender's progress
    // can run one chunk ahead of the receiver's.
    s.bytes_done += chunk;
    xfer_message m(XFER_PACKET_DATA, s.signature);
    m.writer().put_ushort((ushort)chunk);
    m.writer().put_bytes(data, chunk);
    xfer_arm_timeout(s);
    m.send(s.socket);
}

// The slot of the transfer (socket, signature) in the direction; -1 also
// when that transfer has ended, so a late or repeated message cannot turn
// the result its owner is waiting to read.
int xfer_find_transfer(int direction_flag, int socket, ushort signature)
{
    for (int i = 0; i < XFER_MAX_SLOTS; i++) {
        const xfer_slot &s = Xfer->slots[i];
        if ((s.flags & XFER_IN_USE) && (s.flags & direction_flag) && s.socket == socket && s.signature == signature) {
            return (s.flags & (XFER_SUCCEEDED | XFER_FAILED | XFER_TIMED_OUT)) ? -1 : i;
        }
    }
    return -1;
}

void xfer_refuse_header(int socket, ushort signature, const char *why)
{
    multi_log_printf("File transfer: refused an announced file: %s", why);
    xfer_send_simple(XFER_PACKET_NAK, socket, signature);
}

void xfer_start_receiving(int socket, ushort signature, const char *name, int name_length, int size,
                          ushort checksum)
{
    // This has to precede the other name checks: the caller has already cut name to 32 characters,
    // so only name_length shows that the announced one was longer.
    if (name_length > XFER_MAX_NAME_CHARS) {
        xfer_refuse_header(socket, signature, "name too long");
        return;
    }
    // name_length -1: the name held a zero byte.
    if (name_length < 0 || !xfer_name_is_bare(name)) {
        xfer_refuse_header(socket, signature, "not a bare file name");
        return;
    }
    if (size < 0 || size > xfer_size_limit(name)) {
        xfer_refuse_header(socket, signature, "size outside the limit");
        return;
    }
    if (socket < 0) {
        xfer_refuse_header(socket, signature, "no known sender");
        return;
    }
    const int slot = xfer_free_slot();
    if (slot < 0) {
        xfer_refuse_header(socket, signature, "no free slot");
        return;
    }
    xfer_slot &s = Xfer->slots[slot];
    s = xfer_slot{};
    // The slot is marked in use and filled before the callback runs, because the xfer_slot_
    // functions the callback may use to read the name or change the folder ignore a slot that is
    // not in use.
    s.flags = XFER_IN_USE | XFER_RECEIVING;
    s.size = size;
    s.checksum = checksum;
    s.socket = socket;
    s.signature = signature;
    xfer_arm_timeout(s);
    // Received names are written in lower case; lookups ignore case.
    SAFE_STRCPY(s.filename, name);
    for (char *c = s.filename; *c; c++) {
        *c = (char)std::tolower((unsigned char)*c);
    }
    const std::string temp = std::string(XFER_TEMP_PREFIX) + s.filename;
    SAFE_STRCPY(s.temp_filename, temp.c_str());
    s.path_type = Xfer->incoming_path_type;

    if (Xfer->incoming) {
        Xfer->incoming(slot);
    } else {
        s.flags |= XFER_REJECT;
    }
    // The folder is checked only now because the callback may have changed it. No file has been
    // opened yet, so clearing the slot is all the clean-up needed.
    if ((s.flags & XFER_REJECT) || s.path_type <= 0 || s.path_type >= CF_MAX_PATH_TYPES) {
        xfer_refuse_header(socket, signature, "refused by the incoming-file decision");
        s = xfer_slot{};
        return;
    }
    // Nothing is deleted here: the verified end renames the new file over
    // any old copy, so a refused or broken transfer keeps the player's file.
    s.file = cf_open(s.temp_filename, "wb", CFILE_NORMAL, s.path_type);
    if (!s.file) {
        xfer_refuse_header(socket, signature, "the file cannot be created");
        s = xfer_slot{};
        return;
    }
    s.flags |= XFER_AWAIT_DATA;
    // This answer is what makes the sender read its first chunk, so it waits until the temporary
    // file is open.
    xfer_send_simple(XFER_PACKET_ACK, socket, signature);
}

void xfer_write_chunk(int slot, const ubyte *data, int length)
{
    xfer_slot &s = Xfer->slots[slot];
    // A chunk past the announced size would let a peer fill the disk.
    const bool fits = length <= s.size - s.bytes_done;
    if (s.file && fits && (length == 0 || cf_write(data, length, 1, s.file) == 1)) {
        s.bytes_done += length;
        xfer_send_simple(XFER_PACKET_ACK, s.socket, s.signature);
        xfer_arm_timeout(s);
        return;
    }
    xfer_send_simple(XFER_PACKET_NAK, s.socket, s.signature);
    xfer_abort(slot);
}

// Three things must hold before the rename: the file closed without error, the byte count equals
// the announced size, and the checksum read back from the temporary file equals the announced one.
void xfer_finish_receiving(int slot)
{
    xfer_slot &s = Xfer->slots[slot];
    int closed = -1;
    if (s.file) {
        // Closing comes before the checksum and the rename, so that buffered bytes have reached
        // the file and a failure to write them shows up in the result.
        closed = cf_close(s.file);
        s.file = nullptr;
    }
    ushort sum = 0;
    const bool whole = closed == 0 && s.bytes_done == s.size;
    if (!whole || !cf_checksum_file_16(s.temp_filename, &sum, -1, s.path_type) || sum != s.checksum) {
        // No answer: the sender ends by its time-out.
        multi_log_printf("File transfer: \"%s\" arrived damaged", s.filename);
        s.flags |= XFER_FAILED;
        // Releases the slot even without XFER_AUTO_RELEASE, which also deletes the temporary file;
        // its owner then sees XFER_STATUS_NONE.
        xfer_slot_release(slot);
        return;
    }
    if (cf_rename(s.temp_filename, s.filename, s.path_type) != 0) {
        s.flags |= XFER_FAILED;
        xfer_delete_temp(s);
        xfer_send_simple(XFER_PACKET_NAK, s.socket, s.signature);
    } else {
        s.flags |= XFER_SUCCEEDED;
        if (xfer_ends_with(s.filename, ".cv2")) {
            multi_xfer_note_received_file(s.filename);
        }
        xfer_send_simple(XFER_PACKET_ACK, s.socket, s.signature);
    }
    if (s.flags & XFER_AUTO_RELEASE) {
        xfer_slot_release(slot);
    }
}

void xfer_frame_slot(int slot)
{
    xfer_slot &s = Xfer->slots[slot];
    // A queued send waits while another queued send to the same socket is active. One that has
    // finished still counts until its slot is released, so an unreleased result holds up the
    // queue. Among several waiting sends the lowest slot index goes first, not the oldest request.
    if ((s.flags & XFER_QUEUED) && !(s.flags & XFER_QUEUE_ACTIVE)) {
        for (int i = 0; i < XFER_MAX_SLOTS; i++) {
            const xfer_slot &o = Xfer->slots[i];
            const int running = XFER_IN_USE | XFER_SENDING | XFER_QUEUED | XFER_QUEUE_ACTIVE;
            if (i != slot && (o.flags & running) == running && o.socket == s.socket) {
                return;
            }
        }
        s.flags |= XFER_QUEUE_ACTIVE | XFER_HEADER_DUE;
    }
    if (s.flags & XFER_HEADER_DUE) {
        xfer_send_header(s);
        xfer_arm_timeout(s);
        // Clearing XFER_HEADER_DUE keeps the header from going out again on the next frame.
        s.flags = (s.flags & ~XFER_HEADER_DUE) | XFER_AWAIT_ACK;
    }
    // A send still waiting in the queue returned above with a stamp of 0, so time spent waiting
    // does not count towards its time-out.
    if (s.timeout_stamp != 0 && s.timeout_stamp != -1 && timestamp_passed(s.timeout_stamp)) {
        s.flags |= XFER_TIMED_OUT;
        if (s.flags & XFER_AUTO_RELEASE) {
            xfer_abort(slot);
        }
    }
}

// The received list's names (without extension), read afresh: the file
// belongs to the user folder, which may change between calls.
std::vector<std::string> xfer_read_received_list()
{
    std::vector<std::string> names;
    if (!cfile_is_initialized()) {
        return names;
    }
    cfile *f = cf_open(XFER_RECEIVED_LIST, "rb", CFILE_NORMAL, CF_TYPE_DATA);
    if (!f) {
        return names;
    }
    char line[128];
    while (cf_gets(line, (int)sizeof(line), f)) {
        // Cuts the line at the first carriage return or line feed, so lists with either line
        // ending read alike; lines left empty are skipped.
        line[std::strcspn(line, "\r\n")] = 0;
        if (line[0]) {
            names.emplace_back(line);
        }
    }
    cf_close(f);
    return names;
}

// Removes the last extension only: "duel.cv2" gives "duel", "a.b.cv2" gives "a.b", and a name
// without a dot is unchanged.
std::string xfer_base_name(const char *file_name)
{
    std::string name = file_name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

xfer_table *xfer_select(xfer_table *table)
{
    xfer_table *old = Xfer;
    Xfer = table ? table : &Xfer_program_table;
    // The program's own table is reported as null, so handing the result back to xfer_select
    // restores the earlier state in either case.
    return old == &Xfer_program_table ? nullptr : old;
}

void xfer_init(xfer_incoming_callback incoming)
{
    // Transfers still open from the last level give back their file
    // handles and temporary files before the table is cleared.
    xfer_reset_all();
    Xfer->incoming = incoming;
    // The folder goes back to its default here, so xfer_set_incoming_path_type has to be called
    // after xfer_init to have an effect.
    Xfer->incoming_path_type = CF_TYPE_MULTI_CACHE;
}

void xfer_set_incoming_path_type(int path_type)
{
    Xfer->incoming_path_type = path_type;
}

// Nothing is sent yet: the header leaves with the next xfer_do_frame. The file stays open from
// here until the slot is released or aborted, and chunks are read from it as they are needed.
int xfer_send_file(int socket, const char *filename, int path_type, int flags)
{
    if (!filename || !filename[0] || std::strlen(filename) > XFER_MAX_NAME_CHARS) {
        return -1;
    }
    const int slot = xfer_free_slot();
    if (slot < 0) {
        return -1;
    }
    cfile *f = cf_open(filename, "rb", CFILE_NORMAL, path_type);
    if (!f) {
        return -1;
    }
    const int size = cf_length(f);
    ushort sum = 0;
    // Summing reads through the file, so it must be rewound before the first chunk is read.
    if (size < 0 || !cf_checksum_16(f, &sum) || cf_seek(f, 0, CF_SEEK_SET) != 0) {
        cf_close(f);
        return -1;
    }
    xfer_slot &s = Xfer->slots[slot];
    s = xfer_slot{};
    s.flags = XFER_IN_USE | XFER_SENDING | XFER_HEADER_DUE | flags;
    SAFE_STRCPY(s.filename, filename);
    s.file = f;
    s.size = size;
    s.checksum = sum;
    s.socket = socket;
    s.signature = Xfer->next_signature++;
    return slot;
}

void xfer_do_frame()
{
    for (int i = 0; i < XFER_MAX_SLOTS; i++) {
        const int flags = Xfer->slots[i].flags;
        // Slots with a result are passed over, which leaves the result in place for the owner and
        // keeps a finished transfer from timing out.
        if ((flags & XFER_IN_USE) && !(flags & (XFER_SUCCEEDED | XFER_FAILED | XFER_TIMED_OUT))) {
            xfer_frame_slot(i);
        }
    }
}

// Parses the whole body before acting on it, so a message that is cut short changes no slot. The
// byte count is returned even when the message is refused or matches no transfer, so that the
// caller can step over it.
int xfer_process_packet(const ubyte *body, int length, int socket)
{
    packet_reader r(body, length);
    const int sub_type = r.get_ubyte();
    const ushort signature = r.get_ushort();
    char name[XFER_MAX_NAME_CHARS + 1] = {};
    int name_length = 0;
    bool name_has_zero = false;
    int size = 0;
    ushort checksum = 0;
    const ubyte *chunk = nullptr;
    int chunk_length = 0;
    int used = 3;
    if (sub_type == XFER_PACKET_HEADER) {
        name_length = r.get_int();
        // Checked before the string is allocated, so the length field cannot ask for more memory
        // than the bytes that really arrived.
        if (name_length < 0 || name_length > r.remaining()) {
            return -1;
        }
        std::string raw((size_t)name_length, '\0');
        r.get_bytes(&raw[0], name_length);
        // A longer name is refused whole; the slot keeps 32 characters.
        SAFE_STRCPY(name, raw.substr(0, XFER_MAX_NAME_CHARS).c_str());
        // A zero byte inside the name is a control character.
        name_has_zero = raw.find('\0') != std::string::npos;
        size = r.get_int();
        checksum = r.get_ushort();
        used = 13 + name_length;
    } else if (sub_type == XFER_PACKET_DATA) {
        chunk_length = r.get_ushort();
        // Points into the caller's buffer without a copy; the chunk is written to the file before
        // this function returns.
        chunk = body + r.offset();
        if (chunk_length > r.remaining()) {
            return -1;
        }
        used = 5 + chunk_length;
    }
    if (r.failed()) {
        return -1;
    }

    switch (sub_type) {
    case XFER_PACKET_HEADER:
        xfer_start_receiving(socket, signature, name, name_has_zero ? -1 : name_length, size, checksum);
        break;
    case XFER_PACKET_DATA:
    case XFER_PACKET_END: {
        const int slot = xfer_find_transfer(XFER_RECEIVING, socket, signature);
        if (slot < 0) {
            break;
        }
        if (sub_type == XFER_PACKET_DATA) {
            xfer_write_chunk(slot, chunk, chunk_length);
        } else {
            xfer_finish_receiving(slot);
        }
        break;
    }
    default: {
        const int slot = xfer_find_transfer(XFER_SENDING, socket, signature);
        if (slot < 0) {
            break;
        }
        xfer_slot &s = Xfer->slots[slot];
        if (sub_type == XFER_PACKET_ACK) {
            // The final acknowledgement turns into success; any other one asks for the next chunk.
            // An acknowledgement that arrives before the header was sent finds neither flag and
            // does nothing.
            if (s.flags & XFER_AWAIT_FINAL_ACK) {
                s.flags = (s.flags & ~XFER_AWAIT_FINAL_ACK) | XFER_SUCCEEDED;
                if (s.flags & XFER_AUTO_RELEASE) {
                    xfer_slot_release(slot);
                }
            } else if (s.flags & XFER_AWAIT_ACK) {
                xfer_send_next_chunk(slot);
            }
        } else if (sub_type == XFER_PACKET_NAK) {
            xfer_abort(slot);
        }
        break;
    }
    }
    return used;
}

void process_file_transfer(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    int socket = -1;
    // A server finds the sender by the id in the packet header, while a client uses its own
    // player's reliable socket. An unknown sender leaves -1, for which an announced file is
    // refused.
    if (multi_is_server()) {
        const int index = multi_player_index_by_id(hinfo->id);
        socket = index >= 0 ? net_players[index].reliable_socket : -1;
    } else if (local_net_player) {
        socket = local_net_player->reliable_socket;
    }
    const int used = xfer_process_packet(packet + PACKET_HEADER_LENGTH, r.remaining(), socket);
    if (used < 0) {
        // The rest of the buffer goes with it.
        hinfo->bytes_processed = PACKET_HEADER_LENGTH + r.remaining();
        hinfo->malformed = 1;
        return;
    }
    hinfo->bytes_processed = PACKET_HEADER_LENGTH + used;
    hinfo->malformed = 0;
}

int xfer_slot_status(int slot)
{
    const xfer_slot *s = xfer_slot_in_use(slot);
    if (!s) {
        return XFER_STATUS_NONE;
    }
    if (s->flags & XFER_TIMED_OUT) {
        return XFER_STATUS_TIMED_OUT;
    }
    if (s->flags & XFER_FAILED) {
        return XFER_STATUS_FAILED;
    }
    if (s->flags & XFER_SUCCEEDED) {
        return XFER_STATUS_SUCCESS;
    }
    // Reached only without a result: a send that was never queued, or whose turn has come, is in
    // progress, and the remaining case is still waiting.
    if (!(s->flags & XFER_QUEUED) || (s->flags & XFER_QUEUE_ACTIVE)) {
        return XFER_STATUS_IN_PROGRESS;
    }
    return XFER_STATUS_QUEUED;
}

const char *xfer_slot_filename(int slot)
{
    const xfer_slot *s = xfer_slot_in_use(slot);
    return s && s->filename[0] ? s->filename : nullptr;
}

int xfer_slot_socket(int slot)
{
    const xfer_slot *s = xfer_slot_in_use(slot);
    return s ? s->socket : -1;
}

int xfer_slot_path_type(int slot)
{
    const xfer_slot *s = xfer_slot_in_use(slot);
    return s ? s->path_type : -1;
}

void xfer_slot_set_path_type(int slot, int path_type)
{
    if (xfer_slot *s = xfer_slot_in_use(slot)) {
        s->path_type = path_type;
    }
}

int xfer_slot_toggle_flags(int slot, int mask)
{
    xfer_slot *s = xfer_slot_in_use(slot);
    if (!s) {
        return 0;
    }
    // A bit that is already set gets cleared: 0x8005 toggled with 0x8000 becomes 0x5. Callers that
    // want a flag set must know that it is clear.
    s->flags ^= mask;
    return s->flags;
}

float xfer_slot_progress(int slot)
{
    const xfer_slot *s = xfer_slot_in_use(slot);
    if (!s || s->size == 0) {
        return -1.0f;
    }
    return (float)s->bytes_done / (float)s->size;
}

int xfer_find_by_name(const char *name)
{
    if (!name || !name[0]) {
        return -1;
    }
    for (int i = 0; i < XFER_MAX_SLOTS; i++) {
        const xfer_slot &s = Xfer->slots[i];
        // Finished slots that have not been released match as well.
        if ((s.flags & XFER_IN_USE) && !strcasecmp(s.filename, name)) {
            return i;
        }
    }
    return -1;
}

void xfer_slot_release(int slot)
{
    xfer_slot *s = xfer_slot_in_use(slot);
    if (!s || !s->filename[0]) {
        return;
    }
    xfer_close_file(*s);
    // After success the temporary name has already been renamed, so there is nothing of this
    // transfer left to delete.
    if (!(s->flags & XFER_SUCCEEDED)) {
        xfer_delete_temp(*s);
    }
    *s = xfer_slot{};
}

void xfer_reset_all()
{
    for (int i = 0; i < XFER_MAX_SLOTS; i++) {
        if (Xfer->slots[i].flags & XFER_IN_USE) {
            xfer_slot_release(i);
        }
        // Also clears slots that the release passes over because they have no file name.
        Xfer->slots[i] = xfer_slot{};
    }
}

int multi_xfer_is_received_file(const char *file_name)
{
    if (!file_name || !file_name[0]) {
        return 0;
    }
    const std::string name = xfer_base_name(file_name);
    for (const std::string &received : xfer_read_received_list()) {
        if (!strcasecmp(received.c_str(), name.c_str())) {
            return 1;
        }
    }
    return 0;
}

void multi_xfer_note_received_file(const char *file_name)
{
    // A name already listed returns here, so the list holds no duplicates and is not rewritten for
    // a file received again.
    if (!file_name || !file_name[0] || !cfile_is_initialized() || multi_xfer_is_received_file(file_name)) {
        return;
    }
    // The list is rewritten whole: the old names are read before the "wb" open below empties the
    // file.
    std::vector<std::string> names = xfer_read_received_list();
    names.push_back(xfer_base_name(file_name));
    cfile *f = cf_open(XFER_RECEIVED_LIST, "wb", CFILE_NORMAL, CF_TYPE_DATA);
    if (!f) {
        multi_log_printf("File transfer: the list of received files cannot be written");
        return;
    }
    for (const std::string &n : names) {
        cf_puts(n.c_str(), f);
        cf_puts("\n", f);
    }
    if (cf_close(f) != 0) {
        multi_log_printf("File transfer: the list of received files cannot be written");
    }
}
