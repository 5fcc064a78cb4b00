// The game's start-up and then the main hall (or, with "-training_menu"
// first on the command line, the training menu), as a program of its own for
// the screen-test driver: a pilot is made with the pilot functions, the
// screen's event is posted and the game's own state machine runs until the
// program quits. With SCREEN_TEST_EVENT set to "simulator" or "campaign_room"
// in the environment it starts in that screen instead. It reports on standard
// output:
//   "state <name>" each time the current state changes,
//   "popup up" when a popup is shown,
//   "door <n> open" when the door of the hovered region n has opened (its
//   animation held at its open frame), once each time it does.
// While a popup is up the game leaves every key to it, the Print Screen key
// among them: this flip takes the screenshot then, so that the driver sees
// the popup.

#include "anim/packunpack.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "graphics/grscreencap.h"
#include "io/key.h"
#include "menuui/mainhallmenu_internal.h"
#include "osapi/osapi.h"
#include "playerman/managepilot.h"
#include "playerman/player.h"
#include "popup/popup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void (*Game_flip)() = nullptr;
bool Popup_reported = false;

int Door_reported_open = -1;

// Said on the frame the door stands open, so that a test waits on the door
// itself rather than on the time its animation takes on a busy machine.
void report_open_door()
{
    int open = -1;
    const int r = Main_hall_region;
    if (r >= 0 && r < MAX_DOOR_ANIMATIONS) {
        const anim_instance *inst = Main_hall_door_inst[r];
        if (inst && inst->paused && inst->frame_num == inst->stop_at) {
            open = r;
        }
    }
    if (open != Door_reported_open) {
        if (open >= 0) {
            printf("door %d open\n", open);
        }
        Door_reported_open = open;
    }
}

void flip_with_popup_screenshots()
{
    report_open_door();
    if (popup_active()) {
        if (!Popup_reported) {
            printf("popup up\n");
            Popup_reported = true;
        }
        const int presses = key_down_count(KEY_PRINT_SCRN);
        if (presses > 0 && gr_screen.gf_screenshot) {
            gr_save_next_screenshot();
        }
    } else {
        Popup_reported = false;
    }
    Game_flip();
}

int screen_main(const char *cmdline)
{
    std::string line = cmdline ? cmdline : "";
    const std::string training = "-training_menu";
    const size_t at = line.find(training);
    const bool to_training = at != std::string::npos;
    if (to_training) {
        line.erase(at, training.size());
    }
    if (!parse_cmdline(line.c_str())) {
        return 1;
    }
    game_init();
    game_clock_pause();
    setvbuf(stdout, nullptr, _IOLBF, 0);

    pilot_new_defaults(Player, 1);
    snprintf(Player->callsign, sizeof(Player->callsign), "%s", "Tester");
    Player->flags |= PLAYER_FLAG_IN_USE;
    // The new-pilot tips would greet the pilot in a popup first.
    Player->show_tips = 0;

    Game_flip = gr_screen.gf_flip;
    gr_screen.gf_flip = flip_with_popup_screenshots;

    int first_event = to_training ? GS_EVENT_TRAINING_MENU : GS_EVENT_MAIN_MENU;
    const char *start = getenv("SCREEN_TEST_EVENT");
    if (start && !strcmp(start, "simulator")) {
        first_event = GS_EVENT_SIMULATOR_ROOM;
    } else if (start && !strcmp(start, "campaign_room")) {
        first_event = GS_EVENT_CAMPAIGN_ROOM;
    }
    gameseq_post_event(first_event);
    int last = -1;
    int state;
    do {
        os_poll();
        state = gameseq_process_events();
        if (state != last) {
            printf("state %s\n", state >= 0 && state < GS_NUM_STATES ? gameseq_state_names[state] : "?");
            last = state;
        }
    } while (state != GS_STATE_QUIT_GAME);

    gr_screen.gf_flip = Game_flip;
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
