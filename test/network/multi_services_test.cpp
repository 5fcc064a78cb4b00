// The multiplayer core's small services: the "multi" and "tqospew" console
// commands through the console's line runner, the connection speed from the
// settings file, the waiting text on the recording renderer, where a text
// line goes, the broadcast rule of the built-in messages, and in a headless
// level the arriving ships of a client, the release of player ships and the
// standalone server's own ship.

#include "network/chatbox.h"
#include "network/multiutil.h"

#include "../ui/ui_sound_fixture.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "hud/hudmessage.h"
#include "mission/missionmessage.h"
#include "network/multi.h"
#include "network/multi_internal.h"
#include "network/multi_pause.h"
#include "network/multi_validate.h"
#include "network/multi_voice.h"
#include "network/stand_server.h"
#include "object/object.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/popup_answers.h"
#include "support/network_recorder.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using testutil::NetRole;
using testutil::NetworkRecorder;

// The rows the console printed since the last clear, up to the cursor.
std::vector<std::string> console_rows()
{
    std::vector<std::string> rows;
    // The cursor's own row is counted in. The second bound keeps the index inside the text when
    // the cursor stands past the last row.
    for (int i = 0; i <= Console_text_row && i < CONSOLE_ROWS; i++) {
        rows.push_back(Console_text[i]);
    }
    // Only trailing empty rows go, so an empty row between two printed ones stays. A command that
    // printed nothing gives an empty list, which the tests below rely on when they ask for
    // empty().
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

// Clears the console first, so that the rows returned are this line's alone. A line that does not
// end as CONSOLE_RUN_DONE fails the test but still returns its rows, so a line expected to be
// abandoned has to go through console_run_line directly.
std::vector<std::string> run(const char *line)
{
    console_text_clear();
    EXPECT_EQ(console_run_line(line), CONSOLE_RUN_DONE) << line;
    return console_rows();
}

// Each test gets a fresh recorder in SetUp. The saved net state is a plain member, so it is taken
// before SetUp and put back after TearDown, when the recorder is already gone.
class MultiConsole : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sort mark is a global that the tests toggle, so its value is kept here and put back
        // in TearDown.
        saved_sort_ = oo_sort_enabled;
        recorder_.reset(new NetworkRecorder());
    }
    void TearDown() override
    {
        recorder_.reset();
        oo_sort_enabled = saved_sort_;
        console_text_clear();
        multi_voice_close();
    }
    testutil::SavedNetState saved_;
    std::unique_ptr<NetworkRecorder> recorder_;
    int saved_sort_ = 1;
};

TEST_F(MultiConsole, TheHelpTextsAreTheCommandsOwn)
{
    // Stops the test on an unknown command, as the next line reads through the pointer.
    ASSERT_NE(console_command_find("multi"), nullptr);
    EXPECT_STREQ(console_command_find("multi")->help, "changes multiplayer settings");
    ASSERT_NE(console_command_find("tqospew"), nullptr);
    EXPECT_STREQ(console_command_find("tqospew")->help, "spew TQO 32 bit checksums for all visible mission files");
}

TEST_F(MultiConsole, OoPrintsTheInterestingFlags)
{
    // The rows are compared whole and in order, punctuation included: the last one has no colon.
    const std::vector<std::string> expected = {"Interesting flags", "Pos : 1",    "Velocity : 128",
                                               "Desired vel : 256", "Orient : 2", "Rotvel : 512",
                                               "Desired rotvel 1024"};
    EXPECT_EQ(run("multi oo 7"), expected);
    EXPECT_EQ(run("multi oo"), expected) << "the extra argument may be left out";
}

TEST_F(MultiConsole, OoSortTogglesTheMarkAndSaysItsNewState)
{
    // Starting from a known value fixes both answers: the first run takes 1 to 0 and says
    // DISABLED, the second 0 to 1 and says ENABLED. The text names the state after the change.
    oo_sort_enabled = 1;
    EXPECT_EQ(run("multi oo_sort"), std::vector<std::string>{"Network object sorting DISABLED"});
    EXPECT_EQ(oo_sort_enabled, 0);
    EXPECT_EQ(run("multi oo_sort"), std::vector<std::string>{"Network object sorting ENABLED"});
    EXPECT_EQ(oo_sort_enabled, 1);
}

// The words are compared as typed: another case is no sub-command at all.
TEST_F(MultiConsole, KickVoiceAndWordsOfAnotherCase)
{
    NetRole role(NetRole::SERVER);
    // The kick itself answers (no such player is connected here).
    const struct {
        const char *line;
        // What the recorder must have seen. Quotes keep a callsign with a space in one argument
        // and are not part of it. With no callsign the kick is still called, with an empty name,
        // hence the blank at the end of "kick_callsign ".
        std::vector<std::string> calls;
        // The console rows expected. A word that is no sub-command prints nothing and is no error
        // either: run() still expects the line to be done.
        std::vector<std::string> said;
    } cases[] = {
        {"multi kick Alpha", {"kick_callsign Alpha"}, {"Could not find player Alpha to kick!"}},
        {"multi kick \"Red Leader\"", {"kick_callsign Red Leader"}, {"Could not find player Red Leader to kick!"}},
        {"multi kick", {"kick_callsign "}, {"Invalid player callsign!"}},
        {"multi Kick Alpha", {}, {}},
        {"multi KICK Alpha", {}, {}},
        {"multi voice qos 5", {}, {"Quality of sound : 5"}},
        {"multi Voice qos 5", {}, {}},
        {"multi make_players", {}, {}},
        {"multi OO_SORT", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The recorder gathers calls until it is cleared, so without this a case would also see
        // the calls of those before it.
        recorder_->clear();
        // Compared after the run, so that "multi OO_SORT" is shown not to toggle the mark and the
        // other lines not to touch it.
        const int sort = oo_sort_enabled;
        EXPECT_EQ(run(c.line), c.said);
        EXPECT_EQ(recorder_->calls(), c.calls);
        EXPECT_EQ(oo_sort_enabled, sort);
    }
}

// Only the host changes the game's respawns or selection rule; the server
// then tells everybody of the respawns, a host on a standalone server has
// nothing to send. The new selection rule goes out in the netgame options
// (0x28 sub-code 0): the server's to its client, a host client's to its
// server.
TEST_F(MultiConsole, RespawnChumpAndSsLeadersAreTheHostsAlone)
{
    const struct {
        const char *what;
        NetRole::Role role;
        uint flags;
        // Whether the role may change the settings. The same answer holds for both commands run in
        // the loop.
        bool changes;
        std::vector<std::string> respawn_calls;
    } cases[] = {
        {"host and server", NetRole::SERVER, NPF_HOST, true, {"game_update -1"}},
        {"host on a standalone server", NetRole::CLIENT, NPF_HOST, true, {}},
        {"a client", NetRole::CLIENT, 0, false, {}},
        {"a server that is not the host", NetRole::SERVER, 0, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        NetRole role(c.role);
        // Added to the flags the role has just set up, so the host mark comes on top of them. The
        // role is made anew in each pass, so no host mark has to be taken off again.
        net_players[0].flags |= c.flags;
        net_players[0].reliable_buffer_size = 0;
        // The server's client, or the client's server.
        net_players[1] = net_player();
        // The other end of the connection: a connected client when this machine is the server, a
        // connected server when it is a client.
        net_players[1].flags = NPF_CONNECTED | (c.role == NetRole::SERVER ? 0 : NPF_SERVER);
        net_players[1].player_id = 101;
        netgame = netgame_info();
        // Only this field is set to 3, while the options keep the 2 of a fresh netgame_info. As
        // the two differ, a refused command that wrote either field, or copied one to the other,
        // would show below.
        netgame.respawn = 3;
        recorder_->clear();
        EXPECT_TRUE(run("multi respawn_chump").empty());
        EXPECT_EQ(netgame.respawn, c.changes ? 9999 : 3);
        EXPECT_EQ(netgame.options.respawn, c.changes ? 9999u : 2u);
        EXPECT_EQ(recorder_->calls(), c.respawn_calls);

        // What the respawn change queued is not this command's.
        net_players[0].reliable_buffer_size = 0;
        // Both entries are emptied, as the role decides which of them the next command fills. The
        // size checked below is then that of the options packet alone.
        net_players[1].reliable_buffer_size = 0;
        recorder_->clear();
        EXPECT_TRUE(run("multi ss_leaders").empty());
        EXPECT_EQ((netgame.options.flags & MSO_FLAG_SS_LEADERS) != 0, c.changes);
        // A server queues the packet in the entry of the client it is meant for, here 1. A client
        // queues what goes to its server in its own entry, 0.
        const net_player &carrier = net_players[c.role == NetRole::SERVER ? 1 : 0];
        if (c.changes) {
            // The exact size shows that one packet was queued and nothing more, and it guards the
            // reads of the buffer that follow.
            ASSERT_EQ(carrier.reliable_buffer_size, 34);
            EXPECT_EQ(carrier.reliable_buffer[0], 0x28);
            EXPECT_EQ(carrier.reliable_buffer[1], 0) << "sub-code 0";
            // The two bytes checked above come first, and the flags begin four bytes into the
            // options after them, so the mark is looked for in byte 6.
            EXPECT_EQ(carrier.reliable_buffer[2 + 4] & MSO_FLAG_SS_LEADERS, MSO_FLAG_SS_LEADERS);
        } else {
            // Both sizes were set to 0 before the command, so anything a refused change had queued
            // in this entry would show.
            EXPECT_EQ(carrier.reliable_buffer_size, 0);
        }
    }
}

TEST_F(MultiConsole, TqospewWritesTheMissionChecksumList)
{
    testutil::TempDir root;
    const std::string game = root.file("game");
    std::filesystem::create_directories(game + "/data/missions");
    testutil::write_file(game + "/data/missions/patrol.cv2", "#Mission Info\n");
    // The file system is closed and started again on the temporary game folder, so that patrol.cv2
    // is the mission it finds there. No cv2.exe is created: the path only serves to name the
    // folder.
    cfile_exit();
    ASSERT_EQ(cfile_init((game + "/cv2.exe").c_str()), 0);
    // The command gets bare file names, which land in the working directory. The test moves to the
    // temporary root to find them there and needs the old directory to go back to.
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    ASSERT_EQ(chdir(root.path().c_str()), 0);

    for (const char *line : {"tqospew 10 crcs.txt", "tqospew 10 \"quoted crcs.txt\""}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(run(line).empty());
    }
    for (const char *name : {"crcs.txt", "quoted crcs.txt"}) {
        SCOPED_TRACE(name);
        const std::string list = testutil::read_file(root.file(name));
        // A search backwards from position 0 can only match at the very start, so this asks
        // whether the list begins with the mission's comment line.
        EXPECT_EQ(list.rfind("# patrol.cv2\t:\t", 0), 0u) << list;
        EXPECT_NE(list.find("INSERT INTO Missions SET FileName=\"patrol.cv2\""), std::string::npos) << list;
    }
    // At most the given number of files.
    testutil::write_file(game + "/data/missions/second.cv2", "#Mission Info\n");
    // Started again so that the mission just added is known. With only one mission in the list,
    // the limit of 1 would prove nothing.
    cfile_exit();
    ASSERT_EQ(cfile_init((game + "/cv2.exe").c_str()), 0);
    ASSERT_EQ(chdir(root.path().c_str()), 0);
    EXPECT_TRUE(run("tqospew 1 one.txt").empty());
    const std::string one = testutil::read_file(root.file("one.txt"));
    // Needed before the next check: with no INSERT at all, both searches there would return npos
    // and compare equal.
    EXPECT_NE(one.find("INSERT INTO"), std::string::npos) << one;
    // The first and the last occurrence are the same one, so the list holds exactly one mission.
    EXPECT_EQ(one.find("INSERT INTO"), one.rfind("INSERT INTO")) << one;

    // Both arguments are needed: without the name nothing is written.
    console_text_clear();
    // Called directly, as run() would fail the test on a line that is abandoned.
    EXPECT_EQ(console_run_line("tqospew 10"), CONSOLE_RUN_ABANDONED);
    // Nor is the lone number taken for the file name.
    EXPECT_FALSE(std::filesystem::exists(root.file("10")));

    // Back to the old directory, and the file system closed, before the temporary root goes at the
    // end of the test.
    ASSERT_EQ(chdir(old_cwd), 0);
    cfile_exit();
}

TEST(MultiConnectionSpeed, TheSettingsTextCaseIgnored)
{
    testutil::ScopedHome home;
    // The path is the caller's to free, with mem_free. It is needed only to make its folder, so
    // that the writes below have a place to go.
    char *path = settings_file_path();
    ASSERT_NE(path, nullptr);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    mem_free(path);
    EXPECT_EQ(multi_get_connection_speed(), 4) << "no setting: \"Fast\"";
    // A text that is present but unknown or empty gives -1, unlike a missing key, which gives 4.
    // "Cable modem" shows that the whole text has to match, not just its start.
    const struct {
        const char *text;
        int speed;
    } cases[] = {{"Slow", 0}, {"56K", 1},   {"56k", 1},  {"ISDN", 2}, {"cable", 3}, {"Cable", 3},
                 {"FAST", 4}, {"", -1},     {"T1", -1},  {"Cable modem", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(settings_write_string("Default", "ConnectionSpeed", c.text), 1);
        EXPECT_EQ(multi_get_connection_speed(), c.speed);
    }
    // Another section's key is not this one.
    ASSERT_EQ(settings_write_string("Default", "ConnectionSpeed", nullptr), 1);
    // The Default key was written as null just above, so the 4 below is the answer for a missing
    // key. Had this "Slow" been read, the answer would be 0.
    ASSERT_EQ(settings_write_string("Network", "ConnectionSpeed", "Slow"), 1);
    EXPECT_EQ(multi_get_connection_speed(), 4);
}

TEST(MultiBuiltinMessages, TheFiveThatGoToEveryone)
{
    // Runs from one below the first type to one past the last, so numbers outside the range are
    // checked too and must give 0.
    for (int type = -1; type < MAX_BUILTIN_MESSAGE_TYPES + 1; type++) {
        SCOPED_TRACE(type);
        const bool all = type == MESSAGE_ARRIVE_ENEMY || type == MESSAGE_BETA_ARRIVED ||
                         type == MESSAGE_GAMMA_ARRIVED || type == MESSAGE_HELP || type == MESSAGE_BACKUP;
        EXPECT_EQ(multi_builtin_message_for_all(type), all ? 1 : 0);
    }
    EXPECT_EQ(multi_show_ping_gauge(), 1);
}

// Where a line goes: the operator window of a standalone server, the HUD
// while a mission is flown and the game runs, else the chat box.
TEST(MultiChatLine, GoesWhereThePlayerCanReadIt)
{
    testutil::SavedNetState saved;
    NetworkRecorder recorder;
    // The loop changes the pause mark, so it is kept here and put back by hand at the end.
    const int saved_paused = multi_paused;
    const struct {
        const char *what;
        int mode;
        int paused;
        // The first word of the call the recorder must see, as in "chat <Alpha has joined>". "hud"
        // is no recorded call: it tells the checks to look in the HUD's scrollback instead.
        const char *op;
    } cases[] = {
        {"a screen of the game", GM_MULTIPLAYER, 0, "chat"},
        {"in flight", GM_MULTIPLAYER | GM_IN_MISSION, 0, "hud"},
        {"in flight, paused", GM_MULTIPLAYER | GM_IN_MISSION, 1, "chat"},
        {"standalone server", GM_MULTIPLAYER | GM_STANDALONE_SERVER, 0, "operator_chat"},
        {"standalone server in a mission", GM_MULTIPLAYER | GM_STANDALONE_SERVER | GM_IN_MISSION, 0,
         "operator_chat"},
    };
    // The popup helper's screen and font lay the HUD lines out.
    testutil::PopupAnswers screen;
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED;
    net_players[0].state = NETPLAYER_STATE_IN_MISSION;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = c.mode;
        multi_paused = c.paused;
        recorder.clear();
        // Empties the scrollback, so that a line shown on the HUD in one case is not found again
        // in the next.
        hud_message_init();
        multi_show_chat_line("<Alpha has joined>", 1, 0);
        // A null line must be taken without harm and leave nothing behind: the checks below expect
        // one line in one place.
        multi_show_chat_line(nullptr, 1, 0);
        std::vector<std::string> hud;
        // Scrollback_used is the head of a ring and holds no line itself, so the walk ends on
        // coming back to it. The test for null covers a list that is not linked.
        for (scrollback_line *l = Scrollback_used.next; l && l != &Scrollback_used; l = l->next) {
            hud.push_back(l->text ? l->text : "");
        }
        if (std::string(c.op) == "hud") {
            EXPECT_TRUE(recorder.calls().empty());
            EXPECT_EQ(hud, std::vector<std::string>{"<Alpha has joined>"});
        } else {
            EXPECT_EQ(recorder.calls(), std::vector<std::string>{std::string(c.op) + " <Alpha has joined>"});
            EXPECT_TRUE(hud.empty());
        }
    }
    hud_message_init();
    multi_paused = saved_paused;
}

// ---------------------------------------------------------------- please wait

class PleaseWait : public uitest::UiSoundTest {
protected:
    void SetUp() override
    {
        UiSoundTest::SetUp();
        // The status screen draws the chat box: one an earlier test left
        // open would add its lines.
        chatbox_destroy();
        namespace fs = std::filesystem;
        fs::create_directories(game() + "/data/interface");
        for (const char *name : {"PleaseWait.pcx", "2_PleaseWait.pcx"}) {
            fs::copy_file(std::string(TEST_BINARY_DIR) + "/data/interface/" + name,
                          game() + "/data/interface/" + name, fs::copy_options::overwrite_existing);
        }
        // The plates were copied after the base class had set up the game folder, so the file
        // system has to look again to find them.
        rescan();
        bm_init();
        // The whole structure is copied before the recorder is installed. The test overwrites the
        // resolution, sizes and mode in it, and TearDown puts everything back with one assignment.
        saved_screen_ = gr_screen;
        recording_renderer::install();
    }
    void TearDown() override
    {
        gr_screen = saved_screen_;
        UiSoundTest::TearDown();
    }
    screen_info saved_screen_;
};

// The waiting screen of the tracker steps, and the status screen of the
// blocking tracker requests, which draws the same over the current
// multiplayer screen (none here: the screen is cleared).
TEST_F(PleaseWait, ThePlateAndTheTextCentredAloneOnTheScreen)
{
    const struct {
        int res, w, h;
        // Where the plate's top left corner belongs at this resolution, before any scaling.
        int x, y;
        // Both screens must draw the same, so they share the checks through this pointer.
        void (*draw)(const char *);
    } cases[] = {{GR_640, 640, 480, 152, 217, multi_draw_please_wait_text},
                 {GR_1024, 1024, 768, 247, 346, multi_draw_please_wait_text},
                 {GR_640, 640, 480, 152, 217, multi_tracker_status_text},
                 {GR_1024, 1024, 768, 247, 346, multi_tracker_status_text}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.res);
        SCOPED_TRACE(c.draw == multi_tracker_status_text ? "status screen" : "waiting screen");
        gr_screen.res = c.res;
        gr_screen.max_w = gr_screen.max_w_unscaled = c.w;
        gr_screen.max_h = gr_screen.max_h_unscaled = c.h;
        recording_renderer::clear();
        // A new handle after the call is the sign that the sound was started. Each of the four
        // cases has to change it again.
        const int before = Snds_iface_handle[9];

        gr_screen.mode = GR_OPENGL;
        c.draw("Connecting to Cv2NetD");

        EXPECT_NE(Snds_iface_handle[9], before) << "interface sound 9";
        // What reached the screen, in order: the clear, the plate (as the
        // textured quad of its bitmap), the text and the flip.
        std::vector<std::string> drawn;
        int plate = -1;
        float left = 0.0f, top = 0.0f;
        size_t plate_call = 0;
        const std::vector<recorded_call> &calls = recording_renderer::calls();
        for (size_t i = 0; i < calls.size(); i++) {
            const recorded_call &call = calls[i];
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                // Each call overwrites the last, so this ends as the last bitmap set. It stays at
                // -1 if there was none, which is caught before the handle is used.
                plate = (int)call.args[0];
            } else if (call.name == "gf_textured_polygon" && !call.verts.empty()) {
                drawn.push_back("plate");
                plate_call = i;
                // The first corner of the quad is taken as its top left one.
                left = call.verts[0].sx;
                top = call.verts[0].sy;
            } else if (call.name == "gf_clear" || call.name == "gf_string" || call.name == "gf_flip") {
                drawn.push_back(call.name);
            }
        }
        // The list is compared whole, so a second plate, text or flip fails as well as a wrong
        // order.
        EXPECT_EQ(drawn, (std::vector<std::string>{"gf_clear", "plate", "gf_string", "gf_flip"}));
        // At the base position of this resolution, as the screen scales it.
        float x = (float)c.x, y = (float)c.y;
        // Changes x and y in place. Both sides are then rounded to whole pixels, so small float
        // differences do not matter.
        gr_resize_screen_posf(&x, &y);
        EXPECT_EQ((int)lroundf(left), (int)lroundf(x));
        EXPECT_EQ((int)lroundf(top), (int)lroundf(y));
        ASSERT_GE(plate, 0);

        const std::vector<drawn_text> &texts = recording_renderer::texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].text, "Connecting to Cv2NetD");
        EXPECT_EQ(texts[0].r, 105);
        EXPECT_EQ(texts[0].g, 105);
        EXPECT_EQ(texts[0].b, 105);
        // The width depends on the font, so font 1 has to be selected before measuring for the sum
        // below to match the text drawn. Font 0 is selected again afterwards.
        gr_set_font(1);
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, "Connecting to Cv2NetD");
        gr_set_font(0);
        // Centred in whole pixels: a text 200 wide on a screen of 640 would start at (640 - 200) /
        // 2 = 220.
        EXPECT_EQ(texts[0].x, (c.w - w) / 2);
        EXPECT_EQ(texts[0].y, (c.h - h) / 2);
        // Both numbers count places in the same list of recorded calls, so the larger one was
        // drawn later.
        EXPECT_GT(texts[0].call, plate_call) << "the text over the plate";
        // The handle no longer names a bitmap once the call has returned, so drawing the screen
        // again and again leaves none behind.
        EXPECT_EQ(bm_get_info(plate), -1) << "the plate is released";
    }
}

// ---------------------------------------------------------------- in a level

class MultiLevelServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        ASSERT_TRUE(runner_->start("nw-freighter.cv2")) << runner_->report_text();
        // Taken after the mission has started, so that what comes back in TearDown is the state of
        // the running level and not that from before it.
        saved_.reset(new testutil::SavedNetState());
        saved_mode_ = game_mode;
        saved_player_obj_ = player_obj;
        saved_player_ship_ = Player_ship;
        saved_player_ai_ = Player_ai;
    }
    void TearDown() override
    {
        // The standalone test points these at objects of its own. They go back while the level
        // still exists, as the runner is destroyed only with the fixture, after TearDown.
        player_obj = saved_player_obj_;
        Player_ship = saved_player_ship_;
        Player_ai = saved_player_ai_;
        game_mode = saved_mode_;
        saved_.reset();
    }
    static object *ship_named(const char *name)
    {
        // The name leads to a place in Ships, and the ship's objnum from there to its object. A
        // negative number means no such ship and gives null, which the callers have to check.
        const int shipnum = ship_find_by_name(name, 0);
        return shipnum < 0 ? nullptr : &obj_array[Ships[shipnum].objnum];
    }

    std::unique_ptr<missionrunner::MissionRunner> runner_;
    std::unique_ptr<testutil::SavedNetState> saved_;
    int saved_mode_ = 0;
    object *saved_player_obj_ = nullptr;
    ship *saved_player_ship_ = nullptr;
    ai_info *saved_player_ai_ = nullptr;
};

// A client moves no ship itself, but the ships the server announced as
// arriving go on through their warp-in.
TEST_F(MultiLevelServices, AClientsFrameCarriesArrivingShipsThroughTheirWarpIn)
{
    object *wingman = ship_named("Alpha 2");
    ASSERT_NE(wingman, nullptr);
    NetRole role(NetRole::CLIENT);
    game_mode |= GM_IN_MISSION;
    // Ties the local player's net entry to the object flown in this level, as the role was set up
    // without it.
    local_net_player->objnum = OBJ_INDEX(player_obj);
    shipfx_start_warp_in(wingman);
    ship *shipp = &Ships[wingman->instance];
    ASSERT_TRUE(shipp->flags & SHIP_ARRIVING_STAGE_1);
    bool saw_stage_2 = false;
    // Ends as soon as the arriving marks are gone. The limit of 30 * 30 = 900 steps makes a
    // warp-in that never ends fail the check below instead of hanging the test.
    for (int i = 0; i < 30 * 30 && (shipp->flags & SHIP_ARRIVING); i++) {
        runner_->step(1);
        // Stage 2 is over by the time the loop ends, so it has to be noted after each step.
        // Without it, a ship that jumped straight from stage 1 to arrived would pass.
        saw_stage_2 = saw_stage_2 || (shipp->flags & SHIP_ARRIVING_STAGE_2);
    }
    EXPECT_TRUE(saw_stage_2);
    EXPECT_FALSE(shipp->flags & SHIP_ARRIVING) << "the warp-in ended";
}

TEST_F(MultiLevelServices, ReleasingPlayerShipsHandsThemBackToTheMission)
{
    object *a = ship_named("Alpha 2");
    object *b = ship_named("Alpha 3");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    obj_set_flags(a, a->flags | OBJ_FLAG_PLAYER_SHIP);
    // Both marks are taken off, so that a could-be-player mark found afterwards could only have
    // come from the release.
    obj_set_flags(b, (b->flags & ~OBJ_FLAG_PLAYER_SHIP) & ~OBJ_FLAG_COULD_BE_PLAYER);
    multi_release_player_ships();
    EXPECT_FALSE(a->flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_TRUE(a->flags & OBJ_FLAG_COULD_BE_PLAYER);
    EXPECT_FALSE(b->flags & OBJ_FLAG_COULD_BE_PLAYER) << "a ship nobody flew stays as it was";
}

// Entering its wait state, a standalone server takes its place in the
// level: an observer object as the player's object and a ship of its own
// that nobody sees, and the level goes on with them.
TEST_F(MultiLevelServices, TheStandaloneServersOwnShip)
{
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER | GM_IN_MISSION;
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    // Counted before the wait state begins, to show later that exactly one ship was added.
    const int ships_before = (int)runner_->ships_present().size();

    standalone_wait_init();

    ASSERT_NE(player_obj, nullptr);
    EXPECT_EQ(player_obj->type, OBJ_OBSERVER);
    EXPECT_EQ(player_obj->pos.x, 0.0f);
    EXPECT_EQ(player_obj->pos.y, 0.0f);
    EXPECT_EQ(player_obj->pos.z, 0.0f);
    EXPECT_EQ(player_obj->orient.fvec.z, 1.0f);
    // The object must neither collide nor pass for a player's ship. That mark is on the server's
    // own ship, checked below.
    EXPECT_FALSE(player_obj->flags & (OBJ_FLAG_COLLIDES | OBJ_FLAG_PLAYER_SHIP));
    EXPECT_EQ(Player->objnum, OBJ_INDEX(player_obj));

    const int shipnum = ship_find_by_name("Standalone Ship", 0);
    ASSERT_GE(shipnum, 0);
    ship *own = &Ships[shipnum];
    object *own_obj = &obj_array[own->objnum];
    // Here Player_ship is not the ship of player_obj, as it is in normal flight: one is the
    // server's hidden ship, the other the observer. Code that goes from one to the other must not
    // take them for the same object.
    EXPECT_EQ(Player_ship, own);
    EXPECT_EQ(own_obj->net_signature, STANDALONE_SHIP_SIG);
    EXPECT_TRUE(own_obj->flags & OBJ_FLAG_PLAYER_SHIP);
    EXPECT_TRUE(own->flags & SHIP_HIDDEN_FROM_SENSORS);
    // Guards the index used on the next line.
    ASSERT_GE(own->ai_index, 0);
    EXPECT_EQ(Player_ai, &Ai_info[own->ai_index]);
    // Hidden from sensors, the ship is still counted among those present. The observer is not, so
    // the count grows by one and not two.
    EXPECT_EQ((int)runner_->ships_present().size(), ships_before + 1);
    // The fixed signature is enough to find the ship's object again.
    EXPECT_EQ(multi_object_by_netsig(STANDALONE_SHIP_SIG), own_obj);

    runner_->step(30);
    EXPECT_GE(ship_find_by_name("Standalone Ship", 0), 0) << "the ship stays in the level";
}

}  // namespace
