/*
 * Ships.
 *
 * Only the fields the game loop touches are laid out so far.
 */
#ifndef SHIP_SHIP_H
#define SHIP_SHIP_H

#include "globalincs/pstypes.h"
#include "object/object.h"
#include "math/vecmat.h"

#define MAX_SHIPS 400

struct ship {
    int objnum;
    int ship_info_index;  // ship class
};

extern ship Ships[MAX_SHIPS];

// The eye of a ship: its model's first eye point in world space, else the
// object's own position; the orientation is the object's.
void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj);

// Once at start-up: reads "armor.tbl" and every "*-amr.tbm".
void armor_init();

// Once at start-up: the object types, then the ship classes, then the cloak
// texture; resets the ship slots.
void ship_init_tables();

// Frees what the ship classes own (program shutdown).
void ship_close();

// Level start of the AWACS update (stamp -1).
void awacs_level_init();

// Once per game-play frame: refreshes the AWACS table every 1000 ms.
void awacs_process();

// Assigns the engine and ambient sounds of every ship.
void ship_assign_sound_all();

// Once per frame before the objects move: the fighter beams of all ships.
void ship_process_fighter_beams();

// At every level start: clears the ship slots, the exited ships and the
// wings.
void ship_level_init();

// Pages in what the ship classes of the level use.
void ship_page_in();

// The ship destroys itself (multiplayer checks first) and the log notes it.
void ship_self_destruct(object *ship_obj);

// Draws the manoeuvring-thruster batches queued while ships were drawn.
void man_thrusters_render_all();

// Damage at a point: shields and hull under the IFF and friendly-fire
// rules. quadrant -1: the hull was hit; submodel -1 none.
void ship_apply_local_damage(object *ship_obj, object *other_obj, const vec3d *hitpos, float damage, int quadrant, int make_spark = 1, int submodel = -1, const vec3d *hit_normal = nullptr);

// Area damage (blast centre may be null).
void ship_apply_blast_damage(object *ship_obj, object *other_obj, const vec3d *blast_centre, float damage);

// Pushes an object by an impulse at a point of its frame (a docked group
// as a whole).
void ship_apply_whack(const vec3d *impulse, const vec3d *local_point, object *obj);

// Puts the ship's subsystem states into its model before a model query.
void ship_set_model_instance(object *ship_obj);

// Resets the per-instance state of the ship's model.
void ship_clear_model_instance(object *ship_obj);

// 1 when the quadrant (0..3) holds more than max(2, 0.1 x a quadrant's
// maximum); 4 and above: the whole shield against max(8, 0.1 x maximum).
int ship_is_shield_up(const object *obj, int quadrant);

// The largest speed the ship can reach.
float ship_get_max_speed(const ship *shipp);

// The class flags word of the ship's class.
uint ship_get_class_flags(const ship *shipp);

#endif
