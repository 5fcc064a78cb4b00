// The ship selection screen as a program of its own: the game's own
// start-up, the bundled mission "sm-escort" loaded as the briefing would
// load it, then the ship selection state run by the game's state machine
// until it is left. The screen-test driver runs it under the test display;
// it reports on standard output:
//   "player wings <n>" and "screen up" once the first frame is drawn,
//   "carrying <class>" / "carrying none" when a drag starts or ends,
//   "pool <class> <count>" for each listed class whenever a count changes,
//   "slot <n> <class>" whenever a wing slot's class changes,
//   "state <n>" whenever the state changes, and "left" at the end.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionshipchoice_internal.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>

namespace {

const char *class_name(int sc)
{
    return (sc >= 0 && sc < Num_ship_classes) ? Ship_classes[sc].name : "none";
}

void report_changes(int *pool, int *slots, int *carried)
{
    if (Ship_select_carried_class != *carried) {
        *carried = Ship_select_carried_class;
        printf("carrying %s\n", class_name(*carried));
    }
    if (!Cur_ship_pool || !Cur_wing_slots) {
        return;
    }
    for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
        if (Cur_ship_pool[c] != pool[c]) {
            pool[c] = Cur_ship_pool[c];
            if (pool[c] >= 0) {
                printf("pool %s %d\n", class_name(c), pool[c]);
            }
        }
    }
    for (int s = 0; s < MAX_WSS_SLOTS; s++) {
        if (Cur_wing_slots[s].ship_class != slots[s]) {
            slots[s] = Cur_wing_slots[s].ship_class;
            printf("slot %d %s\n", s, class_name(slots[s]));
        }
    }
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    // A single-player pilot, as the main hall leaves it: the loadout screens
    // read the mouse only in single-player mode.
    game_mode = GM_NORMAL;
    strcpy(Current_mission_filename, "sm-escort");
    if (!game_start_mission()) {
        printf("mission failed\n");
        return 1;
    }
    gameseq_set_state(GS_STATE_SHIP_SELECT);

    int pool[LOADOUT_SHIP_POOL_SIZE];
    int slots[MAX_WSS_SLOTS];
    for (int &p : pool) {
        p = -1;
    }
    for (int &s : slots) {
        s = -2;
    }
    int carried = -1;
    bool first = true;
    int shown = GS_STATE_SHIP_SELECT;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        report_changes(pool, slots, &carried);
        if (first) {
            printf("player wings %d\n", Ship_select_num_wings);
            printf("screen up\n");
            first = false;
        }
        if (now != shown) {
            printf("state %d\n", now);
            shown = now;
        }
        if (now != GS_STATE_SHIP_SELECT) {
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
