// Beam records and firing: refusals, type rules, shot plans, pointing, the
// firing test, received plans and the life cycle stepped through the object
// pass.
#include "weapon/beam_fixture.h"

#include "ai/aiturret.h"
#include "math/floating.h"
#include "ship/shiptype.h"
#include "support/net_role.h"
#include "support/flight_packets.h"

#include <math.h>

#include <functional>
#include <vector>

using beamtest::BeamTest;

namespace {

float dist_to_line(const vec3d &p, const vec3d &a, const vec3d &b)
{
    vec3d nearest;
    float d = 0.0f;
    // The call needs a place for the nearest point, but only the distance it writes to d is used.
    vec3d_closest_point_on_segment(&p, &a, &b, &nearest, &d);
    return d;
}

}  // namespace

TEST_F(BeamTest, LevelStartPutsEveryRecordOnTheFreeList)
{
    int free_count = 0;
    // The lists are rings closed by a head that is not a record itself, so a walk ends when it
    // comes back to the head. An empty list is a head that points at itself.
    for (beam_instance *b = Beams_free.next; b != &Beams_free; b = b->next) {
        EXPECT_EQ(b->objnum, -1);
        free_count++;
    }
    EXPECT_EQ(free_count, MAX_BEAMS);
    EXPECT_EQ(Beams_active.next, &Beams_active);
    EXPECT_EQ(Beams_active_count, 0);
    // Records come off the free list in table order.
    EXPECT_EQ(Beams_free.next, &Beams[0]);
    // Checking the tail through prev shows that the ring is closed in both directions.
    EXPECT_EQ(Beams_free.prev, &Beams[MAX_BEAMS - 1]);
}

TEST_F(BeamTest, FireRefusalsLeaveNothingBehind)
{
    make_pair();
    // Serves as the shooter that is not a ship. It is created before the loop so that it does not
    // disturb the object counts taken there.
    const int missile = weapon_create(&obj_array[fighter].pos, nullptr, cls("Slow Missile"), -1);
    ASSERT_GE(missile, 0);
    // Each case spoils one thing in an otherwise good request, either a field of the request or
    // the state of the world behind it, so a refusal can be put down to that one thing.
    struct refusal {
        const char *what;
        std::function<void(beam_fire_info &)> spoil;
    };
    // The class index is tried below zero, at the table's capacity and just past the last loaded
    // class, since an index can lie inside the array and still name no class.
    const std::vector<refusal> cases = {
        {"no target", [](beam_fire_info &fi) { fi.target = nullptr; }},
        {"target not shootable", [](beam_fire_info &fi) { fi.target->type = OBJ_FIREBALL; }},
        {"class -1", [](beam_fire_info &fi) { fi.weapon_class = -1; }},
        {"class 200", [](beam_fire_info &fi) { fi.weapon_class = MAX_WEAPON_TYPES; }},
        {"class past the table", [](beam_fire_info &fi) { fi.weapon_class = Num_weapon_types; }},
        {"class without beam flag", [&](beam_fire_info &fi) { fi.weapon_class = cls("Plain Laser"); }},
        {"shooter not a ship", [&](beam_fire_info &fi) { fi.shooter = &obj_array[missile]; }},
        {"target below the turret", [&](beam_fire_info &) {
             obj_array[fighter].pos = {0.0f, -500.0f, 60.0f};
         }},
        {"turret destroyed", [&](beam_fire_info &fi) { fi.turret->current_hits = 0.0f; }},
    };
    for (const refusal &c : cases) {
        // Saved before the spoiling, because some cases write to the real fighter and turret and
        // not to the request alone.
        const vec3d fighter_pos = obj_array[fighter].pos;
        const float hits = turret->current_hits;
        beam_fire_info fi = request("Aim Beam", fighter);
        c.spoil(fi);
        // Counted after the spoiling and before firing, so a difference can only come from
        // beam_fire.
        const int objs_before = obj_count;
        EXPECT_EQ(beam_fire(&fi), -1) << c.what;
        EXPECT_EQ(Beams_active_count, 0) << c.what;
        EXPECT_EQ(Beams_active.next, &Beams_active) << c.what;
        EXPECT_EQ(obj_count, objs_before) << c.what;
        // Undo what the case did to the world; otherwise the next case would be refused for the
        // wrong reason.
        obj_array[fighter].type = OBJ_SHIP;
        obj_array[fighter].pos = fighter_pos;
        turret->current_hits = hits;
    }
    EXPECT_EQ(beam_fire(nullptr), -1);
    // The same request unspoilt fires.
    EXPECT_GE(fire("Aim Beam", fighter), 0);
    EXPECT_EQ(Beams_active_count, 1);
}

TEST_F(BeamTest, TheFiveHundredAndFirstBeamIsRefused)
{
    make_pair();
    int fired = 0;
    // No step is taken in this loop, so no beam ages and frees its record. Fixed Beam fires along
    // its gun, which keeps chance out of whether a shot is accepted.
    for (int i = 0; i < MAX_BEAMS; i++) {
        fired += fire("Fixed Beam", fighter) >= 0;
    }
    ASSERT_EQ(Beams_active_count, fired);
    // Which limit is met first depends on the room in the object table, so both outcomes are
    // checked. Either way a record has to be on the free or the active list.
    if (fired == MAX_BEAMS) {
        EXPECT_EQ(fire("Fixed Beam", fighter), -1);
        EXPECT_EQ(Beams_active_count, MAX_BEAMS);
    } else {
        // The object table ran out first: the refusal gave every record back.
        int free_count = 0;
        for (beam_instance *b = Beams_free.next; b != &Beams_free; b = b->next) {
            free_count++;
        }
        EXPECT_EQ(free_count + Beams_active_count, MAX_BEAMS);
    }
}

// The server tells its clients of a fired beam in one reliable BEAM_FIRED:
// the shooter, the turret's place in its list, the target, the class and the
// plan (here three shots, the padding zero).
TEST_F(BeamTest, OnlyAMultiplayerServerTellsTheClientsOfAFiredBeam)
{
    make_pair();
    // Small signatures set by hand can be read straight out of the packet: 21 and 22 fit the low
    // byte and leave the high byte zero.
    world.obj(cruiser)->net_signature = 21;
    world.obj(fighter)->net_signature = 22;
    for (const testutil::NetRole::Role role : testutil::NetRole::ALL) {
        testutil::FlightRecorder sent;
        const testutil::NetRole as(role);
        const char *what = testutil::NetRole::name(role);
        beam_fire_info fi = request("Chase Beam", fighter);
        ASSERT_GE(beam_fire(&fi), 0) << what;
        const std::vector<testutil::FlightPacket> packets = sent.sent();
        // A client or a single player game still fires the beam locally, as checked above, but
        // must not send anything.
        if (role != testutil::NetRole::SERVER) {
            EXPECT_TRUE(packets.empty()) << what;
            continue;
        }
        ASSERT_EQ(packets.size(), 1u);
        const std::vector<ubyte> &b = packets[0].bytes;
        EXPECT_TRUE(packets[0].reliable);
        // Seven bytes come before the plan: packet type 1, shooter 2, turret 1, target 2, class 1.
        // The plan takes 52: two vectors 24, sweep angle 4, count 1, padding 3, five misses 20.
        // Together that is 59.
        ASSERT_EQ(b.size(), 59u);
        EXPECT_EQ(b[0], 0xBC);
        EXPECT_EQ(b[1] | (b[2] << 8), 21);
        EXPECT_EQ(b[3], ship_get_subsys_index(turret, cruiser));
        EXPECT_EQ(b[4] | (b[5] << 8), 22);
        EXPECT_EQ(b[6], cls("Chase Beam"));
        // The count is at offset 28 of the plan, and the plan starts at byte 7, hence byte 35.
        EXPECT_EQ(b[35], 3);
        EXPECT_EQ(b[36] | b[37] | b[38], 0);
        // A refused beam tells nobody.
        beam_fire_info refused = request("Chase Beam", fighter);
        refused.shooter = nullptr;
        EXPECT_LT(beam_fire(&refused), 0) << what;
        // The first beam's packet was already read above, so this counts on sent() handing back
        // only what came after the previous call.
        EXPECT_TRUE(sent.sent().empty()) << what;
    }
}

TEST_F(BeamTest, TypeRules)
{
    make_pair();
    // Stands 30 units beside the first fighter, so it is also in the turret's view. It is first a
    // target with a subsystem and later the shooter.
    const int fighter2 = world.create_ship("Beam Fighter", {30.0f, 500.0f, 60.0f}, nullptr, 0);
    const int cruiser2 = world.create_ship("Beam Cruiser", {0.0f, 900.0f, 60.0f}, nullptr, 0);
    ASSERT_GE(cruiser2, 0);
    const int st = Ship_classes[world.ship_of(cruiser2)->ship_class].ship_type;
    ASSERT_GE(st, 0);
    // Without this flag on the cruiser's ship type, the row that turns a chasing beam into a
    // standard one would have nothing to act on.
    ASSERT_TRUE(Ship_types[st].weapon_flags & STI_WEAP_BEAMS_EASILY_HIT);
    ship_subsys *target_weapons = ship_find_subsys_by_name(world.ship_of(fighter2), "weapons");
    ASSERT_NE(target_weapons, nullptr);

    struct rule {
        const char *weapon;
        int target;
        bool subsys;
        int expected;
    };
    const rule rules[] = {
        {"Slash Beam", fighter, false, BEAM_B_SLASH},
        {"Slash Beam", fighter2, true, BEAM_A_STANDARD},  // a targeted subsystem makes type A
        {"Chase Beam", fighter, false, BEAM_D_CHASING},
        {"Chase Beam", cruiser2, false, BEAM_A_STANDARD},  // the ship type is easily hit
        {"Fixed Beam", fighter, false, BEAM_E_FIXED},
    };
    // The class gives the type asked for and the target may override it. The expected type is read
    // from the record, where beam_fire stores the outcome.
    for (const rule &r : rules) {
        beam_fire_info fi = request(r.weapon, r.target);
        fi.target_subsys = r.subsys ? target_weapons : nullptr;
        const int objnum = beam_fire(&fi);
        ASSERT_GE(objnum, 0) << r.weapon;
        EXPECT_EQ(beam(objnum)->type, r.expected) << r.weapon;
    }

    // A fighter's beam is type C, and a type C class keeps its type with a
    // targeted subsystem.
    // The fighter's built-in beam turret, as its primary bank sets it up.
    ship *shooter = world.ship_of(fighter2);
    // No submodel stands for this gun, so both submodel numbers are -1, and it points along the
    // fighter's nose.
    model_subsystem_info *info = &shooter->fighter_beam_turret_info;
    info->model_num = shooter->model_num;
    info->turret_barrel_submodel = -1;
    info->subobj_num = -1;
    info->turret_normal = {0.0f, 0.0f, 1.0f};
    info->turret_fov = -1.0f;
    info->turret_firing_point_count = 0;
    ship_subsys *gun = &shooter->fighter_beam_turret_data;
    // The gun must look alive to be allowed to fire: hits above zero, and a disruption stamp of 1,
    // which lies in the past.
    gun->system_info = info;
    gun->current_hits = 1.0f;
    gun->disruption_timestamp = 1;
    // The two classes reach type C by different ways: Aim Beam is type 0 and is changed because a
    // fighter fires it, while Target Laser is type 2 already. Both requests carry a subsystem, so
    // the fighter rule has to win over the one that makes type A.
    for (const char *weapon : {"Aim Beam", "Target Laser"}) {
        beam_fire_info fi = request(weapon, fighter);
        fi.shooter = &obj_array[fighter2];
        fi.turret = gun;
        fi.from_fighter = true;
        fi.target_subsys = target_weapons;
        const int objnum = beam_fire(&fi);
        ASSERT_GE(objnum, 0) << weapon;
        EXPECT_EQ(beam(objnum)->type, BEAM_C_TARGETING) << weapon;
    }
}

TEST_F(BeamTest, ShotPlansPerTypeStayWithinTheirBounds)
{
    make_pair();
    const float acc = 1.0f;
    // The loop leaves the skill at its highest level for the rest of this test; TearDown puts it
    // back.
    for (int skill = 0; skill < NUM_SKILL_LEVELS; skill++) {
        game_skill_level = skill;
        const float m = (float)(skill + 1);  // the classes' miss factors are 1..5
        // Plans are drawn at random, so one shot would say little about the bounds.
        for (int trial = 0; trial < 20; trial++) {
            const int a = fire("Aim Beam", fighter);
            ASSERT_GE(a, 0);
            const beam_shot_plan &pa = beam(a)->plan;
            EXPECT_EQ(pa.shot_count, 1);
            EXPECT_GE(pa.shot_miss[0], 0.0f);
            // With accuracy 1 the bound is the skill's factor plus one, for example 3 + 1 = 4 at
            // level 2.
            EXPECT_LE(pa.shot_miss[0], acc * m + 1.0f);

            const int d = fire("Chase Beam", fighter);
            ASSERT_GE(d, 0);
            const beam_shot_plan &pd = beam(d)->plan;
            EXPECT_EQ(pd.shot_count, 3);
            for (int i = 0; i < 3; i++) {
                EXPECT_GE(pd.shot_miss[i], 0.0f);
                // The allowance grows by 1.3 with each later shot. At level 2 the third shot may
                // miss by up to 1.69 x 3 + 1 = 6.07.
                EXPECT_LE(pd.shot_miss[i], powf(1.3f, (float)i) * m * acc + 1.0f) << i;
            }
            // The plans are references into the records, so they are read before the release.
            // Without it 40 beams would pile up per skill level.
            beam_release(beam(a));
            beam_release(beam(d));
        }
    }
    // The class's seven shots are capped at five.
    const int many = fire("Many Shots", fighter);
    ASSERT_GE(many, 0);
    EXPECT_EQ(beam(many)->plan.shot_count, MAX_BEAM_SHOTS);

    // Type E fires along its gun; type B's two corners are unit directions
    // with the angle between them as its sweep.
    const int e = fire("Fixed Beam", fighter);
    ASSERT_GE(e, 0);
    const beam_shot_plan &pe = beam(e)->plan;
    // The cruiser is upright and its barrel points up, so the gun's direction is +y. Equal first
    // and last directions mean there is no sweep.
    EXPECT_NEAR(pe.dir_first.y, 1.0f, 1e-4f);
    EXPECT_TRUE(vec3d_equal(&pe.dir_first, &pe.dir_last));
    EXPECT_EQ(pe.shot_count, 1);
    EXPECT_FLOAT_EQ(pe.shot_miss[0], 0.0000001f);

    for (int trial = 0; trial < 10; trial++) {
        const int b = fire("Slash Beam", fighter);
        if (b < 0) {
            continue;  // a sweep that starts outside the field of view is refused
        }
        const beam_shot_plan &pb = beam(b)->plan;
        EXPECT_NEAR(vec3d_mag(&pb.dir_first), 1.0f, 1e-4f);
        EXPECT_NEAR(vec3d_mag(&pb.dir_last), 1.0f, 1e-4f);
        // Rounding can lift the dot product of two unit vectors slightly above 1, where acosf
        // returns NaN, hence the cap.
        EXPECT_NEAR(pb.sweep_angle, acosf(std::min(1.0f, vec3d_dot(&pb.dir_first, &pb.dir_last))), 1e-3f);
        EXPECT_GE(pb.sweep_angle, 0.0f);
    }
}

TEST_F(BeamTest, SlashPlansFollowTheSlashTableRows)
{
    make_pair();
    // Off the gun's axis and turned, so that every corner lies in its own
    // direction from the gun.
    object *f = &obj_array[fighter];
    // Seen from the gun at (0, 23, 60) the fighter now lies at (200, 477, 100), still well inside
    // the upper half space.
    f->pos = {200.0f, 500.0f, 160.0f};
    const angles turn = {0.2f, 0.0f, 0.5f};
    matrix_from_angles(&f->orient, &turn);
    const int objnum = fire("Slash Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    const loaded_model *pm = model_get_polymodel(world.ship_of(fighter)->model_num);
    ASSERT_NE(pm, nullptr);
    vec3d gun, gun_dir;
    turret_get_gun_position(&obj_array[cruiser], turret, &gun, &gun_dir, 1, nullptr);

    // From octant and corner to octant and corner (true: the octant box's
    // maximum corner, false: its minimum).
    struct row {
        int from_octant;
        bool from_max;
        int to_octant;
        bool to_max;
    };
    // The first six rows are three diagonals, each in both directions. The last two have no
    // reverse. Rows 1 and 6 start at the same corner and rows 1 and 7 end at the same one, so a
    // row is known only by both of its ends.
    const row rows[8] = {
        {2, true, 5, false}, {7, true, 0, false}, {1, true, 6, false}, {6, false, 1, true},
        {5, false, 2, true}, {0, false, 7, true}, {7, true, 1, false}, {6, true, 0, false},
    };
    // Does the planner's work over again from the model: the corner is turned from the fighter's
    // frame into the world, moved to the fighter's position and turned into a unit direction as
    // seen from the gun.
    auto corner_dir = [&](int octant, bool max) {
        const vec3d local = max ? pm->octants[octant].box_max : pm->octants[octant].box_min;
        vec3d world_pt;
        vec3d_unrotate(&world_pt, &local, &f->orient);
        vec3d_add_to(&world_pt, &f->pos);
        vec3d d;
        vec3d_normalized_dir(&d, &world_pt, &gun);
        return d;
    };
    auto same = [](const vec3d &p, const vec3d &q) { return vec3d_dist(&p, &q) < 1e-5f; };

    int seen[8] = {0};
    // A fixed seed makes the counts below repeatable from run to run.
    srand(11);
    for (int trial = 0; trial < 400; trial++) {
        // Plans the same beam again in place. Firing anew each time would lose the sweeps refused
        // for their field of view and skew the counts.
        beam_plan_shots(b, 1.0f, 1);
        int matched = -1;
        for (int r = 0; r < 8; r++) {
            if (same(b->plan.dir_first, corner_dir(rows[r].from_octant, rows[r].from_max)) &&
                same(b->plan.dir_last, corner_dir(rows[r].to_octant, rows[r].to_max))) {
                // The search goes on after a match to prove that the rows can be told apart; if
                // two gave the same directions, the counts would mean nothing.
                EXPECT_EQ(matched, -1) << "two rows alike";
                matched = r;
            }
        }
        ASSERT_GE(matched, 0) << "a sweep that is no row of the table, trial " << trial;
        seen[matched]++;
        float dot = vec3d_dot(&b->plan.dir_first, &b->plan.dir_last);
        dot = std::min(1.0f, std::max(-1.0f, dot));
        EXPECT_NEAR(b->plan.sweep_angle, acosf(dot), 1e-4f);
    }
    // Every row is drawn, each about an eighth of the time.
    for (int r = 0; r < 8; r++) {
        // 400 trials over 8 rows give 50 each on average with a spread of about 6.6, so 20 and 80
        // lie more than four spreads away.
        EXPECT_GT(seen[r], 20) << r;
        EXPECT_LT(seen[r], 80) << r;
    }
}

TEST_F(BeamTest, SameSeedSamePlans)
{
    make_pair();
    std::vector<float> first, second;
    for (std::vector<float> *out : {&first, &second}) {
        // Seeded again at the start of each run, so both runs draw from the same point of the
        // sequence. Whatever else draws numbers while firing must do so equally often in both.
        srand(7);
        for (int i = 0; i < 5; i++) {
            const int d = fire("Chase Beam", fighter);
            ASSERT_GE(d, 0);
            for (int s = 0; s < 3; s++) {
                out->push_back(beam(d)->plan.shot_miss[s]);
            }
            // Gives the record back, so the second run starts from the same state as the first.
            beam_release(beam(d));
        }
    }
    EXPECT_EQ(first, second);
}

TEST_F(BeamTest, TypeAAtASubsystemEndsAtTwiceItsDistance)
{
    make_pair();
    ship_subsys *weapons = ship_find_subsys_by_name(world.ship_of(fighter), "weapons");
    ASSERT_NE(weapons, nullptr);
    beam_fire_info fi = request("Aim Beam", fighter);
    fi.target_subsys = weapons;
    const int objnum = beam_fire(&fi);
    ASSERT_GE(objnum, 0);
    const beam_instance *b = beam(objnum);
    vec3d sub_world;
    // The subsystem's position is in the fighter's own frame and has to be turned and moved into
    // the world before it can be compared.
    vec3d_unrotate(&sub_world, &weapons->system_info->position, &obj_array[fighter].orient);
    vec3d_add_to(&sub_world, &obj_array[fighter].pos);
    vec3d expected;
    vec3d d;
    vec3d_sub(&d, &sub_world, &b->start_pos);
    // With the fighter unturned, the subsystem is at (0, 500, 63) and the gun at (0, 23, 60). The
    // offset (0, 477, 3) doubled gives an end at (0, 977, 66).
    vec3d_scale_add(&expected, &b->start_pos, &d, 2.0f);
    // The tolerance is far below the size of a random miss, so this also shows that a shot at a
    // subsystem is not scattered.
    EXPECT_NEAR(b->end_pos.x, expected.x, 1e-2f);
    EXPECT_NEAR(b->end_pos.y, expected.y, 1e-2f);
    EXPECT_NEAR(b->end_pos.z, expected.z, 1e-2f);
    // The gun is the turret's firing point on the cruiser's back.
    EXPECT_NEAR(b->start_pos.y, 23.0f, 1e-3f);
    EXPECT_NEAR(b->start_pos.z, 60.0f, 1e-3f);
}

TEST_F(BeamTest, JitterGrowsAsTheShootersWeaponsWeaken)
{
    make_pair();
    const float radius = obj_array[fighter].radius;
    // The largest miss of type A on a small ship, in units of the target's
    // radius, over many shots: at most the planned miss times (2 - s).
    auto widest = [&](float strength) {
        ship_subsys *weapons = ship_find_subsys_by_name(world.ship_of(cruiser), "weapons");
        weapons->current_hits = weapons->max_hits * strength;
        // The strength used when firing is worked out from the subsystems' hits, so it must be
        // recalculated after the hits are changed by hand.
        ship_recalc_subsys_strengths(world.ship_of(cruiser));
        float worst = 0.0f;
        for (int i = 0; i < 200; i++) {
            const int objnum = fire("Aim Beam", fighter);
            if (objnum < 0) {
                continue;
            }
            beam_instance *b = beam(objnum);
            vec3d mid;
            // The end lies at twice the distance of the aimed point, so the midpoint of the line
            // is that point again.
            vec3d_avg(&mid, &b->start_pos, &b->end_pos);
            // The random point is at most miss x (2 - s) x radius off the
            // target's centre; the end lies at twice its distance.
            const float off = dist_to_line(obj_array[fighter].pos, b->start_pos, mid) / radius;
            // At full strength the factor is 1, at half strength 1.5. The distance to the line
            // cannot be more than the distance to the aimed point on it, so this is an upper
            // bound.
            const float bound = b->plan.shot_miss[0] * (2.0f - strength);
            EXPECT_LE(off, bound + 1e-3f);
            // Dividing by the planned miss makes shots with different plans comparable. The small
            // floor avoids a division by zero, as a planned miss may be 0.
            worst = std::max(worst, off / std::max(b->plan.shot_miss[0], 1e-6f));
            beam_release(b);
        }
        return worst;
    };
    const float full = widest(1.0f);
    const float half = widest(0.5f);
    EXPECT_LE(full, 1.0f + 1e-3f);
    // A ratio above 1 is out of reach at full strength, so passing 1.05 shows that the weaker
    // subsystem really widens the scatter.
    EXPECT_GT(half, 1.05f);
    EXPECT_LE(half, 1.5f + 1e-3f);
}

TEST_F(BeamTest, FiringTestFollowsTheTurretsFieldOfView)
{
    make_pair();
    const int objnum = fire("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    // The answer has three values: 1 to go on firing, 0 to warm down and -1 to release the beam at
    // once.
    EXPECT_EQ(beam_can_fire(b), 1);
    // Aim below the turret's horizon: stop and warm down.
    const vec3d up_end = b->end_pos;
    b->end_pos = {0.0f, -500.0f, 60.0f};
    EXPECT_EQ(beam_can_fire(b), 0);
    // Just above and just below the edge of the half space.
    b->end_pos = {1000.0f, 23.0f + 10.0f, 60.0f};
    EXPECT_EQ(beam_can_fire(b), 1);
    b->end_pos = {1000.0f, 23.0f - 10.0f, 60.0f};
    EXPECT_EQ(beam_can_fire(b), 0);
    b->end_pos = up_end;
    // A disrupted or dead turret, or a shooter that is gone: release.
    turret->disruption_timestamp = timestamp(5000);
    EXPECT_EQ(beam_can_fire(b), -1);
    turret->disruption_timestamp = 1;
    turret->current_hits = 0.0f;
    EXPECT_EQ(beam_can_fire(b), -1);
    turret->current_hits = 1.0f;
    EXPECT_EQ(beam_can_fire(b), 1);
    // A signature that no longer matches stands for a shooter whose object is gone, even though
    // the cruiser is still in its slot.
    b->shooter_sig++;
    EXPECT_EQ(beam_can_fire(b), -1);
}

TEST_F(BeamTest, ReceivedPlansAreCheckedBeforeUse)
{
    make_pair();
    beam_shot_plan plan;
    memset(&plan, 0, sizeof(plan));
    plan.dir_first = {0.0f, 1.0f, 0.0f};
    plan.dir_last = {0.0f, 1.0f, 0.0f};
    plan.shot_count = 3;
    plan.shot_miss[0] = 0.25f;
    plan.shot_miss[1] = 0.5f;
    plan.shot_miss[2] = 0.75f;

    // The wire form round-trips field by field, little-endian.
    ubyte buf[BEAM_SHOT_PLAN_WIRE_SIZE + 4];
    ASSERT_EQ(beam_shot_plan_write(buf, &plan), BEAM_SHOT_PLAN_WIRE_SIZE);
    // Bytes 4 to 7 hold dir_first.y, after the four bytes of x.
    EXPECT_EQ(buf[4], 0x00);
    EXPECT_EQ(buf[7], 0x3f);  // 1.0f = 0x3f800000, top byte last
    EXPECT_EQ(buf[28], 3);    // the count follows the two vectors and the angle
    beam_shot_plan back;
    ASSERT_EQ(beam_shot_plan_read(buf, BEAM_SHOT_PLAN_WIRE_SIZE, &back), BEAM_SHOT_PLAN_WIRE_SIZE);
    EXPECT_EQ(back.shot_count, 3);
    EXPECT_FLOAT_EQ(back.shot_miss[2], 0.75f);
    EXPECT_FLOAT_EQ(back.dir_first.y, 1.0f);
    // One byte short must be refused as a whole, not read in part.
    EXPECT_EQ(beam_shot_plan_read(buf, BEAM_SHOT_PLAN_WIRE_SIZE - 1, &back), -1);

    struct check {
        const char *what;
        std::function<void(beam_shot_plan &)> change;
        int type;
        int valid;
    };
    // A count above five is refused even for type A. A count of zero is refused only for the slash
    // and chasing types, which are the ones here that cannot do without a shot.
    const std::vector<check> checks = {
        {"as sent", [](beam_shot_plan &) {}, BEAM_D_CHASING, 1},
        {"five shots", [](beam_shot_plan &p) { p.shot_count = 5; }, BEAM_D_CHASING, 1},
        {"six shots", [](beam_shot_plan &p) { p.shot_count = 6; }, BEAM_D_CHASING, 0},
        {"255 shots", [](beam_shot_plan &p) { p.shot_count = 255; }, BEAM_A_STANDARD, 0},
        {"no shots, D", [](beam_shot_plan &p) { p.shot_count = 0; }, BEAM_D_CHASING, 0},
        {"no shots, B", [](beam_shot_plan &p) { p.shot_count = 0; }, BEAM_B_SLASH, 0},
        {"no shots, A", [](beam_shot_plan &p) { p.shot_count = 0; }, BEAM_A_STANDARD, 1},
        {"no shots, C", [](beam_shot_plan &p) { p.shot_count = 0; }, BEAM_C_TARGETING, 1},
        {"no shots, E", [](beam_shot_plan &p) { p.shot_count = 0; }, BEAM_E_FIXED, 1},
        {"NaN miss", [](beam_shot_plan &p) { p.shot_miss[4] = NAN; }, BEAM_D_CHASING, 0},
        {"infinite direction", [](beam_shot_plan &p) { p.dir_last.z = INFINITY; }, BEAM_B_SLASH, 0},
        {"NaN sweep", [](beam_shot_plan &p) { p.sweep_angle = NAN; }, BEAM_B_SLASH, 0},
    };
    for (const check &c : checks) {
        // Each check starts from a fresh copy, so changes do not add up.
        beam_shot_plan p = plan;
        c.change(p);
        EXPECT_EQ(beam_shot_plan_valid(&p, c.type), c.valid) << c.what;
    }

    // beam_fire refuses a bad plan and uses a good one unchanged.
    beam_shot_plan bad = plan;
    bad.shot_count = 0;
    beam_fire_info fi = request("Chase Beam", fighter);
    fi.plan_override = &bad;
    EXPECT_EQ(beam_fire(&fi), -1);
    EXPECT_EQ(Beams_active_count, 0);
    fi.plan_override = &back;
    const int objnum = beam_fire(&fi);
    ASSERT_GE(objnum, 0);
    // Compares the whole struct byte for byte, so a plan that was redrawn or adjusted on the way
    // would show up.
    EXPECT_EQ(memcmp(&beam(objnum)->plan, &back, sizeof(back)), 0);
}

TEST_F(BeamTest, TargetWithoutAModelIsRefused)
{
    make_pair();
    const int missile = weapon_create(&obj_array[fighter].pos, nullptr, cls("Slow Missile"), -1);
    ASSERT_GE(missile, 0);
    // The missile takes the fighter's place in the turret's view, so the model number is what is
    // left to refuse the shot.
    Weapon_classes[cls("Slow Missile")].model_num = -1;
    EXPECT_EQ(fire("Aim Beam", missile), -1);
    EXPECT_EQ(Beams_active_count, 0);
}

TEST_F(BeamTest, QueriesAnswerOnlyForLiveBeams)
{
    make_pair();
    const int objnum = fire("Aim Beam", fighter);
    ASSERT_GE(objnum, 0);
    EXPECT_EQ(beam_shooter_objnum(&obj_array[objnum]), cruiser);
    EXPECT_EQ(beam_weapon_class(&obj_array[objnum]), cls("Aim Beam"));
    // A new beam has hit nothing yet and answers 0, while -1 further down means that the number is
    // not that of a beam at all.
    EXPECT_EQ(beam_last_hit_count(objnum), 0);
    int hit = -1;
    const model_collision_query *result = nullptr;
    EXPECT_EQ(beam_last_hit(objnum, 0, &hit, &result), 0);
    EXPECT_EQ(beam_shooter_objnum(&obj_array[fighter]), -1);
    EXPECT_EQ(beam_weapon_class(&obj_array[fighter]), -1);
    EXPECT_EQ(beam_last_hit_count(fighter), -1);
    // Numbers just outside the object table on both sides must be turned away before they are used
    // as an index.
    EXPECT_EQ(beam_last_hit_count(-1), -1);
    EXPECT_EQ(beam_last_hit_count(MAX_OBJECTS), -1);
    // A shooter that died no longer answers.
    Beams[obj_array[objnum].instance].shooter_sig++;
    EXPECT_EQ(beam_shooter_objnum(&obj_array[objnum]), -1);
}

// ---------------------------------------------------------------------------
// Life cycle through the object pass
// ---------------------------------------------------------------------------

TEST_F(BeamTest, TypeALifeWarmsUpFiresWarmsDownAndIsReleased)
{
    make_pair();
    const int start = timestamp_now();
    const int objnum = fire("Aim Beam", fighter);  // warm-up 500 ms, life 1 s, warm-down 300 ms
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    EXPECT_EQ(b->warmup_end, start + 500);
    // The phase is read from the record: warming up while warmup_end is set, firing while both
    // stamps are -1, warming down once warmdown_end is set, and released when objnum is -1.
    int fired_at = -1, warmdown_at = -1, released_at = -1;
    // 200 frames of 10 ms allow 2 seconds, a little more than the 1.8 seconds the beam should
    // need, so a beam that never ends cannot hang the test.
    for (int f = 0; f < 200 && released_at < 0; f++) {
        world.step(1, 0.01f);
        const int now = timestamp_now() - start;
        if (fired_at < 0 && b->objnum >= 0 && b->warmup_end == -1 && b->warmdown_end == -1) {
            fired_at = now;
        }
        if (warmdown_at < 0 && b->objnum >= 0 && b->warmdown_end != -1) {
            warmdown_at = now;
        }
        if (b->objnum < 0) {
            released_at = now;
        }
    }
    EXPECT_EQ(fired_at, 500);
    // Warm-up 500 ms plus life 1000 ms. The life is counted down frame by frame, so one frame of
    // slack is allowed, while the warm-up stamp falls exactly on a frame.
    EXPECT_NEAR(warmdown_at, 1500, 10);
    EXPECT_NEAR(released_at, warmdown_at + 300, 10);
    EXPECT_EQ(Beams_active_count, 0);
    EXPECT_NE(obj_array[objnum].type, OBJ_BEAM);
}

TEST_F(BeamTest, ATurretDestroyedDuringWarmUpReleasesWithoutFiring)
{
    make_pair();
    const int objnum = fire("Aim Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    // Ten frames are 100 ms, well inside the 500 ms warm-up.
    world.step(10, 0.01f);
    EXPECT_GE(b->objnum, 0);
    turret->current_hits = 0.0f;
    world.step(1, 0.01f);
    EXPECT_EQ(b->objnum, -1);
    // The warm-down stamp was never set, so the beam went straight from warm-up to release.
    EXPECT_EQ(b->warmdown_end, -1);
    EXPECT_EQ(Beams_active_count, 0);
}

TEST_F(BeamTest, LeavingTheFieldOfViewWhileFiringWarmsDown)
{
    make_pair();
    const int objnum = fire("Long Beam", fighter);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    world.step(3, 0.01f);
    ASSERT_EQ(b->warmup_end, -1);
    ASSERT_EQ(b->warmdown_end, -1);
    // The cruiser rolls over: the turret now looks down, away from the line.
    matrix upside_down = obj_array[cruiser].orient;
    vec3d_scale(&upside_down.uvec, -1.0f);
    vec3d_scale(&upside_down.rvec, -1.0f);
    obj_array[cruiser].orient = upside_down;
    world.step(1, 0.01f);
    // The beam is warming down but its record is still held. Long Beam has no warm-down time, so
    // this has to be looked at after a single step.
    EXPECT_NE(b->warmdown_end, -1);
    EXPECT_GE(b->objnum, 0);
}

TEST_F(BeamTest, ChasingShotsAreOnForTheFirstHalfOfEachSegment)
{
    make_pair();
    const int objnum = fire("Chase Beam", fighter);  // 3 shots over 3 s, no warm-up
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    std::vector<int> on_ms;
    std::vector<int> off_ms;
    std::vector<int> shot_changes;
    int last_shot = b->current_shot;
    for (int f = 0; f < 300 && b->objnum >= 0 && b->warmdown_end == -1; f++) {
        world.step(1, 0.01f);
        if (b->objnum < 0 || b->warmup_end != -1 || b->warmdown_end != -1) {
            continue;
        }
        // Time already fired, from 0 up to the full life.
        const float elapsed = b->time_total - b->time_left;
        if (!(b->state_flags & BEAM_BETWEEN_SHOTS)) {
            on_ms.push_back((int)lroundf(elapsed * 1000.0f));
        } else {
            off_ms.push_back((int)lroundf(elapsed * 1000.0f));
        }
        if (b->current_shot != last_shot) {
            shot_changes.push_back((int)lroundf(elapsed * 1000.0f));
            last_shot = b->current_shot;
        }
    }
    // Positions move with the frame before time_left falls, so the window
    // is read with the elapsed time of the frame that set it.
    for (int ms : on_ms) {
        // A segment is 1000 ms long, so 1200 ms is 200 ms into the second shot and on, and 1700 ms
        // is 700 ms into it and off. The 510 leaves one frame over the half.
        const int in_segment = ms % 1000;
        EXPECT_TRUE(in_segment <= 510) << ms;
    }
    // Each shot is on through the first half of its segment and off through
    // the second.
    for (int shot = 0; shot < 3; shot++) {
        int on_first_half = 0, off_second_half = 0;
        for (int ms : on_ms) {
            // Half a segment holds about 50 frames of 10 ms; asking for 45 leaves room for the
            // frames at its edges.
            on_first_half += ms >= shot * 1000 && ms <= shot * 1000 + 500;
        }
        for (int ms : off_ms) {
            off_second_half += ms > shot * 1000 + 510 && ms <= shot * 1000 + 1000;
        }
        EXPECT_GE(on_first_half, 45) << shot;
        EXPECT_GE(off_second_half, 45) << shot;
    }
    // Three shots have only two changes between them.
    ASSERT_EQ(shot_changes.size(), 2u);
    EXPECT_NEAR(shot_changes[0], 1000, 20);
    EXPECT_NEAR(shot_changes[1], 2000, 20);
}

TEST_F(BeamTest, ShrinkStartsAtItsFactorAndStopsAtATenth)
{
    make_pair();
    const int objnum = fire("Shrink Beam", fighter);  // life 2 s, factor 0.25, 2 per second
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    float shrink_started = -1.0f, floor_reached = -1.0f;
    for (int f = 0; f < 300 && b->objnum >= 0 && b->warmdown_end == -1; f++) {
        world.step(1, 0.01f);
        const float elapsed = b->time_total - b->time_left;
        if (shrink_started < 0.0f && (b->state_flags & BEAM_SHRINKING)) {
            shrink_started = elapsed;
        }
        if (floor_reached < 0.0f && b->width_scale <= 0.1f + 1e-6f) {
            floor_reached = elapsed;
        }
        // Checked on every frame, so that a last step which overshoots the floor is caught too.
        EXPECT_GE(b->width_scale, 0.1f - 1e-6f);
    }
    // Life 2 s less the last 0.25 x 2 s gives 1.5 s. The tolerance is one frame and a little
    // rounding.
    EXPECT_NEAR(shrink_started, 1.5f, 0.011f);
    // From full width 1.0 to 0.1 at 2 per second takes 0.9 / 2 = 0.45 s.
    EXPECT_NEAR(floor_reached - shrink_started, 0.45f, 0.011f);
}

TEST_F(BeamTest, SlashLifeSweepsFromTheFirstDirectionToTheLast)
{
    make_pair();
    const int start = timestamp_now();
    const int objnum = fire("Slash Beam", fighter);  // no warm-up, life 1 s, no warm-down
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    // A quarter turn in the x-y plane, over the fighter, inside the turret's
    // half space.
    const float h = sqrtf(0.5f);
    // Replaces the random plan after firing. The sweep angle is a field of its own and must be set
    // to match the two directions, here 45 degrees right of straight up to 45 degrees left of it.
    b->plan.dir_first = {h, h, 0.0f};
    b->plan.dir_last = {-h, h, 0.0f};
    b->plan.sweep_angle = 3.14159265f / 2.0f;
    const float dt = 0.01f;
    int firing_frames = 0, released_at = -1, warmdown_at = -1;
    float last_angle = -1.0f;
    for (int f = 0; f < 200 && released_at < 0; f++) {
        world.step(1, dt);
        if (b->objnum < 0) {
            released_at = timestamp_now() - start;
            break;
        }
        if (b->warmdown_end != -1 && warmdown_at < 0) {
            warmdown_at = timestamp_now() - start;
        }
        // Leaves out frames in which no time has been taken off yet, as the formula below would
        // give a negative share for them.
        if (b->warmup_end != -1 || b->warmdown_end != -1 || b->time_left >= b->time_total) {
            continue;
        }
        // This frame's positions were set before its time was taken off.
        const float done = (b->time_total - (b->time_left + dt)) / b->time_total;
        vec3d d;
        vec3d_normalized_dir(&d, &b->end_pos, &b->start_pos);
        float dot = vec3d_dot(&d, &b->plan.dir_first);
        dot = std::min(1.0f, std::max(-1.0f, dot));
        const float angle = acosf(dot);
        EXPECT_NEAR(angle, done * b->plan.sweep_angle, 2e-3f) << f;
        // Staying in the x-y plane shows that the beam turns about the axis across both directions
        // and takes no other path between them.
        EXPECT_NEAR(d.z, 0.0f, 1e-4f) << f;
        EXPECT_GT(d.y, 0.7f - 1e-3f) << f;
        EXPECT_GE(angle, last_angle - 1e-4f) << f;  // always onward
        last_angle = angle;
        firing_frames++;
    }
    // A second at 10 ms gives 100 frames, less the one that is left out above.
    EXPECT_NEAR(firing_frames, 99, 2);
    EXPECT_GT(last_angle, 0.97f * b->plan.sweep_angle);
    EXPECT_NEAR(warmdown_at, 1010, 15);
    EXPECT_NEAR(released_at, warmdown_at + 10, 10);  // no warm-down time
    EXPECT_EQ(Beams_active_count, 0);
}

TEST_F(BeamTest, FixedBeamLifeFollowsTheGunOnlyWhileFiring)
{
    make_pair();
    const int start = timestamp_now();
    const int objnum = fire("Slow Fixed", fighter);  // warm-up 200 ms, life 1 s, warm-down 300 ms
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    // Out of the way: the beam aims at nothing and must reach its range.
    obj_array[fighter].pos = {800.0f, -300.0f, 60.0f};
    object *ship_obj = &obj_array[cruiser];
    const matrix upright = ship_obj->orient;
    // Leaned over by 0.3 rad about z: the barrel (up in the ship's frame)
    // leans with it, still inside its half space.
    matrix leaned;
    // The angle is small enough to keep the barrel in view and large enough to tell a line that
    // follows the gun from one that stays put.
    const angles lean = {0.0f, 0.3f, 0.0f};
    matrix_from_angles(&leaned, &lean);
    auto dir_of = [&]() {
        vec3d d;
        vec3d_normalized_dir(&d, &b->end_pos, &b->start_pos);
        return d;
    };
    int fired_at = -1, warmdown_at = -1, released_at = -1;
    vec3d end_at_warmdown = {0.0f, 0.0f, 0.0f};
    for (int f = 0; f < 200 && released_at < 0; f++) {
        const int now = timestamp_now() - start;
        // The ship leans once in each phase: from 100 to 150 ms during warm-up, from 300 to 700 ms
        // while firing, and from 1300 ms on during warm-down.
        ship_obj->orient = (now >= 100 && now < 150) || (now >= 300 && now < 700) || now >= 1300 ? leaned : upright;
        // Kept from before the step, as the far end must not move with the gun while the beam
        // warms up.
        const vec3d end_before = b->end_pos;
        world.step(1, 0.01f);
        if (b->objnum < 0) {
            released_at = timestamp_now() - start;
            break;
        }
        const bool firing = b->warmup_end == -1 && b->warmdown_end == -1;
        if (firing && fired_at < 0) {
            fired_at = timestamp_now() - start;
        }
        if (b->warmdown_end != -1 && warmdown_at < 0) {
            warmdown_at = timestamp_now() - start;
            end_at_warmdown = b->end_pos;
        }
        // The start always rides on the gun.
        vec3d gun, gun_dir;
        turret_get_gun_position(ship_obj, turret, &gun, &gun_dir, 1, nullptr);
        EXPECT_LT(vec3d_dist(&b->start_pos, &gun), 1e-3f) << f;
        if (b->warmup_end != -1) {
            EXPECT_LT(vec3d_dist(&b->end_pos, &end_before), 1e-3f) << "warming up, frame " << f;
        } else if (b->warmdown_end != -1 && warmdown_at < timestamp_now() - start) {
            EXPECT_LT(vec3d_dist(&b->end_pos, &end_at_warmdown), 1e-3f) << "warming down, frame " << f;
        } else if (firing && b->time_left < b->time_total) {
            // Along the barrel, which points along the ship's up axis, to
            // the full range.
            const vec3d d = dir_of();
            EXPECT_GT(vec3d_dot(&d, &ship_obj->orient.uvec), 1.0f - 1e-5f) << f;
            // With the fighter moved aside nothing shortens the beam, so its length is the class's
            // range of 3000.
            EXPECT_NEAR(vec3d_dist(&b->start_pos, &b->end_pos), 3000.0f, 0.5f) << f;
        }
    }
    EXPECT_EQ(fired_at, 200);
    EXPECT_NEAR(warmdown_at, 1200, 15);
    EXPECT_NEAR(released_at, warmdown_at + 300, 15);
    EXPECT_EQ(Beams_active_count, 0);
}

TEST_F(BeamTest, ReleaseHoldsAnOpenTurretAnimationBriefly)
{
    make_pair();
    struct anim_case {
        int state;
        bool pushed;
    };
    // Only state 2 is expected to have its timer replaced; the other two must keep theirs.
    for (const anim_case &c : {anim_case{2, true}, anim_case{1, false}, anim_case{0, false}}) {
        const int objnum = fire("Aim Beam", fighter);
        ASSERT_GE(objnum, 0);
        // Set after the shot, so that the release works on exactly these values.
        turret->turret_anim_state = c.state;
        turret->turret_anim_timer = timestamp(5000);
        beam_release(beam(objnum));
        // No step is taken between setting and reading the timer, so the clock stands still and
        // exact values can be compared.
        EXPECT_EQ(timestamp_until(turret->turret_anim_timer), c.pushed ? 50 : 5000) << c.state;
    }
    turret->turret_anim_state = 0;
}

TEST_F(BeamTest, SlashWithEqualDirectionsFiresAlongTheFirst)
{
    make_pair();
    const int objnum = fire("Slash Beam", fighter);
    if (objnum < 0) {
        GTEST_SKIP() << "the random sweep started outside the field of view";
    }
    beam_instance *b = beam(objnum);
    b->plan.dir_first = {0.0f, 1.0f, 0.0f};
    // Equal directions have no common perpendicular to turn about, while the sweep angle keeps the
    // value of the random plan. The beam must still come out along the first direction and not as
    // NaN.
    b->plan.dir_last = b->plan.dir_first;
    world.step(10, 0.01f);
    vec3d d;
    vec3d_normalized_dir(&d, &b->end_pos, &b->start_pos);
    // The upward direction is checked only if nothing was hit, while x and z must stay at zero in
    // either case.
    if (b->hit_count == 0 && b->prev_hit_count == 0) {
        EXPECT_NEAR(d.y, 1.0f, 1e-4f);
    }
    EXPECT_NEAR(d.x, 0.0f, 1e-4f);
    EXPECT_NEAR(d.z, 0.0f, 1e-4f);
}

TEST_F(BeamTest, TargetingLaserFiresAtOnceAndDrainsEnergy)
{
    make_pair();
    ship *shooter = world.ship_of(fighter);
    // Filled by hand because the fixture's request names the cruiser and its turret, while here
    // the fighter shoots and there is no turret.
    beam_fire_info fi;
    memset(&fi, 0, sizeof(fi));
    fi.weapon_class = cls("Aim Beam");
    fi.shooter = &obj_array[fighter];
    // The offset is in the fighter's own frame: 5 units ahead, which is where the beam is expected
    // to start below.
    fi.local_offset = {0.0f, 0.0f, 5.0f};
    fi.from_fighter = true;
    // Only type C classes make targeting lasers.
    EXPECT_EQ(beam_fire_targeting_laser(&fi, -1, -1, 0.0f, 0.0f), -1);
    EXPECT_EQ(Beams_active_count, 0);

    fi.weapon_class = cls("Target Laser");  // 30 energy per second
    shooter->weapon_energy = 10.0f;
    const int objnum = beam_fire_targeting_laser(&fi, -1, -1, 10.0f, 10.0f);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam(objnum);
    EXPECT_EQ(b->type, BEAM_C_TARGETING);
    EXPECT_EQ(b->turret, nullptr);
    EXPECT_EQ(obj_array[objnum].parent, fighter);
    vec3d expected_start = obj_array[fighter].pos;
    expected_start.z += 5.0f;
    EXPECT_NEAR(b->start_pos.z, expected_start.z, 1e-3f);
    // The laser runs straight ahead for the full range of its class, 1000 units.
    EXPECT_NEAR(b->end_pos.z - b->start_pos.z, 1000.0f, 1e-2f);

    // A twin without a laser shows what the ship's own recharge adds.
    const int twin = world.create_ship("Beam Fighter", {300.0f, 500.0f, 60.0f}, nullptr, 0);
    ASSERT_GE(twin, 0);
    world.hold_throttle(twin, 0.0f);
    // Both ships start the measured steps with the same 10 units, so what their own recharge adds
    // cancels out in the difference.
    world.ship_of(twin)->weapon_energy = 10.0f;
    world.step(10, 0.01f);
    // Ten frames of 10 ms at 30 per second cost 3 units.
    EXPECT_NEAR(world.ship_of(twin)->weapon_energy - shooter->weapon_energy, 3.0f, 0.05f);
    // With the energy used up, the next frame must put the laser into warm-down and hold the
    // primary bank back for about two seconds.
    shooter->weapon_energy = -1.0f;
    world.step(1, 0.01f);
    EXPECT_NE(b->warmdown_end, -1);
    EXPECT_GT(timestamp_until(shooter->weapons.next_primary_fire_stamp[0]), 1900);
}

TEST_F(BeamTest, ReleaseAfterLevelEndIsNotNeeded)
{
    make_pair();
    ASSERT_GE(fire("Aim Beam", fighter), 0);
    // The beam is still active here. Level end empties both rings, so its record is on neither
    // list and there is none left to fire with until beam_level_init runs.
    beam_level_end();
    EXPECT_EQ(Beams_active.next, &Beams_active);
    EXPECT_EQ(Beams_free.next, &Beams_free);
    // The next level start rebuilds the lists.
    beam_level_init();
    EXPECT_EQ(Beams_active_count, 0);
    EXPECT_EQ(Beams_free.next, &Beams[0]);
}
