// Ship lookups, presence, class questions and the random pickers, on our
// bundled ships in the headless test world.

#include "support/test_world.h"

#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "sexp/sexp.h"
#include "ship/shield.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

using testworld::TestWorld;

// Tests here work with slots in Ships, not object numbers: a ship has both, joined by
// Ships[slot].objnum one way and obj_array[objnum].instance the other. GoogleTest builds a new
// fixture object for each test, so each one starts its own world.
class ShipQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data set is chosen before the world starts. A failed start ends SetUp at the ASSERT,
        // and GoogleTest then skips the test body.
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        // The arrival list is circular with Arrival_list itself as the head, so a head that points
        // at itself in both directions is an empty list.
        Arrival_list.next = &Arrival_list;
        Arrival_list.prev = &Arrival_list;
    }
    void TearDown() override
    {
        // One test links a parse_object that lives on its own stack. TearDown also runs after a
        // failed assertion, so the head never keeps a pointer to that dead local.
        Arrival_list.next = &Arrival_list;
        Arrival_list.prev = &Arrival_list;
    }

    // Gives the Ships slot, or -1 when creation fails; the EXPECT only records the failure, so the
    // test goes on. Ships differ in x alone, which makes the distance between two of them the
    // difference of their x values.
    int make(const char *cls, const char *name, float x = 0.0f, int team = 0)
    {
        const int objnum = world.create_ship(cls, {x, 0.0f, 0.0f}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum >= 0 ? obj_array[objnum].instance : -1;
    }

    // Puts the named slot list into wing w as its present ships.
    void set_wing(int w, const char *name, std::initializer_list<int> slots)
    {
        // Wing and ship refer to each other, and both sides are written here. Every slot passed in
        // must be a valid one, and there may be at most MAX_SHIPS_PER_WING of them.
        wing_record &wing = Wings[w];
        SAFE_STRCPY(wing.name, name);
        wing.present_count = 0;
        // All entries are cleared first, so those past present_count hold -1 and not a ship of an
        // earlier wing.
        for (int i = 0; i < MAX_SHIPS_PER_WING; i++) {
            wing.ships[i] = -1;
        }
        for (int s : slots) {
            wing.ships[wing.present_count++] = s;
            Ships[s].wingnum = w;
        }
        wing.ships_per_wave = wing.present_count;
        // The count only grows: setting up wing 2 raises it to 3, and setting wing 0 afterwards
        // leaves it there.
        if (Num_wings <= w) {
            Num_wings = w + 1;
        }
    }

    // Three globals describe the player, and they must agree: the object, its player flag and the
    // ship. The slot must hold a live ship.
    void make_player(int slot)
    {
        player_obj = &obj_array[Ships[slot].objnum];
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = &Ships[slot];
    }

    TestWorld world;
};

TEST_F(ShipQueryTest, LookupsByNameAndSignature)
{
    const int alpha = make("Kestrel", "Alpha 1");
    const int heron = make("Heron", "Heron 1", 500.0f);
    // Both lookups use another case than the stored name, so the comparison has to ignore case.
    EXPECT_EQ(ship_find_by_name("alpha 1", 0), alpha);
    EXPECT_EQ(ship_find_by_name("HERON 1", 0), heron);
    EXPECT_EQ(ship_find_by_name("Nobody", 0), -1);
    // A null name is an ordinary miss, even when start objects are allowed.
    EXPECT_EQ(ship_find_by_name(nullptr, 1), -1);

    const int sig = obj_array[Ships[heron].objnum].signature;
    // The lookup takes the object's signature but answers with the ship slot.
    EXPECT_EQ(ship_find_by_signature(sig), heron);
    EXPECT_EQ(ship_find_by_signature(sig + 1000), -1);
    EXPECT_EQ(ship_obj_count(), 2);

    // A start object counts only when asked for; another object type never.
    object &start = obj_array[Ships[alpha].objnum];
    start.type = OBJ_START;
    EXPECT_EQ(ship_find_by_name("Alpha 1", 0), -1);
    EXPECT_EQ(ship_find_by_name("Alpha 1", 1), alpha);
    // Presence accepts a start object as being in the mission, although the plain name lookup just
    // above misses it.
    EXPECT_EQ(ship_query_presence("Alpha 1"), 0);
    start.type = OBJ_DEBRIS;
    EXPECT_EQ(ship_find_by_name("Alpha 1", 1), -1);
    // The type goes back so that the slot belongs to a ship object again before the world is taken
    // down.
    start.type = OBJ_SHIP;
}

// The answers are 0 for a ship in the mission, -1 for one still to arrive and 1 for one that is
// gone or was never known.
TEST_F(ShipQueryTest, PresenceOfLiveArrivingGoneAndUnknownShips)
{
    const int alpha = make("Kestrel", "Alpha 1");
    make("Kestrel", "Alpha 2", 200.0f);
    parse_object waiting{};
    SAFE_STRCPY(waiting.name, "Gamma 1");
    // A list of one: head and entry point at each other in both directions, so a walk from the
    // head meets the entry once and ends.
    waiting.next = &Arrival_list;
    waiting.prev = &Arrival_list;
    Arrival_list.next = &waiting;
    Arrival_list.prev = &waiting;

    EXPECT_EQ(ship_query_presence("alpha 2"), 0);
    EXPECT_EQ(ship_query_presence("Gamma 1"), -1);
    EXPECT_EQ(ship_query_presence("Never There"), 1);
    // Null shares its answer with a ship still to arrive, so -1 alone does not prove that the name
    // is on the arrival list.
    EXPECT_EQ(ship_query_presence(nullptr), -1);

    obj_array[Ships[alpha].objnum].flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    // The flag only marks the object; the frame is what removes it. Without this step the lookups
    // below would be asked too early.
    world.step(1);
    EXPECT_EQ(ship_find_by_name("Alpha 1", 1), -1);
    // A removed ship gets the same 1 as the name that never existed.
    EXPECT_EQ(ship_query_presence("Alpha 1"), 1);
    EXPECT_EQ(ship_obj_count(), 1);
}

TEST_F(ShipQueryTest, ClassTypeAndSpeciesQuestions)
{
    const int kestrel = ship_class_lookup_by_name("Kestrel");
    const int bastion = ship_class_lookup_by_name("Bastion");
    // Fatal checks, because both indices are used on Ship_classes or passed on below.
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(bastion, 0);
    const int slot = make("Kestrel", "Alpha 1");

    EXPECT_EQ(ship_get_class_flags(&Ships[slot]), Ship_classes[kestrel].flags);
    EXPECT_TRUE(ship_get_class_flags(&Ships[slot]) & SCF_FIGHTER);
    EXPECT_EQ(ship_class_get_type(Ships[slot].ship_class), Ship_classes[kestrel].ship_type);
    EXPECT_EQ(ship_class_get_type(-1), -1);
    EXPECT_GE(ship_class_get_type(kestrel), 0);
    EXPECT_EQ(ship_class_get_species(kestrel), Ship_classes[kestrel].species);
    EXPECT_EQ(ship_class_get_species(-1), -1);
    // Num_ship_classes is the first index past the table, so it tests the upper bound as -1 tests
    // the lower one.
    EXPECT_EQ(ship_class_get_species(Num_ship_classes), -1);

    // Kept both to index Ship_types and to put the class's type back further down.
    const int a = ship_class_get_type(kestrel);
    EXPECT_GE(ship_class_get_type(bastion), 0);

    char name[NAME_LENGTH];
    EXPECT_EQ(ship_class_type_name(name, kestrel), 1);
    EXPECT_STREQ(name, Ship_types[(size_t)a].name);
    EXPECT_EQ(ship_class_player_orders(kestrel), Ship_types[(size_t)a].ai_player_orders);
    // A class without a type: the name call returns 0 but still fills the buffer, and the orders
    // are 0 instead of a read at Ship_types[-1].
    Ship_classes[kestrel].ship_type = -1;
    EXPECT_EQ(ship_class_type_name(name, kestrel), 0);
    EXPECT_STREQ(name, "Unknown");
    EXPECT_EQ(ship_class_player_orders(kestrel), 0);
    // Ship_classes is shared by all ships of the class, so the type is restored before anything
    // else uses it.
    Ship_classes[kestrel].ship_type = a;

    // This question takes a ship slot, not a class index, which is why a Bastion has to be created
    // for it.
    EXPECT_TRUE(ship_model_has_bay_paths(make("Bastion", "Carrier", 5000.0f)));
    EXPECT_FALSE(ship_model_has_bay_paths(slot));
    EXPECT_FALSE(ship_model_has_bay_paths(-1));
    EXPECT_EQ(ship_class_with_texture(-1), -1);
}

// The slot a picker must return for candidates under the given seed: the
// C library's rand() modulo the number of candidates.
int expected_pick(unsigned seed, const std::vector<int> &candidates)
{
    // Candidates must be listed in the order in which the picker collects them, since only the
    // index is random: if rand() gives 10 and there are 4 candidates, index 2 is chosen. The list
    // must not be empty, as the modulo would divide by zero.
    srand(seed);
    return candidates[(size_t)(rand() % (int)candidates.size())];
}

TEST_F(ShipQueryTest, PlayerWingPickerCandidates)
{
    const int a1 = make("Kestrel", "Alpha 1", 0.0f);
    const int a2 = make("Kestrel", "Alpha 2", 50.0f);
    const int a3 = make("Kestrel", "Alpha 3", 5000.0f);
    const int b1 = make("Heron", "Beta 1", 100.0f);
    const int enemy = make("Heron", "Zeta 1", 100.0f, 1);
    set_wing(0, "Alpha", {a1, a2, a3});
    set_wing(1, "Beta", {b1});
    set_wing(2, "Zeta", {enemy});
    // Each wing is reached through a different table. Alpha and Beta count as the player's wings,
    // while Zeta is found only when team 1 is asked for.
    Starting_wings[0] = 0;
    Squadron_wings[1] = 1;
    TVT_wings[1] = 2;
    make_player(a1);

    // A persona of -1 accepts any persona, and a team of -1 means the player's own wings.
    struct pick_case {
        const char *what;
        int kind;
        float max_dist;
        int persona;
        int team;
        std::vector<int> candidates;
    };
    // For the limit of 1000 the player stands at x 0: Alpha 2 at 50 and Beta 1 at 100 stay in,
    // Alpha 3 at 5000 drops out.
    const pick_case cases[] = {
        {"any ship of the player's wings", SHIP_GET_ANY_SHIP, 0.0f, -1, -1, {a1, a2, a3, b1}},
        {"no players", SHIP_GET_NO_PLAYERS, 0.0f, -1, -1, {a2, a3, b1}},
        {"a distance of exactly 1 is no limit", SHIP_GET_NO_PLAYERS, 1.0f, -1, -1, {a2, a3, b1}},
        {"within 1000 of the player", SHIP_GET_NO_PLAYERS, 1000.0f, -1, -1, {a2, b1}},
        {"a team's own wing, whatever its team", SHIP_GET_ANY_SHIP, 0.0f, -1, 1, {enemy}},
    };
    for (const pick_case &c : cases) {
        SCOPED_TRACE(c.what);
        const int want = expected_pick(7, c.candidates);
        // expected_pick has already drawn a number, so the seed is set again to let the picker
        // draw the same one.
        srand(7);
        EXPECT_EQ(ship_random_player_wing_ship(c.kind, c.max_dist, c.persona, 0, c.team), want);
    }

    // With the fourth argument at 1 the first candidate is taken and no seed matters: of Alpha 2,
    // Alpha 3 and Beta 1 that is Alpha 2.
    EXPECT_EQ(ship_random_player_wing_ship(SHIP_GET_NO_PLAYERS, 0.0f, -1, 1, -1), a2);
    // Silenced and dying ships and other personas drop out.
    Ships[a2].flags2 |= SHIP2_NO_BUILTIN_MESSAGES;
    Ships[b1].flags |= SHIP_DYING;
    // Alpha 1 stands first in the wing and is neither silenced nor dying, so getting Alpha 3 also
    // shows that this kind leaves the player out.
    EXPECT_EQ(ship_random_player_wing_ship(SHIP_GET_UNSILENCED, 0.0f, -1, 1, -1), a3);
    Ships[a3].persona_index = 4;
    EXPECT_EQ(ship_random_player_wing_ship(SHIP_GET_UNSILENCED, 0.0f, 4, 0, -1), a3);
    EXPECT_EQ(ship_random_player_wing_ship(SHIP_GET_UNSILENCED, 0.0f, 3, 0, -1), -1);
    // A wing that is not one of the player's wings is never asked.
    Starting_wings[0] = -1;
    // Beta is still in Squadron_wings, but its only ship is dying, so no candidate is left and the
    // answer is -1.
    EXPECT_EQ(ship_random_player_wing_ship(SHIP_GET_ANY_SHIP, 0.0f, -1, 0, -1), -1);
}

TEST_F(ShipQueryTest, WingTeamAndUnflaggedPickers)
{
    const int a1 = make("Kestrel", "Alpha 1", 0.0f);
    const int a2 = make("Kestrel", "Alpha 2", 50.0f);
    // On team 0 and near the player, so only its being cargo can keep it out of the team picks
    // below.
    const int cargo = make("Coffer", "Cargo 1", 80.0f);
    const int far = make("Heron", "Heron 1", 9000.0f);
    const int enemy = make("Heron", "Zeta 1", 100.0f, 1);
    set_wing(0, "Alpha", {a1, a2});
    make_player(a1);

    // One wing: the distance is tested for anything above 0.
    std::vector<int> all = {a1, a2};
    int want = expected_pick(3, all);
    srand(3);
    EXPECT_EQ(ship_random_wing_ship(0, SHIP_GET_ANY_SHIP, 0.0f, 0), want);
    EXPECT_EQ(ship_random_wing_ship(0, SHIP_GET_NO_PLAYERS, 0.0f, 1), a2);
    // Alpha 2 is 50 away and the limit is 10, so nobody is left.
    EXPECT_EQ(ship_random_wing_ship(0, SHIP_GET_NO_PLAYERS, 10.0f, 0), -1);
    EXPECT_EQ(ship_random_wing_ship(-1, SHIP_GET_ANY_SHIP, 0.0f, 0), -1);

    // A team: no cargo, players only or never, within a distance.
    const int team0 = iff_get_mask(0);
    // The vector follows creation order, which the random pick relies on. The cargo ship is
    // missing although it shares the team.
    std::vector<int> team_ships = {a1, a2, far};
    want = expected_pick(11, team_ships);
    srand(11);
    EXPECT_EQ(ship_random_team_ship(team0, SHIP_GET_ANY_SHIP, 0.0f), want);
    // The calls from here on leave a single candidate, so they need no seed.
    EXPECT_EQ(ship_random_team_ship(team0, SHIP_GET_ONLY_PLAYERS, 0.0f), a1);
    EXPECT_EQ(ship_random_team_ship(team0, SHIP_GET_NO_PLAYERS, 1000.0f), a2);
    EXPECT_EQ(ship_random_team_ship(iff_get_mask(1), SHIP_GET_ANY_SHIP, 0.0f), enemy);
    (void)cargo;

    // Unflagged: every flag of the list drops a ship.
    Ships[a1].flags |= SHIP_DYING;
    Ships[a2].flags |= SHIP_DEPART_WARP;
    Ships[cargo].flags |= SHIP_ARRIVING_STAGE_1;
    Ships[far].flags |= SHIP_HIDDEN_FROM_SENSORS;
    // The cargo ship needed a flag of its own to drop out: unlike the team picker, this one does
    // not pass over cargo by itself.
    EXPECT_EQ(ship_random_unflagged_ship(), enemy);
    Ships[enemy].flags |= SHIP_EXPLODED;
    EXPECT_EQ(ship_random_unflagged_ship(), -1);
}

}  // namespace

namespace {

// explosion_override is the index of the first of several consecutive variables; the outer radius
// is read one past it and the damage two past it.
TEST_F(ShipQueryTest, ExplosionOverridesAreCheckedAgainstTheVariableTable)
{
    const int slot = make("Bastion", "Bastion 1");
    ship &s = Ships[slot];
    const ship_class_info &sip = Ship_classes[s.ship_class];
    // Each variable holds 1000 plus its own index, so a result tells which entry was read: an
    // override of 0 must give 1001 and 1002.
    for (int i = 0; i < MAX_SEXP_VARIABLES; i++) {
        snprintf(Sexp_variables[i].text, sizeof(Sexp_variables[i].text), "%d", 1000 + i);
    }
    struct override_case {
        int index;
        bool used;
    };
    // The third row is the last start at which the whole block still fits. One further on, the
    // block is refused as a whole, although the radius and damage entries themselves could still
    // be read.
    const override_case cases[] = {
        {-1, false},
        {0, true},
        {MAX_SEXP_VARIABLES - SHIP_EXPLOSION_OVERRIDE_COUNT, true},
        {MAX_SEXP_VARIABLES - SHIP_EXPLOSION_OVERRIDE_COUNT + 1, false},  // the last variable is past the table
        {MAX_SEXP_VARIABLES, false},
        {-7, false},
    };
    for (const override_case &c : cases) {
        SCOPED_TRACE(c.index);
        s.explosion_override = c.index;
        if (c.used) {
            EXPECT_EQ(ship_get_explosion_outer_radius(&s), 1000 + c.index + 1);
            EXPECT_EQ(ship_get_explosion_damage(&s), 1000 + c.index + 2);
        } else {
            // The functions return int, so the class's float values are cut the same way before
            // comparing.
            EXPECT_EQ(ship_get_explosion_outer_radius(&s), (int)sip.shockwave.outer_radius);
            EXPECT_EQ(ship_get_explosion_damage(&s), (int)sip.shockwave.damage);
        }
    }
    // The same bound for a shorter block: starting at the last but one entry fits, starting at the
    // last does not.
    EXPECT_TRUE(ship_override_index_valid(MAX_SEXP_VARIABLES - 2, SHIP_HULL_SHIELD_OVERRIDE_COUNT));
    EXPECT_FALSE(ship_override_index_valid(MAX_SEXP_VARIABLES - 1, SHIP_HULL_SHIELD_OVERRIDE_COUNT));
    // A variable whose text is no number gives 0.
    s.explosion_override = 10;
    // Entry 12 is the damage variable of override 10, as 10 + 2 = 12.
    SAFE_STRCPY(Sexp_variables[12].text, "lots");
    EXPECT_EQ(ship_get_explosion_damage(&s), 0);
    EXPECT_EQ(ship_get_explosion_outer_radius(nullptr), 0);
}

TEST_F(ShipQueryTest, EtaTextByDistanceAndSpeed)
{
    const int slot = make("Kestrel", "Alpha 1");
    ship &s = Ships[slot];
    object &o = obj_array[s.objnum];
    ai_info &ai = Ai_info[s.ai_index];
    waypoint_list &wpl = Waypoint_lists[0];
    // The test borrows waypoint list 0, so the number of lists is remembered and put back at the
    // end.
    const int saved_lists = Num_waypoint_lists;
    Num_waypoint_lists = 1;
    wpl.count = 3;
    ai.mode = AI_MODE_WAYPOINTS;
    ai.waypoint_list = 0;
    // Index 1 of three waypoints: the way still to go is from the ship to waypoint 1 and on to
    // waypoint 2.
    ai.waypoint_index = 1;

    struct eta_case {
        float first_leg;   // ship to the current waypoint
        float second_leg;  // current waypoint to the last
        float max_speed;
        float speed;
        int cap;
        const char *want;  // null: no text
    };
    // The time is the remaining path over a speed, for example (600 + 600) / 100 = 12 s, 900 /
    // (0.9 x 100) = 10 s and 900 / 150 = 6 s. A ship standing still gives "Unknown" although 0.9
    // of its top speed would be a usable number. Times too long for two digits of minutes stop at
    // 99:99.
    const eta_case cases[] = {
        {600.0f, 0.0f, 100.0f, 100.0f, -1, "00:06"},
        {600.0f, 600.0f, 100.0f, 100.0f, -1, "00:12"},
        {900.0f, 0.0f, 100.0f, 50.0f, -1, "00:10"},    // 0.9 x top speed beats a slower current speed
        {900.0f, 0.0f, 100.0f, 150.0f, -1, "00:06"},   // the current speed when faster
        {900.0f, 0.0f, 100.0f, 50.0f, 50, "00:18"},    // the AI's speed cap
        {0.5f, 0.0f, 100.0f, 100.0f, -1, nullptr},     // less than a unit to go
        {600.0f, 0.0f, 100.0f, 0.0f, -1, "Unknown"},   // standing still
        {600.0f, 0.0f, 100.0f, 100.0f, 0, "Unknown"},  // capped at 0
        {750000.0f, 0.0f, 100.0f, 100.0f, -1, "99:99"},  // 125 minutes
        {5400.0f, 54600.0f, 100.0f, 100.0f, -1, "10:00"},
    };
    char buf[SHIP_ETA_TEXT_LENGTH];
    for (const eta_case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.first_leg << " " << c.second_leg << " " << c.speed);
        o.pos = {0.0f, 0.0f, 0.0f};
        // Waypoint 0 lies behind the ship and is already passed; counting it would lengthen every
        // time.
        wpl.waypoints[0] = {0.0f, 0.0f, -500.0f};
        wpl.waypoints[1] = {0.0f, 0.0f, c.first_leg};
        wpl.waypoints[2] = {0.0f, 0.0f, c.first_leg + c.second_leg};
        s.current_max_speed = c.max_speed;
        o.phys_info.speed = c.speed;
        ai.waypoint_speed_cap = c.cap;
        const char *text = ship_get_eta_text(buf, &s);
        if (!c.want) {
            EXPECT_EQ(text, nullptr);
        } else {
            ASSERT_NE(text, nullptr);
            EXPECT_STREQ(text, c.want);
        }
    }
    // Only the mode changes here, so a ship that is not flying waypoints gets no text even with a
    // list still set.
    ai.mode = AI_MODE_CHASE;
    EXPECT_EQ(ship_get_eta_text(buf, &s), nullptr);
    Num_waypoint_lists = saved_lists;
}

TEST_F(ShipQueryTest, SpeedsSizesFalloffAndSecondaries)
{
    const int slot = make("Kestrel", "Alpha 1");
    ship &s = Ships[slot];
    const ship_class_info &sip = Ship_classes[s.ship_class];
    // The expected top speed is the largest of three: normal, afterburner and overclock.
    float best = sip.max_velocity.z;
    best = sip.afterburner_max_velocity.z > best ? sip.afterburner_max_velocity.z : best;
    best = sip.max_overclock_speed > best ? sip.max_overclock_speed : best;
    EXPECT_FLOAT_EQ(ship_get_max_speed(&s), best);
    ai_info &ai = Ai_info[s.ai_index];
    ai.mode = AI_MODE_WAYPOINTS;
    ai.waypoint_speed_cap = 33;
    EXPECT_FLOAT_EQ(ship_get_max_speed(&s), 33.0f);
    // The cap of 33 stays set, so the full speed coming back shows that the cap counts only in
    // waypoint mode.
    ai.mode = AI_MODE_CHASE;
    EXPECT_FLOAT_EQ(ship_get_max_speed(&s), best);
    EXPECT_TRUE(ship_has_max_speed(&s));

    const loaded_model *pm = model_get_polymodel(s.model_num);
    ASSERT_NE(pm, nullptr);
    EXPECT_FLOAT_EQ(ship_get_length(&s), pm->box_max.z - pm->box_min.z);

    const vec3d a = {0.0f, 0.0f, 0.0f};
    float out1 = -1.0f;
    float out2 = -1.0f;
    struct falloff_case {
        float dist;
        int result;
        float scale;
    };
    // Full effect up to the inner radius of 10, then a straight fall to nothing at 20: at 15 the
    // scale is (20 - 15) / (20 - 10) = 0.5. Exactly 20 is still inside, with a result of 1 and
    // zero effect; beyond it the result is -1.
    for (const falloff_case &c : {falloff_case{5.0f, 1, 1.0f}, falloff_case{10.0f, 1, 1.0f},
                                  falloff_case{15.0f, 1, 0.5f}, falloff_case{20.0f, 1, 0.0f},
                                  falloff_case{20.5f, -1, 0.0f}}) {
        const vec3d b = {c.dist, 0.0f, 0.0f};
        EXPECT_EQ(ship_distance_falloff(&a, &b, 10.0f, 20.0f, 100.0f, 8.0f, &out1, &out2), c.result) << c.dist;
        // The outputs are compared only when the point is in range; for -1 the test makes no
        // demand on them.
        if (c.result == 1) {
            EXPECT_FLOAT_EQ(out1, 100.0f * c.scale) << c.dist;
            EXPECT_FLOAT_EQ(out2, 8.0f * c.scale) << c.dist;
        }
    }

    // Secondaries: range and the loaded banks.
    ship_weapon &sw = s.weapons;
    ASSERT_GE(sw.num_secondary_banks, 2);
    sw.current_secondary_bank = 0;
    const weapon_class_info &wip = Weapon_classes[sw.secondary_bank_weapons[0]];
    // Range is speed times lifetime of the weapon in the selected bank, and it drops to 0 once
    // that bank is empty.
    EXPECT_FLOAT_EQ(ship_get_secondary_weapon_range(&s), wip.max_speed * wip.lifetime);
    sw.secondary_bank_ammo[0] = 0;
    EXPECT_FLOAT_EQ(ship_get_secondary_weapon_range(&s), 0.0f);
    int classes[MAX_SHIP_SECONDARY_BANKS];
    int banks[MAX_SHIP_SECONDARY_BANKS];
    // Loaded banks are packed to the front of the arrays: with bank 0 empty, entry 0 describes
    // bank 1. The expected count relies on all other banks being loaded.
    ASSERT_EQ(ship_get_loaded_secondary_banks(&s, classes, banks), sw.num_secondary_banks - 1);
    EXPECT_EQ(banks[0], 1);
    EXPECT_EQ(classes[0], sw.secondary_bank_weapons[1]);
    sw.current_secondary_bank = -1;
    EXPECT_FLOAT_EQ(ship_get_secondary_weapon_range(&s), 0.0f);
}

TEST_F(ShipQueryTest, ShieldFractionAtAPoint)
{
    const int slot = make("Kestrel", "Alpha 1");
    object &o = obj_array[Ships[slot].objnum];
    const float quad_max = obj_get_max_shield_quad(&o);
    ASSERT_GT(quad_max, 0.0f);
    // Quadrants get 1/4, 2/4, 3/4 and 4/4 of their maximum, so the fraction reveals which one was
    // read: quadrant 2 would give 0.75.
    for (int i = 0; i < 4; i++) {
        o.shield_quadrant[i] = 0.25f * (float)(i + 1) * quad_max;
    }
    const vec3d ahead = {0.0f, 0.0f, 100.0f};
    const int q = shield_point_quadrant(&ahead);
    // A point for which no quadrant from 0 to 3 is found is expected to fall back to quadrant 0.
    const int used = q < 0 || q > 3 ? 0 : q;
    EXPECT_FLOAT_EQ(ship_shield_fraction_at_point(&o, &ahead), 0.25f * (float)(used + 1));
    for (float &quad : o.shield_quadrant) {
        quad = 0.0f;
    }
    EXPECT_FLOAT_EQ(ship_shield_fraction_at_point(&o, &ahead), 0.0f);
    // The quadrant is filled again first, so the 0 below can come only from the no-shields flag
    // and not from an empty quadrant.
    o.shield_quadrant[used] = quad_max;
    o.flags |= OBJ_FLAG_NO_SHIELDS;
    EXPECT_FLOAT_EQ(ship_shield_fraction_at_point(&o, &ahead), 0.0f);
}

}  // namespace
