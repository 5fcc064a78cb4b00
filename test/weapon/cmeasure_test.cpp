// Countermeasures in the headless test world: the decoy's launch motion, the
// chase decided once per decoy with seeded chances, teams and the traitor
// exception, reach and view cone, the two-frame window, and the "Evaded"
// notice.

#include "weapon_flight_world.h"

#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "iff_defs/iff_defs.h"
#include "math/floating.h"
#include "weapon/weapon_internal.h"

#include <cstdlib>

namespace flighttest {
namespace {

class CmeasureTest : public FlightWorld {
protected:
    void SetUp() override
    {
        FlightWorld::SetUp();
        shooter = ship_at({0.0f, 0.0f, -5000.0f}, 0);
        enemy = ship_at({0.0f, 0.0f, 5000.0f}, 1);
    }
    // A heat seeker of the shooter's at the origin heading +z.
    int missile(const char *cls = "Heat Seeker")
    {
        const int m = fire(cls, {0.0f, 0.0f, 0.0f}, shooter);
        wp(m).homing_object = o(enemy);
        wp(m).target_sig = o(enemy)->signature;
        return m;
    }
    int decoy(const vec3d &pos, int owner)
    {
        return fire("Test Decoy", pos, owner);
    }

    // One frame of the decoy check, as the object movement runs it after a
    // decoy is launched: every homing missile in the world is judged.
    void check_decoys()
    {
        Cmeasures_pending = 1;
        weapon_process_cmeasures();
    }

    int shooter = -1;
    int enemy = -1;
};

TEST_F(CmeasureTest, TheDecoyDriftsBackFromItsShip)
{
    o(enemy)->phys_info.vel = {0.0f, 0.0f, 50.0f};
    const int d = decoy(o(enemy)->pos, enemy);
    cmeasure_set_launch_velocity(o(d), o(enemy), 1234);
    const physics_info &pi = o(d)->phys_info;
    // 50 forward less 25, and a seeded jolt of 2 in some direction.
    vec3d off = pi.vel;
    off.z -= 25.0f;
    EXPECT_NEAR(vec3d_mag(&off), 2.0f, 1e-3f);
    // The same seed gives the same motion.
    const int d2 = decoy(o(enemy)->pos, enemy);
    cmeasure_set_launch_velocity(o(d2), o(enemy), 1234);
    EXPECT_TRUE(vec3d_equal(&o(d2)->phys_info.vel, &pi.vel));
    EXPECT_TRUE(vec3d_equal(&pi.rotvel, &vmd_zero_vector));
    EXPECT_FLOAT_EQ(pi.max_vel.z, -25.0f);
    EXPECT_FLOAT_EQ(pi.desired_vel.z, -25.0f);
    EXPECT_FLOAT_EQ(pi.side_slip_time_const, 10000.0f);
    EXPECT_FLOAT_EQ(pi.rotdamp, 10000.0f);
}

TEST_F(CmeasureTest, TheChanceIsJudgedOncePerDecoyAtEffectivenessOverStrength)
{
    // Heat effectiveness 1 against seeker strength 3: one in three.
    wc("Heat Seeker").seeker_strength = 3.0f;
    const int d = decoy({0.0f, 0.0f, 100.0f}, enemy);
    srand(11);
    int chased = 0;
    const int runs = 300;
    for (int i = 0; i < runs; i++) {
        const int m = missile();
        check_decoys();
        const bool chases = wp(m).homing_object == o(d);
        chased += chases;
        if (chases) {
            EXPECT_EQ(wp(m).cmeasure_chase_sig, o(d)->signature);
        } else {
            EXPECT_EQ(wp(m).cmeasure_ignore_sig, o(d)->signature);
            EXPECT_EQ(wp(m).homing_object, o(enemy));
        }
        // Judged once: later checks keep the decision whatever the dice say.
        for (int again = 0; again < 5; again++) {
            wp(m).homing_object = o(enemy);
            check_decoys();
            EXPECT_EQ(wp(m).homing_object == o(d), chases);
        }
        obj_delete(m);
    }
    EXPECT_GT(chased, runs / 3 - 35);
    EXPECT_LT(chased, runs / 3 + 35);

    // An aspect seeker goes by the aspect effectiveness: 0.5 at strength 1.
    int aspect_chased = 0;
    for (int i = 0; i < runs; i++) {
        const int m = missile("Aspect Seeker");
        check_decoys();
        aspect_chased += wp(m).homing_object == o(d);
        obj_delete(m);
    }
    EXPECT_GT(aspect_chased, runs / 2 - 40);
    EXPECT_LT(aspect_chased, runs / 2 + 40);
}

TEST_F(CmeasureTest, OwnDecoysAreIgnoredExceptByTraitors)
{
    wc("Heat Seeker").seeker_strength = 1.0f;
    const int own = decoy({0.0f, 0.0f, 100.0f}, shooter);
    const int m = missile();
    check_decoys();
    EXPECT_EQ(wp(m).homing_object, o(enemy));
    EXPECT_EQ(wp(m).cmeasure_chase_sig, -1);
    EXPECT_EQ(wp(m).cmeasure_ignore_sig, -1);

    // A traitor's missile takes any decoy, its own side's too.
    const int traitor = ship_at({0.0f, 0.0f, -6000.0f}, Iff_traitor);
    const int traitor_decoy = decoy({0.0f, 0.0f, 50.0f}, traitor);
    const int tm = fire("Heat Seeker", {0.0f, 0.0f, 0.0f}, traitor);
    ASSERT_EQ(wp(tm).team, Iff_traitor);
    check_decoys();
    EXPECT_TRUE(wp(tm).homing_object == o(traitor_decoy) || wp(tm).homing_object == o(own));
    (void)own;
}

TEST_F(CmeasureTest, OnlyDecoysWithinReachAndInTheConeAreChosen)
{
    wc("Heat Seeker").seeker_strength = 1.0f;
    const int beyond = decoy({0.0f, 0.0f, 301.0f}, enemy);
    const int aside = decoy({200.0f, 0.0f, 50.0f}, enemy);
    const int m = missile();
    check_decoys();
    EXPECT_EQ(wp(m).homing_object, o(enemy));
    // Of two in the cone, the one nearest the nose.
    const int off_nose = decoy({60.0f, 0.0f, 100.0f}, enemy);
    const int on_nose = decoy({5.0f, 0.0f, 200.0f}, enemy);
    check_decoys();
    EXPECT_EQ(wp(m).homing_object, o(on_nose));
    (void)beyond;
    (void)aside;
    (void)off_nose;
}

TEST_F(CmeasureTest, ChecksRunOnlyInTheTwoFramesAfterADecoy)
{
    wc("Heat Seeker").seeker_strength = 1.0f;
    Cmeasures_pending = 0;
    const int m = missile();
    const int d = decoy({0.0f, 0.0f, 100.0f}, enemy);
    EXPECT_EQ(Cmeasures_pending, 2);
    for (int frame = 0; frame < 2; frame++) {
        SCOPED_TRACE(frame);
        wp(m).homing_object = o(enemy);
        wp(m).cmeasure_chase_sig = -1;
        weapon_process_cmeasures();
        EXPECT_EQ(wp(m).homing_object, o(d));
    }
    EXPECT_EQ(Cmeasures_pending, 0);
    wp(m).homing_object = o(enemy);
    wp(m).cmeasure_chase_sig = -1;
    weapon_process_cmeasures();
    EXPECT_EQ(wp(m).homing_object, o(enemy));
    EXPECT_EQ(wp(m).cmeasure_chase_sig, -1);

    // A count gone negative still gives one frame.
    Cmeasures_pending = -3;
    weapon_process_cmeasures();
    EXPECT_EQ(wp(m).homing_object, o(d));
    EXPECT_EQ(Cmeasures_pending, 0);
}

TEST_F(CmeasureTest, ThePlayerHearsOfTheirOwnDecoysOnly)
{
    wc("Heat Seeker").seeker_strength = 1.0f;
    player_obj = o(enemy);
    hud_start_text_flash(nullptr, 0);
    const int players = decoy({0.0f, 0.0f, 100.0f}, enemy);
    const int m = missile();
    check_decoys();
    ASSERT_EQ(wp(m).homing_object, o(players));
    EXPECT_STREQ(Hud_text_flash, "Evaded");

    // An AI ship's decoy shows nothing.
    hud_start_text_flash(nullptr, 0);
    const int ai_ship = ship_at({0.0f, 0.0f, 6000.0f}, 1);
    const int ai_decoy = decoy({0.0f, 0.0f, 100.0f}, ai_ship);
    obj_delete(players);
    const int m2 = missile();
    check_decoys();
    ASSERT_EQ(wp(m2).homing_object, o(ai_decoy));
    EXPECT_STREQ(Hud_text_flash, "");
    player_obj = nullptr;
}

}  // namespace
}  // namespace flighttest
