// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "mission/missiontraining.h"

int Training_message_paused = 0;
