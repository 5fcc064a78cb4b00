// The medals screen on the real OpenGL renderer with the bundled tables and
// art: each held decoration at its place, the version for repeated awards,
// the rank insignia at the rank's place, at both base resolutions.

#include "stats/medals.h"

#include "bmpman/bm_test_util.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "playerman/player.h"
#include "stats/scoring.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The back buffer as it was just before the last flip.
std::vector<gltest::rgb> Captured;
void (*Real_flip)() = nullptr;

void capturing_flip()
{
    Captured = gltest::read_back_buffer();
    Real_flip();
}

struct place_check {
    int x, y;             // base-resolution pixel inside a place
    gltest::rgb colour;   // what the bundled picture shows there
    bool expect;          // true: the colour is there; false: it is not
};

class MedalScreenGL : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::string build = std::string(TEST_BINARY_DIR) + "/data/";
        const std::string src = std::string(SOURCE_ROOT_DIR) + "/data/tables/";
        std::filesystem::create_directories(tree.file("data/interface"));
        std::filesystem::create_directories(tree.file("data/fonts"));
        std::filesystem::create_directories(tree.file("data/tables"));
        for (const auto &entry : std::filesystem::directory_iterator(build + "interface")) {
            const std::string name = entry.path().filename().string();
            if (name.find("edal") != std::string::npos || name.find("rank") != std::string::npos ||
                name.find("MEB_") != std::string::npos) {
                std::filesystem::copy_file(entry.path(), tree.file("data/interface/" + name));
            }
        }
        std::filesystem::copy_file(build + "fonts/font01.bf", tree.file("data/fonts/font01.bf"));
        std::filesystem::copy_file(src + "medals.tbl", tree.file("data/tables/medals.tbl"));
        std::filesystem::copy_file(src + "rank.tbl", tree.file("data/tables/rank.tbl"));
        tree.start();
        medals_parse_table();
        rank_parse_table();
        const int res = GetParam();
        gltest::start_window(res == GR_1024 ? 1024 : 640, res == GR_1024 ? 768 : 480, res);
        bm_init();
        Real_flip = gr_screen.gf_flip;
        gr_screen.gf_flip = capturing_flip;
    }
    void TearDown() override
    {
        gr_screen.gf_flip = Real_flip;
        gltest::stop_window();
        medals_close();
        rank_close();
    }

    gltest::rgb at(int base_x, int base_y) const
    {
        const float scale = GetParam() == GR_1024 ? 1.6f : 1.0f;
        const int w = GetParam() == GR_1024 ? 1024 : 640;
        const int x = (int)((float)base_x * scale);
        const int y = (int)((float)base_y * scale);
        return Captured[(size_t)y * (size_t)w + (size_t)x];
    }

    bmtest::GameTree tree;
};

TEST_P(MedalScreenGL, HeldDecorationsAndTheRankAtTheirPlaces)
{
    player pilot = player();
    std::strcpy(pilot.callsign, "Vesna");
    pilot.stats.rank = 3;
    pilot.stats.medal_counts[0] = 1;  // Corvessan Cross
    pilot.stats.medal_counts[8] = 3;  // Wounded Pilot Ribbon, third version
    medal_screen_init(&pilot, 1);
    ASSERT_EQ(medal_screen_do_frame(), 1);
    ASSERT_FALSE(Captured.empty());

    // Places in 640x480 coordinates (the 1024x768 art is the same scaled by
    // 1.6, and so are the places).
    const place_check checks[] = {
        {89 + 5, 47 + 5, {0xa0, 0x20, 0x20}, true},    // medal 0's red ribbon
        {486 + 5, 47 + 5, {0x20, 0x30, 0x80}, false},  // medal 1 not held
        {239 + 5, 241 + 11, {0xd8, 0xd8, 0xe0}, true}, // medal 8: a bar of its repeated award
        {239 + 5, 241 + 4, {0x80, 0x20, 0x40}, true},  // medal 8's ribbon above the bar
        {189 + 70, 80 + 30, {0x1a, 0x26, 0x40}, true}, // the rank insignia's board
    };
    for (const place_check &c : checks) {
        const gltest::rgb got = at(c.x, c.y);
        EXPECT_EQ(gltest::near(got, c.colour, 12), c.expect)
            << c.x << "," << c.y << ": " << got.r << " " << got.g << " " << got.b;
    }
    medal_screen_close();
}

INSTANTIATE_TEST_SUITE_P(Resolutions, MedalScreenGL, ::testing::Values(GR_640, GR_1024),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             return std::string(param_info.param == GR_1024 ? "Hi" : "Lo");
                         });

}  // namespace
