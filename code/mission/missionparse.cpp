// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missionparse.h"

mission_info Mission_info;
