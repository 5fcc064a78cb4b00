// Turret targeting: the ordered search and its weighting, the subsystem
// choice, the search timing and the console switches.

#include "ai/turret_fixture.h"

#include "ai/ai_internal.h"
#include "asteroid/asteroid.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "model/model.h"
#include "ship/shiptype.h"
#include "support/asteroid_fixture.h"

#include <string.h>

#include <string>
#include <vector>

using turrettest::TurretTest;

TEST_F(TurretTest, NearestHostileShipInRangeIsChosen)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int near_fighter = spawn("T Fighter", 0, 300, 60, hostile_);
    spawn("T Fighter", 0, 600, 60, hostile_);
    spawn("T Fighter", 0, 100, 60, friendly_);   // not of the attack mask
    spawn("T Fighter", 0, 2600, 60, hostile_);   // beyond the laser's 2000
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), near_fighter);
}

// The search reaches as far as the turret's weapons: a local subspace
// missile to its lock range, past its flight; another missile to its flight.
TEST_F(TurretTest, ALocalSubspaceMissileSearchesOutToItsLockRange)
{
    struct Case {
        const char *weapon;
        float height;
        bool chosen;
    } const cases[] = {
        {"T Local", 2500.0f, true},      // beyond its flight of 1000
        {"T Local", 3500.0f, false},     // beyond its lock range of 3000
        {"T Standoff", 1500.0f, true},
        {"T Standoff", 2500.0f, false},  // beyond its flight of 2000
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " at " + std::to_string(c.height));
        restart_with_cruiser();
        ASSERT_NE(top, nullptr);
        arm(top, c.weapon);
        vec3d pos, fvec;
        top_pos(&pos, &fvec);
        const int fighter = spawn("T Fighter", 0, c.height, 60, hostile_);
        EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), c.chosen ? fighter : -1);
    }
}

TEST_F(TurretTest, CandidateWeighting)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    // Two hostile fighters: a near one at 150 and a far one at 400 whose
    // weight a case changes.
    struct Case {
        const char *what;
        float lethality;
        float level2_tag;
        bool attacks_turret;
        bool far_wins;
    } cases[] = {
        {"plain distance", 0.0f, 0.0f, false, false},
        {"lethality 100 counts a third of the distance", 100.0f, 0.0f, false, true},
        {"level-2 tag counts 0.3", 0.0f, 5.0f, false, true},
        {"attacking this turret counts half", 0.0f, 0.0f, true, false},
    };
    for (const Case &c : cases) {
        restart_with_cruiser();
        arm(top, "T Laser");
        top_pos(&pos, &fvec);
        const int near_fighter = spawn("T Fighter", 0, 150 + 21, 60, hostile_);
        const int far_fighter = spawn("T Fighter", 0, 400 + 21, 60, hostile_);
        world.ai_of(far_fighter)->lethality = c.lethality;
        world.ship_of(far_fighter)->level2_tag_left = c.level2_tag;
        if (c.attacks_turret) {
            world.ai_of(far_fighter)->target_obj = cruiser;
            world.ai_of(far_fighter)->target_subsys = top;
        }
        EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), c.far_wins ? far_fighter : near_fighter)
            << c.what;
    }
    // Half weight at 400 still loses to 150; at 250 it wins.
    restart_with_cruiser();
    arm(top, "T Laser");
    top_pos(&pos, &fvec);
    spawn("T Fighter", 0, 150 + 21, 60, hostile_);
    const int attacker = spawn("T Fighter", 0, 250 + 21, 60, hostile_);
    world.ai_of(attacker)->target_obj = cruiser;
    world.ai_of(attacker)->target_subsys = top;
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), attacker);
}

TEST_F(TurretTest, SiblingTurretsEngagedMakeATargetIneligible)
{
    game_skill_level = 0;  // more than 0 x 0 + 3 engaged turrets refuse
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int fighter = spawn("T Fighter", 0, 200, 60, hostile_);
    // Four turret records of the cruiser already hold the fighter: the
    // bottom one and three stand-ins made from copies of it on the list.
    ship *shipp = world.ship_of(cruiser);
    ship_subsys extra[3];
    ship_subsys *tail = shipp->subsys_list.prev;
    for (ship_subsys &e : extra) {
        e = *bottom;
        e.turret_enemy_objnum = fighter;
        e.prev = tail;
        e.next = &shipp->subsys_list;
        tail->next = &e;
        shipp->subsys_list.prev = &e;
        tail = &e;
    }
    bottom->turret_enemy_objnum = fighter;
    EXPECT_EQ(ship_count_turrets_targeting(world.obj(cruiser), fighter), 4);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), -1);
    // A locked or dead sibling does not count.
    extra[0].turret_flags |= TURRET_FLAG_LOCKED;
    extra[1].current_hits = 0.0f;
    EXPECT_EQ(ship_count_turrets_targeting(world.obj(cruiser), fighter), 2);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), fighter);
    // Unlink the stand-ins again.
    extra[0].prev->next = &shipp->subsys_list;
    shipp->subsys_list.prev = extra[0].prev;
}

TEST_F(TurretTest, WeaponKindsLimitTheTargets)
{
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int fighter = spawn("T Fighter", 0, 200, 60, hostile_);
    const int big = spawn("T Cruiser", 0, 1000, 60, hostile_);
    arm(top, "T Huge");
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), big);
    arm(top, "T Small");
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), fighter);
    arm(top, "T Tagged");
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), -1);
    world.ship_of(big)->tag_left = 5.0f;
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), big);
    arm(top, "T Beam");
    world.obj(fighter)->flags |= OBJ_FLAG_BEAM_PROTECTED;
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), big);
    world.obj(fighter)->flags |= OBJ_FLAG_PROTECTED;
    arm(top, "T Laser");
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), big);
}

TEST_F(TurretTest, FieldOfViewMattersOnlyOnceAnEnemyIsHeld)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    // Below the top turret's plane (the cruiser's hull is in between, but
    // the search does not test sight lines for small ships).
    const int below = spawn("T Fighter", 0, -300, 60, hostile_);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, top->system_info->turret_fov), below);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, below, top->system_info->turret_fov), -1);
}

TEST_F(TurretTest, BombsFirstAndAHomingBombBeatsAPassingOne)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int bomber = spawn("T Bomber", 0, 800, 60, hostile_);
    const int fighter = spawn("T Fighter", 0, 200, 60, hostile_);
    // A bomb falling toward the cruiser close by, and one homing on it
    // farther away.
    matrix down = vmd_identity_matrix;
    down.fvec = {0, -1, 0};
    down.uvec = {0, 0, 1};
    down.rvec = {-1, 0, 0};
    const vec3d near_pos = {0, 300, 60};
    const vec3d far_pos = {0, 700, 60};
    const int bomb_cls = wclass("T Bomb");
    const int passing = weapon_create(&near_pos, &down, bomb_cls, bomber);
    const int homing = weapon_create(&far_pos, &down, bomb_cls, bomber);
    ASSERT_GE(passing, 0);
    ASSERT_GE(homing, 0);
    weapon_set_homing_target(homing, bomber, cruiser, 1, nullptr);
    Weapons[obj_array[homing].instance].homing_object = world.obj(cruiser);

    struct Case {
        int order[3];
        int expected;
    } cases[] = {
        {{0, 1, 2}, homing},
        {{1, 0, 2}, fighter},
        {{2, 1, 0}, fighter},
        {{2, -1, 0}, homing},
        {{-1, -1, -1}, -1},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < 3; i++) {
            top->turret_target_order[i] = c.order[i];
        }
        EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), c.expected)
            << c.order[0] << c.order[1] << c.order[2];
    }
    // Without the homing bomb the passing one is taken.
    Weapons[obj_array[homing].instance].homing_object = &obj_used_list;
    for (int i = 0; i < 3; i++) {
        top->turret_target_order[i] = i;
    }
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), passing);
    // A ship without working weapons subsystems ignores bombs.
    ship_set_subsys_type_strength(world.ship_of(cruiser), SUBSYSTEM_WEAPONS, 0.0f);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), fighter);
}

TEST_F(TurretTest, StealthShipSurvivesBySeededChance)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int stealth = spawn("T Fighter", 0, 300, 60, hostile_);
    world.ship_of(stealth)->flags2 |= SHIP2_STEALTH;
    EXPECT_EQ(object_is_stealth_ship(world.obj(stealth)), 1);
    EXPECT_EQ(object_is_stealth_ship(world.obj(cruiser)), 0);
    // Unseen and still: it survives when a draw exceeds 0.4, so some of
    // many searches find it and some do not.
    int found = 0;
    for (int i = 0; i < 200; i++) {
        if (turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f) == stealth) {
            found++;
        }
    }
    if (!ai_object_is_visible_to_ship(world.obj(stealth), world.ship_of(cruiser))) {
        EXPECT_GT(found, 60);
        EXPECT_LT(found, 180);
        // Fast (speed 70 and more) it is never kept.
        world.obj(stealth)->phys_info.vel = {0, 0, 80};
        for (int i = 0; i < 50; i++) {
            EXPECT_NE(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), stealth);
        }
    } else {
        EXPECT_EQ(found, 200);
    }
}

TEST_F(TurretTest, HostileFightersNearAreCountedStrictly)
{
    const vec3d origin = {0, 0, 0};
    spawn("T Fighter", 0, 0, 1000, hostile_);
    spawn("T Bomber", 0, 0, -500, hostile_);
    spawn("T Fighter", 0, 0, 1500, hostile_);   // exactly at the distance
    spawn("T Fighter", 0, 0, 200, friendly_);
    spawn("T Cruiser", 0, 900, 0, hostile_);
    const int mask = iff_get_attack_mask(friendly_);
    EXPECT_EQ(ai_count_hostile_fighters_near(mask, &origin, 1500.0f), 2);
}

TEST_F(TurretTest, SubsystemChoiceByWeightAndSight)
{
    arm(top, "T Laser");
    // An enemy cruiser straight above: its belly turret faces ours, its
    // weapons subsystem sits inside its hull.
    const int enemy = spawn("T Cruiser", 0, 600, 60, hostile_);
    float rating = -5.0f;
    ship_subsys *pick = turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &rating);
    ship_subsys *enemy_bottom = ship_find_subsys_by_name(world.ship_of(enemy), "turret02");
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick, enemy_bottom);
    EXPECT_GT(rating, 0.9f * 1.2f);
    EXPECT_LE(rating, 1.2f + 1e-4f);
    // Nothing in sight: nothing chosen, rating 0.
    for (ship_subsys *ss = world.ship_of(enemy)->subsys_list.next; ss != &world.ship_of(enemy)->subsys_list;
         ss = ss->next) {
        if (ss != enemy_bottom) {
            continue;
        }
        ss->current_hits = 0.0f;
    }
    pick = turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &rating);
    if (!pick) {
        EXPECT_EQ(rating, 0.0f);
    } else {
        EXPECT_NE(pick, enemy_bottom);
    }
    // A fighter is no big ship: nothing.
    const int fighter = spawn("T Fighter", 0, 300, 60, hostile_);
    EXPECT_EQ(turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(fighter), &rating), nullptr);
    EXPECT_EQ(rating, 0.0f);
}

TEST_F(TurretTest, SearchTimingFollowsTheRating)
{
    arm(top, "T Laser");
    // No enemy anywhere: the next search in 1800..2200 ms.
    const int fighter = spawn("T Fighter", 0, 5000, 60, hostile_);
    (void)fighter;
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);
    EXPECT_EQ(top->turret_enemy_objnum, -1);
    const int wait = timestamp_until(top->turret_next_target_check);
    EXPECT_GE(wait, 1800);
    EXPECT_LE(wait, 2200);
    EXPECT_GE(timestamp_until(top->turret_next_fire_check), 500);

    // A fighter has no subsystem to rate (b = 0): the next search is 2000 ms
    // away once the turret holds it.
    const int near = spawn("T Fighter", 0, 300, 60, hostile_);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);  // acquires, ends the frame
    EXPECT_EQ(top->turret_enemy_objnum, near);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);
    EXPECT_EQ(top->turret_enemy_objnum, near);
    EXPECT_EQ(top->turret_enemy_subsys, nullptr);
    EXPECT_EQ(timestamp_until(top->turret_next_target_check), 2000);
}

TEST_F(TurretTest, EnemySubsystemIsClearedWhenTheEnemyChanges)
{
    arm(top, "T Laser");
    const int enemy = spawn("T Cruiser", 0, 900, 60, hostile_);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);
    ASSERT_EQ(top->turret_enemy_objnum, enemy);
    ASSERT_NE(top->turret_enemy_subsys, nullptr);
    // A bomb falls toward the cruiser: bombs come first, and the new enemy
    // is no ship, so the old enemy's subsystem must not stay.
    const int bomber = spawn("T Bomber", 4000, 0, 0, hostile_);
    matrix down = vmd_identity_matrix;
    down.fvec = {0, -1, 0};
    down.uvec = {0, 0, 1};
    down.rvec = {-1, 0, 0};
    const vec3d bomb_pos = {0, 200, 60};
    const int bomb = weapon_create(&bomb_pos, &down, wclass("T Bomb"), bomber);
    ASSERT_GE(bomb, 0);
    top->turret_next_fire_check = timestamp(0);
    top->turret_next_target_check = timestamp(0);
    turret_frame(top);
    EXPECT_EQ(top->turret_enemy_objnum, bomb);
    EXPECT_EQ(top->turret_enemy_subsys, nullptr);
}

TEST_F(TurretTest, ConsoleSwitches)
{
    console_run_line("lethality_range 5");
    EXPECT_FLOAT_EQ(Lethality_range_factor, 5.0f);
    console_run_line("mf 9");
    EXPECT_EQ(Turret_subsys_pick_limit, 9);
    Use_parent_target = 0;
    console_run_line("use_parent_target");
    EXPECT_EQ(Use_parent_target, 1);
    console_run_line("use_parent_target false");
    EXPECT_EQ(Use_parent_target, 0);
    console_text_clear();
    console_run_line("help use_parent_target");
    std::string text;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        text += Console_text[r];
    }
    EXPECT_NE(text.find("Usage: use_parent_target [bool]"), std::string::npos) << text;
}

TEST_F(TurretTest, ASmallShipsTurretsShootAtItsOwnTarget)
{
    const int gunboat = spawn("T Gunboat", 3000, 0, 0, friendly_);
    ship_subsys *gun = ship_find_subsys_by_name(world.ship_of(gunboat), "turret01");
    ASSERT_NE(gun, nullptr);
    arm(gun, "T Laser");
    vec3d pos, fvec;
    turret_world_position_and_normal(world.obj(gunboat), gun->system_info, &pos, &fvec);
    const int near_fighter = spawn("T Fighter", 3000, 221, 60, hostile_);
    const int beyond = spawn("T Fighter", 3000, 4021, 60, hostile_);  // past the laser's 2000
    const int own_side = spawn("T Fighter", 3000, 421, 60, friendly_);
    ai_info *aip = world.ai_of(gunboat);
    struct Case {
        const char *what;
        int target;
        bool stale;      // the target died: its slot's signature moved on
        bool protected_;
        int expected;
    } cases[] = {
        {"its hostile target, however far", beyond, false, false, beyond},
        {"a protected target: the turret searches", beyond, false, true, near_fighter},
        {"a target of its own side: the turret searches", own_side, false, false, near_fighter},
        {"a dead target is forgotten, then the turret searches", beyond, true, false, near_fighter},
        {"no target", -1, false, false, near_fighter},
    };
    for (const Case &c : cases) {
        aip->target_obj = c.target;
        aip->target_sig = c.target >= 0 ? world.obj(c.target)->signature + (c.stale ? 1 : 0) : -1;
        if (c.protected_) {
            world.obj(c.target)->flags |= OBJ_FLAG_PROTECTED;
        }
        EXPECT_EQ(turret_select_target(gun, gunboat, &pos, &fvec, -1, gun->system_info->turret_fov), c.expected)
            << c.what;
        if (c.stale) {
            EXPECT_EQ(aip->target_obj, -1) << c.what;
            EXPECT_EQ(aip->target_sig, -1) << c.what;
        } else {
            EXPECT_EQ(aip->target_obj, c.target) << c.what;
        }
        if (c.protected_) {
            world.obj(c.target)->flags &= ~OBJ_FLAG_PROTECTED;
        }
    }
}

TEST_F(TurretTest, ABigShipsTaggedOnlyTurretsTakeItsTargetFourTimesInFive)
{
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int near_fighter = spawn("T Fighter", 0, 221, 60, hostile_);
    const int target = spawn("T Fighter", 0, 821, 60, hostile_);
    world.ship_of(near_fighter)->tag_left = 100.0f;
    world.ship_of(target)->tag_left = 100.0f;
    ai_info *aip = world.ai_of(cruiser);
    const float fov = top->system_info->turret_fov;
    // How often of 200 searches the turret takes the cruiser's target.
    auto taken = [&]() {
        int n = 0;
        for (int i = 0; i < 200; i++) {
            aip->target_obj = target;
            aip->target_sig = world.obj(target)->signature;
            n += turret_select_target(top, cruiser, &pos, &fvec, -1, fov) == target;
        }
        return n;
    };
    struct Case {
        const char *what;
        const char *weapon;
        int turret_flags;
        int use_parent;
        uint target_flags;
        float target_y;
        bool taken;
    } cases[] = {
        {"tagged-only turret, tagged target in view", "T Tagged", 0, 1, 0, 821, true},
        {"the switch off", "T Tagged", 0, 0, 0, 821, false},
        {"a turret that is not tagged-only", "T Laser", 0, 1, 0, 821, false},
        {"the target below the turret's plane", "T Tagged", 0, 1, 0, -821, false},
        {"beam turret, target open to beams", "T Beam", TURRET_FLAG_TAGGED_ONLY, 1, 0, 821, true},
        {"beam turret, beam-protected target", "T Beam", TURRET_FLAG_TAGGED_ONLY, 1, OBJ_FLAG_BEAM_PROTECTED, 821,
         false},
        {"huge turret, small target", "T Huge", TURRET_FLAG_TAGGED_ONLY, 1, 0, 821, false},
    };
    srand(3);
    for (const Case &c : cases) {
        arm(top, c.weapon);
        top->turret_flags = c.turret_flags;
        Use_parent_target = c.use_parent;
        world.obj(target)->flags |= c.target_flags;
        world.obj(target)->pos.y = c.target_y;
        const int n = taken();
        if (c.taken) {
            EXPECT_GT(n, 140) << c.what;
            EXPECT_LT(n, 185) << c.what;
        } else {
            EXPECT_EQ(n, 0) << c.what;
        }
        world.obj(target)->flags &= ~c.target_flags;
        world.obj(target)->pos.y = 821;
    }
    // A protected target is cleared from the cruiser and nothing is taken,
    // four times in five; otherwise the turret searches.
    arm(top, "T Tagged");
    top->turret_flags = 0;
    Use_parent_target = 1;
    world.obj(target)->flags |= OBJ_FLAG_PROTECTED;
    int refused = 0;
    for (int i = 0; i < 200; i++) {
        aip->target_obj = target;
        aip->target_sig = world.obj(target)->signature;
        aip->retarget_stamp = 1;  // the cruiser may change its target now
        const int t = turret_select_target(top, cruiser, &pos, &fvec, -1, fov);
        if (t == -1) {
            refused++;
            EXPECT_EQ(aip->target_obj, -1);
        } else {
            EXPECT_EQ(t, near_fighter);
        }
    }
    EXPECT_GT(refused, 140);
    EXPECT_LT(refused, 185);
}

// The turret tests' world with an asteroid type whose rock is a sphere of
// radius 10.
class TurretRockTest : public TurretTest {
protected:
    void SetUp() override
    {
        TurretTest::SetUp();
        const int rock = model_load("trock.tof");
        ASSERT_GE(rock, 0);
        testutil::stand_in_asteroids(rock, 1, 1000.0f, 5000.0f);
    }
    void TearDown() override
    {
        Asteroid_info.clear();
        TurretTest::TearDown();
    }
    static void aim_at(int rock, int endangered)
    {
        asteroid *ast = &Asteroids[obj_array[rock].instance];
        ast->endangered_objnum = endangered;
        ast->endangered_sig = endangered >= 0 ? obj_array[endangered].signature : -1;
    }
    // A rock at pos flying straight down at speed, on its way to the
    // cruiser (or to nothing).
    int rock_at(const vec3d &pos, float speed, int endangered)
    {
        object *obj = asteroid_create(&Asteroid_field, 0, 0);
        EXPECT_NE(obj, nullptr);
        if (!obj) {
            return -1;
        }
        obj->pos = pos;
        obj->last_pos = pos;
        matrix_set_identity(&obj->orient);
        obj->phys_info.vel = {0.0f, -speed, 0.0f};
        obj->phys_info.desired_vel = obj->phys_info.vel;
        aim_at(OBJ_INDEX(obj), endangered);
        obj_merge_created_list();  // on the used list, where searches look
        return OBJ_INDEX(obj);
    }
};

TEST_F(TurretRockTest, AsteroidsOnTheirWayToTheShipAreSearchedInTheirSlot)
{
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int rock = rock_at({0, 321, 60}, 50.0f, cruiser);
    ASSERT_GE(rock, 0);
    EXPECT_EQ(asteroid_endangered_ship(&obj_array[rock]), cruiser);
    EXPECT_GT(asteroid_time_to_impact(&obj_array[rock]), 0.0f);
    const int fighter = spawn("T Fighter", 0, 1021, 60, hostile_);
    struct Case {
        const char *what;
        const char *weapon;
        int order[3];
        int endangered;
        int expected;
    } cases[] = {
        {"asteroids first when the order says so", "T Laser", {2, 1, 0}, cruiser, rock},
        {"ships first in the default order", "T Laser", {0, 1, 2}, cruiser, fighter},
        {"a rock on its way to nothing is no candidate", "T Laser", {2, 1, 0}, -1, fighter},
        {"a rock on its way to another ship is no candidate", "T Laser", {2, 1, 0}, fighter, fighter},
        {"asteroids only", "T Laser", {2, -1, -1}, cruiser, rock},
        {"a flak turret never searches asteroids", "T Flak", {2, -1, -1}, cruiser, -1},
        {"nor a homing missile turret", "T Heat", {2, -1, -1}, cruiser, -1},
    };
    for (const Case &c : cases) {
        arm(top, c.weapon);
        for (int i = 0; i < 3; i++) {
            top->turret_target_order[i] = c.order[i];
        }
        aim_at(rock, c.endangered);
        EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), c.expected) << c.what;
    }
}

TEST_F(TurretRockTest, AsteroidsWeighByTheirTimeToImpact)
{
    arm(top, "T Laser");
    top->turret_target_order[0] = 2;
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    // A rock 390 away that arrives in 23 s counts (0.23 + 0.9) x 390 = 441;
    // one 431 away arriving in about 1 s counts (0.01 + 0.9) x 431 = 393.
    const int slow_near = rock_at({0, 421, 60}, 17.0f, cruiser);
    const int fast_far = rock_at({30, 461, 60}, 400.0f, cruiser);
    ASSERT_GE(slow_near, 0);
    ASSERT_GE(fast_far, 0);
    ASSERT_NEAR(asteroid_time_to_impact(&obj_array[slow_near]), 23.0f, 0.5f);
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), fast_far);
    // As fast as the other, the near rock counts 0.91 x 390 = 355.
    obj_array[slow_near].phys_info.vel.y = -400.0f;
    obj_array[slow_near].phys_info.desired_vel.y = -400.0f;
    EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), slow_near);
}

// Stand-in subsystems of one enemy ship: n copies of one of its records at
// the same place, each with its own type, in place of its own list.
class StandInSubsystems {
public:
    StandInSubsystems(ship *shipp, const ship_subsys *model_record, const std::vector<int> &types)
        : shipp_(shipp), saved_next_(shipp->subsys_list.next), saved_prev_(shipp->subsys_list.prev)
    {
        records_.resize(types.size());
        infos_.resize(types.size());
        ship_subsys *tail = &shipp->subsys_list;
        for (size_t i = 0; i < types.size(); i++) {
            infos_[i] = *model_record->system_info;
            infos_[i].type = types[i];
            records_[i] = *model_record;
            records_[i].system_info = &infos_[i];
            records_[i].current_hits = 1.0f;
            records_[i].prev = tail;
            tail->next = &records_[i];
            tail = &records_[i];
        }
        tail->next = &shipp->subsys_list;
        shipp->subsys_list.prev = tail;
    }
    ~StandInSubsystems()
    {
        shipp_->subsys_list.next = saved_next_;
        shipp_->subsys_list.prev = saved_prev_;
    }
    ship_subsys *at(size_t i) { return &records_[i]; }
    int index_of(const ship_subsys *ss) const
    {
        for (size_t i = 0; i < records_.size(); i++) {
            if (&records_[i] == ss) {
                return (int)i;
            }
        }
        return -1;
    }

private:
    ship *shipp_;
    ship_subsys *saved_next_;
    ship_subsys *saved_prev_;
    std::vector<ship_subsys> records_;
    std::vector<model_subsystem_info> infos_;
};

TEST_F(TurretTest, SubsystemChoiceWeighsByTypeAndTakesAtMostSixty)
{
    arm(top, "T Laser");
    const int enemy = spawn("T Cruiser", 0, 600, 60, hostile_);
    ship *eship = world.ship_of(enemy);
    // The enemy's belly turret faces ours: every stand-in sits there.
    ship_subsys *belly = ship_find_subsys_by_name(eship, "turret02");
    ASSERT_NE(belly, nullptr);
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const float seen = turret_rate_subsystem(world.obj(cruiser), world.obj(enemy), &pos, top, belly);
    ASSERT_GT(seen, 0.9f);

    struct weight_case {
        int type;
        float weight;  // 0: never a candidate
    } weights[] = {
        {SUBSYSTEM_TURRET, 1.2f},     {SUBSYSTEM_ENGINE, 1.0f}, {SUBSYSTEM_WEAPONS, 1.4f},
        {SUBSYSTEM_SENSORS, 1.0f},    {SUBSYSTEM_NAVIGATION, 0.0f}, {SUBSYSTEM_RADAR, 0.0f},
        {SUBSYSTEM_COMMUNICATION, 0.0f},
    };
    for (const weight_case &w : weights) {
        StandInSubsystems stand_ins(eship, belly, {w.type});
        float rating = -1.0f;
        ship_subsys *pick = turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &rating);
        if (w.weight > 0.0f) {
            EXPECT_EQ(pick, stand_ins.at(0)) << w.type;
            EXPECT_NEAR(rating, seen * w.weight, 1e-4f) << w.type;
        } else {
            EXPECT_EQ(pick, nullptr) << w.type;
            EXPECT_EQ(rating, 0.0f) << w.type;
        }
    }
    // A dead one is no candidate.
    {
        StandInSubsystems stand_ins(eship, belly, {SUBSYSTEM_WEAPONS});
        stand_ins.at(0)->current_hits = 0.0f;
        float rating = -1.0f;
        EXPECT_EQ(turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &rating), nullptr);
        EXPECT_EQ(rating, 0.0f);
    }

    // Every candidate rated (the limit above the count): the weapons one
    // wins while it is among the first 60, and is never seen as the 61st.
    Turret_subsys_pick_limit = 100;
    for (int n : {60, 61}) {
        std::vector<int> types((size_t)n, SUBSYSTEM_TURRET);
        types.back() = SUBSYSTEM_WEAPONS;
        StandInSubsystems stand_ins(eship, belly, types);
        float rating = 0.0f;
        ship_subsys *pick = turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &rating);
        EXPECT_EQ(stand_ins.index_of(pick), n == 60 ? 59 : 0) << n;
        EXPECT_NEAR(rating, seen * (n == 60 ? 1.4f : 1.2f), 1e-4f) << n;
    }
}

TEST_F(TurretTest, SubsystemChoiceSamplesEveryStepthCandidate)
{
    arm(top, "T Laser");
    const int enemy = spawn("T Cruiser", 0, 600, 60, hostile_);
    ship *eship = world.ship_of(enemy);
    ship_subsys *belly = ship_find_subsys_by_name(eship, "turret02");
    ASSERT_NE(belly, nullptr);
    // 14 candidates and a limit of 4: every third is rated, from a start
    // below 14 mod 3 = 2. The weapons stand-in at 3 wins from start 0, the
    // turret at 1 from start 1; the one at 2 is never rated.
    Turret_subsys_pick_limit = 4;
    std::vector<int> types(14, SUBSYSTEM_TURRET);
    types[2] = SUBSYSTEM_WEAPONS;
    types[3] = SUBSYSTEM_WEAPONS;
    StandInSubsystems stand_ins(eship, belly, types);
    int picked[14] = {0};
    srand(9);
    for (int i = 0; i < 200; i++) {
        const int k = stand_ins.index_of(turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), nullptr));
        ASSERT_GE(k, 0);
        picked[k]++;
    }
    EXPECT_GT(picked[3], 60);
    EXPECT_GT(picked[1], 60);
    EXPECT_EQ(picked[3] + picked[1], 200);
    EXPECT_EQ(picked[2], 0);
}

// Our own capital ship from the game's data set as the enemy of another.
TEST(TurretDataSet, SubsystemChoiceAgainstTheBastion)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    // The data set's textures stay out of the test tree, and faces without
    // a bitmap are no obstacle to sight: stand-ins make the hull solid.
    for (const char *texture : {"hull_capital", "hull_dark"}) {
        world.tree().write(std::string("data/maps/") + texture + ".tga", bmtest::header_text(16, 16, 16));
    }
    ASSERT_TRUE(world.start());
    world.level_start();
    const int friendly = iff_lookup_by_name("Friendly");
    const int hostile = iff_lookup_by_name("Hostile");
    const int ours = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
    const int theirs = world.create_ship("Bastion", {0, 1000, 0}, nullptr, hostile, "Bastion 2");
    ASSERT_GE(ours, 0);
    ASSERT_GE(theirs, 0);
    ship_subsys *gun = ship_find_subsys_by_name(world.ship_of(ours), "turret01");  // on top, facing up
    ASSERT_NE(gun, nullptr);
    vec3d pos;
    turret_world_position_and_normal(world.obj(ours), gun->system_info, &pos, nullptr);
    // Of its weighted subsystems (engine, sensors, five turrets: all rated,
    // 7 / 5 gives a step of 1) only those on its belly can be seen from
    // below; the one straight above wins.
    float best = 0.0f;
    ship_subsys *expected = nullptr;
    ship *eship = world.ship_of(theirs);
    for (ship_subsys *ss = eship->subsys_list.next; ss != &eship->subsys_list; ss = ss->next) {
        const int type = ss->system_info->type;
        const float weight = type == SUBSYSTEM_TURRET ? 1.2f
                             : type == SUBSYSTEM_ENGINE || type == SUBSYSTEM_SENSORS ? 1.0f
                             : type == SUBSYSTEM_WEAPONS ? 1.4f
                                                         : 0.0f;
        const float rating = turret_rate_subsystem(world.obj(ours), world.obj(theirs), &pos, gun, ss);
        if (!strcmp(ss->system_info->subobj_name, "turret01") || !strcmp(ss->system_info->subobj_name, "turret05")) {
            EXPECT_EQ(rating, -1.0f) << ss->system_info->subobj_name;  // on its back, out of sight
        }
        if (rating * weight > best) {
            best = rating * weight;
            expected = ss;
        }
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_STREQ(expected->system_info->subobj_name, "turret03");
    float rating = 0.0f;
    EXPECT_EQ(turret_pick_enemy_subsys(world.obj(ours), gun, world.obj(theirs), &rating), expected);
    EXPECT_NEAR(rating, best, 1e-5f);
    EXPECT_NEAR(rating, 1.2f, 1e-3f);
}

TEST_F(TurretTest, AWellPlacedSubsystemPutsTheNextSearchFurtherOff)
{
    arm(top, "T Laser");
    // The enemy cruiser's belly turret faces ours: a rating b above 0.5
    // puts the next search 1000 + 2000 b ms away.
    const int enemy = spawn("T Cruiser", 0, 600, 60, hostile_);
    for (int i = 0; i < 2; i++) {  // the first acquires and ends the frame
        top->turret_next_fire_check = timestamp(0);
        top->turret_next_target_check = timestamp(0);
        turret_frame(top);
    }
    ASSERT_EQ(top->turret_enemy_objnum, enemy);
    float b = 0.0f;
    ship_subsys *expected = turret_pick_enemy_subsys(world.obj(cruiser), top, world.obj(enemy), &b);
    ASSERT_NE(expected, nullptr);
    ASSERT_GT(b, 0.5f);
    EXPECT_EQ(top->turret_enemy_subsys, expected);
    EXPECT_EQ(timestamp_until(top->turret_next_target_check), (int)(1000.0f + 2000.0f * b));
}

TEST_F(TurretTest, ShipsTurretsMayNotAttackAreNoCandidates)
{
    arm(top, "T Laser");
    vec3d pos, fvec;
    top_pos(&pos, &fvec);
    const int fighter = spawn("T Fighter", 0, 300, 60, hostile_);
    ship *shipp = world.ship_of(fighter);
    ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int type = sip->ship_type;
    ASSERT_GE(type, 0);
    ASSERT_LT(type, (int)Ship_types.size());
    struct Case {
        const char *what;
        uint class_flags_off;
        uint ship_flags_on;
        uint object_flags_on;
        int type_ai_flags_off;
    } cases[] = {
        {"a candidate", 0, 0, 0, 0},
        {"its class does not collide", SCF_COLLIDES, 0, 0, 0},
        {"passing through the warp effect", 0, SHIP_ARRIVING_STAGE_1, 0, 0},
        {"emerged, the effect still closing", 0, SHIP_ARRIVING_STAGE_2, 0, 0},
        {"protected", 0, 0, OBJ_FLAG_PROTECTED, 0},
        {"its ship type is not one turrets attack", 0, 0, 0, STI_AI_TURRETS_ATTACK},
    };
    for (const Case &c : cases) {
        const uint class_flags = sip->flags;
        const uint ship_flags = shipp->flags;
        const uint object_flags = world.obj(fighter)->flags;
        const int type_flags = Ship_types[(size_t)type].ai_flags;
        sip->flags &= ~c.class_flags_off;
        shipp->flags |= c.ship_flags_on;
        world.obj(fighter)->flags |= c.object_flags_on;
        Ship_types[(size_t)type].ai_flags &= ~c.type_ai_flags_off;
        const bool candidate = c.class_flags_off == 0 && c.ship_flags_on == 0 && c.object_flags_on == 0 &&
                               c.type_ai_flags_off == 0;
        EXPECT_EQ(turret_select_target(top, cruiser, &pos, &fvec, -1, 0.0f), candidate ? fighter : -1) << c.what;
        sip->flags = class_flags;
        shipp->flags = ship_flags;
        world.obj(fighter)->flags = object_flags;
        Ship_types[(size_t)type].ai_flags = type_flags;
    }
}
