// The ship selection model on hand-made records: the moves between the pool
// and the slots as a table (pools, slots, sound, result) with the loadout
// invariants checked after every step, the drop that rebuilds the list and
// the slot bits, the slot queries, and the building of pools, slots and
// statuses from a mission whose player wing has not arrived yet.
#include "loadout_fixture.h"

#include <functional>
#include <vector>
#include "missionui/missionshipchoice_internal.h"

using namespace loadouttest;

namespace {

class ShipChoiceTest : public LoadoutTest {
protected:
    // Slot 0 Kestrel with a gun and missiles, slot 1 Heron, slot 2 empty;
    // a Kestrel and two Mallards in the pool; Heron offered with none left.
    void prepare()
    {
        clear_loadout();
        use_wing(3);
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            Cur_ship_pool[c] = -1;
        }
        Cur_ship_pool[KESTREL] = 1;
        Cur_ship_pool[HERON] = 0;
        Cur_ship_pool[MALLARD] = 2;
        Cur_weapon_pool[RED] = 5;
        Cur_weapon_pool[HORNET] = 40;
        Cur_weapon_pool[DART] = 10;
        fill_slot(0, KESTREL, {{0, {RED, 1}}, {3, {HORNET, 8}}, {4, {DART, 0}}});
        fill_slot(1, HERON, {{3, {HORNET, 4}}});
        Ship_select_wings[0][0].slots[2] = {SS_SLOT_EMPTY, -1, -1};
    }
};

TEST_F(ShipChoiceTest, MovesKeepTheInvariants)
{
    struct Case {
        const char *name;
        std::function<int(int *)> move;
        int result;
        int sound;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"two slots exchange ships with their weapons", [](int *s) { return ss_swap_slots(0, 1, s); }, 1, 2,
         [] {
             EXPECT_EQ(Cur_wing_slots[0].ship_class, HERON);
             EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 4);
             EXPECT_EQ(Cur_wing_slots[1].ship_class, KESTREL);
             EXPECT_EQ(Cur_wing_slots[1].weapon_count[3], 8);
         }},
        {"a ship moves into an empty slot", [](int *s) { return ss_swap_slots(0, 2, s); }, 1, 2,
         [] {
             EXPECT_EQ(Cur_wing_slots[0].ship_class, -1);
             EXPECT_EQ(Cur_wing_slots[2].ship_class, KESTREL);
             EXPECT_EQ(Cur_wing_slots[2].weapon_class[0], RED);
         }},
        {"a slot onto itself", [](int *s) { return ss_swap_slots(1, 1, s); }, 0, 2, [] {}},
        {"an empty slot picked up", [](int *s) { return ss_swap_slots(2, 0, s); }, 0, 3, [] {}},
        {"a ship back to the pool gives its weapons back", [](int *s) { return ss_slot_to_pool(0, KESTREL, s); }, 1,
         3,
         [] {
             EXPECT_EQ(Cur_ship_pool[KESTREL], 2);
             EXPECT_EQ(Cur_wing_slots[0].ship_class, -1);
             EXPECT_EQ(Cur_weapon_pool[RED], 6);
             EXPECT_EQ(Cur_weapon_pool[HORNET], 48);
             EXPECT_EQ(Cur_wing_slots[0].weapon_class[0], -1);
             EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 0);
             // A bank with no weapons keeps its class.
             EXPECT_EQ(Cur_wing_slots[0].weapon_class[4], DART);
         }},
        {"a ship of a class offered with none left goes back", [](int *s) { return ss_slot_to_pool(1, HERON, s); },
         1, 3, [] { EXPECT_EQ(Cur_ship_pool[HERON], 1); }},
        {"an empty slot back to the pool", [](int *s) { return ss_slot_to_pool(2, KESTREL, s); }, 0, 3, [] {}},
        {"a pool ship into an empty slot takes its starting weapons",
         [](int *s) { return ss_pool_to_slot(MALLARD, 2, s); }, 1, 2,
         [] {
             EXPECT_EQ(Cur_ship_pool[MALLARD], 1);
             EXPECT_EQ(Cur_wing_slots[2].ship_class, MALLARD);
             EXPECT_EQ(Cur_wing_slots[2].weapon_class[0], RED);
             EXPECT_EQ(Cur_wing_slots[2].weapon_count[3], 15);
             // The pool has 10 Darts for a bank of 30: the bank takes them all.
             EXPECT_EQ(Cur_wing_slots[2].weapon_class[4], DART);
             EXPECT_EQ(Cur_wing_slots[2].weapon_count[4], 10);
             EXPECT_EQ(Cur_weapon_pool[DART], 0);
             EXPECT_EQ(Cur_weapon_pool[HORNET], 25);
         }},
        {"a class with no ships left", [](int *s) { return ss_pool_to_slot(HERON, 2, s); }, 0, 3, [] {}},
        {"a class not offered", [](int *s) { return ss_pool_to_slot(5, 2, s); }, 0, 3, [] {}},
        {"a pool ship replaces a slot's ship", [](int *s) { return ss_swap_pool_and_slot(MALLARD, 0, s); }, 1, 2,
         [] {
             EXPECT_EQ(Cur_ship_pool[KESTREL], 2);
             EXPECT_EQ(Cur_ship_pool[MALLARD], 1);
             EXPECT_EQ(Cur_wing_slots[0].ship_class, MALLARD);
             EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 15);
         }},
        {"a replacement with none left", [](int *s) { return ss_swap_pool_and_slot(HERON, 0, s); }, 0, 3,
         [] { EXPECT_EQ(Cur_wing_slots[0].ship_class, KESTREL); }},
        {"slot numbers out of range", [](int *s) { return ss_swap_slots(0, 12, s); }, 0, 3, [] {}},
        {"a negative slot", [](int *s) { return ss_pool_to_slot(MALLARD, -1, s); }, 0, 3, [] {}},
    };
    for (const Case &c : cases) {
        prepare();
        const totals before = count_all();
        int sound = -99;
        EXPECT_EQ(c.move(&sound), c.result) << c.name;
        EXPECT_EQ(sound, c.sound) << c.name;
        c.check();
        EXPECT_TRUE(count_all() == before) << c.name << ": ships or weapons created or lost";
        expect_sane(c.name);
    }
}

TEST_F(ShipChoiceTest, DropsRebuildTheListAndTheSlotBits)
{
    prepare();
    ss_rebuild_list(0);
    EXPECT_EQ(Ship_select_list_count, 2);
    EXPECT_EQ(ss_list_class_at(0), KESTREL);
    EXPECT_EQ(ss_list_class_at(1), MALLARD);
    EXPECT_EQ(ss_list_class_at(2), -1);

    // Slot 0 back to the pool, then a Mallard into it and one into slot 2.
    EXPECT_EQ(ss_apply_drop(common_get_drop_type(0, -1, -1, KESTREL, -1), 0, -1, -1, KESTREL, 0), 1);
    EXPECT_EQ(ss_slot_status(0), SS_SLOT_EMPTY);
    EXPECT_EQ(ss_apply_drop(common_get_drop_type(-1, MALLARD, 0, -1, -1), -1, MALLARD, 0, -1, 0), 1);
    EXPECT_EQ(ss_slot_status(0), SS_SLOT_FILLED);
    Ship_select_list_top = 1;
    EXPECT_EQ(ss_apply_drop(common_get_drop_type(-1, MALLARD, 2, -1, -1), -1, MALLARD, 2, -1, 0), 1);
    EXPECT_EQ(ss_slot_status(2), SS_SLOT_FILLED);
    // The Mallards are gone from the list, which scrolls back to the top.
    EXPECT_EQ(Ship_select_list_count, 1);
    EXPECT_EQ(ss_list_class_at(0), KESTREL);
    EXPECT_EQ(Ship_select_list_top, 0);
    expect_sane("after the drops");

    // An unknown kind does nothing.
    EXPECT_EQ(ss_apply_drop(-1, 0, -1, 1, -1, 0), 0);
}

TEST_F(ShipChoiceTest, SlotQueries)
{
    prepare();
    Ship_select_wings[0][0].slots[0].status = SS_SLOT_FILLED | SS_SLOT_PLAYER;
    Ship_select_wings[0][0].slots[1].status = SS_SLOT_LOCKED | SS_SLOT_DISABLED;
    struct Case {
        int slot;
        int locked, player, usable;
    };
    const Case cases[] = {
        {0, 0, 1, 1},  // the player's ship
        {1, 1, 0, 0},  // a locked ship
        {2, 0, 0, 0},  // an empty slot
        {3, 1, 0, 0},  // a position the wing has no ship for
        {12, 0, 0, 0}, // no such slot
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ss_slot_locked(c.slot), c.locked) << "slot " << c.slot;
        EXPECT_EQ(ss_slot_is_player(c.slot), c.player) << "slot " << c.slot;
        EXPECT_EQ(ss_slot_usable(c.slot), c.usable) << "slot " << c.slot;
    }
    // With no player wings nothing is locked.
    Ship_select_num_wings = 0;
    EXPECT_EQ(ss_slot_locked(1), 0);
    EXPECT_EQ(ss_slot_is_player(0), 0);
}

// A mission whose player wing Alpha waits to arrive: three parse objects
// (the player's, a locked one, a plain one), each with a pilot entry.
class ShipChoiceMissionTest : public LoadoutTest {
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        const uint flags[3] = {P_SF_PLAYER_START_VALID, 0x400, 0};
        for (int i = 0; i < 4; i++) {
            parse_object &p = Parse_objects[i];
            memset(&p, 0, sizeof(p));
            snprintf(p.name, sizeof(p.name), "Alpha %d", i + 1);
            p.ship_class = i == 1 ? HERON : KESTREL;
            p.wing = i < 3 ? 0 : -1;  // the fourth flies alone
            p.flags = i < 3 ? flags[i] : 0;
            p.first_status_entry = subsys_status_alloc();
            strcpy(Subsys_status[p.first_status_entry].name, "Pilot");
            p.status_entry_count = 1;
            p.prev = Arrival_list.prev;
            p.next = &Arrival_list;
            Arrival_list.prev->next = &p;
            Arrival_list.prev = &p;
        }
        Num_parse_objects = 4;
        memset(&Wings[0], 0, sizeof(wing_record));
        strcpy(Wings[0].name, "Alpha");
        for (int &s : Wings[0].ships) {
            s = -1;
        }
        Wings[0].ships_per_wave = 3;
        Num_wings = 1;
        Starting_wings[0] = 0;
        Starting_wings[1] = -1;
        Starting_wings[2] = -1;
        Team_pools[0].default_ship = KESTREL;
        Team_pools[0].ship_choice_count = 1;
        Team_pools[0].ship_choice_class[0] = MALLARD;
        Team_pools[0].ship_choice_amount[0] = 2;
        Team_pools[0].weapon_amount[RED] = 10;
        Team_pools[0].weapon_amount[GREEN] = 1;
        Team_pools[0].weapon_amount[HORNET] = 20;
        Team_pools[0].weapon_amount[RAIL] = 1;
    }
    void TearDown() override
    {
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        Num_parse_objects = 0;
        Num_wings = 0;
        memset(&Wings[0], 0, sizeof(wing_record));
        Starting_wings[0] = -1;
        mission_parse_release();
        memset(Parse_objects, 0, sizeof(parse_object) * 4);
        LoadoutTest::TearDown();
    }
};

TEST_F(ShipChoiceMissionTest, PoolsSlotsAndStatusesFromTheMission)
{
    ss_init_all();
    wl_common_init();

    // The wing's classes join the mission's list with no spare ships.
    EXPECT_EQ(Team_pools[0].ship_choice_count, 3);
    EXPECT_EQ(Cur_ship_pool[MALLARD], 2);
    EXPECT_EQ(Cur_ship_pool[KESTREL], 0);
    EXPECT_EQ(Cur_ship_pool[HERON], 0);
    EXPECT_EQ(Cur_ship_pool[5], -1);
    EXPECT_EQ(Ship_select_num_wings, 1);
    EXPECT_EQ(Ship_select_wings[0][0].from_parse_objects, 1);
    EXPECT_EQ(Ship_select_wings[0][0].num_slots, 3);

    const int statuses[4] = {SS_SLOT_FILLED | SS_SLOT_PLAYER, SS_SLOT_LOCKED | SS_SLOT_DISABLED, SS_SLOT_FILLED,
                             SS_SLOT_LOCKED};
    const int classes[4] = {KESTREL, HERON, KESTREL, -1};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(ss_slot_status(i), statuses[i]) << "slot " << i;
        EXPECT_EQ(Cur_wing_slots[i].ship_class, classes[i]) << "slot " << i;
        EXPECT_EQ(ss_slot_parse_object(i), i < 3 ? i : -1) << "slot " << i;
    }
    EXPECT_EQ(ss_list_class_at(0), MALLARD);
    EXPECT_EQ(Ship_select_list_count, 1);
    EXPECT_EQ(Ship_select_class, KESTREL);

    // The banks came out of the pool: two Kestrels want a Rail Gun each but
    // there is one; the second gets no gun in that bank.
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[1], RAIL);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[1], 1);
    EXPECT_EQ(Cur_wing_slots[2].weapon_class[1], -1);
    EXPECT_EQ(Cur_wing_slots[2].weapon_count[1], 0);
    EXPECT_EQ(Cur_weapon_pool[RAIL], 0);
    // 20 Hornets: 8 + 12 to the player, 0 left for the other banks.
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[3], 8);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[4], 12);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 0);
    // The player's slot is the selected one.
    EXPECT_EQ(Wl_selected_slot, 0);
    EXPECT_EQ(Wl_icons[RAIL].allowed, 1);
    EXPECT_EQ(Wl_icons[LANCE].allowed, 1);

    // The player takes a Mallard for slot 2; Reset brings the mission back.
    int sound;
    EXPECT_EQ(ss_swap_pool_and_slot(MALLARD, 2, &sound), 1);
    EXPECT_EQ(Cur_ship_pool[MALLARD], 1);
    ss_reset_to_mission();
    EXPECT_EQ(Cur_ship_pool[MALLARD], 2);
    EXPECT_EQ(Cur_ship_pool[KESTREL], 0);
    EXPECT_EQ(Cur_wing_slots[2].ship_class, KESTREL);
    EXPECT_EQ(Cur_weapon_pool[HORNET], 0);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[4], 12);
}

TEST_F(ShipChoiceMissionTest, CommitWritesWaitingShipsAndDropsEmptiedSlots)
{
    Parse_objects[0].flags = 0;  // a wingman's entry in slot 0
    ss_init_all();
    wl_common_init();
    // Slot 2 emptied, slot 0's missiles changed.
    int sound;
    ASSERT_EQ(ss_apply_drop(0, 2, -1, -1, KESTREL, 0), 1);
    ASSERT_EQ(wl_request_move(4, -1, -1, HORNET, 0, -1, true), 1);
    EXPECT_EQ(ss_apply_wings_to_mission(), 0);
    (void)sound;

    // Slot 0's entry: guns at the front, one missile bank at 100%.
    const subsys_status &pilot = Subsys_status[Parse_objects[0].first_status_entry];
    EXPECT_EQ(Parse_objects[0].ship_class, KESTREL);
    EXPECT_EQ(pilot.primary_banks[0], RED);
    EXPECT_EQ(pilot.primary_banks[1], RAIL);
    EXPECT_EQ(pilot.secondary_banks[0], HORNET);
    EXPECT_EQ(pilot.sbank_ammo[0], 100);
    EXPECT_EQ(pilot.secondary_banks[1], -1);
    // The emptied slot's ship left the arrival list; the wave shrank.
    int waiting = 0;
    for (parse_object *p = Arrival_list.next; p != &Arrival_list; p = p->next) {
        EXPECT_NE(p, &Parse_objects[2]);
        waiting++;
    }
    EXPECT_EQ(waiting, 3);
    EXPECT_EQ(Wings[0].ships_per_wave, 2);
}

}  // namespace
