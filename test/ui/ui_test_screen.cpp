// A test screen of the dialog toolkit as a program of its own: the game's
// own start-up, then one screen built like every real screen (a window over
// a full-screen background, buttons on mask hot spots, interface sounds on
// hover) with one of each value gadget (list box, input box, slider, check
// box, dot slider), until Escape or the Quit button. The screen-test driver
// runs it under the test display; it reports on standard output:
//   "screen up <resolution index>" once the first frame is drawn,
//   "list line <pixels>" before that: the list box's line height,
//   "pressed <button>" on each press of a button,
//   "double <button>" on each double click,
//   "current <item>" and "chosen <item>" from the list box,
//   "text <text>" when the input box changed, "entered <text>" on Enter,
//   "slider <value>" when the slider's value changed, "moved <value>" from
//   its moved callback,
//   "checked <0 or 1>" when the check box toggled,
//   "level <level>" when the dot slider's level changed.
// The art comes from the generator's description test/data/ui/uitest.ui;
// the tables below are written from it by hand, so a mismatch shows up as a
// missed click.

#include "ui/ui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "io/key.h"

#include <cstdio>

namespace {

const char *const Backgrounds[2] = {"UITest", "2_UITest"};
const char *const Masks[2] = {"UITest-m", "2_UITest-m"};

struct ScreenButton {
    const char *label;
    const char *bitmap[2];
    int x[2], y[2];
    int hotspot;
    int frames;  // frames to load: 3 loads 1 and 2 (screen buttons), 4 all
};

const ScreenButton Buttons[] = {
    {"Play", {"UIT_Play", "2_UIT_Play"}, {40, 64}, {100, 160}, 1, 3},
    {"Quit", {"UIT_Quit", "2_UIT_Quit"}, {40, 64}, {160, 256}, 2, 3},
    {"Popup", {"UIT_Pop", "2_UIT_Pop"}, {300, 480}, {100, 160}, 3, 4},
};
const int NUM_BUTTONS = (int)(sizeof(Buttons) / sizeof(Buttons[0]));

// The value gadgets, per resolution.
struct GadgetPlaces {
    int list_x, list_y, list_w, list_h;
    int input_x, input_y, input_w;
    int slider_x, slider_y, slider_w, slider_h;
    const char *slider_bitmap;
    int check_x, check_y;
    int dots_x, dots_y, dot_w;
    const char *dots_bitmap, *less_bitmap, *more_bitmap;
    int less_x, more_x;
};

const GadgetPlaces Places[2] = {
    {460, 160, 140, 100, 40, 220, 200, 250, 160, 15, 120, "slider", 40, 300, 40, 360, 20, "UIT_Dots", "UIT_Less",
     "UIT_More", 10, 250},
    {736, 256, 224, 160, 64, 352, 320, 400, 256, 30, 192, "2_slider", 64, 480, 64, 576, 32, "2_UIT_Dots",
     "2_UIT_Less", "2_UIT_More", 16, 400},
};
const int DOTS_SPOT = 10, LESS_SPOT = 11, MORE_SPOT = 12;
const int DOT_LEVELS = 10;
const int SLIDER_MAX = 10;
const int INPUT_LIMIT = 20;

char List_texts[12][16] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                           "Golf",  "Hotel", "India",   "Juliet", "Kilo", "Lima"};
char *List_items[12];

UI_WINDOW Window;
UI_BUTTON Button_gadgets[NUM_BUTTONS];
UI_LISTBOX List_box;
UI_INPUTBOX Input_box;
UI_SLIDER2 Slider;
UI_CHECKBOX Check_box;
UI_DOT_SLIDER_NEW Dot_slider;

void slider_moved()
{
    printf("moved %d\n", Slider.get_current_position());
}

int screen_main(const char *cmdline)
{
    if (!parse_cmdline(cmdline)) {
        return 1;
    }
    game_init();
    setvbuf(stdout, nullptr, _IOLBF, 0);

    const int res = gr_screen.res;
    Window.create(0, 0, res ? 1024 : 640, res ? 768 : 480, 0);
    Window.set_mask_bmap(Masks[res]);
    const int background = bm_load(Backgrounds[res]);
    for (int i = 0; i < NUM_BUTTONS; i++) {
        const ScreenButton &b = Buttons[i];
        UI_BUTTON &g = Button_gadgets[i];
        g.create(&Window, "", b.x[res], b.y[res], 60, 30, 0, 1);
        g.set_bmaps(b.bitmap[res], b.frames, b.frames == 4 ? 0 : 1);
        g.link_hotspot(b.hotspot);
        g.set_highlight_action([] { gamesnd_play_highlight_sound(); });
    }

    const GadgetPlaces &p = Places[res];
    for (int i = 0; i < 12; i++) {
        List_items[i] = List_texts[i];
    }
    List_box.create(&Window, p.list_x, p.list_y, p.list_w, p.list_h, 12, List_items);
    printf("list line %d\n", List_box.line_height);
    // Unused keys (Escape above all) stay for the screen.
    Input_box.create(&Window, p.input_x, p.input_y, p.input_w, INPUT_LIMIT, "",
                     INPUTBOX_PASS_KEYS | INPUTBOX_EAT_USED_KEYS);
    Slider.create(&Window, p.slider_x, p.slider_y, p.slider_w, p.slider_h, SLIDER_MAX, p.slider_bitmap, nullptr,
                  nullptr, slider_moved);
    Check_box.create(&Window, "Check", p.check_x, p.check_y, 0);
    Dot_slider.create(&Window, p.dots_x, p.dots_y, DOT_LEVELS, p.dots_bitmap, DOTS_SPOT, p.less_bitmap, LESS_SPOT,
                      p.less_x, p.dots_y, p.more_bitmap, MORE_SPOT, p.more_x, p.dots_y, p.dot_w);
    int last_current = List_box.current();
    int last_slider = Slider.get_current_position();
    int last_level = Dot_slider.level;

    bool first = true;
    bool quit = false;
    while (!quit) {
        game_set_frametime(GS_STATE_MAIN_MENU);
        const int key = Window.process();
        if ((key & KEY_MASK) == KEY_ESC) {
            quit = true;
        }
        for (int i = 0; i < NUM_BUTTONS; i++) {
            if (Button_gadgets[i].pressed()) {
                printf("pressed %s\n", Buttons[i].label);
                if (i == 1) {
                    quit = true;
                }
            }
            if (Button_gadgets[i].double_clicked()) {
                printf("double %s\n", Buttons[i].label);
            }
        }
        if (List_box.current() != last_current) {
            last_current = List_box.current();
            printf("current %d\n", last_current);
        }
        if (List_box.selected() >= 0) {
            printf("chosen %d\n", List_box.selected());
        }
        if (Input_box.changed() || Input_box.pressed()) {
            char text[INPUT_LIMIT + 1];
            Input_box.get_text(text);
            printf("%s %s\n", Input_box.pressed() ? "entered" : "text", text);
        }
        if (Slider.get_current_position() != last_slider) {
            last_slider = Slider.get_current_position();
            printf("slider %d\n", last_slider);
        }
        if (Check_box.changed()) {
            printf("checked %d\n", Check_box.checked());
        }
        if (Dot_slider.level != last_level) {
            last_level = Dot_slider.level;
            printf("level %d\n", last_level);
        }

        gr_screen.gf_clear();
        if (background >= 0) {
            gr_screen.gf_set_bitmap(background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(0, 0, true);
        }
        Window.draw();
        gr_flip();
        if (first) {
            printf("screen up %d\n", res);
            first = false;
        }
    }

    Window.destroy();
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
