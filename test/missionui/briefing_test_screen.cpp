// The road into our first mission as a program of its own: the game's own
// start-up with a single-player pilot whose briefings do not move on by
// themselves, the ready room's mission "sm-picket" started as the ready
// room starts it, then the game's state machine runs the command briefing,
// the briefing and, after the commit, the mission. The screen-test driver
// runs it under the test display; it reports on standard output:
//   "screen up" once the first frame is drawn,
//   "state <n>" whenever the state changes,
//   "cmd stage <n> anim <name>" when the command briefing shows a stage,
//   "brief stage <n>" when the briefing shows a stage,
//   "voice playing" / "voice done" when a briefing voice starts and ends,
//   "stage shown" once the briefing's stage has fully shown, with
//   "icon <n> <type> <x> <y> <w> <h>" for each icon of the stage on screen,
//   "closeup <label>" / "closeup none" when the icon close-up opens or
//   closes, "heading <radians>" while it is open, every 10 frames, and
//   "game shot" once the game-play state has finished a frame and its
//   picture is written as "screenshots/gameplay.tga" in the user folder.

#include "anim/packunpack.h"
#include "graphics/2d.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"
#include "mission/missionparse.h"
#include "missionui/missionbrief.h"
#include "missionui/missionbrief_internal.h"
#include "missionui/missioncmdbrief.h"
#include "missionui/missioncmdbrief_internal.h"
#include "playerman/player.h"
#include "sound/audiostr.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>

namespace {

struct seen {
    int state = -1;
    int cmd_stage = -1;
    int brief_stage = -1;
    bool voice = false;
    bool shown = false;
    const brief_icon *closeup = nullptr;
    int frames = 0;
};

bool any_voice_playing()
{
    if (Cmd_brief_voice >= 0 && audio_stream_is_playing(Cmd_brief_voice)) {
        return true;
    }
    for (int handle : Brief_voices) {
        if (handle >= 0 && audio_stream_is_playing(handle)) {
            return true;
        }
    }
    return false;
}

void report(seen &s, int state)
{
    if (state != s.state) {
        s.state = state;
        printf("state %d\n", state);
    }
    if (state == GS_STATE_CMD_BRIEF && Cmd_brief_inited && Cmd_brief_stage != s.cmd_stage) {
        s.cmd_stage = Cmd_brief_stage;
        const cmd_brief_stage *st = Cur_cmd_brief ? &Cur_cmd_brief->stages[Cmd_brief_stage] : nullptr;
        printf("cmd stage %d anim %s\n", Cmd_brief_stage, st ? st->ani_filename : "none");
    }
    if (state == GS_STATE_BRIEFING && Brief_inited && Current_brief_stage != s.brief_stage) {
        s.brief_stage = Current_brief_stage;
        s.shown = false;
        printf("brief stage %d\n", Current_brief_stage);
    }
    const bool voice = any_voice_playing();
    if (voice != s.voice) {
        s.voice = voice;
        printf(voice ? "voice playing\n" : "voice done\n");
    }
    if (state == GS_STATE_BRIEFING && Brief_inited && Brief_stage_shown && !s.shown && Briefing
        && Current_brief_stage < Briefing->num_stages) {
        s.shown = true;
        printf("stage shown\n");
        const brief_stage &bs = Briefing->stages[Current_brief_stage];
        for (int i = 0; i < bs.num_icons; i++) {
            const brief_icon &bi = bs.icons[i];
            int w = 0, h = 0;
            brief_get_icon_size(&w, &h, bi.type, bi.ship_class);
            printf("icon %d %d %d %d %d %d\n", i, bi.type, Brief_map_rect.left + bi.x, Brief_map_rect.top + bi.y, w,
                   h);
        }
    }
    const brief_icon *closeup = Brief_inited ? brief_closeup_active() : nullptr;
    if (closeup != s.closeup) {
        s.closeup = closeup;
        if (closeup) {
            printf("closeup %s\n", Brief_closeup_label);
        } else {
            printf("closeup none\n");
        }
    }
    if (closeup && ++s.frames % 10 == 0) {
        printf("heading %.3f\n", Brief_closeup_heading);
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

    seen s;
    bool first = true;
    int game_frames = 0;
    for (;;) {
        // As in the game's own loop, the state's frame sets the frame time:
        // set here as well, the state would get only the moments since,
        // stretched to the frame cap, and the game's clock would lag the
        // real one.
        const int now = gameseq_process_events();
        report(s, now);
        if (first) {
            printf("screen up\n");
            first = false;
        }
        // The screenshot is of the frame the next flip finishes: the file is
        // there one frame after it is asked for.
        if (now == GS_STATE_GAME_PLAY && ++game_frames == 2) {
            gr_screen.gf_screenshot("gameplay");
        } else if (now == GS_STATE_GAME_PLAY && game_frames == 3) {
            printf("game shot\n");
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
