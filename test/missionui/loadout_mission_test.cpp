// Pools, slots and statuses of the loadout model built from our own bundled
// missions read by the real mission reader and started on the game's own
// road (the headless mission runner), and the ship moves on them as a table
// with the loadout invariants checked after every step.
#include "loadout_fixture.h"

#include "mission/mission_fixture.h"
#include "support/mission_runner.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"

#include <vector>
#include "missionui/missionshipchoice_internal.h"

namespace {

using missionrunner::MissionRunner;

class LoadoutMissionTest : public loadouttest::LoadoutTestOn<::testing::Test> {
protected:
    // The hand-made classes of the base are not wanted: the mission's tables
    // are the bundled ones.
    void SetUp() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        local_net_player = nullptr;
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
    }
    void TearDown() override
    {
        // The weapons' animations the set-up loaded keep their files open
        // until released (as leaving the loadout screens does).
        wl_release_unopened();
        clear_loadout();
        common_clear_team_pointers();
        Ship_select_num_wings = 0;
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
        Wl_inited = 0;
    }

    void start(const char *mission)
    {
        runner.use_bundled_data();
        ASSERT_TRUE(runner.start(mission));
        kestrel = ship_class_lookup_by_name("Kestrel");
        heron = ship_class_lookup_by_name("Heron");
        mallard = ship_class_lookup_by_name("Mallard");
        ASSERT_TRUE(kestrel >= 0 && heron >= 0 && mallard >= 0);
        ss_init_all();
        wl_common_init();
    }

    MissionRunner runner;
    int kestrel = -1, heron = -1, mallard = -1;
};

TEST_F(LoadoutMissionTest, EscortPoolsSlotsAndStatusesFromTheMissionFile)
{
    start("sm-escort.cv2");
    expect_sane("after the set-up");

    // "$Ship Choices:" Kestrel 2, Heron 1, Mallard 3: the spare ships beside
    // the wings' own.
    EXPECT_EQ(Cur_ship_pool[kestrel], 2);
    EXPECT_EQ(Cur_ship_pool[heron], 1);
    EXPECT_EQ(Cur_ship_pool[mallard], 3);

    // Alpha (Kestrel, Heron, Kestrel) in slots 0 to 2, Beta (two Mallards)
    // in slots 4 and 5; the rest locked.
    ASSERT_EQ(Ship_select_num_wings, 2);
    EXPECT_EQ(Ship_select_wings[0][0].num_slots, 3);
    EXPECT_EQ(Ship_select_wings[0][1].num_slots, 2);
    const int classes[8] = {kestrel, heron, kestrel, -1, mallard, mallard, -1, -1};
    const int statuses[8] = {SS_SLOT_FILLED | SS_SLOT_PLAYER,
                             SS_SLOT_FILLED,
                             SS_SLOT_FILLED,
                             SS_SLOT_LOCKED,
                             SS_SLOT_FILLED,
                             SS_SLOT_FILLED,
                             SS_SLOT_LOCKED,
                             SS_SLOT_LOCKED};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(Cur_wing_slots[i].ship_class, classes[i]) << "slot " << i;
        EXPECT_EQ(ss_slot_status(i), statuses[i]) << "slot " << i;
    }
    for (int i = 8; i < MAX_WSS_SLOTS; i++) {
        EXPECT_EQ(ss_slot_status(i), SS_SLOT_LOCKED) << "slot " << i;
    }
    EXPECT_TRUE(ss_slot_is_player(0));
    EXPECT_FALSE(ss_slot_is_player(1));
}

// One move of a ship and what it must leave.
struct ship_move {
    const char *what;
    int kind;  // 0 swap slots, 1 slot to pool, 2 pool to slot, 3 pool onto a filled slot
    int a;     // from slot, or slot, or class key
    int b;     // to slot, or class key, or slot
    int result;
    int sound;  // -1: none asked
    std::vector<int> slot_classes;  // slots 0..5 after, as class keys
    std::vector<int> pools;         // Kestrel, Heron, Mallard after
};

TEST_F(LoadoutMissionTest, EscortShipMovesKeepTheInvariants)
{
    start("sm-escort.cv2");
    const int K = 0, H = 1, M = 2, E = -1;
    auto cls = [&](int key) { return key == K ? kestrel : key == H ? heron : key == M ? mallard : -1; };

    const ship_move moves[] = {
        {"Heron and Mallard change places", 0, 1, 4, 1, 2, {K, M, K, E, H, M}, {2, 1, 3}},
        {"Kestrel back to the pool", 1, 2, K, 1, 3, {K, M, E, E, H, M}, {3, 1, 3}},
        {"Heron from the pool into the emptied slot", 2, H, 2, 1, 2, {K, M, H, E, H, M}, {3, 0, 3}},
        {"no Heron left for another slot", 3, H, 5, 0, -1, {K, M, H, E, H, M}, {3, 0, 3}},
        {"Kestrel from the pool over a Mallard", 3, K, 5, 1, 2, {K, M, H, E, H, K}, {2, 0, 4}},
        {"the player's slot swaps with a wingman's", 0, 0, 1, 1, 2, {M, K, H, E, H, K}, {2, 0, 4}},
    };
    const auto start_totals = count_all();
    for (const ship_move &m : moves) {
        int sound = -1;
        int result = -1;
        switch (m.kind) {
        case 0:
            result = ss_swap_slots(m.a, m.b, &sound);
            break;
        case 1:
            result = ss_slot_to_pool(m.a, cls(m.b), &sound);
            break;
        case 2:
            result = ss_pool_to_slot(cls(m.a), m.b, &sound);
            break;
        default:
            result = ss_swap_pool_and_slot(cls(m.a), m.b, &sound);
            break;
        }
        EXPECT_EQ(result, m.result) << m.what;
        if (m.sound >= 0) {
            EXPECT_EQ(sound, m.sound) << m.what;
        }
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(Cur_wing_slots[i].ship_class, cls(m.slot_classes[(size_t)i])) << m.what << ": slot " << i;
        }
        EXPECT_EQ(Cur_ship_pool[kestrel], m.pools[0]) << m.what;
        EXPECT_EQ(Cur_ship_pool[heron], m.pools[1]) << m.what;
        EXPECT_EQ(Cur_ship_pool[mallard], m.pools[2]) << m.what;
        EXPECT_EQ(count_all(), start_totals) << m.what << ": ships or weapons made or lost";
        expect_sane(m.what);
    }
    // The emptied slot shows empty; the player's mark stays with the slot.
    EXPECT_TRUE(ss_slot_is_player(0));

    // Reset brings the mission's loadout back.
    ss_reset_to_mission();
    EXPECT_EQ(Cur_wing_slots[1].ship_class, heron);
    EXPECT_EQ(Cur_wing_slots[5].ship_class, mallard);
    EXPECT_EQ(Cur_ship_pool[kestrel], 2);
    EXPECT_EQ(Cur_ship_pool[heron], 1);
    EXPECT_EQ(Cur_ship_pool[mallard], 3);
    EXPECT_EQ(count_all(), start_totals);
}

TEST_F(LoadoutMissionTest, PicketWeaponPoolAndTheWingsBanks)
{
    start("sm-picket.cv2");
    expect_sane("after the set-up");
    EXPECT_EQ(Cur_ship_pool[kestrel], 4);
    EXPECT_EQ(Cur_ship_pool[heron], 2);
    EXPECT_EQ(Cur_ship_pool[mallard], 2);
    ASSERT_EQ(Ship_select_num_wings, 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Cur_wing_slots[i].ship_class, kestrel) << "slot " << i;
        EXPECT_EQ(ss_slot_status(i), i == 0 ? (SS_SLOT_FILLED | SS_SLOT_PLAYER) : SS_SLOT_FILLED) << "slot " << i;
    }
    // The Kestrels' starting banks came out of the mission's weapon pool:
    // what is in the banks and the pool adds up to the pool of the file.
    const int red = weapon_class_lookup_by_name("Red Laser");
    const int hornet = weapon_class_lookup_by_name("Hornet Missile");
    const auto pool_totals = count_all();
    EXPECT_EQ(pool_totals.weapons.count(red) ? pool_totals.weapons.at(red) : 0, 12);
    EXPECT_EQ(pool_totals.weapons.count(hornet) ? pool_totals.weapons.at(hornet) : 0, 160);
    EXPECT_LT(Cur_weapon_pool[hornet], 160);
    EXPECT_EQ(Cur_wing_slots[0].weapon_class[0], red);
    EXPECT_EQ(Cur_wing_slots[0].weapon_count[0], 1);
}

// The commit on our mission's ships, then two replays: the same file with
// the same "$Modified:" gets the kept loadout back, an edited one does not.
TEST_F(LoadoutMissionTest, CommitOnOurMissionAndTheReplays)
{
    start("sm-picket.cv2");
    // As the screen drops them: the slot bits follow the moves.
    ASSERT_EQ(ss_apply_drop(3, -1, heron, 1, -1, 0), 1);
    ASSERT_EQ(ss_apply_drop(0, 2, -1, -1, kestrel, 0), 1);
    gameseq_init();
    const int pending = gameseq_get_pending_event_count();
    loadout_commit();
    ASSERT_EQ(gameseq_get_pending_event_count(), pending + 1) << "the commit was refused";

    EXPECT_EQ(Ships[ship_find_by_name("Alpha 2", 0)].ship_class, heron);
    EXPECT_LT(ship_find_by_name("Alpha 3", 0), 0);
    EXPECT_GE(ship_find_exited_ship_by_name("Alpha 3"), 0);
    EXPECT_STREQ(Stored_loadout.mission_filename, Current_mission_filename);
    EXPECT_STREQ(Stored_loadout.mission_modified, "12/17/26 at 10:00:00");
    const std::string mission_text = testutil::read_file(runner.world().tree().file("data/missions/sm-picket.cv2"));
    ASSERT_FALSE(mission_text.empty());

    auto replay = [&](const std::string &text) {
        MissionRunner again;
        again.use_bundled_data();
        again.mission("sm-picket.cv2", text);
        EXPECT_TRUE(again.start("sm-picket.cv2"));
        common_apply_stored_loadout();
        const int alpha2 = ship_find_by_name("Alpha 2", 0);
        const std::string seen = std::to_string(alpha2 >= 0 ? Ships[alpha2].ship_class : -1) + " " +
                                 std::to_string(ship_find_by_name("Alpha 3", 0) >= 0);
        common_clear_team_pointers();
        return seen;
    };
    EXPECT_EQ(replay(mission_text), std::to_string(heron) + " 0");
    EXPECT_EQ(replay(missiontest::edit(mission_text, "$Modified: 12/17/26 at 10:00:00",
                                       "$Modified: 12/18/26 at 09:00:00")),
              std::to_string(kestrel) + " 1");
}

// A mission whose player flies in a wing hands its ships their guns from the
// mission's weapons pool: a mission without one sends the player out
// unarmed, so every such mission of ours must carry one.
TEST_F(LoadoutMissionTest, OurWingMissionsArmThePlayerThroughTheLoadout)
{
    for (const char *mission : {"nw-depot.cv2", "nw-fallback.cv2", "sm-picket.cv2", "sm-escort.cv2"}) {
        SCOPED_TRACE(mission);
        start(mission);
        gameseq_init();
        const int pending = gameseq_get_pending_event_count();
        loadout_commit();
        ASSERT_EQ(gameseq_get_pending_event_count(), pending + 1) << "the commit was refused";
        const int alpha1 = ship_find_by_name("Alpha 1", 0);
        ASSERT_GE(alpha1, 0);
        EXPECT_GE(Ships[alpha1].weapons.primary_bank_weapons[0], 0);
        wl_release_unopened();
        clear_loadout();
        common_clear_team_pointers();
        Ship_select_num_wings = 0;
        Wl_inited = 0;
    }
}

}  // namespace
