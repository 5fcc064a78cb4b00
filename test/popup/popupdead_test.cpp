// The death popup headless: its choice sets by game mode, multiplayer kind
// and "-mpnoreturn" as drawn, results for keys and clicks, the failure
// counter and the skip-mission question answered through the popup's own
// frame loop.

#include "popup/popupdead.h"

#include "popup_fixture.h"

#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "mission/missioncampaign.h"
#include "mission/missioncampaign_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"

#include <cstring>
#include <string>
#include <vector>
#include "gamesnd/gamesnd_internal.h"

using namespace uitest;

namespace {

// The expected labels in drawing order. In single player the popup's result is the index into this
// list, so Escape's result of 1 means "Return To Flight Deck". A red alert mission appends a
// fourth label, index 3.
const char *const SINGLE[] = {"Quick Start Mission", "Return To Flight Deck", "Return To Briefing"};

// Puts the game in a known state around each test: no mission flags, a blank net player 0 and
// -mpnoreturn off. What a test changes in the globals must be undone here, since the tests share
// one process.
class PopupDead : public popuptest::PopupTest {
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        player_init();
        gameseq_init();
        Mission_info.flags = 0;
        // multiplayer() points local_net_player at net_players[0], so the pointer found here is
        // kept for TearDown() to put back.
        saved_local_ = local_net_player;
        net_players[0] = net_player();
        Cmdline_mpnoreturn = 0;
    }
    void TearDown() override
    {
        // Some tests end with the popup still up. Closing it first, while the base fixture is
        // still set up, keeps it from reaching the next test; when it is already closed this does
        // nothing audible.
        popupdead_close();
        local_net_player = saved_local_;
        Cmdline_mpnoreturn = 0;
        Campaign_skip_exempt_mission[0] = 0;
        if (fake_mission_) {
            mission_campaign_clear();
        }
        PopupTest::TearDown();
    }

    // One popup frame with input; its result.
    int frame(const Input &in)
    {
        // The input is queued before the call, so this very frame sees it. Shift is held in
        // key_down_state for this one frame only and would otherwise leak into the next input.
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        const int r = popupdead_frame();
        key_down_state[KEY_LSHIFT] = 0;
        return r;
    }

    // The choice texts one frame draws, in order.
    std::vector<std::string> choices_drawn()
    {
        // Every text drawn during the frame is collected, so comparing the list also catches a
        // stray extra text. The waiting input presses nothing, and the frame's result is dropped.
        std::vector<std::string> out;
        for (const DrawnText &t : texts_drawn_by([this] { frame(wait(10)); })) {
            out.push_back(t.text);
        }
        return out;
    }

    // Makes net player 0 the local player. The flags replace the old ones instead of adding to
    // them, so a row of a case table does not inherit the flags of the row before. Tests call it
    // before popupdead_start().
    void multiplayer(uint flags)
    {
        game_mode = GM_MULTIPLAYER;
        net_players[0].flags = NPF_CONNECTED | flags;
        local_net_player = &net_players[0];
    }

    // A campaign whose current mission has this file name.
    void campaign_mission(const char *name)
    {
        game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
        // Clearing has to come before the fields are filled in, or it would wipe the mission just
        // made.
        mission_campaign_clear();
        snprintf(Campaign.filename, sizeof(Campaign.filename), "%s", "trial");
        ::campaign_mission &m = Campaign.missions[0];
        m.name = mem_strdup(name);
        m.formula = -1;
        m.mission_loop_formula = -1;
        m.num_saved_variables = -1;
        Campaign.num_missions = 1;
        Campaign.current_mission = 0;
        // The only mission sits in slot 0, so a zero in these three fields would name that same
        // mission; -1 names none.
        Campaign.next_mission = -1;
        Campaign.prev_mission = -1;
        Campaign.loop_mission = -1;
        fake_mission_ = true;
    }

    // The pending event at position i of the bottom state level, or -1 when there are not that
    // many. With one event queued, i = 0 gives that event and i = 1 gives -1.
    int pending_event(int i = 0)
    {
        return gameseq_get_pending_event_count() > i ? gameseq_get_level(0)->events[i] : -1;
    }

    net_player *saved_local_ = nullptr;
    bool fake_mission_ = false;
};

// A team captain loses the flight deck choice in both multiplayer sets, while -mpnoreturn removes
// it only from the respawn set: flags 0 with the option leave just "Respawn", but
// NPF_DEAD_NO_RESPAWN with it still shows two choices.
TEST_F(PopupDead, ChoiceSetsByGameMode)
{
    struct Case {
        const char *what;
        bool multi;
        uint flags;
        int red_alert;
        int mpnoreturn;
        std::vector<std::string> choices;
    };
    const std::vector<Case> cases = {
        {"single player", false, 0, 0, 0, {SINGLE[0], SINGLE[1], SINGLE[2]}},
        {"red alert", false, 0, 1, 0, {SINGLE[0], SINGLE[1], SINGLE[2], "Replay previous mission"}},
        {"no respawn, team captain", true, NPF_DEAD_NO_RESPAWN | NPF_TEAM_CAPTAIN, 0, 0, {"Observer Mode"}},
        {"no respawn", true, NPF_DEAD_NO_RESPAWN, 0, 0, {"Observer Mode", "Return To Flight Deck"}},
        {"respawn, team captain", true, NPF_TEAM_CAPTAIN, 0, 0, {"Respawn"}},
        {"respawn", true, 0, 0, 0, {"Respawn", "Return To Flight Deck"}},
        {"respawn, -mpnoreturn", true, 0, 0, 1, {"Respawn"}},
        {"no respawn ignores -mpnoreturn", true, NPF_DEAD_NO_RESPAWN, 0, 1, {"Observer Mode", "Return To Flight Deck"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Back to single player for each row, because an earlier row may have called
        // multiplayer().
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        if (c.multi) {
            multiplayer(c.flags);
        }
        Mission_info.flags = c.red_alert ? MISSION_FLAG_RED_ALERT : 0;
        Cmdline_mpnoreturn = c.mpnoreturn;
        popupdead_start();
        ASSERT_TRUE(popupdead_is_active());
        EXPECT_EQ(choices_drawn(), c.choices);
        popupdead_close();
        EXPECT_FALSE(popupdead_is_active());
    }
}

TEST_F(PopupDead, KeysPickChoices)
{
    struct Case {
        const char *what;
        int red_alert;
        std::vector<Input> keys;
        int result;
    };
    const std::vector<Case> cases = {
        {"Enter takes the first", 0, {key_in(SDLK_RETURN)}, 0},
        {"Escape is the flight deck", 0, {key_in(SDLK_ESCAPE)}, 1},
        {"Down twice", 0, {key_in(SDLK_DOWN), key_in(SDLK_DOWN), key_in(SDLK_RETURN)}, 2},
        {"Tab wraps after the last", 0, {key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_RETURN)}, 0},
        {"Up from the first is the last", 1, {key_in(SDLK_UP), key_in(SDLK_RETURN)}, 3},
        {"keypad 2 then keypad 8", 0, {key_in(SDLK_KP2), key_in(SDLK_KP8), key_in(SDLK_RETURN)}, 0},
        {"Shift+Tab back", 1, {key_in(SDLK_DOWN), popuptest::shift_key(SDLK_TAB), key_in(SDLK_RETURN)}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Mission_info.flags = c.red_alert ? MISSION_FLAG_RED_ALERT : 0;
        popupdead_start();
        // Parks the pointer away from the choices, so that only the keys move the selection.
        frame(at(10, 10));
        int result = -1;
        for (size_t i = 0; i < c.keys.size(); i++) {
            result = frame(c.keys[i]);
            if (i + 1 < c.keys.size()) {
                EXPECT_EQ(result, -1) << "undecided before the last key";
            }
        }
        EXPECT_EQ(result, c.result);
        popupdead_close();
    }
}

// A sound is detected by its handle: playing it stores a new value in its Snds_iface_handle slot,
// so an unchanged value means silence.
TEST_F(PopupDead, MovingTheSelectionPlaysTheMoveSoundUnlessTheMouseRestsOnAChoice)
{
    popupdead_start();
    frame(at(10, 10));
    int before = Snds_iface_handle[18];
    frame(key_in(SDLK_DOWN));
    EXPECT_NE(Snds_iface_handle[18], before);

    frame(at(490, 397));  // over the first choice button
    // Read again after the pointer has arrived, so a sound caused by the hovering itself is not
    // counted against the key.
    before = Snds_iface_handle[18];
    frame(key_in(SDLK_DOWN));
    EXPECT_EQ(Snds_iface_handle[18], before);
}

// The three choices lie in rows around y = 397, 420 and 442; x = 490 hits a button and x = 430 its
// text. Single player returns the row's index, multiplayer a POPUPDEAD_DO_ code, so the first row
// means respawn or observer depending on the flags.
TEST_F(PopupDead, ClicksOnButtonsAndTextsPickChoices)
{
    struct Case {
        const char *what;
        bool multi;
        uint flags;
        int x, y;
        int result;
    };
    const std::vector<Case> cases = {
        {"first button", false, 0, 490, 397, 0},
        {"third button", false, 0, 490, 442, 2},
        {"second text", false, 0, 430, 420, 1},
        {"multiplayer respawn", true, 0, 490, 397, POPUPDEAD_DO_RESPAWN},
        {"multiplayer flight deck", true, 0, 490, 420, POPUPDEAD_DO_MAIN_HALL},
        {"multiplayer observer", true, NPF_DEAD_NO_RESPAWN, 490, 397, POPUPDEAD_DO_OBSERVER},
        {"observer set, flight deck", true, NPF_DEAD_NO_RESPAWN, 490, 420, POPUPDEAD_DO_MAIN_HALL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = GM_NORMAL;
        if (c.multi) {
            multiplayer(c.flags);
        }
        popupdead_start();
        // The pointer rests on the choice for a frame before the press. The press alone decides
        // nothing; the result comes with the release.
        frame(at(c.x, c.y));
        EXPECT_EQ(frame(press_at(c.x, c.y)), -1);
        EXPECT_EQ(frame(release_at(c.x, c.y)), c.result);
        popupdead_close();
    }
}

// With several choices Escape takes the second one, which does not exist here. In the last case
// -mpnoreturn leaves only "Respawn", so Escape returns POPUPDEAD_DO_RESPAWN.
TEST_F(PopupDead, EscapeWithOneChoiceMeansTheFirst)
{
    struct Case {
        uint flags;
        int mpnoreturn;
        int result;
    };
    for (const Case &c : {Case{NPF_DEAD_NO_RESPAWN | NPF_TEAM_CAPTAIN, 0, POPUPDEAD_DO_OBSERVER},
                          Case{NPF_TEAM_CAPTAIN, 0, POPUPDEAD_DO_RESPAWN}, Case{0, 1, POPUPDEAD_DO_RESPAWN}}) {
        multiplayer(c.flags);
        Cmdline_mpnoreturn = c.mpnoreturn;
        popupdead_start();
        EXPECT_EQ(frame(key_in(SDLK_ESCAPE)), c.result);
        popupdead_close();
    }
}

TEST_F(PopupDead, OutsideThePopupNothingHappens)
{
    EXPECT_FALSE(popupdead_is_active());
    EXPECT_EQ(frame(key_in(SDLK_RETURN)), -1);
    const int before = Snds_iface_handle[29];
    popupdead_close();
    EXPECT_EQ(Snds_iface_handle[29], before) << "no close sound without the popup";
}

TEST_F(PopupDead, EveryOpeningCountsOneFailure)
{
    Player->mission_failures = 0;
    popupdead_start();
    popupdead_start();  // already up: no second failure
    EXPECT_EQ(Player->mission_failures, 1);
    const int before = Snds_iface_handle[29];
    popupdead_close();
    EXPECT_NE(Snds_iface_handle[29], before);
    popupdead_start();
    EXPECT_EQ(Player->mission_failures, 2);
}

// Pausing is not a choice: the request goes out as a game sequence event, while the frame returns
// -1 and the popup stays up.
TEST_F(PopupDead, PauseKeyAsksForThePause)
{
    popupdead_start();
    EXPECT_EQ(frame(key_in(SDLK_PAUSE)), -1);
    EXPECT_EQ(pending_event(), GS_EVENT_PAUSE_GAME);
    EXPECT_TRUE(popupdead_is_active());
}

// ---------------------------------------------------------------- skip offer

TEST_F(PopupDead, SkipQuestionFromTheFifthFailure)
{
    campaign_mission("hard.cv2");
    // popupdead_start() adds one itself, so 3 becomes 4 on the first opening and 5 on the second,
    // where the question begins. A run with 0 frames means the question never opened.
    Player->mission_failures = 3;
    Player->show_skip_popup = 1;
    popupdead_start();  // fourth failure: no question
    popuptest::PopupRun r = run({}, [&] { frame(wait(10)); }, 5);
    EXPECT_EQ(r.frames, 0);
    popupdead_close();

    popupdead_start();  // fifth: asked once; "Do Not Skip This Mission"
    r = run({key_in(SDLK_RETURN)}, [&] { EXPECT_EQ(frame(wait(10)), -1); });
    EXPECT_GT(r.frames, 0);
    EXPECT_FALSE(r.capped);
    EXPECT_TRUE(popupdead_is_active());
    r = run({}, [&] { frame(wait(10)); }, 5);
    EXPECT_EQ(r.frames, 0) << "answered for this opening";
    popupdead_close();

    popupdead_start();  // the next death asks again
    // Two Tabs move from the first answer to the third, which clears show_skip_popup. The opening
    // after this one raises the count to 7 and still asks nothing.
    r = run({key_in(SDLK_TAB), key_in(SDLK_TAB), key_in(SDLK_RETURN)}, [&] { frame(wait(10)); });
    EXPECT_GT(r.frames, 0);
    EXPECT_EQ(Player->show_skip_popup, 0) << "Don't Show Me This Again";
    popupdead_close();

    popupdead_start();  // switched off: never asked again
    r = run({}, [&] { frame(wait(10)); }, 5);
    EXPECT_EQ(r.frames, 0);
}

TEST_F(PopupDead, SkipQuestionOnlyInASinglePlayerCampaign)
{
    // Far above the threshold and with the question switched on, so only the game mode can hold it
    // back: the first mode is not a campaign, the second is not single player.
    Player->mission_failures = 9;
    Player->show_skip_popup = 1;
    for (int mode : {GM_NORMAL, GM_MULTIPLAYER | GM_CAMPAIGN_MODE}) {
        game_mode = mode;
        popupdead_start();
        popuptest::PopupRun r = run({}, [&] { frame(wait(10)); }, 5);
        EXPECT_EQ(r.frames, 0) << "game mode " << mode;
        popupdead_close();
    }
}

TEST_F(PopupDead, ExemptMissionIsNeverOfferedAndTheSettingStartsEmpty)
{
    EXPECT_STREQ(Campaign_skip_exempt_mission, "");
    campaign_mission("Final.cv2");
    Player->mission_failures = 7;
    Player->show_skip_popup = 1;

    // Shows that the question does come for this mission, so its absence below can only be due to
    // the exempt name. Enter takes the first answer, which leaves show_skip_popup set for the
    // second opening.
    popupdead_start();  // no mission is exempt by default
    popuptest::PopupRun r = run({key_in(SDLK_RETURN)}, [&] { frame(wait(10)); });
    EXPECT_GT(r.frames, 0);
    popupdead_close();

    snprintf(Campaign_skip_exempt_mission, sizeof(Campaign_skip_exempt_mission), "%s", "final.CV2");
    popupdead_start();
    r = run({}, [&] { frame(wait(10)); }, 5);
    EXPECT_EQ(r.frames, 0) << "compared without regard to case";
}

TEST_F(PopupDead, AdvancingSkipsTheMissionAndClosesThePopup)
{
    campaign_mission("hard.cv2");
    Player->mission_failures = 4;
    Player->show_skip_popup = 1;
    popupdead_start();
    // Starts at 0, a valid choice, so the -1 expected below must come from the frame itself. The
    // popup closes inside that frame without reporting a choice, and a caller learns of it through
    // popupdead_is_active().
    int result = 0;
    run({key_in(SDLK_TAB), key_in(SDLK_RETURN)}, [&] { result = frame(wait(10)); });
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(popupdead_is_active());
    EXPECT_EQ(Player->mission_failures, 0);
    EXPECT_EQ(Player->show_skip_popup, 1);
    EXPECT_TRUE(Campaign.missions[0].flags & CMF_SKIPPED);
    // The campaign posts the one event that leads on.
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);
}

}  // namespace
