// The network clock's replacement, for tests and the network test kit: no
// other module includes this header.
#ifndef NETWORK_NET_CLOCK_INTERNAL_H
#define NETWORK_NET_CLOCK_INTERNAL_H

#include "network/net_clock.h"

// Makes clock the one net_clock_get returns, so that seconds pass in
// microseconds; null puts the real clock back.
void net_clock_set(net_clock *clock);

#endif
