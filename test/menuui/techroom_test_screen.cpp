// The tab screens (tech room, credits, cutscene viewer) as a program of
// their own: the game's own start-up, then the game state named by the
// environment variable TECH_TEST_STATE ("tech", "credits" or "cutscenes"),
// run by the game's state machine until the state is left. The screen-test
// driver runs it under the test display; it reports on standard output:
//   "screen up <state>" once the first frame of the state is drawn,
//   "state <n>" whenever the state changes, and "left" when the program
//   ends because the screen was left for the main menu.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "cutscene/cutscenes.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "playerman/player.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }

    const char *which = getenv("TECH_TEST_STATE");
    int state = GS_STATE_TECH_MENU;
    if (which && !strcmp(which, "credits")) {
        state = GS_STATE_CREDITS;
    } else if (which && !strcmp(which, "cutscenes")) {
        state = GS_STATE_VIEW_CUTSCENES;
    }
    gameseq_set_state(state);

    bool first = true;
    int shown = state;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        if (first) {
            printf("screen up %d\n", state);
            first = false;
        }
        if (now != shown) {
            printf("state %d\n", now);
            shown = now;
        }
        if (now == GS_STATE_MAIN_MENU || now == GS_STATE_QUIT_GAME) {
            printf("left\n");
            break;
        }
    }
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
