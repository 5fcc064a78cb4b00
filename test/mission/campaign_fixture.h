// Campaign tests: campaign files written into the missions folder of a
// temporary game tree, read through the file layer and the real parser, with
// a few ship and weapon classes loaded and a single-player pilot current.
#ifndef TEST_MISSION_CAMPAIGN_FIXTURE_H
#define TEST_MISSION_CAMPAIGN_FIXTURE_H

#include "cutscene/cutscenes.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"
#include "playerman/player.h"
#include "sexp/sexp.h"
#include "ship/ship.h"
#include "support/table_fixture.h"
#include "support/test_util.h"
#include "weapon/weapon.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace campaigntest {

// A campaign text: header lines, then the mission blocks, then "#End".
inline std::string campaign_text(const std::string &missions, const std::string &header_extra = "",
                                 const std::string &type = "single", const std::string &name = "Test Run")
{
    return "$Name: " + name + "\n$Type: " + type + "\n" + header_extra + missions + "#End\n";
}

// One "$Mission:" block.
inline std::string mission_block(const std::string &file, const std::string &extra = "")
{
    return "$Mission: " + file + "\n" + extra;
}

class CampaignTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        game_mode = GM_NORMAL;
        saved_ships_ = Num_ship_classes;
        saved_weapons_ = Num_weapon_types;
        set_ship_classes({"Falcon", "Kestrel", "Freighter"}, {true, true, false});
        set_weapon_classes({"Lancer", "Hornet"});
        for (player &p : Players) {
            p = player();
        }
        player_init();
        std::strcpy(Player->callsign, "Alpha");
        Techroom_intel_count = 0;
        Red_alert_num_slots = 0;
        // A red alert stored by an earlier flight names its mission here;
        // the save tests compare it.
        Red_alert_precursor_mission[0] = '\0';
        clear_loadout();
        Cutscenes_viewable = 1;
        // What an earlier campaign held is freed: the start-up reset only empties
        // the record.
        mission_campaign_clear();
        mission_campaign_init();
        sexp_init();
        gameseq_init();
    }
    void TearDown() override
    {
        mission_campaign_clear();
        campaign_list_free();
        Num_ship_classes = saved_ships_;
        Num_weapon_types = saved_weapons_;
        game_mode = GM_NORMAL;
        Num_goals = 0;
        Num_mission_events = 0;
        TableTest::TearDown();
    }

    static void set_ship_classes(const std::vector<std::string> &names, const std::vector<bool> &player_ship)
    {
        for (size_t i = 0; i < names.size(); i++) {
            ship_class_info &sc = Ship_classes[i];
            std::memset(sc.name, 0, sizeof(sc.name));
            std::strncpy(sc.name, names[i].c_str(), sizeof(sc.name) - 1);
            sc.flags = player_ship[i] ? SCF_PLAYER_SHIP : 0;
        }
        Num_ship_classes = (int)names.size();
    }
    static void set_weapon_classes(const std::vector<std::string> &names)
    {
        for (size_t i = 0; i < names.size(); i++) {
            std::memset(Weapon_classes[i].name, 0, sizeof(Weapon_classes[i].name));
            std::strncpy(Weapon_classes[i].name, names[i].c_str(), sizeof(Weapon_classes[i].name) - 1);
            Weapon_classes[i].flags = 0;
        }
        Num_weapon_types = (int)names.size();
    }
    static void clear_loadout()
    {
        Stored_loadout = stored_loadout();
        for (loadout_slot &slot : Stored_loadout.slots) {
            slot.ship_class = -1;
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                slot.weapon_class[b] = -1;
                slot.weapon_count[b] = -1;
            }
        }
    }

    // Writes campaign files (name with extension -> text) and starts the
    // file layer.
    void prepare(const std::vector<std::pair<std::string, std::string>> &files)
    {
        for (const auto &f : files) {
            write_game("data/missions/" + f.first, f.second);
        }
        start_files();
    }

    // Full path of a pilot-folder file.
    static std::string single_path(const std::string &name)
    {
        char buf[CF_MAX_PATH_LENGTH];
        EXPECT_TRUE(cf_build_path(buf, sizeof(buf), CF_TYPE_SINGLE_PLAYERS, name.c_str()));
        return buf;
    }

    // The event posted last on the current level, -1 none.
    static int last_posted_event()
    {
        const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
        if (!level || level->head == level->tail) {
            return -1;
        }
        return level->events[(level->tail + GS_QUEUE_SIZE - 1) % GS_QUEUE_SIZE];
    }

    int saved_ships_ = 0;
    int saved_weapons_ = 0;
};

}  // namespace campaigntest

#endif
