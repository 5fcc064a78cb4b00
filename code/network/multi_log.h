/*
 * The multiplayer log "multi.log".
 */
#ifndef NETWORK_MULTI_LOG_H
#define NETWORK_MULTI_LOG_H

#include "globalincs/pstypes.h"

// Writes the up-time line to the log every 2520 s while it is open.
void multi_log_uptime();

// Writes the closing banner and closes "multi.log" (program shutdown).
void multi_log_close();

// Writes a formatted line with a time stamp; nothing while the log is closed.
void multi_log_printf(const char *format, ...) ENGINE_PRINTF(1, 2);

#endif
