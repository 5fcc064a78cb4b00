// A test screen of the dialog toolkit as a program of its own: the game's
// own start-up, then one screen built like every real screen (a window over
// a full-screen background, buttons on mask hot spots, interface sounds on
// hover) until Escape or the Quit button. The screen-test driver runs it
// under the test display; it reports on standard output:
//   "screen up <resolution index>" once the first frame is drawn,
//   "pressed <button>" on each press of a button,
//   "double <button>" on each double click.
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

UI_WINDOW Window;
UI_BUTTON Button_gadgets[NUM_BUTTONS];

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
