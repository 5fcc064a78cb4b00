// The last mission of our bundled campaign ("nw-fallback") as a program of its
// own for the screen-test driver, for the screens met in and after flight:
// the game's start-up, the campaign "Corvessan2" loaded for a new pilot and
// moved on to the mission as the campaign room would, then the game's own
// state machine (command briefing, briefing, the flight with its pause, key
// help and death popup, the debriefing and the main hall). It reports on
// standard output:
//   "screen up" once the first frame is drawn,
//   "state <name>" whenever the state changes,
//   "flying <n>" when a flight starts (n counts the starts of this run),
//   "view <cockpit|chase|external>" in flight when the view changes
//   between the cockpit and the views from outside the ship,
//   "dead" when the player's ship is destroyed,
//   "death popup up" / "death popup down" as the popup opens and closes,
//   "pause mode <n>" on the first frame of a pause,
//   "help page <n> of <m>" on the key help screen when its page changes,
//   "debrief stage <text>" for each stage shown on entering the debriefing,
//   "debrief tab <n> page <n>" when the tab or statistics page changes,
//   "debrief voice <n> playing" when a stage's voice starts,
//   "mission shots <n>" on entering the debriefing: the primary shots fired
//   in the mission,
//   "saved shots <n> missions <n>" on reaching the main hall: the pilot's
//   all-time primary shots as its campaign save file holds them, read back
//   through the save file reader, and the campaign's completed missions,
// and then "left".

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "missionui/missiondebrief.h"
#include "missionui/missiondebrief_internal.h"
#include "missionui/missionpause.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "popup/popupdead.h"
#include "sound/audiostr.h"

#include "../support/screen_program.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The key help screen's page heading ("Page <n> of <m>") as its last frame
// drew it: the renderer's text slot is watched on its way to the real one.
void (*Real_gf_string)(int x, int y, const char *text, bool resize) = nullptr;
std::string Help_heading;

void watch_string(int x, int y, const char *text, bool resize)
{
    if (text && strncmp(text, "Page ", 5) == 0 && strstr(text, " of ")) {
        Help_heading = text;
    }
    Real_gf_string(x, y, text, resize);
}

const char *const CAMPAIGN = "Corvessan2";
const char *const MISSION = "nw-fallback.cv2";

void report_saved_record()
{
    // A scratch copy of the pilot with an empty record: the reader fills the
    // record (and the campaign) from the file.
    std::unique_ptr<player> scratch(new player(*Player));
    memset(&scratch->stats, 0, sizeof(scratch->stats));
    scratch->campaign_file[0] = '\0';
    if (!mission_campaign_savefile_load(CAMPAIGN, scratch.get())) {
        printf("saved nothing\n");
        return;
    }
    printf("saved shots %u missions %d\n", scratch->stats.primary_shots_fired, Campaign.num_missions_completed);
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    Real_gf_string = gr_screen.gf_string;
    gr_screen.gf_string = watch_string;
    strcpy(Player->campaign_file, CAMPAIGN);
    if (!screenprogram::reach_campaign_mission(CAMPAIGN, MISSION)) {
        return 1;
    }
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    gameseq_post_event(GS_EVENT_START_GAME);

    bool first = true, dead = false, popup_up = false;
    int last_state = -1, flights = 0;
    const char *last_view = "";
    fix last_time = 0;
    std::string help_page;
    int debrief_tab = -2, debrief_page = -2, voice = -1;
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
            if (state == GS_STATE_GAME_PAUSED) {
                printf("pause mode %d\n", pause_get_paused());
            }
            if (state == GS_STATE_DEBRIEF) {
                for (int i = 0; i < Debrief_num_stages; i++) {
                    printf("debrief stage %s\n", Debrief_stages[i]->text ? Debrief_stages[i]->text : "");
                }
                printf("mission shots %u\n", Player->stats.mission_primary_shots_fired);
                debrief_tab = debrief_page = -2;
                voice = -1;
            }
            last_state = state;
        }
        if (state == GS_STATE_GAME_PLAY) {
            // A flight starts with its clock at zero: the first one and
            // every restart.
            if (flights == 0 || mission_time < last_time) {
                flights++;
                printf("flying %d\n", flights);
                dead = false;
            }
            last_time = mission_time;
            const char *view = (Viewer_mode & VM_CHASE)      ? "chase"
                               : (Viewer_mode & VM_EXTERNAL) ? "external"
                                                             : "cockpit";
            if (strcmp(view, last_view) != 0) {
                printf("view %s\n", view);
                last_view = view;
            }
        }
        if (state == GS_STATE_GAME_PLAY || state == GS_STATE_DEATH_DIED || state == GS_STATE_DEATH_BLEW_UP) {
            if (!dead && (game_mode & (GM_DEAD_BLEW_UP | GM_DEAD_DIED))) {
                dead = true;
                printf("dead\n");
            }
            if (popupdead_is_active() != (popup_up ? 1 : 0)) {
                popup_up = !popup_up;
                printf("death popup %s\n", popup_up ? "up" : "down");
            }
        }
        if (state == GS_STATE_GAMEPLAY_HELP && !Help_heading.empty() && Help_heading != help_page) {
            help_page = Help_heading;
            printf("help page %s\n", help_page.c_str() + 5);
        }
        if (state == GS_STATE_DEBRIEF && Debrief_inited) {
            if (Debrief_current_tab != debrief_tab || Debrief_stats_page != debrief_page) {
                debrief_tab = Debrief_current_tab;
                debrief_page = Debrief_stats_page;
                printf("debrief tab %d page %d\n", debrief_tab, debrief_page);
            }
            const int cur = Debrief_cur_voice;
            if (cur >= 0 && cur != voice && cur < DEBRIEF_MAX_LIST_STAGES && Debrief_voices[cur] >= 0
                && audio_stream_is_playing(Debrief_voices[cur])) {
                voice = cur;
                printf("debrief voice %d playing\n", cur);
            }
        }
        if (state == GS_STATE_MAIN_MENU || state == GS_STATE_QUIT_GAME) {
            report_saved_record();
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
