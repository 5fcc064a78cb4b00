// The OS layer's alerts once a window drawer is installed: how the box is
// answered (keys, clicks, the close request), what each frame is asked to
// show, and when an alert stays on stderr alone. The drawer here is a
// stand-in that places two buttons and feeds one scripted event per frame;
// the real drawer and renderer are tested in popupalert_gltest.cpp.
#include "osapi/osalert.h"

#include "support/sdl_input.h"
#include "support/test_util.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const os_alert_rect BUTTON_RECTS[OS_ALERT_MAX_BUTTONS] = {{100, 100, 80, 30}, {200, 100, 80, 30}, {300, 100, 80, 30}};

std::vector<SDL_Event> Script;
size_t Script_next = 0;
std::vector<os_alert_view> Frames;
std::vector<std::string> Frame_titles;
// The first button's label as each frame had it (the view's texts belong
// to the alert, not to the frame).
std::vector<std::string> Frame_first_buttons;
int Draw_result = 1;
// Raised from inside the drawing, once.
bool Nested_alert = false;

int scripted_draw(const os_alert_view *view, os_alert_rect *rects)
{
    Frames.push_back(*view);
    Frame_titles.push_back(view->title);
    Frame_first_buttons.push_back(view->buttons[0]);
    for (int i = 0; i < view->count; i++) {
        rects[i] = BUTTON_RECTS[i];
    }
    if (Nested_alert) {
        Nested_alert = false;
        os_alert_show("Inner", "raised while drawing", "Exit");
    }
    if (Script_next < Script.size()) {
        SDL_PushEvent(&Script[Script_next++]);
    }
    return Draw_result;
}

SDL_Event key(SDLKey sym, SDLMod mod = KMOD_NONE)
{
    return testutil::key_press_event(sym, mod);
}

SDL_Event button(bool down, int x, int y, int which = SDL_BUTTON_LEFT)
{
    return testutil::mouse_button_event(which, down, x, y);
}

SDL_Event motion(int x, int y)
{
    return testutil::mouse_motion_event(x, y);
}

SDL_Event quit()
{
    return testutil::quit_event();
}

class AlertWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video_.ok()) << SDL_GetError();
        Script.clear();
        Script_next = 0;
        Frames.clear();
        Frame_titles.clear();
        Frame_first_buttons.clear();
        Draw_result = 1;
        Nested_alert = false;
        os_alert_set_window(scripted_draw);
    }
    void TearDown() override { os_alert_set_window(nullptr); }

    testutil::DummyVideo video_;
};

const char *const QUESTION_BUTTONS[] = {"OK", "Quit"};

}  // namespace

TEST_F(AlertWindowTest, AQuestionIsAnsweredByKeysAndClicks)
{
    // Buttons 0 "OK" and 1 "Quit"; Escape and the close request give the
    // safe choice 1.
    const int in0x = 120, in1x = 220, iny = 110, outx = 50;
    struct Case {
        const char *name;
        std::vector<SDL_Event> events;
        int answer;
    } cases[] = {
        {"Enter takes the highlighted first button", {key(SDLK_RETURN)}, 0},
        {"keypad Enter too", {key(SDLK_KP_ENTER)}, 0},
        {"Escape takes the safe choice", {key(SDLK_ESCAPE)}, 1},
        {"Tab moves the highlight on", {key(SDLK_TAB), key(SDLK_RETURN)}, 1},
        {"Shift+Tab moves it back, from the first to the last", {key(SDLK_TAB, KMOD_LSHIFT), key(SDLK_RETURN)}, 1},
        {"Right moves on", {key(SDLK_RIGHT), key(SDLK_RETURN)}, 1},
        {"Down twice comes round to the first", {key(SDLK_DOWN), key(SDLK_DOWN), key(SDLK_RETURN)}, 0},
        {"Left from the first goes to the last", {key(SDLK_LEFT), key(SDLK_RETURN)}, 1},
        {"other keys do nothing", {key(SDLK_a), key(SDLK_SPACE), key(SDLK_RETURN)}, 0},
        {"the pointer over a button highlights it", {motion(in1x, iny), key(SDLK_RETURN)}, 1},
        {"a click on a button takes it", {button(true, in1x, iny), button(false, in1x, iny)}, 1},
        {"a press let go outside takes nothing", {button(true, in0x, iny), button(false, outx, iny),
                                                   key(SDLK_ESCAPE)}, 1},
        {"a press let go over the other button takes nothing",
         {button(true, in0x, iny), button(false, in1x, iny), key(SDLK_ESCAPE)}, 1},
        {"the right button does not click", {button(true, in0x, iny, SDL_BUTTON_RIGHT),
                                             button(false, in0x, iny, SDL_BUTTON_RIGHT), key(SDLK_ESCAPE)}, 1},
        {"closing the window is Escape", {quit()}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Script = c.events;
        Script_next = 0;
        Frames.clear();
        EXPECT_EQ(os_alert_ask("Unknown Command", "continue?", QUESTION_BUTTONS, 2, 1), c.answer);
        EXPECT_EQ(Script_next, Script.size()) << "the alert ended before its input ran out";
        ASSERT_FALSE(Frames.empty());
        EXPECT_EQ(Frames[0].count, 2);
        EXPECT_EQ(Frames[0].selected, 0);
        EXPECT_EQ(Frames[0].pressed, -1);
    }
}

TEST_F(AlertWindowTest, EachFrameShowsTheHighlightAndTheHeldButton)
{
    Script = {key(SDLK_TAB), button(true, 120, 110), button(false, 10, 10), key(SDLK_ESCAPE)};
    EXPECT_EQ(os_alert_ask("Question", "text", QUESTION_BUTTONS, 2, 0), 0);
    ASSERT_EQ(Frames.size(), 4u);
    // Before each event is handled, the frame shows the state of the last.
    EXPECT_EQ(Frames[0].selected, 0);
    EXPECT_EQ(Frames[1].selected, 1);  // Tab
    EXPECT_EQ(Frames[1].pressed, -1);
    EXPECT_EQ(Frames[2].selected, 0);  // pressed on the first
    EXPECT_EQ(Frames[2].pressed, 0);
    EXPECT_EQ(Frames[3].pressed, -1);  // let go outside
    EXPECT_STREQ(Frames[0].title, "Question");
    EXPECT_STREQ(Frames[0].text, "text");
    EXPECT_STREQ(Frames[0].buttons[1], "Quit");
}

TEST_F(AlertWindowTest, APlainAlertHasItsOneButtonAndWaitsForTheAnswer)
{
    struct Case {
        const char *button;
        const char *shown;
    } cases[] = {{"Exit", "Exit"}, {nullptr, "OK"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        Script = {key(SDLK_a), key(SDLK_ESCAPE)};
        Script_next = 0;
        Frames.clear();
        Frame_first_buttons.clear();
        os_alert_show("Error", "the text", c.button);
        EXPECT_EQ(Script_next, 2u);
        ASSERT_FALSE(Frames.empty());
        EXPECT_EQ(Frames[0].count, 1);
        EXPECT_EQ(Frame_first_buttons[0], c.shown);
    }
}

TEST_F(AlertWindowTest, StderrGetsTheSameTextWithTheWindow)
{
    const testutil::ChildResult r = testutil::run_in_child([] {
        Script = {key(SDLK_RETURN)};
        os_alert_show("Error", "Error: bad\n\nFile: code/x.cpp\nLine 3\n", "Exit");
        fprintf(stdout, "frames %zu\n", Frames.size());
    });
    EXPECT_EQ(r.err, "Error\nError: bad\n\nFile: code/x.cpp\nLine 3\n");
    EXPECT_EQ(r.out, "frames 1\n");
}

TEST_F(AlertWindowTest, WhereTheWindowCannotAnswerTheSafeChoiceIsTaken)
{
    // A drawer that cannot draw: one try, then the safe choice.
    Draw_result = 0;
    Script = {key(SDLK_RETURN)};
    EXPECT_EQ(os_alert_ask("Question", "text", QUESTION_BUTTONS, 2, 1), 1);
    EXPECT_EQ(Frames.size(), 1u);

    // An alert raised while one is being drawn goes to stderr alone: the outer
    // one goes on and is answered.
    Draw_result = 1;
    Frames.clear();
    Frame_titles.clear();
    Script = {key(SDLK_TAB), key(SDLK_RETURN)};
    Script_next = 0;
    Nested_alert = true;
    EXPECT_EQ(os_alert_ask("Outer", "text", QUESTION_BUTTONS, 2, 0), 1);
    for (const std::string &title : Frame_titles) {
        EXPECT_EQ(title, "Outer");
    }

    // Another thread's alert does not touch the window.
    Frames.clear();
    std::thread other([] { os_alert_show("Error", "from another thread", "Exit"); });
    other.join();
    EXPECT_TRUE(Frames.empty());

    // Without a drawer nothing is drawn.
    os_alert_set_window(nullptr);
    os_alert_show("Error", "no window", "Exit");
    EXPECT_TRUE(Frames.empty());
}
