// The briefing maps of every bundled mission that has a briefing screen, in
// the built game: each mission is started as the ready room starts it (a
// command briefing is passed on at once), each stage of its briefing is
// shown until it has fully drawn, its picture is written as
// "screenshots/<mission>_<stage>.tga" in the user folder, and the stage
// after it is asked for by the Right arrow key as a player would; after the
// last stage the program goes back to the main hall and on to the next
// mission. It reports on standard output:
//   "screen up" once the first frame is drawn,
//   "stage <mission> <n> of <count>" when a stage has fully shown,
//   "icon <n> <x> <y> <w> <h>" for each icon of it (screen position of its
//   bitmap, base-resolution pixels), then "map <l> <t> <r> <b>",
//   "shot <mission> <n>" once its picture is written, and
//   "done" after the last mission.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionparse.h"
#include "missionui/missionbrief.h"
#include "missionui/missionbrief_internal.h"
#include "playerman/player.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Every bundled mission with a briefing screen (the recall's red alert
// screen stands in for its briefing); the multiplayer missions show their
// first team's briefing.
const char *const Missions[] = {"nw-training", "nw-depot",  "nw-freighter", "nw-strike",  "nw-fallback",
                                "sm-patrol",   "sm-escort", "sm-picket",    "tr-basics",  "mp-convoy",
                                "mp-convoy2",  "mp-border", "mp-melee"};

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    game_mode = GM_NORMAL;
    Player->auto_advance = 0;

    size_t next = 0;
    bool first = true;
    int shown_stage = -1;  // the stage whose picture is being taken
    int frames_since_shown = 0;
    bool want_start = true;
    bool going_back = false;
    for (;;) {
        if (going_back && gameseq_get_state() == GS_STATE_MAIN_MENU) {
            going_back = false;
            want_start = true;
        }
        if (want_start) {
            if (next >= sizeof(Missions) / sizeof(Missions[0])) {
                break;
            }
            strcpy(Current_mission_filename, Missions[next]);
            gameseq_post_event(GS_EVENT_START_GAME);
            want_start = false;
            shown_stage = -1;
        }
        // As in the game's own loop, the state's frame sets the frame time:
        // set here as well, the state would get only the moments since,
        // stretched to the frame cap, and the game's clock would lag the
        // real one.
        const int now = gameseq_process_events();
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_CMD_BRIEF) {
            gameseq_post_event(GS_EVENT_START_BRIEFING);
            continue;
        }
        if (now != GS_STATE_BRIEFING || !Brief_inited || !Briefing) {
            continue;
        }
        const int count = Briefing->num_stages;
        if (Brief_stage_shown && Current_brief_stage != shown_stage && Current_brief_stage < count) {
            shown_stage = Current_brief_stage;
            frames_since_shown = 0;
            printf("stage %s %d of %d\n", Missions[next], shown_stage, count);
            const brief_stage &bs = Briefing->stages[shown_stage];
            for (int i = 0; i < bs.num_icons; i++) {
                const brief_icon &bi = bs.icons[i];
                printf("icon %d %d %d %d %d\n", i, Brief_map_rect.left + bi.x, Brief_map_rect.top + bi.y, bi.w,
                       bi.h);
            }
            printf("map %d %d %d %d\n", Brief_map_rect.left, Brief_map_rect.top, Brief_map_rect.right,
                   Brief_map_rect.bottom);
            continue;
        }
        // Two more frames so that the picture holds the whole stage, then
        // the shot (of the frame the next flip finishes, so one frame more
        // passes before the keys) and the next stage or the next mission.
        if (shown_stage >= 0 && ++frames_since_shown == 3) {
            const std::string name = std::string(Missions[next]) + "_" + std::to_string(shown_stage);
            gr_screen.gf_screenshot(name.c_str());
        } else if (shown_stage >= 0 && frames_since_shown == 4) {
            printf("shot %s %d\n", Missions[next], shown_stage);
            if (shown_stage + 1 < count) {
                key_record_event(KEY_RIGHT, 1, 0);
                key_record_event(KEY_RIGHT, 0, 0);
            } else {
                next++;
                gameseq_post_event(GS_EVENT_MAIN_MENU);
                going_back = true;
                shown_stage = -1;
            }
        }
    }
    printf("done\n");
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
