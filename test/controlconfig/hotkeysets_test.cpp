// The player's hotkey target sets in the headless test world: toggling
// members, the player's members keeping the mission's out, selecting the
// next visible member, clearing, the shared node pool, the mission's
// hotkeys at level start and the saved list carried to the next level.

#include "controlconfig/hotkeyscreen.h"
#include "controlconfig/hotkeyscreen_internal.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "hud/hudtarget.h"
#include "io/key.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

class HotkeySets : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        Hotkey_saved = {};
        Num_wings = 0;
        player_objnum = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        game_mode = GM_NORMAL;
        Mission_info.flags = 0;
        hud_targeting_level_init();
    }
    void TearDown() override
    {
        Hotkey_saved = {};
        Num_wings = 0;
        Wings[0] = wing_record{};
    }

    int make(const char *name, float z, int team = 1)
    {
        const int objnum = world.create_ship("Kestrel", {0.0f, 0.0f, z}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum;
    }
    object *o(int objnum) { return &obj_array[objnum]; }
    // The set's members, front to back, as object numbers.
    std::vector<int> members(int set) const
    {
        std::vector<int> got;
        const hotkey_node *head = &Player->hotkey_sets[set];
        for (const hotkey_node *n = head->next; n && n != head; n = n->next) {
            got.push_back(OBJ_INDEX(n->target_obj));
        }
        return got;
    }
    int total_members() const
    {
        int n = 0;
        for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
            n += (int)members(set).size();
        }
        return n;
    }
    void add(int set, int objnum, int origin = HOTKEY_USER_ADDED)
    {
        hud_target_hotkey_add_remove(set, o(objnum), origin);
    }
    // The targets that n presses of the set's key give.
    std::vector<int> presses(int set, int n)
    {
        std::vector<int> got;
        for (int i = 0; i < n; i++) {
            hud_target_hotkey_select(set);
            got.push_back(Player_ai->target_obj);
        }
        return got;
    }
    void hide(int objnum) { world.ship_of(objnum)->flags2 |= SHIP2_STEALTH; }

    TestWorld world;
    int player_objnum = -1;
};

TEST_F(HotkeySets, AddingTogglesKeepsOrderAndRefusesWhatCannotBeInASet)
{
    const int a = make("A", 100), b = make("B", 200), c = make("C", 300);
    const int dying = make("Dying", 400), leaving = make("Leaving", 500);
    world.ship_of(dying)->flags |= SHIP_DYING;
    world.ship_of(leaving)->flags |= SHIP_DEPART_WARP;

    add(2, c);
    add(2, a);
    add(2, b);
    EXPECT_EQ(members(2), (std::vector<int>{c, a, b}));
    add(2, a);  // present: taken out
    EXPECT_EQ(members(2), (std::vector<int>{c, b}));
    add(2, a);  // back in, at the end
    EXPECT_EQ(members(2), (std::vector<int>{c, b, a}));

    add(2, player_objnum);
    add(2, dying);
    add(2, leaving);
    add(8, a);
    add(-1, a);
    hud_target_hotkey_add_remove(2, nullptr, HOTKEY_USER_ADDED);
    EXPECT_EQ(members(2), (std::vector<int>{c, b, a}));
    EXPECT_EQ(total_members(), 3);
}

TEST_F(HotkeySets, ThePlayersMembersKeepTheMissionsOut)
{
    const int a = make("A", 100), b = make("B", 200);
    // A set of mission members toggles as usual.
    add(0, a, HOTKEY_MISSION_FILE_ADDED);
    add(0, b, HOTKEY_MISSION_FILE_ADDED);
    add(0, a, HOTKEY_MISSION_FILE_ADDED);
    EXPECT_EQ(members(0), (std::vector<int>{b}));
    // One member of the player's and the mission changes nothing more.
    add(0, a, HOTKEY_USER_ADDED);
    add(0, b, HOTKEY_MISSION_FILE_ADDED);
    EXPECT_EQ(members(0), (std::vector<int>{b, a}));
    // The player may still take mission members out.
    add(0, b, HOTKEY_USER_ADDED);
    EXPECT_EQ(members(0), (std::vector<int>{a}));
}

TEST_F(HotkeySets, TheKeyStepsThroughVisibleMembersAndWraps)
{
    const int a = make("A", 100), hidden = make("Hidden", 200), b = make("B", 300), c = make("C", 400);
    hide(hidden);
    for (int objnum : {a, hidden, b, c}) {
        add(4, objnum);
    }
    // No current member: the first visible one, then the ones after it.
    EXPECT_EQ(presses(4, 4), (std::vector<int>{a, b, c, a}));
    EXPECT_EQ(Player->current_hotkey_set, 4);

    // From the hidden member the walk goes on to the next visible one.
    ai_set_target(Player_ai, hidden);
    EXPECT_EQ(presses(4, 1), (std::vector<int>{b}));
    // A target outside the set: the first visible member.
    const int outsider = make("Outsider", 600);
    ai_set_target(Player_ai, outsider);
    EXPECT_EQ(presses(4, 1), (std::vector<int>{a}));
}

TEST_F(HotkeySets, WithOneVisibleMemberTheKeyTakesItOrKeepsAHiddenCurrentTarget)
{
    const int only = make("Only", 100), hidden = make("Hidden", 200);
    hide(hidden);
    add(1, hidden);
    add(1, only);
    ai_set_target(Player_ai, -1);
    EXPECT_EQ(presses(1, 2), (std::vector<int>{only, only}));
    // The current target is the hidden member: it stays the target.
    ai_set_target(Player_ai, hidden);
    EXPECT_EQ(presses(1, 1), (std::vector<int>{hidden}));
    EXPECT_EQ(Player->current_hotkey_set, 1);

    // No visible member at all: nothing changes, not even the selected set.
    hide(only);
    ai_set_target(Player_ai, -1);
    Player->current_hotkey_set = 3;
    hud_target_hotkey_select(1);
    EXPECT_EQ(Player_ai->target_obj, -1);
    EXPECT_EQ(Player->current_hotkey_set, 3);
    // An empty set does nothing either.
    hud_target_hotkey_select(6);
    EXPECT_EQ(Player->current_hotkey_set, 3);
}

TEST_F(HotkeySets, ClearingEmptiesTheSetAndForgetsItOnlyWhenSelected)
{
    const int a = make("A", 100), b = make("B", 200);
    add(0, a);
    add(0, b);
    add(1, a);
    hud_target_hotkey_select(0);
    ASSERT_EQ(Player->current_hotkey_set, 0);
    hud_target_hotkey_clear(1);
    EXPECT_EQ(Player->current_hotkey_set, 0);
    EXPECT_TRUE(members(1).empty());
    hud_target_hotkey_clear(0);
    EXPECT_EQ(Player->current_hotkey_set, -1);
    EXPECT_TRUE(members(0).empty());
    // The nodes came back: the sets can be filled again.
    add(5, b);
    EXPECT_EQ(members(5), (std::vector<int>{b}));
}

TEST_F(HotkeySets, TheSharedPoolHoldsAHundredAndFiftyMembers)
{
    // One ship may be in every set: 19 ships in 8 sets ask for 152 nodes.
    std::vector<int> ships;
    for (int i = 0; i < 19; i++) {
        ships.push_back(make(("S" + std::to_string(i)).c_str(), 100.0f + 10.0f * (float)i));
    }
    for (int set = 0; set < MAX_KEYED_TARGETS; set++) {
        for (int objnum : ships) {
            add(set, objnum);
        }
    }
    EXPECT_EQ(total_members(), 150);
    EXPECT_EQ(members(7).size(), 17u);
    // Removal always works and frees a node for the next addition.
    add(0, ships[0]);
    add(7, ships[18]);
    EXPECT_EQ(members(7).back(), ships[18]);
    EXPECT_EQ(total_members(), 150);
}

TEST_F(HotkeySets, KeysMapToSets)
{
    const std::vector<std::pair<int, int>> table = {{KEY_F5, 0}, {KEY_F6, 1}, {KEY_F7, 2},  {KEY_F8, 3},
                                                    {KEY_F9, 4}, {KEY_F10, 5}, {KEY_F11, 6}, {KEY_F12, 7},
                                                    {KEY_F4, 0}, {KEY_A, 0}};
    for (const auto &row : table) {
        EXPECT_EQ(hotkey_key_to_set(row.first), row.second) << row.first;
    }
}

TEST_F(HotkeySets, TheFrameDropsDeadAndLeavingShipsAndValidationDropsDeletedOnes)
{
    const int a = make("A", 100), b = make("B", 200), c = make("C", 300), d = make("D", 400);
    for (int objnum : {a, b, c, d}) {
        add(3, objnum);
    }
    world.ship_of(b)->flags |= SHIP_DYING;
    o(c)->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    hud_hotkey_sets_purge();
    EXPECT_EQ(members(3), (std::vector<int>{a, d}));

    // A deleted object leaves at validation (the loadout commit).
    obj_delete(d);
    hotkey_sets_validate();
    EXPECT_EQ(members(3), (std::vector<int>{a}));
}

TEST_F(HotkeySets, LevelStartAppliesTheMissionsShipAndWingHotkeys)
{
    const int lone = make("Lone", 100), eight = make("Eight", 150);
    const int w1 = make("Wing 1", 200), w2 = make("Wing 2", 300);
    world.ship_of(lone)->hotkey = 2;
    world.ship_of(eight)->hotkey = 8;  // never applied
    Player_ship->hotkey = 2;           // the player's own ship never enters
    // The wing offers its first ship again: the second offer takes it out.
    world.ship_of(w1)->hotkey = 5;
    Num_wings = 1;
    Wings[0] = wing_record{};
    Wings[0].hotkey = 5;
    Wings[0].present_count = 2;
    Wings[0].ships[0] = o(w1)->instance;
    Wings[0].ships[1] = o(w2)->instance;
    add(6, lone);  // sets are cleared first

    hotkey_level_init();
    EXPECT_EQ(members(2), (std::vector<int>{lone}));
    EXPECT_EQ(members(5), (std::vector<int>{w2}));
    EXPECT_TRUE(members(6).empty());
    EXPECT_EQ(total_members(), 2);
}

TEST_F(HotkeySets, ThePlayersSetsAreSavedAfterFifteenSecondsAndRestoredNextLevel)
{
    const int a = make("A", 100), b = make("B", 200);
    world.ship_of(a)->hotkey = 0;
    hotkey_level_init();
    ASSERT_EQ(members(0), (std::vector<int>{a}));
    add(3, b);
    add(3, a);

    // Before 15 s nothing is saved; at 15 s the sets are written once.
    timestamp_advance(14.9f);
    hud_hotkey_sets_purge();
    EXPECT_EQ(Hotkey_saved.count, 0);
    timestamp_advance(0.2f);
    hud_hotkey_sets_purge();
    ASSERT_EQ(Hotkey_saved.count, 3);
    EXPECT_EQ(Hotkey_saved.entries[0].set, 0);
    EXPECT_STREQ(Hotkey_saved.entries[0].ship_name, "A");
    EXPECT_EQ(Hotkey_saved.entries[1].set, 3);
    EXPECT_STREQ(Hotkey_saved.entries[1].ship_name, "B");
    EXPECT_STREQ(Hotkey_saved.entries[2].ship_name, "A");
    add(1, b);
    hud_hotkey_sets_purge();
    EXPECT_EQ(Hotkey_saved.count, 3);  // once per level

    // The next level of the same mission: "B" arrives later. The saved
    // list wins over the mission's hotkeys; the pending entry is applied
    // when its ship is there; mission hotkeys of arrivals wait meanwhile.
    world.level_start();
    player_objnum = make("Alpha 1", 0, 0);
    player_obj = o(player_objnum);
    Player_ship = world.ship_of(player_objnum);
    Player_ai = world.ai_of(player_objnum);
    hud_targeting_level_init();
    const int a2 = make("A", 100);
    world.ship_of(a2)->hotkey = 4;
    hotkey_level_init();
    EXPECT_EQ(members(0), (std::vector<int>{a2}));
    EXPECT_EQ(members(3), (std::vector<int>{a2}));
    EXPECT_TRUE(members(4).empty());

    const int b2 = make("B", 200);
    hotkey_mission_add(4, b2, HOTKEY_MISSION_FILE_ADDED);
    EXPECT_TRUE(members(4).empty());
    timestamp_advance(1.0f);
    hud_hotkey_sets_purge();
    EXPECT_EQ(members(3), (std::vector<int>{a2, b2}));

    // Past 15 s arrivals' mission hotkeys count again.
    timestamp_advance(15.0f);
    hud_hotkey_sets_purge();
    hotkey_mission_add(4, b2, HOTKEY_MISSION_FILE_ADDED);
    EXPECT_EQ(members(4), (std::vector<int>{b2}));

    // Another mission drops the saved list.
    hotkey_saved_clear();
    EXPECT_EQ(Hotkey_saved.count, 0);
}

TEST_F(HotkeySets, ARestartBeforeFifteenSecondsGetsOnlyTheEntriesStillPending)
{
    // A saved list from an earlier attempt: "A" in set 0, "B" in set 3 and
    // the player's own ship's name in set 1.
    Hotkey_saved = {};
    const char *saved[][2] = {{"A", "0"}, {"B", "3"}, {"Alpha 1", "1"}};
    for (const auto &e : saved) {
        hotkey_saved_entry &entry = Hotkey_saved.entries[Hotkey_saved.count++];
        entry.set = e[1][0] - '0';
        SAFE_STRCPY(entry.ship_name, e[0]);
    }
    // Attempt two: only "A" is there at the start.
    const int a = make("A", 100);
    hotkey_level_init();
    EXPECT_EQ(members(0), (std::vector<int>{a}));
    EXPECT_TRUE(members(1).empty());  // never the player's own ship
    EXPECT_EQ(Hotkey_saved.entries[0].set, -1);
    EXPECT_EQ(Hotkey_saved.entries[1].set, 3);

    // Restarted at 5 s: "A" and "B" both present, a mission hotkey on "C".
    timestamp_advance(5.0f);
    world.level_start();
    player_objnum = make("Alpha 1", 0, 0);
    player_obj = o(player_objnum);
    Player_ship = world.ship_of(player_objnum);
    Player_ai = world.ai_of(player_objnum);
    hud_targeting_level_init();
    make("A", 100);
    const int b = make("B", 200), c = make("C", 300);
    world.ship_of(c)->hotkey = 6;
    hotkey_level_init();
    EXPECT_TRUE(members(0).empty());  // spent in the aborted attempt
    EXPECT_EQ(members(3), (std::vector<int>{b}));
    EXPECT_TRUE(members(6).empty());  // a saved list keeps the mission's hotkeys out
    EXPECT_EQ(Hotkey_saved.count, 3);
}

TEST_F(HotkeySets, AStandaloneServerKeepsNoSets)
{
    const int a = make("A", 100);
    game_mode = GM_MULTIPLAYER | GM_STANDALONE_SERVER;
    add(0, a);
    game_mode = GM_NORMAL;
    EXPECT_TRUE(members(0).empty());
    add(0, a);
    EXPECT_EQ(members(0), (std::vector<int>{a}));
}

TEST_F(HotkeySets, ATargetOutsideTheSelectedSetForgetsTheSet)
{
    const int a = make("A", 100), b = make("B", 200), outsider = make("Outsider", 300);
    add(0, a);
    add(0, b);
    hud_target_change_check();
    hud_target_hotkey_select(0);
    hud_target_change_check();
    EXPECT_EQ(Player->current_hotkey_set, 0);
    hud_target_hotkey_select(0);
    hud_target_change_check();
    EXPECT_EQ(Player->current_hotkey_set, 0);
    ai_set_target(Player_ai, outsider);
    hud_target_change_check();
    EXPECT_EQ(Player->current_hotkey_set, -1);
}

}  // namespace
