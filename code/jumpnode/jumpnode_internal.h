// Module state behind jumpnode.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef JUMPNODE_JUMPNODE_INTERNAL_H
#define JUMPNODE_JUMPNODE_INTERNAL_H

#include "jumpnode/jumpnode.h"

// The nodes of the level in creation order.
struct jump_node_list {
    jump_node *first;
    jump_node *last;
    int count;
};

extern jump_node_list jump_nodes;
// Nodes of the level; numbers the default names from 0.
extern int num_jump_nodes;

#endif
