// The game events waiting in the game sequence's queue, for tests that check
// what a step posted without letting the machine handle it.
#ifndef TEST_SUPPORT_PENDING_EVENTS_H
#define TEST_SUPPORT_PENDING_EVENTS_H

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"

#include <vector>

namespace testutil {

// The events waiting on the current level, oldest first.
inline std::vector<int> pending_events()
{
    std::vector<int> out;
    const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
    if (!level) {
        return out;
    }
    for (int i = level->head; i != level->tail; i = (i + 1) % GS_QUEUE_SIZE) {
        out.push_back(level->events[i]);
    }
    return out;
}

}  // namespace testutil

#endif
