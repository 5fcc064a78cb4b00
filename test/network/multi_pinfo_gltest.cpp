// The pilot information popup on the real OpenGL renderer with the bundled
// art, at both base resolutions: the saved picture of the screen taken, the
// background drawn over it and another player's transferred portrait and
// squad image centred in their boxes.

#include "network/multiui.h"

#include "bmpman/bm_test_util.h"
#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "support/flip_hook.h"
#include "support/gl_test_util.h"
#include "support/net_state.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The back buffer as it was just before the last flip.
std::vector<gltest::rgb> Captured;
// Holds the renderer's own flip while capturing_flip stands in for it; SetUp must fill it before
// the first flip, as capturing_flip calls it unchecked.
void (*Real_flip)() = nullptr;

void capturing_flip()
{
    // The pixels are read before the real flip because the back buffer's contents are undefined
    // after a swap. Each flip replaces the previous capture, so only the last frame is kept.
    Captured = gltest::read_back_buffer();
    Real_flip();
}

// A w x h picture of one colour (a black dot in its corner) as an 8-bit
// palette PCX.
void flat_picture(const std::string &path, int w, int h, const char *colour)
{
    // The PCX: prefix fixes the output format whatever the extension in the path.
    const testutil::ChildResult r = testutil::run_program(
        "/usr/bin/convert", {"-size", std::to_string(w) + "x" + std::to_string(h), "xc:" + std::string(colour),
                             "-fill", "black", "-draw", "point 0,0", "-colors", "256", "-type", "Palette",
                             "PCX:" + path});
    // A failed ASSERT leaves only this helper, so the caller carries on with the failure recorded.
    ASSERT_EQ(r.exit_status, 0);
}

// The colour of a pixel of the bundled picture, read by ImageMagick.
gltest::rgb picture_pixel(const std::string &path, int x, int y)
{
    // ImageMagick gives each channel as 0 to 1, so the expressions scale to 255 and cut to whole
    // numbers, printing red, green and blue separated by spaces for the sscanf below.
    const testutil::ChildResult r = testutil::run_program(
        "/usr/bin/convert", {path, "-format", "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                                  "}.r)] %[fx:int(255*p{" + std::to_string(x) + "," +
                                                  std::to_string(y) + "}.g)] %[fx:int(255*p{" + std::to_string(x) +
                                                  "," + std::to_string(y) + "}.b)]",
                             "info:"});
    gltest::rgb c{};
    if (sscanf(r.out.c_str(), "%d %d %d", &c.r, &c.g, &c.b) != 3) {
        // ASSERT macros need a void function, so a failed read is recorded here and the colour is
        // still returned, black where nothing was parsed.
        ADD_FAILURE() << "cannot read " << path << ": " << r.out;
    }
    return c;
}

// Runs the popup in a real window, once for each resolution given as the parameter. SetUp builds a
// small game tree, starts the window, hooks the flip and fills two net players; TearDown puts the
// globals and the flip back before the window goes.
class PilotInfoGL : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const std::string build = std::string(TEST_BINARY_DIR) + "/data/";
        std::filesystem::create_directories(tree.file("data/interface"));
        std::filesystem::create_directories(tree.file("data/fonts"));
        for (const auto &entry : std::filesystem::directory_iterator(build + "interface")) {
            const std::string name = entry.path().filename().string();
            // No prefix here begins another, so a file matches at most once; a second copy_file to
            // the same target would throw.
            for (const char *p : {"PilotInfo", "2_PilotInfo", "PIB_", "2_PIB_"}) {
                if (name.rfind(p, 0) == 0) {
                    std::filesystem::copy_file(entry.path(), tree.file("data/interface/" + name));
                }
            }
        }
        std::filesystem::copy_file(build + "fonts/font01.bf", tree.file("data/fonts/font01.bf"));
        tree.start();
        // The images go under the user directory, where transferred files are kept, and not into
        // the game tree. Their sizes are those of the 640x480 boxes.
        const std::string multidata = std::string(cfile_user_dir()) + "data/multidata/";
        std::filesystem::create_directories(multidata);
        flat_picture(multidata + "portrait.pcx", 160, 120, "#c08020");
        flat_picture(multidata + "insignia.pcx", 128, 128, "#2080c0");

        const int res = GetParam();
        gltest::start_window(res == GR_1024 ? 1024 : 640, res == GR_1024 ? 768 : 480, res);
        bm_init();
        // Taken once the window is up, so that the saved pointer is the flip in use for this run.
        Real_flip = gr_screen.gf_flip;
        gr_screen.gf_flip = capturing_flip;

        saved_state_.reset(new testutil::SavedNetState());
        // Both players are copied by value before the loop below overwrites them.
        saved_players_ = {Players[0], Players[1]};
        game_mode = GM_MULTIPLAYER;
        for (int i = 0; i < 2; i++) {
            Players[i] = player();
            Players[i].squad_bitmap = -1;
            net_players[i] = net_player();
            // Each net player points at its entry in Players, so the names and image files set
            // below are reached through pilot.
            net_players[i].pilot = &Players[i];
            net_players[i].reliable_socket = -1;
        }
        std::strcpy(Players[0].callsign, "Host");
        std::strcpy(Players[1].callsign, "Finch");
        std::strcpy(Players[1].pilot_image, "portrait.pcx");
        std::strcpy(Players[1].squad_image, "insignia.pcx");
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[1].flags = NPF_CONNECTED;
        local_net_player = &net_players[0];
        Player = &Players[0];
    }
    void TearDown() override
    {
        Players[0] = saved_players_[0];
        Players[1] = saved_players_[1];
        saved_state_.reset();
        gr_screen.gf_flip = Real_flip;
        gltest::stop_window();
    }

    // Rows are stored one after another from the top, so the width must match the window opened in
    // SetUp: at 1024 wide, (600, 700) is element 700 * 1024 + 600 = 717400. There is no bounds
    // check.
    gltest::rgb at(int base_x, int base_y) const
    {
        const int w = GetParam() == GR_1024 ? 1024 : 640;
        return Captured[(size_t)base_y * (size_t)w + (size_t)base_x];
    }

    testutil::ScopedHome home;
    bmtest::GameTree tree;
    std::unique_ptr<testutil::SavedNetState> saved_state_;
    std::vector<player> saved_players_;
};

TEST_P(PilotInfoGL, TheBackgroundAndTheTransferredImagesAreDrawn)
{
    const bool hi = GetParam() == GR_1024;
    int frames = 0;
    {
        // The popup runs its own loop inside pilot_info_popup_frame, so the close request has to
        // come from within a flip. The inner braces end the hook before the results are checked.
        testutil::FlipHook hook([&frames](int) {
            frames++;
            pilot_info_popup_close();
        });
        pilot_info_popup_frame(1);
    }
    ASSERT_EQ(frames, 1);
    // Stops the test here if nothing was captured, since at() would index an empty vector.
    ASSERT_FALSE(Captured.empty());

    // The image boxes' centres (the images are centred in them).
    const int pilot[2] = {hi ? 35 + 128 : 22 + 80, hi ? 254 + 96 : 159 + 60};
    // With the offsets added, the squad centre is (86, 363) at the low resolution and (137, 581)
    // at the high one. Sampling the centre works even where the box is larger than the picture.
    const int squad[2] = {hi ? 35 + 102 : 22 + 64, hi ? 479 + 102 : 299 + 64};
    // These match the colours passed to flat_picture. Their red values, 192 and 32, lie far
    // further apart than the tolerance of 8, so swapped images would fail.
    const gltest::rgb orange{0xc0, 0x80, 0x20};
    const gltest::rgb blue{0x20, 0x80, 0xc0};
    gltest::rgb got = at(pilot[0], pilot[1]);
    EXPECT_TRUE(gltest::near(got, orange, 8)) << got.r << " " << got.g << " " << got.b;
    got = at(squad[0], squad[1]);
    EXPECT_TRUE(gltest::near(got, blue, 8)) << got.r << " " << got.g << " " << got.b;

    // A spot of the background away from every box, text and button.
    const std::string background =
        std::string(TEST_BINARY_DIR) + "/data/interface/" + (hi ? "2_PilotInfo.pcx" : "PilotInfo.pcx");
    const int spot[2] = {hi ? 600 : 380, hi ? 700 : 440};
    // The expected colour comes from the file through ImageMagick, independently of the game's own
    // loader. Using the same coordinates for both relies on the background being drawn unscaled
    // from the top left corner.
    const gltest::rgb want = picture_pixel(background, spot[0], spot[1]);
    got = at(spot[0], spot[1]);
    EXPECT_TRUE(gltest::near(got, want, 8))
        << got.r << " " << got.g << " " << got.b << " want " << want.r << " " << want.g << " " << want.b;
    EXPECT_EQ(pilot_info_popup_active(), 0);
}

INSTANTIATE_TEST_SUITE_P(Resolutions, PilotInfoGL, ::testing::Values(GR_640, GR_1024),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             // The suffix names the resolution in the test's name; GoogleTest
                             // requires these suffixes to be unique within the suite.
                             return std::string(param_info.param == GR_1024 ? "Hi" : "Lo");
                         });

}  // namespace
