// The multiplayer test rig: instances of the built game run as separate
// processes that play over loopback.
//
//     multirig::Rig rig;
//     multirig::Instance &server = rig.start_standalone();
//     ASSERT_TRUE(rig.wait_for_log(server, "Standalone server initializing", 30)) << rig.report();
//     testutil::ChildResult r = multirig::raw_peer(rig.next_host(),
//         {"--to", server.endpoint(), "--send", "d5"});
//
// Each instance gets:
// - its own temporary home folder, with a settings file that gives its
//   loopback address (CustomIP of section "Network": 127.0.0.2, .3, ... in
//   start order, the source address of everything it sends) and its game
//   port (ForcePort: one the kernel had free, never 7808), and the files
//   the options ask for in its user folder (pilot files, "multi.cfg");
//   its "multi.log" and received files land there too;
// - headless: "-standalone" with SDL's dummy video driver; windowed: the
//   screen-test driver under the test run's X display, its window found by
//   its process id (keys and screenshots through screen());
// - OpenAL Soft's null output always.
// Waits poll with time limits and never sleep a fixed time. The rig stops
// what it started by process id (SIGKILL) when it goes.
#ifndef TEST_SUPPORT_MULTI_RIG_H
#define TEST_SUPPORT_MULTI_RIG_H

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace multirig {

struct InstanceOptions {
    // false: "-standalone" under SDL's dummy video driver; true: a window
    // under the test run's display (skip when screentest::skip_reason()).
    bool windowed = false;
    // After the rig's own arguments.
    std::vector<std::string> args;
    // Added to the environment; an empty value removes a variable.
    std::map<std::string, std::string> env;
    // Files written before the start: path relative to the user folder
    // ("data/multi.cfg", "data/players/multi/Ann.plr") and contents.
    std::map<std::string, std::string> files;
    // Further settings-file lines after the rig's (sections included).
    std::string settings;
    // Windowed: how long the window may take to come up.
    int start_timeout_s = 60;
    // Above 0: the instance runs in the network namespace of that process
    // (see NetnsPair), with address as its own address (its CustomIP)
    // instead of the rig's loopback one.
    pid_t netns_pid = -1;
    std::string address;
    // The game port; 0: one the kernel had free (a namespace of its own may
    // give the default port 7808, where local broadcasts go).
    int port = 0;
    // The program to run in place of the built game (a test program of the
    // game, screentest::test_program); empty: the game. Not with netns_pid.
    std::string program;
};

// Gives the instance a pilot of the multiplayer kind: its file, built by
// the pilot generator (test/support/pilotgen.py) from the JSON description
// merged onto the generator's defaults (which have "Broadcast Locally" on
// and high object updates), and the "LastPlayer" setting that names it, the
// pilot that "-connect" and "-startgame" take and that the pilot screen
// offers first.
void add_multi_pilot(InstanceOptions *options, const std::string &callsign, const std::string &json = "{}");

// Two network namespaces joined by a veth pair, each held by a process of
// its own that sleeps; side 0 has the address 10.<n>.0.1, side 1
// 10.<n>.0.2 (one /24, a default route on the pair so that broadcasts to
// 255.255.255.255 go over it). The namespaces go with their holders when
// the object goes. Needs the right to make network namespaces and links
// (root or CAP_SYS_ADMIN with CAP_NET_ADMIN); skip_reason() says why not.
class NetnsPair {
public:
    NetnsPair();
    ~NetnsPair();
    NetnsPair(const NetnsPair &) = delete;
    NetnsPair &operator=(const NetnsPair &) = delete;

    // Empty when both namespaces and the link are up; else what failed.
    const std::string &skip_reason() const { return skip_reason_; }
    pid_t holder(int side) const { return holders_[side]; }
    std::string address(int side) const;
    // Instance options that run in that side's namespace at its address.
    void place(InstanceOptions *options, int side) const;

private:
    testutil::TempDir dir_;
    pid_t holders_[2] = {-1, -1};
    int subnet_ = 0;
    std::string skip_reason_;
};

class Instance {
public:
    Instance(int host, int port, const InstanceOptions &options);
    ~Instance();
    Instance(const Instance &) = delete;
    Instance &operator=(const Instance &) = delete;

    // The last byte of its loopback address 127.0.0.host, its dotted
    // address (the options' address when given), its game port and
    // "address:port".
    int host() const { return host_; }
    std::string ip() const;
    int port() const { return port_; }
    std::string endpoint() const;
    bool windowed() const { return screen_ != nullptr; }

    const std::string &home() const { return home_dir_; }
    std::string user_folder() const;
    // Its "multi.log" as it stands ("" before it exists).
    std::string multi_log() const;
    // What it wrote on standard output and error.
    std::string output() const;

    // Polls "multi.log" until the text occurs at least count times.
    bool wait_for_log(const std::string &text, int timeout_s, int count = 1);
    // How often the text occurs in "multi.log".
    int count_in_log(const std::string &text) const;

    pid_t pid() const;
    bool running();
    // Waits for the end; false on time-out (it keeps running).
    bool wait_exit(int timeout_s);
    // Exit status once ended; -1 while running or when a signal ended it.
    int exit_status();
    void send_signal(int sig);
    // Kills it by its process id (SIGKILL) and reaps it.
    void stop();
    // Processor time (user and system) it has used, in seconds, from /proc;
    // -1 when it is not running.
    double cpu_seconds() const;

    // The screen-test driver of a windowed instance (keys, clicks,
    // screenshots); null for a headless one.
    screentest::Driver *screen() { return screen_.get(); }

    // A windowed instance: raises its window above the others and gives it
    // the keyboard focus (keys go to the focused window, clicks to the
    // window on top, and the display shows only what is not covered).
    void focus();

    // Status, the end of its log and of its output, for failure messages.
    std::string report();

private:
    int host_;
    int port_;
    std::string address_;
    testutil::TempDir dir_;
    std::string home_dir_;
    std::string output_path_;
    std::unique_ptr<screentest::Driver> screen_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

class Rig {
public:
    Rig() = default;
    // Stops every instance it started.
    ~Rig();
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    Instance &start(const InstanceOptions &options = {});
    // A headless standalone server.
    Instance &start_standalone(const InstanceOptions &options = {});

    // The loopback host byte the next instance (or a raw peer) would get;
    // taking it with take_host() keeps it from any instance.
    int next_host() const { return next_host_; }
    int take_host() { return next_host_++; }

    // Waits for the text in the instance's "multi.log". On time-out, adds
    // the report of every instance to the running test's failure output.
    bool wait_for_log(Instance &instance, const std::string &text, int timeout_s, int count = 1);

    // Every instance's report.
    std::string report();

    const std::vector<std::unique_ptr<Instance>> &instances() const { return instances_; }

private:
    std::vector<std::unique_ptr<Instance>> instances_;
    int next_host_ = 2;
};

// Runs the raw peer tool (tools/raw_peer) speaking from 127.0.0.host with
// the arguments after "--ip"; its output lists what came back.
testutil::ChildResult raw_peer(int host, const std::vector<std::string> &args, int timeout_s = 30);

// The datagrams of a raw peer's output: for each "from A:P qN HEX" line,
// its sender "A:P", queue and bytes.
struct PeerDatagram {
    std::string from;
    int queue = 0;
    std::vector<unsigned char> bytes;
};
std::vector<PeerDatagram> peer_datagrams(const std::string &output);

// ---------------------------------------------------------------- windows
// What the real-window tests of the multiplayer screens share: screens of
// the bundled 1024x768 interface recognised by their background pictures,
// popups by the popup panel of our art, keys and clicks into one instance's
// window among several.

// The background picture "2_<name>.pcx" of the bundled interface, read once
// (not ok() when the set has none of that name).
const gltest::tga_image &interface_picture(const std::string &name);

// Whether the shot shows the screen: nearly all of the window (of its left
// part for the client setup screen, whose chat box covers the right) is the
// screen's background.
bool shows(const gltest::tga_image &shot, const std::string &screen);

// The popup panel ("2_Pop2"/"2_Pop3") is up: its top frame line with its
// fill just below it.
bool popup_up(const gltest::tga_image &shot);

// The pixels of the rectangle that differ from the screen's background
// (text drawn over it).
int drawn_over(const gltest::tga_image &shot, const std::string &screen, int x, int y, int w, int h);

// Polls the window as the display shows it (popups included; the instance
// is raised first) until pred accepts it; the last picture in *last.
bool wait_display(Instance &instance, const std::function<bool(const gltest::tga_image &)> &pred, int timeout_s,
                  gltest::tga_image *last = nullptr);

// Waits for the screen with no popup over it. On time-out the last picture
// is kept beside the build as "<screen>.<host byte>.wanted.ppm".
bool wait_screen(Instance &instance, const std::string &screen, int timeout_s);

// A key into the instance's window (focused first).
void press(Instance &instance, const std::string &keysym);

// A click at window pixels: the pointer rests on the place for a picture
// and the button is held for another (with several instances drawing in
// software a frame can take longer than a quick click).
void click_at(Instance &instance, int x, int y);

// From the pilot screen to the join screen by Enter (the last pilot, the
// main hall's multiplayer door under the resting pointer, the default
// choice of popups on the way); between runs before each press.
bool walk_to_join_screen(Instance &instance, int timeout_s, const std::function<void()> &between = {});

// On the join screen: once a game is listed (the first row's status column
// shows a state word), joins the one selected first by the Join button;
// false when none was listed in time.
bool join_listed_game(Instance &player, int timeout_s);

// ---------------------------------------------------------------- queries

// A raw peer's GAME_QUERY to the instance: the game info reply's bytes, or
// "" when none came.
std::string game_info(int peer_host, Instance &server);

// The player count and the flag word of a game info reply (after the
// header, two version bytes and three texts, each a 32-bit length and its
// characters); -1 when it does not parse.
int info_players(const std::string &reply);
int info_flags(const std::string &reply);

// Polls game_info until pred accepts the reply; the last one in *last.
bool wait_info(int peer_host, Instance &server, const std::function<bool(const std::string &)> &pred, int timeout_s,
               std::string *last = nullptr);

// The reply names the mission: its bare name or with its extension
// ("mp-convoy2" is another one than "mp-convoy").
bool names_mission(const std::string &reply, const std::string &mission);

// The game's first player on its create game screen picks the row of the
// mission list (or of the campaign list, when that list shows) that selects
// the mission or campaign: the selection goes out in the game info replies
// of the server, the instance that serves the game.
bool select_on_create_screen(Instance &host, Instance &server, int peer_host, const std::string &mission);

// Whether every text occurs in the log in the order given; else what is
// missing or out of order.
std::string log_order(const std::string &log, const std::vector<std::string> &texts);

}  // namespace multirig

#endif
