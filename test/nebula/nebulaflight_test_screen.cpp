// The bundled mission "nw-freighter" flown in the built game, for a look at
// its full nebula: the mission is started as the ready room starts it, its
// briefing committed at once, and after three seconds of flight the
// picture is written as "screenshots/nebula.tga" in the user folder. It
// reports on standard output "screen up" once the first frame is drawn,
// "flying" when the flight starts, "shot" once the picture is written, and
// "left" before it ends.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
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
    Player->auto_advance = 0;
    strcpy(Current_mission_filename, "nw-freighter");
    gameseq_post_event(GS_EVENT_START_GAME);

    bool first = true, committed = false, flying = false;
    int flight_frames = 0;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_CMD_BRIEF) {
            gameseq_post_event(GS_EVENT_START_BRIEFING);
        } else if (now == GS_STATE_BRIEFING && !committed) {
            committed = true;
            loadout_commit();
        } else if (now == GS_STATE_GAME_PLAY) {
            if (!flying) {
                flying = true;
                printf("flying\n");
            }
            // A screenshot is of the frame the next flip finishes: one more
            // frame is flown before the picture is there.
            if (f2fl(mission_time) > 3.0f) {
                if (flight_frames == 0) {
                    gr_screen.gf_screenshot("nebula");
                } else {
                    printf("shot\n");
                    break;
                }
                flight_frames++;
            }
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
