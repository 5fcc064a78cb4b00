// The common frame of the loadout screens: the group is set up once and
// released only when the game leaves it (a table of state changes through
// the game's own leave step), the scroll helpers, the turning model's angle
// over the frames and its eye through the recording renderer, and the
// release of everything the group loaded.
#include "shipselect_fixture.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "math/vecmat.h"

#include <cmath>
#include "missionui/missionscreencommon_internal.h"
#include "missionui/missionshipchoice_internal.h"

using namespace shipseltest;

namespace {

class CommonFrameTest : public ShipSelectTest {};

TEST_F(CommonFrameTest, TheGroupIsSetUpOnceAndReleasedOnlyWhenLeft)
{
    open_screen();
    ASSERT_EQ(Common_select_inited, 1);
    const int icon = Common_wing_icons[0];
    ASSERT_GE(icon, 0);
    EXPECT_EQ(Common_wing_icons[1], icon + 1);
    // A second set-up (another screen of the group entered) changes nothing:
    // the slots the player changed stay.
    Cur_wing_slots[2].ship_class = MALLARD;
    common_select_init();
    EXPECT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
    EXPECT_EQ(Common_wing_icons[0], icon);

    struct Case {
        int from, to;
        bool released;
    };
    const Case cases[] = {
        {GS_STATE_SHIP_SELECT, GS_STATE_BRIEFING, false},
        {GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT, false},
        {GS_STATE_SHIP_SELECT, GS_STATE_OPTIONS_MENU, false},
        {GS_STATE_SHIP_SELECT, GS_STATE_HOTKEY_SCREEN, false},
        {GS_STATE_SHIP_SELECT, GS_STATE_MULTI_MISSION_SYNC, false},
        {GS_STATE_BRIEFING, GS_STATE_SHIP_SELECT, false},
        {GS_STATE_WEAPON_SELECT, GS_STATE_OPTIONS_MENU, false},
        {GS_STATE_WEAPON_SELECT, GS_STATE_BRIEFING, false},
        {GS_STATE_SHIP_SELECT, GS_STATE_GAME_PLAY, true},
        {GS_STATE_BRIEFING, GS_STATE_GAME_PLAY, true},
        {GS_STATE_WEAPON_SELECT, GS_STATE_BARRACKS_MENU, true},
        {GS_STATE_SHIP_SELECT, GS_STATE_TECH_MENU, true},
    };
    for (const Case &c : cases) {
        if (!Common_select_inited) {
            open_screen();
        }
        game_leave_state(c.from, c.to);
        const std::string name = std::string(gameseq_state_names[c.from]) + " -> " + gameseq_state_names[c.to];
        if (c.released) {
            EXPECT_EQ(Common_select_inited, 0) << name;
            EXPECT_EQ(Cur_wing_slots, nullptr) << name;
            EXPECT_EQ(Cur_ship_pool, nullptr) << name;
            EXPECT_EQ(Common_wing_icons[0], -1) << name;
            EXPECT_EQ(Ship_select_open, 0) << name;
            EXPECT_EQ(bm_get_info(icon, nullptr, nullptr), -1) << name << ": wing icons released";
            screen_open_ = false;
        } else {
            EXPECT_EQ(Common_select_inited, 1) << name;
            EXPECT_NE(Cur_wing_slots, nullptr) << name;
        }
    }
}

TEST_F(CommonFrameTest, ScrollHelpers)
{
    struct Case {
        int top, rows, visible;
        int down_result, top_after_down;
        int up_result, top_after_up;
    };
    const Case cases[] = {
        {0, 3, 4, 0, 0, 0, 0},  // fewer rows than visible: neither way
        {0, 4, 4, 0, 0, 0, 0},  // exactly visible
        {0, 5, 4, 1, 1, 0, 0},  // one row hidden: down once, up not at the top
        {1, 5, 4, 0, 1, 1, 0},  // at the bottom
        {3, 9, 4, 1, 4, 1, 2},
    };
    for (const Case &c : cases) {
        int top = c.top;
        EXPECT_EQ(common_scroll_down(&top, c.rows, c.visible), c.down_result) << c.top << "/" << c.rows;
        EXPECT_EQ(top, c.top_after_down);
        top = c.top;
        EXPECT_EQ(common_scroll_up(&top, c.rows, c.visible), c.up_result) << c.top << "/" << c.rows;
        EXPECT_EQ(top, c.top_after_up);
    }
}

TEST_F(CommonFrameTest, TheTurningModelAdvancesWithTheFrameTimeAndPlacesItsEye)
{
    const int model = model_load("mallard.tof");
    ASSERT_GE(model, 0);
    const float radius = model_get_polymodel(model)->radius;
    ASSERT_GT(radius, 0.0f);
    const float saved_frametime = flFrametime;

    // A quarter turn per 0.5 s frame with a 2 s period; past a full turn
    // the angle wraps.
    float angle = 0.0f;
    flFrametime = 0.5f;
    const float pi = 3.14159265f;
    const float expected[] = {pi / 2, pi, 3 * pi / 2, 2 * pi, pi / 2};
    for (float want : expected) {
        recording_renderer::clear();
        common_render_rotating_model(model, 10, 20, 200, 100, &angle, nullptr, 1.0f, 2.0f, 0, 1);
        EXPECT_NEAR(angle, want, 1e-3f);
    }

    // Without an eye: 1.5 radii in front of the model, looking along +z.
    recording_renderer::clear();
    common_render_rotating_model(model, 10, 20, 200, 100, &angle, nullptr, 1.0f, 2.0f, 0, 1);
    const recorded_call *view = recording_renderer::last("gf_set_view");
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->args[0], 0.0, 1e-4);
    EXPECT_NEAR(view->args[1], 0.0, 1e-4);
    EXPECT_NEAR(view->args[2], -1.5 * radius, 1e-3);
    EXPECT_NEAR(view->args[11], 1.0, 1e-4) << "forward row along +z";
    const recorded_call *clip = recording_renderer::last("gf_set_clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->args[0], 10);
    EXPECT_EQ(clip->args[3], 100);

    // With an eye: exactly there.
    const vec3d eye = {1.0f, 2.0f, -40.0f};
    recording_renderer::clear();
    common_render_rotating_model(model, 10, 20, 200, 100, &angle, &eye, 1.0f, 2.0f, 0, 1);
    view = recording_renderer::last("gf_set_view");
    ASSERT_NE(view, nullptr);
    EXPECT_NEAR(view->args[2], -40.0, 1e-4);
    EXPECT_NEAR(view->args[1], 2.0, 1e-4);

    // "-nohtl" leaves the renderer's matrices alone.
    Cmdline_nohtl = 1;
    recording_renderer::clear();
    common_render_rotating_model(model, 10, 20, 200, 100, &angle, &eye, 1.0f, 2.0f, 0, 1);
    EXPECT_EQ(recording_renderer::count("gf_set_view"), 0);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
    Cmdline_nohtl = 0;
    flFrametime = saved_frametime;
}

TEST_F(CommonFrameTest, ModelIconsFaceByTheirKindAndLookFromTheCloseUpPosition)
{
    const int model = model_load("mallard.tof");
    ASSERT_GE(model, 0);
    ship_class_info &k = Ship_classes[KESTREL];
    k.closeup_position = {0.0f, 1.0f, -25.0f};
    struct Case {
        const char *name;
        uint flags;
        float speed;
        bool with_class;
        vec3d forward;  // where the model's forward axis points
    };
    const Case cases[] = {
        {"a fighter is seen from above", SCF_FIGHTER, 75.0f, true, {0.0f, 1.0f, 0.0f}},
        {"a ship that moves faces right", 0, 10.0f, true, {1.0f, 0.0f, 0.0f}},
        {"cargo faces right", SCF_CARGO, 0.0f, true, {1.0f, 0.0f, 0.0f}},
        {"a still ship faces away", 0, 0.0f, true, {0.0f, 0.0f, -1.0f}},
        {"without a class: left", 0, 0.0f, false, {-1.0f, 0.0f, 0.0f}},
    };
    for (const Case &c : cases) {
        k.flags = c.flags;
        k.max_velocity = {0.0f, 0.0f, c.speed};
        recording_renderer::clear();
        common_render_model_icon(model, MRF_UNLIT, 0.4f, 20, 30, 32, 28, c.with_class ? &k : nullptr, 1);
        const recorded_call *inst = recording_renderer::last("gf_start_instance");
        ASSERT_NE(inst, nullptr) << c.name;
        // The first instance is the model's own frame; its forward row.
        const recorded_call *first = nullptr;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_start_instance") {
                first = &call;
                break;
            }
        }
        ASSERT_NE(first, nullptr);
        EXPECT_NEAR(std::fabs(first->args[9]), std::fabs(c.forward.x), 1e-3) << c.name;
        EXPECT_NEAR(std::fabs(first->args[10]), std::fabs(c.forward.y), 1e-3) << c.name;
        EXPECT_NEAR(first->args[11], c.forward.z, 1e-3) << c.name;
        if (c.forward.x != 0.0f) {
            EXPECT_NEAR(first->args[9], c.forward.x, 1e-3) << c.name;
        }
        if (c.with_class) {
            const recorded_call *view = recording_renderer::last("gf_set_view");
            ASSERT_NE(view, nullptr);
            EXPECT_NEAR(view->args[1], 1.0, 1e-4) << c.name;
            EXPECT_NEAR(view->args[2], -25.0, 1e-4) << c.name;
        }
        EXPECT_GT(recording_renderer::count("gf_reset_clip"), 0) << c.name;
    }
}

}  // namespace
