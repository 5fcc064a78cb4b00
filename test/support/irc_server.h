// A real IRC server for the chat tests (Debian's ngircd in the foreground,
// on a loopback address of the test's own) and a second chat client of
// ours that registers, joins, sends and records lines.
#ifndef TEST_SUPPORT_IRC_SERVER_H
#define TEST_SUPPORT_IRC_SERVER_H

#include "support/test_util.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace irctest {

using Lines = std::vector<std::string>;

// Reads what arrives on a stream descriptor within timeout_ms and returns
// the complete lines ("\r\n" cut off); an unfinished end stays in *kept.
Lines read_lines(int fd, std::string *kept, int timeout_ms = 200);

// ngircd on 127.0.0.<host>:6667 (or the next address where nothing listens
// yet), from a configuration in a folder the user
// it drops to can read; with password set it asks for "sesame" (without,
// it refuses any PASS). Killed by its process id.
class Ngircd {
public:
    Ngircd(int host, bool password, int ping_timeout_s = 5);
    ~Ngircd();
    Ngircd(const Ngircd &) = delete;
    Ngircd &operator=(const Ngircd &) = delete;

    static const char *binary() { return "/usr/sbin/ngircd"; }
    // Whether it accepted a connection within 5 s of its start.
    bool up() const { return up_; }
    const std::string &ip() const { return ip_; }
    int port() const { return port_; }
    // What it printed, for failure messages.
    std::string output() const;

private:
    testutil::TempDir dir_;
    std::string ip_;
    int port_ = 6667;
    pid_t pid_ = -1;
    bool up_ = false;
};

class PlainClient {
public:
    PlainClient() = default;
    ~PlainClient();
    PlainClient(const PlainClient &) = delete;
    PlainClient &operator=(const PlainClient &) = delete;

    // Connects and registers (with PASS unless the password is empty); true
    // once the welcome came.
    bool connect_to(const std::string &ip, int port, const std::string &nick,
                    const std::string &password = "sesame");
    void send_line(const std::string &line);
    // Reads (answering pings) until a line holding text came, or timeout_ms.
    bool wait_for(const std::string &text, int timeout_ms);
    // How many received lines hold text (after reading for timeout_ms).
    int count(const std::string &text, int timeout_ms = 100);
    // Reads and answers pings for a moment.
    void pump() { (void)wait_for("\x01", 20); }
    const Lines &lines() const { return lines_; }

private:
    int fd_ = -1;
    std::string kept_;
    Lines lines_;
};

}  // namespace irctest

#endif
