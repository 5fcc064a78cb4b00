/*
 * Mission goals and events: the mission's objectives and its script, read
 * from "#Goals" and "#Events", evaluated once per game-play frame, and the
 * objectives screen.
 *
 * Invariants callers rely on:
 * - Mission_goals[0 .. Num_goals - 1] and Mission_events[0 ..
 *   Num_mission_events - 1] in file order; the tables never hold more than
 *   MAX_GOALS and MAX_MISSION_EVENTS (the reader refuses the surplus).
 * - A goal resolves once (complete or failed) and is not evaluated again
 *   unless its status is put back to incomplete. An event's formula is -1
 *   once it has finished.
 * - Operations by index from the network check the index; the others are
 *   called with valid indices.
 */
#ifndef MISSION_MISSIONGOALS_H
#define MISSION_MISSIONGOALS_H

#include "globalincs/pstypes.h"

#define MAX_GOALS 30
#define MAX_MISSION_EVENTS 150

#define GOAL_NAME_LEN 32
#define GOAL_MESSAGE_LEN 128

// mission_goal.type: the type in the low bits, the invalid flag above them.
#define GOAL_TYPE_MASK 0xffff
#define GOAL_TYPE_PRIMARY 0
#define GOAL_TYPE_SECONDARY 1
#define GOAL_TYPE_BONUS 2
#define GOAL_FLAG_INVALID 0x10000

// mission_goal.status.
#define GOAL_FAILED 0
#define GOAL_COMPLETE 1
#define GOAL_INCOMPLETE 2

// mission_goal.flags.
#define GOAL_FLAG_NO_MUSIC 0x1

// mission_event.flags.
#define EVENT_FLAG_CURRENT 0x1
#define EVENT_FLAG_WAVE_WAIT 0x2
#define EVENT_FLAG_WAVE_SHOWN 0x4

// mission_event_status results.
#define EVENT_STATUS_INACTIVE 0
#define EVENT_STATUS_CURRENT 1
#define EVENT_STATUS_SATISFIED 2
#define EVENT_STATUS_FAILED 3

// Directive_count while a single named wing waits for its next wave.
#define DIRECTIVE_WAVE_PAUSE (-999)

// How long a wave pause shows its directive as current.
#define DIRECTIVE_WAVE_SHOW_MS 7000
// Delay of the directive-satisfied sound after an event with a directive
// becomes true.
#define DIRECTIVE_SOUND_DELAY_MS 500
// The full pass runs this often in a training mission.
#define TRAINING_GOAL_CHECK_MS 500
// Game sound of a satisfied directive, and the directives gauge.
#define SND_DIRECTIVE_COMPLETE 57
#define HUD_DIRECTIVES_VIEW 18

struct mission_goal {
    char name[GOAL_NAME_LEN];
    int type;    // GOAL_TYPE_ in the low bits, GOAL_FLAG_INVALID
    int status;  // GOAL_FAILED, GOAL_COMPLETE or GOAL_INCOMPLETE
    char message[GOAL_MESSAGE_LEN];
    int formula;
    int score;
    int flags;  // GOAL_FLAG_NO_MUSIC
    int team;
};

struct mission_event {
    char name[GOAL_NAME_LEN];  // may be empty
    int formula;               // -1 once finished
    int result;
    int repeat_count;  // negative: without end; never 0 in a loaded event
    int interval;      // seconds between repeats, -1 none
    int timestamp;     // running: next repeat (timestamp, 0 none); finished: mission time
    int score;
    int chain_delay;  // -1 not chained, else seconds after the event before
    int flags;        // EVENT_FLAG_ bits
    char *objective_text;      // owned, may be null
    char *objective_key_text;  // owned, may be null
    int count;                 // directive count shown beside the directive
    int satisfied_time;        // mission time first true (or failed, or pause shown); 0 none
    int current_since;         // ticker when first reported current; 0 until then
    int team;                  // -1 none
};

extern mission_goal Mission_goals[MAX_GOALS];
extern int Num_goals;
extern mission_event Mission_events[MAX_MISSION_EVENTS];
extern int Num_mission_events;

// The event whose formula is being evaluated; 0 outside an evaluation.
extern int Current_event_index;
// Outstanding objects the status operators add up during one event's
// evaluation, or DIRECTIVE_WAVE_PAUSE.
extern int Directive_count;
// Set to 1 before an event's formula is evaluated; the evaluator clears it
// when the formula cannot be evaluated yet.
extern int Directive_current;

// ---- reading ---------------------------------------------------------------

// One "#Events" entry into Mission_events[Num_mission_events] (the caller
// counts it). A repeat count of 0 is fatal.
void mission_parse_events();
// One "#Goals" entry into Mission_goals[Num_goals], counted here; with the
// table full the entry is refused with a parse error and skipped.
void mission_parse_goals();

// ---- level -----------------------------------------------------------------

// Level start of goals and events.
void mission_goals_level_init();
// Frees the events' objective texts at level close.
void mission_goals_level_close();
// Once per game-play frame: evaluates the mission's events and goals.
void mission_goals_frame();
// Evaluates one event with its chaining, repeats, score and directive state.
void mission_event_eval(int event_index);

// ---- status and queries ----------------------------------------------------

// GOAL_FAILED or GOAL_COMPLETE with the announcement, log entry and score;
// any other status is only stored.
void mission_goal_set_status(int goal_index, int status);
// By name (case ignored): switch an incomplete goal off or on; resolved goals
// and unknown names are left alone.
void mission_goal_invalidate(const char *name);
void mission_goal_validate(const char *name);
// The same by index; an index outside the goals does nothing.
void mission_goal_set_valid(int goal_index, int valid);
// EVENT_STATUS_ of the event's directive.
int mission_event_status(int event_index);
// Starts a wave pause on the event; an index outside the events does nothing.
void mission_event_set_wave_wait(int event_index);

// 1 when no valid primary or secondary goal is failed or incomplete (also 1
// with no goals).
int mission_goals_all_complete();
// 1 when a valid goal of the type (and of the team when team >= 0) is
// incomplete.
int mission_goals_any_incomplete(int type, int team);
// Counts the valid goals of the type (of the team when team >= 0) into
// *total and those resolved into *resolved.
void mission_goals_count_resolved(int type, int *resolved, int *total, int team);
// Localised "Primary", "Secondary" or "Bonus"; null for any other type.
const char *mission_goal_type_name(int type);

// ---- bulk operations -------------------------------------------------------

// At mission end: every incomplete goal fails and every pending event closes.
void mission_goals_fail_unresolved();
// Every goal fails, whatever its status (the player turned traitor).
void mission_goals_fail_all();
// Every goal complete, without side effects.
void mission_goals_mark_all_complete();
// Every event true and finished.
void mission_events_mark_all_true();
// Every goal of the type complete, then the HUD says so.
void mission_goals_mark_type_complete(int type);

// ---- objectives display (missiongoaldisplay.cpp) --------------------------
//
// One display state shared by the briefing, the message log and the
// objectives screen (one of them open at a time). Its lines point into the
// goals' messages and stay valid until the goals are read again; a goal's
// icon follows its status at every draw.

#define GOAL_DISPLAY_MAX_LINES 200
// Goals one list shows; more valid goals of one kind are left out with a
// developer warning.
#define GOAL_DISPLAY_MAX_PER_LIST 15
#define GOAL_DISPLAY_NUM_ICONS 3
#define GOAL_DISPLAY_ICON_COMPLETE 0
#define GOAL_DISPLAY_ICON_INCOMPLETE 1
#define GOAL_DISPLAY_ICON_FAILED 2

struct goal_display_list {
    int count;
    mission_goal *goals[GOAL_DISPLAY_MAX_PER_LIST];
    int line_offsets[GOAL_DISPLAY_MAX_PER_LIST];  // first line in the buffer
    int line_spans[GOAL_DISPLAY_MAX_PER_LIST];    // number of lines
};

struct goal_display_state {
    int num_lines;
    int line_lengths[GOAL_DISPLAY_MAX_LINES];       // 0 for a blank line
    const char *line_starts[GOAL_DISPLAY_MAX_LINES];
    goal_display_list lists[3];  // by GOAL_TYPE_
    int icon_x, text_x, top_y, width, height;  // base-resolution pixels
    int icons[GOAL_DISPLAY_NUM_ICONS];  // "ObjComp", "ObjIncomp", "ObjFail"; -1 none
    int full_warned;
};

// Sets the area (icon column x, top y, width from the icon column, height),
// selects the goals (the local player's team in a team-versus-team game),
// builds the lines and loads the status icons. Returns the line count; lines
// beyond 200 are not shown (developer warning). A goal of an unknown type
// ends the program.
int mission_goals_display_init(int x, int y, int w, int h);
// Draws the lines that fit from first_line and the status icons of the goals
// at that scroll position.
void mission_goals_display_draw(int first_line);
// The three status icons with their names (message log screen).
void mission_goals_display_legend();
// Releases the status icons.
void mission_goals_display_close();

// ---- objectives screen -----------------------------------------------------

// Opens the objectives screen.
void goal_screen_init();
// One frame of the objectives screen; the frame time is not needed.
void goal_screen_do_frame(float frametime);
// Closes the objectives screen.
void goal_screen_close();
// Leaves the objectives screen with its sound.
void goal_screen_exit();
#endif
