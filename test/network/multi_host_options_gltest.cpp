// The host options screen drawn by the real OpenGL renderer on its bundled
// art at both interface resolutions: its background, the chosen button of
// each group in its pressed frame and the others not, the skill bar lit to
// the game's skill level, and the chat box over the top right.
#include "network/multiui.h"

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "support/chatbox_art.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The art generator's frame colours: normal and pressed.
const gltest::rgb BUTTON_NORMAL = {60, 90, 140};
const gltest::rgb BUTTON_PRESSED = {200, 50, 50};

void no_flip() {}

class HostOptionsScreen : public ::testing::Test {
protected:
    void TearDown() override
    {
        multi_host_options_close();
        chatbox_destroy();
        if (started_) {
            gltest::stop_window();
        }
        for (net_player &np : net_players) {
            np = net_player();
        }
        local_net_player = nullptr;
        netgame = netgame_info();
        game_mode = GM_NORMAL;
        game_skill_level = saved_skill_;
    }

    void start(int res)
    {
        const std::string from = std::string(TEST_BINARY_DIR) + "/data/interface";
        std::filesystem::create_directories(tree_.game() + "/data/interface");
        testutil::copy_prefixed_files(from, tree_.game() + "/data/interface",
                                      {"MultiHost", "2_MultiHost", "MH_", "2_MH_"});
        testutil::copy_chatbox_art(tree_.game());
        tree_.copy_built({"fonts"});
        tree_.start();
        if (res) {
            gltest::start_window(1024, 768, 1);
        } else {
            gltest::start_window(640, 480, 0);
        }
        started_ = true;
        bm_init();
        game_mode = GM_MULTIPLAYER;
        net_players[0] = net_player();
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        net_players[0].pilot = &pilot_;
        strcpy(pilot_.callsign, "Wren");
        local_net_player = &net_players[0];
    }

    // One frame of the screen, read back before the flip would show it.
    std::vector<gltest::rgb> screen_frame()
    {
        return gltest::draw_on_black([]() {
            void (*flip)() = gr_screen.gf_flip;
            gr_screen.gf_flip = no_flip;
            multi_host_options_do();
            gr_screen.gf_flip = flip;
        });
    }

    bmtest::GameTree tree_;
    bool started_ = false;
    player pilot_;
    int saved_skill_ = game_skill_level;
};

TEST_F(HostOptionsScreen, TheChosenButtonsShowPressedOverTheBackground)
{
    struct Case {
        int res;
        int w;
        int any_x, any_y;        // inside the AI orders "Any" button (the choice)
        int host_x, host_y;      // inside the AI orders "Host" button
        int off_x, off_y;        // inside the voice "Off" button (the choice)
        int skill_x, skill_y;    // inside the skill bar's fourth dot
        int last_x;              // inside the skill bar's fifth dot
        int chat_x, chat_y;      // inside the chat box's background
    };
    const Case cases[] = {
        {0, 640, 3 + 10, 196 + 8, 3 + 10, 214 + 8, 598 + 10, 158 + 10, 237 + 3 * 36 + 18, 454 + 7, 237 + 4 * 36 + 18,
         192 + 3, 40},
        {1, 1024, 5 + 14, 314 + 12, 5 + 14, 341 + 12, 957 + 14, 253 + 18, 379 + 3 * 60 + 30, 727 + 11,
         379 + 4 * 60 + 30, 308 + 3, 40},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.res ? "1024x768" : "640x480");
        start(c.res);
        ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
        netgame.options.flags |= 0x4;  // voice off
        game_skill_level = 3;
        multi_host_options_init();
        ASSERT_GE(multi_host_options_background(), 0);

        const std::vector<gltest::rgb> px = screen_frame();
        const int w = c.w;
        EXPECT_TRUE(gltest::near(gltest::pixel_at(px, w, c.any_x, c.any_y), BUTTON_PRESSED, 12)) << "the choice";
        EXPECT_TRUE(gltest::near(gltest::pixel_at(px, w, c.host_x, c.host_y), BUTTON_NORMAL, 12)) << "another";
        EXPECT_TRUE(gltest::near(gltest::pixel_at(px, w, c.off_x, c.off_y), BUTTON_PRESSED, 12)) << "voice off";
        const int lit = gltest::brightness(gltest::pixel_at(px, w, c.skill_x, c.skill_y));
        const int unlit = gltest::brightness(gltest::pixel_at(px, w, c.last_x, c.skill_y));
        EXPECT_GT(lit, unlit + 60) << "the bar lit up to the skill level";
        EXPECT_GT(gltest::brightness(gltest::pixel_at(px, w, c.chat_x, c.chat_y)), 30) << "the chat box";

        multi_host_options_close();
        chatbox_destroy();
        gltest::stop_window();
        started_ = false;
        cfile_exit();
    }
}

}  // namespace
