// Target selection and cycling in the headless test world with the bundled
// ship classes: teams, distances, visibility and timers decide which object
// each press of a targeting action gives.

#include "hud/hudtarget.h"

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "ai/awacs.h"
#include "iff_defs/iff_defs.h"
#include "corvessan2/corvessan2.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

// These tests check which object or subsystem a targeting action leaves in the player's AI record,
// with ships set at chosen places in a world that draws nothing. SetUp puts the player's ship at
// the origin and brings the HUD globals to a known state; a test then adds ships with make(),
// changes flags or AI fields, presses an action and compares target() with the object numbers.
// Cycles depend on the time between presses, which the tests move on with advance_ms(). Model
// textures and weapon classes are tables outside the fixture, so changes made through its helpers
// are saved and TearDown puts them back.
class TargetWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        // At the origin on team 0, so the coordinates given to make() are also offsets from the
        // player, and positive z is straight ahead.
        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        Player->current_hotkey_set = -1;
        // Needs the ship created above; the eye position below and target() read through the
        // pointers it sets.
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL;
        game_skill_level = 2;
        // Past the two frames that automatic targeting waits for; the test of that wait sets the
        // count back itself.
        game_frame_count = 10;
        Mission_info.flags = 0;
        // No frame is drawn here to set the eye, so it is placed by hand. The turret test measures
        // its distances from this point.
        r3d_eye_position = player_obj->pos;
        Hud_target_exclude_flags = HUD_TARGET_EXCLUDE_DEFAULT;
        hud_targeting_level_init();
        // Tests count message requests and read the last line, so both start empty; text left by
        // an earlier test could otherwise pass for a new message.
        Hud_message_line_requests = 0;
        Hud_message_last_line.text[0] = 0;
    }
    void TearDown() override
    {
        // The model is looked up again by its number, and one that is gone is skipped.
        for (auto &saved : saved_maps) {
            loaded_model *pm = model_get_polymodel(saved.first);
            // The same bounds as in make_solid(), so each index has an entry in the saved list.
            for (int i = 0; pm && i < pm->texture_count && i < MAX_MODEL_TEXTURES; i++) {
                pm->textures[i].base = saved.second[i];
            }
        }
        for (auto &wf : saved_weapon_flags) {
            Weapon_classes[wf.first].flags = wf.second;
        }
    }

    // A ship of the class on the team at (x, y, z); its object number.
    int make(const char *cls, float x, float y, float z, int team, const char *name)
    {
        const int objnum = world.create_ship(cls, {x, y, z}, nullptr, team, name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this method returns
        // one. A failed creation is reported, and the test goes on with the negative number.
        EXPECT_GE(objnum, 0) << name;
        return objnum;
    }
    int target() const { return Player_ai->target_obj; }
    ship *ship_of(int objnum) { return world.ship_of(objnum); }
    // This is the distance to the ship's box and not to its centre, so tests that rely on an order
    // or a tie assert it before they press anything.
    float dist(int objnum) { return hud_target_distance(&obj_array[objnum], player_obj); }
    // The clock takes seconds: 1500 ms go in as 1.5.
    void advance_ms(int ms) { timestamp_advance((float)ms / 1000.0f); }
    // Hidden only as long as the player's team has no AWACS visibility of the ship; the last test
    // switches that on and off.
    void hide_from_sensors(int objnum) { ship_of(objnum)->flags2 |= SHIP2_STEALTH; }
    std::string last_message() const { return Hud_message_last_line.text; }

    // The headless world loads no pictures, and faces without a bitmap are
    // not solid: give the model's textures stand-in handles.
    void make_solid(int objnum)
    {
        const int model_num = ship_of(objnum)->model_num;
        for (auto &saved : saved_maps) {
            if (saved.first == model_num) {
                return;
            }
        }
        loaded_model *pm = model_get_polymodel(model_num);
        ASSERT_NE(pm, nullptr);
        std::vector<model_texture_map> maps;
        for (int i = 0; i < pm->texture_count && i < MAX_MODEL_TEXTURES; i++) {
            // Saved before the handles are overwritten, at the same index as the texture.
            maps.push_back(pm->textures[i].base);
            pm->textures[i].base.loaded_handle = 0;
            pm->textures[i].base.current_handle = 0;
        }
        saved_maps.push_back({model_num, maps});
    }
    int weapon_class(const char *name)
    {
        const int wc = weapon_class_lookup_by_name(name);
        EXPECT_GE(wc, 0) << name;
        return wc;
    }
    void add_weapon_flags(int wc, uint flags)
    {
        // Call this once per class in a test: TearDown writes the entries back in the order saved,
        // so the last entry for a class is the one that stays.
        saved_weapon_flags.push_back({wc, Weapon_classes[wc].flags});
        Weapon_classes[wc].flags |= flags;
    }

    // The targets that n presses of op give, -1 where a press left none.
    template <typename Op> std::vector<int> presses(int n, Op op, int gap_ms = 100)
    {
        std::vector<int> got;
        for (int i = 0; i < n; i++) {
            op();
            got.push_back(target());
            // The default gap of 100 ms is far below the pauses that restart a cycle (750 ms for
            // the reticle, 1000 ms for turrets, 1500 ms for others). It also follows the last
            // press, so a second call of presses() carries on the same cycle.
            advance_ms(gap_ms);
        }
        return got;
    }

    TestWorld world;
    // Also written into other ships' AI and turret fields, to make them aim at or serve the
    // player.
    int player_objnum = -1;
    // Model number and the texture maps it had before make_solid() changed them.
    std::vector<std::pair<int, std::vector<model_texture_map>>> saved_maps;
    // Weapon class index and its flags before add_weapon_flags().
    std::vector<std::pair<int, uint>> saved_weapon_flags;
};

// ---------------------------------------------------------------- next / previous

TEST_F(TargetWorld, NextAndPreviousWalkTheObjectListSkippingWhatCannotBeTargeted)
{
    const int a = make("Kestrel", 0, 0, 300, 1, "Hostile A");
    const int hidden = make("Kestrel", 0, 0, 350, 1, "Stealth");
    const int b = make("Kestrel", 0, 0, 500, 0, "Friend B");
    const int dying = make("Kestrel", 0, 0, 600, 1, "Dying");
    const int c = make("Heron", 0, 0, 700, 1, "Hostile C");
    hide_from_sensors(hidden);
    ship_of(dying)->flags |= SHIP_DYING;

    // A mask of -1 has every team bit set, so the friendly ship is offered too. The order is that
    // of creation, and the fourth press wraps from c to a.
    EXPECT_EQ(presses(4, [] { hud_target_next(-1); }), (std::vector<int>{a, b, c, a}));
    // Carries on from a, the last target above, so the first step back wraps to the end of the
    // list.
    EXPECT_EQ(presses(3, [] { hud_target_prev(-1); }), (std::vector<int>{c, b, a}));

    // A team mask holds the walk to its teams.
    ai_set_target(Player_ai, -1);
    const int hostile_mask = iff_get_mask(1);
    // b is on team 0 and drops out, so the second press goes from a straight to c.
    EXPECT_EQ(presses(3, [hostile_mask] { hud_target_next(hostile_mask); }), (std::vector<int>{a, c, a}));
}

TEST_F(TargetWorld, NextWithOneCandidateTakesItBothWaysAndWithNoneKeepsTheTarget)
{
    // The player's own ship is in the world already, but it is no candidate.
    hud_target_next(-1);
    EXPECT_EQ(target(), -1);
    const int only = make("Kestrel", 0, 0, 300, 1, "Only");
    hud_target_next(-1);
    EXPECT_EQ(target(), only);
    // Only the current target is eligible: the walk comes back to it and fails.
    hud_target_next(-1);
    EXPECT_EQ(target(), only);
    ai_set_target(Player_ai, -1);
    hud_target_prev(-1);
    EXPECT_EQ(target(), only);
}

// ---------------------------------------------------------------- closest cycles

TEST_F(TargetWorld, ClosestHostileCycleStepsByStrictDistanceAndWraps)
{
    // Same class everywhere: distances to the boxes keep the order of the
    // centres' distances.
    const int near = make("Kestrel", 0, 0, 115, 1, "Near");
    // Mirrored about the player's line of sight: both centres are sqrt(100*100 + 200*200), about
    // 224, away, and the boxes are equally far as well.
    const int tie_a = make("Kestrel", 100, 0, 200, 1, "Tie A");
    const int tie_b = make("Kestrel", -100, 0, 200, 1, "Tie B");
    const int far = make("Kestrel", 0, 0, 400, 1, "Far");
    // This ship and the friend below are nearer than all the ships expected in the results. If the
    // cycle let cargo or the wrong team through, the first press would show it.
    make("Coffer", 0, 0, 60, 1, "Hostile cargo");
    make("Kestrel", 0, 0, 40, 0, "Friend");
    ASSERT_FLOAT_EQ(dist(tie_a), dist(tie_b));
    ASSERT_LT(dist(near), dist(tie_a));
    ASSERT_LT(dist(tie_a), dist(far));

    // First press: the closest; then each press the next strictly farther,
    // which never steps between the tied pair; then the wrap to the closest.
    EXPECT_EQ(presses(4, [] { hud_cycle_closest(1, 1); }), (std::vector<int>{near, tie_a, far, near}));
    // Previous from the closest wraps to the farthest, then steps nearer; the
    // earlier of the tied pair wins the strict comparison.
    EXPECT_EQ(presses(3, [] { hud_cycle_closest(1, 0); }), (std::vector<int>{far, tie_a, near}));

    // From the second of the tied pair, next skips its partner.
    ai_set_target(Player_ai, tie_b);
    // tie_a is exactly as far as tie_b and so not strictly farther; the next candidate is the ship
    // at 400.
    hud_cycle_closest(1, 1);
    EXPECT_EQ(target(), far);

    // After a pause of 1500 ms the cycle starts again at the closest.
    advance_ms(1500);
    hud_cycle_closest(1, 1);
    EXPECT_EQ(target(), near);
}

// Ties are settled in two ways. A step outward from mid gives a, the ship made first, while the
// wrap to the farthest gives b, the ship made last.
TEST_F(TargetWorld, TheWrapToTheClosestOrFarthestGivesTiesToTheLaterShip)
{
    const int a = make("Kestrel", 100, 0, 300, 1, "A");
    const int b = make("Kestrel", -100, 0, 300, 1, "B");
    const int mid = make("Kestrel", 0, 0, 200, 1, "Mid");
    ASSERT_FLOAT_EQ(dist(a), dist(b));
    ai_set_target(Player_ai, mid);
    // The target is mid already and stays so: the first press of a cycle takes the closest ship
    // and does not step on from the current target.
    hud_cycle_closest(1, 1);  // a fresh cycle: the closest
    EXPECT_EQ(target(), mid);
    hud_cycle_closest(1, 1);  // strictly farther: the earlier of the pair
    EXPECT_EQ(target(), a);
    hud_cycle_closest(1, 1);  // none farther than a: wrap to the closest
    EXPECT_EQ(target(), mid);
    hud_cycle_closest(1, 0);  // none nearer than mid: wrap to the farthest, later wins
    EXPECT_EQ(target(), b);
}

TEST_F(TargetWorld, APreviousStepNeverLandsOnAShipAtDistanceZero)
{
    // The player sits inside the big ship's box.
    const int inside = make("Bastion", 0, 0, 0, 1, "Around us");
    const int mid = make("Kestrel", 0, 0, 900, 1, "Mid");
    const int far = make("Kestrel", 0, 0, 1500, 1, "Far");
    ASSERT_FLOAT_EQ(dist(inside), 0.0f);
    ai_set_target(Player_ai, far);
    hud_cycle_closest(1, 1);  // fresh start: the closest, the ship around us
    EXPECT_EQ(target(), inside);
    ai_set_target(Player_ai, far);
    // Both inside (distance 0) and mid are nearer than far, and the step takes mid. Only stepping
    // back leaves out distance zero; the fresh start above did land on the surrounding ship.
    hud_cycle_closest(1, 0);
    EXPECT_EQ(target(), mid);
    hud_cycle_closest(1, 0);  // nothing nearer with d > 0: wrap to the farthest
    EXPECT_EQ(target(), far);
}

TEST_F(TargetWorld, ClosestFriendlyUsesTheOwnTeamAndItsOwnTimer)
{
    const int friend_near = make("Kestrel", 0, 0, 100, 0, "Friend near");
    const int friend_far = make("Kestrel", 0, 0, 300, 0, "Friend far");
    // Nearer than both friends, so the friendly cycle has to pass it over by team.
    const int hostile = make("Kestrel", 0, 0, 50, 1, "Hostile");
    hud_cycle_closest(0, 1);
    EXPECT_EQ(target(), friend_near);
    hud_cycle_closest(1, 1);  // the hostile cycle's first press starts fresh
    EXPECT_EQ(target(), hostile);
    ai_set_target(Player_ai, friend_near);
    // The second press of the friendly cycle. A fresh start would give friend_near again, so
    // friend_far shows that the hostile press in between did not restart it.
    hud_cycle_closest(0, 1);
    EXPECT_EQ(target(), friend_far);
}

TEST_F(TargetWorld, TargetClosestPrefersFightersAndAttackersOfTheAttackedShip)
{
    const int bomber = make("Mallard", 0, 0, 400, 1, "Bomber");
    const int fighter = make("Kestrel", 0, 0, 600, 1, "Fighter");
    // Cargo is no threat; the support ship is, though no fighter.
    make("Coffer", 0, 0, 100, 1, "Cargo");
    const int support = make("Ferry", 0, 0, 200, 1, "Support");
    const int mask = iff_get_attack_mask(0);
    // The cargo at 100 is passed over, and the support ship at 200 beats the bomber at 400. The
    // return value is 1 when a target was set.
    EXPECT_EQ(hud_target_closest(mask, -1, 0, 0, 0), 1);
    EXPECT_EQ(target(), support);
    // The fourth argument limits the search to fighters and bombers, which rules out the support
    // ship and leaves the bomber at 400 as the nearest.
    EXPECT_EQ(hud_target_closest(mask, -1, 0, 1, 0), 1);
    EXPECT_EQ(target(), bomber);

    // Attackers of a friend: only ships whose AI chases it count.
    const int friend_obj = make("Kestrel", 0, 0, 800, 0, "Friend");
    ai_info *faip = world.ai_of(fighter);
    // Both hostiles have the friend as their AI target, but only the fighter is in chase mode. The
    // bomber is nearer, 400 against 600, so a search that ignored the mode would return it.
    faip->target_obj = friend_obj;
    faip->mode = AI_MODE_CHASE;
    world.ai_of(bomber)->target_obj = friend_obj;
    world.ai_of(bomber)->mode = AI_MODE_WAYPOINTS;
    ai_set_target(Player_ai, friend_obj);
    EXPECT_EQ(hud_target_closest(iff_get_attacker_mask(0), friend_obj, 0, 0, 0), 1);
    EXPECT_EQ(target(), fighter);

    // Without a target, attackers of another ship are not looked for.
    ai_set_target(Player_ai, -1);
    // The AI state is the same as in the successful call above; only the player's missing target
    // makes this one return 0.
    EXPECT_EQ(hud_target_closest(iff_get_attacker_mask(0), friend_obj, 0, 0, 0), 0);
    EXPECT_EQ(target(), -1);
}

// ---------------------------------------------------------------- subsystems and turrets

TEST_F(TargetWorld, SubsystemCyclingSkipsTurretsAndNeedsATarget)
{
    hud_target_subsys_next();
    EXPECT_EQ(last_message(), "No target selected.");
    const int cap = make("Bastion", 0, 0, 2000, 1, "Bastion 1");
    ai_set_target(Player_ai, cap);
    std::vector<std::string> names;
    for (int i = 0; i < 5; i++) {
        hud_target_subsys_next();
        ASSERT_NE(Player_ai->target_subsys, nullptr);
        EXPECT_NE(Player_ai->target_subsys->system_info->type, SUBSYSTEM_TURRET);
        names.push_back(Player_ai->target_subsys->system_info->name);
    }
    // Four subsystems take part, so the fifth press is back at the first.
    EXPECT_EQ(names, (std::vector<std::string>{"engine01", "sensors", "navigation", "communication", "engine01"}));
    // The choice is also kept on the ship, which lets a later return to it bring the same
    // subsystem back.
    EXPECT_EQ(ship_of(cap)->remembered_subsys[0], Player_ai->target_subsys);
    hud_target_subsys_prev();
    EXPECT_STREQ(Player_ai->target_subsys->system_info->name, "communication");
}

TEST_F(TargetWorld, LiveTurretsRankBeamsFlakMissilesThenDistanceAndSkipTheDead)
{
    // Off to the side, so no turret sits under the reticle.
    const int cap = make("Bastion", 1000, 0, 2000, 1, "Bastion 1");
    ship *cs = ship_of(cap);
    ship_subsys *t1 = ship_find_subsys_by_name(cs, "turret01");
    ship_subsys *t2 = ship_find_subsys_by_name(cs, "turret02");
    ship_subsys *t3 = ship_find_subsys_by_name(cs, "turret03");
    ship_subsys *t4 = ship_find_subsys_by_name(cs, "turret04");
    ship_subsys *t5 = ship_find_subsys_by_name(cs, "turret05");
    ASSERT_TRUE(t1 && t2 && t3 && t4 && t5);
    t5->current_hits = 0.0f;  // the ship's own beam turret: dead, never offered
    // The two classes only supply turrets with something to carry. The flags added below rank
    // them, whatever their names say.
    const int beam = weapon_class("Turret Laser");
    const int flak = weapon_class("Red Laser");
    add_weapon_flags(beam, WCF_BEAM);
    add_weapon_flags(flak, WCF_FLAK);
    t1->weapons.primary_bank_weapons[0] = flak;
    t3->weapons.primary_bank_weapons[0] = flak;
    // With t2 and t5 dead, the live turrets are one beam (t4) and two flak (t1 and t3), so only
    // the two flak turrets are ranked by distance.
    t4->weapons.primary_bank_weapons[0] = beam;
    t2->current_hits = 0.0f;  // dead: never offered

    vec3d p1, p3;
    hud_subsys_world_pos(&obj_array[cap], t1, &p1);
    hud_subsys_world_pos(&obj_array[cap], t3, &p3);
    // The order of the two flak turrets is worked out from their positions on the model, so the
    // expected list does not depend on the model's layout.
    ship_subsys *flak_near = vec3d_dist(&p1, &r3d_eye_position) <= vec3d_dist(&p3, &r3d_eye_position) ? t1 : t3;
    ship_subsys *flak_far = flak_near == t1 ? t3 : t1;

    ai_set_target(Player_ai, cap);
    std::vector<ship_subsys *> got;
    for (int i = 0; i < 4; i++) {
        // A first argument of 1 steps on and 0 steps back. The fourth press has used up the three
        // live turrets and wraps to the beam.
        hud_cycle_live_turret(1, 0, 0);
        got.push_back(Player_ai->target_subsys);
        advance_ms(100);
    }
    EXPECT_EQ(got, (std::vector<ship_subsys *>{t4, flak_near, flak_far, t4}));
    // Back from the best turret wraps to the last in rank.
    hud_cycle_live_turret(0, 0, 0);
    EXPECT_EQ(Player_ai->target_subsys, flak_far);
    EXPECT_EQ(cs->remembered_subsys[0], flak_far);
    // After a second without presses the cycle starts again at the best.
    advance_ms(1000);
    hud_cycle_live_turret(1, 0, 0);
    EXPECT_EQ(Player_ai->target_subsys, t4);

    // Only turrets aiming at the player, when asked.
    t3->turret_enemy_objnum = player_objnum;
    // t4 and t1 are still live and t4 ranks higher, but only t3 has been given the player as its
    // enemy.
    hud_cycle_live_turret(1, 1, 1);
    EXPECT_EQ(Player_ai->target_subsys, t3);

    // No live turret: the manual press fails and keeps the subsystem.
    for (ship_subsys *t : {t1, t3, t4}) {
        t->current_hits = 0.0f;
    }
    hud_cycle_live_turret(1, 0, 0);
    EXPECT_EQ(Player_ai->target_subsys, t3);
}

TEST_F(TargetWorld, ABigShipGetsItsBestTurretAndRemembersThePlayersChoice)
{
    // Made before the other ship, so the walk through the object list reaches it first although it
    // is much farther away.
    const int cap = make("Bastion", 0, 0, 2000, 1, "Bastion 1");
    const int other = make("Kestrel", 0, 0, 300, 1, "Other");
    ship *cs = ship_of(cap);
    hud_target_next(-1);
    ASSERT_EQ(target(), cap);
    ASSERT_NE(Player_ai->target_subsys, nullptr);
    EXPECT_EQ(Player_ai->target_subsys->system_info->type, SUBSYSTEM_TURRET);
    EXPECT_EQ(cs->remembered_subsys[0], Player_ai->target_subsys);

    ship_subsys *sensors = ship_find_subsys_by_name(cs, "sensors");
    ai_set_targeted_subsystem(Player_ai, sensors, cap);
    // Set by hand in place of the automatic turret, so that the return to this ship can tell a
    // remembered choice from a new pick.
    cs->remembered_subsys[0] = sensors;
    hud_target_next(-1);
    EXPECT_EQ(target(), other);
    // The new target must not keep a subsystem that belongs to the ship just left.
    EXPECT_EQ(Player_ai->target_subsys, nullptr);
    hud_target_next(-1);
    EXPECT_EQ(target(), cap);
    EXPECT_EQ(Player_ai->target_subsys, sensors);

    // Both the current subsystem and the ship's memory are cleared; with the memory left, coming
    // back to the ship would select the sensors again.
    hud_cease_subsys_targeting(1);
    EXPECT_EQ(Player_ai->target_subsys, nullptr);
    EXPECT_EQ(cs->remembered_subsys[0], nullptr);
    EXPECT_EQ(last_message(), "Deactivating sub-system targeting");
}

// ---------------------------------------------------------------- reticle

TEST_F(TargetWorld, TheReticleOffersRayHitsNearestFirstThenTheConeByAngle)
{
    // Made before the nearer ship, so the expected order cannot come from the object list.
    const int far_hit = make("Kestrel", 0, 0, 600, 1, "Far hit");
    const int near_hit = make("Kestrel", 0, 0, 300, 0, "Near hit");
    const int cone_wide = make("Kestrel", 60, 0, 400, 1, "Cone wide");     // dot ~0.989
    // Four times as far as the wide one but closer to the line of sight: 1600 / sqrt(60*60 +
    // 1600*1600) is about 0.9993, against 0.989. It comes first, so in the cone the angle counts
    // and not the distance.
    const int cone_tight = make("Kestrel", 60, 0, 1600, 1, "Cone tight");  // dot ~0.9993
    make("Kestrel", 200, 0, 300, 1, "Outside");                            // dot ~0.83
    // Without solid faces the ray would hit nothing, and the two ships straight ahead could not be
    // told from those merely in the cone.
    for (int o : {far_hit, near_hit, cone_wide, cone_tight}) {
        make_solid(o);
    }
    // The friendly ship is offered as well, as this action has no team filter. The fifth press
    // finds all four already chosen and starts again.
    EXPECT_EQ(presses(5, [] { hud_target_in_reticle(); }),
              (std::vector<int>{near_hit, far_hit, cone_tight, cone_wide, near_hit}));

    // Once 750 ms pass without a press the chosen list empties: the best again.
    hud_target_in_reticle();
    EXPECT_EQ(target(), far_hit);
    // Past the 750 ms limit. The per-frame call then empties the list; with it still filled by
    // near_hit and far_hit, the next press would give cone_tight.
    advance_ms(800);
    hud_reticle_lists_frame();
    hud_target_in_reticle();
    EXPECT_EQ(target(), near_hit);
}

TEST_F(TargetWorld, TheReticleSkipsInvisibleAndExcludedShipsAndFailsOnNothing)
{
    const int stealth = make("Kestrel", 0, 0, 300, 1, "Stealth");
    const int leaving = make("Kestrel", 0, 0, 400, 1, "Leaving");
    hide_from_sensors(stealth);
    ship_of(leaving)->flags |= SHIP_DEPART_WARP;
    // Solid, so that only the stealth flag can keep the ray from offering it.
    make_solid(stealth);
    hud_target_in_reticle();
    EXPECT_EQ(target(), -1);
    const int seen = make("Kestrel", 0, 0, 500, 1, "Seen");
    hud_target_in_reticle();
    EXPECT_EQ(target(), seen);
}

TEST_F(TargetWorld, SubsystemInReticleTakesTheBestAlignedWithinTheCone)
{
    // Near enough that the sensors and the communication gear behind them
    // are told apart by angle.
    const int cap = make("Bastion", 0, 0, 300, 1, "Bastion 1");
    ship *cs = ship_of(cap);
    ship_subsys *sensors = ship_find_subsys_by_name(cs, "sensors");
    ASSERT_NE(sensors, nullptr);
    // Look straight at the sensors.
    vec3d pos;
    hud_subsys_world_pos(&obj_array[cap], sensors, &pos);
    vec3d dir;
    // Points from the player to the subsystem; as the forward vector below, it turns the ship to
    // face the sensors.
    vec3d_normalized_dir(&dir, &pos, &player_obj->pos);
    matrix_from_vectors(&player_obj->orient, &dir, nullptr, nullptr);
    hud_target_subsys_in_reticle();  // no target: the view cone finds the ship first
    EXPECT_EQ(target(), cap);
    EXPECT_EQ(Player_ai->target_subsys, sensors);
    EXPECT_EQ(last_message(), "Targeting subsystem sensors.");
    EXPECT_EQ(cs->remembered_subsys[0], sensors);

    // Looking away: nothing within the cone.
    player_obj->orient = vmd_identity_matrix;
    // At a right angle to the line to the ship, which lies along z.
    vec3d side = {1.0f, 0.0f, 0.0f};
    matrix_from_vectors(&player_obj->orient, &side, nullptr, nullptr);
    hud_target_subsys_in_reticle();
    // A press that finds nothing leaves the earlier subsystem in place.
    EXPECT_EQ(Player_ai->target_subsys, sensors);
}

// ---------------------------------------------------------------- transmissions, newest, target's target

TEST_F(TargetWorld, TheTransmitRingWrapsAndCyclesFromTheNewestBackwards)
{
    hud_cycle_last_transmitter();  // empty ring: fails and resets the slot
    EXPECT_EQ(target(), -1);
    std::vector<int> senders;
    for (int i = 0; i < 12; i++) {
        senders.push_back(make("Kestrel", (float)(i * 50), 0, 300, 1, ("Sender " + std::to_string(i)).c_str()));
    }
    for (int o : senders) {
        // The ring takes the ship's instance and not its object number.
        hud_transmit_ring_add(obj_array[o].instance);
    }
    // Ten entries: the last ten senders, newest first, then round again.
    std::vector<int> want;
    // Twelve additions into ten places overwrite senders 0 and 1, so the cycle runs from 11 down
    // to 2. Presses 11 and 12 then give 11 and 10 again.
    for (int i = 11; i >= 2; i--) {
        want.push_back(senders[i]);
    }
    want.push_back(senders[11]);
    want.push_back(senders[10]);
    EXPECT_EQ(presses(12, [] { hud_cycle_last_transmitter(); }), want);

    // After 1500 ms the cycle starts at the newest again.
    advance_ms(1500);
    // The last press stopped at sender 10, so a cycle still running would give sender 9.
    hud_cycle_last_transmitter();
    EXPECT_EQ(target(), senders[11]);
}

TEST_F(TargetWorld, TheTransmitRingSkipsReusedObjectsAndStaysSilentOnTheTarget)
{
    const int a = make("Kestrel", 0, 0, 300, 1, "A");
    const int b = make("Kestrel", 0, 0, 400, 1, "B");
    hud_transmit_ring_add(obj_array[a].instance);
    hud_transmit_ring_add(obj_array[b].instance);
    // b was added last and would come first. Its changed signature no longer matches the sender,
    // so the press falls through to a.
    obj_array[b].signature += 1000;  // b's slot now holds another object
    hud_cycle_last_transmitter();
    EXPECT_EQ(target(), a);
    // Only the current target in the ring: nothing changes.
    hud_cycle_last_transmitter();
    EXPECT_EQ(target(), a);
}

TEST_F(TargetWorld, NewestShipStepsBackByCreationTime)
{
    const int first = make("Kestrel", 0, 0, 300, 1, "First");
    const int buoy = make("Kestrel", 0, 0, 350, 1, "Buoy");
    const int second = make("Heron", 0, 0, 400, 0, "Second");
    const int third = make("Kestrel", 0, 0, 500, 1, "Third");
    ship_of(buoy)->flags |= SHIP_HIDDEN_FROM_SENSORS;
    // Equal times would bring in the tie rule tested further down, so the order is checked first.
    ASSERT_LT(ship_of(first)->create_time, ship_of(second)->create_time);
    ASSERT_LT(ship_of(second)->create_time, ship_of(third)->create_time);
    // Both teams take part, and the buoy made between first and second is missing because it is
    // hidden from sensors.
    EXPECT_EQ(presses(3, [] { hud_target_newest_ship(); }), (std::vector<int>{third, second, first}));
    // After a pause the newest again; equal times go to the later ship.
    advance_ms(1500);
    // first now ties with third, and third wins as the ship made later.
    ship_of(first)->create_time = ship_of(third)->create_time;
    hud_target_newest_ship();
    EXPECT_EQ(target(), third);
}

TEST_F(TargetWorld, TargetsTargetFollowsTheTargetsAIButNotToThePlayer)
{
    const int enemy = make("Kestrel", 0, 0, 300, 1, "Enemy");
    const int victim = make("Kestrel", 0, 0, 500, 0, "Victim");
    hud_target_targets_target();
    EXPECT_EQ(target(), -1);
    ai_set_target(Player_ai, enemy);
    // An enemy that targets the player gives nothing to switch to, so the target stays on the
    // enemy.
    world.ai_of(enemy)->target_obj = player_objnum;
    hud_target_targets_target();
    EXPECT_EQ(target(), enemy);
    world.ai_of(enemy)->target_obj = victim;
    hud_target_targets_target();
    EXPECT_EQ(target(), victim);
}

// ---------------------------------------------------------------- support, cargo, bombers

TEST_F(TargetWorld, RepairShipPrefersTheOneServingThePlayer)
{
    // Asked about a given ship, the search reports failure by its return value alone; asked with
    // -1, for any support ship, it also prints a message.
    EXPECT_EQ(hud_target_closest_repair_ship(player_objnum), 0);
    EXPECT_EQ(Hud_message_line_requests, 0);
    EXPECT_EQ(hud_target_closest_repair_ship(-1), 0);
    EXPECT_EQ(last_message(), "No support ships in area.  Use messaging to call one in.");

    const int near = make("Ferry", 0, 0, 200, 0, "Near support");
    const int serving = make("Ferry", 0, 0, 600, 0, "Serving support");
    // The nearest of the three, left out because of its team.
    make("Ferry", 0, 0, 100, 1, "Enemy support");
    world.ai_of(serving)->goal_obj = player_objnum;
    EXPECT_EQ(hud_target_closest_repair_ship(player_objnum), 1);
    EXPECT_EQ(target(), serving);
    world.ai_of(serving)->goal_obj = -1;
    // Near support is still around, but a search for the ship serving the player does not fall
    // back on it.
    EXPECT_EQ(hud_target_closest_repair_ship(player_objnum), 0);
    EXPECT_EQ(hud_target_closest_repair_ship(-1), 1);
    EXPECT_EQ(target(), near);
}

TEST_F(TargetWorld, UninspectedCargoCyclesScannableShipsByDistance)
{
    const int c1 = make("Coffer", 0, 0, 200, 2, "Cargo 1");
    const int c2 = make("Coffer", 0, 0, 400, 2, "Cargo 2");
    const int known = make("Coffer", 0, 0, 300, 2, "Known");
    const int plain = make("Kestrel", 0, 0, 250, 1, "Not scannable");
    for (int o : {c1, c2, known}) {
        ship_of(o)->flags |= SHIP_SCANNABLE;
    }
    // Lies between c1 and c2, so it would be the second result if revealed cargo were still
    // offered.
    ship_of(known)->flags |= SHIP_CARGO_REVEALED;
    (void)plain;
    EXPECT_EQ(presses(3, [] { hud_cycle_uninspected_cargo(1); }), (std::vector<int>{c1, c2, c1}));
    // Carries on from c1, the nearest, so the first step back wraps to c2.
    EXPECT_EQ(presses(2, [] { hud_cycle_uninspected_cargo(0); }), (std::vector<int>{c2, c1}));
}

TEST_F(TargetWorld, HostileBomberCycleSetsTheTargetWithoutTheTurretEpilogue)
{
    const int bomber_a = make("Mallard", 0, 0, 300, 1, "Bomber A");
    make("Mallard", 0, 0, 350, 0, "Friendly bomber");
    const int bomb_like = make("Bastion", 0, 0, 3000, 1, "Bomb-like");
    const int bomber_b = make("Mallard", 0, 0, 400, 1, "Bomber B");
    // This object flag alone brings a ship that is no bomber into the cycle.
    obj_array[bomb_like].flags |= OBJ_FLAG_TARGETABLE_AS_BOMB;
    // The order is that of creation and not of distance: the targets lie at 300, 3000 and 400.
    EXPECT_EQ(presses(4, [] { hud_cycle_hostile_bomb(player_obj, 1); }),
              (std::vector<int>{bomber_a, bomb_like, bomber_b, bomber_a}));
    // The big ship gets no automatic turret.
    ai_set_target(Player_ai, bomber_a);
    hud_cycle_hostile_bomb(player_obj, 1);
    EXPECT_EQ(target(), bomb_like);
    // hud_target_next() picks a turret when it reaches a ship of this class; this cycle only sets
    // the target.
    EXPECT_EQ(Player_ai->target_subsys, nullptr);
    hud_cycle_hostile_bomb(player_obj, 0);
    EXPECT_EQ(target(), bomber_a);
}

// ---------------------------------------------------------------- sensors and comms

TEST_F(TargetWorld, SensorsRefuseTargetingBelowOneFifthExceptAtTheLowestSkill)
{
    struct sensor_case {
        float strength;
        int skill;
        int want;
        bool message;
    };
    // The fighter has no sensors subsystem (always full strength): measure
    // the capital ship's.
    const int cap = make("Bastion", 0, 0, 3000, 0, "Bastion 1");
    object *cap_obj = &obj_array[cap];
    // The pair 0.21 and 0.19 brackets the limit of one fifth. At skill 0 even dead sensors do not
    // stop targeting.
    const sensor_case cases[] = {
        {1.0f, 2, 1, false}, {0.21f, 2, 1, false}, {0.19f, 2, 0, true}, {0.0f, 4, 0, true}, {0.0f, 0, 1, false},
    };
    for (const sensor_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength << " skill " << c.skill);
        ship_set_subsys_type_strength(ship_of(cap), SUBSYSTEM_SENSORS, c.strength);
        game_skill_level = c.skill;
        Hud_message_line_requests = 0;
        EXPECT_EQ(hud_sensors_working(cap_obj, 1), c.want);
        EXPECT_EQ(Hud_message_line_requests, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(last_message(), "Targeting is disabled due to sensors damage");
        }
        // With 0 as the second argument the answer must be the same; the message count was checked
        // before this call.
        EXPECT_EQ(hud_sensors_working(cap_obj, 0), c.want);
    }
    // A dead player always may target.
    game_skill_level = 2;
    // The last case left the sensors at strength 0, which skill 2 would refuse, so only the dead
    // flag can give 1 here.
    game_mode = GM_NORMAL | GM_DEAD_BLEW_UP;
    EXPECT_EQ(hud_sensors_working(cap_obj, 1), 1);
}

TEST_F(TargetWorld, CommunicationsStateByStrength)
{
    struct comm_case {
        float strength;
        int want;
    };
    // The fighter has no communication subsystem: give it one through the
    // capital ship.
    const int cap = make("Bastion", 0, 0, 3000, 0, "Bastion 1");
    ship *cs = ship_of(cap);
    // The result drops from 2 to 1 between 0.31 and 0.29, and from 1 to 0 between 0.02 and 0.005.
    // Only 0 prints the message.
    const comm_case cases[] = {{1.0f, 2}, {0.31f, 2}, {0.29f, 1}, {0.02f, 1}, {0.005f, 0}, {0.0f, 0}};
    for (const comm_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "strength " << c.strength);
        ship_set_subsys_type_strength(cs, SUBSYSTEM_COMMUNICATION, c.strength);
        Hud_message_line_requests = 0;
        EXPECT_EQ(hud_comm_state(cs, 1), c.want);
        EXPECT_EQ(Hud_message_line_requests, c.want == 0 ? 1 : 0);
    }
    EXPECT_EQ(last_message(), "Messaging is restricted due to communications damage");
    // Strength is still 0 from the last case; the lowest skill gives the full state all the same.
    game_skill_level = 0;
    EXPECT_EQ(hud_comm_state(cs, 1), 2);
}

// ---------------------------------------------------------------- change check, off

TEST_F(TargetWorld, TheChangeCheckSetsTrendsAndResetsOnANewTarget)
{
    const int enemy = make("Kestrel", 0, 0, 300, 1, "Enemy");
    ai_set_target(Player_ai, enemy);
    Player_ai->target_distance = 285.0f;
    Player->cargo_inspect_time = 500;
    Player->flags |= PLAYER_FLAG_MATCH_SPEED;
    hud_target_change_check();
    // A new target has no earlier values to compare with, so both trends start at 2, which means
    // steady.
    EXPECT_EQ(Player_ai->target_distance_trend, 2);
    EXPECT_EQ(Player_ai->target_speed_trend, 2);
    EXPECT_EQ(Player->cargo_inspect_time, 0);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MATCH_SPEED);
    EXPECT_EQ(Player_ai->last_target, enemy);
    EXPECT_FLOAT_EQ(Player_ai->last_target_speed, 0.0f);

    struct trend_case {
        float distance;
        float speed;
        int distance_trend;
        int speed_trend;
    };
    // The order of the cases matters, as each is compared with the values stored by the check
    // before it. From 285 to 280 is closing (1) and from speed 0 to 10 is speeding up (0); from
    // 280.005 to 290 is opening (0) and from 10 to 5 is slowing (1).
    const trend_case cases[] = {
        {280.0f, 10.0f, 1, 0},    // closing, speeding up
        {280.005f, 10.0f, 2, 2},  // within 0.01: steady
        {290.0f, 5.0f, 0, 1},     // opening, slowing
    };
    for (const trend_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "distance " << c.distance << " speed " << c.speed);
        Player_ai->target_distance = c.distance;
        obj_array[enemy].phys_info.speed = c.speed;
        hud_target_change_check();
        EXPECT_EQ(Player_ai->target_distance_trend, c.distance_trend);
        EXPECT_EQ(Player_ai->target_speed_trend, c.speed_trend);
    }
}

TEST_F(TargetWorld, TurningTargetingOffClearsTheTargetAndAutoTargeting)
{
    const int enemy = make("Kestrel", 0, 0, 300, 1, "Enemy");
    ai_set_target(Player_ai, enemy);
    // Set here because SetUp clears the flags, and the check below would otherwise pass without
    // anything being done.
    Player->flags |= PLAYER_FLAG_AUTO_TARGET;
    hud_targeting_off();
    EXPECT_EQ(target(), -1);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(last_message(), "Deactivating targeting system");
}

TEST_F(TargetWorld, AutoTargetingWaitsTwoFramesThenPrefersHostileFighters)
{
    const int support = make("Ferry", 0, 0, 200, 1, "Support");
    const int fighter = make("Kestrel", 0, 0, 700, 1, "Fighter");
    game_frame_count = 1;
    hud_auto_target_check();
    EXPECT_EQ(target(), -1);
    game_frame_count = 2;
    hud_auto_target_check();
    // The support ship is nearer, 200 against 700, but fighters are preferred.
    EXPECT_EQ(target(), fighter);
    // A dying ship is not eligible, which leaves only the support ship to fall back on.
    ship_of(fighter)->flags |= SHIP_DYING;
    ai_set_target(Player_ai, -1);
    hud_auto_target_check();
    EXPECT_EQ(target(), support);
}

TEST_F(TargetWorld, HiddenFromSensorsFollowsTheAwacsLevel)
{
    const int friend_obj = make("Kestrel", 0, 0, 300, 0, "Friend");
    const int enemy = make("Kestrel", 0, 0, 300, 1, "Enemy");
    EXPECT_EQ(hud_target_hidden_from_sensors(&obj_array[friend_obj]), 0);
    EXPECT_EQ(hud_target_hidden_from_sensors(&obj_array[enemy]), 0);
    hide_from_sensors(enemy);
    EXPECT_EQ(hud_target_hidden_from_sensors(&obj_array[enemy]), 1);
    // Indexed by the viewing team and then by the ship's instance, not its object number.
    // Visibility for team 0 overrides the stealth flag.
    Awacs_team_visibility[0][obj_array[enemy].instance] = 1;
    EXPECT_EQ(hud_target_hidden_from_sensors(&obj_array[enemy]), 0);
    Awacs_team_visibility[0][obj_array[enemy].instance] = 0;
    // A null object counts as not hidden.
    EXPECT_EQ(hud_target_hidden_from_sensors(nullptr), 0);
}

}  // namespace
