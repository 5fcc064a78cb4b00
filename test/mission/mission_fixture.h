// Mission-file tests: mission texts written into the missions folder of a
// temporary game tree and read through the file layer and the real parser.
// Variants of the fixtures are made by changing one key in the text.
#ifndef TEST_MISSION_MISSION_FIXTURE_H
#define TEST_MISSION_MISSION_FIXTURE_H

#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "mission/missionparse_internal.h"
#include "network/multi.h"
#include "object/object.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "support/table_fixture.h"
#include "support/test_util.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace missiontest {

inline std::string fixture(const std::string &name)
{
    return testutil::read_file(std::string(TEST_DATA_DIR) + "/mission/" + name);
}

// text with the first occurrence of from replaced by to; from must occur.
inline std::string edit(const std::string &text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture text lacks: " << from;
    if (at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + to + text.substr(at + from.size());
}

// text with extra inserted right after the first line that starts with key.
inline std::string insert_after(const std::string &text, const std::string &key, const std::string &extra)
{
    const size_t at = text.find(key);
    EXPECT_NE(at, std::string::npos) << "fixture text lacks: " << key;
    if (at == std::string::npos) {
        return text;
    }
    const size_t eol = text.find('\n', at);
    return text.substr(0, eol + 1) + extra + "\n" + text.substr(eol + 1);
}

// One ship entry of "#Objects" with the required keys; extra lines go at the
// end of the entry.
inline std::string ship_entry(const std::string &name, const std::string &extra = "",
                              const std::string &cargo = "Nothing", const std::string &team = "Friendly")
{
    return "$Name: " + name + "\n$Class: Fighter\n$Team: " + team +
           "\n$Location: 0, 0, 0\n$Orientation: 1, 0, 0, 0, 1, 0, 0, 0, 1\n$AI Behavior: None\n$Cargo 1: " + cargo +
           "\n$Arrival Location: Hyperspace\n$Arrival Cue: ( false )\n$Departure Location: Hyperspace\n"
           "$Departure Cue: ( false )\n$Determination: 10\n" +
           extra + "\n";
}

// One wing entry of "#Wings" naming the ships; extra lines at the end.
inline std::string wing_entry(const std::string &name, const std::string &ships, const std::string &extra = "")
{
    return "$Name: " + name +
           "\n$Waves: 1\n$Wave Threshold: 0\n$Special Ship: 0\n$Arrival Location: Hyperspace\n"
           "$Arrival Cue: ( false )\n$Departure Location: Hyperspace\n$Departure Cue: ( false )\n$Ships: ( " +
           ships + " )\n" + extra + "\n";
}

// The minimal mission with other "#Objects" and "#Wings" bodies. A mission
// must hold the ship its "$Starting Shipname:" names: when the objects lack
// "Alpha 1", the first of them is the starting ship.
inline std::string mission_with(const std::string &objects, const std::string &wings = "")
{
    std::string text = fixture("minimal.cv2");
    const size_t name_at = objects.find("$Name: ");
    if (objects.find("$Name: Alpha 1\n") == std::string::npos && name_at != std::string::npos) {
        const size_t eol = objects.find('\n', name_at);
        text = edit(text, "$Starting Shipname: Alpha 1", "$Starting Shipname: " + objects.substr(name_at + 7, eol - name_at - 7));
    }
    const size_t objects_at = text.find("#Objects");
    const size_t events_at = text.find("#Events");
    return text.substr(0, objects_at) + "#Objects\n\n" + objects + "\n#Wings\n\n" + wings + "\n" +
           text.substr(events_at);
}

class MissionTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        local_net_player = nullptr;
        player_ai_controlled = 0;
        quick_start = 0;
        Num_recent_missions = 0;
        Num_ship_classes = 0;
        memset(Ship_classes, 0, sizeof(ship_class_info) * 4);
        Default_ai_profile = 0;
        reset_wing_names();
        for (wing_record &w : Wings) {
            w.squad_logo[0] = '\0';
            w.squad_logo_bitmap = -1;
        }
        strcpy(Mission_storm_name, "none");
        // A mission load ends by creating its ships: the object world is
        // set up first, as the level start does.
        obj_init();
        for (int i = 0; i < Num_sexp_nodes; i++) {
            Sexp_nodes[i].type &= ~SEXP_NODE_MARKED;
        }
    }
    void TearDown() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        local_net_player = nullptr;
        mission_parse_release();
        // A test that reads bitmaps installs a renderer; the program starts
        // without one.
        gr_screen = screen_info();
        // A test's own "messages.tbl" is not the next one's.
        message_personas_free();
        TableTest::TearDown();
    }

    static void reset_wing_names()
    {
        const char *starting[] = {"Alpha", "Beta", "Gamma"};
        const char *squadron[] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
        const char *tvt[] = {"Alpha", "Zeta"};
        for (int i = 0; i < MAX_STARTING_WINGS; i++) {
            strcpy(Starting_wing_names[i], starting[i]);
        }
        for (int i = 0; i < MAX_SQUADRON_WINGS; i++) {
            strcpy(Squadron_wing_names[i], squadron[i]);
        }
        for (int i = 0; i < MAX_TVT_WINGS; i++) {
            strcpy(Tvt_wing_names[i], tvt[i]);
        }
    }

    // Writes mission files (name -> text, names with their extension), then
    // starts the file layer and the team table.
    void prepare(const std::map<std::string, std::string> &files)
    {
        for (const auto &f : files) {
            write_game("data/missions/" + f.first, f.second);
        }
        start_files();
        iff_init();
    }

    // Loads one mission text under the name "test".
    int load(const std::string &text)
    {
        prepare({{"test.cv2", text}});
        return mission_load("test");
    }

    // Reads the header of one mission text in the mode.
    int read_header(const std::string &text, mission_info *info, int mode = 0)
    {
        prepare({{"test.cv2", text}});
        return mission_read_info("test", info, mode);
    }
};

}  // namespace missiontest

#endif
