// Hotkey target sets across missions, through the mission runner and the
// real mission reader: the mission's "+Hotkey:" at level start, the player's
// own sets saved 15 s into the mission, restored by ship name when the same
// mission is flown again, and dropped when another mission is loaded.
#include "mission/mission_fixture.h"
#include "mission/ship_mission_fixture.h"
#include "support/mission_runner.h"

#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "object/object.h"
#include "playerman/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using shipmission::entry;

std::string hotkey_mission(const std::string &name)
{
    entry alpha1("Alpha 1", "Kestrel", "Friendly", "0, 0, 0");
    entry scout("Scout", "Kestrel", "Friendly", "300, 0, 0");
    scout.tail = "+Hotkey: 2\n";
    entry bandit("Bandit", "Kestrel", "Hostile", "0, 0, 9000");
    std::string objects;
    for (entry *e : {&alpha1, &scout, &bandit}) {
        e->arrival = "$Arrival Location: Hyperspace\n$Arrival Cue: ( true )\n";
        objects += shipmission::text(*e);
    }
    std::string text = missiontest::mission_with(objects);
    const size_t at = text.find("$Name:");
    const size_t eol = text.find('\n', at);
    return text.substr(0, at) + "$Name: " + name + text.substr(eol);
}

// The members of a set as ship names, front to back.
std::vector<std::string> set_names(int set)
{
    std::vector<std::string> names;
    const hotkey_node *head = &Player->hotkey_sets[set];
    for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
        const ship *shipp = ship_of_object(n->target_obj);
        names.push_back(shipp ? shipp->ship_name : "?");
    }
    return names;
}

using names = std::vector<std::string>;

class HotkeyMissions : public ::testing::Test {
protected:
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        Hotkey_saved = {};
    }
    void TearDown() override
    {
        Hotkey_saved = {};
        game_mode = GM_NORMAL;
    }
    static void fly(MissionRunner &runner, const std::string &file)
    {
        runner.use_bundled_data();
        runner.mission("one.cv2", hotkey_mission("Hotkeys One"));
        runner.mission("two.cv2", hotkey_mission("Hotkeys Two"));
        ASSERT_TRUE(runner.start(file));
    }
};

TEST_F(HotkeyMissions, TheSameMissionGetsThePlayersSetsBackAnotherDropsThem)
{
    {
        MissionRunner runner;
        fly(runner, "one.cv2");
        EXPECT_EQ(set_names(2), names{"Scout"});
        // The player moves the scout to set 3 and puts the bandit in set 5.
        const int scout = runner.ship_objnum("Scout"), bandit = runner.ship_objnum("Bandit");
        ASSERT_GE(scout, 0);
        ASSERT_GE(bandit, 0);
        hud_target_hotkey_add_remove(2, &obj_array[scout], HOTKEY_USER_ADDED);
        hud_target_hotkey_add_remove(3, &obj_array[scout], HOTKEY_USER_ADDED);
        hud_target_hotkey_add_remove(5, &obj_array[bandit], HOTKEY_USER_ADDED);
        runner.step(30 * 14);
        EXPECT_EQ(Hotkey_saved.count, 0);
        runner.step(30 * 2);
        ASSERT_EQ(Hotkey_saved.count, 2);
        // Changes after the save stay out of the saved list.
        hud_target_hotkey_clear(5);
        runner.step(2);
        EXPECT_EQ(Hotkey_saved.count, 2);
    }
    {
        // Flown again: the saved sets, by name, and not the mission's.
        MissionRunner runner;
        fly(runner, "one.cv2");
        EXPECT_TRUE(set_names(2).empty());
        EXPECT_EQ(set_names(3), names{"Scout"});
        EXPECT_EQ(set_names(5), names{"Bandit"});
    }
    {
        // Another mission: the saved list is dropped at load.
        MissionRunner runner;
        fly(runner, "two.cv2");
        EXPECT_EQ(Hotkey_saved.count, 0);
        EXPECT_EQ(set_names(2), names{"Scout"});
        EXPECT_TRUE(set_names(3).empty());
        EXPECT_TRUE(set_names(5).empty());
    }
}

}  // namespace
