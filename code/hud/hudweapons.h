/*
 * The weapon and energy gauges of the HUD: the weapons display (primary and
 * secondary banks, primaries first, with names or icons, selection markers,
 * ammunition and reload time), the weapons energy bar or its ballistic form,
 * the afterburner bar, the countermeasure count and the auto-targeting and
 * auto-speed icons.
 *
 * Invariants callers rely on:
 * - All positions are base-resolution coordinates; images are alpha masks
 *   drawn in the current gauge colour, hidden and shaken by EMP.
 * - Images load once per program run; a missing one leaves its element out
 *   and the rest of the gauge is still drawn.
 * - Weapon lines are numbered 0-6: the primary banks first, then the
 *   secondary banks.
 * - Every draw does nothing without a player ship.
 */
#ifndef HUD_HUDWEAPONS_H
#define HUD_HUDWEAPONS_H

#include "globalincs/pstypes.h"

// Configurable gauge numbers of the two auto icons.
#define HUD_GAUGE_AUTO_TARGET 14
#define HUD_GAUGE_AUTO_SPEED 15

// Weapon lines that can flash.
#define HUD_WEAPON_FLASH_LINES 7
#define HUD_WEAPON_FLASH_MS 1400
#define HUD_WEAPON_FLASH_TOGGLE_MS 200

// Level start, from the targeting level initialisation: stops every line
// flash, sets the auto icons' text alpha by the mission's nebula, loads the
// afterburner, weapons energy, auto icon and countermeasure images and runs
// hud_init_weapons_gauge.
void hud_weapon_gauges_level_init();
// Chooses the weapons display's variant for the player's ship (ballistic
// when a primary bank holds a ballistic class) and loads its five images and
// "weapon6"; a missing ballistic image falls back to the normal one of its
// slot, and the gauge then keeps the normal positions.
void hud_init_weapons_gauge();

// Flashes weapon line `line` for 1400 ms (the bank cannot fire); a flash
// already running only gets longer. Lines outside 0-6 are ignored.
void hud_start_weapon_flash(int line);
// The line's flash: -1 when none runs (or the line is outside 0-6), else its
// phase, 1 bright and 0 dim, toggled every 200 ms when due.
int hud_weapon_line_flash_state(int line);

// Per-frame draws of the 2-D pass (the afterburner, weapons display and
// countermeasure gauges expect their gauge colour to be current).
void hud_show_weapons_gauge();
void hud_show_weapon_energy_gauge();
void hud_show_afterburner_gauge();
void hud_show_countermeasure_gauge();
// Both auto icons, each when its gauge is shown; nothing without the image
// or for a ship with primitive sensors.
void hud_show_auto_icons();
void hud_show_auto_target_icon();
void hud_show_auto_speed_icon();

// Level page-in: marks the gauges' images as alpha bitmaps and loads every
// weapon class's HUD icon into its handle.
void hud_targeting_page_in();

#endif
