// The tracker's steps at the join screen against the tracker test server over
// loopback: the address file and the link it opens, the login sequence with
// its status screens, popups and log lines for every answer about the pilot,
// the password kept out of every file but the credential store, and the
// missions' validity marks from "mvalid.cfg".

#include "network/multi_tracker.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "network/chatbox.h"
#include "network/multi_log.h"
#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "support/net_state.h"
#include "support/net_test_kit.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/test_util.h"
#include "support/tracker_server.h"
#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// The tests look for this text in log lines, popups, drawn texts and file bytes, so it must be a
// string that could not turn up there by chance.
const char *const SECRET = "Zq7-sekrit-Pw";
// Unlike the password, this name is expected in the log, and the tests check for it there.
const char *const LOGIN = "wren_login";

// Compared whole with the popup's text, so any change of wording in the sequence has to be made
// here too.
const char *const TIMEOUT_WARNING =
    "CV2NetD Enabled - Each network operation has a timeout of 15 seconds, your system will appear to hang if the "
    "server cannot be reached or a packet is dropped";

// The status screens of the sequence, as the player reads them.
const char *const STATUS_TEXTS[] = {"Connecting to Cv2NetD", "Validating Tables", "Logging In",
                                    "Getting Pilot Stats\n(30 sec timeout)", "Requesting Server List"};

// Gives each test its own game root, stored login values, a pilot named Wren and a screen that
// records. A test writes an address file, runs tracker_connect() or the whole sequence, then
// compares three views of it: what the player saw, what the log gained and what the test server
// received. The tracker keeps its state in globals, so SetUp() and TearDown() have to bring them
// to a known state around every test.
class TrackerLogin : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before anything else is touched, so that it holds the network state from before
        // the test.
        saved_.reset(new testutil::SavedNetState());
        log_.reset(new testutil::ScopedNetLog());
        testutil::copy_popup_art(log_->game_root());
        testutil::write_tone_sounds(log_->game_root());
        // The art and sounds are in place before cfile starts on this root. A test that adds a
        // game file later restarts cfile in the same way.
        cfile_exit();
        ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
        char path[CF_MAX_PATH_LENGTH];
        // cfile itself says where the address file belongs, so the tests write it where the
        // tracker will look. Its parent folder also takes "mvalid.cfg".
        cf_build_path(path, sizeof(path), CF_TYPE_DATA, "cv2core_tqo.cfg");
        cfg_path_ = path;
        data_folder_ = std::filesystem::path(cfg_path_).parent_path().string();

        // The login values as the options screen leaves them: the name in
        // the settings, the password in the credential store.
        ASSERT_EQ(settings_write_string(SETTINGS_TRACKER_SECTION, "Login", LOGIN), 1);
        ASSERT_EQ(os_credential_set(OS_CREDENTIAL_TRACKER_PASSWORD, SECRET), 1);
        // The values were stored behind the tracker's back; it has them only after this read.
        restart_settings();

        pilot_ = player();
        pilot_.squad_bitmap = -1;
        SAFE_STRCPY(pilot_.callsign, "Wren");
        // The sequence works on the global Player, so the statistics it fetches land in pilot_,
        // where the tests can read them.
        Player = &pilot_;

        // A screen that records what the status screens and popups draw.
        saved_screen_ = gr_screen;
        // This overwrites gr_screen, which is why the copy for TearDown() is taken first.
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        gr_stub_init();
        bm_init();
        // The recorder goes in after the stub renderer is set up, so that the stub's set-up cannot
        // undo it.
        recording_renderer::install();
    }
    void TearDown() override
    {
        // An open link, a session id or a shortened time-out left here would carry over into the
        // next test, since all three are globals.
        tracker_socket.Close();
        tracker_session_id = -1;
        tracker_timeout_override_s = 0;
        // The login values go with the temporary home.
        settings_write_string(SETTINGS_TRACKER_SECTION, "Login", nullptr);
        os_credential_remove(OS_CREDENTIAL_TRACKER_PASSWORD);
        // Read once more after the stored values are removed, so that the tracker does not keep
        // this test's login in memory.
        tracker_read_settings();
        tracker_enabled = 0;
        recording_renderer::clear();
        gr_screen = saved_screen_;
        // Released in the reverse order of SetUp(): the log and its game root first, the saved
        // network state last.
        log_.reset();
        saved_.reset();
    }

    // The settings read again (as at start-up) with the tracker on: the
    // address file is read afresh at the next connect.
    static void restart_settings()
    {
        tracker_read_settings();
        // Set after the read, so that the tracker is on whatever the read left in this flag.
        tracker_enabled = 1;
    }
    void point_at(const trackertest::Server &tracker)
    {
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on
        // without an address file for this server.
        ASSERT_NE(tracker.port(), 0);
        trackertest::write_tracker_cfg(data_folder_, tracker.port());
        restart_settings();
    }

    // An address file naming a port where nothing listens any more.
    void point_at_nothing()
    {
        int port = 0;
        {
            // Starting a server and stopping it yields a port that was free a moment ago, so a
            // connect there is refused instead of reaching some other program.
            trackertest::Server gone("");
            port = gone.port();
            ASSERT_NE(port, 0);
            gone.stop();
        }
        // The settings are not read again here, so this works while the port is still unknown, as
        // it is after SetUp(). After a connect that already read a port, the new file would be
        // ignored.
        trackertest::write_tracker_cfg(data_folder_, port);
    }

    // What the player saw, in order: "status <text>" for each status screen
    // (drawn once or more in a row) and "popup <text> [choices]" for each
    // popup.
    Texts run_sequence(testutil::PopupAnswers &answers)
    {
        Texts seen;
        // Index of the first recorded call not yet looked at. It moves forward with each look, so
        // no drawn text is counted twice.
        size_t drawn = recording_renderer::calls().size();
        // Turns the texts drawn since the last look into "status" entries. Texts that belong to no
        // status screen, such as a popup's own, are passed over.
        auto take_statuses = [&] {
            for (const drawn_text &t : recording_renderer::texts_since(drawn)) {
                for (const char *status : STATUS_TEXTS) {
                    // rfind(..., 0) == 0 tests for a beginning. "Getting Pilot Stats" drawn alone
                    // matches the two-line status because a line break follows it there; "(30 sec
                    // timeout)" drawn alone matches nothing, so the screen is still entered once.
                    const std::string s = status;
                    // A text of two lines may be drawn line by line.
                    const bool part = t.text == s || (!t.text.empty() && s.rfind(t.text + "\n", 0) == 0);
                    const std::string entry = "status " + s;
                    // A screen redrawn for several frames gives one entry. If a popup came in
                    // between, the last entry differs and the status is entered again.
                    if (part && (seen.empty() || seen.back() != entry)) {
                        seen.push_back(entry);
                    }
                }
            }
            drawn = recording_renderer::calls().size();
        };
        // Runs as popup number n comes up. The statuses drawn before it are collected first;
        // otherwise they would be listed after the popup and the order would be lost.
        answers.on_popup([&](int n) {
            take_statuses();
            std::string line = "popup " + answers.seen()[(size_t)n].text + " [";
            // Joins the choices with bars, so a popup with two of them ends in "[Ok|Don't Show
            // This again]" and one with a single choice in "[Ok]".
            for (size_t i = 0; i < answers.seen()[(size_t)n].choices.size(); i++) {
                line += (i ? "|" : "") + answers.seen()[(size_t)n].choices[i];
            }
            seen.push_back(line + "]");
        });
        multi_tracker_login_sequence();
        // Picks up the screens drawn after the last popup, or all of them if no popup came.
        take_statuses();
        return seen;
    }

    // Returns the whole log so far. Tests that loop over cases note its length first and cut that
    // much off afterwards, so that a line from an earlier case cannot satisfy a later one.
    std::string log_text() const { return log_->contents(); }

    std::unique_ptr<testutil::SavedNetState> saved_;
    std::unique_ptr<testutil::ScopedNetLog> log_;
    std::string cfg_path_;
    std::string data_folder_;
    // Lives as long as the fixture, because the global Player points at it during the test.
    player pilot_;
    screen_info saved_screen_;
};

// The search moves on by one character after each hit, so overlapping hits count too: "aa" is
// found twice in "aaa". A count of 1 shows that a line was logged and not repeated.
int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

// Reads a text field of fixed width from a message. It ends at the first zero byte, at the field's
// width or at the end of the message, whichever comes first, so a short message gives a short text
// instead of a read past its end.
std::string text_at(const std::vector<uint8_t> &bytes, size_t at, size_t room)
{
    std::string out;
    for (size_t i = at; i < at + room && i < bytes.size() && bytes[i]; i++) {
        out += (char)bytes[i];
    }
    return out;
}

// Two lower-case digits for each byte: 'Z' is 0x5A and gives "5a". The loop variable is unsigned
// so that bytes from 0x80 up still give table indexes of 0 to 15.
std::string hex_of(const std::string &text)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---------------------------------------------------------------------------
// The address file and the link

TEST_F(TrackerLogin, TheAddressFileDecidesWhetherAndWhereTheLinkOpens)
{
    trackertest::Server tracker("");
    ASSERT_NE(tracker.port(), 0);
    const std::string port = std::to_string(tracker.port());
    struct Case {
        const char *name;
        bool write;
        std::string contents;
        bool connects;
        const char *log_line;  // null: none of the file's complaints
    };
    const std::vector<Case> cases = {
        {"no file", false, "", false, "Error loading cv2core_tqo.cfg file!"},
        {"an empty file", true, "", false, "No Masterserver definition!"},
        {"host and port", true, "127.0.0.1\n" + port + "\n", true, nullptr},
        {"line ends of another system", true, "127.0.0.1\r\n" + port + "\r\n", true, nullptr},
        {"a port out of range", true, "127.0.0.1\n70000\n", false, "Bad port 70000 in cv2core_tqo.cfg!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without a file, so "no file" does not find one left from an earlier
        // run; removing a missing file is no error.
        std::filesystem::remove(cfg_path_);
        if (c.write) {
            testutil::write_file(cfg_path_, c.contents);
        }
        // Makes the tracker forget the port from the case before; otherwise the next file would
        // not be read.
        restart_settings();
        const std::string before = log_text();
        tracker_connect();
        EXPECT_EQ(tracker_socket.connected, c.connects);
        const std::string added = log_text().substr(before.size());
        for (const char *line : {"Error loading cv2core_tqo.cfg file!", "No Masterserver definition!", "Bad port"}) {
            // A case may bring its own complaint and none of the others. "Bad port 70000 in ..."
            // begins with "Bad port", so that one is expected and the other two must be absent.
            const bool expected = c.log_line && std::string(c.log_line).rfind(line, 0) == 0;
            EXPECT_EQ(added.find(line) != std::string::npos, expected) << line << "\n" << added;
        }
        if (c.log_line) {
            EXPECT_NE(added.find(c.log_line), std::string::npos) << added;
        }
        // An unusable address file ends the attempt before a socket is tried, so the socket's own
        // complaint must not appear in these cases.
        EXPECT_EQ(added.find("Could not initialize Socket"), std::string::npos) << added;
        tracker_socket.Close();
    }
    // Two of the five cases connect, hence two links at the server.
    EXPECT_TRUE(tracker.wait_for_kind("connect", 2, 5)) << tracker.record_text();
}

// Without a port line the tracker's default port is used: a server
// listening there is reached.
TEST_F(TrackerLogin, AFileWithOnlyAHostConnectsToPort12000)
{
    trackertest::Server tracker("", 120, 12000);
    // The server reports the port it really got. Anything other than 12000 means the default port
    // cannot be tested here, so the test is skipped, not failed.
    if (tracker.port() != 12000) {
        GTEST_SKIP() << "port 12000 is taken on this machine";
    }
    testutil::write_file(cfg_path_, "127.0.0.1\n");
    restart_settings();
    tracker_connect();
    EXPECT_TRUE(tracker_socket.connected);
    EXPECT_TRUE(tracker.wait_for_kind("connect", 1, 5)) << tracker.record_text();
}

// A host line longer than the 31 characters kept is cut, and its rest is
// never read as the port.
TEST_F(TrackerLogin, TheRestOfALongHostLineIsNotTakenForThePort)
{
    // All digits on purpose: after the cut at 31, the remaining 269 nines would still read as a
    // number and bring the "Bad port" line if they were taken for the port.
    testutil::write_file(cfg_path_, std::string(300, '9') + "\n");
    restart_settings();
    tracker_connect();
    EXPECT_FALSE(tracker_socket.connected);
    EXPECT_EQ(log_text().find("Bad port"), std::string::npos) << log_text();
    // The link was tried with the cut host name and failed, which shows that the long line did not
    // stop the attempt earlier.
    EXPECT_NE(log_text().find("Could not initialize Socket!!"), std::string::npos) << log_text();
}

// The file is read until it gave a port, and not after: a later change
// waits for the next start (or settings read).
TEST_F(TrackerLogin, TheFileIsReadAgainOnlyWhileThePortIsUnknown)
{
    trackertest::Server first("");
    trackertest::Server second("");
    ASSERT_NE(first.port(), 0);
    ASSERT_NE(second.port(), 0);
    // No address file exists yet, so this connect leaves the port unknown and the file has to be
    // looked at again.
    tracker_connect();
    EXPECT_FALSE(tracker_socket.connected);
    point_at(first);
    tracker_connect();
    ASSERT_TRUE(tracker_socket.connected);
    tracker_socket.Close();
    // Written without restart_settings(), so the port already known stays in force and the second
    // server must see no link.
    trackertest::write_tracker_cfg(data_folder_, second.port());
    tracker_connect();
    EXPECT_TRUE(tracker_socket.connected);
    // Both links went to the first server: the one before the file changed and the one after.
    EXPECT_TRUE(first.wait_for_kind("connect", 2, 5)) << first.record_text();
    EXPECT_TRUE(second.of_kind("connect").empty());
}

TEST_F(TrackerLogin, NothingIsReadOrOpenedWithTheTrackerOff)
{
    trackertest::Server tracker("");
    point_at(tracker);
    // Switched off after point_at(), which turns the tracker on. The address file is good, so the
    // switch alone keeps the link shut.
    tracker_enabled = 0;
    tracker_connect();
    EXPECT_FALSE(tracker_socket.connected);
    EXPECT_EQ(log_text().find("cv2core_tqo.cfg"), std::string::npos);
}

// After the tracker closed the link, the next use opens a new one.
TEST_F(TrackerLogin, ALinkTheTrackerClosedIsOpenedAgainAtTheNextConnect)
{
    trackertest::Server tracker("after-ms 100 close\nlogin accept 5\n");
    point_at(tracker);
    tracker_connect();
    ASSERT_TRUE(tracker_socket.connected);
    // Waits until the server has really closed the link. A login sent earlier could still be
    // accepted with session 5.
    ASSERT_TRUE(tracker.wait_for_kind("shut", 1, 5)) << tracker.record_text();
    tracker_timeout_override_s = 1;
    // The first request finds the link gone.
    EXPECT_EQ(tracker_login_saved(tracker_socket, tracker_timeout(TRACKER_TIMEOUT_SHORT)), -1);
    // The closed link is noticed by the failed request, which clears the flag; tracker_connect()
    // then opens a new one.
    EXPECT_FALSE(tracker_socket.connected);
    tracker_connect();
    ASSERT_TRUE(tracker_socket.connected);
    EXPECT_TRUE(tracker.wait_for_kind("connect", 2, 5)) << tracker.record_text();
}

// ---------------------------------------------------------------------------
// The login sequence

// Every answer about the pilot: what the player is shown, what the log
// says; the time-out warning comes first unless it was turned off.
TEST_F(TrackerLogin, TheSequenceShowsItsStatusScreensAndTellsEveryAnswerAboutThePilot)
{
    // Keeps the time-out warning out of the list of popups, so that each case shows just its own.
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    // The first number is the kind of answer, here a pilot that was found, and 1234 is the score
    // checked at the end of the loop.
    const std::string pilot_found = "pilot 0 1234 5 600 1700000000 9 2 1 100 50 3 20 10 1 4 3 2";
    struct Case {
        const char *name;
        std::string pilot_script;
        const char *log_line;
        const char *popup;  // null: none
    };
    // "no-reply 21" leaves the pilot request, message kind 21, unanswered, so that case runs into
    // the time-out.
    const std::vector<Case> cases = {
        {"found", pilot_found, "Network (CV2CoreTQO): Got Pilot data", nullptr},
        {"created", "pilot 1", "Network (CV2CoreTQO): Created New Pilot", "New Pilot has been created."},
        {"bad name", "pilot 2", "Network (CV2CoreTQO): Invalid Pilot",
         "Invalid Pilot name - A serious error has occured, Contact Desmar!"},
        {"bad session", "pilot 3", "Network (CV2CoreTQO): Invalid SID",
         "Invalid SID - A serious error has occured, Contact Desmar!"},
        {"no answer", "no-reply 21", "Network (CV2CoreTQO): UNKNOWN ERROR when fetching pilot data",
         "An Unknown Error (probably a timeout) occured when trying to get your pilot data."},
        {"an answer of no known kind", "pilot 7",
         "Network (CV2CoreTQO): Unknown return case for GetPlayerData(int, char *, player *, TCP_Socket &, int, "
         "bool, int)",
         "Unkown return case from GetPlayerData() - Contact Desmar!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trackertest::Server tracker("login accept 42\n" + c.pilot_script + "\n");
        point_at(tracker);
        restart_settings();
        // Shortens the wait to one second, which the unanswered case has to sit out in full.
        tracker_timeout_override_s = 1;
        // A score that differs from both the tracker's 1234 and a new pilot's 0, so an untouched
        // record can be told from a changed one.
        pilot_.stats.score = 77;
        const std::string before = log_text();
        // One Return is enough, as no case brings more than one popup.
        testutil::PopupAnswers answers({SDLK_RETURN});
        const Texts seen = run_sequence(answers);
        Texts expected = {"status Connecting to Cv2NetD", "status Validating Tables", "status Logging In",
                          "status Getting Pilot Stats\n(30 sec timeout)"};
        if (c.popup) {
            expected.push_back(std::string("popup ") + c.popup + " [Ok]");
        }
        expected.push_back("status Requesting Server List");
        EXPECT_EQ(seen, expected);
        EXPECT_EQ(tracker_session_id, 42);
        const std::string added = log_text().substr(before.size());
        EXPECT_EQ(count_of(added, c.log_line), 1) << added;
        EXPECT_NE(added.find(std::string("Login ") + LOGIN + " is valid, session id 42"), std::string::npos) << added;

        // The tracker was asked for this pilot under the new session.
        const std::vector<trackertest::Event> asks = tracker.received(21);
        ASSERT_EQ(asks.size(), 1u);
        // In these 76 bytes the session id starts at byte 4 and the name field takes bytes 8 to 72
        // (8 + 65 = 73), so the create flag is byte 73.
        ASSERT_EQ(asks[0].bytes.size(), 76u);
        EXPECT_EQ(asks[0].bytes[4], 42);
        EXPECT_EQ(text_at(asks[0].bytes, 8, 65), "Wren");
        EXPECT_EQ(asks[0].bytes[73], 1) << "create when missing";
        // Found: the tracker's statistics are the pilot's; refused answers
        // leave them.
        const int score = pilot_.stats.score;
        if (std::string(c.name) == "found") {
            EXPECT_EQ(score, 1234);
        } else if (std::string(c.name) == "created") {
            EXPECT_EQ(score, 0);
        } else {
            EXPECT_EQ(score, 77);
        }
        // The next case has a new server on another port, so the link to this one must be closed
        // for the sequence to connect afresh.
        tracker_socket.Close();
    }
}

TEST_F(TrackerLogin, ARefusedLoginSkipsThePilotButStillAsksForTheServerList)
{
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    // The server would answer a pilot request, so an empty list of messages of kind 21 means that
    // the request was never sent.
    trackertest::Server tracker("login refuse\npilot 1\n");
    point_at(tracker);
    testutil::PopupAnswers answers({SDLK_RETURN});
    const Texts seen = run_sequence(answers);
    EXPECT_EQ(seen, (Texts{"status Connecting to Cv2NetD", "status Validating Tables", "status Logging In",
                           "popup Login Failed [Ok]", "status Requesting Server List"}));
    EXPECT_EQ(tracker_session_id, -1);
    EXPECT_TRUE(tracker.received(21).empty());
    EXPECT_EQ(count_of(log_text(), std::string("CRITICAL: Login ") + LOGIN + " is invalid!"), 1) << log_text();
    // The login carried the stored name and password.
    const std::vector<trackertest::Event> logins = tracker.received(4);
    ASSERT_EQ(logins.size(), 1u);
    // Two fields of 65 bytes follow the first four: the name in bytes 4 to 68, the password from
    // 69 on.
    EXPECT_EQ(text_at(logins[0].bytes, 4, 65), LOGIN);
    EXPECT_EQ(text_at(logins[0].bytes, 69, 65), SECRET);
}

TEST_F(TrackerLogin, AnUnreachableTrackerOnlySaysConnectionFailed)
{
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    point_at_nothing();
    testutil::PlayedSounds sounds;
    ASSERT_TRUE(sounds.ok());
    testutil::PopupAnswers answers({SDLK_RETURN});
    const Texts seen = run_sequence(answers);
    // The sequence ends at the failed connect: no tables, no login and no server list.
    EXPECT_EQ(seen, (Texts{"status Connecting to Cv2NetD", "popup Connection Failed [Ok]"}));
    // The status screen's sound, then the failure's before its popup.
    const std::vector<std::string> played = sounds.started();
    ASSERT_GE(played.size(), 2u);
    EXPECT_EQ(played[0], testutil::PlayedSounds::interface_file(9));
    EXPECT_EQ(played[1], testutil::PlayedSounds::interface_file(10));
    EXPECT_EQ(count_of(log_text(), "Network (CV2CoreTQO): Could not initialize Socket!!"), 1) << log_text();
    // Neither a valid nor a refused login may be logged, as none was sent.
    EXPECT_EQ(log_text().find("CV2CoreTQO): Login"), std::string::npos) << log_text();
    EXPECT_EQ(log_text().find("CRITICAL"), std::string::npos) << log_text();
}

// The login's status screens are alone on the screen: cleared first, with
// nothing of the join screen under them (its chat box stays undrawn).
TEST_F(TrackerLogin, EachStatusScreenOfTheLoginIsAloneOnTheScreen)
{
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    point_at_nothing();
    chatbox_destroy();
    // The chat box is open and holds a line, so any drawing of the join screen under a status
    // would bring that line into the recorded texts.
    ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_PAUSED), 0);
    chatbox_add_line("a line in the chat box", 0, 0);
    recording_renderer::clear();
    testutil::PopupAnswers answers({SDLK_RETURN});
    // Called directly instead of through run_sequence(), because the raw order of clears and flips
    // matters here, not the texts in sequence.
    multi_tracker_login_sequence();
    chatbox_destroy();

    std::vector<std::string> drawn;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_clear" || call.name == "gf_flip") {
            drawn.push_back(call.name);
        }
    }
    ASSERT_FALSE(drawn.empty());
    // A flip before the first clear would put the old screen's contents before the player.
    EXPECT_EQ(drawn[0], "gf_clear");
    for (const drawn_text &t : recording_renderer::texts()) {
        EXPECT_NE(t.text, "a line in the chat box");
    }
}

TEST_F(TrackerLogin, HackedTablesAreWarnedOfAndTheLoginGoesOn)
{
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    testutil::write_file(log_->game_root() + "/data/tables/ships.tbl", "#Ship Classes\n#End\n");
    // cfile is started again so that it knows the table just written.
    cfile_exit();
    ASSERT_EQ(cfile_init((log_->game_root() + "/cv2.exe").c_str()), 0);
    trackertest::Server tracker("table ships.tbl 1\nlogin accept 3\npilot 1\n");
    point_at(tracker);
    // Two popups are expected, the table warning and the new pilot's, and each takes one Return.
    testutil::PopupAnswers answers({SDLK_RETURN, SDLK_RETURN});
    const Texts seen = run_sequence(answers);
    EXPECT_EQ(seen, (Texts{"status Connecting to Cv2NetD", "status Validating Tables",
                           "popup You are playing with hacked table files - this will prevent stats from storing. [Ok]",
                           "status Logging In", "status Getting Pilot Stats\n(30 sec timeout)",
                           "popup New Pilot has been created. [Ok]", "status Requesting Server List"}));
    EXPECT_EQ(tracker_session_id, 3);
}

// The time-out warning: "Ok" keeps it for the next time, the second choice
// turns it off for good; with the setting at 1 it is not shown.
TEST_F(TrackerLogin, TheTimeOutWarningComesUntilThePlayerTurnsItOff)
{
    // The pilot is found, so no popup about the pilot mixes with the warning in any of the three
    // steps.
    trackertest::Server tracker("login accept 8\npilot 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    point_at(tracker);
    struct Step {
        std::vector<SDLKey> answers;
        bool warned;
        unsigned setting_after;
    };
    // Return takes the first choice, its shortcut key the second.
    const std::vector<Step> steps = {
        {{SDLK_RETURN}, true, 0},
        {{SDLK_d}, true, 1},
        {{}, false, 1},
    };
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        testutil::PopupAnswers answers(steps[i].answers);
        const Texts seen = run_sequence(answers);
        ASSERT_FALSE(seen.empty());
        if (steps[i].warned) {
            EXPECT_EQ(seen[0], std::string("popup ") + TIMEOUT_WARNING + " [Ok|Don't Show This again]");
            EXPECT_EQ(seen[1], "status Connecting to Cv2NetD");
        } else {
            EXPECT_EQ(seen[0], "status Connecting to Cv2NetD");
        }
        EXPECT_EQ(seen.back(), "status Requesting Server List");
        // With the default of 0, the check after "Ok" holds whether the setting was written as 0
        // or not written at all.
        EXPECT_EQ(settings_read_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 0), steps[i].setting_after);
        tracker_socket.Close();
    }
}

TEST_F(TrackerLogin, TheSequenceDoesNothingWithTheTrackerOff)
{
    trackertest::Server tracker("login accept 8\n");
    point_at(tracker);
    // The server is ready and the address file names it, so the switch alone explains that nothing
    // is shown or opened.
    tracker_enabled = 0;
    testutil::PopupAnswers answers;
    EXPECT_EQ(run_sequence(answers), Texts{});
    EXPECT_TRUE(tracker.of_kind("connect").empty());
}

// The password goes only inside the login message: no file the runs wrote
// under the temporary home holds it, but the credential store, which only
// its owner can read.
TEST_F(TrackerLogin, ThePasswordIsInNoFileTheSequenceWrites)
{
    ASSERT_EQ(settings_write_uint(SETTINGS_TRACKER_SECTION, "Supress_TO_Warning", 1), 1);
    // The three runs cover an accepted login, a refused one and one without an answer, since each
    // takes a different way through the log and the popups.
    for (const char *script : {"login accept 4\npilot 1\n", "login refuse\n", "no-reply 4\n"}) {
        SCOPED_TRACE(script);
        trackertest::Server tracker(script);
        point_at(tracker);
        tracker_timeout_override_s = 1;
        testutil::PopupAnswers answers({SDLK_RETURN, SDLK_RETURN});
        run_sequence(answers);
        ASSERT_EQ(tracker.received(4).size(), 1u);
        // Shows that the password really was in use in this run; without that, not finding it
        // elsewhere would prove nothing.
        EXPECT_EQ(text_at(tracker.received(4)[0].bytes, 69, 65), SECRET);
        for (const testutil::popup_seen &p : answers.seen()) {
            EXPECT_EQ(p.text.find(SECRET), std::string::npos) << p.text;
        }
        for (const drawn_text &t : recording_renderer::texts()) {
            EXPECT_EQ(t.text.find(SECRET), std::string::npos) << t.text;
        }
        tracker_socket.Close();
    }
    EXPECT_NE(log_text().find(LOGIN), std::string::npos) << "the log names the login";

    const char *home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    const std::string store_path = std::string(home) + "/Library/MRV Zorevoze/" OS_CREDENTIALS_FILE_NAME;
    int files = 0;
    bool store_seen = false;
    // The settings and the credential store are under the home folder, the log and game data under
    // the game root, so both trees are searched.
    for (const std::string &root : {std::string(home), log_->game_root()}) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) {
                continue;
            }
            files++;
            const std::string bytes = testutil::read_file(entry.path().string());
            // Compares the files themselves and not their path texts, so the store is recognised
            // even if the walk spells its path differently.
            if (std::filesystem::equivalent(entry.path(), store_path)) {
                store_seen = true;
                char kept[TRACKER_FIELD_LEN + 1];
                EXPECT_EQ(os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, kept, sizeof(kept)), 1);
                EXPECT_STREQ(kept, SECRET);
                struct stat st;
                ASSERT_EQ(stat(store_path.c_str(), &st), 0);
                // Only the permission bits are compared: read and write for the owner, nothing for
                // group or others.
                EXPECT_EQ(st.st_mode & 0777, 0600u);
                continue;
            }
            // Neither as typed nor in the store's own spelling of it.
            EXPECT_EQ(bytes.find(SECRET), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(hex_of(SECRET)), std::string::npos) << entry.path();
        }
    }
    EXPECT_TRUE(store_seen);
    // More than one file means that something besides the store was searched.
    EXPECT_GT(files, 1) << "the log and the settings are among them";
}

// ---------------------------------------------------------------------------
// Mission validity marks

TEST_F(TrackerLogin, AMissionIsMarkedValidOnlyWhenMvalidListsItAsValid)
{
    // One line for each state a mission can have in the file. The search text has a space before
    // "valid", so "... invalid" does not match it.
    const std::string mvalid = "'alpha.cv2' ... valid\n'beta.cv2' ... invalid\n'gamma.cv2' ... (not on server)\n";
    struct Case {
        const char *name;
        bool tracker_on;
        bool file;
        const char *mission;
        int mark;
        const char *log_line;  // null: nothing searched
    };
    // Mark 0 means valid and 1 means not. The search text begins with the opening quote, so
    // "'pha.cv2'" is not found inside "'alpha.cv2'", and "alpha" gets its ".cv2" before the
    // search.
    const std::vector<Case> cases = {
        {"valid", true, true, "alpha.cv2", 0, "Searching for: \"'alpha.cv2' ... valid\" in mvalid.cfg ... found it"},
        {"extension added", true, true, "alpha", 0,
         "Searching for: \"'alpha.cv2' ... valid\" in mvalid.cfg ... found it"},
        {"invalid", true, true, "beta.cv2", 1,
         "Searching for: \"'beta.cv2' ... valid\" in mvalid.cfg ... didn't find it"},
        {"not on server", true, true, "gamma.cv2", 1,
         "Searching for: \"'gamma.cv2' ... valid\" in mvalid.cfg ... didn't find it"},
        {"not listed", true, true, "delta.cv2", 1,
         "Searching for: \"'delta.cv2' ... valid\" in mvalid.cfg ... didn't find it"},
        {"a name that ends another's", true, true, "pha.cv2", 1,
         "Searching for: \"'pha.cv2' ... valid\" in mvalid.cfg ... didn't find it"},
        {"no file", true, false, "alpha.cv2", 1, nullptr},
        {"tracker off", false, true, "alpha.cv2", 1, nullptr},
    };
    const std::string path = data_folder_ + "/mvalid.cfg";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.file) {
            testutil::write_file(path, mvalid);
        }
        // Set for every case, as the last one turns the tracker off and the others depend on it
        // being on.
        tracker_enabled = c.tracker_on ? 1 : 0;
        const std::string before = log_text();
        EXPECT_EQ(multi_mission_validity(c.mission), c.mark);
        const std::string added = log_text().substr(before.size());
        if (c.log_line) {
            EXPECT_EQ(count_of(added, c.log_line), 1) << added;
        } else {
            // Without the file or with the tracker off, the mission counts as not valid and no
            // search is logged.
            EXPECT_EQ(added.find("Searching for"), std::string::npos) << added;
        }
    }
}

}  // namespace
