// The tracker test server (tools/tracker_server) run from a test: a script
// of its directives in, a record of every message it received and sent out.
//
//     trackertest::Server tracker("login accept 42\nmission a.fs2 123\n");
//     ASSERT_NE(tracker.port(), 0);
//     trackertest::write_tracker_cfg(user_data_folder, tracker.port());
//     ... the client logs in ...
//     ASSERT_TRUE(tracker.wait_for(4, 1, 10));
//     std::vector<trackertest::Event> logins = tracker.received(4);
//
// The server listens on 127.0.0.1 at a port of the kernel's choice and stops
// by itself after its time limit; the object kills it (by process id) when
// it goes. Waits poll the record with a time limit and never sleep a fixed
// time.
#ifndef TEST_SUPPORT_TRACKER_SERVER_H
#define TEST_SUPPORT_TRACKER_SERVER_H

#include "support/test_util.h"

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace trackertest {

// One line of the record. kind: "connect", "close" (the client closed),
// "shut" (the server closed), "recv", "send" or "fail"; conn, id and size
// -1 where the line has none; bytes: the whole message of a "recv"; text:
// what follows "fail".
struct Event {
    long ms = 0;
    std::string kind;
    int conn = -1;
    int id = -1;
    int size = -1;
    std::vector<uint8_t> bytes;
    std::string text;
};

class Server {
public:
    // Starts the server with the script and waits up to 10 s for its port;
    // adds a test failure (with its output) when it does not come. listen_port
    // 0: the kernel picks; another: that port (a server started again where
    // a stopped one listened, for a client that reconnects).
    explicit Server(const std::string &script, int time_limit_s = 120, int listen_port = 0);
    // Kills it (SIGKILL) if still running.
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // The port it listens on; 0 when it did not start.
    int port() const { return port_; }
    // Kills it and reaps it: the port then refuses connections. The record
    // and the folder stay until the object goes.
    void stop();
    bool running();

    // The record as it stands (complete lines only).
    std::vector<Event> events() const;
    // The "recv" events of that client message id.
    std::vector<Event> received(int id) const;
    // The events of that kind ("connect", "close", "send", ...).
    std::vector<Event> of_kind(const std::string &kind) const;
    // Polls the record until at least count messages of that id arrived;
    // false on time-out.
    bool wait_for(int id, int count, int timeout_s);
    // Polls the record until at least count events of that kind are in it.
    bool wait_for_kind(const std::string &kind, int count, int timeout_s);
    std::string record_text() const;
    // What it wrote on standard output and error.
    std::string output() const;
    // Its temporary folder: "script.txt", "record.txt", "replies/" (every
    // message it sent, as "<n>-<id>.bin").
    std::string dir() const { return dir_.path(); }

private:
    testutil::TempDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// Writes "cv2core_tqo.cfg" with "127.0.0.1\n<port>\n" into the folder (the
// user's data folder in tests), creating the folder.
void write_tracker_cfg(const std::string &data_folder, int port);

// The file layer's CRC-32 variant of the bytes (register 0, no final
// inversion): the checksums the tracker lists.
uint32_t engine_crc32(const std::string &bytes);

}  // namespace trackertest

#endif
