// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "ship/ship.h"

void ship_apply_local_damage(object *ship_objp, object *other_objp, const vec3d *hitpos, float damage, int quadrant,
                             int make_spark, int submodel_num, const vec3d *hit_normal)
{
    ENGINE_STUB();
    (void)ship_objp;
    (void)other_objp;
    (void)hitpos;
    (void)damage;
    (void)quadrant;
    (void)make_spark;
    (void)submodel_num;
    (void)hit_normal;
}

void ship_apply_blast_damage(object *ship_objp, object *other_objp, const vec3d *blast_centre, float damage)
{
    ENGINE_STUB();
    (void)ship_objp;
    (void)other_objp;
    (void)blast_centre;
    (void)damage;
}

void ship_apply_whack(const vec3d *impulse, const vec3d *point, object *objp)
{
    ENGINE_STUB();
    (void)impulse;
    (void)point;
    (void)objp;
}
