/*
 * The game-state machine: a stack of at most GS_STACK_LEVELS levels, each
 * holding one game state and its own ring of pending events.
 *
 * Invariants callers rely on:
 * - Anyone may post an event; only the main game file's event handler turns
 *   events into set, push and pop (the multiplayer code may also pop).
 * - Every state change calls game_leave_state(old, new) and then
 *   game_enter_state(old, new); a push runs the enter with the new level
 *   already in place, a pop runs the leave while the popped level is current.
 * - One pass of gameseq_process_events makes at most one state change and
 *   then runs exactly one frame of whatever state is current.
 * - A ring holds at most GS_QUEUE_SIZE - 1 pending events (head == tail means
 *   empty). A post into a full ring, a push beyond the top level and a pop
 *   whose leftovers do not fit the lower ring are refused with a developer
 *   warning; queued events are never overwritten.
 * - The depth is -1 until gameseq_init; every change before it is refused.
 * - State and event names are matched without regard to case.
 */
#ifndef GAMESEQUENCE_GAMESEQUENCE_H
#define GAMESEQUENCE_GAMESEQUENCE_H

#include "globalincs/pstypes.h"

#define GS_STACK_LEVELS 10
#define GS_QUEUE_SIZE 20

// Marks the end of a drain; no module posts it.
#define GS_EVENT_END_MARKER (-1)

enum {
    GS_EVENT_MAIN_MENU = 0,
    GS_EVENT_START_GAME,
    GS_EVENT_ENTER_GAME,
    GS_EVENT_START_GAME_QUICK,
    GS_EVENT_END_GAME,
    GS_EVENT_QUIT_GAME,
    GS_EVENT_PAUSE_GAME,
    GS_EVENT_PREVIOUS_STATE,
    GS_EVENT_OPTIONS_MENU,
    GS_EVENT_BARRACKS_MENU,
    GS_EVENT_TRAINING_MENU,  // 10
    GS_EVENT_TECH_MENU,
    GS_EVENT_LOAD_MISSION_MENU,
    GS_EVENT_SHIP_SELECTION,
    GS_EVENT_TOGGLE_FULLSCREEN,
    GS_EVENT_START_BRIEFING,
    GS_EVENT_DEBUG_PAUSE_GAME,
    GS_EVENT_HUD_CONFIG,
    GS_EVENT_MULTI_JOIN_GAME,
    GS_EVENT_CONTROL_CONFIG,
    GS_EVENT_EVENT_DEBUG,  // 20
    GS_EVENT_WEAPON_SELECTION,
    GS_EVENT_MISSION_LOG_SCROLLBACK,
    GS_EVENT_GAMEPLAY_HELP,
    GS_EVENT_DEATH_DIED,
    GS_EVENT_DEATH_BLEW_UP,
    GS_EVENT_NEW_CAMPAIGN,
    GS_EVENT_CREDITS,
    GS_EVENT_SHOW_GOALS,
    GS_EVENT_HOTKEY_SCREEN,
    GS_EVENT_VIEW_MEDALS,  // 30
    GS_EVENT_MULTI_HOST_SETUP,
    GS_EVENT_MULTI_CLIENT_SETUP,
    GS_EVENT_DEBRIEF,
    GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN,
    GS_EVENT_MULTI_STD_WAIT,
    GS_EVENT_STANDALONE_MAIN,
    GS_EVENT_MULTI_PAUSE,
    GS_EVENT_TEAM_SELECT,
    GS_EVENT_TRAINING_PAUSE,
    GS_EVENT_INGAME_PRE_JOIN,  // 40
    GS_EVENT_PLAYER_WARPOUT_START,
    GS_EVENT_PLAYER_WARPOUT_START_FORCED,
    GS_EVENT_PLAYER_WARPOUT_STOP,
    GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1,
    GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2,
    GS_EVENT_PLAYER_WARPOUT_DONE,
    GS_EVENT_STANDALONE_POSTGAME,
    GS_EVENT_INITIAL_PLAYER_SELECT,
    GS_EVENT_GAME_INIT,
    GS_EVENT_MULTI_MISSION_SYNC,  // 50
    GS_EVENT_MULTI_START_GAME,
    GS_EVENT_MULTI_HOST_OPTIONS,
    GS_EVENT_MULTI_DOGFIGHT_DEBRIEF,
    GS_EVENT_CAMPAIGN_ROOM,
    GS_EVENT_CMD_BRIEF,
    GS_EVENT_TOGGLE_GLIDE,
    GS_EVENT_RED_ALERT,
    GS_EVENT_SIMULATOR_ROOM,
    GS_EVENT_EMD_CAMPAIGN,  // ends a campaign; the stored name keeps this spelling for scripts
    GS_EVENT_END_DEMO,  // 60
    GS_EVENT_LOOP_BRIEF,
    GS_EVENT_CAMPAIGN_CHEAT,
    GS_EVENT_NET_CHAT,
    GS_EVENT_LAB,
    GS_EVENT_STORYBOOK,
    GS_NUM_EVENTS  // 66
};

// Readable name of event 59 for code.
#define GS_EVENT_END_CAMPAIGN GS_EVENT_EMD_CAMPAIGN

enum {
    GS_STATE_INVALID = 0,
    GS_STATE_MAIN_MENU,
    GS_STATE_GAME_PLAY,
    GS_STATE_GAME_PAUSED,
    GS_STATE_QUIT_GAME,
    GS_STATE_OPTIONS_MENU,
    GS_STATE_BARRACKS_MENU,
    GS_STATE_TECH_MENU,
    GS_STATE_TRAINING_MENU,
    GS_STATE_LOAD_MISSION_MENU,
    GS_STATE_BRIEFING,  // 10
    GS_STATE_SHIP_SELECT,
    GS_STATE_DEBUG_PAUSED,
    GS_STATE_HUD_CONFIG,
    GS_STATE_MULTI_JOIN_GAME,
    GS_STATE_CONTROL_CONFIG,
    GS_STATE_WEAPON_SELECT,
    GS_STATE_MISSION_LOG_SCROLLBACK,
    GS_STATE_DEATH_DIED,
    GS_STATE_DEATH_BLEW_UP,
    GS_STATE_SIMULATOR_ROOM,  // 20
    GS_STATE_CREDITS,
    GS_STATE_SHOW_GOALS,
    GS_STATE_HOTKEY_SCREEN,
    GS_STATE_VIEW_MEDALS,
    GS_STATE_MULTI_HOST_SETUP,
    GS_STATE_MULTI_CLIENT_SETUP,
    GS_STATE_DEBRIEF,
    GS_STATE_VIEW_CUTSCENES,
    GS_STATE_MULTI_STD_WAIT,
    GS_STATE_STANDALONE_MAIN,  // 30
    GS_STATE_MULTI_PAUSED,
    GS_STATE_TEAM_SELECT,
    GS_STATE_TRAINING_PAUSED,
    GS_STATE_INGAME_PRE_JOIN,
    GS_STATE_EVENT_DEBUG,
    GS_STATE_STANDALONE_POSTGAME,
    GS_STATE_INITIAL_PLAYER_SELECT,
    GS_STATE_MULTI_MISSION_SYNC,
    GS_STATE_MULTI_START_GAME,
    GS_STATE_MULTI_HOST_OPTIONS,  // 40
    GS_STATE_MULTI_DOGFIGHT_DEBRIEF,
    GS_STATE_CAMPAIGN_ROOM,
    GS_STATE_CMD_BRIEF,
    GS_STATE_RED_ALERT,
    GS_STATE_END_OF_CAMPAIGN,
    GS_STATE_GAMEPLAY_HELP,
    GS_STATE_END_DEMO,
    GS_STATE_LOOP_BRIEF,
    GS_STATE_NET_CHAT,
    GS_STATE_LAB,  // 50
    GS_STATE_STORYBOOK,
    GS_NUM_STATES  // 52
};

// One level of the stack. The ring is empty when head equals tail.
struct gameseq_level {
    int state;
    int events[GS_QUEUE_SIZE];
    int tail;  // next slot to write
    int head;  // next slot to read
};

// Names by which scripts address states and events; constant.
extern const char *const gameseq_state_names[GS_NUM_STATES];
extern const int gameseq_num_states;
extern const char *const gameseq_event_names[GS_NUM_EVENTS];
extern const int gameseq_num_events;

// Empties all levels (state 0, empty rings) and sets the depth to 0. Called
// once by game initialisation; a later call starts the stack afresh.
void gameseq_init();

// 1 once gameseq_init has run, else 0.
int gameseq_is_running();

// Queues event on the current level. Refused (developer warning, nothing
// queued) before gameseq_init and when the ring already holds 19 events.
void gameseq_post_event(int event);

// The state n levels below the top (0 = current). 0 when n is outside
// 0..depth or before gameseq_init.
int gameseq_get_state(int n = 0);

// Index of the top level; -1 before gameseq_init.
int gameseq_get_depth();

// The state of the level below the current one; -1 at depth 0 or less.
int gameseq_get_previous_state();

// Number of the state whose stored name equals name (any case); -1 when
// none matches or name is null.
int gameseq_state_index(const char *name);

// Number of the event whose stored name equals name (any case); -1 when
// none matches or name is null.
int gameseq_event_index(const char *name);

// Replaces the current state; the level's pending events are dropped. Does
// nothing when new_state is current and override is 0.
void gameseq_set_state(int new_state, int override = 0);

// Opens a new level with new_state and an empty ring. Does nothing when
// new_state is current; refused (developer warning) at the top level.
void gameseq_push_state(int new_state);

// Returns to the level below; the popped level's pending events follow the
// lower level's own, oldest first (those that do not fit are dropped with a
// developer warning). Does nothing at depth 0.
void gameseq_pop_state();

// One pass: hands the current level's events to the event handler until the
// state changes, then runs one frame of the current state. Returns the
// current state afterwards (GS_STATE_INVALID before gameseq_init).
int gameseq_process_events();

#endif
