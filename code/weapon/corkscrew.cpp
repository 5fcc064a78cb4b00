// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/corkscrew.h"

void cscrew_reset_all()
{
    ENGINE_STUB();
}

int cscrew_attach(object *objp)
{
    ENGINE_STUB();
    (void)objp;
    return -1;
}

void cscrew_release(int index)
{
    ENGINE_STUB();
    (void)index;
}

void cscrew_pre_move(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void cscrew_post_move(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}
