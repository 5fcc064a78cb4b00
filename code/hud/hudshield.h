/*
 * The shield gauges: the shield icons of the player's ship (gauge 12) and of
 * the target (gauge 11), the target's mini icon with its hull number (gauge
 * 23), their hit blinks and the registry of per-class icon animations. The
 * transfers between quadrants belong to the shields themselves (ship/shield.h).
 *
 * Invariants callers rely on:
 * - Quadrants are numbered 0 right, 1 front, 2 rear, 3 left; the gauges
 *   number their segments by display index, Hud_shield_display_order[i]
 *   being the quadrant of display index i (the table is its own inverse).
 *   Index 4 of a hit state stands for the hull.
 * - A cleared hit state has both flag words 0 and every timestamp 1.
 * - At most MAX_SHIELD_ICONS icon names are registered; main thread only.
 */
#ifndef HUD_HUDSHIELD_H
#define HUD_HUDSHIELD_H

#include "globalincs/pstypes.h"

struct object;
struct player;

#define MAX_SHIELD_ICONS 80
#define SHIELD_HIT_SLOTS 5  // four display indexes and the hull
#define SHIELD_HIT_HULL 4

extern const int Hud_shield_display_order[4];

// The blinking state of one ship's shield gauge.
struct hud_shield_hit_state {
    int hit_flags;     // bit i for display index i, bit 4 the hull
    int bright_flags;  // bit i flips every 200 ms while slot i's hit runs
    int hit_timers[SHIELD_HIT_SLOTS];    // when the hit flash of the slot ends
    int flash_timers[SHIELD_HIT_SLOTS];  // when the bright bit flips next
};

// Clears one state (null: nothing).
void hud_shield_hit_state_clear(hud_shield_hit_state *state);
// Clears the player's state (nonzero) or the target's (0).
void hud_shield_hit_state_reset(int player);
// One blink step of a slot: while its hit runs, flips the bright bit when
// its flash timer has come and sets the timer 200 ms ahead. Returns the
// slot's bright bit; 0 once the hit has run out or for a slot outside 0..4.
int hud_shield_blink_step(hud_shield_hit_state *state, int slot);

// A shield quadrant (0..3) or the hull (-1) of an object was hit: the escort
// list hears of it, gauge 23 pops up, and the gauge of the player's target or
// of the player's ship blinks that segment. Nothing for a non-ship.
void hud_shield_quadrant_hit(object *obj, int quadrant);
// Per frame: hit flags whose timers have run out are cleared (the target's
// only while the player has a target).
void hud_shield_hit_tick();

// Finds the name (case ignored) among the shield-icon names, appending it
// while fewer than 80 are known, and stores its index in the class's
// shield_icon; a full list leaves the class as it was.
void hud_shield_register_icon(int ship_class, const char *name);
// Forgets every registered icon name (the ship classes that named them are
// gone); ship_close calls it.
void hud_shield_icons_clear();
// The number of registered icon names.
int hud_shield_icon_count();

// Level start: clears the player's hit state; on the first call of the run
// marks every icon unloaded and loads the mini icon of the current layout.
void hud_shield_gauges_init();
// HUD page-in of the mini icon's frames.
void hud_shield_mini_page_in();
// Loads (once) and pages in the shield icon of a ship class; nothing for a
// class without one. A failed load is reported as a developer warning.
void hud_shield_class_page_in(int ship_class);

// Brightness code (0..15) of a segment on the large icon for a quadrant of
// strength s out of the quadrant maximum m at the HUD brightness level; -1
// when the segment is not drawn (s below 0.1).
int hud_shield_icon_brightness(float s, float m, int level);
// The same for the mini icon.
int hud_shield_mini_brightness(float s, float m, int level);
// 1 when the object's class gets an icon drawn from its model for lack of
// an animation ("generate icon" in the ship table).
int hud_shield_uses_generated_icon(const object *objp);

// Draws an object's shield icon: the player's object on gauge 12 at
// "$Player Shield:", any other on gauge 11 at "$Target Shield:".
void hud_shield_icon_draw(object *objp);
// Draws the target's mini shield icon with its hull number; x and y -1 for
// the layout's position. The hull-number offsets are not used: the number
// always sits at the layout's text positions.
void hud_shield_mini_draw(object *objp, int x, int y, int x_hull_offset, int y_hull_offset);

#endif
