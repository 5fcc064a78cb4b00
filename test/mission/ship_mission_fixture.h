// Ships made from mission files in the headless test world: the bundled
// tables and models, a mission text read by the real mission reader, and
// parse objects turned into ships by parse_object_create. Entries are built
// from their parts so that each test shows only the keys it is about.
#ifndef TEST_MISSION_SHIP_MISSION_FIXTURE_H
#define TEST_MISSION_SHIP_MISSION_FIXTURE_H

#include "mission/mission_fixture.h"
#include "support/test_world.h"

#include "corvessan2/corvessan2.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace shipmission {

// One "#Objects" entry; each part holds its keys in the reader's order.
struct entry {
    explicit entry(std::string name_, std::string cls_ = "Kestrel", std::string team_ = "Friendly",
                   std::string pos_ = "0, 0, 0")
        : name(std::move(name_)), cls(std::move(cls_)), team(std::move(team_)), pos(std::move(pos_))
    {
    }
    std::string name;
    std::string cls;
    std::string team;
    std::string pos;
    std::string alt;            // "$Alt:" value
    std::string ai;             // "+AI Class:" / "$AI Goals:" lines
    std::string status;         // "+Initial ..." and "+Subsystem:" blocks
    std::string arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n";
    std::string departure = "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n";
    std::string tail;           // keys after "$Determination:"
};

inline std::string text(const entry &e)
{
    std::string t = "$Name: " + e.name + "\n$Class: " + e.cls + "\n";
    if (!e.alt.empty()) {
        t += "$Alt: " + e.alt + "\n";
    }
    t += "$Team: " + e.team + "\n$Location: " + e.pos + "\n$Orientation: 1, 0, 0, 0, 1, 0, 0, 0, 1\n";
    t += "$AI Behavior: None\n" + e.ai + "$Cargo 1: Nothing\n" + e.status + e.arrival + e.departure;
    t += "$Determination: 10\n" + e.tail + "\n";
    return t;
}

// One "#Wings" entry.
struct wing {
    wing(std::string name_, std::string ships_) : name(std::move(name_)), ships(std::move(ships_)) {}
    std::string name;
    std::string ships;  // quoted names
    std::string arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n";
    std::string departure = "$Departure Location: Hyperspace\n$Departure Cue: ( false )\n";
    std::string tail;  // keys after "$Ships:"
};

inline std::string text(const wing &w)
{
    return "$Name: " + w.name + "\n$Waves: 1\n$Wave Threshold: 0\n$Special Ship: 0\n" + w.arrival + w.departure +
           "$Ships: ( " + w.ships + " )\n" + w.tail + "\n";
}

// An add-on class of our own beside the bundled ones: "Tender", a small
// carrier with a fighter bay subsystem over its one bay path.
inline void write_tender(testworld::TestWorld &world)
{
    world.model("tender.tof", "version 2117\n"
                              "submodel hull\n  box 40 20 120\nend\n"
                              "detail hull\n"
                              "special $fighterbay01 at 0 -12 0 radius 5 properties \"$special=subsystem\"\n"
                              "special $engine01 at 0 0 -55 radius 4 properties \"$special=subsystem\"\n"
                              "path $bay01\n  point 0 -12 0 radius 4\n  point 0 -40 -30 radius 6\nend\n");
    world.table("tender-shp.tbm",
                "#Ship Classes\n$Name: Tender\n$TOF file: tender.tof\n$Density: 1\n$Damp: 0.1\n"
                "$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 30.0\n$Rotation Time: 10.0, 10.0, 10.0\n"
                "$Rear Velocity: 0.0\n$Forward accel: 4.0\n$Forward decel: 3.0\n$Shields: 0\n"
                "$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 3000\n$Flags: ( \"transport\" )\n"
                "$Subsystem: fighterbay01, 10, 0.0\n$Subsystem: engine01, 20, 0.0\n#End\n");
}

class ShipMissionTest : public ::testing::Test {
public:
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        quick_start = 0;
    }
    void TearDown() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        mission_parse_release();
    }

    // The world on the bundled data set (with hull textures for the fighter when asked)
    // and the mission text loaded as "test"; before_players goes in front of
    // "#Players" (the alternate types).
    void load(const std::string &objects, const std::string &wings = "", const std::string &before_players = "",
              bool with_maps = false)
    {
        world.use_bundled_data();
        if (add_tender) {
            write_tender();
        }
        if (with_maps) {
            write_hull_maps();
        }
        std::string mission = missiontest::mission_with(objects, wings);
        if (!before_players.empty()) {
            mission = missiontest::edit(mission, "#Players", before_players + "\n#Players");
        }
        world.tree().write("data/missions/test.cv2", mission);
        ASSERT_TRUE(world.start());
        world.level_start();
        ASSERT_EQ(mission_load("test"), 0);
    }

    // The add-on carrier "Tender" (shipmission::write_tender) beside the bundled classes.
    bool add_tender = false;
    void write_tender() { shipmission::write_tender(world); }

    // Hull textures for the fighter model and one more, in the form the
    // test world's bitmap layer reads (a header line: width, height, depth).
    void write_hull_maps()
    {
        for (const char *name : {"hull_holmar.pcx", "hull_dark.pcx", "hull_capital.pcx"}) {
            world.tree().write("data/maps/" + std::string(name), "16 16 16\n");
        }
    }

    parse_object *pobj(const char *name)
    {
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, name)) {
                return &Parse_objects[i];
            }
        }
        ADD_FAILURE() << "no parse object " << name;
        return &Parse_objects[0];
    }

    // Creates the ship of a parse object and lets it join the world.
    int create(const char *name)
    {
        parse_object *p = pobj(name);
        const int objnum = parse_object_create(p);
        // As an arrival: the ship no longer waits.
        if (objnum >= 0) {
            mission_arrival_list_remove(p);
        }
        obj_merge_created_list();
        return objnum;
    }

    ship *ship_of(int objnum) { return world.ship_of(objnum); }

    // The object of the latest ship made from a parse object, -1 none.
    int objnum_of(const char *name)
    {
        const parse_object *p = pobj(name);
        return p->created_object ? (int)(p->created_object - obj_array) : -1;
    }

    testworld::TestWorld world;
};

}  // namespace shipmission

#endif
