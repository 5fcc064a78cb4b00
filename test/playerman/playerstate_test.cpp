// The player's state around a flight and the in-flight notices, on the test
// world: real ships, wings and the real message queue; the clock is the
// engine's own ticker, set by the test, and random draws come from a seeded
// C generator.
#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/aisquadorders.h"
#include "corvessan2/corvessan2.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/timer.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "ship/shiptype.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the player module through whole level starts, flights and deaths, then reads the results
// back from engine globals. Most tests go through Players[0], the ship flags, the message queue
// and the timed HUD text. The fixture builds a three-ship scene before each test and unhooks it
// afterwards, because those globals outlive a test. Time moves only when a test moves the ticker,
// so a test sets a stamp or makes a first check, advances the clock, checks again, and collects
// what was queued. Tests that depend on the random draw reseed the generator before the check that
// matters.
const char RADIO_TABLE[] = "#Personas\n"
                           "$Persona: Lead\n$Type: wingman\n"
                           "$Persona: Watch\n$Type: command\n"
                           "#Messages\n"
                           "$Name: Praise\n$Message: Nice shot!\n+Persona: Lead\n"
                           "$Name: All Alone\n$Message: You are on your own.\n+Persona: Watch\n"
                           "#End\n";

// A seed whose first rand() has the low bit wanted.
unsigned seed_with_low_bit(int bit)
{
    // The sequence behind a seed depends on the C library, so a fitting seed is searched for
    // rather than written down. The search itself uses up the first draw, so callers must pass the
    // result to srand() again to get the wanted bit on the next rand().
    for (unsigned s = 1;; s++) {
        srand(s);
        if ((rand() & 1) == bit) {
            return s;
        }
    }
}

// Fixture with the player and a wingman on team 0 and one enemy on team 1. Tests make the wingman
// "leave" by changing his team, not by destroying him, so his object and wing slot stay valid
// throughout.
class PlayerState : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        // The message table has to be written before the world starts and parsed before
        // messages_init(), or the notices under test would have no Praise or All Alone entry to
        // send.
        world.table("messages.tbl", RADIO_TABLE);
        ASSERT_TRUE(world.start());
        message_table_parse();
        world.level_start(3);
        // Clears game_type among the rest, so a test starts outside training unless it sets that
        // bit itself.
        memset(&Mission_info, 0, sizeof(Mission_info));
        messages_init();
        game_mode = GM_NORMAL | GM_IN_MISSION;
        game_skill_level = 2;
        Num_goals = 0;
        Num_reinforcements = 0;

        // The player sits at the origin and the wingman 50 units away at full hull, which is near
        // and healthy enough for praise. Tests that want praise refused move or damage him from
        // here.
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        wingman_objnum = world.create_ship("Test Fighter", {50.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 2");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, -300.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        std::strcpy(Player->callsign, "Hawk");
        // The level reset copies the saved settings into the player's flags, so leftovers in
        // Players[0] from an earlier test must be cleared before it runs.
        Player->saved_flags = 0;
        // Worked times in the tests count from this value: timestamp(1500) taken now falls due at
        // 2500.
        timestamp_set_ticker(1000);
        player_controls_level_reset();
        // Must follow the reset, which sets player_obj, Player_ship and Player_ai to null; the
        // wing set-up below already reads player_obj.
        fly_player_ship();

        Num_wings = 1;
        std::snprintf(Wings[0].name, sizeof(Wings[0].name), "%s", "Alpha");
        Wings[0].present_count = 2;
        // Wing slots hold ship indices, taken from the object's instance, and not the object
        // numbers that create_ship() returned.
        Wings[0].ships[0] = player_obj->instance;
        Wings[0].ships[1] = world.obj(wingman_objnum)->instance;
        Starting_wings[0] = 0;
        wingman()->flags |= SHIP_FROM_PLAYER_WING;
    }
    void TearDown() override
    {
        // The queue is global, so a message left here would turn up in the next test's sent().
        message_kill_all();
        Num_messages_queued = 0;
        Num_goals = 0;
        Num_reinforcements = 0;
        // add_reinforcement() links the fixture's own reserve into this global list. Closing the
        // ring on itself keeps the list from pointing into a fixture that is about to be
        // destroyed.
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        Player_ship = nullptr;
        player_obj = nullptr;
        Player_ai = nullptr;
        // Some tests point this at a net_player on their own stack, so it must not outlive them,
        // even when an assertion ends the test early.
        local_net_player = nullptr;
        game_mode = GM_NORMAL;
        game_skill_level = 0;
    }

    // The level start forgets the player's ship; the mission puts it back.
    void fly_player_ship()
    {
        // Looks everything up again from the object number, which stays good across a level reset
        // because the reset drops only the pointers. Can be called again after each reset.
        player_obj = world.obj(player_objnum);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = world.ship_of(player_objnum);
        Player_ai = world.ai_of(player_objnum);
    }

    ship *wingman() { return world.ship_of(wingman_objnum); }
    object *wingman_obj() { return world.obj(wingman_objnum); }

    // The built-in types queued since the last call, then the queue emptied.
    std::vector<int> sent()
    {
        // Copies the types out before the queue is emptied. Since reading also empties, a second
        // call with no check in between returns an empty list, and each expectation sees only what
        // was queued after the previous one.
        std::vector<int> out;
        for (int i = 0; i < Num_messages_queued; i++) {
            out.push_back(Message_queue[i].builtin_type);
        }
        message_kill_all();
        Num_messages_queued = 0;
        return out;
    }
    void advance_ms(int ms) { timestamp_set_ticker(timestamp_now() + ms); }

    void add_primary_goal(int status)
    {
        // Appends to the goals already there, so a test that loops over cases must set Num_goals
        // back to 0 first. Assigning a fresh goal wipes whatever an earlier test left in the slot.
        mission_goal &g = Mission_goals[Num_goals++];
        g = mission_goal();
        g.type = GOAL_TYPE_PRIMARY;
        g.status = status;
        g.team = 0;
    }
    // A reinforcement of team 0 that can still be called.
    void add_reinforcement()
    {
        // The arrival entry and the reinforcement record carry the same name, "Reserve 1", and
        // have to be changed together. There is only one reserve object, so a second call in the
        // same test would overwrite the first entry.
        reserve = parse_object();
        std::snprintf(reserve.name, sizeof(reserve.name), "%s", "Reserve 1");
        reserve.team = 0;
        reserve.arrival_cue = -1;
        reserve.next = &Arrival_list;
        reserve.prev = &Arrival_list;
        // Makes a ring of two: the list head and the reserve point at each other in both
        // directions, so a walk from the head meets one entry and ends back at the head.
        Arrival_list.next = Arrival_list.prev = &reserve;
        reinforcement &r = Reinforcements[Num_reinforcements++];
        r = reinforcement();
        std::snprintf(r.name, sizeof(r.name), "%s", "Reserve 1");
        // One use allowed and none spent leaves one call. Setting num_used to 1 later is how a
        // test uses the reserve up.
        r.uses = 1;
        r.num_used = 0;
    }
    // Every check of one simulation frame.
    void notices() { player_praise_check(), player_all_alone_check(); }

    testworld::TestWorld world;
    // Owned here but reachable through the global Arrival_list once add_reinforcement() has run,
    // which is why TearDown has to unlink it.
    parse_object reserve;
    int player_objnum = -1;
    int wingman_objnum = -1;
    int enemy_objnum = -1;
};

}  // namespace

// ---- Level start and remembered settings ----

TEST_F(PlayerState, LevelResetSetsEveryMissionField)
{
    // Each field that the reset should change is first given a value other than the one expected
    // afterwards, so a field the reset forgets fails its check. A new per-mission field needs both
    // a line here and an expectation below.
    player *pl = Player;
    pl->saved_flags = PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_LINK_PRIMARY;
    pl->flags = PLAYER_FLAG_MATCH_SPEED | PLAYER_FLAG_ALONE_DONE | PLAYER_FLAG_KILLED_BY_EXPLOSION;
    pl->ai_target_objnum = 5;
    pl->ai_target_signature = 6;
    pl->ai_last_order_timestamp = 7;
    pl->ai_attack_weight = 2.5f;
    pl->control_mode = 2;
    pl->check6_test_timestamp = pl->check6_next_timestamp = 0;
    pl->check6_count = 3;
    pl->repair_sound = pl->scan_sound = 4;
    pl->praise_count = 9;
    pl->praise_delay_timestamp = 99999;
    pl->praise_pending_timestamp = 5000;
    pl->ask_help_count = 2;
    pl->ask_help_timestamp = 0;
    pl->wingman_death_msg_count = 2;
    pl->wingman_death_msg_timestamp = 0;
    pl->chatter_timestamp = 0;
    pl->cargo_inspect_time = 700;
    pl->target_is_dying = 1;
    pl->target_screen_x = pl->target_screen_y = 30;
    pl->lock_in_cone = 1;
    // Any non-null pointer will do, as the test only compares the field with null afterwards.
    pl->lock_subsys = reinterpret_cast<ship_subsys *>(pl);
    pl->lock_subsys_parent = 4;
    pl->lock_on_centre = 1;
    pl->killer_objtype = 2;
    pl->killer_species = 1;
    pl->killer_weapon_index = 3;
    std::strcpy(pl->killer_parent_name, "Enemy 1");
    pl->all_alone_timestamp = 4321;
    pl->saved_view_mode = VM_CHASE;
    std::strcpy(pl->death_message, "old");
    pl->controls.throttle_percent = 50.0f;
    // The last mission's friendly fire, near the traitor line.
    pl->friendly_fire_hit_count = 12;
    pl->friendly_fire_last_hit = i2f(200);
    pl->friendly_fire_recent = 15.0f;
    pl->friendly_fire_total = 190.0f;
    pl->friendly_fire_warning_time = i2f(190);
    Viewer_mode = VM_EXTERNAL;
    player_ai_controlled = 1;

    player_controls_level_reset();

    // The flags are rebuilt from saved_flags plus PLAYER_FLAG_IN_USE. Speed matching, the
    // all-alone mark and the explosion mark were set in flags but not saved, so they must be gone.
    EXPECT_EQ(pl->flags, PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_IN_USE);
    EXPECT_EQ(pl->ai_target_objnum, 0);
    EXPECT_EQ(pl->ai_target_signature, 0);
    EXPECT_EQ(pl->ai_last_order_timestamp, 0);
    EXPECT_FLOAT_EQ(pl->ai_attack_weight, 0.0f);
    EXPECT_EQ(pl->control_mode, 0);
    // A stamp of 1 lies behind the ticker's 1000, so the waits that are reset to 1 are already
    // over when the mission begins.
    EXPECT_EQ(pl->check6_test_timestamp, 1);
    EXPECT_EQ(pl->check6_next_timestamp, 1);
    EXPECT_EQ(pl->check6_count, 0);
    EXPECT_EQ(pl->repair_sound, -1);
    EXPECT_EQ(pl->scan_sound, -1);
    EXPECT_EQ(pl->praise_count, 0);
    EXPECT_EQ(pl->praise_delay_timestamp, 1);
    // Unlike the stamps set to 1, this one goes to 0, which stands for no praise waiting; a value
    // of 1 here would read as praise already due.
    EXPECT_EQ(pl->praise_pending_timestamp, 0);
    EXPECT_EQ(pl->ask_help_count, 0);
    EXPECT_EQ(pl->ask_help_timestamp, 1);
    EXPECT_EQ(pl->wingman_death_msg_count, 0);
    EXPECT_EQ(pl->wingman_death_msg_timestamp, 1);
    EXPECT_EQ(pl->chatter_timestamp, 1);
    EXPECT_EQ(pl->cargo_inspect_time, 0);
    EXPECT_EQ(pl->target_is_dying, -1);
    EXPECT_EQ(pl->target_screen_x, -1);
    EXPECT_EQ(pl->target_screen_y, -1);
    EXPECT_EQ(pl->lock_in_cone, -1);
    EXPECT_EQ(pl->lock_subsys, nullptr);
    EXPECT_EQ(pl->lock_subsys_parent, -1);
    EXPECT_EQ(pl->lock_on_centre, 0);
    EXPECT_EQ(pl->killer_objtype, -1);
    EXPECT_EQ(pl->killer_weapon_index, -1);
    EXPECT_STREQ(pl->killer_parent_name, "");
    EXPECT_STREQ(pl->death_message, "");
    EXPECT_FLOAT_EQ(pl->controls.throttle_percent, 0.0f);
    EXPECT_EQ(pl->friendly_fire_hit_count, 0);
    EXPECT_EQ(pl->friendly_fire_last_hit, 0);
    EXPECT_FLOAT_EQ(pl->friendly_fire_recent, 0.0f);
    EXPECT_FLOAT_EQ(pl->friendly_fire_total, 0.0f);
    EXPECT_EQ(pl->friendly_fire_warning_time, 0);
    // Kept: the killer's species, the all-alone stamp, the saved view mode.
    EXPECT_EQ(pl->killer_species, 1);
    EXPECT_EQ(pl->all_alone_timestamp, 4321);
    EXPECT_EQ(pl->saved_view_mode, VM_CHASE);
    // The views and the player's pointers start afresh.
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_EQ(player_obj, nullptr);
    EXPECT_EQ(Player_ship, nullptr);
    EXPECT_EQ(Player_ai, nullptr);
    EXPECT_EQ(player_ai_controlled, 0);
}

// Saving takes the linking settings from the ship and the targeting and speed settings from the
// player's flags. In multiplayer linking is not saved at all, and an observer also loses speed
// matching.
TEST_F(PlayerState, SettingsCarriedFromOneMissionToTheNext)
{
    struct {
        const char *what;
        int flags;       // the player's flags at the end of the first mission
        uint ship_flags; // the ship's linking at the end
        int game;        // game mode bits of the first mission
        bool observer;   // multiplayer observer
        int saved;       // saved_flags expected
    } cases[] = {
        {"auto target kept", PLAYER_FLAG_AUTO_TARGET, 0, GM_NORMAL, false, PLAYER_FLAG_AUTO_TARGET},
        {"auto target off stays off", 0, 0, GM_NORMAL, false, 0},
        {"speed match kept", PLAYER_FLAG_AUTO_MATCH, 0, GM_NORMAL, false, PLAYER_FLAG_AUTO_MATCH},
        {"linked and dual", 0, SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE, GM_NORMAL, false,
         PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_DUAL_SECONDARY},
        {"multi: no linking", PLAYER_FLAG_AUTO_MATCH, SHIP_PRIMARY_LINKED, GM_MULTIPLAYER, false,
         PLAYER_FLAG_AUTO_MATCH},
        {"multi observer: no speed match", PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_AUTO_TARGET, 0, GM_MULTIPLAYER, true,
         PLAYER_FLAG_AUTO_TARGET},
    };
    net_player me;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        game_mode = c.game | GM_IN_MISSION;
        // Starts from a fresh record each time, so the observer bit of one case cannot reach the
        // next.
        me = net_player();
        if (c.observer) {
            me.flags |= NPF_OBSERVER;
        }
        local_net_player = (c.game & GM_MULTIPLAYER) ? &me : nullptr;
        // Both linking flags are set in every case, whatever the ship has. "auto target kept"
        // still expects PLAYER_FLAG_AUTO_TARGET alone, which shows that the old flags are not
        // trusted over an unlinked ship.
        Player->flags = c.flags | PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_DUAL_SECONDARY;
        // Filled with ones so that a save which merely added bits would fail: the old contents
        // must be replaced.
        Player->saved_flags = 0xffff;
        Player_ship->flags = (Player_ship->flags & ~(SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE)) | c.ship_flags;
        player_flags_save();
        EXPECT_EQ(Player->saved_flags, c.saved);
        if (!(c.game & GM_MULTIPLAYER)) {
            // Single player: what the ship no longer has leaves the flags too.
            EXPECT_EQ((Player->flags & PLAYER_FLAG_LINK_PRIMARY) != 0, (c.ship_flags & SHIP_PRIMARY_LINKED) != 0);
        }
    }
    // The record is a local of this test, so the global pointer is dropped before it goes out of
    // scope.
    local_net_player = nullptr;
}

// Restoring has two steps that the cases separate: saved bits join the player's flags except in
// training, and then the ship is linked from the resulting flags. In "training: linking from
// flags" the saved auto target is ignored, yet the flags already present still link the ship. With
// a single bank the player's flag stays set while the ship remains unlinked.
TEST_F(PlayerState, RestoreMergesUnlessTrainingAndLinksOnlyTwoBanks)
{
    struct {
        const char *what;
        bool training;
        int primary_banks;
        int flags_before;
        int saved;
        int flags_after;
        uint ship_flags;
    } cases[] = {
        {"merged", false, 2, 0, PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_LINK_PRIMARY,
         PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_LINK_PRIMARY, SHIP_PRIMARY_LINKED},
        {"single bank stays unlinked", false, 1, 0, PLAYER_FLAG_LINK_PRIMARY, PLAYER_FLAG_LINK_PRIMARY, 0},
        {"training: not merged", true, 2, 0, PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_LINK_PRIMARY, 0, 0},
        {"training: linking from flags", true, 2, PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_DUAL_SECONDARY,
         PLAYER_FLAG_AUTO_TARGET, PLAYER_FLAG_LINK_PRIMARY | PLAYER_FLAG_DUAL_SECONDARY,
         SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE},
        {"dual fire", false, 2, 0, PLAYER_FLAG_DUAL_SECONDARY, PLAYER_FLAG_DUAL_SECONDARY, SHIP_SECONDARY_DUAL_FIRE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.training) {
            // The bit is written both ways because Mission_info carries over from one case to the
            // next.
            Mission_info.game_type |= MISSION_TYPE_TRAINING;
        } else {
            Mission_info.game_type &= ~MISSION_TYPE_TRAINING;
        }
        Player_ship->weapons.num_primary_banks = c.primary_banks;
        // Cleared so that linking seen after the call can only have come from the restore.
        Player_ship->flags &= ~(SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE);
        Player->flags = c.flags_before;
        Player->saved_flags = c.saved;
        player_flags_restore();
        EXPECT_EQ(Player->flags, c.flags_after);
        EXPECT_EQ(Player_ship->flags & (SHIP_PRIMARY_LINKED | SHIP_SECONDARY_DUAL_FIRE), c.ship_flags);
    }
    Mission_info.game_type = 0;
}

TEST_F(PlayerState, SettingsSurviveARestart)
{
    // Auto targeting turned off and primaries linked in the first flight...
    Player->flags = PLAYER_FLAG_AUTO_MATCH;
    // Restoring links primaries only on a ship with two banks, so with one bank the last
    // expectation would fail.
    Player_ship->weapons.num_primary_banks = 2;
    Player_ship->flags |= SHIP_PRIMARY_LINKED;
    // Has to come before the level reset, which rebuilds the flags from what was saved and drops
    // the pointer to the ship whose linking is read here.
    player_flags_save();
    // ... the level starts again, and the new ship comes back linked, with
    // auto targeting still off.
    Player_ship->flags &= ~SHIP_PRIMARY_LINKED;
    player_controls_level_reset();
    fly_player_ship();
    player_flags_restore();
    // A setting switched off must survive as well as one switched on, which works because the save
    // replaces saved_flags as a whole.
    EXPECT_EQ(Player->flags & PLAYER_FLAG_AUTO_TARGET, 0);
    EXPECT_NE(Player->flags & PLAYER_FLAG_AUTO_MATCH, 0);
    EXPECT_NE(Player_ship->flags & SHIP_PRIMARY_LINKED, 0u);
}

TEST_F(PlayerState, NewPilotTargetsAutomatically)
{
    player pl = player();
    player_new_pilot_flags(&pl);
    EXPECT_EQ(pl.flags, PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(pl.saved_flags, PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(pl.auto_advance, 1);
    // A null pilot must be tolerated; nothing is checked afterwards, so returning at all is the
    // test.
    player_new_pilot_flags(nullptr);
}

// ---- Praise ----

TEST_F(PlayerState, PraiseIsSentWhenDueAndHoldsOffTheNextOne)
{
    // Due at 2500 on the ticker. The checks at 1000 and 2000 must stay silent and the one at 2600
    // must send.
    Player->praise_pending_timestamp = timestamp(1500);
    notices();
    advance_ms(1000);
    player_praise_check();
    EXPECT_TRUE(sent().empty());
    advance_ms(600);
    player_praise_check();
    ASSERT_EQ(sent(), std::vector<int>{MESSAGE_PRAISE});
    EXPECT_EQ(Player->praise_pending_timestamp, 0);
    EXPECT_EQ(Player->praise_count, 1);
    // Skill level 2: no new praise for three minutes; death calls wait 20 s.
    EXPECT_EQ(timestamp_until(Player->praise_delay_timestamp), 180000);
    EXPECT_EQ(timestamp_until(Player->wingman_death_msg_timestamp), 20000);
    // The send zeroed the pending stamp, so later frames must not repeat the same praise.
    advance_ms(10000);
    player_praise_check();
    EXPECT_TRUE(sent().empty());
}

// Each case spoils one condition and leaves the other good. Exactly half hull is refused too, so
// the limit itself does not count as healthy.
TEST_F(PlayerState, PraiseDroppedWithoutAHealthyWingmanNearby)
{
    struct {
        const char *what;
        float hull_fraction;
        vec3d pos;
    } cases[] = {
        {"at 40% hull", 0.4f, {50.0f, 0.0f, 0.0f}},
        {"at half hull", 0.5f, {50.0f, 0.0f, 0.0f}},
        {"too far", 1.0f, {1500.0f, 0.0f, 0.0f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every case, so the "too far" wingman is back at full hull and distance alone
        // explains the refusal.
        wingman_obj()->hull_strength = c.hull_fraction * wingman()->ship_max_hull_strength;
        wingman_obj()->pos = c.pos;
        Player->praise_count = 0;
        // A refused praise zeroes this stamp, so it has to be set again for each case or the later
        // ones would pass without testing anything.
        Player->praise_pending_timestamp = timestamp(1000);
        advance_ms(1001);
        player_praise_check();
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(Player->praise_pending_timestamp, 0);  // gone, not postponed
        EXPECT_EQ(Player->praise_count, 0);
    }
}

TEST_F(PlayerState, NoPraiseInMultiplayer)
{
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    Player->praise_pending_timestamp = timestamp(100);
    advance_ms(200);
    player_praise_check();
    EXPECT_TRUE(sent().empty());
    // Still set, whereas a single player refusal clears it: in multiplayer the pending praise is
    // left untouched and not dropped.
    EXPECT_NE(Player->praise_pending_timestamp, 0);
}

// ---- All alone ----

TEST_F(PlayerState, AllAloneComesOnceTheLastWingmanIsGone)
{
    // An unfinished primary goal is one of the conditions for the notice; with the goal complete
    // it is never sent.
    add_primary_goal(GOAL_INCOMPLETE);
    const int fighter_type = ship_class_get_type(wingman()->ship_class);
    ASSERT_GE(fighter_type, 0);
    // If the wingman's ship type did not count towards company, the player would be alone from the
    // start and the silence checked below would prove nothing.
    ASSERT_TRUE(Ship_types[fighter_type].message_flags & STI_MSG_COUNTS_FOR_ALONE);

    player_all_alone_check();  // first frame: a wingman flies with the player
    EXPECT_EQ(Player->flags & PLAYER_FLAG_ALONE_DONE, 0);
    player_all_alone_check();  // due at once: the wingman still counts
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(timestamp_until(Player->all_alone_timestamp), 30000);

    // The wingman goes over to the enemy: the next look, 30 s on, finds the
    // player alone, and on an odd draw Command says so.
    wingman()->team = 1;
    // Together with the 1 ms step below this makes exactly 30000, so the two checks pin the wait
    // to the millisecond.
    advance_ms(29999);
    player_all_alone_check();
    EXPECT_TRUE(sent().empty());
    // Seeded right before the check that draws, since any rand() call in between would use up the
    // chosen bit.
    srand(seed_with_low_bit(1));
    advance_ms(1);
    player_all_alone_check();
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_ALL_ALONE});
    EXPECT_NE(Player->flags & PLAYER_FLAG_ALONE_DONE, 0);

    // Once per mission.
    advance_ms(60000);
    player_all_alone_check();
    EXPECT_TRUE(sent().empty());
}

// Each case fails one condition at the second look. The done flag tells a notice that is lost for
// the mission from one that is only waiting: an even draw, finished goals or a lonely start set
// it, while remaining reinforcements leave it clear.
TEST_F(PlayerState, AllAloneTimeline)
{
    struct {
        const char *what;
        bool wingman_leaves;  // before the second look
        int goal_status;
        bool reinforcements;
        int draw_bit;
        bool start_alone;
        bool message;
        bool done;
    } cases[] = {
        {"even draw: silence, but done", true, GOAL_INCOMPLETE, false, 0, false, false, true},
        {"goals complete: never", true, GOAL_COMPLETE, false, 1, false, false, true},
        {"reinforcements left: wait", true, GOAL_INCOMPLETE, true, 1, false, false, false},
        {"started alone: never", true, GOAL_INCOMPLETE, false, 1, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        wingman()->team = c.start_alone ? 1 : 0;
        Num_goals = 0;
        add_primary_goal(c.goal_status);
        Num_reinforcements = 0;
        // Unlinks the reserve of an earlier case; otherwise it would still be waiting to arrive in
        // the next one.
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        if (c.reinforcements) {
            add_reinforcement();
            ASSERT_EQ(squadmsg_count_reinforcements(0), 1);
        }
        // Runs after the wingman's team is set, so that "started alone" is judged with him already
        // on the other side.
        player_all_alone_level_reset();
        player_all_alone_check();
        if (c.wingman_leaves) {
            wingman()->team = 1;
        }
        srand(seed_with_low_bit(c.draw_bit));
        advance_ms(30000);
        player_all_alone_check();
        EXPECT_EQ(!sent().empty(), c.message);
        EXPECT_EQ((Player->flags & PLAYER_FLAG_ALONE_DONE) != 0, c.done);
        if (c.reinforcements) {
            // Looked at again every 30 s while the reserve waits.
            EXPECT_EQ(timestamp_until(Player->all_alone_timestamp), 30000);
            // With its one use spent the reserve no longer counts, so the next look goes through
            // to the draw and sends the notice.
            Reinforcements[0].num_used = 1;
            srand(seed_with_low_bit(1));
            advance_ms(30000);
            player_all_alone_check();
            EXPECT_EQ(sent(), std::vector<int>{MESSAGE_ALL_ALONE});
        }
    }
}

TEST_F(PlayerState, CallingReinforcementsPutsTheNoticeOff)
{
    add_primary_goal(GOAL_INCOMPLETE);
    player_all_alone_check();
    wingman()->team = 1;
    advance_ms(20000);
    // Restarts the 30 second wait at ticker 21000, moving the next look to 51000. The check at
    // 50000 is therefore silent and the one at 51000 sends; without this call the earlier one
    // would already be due.
    player_next_chatter_timestamp();
    srand(seed_with_low_bit(1));
    advance_ms(29000);
    player_all_alone_check();
    EXPECT_TRUE(sent().empty());
    advance_ms(1000);
    player_all_alone_check();
    EXPECT_EQ(sent(), std::vector<int>{MESSAGE_ALL_ALONE});
}

TEST_F(PlayerState, NoAllAloneInMultiplayer)
{
    add_primary_goal(GOAL_INCOMPLETE);
    wingman()->team = 1;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    Player->flags &= ~PLAYER_FLAG_ALONE_DONE;
    // Incomplete goal, no wingman, an odd draw and four looks 30 seconds apart would bring the
    // notice in single player, so only the game mode can explain the silence.
    for (int i = 0; i < 4; i++) {
        srand(seed_with_low_bit(1));
        player_all_alone_check();
        advance_ms(30000);
    }
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(Player->flags & PLAYER_FLAG_ALONE_DONE, 0);
}

// ---- Death message ----

TEST_F(PlayerState, DeathTextByKiller)
{
    // The text depends on more than the killer's type. Explosion and engine wash flags take the
    // place of the collision text for type 1. For types 2 and 15 the killer's team selects the
    // friendly fire wording, and "Gone 9", which matches no ship, gets the plain text. For type 10
    // a weapon index of 2 gives the missile text and -1 the exploding ship. A type without a text
    // of its own, such as 7, ends at "was killed".
    struct {
        int objtype;
        int flags;
        int weapon;
        const char *killer;
        const char *text;
    } cases[] = {
        {1, PLAYER_FLAG_KILLED_BY_EXPLOSION, -1, "Enemy 1", "Hawk was killed by a blast from Enemy 1 exploding"},
        {1, PLAYER_FLAG_KILLED_BY_ENGINE_WASH, -1, "Enemy 1", "Hawk was killed by engine wash from Enemy 1"},
        {1, 0, -1, "Alpha 2", "Hawk was killed by a collision with Alpha 2"},
        {2, 0, 0, "Alpha 2", "Hawk was killed by friendly fire from Alpha 2"},
        {2, 0, 0, "Enemy 1", "Hawk was killed by Enemy 1"},
        {2, 0, 0, "Gone 9", "Hawk was killed by Gone 9"},
        {6, 0, -1, "", "Hawk was killed by a collision with debris"},
        {10, 0, 2, "Enemy 1", "Hawk was killed by a missile shockwave"},
        {10, 0, -1, "Enemy 1", "Hawk was killed by a shockwave from Enemy 1 exploding"},
        {13, 0, -1, "", "Hawk was killed by a collision with an asteroid"},
        {15, 0, -1, "", "Hawk was killed by a beam from an unknown source"},
        {15, 0, -1, "Alpha 2", "Hawk was destroyed by friendly beam fire from Alpha 2"},
        {15, 0, -1, "Enemy 1", "Hawk was destroyed by a beam from Enemy 1"},
        {-1, 0, -1, "", "Hawk was killed"},
        {7, 0, -1, "Enemy 1", "Hawk was killed"},
    };
    for (const auto &c : cases) {
        // Works on a copy, so the text and flags of one case never reach the next or the real
        // player.
        player pl = *Player;
        pl.killer_objtype = c.objtype;
        pl.flags = c.flags;
        pl.killer_weapon_index = c.weapon;
        std::snprintf(pl.killer_parent_name, sizeof(pl.killer_parent_name), "%s", c.killer);
        player_death_text_build(&pl);
        EXPECT_STREQ(pl.death_message, c.text) << c.objtype << " " << c.killer;
    }
}

TEST_F(PlayerState, DeathTextShownAsItStands)
{
    // A percent sign in either name is shown, not read as a conversion; a
    // name that fills its field without a terminator is cut at the field.
    std::strcpy(Player->callsign, "100%s%n");
    Player->killer_objtype = 2;
    // Fills the whole field and leaves no terminator, so code that reads the name as an ordinary C
    // string would run on into the next member.
    std::memset(Player->killer_parent_name, 'X', sizeof(Player->killer_parent_name));
    std::memcpy(Player->killer_parent_name, "%d%%", 4);
    player_death_text_show();
    // Four characters from "%d%%" and 27 X's make 31. The 27 is tied to the size of
    // killer_parent_name and has to change with it. The callsign holds %n because, used as a
    // format, it would write to memory and not just print wrongly.
    const std::string expected = "100%s%n was killed by %d%%" + std::string(27, 'X');
    EXPECT_EQ(std::string(Player->death_message), expected);
    EXPECT_EQ(std::string(Hud_timed_text), expected);
    // Shown for 30 seconds.
    EXPECT_EQ(timestamp_until(Hud_timed_text_end), 30000);
}

TEST_F(PlayerState, DeathTextOwnShockwaveAndKeptMessage)
{
    Player->killer_objtype = 10;
    // This flag takes precedence over the texts that type 10 otherwise gives.
    Player->flags |= PLAYER_FLAG_KILLED_SELF_SHOCKWAVE;
    player_death_text_show();
    EXPECT_STREQ(Player->death_message, "You have killed yourself with a shockwave from your own weapon");
    EXPECT_STREQ(Hud_timed_text, Player->death_message);
    // Showing the text also uses up the flag.
    EXPECT_EQ(Player->flags & PLAYER_FLAG_KILLED_SELF_SHOCKWAVE, 0);

    // A message already set this mission is shown unchanged.
    std::strcpy(Player->death_message, "Lost in the nebula");
    // This type would give the asteroid text if the message were built again, so a rebuild could
    // not go unnoticed.
    Player->killer_objtype = 13;
    player_death_text_show();
    EXPECT_STREQ(Hud_timed_text, "Lost in the nebula");
}
