// Our options screen in a real window: from the main hall F2 opens it; the
// brightness keys write "GammaD3D" into the user's settings file (a virtual
// display has no gamma ramps, and that is no error); each of the Detail
// tab's preset buttons moves all eight level bars to its values in the
// screenshot; Accept returns to the hall.
// Dragging the music slider changes the hall's music as OpenAL's wave output
// records it. At both interface resolutions the on and off buttons carry
// their own labels, the pressed one in a colour of its own with its label
// still readable, and the screen's "Off" and "On" labels beside them, like
// the volume sliders' labels, lie on no button.

#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "support/screen_driver.h"
#include "support/test_util.h"
#include "support/wave_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

// Level bar colours of our art (tools/uiart).
const gltest::rgb DOT_LIT = {0x46, 0xc8, 0xd2};
const gltest::rgb DOT_UNLIT = {0x2c, 0x40, 0x58};

// The Detail tab's eight level bars at 640x480: the left edge and top of
// each (five dots 20 pixels apart) and the setting it shows.
struct DetailBar {
    int x, y;
    int detail_levels::*value;
};
const DetailBar DETAIL_BARS[8] = {
    {21, 71, &detail_levels::model_detail_distance}, {21, 119, &detail_levels::nebula_detail},
    {21, 166, &detail_levels::effects_detail},       {21, 212, &detail_levels::particle_amount},
    {21, 260, &detail_levels::debris_amount},        {21, 307, &detail_levels::shield_effects},
    {21, 354, &detail_levels::star_count},           {518, 212, &detail_levels::lighting},
};
// The preset buttons' centres (Low to Very High).
const int PRESET_BUTTON_X = 625;
const int PRESET_BUTTON_Y[DETAIL_NUM_PRESETS] = {84, 104, 122, 141};

class RealWindowOptions : public screentest::ScreenTest {
protected:
    void start(bool wave_output = false)
    {
        screentest::Options opt;
        opt.res = 0;
        opt.program = screentest::test_program("mainhall_test_screen");
        if (wave_output) {
            wave_.apply(opt);
        }
        start_screen(opt, "state GS_STATE_MAIN_MENU");
    }
    // A click at a 640x480 position, held over one frame.
    void click_base(int x, int y)
    {
        screen_->move_base(x, y);
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
        screen_->screenshot();
    }
    std::string settings()
    {
        const std::string path = screen_->user_folder() + "/cv2_core.ini";
        return testutil::read_file(path);
    }
    // Polls the settings file until it holds the text.
    bool wait_for_settings(const std::string &text, int timeout_s = 10)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
        while (settings().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || !screen_->running()) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Whether every level bar of the shot shows the preset's value (dots up
    // to it lit, the rest unlit); what differs goes to why.
    bool bars_show(const gltest::tga_image &shot, const detail_levels &preset, std::string *why) const
    {
        std::ostringstream out;
        for (int bar = 0; bar < 8; bar++) {
            const DetailBar &b = DETAIL_BARS[bar];
            for (int dot = 0; dot < 5; dot++) {
                const int x = screen_->base_to_window(b.x + 20 * dot + 10);
                const int y = screen_->base_to_window(b.y + 8);
                const gltest::rgb want = dot <= preset.*b.value ? DOT_LIT : DOT_UNLIT;
                if (!gltest::near(shot.at(x, y), want, 12)) {
                    out << "bar " << bar << " dot " << dot << "; ";
                }
            }
        }
        *why = out.str();
        return why->empty();
    }

    // The level of the hall's music (our 196 Hz track) over the next second
    // of sound the program writes; -1 when it writes none within 20 s.
    double music_level_of_next_second()
    {
        const size_t from = wave_.count();
        const size_t to = from + screentest::WaveOutput::RATE;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (wave_.count() < to) {
            if (std::chrono::steady_clock::now() > end || !screen_->running()) {
                return -1.0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return wave_.tone_level(196.0, from, to);
    }
    // The music's level, second after second, until pred accepts it (a
    // stream's volume reaches what it plays within its next buffers) or
    // timeout_s of sound have been measured; the last level measured.
    double music_level_once(const std::function<bool(double)> &pred, int timeout_s = 10)
    {
        double level = -1.0;
        for (int second = 0; second < timeout_s; second++) {
            level = music_level_of_next_second();
            if (level < 0.0 || pred(level)) {
                break;
            }
        }
        return level;
    }

    screentest::WaveOutput wave_;
};

TEST_F(RealWindowOptions, BrightnessPresetsAndBackToTheHall)
{
    start();
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    screen_->move_base(320, 470);

    screen_->key("period");
    screen_->key("period");
    EXPECT_TRUE(wait_for_settings("GammaD3D=1.10\n")) << settings();
    screen_->key("comma");
    EXPECT_TRUE(wait_for_settings("GammaD3D=1.05\n")) << settings();
    EXPECT_TRUE(screen_->running()) << screen_->report();

    // The Detail tab: each preset moves every bar to its own value.
    click_base(200, 15);
    for (int preset : {0, 3, 1, 2}) {
        SCOPED_TRACE(preset);
        click_base(PRESET_BUTTON_X, PRESET_BUTTON_Y[preset]);
        std::string why;
        EXPECT_TRUE(screen_->wait_for_shot(
            [&](const gltest::tga_image &shot) { return bars_show(shot, Detail_presets[preset], &why); }, 10))
            << why << screen_->report();
    }

    // The hall's line from the start is there already: wait for a new one.
    const int halls = screen_->count_in_output("state GS_STATE_MAIN_MENU");
    click_base(600, 450);
    EXPECT_TRUE(screen_->wait_for_output_count("state GS_STATE_MAIN_MENU", halls + 1, 30)) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_MAIN_MENU"), 2);
}

// The music slider: ten dots of 19 pixels from (31, 174). Dragged to its
// first dot the hall's music (its 196 Hz tone; the hall's ambient sounds
// play on) falls silent; to its last, it plays louder than at the start.
TEST_F(RealWindowOptions, TheMusicSliderChangesTheMusicHeard)
{
    start(true);
    if (IsSkipped()) {
        return;
    }
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    screen_->move_base(320, 470);
    const double at_start = music_level_once([](double level) { return level > 300.0; });
    ASSERT_GT(at_start, 300.0) << "the hall's music is heard";

    auto drag = [&](int from_dot, int to_dot) {
        const int y = 174 + 8;
        screen_->move_base(31 + from_dot * 19 + 9, y);
        screen_->mouse_down();
        screen_->screenshot();
        for (int dot : {(from_dot + to_dot) / 2, to_dot}) {
            screen_->move_base(31 + dot * 19 + 9, y);
            screen_->screenshot();
        }
        screen_->mouse_up();
        screen_->screenshot();
        screen_->move_base(320, 470);
    };
    drag(5, 0);
    const double silenced = music_level_once([&](double level) { return level < at_start / 10; });
    EXPECT_LT(silenced, at_start / 10) << "at the first dot (start " << at_start << ")";
    drag(0, 9);
    const double full = music_level_once([&](double level) { return level > at_start * 1.2; });
    EXPECT_GT(full, at_start * 1.2) << "at the last dot (start " << at_start << ")";
    EXPECT_TRUE(screen_->running()) << screen_->report();
}

// An on and off pair of the Options tab in the base coordinates of each
// interface resolution: the Off and On buttons (x, y, w, h) and where the
// screen prints its "Off" and "On" labels.
struct OnOffPair {
    const char *name;
    int off[2][4], on[2][4];
    int off_label[2][2], on_label[2][2];
};
const OnOffPair ON_OFF_PAIRS[] = {
    {"Briefing Voice", {{51, 74, 28, 20}, {81, 118, 48, 32}}, {{106, 74, 28, 20}, {170, 118, 48, 32}},
     {{20, 81}, {32, 130}}, {{83, 81}, {134, 130}}},
    {"Mouse", {{51, 266, 28, 20}, {81, 425, 48, 32}}, {{106, 266, 28, 20}, {170, 425, 48, 32}},
     {{20, 273}, {32, 437}}, {{83, 273}, {134, 437}}},
};

// The volume sliders' labels above their bars, where the screen prints them
// (x, y per resolution), and the room their ink takes (w, h in base pixels):
// beside each lies its slider's minus button.
struct SliderLabel {
    const char *text;
    int at[2][2];
    int w, h;
};
const SliderLabel SLIDER_LABELS[] = {{"Effects", {{20, 130}, {33, 209}}, 36, 10},
                                     {"Music", {{20, 165}, {33, 264}}, 30, 10},
                                     {"Voice", {{20, 199}, {33, 319}}, 28, 10}};

int luminance(const gltest::rgb &c) { return (c.r + c.g + c.b) / 3; }

// The pixels of a base-resolution rectangle in the window.
std::vector<gltest::rgb> pixels_of(const gltest::tga_image &shot, const screentest::Driver &screen, const int r[4],
                                   int inset = 0)
{
    std::vector<gltest::rgb> out;
    const int x0 = screen.base_to_window(r[0] + inset), y0 = screen.base_to_window(r[1] + inset);
    const int x1 = screen.base_to_window(r[0] + r[2] - inset), y1 = screen.base_to_window(r[1] + r[3] - inset);
    for (int y = std::max(0, y0); y < std::min(shot.height, y1); y++) {
        for (int x = std::max(0, x0); x < std::min(shot.width, x1); x++) {
            out.push_back(shot.at(x, y));
        }
    }
    return out;
}

// A button's face as the window shows it: its colour (the median of each
// channel inside its border) and how many of its pixels are its label, well
// lighter than the face.
struct Face {
    gltest::rgb colour;
    int label_pixels = 0;
    bool red() const { return colour.r > colour.g + 50 && colour.r > colour.b + 50; }
    bool blue() const { return colour.b > colour.r + 30; }
};
Face face_of(const gltest::tga_image &shot, const screentest::Driver &screen, const int r[4])
{
    std::vector<gltest::rgb> px = pixels_of(shot, screen, r, 3);
    Face f;
    if (px.empty()) {
        return f;
    }
    auto median = [&](int gltest::rgb::*c) {
        std::vector<int> v;
        for (const gltest::rgb &p : px) {
            v.push_back(p.*c);
        }
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    f.colour = {median(&gltest::rgb::r), median(&gltest::rgb::g), median(&gltest::rgb::b)};
    for (const gltest::rgb &p : px) {
        f.label_pixels += luminance(p) > luminance(f.colour) + 80 ? 1 : 0;
    }
    return f;
}

class RealWindowOptionsLayout : public screentest::ScreenTestOf<::testing::TestWithParam<int>> {
protected:
    // What differs from a pair shown with the given button pressed.
    std::string pair_faults(const gltest::tga_image &shot, const OnOffPair &p, bool on_pressed) const
    {
        const int res = GetParam();
        std::ostringstream out;
        const Face off = face_of(shot, *screen_, p.off[res]), on = face_of(shot, *screen_, p.on[res]);
        const Face &pressed = on_pressed ? on : off, &released = on_pressed ? off : on;
        if (!pressed.red()) {
            out << p.name << ": the pressed button is not red; ";
        }
        if (!released.blue()) {
            out << p.name << ": the other button is not blue; ";
        }
        // A label of some strokes on each face (the 640x480 art is drawn
        // scaled up: more window pixels to its label).
        const int enough = res ? 25 : 30;
        if (off.label_pixels < enough || on.label_pixels < enough) {
            out << p.name << ": label pixels on Off " << off.label_pixels << ", on On " << on.label_pixels << "; ";
        }
        // The screen's own labels: seen in the room before their buttons,
        // and no pixel there has either face's colour.
        const struct {
            const char *what;
            const int *at;
            const int *button;
        } labels[] = {{"Off", p.off_label[res], p.off[res]}, {"On", p.on_label[res], p.on[res]}};
        for (const auto &l : labels) {
            const int room[4] = {l.at[0], l.at[1], l.button[0] - l.at[0] - 1, res ? 12 : 10};
            const std::vector<gltest::rgb> px_room = pixels_of(shot, *screen_, room);
            std::vector<int> lum;
            for (const gltest::rgb &px : px_room) {
                lum.push_back(luminance(px));
            }
            if (lum.empty()) {
                continue;
            }
            std::nth_element(lum.begin(), lum.begin() + lum.size() / 2, lum.end());
            const int ground = lum[lum.size() / 2];
            int ink = 0, face = 0;
            for (const gltest::rgb &px : px_room) {
                ink += luminance(px) > ground + 40 ? 1 : 0;
                face += (gltest::near(px, off.colour, 16) || gltest::near(px, on.colour, 16)) ? 1 : 0;
            }
            if (ink < 10) {
                out << p.name << ": the screen's \"" << l.what << "\" label is not seen (" << ink << "); ";
            }
            if (face > 0) {
                out << p.name << ": " << face << " pixels of a button under the screen's \"" << l.what << "\" label; ";
            }
        }
        return out.str();
    }
    // The volume labels that a button's face (the colour of the released
    // button given) covers.
    std::string covered_slider_labels(const gltest::tga_image &shot, const gltest::rgb &face) const
    {
        const int res = GetParam();
        std::ostringstream out;
        for (const SliderLabel &l : SLIDER_LABELS) {
            const int room[4] = {l.at[res][0], l.at[res][1], l.w, l.h};
            int covered = 0;
            for (const gltest::rgb &px : pixels_of(shot, *screen_, room)) {
                covered += gltest::near(px, face, 16) ? 1 : 0;
            }
            if (covered > 0) {
                out << covered << " pixels of a button under \"" << l.text << "\"; ";
            }
        }
        return out.str();
    }
};

TEST_P(RealWindowOptionsLayout, OnAndOffButtonsCarryTheirLabelsAndThePressedOneStandsOut)
{
    screentest::Options opt;
    opt.res = GetParam();
    opt.program = screentest::test_program("mainhall_test_screen");
    if (!start_screen(opt, "state GS_STATE_MAIN_MENU")) {
        return;
    }
    screen_->key("F2");
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
    screen_->move_base(320, opt.res ? 600 : 375);

    // A new pilot hears briefing voices and flies without the mouse.
    std::string why;
    EXPECT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            why = pair_faults(shot, ON_OFF_PAIRS[0], true) + pair_faults(shot, ON_OFF_PAIRS[1], false) +
                  covered_slider_labels(shot, face_of(shot, *screen_, ON_OFF_PAIRS[0].off[opt.res]).colour);
            return why.empty();
        },
        10))
        << why;

    // Off pressed: the voices' pair shows it.
    const int *off = ON_OFF_PAIRS[0].off[opt.res];
    screen_->move_base(off[0] + off[2] / 2, off[1] + off[3] / 2);
    screen_->mouse_down();
    screen_->screenshot();
    screen_->mouse_up();
    // A frame sees the release over the button before the pointer leaves:
    // a release and a move seen in the same frame would be no click.
    screen_->screenshot();
    screen_->move_base(320, opt.res ? 600 : 375);
    EXPECT_TRUE(screen_->wait_for_shot(
        [&](const gltest::tga_image &shot) {
            why = pair_faults(shot, ON_OFF_PAIRS[0], false);
            return why.empty();
        },
        10))
        << why;
}

INSTANTIATE_TEST_SUITE_P(RealWindowBothResolutions, RealWindowOptionsLayout, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &param_info) {
                             return param_info.param ? "1024x768" : "640x480";
                         });

}  // namespace
