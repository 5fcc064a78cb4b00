// The briefing maps of the bundled missions in the built game, at both
// interface resolutions: every stage of every briefing frames its icons
// (each icon's bitmap lies inside the map window) and its picture shows
// them (the team-coloured pixels of every icon are there, over the dark
// map and its grey grid).
#include "support/gl_test_util.h"
#include "support/screen_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct icon_box {
    int x, y, w, h;
};

struct stage_seen {
    std::string mission;
    int stage = -1;
    std::vector<icon_box> icons;
    int map[4] = {0, 0, 0, 0};
};

std::vector<stage_seen> stages_of(const std::string &out)
{
    std::vector<stage_seen> stages;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "stage") {
            stage_seen s;
            words >> s.mission >> s.stage;
            stages.push_back(s);
        } else if (key == "icon" && !stages.empty()) {
            int n = 0;
            icon_box b{};
            words >> n >> b.x >> b.y >> b.w >> b.h;
            stages.back().icons.push_back(b);
        } else if (key == "map" && !stages.empty()) {
            for (int &v : stages.back().map) {
                words >> v;
            }
        }
    }
    return stages;
}

// Pixels of the box brighter than the map's grid, in window pixels.
int bright_pixels(const gltest::tga_image &shot, int x, int y, int w, int h)
{
    int n = 0;
    for (int py = std::max(0, y); py < std::min(shot.height, y + h); py++) {
        for (int px = std::max(0, x); px < std::min(shot.width, x + w); px++) {
            const gltest::rgb p = shot.at(px, py);
            if (std::max({p.r, p.g, p.b}) > 110) {
                n++;
            }
        }
    }
    return n;
}

class BriefingMaps : public ::testing::TestWithParam<int> {};

TEST_P(BriefingMaps, EveryStageFramesAndShowsItsIcons)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    screentest::Options opt;
    opt.res = GetParam();
    opt.program = screentest::test_program("briefmaps_test_screen");
    screentest::Driver screen(opt);
    ASSERT_TRUE(screen.started()) << screen.report();
    ASSERT_TRUE(screen.wait_for_output("done", 240)) << screen.report();
    const std::vector<stage_seen> stages = stages_of(screen.output());
    // Two stages at least for most missions; every mission is there.
    ASSERT_GE(stages.size(), 15u) << screen.output();
    for (const char *mission : {"nw-training", "nw-depot", "nw-freighter", "nw-strike", "nw-fallback", "sm-patrol",
                                "sm-escort", "sm-picket", "tr-basics", "mp-convoy", "mp-convoy2", "mp-border",
                                "mp-melee"}) {
        EXPECT_TRUE(std::any_of(stages.begin(), stages.end(), [&](const stage_seen &s) { return s.mission == mission; }))
            << mission;
    }
    for (const stage_seen &s : stages) {
        SCOPED_TRACE(s.mission + " stage " + std::to_string(s.stage));
        ASSERT_FALSE(s.icons.empty());
        const gltest::tga_image shot = gltest::read_tga(screen.user_folder() + "/screenshots/" + s.mission + "_" +
                                                        std::to_string(s.stage) + ".tga");
        ASSERT_TRUE(shot.ok);
        for (size_t i = 0; i < s.icons.size(); i++) {
            SCOPED_TRACE("icon " + std::to_string(i));
            const icon_box &b = s.icons[i];
            ASSERT_GT(b.w, 0);
            EXPECT_GE(b.x, s.map[0]);
            EXPECT_GE(b.y, s.map[1]);
            EXPECT_LE(b.x + b.w, s.map[2]);
            EXPECT_LE(b.y + b.h, s.map[3]);
            // The picture is of the window, whatever the interface's size.
            const double f = (double)shot.width / (GetParam() ? 1024.0 : 640.0);
            const int x = (int)(b.x * f), y = (int)(b.y * f), w = (int)(b.w * f), h = (int)(b.h * f);
            EXPECT_GE(bright_pixels(shot, x, y, w, h), w * h / 20) << "icon not drawn at " << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothResolutions, BriefingMaps, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             return param_info.param ? "r1024" : "r640";
                         });

}  // namespace
