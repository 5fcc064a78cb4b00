// The sun's glare in the built game: our depot mission with a white sun in
// its sky, flown in a real window. Looking straight at the sun, space away
// from the sun, its glow and its lens flare stays nearly black, though
// lifted a little by the glare; 25 degrees beside the sun the glare has
// faded to almost nothing; looking away from it space is black.

#include "support/gl_test_util.h"
#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The median of the brightest channel over boxes of space clear of the
// sun's glow and flares (which lie on the line through the middle of the
// screen) and of the HUD, at 1024x768.
int space_median(const gltest::tga_image &shot)
{
    const int boxes[][4] = {{120, 60, 280, 150}, {620, 60, 280, 150}, {20, 250, 230, 250}, {730, 250, 130, 250}};
    std::vector<int> levels;
    for (const auto &b : boxes) {
        for (int y = b[1]; y < b[1] + b[3]; y += 2) {
            for (int x = b[0]; x < b[0] + b[2]; x += 2) {
                const gltest::rgb p = shot.at(x, y);
                levels.push_back(std::max({(int)p.r, (int)p.g, (int)p.b}));
            }
        }
    }
    std::nth_element(levels.begin(), levels.begin() + levels.size() / 2, levels.end());
    return levels[levels.size() / 2];
}

TEST(RealWindowSunGlare, LookingAtTheSunKeepsSpaceNearlyBlackAndTheGlareFadesBesideIt)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    // The depot with a glaring white sun added to its sky.
    screentest::DataRoot root;
    std::ifstream in(screentest::bundled_root() + "/data/missions/nw-depot.cv2");
    std::stringstream text;
    text << in.rdbuf();
    std::string mission = text.str();
    const size_t list = mission.find("$Bitmap List:\n");
    ASSERT_NE(list, std::string::npos);
    mission.insert(list + std::string("$Bitmap List:\n").size(), "$Sun: sun_white\n+Angles: 0.06 0.0 0.12\n+Scale: 1.0\n");
    std::ofstream(root.path() + "/data/missions/zzsunglare.cv2") << mission;

    screentest::Options opt;
    opt.res = 1;
    opt.data_root = root.path();
    opt.program = screentest::test_program("sunglare_test_screen");
    screentest::Driver screen(opt);
    ASSERT_TRUE(screen.started()) << screen.report();
    ASSERT_TRUE(screen.wait_for_output("left", 120)) << screen.report();
    ASSERT_EQ(screen.count_in_output("no sun"), 0) << screen.report();

    const char *const names[] = {"sun_ahead", "sun_beside", "sun_behind"};
    int median[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        const std::string file = screen.user_folder() + "/screenshots/" + names[i] + ".tga";
        const gltest::tga_image shot = gltest::read_tga(file);
        ASSERT_TRUE(shot.ok) << names[i] << "\n" << screen.report();
        ASSERT_EQ(shot.width, 1024);
        // Kept beside the build for a look by eye.
        std::error_code ec;
        std::filesystem::copy_file(file, std::string(TEST_BINARY_DIR) + "/sunglare_" + names[i] + ".tga",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        median[i] = space_median(shot);
        RecordProperty(std::string("space_") + names[i], std::to_string(median[i]));
    }
    // The sun straight ahead glares in full: it shows, but space stays dark.
    const std::string out = screen.output();
    const size_t at = out.find("glare sun_ahead ");
    ASSERT_NE(at, std::string::npos) << screen.report();
    float glare = 0.0f;
    ASSERT_EQ(sscanf(out.c_str() + at, "glare sun_ahead %f", &glare), 1);
    EXPECT_GT(glare, 0.9f) << screen.report();
    EXPECT_LE(median[0], 30) << "space washed out with the sun ahead";
    EXPECT_GE(median[0], median[2] + 10) << "no glare with the sun ahead";
    // Beside the sun it has all but gone; away from it space is black.
    EXPECT_LE(median[1], median[2] + 4);
    EXPECT_LE(median[2], 8);
}

}  // namespace
