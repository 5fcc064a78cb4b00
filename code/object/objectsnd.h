/*
 * Looping sounds attached to objects.
 */
#ifndef OBJECT_OBJECTSND_H
#define OBJECT_OBJECTSND_H

#include "globalincs/pstypes.h"

struct ship_subsys;

// Stops every attached looping sound; the records stay attached and start again
// when next updated.
void obj_snd_stop_all();

// Detaches every sound of object objnum whose sound matches sndnum (-1: any)
// and whose owner key matches (null: any).
void obj_snd_delete(int objnum, int sndnum, ship_subsys *owner_key);

#endif
