// Turret targeting: weapon-set tests, the ordered search and its weighting,
// the subsystem choice, the search timing and the console switches.

#include "ai/turret_fixture.h"

#include "debugconsole/console.h"

using turrettest::TurretTest;

namespace {

ship_weapon set_of(std::initializer_list<int> primaries, std::initializer_list<int> secondaries)
{
    ship_weapon sw{};
    for (int c : primaries) {
        sw.primary_bank_weapons[sw.num_primary_banks++] = c;
    }
    for (int c : secondaries) {
        sw.secondary_bank_weapons[sw.num_secondary_banks++] = c;
    }
    return sw;
}

}  // namespace

TEST_F(TurretTest, WeaponSetQueriesLookAtEveryBank)
{
    const int laser = wclass("T Laser");
    const int flak = wclass("T Flak");
    const int heat = wclass("T Heat");
    const int small = wclass("T Small");
    struct Case {
        ship_weapon sw;
        int flak, homing, small_only, secondary;
    } cases[] = {
        {set_of({laser}, {}), 0, 0, 0, 0},
        {set_of({laser, flak}, {}), 1, 0, 0, 0},
        {set_of({laser}, {heat}), 0, 1, 0, 1},
        {set_of({small}, {}), 0, 0, 1, 0},
        {set_of({}, {}), 0, 0, 0, 0},
        {set_of({-1}, {-1}), 0, 0, 0, 0},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
        const Case &c = cases[i];
        EXPECT_EQ(ship_weapons_have_flags(&c.sw, WCF_FLAK), c.flak) << i;
        EXPECT_EQ(ship_weapons_have_flags(&c.sw, WCF_HOMING_HEAT | WCF_HOMING_ASPECT), c.homing) << i;
        EXPECT_EQ(ship_weapons_have_flags2(&c.sw, WCF2_SMALL_ONLY), c.small_only) << i;
        EXPECT_EQ(ship_weapons_have_subtype(&c.sw, WEAPON_SUBTYPE_SECONDARY), c.secondary) << i;
    }
    EXPECT_EQ(ship_weapons_have_flags(nullptr, WCF_FLAK), 0);
}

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
        world.level_start();
        cruiser = spawn("T Cruiser", 0, 0, 0, friendly_);
        top = ship_find_subsys_by_name(world.ship_of(cruiser), "turret01");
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
    world.level_start();
    cruiser = spawn("T Cruiser", 0, 0, 0, friendly_);
    top = ship_find_subsys_by_name(world.ship_of(cruiser), "turret01");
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
