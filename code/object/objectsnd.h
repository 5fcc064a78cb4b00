/*
 * Looping sounds attached to objects.
 */
#ifndef OBJECT_OBJECTSND_H
#define OBJECT_OBJECTSND_H

#include "globalincs/pstypes.h"

// Stops every attached looping sound; the records stay attached and start again
// when next updated.
void obj_snd_stop_all();

#endif
