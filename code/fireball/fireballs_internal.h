// State of the fireball module that its own sources and its tests share; no
// other module includes this header.
#ifndef FIREBALL_FIREBALLS_INTERNAL_H
#define FIREBALL_FIREBALLS_INTERNAL_H

#include "fireball/fireballs.h"

#include <vector>

extern fireball_type Fireball_types[MAX_FIREBALL_TYPES];
// The fireballs in use.
extern int Num_fireballs;
// The entries of the tables being read; empty outside the read.
extern std::vector<fireball_lod_checker> Fireball_lod_checkers;
// 1 once the first level start has read the tables and loaded the art.
extern int Fireball_tables_read;

#endif
