// A flight of the mission "zzsunglare" (which the test writes into its data
// root) in the built game, for the sun's glare: the mission is started as
// the ready room starts it and its briefing committed at once; after two
// seconds of flight the player's ship is turned to look straight at the
// first sun, and a second and a half later the picture is written as
// "screenshots/sun_ahead.tga" in the user folder; then the ship looks
// 25 degrees beside the sun ("sun_beside") and then straight away from it
// ("sun_behind"), each after a second and a half. It reports on standard
// output "screen up" once the first frame is drawn, "flying" when the
// flight starts, "no sun" when the mission has none, "glare <name> <value>"
// with the shown glare as each picture is taken, and "left" before it ends.

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "object/object.h"
#include "playerman/player.h"
#include "starfield/starfield.h"

#include "../support/screen_program.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct look {
    const char *name;
    float degrees_from_sun;
};
const look Looks[] = {{"sun_ahead", 0.0f}, {"sun_beside", 25.0f}, {"sun_behind", 180.0f}};
const int NUM_LOOKS = (int)(sizeof(Looks) / sizeof(Looks[0]));
const float FIRST_LOOK_S = 2.0f;
const float LOOK_HOLD_S = 1.5f;

// Turns the player's ship to look the given angle away from the first sun
// (turned about the ship's up axis) and holds it still.
void aim_from_sun(float degrees)
{
    vec3d sun = vmd_zero_vector;
    starfield_get_sun_direction(0, &sun);
    matrix toward = vmd_identity_matrix;
    matrix_from_forward_bank(&toward, &sun, 0.0f);
    const float a = degrees * 3.14159265f / 180.0f;
    vec3d forward = vmd_zero_vector;
    vec3d_add_scaled(&forward, &toward.fvec, cosf(a));
    vec3d_add_scaled(&forward, &toward.rvec, sinf(a));
    matrix_from_forward_bank(&player_obj->orient, &forward, 0.0f);
    player_obj->phys_info.rotvel = vmd_zero_vector;
    player_obj->phys_info.desired_rotvel = vmd_zero_vector;
}

int screen_main(const char *cmdline)
{
    if (!screenprogram::start(cmdline)) {
        return 1;
    }
    game_mode = GM_NORMAL;
    Player->auto_advance = 0;
    strcpy(Current_mission_filename, "zzsunglare");
    gameseq_post_event(GS_EVENT_START_GAME);

    bool first = true, committed = false, flying = false, shot_pending = false;
    int look = -1;
    float look_start = 0.0f;
    for (;;) {
        // The state's frame sets the frame time, as in the game's own loop
        // (set here too, the game's clock would lag the real one).
        const int now = gameseq_process_events();
        if (first) {
            printf("screen up\n");
            first = false;
        }
        if (now == GS_STATE_CMD_BRIEF) {
            gameseq_post_event(GS_EVENT_START_BRIEFING);
        } else if (now == GS_STATE_BRIEFING && !committed) {
            committed = true;
            loadout_commit();
        } else if (now == GS_STATE_GAME_PLAY && player_obj) {
            if (!flying) {
                flying = true;
                printf("flying\n");
                if (starfield_count(1, 0) < 1) {
                    printf("no sun\n");
                    break;
                }
            }
            const float t = f2fl(mission_time);
            if (shot_pending) {
                // The frame just flipped is the picture: on to the next look.
                shot_pending = false;
                if (look == NUM_LOOKS - 1) {
                    break;
                }
                look++;
                look_start = t;
            }
            if (look < 0 && t > FIRST_LOOK_S) {
                look = 0;
                look_start = t;
            }
            if (look >= 0) {
                aim_from_sun(Looks[look].degrees_from_sun);
                if (t - look_start > LOOK_HOLD_S) {
                    // Written at the next flip, of the frame drawn with this aim.
                    printf("glare %s %.3f\n", Looks[look].name, Sun_glare);
                    gr_screen.gf_screenshot(Looks[look].name);
                    shot_pending = true;
                }
            }
        }
    }
    printf("left\n");
    game_shutdown();
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    return process_run(argc, argv, screen_main);
}
