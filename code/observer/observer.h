/*
 * Observers: the objects (type 12) of multiplayer spectators.
 */
#ifndef OBSERVER_OBSERVER_H
#define OBSERVER_OBSERVER_H

#include "globalincs/pstypes.h"
#include "object/object.h"

// Frees the observer slot of an observer object being deleted.
void observer_delete(object *obj);

#endif
