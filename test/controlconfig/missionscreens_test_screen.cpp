// Our first mission "sm-picket" as a program of its own for the screen-test
// driver, for the screens opened over a mission: the game's start-up with a
// single-player pilot, the mission started as the ready room starts it, then
// the game's own state machine (command briefing, briefing, F3's hotkey
// screen, the mission and F4's mission log). It reports on standard output:
//   "screen up" once the first frame is drawn,
//   "state <name>" whenever the state changes, followed by
//   "set <j>: <names>" for each hotkey set of the player that holds ships,
//   "hotkey line <i> <type> <y> <label>" for each shown line of the hotkey
//   screen's list (y: its top on the screen) whenever the list changes,
//   "scrollback line <text>" for each line the mission adds to the message
//   scroll-back list,
//   "scrollback mode <n> offset <n>" on the mission log when they change.

#include "cmdline/cmdline.h"
#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudscrollback.h"
#include "hud/hudscrollback_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The hotkey screen's list top at 1024x768.
const int HOTKEY_LIST_Y = 35;

void report_sets()
{
    for (int j = 0; j < MAX_KEYED_TARGETS; j++) {
        const hotkey_node *head = &Player->hotkey_sets[j];
        std::string names;
        for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
            if (n->target_obj && n->target_obj->type == OBJ_SHIP) {
                names += std::string(names.empty() ? "" : ",") + Ships[n->target_obj->instance].ship_name;
            }
        }
        if (!names.empty()) {
            printf("set %d: %s\n", j, names.c_str());
        }
    }
}

std::string hotkey_list_signature()
{
    std::string s = std::to_string(Num_hotkey_lines) + "/" + std::to_string(Hotkey_scroll_offset);
    for (int i = 0; i < Num_hotkey_lines; i++) {
        s += std::string("/") + (Hotkey_lines[i].label ? Hotkey_lines[i].label : "");
    }
    return s;
}

void report_hotkey_lines()
{
    const int first = Hotkey_scroll_offset < Num_hotkey_lines ? Hotkey_lines[Hotkey_scroll_offset].y : 0;
    for (int i = Hotkey_scroll_offset; i < Num_hotkey_lines; i++) {
        const hotkey_line &l = Hotkey_lines[i];
        printf("hotkey line %d %d %d %s\n", i, l.type, HOTKEY_LIST_Y + l.y - first, l.label ? l.label : "");
    }
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    game_mode = GM_NORMAL;
    Player->auto_advance = 0;
    strcpy(Current_mission_filename, "sm-picket");
    gameseq_post_event(GS_EVENT_START_GAME);

    bool first = true;
    int last_state = -1;
    std::string hotkey_list;
    int scrollback_lines = 0;
    int scrollback_mode = -1, scrollback_offset = -1;
    for (;;) {
        // As the game's main loop: the window's events reach the input
        // layer here (the screens' windows poll as well, flight does not).
        os_poll();
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int state = gameseq_process_events();
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (state != last_state) {
            printf("state %s\n", state >= 0 && state < GS_NUM_STATES ? gameseq_state_names[state] : "?");
            report_sets();
            last_state = state;
            hotkey_list.clear();
            scrollback_mode = scrollback_offset = -1;
        }
        if (state == GS_STATE_HOTKEY_SCREEN) {
            const std::string sig = hotkey_list_signature();
            if (sig != hotkey_list) {
                hotkey_list = sig;
                report_hotkey_lines();
            }
        }
        const int lines = scrollback_line_count();
        if (lines != scrollback_lines) {
            int skip = lines > scrollback_lines ? scrollback_lines : 0;
            for (scrollback_line *l = Scrollback_used.next; l != &Scrollback_used; l = l->next) {
                if (skip-- <= 0) {
                    printf("scrollback line %s\n", l->text ? l->text : "");
                }
            }
            scrollback_lines = lines;
        }
        if (state == GS_STATE_MISSION_LOG_SCROLLBACK &&
            (Scrollback_mode != scrollback_mode || Scrollback_offset != scrollback_offset)) {
            scrollback_mode = Scrollback_mode;
            scrollback_offset = Scrollback_offset;
            printf("scrollback mode %d offset %d\n", scrollback_mode, scrollback_offset);
        }
        if (state == GS_STATE_MAIN_MENU || state == GS_STATE_QUIT_GAME) {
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
