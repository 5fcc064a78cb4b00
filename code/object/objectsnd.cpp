// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "object/objectsnd.h"

void obj_snd_stop_all()
{
    ENGINE_STUB();
}

void obj_snd_delete(int objnum, int sndnum, ship_subsys *owner_key)
{
    ENGINE_STUB();
    (void)objnum;
    (void)sndnum;
    (void)owner_key;
}
