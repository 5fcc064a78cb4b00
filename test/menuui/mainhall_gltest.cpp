// Our main hall in a real window: the main hall test screen (the game's
// start-up with a pilot, then the main hall or the training menu) under the
// test display with the screen-test driver on the bundled data set, at both
// interface resolutions. The deck shows the hall's picture; hovering a
// door opens it in the screenshot (its lit corridor shows) and shows its
// description; the options region enters the options state; the
// exit region asks "Exit Game?" and "Yes" ends the program with status 0.
// On OpenAL's wave output the deck's hum and the menu music are heard.

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Places of the bundled hall in 640x480 pixels (data/art/mainhall.sh).
struct Place {
    int x, y, w, h;
    int cx() const { return x + w / 2; }
    int cy() const { return y + h / 2; }
};
const Place BARRACKS = {40, 150, 90, 190};
const int BARRACKS_DOOR = 1;  // its region's door animation
const Place OPTIONS = {500, 200, 90, 120};
const Place EXIT = {520, 360, 90, 70};
const Place TRAINING_BACK = {60, 380, 140, 50};
const Place TRAINING_HATCH = {30, 40, 100, 60};
const int TOOLTIP_Y = 440;

class RealWindowMainHall : public screentest::ScreenTest {
protected:
    void start(int res, const std::vector<std::string> &args = {}, const std::map<std::string, std::string> &env = {})
    {
        screentest::Options opt;
        opt.res = res;
        opt.program = screentest::test_program("mainhall_test_screen");
        opt.args = args;
        opt.env = env;
        start_screen(opt);
    }
    // A press held over a frame and then released: region menus choose on a
    // release after a frame that saw the button down.
    void click_base(const Place &p)
    {
        screen_->move(win(p.cx()), win(p.cy()));
        screen_->mouse_down();
        screen_->screenshot();
        screen_->mouse_up();
    }
    // A base position of the 640x480 layout in window pixels.
    int win(int v640) const { return v640 * 1024 / 640; }

    // Lit pixels of the description band's text row.
    int band_text(const gltest::tga_image &shot)
    {
        // A picture that never came has no pixels to read.
        if (!shot.ok) {
            return 0;
        }
        int n = 0;
        for (int y = win(TOOLTIP_Y); y < win(TOOLTIP_Y + 14); y++) {
            for (int x = win(150); x < win(490); x++) {
                const gltest::rgb c = shot.at(x, y);
                n += c.r > 200 && c.g > 200 && c.b > 200;
            }
        }
        return n;
    }

    // The hall's picture of the interface resolution as the window shows
    // it (the 640x480 one scaled up).
    gltest::tga_image hall_picture(int res)
    {
        const std::string iface = screentest::bundled_root() + "/data/interface/";
        if (res) {
            return screentest::read_picture(iface + "2_MainHall1.pcx");
        }
        testutil::TempDir dir;
        const std::string scaled = dir.path() + "/hall.png";
        testutil::run_program("/usr/bin/convert", {iface + "MainHall1.pcx", "-resize", "1024x768!", scaled});
        return screentest::read_picture(scaled);
    }

    void hover_opens_the_door(int res)
    {
        const gltest::tga_image hall = hall_picture(res);
        ASSERT_TRUE(hall.ok);
        ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
        screen_->move(win(620), win(10));
        // The door's middle, clear of its frame.
        const int dx = win(BARRACKS.x + 10), dy = win(BARRACKS.y + 20);
        const int dw = win(BARRACKS.w - 20), dh = win(BARRACKS.h - 40);
        // The deck with the barracks door closed, as the picture shows it,
        // no description. The pointer can start over another region, and a
        // shot can come before the game has seen it move: wait for it.
        const bool closed = screen_->wait_for_shot(
            [&](const gltest::tga_image &shot) {
                return screentest::share_like(shot, hall, dx, dy, dw, dh, 24) > 0.9 && band_text(shot) == 0;
            },
            30);
        ASSERT_TRUE(closed) << "band text " << band_text(screen_->last_shot()) << ", like the picture "
                            << screentest::share_like(screen_->last_shot(), hall, dx, dy, dw, dh, 24) << "\n"
                            << screen_->report();

        screen_->move(win(BARRACKS.cx()), win(BARRACKS.cy()));
        // The door opens over frames of the program, which a loaded machine
        // spreads over as long as it likes: the program says when it stands
        // open, and the shots after that must show it.
        ASSERT_TRUE(screen_->wait_for_output("door " + std::to_string(BARRACKS_DOOR) + " open", 300))
            << screen_->report();
        // Open: the leaves have slid away from the lit corridor, which is
        // brighter than the closed door.
        auto brightness = [&](const gltest::tga_image &img) {
            long sum = 0;
            for (int y = dy; y < dy + dh; y++) {
                for (int x = dx; x < dx + dw; x++) {
                    const gltest::rgb c = img.at(x, y);
                    sum += c.r + c.g + c.b;
                }
            }
            return sum / ((long)dw * dh);
        };
        const long closed_brightness = brightness(hall);
        const bool opened = screen_->wait_for_shot(
            [&](const gltest::tga_image &shot) {
                return screentest::share_like(shot, hall, dx, dy, dw, dh, 24) < 0.5 &&
                       brightness(shot) > closed_brightness + 60 && band_text(shot) > 20;
            },
            30);
        EXPECT_TRUE(opened) << "like the picture "
                            << screentest::share_like(screen_->last_shot(), hall, dx, dy, dw, dh, 24) << ", brightness "
                            << brightness(screen_->last_shot()) << " against " << closed_brightness << "\n"
                            << screen_->report();
    }
};

TEST_F(RealWindowMainHall, HighResolutionDoorsOptionsAndExit)
{
    start(1);
    hover_opens_the_door(1);

    click_base(OPTIONS);
    EXPECT_TRUE(screen_->wait_for_output("state GS_STATE_OPTIONS_MENU", 30)) << screen_->report();
}

TEST_F(RealWindowMainHall, LowResolutionDoor)
{
    start(0);
    hover_opens_the_door(0);
}

TEST_F(RealWindowMainHall, ExitAsksAndYesEndsTheProgram)
{
    start(1);
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
    click_base(EXIT);
    ASSERT_TRUE(screen_->wait_for_output("popup up", 30)) << screen_->report();
    screen_->key("y");
    ASSERT_TRUE(screen_->wait_exit(30)) << screen_->report();
    EXPECT_EQ(screen_->exit_status(), 0) << screen_->report();
    EXPECT_EQ(screen_->count_in_output("state GS_STATE_QUIT_GAME"), 1) << screen_->report();
}

TEST_F(RealWindowMainHall, TrainingMenuBackToTheHall)
{
    start(0, {"-training_menu"});
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_TRAINING_MENU", 60)) << screen_->report();
    click_base(TRAINING_BACK);
    EXPECT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 30)) << screen_->report();
}

// The hall's training hatch opens the training menu, whose return region
// leads back.
TEST_F(RealWindowMainHall, TheTrainingHatchOpensTheTrainingMenu)
{
    start(0, {});
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
    for (int tries = 0; tries < 3 && !screen_->wait_for_output("state GS_STATE_TRAINING_MENU", 1); tries++) {
        click_base(TRAINING_HATCH);
        screen_->wait_for_output("state GS_STATE_TRAINING_MENU", 10);
    }
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_TRAINING_MENU", 5)) << screen_->report();
    click_base(TRAINING_BACK);
    EXPECT_TRUE(screen_->wait_for_output_count("state GS_STATE_MAIN_MENU", 2, 30)) << screen_->report();
}

// Signed 16-bit samples of a WAVE file's data chunk (empty when unreadable).
std::vector<int16_t> wave_samples(const std::string &path, int *channels, int *rate)
{
    const std::string bytes = testutil::read_file(path);
    std::vector<int16_t> out;
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) {
        return out;
    }
    auto u16 = [&](size_t at) { return (unsigned)(uint8_t)bytes[at] | (unsigned)(uint8_t)bytes[at + 1] << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = u32(at + 4);
        if (id == "fmt ") {
            if (at + 24 > bytes.size()) {
                break;  // a header still being written
            }
            *channels = (int)u16(at + 10);
            *rate = (int)u32(at + 12);
            bits = (int)u16(at + 22);
        } else if (id == "data") {
            // A writer that did not come back to the header leaves the size
            // unset: the data runs to the end of the file.
            const size_t rest = bytes.size() - at - 8;
            const size_t n = (size == 0 || size > rest) ? rest : size;
            if (bits == 16) {
                out.resize(n / 2);
                std::memcpy(out.data(), bytes.data() + at + 8, out.size() * 2);
            }
            break;
        }
        at += 8 + size + (size & 1);
    }
    return out;
}

// Strength of one frequency in mono-mixed samples (Goertzel), scaled so a
// full-scale sine gives about 1.
double tone_level(const std::vector<int16_t> &s, int channels, int rate, double freq)
{
    const size_t frames = s.size() / (size_t)channels;
    const double w = 2.0 * M_PI * freq / rate;
    double q1 = 0, q2 = 0;
    for (size_t i = 0; i < frames; i++) {
        double v = 0;
        for (int c = 0; c < channels; c++) {
            v += s[i * (size_t)channels + (size_t)c];
        }
        v /= channels * 32768.0;
        const double q0 = 2.0 * std::cos(w) * q1 - q2 + v;
        q2 = q1;
        q1 = q0;
    }
    const double power = q1 * q1 + q2 * q2 - 2.0 * std::cos(w) * q1 * q2;
    return frames ? 2.0 * std::sqrt(power) / (double)frames : 0.0;
}

TEST_F(RealWindowMainHall, TheHumAndTheMusicAreHeard)
{
    testutil::TempDir dir;
    const std::string wav = dir.path() + "/heard.wav";
    const std::string conf = dir.path() + "/alsoft.conf";
    testutil::write_file(conf, "[general]\ndrivers=wave\nsample-type=int16\n[wave]\nfile=" + wav + "\n");
    start(1, {}, {{"ALSOFT_CONF", conf}, {"ALSOFT_DRIVERS", "wave"}});
    ASSERT_TRUE(screen_->wait_for_output("state GS_STATE_MAIN_MENU", 60)) << screen_->report();
    // A few seconds in the hall (until the device has written two seconds
    // of sound), then out through the exit popup.
    screen_->move(win(620), win(10));
    screen_->screenshot();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        int c = 0, r = 0;
        const size_t heard = wave_samples(wav, &c, &r).size();
        if ((c > 0 && r > 0 && heard > (size_t)(2 * r * c)) || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    click_base(EXIT);
    ASSERT_TRUE(screen_->wait_for_output("popup up", 30)) << screen_->report();
    screen_->key("y");
    ASSERT_TRUE(screen_->wait_exit(30)) << screen_->report();

    int channels = 0, rate = 0;
    const std::vector<int16_t> samples = wave_samples(wav, &channels, &rate);
    ASSERT_GT(channels, 0);
    ASSERT_GT(samples.size(), (size_t)(rate * channels)) << "less than a second was heard";
    // The hum's 110 Hz and the hall music's 196 Hz stand well above a tone
    // neither plays.
    const double hum = tone_level(samples, channels, rate, 110.0);
    const double music = tone_level(samples, channels, rate, 196.0);
    const double none = tone_level(samples, channels, rate, 1234.0);
    EXPECT_GT(hum, 4 * none + 1e-4) << hum << " vs " << none;
    EXPECT_GT(music, 4 * none + 1e-4) << music << " vs " << none;
}

}  // namespace
