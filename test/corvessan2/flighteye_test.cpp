// A flight's simulation reads the eye (sounds, how many particles and small
// debris pieces an explosion makes) before its first frame is drawn, and
// headless it is never drawn at all: the level start gives it a fixed place,
// so a camera an earlier screen drew from (a model's close-up) does not
// change how the flight plays.
#include "support/mission_runner.h"

#include "mission/missioncampaign.h"
#include "render/3d.h"

#include <gtest/gtest.h>

namespace {

using missionrunner::MissionRunner;

TEST(FlightEye, TheLevelStartPutsBackTheEyeAnEarlierScreenMoved)
{
    // A ship's close-up camera as a model viewer leaves it, turned and zoomed.
    const vec3d closeup = {0.0f, 1.0f, -30.0f};
    matrix turned;
    const angles tilt = {-0.6f, 0.0f, 0.4f};
    matrix_from_angles(&turned, &tilt);
    r3d_set_view_matrix(&closeup, &turned, 0.65f);

    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_campaign("Corvessan2");
    ASSERT_TRUE(runner.start("nw-strike.cv2"));
    EXPECT_FLOAT_EQ(r3d_eye_position.x, 0.0f);
    EXPECT_FLOAT_EQ(r3d_eye_position.y, 0.0f);
    EXPECT_FLOAT_EQ(r3d_eye_position.z, 0.0f);
    EXPECT_FLOAT_EQ(r3d_eye_matrix.rvec.x, 1.0f);
    EXPECT_FLOAT_EQ(r3d_eye_matrix.uvec.y, 1.0f);
    EXPECT_FLOAT_EQ(r3d_eye_matrix.fvec.z, 1.0f);
    EXPECT_FLOAT_EQ(r3d_zoom, 1.0f);
    EXPECT_FLOAT_EQ(r3d_fov, R3D_FOV_AT_ZOOM_1);

    // The flight steps from there while nothing is drawn.
    runner.step(30);
    EXPECT_FLOAT_EQ(r3d_eye_position.z, 0.0f);
    mission_campaign_clear();
}

}  // namespace
