// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/ship.h"

ship Ships[MAX_SHIPS];
ship_class_info Ship_classes[MAX_SHIP_CLASSES];

void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj)
{
    ENGINE_STUB();
    *eye_pos = obj->pos;
    *eye_orient = obj->orient;
}

int ship_class_with_texture(int bitmap)
{
    ENGINE_STUB();
    (void)bitmap;
    return -1;
}
