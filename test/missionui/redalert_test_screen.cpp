// The red alert of our bundled campaign as a program of its own: the game's
// own start-up, the campaign "Corvessan2" loaded for the pilot and moved on
// to "nw-strike" as the campaign room would, then the game's state machine
// runs the briefing (committed at once), the strike until its red alert,
// the red alert screen of "nw-recall" and, after Continue, the recall. The
// screen-test driver runs it under the test display; it reports on standard
// output:
//   "screen up" once the first frame is drawn,
//   "state <n>" whenever the state changes,
//   "committed" when the strike's briefing has been committed,
//   "flying nw-strike.cv2" two frames into the strike (from then on the
//   player's ship cannot be destroyed),
//   "time compression <factor>" whenever the factor changes in flight,
//   "red alert <mission>" when the red alert screen is up, with
//   "stored <name> <hull>" for each stored wingman,
//   "flying <mission>" two frames into the mission after the red alert,
//   with "ship <name> <hull>" for each ship of Alpha wing present.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

void report_alpha_wing()
{
    for (int i = 0; i < MAX_SHIPS; i++) {
        const ship *shipp = &Ships[i];
        if (shipp->objnum < 0 || strncasecmp(shipp->ship_name, "Alpha ", 6) != 0) {
            continue;
        }
        printf("ship %s %.2f\n", shipp->ship_name, obj_array[shipp->objnum].hull_strength);
    }
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    if (!screenprogram::reach_campaign_mission("Corvessan2", "nw-strike.cv2")) {
        return 1;
    }
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    gameseq_post_event(GS_EVENT_START_GAME);

    int last_state = -1;
    bool first = true, committed = false, alerted = false, reported = false;
    int flown_frames = 0, strike_frames = 0;
    fix compression = time_compression;
    for (;;) {
        // The game's own loop reads the window's events each pass and
        // leaves the frame time to the state's frame: set here as well, the
        // state would get only the moments since, stretched to the frame
        // cap, and the game's clock would lag the real one.
        os_poll();
        const int now = gameseq_process_events();
        if (now != last_state) {
            last_state = now;
            printf("state %d\n", now);
        }
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_BRIEFING && !committed && !alerted) {
            committed = true;
            loadout_commit();
            printf("committed\n");
        }
        if (now == GS_STATE_RED_ALERT && Red_alert_inited && !alerted) {
            alerted = true;
            printf("red alert %s\n", Current_mission_filename);
            for (int i = 0; i < Red_alert_num_slots; i++) {
                printf("stored %s %.2f\n", Red_alert_wingman_status[i].name, Red_alert_wingman_status[i].hull);
            }
        }
        if (now == GS_STATE_GAME_PLAY && !alerted && ++strike_frames == 2) {
            // This program is about the red alert: the idle pilot waiting
            // for the depot's call, and the wingmen whose state it carries,
            // are kept from being shot down on the way (the mission itself
            // does so only once the call comes; a real window's uneven
            // frames lose a wingman now and then).
            for (int i = 0; i < MAX_SHIPS; i++) {
                ship *shipp = &Ships[i];
                if (shipp->objnum >= 0 && strncasecmp(shipp->ship_name, "Alpha ", 6) == 0) {
                    shipp->ship_guardian_threshold = 1;
                }
            }
            printf("flying %s\n", Current_mission_filename);
        }
        if (now == GS_STATE_GAME_PLAY && time_compression != compression) {
            compression = time_compression;
            printf("time compression %.2f\n", f2fl(compression));
        }
        if (now == GS_STATE_GAME_PLAY && alerted && !reported && ++flown_frames == 2) {
            reported = true;
            printf("flying %s\n", Current_mission_filename);
            report_alpha_wing();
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
