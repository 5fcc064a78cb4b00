// The fiction viewer as a program of its own: the game's own start-up, the
// bundled campaign "Corvessan2" loaded for the pilot, then
// GS_EVENT_STORYBOOK posted; the game's state machine runs the viewer on
// the GUI kit. No flow of the bundled data reaches this screen. The
// screen-test driver runs it under the test display; it reports on
// standard output:
//   "screen up" once the first frame is drawn,
//   "state <n>" whenever the state changes,
//   "storybook up" when the viewer's screen is built,
//   "next command briefing" (or "next other") for the state the viewer
//   leads to; the program ends there.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "lab/skingui.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "missionui/fictionviewer.h"
#include "playerman/player.h"

#include <cstdio>
#include <cstring>

namespace {

int screen_main(const char *cmdline)
{
    if (!parse_cmdline(cmdline)) {
        return 1;
    }
    game_init();
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!Player) {
        Player = &Players[0];
    }
    if (!Player->callsign[0]) {
        strcpy(Player->callsign, "Tester");
    }
    if (mission_campaign_load("Corvessan2", Player, 0) != 0) {
        printf("no campaign\n");
        return 1;
    }
    if (Campaign.num_missions < 1 || !Campaign.missions[0].name) {
        printf("no mission\n");
        return 1;
    }
    // The campaign's first mission is the one whose command briefing follows.
    engine_strlcpy(Current_mission_filename, Campaign.missions[0].name, sizeof(Current_mission_filename));
    game_mode = GM_CAMPAIGN_MODE;
    gameseq_post_event(GS_EVENT_STORYBOOK);

    int last_state = -1;
    bool first = true;
    bool viewer_seen = false;
    for (;;) {
        game_set_frametime(gameseq_get_state());
        const int now = gameseq_process_events();
        if (now != last_state) {
            last_state = now;
            printf("state %d\n", now);
            if (now == GS_STATE_STORYBOOK && Fiction_viewer_screen) {
                printf("storybook up\n");
                viewer_seen = true;
            } else if (viewer_seen) {
                printf("next %s\n", now == GS_STATE_CMD_BRIEF ? "command briefing" : "other");
                break;
            }
        }
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_QUIT_GAME) {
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
