/*
 * The target monitor.
 */
#ifndef HUD_HUDTARGETBOX_H
#define HUD_HUDTARGETBOX_H

#include "globalincs/pstypes.h"

// Flips the target monitor between its model view and its wireframe view
// (held for the run).
void hud_targetbox_toggle_wireframe();

struct object;
// The target monitor's flash timers: 14 records, each flashing while its end
// time has not passed; bit i of the bright word is record i's phase.
#define TBOX_FLASH_COUNT 14
// Level start: loads the monitor's animations, ends every flash.
void target_monitor_init();
// Level page-in of the monitor's animations.
void target_monitor_page_in();
// Level start: the static is off.
void target_monitor_static_reset();
// Draws the monitor for the current target.
void target_monitor_render();
// Starts or stops the cargo-scan sound (HUD per-frame update).
void target_monitor_scan_sound();
// Flash record index runs for ms milliseconds from now; outside 0..13 nothing.
void target_monitor_flash_start(int index, int ms);
// Ends a flash record.
void target_monitor_flash_stop(int index);
// Toggles the record when due (100 ms fast, else 200 ms) and makes the
// monitor's colour current; 1 in the bright phase, 0 otherwise or when ended.
int target_monitor_flash_color(int index, int fast);
// The record's bright bit.
int target_monitor_flash_is_bright(int index);
// 1 when the record's end time is set and has passed.
int target_monitor_flash_expired(int index);
// The object's shield and hull fractions (0..1); either out may be null.
void target_monitor_object_strength(const object *objp, float *shield, float *hull);
// Buffer size target_monitor_shorten_subsys_name may write into.
#define TBOX_SUBSYS_NAME_SIZE 32
// Replaces a subsystem name whole, in place, by its short form for narrow
// HUD lines in the current language (unchanged when no rule matches);
// returns it. The buffer holds at least TBOX_SUBSYS_NAME_SIZE characters.
// Null gives null.
char *target_monitor_shorten_subsys_name(char *name);
struct ship_weapon;
// The generic name of a turret by the weapons in its banks ("Beam turret",
// "Missile lnchr", ...), into outstr of size characters.
void target_monitor_turret_name(const ship_weapon *swp, char *outstr, int size);
// The target changed: the monitor's line flashes (records 0 to 5) end.
void target_monitor_new_target_flashes();
// Targeting pass: the static that replaces the monitor while the sensors
// fail; 1 while it is shown.
int target_monitor_draw_static(float frametime);
// Targeting pass without static: the distance and speed lines.
void target_monitor_draw_distance_speed();
// Hull percentage of a fraction: rounded, and 1 rather than 0 while any
// hull is left.
int target_monitor_hull_pct(float hull);
// Subsystem percentage: rounded, 1 rather than 0 while any strength is left;
// 0 for a maximum of 0 or less.
int target_monitor_subsys_pct(float hits, float max_hits);
// Integrity status: 0 "dis" (disabled or engines disrupted), 1 "ok" above
// 0.9, 2 "dmg" above 0.2, else 3 "crt".
int target_monitor_integrity_status(float integrity, int disabled);
struct ship;
// The class line of a ship: its alternate type name, else its class name
// cut before a " (" or "#" suffix (translated in German).
void target_monitor_class_text(const ship *shipp, char *out, int size);
// The name line of a ship: empty for an enemy wing ship under "-merova".
void target_monitor_name_text(const ship *shipp, char *out, int size);
// "d: %.0f" and "s: %.0f" with the trend's suffix ("+" rising 0, "-" falling
// 1, none steady); speeds up to 1.0 take no suffix.
void target_monitor_distance_text(float distance, int trend, char *out, int size);
void target_monitor_speed_text(float speed, int trend, char *out, int size);
// The sensor static's step of one frame (skill, disruption, strength); 1
// while the static replaces the monitor. Loops its sound while on.
int target_monitor_static_update();
// Targeting pass, every frame: advances the cargo scan of a ship target and
// draws its cargo line when the monitor is on.
void target_monitor_draw_cargo(object *target, float frametime);
// The name line of an asteroid: "<species> debris" for the ship-debris
// types (3 and above), else "asteroid".
void target_monitor_asteroid_name_text(const object *target, char *out, int size);
// The class line of a debris piece: the class name, suffix cut, of the ship
// it came from; empty when that class is unknown.
void target_monitor_debris_class_text(const object *target, char *out, int size);
// The targeted subsystem's screen point (base coordinates) in *sx, *sy and
// its in-view value: 1 in view, 0 hidden, -1 without a targeted subsystem.
// The point is projected in the current 3-D view (0, 0 when it does not
// project).
int target_monitor_subsys_screen_pos(object *target, int *sx, int *sy);

#endif
