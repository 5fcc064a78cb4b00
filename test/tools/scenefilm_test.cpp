// scenefilm, the tool that films the bundled movies with the game itself:
// the flight it films runs on the film's own clock, so two films of one
// scene are the same frame for frame however fast the machine drew them
// (the movies are made at build time, on whatever load the build puts on
// the machine, and the tests of the movies look at what they show).
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testutil::TempDir;

namespace {

// Films FRAMES frames of the bundled "Night Patrol" scene into dir/name by
// the build's own script (a virtual display of its own, the built data).
testutil::ChildResult film(const TempDir &dir, const std::string &name, int frames)
{
    const std::string movies = std::string(SOURCE_ROOT_DIR) + "/data/art/movies";
    return testutil::run_program("/bin/sh",
                                 {movies + "/film.sh", dir.file(name), movies + "/patrol_scene.cv2",
                                  std::to_string(frames), "15", "11"},
                                 {{"SCENEFILM", tooltest::tool_path("scenefilm")},
                                  {"DATA_ROOT", TEST_BINARY_DIR},
                                  {"XVFB", "Xvfb"}},
                                 "", 120);
}

TEST(Scenefilm, TwoFilmsOfOneSceneAreTheSameFrameForFrame)
{
    TempDir dir;
    const int frames = 24;
    // Two runs of the film: the machine draws the frames at another speed
    // each time.
    const auto first = film(dir, "a", frames);
    ASSERT_EQ(first.exit_status, 0) << first.err;
    const auto second = film(dir, "b", frames);
    ASSERT_EQ(second.exit_status, 0) << second.err;
    for (int i = 0; i < frames; i++) {
        char name[32];
        snprintf(name, sizeof(name), "/frm%04d.tga", i);
        const std::string a = testutil::read_file(dir.file("a") + name);
        const std::string b = testutil::read_file(dir.file("b") + name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs";
    }
    // The scene moves: the ships warp in and fly on.
    EXPECT_NE(testutil::read_file(dir.file("a") + "/frm0000.tga"),
              testutil::read_file(dir.file("a") + "/frm0023.tga"));
}

}  // namespace
