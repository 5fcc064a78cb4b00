// What one move pass does, the per-object physics step, the fire controls,
// the lights of the post-move step and the render dispatch's fatal case.

#include "globalincs/gamemode.h"
#include "support/object_world.h"
#include "support/test_util.h"

#include "cmdline/cmdline.h"
#include "object/objcollide.h"
#include "physics/physics.h"

#include <algorithm>
#include <cmath>
#include "lighting/lighting_internal.h"

using testutil::run_in_child;

namespace {

// Runs the move pass, the single-object move and the physics step on hand-built objects and checks
// the positions, flags, velocities and lights they leave. A test fills the global arrays, calls
// the function with an explicit frame time and reads the same globals back, so expected values can
// be worked out by hand. The fixture puts Detail back and empties the light list around a test,
// because light counts are compared with exact numbers. Cases that end in a fatal error run in a
// child process.
class MovePass : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // Several tests overwrite Detail.lighting, a global, so the whole struct is kept here for
        // TearDown to restore.
        saved_detail = Detail;
        light_reset();
    }
    void TearDown() override
    {
        Detail = saved_detail;
        light_reset();
        Cmdline_dis_weapons = 0;
        ObjectWorld::TearDown();
    }

    // The strength of a ship's engines, as its damage gives it (the ship's
    // object keeps some hull).
    static void set_engines(int shipnum, float strength)
    {
        // Strength is the ratio of current to total hits, so a total of 100 lets the argument act
        // as a fraction: 0.5 gives 50 of 100 hits.
        Ships[shipnum].subsys_info[SUBSYSTEM_ENGINE].total_hits = 100.0f;
        Ships[shipnum].subsys_info[SUBSYSTEM_ENGINE].current_hits = 100.0f * strength;
        // A ship record not tied to an object has a negative objnum, which must not be used as an
        // index.
        if (Ships[shipnum].objnum >= 0) {
            obj_array[Ships[shipnum].objnum].hull_strength = 100.0f;
        }
    }

    // An object of the given type flying along +z at 10 per second.
    int flier(int type, int instance = -1, uint flags = OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS)
    {
        // A ship goes through make_ship, where instance is the ship number; other types take
        // instance as it is.
        const int n = type == OBJ_SHIP ? make_ship(instance, flags) : make(type, instance, flags);
        object *o = &obj_array[n];
        physics_init(&o->phys_info);
        o->phys_info.vel = {0.0f, 0.0f, 10.0f};
        // Wanted and actual velocity are equal, so the step has no speed to gain or lose and the
        // distance is simply 10 times the frame time.
        o->phys_info.desired_vel = o->phys_info.vel;
        o->phys_info.max_vel = {0.0f, 0.0f, 10.0f};
        o->pos = vmd_zero_vector;
        return n;
    }

    detail_levels saved_detail;
};

}  // namespace

// One pass: the dead go first (their pairs with them), the new objects join
// with their pairs, and every object but the observers moves once.
TEST_F(MovePass, OnePassDeletesTheDeadMergesTheNewAndMovesEachOnce)
{
    const int ship = flier(OBJ_SHIP, 0, OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    // The death flag only marks the object: until the pass runs it keeps its type and its pair, as
    // the assertion on the couples confirms.
    const int dead = flier(OBJ_SHIP, 1, OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES | OBJ_FLAG_SHOULD_BE_DEAD);
    const int point = flier(OBJ_WAYPOINT);
    const int watcher = flier(OBJ_OBSERVER);
    ASSERT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{ship, dead}}));
    // Created directly, not through flier, so that the pass itself has to take it off
    // obj_create_list and pair it. The link from the ship record and the physics set-up are
    // therefore done by hand.
    const int fresh = obj_create(OBJ_SHIP, -1, 2, nullptr, &vmd_zero_vector, 10.0f,
                                 OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    Ships[2].objnum = fresh;
    physics_init(&obj_array[fresh].phys_info);
    obj_array[fresh].phys_info.vel = {0.0f, 0.0f, 10.0f};
    obj_array[fresh].phys_info.desired_vel = obj_array[fresh].phys_info.vel;

    obj_move_all(0.1f);
    EXPECT_EQ(obj_array[dead].type, OBJ_NONE);
    EXPECT_EQ(obj_live_couples(), (std::vector<std::pair<int, int>>{{ship, fresh}}));
    EXPECT_TRUE(obj_create_list.next == &obj_create_list);
    for (int n : {ship, point, fresh}) {
        // 10 per second for 0.1 s is 1 unit. An object moved twice would stand near 2, well
        // outside the tolerance of 0.05.
        EXPECT_NEAR(obj_array[n].pos.z, 1.0f, 0.05f) << n;
        EXPECT_EQ(obj_array[n].last_pos.z, 0.0f) << n;
    }
    // The watcher has the same velocity as the others, so a position of 0 shows that the pass left
    // it out.
    EXPECT_EQ(obj_array[watcher].pos.z, 0.0f);
}

// With collisions off the pair pass does not run: a due pair stays due and
// untested; everything else still moves.
TEST_F(MovePass, CollisionsCanBeSwitchedOffAlone)
{
    const int a = flier(OBJ_SHIP, 0, OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    const int b = flier(OBJ_SHIP, 1, OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
    // The ships lie 5000 apart on x and both fly along z, so the gap does not change while they
    // move.
    obj_array[b].pos = {5000.0f, 0.0f, 0.0f};
    ASSERT_NE(Pairs_used.next, nullptr);
    obj_pair *pair = Pairs_used.next;
    // The value 1 serves as a marker: if it is still there after the pass, nothing tested or
    // rescheduled the pair.
    pair->next_check_time = 1;
    Collisions_enabled = 0;
    obj_move_all(0.1f);
    EXPECT_EQ(pair->next_check_time, 1);
    EXPECT_GT(obj_array[a].pos.z, 0.0f);
    EXPECT_GT(obj_array[b].pos.z, 0.0f);

    // On again, the pass tests the pair and schedules its next test.
    Collisions_enabled = 1;
    obj_move_all(0.1f);
    // A tested pair may be dropped from the list or given a new time. Both outcomes show that the
    // pair pass ran, so both are accepted.
    EXPECT_TRUE(Pairs_used.next == nullptr || Pairs_used.next->next_check_time != 1);
}

TEST_F(MovePass, LastPositionIsTheOneBeforeThisFramesMotion)
{
    const int n = flier(OBJ_SHIP, 0);
    // Starting at 10 keeps the expected last position apart from a zero left by initialization:
    // last_pos must be 10 and pos 10 + 10 x 0.1 = 11.
    obj_array[n].pos = {0.0f, 0.0f, 10.0f};
    obj_move_all(0.1f);
    EXPECT_EQ(obj_array[n].last_pos.z, 10.0f);
    EXPECT_NEAR(obj_array[n].pos.z, 11.0f, 0.05f);
}

TEST_F(MovePass, FlagsOfThePassAreClearedEveryFrame)
{
    const int n = make_ship(0);
    obj_array[n].flags |= OBJ_FLAG_DOCK_MOVED | OBJ_FLAG_JUST_UPDATED;
    obj_move_all(0.1f);
    EXPECT_FALSE(obj_array[n].flags & OBJ_FLAG_DOCK_MOVED);
    EXPECT_FALSE(obj_array[n].flags & OBJ_FLAG_JUST_UPDATED);
}

TEST_F(MovePass, TypesWithoutMoveStepsAreFatal)
{
    for (int type : {OBJ_START, OBJ_CMEASURE, OBJ_POINT, OBJ_WING}) {
        // The fatal error ends the process with status 1, so each type gets its own child and the
        // loop can go on. The child calls obj_init to begin with an empty object list.
        auto r = run_in_child([type] {
            obj_init();
            obj_create(type, -1, 0, nullptr, nullptr, 1.0f, 0);
            obj_move_all(0.1f);
        });
        EXPECT_EQ(r.exit_status, 1) << type;
        EXPECT_NE(r.err.find("Unhandled object type " + std::to_string(type) + " in obj_move_one"),
                  std::string::npos)
            << r.err;
    }
}

TEST_F(MovePass, RenderOfAnObjectWithoutARenderStepIsFatal)
{
    auto fatal = run_in_child([] {
        obj_init();
        const int n = obj_create(OBJ_OBSERVER, -1, 0, nullptr, nullptr, 1.0f, 0);
        obj_render(&obj_array[n]);
    });
    EXPECT_EQ(fatal.exit_status, 1);
    // The 12 is the number of OBJ_OBSERVER written out in the message, so renumbering the object
    // types breaks this check.
    EXPECT_NE(fatal.err.find("Unhandled obj type 12 in obj_render"), std::string::npos) << fatal.err;
}

TEST_F(MovePass, DeadEnginesZeroTheDesiredVelocitiesAndDampFourTimesTheClass)
{
    const int n = make_ship(0);
    object *o = &obj_array[n];
    // Four times 0.2 gives the time constant of 0.8 s expected below.
    Ship_classes[0].damp = 0.2f;
    o->phys_info.vel = {0.0f, 0.0f, 50.0f};
    o->phys_info.desired_vel = {0.0f, 0.0f, 50.0f};
    o->phys_info.desired_rotvel = {1.0f, 0.0f, 0.0f};
    set_engines(0, 0.0f);

    obj_physics_step(o, 0.4f);
    EXPECT_EQ(o->phys_info.desired_vel.z, 0.0f);
    EXPECT_EQ(o->phys_info.desired_rotvel.x, 0.0f);
    EXPECT_TRUE(o->phys_info.flags & PF_DEAD_DAMP);
    EXPECT_TRUE(o->phys_info.flags & PF_REDUCED_DAMP);
    EXPECT_FLOAT_EQ(o->phys_info.side_slip_time_const, 0.8f);
    // Velocity decays exponentially towards zero: after 0.4 s, 50 x e^-0.5 is about 30.3.
    EXPECT_NEAR(o->phys_info.vel.z, 50.0f * expf(-0.4f / 0.8f), 1e-3f);

    // Every frame again, so a thruster input cannot restart it.
    o->phys_info.desired_vel.z = 70.0f;
    obj_physics_step(o, 0.4f);
    // The 70 set just before is zeroed again, so the decay carries on from the first step: 0.8 s
    // in all, 50 x e^-1, about 18.4.
    EXPECT_NEAR(o->phys_info.vel.z, 50.0f * expf(-0.8f / 0.8f), 1e-3f);

    // A dying ship is left to its death roll.
    Ships[0].flags |= SHIP_DYING;
    o->phys_info.desired_vel.z = 70.0f;
    obj_physics_step(o, 0.1f);
    // The engines are still dead here, so the surviving 70 shows that the dying flag alone keeps
    // the step from zeroing it.
    EXPECT_EQ(o->phys_info.desired_vel.z, 70.0f);
}

TEST_F(MovePass, PrimaryGunPointsRechargeForTheNextShot)
{
    const int n = make_ship(0);
    Ships[0].model_num = 5;
    model_fire_bank banks[2] = {};
    banks[0].slot_count = 4;
    banks[1].slot_count = 3;
    Loaded_models[5].gun_bank_count = 2;
    Loaded_models[5].gun_banks = banks;
    ship_weapon *sw = &Ships[0].weapons;
    sw->num_primary_banks = 2;
    sw->primary_firing_points_per_shot[0] = 2;
    // With two points per shot and slot 3 next in a bank of four, the next shot uses slots 3 and
    // 0: the choice wraps round the end of the bank.
    sw->primary_next_slot[0] = 3;
    sw->primary_recharge_rate[0] = 2.0f;
    sw->primary_firing_points_per_shot[1] = 3;  // the whole bank fires at once
    sw->primary_recharge_rate[1] = 1.0f;
    sw->primary_slot_charge[0][0] = 0.95f;

    obj_physics_step(&obj_array[n], 0.1f);
    // Charge grows by rate times frame time, 2.0 x 0.1 = 0.2. Slot 0 would reach 0.95 + 0.2 = 1.15
    // and is held at 1. Slots 1 and 2 are not in the next shot and gain nothing.
    EXPECT_FLOAT_EQ(sw->primary_slot_charge[0][3], 0.2f);
    EXPECT_FLOAT_EQ(sw->primary_slot_charge[0][0], 1.0f);  // capped
    EXPECT_EQ(sw->primary_slot_charge[0][1], 0.0f);
    EXPECT_EQ(sw->primary_slot_charge[0][2], 0.0f);
    for (int s = 0; s < 3; s++) {
        EXPECT_FLOAT_EQ(sw->primary_slot_charge[1][s], 0.1f) << s;
    }
    // Bank 1 has three slots, so the entry after them must stay untouched.
    EXPECT_EQ(sw->primary_slot_charge[1][3], 0.0f);
    // The banks array lives on this test's stack, so the global model must not keep a pointer to
    // it after the test returns.
    Loaded_models[5].gun_banks = nullptr;
}

// Direct velocity needs the right mode, the right submode and working engines together. The table
// changes these in turn: docking submode 30 qualifies at full engines but not at zero, and submode
// 23 counts for nothing outside docking mode.
TEST_F(MovePass, DockingAndWarpingShipsUseTheirVelocityDirectly)
{
    const int n = make_ship(0);
    object *o = &obj_array[n];
    Ships[0].ai_index = 3;
    struct Case {
        int mode, submode;
        float engines;
        bool direct;
    };
    const Case cases[] = {
        {AI_MODE_DOCK, 23, 1.0f, true},    {AI_MODE_DOCK, 24, 0.5f, true},   {AI_MODE_DOCK, 30, 1.0f, true},
        {AI_MODE_DOCK, 30, 0.0f, false},   {AI_MODE_DOCK, 27, 1.0f, false},  {AI_MODE_WARP_OUT, 302, 1.0f, true},
        {AI_MODE_WARP_OUT, 301, 1.0f, false}, {AI_MODE_NONE, 23, 1.0f, false},
    };
    for (const Case &c : cases) {
        Ai_info[3].mode = c.mode;
        Ai_info[3].submode = c.submode;
        set_engines(0, c.engines);
        // Flags left by the previous case are cleared, so PF_USE_VEL afterwards can only come from
        // this step.
        o->phys_info.flags &= ~(PF_USE_VEL | PF_DEAD_DAMP | PF_REDUCED_DAMP);
        obj_physics_step(o, 0.01f);
        EXPECT_EQ((o->phys_info.flags & PF_USE_VEL) != 0, c.direct) << c.mode << "/" << c.submode;
    }
}

TEST_F(MovePass, PlayerControlsPullAndReleaseTheTrigger)
{
    player_init();
    const int n = make_ship(0, OBJ_FLAG_PHYSICS | OBJ_FLAG_PLAYER_SHIP);
    player_obj = &obj_array[n];
    Player->controls = {};
    Player->controls.fire_primary_count = 1;
    obj_physics_step(player_obj, 0.05f);
    EXPECT_TRUE(Ships[0].flags & SHIP_TRIGGER_DOWN);
    Player->controls.fire_primary_count = 0;
    obj_physics_step(player_obj, 0.05f);
    EXPECT_FALSE(Ships[0].flags & SHIP_TRIGGER_DOWN);

    // Another ship's trigger is never touched by the local player's controls.
    const int other = make_ship(1, OBJ_FLAG_PHYSICS | OBJ_FLAG_PLAYER_SHIP);
    Player->controls.fire_primary_count = 1;
    obj_physics_step(&obj_array[other], 0.05f);
    EXPECT_FALSE(Ships[1].flags & SHIP_TRIGGER_DOWN);
    Player->controls = {};
}

// The flag is good for one skipped step: the first call clears it and leaves the object at 0, the
// second moves it 10 x 1.0 = 10 units.
TEST_F(MovePass, ServerSkipsOneStepOfJustUpdatedObjects)
{
    net_player server = {};
    server.flags = NPF_SERVER;
    local_net_player = &server;
    game_mode = GM_MULTIPLAYER;
    const int n = make(OBJ_WEAPON, 0);
    object *o = &obj_array[n];
    o->phys_info.vel = {0.0f, 0.0f, 10.0f};
    o->phys_info.desired_vel = o->phys_info.vel;
    o->flags |= OBJ_FLAG_JUST_UPDATED;
    obj_physics_step(o, 1.0f);
    EXPECT_EQ(o->pos.z, 0.0f);
    EXPECT_FALSE(o->flags & OBJ_FLAG_JUST_UPDATED);
    obj_physics_step(o, 1.0f);
    EXPECT_FLOAT_EQ(o->pos.z, 10.0f);
}

TEST_F(MovePass, EmpDisabledWeaponsDrift)
{
    const int n = make(OBJ_WEAPON, 4);
    // The object was made with instance 4, so this is the weapon record its physics step looks at.
    Weapons[4].weapon_flags = WF_EMP_DISABLED;
    object *o = &obj_array[n];
    o->phys_info.desired_vel = {0.0f, 0.0f, 300.0f};
    o->phys_info.desired_rotvel = {0.0f, 2.0f, 0.0f};
    obj_physics_step(o, 0.1f);
    EXPECT_EQ(o->phys_info.desired_vel.z, 0.0f);
    EXPECT_EQ(o->phys_info.desired_rotvel.y, 0.0f);
    EXPECT_TRUE(o->phys_info.flags & PF_DEAD_DAMP);
}

TEST_F(MovePass, TwoDimensionalMissionsKeepHeightPitchAndBank)
{
    // Height, pitch and bank are held while heading stays free, so the object is given a wish to
    // climb, pitch and roll as well as turn.
    Mission_info.flags = MISSION_FLAG_2D;
    const int n = make_ship(0);
    object *o = &obj_array[n];
    o->pos = {0.0f, 7.0f, 0.0f};
    o->last_pos = o->pos;
    o->last_orient = o->orient;
    o->phys_info.rotdamp = 0.0f;
    o->phys_info.desired_rotvel = {0.5f, 0.4f, 0.3f};  // climb, turn and roll
    o->phys_info.side_slip_time_const = 0.0f;
    o->phys_info.desired_vel = {0.0f, 20.0f, 0.0f};

    obj_physics_step(o, 0.5f);
    EXPECT_FLOAT_EQ(o->pos.y, 7.0f);
    angles a;
    angles_from_matrix(&a, &o->orient);
    EXPECT_NEAR(a.p, 0.0f, 1e-5f);
    EXPECT_NEAR(a.b, 0.0f, 1e-5f);
    // A rate of 0.4 over 0.5 s is at most about 0.2 radians. The sign is ignored, as only the fact
    // that it turned matters.
    EXPECT_GT(fabsf(a.h), 0.05f);
    EXPECT_EQ(o->phys_info.vel.y, 0.0f);
    EXPECT_EQ(o->phys_info.desired_vel.y, 0.0f);
    EXPECT_EQ(o->phys_info.desired_rotvel.x, 0.0f);
    EXPECT_EQ(o->phys_info.desired_rotvel.z, 0.0f);
    // The turn rate is the one wish that survives; the climb, pitch and roll wishes are zeroed in
    // the object itself.
    EXPECT_EQ(o->phys_info.desired_rotvel.y, 0.4f);
}

TEST_F(MovePass, ShipArcsLightBothEndsWhenDetailAllows)
{
    Detail.lighting = 3;
    const int n = make_ship(0);
    object *o = &obj_array[n];
    o->pos = {100.0f, 0.0f, 0.0f};
    // The third angle is the heading: a quarter turn points the ship's forward axis along world
    // +x.
    const angles quarter = {0.0f, 0.0f, VM_HALF_PI};
    matrix_from_angles(&o->orient, &quarter);
    Ships[0].arc_end_stamp[1] = timestamp(500);
    Ships[0].arc_ends[1][0] = {0.0f, 0.0f, 5.0f};
    Ships[0].arc_ends[1][1] = {0.0f, 2.0f, 0.0f};

    obj_move_one(o, 0.1f);
    ASSERT_EQ(light_count, 2);
    // Arc ends are stored in ship space. The end 5 ahead lands at x = 100 + 5 = 105, while the end
    // 2 up keeps its height, since a heading turn leaves the up axis alone.
    EXPECT_NEAR(lights[0].pos_world.x, 105.0f, 1e-4f);  // ship forward is world +x
    EXPECT_NEAR(lights[1].pos_world.y, 2.0f, 1e-4f);
    EXPECT_EQ(lights[0].inner_radius, 10.0f);
    EXPECT_EQ(lights[0].outer_radius, 20.0f);
    EXPECT_EQ(lights[0].red, 1.0f);
    EXPECT_EQ(lights[0].tag_objnum, -1);
    // Brightness varies from call to call, so only its range can be checked.
    EXPECT_GE(lights[0].brightness, 0.0f);
    EXPECT_LT(lights[0].brightness, 1.0f);

    light_reset();
    Arc_light = 0;
    obj_move_one(o, 0.1f);
    EXPECT_EQ(light_count, 0);
    // The switch goes back on before detail drops to 2, so the second zero count is due to the
    // detail level alone.
    Arc_light = 1;
    Detail.lighting = 2;
    obj_move_one(o, 0.1f);
    EXPECT_EQ(light_count, 0);
}

TEST_F(MovePass, OneWeaponLightPerGroupPerFrame)
{
    Detail.lighting = 3;
    const int shooter = make_ship(0);
    const int a = obj_create(OBJ_WEAPON, shooter, 0, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_PHYSICS);
    const int b = obj_create(OBJ_WEAPON, shooter, 1, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_PHYSICS);
    const int c = obj_create(OBJ_WEAPON, shooter, 2, nullptr, &vmd_zero_vector, 1.0f, OBJ_FLAG_PHYSICS);
    obj_merge_created_list();
    // Two weapons share group 7 and the third has no group, so three weapons must yield exactly
    // one light.
    Weapons[0].group_id = 7;
    Weapons[1].group_id = 7;
    Weapons[2].group_id = -1;  // no light
    Weapon_classes[0].render_type = WEAPON_RENDER_MODEL;

    obj_move_all(0.1f);
    ASSERT_EQ(light_count, 1);
    // The light is tagged with the shooter, the parent of the weapons, not with the weapon that
    // produced it.
    EXPECT_EQ(lights[0].tag_objnum, shooter);
    EXPECT_EQ(lights[0].green, 1.0f);  // not a laser: white
    EXPECT_EQ(lights[0].brightness, 1.0f);
    EXPECT_EQ(obj_weapon_light_groups[7], 1);

    // The table is cleared each pass, so the salvo lights again next frame.
    light_reset();
    obj_move_all(0.1f);
    EXPECT_EQ(light_count, 1);
    (void)a;
    (void)b;
    (void)c;
}

TEST_F(MovePass, FireballLightsByLifeAndType)
{
    Detail.lighting = 4;
    // The life left is the share of its total time not yet elapsed (a
    // fireball record without its object, so that its own step leaves the
    // time alone).
    Fireballs[3].objnum = -1;
    // Turns a share of life left into elapsed time: 0.25 left of 2 s means 1.5 s elapsed.
    auto life = [](float left) {
        Fireballs[3].total_time = 2.0f;
        Fireballs[3].time_elapsed = 2.0f * (1.0f - left);
    };
    life(0.25f);
    const int n = make(OBJ_FIREBALL, 3);
    obj_array[n].radius = 10.0f;
    struct Case {
        int type;
        float r, g, b;
    };
    // Types 1, 2 and 4 have colours of their own; 9 stands for the types without one and gives
    // white.
    const Case cases[] = {{1, 0.75f, 0.75f, 1.0f}, {2, 0.75f, 1.0f, 0.75f}, {4, 1.0f, 0.5f, 0.125f}, {9, 1, 1, 1}};
    for (const Case &c : cases) {
        light_reset();
        Fireballs[3].type = c.type;
        obj_move_one(&obj_array[n], 0.1f);
        ASSERT_EQ(light_count, 1);
        EXPECT_EQ(lights[0].red, c.r);
        EXPECT_EQ(lights[0].green, c.g);
        EXPECT_EQ(lights[0].blue, c.b);
        // r = 2 x 0.25 x (1 + up to 5 %) x radius 10.
        EXPECT_GE(lights[0].inner_radius, 2.0f * 5.0f);
        // The inner radius is twice r. With r between 5 and 5.25 it lies from 10 up to 10.5, and
        // the outer radius, 2.5 times that, from 25 up to 26.25.
        EXPECT_LT(lights[0].inner_radius, 2.0f * 5.25f);
        EXPECT_FLOAT_EQ(lights[0].outer_radius, lights[0].inner_radius * 2.5f);
    }
    // Late in life the light fades the same way.
    light_reset();
    Fireballs[3].type = 9;
    life(0.75f);
    obj_move_one(&obj_array[n], 0.1f);
    EXPECT_GE(lights[0].inner_radius, 10.0f);
    // No life left, or too little detail: no light.
    light_reset();
    life(0.0f);
    obj_move_one(&obj_array[n], 0.1f);
    // Half the life is left here, so the lower detail is the only thing that can hold the light
    // back. Fireballs need level 4, whereas arcs light at 3. The count is checked once for both
    // calls, so a light from either would fail it.
    life(0.5f);
    Detail.lighting = 3;
    obj_move_one(&obj_array[n], 0.1f);
    EXPECT_EQ(light_count, 0);
}

TEST_F(MovePass, DebrisArcsLightLikeShipArcs)
{
    Detail.lighting = 3;
    const int n = make(OBJ_DEBRIS, 2);
    Debris_pieces[2].arc_end[0] = timestamp(100);
    Debris_pieces[2].arc_end[5] = timestamp(100);
    obj_move_one(&obj_array[n], 0.1f);
    // Two running arcs with two ends each make four lights. The slots used, 0 and 5, show that
    // active arcs need not be adjacent.
    EXPECT_EQ(light_count, 4);
}

TEST_F(MovePass, ObserverPlayerMovesOnlyWhenObservingInMultiplayer)
{
    const int n = make(OBJ_OBSERVER, 0, OBJ_FLAG_PHYSICS | OBJ_FLAG_JUST_UPDATED);
    player_obj = &obj_array[n];
    player_obj->phys_info.vel = {0.0f, 3.0f, 0.0f};
    player_obj->phys_info.desired_vel = player_obj->phys_info.vel;
    player_obj->pos = {0.0f, 1.0f, 0.0f};

    obj_move_observer_player(1.0f);
    // Without multiplayer mode and the observer flag the call leaves the position as it was.
    EXPECT_EQ(player_obj->pos.y, 1.0f);

    net_player me = {};
    me.flags = NPF_OBSERVER;
    local_net_player = &me;
    game_mode = GM_MULTIPLAYER;
    obj_move_observer_player(1.0f);
    EXPECT_EQ(player_obj->last_pos.y, 1.0f);
    // One second at 3 per second takes y from 1 to 4, and last_pos keeps the 1. The just-updated
    // flag is cleared in the same call, yet here it does not cost the observer a step.
    EXPECT_FLOAT_EQ(player_obj->pos.y, 4.0f);
    EXPECT_FALSE(player_obj->flags & OBJ_FLAG_JUST_UPDATED);
}
