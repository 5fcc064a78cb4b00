/*
 * Starts copies of the game as child processes, steers them with signals, keys and clicks, and
 * reads their state back from log files, /proc, screenshots and network replies. Rig hands out
 * host bytes and ports and owns the Instance objects; an Instance writes its files and settings
 * first and starts its process last. Whether screen_ is set decides the path inside Instance: a
 * windowed one goes through screentest::Driver, a headless one through pid_ and waitpid here.
 * add_multi_pilot and NetnsPair::place change InstanceOptions, so they have to run before
 * Rig::start. The window helpers compare screenshots with background pictures, and the query
 * helpers parse what the raw peer tool prints.
 */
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

// Cuts from the front, since the end of a log tells most about a failure. A text of 6001 bytes
// loses its first byte and gains the marker line.
std::string tail(const std::string &text)
{
    if (text.size() <= REPORT_TAIL_BYTES) {
        return text;
    }
    return "[...]\n" + text.substr(text.size() - REPORT_TAIL_BYTES);
}

// Counts matches that do not overlap, because the search goes on behind each hit: "aa" occurs
// twice in "aaaa", at 0 and 2.
int count_of(const std::string &text, const std::string &what)
{
    // An empty text would match at the same place again and again, and the loop below would not
    // end.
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
    // The order of the settings pieces matters. ForcePort and the leading lines of
    // options.settings (such as "LastPlayer") belong to the section already open; "[Network]"
    // opens its own, so it has to come last or it would swallow them.
    const std::string own = "ForcePort=" + std::to_string(port_) + "\n";
    const std::string network = "[Network]\nCustomIP=" + ip() + "\n";
    output_path_ = dir_.file("output.txt");

    // In another network namespace the game runs through nsenter, which
    // enters it and then becomes the game (the process id stays the one
    // the window is found by).
    const bool in_netns = options.netns_pid > 0;
    // "-n" with "-t" picks the network namespace of that process, and "--" ends nsenter's own
    // options so that it does not take the game's arguments for its own.
    const std::vector<std::string> enter = {"-t", std::to_string(options.netns_pid), "-n", "--"};

    if (options.windowed) {
        screentest::Options opt;
        if (in_netns) {
            // The driver takes one program path, so the nsenter words go into a shell script that
            // stands in for the game. "exec" replaces the shell and keeps its process id, and "$@"
            // hands on the driver's arguments without splitting them at blanks.
            opt.program = dir_.file("in_netns.sh");
            std::string line = "exec " + std::string(NSENTER);
            for (const std::string &word : enter) {
                line += " " + word;
            }
            testutil::write_file(opt.program, "#!/bin/sh\n" + line + " '" + testutil::game_program_path() + "' \"$@\"\n");
            // The script needs the execute bit before the driver can start it.
            fs::permissions(opt.program, fs::perms::owner_all);
        }
        // In a namespace the script has to stay the program, so options.program does not count
        // there.
        if (!options.program.empty() && !in_netns) {
            opt.program = options.program;
        }
        opt.res = 1;
        opt.home = home_dir_;
        opt.args = options.args;
        opt.env = options.env;
        opt.start_timeout_s = options.start_timeout_s;
        opt.extra_settings = own + options.settings + "\n" + network;
        screen_ = std::make_unique<screentest::Driver>(opt);
        // pid_ stays -1 for a windowed instance; its process belongs to the driver, and the other
        // methods ask screen_ first.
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
    // Assignment replaces the defaults above, so a test can change for instance "SDL_VIDEODRIVER"
    // through its options.
    for (const auto &kv : options.env) {
        env[kv.first] = kv.second;
    }
    std::vector<std::string> args = {"-standalone"};
    args.insert(args.end(), options.args.begin(), options.args.end());
    if (in_netns) {
        // nsenter's own words come first, then the program it is to become, then the arguments of
        // that program.
        std::vector<std::string> through = enter;
        through.push_back(testutil::game_program_path());
        through.insert(through.end(), args.begin(), args.end());
        pid_ = testutil::start_program_logged(NSENTER, through, env, output_path_);
        return;
    }
    pid_ = testutil::start_program_logged(options.program.empty() ? testutil::game_program_path() : options.program,
                                          args, env, output_path_);
}

Instance::~Instance()
{
    stop();
}

std::string Instance::ip() const
{
    // A given address wins, as inside a namespace; otherwise host byte 2 gives 127.0.0.2. The
    // constructor writes the same value as CustomIP, so endpoint() and the settings agree.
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

// Looks at the log before the clock, so a text that is already there is found even with a time-out
// of 0. The log is read anew on each round, and earlier occurrences count too: to wait for a new
// one, pass a count one above the present number.
bool Instance::wait_for_log(const std::string &text, int timeout_s, int count)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    for (;;) {
        if (count_in_log(text) >= count) {
            return true;
        }
        // Once ended it writes nothing more; the last look above counted.
        if (Clock::now() >= end || !running()) {
            // The process may have written the text between the count above and its end, hence
            // this second look.
            return count_in_log(text) >= count;
        }
        pause_ms(50);
    }
}

pid_t Instance::pid() const
{
    return screen_ ? screen_->pid() : pid_;
}

// For a headless instance this also reaps: waitpid with WNOHANG returns 0 while the child lives
// and its id once it has ended. The status is kept then, because the kernel hands it out once, and
// pid_ becomes -1 so that no later signal goes to a process id that may have been given to another
// process.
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
    // Asks again, so an end during the last pause still counts as an end.
    return !running();
}

int Instance::exit_status()
{
    if (screen_) {
        return screen_->exit_status();
    }
    // Called for its side effect: it fetches the status if the child has ended since the last
    // look. An exit with 3 then gives 3, an end by SIGKILL gives -1.
    running();
    return (ended_ && WIFEXITED(status_)) ? WEXITSTATUS(status_) : -1;
}

void Instance::send_signal(int sig)
{
    if (screen_) {
        // The headless branch below asks running() first, since a child that has ended is reaped
        // there and its id must not be signalled any more.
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
    // Makes a second call harmless, which does happen: Rig's destructor stops the instance and
    // Instance's destructor stops it again. The guard also matters because kill with -1 would
    // address all processes the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // May block without a time limit, as a process cannot catch or ignore SIGKILL.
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
    // Skips the parenthesis and the blank after it, so that the first word read is field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // -1 marks a field that was not reached, so a line that is too short gives -1 and not a time
    // of 0.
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
    // The kernel counts in clock ticks: 150 user and 50 system ticks at 100 per second make 2.0
    // seconds.
    return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

void Instance::focus()
{
    if (!screen_ || !running()) {
        return;
    }
    const std::string window = screentest::find_window_by_pid(pid(), 10);
    if (!window.empty()) {
        // One xdotool call raises the window and then focuses it; "--sync" waits until the focus
        // has arrived, so that keys sent right after do not go to the window that had it before.
        testutil::run_program("/usr/bin/xdotool", {"windowraise", window, "windowfocus", "--sync", window}, {}, "", 20,
                              true);
    }
}

std::string Instance::report()
{
    std::ostringstream text;
    text << "=== instance " << endpoint() << (windowed() ? " (windowed)" : " (headless)") << ", ";
    // Asked first because it also stores the status that the headless branches below decode.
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
    // Stops all processes before the vector destroys the first Instance, so no game is left
    // running while the objects of the others go.
    for (auto &instance : instances_) {
        instance->stop();
    }
}

Instance &Rig::start(const InstanceOptions &options)
{
    // A port given in the options is taken as it is; two instances may share one, as they differ
    // in address.
    const int port = options.port > 0 ? options.port : testutil::free_udp_port();
    // Host bytes are used up in call order: with one start, one take_host() for a raw peer and
    // another start, they get 2, 3 and 4.
    instances_.push_back(std::make_unique<Instance>(take_host(), port, options));
    // The reference stays good when more instances start, because the vector holds pointers and
    // moves those, not the Instance objects.
    return *instances_.back();
}

Instance &Rig::start_standalone(const InstanceOptions &options)
{
    // Works on a copy, as the caller's options are const, and turns windowed off even if the
    // caller had set it.
    InstanceOptions o = options;
    o.windowed = false;
    return start(o);
}

bool Rig::wait_for_log(Instance &instance, const std::string &text, int timeout_s, int count)
{
    if (instance.wait_for_log(text, timeout_s, count)) {
        return true;
    }
    // ADD_FAILURE marks the test as failed but does not leave it, so the caller has to look at the
    // result and stop if it cannot go on. All instances are reported, since the cause may lie with
    // another one than the one waited for.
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
    // Holds the generated file just until its bytes are in options->files; the instance writes its
    // own copy later.
    testutil::TempDir dir;
    const std::string out = dir.file("pilot.plr");
    // The multiplayer kind (its flag and its file version), no tips in the
    // main hall; the callsign is the file's name.
    const std::string MULTI_KIND =
        "\"multi\": 1, \"show_tips\": 0, \"version\": " + std::to_string(PILOT_FILE_VERSION_MULTI);
    std::string description = json;
    const size_t open = description.find('{');
    if (open != std::string::npos) {
        // Tells "{}" from an object with members: the first character that is not blank is then
        // the closing brace. JSON allows no comma before "}", so "{}" gets the bare keys, while
        // {"a": 2} gets the keys, ", " and then "a".
        const bool empty = description.find_first_not_of(" \t\n", open + 1) == description.find('}', open);
        description.insert(open + 1, empty ? MULTI_KIND : MULTI_KIND + ", ");
    }
    const testutil::ChildResult r = testutil::run_program(
        "/usr/bin/python3", {std::string(SOURCE_ROOT_DIR) + "/test/support/pilotgen.py", out, description});
    // A failed generator run fails the test but does not end this function; the options are still
    // filled in.
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    options->files["data/players/multi/" + callsign + ".plr"] = testutil::read_file(out);
    // The setting names the pilot with an "M" behind the callsign: "Ann" gives "LastPlayer=AnnM".
    // It goes in front of the other settings so that it stands before any section they open.
    options->settings = "LastPlayer=" + callsign + "M\n" + options->settings;
}

// ---------------------------------------------------------------- namespaces

namespace {

// The link's text identifies the namespace, so two processes share one exactly when their texts
// are equal. The result is empty when the link cannot be read, for instance because the process is
// gone.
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
    // Just the network namespace is entered, so the command sees the same files and tool paths as
    // the test.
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

// Works in three stages that build on each other: the two holders, the link between their
// namespaces, then addresses and routes. A stage that fails stores its reason in skip_reason_ and
// returns, so a test has to check skip_reason() before it uses place().
NetnsPair::NetnsPair()
{
    subnet_ = 77;
    const std::string own = netns_of(getpid());
    for (int side = 0; side < 2; side++) {
        // unshare makes the namespace and then becomes sleep, so the id returned here is that of
        // the process that holds the namespace. The sleep has an end, so a holder does not stay
        // for good if the test process dies without its destructors.
        holders_[side] = testutil::start_program_logged(UNSHARE, {"--net", "--", "/bin/sleep", "3600"}, {},
                                                        dir_.file("holder" + std::to_string(side) + ".txt"));
        const auto end = Clock::now() + std::chrono::seconds(10);
        std::string ns;
        // Right after the start the child is still in the test's own namespace. Its link has to
        // differ from ours before the id is used, or the steps below would change the network of
        // the test itself. The wait also ends early if the child has ended.
        while (Clock::now() < end && holders_[side] > 0) {
            ns = netns_of(holders_[side]);
            int status = 0;
            if ((!ns.empty() && ns != own) || waitpid(holders_[side], &status, WNOHANG) == holders_[side]) {
                break;
            }
            pause_ms(20);
        }
        // What unshare wrote, such as a refusal for lack of rights, is in the holder's output file
        // and becomes the reason.
        if (ns.empty() || ns == own) {
            skip_reason_ = "cannot make a network namespace (unshare --net): " +
                           testutil::read_file(dir_.file("holder" + std::to_string(side) + ".txt"));
            return;
        }
    }
    const std::string names[2] = {"mrig0", "mrig1"};
    // One command makes both ends, each directly in its holder's namespace, so the test's own
    // namespace gets no new link.
    const testutil::ChildResult link = testutil::run_program(
        IP_TOOL, {"link", "add", names[0], "netns", std::to_string(holders_[0]), "type", "veth", "peer", "name",
                  names[1], "netns", std::to_string(holders_[1])});
    if (link.exit_status != 0) {
        skip_reason_ = "cannot make a veth pair between two namespaces: " + link.out + link.err;
        return;
    }
    for (int side = 0; side < 2; side++) {
        // The order counts: a route over a link can be added once that link is up. Loopback is
        // raised as well, because it starts down in a new namespace.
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
        // A holder that did not start has no valid id here, and kill with -1 would reach far more
        // than one process.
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
    // Both fields belong together: the process id decides where the game runs, the address what it
    // gets as CustomIP. The loopback address would not reach the other side.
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
        // A line without the hex word is kept as a datagram with no bytes, so callers check for
        // empty before they read the first one.
        words >> hex;
        PeerDatagram d;
        d.from = from;
        d.queue = std::atoi(queue.c_str() + 1);
        // Goes by pairs of digits; a single digit left at the end is dropped.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) {
            d.bytes.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        out.push_back(d);
    }
    return out;
}

// ---------------------------------------------------------------- windows

namespace {

// The popup panel of our art ("2_Pop2" and "2_Pop3", 640 wide, at
// (206, 158) in the 1024x768 interface): its frame line and its fill.
const gltest::rgb POPUP_FRAME = {92, 120, 150};
const gltest::rgb POPUP_FILL = {20, 32, 46};
const int POPUP_X = 206, POPUP_Y = 158, POPUP_W = 640;

}  // namespace

// The map keeps a picture that could not be read too, so it is not tried again. References
// returned earlier stay good, as a std::map does not move its entries when it grows.
const gltest::tga_image &interface_picture(const std::string &name)
{
    static std::map<std::string, gltest::tga_image> pictures;
    auto it = pictures.find(name);
    if (it == pictures.end()) {
        it = pictures
                 .emplace(name, screentest::read_picture(screentest::bundled_root() + "/data/interface/2_" + name +
                                                         ".pcx"))
                 .first;
    }
    return it->second;
}

bool shows(const gltest::tga_image &shot, const std::string &screen)
{
    const gltest::tga_image &picture = interface_picture(screen);
    // Compares the full 768 rows, but for this one screen just the left 320 columns.
    const int width = screen == "MultiJoinWait" ? 320 : 1024;
    return shot.ok && picture.ok && screentest::share_like(shot, picture, 0, 0, width, 768) > 0.85;
}

bool popup_up(const gltest::tga_image &shot)
{
    // Looks at two small strips: a row 632 wide from (210, 158) for the frame and a patch of 8 by
    // 3 at (210, 161) for the fill. Both have to match, so a screen that has one of the colours
    // there by chance does not pass.
    return shot.ok &&
           screentest::Driver::share_near(shot, POPUP_X + 4, POPUP_Y, POPUP_W - 8, 1, POPUP_FRAME, 16) > 0.8 &&
           screentest::Driver::share_near(shot, POPUP_X + 4, POPUP_Y + 3, 8, 3, POPUP_FILL, 12) > 0.8;
}

int drawn_over(const gltest::tga_image &shot, const std::string &screen, int x, int y, int w, int h)
{
    const gltest::tga_image &picture = interface_picture(screen);
    // Gives 0 for an unusable picture, the same as when nothing is drawn, so a caller that waits
    // for text keeps waiting.
    if (!shot.ok || !picture.ok) {
        return 0;
    }
    int n = 0;
    // Clips at the right and bottom edges of both pictures; x and y themselves must not be
    // negative.
    for (int py = y; py < y + h && py < shot.height && py < picture.height; py++) {
        for (int px = x; px < x + w && px < shot.width && px < picture.width; px++) {
            const gltest::rgb a = shot.at(px, py), b = picture.at(px, py);
            // Sums the differences of the three channels: 20 in each makes 60 and does not count
            // yet, 61 does.
            if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) {
                n++;
            }
        }
    }
    return n;
}

bool wait_display(Instance &instance, const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s,
                  gltest::tga_image *last)
{
    // For a windowed instance, as screen() is null for a headless one. At least one shot is judged
    // whatever the time-out, and pred may be given a shot that is not ok, so it has to check that
    // itself.
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    gltest::tga_image shot;
    // The windows of the instances lie on each other: the display shows
    // the one on top.
    instance.focus();
    for (;;) {
        shot = instance.screen()->display_shot();
        if (pred(shot)) {
            break;
        }
        if (Clock::now() >= end || !instance.running()) {
            if (last) {
                *last = shot;
            }
            return false;
        }
        pause_ms(200);
    }
    if (last) {
        *last = shot;
    }
    return true;
}

bool wait_screen(Instance &instance, const std::string &screen, int timeout_s)
{
    gltest::tga_image last;
    // A popup leaves the background around it in sight, so shows() alone could accept a screen
    // that is still blocked by one.
    if (wait_display(
            instance, [&](const gltest::tga_image &s) { return shows(s, screen) && !popup_up(s); }, timeout_s,
            &last)) {
        return true;
    }
    // Host byte 3 waiting for "MultiJoin" writes "MultiJoin.3.wanted.ppm". A later time-out for
    // the same pair uses the same name.
    if (last.ok) {
        gltest::write_ppm(last, std::string(TEST_BINARY_DIR) + "/" + screen + "." + std::to_string(instance.host()) +
                                    ".wanted.ppm");
    }
    return false;
}

void press(Instance &instance, const std::string &keysym)
{
    instance.focus();
    instance.screen()->key(keysym);
}

void click_at(Instance &instance, int x, int y)
{
    instance.focus();
    instance.screen()->move(x, y);
    // The pictures are not used; the two shots put time between move, press and release.
    instance.screen()->display_shot();
    instance.screen()->mouse_down();
    instance.screen()->display_shot();
    instance.screen()->mouse_up();
}

bool walk_to_join_screen(Instance &instance, int timeout_s, const std::function<void()> &between)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    // Looks for the join screen first and presses Enter after that, so no key is sent once the
    // screen is there. The clock is read between rounds, so a round that has begun may run past
    // the time-out.
    while (Clock::now() < end && instance.running()) {
        if (wait_screen(instance, "MultiJoin", 3)) {
            return true;
        }
        // The default argument is an empty function, and calling that would throw.
        if (between) {
            between();
        }
        press(instance, "Return");
    }
    return false;
}

bool join_listed_game(Instance &player, int timeout_s)
{
    // The list's first status cell and the Join button at 1024x768.
    const int STATUS_X = 53, STATUS_Y = 77, STATUS_W = 57, ROW_HEIGHT = 10;
    // The click lands at (928, 695), 14 pixels inside the button's corner.
    const int JOIN_X = 914 + 14, JOIN_Y = 681 + 14;
    const bool listed = wait_display(
        player,
        [&](const gltest::tga_image &s) {
            // shows() has to come first: on another screen nearly any pixel of the cell would
            // differ and look like text. More than 15 differing pixels of the cell's 570 count as
            // a state word.
            return shows(s, "MultiJoin") && drawn_over(s, "MultiJoin", STATUS_X, STATUS_Y, STATUS_W, ROW_HEIGHT) > 15;
        },
        timeout_s);
    if (!listed) {
        return false;
    }
    click_at(player, JOIN_X, JOIN_Y);
    // True says that the button was clicked; whether the join went through is for the caller to
    // wait for.
    return true;
}

// ---------------------------------------------------------------- queries

namespace {

// The query a game answers with its game info (name, mission, title,
// players, flags).
const char *const GAME_QUERY = "e2";
const unsigned char GAME_INFO_REPLY = 0xE1;

// Where the player count of a reply lies; 0 when it does not parse.
size_t info_players_at(const std::string &reply)
{
    // Starts behind the header byte and the two version bytes and steps over three texts. With
    // texts of 4, 5 and 0 bytes the position goes 3, 11, 20, 24, so the count is at 24. A valid
    // position is at least 15, which leaves 0 free to mean failure.
    size_t at = 3;
    for (int text = 0; text < 3; text++) {
        if (at + 4 > reply.size()) {
            return 0;
        }
        // The length has its lowest byte first. The casts keep a byte of 0x80 or more from turning
        // negative where char is signed.
        const unsigned n = (unsigned char)reply[at] | (unsigned char)reply[at + 1] << 8 |
                           (unsigned char)reply[at + 2] << 16 | (unsigned)(unsigned char)reply[at + 3] << 24;
        // Checked before the addition below, where 4 + n is 32 bits wide: a length close to the
        // top of that range would wrap to a small step.
        if (n > reply.size()) {
            return 0;
        }
        at += 4 + n;
    }
    return at < reply.size() ? at : 0;
}

}  // namespace

std::string game_info(int peer_host, Instance &server)
{
    const testutil::ChildResult r =
        raw_peer(peer_host, {"--to", server.endpoint(), "--send", GAME_QUERY, "--count", "1", "--wait-ms", "3000"});
    // Goes by the first byte, so datagrams of another kind in the output are passed over.
    for (const PeerDatagram &d : peer_datagrams(r.out)) {
        if (!d.bytes.empty() && d.bytes[0] == GAME_INFO_REPLY) {
            return std::string(d.bytes.begin(), d.bytes.end());
        }
    }
    return "";
}

int info_players(const std::string &reply)
{
    const size_t at = info_players_at(reply);
    return at ? (unsigned char)reply[at] : -1;
}

int info_flags(const std::string &reply)
{
    const size_t at = info_players_at(reply);
    // The flags take the two bytes after the count, so three bytes are needed from there. Bytes 05
    // 01 give 0x0105, which is 261; the largest value is 65535, so -1 cannot be mistaken for
    // flags.
    if (!at || at + 3 > reply.size()) {
        return -1;
    }
    return (unsigned char)reply[at + 1] | (unsigned char)reply[at + 2] << 8;
}

bool wait_info(int peer_host, Instance &server, const std::function<bool(const std::string &)> &pred, int timeout_s,
               std::string *last)
{
    const auto end = Clock::now() + std::chrono::seconds(timeout_s);
    std::string reply;
    // Asks at least once, even with a time-out of 0, and one query can run past the limit. pred is
    // given "" when no reply came and has to cope with that.
    do {
        reply = game_info(peer_host, server);
        if (pred(reply)) {
            if (last) {
                *last = reply;
            }
            return true;
        }
    } while (Clock::now() < end);
    if (last) {
        *last = reply;
    }
    return false;
}

bool names_mission(const std::string &reply, const std::string &mission)
{
    const size_t at = reply.find(mission);
    if (at == std::string::npos) {
        return false;
    }
    const size_t after = at + mission.size();
    // The name has to end here: at the end of the reply, at the dot of an extension, or at the
    // length of the text that follows, whose first byte is below 0x20 if that text has fewer than
    // 32 bytes. For "mp-convoy" the "2" of "mp-convoy2" is none of these.
    return after == reply.size() || reply[after] == '.' || (unsigned char)reply[after] < 0x20;
}

bool select_on_create_screen(Instance &host, Instance &server, int peer_host, const std::string &mission)
{
    // The list's first row and the rows' height at 1024x768.
    const int LIST_X = 62, LIST_Y = 275, ROWS = 26, ROW_HEIGHT = 10;
    const auto named = [&](const std::string &r) { return names_mission(r, mission); };
    // The wanted row may be selected already, and then nothing is clicked.
    if (wait_info(peer_host, server, named, 3)) {
        return true;
    }
    for (int row = 0; row < ROWS; row++) {
        // Clicks the middle of the row: (102, 280) for the first, (102, 530) for the last. Rows
        // are tried from the top and each gets up to about 3 seconds for its name to show in a
        // reply, so a mission far down takes over a minute.
        click_at(host, LIST_X + 40, LIST_Y + row * ROW_HEIGHT + ROW_HEIGHT / 2);
        if (wait_info(peer_host, server, named, 3)) {
            return true;
        }
    }
    return false;
}

// Returns "" when the order holds. Each search begins behind the previous match, so a text listed
// twice has to occur twice. Taking the earliest match leaves the most room for the texts after it.
std::string log_order(const std::string &log, const std::vector<std::string> &texts)
{
    size_t from = 0;
    for (size_t i = 0; i < texts.size(); i++) {
        const size_t at = log.find(texts[i], from);
        if (at == std::string::npos) {
            // Found in the full log but not behind the previous match means out of order. This
            // cannot be the case for the first text, whose search already covers the full log.
            const bool anywhere = log.find(texts[i]) != std::string::npos;
            return "\"" + texts[i] + "\" " +
                   (anywhere ? "comes before \"" + (i ? texts[i - 1] : std::string()) + "\"" : "is missing");
        }
        from = at + texts[i].size();
    }
    return "";
}

}  // namespace multirig
