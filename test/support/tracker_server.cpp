/*
 * Runs the tracker test server as a child process and turns its record file into events a test can
 * wait for. The constructor writes the script, starts the program and takes the port from the file
 * named by --port-file. From then on the record file is the link between the two processes:
 * events() parses it afresh on each call, of_kind() and received() filter that result, and the
 * waits repeat the filter until enough events match or time runs out. pid_ above 0 means a child
 * that has not been reaped yet.
 */
#include "support/tracker_server.h"

#include "support/test_paths.h"

#include "cfile/cfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <thread>

namespace trackertest {

namespace {

using Clock = std::chrono::steady_clock;

const int START_TIMEOUT_S = 10;
const int POLL_MS = 20;

// Polls until done() holds or the time is up; done() is asked once more at
// the end so that a late event still counts.
template <typename F>
bool poll_until(int timeout_s, F done)
{
    // The steady clock keeps the limit right when the system time is changed. With a limit of 0
    // the loop may not run at all, and the last call below still asks once.
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (Clock::now() < end) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    return done();
}

// Two digits make one byte, so "0a1b" gives 0x0a, 0x1b. An odd last digit is dropped: "0a1" gives
// 0x0a alone.
std::vector<uint8_t> from_hex(const std::string &hex)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back((uint8_t)std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
}

// The kind decides which fields follow: "12 recv 0 4 2 0a1b" gives ms 12, conn 0, id 4, size 2 and
// two bytes. A "fail" line keeps the rest as one text, spaces included.
Event parse_line(const std::string &line)
{
    Event e;
    std::istringstream words(line);
    words >> e.ms >> e.kind;
    if (e.kind == "fail") {
        std::getline(words >> std::ws, e.text);
    } else if (e.kind == "recv" || e.kind == "send") {
        words >> e.conn >> e.id >> e.size;
        if (e.kind == "recv") {
            std::string hex;
            words >> hex;
            e.bytes = from_hex(hex);
        }
    } else {
        words >> e.conn;
    }
    return e;
}

}  // namespace

Server::Server(const std::string &script, int time_limit_s, int listen_port)
{
    testutil::write_file(dir_.file("script.txt"), script);
    const std::string port_file = dir_.file("port.txt");
    const std::vector<std::string> args = {"--listen", "127.0.0.1:" + std::to_string(listen_port),
                                           "--script", dir_.file("script.txt"),
                                           "--record", dir_.file("record.txt"),
                                           "--port-file", port_file,
                                           "--time-limit", std::to_string(time_limit_s),
                                           "--dump-replies", dir_.file("replies")};
    pid_ = testutil::start_program_logged(std::string(TEST_BINARY_DIR) + "/tools/tracker_server", args, {},
                                          dir_.file("output.txt"));
    // Also ends when the child has exited, so a server that fails at once does not cost the full
    // ten seconds. The file is checked again below to tell the two outcomes apart.
    const bool up = poll_until(START_TIMEOUT_S, [&]() { return testutil::file_exists(port_file) || !running(); });
    if (up && testutil::file_exists(port_file)) {
        port_ = std::atoi(testutil::read_file(port_file).c_str());
    }
    if (port_ == 0) {
        ADD_FAILURE() << "the tracker test server did not start; its output:\n" << output();
    }
}

Server::~Server()
{
    stop();
}

bool Server::running()
{
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    // WNOHANG gives 0 while the child lives. Once it has exited this call reaps it, so pid_ must
    // be cleared: the kernel may give the number to another process, which stop() would then kill.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

void Server::stop()
{
    // The guard makes a second call harmless and matters for more than that: kill() with -1
    // signals every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
}

std::string Server::record_text() const
{
    return testutil::read_file(dir_.file("record.txt"));
}

std::string Server::output() const
{
    return testutil::read_file(dir_.file("output.txt"));
}

std::vector<Event> Server::events() const
{
    const std::string text = record_text();
    std::vector<Event> out;
    // The search steps from line end to line end and skips empty lines.
    size_t start = 0;
    // A line still being written has no line end yet: it is left out.
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        if (end > start) {
            out.push_back(parse_line(text.substr(start, end - start)));
        }
        start = end + 1;
    }
    return out;
}

std::vector<Event> Server::of_kind(const std::string &kind) const
{
    std::vector<Event> out;
    for (Event &e : events()) {
        if (e.kind == kind) {
            out.push_back(std::move(e));
        }
    }
    return out;
}

std::vector<Event> Server::received(int id) const
{
    std::vector<Event> out;
    for (Event &e : of_kind("recv")) {
        if (e.id == id) {
            out.push_back(std::move(e));
        }
    }
    return out;
}

// Counts from the start of the record, not from the last wait: to wait for a second message of the
// same id, pass 2. A count of 0 holds at once.
bool Server::wait_for(int id, int count, int timeout_s)
{
    return poll_until(timeout_s, [&]() { return (int)received(id).size() >= count; });
}

bool Server::wait_for_kind(const std::string &kind, int count, int timeout_s)
{
    return poll_until(timeout_s, [&]() { return (int)of_kind(kind).size() >= count; });
}

void write_tracker_cfg(const std::string &data_folder, int port)
{
    testutil::write_file(data_folder + "/cv2core_tqo.cfg", "127.0.0.1\n" + std::to_string(port) + "\n");
}

uint32_t engine_crc32(const std::string &bytes)
{
    return cf_crc32_update(0, (const ubyte *)bytes.data(), (int)bytes.size());
}

}  // namespace trackertest
