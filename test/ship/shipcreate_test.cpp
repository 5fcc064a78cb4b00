// Ship records: creation and deletion sequences, the link of a ship to its
// class (physics, subsystems, banks), per-type totals, energy transfer,
// repair, the stray check and the sounds a ship attaches.

#include "ship_fixture.h"

#include "ai/ai.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "io/timer_internal.h"
#include "object/object_internal.h"
#include "object/objectsnd.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "ship/ship_internal.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shiptest::ShipTest;

// A fighter hull of 10 x 20 x 40 with two gun banks, one missile bank, a
// shield box, a backward thruster, two engines and a sensor point. Its mass
// is given as 0 so that the class has to supply one.
const char FIGHTER_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 10 20 40\nend\n"
                             "detail hull\n"
                             "mass 0\n"
                             "special $engine01 at -2 0 -20 radius 1 properties \"$special=subsystem\"\n"
                             "special $engine02 at 2 0 -20 radius 1 properties \"$special=subsystem\"\n"
                             "special $sensors at 0 5 10 radius 1 properties \"$special=subsystem\"\n"
                             "gun_bank\n  point -3 0 10 normal 0 0 1\nend\n"
                             "gun_bank\n  point 3 0 10 normal 0 0 1\nend\n"
                             "missile_bank\n  point 0 -2 5 normal 0 0 1\nend\n"
                             "thruster_bank engine $engine01\n  point 0 0 -21 normal 0 0 -1 radius 2\nend\n"
                             "shield box 12 22 42\n";

// The class of the fighter model. The table reads keys in a fixed order:
// repair keys go before "$Flags:", the engine sound after it.
struct fighter_keys {
    // The text is pasted as it stands between the parentheses of "$Flags:", so each flag has to
    // bring its own double quotes.
    std::string flags = "\"fighter\"";
    std::string power = "2.0";
    std::string before_flags;
    std::string after_flags;
};

// Builds one class entry of the ships table. The tests' expected numbers rest on these values:
// density 2 doubles the model's mass and inertia, and with 200 hit points the subsystem
// percentages 20, 20 and 10 become 40, 40 and 20 hits. The three subsystem names match the special
// points of the fighter model, and their order here is the order in which a ship links them.
// Changing a value means reworking the tests that derive from it.
std::string fighter_class(const std::string &name, const fighter_keys &k = fighter_keys())
{
    return "$Name: " + name + "\n$TOF file: fighter.tof\n$Density: 2\n"
           "$Max Velocity: 0.0, 0.0, 60.0\n$Rotation Time: 3, 3, 3\n"
           "$Allowed PBanks: ( \"Laser A\" \"Slug Gun\" )\n"
           "$Default PBanks: ( \"Laser A\" \"Slug Gun\" )\n$PBank Capacity: ( 1, 100 )\n"
           "$Default SBanks: ( \"Missile A\" )\n$SBank Capacity: ( 40 )\n"
           "$Shields: 400\n$Power Output: " +
           k.power + "\n$Max Weapon Eng: 80\n$Hitpoints: 200\n" + k.before_flags + "$Flags: ( " + k.flags + " )\n" +
           k.after_flags +
           "$Subsystem: engine01, 20, 0.0\n$Subsystem: engine02, 20, 0.0\n$Subsystem: sensors, 10, 0.0\n";
}

// Takes the flags with their quotes, as in "\"navbuoy\"", and leaves the other keys at their
// defaults.
fighter_keys with_flags(const std::string &flags)
{
    fighter_keys k;
    k.flags = flags;
    return k;
}

// Common ground of the ship tests. A test first reads models and class entries, then creates ships
// by class name and looks at their records through the object number it got back. Nearly all the
// state is global, so SetUp puts the clock, objects, AI records and player pointers at a known
// start, and TearDown deletes whatever ships are left.
class ShipCreateTest : public ShipTest {
protected:
    void SetUp() override
    {
        ShipTest::SetUp();
        // The fixture names four AI classes; their skill values are read
        // when a ship's AI record starts.
        saved_classes_ = Ai_classes;
        // The array has no initializer, so without this the skill values read at ship creation
        // would be indeterminate.
        memset(classes_, 0, sizeof(classes_));
        Ai_classes = classes_;
        // A fixed clock makes time stamps predictable; the stray test counts its steps on from
        // this same 1000.
        timestamp_set_ticker(1000);
        obj_init();
        ai_level_init();
        // A test that sets the player object and then stops at a failed assertion never reaches
        // its own reset, so each test begins by clearing it.
        player_obj = nullptr;
        Player_ship = nullptr;
    }
    // Takes things down in reverse. Ships go first, while the AI classes and tables they were made
    // from still stand, and the base fixture goes last.
    void TearDown() override
    {
        // Walks the object array by index instead of the ship list, because each deletion unlinks
        // a node from that list.
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHIP) {
                obj_delete(i);
            }
        }
        // Drops a clock that a test may have installed, even if the test ended early, so that the
        // next one does not run on frozen time.
        timer_set_ms_source(nullptr);
        Ai_classes = saved_classes_;
        ShipTest::TearDown();
    }

    // Ai_classes points into this member during a test, so the old pointer has to be back before
    // the fixture object is destroyed.
    ai_class classes_[4];
    ai_class *saved_classes_ = nullptr;

    // Reads the fighter model and the given class entries.
    void read_fighters(const std::string &entries)
    {
        model("fighter.tof", FIGHTER_MODEL);
        read_ships(classes(entries));
    }

    // Gives the object number, not the index into Ships, or -1 when no ship could be made. Without
    // a name the ship gets one built from its class.
    int create(const char *cls, const char *name = nullptr, const vec3d &pos = {0.0f, 0.0f, 0.0f})
    {
        return ship_create(nullptr, &pos, ship_class_lookup_by_name(cls), name);
    }
    // Goes from object to ship record through the object's instance. The number must belong to a
    // live ship: -1 would index in front of the array.
    ship &ship_at(int objnum) { return Ships[obj_array[objnum].instance]; }

    // Object numbers on Ship_obj_list in list order.
    static std::vector<int> ship_list()
    {
        std::vector<int> out;
        // The list is circular and its head is a sentinel without a ship, so the walk ends on
        // coming back to the head, not on a null pointer.
        for (ship_obj *so = Ship_obj_list.next; so != &Ship_obj_list; so = so->next) {
            out.push_back(so->objnum);
        }
        return out;
    }
    static int free_subsystems()
    {
        // Counts by walking the free list itself, so a record that was unlinked and never given
        // back shows up as missing.
        int n = 0;
        for (ship_subsys *ss = Ship_subsys_free_list.next; ss != &Ship_subsys_free_list; ss = ss->next) {
            n++;
        }
        return n;
    }
};

// ------------------------------------------------------------ creation

TEST_F(ShipCreateTest, NamesFollowTheClassAndTheRecordUnlessGivenAndFree)
{
    read_fighters(fighter_class("Hawk"));
    const int a = create("Hawk");
    const int b = create("Hawk", "Alpha 1");
    const int c = create("Hawk", "alpha 1");  // taken by a live ship, whatever the case
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0);
    // The number in a built name is the index of the ship's record, not a count of the ships so
    // named. The second ship holds record 1 under its own name, so the third becomes "Hawk 2"
    // though no "Hawk 1" exists.
    EXPECT_STREQ(ship_at(a).ship_name, "Hawk 0");
    EXPECT_STREQ(ship_at(b).ship_name, "Alpha 1");
    EXPECT_STREQ(ship_at(c).ship_name, "Hawk 2");

    // A ship that left the mission keeps its name taken.
    SAFE_STRCPY(Exited_ships[0].ship_name, "Gone");
    Num_exited_ships = 1;
    // The refused name falls back to the built one, and this is the fourth ship, in record 3.
    EXPECT_STREQ(ship_at(create("Hawk", "Gone")).ship_name, "Hawk 3");
    EXPECT_STREQ(ship_at(create("Hawk", "Free")).ship_name, "Free");
}

TEST_F(ShipCreateTest, LongNamesAreCutSoTheIndexFits)
{
    const std::string long_class = "Abcdefghijklmnopqrstuvwxyz01234";  // 31 characters
    read_fighters(fighter_class(long_class));
    // Eleven ships take the index from 0 to 10, so the last one needs room for two digits.
    for (int i = 0; i < 11; i++) {
        ASSERT_GE(create(long_class.c_str()), 0);
    }
    // The class part gives way to the index: 29 characters plus " 0" make 31, and in the next
    // check 28 characters plus " 10" make 31 again.
    EXPECT_STREQ(Ships[0].ship_name, "Abcdefghijklmnopqrstuvwxyz012 0");
    EXPECT_STREQ(Ships[10].ship_name, "Abcdefghijklmnopqrstuvwxyz01 10");

    // A given name longer than the record is compared as stored.
    const std::string given(40, 'Q');
    const int first = create(long_class.c_str(), given.c_str());
    // The added R is character 41 and falls away when the name is cut to 31. Both names are then
    // the same 31 Qs, so this ship counts as having a taken name and gets the built one with its
    // index 12.
    const int second = create(long_class.c_str(), (given + "R").c_str());
    EXPECT_EQ(std::string(ship_at(first).ship_name), std::string(31, 'Q'));
    EXPECT_STREQ(ship_at(second).ship_name, "Abcdefghijklmnopqrstuvwxyz01 12");
}

TEST_F(ShipCreateTest, DeletionFreesTheRecordAndKeepsCreationOrder)
{
    read_fighters(fighter_class("Hawk"));
    const int a = create("Hawk");
    const int b = create("Hawk");
    const int c = create("Hawk");
    EXPECT_EQ(ship_list(), (std::vector<int>{a, b, c}));
    // Both indexes are noted before the deletion, since afterwards the object number no longer
    // stands for this ship.
    const int b_ai = ship_at(b).ai_index;
    const int b_ship = obj_array[b].instance;

    obj_delete(b);
    // A value of -1 in these fields is what marks a record as free; creation looks for the same
    // mark in the ship and AI records.
    EXPECT_EQ(Ships[b_ship].objnum, -1);
    EXPECT_EQ(Ships[b_ship].ship_list_index, -1);
    EXPECT_EQ(Ai_info[b_ai].ship_index, -1);
    EXPECT_EQ(ship_list(), (std::vector<int>{a, c}));

    // The freed record is the first free one again; the new ship joins the
    // end of the list.
    const int d = create("Hawk");
    EXPECT_EQ(obj_array[d].instance, b_ship);
    EXPECT_EQ(ship_list(), (std::vector<int>{a, c, d}));
}

TEST_F(ShipCreateTest, ShipsMadeInOneMillisecondGetDistinctCreateTimes)
{
    read_fighters(fighter_class("Hawk"));
    // The clock stands still at 5000 for the whole test, so the three ships cannot get different
    // times from it. Each later ship has to go one past the one before: 5000, 5001, 5002.
    timer_set_ms_source([]() -> uint32_t { return 5000; });
    timer_init();
    const int a = create("Hawk");
    const int b = create("Hawk");
    const int c = create("Hawk");
    EXPECT_EQ(ship_at(a).create_time, 5000);
    EXPECT_EQ(ship_at(b).create_time, 5001);
    EXPECT_EQ(ship_at(c).create_time, 5002);
    timer_close();
}

TEST_F(ShipCreateTest, SubsystemsComeFromThePoolAndGoBack)
{
    read_fighters(fighter_class("Hawk"));
    // The later checks subtract from a full pool, so the test first makes sure that nothing is
    // missing at the start.
    EXPECT_EQ(free_subsystems(), MAX_SHIP_SUBSYS_POOL);
    const int a = create("Hawk");
    const int b = create("Hawk");
    // Two ships with three subsystems each hold six records.
    EXPECT_EQ(free_subsystems(), MAX_SHIP_SUBSYS_POOL - 6);
    // The first ship took the first three records of the pool, in order.
    const ship &first = ship_at(a);
    EXPECT_EQ(first.subsys_list.next, &Ship_subsys_pool[0]);
    EXPECT_EQ(first.subsys_list.next->next, &Ship_subsys_pool[1]);
    // The ship's list is circular as well, so the head's prev is its last subsystem.
    EXPECT_EQ(first.subsys_list.prev, &Ship_subsys_pool[2]);

    obj_delete(a);
    EXPECT_EQ(free_subsystems(), MAX_SHIP_SUBSYS_POOL - 3);
    // Given back at the tail: the next ship takes the untouched records first.
    const int c = create("Hawk");
    // Records 0 to 5 went to the first two ships, and 0 to 2 came back behind the untouched ones.
    // The head of the free list is therefore record 6, not record 0.
    EXPECT_EQ(ship_at(c).subsys_list.next, &Ship_subsys_pool[6]);
    obj_delete(b);
    obj_delete(c);
    EXPECT_EQ(free_subsystems(), MAX_SHIP_SUBSYS_POOL);
}

TEST_F(ShipCreateTest, AnEmptySubsystemPoolEndsTheProgramNamingTheLimit)
{
    model("fighter.tof", FIGHTER_MODEL);
    table("ships.tbl", classes(fighter_class("Hawk")));
    // Running out of records ends the process, so this runs in a child and the test judges it by
    // exit status and error text. The child does the whole start-up itself, from the tables to the
    // object and AI levels.
    const testutil::ChildResult r = testutil::run_in_child([&] {
        start();
        model_init();
        weapon_init();
        ship_init_tables();
        timestamp_set_ticker(1000);
        obj_init();
        ai_level_init();
        // Two records left: a ship of three subsystems cannot be linked.
        int left = MAX_SHIP_SUBSYS_POOL;
        // Unlinks records from the head without putting them on any other list. Nothing gives them
        // back, which is fine in a child that is about to end.
        while (left > 2) {
            ship_subsys *ss = Ship_subsys_free_list.next;
            ss->prev->next = ss->next;
            ss->next->prev = ss->prev;
            left--;
        }
        ship_create(nullptr, &vmd_zero_vector, 0, nullptr);
    });
    EXPECT_NE(r.exit_status, 0);
    EXPECT_NE(r.err.find("2100"), std::string::npos) << r.err;
}

TEST_F(ShipCreateTest, NavbuoysDoNotCollide)
{
    read_fighters(fighter_class("Hawk") + fighter_class("Buoy", with_flags("\"navbuoy\"")));
    EXPECT_EQ(obj_array[create("Hawk")].flags & 0x7u, 7u);
    // 7 and 5 differ in the bit of value 2 alone: the buoy lacks that flag and keeps the other
    // two.
    EXPECT_EQ(obj_array[create("Buoy")].flags & 0x7u, 5u);
}

TEST_F(ShipCreateTest, NoFreeAiRecordCreatesNothing)
{
    read_fighters(fighter_class("Hawk"));
    // Any value other than -1 makes an AI record look taken, so the search for a free one fails
    // without having to create that many ships.
    for (int i = 0; i < MAX_AI_INFO; i++) {
        Ai_info[i].ship_index = 1000;
    }
    // Compared after the refused creation. Together with the checks on the record, the subsystem
    // pool and the ship list, it shows that a refusal leaves no half-made ship behind.
    const int before = obj_count;
    EXPECT_EQ(create("Hawk"), -1);
    EXPECT_EQ(Ships[0].objnum, -1);
    EXPECT_EQ(obj_count, before);
    EXPECT_EQ(free_subsystems(), MAX_SHIP_SUBSYS_POOL);
    EXPECT_TRUE(ship_list().empty());
    for (int i = 0; i < MAX_AI_INFO; i++) {
        Ai_info[i].ship_index = -1;
    }
    // With the AI records free again creation succeeds, so the refusal has not blocked anything
    // for later ships.
    EXPECT_GE(create("Hawk"), 0);
}

TEST_F(ShipCreateTest, NoFreeRecordGivesMinusOne)
{
    read_fighters(fighter_class("Hawk"));
    // Marks every ship record as taken by an object number that stands for no ship. The marks have
    // to be cleared again at the end, since no deletion would undo them.
    for (int i = 0; i < MAX_SHIPS; i++) {
        Ships[i].objnum = 999;
    }
    EXPECT_EQ(create("Hawk"), -1);
    for (int i = 0; i < MAX_SHIPS; i++) {
        Ships[i].objnum = -1;
    }
}

TEST_F(ShipCreateTest, RecordStartsFromItsClass)
{
    read_fighters(fighter_class("Hawk"));
    const int objnum = create("Hawk");
    const ship &s = ship_at(objnum);
    const object &o = obj_array[objnum];
    EXPECT_FLOAT_EQ(o.hull_strength, 200.0f);
    EXPECT_FLOAT_EQ(s.ship_max_hull_strength, 200.0f);
    EXPECT_FLOAT_EQ(obj_get_shield_strength(&o), 400.0f);
    EXPECT_TRUE(s.flags & SHIP_ENGINES_ON);
    // These fields start at 255 or -1, so a record that was merely zeroed would not pass here.
    EXPECT_EQ(s.fighter_beam_bank, 255);
    EXPECT_EQ(s.fighter_beam_handle, -1);
    EXPECT_EQ(s.wing_status_wing, 255);
    EXPECT_FLOAT_EQ(s.tag_left, -1.0f);
    EXPECT_EQ(s.damage_attacker_sig[31], -1);
    EXPECT_EQ(s.weapons.current_primary_bank, 0);
    EXPECT_EQ(s.weapons.current_secondary_bank, 0);
    // One integrity per shield triangle, one flag per glow bank.
    const loaded_model *pm = model_get_polymodel(s.model_num);
    // The check on the last triangle below indexes with this count minus one, which would be -1
    // for a model without a shield.
    ASSERT_GT(pm->shield_face_count, 0);
    ASSERT_NE(s.shield_integrity, nullptr);
    EXPECT_FLOAT_EQ(s.shield_integrity[pm->shield_face_count - 1], 1.0f);
}

// ------------------------------------------------------------- linking

TEST_F(ShipCreateTest, MasslessModelGetsOneFromItsBox)
{
    read_fighters(fighter_class("Hawk"));
    const int objnum = create("Hawk");
    // 10 x 20 x 40 = 8000; 8000^(2/3) x 4.65 = 1860, stored in the model;
    // the object weighs that times the class density.
    const loaded_model *pm = model_get_polymodel(ship_at(objnum).model_num);
    EXPECT_NEAR(pm->mass, 1860.0f, 0.1f);
    EXPECT_NEAR(obj_array[objnum].phys_info.mass, 3720.0f, 0.2f);
    EXPECT_TRUE(warnings.contains("Hawk (fighter.tof) has no mass! setting to 1860"));

    // The next ship of the model finds the mass and warns no more.
    warnings.clear();
    // The mass was written into the model, which the ships share, and not just into the first
    // ship's object.
    create("Hawk");
    EXPECT_FALSE(warnings.contains("has no mass"));
}

TEST_F(ShipCreateTest, InertiaIsScaledByDensityAndSlideFollowsTheClass)
{
    model("fighter.tof", std::string(FIGHTER_MODEL) + "inertia 1 0 0 0 2 0 0 0 3\n");
    read_ships(classes(fighter_class("Hawk") + "$Name: Slider\n$TOF file: fighter.tof\n$Density: 3\n"
                                               "$Max Velocity: 5.0, 0.0, 60.0\n"));
    const object &hawk = obj_array[create("Hawk")];
    // The model's diagonal of 1, 2 and 3 times the density 2 gives 2, 4 and 6. The Slider class
    // uses the same model with density 3, so its last entry becomes 3 x 3 = 9.
    EXPECT_FLOAT_EQ(hawk.phys_info.I_body_inv.rvec.x, 2.0f);
    EXPECT_FLOAT_EQ(hawk.phys_info.I_body_inv.uvec.y, 4.0f);
    EXPECT_FLOAT_EQ(hawk.phys_info.I_body_inv.fvec.z, 6.0f);
    EXPECT_TRUE(hawk.phys_info.flags & PF_ACCELERATES);
    // Sliding depends on the sideways part of "$Max Velocity:". Hawk has 0 there and Slider 5,
    // while both have 60 forward.
    EXPECT_FALSE(hawk.phys_info.flags & PF_SLIDE_ENABLED);
    EXPECT_FLOAT_EQ(hawk.phys_info.max_vel.z, 60.0f);

    const object &slider = obj_array[create("Slider")];
    EXPECT_FLOAT_EQ(slider.phys_info.I_body_inv.fvec.z, 9.0f);
    EXPECT_TRUE(slider.phys_info.flags & PF_SLIDE_ENABLED);
}

TEST_F(ShipCreateTest, SubsystemInstancesStartFromTheirDefinitions)
{
    read_fighters(fighter_class("Hawk"));
    ship_class_info &hawk = sc("Hawk");
    // The definitions belong to the class and are changed before the ship exists, because creation
    // builds the instances from them. Index 0 is engine01, 1 is engine02 and 2 is the sensors, in
    // table order.
    hawk.subsystems[2].flags |= MSS_UNTARGETABLE;
    hawk.subsystems[2].awacs_intensity = 0.5f;
    // Turret banks pack the weapons that are not -1 from slot 0 on.
    hawk.subsystems[1].primary_banks[0] = -1;
    hawk.subsystems[1].primary_banks[1] = weapon("Laser A");
    hawk.subsystems[1].primary_banks[2] = weapon("Laser B");
    // The capacity has to travel with its weapon. Bank 0 is empty, so the weapon in bank 1 moves
    // to slot 0 and its 7 must arrive there too.
    hawk.subsystems[1].primary_bank_capacity[1] = 7;
    const ship &s = ship_at(create("Hawk"));

    const ship_subsys *e1 = s.subsys_list.next;
    const ship_subsys *e2 = e1->next;
    const ship_subsys *sensors = e2->next;
    // Reaching the head again after the third node proves that there are exactly three subsystems.
    EXPECT_EQ(sensors->next, &s.subsys_list);
    EXPECT_FLOAT_EQ(e1->max_hits, 40.0f);  // 20% of 200 hit points
    EXPECT_FLOAT_EQ(e1->current_hits, 40.0f);
    EXPECT_EQ(e1->flags, 0);
    EXPECT_EQ(sensors->flags, SSF_UNTARGETABLE);
    EXPECT_EQ(e1->turret_enemy_objnum, -1);
    // The target order starts with each entry holding its own index.
    EXPECT_EQ(e1->turret_target_order[2], 2);
    EXPECT_EQ(e1->turret_swarm_index, -1);
    EXPECT_EQ(e1->weapons.num_primary_banks, 0);
    EXPECT_EQ(e2->weapons.num_primary_banks, 2);
    EXPECT_EQ(e2->weapons.primary_bank_weapons[0], weapon("Laser A"));
    EXPECT_EQ(e2->weapons.primary_bank_weapons[1], weapon("Laser B"));
    EXPECT_EQ(e2->weapons.primary_bank_capacity[0], 7);
    // A turret starts with no bank chosen, unlike the ship itself, whose current primary bank
    // starts at 0.
    EXPECT_EQ(e2->weapons.current_primary_bank, -1);
    // The test sets the intensity alone and never this flag, so the flag shows that a nonzero
    // intensity marks the class definition.
    EXPECT_TRUE(hawk.subsystems[2].flags & MSS_AWACS);
    EXPECT_FLOAT_EQ(sensors->awacs_intensity, 0.5f);
    // The next fire check lies 1 to 500 ms ahead.
    const int wait = e1->turret_next_fire_check - timestamp_now();
    // The wait differs from ship to ship, so only its range can be checked.
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 500);
}

TEST_F(ShipCreateTest, UnboundDefinitionsAreSkippedWithAWarning)
{
    // The model has no point called nowhere, so this fourth definition cannot be bound, and the
    // ship ends up with the usual three.
    read_fighters(fighter_class("Hawk") + "$Subsystem: nowhere, 10, 0.0\n");
    const ship &s = ship_at(create("Hawk"));
    int count = 0;
    for (const ship_subsys *ss = s.subsys_list.next; ss != &s.subsys_list; ss = ss->next) {
        count++;
    }
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(warnings.contains("Invalid subobj_num or model_num in subsystem 'nowhere' on ship type 'Hawk'"));
}

TEST_F(ShipCreateTest, TypeTotalsAndTheDisabledFlag)
{
    read_fighters(fighter_class("Hawk"));
    ship &s = ship_at(create("Hawk"));
    EXPECT_EQ(s.subsys_info[SUBSYSTEM_ENGINE].num, 2);
    // Two engines of 40 hits each. The sensors in the next check have 10% of 200, which is 20.
    EXPECT_FLOAT_EQ(s.subsys_info[SUBSYSTEM_ENGINE].total_hits, 80.0f);
    EXPECT_FLOAT_EQ(s.subsys_info[SUBSYSTEM_SENSORS].current_hits, 20.0f);
    EXPECT_FALSE(s.flags & SHIP_DISABLED);

    ship_subsys *e1 = s.subsys_list.next;
    e1->current_hits = 0.0f;
    // Writing to a subsystem's hits does not touch the per-type totals. Without this call the flag
    // and the strength would still describe the undamaged ship.
    ship_recalc_subsys_totals(&s);
    EXPECT_FALSE(s.flags & SHIP_DISABLED);
    // A dead engine still counts as 0.15 while another one works, so the mean is 1.15 / 2 = 0.575.
    // Once both are dead the floor no longer applies: the type's strength is 0 and the ship is
    // disabled.
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(&s, SUBSYSTEM_ENGINE), (0.15f + 1.0f) / 2.0f);
    e1->next->current_hits = 0.0f;
    ship_recalc_subsys_totals(&s);
    EXPECT_TRUE(s.flags & SHIP_DISABLED);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(&s, SUBSYSTEM_ENGINE), 0.0f);
    // A type the ship lacks counts as whole.
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(&s, SUBSYSTEM_TURRET), 1.0f);
}

// ------------------------------------------------------------ weapon banks

TEST_F(ShipCreateTest, BanksAreFittedToTheModel)
{
    // Each class disagrees with the same model, which has two gun banks and one missile bank.
    // Whether the table names too few banks or too many, the model's counts win.
    struct bank_case {
        const char *name;
        std::string keys;
        int primaries, secondaries;
        const char *warning;
    };
    const std::vector<bank_case> cases = {
        {"Fewer", "$Default PBanks: ( \"Laser B\" )\n$PBank Capacity: ( 1 )\n", 2, 1,
         "There are 2 primary banks in the model file,\nbut only 1 primary banks in ships.tbl for Fewer\n"},
        {"More", "$Default SBanks: ( \"Missile A\" \"Missile B\" \"Missile B\" )\n$SBank Capacity: ( 9, 9, 9 )\n", 2, 1,
         "There are 3 secondary banks in ships.tbl for More,\n but only 1 secondary banks in the model.\n"},
        {"NoMissiles", "$Default SBanks: ( )\n$SBank Capacity: ( )\n", 2, 1,
         "There are 1 secondary banks in model,\nbut only 0 secondary banks in ships.tbl for NoMissiles\n"},
    };
    std::string entries;
    for (const bank_case &c : cases) {
        // These entries are written without the usual helper, so that keys a case leaves out are
        // really absent from the table.
        entries += "$Name: " + std::string(c.name) + "\n$TOF file: fighter.tof\n" + c.keys;
    }
    read_fighters(entries);
    for (const bank_case &c : cases) {
        SCOPED_TRACE(c.name);
        const ship &s = ship_at(create(c.name));
        EXPECT_EQ(s.weapons.num_primary_banks, c.primaries);
        EXPECT_EQ(s.weapons.num_secondary_banks, c.secondaries);
        // The fitted count is written back to the class as well, which is why a second ship of the
        // class finds nothing left to warn about.
        EXPECT_EQ(sc(c.name).primary_bank_count, c.primaries);
        EXPECT_EQ(sc(c.name).secondary_bank_count, c.secondaries);
        EXPECT_EQ(warnings.count(c.warning), 1) << warnings.joined();
    }
    // The filled-in banks name weapons this table lacks: no weapon.
    const ship &fewer = Ships[0];
    // Fewer was the first class created, so its ship holds record 0.
    EXPECT_EQ(fewer.weapons.primary_bank_weapons[0], weapon("Laser B"));
    EXPECT_EQ(fewer.weapons.primary_bank_weapons[1], -1);
    // The class was fitted once: later ships warn no more.
    warnings.clear();
    create("Fewer");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(ShipCreateTest, ModelsWithMoreBanksThanTheRecordHoldsAreCut)
{
    model("many.tof", "version 2117\nsubmodel hull\n  box 2 2 2\nend\ndetail hull\n"
                      "gun_bank\n point 0 0 1 normal 0 0 1\nend\ngun_bank\n point 0 0 1 normal 0 0 1\nend\n"
                      "gun_bank\n point 0 0 1 normal 0 0 1\nend\ngun_bank\n point 0 0 1 normal 0 0 1\nend\n");
    read_ships(classes("$Name: Many\n$TOF file: many.tof\n$Default PBanks: ( \"Laser A\" \"Laser A\" \"Laser A\" )\n"));
    const ship &s = Ships[obj_array[ship_create(nullptr, &vmd_zero_vector, ship_class_lookup_by_name("Many"))].instance];
    // The record holds three primary banks, so the model's fourth is dropped. The table names
    // exactly three, which leaves the cut as the reason for the warning.
    EXPECT_EQ(s.weapons.num_primary_banks, 3);
    EXPECT_EQ(sc("Many").primary_bank_count, 3);
    EXPECT_TRUE(warnings.contains("Model many.tof has 4 gun banks; Many uses the first 3")) << warnings.joined();
}

TEST_F(ShipCreateTest, FullLoadOfABank)
{
    read_fighters(fighter_class("Hawk"));
    // The full load is the capacity divided by the weapon's cargo size. The last argument tells a
    // secondary bank, where the fraction is dropped, from a primary one, where 0.5 is added first.
    // Thus 1 / 0.4 = 2.5 gives 3 rounds in a gun bank but 2 in a missile bank.
    struct load_case {
        const char *weapon;
        float cargo_size;
        int capacity;
        int secondary;
        int expected;
    };
    const std::vector<load_case> cases = {
        {"Slug Gun", 0.3f, 100, 0, 333},   // ballistic: 333.3 + 0.5, truncated
        {"Slug Gun", 0.4f, 1, 0, 3},       // 2.5 + 0.5
        {"Missile A", 3.0f, 40, 1, 13},    // secondary: truncated, no rounding
        {"Missile A", 0.4f, 1, 1, 2},      // 2.5 truncated
        {"Laser A", 1.0f, 100, 0, 0},      // an energy weapon holds no rounds
        {"Missile A", 0.0f, 40, 1, 0},     // no cargo size: nothing, no division
    };
    for (const load_case &c : cases) {
        SCOPED_TRACE(std::string(c.weapon) + " " + std::to_string(c.cargo_size));
        // This changes the weapon table that all ships share. The last case leaves Missile A
        // without a cargo size, so both sizes are set again before the ship is created below.
        Weapon_classes[weapon(c.weapon)].cargo_size = c.cargo_size;
        EXPECT_EQ(ship_bank_full_load(weapon(c.weapon), c.capacity, c.secondary), c.expected);
    }
    EXPECT_EQ(ship_bank_full_load(-1, 10, 1), 0);
    // The first index past the end of the weapon table, like -1, gives an empty bank and must not
    // be looked up.
    EXPECT_EQ(ship_bank_full_load(MAX_WEAPON_TYPES, 10, 1), 0);

    // A created ship loads its banks the same way.
    Weapon_classes[weapon("Slug Gun")].cargo_size = 0.3f;
    Weapon_classes[weapon("Missile A")].cargo_size = 3.0f;
    const ship &s = ship_at(create("Hawk"));
    ASSERT_EQ(s.weapons.primary_bank_weapons[1], weapon("Slug Gun"));
    // Bank 0 carries the laser. It has a capacity of 1 in the table, yet as an energy weapon it
    // gets no rounds.
    EXPECT_EQ(s.weapons.primary_bank_ammo[0], 0);
    EXPECT_EQ(s.weapons.primary_bank_ammo[1], 333);
    EXPECT_EQ(s.weapons.primary_bank_start_ammo[1], 333);
    EXPECT_EQ(s.weapons.secondary_bank_ammo[0], 13);
    EXPECT_EQ(s.weapons.secondary_bank_capacity[0], 40);
}

// --------------------------------------------------------- detail levels

TEST_F(ShipCreateTest, ModelsWithMoreDetailLevelsThanTheClassDrawWithZeroDistances)
{
    std::string desc = "version 2117\n";
    for (int i = 0; i < 7; i++) {
        desc += "submodel d" + std::to_string(i) + "\n  box 2 2 2\nend\n";
    }
    desc += "detail d0 d1 d2 d3 d4 d5 d6\n";
    model("deep.tof", desc);
    // Both classes use the one seven-level model but give two and five distances, so each of them
    // falls short of it.
    read_ships(classes("$Name: Deep\n$TOF file: deep.tof\n$Detail distance: ( 0 100 )\n"
                       "$Name: Shallow\n$TOF file: deep.tof\n$Detail distance: ( 0 100 200 300 400 )\n"));
    const ship &deep = Ships[obj_array[ship_create(nullptr, &vmd_zero_vector, ship_class_lookup_by_name("Deep"))].instance];
    const loaded_model *pm = model_get_polymodel(deep.model_num);
    ASSERT_EQ(pm->detail_level_count, 7);
    for (int i = 0; i < 7; i++) {
        // Even level 1 is 0, though the class gave 100 for it: on a mismatch none of the given
        // distances is used.
        EXPECT_FLOAT_EQ(pm->detail_distances[i], 0.0f) << i;
    }
    EXPECT_TRUE(warnings.contains("For ship 'Deep', detail level\nmismatch (TOF needs 7)"));
    // The class's five distances are all it has; the model's last two get 0.
    ship_create(nullptr, &vmd_zero_vector, ship_class_lookup_by_name("Shallow"));
    // The table gave 400 for this entry. After creation the class's own distance reads 0 too, not
    // just the model's.
    EXPECT_EQ(sc("Shallow").detail_distances[4], 0);
    EXPECT_FLOAT_EQ(pm->detail_distances[6], 0.0f);
}

// ----------------------------------------------------------- type counts

TEST_F(ShipCreateTest, TypeCountsGrowOnDemand)
{
    read_fighters(fighter_class("Hawk") + "$Name: Plain\n$TOF file: fighter.tof\n");
    Ship_type_counts.clear();
    const int fighter_type = sc("Hawk").ship_type;
    // A type of at least 1 guarantees that there are lower entries whose zero start the loop below
    // can check.
    ASSERT_GE(fighter_type, 1);
    ship_type_counts_add_killed(ship_class_lookup_by_name("Hawk"));
    // The list started empty and grows just far enough for the type's index to be valid, which is
    // the index plus one.
    ASSERT_EQ((int)Ship_type_counts.size(), fighter_type + 1);
    for (int i = 0; i < fighter_type; i++) {
        EXPECT_EQ(Ship_type_counts[i].total, 0);
        EXPECT_EQ(Ship_type_counts[i].killed, 0);
    }
    EXPECT_EQ(Ship_type_counts[fighter_type].killed, 1);
    ship_type_counts_add_total(ship_class_lookup_by_name("Hawk"), 3);
    EXPECT_EQ(Ship_type_counts[fighter_type].total, 3);

    // A class without a type changes nothing.
    sc("Plain").ship_type = -1;
    ship_type_counts_add_total(ship_class_lookup_by_name("Plain"), 5);
    ship_type_counts_add_killed(ship_class_lookup_by_name("Plain"));
    EXPECT_EQ((int)Ship_type_counts.size(), fighter_type + 1);
    EXPECT_EQ(Ship_type_counts[fighter_type].total, 3);
}

// ------------------------------------------------------- energy and repair

TEST_F(ShipCreateTest, EnergyTransferMovesAFramesShare)
{
    read_fighters(fighter_class("Hawk"));
    const int objnum = create("Hawk");
    ship &s = ship_at(objnum);
    object *o = &obj_array[objnum];
    // Shields 400, weapons 80: one second moves 16 shield and 3.2 weapon units.
    struct transfer_case {
        // The last member is a change relative to the 40 units of weapon energy set before each
        // call; the other values are absolute.
        float shield_pool, weapon_pool;
        float shields_before;
        float shield_pool_after, shields_after;
        float weapon_pool_after, energy_change;
    };
    // A second moves 4% of the maximum: 16 of 400 and 3.2 of 80. In the second case the shield
    // pool goes from 50 to 34 and the shields from 100 to 116. In the third, 16 leave the shields
    // though the pool asked for 10, so the pool ends at -10 + 16 = 6. The two signs follow
    // different rules, so each needs a small and a large pool.
    const std::vector<transfer_case> cases = {
        {10.0f, 2.0f, 100.0f, 0.0f, 110.0f, 0.0f, 2.0f},        // pools smaller than a frame: all moved
        {50.0f, 5.0f, 100.0f, 34.0f, 116.0f, 1.8f, 3.2f},       // larger: a frame's rate
        {-10.0f, -2.0f, 100.0f, 6.0f, 84.0f, 1.2f, -3.2f},      // negative and small: a full frame, pool overshoots
        {-50.0f, -5.0f, 100.0f, 0.0f, 50.0f, 0.0f, -5.0f},      // negative and large: the whole pool at once
    };
    for (const transfer_case &c : cases) {
        SCOPED_TRACE(c.shield_pool);
        // The call changes the pools, the shields and the energy, so each case sets all four anew.
        s.target_shield_transfer = c.shield_pool;
        s.target_weapon_transfer = c.weapon_pool;
        obj_set_shield_strength(o, c.shields_before);
        s.weapon_energy = 40.0f;
        ship_do_energy_transfer(&s, o, 1.0f);
        EXPECT_NEAR(s.target_shield_transfer, c.shield_pool_after, 1e-4f);
        EXPECT_NEAR(obj_get_shield_strength(o), c.shields_after, 1e-3f);
        EXPECT_NEAR(s.target_weapon_transfer, c.weapon_pool_after, 1e-4f);
        EXPECT_NEAR(s.weapon_energy, 40.0f + c.energy_change, 1e-4f);
    }
    // A dying ship moves nothing.
    s.flags |= SHIP_DYING;
    s.target_shield_transfer = 10.0f;
    // A pool of 10 was emptied by the same call in the first case, so finding it unchanged here is
    // due to the dying flag.
    ship_do_energy_transfer(&s, o, 1.0f);
    EXPECT_FLOAT_EQ(s.target_shield_transfer, 10.0f);
}

TEST_F(ShipCreateTest, RepairRulesFollowTheClass)
{
    struct repair_case {
        const char *name;
        fighter_keys keys;
        float hull_after, subsys_after;
    };
    fighter_keys cruiser = with_flags("\"cruiser\"");
    // Worked from 200 hit points and an engine of 40: 10% takes the hull from 100 to 120, and 5%
    // takes the engine from 20 to 22. Without the keys a small ship's engine gains 1%, or 0.4, and
    // its hull nothing.
    fighter_keys mender;
    // The table gives percent per second.
    mender.before_flags = "$Hull Repair Rate: 10\n$Subsystem Repair Rate: 5\n";
    fighter_keys capped;
    // A whole second at this rate would add 200 to a hull of 100, so the result shows the limit at
    // the maximum of 200.
    capped.before_flags = "$Hull Repair Rate: 100\n";
    fighter_keys unpowered;
    // This is still a fighter, which would repair its subsystems by default, so the unchanged hits
    // come from the missing power.
    unpowered.power = "0";
    const std::vector<repair_case> cases = {
        {"Fighter", fighter_keys(), 100.0f, 20.4f},  // small ship: 0.01 of the maximum per second
        {"Cruiser", cruiser, 100.0f, 20.0f},         // other classes: none
        {"Mender", mender, 120.0f, 22.0f},
        {"Capped", capped, 200.0f, 20.4f},           // never past the maximum
        {"Unpowered", unpowered, 100.0f, 20.0f},
    };
    std::string entries;
    for (const repair_case &c : cases) {
        entries += fighter_class(c.name, c.keys);
    }
    read_fighters(entries);
    for (const repair_case &c : cases) {
        SCOPED_TRACE(c.name);
        const int objnum = create(c.name);
        ship &s = ship_at(objnum);
        obj_array[objnum].hull_strength = 100.0f;
        ship_subsys *e1 = s.subsys_list.next;
        e1->current_hits = 20.0f;  // of 40
        // The engine's hits were set by hand, so the ship's totals have to be brought in line
        // before the repair runs.
        ship_recalc_subsys_totals(&s);
        // A frame of one second, so the rates per second can be read straight off the results.
        ship_process_post(&obj_array[objnum], 1.0f);
        EXPECT_NEAR(obj_array[objnum].hull_strength, c.hull_after, 1e-3f);
        EXPECT_NEAR(e1->current_hits, c.subsys_after, 1e-3f);
    }
}

// ------------------------------------------------------------ stray check

TEST_F(ShipCreateTest, StrayingPlayersAreWarnedThenDestroyed)
{
    read_fighters(fighter_class("Hawk"));
    const int objnum = create("Hawk");
    player pl{};
    pl.objnum = objnum;
    player_obj = &obj_array[objnum];
    // Far enough out for the timed warnings, but short of the second boundary, beyond which the
    // final warning comes at once.
    obj_array[objnum].pos = {0.0f, 0.0f, 710000.0f};
    // The state machine runs, as in a flight: the death is announced to it.
    gameseq_init();

    // The advance is relative to the step before; the count and the flags are what the player
    // record must show after the check.
    struct step {
        int advance_ms;
        int count;
        bool warned, final_warning, destroyed;
    };
    // Three warnings 10 s apart, the fourth count is the final warning, 5 s
    // later the ship is destroyed.
    const std::vector<step> steps = {
        {0, 1, false, false, false},     {5000, 1, false, false, false}, {5000, 2, false, false, false},
        {10000, 3, false, false, false}, {10000, 4, true, true, false},  {4000, 4, true, true, false},
        {1000, 5, true, true, true},  // the stamp passed: one more count, then the end
    };
    int t = 1000;
    for (size_t i = 0; i < steps.size(); i++) {
        SCOPED_TRACE(i);
        t += steps[i].advance_ms;
        timestamp_set_ticker(t);
        player_check_stray(&pl, -1);
        EXPECT_EQ(pl.stray_warning_count, steps[i].count);
        EXPECT_EQ((pl.flags & PLAYER_FLAG_STRAY_WARNED) != 0, steps[i].warned);
        EXPECT_EQ((pl.flags & PLAYER_FLAG_STRAY_FINAL_WARNING) != 0, steps[i].final_warning);
        EXPECT_EQ((pl.flags & PLAYER_FLAG_STRAY_DESTROYED) != 0, steps[i].destroyed);
    }
    // The death must have queued one event and no more, though the check ran seven times.
    EXPECT_EQ(gameseq_get_pending_event_count(), 1);
    // The death's event is not the next test's.
    gameseq_init();
    player_obj = nullptr;
}

TEST_F(ShipCreateTest, ComingBackBeforeTheFinalWarningResetsTheCount)
{
    read_fighters(fighter_class("Hawk"));
    const int objnum = create("Hawk");
    player pl{};
    player_obj = &obj_array[objnum];
    obj_array[objnum].pos = {0.0f, 0.0f, 760000.0f};
    // Beyond the second boundary the final warning comes at once.
    player_check_stray(&pl, -1);
    EXPECT_EQ(pl.stray_warning_count, 1);
    EXPECT_TRUE(pl.flags & PLAYER_FLAG_STRAY_FINAL_WARNING);

    // A fresh record, because the first player already carries the final warning and this part is
    // about coming back before it.
    player other{};
    other.flags = PLAYER_FLAG_STRAY_WARNED;
    other.stray_warning_count = 3;
    obj_array[objnum].pos = {0.0f, 0.0f, 1000.0f};
    player_check_stray(&other, -1);
    // The count goes back to 1, not to 0, and the warned flag is cleared with it.
    EXPECT_EQ(other.stray_warning_count, 1);
    EXPECT_FALSE(other.flags & PLAYER_FLAG_STRAY_WARNED);

    // A switched-off check does nothing.
    player off{};
    off.stray_check_off = 1;
    // Beyond both boundaries, so a check that was on would have counted and given the final
    // warning.
    obj_array[objnum].pos = {0.0f, 0.0f, 800000.0f};
    player_check_stray(&off, -1);
    EXPECT_EQ(off.stray_warning_count, 0);
    player_obj = nullptr;
}

// ----------------------------------------------------------------- sounds

class ShipSoundTest : public ShipCreateTest {
protected:
    // Puts an empty sound table of 100 entries in place of the real one, so every sound number the
    // tests expect, up to 71, is a valid index. The table and its count are set before the object
    // sounds start.
    void SetUp() override
    {
        ShipCreateTest::SetUp();
        saved_snds_ = Snds;
        saved_count_ = Num_game_sounds;
        sounds_.assign(100, game_sound_entry{});
        Snds = sounds_.data();
        Num_game_sounds = 100;
        obj_snd_level_init();
        Obj_snd_enabled = 1;
    }
    // The base goes first because it deletes the ships, and their attached sounds still need the
    // records and the table then. The real table comes back last.
    void TearDown() override
    {
        ShipCreateTest::TearDown();
        obj_snd_level_close();
        Snds = saved_snds_;
        Num_game_sounds = saved_count_;
    }

    struct attached {
        int id;
        vec3d offset;
        bool to_surface;
        const ship_subsys *owner;
    };
    // Returns the sounds in slot order. The test below relies on this when it expects the engine
    // first, then the big engine, then the subsystem's own sound.
    static std::vector<attached> sounds_of(int objnum)
    {
        std::vector<attached> out;
        for (int i = 0; i < MAX_OBJ_SNDS; i++) {
            const obj_snd &r = Obj_snd_records[i];
            // The used flag is tested along with the object number, since a free slot's number
            // means nothing.
            if ((r.flags & OS_USED) && r.objnum == objnum) {
                out.push_back({r.id, r.offset, (r.flags & OS_TO_SURFACE) != 0, r.owner_key});
            }
        }
        return out;
    }

    // Snds points into this vector's storage, so it must not grow or shrink during a test.
    std::vector<game_sound_entry> sounds_;
    game_sound_entry *saved_snds_ = nullptr;
    int saved_count_ = 0;
};

TEST_F(ShipSoundTest, SubsystemsSoundAliveOrDeadAndTheEngineBehind)
{
    model("fighter.tof", std::string(FIGHTER_MODEL) + "special $enginelarge at 0 0 -15 radius 1 properties "
                                                      "\"$special=subsystem\"\n");
    fighter_keys engine;
    engine.after_flags = "$EngineSnd: 30\n";
    read_ships(classes(fighter_class("Hawk", engine) +
                       "$Subsystem: enginelarge, 5, 0.0\n$AliveSnd: 40\n$DeadSnd: 41\n"));
    const int objnum = create("Hawk");
    ship &s = ship_at(objnum);
    // The extra definition stands last in the table, so its instance is the last in the ship's
    // list, and prev of the head finds it.
    ship_subsys *large = s.subsys_list.prev;
    ASSERT_STREQ(large->system_info->subobj_name, "enginelarge");

    // Linking attached the alive sound at the subsystem.
    std::vector<attached> now = sounds_of(objnum);
    // Creation alone gives one sound. The engine's sound from "$EngineSnd:" is not there yet; it
    // comes with ship_assign_sound.
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0].id, 40);
    EXPECT_EQ(now[0].owner, large);
    EXPECT_FLOAT_EQ(now[0].offset.z, -15.0f);

    // A damaged subsystem sounds dead after a new link.
    obj_snd_delete(objnum);
    // One hit of 10, as the table gives this subsystem 5% of 200. It is not at zero, yet it
    // already gets the dead sound.
    large->current_hits = 1.0f;
    ship_assign_sound(&s);
    now = sounds_of(objnum);
    ASSERT_EQ(now.size(), 3u);
    EXPECT_EQ(now[0].id, 30);  // the engine, half a radius behind
    EXPECT_FLOAT_EQ(now[0].offset.z, -obj_array[objnum].radius / 2.0f);
    EXPECT_TRUE(now[0].to_surface);
    EXPECT_EQ(now[1].id, 71);  // the big engine's own sound
    EXPECT_FALSE(now[1].to_surface);
    EXPECT_EQ(now[2].id, 41);
    EXPECT_TRUE(now[2].to_surface);

    // Every ship without sounds gets them; ships with sounds keep theirs.
    const int quiet = create("Hawk");
    // Creation attached the alive sound, and a ship that has any sound is passed over, so it has
    // to be silenced first.
    obj_snd_delete(quiet);
    ship_assign_sound_all();
    // Still three: the pass over all ships must not attach a second set to a ship that already
    // sounds.
    EXPECT_EQ(sounds_of(objnum).size(), 3u);
    EXPECT_EQ(sounds_of(quiet).size(), 3u);
}

}  // namespace
