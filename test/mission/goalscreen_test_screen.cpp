// The objectives screen as a program of its own: the game's start-up, our
// bundled mission "sm-picket" loaded, then the objectives screen run by the
// game's state machine. The screen-test driver runs it under the test
// display; it reports on standard output:
//   "screen up" once the first frame is drawn,
//   "lines <n>" for the display's line count,
//   "scroll <n>" whenever the scroll offset changes,
//   "exit asked" when the screen asks to go back (then it ends), "left".

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"
#include "mission/missionparse.h"
#include "playerman/player.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>

namespace {

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    game_mode = GM_NORMAL;
    strcpy(Current_mission_filename, "sm-picket");
    if (!game_start_mission()) {
        printf("mission failed\n");
        return 1;
    }
    // Opened on its own, the screen has no state below it to go back to:
    // the event it posts on leaving is reported instead of handled.
    gameseq_set_state(GS_STATE_SHOW_GOALS);
    bool first = true;
    int scroll = 0;
    for (;;) {
        if (gameseq_get_pending_event_count() > 0) {
            printf("exit asked\n");
            break;
        }
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        gameseq_process_events();
        if (first) {
            printf("lines %d\n", Goal_display.num_lines);
            printf("screen up\n");
            first = false;
        }
        if (goal_screen_scroll_offset() != scroll) {
            scroll = goal_screen_scroll_offset();
            printf("scroll %d\n", scroll);
        }
    }
    printf("left\n");
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
