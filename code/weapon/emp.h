/*
 * Electromagnetic pulses.
 */
#ifndef WEAPON_EMP_H
#define WEAPON_EMP_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

// Level start: no local effect, the target-change cache emptied.
void emp_level_init();

// Ends the local player's EMP effect.
void emp_stop_local();

// Once per frame: decays the local EMP effect.
void emp_process_local();

// 1 while an EMP effect acts on the player (the local intensity is positive).
int emp_active_local();
// The EMP intensity acting on the local player, 0..1 (0 without EMP).
extern float Emp_local_intensity;

struct ship;
// The EMP step of a ship (from its per-frame processing).
void emp_process_ship(ship *shipp);

// An electromagnetic pulse at centre: ships within outer are affected, fully
// within inner and less with distance beyond; intensity and time (seconds)
// give its strength and length.
void emp_apply_area(const vec3d *centre, float inner, float outer, float intensity, float time);

// Until pulses reach ships: how many were asked for, and the last one.
struct emp_area_request {
    vec3d centre;
    float inner, outer, intensity, time;
};
extern int Emp_area_requests;
extern emp_area_request Emp_last_area_request;

// True when a HUD gauge may be drawn this frame (always without EMP).
bool emp_gauge_visible();
// While EMP is active, moves the position by a random amount within the
// intensity's reach.
void emp_jitter_position(int *x, int *y);
// Draws HUD text that EMP scrambles (per text identifier) and shakes while
// it acts on the player; outside EMP the text as it is.
void emp_hud_string(int x, int y, int text_id, const char *text);
void emp_hud_printf(int x, int y, int text_id, const char *format, ...) ENGINE_PRINTF(4, 5);

#endif
