/*
 * Lets enter, leave and frame through to the game only for Served_state, while events go straight
 * to game_process_event. only_state() sets that state and returns the one shared table, so a later
 * call redirects a table already in use.
 */
#include "support/one_state.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence_internal.h"

namespace testutil {

namespace {

int Served_state = -1;

void enter(int old_state, int new_state)
{
    if (new_state == Served_state) {
        game_enter_state(old_state, new_state);
    }
}

void leave(int old_state, int new_state)
{
    if (old_state == Served_state) {
        game_leave_state(old_state, new_state);
    }
}

void frame(int state)
{
    if (state == Served_state) {
        game_do_state(state);
    }
}

const gameseq_dispatch One_state_dispatch = {game_process_event, enter, leave, frame};

}  // namespace

const gameseq_dispatch *only_state(int state)
{
    Served_state = state;
    return &One_state_dispatch;
}

}  // namespace testutil
