/*
 * Triggered submodel animations: movements of a ship subsystem's submodel
 * (bay doors, turrets swinging out, fins) started by something happening to
 * the ship. The movements are read per subsystem definition from the ship
 * table as triggered_rotation entries; every ship_subsys carries one
 * model_anim_state that plays one movement at a time and queues delayed
 * requests (at most MAX_ANIM_QUEUE, ordered by start stamp).
 *
 * Invariants callers rely on:
 * - Trigger types are ANIM_TRIGGER_INITIAL .. ANIM_TRIGGER_SCRIPTED; -1 is a
 *   name that matched no type and never matches a trigger.
 * - Directions are 1 (forward) and -1 (reverse); subtype -1 means any.
 * - Destroyed subsystems (hit points 0 or less) are never triggered and
 *   report the current time stamp as their done time.
 * - Durations and computed reverse delays of a class are fixed once, when its
 *   subsystem entries have been read.
 */
#ifndef MODEL_MODELANIM_H
#define MODEL_MODELANIM_H

#include "model/model.h"

struct ship;
struct ship_subsys;
struct ship_class_info;

// Trigger type index 0..8 of a name (prefix match, case ignored, with the
// old spellings accepted and warned about); -1 for none or a null name.
int model_anim_trigger_type_by_name(const char *name);

// Caps an entry's cruise speed per axis so that it can reach it and brake
// again within its angle.
void model_anim_cap_velocity(triggered_rotation *entry);

// Computes the durations and the default reverse delays of every entry of
// the class's subsystem definitions, so that reversed movements of one type
// end together. Nothing for a null class.
void model_anim_fix_class_timing(ship_class_info *sip);

// Starts or queues every matching entry on the ship's live subsystems;
// true when at least one entry matched.
bool model_anim_trigger(ship *shipp, int type, int subtype, int direction);

// Starts one entry on one state at once, or queues it when it has a delay;
// a second request for an entry still waiting cancels the waiting one.
void model_anim_start_subsys(model_anim_state *state, const triggered_rotation *entry, int direction);

// Starts the queued requests whose start stamp has come.
void model_anim_start_due(model_anim_state *state);

// Advances the running movement by one frame (frametime seconds) and writes the
// subsystem's submodel angles; nothing for an unbound definition or an idle
// state.
void model_anim_step(const model_subsystem_info *psub, ship_subsys *pss, float frametime);

// The per-frame work of a multiplayer client: each triggered subsystem with
// bank or afterburner movements is stepped once. Nothing elsewhere.
void model_anim_process_ship(ship *shipp, float frametime);

// Time stamp at which the subsystem's matching movements will be done.
int model_anim_subsys_done_time(ship_subsys *pss, int type, int subtype);
// The latest done time over the ship's subsystems; 0 when it has none.
int model_anim_longest_time(ship *shipp, int type, int subtype);

// Set-up of a new ship: clears its bank-animation stamps, opens its selected
// banks, points turrets by their entries and applies "initial" entries.
void model_anim_init_ship(ship *shipp);

#endif
