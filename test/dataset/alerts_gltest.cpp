// End to end: the built game started in a window on a damaged copy of the
// bundled data. Each damage ends the program with a fatal error: the window
// must show the error box with the report (the capture equals the same
// report drawn by the game's alert drawer in a window of this test), stay
// until the box is answered, and the program then ends with status 1
// having written the same report to standard error.
//
// The suite has the display to itself: keys go to the focused window.
#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "support/alert_box.h"
#include "support/game_window.h"
#include "support/gl_test_util.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace gamewin;

// The box's frame and its highlighted button face.
const gltest::rgb FRAME = {0x5c, 0x78, 0x96};
const gltest::rgb BUTTON_SELECTED = {0x6e, 0xa0, 0xf0};

enum class Answer { Enter, Escape, ClickAfterHeldEnter };

struct DamageCase {
    const char *name;
    // Damages the linked copy of the bundled data at root.
    std::function<void(const std::string &root)> damage;
    // Plays up to the failure once the window is up (nothing: start-up fails).
    bool through_pilot_screen;
    // The report's text (after its "Error" title line), as a pattern.
    std::function<std::string(const std::string &root)> report;
    // Whether the fonts could be read before the failure.
    bool game_fonts;
    Answer answer;
};

// The game's window as it is now, found by its process (a failure inside
// the renderer's start comes before the caption is set, and the window is
// made again while the renderer starts); empty when none is shown.
std::string game_window(GameProcess &game)
{
    const ToolResult r = xdotool({"search", "--onlyvisible", "--pid", std::to_string(game.pid())});
    std::istringstream lines(r.out);
    std::string id, last;
    while (std::getline(lines, id)) {
        if (!id.empty()) {
            last = id;
        }
    }
    return last;
}

std::vector<gltest::rgb> to_pixels(const Picture &p)
{
    std::vector<gltest::rgb> out((size_t)p.w * (size_t)p.h);
    for (int y = 0; y < p.h; y++) {
        for (int x = 0; x < p.w; x++) {
            const unsigned char *c = p.at(x, y);
            out[(size_t)y * (size_t)p.w + (size_t)x] = {c[0], c[1], c[2]};
        }
    }
    return out;
}

// Captures until the box shows (its frame and button) and two captures
// agree; empty when it never does or the program ends. *window is the
// window it was seen in.
Picture wait_for_box(GameProcess &game, std::string *window, const std::string &path, int seconds)
{
    Picture previous;
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end && game.running()) {
        *window = game_window(game);
        const Picture shot = window->empty() ? Picture() : capture(*window, path);
        if (shot.w == 1024 && shot.h == 768) {
            const std::vector<gltest::rgb> px = to_pixels(shot);
            const bool box = alerttest::find_colour(px, shot.w, shot.h, FRAME).w > 0 &&
                             alerttest::find_colour(px, shot.w, shot.h, BUTTON_SELECTED).w > 0;
            if (box && previous.rgb == shot.rgb) {
                return shot;
            }
            previous = box ? shot : Picture();
        }
        pause_ms(300);
    }
    return Picture();
}

// The same report drawn by the game's drawer in a 1024x768 window of this
// process, with the fonts of the data root when the game had read them.
std::vector<gltest::rgb> reference_box(const std::string &root, bool game_fonts, const std::string &text)
{
    testutil::ScopedHome home;
    setenv("CV2_DATA_ROOT", root.c_str(), 1);
    const fs::path old_cwd = fs::current_path();
    const std::string exe = std::string(TEST_BINARY_DIR) + "/cv2.exe";
    EXPECT_EQ(cfile_init(exe.c_str(), nullptr), 0);
    unsetenv("CV2_DATA_ROOT");
    gltest::start_window(1024, 768, GR_1024, 32);
    // The game has no fonts before it reads them: none an earlier test of
    // this process left may draw the reference.
    font_close();
    bm_init();
    if (game_fonts) {
        font_init();
    }
    const alerttest::Run run =
        alerttest::run_alert("Error", text, {"Exit"}, 0, {testutil::key_press_event(SDLK_RETURN)});
    font_close();
    gltest::stop_window();
    bm_close();
    cfile_exit();
    fs::current_path(old_cwd);
    return run.frames.empty() ? std::vector<gltest::rgb>() : run.frames[0].pixels;
}

void replace_with(const std::string &link, const std::string &contents)
{
    fs::remove(link);
    testutil::write_file(link, contents);
}

// Lets go of a key held down through xdotool when the case ends, also when
// it fails half-way: a key left down stays down for every later test.
class HeldKey {
public:
    explicit HeldKey(const char *key) : key_(key) { xdotool({"keydown", key_}); }
    ~HeldKey() { release(); }
    void release()
    {
        if (key_) {
            xdotool({"keyup", key_});
            key_ = nullptr;
        }
    }

private:
    const char *key_;
};

void run_case(const DamageCase &c)
{
    testutil::TempDir dir;
    const std::string root = linked_data_root(dir.file("root"));
    c.damage(root);
    fs::create_directories(dir.file("home"));
    write_frame_cap(dir.file("home"));
    const std::map<std::string, std::string> env = {
        {"HOME", dir.file("home")},
        {"CV2_DATA_ROOT", root},
        {"SDL_VIDEODRIVER", ""},
        {"ALSOFT_DRIVERS", "null"},
    };
    const std::string log = dir.file("game.log");

    for (int attempt = 0;; attempt++) {
        // The start-up movie has its own test.
        GameProcess game({"-window", "-nograb", "-nomovies"}, env, log);
        std::unique_ptr<HeldKey> enter;
        std::string window;
        if (c.through_pilot_screen) {
            // A new player starts in the call-sign box: a name and Enter make
            // the pilot and take it to the main hall. That Enter is held
            // down: the box must not take its repeats for an answer.
            // Keys typed before the pilot screen has come up are flushed by
            // it, and the screens pass through steady black frames first:
            // the screen's own picture, then the screen settled.
            window = wait_for_window(game, 60);
            ASSERT_FALSE(window.empty()) << "no window: " << game.report();
            double best = 0;
            wait_for_look(game, window, dir.file("pilots.png"), "2_ChoosePilot.pcx", {0, 0, 1024, 768}, 0.8, 60,
                          &best);
            ASSERT_GE(best, 0.8) << "not the pilot screen: " << game.report();
            std::string why;
            ASSERT_FALSE(wait_until_settled(game, window, dir.file("pilots.png"), 60, &why).rgb.empty())
                << why << ": " << game.report();
            xdotool({"windowfocus", "--sync", window});
            xdotool({"type", "--delay", "50", "Tester"});
            pause_ms(300);
            enter = std::make_unique<HeldKey>("Return");
        }

        // Once the report is out the window is the one the box is drawn in
        // (the renderer makes its window twice while it starts).
        const auto report_end = Clock::now() + std::chrono::seconds(60);
        while (game.running() && Clock::now() < report_end &&
               testutil::read_file(log).find("Error\nError: ") == std::string::npos) {
            pause_ms(100);
        }
        const Picture shot = wait_for_box(game, &window, dir.file("box.png"), 60);
        ASSERT_FALSE(shot.rgb.empty()) << "no error box: " << game.report();
        xdotool({"windowfocus", "--sync", window});
        // It waits for the answer.
        pause_ms(c.answer == Answer::ClickAfterHeldEnter ? 1500 : 500);
        ASSERT_TRUE(game.running()) << "the program did not wait for the answer: " << game.report();

        const std::string out = testutil::read_file(log);
        const size_t at = out.find("Error\nError: ");
        ASSERT_NE(at, std::string::npos) << out;
        const std::string text = out.substr(at + strlen("Error\n"));
        EXPECT_TRUE(std::regex_match(text, std::regex(c.report(root)))) << text;
        EXPECT_EQ(out.find("Error\nError: ", at + 1), std::string::npos) << "a second report: " << out;

        switch (c.answer) {
        case Answer::Enter:
            xdotool({"key", "Return"});
            break;
        case Answer::Escape:
            xdotool({"key", "Escape"});
            break;
        case Answer::ClickAfterHeldEnter: {
            enter->release();
            pause_ms(500);
            ASSERT_TRUE(game.running()) << "letting go of the held key answered: " << game.report();
            const alerttest::Box face =
                alerttest::find_colour(to_pixels(shot), shot.w, shot.h, BUTTON_SELECTED);
            click_at(window, face.x + face.w / 2, face.y + face.h / 2);
            break;
        }
        }
        ASSERT_TRUE(game.wait_for_exit(20)) << "the program went on after the answer: " << game.report();
        if (attempt == 0 && leak_checker_crashed(game.report())) {
            continue;
        }
        EXPECT_EQ(game.report().rfind("exit status 1,", 0), 0u) << game.report();

        // The window showed exactly this report in the box.
        const std::vector<gltest::rgb> want = reference_box(root, c.game_fonts, text);
        ASSERT_EQ(want.size(), (size_t)shot.w * (size_t)shot.h);
        const std::vector<gltest::rgb> got = to_pixels(shot);
        size_t same = 0;
        for (size_t i = 0; i < got.size(); i++) {
            same += gltest::near(got[i], want[i], 8);
        }
        EXPECT_GE((double)same / (double)got.size(), 0.999) << "the box differs from the report drawn here";
        break;
    }
}

std::string quoted(const std::string &text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

}  // namespace

TEST(RealWindowAlerts, DamagedDataEndsTheGameWithAnErrorBoxThatWaitsForItsAnswer)
{
    if (!getenv("DISPLAY")) {
        GTEST_SKIP() << "needs an X display";
    }
    if (access(XDOTOOL, X_OK) != 0 || access(IMPORT, X_OK) != 0) {
        GTEST_SKIP() << "needs xdotool and ImageMagick";
    }
    const std::vector<DamageCase> cases = {
        {"the ship table missing",
         [](const std::string &root) { fs::remove(root + "/data/tables/ships.tbl"); }, false,
         [](const std::string &root) {
             return quoted("Error: \"ships.tbl\" not found in the data root's tables folder (" + root +
                           "/data/tables).\n\nFile: code/ship/shipparse.cpp\nLine ") +
                    "[0-9]+\n";
         },
         true, Answer::Enter},
        {"the main hall table cut in half, met on leaving the pilot screen",
         [](const std::string &root) {
             const std::string table = root + "/data/tables/mainhall.tbl";
             const std::string text = testutil::read_file(table);
             replace_with(table, text.substr(0, text.size() / 2));
         },
         true,
         [](const std::string &) {
             return quoted("Error: mainhall.tbl(line ") + "[0-9]+:\nError: [^\n]+\n+" +
                    quoted("File: code/parse/parselo.cpp\nLine ") + "[0-9]+\n";
         },
         true, Answer::ClickAfterHeldEnter},
        {"the web pointer missing, met while the renderer starts, before any font",
         [](const std::string &root) { fs::remove(root + "/data/interface/cursorweb.ani"); }, false,
         [](const std::string &) {
             return quoted("Error: \nWeb cursor bitmap not found.") + "[^]*" +
                    quoted("\n\nFile: code/graphics/2d.cpp\nLine ") + "[0-9]+\n";
         },
         false, Answer::Escape},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        run_case(c);
    }
}
