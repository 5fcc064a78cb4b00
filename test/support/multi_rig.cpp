#include "support/multi_rig.h"

#include "playerman/pilotfile.h"
#include "support/net_test_kit.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace multirig {

namespace fs = std::filesystem;

namespace {

const char *const USER_FOLDER = "Library/MRV Zorevoze";
const char *const SETTINGS_FILE = "cv2_core.ini";
// How much of a log or an output a report shows.
const size_t REPORT_TAIL_BYTES = 6000;
const char *const NSENTER = "/usr/bin/nsenter";
const char *const UNSHARE = "/usr/bin/unshare";
const char *const IP_TOOL = "/usr/sbin/ip";

using Clock = std::chrono::steady_clock;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string tail(const std::string &text)
{
    if (text.size() <= REPORT_TAIL_BYTES) {
        return text;
    }
    return "[...]\n" + text.substr(text.size() - REPORT_TAIL_BYTES);
}

int count_of(const std::string &text, const std::string &what)
{
    if (what.empty()) {
        return 0;
    }
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        n++;
    }
    return n;
}

}  // namespace

// ---------------------------------------------------------------- instance

Instance::Instance(int host, int port, const InstanceOptions &options)
    : host_(host), port_(port), address_(options.address)
{
    home_dir_ = dir_.file("home");
    fs::create_directories(fs::path(home_dir_) / USER_FOLDER);
    for (const auto &f : options.files) {
        testutil::write_file(user_folder() + "/" + f.first, f.second);
    }
    const std::string own = "ForcePort=" + std::to_string(port_) + "\n";
    const std::string network = "[Network]\nCustomIP=" + ip() + "\n";
    output_path_ = dir_.file("output.txt");

    // In another network namespace the game runs through nsenter, which
    // enters it and then becomes the game (the process id stays the one
    // the window is found by).
    const bool in_netns = options.netns_pid > 0;
    const std::vector<std::string> enter = {"-t", std::to_string(options.netns_pid), "-n", "--"};

    if (options.windowed) {
        screentest::Options opt;
        if (in_netns) {
            opt.program = dir_.file("in_netns.sh");
            std::string line = "exec " + std::string(NSENTER);
            for (const std::string &word : enter) {
                line += " " + word;
            }
            testutil::write_file(opt.program, "#!/bin/sh\n" + line + " '" + testutil::game_program_path() + "' \"$@\"\n");
            fs::permissions(opt.program, fs::perms::owner_all);
        }
        opt.res = 1;
        opt.home = home_dir_;
        opt.args = options.args;
        opt.env = options.env;
        opt.start_timeout_s = options.start_timeout_s;
        opt.extra_settings = own + options.settings + "\n" + network;
        screen_ = std::make_unique<screentest::Driver>(opt);
        return;
    }

    testutil::write_file(user_folder() + "/" + SETTINGS_FILE,
                         "[Default]\n" + own + options.settings + "\n" + network);
    std::map<std::string, std::string> env = {
        {"HOME", home_dir_},
        {"CV2_DATA_ROOT", screentest::bundled_root()},
        {"SDL_VIDEODRIVER", "dummy"},
        {"ALSOFT_DRIVERS", "null"},
        {"DISPLAY", ""},
    };
    for (const auto &kv : options.env) {
        env[kv.first] = kv.second;
    }
    std::vector<std::string> args = {"-standalone"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    if (in_netns) {
        std::vector<std::string> through = enter;
        through.push_back(testutil::game_program_path());
        through.insert(through.end(), args.begin(), args.end());
        pid_ = testutil::start_program_logged(NSENTER, through, env, output_path_);
        return;
    }
    pid_ = testutil::start_program_logged(testutil::game_program_path(), args, env, output_path_);
}

Instance::~Instance()
{
    stop();
}

std::string Instance::ip() const
{
    if (!address_.empty()) {
        return address_;
    }
    return "127.0.0." + std::to_string(host_);
}

std::string Instance::endpoint() const
{
    return ip() + ":" + std::to_string(port_);
}

std::string Instance::user_folder() const
{
    return home_dir_ + "/" + USER_FOLDER;
}

std::string Instance::multi_log() const
{
    return testutil::read_file(user_folder() + "/data/multi.log");
}

std::string Instance::output() const
{
    return screen_ ? screen_->output() : testutil::read_file(output_path_);
}

int Instance::count_in_log(const std::string &text) const
{
    return count_of(multi_log(), text);
}

bool Instance::wait_for_log(const std::string &text, int timeout_s, int count)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    for (;;) {
        if (count_in_log(text) >= count) {
            return true;
        }
        // Once ended it writes nothing more; the last look above counted.
        if (Clock::now() >= end || !running()) {
            return count_in_log(text) >= count;
        }
        pause_ms(50);
    }
}

pid_t Instance::pid() const
{
    return screen_ ? screen_->pid() : pid_;
}

bool Instance::running()
{
    if (screen_) {
        return screen_->running();
    }
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        ended_ = true;
        pid_ = -1;
        return false;
    }
    return true;
}

bool Instance::wait_exit(int timeout_s)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    while (running() && Clock::now() < end) {
        pause_ms(50);
    }
    return !running();
}

int Instance::exit_status()
{
    if (screen_) {
        return screen_->exit_status();
    }
    running();
    return (ended_ && WIFEXITED(status_)) ? WEXITSTATUS(status_) : -1;
}

void Instance::send_signal(int sig)
{
    if (screen_) {
        screen_->send_signal(sig);
    } else if (running()) {
        kill(pid_, sig);
    }
}

void Instance::stop()
{
    if (screen_) {
        screen_->stop();
        return;
    }
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        ended_ = true;
        pid_ = -1;
    }
}

double Instance::cpu_seconds() const
{
    const pid_t p = pid();
    if (p <= 0) {
        return -1.0;
    }
    const std::string stat = testutil::read_file("/proc/" + std::to_string(p) + "/stat");
    // Fields after the command name, which is in parentheses and may hold
    // blanks: state is field 3, user time 14 and system time 15.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long long user = -1, system = -1;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14) {
            user = std::atoll(field.c_str());
        } else if (i == 15) {
            system = std::atoll(field.c_str());
        }
    }
    if (user < 0 || system < 0) {
        return -1.0;
    }
    return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

void Instance::focus()
{
    if (!screen_ || !running()) {
        return;
    }
    const std::string window = screentest::find_window_by_pid(pid(), 10);
    if (!window.empty()) {
        testutil::run_program("/usr/bin/xdotool", {"windowraise", window, "windowfocus", "--sync", window}, {}, "", 20,
                              true);
    }
}

std::string Instance::report()
{
    std::ostringstream text;
    text << "=== instance " << endpoint() << (windowed() ? " (windowed)" : " (headless)") << ", ";
    if (running()) {
        text << "running, pid " << pid();
    } else if (screen_) {
        text << "ended, exit status " << screen_->exit_status();
    } else if (WIFEXITED(status_)) {
        text << "exit status " << WEXITSTATUS(status_);
    } else if (WIFSIGNALED(status_)) {
        text << "signal " << WTERMSIG(status_);
    }
    text << "\n--- multi.log:\n" << tail(multi_log()) << "\n--- output:\n" << tail(output()) << "\n";
    return text.str();
}

// ---------------------------------------------------------------- rig

Rig::~Rig()
{
    for (auto &instance : instances_) {
        instance->stop();
    }
}

Instance &Rig::start(const InstanceOptions &options)
{
    const int port = options.port > 0 ? options.port : testutil::free_udp_port();
    instances_.push_back(std::make_unique<Instance>(take_host(), port, options));
    return *instances_.back();
}

Instance &Rig::start_standalone(const InstanceOptions &options)
{
    InstanceOptions o = options;
    o.windowed = false;
    return start(o);
}

bool Rig::wait_for_log(Instance &instance, const std::string &text, int timeout_s, int count)
{
    if (instance.wait_for_log(text, timeout_s, count)) {
        return true;
    }
    ADD_FAILURE() << "\"" << text << "\" did not come in " << timeout_s << " s in the log of " << instance.endpoint()
                  << "\n"
                  << report();
    return false;
}

std::string Rig::report()
{
    std::string text;
    for (auto &instance : instances_) {
        text += instance->report();
    }
    return text;
}

// ---------------------------------------------------------------- pilots

void add_multi_pilot(InstanceOptions *options, const std::string &callsign, const std::string &json)
{
    testutil::TempDir dir;
    const std::string out = dir.file("pilot.plr");
    // The multiplayer kind (its flag and its file version), no tips in the
    // main hall; the callsign is the file's name.
    const std::string MULTI_KIND =
        "\"multi\": 1, \"show_tips\": 0, \"version\": " + std::to_string(PILOT_FILE_VERSION_MULTI);
    std::string description = json;
    const size_t open = description.find('{');
    if (open != std::string::npos) {
        const bool empty = description.find_first_not_of(" \t\n", open + 1) == description.find('}', open);
        description.insert(open + 1, empty ? MULTI_KIND : MULTI_KIND + ", ");
    }
    const testutil::ChildResult r = testutil::run_program(
        "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/pilotgen.py", out, description});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    options->files["data/players/multi/" + callsign + ".plr"] = testutil::read_file(out);
    options->settings = "LastPlayer=" + callsign + "M\n" + options->settings;
}

// ---------------------------------------------------------------- namespaces

namespace {

std::string netns_of(pid_t pid)
{
    std::error_code ec;
    const fs::path link = fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/net", ec);
    return ec ? std::string() : link.string();
}

// Runs a command inside the holder's namespace; "" on success, else what
// it said.
std::string run_in(pid_t holder, const std::vector<std::string> &command)
{
    std::vector<std::string> args = {"-t", std::to_string(holder), "-n", "--"};
    args.insert(args.end(), command.begin(), command.end());
    const testutil::ChildResult r = testutil::run_program(NSENTER, args, {}, "", 20);
    if (r.exit_status == 0) {
        return "";
    }
    std::string text;
    for (const std::string &word : command) {
        text += word + " ";
    }
    return text + "failed: " + r.out + r.err;
}

}  // namespace

NetnsPair::NetnsPair()
{
    subnet_ = 77;
    const std::string own = netns_of(getpid());
    for (int side = 0; side < 2; side++) {
        holders_[side] = testutil::start_program_logged(UNSHARE, {"--net", "--", "/bin/sleep", "3600"}, {},
                                                        dir_.file("holder" + std::to_string(side) + ".txt"));
        const auto end = Clock::now() + std::chrono::seconds(10);
        std::string ns;
        while (Clock::now() < end && holders_[side] > 0) {
            ns = netns_of(holders_[side]);
            int status = 0;
            if ((!ns.empty() && ns != own) || waitpid(holders_[side], &status, WNOHANG) == holders_[side]) {
                break;
            }
            pause_ms(20);
        }
        if (ns.empty() || ns == own) {
            skip_reason_ = "cannot make a network namespace (unshare --net): " +
                           testutil::read_file(dir_.file("holder" + std::to_string(side) + ".txt"));
            return;
        }
    }
    const std::string names[2] = {"mrig0", "mrig1"};
    const testutil::ChildResult link = testutil::run_program(
        IP_TOOL, {"link", "add", names[0], "netns", std::to_string(holders_[0]), "type", "veth", "peer", "name",
                  names[1], "netns", std::to_string(holders_[1])});
    if (link.exit_status != 0) {
        skip_reason_ = "cannot make a veth pair between two namespaces: " + link.out + link.err;
        return;
    }
    for (int side = 0; side < 2; side++) {
        const std::vector<std::vector<std::string>> steps = {
            {IP_TOOL, "addr", "add", address(side) + "/24", "dev", names[side]},
            {IP_TOOL, "link", "set", names[side], "up"},
            {IP_TOOL, "link", "set", "lo", "up"},
            {IP_TOOL, "route", "add", "default", "dev", names[side]},
        };
        for (const auto &step : steps) {
            const std::string failed = run_in(holders_[side], step);
            if (!failed.empty()) {
                skip_reason_ = failed;
                return;
            }
        }
    }
}

NetnsPair::~NetnsPair()
{
    // The namespaces and the pair go with the last process in them.
    for (pid_t &holder : holders_) {
        if (holder > 0) {
            kill(holder, SIGKILL);
            waitpid(holder, nullptr, 0);
            holder = -1;
        }
    }
}

std::string NetnsPair::address(int side) const
{
    return "10." + std::to_string(subnet_) + ".0." + std::to_string(side + 1);
}

void NetnsPair::place(InstanceOptions *options, int side) const
{
    options->netns_pid = holders_[side];
    options->address = address(side);
}

// ---------------------------------------------------------------- raw peer

testutil::ChildResult raw_peer(int host, const std::vector<std::string> &args, int timeout_s)
{
    std::vector<std::string> all = {"--ip", "127.0.0." + std::to_string(host)};
    all.insert(all.end(), args.begin(), args.end());
    return testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/raw_peer", all, {}, "", timeout_s);
}

std::vector<PeerDatagram> peer_datagrams(const std::string &output)
{
    std::vector<PeerDatagram> out;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string from, word, queue, hex;
        if (!(words >> word) || word != "from" || !(words >> from >> queue) || queue.size() < 2 || queue[0] != 'q') {
            continue;
        }
        words >> hex;
        PeerDatagram d;
        d.from = from;
        d.queue = std::atoi(queue.c_str() + 1);
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            d.bytes.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        out.push_back(d);
    }
    return out;
}

}  // namespace multirig
