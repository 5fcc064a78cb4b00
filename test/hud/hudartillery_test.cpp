// The artillery lock on the HUD: while the player's targeting laser holds an
// artillery target, the targeting pass prints the lock time in light blue at
// the top left, with or without a HUD target and in either view; without a
// lock nothing is printed there.

#include "hud/hudtarget.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "mission/missionparse.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A text as the renderer got it, with the colour current at that moment.
struct printed {
    std::string text;
    int x, y;
    int r, g, b;
};

// The texts drawn since the recorder's log was last cleared.
std::vector<printed> prints()
{
    std::vector<printed> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            out.push_back({c.text, (int)c.args[0], (int)c.args[1], c.colour.red, c.colour.green, c.colour.blue});
        }
    }
    return out;
}

class ArtilleryLockGauge : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        me = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        hostile = world.create_ship("Test Enemy", {0.0f, 0.0f, 200.0f}, nullptr, 1, "Enemy 1");
        ASSERT_GE(me, 0);
        ASSERT_GE(hostile, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        Player->target_is_dying = 0;
        world.set_player_pointers(me);
        game_mode = GM_NORMAL;
        Mission_info.flags = 0;
        hud_config_defaults();
        ai_set_target(Player_ai, -1);
        Player_ai->artillery_objnum = -1;
        Player_ai->artillery_sig = -1;
        Player_ai->artillery_lock_time = 0.0f;
        saved_font_ = Current_font;
        Current_font = &test_font_;
    }
    void TearDown() override
    {
        Current_font = saved_font_;
        recording_renderer::clear();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // One targeting pass in the player's view; the texts printed at (10, 50).
    std::vector<printed> pass(int full)
    {
        recording_renderer::clear();
        r3d_start_frame(0, __FILE__, __LINE__);
        r3d_set_view_matrix(&player_obj->pos, &player_obj->orient, 1.0f);
        hud_show_targeting_gauges(1.0f / 30.0f, full);
        r3d_end_frame(__FILE__, __LINE__);
        std::vector<printed> out;
        for (const printed &p : prints()) {
            if (p.x == 10 && p.y == 50) {
                out.push_back(p);
            }
        }
        return out;
    }

    testworld::TestWorld world;
    int me = -1;
    int hostile = -1;

private:
    font test_font_ = {};
    font *saved_font_ = nullptr;
};

TEST_F(ArtilleryLockGauge, TheLockTimeShowsWhileTheLaserHoldsATarget)
{
    const struct {
        const char *what;
        bool locked;
        float lock_time;
        bool hud_target;
        int full;
    } cases[] = {
        {"no lock", false, 0.0f, false, 1},
        {"no lock, a target", false, 1.5f, true, 1},
        {"lock, no target", true, 0.25f, false, 1},
        {"lock, no target, other view", true, 1.0f, false, 0},
        {"lock on the target", true, 1.75f, true, 1},
        {"lock just started", true, 0.0f, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Player_ai->artillery_objnum = c.locked ? hostile : -1;
        Player_ai->artillery_sig = c.locked ? world.obj(hostile)->signature : -1;
        Player_ai->artillery_lock_time = c.lock_time;
        ai_set_target(Player_ai, c.hud_target ? hostile : -1);
        const std::vector<printed> got = pass(c.full);
        if (!c.locked) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        char want[32];
        snprintf(want, sizeof(want), "%f", c.lock_time);
        EXPECT_EQ(got[0].text, want);
        EXPECT_EQ(got[0].r, 185);
        EXPECT_EQ(got[0].g, 185);
        EXPECT_EQ(got[0].b, 255);
    }
}

// Lasing on, frame after frame: the print follows the growing lock time.
TEST_F(ArtilleryLockGauge, ThePrintFollowsTheLockTimeFrameByFrame)
{
    Player_ai->artillery_objnum = hostile;
    Player_ai->artillery_sig = world.obj(hostile)->signature;
    std::vector<std::string> texts;
    for (int frame = 0; frame < 4; frame++) {
        Player_ai->artillery_lock_time = 0.5f * (float)frame;
        for (const printed &p : pass(1)) {
            texts.push_back(p.text);
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0.000000", "0.500000", "1.000000", "1.500000"}));
    Player_ai->artillery_objnum = -1;
    EXPECT_TRUE(pass(1).empty());
}

}  // namespace
