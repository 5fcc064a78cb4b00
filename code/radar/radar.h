/*
 * The radar: contacts gathered each frame and drawn by the current style.
 */
#ifndef RADAR_RADAR_H
#define RADAR_RADAR_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Offers an object to the radar as a contact for this frame.
void radar_add_contact(object *obj);

// Start of a flight frame (not on a standalone server).
void radar_frame_start();
// Mission start (not on a standalone server).
void radar_level_reset();
// Level page-in of the radar's bitmaps.
void radar_preload_bitmaps();

// The radar's per-frame drawing through the active style (the frame time in
// seconds is passed on and not needed).
void radar_frame_draw(float frametime);

#endif
