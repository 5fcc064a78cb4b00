// Set-up of the GUI kit's headless tests: the toolkit tests' harness (dummy
// video at 640x480, scripted input, a test-driven clock, the recording
// renderer) with the bundled font, and a kit root of the test's own that
// runs frames with that input.
#ifndef TEST_LAB_SKINGUI_FIXTURE_H
#define TEST_LAB_SKINGUI_FIXTURE_H

#include "lab/skingui.h"

#include "../ui/ui_fixture.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"

#include <fstream>
#include <string>
#include <vector>

namespace skintest {

using uitest::Input;

// A widget that logs its handler calls as "<name>.<handler>" and answers
// with a chosen result.
class Probe : public GUIObject {
public:
    Probe(const char *probe_name, int x, int y, int w, int h, std::vector<std::string> *log,
          int result = GUI_HANDLED)
        : GUIObject(probe_name, x, y, w, h, 0), log_(log), result_(result)
    {
    }
    int mouse_over(float) override { return note("over"); }
    int mouse_down(float) override { return note("down"); }
    int mouse_up(float) override { return note("up"); }
    int mouse_out(float) override { return note("out"); }
    int modifier_keys(float) override { return note("mods"); }
    int key_press(float) override { return note("key"); }

private:
    int note(const char *what)
    {
        log_->push_back(name + "." + what);
        return result_;
    }
    std::vector<std::string> *log_;
    int result_;
};

class SkinGuiTest : public uitest::UiTest {
protected:
    void SetUp() override
    {
        uitest::UiTest::SetUp();
        font_load_and_select("font01.bf");
        ASSERT_NE(Current_font, nullptr);
        gameseq_init();
    }
    void TearDown() override { gameseq_init(); }

    // One frame of the test root with the input (modifiers held meanwhile).
    int step(const Input &in, bool do_events = true, bool clear_and_flip = false)
    {
        ui_.queue(in);
        key_down_state[KEY_LSHIFT] = in.shift;
        key_down_state[KEY_LALT] = in.alt;
        key_down_state[KEY_LCTRL] = in.ctrl;
        const int result = root_.frame((float)in.dt_ms / 1000.0f, do_events, clear_and_flip);
        key_down_state[KEY_LSHIFT] = key_down_state[KEY_LALT] = key_down_state[KEY_LCTRL] = 0;
        return result;
    }
    // Press and release over (x, y) in two frames, after a frame of moving there.
    void click(int x, int y)
    {
        step(uitest::at(x, y));
        step(uitest::press_at(x, y));
        step(uitest::release_at(x, y));
    }
    GUIScreen *new_screen(const char *screen_name = "Test")
    {
        return root_.add_screen(new GUIScreen(screen_name));
    }
    // Writes the table into the game tree and reads it into the test root.
    void read_table(const std::string &text, const char *file = "interface.tbl")
    {
        std::filesystem::create_directories(ui_.game_root() + "/data/tables");
        std::ofstream(ui_.game_root() + "/data/tables/" + file) << text;
        ui_.rescan();
        gui_parse_interface_table(&root_, file);
    }
    // Events posted since the last call; the queue is emptied.
    std::vector<int> take_events()
    {
        std::vector<int> out;
        const gameseq_level *lv = gameseq_get_level(0);
        for (int i = lv->head; i != lv->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(lv->events[i]);
        }
        gameseq_init();
        return out;
    }
    static int text_w(const char *text)
    {
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, text);
        return w;
    }
    static int text_h(const char *text)
    {
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, text);
        return h;
    }

    GUIRoot root_;
    std::vector<std::string> log_;
};

}  // namespace skintest

#endif
