// The debriefing screen headless: the screen entered and left through the
// game states' own enter and leave steps, scripted keys and clicks, popups
// answered through the popup input hook, a pilot written to and read back
// from its file in the temporary HOME. The statistics counted once on every
// road through the screen, stage choice, text lines and their limits,
// recommendations, voice names, "traitor.tbl"; in multiplayer the store
// with the online tracker and its chat lines, seen through the network
// recorder.
#include "debrief_fixture.h"


#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "iff_defs/iff_defs.h"
#include "mission/missioncampaign.h"
#include "mission/missioncampaign_internal.h"
#include "mission/missiongoals.h"
#include "missionui/missiondebrief.h"
#include "missionui/missiondebrief_internal.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/pilotfile.h"
#include "bmpman/bmpman.h"
#include "graphics/font.h"
#include "sexp/sexp.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "sound/audiostr.h"
#include "sound/sound_fixture.h"
#include "network/chatbox_internal.h"
#include "support/chatbox_art.h"
#include "support/network_recorder.h"
#include "support/popup_answers.h"
#include "support/recording_transport.h"
#include "network/multi_packet.h"
#include "support/stream_recorder.h"
#include "gamesnd/eventmusic.h"
#include "io/timer.h"
#include "network/multi.h"
#include "network/multi_voice_internal.h"
#include "osapi/osapi.h"
#include "network/multi_endgame.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"
#include "support/tracker_server.h"
#include "support/test_util.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace loadouttest;
using brieftest::BriefTest;
using brieftest::has;
using uitest::Input;

using namespace debrieftest;

// ---------------------------------------------------------------------------
// The statistics counted once

struct Road {
    const char *name;
    // Roads with a campaign load one after the flight, which also changes what Escape and Accept
    // do.
    bool campaign;
    // Passed on to load_campaign: a campaign whose mission leads back to itself makes the
    // debriefing demand a replay.
    bool back_to_itself;
    std::function<void()> walk;  // from the open screen to its leaving
    // Whether the mission's numbers should be folded into the pilot's record once the screen is
    // left.
    bool counted;
};

// Outside a campaign (a mission of the ready room) nothing is kept, accepted
// or not.
TEST_F(DebriefTest, TheMissionsStatisticsReachThePilotsRecordOnceOrNotAtAll)
{
    const Input accept = techtest::ctrl_key(SDLK_RETURN);
    // The walks capture by reference, which holds because they are run further down in this same
    // body, while accept and the test object are alive.
    const std::vector<Road> roads = {
        {"accept outside a campaign", false, false,
         [&]() {
             step(accept);
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_MAIN_MENU});
             leave_to(GS_STATE_MAIN_MENU);
         },
         false},
        {"replay", false, false,
         [&]() {
             // The Replay button by its place on the screen. Outside a campaign it acts at once,
             // with no question to answer.
             click(20, 440);
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_BRIEFING});
             leave_to(GS_STATE_BRIEFING);
         },
         false},
        {"escape", false, false,
         [&]() {
             step(uitest::key_in(SDLK_ESCAPE));
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
             leave_to(GS_STATE_MAIN_MENU);
         },
         false},
        {"medals then accept", true, false,
         [&]() {
             // The screen stays open beneath the medals, so coming back must not fold the mission
             // in a second time.
             leave_to(GS_STATE_VIEW_MEDALS);
             enter_from(GS_STATE_VIEW_MEDALS);
             step(accept);
             leave_to(GS_STATE_MAIN_MENU);
         },
         true},
        {"options and back, escape", false, false,
         [&]() {
             leave_to(GS_STATE_OPTIONS_MENU);
             enter_from(GS_STATE_OPTIONS_MENU);
             step(uitest::key_in(SDLK_ESCAPE));
             leave_to(GS_STATE_MAIN_MENU);
         },
         false},
        {"options and back twice, accept", true, false,
         [&]() {
             // Two trips over the options screen: a record folded in on every entry would come out
             // three times here.
             for (int i = 0; i < 2; i++) {
                 leave_to(GS_STATE_OPTIONS_MENU);
                 enter_from(GS_STATE_OPTIONS_MENU);
             }
             step(accept);
             leave_to(GS_STATE_MAIN_MENU);
         },
         true},
        {"campaign accept", true, false,
         [&]() {
             step(accept);
             // The campaign has moved on to mission 1, so the event starts the next mission and
             // does not lead to the main menu.
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
             EXPECT_EQ(Campaign.current_mission, 1);
             leave_to(GS_STATE_BRIEFING);
         },
         true},
        {"campaign escape, yes", true, false,
         [&]() {
             // Yes counts as accepting: the campaign advances and the numbers are kept. Two events
             // are posted, and their order is part of the check.
             step_answering(uitest::key_in(SDLK_ESCAPE), SDLK_y);
             EXPECT_EQ(take_events(), (std::vector<int>{GS_EVENT_MAIN_MENU, GS_EVENT_END_GAME}));
             EXPECT_EQ(Campaign.current_mission, 1);
             leave_to(GS_STATE_MAIN_MENU);
         },
         true},
        {"campaign escape, retry later", true, false,
         [&]() {
             step_answering(uitest::key_in(SDLK_ESCAPE), SDLK_n);
             // "Retry later" leaves the campaign at mission 0 and takes the numbers back out of
             // the record.
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
             EXPECT_EQ(Campaign.current_mission, 0);
             leave_to(GS_STATE_MAIN_MENU);
         },
         false},
        {"must replay: accept refused, flight deck", true, true,
         [&]() {
             // Accept brings up the refusal, and the F key picks its way out of the screen. The
             // mission does not count.
             step_answering(accept, SDLK_f);
             EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
             leave_to(GS_STATE_MAIN_MENU);
         },
         false},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // Each road starts from an empty record and plain single-player mode, so nothing of the
        // road before can show in its numbers.
        game_mode = GM_NORMAL;
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        fly_mission();
        if (road.campaign) {
            load_campaign(road.back_to_itself);
        }
        // The copy is taken after the flight and before the screen opens, which is when the
        // mission gets folded in. Folding the copy once with the game's own function gives the
        // numbers to compare with, so a second folding or a missed one shows.
        scoring_record expected = Player->stats;
        if (road.counted) {
            scoring_accept_record(&expected);
        }
        add_debrief_stage("The convoy got through.");
        enter_from(GS_STATE_GAME_PLAY);
        ASSERT_TRUE(Debrief_inited);
        road.walk();
        // Leaving for a state other than the medals or options screen has to close the debriefing
        // whichever way the road went.
        EXPECT_FALSE(Debrief_inited);

        const scoring_record &got = Player->stats;
        EXPECT_EQ(got.score, expected.score);
        EXPECT_EQ(got.kills[KESTREL], expected.kills[KESTREL]);
        EXPECT_EQ(got.kills[HERON], expected.kills[HERON]);
        EXPECT_EQ(got.kill_count, expected.kill_count);
        EXPECT_EQ(got.kill_count_valid, expected.kill_count_valid);
        EXPECT_EQ(got.missions_flown, expected.missions_flown);
        EXPECT_EQ(got.primary_shots_fired, expected.primary_shots_fired);
        EXPECT_EQ(got.primary_shots_hit, expected.primary_shots_hit);

        // The stages go and their count returns to 0 before the next road adds its own. Events
        // that a walk did not read, as on the medals road, are dropped too.
        debriefs_free();
        Debriefings[0].num_stages = 0;
        mission_campaign_clear();
        take_events();
    }
}

TEST_F(DebriefTest, MustReplayHidesAcceptRaisesTheFailuresAndEscapeAsksToReturn)
{
    load_campaign(true);
    add_debrief_stage("Try again.");
    Player->mission_failures = 1;
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Debrief_must_replay, 1);
    // The failure is counted on entry, 1 to 2, before the player has pressed anything.
    EXPECT_EQ(Player->mission_failures, 2);
    // Escape: the must-replay question; "&No" keeps the screen.
    step_answering(uitest::key_in(SDLK_ESCAPE), SDLK_n);
    EXPECT_TRUE(take_events().empty());
    // The event is posted and not acted on by the test, so the screen is still open for the Accept
    // that follows.
    step_answering(uitest::key_in(SDLK_ESCAPE), SDLK_y);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
    // The refusal's third choice replays.
    step_answering(techtest::ctrl_key(SDLK_RETURN), SDLK_r);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_BRIEFING});
    leave_to(GS_STATE_MAIN_MENU);

    // A mission that counts sets the failures back to 0.
    mission_campaign_clear();
    load_campaign(false);
    add_debrief_stage("Well flown.");
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Debrief_must_replay, 0);
    // The entry alone clears the failures; nothing has been accepted yet.
    EXPECT_EQ(Player->mission_failures, 0);
}

TEST_F(DebriefTest, TheFifthFailureOffersTheSkipOncePerVisit)
{
    load_campaign(true);
    add_debrief_stage("Again.");
    // Entry adds one, so 4 becomes the 5 at which the skip is offered.
    Player->mission_failures = 4;
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Player->mission_failures, 5);
    // "Don't Show Me This Again" switches the offer off.
    const popuptest::PopupRun r =
        run({uitest::key_in(SDLK_TAB), uitest::key_in(SDLK_TAB), uitest::key_in(SDLK_RETURN)},
            [&]() { step(uitest::wait(10)); });
    EXPECT_GT(r.frames, 0);
    // Two Tabs move from the first choice to the third. The pilot's own switch is now off, and the
    // visit is marked as having made its offer.
    EXPECT_EQ(Player->show_skip_popup, 0);
    EXPECT_EQ(Debrief_skip_offer_done, 1);
    const popuptest::PopupRun again = run({}, [&]() { step(uitest::wait(10)); });
    EXPECT_EQ(again.frames, 1);  // only the screen's own flip
}

// "Advance To The Next Mission": the campaign's skip posts the one event that
// leads on; the screen adds none of its own.
TEST_F(DebriefTest, AdvancingPastTheMissionPostsOneEvent)
{
    load_campaign(true);
    add_debrief_stage("Again.");
    Player->mission_failures = 4;
    enter_from(GS_STATE_GAME_PLAY);
    // One Tab and Return pick the second choice. The popup comes up during the frame, so the frame
    // has to run inside run() for the scripted keys to reach it.
    run({uitest::key_in(SDLK_TAB), uitest::key_in(SDLK_RETURN)}, [&]() { step(uitest::wait(10)); });
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
    // Skipping the mission also forgives its failures, so the next mission starts its count at 0.
    EXPECT_EQ(Player->mission_failures, 0);
    leave_to(GS_STATE_BRIEFING);
}

// The mission exempt from the skip offer is the setting the death popup
// reads too; empty, no mission is exempt.
TEST_F(DebriefTest, TheExemptMissionIsNeverOfferedTheSkip)
{
    // The setting is a global that other tests share, so its value is kept here and copied back at
    // the end.
    const std::string saved = Campaign_skip_exempt_mission;
    for (const char *exempt : {"m1.cv2", ""}) {
        SCOPED_TRACE(exempt);
        // Clears the previous visit's marks. Otherwise the second pass would find the offer
        // already made and show nothing for the wrong reason.
        debrief_reset_state();
        mission_campaign_clear();
        load_campaign(true);
        debriefs_free();
        Debriefings[0].num_stages = 0;
        add_debrief_stage("Again.");
        strcpy(Campaign_skip_exempt_mission, exempt);
        // Failures and switch are set so that the offer is due in both passes. The exempt name is
        // then the one thing that differs.
        Player->mission_failures = 4;
        Player->show_skip_popup = 1;
        enter_from(GS_STATE_GAME_PLAY);
        const popuptest::PopupRun r = run({uitest::key_in(SDLK_RETURN)}, [&]() { step(uitest::wait(10)); });
        // The screen's own flip, and with the offer the popup's frames too.
        if (exempt[0]) {
            EXPECT_EQ(r.frames, 1);
        } else {
            EXPECT_GT(r.frames, 1);
        }
        // The visit is marked as done in both cases, so the exemption is not looked up again on
        // each frame.
        EXPECT_EQ(Debrief_skip_offer_done, 1);
        leave_to(GS_STATE_MAIN_MENU);
        take_events();
    }
    strcpy(Campaign_skip_exempt_mission, saved.c_str());
}

// In a campaign Replay asks first (452): Cancel stays, Replay goes back to
// the briefing with the statistics backed out.
TEST_F(DebriefTest, ReplayInACampaignAsksFirst)
{
    load_campaign(false);
    fly_mission();
    // Holds the record as it stands after the flight and before the entry folds the mission in.
    // That is the state Replay has to bring back.
    const scoring_record before = Player->stats;
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    // The button's action (the click itself is on the "replay" road above).
    run({uitest::key_in(SDLK_c)}, [&]() { debrief_replay_pressed(); });
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(Debrief_inited);
    // The R key picks Replay in the same question that C cancelled before.
    run({uitest::key_in(SDLK_r)}, [&]() { debrief_replay_pressed(); });
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_BRIEFING});
    leave_to(GS_STATE_BRIEFING);
    // These match the copy from before the entry: the folding done when the screen opened has been
    // undone.
    EXPECT_EQ(Player->stats.score, before.score);
    EXPECT_EQ(Player->stats.missions_flown, before.missions_flown);
    EXPECT_EQ(Player->stats.kills[HERON], before.kills[HERON]);
}

// The screen music by the result: 3 when the mission must be replayed, 1
// when every goal is complete, 2 otherwise.
TEST_F(DebriefTest, TheMusicFollowsTheResult)
{
    const int saved_nomusic = Cmdline_nomusic;
    const int saved_tracks = Num_menu_music_tracks;
    int saved_music[NUM_SCORES];
    memcpy(saved_music, Mission_music, sizeof(saved_music));
    Cmdline_nomusic = 0;
    Num_menu_music_tracks = NUM_SCORES;
    // Music slot i points at track i, and track i is named after its number. The name of the file
    // opened then tells which slot the screen chose.
    for (int i = 0; i < NUM_SCORES; i++) {
        Menu_music_tracks[i].flags = MENU_MUSIC_VALID;
        snprintf(Menu_music_tracks[i].filename, MUSIC_NAME_LENGTH, "slot%d.ogg", i);
        Mission_music[i] = i;
    }
    // The first case has its goal complete and still expects slot 3, so a replay outranks the
    // goals. With no goals at all the mission counts as having them all complete.
    struct Case {
        const char *what;
        bool must_replay;
        int goal_status;  // -1: no goal
        const char *want;
    } cases[] = {
        {"must replay", true, GOAL_COMPLETE, "slot3.ogg"},
        {"all goals complete", false, GOAL_COMPLETE, "slot1.ogg"},
        {"no goals", false, -1, "slot1.ogg"},
        {"a goal failed", false, GOAL_FAILED, "slot2.ogg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so it holds the streams of one visit.
        testutil::StreamRecorder streams;
        mission_campaign_clear();
        load_campaign(c.must_replay);
        Num_goals = 0;
        if (c.goal_status >= 0) {
            Num_goals = 1;
            Mission_goals[0].type = GOAL_TYPE_PRIMARY;
            Mission_goals[0].status = c.goal_status;
        }
        add_debrief_stage("Done.");
        enter_from(GS_STATE_GAME_PLAY);
        // 30 frames of 100 ms give the music three seconds to begin, as it need not start on the
        // entry itself.
        for (int i = 0; i < 30; i++) {
            step(uitest::wait(100));
        }
        const std::vector<testutil::StreamRecorder::Call> opened = streams.of("open");
        // Exactly one: the music is opened once and not again on later frames.
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].file, c.want);
        leave_to(GS_STATE_MAIN_MENU);
        debriefs_free();
        Debriefings[0].num_stages = 0;
        take_events();
    }
    Num_goals = 0;
    Cmdline_nomusic = saved_nomusic;
    Num_menu_music_tracks = saved_tracks;
    memcpy(Mission_music, saved_music, sizeof(saved_music));
}

// Accept in a campaign mission with a loop offers the loop briefing; the
// mission counts once.
TEST_F(DebriefTest, AcceptOffersTheCampaignsLoop)
{
    // The main road of this campaign is m1 to m2. The loop leaves m1 for m3, and m3 leads back to
    // m2.
    write_game_file("data/missions/loop.cc2",
                    "$Name: Loop Run\n$Type: single\n$Mission: m1.cv2\n+Formula: ( next-mission \"m2.cv2\" )\n"
                    "+Mission Loop:\n+Mission Loop Text:\nA side trip.\n$end_multi_text\n"
                    "+Formula: ( next-mission \"m3.cv2\" )\n$Mission: m2.cv2\n+Formula: ( end-of-campaign )\n"
                    "$Mission: m3.cv2\n+Formula: ( next-mission \"m2.cv2\" )\n#End\n");
    ASSERT_EQ(mission_campaign_load("loop", Player, 0), 0);
    // The first advance after loading makes m1 the current mission; the loop hangs on m1.
    ASSERT_EQ(mission_campaign_advance(), 0);
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    fly_mission();
    // Folded once on a copy, so the comparison at the end fails both when the loop's road counts
    // the mission twice and when it does not count it.
    scoring_record expected = Player->stats;
    scoring_accept_record(&expected);
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    step(techtest::ctrl_key(SDLK_RETURN));
    // The loop briefing takes the place of the START_GAME event that a campaign mission without a
    // loop posts on Accept.
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_LOOP_BRIEF});
    leave_to(GS_STATE_LOOP_BRIEF);
    EXPECT_EQ(Player->stats.score, expected.score);
    EXPECT_EQ(Player->stats.missions_flown, expected.missions_flown);
}

// The loop offer: the campaign's description (or the placeholder) and the
// question, cut to the buffer's size.
TEST_F(DebriefTest, TheLoopOfferTextIsCutToItsBuffer)
{
    char big[256];
    debrief_loop_offer_text(big, sizeof(big), "A side trip.");
    EXPECT_STREQ(big, "A side trip.\n\n\nDo you want to play the optional mission?");
    debrief_loop_offer_text(big, sizeof(big), nullptr);
    EXPECT_EQ(std::string(big).rfind("<No Mission Loop Description Available>", 0), 0u);
    // Eight bytes hold seven characters and the ending zero. The filling of 'x' would show up in
    // the comparison if that zero were missing.
    char small[8];
    memset(small, 'x', sizeof(small));
    debrief_loop_offer_text(small, sizeof(small), std::string(500, 'd').c_str());
    EXPECT_STREQ(small, "ddddddd");
    // Room for the ending zero alone: the smallest buffer that still gets a proper, empty string.
    char one[1] = {'x'};
    debrief_loop_offer_text(one, 1, "A side trip.");
    EXPECT_EQ(one[0], '\0');
}

TEST_F(DebriefTest, AMissionWithoutDebriefingIsAcceptedOnTheFirstFrameWithoutTheSound)
{
    // The flag is added to the others and makes the screen accept by itself.
    Mission_info.flags |= MISSION_FLAG_TOGGLE_DEBRIEFING;
    fly_mission();
    enter_from(GS_STATE_GAME_PLAY);
    // Sound 7 is the one listened for, and none must be heard, as no button was pressed.
    const std::vector<int> heard = step_sounds(uitest::wait(10), {7});
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_MAIN_MENU});
    EXPECT_EQ(Debrief_accepted, 1);
}

// ---------------------------------------------------------------------------
// Stages and text

TEST_F(DebriefTest, TrueStagesInOrderWithTheAwardStagesFirst)
{
    add_debrief_stage("First true.");
    add_debrief_stage("False.", false);
    add_debrief_stage("Second true.");
    const int saved_ranks = Num_ranks;
    Num_ranks = 3;
    // Thresholds of 0, 100000 and 200000 points, with rank 1 as the one the pilot is promoted to
    // below.
    for (int r = 0; r < 3; r++) {
        snprintf(Ranks[r].name, sizeof(Ranks[r].name), "Rank %d", r);
        Ranks[r].points = r * 100000;
    }
    strcpy(Ranks[1].promotion_voice_base, "promo.ogg");
    // Promotions stand only in a campaign.
    load_campaign(false);
    // Set after the campaign is loaded and before the entry, since the entry reads it to build the
    // award stages.
    Player->stats.mission_promotion = 1;
    enter_from(GS_STATE_GAME_PLAY);
    // Put back before the first ASSERT, which could end the test early. The stage list is already
    // built by then.
    Num_ranks = saved_ranks;
    ASSERT_EQ(Debrief_num_stages, 3);
    // The promotion stage is an object of its own and not part of Debriefings, so it is compared
    // by address.
    EXPECT_EQ(Debrief_stages[0], &Debrief_promotion_stage);
    EXPECT_EQ(Debrief_promotion_rank, 1);
    EXPECT_EQ(stage_index("First true."), 1);
    EXPECT_EQ(stage_index("Second true."), 2);
    EXPECT_EQ(stage_index("False."), -1);
}

TEST_F(DebriefTest, NoTrueStageShowsTheNoDebriefingLine)
{
    add_debrief_stage("Hidden.", false);
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Debrief_num_stages, 0);
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    bool found = false;
    for (const uitest::DrawnText &t : drawn) {
        // The line names the mission's file and not its title.
        found = found || t.text == "No Debriefing for mission: drill.cv2";
    }
    EXPECT_TRUE(found);
    // The message is drawn straight to the screen. It is not one of the text lines, so there is
    // nothing to scroll.
    EXPECT_EQ(Debrief_num_text_lines, 0);
}

TEST_F(DebriefTest, RecommendationsToggleWithTheDefaultLineAfterTheLastStage)
{
    add_debrief_stage("One.");
    add_debrief_stage("Two.");
    enter_from(GS_STATE_GAME_PLAY);
    // The text is laid out by a frame, not by the entry, so lines() is read after one.
    step(uitest::wait(10));
    EXPECT_EQ(lines(), (std::vector<std::string>{"One.", "", "Two."}));
    // The Recommendations button by its place.
    std::vector<int> heard = click(30, 468);
    EXPECT_TRUE(has(heard, 18));
    // No stage has a recommendation of its own here, so the one default line is added at the end,
    // after a blank.
    EXPECT_EQ(lines(), (std::vector<std::string>{"One.", "", "Two.", "", "We have no recommendations for you."}));
    EXPECT_EQ(Debrief_text_kinds[4], DEBRIEF_TEXT_RECOMMENDATION);
    click(30, 468);
    EXPECT_EQ(lines(), (std::vector<std::string>{"One.", "", "Two."}));
}

TEST_F(DebriefTest, AStagesOwnRecommendationFollowsItsText)
{
    add_debrief_stage("One.", true, "", "Watch your six.");
    add_debrief_stage("Two.");
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::wait(10));
    // Sets the switch behind the button and lays the text out again by hand, because the lines
    // follow the switch when they are rebuilt.
    Debrief_show_recommendations = 1;
    debrief_rebuild_text();
    // The default line is missing on purpose: one stage with its own recommendation is enough to
    // leave it out, though the second stage has none.
    EXPECT_EQ(lines(), (std::vector<std::string>{"One.", "", "Watch your six.", "", "Two."}));
}

TEST_F(DebriefTest, TextLinesStopAtSixtyPerTextAndTwoHundredInAll)
{
    // 70 lines a stage go past the limit of 60 for one text. Five stages of 60 with the blanks
    // between them make 304 lines, past the limit of 200 in all.
    std::string long_text;
    for (int i = 0; i < 70; i++) {
        long_text += "Line " + std::to_string(i) + "\n";
    }
    for (int s = 0; s < 5; s++) {
        add_debrief_stage(long_text.c_str());
    }
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_num_text_lines, DEBRIEF_MAX_TEXT_LINES);
    const std::vector<std::string> l = lines();
    EXPECT_EQ(l[0], "Line 0");
    EXPECT_EQ(l[59], "Line 59");
    EXPECT_EQ(l[60], "");  // the blank line between stages
    EXPECT_EQ(l[61], "Line 0");
    // Scrolling down stops at the last line.
    const int visible = 303 / gr_get_font_height();
    // The offset is the number of the line at the top. The furthest one is the count less the
    // lines that fit in the box, which shows a full last page.
    Debrief_text_offset = DEBRIEF_MAX_TEXT_LINES - visible;
    const std::vector<int> heard = step_sounds(uitest::key_in(SDLK_DOWN));
    EXPECT_TRUE(has(heard, 10));
    EXPECT_EQ(Debrief_text_offset, DEBRIEF_MAX_TEXT_LINES - visible);
}

// A mission variable in a stage text takes its value, however much longer
// than the name it is.
TEST_F(DebriefTest, MissionVariablesInStageTextsTakeTheirValues)
{
    // Longer than the whole stage text "Hi $who", so a replacement written into the old text's
    // space would not fit.
    const std::string value(300, 'w');
    sexp_variable &v = Sexp_variables[0];
    v.type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    strcpy(v.name, "who");
    strcpy(v.text, "Wren");
    add_debrief_stage("Well flown, $who.");
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_num_stages, 1);
    // The entry replaces the name inside the stage, so the text read later from the stage list
    // already holds the value.
    EXPECT_STREQ(Debrief_stages[0]->text, "Well flown, Wren.");
    leave_to(GS_STATE_MAIN_MENU);
    debrief_reset_state();
    debriefs_free();
    Debriefings[0].num_stages = 0;

    // A value longer than the stage's own text.
    engine_strlcpy(v.text, value.c_str(), sizeof(v.text));
    // The name stands at the very end of the text, where the value has no text after it to push
    // along.
    const std::string want = "Hi $who";
    add_debrief_stage(want.c_str());
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_num_stages, 1);
    // Compared with v.text and not with value, because the copy above may have cut the value to
    // the size of the variable's field.
    EXPECT_EQ(std::string(Debrief_stages[0]->text), "Hi " + std::string(v.text));
    leave_to(GS_STATE_MAIN_MENU);
    // The variable is a global: freed again, so that a "$who" in a later test stays plain text.
    v.type = SEXP_VARIABLE_FREE;
    v.name[0] = v.text[0] = '\0';
}

// Up and Down move the text a line at a time (sound 9, refused with 10 at
// either end); "More" in dark red under the box while lines remain below
// it. Stage lines are grey, recommendation lines red.
TEST_F(DebriefTest, TheTextScrollsLineByLineWithMoreBelowWhileLinesRemain)
{
    std::string long_text;
    for (int i = 0; i < 50; i++) {
        long_text += "Line " + std::to_string(i) + "\n";
    }
    add_debrief_stage(long_text.c_str());
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::wait(10));
    ASSERT_EQ(Debrief_num_text_lines, 50);
    // Whole lines that fit into a box 303 high. With a font 10 high that would be 30.
    const int visible = 303 / gr_get_font_height();
    // Without this the text would fit into the box, and neither the scrolling nor "More" could be
    // checked.
    ASSERT_LT(visible, 50);
    // Draws one more frame and looks for the word in it. The colour is checked whenever the word
    // is found.
    auto more_drawn = [&]() {
        for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
            if (t.text == "More") {
                EXPECT_EQ(std::vector<int>({t.r, t.g, t.b}), std::vector<int>({126, 6, 6}));
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(more_drawn());

    EXPECT_TRUE(has(step_sounds(uitest::key_in(SDLK_UP)), 10)) << "already at the top";
    EXPECT_EQ(Debrief_text_offset, 0);
    EXPECT_TRUE(has(step_sounds(uitest::key_in(SDLK_DOWN)), 9));
    EXPECT_EQ(Debrief_text_offset, 1);
    EXPECT_TRUE(has(step_sounds(uitest::key_in(SDLK_UP)), 9));
    EXPECT_EQ(Debrief_text_offset, 0);

    // At the last line nothing remains below.
    Debrief_text_offset = 50 - visible - 1;
    EXPECT_TRUE(more_drawn());
    EXPECT_TRUE(has(step_sounds(uitest::key_in(SDLK_DOWN)), 9));
    EXPECT_EQ(Debrief_text_offset, 50 - visible);
    EXPECT_FALSE(more_drawn());

    // The colours of the two kinds of line.
    click(30, 468);  // Recommendations
    // The default recommendation is the last line, and a line is drawn only when it is in view, so
    // the text is moved to its end.
    Debrief_text_offset = Debrief_num_text_lines - 1;
    bool red = false;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        if (t.text == "We have no recommendations for you.") {
            red = t.r == 200 && t.g == 0 && t.b == 0;
        }
    }
    EXPECT_TRUE(red);
    Debrief_text_offset = 0;
    bool grey = false;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        if (t.text == "Line 0") {
            grey = t.r == 105 && t.g == 105 && t.b == 105;
        }
    }
    EXPECT_TRUE(grey);
}

// Tab and Shift+Tab go round the two tabs; the Options button opens the
// options screen over the debriefing.
TEST_F(DebriefTest, TabsGoRoundBothWaysAndOptionsOpensItsScreen)
{
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_current_tab, 0);
    step(techtest::shift_key_in(SDLK_TAB));
    // An idle frame between the key and the check lets the screen finish the change of tab.
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_current_tab, 1) << "Shift+Tab from the first tab wraps to the last";
    step(techtest::shift_key_in(SDLK_TAB));
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_current_tab, 0);
    // Two steps forward through two tabs: 0 to 1, then round to 0.
    step(uitest::key_in(SDLK_TAB));
    step(uitest::key_in(SDLK_TAB));
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_current_tab, 0) << "Tab from the last tab wraps to the first";

    // Drops what the frames before may have posted, so the list below holds the click's event
    // alone.
    take_events();
    const std::vector<int> heard = click(550, 467);
    EXPECT_TRUE(has(heard, 5));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_OPTIONS_MENU});
}

TEST_F(DebriefTest, StageTextsAreDrawnAsTheyAreNotAsFormats)
{
    // Given to a formatting function as the format, this text would read and write through
    // arguments that do not exist. It must reach the screen character for character.
    add_debrief_stage("Hits: 100%s %n %d");
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::wait(10));
    ASSERT_EQ(Debrief_num_text_lines, 1);
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    bool found = false;
    for (const uitest::DrawnText &t : drawn) {
        found = found || t.text == "Hits: 100%s %n %d";
    }
    EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------
// Statistics pages

bool drew(const std::vector<uitest::DrawnText> &drawn, const std::string &text)
{
    for (const uitest::DrawnText &t : drawn) {
        // The whole string has to match, so looking for "2" does not find "2 of 4".
        if (t.text == text) {
            return true;
        }
    }
    return false;
}

TEST_F(DebriefTest, TheStatisticsTabPagesThroughFourPagesWithTheirNumbers)
{
    fly_mission();
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    // The debriefing tab has a single page, and with one page no "1 of 1" style counter is drawn.
    EXPECT_EQ(Debrief_num_stats_pages, 1);
    for (const uitest::DrawnText &t : drawn) {
        EXPECT_EQ(t.text.find(" of "), std::string::npos) << t.text;
    }

    step(uitest::key_in(SDLK_TAB));
    drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    EXPECT_EQ(Debrief_current_tab, 1);
    // Two pages each for the mission and for all time: the numbers, then the kills by class.
    EXPECT_EQ(Debrief_num_stats_pages, 4);
    EXPECT_EQ(Debrief_stats_page, 0);
    EXPECT_TRUE(drew(drawn, "1 of 4"));
    EXPECT_TRUE(drew(drawn, "Mission Time"));
    EXPECT_TRUE(drew(drawn, "Wren"));

    // Page 1: the mission's kills by class.
    std::vector<int> heard = step_sounds(uitest::key_in(SDLK_RIGHT));
    EXPECT_TRUE(has(heard, 14));
    drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    EXPECT_EQ(Debrief_stats_page, 1);
    EXPECT_TRUE(drew(drawn, "2 of 4"));
    EXPECT_TRUE(drew(drawn, "Mission Kills by Ship Type"));
    // Classes without kills are left out. The Kestrels in the pilot's record come from earlier
    // missions, so they are missing on this page.
    ASSERT_EQ(Debrief_kill_list.size(), 1u);
    EXPECT_STREQ(Debrief_kill_list[0].name, "Heron:");
    EXPECT_EQ(Debrief_kill_list[0].count, 2);
    // One listed class gives three text lines; a kill page without kills has two.
    EXPECT_EQ(Debrief_num_text_lines, 3);
    EXPECT_TRUE(drew(drawn, "Heron:"));
    EXPECT_TRUE(drew(drawn, "2"));

    // Shift+Right: the last page, all-time kills (the mission is folded in
    // while the screen is open).
    step(techtest::shift_key_in(SDLK_RIGHT));
    drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    EXPECT_EQ(Debrief_stats_page, 3);
    EXPECT_TRUE(drew(drawn, "All-time Kills by Ship Type"));
    // All-time kills take in the earlier record as well, so the Kestrels appear beside the Herons
    // of this mission.
    ASSERT_EQ(Debrief_kill_list.size(), 2u);
    EXPECT_STREQ(Debrief_kill_list[0].name, "Kestrel:");
    EXPECT_EQ(Debrief_kill_list[0].count, 3);
    EXPECT_STREQ(Debrief_kill_list[1].name, "Heron:");

    // Right on the last page is refused and keeps it.
    heard = step_sounds(uitest::key_in(SDLK_RIGHT));
    // Pages refuse with sound 15, where the text scroll refuses with 10.
    EXPECT_TRUE(has(heard, 15));
    EXPECT_EQ(Debrief_stats_page, 3);
    // Shift+Left jumps from the last page straight to the first, as Shift+Right did the other way.
    heard = step_sounds(techtest::shift_key_in(SDLK_LEFT));
    EXPECT_TRUE(has(heard, 14));
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_stats_page, 0);
}

TEST_F(DebriefTest, KillPagesWithoutKillsSaySo)
{
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::key_in(SDLK_TAB));
    step(uitest::key_in(SDLK_RIGHT));
    std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    // An empty kill page still has its two text lines, one fewer than a page with a single class.
    EXPECT_EQ(Debrief_num_text_lines, 2);
    EXPECT_TRUE(drew(drawn, "(No ship kills this mission)"));
    // Jumps to the all-time page, which has its own wording without "this mission".
    step(techtest::shift_key_in(SDLK_RIGHT));
    drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    EXPECT_TRUE(drew(drawn, "(No ship kills)"));
}

// ---------------------------------------------------------------------------
// Awards

class DebriefAwardTest : public DebriefTest {
protected:
    // The game's medals and ranks are replaced by small tables of known names before a campaign is
    // loaded, as awards are looked up in them on entry.
    void SetUp() override
    {
        DebriefTest::SetUp();
        // A full copy of the table and not a reference, because assign below overwrites the
        // original.
        saved_medals_ = Medals;
        saved_num_medals_ = Num_medals;
        saved_ranks_ = Num_ranks;
        // 18 entries, so that numbers 0 to 17 exist; the image table below uses 2, 5, 13 and 17.
        Medals.assign(18, medal_stuff());
        for (int m = 0; m < 18; m++) {
            snprintf(Medals[m].name, sizeof(Medals[m].name), "Medal %d", m);
        }
        // Medal 5 becomes a badge, given for 20 kills. Its badge_index of 0 leads to picture
        // "DebriefBadge01", one higher.
        strcpy(Medals[5].name, "Ace");
        Medals[5].badge_kills = 20;
        Medals[5].badge_index = 0;
        strcpy(Medals[5].voice_file, "ace.ogg");
        Medals[5].promotion_text = dup("Twenty kills.");
        Num_medals = 18;
        Num_ranks = 3;
        for (int r = 0; r < 3; r++) {
            snprintf(Ranks[r].name, sizeof(Ranks[r].name), "Rank %d", r);
            Ranks[r].points = r * 100000;
            // No promotion text for any of the three ranks, so a promotion stage here has its
            // voice to show and no text from the table.
            Ranks[r].promotion_text = nullptr;
        }
        strcpy(Ranks[1].promotion_voice_base, "promo.ogg");
        const std::string dir = game() + "/data/interface/";
        for (const char *name : {"DebriefAward", "DebriefMedal02", "DebriefRank02", "DebriefBadge01", "DebriefWings01",
                                 "DebriefCrest"}) {
            // Any picture will do: the medals screen's rank insignia.
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/interface/rank01.pcx",
                                       dir + name + ".pcx", std::filesystem::copy_options::overwrite_existing);
        }
        rescan();
        load_campaign(false);
        // Loads and releases one of the copied pictures. If the copies cannot be found, the
        // failure shows here and not as an odd empty name in some later case.
        const int probe = bm_load("DebriefMedal02");
        EXPECT_GE(probe, 0);
        if (probe >= 0) {
            bm_release(probe);
        }
    }
    void TearDown() override
    {
        // The screen's state goes before the tables are put back, and the base class is torn down
        // last, in the reverse order of SetUp.
        debrief_reset_state();
        Medals = saved_medals_;
        Num_medals = saved_num_medals_;
        Num_ranks = saved_ranks_;
        DebriefTest::TearDown();
    }
    static std::string loaded_name(int handle)
    {
        // A negative handle means that no picture was loaded. It becomes "", which is how the
        // image table writes "none".
        if (handle < 0) {
            return "";
        }
        char name[64] = "";
        bm_get_filename(handle, name);
        return name;
    }

    std::vector<medal_stuff> saved_medals_;
    int saved_num_medals_ = 0;
    int saved_ranks_ = 0;
};

TEST_F(DebriefAwardTest, AwardImagesByMedalRankAndBadge)
{
    // The numbers in the names follow three rules: a medal uses its own number (2 gives Medal02),
    // a rank one more (1 gives Rank02), a badge its badge_index plus one. Medals 13 and 17 do not
    // go to the medal picture but to the wings and the crest.
    struct Case {
        const char *what;
        int medal, promotion, badge, held;
        int scoring_record::*unused;
        std::vector<std::string> images;  // medal, rank, badge, wings, crest
        bool shown;
    } cases[] = {
        {"medal", 2, -1, -1, 0, nullptr, {"DebriefMedal02", "", "", "", ""}, true},
        {"promotion", -1, 1, -1, 0, nullptr, {"", "DebriefRank02", "", "", ""}, true},
        {"badge", -1, -1, 5, 0, nullptr, {"", "", "DebriefBadge01", "", ""}, true},
        {"wings held twice", 13, -1, -1, 1, nullptr, {"", "", "", "DebriefWings01", ""}, true},
        {"wings held once", 13, -1, -1, 0, nullptr, {"", "", "", "DebriefWings00", ""}, true},
        {"crest", 17, -1, -1, 0, nullptr, {"", "", "", "", "DebriefCrest"}, true},
        {"nothing", -1, -1, -1, 0, nullptr, {"", "", "", "", ""}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        // What the pilot already held before this mission's award: 0 leads to "DebriefWings00" and
        // 1 to "DebriefWings01".
        Player->stats.medal_counts[13] = c.held;
        Player->stats.mission_medal = c.medal;
        Player->stats.mission_promotion = c.promotion;
        Player->stats.mission_badge = c.badge;
        if (c.badge >= 0) {
            // A badge needs its count in the record as well as its number in mission_badge.
            Player->stats.medal_counts[c.badge] = 1;
        }
        add_debrief_stage("Done.");
        enter_from(GS_STATE_GAME_PLAY);
        // Cuts the name at its first dot, so the table can leave out the file extension.
        auto base = [](const std::string &n) {
            const size_t dot = n.find('.');
            return dot == std::string::npos ? n : n.substr(0, dot);
        };
        EXPECT_STRCASEEQ(base(loaded_name(Debrief_medal_bitmap)).c_str(), c.images[0].c_str());
        EXPECT_STRCASEEQ(base(loaded_name(Debrief_rank_bitmap)).c_str(), c.images[1].c_str());
        EXPECT_STRCASEEQ(base(loaded_name(Debrief_badge_bitmap)).c_str(), c.images[2].c_str());
        EXPECT_STRCASEEQ(base(loaded_name(Debrief_wings_bitmap)).c_str(), c.images[3].c_str());
        EXPECT_STRCASEEQ(base(loaded_name(Debrief_crest_bitmap)).c_str(), c.images[4].c_str());
        EXPECT_EQ(Debrief_awards_shown, c.shown ? 1 : 0);
        leave_to(GS_STATE_MAIN_MENU);
        debriefs_free();
        Debriefings[0].num_stages = 0;
        // Awards stand only in a campaign, so each case begins with one freshly loaded at its
        // first mission.
        mission_campaign_clear();
        load_campaign(false);
        Player->stats.medal_counts[13] = 0;
        Player->stats.medal_counts[5] = 0;
    }
}

// The Medals button is there only with an award, and opens the medals
// screen (the debriefing stays open under it).
TEST_F(DebriefAwardTest, TheMedalsButtonOnlyWithAnAward)
{
    for (bool medal : {true, false}) {
        SCOPED_TRACE(medal ? "a medal" : "no award");
        // -1 is "no medal"; 0 would name the first one.
        Player->stats.mission_medal = medal ? 2 : -1;
        add_debrief_stage("Done.");
        enter_from(GS_STATE_GAME_PLAY);
        ASSERT_EQ(Debrief_awards_shown, medal ? 1 : 0);
        take_events();
        const std::vector<int> heard = click(628, 240);
        // The same click is made in both passes. Without an award it has to do nothing at all: no
        // sound and no event.
        EXPECT_EQ(has(heard, 5), medal);
        EXPECT_EQ(take_events(), medal ? std::vector<int>{GS_EVENT_VIEW_MEDALS} : std::vector<int>{});
        leave_to(GS_STATE_MAIN_MENU);
        debriefs_free();
        Debriefings[0].num_stages = 0;
    }
}

TEST_F(DebriefAwardTest, APromotionAndABadgeGiveFourLinesAndTheirStagesFirst)
{
    Player->stats.mission_promotion = 1;
    Player->stats.mission_badge = 5;
    Player->stats.medal_counts[5] = 1;
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_award_text_num_lines, 4);
    EXPECT_STREQ(Debrief_award_text[0], "Rank 1");
    EXPECT_STREQ(Debrief_award_text[1], "");
    EXPECT_STREQ(Debrief_award_text[2], "Ace");
    EXPECT_STREQ(Debrief_award_text[3], "");
    ASSERT_EQ(Debrief_num_stages, 3);
    // The order is promotion, badge, then the mission's own stage.
    EXPECT_EQ(Debrief_stages[0], &Debrief_promotion_stage);
    EXPECT_EQ(Debrief_stages[1], &Debrief_badge_stage);
    // The badge's words come from its entry in the medals table, not from the mission.
    EXPECT_STREQ(Debrief_badge_stage.text, "Twenty kills.");
    // Neither voice file exists with a persona: the "9_" names.
    EXPECT_STREQ(Debrief_promotion_stage.voice, "9_promo.ogg");
    EXPECT_STREQ(Debrief_badge_stage.voice, "9_ace.ogg");
    // Without a medal picture the lines are centred in the wider box.
    const std::vector<uitest::DrawnText> drawn = uitest::texts_drawn_by([&]() { step(uitest::wait(10)); });
    bool centred = false;
    for (const uitest::DrawnText &t : drawn) {
        if (t.text == "Ace") {
            int w = 0, h = 0;
            gr_get_string_size(&w, &h, "Ace");
            // The box starts at 416 and is 203 wide. A name 43 wide would start at 416 + 160 / 2 =
            // 496.
            centred = t.x == 416 + (203 - w) / 2;
        }
    }
    EXPECT_TRUE(centred);
}

TEST_F(DebriefAwardTest, ALongAwardNameWrapsOntoTheLineAfterABlank)
{
    // Chosen to be wider than the 203 of the award box, so that it needs the second line.
    strcpy(Medals[2].name, "Order of the Long Patrol Star");
    Player->stats.mission_medal = 2;
    add_debrief_stage("Done.");
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_award_text_num_lines, 2);
    const std::string first = Debrief_award_text[0];
    const std::string second = Debrief_award_text[1];
    ASSERT_FALSE(second.empty());
    // The break falls in front of the blank, which opens the second line. Nothing is dropped, so
    // the two lines joined give the name back.
    EXPECT_EQ(second[0], ' ');
    EXPECT_EQ(first + second, "Order of the Long Patrol Star");
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, first.c_str());
    EXPECT_LE(w, 203);
}

// A stage list of 20 stages and both award stages: every stage keeps its
// voice, the award stages' included.
TEST_F(DebriefAwardTest, TwentyTwoStagesAllKeepTheirVoices)
{
    std::filesystem::create_directories(game() + "/data/voice/debriefing");
    for (const char *name : {"v.wav", "9_promo.wav", "9_ace.wav"}) {
        sndtest::sox_tone(game() + "/data/voice/debriefing/" + name, 22050, 1, 16, 0.1);
    }
    rescan();
    // SetUp named .ogg files. The tones made above are .wav, so the tables have to be pointed at
    // them.
    strcpy(Ranks[1].promotion_voice_base, "promo.wav");
    strcpy(Medals[5].voice_file, "ace.wav");
    Player->stats.mission_promotion = 1;
    Player->stats.mission_badge = 5;
    Player->stats.medal_counts[5] = 1;
    // Fills the mission's debriefing to its last slot. The two award stages then come on top,
    // which makes this the longest list the screen has to hold.
    for (int i = 0; i < MAX_DEBRIEF_STAGES; i++) {
        add_debrief_stage("Stage.", true, "v.wav");
    }
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_num_stages, MAX_DEBRIEF_STAGES + 2);
    EXPECT_STREQ(Debrief_stages[0]->voice, "9_promo.wav");
    EXPECT_STREQ(Debrief_stages[1]->voice, "9_ace.wav");
    for (int i = 0; i < Debrief_num_stages; i++) {
        // Each stage needs a voice handle of its own, so the handle array must have room for two
        // more than the mission can have.
        EXPECT_GE(Debrief_voices[i], 0) << i;
    }
    // The screen is left first, because it still holds the open voices when the sound system is
    // shut down.
    leave_to(GS_STATE_MAIN_MENU);
    audio_stream_shutdown();
}

// ---------------------------------------------------------------------------
// Voice names

TEST_F(DebriefTest, VoiceNamesWithAndWithoutTheirPersonaFiles)
{
    load_campaign(false);
    // Persona 3 makes "3_" the first prefix tried.
    Campaign.missions[Campaign.current_mission].debrief_persona_index = 3;
    // The name is chosen by whether the file exists, so one byte of content is enough.
    write_game_file("data/voice/debriefing/3_found.ogg", "x");
    // plain decides what happens when the persona's file is missing: 1 gives the bare name, 0 puts
    // "9_" in front. When the file exists both give "3_found.ogg". A name too long for its prefix
    // comes out empty and is not cut.
    struct Case {
        const char *name;
        int plain;
        const char *want;
    } cases[] = {
        {"found.ogg", 0, "3_found.ogg"},
        {"found.ogg", 1, "3_found.ogg"},
        {"absent.ogg", 1, "absent.ogg"},
        {"absent.ogg", 0, "9_absent.ogg"},
        // 31 characters: fits plain, not with "9_" in front.
        {"abcdefghijklmnopqrstuvwxyz1.ogg", 1, "abcdefghijklmnopqrstuvwxyz1.ogg"},
        {"abcdefghijklmnopqrstuvwxyz1.ogg", 0, ""},
    };
    for (const Case &c : cases) {
        char out[BRIEF_VOICE_LENGTH];
        // Filled with 'z' so that an output left untouched, or without its ending zero, cannot
        // pass as a right answer.
        memset(out, 'z', sizeof(out));
        debrief_voice_file_name(out, c.name, c.plain);
        EXPECT_STREQ(out, c.want) << c.name << " " << c.plain;
    }
    // Without a persona the plain rules hold.
    Campaign.missions[Campaign.current_mission].debrief_persona_index = 0;
    char out[BRIEF_VOICE_LENGTH];
    debrief_voice_file_name(out, "found.ogg", 0);
    // "3_found.ogg" still exists, yet with persona 0 it is not considered.
    EXPECT_STREQ(out, "9_found.ogg");
}

// Voice timing on the test clock: the first voice 1200 ms after the first
// entry, each further one 400 ms after the previous ended; the pause holds
// the playing voice.
TEST_F(DebriefTest, VoicesStartAfterTheFirstEntryAndFollowEachOtherAfterAGap)
{
    std::filesystem::create_directories(game() + "/data/voice/debriefing");
    sndtest::sox_tone(game() + "/data/voice/debriefing/first.wav", 22050, 1, 16, 0.3);
    sndtest::sox_tone(game() + "/data/voice/debriefing/second.wav", 22050, 1, 16, 0.3);
    rescan();
    add_debrief_stage("First.", true, "first.wav");
    add_debrief_stage("Second.", true, "second.wav");
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Debrief_num_stages, 2);
    const int first = Debrief_voices[0], second = Debrief_voices[1];
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);

    // Frames of 100 ms; the first frame enters the debriefing tab.
    auto until = [this](const std::function<bool()> &pred, int max_frames) {
        // Gives the number of the frame on which pred first held, counted from 1, or -1 when the
        // frames run out.
        for (int i = 1; i <= max_frames; i++) {
            step(uitest::wait(100));
            if (pred()) {
                return i;
            }
        }
        return -1;
    };
    const int started = until([first]() { return audio_stream_is_playing(first) != 0; }, 30);
    ASSERT_GT(started, 0);
    // One frame is taken off because the first one starts the clock: 1200 ms puts the voice on
    // frame 13, or on 14 at the latest.
    EXPECT_GE((started - 1) * 100, DEBRIEF_FIRST_VOICE_DELAY_MS);
    EXPECT_LE((started - 1) * 100, DEBRIEF_FIRST_VOICE_DELAY_MS + 100);
    // One voice at a time: the second must not start alongside the first.
    EXPECT_FALSE(audio_stream_is_playing(second));

    // The first ends (in real time); the second follows the gap later.
    for (int i = 0; i < 1000 && audio_stream_is_playing(first); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(audio_stream_is_playing(first));
    // The first of these frames notices that the voice has ended and starts the gap, so 400 ms
    // later is frame 5, or 6 at the latest.
    const int followed = until([second]() { return audio_stream_is_playing(second) != 0; }, 30);
    ASSERT_GT(followed, 0);
    EXPECT_GE((followed - 1) * 100, DEBRIEF_VOICE_GAP_MS);
    EXPECT_LE((followed - 1) * 100, DEBRIEF_VOICE_GAP_MS + 100);

    // Paused, the voice holds; a second pause changes nothing; unpaused it
    // goes on.
    debrief_pause_voice();
    debrief_pause_voice();
    EXPECT_FALSE(audio_stream_is_playing(second));
    debrief_unpause_voice();
    EXPECT_TRUE(audio_stream_is_playing(second));
    leave_to(GS_STATE_MAIN_MENU);
    // Comes after the screen is left, as leaving closes the voices it had opened.
    audio_stream_shutdown();
}

// ---------------------------------------------------------------------------
// Our data

TEST_F(DebriefTest, TheBundledDataHasTheAwardPicturesAndTheMissionsVoice)
{
    const std::string dir = std::string(TEST_BINARY_DIR) + "/data/";
    // Each picture has to exist twice, once under its plain name and once with "2_" in front.
    for (const char *prefix : {"", "2_"}) {
        std::vector<std::string> names = {"DebriefSingle", "DebriefMulti", "Debrief-m", "PleaseWait", "DebriefAward",
                                          "DebriefWings00", "DebriefWings01", "DebriefCrest"};
        for (int r = 1; r <= 10; r++) {
            char n[32];
            // "%.2d" pads to two digits, so rank 1 is "DebriefRank01" and rank 10 "DebriefRank10".
            snprintf(n, sizeof(n), "DebriefRank%.2d", r);
            names.push_back(n);
        }
        for (int b = 1; b <= 3; b++) {
            char n[32];
            snprintf(n, sizeof(n), "DebriefBadge%.2d", b);
            names.push_back(n);
        }
        for (int m = 0; m < 17; m++) {
            // The wings medal has no picture under its own number; the two Wings files in the list
            // above serve for it.
            if (m != DEBRIEF_WINGS_MEDAL) {
                char n[32];
                snprintf(n, sizeof(n), "DebriefMedal%.2d", m);
                names.push_back(n);
            }
        }
        for (const std::string &n : names) {
            EXPECT_TRUE(testutil::file_exists(dir + "interface/" + prefix + n + ".pcx")) << prefix << n;
        }
    }
    EXPECT_TRUE(testutil::file_exists(dir + "voice/debriefing/picket_debrief1.ogg"));
    const std::string mission = testutil::read_file(dir + "missions/sm-picket.cv2");
    // The mission must name the very file checked above, or the voice would ship without being
    // played.
    EXPECT_NE(mission.find("$Voice: picket_debrief1.ogg"), std::string::npos);
}

// ---------------------------------------------------------------------------
// "traitor.tbl"

TEST_F(DebriefTest, ATraitorSeesTheFirstTraitorStageOnlyAndCannotAccept)
{
    std::string table = TRAITOR_TBL;
    // The text replaced is 14 characters long, so the count becomes 3 and the rest of the table
    // stays as it was. With more than one stage the test can tell "the first" from "all".
    table.replace(table.find("$Num stages: 1"), 14, "$Num stages: 3");
    write_game_file("data/tables/traitor.tbl", table);
    load_campaign(false);
    add_debrief_stage("The mission's own stage.");
    const int saved_traitor = Iff_traitor;
    Iff_traitor = 2;
    // The player counts as a traitor when his ship's team is the traitor team, so both are set to
    // 2.
    Ships[0].team = 2;
    Player_ship = &Ships[0];
    fly_mission();
    // Taken after the flight, so it is the pilot's score before the debriefing has touched it.
    const int score_before = Player->stats.score;
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Traitor_parsed, 1);
    EXPECT_EQ(Traitor_debriefing.num_stages, 3);
    EXPECT_EQ(Debrief_turned_traitor, 1);
    // One stage in all: the mission's own is not shown, nor are the second and third of the table.
    ASSERT_EQ(Debrief_num_stages, 1);
    EXPECT_STREQ(Debrief_stages[0]->text, "You fired on your own side.");
    EXPECT_STREQ(Debrief_stages[0]->voice, "traitor.ogg");
    EXPECT_STREQ(Debrief_stages[0]->recommendation_text, "Find another line of work.");
    // The mission's numbers were cleared: nothing to fold in.
    EXPECT_EQ(Player->stats.score, score_before);
    // Accept is refused; "Return to Debriefing" stays.
    step_answering(techtest::ctrl_key(SDLK_RETURN), SDLK_d);
    EXPECT_TRUE(take_events().empty());
    // Escape leaves at once here, with no question, although a campaign is loaded.
    step(uitest::key_in(SDLK_ESCAPE));
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
    leave_to(GS_STATE_MAIN_MENU);
    EXPECT_EQ(Player->stats.score, score_before);

    // The table is read once per run.
    write_game_file("data/tables/traitor.tbl", "garbage");
    enter_from(GS_STATE_GAME_PLAY);
    // The garbage was not read: the first parse still stands and Traitor_parsed keeps it from
    // being repeated.
    EXPECT_STREQ(Debrief_stages[0]->text, "You fired on your own side.");
    leave_to(GS_STATE_MAIN_MENU);
    // These are globals. Without putting them back, later tests would debrief a traitor too.
    Player_ship = nullptr;
    Ships[0].team = 0;
    Iff_traitor = saved_traitor;
}

TEST_F(DebriefTest, TheBundledTraitorTableReads)
{
    // Copies the table from the source tree into the test's game folder, so the real data goes
    // through the parser.
    write_game_file("data/tables/traitor.tbl",
                    testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/traitor.tbl"));
    debrief_traitor_init();
    EXPECT_EQ(Traitor_parsed, 1);
    EXPECT_EQ(Traitor_debriefing.num_stages, 1);
    ASSERT_NE(Traitor_debriefing.stages[0].text, nullptr);
    EXPECT_NE(std::string(Traitor_debriefing.stages[0].text).find("own fleet"), std::string::npos);
    // The stage's condition has to be true, or a traitor would be shown no stage at all.
    EXPECT_EQ(sexp_eval(Traitor_debriefing.stages[0].formula), 1);
}

TEST_F(DebriefTest, AMissingOrBrokenTraitorTableIsFatal)
{
    const std::string path = game() + "/data/tables/traitor.tbl";
    // The null pointer stands for a missing file and needs the cast, since both entries of the
    // list must have the same type.
    for (const char *contents : {(const char *)nullptr, "#Debriefing_info\n$Formula: ( true )\n"}) {
        SCOPED_TRACE(contents ? "broken" : "missing");
        std::filesystem::remove(path);
        if (contents) {
            testutil::write_file(path, contents);
        }
        rescan();
        // The failure ends the process with status 1, so it has to happen in a child. The child
        // also keeps the parsed flag out of this process.
        const testutil::ChildResult r = testutil::run_in_child([] {
            Cmdline_noparseerrors = 1;
            debrief_traitor_init();
        });
        EXPECT_EQ(r.exit_status, 1);
        // Missing and broken tables end in the same message. The code after it is left open.
        EXPECT_NE(r.err.find("Unable to parse traitor.tbl!  Code = "), std::string::npos) << r.err;
    }
}

// ---------------------------------------------------------------------------
// Multiplayer: the statistics store with the online tracker, the chat box


int le32_at(const std::vector<uint8_t> &bytes, size_t at)
{
    // Too few bytes give a value that no expected session or checksum in these tests has, so a
    // short message fails the comparison without being read past its end.
    if (bytes.size() < at + 4) {
        return INT32_MIN;
    }
    // Lowest byte first: 07 00 00 00 is 7.
    return (int)((uint)bytes[at] | (uint)bytes[at + 1] << 8 | (uint)bytes[at + 2] << 16 | (uint)bytes[at + 3] << 24);
}

std::string text_at(const std::vector<uint8_t> &bytes, size_t at, size_t room)
{
    std::string out;
    // Stops at the first zero byte, at the end of the field or at the end of the message,
    // whichever comes first. A field filled to its last byte needs no ending zero.
    for (size_t i = at; i < at + room && i < bytes.size() && bytes[i]; i++) {
        out += (char)bytes[i];
    }
    return out;
}

// What the tracker was asked, in order, read from the messages it received:
// "check <file> <crc>", "update <session> <callsign> <login>", "login
// <name>", "pilot <session> <callsign> <create>".
std::vector<std::string> tracker_requests(const trackertest::Server &tracker)
{
    std::vector<std::string> out;
    for (const trackertest::Event &e : tracker.events()) {
        // The events tell of more than incoming messages, so everything but those is passed over.
        if (e.kind != "recv") {
            continue;
        }
        const std::vector<uint8_t> &b = e.bytes;
        switch (e.id) {
        case 15:
            // The mission's name sits at byte 4 in a field of 60, which puts the checksum at 64.
            out.push_back("check " + text_at(b, 4, 60) + " " + std::to_string((uint)le32_at(b, 64)));
            break;
        case 20:
            // The session number is at 4 and the callsign at 8 in 65 bytes, so the login follows
            // at 73.
            out.push_back("update " + std::to_string(le32_at(b, 4)) + " " + text_at(b, 8, 65) + " " +
                          text_at(b, 73, 65));
            break;
        case 4:
            out.push_back("login " + text_at(b, 4, 65));
            break;
        case 7:
            // The table list: the validation's, asked once when "tvalid.cfg"
            // is missing.
            break;
        case 21:
            // Laid out like the update, with a single byte at 73. A message too short to have it
            // gives -1.
            out.push_back("pilot " + std::to_string(le32_at(b, 4)) + " " + text_at(b, 8, 65) + " " +
                          std::to_string(b.size() > 73 ? b[73] : -1));
            break;
        default:
            // An id not foreseen here still goes on the list, so an extra request makes the
            // comparison fail and cannot slip through.
            out.push_back("id " + std::to_string(e.id));
        }
    }
    return out;
}

// Every road through the store against the tracker test server: what the
// tracker is asked, the lines the player reads in the chat box and the
// stored flag and session left behind.
TEST_F(DebriefMultiTest, TheStatisticsAreStoredWithTheTrackerOnlyWhenTheGameCountsAndTheChatSaysWhatBecameOfThem)
{
    const std::string accepted = "<stats have been accepted>";
    const std::string tossed = "<stats have been tossed>";
    // The tracker is asked about the mission by name and checksum, so the expected line is built
    // from the same checksum.
    const std::string check = "check drill.cv2 " + std::to_string(mission_crc());
    const std::string update7 = "update 7 Wren wren_login";
    const std::string update9 = "update 9 Wren wren_login";
    const std::string login = "login wren_login";
    struct Case {
        const char *name;
        // Tells the tracker test server what to answer to each kind of request.
        std::string script;
        // Spoils one thing the store depends on, or nothing when the script alone makes the case.
        std::function<void()> set_up;
        std::vector<std::string> requests;
        std::vector<std::string> chat;
        int stored;
        // 9 after a login that was accepted again, 7 where the old session was kept.
        int session_after;
    };
    // The first seven cases stop before an update is sent. In "login again, then accepted" the
    // update under session 7 is answered with 2, the login brings session 9, the update goes out
    // again under 9, and so does the pilot request.
    const std::vector<Case> cases = {
        {"tracker off", "check 1\n", [] { tracker_enabled = 0; }, {}, {tossed}, 0, 7},
        {"socket not connected", "check 1\n", [] { tracker_socket.Close(); }, {}, {tossed}, 0, 7},
        {"the tracker went during the check", "after-recv 15 close\n", [] {}, {check}, {tossed}, 0, 7},
        {"no verdict in time", "no-reply 15\n", [] {}, {check}, {tossed}, 0, 7},
        {"mission not valid", "check 0\n", [] {}, {check}, {tossed}, 0, 7},
        {"only one player", "check 1\n", [this] { net_.players = 1; }, {check}, {tossed}, 0, 7},
        {"tables not valid", "check 1\n", [] { Modular_tables_loaded = 1; }, {check}, {tossed}, 0, 7},
        {"accepted", "check 1\nupdate 0\npilot 1\n", [] {}, {check, update7, "pilot 7 Wren 1"}, {accepted}, 1, 7},
        {"invalid pilot", "check 1\nupdate 1\npilot 1\n", [] {}, {check, update7, "pilot 7 Wren 1"},
         {tossed, "WARNING: Your pilot was invalid, this is a serious error, possible data corruption"}, 0, 7},
        {"login again, then accepted", "check 1\nupdate 2\nupdate 0\nlogin accept 9\npilot 1\n", [] {},
         {check, update7, login, update9, "pilot 9 Wren 1"}, {accepted}, 1, 9},
        {"login again fails", "check 1\nupdate 2\nlogin refuse\npilot 1\n", [] {},
         {check, update7, login, "pilot 7 Wren 1"}, {tossed}, 0, 7},
        {"login again, then invalid", "check 1\nupdate 2\nupdate 1\nlogin accept 9\npilot 1\n", [] {},
         {check, update7, login, update9, "pilot 9 Wren 1"}, {tossed}, 0, 9},
        {"no reply in time", "check 1\nno-reply 20\npilot 1\n", [] {}, {check, update7, "pilot 7 Wren 1"},
         {"<Did not receive response from server within timeout period>", "<Your stats may not have been stored>",
          "<This is not a critical error>"},
         1, 7},
        {"a reply of no known kind", "check 1\nupdate 5\npilot 1\n", [] {}, {check, update7, "pilot 7 Wren 1"},
         {"Unknown Stats Store Request Reply"}, -1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        trackertest::Server tracker(c.script);
        ASSERT_NE(tracker.port(), 0);
        ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
        tracker_enabled = 1;
        tracker_session_id = 7;
        // Waits that time out take a second, not the game's fifteen.
        tracker_timeout_override_s = 1;
        // Starts at -1, a value none of the verdicts writes, so the unknown reply can be seen to
        // leave the flag alone.
        Tracker_stats_stored = -1;
        Modular_tables_loaded = 0;
        net_.reset();
        net_.players = 2;
        // Runs after the defaults above, as it overrides them: a closed socket, one player,
        // changed tables.
        c.set_up();
        const int hud_lines_before = scrollback_line_count();
        enter_from(GS_STATE_GAME_PLAY);
        // No frame has been run yet: the whole exchange with the tracker takes place during the
        // entry.
        EXPECT_EQ(tracker_requests(tracker), c.requests) << tracker.record_text();
        EXPECT_EQ(net_.chat_lines(), c.chat);
        EXPECT_EQ(scrollback_line_count(), hud_lines_before) << "the debriefing is no flight";
        EXPECT_EQ(Tracker_stats_stored, c.stored);
        EXPECT_EQ(tracker_session_id, c.session_after);
        // The debriefing goes on whatever the tracker said.
        EXPECT_EQ(Debrief_inited, 1);
        leave_to(GS_STATE_MAIN_MENU);
        // The next case starts a server on a port of its own, so the connection is not carried
        // over.
        tracker_socket.Close();
    }
}

TEST_F(DebriefMultiTest, ASinglePlayerDebriefingNeitherTalksToTheTrackerNorOpensAChatBox)
{
    // The script would accept everything. The empty lists below therefore mean that nothing was
    // asked, not that nothing answered.
    trackertest::Server tracker("check 1\nupdate 0\n");
    ASSERT_NE(tracker.port(), 0);
    ASSERT_TRUE(tracker_socket.OpenConnection("127.0.0.1", (ushort)tracker.port()));
    tracker_enabled = 1;
    game_mode = GM_NORMAL;
    local_net_player = nullptr;
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(net_.calls(), std::vector<std::string>{});
    EXPECT_EQ(tracker_requests(tracker), std::vector<std::string>{});
    EXPECT_EQ(Tracker_stats_stored, -1);
}

// The debriefing holds the small chat box with its buttons: a line typed
// there is sent and shows in the box the screen draws; leaving closes it.
TEST_F(DebriefMultiTest, TheChatBoxOpensInTheBriefingsLayoutAndShowsWhatIsTyped)
{
    enter_from(GS_STATE_GAME_PLAY);
    ASSERT_EQ(Chatbox.open, 1);
    EXPECT_EQ(Chatbox.flags, 25);
    EXPECT_EQ(Chatbox.layout.visible_lines, 7);
    // One key a frame, with Return sending the line.
    for (SDLKey k : {SDLK_h, SDLK_i, SDLK_RETURN}) {
        step(uitest::key_in(k));
    }
    // The typed line stands under the one the statistics store wrote as the
    // screen opened.
    bool verdict_shown = false, shown = false;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        // The two lines stand in the same column, at 13 and 23, so the typed one is a row of 10
        // below the verdict.
        verdict_shown = verdict_shown || (t.text == "<stats have been tossed>" && t.x == 214 && t.y == 13);
        shown = shown || (t.text == "Wren: hi" && t.x == 214 && t.y == 23);
    }
    EXPECT_TRUE(verdict_shown);
    EXPECT_TRUE(shown);
    // The history keeps what was typed, without the callsign that the box shows in front.
    EXPECT_STREQ(Chatbox.history[0], "hi");
    EXPECT_EQ(Debrief_inited, 1) << "the typed keys were the chat box's";
    leave_to(GS_STATE_MAIN_MENU);
    EXPECT_EQ(Chatbox.open, 0);
}

// A client waits for the server's stage list with "Please Wait"; the list
// names stages of the local team's debriefing by index, and an index that
// names none (negative, or past the stages) is left out.
TEST_F(DebriefMultiTest, AClientWaitsForTheServersStagesAndTakesOnlyThoseThatExist)
{
    // Connected, but with neither the server nor the host flag: that makes the local player a
    // client.
    net_players[0].flags = NPF_CONNECTED;
    add_debrief_stage("Zero.");
    add_debrief_stage("One.");
    add_debrief_stage("Two.");
    enter_from(GS_STATE_GAME_PLAY);
    // The stages are loaded and their conditions true, yet a client shows none until the server
    // has named them.
    EXPECT_EQ(Debrief_num_stages, 0);
    bool waiting = false;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        waiting = waiting || t.text == "Please Wait";
    }
    EXPECT_TRUE(waiting);
    EXPECT_EQ(Debrief_num_text_lines, 0);

    // Three stages exist, so 2 and 0 are taken while -1, 3 and 40 are left out. The server's order
    // is kept, which puts "Two." first.
    const int indices[] = {2, -1, 3, 40, 0};
    debrief_set_multi_clients_stages(5, indices);
    ASSERT_EQ(Debrief_num_stages, 2);
    EXPECT_STREQ(Debrief_stages[0]->text, "Two.");
    EXPECT_STREQ(Debrief_stages[1]->text, "Zero.");
    // Taking the list in does not open the voices. That waits for the next frame of the screen.
    EXPECT_EQ(Debrief_voices_opened, 0);
    step(uitest::wait(10));
    EXPECT_EQ(Debrief_voices_opened, 1);
    // A second frame is needed for the text, one after the voices were opened.
    step(uitest::wait(10));
    EXPECT_EQ(lines(), (std::vector<std::string>{"Two.", "", "Zero."}));

    // A count below one: no stages, but they have come.
    debrief_set_multi_clients_stages(0, indices);
    EXPECT_EQ(Debrief_num_stages, 0);
    EXPECT_EQ(Debrief_stages_received, 1);
    // A negative count is taken as zero; the indices are not read.
    debrief_set_multi_clients_stages(-3, indices);
    EXPECT_EQ(Debrief_num_stages, 0);
}

// The server's debriefing opens first and sends the list at once: a list
// that reaches the client while it still leaves the mission is the one its
// debriefing shows, with no wait; the next debriefing waits again.
TEST_F(DebriefMultiTest, AStageListThatComesBeforeTheClientsDebriefingIsTheOneItShows)
{
    net_players[0].flags = NPF_CONNECTED;
    add_debrief_stage("Zero.");
    add_debrief_stage("One.");
    add_debrief_stage("Two.");
    // 7 names no stage and is dropped here as well, so the early list goes through the same check
    // as a late one.
    const int indices[] = {1, 7, 0};
    debrief_set_multi_clients_stages(3, indices);
    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Debrief_stages_received, 1);
    ASSERT_EQ(Debrief_num_stages, 2);
    // The entry has kept the list that was there before it, where a usual entry begins with none.
    EXPECT_STREQ(Debrief_stages[0]->text, "One.");
    EXPECT_STREQ(Debrief_stages[1]->text, "Zero.");
    bool waiting = false;
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([&]() { step(uitest::wait(10)); })) {
        waiting = waiting || t.text == "Please Wait";
    }
    EXPECT_FALSE(waiting);
    step(uitest::wait(10));
    EXPECT_EQ(lines(), (std::vector<std::string>{"One.", "", "Zero."}));
    leave_to(GS_STATE_MAIN_MENU);

    enter_from(GS_STATE_GAME_PLAY);
    EXPECT_EQ(Debrief_stages_received, 0);
    EXPECT_EQ(Debrief_num_stages, 0);
    leave_to(GS_STATE_MAIN_MENU);
}

// Escape on the client's waiting frame asks whether to quit the game, and
// only a yes leaves it.
TEST_F(DebriefMultiTest, EscapeWhileWaitingForTheStagesAsksBeforeLeaving)
{
    // "No" comes first, while a quit that wrongly went through would still show on the flag.
    for (SDLKey answer : {SDLK_n, SDLK_y}) {
        SCOPED_TRACE(answer == SDLK_y ? "yes" : "no");
        net_players[0].flags = NPF_CONNECTED;
        enter_from(GS_STATE_GAME_PLAY);
        // Clears what the entry itself recorded, so the count below is about Escape alone.
        net_.clear();
        // The main loop polls the system before each frame of the state.
        run({uitest::key_in(answer)}, [&]() {
            frame(
                []() {
                    // The system's events are taken in before the frame, so the Escape is there
                    // when the screen looks for it.
                    os_poll();
                    debrief_do_frame(0.01f);
                },
                uitest::key_in(SDLK_ESCAPE));
        });
        EXPECT_EQ(net_.count("request_quit 2 -1 -1 -1"), 1);
        // The local player's connected flag shows the outcome: kept after "no", dropped after
        // "yes".
        EXPECT_EQ((net_players[0].flags & NPF_CONNECTED) != 0, answer == SDLK_n);
        // The question is settled either way. One left pending would hold up the next attempt.
        EXPECT_EQ(multi_quit_pending(), 0);
        leave_to(GS_STATE_MAIN_MENU);
    }
}

// The server evaluates each team's stages and sends the lists to its
// clients; in a campaign they get the campaign's mission status first.
TEST_F(DebriefMultiTest, TheServerSendsTheCampaignStatusBeforeTheStageListsInACampaign)
{
    // The middle stage's condition is false, so the list has to skip index 1 and not number the
    // shown stages afresh.
    add_debrief_stage("Shown first.");
    add_debrief_stage("Not shown.", false);
    add_debrief_stage("Shown second.");
    const int saved_teams = Num_teams;
    Num_teams = 1;
    net_players[1] = net_player();
    net_players[1].flags = NPF_CONNECTED;
    // A number of its own, so each packet can be checked to have gone to this client.
    net_players[1].reliable_socket = 11;
    // DEBRIEF_STAGE: one team of two stages, 0 and 2.
    const std::vector<ubyte> stages = {0xEA, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    for (bool campaign : {false, true}) {
        SCOPED_TRACE(campaign ? "campaign" : "single mission");
        if (campaign) {
            load_campaign(false);
        }
        game_mode = GM_MULTIPLAYER | (campaign ? GM_CAMPAIGN_MODE : 0);
        net_.clear();
        testutil::RecordingTransport transport;
        debrief_multi_server_stages();
        // Messages gather in send buffers, so without the flush the transport would have nothing
        // to show yet.
        multi_flush_send_buffers();
        std::vector<ubyte> sent;
        for (const testutil::RecordingTransport::Sent &p : transport.sent()) {
            EXPECT_EQ(p.socket, 11);
            sent.insert(sent.end(), p.bytes.begin(), p.bytes.end());
        }
        ASSERT_GE(sent.size(), stages.size());
        // The message is 13 bytes: 0xEA, then three 32-bit numbers, lowest byte first. They are
        // the count 2 and the indices 0 and 2. The end of the stream is compared, since in a
        // campaign other bytes come before it.
        EXPECT_EQ(std::vector<ubyte>(sent.end() - (long)stages.size(), sent.end()), stages);
        if (campaign) {
            EXPECT_EQ(net_.calls(), std::vector<std::string>{"campaign_results"});
            EXPECT_GT(sent.size(), stages.size()) << "the campaign's status comes first";
        } else {
            EXPECT_EQ(sent, stages);
            EXPECT_EQ(net_.calls(), std::vector<std::string>{});
        }
    }
    net_players[1] = net_player();
    Num_teams = saved_teams;
}

}  // namespace

namespace {

// The player list marks each player with one of the multiplayer screens'
// shared icons: without teams only a player who has chosen (accept or
// replay) is marked; in a team game every player shows his team, the
// highlighted variant once he has chosen and it exists. A temporary
// observer gets no mark.
TEST_F(DebriefMultiTest, ThePlayerListMarksTeamsAndChoicesWithTheSharedIcons)
{
    const char *const icon_files[] = {"DotRed",  "DotGreen", "OvalGreen",  "OvalGreen01",   "OvalRed",   "OvalRed01",
                                      "mp_coop", "mp_teams", "mp_furball", "icon-brontell", "icon-valid"};
    for (const char *name : icon_files) {
        // Leaving this one out makes the set incomplete, which tests the fallback to the plain
        // icon further down.
        if (std::string(name) != "OvalRed01") {  // left out: the plain red icon stands in
            ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/interface/" + name + ".pcx", 11, 11, "#30c030"));
        }
    }
    rescan();
    multi_common_load_icons();
    for (int i = 0; i < MULTI_NUM_COMMON_ICONS; i++) {
        // A missing picture leaves -1 in its own slot and does not keep the others from loading.
        EXPECT_EQ(Multi_common_icons[i] >= 0, i != MICON_TEAM1_SELECT) << i;
    }
    enter_from(GS_STATE_GAME_PLAY);

    // Keeps Players 1 to 4, which are overwritten below. Element i - 1 belongs to player i when
    // they are put back.
    std::vector<player> saved(Players + 1, Players + 5);
    struct Row {
        const char *callsign;
        uint flags;
        int state;
        int team;
    };
    const uint c = NPF_CONNECTED;
    const Row rows[] = {
        {"Finch", c, NETPLAYER_STATE_DEBRIEF_ACCEPT, 0},
        {"Heron", c, NETPLAYER_STATE_IN_MISSION, 1},
        {"Ibis", c, NETPLAYER_STATE_DEBRIEF_REPLAY, 1},
        {"Jay", c | NPF_OBSERVER, NETPLAYER_STATE_DEBRIEF_ACCEPT, 0},
    };
    // Entry 0 is the local player, so row i goes to player i + 1, and the list has five rows with
    // him at the top.
    for (int i = 0; i < 4; i++) {
        strcpy(Players[i + 1].callsign, rows[i].callsign);
        net_players[i + 1] = net_player();
        net_players[i + 1].flags = rows[i].flags;
        net_players[i + 1].state = rows[i].state;
        net_players[i + 1].team = rows[i].team;
        net_players[i + 1].pilot = &Players[i + 1];
    }
    net_players[0].state = NETPLAYER_STATE_IN_MISSION;
    net_players[0].team = 0;
    // The list is rebuilt by hand, as the players were changed after the screen had opened.
    debrief_multi_list_rebuild();
    ASSERT_EQ(Debrief_num_players, 5);

    // The icons drawn, each as "handle index@x,y", and where each callsign went.
    auto draw = [](std::vector<std::string> &icons, std::vector<std::pair<int, int>> &names) {
        const int saved_mode = gr_screen.mode;
        // The mode is switched for the length of the draw so that the bitmap calls reach the
        // recorder, and put back before the calls are read.
        gr_screen.mode = GR_OPENGL;
        recording_renderer::clear();
        debrief_multi_list_draw();
        gr_screen.mode = saved_mode;
        int handle = -1;
        for (const recorded_call &call : recording_renderer::calls()) {
            // The bitmap is set in one call and drawn in a later one, so the last handle seen
            // belongs to the next polygon.
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                handle = (int)call.args[0];
            } else if (call.name == "gf_textured_polygon" && !call.verts.empty()) {
                // Stays -1 for a picture that is none of the shared icons, and so matches no
                // expected entry.
                int index = -1;
                for (int i = 0; i < MULTI_NUM_COMMON_ICONS; i++) {
                    if (Multi_common_icons[i] == handle) {
                        index = i;
                    }
                }
                icons.push_back(std::to_string(index) + "@" + std::to_string((int)lroundf(call.verts[0].sx)) + "," +
                                std::to_string((int)lroundf(call.verts[0].sy)));
            } else if (call.name == "gf_string") {
                names.emplace_back((int)call.args[0], (int)call.args[1]);
            }
        }
    };
    for (bool teams : {false, true}) {
        SCOPED_TRACE(teams ? "team game" : "no teams");
        netgame.type_flags = teams ? 0x4 : 0;
        std::vector<std::string> icons;
        std::vector<std::pair<int, int>> names;
        draw(icons, names);
        // An ASSERT, because the positions below are looked up by row and need all five.
        ASSERT_EQ(names.size(), 5u);
        // Icons sit 16 left of the callsign and 2 above it.
        auto at = [&names](int icon, int row) {
            return std::to_string(icon) + "@" + std::to_string(names[row].first - 16) + "," +
                   std::to_string(names[row].second - 2);
        };
        if (!teams) {
            // Without teams the mark says "has chosen" and nothing else, so row 3 gets the same
            // icon as row 1 although he is on team 1. Row 4 has accepted too, but is an observer.
            EXPECT_EQ(icons, (std::vector<std::string>{at(MICON_TEAM0_SELECT, 1), at(MICON_TEAM0_SELECT, 3)}));
        } else {
            // Row 1 has chosen and gets the highlighted icon. Row 3 has chosen as well, but his
            // team's highlighted icon was left out, so he gets the plain one, just like row 2, who
            // has not chosen.
            EXPECT_EQ(icons, (std::vector<std::string>{at(MICON_TEAM0, 0), at(MICON_TEAM0_SELECT, 1),
                                                       at(MICON_TEAM1, 2), at(MICON_TEAM1, 3)}));
        }
    }
    bool observer_named = false;
    // The observer has no icon and is told apart by the "(O)" behind his name.
    for (const uitest::DrawnText &t : uitest::texts_drawn_by([]() { debrief_multi_list_draw(); })) {
        observer_named = observer_named || t.text == "Jay(O)";
    }
    EXPECT_TRUE(observer_named);

    // Unloading frees every icon; nothing is drawn without them.
    multi_common_unload_icons();
    for (int h : Multi_common_icons) {
        EXPECT_EQ(h, -1);
    }
    std::vector<std::string> icons;
    std::vector<std::pair<int, int>> names;
    draw(icons, names);
    // The names may still be drawn; what must not happen is a draw with a handle of -1.
    EXPECT_TRUE(icons.empty());

    // Gives the saved pilots back and empties the network slots that pointed at them.
    for (int i = 1; i < 5; i++) {
        net_players[i] = net_player();
        Players[i] = saved[i - 1];
    }
    netgame = netgame_info();
}

// The voice mark in the screen's corner: red while a request to talk is
// refused, green while recording, nothing otherwise.
TEST_F(DebriefMultiTest, TheVoiceMarkShowsARefusalAndARecording)
{
    // The first two shared icons are enough here: index 0 is the red dot, index 1 the green one.
    for (const char *name : {"DotRed", "DotGreen"}) {
        ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/interface/" + name + ".pcx", 11, 11, "#30c030"));
    }
    rescan();
    multi_common_load_icons();
    enter_from(GS_STATE_GAME_PLAY);
    multi_voice_init();
    const struct {
        const char *what;
        bool refused;
        bool recording;
        int icon;  // -1 none
    } cases[] = {
        {"idle", false, false, -1},
        {"refused", true, false, 0},
        {"recording", false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The refusal is a timer: one that still has a second to run counts as refused, -1 as no
        // refusal.
        Multi_voice.retry = c.refused ? timestamp(1000) : -1;
        Multi_voice.recording = c.recording ? 1 : 0;
        const int saved_mode = gr_screen.mode;
        gr_screen.mode = GR_OPENGL;
        recording_renderer::clear();
        debrief_do_frame(0.01f);
        gr_screen.mode = saved_mode;
        int handle = -1;
        std::vector<int> at_corner;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_set_bitmap" && !call.args.empty()) {
                handle = (int)call.args[0];
            } else if (call.name == "gf_textured_polygon" && !call.verts.empty() && lroundf(call.verts[0].sx) == 0 &&
                       lroundf(call.verts[0].sy) == 0) {
                for (int i : {0, 1}) {
                    if (handle == Multi_common_icons[i]) {
                        at_corner.push_back(i);
                    }
                }
            }
        }
        EXPECT_EQ(at_corner, c.icon < 0 ? std::vector<int>{} : std::vector<int>{c.icon});
    }
    // The last case leaves the recording flag set, so it is cleared before the voice system is
    // closed.
    Multi_voice.recording = 0;
    multi_voice_close();
    multi_common_unload_icons();
}

// A standalone server draws no screens and loads none of the icons.
// The host's Kick button kicks the player selected in the list: marked,
// banned by address, and removed by the network step four seconds later.
TEST_F(DebriefMultiTest, TheHostsKickButtonKicksAndBansTheSelectedPlayer)
{
    // The pilot's record is a global used by other tests; it is copied back at the end.
    const player saved_pilot = Players[1];
    std::strcpy(Players[1].callsign, "Finch");
    net_players[0].player_id = 100;
    net_players[1] = net_player();
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].player_id = 101;
    net_players[1].pilot = &Players[1];
    net_players[1].addr.type = NET_TCP;
    net_players[1].addr.addr[0] = 10;
    net_players[1].addr.addr[3] = 5;
    multi_ban_table_clear();

    // In multiplayer the chat box refreshes the screen's mouse record; it is
    // still to come, so the frames here do it.
    auto mouse_click = [this](int x, int y) {
        // A click is five frames: the mouse arrives, presses, stays, lets go and rests. Press and
        // release have to fall in different frames to count as one click.
        for (const Input &in : {uitest::at(x, y), uitest::press_at(x, y), uitest::at(x, y), uitest::release_at(x, y),
                                uitest::at(x, y)}) {
            frame(
                []() {
                    ui_mouse_process();
                    debrief_do_frame(0.01f);
                },
                in);
        }
    };
    enter_from(GS_STATE_GAME_PLAY);
    step(uitest::at(0, 0));
    const int h = gr_get_font_height();
    ASSERT_GT(h, 0);
    net_.clear();
    // The list starts at 280 with rows one font height apart. One and a half heights down is the
    // middle of the second row: with a height of 10 that is 295.
    mouse_click(430, 280 + h + h / 2);  // Finch, the list's second row
    EXPECT_FALSE(net_players[1].flags & NPF_KICKED) << "a selection only";
    mouse_click(520, 393);  // Kick
    // The mark and the ban come at once, while the player stays connected until the network step
    // removes him.
    EXPECT_TRUE(net_players[1].flags & NPF_KICKED);
    EXPECT_EQ(multi_ban_table_contains(&net_players[1].addr), 1);
    EXPECT_EQ(net_.chat_lines(), std::vector<std::string>{"<kicking Finch ...>"});

    // One millisecond past the four seconds. The clock is moved forward, so the test does not wait
    // in real time.
    timestamp_set_ticker(timestamp_now() + 4001);
    // The removal happens in this step, not in the screen's own frame.
    multi_kick_frame();
    EXPECT_FALSE(net_players[1].flags & NPF_CONNECTED);
    EXPECT_EQ(net_.chat_lines(),
              (std::vector<std::string>{"<kicking Finch ...>", "<Finch was kicked>", "<Finch has left>"}));

    // The ban would outlast the test and shut out a player with the same address later.
    multi_ban_table_clear();
    net_players[1] = net_player();
    Players[1] = saved_pilot;
}

TEST_F(DebriefMultiTest, AStandaloneServerLoadsNoSharedIcons)
{
    // The picture exists, so the -1 below come from the standalone setting and not from missing
    // art.
    ASSERT_TRUE(uitest::make_flat_pcx(game() + "/data/interface/DotRed.pcx", 11, 11, "#c03030"));
    rescan();
    const int saved = Cmdline_standalone;
    Cmdline_standalone = 1;
    multi_common_load_icons();
    for (int h : Multi_common_icons) {
        EXPECT_EQ(h, -1);
    }
    Cmdline_standalone = saved;
    // The same call with the setting put back does load the icon, which proves that the art was
    // there.
    multi_common_load_icons();
    EXPECT_GE(Multi_common_icons[0], 0);
    multi_common_unload_icons();
}

}  // namespace

namespace {

using namespace debrieftest;

// The multiplayer host's Accept in a campaign mission with a loop: after
// the statistics question he is asked about the optional mission, and a
// yes makes it the campaign's next mission. A client is asked neither.
TEST_F(DebriefMultiTest, TheHostsAcceptOffersTheCampaignsLoopAfterTheStatistics)
{
    // Mission 0 is m1, 1 is m2 on the main road, and 2 is m3, the loop.
    write_game_file("data/missions/loop.cc2",
                    "$Name: Loop Run\n$Type: single\n$Mission: m1.cv2\n+Formula: ( next-mission \"m2.cv2\" )\n"
                    "+Mission Loop:\n+Mission Loop Text:\nA side trip.\n$end_multi_text\n"
                    "+Formula: ( next-mission \"m3.cv2\" )\n$Mission: m2.cv2\n+Formula: ( end-of-campaign )\n"
                    "$Mission: m3.cv2\n+Formula: ( next-mission \"m2.cv2\" )\n#End\n");
    struct Case {
        const char *name;
        bool host;
        SDLKey loop_answer;
        // The questions in the order they come up; empty when none may appear.
        std::vector<std::string> asked;
        int next_mission;
        int loop_enabled;
    };
    // The statistics question must come first, as the script answers by order and not by text.
    const std::string stats_q = "(Continue Netgame)\nDo you wish to accept these stats?";
    const std::string loop_q = "A side trip.\n\n\nDo you want to play the optional mission?";
    const Case cases[] = {
        {"host takes the loop", true, SDLK_y, {stats_q, loop_q}, 2, 1},
        {"host declines it", true, SDLK_n, {stats_q, loop_q}, 1, 0},
        {"client", false, SDLK_y, {}, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mission_campaign_load("loop", Player, 0), 0);
        ASSERT_EQ(mission_campaign_advance(), 0);
        game_mode = GM_MULTIPLAYER | GM_CAMPAIGN_MODE;
        // The campaign's branches are evaluated where the mission ran.
        Campaign.next_mission = 1;
        Campaign.loop_mission = 2;
        // The host here is the server too; without both flags the local player is a client.
        net_players[0].flags = NPF_CONNECTED | (c.host ? NPF_SERVER | NPF_HOST : 0);
        add_debrief_stage("Done.");
        enter_from(GS_STATE_GAME_PLAY);
        if (c.host) {
            // Set once more after the entry, so that Accept finds m2 as the next mission and m3 as
            // the loop whatever the entry did to them.
            Campaign.next_mission = 1;
            Campaign.loop_mission = 2;
        } else {
            // A client's debriefing waits for the server's stages.
            const int first[] = {0};
            // One valid index is enough to end the client's wait, so that his Accept is acted on.
            debrief_set_multi_clients_stages(1, first);
            step(uitest::wait(10));
        }
        std::vector<std::string> asked;
        {
            // The first key answers the statistics question, the second the loop. The object lives
            // for this block, so it answers popups raised by the Accept and none raised while
            // leaving.
            testutil::PopupAnswers answers({SDLK_a, c.loop_answer});
            step(techtest::ctrl_key(SDLK_RETURN));
            for (const testutil::popup_seen &p : answers.seen()) {
                asked.push_back(p.text);
            }
            // The second popup is looked at only when there were two; the client's case has none.
            if (answers.count() == 2) {
                EXPECT_EQ(answers.seen()[1].choices, (std::vector<std::string>{"No", "Yes"}));
            }
        }
        EXPECT_EQ(asked, c.asked);
        // A yes puts the loop mission 2 in the place of the next one and enables the loop. A no
        // leaves mission 1 and the loop disabled, as for the client.
        EXPECT_EQ(Campaign.next_mission, c.next_mission);
        EXPECT_EQ(Campaign.loop_enabled, c.loop_enabled);
        // Host and client alike are marked as having accepted, whatever was answered about the
        // loop.
        EXPECT_EQ(local_net_player->state, NETPLAYER_STATE_DEBRIEF_ACCEPT);
        leave_to(GS_STATE_MAIN_MENU);
        // Clears what the host's or client's choice left behind, so the next case can accept
        // again.
        multi_debrief_level_reset();
        local_net_player->state = 0;
        // Empties the stage count of every team's debriefing, as the next case appends its stage
        // anew.
        for (debriefing &d : Debriefings) {
            d.num_stages = 0;
        }
        debriefs_free();
        mission_campaign_clear();
    }
}

}  // namespace
