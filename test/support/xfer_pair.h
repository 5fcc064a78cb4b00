// Two machines' file transfers side by side in one process: each an
// endpoint of the network test kit with its own transfer table, joined by a
// real reliable connection on loopback. A step hands every message that
// arrived to the machine's transfer (as the dispatch does; other packets
// are only noted) and runs its
// per-frame step; the fake network clock and the timestamp ticker advance
// together. Needs a running file layer (ScopedNetLog) for its lifetime.
#ifndef TEST_SUPPORT_XFER_PAIR_H
#define TEST_SUPPORT_XFER_PAIR_H

#include "network/multi_xfer_internal.h"
#include "support/net_test_kit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace testutil {

// One received 0xD7 message as it arrived.
struct XferMessage {
    int sub_type = -1;
    int signature = -1;
    int chunk_length = -1;  // data chunks
    std::string name;       // headers
};

struct XferMachine {
    NetEndpoint *endpoint = nullptr;
    xfer_table table = {};
    int socket = -1;
    // Messages taken in, in order.
    std::vector<XferMessage> received;
    // Type bytes of the other packets that arrived.
    std::vector<int> others;
    // A silent machine takes nothing in and runs no step.
    bool silent = false;
    // The incoming-file decision of this machine (null: every file is
    // refused, as before a level installs one).
    std::function<void(int slot)> incoming;
    // Names announced to it.
    std::vector<std::string> announced;

    // Makes the machine's endpoint and table current for a scope.
    class Use {
    public:
        explicit Use(XferMachine &machine);
        ~Use();

    private:
        NetEndpoint::Use endpoint_;
        xfer_table *old_;
        XferMachine *old_machine_;
    };
    int count(int sub_type) const;
};

class XferPair {
public:
    // sender: 127.0.0.2, receiver: 127.0.0.3, connected by the sender, or
    // by the receiver when sender_listens (a server sending to its client).
    explicit XferPair(bool sender_listens = false);
    ~XferPair();
    XferPair(const XferPair &) = delete;
    XferPair &operator=(const XferPair &) = delete;

    NetWorld &world() { return *world_; }
    XferMachine &sender() { return sender_; }
    XferMachine &receiver() { return receiver_; }
    // One step of ms on both machines.
    void step(int ms = 5);
    // Steps until pred() holds or max_ms have passed; pred()'s last value.
    bool step_until(const std::function<bool()> &pred, int max_ms, int step_ms = 5);
    // Sends raw bytes (a whole 0xD7 packet) from the machine to the other.
    void send_raw(XferMachine &from, const std::vector<ubyte> &packet);

private:
    std::unique_ptr<NetWorld> world_;
    XferMachine sender_;
    XferMachine receiver_;
    int saved_ticker_;
};

// Deletes the user folder's list of received missions ("received_missions.txt"
// of the data folder), as a fresh installation has none; nothing without a
// running file layer.
void forget_received_missions();
// The full path of name in the path type's write location.
std::string xfer_disk_path(int path_type, const std::string &name);
// The names of the regular files of the path type's write location, sorted.
std::vector<std::string> xfer_folder_files(int path_type);
// A 0xD7 header as a sender writes it (name length, name, size, checksum).
std::vector<ubyte> xfer_header_packet(int signature, const std::string &name, int size, int checksum);
// Deterministic bytes of a test file.
std::string xfer_test_bytes(int size, int seed);

}  // namespace testutil

#endif
