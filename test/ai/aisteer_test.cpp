// Steering: the turning primitive on ship and weapon objects with physics
// records from the physics module (rates and angles worked out by hand from
// the acceleration-limited approach), the team and skill scaling of the
// built-in profile, dead engines, the bank rules, rel_pos, slide_vec and a
// goal orientation; the mode turn of formation followers; the docked
// throttle; intercept times; and the two box and line queries against
// models made by the model generator.
#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "model/model_fixture.h"
#include "object/objectdock.h"
#include "physics/physics.h"
#include "support/object_world.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const float TWO_PI = 6.2831853f;

vec3d v3(float x, float y, float z)
{
    vec3d v = {x, y, z};
    return v;
}

float angle_between(const vec3d &a, const vec3d &b)
{
    float d = vec3d_dot(&a, &b) / (vec3d_mag(&a) * vec3d_mag(&b));
    d = d > 1.0f ? 1.0f : (d < -1.0f ? -1.0f : d);
    return acosf(d);
}

class AiSteerTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        iff_init();
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
        Num_ai_profiles = 0;
        ai_profiles_parse(nullptr);
        ASSERT_EQ(Num_ai_profiles, 1);
        Mission_info.ai_profile = &Ai_profiles[0];
        saved_skill_ = game_skill_level;
        saved_frametime_ = flFrametime;
        ai_level_init();

        // The player's ship: a friendly ship far away.
        const int player = make_ship(0);
        Ships[0].team = friendly_;
        player_obj = &obj_array[player];
        Player_ship = &Ships[0];
    }
    void TearDown() override
    {
        game_skill_level = saved_skill_;
        flFrametime = saved_frametime_;
        Num_ai_profiles = 0;
        ai_level_init();
        ObjectWorld::TearDown();
    }

    // A ship at the origin facing +z, at rest, with a physics record and an
    // AI record.
    object *steer_ship(int shipnum, int team)
    {
        const int objnum = make_ship(shipnum);
        object *obj = &obj_array[objnum];
        physics_init(&obj->phys_info);
        matrix_set_identity(&obj->orient);
        obj->last_orient = obj->orient;
        Ships[shipnum].team = team;
        Ships[shipnum].ship_class = 2;
        Ships[shipnum].ai_index = ai_alloc_slot(shipnum);
        return obj;
    }

    object *steer_weapon()
    {
        const int objnum = make(OBJ_WEAPON, 0);
        object *obj = &obj_array[objnum];
        physics_init(&obj->phys_info);
        matrix_set_identity(&obj->orient);
        obj->last_orient = obj->orient;
        return obj;
    }

    // One frame of t seconds toward goal with a full turn in turn_time.
    void turn(object *obj, const vec3d &goal, float turn_time, float t, float bank_override = 0.0f, int flags = 0,
              int sexp_flags = 0, const vec3d *rvec = nullptr, const vec3d *slide = nullptr,
              const vec3d *rel_pos = nullptr)
    {
        flFrametime = t;
        ai_turn_towards_point(&goal, obj, t, turn_time, slide, rel_pos, bank_override, flags, rvec, sexp_flags);
    }

    int friendly_ = -1;
    int hostile_ = -1;
    int saved_skill_ = 0;
    float saved_frametime_ = 0.0f;
};

// From rest toward a goal 90 degrees to the right over 0.1 s with a rate
// limit of 1 rad/s: a ship accelerates at 1 rad/s^2 (rate 0.1, angle
// 0.005), a weapon at 8 (rate 0.8, angle 0.04).
TEST_F(AiSteerTest, AWeaponTurnsWithEightTimesTheAccelerationOfAShip)
{
    object *ship_obj = steer_ship(1, friendly_);
    object *weapon_obj = steer_weapon();
    struct row {
        const char *name;
        object *obj;
        float rate;
        float angle;
    } rows[] = {{"ship", ship_obj, 0.1f, 0.005f}, {"weapon", weapon_obj, 0.8f, 0.04f}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        turn(r.obj, v3(100, 0, 0), TWO_PI, 0.1f);
        EXPECT_NEAR(r.obj->phys_info.rotvel.y, r.rate, 1e-5f);
        EXPECT_NEAR(r.obj->phys_info.rotvel.x, 0.0f, 1e-6f);
        EXPECT_NEAR(r.obj->orient.fvec.x, sinf(r.angle), 1e-5f);
        EXPECT_NEAR(r.obj->orient.fvec.z, cosf(r.angle), 1e-5f);
    }

    // Over 1.8 s of 0.01 s frames the weapon (about 1.7 s needed) arrives
    // and stops; the ship (about 2.6 s needed) is still on its way.
    for (int i = 1; i < 180; i++) {
        turn(ship_obj, v3(100, 0, 0), TWO_PI, 0.01f);
        turn(weapon_obj, v3(100, 0, 0), TWO_PI, 0.01f);
    }
    EXPECT_LT(angle_between(weapon_obj->orient.fvec, v3(1, 0, 0)), 0.01f);
    EXPECT_LT(fabsf(weapon_obj->phys_info.rotvel.y), 0.1f);
    const float ship_left = angle_between(ship_obj->orient.fvec, v3(1, 0, 0));
    EXPECT_GT(ship_left, 0.05f);
    EXPECT_LT(ship_left, 0.6f);
}

// One 1 s frame from rest toward a goal 90 degrees away with a turn time of
// 2 pi x the profile scale s: the rate reaches 1 / s. Enemies of the
// player's team turn slower at lower skill levels; friends never scale.
TEST_F(AiSteerTest, ProfileScalesTheTurnOfShipsThePlayerAttacksOnly)
{
    struct row {
        int skill;
        bool foe;
        int flags;
        int sexp_flags;
        float rate;
    } rows[] = {
        {0, true, 0, 0, 1.0f / 3.0f},  {3, true, 0, 0, 1.0f / 1.3f}, {4, true, 0, 0, 1.0f},
        {0, false, 0, 0, 1.0f},        {3, false, 0, 0, 1.0f},       {0, true, AITTV_NO_PROFILE_SCALE, 0, 1.0f},
        {0, true, 0, AITTV_IGNORE_ENGINES, 1.0f},
    };
    int shipnum = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(::testing::Message() << "skill " << r.skill << (r.foe ? " foe" : " friend") << " flags "
                                          << r.flags << "/" << r.sexp_flags);
        game_skill_level = r.skill;
        object *obj = steer_ship(shipnum++, r.foe ? hostile_ : friendly_);
        turn(obj, v3(100, 0, 0), TWO_PI, 1.0f, 0.0f, r.flags, r.sexp_flags);
        EXPECT_NEAR(obj->phys_info.rotvel.y, r.rate, 1e-4f);
        EXPECT_NEAR(angle_between(obj->orient.fvec, v3(0, 0, 1)), r.rate * 0.5f, 1e-4f);
    }

    // Without a mission profile nothing scales.
    Mission_info.ai_profile = nullptr;
    game_skill_level = 0;
    object *obj = steer_ship(shipnum, hostile_);
    turn(obj, v3(100, 0, 0), TWO_PI, 1.0f);
    EXPECT_NEAR(obj->phys_info.rotvel.y, 1.0f, 1e-4f);
}

TEST_F(AiSteerTest, DeadEnginesTurnOnlyWithTheOverride)
{
    object *obj = steer_ship(1, friendly_);
    // Engines at no strength (the ship's only engine destroyed).
    Ships[1].subsys_info[SUBSYSTEM_ENGINE].total_hits = 100.0f;
    Ships[1].subsys_info[SUBSYSTEM_ENGINE].current_hits = 0.0f;
    obj->hull_strength = 100.0f;
    obj->phys_info.rotvel = v3(0.0f, 0.2f, 0.0f);
    const matrix before = obj->orient;

    turn(obj, v3(100, 0, 0), TWO_PI, 0.1f);
    EXPECT_EQ(memcmp(&obj->orient, &before, sizeof(matrix)), 0);
    EXPECT_EQ(obj->phys_info.rotvel.y, 0.2f);

    turn(obj, v3(100, 0, 0), TWO_PI, 0.1f, 0.0f, 0, AITTV_IGNORE_ENGINES);
    EXPECT_NEAR(obj->phys_info.rotvel.y, 0.3f, 1e-5f);
    EXPECT_GT(obj->orient.fvec.x, 0.0f);

    // A weapon has no engines to lose.
    object *weapon_obj = steer_weapon();
    turn(weapon_obj, v3(100, 0, 0), TWO_PI, 0.1f);
    EXPECT_NEAR(weapon_obj->phys_info.rotvel.y, 0.8f, 1e-5f);
}

TEST_F(AiSteerTest, NoTurnWithoutATurnTime)
{
    for (float turn_time : {0.0f, -1.0f}) {
        object *obj = steer_ship(1, friendly_);
        const matrix before = obj->orient;
        turn(obj, v3(100, 50, 0), turn_time, 0.1f);
        EXPECT_EQ(memcmp(&obj->orient, &before, sizeof(matrix)), 0);
        EXPECT_EQ(obj->phys_info.rotvel.x, 0.0f);
        EXPECT_EQ(obj->phys_info.rotvel.y, 0.0f);
        EXPECT_EQ(obj->phys_info.rotvel.z, 0.0f);
        obj_delete(OBJ_INDEX(obj));
        ai_level_init();
    }
}

// Goal straight ahead, so only the bank moves. The last orientation is the
// ship turned by heading a: the bank follows that turn with
// (1 - cos a) x 100 degrees (1.99 for a = 0.2), signed by sin a; over 0.1 s
// from rest the bank rate reaches 0.1 rad/s whatever the bank's size.
TEST_F(AiSteerTest, BankFollowsTheLastTurnUnlessOverriddenOrSwitchedOff)
{
    enum Kind { FRIEND, FOE, NO_BANK_SHIP, WEAPON };
    struct row {
        const char *name;
        Kind kind;
        float heading;
        float bank_override;
        int sexp_flags;
        float bank_rate;
    } rows[] = {
        {"friend turning right", FRIEND, 0.2f, 0.0f, 0, 0.1f},
        {"friend turning left", FRIEND, -0.2f, 0.0f, 0, -0.1f},
        {"friend ignores an override", FRIEND, 0.2f, -10.0f, 0, 0.1f},
        {"foe takes the override", FOE, 0.2f, -10.0f, 0, -0.1f},
        {"foe without override", FOE, -0.2f, 0.0f, 0, -0.1f},
        {"no turn, no bank", FRIEND, 0.0f, 0.0f, 0, 0.0f},
        {"no-bank flag", NO_BANK_SHIP, 0.2f, 0.0f, 0, 0.0f},
        {"no-bank argument", FOE, 0.2f, -10.0f, AITTV_NO_BANK, 0.0f},
        {"weapon", WEAPON, 0.2f, -10.0f, 0, 0.0f},
    };
    game_skill_level = 4;  // the profile leaves the turn time of foes as it is
    int shipnum = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        object *obj = r.kind == WEAPON ? steer_weapon() : steer_ship(shipnum++, r.kind == FOE ? hostile_ : friendly_);
        if (r.kind == NO_BANK_SHIP) {
            Ships[obj->instance].flags2 |= SHIP2_NO_BANK;
        }
        const float a = r.heading;
        obj->last_orient.fvec = v3(sinf(a), 0.0f, cosf(a));
        obj->last_orient.rvec = v3(cosf(a), 0.0f, -sinf(a));
        obj->last_orient.uvec = v3(0.0f, 1.0f, 0.0f);
        turn(obj, v3(0, 0, 100), TWO_PI, 0.1f, r.bank_override, 0, r.sexp_flags);
        EXPECT_NEAR(obj->phys_info.rotvel.z, r.bank_rate, 1e-5f);
        EXPECT_NEAR(obj->phys_info.rotvel.x, 0.0f, 1e-6f);
        EXPECT_NEAR(obj->phys_info.rotvel.y, 0.0f, 1e-6f);
        // The nose stays on the goal; the bank rolls the ship 0.005 rad.
        EXPECT_NEAR(obj->orient.fvec.z, 1.0f, 1e-6f);
        EXPECT_NEAR(fabsf(obj->orient.rvec.y), r.bank_rate != 0.0f ? sinf(0.005f) : 0.0f, 1e-5f);
    }
}

TEST_F(AiSteerTest, RelPosSlideVecAndAGoalOrientation)
{
    // The point 10 above the centre faces a goal 10 above the axis: no turn;
    // the centre would have to pitch up.
    const vec3d above = v3(0, 10, 0);
    object *with_rel = steer_ship(1, friendly_);
    turn(with_rel, v3(0, 10, 100), TWO_PI, 0.1f, 0.0f, 0, 0, nullptr, nullptr, &above);
    EXPECT_NEAR(vec3d_mag(&with_rel->phys_info.rotvel), 0.0f, 1e-6f);
    object *without = steer_ship(2, friendly_);
    turn(without, v3(0, 10, 100), TWO_PI, 0.1f);
    EXPECT_NEAR(without->phys_info.rotvel.x, -0.1f, 1e-5f);
    EXPECT_GT(without->orient.fvec.y, 0.0f);

    // A slide to the right turns a ship facing its goal 45 degrees right.
    const vec3d slide = v3(1, 0, 0);
    object *sliding = steer_ship(3, friendly_);
    turn(sliding, v3(0, 0, 100), TWO_PI, 0.1f, 0.0f, 0, 0, nullptr, &slide);
    EXPECT_NEAR(sliding->phys_info.rotvel.y, 0.1f, 1e-5f);

    // With rvec the whole orientation is reached: nose ahead, right vector
    // up (a quarter roll), in one long frame of a fast turn.
    const vec3d right_up = v3(0, 1, 0);
    object *rolled = steer_ship(4, friendly_);
    turn(rolled, v3(0, 0, 100), 0.05f, 1.0f, 0.0f, 0, 0, &right_up);
    EXPECT_NEAR(rolled->orient.fvec.z, 1.0f, 1e-4f);
    EXPECT_NEAR(rolled->orient.rvec.y, 1.0f, 1e-4f);
    EXPECT_NEAR(fabsf(rolled->orient.uvec.x), 1.0f, 1e-4f);
    EXPECT_NEAR(vec3d_mag(&rolled->phys_info.rotvel), 0.0f, 1e-4f);

    // Part way: a slow turn toward the same orientation rolls about the nose
    // only.
    object *rolling = steer_ship(5, friendly_);
    turn(rolling, v3(0, 0, 100), TWO_PI, 0.1f, 0.0f, 0, 0, &right_up);
    EXPECT_NEAR(fabsf(rolling->phys_info.rotvel.z), 0.1f, 1e-5f);
    EXPECT_NEAR(rolling->orient.fvec.z, 1.0f, 1e-6f);
}

TEST_F(AiSteerTest, FormationFollowersKeepTheirBankInTheModeTurn)
{
    Ship_classes[2].mean_rotation_time = TWO_PI;
    struct row {
        const char *name;
        uint flags;
        bool leader;
        bool kept;
    } rows[] = {
        {"wing follower", AI_FLAG_WING_FORMATION, false, true},
        {"object follower", AI_FLAG_OBJECT_FORMATION, false, true},
        {"formation leader", AI_FLAG_WING_FORMATION, true, false},
        {"no formation", 0, false, false},
    };
    int shipnum = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        object *obj = steer_ship(shipnum, friendly_);
        ai_info *aip = &Ai_info[Ships[shipnum].ai_index];
        shipnum++;
        aip->flags = r.flags;
        aip->goal_obj = r.leader ? OBJ_INDEX(obj) : OBJ_INDEX(player_obj);
        obj->phys_info.rotvel.z = 0.3f;
        flFrametime = 0.1f;
        const vec3d goal = v3(100, 0, 0);
        ai_mode_turn_towards_point(&goal, obj, flFrametime);
        // The class's turn time was used: the heading rate reached about 0.1
        // (the rates come back in the new frame, which also rolled).
        EXPECT_NEAR(obj->phys_info.rotvel.y, 0.1f, 3e-3f);
        if (r.kept) {
            EXPECT_EQ(obj->phys_info.rotvel.z, 0.3f);
        } else {
            EXPECT_LT(obj->phys_info.rotvel.z, 0.3f);
        }
    }
}

TEST_F(AiSteerTest, DockedThrottleIsCappedByTheMassShare)
{
    struct row {
        const char *name;
        float own_mass;
        float other_mass;  // 0: not docked
        bool profile_flag;
        float value;
        float expected;
    } rows[] = {
        {"a fifth of the mass", 100, 400, false, 1.0f, 0.8f},
        {"a fifth, no lower bound", 100, 400, true, 1.0f, 0.2f},
        {"below the limit", 100, 400, false, 0.5f, 0.5f},
        {"nine tenths", 900, 100, false, 1.0f, 0.9f},
        {"nine tenths, no lower bound", 900, 100, true, 1.0f, 0.9f},
        {"not docked", 100, 0, false, 1.0f, 1.0f},
    };
    int shipnum = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        Ai_profiles[0].flags = r.profile_flag ? AIPF_NO_MIN_DOCK_SPEED_CAP : 0;
        object *obj = steer_ship(shipnum++, friendly_);
        obj->phys_info.mass = r.own_mass;
        if (r.other_mass > 0.0f) {
            object *other = steer_ship(shipnum++, friendly_);
            other->phys_info.mass = r.other_mass;
            dock_link_objects(obj, 0, other, 0);
        }
        ai_info *aip = &Ai_info[Ships[obj->instance].ai_index];
        Ai_controls.forward = -5.0f;
        ai_set_throttle(aip, r.value);
        EXPECT_EQ(aip->last_throttle, r.value);
        EXPECT_NEAR(Ai_controls.forward, r.expected, 1e-6f);
    }
    Ai_profiles[0].flags = 0;
}

// Shooter at the origin, target 100 ahead, shots at 100; rows worked out
// from |d + v t| = 100 t.
TEST(AiIntercept, TimesForRecedingApproachingEqualSpeedAndNoSolution)
{
    struct row {
        const char *name;
        vec3d target_vel;
        float expected;
    } rows[] = {
        {"standing", {0, 0, 0}, 1.0f},
        {"receding at 50", {0, 0, 50}, 2.0f},         // 100 + 50 t = 100 t
        {"approaching at 50", {0, 0, -50}, 2.0f / 3.0f},  // 100 - 50 t = 100 t
        {"receding as fast as the shot", {0, 0, 100}, 0.0f},
        {"approaching as fast as the shot", {0, 0, -100}, 0.5f},
        {"receding faster than the shot", {0, 0, 200}, 0.0f},
        {"approaching faster than the shot", {0, 0, -200}, 1.0f / 3.0f},  // the earlier meeting
        {"crossing too fast", {300, 0, 0}, 0.0f},
        {"crossing at 60", {60, 0, 0}, 1.25f},  // 100^2 + 60^2 t^2 = 100^2 t^2
    };
    const vec3d shooter = {0, 0, 0};
    const vec3d target = {0, 0, 100};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(ai_intercept_time(&shooter, &r.target_vel, &target, 100.0f), r.expected, 1e-4f);
    }
    // The shooter's position counts only relative to the target.
    const vec3d moved_shooter = {10, 20, 30};
    const vec3d moved_target = {10, 20, 130};
    const vec3d receding = {0, 0, 50};
    EXPECT_NEAR(ai_intercept_time(&moved_shooter, &receding, &moved_target, 100.0f), 2.0f, 1e-4f);
}

// A box model 4 wide, 6 high and 8 long, made by the model generator.
const char BOX_MODEL[] = R"(
submodel hull
  box 4 6 8 color 90 90 90
end
)";

class AiModelQueryTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        add_tof("box.tof", BOX_MODEL);
        model_ = load("box.tof");
        ASSERT_GE(model_, 0);
        obj_init();
        memset(Ships, 0, sizeof(Ships));
        memset(Ship_classes, 0, sizeof(Ship_classes));
        Ship_obj_list.next = Ship_obj_list.prev = &Ship_obj_list;
    }
    void TearDown() override
    {
        Ship_obj_list.next = Ship_obj_list.prev = &Ship_obj_list;
        memset(Ships, 0, sizeof(Ships));
        memset(Ship_classes, 0, sizeof(Ship_classes));
        obj_init();
        ModelTest::TearDown();
    }

    // A ship with the box model at pos, appended to the ship list.
    int add_ship(int shipnum, const vec3d &pos, uint class_flags, const matrix &orient = vmd_identity_matrix)
    {
        const int objnum = obj_create(OBJ_SHIP, -1, shipnum, &orient, &pos, 5.0f, OBJ_FLAG_RENDERS);
        obj_merge_created_list();
        Ships[shipnum].objnum = objnum;
        Ships[shipnum].ship_class = shipnum;
        Ships[shipnum].model_num = model_;
        Ship_classes[shipnum].flags = class_flags;
        ship_obj *node = &nodes_[shipnum];
        node->objnum = objnum;
        node->flags = 1;
        node->prev = Ship_obj_list.prev;
        node->next = &Ship_obj_list;
        Ship_obj_list.prev->next = node;
        Ship_obj_list.prev = node;
        return objnum;
    }

    int model_ = -1;
    ship_obj nodes_[8];
};

TEST_F(AiModelQueryTest, FirstShipOnALineInListOrder)
{
    // In list order: a cruiser 100 ahead, a fighter 50 ahead, a fighter off
    // to the side.
    const int cruiser = add_ship(0, v3(0, 0, 100), SCF_CRUISER);
    const int near_fighter = add_ship(1, v3(0, 0, 50), SCF_FIGHTER);
    add_ship(2, v3(50, 0, 100), SCF_FIGHTER);

    struct row {
        const char *name;
        vec3d p0, p1;
        float radius;
        int ignore1, ignore2;
        int big_only;
        int expected;
    } rows[] = {
        {"first on the list, not the nearest", {0, 0, 0}, {0, 0, 200}, 0.0f, -1, -1, 0, cruiser},
        {"first ignored", {0, 0, 0}, {0, 0, 200}, 0.0f, cruiser, -1, 0, near_fighter},
        {"both ignored", {0, 0, 0}, {0, 0, 200}, 0.0f, near_fighter, cruiser, 0, -1},
        {"big ships only", {0, 0, 0}, {0, 0, 200}, 0.0f, -1, -1, 1, cruiser},
        {"big ships only, cruiser ignored", {0, 0, 0}, {0, 0, 200}, 0.0f, cruiser, -1, 1, -1},
        {"segment ends short of both", {0, 0, 0}, {0, 0, 40}, 0.0f, -1, -1, 0, -1},
        {"passing 8 beside the boxes", {8, 0, 0}, {8, 0, 200}, 0.0f, -1, -1, 0, -1},
        {"a sphere of 5 still misses", {8, 0, 0}, {8, 0, 200}, 5.0f, -1, -1, 0, -1},
        {"a sphere of 7 touches", {8, 0, 0}, {8, 0, 200}, 7.0f, -1, -1, 0, cruiser},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ai_first_ship_on_line(&r.p0, &r.p1, r.radius, r.ignore1, r.ignore2, r.big_only), r.expected);
    }
}

TEST_F(AiModelQueryTest, NearestPointOnTheBoundingBox)
{
    // The ship at (100, 0, 0) with its nose along +x and its right side
    // toward -z; its box is x -2..2, y -3..3, z -4..4 in its own frame.
    matrix orient;
    orient.rvec = v3(0, 0, -1);
    orient.uvec = v3(0, 1, 0);
    orient.fvec = v3(1, 0, 0);
    const int objnum = add_ship(0, v3(100, 0, 0), SCF_CRUISER, orient);
    const object *obj = &obj_array[objnum];

    struct row {
        const char *name;
        vec3d point;
        vec3d expected;
        bool inside;
    } rows[] = {
        {"ahead of the nose", {120, 0, 0}, {104, 0, 0}, false},
        {"above, a little to the left", {100, 10, 1}, {100, 3, 1}, false},
        {"beyond a corner", {90, 10, 10}, {96, 3, 2}, false},
        {"inside", {101, 1, -1}, {101, 1, -1}, true},
        {"on a face", {104, 0, 0}, {104, 0, 0}, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        vec3d out;
        EXPECT_EQ(ai_nearest_point_on_bbox(obj, &r.point, &out), r.inside);
        EXPECT_VEC_NEAR(out, r.expected.x, r.expected.y, r.expected.z);
    }

    // A ship without a model answers its centre.
    Ships[0].model_num = -1;
    vec3d out;
    const vec3d far = v3(500, 0, 0);
    EXPECT_FALSE(ai_nearest_point_on_bbox(obj, &far, &out));
    EXPECT_VEC_NEAR(out, 100, 0, 0);
}

}  // namespace
