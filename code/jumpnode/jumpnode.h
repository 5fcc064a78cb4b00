/*
 * Jump nodes: named points of the mission drawn with a model, each with an
 * object of type 14.
 *
 * Only the fields other modules touch so far are laid out.
 */
#ifndef JUMPNODE_JUMPNODE_H
#define JUMPNODE_JUMPNODE_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"

struct jump_node {
    char name[32];
    int modelnum;  // -1 none
    int objnum;
    int flags;
};

// Draws the node at pos seen from eye (eye may be null).
void jumpnode_render(jump_node *node, const vec3d *pos, const vec3d *eye);

#endif
