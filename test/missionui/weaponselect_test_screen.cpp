// The weapon loadout screen as a program of its own: the game's own
// start-up, the bundled mission "sm-escort" loaded as the briefing would
// load it, then the weapon loadout state run by the game's state machine
// until it is left. The screen-test driver runs it under the test display;
// it reports on standard output:
//   "player wings <n>", "wide <0|1>" and "screen up" once the first frame is
//   drawn,
//   "carrying <weapon>" / "carrying none" when a carry starts or ends,
//   "selected <slot>" when another wing slot is selected,
//   "pool <weapon> <count>" for each weapon whenever its pool count changes,
//   "bank <slot> <bank> <weapon> <count>" whenever a bank of a ship changes,
//   "state <n>" whenever the state changes, and "left" at the end.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "missionui/missionweaponchoice_internal.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>

namespace {

const char *weapon_name(int w)
{
    return (w >= 0 && w < Num_weapon_types) ? Weapon_classes[w].name : "none";
}

struct seen_state {
    int pool[LOADOUT_WEAPON_POOL_SIZE];
    int banks[MAX_WSS_SLOTS][MAX_SHIP_WEAPONS][2];
    int carried = -2;
    int selected = -2;
};

void report_changes(seen_state *seen)
{
    if (Wl_carried_class != seen->carried) {
        seen->carried = Wl_carried_class;
        printf("carrying %s\n", weapon_name(seen->carried));
    }
    if (Wl_selected_slot != seen->selected) {
        seen->selected = Wl_selected_slot;
        printf("selected %d\n", seen->selected);
    }
    if (!Cur_weapon_pool || !Cur_wing_slots) {
        return;
    }
    for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE && w < Num_weapon_types; w++) {
        if (Cur_weapon_pool[w] != seen->pool[w]) {
            seen->pool[w] = Cur_weapon_pool[w];
            printf("pool %s %d\n", weapon_name(w), seen->pool[w]);
        }
    }
    for (int s = 0; s < MAX_WSS_SLOTS; s++) {
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            const int w = Cur_wing_slots[s].weapon_class[b], n = Cur_wing_slots[s].weapon_count[b];
            if (w != seen->banks[s][b][0] || n != seen->banks[s][b][1]) {
                seen->banks[s][b][0] = w;
                seen->banks[s][b][1] = n;
                if (Cur_wing_slots[s].ship_class >= 0) {
                    printf("bank %d %d %s %d\n", s, b, weapon_name(w), n);
                }
            }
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
    gameseq_set_state(GS_STATE_WEAPON_SELECT);

    static seen_state seen;
    for (int &p : seen.pool) {
        p = -2;
    }
    for (auto &slot : seen.banks) {
        for (auto &bank : slot) {
            bank[0] = bank[1] = -2;
        }
    }
    bool first = true;
    int shown = GS_STATE_WEAPON_SELECT;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        report_changes(&seen);
        if (first) {
            printf("player wings %d\n", Ship_select_num_wings);
            printf("wide %d\n", Wl_wide_layout);
            printf("screen up\n");
            first = false;
        }
        if (now != shown) {
            printf("state %d\n", now);
            shown = now;
        }
        if (now != GS_STATE_WEAPON_SELECT) {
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
