// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/ship.h"

ship Ships[MAX_SHIPS];

void ship_get_eye(vec3d *eye_pos, matrix *eye_orient, object *obj)
{
    ENGINE_STUB();
    *eye_pos = obj->pos;
    *eye_orient = obj->orient;
}

int ship_find_by_name(const char *name, int include_start)
{
    ENGINE_STUB();
    (void)name;
    (void)include_start;
    return -1;
}

int ship_class_lookup_by_name(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}
