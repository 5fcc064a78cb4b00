// Views and the dispatch of the state machine, shared by the module's source
// and the tests and tools that drive it: no other module includes this header.
#ifndef GAMESEQUENCE_GAMESEQUENCE_INTERNAL_H
#define GAMESEQUENCE_GAMESEQUENCE_INTERNAL_H

#include "gamesequence/gamesequence.h"

// Number of events pending on the current level (0 before gameseq_init).
// For tests and tools: a read-out of module state.
int gameseq_get_pending_event_count();

// Read-only view of one level for inspection; null outside 0..depth.
// For tests and tools: a read-out of module state.
const gameseq_level *gameseq_get_level(int level);

// What the machine calls to give states their meaning. By default the main
// game file's game_process_event, game_enter_state, game_leave_state and
// game_do_state. For tests and tools: a recorder. Null restores the default.
struct gameseq_dispatch {
    void (*process_event)(int current_state, int event);
    void (*enter_state)(int old_state, int new_state);
    void (*leave_state)(int old_state, int new_state);
    void (*do_state)(int state);
};
void gameseq_set_dispatch(const gameseq_dispatch *dispatch);

#endif
