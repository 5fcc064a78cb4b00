// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/ship.h"

ship Ships[MAX_SHIPS];

int Ship_cloakmap_bitmap = -1;

void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj)
{
    ENGINE_STUB();
    *eye_pos = obj->pos;
    *eye_orient = obj->orient;
}
