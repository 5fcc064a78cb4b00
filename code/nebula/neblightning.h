/*
 * Lightning storms of the full nebula: branching bolts between cloud cells
 * that strike one or more times, flash the screen, thunder and may release
 * an electromagnetic pulse.
 *
 * Invariants callers rely on:
 * - Bolt nodes come from a fixed pool of LIGHTNING_MAX_NODES; making and
 *   freeing bolts never allocates, and a bolt that does not fit is not made
 *   (every node it took goes back).
 * - At most LIGHTNING_MAX_BOLTS bolts exist at once.
 * - Only the master of a multiplayer game (or a single player) runs storms.
 */
#ifndef NEBULA_NEBLIGHTNING_H
#define NEBULA_NEBLIGHTNING_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

#define LIGHTNING_NAME_LEN 32
#define LIGHTNING_MAX_BOLT_TYPES 10
#define LIGHTNING_MAX_STORM_TYPES 10
#define LIGHTNING_MAX_STORM_BOLTS 10
#define LIGHTNING_MAX_BOLTS 10
#define LIGHTNING_MAX_NODES 500
// The console's own bolt type: a copy of the first one.
#define DEBUG_BOLT LIGHTNING_MAX_BOLT_TYPES

// One "$Bolt:" entry.
struct bolt_type {
    char name[LIGHTNING_NAME_LEN];
    float b_scale;     // radius factor of the circle branch ends are chosen on
    float b_shrink;    // length factor of a branch
    float b_poly_pct;  // tube width as a fraction of the bolt length
    float b_add;       // pull of the glow band toward the eye
    float b_rand;      // chance that a subdivision grows a branch
    float b_noise;     // node displacement between strikes (x bolt length)
    int b_lifetime;    // ms for all strikes
    int b_strikes;     // at least 1
    float emp_intensity;  // no pulse when 0 or less
    float emp_time;
    int texture;
    int glow;
    float b_bright;  // screen-flash strength
};

// One "$Storm:" entry.
struct storm_type {
    char name[LIGHTNING_NAME_LEN];
    ubyte num_bolt_types;
    signed char bolt_types[LIGHTNING_MAX_STORM_BOLTS];  // -1: no such bolt type
    vec3d flavor;         // direction bolts bend toward (null: none)
    int min_time, max_time;    // ms between batches
    int min_count, max_count;  // bolts per batch
};

// One node of a bolt tree.
struct bolt_node {
    vec3d pos;
    bolt_node *back;      // node that leads here
    bolt_node *links[2];  // 0 continues the chain, 1 starts a branch
    bolt_node *next, *prev;  // pool list
};

// One active bolt.
struct bolt {
    bolt_node *head;
    int life;  // timestamp: end of the current strike
    bool used;
    bool first_frame;  // the current strike has not been drawn yet
    signed char type;
    vec3d start, strike;
    vec3d midpoint;
    int delay;  // timestamp before which it is not drawn; -1 none
    int strikes_left;
    float width;
};

extern storm_type Lightning_storm_types[LIGHTNING_MAX_STORM_TYPES];
extern int Num_storm_types;

// Program start: reads "lightning.tbl" (bolt bitmaps load at once).
void lightning_init();
// Reads one lightning table by name; the lists start empty.
void lightning_parse_table(const char *filename);

// Level start: every bolt slot empty, every node free, no storm.
void lightning_level_init();

// Makes the storm of that exact name current (none for null or no match).
void lightning_select_storm(const char *name);

// End of every game frame: random strikes of the current storm.
void lightning_storm_frame();

// Makes a bolt of the type from start to strike. Nothing outside a full
// nebula, with every slot busy, for an unknown type or when the tree does not
// fit the node pool.
void lightning_bolt_create(int type, const vec3d *start, const vec3d *strike);

// In the scene: advances strikes, frees finished bolts, draws, flashes,
// thunders and pulses.
void lightning_render_all();

// Nodes of the bolt tree starting at node (chain and branches).
int lightning_count_nodes(const bolt_node *node);

#endif
