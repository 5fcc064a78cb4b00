// Mission goals and events: reading, the per-frame pass, status changes and
// their announcements, bulk operations and the console commands.

#include "mission/missiongoals.h"
#include "mission/missiongoals_internal.h"

#include "debugconsole/console.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "network/stand_server.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "sound/sound.h"
#include "stats/scoring.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

// Holds the goals and events of a mission and carries them from parsed formulas to a final result.
// mission_goals_level_init must run before parsing, since it empties the tables that the parse
// functions fill. After that mission_goals_frame does the work: it evaluates events due for a
// repeat, then open goals, then events still waiting to become true. Goal results found there go
// through mission_goal_set_status, which sends, announces, logs and scores them, while
// mission_event_eval does the bookkeeping of events itself. A formula of -1 marks an event as
// finished, and GOAL_INCOMPLETE marks a goal as still open.
mission_goal Mission_goals[MAX_GOALS];
int Num_goals = 0;
mission_event Mission_events[MAX_MISSION_EVENTS];
int Num_mission_events = 0;

// Timestamp of the next full evaluation pass.
static int Mission_goals_next_check = 0;
// Set to the event being evaluated while its formula runs, and put back to 0 afterwards.
int Current_event_index = 0;
// Cleared before an event is evaluated and read right after its formula has run, so it carries a
// count out of the formula to mission_event_eval.
int Directive_count = 0;
int Directive_current = 0;
// 0 means that no sound is pending. There is one stamp for all events, so an event satisfied while
// another sound is waiting moves the sound back.
int Directive_sound_timestamp = 0;
int Directive_wave_timestamp = 0;

// Longest objective text of an event.
#define EVENT_OBJECTIVE_LEN 32

// The type looked up in this table is stored in the goal and later compared with the GOAL_TYPE_*
// values, so the order of the names must match them.
static const char Goal_type_names[3][32] = {"Primary", "Secondary", "Bonus"};

// ---- reading ---------------------------------------------------------------

void mission_parse_events()
{
    // Fills the slot at Num_mission_events and leaves the count as it is. The slot must be within
    // the table at the call, and the event takes part in the passes only once the count has been
    // raised.
    mission_event *event = &Mission_events[Num_mission_events];
    // A negative delay means the event is not chained; mission_event_may_eval then lets it be
    // evaluated without looking at its neighbours.
    event->chain_delay = -1;

    required_string("$Formula:");
    event->formula = sexp_parse_from_text();

    event->name[0] = '\0';
    if (optional_string("+Name:")) {
        stuff_string(event->name, STUFF_NAME, GOAL_NAME_LEN);
    }
    event->repeat_count = 1;
    if (optional_string("+Repeat Count:")) {
        stuff_int(&event->repeat_count);
    }
    event->interval = -1;
    if (optional_string("+Interval:")) {
        stuff_int(&event->interval);
    }
    event->score = 0;
    if (optional_string("+Score:")) {
        stuff_int(&event->score);
    }
    if (optional_string("+Chained:")) {
        stuff_int(&event->chain_delay);
    }
    // The record may still hold the texts of a mission read before and not
    // closed: they go, not leak.
    event->objective_text = (char *)mem_free(event->objective_text);
    event->objective_key_text = (char *)mem_free(event->objective_key_text);
    if (optional_string("+Objective:")) {
        event->objective_text = stuff_string_alloc(STUFF_NAME, nullptr, EVENT_OBJECTIVE_LEN);
    }
    if (optional_string("+Objective key:")) {
        event->objective_key_text = stuff_string_alloc(STUFF_NAME, nullptr, EVENT_OBJECTIVE_LEN);
    }
    event->team = -1;
    if (optional_string("+Team:")) {
        stuff_int(&event->team);
    }
    // A timestamp of 0 means the event has not been true yet. mission_goals_frame uses this to
    // tell such events from those waiting for a repeat.
    event->timestamp = 0;

    // A positive count runs down to 0, which finishes the event, while a negative one never gets
    // there and repeats without end. A starting value of 0 fits neither case.
    if (event->repeat_count == 0) {
        Error("Repeat count for mission event %s is 0.\nMust be >= 1 or negative!", event->name);
    }
}

void mission_parse_goals()
{
    if (Num_goals >= MAX_GOALS) {
        parse_error_report(1, "Too many goals in the mission; the limit is %d.\n", MAX_GOALS);
        // The goal's own $Type: has to be consumed first, or the skip would stop at once on the
        // same goal. It then runs to the next goal or to the waypoints.
        required_string("$Type:");
        skip_to_start_of_string_either("$Type:", "#Waypoints");
        return;
    }
    mission_goal *goal = &Mission_goals[Num_goals];

    int type = -1;
    stuff_name_lookup("$Type:", &type, STUFF_NAME, Goal_type_names, 3, "goal type");
    goal->type = type;

    required_string("+Name:");
    stuff_string(goal->name, STUFF_NAME, GOAL_NAME_LEN);

    if (optional_string("$Message:")) {
        stuff_string(goal->message, STUFF_NAME, GOAL_MESSAGE_LEN);
    } else {
        required_string("$MessageNew:");
        stuff_string(goal->message, STUFF_MULTI_TEXT, GOAL_MESSAGE_LEN);
    }

    // The rating is read and dropped: the text has to be consumed so that parsing can go on with
    // the formula.
    if (optional_string("$Rating:")) {
        int rating;
        stuff_int(&rating);
    }

    required_string("$Formula:");
    goal->formula = sexp_parse_from_text();

    goal->flags = 0;
    if (optional_string("+Invalid:")) {
        // The mark is a bit in the type field, not in flags. Code that compares types must
        // therefore apply GOAL_TYPE_MASK first.
        goal->type |= GOAL_FLAG_INVALID;
    }
    if (optional_string("+Invalid")) {
        goal->type |= GOAL_FLAG_INVALID;
    }
    if (optional_string("+No music")) {
        goal->flags |= GOAL_FLAG_NO_MUSIC;
    }
    goal->score = 0;
    if (optional_string("+Score:")) {
        stuff_int(&goal->score);
    }
    goal->team = 0;
    if (optional_string("+Team:")) {
        stuff_int(&goal->team);
    }
    Num_goals++;
}

// ---- level -----------------------------------------------------------------

void mission_goals_level_init()
{
    // A level that was never closed (a mission started over) still owns
    // its events' objective texts.
    mission_goals_level_close();
    Num_goals = 0;
    for (mission_goal &goal : Mission_goals) {
        goal.status = GOAL_INCOMPLETE;
        goal.flags = 0;
        goal.team = 0;
    }
    // The close above walks the events by the old count, so it has to run before the count drops
    // to 0; otherwise it would free nothing.
    Num_mission_events = 0;
    for (mission_event &event : Mission_events) {
        event.result = 0;
        event.flags = 0;
        event.count = 0;
        event.satisfied_time = 0;
        event.current_since = 0;
        event.team = -1;
    }
    Mission_goals_next_check = timestamp(0);
    Directive_sound_timestamp = 0;
    Directive_wave_timestamp = 0;
}

// Frees the objective texts that the events own. The pointers are set to null, so another call,
// such as the one in mission_goals_level_init, finds nothing left to free.
void mission_goals_level_close()
{
    for (int i = 0; i < Num_mission_events; i++) {
        mission_event &event = Mission_events[i];
        if (event.objective_text) {
            mem_free(event.objective_text);
            event.objective_text = nullptr;
        }
        if (event.objective_key_text) {
            mem_free(event.objective_key_text);
            event.objective_key_text = nullptr;
        }
    }
}

// ---- scores ----------------------------------------------------------------

// Score times the skill factor, truncated; to the team in multiplayer, else
// to the local player's mission score.
static void mission_goals_award_score(int score, int team)
{
    // A score of 25 with a factor of 0.5 gives 12, not 13. The cast cuts towards zero, so -25
    // would give -12.
    int points = (int)((float)score * scoring_skill_factor());
    if (game_is_multiplayer()) {
        teamplay_add_score(points, team);
    } else if (Player) {
        Player->stats.mission_score += points;
    }
}

// ---- events ----------------------------------------------------------------

// Whether the event's formula is evaluated this time (chaining).
static bool mission_event_may_eval(int i)
{
    const mission_event &event = Mission_events[i];
    if (event.chain_delay < 0) {
        return true;
    }
    // The first event has no predecessor to wait for, so a chained event at index 0 is held back
    // only by the check on the next link.
    if (i > 0) {
        const mission_event &prev = Mission_events[i - 1];
        if (!prev.result) {
            return false;
        }
        // mission_time counts 65536 units per second. With a chain delay of 10 and a previous
        // event that finished at time t, this one waits until t + 655360. The sum is done in 64
        // bits because a delay of 40000 seconds would already overflow an int.
        if ((int64_t)mission_time < (int64_t)prev.timestamp + (int64_t)event.chain_delay * 65536) {
            return false;
        }
    }
    // A chain moves on: once the next link is true this one rests.
    if (i + 1 < Num_mission_events) {
        const mission_event &next = Mission_events[i + 1];
        if (next.chain_delay >= 0 && next.result) {
            return false;
        }
    }
    return true;
}

void mission_event_eval(int event_index)
{
    mission_event *event = &Mission_events[event_index];
    // The old values are compared with the new ones at the end, so that the server sends an event
    // only when something about it has changed.
    const int old_flags = event->flags;
    const int old_formula = event->formula;
    const int old_result = event->result;
    const int old_count = event->count;

    Directive_count = 0;
    Current_event_index = event_index;

    int result;
    const bool evaluated = mission_event_may_eval(event_index);
    if (evaluated) {
        Directive_current = 1;
        result = sexp_eval(event->formula);
        // The formula can leave DIRECTIVE_WAVE_PAUSE here in place of a count. The first time,
        // this starts the wait and its timer; on later passes the flag keeps the timer from being
        // started again.
        if (Directive_count == DIRECTIVE_WAVE_PAUSE) {
            if (!(event->flags & EVENT_FLAG_WAVE_WAIT)) {
                event->flags |= EVENT_FLAG_WAVE_WAIT;
                event->flags &= ~EVENT_FLAG_WAVE_SHOWN;
                Directive_wave_timestamp = timestamp(DIRECTIVE_WAVE_SHOW_MS);
                Directive_count = 0;
            }
        } else if ((event->flags & EVENT_FLAG_WAVE_WAIT) && Directive_count > 1) {
            // The next wave has arrived.
            event->flags &= ~(EVENT_FLAG_WAVE_WAIT | EVENT_FLAG_WAVE_SHOWN);
            // Clearing the time lets the event be stamped as satisfied again, with its sound, when
            // the new wave is dealt with.
            event->satisfied_time = 0;
            Directive_wave_timestamp = 0;
        }
        // A count is taken up only once it exceeds 1, and is then followed all the way down. 3, 2,
        // 1, 0 are all stored, while an event that never counts more than 1 keeps 0.
        if (event->count || Directive_count > 1) {
            event->count = Directive_count;
        }
        if (Directive_current) {
            event->flags |= EVENT_FLAG_CURRENT;
        }
    } else {
        // An event held back by its chain keeps its last result, and the steps below still run, so
        // repeats that are due go on counting.
        result = event->result;
    }

    Current_event_index = 0;
    event->result = result;

    // The formula can't become true any more, so the event is closed without a score. With a false
    // result and a formula of -1, mission_event_status reports it as failed once it has been
    // current.
    if (evaluated && event->formula >= 0 && event->formula < Num_sexp_nodes &&
        Sexp_nodes[event->formula].value == SEXP_STICKY_FALSE) {
        event->timestamp = mission_time;
        event->satisfied_time = mission_time;
        event->repeat_count = 0;
        event->formula = -1;
        return;
    }

    // Only the first success is stamped, so repeats don't move the time. The sound is set up only
    // for events that have an objective text.
    if (result && !event->satisfied_time) {
        event->satisfied_time = mission_time;
        if (event->objective_text) {
            Directive_sound_timestamp = timestamp(DIRECTIVE_SOUND_DELAY_MS);
        }
    }

    // Once the event has been true, every due repeat counts, whatever the
    // formula says then.
    if (result || event->timestamp) {
        // With a count of 3 and an interval of 5, the first success leaves 2 and sets a stamp 5
        // seconds ahead, the next due time leaves 1, and the one after that leaves 0. Only then is
        // the event finished and its score awarded, once for all repeats.
        if (event->repeat_count > 0) {
            event->repeat_count--;
        }
        if (event->repeat_count) {
            event->timestamp = timestamp(event->interval * 1000);
        } else {
            event->timestamp = mission_time;
            event->formula = -1;
            mission_goals_award_score(event->score, event->team);
        }
    }

    if (game_is_multiplayer() && multi_is_server() &&
        (event->flags != old_flags || event->formula != old_formula || event->result != old_result ||
         event->count != old_count)) {
        send_mission_event_status(event_index);
    }
}

// Due repeats are looked at on every call. Everything after the first loop runs only when the next
// full check is due.
void mission_goals_frame()
{
    for (int i = 0; i < Num_mission_events; i++) {
        const mission_event &event = Mission_events[i];
        // These events have been true before and wait for their next repeat. Those with a
        // timestamp of 0 are left to the full pass further down.
        if (event.formula != -1 && event.timestamp && timestamp_passed(event.timestamp)) {
            mission_event_eval(i);
        }
    }

    // A value of 0 is the state before mission_goals_level_init has run, and no full pass is made
    // then.
    if (!Mission_goals_next_check || !timestamp_passed(Mission_goals_next_check)) {
        return;
    }

    for (int i = 0; i < Num_goals; i++) {
        mission_goal &goal = Mission_goals[i];
        if ((goal.type & GOAL_FLAG_INVALID) || goal.status != GOAL_INCOMPLETE) {
            continue;
        }
        int result = sexp_eval(goal.formula);
        // A false result alone leaves the goal open, since it may still come true. The goal fails
        // only when its formula is permanently false, and this is tested before the result.
        if (goal.formula >= 0 && goal.formula < Num_sexp_nodes &&
            Sexp_nodes[goal.formula].value == SEXP_STICKY_FALSE) {
            mission_goal_set_status(i, GOAL_FAILED);
        } else if (result) {
            mission_goal_set_status(i, GOAL_COMPLETE);
        }
    }

    // These events follow the goals, so a goal formula that depends on one of them sees its change
    // on the next full pass.
    for (int i = 0; i < Num_mission_events; i++) {
        const mission_event &event = Mission_events[i];
        if (event.formula != -1 && !event.timestamp) {
            mission_event_eval(i);
        }
    }
    if (game_is_standalone()) {
        standalone_update_goals();
    }

    // Training missions space their full passes out by TRAINING_GOAL_CHECK_MS; other missions ask
    // for the next one without a delay.
    if (Mission_info.game_type & MISSION_TYPE_TRAINING) {
        Mission_goals_next_check = timestamp(TRAINING_GOAL_CHECK_MS);
    } else {
        Mission_goals_next_check = timestamp(0);
    }

    // The stamp is cleared only when the sound plays. If the HUD or the directives gauge is off at
    // that time, the sound waits until they are back.
    if (!hud_is_hidden() && hud_gauge_is_active(HUD_DIRECTIVES_VIEW) && Directive_sound_timestamp &&
        timestamp_passed(Directive_sound_timestamp)) {
        Directive_sound_timestamp = 0;
        snd_play(&Snds[SND_DIRECTIVE_COMPLETE]);
    }
}

// ---- goal status -----------------------------------------------------------

// Whether a goal's change is announced on this machine.
static bool mission_goal_announced(const mission_goal &goal)
{
    if (game_is_normal()) {
        return true;
    }
    // In multiplayer only the goal's own team hears of it. A machine without a local player
    // announces nothing.
    return local_net_player && local_net_player->team == goal.team;
}

// The old status is not looked at, so setting GOAL_COMPLETE twice awards the score twice.
// mission_goals_frame avoids that by passing over goals that are already resolved.
void mission_goal_set_status(int goal_index, int status)
{
    if (goal_index < 0 || goal_index >= Num_goals) {
        return;
    }
    mission_goal &goal = Mission_goals[goal_index];
    if (game_is_multiplayer() && multi_is_server()) {
        // The message carries both status and validity, and -1 stands for the half that does not
        // change. mission_goal_set_valid sends the same message with the -1 in the status place.
        send_mission_goal_status(goal_index, status, -1);
    }
    goal.status = status;
    const bool announced = mission_goal_announced(goal);
    const int type = goal.type & GOAL_TYPE_MASK;

    if (status == GOAL_FAILED) {
        // A failed bonus goal gets no notice and no music, but it is still logged below.
        if (announced && (type == GOAL_TYPE_PRIMARY || type == GOAL_TYPE_SECONDARY)) {
            hud_objective_notify_start(type, GOAL_FAILED);
            if (!(goal.flags & GOAL_FLAG_NO_MUSIC)) {
                event_music_goal_failed();
            }
        }
        mission_log_add_entry(LOG_GOAL_FAILED, goal.name, nullptr, goal_index);
    } else if (status == GOAL_COMPLETE) {
        if (announced) {
            hud_objective_notify_start(type, GOAL_COMPLETE);
            if (!(goal.flags & GOAL_FLAG_NO_MUSIC)) {
                event_music_goal_completed();
            }
            mission_log_add_entry(LOG_GOAL_SATISFIED, goal.name, nullptr, goal_index);
        }
        // The score belongs to the goal's team, so it is awarded even when the goal is not
        // announced on this machine.
        mission_goals_award_score(goal.score, goal.team);
    }
}

void mission_goal_set_valid(int goal_index, int valid)
{
    // Indices come from the network too.
    if (goal_index < 0 || goal_index >= Num_goals) {
        return;
    }
    mission_goal &goal = Mission_goals[goal_index];
    // A goal that is complete or failed keeps its validity; only open goals can be switched.
    if (goal.status != GOAL_INCOMPLETE) {
        return;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        send_mission_goal_status(goal_index, -1, valid ? 1 : 0);
    }
    if (valid) {
        goal.type &= ~GOAL_FLAG_INVALID;
    } else {
        goal.type |= GOAL_FLAG_INVALID;
    }
}

// Case is ignored and the first match wins, so with duplicate names only the earliest goal can be
// reached. A null or unknown name gives -1, and the two callers below then do nothing.
static int mission_goal_find(const char *name)
{
    if (!name) {
        return -1;
    }
    for (int i = 0; i < Num_goals; i++) {
        if (!strcasecmp(Mission_goals[i].name, name)) {
            return i;
        }
    }
    return -1;
}

void mission_goal_invalidate(const char *name)
{
    int goal_index = mission_goal_find(name);
    if (goal_index >= 0) {
        mission_goal_set_valid(goal_index, 0);
    }
}

void mission_goal_validate(const char *name)
{
    int goal_index = mission_goal_find(name);
    if (goal_index >= 0) {
        mission_goal_set_valid(goal_index, 1);
    }
}

// ---- directive status ------------------------------------------------------

int mission_event_status(int event_index)
{
    if (event_index < 0 || event_index >= Num_mission_events) {
        return EVENT_STATUS_INACTIVE;
    }
    // Asking for the status can also change the event: it may stamp satisfied_time or
    // current_since and set the wave-shown flag.
    mission_event &event = Mission_events[event_index];
    if (event.flags & EVENT_FLAG_WAVE_WAIT) {
        if (event.flags & EVENT_FLAG_WAVE_SHOWN) {
            return EVENT_STATUS_SATISFIED;
        }
        // The call that finds the timer expired still answers with the current state. From the
        // next call on, the shown flag makes the wait read as satisfied.
        if (Directive_wave_timestamp && timestamp_passed(Directive_wave_timestamp)) {
            event.satisfied_time = mission_time;
            event.flags |= EVENT_FLAG_WAVE_SHOWN;
        }
        return EVENT_STATUS_CURRENT;
    }
    if (event.flags & EVENT_FLAG_CURRENT) {
        if (!event.current_since) {
            event.current_since = timestamp_now();
        }
        if (event.result) {
            return EVENT_STATUS_SATISFIED;
        }
        // The order of these tests decides the answer: a true result counts as satisfied even
        // after the event has finished, a false one is current while the formula is still there,
        // and failed once it is -1.
        if (event.formula >= 0) {
            return EVENT_STATUS_CURRENT;
        }
        return EVENT_STATUS_FAILED;
    }
    return EVENT_STATUS_INACTIVE;
}

// Puts the event into the waiting state that mission_event_eval enters on DIRECTIVE_WAVE_PAUSE.
// Calling it during a wait starts the timer afresh.
void mission_event_set_wave_wait(int event_index)
{
    if (event_index < 0 || event_index >= Num_mission_events) {
        return;
    }
    mission_event &event = Mission_events[event_index];
    event.flags |= EVENT_FLAG_WAVE_WAIT;
    event.flags &= ~EVENT_FLAG_WAVE_SHOWN;
    Directive_wave_timestamp = timestamp(DIRECTIVE_WAVE_SHOW_MS);
}

// ---- queries ---------------------------------------------------------------

int mission_goals_all_complete()
{
    for (int i = 0; i < Num_goals; i++) {
        const mission_goal &goal = Mission_goals[i];
        int type = goal.type & GOAL_TYPE_MASK;
        if ((goal.type & GOAL_FLAG_INVALID) || (type != GOAL_TYPE_PRIMARY && type != GOAL_TYPE_SECONDARY)) {
            continue;
        }
        if (goal.status != GOAL_COMPLETE) {
            return 0;
        }
    }
    // Bonus and invalid goals don't count, so a mission with no valid primary or secondary goal
    // also gives 1.
    return 1;
}

int mission_goals_any_incomplete(int type, int team)
{
    for (int i = 0; i < Num_goals; i++) {
        const mission_goal &goal = Mission_goals[i];
        if ((goal.type & GOAL_FLAG_INVALID) || (goal.type & GOAL_TYPE_MASK) != type) {
            continue;
        }
        if (team >= 0 && goal.team != team) {
            continue;
        }
        // A failed goal is resolved and does not count as incomplete. A negative team asks about
        // the goals of all teams.
        if (goal.status == GOAL_INCOMPLETE) {
            return 1;
        }
    }
    return 0;
}

void mission_goals_count_resolved(int type, int *resolved, int *total, int team)
{
    int done = 0;
    int all = 0;
    for (int i = 0; i < Num_goals; i++) {
        const mission_goal &goal = Mission_goals[i];
        if ((goal.type & GOAL_FLAG_INVALID) || (goal.type & GOAL_TYPE_MASK) != type) {
            continue;
        }
        if (team >= 0 && goal.team != team) {
            continue;
        }
        all++;
        // Resolved means complete or failed. With one goal complete, one failed and one open, the
        // result is 2 of 3.
        if (goal.status != GOAL_INCOMPLETE) {
            done++;
        }
    }
    if (resolved) {
        *resolved = done;
    }
    if (total) {
        *total = all;
    }
}

// The type must already be stripped of its flag bits; a value that matches none of the three gives
// null, which callers have to replace before printing.
const char *mission_goal_type_name(int type)
{
    switch (type) {
    case GOAL_TYPE_PRIMARY:
        return XSTR("Primary", 396);
    case GOAL_TYPE_SECONDARY:
        return XSTR("Secondary", 397);
    case GOAL_TYPE_BONUS:
        return XSTR("Bonus", 398);
    default:
        return nullptr;
    }
}

// ---- bulk operations -------------------------------------------------------

void mission_goals_fail_unresolved()
{
    for (int i = 0; i < Num_goals; i++) {
        mission_goal &goal = Mission_goals[i];
        // The status is written directly, so nothing is sent, announced or scored; there is only a
        // log entry. Invalid goals that are still open fail as well.
        if (goal.status == GOAL_INCOMPLETE) {
            goal.status = GOAL_FAILED;
            mission_log_add_entry(LOG_GOAL_FAILED, goal.name, nullptr, i);
        }
    }
    for (int i = 0; i < Num_mission_events; i++) {
        mission_event &event = Mission_events[i];
        // Events still open end with a false result, even one that was true and waiting for a
        // repeat. Finished events keep the result they had.
        if (event.formula != -1) {
            event.formula = -1;
            event.result = 0;
        }
    }
}

// Unlike mission_goals_fail_unresolved, this also overrides goals that were already complete, and
// it leaves the events alone.
void mission_goals_fail_all()
{
    for (int i = 0; i < Num_goals; i++) {
        Mission_goals[i].status = GOAL_FAILED;
        mission_log_add_entry(LOG_GOAL_FAILED, Mission_goals[i].name, nullptr, i);
    }
}

// Sets the status and nothing else: no score, no log entry and no notice. Invalid goals are
// included.
void mission_goals_mark_all_complete()
{
    for (int i = 0; i < Num_goals; i++) {
        Mission_goals[i].status = GOAL_COMPLETE;
    }
}

// With a true result and no formula, the events count as finished, and mission_goals_frame does
// not evaluate them again. Their scores are not awarded.
void mission_events_mark_all_true()
{
    for (int i = 0; i < Num_mission_events; i++) {
        Mission_events[i].result = 1;
        Mission_events[i].formula = -1;
    }
}

void mission_goals_mark_type_complete(int type)
{
    for (int i = 0; i < Num_goals; i++) {
        // The mask removes the invalid bit before the comparison, so invalid goals of this type
        // are marked too.
        if ((Mission_goals[i].type & GOAL_TYPE_MASK) == type) {
            Mission_goals[i].status = GOAL_COMPLETE;
        }
    }
    const char *type_name = mission_goal_type_name(type);
    hud_message_printf_from(HUD_SOURCE_HIDDEN, "All %s goals marked true", type_name ? type_name : "");
}

// ---- console commands ------------------------------------------------------

CONSOLE_COMMAND(show_mission_goals, "List and change the status of mission goals")
{
    if (console_help) {
        console_printf("Usage: show_mission_goals\n\nList all mission goals and their current status.\n");
        return;
    }
    if (!console_process) {
        return;
    }
    for (int i = 0; i < Num_goals; i++) {
        const mission_goal &goal = Mission_goals[i];
        const char *type_name = mission_goal_type_name(goal.type & GOAL_TYPE_MASK);
        console_printf("%2d. %32s(%10s) -- ", i, goal.name, type_name ? type_name : "");
        switch (goal.status) {
        case GOAL_COMPLETE:
            console_printf("satisfied.\n");
            break;
        case GOAL_INCOMPLETE:
            console_printf("not satisfied\n");
            break;
        case GOAL_FAILED:
            console_printf("failed\n");
            break;
        default:
            console_printf("\t[unknown goal status].\n");
            break;
        }
    }
}

CONSOLE_COMMAND(change_mission_goal, "Change the mission goal")
{
    if (console_help) {
        console_printf("Usage: change_mission_goal <goal_num> <status>\n");
        console_printf("<goal_num> --  Integer number of goal to change.  See show_mission_goals\n");
        console_printf("<status>   --  [bool] where a true value makes the goal satisfied,\n");
        console_printf("               a false value makes the goal failed.\n");
        console_printf("The <status> field may also be one of 'satisfied', 'failed', or 'unknown'\n");
        console_printf("\nExamples:\n\n'change_mission_goal 1 true' makes goal 1 successful.\n");
        console_printf("'change_mission_goal 2' marks goal 2 not complete\n");
        console_printf("'change_mission_goal 0 satisfied' marks goal 0 as satisfied\n");
        return;
    }
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    int goal_index = console_arg_int;
    if (goal_index < 0 || goal_index >= Num_goals) {
        console_printf("First parameter must be a valid goal number.\n");
        return;
    }
    console_get_arg(CONSOLE_ARG_TRUE | CONSOLE_ARG_FALSE | CONSOLE_ARG_NONE | CONSOLE_ARG_WORD);
    int status;
    // The argument is first taken as a truth value, then as missing, and only then as one of the
    // three words. Leaving it out sets the goal back to incomplete.
    if (console_arg_type & CONSOLE_ARG_TRUE) {
        status = GOAL_COMPLETE;
    } else if (console_arg_type & CONSOLE_ARG_FALSE) {
        status = GOAL_FAILED;
    } else if (console_arg_type & CONSOLE_ARG_NONE) {
        status = GOAL_INCOMPLETE;
    } else if (!strcasecmp(console_arg_text, "satisfied")) {
        status = GOAL_COMPLETE;
    } else if (!strcasecmp(console_arg_text, "failed")) {
        status = GOAL_FAILED;
    } else if (!strcasecmp(console_arg_text, "unknown")) {
        status = GOAL_INCOMPLETE;
    } else {
        console_printf("Unknown status %s.  Use 'satisfied', 'failed', or 'unknown'\n", console_arg_text_as_typed);
        return;
    }
    // Writes the status directly, without score, log entry or message to other players. A valid
    // goal set back to incomplete is evaluated again on the next full pass, which may resolve it
    // at once.
    Mission_goals[goal_index].status = status;
}
