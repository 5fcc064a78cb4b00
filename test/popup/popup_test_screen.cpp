// A test screen for the modal popup and the help overlay as a program of
// its own: the game's own start-up, then a flat background under a window.
// "p" opens a popup with three choices over it; F1 toggles the main hall's
// help overlay; Escape ends the program. The screen-test driver runs it
// under the test display; it reports on standard output:
//   "screen up <resolution index>" once the first frame is drawn,
//   "popup open" just before a popup opens, "choice <n>" when it returns,
//   "overlay <0 or 1>" when F1 toggled the overlay.
// The screen stands in the main hall's game state, so that F1 reaches the
// game's own help handler.

#include "ui/ui.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "graphics/grscreencap.h"
#include "io/key.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"

#include <cstdio>

namespace {

// The background the popup and the overlay are drawn over.
const int BACK_R = 90, BACK_G = 40, BACK_B = 110;

UI_WINDOW Window;

// While a popup is up the game leaves every key to it, the Print Screen key
// among them: this flip takes the screenshot then, before the frame is
// shown, so that the driver sees the popup.
void (*Game_flip)() = nullptr;
void flip_with_popup_screenshots()
{
    const int presses = key_down_count(KEY_PRINT_SCRN);
    if (popup_active() && presses > 0 && gr_screen.gf_screenshot) {
        gr_save_next_screenshot();
    }
    Game_flip();
}

void draw_screen(int res)
{
    gr_screen.gf_clear();
    gr_set_color(BACK_R, BACK_G, BACK_B);
    gr_draw_rect(0, 0, res ? 1024 : 640, res ? 768 : 480, true);
    Window.draw();
    help_overlay_maybe_blit(HELP_MAIN);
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
    gameseq_set_state(GS_STATE_MAIN_MENU);
    help_overlay_set_state(HELP_MAIN, 0);
    int overlay_on = 0;
    Game_flip = gr_screen.gf_flip;
    gr_screen.gf_flip = flip_with_popup_screenshots;

    bool first = true;
    bool quit = false;
    while (!quit) {
        game_set_frametime(GS_STATE_MAIN_MENU);
        const int key = Window.process();
        bool open_popup = false;
        switch (key & KEY_MASK) {
        case KEY_ESC:
            quit = true;
            break;
        case KEY_P:
            open_popup = true;
            break;
        default:
            break;
        }

        if ((help_overlay_active(HELP_MAIN) ? 1 : 0) != overlay_on) {
            overlay_on = !overlay_on;
            printf("overlay %d\n", overlay_on);
        }

        draw_screen(res);
        gr_flip();
        if (first) {
            printf("screen up %d\n", res);
            first = false;
        }
        if (open_popup) {
            // The popup keeps a copy of the screen drawn last and draws over it.
            draw_screen(res);
            printf("popup open\n");
            const int choice = popup(0, 3, "&Alpha", "&Bravo", "&Charlie", "Pick one of\nthe three choices");
            printf("choice %d\n", choice);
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
