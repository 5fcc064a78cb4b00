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

#endif
