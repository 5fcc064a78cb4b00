// The chat box drawn by the real OpenGL renderer on its bundled art, at both
// interface resolutions: its background where its layout puts it and
// nothing beside it, its buttons' normal frames, the lines in their
// authors' colours, and the big layout reaching down the screen.
#include "network/chatbox.h"
#include "network/chatbox_internal.h"

#include "bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "network/multi.h"
#include "playerman/player.h"
#include "support/chatbox_art.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The art generator's normal button frame.
const gltest::rgb BUTTON_NORMAL = {60, 90, 140};

class ChatboxScreen : public ::testing::Test {
protected:
    void TearDown() override
    {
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
    }

    void start(int res)
    {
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
        for (int i = 0; i < 2; i++) {
            net_players[i] = net_player();
            net_players[i].flags = NPF_CONNECTED;
            net_players[i].pilot = &pilots_[i];
        }
        strcpy(pilots_[0].callsign, "Wren");
        strcpy(pilots_[1].callsign, "Tarn");
        net_players[0].flags |= NPF_SERVER | NPF_HOST;
        local_net_player = &net_players[0];
    }

    bmtest::GameTree tree_;
    bool started_ = false;
    player pilots_[2];
};

TEST_F(ChatboxScreen, TheBoxShowsItsArtAndLinesWhereItsLayoutSays)
{
    struct Case {
        int res;
        int w;
        int bg_x;           // the small background's left edge
        int bottom_small;   // a row below the small box, inside the big one
        int button_x, button_y;  // inside the scroll-up button
        int text_x, text_y;
    };
    const Case cases[] = {
        {0, 640, 192, 200, 613 + 4, 3 + 4, 214, 13},
        {1, 1024, 308, 300, 981 + 6, 5 + 6, 333, 22},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.res ? "1024x768" : "640x480");
        start(c.res);
        ASSERT_EQ(chatbox_open(CHATBOX_LAYOUT_SCREENS), 0);
        chatbox_add_line("MMMMMMMMMMMMMMMM", 1, 0);

        std::vector<gltest::rgb> px = gltest::draw_on_black([]() { chatbox_draw(); });
        const int w = c.w;
        EXPECT_GT(gltest::brightness(gltest::pixel_at(px, w, c.bg_x + 3, 40)), 30) << "the background";
        EXPECT_EQ(gltest::brightness(gltest::pixel_at(px, w, c.bg_x - 20, 40)), 0) << "nothing left of it";
        EXPECT_EQ(gltest::brightness(gltest::pixel_at(px, w, c.bg_x + 40, c.bottom_small)), 0)
            << "nothing below the small box";
        EXPECT_TRUE(gltest::near(gltest::pixel_at(px, w, c.button_x, c.button_y), BUTTON_NORMAL, 8));
        // Player 1's line is white.
        const int white = gltest::count_in(px, w, c.text_x, c.text_y, 120, 10, [](const gltest::rgb &p) {
            return p.r > 200 && p.g > 200 && p.b > 200;
        });
        EXPECT_GT(white, 20);

        chatbox_grow();
        px = gltest::draw_on_black([]() { chatbox_draw(); });
        EXPECT_GT(gltest::brightness(gltest::pixel_at(px, w, c.bg_x + 3, c.bottom_small)), 30)
            << "the big background reaches down";

        chatbox_destroy();
        gltest::stop_window();
        started_ = false;
        cfile_exit();
    }
}

}  // namespace
