/*
 * Starts an ngircd on a loopback address for a test and offers a bare socket client to talk to it.
 * The client's reading all happens in wait_for, which takes whole lines from read_lines, answers
 * pings and adds each line to lines_, while kept_ holds an unfinished tail between reads. Pings
 * therefore get answers only while wait_for, or count through it, is running. The server lives as
 * long as its Ngircd object, and up_ tells whether it came to accept connections.
 */
#include "support/irc_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace irctest {

// Gathers input for the whole timeout, even after lines have come, unless the peer closes or a
// call fails. Only then is the text cut: "PING a\r\nNI" returns "PING a" and leaves "NI" in kept
// for the next call to complete.
Lines read_lines(int fd, std::string *kept, int timeout_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Worked out anew on each pass, so a steady trickle of data cannot stretch the wait.
        const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(until -
                                                                                    std::chrono::steady_clock::now())
                             .count();
        if (left <= 0 || poll(&p, 1, left) <= 0) {
            break;
        }
        char buf[4096];
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n <= 0) {
            break;
        }
        kept->append(buf, (size_t)n);
    }
    Lines out;
    size_t at;
    while ((at = kept->find("\r\n")) != std::string::npos) {
        out.push_back(kept->substr(0, at));
        kept->erase(0, at + 2);
    }
    return out;
}


bool PlainClient::connect_to(const std::string &ip, int port, const std::string &nick, const std::string &password)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    if (connect(fd_, (sockaddr *)&a, sizeof(a)) != 0) {
        return false;
    }
    // IRC wants PASS before NICK and USER, as these two complete the registration.
    if (!password.empty()) {
        send_line("PASS " + password);
    }
    send_line("NICK " + nick);
    send_line("USER " + nick + " * 8 :Second client");
    // 001 is the server's welcome, sent once the registration is accepted; the spaces keep the
    // match to a separate word.
    return wait_for(" 001 ", 15000);
}

PlainClient::~PlainClient()
{
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PlainClient::send_line(const std::string &line)
{
    const std::string out = line + "\r\n";
    // A server that hung up must not end the test with SIGPIPE.
    (void)!send(fd_, out.data(), out.size(), MSG_NOSIGNAL);
}

bool PlainClient::wait_for(const std::string &text, int timeout_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        // Short slices let the text be looked for about every 20 ms, and the do loop makes at
        // least one pass even with a timeout of 0.
        for (const std::string &l : read_lines(fd_, &kept_, 20)) {
            lines_.push_back(l);
            // Matches at the line's start only; "PING :abc" is answered with "PONG :abc".
            if (l.rfind("PING", 0) == 0) {
                send_line("PONG " + l.substr(l.find(' ') + 1));
            }
        }
        // Searches everything received since connecting, so text that came before this call
        // matches too.
        for (const std::string &l : lines_) {
            if (l.find(text) != std::string::npos) {
                return true;
            }
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Lets wait_for collect lines, then counts over all those kept since the connection began, not
// just the new ones. A line holding the text twice counts once.
int PlainClient::count(const std::string &text, int timeout_ms)
{
    (void)wait_for("\x01", timeout_ms);
    int n = 0;
    for (const std::string &l : lines_) {
        n += l.find(text) != std::string::npos;
    }
    return n;
}

// Whether something accepts connections on ip:port.
static bool listening(const std::string &ip, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
    const bool up = connect(fd, (sockaddr *)&a, sizeof(a)) == 0;
    close(fd);
    return up;
}

Ngircd::Ngircd(int host, bool password, int ping_timeout_s)
{
    // A server left by a test process that died keeps its address: take
    // the next free one.
    for (int tries = 0; tries < 40; tries++, host = host % 250 + 1) {
        // The host number wraps within 1 to 250: after 249 come 250 and then 1.
        ip_ = "127.0.0." + std::to_string(host);
        if (!listening(ip_, port_)) {
            break;
        }
    }
    chmod(dir_.path().c_str(), 0777);
    // The optional password line must stay ahead of [Limits], since it belongs to the [Global]
    // section.
    const std::string conf = "[Global]\nName = irc.test.local\nInfo = Test server\nListen = " + ip_ +
                             "\nPorts = " + std::to_string(port_) + "\nPidFile = " + dir_.file("ngircd.pid") +
                             "\nMotdPhrase = Test server\n" + (password ? "Password = sesame\n" : "") +
                             "[Limits]\nPingTimeout = " + std::to_string(ping_timeout_s) +
                             "\nPongTimeout = " + std::to_string(ping_timeout_s) +
                             "\n[Options]\nPAM = no\nIdent = no\nDNS = no\n[Channel]\nName = #lobby\n";
    const std::string conf_path = dir_.file("ngircd.conf");
    testutil::write_file(conf_path, conf);
    chmod(conf_path.c_str(), 0644);
    const std::string out = dir_.file("out.txt");
    pid_ = fork();
    if (pid_ == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both output streams go to the file that output() reads.
        dup2(fd, 1);
        dup2(fd, 2);
        // With -n the server stays in the foreground, so pid_ remains its own process id and the
        // destructor can end it.
        execl(binary(), binary(), "-n", "-f", conf_path.c_str(), (char *)nullptr);
        // Reached only when execl fails; _exit keeps the forked copy of the test from running exit
        // handlers or flushing the parent's buffers.
        _exit(127);
    }
    // Up when it accepts.
    for (int i = 0; i < 500 && !up_; i++) {
        up_ = listening(ip_, port_);
        if (!up_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

Ngircd::~Ngircd()
{
    // A failed fork leaves -1, and kill with -1 would signal every process the test may reach.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the child so that no zombie stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

std::string Ngircd::output() const
{
    return testutil::read_file(dir_.file("out.txt"));
}

}  // namespace irctest
