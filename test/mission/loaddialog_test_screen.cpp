// The mission load dialog as a program of its own: the game's start-up,
// then the dialog run by the game's state machine on the bundled missions.
// The screen-test driver runs it under the test display; it reports on
// standard output:
//   "item height <h>" and "screen up" once the first frame is
//   drawn,
//   "chosen <mission>" (or "chosen none") when the dialog posts its event
//   (the program ends there instead of starting the mission), "left".

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "graphics/font.h"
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
    Current_mission_filename[0] = 0;
    gameseq_set_state(GS_STATE_LOAD_MISSION_MENU);
    bool first = true;
    for (;;) {
        if (gameseq_get_pending_event_count() > 0) {
            // Ok, a double-click or Enter names the chosen mission; Cancel
            // and Escape leave the name empty.
            printf("chosen %s\n", Current_mission_filename[0] ? Current_mission_filename : "none");
            break;
        }
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        gameseq_process_events();
        if (first) {
            printf("item height %d\n", gr_get_font_height());
            printf("screen up\n");
            first = false;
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
