/*
 * Runs two transfer tables in one process by switching the current endpoint and table around the
 * calls into the transfer code. XferPair connects both machines through a NetWorld; a step drains
 * a machine's messages, records them, hands them to the transfer and runs its frame, and time
 * moves once both are done. The free functions build packets and test data and look into the
 * folders that transfers write to.
 */
#include "support/xfer_pair.h"

#include "cfile/cfile.h"
#include "io/timer.h"
#include "network/net_clock_internal.h"
#include "network/tsnet_reliable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>

namespace testutil {

namespace {

// Set by XferMachine::Use together with the selected table, because the incoming callback gets
// only a slot number and has to find its machine.
XferMachine *Current_machine = nullptr;

// The table's incoming-file decision: the machine whose table is current.
void xfer_pair_incoming(int slot)
{
    XferMachine *m = Current_machine;
    if (!m) {
        return;
    }
    const char *name = xfer_slot_filename(slot);
    m->announced.push_back(name ? name : "");
    if (m->incoming) {
        m->incoming(slot);
    } else {
        xfer_slot_toggle_flags(slot, XFER_REJECT);
    }
}

XferMessage xfer_parse(const ubyte *data, int len)
{
    XferMessage m;
    // A field the packet is too short for keeps its default. The signature is stored low byte
    // first: 34 12 reads as 0x1234.
    if (len >= 4) {
        m.sub_type = data[1];
        m.signature = data[2] | (data[3] << 8);
    }
    if (m.sub_type == XFER_PACKET_DATA && len >= 6) {
        m.chunk_length = data[4] | (data[5] << 8);
    }
    if (m.sub_type == XFER_PACKET_HEADER && len >= 8) {
        const int n = (int)cf_le32(data + 4);
        // The length comes from the packet itself, so a negative one or one reaching past the end
        // leaves the name empty instead of reading outside the data.
        if (n >= 0 && n <= len - 8) {
            m.name.assign((const char *)data + 8, (size_t)n);
        }
    }
    return m;
}

}  // namespace

// The endpoint is switched first, then the table. On the way out the destructor's body restores
// the table and machine before endpoint_ is destroyed, so scopes unwind in reverse and can nest.
XferMachine::Use::Use(XferMachine &machine)
    : endpoint_(*machine.endpoint), old_(xfer_select(&machine.table)), old_machine_(Current_machine)
{
    Current_machine = &machine;
}

XferMachine::Use::~Use()
{
    xfer_select(old_);
    Current_machine = old_machine_;
}

int XferMachine::count(int sub_type) const
{
    return (int)std::count_if(received.begin(), received.end(),
                              [sub_type](const XferMessage &m) { return m.sub_type == sub_type; });
}

XferPair::XferPair(bool sender_listens) : world_(new NetWorld()), saved_ticker_(timestamp_now())
{
    net_clock_set(&world_->clock());
    timestamp_set_ticker(1000);
    sender_.endpoint = &world_->add(2);
    receiver_.endpoint = &world_->add(3);
    if (sender_listens) {
        world_->connect(*receiver_.endpoint, *sender_.endpoint, &receiver_.socket, &sender_.socket);
    } else {
        world_->connect(*sender_.endpoint, *receiver_.endpoint, &sender_.socket, &receiver_.socket);
    }
    if (sender_.socket < 0 || receiver_.socket < 0) {
        throw std::runtime_error("no reliable connection");
    }
    // Both tables get the same callback, which tells the machines apart by Current_machine.
    for (XferMachine *m : {&sender_, &receiver_}) {
        XferMachine::Use use(*m);
        xfer_init(xfer_pair_incoming);
    }
}

XferPair::~XferPair()
{
    // The tables are reset while the endpoints still exist, and the clock is detached before the
    // world that owns it goes away.
    for (XferMachine *m : {&sender_, &receiver_}) {
        XferMachine::Use use(*m);
        xfer_reset_all();
    }
    net_clock_set(nullptr);
    world_.reset();
    timestamp_set_ticker(saved_ticker_ >= 2 ? saved_ticker_ : 2);
}

void XferPair::step(int ms)
{
    for (XferMachine *m : {&sender_, &receiver_}) {
        if (m->silent) {
            continue;
        }
        XferMachine::Use use(*m);
        ubyte buffer[NW_MAX_MESSAGE];
        int len;
        while ((len = nw_ReceiveReliable(m->socket, buffer)) > 0) {
            // Other packets (a departing peer's notice) are not the
            // transfer's.
            if (buffer[0] != 0xD7) {
                m->others.push_back(buffer[0]);
                continue;
            }
            m->received.push_back(xfer_parse(buffer, len));
            // The transfer takes the packet without its leading 0xD7, so the length passed and the
            // count it must report as used are both len - 1.
            EXPECT_EQ(xfer_process_packet(buffer + 1, len - 1, m->socket), len - 1);
        }
        xfer_do_frame();
    }
    world_->step(ms);
    timestamp_set_ticker(timestamp_now() + ms);
}

bool XferPair::step_until(const std::function<bool()> &pred, int max_ms, int step_ms)
{
    // The end is inclusive: max_ms 10 with steps of 5 runs at t = 0, 5 and 10, three steps in all,
    // and pred() is asked once more after the last.
    for (int t = 0; t <= max_ms; t += step_ms) {
        if (pred()) {
            return true;
        }
        step(step_ms);
    }
    return pred();
}

void XferPair::send_raw(XferMachine &from, const std::vector<ubyte> &packet)
{
    NetEndpoint::Use use(*from.endpoint);
    EXPECT_GT(nw_SendReliable(from.socket, packet.data(), (int)packet.size()), 0);
}

void forget_received_missions()
{
    if (cfile_is_initialized()) {
        cf_delete("received_missions.txt", CF_TYPE_DATA);
    }
}

std::string xfer_disk_path(int path_type, const std::string &name)
{
    char path[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(path, sizeof(path), path_type, name.c_str())) {
        throw std::runtime_error("no path for " + name);
    }
    return path;
}

std::vector<std::string> xfer_folder_files(int path_type)
{
    std::vector<std::string> names;
    char folder[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(folder, sizeof(folder), path_type, nullptr)) {
        return names;
    }
    DIR *d = opendir(folder);
    if (!d) {
        return names;
    }
    while (dirent *e = readdir(d)) {
        struct stat st;
        // No separator is added here, so the folder path has to end in one already.
        const std::string full = std::string(folder) + e->d_name;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.push_back(e->d_name);
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<ubyte> xfer_header_packet(int signature, const std::string &name, int size, int checksum)
{
    // The fixed fields take 14 bytes and the name has no terminator, so a five-letter name makes a
    // packet of 19 bytes.
    std::vector<ubyte> p{0xD7, XFER_PACKET_HEADER, (ubyte)(signature & 0xFF), (ubyte)(signature >> 8)};
    auto put32 = [&p](int v) {
        for (int i = 0; i < 4; i++) {
            p.push_back((ubyte)((uint)v >> (8 * i)));
        }
    };
    put32((int)name.size());
    p.insert(p.end(), name.begin(), name.end());
    put32(size);
    p.push_back((ubyte)(checksum & 0xFF));
    p.push_back((ubyte)((checksum >> 8) & 0xFF));
    return p;
}

std::string xfer_test_bytes(int size, int seed)
{
    std::string s((size_t)size, '\0');
    // A linear congruential generator; bytes come from bits 16 to 23 because its low bits repeat
    // after short periods. The same seed gives the same sequence, so a shorter text is the start
    // of a longer one.
    uint x = (uint)seed * 2654435761u + 1;
    for (int i = 0; i < size; i++) {
        x = x * 1103515245u + 12345u;
        s[(size_t)i] = (char)(x >> 16);
    }
    return s;
}

}  // namespace testutil
