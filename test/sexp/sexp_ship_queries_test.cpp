// Ship, player and team queries: stealth and tags, teams through object
// references, classes, energy shares, ammunition and selected banks, speed,
// ship and player counts, kills in single player and multiplayer, team
// scores, skill level and awards.
#include "sexp/sexp_query_fixture.h"

#include "mission/missionlog.h"
#include "object/objectdock.h"
#include "ship/ets.h"
#include "stats/medals.h"
#include "sexp/sexp_internal.h"

namespace {

using sexpquery::query_row;
using sexpquery::QueryWorldTest;

using W = QueryWorldTest;

// Short names for the last column of the rows. The number before it is the value the formula
// gives; the last one is 0 for a value of zero, 1 for any other value, or one of these results
// when there is no plain answer. A share of 33 is thus written 33, 1 and a ship still to arrive 0,
// NY.
const int NY = SEXP_RESULT_NOT_YET;
const int NV = SEXP_RESULT_NEVER;
const int CE = SEXP_RESULT_CANNOT_EVAL;

class SexpShipQueriesTest : public QueryWorldTest {
protected:
    // The medals go before the base class takes the world down. This runs after every test of the
    // class, although only the one for awards loads the table.
    void TearDown() override
    {
        medals_close();
        QueryWorldTest::TearDown();
    }
    // Writes the log entry only and leaves the ship in the world, so a row that uses it shows what
    // the log alone decides.
    static void destroyed(W &, const char *name) { W::log_at(1, LOG_SHIP_DESTROYED, name); }
    // "Alpha 1": a laser, two guns (40 and 25 rounds); missiles 10, 0 and 7.
    static void banks(W &w)
    {
        const int laser = w.weapon_of("Test Laser");
        const int gun = w.weapon_of("Test Gun");
        const int missile = w.weapon_of("Test Missile");
        // The laser is given 99 rounds on purpose: an energy bank must not be counted, so the sum
        // over the primaries is 40 + 25 = 65 and not 164.
        w.primaries(w.alpha1, {{laser, 99, 0}, {gun, 40, 100}, {gun, 25, 100}});
        w.secondaries(w.alpha1, {{missile, 10, 20}, {missile, 0, 20}, {missile, 7, 20}});
        // Differs from the selected secondary bank below, so an operator that looked at the wrong
        // kind of bank would be noticed.
        w.ship_at(w.alpha1).weapons.current_primary_bank = 1;
        w.ship_at(w.alpha1).weapons.current_secondary_bank = 2;
    }
    // The flag belongs to the class and so applies to all ships of "Test Fighter", not just to
    // "Alpha 1".
    static void ballistic_class(W &w) { Ship_classes[w.class_of("Test Fighter")].flags |= SCF_BALLISTIC_PRIMARIES; }
};

TEST_F(SexpShipQueriesTest, StealthTagsAndClasses)
{
    // The operators differ in how they treat a ship that is not here. For "Beta 1", still to
    // arrive, the stealth queries answer "not yet", is_tagged a plain 0 and is-ship-class "cannot
    // evaluate". For the stealth queries a ship that is gone is "never", while a dying one is
    // still "not yet".
    const query_row rows[] = {
        {nullptr, "( is-ship-stealthy \"Alpha 1\" )", 5, 0, 0},
        {[](W &w) { w.ship_at(w.alpha1).flags2 |= SHIP2_STEALTH; }, "( is-ship-stealthy \"Alpha 1\" )", 5, 1, 1},
        {nullptr, "( is-ship-stealthy \"Beta 1\" )", 5, 0, NY},
        // The log decides "gone" before the world is asked.
        {[](W &w) { destroyed(w, "Alpha 1"); }, "( is-ship-stealthy \"Alpha 1\" )", 5, 0, NV},
        {[](W &w) { w.ship_at(w.alpha1).flags |= SHIP_DYING; }, "( is-ship-stealthy \"Alpha 1\" )", 5, 0, NY},
        {nullptr, "( is-friendly-stealth-visible \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) { w.ship_at(w.alpha1).flags2 |= SHIP2_FRIENDLY_STEALTH_INVISIBLE; },
         "( is-friendly-stealth-visible \"Alpha 1\" )", 5, 0, 0},
        {nullptr, "( is-friendly-stealth-visible \"Beta 1\" )", 5, 0, NY},
        {[](W &) { W::log_at(1, LOG_SHIP_DEPARTED, "Alpha 2"); }, "( is-friendly-stealth-visible \"Alpha 2\" )", 5,
         0, NV},
        {nullptr, "( is_tagged \"Enemy 1\" )", 5, 0, 0},
        {[](W &w) { w.ship_at(w.enemy1).tag_left = 3.0f; }, "( is_tagged \"Enemy 1\" )", 5, 1, 1},
        {[](W &w) { w.ship_at(w.enemy1).level2_tag_left = 3.0f; }, "( is_tagged \"Enemy 1\" )", 5, 1, 1},
        {nullptr, "( is_tagged \"Beta 1\" )", 5, 0, 0},
        {nullptr, "( is-ship-class \"Test Fighter\" \"Alpha 1\" \"Alpha 2\" )", 5, 1, 1},
        {nullptr, "( is-ship-class \"Test Fighter\" \"Alpha 1\" \"Enemy 1\" )", 5, 0, 0},
        {nullptr, "( is-ship-class \"Test Enemy\" \"Beta 1\" )", 5, 0, CE},
        // In order: the first answer that settles the question counts.
        {nullptr, "( is-ship-class \"Test Fighter\" \"Enemy 1\" \"Beta 1\" )", 5, 0, 0},
        {nullptr, "( is-ship-class \"Test Enemy\" \"Beta 1\" \"Enemy 1\" )", 5, 0, CE},
    };
    // The array is passed as a pointer, so its length goes along; it is worked out from the array
    // and follows when rows are added.
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipQueriesTest, TeamsThroughObjectReferences)
{
    // A wing name stands for its ships, and one of them on another team is enough for 0: "Alpha"
    // fails as soon as "Alpha 2" turns hostile. References that lead to no ship are skipped
    // instead of failing the question.
    const query_row rows[] = {
        {nullptr, "( is-iff \"Friendly\" \"Alpha 1\" \"Alpha 2\" )", 5, 1, 1},
        {nullptr, "( is-iff \"Hostile\" \"Alpha 1\" )", 5, 0, 0},
        {nullptr, "( is-iff \"Friendly\" \"Alpha\" )", 5, 1, 1},
        {[](W &w) { w.ship_at(w.alpha2).team = iff_lookup_by_name("Hostile"); }, "( is-iff \"Friendly\" \"Alpha\" )", 5,
         0, 0},
        // A ship still to arrive answers by its parse object.
        {nullptr, "( is-iff \"Hostile\" \"Beta 1\" )", 5, 1, 1},
        {nullptr, "( is-iff \"Friendly\" \"Beta 1\" )", 5, 0, 0},
        // A wing without ships and a ship that is gone pass.
        {nullptr, "( is-iff \"Friendly\" \"Gamma\" \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) { destroyed(w, "Enemy 1"); }, "( is-iff \"Friendly\" \"Enemy 1\" \"Alpha 2\" )", 5, 1, 1},
        {nullptr, "( is-iff \"Friendly\" \"Alpha 1\" \"Enemy 1\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    // A team alone (which the checker refuses) holds.
    sexp_init();
    // With no name to contradict it, the answer stays true. The formula goes straight from read to
    // sexp_eval, which is how a form the checker refuses can be tried at all.
    EXPECT_EQ(sexp_eval(read("( is-iff \"Friendly\" )")), 1);
}

TEST_F(SexpShipQueriesTest, EnergyShares)
{
    // The share is the level out of 12 in whole percent, rounded down: 4 gives 33, 1 gives 8 and
    // 11 gives 91 (from 91.67). A ship that is not here answers 0, the same as a level of 0.
    const query_row rows[] = {
        {[](W &w) { w.ship_at(w.alpha1).ets_shield_level = 4; }, "( shield-recharge-pct \"Alpha 1\" )", 5, 33, 1},
        {[](W &w) { w.ship_at(w.alpha1).ets_weapon_level = 12; }, "( weapon-recharge-pct \"Alpha 1\" )", 5, 100, 1},
        {[](W &w) { w.ship_at(w.alpha1).ets_engine_level = 1; }, "( engine-recharge-pct \"Alpha 1\" )", 5, 8, 1},
        {[](W &w) { w.ship_at(w.alpha1).ets_engine_level = 0; }, "( engine-recharge-pct \"Alpha 1\" )", 5, 0, 0},
        {[](W &w) { w.ship_at(w.alpha1).ets_shield_level = 11; }, "( shield-recharge-pct \"Alpha 1\" )", 5, 91, 1},
        {nullptr, "( weapon-recharge-pct \"Beta 1\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipQueriesTest, AmmunitionAndSelectedBanks)
{
    // The number that means "all banks" differs by kind. For primaries it is 3, giving 40 + 25 =
    // 65; for secondaries it is 4, giving 10 + 0 + 7 = 17, while 3 is simply a bank this ship
    // lacks. Numbers outside the range, such as -1, give 0.
    const query_row rows[] = {
        // Bank 3: every ballistic bank; an energy bank holds no rounds.
        {banks, "( get-primary-ammo \"Alpha 1\" 3 )", 5, 65, 1},
        {banks, "( get-primary-ammo \"Alpha 1\" 0 )", 5, 0, 0},
        {banks, "( get-primary-ammo \"Alpha 1\" 2 )", 5, 25, 1},
        {banks, "( get-primary-ammo \"Alpha 1\" 4 )", 5, 0, 0},
        {banks, "( get-primary-ammo \"Alpha 1\" -1 )", 5, 0, 0},
        {[](W &w) { w.primaries(w.alpha1, {{w.weapon_of("Test Laser"), 50, 0}}); },
         "( get-primary-ammo \"Alpha 1\" 3 )", 5, 0, 0},
        {[](W &w) { w.primaries(w.alpha1, {}); }, "( get-primary-ammo \"Alpha 1\" 3 )", 5, 0, 0},
        // Bank 4: every secondary bank.
        {banks, "( get-secondary-ammo \"Alpha 1\" 4 )", 5, 17, 1},
        {banks, "( get-secondary-ammo \"Alpha 1\" 2 )", 5, 7, 1},
        {banks, "( get-secondary-ammo \"Alpha 1\" 3 )", 5, 0, 0},
        {[](W &w) { w.secondaries(w.alpha1, {}); }, "( get-secondary-ammo \"Alpha 1\" 4 )", 5, 0, 0},
        {banks, "( get-secondary-ammo \"Beta 1\" 4 )", 5, 0, 0},
        // Selected banks, checked against the ship's bank counts first.
        {banks, "( is-primary-selected \"Alpha 1\" 1 )", 5, 1, 1},
        {banks, "( is-primary-selected \"Alpha 1\" 0 )", 5, 0, 0},
        {[](W &w) {
             // Has to come first, because it selects bank 1 itself and would overwrite the value
             // set next.
             banks(w);
             // The selected bank equals the one asked for, but the ship has only banks 0 to 2.
             // Comparing the two numbers alone would wrongly answer 1.
             w.ship_at(w.alpha1).weapons.current_primary_bank = 3;
         },
         "( is-primary-selected \"Alpha 1\" 3 )", 5, 0, 0},
        {[](W &w) {
             banks(w);
             // The same trap at the lower end: -1 equals -1, yet it names no bank.
             w.ship_at(w.alpha1).weapons.current_primary_bank = -1;
         },
         "( is-primary-selected \"Alpha 1\" -1 )", 5, 0, 0},
        {banks, "( is-secondary-selected \"Alpha 1\" 2 )", 5, 1, 1},
        {banks, "( is-secondary-selected \"Alpha 1\" 1 )", 5, 0, 0},
        {banks, "( is-secondary-selected \"Beta 1\" 0 )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipQueriesTest, DepletedBanks)
{
    // The two operators treat special cases differently. Primaries need a class with ballistic
    // primaries and real ballistic banks, while secondaries have no such condition, and a ship
    // with no secondary banks at all counts as depleted.
    const query_row rows[] = {
        {[](W &w) {
             // Without the class flag the answer would be 0 whatever the banks hold, so the rows
             // about the banks set it first.
             ballistic_class(w);
             w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 0, 100}, {w.weapon_of("Test Gun"), 0, 100}});
         },
         "( primaries-depleted \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) {
             ballistic_class(w);
             // Three rounds left in one bank are enough for 0.
             w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 0, 100}, {w.weapon_of("Test Gun"), 3, 100}});
         },
         "( primaries-depleted \"Alpha 1\" )", 5, 0, 0},
        // An energy bank is never depleted.
        {[](W &w) {
             ballistic_class(w);
             // The laser also holds 0 rounds, so the answer has to come from the kind of weapon
             // and not from the count.
             w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 0, 100}, {w.weapon_of("Test Laser"), 0, 0}});
         },
         "( primaries-depleted \"Alpha 1\" )", 5, 0, 0},
        // Only classes that use ballistic primaries answer.
        {[](W &w) { w.primaries(w.alpha1, {{w.weapon_of("Test Gun"), 0, 100}}); }, "( primaries-depleted \"Alpha 1\" )",
         5, 0, 0},
        {ballistic_class, "( primaries-depleted \"Beta 1\" )", 5, 0, 0},
        {[](W &w) { w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 0, 20}, {w.weapon_of("Test Missile"), 0, 20}}); },
         "( secondaries-depleted \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) { w.secondaries(w.alpha1, {{w.weapon_of("Test Missile"), 0, 20}, {w.weapon_of("Test Missile"), 1, 20}}); },
         "( secondaries-depleted \"Alpha 1\" )", 5, 0, 0},
        {[](W &w) { w.secondaries(w.alpha1, {}); }, "( secondaries-depleted \"Alpha 1\" )", 5, 1, 1},
        {nullptr, "( secondaries-depleted \"Beta 1\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipQueriesTest, SpeedsAndCounts)
{
    // Speeds are cut to whole numbers, 42.7 to 42. The battle holds three ships, two friendly and
    // one hostile, and the counts by team have to add up to that. A destroyed ship makes
    // current-speed "not yet", a waiting one gives a plain 0.
    const query_row rows[] = {
        {[](W &w) { w.obj_at(w.alpha1).phys_info.fspeed = 42.7f; }, "( current-speed \"Alpha 1\" )", 5, 42, 1},
        // A wing answers by its leader ("Alpha 1").
        {[](W &w) {
             // Two different speeds, so that 30 can only be the leader's: the fastest would give
             // 60 and the average 45.
             w.obj_at(w.alpha1).phys_info.fspeed = 30.0f;
             w.obj_at(w.alpha2).phys_info.fspeed = 60.0f;
         },
         "( current-speed \"Alpha\" )", 5, 30, 1},
        {[](W &w) { destroyed(w, "Alpha 2"); }, "( current-speed \"Alpha 2\" )", 5, 0, NY},
        {nullptr, "( current-speed \"Beta 1\" )", 5, 0, 0},
        {nullptr, "( num-ships-in-battle )", 5, 3, 1},
        {nullptr, "( num-ships-in-battle \"Friendly\" )", 5, 2, 1},
        {nullptr, "( num-ships-in-battle \"Hostile\" )", 5, 1, 1},
        {nullptr, "( num-ships-in-wing \"Alpha\" )", 5, 2, 1},
        {nullptr, "( num-ships-in-wing \"Alpha\" \"Gamma\" )", 5, 2, 1},
        {[](W &w) { w.ship_leaves(w.alpha2, 2, SEF_DEPARTED); }, "( num-ships-in-wing \"Alpha\" )", 5, 1, 1},
        {nullptr, "( num-players )", 5, 0, 0},
        {[](W &w) { w.obj_at(w.alpha1).flags |= OBJ_FLAG_PLAYER_SHIP; }, "( num-players )", 5, 1, 1},
        {[](W &w) {
             // Ships of both sides carry the flag here; players are counted without regard to
             // team.
             w.obj_at(w.alpha1).flags |= OBJ_FLAG_PLAYER_SHIP;
             w.obj_at(w.enemy1).flags |= OBJ_FLAG_PLAYER_SHIP;
         },
         "( num-players )", 5, 2, 1},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    // A team name that matches no team counts none.
    sexp_init();
    // An unknown name must not be treated like a missing one, which would count all three ships.
    EXPECT_EQ(sexp_eval(read("( num-ships-in-battle \"Nobody\" )")), 0);
}

// The docked group moves as fast as its fastest member.
TEST_F(SexpShipQueriesTest, CurrentSpeedOfADockedGroup)
{
    object *a = &obj_array[alpha1];
    object *b = &obj_array[enemy1];
    a->phys_info.fspeed = 10.0f;
    b->phys_info.fspeed = 25.5f;
    // "Alpha 1" flies at 10 and its partner at 25.5, so the group answers 25.
    dock_link_objects(a, 0, b, 0);
    EXPECT_EQ(eval_at_any("( current-speed \"Alpha 1\" )"), 25);
    // The wing answers by its leader, and the leader in turn by its docked group.
    EXPECT_EQ(eval_at_any("( current-speed \"Alpha\" )"), 25);
    // Taking the link away brings back the ship's own speed, which shows that the value is worked
    // out anew at each evaluation.
    dock_unlink_objects(a, b);
    EXPECT_EQ(eval_at_any("( current-speed \"Alpha 1\" )"), 10);
}

TEST_F(SexpShipQueriesTest, KillsInSinglePlayerAndMultiplayer)
{
    // In single player the count comes from Player and only for the ship the player flies. In
    // multiplayer it comes from the net player whose ship is asked about.
    const query_row rows[] = {
        {[](W &w) {
             w.make_player(w.alpha1);
             Player->stats.mission_kill_count = 5;
         },
         "( num_kills \"Alpha 1\" )", 5, 5, 1},
        // Not the player's ship.
        {[](W &w) {
             w.make_player(w.alpha1);
             // A count above zero, so the 0 expected for "Alpha 2" comes from asking about the
             // wrong ship.
             Player->stats.mission_kill_count = 5;
         },
         "( num_kills \"Alpha 2\" )", 5, 0, 0},
        {nullptr, "( num_kills \"Beta 1\" )", 5, 0, 0},
        // Multiplayer: the net player flying the ship.
        {[](W &w) {
             Players[1].stats.mission_kill_count = 7;
             // The net player's slot (3) differs from the index of the player record (1), so
             // mixing up the two would show.
             w.net_player_flies(3, w.alpha2, &Players[1]);
         },
         "( num_kills \"Alpha 2\" )", 5, 7, 1},
        {[](W &w) {
             w.make_player(w.alpha1);
             Player->stats.mission_kill_count = 5;
             // With a net player in the game the local player's 5 kills no longer answer for
             // "Alpha 1", which no net player flies.
             w.net_player_flies(3, w.alpha2, &Players[1]);
         },
         "( num_kills \"Alpha 1\" )", 5, 0, 0},
        {[](W &w) { w.net_player_flies(3, w.alpha2, nullptr); }, "( num_kills \"Alpha 2\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipQueriesTest, TeamScores)
{
    // Everything a score needs: a net player, a game of the team type, and the scores. The first
    // two rows each leave something out and expect 0 although a score of 150 is stored.
    auto team_game = [](W &w) {
        w.net_player_flies(0, w.alpha1, Player);
        netgame.type_flags = NG_TYPE_TEAM;
        teamplay_scores[0] = 150;
        teamplay_scores[1] = 80;
    };
    const query_row rows[] = {
        {[](W &) {
             teamplay_scores[0] = 150;
         },
         "( team-score 1 )", 5, 0, 0},
        {[](W &w) {
             w.net_player_flies(0, w.alpha1, Player);
             // Multiplayer, but not a team game.
             netgame.type_flags = 0x1;
             teamplay_scores[0] = 150;
         },
         "( team-score 1 )", 5, 0, 0},
        {team_game, "( team-score 1 )", 5, 150, 1},
        {team_game, "( team-score 2 )", 5, 80, 1},
        {team_game, "( team-score 0 )", 5, 0, 0},
        {team_game, "( team-score 3 )", 5, 0, 0},
    };
    // Teams are numbered from 1 in formulas and from 0 in the table, so team 1 reads 150 and team
    // 2 reads 80. Teams 0 and 3 fall outside and give 0.
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    // One warning for each bad number; the text of all warnings is printed if the count is off.
    EXPECT_EQ(world.warnings().count("sexp-team-score: team 0 is not a valid team #"), 1) << world.warnings().joined();
    EXPECT_EQ(world.warnings().count("sexp-team-score: team 3 is not a valid team #"), 1) << world.warnings().joined();
}

TEST_F(SexpShipQueriesTest, SkillLevelAndAwards)
{
    // The world's "medals.tbl" holds "Brass Star" and "Wings".
    medals_parse_table();
    // The medal rows use index 1, which exists only if both medals were loaded.
    ASSERT_EQ(Num_medals, 2);
    // The skill level is a lower bound: "Medium" holds at 2 but not at 1, and "Insane" at 4 but
    // not at 3. mission_medal is an index into the medal table, with -1 for none, and 1 is
    // "Wings". Skill and medal names match in any case.
    const query_row rows[] = {
        {[](W &) { game_skill_level = 2; }, "( skill-level-at-least \"Medium\" )", 5, 1, 1},
        {[](W &) { game_skill_level = 1; }, "( skill-level-at-least \"Medium\" )", 5, 0, 0},
        {[](W &) { game_skill_level = 4; }, "( skill-level-at-least \"insane\" )", 5, 1, 1},
        {[](W &) { game_skill_level = 0; }, "( skill-level-at-least \"Very Easy\" )", 5, 1, 1},
        {[](W &) { game_skill_level = 3; }, "( skill-level-at-least \"Insane\" )", 5, 0, 0},
        {nullptr, "( was-promotion-granted )", 5, 0, 0},
        {[](W &) { Player->flags |= PLAYER_FLAG_PROMOTED; }, "( was-promotion-granted )", 5, 1, 1},
        {[](W &) { Player->stats.mission_medal = -1; }, "( was-medal-granted )", 5, 0, 0},
        {[](W &) { Player->stats.mission_medal = 1; }, "( was-medal-granted )", 5, 1, 1},
        {[](W &) { Player->stats.mission_medal = 1; }, "( was-medal-granted \"wings\" )", 5, 1, 1},
        {[](W &) { Player->stats.mission_medal = 1; }, "( was-medal-granted \"Brass Star\" )", 5, 0, 0},
        {[](W &) { Player->stats.mission_medal = -1; }, "( was-medal-granted \"Wings\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    // Names no skill level or medal has (the checker refuses them).
    sexp_init();
    // "Insane" holds at this level, so the 0 has to come from the unknown name and not from a
    // level that is too low.
    game_skill_level = 4;
    EXPECT_EQ(sexp_eval(read("( skill-level-at-least \"Legendary\" )")), 0);
    // A medal has been granted, so the form without a name would answer 1 here.
    Player->stats.mission_medal = 1;
    EXPECT_EQ(sexp_eval(read("( was-medal-granted \"Iron Star\" )")), 0);
}

TEST_F(SexpShipQueriesTest, EveryOperatorHasHelp)
{
    for (int op : {OP_IS_SHIP_STEALTHY, OP_IS_FRIENDLY_STEALTH_VISIBLE, OP_IS_TAGGED, OP_IS_IFF, OP_IS_SHIP_CLASS,
                   OP_SHIELD_RECHARGE_PCT, OP_WEAPON_RECHARGE_PCT, OP_ENGINE_RECHARGE_PCT, OP_GET_PRIMARY_AMMO,
                   OP_GET_SECONDARY_AMMO, OP_IS_PRIMARY_SELECTED, OP_IS_SECONDARY_SELECTED, OP_PRIMARIES_DEPLETED,
                   OP_SECONDARIES_DEPLETED, OP_CURRENT_SPEED, OP_NUM_SHIPS_IN_BATTLE, OP_NUM_SHIPS_IN_WING,
                   OP_NUM_PLAYERS, OP_NUM_KILLS, OP_TEAM_SCORE, OP_SKILL_LEVEL_AT_LEAST, OP_WAS_PROMOTION_GRANTED,
                   OP_WAS_MEDAL_GRANTED}) {
        // The pointer is only compared and not read, so the loop can go on after a failure and
        // report all operators without help in one run.
        EXPECT_NE(sexp_operator_help_text(op), nullptr) << std::hex << op;
    }
}

}  // namespace
