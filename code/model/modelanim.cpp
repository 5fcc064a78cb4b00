// Triggered submodel animations: trigger names, the class timing fix-up,
// triggering and the request queue, the per-frame motion and the done-time
// estimates.
//
// The timing rules tell an axis that cannot move (zero velocity or
// acceleration) by its non-finite result, so they compute in double and test
// with std::isfinite; this file must not be built with fast-math options.

#include "model/modelanim.h"

#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "network/multi.h"
#include "ship/ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Indexed by trigger type, so the order must follow the ANIM_TRIGGER_ constants; no name here is a
// prefix of another.
const char *const Anim_trigger_names[MAX_ANIM_TRIGGER_TYPES] = {
    "initial", "docking", "docked", "primary_bank", "secondary_bank", "door", "afterburner", "turret firing",
    "scripted"};

const float ANIM_TWO_PI = 6.2831855f;

float axis_of(const vec3d &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float &axis_ref(vec3d &v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Compares only as many characters as table_name has, so "door_left" matches "door" but "doo" does
// not; the table text must be the second argument.
bool prefix_matches(const char *name, const char *table_name)
{
    return strncasecmp(name, table_name, strlen(table_name)) == 0;
}

// Whole milliseconds of a value, or false when it is not finite.
bool whole_ms(double value, int *out)
{
    // Casting a NaN or a double outside the int range to int is undefined, so these are refused
    // first and *out is left untouched.
    if (!std::isfinite(value) || value > 2147483647.0 || value < -2147483648.0) {
        return false;
    }
    *out = (int)value;
    return true;
}

// The axis term of an entry: delay plus the time to cover the axis's angle
// at its speed and acceleration. False when the axis contributes nothing.
bool axis_term(const triggered_rotation &tr, int axis, int *term)
{
    const double vel = axis_of(tr.velocity, axis);
    const double acc = axis_of(tr.acceleration, axis);
    const double angle = fabs((double)axis_of(tr.angle, axis));
    int ms = 0;
    // In seconds this is angle / vel + 3 * vel / (2 * acc). Velocity 2, acceleration 4 and angle 3
    // give 1.5 + 0.75 = 2.25, so 2250 ms plus the delay. A zero velocity or acceleration makes the
    // divisor zero, and whole_ms refuses the result.
    if (!whole_ms(1000.0 * (3.0 * vel * vel + 2.0 * acc * angle) / (2.0 * acc * vel), &ms)) {
        return false;
    }
    *term = tr.delay + ms;
    if (axis == 0 && *term < 1) {
        *term = 0;
    }
    return true;
}

// Length of an entry: the largest of its delay and its axis terms.
int entry_length(const triggered_rotation &tr)
{
    int length = tr.delay;
    for (int axis = 0; axis < 3; axis++) {
        int term = 0;
        if (axis_term(tr, axis, &term) && term > length) {
            length = term;
        }
    }
    return length;
}

// The zero start_stamp is what model_anim_start_due takes for an empty slot; the -1 fields are set
// because 0 is a valid type and instance number.
void queue_entry_reset(triggered_rotation *tr)
{
    memset(tr, 0, sizeof(*tr));
    tr->reverse_delay = -1;
    tr->type = ANIM_TRIGGER_NONE;
    tr->subtype = -1;
    tr->instance = -1;
    tr->start_sound = -1;
    tr->loop_sound = -1;
    tr->end_sound = -1;
}

float sign_of(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

// Starts a request now, from the state's current angles.
void start_now(model_anim_state *state, const triggered_rotation &tr)
{
    // The velocity is left alone, so a movement that replaces one under way carries on from the
    // present speed.
    state->current_instance = tr.instance;
    state->start_sound = tr.start_sound;
    state->loop_sound = tr.loop_sound;
    state->end_sound = tr.end_sound;
    state->sound_radius = tr.sound_radius;
    state->sound_handle = -2;
    for (int axis = 0; axis < 3; axis++) {
        const float angle = axis_of(tr.angle, axis);
        const float vel = axis_of(tr.velocity, axis);
        const float acc = axis_of(tr.acceleration, axis);
        float &end = axis_ref(state->end_angle, axis);
        // The angle counts from the end of the previous movement, not from the current angle, so
        // the direction is worked out before end changes. A relative entry of -1.0 that reverses a
        // door at 0.4 on its way to 1.0 gives 1.0 - 1.0 - 0.4 = -0.4: direction -1 and a new end
        // of 0.
        const float dir = sign_of(end + angle - axis_of(state->current_angle, axis));
        axis_ref(state->direction, axis) = dir;
        if (!tr.absolute) {
            end += angle;
        }
        axis_ref(state->target_velocity, axis) = vel * dir;
        axis_ref(state->acceleration, axis) = acc * dir;
        // Braking from vel to rest covers vel * vel / (2 * acc), so slowing starts that far before
        // the end: end 3, velocity 2, acceleration 4 and direction 1 give 3 - 0.5 = 2.5. Without
        // acceleration there is no braking stretch, and nothing is divided by zero.
        axis_ref(state->slow_down_angle, axis) = acc == 0.0f ? end : end - dir * vel * vel / (2.0f * acc);
    }
    state->active = 1;
    state->end_stamp = tr.end_stamp;
}

// start_now stored velocity times direction, so multiplying by a direction of 1 or -1 again gives
// back the entry's own velocity. A reversed copy of the running entry therefore matches too. A
// finished movement has current_instance -1 and matches no numbered entry.
bool state_runs_entry(const model_anim_state *state, const triggered_rotation &tr)
{
    if (state->current_instance != tr.instance) {
        return false;
    }
    for (int axis = 0; axis < 3; axis++) {
        if (axis_of(state->direction, axis) * axis_of(state->target_velocity, axis) != axis_of(tr.velocity, axis)) {
            return false;
        }
    }
    return true;
}

bool subsys_is_triggerable(const ship_subsys *ss)
{
    const model_subsystem_info *psub = ss->system_info;
    return ss->current_hits > 0.0f && psub && (psub->flags & MSS_TRIGGERED) && psub->triggered_rotation_count > 0 &&
           psub->triggered_rotations;
}

bool subtype_matches(int entry_subtype, int subtype)
{
    return subtype == -1 || entry_subtype == -1 || entry_subtype == subtype;
}

}  // namespace

int model_anim_trigger_type_by_name(const char *name)
{
    if (!name) {
        return ANIM_TRIGGER_NONE;
    }
    for (int i = 0; i < MAX_ANIM_TRIGGER_TYPES; i++) {
        if (prefix_matches(name, Anim_trigger_names[i])) {
            return i;
        }
    }
    if (prefix_matches(name, "inital") || prefix_matches(name, "\"inital\"")) {
        Warning("Spelling error in table file.  Please change \"inital\" to \"initial\".");
        return ANIM_TRIGGER_INITIAL;
    }
    for (int i = 0; i < MAX_ANIM_TRIGGER_TYPES; i++) {
        char quoted[NAME_LENGTH + 1];
        snprintf(quoted, sizeof(quoted), "\"%s\"", Anim_trigger_names[i]);
        if (prefix_matches(name, quoted)) {
            Warning("Old usage warning: Please remove quotes from animation type %s.", quoted);
            return i;
        }
    }
    return ANIM_TRIGGER_NONE;
}

// Must run before model_anim_fix_class_timing, which derives lengths and durations from the
// velocity; capping afterwards would leave them stale.
void model_anim_cap_velocity(triggered_rotation *entry)
{
    for (int axis = 0; axis < 3; axis++) {
        const float acc = axis_of(entry->acceleration, axis);
        if (acc == 0.0f) {
            continue;
        }
        float &vel = axis_ref(entry->velocity, axis);
        const float angle = axis_of(entry->angle, axis);
        // Speeding up and braking each cover vel * vel / (2 * acc), together vel * vel / acc.
        // Velocity 4, acceleration 2 and angle 2 would need 8, so the velocity becomes sqrt(2 * 2)
        // = 2, which needs exactly 2.
        if (vel * vel / acc > fabsf(angle)) {
            vel = sqrtf(fabsf(acc * angle));
        }
    }
}

// Takes two passes per type, since an entry's reverse delay depends on the longest entry of its
// type in the whole class. Entries with ANIM_TRIGGER_NONE belong to no type and stay as they were
// read.
void model_anim_fix_class_timing(ship_class_info *sip)
{
    if (!sip || !sip->subsystems) {
        return;
    }
    for (int type = 0; type < MAX_ANIM_TRIGGER_TYPES; type++) {
        int longest = 0;
        for (int s = 0; s < sip->subsystem_count; s++) {
            const model_subsystem_info *psub = &sip->subsystems[s];
            for (int i = 0; i < psub->triggered_rotation_count; i++) {
                const triggered_rotation &tr = psub->triggered_rotations[i];
                if (tr.type == type) {
                    const int length = entry_length(tr);
                    longest = length > longest ? length : longest;
                }
            }
        }
        for (int s = 0; s < sip->subsystem_count; s++) {
            model_subsystem_info *psub = &sip->subsystems[s];
            for (int i = 0; i < psub->triggered_rotation_count; i++) {
                triggered_rotation &tr = psub->triggered_rotations[i];
                if (tr.type != type) {
                    continue;
                }
                // -1 asks for the computed delay; 0 or more is kept and other negatives become 0.
                // Lengths of 3000 and 1800 give delays of 0 and 1200: the entry that finished 1200
                // ms early going forward starts 1200 ms late in reverse.
                if (tr.reverse_delay == -1) {
                    const int rest = longest - entry_length(tr);
                    tr.reverse_delay = rest > 0 ? rest : 0;
                } else if (tr.reverse_delay < 0) {
                    tr.reverse_delay = 0;
                }
                // Unlike entry_length this starts from 0, so an entry with no moving axis has
                // duration 0 even when it has a delay.
                int duration = 0;
                for (int axis = 0; axis < 3; axis++) {
                    int term = 0;
                    if (axis_term(tr, axis, &term) && term > duration) {
                        duration = term;
                    }
                }
                tr.duration = duration;
            }
        }
    }
}

bool model_anim_trigger(ship *shipp, int type, int subtype, int direction)
{
    if (!shipp) {
        return false;
    }
    bool started = false;
    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (!subsys_is_triggerable(ss)) {
            continue;
        }
        model_subsystem_info *psub = ss->system_info;
        for (int i = 0; i < psub->triggered_rotation_count; i++) {
            triggered_rotation *tr = &psub->triggered_rotations[i];
            if (tr->type != type || !subtype_matches(tr->subtype, subtype)) {
                continue;
            }
            // The index tells apart entries of equal type and subtype, both in the queue search
            // and in state_runs_entry. It must be set before the call, which copies the entry.
            tr->instance = i;
            model_anim_start_subsys(&ss->anim_state, tr, direction);
            // True means that an entry matched, not that something moves: the call may have
            // cancelled a waiting request or dropped this one from a full queue.
            started = true;
        }
    }
    return started;
}

void model_anim_start_subsys(model_anim_state *state, const triggered_rotation *entry, int direction)
{
    if (!state || !entry) {
        return;
    }
    triggered_rotation tr = *entry;
    if (direction == -1) {
        tr.delay = tr.reverse_delay;
        tr.angle.x = -tr.angle.x;
        tr.angle.y = -tr.angle.y;
        tr.angle.z = -tr.angle.z;
    }

    memcpy(state->scratch_queue, state->queue, sizeof(state->queue));
    int count = state->queue_count;
    for (int i = 0; i < count; i++) {
        const triggered_rotation &q = state->queue[i];
        // The direction is not compared, so a request to close cancels a waiting request to open
        // and neither runs; the queued movement had not begun, so nothing needs undoing.
        if (q.type == tr.type && q.subtype == tr.subtype && q.instance == tr.instance) {
            memmove(&state->queue[i], &state->queue[i + 1], sizeof(triggered_rotation) * (size_t)(count - i - 1));
            queue_entry_reset(&state->queue[count - 1]);
            state->queue_count = count - 1;
            return;
        }
    }

    // A delayed entry waits unless its own movement is already running. Then it starts at once, so
    // a part reversed halfway turns round without sitting out the reverse delay.
    if (tr.delay != 0 && !state_runs_entry(state, tr)) {
        tr.start_stamp = timestamp(tr.delay);
        tr.end_stamp = timestamp(tr.delay + tr.time);
        int pos = count;
        // Keeps the queue sorted by start stamp, which lets model_anim_start_due stop at the first
        // request that is not due. On a tie the new request goes first: with 100, 300, 300
        // waiting, another 300 lands at position 1.
        for (int i = 0; i < count; i++) {
            if (state->queue[i].start_stamp >= tr.start_stamp) {
                pos = i;
                break;
            }
        }
        if (count >= MAX_ANIM_QUEUE) {
            // Full: keep the requests that start first.
            if (pos >= MAX_ANIM_QUEUE) {
                return;
            }
            // Counting one entry fewer drops the last, which starts latest, and keeps the move
            // below inside the array.
            count = MAX_ANIM_QUEUE - 1;
        }
        memmove(&state->queue[pos + 1], &state->queue[pos], sizeof(triggered_rotation) * (size_t)(count - pos));
        state->queue[pos] = tr;
        state->queue_count = count + 1;
        return;
    }

    tr.end_stamp = timestamp(tr.time);
    start_now(state, tr);
}

void model_anim_start_due(model_anim_state *state)
{
    if (!state || state->queue_count <= 0) {
        return;
    }
    const int now = timestamp_now();
    int started = 0;
    // Several requests may have come due since the last call. They start in stamp order, and each
    // relative one adds to the end angle left by the one before, while the speeds are those of the
    // last.
    while (started < state->queue_count) {
        const triggered_rotation &q = state->queue[started];
        if (q.start_stamp == 0 || q.start_stamp > now) {
            break;
        }
        start_now(state, q);
        started++;
    }
    if (started == 0) {
        return;
    }
    memcpy(state->scratch_queue, state->queue, sizeof(state->queue));
    const int rest = state->queue_count - started;
    for (int i = 0; i < MAX_ANIM_QUEUE; i++) {
        if (i < rest) {
            state->queue[i] = state->scratch_queue[i + started];
        } else {
            queue_entry_reset(&state->queue[i]);
        }
    }
    state->queue_count = rest;
}

void model_anim_step(const model_subsystem_info *psub, ship_subsys *pss, float frametime)
{
    if (!psub || !pss || psub->model_num < 0 || psub->subobj_num < 0) {
        return;
    }
    model_anim_state *state = &pss->anim_state;
    if (!state->active) {
        return;
    }
    submodel_instance *smi = &pss->base_instance;
    smi->previous_angles = smi->angles;

    const float ft = frametime;
    int finished = 0;
    for (int axis = 0; axis < 3; axis++) {
        float &vel = axis_ref(state->velocity, axis);
        float &cur = axis_ref(state->current_angle, axis);
        float &slow = axis_ref(state->slow_down_angle, axis);
        float &tvel = axis_ref(state->target_velocity, axis);
        const float dir = axis_of(state->direction, axis);
        const float end = axis_of(state->end_angle, axis);
        const float acc = axis_of(state->acceleration, axis);

        // Multiplying both sides by dir lets one comparison serve both directions. An accelerating
        // axis at rest beyond its slow-down angle has arrived; it is counted afresh in each frame
        // while other axes still move, because finished restarts from 0.
        if (vel == 0.0f && dir * cur > dir * slow) {
            cur = end;
            finished++;
            continue;
        }
        if (dir * cur <= dir * slow) {
            // Before the slow-down angle the speed grows by acc * ft per frame, and acc already
            // carries the sign of the direction. A speed that has passed the target is set back to
            // it in the next frame. Without acceleration the axis has full speed at once.
            if (dir * tvel <= dir * vel || acc == 0.0f) {
                vel = tvel;
            } else {
                vel += acc * ft;
            }
        } else if (dir * vel > 0.0f && acc != 0.0f) {
            vel -= acc * ft;
        } else if (acc == 0.0f || (vel < 0.0f) != (acc < 0.0f)) {
            // Braking has carried it past zero speed: turn back.
            slow = cur;
            // With a nonzero acceleration the next frame is back in the speeding-up branch, now
            // aiming for the small overshoot speed turned round, so the axis creeps on towards its
            // end.
            tvel = -vel;
        } else {
            vel = 0.0f;
        }
        // The test comes before the move, so an axis can pass its end by one frame's travel; the
        // next frame then sets it to exactly the end angle.
        if (dir * cur <= dir * end) {
            cur += vel * ft;
        } else {
            cur = end;
            vel = 0.0f;
            finished++;
        }
    }
    if (finished == 3) {
        state->active = 0;
        // From here on state_runs_entry no longer takes the entry for running. The angles are
        // still written below, so the final pose reaches the submodel.
        state->current_instance = -1;
    }

    smi->current_rate = vec3d_mag(&state->velocity);
    smi->desired_rate = vec3d_mag(&state->target_velocity);
    smi->rate_accel = vec3d_mag(&state->acceleration);
    smi->angles.p = state->current_angle.x;
    smi->angles.h = state->current_angle.y;
    smi->angles.b = state->current_angle.z;
    // Only the submodel's copy is wrapped, by at most one turn: -0.5 becomes about 5.78.
    // current_angle stays unwrapped, because the comparisons with the slow-down and end angles
    // need continuous values.
    for (float *a : {&smi->angles.p, &smi->angles.h, &smi->angles.b}) {
        if (*a > ANIM_TWO_PI) {
            *a -= ANIM_TWO_PI;
        } else if (*a < 0.0f) {
            *a += ANIM_TWO_PI;
        }
    }
}

void model_anim_process_ship(ship *shipp, float frametime)
{
    if (!shipp || !game_is_multiplayer() || multi_is_server()) {
        return;
    }
    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (!subsys_is_triggerable(ss)) {
            continue;
        }
        const model_subsystem_info *psub = ss->system_info;
        for (int i = 0; i < psub->triggered_rotation_count; i++) {
            const int type = psub->triggered_rotations[i].type;
            if (type == ANIM_TRIGGER_PRIMARY_BANK || type == ANIM_TRIGGER_SECONDARY_BANK ||
                type == ANIM_TRIGGER_AFTERBURNER) {
                // Once per frame, however many such entries it has, so that
                // clients move as fast as the server.
                model_anim_start_due(&ss->anim_state);
                // Comes after model_anim_start_due so that a request due now already moves in this
                // frame. It advances the subsystem's single state, whatever type of entry that is
                // playing.
                model_anim_step(psub, ss, frametime);
                break;
            }
        }
    }
}

int model_anim_subsys_done_time(ship_subsys *pss, int type, int subtype)
{
    if (!pss || pss->current_hits <= 0.0f || !pss->system_info || !(pss->system_info->flags & MSS_TRIGGERED)) {
        return timestamp_now();
    }
    const model_subsystem_info *psub = pss->system_info;
    const model_anim_state *state = &pss->anim_state;
    int result = 0;
    for (int i = 0; i < psub->triggered_rotation_count; i++) {
        const triggered_rotation &tr = psub->triggered_rotations[i];
        if (tr.type != type || !(tr.subtype == -1 || tr.subtype == subtype)) {
            continue;
        }
        int candidate = 0;
        if (state->velocity.x == 0.0f && state->velocity.y == 0.0f && state->velocity.z == 0.0f) {
            candidate = tr.time + tr.delay;
        } else {
            int full = 0;
            for (int axis = 0; axis < 3; axis++) {
                int term = 0;
                if (axis_term(tr, axis, &term) && term > full) {
                    full = term;
                }
            }
            for (int axis = 0; axis < 3; axis++) {
                const double cur = axis_of(state->current_angle, axis);
                const double vel = axis_of(state->velocity, axis);
                const double acc = axis_of(state->acceleration, axis);
                const double tvel = axis_of(state->target_velocity, axis);
                const double end = axis_of(state->end_angle, axis);
                const double slow = axis_of(state->slow_down_angle, axis);
                const double dir = axis_of(state->direction, axis);
                double r;
                // Splits the movement at the slow-down angle as model_anim_step does. The first
                // case solves distance = vel * t + acc * t * t / 2 for t.
                if (dir * cur > dir * slow) {
                    r = 1000.0 * (sqrt(2.0 * acc * (end - cur) + vel * vel) - vel) / acc;
                } else if (dir * vel > dir * tvel) {
                    r = 1000.0 * (vel + 2.0) * vel / (2.0 * acc);
                } else {
                    r = 1000.0 * (3.0 * tvel / (2.0 * acc) + vel * vel / (4.0 * tvel * acc) + (end - cur) / (vel * dir) -
                                  vel / (dir * acc));
                }
                int ms = 0;
                // A zero divisor gives infinity or NaN; such an axis is left out of the maximum.
                if (!whole_ms(r, &ms)) {
                    continue;
                }
                if (axis == 0 && ms < 1) {
                    ms = 0;
                }
                candidate = ms > candidate ? ms : candidate;
            }
            if (candidate != 0) {
                candidate = candidate + full - tr.time;
            }
        }
        result = candidate > result ? candidate : result;
    }
    return timestamp(result);
}

int model_anim_longest_time(ship *shipp, int type, int subtype)
{
    if (!shipp) {
        return 0;
    }
    int longest = 0;
    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        const int done = model_anim_subsys_done_time(ss, type, subtype);
        longest = done > longest ? done : longest;
    }
    return longest;
}

void model_anim_init_ship(ship *shipp)
{
    if (!shipp) {
        return;
    }
    for (int i = 0; i < MAX_SHIP_PRIMARY_BANKS; i++) {
        shipp->primary_animation_done_time[i] = 0;
    }
    for (int i = 0; i < MAX_SHIP_SECONDARY_BANKS; i++) {
        shipp->secondary_animation_done_time[i] = 0;
    }
    ship_animate_primary_banks(shipp);
    ship_animate_secondary_banks(shipp);

    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        const model_subsystem_info *psub = ss->system_info;
        if (!psub || !psub->triggered_rotations) {
            continue;
        }
        for (int i = 0; i < psub->triggered_rotation_count; i++) {
            const triggered_rotation &tr = psub->triggered_rotations[i];
            // Turret angles are assigned, so among several entries the last one wins whatever its
            // trigger type. The initial angles below are added, so several entries sum up.
            if (psub->type == SUBSYSTEM_TURRET) {
                ss->base_instance.angles.h = tr.angle.y;
                ss->barrel_instance.angles.p = tr.angle.x;
            } else if (tr.type == ANIM_TRIGGER_INITIAL) {
                vec3d_add_to(&ss->anim_state.current_angle, &tr.angle);
            }
        }
    }
}
