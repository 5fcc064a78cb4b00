/*
 * The HUD frame and its shared colours.
 */
#ifndef HUD_HUD_H
#define HUD_HUD_H

#include "globalincs/pstypes.h"

struct object;
#include "graphics/2d.h"

// Light green (128, 255, 128) in the HUD's alpha level.
extern color Hud_bright_green;

// Keeps the warp-out indicator up for 1500 ms after an aborted warp-out.
void hud_subspace_notify_abort();

// Once per mission after it is loaded: HUD set-up.
void hud_mission_init();

// Level page-in of the HUD's bitmaps and animations.
void hud_page_in();

// Before the scene is drawn: the HUD offsets for the viewer.
void hud_offsets_update(object *viewer_obj, int in_cockpit);

// Once per simulation frame, after EMP and before particles.
void hud_frame_update();

// Flashes a text for ms milliseconds.
void hud_start_text_flash(const char *text, int ms);

#endif
