// The table behind game_find_builtin_mission, shared by the game module's
// sources and its tests only.
#ifndef CORVESSAN2_BUILTINMISSIONS_INTERNAL_H
#define CORVESSAN2_BUILTINMISSIONS_INTERNAL_H

#include "corvessan2/corvessan2.h"

// The first entry is the default campaign file.
extern const builtin_mission_info builtin_mission_table[BUILTIN_MISSION_COUNT];
extern const int builtin_mission_count;

#endif
