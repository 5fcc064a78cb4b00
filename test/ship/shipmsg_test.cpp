// Radio messages ships send by themselves, through the real message table
// and queue: the pacing stamps run on the engine's own ticker (set by the
// test), random draws come from a seeded C generator, and what was sent is
// read back from the message queue.
#include "support/test_world.h"

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "mission/missioncampaign.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "ship/shipmsg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Eight messages stand here and SetUp asserts that count, so adding or dropping a built-in one
// means changing both places.
const char RADIO_TABLE[] = "#Personas\n"
                           "$Persona: Lead\n$Type: wingman\n"
                           "$Persona: Watch\n$Type: command\n"
                           "#Messages\n"
                           "$Name: Check 6\n$Message: Check your six!\n+Persona: Lead\n"
                           "$Name: Help\n$Message: Cover me!\n+Persona: Lead\n"
                           "$Name: Rearm\n$Message: Need missiles.\n+Persona: Lead\n"
                           "$Name: Player Dead\n$Message: We lost him.\n+Persona: Lead\n"
                           "$Name: Death\n$Message: Going down!\n+Persona: Lead\n"
                           "$Name: Repair\n$Message: Need repairs.\n+Persona: Lead\n"
                           "$Name: AWACS at 75\n$Message: Hull at 75.\n+Persona: Lead\n"
                           "$Name: AWACS at 25\n$Message: Hull at 25.\n+Persona: Lead\n"
                           "#End\n";

// Fixture for the tests below: two ships of one side in wing Alpha, one enemy, a live message
// queue and a ticker that moves only when a test moves it.
class ShipMsgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both table steps come before world.start(), and the message table is parsed by an
        // explicit call after it.
        testworld::write_fixture_tables(world);
        world.table("messages.tbl", RADIO_TABLE);
        ASSERT_TRUE(world.start());
        message_table_parse();
        ASSERT_EQ(Num_builtin_messages, 8);
        world.level_start(3);
        memset(&Mission_info, 0, sizeof(Mission_info));
        messages_init();
        // No campaign mode and no campaign name by default. The AWACS tests turn both on
        // themselves.
        game_mode = GM_NORMAL;
        Cmdline_merova = 0;
        Campaign.filename[0] = '\0';
        Iff_traitor = 3;

        // The player sits at the origin, the wingman 50 units to the side and the enemy 300 units
        // behind on the negative z axis.
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        wingman_objnum = world.create_ship("Test Fighter", {50.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 2");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, -300.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        player_obj = world.obj(player_objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(player_objnum);
        r3d_eye_position = player_obj->pos;

        // Wing Alpha: the player and the wingman.
        Num_wings = 1;
        SAFE_STRCPY(Wings[0].name, "Alpha");
        Wings[0].present_count = 2;
        // A wing lists ship indexes, which an object keeps in its instance field, not the object
        // numbers that create_ship returns.
        Wings[0].ships[0] = player_obj->instance;
        Wings[0].ships[1] = world.obj(wingman_objnum)->instance;
        Starting_wings[0] = 0;
        wingman()->flags |= SHIP_FROM_PLAYER_WING;

        // The clock starts well above 1, so the stamp value 1 that the reset writes is already in
        // the past and the first call of each kind is due.
        timestamp_set_ticker(1000);
        player_controls_level_reset_fields();
        // Gives tests that don't seed for themselves a repeatable draw. Tests that depend on the
        // coin seed again right before the call.
        srand(7);
    }
    // These globals outlive the fixture, so they are put back for the next test. GoogleTest runs
    // this before the fixture's members are destroyed, so world still exists while the queue is
    // emptied.
    void TearDown() override
    {
        message_kill_all();
        Num_messages_queued = 0;
        Player_ship = nullptr;
        player_obj = nullptr;
        game_mode = GM_NORMAL;
        Cmdline_merova = 0;
        Campaign.filename[0] = '\0';
    }

    // The pacing fields as the level start leaves them (the real reset); the
    // reset also forgets the player's ship, which these tests keep flying.
    static void player_controls_level_reset_fields()
    {
        // The pointers are copied before the reset and put back after it. Without this, later
        // calls in the same test would run with no player ship.
        object *objp = player_obj;
        ship *shipp = Player_ship;
        ai_info *aip = Player_ai;
        player_controls_level_reset();
        player_obj = objp;
        Player_ship = shipp;
        Player_ai = aip;
    }

    ship *wingman() { return world.ship_of(wingman_objnum); }
    object *wingman_obj() { return world.obj(wingman_objnum); }

    // The built-in types queued since the last call, then the queue emptied.
    std::vector<int> sent()
    {
        std::vector<int> out;
        for (int i = 0; i < Num_messages_queued; i++) {
            out.push_back(Message_queue[i].builtin_type);
        }
        // Dropping the count empties the queue but leaves the old entries in the array, so a test
        // can still read Message_queue[0] after this until the next message is queued.
        Num_messages_queued = 0;
        return out;
    }
    void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    // Puts the enemy at distance straight behind the player, nose towards him.
    void enemy_behind(float distance, bool facing = true)
    {
        object *e = world.obj(enemy_objnum);
        e->pos = {0.0f, 0.0f, -distance};
        // With the identity matrix the nose points along positive z, which from a negative z
        // position is towards the player at the origin.
        matrix_set_identity(&e->orient);
        if (!facing) {
            // Forward and right are both negated, a half turn about the vertical axis. Negating
            // forward alone would give a mirrored matrix, not a rotation.
            e->orient.fvec = {0.0f, 0.0f, -1.0f};
            e->orient.rvec = {-1.0f, 0.0f, 0.0f};
        }
    }

    testworld::TestWorld world;
    int player_objnum = -1;
    int wingman_objnum = -1;
    int enemy_objnum = -1;
};

TEST_F(ShipMsgTest, TheLevelStartClearsThePacing)
{
    // The stale values all differ from what the reset must write (0 for counts, 1 for stamps), so
    // a field the reset skipped would show up.
    Player->check6_test_timestamp = Player->check6_next_timestamp = 0;
    Player->check6_count = 2;
    Player->ask_help_count = Player->wingman_death_msg_count = 9;
    Player->ask_help_timestamp = Player->wingman_death_msg_timestamp = Player->chatter_timestamp = 0;
    // The bare reset is called here, not the helper, so the player's ship pointers are not
    // restored. The checks after it use only the pacing fields in Player.
    player_controls_level_reset();
    EXPECT_EQ(Player->check6_count, 0);
    EXPECT_EQ(Player->ask_help_count, 0);
    EXPECT_EQ(Player->wingman_death_msg_count, 0);
    for (int stamp : {Player->check6_test_timestamp, Player->check6_next_timestamp, Player->ask_help_timestamp,
                      Player->wingman_death_msg_timestamp, Player->chatter_timestamp}) {
        EXPECT_EQ(stamp, 1);  // due at once
    }
}

TEST_F(ShipMsgTest, CheckSixNeedsAnEnemyBehindWithinRangeFacingThePlayer)
{
    struct row {
        float distance;
        bool facing;
        bool expected;
    };
    // Both ends of the range count as inside: 100 and 1000 send, 99 and 1001 do not. The row at
    // 500 has a good distance, so facing alone decides it.
    const row rows[] = {
        {99.0f, true, false}, {100.0f, true, true}, {1000.0f, true, true},
        {1001.0f, true, false}, {500.0f, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.distance);
        // The ticker stands still in this loop, so without a reset the message sent at 100 would
        // hold back the one expected at 1000.
        player_controls_level_reset_fields();
        enemy_behind(r.distance, r.facing);
        // The distance is passed beside the object, so it has to be the same number enemy_behind
        // used to place the ship.
        ship_msg_check_six(world.obj(enemy_objnum), r.distance);
        const std::vector<int> got = sent();
        if (r.expected) {
            // ASSERT rather than EXPECT, because the next line reads a queue entry that is
            // meaningful only if a message was queued.
            ASSERT_EQ(got, std::vector<int>{MESSAGE_CHECK_6});
            EXPECT_STREQ(Message_queue[0].who_from, "Alpha 2");
        } else {
            EXPECT_TRUE(got.empty());
        }
    }
    // An enemy in front of the player is no threat from behind.
    player_controls_level_reset_fields();
    object *e = world.obj(enemy_objnum);
    // Range and facing are both good here, so position is the one thing left to refuse the call.
    // The right vector is still turned from the last row above.
    e->pos = {0.0f, 0.0f, 300.0f};
    e->orient.fvec = {0.0f, 0.0f, -1.0f};
    ship_msg_check_six(e, 300.0f);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShipMsgTest, CheckSixComesAtMostTwicePerMissionAMinuteApart)
{
    enemy_behind(300.0f);
    std::vector<int> times;
    // The call comes before the clock moves, so t is the seconds elapsed. A third message could
    // fall at 120 s, well inside the run, if the count did not stop it.
    for (int t = 0; t < 200; t++) {  // 200 s in 1 s steps
        ship_msg_check_six(world.obj(enemy_objnum), 300.0f);
        if (!sent().empty()) {
            times.push_back(t);
        }
        advance_ms(1000);
    }
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0], 0);
    EXPECT_EQ(times[1], 60);
    EXPECT_EQ(Player->check6_count, 2);
}

TEST_F(ShipMsgTest, CheckSixTestRunsEvery300Ms)
{
    // A failed test (enemy too far) still uses up the next 300 ms.
    enemy_behind(2000.0f);
    ship_msg_check_six(world.obj(enemy_objnum), 2000.0f);
    enemy_behind(300.0f);
    // 299 ms is one short of the pause. That refused call must not restart the pause, or the call
    // 1 ms later would be refused too.
    advance_ms(299);
    ship_msg_check_six(world.obj(enemy_objnum), 300.0f);
    EXPECT_TRUE(sent().empty());
    advance_ms(1);
    ship_msg_check_six(world.obj(enemy_objnum), 300.0f);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_CHECK_6});
}

TEST_F(ShipMsgTest, HelpThresholdsOfHullAndShields)
{
    struct row {
        float hull_fraction;
        float shield_fraction;
        uint flags2;
        bool expected;
    };
    // Hull at 0.29 is enough even with full shields. At 0.35 the shields decide: 0.10 still calls
    // for help, 0.11 does not. The last row repeats the first with built-in messages switched off.
    const row rows[] = {
        {0.29f, 1.0f, 0, true},
        {0.35f, 0.10f, 0, true},
        {0.35f, 0.11f, 0, false},
        {0.29f, 1.0f, SHIP2_NO_BUILTIN_MESSAGES, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.hull_fraction);
        SCOPED_TRACE(r.shield_fraction);
        player_controls_level_reset_fields();
        ship *s = wingman();
        s->flags2 = r.flags2;
        // Fractions are scaled by the ship's own maximum, so the rows hold whatever strength the
        // fixture tables give it.
        wingman_obj()->hull_strength = r.hull_fraction * s->ship_max_hull_strength;
        obj_set_shield_strength(wingman_obj(), r.shield_fraction * s->ship_max_shield_strength);
        ship_msg_help(s);
        EXPECT_EQ(sent(), r.expected ? std::vector<int>{MESSAGE_HELP} : std::vector<int>{});
    }
}

TEST_F(ShipMsgTest, HelpIsPacedAndDelaysTheNextDeathScream)
{
    ship *s = wingman();
    // The hull stays this low for the whole test, so the later refusals come from pacing, wing,
    // team or player, not from health.
    wingman_obj()->hull_strength = 0.1f * s->ship_max_hull_strength;
    ship_msg_help(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_HELP});
    // The death scream may not follow within 15 s.
    EXPECT_GE(timestamp_until(Player->wingman_death_msg_timestamp), 14999);
    advance_ms(59999);
    ship_msg_help(s);
    EXPECT_TRUE(sent().empty());
    advance_ms(1);
    ship_msg_help(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_HELP});
    // Two, not three: the call refused at 59999 ms was not counted.
    EXPECT_EQ(Player->ask_help_count, 2);

    // Not a wing ship, another team, or the player himself: no call.
    player_controls_level_reset_fields();
    // Three refusals share one check at the end, since none may queue anything. The pacing was
    // just cleared and the hull is still low, so the missing wing flag is what stops this one.
    s->flags &= ~SHIP_FROM_PLAYER_WING;
    ship_msg_help(s);
    s->flags |= SHIP_FROM_PLAYER_WING;
    // The enemy gets the wing flag and a hull of one point, not a fraction, so that its team is
    // what rules it out.
    world.ship_of(enemy_objnum)->flags |= SHIP_FROM_PLAYER_WING;
    world.obj(enemy_objnum)->hull_strength = 1.0f;
    ship_msg_help(world.ship_of(enemy_objnum));
    player_obj->hull_strength = 1.0f;
    Player_ship->flags |= SHIP_FROM_PLAYER_WING;
    ship_msg_help(Player_ship);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShipMsgTest, AwacsReportsOnlyInTheMainCampaignAndSkipsThe75AfterABigDrop)
{
    ship *s = wingman();
    // The flag belongs to the ship class, which is global and shared with the player's ship, so
    // the test clears it again at the end.
    Ship_classes[s->ship_class].flags |= SCF_HAS_AWACS;
    // At 0.2 an ordinary wingman would call for help, yet nothing is sent outside the campaign: an
    // AWACS ship does not fall back to the plain help call.
    wingman_obj()->hull_strength = 0.2f * s->ship_max_hull_strength;
    ship_msg_help(s);
    EXPECT_TRUE(sent().empty());  // not in a campaign

    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    // Capitalised here and lower case in the next test. Both spellings must be accepted.
    SAFE_STRCPY(Campaign.filename, "Corvessan2");
    ship_msg_help(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_AWACS_AT_25});
    // A full minute passes first, so the silence that follows cannot be put down to the help
    // pause.
    advance_ms(60000);
    ship_msg_help(s);
    EXPECT_TRUE(sent().empty());  // both marks count as done now
    EXPECT_EQ(Player->ask_help_count, 1);
    Ship_classes[s->ship_class].flags &= ~SCF_HAS_AWACS;
}

TEST_F(ShipMsgTest, AwacsStatusStepsThrough75Then25)
{
    ship *s = wingman();
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    SAFE_STRCPY(Campaign.filename, "corvessan2");
    wingman_obj()->hull_strength = 0.7f * s->ship_max_hull_strength;
    ship_msg_awacs_status(s, -1);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_AWACS_AT_75});
    ship_msg_awacs_status(s, -1);
    EXPECT_TRUE(sent().empty());
    // The ticker has not moved since the 75 report, so the 25 report must come without any pause
    // between them.
    wingman_obj()->hull_strength = 0.2f * s->ship_max_hull_strength;
    ship_msg_awacs_status(s, -1);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_AWACS_AT_25});
    EXPECT_EQ(Player->ask_help_count, 2);
}

TEST_F(ShipMsgTest, DeathScreamMarksTheShipAndCounts)
{
    ship *s = wingman();
    ship_msg_death(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_DEATH});
    EXPECT_TRUE(s->flags & SHIP_DEATH_MESSAGE_SENT);
    EXPECT_EQ(Player->wingman_death_msg_count, 1);
    EXPECT_GE(timestamp_until(Player->wingman_death_msg_timestamp), 59999);

    // With "-merova" only deaths of the player's team count.
    Cmdline_merova = 1;
    // The enemy's message goes out although the stamp is still a minute ahead: this function does
    // not check the pacing, ship_msg_death_chance does.
    ship_msg_death(world.ship_of(enemy_objnum));
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_DEATH});
    EXPECT_EQ(Player->wingman_death_msg_count, 1);

    ship_msg_death(nullptr);
    s->flags2 |= SHIP2_NO_BUILTIN_MESSAGES;
    ship_msg_death(s);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShipMsgTest, DeathChanceFollowsTheCoinTeamAndCount)
{
    ship *s = wingman();
    // Each call draws one number; a draw is predicted by reseeding.
    int screams = 0;
    int predicted = 0;
    for (unsigned seed = 1; seed <= 20; seed++) {
        player_controls_level_reset_fields();
        srand(seed);
        const bool odd = rand() & 1;
        predicted += odd ? 0 : 1;
        // Looking at the draw used it up, so the same seed is set again and the function gets that
        // same number. An even number means a scream.
        srand(seed);
        ship_msg_death_chance(s);
        screams += (int)sent().size();
    }
    EXPECT_EQ(screams, predicted);
    // Guards against seeds that all draw odd, where 0 would equal 0 and prove nothing.
    EXPECT_GT(screams, 0);

    // Never for another team, nor after ten counted deaths.
    for (unsigned seed = 1; seed <= 20; seed++) {
        player_controls_level_reset_fields();
        srand(seed);
        ship_msg_death_chance(world.ship_of(enemy_objnum));
        // Exactly ten is already refused. The seeds are those of the first loop, which included
        // even draws, so the count is what stops the scream.
        Player->wingman_death_msg_count = 10;
        srand(seed);
        ship_msg_death_chance(s);
    }
    EXPECT_TRUE(sent().empty());

    // "-merova": no coin, the limit is 20; a death scream waits for its stamp.
    Cmdline_merova = 1;
    player_controls_level_reset_fields();
    // 19 is the last count that still lets a scream through, and sending it raises the count to
    // 20.
    Player->wingman_death_msg_count = 19;
    ship_msg_death_chance(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_DEATH});
    ship_msg_death_chance(s);  // count 20 now
    // Lowering the count takes the limit out of play, leaving the stamp as the reason for silence.
    Player->wingman_death_msg_count = 5;
    ship_msg_death_chance(s);  // stamp a minute ahead
    EXPECT_TRUE(sent().empty());
    s->flags2 |= SHIP2_NO_DEATH_SCREAM;
    // The stamp has run out by now and the count is low, so the no-scream flag alone keeps the
    // ship quiet.
    advance_ms(60000);
    ship_msg_death_chance(s);
    EXPECT_TRUE(sent().empty());
}

TEST_F(ShipMsgTest, SupportRequestsRepairBeforeRearm)
{
    ship *s = wingman();
    ship_weapon *swp = &s->weapons;
    ASSERT_EQ(swp->num_secondary_banks, 1);
    // The full load comes from the engine's own function. Rounding up finds the smallest load that
    // is at least half: with 21 rounds, 11 asks for nothing and 10 asks for rearming.
    const int full = ship_bank_full_load(swp->secondary_bank_weapons[0], swp->secondary_bank_capacity[0], 1);
    ASSERT_GT(full, 0);
    struct row {
        float hull_fraction;
        int ammo;
        int expected;  // built-in type, -1 none
    };
    // Rearming below half a load; repair below 0.4 hull wins.
    const row rows[] = {
        {1.0f, full, -1},
        {1.0f, (full + 1) / 2, -1},
        {1.0f, (full + 1) / 2 - 1, MESSAGE_REARM},
        {0.39f, full, MESSAGE_REPAIR},
        {0.39f, 0, MESSAGE_REPAIR},
        {0.41f, full, -1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.ammo);
        SCOPED_TRACE(r.hull_fraction);
        // Find a seed whose draw is odd, so a due request is sent.
        unsigned seed = 1;
        // Here an odd draw sends the request, the opposite of the death scream, where an even one
        // does.
        for (;; seed++) {
            srand(seed);
            if (rand() & 1) {
                break;
            }
        }
        player_controls_level_reset_fields();
        wingman_obj()->hull_strength = r.hull_fraction * s->ship_max_hull_strength;
        swp->secondary_bank_ammo[0] = r.ammo;
        srand(seed);
        ship_msg_needs_support(s);
        if (r.expected < 0) {
            EXPECT_TRUE(sent().empty());
            // A ship that needs nothing leaves the stamp untouched, so it does not use up the four
            // minute pause.
            EXPECT_EQ(Player->chatter_timestamp, 1);
        } else {
            EXPECT_EQ(sent(), std::vector<int>{r.expected});
            EXPECT_GE(timestamp_until(Player->chatter_timestamp), 239999);
        }
    }
}

TEST_F(ShipMsgTest, SupportRequestOnAnEvenDrawIsSkippedButStillPaced)
{
    ship *s = wingman();
    wingman_obj()->hull_strength = 0.1f * s->ship_max_hull_strength;
    unsigned seed = 1;
    for (;; seed++) {
        srand(seed);
        // An even draw this time: the ship is due for repair but the coin says no.
        if (!(rand() & 1)) {
            break;
        }
    }
    srand(seed);
    ship_msg_needs_support(s);
    EXPECT_TRUE(sent().empty());
    advance_ms(239999);
    ship_msg_needs_support(s);
    EXPECT_TRUE(sent().empty());
    // A disabled ship asks for repair whatever its hull.
    wingman_obj()->hull_strength = s->ship_max_hull_strength;
    s->flags |= SHIP_DISABLED;
    // This last millisecond completes the 240000 ms started by the skipped request.
    advance_ms(1);
    for (seed = 1;; seed++) {
        srand(seed);
        if (rand() & 1) {
            break;
        }
    }
    srand(seed);
    ship_msg_needs_support(s);
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_REPAIR});
}

}  // namespace
