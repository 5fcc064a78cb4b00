/*
 * The main game file: game initialisation, the state dispatchers and the
 * per-state script hooks.
 */
#ifndef CORVESSAN2_CORVESSAN2_H
#define CORVESSAN2_CORVESSAN2_H

#include "globalincs/pstypes.h"
#include "parse/scripting.h"

#define GS_NUM_STATES 52

// One script hook per game state, indexed by state number; all empty
// ({0, -1, 0, -1}) until "scripting.tbl" fills them.
extern script_hook GS_state_hooks[GS_NUM_STATES];

#endif
