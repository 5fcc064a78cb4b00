// Ship status queries: shields, hull and subsystems (type names and single
// subsystems), visibility to the player's ship, the jump-portal distance,
// cargo of ships present, gone and still to come, AI classes, ship types,
// kills by class and type, ships inside a box, and coordinates of ships,
// subsystems, wings, waypoints and teams with offsets in the object's frame.
// Subsystems a ship lacks (a class change can take them away) warn and wait.
#include "sexp/sexp_query_fixture.h"

#include "ai/ai_internal.h"
#include "ai/awacs.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "sexp/sexp_internal.h"

#include <cstring>

namespace {

using sexpquery::query_row;
using sexpquery::QueryWorldTest;

using W = QueryWorldTest;

const int NY = SEXP_RESULT_NOT_YET;
const int NV = SEXP_RESULT_NEVER;
const int CE = SEXP_RESULT_CANNOT_EVAL;

class SexpShipStatusTest : public QueryWorldTest {
protected:
    void SetUp() override
    {
        QueryWorldTest::SetUp();
        saved_num_cargo = Num_cargo;
        std::memset(Awacs_team_visibility, 0, sizeof(Awacs_team_visibility));
    }
    void TearDown() override
    {
        Num_cargo = saved_num_cargo;
        std::memset(Awacs_team_visibility, 0, sizeof(Awacs_team_visibility));
        QueryWorldTest::TearDown();
    }

public:
    // A subsystem's hit points as a share of its maximum, with the ship's
    // per-type sums kept in step.
    static void hits(W &w, int objnum, const char *name, float share)
    {
        ship_subsys *ss = W::subsystem(objnum, name);
        ASSERT_NE(ss, nullptr) << name;
        const float current = share * ss->max_hits;
        ship_subsys_info &info = w.ship_at(objnum).subsys_info[ss->system_info->type];
        info.current_hits += current - ss->current_hits;
        ss->current_hits = current;
    }
    static void destroyed(W &, const char *name) { W::log_at(1, LOG_SHIP_DESTROYED, name); }
    // Index of a cargo name, added to the mission's table when new.
    static int cargo(const char *name)
    {
        for (int i = 0; i < Num_cargo; i++) {
            if (!strcasecmp(Cargo_names[i], name)) {
                return i;
            }
        }
        std::strcpy(Cargo_names[Num_cargo], name);
        return Num_cargo++;
    }
    // The ship's object is no longer a ship in the world (it has left).
    static void out_of_world(W &w, int objnum) { w.obj_at(objnum).type = OBJ_NONE; }
    // Turned a quarter to the right: forward along +x, right along -z.
    static void turn_right(W &w, int objnum)
    {
        matrix &m = w.obj_at(objnum).orient;
        m.rvec = {0.0f, 0.0f, -1.0f};
        m.uvec = {0.0f, 1.0f, 0.0f};
        m.fvec = {1.0f, 0.0f, 0.0f};
    }
    // 3 "Test Enemy", 2 "Test Support" and, by a bad count, -1 "Test
    // Fighter" killed this mission.
    static void record_kills(W &w, player *pl)
    {
        pl->stats.mission_kills[w.class_of("Test Enemy")] = 3;
        pl->stats.mission_kills[w.class_of("Test Support")] = 2;
        pl->stats.mission_kills[w.class_of("Test Fighter")] = -1;
    }
    static void place(W &w, int objnum, float x, float y, float z) { w.obj_at(objnum).pos = {x, y, z}; }
    // "Enemy 1" is a jump portal (at z 1000, facing +z) and "Alpha 1" came
    // through it.
    static void portal(W &w)
    {
        Ship_classes[w.class_of("Test Enemy")].flags |= SCF_AMBRITH;
        w.ship_at(w.alpha1).special_warp_objnum = w.enemy1;
    }

protected:
    int saved_num_cargo = 0;
};

using T = SexpShipStatusTest;

TEST_F(SexpShipStatusTest, ShieldsAndHull)
{
    const query_row rows[] = {
        // 4 x 30 of 300.
        {[](W &w) { w.quadrants(w.alpha1, 30.0f, 30.0f, 30.0f, 30.0f); }, "( shields-left \"Alpha 1\" )", 5, 40, 1},
        {[](W &w) { w.quadrants(w.alpha1, 75.0f, 75.0f, 75.0f, 75.0f); }, "( shields-left \"Alpha 1\" )", 5, 100, 1},
        {[](W &w) { w.ship_at(w.alpha1).ship_max_shield_strength = 0.0f; }, "( shields-left \"Alpha 1\" )", 5, 0, 0},
        {nullptr, "( shields-left \"Beta 1\" )", 5, 0, NY},
        {[](W &w) { T::destroyed(w, "Alpha 1"); }, "( shields-left \"Alpha 1\" )", 5, 0, NV},
        // 75.8 of 200 is 37.9 %.
        {[](W &w) { w.obj_at(w.alpha1).hull_strength = 75.8f; }, "( hits-left \"Alpha 1\" )", 5, 37, 1},
        {[](W &w) { w.obj_at(w.alpha1).hull_strength = 200.0f; }, "( hits-left \"Alpha 1\" )", 5, 100, 1},
        {nullptr, "( hits-left \"Beta 1\" )", 5, 0, NY},
        {[](W &) { W::log_at(1, LOG_SHIP_DEPARTED, "Enemy 1"); }, "( hits-left \"Enemy 1\" )", 5, 0, NV},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, SubsystemStrength)
{
    const query_row rows[] = {
        // "engine01" names the engine type: every engine counts at least
        // 15 %, so one at 10 % answers 15; "Engine01" (the type words are
        // matched with case) is that one subsystem, 10 %.
        {[](W &w) { T::hits(w, w.alpha1, "engine01", 0.1f); }, "( hits-left-subsystem \"Alpha 1\" \"engine01\" )", 5,
         15, 1},
        {[](W &w) { T::hits(w, w.alpha1, "engine01", 0.1f); }, "( hits-left-subsystem \"Alpha 1\" \"Engine01\" )", 5,
         10, 1},
        {[](W &w) { T::hits(w, w.alpha1, "engine01", 0.7f); }, "( hits-left-subsystem \"Alpha 1\" \"engine01\" )",
         5, 70, 1},
        // "weapons" begins with a type word (any case).
        {[](W &w) { T::hits(w, w.alpha1, "weapons", 0.25f); }, "( hits-left-subsystem \"Alpha 1\" \"WEAPONS\" )", 5,
         25, 1},
        {[](W &w) { T::hits(w, w.alpha1, "weapons", 0.25f); }, "( hits-left-subsystem \"Alpha 1\" \"weapon\" )", 5,
         25, 1},
        {nullptr, "( hits-left-subsystem \"Beta 1\" \"weapons\" )", 5, 0, NY},
        {[](W &w) { T::destroyed(w, "Alpha 1"); }, "( hits-left-subsystem \"Alpha 1\" \"weapons\" )", 5, 0, NV},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// A name that is no type word answers for that one subsystem.
TEST_F(SexpShipStatusTest, SubsystemOfItsOwnName)
{
    ship_subsys *ss = subsystem(alpha1, "weapons");
    ASSERT_NE(ss, nullptr);
    char saved[sizeof(ss->system_info->name)];
    std::memcpy(saved, ss->system_info->name, sizeof(saved));
    std::strcpy(ss->system_info->name, "bridge");
    ss->current_hits = 0.4f * ss->max_hits;
    EXPECT_EQ(sexp_eval(read("( hits-left-subsystem \"Alpha 1\" \"Bridges\" )")), 40);
    std::memcpy(ss->system_info->name, saved, sizeof(saved));
}

TEST_F(SexpShipStatusTest, VisibilityToThePlayer)
{
    auto viewer = [](W &w) { Player_ship = &w.ship_at(w.alpha1); };
    const query_row rows[] = {
        {nullptr, "( is-ship-visible \"Enemy 1\" )", 5, 0, 0},
        {viewer, "( is-ship-visible \"Enemy 1\" )", 5, 2, 1},
        // A stealthy ship no AWACS reaches is not seen, unless the team's
        // visibility table has it.
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             w.ship_at(w.enemy1).flags2 |= SHIP2_STEALTH;
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 0, 0},
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             w.ship_at(w.enemy1).flags2 |= SHIP2_STEALTH;
             Awacs_team_visibility[w.ship_at(w.alpha1).team][w.obj_at(w.enemy1).instance] = 1;
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 2, 1},
        // Primitive sensors see only partly, and only within their reach
        // ("Enemy 1" is 1000 away).
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             w.ship_at(w.alpha1).flags2 |= SHIP2_PRIMITIVE_SENSORS;
             w.ship_at(w.alpha1).primitive_sensor_range = 2000;
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 1, 1},
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             w.ship_at(w.alpha1).flags2 |= SHIP2_PRIMITIVE_SENSORS;
             w.ship_at(w.alpha1).primitive_sensor_range = 500;
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 0, 0},
        {viewer, "( is-ship-visible \"Beta 1\" )", 5, 0, NY},
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             T::destroyed(w, "Enemy 1");
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 0, NV},
        {[](W &w) {
             Player_ship = &w.ship_at(w.alpha1);
             w.net_player_flies(0, w.alpha1, Player);
         },
         "( is-ship-visible \"Enemy 1\" )", 5, 0, NV},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, SpecialWarpDistance)
{
    // Our fighter model is 10 long: z from -5 to 5.
    const loaded_model *pm = model_get_polymodel(ship_at(alpha1).model_num);
    ASSERT_NE(pm, nullptr);
    ASSERT_FLOAT_EQ(pm->box_min.z, -5.0f);
    ASSERT_FLOAT_EQ(pm->box_max.z, 5.0f);
    const query_row rows[] = {
        // 7 from the portal's plane: (7 - 5) x 100 / 10.
        {[](W &w) {
             T::portal(w);
             T::place(w, w.alpha1, 0.0f, 0.0f, 993.0f);
         },
         "( special-warp-dist \"Alpha 1\" )", 5, 20, 1},
        // Still 30 short: (30 - 5) x 100 / 10; the portal's own x and y do not count.
        {[](W &w) {
             T::portal(w);
             T::place(w, w.alpha1, 40.0f, -15.0f, 970.0f);
         },
         "( special-warp-dist \"Alpha 1\" )", 5, 250, 1},
        // Facing across the portal.
        {[](W &w) {
             T::portal(w);
             T::place(w, w.alpha1, 0.0f, 0.0f, 993.0f);
             T::turn_right(w, w.alpha1);
         },
         "( special-warp-dist \"Alpha 1\" )", 5, 0, NY},
        // No portal, a device that is no portal class, a device that is no ship.
        {nullptr, "( special-warp-dist \"Alpha 1\" )", 5, 0, NY},
        {[](W &w) { w.ship_at(w.alpha1).special_warp_objnum = w.enemy1; }, "( special-warp-dist \"Alpha 1\" )", 5, 0,
         NY},
        {[](W &w) {
             T::portal(w);
             for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
                 if (o->type == OBJ_WAYPOINT) {
                     w.ship_at(w.alpha1).special_warp_objnum = (int)(o - obj_array);
                 }
             }
         },
         "( special-warp-dist \"Alpha 1\" )", 5, 0, NY},
        {nullptr, "( special-warp-dist \"Beta 1\" )", 5, 0, NY},
        {[](W &w) { T::destroyed(w, "Alpha 1"); }, "( special-warp-dist \"Alpha 1\" )", 5, 0, NV},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, Cargo)
{
    const query_row rows[] = {
        // Every ship of the mission carries "Nothing".
        {nullptr, "( is-cargo \"Nothing\" \"Alpha 1\" )", 5, 1, 1},
        {nullptr, "( is-cargo \"nothing\" \"Enemy 1\" )", 5, 1, 1},
        {nullptr, "( is-cargo \"Medicine\" \"Alpha 1\" )", 5, 0, 0},
        {[](W &w) { w.ship_at(w.alpha1).cargo1 = (ubyte)T::cargo("Medicine"); }, "( is-cargo \"Medicine\" \"Alpha 1\" )",
         5, 1, 1},
        // Bit 0x40 is not part of the index; a negative index is no cargo.
        {[](W &w) { w.ship_at(w.alpha1).cargo1 = (ubyte)(T::cargo("Medicine") | 0x40); },
         "( is-cargo \"Medicine\" \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) { w.ship_at(w.alpha1).cargo1 = 0xff; }, "( is-cargo \"Nothing\" \"Alpha 1\" )", 5, 0, 0},
        // A subsystem's own cargo.
        {[](W &w) { W::subsystem(w.alpha1, "weapons")->subsys_cargo_name = T::cargo("Medicine"); },
         "( is-cargo \"Medicine\" \"Alpha 1\" \"weapons\" )", 5, 1, 1},
        {[](W &w) { W::subsystem(w.alpha1, "weapons")->subsys_cargo_name = -1; },
         "( is-cargo \"Nothing\" \"Alpha 1\" \"weapons\" )", 5, 0, 0},
        // Still to arrive: its parse object; with a subsystem: cannot say.
        {nullptr, "( is-cargo \"Nothing\" \"Beta 1\" )", 5, 1, 1},
        {nullptr, "( is-cargo \"Medicine\" \"Beta 1\" )", 5, 0, 0},
        {nullptr, "( is-cargo \"Nothing\" \"Beta 1\" \"weapons\" )", 5, 0, CE},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

// A ship that has left answers by what it carried when it left (the
// checker, which asks the world, no longer knows the name).
TEST_F(SexpShipStatusTest, CargoOfAShipThatLeft)
{
    ship_at(alpha2).cargo1 = (ubyte)cargo("Medicine");
    ship_leaves(alpha2, 3, SEF_DEPARTED);
    out_of_world(*this, alpha2);
    EXPECT_EQ(sexp_eval(read("( is-cargo \"Medicine\" \"Alpha 2\" )")), 1);
    EXPECT_EQ(sexp_eval(read("( is-cargo \"Nothing\" \"Alpha 2\" )")), 0);
    const int with_subsystem = read("( is-cargo \"Medicine\" \"Alpha 2\" \"weapons\" )");
    EXPECT_EQ(sexp_eval(with_subsystem), 0);
    EXPECT_EQ(Sexp_nodes[with_subsystem].value, SEXP_RESULT_CANNOT_EVAL);
    // Neither present, gone nor waiting: nothing.
    EXPECT_EQ(sexp_eval(read("( is-cargo \"Nothing\" \"Nobody\" )")), 0);
}

TEST_F(SexpShipStatusTest, AiClassesAndShipTypes)
{
    auto subsystems_pilot = [](W &w) {
        W::subsystem(w.alpha1, "engine01")->ai_class = ai_class_lookup("Pilot");
        W::subsystem(w.alpha1, "weapons")->ai_class = ai_class_lookup("Pilot");
    };
    const query_row rows[] = {
        {nullptr, "( is-ai-class \"Pilot\" \"Alpha 1\" )", 5, 1, 1},
        {[](W &w) { Ship_classes[w.class_of("Test Fighter")].ai_class = -1; }, "( is-ai-class \"pilot\" \"Alpha 1\" )",
         5, 0, 0},
        {subsystems_pilot, "( is-ai-class \"Pilot\" \"Alpha 1\" \"engine01\" \"weapons\" )", 5, 1, 1},
        {[](W &w) {
             W::subsystem(w.alpha1, "engine01")->ai_class = ai_class_lookup("Pilot");
             W::subsystem(w.alpha1, "weapons")->ai_class = -1;
         },
         "( is-ai-class \"Pilot\" \"Alpha 1\" \"engine01\" \"weapons\" )", 5, 0, 0},
        {nullptr, "( is-ai-class \"Pilot\" \"Beta 1\" )", 5, 0, CE},
        {nullptr, "( is-ship-type \"Fighter\" \"Alpha 1\" \"Enemy 1\" )", 5, 1, 1},
        {nullptr, "( is-ship-type \"fighter\" \"Alpha 2\" )", 5, 1, 1},
        {nullptr, "( is-ship-type \"Cruiser\" \"Alpha 1\" )", 5, 0, 0},
        {nullptr, "( is-ship-type \"Fighter\" \"Beta 1\" \"Alpha 1\" )", 5, 0, CE},
        {nullptr, "( is-ship-type \"Cruiser\" \"Alpha 1\" \"Beta 1\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, KillsByClassAndType)
{
    const query_row rows[] = {
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
         },
         "( num_class_kills \"Alpha 1\" \"Test Enemy\" )", 5, 3, 1},
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
         },
         "( num_type_kills \"Alpha 1\" \"Fighter\" )", 5, 3, 1},
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
         },
         "( num_type_kills \"Alpha 1\" \"Support\" )", 5, 2, 1},
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
         },
         "( num_type_kills \"Alpha 1\" \"Cruiser\" )", 5, 0, 0},
        // Only the player's own ship has a record.
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
         },
         "( num_class_kills \"Alpha 2\" \"Test Enemy\" )", 5, 0, 0},
        {nullptr, "( num_class_kills \"Beta 1\" \"Test Enemy\" )", 5, 0, 0},
        // Multiplayer: the net player flying the ship.
        {[](W &w) {
             T::record_kills(w, &Players[2]);
             w.net_player_flies(5, w.alpha2, &Players[2]);
         },
         "( num_class_kills \"Alpha 2\" \"Test Support\" )", 5, 2, 1},
        {[](W &w) {
             T::record_kills(w, &Players[2]);
             w.net_player_flies(5, w.alpha2, &Players[2]);
         },
         "( num_type_kills \"Alpha 2\" \"Fighter\" )", 5, 3, 1},
        {[](W &w) {
             w.make_player(w.alpha1);
             T::record_kills(w, Player);
             w.net_player_flies(5, w.alpha2, &Players[2]);
         },
         "( num_class_kills \"Alpha 1\" \"Test Enemy\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, ShipsInsideABox)
{
    const query_row rows[] = {
        // "Alpha 1" at the centre, "Alpha 2" on the face z = 100.
        {nullptr, "( num-within-box 0 0 0 100 100 100 \"Alpha 1\" \"Alpha 2\" \"Enemy 1\" )", 5, 2, 1},
        {[](W &w) { T::place(w, w.alpha2, 100.0f, -100.0f, 0.0f); }, "( num-within-box 0 0 0 100 100 100 \"Alpha 2\" )",
         5, 1, 1},
        {[](W &w) { T::place(w, w.alpha2, 101.0f, 0.0f, 0.0f); }, "( num-within-box 0 0 0 100 100 100 \"Alpha 2\" )", 5,
         0, 0},
        // Each size is measured from the centre, on its own axis.
        {nullptr, "( num-within-box 0 0 1000 1 1 1 \"Enemy 1\" )", 5, 1, 1},
        {nullptr, "( num-within-box 0 0 950 1000 1000 49 \"Enemy 1\" )", 5, 0, 0},
        // A wing counts once, when all its ships are inside; one without ships counts.
        {nullptr, "( num-within-box 0 0 0 100 100 100 \"Alpha\" )", 5, 1, 1},
        {[](W &w) { T::place(w, w.alpha2, 0.0f, 0.0f, 100.5f); }, "( num-within-box 0 0 0 100 100 100 \"Alpha\" )", 5,
         0, 0},
        {nullptr, "( num-within-box 0 0 0 1 1 1 \"Gamma\" )", 5, 1, 1},
        {nullptr, "( num-within-box 0 0 0 100 100 100 \"Beta 1\" )", 5, 0, 0},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(SexpShipStatusTest, Coordinates)
{
    const query_row rows[] = {
        {nullptr, "( get-object-z \"Alpha 2\" )", 5, 100, 1},
        {nullptr, "( get-object-x \"Alpha 2\" \"<none>\" 10 20 30 )", 5, 10, 1},
        {nullptr, "( get-object-y \"Alpha 2\" \"<none>\" 10 20 30 )", 5, 20, 1},
        {nullptr, "( get-object-z \"Alpha 2\" \"<none>\" 10 20 30 )", 5, 130, 1},
        // Offsets are in the object's frame: turned right, its x axis is -z.
        {[](W &w) { T::turn_right(w, w.alpha2); }, "( get-object-x \"Alpha 2\" \"<none>\" 10 0 30 )", 5, 30, 1},
        {[](W &w) { T::turn_right(w, w.alpha2); }, "( get-object-z \"Alpha 2\" \"<none>\" 10 0 30 )", 5, 90, 1},
        // The subsystem "weapons" sits 3 ahead of the centre.
        {nullptr, "( get-object-z \"Alpha 2\" \"weapons\" )", 5, 103, 1},
        {[](W &w) { T::turn_right(w, w.alpha2); }, "( get-object-x \"Alpha 2\" \"weapons\" 0 0 10 )", 5, 13, 1},
        {[](W &w) { T::turn_right(w, w.alpha2); }, "( get-object-z \"Alpha 2\" \"weapons\" 0 0 10 )", 5, 100, 1},
        // A wing by its leader, a waypoint, a team by its first ship.
        {[](W &w) { T::place(w, w.alpha1, 5.0f, 6.0f, 7.0f); }, "( get-object-y \"Alpha\" )", 5, 6, 1},
        {nullptr, "( get-object-x \"Nav Path:2\" )", 5, 100, 1},
        {nullptr, "( get-object-y \"Nav Path:2\" \"<none>\" 0 10 0 )", 5, 10, 1},
        {nullptr, "( get-object-z \"<any Hostile>\" )", 5, 1000, 1},
        // Whole numbers cut toward zero.
        {[](W &w) { T::place(w, w.alpha1, -250.7f, 0.0f, 0.0f); }, "( get-object-x \"Alpha 1\" )", 5, -250, 1},
        {nullptr, "( get-object-x \"Beta 1\" )", 5, 0, NY},
        {[](W &w) { T::destroyed(w, "Enemy 1"); }, "( get-object-x \"Enemy 1\" )", 5, 0, NV},
    };
    check_rows(rows, sizeof(rows) / sizeof(rows[0]));
    // "Hull" (any case) stands for the ship itself, as "<none>" does; a name
    // that is nothing waits.
    restore_world();
    reset_facts();
    sexp_init();
    EXPECT_EQ(sexp_eval(read("( get-object-z \"Alpha 2\" \"hull\" 0 0 -30 )")), 70);
    const int nothing = read("( get-object-z \"Nobody\" )");
    EXPECT_EQ(sexp_eval(nothing), 0);
    EXPECT_EQ(Sexp_nodes[nothing].value, SEXP_RESULT_NOT_YET);
}

// Names the ship does not have: what a formula checked against the ship's
// first class meets after "change-ship-class" gave it a class whose
// subsystems are named otherwise. A developer warning, and "not yet".
TEST_F(SexpShipStatusTest, MissingSubsystemsWarnAndWait)
{
    ship_subsys *ss = subsystem(alpha2, "weapons");
    ASSERT_NE(ss, nullptr);
    char saved[sizeof(ss->system_info->name)];
    std::memcpy(saved, ss->system_info->name, sizeof(saved));
    // The class now calls its weapons subsystem otherwise.
    std::strcpy(ss->system_info->name, "gunnery");
    struct row {
        const char *formula;
        const char *warning;
    };
    const row rows[] = {
        {"( hits-left-subsystem \"Alpha 2\" \"bridge\" )", "Invalid subsystem 'bridge' passed to hits-left-subsystem"},
        {"( get-object-x \"Alpha 2\" \"weapons\" )", "sexp_get_subsystem_world_pos could not find subsystem 'weapons'"},
        {"( get-object-z \"Alpha 2\" \"weapons\" 0 0 5 )",
         "sexp_get_subsystem_world_pos could not find subsystem 'weapons'"},
        {"( distance-ship-subsystem \"Alpha 1\" \"Alpha 2\" \"weapons\" )",
         "sexp_get_subsystem_world_pos could not find subsystem 'weapons'"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.formula);
        sexp_init();
        world.warnings().clear();
        const int node = read(r.formula);
        EXPECT_EQ(sexp_eval(node), 0);
        EXPECT_EQ(Sexp_nodes[node].value, SEXP_RESULT_NOT_YET);
        EXPECT_EQ(world.warnings().count(r.warning), 1) << world.warnings().joined();
    }
    std::memcpy(ss->system_info->name, saved, sizeof(saved));
}

TEST_F(SexpShipStatusTest, EveryOperatorHasHelp)
{
    for (int op : {OP_SHIELDS_LEFT, OP_HITS_LEFT, OP_HITS_LEFT_SUBSYSTEM, OP_IS_SHIP_VISIBLE, OP_SPECIAL_WARP_DIST,
                   OP_IS_CARGO, OP_IS_AI_CLASS, OP_IS_SHIP_TYPE, OP_NUM_CLASS_KILLS, OP_NUM_TYPE_KILLS,
                   OP_NUM_WITHIN_BOX, OP_GET_OBJECT_X, OP_GET_OBJECT_Y, OP_GET_OBJECT_Z}) {
        EXPECT_NE(sexp_operator_help_text(op), nullptr) << std::hex << op;
    }
}

}  // namespace
