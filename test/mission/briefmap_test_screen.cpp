// The briefing map as a program of its own: the game's start-up, our bundled
// mission "sm-picket" loaded, then its briefing's map, stage text and stage
// count drawn every frame the way the briefing screen draws them, at the
// interface's base resolution. The Right key shows the next stage, Escape
// ends. The screen-test driver runs it under the test display; it reports on
// standard output:
//   "stages <n>" and "screen up" once the first frame is drawn,
//   "stage <n>" when a stage is shown,
//   "arrived <stage>" once the camera has reached the stage's view, then
//   "icon <x> <y> <w> <h> <label>" for each icon drawn and
//   "text lines <n>",
//   "left" at the end.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"
#include "mission/missionparse.h"
#include "osapi/osapi.h"
#include "playerman/player.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>

namespace {

// The first stage is cut to, the others flown to over their camera time.
void show_stage(int stage, bool first)
{
    const brief_stage &bs = Briefing->stages[stage];
    brief_set_new_stage(&bs.camera_pos, &bs.camera_orient, first ? 0 : bs.camera_time, stage);
    printf("stage %d\n", stage);
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    game_mode = GM_NORMAL;
    strcpy(Current_mission_filename, "sm-picket");
    if (!game_start_mission()) {
        printf("mission failed\n");
        return 1;
    }
    Briefing = &Briefings[0];
    printf("stages %d\n", Briefing->num_stages);
    if (Briefing->num_stages < 1) {
        return 1;
    }
    brief_init_map_coords();
    brief_init_map();
    Brief_current_stage = -1;
    int stage = 0;
    show_stage(stage, true);

    const int res = gr_screen.res == GR_1024 ? 1 : 0;
    // Where the briefing screen puts its text box.
    const int text_x = res ? 98 : 61, text_y = res ? 636 : 397, text_h = res ? 112 : 70;
    bool first = true;
    bool reported = false;
    const float frametime = 1.0f / 30.0f;
    for (;;) {
        os_poll();
        const int k = game_poll();
        if (k == KEY_ESC) {
            break;
        }
        if (k == KEY_RIGHT && stage + 1 < Briefing->num_stages) {
            stage++;
            show_stage(stage, false);
            reported = false;
        }
        gr_screen.gf_clear();
        brief_camera_move(frametime, stage);
        brief_map_render(stage, frametime);
        brief_render_text(0, text_x, text_y, text_h, frametime, 0, 0);
        brief_render_stage_count(stage, Briefing->num_stages);
        gr_flip();
        if (first) {
            printf("screen up\n");
            first = false;
        }
        // Once the camera is there and the wipe has ended the picture holds.
        if (!reported && Cam_reached_target && Brief_text_wipe_time > 2.5f) {
            reported = true;
            printf("arrived %d\n", stage);
            const brief_stage &bs = Briefing->stages[stage];
            for (int i = 0; i < bs.num_icons; i++) {
                const brief_icon &icon = bs.icons[i];
                printf("icon %d %d %d %d %s\n", icon.x, icon.y, icon.w, icon.h, icon.label[0] ? icon.label : "-");
            }
            printf("text lines %d\n", Num_brief_text_lines[0]);
        }
    }
    printf("left\n");
    brief_unload_anims();
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
