// Module state behind missionlog.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef MISSION_MISSIONLOG_INTERNAL_H
#define MISSION_MISSIONLOG_INTERNAL_H

#include "mission/missionlog.h"

// Entries in use, oldest first. The table holds MAX_LOG_ENTRIES entries and
// only grows past that when every entry that could be culled is kept.
extern mission_log_entry *Mission_log;
extern int Num_log_entries;
extern log_line Log_lines[MAX_LOG_LINES];

#endif
