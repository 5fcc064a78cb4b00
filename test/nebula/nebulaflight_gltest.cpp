// The full nebula of the bundled mission "nw-freighter" in the built game:
// the cloud fills the view in its own dim blue (the fog colour of the
// nebula texture), lit by its poofs, and is neither black nor a white-out
// that a pilot could not fly in.
#include "support/gl_test_util.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(RealWindowNebulaFlight, TheCloudIsSeenAtABrightnessAPilotCanFlyIn)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    screentest::Options opt;
    opt.res = 1;
    opt.program = screentest::test_program("nebulaflight_test_screen");
    screentest::Driver screen(opt);
    ASSERT_TRUE(screen.started()) << screen.report();
    ASSERT_TRUE(screen.wait_for_output("left", 120)) << screen.report();
    const gltest::tga_image shot = gltest::read_tga(screen.user_folder() + "/screenshots/nebula.tga");
    ASSERT_TRUE(shot.ok) << screen.report();
    // Kept beside the build for a look by eye.
    std::error_code ec;
    std::filesystem::copy_file(screen.user_folder() + "/screenshots/nebula.tga",
                               std::string(TEST_BINARY_DIR) + "/nebula_flight.tga",
                               std::filesystem::copy_options::overwrite_existing, ec);
    // The view above the HUD's lower gauges.
    long sum = 0, blue_over_red = 0, white = 0, black = 0, n = 0;
    for (int y = 40; y < shot.height * 2 / 3; y += 2) {
        for (int x = 0; x < shot.width; x += 2) {
            const gltest::rgb p = shot.at(x, y);
            const int lum = (p.r * 3 + p.g * 6 + p.b) / 10;
            sum += lum;
            blue_over_red += p.b > p.r ? 1 : 0;
            white += lum > 235 ? 1 : 0;
            black += lum < 8 ? 1 : 0;
            n++;
        }
    }
    ASSERT_GT(n, 0);
    const double mean = (double)sum / (double)n;
    RecordProperty("mean_luminance", std::to_string(mean));
    EXPECT_GT(mean, 20.0) << "the cloud is not seen";
    EXPECT_LT(mean, 170.0) << "a white-out";
    EXPECT_LT((double)white / (double)n, 0.10) << "a white-out";
    EXPECT_LT((double)black / (double)n, 0.5) << "no fog";
    EXPECT_GT((double)blue_over_red / (double)n, 0.6) << "not the nebula's blue";
}

}  // namespace
