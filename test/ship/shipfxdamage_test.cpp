// Damage visuals of ships: debris bursts, hull debris and live debris blown
// off spinning or resting turrets, destroyed-subsystem effects, damage
// sparks (impact and damage spew, the fighter end time, warp-plane
// suppression, backward streaming, the console settings), electrical arcs,
// and the sun and shadow ray tests.

#include "shipfx_death_fixture.h"

#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "hud/hudtarget.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "network/multiutil.h"
#include "ship/ship_internal.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using shipfxdeath::ShipFxDeathTest;

class ShipFxDamage : public ShipFxDeathTest {
protected:
    void SetUp() override
    {
        ShipFxDeathTest::SetUp();
        saved_particle_amount_ = Detail.particle_amount;
        Detail.particle_amount = 3;  // every particle of a burst
    }
    void TearDown() override
    {
        Detail.particle_amount = saved_particle_amount_;
        game_mode = GM_NORMAL;
        light_reset();
        ShipFxDeathTest::TearDown();
    }
    ship_subsys *subsys(int objnum, const char *name)
    {
        ship_subsys *ss = ship_find_subsys_by_name(s(objnum), name);
        EXPECT_NE(ss, nullptr) << name;
        return ss;
    }
    // One spark of the ship at a point of its frame.
    void set_spark(int objnum, const vec3d &local, int submodel = -1)
    {
        s(objnum)->num_hit_sparks = 1;
        s(objnum)->hit_sparks[0].pos = local;
        s(objnum)->hit_sparks[0].submodel_num = submodel;
        s(objnum)->hit_sparks[0].end_time = 0;
    }
    // The hull debris pieces of a submodel, by object number.
    std::vector<int> pieces_of_submodel(int submodel)
    {
        std::vector<int> out;
        for (const debris_piece &db : Debris_pieces) {
            if ((db.flags & DEBRIS_USED) && db.hull_piece && db.submodel_num == submodel) {
                out.push_back(db.objnum);
            }
        }
        return out;
    }

private:
    int saved_particle_amount_ = 3;
};

// ------------------------------------------------------------------ debris

// A burst of the hull: every hull debris piece and the turret's live piece,
// then the small pieces; a model without debris gives only the small ones.
TEST_F(ShipFxDamage, ABurstOfTheHullMakesHullPiecesThenSmallOnes)
{
    const int cap = make("Fx Breaker", {0.0f, 0.0f, 0.0f});
    shipfx_debris_burst(o(cap), s(cap)->model_num, 0, 0, &o(cap)->pos);
    EXPECT_EQ(count_debris(1), 3);
    EXPECT_EQ(count_debris(0), 0);
    EXPECT_EQ(subsys(cap, "turret01")->base_instance.blown_off, 1);
    // The turret's piece is not blown off twice.
    shipfx_blow_off_all_live_debris(o(cap));
    EXPECT_EQ(count_debris(1), 3);

    reset_debris();
    const int f = make("Fx Fighter", {0.0f, 0.0f, 50.0f});
    shipfx_debris_burst(o(f), s(f)->model_num, 0, 10, &o(f)->pos);
    EXPECT_EQ(count_debris(1), 0);
    EXPECT_EQ(count_debris(0), 10);
    // Each small piece starts inside the fighter's hull box.
    for (const debris_piece &db : Debris_pieces) {
        if (db.flags & DEBRIS_USED) {
            const vec3d &p = obj_array[db.objnum].pos;
            EXPECT_LE(std::fabs(p.x), 2.0f + 1e-3f);
            EXPECT_LE(std::fabs(p.z - 50.0f), 5.0f + 1e-3f);
        }
    }
    // Any other submodel: no hull pieces.
    reset_debris();
    shipfx_debris_burst(o(cap), s(cap)->model_num, -1, 0, &o(cap)->pos);
    EXPECT_EQ(count_debris(1), 0);
}

// Hull pieces leave at the offset of their submodel, pushed by force 3.
TEST_F(ShipFxDamage, HullDebrisLeavesFromItsSubmodelWithForceThree)
{
    const int cap = make("Fx Plain Breaker");
    const int br = make("Fx Breaker", {0.0f, 0.0f, 0.0f});
    (void)cap;
    const vec3d centre = o(br)->pos;
    shipfx_create_hull_debris(o(br), s(br)->model_num, &centre);
    const std::vector<int> bow = pieces_of_submodel(submodel_named(br, "debris01"));
    ASSERT_EQ(bow.size(), 1u);
    EXPECT_NEAR(obj_array[bow[0]].pos.z, 150.0f, 1e-3f);
    // 10 to 29 units a second times the force, away from the centre.
    const float forward = obj_array[bow[0]].phys_info.vel.z;
    EXPECT_GE(forward, 30.0f - 1e-3f);
    EXPECT_LE(forward, 87.0f + 1e-3f);
    // A model with no debris: nothing.
    reset_debris();
    shipfx_create_hull_debris(o(cap), s(cap)->model_num, &centre);
    EXPECT_EQ(count_debris(1), 0);
}

// In a multiplayer mission a ship's hull pieces take the debris signatures
// reserved for that ship, one after another, and the running debris counter
// is left as it was; outside a mission the pieces take the running counter.
TEST_F(ShipFxDamage, HullDebrisTakesTheShipsOwnSignaturesInAMultiplayerMission)
{
    const int br = make("Fx Breaker", {0.0f, 0.0f, 0.0f});
    const int bow_sm = submodel_named(br, "debris01");
    const int stern_sm = submodel_named(br, "debris02");
    const ushort saved_counter = multi_netsig_peek(MULTI_SIG_DEBRIS);
    const struct {
        const char *what;
        int mode;
        ushort own;
        ushort bow, stern;
    } cases[] = {
        {"in a mission", GM_MULTIPLAYER | GM_IN_MISSION, 0x4100, 0x4100, 0x4101},
        {"no reserved signatures", GM_MULTIPLAYER | GM_IN_MISSION, 0, 0x4500, 0x4500},
        {"not in a mission", GM_MULTIPLAYER, 0x4100, 0x4500, 0x4500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_debris();
        game_mode = c.mode;
        s(br)->debris_net_sig = c.own;
        multi_netsig_set(0x4500, MULTI_SIG_DEBRIS);
        shipfx_create_hull_debris(o(br), s(br)->model_num, &o(br)->pos);
        const std::vector<int> bow = pieces_of_submodel(bow_sm);
        const std::vector<int> stern = pieces_of_submodel(stern_sm);
        ASSERT_EQ(bow.size(), 1u);
        ASSERT_EQ(stern.size(), 1u);
        EXPECT_EQ(obj_array[bow[0]].net_signature, c.bow);
        EXPECT_EQ(obj_array[stern[0]].net_signature, c.stern);
        EXPECT_EQ(multi_netsig_peek(MULTI_SIG_DEBRIS), 0x4500);
    }
    game_mode = GM_NORMAL;
    s(br)->debris_net_sig = 0;
    multi_netsig_set(saved_counter, MULTI_SIG_DEBRIS);
}

// Live debris of a turret: a resting turret's piece keeps the velocity its
// creation gave it; a spinning one adds the tangential speed times the force
// (or the k rule at force 1); a ship above radius 250 throws it faster.
TEST_F(ShipFxDamage, LiveDebrisTakesTheTurretsSpin)
{
    struct result {
        vec3d vel;
        vec3d base;  // the push along +x alone
    };
    auto blow = [&](const char *cls, float rate, float force) {
        reset_debris();
        const int cap = make(cls, {0.0f, 0.0f, 0.0f});
        ship_subsys *ss = subsys(cap, "turret01");
        ss->base_instance.current_rate = rate;
        const int piece_sm = submodel_named(cap, "gun-debris-turret01");
        vec3d p;
        ship_set_model_instance(o(cap));
        model_submodel_point_to_world(&p, &vmd_zero_vector, s(cap)->model_num, piece_sm, &o(cap)->orient,
                                      &o(cap)->pos);
        ship_clear_model_instance(o(cap));
        // The centre lies straight behind the piece along -x: the push is +x.
        vec3d centre = p;
        centre.x -= 10.0f;
        shipfx_blow_off_subsys_debris(o(cap), s(cap), ss, &centre, force);
        const std::vector<int> pieces = pieces_of_submodel(piece_sm);
        EXPECT_EQ(pieces.size(), 1u);
        result r = {};
        if (!pieces.empty()) {
            r.vel = obj_array[pieces[0]].phys_info.vel;
        }
        obj_delete(cap);
        return r;
    };
    const float scale = 0.5f * std::sqrt(200.0f * 200.0f + 120.0f * 120.0f + 800.0f * 800.0f);
    (void)scale;

    // At rest: the push only (10 .. 29 x force along +x).
    result rest = blow("Fx Breaker", 0.0f, 3.0f);
    EXPECT_NEAR(rest.vel.z, 0.0f, 1e-3f);
    EXPECT_GE(rest.vel.x, 30.0f - 1e-3f);
    EXPECT_LE(rest.vel.x, 87.0f + 1e-3f);

    // Spinning at 2 rad/s about y, the piece 4 off the axis: 8 units a second
    // along z, times the force 3.
    result spin = blow("Fx Breaker", 2.0f, 3.0f);
    EXPECT_NEAR(std::fabs(spin.vel.z), 24.0f, 0.05f);
    EXPECT_GE(spin.vel.x, 30.0f - 1e-3f);

    // Force 1: k = (1.2 .. 1.4) x |piece speed| / 8.
    result k_rule = blow("Fx Breaker", 2.0f, 1.0f);
    const float base_speed = k_rule.vel.x;
    EXPECT_GE(std::fabs(k_rule.vel.z), 1.2f * base_speed - 0.05f);
    EXPECT_LE(std::fabs(k_rule.vel.z), 1.4f * base_speed + 0.05f);

    // A slow turret (|v| <= 0.1) adds nothing.
    result slow = blow("Fx Breaker", 0.02f, 3.0f);
    EXPECT_NEAR(slow.vel.z, 0.0f, 1e-3f);

    // The huge ship (radius above 250): the piece is 8 off the axis; its
    // whole velocity is then scaled by radius / 250.
    result huge = blow("Fx Huge", 2.0f, 3.0f);
    const int probe = make("Fx Huge", {0.0f, 5000.0f, 0.0f});
    const float radius = o(probe)->radius;
    ASSERT_GT(radius, 250.0f);
    EXPECT_NEAR(std::fabs(huge.vel.z), 48.0f * radius / 250.0f, 0.1f);
    EXPECT_GE(huge.vel.x, 30.0f * radius / 250.0f - 1e-2f);
}

// An ambrith ship's live debris flies outward from the turret's axis: the
// push of its creation plus (unit(p - axis) + 0.2 x a random unit) x |v| x
// 1.3 x (0.9 .. 1.1), and keeps its orientation however the turret stands;
// another class's piece is turned with the turret.
TEST_F(ShipFxDamage, AnAmbrithShipsLiveDebrisFliesOutwardUnturned)
{
    struct result {
        vec3d vel;
        matrix orient;
        vec3d out;  // unit(p - axis point)
    };
    auto blow = [&](const char *cls, float rate, float angle, unsigned seed) {
        reset_debris();
        const int cap = make(cls, {0.0f, 0.0f, 0.0f});
        ship_subsys *ss = subsys(cap, "turret01");
        ss->base_instance.current_rate = rate;
        ss->base_instance.angles.h = angle;
        const int piece_sm = submodel_named(cap, "gun-debris-turret01");
        vec3d p;
        ship_set_model_instance(o(cap));
        const float saved = model_get_polymodel(s(cap)->model_num)->submodels[ss->system_info->subobj_num].angles.h;
        model_get_polymodel(s(cap)->model_num)->submodels[ss->system_info->subobj_num].angles.h = 0.0f;
        model_submodel_point_to_world(&p, &vmd_zero_vector, s(cap)->model_num, piece_sm, &o(cap)->orient,
                                      &o(cap)->pos);
        model_get_polymodel(s(cap)->model_num)->submodels[ss->system_info->subobj_num].angles.h = saved;
        ship_clear_model_instance(o(cap));
        vec3d centre = p;
        centre.x -= 10.0f;
        srand(seed);
        shipfx_blow_off_subsys_debris(o(cap), s(cap), ss, &centre, 3.0f);
        const std::vector<int> pieces = pieces_of_submodel(piece_sm);
        EXPECT_EQ(pieces.size(), 1u);
        result r = {};
        if (!pieces.empty()) {
            r.vel = obj_array[pieces[0]].phys_info.vel;
            r.orient = obj_array[pieces[0]].orient;
        }
        EXPECT_TRUE(ss->base_instance.axis_point_valid);
        // The ship stands at the origin unturned: the axis point is in world
        // space already.
        vec3d_sub(&r.out, &p, &ss->base_instance.axis_point);
        vec3d_normalize(&r.out);
        obj_delete(cap);
        return r;
    };

    for (unsigned seed : {2u, 9u, 31u}) {
        SCOPED_TRACE(seed);
        // Same draws at rest and spinning: the difference is the outward
        // throw alone. 2 rad/s about y with the piece 4 off the axis: |v| 8.
        const result rest = blow("Fx Portal", 0.0f, 0.0f, seed);
        const result spin = blow("Fx Portal", 2.0f, 0.0f, seed);
        vec3d thrown;
        vec3d_sub(&thrown, &spin.vel, &rest.vel);
        const float size = vec3d_mag(&thrown);
        EXPECT_GE(size, 0.8f * 8.0f * 1.3f * 0.9f - 0.05f);
        EXPECT_LE(size, 1.2f * 8.0f * 1.3f * 1.1f + 0.05f);
        // Within the 0.2 wobble of the outward direction.
        EXPECT_GE(vec3d_dot(&thrown, &spin.out) / size, 0.97f);
        // Not the tangential throw another class gets (along z).
        EXPECT_LT(std::fabs(thrown.z), 0.25f * size);
    }

    // The turret turned half a radian about y: the other class's piece turns
    // with it, the ambrith piece keeps the ship's orientation.
    const result plain = blow("Fx Breaker", 0.0f, 0.5f, 4);
    const result portal = blow("Fx Portal", 0.0f, 0.5f, 4);
    EXPECT_NEAR(plain.orient.fvec.z, std::cos(0.5f), 1e-3f);
    EXPECT_NEAR(std::fabs(plain.orient.fvec.x), std::sin(0.5f), 1e-3f);
    EXPECT_NEAR(portal.orient.fvec.z, 1.0f, 1e-5f);
    EXPECT_NEAR(portal.orient.rvec.x, 1.0f, 1e-5f);
}

// A destroyed subsystem: its sparks end, 50 small pieces, its live debris
// and a fireball; one without live debris still gets the pieces and the
// fireball.
TEST_F(ShipFxDamage, ADestroyedSubsystemBlowsUp)
{
    const int cap = make("Fx Breaker", {0.0f, 0.0f, 0.0f});
    r3d_eye_position = {0.0f, 31.0f, 100.0f};
    ship_subsys *turret = subsys(cap, "turret01");
    const int turret_sm = turret->system_info->subobj_num;
    s(cap)->num_hit_sparks = 2;
    s(cap)->hit_sparks[0] = {{0.0f, 1.0f, 0.0f}, turret_sm, 0};
    s(cap)->hit_sparks[1] = {{0.0f, 0.0f, -100.0f}, -1, 0};
    const int fireballs = count_fireballs();
    vec3d where;
    hud_subsys_world_pos(o(cap), turret, &where);
    shipfx_subsys_destroyed_effects(o(cap), s(cap), turret, &where);
    EXPECT_EQ(s(cap)->hit_sparks[0].end_time, timestamp(1));
    EXPECT_EQ(s(cap)->hit_sparks[1].end_time, 0);
    EXPECT_EQ(count_debris(0), 50);
    EXPECT_EQ(count_debris(1), 1);
    // The live piece's fireball and the subsystem's own.
    EXPECT_EQ(count_fireballs(), fireballs + 2);

    reset_debris();
    clear_fireballs();
    const int f = make("Fx Fighter", {0.0f, 0.0f, 30.0f});
    r3d_eye_position = o(f)->pos;
    ship_subsys *sensors = subsys(f, "sensors");
    hud_subsys_world_pos(o(f), sensors, &where);
    shipfx_subsys_destroyed_effects(o(f), s(f), sensors, &where);
    EXPECT_EQ(count_debris(0), 50);
    EXPECT_EQ(count_debris(1), 0);
    EXPECT_EQ(count_fireballs(), 1);
}

// In multiplayer the small pieces of a burst are picked by the object's
// network signature: two bursts of the same signature make the same pieces.
TEST_F(ShipFxDamage, MultiplayerBurstsAgreeByNetworkSignature)
{
    const int f = make("Fx Fighter", {0.0f, 0.0f, 30.0f});
    o(f)->net_signature = 1234;
    game_mode = GM_MULTIPLAYER;
    auto burst_positions = [&]() {
        reset_debris();
        shipfx_debris_burst(o(f), s(f)->model_num, -1, 8, &o(f)->pos);
        std::vector<float> out;
        for (const debris_piece &db : Debris_pieces) {
            if (db.flags & DEBRIS_USED) {
                const vec3d &p = obj_array[db.objnum].pos;
                out.push_back(p.x);
                out.push_back(p.y);
                out.push_back(p.z);
            }
        }
        return out;
    };
    const std::vector<float> first = burst_positions();
    // Whatever the common random source did in between.
    for (int i = 0; i < 17; i++) {
        rand_counted();
    }
    const std::vector<float> second = burst_positions();
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(first, second);
    // Another signature picks other vertices.
    o(f)->net_signature = 77;
    EXPECT_NE(burst_positions(), first);
}

// ------------------------------------------------------------------ sparks

// The impact spew of a new spark and the damage spew of a random one over
// classes: no sparks for a class value of 0, defaults for -1, the class
// value as the largest count otherwise.
TEST_F(ShipFxDamage, SparkSpewsFollowTheirClassValues)
{
    const struct {
        const char *cls;
        int spark;  // -1 damage spew
        int type;
        int min_count, max_count;
        float min_life, max_life;
        float min_radius, max_radius;
    } cases[] = {
        {"Fx Fighter", 0, PARTICLE_FIRE, 25, 30, 2.0f, 12.0f, 0.2f, 0.5f},
        {"Fx Sparky", 0, PARTICLE_FIRE, 25, 40, 2.0f, 12.0f, 0.2f, 0.5f},
        {"Fx Dud", 0, -1, 0, 0, 0, 0, 0, 0},
        {"Fx Fighter", -1, PARTICLE_SMOKE, 20, 50, 3.0f, 12.0f, 0.7f, 1.3f},
        {"Fx Sparky", -1, PARTICLE_SMOKE, 20, 70, 3.0f, 12.0f, 0.7f, 1.3f},
        {"Fx Dud", -1, -1, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " spark " + std::to_string(c.spark));
        particle_kill_all();
        const int f = make(c.cls, {0.0f, 0.0f, 20.0f});
        set_spark(f, {0.0f, 1.0f, 2.0f});
        s(f)->next_spark_time = 0;
        shipfx_emit_spark_particles(o(f)->instance, c.spark);
        if (c.type < 0) {
            EXPECT_TRUE(Particles.empty());
            EXPECT_EQ(s(f)->next_spark_time, 0);
        } else {
            EXPECT_GE((int)Particles.size(), c.min_count);
            EXPECT_LE((int)Particles.size(), c.max_count);
            for (const particle &p : Particles) {
                EXPECT_EQ(p.type, c.type);
                EXPECT_GE(p.lifetime, c.min_life - 1e-3f);
                EXPECT_LE(p.lifetime, c.max_life + 1e-3f);
                EXPECT_GE(p.radius, c.min_radius - 1e-3f);
                EXPECT_LE(p.radius, c.max_radius + 1e-3f);
            }
            const int wait = timestamp_until(s(f)->next_spark_time);
            EXPECT_GE(wait, 50);
            EXPECT_LE(wait, 100);
        }
        obj_delete(f);
    }
    // No sparks recorded: nothing.
    particle_kill_all();
    const int g = make("Fx Fighter");
    s(g)->num_hit_sparks = 0;
    shipfx_emit_spark_particles(o(g)->instance, -1);
    EXPECT_TRUE(Particles.empty());
    shipfx_emit_spark_particles(-1, 0);
    shipfx_emit_spark_particles(MAX_SHIPS, 0);
}

// The three settings scale the damage spew of ships above radius 20 only
// (fully from 40), never the impact spew; each refuses values outside 0..5.
TEST_F(ShipFxDamage, ConsoleSettingsScaleTheDamageSpewOfLargerShips)
{
    console_run_line("particle_num 2");
    console_run_line("particle_life 2");
    console_run_line("particle_width 0.5");
    EXPECT_FLOAT_EQ(Particle_number, 2.0f);
    EXPECT_FLOAT_EQ(Particle_life, 2.0f);
    EXPECT_FLOAT_EQ(Particle_width, 0.5f);

    // The freighter's model, a box 20 x 20 x 50, has radius sqrt(825): the
    // settings reach it by (28.72 - 20) / 20 = 0.436, so count and speed
    // are 1.436 times the plain ones.
    const int mid = make("Fx Freighter", {0.0f, 500.0f, 0.0f});
    ASSERT_NEAR(model_get_radius(s(mid)->model_num), std::sqrt(825.0f), 1e-3f);
    obj_delete(mid);
    const float mid_scale = 1.0f + (std::sqrt(825.0f) - 20.0f) / 20.0f;
    const struct {
        const char *cls;
        int spark;
        int min_count, max_count;
        float min_speed, max_speed;
    } cases[] = {
        {"Fx Fighter", -1, 20, 50, 0.7f, 1.5f},    // radius 20 or less: untouched
        {"Fx Freighter", -1, 28, 71, 0.7f * mid_scale, 1.5f * mid_scale},
        {"Fx Breaker", -1, 40, 100, 1.4f, 3.0f},   // above 40: twice as many
        {"Fx Breaker", 0, 25, 30, 0.05f, 0.55f},   // the impact spew never
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " spark " + std::to_string(c.spark));
        particle_kill_all();
        const int f = make(c.cls, {0.0f, 0.0f, 20.0f});
        set_spark(f, {0.0f, 1.0f, 2.0f});
        shipfx_emit_spark_particles(o(f)->instance, c.spark);
        EXPECT_GE((int)Particles.size(), c.min_count);
        EXPECT_LE((int)Particles.size(), c.max_count);
        // The ship is at rest: a particle's speed is its spew speed.
        for (const particle &p : Particles) {
            const float speed = vec3d_mag(&p.velocity);
            EXPECT_GE(speed, c.min_speed - 1e-3f);
            EXPECT_LE(speed, c.max_speed + 1e-3f);
        }
        obj_delete(f);
    }

    const struct {
        const char *line;
        const float *value;
        const char *refusal;
    } refusals[] = {
        {"particle_width 6", &Particle_width, "Illegal value for particle width. (Must be from 0-5)"},
        {"particle_num 7", &Particle_number, "Illegal value for particle num. (Must be from 0-5)"},
        {"particle_life 5.5", &Particle_life, "Illegal value for particle life. (Must be from 0-5)"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.line);
        const float before = *r.value;
        console_text_clear();
        console_run_line(r.line);
        EXPECT_FLOAT_EQ(*r.value, before);
        EXPECT_NE(std::string(Console_text[0]).find(r.refusal), std::string::npos) << Console_text[0];
    }
    console_run_line("particle_num 0");
    EXPECT_FLOAT_EQ(Particle_number, 0.0f);
    console_run_line("particle_num 5");
    EXPECT_FLOAT_EQ(Particle_number, 5.0f);
    EXPECT_STREQ(console_command_find("particle_life")->help, "Multiplier for the lifetime of particles created");
}

// A fighter's impact spark ends after 1000 x 2^(-5 (hull - 1.3)) ms +-30 %;
// at 60 % hull or less practically never. Other classes' sparks never end.
TEST_F(ShipFxDamage, FighterSparksDieOutByHull)
{
    const struct {
        const char *cls;
        float hull;
        int lo, hi;  // end time from now, ms; 0 0: no end set
    } cases[] = {
        {"Fx Fighter", 1.0f, 1979, 3677},
        {"Fx Fighter", 0.8f, 3959, 7355},
        {"Fx Fighter", 0.6f, 100000000, 100000000},
        {"Fx Fighter", 0.2f, 100000000, 100000000},
        {"Fx Freighter", 1.0f, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " hull " + std::to_string(c.hull));
        const int f = make(c.cls, {0.0f, 0.0f, 20.0f});
        o(f)->hull_strength = c.hull * s(f)->ship_max_hull_strength;
        set_spark(f, {0.0f, 1.0f, 2.0f});
        shipfx_emit_spark_particles(o(f)->instance, 0);
        const int end = s(f)->hit_sparks[0].end_time;
        if (c.lo == 0) {
            EXPECT_EQ(end, 0);
        } else {
            EXPECT_GE(timestamp_until(end), c.lo);
            EXPECT_LE(timestamp_until(end), c.hi);
        }
        obj_delete(f);
    }
    // A spark past its end emits nothing.
    particle_kill_all();
    const int f = make("Fx Fighter", {0.0f, 0.0f, 20.0f});
    set_spark(f, {0.0f, 1.0f, 2.0f});
    s(f)->hit_sparks[0].end_time = timestamp(10);
    advance_ms(20);
    shipfx_emit_spark_particles(o(f)->instance, -1);
    EXPECT_TRUE(Particles.empty());
}

// While a ship warps, sparks on the far side of the warp plane emit nothing
// (the next emission is still scheduled); the others get no ship velocity.
// A moving ship streams its sparks backwards.
TEST_F(ShipFxDamage, SparksStreamBackAndHideBehindTheWarpPlane)
{
    const int f = make("Fx Fighter", {0.0f, 0.0f, 20.0f});
    o(f)->phys_info.vel = {0.0f, 0.0f, 50.0f};
    s(f)->flags |= SHIP_ARRIVING_STAGE_1;
    s(f)->warp_effect_pos = o(f)->pos;
    s(f)->warp_effect_normal = {0.0f, 0.0f, 1.0f};

    set_spark(f, {0.0f, 0.0f, -4.0f});
    s(f)->next_spark_time = 0;
    shipfx_emit_spark_particles(o(f)->instance, -1);
    EXPECT_TRUE(Particles.empty());
    EXPECT_GE(timestamp_until(s(f)->next_spark_time), 50);

    set_spark(f, {0.0f, 0.0f, 4.0f});
    shipfx_emit_spark_particles(o(f)->instance, -1);
    ASSERT_FALSE(Particles.empty());
    // No ship velocity, and streaming backwards: every particle runs to -z.
    for (const particle &p : Particles) {
        EXPECT_LT(p.velocity.z, 0.0f);
    }

    // Out of the warp: 0.7 of the ship's velocity plus a backward stream.
    particle_kill_all();
    s(f)->flags &= ~SHIP_ARRIVING_STAGE_1;
    shipfx_emit_spark_particles(o(f)->instance, -1);
    ASSERT_FALSE(Particles.empty());
    for (const particle &p : Particles) {
        EXPECT_LT(p.velocity.z, 35.0f);
        EXPECT_GT(p.velocity.z, 35.0f - 1.5f - 1e-3f);
    }
}

// ------------------------------------------------------------------ arcs

// When arcs start: an EMP or a disruption every 300 to 600 ms, a hull at
// 30 % every 4000 to 8000 ms, never on a sound ship; their kinds and lives.
TEST_F(ShipFxDamage, ArcsStartWhenTheHullIsLowOrTheShipIsDisrupted)
{
    const struct {
        const char *what;
        float hull;
        float emp;
        int disrupted_types;
        int lo, hi;  // first wait, ms; 0 0: no arcs
        int kind;
    } cases[] = {
        {"sound", 1.0f, -1.0f, 0, 0, 0, 0},
        {"half hull", 0.5f, -1.0f, 0, 0, 0, 0},
        {"emp", 1.0f, 0.5f, 0, 300, 600, 1},
        {"engines disrupted", 1.0f, -1.0f, 1 << SUBSYSTEM_ENGINE, 300, 600, 1},
        {"sensors disrupted", 1.0f, -1.0f, 1 << SUBSYSTEM_SENSORS, 300, 600, 1},
        {"30 % hull", 0.3f, -1.0f, 0, 4000, 8000, 0},
        {"no hull", 0.0f, -1.0f, 0, 1000, 2000, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int f = make("Fx Breaker");
        ship *sp = s(f);
        o(f)->hull_strength = c.hull * sp->ship_max_hull_strength;
        sp->emp_intensity = c.emp;
        sp->disrupted_types = c.disrupted_types;
        shipfx_arcs_frame(sp);
        if (c.lo == 0) {
            EXPECT_EQ(sp->next_arc_stamp, 0);
            EXPECT_EQ(sp->arc_end_stamp[0], 0);
            obj_delete(f);
            continue;
        }
        const int wait = timestamp_until(sp->next_arc_stamp);
        EXPECT_GE(wait, c.lo);
        EXPECT_LE(wait, c.hi);
        EXPECT_EQ(sp->arc_end_stamp[0], 0);
        advance_ms(wait);
        shipfx_arcs_frame(sp);
        ASSERT_NE(sp->arc_end_stamp[0], 0);
        EXPECT_EQ(sp->arc_kind[0], c.kind);
        // Life (0.0025 R + 1) x (100 .. 1000) ms.
        const float fr = 0.0025f * o(f)->radius + 1.0f;
        const int life = timestamp_until(sp->arc_end_stamp[0]);
        EXPECT_GE(life, (int)(fr * 100.0f));
        EXPECT_LE(life, (int)(fr * 1000.0f));
        // Ends on the hull, within a quarter radius of each other (radius
        // above 200).
        EXPECT_LE(vec3d_dist(&sp->arc_ends[0][0], &sp->arc_ends[0][1]), o(f)->radius / 4.0f + 1e-2f);
        // After its life the arc goes.
        advance_ms(life);
        sp->emp_intensity = -1.0f;
        sp->disrupted_types = 0;
        o(f)->hull_strength = sp->ship_max_hull_strength;
        shipfx_arcs_frame(sp);
        EXPECT_EQ(sp->arc_end_stamp[0], 0);
        obj_delete(f);
    }
}

// Over many arc starts with both slots free: one to three arcs in the
// first start; when both slots are busy no arc is stored.
TEST_F(ShipFxDamage, ArcSlotsFillAndBusySlotsStayUntouched)
{
    const int f = make("Fx Breaker");
    ship *sp = s(f);
    sp->emp_intensity = 0.5f;
    std::set<int> arcs_seen;
    int chained = 0;
    for (int round = 0; round < 40; round++) {
        sp->arc_end_stamp[0] = 0;
        sp->arc_end_stamp[1] = 0;
        sp->next_arc_stamp = timestamp(0);
        shipfx_arcs_frame(sp);
        const int n = (sp->arc_end_stamp[0] != 0 ? 1 : 0) + (sp->arc_end_stamp[1] != 0 ? 1 : 0);
        EXPECT_GE(n, 1);
        arcs_seen.insert(n);
        // The second arc continues from the first one's end (unless one of
        // the two ends jumped in the same frame).
        if (n == 2 && vec3d_dist(&sp->arc_ends[1][0], &sp->arc_ends[0][1]) < 1e-4f) {
            chained++;
        }
    }
    EXPECT_EQ(arcs_seen.count(1), 1u);
    EXPECT_EQ(arcs_seen.count(2), 1u);
    EXPECT_GT(chained, 0);

    const int far_end = timestamp(100000);
    sp->arc_end_stamp[0] = far_end;
    sp->arc_end_stamp[1] = far_end;
    sp->next_arc_stamp = timestamp(0);
    shipfx_arcs_frame(sp);
    EXPECT_EQ(sp->arc_end_stamp[0], far_end);
    EXPECT_EQ(sp->arc_end_stamp[1], far_end);
    EXPECT_EQ(sp->next_arc_stamp, 0);
}

// A live arc moves about one frame in five, one end at a time.
TEST_F(ShipFxDamage, LiveArcsMoveOneEndAtATime)
{
    const int f = make("Fx Breaker");
    ship *sp = s(f);
    sp->arc_end_stamp[0] = timestamp(1000000);
    sp->arc_ends[0][0] = {1.0f, 2.0f, 3.0f};
    sp->arc_ends[0][1] = {-1.0f, -2.0f, -3.0f};
    int moves = 0;
    const int frames = 500;
    for (int i = 0; i < frames; i++) {
        const vec3d a = sp->arc_ends[0][0];
        const vec3d b = sp->arc_ends[0][1];
        shipfx_arcs_frame(sp);
        const bool moved_a = vec3d_dist(&a, &sp->arc_ends[0][0]) > 0.0f;
        const bool moved_b = vec3d_dist(&b, &sp->arc_ends[0][1]) > 0.0f;
        EXPECT_FALSE(moved_a && moved_b);
        if (moved_a || moved_b) {
            moves++;
            // The new end lies within a quarter radius of the kept one.
            EXPECT_LE(vec3d_dist(&sp->arc_ends[0][0], &sp->arc_ends[0][1]), o(f)->radius / 4.0f + 1e-2f);
        }
    }
    EXPECT_GT(moves, frames / 10);
    EXPECT_LT(moves, frames * 3 / 10);
    // An inactive arc stays where it is.
    sp->arc_end_stamp[0] = 0;
    const vec3d kept = sp->arc_ends[0][0];
    for (int i = 0; i < 50; i++) {
        shipfx_arcs_frame(sp);
    }
    EXPECT_EQ(vec3d_dist(&kept, &sp->arc_ends[0][0]), 0.0f);
}

// ------------------------------------------------------------------ sun

// A ship between the point and the sun blocks it within ten times its own
// radius; farther, or as the ignored object, it does not; a hull debris
// piece blocks too; without the light nothing does.
TEST_F(ShipFxDamage, SunAndShadowRays)
{
    light_reset();
    const vec3d up = {0.0f, 0.0f, 1.0f};
    light_add_directional(&up, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    ASSERT_EQ(light_get_global_count(), 1);
    const vec3d point = {0.0f, 0.0f, 0.0f};

    const int me = make("Fx Fighter", point);
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 0);
    EXPECT_EQ(shipfx_in_ship_shadow(o(me)), 0);

    const int blocker = make("Fx Fighter", {0.0f, 0.0f, 40.0f});
    const float reach = 10.0f * o(blocker)->radius;
    ASSERT_GT(reach, 40.0f);
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 1);
    EXPECT_EQ(shipfx_sun_blocked(&point, o(blocker), 0), 0);
    EXPECT_EQ(shipfx_in_ship_shadow(o(me)), 1);
    EXPECT_EQ(shipfx_in_ship_shadow(o(blocker)), 0);
    // A sun index beyond the lights.
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 1), 0);
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), -1), 0);

    // Beyond ten radii along the light.
    o(blocker)->pos.z = reach + 10.0f;
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 0);
    EXPECT_EQ(shipfx_in_ship_shadow(o(me)), 0);
    // Beside the ray.
    o(blocker)->pos = {30.0f, 0.0f, 20.0f};
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 0);

    // A hull debris piece on the ray.
    const int cap = make("Fx Breaker", {0.0f, 5000.0f, 0.0f});
    const int bow_sm = submodel_named(cap, "debris01");
    const vec3d at = {0.0f, 0.0f, 100.0f};
    object *piece = debris_create(o(cap), s(cap)->model_num, bow_sm, &at, &at, 1, 1.0f);
    ASSERT_NE(piece, nullptr);
    piece->pos = at;
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 1);
    EXPECT_EQ(shipfx_sun_blocked(&point, piece, 0), 0);
    // Ships do not count debris for their shadow.
    EXPECT_EQ(shipfx_in_ship_shadow(o(me)), 0);

    light_reset();
    EXPECT_EQ(light_get_global_count(), 0);
    EXPECT_EQ(shipfx_sun_blocked(&point, o(me), 0), 0);
    EXPECT_EQ(shipfx_in_ship_shadow(o(me)), 0);
}

}  // namespace
