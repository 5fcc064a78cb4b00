// Red-alert wingman status in the headless test world on the bundled
// ships: the countdown started by the mission language on the test clock,
// the store's choice of ships and its bank encoding, and the restore by
// name into a second mission (class change, hull, banks with gaps closed,
// subsystems) with unmatched and destroyed ships removed.

#include "missionui/redalert.h"
#include "missionui/redalert_internal.h"

#include "cmdline/cmdline.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudwingmanstatus.h"
#include "hud/hudwingmanstatus_internal.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "parse/parselo.h"
#include "sexp/sexp.h"
#include "ship/ship_internal.h"
#include "sound/sound.h"
#include "support/test_util.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

const int SND_ORDERS = 57;

std::vector<int> take_events()
{
    std::vector<int> out;
    const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
    if (level) {
        for (int i = level->head; i != level->tail; i = (i + 1) % GS_QUEUE_SIZE) {
            out.push_back(level->events[i]);
        }
    }
    gameseq_init();
    return out;
}

class RedAlertStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // A short tone for the orders sound, in place before the file
        // layer indexes the folder.
        std::filesystem::create_directories(world.tree().file("data/sounds"));
        const testutil::ChildResult tone = testutil::run_program(
            "/usr/bin/sox", {"-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned-integer",
                             world.tree().file("data/sounds/tone.wav"), "synth", "0.1", "sine", "440"});
        ASSERT_EQ(tone.exit_status, 0) << tone.err;
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        gameseq_init();
        saved_mode_ = game_mode;
        game_mode = GM_NORMAL;
        Red_alert_num_slots = 0;
        Red_alert_new_mission_timestamp = 0;
        memset(Red_alert_wingman_status, 0, sizeof(Red_alert_wingman_status));
        memset(Exited_ships, 0, sizeof(Exited_ships));
        for (exited_ship_entry &e : Exited_ships) {
            e.obj_signature = -1;
        }
        Num_exited_ships = 0;
        strcpy(Mission_filename, "first.cv2");
        laser_ = weapon_class_lookup_by_name("Red Laser");
        rail_ = weapon_class_lookup_by_name("Rail Gun");
        green_ = weapon_class_lookup_by_name("Green Laser");
        hornet_ = weapon_class_lookup_by_name("Hornet Missile");
        ASSERT_GE(laser_, 0);
        ASSERT_GE(rail_, 0);
        ASSERT_GE(hornet_, 0);
        ASSERT_TRUE(Weapon_classes[rail_].flags2 & WCF2_BALLISTIC);
    }
    void TearDown() override
    {
        memset(Wingman_status, 0, sizeof(Wingman_status));
        game_mode = saved_mode_;
        Red_alert_num_slots = 0;
        Red_alert_new_mission_timestamp = 0;
        Mission_filename[0] = '\0';
        player_obj = nullptr;
        Player_ship = nullptr;
        gameseq_init();
    }

    // A ship of the class and name with the given ship flags; its slot.
    int make(const char *cls, const char *name, uint flags)
    {
        const int objnum = world.create_ship(cls, {200.0f * (float)count_++, 0.0f, 0.0f}, nullptr, 0, name);
        EXPECT_GE(objnum, 0) << name;
        if (objnum < 0) {
            return -1;
        }
        ship *shipp = world.ship_of(objnum);
        shipp->flags |= flags;
        return (int)(shipp - Ships);
    }
    void make_player(int shipnum)
    {
        player_obj = &obj_array[Ships[shipnum].objnum];
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player_ship = &Ships[shipnum];
    }
    const red_alert_ship_status *record(const char *name)
    {
        for (int i = 0; i < Red_alert_num_slots; i++) {
            if (!strcmp(Red_alert_wingman_status[i].name, name)) {
                return &Red_alert_wingman_status[i];
            }
        }
        return nullptr;
    }
    // A second mission: every ship of the first gone, a fresh level.
    void next_level()
    {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_SHIP) {
                obj_delete(i);
            }
        }
        world.level_start();
        memset(Exited_ships, 0, sizeof(Exited_ships));
        for (exited_ship_entry &e : Exited_ships) {
            e.obj_signature = -1;
        }
        Num_exited_ships = 0;
        player_obj = nullptr;
        Player_ship = nullptr;
    }

    TestWorld world;
    int count_ = 0;
    int saved_mode_ = 0;
    int laser_ = -1, rail_ = -1, green_ = -1, hornet_ = -1;
};

TEST_F(RedAlertStatusTest, TheOperatorStartsTheCountdownAndGuardsThePlayer)
{
    const int p = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    make_player(p);

    // Dead player: nothing starts.
    player_obj->hull_strength = 0.0f;
    red_alert_start_mission();
    EXPECT_EQ(red_alert_check_status(), 0);
    EXPECT_EQ(Ships[p].ship_guardian_threshold, 0);

    player_obj->hull_strength = 100.0f;
    // Through the mission language, as a mission event would.
    sexp_init();
    read_file_text_from_string("( red-alert )");
    reset_parse();
    const int node = sexp_parse_from_text();
    ASSERT_GE(node, 0);
    sexp_eval(node);
    EXPECT_EQ(Ships[p].ship_guardian_threshold, 1);
    EXPECT_TRUE(timestamp_is_set(Red_alert_new_mission_timestamp));

    // Counting: 1 and nothing posted, up to the 4000th millisecond.
    world.step(119, 1.0f / 30.0f);
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_TRUE(take_events().empty());
    EXPECT_EQ(Red_alert_num_slots, 0);
    timestamp_set_ticker(100000 + 3999);
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_TRUE(take_events().empty());

    // Outside a campaign the end ends the game; no status is stored.
    timestamp_set_ticker(100000 + 4000);
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_END_GAME});
    EXPECT_EQ(Red_alert_num_slots, 0);

    // A mission read clears a countdown under way.
    red_alert_start_mission();
    EXPECT_EQ(red_alert_check_status(), 1);
    red_alert_clear();
    EXPECT_EQ(red_alert_check_status(), 0);
}

TEST_F(RedAlertStatusTest, InACampaignTheEndStoresTheWingmenAndStartsTheNextMission)
{
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    const int p = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    make_player(p);
    make("Kestrel", "Alpha 2", SHIP_FROM_PLAYER_WING);
    red_alert_start_mission();
    timestamp_set_ticker(100000 + 4000);
    EXPECT_EQ(red_alert_check_status(), 1);
    EXPECT_EQ(take_events(), std::vector<int>{GS_EVENT_START_GAME});
    EXPECT_EQ(Red_alert_num_slots, 2);
    EXPECT_STREQ(Red_alert_precursor_mission, "first.cv2");
    // A second poll in the same frame does not end the mission again.
    EXPECT_EQ(red_alert_check_status(), 0);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(RedAlertStatusTest, TheOrdersSoundPlaysOnce)
{
    if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    const int saved_nosound = Cmdline_nosound;
    Cmdline_nosound = 0;
    gamesnd_init_tables();
    ASSERT_GT(Num_game_sounds, SND_ORDERS);
    game_sound_entry *e = &Snds[SND_ORDERS];
    SAFE_STRCPY(e->filename, "tone.wav");
    e->default_volume = 1.0f;
    e->min = 0;
    e->max = 100000;
    e->id = -1;
    e->id_sig = -1;
    ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);

    const int p = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    make_player(p);
    EXPECT_LT(Snds[SND_ORDERS].id, 0);
    red_alert_start_mission();
    EXPECT_GE(Snds[SND_ORDERS].id, 0);

    snd_close();
    gamesnd_init_tables();
    Cmdline_nosound = saved_nosound;
}

TEST_F(RedAlertStatusTest, TheStoreTakesMarkedLivingShipsThenExitedCarryShips)
{
    const int a1 = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    const int carry = make("Heron", "Freighter", SHIP_RED_ALERT_CARRY);
    make("Kestrel", "Bystander", 0);
    const int dying = make("Kestrel", "Alpha 3", SHIP_FROM_PLAYER_WING | SHIP_DYING);
    (void)dying;

    ship *s = &Ships[a1];
    obj_array[s->objnum].hull_strength = 77.5f;
    // Banks: laser, rail gun with 0 rounds, and an empty third; missiles in
    // the first secondary bank only.
    s->weapons.primary_bank_weapons[0] = laser_;
    s->weapons.primary_bank_weapons[1] = rail_;
    s->weapons.primary_bank_ammo[1] = 0;
    s->weapons.primary_bank_weapons[2] = -1;
    s->weapons.secondary_bank_weapons[0] = hornet_;
    s->weapons.secondary_bank_ammo[0] = 7;
    s->weapons.secondary_bank_weapons[1] = -1;
    s->weapons.secondary_bank_weapons[2] = -1;
    s->weapons.secondary_bank_weapons[3] = -1;
    s->subsys_list.next->current_hits = 12.0f;
    s->subsys_info[0].current_hits = 3.5f;

    // Exited: a destroyed carry ship, a departed one, a removed one and an
    // exited ship without the mark.
    auto exited = [](int i, const char *name, int cls, int flags, int hull) {
        exited_ship_entry &e = Exited_ships[i];
        SAFE_STRCPY(e.ship_name, name);
        e.ship_class = cls;
        e.flags = flags;
        e.hull_strength = hull;
        e.obj_signature = 100 + i;
    };
    const int kestrel = ship_class_lookup_by_name("Kestrel");
    exited(0, "Alpha 2", kestrel, SEF_DESTROYED | SEF_RED_ALERT_CARRY, 0);
    exited(1, "Beta 1", kestrel, SEF_DEPARTED | SEF_RED_ALERT_CARRY, 55);
    exited(2, "Unmarked", kestrel, SEF_DEPARTED, 10);
    exited(3, "Beta 2", kestrel, SEF_PLAYER_DELETED | SEF_RED_ALERT_CARRY, 20);
    Num_exited_ships = 4;

    red_alert_store_wingman_status();
    ASSERT_EQ(Red_alert_num_slots, 5);
    EXPECT_STREQ(Red_alert_wingman_status[0].name, "Alpha 1");
    EXPECT_STREQ(Red_alert_wingman_status[1].name, "Freighter");
    EXPECT_STREQ(Red_alert_wingman_status[2].name, "Alpha 2");
    EXPECT_STREQ(Red_alert_wingman_status[3].name, "Beta 1");
    EXPECT_STREQ(Red_alert_wingman_status[4].name, "Beta 2");

    const red_alert_ship_status &r = Red_alert_wingman_status[0];
    EXPECT_FLOAT_EQ(r.hull, 77.5f);
    EXPECT_EQ(r.ship_class, kestrel);
    EXPECT_EQ(r.wep[0], laser_);
    EXPECT_EQ(r.wep_count[0], 1);
    EXPECT_EQ(r.wep[1], rail_);
    EXPECT_EQ(r.wep_count[1], 2);
    EXPECT_EQ(r.wep[2], -1);
    EXPECT_EQ(r.wep_count[2], -1);
    EXPECT_EQ(r.wep[3], hornet_);
    EXPECT_EQ(r.wep_count[3], 7);
    for (int b = 4; b < RED_ALERT_BANKS; b++) {
        EXPECT_EQ(r.wep_count[b], -1) << b;
    }
    EXPECT_FLOAT_EQ(r.subsys_current_hits[0], 12.0f);
    EXPECT_FLOAT_EQ(r.subsys_aggregate_current_hits[0], 3.5f);
    EXPECT_EQ(Red_alert_wingman_status[1].ship_class, Ships[carry].ship_class);

    // Destroyed and removed read as class -1; a departed ship keeps its class
    // and whole-number hull.
    EXPECT_EQ(Red_alert_wingman_status[2].ship_class, -1);
    EXPECT_EQ(Red_alert_wingman_status[3].ship_class, kestrel);
    EXPECT_FLOAT_EQ(Red_alert_wingman_status[3].hull, 55.0f);
    EXPECT_EQ(Red_alert_wingman_status[4].ship_class, -1);
}

TEST_F(RedAlertStatusTest, ThirtyTwoLivingShipsLeaveNoRoomForExitedOnes)
{
    for (int i = 0; i < MAX_RED_ALERT_SLOTS + 2; i++) {
        const std::string name = "Wing " + std::to_string(i);
        make("Heron", name.c_str(), SHIP_FROM_PLAYER_WING);
    }
    SAFE_STRCPY(Exited_ships[0].ship_name, "Gone");
    Exited_ships[0].flags = SEF_DEPARTED | SEF_RED_ALERT_CARRY;
    red_alert_store_wingman_status();
    EXPECT_EQ(Red_alert_num_slots, MAX_RED_ALERT_SLOTS);
    EXPECT_STREQ(Red_alert_wingman_status[MAX_RED_ALERT_SLOTS - 1].name, "Wing 31");
    EXPECT_EQ(record("Gone"), nullptr);
}

TEST_F(RedAlertStatusTest, TheRestoreAppliesRecordsByNameAndRemovesTheRest)
{
    game_mode = GM_NORMAL | GM_CAMPAIGN_MODE;
    const int kestrel = ship_class_lookup_by_name("Kestrel");
    const int heron = ship_class_lookup_by_name("Heron");

    // First mission: Alpha 1 a Kestrel whose first primary bank is empty
    // (stored -1) and whose rail gun holds 0 rounds; its first subsystem
    // destroyed.
    const int a1 = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    ship *s = &Ships[a1];
    obj_array[s->objnum].hull_strength = 64.0f;
    s->weapons.primary_bank_weapons[0] = -1;
    s->weapons.primary_bank_weapons[1] = rail_;
    s->weapons.primary_bank_ammo[1] = 0;
    s->weapons.primary_bank_weapons[2] = green_;
    s->weapons.secondary_bank_weapons[0] = -1;
    s->weapons.secondary_bank_weapons[1] = hornet_;
    s->weapons.secondary_bank_ammo[1] = 5;
    s->weapons.secondary_bank_weapons[2] = -1;
    s->weapons.secondary_bank_weapons[3] = -1;
    s->subsys_list.next->current_hits = 0.0f;
    s->subsys_list.next->next->current_hits = 9.0f;
    // Alpha 2 flies a Heron here but a Kestrel in the next mission's file.
    const int a2 = make("Heron", "alpha 2", SHIP_FROM_PLAYER_WING);
    obj_array[Ships[a2].objnum].hull_strength = 30.0f;
    SAFE_STRCPY(Exited_ships[0].ship_name, "Alpha 3");
    Exited_ships[0].ship_class = kestrel;
    Exited_ships[0].flags = SEF_DESTROYED | SEF_RED_ALERT_CARRY;
    red_alert_store_wingman_status();
    ASSERT_EQ(Red_alert_num_slots, 3);

    // The red-alert mission: the three again, a starting-wing ship nobody
    // stored, and an unmarked ship; Alpha 3 and Alpha 4 hold wingman gauge
    // places and wing 0 slots.
    next_level();
    const int n1 = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    const int n2 = make("Kestrel", "Alpha 2", SHIP_FROM_PLAYER_WING);
    const int n3 = make("Kestrel", "Alpha 3", SHIP_FROM_PLAYER_WING);
    const int n4 = make("Kestrel", "Alpha 4", SHIP_FROM_PLAYER_WING);
    const int other = make("Kestrel", "Cargo", 0);
    wing_record &w = Wings[0];
    const wing_record saved_wing = w;
    memset(&w, 0, sizeof(w));
    SAFE_STRCPY(w.name, "Alpha");
    w.waves = 1;
    w.wave = 1;
    const int members[] = {n1, n2, n3, n4};
    for (int i = 0; i < 4; i++) {
        w.ships[i] = members[i];
        Ships[members[i]].wingnum = 0;
        Ships[members[i]].wing_status_wing = 0;
        Ships[members[i]].wing_status_pos = (ubyte)i;
    }
    w.present_count = 4;
    w.arrived_total = 4;
    const int sig3 = obj_array[Ships[n3].objnum].signature;
    const int sig4 = obj_array[Ships[n4].objnum].signature;
    const int other_obj = Ships[other].objnum;

    red_alert_restore_wingman_status();

    // Alpha 1: hull, banks closed up in bank order, subsystems.
    ship *r1 = &Ships[n1];
    ASSERT_GE(r1->objnum, 0);
    EXPECT_EQ(r1->ship_class, kestrel);
    EXPECT_FLOAT_EQ(obj_array[r1->objnum].hull_strength, 64.0f);
    EXPECT_EQ(r1->weapons.num_primary_banks, 2);
    EXPECT_EQ(r1->weapons.primary_bank_weapons[0], rail_);
    EXPECT_EQ(r1->weapons.primary_bank_ammo[0], 0);
    EXPECT_EQ(r1->weapons.primary_bank_weapons[1], green_);
    EXPECT_EQ(r1->weapons.primary_bank_ammo[1], 0);
    EXPECT_EQ(r1->weapons.num_secondary_banks, 1);
    EXPECT_EQ(r1->weapons.secondary_bank_weapons[0], hornet_);
    EXPECT_EQ(r1->weapons.secondary_bank_ammo[0], 5);
    EXPECT_FLOAT_EQ(r1->subsys_list.next->current_hits, 0.0f);
    EXPECT_TRUE(r1->subsys_list.next->base_instance.blown_off);
    EXPECT_FLOAT_EQ(r1->subsys_list.next->next->current_hits, 9.0f);
    EXPECT_FALSE(r1->subsys_list.next->next->base_instance.blown_off);

    // Alpha 2 matched without regard to case: it changes class first.
    ship *r2 = &Ships[n2];
    ASSERT_GE(r2->objnum, 0);
    EXPECT_EQ(r2->ship_class, heron);
    EXPECT_FLOAT_EQ(obj_array[r2->objnum].hull_strength, 30.0f);

    // Alpha 3 (destroyed) and Alpha 4 (never stored) are gone: exited as
    // removed, dead in the gauge, out of the wing; the unmarked ship stays.
    for (int sig : {sig3, sig4}) {
        SCOPED_TRACE(sig);
        for (int i = 0; i < MAX_OBJECTS; i++) {
            EXPECT_FALSE(obj_array[i].type == OBJ_SHIP && obj_array[i].signature == sig) << i;
        }
    }
    const int e3 = ship_find_exited_ship_by_name("Alpha 3");
    const int e4 = ship_find_exited_ship_by_name("Alpha 4");
    ASSERT_GE(e3, 0);
    ASSERT_GE(e4, 0);
    EXPECT_TRUE(Exited_ships[e3].flags & SEF_PLAYER_DELETED);
    EXPECT_TRUE(Exited_ships[e4].flags & SEF_PLAYER_DELETED);
    EXPECT_EQ(Wingman_status[0].slot_state[2], HUD_WINGMAN_STATUS_DEAD);
    EXPECT_EQ(Wingman_status[0].slot_state[3], HUD_WINGMAN_STATUS_DEAD);
    EXPECT_EQ(w.present_count, 2);
    EXPECT_EQ(obj_array[other_obj].type, OBJ_SHIP);

    w = saved_wing;
}

TEST_F(RedAlertStatusTest, OutsideACampaignTheRestoreDoesNothing)
{
    const int a1 = make("Kestrel", "Alpha 1", SHIP_FROM_PLAYER_WING);
    obj_array[Ships[a1].objnum].hull_strength = 10.0f;
    red_alert_store_wingman_status();
    obj_array[Ships[a1].objnum].hull_strength = 99.0f;
    make("Kestrel", "Alpha 9", SHIP_FROM_PLAYER_WING);
    red_alert_restore_wingman_status();
    EXPECT_FLOAT_EQ(obj_array[Ships[a1].objnum].hull_strength, 99.0f);
    EXPECT_GE(ship_find_by_name("Alpha 9", 0), 0);
}

}  // namespace
