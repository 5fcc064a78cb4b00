// State of the pilot file reader shared by its source and its tests only:
// no other module includes this header.
#ifndef PLAYERMAN_PILOTFILE_INTERNAL_H
#define PLAYERMAN_PILOTFILE_INTERNAL_H

#include "playerman/pilotfile.h"

// Version of the pilot file read last.
extern int Pilot_file_version;

#endif
