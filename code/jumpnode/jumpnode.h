/*
 * Jump nodes: fixed, named points of a mission where ships leave the system,
 * each with an object of type 14 and a model drawn as a wireframe whose
 * colour fades with distance.
 *
 * Invariants callers rely on:
 * - The module keeps every node of the level in creation order; a node's
 *   object points back to it through its jnp field.
 * - Default names are numbered from 0 by a count of the level's nodes;
 *   jumpnode_level_close brings it back to 0.
 * - A node without a model (modelnum -1) is never drawn and contains nothing.
 */
#ifndef JUMPNODE_JUMPNODE_H
#define JUMPNODE_JUMPNODE_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"
#include "math/vecmat.h"
#include "object/object.h"

#define JUMP_NODE_NAME_LENGTH 32

// jump_node.flags bits.
#define JN_USE_DISPLAY_COLOR 0x1  // draw in the node's own colour
#define JN_SHOW_POLYS 0x2         // draw the model solid, not as wireframe
#define JN_HIDE 0x4
#define JN_SPECIAL_MODEL 0x8      // the model is not the default one

// The model every node starts with.
#define JN_DEFAULT_MODEL "subspacenode.tof"

// Distances (quick measure) between which the wireframe fades, and the HUD
// alpha levels at either end.
#define JN_FADE_NEAR 1000.0f
#define JN_FADE_FAR 10000.0f
#define JN_ALPHA_LEVEL_NEAR 11
#define JN_ALPHA_LEVEL_FAR 3

class jump_node {
public:
    jump_node *next;  // list links; null while unlinked
    jump_node *prev;
    int list_reserved;  // kept at 0
    char name[JUMP_NODE_NAME_LENGTH];
    int modelnum;  // -1 none
    int objnum;    // the node's object, -1 when none could be made
    int flags;     // JN_ bits
    color display_color;

    // A node at pos named "Jump Node %d" with the default model, its object
    // made and the node appended to the level's list. A model that cannot be
    // loaded leaves the node without one (a developer warning).
    explicit jump_node(const vec3d *pos);
    ~jump_node();

    jump_node(const jump_node &) = delete;
    jump_node &operator=(const jump_node &) = delete;
};

// Loads the model name as the node's model; show_polys draws it solid. A
// model that cannot be loaded changes nothing (a developer warning).
void jumpnode_set_model(jump_node *node, const char *model_name, int show_polys);
// Gives the node its own colour, each component clamped to 0..255.
void jumpnode_set_color(jump_node *node, int r, int g, int b, int alpha);

// The first node whose name matches (case ignored), or null.
jump_node *jumpnode_find(const char *name);
// The first node with a model whose radius reaches the object's position,
// or null.
jump_node *jumpnode_find_containing(const object *obj);

// The HUD alpha level (3..11) of a node seen from distance dist.
int jumpnode_alpha_level(float dist);

// Draws the node at pos seen from eye (eye null: in the HUD's colour);
// nothing for a null or hidden node or one without a model.
void jumpnode_render(jump_node *node, const vec3d *pos, const vec3d *eye);

// Deletes every node and its object; called at level close.
void jumpnode_level_close();

#endif
