// Set-up of the headless toolkit tests: SDL's dummy video at 640x480 with
// events pushed into its queue, the keyboard and mouse modules, one
// millisecond clock the test drives (the timer and the game clock's ticker
// move together), the recording renderer, and frames run through the
// window's own input step.
#ifndef TEST_UI_UI_FIXTURE_H
#define TEST_UI_UI_FIXTURE_H

#include "ui/ui.h"
#include "ui/ui_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cfile/cfile_internal.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "osapi/osapi.h"
#include "support/recording_renderer.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

namespace uitest {

// One frame of scripted input. The pointer moves first, then the button
// events are queued in the order down, up; key is pushed as a press and a
// release. dt_ms passes before the frame.
struct Input {
    int x = -1, y = -1;  // -1: the pointer stays
    bool down = false;   // left button goes down
    bool up = false;     // left button goes up
    SDLKey key = SDLK_UNKNOWN;
    int dt_ms = 10;
    // Modifier keys held during the frame (without their own key presses,
    // which would take the frame's key).
    bool shift = false, alt = false, ctrl = false;
    // A key that only goes down, and one that only comes up, this frame.
    SDLKey press_key = SDLK_UNKNOWN;
    SDLKey release_key = SDLK_UNKNOWN;
};

inline Input at(int x, int y, int dt = 10)
{
    Input in;
    in.x = x;
    in.y = y;
    in.dt_ms = dt;
    return in;
}
inline Input press_at(int x, int y, int dt = 10)
{
    Input in = at(x, y, dt);
    in.down = true;
    return in;
}
inline Input release_at(int x, int y, int dt = 10)
{
    Input in = at(x, y, dt);
    in.up = true;
    return in;
}
inline Input click_at(int x, int y, int dt = 10)
{
    Input in = at(x, y, dt);
    in.down = in.up = true;
    return in;
}
inline Input key_in(SDLKey key, int dt = 10)
{
    Input in;
    in.key = key;
    in.dt_ms = dt;
    return in;
}
inline Input wait(int dt)
{
    Input in;
    in.dt_ms = dt;
    return in;
}

// The frames of a drag as a hand makes it: over (ax, ay), the button down
// there and held a frame, halfway, over (bx, by), the button up there and a
// last frame over it.
inline std::vector<Input> drag_frames(int ax, int ay, int bx, int by)
{
    return {at(ax, ay), press_at(ax, ay), at(ax, ay), at((ax + bx) / 2, (ay + by) / 2),
            at(bx, by), release_at(bx, by), at(bx, by)};
}
// The frames of a click without moving: over, down, held, up, over.
inline std::vector<Input> click_frames(int x, int y)
{
    return {at(x, y), press_at(x, y), at(x, y), release_at(x, y), at(x, y)};
}

// The key that types c without a modifier: lower-case letters, digits, the
// space and ".,`/"; SDLK_UNKNOWN for any other.
inline SDLKey key_of(char c)
{
    if (c >= 'a' && c <= 'z') {
        return (SDLKey)(SDLK_a + (c - 'a'));
    }
    if (c >= '0' && c <= '9') {
        return (SDLKey)(SDLK_0 + (c - '0'));
    }
    switch (c) {
    case ' ': return SDLK_SPACE;
    case '.': return SDLK_PERIOD;
    case ',': return SDLK_COMMA;
    case '`': return SDLK_BACKQUOTE;
    case '/': return SDLK_SLASH;
    default: return SDLK_UNKNOWN;
    }
}

// Puts the bundled interface font into the game tree at game_root, where
// UI_WINDOW::create finds it.
inline void copy_bundled_font(const std::string &game_root)
{
    std::filesystem::create_directories(game_root + "/data/fonts");
    std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/fonts/font01.bf",
                               game_root + "/data/fonts/font01.bf",
                               std::filesystem::copy_options::overwrite_existing);
}

// Writes a w x h picture of one colour as an 8-bit palette PCX (what the
// interface art is) at path; false when ImageMagick fails.
inline bool make_flat_pcx(const std::string &path, int w, int h, const std::string &colour)
{
    testutil::ChildResult r = testutil::run_program(
        "/usr/bin/convert", {"-size", std::to_string(w) + "x" + std::to_string(h), "xc:" + colour, "+dither", "-colors",
                             "8", "-type", "Palette", "PCX:" + path});
    return r.exit_status == 0;
}

// The input and drawing set-up of one test; frames through a window. With
// own_files, the file layer is started on a game tree of its own holding the
// interface font; otherwise the test's fixture provides the files.
class UiHarness {
public:
    explicit UiHarness(bool own_files = true) : own_files_(own_files)
    {
        if (own_files_) {
            char cwd[4096];
            if (getcwd(cwd, sizeof(cwd))) {
                old_cwd_ = cwd;
            }
            unsetenv("CV2_DATA_ROOT");
            cfile_set_user_dir(nullptr);
            cfile_set_program_dir(nullptr);
            copy_bundled_font(tree_.path() + "/game");
            const std::string exe = tree_.path() + "/game/cv2.exe";
            files_ok_ = cfile_init(exe.c_str()) == 0;
        }
        font_close();
        saved_screen_ = gr_screen;
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
        if (own_files_) {
            // Bitmaps an earlier test read came from other files: the
            // screens read their art from this tree.
            bm_init();
        }
        key_close();
        key_init();
        mouse_close();
        mouse_init();
        ui_mouse_inited = 0;
        timestamp_set_ticker(now_);
        clock_.set((uint32_t)now_);
    }
    ~UiHarness()
    {
        key_close();
        mouse_close();
        ui_mouse_inited = 0;
        font_close();
        gr_screen = saved_screen_;
        if (own_files_) {
            cfile_exit();
            if (!old_cwd_.empty() && chdir(old_cwd_.c_str()) != 0) {
                ADD_FAILURE() << "cannot return to " << old_cwd_;
            }
        }
    }
    UiHarness(const UiHarness &) = delete;
    UiHarness &operator=(const UiHarness &) = delete;

    bool ok() const { return video_.ok() && files_ok_; }

    // The game tree of an own-files harness ("<root>/data/...").
    std::string game_root() const { return tree_.path() + "/game"; }
    // Restarts the file layer, so that files written since are found.
    void rescan()
    {
        cfile_exit();
        const std::string exe = game_root() + "/cv2.exe";
        files_ok_ = cfile_init(exe.c_str()) == 0;
    }

    // Moves the clock, queues the input and runs the window's input step.
    // Returns the key left over.
    int frame(UI_WINDOW &wnd, const Input &in)
    {
        queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LALT] = in.alt;
        key_down_state[KEY_LCTRL] = in.ctrl;
        const int left = wnd.process();
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LALT] = key_down_state[KEY_LCTRL] = 0;
        return left;
    }

    // The clock and the input of a frame, without running it.
    void queue(const Input &in)
    {
        now_ += in.dt_ms;
        clock_.set((uint32_t)now_);
        timestamp_set_ticker(now_);
        if (in.x >= 0 && in.y >= 0) {
            SDL_WarpMouse((Uint16)in.x, (Uint16)in.y);
        }
        if (in.down) {
            testutil::push_mouse_button(SDL_BUTTON_LEFT, true);
        }
        if (in.up) {
            testutil::push_mouse_button(SDL_BUTTON_LEFT, false);
        }
        if (in.key != SDLK_UNKNOWN) {
            testutil::push_key(in.key, true);
            testutil::push_key(in.key, false);
        }
        if (in.press_key != SDLK_UNKNOWN) {
            testutil::push_key(in.press_key, true);
        }
        if (in.release_key != SDLK_UNKNOWN) {
            testutil::push_key(in.release_key, false);
        }
    }

    int now() const { return now_; }

private:
    bool own_files_;
    bool files_ok_ = true;
    std::string old_cwd_;
    testutil::ScopedHome home_;
    testutil::TempDir tree_;
    testutil::DummyVideo video_{640, 480};
    testutil::FakeClock clock_{1000};
    screen_info saved_screen_;
    int now_ = 1000;
};

// A text drawn through the renderer's string slot, with the colour that was
// current for it.
struct DrawnText {
    std::string text;
    int r, g, b;
    int x, y;
};

// Runs draw and returns the texts it drew, as the recording renderer logged
// them (the log keeps them too).
inline std::vector<DrawnText> texts_drawn_by(const std::function<void()> &draw)
{
    const size_t first = recording_renderer::calls().size();
    draw();
    std::vector<DrawnText> out;
    for (const drawn_text &t : recording_renderer::texts_since(first)) {
        out.push_back({t.text, t.r, t.g, t.b, t.x, t.y});
    }
    return out;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ui_.ok()) << SDL_GetError(); }
    int frame(UI_WINDOW &wnd, const Input &in) { return ui_.frame(wnd, in); }

    UiHarness ui_;
};

}  // namespace uitest

#endif
