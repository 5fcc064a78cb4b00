// The loadout commit in the test world with our bundled ships: the player
// wing Alpha flies at mission start; the player changes ships and weapons,
// commits, and the ships change class and weapons, the emptied slot's ship
// leaves the mission, and the loadout is kept; a replay of the same mission
// with the same "$Modified:" text gets the kept loadout back, another one
// does not.
#include "support/test_world.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <gtest/gtest.h>

using testworld::TestWorld;

namespace {

class LoadoutCommitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        saved_mode = game_mode;
        game_mode = GM_NORMAL;
        player_init();
        kestrel = ship_class_lookup_by_name("Kestrel");
        heron = ship_class_lookup_by_name("Heron");
        mallard = ship_class_lookup_by_name("Mallard");
        red = weapon_class_lookup_by_name("Red Laser");
        hornet = weapon_class_lookup_by_name("Hornet Missile");
        lance = weapon_class_lookup_by_name("Lance Missile");
        ASSERT_GE(kestrel, 0);
        ASSERT_GE(heron, 0);
        ASSERT_GE(mallard, 0);
        ASSERT_GE(hornet, 0);
        ASSERT_GE(lance, 0);
        strcpy(Current_mission_filename, "convoy");
        strcpy(Mission_info.modified, "01/02/26 at 08:00:00");
        Mission_info.flags = 0;
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
    }
    void TearDown() override
    {
        common_clear_team_pointers();
        Ship_select_num_wings = 0;
        Num_wings = 0;
        Starting_wings[0] = -1;
        memset(Team_pools, 0, sizeof(Team_pools));
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
        Current_mission_filename[0] = '\0';
        Mission_info.modified[0] = '\0';
        player_obj = nullptr;
        Player_ship = nullptr;
        game_mode = saved_mode;
    }

    // A level with Alpha 1 (the player's Kestrel), Alpha 2 (Kestrel) and
    // Alpha 3 (Heron) present, and the mission's pools.
    void start_level()
    {
        world.level_start();
        const int classes[3] = {kestrel, kestrel, heron};
        memset(&Wings[0], 0, sizeof(wing_record));
        strcpy(Wings[0].name, "Alpha");
        for (int &s : Wings[0].ships) {
            s = -1;
        }
        for (int i = 0; i < 3; i++) {
            const std::string name = "Alpha " + std::to_string(i + 1);
            objs[i] = world.create_ship(Ship_classes[classes[i]].name, {i * 40.0f, 0.0f, 0.0f}, nullptr, 0,
                                        name.c_str());
            ASSERT_GE(objs[i], 0);
            ships[i] = obj_array[objs[i]].instance;
            Ships[ships[i]].wingnum = 0;
            Ships[ships[i]].wing_status_wing = 0;
            Ships[ships[i]].wing_status_pos = (ubyte)i;
            Wings[0].ships[i] = ships[i];
        }
        Wings[0].present_count = 3;
        Wings[0].ships_per_wave = 3;
        Wings[0].waves = 1;
        Wings[0].wave = 1;
        Wings[0].arrived_total = 3;
        Num_wings = 1;
        Starting_wings[0] = 0;
        Starting_wings[1] = -1;
        Starting_wings[2] = -1;
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        player_obj = &obj_array[objs[0]];
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = &Ships[ships[0]];
        Player->objnum = objs[0];

        memset(Team_pools, 0, sizeof(Team_pools));
        Team_pools[0].default_ship = kestrel;
        Team_pools[0].ship_choice_count = 1;
        Team_pools[0].ship_choice_class[0] = mallard;
        Team_pools[0].ship_choice_amount[0] = 1;
        Team_pools[0].weapon_amount[red] = 10;
        Team_pools[0].weapon_amount[hornet] = 200;
        Team_pools[0].weapon_amount[lance] = 50;
        Common_team = 0;
    }

    TestWorld world;
    int saved_mode = 0;
    int kestrel = -1, heron = -1, mallard = -1;
    int red = -1, hornet = -1, lance = -1;
    int objs[3] = {-1, -1, -1};
    int ships[3] = {-1, -1, -1};
};

TEST_F(LoadoutCommitTest, CommitWritesTheWingAndKeepsTheLoadoutForAReplay)
{
    start_level();
    ss_init_all();
    wl_common_init();
    ASSERT_EQ(Ship_select_num_wings, 1);
    EXPECT_EQ(ss_slot_status(0), SS_SLOT_FILLED | SS_SLOT_PLAYER);
    EXPECT_EQ(ss_slot_status(1), SS_SLOT_FILLED);
    EXPECT_EQ(ss_slot_status(2), SS_SLOT_FILLED);
    EXPECT_EQ(ss_slot_status(3), SS_SLOT_LOCKED);
    // The slots start with the ships' own banks.
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[3], Ships[ships[0]].weapons.secondary_bank_weapons[0]);

    // Alpha 2 stays home, Alpha 3 takes the pool's Mallard, the player
    // loads Lances into the first missile bank.
    ASSERT_EQ(ss_apply_drop(0, 1, -1, -1, kestrel, 0), 1);
    ASSERT_EQ(ss_apply_drop(3, -1, mallard, 2, -1, 0), 1);
    ASSERT_EQ(wl_request_move(-1, lance, 3, -1, 0, -1, true), 1);
    EXPECT_EQ(ss_slot_status(1), SS_SLOT_EMPTY);

    gameseq_init();
    const int pending = gameseq_get_pending_event_count();
    loadout_commit();
    EXPECT_EQ(gameseq_get_pending_event_count(), pending + 1);

    EXPECT_EQ(Ships[ships[0]].weapons.secondary_bank_weapons[0], lance);
    EXPECT_EQ(Ships[ships[0]].weapons.secondary_bank_ammo[0], Cur_wing_slots[0].weapon_count[3]);
    EXPECT_EQ(Ships[ships[2]].ship_class, mallard);
    EXPECT_EQ(Ships[ships[2]].weapons.secondary_bank_ammo[0], Cur_wing_slots[2].weapon_count[3]);
    // Alpha 2 left the mission before it started.
    EXPECT_EQ(world.obj(objs[1]), nullptr);
    EXPECT_GE(ship_find_exited_ship_by_name("Alpha 2"), 0);
    EXPECT_EQ(Wings[0].present_count, 2);
    EXPECT_STREQ(Stored_loadout.mission_filename, "convoy");
    EXPECT_STREQ(Stored_loadout.mission_modified, "01/02/26 at 08:00:00");
    EXPECT_EQ(Stored_loadout.slots[1].ship_class, -1);
    EXPECT_EQ(Stored_loadout.slots[2].ship_class, mallard);

    // The same mission again: the kept loadout is put on the new ships.
    common_clear_team_pointers();
    start_level();
    common_apply_stored_loadout();
    EXPECT_EQ(world.obj(objs[1]), nullptr);
    EXPECT_EQ(Wings[0].present_count, 2);
    EXPECT_EQ(Ships[ships[2]].ship_class, mallard);
    EXPECT_EQ(Ships[ships[0]].weapons.secondary_bank_weapons[0], lance);

    // The mission edited since: the ships stay as the mission has them.
    start_level();
    strcpy(Mission_info.modified, "03/02/26 at 09:00:00");
    common_apply_stored_loadout();
    EXPECT_NE(world.obj(objs[1]), nullptr);
    EXPECT_EQ(Wings[0].present_count, 3);
    EXPECT_EQ(Ships[ships[2]].ship_class, heron);
    EXPECT_EQ(Ships[ships[0]].weapons.secondary_bank_weapons[0], hornet);
}

}  // namespace
