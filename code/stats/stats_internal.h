// Module state behind stats.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef STATS_STATS_INTERNAL_H
#define STATS_STATS_INTERNAL_H

#include "stats/stats.h"

// The record the pages show; null draws nothing.
extern player *Stats_player;

#endif
