/*
 * The player's flight controls and the player state around a flight.
 */
#ifndef PLAYERMAN_PLAYERCONTROL_H
#define PLAYERMAN_PLAYERCONTROL_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Set by the cheat code in a single-player game; cleared at every level start.
// The keyboard gives the debug modifier only while it (or "-ktitpwlczdq") is on.
extern int cheats_enabled;

// The flight step of one frame for the player's ship: controls and warp-out.
void player_warp_out_request(object *objp, float frametime);
// Remembers the player settings a mission restart must restore.
void player_flags_save();
// Puts the remembered player settings back.
void player_flags_restore();
// Shows the single-player death message.
void player_death_text_show();
// Stops the player's repair and cargo-scan loops.
void player_sounds_stop_all();

// Once at start-up: the player's control set-up; a second call does nothing.
void player_controls_setup();

// The pause key: in multiplayer a pause request, else GS_EVENT_PAUSE_GAME.
void game_request_pause();

// Per-frame handling of the player's keys and control actions.
void key_controls_frame();

// Every frame from the eye computation: the name of the view direction.
void view_direction_name_show();

// Once per simulation frame: the praise for a kill.
void player_praise_check();

// Once per simulation frame, after the praise: the all-alone message.
void player_all_alone_check();

// Level start: clears the control record and the view state.
void player_controls_level_reset();

// Turns a view orientation for the top, rear, left or right view.
void viewer_mode_adjust_orientation(matrix *orient);

// The view state of the player's cameras: the free-look slew, the external
// camera's orbit and extra distance, and the chase camera's extra distance.
extern angles free_look_angles;
extern angles external_camera_angles;
extern float external_camera_distance;
extern float chase_camera_distance;

#endif
