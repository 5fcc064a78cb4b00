// State of the game messages shared by their source and its tests only:
// no other module includes this header.
#ifndef NETWORK_MULTIMSGS_INTERNAL_H
#define NETWORK_MULTIMSGS_INTERNAL_H

#include "network/multimsgs.h"

// Until the protocol is built, the placeholders of the asteroid and debris
// notices count what they were asked to send, by kind, and keep the last
// debris code.
#define MULTI_NOTICE_DEBRIS_STATE 0
#define MULTI_NOTICE_ASTEROID_FRAGMENT 1
#define MULTI_NOTICE_ASTEROID_MOVED 2
#define MULTI_NOTICE_ASTEROID_HIT 3
#define MULTI_NOTICE_KINDS 4
extern int Multi_notices_sent[MULTI_NOTICE_KINDS];
extern int Multi_last_debris_state_code;

#endif
