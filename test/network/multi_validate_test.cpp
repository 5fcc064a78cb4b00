// The validation of the local missions and tables against the tracker's
// lists, the global ban list and its test, the checksum lists and the
// status screen of the blocking requests. The tracker is the tracker test
// server (tools/tracker_server) over real TCP on loopback; the local files
// are fixture folders of each test's own.

#include "network/chatbox.h"
#include "network/multi_validate.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "cmdline/cmdline_internal.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/gamemode.h"
#include "network/multi.h"
#include "network/multi_join.h"
#include "network/multimsgs.h"
#include "network/stand_server.h"
#include "network/tsnet.h"
#include "playerman/player.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"
#include "support/tracker_server.h"
#include "tracker/tracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

// The standalone server's tracker hooks do nothing; the tests read what the
// validations pass them.
namespace {
std::vector<std::string> *Hook_calls = nullptr;
void hook_call(const std::string &call)
{
    if (Hook_calls) {
        Hook_calls->push_back(call);
    }
}
}  // namespace

extern "C" {
void __real__Z25standalone_set_state_textPKc(const char *text);
void __real__Z30standalone_tracker_query_startv();
void __real__Z28standalone_tracker_query_endv();

void __wrap__Z25standalone_set_state_textPKc(const char *text)
{
    hook_call(std::string("text ") + (text ? text : "(null)"));
    __real__Z25standalone_set_state_textPKc(text);
}
void __wrap__Z30standalone_tracker_query_startv()
{
    hook_call("query start");
    __real__Z30standalone_tracker_query_startv();
}
void __wrap__Z28standalone_tracker_query_endv()
{
    hook_call("query end");
    __real__Z28standalone_tracker_query_endv();
}
}

namespace {

using testutil::read_file;
using testutil::write_file;
using Lines = std::multiset<std::string>;

const std::string ABC_CRC = "3395655888";  // the file layer's CRC-32 of "abc"

int count_of(const std::string &text, const std::string &part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        n++;
    }
    return n;
}

std::string crc_of(const std::string &bytes)
{
    return std::to_string(trackertest::engine_crc32(bytes));
}

class Validation : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The status screen draws the chat box: one an earlier test left
        // open would add its lines.
        chatbox_destroy();
        saved_.reset(new testutil::SavedNetState());
        log_.reset(new testutil::ScopedNetLog());
        saved_enabled_ = tracker_enabled;
        // The tracker's values as at start-up: its address is read afresh
        // from "cv2core_tqo.cfg".
        tracker_read_settings();
        tracker_enabled = 1;
        saved_screen_ = gr_screen;
        recording_renderer::install();
        Hook_calls = &hooks_;
    }
    void TearDown() override
    {
        Hook_calls = nullptr;
        tracker_socket.Close();
        tracker_read_settings();
        tracker_enabled = saved_enabled_;
        gr_screen = saved_screen_;
        log_.reset();
        saved_.reset();
    }

    std::string user() const { return cfile_user_dir(); }
    std::string data(const std::string &name) const { return user() + "data/" + name; }
    // A fixture file in the user folder; the file layer starts again so that
    // its look-ups find it.
    void put_mission(const std::string &name, const std::string &bytes) { put("missions/" + name, bytes); }
    void put_table(const std::string &name, const std::string &bytes) { put("tables/" + name, bytes); }
    void put(const std::string &path, const std::string &bytes)
    {
        write_file(data(path), bytes);
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
    }
    // The tracker link opened to the test server, as a login would leave it.
    void connect(const trackertest::Server &tracker)
    {
        ASSERT_NE(tracker.port(), 0);
        ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
        ASSERT_TRUE(tracker_socket.connected);
    }
    std::string multi_log() const { return log_->contents(); }
    // The texts the status screen drew since the renderer was installed.
    std::vector<std::string> screen_texts() const
    {
        std::vector<std::string> out;
        for (const drawn_text &t : recording_renderer::texts()) {
            out.push_back(t.text);
        }
        return out;
    }

    std::vector<std::string> hooks_;

private:
    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<testutil::ScopedNetLog> log_;
    int saved_enabled_ = 0;
    screen_info saved_screen_;
};

// ---------------------------------------------------------------- missions

TEST_F(Validation, EachMissionGetsItsVerdictLine)
{
    put_mission("alpha.cv2", "abc");
    put_mission("beta.cv2", "beta");
    put_mission("gamma.cv2", "gamma");
    put_mission("delta.cv2", "delta");
    put_mission("epsilon.cv2", "epsilon");
    trackertest::Server tracker("mission alpha.cv2 " + ABC_CRC +
                                "\n"
                                // Capitals: names are compared ignoring case.
                                "mission BETA.CV2 " + crc_of("beta") +
                                "\n"
                                // Listed twice, the local checksum second.
                                "mission gamma.cv2 12345\n"
                                "mission gamma.cv2 " + crc_of("gamma") +
                                "\n"
                                "mission delta.cv2 999\n"
                                "mission unrelated.cv2 1\n");
    connect(tracker);

    multi_tracker_validate_missions();

    EXPECT_EQ(testutil::line_set(read_file(data("mvalid.cfg"))), (Lines{
                                                           "'alpha.cv2' ... valid",
                                                           "'beta.cv2' ... valid",
                                                           "'gamma.cv2' ... valid",
                                                           "'delta.cv2' ... invalid",
                                                           "'epsilon.cv2' ... (not on server)",
                                                       }));
    const std::string log = multi_log();
    EXPECT_NE(log.find("Mission Validation: alpha.cv2  =>  client checksum: " + ABC_CRC + ", server checksum: " +
                       ABC_CRC),
              std::string::npos)
        << log;
    // Both comparisons of the mission listed twice.
    EXPECT_NE(log.find("Mission Validation: gamma.cv2  =>  client checksum: " + crc_of("gamma") +
                       ", server checksum: 12345"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Mission Validation: gamma.cv2  =>  client checksum: " + crc_of("gamma") +
                       ", server checksum: " + crc_of("gamma")),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Mission Validation: delta.cv2  =>  client checksum: " + crc_of("delta") +
                       ", server checksum: 999"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("epsilon"), std::string::npos) << "an unlisted mission leaves no log line\n" << log;
    EXPECT_EQ(tracker.received(5).size(), 1u) << tracker.record_text();

    // What the screen showed while the request and the files took their time.
    const std::vector<std::string> shown = screen_texts();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "Asking TQO Server for Mission CRCs");
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Validating alpha.cv2"), shown.end());
    EXPECT_TRUE(hooks_.empty()) << "no standalone hooks off a standalone server";
}

// The first entry with the local checksum decides: the search stops there, so
// a later entry of the name is neither compared nor logged.
TEST_F(Validation, TheFirstMatchingChecksumEndsTheSearch)
{
    put_mission("alpha.cv2", "abc");
    trackertest::Server tracker("mission Alpha.cv2 " + ABC_CRC + "\nmission ALPHA.CV2 777\n");
    connect(tracker);
    multi_tracker_validate_missions();
    EXPECT_EQ(read_file(data("mvalid.cfg")), "'alpha.cv2' ... valid\n");
    const std::string log = multi_log();
    EXPECT_EQ(count_of(log, "Mission Validation: alpha.cv2  =>"), 1) << log;
    EXPECT_EQ(log.find("server checksum: 777"), std::string::npos) << log;
}

TEST_F(Validation, AFailedListRequestLeavesEveryMissionNotOnServer)
{
    put_mission("alpha.cv2", "abc");
    put_mission("beta.cv2", "beta");
    trackertest::Server tracker("negative-count on\nmission alpha.cv2 " + ABC_CRC + "\n");
    connect(tracker);
    multi_tracker_validate_missions();
    EXPECT_EQ(testutil::line_set(read_file(data("mvalid.cfg"))),
              (Lines{"'alpha.cv2' ... (not on server)", "'beta.cv2' ... (not on server)"}));
}

// "mvalid.cfg" goes as soon as a validation starts and comes back only when
// the tracker answered; with online mode off nothing is touched.
TEST_F(Validation, TheOldMissionVerdictsGoFirstAndStayGoneWithoutATracker)
{
    put_mission("alpha.cv2", "abc");
    const std::string old = "'alpha.cv2' ... valid\n";
    trackertest::Server stopped("");
    const int port = stopped.port();
    stopped.stop();
    trackertest::write_tracker_cfg(data(""), port);

    write_file(data("mvalid.cfg"), old);
    tracker_enabled = 0;
    multi_tracker_validate_missions();
    EXPECT_EQ(read_file(data("mvalid.cfg")), old) << "online mode off";

    tracker_enabled = 1;
    multi_tracker_validate_missions();
    EXPECT_FALSE(testutil::file_exists(data("mvalid.cfg")));
    EXPECT_FALSE(tracker_socket.connected);
    EXPECT_TRUE(screen_texts().empty()) << "no request, no status screen";
}

// The validation connects the link itself when it is not up, with the
// tracker's address from "cv2core_tqo.cfg".
TEST_F(Validation, AValidationConnectsTheTrackerLinkWhenItIsDown)
{
    put_mission("alpha.cv2", "abc");
    trackertest::Server tracker("mission alpha.cv2 " + ABC_CRC + "\n");
    ASSERT_NE(tracker.port(), 0);
    trackertest::write_tracker_cfg(data(""), tracker.port());
    ASSERT_FALSE(tracker_socket.connected);
    multi_tracker_validate_missions();
    EXPECT_EQ(read_file(data("mvalid.cfg")), "'alpha.cv2' ... valid\n") << multi_log();
    EXPECT_TRUE(tracker.wait_for_kind("connect", 1, 5)) << tracker.record_text();
}

// A local name longer than the 32 characters the lists hold is left out with
// a log line; it is never cut into the name of another file.
TEST_F(Validation, ALocalNameOverThirtyTwoCharactersIsLeftOut)
{
    const std::string fits = std::string(28, 'f') + ".cv2";  // 32 with the extension
    const std::string longer = std::string(29, 'l') + ".cv2";
    const std::string cut = longer.substr(0, 32);
    put_mission(fits, "abc");
    put_mission(longer, "abc");
    trackertest::Server tracker("mission " + fits + " " + ABC_CRC + "\nmission " + cut + " " + ABC_CRC + "\n");
    connect(tracker);
    multi_tracker_validate_missions();
    EXPECT_EQ(read_file(data("mvalid.cfg")), "'" + fits + "' ... valid\n");
    EXPECT_NE(multi_log().find("Mission Validation: " + longer + " is longer than 32 characters, left out"),
              std::string::npos)
        << multi_log();
}

// On a standalone server the progress goes to its hooks; the screen before
// the request is drawn there as well.
TEST_F(Validation, AStandaloneServerTellsItsHooks)
{
    put_mission("alpha.cv2", "abc");
    trackertest::Server tracker("mission alpha.cv2 " + ABC_CRC + "\n");
    connect(tracker);
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    multi_tracker_validate_missions();
    EXPECT_EQ(hooks_, (std::vector<std::string>{"query start", "text Validating missions", "text Querying CV2NetD:",
                                                "text Got CV2NetD Reply:", "text Validating alpha.cv2",
                                                "query end"}));
    EXPECT_EQ(screen_texts(), std::vector<std::string>{"Asking TQO Server for Mission CRCs"});
    EXPECT_EQ(read_file(data("mvalid.cfg")), "'alpha.cv2' ... valid\n");

    hooks_.clear();
    put_table("ships.tbl", "abc");
    multi_tracker_validate_tables();
    EXPECT_EQ(hooks_, (std::vector<std::string>{"query start", "text Validating tables", "text Querying CV2NetD:",
                                                "text Got CV2NetD Reply:", "text Validating ships.tbl",
                                                "query end"}));
}

// ---------------------------------------------------------------- tables

// What the game's test for altered tables reaches: without "tvalid.cfg" it
// validates the tables and reads the word "invalid" from the file.
TEST_F(Validation, TheTableVerdictsDecideWhetherTheTablesCountAsAltered)
{
    struct Case {
        const char *what;
        std::string script;
        Lines lines;
        int invalid;
    };
    const Case cases[] = {
        {"all listed with their checksums",
         "table ships.tbl " + ABC_CRC + "\ntable WEAPONS.TBL " + crc_of("weapons") + "\n",
         {"ships.tbl ... valid", "weapons.tbl ... valid"}, 0},
        {"one table unlisted", "table ships.tbl " + ABC_CRC + "\n",
         {"ships.tbl ... valid", "weapons.tbl ... (not on server)"}, 0},
        {"one with another checksum", "table ships.tbl " + ABC_CRC + "\ntable weapons.tbl 4\n",
         {"ships.tbl ... valid", "weapons.tbl ... invalid"}, 1},
    };
    put_table("ships.tbl", "abc");
    put_table("weapons.tbl", "weapons");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(data("tvalid.cfg"));
        trackertest::Server tracker(c.script);
        connect(tracker);
        EXPECT_EQ(game_tables_invalid(), c.invalid);
        EXPECT_EQ(testutil::line_set(read_file(data("tvalid.cfg"))), c.lines);
        tracker_socket.Close();
    }
    EXPECT_NE(multi_log().find("Table Validation: weapons.tbl  =>  client checksum: " + crc_of("weapons") +
                               ", server checksum: 4"),
              std::string::npos)
        << multi_log();
    EXPECT_TRUE(screen_texts().empty()) << "the table validation shows nothing";
}

TEST_F(Validation, TheOldTableVerdictsStayWhenTheTrackerCannotBeReached)
{
    put_table("ships.tbl", "abc");
    trackertest::Server stopped("");
    const int port = stopped.port();
    stopped.stop();
    trackertest::write_tracker_cfg(data(""), port);
    const std::string old = "ships.tbl ... invalid\n";
    write_file(data("tvalid.cfg"), old);
    multi_tracker_validate_tables();
    EXPECT_EQ(read_file(data("tvalid.cfg")), old);
    EXPECT_EQ(game_tables_invalid(), 1);
}

// ---------------------------------------------------------------- ban list

TEST_F(Validation, TheBanListIsFetchedIntoItsFileOneMaskALine)
{
    trackertest::Server tracker("ban 10.0.\nban 192.168.\n");
    connect(tracker);
    write_file(data("banlist.cfg"), "1.\n");
    multi_update_banlist();
    EXPECT_EQ(read_file(data("banlist.cfg")), "10.0.\n192.168.\n");
    EXPECT_EQ(tracker.received(17).size(), 1u) << tracker.record_text();
    EXPECT_EQ(screen_texts(), std::vector<std::string>{"Asking TQO Server for IP Banlist Masks"});

    // A failed request leaves an empty list.
    trackertest::Server failing("negative-count on\nban 10.0.\n");
    tracker_socket.Close();
    connect(failing);
    multi_update_banlist();
    EXPECT_EQ(read_file(data("banlist.cfg")), "");
}

TEST_F(Validation, TheBanListFetchNeedsOnlineModeAndTheLink)
{
    const std::string old = "10.0.\n";
    write_file(data("banlist.cfg"), old);
    // Not connected: the file stays as it was.
    multi_update_banlist();
    EXPECT_EQ(read_file(data("banlist.cfg")), old);
    trackertest::Server tracker("ban 172.16.\n");
    connect(tracker);
    tracker_enabled = 0;
    multi_update_banlist();
    EXPECT_EQ(read_file(data("banlist.cfg")), old);
    EXPECT_TRUE(tracker.received(17).empty());
    EXPECT_TRUE(hooks_.empty());
}

TEST_F(Validation, AStandaloneServerTellsItsHooksAboutTheBanList)
{
    trackertest::Server tracker("ban 10.0.\n");
    connect(tracker);
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    multi_update_banlist();
    EXPECT_EQ(hooks_, (std::vector<std::string>{"query start", "text Updating Global Banlist",
                                                "text Querying CV2NetD:", "text Got CV2NetD Reply:",
                                                "query end"}));
    EXPECT_EQ(read_file(data("banlist.cfg")), "10.0.\n");
}

net_addr address_of(int a, int b, int c, int d)
{
    net_addr addr = {};
    addr.type = NET_TCP;
    addr.addr[0] = (ubyte)a;
    addr.addr[1] = (ubyte)b;
    addr.addr[2] = (ubyte)c;
    addr.addr[3] = (ubyte)d;
    addr.port = 7808;
    return addr;
}

// The ban test with the address text of a running socket layer.
TEST_F(Validation, AnAddressIsBannedWhenItsTextBeginsWithAMask)
{
    testutil::FakeNetClock clock;
    testutil::NetEndpoint endpoint(2, &clock);
    testutil::NetEndpoint::Use use(endpoint);
    trackertest::Server tracker("");
    connect(tracker);
    struct Case {
        const char *file;
        net_addr addr;
        int banned;
    };
    const Case cases[] = {
        {"10.0.\n", address_of(10, 0, 3, 7), 1},
        {"10.0.\n", address_of(110, 0, 3, 7), 0},
        {"10.0.\n", address_of(10, 1, 0, 1), 0},
        {"192.168.\n10.0.\n", address_of(10, 0, 0, 1), 1},
        {"10.0.3.7", address_of(10, 0, 3, 7), 1},  // the last line without its line feed
        // An empty line matches nothing; an empty file bans nobody.
        {"\n\n", address_of(10, 0, 3, 7), 0},
        {"", address_of(10, 0, 3, 7), 0},
        {"\r\n10.0.3.\r\n", address_of(10, 0, 3, 9), 1},
        // A line longer than 31 characters counts by its start only: its
        // tail is no mask of its own.
        {"x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.x.10.0.\n", address_of(10, 0, 3, 7), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.file)));
        write_file(data("banlist.cfg"), c.file);
        EXPECT_EQ(multi_banlist_contains(&c.addr), c.banned);
    }

    // No file: nobody is banned.
    std::filesystem::remove(data("banlist.cfg"));
    const net_addr addr = address_of(10, 0, 3, 7);
    EXPECT_EQ(multi_banlist_contains(&addr), 0);

    // Online mode off or the link down: nobody is banned.
    write_file(data("banlist.cfg"), "10.\n");
    EXPECT_EQ(multi_banlist_contains(&addr), 1);
    tracker_enabled = 0;
    EXPECT_EQ(multi_banlist_contains(&addr), 0);
    tracker_enabled = 1;
    tracker_socket.Close();
    EXPECT_EQ(multi_banlist_contains(&addr), 0);
    EXPECT_EQ(multi_banlist_contains(nullptr), 0);
}

// Masks are compared ignoring case. A dotted address has no letters; the text
// of an address while the socket layer is down has.
TEST_F(Validation, MasksAreComparedIgnoringCase)
{
    trackertest::Server tracker("");
    connect(tracker);
    const net_addr addr = address_of(10, 0, 3, 7);
    char text[64];
    tsnet_addr_to_text(text, &addr);
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    ASSERT_NE(upper, text) << "the text of this address has letters";
    write_file(data("banlist.cfg"), upper.substr(0, 6) + "\n");
    EXPECT_EQ(multi_banlist_contains(&addr), 1) << text;
}

// The server's evaluation of a join request turns away an address of the
// fetched list.
TEST_F(Validation, AJoinFromABannedAddressIsRefused)
{
    testutil::FakeNetClock clock;
    testutil::NetEndpoint endpoint(2, &clock);
    testutil::NetEndpoint::Use use(endpoint);
    testutil::NetRole role(testutil::NetRole::SERVER);
    net_players[0].flags |= NPF_HOST | NPF_NETWORKING;
    net_players[0].player_id = 100;
    net_players[0].pilot = &Players[0];
    netgame.server = &net_players[0];
    netgame.state = NETGAME_STATE_FORMING;
    netgame.mode = NETGAME_MODE_OPEN;
    network_settings.max_players = -1;

    trackertest::Server tracker("ban 10.0.\n");
    connect(tracker);
    multi_update_banlist();
    ASSERT_EQ(read_file(data("banlist.cfg")), "10.0.\n");

    join_request jr;
    std::strcpy(jr.callsign, "Newcomer");
    const net_addr banned = address_of(10, 0, 3, 7);
    const net_addr other = address_of(110, 0, 3, 7);
    EXPECT_EQ(multi_evaluate_join_request(&jr, &banned), JOIN_DENY_JR_BANNED);
    EXPECT_NE(multi_evaluate_join_request(&jr, &other), JOIN_DENY_JR_BANNED);
}

// ---------------------------------------------------------------- checksum lists

// The list "tqospew" writes: names and the mod text escaped for the
// database, the mod text without its trailing slash, a name too long for the
// lists left out with a log line.
TEST_F(Validation, TheConsoleChecksumListEscapesNamesAndTheModText)
{
    put_mission("it\"s.cv2", "abc");
    put_mission("plain.cv2", "abc");
    const std::string longer = std::string(29, 'l') + ".cv2";
    put_mission(longer, "abc");
    testutil::TempDir work;
    char old_cwd[4096];
    ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
    ASSERT_EQ(chdir(work.path().c_str()), 0);
    testutil::TempDir data_root;
    cmdline_reset();
    cmdline_set_data_root(data_root.path().c_str());
    ASSERT_TRUE(parse_cmdline("-mod my\"mod/ "));

    console_text_clear();
    EXPECT_EQ(console_run_line("tqospew 20 list.txt"), CONSOLE_RUN_DONE);
    cmdline_reset();
    cmdline_set_data_root(nullptr);
    ASSERT_EQ(chdir(old_cwd), 0);

    const std::string list = read_file(work.file("list.txt"));
    EXPECT_NE(list.find("# it\"s.cv2\t:\t" + ABC_CRC + "\n"
                        "INSERT INTO Missions SET FileName=\"it\\\"s.cv2\", CRC32=\"" + ABC_CRC +
                        "\", Mod=\"my\\\"mod\";\n\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("FileName=\"plain.cv2\", CRC32=\"" + ABC_CRC + "\", Mod=\"my\\\"mod\";\n\n"),
              std::string::npos)
        << list;
    EXPECT_EQ(list.find(std::string(29, 'l')), std::string::npos) << list;
    EXPECT_NE(multi_log().find("Mission checksum list: " + longer + " is longer than 32 characters, left out"),
              std::string::npos)
        << multi_log();
}

TEST_F(Validation, TheTableChecksumListLeavesOutALongName)
{
    put_table("ships.tbl", "abc");
    const std::string longer = std::string(30, 't') + ".tbl";
    put_table(longer, "abc");
    testutil::TempDir work;
    const std::string out = work.file("tables.txt");
    multi_spew_table_crcs(50, out.c_str());
    EXPECT_EQ(read_file(out).find(std::string(30, 't')), std::string::npos) << read_file(out);
    EXPECT_NE(read_file(out).find("INSERT INTO cvtables SET FileName=\"ships.tbl\", CRC32=\"" + ABC_CRC + "\""),
              std::string::npos);
    EXPECT_NE(multi_log().find("Table checksum list: " + longer + " is longer than 32 characters, left out"),
              std::string::npos)
        << multi_log();
}

}  // namespace
