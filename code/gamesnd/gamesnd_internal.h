// Module state behind gamesnd.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef GAMESND_GAMESND_INTERNAL_H
#define GAMESND_GAMESND_INTERNAL_H

#include "gamesnd/gamesnd.h"

// The interface sounds and the signature of each one's last play (-1 none).
extern int *Snds_iface_handle;

#endif
