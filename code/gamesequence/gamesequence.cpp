// The game-state machine: the stack of levels with their event rings. What
// the states mean lives in the main game file's dispatchers.

#include "gamesequence/gamesequence_internal.h"

#include "corvessan2/corvessan2.h"

#include <strings.h>

// The position of a name is its state number, so the order must follow the enum in the header. A
// name too few would leave a null at the end, which gameseq_state_index would pass to strcasecmp.
const char *const gameseq_state_names[GS_NUM_STATES] = {
    "NOT A VALID STATE",
    "GS_STATE_MAIN_MENU",
    "GS_STATE_GAME_PLAY",
    "GS_STATE_GAME_PAUSED",
    "GS_STATE_QUIT_GAME",
    "GS_STATE_OPTIONS_MENU",
    "GS_STATE_BARRACKS_MENU",
    "GS_STATE_TECH_MENU",
    "GS_STATE_TRAINING_MENU",
    "GS_STATE_LOAD_MISSION_MENU",
    "GS_STATE_BRIEFING",
    "GS_STATE_SHIP_SELECT",
    "GS_STATE_DEBUG_PAUSED",
    "GS_STATE_HUD_CONFIG",
    "GS_STATE_MULTI_JOIN_GAME",
    "GS_STATE_CONTROL_CONFIG",
    "GS_STATE_WEAPON_SELECT",
    "GS_STATE_MISSION_LOG_SCROLLBACK",
    "GS_STATE_DEATH_DIED",
    "GS_STATE_DEATH_BLEW_UP",
    "GS_STATE_SIMULATOR_ROOM",
    "GS_STATE_CREDITS",
    "GS_STATE_SHOW_GOALS",
    "GS_STATE_HOTKEY_SCREEN",
    "GS_STATE_VIEW_MEDALS",
    "GS_STATE_MULTI_HOST_SETUP",
    "GS_STATE_MULTI_CLIENT_SETUP",
    "GS_STATE_DEBRIEF",
    "GS_STATE_VIEW_CUTSCENES",
    "GS_STATE_MULTI_STD_WAIT",
    "GS_STATE_STANDALONE_MAIN",
    "GS_STATE_MULTI_PAUSED",
    "GS_STATE_TEAM_SELECT",
    "GS_STATE_TRAINING_PAUSED",
    "GS_STATE_INGAME_PRE_JOIN",
    "GS_STATE_EVENT_DEBUG",
    "GS_STATE_STANDALONE_POSTGAME",
    "GS_STATE_INITIAL_PLAYER_SELECT",
    "GS_STATE_MULTI_MISSION_SYNC",
    "GS_STATE_MULTI_START_GAME",
    "GS_STATE_MULTI_HOST_OPTIONS",
    "GS_STATE_MULTI_DOGFIGHT_DEBRIEF",
    "GS_STATE_CAMPAIGN_ROOM",
    "GS_STATE_CMD_BRIEF",
    "GS_STATE_RED_ALERT",
    "GS_STATE_END_OF_CAMPAIGN",
    "GS_STATE_GAMEPLAY_HELP",
    "GS_STATE_END_DEMO",
    "GS_STATE_LOOP_BRIEF",
    "GS_STATE_NET_CHAT",
    "GS_STATE_LAB",
    "GS_STATE_STORYBOOK",
};
const int gameseq_num_states = GS_NUM_STATES;

// Ordered by event number under the same rule as the state names; gameseq_event_index returns the
// position found here.
const char *const gameseq_event_names[GS_NUM_EVENTS] = {
    "GS_EVENT_MAIN_MENU",
    "GS_EVENT_START_GAME",
    "GS_EVENT_ENTER_GAME",
    "GS_EVENT_START_GAME_QUICK",
    "GS_EVENT_END_GAME",
    "GS_EVENT_QUIT_GAME",
    "GS_EVENT_PAUSE_GAME",
    "GS_EVENT_PREVIOUS_STATE",
    "GS_EVENT_OPTIONS_MENU",
    "GS_EVENT_BARRACKS_MENU",
    "GS_EVENT_TRAINING_MENU",
    "GS_EVENT_TECH_MENU",
    "GS_EVENT_LOAD_MISSION_MENU",
    "GS_EVENT_SHIP_SELECTION",
    "GS_EVENT_TOGGLE_FULLSCREEN",
    "GS_EVENT_START_BRIEFING",
    "GS_EVENT_DEBUG_PAUSE_GAME",
    "GS_EVENT_HUD_CONFIG",
    "GS_EVENT_MULTI_JOIN_GAME",
    "GS_EVENT_CONTROL_CONFIG",
    "GS_EVENT_EVENT_DEBUG",
    "GS_EVENT_WEAPON_SELECTION",
    "GS_EVENT_MISSION_LOG_SCROLLBACK",
    "GS_EVENT_GAMEPLAY_HELP",
    "GS_EVENT_DEATH_DIED",
    "GS_EVENT_DEATH_BLEW_UP",
    "GS_EVENT_NEW_CAMPAIGN",
    "GS_EVENT_CREDITS",
    "GS_EVENT_SHOW_GOALS",
    "GS_EVENT_HOTKEY_SCREEN",
    "GS_EVENT_VIEW_MEDALS",
    "GS_EVENT_MULTI_HOST_SETUP",
    "GS_EVENT_MULTI_CLIENT_SETUP",
    "GS_EVENT_DEBRIEF",
    "GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN",
    "GS_EVENT_MULTI_STD_WAIT",
    "GS_EVENT_STANDALONE_MAIN",
    "GS_EVENT_MULTI_PAUSE",
    "GS_EVENT_TEAM_SELECT",
    "GS_EVENT_TRAINING_PAUSE",
    "GS_EVENT_INGAME_PRE_JOIN",
    "GS_EVENT_PLAYER_WARPOUT_START",
    "GS_EVENT_PLAYER_WARPOUT_START_FORCED",
    "GS_EVENT_PLAYER_WARPOUT_STOP",
    "GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1",
    "GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2",
    "GS_EVENT_PLAYER_WARPOUT_DONE",
    "GS_EVENT_STANDALONE_POSTGAME",
    "GS_EVENT_INITIAL_PLAYER_SELECT",
    "GS_EVENT_GAME_INIT",
    "GS_EVENT_MULTI_MISSION_SYNC",
    "GS_EVENT_MULTI_START_GAME",
    "GS_EVENT_MULTI_HOST_OPTIONS",
    "GS_EVENT_MULTI_DOGFIGHT_DEBRIEF",
    "GS_EVENT_CAMPAIGN_ROOM",
    "GS_EVENT_CMD_BRIEF",
    "GS_EVENT_TOGGLE_GLIDE",
    "GS_EVENT_RED_ALERT",
    "GS_EVENT_SIMULATOR_ROOM",
    "GS_EVENT_EMD_CAMPAIGN",
    "GS_EVENT_END_DEMO",
    "GS_EVENT_LOOP_BRIEF",
    "GS_EVENT_CAMPAIGN_CHEAT",
    "GS_EVENT_NET_CHAT",
    "GS_EVENT_LAB",
    "GS_EVENT_STORYBOOK",
};
const int gameseq_num_events = GS_NUM_EVENTS;

namespace {
// Only levels 0 to Gs_depth are live. A level above that keeps its old contents until a push
// resets it.
gameseq_level Gs_stack[GS_STACK_LEVELS];
int Gs_depth = -1;

const gameseq_dispatch Main_game_dispatch = {game_process_event, game_enter_state, game_leave_state, game_do_state};
// The handlers that every state change and every pass go through; gameseq_set_dispatch replaces
// all four together.
gameseq_dispatch Dispatch = Main_game_dispatch;

int ring_next(int index)
{
    return (index + 1) % GS_QUEUE_SIZE;
}

bool ring_is_empty(const gameseq_level &level)
{
    return level.head == level.tail;
}

bool ring_is_full(const gameseq_level &level)
{
    // One slot stays unused so that full and empty differ: with head 0 and tail 19 the next tail
    // would be 0, so the ring is full at 19 events.
    return ring_next(level.tail) == level.head;
}

// Appends to a level's ring; refuses rather than overwrite the oldest event
// (a full ring whose tail caught up with its head would read as empty).
bool ring_put(gameseq_level &level, int event)
{
    if (ring_is_full(level)) {
        return false;
    }
    level.events[level.tail] = event;
    level.tail = ring_next(level.tail);
    return true;
}

// Callers must check that the ring is not empty. Taking from an empty one would move head past
// tail, and the ring would then look as if it held 19 events.
int ring_take(gameseq_level &level)
{
    const int event = level.events[level.head];
    level.head = ring_next(level.head);
    return event;
}

// Needs a depth of at least 0; the public functions test for that before they call it.
int current_state()
{
    return Gs_stack[Gs_depth].state;
}
}

void gameseq_init()
{
    // Wipes the levels directly, without calling any handler, so a restart does not run the leave
    // code of states that were still open.
    for (gameseq_level &level : Gs_stack) {
        level.state = GS_STATE_INVALID;
        level.tail = 0;
        level.head = 0;
        memset(level.events, 0, sizeof(level.events));
    }
    Gs_depth = 0;
}

int gameseq_is_running()
{
    return Gs_depth != -1 ? 1 : 0;
}

void gameseq_post_event(int event)
{
    if (Gs_depth < 0) {
        Warning("Game event %d posted before the state machine started\n", event);
        return;
    }
    // The event belongs to whichever level is on top at the time of the post, and waits there if
    // another level is pushed before it is handled.
    if (!ring_put(Gs_stack[Gs_depth], event)) {
        Warning("Event queue of level %d is full; event %d refused\n", Gs_depth, event);
    }
}

int gameseq_get_state(int n)
{
    if (Gs_depth < 0 || n < 0 || n > Gs_depth) {
        return GS_STATE_INVALID;
    }
    // Counts down from the top, unlike gameseq_get_level, which counts up from the bottom. At
    // depth 2, n = 2 gives the state of level 0.
    return Gs_stack[Gs_depth - n].state;
}

int gameseq_get_depth()
{
    return Gs_depth;
}

int gameseq_get_previous_state()
{
    if (Gs_depth <= 0) {
        return -1;
    }
    return Gs_stack[Gs_depth - 1].state;
}

int gameseq_state_index(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < gameseq_num_states; i++) {
        if (!strcasecmp(name, gameseq_state_names[i])) {
            return i;
        }
    }
    return -1;
}

int gameseq_event_index(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < gameseq_num_events; i++) {
        if (!strcasecmp(name, gameseq_event_names[i])) {
            return i;
        }
    }
    return -1;
}

void gameseq_set_state(int new_state, int override)
{
    if (Gs_depth < 0) {
        Warning("State %d set before the state machine started\n", new_state);
        return;
    }
    const int old_state = current_state();
    // With override set, the current state is left and entered again, and both handlers receive
    // the same state twice.
    if (new_state == old_state && !override) {
        return;
    }

    // Events queued for the old state mean nothing to the new one.
    gameseq_level &level = Gs_stack[Gs_depth];
    // Draining comes before the handlers run, so events they post on this level are kept for the
    // new state. An end marker stops the drain and leaves whatever follows it queued.
    while (!ring_is_empty(level)) {
        if (ring_take(level) == GS_EVENT_END_MARKER) {
            break;
        }
    }

    Dispatch.leave_state(old_state, new_state);
    // Changed between the two calls, so the leave handler still finds the old state current and
    // the enter handler finds the new one.
    Gs_stack[Gs_depth].state = new_state;
    Dispatch.enter_state(old_state, new_state);
}

void gameseq_push_state(int new_state)
{
    if (Gs_depth < 0) {
        Warning("State %d pushed before the state machine started\n", new_state);
        return;
    }
    const int old_state = current_state();
    if (new_state == old_state) {
        return;
    }
    // Tested before anything is touched, so a refused push calls no handler and leaves the current
    // state as it was. The highest usable depth is 9.
    if (Gs_depth >= GS_STACK_LEVELS - 1) {
        Warning("State stack is full (%d levels); push of state %d refused\n", GS_STACK_LEVELS, new_state);
        return;
    }

    Gs_depth++;
    Dispatch.leave_state(old_state, new_state);

    gameseq_level &level = Gs_stack[Gs_depth];
    level.state = new_state;
    // Equal indices are enough to empty the ring; old values in the array are never read. The ring
    // of the level below is untouched, and its events wait for the pop.
    level.tail = 0;
    level.head = 0;

    Dispatch.enter_state(old_state, new_state);
}

void gameseq_pop_state()
{
    // The bottom level can be replaced by gameseq_set_state but not popped. The same test covers a
    // machine that has not started.
    if (Gs_depth <= 0) {
        return;
    }
    const int old_state = current_state();
    const int new_state = Gs_stack[Gs_depth - 1].state;

    // Runs before the depth drops, so an event posted by the leave handler lands in the popped
    // ring and moves down with the other leftovers.
    Dispatch.leave_state(old_state, new_state);
    Gs_depth--;

    // Leftovers follow the lower level's own events. Whatever does not fit is
    // dropped rather than written over events still waiting there.
    gameseq_level &popped = Gs_stack[Gs_depth + 1];
    gameseq_level &lower = Gs_stack[Gs_depth];
    // The popped level is still intact just above the new top, so its ring can be read after the
    // depth has changed. If the lower ring holds 15 events and the popped one 6, four move down
    // and two are dropped with a warning.
    while (!ring_is_empty(popped)) {
        const int event = ring_take(popped);
        if (!ring_put(lower, event)) {
            Warning("Event queue of level %d is full; event %d of the popped level dropped\n", Gs_depth, event);
        }
    }

    // Called after the merge, so events posted by the enter handler queue behind the leftovers.
    Dispatch.enter_state(old_state, new_state);
}

int gameseq_process_events()
{
    if (Gs_depth < 0) {
        Warning("Game events processed before the state machine started\n");
        return GS_STATE_INVALID;
    }
    const int start_state = current_state();

    // At most one state change per pass: what follows it waits for the next
    // pass, after one frame of the new state.
    while (!ring_is_empty(Gs_stack[Gs_depth])) {
        // The event is removed before it is handled, and the ring is tested again each round, so
        // an event posted by a handler is still processed in this pass if the state stays the
        // same.
        const int event = ring_take(Gs_stack[Gs_depth]);
        if (event == GS_EVENT_END_MARKER) {
            break;
        }
        Dispatch.process_event(current_state(), event);
        // Compares state numbers only, so a forced restart of the same state does not end the
        // pass.
        if (current_state() != start_state) {
            break;
        }
    }

    // Runs even when no event was waiting. The state is read again for the return value because
    // the frame itself may have changed it.
    Dispatch.do_state(current_state());
    return current_state();
}

int gameseq_get_pending_event_count()
{
    if (Gs_depth < 0) {
        return 0;
    }
    const gameseq_level &level = Gs_stack[Gs_depth];
    // Adding the ring size keeps the difference from going negative once tail has wrapped: head 18
    // and tail 3 give 5.
    return (level.tail - level.head + GS_QUEUE_SIZE) % GS_QUEUE_SIZE;
}

const gameseq_level *gameseq_get_level(int level)
{
    if (level < 0 || level > Gs_depth) {
        return nullptr;
    }
    // Points into the live stack, so what the caller sees changes as the machine runs.
    return &Gs_stack[level];
}

void gameseq_set_dispatch(const gameseq_dispatch *dispatch)
{
    // The handlers are copied, so the caller's struct need not outlive the call. Null brings back
    // the main game's handlers.
    Dispatch = dispatch ? *dispatch : Main_game_dispatch;
}
