// The pilot selection screen headless: the bundled art on the recording
// renderer, real pilot files in a temporary HOME, driven frame by frame
// with scripted keys and clicks; popups answered through the popup
// fixture's per-frame hook.

#include "pilotscreens_fixture.h"

#include "../playerman/pilot_fixture.h"
#include "support/warning_sink.h"
#include "menuui/playermenu_internal.h"
#include "popup/popup_internal.h"

using namespace pilotscreens;

namespace {

// Centres of the 640x480 buttons of the bundled art.
const int CLONE_X = 197, CLONE_Y = 220;
const int REMOVE_X = 251, REMOVE_Y = 220;
const int SELECT_X = 506, SELECT_Y = 225;
const int MULTI_X = 499, MULTI_Y = 94;
// A point near the top of the pilot list rather than a button's centre; the test that clicks it
// adds 2 to LIST_Y to hit the first line.
const int LIST_X = 120, LIST_Y = 118;

// Opens and closes the real selection screen around each test. barracks_ stays false here, so
// frame() runs player_select_do_frame(). Tests that need pilot files or a LastPlayer setting must
// make them before open(), because the first listing is built there.
class PlayerSelect : public PilotScreenTest {
protected:
    // Closes a screen that the test left open, either by design or because an ASSERT ended it
    // early. This has to come before the fixture's own TearDown, which resets the game sequence
    // and points Player back at Players[0].
    void TearDown() override
    {
        if (open_) {
            // With this flag at 1 the close takes no pilot and leaves Player null, as
            // EscapeQuitsWithoutAPilot checks. Without it the close would take the selected pilot.
            Player_select_quit = 1;
            player_select_close();
        }
        PilotScreenTest::TearDown();
    }
    void open()
    {
        player_select_init();
        open_ = true;
        // One frame with the pointer in the bottom left corner, clear of the buttons and of the
        // list, so that nothing is pressed before the test's own input.
        frame(at(5, 470));
    }
    // Leaves Player_select_quit as the screen set it, so after an accepted pilot this is the step
    // that fills Players[0] and sets Player. Clearing open_ keeps TearDown from closing the screen
    // a second time.
    void close()
    {
        player_select_close();
        open_ = false;
    }
    bool open_ = false;
};

TEST_F(PlayerSelect, ListsNewestFirstAtMostTwentyOfTheKind)
{
    // The age falls with the number: pilot0 is 1000 s old, pilot21 is 790 s old. With 22 files and
    // room for 20, the list runs from pilot21 down to pilot2, and the two oldest, pilot1 and
    // pilot0, drop out.
    for (int i = 0; i < 22; i++) {
        make_pilot("pilot" + std::to_string(i), false, 1000 - i * 10);
    }
    // Newer than all the single-player files, so it would head the list if the two kinds were
    // mixed.
    make_pilot("winger", true, 5);
    open();
    // Must be an ASSERT: the loop below indexes names() up to this count.
    ASSERT_EQ(Player_select_count, PLAYER_SELECT_MAX_PILOTS);
    // Newest first: pilot21 was written last.
    for (int i = 0; i < PLAYER_SELECT_MAX_PILOTS; i++) {
        EXPECT_EQ(names()[(size_t)i], "pilot" + std::to_string(21 - i));
    }
    EXPECT_EQ(Player_select_selected, 0);
    EXPECT_EQ(Player, nullptr) << "no current pilot while the screen lists";
    EXPECT_EQ(Player_select_initial_count, 20);

    // Tab lists the other kind.
    EXPECT_TRUE(plays(18, [&] { frame(key_in(SDLK_TAB)); }));
    EXPECT_EQ(Player_select_mode, 1);
    EXPECT_EQ(names(), std::vector<std::string>{"winger"});
    EXPECT_STREQ(Player_select_notice, "Multiplayer Mode");
    EXPECT_EQ(Player_select_initial_count, 20) << "only the first listing counts";

    // Twenty pilots: Create is refused.
    frame(key_in(SDLK_TAB));
    EXPECT_TRUE(plays(10, [&] { frame(key_in(SDLK_c)); }));
    EXPECT_STREQ(Player_select_notice, "You already have the maximum # of pilots!");
    // The refusal leaves the call-sign box closed, so the following keys would still be screen
    // commands.
    EXPECT_EQ(Player_select_input_mode, 0);
}

TEST_F(PlayerSelect, ListsUnreadablePilotsAsDamagedAndLeavesOutOtherKindsAndOverlongNames)
{
    make_pilot("good", false, 100);
    make_pilot("older", false, 200);
    // Its copy below carries the ".pl2" name of a single-player pilot, so only the contents can
    // show that it belongs to the other kind.
    make_pilot("wrongkind", true, 50);
    // A multiplayer pilot's file put among the single-player ones.
    std::filesystem::copy_file(multi_path("wrongkind.plr"), single_path("wrongkind.pl2"));
    testutil::write_file(single_path("garbage.pl2"), "this is not a pilot");
    testutil::write_file(single_path("ancient.pl2"), pilottest::generate("{\"version\": 100}"));
    testutil::write_file(single_path("future.pl2"), pilottest::generate("{\"version\": 300}"));
    // These ages put the three damaged files ahead of good (100 s) and older (200 s), in the order
    // ancient, future, garbage. Damaged files are thus sorted by age like the others.
    set_age(single_path("ancient.pl2"), 10);
    set_age(single_path("future.pl2"), 20);
    set_age(single_path("garbage.pl2"), 30);
    // Earlier single-player pilots kept as ".plr" come after the ".pl2" ones.
    std::filesystem::copy_file(single_path("good.pl2"), single_path("veteran.plr"));
    // The newest file of all, yet expected last: this shows that the ".plr" files are listed after
    // the ".pl2" ones and not sorted in among them.
    set_age(single_path("veteran.plr"), 1);
    // Call signs are cut to 27 characters (see CallsignRules), so 35 cannot fit. The file is left
    // out of the list with a warning.
    const std::string overlong(35, 'x');
    std::filesystem::copy_file(single_path("good.pl2"), single_path(overlong + ".pl2"));

    // Has to exist before open(), since the folder is read and the warning given there.
    testutil::WarningRecorder warnings;
    open();
    // Damaged, cut or out-of-range files stay in the list, marked, so the
    // player sees them and can remove them; the other kind's pilot does not.
    EXPECT_EQ(names(), (std::vector<std::string>{"ancient", "future", "garbage", "good", "older", "veteran"}));
    // Player_select_damaged runs parallel to Player_select_names: entry i marks the pilot on line
    // i.
    std::vector<int> damaged(Player_select_damaged, Player_select_damaged + Player_select_count);
    EXPECT_EQ(damaged, (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(warnings.contains("too long")) << warnings.joined();
}

TEST_F(PlayerSelect, CallsignRules)
{
    struct Case {
        const char *typed;
        int result;
        const char *callsign;
    };
    // Blanks, tabs and line ends are trimmed at both ends, while inner blanks stay. The first
    // character must be a letter; after it digits, blank, "_" and "-" are also allowed. A refused
    // name is still written to the output. The last case has 30 characters and comes out as 27,
    // the alphabet and "0", and counts as valid.
    const Case cases[] = {
        {"Maverick", CALLSIGN_OK, "Maverick"},
        {"  Ice Man\t\n", CALLSIGN_OK, "Ice Man"},
        {"a1_b-c d", CALLSIGN_OK, "a1_b-c d"},
        {"", CALLSIGN_EMPTY_OR_BAD_FIRST, ""},
        {"   ", CALLSIGN_EMPTY_OR_BAD_FIRST, ""},
        {nullptr, CALLSIGN_EMPTY_OR_BAD_FIRST, ""},
        {"9lives", CALLSIGN_EMPTY_OR_BAD_FIRST, "9lives"},
        {"_under", CALLSIGN_EMPTY_OR_BAD_FIRST, "_under"},
        {"-dash", CALLSIGN_EMPTY_OR_BAD_FIRST, "-dash"},
        {"bad.name", CALLSIGN_BAD_CHARACTER, "bad.name"},
        {"no/slash", CALLSIGN_BAD_CHARACTER, "no/slash"},
        {"abcdefghijklmnopqrstuvwxyz0123", CALLSIGN_OK, "abcdefghijklmnopqrstuvwxyz0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(null)");
        char out[PLAYER_SELECT_NAME_LEN];
        EXPECT_EQ(player_select_check_callsign(c.typed, out), c.result);
        EXPECT_STREQ(out, c.callsign);
    }
}

TEST_F(PlayerSelect, TypedCallsignsThroughTheBox)
{
    // What the box lets through and what Enter makes of it.
    struct Case {
        const char *typed;
        const char *file;  // null: refused
    };
    const Case cases[] = {
        {"Viper", "Viper"},
        {"9Lives", "Lives"},       // the box takes no digit first
        {"Red 5", "Red 5"},
        {"sky_high-2", "sky_high-2"},
        {"   ", nullptr},
        {"a.b", "ab"},             // a point is not among the box's characters
    };
    open();
    ASSERT_EQ(Player_select_input_mode, 1) << "no pilot: the box is open at once";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The first case uses the box that the empty list opened. Later cases find it closed, by a
        // created pilot or by Escape, and open it with C.
        if (!Player_select_input_mode) {
            frame(key_in(SDLK_c));
            ASSERT_EQ(Player_select_input_mode, 1);
        }
        type(c.typed);
        // Sound 10 is the refusal sound, so whether it started tells a refused Enter from an
        // accepted one.
        const bool refused = plays(10, [&] { frame(key_in(SDLK_RETURN)); });
        if (c.file) {
            EXPECT_FALSE(refused);
            EXPECT_TRUE(exists(single_path(std::string(c.file) + ".pl2")));
            EXPECT_EQ(Player_select_input_mode, 0);
            // A new pilot goes to the first line, above those created by earlier cases.
            EXPECT_EQ(names()[0], c.file);
        } else {
            EXPECT_TRUE(refused);
            EXPECT_EQ(Player_select_input_mode, 1);
            frame(key_in(SDLK_ESCAPE));
        }
        // Starting without pilots set this flag, which accepts the created pilot and leaves for
        // the main menu. Clearing it keeps the screen in use for the next case.
        Player_select_auto_accept = 0;
    }
}

TEST_F(PlayerSelect, FirstRunCreatesAndAcceptsAtOnce)
{
    open();
    EXPECT_EQ(Player_select_input_mode, 1);
    EXPECT_EQ(Player_select_auto_accept, 1);
    EXPECT_STREQ(Player_select_prompt, "Type Callsign and Press Enter");
    type("Maverick");
    EXPECT_STREQ(Player_select_prompt, "") << "typing clears the prompt";
    frame(key_in(SDLK_RETURN));
    EXPECT_TRUE(exists(single_path("Maverick.pl2")));
    frame(wait(10));
    // events() only reads the queue and removes nothing, so the comparison also shows that the
    // event was posted exactly once.
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    close();
    ASSERT_EQ(Player, &Players[0]);
    EXPECT_STREQ(Player->callsign, "Maverick");
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_IN_USE);
    // The setting is the call sign followed by one letter for the kind: S for single-player, M for
    // multiplayer.
    EXPECT_EQ(last_player(), "MaverickS");
}

TEST_F(PlayerSelect, EscapeDuringInputOnlyClosesIt)
{
    make_pilot("alpha", false, 100);
    make_pilot("bravo", false, 200);
    open();
    frame(key_in(SDLK_c));
    EXPECT_EQ(Player_select_input_mode, 1);
    // The name being typed takes a line of its own: two pilots plus the open box make 3. Escape
    // takes that line away again.
    EXPECT_EQ(Player_select_count, 3);
    EXPECT_TRUE(plays(10, [&] { frame(key_in(SDLK_TAB)); })) << "no kind switch while typing";
    EXPECT_EQ(Player_select_mode, 0);
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(Player_select_input_mode, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "bravo"}));
    EXPECT_TRUE(events().empty());

    // Down then Select accepts the second pilot.
    frame(key_in(SDLK_DOWN));
    EXPECT_EQ(Player_select_selected, 1);
    // click() runs three frames, and the button acts on the first. The check below that only one
    // event is queued also covers the two frames after the accept.
    EXPECT_TRUE(plays(7, [&] { click(SELECT_X, SELECT_Y); }));
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    close();
    ASSERT_NE(Player, nullptr);
    EXPECT_STREQ(Player->callsign, "bravo");
    EXPECT_EQ(last_player(), "bravoS");
}

TEST_F(PlayerSelect, AnUnreadablePilotIsRefusedInAPopupAndTheScreenGoesOn)
{
    make_pilot("alpha", false, 100);
    make_pilot("bravo", false, 200);
    // bravo's file cut short after its header: listed, but not readable.
    const std::string path = single_path("bravo.pl2");
    const std::string whole = testutil::read_file(path);
    const std::string cut = whole.substr(0, 40);
    // Rewriting the file gives it the current time. bravo was made 200 s old, behind alpha at 100
    // s, and now moves to the first line, where Enter picks it.
    testutil::write_file(path, cut);
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"bravo", "alpha"})) << "the newest file first";
    ASSERT_EQ(Player_select_selected, 0);

    std::string shown;
    // The first Enter picks the pilot and opens the popup within that same frame; the second one
    // answers the popup.
    popuptest::PopupRun run = answered(key_in(SDLK_RETURN), {key_in(SDLK_RETURN)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("This pilot file cannot be read: \"bravo.pl2\""), std::string::npos) << shown;
    EXPECT_TRUE(events().empty()) << "the screen stays";
    // The failed read must not leave a half-filled pilot as the current one.
    EXPECT_EQ(Player, nullptr);
    EXPECT_EQ(testutil::read_file(path), cut) << "the file is left as it was";

    // Another pilot is chosen and the game goes on with it.
    frame(key_in(SDLK_DOWN));
    EXPECT_TRUE(plays(7, [&] { click(SELECT_X, SELECT_Y); }));
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    close();
    ASSERT_NE(Player, nullptr);
    EXPECT_STREQ(Player->callsign, "alpha");
}

TEST_F(PlayerSelect, UpAndDownAtTheEnds)
{
    make_pilot("alpha", false, 100);
    make_pilot("bravo", false, 200);
    open();
    // The list does not wrap. Up on the first line and Down on the last play the refusal sound 10
    // and keep the selection; a real move plays 9.
    EXPECT_TRUE(plays(10, [&] { frame(key_in(SDLK_UP)); }));
    EXPECT_EQ(Player_select_selected, 0);
    EXPECT_TRUE(plays(9, [&] { frame(key_in(SDLK_DOWN)); }));
    EXPECT_TRUE(plays(10, [&] { frame(key_in(SDLK_DOWN)); }));
    EXPECT_EQ(Player_select_selected, 1);
    // A click on the first line selects it.
    click(LIST_X, LIST_Y + 2);
    EXPECT_EQ(Player_select_selected, 0);
}

TEST_F(PlayerSelect, DuplicateInOtherCaseAsksBeforeOverwriting)
{
    // Rank 3 marks the old pilot, so that the rank of 0 read at the end proves the file was
    // replaced and not just renamed.
    make_pilot("alpha", false, 100, 3);
    open();
    frame(key_in(SDLK_c));
    type("ALPHA");
    std::string shown;
    popuptest::PopupRun run = answered(key_in(SDLK_RETURN), {key_in(SDLK_n)}, &shown);
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("A duplicate pilot exists"), std::string::npos) << shown;
    EXPECT_EQ(Player_select_input_mode, 1) << "refused: the box stays open";
    EXPECT_TRUE(exists(single_path("alpha.pl2")));

    // The refused box kept its text, so Enter alone asks the question again without typing the
    // name anew.
    run = answered(key_in(SDLK_RETURN), {key_in(SDLK_y)});
    EXPECT_FALSE(run.capped);
    EXPECT_EQ(Player_select_input_mode, 0);
    EXPECT_EQ(names(), std::vector<std::string>{"ALPHA"});
    ASSERT_TRUE(exists(single_path("ALPHA.pl2")));
    player p = player();
    p.squad_bitmap = -1;
    // The second argument is 1 for a single-player pilot and 0 for a multiplayer one, the reverse
    // of make_pilot's multi parameter.
    ASSERT_EQ(pilot_file_read("ALPHA", 1, &p), 0);
    EXPECT_EQ(p.stats.rank, 0) << "a new pilot, not the old one";
}

TEST_F(PlayerSelect, CloneKeepsImageWithFreshStatistics)
{
    // Rank 4 and an image other than make_pilot's default pilot01 let the copied image and the
    // reset rank be told apart in the clone's file.
    make_pilot("alpha", false, 100, 4, "pilot03");
    open();
    click(CLONE_X, CLONE_Y);
    ASSERT_EQ(Player_select_input_mode, 1);
    EXPECT_EQ(Player_select_clone, 1);
    type("beta");
    frame(key_in(SDLK_RETURN));
    EXPECT_EQ(names(), (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_EQ(Player, nullptr);
    player p = player();
    p.squad_bitmap = -1;
    ASSERT_EQ(pilot_file_read("beta", 1, &p), 0);
    EXPECT_STREQ(p.pilot_image, "pilot03");
    EXPECT_EQ(p.stats.rank, 0);
}

TEST_F(PlayerSelect, RemoveAsksAndRetriesAFailedDelete)
{
    make_pilot("alpha", false, 100);
    make_pilot("bravo", false, 200);
    open();
    // Refused: nothing goes. The screen's buttons act as they go down.
    std::string shown;
    // Only the press is passed in, because the popup opens and is answered inside that frame. The
    // release follows in a frame of its own, so that the next press is a new one.
    popuptest::PopupRun run = answered(press_at(REMOVE_X, REMOVE_Y), {key_in(SDLK_n)}, &shown);
    frame(release_at(REMOVE_X, REMOVE_Y));
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("Are you sure you wish to delete this pilot?"), std::string::npos) << shown;
    EXPECT_EQ(Player_select_count, 2);

    // A file that cannot be deleted (a folder with something in it stands
    // in its place): the retry popup; cancelling keeps the pilot.
    const std::string path = single_path("alpha.pl2");
    std::filesystem::remove(path);
    std::filesystem::create_directories(path + "/stuck");
    std::vector<std::string> texts;
    // Called on each popup frame, it records a text only when it differs from the last one. A
    // popup shown for many frames gives one entry, so texts[0] is the question and texts[1] the
    // failure message.
    auto watch = [&](int) {
        if (popup_active() && (texts.empty() || texts.back() != Popup_info.raw_text)) {
            texts.push_back(Popup_info.raw_text);
        }
    };
    // The idle frame after each key gives the next popup time to come up before the key meant for
    // it arrives.
    const std::vector<Input> cancel = {key_in(SDLK_y), wait(10), key_in(SDLK_c), wait(10)};
    // this-> is needed because the local result variable run hides the fixture's method.
    // answered() would not do here, as it keeps only the first popup's text.
    run = this->run(cancel, [&] { frame(press_at(REMOVE_X, REMOVE_Y)); }, 60, watch);
    frame(release_at(REMOVE_X, REMOVE_Y));
    EXPECT_FALSE(run.capped);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("Failed to delete pilot file.  File may be read-only."), std::string::npos) << texts[1];
    EXPECT_EQ(Player_select_count, 2);

    // Retry once the obstacle is gone: the pilot goes.
    texts.clear();
    const std::vector<Input> retry = {key_in(SDLK_y), wait(10), key_in(SDLK_r), wait(10)};
    run = this->run(retry, [&] { frame(press_at(REMOVE_X, REMOVE_Y)); }, 60, [&](int n) {
        watch(n);
        // The second text means that the first delete has failed and the retry popup is up. The
        // folder is then swapped for a plain file, before R is sent, so that the retry has
        // something it can delete. The directory test makes the swap happen once.
        if (texts.size() == 2 && std::filesystem::is_directory(path)) {
            std::filesystem::remove_all(path);
            testutil::write_file(path, "x");
        }
    });
    EXPECT_FALSE(run.capped);
    frame(release_at(REMOVE_X, REMOVE_Y));
    EXPECT_FALSE(exists(path));
    EXPECT_EQ(names(), std::vector<std::string>{"bravo"});
}

TEST_F(PlayerSelect, MultiplayerPilotsAndTheDisabledFeature)
{
    make_pilot("alpha", false, 100);
    make_pilot("winger", true, 100);
    // Has to be written before open(), which reads it to choose the kind listed first.
    settings_write_string(nullptr, "LastPlayer", "wingerM");
    open();
    EXPECT_EQ(Player_select_mode, 1) << "the last pilot's kind is listed first";
    EXPECT_EQ(names(), std::vector<std::string>{"winger"});
    frame(key_in(SDLK_c));
    type("newbie");
    frame(key_in(SDLK_RETURN));
    player p = player();
    p.squad_bitmap = -1;
    ASSERT_EQ(pilot_file_read("newbie", 0, &p), 0);
    EXPECT_TRUE(p.flags & PLAYER_FLAG_IS_MULTI);
    close();
    // No Select was pressed: the new pilot was on the selected first line, and a close without the
    // quit flag takes it.
    EXPECT_STREQ(Players[0].callsign, "newbie");
    EXPECT_EQ(last_player(), "newbieM");

    // With multiplayer disabled the Multi button only shows a popup, while
    // Tab still switches.
    Multiplayer_disabled = 1;
    open();
    // LastPlayer still says "newbieM", but with multiplayer disabled the screen starts on the
    // single-player list all the same.
    EXPECT_EQ(Player_select_mode, 0);
    std::string shown;
    popuptest::PopupRun run = answered(press_at(MULTI_X, MULTI_Y), {key_in(SDLK_RETURN)}, &shown);
    frame(release_at(MULTI_X, MULTI_Y));
    EXPECT_FALSE(run.capped);
    EXPECT_NE(shown.find("disabled"), std::string::npos) << shown;
    EXPECT_EQ(Player_select_mode, 0);
    frame(key_in(SDLK_TAB));
    EXPECT_EQ(Player_select_mode, 1);
}

TEST_F(PlayerSelect, EscapeQuitsWithoutAPilot)
{
    make_pilot("alpha", false, 100);
    open();
    // With the call-sign box closed, Escape leaves the game. In EscapeDuringInputOnlyClosesIt the
    // same key only closes the box and posts no event.
    frame(key_in(SDLK_ESCAPE));
    EXPECT_EQ(events(), std::vector<int>{GS_EVENT_QUIT_GAME});
    EXPECT_EQ(Player_select_quit, 1);
    close();
    // alpha was selected in the list, but the quit flag keeps the close from taking it.
    EXPECT_EQ(Player, nullptr);
}

TEST_F(PlayerSelect, LastPlayerValues)
{
    struct Case {
        const char *value;
        int ok;
        const char *callsign;
        int multi;
    };
    // The last character gives the kind and the rest the call sign. M means multiplayer and other
    // letters single-player, so "aceX" gives "ace" and 0. A lone "M" leaves no call sign and
    // fails, as do an empty and a null value.
    const Case cases[] = {
        {"aceS", 1, "ace", 0}, {"aceM", 1, "ace", 1}, {"aceX", 1, "ace", 0},
        {"", 0, "", 0},         {"M", 0, "", 0},       {nullptr, 0, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(null)");
        char out[PLAYER_SELECT_NAME_LEN];
        // Starts at -1, which no case expects, so the failing cases also prove that the function
        // sets it to 0.
        int multi = -1;
        EXPECT_EQ(player_select_parse_last_player(c.value, out, &multi), c.ok);
        EXPECT_STREQ(out, c.callsign);
        EXPECT_EQ(multi, c.multi);
    }
}

// Calls the function directly, without open(), so open_ stays false and TearDown has no screen to
// close.
TEST_F(PlayerSelect, LastPilotOnlyWithAMultiplayerStart)
{
    make_pilot("alpha", false, 100);
    make_pilot("winger", true, 100);
    struct Case {
        const char *name;
        int auto_multi, startgame;
        const char *connect;
        const char *almission;
        const char *last;
        int want;
        const char *callsign;
    };
    // The first case has a valid LastPlayer but no start option, so nothing is loaded. With an
    // option, the pilot must exist in the kind its letter names: "alphaS" loads even for a
    // multiplayer start, while "alphaM" fails because alpha has only a single-player file.
    const Case cases[] = {
        {"no option", 0, 0, nullptr, "", "wingerM", 0, ""},
        {"-connect", 1, 0, "127.0.0.1", "", "wingerM", 1, "winger"},
        {"-startgame", 1, 1, nullptr, "", "alphaS", 1, "alpha"},
        {"-almission", 1, 1, nullptr, "m1", "wingerM", 1, "winger"},
        {"unknown pilot", 1, 1, nullptr, "", "ghostM", 0, ""},
        {"wrong kind", 1, 1, nullptr, "", "alphaM", 0, ""},
        {"empty setting", 1, 1, nullptr, "", "", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Cmdline_auto_multi = c.auto_multi;
        Cmdline_startgame = c.startgame;
        Cmdline_connect = c.connect;
        std::snprintf(Cmdline_almission, sizeof(Cmdline_almission), "%s", c.almission);
        settings_write_string(nullptr, "LastPlayer", c.last);
        // Cleared for each case, so that a pilot loaded by the one before cannot satisfy the
        // checks below.
        Players[0] = player();
        Players[0].squad_bitmap = -1;
        Player = nullptr;
        EXPECT_EQ(player_select_last_pilot(), c.want);
        if (c.want) {
            ASSERT_EQ(Player, &Players[0]);
            EXPECT_STREQ(Player->callsign, c.callsign);
            EXPECT_TRUE(Player->flags & PLAYER_FLAG_IN_USE);
        }
    }
}

}  // namespace
