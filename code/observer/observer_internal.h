// Module state behind observer.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef OBSERVER_OBSERVER_INTERNAL_H
#define OBSERVER_OBSERVER_INTERNAL_H

#include "observer/observer.h"

extern observer observer_slots[MAX_OBSERVER_OBS];

// The observer's stand-in ship and AI records (see observer_copy_records).
// Constructed at program start like a ship-table record (empty subsystem
// list, animation states ready) and destroyed at exit.
extern ship Observer_ship_copy;
extern ai_info Observer_ai_copy;

#endif
