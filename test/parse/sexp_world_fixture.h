// A small mission world for the syntax checker and the object-reference
// tests: our fixture ship and weapon classes in the headless test world, a
// mission read by the real mission reader (goal, event, message, wing,
// waypoint path of three points), the ships that are present created in the
// world and the others waiting on the arrival list.
#ifndef TEST_PARSE_SEXP_WORLD_FIXTURE_H
#define TEST_PARSE_SEXP_WORLD_FIXTURE_H

#include "support/test_world.h"

#include "globalincs/pstypes.h"
#include "iff_defs/iff_defs.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "parse/parse_test_util.h"
#include "parse/sexp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace sexpworld {

// Our fixture tables: two fighter classes with the subsystems "engine01" and
// "weapons", a support class with a fighter bay path-less model, a huge
// torpedo among the weapons.
inline void write_tables(testworld::TestWorld &world)
{
    testworld::write_fixture_tables(world);
    world.table("weapons.tbl", "#Primary Weapons\n"
                               "$Name: Test Laser\n"
                               "$Name: Test Gun\n$Flags: ( \"ballistic\" )\n"
                               "#End\n"
                               "#Secondary Weapons\n"
                               "$Name: Test Missile\n"
                               "$Name: Test Torpedo\n$Flags: ( \"Huge\" )\n"
                               "#End\n"
                               "$Player Weapon Precedence: ( \"Test Laser\" )\n");
    std::string classes = "#Ship Classes\n";
    for (const char *name : {"Test Fighter", "Test Enemy", "Test Support"}) {
        classes += std::string("$Name: ") + name +
                   "\n$TOF file: testfighter.tof\n$Density: 1\n$Damp: 0.1\n$Rotdamp: 0.3\n"
                   "$Max Velocity: 0.0, 0.0, 70.0\n$Rotation Time: 3.0, 3.0, 4.0\n$Rear Velocity: 10.0\n"
                   "$Forward accel: 2.0\n$Forward decel: 1.5\n"
                   "$Default PBanks: ( \"Test Laser\" )\n$PBank Capacity: ( 1 )\n"
                   "$Default SBanks: ( \"Test Missile\" )\n$SBank Capacity: ( 20 )\n"
                   "$Shields: 300\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 200\n" +
                   (strcmp(name, "Test Support") ? "$Flags: ( \"fighter\" )\n" : "$Flags: ( \"repair_rearm\" )\n") +
                   "$AI Class: Pilot\n$Subsystem: engine01, 30, 0.0\n$Subsystem: weapons, 20, 0.0\n";
    }
    classes += "#End\n";
    world.table("ships.tbl", classes);
    world.table("medals.tbl", "#Medals\n$Name: Brass Star\n$Bitmap: star.pcx\n"
                              "$Name: Wings\n$Bitmap: wings.pcx\n#End\n");
}

inline std::string ship_entry(const std::string &name, const std::string &cls, const std::string &team)
{
    return "$Name: " + name + "\n$Class: " + cls + "\n$Team: " + team +
           "\n$Location: 0, 0, 0\n$Orientation: 1, 0, 0, 0, 1, 0, 0, 0, 1\n$AI Behavior: None\n"
           "$Cargo 1: Nothing\n$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n"
           "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Determination: 10\n\n";
}

// The mission: "Alpha 1" and "Alpha 2" (wing "Alpha"), "Enemy 1" present;
// "Beta 1" (a Test Enemy) still waiting; path "Nav Path" of three points.
inline std::string mission_text()
{
    return "#Mission Info\n\n$Version: 0.10\n$Name: Checker\n$Author: Tester\n"
           "$Created: 12/16/26 at 10:00:00\n$Modified: 12/16/26 at 11:00:00\n$Notes:\nChecker world.\n"
           "$End Notes:\n\n#Briefing\n\n$start_briefing\n$num_stages: 0\n$end_briefing\n\n"
           "#Debriefing_info\n\n$Num stages: 0\n\n#Players\n\n$Starting Shipname: Alpha 1\n$Ship Choices: ( )\n\n"
           "#Objects\n\n" +
           ship_entry("Alpha 1", "Test Fighter", "Friendly") + ship_entry("Alpha 2", "Test Fighter", "Friendly") +
           ship_entry("Enemy 1", "Test Enemy", "Hostile") + ship_entry("Beta 1", "Test Enemy", "Hostile") +
           "#Wings\n\n$Name: Alpha\n$Waves: 1\n$Wave Threshold: 0\n$Special Ship: 0\n"
           "$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n$Departure Location: Hyperspace\n"
           "$Departure Cue: ( false )\n$Ships: ( \"Alpha 1\" \"Alpha 2\" )\n\n"
           "#Events\n\n$Formula: ( when ( true ) ( do-nothing ) )\n+Name: Meet Up\n\n"
           "#Goals\n\n$Type: Primary\n+Name: Protect Alpha\n$Message: Keep them alive.\n$Formula: ( true )\n\n"
           "#Waypoints\n\n$Name: Nav Path\n$List: ( ( 0 0 0 ) ( 100 0 0 ) ( 200 0 0 ) )\n\n"
           "#Messages\n\n$Name: Hello\n$Message: Hello.\n\n#Reinforcements\n\n"
           "#Background bitmaps\n\n$Num stars: 100\n$Ambient light level: 0\n";
}

class SexpWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        write_tables(world);
        world.tree().write("data/missions/checker.cv2", mission_text());
        ASSERT_TRUE(world.start());
        world.level_start();
        for (int i = 0; i < Num_sexp_nodes; i++) {
            Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
        }
        ASSERT_EQ(mission_load("checker"), 0);
        mission_log_init();
        // The ships present at the start, in the world under their mission names.
        alpha1 = create("Alpha 1", {0.0f, 0.0f, 0.0f});
        alpha2 = create("Alpha 2", {0.0f, 0.0f, 100.0f});
        enemy1 = create("Enemy 1", {0.0f, 0.0f, 1000.0f});
        wing_add(0, alpha1);
        wing_add(0, alpha2);
        // "Beta 1" waits on the arrival list.
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, "Beta 1")) {
                arrival_add(&Parse_objects[i]);
            }
        }
        // One waypoint object per point of every path.
        for (int path = 0; path < Num_waypoint_lists; path++) {
            for (int point = 0; point < Waypoint_lists[path].count; point++) {
                obj_create(OBJ_WAYPOINT, -1, (path << 16) | point, nullptr, &Waypoint_lists[path].waypoints[point],
                           0.0f, 0);
            }
        }
        obj_merge_created_list();
    }
    void TearDown() override
    {
        Cmdline_noparseerrors = 0;
        unpause_parse();
    }

    int create(const char *name, const vec3d &pos)
    {
        int p = -1;
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, name)) {
                p = i;
            }
        }
        int objnum = world.create_ship(Ship_classes[Parse_objects[p].ship_class].name, pos, nullptr,
                                       Parse_objects[p].team, name);
        EXPECT_GE(objnum, 0) << name;
        // Made here rather than by the arrival pass: no longer waiting.
        mission_arrival_list_remove(&Parse_objects[p]);
        return objnum;
    }
    static void wing_add(int wingnum, int objnum)
    {
        wing_record &w = Wings[wingnum];
        int shipnum = obj_array[objnum].instance;
        w.ships[w.present_count++] = shipnum;
        Ships[shipnum].wingnum = wingnum;
    }
    static void arrival_add(parse_object *p)
    {
        // The set-up after reading may have listed it already: linking it
        // twice would close the list into a loop.
        for (parse_object *q = Arrival_list.next; q && q != &Arrival_list; q = q->next) {
            if (q == p) {
                return;
            }
        }
        p->next = &Arrival_list;
        p->prev = Arrival_list.prev;
        Arrival_list.prev->next = p;
        Arrival_list.prev = p;
    }
    static int read(const std::string &text)
    {
        parsetest::start_parse(text);
        return sexp_parse_from_text();
    }
    int shipnum(int objnum) const { return obj_array[objnum].instance; }

    testworld::TestWorld world;
    int alpha1 = -1;
    int alpha2 = -1;
    int enemy1 = -1;
};

}  // namespace sexpworld

#endif
