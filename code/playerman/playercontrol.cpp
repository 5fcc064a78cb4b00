// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "playerman/playercontrol.h"

// ENGINE_STUB: the cheat flag of the developer keys; nothing sets it yet.
int cheats_enabled = 0;
angles free_look_angles = {0.0f, 0.0f, 0.0f};
angles external_camera_angles = {0.0f, 0.0f, 0.0f};
float external_camera_distance = 0.0f;
float chase_camera_distance = 0.0f;

void player_warp_out_request(object *objp, float frametime)
{
    ENGINE_STUB();
    (void)objp;
    (void)frametime;
}

void player_flags_save()
{
    ENGINE_STUB();
}

void player_flags_restore()
{
    ENGINE_STUB();
}

void player_death_text_show()
{
    ENGINE_STUB();
}

void player_sounds_stop_all()
{
    ENGINE_STUB();
}

void player_controls_setup()
{
    ENGINE_STUB();
}

void game_request_pause()
{
    ENGINE_STUB();
}

void key_controls_frame()
{
    ENGINE_STUB();
}

void view_direction_name_show()
{
    ENGINE_STUB();
}

void player_praise_check()
{
    ENGINE_STUB();
}

void player_all_alone_check()
{
    ENGINE_STUB();
}

void player_controls_level_reset()
{
    ENGINE_STUB();
}

void viewer_mode_adjust_orientation(matrix *orient)
{
    ENGINE_STUB();
    (void)orient;
}
