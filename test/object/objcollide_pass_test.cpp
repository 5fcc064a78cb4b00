// The collision pass against a plain reference walk: one scripted world of
// ships, lasers, bombs, debris and asteroids flying through each other for
// many frames, with objects created, flagged dead, deleted at once (between
// passes, and weapons through the freeing of weapon slots) and
// switched out of and back into collisions, run once through the reference
// walk below (every live pair in list order, as a walk of the list does) and
// once through obj_check_all_collisions. Every handler call (frame, handler,
// objects, answer, next check time), every change the hits make to the
// objects and the pairs left must be the same.

#include "globalincs/frameclock.h"
#include "support/collide_world.h"

#include <cstring>
#include <sstream>

namespace {

const int CLASS_LASER = 0;
const int CLASS_BOMB = 1;

const int SCRIPT_FRAMES = 120;
const float FRAME_S = 0.05f;

int Frame = 0;
std::vector<std::string> Trace;

struct traced_handler {
    int (*real)(obj_pair *);
    int (*traced)(obj_pair *);
    const char *name;
};

template <int (*H)(obj_pair *)>
int traced_call(obj_pair *pair);

const traced_handler Handlers[] = {
    {collide_ship_ship_pair, traced_call<collide_ship_ship_pair>, "ship-ship"},
    {collide_ship_weapon_pair, traced_call<collide_ship_weapon_pair>, "ship-weapon"},
    {collide_debris_weapon_pair, traced_call<collide_debris_weapon_pair>, "debris-weapon"},
    {collide_asteroid_weapon_pair, traced_call<collide_asteroid_weapon_pair>, "asteroid-weapon"},
    {collide_weapon_weapon_pair, traced_call<collide_weapon_weapon_pair>, "weapon-weapon"},
    {collide_debris_ship_pair, traced_call<collide_debris_ship_pair>, "debris-ship"},
    {collide_asteroid_ship_pair, traced_call<collide_asteroid_ship_pair>, "asteroid-ship"},
};

const char *handler_name(int (*real)(obj_pair *))
{
    for (const traced_handler &h : Handlers) {
        if (h.real == real) {
            return h.name;
        }
    }
    return "?";
}

template <int (*H)(obj_pair *)>
int traced_call(obj_pair *pair)
{
    std::ostringstream call;
    call << "frame " << Frame << " " << handler_name(H) << " " << OBJ_INDEX(pair->a) << "," << OBJ_INDEX(pair->b);
    const int result = H(pair);
    call << " -> " << result;
    if (!result) {
        call << " next " << pair->next_check_time;
    }
    Trace.push_back(call.str());
    return result;
}

void trace_pairs()
{
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        for (const traced_handler &h : Handlers) {
            if (p->check_collision == h.real) {
                p->check_collision = h.traced;
            }
        }
    }
}

bool spent_weapon(const object *o)
{
    return o->type == OBJ_WEAPON && (o->flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

// The reference: every live pair in list order; a due pair runs its handler
// (unless one of its objects is a weapon already flagged dead) and a nonzero
// answer drops it. Pairs released by a handler's callees before the walk
// reaches them are passed over.
void reference_pass()
{
    std::vector<obj_pair *> list;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        list.push_back(p);
    }
    for (obj_pair *p : list) {
        if (!p->a || !p->b || p->next_check_time == 0 || !timestamp_passed(p->next_check_time)) {
            continue;
        }
        if (spent_weapon(p->a) || spent_weapon(p->b)) {
            continue;
        }
        if (p->check_collision(p) && p->a && p->b) {
            obj_remove_pair(p);
        }
    }
}

// After the first debris hit of the script weapon slots are freed, as a
// weapon created when the table is full would: weapons are deleted at once,
// their pairs with them.
bool Freed_slots = false;

// What one object is after a pass: hull, shields, whether it is dead.
struct object_state {
    int type = OBJ_NONE;
    float hull = 0.0f;
    float shield[4] = {0, 0, 0, 0};
    bool dead = false;
};

class PassAgainstReference : public CollideWorld {
protected:
    void SetUp() override
    {
        CollideWorld::SetUp();
        set_class(CLASS_LASER, WEAPON_SUBTYPE_PRIMARY, 0, 1.5f);
        set_class(CLASS_BOMB, WEAPON_SUBTYPE_SECONDARY, WCF_BOMB, 6.0f);
        Freed_slots = false;
        for (object_state &st : states) {
            st = object_state();
        }
        Trace.clear();
        Frame = 0;
        next_weapon = 0;
    }

    void set_class(int c, int subtype, uint flags, float lifetime)
    {
        weapon_class_info *wip = &Weapon_classes[c];
        memset(wip, 0, sizeof(*wip));
        wip->subtype = subtype;
        wip->flags = flags;
        wip->lifetime = lifetime;
        wip->damage = 10.0f;
        wip->shield_factor = 1.0f;
        wip->armor_factor = 1.0f;
        wip->subsystem_factor = 1.0f;
        wip->mass = 1.0f;
        wip->max_speed = 300.0f;
        wip->ship_collision_hook = {0, -1, 0, -1};
        wip->weapon_collision_hook = {0, -1, 0, -1};
    }

    // A weapon slot not in use, or -1.
    int free_weapon_slot()
    {
        for (int i = 0; i < MAX_WEAPONS; i++) {
            const int slot = (next_weapon + i) % 40;
            if (Weapons[slot].objnum < 0 || obj_array[Weapons[slot].objnum].type != OBJ_WEAPON ||
                obj_array[Weapons[slot].objnum].instance != slot) {
                next_weapon = slot + 1;
                return slot;
            }
        }
        return -1;
    }

    void build_world()
    {
        // Two lines of ships facing each other along z, drifting together.
        for (int i = 0; i < 6; i++) {
            const float x = (float)(i % 3) * 60.0f - 60.0f;
            const float z = i < 3 ? 0.0f : 400.0f;
            const int s = make_test_ship(i, {x, 0, z}, 12.0f, 100.0f + 10.0f * (float)i,
                                         SCF_COLLIDES | SCF_FIGHTER, i < 3 ? 0 : 1);
            // Hulls that outlast the script's hits.
            obj_array[s].hull_strength = 10000.0f;
            Ships[i].ship_max_hull_strength = 10000.0f;
            obj_array[s].phys_info.vel = {0, 0, i < 3 ? 20.0f : -20.0f};
            obj_array[s].phys_info.max_vel = {0, 0, 40.0f};
            Ship_classes[i].max_velocity = {0, 0, 40.0f};
            ships.push_back(s);
        }
        // The player's lasers also meet debris close ahead.
        obj_array[ships[1]].flags |= OBJ_FLAG_PLAYER_SHIP;
        for (int i = 0; i < 3; i++) {
            const int d = make_test_debris(i, {(float)i * 30.0f - 30.0f, 5.0f, 180.0f + 20.0f * (float)i}, 6.0f);
            obj_array[d].phys_info.vel = {0, (float)i - 1.0f, 2.0f};
            debris.push_back(d);
        }
        for (int i = 0; i < 2; i++) {
            const int a = make_test_asteroid(i, {(float)i * 80.0f - 40.0f, 0, 230.0f}, 8.0f);
            obj_array[a].phys_info.vel = {0, 0, -3.0f};
            rocks.push_back(a);
        }
    }

    // Fires a weapon from the ship along +z (team 0) or -z (team 1).
    void fire(int ship, int wclass)
    {
        if (obj_array[ship].type != OBJ_SHIP) {
            return;
        }
        const int slot = free_weapon_slot();
        if (slot < 0) {
            return;
        }
        const object *s = &obj_array[ship];
        const bool forward = Ships[s->instance].team == 0;
        vec3d pos = s->pos;
        pos.z += forward ? 20.0f : -20.0f;
        pos.y += (float)(slot % 3) * 2.0f - 2.0f;
        const float speed = 300.0f;
        // Created on the create ring: it pairs at the next merge.
        const int w = obj_create(OBJ_WEAPON, ship, slot, nullptr, &pos, wclass == CLASS_BOMB ? 3.0f : 0.5f,
                                 OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
        weapon_instance *wp = &Weapons[slot];
        wp->weapon_info_index = wclass;
        wp->objnum = w;
        wp->team = Ships[s->instance].team;
        wp->lifeleft = Weapon_classes[wclass].lifetime;
        wp->creation_time = mission_time;
        wp->weapon_flags = 0;
        wp->homing_object = &obj_used_list;
        wp->lssm_stage = -1;
        object *o = &obj_array[w];
        o->hull_strength = 5.0f;
        if (!forward) {
            vec3d fvec = {0, 0, -1};
            matrix_from_vectors(&o->orient, &fvec, nullptr, nullptr);
        }
        vec3d_copy_scale(&o->phys_info.vel, &o->orient.fvec, speed);
        o->phys_info.max_vel = {0, 0, speed};
        o->phys_info.speed = speed;
        o->last_pos = pos;
    }

    void move_everything()
    {
        for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
            o->last_pos = o->pos;
            vec3d_add_scaled(&o->pos, &o->phys_info.vel, FRAME_S);
            if (o->type == OBJ_WEAPON && o->instance >= 0) {
                Weapons[o->instance].lifeleft -= FRAME_S;
                if (Weapons[o->instance].lifeleft <= 0.0f) {
                    o->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
                }
            }
        }
    }

    void delete_flagged()
    {
        obj_walk walk;
        obj_walk_start(&walk);
        while (object *o = obj_walk_next(&walk)) {
            if (o->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
                obj_delete(OBJ_INDEX(o));
            }
        }
        obj_walk_stop(&walk);
    }

    // Runs the script with the given pass; returns the trace with the effects
    // and the pairs left appended.
    std::vector<std::string> run_script(void (*pass)())
    {
        build_world();
        for (Frame = 0; Frame < SCRIPT_FRAMES; Frame++) {
            delete_flagged();
            if (Frame % 2 == 0) {
                fire(ships[(Frame / 2) % 6], CLASS_LASER);
            }
            if (Frame % 7 == 3) {
                fire(ships[(Frame / 7) % 6], CLASS_BOMB);
            }
            if (Frame == 30) {
                obj_delete(debris[2]);
            }
            if (Frame == 40) {
                obj_array[ships[4]].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
            }
            if (Frame == 50) {
                obj_set_flags(&obj_array[ships[1]], obj_array[ships[1]].flags & ~OBJ_FLAG_COLLIDES);
            }
            if (Frame == 60) {
                obj_set_flags(&obj_array[ships[1]], obj_array[ships[1]].flags | OBJ_FLAG_COLLIDES);
            }
            obj_merge_created_list();
            trace_pairs();
            move_everything();
            timestamp_advance(FRAME_S);
            mission_time += (fix)(FRAME_S * 65536.0f);
            pass();
            note_effects();
        }
        std::vector<std::string> out = Trace;
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            std::ostringstream line;
            line << "pair " << OBJ_INDEX(p->a) << "," << OBJ_INDEX(p->b) << " next " << p->next_check_time;
            out.push_back(line.str());
        }
        return out;
    }

    // Adds a line for every object the pass changed: a weapon that died in a
    // hit ("impact"), debris, asteroid or ship strength lost ("debris_hit",
    // "asteroid_hit", "damage").
    void note_effects()
    {
        bool debris_hit = false;
        for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
            const int n = OBJ_INDEX(o);
            object_state now;
            now.type = o->type;
            now.hull = o->hull_strength;
            for (int q = 0; q < 4; q++) {
                now.shield[q] = o->shield_quadrant[q];
            }
            now.dead = (o->flags & OBJ_FLAG_SHOULD_BE_DEAD) != 0;
            const object_state &was = states[n];
            const bool known = was.type == now.type;
            std::ostringstream line;
            line << "frame " << Frame << " effect ";
            if (now.type == OBJ_WEAPON && now.dead && (!known || !was.dead) && o->instance >= 0 &&
                Weapons[o->instance].lifeleft > 0.0f) {
                line << "impact " << n;
                Trace.push_back(line.str());
            } else if (known && (now.hull != was.hull || memcmp(now.shield, was.shield, sizeof(now.shield)))) {
                const char *what = now.type == OBJ_SHIP ? "damage" : now.type == OBJ_DEBRIS ? "debris_hit" : "asteroid_hit";
                line << what << " " << n << " " << now.hull << " " << now.shield[0] << " " << now.shield[1] << " "
                     << now.shield[2] << " " << now.shield[3];
                Trace.push_back(line.str());
                debris_hit = debris_hit || now.type == OBJ_DEBRIS;
            }
            states[n] = now;
        }
        if (debris_hit && !Freed_slots) {
            Freed_slots = true;
            std::ostringstream note;
            note << "frame " << Frame << " freed " << collide_free_weapon_slots();
            Trace.push_back(note.str());
        }
    }

    object_state states[MAX_OBJECTS];
    std::vector<int> ships;
    std::vector<int> debris;
    std::vector<int> rocks;
    int next_weapon = 0;
};

int count_with(const std::vector<std::string> &lines, const std::string &part)
{
    int n = 0;
    for (const std::string &l : lines) {
        n += l.find(part) != std::string::npos;
    }
    return n;
}

}  // namespace

TEST_F(PassAgainstReference, EveryHandlerCallEffectAndPairMatchesAPlainListWalk)
{
    const std::vector<std::string> reference = run_script(reference_pass);
    TearDown();
    SetUp();
    const std::vector<std::string> scheduled = run_script(obj_check_all_collisions);

    // The script reaches what it is meant to: every handler kind, hits,
    // drops, and the deletion of weapons between passes.
    for (const traced_handler &h : Handlers) {
        EXPECT_GT(count_with(reference, std::string(" ") + h.name + " "), 0) << h.name;
    }
    EXPECT_GT(count_with(reference, "-> 1"), 0);
    EXPECT_GT(count_with(reference, "effect impact"), 0);
    EXPECT_GT(count_with(reference, "effect debris_hit"), 0);
    EXPECT_GT(count_with(reference, "effect damage"), 0);
    EXPECT_EQ(count_with(reference, " freed "), 1);
    EXPECT_EQ(count_with(reference, " freed 0"), 0);
    EXPECT_GT(count_with(reference, "frame "), 1000);
    EXPECT_GT(count_with(reference, "effect "), 100);

    for (size_t i = 0; i < reference.size() && i < scheduled.size(); i++) {
        ASSERT_EQ(scheduled[i], reference[i]) << "line " << i;
    }
    ASSERT_EQ(scheduled.size(), reference.size());
}

namespace {

// Delays a handler picks in turn: at once, within the wheel's first slots,
// within one turn, just beyond it and far beyond it.
const int Delays_ms[] = {0, 30, 700, 20000, 33000, 40000, 100000, 600000, 16, 32768, 65536};
int Delay_pick = 0;
std::vector<int> Called;

int rescheduling_handler(obj_pair *pair)
{
    Called.push_back(OBJ_INDEX(pair->a) * 1000 + OBJ_INDEX(pair->b));
    const int delay = Delays_ms[Delay_pick++ % (int)(sizeof(Delays_ms) / sizeof(Delays_ms[0]))];
    pair->next_check_time = timestamp(delay);
    return 0;
}

class PassSchedule : public CollideWorld {
protected:
    // One pass, which must run what a walk of the list would run now.
    void pass_and_compare(int lap)
    {
        std::vector<int> expected;
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            if (p->next_check_time != 0 && timestamp_passed(p->next_check_time)) {
                expected.push_back(OBJ_INDEX(p->a) * 1000 + OBJ_INDEX(p->b));
            }
        }
        Called.clear();
        obj_check_all_collisions();
        ASSERT_EQ(Called, expected) << "lap " << lap << ", clock " << timestamp_now();
    }
};

}  // namespace

TEST_F(PassSchedule, EveryPairRunsExactlyWhenItsNextCheckTimeHasCome)
{
    for (int i = 0; i < 9; i++) {
        make_test_ship(i, {(float)i * 1000.0f, 0, 0}, 10.0f);
    }
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = rescheduling_handler;
    }
    Delay_pick = 0;
    // One pair pushed to never from outside is never run.
    Pairs_used.next->next->next_check_time = 0;
    // Frame steps in ms; a negative one sets the clock back by that much.
    const int steps[] = {16, 16, 17, 33, 16, 1000, 16, 16, 20000, 16, 16, 16, 40000, 16, 100000, 16, -50000,
                         16, 16, 700000, 16, 16, -3000, 16, 5, 16, 16, 33000, 16, 16, 16};
    int passes = 0;
    for (int lap = 0; lap < 40; lap++) {
        for (int step : steps) {
            if (step < 0) {
                timestamp_set_ticker(timestamp_now() + step > 2 ? timestamp_now() + step : 2);
            } else {
                timestamp_advance((float)step / 1000.0f);
            }
            pass_and_compare(lap);
            if (HasFatalFailure()) {
                return;
            }
            passes++;
        }
        // Many small frames carry far pairs through the wheel.
        for (int f = 0; f < 300; f++) {
            timestamp_advance(0.25f);
            pass_and_compare(lap);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    EXPECT_GT(passes, 0);
    EXPECT_EQ(Pairs_in_use, 36);
}

namespace {

// Delays about the edges of the schedule's slots (32 ms and 256 ms), of
// its near range (one turn of 131072 ms) and beyond it.
const int Edge_delays_ms[] = {0, 1, 31, 32, 255, 256, 257, 300, 511, 512, 513, 1000, 2048, 131071, 131072, 131328, 140000, 300000};

int edge_rescheduling_handler(obj_pair *pair)
{
    Called.push_back(OBJ_INDEX(pair->a) * 1000 + OBJ_INDEX(pair->b));
    const int delay = Edge_delays_ms[Delay_pick++ % (int)(sizeof(Edge_delays_ms) / sizeof(Edge_delays_ms[0]))];
    pair->next_check_time = timestamp(delay);
    return 0;
}

}  // namespace

TEST_F(PassSchedule, ManyPairsAtTheEdgesOfTheSlotsRunWhenDue)
{
    // 435 pairs: many share a slot, more than fit one chunk of filings.
    for (int i = 0; i < 30; i++) {
        make_test_ship(i, {(float)i * 1000.0f, 0, 0}, 10.0f);
    }
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = edge_rescheduling_handler;
    }
    Delay_pick = 0;
    const int steps[] = {1,   16,     239, 256, 1,      255, 257, 511, 512, 513,  16, 131072, 16, 131071,
                         16,  140000, 16,  16,  262144, 16,  -700, 16, 2,   30,   16, 256,    256, 768};
    for (int lap = 0; lap < 12; lap++) {
        for (int step : steps) {
            if (step < 0) {
                timestamp_set_ticker(timestamp_now() + step > 2 ? timestamp_now() + step : 2);
            } else {
                timestamp_advance((float)step / 1000.0f);
            }
            pass_and_compare(lap);
            if (HasFatalFailure()) {
                return;
            }
        }
        for (int f = 0; f < 200; f++) {
            timestamp_advance(0.064f);
            pass_and_compare(lap);
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    EXPECT_EQ(Pairs_in_use, 435);
}

namespace {

int Switch_on_target = -1;
int Reset_after_calls = -1;
std::vector<int> Pass_calls;

int switching_handler(obj_pair *pair)
{
    Pass_calls.push_back(OBJ_INDEX(pair->a) * 1000 + OBJ_INDEX(pair->b));
    if (Switch_on_target >= 0) {
        object *o = &obj_array[Switch_on_target];
        Switch_on_target = -1;
        obj_set_flags(o, o->flags | OBJ_FLAG_COLLIDES);
        for (obj_pair *p = Pairs_used.next; p; p = p->next) {
            p->check_collision = switching_handler;
        }
        // A pass started from inside a pass does nothing.
        obj_check_all_collisions();
    }
    if (Reset_after_calls >= 0 && (int)Pass_calls.size() == Reset_after_calls) {
        // The pair's record is gone with the old pool.
        obj_rebuild_all_pairs();
        return 0;
    }
    pair->next_check_time = timestamp(10000);
    return 0;
}

class PassChanges : public CollideWorld {};

}  // namespace

TEST_F(PassChanges, PairsMadeDuringAPassWaitAndAResetEndsThePass)
{
    for (int i = 0; i < 4; i++) {
        make_test_ship(i, {(float)i * 1000.0f, 0, 0}, 10.0f);
    }
    const int late = make_test_ship(4, {5000, 0, 0}, 10.0f);
    obj_set_flags(&obj_array[late], obj_array[late].flags & ~OBJ_FLAG_COLLIDES);
    ASSERT_EQ(Pairs_in_use, 6);
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = switching_handler;
    }
    Pass_calls.clear();
    Switch_on_target = late;
    Reset_after_calls = -1;
    obj_check_all_collisions();
    // The six old pairs ran once; the four new ones wait.
    EXPECT_EQ(Pass_calls.size(), 6u);
    EXPECT_EQ(Pairs_in_use, 10);
    for (int c : Pass_calls) {
        EXPECT_NE(c / 1000, late);
        EXPECT_NE(c % 1000, late);
    }
    Pass_calls.clear();
    obj_check_all_collisions();
    EXPECT_EQ(Pass_calls.size(), 4u);
    for (int c : Pass_calls) {
        EXPECT_TRUE(c / 1000 == late || c % 1000 == late);
    }

    // A handler that rebuilds the pairs ends the pass: the old records are
    // gone and nothing more of the old batch runs.
    timestamp_advance(20.0f);
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        p->check_collision = switching_handler;
    }
    Pass_calls.clear();
    Reset_after_calls = 3;
    obj_check_all_collisions();
    Reset_after_calls = -1;
    EXPECT_EQ(Pass_calls.size(), 3u);
    EXPECT_EQ(Pairs_in_use, 10);
    int sum = 0;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        sum += obj_array[i].num_pairs;
    }
    EXPECT_EQ(sum, 2 * Pairs_in_use);
}
