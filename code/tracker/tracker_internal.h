// The tracker's login values, shared by its source and its tests only: no
// other module includes this header.
#ifndef TRACKER_TRACKER_INTERNAL_H
#define TRACKER_TRACKER_INTERNAL_H

#include "tracker/tracker.h"

extern char tracker_login_name[TRACKER_FIELD_LEN + 1];
extern char tracker_squad_name[TRACKER_FIELD_LEN + 1];
// Copied into join requests and player updates; -1 from start-up on.
extern int tracker_player_id;

#endif
