// The collision pass with its broad phase, in the headless test world with
// the bundled ships and weapons (real models), through the game frame:
// - a table of scripted encounters (lasers hitting, missing and crossing a
//   fighter within one frame, a capital hull, a missile's blast, a bomb
//   shot down, debris, an asteroid, a laser and fighter too far out for
//   the grid's cells, two fighters ramming) with the
//   collisions each must give;
// - a seeded random battle stepped twice, once through the pass and once
//   through a plain walk of every live pair outside any pass (no broad
//   phase): the same hits, and every due pair whose objects' paths meet is
//   let through by the broad phase.

#include "support/asteroid_fixture.h"
#include "support/test_world.h"

#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "math/fvi.h"
#include "model/model.h"
#include "object/collide_internal.h"
#include "object/objcollide.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const float FRAME_S = 1.0f / 30.0f;

std::vector<std::string> Events;
int Event_frame = 0;

std::string what_is(const object *o)
{
    if (o->type == OBJ_SHIP) {
        const ship *s = ship_of_object(o);
        return s ? Ship_classes[s->ship_class].name : "ship";
    }
    if (o->type == OBJ_WEAPON) {
        const weapon_class_info *wip = collide_weapon_class_of(o);
        return wip ? wip->name : "weapon";
    }
    if (o->type == OBJ_DEBRIS) {
        return "debris";
    }
    if (o->type == OBJ_ASTEROID) {
        return "asteroid";
    }
    return "object";
}

// The frame of an event in the random battle; none in the encounters.
std::string frame_tag()
{
    return Event_frame > 0 ? "frame " + std::to_string(Event_frame) + " " : std::string();
}

// How an object stood at the last look.
struct looked_at {
    int signature = -1;
    int type = OBJ_NONE;
    float strength = 0.0f;
    float lifeleft = 0.0f;
    vec3d pos = {0, 0, 0};
    std::string name;
};
looked_at Looked[MAX_OBJECTS];

float strength_of(const object *o)
{
    return o->type == OBJ_SHIP ? o->hull_strength + obj_get_shield_strength(o) : o->hull_strength;
}

void look_at_all()
{
    for (int i = 0; i < MAX_OBJECTS; i++) {
        const object *o = &obj_array[i];
        looked_at &l = Looked[i];
        l.signature = o->signature;
        l.type = o->type;
        if (o->type == OBJ_SHIP || o->type == OBJ_DEBRIS || o->type == OBJ_ASTEROID || o->type == OBJ_WEAPON) {
            l.strength = strength_of(o);
            // A weapon already flagged dead has ended: it is not seen to end again.
            const bool live_weapon = o->type == OBJ_WEAPON && o->instance >= 0 && !(o->flags & OBJ_FLAG_SHOULD_BE_DEAD);
            l.lifeleft = live_weapon ? Weapons[o->instance].lifeleft : 0.0f;
            l.pos = o->pos;
            l.name = what_is(o);
        }
    }
}

// The hits since the last look, read off the objects: a weapon that ended
// with life left struck what lost strength nearest to it ("impact"); debris
// and asteroids that lost strength were hit by the nearest such weapon;
// ships that lost strength in a frame without impacts rammed something.
void note_hits()
{
    struct ended {
        std::string name;
        vec3d pos;
    };
    std::vector<ended> impacts;
    std::vector<int> hit;
    for (int i = 0; i < MAX_OBJECTS; i++) {
        const object *o = &obj_array[i];
        const looked_at &l = Looked[i];
        if (l.type == OBJ_WEAPON && l.lifeleft > FRAME_S &&
            (o->signature != l.signature || o->type != OBJ_WEAPON || (o->flags & OBJ_FLAG_SHOULD_BE_DEAD))) {
            impacts.push_back({l.name, l.pos});
        }
        if (o->signature == l.signature && o->type == l.type &&
            (o->type == OBJ_SHIP || o->type == OBJ_DEBRIS || o->type == OBJ_ASTEROID) && strength_of(o) < l.strength) {
            hit.push_back(i);
        }
    }
    for (const ended &e : impacts) {
        int nearest = -1;
        for (int i : hit) {
            if (nearest < 0 || vec3d_dist(&obj_array[i].pos, &e.pos) < vec3d_dist(&obj_array[nearest].pos, &e.pos)) {
                nearest = i;
            }
        }
        Events.push_back(frame_tag() + "impact " + e.name + " on " +
                         (nearest >= 0 ? what_is(&obj_array[nearest]) : std::string("nothing")));
    }
    for (int i : hit) {
        const object *o = &obj_array[i];
        if (o->type == OBJ_SHIP) {
            // A ram: another ship touches it (a weapon's hit was noted by
            // the weapon's end).
            bool touching = false;
            for (int j = 0; j < MAX_OBJECTS && !touching; j++) {
                const object *other = &obj_array[j];
                touching = j != i && other->type == OBJ_SHIP &&
                           vec3d_dist(&other->pos, &o->pos) < 1.5f * (other->radius + o->radius);
            }
            if (impacts.empty() && touching) {
                Events.push_back(frame_tag() + "ram " + what_is(o));
            }
            continue;
        }
        const ended *nearest = nullptr;
        for (const ended &e : impacts) {
            if (!nearest || vec3d_dist(&o->pos, &e.pos) < vec3d_dist(&o->pos, &nearest->pos)) {
                nearest = &e;
            }
        }
        Events.push_back(frame_tag() + what_is(o) + " hit by " + (nearest ? nearest->name : std::string("nothing")));
    }
    look_at_all();
}

class BroadPhaseWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // The headless world reads no images, and a face without its texture
        // lets shots through: the hulls get stand-in textures.
        for (const char *name : {"hull_capital", "hull_dark", "hull_holmar", "hull_kethra", "hull_bomber"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
        ASSERT_TRUE(world.start());
        world.level_start(7);
        Events.clear();
        look_at_all();
    }
    void TearDown() override
    {
        Collisions_enabled = 1;
        Asteroid_info.clear();
        Events.clear();
    }

public:
    // A ship held at the given throttle (the test flies it, so its AI stays
    // out of the way).
    int ship_at(const char *cls, const vec3d &pos, int team, const matrix *orient = nullptr, float throttle = 0.0f)
    {
        const int objnum = world.create_ship(cls, pos, orient, team);
        EXPECT_GE(objnum, 0) << cls;
        if (objnum >= 0) {
            world.hold_throttle(objnum, throttle);
        }
        return objnum;
    }

    // A weapon of the named class at pos flying along dir, fired by parent.
    int weapon_at(const char *cls, const vec3d &pos, const vec3d &dir, int parent)
    {
        matrix orient;
        vec3d fvec = dir;
        vec3d_normalize(&fvec);
        matrix_from_vectors(&orient, &fvec, nullptr, nullptr);
        const int objnum = weapon_create(&pos, &orient, weapon_class_lookup_by_name(cls), parent);
        EXPECT_GE(objnum, 0) << cls;
        return objnum;
    }

    // Steps frame by frame, noting the hits of each.
    void step(int frames)
    {
        look_at_all();
        for (int f = 0; f < frames; f++) {
            world.step(1, FRAME_S);
            note_hits();
        }
    }

    testworld::TestWorld world;
};

struct encounter {
    const char *name;
    // Builds the scene and steps it; returns what the case checks by itself
    // (hull changes), added to the recorded hits.
    std::function<std::vector<std::string>(BroadPhaseWorld &)> scene;
    std::vector<std::string> expected;
};

const vec3d FORWARD = {0.0f, 0.0f, 1.0f};
const vec3d BACKWARD = {0.0f, 0.0f, -1.0f};
const std::vector<std::string> NOTHING_ELSE;

std::vector<encounter> encounter_table()
{
    std::vector<encounter> t;
    t.push_back({"a laser head-on at a fighter",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     b.ship_at("Heron", {0, 0, 300}, 1);
                     b.weapon_at("Red Laser", {0, 0, 0}, FORWARD, shooter);
                     b.step(30);
                     return NOTHING_ELSE;
                 },
                 {"impact Red Laser on Heron"}});
    t.push_back({"a laser passing beside a fighter",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     b.ship_at("Heron", {0, 0, 300}, 1);
                     b.weapon_at("Red Laser", {90, 0, 0}, FORWARD, shooter);
                     b.step(60);
                     return NOTHING_ELSE;
                 },
                 {}});
    t.push_back({"a fast shot that crosses a fighter within one frame",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     b.ship_at("Heron", {0, 0, 300}, 1);
                     const int shot = b.weapon_at("Rail Gun", {0, 0, 240}, FORWARD, shooter);
                     // 250 units a frame: from 60 before the fighter's centre
                     // to 190 past it in one step.
                     object *o = &obj_array[shot];
                     const float speed = 250.0f / FRAME_S;
                     vec3d_copy_scale(&o->phys_info.vel, &o->orient.fvec, speed);
                     o->phys_info.desired_vel = o->phys_info.vel;
                     o->phys_info.max_vel = {0, 0, speed};
                     o->phys_info.speed = speed;
                     b.step(3);
                     return NOTHING_ELSE;
                 },
                 {"impact Rail Gun on Heron"}});
    t.push_back({"a laser at a capital ship's hull",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     b.ship_at("Bastion", {0, 0, 700}, 1);
                     b.weapon_at("Red Laser", {0, 0, 0}, FORWARD, shooter);
                     b.step(60);
                     return NOTHING_ELSE;
                 },
                 {"impact Red Laser on Bastion"}});
    t.push_back({"a missile's blast reaches a fighter beside its target",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     b.ship_at("Heron", {0, 0, 200}, 1);
                     const int bystander = b.ship_at("Heron", {0, 25, 200}, 1);
                     object *o = &obj_array[bystander];
                     const float strength = o->hull_strength + obj_get_shield_strength(o);
                     b.weapon_at("Hornet Missile", {0, 0, 0}, FORWARD, shooter);
                     b.step(90);
                     std::vector<std::string> out;
                     if (o->hull_strength + obj_get_shield_strength(o) < strength) {
                         out.push_back("bystander damaged");
                     }
                     return out;
                 },
                 {"bystander damaged", "impact Hornet Missile on Heron"}});
    t.push_back({"a laser shoots down a bomb",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     const int bomber = b.ship_at("Mallard", {0, 0, 3000}, 1);
                     const int bomb = b.weapon_at("Strike Torpedo", {0, 0, 300}, BACKWARD, bomber);
                     // Armed: two seconds into its flight.
                     weapon_instance *wp = &Weapons[obj_array[bomb].instance];
                     wp->lifeleft -= 2.0f;
                     obj_array[bomb].hull_strength = 1.0f;
                     b.weapon_at("Red Laser", {0, 0, 0}, FORWARD, shooter);
                     b.step(30);
                     std::vector<std::string> out;
                     if (obj_array[bomb].type != OBJ_WEAPON || (wp->weapon_flags & 0x40)) {
                         out.push_back("bomb destroyed");
                     }
                     return out;
                 },
                 {"bomb destroyed"}});
    t.push_back({"a laser at a debris piece",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     const int wreck = b.ship_at("Heron", {2000, 0, 0}, 1);
                     const vec3d pos = {0, 0, 250};
                     object *piece =
                         debris_create(&obj_array[wreck], b.world.ship_of(wreck)->model_num, 0, &pos, nullptr, 1, 0.0f);
                     EXPECT_NE(piece, nullptr);
                     if (piece) {
                         piece->phys_info.vel = {0, 0, 0};
                         piece->phys_info.desired_vel = piece->phys_info.vel;
                         piece->phys_info.rotvel = {0, 0, 0};
                     }
                     b.weapon_at("Red Laser", {0, 0, 0}, FORWARD, shooter);
                     b.step(30);
                     return NOTHING_ELSE;
                 },
                 {"debris hit by Red Laser", "impact Red Laser on debris"}});
    t.push_back({"a laser at an asteroid",
                 [](BroadPhaseWorld &b) {
                     const int shooter = b.ship_at("Kestrel", {0, 0, -3000}, 0);
                     testutil::stand_in_asteroids(b.world.ship_of(shooter)->model_num, 1, 1000.0f, 5000.0f);
                     object *rock = asteroid_create(&Asteroid_field, 0, 0);
                     EXPECT_NE(rock, nullptr);
                     if (rock) {
                         rock->pos = {0, 0, 250};
                         rock->last_pos = rock->pos;
                         rock->phys_info.vel = {0, 0, 0};
                         rock->phys_info.desired_vel = rock->phys_info.vel;
                         rock->phys_info.rotvel = {0, 0, 0};
                     }
                     obj_merge_created_list();
                     b.weapon_at("Red Laser", {0, 0, 0}, FORWARD, shooter);
                     b.step(30);
                     return NOTHING_ELSE;
                 },
                 {"asteroid hit by Red Laser", "impact Red Laser on asteroid"}});
    t.push_back({"a laser at a fighter beyond the reach of the grid's cells",
                 [](BroadPhaseWorld &b) {
                     // Far out along x only, so the flight along z keeps its
                     // precision; cell numbers there would not fit an int.
                     const float far = 3.0e11f;
                     const int shooter = b.ship_at("Kestrel", {far, 0, -3000}, 0);
                     b.ship_at("Heron", {far, 0, 300}, 1);
                     b.weapon_at("Red Laser", {far, 0, 0}, FORWARD, shooter);
                     b.step(30);
                     return NOTHING_ELSE;
                 },
                 {"impact Red Laser on Heron"}});
    t.push_back({"two fighters ram each other",
                 [](BroadPhaseWorld &b) {
                     matrix back;
                     matrix_from_vectors(&back, &BACKWARD, nullptr, nullptr);
                     b.ship_at("Kestrel", {0, 0, 0}, 0, nullptr, 1.0f);
                     b.ship_at("Heron", {0, 0, 80}, 1, &back, 1.0f);
                     b.step(60);
                     return NOTHING_ELSE;
                 },
                 {"ram Heron", "ram Kestrel"}});
    return t;
}

}  // namespace

TEST_F(BroadPhaseWorld, EncountersGiveTheirCollisions)
{
    for (const encounter &c : encounter_table()) {
        SCOPED_TRACE(c.name);
        TearDown();
        world.~TestWorld();
        new (&world) testworld::TestWorld();
        SetUp();
        const std::vector<std::string> checked = c.scene(*this);
        std::set<std::string> got(Events.begin(), Events.end());
        got.insert(checked.begin(), checked.end());
        const std::set<std::string> want(c.expected.begin(), c.expected.end());
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()),
                  std::vector<std::string>(want.begin(), want.end()));
    }
}

namespace {

unsigned Seed = 122;

float rand01()
{
    Seed = Seed * 1103515245u + 12345u;
    return (float)((Seed >> 8) & 0xFFFF) / 65536.0f;
}

vec3d random_vec(float half)
{
    return {(rand01() * 2.0f - 1.0f) * half, (rand01() * 2.0f - 1.0f) * half, (rand01() * 2.0f - 1.0f) * half};
}

int Due_touching = 0;
int Due_gated = 0;

// The all-pairs answer for a due pair that holds a weapon: whether this
// frame's path of the weapon meets the other object's bounding sphere (or,
// for two weapons, whether their swept spheres touch).
bool paths_meet(const object *weapon_obj, const object *other)
{
    vec3d hit;
    if (other->type == OBJ_WEAPON) {
        return collide_paths_touch(&weapon_obj->last_pos, &weapon_obj->pos, 2.0f * weapon_obj->radius,
                                   &other->last_pos, &other->pos, 2.0f * other->radius) != 0;
    }
    float radius = other->radius;
    if (other->type == OBJ_SHIP) {
        radius = model_get_radius(ship_of_object(other)->model_num);
    }
    return segment_sphere_intersect(&hit, &weapon_obj->last_pos, &weapon_obj->pos, &other->pos, radius) != 0;
}

// The pass, after checking the broad phase's answer for every due pair of
// every weapon against the all-pairs answer.
void audited_pass()
{
    collide_broad_begin();
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->type != OBJ_WEAPON || (o->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        for (obj_pair *p = obj_first_pair(o); p; p = obj_next_pair(p, o)) {
            if (p->next_check_time == 0 || !timestamp_passed(p->next_check_time)) {
                continue;
            }
            const object *other = p->a == o ? p->b : p->a;
            const bool meet = paths_meet(o, other);
            const bool may = collide_broad_may_touch(p->a, p->b) != 0;
            Due_touching += meet;
            Due_gated += !may;
            EXPECT_TRUE(may || !meet) << "frame " << Event_frame << " pair " << OBJ_INDEX(p->a) << ","
                                      << OBJ_INDEX(p->b);
        }
    }
    collide_broad_end();
    obj_check_all_collisions(flFrametime);
}

bool spent_weapon(const object *o)
{
    return o->type == OBJ_WEAPON && (o->flags & OBJ_FLAG_SHOULD_BE_DEAD);
}

// The plain walk: every live pair in list order, outside any pass, so no
// broad phase; a due pair runs unless it holds a spent weapon.
void reference_walk()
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
        if (p->check_collision(p, flFrametime) && p->a && p->b) {
            obj_remove_pair(p);
        }
    }
}

const int BATTLE_FRAMES = 300;

// A shot from ship o's nose: every other one aimed, with lead, at a random
// other ship (so hits come whatever the layout), the rest along s's heading
// (so shots also miss and cross). False when there is nothing to aim at.
bool shot_orient(matrix *orient, vec3d *pos, const object *o, const object *target, float speed, bool aimed)
{
    vec3d dir = o->orient.fvec;
    if (aimed) {
        if (target->type != OBJ_SHIP || target == o) {
            return false;
        }
        vec3d lead = target->pos;
        vec3d_add_scaled(&lead, &target->phys_info.vel, vec3d_dist(&o->pos, &target->pos) / speed);
        vec3d_sub(&dir, &lead, &o->pos);
        if (vec3d_normalize_quiet(&dir) <= 0.0f) {
            return false;
        }
    }
    matrix_from_vectors(orient, &dir, nullptr, nullptr);
    *pos = o->pos;
    vec3d_add_scaled(pos, &dir, o->radius * 1.2f);
    return true;
}

// A seeded battle of 40 ships (two capital ships among them) at random
// places, headings and throttles in a cube of 900, with lasers fired from
// random ships every frame and a few fast shots; returns the hits. Each
// random draw is its own statement so every compiler builds the same world.
std::vector<std::string> random_battle(BroadPhaseWorld &b, void (*pass)())
{
    Seed = 122;
    Events.clear();
    std::vector<int> ships;
    for (int i = 0; i < 40; i++) {
        const int team = i % 2;
        const char *cls = i < 2 ? "Bastion" : (team == 0 ? "Kestrel" : "Heron");
        vec3d dir = random_vec(1.0f);
        vec3d_normalize_quiet(&dir);
        matrix orient;
        matrix_from_vectors(&orient, &dir, nullptr, nullptr);
        const vec3d pos = random_vec(450.0f);
        const float throttle = rand01();
        ships.push_back(b.ship_at(cls, pos, team, &orient, throttle));
    }
    // The world's frames move the objects with collisions off; the pass under
    // test runs right after each.
    Collisions_enabled = 0;
    const int laser = weapon_class_lookup_by_name("Red Laser");
    for (int f = 1; f <= BATTLE_FRAMES; f++) {
        Event_frame = f;
        for (int k = 0; k < 4; k++) {
            const int s = ships[(size_t)(rand01() * (float)ships.size()) % ships.size()];
            const int t = ships[(size_t)(rand01() * (float)ships.size()) % ships.size()];
            const object *o = &obj_array[s];
            if (o->type != OBJ_SHIP) {
                continue;
            }
            // A fast shot: up to a fighter's length and more in a frame.
            const bool fast = k == 0 && f % 5 == 0;
            const float speed = fast ? 60.0f / FRAME_S : Weapon_classes[laser].max_speed;
            matrix orient;
            vec3d pos;
            if (!shot_orient(&orient, &pos, o, &obj_array[t], speed, k % 2 == 0)) {
                continue;
            }
            const int w = weapon_create(&pos, &orient, laser, s);
            if (w >= 0 && fast) {
                object *wo = &obj_array[w];
                vec3d_copy_scale(&wo->phys_info.vel, &wo->orient.fvec, speed);
                wo->phys_info.desired_vel = wo->phys_info.vel;
                wo->phys_info.max_vel = {0, 0, speed};
                wo->phys_info.speed = speed;
            }
        }
        b.world.step(1, FRAME_S);
        // What the pass under test changes, apart from the frame's own
        // changes (shields recharging, weapons expiring).
        look_at_all();
        pass();
        note_hits();
    }
    Event_frame = 0;
    Collisions_enabled = 1;
    return Events;
}

}  // namespace

TEST_F(BroadPhaseWorld, RandomBattleHitsWhatAPlainWalkHits)
{
    Due_touching = 0;
    Due_gated = 0;
    const std::vector<std::string> with_broad_phase = random_battle(*this, audited_pass);
    TearDown();
    world.~TestWorld();
    new (&world) testworld::TestWorld();
    SetUp();
    const std::vector<std::string> plain = random_battle(*this, reference_walk);

    // The battle reaches what it is meant to: many hits, due pairs whose
    // paths meet, and pairs the broad phase spares the narrow tests.
    EXPECT_GT(plain.size(), 50u);
    EXPECT_GT(Due_touching, 50);
    EXPECT_GT(Due_gated, 1000);
    for (size_t i = 0; i < plain.size() && i < with_broad_phase.size(); i++) {
        ASSERT_EQ(with_broad_phase[i], plain[i]) << "hit " << i;
    }
    EXPECT_EQ(with_broad_phase.size(), plain.size());
}
