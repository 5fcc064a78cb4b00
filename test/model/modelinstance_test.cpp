// Submodel instances and transforms: nested submodel frames against
// hand-computed matrices, free and stepped rotation, instance copies into
// the shared model, rotation axes, turret axes and turning, screen boxes,
// and the dock, bay, live debris, arc and rotating-submodel queries.
#include "model/model_fixture.h"

#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "object/object.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "ship/ship.h"

using modeltest::ModelTest;
using modeltest::table_subsystem;

namespace {

// root (offset never applied) -> arm (0, 0, 10) -> hand (5, 0, 0).
const char NESTED_MODEL[] = R"(
submodel root
  offset 7 7 7
  box 2 2 2
end
submodel arm parent root
  offset 0 0 10
end
submodel hand parent arm
  offset 5 0 0
end
)";

// The values follow the order of the submodel blocks in NESTED_MODEL and are used as indices into
// the submodels array, so a block added or moved there must be matched here.
enum { ROOT, ARM, HAND };

// Builds a turn about y alone. A heading of pi, for example, gives r = (-1, 0, 0) and f = (0, 0,
// -1), so x and z change sign and y stays.
matrix heading_matrix(float h)
{
    // The members of angles are in the order pitch, bank, heading, so the heading goes in last.
    angles a = {0, 0, h};
    matrix m;
    matrix_from_angles(&m, &a);
    return m;
}

// The frame time and the millisecond clock are globals that several tests overwrite. Both are read
// after the base set-up and put back before the base tear-down, so no test passes its own clock on
// to the next.
class ModelFrameTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        saved_frametime_ = flFrametime;
        saved_ticker_ = timestamp_now();
    }
    void TearDown() override
    {
        flFrametime = saved_frametime_;
        timestamp_set_ticker(saved_ticker_);
        ModelTest::TearDown();
    }
    float saved_frametime_ = 0;
    int saved_ticker_ = 0;
};

}  // namespace

// Pins the signs that the hand-worked numbers in the later tests depend on. If this test fails,
// look at the matrix convention before trusting a failure in the others.
TEST_F(ModelFrameTest, MatrixConventionOfTheHandComputedCases)
{
    // The expectations below take a heading h as rows r = (cos h, 0, -sin h),
    // u = (0, 1, 0), f = (sin h, 0, cos h) and a pitch p as r = (1, 0, 0),
    // u = (0, cos p, sin p), f = (0, -sin p, cos p).
    matrix m = heading_matrix(VM_HALF_PI);
    EXPECT_VEC_NEAR(m.rvec, 0, 0, -1);
    EXPECT_VEC_NEAR(m.fvec, 1, 0, 0);
    angles pitch = {VM_HALF_PI, 0, 0};
    matrix_from_angles(&m, &pitch);
    EXPECT_VEC_NEAR(m.uvec, 0, 0, 1);
    EXPECT_VEC_NEAR(m.fvec, 0, -1, 0);
}

TEST_F(ModelFrameTest, NestedSubmodelPointsAndDirectionsReachTheWorld)
{
    add_tof("nested.tof", NESTED_MODEL);
    int n = load("nested.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    // The angles are written straight into the shared model, without an instance, because the
    // transform calls below take just a model and a submodel number.
    pm->submodels[ARM].angles.h = VM_HALF_PI;
    pm->submodels[HAND].angles.p = VM_HALF_PI;
    // Together with the root's offset of (7, 7, 7), this odd heading shows up in the results below
    // if the root's own offset or turn is ever applied.
    pm->submodels[ROOT].angles.h = 1.0f;  // the root has no frame of its own

    const vec3d pos = {100, 0, 0};
    const vec3d tip = {0, 0, 1};
    vec3d out;
    // hand: pitch turns (0, 0, 1) to (0, -1, 0), + (5, 0, 0) = (5, -1, 0);
    // arm: heading turns it to (0, -1, -5), + (0, 0, 10) = (0, -1, 5).
    model_submodel_point_to_world(&out, &tip, n, HAND, &vmd_identity_matrix, &pos);
    EXPECT_VEC_NEAR(out, 100, -1, 5);
    // A half turn takes the model-frame point (0, -1, 5) to (0, -1, -5), and adding the position
    // gives (100, -1, -5).
    matrix turned = heading_matrix(VM_PI);
    model_submodel_point_to_world(&out, &tip, n, HAND, &turned, &pos);
    EXPECT_VEC_NEAR(out, 100, -1, -5);
    // The arm alone: (0, 0, 1) turned by the heading is (1, 0, 0), + offset.
    model_submodel_point_to_world(&out, &tip, n, ARM, &vmd_identity_matrix, &vmd_zero_vector);
    EXPECT_VEC_NEAR(out, 1, 0, 10);
    // The model frame (-1) and the root: orientation and position only.
    model_submodel_point_to_world(&out, &tip, n, -1, &turned, &pos);
    EXPECT_VEC_NEAR(out, 100, 0, -1);
    model_submodel_point_to_world(&out, &tip, n, ROOT, &turned, &pos);
    EXPECT_VEC_NEAR(out, 100, 0, -1);

    // Directions take the turns and no offsets.
    const vec3d right = {1, 0, 0};
    // The hand's pitch leaves x alone and the arm's heading turns it to (0, 0, -1). With the
    // object's half turn added, the third check below ends at (0, 0, 1).
    model_submodel_dir_rotate(&out, &right, n, HAND, &vmd_identity_matrix);
    EXPECT_VEC_NEAR(out, 0, 0, -1);
    model_submodel_dir_rotate(&out, &tip, n, HAND, &vmd_identity_matrix);
    EXPECT_VEC_NEAR(out, 0, -1, 0);
    model_submodel_dir_rotate(&out, &right, n, HAND, &turned);
    EXPECT_VEC_NEAR(out, 0, 0, 1);

    // Offsets summed below the root.
    model_submodel_origin(&out, n, HAND);
    // The sum ignores the angles. With the arm's quarter turn applied, the hand's offset would
    // become (0, 0, -5) and the result (0, 0, 5), so this is not the place where the hand is
    // drawn.
    EXPECT_VEC_NEAR(out, 5, 0, 10);
    model_submodel_origin(&out, n, ARM);
    EXPECT_VEC_NEAR(out, 0, 0, 10);
    model_submodel_origin(&out, n, ROOT);
    EXPECT_VEC_NEAR(out, 0, 0, 0);
    model_submodel_origin(&out, n, -1);
    EXPECT_VEC_NEAR(out, 0, 0, 0);
}

TEST_F(ModelFrameTest, ShipObjectDirectionsAndAxes)
{
    add_tof("nested.tof", NESTED_MODEL);
    int n = load("nested.tof");
    loaded_model *pm = model_get_polymodel(n);
    pm->submodels[ARM].angles.h = VM_HALF_PI;
    pm->submodels[ARM].movement_axis = MODEL_AXIS_Y;
    pm->submodels[HAND].movement_axis = MODEL_AXIS_X;

    // Ships is a global table and obj.instance = 0 selects this entry. The checks up to the
    // restore are EXPECTs, which carry on after a failure, so the entry is put back even when one
    // fails.
    ship saved = Ships[0];
    Ships[0].model_num = n;
    object obj;
    memset(&obj, 0, sizeof(obj));
    obj.type = OBJ_SHIP;
    obj.instance = 0;
    obj.orient = heading_matrix(VM_HALF_PI);

    vec3d unit, world;
    // The arm turns about y, and the arm's and the object's headings are turns about y too, so the
    // axis comes out unchanged in both frames.
    model_submodel_axis_to_world(&unit, &world, n, ARM, &obj);
    EXPECT_VEC_NEAR(unit, 0, 1, 0);
    EXPECT_VEC_NEAR(world, 0, 1, 0);
    // (1, 0, 0) of the hand: the arm's heading makes it (0, 0, -1), the
    // object's heading (-1, 0, 0).
    model_submodel_axis_to_world(&unit, &world, n, HAND, &obj);
    EXPECT_VEC_NEAR(unit, 1, 0, 0);
    EXPECT_VEC_NEAR(world, -1, 0, 0);
    pm->submodels[HAND].movement_axis = MODEL_AXIS_Z;
    model_submodel_axis_to_world(&unit, &world, n, HAND, &obj);
    EXPECT_VEC_NEAR(unit, 0, 0, 1);

    const vec3d fwd = {0, 0, 1};
    // No model number is passed, so the model has to be reached through the object, by way of the
    // model_num set in Ships[0].
    model_submodel_dir_to_world(&world, &fwd, &obj, ARM);
    EXPECT_VEC_NEAR(world, 0, 0, -1);  // arm: (1, 0, 0); object: (0, 0, -1)
    Ships[0] = saved;
}

// Checks that a step first moves the rate toward the desired rate and then turns by the mean of
// the old and new rates times the frame time.
TEST_F(ModelFrameTest, FreeRotationAcceleratesAndWraps)
{
    add_tof("fan.tof", "submodel hull\nend\n"
                       "submodel fan parent hull\n  properties \"$special=subsystem\"\n  movement rotate y\nend\n"
                       "submodel flap parent hull\n  properties \"$special=subsystem\"\n  movement rotate x\nend\n");
    // The three entries give a y axis, an x axis and a submodel without a movement line, one for
    // each way the update can go.
    model_subsystem_info subs[3] = {table_subsystem("fan"), table_subsystem("flap"), table_subsystem("hull")};
    int n = load("fan.tof", 3, subs);
    ASSERT_GE(n, 0);
    ASSERT_EQ(subs[0].subobj_num, 1);
    // With a frame of one second, rates and angles have the same numbers, which keeps the expected
    // values easy to follow.
    flFrametime = 1.0f;

    submodel_instance smi;
    // The arguments are the desired rate, 1, and the acceleration, 0.5. The current rate starts at
    // 0, so two frames are needed to reach full speed.
    submodel_instance_init(&smi, 1.0f, 0.5f);
    model_update_rotation(&subs[0], &smi, flFrametime);
    EXPECT_FLOAT_EQ(smi.current_rate, 0.5f);
    // The rate goes from 0 to 0.5, so the angle gains (0 + 0.5) / 2 = 0.25.
    EXPECT_FLOAT_EQ(smi.angles.h, 0.25f);
    EXPECT_FLOAT_EQ(smi.previous_angles.h, 0.0f);
    model_update_rotation(&subs[0], &smi, flFrametime);
    EXPECT_FLOAT_EQ(smi.current_rate, 1.0f);
    EXPECT_FLOAT_EQ(smi.angles.h, 1.0f);  // + (1 + 0.5) / 2
    EXPECT_FLOAT_EQ(smi.previous_angles.h, 0.25f);
    model_update_rotation(&subs[0], &smi, flFrametime);
    EXPECT_FLOAT_EQ(smi.current_rate, 1.0f);  // held at the desired rate

    // Past 2 pi the angle wraps once.
    smi.angles.h = 6.2f;
    smi.current_rate = smi.desired_rate = 0.2f;
    model_update_rotation(&subs[0], &smi, flFrametime);
    // 6.2 + 0.2 = 6.4, and taking away 2 pi (6.2832) leaves 0.1168.
    EXPECT_NEAR(smi.angles.h, 0.1168f, 1e-4);

    // Slowing down; the other axes stay.
    smi.angles.h = 0.0f;
    smi.current_rate = 1.0f;
    smi.desired_rate = 0.0f;
    model_update_rotation(&subs[0], &smi, flFrametime);
    EXPECT_FLOAT_EQ(smi.current_rate, 0.5f);
    // The same mean is used when braking: (1 + 0.5) / 2 = 0.75.
    EXPECT_FLOAT_EQ(smi.angles.h, 0.75f);
    EXPECT_FLOAT_EQ(smi.angles.p, 0.0f);

    // A pitch axis turns the pitch; a submodel that does not rotate is left.
    submodel_instance flap;
    // An acceleration of 2 would overshoot within the first frame. The rate is held at 1, so the
    // angle gains (0 + 1) / 2 = 0.5 instead of 1.
    submodel_instance_init(&flap, 1.0f, 2.0f);
    model_update_rotation(&subs[1], &flap, flFrametime);
    EXPECT_FLOAT_EQ(flap.angles.p, 0.5f);
    EXPECT_FLOAT_EQ(flap.angles.h, 0.0f);
    submodel_instance still;
    submodel_instance_init(&still, 1.0f, 2.0f);
    model_update_rotation(&subs[2], &still, flFrametime);
    EXPECT_FLOAT_EQ(still.current_rate, 0.0f);

    submodel_instance_clear(&smi);
    EXPECT_EQ(smi.desired_rate, 0.0f);
    EXPECT_EQ(smi.angles.h, 0.0f);
}

TEST_F(ModelFrameTest, SteppedRotationMovesAndPausesByTheClock)
{
    add_tof("radar.tof", "submodel hull\nend\n"
                         "submodel radar parent hull\n  properties \"$special=subsystem\"\n  properties "
                         "\"$rotate=4\"\n  properties \"$stepped\"\n  movement rotate y\nend\n");
    model_subsystem_info radar = table_subsystem("radar");
    int n = load("radar.tof", 1, &radar);
    ASSERT_GE(n, 0);
    // This has to stop the test, because the pointer is dereferenced on the next line.
    ASSERT_NE(radar.stepped_rotation, nullptr);
    const model_stepped_rotation sr = *radar.stepped_rotation;
    const float a = sr.max_acceleration;
    const float v = sr.max_velocity;
    // An eighth of a full turn, the angle covered by one step.
    const float step = VM_PI / 4;

    timestamp_set_ticker(1000);
    submodel_instance smi;
    submodel_instance_init(&smi, 0.0f, 0.0f);
    // The start time is taken from the clock at initialization, so the ticker must be set first.
    // The times in the table below count from this moment.
    EXPECT_EQ(smi.start_time, 1000);
    // The times are deliberately out of order: 4000 ms comes before 3000 and 300. The angle
    // therefore has to follow from the clock and the start time alone, not from what the previous
    // update left in smi. A step lasts 4000 ms, so 36000 ms is step 9, and 9 modulo 8 gives step
    // 1.
    struct {
        int ms;
        float angle;
        float rate;
    } cases[] = {
        {4000, step, 0.0f},                                           // start of step 1
        {3000, step, 0.0f},                                           // pausing after step 0
        {300, a * 0.3f * 0.3f / 2, 0.3f * a},                         // accelerating
        {1000, a * 0.6f * 0.6f / 2 + 0.4f * v, v},                    // cruising
        {1800, step - a * 0.2f * 0.2f / 2, 0.2f * v},                 // braking
        {36000, step, 0.0f},                                          // step 9 is step 1 again
        {4300, step + a * 0.3f * 0.3f / 2, 0.3f * a},                 // accelerating in step 1
    };
    for (const auto &c : cases) {
        timestamp_set_ticker(1000 + c.ms);
        model_update_stepped_rotation(&radar, &smi);
        EXPECT_NEAR(smi.angles.h, c.angle, 1e-4) << c.ms << " ms";
        EXPECT_NEAR(smi.current_rate, c.rate, 1e-4) << c.ms << " ms";
    }
    // At 8 steps of 2 s transit: one turn of pi/4 takes the whole transit.
    EXPECT_NEAR(a * 0.6f * 0.6f + 0.8f * v, step, 1e-4);
    mem_free(radar.stepped_rotation);  // the definition owns it
}

TEST_F(ModelFrameTest, InstancesAreCopiedIntoTheSharedModelAndReset)
{
    add_tof("inst.tof", "submodel hull\nend\nsubmodel arm parent hull\nend\nsubmodel arm-destroyed parent hull\nend\n"
                        "submodel gun01a parent hull\nend\nsubmodel gun01b parent hull\nend\n"
                        "submodel debris01\nend\ndebris debris01\ntexture plate\n");
    int n = load("inst.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    // These are indices in the order of the submodel blocks above, used to reach into sm.
    enum { HULL, ARM_, ARM_DESTROYED, GUN_A, GUN_B, DEBRIS };
    submodel_info *sm = pm->submodels;

    submodel_instance smi;
    submodel_instance_init(&smi, 0, 0);
    // Three different values, so that a copy which mixes up pitch, bank and heading is caught.
    smi.angles = {0.1f, 0.2f, 0.3f};
    // The shared model keeps a pointer to the instance as well as the copied angles. An instance
    // must therefore outlive its use by the model, until a reset or another instance replaces it.
    model_apply_submodel_instance(n, ARM_, &smi);
    EXPECT_EQ(sm[ARM_].instance, &smi);
    EXPECT_FLOAT_EQ(sm[ARM_].angles.b, 0.2f);
    EXPECT_EQ(sm[ARM_].blown_off, 0);
    // The intact submodel and its destroyed version are switched as a pair: while one is shown the
    // other is marked blown off. Applying the blown-off instance below swaps them.
    EXPECT_EQ(sm[ARM_DESTROYED].blown_off, 1);

    smi.blown_off = 1;
    model_apply_submodel_instance(n, ARM_, &smi);
    EXPECT_EQ(sm[ARM_].blown_off, 1);
    EXPECT_EQ(sm[ARM_DESTROYED].blown_off, 0);
    EXPECT_EQ(sm[ARM_DESTROYED].instance, &smi);
    EXPECT_FLOAT_EQ(sm[ARM_DESTROYED].angles.h, 0.3f);

    // Lower-detail versions follow.
    submodel_instance gun;
    submodel_instance_init(&gun, 0, 0);
    gun.angles.p = 1.0f;
    model_apply_submodel_instance(n, GUN_A, &gun);
    // gun01b was never named in the call. One application on gun01a reaches both, so callers apply
    // the instance to the most detailed version.
    EXPECT_EQ(sm[GUN_B].instance, &gun);
    EXPECT_FLOAT_EQ(sm[GUN_B].angles.p, 1.0f);

    // Numbers outside the model, above and below, must be ignored. Nothing is compared here; the
    // calls just have to return.
    model_apply_submodel_instance(n, 99, &gun);
    model_apply_submodel_instance(n, -1, &gun);

    // A reset restores the model's own state.
    pm->gun_rotation_angle = 2.0f;
    // This handle, the gun angle above and the arc below are disturbed on purpose, so that the
    // checks after the reset cannot pass on values that were never changed.
    pm->textures[0].base.current_handle = 77;
    const vec3d p = {0, 0, 0};
    model_submodel_add_arc(n, ARM_, &p, &p, 1);
    model_reset_instance(n);
    EXPECT_EQ(pm->gun_rotation_angle, 0.0f);
    EXPECT_EQ(pm->textures[0].base.current_handle, pm->textures[0].base.loaded_handle);
    for (int i = 0; i < pm->submodel_count; i++) {
        EXPECT_EQ(sm[i].instance, nullptr);
        EXPECT_EQ(sm[i].angles.p, 0.0f);
        EXPECT_EQ(sm[i].arc_count, 0);
    }
    EXPECT_EQ(sm[ARM_].blown_off, 0);
    EXPECT_EQ(sm[ARM_DESTROYED].blown_off, 1);
    // A reset does not simply clear blown_off: debris and destroyed versions return to hidden,
    // while the hull and the intact arm return to shown.
    EXPECT_EQ(sm[DEBRIS].blown_off, 1);
    EXPECT_EQ(sm[HULL].blown_off, 0);
}

TEST_F(ModelFrameTest, RotationAxisPointLiesOnTheAxis)
{
    add_tof("axis.tof", "submodel hull\nend\n"
                        "submodel spinner parent hull\n  offset 3 0 4\n  properties \"$special=subsystem\"\n"
                        "  movement rotate y\nend\n"
                        "submodel roller parent spinner\n  offset 0 2 0\n  properties \"$special=subsystem\"\n"
                        "  movement rotate x\nend\n");
    int n = load("axis.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    submodel_instance smi;
    submodel_instance_init(&smi, 0, 0);
    // The heading is set to something other than zero so that the check below can tell whether the
    // call leaves the shared model's angles as it found them.
    pm->submodels[1].angles.h = 0.7f;
    model_find_submodel_rotation_axis(&smi, n, 1);
    EXPECT_EQ(smi.axis_point_valid, 1);
    EXPECT_VEC_NEAR(smi.axis_point, 3, 0, 4);
    EXPECT_FLOAT_EQ(pm->submodels[1].angles.h, 0.7f);  // restored

    // The roller turns about x through (3, 2, 4) once its parent's heading
    // is taken into account.
    pm->submodels[1].angles.h = 0.0f;
    submodel_instance roller;
    submodel_instance_init(&roller, 0, 0);
    model_find_submodel_rotation_axis(&roller, n, 2);
    // The axis runs along x, so any x would be a valid point on it and x is left unchecked. The
    // offsets (3, 0, 4) and (0, 2, 0) add up to y = 2 and z = 4.
    EXPECT_NEAR(roller.axis_point.y, 2.0f, 1e-4);
    EXPECT_NEAR(roller.axis_point.z, 4.0f, 1e-4);
}

TEST_F(ModelFrameTest, TurretAxesAndTurningAimTheBarrel)
{
    add_tof("turret.tof", R"(
submodel hull
end
submodel turret01 parent hull
  offset 0 2 0
  properties "$special=subsystem"
  movement rotate y
end
submodel turret01-gun parent turret01
  offset 0 0.5 0
  movement rotate x
end
submodel turret02 parent hull
  properties "$special=subsystem"
  movement rotate y
end
turret_guns turret01 barrel turret01-gun normal 0 1 0
  point 0 1 0
end
turret_guns turret02 barrel turret02 normal 0 1 0
  point 0 1 0
end
)");
    model_subsystem_info subs[2] = {table_subsystem("turret01"), table_subsystem("turret02")};
    int n = load("turret.tof", 2, subs);
    ASSERT_GE(n, 0);
    model_subsystem_info &t = subs[0];
    // The gun is the third submodel block. The indices 1 for the base and 2 for the barrel are
    // used directly further down.
    ASSERT_EQ(t.turret_barrel_submodel, 2);

    // Forward is the normal as mounted, right the normal with the base a
    // quarter turn left and the barrel pitched up, up with the barrel alone
    // pitched up.
    model_compute_turret_axes(n, &t);
    EXPECT_TRUE(t.flags & MSS_TURRET_AXES_SET);
    EXPECT_VEC_NEAR(t.turret_matrix.fvec, 0, 1, 0);
    EXPECT_VEC_NEAR(t.turret_matrix.rvec, 1, 0, 0);
    // A barrel pitch of -pi/2 takes the normal (0, 1, 0) to (0, 0, -1), which is up. A base
    // heading of -pi/2 then takes that to (1, 0, 0), which is right.
    EXPECT_VEC_NEAR(t.turret_matrix.uvec, 0, 0, -1);

    flFrametime = 1.0f;
    // At 100 radians in a one-second frame the rate never limits the turn, so a single call must
    // reach the final aim.
    t.turret_turn_rate = 100.0f;
    loaded_model *pm = model_get_polymodel(n);
    const vec3d origin = {0, 0, 0};
    // The targets cover ahead, right, ahead to the left, steeply above, behind and below the base,
    // so that both signs of heading and pitch are used.
    const vec3d targets[] = {{0, 2, 100}, {100, 2, 0}, {-50, 2, 50}, {30, 50, 40}, {0, 2, -100}, {20, -30, 10}};
    for (const vec3d &target : targets) {
        // Each target starts from the mounted pose, so no aim depends on the one before it.
        angles base = {0, 0, 0}, barrel = {0, 0, 0};
        ASSERT_EQ(model_turn_turret_toward(n, &t, &vmd_identity_matrix, &base, &barrel, &origin, &target, flFrametime),
                  1);
        // With the angles applied the barrel's normal points at the target
        // from the turret base.
        pm->submodels[1].angles = base;
        pm->submodels[2].angles = barrel;
        vec3d aim, want;
        model_submodel_dir_rotate(&aim, &t.turret_normal, n, 2, &vmd_identity_matrix);
        // This is the offset of turret01. The barrel's further 0.5 is left out, since the aim is
        // measured from the base.
        const vec3d base_pos = {0, 2, 0};
        vec3d_normalized_dir(&want, &target, &base_pos);
        EXPECT_VEC_NEAR(aim, want.x, want.y, want.z) << "target " << target.x << " " << target.y << " " << target.z;
    }

    // The same in a turned object: the target is taken into its frame.
    matrix orient = heading_matrix(VM_HALF_PI);
    const vec3d pos = {10, 0, 0};
    // The base sits at (10, 2, 0), since a heading does not move its offset along y, so the world
    // direction to the target is (0, 0, 1). In the object's frame that is (-1, 0, 0), and using
    // the world direction unconverted would aim a quarter turn off.
    const vec3d target = {10, 2, 50};
    angles base = {0, 0, 0}, barrel = {0, 0, 0};
    model_turn_turret_toward(n, &t, &orient, &base, &barrel, &pos, &target, flFrametime);
    pm->submodels[1].angles = base;
    pm->submodels[2].angles = barrel;
    vec3d aim;
    model_submodel_dir_rotate(&aim, &t.turret_normal, n, 2, &orient);
    EXPECT_VEC_NEAR(aim, 0, 0, 1);

    // One frame turns at most the turn rate.
    t.turret_turn_rate = 0.1f;
    // Both angles must go back to zero, or the turn would start from the previous aim.
    base = {0, 0, 0};
    barrel = {0, 0, 0};
    const vec3d ahead = {0, 2, 100};
    model_turn_turret_toward(n, &t, &vmd_identity_matrix, &base, &barrel, &origin, &ahead, flFrametime);
    // Bringing the normal from (0, 1, 0) to (0, 0, 1) takes a pitch of pi/2, about 1.571, but 0.1
    // radians per second for one second allows just 0.1.
    EXPECT_NEAR(barrel.p, 0.1f, 1e-5);

    // A turret that is its own barrel is not turned.
    EXPECT_EQ(
        model_turn_turret_toward(n, &subs[1], &vmd_identity_matrix, &base, &barrel, &origin, &ahead, flFrametime), 0);
}

TEST_F(ModelFrameTest, ScreenBoxesOfModelsSubmodelsAndSpheres)
{
    add_bytes("box.tof", modeltest::minimal_model());
    int n = load("box.tof");
    ASSERT_GE(n, 0);
    // On a screen 400 pixels square with a zoom of 1, a point at x, z lands at 200 + 200 x / z.
    gr_init_screen(GR_640, GR_STUB, 400, 400);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);

    // A box -1..1 ten units ahead: its near face spans 200 +- 200 / 9.
    const vec3d ahead = {0, 0, 10};
    // -7 is a marker that no projection here produces, so outputs that were never written can be
    // recognized.
    int l = -7, t = -7, r = -7, b = -7;
    EXPECT_EQ(model_screen_bounding_box(n, &vmd_identity_matrix, &ahead, &l, &t, &r, &b), 0);
    // 200 / 9 is 22.2, so the edges fall at 177.8 and 222.2, and both lose their fraction.
    EXPECT_EQ(l, 177);
    EXPECT_EQ(r, 222);
    EXPECT_EQ(t, 177);
    EXPECT_EQ(b, 222);
    // Callers that want just the status may pass null for the four outputs.
    EXPECT_EQ(model_screen_bounding_box(n, &vmd_identity_matrix, &ahead, nullptr, nullptr, nullptr, nullptr), 0);
    l = t = r = b = -7;
    EXPECT_EQ(model_submodel_screen_bounding_box(n, 0, &vmd_identity_matrix, &ahead, &l, &t, &r, &b), 0);
    EXPECT_EQ(l, 177);
    EXPECT_EQ(b, 222);

    // Around the eye: only the four corners ahead project.
    l = t = r = b = -7;
    EXPECT_EQ(model_screen_bounding_box(n, &vmd_identity_matrix, &vmd_zero_vector, &l, &t, &r, &b), 2);
    // The corners at z = 1 land at 200 - 200 = 0 and 200 + 200 = 400. The status is still 2
    // because the other corners lie behind the eye, so 2 does not by itself mean that the outputs
    // are unset.
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 400);

    // Wholly behind: nothing projects and the outputs are left alone.
    const vec3d behind = {0, 0, -10};
    l = t = r = b = -7;
    EXPECT_EQ(model_screen_bounding_box(n, &vmd_identity_matrix, &behind, &l, &t, &r, &b), 2);
    EXPECT_EQ(model_submodel_screen_bounding_box(n, 0, &vmd_identity_matrix, &behind, &l, &t, &r, &b), 2);
    // Still the marker after both calls, the whole model's and the submodel's. A caller has to
    // look at the status or preset the outputs.
    EXPECT_EQ(l, -7);
    EXPECT_EQ(model_submodel_screen_bounding_box(n, 1, &vmd_identity_matrix, &ahead, &l, &t, &r, &b), 1);

    // A sphere of radius 1 ten units ahead: 20 pixels either way.
    EXPECT_EQ(model_sphere_screen_rect(1.0f, &ahead, &l, &t, &r, &b), 0);
    // 200 x 1 / 10 = 20, measured at the distance of the centre. That makes the rectangle narrower
    // than the one for the box, which is measured at its near face.
    EXPECT_EQ(l, 180);
    EXPECT_EQ(r, 220);
    EXPECT_EQ(t, 180);
    EXPECT_EQ(b, 220);
    EXPECT_EQ(model_sphere_screen_rect(1.0f, &behind, &l, &t, &r, &b), 2);
    // The queries must leave the instance stack as they found it, or later drawing would use a
    // leftover transform.
    EXPECT_EQ(r3d_instance_depth, 0);
    r3d_end_frame(__FILE__, __LINE__);
}

TEST_F(ModelFrameTest, DockAndBayQueries)
{
    add_tof("docks.tof", R"(
submodel hull
end
dock name cargo01
  point 0 0 0
  point 0 0 1
end
dock name rearm01
  point 0 0 0
  point 0 0 1
end
dock properties "$name=Cargo Bay"
  point 0 0 0
  point 0 0 1
end
)");
    add_bytes("nodocks.tof", modeltest::minimal_model());
    int n = load("docks.tof");
    ASSERT_GE(n, 0);
    // The docks are numbered in file order: cargo01 is 0, rearm01 is 1 and Cargo Bay is 2. A
    // leading part of a name is enough, and case does not matter.
    EXPECT_EQ(model_find_dock_point_by_name(n, "rearm"), 1);
    EXPECT_EQ(model_find_dock_point_by_name(n, "CARGO"), 0);
    // None of the three names contains this word, so the search does not rest on comparing names
    // alone.
    EXPECT_EQ(model_find_dock_point_by_name(n, "generic"), 1);
    EXPECT_EQ(model_find_dock_point_by_name(n, "cargo bay"), 2);
    EXPECT_EQ(model_find_dock_point_by_name(n, "REARM01"), 1);
    EXPECT_EQ(model_find_dock_point_by_name(n, "none"), -1);
    // The last argument counts matches from zero, not docks: 1 asks for the second cargo dock,
    // which is dock 2. Too high a count, or a negative one, gives -1.
    EXPECT_EQ(model_find_dock_point_by_type(n, DOCK_TYPE_CARGO, 1), 2);
    EXPECT_EQ(model_find_dock_point_by_type(n, DOCK_TYPE_REARM, 2), -1);
    EXPECT_EQ(model_find_dock_point_by_type(n, DOCK_TYPE_CARGO | DOCK_TYPE_GENERIC, 0), 0);
    EXPECT_EQ(model_find_dock_point_by_type(n, DOCK_TYPE_CARGO, 3), -1);
    EXPECT_EQ(model_find_dock_point_by_type(n, DOCK_TYPE_CARGO, -1), -1);

    // A model without docks or bay paths must give the same -1 as a failed search.
    int none = load("nodocks.tof");
    EXPECT_EQ(model_find_dock_point_by_name(none, "cargo"), -1);
    EXPECT_EQ(model_find_dock_point_by_type(none, DOCK_TYPE_CARGO, 0), -1);
    EXPECT_EQ(model_find_bay_path_by_name(none, "$bay01"), -1);
}

TEST_F(ModelFrameTest, ArcsGoOnTheirSubmodelUpToEight)
{
    add_tof("wing.tof", "submodel hull\nend\nsubmodel wing parent hull\nend\nsubmodel tail parent hull\nend\n"
                        "submodel debris-wing01\nend\nsubmodel debris-hull01\nend\n");
    int n = load("wing.tof");
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);
    // Nine arcs are offered and i marks each one in its end points and its type, so the arc held
    // in a slot can be told from its values.
    for (int i = 0; i < 9; i++) {
        vec3d a = {(float)i, 0, 0}, b = {0, (float)i, 0};
        model_submodel_add_arc(n, 1, &a, &b, i);
    }
    ASSERT_EQ(pm->submodels[1].arc_count, 8);
    // The last slot still holds arc 7, so the ninth arc was dropped and did not overwrite an
    // earlier one.
    EXPECT_VEC_NEAR(pm->submodels[1].arcs[7][0], 7, 0, 0);
    EXPECT_VEC_NEAR(pm->submodels[1].arcs[7][1], 0, 7, 0);
    EXPECT_EQ(pm->submodels[1].arc_types[7], 7);
    const vec3d p = {1, 2, 3};
    // -1 stands for the model as a whole here, and the arc goes to submodel 0.
    model_submodel_add_arc(n, -1, &p, &p, 2);
    EXPECT_EQ(pm->submodels[0].arc_count, 1);
    // The model has five submodels, so 9 is past the end, and -2 has no special meaning as -1
    // does. Both must be ignored.
    model_submodel_add_arc(n, 9, &p, &p, 2);
    model_submodel_add_arc(n, -2, &p, &p, 2);
}

TEST_F(ModelFrameTest, RotatingSubmodelsThatTurnedLittleAreListed)
{
    add_tof("fans.tof", R"(
submodel hull
end
submodel fan1 parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel fan2 parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel fan3 parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel fan4 parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel fan1-destroyed parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel fan5 parent hull
  properties "$special=subsystem"
  movement rotate y
end
submodel plate parent hull
end
)");
    // fan5 is left out on purpose: it rotates in the model but has no subsystem entry, and the
    // list is drawn from the ship's subsystems.
    model_subsystem_info subs[5] = {table_subsystem("fan1"), table_subsystem("fan2"), table_subsystem("fan3"),
                                    table_subsystem("fan4"), table_subsystem("fan1-destroyed")};
    int n = load("fans.tof", 5, subs);
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    pm->submodels[3].blown_off = 1;  // fan3

    ship saved = Ships[0];
    ship &sh = Ships[0];
    sh.model_num = n;
    ship_subsys nodes[5];
    memset(nodes, 0, sizeof(nodes));
    // The list is circular with the ship's own member as its head, so an empty list points at
    // itself. The loop below then appends each node at the tail.
    sh.subsys_list.next = sh.subsys_list.prev = &sh.subsys_list;
    // fan3 and the destroyed version did not turn at all, so their absence from the result cannot
    // be put down to turning too far.
    const float turned[5] = {0.1f, 1.0f, 0.0f, 6.1f, 0.0f};
    for (int i = 0; i < 5; i++) {
        nodes[i].system_info = &subs[i];
        submodel_instance_init(&nodes[i].base_instance, 0, 0);
        // The previous angle is not zero, so the turn has to be taken as a difference. For fan4
        // that is 6.3 - 0.2 = 6.1, and 2 pi - 6.1 is about 0.18.
        nodes[i].base_instance.previous_angles.h = 0.2f;
        nodes[i].base_instance.angles.h = 0.2f + turned[i];
        nodes[i].prev = sh.subsys_list.prev;
        nodes[i].next = &sh.subsys_list;
        sh.subsys_list.prev->next = &nodes[i];
        sh.subsys_list.prev = &nodes[i];
    }
    object obj;
    memset(&obj, 0, sizeof(obj));
    obj.type = OBJ_SHIP;
    obj.instance = 0;

    int list[16];
    // A count of -1 shows that the call sets the count itself and does not add to what it was
    // given.
    int count = -1;
    model_list_rotating_submodels(list, &count, &obj);
    // fan4 turned 6.1, the short way 0.18; fan2 turned a whole radian; fan3
    // is blown off; fan5 has no subsystem; the destroyed version and the
    // plate do not count. Children come last-numbered first.
    ASSERT_EQ(count, 2);
    // The entries are submodel numbers, not positions in subs: fan4 is submodel 4 but subs[3].
    EXPECT_EQ(list[0], 4);
    EXPECT_EQ(list[1], 1);
    Ships[0] = saved;
}
