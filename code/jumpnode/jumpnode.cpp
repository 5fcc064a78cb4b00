// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "jumpnode/jumpnode.h"

void jumpnode_render(jump_node *node, const vec3d *pos, const vec3d *eye)
{
    ENGINE_STUB();
    (void)node;
    (void)pos;
    (void)eye;
}
