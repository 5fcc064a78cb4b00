// Ships flown in the running world on the bundled data: a targeting laser
// held on a capital ship calls one strike, a class change keeps the ship's
// guns firing, engine wash turns the player's fighter, and bad flight values
// in a ship table are refused instead of flying the ship into NaN.

#include "../bmpman/bm_test_util.h"
#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "weapon/beam.h"
#include "weapon/ssm.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class ShipFlightWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_skill_ = game_skill_level;
        game_skill_level = 2;
    }
    void TearDown() override
    {
        game_skill_level = saved_skill_;
        if (player_obj) {
            player_obj->flags &= ~OBJ_FLAG_PLAYER_SHIP;
        }
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // The bundled data with stand-ins for the hull textures (a face without
    // its texture is not solid: beams and shots would pass through).
    void bundled()
    {
        world.use_bundled_data();
        for (const char *name : {"hull_capital", "hull_dark", "hull_holmar", "hull_kethra", "hull_bomber"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
    }
    void start()
    {
        ASSERT_TRUE(world.start());
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
    }
    // Weapons fired by the ship that are alive now.
    static int weapons_of(int shooter)
    {
        int n = 0;
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            n += (o->type == OBJ_WEAPON && o->parent == shooter) ? 1 : 0;
        }
        return n;
    }

    testworld::TestWorld world;
    int friendly_ = -1;
    int hostile_ = -1;
    int saved_skill_ = 2;
};

// A Kestrel's first bank loaded with a targeting laser (a type 2 beam that
// tags at level 3), held on the bundled capital ship's hull: one laser is
// alive at a time, and after two seconds on one spot the strike is called
// once.
TEST_F(ShipFlightWorld, ATargetingLaserHeldOnACapitalShipCallsOneStrike)
{
    bundled();
    world.table("spotter-wep.tbm", "#Beam Weapons\n"
                                   "$Name: Spotter Laser\n"
                                   "$Mass: 1\n$Velocity: 100\n$Fire Wait: 0.1\n$Damage: 0\n"
                                   "$Lifetime: 1.0\n$Energy Consumed: 2.0\n"
                                   "$Flags: ( \"beam\" )\n"
                                   "$BeamInfo:\n+Type: 2\n+Life: 1.0\n+Warmup: 0\n+Warmdown: 400\n"
                                   "+Radius: 1\n+Range: 3000\n"
                                   "$Section:\n+Width: 1\n+Texture: beam_core\n"
                                   "$Tag: 3 1\n"
                                   "#End\n");
    start();
    ssm_init();
    world.level_start(7);
    ssm_level_init();
    const int laser = weapon_class_lookup_by_name("Spotter Laser");
    ASSERT_GE(laser, 0);
    ASSERT_EQ(Weapon_classes[laser].beam.type, 2);
    ASSERT_EQ(Weapon_classes[laser].tag_level, 3);

    const int bastion = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Bastion 1");
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, -900.0f}, nullptr, friendly_, "Kestrel 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(kestrel, 0);
    world.hold_throttle(bastion, 0.0f);
    // The Kestrel keeps its AI record (the lock lives there); the test holds
    // its nose on one spot as a steady pilot would.
    ship *s = world.ship_of(kestrel);
    const vec3d spot_from = world.obj(kestrel)->pos;
    s->weapons.primary_bank_weapons[0] = laser;
    s->weapons.current_primary_bank = 0;

    // The trigger held as the player's controls hold it.
    auto lase = [&](int frames, int *most_beams) {
        for (int f = 0; f < frames; f++) {
            object *o = world.obj(kestrel);
            o->pos = spot_from;
            o->orient = vmd_identity_matrix;
            o->phys_info.vel = vmd_zero_vector;
            o->phys_info.rotvel = vmd_zero_vector;
            s->flags |= SHIP_TRIGGER_DOWN;
            ship_fire_primary_weapons(world.obj(kestrel), 0, 0);
            world.step(1);
            if (Beams_active_count > *most_beams) {
                *most_beams = Beams_active_count;
            }
        }
    };
    int most_beams = 0;
    lase(30, &most_beams);
    EXPECT_EQ(world.ai_of(kestrel)->artillery_objnum, bastion);
    EXPECT_EQ(Ssm_strike_count, 0);
    lase(45, &most_beams);  // 2.5 s in all
    EXPECT_EQ(Ssm_strike_count, 1);
    lase(30, &most_beams);  // 3.5 s: the lock starts over after a strike
    EXPECT_EQ(Ssm_strike_count, 1);
    EXPECT_EQ(most_beams, 1);

    // Let go: the last laser warms down and is gone; the lock is cleared.
    s->flags &= ~SHIP_TRIGGER_DOWN;
    world.step(20);
    EXPECT_EQ(Beams_active_count, 0);
    EXPECT_EQ(world.ai_of(kestrel)->artillery_objnum, -1);
}

// A Kestrel flying its second banks (rail gun, second Hornet rack) and
// linked is changed to a Heron, which has one bank of each: the selection
// goes back to the first banks, unlinked, and both triggers fire.
TEST_F(ShipFlightWorld, AClassChangeToFewerBanksKeepsTheShipFiring)
{
    bundled();
    start();
    world.level_start(8);
    const int me = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, friendly_, "Kestrel 1");
    ASSERT_GE(me, 0);
    world.hold_throttle(me, 0.0f);
    ship *s = world.ship_of(me);
    ASSERT_EQ(s->weapons.num_primary_banks, 2);
    ASSERT_EQ(s->weapons.num_secondary_banks, 2);
    s->weapons.current_primary_bank = 1;
    s->weapons.current_secondary_bank = 1;
    s->flags |= SHIP_PRIMARY_LINKED;

    ship_change_class(obj_array[me].instance, ship_class_lookup_by_name("Heron"), 1);
    ASSERT_EQ(s->weapons.num_primary_banks, 1);
    ASSERT_EQ(s->weapons.num_secondary_banks, 1);
    EXPECT_EQ(s->weapons.current_primary_bank, 0);
    EXPECT_EQ(s->weapons.current_secondary_bank, 0);
    EXPECT_FALSE(s->flags & SHIP_PRIMARY_LINKED);

    world.step(30);  // banks open, fire stamps pass
    ship_fire_primary_weapons(world.obj(me), 0, 0);
    obj_merge_created_list();
    const int after_guns = weapons_of(me);
    EXPECT_GE(after_guns, 1);
    world.step(30);
    ship_fire_secondary_weapon(world.obj(me), 0);
    obj_merge_created_list();
    EXPECT_GT(weapons_of(me), 0);
    int missiles = 0;
    for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
        if (o->type == OBJ_WEAPON && o->parent == me &&
            Weapons[o->instance].weapon_info_index == weapon_class_lookup_by_name("Hornet Missile")) {
            missiles++;
        }
    }
    EXPECT_EQ(missiles, 1);
}

// The player's Kestrel sits in the exhaust of the bundled capital ship
// under way, its stick and throttle centred: the player's flight step turns
// it with the wash; with engine wash switched off it flies straight.
TEST_F(ShipFlightWorld, EngineWashTurnsThePlayersFighter)
{
    bundled();
    start();
    player_init();
    Player->control_mode = 0;
    const int saved_wash = Wash_on;
    for (int wash_on : {1, 0}) {
        SCOPED_TRACE(testing::Message() << "engine wash " << wash_on);
        Wash_on = wash_on;
        world.level_start(9);
        shipfx_engine_wash_level_init();
        const int bastion = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Bastion 1");
        ASSERT_GE(bastion, 0);
        const loaded_model *pm = model_get_polymodel(world.ship_of(bastion)->model_num);
        ASSERT_NE(pm, nullptr);
        ASSERT_GT(pm->thruster_bank_count, 0);
        const model_glow_point &t = pm->thruster_banks[0].points[0];
        // 150 behind the thruster, a little off its axis so that the wash
        // pushes the nose round.
        vec3d at = t.position;
        vec3d_add_scaled(&at, &t.normal, 150.0f);
        at.x += 10.0f;
        const int me = world.create_ship("Kestrel", at, nullptr, friendly_, "Alpha 1");
        ASSERT_GE(me, 0);
        object *mine = world.obj(me);
        mine->flags |= OBJ_FLAG_PLAYER_SHIP;
        player_obj = mine;
        Player_ship = world.ship_of(me);
        Player_ai = world.ai_of(me);
        Player->controls = flight_controls();
        world.obj(bastion)->phys_info.vel = {0.0f, 0.0f, 20.0f};
        world.hold_throttle(bastion, 0.0f);
        world.obj(bastion)->phys_info.flags |= PF_CONST_VEL;

        float most_turn = 0.0f;
        const matrix start_orient = mine->orient;
        for (int f = 0; f < 45; f++) {
            player_warp_out_request(player_obj, 1.0f / 30.0f);
            world.step(1);
            most_turn = std::fmax(most_turn, vec3d_mag(&mine->phys_info.rotvel));
        }
        const float facing = vec3d_dot(&mine->orient.fvec, &start_orient.fvec);
        if (wash_on) {
            EXPECT_GT(world.ship_of(me)->wash_intensity, 0.0f);
            EXPECT_GT(most_turn, 0.05f);
            EXPECT_LT(facing, 0.9999f);
        } else {
            EXPECT_LT(most_turn, 1e-4f);
            EXPECT_GT(facing, 0.99999f);
        }
        mine->flags &= ~OBJ_FLAG_PLAYER_SHIP;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    Wash_on = saved_wash;
}

// "$Rotation Time:" of 0 (or less) for an axis is refused with a warning
// naming the class; the ship flies on with that axis not turning and stays
// finite.
TEST_F(ShipFlightWorld, AZeroRotationTimeIsRefusedAndTheShipStaysFinite)
{
    testworld::write_fixture_tables(world);
    std::string classes = "#Ship Classes\n";
    struct {
        const char *name;
        const char *times;
    } rows[] = {{"Test Fighter", "0.0, 3.0, 4.0"}, {"Test Enemy", "3.0, -1.0, 4.0"}};
    for (const auto &r : rows) {
        classes += std::string("$Name: ") + r.name +
                   "\n$TOF file: testfighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                   "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: " + r.times + "\n$Rear Velocity: 10.0\n"
                   "$Forward accel: 2.0\n$Forward decel: 1.5\n"
                   "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
                   "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n"
                   "$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n"
                   "$Flags: ( \"fighter\" )\n$AI Class: Pilot\n"
                   "$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n";
    }
    world.table("ships.tbl", classes + "#End\n");
    start();
    EXPECT_TRUE(world.warnings().contains("Ship class 'Test Fighter': $Rotation Time: of 0 for pitch"))
        << world.warnings().joined();
    EXPECT_TRUE(world.warnings().contains("Ship class 'Test Enemy': $Rotation Time: of -1 for heading"))
        << world.warnings().joined();
    const ship_class_info &f = Ship_classes[ship_class_lookup_by_name("Test Fighter")];
    EXPECT_FLOAT_EQ(f.max_rotation_velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(f.max_rotation_velocity.y, 6.2831853f / 3.0f);
    EXPECT_FLOAT_EQ(f.mean_rotation_time, 3.0f);

    world.level_start(10);
    const int a = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, friendly_);
    const int b = world.create_ship("Test Enemy", {300.0f, 100.0f, 500.0f}, nullptr, hostile_);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ai_start_attack(world.obj(a), world.obj(b), 0, 0);
    ai_start_attack(world.obj(b), world.obj(a), 0, 0);
    world.step(30 * 4);
    for (const testworld::frame_entry &e : world.log()) {
        ASSERT_TRUE(std::isfinite(e.pos.x) && std::isfinite(e.pos.y) && std::isfinite(e.pos.z))
            << "object " << e.objnum << " at frame " << e.frame;
    }
    // The refused axes never turned.
    EXPECT_FLOAT_EQ(world.obj(a)->phys_info.max_rotvel.x, 0.0f);
    EXPECT_FLOAT_EQ(world.obj(b)->phys_info.max_rotvel.y, 0.0f);
}

// A class of density 0 on a model other classes share leaves the model's
// mass alone: the other classes' ships keep their mass.
TEST_F(ShipFlightWorld, ADensityOfZeroLeavesTheSharedModelsMassAlone)
{
    testworld::write_fixture_tables(world);
    std::string classes = "#Ship Classes\n";
    for (const char *row : {"Test Fighter|1", "Test Enemy|0"}) {
        const std::string r = row;
        const std::string name = r.substr(0, r.find('|'));
        classes += "$Name: " + name + "\n$TOF file: testfighter.tof\n$Density: " + r.substr(r.find('|') + 1) +
                   "\n$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n"
                   "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
                   "$Hitpoints: 200\n$Flags: ( \"fighter\" )\n$AI Class: Pilot\n";
    }
    world.table("ships.tbl", classes + "#End\n");
    start();
    world.level_start(11);
    const int first = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, friendly_);
    ASSERT_GE(first, 0);
    const float mass = world.obj(first)->phys_info.mass;
    ASSERT_GT(mass, 0.0f);
    const int massless = world.create_ship("Test Enemy", {0.0f, 0.0f, 200.0f}, nullptr, hostile_);
    ASSERT_GE(massless, 0);
    EXPECT_FLOAT_EQ(world.obj(massless)->phys_info.mass, 0.0f);
    const int second = world.create_ship("Test Fighter", {0.0f, 0.0f, 400.0f}, nullptr, friendly_);
    ASSERT_GE(second, 0);
    EXPECT_FLOAT_EQ(world.obj(second)->phys_info.mass, mass);
    EXPECT_FALSE(world.warnings().contains("has no mass")) << world.warnings().joined();
}

}  // namespace
