/*
 * The multiplayer log "multi.log": the diagnostics of the network code, one
 * time-stamped line each.
 *
 * Invariants callers rely on:
 * - The log is opened at every start of the program (single-player runs
 *   too) and closed at shutdown; while it is closed every write does
 *   nothing and never fails.
 * - A line holds at most 1023 characters with its stamp; longer text is
 *   cut. Each line is flushed at once, so the file survives a crash.
 * - Stamps and banners are written in the C locale, in local time.
 */
#ifndef NETWORK_MULTI_LOG_H
#define NETWORK_MULTI_LOG_H

#include "globalincs/pstypes.h"

#define MULTI_LOG_FILENAME "multi.log"
// Seconds between two up-time lines.
#define MULTI_LOG_UPTIME_INTERVAL 2520

// Opens "multi.log" (replacing an old one) in the write location of the
// "data" folder and writes the opening banner; when it cannot be created
// the log stays closed. An open log is closed first.
void multi_log_open();

// Writes the up-time line when the log is open and more than 2520 s have
// passed since the last one (or since the opening).
void multi_log_uptime();

// Writes the closing banner and closes the log; nothing when closed.
void multi_log_close();

// Writes text as one line (with a time stamp when asked) and flushes it;
// nothing when the log is closed or text is null.
void multi_log_write(const char *text, bool time_stamp);

// Formats a message and writes it with a time stamp; nothing while closed.
void multi_log_printf(const char *format, ...) ENGINE_PRINTF(1, 2);

#endif
