// The lab over a flight, headless: our campaign's "nw-depot" flown by the
// mission runner through the whole flight frame, then the game's own state
// changes from there on: the lab pushed over the flight, drawing the frozen
// scene behind its toolbars (without "Render options"), and its "Exit"
// returning to the flight, which goes on.
#include "support/mission_runner.h"

#include "camera/camera.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "lab/lab_internal.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "support/recording_renderer.h"
#include "support/sdl_input.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using missionrunner::MissionRunner;

class LabOverFlight : public ::testing::Test {
protected:
    void SetUp() override
    {
        lab_reset_state();
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        runner.use_bundled_data();
        ASSERT_TRUE(runner.start("nw-depot.cv2", 1)) << runner.report_text();
        runner.set_full_frames(true);
        runner.step(30);
    }
    void TearDown() override
    {
        lab_reset_state();
        // The real passes ran the game's frame clock on the real timer.
        last_frame_time = 0;
        subtitles_close();
        mission_goals_level_close();
        Num_mission_events = 0;
        Num_goals = 0;
        input_.reset();
    }
    // One pass of the main loop, with the pointer at (x, y) and the left
    // button pressed or released first when asked.
    void pass(int x, int y, bool down = false, bool up = false)
    {
        SDL_WarpMouse((Uint16)x, (Uint16)y);
        if (down) {
            testutil::push_mouse_button(SDL_BUTTON_LEFT, true);
        }
        if (up) {
            testutil::push_mouse_button(SDL_BUTTON_LEFT, false);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        os_poll();
        gameseq_process_events();
    }
    void click(const GUIObject *o)
    {
        ASSERT_NE(o, nullptr);
        const int x = (o->rect.x1 + o->rect.x2) / 2, y = (o->rect.y1 + o->rect.y2) / 2;
        pass(x, y);
        pass(x, y, true);
        pass(x, y, false, true);
    }
    static std::vector<std::string> toolbar_buttons()
    {
        std::vector<std::string> names;
        for (GUIObject *o = Lab_screen ? Lab_screen->first_object() : nullptr; o; o = o->next_sibling()) {
            if (o->name == "Toolbar") {
                for (GUIObject *b = o->first_child(); b; b = b->next_sibling()) {
                    names.insert(names.begin(), b->name);
                }
            }
        }
        return names;
    }
    static GUIObject *toolbar_button(const char *name)
    {
        for (GUIObject *o = Lab_screen ? Lab_screen->first_object() : nullptr; o; o = o->next_sibling()) {
            for (GUIObject *b = o->first_child(); b; b = b->next_sibling()) {
                if (b->name == name) {
                    return b;
                }
            }
        }
        return nullptr;
    }

    std::unique_ptr<missionrunner::FlightInput> input_;
    MissionRunner runner;
};

TEST_F(LabOverFlight, TheLabDrawsTheFrozenSceneWithoutRenderOptionsAndExitReturnsToTheFlight)
{
    ASSERT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    const int player = OBJ_INDEX(player_obj);
    // From here the game's own state changes run.
    gameseq_set_dispatch(nullptr);
    gameseq_post_event(GS_EVENT_LAB);
    pass(600, 400);
    ASSERT_EQ(gameseq_get_state(), GS_STATE_LAB);
    ASSERT_NE(Lab_screen, nullptr);
    EXPECT_TRUE(Lab_from_mission);
    EXPECT_EQ(toolbar_buttons(),
              (std::vector<std::string>{"Ship classes", "Class Description", "Class options", "Class variables", "Exit"}));

    // The scene is drawn from the flight's eye, and nothing of the lab's
    // own view; the flight stands still.
    const fix frozen_at = mission_time;
    const vec3d player_at = obj_array[player].pos;
    recording_renderer::clear();
    pass(600, 400);
    const recorded_call *view = recording_renderer::last("gf_set_view");
    ASSERT_NE(view, nullptr);
    vec3d eye;
    matrix eye_orient;
    game_compute_view_eye(&eye, &eye_orient);
    ASSERT_GE(view->args.size(), 3u);
    EXPECT_FLOAT_EQ((float)view->args[0], eye.x);
    EXPECT_FLOAT_EQ((float)view->args[1], eye.y);
    EXPECT_FLOAT_EQ((float)view->args[2], eye.z);
    // The sky's bitmaps.
    EXPECT_GT(recording_renderer::count("gf_textured_polygon"), 0);
    EXPECT_EQ(Lab_model, -1);
    for (const recorded_call &c : recording_renderer::calls()) {
        EXPECT_NE(c.text, "Viewer off");
    }
    for (int i = 0; i < 10; i++) {
        pass(600, 400);
    }
    EXPECT_EQ(mission_time, frozen_at);
    EXPECT_EQ(obj_array[player].pos.z, player_at.z);

    // "Exit": the flight again, and it goes on.
    click(toolbar_button("Exit"));
    pass(600, 400);
    EXPECT_EQ(gameseq_get_state(), GS_STATE_GAME_PLAY);
    EXPECT_EQ(Lab_screen, nullptr);
    for (int i = 0; i < 10; i++) {
        pass(600, 400);
    }
    EXPECT_GT(mission_time, frozen_at);
}

}  // namespace
