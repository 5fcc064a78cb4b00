// The loop briefing of our bundled campaign as a program of its own: the
// game's own start-up, the campaign "Corvessan2" loaded for the pilot with
// "nw-depot" just flown (its side trip to the drifting freighter offered),
// then GS_EVENT_LOOP_BRIEF posted as the debriefing posts it; the game's
// state machine runs the loop briefing and, after Accept or Decline, the
// start of the chosen mission. No flow of the bundled data reaches this
// screen without a flown mission. The screen-test driver runs it under the
// test display; it reports on standard output:
//   "screen up" once the first frame is drawn,
//   "state <n>" whenever the state changes,
//   "loop <mission> anim <name>" when the loop briefing is up,
//   "next <mission>" when the state machine goes on to a briefing (the
//   program ends there) or back to the main hall ("left").

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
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
    if (!screenprogram::reach_campaign_mission("Corvessan2", "nw-depot.cv2")) {
        return 1;
    }
    game_mode = GM_CAMPAIGN_MODE;
    // The depot flown with its goal unresolved: the fallback is next, the
    // freighter is offered.
    Num_goals = 0;
    Num_mission_events = 0;
    mission_campaign_store_goals_events();
    mission_campaign_eval_next();
    gameseq_post_event(GS_EVENT_LOOP_BRIEF);

    int last_state = -1;
    bool first = true;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        if (now != last_state) {
            last_state = now;
            printf("state %d\n", now);
            if (now == GS_STATE_LOOP_BRIEF) {
                const campaign_mission &cm = Campaign.missions[Campaign.current_mission];
                printf("loop %s anim %s\n", Campaign.missions[Campaign.loop_mission].name,
                       cm.mission_loop_brief_anim ? cm.mission_loop_brief_anim : "none");
            }
        }
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_BRIEFING || now == GS_STATE_CMD_BRIEF) {
            printf("next %s\n", Current_mission_filename);
            break;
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
