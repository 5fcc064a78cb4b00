// Mission end, campaign, reward and tech-room operators through formulas read
// by the real reader and evaluated by the real evaluator, on a campaign file
// read from a temporary game tree ("m1.cv2", "m2.cv2", "m3.cv2"), with three
// ship classes, two weapon classes, two medals, two intelligence entries and
// the single-player pilot "Alpha".
#include "mission/campaign_fixture.h"
#include "sexp/sexp_action_fixture.h"
#include "sexp/sexp_eval_test_util.h"
#include "support/recording_transport.h"

#include "io/timer.h"
#include "missionui/redalert.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "parse/parse_test_util.h"
#include "starfield/starfield.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "supernova/supernova.h"
#include "supernova/supernova_internal.h"
#include "mission/missionmessage.h"

#include <cstring>
#include <string>
#include <vector>
#include "mission/missioncampaign_internal.h"

namespace {

using campaigntest::campaign_text;
using campaigntest::CampaignTest;
using campaigntest::mission_block;

// Declared ahead because the row type below takes the fixture by reference, while the fixture's
// own run_rows takes rows.
class SexpCampaignActions;
using W = SexpCampaignActions;

// One row: set-up on the fresh world, the formula (evaluated once, it must
// yield true) and the check of what it changed.
struct action_row {
    // May be null when the fresh world will do. Set-up and check are plain function pointers, so
    // the lambdas in the tables cannot capture; whatever they need comes through the fixture
    // reference or from globals.
    void (*setup)(W &w);
    const char *formula;
    void (*check)(W &w);
};

// Loads one three-mission campaign per test and resets the world between rows. The helpers are
// public because rows use them from outside: free set-up functions, lambdas that see the fixture
// as its base type, and the separate red-alert fixture, which reads the last event.
class SexpCampaignActions : public CampaignTest {
public:
    // The ship class, weapon class or intel entry flags of that name.
    static uint ship_flags(const char *name) { return Ship_classes[ship_class_lookup_by_name(name)].flags; }
    // The name has to exist, here and in the two lookups beside it, since the result indexes the
    // array directly.
    static uint weapon_flags(const char *name) { return Weapon_classes[weapon_class_lookup_by_name(name)].flags; }
    static int intel_flags(const char *name) { return Techroom_intel_entries[techroom_intel_find(name)].flags; }
    // Replaces the whole mode, so a multiplayer bit does not survive it.
    static void campaign_mode() { game_mode = GM_NORMAL | GM_CAMPAIGN_MODE; }
    // A multiplayer game: net players 0 (local) and 2 connected, 1 not.
    void multiplayer(bool host, int mission_type = 0)
    {
        // Assigned, not added to: a row that wants the campaign or standalone bit as well has to
        // set it after this call.
        game_mode = GM_MULTIPLAYER;
        Mission_info.game_type = mission_type;
        for (int i = 0; i < 3; i++) {
            net_players[i] = net_player();
            // Each net player gets a pilot record of its own with no medal yet (-1), so a check
            // can tell who received one.
            net_players[i].pilot = &Players[i];
            Players[i].stats.mission_medal = -1;
        }
        // Player 1 keeps the empty flags from the reset above and so counts as not connected,
        // which leaves a gap between two connected players.
        net_players[0].flags = NPF_CONNECTED | (host ? NPF_HOST : 0);
        net_players[2].flags = NPF_CONNECTED;
        local_net_player = &net_players[0];
    }

    // Opens the inherited recorder to the row lambdas, which could not reach a protected member
    // through the reference they are given.
    testutil::WarningRecorder &warned() { return warnings; }
    static int last_event() { return last_posted_event(); }

protected:
    void SetUp() override
    {
        CampaignTest::SetUp();
        prepare({{"run.cc2", campaign_text(mission_block("m1.cv2") + mission_block("m2.cv2") +
                                            mission_block("m3.cv2"))}});
        ASSERT_EQ(mission_campaign_load("run", Player, 0), 0);
        ASSERT_EQ(Campaign.num_missions, 3);
        // Must come before fresh(), which writes this saved pointer back into local_net_player.
        saved_local_ = local_net_player;
        fresh();
    }
    void TearDown() override
    {
        // Undoes what the last row did. It also fills the medal list again, so the medals are
        // emptied after it and not before.
        fresh();
        Medals.clear();
        Num_medals = 0;
        Placed_suns.clear();
        local_net_player = saved_local_;
        CampaignTest::TearDown();
    }

    // Everything a row may change, back to its start.
    void fresh()
    {
        game_mode = GM_NORMAL;
        Mission_info.game_type = 0;
        // Forgets events posted by an earlier row, so that last_event() gives -1 until this row
        // posts one.
        gameseq_init();
        sexp_init();
        Campaign.next_mission = 0;
        Campaign_end_after_supernova = 0;
        supernova_level_init();
        Placed_suns.clear();
        Messages_scrambled = 0;
        Num_mission_granted_ships = 0;
        Num_mission_granted_weapons = 0;
        for (int i = 0; i < Num_ship_classes; i++) {
            // Takes out just the tech-room bit and leaves the classes' other flags as loaded,
            // whereas flags2 is emptied completely.
            Ship_classes[i].flags &= ~(uint)SCF_IN_TECH_DATABASE;
            Ship_classes[i].flags2 = 0;
        }
        // The default mark sits in flags2 and the current one in flags. Falcon starts with the
        // default mark but not the current one, so a reset to the defaults has something to
        // change.
        Ship_classes[0].flags2 = SCF2_IN_TECH_DATABASE;  // "Falcon" shows by default
        for (int i = 0; i < Num_weapon_types; i++) {
            Weapon_classes[i].flags = 0;
            Weapon_classes[i].flags2 = 0;
        }
        // Drones is marked as a default entry and Raiders is not, the same contrast as between the
        // ship classes.
        Techroom_intel_count = 2;
        std::strcpy(Techroom_intel_entries[0].name, "Drones");
        Techroom_intel_entries[0].flags = IIF_DEFAULT_IN_TECH_DATABASE;
        std::strcpy(Techroom_intel_entries[1].name, "Raiders");
        Techroom_intel_entries[1].flags = 0;
        Medals.clear();
        // The order matters: Brass Star becomes medal 0 and Wings medal 1, the numbers the medal
        // checks expect.
        for (const char *name : {"Brass Star", "Wings"}) {
            Medals.emplace_back();
            std::strcpy(Medals.back().name, name);
        }
        // The count is kept apart from the list and has to follow it.
        Num_medals = (int)Medals.size();
        for (net_player &np : net_players) {
            np = net_player();
        }
        // multiplayer() aims this at net_players[0], so every row starts from the pointer saved in
        // SetUp.
        local_net_player = saved_local_;
        Player->flags &= ~PLAYER_FLAG_PROMOTED;
        Player->stats.mission_medal = -1;
        Player->death_message[0] = '\0';
        // All slots are blanked and marked free, so a variable made by one row's set-up is unknown
        // to the next.
        for (sexp_variable &v : Sexp_variables) {
            v = sexp_variable();
            v.type = SEXP_VARIABLE_FREE;
        }
        // Last, so that warnings raised during the reset itself do not count against the row.
        warnings.clear();
    }

    // Loads the text into the parser and returns the number of the formula's first node, which
    // sexp_eval takes.
    static int read(const std::string &text)
    {
        parsetest::start_parse(text);
        return sexp_parse_from_text();
    }
    // Runs each row as reset, set-up, read, evaluate, check. Rows do not build on one another, so
    // they can be reordered or removed freely.
    void run_rows(const action_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const action_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            fresh();
            if (row.setup) {
                row.setup(*this);
            }
            const int node = read(row.formula);
            // Without a valid node there is nothing to evaluate, so a formula that cannot be read
            // ends the whole table. A wrong result merely fails its row.
            ASSERT_GE(node, 0);
            // The operators yield 1 even when they refuse or ignore the request, so it is the
            // row's check that tells the outcome.
            EXPECT_EQ(sexp_eval(node), 1);
            row.check(*this);
        }
    }

    net_player *saved_local_ = nullptr;
};

// The parameter is unused; it is there to match the type of a row's set-up.
void in_campaign(W &)
{
    W::campaign_mode();
}

void one_sun_burning(W &)
{
    // A supernova 20 s from its end.
    Supernova_active = true;
    // The clock is set directly, without "supernova-start" and without placing a sun: 40 of the 60
    // seconds have passed.
    Supernova_time_total = 60.0f;
    Supernova_time_left = 20.0f;
}

TEST_F(SexpCampaignActions, MissionAndCampaignEnds)
{
    // "next-mission" stores the position in the campaign file, counted from 0 and found without
    // regard to case: "M3.CV2" gives 2 and "m2.cv2" gives 1. "end-of-campaign" stores -1, which is
    // no mission's position.
    static const action_row rows[] = {
        {nullptr, "( end-mission )", [](W &) { EXPECT_EQ(W::last_event(), GS_EVENT_DEBRIEF); }},
        {[](W &w) { w.multiplayer(false, MISSION_TYPE_MULTI_DOGFIGHT); }, "( end-mission )",
         [](W &) { EXPECT_EQ(W::last_event(), GS_EVENT_MULTI_DOGFIGHT_DEBRIEF); }},
        {[](W &w) { w.multiplayer(true); }, "( end-mission )",
         [](W &) { EXPECT_EQ(W::last_event(), GS_EVENT_DEBRIEF); }},
        // The dogfight bit counts only in a multiplayer game.
        {[](W &) { Mission_info.game_type = MISSION_TYPE_MULTI_DOGFIGHT; }, "( end-mission )",
         [](W &) { EXPECT_EQ(W::last_event(), GS_EVENT_DEBRIEF); }},
        {nullptr, "( force-jump )",
         [](W &) { EXPECT_EQ(W::last_event(), GS_EVENT_PLAYER_WARPOUT_START_FORCED); }},
        {nullptr, "( end-campaign )",
         [](W &) {
             EXPECT_EQ(W::last_event(), GS_EVENT_EMD_CAMPAIGN);
             EXPECT_EQ(Campaign_end_after_supernova, 0);
         }},
        // During a supernova the campaign ends after it: nothing is posted.
        {one_sun_burning, "( end-campaign )",
         [](W &) {
             // -1 stands for no event posted; the request is remembered in the flag instead.
             EXPECT_EQ(W::last_event(), -1);
             EXPECT_EQ(Campaign_end_after_supernova, 1);
         }},
        {nullptr, "( next-mission \"M3.CV2\" )", [](W &) { EXPECT_EQ(Campaign.next_mission, 2); }},
        {nullptr, "( next-mission \"m2.cv2\" )", [](W &) { EXPECT_EQ(Campaign.next_mission, 1); }},
        // A name the campaign does not hold is reported and changes nothing.
        {[](W &) { Campaign.next_mission = 1; }, "( next-mission \"nowhere.cv2\" )",
         [](W &w) {
             // The set-up starts from 1, not from the usual 0, so a failed lookup that fell back
             // to the first mission would show.
             EXPECT_EQ(Campaign.next_mission, 1);
             EXPECT_TRUE(w.warned().contains("nowhere.cv2 not found in campaign file")) << w.warned().joined();
         }},
        {[](W &) { Campaign.next_mission = 1; }, "( next-mission \"\" )",
         [](W &w) {
             // An empty name gets a warning of its own, different from the one for an unknown
             // mission.
             EXPECT_EQ(Campaign.next_mission, 1);
             EXPECT_TRUE(w.warned().contains("Mission name is NULL")) << w.warned().joined();
         }},
        {nullptr, "( end-of-campaign )", [](W &) { EXPECT_EQ(Campaign.next_mission, -1); }},
        {nullptr, "( scramble-messages )", [](W &) { EXPECT_EQ(Messages_scrambled, 1); }},
        {[](W &) { Messages_scrambled = 1; }, "( unscramble-messages )",
         [](W &) { EXPECT_EQ(Messages_scrambled, 0); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpCampaignActions, PromotionsAndMedals)
{
    // The medal is stored as its number in the list built by fresh(): "wings" finds medal 1
    // despite its case, while the unknown "Tin Cup" leaves -1. A single-player game outside a
    // campaign grants neither medals nor promotions.
    static const action_row rows[] = {
        {in_campaign, "( grant-promotion )",
         [](W &) { EXPECT_TRUE(Player->flags & PLAYER_FLAG_PROMOTED); }},
        // A mission played on its own, or a multiplayer campaign: no promotion.
        {nullptr, "( grant-promotion )", [](W &) { EXPECT_FALSE(Player->flags & PLAYER_FLAG_PROMOTED); }},
        {[](W &w) {
             w.multiplayer(true);
             // Added after multiplayer(), which would otherwise overwrite it.
             game_mode |= GM_CAMPAIGN_MODE;
         },
         "( grant-promotion )", [](W &) { EXPECT_FALSE(Player->flags & PLAYER_FLAG_PROMOTED); }},
        {in_campaign, "( grant-medal \"wings\" )", [](W &) { EXPECT_EQ(Player->stats.mission_medal, 1); }},
        {nullptr, "( grant-medal \"Wings\" )", [](W &) { EXPECT_EQ(Player->stats.mission_medal, -1); }},
        {in_campaign, "( grant-medal \"Tin Cup\" )", [](W &) { EXPECT_EQ(Player->stats.mission_medal, -1); }},
        // Multiplayer, no campaign: every connected player gets the medal.
        {[](W &w) { w.multiplayer(false); }, "( grant-medal \"Brass Star\" )",
         [](W &) {
             // The local machine is not the host in this row, yet it records the medal for both
             // connected players.
             EXPECT_EQ(Player->stats.mission_medal, 0);
             EXPECT_EQ(Players[0].stats.mission_medal, 0);
             EXPECT_EQ(Players[1].stats.mission_medal, -1);  // not connected
             EXPECT_EQ(Players[2].stats.mission_medal, 0);
         }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpCampaignActions, ClassGrantsAndTechRoom)
{
    // Each grant is tried inside and outside a campaign, since outside one these operators must
    // leave everything as it was.
    static const action_row rows[] = {
        {in_campaign, "( allow-ship \"Kestrel\" )",
         [](W &) {
             // An assertion here leaves just the lambda, in time to keep the next line from
             // reading an entry that was not granted.
             ASSERT_EQ(Num_mission_granted_ships, 1);
             EXPECT_EQ(Mission_granted_ships[0], ship_class_lookup_by_name("Kestrel"));
         }},
        {nullptr, "( allow-ship \"Kestrel\" )", [](W &) { EXPECT_EQ(Num_mission_granted_ships, 0); }},
        {in_campaign, "( allow-ship \"Nothing\" )", [](W &) { EXPECT_EQ(Num_mission_granted_ships, 0); }},
        {in_campaign, "( allow-weapon \"Hornet\" )",
         [](W &) {
             ASSERT_EQ(Num_mission_granted_weapons, 1);
             EXPECT_EQ(Mission_granted_weapons[0], weapon_class_lookup_by_name("Hornet"));
         }},
        {nullptr, "( allow-weapon \"Hornet\" )", [](W &) { EXPECT_EQ(Num_mission_granted_weapons, 0); }},
        // An unknown name is reported and passed over; the others still count.
        {in_campaign, "( tech-add-ships \"Kestrel\" \"Nothing\" \"Freighter\" )",
         [](W &w) {
             EXPECT_TRUE(W::ship_flags("Kestrel") & SCF_IN_TECH_DATABASE);
             EXPECT_TRUE(W::ship_flags("Freighter") & SCF_IN_TECH_DATABASE);
             // Exactly one warning: the two valid names around the bad one must not be reported,
             // and the one after it is still added.
             EXPECT_EQ(w.warned().count("Ship class \"Nothing\" invalid"), 1) << w.warned().joined();
         }},
        // Outside a campaign nothing changes and names are not even looked at.
        {nullptr, "( tech-add-ships \"Kestrel\" \"Nothing\" )",
         [](W &w) {
             EXPECT_FALSE(W::ship_flags("Kestrel") & SCF_IN_TECH_DATABASE);
             // "Nothing" is an invalid name, so the absence of a warning shows that the operator
             // stops before looking names up.
             EXPECT_TRUE(w.warned().messages().empty()) << w.warned().joined();
         }},
        {in_campaign, "( tech-add-weapons \"Bogus\" \"Hornet\" )",
         [](W &w) {
             EXPECT_TRUE(W::weapon_flags("Hornet") & WCF_IN_TECH_DATABASE);
             EXPECT_FALSE(W::weapon_flags("Lancer") & WCF_IN_TECH_DATABASE);
             EXPECT_EQ(w.warned().count("Weapon class \"Bogus\" invalid"), 1) << w.warned().joined();
         }},
        {in_campaign, "( tech-add-intel \"raiders\" \"Ghosts\" )",
         [](W &w) {
             // "raiders" finds "Raiders", so intelligence names are matched without regard to
             // case.
             EXPECT_TRUE(W::intel_flags("Raiders") & IIF_IN_TECH_DATABASE);
             EXPECT_EQ(w.warned().count("Intel name \"Ghosts\" invalid"), 1) << w.warned().joined();
         }},
        {nullptr, "( tech-add-intel \"Raiders\" )",
         [](W &) { EXPECT_FALSE(W::intel_flags("Raiders") & IIF_IN_TECH_DATABASE); }},
        {[](W &) {
             W::campaign_mode();
             // Puts a class and an entry that are not defaults into the tech room, so that the
             // reset has something to remove as well as something to add.
             Ship_classes[1].flags |= SCF_IN_TECH_DATABASE;
             Techroom_intel_entries[1].flags |= IIF_IN_TECH_DATABASE;
         },
         "( tech-reset-to-default )",
         [](W &) {
             // The reset works both ways: the defaults Falcon and Drones come in, while Kestrel
             // and Raiders, which were added by hand, go out.
             EXPECT_TRUE(W::ship_flags("Falcon") & SCF_IN_TECH_DATABASE);
             EXPECT_FALSE(W::ship_flags("Kestrel") & SCF_IN_TECH_DATABASE);
             EXPECT_TRUE(W::intel_flags("Drones") & IIF_IN_TECH_DATABASE);
             EXPECT_FALSE(W::intel_flags("Raiders") & IIF_IN_TECH_DATABASE);
         }},
        {[](W &) { Ship_classes[1].flags |= SCF_IN_TECH_DATABASE; }, "( tech-reset-to-default )",
         [](W &) {
             // Outside a campaign neither half of the reset happens: Falcon stays out although it
             // is a default, and Kestrel stays in although it is not.
             EXPECT_FALSE(W::ship_flags("Falcon") & SCF_IN_TECH_DATABASE);
             EXPECT_TRUE(W::ship_flags("Kestrel") & SCF_IN_TECH_DATABASE);
         }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

void score_variable(W &)
{
    // Written straight into slot 0, which fresh() has left free. The name must match the reference
    // in the message, as "$Score" is replaced by this value, 42.
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_NUMBER;
    std::strcpy(Sexp_variables[0].name, "Score");
    std::strcpy(Sexp_variables[0].text, "42");
}

// A variable whose value has the longest text a value can hold.
void long_variable(W &)
{
    Sexp_variables[0].type = SEXP_VARIABLE_IN_USE | SEXP_VARIABLE_STRING;
    std::strcpy(Sexp_variables[0].name, "v");
    // Fills everything but the last byte, which the next line needs for the terminator.
    std::memset(Sexp_variables[0].text, 'x', TOKEN_LENGTH - 1);
    Sexp_variables[0].text[TOKEN_LENGTH - 1] = '\0';
}

TEST_F(SexpCampaignActions, DeathMessageAndSupernova)
{
    // In the first row four references stand side by side with nothing between them: the pilot's
    // name, a quote mark, a semicolon and the variable's value, which together make Alpha";42.
    static const action_row rows[] = {
        {score_variable, "( set-death-message \"$callsign$quote$semicolon$Score\" )",
         [](W &) { EXPECT_STREQ(Player->death_message, "Alpha\";42"); }},
        // Ten references of 31 characters each do not fit 256 bytes: the
        // message stays terminated inside its record.
        {long_variable, "( set-death-message \"$v$v$v$v$v$v$v$v$v$v\" )",
         [](W &) {
             // strnlen stops at the end of the array, so a missing terminator gives the full size
             // and fails the next check instead of reading on into other memory.
             const size_t length = strnlen(Player->death_message, sizeof(Player->death_message));
             EXPECT_LT(length, sizeof(Player->death_message));
             // Ten values of 31 characters would take 310 bytes. Whatever is left out at the end,
             // the first value must arrive whole.
             EXPECT_EQ(std::string(Player->death_message, 31), std::string(31, 'x'));
         }},
        {[](W &) {
             // The one sun that "supernova-start" requires. The row after this one has none,
             // because fresh() clears the list.
             Placed_suns.emplace_back();
             Placed_suns.back().star_bitmap_index = 0;
         },
         "( supernova-start 30 )",
         [](W &) {
             EXPECT_TRUE(Supernova_active);
             EXPECT_FLOAT_EQ(Supernova_time_total, 30.0f);
         }},
        // Without exactly one sun the owner refuses it.
        {nullptr, "( supernova-start 30 )", [](W &) { EXPECT_FALSE(Supernova_active); }},
    };
    run_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// "red-alert" on the action world, whose player flies "Alpha 1".
class SexpRedAlert : public sexpaction::ActionWorldTest {
protected:
    void SetUp() override
    {
        ActionWorldTest::SetUp();
        // Both the event queue and the red alert are global, so they are reset here and again in
        // TearDown, where that happens before the base class takes the world down.
        gameseq_init();
        red_alert_clear();
    }
    void TearDown() override
    {
        red_alert_clear();
        gameseq_init();
        ActionWorldTest::TearDown();
    }
};

TEST_F(SexpRedAlert, StartsTheCountdownOnlyWhileThePlayerLives)
{
    make_player(alpha1);
    // Starts at 0 so that the 1 checked below can only come from the operator.
    ship_at(alpha1).ship_guardian_threshold = 0;
    run("( red-alert )");
    // Under way: the player's hull is held and the countdown runs.
    EXPECT_EQ(ship_at(alpha1).ship_guardian_threshold, 1);
    // The status is 1 while the countdown runs, and at this point nothing has been posted yet.
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_EQ(W::last_event(), -1);
    // Outside a campaign the game ends once the four seconds have run.
    timestamp_advance(4.1f);
    // The call that finds the time used up posts the event and still returns 1; the one after it
    // returns 0. The order of these checks therefore matters, since asking for the status also
    // moves the alert along.
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_EQ(W::last_event(), GS_EVENT_END_GAME);
    EXPECT_EQ(red_alert_check_status(), 0);

    // A dead player starts nothing.
    red_alert_clear();
    // Brings back the starting world, after which the player has to be set up again.
    restore_world();
    make_player(alpha1);
    // A hull of zero is what makes the player count as dead here. The threshold starts at 0 again,
    // to show that a refused alert leaves it alone.
    obj_at(alpha1).hull_strength = 0.0f;
    ship_at(alpha1).ship_guardian_threshold = 0;
    run("( red-alert )");
    EXPECT_EQ(red_alert_check_status(), 0);
    EXPECT_EQ(ship_at(alpha1).ship_guardian_threshold, 0);
    // Nor does a game without a player's ship.
    restore_world();
    player_obj = nullptr;
    run("( red-alert )");
    EXPECT_EQ(red_alert_check_status(), 0);
}

TEST_F(SexpCampaignActions, DeathMessageNamesThePlayersRank)
{
    // Neither the rank table nor the player's rank is reset by fresh(), so this test saves both
    // and puts them back itself.
    const int saved_rank = Player->stats.rank;
    const rank_info saved = Ranks[2];
    std::strcpy(Ranks[2].name, "Lieutenant");
    Player->stats.rank = 2;
    // "$rank" becomes the name of the player's entry in the rank table, here number 2, and
    // "$callsign" the pilot's name. The plain words and spaces between them are kept.
    EXPECT_EQ(sexp_eval(read("( set-death-message \"$rank $callsign fell\" )")), 1);
    EXPECT_STREQ(Player->death_message, "Lieutenant Alpha fell");
    Ranks[2] = saved;
    Player->stats.rank = saved_rank;
}

// The machine that runs the mission's script, the server, takes the other
// players along: a host that serves and a standalone server alike.
TEST_F(SexpCampaignActions, TheServerTakesTheOtherPlayersAlongAtTheEnd)
{
    const struct {
        const char *what;
        void (*setup)(W &w);
        // Used as yes or no: nonzero means that the other player must be sent something.
        size_t sends;
    } rows[] = {
        {"single player", nullptr, 0},
        {"host", [](W &w) { w.multiplayer(true); net_players[0].flags |= NPF_SERVER; }, 1},
        {"host of a dogfight",
         [](W &w) {
             // multiplayer() rebuilds the flags of net player 0, so the server flag has to be
             // added after it.
             w.multiplayer(true, MISSION_TYPE_MULTI_DOGFIGHT);
             net_players[0].flags |= NPF_SERVER;
         },
         1},
        {"standalone server", [](W &w) { w.multiplayer(false); net_players[0].flags |= NPF_SERVER; }, 1},
        {"client", [](W &w) { w.multiplayer(false); }, 0},
        {"host on a standalone server", [](W &w) { w.multiplayer(true); }, 0},
        {"standalone server in its own game mode",
         [](W &w) {
             w.multiplayer(false);
             game_mode |= GM_STANDALONE_SERVER;
             net_players[0].flags |= NPF_SERVER;
         },
         1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        fresh();
        if (row.setup) {
            row.setup(*this);
            // Set after the row's set-up, which replaces the whole net player. Player 2 is the
            // only other one connected, and the number 12 identifies it in the checks below.
            net_players[2].reliable_socket = 12;
        }
        testutil::RecordingTransport transport;
        EXPECT_EQ(sexp_eval(read("( end-mission )")), 1);
        // Packets wait in send buffers; without this flush the recorder might have nothing to
        // show.
        multi_flush_send_buffers();
        std::vector<ubyte> all;
        for (const testutil::RecordingTransport::Sent &s : transport.sent()) {
            EXPECT_EQ(s.socket, 12) << "only to the other player";
            // Joined into one run of bytes, so that it does not matter how the packets were
            // divided among the sends.
            all.insert(all.end(), s.bytes.begin(), s.bytes.end());
        }
        // The first and last bytes show which packet came first and which came last; the length of
        // the statistics between them is left open.
        if (row.sends) {
            // The players' statistics, then the forced end.
            ASSERT_GT(all.size(), 1u);
            EXPECT_EQ(all.front(), 0x23);
            EXPECT_EQ(all.back(), 0xCD);
        } else {
            EXPECT_TRUE(all.empty());
        }
    }
}

// Every machine that runs the mission's end goes where it waits for the
// debriefing: a standalone server to its postgame state, whatever the
// mission's kind, and not to a debriefing screen.
TEST_F(SexpCampaignActions, TheEndOfTheMissionTakesEachMachineToItsOwnDebriefingState)
{
    // The dogfight bit changes the event for a host but not for a standalone server, which is why
    // each machine appears with and without it.
    const struct {
        const char *what;
        bool standalone;
        int mission_type;
        int event;
    } rows[] = {
        {"host", false, 0, GS_EVENT_DEBRIEF},
        {"host of a dogfight", false, MISSION_TYPE_MULTI_DOGFIGHT, GS_EVENT_MULTI_DOGFIGHT_DEBRIEF},
        {"standalone server", true, 0, GS_EVENT_STANDALONE_POSTGAME},
        {"standalone server of a dogfight", true, MISSION_TYPE_MULTI_DOGFIGHT, GS_EVENT_STANDALONE_POSTGAME},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        fresh();
        // The standalone server is not given the host flag. Its mode bit and server flag are added
        // afterwards, because this call assigns both fields anew.
        multiplayer(!row.standalone, row.mission_type);
        if (row.standalone) {
            game_mode |= GM_STANDALONE_SERVER;
            net_players[0].flags |= NPF_SERVER;
        }
        // Ending the mission as a server also sends packets; they go to this recorder, and the
        // test looks at nothing but the posted event.
        testutil::RecordingTransport transport;
        EXPECT_EQ(sexp_eval(read("( end-mission )")), 1);
        EXPECT_EQ(last_event(), row.event);
    }
}

TEST_F(SexpCampaignActions, HelpRowsForEveryOperator)
{
    sexptest::expect_help_rows({"end-mission", "force-jump", "end-campaign", "red-alert", "next-mission",
                                "grant-promotion", "grant-medal", "allow-ship", "allow-weapon", "tech-add-ships",
                                "tech-add-weapons", "tech-add-intel", "tech-reset-to-default", "set-death-message",
                                "supernova-start", "scramble-messages", "unscramble-messages"});
}

}  // namespace
