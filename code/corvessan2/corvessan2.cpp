// The flight frame, mission start and level close, and the input services of
// the main game file. Placeholders until they are built: each keeps the
// contract in corvessan2.h with the simplest honest body.

#include "corvessan2/corvessan2.h"

int Viewer_mode = 0;
int game_level_started = 0;
warp_camera_info Warp_camera = {{0.0f, 0.0f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
                                {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f};
int Viewing_other_notice = 0;
sound_env Game_sound_env = {3, 0.2f, 0.2f, 1.0f};

void game_do_frame()
{
    ENGINE_STUB();
}

void game_frame(int paused)
{
    ENGINE_STUB();
    (void)paused;
}

int game_start_mission()
{
    ENGINE_STUB();
    return 0;
}

void game_level_close()
{
    ENGINE_STUB();
}

void game_flush_input()
{
    ENGINE_STUB();
}

int game_poll()
{
    ENGINE_STUB();
    return 0;
}
