// Beam collisions and damage: damage ticks against the frame rate, where a
// beam stops and where it pierces, hit records, shields, the friendly-fire
// cap, pushes and the cull cone; then drawing, lights and the console
// commands.
#include "weapon/beam_fixture.h"

#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "lighting/lighting_internal.h"
#include "particle/particle.h"
#include "particle/particle_internal.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "support/recording_renderer.h"
#include "support/asteroid_fixture.h"

#include <math.h>

#include <algorithm>

#include <string>
#include <vector>

using beamtest::BeamTest;

namespace {

std::string console_text()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        if (r < Console_text_row) {
            out += "\n";
        }
    }
    return out;
}

}  // namespace

// Hull lost at 100 ms past each 170 ms step of a beam held on the fighter,
// stepped at the frame time given.
static std::vector<float> losses_at(BeamTest &t, float frametime)
{
    t.world.level_start();
    t.make_pair();
    const float hull0 = obj_array[t.fighter].hull_strength;
    const int start = timestamp_now();
    EXPECT_GE(t.fire_exact("Long Beam", t.fighter), 0);
    std::vector<float> out;
    int next_sample = 100;
    while (next_sample <= 100 + 170 * 8) {
        t.world.step(1, frametime);
        if (timestamp_now() - start >= next_sample) {
            out.push_back(hull0 - obj_array[t.fighter].hull_strength);
            next_sample += 170;
        }
    }
    return out;
}

TEST_F(BeamTest, DamageEvery170MsWhateverTheFrameRate)
{
    const std::vector<float> fast = losses_at(*this, 0.005f);
    const std::vector<float> mid = losses_at(*this, 0.010f);
    const std::vector<float> slow = losses_at(*this, 0.017f);
    ASSERT_EQ(fast.size(), 9u);
    ASSERT_GT(fast[0], 0.0f);
    for (size_t k = 0; k < fast.size(); k++) {
        // One tick per 170 ms: the first on first contact.
        EXPECT_NEAR(fast[k], (float)(k + 1) * fast[0], 1e-2f) << k;
        EXPECT_NEAR(mid[k], fast[k], 1e-2f) << k;
        EXPECT_NEAR(slow[k], fast[k], 1e-2f) << k;
    }
    EXPECT_NEAR(fast[0], 10.0f, 1e-3f);
}

TEST_F(BeamTest, AWeakBeamStopsAtTheFirstHullHit)
{
    make_pair();
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    world.step(3, 0.01f);
    EXPECT_EQ(beam_last_hit_count(objnum), 1);
    int hit = -1;
    const model_collision_query *result = nullptr;
    ASSERT_EQ(beam_last_hit(objnum, 0, &hit, &result), 1);
    EXPECT_EQ(hit, fighter);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->hit_world.y, 499.0f, 1e-2f);  // the underside of the 2 unit high hull
    EXPECT_EQ(result->orientation, nullptr);           // no pointer of the request is kept
    EXPECT_NEAR(beam(objnum)->end_pos.y, 499.0f, 1e-2f);
    EXPECT_EQ(beam_last_hit(objnum, 1, &hit, &result), 0);
}

TEST_F(BeamTest, APiercingBeamHitsEntryAndExitAndDamagesOnce)
{
    make_pair();
    const float hull0 = obj_array[fighter].hull_strength;
    const int objnum = fire_exact("Heavy Beam", fighter);  // 200 x 8.82 > 1000 hull
    ASSERT_GE(objnum, 0);
    world.step(3, 0.01f);
    beam_instance *b = beam(objnum);
    ASSERT_EQ(beam_last_hit_count(objnum), 2);
    EXPECT_EQ(b->prev_hits[0].is_exit, 0);
    EXPECT_EQ(b->prev_hits[1].is_exit, 1);
    EXPECT_NEAR(b->prev_hits[0].result.hit_world.y, 499.0f, 1e-2f);
    EXPECT_NEAR(b->prev_hits[1].result.hit_world.y, 501.0f, 1e-2f);
    // Passes on to its full range; the exit hole deals no damage.
    EXPECT_GT(b->end_pos.y, 3000.0f);
    EXPECT_NEAR(hull0 - obj_array[fighter].hull_strength, 200.0f, 1e-2f);
}

TEST_F(BeamTest, APiercingBeamRecordsAtMostSixHitsOnOneShip)
{
    // Stacks of thin plates above the turret: the beam meets each plate's
    // underside on the way in and its top on the way back.
    struct layer_case {
        const char *ship_class;
        int hits;
        int entry_hits;
    };
    const layer_case cases[] = {
        {"Layer 2", 4, 2},  // every hole, in and out
        {"Layer 4", 6, 4},  // all four in, only two of the four out
        {"Layer 8", 6, 6},  // the cap is reached before the exit pass
    };
    for (const layer_case &c : cases) {
        world.level_start();
        make_pair(c.ship_class);
        const float hull0 = obj_array[fighter].hull_strength;
        const int objnum = fire_exact("Pierce Beam", fighter);  // 20 x 8.82 > hull 150
        ASSERT_GE(objnum, 0) << c.ship_class;
        world.step(3, 0.01f);
        beam_instance *b = beam(objnum);
        ASSERT_EQ(beam_last_hit_count(objnum), c.hits) << c.ship_class;
        int entries = 0;
        float last_y = -1.0f;
        for (int i = 0; i < b->prev_hit_count; i++) {
            const beam_hit_record &h = b->prev_hits[i];
            EXPECT_EQ(h.objnum, fighter) << c.ship_class;
            entries += h.is_exit == 0;
            // Applied nearest first along the beam.
            EXPECT_GT(h.result.hit_world.y, last_y) << c.ship_class << " hit " << i;
            last_y = h.result.hit_world.y;
        }
        EXPECT_EQ(entries, c.entry_hits) << c.ship_class;
        // The beam passes on to its range; exit holes push but deal nothing.
        EXPECT_GT(b->end_pos.y, 3000.0f) << c.ship_class;
        EXPECT_NEAR(hull0 - obj_array[fighter].hull_strength, 20.0f * (float)c.entry_hits, 1e-2f) << c.ship_class;
    }
}

TEST_F(BeamTest, AWideBeamSweepsASphereAndIsNotStoppedByAFighter)
{
    // The beam runs 3.5 off the fighter's centre line, beyond its 2 unit
    // half width: a ray misses, a sphere of radius 5 does not.
    struct wide_case {
        const char *weapon;
        int hits;
        int exit_hits;
    };
    const wide_case cases[] = {
        {"Long Beam", 0, 0},   // width 2: a ray
        {"Wide Beam", 1, 0},   // weak: no exit is looked for, yet it is not stopped
        {"Wide Heavy", 2, 1},  // pierces: in and out
    };
    for (const wide_case &c : cases) {
        world.level_start();
        make_pair();
        const float hull0 = obj_array[fighter].hull_strength;
        const int objnum = fire_exact(c.weapon, fighter);
        ASSERT_GE(objnum, 0) << c.weapon;
        world.step(1, 0.01f);  // points anew as it starts firing, then holds its line
        obj_array[fighter].pos.x = 3.5f;
        world.step(2, 0.01f);
        beam_instance *b = beam(objnum);
        ASSERT_EQ(beam_last_hit_count(objnum), c.hits) << c.weapon;
        int exits = 0;
        for (int i = 0; i < b->prev_hit_count; i++) {
            EXPECT_EQ(b->prev_hits[i].objnum, fighter) << c.weapon;
            exits += b->prev_hits[i].is_exit;
        }
        EXPECT_EQ(exits, c.exit_hits) << c.weapon;
        EXPECT_GT(b->end_pos.y, 3000.0f) << c.weapon;
        EXPECT_NEAR(hull0 - obj_array[fighter].hull_strength, c.hits > 0 ? Weapon_classes[cls(c.weapon)].damage : 0.0f,
                    1e-2f)
            << c.weapon;
    }
}

TEST_F(BeamTest, TheEleventhHitReplacesTheFarthest)
{
    make_pair();
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    b->start_pos = {0.0f, 0.0f, 0.0f};
    b->end_pos = {0.0f, 1000.0f, 0.0f};
    b->hit_count = 0;
    auto add_at = [&](float y) {
        model_collision_query mc;
        memset(&mc, 0, sizeof(mc));
        mc.hit_count = 1;
        mc.hit_world = {0.0f, y, 0.0f};
        mc.hit_shield_face = -1;
        beam_add_hit(b, &obj_array[fighter], &mc, -1, 0);
    };
    for (int i = 10; i >= 1; i--) {
        add_at(10.0f * (float)i);
    }
    ASSERT_EQ(b->hit_count, MAX_BEAM_HITS);
    add_at(5.0f);    // replaces 100
    add_at(200.0f);  // farther still, but replaces the farthest kept (90)
    ASSERT_EQ(b->hit_count, MAX_BEAM_HITS);
    qsort(b->hits, (size_t)b->hit_count, sizeof(beam_hit_record), beam_hit_compare);
    const float expected[] = {5, 10, 20, 30, 40, 50, 60, 70, 80, 200};
    for (int i = 0; i < MAX_BEAM_HITS; i++) {
        EXPECT_NEAR(b->hits[i].result.hit_world.y, expected[i], 1e-3f) << i;
        EXPECT_NEAR(b->hits[i].result.hit_distance, expected[i] / 1000.0f, 1e-5f) << i;
    }
}

TEST_F(BeamTest, ABeamPiercesAStrongShieldByDefault)
{
    make_pair("Shield Fighter");
    object *f = &obj_array[fighter];
    for (float &q : f->shield_quadrant) {
        q = 100.0f;
    }
    const float hull0 = f->hull_strength;
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    world.step(3, 0.01f);
    beam_instance *b = beam(objnum);
    ASSERT_GE(b->prev_hit_count, 1);
    EXPECT_EQ(b->prev_hits[0].result.hit_shield_face, -1);
    EXPECT_NEAR(b->prev_hits[0].result.hit_world.y, 499.0f, 1e-2f);
    EXPECT_NEAR(hull0 - f->hull_strength, 10.0f, 1e-2f);
}

TEST_F(BeamTest, FriendlyFireIsCappedByTheProfile)
{
    make_pair("Beam Fighter", 1);  // on the cruiser's team
    ASSERT_NE(Mission_info.ai_profile, nullptr);
    Mission_info.ai_profile->max_beam_friendly_fire[2] = 3.0f;
    Mission_info.ai_profile->max_beam_friendly_fire[4] = 7.0f;
    struct cap_case {
        int skill;
        float expected;
    };
    for (const cap_case &c : {cap_case{2, 3.0f}, cap_case{4, 7.0f}}) {
        game_skill_level = c.skill;
        const float hull0 = obj_array[fighter].hull_strength;
        const int objnum = fire_exact("Long Beam", fighter);
        ASSERT_GE(objnum, 0);
        world.step(3, 0.01f);
        EXPECT_NEAR(hull0 - obj_array[fighter].hull_strength, c.expected, 1e-2f) << c.skill;
        beam_release(beam(objnum));
    }
}

TEST_F(BeamTest, WhackStrengthByMassAndDamage)
{
    make_pair();
    struct whack_case {
        const char *weapon;
        float expected;  // impulse
    };
    const whack_case cases[] = {
        {"Long Beam", 0.0f},    // mass 0: no push
        {"Own Push", 40.0f},    // its own mass
        {"Soft Push", 500.0f},  // mass 100, damage below 150
        {"Hard Push", 1500.0f}, // mass 100, damage 150 or more
    };
    const float ship_mass = obj_array[fighter].phys_info.mass;
    ASSERT_GT(ship_mass, 0.0f);
    // A fighter beside the beam line is pushed away from it, by strength /
    // mass.
    for (const whack_case &c : cases) {
        object *f = &obj_array[fighter];
        f->pos = {0.0f, 500.0f, 60.0f};
        const int objnum = fire(c.weapon, fighter);
        ASSERT_GE(objnum, 0) << c.weapon;
        beam_instance *b = beam(objnum);
        b->start_pos = {-3.0f, 0.0f, 60.0f};
        b->end_pos = {-3.0f, 3000.0f, 60.0f};
        f->phys_info.vel = {0.0f, 0.0f, 0.0f};
        const vec3d centre = {0.0f, 0.0f, 0.0f};
        beam_apply_whack(b, f, &centre);
        EXPECT_NEAR(f->phys_info.vel.x, c.expected / ship_mass, 1e-3f * (1.0f + c.expected / ship_mass)) << c.weapon;
        EXPECT_NEAR(f->phys_info.vel.y, 0.0f, 1e-4f) << c.weapon;
        beam_release(b);
    }
    // Console values change the default pushes.
    console_run_line("b_whack_small 250");
    object *f = &obj_array[fighter];
    const int objnum = fire("Soft Push", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    b->start_pos = {-3.0f, 0.0f, 60.0f};
    b->end_pos = {-3.0f, 3000.0f, 60.0f};
    f->phys_info.vel = {0.0f, 0.0f, 0.0f};
    const vec3d centre = {0.0f, 0.0f, 0.0f};
    beam_apply_whack(b, f, &centre);
    EXPECT_NEAR(f->phys_info.vel.x, 250.0f / ship_mass, 1e-3f * (1.0f + 250.0f / ship_mass));
    Beam_whack_small = 500.0f;
}

TEST_F(BeamTest, CullConeByDirectionAndKind)
{
    make_pair();
    const int big = world.create_ship("Beam Cruiser", {0.0f, 0.0f, 5000.0f}, nullptr, 0);
    ASSERT_GE(big, 0);
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    b->start_pos = {0.0f, 0.0f, 0.0f};
    b->end_pos = {0.0f, 3000.0f, 0.0f};
    const float deg = 3.14159265f / 180.0f;
    struct cone_case {
        const char *what;
        int objnum;
        float angle_deg;  // from the beam's direction
        float dist;
        int culled;
    };
    // Small ships: cone limit 1 - 1.5 (1 - cos 50.5 deg) = 0.454 (63 deg),
    // near 300. Big ships: 0.545 (57 deg), near 1.3 x radius.
    const float big_near = 1.3f * obj_array[big].radius;
    const cone_case cases[] = {
        {"ahead", fighter, 0.0f, 1000.0f, 0},
        {"small, inside the cone", fighter, 60.0f, 1000.0f, 0},
        {"small, outside the cone", fighter, 66.0f, 1000.0f, 1},
        {"small, outside but near", fighter, 120.0f, 250.0f, 0},
        {"small, behind", fighter, 180.0f, 1000.0f, 1},
        {"big, inside the cone", big, 55.0f, 2000.0f, 0},
        {"big, outside the cone", big, 60.0f, big_near + 400.0f, 1},
        {"big, outside but near", big, 120.0f, big_near - 10.0f, 0},
        {"beyond the range", fighter, 0.0f, 3100.0f + 10.0f, 1},
    };
    for (const cone_case &c : cases) {
        object *o = &obj_array[c.objnum];
        const vec3d saved = o->pos;
        o->pos = {c.dist * sinf(c.angle_deg * deg), c.dist * cosf(c.angle_deg * deg), 0.0f};
        EXPECT_EQ(beam_pair_culled(&obj_array[objnum], o), c.culled) << c.what;
        o->pos = saved;
    }
    // No pairs with lasers; a missile is tested like a small ship.
    vec3d ahead = {0.0f, 500.0f, 0.0f};
    const int laser = weapon_create(&ahead, nullptr, cls("Plain Laser"), -1);
    const int missile = weapon_create(&ahead, nullptr, cls("Slow Missile"), -1);
    ASSERT_GE(laser, 0);
    ASSERT_GE(missile, 0);
    EXPECT_EQ(beam_pair_culled(&obj_array[objnum], &obj_array[laser]), 1);
    EXPECT_EQ(beam_pair_culled(&obj_array[objnum], &obj_array[missile]), 0);
    // Something that is no beam is always culled.
    EXPECT_EQ(beam_pair_culled(&obj_array[fighter], &obj_array[missile]), 1);
}

TEST_F(BeamTest, ABeamDestroysAMissileItCrosses)
{
    make_pair();
    vec3d above = {0.0f, 300.0f, 60.0f};
    const int missile = weapon_create(&above, nullptr, cls("Slow Missile"), -1);
    ASSERT_GE(missile, 0);
    const int sig = obj_array[missile].signature;
    ASSERT_GE(fire_exact("Long Beam", fighter), 0);
    world.step(3, 0.01f);
    const bool gone = obj_array[missile].signature != sig || obj_array[missile].type != OBJ_WEAPON ||
                      (obj_array[missile].flags & OBJ_FLAG_SHOULD_BE_DEAD) ||
                      Weapons[obj_array[missile].instance].lifeleft <= 0.0f;
    EXPECT_TRUE(gone);
}

TEST_F(BeamTest, AStrongShieldStopsABeamThatDoesNotPierceShields)
{
    // Shield box 5 x 3 x 11 around the 4 x 2 x 10 hull: the shield's
    // underside is at 498.5, the hull's at 499. The shield gives way below
    // 2 x damage x shield factor = 20 in the quadrant hit; what it still
    // holds takes the damage first.
    struct shield_case {
        const char *what;
        float quadrant_strength;
        bool on_shield;
        float hit_y;
        bool hull_damaged;
    };
    const shield_case cases[] = {
        {"strong shield: the beam stops on it", 100.0f, true, 498.5f, false},
        {"still strong after a tick", 30.0f, true, 498.5f, false},
        {"weak shield gives way to the hull", 19.0f, false, 499.0f, false},
        {"no shield left", 0.0f, false, 499.0f, true},
    };
    make_pair("Shield Fighter");
    // Off the centre line, which runs along the diagonal shared by the two
    // triangles of the shield's underside.
    obj_array[fighter].pos = {0.7f, 500.0f, 60.4f};
    for (const shield_case &c : cases) {
        object *f = &obj_array[fighter];
        for (float &q : f->shield_quadrant) {
            q = c.quadrant_strength;
        }
        const float hull0 = f->hull_strength;
        const int objnum = fire_exact("Shield Beam", fighter);
        ASSERT_GE(objnum, 0) << c.what;
        beam_instance *b = beam(objnum);
        world.step(3, 0.01f);
        ASSERT_EQ(b->prev_hit_count, 1) << c.what;
        const beam_hit_record &h = b->prev_hits[0];
        EXPECT_EQ(h.objnum, fighter) << c.what;
        EXPECT_EQ(h.result.hit_shield_face >= 0, c.on_shield) << c.what;
        EXPECT_NEAR(h.result.hit_world.y, c.hit_y, 1e-2f) << c.what;
        EXPECT_NEAR(b->end_pos.y, c.hit_y, 1e-2f) << c.what;
        if (c.quadrant_strength > 0.0f) {
            // The quadrant hit is kept and its shield took the damage.
            ASSERT_GE(h.quadrant, 0) << c.what;
            ASSERT_LT(h.quadrant, 4) << c.what;
            EXPECT_LT(f->shield_quadrant[h.quadrant], c.quadrant_strength) << c.what;
        }
        if (c.hull_damaged) {
            EXPECT_LT(f->hull_strength, hull0) << c.what;
        } else {
            EXPECT_FLOAT_EQ(f->hull_strength, hull0) << c.what;
        }
        beam_release(b);
    }
}

// The beam tests' world with an asteroid type whose rock is a sphere of
// radius 10.
class BeamRockTest : public BeamTest {
protected:
    void SetUp() override
    {
        world.model("beamrock.tof", "version 2117\nsubmodel rock\n  sphere 10 segments 8 rings 6\nend\ndetail rock\n");
        BeamTest::SetUp();
        const int rock = model_load("beamrock.tof");
        ASSERT_GE(rock, 0);
        testutil::stand_in_asteroids(rock, 1, 1000.0f, 5000.0f);
    }
    void TearDown() override
    {
        Asteroid_info.clear();
        BeamTest::TearDown();
    }

public:
    // An object held still with identity orientation at pos.
    static void hold(object *obj, const vec3d &pos)
    {
        obj->pos = pos;
        obj->last_pos = pos;
        matrix_set_identity(&obj->orient);
        obj->phys_info.vel = vmd_zero_vector;
        obj->phys_info.desired_vel = vmd_zero_vector;
        obj->phys_info.rotvel = vmd_zero_vector;
        obj->phys_info.desired_rotvel = vmd_zero_vector;
    }
    int rock_at(const vec3d &pos)
    {
        object *obj = asteroid_create(&Asteroid_field, 0, 0);
        EXPECT_NE(obj, nullptr);
        if (!obj) {
            return -1;
        }
        hold(obj, pos);
        return OBJ_INDEX(obj);
    }
};

TEST_F(BeamRockTest, AnAsteroidInTheWayIsHitAndStopsTheBeam)
{
    make_pair();
    const int rock = rock_at({0.0f, 300.0f, 60.0f});
    ASSERT_GE(rock, 0);
    const float rock_hull0 = obj_array[rock].hull_strength;
    const float fighter_hull0 = obj_array[fighter].hull_strength;
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(beam_pair_culled(&obj_array[objnum], &obj_array[rock]), 0);
    world.step(3, 0.01f);
    int hit = -1;
    const model_collision_query *result = nullptr;
    ASSERT_EQ(beam_last_hit_count(objnum), 1);
    ASSERT_EQ(beam_last_hit(objnum, 0, &hit, &result), 1);
    EXPECT_EQ(hit, rock);
    // The rock's surface, seen from below (a sphere of 8 segments lies a
    // little inside the radius).
    EXPECT_GT(result->hit_world.y, 289.0f);
    EXPECT_LT(result->hit_world.y, 292.0f);
    EXPECT_NEAR(beam(objnum)->end_pos.y, result->hit_world.y, 1e-3f);
    EXPECT_NEAR(rock_hull0 - obj_array[rock].hull_strength, 10.0f, 1e-2f);
    EXPECT_FLOAT_EQ(obj_array[fighter].hull_strength, fighter_hull0);
}

TEST_F(BeamRockTest, BeamsAreFiredAtAsteroids)
{
    make_pair();
    const int rock = rock_at({0.0f, 400.0f, 60.0f});
    ASSERT_GE(rock, 0);
    // A chasing beam stays a chasing beam at an asteroid; its plan is made
    // from the rock's model and it ends beyond the rock.
    const int chase = fire("Chase Beam", rock);
    ASSERT_GE(chase, 0);
    beam_instance *b = beam(chase);
    EXPECT_EQ(b->type, BEAM_D_CHASING);
    EXPECT_EQ(b->plan.shot_count, 3);
    EXPECT_GT(b->end_pos.y, 400.0f);
    beam_release(b);
    // An aimed beam at the rock damages it.
    const float hull0 = obj_array[rock].hull_strength;
    ASSERT_GE(fire_exact("Long Beam", rock), 0);
    world.step(3, 0.01f);
    EXPECT_NEAR(hull0 - obj_array[rock].hull_strength, 10.0f, 1e-2f);
}

TEST_F(BeamRockTest, HullDebrisIsHitButSmallDebrisIsNeverPaired)
{
    make_pair();
    const int donor = world.create_ship("Beam Fighter", {0.0f, 0.0f, 3000.0f}, nullptr, 0);
    ASSERT_GE(donor, 0);
    object *piece = debris_create(&obj_array[donor], world.ship_of(donor)->model_num, 0, &obj_array[donor].pos,
                                  nullptr, 1, 1.0f);
    ASSERT_NE(piece, nullptr);
    hold(piece, {0.0f, 300.0f, 60.0f});
    const int piece_num = OBJ_INDEX(piece);
    const float piece_hull0 = piece->hull_strength;
    const float fighter_hull0 = obj_array[fighter].hull_strength;
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(beam_pair_culled(&obj_array[objnum], piece), 0);
    world.step(3, 0.01f);
    int hit = -1;
    const model_collision_query *result = nullptr;
    ASSERT_EQ(beam_last_hit(objnum, 0, &hit, &result), 1);
    EXPECT_EQ(hit, piece_num);
    // The underside of the 2 unit high piece.
    EXPECT_NEAR(result->hit_world.y, 299.0f, 1e-2f);
    EXPECT_NEAR(piece_hull0 - obj_array[piece_num].hull_strength, 10.0f, 1e-2f);
    EXPECT_FLOAT_EQ(obj_array[fighter].hull_strength, fighter_hull0);

    // A small piece is not hull debris: no pair is made.
    debris_piece *db = &Debris_pieces[piece->instance];
    db->hull_piece = 0;
    EXPECT_EQ(beam_pair_culled(&obj_array[objnum], piece), 1);
    db->hull_piece = 1;
}

// ---------------------------------------------------------------------------
// Drawing, lights and console commands
// ---------------------------------------------------------------------------

class BeamDrawTest : public BeamTest {
protected:
    void SetUp() override
    {
        BeamTest::SetUp();
        recording_renderer::install();
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        clip_points_in_use = 0;
        r3d_start_frame(1, __FILE__, __LINE__);
        // From the side, looking along +z at the line above the turret.
        const vec3d eye = {0.0f, 300.0f, -1500.0f};
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
    }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        BeamTest::TearDown();
    }
};

TEST_F(BeamDrawTest, TheFirstFiringFrameDrawsNothingThenSectionsAndGlow)
{
    make_pair();
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    b->time_left = b->time_total;
    b->warmup_end = -1;
    recording_renderer::clear();
    beam_render_all(0.01f);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);

    world.step(2, 0.01f);
    ASSERT_LT(b->time_left, b->time_total);
    recording_renderer::clear();
    beam_render_all(0.01f);
    const std::vector<std::string> names = recording_renderer::names();
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], "gf_set_cull");
    EXPECT_EQ(recording_renderer::calls()[0].args[0], 0.0);
    const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_NEAR(bitmap->args.back(), 0.9999, 1e-4);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 1);  // one section
    EXPECT_EQ(recording_renderer::last("gf_set_cull")->args[0], 1.0);
}

TEST_F(BeamDrawTest, SectionFadesAndTilesAlongItsLength)
{
    make_pair();
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    const weapon_class_info *wip = &Weapon_classes[cls("Long Beam")];
    beam_params params = wip->beam;
    params.sections[0].flicker = 0.0f;
    params.sections[0].translation = 0.0f;
    const vec3d start = {0.0f, 0.0f, 0.0f};
    const vec3d end = {0.0f, 1500.0f, 0.0f};  // half the range

    struct tile_case {
        const char *what;
        float tile_factor;
        int tile_type;
        float expected_u;
    };
    const tile_case cases[] = {
        {"stretched twice", 2.0f, 0, 2.0f},
        {"repeated by length", 5.0f, 1, 1500.0f / (0.5f * 2.0f) / 5.0f},
        {"no tile length: drawn once", 0.0f, 1, 1.0f},
        {"negative tile length: drawn once", -3.0f, 1, 1.0f},
    };
    for (const tile_case &c : cases) {
        params.sections[0].tile_factor = c.tile_factor;
        params.sections[0].tile_type = c.tile_type;
        recording_renderer::clear();
        beam_render_one(&params, &start, &end, 1.0f);
        const recorded_call *poly = recording_renderer::last("gf_textured_polygon");
        ASSERT_NE(poly, nullptr) << c.what;
        ASSERT_EQ(poly->verts.size(), 4u) << c.what;
        // Vertex order: start -, end -, end +, start +.
        EXPECT_NEAR(poly->verts[0].u, 0.0f, 1e-4f) << c.what;
        EXPECT_NEAR(poly->verts[1].u, c.expected_u, 1e-3f) << c.what;
        EXPECT_TRUE(isfinite(poly->verts[1].u)) << c.what;
        EXPECT_EQ(poly->verts[0].a, 255) << c.what;
        EXPECT_NEAR(poly->verts[1].a, 127, 1) << c.what;  // 255 x (1 - 1500 / 3000)
        EXPECT_EQ(poly->verts[0].v, 0.0f);
        EXPECT_EQ(poly->verts[3].v, 1.0f);
    }
    // Range 0: fully opaque at the far end.
    params.range = 0.0f;
    recording_renderer::clear();
    beam_render_one(&params, &start, &end, 1.0f);
    ASSERT_NE(recording_renderer::last("gf_textured_polygon"), nullptr);
    EXPECT_EQ(recording_renderer::last("gf_textured_polygon")->verts[1].a, 255);
    // Nothing for equal ends or no parameters.
    recording_renderer::clear();
    beam_render_one(&params, &start, &start, 1.0f);
    beam_render_one(nullptr, &start, &end, 1.0f);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(BeamDrawTest, SectionsFlickerAndScroll)
{
    make_pair();
    beam_params params = Weapon_classes[cls("Long Beam")].beam;
    params.sections[0].flicker = 0.2f;
    params.sections[0].translation = 0.5f;
    params.sections[0].tile_factor = 1.0f;
    params.sections[0].tile_type = 0;
    const vec3d start = {0.0f, 0.0f, 0.0f};
    const vec3d end = {0.0f, 1500.0f, 0.0f};
    auto draw = [&]() {
        recording_renderer::clear();
        beam_render_one(&params, &start, &end, 1.0f);
        const recorded_call *poly = recording_renderer::last("gf_textured_polygon");
        EXPECT_NE(poly, nullptr);
        return poly ? poly->verts : std::vector<vertex>();
    };
    // Width 2 at the start scaled by f in [0.8, 1.2], at the end by f x f.
    float lowest = 2.0f, highest = 0.0f;
    for (int i = 0; i < 40; i++) {
        const std::vector<vertex> v = draw();
        ASSERT_EQ(v.size(), 4u);
        const float f = vec3d_dist(&v[0].world, &v[3].world) / 2.0f;
        EXPECT_GE(f, 0.8f - 1e-4f);
        EXPECT_LE(f, 1.2f + 1e-4f);
        EXPECT_NEAR(vec3d_dist(&v[1].world, &v[2].world), 2.0f * f * f, 1e-3f);
        lowest = std::min(lowest, f);
        highest = std::max(highest, f);
    }
    EXPECT_GT(highest - lowest, 0.1f);
    // The texture scrolls by translation x drawing time; the tile length
    // stays.
    const float u_before = draw()[0].u;
    beam_render_all(0.5f);
    const std::vector<vertex> v = draw();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[0].u - u_before, 0.25f, 1e-3f);
    EXPECT_NEAR(v[1].u - v[0].u, 1.0f, 1e-3f);
}

// A muzzle glow layer as drawn: radius and how far it was pulled from the
// muzzle toward the viewer.
struct glow_layer {
    float radius;
    float offset;
};

static std::vector<glow_layer> glow_layers(const vec3d &muzzle)
{
    std::vector<glow_layer> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name != "gf_textured_polygon" || c.verts.size() != 4) {
            continue;
        }
        vec3d centre = {0.0f, 0.0f, 0.0f};
        for (const vertex &v : c.verts) {
            vec3d_add_to(&centre, &v.world);
        }
        vec3d_scale(&centre, 0.25f);
        // Corners lie at centre +- right x R x sqrt 2 +- up x R x sqrt 2.
        const float radius = vec3d_dist(&c.verts[0].world, &c.verts[1].world) / (2.0f * 1.4142135f);
        out.push_back({radius, vec3d_dist(&centre, &muzzle)});
    }
    return out;
}

TEST_F(BeamDrawTest, MuzzleGlowGrowsWithWarmUpAndShrinksWithWarmDown)
{
    make_pair();
    const int objnum = fire("Glow Beam", fighter);  // warm-up and warm-down 1000 ms, muzzle radius 4
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    const beam_params &bp = Weapon_classes[cls("Glow Beam")].beam;
    ASSERT_GE(bp.muzzle_glow, 0);
    struct glow_case {
        const char *what;
        int warmup_left;    // ms, -1 not warming up
        int warmdown_left;  // ms, -1 not warming down
        float progress;
        size_t layers;
    };
    const glow_case cases[] = {
        {"warm-up 20 %", 800, -1, 0.2f, 1},   {"warm-up 40 %", 600, -1, 0.4f, 2},
        {"warm-up 60 %", 400, -1, 0.6f, 3},   {"warm-up 80 %", 200, -1, 0.8f, 4},
        {"warm-down 20 % in", -1, 800, 0.8f, 4}, {"warm-down 80 % in", -1, 200, 0.2f, 1},
        {"warm-up just begun", 1000, -1, 0.0f, 0},
    };
    const float sizes[4] = {1.0f, 0.75f, 0.45f, 0.25f};
    const float offsets[4] = {0.0f, 0.25f, 0.55f, 0.75f};
    for (const glow_case &c : cases) {
        b->warmup_end = c.warmup_left >= 0 ? timestamp(c.warmup_left) : -1;
        b->warmdown_end = c.warmdown_left >= 0 ? timestamp(c.warmdown_left) : -1;
        recording_renderer::clear();
        beam_render_muzzle_glow(b);
        const std::vector<glow_layer> layers = glow_layers(b->start_pos);
        ASSERT_EQ(layers.size(), c.layers) << c.what;
        if (c.layers == 0) {
            continue;
        }
        const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
        ASSERT_NE(bitmap, nullptr) << c.what;
        EXPECT_EQ((int)bitmap->args[0], bp.muzzle_glow) << c.what;
        EXPECT_NEAR(bitmap->args.back(), 0.8 * c.progress, 1e-3) << c.what;
        const float r = c.progress * bp.muzzle_radius;
        for (size_t i = 0; i < layers.size(); i++) {
            EXPECT_NEAR(layers[i].radius, sizes[i] * r, 1e-3f) << c.what << " layer " << i;
            EXPECT_NEAR(layers[i].offset, offsets[i] * r, 1e-3f) << c.what << " layer " << i;
        }
    }
    // Firing: full progress, the size flickering between 0.9 and 1.
    b->warmup_end = -1;
    b->warmdown_end = -1;
    for (int i = 0; i < 10; i++) {
        recording_renderer::clear();
        beam_render_muzzle_glow(b);
        const std::vector<glow_layer> layers = glow_layers(b->start_pos);
        ASSERT_EQ(layers.size(), 4u);
        EXPECT_GE(layers[0].radius, 0.9f * bp.muzzle_radius - 1e-3f);
        EXPECT_LE(layers[0].radius, bp.muzzle_radius + 1e-3f);
        EXPECT_NEAR(recording_renderer::last("gf_set_bitmap")->args.back(), 0.8, 1e-3);
    }
    // A class without a glow draws none.
    const int plain = fire("Long Beam", fighter);
    ASSERT_GE(plain, 0);
    recording_renderer::clear();
    beam_render_muzzle_glow(beam(plain));
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(BeamDrawTest, AWarmingBeamDrawsItsGlowButNoSections)
{
    make_pair();
    const int objnum = fire("Glow Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    const beam_params &bp = Weapon_classes[cls("Glow Beam")].beam;
    b->warmup_end = timestamp(200);
    recording_renderer::clear();
    beam_render_all(0.01f);
    int glow_bitmaps = 0, section_bitmaps = 0;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            glow_bitmaps += (int)c.args[0] == bp.muzzle_glow;
            section_bitmaps += (int)c.args[0] == bp.sections[0].texture;
        }
    }
    EXPECT_EQ(glow_bitmaps, 1);
    EXPECT_EQ(section_bitmaps, 0);
    EXPECT_EQ(glow_layers(b->start_pos).size(), 4u);
    // The first firing frame: nothing at all, the glow neither.
    b->warmup_end = -1;
    b->time_left = b->time_total;
    recording_renderer::clear();
    beam_render_all(0.01f);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);
    // From the next on: the two sections and the four glow layers.
    b->time_left = b->time_total - 0.01f;
    recording_renderer::clear();
    beam_render_all(0.01f);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 2 + 4);
}

TEST_F(BeamTest, WarmUpParticlesGatherAtTheMuzzle)
{
    make_pair();
    const int objnum = fire("Glow Beam", fighter);  // 10 particles at most, 30 degrees, radius 0.5
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    const beam_params &bp = Weapon_classes[cls("Glow Beam")].beam;
    ASSERT_GE(bp.particle_ani, 0);
    // The turret's model point on the cruiser at the origin, facing up.
    const vec3d origin = {0.0f, 21.0f, 60.0f};
    const vec3d normal = {0.0f, 1.0f, 0.0f};
    const float T = 1.0f + 1.0f;  // warm-up in s + life
    Particles.clear();
    int bursts_with_particles = 0;
    for (int burst = 0; burst < 20; burst++) {
        b->next_particle_time = -1;
        const size_t before = Particles.size();
        beam_spawn_warmup_particles(b);
        const size_t made = Particles.size() - before;
        EXPECT_LT(made, (size_t)bp.particle_count);
        bursts_with_particles += made > 0;
        EXPECT_EQ(timestamp_until(b->next_particle_time), 100);
        for (size_t i = before; i < Particles.size(); i++) {
            const particle &p = Particles[i];
            EXPECT_EQ(p.type, PARTICLE_BITMAP);
            EXPECT_EQ(p.bitmap, bp.particle_ani);
            EXPECT_TRUE(p.reverse);
            EXPECT_FLOAT_EQ(p.radius, 0.5f);
            EXPECT_EQ(p.attached_objnum, -1);
            EXPECT_EQ(p.tracer_length, -1.0f);
            EXPECT_GE(p.lifetime, 0.5f * T - 1e-4f);
            EXPECT_LE(p.lifetime, 0.7f * T + 1e-4f);
            // In the cone around the turret's normal, just off the muzzle,
            // flying in toward it.
            vec3d out;
            const float dist = vec3d_normalized_dir(&out, &p.pos, &origin);
            EXPECT_GE(dist, 0.75f * bp.muzzle_radius - 1e-3f);
            EXPECT_LE(dist, 0.9f * bp.muzzle_radius + 1e-3f);
            // Turned by up to 30 degrees about each of two axes across it.
            const float c30 = cosf(30.0f * 3.14159265f / 180.0f);
            EXPECT_GE(vec3d_dot(&out, &normal), c30 * c30 - 1e-3f);
            vec3d in;
            const float speed = vec3d_normalized_dir(&in, &p.velocity, &vmd_zero_vector);
            EXPECT_LT(vec3d_dot(&in, &out), -1.0f + 1e-4f);
            EXPECT_GE(speed, bp.muzzle_radius / p.lifetime * 0.85f - 1e-3f);
            EXPECT_LE(speed, bp.muzzle_radius / p.lifetime * 1.2f + 1e-3f);
        }
    }
    EXPECT_GT(bursts_with_particles, 10);
    // Before the interval has passed nothing more comes; "h_time" sets it.
    size_t before = Particles.size();
    for (int i = 0; i < 5; i++) {
        beam_spawn_warmup_particles(b);
    }
    EXPECT_EQ(Particles.size(), before);
    console_run_line("h_time 250");
    b->next_particle_time = -1;
    beam_spawn_warmup_particles(b);
    EXPECT_EQ(timestamp_until(b->next_particle_time), 250);
    Beam_particle_interval_ms = 100;
    // Only while warming up, and only with an animation.
    b->warmup_end = -1;
    b->next_particle_time = -1;
    before = Particles.size();
    beam_spawn_warmup_particles(b);
    EXPECT_EQ(Particles.size(), before);
    const int plain = fire("Aim Beam", fighter);  // warming up, no particle animation
    ASSERT_GE(plain, 0);
    for (int i = 0; i < 5; i++) {
        beam(plain)->next_particle_time = -1;
        beam_spawn_warmup_particles(beam(plain));
    }
    EXPECT_EQ(Particles.size(), before);
    Particles.clear();
}

TEST_F(BeamTest, LightsOfTheLightListLightOnlyTheirObject)
{
    make_pair();
    const int big = world.create_ship("Beam Cruiser", {0.0f, 1500.0f, 60.0f}, nullptr, 0);
    ASSERT_GE(big, 0);
    const int objnum = fire("Glow Beam", fighter);  // widest section 3, muzzle radius 4, colour 255 64 0
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    b->start_pos = {0.0f, 23.0f, 60.0f};
    b->end_pos = {0.0f, 3023.0f, 60.0f};
    const float R = 3.0f * 25.5f;  // no flicker
    struct light_case {
        const char *what;
        int objnum;
        int source;
        vec3d point;
        int kind;  // -1: no light
        vec3d pos;
        float inner, outer, brightness;
    };
    const vec3d none = {0.0f, 0.0f, 0.0f};
    const vec3d hit = {0.0f, 499.0f, 60.0f};
    const light_case cases[] = {
        {"a small ship touched: a point at the nearest point of the beam", fighter, 1, none, LIGHT_POINT,
         {0.0f, 500.0f, 60.0f}, R * 0.0001f, R, 1.0f},
        {"a big ship touched: a tube along the beam", big, 1, none, LIGHT_TUBE, {0.0f, 23.0f, 60.0f}, 1.0f, R, 0.1f},
        {"the muzzle: 4 muzzle radii out along the beam", cruiser, 0, none, LIGHT_POINT, {0.0f, 23.0f + 16.0f, 60.0f},
         R * 0.0001f, R, 1.0f},
        {"a hit point: 5 muzzle radii back toward the gun", fighter, 2, hit, LIGHT_POINT,
         {0.0f, 499.0f - 20.0f, 60.0f}, R * 0.0001f, R, 1.0f},
    };
    for (const light_case &c : cases) {
        light_reset();
        Beam_light_count = 0;
        beam_add_light(b, c.objnum, c.source, c.source == 2 ? &c.point : nullptr);
        beam_apply_lights();
        ASSERT_EQ(light_count, 1) << c.what;
        const light &l = lights[0];
        EXPECT_EQ(l.kind, c.kind) << c.what;
        EXPECT_EQ(l.only_objnum, c.objnum) << c.what;
        EXPECT_LT(vec3d_dist(&l.pos_world, &c.pos), 1e-3f) << c.what;
        if (c.kind == LIGHT_TUBE) {
            EXPECT_LT(vec3d_dist(&l.pos2_world, &b->end_pos), 1e-3f) << c.what;
        }
        EXPECT_NEAR(l.inner_radius, c.inner, 1e-4f) << c.what;
        EXPECT_NEAR(l.outer_radius, c.outer, 1e-3f) << c.what;
        EXPECT_NEAR(l.brightness, c.brightness, 1e-5f) << c.what;
        EXPECT_NEAR(l.red, 1.0f, 1e-5f) << c.what;
        EXPECT_NEAR(l.green, 64.0f / 255.0f, 1e-5f) << c.what;
        EXPECT_NEAR(l.blue, 0.0f, 1e-5f) << c.what;
    }
    // A small ship farther from the beam than the light reaches gets none.
    obj_array[fighter].pos = {R + 5.0f, 500.0f, 60.0f};
    light_reset();
    Beam_light_count = 0;
    beam_add_light(b, fighter, 1, nullptr);
    beam_apply_lights();
    EXPECT_EQ(light_count, 0);
    // The radius follows the light scale and the beam's shrinking width.
    obj_array[fighter].pos = {0.0f, 500.0f, 60.0f};
    console_run_line("blight 10");
    b->width_scale = 0.5f;
    light_reset();
    Beam_light_count = 0;
    beam_add_light(b, fighter, 1, nullptr);
    beam_apply_lights();
    ASSERT_EQ(light_count, 1);
    EXPECT_NEAR(lights[0].outer_radius, 3.0f * 0.5f * 10.0f, 1e-4f);
    Beam_light_scale = 25.5f;
    light_reset();
}

TEST_F(BeamTest, LightListOfAFiringBeam)
{
    make_pair();
    const int objnum = fire_exact("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    world.step(3, 0.01f);
    // A muzzle entry for the shooter, the fighter touched, and the hit point.
    bool muzzle = false, touched = false, point = false;
    for (int i = 0; i < Beam_light_count; i++) {
        const beam_light_entry &e = Beam_lights[i];
        EXPECT_EQ(e.beam, beam(objnum));
        muzzle |= e.source == 0 && e.objnum == cruiser;
        touched |= e.source == 1 && e.objnum == fighter;
        point |= e.source == 2 && e.objnum == fighter && fabsf(e.point.y - 499.0f) < 0.01f;
    }
    EXPECT_TRUE(muzzle);
    EXPECT_TRUE(touched);
    EXPECT_TRUE(point);
    // The list is capped at 100 entries.
    for (int i = 0; i < 2 * MAX_BEAM_LIGHTS; i++) {
        beam_add_light(beam(objnum), fighter, 1, nullptr);
    }
    EXPECT_EQ(Beam_light_count, MAX_BEAM_LIGHTS);
    // The first pass of the next frame empties it.
    beam_update_positions(flFrametime);
    EXPECT_EQ(Beam_light_count, 0);
}

TEST_F(BeamTest, ConsoleCommandsSetTheirValuesAndListTheBeams)
{
    struct set_case {
        const char *line;
        float *value;
        float expected;
    };
    const set_case cases[] = {
        {"b_whack_small 600", &Beam_whack_small, 600.0f}, {"b_whack_big 1700.5", &Beam_whack_big, 1700.5f},
        {"b_whack_damage 90", &Beam_whack_damage, 90.0f}, {"blight 12.5", &Beam_light_scale, 12.5f},
        {"b_aim 0.5", &Beam_aim_factor, 0.5f},
    };
    for (const set_case &c : cases) {
        const float saved = *c.value;
        EXPECT_EQ(console_run_line(c.line), CONSOLE_RUN_DONE) << c.line;
        EXPECT_FLOAT_EQ(*c.value, c.expected) << c.line;
        *c.value = saved;
    }
    EXPECT_EQ(console_run_line("h_time 250"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Beam_particle_interval_ms, 250);
    Beam_particle_interval_ms = 100;

    console_text_clear();
    console_run_line("beam_list");
    const std::string text = console_text();
    EXPECT_NE(text.find("Beam 1 : Aim Beam"), std::string::npos) << text;
    EXPECT_NE(text.find("Beam 2 : Slash Beam"), std::string::npos) << text;
    EXPECT_EQ(text.find("Plain Laser"), std::string::npos) << text;
}
