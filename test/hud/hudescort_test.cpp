// The escort list in the headless test world: ordering by priority and
// name, merges that keep hit flashes, the list limit and its message,
// frame maintenance, next-escort targeting and the rows drawn through the
// recording renderer, their names scrambled under EMP.

#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"

#include "ai/ai.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "hud/hudmessage_internal.h"
#include "hud/hudparse.h"
#include "io/timer.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/emp.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

class EscortWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        ASSERT_GE(player_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        world.set_player_pointers(player_objnum);
        ai_set_target(Player_ai, -1);
        Max_escort_ships = 3;
        hud_escort_clear();
        Hud_message_line_requests = 0;
        Hud_message_last_line.text[0] = 0;
    }
    void TearDown() override
    {
        hud_escort_clear();
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // A ship on the player's team flagged for the escort list.
    int flagged(const char *name, int priority)
    {
        const int objnum = world.create_ship("Test Fighter", {(float)(made_++) * 50.0f, 100.0f, 0.0f}, nullptr, 0, name);
        EXPECT_GE(objnum, 0) << name;
        ship *shipp = world.ship_of(objnum);
        shipp->escort_priority = priority;
        shipp->flags |= SHIP_ESCORT;
        return objnum;
    }
    std::vector<std::string> listed()
    {
        std::vector<std::string> out;
        for (int i = 0; i < hud_escort_num_ships(); i++) {
            const int objnum = hud_escort_ship_objnum(i);
            out.push_back(objnum >= 0 ? world.ship_of(objnum)->ship_name : "?");
        }
        return out;
    }

    TestWorld world;
    int player_objnum = -1;
    int made_ = 0;
};

TEST_F(EscortWorld, TheListOrdersByPriorityThenNameAndStopsAtItsMaximum)
{
    flagged("Delta", 10);
    flagged("charlie", 20);
    flagged("Bravo", 20);
    flagged("Echo", 5);
    hud_escort_rebuild(1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Bravo", "charlie", "Delta"}));

    // Adding a fifth ship with the key: the list is full.
    const int foxtrot = world.create_ship("Test Fighter", {0.0f, 300.0f, 0.0f}, nullptr, 0, "Foxtrot");
    world.ship_of(foxtrot)->escort_priority = 1;
    hud_escort_add_or_remove(foxtrot, 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Bravo", "charlie", "Delta"}));
    EXPECT_STREQ(Hud_message_last_line.text, "Escort list is full with 3 ships");
    EXPECT_NE(world.ship_of(foxtrot)->flags & SHIP_ESCORT, 0u);

    // Quietly (a ship arriving with the flag): no message.
    Hud_message_last_line.text[0] = 0;
    const int golf = world.create_ship("Test Fighter", {0.0f, 400.0f, 0.0f}, nullptr, 0, "Golf");
    hud_escort_add_or_remove(golf, 1);
    EXPECT_STREQ(Hud_message_last_line.text, "");

    // A higher priority pushes into the list.
    const int alpha = world.create_ship("Test Fighter", {0.0f, 500.0f, 0.0f}, nullptr, 0, "Apex");
    world.ship_of(alpha)->escort_priority = 30;
    hud_escort_add_or_remove(alpha, 0);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Apex", "Bravo", "charlie"}));
    EXPECT_STREQ(Hud_message_last_line.text, "");

    // The key on a listed ship removes it and clears its flag; the next
    // flagged ship fills the gap.
    hud_escort_add_or_remove(alpha, 0);
    EXPECT_EQ(world.ship_of(alpha)->flags & SHIP_ESCORT, 0u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Bravo", "charlie", "Delta"}));

    // Clearing keeps the flags: the next addition brings them back.
    hud_escort_clear();
    EXPECT_EQ(hud_escort_num_ships(), 0);
    hud_escort_add_ship(world.obj(golf), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"Bravo", "charlie", "Delta"}));
}

TEST_F(EscortWorld, AFullCandidateListRefusesTheNewShip)
{
    Max_escort_ships = MAX_COMPLETE_ESCORT_LIST;
    for (int i = 0; i < MAX_COMPLETE_ESCORT_LIST; i++) {
        flagged(("Ship " + std::to_string(i)).c_str(), 10);
    }
    hud_escort_rebuild(1);
    ASSERT_EQ(hud_escort_num_ships(), MAX_COMPLETE_ESCORT_LIST);
    const int extra = world.create_ship("Test Fighter", {0.0f, 900.0f, 0.0f}, nullptr, 0, "Extra");
    world.ship_of(extra)->escort_priority = 99;
    hud_escort_add_or_remove(extra, 0);
    EXPECT_EQ(world.ship_of(extra)->flags & SHIP_ESCORT, 0u);
    EXPECT_EQ(hud_escort_num_ships(), MAX_COMPLETE_ESCORT_LIST);
    EXPECT_STREQ(Hud_message_last_line.text, "Escort list is full with 20 ships");
}

TEST_F(EscortWorld, HitFlashesSurviveMergesAndGoneShipsLeave)
{
    const int bravo = flagged("Bravo", 20);
    const int delta = flagged("Delta", 10);
    hud_escort_rebuild(1);
    hud_escort_ship_hit(world.obj(delta), -1);
    hud_escort_ship_hit(world.obj(bravo), 1);
    EXPECT_TRUE(timestamp_is_set(Escort_ships[1].hit.hit_timers[SHIELD_HIT_HULL]));
    EXPECT_FALSE(timestamp_passed(Escort_ships[1].hit.hit_timers[SHIELD_HIT_HULL]));
    const int delta_hull_timer = Escort_ships[1].hit.hit_timers[SHIELD_HIT_HULL];
    // The front quadrant is display slot 0.
    EXPECT_FALSE(timestamp_passed(Escort_ships[0].hit.hit_timers[0]));

    // A new ship sorts in front; each ship keeps its own flash.
    const int apex = flagged("Apex", 30);
    hud_escort_add_ship(world.obj(apex), 1);
    ASSERT_EQ(listed(), (std::vector<std::string>{"Apex", "Bravo", "Delta"}));
    EXPECT_EQ(Escort_ships[2].hit.hit_timers[SHIELD_HIT_HULL], delta_hull_timer);
    EXPECT_FALSE(timestamp_passed(Escort_ships[1].hit.hit_timers[0]));
    EXPECT_EQ(Escort_ships[0].hit.hit_timers[SHIELD_HIT_HULL], 1);

    // A ship hidden from sensors leaves on the next frame and loses its flag.
    world.ship_of(bravo)->flags |= SHIP_HIDDEN_FROM_SENSORS;
    hud_escort_frame();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Apex", "Delta"}));
    EXPECT_EQ(world.ship_of(bravo)->flags & SHIP_ESCORT, 0u);
    // A ship marked for deletion leaves too.
    world.obj(apex)->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    hud_escort_frame();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Delta"}));
    EXPECT_EQ(Escort_ships[0].hit.hit_timers[SHIELD_HIT_HULL], delta_hull_timer);

    // A reused object number is caught by the signature.
    Escort_ships[0].obj_signature += 1;
    EXPECT_EQ(hud_escort_ship_objnum(0), -1);
    EXPECT_EQ(hud_escort_ship_objnum(5), -1);
}

TEST_F(EscortWorld, NextEscortTargetWrapsAround)
{
    const int a = flagged("Able", 3);
    const int b = flagged("Baker", 2);
    hud_escort_load_frames();
    Max_escort_ships = 3;
    hud_escort_rebuild(1);
    std::vector<int> targets;
    for (int i = 0; i < 3; i++) {
        hud_escort_target_next_entry();
        targets.push_back(Player_ai->target_obj);
    }
    EXPECT_EQ(targets, (std::vector<int>{a, b, a}));
    // An empty list changes nothing.
    hud_escort_clear();
    hud_escort_target_next_entry();
    EXPECT_EQ(Player_ai->target_obj, a);
}

TEST_F(EscortWorld, RowsShowNameHullAndStatusAndTheHitRowBlinks)
{
    const int bravo = flagged("Bravo", 20);
    const int delta = flagged("Delta", 10);
    const int echo = flagged("Echo", 5);
    ship *d = world.ship_of(delta);
    world.obj(bravo)->hull_strength = world.ship_of(bravo)->ship_max_hull_strength * 0.996f;
    world.obj(delta)->hull_strength = d->ship_max_hull_strength * 0.994f;
    world.obj(echo)->hull_strength = world.ship_of(echo)->ship_max_hull_strength * 0.001f;
    d->flags |= SHIP_DISABLED;
    hud_escort_rebuild(1);
    recording_renderer::install();
    hud_escort_render();

    struct text_at {
        std::string text;
        int x, y;
    };
    std::vector<text_at> texts;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            texts.push_back({c.text, (int)c.args[0], (int)c.args[1]});
        }
    }
    const int *top = Current_hud_layout.coords[HG_ESCORT_LIST];
    const int *start = Current_hud_layout.coords[HG_ESCORT_LIST_START];
    const int *step = Current_hud_layout.coords[HG_ESCORT_SHIP_STEP];
    const int *last = Current_hud_layout.coords[HG_ESCORT_LAST_SHIP_STEP];
    const int *name = Current_hud_layout.coords[HG_ESCORT_SHIP_NAME];
    const int *hull = Current_hud_layout.coords[HG_ESCORT_SHIP_HULL];
    const int *status = Current_hud_layout.coords[HG_ESCORT_SHIP_STATUS];
    const int x0 = top[0] + start[0], y0 = top[1] + start[1];
    const int y1 = y0 + step[1], y2 = y1 + last[1];
    const int ox = (int)Hud_offset_x, oy = (int)Hud_offset_y;
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0].text, Current_hud_layout.escort_header);
    EXPECT_EQ(texts[1].text, "Bravo");
    EXPECT_EQ(texts[1].y, y0 + name[1] + oy);
    EXPECT_EQ(texts[2].text, "100");  // 99.6 % rounds up, no shift
    EXPECT_EQ(texts[2].x, x0 + hull[0] + ox);
    EXPECT_EQ(texts[3].text, "D");
    EXPECT_EQ(texts[3].x, x0 + status[0] + ox);
    EXPECT_EQ(texts[3].y, y1 + status[1] + oy);
    EXPECT_EQ(texts[4].text, "Delta");
    EXPECT_EQ(texts[5].text, "99");  // shifted 2 pixels right
    EXPECT_EQ(texts[5].x, x0 + hull[0] + 2 + ox);
    EXPECT_EQ(texts[6].text, "Echo");
    EXPECT_EQ(texts[6].y, y2 + name[1] + oy);
    EXPECT_EQ(texts[7].text, "1");  // a sliver of hull never shows 0

    // A hull hit blinks only that row, in 200 ms phases for 1400 ms.
    hud_escort_ship_hit(world.obj(delta), -1);
    std::vector<int> phases;
    for (int t = 0; t < 1600; t += 200) {
        hud_escort_render();
        phases.push_back((Escort_ships[1].hit.bright_flags >> SHIELD_HIT_HULL) & 1);
        EXPECT_EQ(Escort_ships[0].hit.bright_flags, 0);
        timestamp_set_ticker(timestamp_now() + 200);
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 1}));
    recording_renderer::clear();
}

// With the escort list set to pop up, adding a ship, removing one and a hit
// on a listed ship each show it for 4 s; a hit on a ship not listed does
// not.
TEST_F(EscortWorld, AddsRemovalsAndHitsPopTheListUp)
{
    const uint popups = Hud_settings.popup_mask_low;
    Hud_settings.popup_mask_low |= 1u << HUD_GAUGE_ESCORT;
    const int listed = flagged("Bravo", 10);
    const int other = world.create_ship("Test Fighter", {0.0f, 300.0f, 0.0f}, nullptr, 0, "Stranger");
    ASSERT_GE(other, 0);
    hud_escort_rebuild(1);
    ASSERT_EQ(hud_escort_num_ships(), 1);
    struct popup_case {
        const char *what;
        std::function<void()> act;
        bool pops;
    };
    const popup_case cases[] = {
        {"a hit on a ship not listed", [&] { hud_escort_ship_hit(world.obj(other), 1); }, false},
        {"a hull hit on the listed ship", [&] { hud_escort_ship_hit(world.obj(listed), -1); }, true},
        {"a shield hit on the listed ship", [&] { hud_escort_ship_hit(world.obj(listed), 2); }, true},
        {"the other ship added", [&] { hud_escort_add_or_remove(other, 1); }, true},
        {"the other ship removed again", [&] { hud_escort_add_or_remove(other, 1); }, true},
    };
    for (const popup_case &c : cases) {
        SCOPED_TRACE(c.what);
        hud_popup_timers_reset();
        ASSERT_FALSE(hud_gauge_popup_showing(HUD_GAUGE_ESCORT));
        c.act();
        EXPECT_EQ(hud_gauge_popup_showing(HUD_GAUGE_ESCORT) != 0, c.pops);
        if (c.pops) {
            EXPECT_EQ(timestamp_until(Hud_gauge_popup_timers[HUD_GAUGE_ESCORT]), 4000);
        }
    }
    EXPECT_EQ(hud_escort_num_ships(), 1);
    Hud_settings.popup_mask_low = popups;
    hud_popup_timers_reset();
}

// Under an EMP each row's ship name goes through the EMP text output as the
// row's own text item (6 for the first row on), which shows another ship's
// name; the header and the hull numbers stay as they are.
TEST_F(EscortWorld, UnderAnEmpEachRowsNameIsScrambledAsItsOwnTextItem)
{
    flagged("Bravo", 20);
    flagged("Delta", 10);
    flagged("Echo", 5);
    hud_escort_rebuild(1);
    auto drawn = []() {
        recording_renderer::install();
        hud_escort_render();
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c.text);
            }
        }
        return out;
    };
    emp_level_init();
    const std::vector<std::string> plain = drawn();
    ASSERT_EQ(plain.size(), 7u);
    EXPECT_EQ(plain[1], "Bravo");
    EXPECT_EQ(plain[3], "Delta");
    EXPECT_EQ(plain[5], "Echo");
    for (int item = 0; item < EMP_TEXT_ITEMS; item++) {
        EXPECT_EQ(Emp_text_cache[item].change_time, -1) << "no pulse, no scrambling: item " << item;
    }

    Emp_local_intensity = EMP_INTENSITY_MAX;
    const std::vector<std::string> scrambled = drawn();
    ASSERT_EQ(scrambled.size(), 7u);
    EXPECT_EQ(scrambled[0], plain[0]) << "the header";
    for (int row = 0; row < 3; row++) {
        SCOPED_TRACE(row);
        const emp_text_entry &e = Emp_text_cache[6 + row];
        EXPECT_NE(e.change_time, -1);
        EXPECT_EQ(scrambled[1 + 2 * row], e.text);
        EXPECT_EQ(scrambled[2 + 2 * row], plain[2 + 2 * row]) << "the hull number";
    }
    EXPECT_EQ(Emp_text_cache[9].change_time, -1) << "no fourth row";
    emp_level_init();
    recording_renderer::clear();
}

// A dogfight game lists the players instead of the flagged ships: the
// connected ones that are not observers, most kills first (equal counts keep
// their table order), each row with its hull and kills, or the kills alone
// for a player without a ship; a player who leaves drops out and is listed
// again on coming back.
TEST_F(EscortWorld, DogfightRowsListThePlayersByKills)
{
    const int saved_mode = game_mode;
    const uint saved_type = netgame.type_flags;
    net_player saved_players[MAX_NET_PLAYERS];
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        saved_players[i] = net_players[i];
        net_players[i] = net_player();
    }
    const int wing = flagged("Wing", 50);  // ignored in a dogfight
    const int second_ship = world.create_ship("Test Fighter", {0.0f, 200.0f, 0.0f}, nullptr, 1, "Red 1");
    ASSERT_GE(second_ship, 0);
    world.obj(second_ship)->hull_strength = world.ship_of(second_ship)->ship_max_hull_strength * 0.426f;

    struct pilot_case {
        const char *callsign;
        int kills;
        uint flags;
        int objnum;
    };
    const pilot_case pilots[] = {
        {"Ash", 2, NPF_CONNECTED, player_objnum},
        {"Birch", 5, NPF_CONNECTED, second_ship},
        {"Watcher", 9, NPF_CONNECTED | NPF_OBSERVER, -1},
        {"Cedar", 2, NPF_CONNECTED, -1},
        {"Gone", 7, 0, -1},
    };
    for (int i = 0; i < (int)(sizeof(pilots) / sizeof(pilots[0])); i++) {
        player *pl = &Players[i + 1];
        std::snprintf(pl->callsign, sizeof(pl->callsign), "%s", pilots[i].callsign);
        pl->stats.mission_kill_count_valid = pilots[i].kills;
        net_players[i].flags = pilots[i].flags;
        net_players[i].pilot = pl;
        net_players[i].objnum = pilots[i].objnum;
        net_players[i].player_id = (short)(100 + i);
    }
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    hud_escort_rebuild(1);
    ASSERT_EQ(hud_escort_num_ships(), 3);

    recording_renderer::install();
    hud_escort_render();
    std::vector<std::string> texts;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            texts.push_back(c.text);
        }
    }
    const float ash_pct = world.obj(player_objnum)->hull_strength / Player_ship->ship_max_hull_strength * 100.0f;
    const std::string ash_row = "(" + std::to_string((int)ash_pct) + "%) 2";
    EXPECT_EQ(texts, (std::vector<std::string>{Current_hud_layout.escort_header, "Birch", "(42%) 5", "Ash", ash_row,
                                               "Cedar", "2"}));
    // Flagging, removing and hits do nothing to a dogfight list.
    hud_escort_add_or_remove(wing, 1);
    hud_escort_ship_hit(world.obj(second_ship), -1);
    EXPECT_EQ(hud_escort_num_ships(), 3);

    // A player that leaves drops out.
    net_players[1].flags = 0;
    hud_escort_remove_net_player(101);
    EXPECT_EQ(hud_escort_num_ships(), 2);

    // Making sure of a player already listed leaves the list as it is, even
    // when a rebuild would order it otherwise; one who is back but missing
    // gets the list rebuilt.
    auto listed_ids = []() {
        std::vector<int> out;
        for (int i = 0; i < hud_escort_num_ships(); i++) {
            out.push_back(Escort_ships[i].np_id);
        }
        return out;
    };
    ASSERT_EQ(listed_ids(), (std::vector<int>{100, 103}));
    Players[4].stats.mission_kill_count_valid = 9;  // Cedar
    hud_escort_ensure_net_player(100);
    EXPECT_EQ(listed_ids(), (std::vector<int>{100, 103}));
    net_players[1].flags = NPF_CONNECTED;
    hud_escort_ensure_net_player(101);
    EXPECT_EQ(listed_ids(), (std::vector<int>{103, 101, 100}));

    game_mode = saved_mode;
    netgame.type_flags = saved_type;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_players[i] = saved_players[i];
    }
    for (int i = 1; i <= 5; i++) {
        Players[i].stats.mission_kill_count_valid = 0;
    }
}

}  // namespace
