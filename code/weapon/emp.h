/*
 * Electromagnetic pulses: ships blinded and confused for a while, bombs
 * disabled, big ships' turrets disrupted, and the player's HUD scrambled and
 * shaken while a pulse acts on the player.
 *
 * Invariants callers rely on:
 * - An intensity is a fraction 0..EMP_INTENSITY_MAX of a full pulse of
 *   EMP_FULL_PULSE units; a negative one means no EMP.
 * - A pulse with a time that is not a positive finite number changes nothing.
 * - The HUD operations draw text as given and keep positions unchanged while
 *   no pulse acts on the player.
 */
#ifndef WEAPON_EMP_H
#define WEAPON_EMP_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define EMP_FULL_PULSE 500.0f
#define EMP_INTENSITY_MAX 0.998f
#define EMP_TIME_MAX 29.9f           // any time of 30 s or more counts as this
#define EMP_TURRET_DISRUPT_MS 7500   // turret disruption at the centre
#define EMP_TEXT_ITEMS 36            // HUD text items with a scramble cache
#define EMP_TEXT_LEN 256

struct emp_text_entry {
    char text[EMP_TEXT_LEN];  // the scrambled text shown for this item
    int change_time;          // timestamp of the next re-scramble; -1 none
};

// The player's own effect.
extern float Emp_local_intensity;  // 0 at level start, -1 once stopped

// Adds a pulse of strength (0..EMP_FULL_PULSE) lasting time seconds to
// *intensity and sets *decrease to the loss per second that ends it in that
// time. Returns false (nothing changed) for a time that is not a positive
// finite number or a strength that is not finite; a negative strength
// counts as 0.
bool emp_add_pulse(float *intensity, float *decrease, float strength, float time);

// Level start: no local effect, the text cache emptied.
void emp_level_init();

// An electromagnetic pulse at centre: bombs within a quarter of outer are
// disabled, small ships within outer get a pulse (full within inner, less
// with distance beyond), big ships' turrets within outer are disrupted.
// intensity and time (seconds) give its strength and length.
void emp_apply_area(const vec3d *centre, float inner, float outer, float intensity, float time);

struct object;
struct ship;
// Puts one ship under EMP (a received message, the console); nothing for a
// non-ship or an unusable time.
void emp_start_ship(object *ship_objp, float intensity, float time);
// Starts or strengthens the player's own effect: target and lock lost, the
// HUD warns and the screen flashes.
void emp_start_local(float intensity, float time);

// The EMP step of a ship (from its per-frame processing): decay, and for AI
// ships the lost lock and random attacks.
void emp_process_ship(ship *shipp, float frametime);
// Once per frame: decays the local effect and jumps the player's target.
void emp_process_local(float frametime);
// Ends the local player's EMP effect.
void emp_stop_local();
// 1 while an EMP effect acts on the player (the local intensity is positive).
int emp_active_local();

// True when a HUD gauge may be drawn this frame (always without EMP).
bool emp_gauge_visible();
// While EMP is active, moves the position by a random amount within the
// intensity's reach (8 pixels at full strength).
void emp_jitter_position(int *x, int *y);
// Scrambles text (a buffer of size bytes) for HUD text item item while EMP
// acts on the player; items outside 0..35 other than -1 keep their text.
void emp_scramble_text(char *text, int size, int item);
// Draws HUD text (cut at 255 characters) at (x, y) in base-resolution
// coordinates, scrambled by item and shaken while EMP acts on the player.
void emp_hud_string(int x, int y, int item, const char *text);
void emp_hud_printf(int x, int y, int item, const char *format, ...) ENGINE_PRINTF(4, 5);

#endif
