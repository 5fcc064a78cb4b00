// Scoring in the headless test world: damage attribution, kills and assists,
// weapon hits, and accepting and backing out a mission.

#include "support/test_world.h"

#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

// Fighter, bomber, cruiser and a copy of the fighter, on the fixture model.
void write_scoring_ships(TestWorld &world)
{
    // The fixture tables are written first, so that the ships.tbl written at the end of this
    // function is the last one.
    testworld::write_fixture_tables(world);
    std::string classes = "#Ship Classes\n";
    // Each row holds the name, the flags and the score of a class. The expected scores of the kill
    // cases come from the last column: a fighter's 100 points at a skill factor of 0.7 give 70.
    const char *defs[][3] = {
        {"Test Fighter", "\"fighter\"", "100"},
        {"Test Bomber", "\"bomber\"", "150"},
        {"Test Cruiser", "\"cruiser\"", "500"},
        {"Test Fighter#Copy", "\"fighter\" \"ship copy\"", "100"},
    };
    for (const auto &d : defs) {
        classes += std::string("$Name: ") + d[0] +
                   "\n$TOF file: testfighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                   "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
                   "$Forward accel: 2.0\n$Forward decel: 1.5\n"
                   "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
                   "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n"
                   "$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
                   "$Flags: ( " + d[1] + " )\n$AI Class: Pilot\n$Score: " + d[2] + "\n"
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n";
    }
    classes += "#End\n";
    world.table("ships.tbl", classes);
}

// A world with the player's fighter (team 0) and a few other ships; single
// player at skill level 2 unless a test changes it.
class ScoringWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables must be on disk before world.start() reads them, and the level must be
        // started before ships are created.
        write_scoring_ships(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        // The mode and skill are saved before they are changed; TearDown puts them back.
        saved_mode = game_mode;
        saved_skill = game_skill_level;
        game_mode = GM_NORMAL;
        game_skill_level = 2;
        std::memset(&Mission_info.game_type, 0, sizeof(Mission_info.game_type));
        Mission_info.flags = 0;
        player_init();
        // The record is cleared as a whole, then the level initialisation sets the mission's
        // medal, badge and promotion to -1, the value for none. Zero would name medal 0.
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        // The promotion flag lives in Player->flags, outside the record cleared above, so a flag
        // from an earlier test has to be removed separately.
        Player->flags &= ~PLAYER_FLAG_PROMOTED;
        player = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player, 0);
        // This ties the pilot to the ship just created. The tests use the object number as
        // attacker and expect the credit in Player->stats.
        Player->objnum = player;
    }
    void TearDown() override
    {
        game_mode = saved_mode;
        game_skill_level = saved_skill;
        Player->objnum = -1;
        // The mission kind and flags a test set go with it.
        Mission_info.game_type = 0;
        Mission_info.flags = 0;
        // The medal and rank tables are global. AcceptWorld fills them, and this inherited
        // TearDown empties them for it.
        medals_close();
        rank_close();
    }

    int add_ship(const char *cls, int team, float x = 0.0f)
    {
        // Ships are placed 1000 units from the player's along y, and callers vary x to keep them
        // apart. The check is an EXPECT because an ASSERT can't be used in a function that returns
        // a value.
        const int objnum = world.create_ship(cls, {x, 1000.0f, 0.0f}, nullptr, team);
        EXPECT_GE(objnum, 0);
        return objnum;
    }
    // A weapon object of the class fired by parent, with instance flags.
    int weapon(const char *cls, int parent, uint flags = 0)
    {
        const int wclass = weapon_class_lookup_by_name(cls);
        EXPECT_GE(wclass, 0);
        // Each weapon of a test gets its own slot in Weapons. The counter doesn't wrap, so a
        // single test must stay below MAX_WEAPONS weapons.
        const int slot = next_weapon_slot++;
        // The firing ship is stored as the object's parent and the slot as its instance. Scoring
        // has to follow both: the parent for the pilot, the instance for the weapon's class and
        // flags.
        const int objnum = obj_create(OBJ_WEAPON, parent, slot, nullptr, nullptr, 1.0f, 0);
        EXPECT_GE(objnum, 0);
        Weapons[slot].weapon_info_index = wclass;
        Weapons[slot].objnum = objnum;
        Weapons[slot].weapon_flags = flags;
        return objnum;
    }
    object *obj(int objnum) { return &obj_array[objnum]; }
    int sig(int objnum) { return obj_array[objnum].signature; }
    ship *shp(int objnum) { return world.ship_of(objnum); }
    scoring_record &stats() { return Player->stats; }

    TestWorld world;
    int player = -1;
    int next_weapon_slot = 0;
    int saved_mode = 0;
    int saved_skill = 0;
};

// ---------------------------------------------------------------------------
// Kills and assists

struct hit {
    int who;  // 0 the player, 1 a wingman (team 0), 2 another team-0 ship,
              // 3 a ship of the victim's side (team 1), 4 a second team-0 ship
    float damage;
};

struct kill_case {
    // The name becomes part of the test's name, so it must be unique among the cases and hold only
    // letters, digits and underscores.
    const char *name;
    // The order of the hits matters: attackers take damage slots in the order of their first hit,
    // which decides a tie.
    std::vector<hit> hits;
    const char *victim_class;
    int victim_team;
    int skill;
    bool hidden;
    // Expected afterwards.
    int kills_valid;   // mission_kill_count_valid
    int kill_count;    // mission_kill_count
    int friendly_kills;
    int assists;
    int score;
    int slot0_who;     // -1: no killer
    // Share of the whole damage after the evaluation, not points: 30 of 100 gives 0.3. A hidden
    // victim leaves -1 here.
    float slot0_share;
};

class KillCases : public ScoringWorld, public ::testing::WithParamInterface<kill_case> {};

TEST_P(KillCases, CreditsKillAssistAndScore)
{
    const kill_case &c = GetParam();
    game_skill_level = c.skill;
    // The index into this array is hit::who, so the order must match the list given there.
    const int others[5] = {player, add_ship("Test Fighter", 0, 100.0f), add_ship("Test Fighter", 0, 200.0f),
                           add_ship("Test Fighter", 1, 300.0f), add_ship("Test Bomber", 0, 400.0f)};
    const int victim = add_ship(c.victim_class, c.victim_team, 500.0f);
    if (c.hidden) {
        // The flag is set before the first hit, so the victim is hidden both while it takes damage
        // and when the kill is evaluated.
        shp(victim)->flags |= SHIP_HIDDEN_FROM_SENSORS;
    }
    for (const hit &h : c.hits) {
        scoring_add_damage(obj(victim), obj(others[h.who]), h.damage);
    }
    scoring_eval_kill(obj(victim));

    EXPECT_EQ(stats().mission_kill_count_valid, c.kills_valid);
    EXPECT_EQ(stats().mission_kill_count, c.kill_count);
    EXPECT_EQ(stats().mission_friendly_kills, c.friendly_kills);
    EXPECT_EQ(stats().mission_assists, c.assists);
    EXPECT_EQ(stats().mission_score, c.score);
    // No signature is expected for a hidden victim or where no attacker reached a killer's share;
    // otherwise it is the killer's.
    const int expected_sig = c.hidden ? -1 : (c.slot0_who < 0 ? -1 : sig(others[c.slot0_who]));
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], expected_sig);
    // After the evaluation slot 0 holds the largest attacker and his share as a fraction. It can
    // hold a share without a signature: at 29 percent nobody is the killer, yet 0.29 remains. The
    // tolerance allows for the division in floating point.
    EXPECT_NEAR(shp(victim)->damage_by_attacker[0], c.slot0_share, 1e-5f);

    // Kills land on the class they were credited to.
    const int credited = ship_class_lookup_by_name("Test Fighter");
    // strcmp gives 0 on equality, so this runs for the copy class alone. Its kill must be counted
    // under "Test Fighter" and leave the copy's own counter at zero.
    if (!std::strcmp(c.victim_class, "Test Fighter#Copy")) {
        EXPECT_EQ(stats().mission_valid_kills[credited], c.kills_valid);
        EXPECT_EQ(stats().mission_valid_kills[ship_class_lookup_by_name("Test Fighter#Copy")], 0);
    }
}

// The damages of each row add up to 100, so they read as percentages: 30 is a kill, 29 an assist,
// 10 nothing. The score is the class's score times the skill factor: 100 x 0.7 = 70 at level 2,
// 100 x 1.25 = 125 at level 4, and 100 x 0.2 = 20 for the invalid level 9. A friendly kill costs
// the same 70 and counts in mission_kill_count but not among the valid kills.
INSTANTIATE_TEST_SUITE_P(
    Scoring, KillCases,
    ::testing::Values(
        kill_case{"ThirtyPercentKills",
                  {{0, 30}, {1, 25}, {2, 25}, {4, 20}},
                  "Test Fighter",
                  1,
                  2,
                  false,
                  1,
                  1,
                  0,
                  0,
                  70,
                  0,
                  0.3f},
        kill_case{"TwentyNinePercentAssists",
                  {{0, 29}, {1, 26}, {2, 25}, {4, 20}},
                  "Test Fighter",
                  1,
                  2,
                  false,
                  0,
                  0,
                  0,
                  1,
                  0,
                  -1,
                  0.29f},
        kill_case{"WingmanKillsPlayerAssists",
                  {{1, 40}, {0, 35}, {2, 25}},
                  "Test Fighter",
                  1,
                  2,
                  false,
                  0,
                  0,
                  0,
                  1,
                  0,
                  1,
                  0.4f},
        kill_case{
            "SmallShareGivesNothing", {{1, 50}, {2, 40}, {0, 10}}, "Test Fighter", 1, 2, false, 0, 0, 0, 0, 0, 1, 0.5f},
        kill_case{"TieKeepsTheEarlierSlot", {{1, 50}, {0, 50}}, "Test Fighter", 1, 2, false, 0, 0, 0, 1, 0, 1, 0.5f},
        kill_case{"TieWonByPlayerFirst", {{0, 50}, {1, 50}}, "Test Fighter", 1, 2, false, 1, 1, 0, 0, 70, 0, 0.5f},
        kill_case{"SkillFour", {{0, 100}}, "Test Fighter", 1, 4, false, 1, 1, 0, 0, 125, 0, 1.0f},
        kill_case{"SkillOutOfRangeTakesLevelZero", {{0, 100}}, "Test Fighter", 1, 9, false, 1, 1, 0, 0, 20, 0, 1.0f},
        kill_case{"FriendlyKill", {{0, 100}}, "Test Fighter", 0, 2, false, 0, 1, 1, 0, -70, 0, 1.0f},
        kill_case{
            "FriendlyVictimGivesNoAssist", {{1, 50}, {0, 50}}, "Test Fighter", 0, 2, false, 0, 0, 0, 0, 0, 1, 0.5f},
        kill_case{"HiddenVictimEarnsNothing", {{0, 100}}, "Test Fighter", 1, 2, true, 0, 0, 0, 0, 0, -1, -1.0f},
        kill_case{"CopyClassCreditsOriginal", {{0, 100}}, "Test Fighter#Copy", 1, 2, false, 1, 1, 0, 0, 70, 0, 1.0f},
        kill_case{"CruiserScore", {{0, 80}, {1, 20}}, "Test Cruiser", 1, 3, false, 1, 1, 0, 0, 500, 0, 0.8f},
        kill_case{
            "SameSideAttackerIsNoPilot", {{3, 60}, {0, 40}}, "Test Fighter", 1, 2, false, 0, 0, 0, 1, 0, 3, 0.6f}),
    [](const ::testing::TestParamInfo<kill_case> &param_info) { return std::string(param_info.param.name); });

TEST_F(ScoringWorld, OverkillIsTakenOffAndNegativeDamageCountsAsNothing)
{
    const int victim = add_ship("Test Fighter", 1);
    scoring_add_damage(obj(victim), obj(player), 50.0f);
    // The hull is set by hand to what it would be after the next hit, as scoring_add_damage is
    // told the damage once the hull is already lowered. At -30 after a hit of 40, only 10 were
    // needed, so the total goes from 50 to 60.
    obj(victim)->hull_strength = -30.0f;
    scoring_add_damage(obj(victim), obj(player), 40.0f);  // only 10 were needed
    EXPECT_FLOAT_EQ(shp(victim)->damage_count, 60.0f);
    EXPECT_FLOAT_EQ(shp(victim)->damage_by_attacker[0], 60.0f);
    // The hull is 30 below zero and the hit is 10, so the ship was destroyed before it. The
    // overkill exceeds the damage, and the count must stop at zero instead of going down.
    scoring_add_damage(obj(victim), obj(player), 10.0f);  // entirely past destruction
    scoring_add_damage(obj(victim), obj(player), -5.0f);
    EXPECT_FLOAT_EQ(shp(victim)->damage_count, 60.0f);
    // A ship hurting itself counts nowhere.
    obj(victim)->hull_strength = 100.0f;
    // The hull is positive again, so the overkill rule can't be the reason why this hit leaves the
    // total at 60.
    scoring_add_damage(obj(victim), obj(victim), 25.0f);
    EXPECT_FLOAT_EQ(shp(victim)->damage_count, 60.0f);
}

TEST_F(ScoringWorld, WeaponDamageIsCreditedToTheFiringShip)
{
    const int victim = add_ship("Test Fighter", 1);
    const int wingman = add_ship("Test Fighter", 0, 100.0f);
    // The weapon objects differ but the firing ship doesn't, so the player's two lasers share slot
    // 0: 20 + 5 = 25. The wingman's missile between them takes slot 1.
    scoring_add_damage(obj(victim), obj(weapon("Test Laser", player)), 20.0f);
    scoring_add_damage(obj(victim), obj(weapon("Test Missile", wingman)), 30.0f);
    scoring_add_damage(obj(victim), obj(weapon("Test Laser", player)), 5.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], sig(player));
    EXPECT_FLOAT_EQ(shp(victim)->damage_by_attacker[0], 25.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[1], sig(wingman));
    EXPECT_FLOAT_EQ(shp(victim)->damage_by_attacker[1], 30.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[2], -1);

    // A shot whose firing ship is gone counts toward the total only.
    const int shot = weapon("Test Laser", wingman);
    // The shot was created while its ship still existed, as happens when a ship is lost with its
    // weapons in flight. The total rises from 55 to 65, but no slot receives the 10.
    obj_delete(wingman);
    scoring_add_damage(obj(victim), obj(shot), 10.0f);
    EXPECT_FLOAT_EQ(shp(victim)->damage_count, 65.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], sig(player));
    EXPECT_EQ(shp(victim)->damage_attacker_sig[1], -1);  // emptied: its ship left
}

TEST_F(ScoringWorld, StaleSlotsAreEmptiedAndDoNotSplitAnAttacker)
{
    const int victim = add_ship("Test Fighter", 1);
    const int gone = add_ship("Test Fighter", 0, 100.0f);
    // The ship that will leave hits first, so it takes slot 0 and the player slot 1.
    scoring_add_damage(obj(victim), obj(gone), 60.0f);
    scoring_add_damage(obj(victim), obj(player), 40.0f);
    obj_delete(gone);
    // This hit makes scoring clear the slot of the departed ship. If the search for the player's
    // slot stopped at the first empty one, his damage would be split into 40 and 10 over two
    // slots.
    scoring_add_damage(obj(victim), obj(player), 10.0f);
    // The emptied first slot is not taken: the player keeps one slot.
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], -1);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[1], sig(player));
    EXPECT_FLOAT_EQ(shp(victim)->damage_by_attacker[1], 50.0f);

    // The total keeps the damage of the departed ship, so the player's share is 50 / 110, about
    // 0.45, above the 0.3 a kill takes. The evaluation also moves him from slot 1 to slot 0.
    scoring_eval_kill(obj(victim));
    // 50 of 110: the player's kill.
    EXPECT_EQ(stats().mission_kill_count_valid, 1);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], sig(player));
    EXPECT_NEAR(shp(victim)->damage_by_attacker[0], 50.0f / 110.0f, 1e-5f);
}

TEST_F(ScoringWorld, AttackersThatAllLeftGiveNothing)
{
    const int victim = add_ship("Test Fighter", 1);
    const int a = add_ship("Test Fighter", 0, 100.0f);
    scoring_add_damage(obj(victim), obj(a), 100.0f);
    obj_delete(a);
    // No damage arrives after the attacker has gone, so the evaluation itself has to empty his
    // slot before it looks for a killer.
    scoring_eval_kill(obj(victim));
    EXPECT_EQ(stats().mission_kill_count, 0);
    EXPECT_EQ(stats().mission_assists, 0);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], -1);
}

TEST_F(ScoringWorld, ThirtyThirdAttackerTakesTheSmallestSlot)
{
    const int victim = add_ship("Test Cruiser", 1);
    std::vector<int> attackers;
    // The loop fills every slot with a different ship. Apart from slots 7 and 9 at 1 point each,
    // slot i gets 10 + i, so nothing else comes near the minimum.
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        attackers.push_back(add_ship("Test Fighter", 0, 100.0f * (float)(i + 1)));
        // Slots 7 and 9 did the least (equal): the first of them gives way.
        const float dmg = (i == 7 || i == 9) ? 1.0f : 10.0f + (float)i;
        scoring_add_damage(obj(victim), obj(attackers.back()), dmg);
    }
    // With no slot free, the player replaces the first of the two smallest. His 5 points start
    // afresh; adding them to the old entry would give 6.
    scoring_add_damage(obj(victim), obj(player), 5.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[7], sig(player));
    EXPECT_FLOAT_EQ(shp(victim)->damage_by_attacker[7], 5.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[9], sig(attackers[9]));
}

TEST_F(ScoringWorld, ThePlayersDeathIsCounted)
{
    const int enemy = add_ship("Test Fighter", 1);
    scoring_add_damage(obj(player), obj(enemy), 100.0f);
    // Here the victim is the player's own ship, so the evaluation counts a death in his record and
    // no kill.
    scoring_eval_kill(obj(player));
    EXPECT_EQ(stats().mission_deaths, 1);
    EXPECT_EQ(stats().mission_kill_count, 0);
}

TEST_F(ScoringWorld, NothingIsCountedOnAClient)
{
    net_player *saved_local = local_net_player;
    // The mode and the local player make this machine a connected client. Scoring must then ignore
    // the damage altogether, down to the victim's total and slots.
    game_mode = GM_MULTIPLAYER;
    net_players[0].flags = NPF_CONNECTED;  // not the server
    local_net_player = &net_players[0];
    const int victim = add_ship("Test Fighter", 1);
    scoring_add_damage(obj(victim), obj(player), 100.0f);
    EXPECT_FLOAT_EQ(shp(victim)->damage_count, 0.0f);
    EXPECT_EQ(shp(victim)->damage_attacker_sig[0], -1);
    // TearDown restores only the mode and the skill, so the network globals are put back here.
    local_net_player = saved_local;
    net_players[0].flags = 0;
}

TEST(ScoringSkill, FactorFollowsSkillAndDogfight)
{
    // This test has no fixture, so it saves and restores the globals it touches by itself.
    const int saved_mode = game_mode;
    const int saved_skill = game_skill_level;
    const uint saved_type = netgame.type_flags;
    game_mode = GM_NORMAL;
    // The last two rows lie just outside the valid levels 0 to 4; both must take the factor of
    // level 0.
    const struct {
        int skill;
        float factor;
    } cases[] = {{0, 0.2f}, {1, 0.4f}, {2, 0.7f}, {3, 1.0f}, {4, 1.25f}, {-1, 0.2f}, {5, 0.2f}};
    for (const auto &c : cases) {
        game_skill_level = c.skill;
        EXPECT_FLOAT_EQ(scoring_skill_factor(), c.factor) << c.skill;
    }
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    // Level 0 would give 0.2, so the 1.0 expected next can come only from the dogfight rule.
    game_skill_level = 0;
    EXPECT_FLOAT_EQ(scoring_skill_factor(), 1.0f);
    game_mode = saved_mode;
    game_skill_level = saved_skill;
    netgame.type_flags = saved_type;
}

// ---------------------------------------------------------------------------
// Weapon hits

struct hit_case {
    const char *name;
    const char *weapon;
    int target;  // 0 hostile ship, 1 friendly ship, 2 asteroid
    // Nonzero when the hit comes from the weapon's blast and not from a direct strike.
    int blast;
    // Stored in weapon_flags of the single weapon object, not in its class.
    uint flags;
    // When false, the wingman fires. He is on the player's side but isn't the player, so nothing
    // may be counted.
    bool by_player;
    // primary hits, primary friendly, secondary hits, secondary friendly
    int expect[4];
};

class HitCases : public ScoringWorld, public ::testing::WithParamInterface<hit_case> {};

TEST_P(HitCases, CountsForTheFiringPilot)
{
    const hit_case &c = GetParam();
    const int hostile = add_ship("Test Fighter", 1, 100.0f);
    const int friendly = add_ship("Test Fighter", 0, 200.0f);
    const int wingman = add_ship("Test Fighter", 0, 300.0f);
    // All the ships exist in every case and only the chosen index differs. Value 2 first falls to
    // the friendly ship and is then replaced by the asteroid.
    int target = c.target == 0 ? hostile : friendly;
    if (c.target == 2) {
        // Only the bare object is created, with no firing parent and instance 0; its type is what
        // this case is about.
        target = obj_create(OBJ_ASTEROID, -1, 0, nullptr, nullptr, 10.0f, 0);
        ASSERT_GE(target, 0);
    }
    const int w = weapon(c.weapon, c.by_player ? player : wingman, c.flags);
    scoring_count_weapon_hit(obj(target), obj(w), c.blast);
    // All four counters are compared in each case, so a hit counted in the wrong column fails as
    // well as a missing one.
    EXPECT_EQ(stats().mission_primary_shots_hit, c.expect[0]);
    EXPECT_EQ(stats().mission_primary_friendly_hits, c.expect[1]);
    EXPECT_EQ(stats().mission_secondary_shots_hit, c.expect[2]);
    EXPECT_EQ(stats().mission_secondary_friendly_hits, c.expect[3]);
}

// A primary hit counts the same with or without blast. A secondary's blast counts only against a
// hostile target and only with flag 0x4000 set; on a friendly ship it doesn't count even then. An
// asteroid has no side, so it goes to the ordinary hits. Flag 0x2 keeps the weapon out of the
// counts.
INSTANTIATE_TEST_SUITE_P(
    Scoring, HitCases,
    ::testing::Values(hit_case{"PrimaryHostile", "Test Laser", 0, 0, 0, true, {1, 0, 0, 0}},
                      hit_case{"PrimaryHostileBlast", "Test Laser", 0, 1, 0, true, {1, 0, 0, 0}},
                      hit_case{"PrimaryFriendly", "Test Laser", 1, 0, 0, true, {0, 1, 0, 0}},
                      hit_case{"PrimaryFriendlyBlast", "Test Laser", 1, 1, 0, true, {0, 1, 0, 0}},
                      hit_case{"PrimaryAsteroidNeverFriendly", "Test Laser", 2, 0, 0, true, {1, 0, 0, 0}},
                      hit_case{"SecondaryHostile", "Test Missile", 0, 0, 0, true, {0, 0, 1, 0}},
                      hit_case{"SecondaryBlastNotCounted", "Test Missile", 0, 1, 0, true, {0, 0, 0, 0}},
                      hit_case{"SecondaryBlastCountedWithFlag", "Test Missile", 0, 1, 0x4000, true, {0, 0, 1, 0}},
                      hit_case{"SecondaryFriendly", "Test Missile", 1, 0, 0, true, {0, 0, 0, 1}},
                      hit_case{"SecondaryFriendlyBlastNotCounted", "Test Missile", 1, 1, 0x4000, true, {0, 0, 0, 0}},
                      hit_case{"ExcludedWeapon", "Test Laser", 0, 0, 0x2, true, {0, 0, 0, 0}},
                      hit_case{"FiredByAnotherShip", "Test Laser", 0, 0, 0, false, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<hit_case> &param_info) { return std::string(param_info.param.name); });

TEST_F(ScoringWorld, HitsWithBadIndicesCountNothing)
{
    const int hostile = add_ship("Test Fighter", 1, 100.0f);
    const int w = weapon("Test Laser", player);
    // A copy of the whole object, so that each altered field can be put back before the next one
    // is tried.
    object saved = *obj(w);
    // A weapon instance outside the table, then a parent outside 0..399.
    obj(w)->instance = MAX_WEAPONS;
    // Valid instances run from 0 to MAX_WEAPONS - 1, so this value is the first one past the
    // table.
    scoring_count_weapon_hit(obj(hostile), obj(w), 0);
    *obj(w) = saved;
    obj(w)->parent = 400;
    scoring_count_weapon_hit(obj(hostile), obj(w), 0);
    *obj(w) = saved;
    // A target that is neither ship nor asteroid.
    scoring_count_weapon_hit(obj(w), obj(w), 0);
    EXPECT_EQ(stats().mission_primary_shots_hit, 0);
    // The same weapon with its fields restored does count, which shows that the zeros above came
    // from the bad indices and not from the setup.
    scoring_count_weapon_hit(obj(hostile), obj(w), 0);
    EXPECT_EQ(stats().mission_primary_shots_hit, 1);
}

// ---------------------------------------------------------------------------
// Accepting and backing out

class AcceptWorld : public ScoringWorld {
protected:
    void SetUp() override
    {
        ScoringWorld::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the lines below would go on in a world that hasn't started.
        if (HasFatalFailure()) {
            return;
        }
        Num_ranks = NUM_RANKS;
        for (int i = 0; i < NUM_RANKS; i++) {
            // Rank i needs i * 1000 points, so the 2500 points given by fill() belong to rank 2,
            // and rank 3 is 500 points away.
            Ranks[i].points = i * 1000;
        }
        // Medal i must sit at index i, so the table is emptied before the entries are appended.
        Medals.clear();
        for (int i = 0; i < 6; i++) {
            medal_stuff m;
            std::snprintf(m.name, sizeof(m.name), "Medal %d", i);
            m.badge_kills = i >= 3 ? (i - 2) * 5 : 0;  // badges at 5, 10, 15 kills
            Medals.push_back(m);
        }
        Num_medals = (int)Medals.size();
        // The class indices come from the loaded tables, so they can be looked up only after the
        // base SetUp.
        fighter = ship_class_lookup_by_name("Test Fighter");
        cruiser = ship_class_lookup_by_name("Test Cruiser");
        // Ranks and badges are given only in a campaign, so that is the default here; tests of
        // other modes set game_mode again.
        game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
        // A time with a fraction shows that flight_time gains whole seconds, cut off and not
        // rounded: 4000 + 125 = 4125.
        mission_time = fl2f(125.75f);
    }
    // An all-time record with something in every field, and a mission.
    void fill(scoring_record &s)
    {
        // The values differ from field to field for the most part, so a counter folded into the
        // wrong total shows up as a wrong sum.
        s.score = 2500;
        s.rank = 2;
        s.medal_counts[1] = 2;
        s.kills[fighter] = 3;
        s.kills[cruiser] = 1;
        s.assists = 4;
        s.kill_count = 6;
        s.kill_count_valid = 5;
        s.primary_shots_fired = 900;
        s.secondary_shots_fired = 40;
        s.primary_shots_hit = 300;
        s.secondary_shots_hit = 20;
        s.primary_friendly_hits = 7;
        s.secondary_friendly_hits = 1;
        s.friendly_kills = 1;
        s.missions_flown = 8;
        s.flight_time = 4000;
        // Two different dates, so that the test can tell last_flown moving into last_backup from
        // last_backup staying as it was.
        s.last_flown = 1700000000;
        s.last_backup = 1690000000;

        s.mission_score = 300;
        // The mission's kills and its valid kills differ on purpose. Only the valid ones are added
        // to the all-time kills: 3 + 2 = 5, where the other counter would give 6.
        s.mission_kills[fighter] = 3;
        s.mission_valid_kills[fighter] = 2;
        s.mission_valid_kills[cruiser] = 1;
        s.mission_kill_count = 4;
        s.mission_kill_count_valid = 3;
        s.mission_assists = 2;
        s.mission_primary_shots_fired = 120;
        s.mission_secondary_shots_fired = 6;
        s.mission_primary_shots_hit = 50;
        s.mission_secondary_shots_hit = 3;
        s.mission_primary_friendly_hits = 2;
        s.mission_secondary_friendly_hits = 1;
        s.mission_friendly_kills = 1;
    }
    int fighter = -1;
    int cruiser = -1;
};

// The all-time part of two records, field by field.
void expect_all_time_equal(const scoring_record &a, const scoring_record &b, bool undone = true)
{
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.rank, b.rank);
    // The whole array is compared, not just the medals a test touched, so a count changed at a
    // wrong index is found too.
    for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
        EXPECT_EQ(a.medal_counts[i], b.medal_counts[i]) << "medal " << i;
    }
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        EXPECT_EQ(a.kills[i], b.kills[i]) << "class " << i;
    }
    EXPECT_EQ(a.assists, b.assists);
    EXPECT_EQ(a.kill_count, b.kill_count);
    EXPECT_EQ(a.kill_count_valid, b.kill_count_valid);
    EXPECT_EQ(a.primary_shots_fired, b.primary_shots_fired);
    EXPECT_EQ(a.secondary_shots_fired, b.secondary_shots_fired);
    EXPECT_EQ(a.primary_shots_hit, b.primary_shots_hit);
    EXPECT_EQ(a.secondary_shots_hit, b.secondary_shots_hit);
    EXPECT_EQ(a.primary_friendly_hits, b.primary_friendly_hits);
    EXPECT_EQ(a.secondary_friendly_hits, b.secondary_friendly_hits);
    EXPECT_EQ(a.friendly_kills, b.friendly_kills);
    EXPECT_EQ(a.missions_flown, b.missions_flown);
    EXPECT_EQ(a.flight_time, b.flight_time);
    EXPECT_EQ(a.last_flown, b.last_flown);
    // The record keeps one earlier date only: after an acceptance and its
    // undoing, last_backup holds the restored last_flown.
    EXPECT_EQ(a.last_backup, undone ? b.last_flown : b.last_backup);
}

TEST_F(AcceptWorld, AcceptFoldsEveryCounter)
{
    fill(stats());
    // fill() leaves the mission medal at -1, so a medal has to be set to see it counted.
    stats().mission_medal = 0;
    // A copy of the record, because stats() returns a reference to the one the acceptance changes.
    const scoring_record before = stats();
    scoring_accept_mission_stats(1);
    const scoring_record &s = stats();
    // Each total is the all-time value from fill() plus the mission's: 2500 + 300 = 2800 here, 900
    // + 120 = 1020 primary shots below.
    EXPECT_EQ(s.score, 2800);
    EXPECT_EQ(s.medal_counts[0], 1);
    EXPECT_EQ(s.kills[fighter], 5);
    EXPECT_EQ(s.kills[cruiser], 2);
    EXPECT_EQ(s.assists, 6);
    EXPECT_EQ(s.kill_count, 10);
    EXPECT_EQ(s.kill_count_valid, 8);
    EXPECT_EQ(s.primary_shots_fired, 1020u);
    EXPECT_EQ(s.secondary_shots_fired, 46u);
    EXPECT_EQ(s.primary_shots_hit, 350u);
    EXPECT_EQ(s.secondary_shots_hit, 23u);
    EXPECT_EQ(s.primary_friendly_hits, 9u);
    EXPECT_EQ(s.secondary_friendly_hits, 2u);
    EXPECT_EQ(s.friendly_kills, 2u);
    EXPECT_EQ(s.missions_flown, 9);
    EXPECT_EQ(s.flight_time, 4125);
    // The previous flight date moves to last_backup before last_flown takes the current time; in
    // the other order the old date would be lost to the undoing.
    EXPECT_EQ(s.last_backup, before.last_flown);
    EXPECT_GT(s.last_flown, before.last_flown);
    // 5 fighter kills reach the first badge; 2800 points do not reach rank 3.
    EXPECT_EQ(s.mission_badge, 3);
    EXPECT_EQ(s.medal_counts[3], 1);
    EXPECT_EQ(s.rank, 2);
    EXPECT_EQ(s.mission_promotion, -1);
}

struct backout_case {
    const char *name;
    bool training;
    bool promoted_flag;
    // This and the next two values replace what fill() put into the mission part.
    int mission_score;
    // Index of the medal, or -1 when the mission gives none.
    int mission_medal;
    // Added to the three fighter kills of the all-time record, and the sum decides the badge: 9
    // gives 12, which passes 10 but not 15.
    int mission_fighter_kills;
    int game_mode;
    // Expected right after the acceptance.
    int rank_after;
    // Index of the badge in Medals, or -1 when none is earned.
    int badge_after;
};

class BackoutCases : public AcceptWorld, public ::testing::WithParamInterface<backout_case> {};

TEST_P(BackoutCases, BackingOutRestoresTheAllTimePart)
{
    const backout_case &c = GetParam();
    game_mode = c.game_mode;
    if (c.training) {
        Mission_info.game_type = MISSION_TYPE_TRAINING;
    }
    if (c.promoted_flag) {
        Player->flags |= PLAYER_FLAG_PROMOTED;
    }
    // The record is filled first and the case's values are written over it; the other way round
    // fill() would undo them.
    fill(stats());
    stats().mission_score = c.mission_score;
    stats().mission_medal = c.mission_medal;
    stats().mission_valid_kills[fighter] = c.mission_fighter_kills;
    // Taken after the last change to the record and before the acceptance, so it is the state the
    // undoing has to reach.
    const scoring_record before = stats();

    scoring_accept_mission_stats(1);
    EXPECT_EQ(stats().rank, c.rank_after);
    EXPECT_EQ(stats().mission_badge, c.badge_after);
    // A medal of -1 must not be used as an index. Where there is one, it has to be counted even in
    // training.
    if (c.mission_medal >= 0) {
        EXPECT_EQ(stats().medal_counts[c.mission_medal], before.medal_counts[c.mission_medal] + 1);
    }

    // The undoing is given the record alone, not the saved copy. The mission part therefore has to
    // survive the acceptance, together with what it noted there about promotion and badge.
    scoring_backout_accept(&stats());
    // A training mission touches no date, so none is undone.
    expect_all_time_equal(stats(), before, !c.training);
}

// The all-time score is 2500 at rank 2. A mission of 300 gives 2800 and no promotion, 600 gives
// 3100 and rank 3, and 3000 gives 5500 and rank 5. The flag promotes even at 2510. Training
// ignores the 5000 points, the 20 kills and the flag. Outside a campaign, 3100 points and 12 kills
// would be enough for a rank and a badge, but neither is given.
INSTANTIATE_TEST_SUITE_P(
    Scoring, BackoutCases,
    ::testing::Values(
        backout_case{"Ordinary", false, false, 300, -1, 2, GM_NORMAL | GM_CAMPAIGN_MODE, 2, 3},
        backout_case{"OrdinaryWithMedal", false, false, 300, 1, 0, GM_NORMAL | GM_CAMPAIGN_MODE, 2, -1},
        backout_case{"PromotionByPoints", false, false, 600, -1, 0, GM_NORMAL | GM_CAMPAIGN_MODE, 3, -1},
        backout_case{"PromotionByFlag", false, true, 10, -1, 0, GM_NORMAL | GM_CAMPAIGN_MODE, 3, -1},
        backout_case{"PromotionByPointsOverThreeRanks", false, false, 3000, -1, 0, GM_NORMAL | GM_CAMPAIGN_MODE, 5, -1},
        backout_case{"BadgeEarned", false, false, 0, -1, 9, GM_NORMAL | GM_CAMPAIGN_MODE, 2, 4},
        backout_case{"TrainingCountsOnlyTheMedal", true, true, 5000, 2, 20, GM_NORMAL | GM_CAMPAIGN_MODE, 2, -1},
        backout_case{"TrainingWithoutMedal", true, false, 5000, -1, 20, GM_NORMAL | GM_CAMPAIGN_MODE, 2, -1},
        backout_case{"OutsideCampaign", false, false, 600, -1, 9, GM_NORMAL, 2, -1}),
    [](const ::testing::TestParamInfo<backout_case> &param_info) { return std::string(param_info.param.name); });

TEST_F(AcceptWorld, PromotionRules)
{
    // By flag with too few points: one rank up and the score needed.
    fill(stats());
    Player->flags |= PLAYER_FLAG_PROMOTED;
    stats().rank = 3;
    stats().score = 3000;
    stats().mission_score = 100;
    // 3000 + 100 = 3100 points are short of the 4000 that rank 4 needs. The flag promotes all the
    // same, and the score is raised to 4000 so that it fits the new rank.
    scoring_accept_record(&stats());
    EXPECT_EQ(stats().rank, 4);
    EXPECT_EQ(stats().mission_promotion, 4);
    EXPECT_EQ(stats().score, 4000);

    // The top rank is never passed, by flag or by points.
    scoring_level_init(&stats());
    // The promotion flag is still set, so this acceptance tries the flag and the points together
    // at the top rank.
    stats().rank = 9;
    stats().mission_score = 50000;
    scoring_accept_record(&stats());
    EXPECT_EQ(stats().rank, 9);
    EXPECT_EQ(stats().mission_promotion, -1);
    // Without the flag, the score already stored is far above the 9000 of the last rank, so the
    // points alone are tried against the limit.
    Player->flags &= ~PLAYER_FLAG_PROMOTED;
    scoring_level_init(&stats());
    scoring_accept_record(&stats());
    EXPECT_EQ(stats().rank, 9);

    // By points to the highest rank reached.
    scoring_level_init(&stats());
    // 1500 + 4000 = 5500 points reach rank 5 in a single acceptance, with ranks 2 to 4 skipped.
    stats().rank = 1;
    stats().score = 1500;
    stats().mission_score = 4000;
    scoring_accept_record(&stats());
    EXPECT_EQ(stats().rank, 5);

    // A table of four ranks promotes no further than its last one.
    Num_ranks = 4;
    // The last valid index is now 3, though Ranks still holds points for the entries after it.
    // 9000 points would reach rank 9 if the loop went by the array and not by Num_ranks.
    scoring_level_init(&stats());
    stats().rank = 2;
    stats().score = 0;
    stats().mission_score = 9000;
    scoring_accept_record(&stats());
    EXPECT_EQ(stats().rank, 3);
}

TEST_F(AcceptWorld, OutsideACampaignScoreAndKillsCountButNoRankOrBadge)
{
    // SetUp chose campaign mode; this removes it before the acceptance.
    game_mode = GM_NORMAL;
    fill(stats());
    stats().mission_score = 5000;
    stats().mission_valid_kills[fighter] = 20;
    scoring_accept_mission_stats(1);
    // 2500 + 5000 = 7500 points would be enough for rank 7 and 3 + 20 = 23 kills for the badge at
    // 15, so their absence below comes from the mode alone.
    EXPECT_EQ(stats().score, 7500);
    EXPECT_EQ(stats().kills[fighter], 23);
    EXPECT_EQ(stats().rank, 2);
    EXPECT_EQ(stats().mission_promotion, -1);
    EXPECT_EQ(stats().mission_badge, -1);
    EXPECT_EQ(stats().medal_counts[5], 0);
}

TEST_F(AcceptWorld, NoPromotionMissionFlagWithdrawsRankAndBadge)
{
    // The campaign mode stays on here, so the mission flag alone has to hold back the rank at 3500
    // points and the badge at 23 kills. The score is still added.
    Mission_info.flags = MISSION_FLAG_NO_PROMOTION;
    fill(stats());
    stats().mission_score = 1000;
    stats().mission_valid_kills[fighter] = 20;
    scoring_accept_mission_stats(1);
    EXPECT_EQ(stats().rank, 2);
    EXPECT_EQ(stats().mission_badge, -1);
    EXPECT_EQ(stats().medal_counts[5], 0);
    EXPECT_EQ(stats().score, 3500);
}

TEST_F(AcceptWorld, AcceptZeroDoesNothingOutsideTraining)
{
    fill(stats());
    stats().mission_medal = 0;
    const scoring_record before = stats();
    scoring_accept_mission_stats(0);
    // The last argument is false because nothing was accepted: last_backup must still have its own
    // old value instead of the earlier last_flown.
    expect_all_time_equal(stats(), before, false);
    Mission_info.game_type = MISSION_TYPE_TRAINING;
    // In training the medal is counted even when the argument is 0, while the score stays as it
    // was.
    scoring_accept_mission_stats(0);
    EXPECT_EQ(stats().medal_counts[0], 1);
    EXPECT_EQ(stats().score, before.score);
}

TEST_F(AcceptWorld, MedalIndicesOutsideTheTableAreNotCounted)
{
    fill(stats());
    // Valid indices are 0 to 5, so 6 is the first outside the table, yet the record has a counter
    // at that index. The limit therefore has to be Num_medals, not the size of the array.
    stats().mission_medal = 6;  // the table holds six
    stats().mission_badge = 40;
    const scoring_record before = stats();
    scoring_accept_record(&stats());
    // The undoing needs the same limit as the acceptance; otherwise it would take away a medal
    // that was never added.
    scoring_backout_accept(&stats());
    for (int i = 0; i < SCORING_MAX_MEDALS; i++) {
        EXPECT_EQ(stats().medal_counts[i], before.medal_counts[i]);
    }
}

TEST(ScoringRecord, LevelInitClearsTheMissionPartOnly)
{
    scoring_record s;
    // Each byte gets the same nonzero pattern, so a field that should be cleared but isn't stands
    // out. It also lets last_backup be compared with the saved score, as both started from the
    // same bytes.
    std::memset(&s, 0x5a, sizeof(s));
    const int score = s.score;
    scoring_level_init(&s);
    EXPECT_EQ(s.score, score);
    EXPECT_EQ(s.last_backup, score);
    EXPECT_EQ(s.mission_medal, -1);
    EXPECT_EQ(s.mission_badge, -1);
    EXPECT_EQ(s.mission_promotion, -1);
    EXPECT_EQ(s.mission_score, 0);
    EXPECT_EQ(s.mission_kills[0], 0);
    EXPECT_EQ(s.mission_deaths, 0);
    // The last element is checked, so a clearing that stops short of the array's end is noticed.
    EXPECT_EQ(s.mission_player_kills[SCORING_MAX_PLAYERS - 1], 0);
    // A null record has to be accepted; the check is simply that the call returns.
    scoring_level_init(nullptr);

    Players[5].stats.mission_score = 9;
    scoring_level_init_all_players();
    EXPECT_EQ(Players[5].stats.mission_score, 0);
    // This player's record was not prepared like the one at 5: the badge turning to -1 shows that
    // the call reached a second entry.
    EXPECT_EQ(Players[11].stats.mission_badge, -1);
}

// ---------------------------------------------------------------------------
// Console

// Every row of the console's text buffer, one line each.
std::string console_all_text()
{
    std::string out;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        out += Console_text[r];
        // The line break keeps a search from matching text that runs from the end of one row into
        // the next.
        out += "\n";
    }
    return out;
}

TEST(ScoringConsole, RankSetsRankAndScoreAndAlwaysPrintsUsage)
{
    player_init();
    Num_ranks = NUM_RANKS;
    // Rank 4 gets a threshold of its own, so the score of 7001 below can be traced to it: one
    // point more than the rank needs.
    Ranks[4].points = 7000;
    console_text_clear();
    console_run_line("rank 4");
    EXPECT_EQ(Player->stats.rank, 4);
    EXPECT_EQ(Player->stats.score, 7001);
    const std::string text = console_all_text();
    EXPECT_NE(text.find("Usage"), std::string::npos);
    EXPECT_NE(text.find("2 : Lietenant"), std::string::npos);
    EXPECT_NE(text.find("9 : Admiral"), std::string::npos);

    console_text_clear();
    // 12 lies outside the ten ranks, so the command must leave the rank at 4.
    console_run_line("rank 12");
    EXPECT_EQ(Player->stats.rank, 4);
    // With no number the rank stays too, but the list of ranks is still printed. The buffer was
    // cleared above, so the text found can't come from the first command.
    console_run_line("rank");
    EXPECT_EQ(Player->stats.rank, 4);
    EXPECT_NE(console_all_text().find("0 : Ensign"), std::string::npos);
    rank_close();
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A mission in the world of our bundled ships

// The player's fighter and a wingman fight two enemy fighters. The firing is
// scripted: each shot is a weapon object of the firing ship, and each hit
// goes down the road the ship damage code takes (hit counted, damage
// attributed, hull lowered, the kill evaluated when the hull is gone).
class BundledMission : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The choice of data has to be made before world.start(), which loads the tables.
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        saved_mode = game_mode;
        saved_skill = game_skill_level;
        game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
        game_skill_level = 2;
        Mission_info.game_type = MISSION_TYPE_SINGLE;
        Mission_info.flags = 0;
        player_init();
        scoring_clear(&Player->stats);
        scoring_level_init(&Player->stats);
        player = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        wingman = world.create_ship("Kestrel", {30.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 2");
        ASSERT_GE(player, 0);
        ASSERT_GE(wingman, 0);
        Player->objnum = player;
    }
    void TearDown() override
    {
        game_mode = saved_mode;
        game_skill_level = saved_skill;
        Player->objnum = -1;
    }

    // One shot of the weapon class by shooter hitting target.
    void hit(int shooter, const char *weapon_class, int target)
    {
        const int wclass = weapon_class_lookup_by_name(weapon_class);
        ASSERT_GE(wclass, 0);
        // The slot may wrap here, unlike in ScoringWorld::weapon(), because each shot is deleted
        // before this function ends and its slot can be used again.
        const int slot = next_slot++ % MAX_WEAPONS;
        const int shot = obj_create(OBJ_WEAPON, shooter, slot, nullptr, &obj_array[shooter].pos, 1.0f, 0);
        ASSERT_GE(shot, 0);
        Weapons[slot].weapon_info_index = wclass;
        Weapons[slot].objnum = shot;
        Weapons[slot].weapon_flags = 0;
        object *t = &obj_array[target];
        const float damage = Weapon_classes[wclass].damage;
        // The hull is lowered before the damage is attributed, because scoring_add_damage works
        // out the overkill from a hull already below zero. With the steps swapped, the last hit
        // would be credited in full.
        t->hull_strength -= damage;
        scoring_count_weapon_hit(t, &obj_array[shot], 0);
        scoring_add_damage(t, &obj_array[shot], damage);
        // The shot can go only after both scoring calls, which find the firing ship through its
        // parent.
        obj_delete(shot);
        // SHIP_DYING is set at the first hit that empties the hull, so later hits on the same ship
        // can't have the kill evaluated and credited twice.
        if (t->hull_strength <= 0.0f && !(world.ship_of(target)->flags & SHIP_DYING)) {
            world.ship_of(target)->flags |= SHIP_DYING;
            scoring_eval_kill(t);
        }
    }

    TestWorld world;
    int player = -1;
    int wingman = -1;
    int next_slot = 0;
    int saved_mode = 0;
    int saved_skill = 0;
};

TEST_F(BundledMission, KillAssistAndScoreLandInTheMissionAndThenInTheRecord)
{
    const int first = world.create_ship("Heron", {0.0f, 0.0f, 400.0f}, nullptr, 1);
    const int second = world.create_ship("Heron", {60.0f, 0.0f, 400.0f}, nullptr, 1);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // A hull at or below zero would make the very first hit count as the kill.
    ASSERT_GT(obj_array[first].hull_strength, 0.0f);
    world.step(5);

    // The first enemy: the player's lasers do most of the damage, the
    // wingman's missile finishes it (its overkill does not count).
    for (int i = 0; i < 6; i++) {
        // Six laser hits here and four on the second enemy make the ten primary hits checked
        // below.
        hit(player, "Red Laser", first);
    }
    // The number of missiles is left open, so the test depends on the hull and damage values of
    // the bundled tables only through the shares that result.
    while (!(world.ship_of(first)->flags & SHIP_DYING)) {
        hit(wingman, "Hornet Missile", first);
    }
    // The second: the player opens with lasers, the wingman's missiles
    // finish it.
    for (int i = 0; i < 4; i++) {
        hit(player, "Red Laser", second);
    }
    while (!(world.ship_of(second)->flags & SHIP_DYING)) {
        hit(wingman, "Hornet Missile", second);
    }

    // A reference and not a copy, so the checks after the acceptance read the updated totals
    // through the same name.
    const scoring_record &s = Player->stats;
    const int heron = ship_class_lookup_by_name("Heron");
    // 0.7 is the factor of skill level 2, set in SetUp; the cast cuts off a fraction of a point.
    const int points = (int)(0.7f * (float)Ship_classes[heron].score);
    EXPECT_EQ(s.mission_kill_count_valid, 1);
    EXPECT_EQ(s.mission_kill_count, 1);
    EXPECT_EQ(s.mission_valid_kills[heron], 1);
    // The assist comes from the second enemy, where the player's four laser hits are worth an
    // assist but the wingman gets the kill.
    EXPECT_EQ(s.mission_assists, 1);
    EXPECT_EQ(s.mission_score, points);
    EXPECT_EQ(s.mission_primary_shots_hit, 10);
    EXPECT_EQ(s.mission_secondary_shots_hit, 0);  // the missiles were the wingman's
    // Slot 0 names the killer after the evaluation. The player opened fire on both enemies, so for
    // the second one the wingman must have been moved ahead of him.
    EXPECT_EQ(world.ship_of(first)->damage_attacker_sig[0], obj_array[player].signature);
    EXPECT_EQ(world.ship_of(second)->damage_attacker_sig[0], obj_array[wingman].signature);

    mission_time = fl2f(300.0f);
    scoring_accept_mission_stats(1);
    // SetUp cleared the whole record, so after one accepted mission each total equals the
    // mission's own number.
    EXPECT_EQ(s.kill_count_valid, 1);
    EXPECT_EQ(s.kills[heron], 1);
    EXPECT_EQ(s.assists, 1);
    EXPECT_EQ(s.score, points);
    // The mission counter is signed and the all-time one unsigned; the cast makes both sides the
    // same type for the comparison.
    EXPECT_EQ(s.primary_shots_hit, (uint)s.mission_primary_shots_hit);
    EXPECT_EQ(s.missions_flown, 1);
    EXPECT_EQ(s.flight_time, 300);
}

}  // namespace
