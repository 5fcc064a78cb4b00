// The fiction viewer on the campaign's road, as a program of its own: the
// game's own start-up, then the ready-room door's event for the pilot's
// campaign (our "Night Watch", whose training flight's entry asks for the
// story): the game's state machine loads the mission and opens the viewer
// on the GUI kit before the command briefing. The screen-test driver runs
// it under the test display; it reports on standard output:
//   "screen up" once the first frame is drawn,
//   "state <n>" whenever the state changes,
//   "storybook up <mission>" when the viewer's screen is built, and
//   "button <caption> <x1> <y1> <x2> <y2>" for each of its buttons,
//   "image <x> <y> <w> <h> <frames>" for its picture ("image none" when
//   nothing loaded),
//   "next command briefing <stages>" (or "next other") for the state the
//   viewer leads to; the program ends there.
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "lab/skingui.h"
#include "mission/missionparse.h"
#include "missionui/fictionviewer.h"
#include "missionui/fictionviewer_internal.h"
#include "mission/missionbriefcommon.h"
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
    screenprogram::name_pilot();
    // The ready-room door: the pilot's campaign from its first mission.
    gameseq_post_event(GS_EVENT_NEW_CAMPAIGN);

    int last_state = -1;
    bool first = true;
    bool viewer_seen = false;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        if (now != last_state) {
            last_state = now;
            printf("state %d\n", now);
            if (now == GS_STATE_STORYBOOK && Fiction_viewer_screen) {
                printf("storybook up %s\n", Current_mission_filename);
                viewer_seen = true;
                const ImageAnim *image = nullptr;
                for (GUIObject *o = Fiction_viewer_screen->first_object(); o; o = o->next_sibling()) {
                    if (o->type == GUI_TYPE_IMAGEANIM) {
                        image = static_cast<const ImageAnim *>(o);
                    } else if (o->type == GUI_TYPE_BUTTON) {
                        printf("button %s %d %d %d %d\n", o->name.c_str(), o->rect.x1, o->rect.y1, o->rect.x2,
                               o->rect.y2);
                    }
                }
                if (image && image->bitmap >= 0) {
                    printf("image %d %d %d %d %d\n", image->rect.x1, image->rect.y1, image->rect.x2 - image->rect.x1,
                           image->rect.y2 - image->rect.y1, image->total_frames);
                } else {
                    printf("image none\n");
                }
            } else if (viewer_seen && now != GS_STATE_OPTIONS_MENU) {
                if (now == GS_STATE_CMD_BRIEF) {
                    printf("next command briefing %d\n", Cur_cmd_brief ? Cur_cmd_brief->num_stages : -1);
                } else {
                    printf("next other\n");
                }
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
