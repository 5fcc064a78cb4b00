// The tracker's login values, shared by its source and its tests only: no
// other module includes this header.
#ifndef TRACKER_TRACKER_INTERNAL_H
#define TRACKER_TRACKER_INTERNAL_H

#include "tracker/tracker.h"

extern char tracker_squad_name[TRACKER_FIELD_LEN + 1];

// For tests and tools: when above 0, tracker_timeout answers this many
// seconds whatever the caller asked.
extern int tracker_timeout_override_s;

#endif
