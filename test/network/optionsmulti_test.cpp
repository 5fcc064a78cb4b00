// The multiplayer tab through the built options screen, headless on our
// bundled art: the left part's buttons and keys, the address list read from
// and written to its file with its limits, the General and Voice pages,
// accepting into the settings file, the credential store and the pilot's
// local options, and the microphone test's refusals.

#include "menuui/optionsmenu.h"
#include "network/optionsmulti.h"
#include "network/optionsmulti_internal.h"

#include "../ui/ui_sound_fixture.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/eventmusic.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "network/multi.h"
#include "network/multi_log.h"
#include "network/multi_options.h"
#include "network/multi_voice.h"
#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "support/flip_hook.h"
#include "tracker/tracker.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// The tests drive the multiplayer tab of the real options screen by queued mouse and key input,
// one frame at a time, and judge it by the global Options_multi, the interface sound handles and
// the recorded drawing calls. The fixture first copies the art into a private game directory and
// resets the global player, network and sequence state, since all of these outlive a test. A
// typical test writes an address file, calls open(), clicks or types, and then accepts or leaves.
// Files, the pilot's option words and the voice mask are checked after that.
struct Point {
    int x, y;
};
// Centres of the tab's buttons (26 x 16 at 640x480) and of its gadgets.
Point button(int x, int y) { return {x + 13, y + 8}; }
const Point TAB_MULTI = {130, 15};
const Point TAB_OPTIONS = {40, 15};
const Point ACCEPT = {600, 450};
const Point TCP = button(7, 66), IPX = button(7, 84);
const Point LIST_UP = button(1, 124), LIST_DOWN = button(1, 157);
const Point ADD = button(20, 207), REMOVE = button(64, 207);
const Point BROADCAST = button(9, 251), TRACKER = button(9, 282);
const Point VOICE_PAGE = button(610, 53), GENERAL_PAGE = button(610, 72);
const Point LOGIN_BOX = {60, 326}, PASSWORD_BOX = {60, 354}, SQUAD_BOX = {60, 382};
// Takes the hotspot numbers 17 to 26 of the General page and looks up the button's top left
// corner. Number 17 is entry 0, (598, 117), whose centre is (611, 125). Other numbers would index
// outside the table.
Point general(int hotspot)
{
    const int xy[10][2] = {{598, 117}, {598, 139}, {598, 161}, {598, 183}, {549, 229},
                           {598, 229}, {598, 286}, {598, 307}, {598, 347}, {598, 368}};
    return button(xy[hotspot - 17][0], xy[hotspot - 17][1]);
}
const Point MIC = button(562, 118), VOICE_ON = button(551, 208), VOICE_OFF = button(599, 208);
const Point HEAR_UP = button(614, 256), HEAR_DOWN = button(614, 290), MUTE = button(599, 354);
// Rows are 10 pixels high from y 137, and the 5 aims at the middle: row 2 is clicked at y 162.
Point address_row(int r) { return {60, 137 + 10 * r + 5}; }
Point hearing_row(int r) { return {400, 270 + 10 * r + 5}; }

// Typed into the password box once, then searched for on the screen, in the settings file and in
// the log, where it must not turn up.
const char *const PASSWORD = "s3cretpw";

// Holds the shared setup and the input helpers. Its pilots_ array is pointed to by the global
// net_players, so those slots have to be cleared before the fixture goes away.
class OptionsMulti : public UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        const std::string to = game() + "/data/interface";
        std::filesystem::create_directories(to);
        for (const auto &entry : std::filesystem::directory_iterator(from)) {
            const std::string name = entry.path().filename().string();
            // Art for the large screen has the same names behind a "2_", so the prefix is dropped
            // for the test but kept in the copy: 2_OptionsMultiGen.pcx matches "Options".
            const std::string bare = name.rfind("2_", 0) == 0 ? name.substr(2) : name;
            for (const char *prefix : {"Options", "OPT_", "OMB_", "ODB_", "OMuB_", "OGB_", "OVB_", "Pop"}) {
                if (bare.rfind(prefix, 0) == 0) {
                    std::filesystem::copy_file(entry.path(), to + "/" + name,
                                               std::filesystem::copy_options::overwrite_existing);
                }
            }
        }
        std::filesystem::create_directories(std::string(getenv("HOME")) + "/Library/MRV Zorevoze");
        // Comes after the copying, as it does after writing in write_address_file, so that the
        // files just put on disk are found by the loads that follow.
        rescan();
        bm_init();
        alpha_colors_init();
        gameseq_init();
        player_init();
        snprintf(Player->callsign, sizeof(Player->callsign), "%s", "Tester");
        // The tests count on these defaults, for example that broadcasting starts switched on.
        multi_options_set_local_defaults(Player->multi_local_options);
        game_mode = GM_NORMAL;
        // With no local net player and empty slots the screen starts outside any game. Tests that
        // need a game call join_game themselves.
        local_net_player = nullptr;
        for (net_player &np : net_players) {
            np = net_player();
        }
        network_settings.protocol = NET_TCP;
        tracker_read_settings();
        Event_music_volume = 0.5f;
        // Opened so that the login test has a log in which to look for the password.
        multi_log_open();
    }
    void TearDown() override
    {
        // Closes the screen only if the test has not. A test that calls options_menu_close itself
        // clears open_, otherwise the screen would be closed a second time here.
        if (open_) {
            options_menu_close();
        }
        multi_log_close();
        // netgame.server may point into net_players, and the slots may point at this fixture's
        // pilots_, so both are reset before the next test.
        netgame = netgame_info();
        local_net_player = nullptr;
        for (net_player &np : net_players) {
            np = net_player();
        }
        game_mode = 0;
        UiSoundTest::TearDown();
    }

    // The options screen opened on its multiplayer tab.
    void open()
    {
        options_menu_init();
        open_ = true;
        // One frame at an idle spot lets the screen run once before the tab is clicked.
        frame(at(320, 470));
        click(TAB_MULTI);
        // A failing ASSERT in a helper leaves only the helper, so the calling test would still go
        // on.
        ASSERT_EQ(Options_multi.page, OM_PAGE_GENERAL);
    }
    void frame(const Input &in)
    {
        // The order matters: the input is queued, os_poll hands it on, and the menu frame then
        // acts on it. The frame time is given in milliseconds and passed to the menu in seconds.
        ui_.queue(in);
        os_poll();
        options_menu_do_frame(in.dt_ms / 1000.0f);
    }
    // A click takes five frames: hover, press, release, a pause 50 ms longer than a pressed button
    // is displayed, and a move to an idle spot so that the pointer does not rest on the button.
    // Timed behaviour therefore advances during a click too.
    void click(Point p)
    {
        frame(at(p.x, p.y));
        frame(press_at(p.x, p.y));
        frame(release_at(p.x, p.y));
        frame(at(p.x, p.y, UI_BUTTON_PRESS_DISPLAY_MS + 50));
        frame(at(320, 470));
    }
    void key(SDLKey k) { frame(key_in(k)); }
    // Each character is a key press in a frame of its own.
    void type(const std::string &text)
    {
        for (char c : text) {
            key(key_of(c));
        }
    }
    // Tells whether interface sound n was started by act: all sounds are stopped first, and a
    // changed handle for n afterwards means a new start. Other sounds go unnoticed. In these tests
    // 18 goes with a choice that took effect and 10 with one that changed nothing.
    bool sounded(int n, const std::function<void()> &act)
    {
        snd_stop_all();
        const int before = Snds_iface_handle[n];
        act();
        return Snds_iface_handle[n] != before;
    }
    // Adds an address through the add button, typing and Enter; the popup
    // is answered by script: Cancel (Enter) when the check refuses.
    std::vector<std::string> add_address(const std::string &text)
    {
        std::vector<std::string> popup_texts;
        click(ADD);
        type(text);
        int popup_frames = 0;
        // Enter on the input can bring up a popup that runs its own frames inside the key call, so
        // only a hook on the screen flip can answer it. The hook lives until the function returns.
        // The result stays empty if no popup appeared.
        testutil::FlipHook hook([&](int) {
            if (!popup_active()) {
                return;
            }
            // The texts are collected before the recording is cleared, so the next flip adds only
            // what was drawn since. A text shown on several frames appears several times.
            for (const drawn_text &t : recording_renderer::texts()) {
                popup_texts.push_back(t.text);
            }
            recording_renderer::clear();
            // The limit turns a popup that ignores its keys into a failed test instead of an
            // endless loop.
            if (++popup_frames > 40) {
                ADD_FAILURE() << "the popup stayed up";
                popup_kill_any_active();
                return;
            }
            // The popup gets three frames of 10 ms before Enter is sent, then Enter on each flip
            // until it closes.
            ui_.queue(popup_frames > 3 ? key_in(SDLK_RETURN) : wait(10));
        });
        key(SDLK_RETURN);
        return popup_texts;
    }
    std::string data_path(const char *name)
    {
        char path[4096];
        cf_build_path(path, sizeof(path), CF_TYPE_DATA, name);
        return path;
    }
    void write_address_file(const char *name, const std::string &text)
    {
        const std::string path = data_path(name);
        // The data directory may not exist yet in the fresh game directory.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        testutil::write_file(path, text);
        rescan();
    }
    std::string settings_text()
    {
        // The path is allocated for the caller and released below with mem_free. A null path or a
        // missing file counts as empty text.
        char *path = settings_file_path();
        std::string text = path && std::filesystem::exists(path) ? testutil::read_file(path) : "";
        mem_free(path);
        return text;
    }
    bool drew(const std::string &text) { return recording_renderer::find_text(text) != nullptr; }
    std::string all_text()
    {
        std::string s;
        // Joining all drawn pieces lets a test search a message that was wrapped over several
        // lines.
        for (const drawn_text &t : recording_renderer::texts()) {
            s += t.text + " ";
        }
        return s;
    }
    // Other players of a game this machine is the server of.
    void join_game(int others)
    {
        // Slot 0 becomes this machine, and slots 1 to others get a pilot of the same number, so
        // others must stay below MAX_NET_PLAYERS. The tests call it before open().
        multi_voice_init();
        game_mode = GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].pilot = Player;
        for (int i = 1; i <= others; i++) {
            net_players[i].flags = NPF_CONNECTED;
            snprintf(pilots_[i].callsign, sizeof(pilots_[i].callsign), "Pilot%d", i);
            net_players[i].pilot = &pilots_[i];
        }
    }

    // True while the screen still has to be closed by TearDown.
    bool open_ = false;
    player pilots_[MAX_NET_PLAYERS];
};

std::string lines_file(int n, int first = 1)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        s += "10.0." + std::to_string((first + i) / 250) + "." + std::to_string((first + i) % 250 + 1) + "\n";
    }
    return s;
}

TEST_F(OptionsMulti, LeftButtonsActAndSound)
{
    struct Case {
        const char *what;
        Point where;
        std::function<int()> value;
        int expected;
    };
    // The order counts: each case starts from the state the one before left behind, such as
    // broadcast turned off and then on by the same button.
    const std::vector<Case> cases = {
        {"IPX", IPX, [] { return Options_multi.protocol; }, 2},
        {"TCP", TCP, [] { return Options_multi.protocol; }, NET_TCP},
        {"broadcast off", BROADCAST, [] { return Options_multi.broadcast; }, 0},
        {"broadcast on", BROADCAST, [] { return Options_multi.broadcast; }, 1},
        {"tracker on", TRACKER, [] { return Options_multi.tracker_on; }, 1},
        {"tracker off", TRACKER, [] { return Options_multi.tracker_on; }, 0},
        {"voice page", VOICE_PAGE, [] { return Options_multi.page; }, OM_PAGE_VOICE},
        {"general page", GENERAL_PAGE, [] { return Options_multi.page; }, OM_PAGE_GENERAL},
    };
    open();
    ASSERT_EQ(Options_multi.broadcast, 1) << "the default local options broadcast";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(sounded(18, [&] { click(c.where); }));
        EXPECT_EQ(c.value(), c.expected);
    }
    // Clicking the current page's button again must not switch the page away.
    click(GENERAL_PAGE);
    EXPECT_EQ(Options_multi.page, OM_PAGE_GENERAL) << "already on the page";
}

// The background follows the page: a different bitmap for each of the two, and -1 once the tab is
// left, when no page is current. Coming back starts on General, although Voice was the last page
// shown.
TEST_F(OptionsMulti, PagesShowTheirBackgroundAndLeaveWithTheTab)
{
    open();
    const int general = options_multi_background_bitmap();
    EXPECT_GE(general, 0);
    click(VOICE_PAGE);
    EXPECT_GE(options_multi_background_bitmap(), 0);
    EXPECT_NE(options_multi_background_bitmap(), general);
    click(TAB_OPTIONS);
    EXPECT_EQ(Options_multi.page, OM_PAGE_NONE);
    EXPECT_EQ(options_multi_background_bitmap(), -1);
    click(TAB_MULTI);
    EXPECT_EQ(Options_multi.page, OM_PAGE_GENERAL) << "shown again on General";
}

TEST_F(OptionsMulti, TheAddressFileIsReadWithItsLimits)
{
    struct Case {
        const char *what;
        const char *name;
        std::string text;
        int count;
    };
    const std::vector<Case> cases = {
        {"none", nullptr, "", 0},
        {"120 valid lines", "Tcp.cfg", lines_file(120), OM_MAX_ADDRESSES_READ},
        {"lower-case name", "tcp.cfg", "127.0.0.1\n\n192.168.1.2:7808\n", 2},
        {"invalid and long lines skipped", "tcp.cfg",
         "1.2.3.4\nnot an address!\n" + std::string(300, '1') + "\n" + std::string(255, 'a') + "\n10.1.1.1", 2},
        {"unresolvable host", "Tcp.cfg", "no-such-host.invalid\n10.0.0.9\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both spellings are removed, since on a file system that tells case apart the previous
        // case's file could survive beside the new one.
        std::filesystem::remove(data_path("tcp.cfg"));
        std::filesystem::remove(data_path("Tcp.cfg"));
        if (c.name) {
            write_address_file(c.name, c.text);
        }
        open();
        EXPECT_EQ(Options_multi.address_count, c.count);
        // The list is held oldest first, so the newest is at count - 1. For an empty list this
        // gives -1, meaning no selection.
        EXPECT_EQ(Options_multi.address_selected, c.count - 1) << "the newest selected";
        EXPECT_EQ(Options_multi.address_top, c.count - 1);
        for (int i = 0; i < Options_multi.address_count; i++) {
            EXPECT_LE(strlen(Options_multi.addresses[i]), (size_t)OM_ADDRESS_LEN);
        }
        // Each round opens the screen anew, because the file is read on opening.
        options_menu_close();
        open_ = false;
    }
}

// Reading stops at 99 entries, but the list itself holds 100, so exactly one more can be typed in
// after a full file. The invalid text is tried first and must leave the count at 99 and the input
// closed.
TEST_F(OptionsMulti, AddingGoesThroughTheCheckUpToTheLimit)
{
    write_address_file("Tcp.cfg", lines_file(OM_MAX_ADDRESSES_READ));
    open();
    ASSERT_EQ(Options_multi.address_count, 99);

    std::vector<std::string> shown = add_address("no host");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Ip string is invalid!"), shown.end());
    EXPECT_EQ(Options_multi.address_count, 99) << "refused";
    EXPECT_EQ(Options_multi.address_input_open, 0);

    add_address("192.168.0.1");
    EXPECT_EQ(Options_multi.address_count, 100);
    EXPECT_STREQ(Options_multi.addresses[99], "192.168.0.1");
    EXPECT_EQ(Options_multi.address_top, 99);

    add_address("192.168.0.2");
    EXPECT_EQ(Options_multi.address_count, 100);
    recording_renderer::clear();
    // The notice has to be still up 7.8 seconds after the refused entry. Another 300 ms brings the
    // total past 8 seconds, and the recording is cleared again so that only the last frame counts.
    frame(wait(7800));
    EXPECT_TRUE(drew("Max # of IP addresses reached!"));
    frame(wait(300));
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_FALSE(drew("Max # of IP addresses reached!")) << "gone after 8 s";
}

TEST_F(OptionsMulti, ListStepsRemovalAndSelection)
{
    write_address_file("Tcp.cfg", "10.0.0.1\n10.0.0.2\n10.0.0.3\n");
    open();
    // address_top is the index shown in the top row, and the rows below show older entries. With
    // three entries it is 2, and neither arrow may move it.
    EXPECT_TRUE(sounded(10, [&] { click(LIST_UP); })) << "at the newest";
    EXPECT_TRUE(sounded(10, [&] { click(LIST_DOWN); })) << "fewer than five";
    EXPECT_EQ(Options_multi.address_top, 2);

    recording_renderer::clear();
    frame(wait(10));
    const drawn_text *newest = recording_renderer::find_text("10.0.0.3");
    const drawn_text *oldest = recording_renderer::find_text("10.0.0.1");
    // Both pointers are used below, so the test must stop here if either text was not drawn.
    ASSERT_TRUE(newest && oldest);
    EXPECT_EQ(newest->y, 137);
    EXPECT_EQ(oldest->y, 157);
    EXPECT_EQ(newest->b, 255) << "selected in light blue";
    EXPECT_EQ(oldest->r, 105);

    click(address_row(2));
    EXPECT_EQ(Options_multi.address_selected, 0);
    // Row 4 would stand for index 2 - 4, which is below zero.
    click(address_row(4));
    EXPECT_EQ(Options_multi.address_selected, 0) << "an empty row selects nothing";

    click(address_row(1));
    click(REMOVE);
    EXPECT_EQ(Options_multi.address_count, 2);
    EXPECT_STREQ(Options_multi.addresses[1], "10.0.0.3");
    EXPECT_EQ(Options_multi.address_selected, 0);
    click(REMOVE);
    click(REMOVE);
    EXPECT_EQ(Options_multi.address_count, 0);
    EXPECT_EQ(Options_multi.address_selected, -1);
    click(REMOVE);
    EXPECT_EQ(Options_multi.address_count, 0) << "nothing selected";
}

TEST_F(OptionsMulti, TheOpenAddressInputBlocksTheListButtons)
{
    write_address_file("Tcp.cfg", "10.0.0.1\n");
    open();
    click(ADD);
    ASSERT_EQ(Options_multi.address_input_open, 1);
    struct Case {
        const char *what;
        Point where;
        std::function<int()> value;
        int unchanged;
    };
    // Each value is the one the button would have changed, as it stands while the input is open.
    const std::vector<Case> cases = {
        {"remove", REMOVE, [] { return Options_multi.address_count; }, 1},
        {"broadcast", BROADCAST, [] { return Options_multi.broadcast; }, 1},
        {"tracker", TRACKER, [] { return Options_multi.tracker_on; }, 0},
        {"add again", ADD, [] { return Options_multi.address_input_open; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(sounded(18, [&] { click(c.where); }));
        EXPECT_EQ(c.value(), c.unchanged);
    }
    click(IPX);
    EXPECT_EQ(Options_multi.protocol, 2) << "the protocol still works";
    click(VOICE_PAGE);
    EXPECT_EQ(Options_multi.page, OM_PAGE_VOICE) << "and the pages";

    // The unfinished text is dropped by the first Escape and must not be added to the list.
    type("10.2");
    // Starts the event count afresh, so that the first Escape can be shown to post nothing and the
    // second exactly one event.
    gameseq_init();
    key(SDLK_ESCAPE);
    EXPECT_EQ(Options_multi.address_input_open, 0);
    EXPECT_EQ(gameseq_get_pending_event_count(), 0) << "the options screen stays";
    EXPECT_EQ(Options_multi.address_count, 1);
    key(SDLK_ESCAPE);
    EXPECT_EQ(gameseq_get_pending_event_count(), 1) << "then Escape leaves";
}

TEST_F(OptionsMulti, LoginFieldsFollowTheTrackerAndTheKeys)
{
    open();
    click(LOGIN_BOX);
    // With the tracker off the click gives no focus, so these keys must leave no trace. The login
    // name checked at the end would show them.
    type("ignored");
    EXPECT_FALSE(options_multi_login_has_focus()) << "disabled while the tracker is off";
    key(SDLK_RETURN);

    click(TRACKER);
    EXPECT_TRUE(sounded(18, [&] { click(LOGIN_BOX); })) << "gaining the focus";
    EXPECT_TRUE(options_multi_login_has_focus());
    type("pilot");
    key(SDLK_TAB);
    EXPECT_EQ(Options_multi.page, OM_PAGE_GENERAL) << "Tab stays on the tab";
    type(PASSWORD);
    key(SDLK_TAB);
    type("wing");
    // The third Tab wraps from the squad box back to the login box, which is why the x ends up in
    // "pilotx".
    key(SDLK_TAB);
    type("x");
    EXPECT_TRUE(sounded(7, [&] { key(SDLK_RETURN); }));
    EXPECT_FALSE(options_multi_login_has_focus());

    recording_renderer::clear();
    frame(wait(10));
    EXPECT_FALSE(all_text().find(PASSWORD) != std::string::npos) << "the password shows as stars";

    // The login values are checked only after accepting and closing the screen.
    click(ACCEPT);
    open_ = false;
    options_menu_close();
    EXPECT_STREQ(tracker_login_name, "pilotx");
    EXPECT_EQ(tracker_enabled, 1);
    const std::string settings = settings_text();
    EXPECT_NE(settings.find("[TQO]"), std::string::npos);
    EXPECT_NE(settings.find("CV2CoreTQO=1"), std::string::npos);
    EXPECT_NE(settings.find("Login=pilotx"), std::string::npos);
    EXPECT_NE(settings.find("SquadName=wing"), std::string::npos);
    EXPECT_EQ(settings.find(PASSWORD), std::string::npos) << "never in the settings file";
    char stored[64];
    // The password goes to the credential store alone, and reading it back proves that it was
    // saved at all and not merely kept out of the settings.
    EXPECT_EQ(os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, stored, sizeof(stored)), 1);
    EXPECT_STREQ(stored, PASSWORD);
    // The log is closed before it is read, so that its content is complete on disk.
    multi_log_close();
    char log[4096];
    cf_build_path(log, sizeof(log), CF_TYPE_DATA, MULTI_LOG_FILENAME);
    // A missing log must stop the test, as the search for the password would otherwise prove
    // nothing.
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(testutil::read_file(log).find(PASSWORD), std::string::npos) << "never in the log";
}

TEST_F(OptionsMulti, AcceptWritesTheAddressFileOnceAndTheLocalOptions)
{
    write_address_file("tcp.cfg", "10.0.0.1\n10.0.0.2\n");
    open();
    add_address("10.0.0.3");
    click(BROADCAST);
    // Hotspots 17, 22, 23 and 26 choose the lowest update level, no images, saving to /multidata
    // and flushing the cache. The flag checks below follow from these clicks.
    click(general(17));
    click(general(22));
    click(general(23));
    click(general(26));
    click(VOICE_PAGE);
    click(VOICE_OFF);
    click(ACCEPT);
    options_menu_close();
    open_ = false;

    int files = 0;
    std::string written;
    // The name x only serves to get the data directory's path. Its entries are compared without
    // regard to case, so a second file written as Tcp.cfg beside tcp.cfg would be counted.
    for (const auto &e : std::filesystem::directory_iterator(std::filesystem::path(data_path("x")).parent_path())) {
        const std::string n = e.path().filename().string();
        if (strcasecmp(n.c_str(), "tcp.cfg") == 0) {
            files++;
            written = testutil::read_file(e.path().string());
        }
    }
    EXPECT_EQ(files, 1) << "one file whatever the case of its name";
    EXPECT_EQ(written, "10.0.0.1\n10.0.0.2\n10.0.0.3\n");

    // The first option word is a set of bits and the second holds the update level as a plain
    // number.
    const int flags = Player->multi_local_options[0];
    EXPECT_EQ(flags & 0x04, 0) << "broadcast off";
    EXPECT_EQ(flags & 0x01, 0) << "images No";
    EXPECT_EQ(flags & 0x10, 0x10) << "to /multidata";
    EXPECT_EQ(flags & 0x08, 0x08) << "flush before game";
    EXPECT_EQ(flags & 0x02, 0x02) << "voice off";
    EXPECT_EQ(Player->multi_local_options[1], 0) << "Low";
}

// Edits live in Options_multi until Accept. Escape and closing must leave the file, the pilot's
// flags and the network protocol as they were.
TEST_F(OptionsMulti, LeavingWithoutAcceptKeepsEverything)
{
    write_address_file("Tcp.cfg", "10.0.0.1\n");
    open();
    const int flags = Player->multi_local_options[0];
    click(REMOVE);
    click(BROADCAST);
    click(IPX);
    key(SDLK_ESCAPE);
    options_menu_close();
    open_ = false;
    EXPECT_EQ(testutil::read_file(data_path("Tcp.cfg")), "10.0.0.1\n");
    EXPECT_EQ(Player->multi_local_options[0], flags);
    EXPECT_EQ(network_settings.protocol, NET_TCP);
}

TEST_F(OptionsMulti, GeneralChoicesSoundTenWhenUnchanged)
{
    struct Case {
        int hotspot;
        std::function<int()> value;
        int expected;
    };
    const std::vector<Case> cases = {
        {17, [] { return Options_multi.obj_update_level; }, 0},
        {18, [] { return Options_multi.obj_update_level; }, 1},
        {19, [] { return Options_multi.obj_update_level; }, 2},
        {20, [] { return Options_multi.obj_update_level; }, 3},
        {22, [] { return Options_multi.images; }, 0},
        {21, [] { return Options_multi.images; }, 1},
        {23, [] { return Options_multi.to_multidata; }, 1},
        {24, [] { return Options_multi.to_multidata; }, 0},
        {26, [] { return Options_multi.flush_cache; }, 1},
        {25, [] { return Options_multi.flush_cache; }, 0},
    };
    // Level 1 is set before opening, since the screen takes its values from the pilot then.
    Player->multi_local_options[1] = 1;
    open();
    EXPECT_TRUE(sounded(10, [&] { click(general(18)); })) << "Medium already set";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hotspot);
        // Decided before the click, because a choice may already hold the expected value at its
        // first turn and must then sound 10 instead of 18.
        const bool same = c.value() == c.expected;
        EXPECT_TRUE(sounded(same ? 10 : 18, [&] { click(general(c.hotspot)); }));
        EXPECT_EQ(c.value(), c.expected);
        EXPECT_TRUE(sounded(10, [&] { click(general(c.hotspot)); })) << "again: unchanged";
    }
}

TEST_F(OptionsMulti, VoicePageHearingListAndMute)
{
    // Eight others join, but the list leaves out the local player, so list index 0 is net player
    // 1.
    join_game(8);
    open();
    click(VOICE_PAGE);
    ASSERT_EQ(Options_multi.hearing_count, 8);
    EXPECT_EQ(Options_multi.hearing_selected, 0);
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_TRUE(drew("Pilot1"));
    EXPECT_TRUE(drew("Pilot6"));
    EXPECT_FALSE(drew("Pilot7")) << "six rows";

    EXPECT_TRUE(sounded(10, [&] { click(HEAR_UP); }));
    EXPECT_TRUE(sounded(18, [&] { click(HEAR_DOWN); }));
    EXPECT_TRUE(sounded(18, [&] { click(HEAR_DOWN); }));
    EXPECT_TRUE(sounded(18, [&] { click(HEAR_DOWN); })) << "six remain from the top row";
    EXPECT_TRUE(sounded(10, [&] { click(HEAR_DOWN); })) << "five remain";
    // Scrolling down needs at least six names from the top row on. With eight names, the tops 0, 1
    // and 2 leave 8, 7 and 6, so three steps succeed and the list stops at top 3.
    EXPECT_EQ(Options_multi.hearing_top, 3);
    click(hearing_row(1));
    EXPECT_EQ(Options_multi.hearing_selected, 4);
    // With the top at 3, row 1 is index 4, while row 5 would be index 8, past the last name at
    // index 7.
    click(hearing_row(5));
    EXPECT_EQ(Options_multi.hearing_selected, 4) << "an empty row";
    EXPECT_TRUE(sounded(18, [&] { click(MUTE); }));
    EXPECT_TRUE(sounded(10, [&] { click(VOICE_ON); })) << "already on";
    EXPECT_TRUE(sounded(18, [&] { click(VOICE_OFF); }));

    recording_renderer::clear();
    click(MIC);
    frame(wait(10));
    EXPECT_TRUE(drew("Cannot test mic while in a multiplayer game!"));
    EXPECT_EQ(Options_multi.mic_state, OM_MIC_IDLE);

    click(ACCEPT);
    // The mask has a bit for each net player, set for those heard. List index 4 is net player 5,
    // so bit 5 alone is cleared, and only once the screen is accepted.
    EXPECT_EQ(multi_voice_mute_mask(), ~(1 << 5)) << "net player 5 muted";
}

TEST_F(OptionsMulti, AcceptWithNobodyListedHearsEveryone)
{
    open();
    click(VOICE_PAGE);
    EXPECT_EQ(Options_multi.hearing_count, 0);
    EXPECT_TRUE(sounded(10, [&] { click(MUTE); })) << "no player selected";
    // With an empty list the mask must still be written with all bits set, so that nobody is muted
    // by default.
    click(ACCEPT);
    EXPECT_EQ(multi_voice_mute_mask(), ~0);
}

TEST_F(OptionsMulti, TheMicTestRefusesWithoutCapture)
{
    open();
    click(VOICE_PAGE);
    // The refusal below depends on capture being unavailable, so the test stops if that does not
    // hold.
    ASSERT_EQ(multi_voice_record_ok(), 0) << "this build captures nothing";
    recording_renderer::clear();
    click(MIC);
    frame(wait(10));
    const std::string text = all_text();
    EXPECT_NE(text.find("DirectSoundCapture could not be initialized."), std::string::npos) << text;
    // The first and last find differ only if the word occurs at least twice, which shows that
    // later lines of the message were drawn as well.
    EXPECT_NE(text.find("DirectSoundCapture"), text.rfind("DirectSoundCapture")) << "the whole text, wrapped";
    EXPECT_EQ(Options_multi.mic_state, OM_MIC_IDLE);
    EXPECT_EQ(recording_renderer::count("gf_line"), 0) << "no waveform when idle";
}

TEST_F(OptionsMulti, TheRecordingWaveformHasThreeHundredColumns)
{
    open();
    click(VOICE_PAGE);
    // The state is set by hand because no real recording can start here.
    Options_multi.mic_state = OM_MIC_RECORDING;
    std::vector<ubyte> raw(600);
    for (size_t i = 0; i < raw.size(); i++) {
        // Samples are unsigned with 128 as silence. The first 300 bytes lie 32 above it and fill
        // columns 0 to 149 at two samples each, while the rest are silent. Column 0 therefore ends
        // at 240 + 32 and column 299 at 240.
        raw[i] = (ubyte)(i < 300 ? 160 : 128);
    }
    options_multi_voice_chunk(raw.data(), (int)raw.size(), nullptr, 0, 0, 1.0);
    recording_renderer::clear();
    options_multi_draw_mic_test();
    std::vector<const recorded_call *> lines;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_line") {
            lines.push_back(&c);
        }
    }
    ASSERT_EQ(lines.size(), 300u);
    EXPECT_EQ(lines[0]->args[0], 170) << "centred: (640 - 300) / 2";
    EXPECT_EQ(lines[0]->args[3], 240 + 32) << "two samples a column, their mean";
    EXPECT_EQ(lines[299]->args[3], 240) << "silence";
    // Set back before TearDown closes the screen, so that closing does not meet a recording that
    // never ran.
    Options_multi.mic_state = OM_MIC_IDLE;
}

}  // namespace

namespace {

// A client hands the accepted local options to its server: the last packet
// queued for it is the local options' sub-code with the new words.
TEST_F(OptionsMulti, AClientSendsItsLocalOptionsToTheServer)
{
    join_game(2);
    // join_game makes this machine the server, so the roles of slots 0 and 1 are exchanged here
    // and netgame.server is pointed at the new one.
    net_players[0].flags = NPF_CONNECTED;
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    netgame.server = &net_players[1];
    for (int i = 0; i < 3; i++) {
        net_players[i].player_id = (short)(100 + i);
        net_players[i].reliable_socket = 10 + i;
    }
    open();
    click(general(20));
    click(ACCEPT);
    // The outgoing reliable data is gathered in the local player's own slot, not in the server's.
    const net_player &self = net_players[0];
    EXPECT_EQ(self.local_options.obj_update_level, 3);
    EXPECT_EQ(self.local_options.flags, (uint)Player->multi_local_options[0]);
    // Must hold before the pointer below is formed, as the packet is taken from the last ten bytes
    // of the buffer.
    ASSERT_GE(self.reliable_buffer_size, 10);
    const ubyte *last = self.reliable_buffer + self.reliable_buffer_size - 10;
    // Two leading bytes are followed by the flags and the update level as 32-bit words, low byte
    // first. The flags are expected to fit in one byte, and level 3 comes from hotspot 20.
    const ubyte expected[10] = {0x28, 1, (ubyte)Player->multi_local_options[0], 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(memcmp(last, expected, sizeof(expected)), 0);
}

}  // namespace

namespace {

// At 1024x768 the tab takes its "2_" art and shows the General page with
// its labels; the Voice page's stay hidden.
TEST_F(OptionsMulti, TheLargeScreenHasItsOwnArt)
{
    gr_init_screen(GR_1024, GR_STUB, 1024, 768);
    // Installed again after the screen change, so that the recorder sees the drawing done in the
    // new mode.
    recording_renderer::install();
    options_menu_init();
    open_ = true;
    frame(at(320, 470));
    // The tab is reached by key, since TAB_MULTI is a 640x480 position. With no login box in
    // focus, Tab moves to the next tab.
    key(SDLK_TAB);
    ASSERT_EQ(Options_multi.inited, 1);
    ASSERT_EQ(Options_multi.page, OM_PAGE_GENERAL);
    const int general = options_multi_background_bitmap();
    EXPECT_GE(general, 0);
    char name[MAX_FILENAME_LEN];
    bm_get_filename(general, name);
    // The name shows that the large art itself was loaded and not the small picture in its place.
    EXPECT_STRCASEEQ(name, "2_OptionsMultiGen.pcx");
    recording_renderer::clear();
    frame(wait(10));
    EXPECT_TRUE(drew("Low")) << "the General page's labels";
    EXPECT_FALSE(drew("mic test"));
}

}  // namespace
