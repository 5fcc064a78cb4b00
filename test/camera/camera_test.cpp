// Script cameras: timed moves and turns over time, free spins, the camera
// list and its current camera.

#include "camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

class Cameras : public ::testing::Test {
protected:
    void SetUp() override { cameras_close(); }
    void TearDown() override { cameras_close(); }
};

// The angle in radians between two orientations.
float angle_between(const matrix &a, const matrix &b)
{
    matrix a_t;
    matrix rel;
    matrix_copy_transpose(&a_t, &a);
    matrix_multiply(&rel, &a_t, &b);
    float angle;
    vec3d axis;
    matrix_to_axis_angle(&rel, &angle, &axis);
    return angle;
}

::testing::AssertionResult vec_near(const vec3d &v, float x, float y, float z, float tol = 1e-3f)
{
    if (std::fabs(v.x - x) <= tol && std::fabs(v.y - y) <= tol && std::fabs(v.z - z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << v.x << ", " << v.y << ", " << v.z << "), expected (" << x
                                         << ", " << y << ", " << z << ")";
}

// A quarter turn to the right about up: forward becomes +x.
const matrix QUARTER_ABOUT_UP = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
// A quarter turn about right with the nose coming up: forward becomes +y.
const matrix QUARTER_ABOUT_RIGHT = {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};

}  // namespace

TEST_F(Cameras, TimedMoveFollowsItsProfileArrivesOnTimeAndStops)
{
    camera cam("mover");
    const vec3d target = {300.0f, -60.0f, 0.0f};
    cam.set_position(&target, 4.0f, 1.0f);
    ASSERT_NE(cam.desired_pos, nullptr);

    // Accelerate for 1 s, cruise for 2 s, brake for 1 s: with k = 4 x 1 - 1 the
    // fractions covered are 1/6 at 1 s, 1/2 at 2 s, 5/6 at 3 s; the peak speed
    // is a third of the way per second.
    EXPECT_TRUE(vec_near(cam.accel, 100.0f, 20.0f, 0.0f));
    EXPECT_TRUE(vec_near(cam.max_vel, 100.0f, 20.0f, 0.0f));

    const float dt = 1.0f / 40.0f;
    float t = 0.0f;
    float last_x = 0.0f;
    std::vector<vec3d> at_seconds;
    for (int frame = 1; frame <= 160; frame++) {
        cam.step(dt);
        t = frame * dt;
        // Never past the target, never backwards.
        EXPECT_GE(cam.pos.x, last_x - 1e-4f) << "at " << t;
        EXPECT_LE(cam.pos.x, 300.0f + 1e-3f) << "at " << t;
        EXPECT_GE(cam.pos.y, -60.0f - 1e-3f) << "at " << t;
        last_x = cam.pos.x;
        if (frame % 40 == 0) {
            at_seconds.push_back(cam.pos);
        }
        if (frame < 160) {
            EXPECT_NE(cam.desired_pos, nullptr) << "arrived early, at " << t;
        }
        if (frame == 80) {
            // Cruising at the peak speed.
            EXPECT_TRUE(vec_near(cam.vel, 100.0f, -20.0f, 0.0f));
        }
    }
    ASSERT_EQ(at_seconds.size(), 4u);
    EXPECT_TRUE(vec_near(at_seconds[0], 50.0f, -10.0f, 0.0f));
    EXPECT_TRUE(vec_near(at_seconds[1], 150.0f, -30.0f, 0.0f));
    EXPECT_TRUE(vec_near(at_seconds[2], 250.0f, -50.0f, 0.0f));

    // At 4 s it stands exactly on the target, at rest, and the target is gone.
    EXPECT_EQ(cam.pos.x, 300.0f);
    EXPECT_EQ(cam.pos.y, -60.0f);
    EXPECT_EQ(cam.pos.z, 0.0f);
    EXPECT_EQ(cam.desired_pos, nullptr);
    EXPECT_TRUE(vec_near(cam.vel, 0.0f, 0.0f, 0.0f, 0.0f));

    // It stays there.
    cam.step(0.5f);
    EXPECT_TRUE(vec_near(cam.pos, 300.0f, -60.0f, 0.0f, 0.0f));
}

TEST_F(Cameras, TimedMoveDoesNotDependOnHowTheTimeIsCut)
{
    const vec3d target = {10.0f, 20.0f, -500.0f};
    camera even("even");
    camera uneven("uneven");
    even.set_position(&target, 3.0f, 0.75f);
    uneven.set_position(&target, 3.0f, 0.75f);

    const float cuts[] = {0.01f, 0.25f, 0.003f, 0.2f, 0.037f, 0.5f};
    float t = 0.0f;
    int i = 0;
    for (;;) {
        const float dt = cuts[i++ % 6];
        if (t + dt >= 2.9f) {
            break;
        }
        uneven.step(dt);
        t += dt;
    }
    // The same time in one step.
    even.step(t);
    EXPECT_TRUE(vec_near(uneven.pos, even.pos.x, even.pos.y, even.pos.z, 1e-2f));
    EXPECT_NE(uneven.desired_pos, nullptr);

    // One long frame past the end lands on the target without overshooting.
    uneven.step(5.0f);
    EXPECT_TRUE(vec_near(uneven.pos, 10.0f, 20.0f, -500.0f, 0.0f));
    EXPECT_EQ(uneven.desired_pos, nullptr);
}

TEST_F(Cameras, AccelerationTimeIsAtMostHalfTheMove)
{
    // 10 s with 8 s of acceleration uses 5 s: k = 10 x 5 - 25 = 25.
    camera cam("long");
    const vec3d target = {0.0f, 0.0f, 250.0f};
    cam.set_position(&target, 10.0f, 8.0f);
    EXPECT_FLOAT_EQ(cam.move_accel_time, 5.0f);
    EXPECT_TRUE(vec_near(cam.accel, 0.0f, 0.0f, 10.0f));
    EXPECT_TRUE(vec_near(cam.max_vel, 0.0f, 0.0f, 50.0f));

    // Half way in time is half way in space, and the speed peaks there.
    cam.step(5.0f);
    EXPECT_TRUE(vec_near(cam.pos, 0.0f, 0.0f, 125.0f));
    EXPECT_TRUE(vec_near(cam.vel, 0.0f, 0.0f, 50.0f));
    cam.step(5.0f);
    EXPECT_TRUE(vec_near(cam.pos, 0.0f, 0.0f, 250.0f, 0.0f));
}

TEST_F(Cameras, MoveWithoutAccelerationRunsAtConstantSpeed)
{
    camera cam("linear");
    const vec3d start = {100.0f, 0.0f, 0.0f};
    cam.set_position(&start);
    const vec3d target = {100.0f, 80.0f, 0.0f};
    cam.set_position(&target, 2.0f, 0.0f);
    EXPECT_TRUE(vec_near(cam.vel, 0.0f, 40.0f, 0.0f));
    EXPECT_TRUE(vec_near(cam.max_vel, 0.0f, 40.0f, 0.0f));
    EXPECT_TRUE(vec_near(cam.accel, 0.0f, 0.0f, 0.0f));

    cam.step(0.5f);
    EXPECT_TRUE(vec_near(cam.pos, 100.0f, 20.0f, 0.0f));
    cam.step(1.0f);
    EXPECT_TRUE(vec_near(cam.pos, 100.0f, 60.0f, 0.0f));
    cam.step(0.6f);
    EXPECT_TRUE(vec_near(cam.pos, 100.0f, 80.0f, 0.0f, 0.0f));
    EXPECT_EQ(cam.desired_pos, nullptr);
    // The velocity does not carry the camera on.
    cam.step(1.0f);
    EXPECT_TRUE(vec_near(cam.pos, 100.0f, 80.0f, 0.0f, 0.0f));
}

TEST_F(Cameras, TimeZeroJumpsAndStopsARunningMove)
{
    camera cam("jumper");
    const vec3d far_away = {1000.0f, 0.0f, 0.0f};
    cam.set_position(&far_away, 5.0f, 1.0f);
    cam.step(2.0f);
    ASSERT_NE(cam.desired_pos, nullptr);

    const vec3d spot = {-5.0f, 6.0f, 7.0f};
    cam.set_position(&spot, 0.0f, 0.0f);
    EXPECT_TRUE(vec_near(cam.pos, -5.0f, 6.0f, 7.0f, 0.0f));
    EXPECT_EQ(cam.desired_pos, nullptr);
    EXPECT_TRUE(vec_near(cam.vel, 0.0f, 0.0f, 0.0f, 0.0f));
    cam.step(1.0f);
    EXPECT_TRUE(vec_near(cam.pos, -5.0f, 6.0f, 7.0f, 0.0f));

    // A timed call without a position stops the move where it is.
    cam.set_position(&far_away, 5.0f, 1.0f);
    cam.step(2.5f);
    const vec3d held = cam.pos;
    cam.set_position(nullptr, 3.0f, 1.0f);
    EXPECT_EQ(cam.desired_pos, nullptr);
    cam.step(1.0f);
    EXPECT_TRUE(vec_near(cam.pos, held.x, held.y, held.z, 0.0f));
}

TEST_F(Cameras, TimedTurnsArriveOnTimeAboutEveryAxis)
{
    struct turn_case {
        const char *what;
        matrix goal;
        int axis;  // component of rotvel that carries the turn: 0 bank, 1 heading, 2 pitch
    };
    const turn_case cases[] = {
        {"heading", QUARTER_ABOUT_UP, 1},
        {"pitch", QUARTER_ABOUT_RIGHT, 2},
        {"bank", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, 0},
    };
    for (const turn_case &c : cases) {
        SCOPED_TRACE(c.what);
        camera cam("turner");
        cam.set_rotation(&c.goal, 2.0f, 0.5f);
        ASSERT_NE(cam.desired_orient, nullptr);
        // The limits of the quarter turn sit on its own axis only.
        const float *limit = &cam.max_rotvel.x;
        for (int k = 0; k < 3; k++) {
            if (k == c.axis) {
                // Peak rate: angle x A / (T x A - A x A) = (pi/2) x 0.5 / 0.75.
                EXPECT_NEAR(limit[k], VM_HALF_PI * 0.5f / 0.75f, 1e-3f);
            } else {
                EXPECT_NEAR(limit[k], 0.0f, 1e-5f);
            }
        }

        float last_angle = 0.0f;
        for (int frame = 1; frame <= 60; frame++) {
            cam.step(1.0f / 30.0f);
            const float turned = angle_between(vmd_identity_matrix, cam.orient);
            EXPECT_GE(turned, last_angle - 1e-4f) << "frame " << frame;
            EXPECT_LE(turned, VM_HALF_PI + 1e-4f) << "frame " << frame;
            last_angle = turned;
            if (frame == 30) {
                // Symmetric profile: half the angle at half the time, at the
                // peak rate, on the turn's own component.
                EXPECT_NEAR(turned, VM_HALF_PI * 0.5f, 1e-3f);
                const float *rates = &cam.rotvel.x;
                EXPECT_NEAR(std::fabs(rates[c.axis]), VM_HALF_PI * 0.5f / 0.75f, 1e-3f);
            }
            if (frame < 60) {
                EXPECT_NE(cam.desired_orient, nullptr) << "frame " << frame;
            }
        }
        EXPECT_EQ(cam.desired_orient, nullptr);
        EXPECT_LT(angle_between(cam.orient, c.goal), 1e-5f);
        EXPECT_TRUE(vec_near(cam.rotvel, 0.0f, 0.0f, 0.0f, 0.0f));
        EXPECT_TRUE(vec_near(cam.max_rotvel, 0.0f, 0.0f, 0.0f, 0.0f));
        // It keeps that orientation.
        const matrix held = cam.orient;
        cam.step(1.0f);
        EXPECT_LT(angle_between(cam.orient, held), 1e-6f);
    }
}

TEST_F(Cameras, TurnWithoutAccelerationTurnsEvenly)
{
    camera cam("even");
    cam.set_rotation(&QUARTER_ABOUT_UP, 1.0f, 0.0f);
    // A constant heading rate of a quarter turn per second.
    EXPECT_TRUE(vec_near(cam.rotvel, 0.0f, VM_HALF_PI, 0.0f));
    EXPECT_TRUE(vec_near(cam.max_rotaccel, 0.0f, 0.0f, 0.0f));
    cam.step(0.25f);
    EXPECT_NEAR(angle_between(vmd_identity_matrix, cam.orient), VM_HALF_PI * 0.25f, 1e-4f);
    cam.step(0.8f);
    EXPECT_LT(angle_between(cam.orient, QUARTER_ABOUT_UP), 1e-6f);
    EXPECT_EQ(cam.desired_orient, nullptr);
}

TEST_F(Cameras, RotationAtOnceAndStoppedTurns)
{
    camera cam("snap");
    cam.set_rotation(&QUARTER_ABOUT_UP, 0.0f, 0.0f);
    EXPECT_LT(angle_between(cam.orient, QUARTER_ABOUT_UP), 1e-6f);
    EXPECT_EQ(cam.desired_orient, nullptr);

    cam.set_rotation(&vmd_identity_matrix, 2.0f, 0.5f);
    cam.step(1.0f);
    const matrix held = cam.orient;
    cam.set_rotation(nullptr, 1.0f, 0.0f);
    EXPECT_EQ(cam.desired_orient, nullptr);
    EXPECT_TRUE(vec_near(cam.rotvel, 0.0f, 0.0f, 0.0f, 0.0f));
    cam.step(1.0f);
    EXPECT_LT(angle_between(cam.orient, held), 1e-6f);
}

TEST_F(Cameras, FreeSpinIsScaledByTheFrameTime)
{
    camera cam("spinner");
    cam.rotvel = vec3d{0.0f, 0.4f, 0.0f};  // heading 0.4 rad/s

    cam.step(0.5f);
    angles a;
    angles_from_matrix(&a, &cam.orient);
    EXPECT_NEAR(a.h, 0.2f, 1e-4f);

    // Two half frames make the same turn as one whole frame.
    camera other("other");
    other.rotvel = cam.rotvel;
    other.step(0.25f);
    other.step(0.25f);
    angles b;
    angles_from_matrix(&b, &other.orient);
    EXPECT_NEAR(b.h, 0.2f, 1e-4f);

    // Pitch comes from the third component, bank from the first.
    camera third("third");
    third.rotvel = vec3d{0.3f, 0.0f, 0.2f};
    third.step(1.0f);
    angles c;
    angles_from_matrix(&c, &third.orient);
    EXPECT_NEAR(c.p, 0.2f, 1e-4f);
    EXPECT_NEAR(c.b, 0.3f, 1e-4f);
}

TEST_F(Cameras, FacePointAndAnglesBuildTheirOrientations)
{
    camera cam("looker");
    const vec3d from = {10.0f, 0.0f, 0.0f};
    cam.set_position(&from);
    const vec3d point = {10.0f, 0.0f, -50.0f};
    cam.face_point(&point);
    EXPECT_TRUE(vec_near(cam.orient.fvec, 0.0f, 0.0f, -1.0f, 1e-5f));

    // No point: the identity.
    cam.face_point(nullptr);
    EXPECT_LT(angle_between(cam.orient, vmd_identity_matrix), 1e-6f);

    const angles a = {0.0f, 0.0f, VM_HALF_PI};
    cam.set_rotation_from_angles(&a, 1.0f, 0.25f);
    cam.step(1.0f);
    EXPECT_TRUE(vec_near(cam.orient.fvec, 1.0f, 0.0f, 0.0f, 1e-5f));
    cam.set_rotation_from_angles(nullptr);
    EXPECT_LT(angle_between(cam.orient, vmd_identity_matrix), 1e-6f);
}

TEST_F(Cameras, ClearAndNames)
{
    camera cam("abcdefghijklmnopqrstuvwxyz0123456789");
    EXPECT_STREQ(cam.name, "abcdefghijklmnopqrstuvwxyz01234");
    const vec3d p = {1.0f, 2.0f, 3.0f};
    cam.set_position(&p, 1.0f, 0.0f);
    cam.set_rotation(&QUARTER_ABOUT_UP, 1.0f, 0.0f);
    cam.clear("fresh");
    EXPECT_STREQ(cam.name, "fresh");
    EXPECT_EQ(cam.desired_pos, nullptr);
    EXPECT_EQ(cam.desired_orient, nullptr);
    EXPECT_TRUE(vec_near(cam.pos, 0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_LT(angle_between(cam.orient, vmd_identity_matrix), 1e-6f);
}

TEST_F(Cameras, CopiesOwnTheirTargets)
{
    camera original("original");
    const vec3d target = {50.0f, 0.0f, 0.0f};
    original.set_position(&target, 2.0f, 0.5f);
    original.set_rotation(&QUARTER_ABOUT_UP, 2.0f, 0.5f);
    {
        camera copy(original);
        ASSERT_NE(copy.desired_pos, nullptr);
        ASSERT_NE(copy.desired_pos, original.desired_pos);
        ASSERT_NE(copy.desired_orient, original.desired_orient);
        copy.desired_pos->x = -1.0f;
        copy.step(5.0f);
        EXPECT_EQ(copy.pos.x, -1.0f);
    }
    // The copy is gone; the original still moves to its own target.
    original.step(5.0f);
    EXPECT_TRUE(vec_near(original.pos, 50.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_LT(angle_between(original.orient, QUARTER_ABOUT_UP), 1e-6f);

    camera assigned("assigned");
    assigned.set_position(&target, 9.0f, 0.0f);
    assigned = original;
    EXPECT_STREQ(assigned.name, "original");
    EXPECT_EQ(assigned.desired_pos, nullptr);
}

TEST_F(Cameras, LevelStartMakesTheFreeCameraCurrent)
{
    cameras_level_start();
    ASSERT_EQ(cameras.size(), 1u);
    ASSERT_NE(current_camera, nullptr);
    EXPECT_EQ(current_camera, free_camera);
    EXPECT_STREQ(current_camera->name, "Free");
    EXPECT_LT(angle_between(current_camera->orient, vmd_identity_matrix), 1e-6f);

    EXPECT_EQ(camera_find("free"), 0);
    EXPECT_EQ(camera_find("FREE"), 0);
    EXPECT_EQ(camera_find("nobody"), -1);
    EXPECT_EQ(camera_find(nullptr), -1);

    // Adding many cameras keeps the current one where it is.
    camera *free_cam = current_camera;
    for (int i = 0; i < 40; i++) {
        char name[16];
        snprintf(name, sizeof(name), "cam%d", i);
        EXPECT_EQ(cameras_add(camera(name)), i + 1);
    }
    EXPECT_EQ(current_camera, free_cam);
    EXPECT_STREQ(current_camera->name, "Free");
    EXPECT_EQ(camera_find("CAM39"), 40);

    cameras_close();
    EXPECT_TRUE(cameras.empty());
    EXPECT_EQ(current_camera, nullptr);
    EXPECT_EQ(free_camera, nullptr);
}

// Takes the camera at index out of the table and destroys it, as a script
// that owns a camera would.
static void destroy_camera_at(size_t index)
{
    camera *cam = cameras[index];
    cameras.erase(cameras.begin() + (long)index);
    delete cam;
}

TEST_F(Cameras, DestroyingTheCurrentCameraMovesToTheFirst)
{
    cameras_level_start();
    cameras_add(camera("second"));
    cameras_add(camera("third"));
    current_camera = cameras[2];

    // Removing another camera leaves the current one alone.
    destroy_camera_at(1);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_STREQ(current_camera->name, "third");

    destroy_camera_at(1);
    EXPECT_EQ(current_camera, cameras[0]);
    EXPECT_STREQ(current_camera->name, "Free");

    destroy_camera_at(0);
    EXPECT_TRUE(cameras.empty());
    EXPECT_EQ(current_camera, nullptr);
    EXPECT_EQ(free_camera, nullptr);
}

TEST_F(Cameras, StepAllMovesEveryCamera)
{
    cameras_level_start();
    cameras_add(camera("other"));
    const vec3d a = {10.0f, 0.0f, 0.0f};
    const vec3d b = {0.0f, 0.0f, 20.0f};
    cameras[0]->set_position(&a, 1.0f, 0.0f);
    cameras[1]->set_position(&b, 2.0f, 0.0f);
    cameras_step_all(1.0f);
    EXPECT_TRUE(vec_near(cameras[0]->pos, 10.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(vec_near(cameras[1]->pos, 0.0f, 0.0f, 10.0f));
    EXPECT_EQ(cameras[0]->desired_pos, nullptr);
    EXPECT_NE(cameras[1]->desired_pos, nullptr);
}
