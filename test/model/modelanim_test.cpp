// Triggered submodel animations at run time, on ship and subsystem records
// set up by hand: trigger names, the velocity cap, the class timing fix-up,
// the request queue, per-axis motion, turn-back, done times and wrapping.
#include "model/modelanim.h"

#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "io/timer.h"
#include "ship/ship.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

// Builds one animation entry. Delays are in milliseconds, angles in radians. Fields not set here,
// such as time and duration, are 0; the instance and the sounds are -1 because 0 is a valid index.
triggered_rotation entry(int type, int subtype, int delay, vec3d angle, vec3d vel, vec3d acc)
{
    triggered_rotation tr;
    memset(&tr, 0, sizeof(tr));
    tr.type = type;
    tr.subtype = subtype;
    tr.delay = delay;
    tr.reverse_delay = 0;
    tr.instance = -1;
    tr.start_sound = tr.loop_sound = tr.end_sound = -1;
    tr.angle = angle;
    tr.velocity = vel;
    tr.acceleration = acc;
    return tr;
}

vec3d v3(float x, float y, float z)
{
    vec3d v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// One ship with subsystems whose definitions hold the given entries.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed ticker makes stamps predictable: a delay of 100 gives stamp 1100.
        timestamp_set_ticker(1000);
        saved_frametime_ = flFrametime;
        saved_mode_ = game_mode;
        game_mode = GM_NORMAL;
        memset(&shipp_, 0, sizeof(shipp_));
        // The list is a ring whose head lives in the ship. A head that points to itself is an
        // empty list, and every walk ends on coming back to it.
        shipp_.subsys_list.next = shipp_.subsys_list.prev = &shipp_.subsys_list;
    }
    // Puts the global frame time and game mode back and frees the entry arrays that add()
    // allocated; the subsystem records free themselves through subs_.
    void TearDown() override
    {
        flFrametime = saved_frametime_;
        game_mode = saved_mode_;
        for (model_subsystem_info &d : defs_) {
            delete[] d.triggered_rotations;
        }
    }

    // Adds a subsystem (triggered, bound, alive) with these entries.
    ship_subsys *add(const std::vector<triggered_rotation> &entries, int type = SUBSYSTEM_UNKNOWN)
    {
        defs_.emplace_back();
        model_subsystem_info &d = defs_.back();
        memset(&d, 0, sizeof(d));
        d.flags = MSS_TRIGGERED | MSS_ROTATES;
        d.type = type;
        d.model_num = 0;
        // Any number but -1 counts as bound here; AnglesWrapOncePerStep shows that an unbound
        // definition is not stepped.
        d.subobj_num = 1;
        d.triggered_rotation_count = (int)entries.size();
        d.triggered_rotations = new triggered_rotation[entries.size()];
        for (size_t i = 0; i < entries.size(); i++) {
            d.triggered_rotations[i] = entries[i];
        }
        subs_.emplace_back(new ship_subsys());
        ship_subsys *ss = subs_.back().get();
        memset(ss, 0, sizeof(*ss));
        model_anim_state_init(&ss->anim_state);
        // Hit points above zero keep the subsystem alive; triggers pass over one at 0.
        ss->current_hits = 10.0f;
        // Appends at the tail, so the ring has the same order as defs_. relink() pairs the two by
        // position and depends on this.
        ss->prev = shipp_.subsys_list.prev;
        ss->next = &shipp_.subsys_list;
        shipp_.subsys_list.prev->next = ss;
        shipp_.subsys_list.prev = ss;
        relink();
        return ss;
    }
    // defs_ may have moved: point every subsystem at its definition again.
    void relink()
    {
        // Walks the ring and defs_ side by side. This is also where a newly added subsystem gets
        // its system_info for the first time.
        size_t i = 0;
        for (ship_subsys *ss = shipp_.subsys_list.next; ss != &shipp_.subsys_list; ss = ss->next) {
            ss->system_info = &defs_[i++];
        }
    }
    // One frame of ft seconds: the ticker moves, then due requests start and
    // the subsystem steps, as the per-frame rotation does.
    void frame(ship_subsys *ss, float ft)
    {
        flFrametime = ft;
        // The ticker has to move before due requests are looked for, so that a request falling due
        // in this frame also takes its first step in it.
        timestamp_advance(ft);
        model_anim_start_due(&ss->anim_state);
        model_anim_step(ss->system_info, ss, flFrametime);
    }

    ship shipp_;
    std::deque<model_subsystem_info> defs_;
    // Held by pointer so that each record keeps its address while the vector grows; the ring links
    // the records by raw pointers.
    std::vector<std::unique_ptr<ship_subsys>> subs_;
    float saved_frametime_ = 0.0f;
    int saved_mode_ = 0;
    testutil::WarningRecorder warnings;
};

TEST_F(AnimTest, TriggerTypeNamesMatchByPrefixAndOldSpellings)
{
    const struct {
        const char *name;
        int type;
        const char *warning;
    } rows[] = {
        {"initial", 0, nullptr},
        {"DOCKING", 1, nullptr},
        {"docking-bay", 1, nullptr},
        {"docked", 2, nullptr},
        {"primary_bank", 3, nullptr},
        {"secondary_bankXYZ", 4, nullptr},
        {"door", 5, nullptr},
        {"afterburner", 6, nullptr},
        {"turret firing", 7, nullptr},
        {"scripted", 8, nullptr},
        {"inital", 0, "Spelling error in table file.  Please change \"inital\" to \"initial\"."},
        {"\"inital\"", 0, "Spelling error in table file.  Please change \"inital\" to \"initial\"."},
        {"\"door\"", 5, "Old usage warning: Please remove quotes from animation type \"door\"."},
        {"\"turret firing\"", 7, "Old usage warning: Please remove quotes from animation type \"turret firing\"."},
        {"turret", -1, nullptr},
        {"", -1, nullptr},
    };
    for (const auto &r : rows) {
        // Cleared for each row, so a warning left over from an earlier name cannot satisfy or
        // spoil this one.
        warnings.clear();
        // The known name has to be a prefix of the given one: "docking-bay" gives 1, but "turret"
        // is shorter than "turret firing" and gives -1.
        EXPECT_EQ(model_anim_trigger_type_by_name(r.name), r.type) << r.name;
        if (r.warning) {
            EXPECT_EQ(warnings.count(r.warning), 1) << r.name << ": " << warnings.joined();
        } else {
            EXPECT_TRUE(warnings.messages().empty()) << r.name << ": " << warnings.joined();
        }
    }
    EXPECT_EQ(model_anim_trigger_type_by_name(nullptr), -1);
}

TEST_F(AnimTest, VelocityIsCappedToWhatTheAngleAllows)
{
    // Speeding up to v and braking again each take v x v / (2a), so v x v / a must fit into the
    // angle. When it does not, v becomes the square root of angle x a, at which the two phases
    // just meet. Zero acceleration is left out because the quotient has no value there.
    triggered_rotation tr = entry(3, -1, 0, v3(1.0f, 4.0f, -2.0f), v3(2.0f, 2.0f, 5.0f), v3(1.0f, 1.0f, 0.0f));
    model_anim_cap_velocity(&tr);
    EXPECT_FLOAT_EQ(tr.velocity.x, 1.0f);  // 4 / 1 > 1: sqrt(1 x 1)
    EXPECT_FLOAT_EQ(tr.velocity.y, 2.0f);  // 4 / 1 = 4: kept
    EXPECT_FLOAT_EQ(tr.velocity.z, 5.0f);  // no acceleration: kept
}

TEST_F(AnimTest, ClassTimingAgainstValuesWorkedOutByHand)
{
    model_subsystem_info subs[2];
    memset(subs, 0, sizeof(subs));
    // x: 100 + 1000 x (3 x 0.25 + 2 x 0.25 x 1) / (2 x 0.25 x 0.5) = 5100.
    // y: 100 + 1000 x (3 x 1 + 2 x 2 x 2) / (2 x 2 x 1) = 100 + 2750.
    triggered_rotation a[2] = {
        entry(4, 0, 100, v3(1.0f, 2.0f, 0.0f), v3(0.5f, 1.0f, 0.0f), v3(0.25f, 2.0f, 0.0f)),
        entry(3, 0, 40, v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0)),
    };
    triggered_rotation b[2] = {
        entry(4, 1, 300, v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0)),
        entry(4, 2, 9000, v3(0, 0, 0), v3(0, 0, 0), v3(0, 0, 0)),
    };
    a[0].reverse_delay = -1;
    a[1].reverse_delay = -1;
    b[0].reverse_delay = -1;
    b[1].reverse_delay = -5;
    subs[0].triggered_rotation_count = 2;
    subs[0].triggered_rotations = a;
    subs[1].triggered_rotation_count = 2;
    subs[1].triggered_rotations = b;
    ship_class_info *sip = new ship_class_info();
    sip->subsystem_count = 2;
    sip->subsystems = subs;
    model_anim_fix_class_timing(sip);
    // The slowest axis decides: 5100 on x against 2850 on y. The delay of 100 is part of both.
    EXPECT_EQ(a[0].duration, 5100);
    // A negative reverse delay asks for a computed one: the latest end among entries of the same
    // type, in all subsystems of the class, minus the entry's own end. Type 4 ends at 9000, so
    // this entry waits 3900 on the way back and what finished last starts back first.
    EXPECT_EQ(a[0].reverse_delay, 9000 - 5100);
    EXPECT_EQ(b[0].reverse_delay, 9000 - 300);
    // This entry is itself the latest of its type, so it has nothing to wait for. Its old value of
    // -5 shows that any negative number is replaced, not just -1.
    EXPECT_EQ(b[1].reverse_delay, 0);
    EXPECT_EQ(b[1].duration, 0);
    // The only entry of its type: nothing to wait for.
    EXPECT_EQ(a[1].reverse_delay, 0);
    // The definitions live on the stack, so the class gives up its pointer to them before it is
    // deleted.
    sip->subsystems = nullptr;
    delete sip;
}

TEST_F(AnimTest, QueueIsOrderedByStartStampAndEqualStampsGoFirst)
{
    ship_subsys *ss = add({});
    model_anim_state *st = &ss->anim_state;
    const int delays[] = {300, 100, 200, 200};
    for (int i = 0; i < 4; i++) {
        triggered_rotation tr = entry(5, i, delays[i], v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
        tr.instance = i;
        // Direction 1 is forward. With the ticker at 1000 the stamps become 1300, 1100, 1200 and
        // 1200, and the instance tells which request landed where.
        model_anim_start_subsys(st, &tr, 1);
    }
    ASSERT_EQ(st->queue_count, 4);
    EXPECT_EQ(st->queue[0].instance, 1);
    EXPECT_EQ(st->queue[1].instance, 3);  // same stamp as 2, queued later, goes before it
    EXPECT_EQ(st->queue[2].instance, 2);
    EXPECT_EQ(st->queue[3].instance, 0);
    EXPECT_EQ(st->queue[0].start_stamp, 1100);
    EXPECT_FALSE(st->active);

    // A second request for a waiting entry cancels it and starts nothing.
    triggered_rotation again = entry(5, 2, 200, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
    again.instance = 2;
    again.reverse_delay = 0;
    // Direction -1 reverses. Instance 2 has not started yet, so there is nothing to turn back: its
    // request is taken out, and the order 1, 3, 0 remains.
    model_anim_start_subsys(st, &again, -1);
    ASSERT_EQ(st->queue_count, 3);
    EXPECT_EQ(st->queue[2].instance, 0);
    EXPECT_FALSE(st->active);

    // Due requests start in order and leave the queue.
    timestamp_set_ticker(1250);
    model_anim_start_due(st);
    EXPECT_TRUE(st->active);
    // Stamps 1100 and 1200 are both due at 1250. They start one after the other, so the later one,
    // instance 3, is the movement left running.
    EXPECT_EQ(st->current_instance, 3);
    ASSERT_EQ(st->queue_count, 1);
    EXPECT_EQ(st->queue[0].instance, 0);
    // The place freed behind the last request is cleared.
    EXPECT_EQ(st->queue[1].start_stamp, 0);
}

TEST_F(AnimTest, AFullQueueKeepsTheFifteenThatStartFirst)
{
    ship_subsys *ss = add({});
    model_anim_state *st = &ss->anim_state;
    // Fills the queue with stamps 1100, 1200 and so on, instance i standing at place i.
    for (int i = 0; i < MAX_ANIM_QUEUE; i++) {
        triggered_rotation tr = entry(5, 0, 100 * (i + 1), v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
        tr.instance = i;
        model_anim_start_subsys(st, &tr, 1);
    }
    ASSERT_EQ(st->queue_count, MAX_ANIM_QUEUE);
    triggered_rotation late = entry(5, 0, 5000, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
    late.instance = 99;
    // Stamp 6000 lies behind every waiting request, so the full queue drops the new one.
    model_anim_start_subsys(st, &late, 1);
    EXPECT_EQ(st->queue_count, MAX_ANIM_QUEUE);
    EXPECT_EQ(st->queue[MAX_ANIM_QUEUE - 1].instance, MAX_ANIM_QUEUE - 1);

    triggered_rotation early = entry(5, 0, 50, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
    early.instance = 77;
    model_anim_start_subsys(st, &early, 1);
    EXPECT_EQ(st->queue_count, MAX_ANIM_QUEUE);
    EXPECT_EQ(st->queue[0].instance, 77);
    // Stamp 1050 goes to the front and moves the others back one place, which pushes the last one
    // out. The request before it, MAX_ANIM_QUEUE - 2, is the last now.
    EXPECT_EQ(st->queue[MAX_ANIM_QUEUE - 1].instance, MAX_ANIM_QUEUE - 2);
    for (int i = 1; i < MAX_ANIM_QUEUE; i++) {
        EXPECT_LE(st->queue[i - 1].start_stamp, st->queue[i].start_stamp);
    }
}

TEST_F(AnimTest, MotionFollowsTheClosedFormProfile)
{
    // 2 rad at 1 rad/s with 0.5 rad/s^2: accelerate 2 s (1 rad), brake from
    // 1 rad... the angle allows cruise 0: total 4 s.
    ship_subsys *ss = add({entry(3, 0, 0, v3(2.0f, 0, 0), v3(1.0f, 0, 0), v3(0.5f, 0, 0))});
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 0, 1));
    model_anim_state *st = &ss->anim_state;
    // With a delay of 0 the movement starts inside the trigger call, before any frame has run.
    EXPECT_TRUE(st->active);
    EXPECT_FLOAT_EQ(st->end_angle.x, 2.0f);
    // Braking from 1 rad/s at 0.5 rad/s^2 takes 1 / (2 x 0.5) = 1 rad, so it has to begin at 2 - 1
    // = 1 rad.
    EXPECT_FLOAT_EQ(st->slow_down_angle.x, 1.0f);
    EXPECT_EQ(st->direction.x, 1.0f);
    // y and z have nothing to turn: direction 0, and such a movement never
    // finishes on its own.
    EXPECT_EQ(st->direction.y, 0.0f);

    const float ft = 0.01f;
    // After 1 s of acceleration: 0.5 rad/s and 0.25 rad, within a frame.
    for (int i = 0; i < 100; i++) {
        frame(ss, ft);
    }
    EXPECT_NEAR(st->velocity.x, 0.5f, 0.006f);
    EXPECT_NEAR(st->current_angle.x, 0.25f, 0.01f);
    // The x angle is handed to the model as pitch, and the x velocity as the current rate.
    EXPECT_NEAR(ss->base_instance.angles.p, st->current_angle.x, 1e-6);
    EXPECT_NEAR(ss->base_instance.current_rate, st->velocity.x, 1e-6);
    // At 3 s: braking since 2 s, 0.5 rad/s left, 1.75 rad.
    for (int i = 0; i < 200; i++) {
        frame(ss, ft);
    }
    EXPECT_NEAR(st->velocity.x, 0.5f, 0.01f);
    EXPECT_NEAR(st->current_angle.x, 1.75f, 0.02f);
    // Runs to 5 s, one second past the computed end, so a movement that overshoots or drifts
    // afterwards would be seen.
    for (int i = 0; i < 200; i++) {
        frame(ss, ft);
    }
    EXPECT_NEAR(st->current_angle.x, 2.0f, 0.01f);
    // The entry still counts as current because y and z never report that they are done.
    EXPECT_EQ(st->current_instance, 0);
}

TEST_F(AnimTest, AMovementOnEveryAxisFinishesAndLandsOnItsEnd)
{
    ship_subsys *ss = add({entry(3, -1, 0, v3(1.0f, -0.5f, 0.25f), v3(1.0f, 0.5f, 0.5f), v3(2.0f, 1.0f, 1.0f))});
    // No axis is changed here: v x v / a is 0.5, 0.25 and 0.25 against angles of 1, 0.5 and 0.25,
    // and z just fits.
    model_anim_cap_velocity(&ss->system_info->triggered_rotations[0]);
    // The entry has subtype -1 and therefore answers to bank 2 like to any other.
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 2, 1));
    model_anim_state *st = &ss->anim_state;
    int frames = 0;
    // The bound of 1000 frames turns a movement that never ends into a failed check instead of a
    // hang.
    while (st->active && frames < 1000) {
        frame(ss, 0.01f);
        frames++;
    }
    EXPECT_FALSE(st->active);
    EXPECT_EQ(st->current_instance, -1);
    // Compared without a frame's tolerance: the last step has to set the end angle itself and not
    // stop somewhere near it.
    EXPECT_FLOAT_EQ(st->current_angle.x, 1.0f);
    EXPECT_FLOAT_EQ(st->current_angle.y, -0.5f);
    EXPECT_FLOAT_EQ(st->current_angle.z, 0.25f);
    // The y angle is written wrapped into 0..2 pi.
    EXPECT_NEAR(ss->base_instance.angles.h, 6.2831855f - 0.5f, 1e-5);
    EXPECT_FLOAT_EQ(ss->base_instance.angles.b, 0.25f);
    // Slowest axis: x with 1 rad at 1 rad/s and 2 rad/s^2: 1 + 0.5 = 1.5 s.
    EXPECT_NEAR(frames, 150, 8);
}

TEST_F(AnimTest, ReverseWhileRunningTurnsBackSmoothly)
{
    triggered_rotation tr = entry(6, -1, 500, v3(2.0f, 0, 0), v3(1.0f, 0, 0), v3(1.0f, 0, 0));
    tr.reverse_delay = 700;
    ship_subsys *ss = add({tr});
    model_anim_state *st = &ss->anim_state;
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_AFTERBURNER, -1, 1));
    EXPECT_FALSE(st->active);
    EXPECT_EQ(st->queue_count, 1);
    // Fifty frames of 10 ms take the ticker from 1000 to the start stamp 1500.
    for (int i = 0; i < 50; i++) {
        frame(ss, 0.01f);
    }
    EXPECT_TRUE(st->active);
    // One more second of acceleration at 1 rad/s^2 gives about 1 rad/s and 0.5 rad, so the reverse
    // arrives while the part moves fast.
    for (int i = 0; i < 100; i++) {
        frame(ss, 0.01f);
    }
    const float turned = st->current_angle.x;
    EXPECT_GT(turned, 0.3f);
    EXPECT_GT(st->velocity.x, 0.5f);
    // Reversing the running entry starts at once, ignoring its delay.
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_AFTERBURNER, -1, -1));
    // The reverse delay of 700 would have put the request in the queue.
    EXPECT_EQ(st->queue_count, 0);
    // The way back ends at the angle where the movement began, and not 2 rad behind the point of
    // reversal.
    EXPECT_FLOAT_EQ(st->end_angle.x, 0.0f);
    EXPECT_EQ(st->direction.x, -1.0f);
    float peak = turned;
    for (int i = 0; i < 600; i++) {
        frame(ss, 0.01f);
        peak = std::max(peak, st->current_angle.x);
    }
    // It carried on a little before turning, then came back to 0 and rests
    // there (y and z have nothing to turn, so the movement stays active).
    EXPECT_GT(peak, turned);
    EXPECT_FLOAT_EQ(st->current_angle.x, 0.0f);
    EXPECT_FLOAT_EQ(st->velocity.x, 0.0f);
    EXPECT_TRUE(st->active);
}

TEST_F(AnimTest, ReverseOfAWaitingEntryOnlyCancelsIt)
{
    triggered_rotation tr = entry(7, 3, 400, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0));
    tr.reverse_delay = 100;
    ship_subsys *ss = add({tr});
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_TURRET_FIRING, 3, 1));
    EXPECT_EQ(ss->anim_state.queue_count, 1);
    // Cancelling counts as a success, so the trigger returns true although nothing moves.
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_TURRET_FIRING, 3, -1));
    EXPECT_EQ(ss->anim_state.queue_count, 0);
    EXPECT_FALSE(ss->anim_state.active);
    // A reverse with nothing waiting uses the reverse delay.
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_TURRET_FIRING, 3, -1));
    ASSERT_EQ(ss->anim_state.queue_count, 1);
    EXPECT_EQ(ss->anim_state.queue[0].start_stamp, 1100);
    // The queued request carries the negated angle, which is how a later start knows to turn the
    // other way.
    EXPECT_FLOAT_EQ(ss->anim_state.queue[0].angle.x, -1.0f);
}

TEST_F(AnimTest, TriggerSkipsDeadUntriggeredAndOtherSubtypes)
{
    ship_subsys *a = add({entry(3, 1, 0, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    ship_subsys *b = add({entry(3, -1, 0, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0)),
                          entry(4, 0, 0, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    ship_subsys *dead = add({entry(3, -1, 0, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    ship_subsys *plain = add({entry(3, -1, 0, v3(1, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    dead->current_hits = 0.0f;
    // defs_ follows the order of the add() calls, so index 3 is the subsystem "plain". Without its
    // flags it is no longer triggered.
    defs_[3].flags = 0;

    EXPECT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 2, 1));
    // Subtype 1 does not answer to a request for 2, while the -1 of b's first entry answers to
    // every request.
    EXPECT_FALSE(a->anim_state.active);
    EXPECT_TRUE(b->anim_state.active);
    EXPECT_EQ(b->anim_state.current_instance, 0);
    EXPECT_FALSE(dead->anim_state.active);
    EXPECT_FALSE(plain->anim_state.active);

    EXPECT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_SECONDARY_BANK, -1, 1));
    EXPECT_EQ(b->anim_state.current_instance, 1);
    // The trigger writes the entry's index into its instance field, which entry() had set to -1.
    // Queue and running state recognise an entry by this number.
    EXPECT_EQ(defs_[1].triggered_rotations[1].instance, 1);
    EXPECT_FALSE(model_anim_trigger(&shipp_, ANIM_TRIGGER_DOOR, -1, 1));
    // A request for subtype -1 reaches every subtype, so this time a's entry starts as well.
    EXPECT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, -1, 1));
    EXPECT_TRUE(a->anim_state.active);
}

TEST_F(AnimTest, DoneTimeIsNeverBeforeTheMeasuredEnd)
{
    // All three axes turn, so the movement can finish by itself. It lasts 1.5 / 1 + 1 / 2 = 2 s.
    triggered_rotation tr = entry(3, 0, 0, v3(1.5f, 1.5f, 1.5f), v3(1.0f, 1.0f, 1.0f), v3(2.0f, 2.0f, 2.0f));
    tr.time = 1200;
    ship_subsys *ss = add({tr});
    // Idle: time plus delay.
    EXPECT_EQ(model_anim_subsys_done_time(ss, ANIM_TRIGGER_PRIMARY_BANK, 0), timestamp(1200));
    EXPECT_EQ(model_anim_subsys_done_time(ss, ANIM_TRIGGER_DOOR, 0), timestamp(0));
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 0, 1));
    frame(ss, 0.01f);
    frame(ss, 0.01f);
    // Taken two frames into the movement, so the estimate has to come from the running state and
    // not from the idle rule of time plus delay.
    const int estimate = model_anim_subsys_done_time(ss, ANIM_TRIGGER_PRIMARY_BANK, 0);
    EXPECT_EQ(model_anim_longest_time(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 0), estimate);
    int frames = 0;
    while (ss->anim_state.active && frames < 1000) {
        frame(ss, 0.01f);
        frames++;
    }
    EXPECT_FALSE(ss->anim_state.active);
    // The ticker now stands at the real end. An estimate may be late but not early, or a waiter
    // would act before the part is at rest.
    EXPECT_GE(estimate, timestamp_now());
    // A destroyed subsystem is done now.
    ss->current_hits = 0.0f;
    EXPECT_EQ(model_anim_subsys_done_time(ss, ANIM_TRIGGER_PRIMARY_BANK, 0), timestamp_now());
    ship empty;
    memset(&empty, 0, sizeof(empty));
    empty.subsys_list.next = empty.subsys_list.prev = &empty.subsys_list;
    // A ship without subsystems gives a plain 0 and not the present stamp.
    EXPECT_EQ(model_anim_longest_time(&empty, ANIM_TRIGGER_PRIMARY_BANK, 0), 0);
}

TEST_F(AnimTest, AnglesWrapOncePerStep)
{
    ship_subsys *ss = add({});
    model_anim_state *st = &ss->anim_state;
    st->active = 1;
    st->current_angle = v3(7.0f, -0.5f, 14.0f);
    flFrametime = 0.01f;
    model_anim_step(ss->system_info, ss, flFrametime);
    EXPECT_NEAR(ss->base_instance.angles.p, 7.0f - 6.2831855f, 1e-5);
    EXPECT_NEAR(ss->base_instance.angles.h, 6.2831855f - 0.5f, 1e-5);
    // One step takes off at most one full turn: 14 becomes about 7.72, still above 2 pi.
    EXPECT_NEAR(ss->base_instance.angles.b, 14.0f - 6.2831855f, 1e-5);
    // Direction 0 everywhere: still running.
    EXPECT_TRUE(st->active);
    // An unbound definition is not stepped.
    ss->system_info->subobj_num = -1;
    st->current_angle = v3(1.0f, 1.0f, 1.0f);
    // The angles were changed just above, so the old pitch in the instance proves that the step
    // returned without writing.
    model_anim_step(ss->system_info, ss, flFrametime);
    EXPECT_NEAR(ss->base_instance.angles.p, 7.0f - 6.2831855f, 1e-5);
}

TEST_F(AnimTest, NewShipTakesInitialAnglesAndTurretPoses)
{
    // Initial entries add up axis by axis: x is 0.1 + 0.1 = 0.2 and z is 0.3 + 0. The third entry
    // has type 3 and must not count, or the sums would be 5 higher.
    ship_subsys *fin = add({entry(0, -1, 0, v3(0.1f, 0.2f, 0.3f), v3(0, 0, 0), v3(0, 0, 0)),
                            entry(0, -1, 0, v3(0.1f, 0.0f, 0.0f), v3(0, 0, 0), v3(0, 0, 0)),
                            entry(3, -1, 0, v3(5.0f, 5.0f, 5.0f), v3(1, 1, 1), v3(1, 1, 1))});
    ship_subsys *turret = add({entry(0, -1, 0, v3(0.4f, 0.8f, 0.0f), v3(0, 0, 0), v3(0, 0, 0)),
                               entry(7, -1, 0, v3(0.5f, 0.9f, 0.0f), v3(1, 1, 1), v3(1, 1, 1))},
                              SUBSYSTEM_TURRET);
    shipp_.primary_animation_done_time[1] = 55;
    shipp_.secondary_animation_done_time[3] = 66;
    model_anim_init_ship(&shipp_);
    EXPECT_EQ(shipp_.primary_animation_done_time[1], 0);
    EXPECT_EQ(shipp_.secondary_animation_done_time[3], 0);
    EXPECT_FLOAT_EQ(fin->anim_state.current_angle.x, 0.2f);
    EXPECT_FLOAT_EQ(fin->anim_state.current_angle.z, 0.3f);
    // A turret takes every entry's pose; the last one wins.
    EXPECT_FLOAT_EQ(turret->base_instance.angles.h, 0.9f);
    // For a turret, y goes to the heading of the base and x to the pitch of the barrel. Its
    // animation state stays at 0.
    EXPECT_FLOAT_EQ(turret->barrel_instance.angles.p, 0.5f);
    EXPECT_FLOAT_EQ(turret->anim_state.current_angle.x, 0.0f);
}

TEST_F(AnimTest, ClientStepsEachSubsystemOncePerFrame)
{
    // Two bank entries on one subsystem, one on another.
    ship_subsys *two = add({entry(3, 0, 0, v3(2, 0, 0), v3(1, 0, 0), v3(1, 0, 0)),
                            entry(3, 1, 0, v3(2, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    ship_subsys *one = add({entry(3, 0, 0, v3(2, 0, 0), v3(1, 0, 0), v3(1, 0, 0))});
    // Starts the first entry of "two" and the only entry of "one" with the same motion. Stepping
    // once per entry instead of once per subsystem would put "two" ahead.
    ASSERT_TRUE(model_anim_trigger(&shipp_, ANIM_TRIGGER_PRIMARY_BANK, 0, 1));
    flFrametime = 0.1f;
    // Outside multiplayer nothing happens here.
    model_anim_process_ship(&shipp_, flFrametime);
    EXPECT_FLOAT_EQ(one->anim_state.current_angle.x, 0.0f);
    // In multiplayer this call does the stepping itself, so frame() is not needed here.
    game_mode = GM_MULTIPLAYER;
    for (int i = 0; i < 5; i++) {
        model_anim_process_ship(&shipp_, flFrametime);
    }
    EXPECT_GT(one->anim_state.current_angle.x, 0.0f);
    // "one" is the measure: equal angle and velocity mean that both subsystems took the same
    // number of steps.
    EXPECT_FLOAT_EQ(two->anim_state.current_angle.x, one->anim_state.current_angle.x);
    EXPECT_FLOAT_EQ(two->anim_state.velocity.x, one->anim_state.velocity.x);
}

}  // namespace
