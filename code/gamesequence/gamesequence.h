/*
 * Game-state machine: a stack of levels, each with a state and an event ring.
 * The depth is -1 before gameseq_init; depth 0 means one level in use.
 */
#ifndef GAMESEQUENCE_GAMESEQUENCE_H
#define GAMESEQUENCE_GAMESEQUENCE_H

#include "globalincs/pstypes.h"

// The depth of the state stack (-1 before gameseq_init).
int gameseq_get_depth();
// The state n levels below the current one (0 = the current state).
int gameseq_get_state(int n = 0);

#endif
