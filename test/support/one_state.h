// The game's state machine with one screen of its own: events are handled
// by the game, and only the chosen state's enter, leave and frame run; the
// states around it change without their screens (a screen's test needs no
// art or set-up of the screens it leads to).
#ifndef TEST_SUPPORT_ONE_STATE_H
#define TEST_SUPPORT_ONE_STATE_H

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"

namespace testutil {

// The dispatch for gameseq_set_dispatch; choosing another state changes
// the one the returned table serves.
const gameseq_dispatch *only_state(int state);

}  // namespace testutil

#endif
