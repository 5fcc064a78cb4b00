// The team select screen headless: our cooperative and team missions loaded
// for real as the server's mission start leaves them, the screen entered
// and stepped through the game's state machine with the bundled art, the
// recording renderer and the bundled sounds, and the mouse scripted: what
// it draws for the team, the presses and drags with their rules, the drops
// carried out on the host, Lock, the buttons and the keys.

#include "network/multiteamselect.h"
#include "network/multiteamselect_internal.h"

#include "../ui/ui_fixture.h"

#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "globalincs/alphacolors.h"
#include "gamesnd/gamesnd_internal.h"
#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/one_state.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"
#include "teamselect_players.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;
using testutil::NetRole;
using testutil::test_address;
using uitest::Input;
using uitest::at;
using uitest::click_frames;
using uitest::drag_frames;
using uitest::key_in;
using uitest::wait;

struct point {
    int x, y;
};
// Middles of the 640x480 screen's items.
point ship_icon(int slot)
{
    static const int pos[12][2] = {{128, 301}, {91, 347}, {166, 347}, {128, 395}, {290, 301}, {253, 347},
                                   {328, 347}, {290, 395}, {453, 301}, {416, 347}, {491, 347}, {453, 395}};
    return {pos[slot][0] + 16, pos[slot][1] + 14};
}
point callsign(int slot)
{
    static const int pos[12][2] = {{112, 330}, {74, 377}, {149, 377}, {112, 424}, {274, 330}, {236, 377},
                                   {311, 377}, {274, 424}, {437, 330}, {399, 377}, {474, 377}, {437, 424}};
    return {pos[slot][0] + 34, pos[slot][1] + 5};
}
point pool_icon(int p)
{
    return {23 + 16, 331 + 30 * p + 14};
}
const point LOCK = {618, 384};
const point POOL_DOWN = {20, 466};
const point POOL_UP = {20, 315};
const point SHIP_TAB = {19, 26};
const point BRIEFING_TAB = {19, 10};
const point EMPTY_SPACE = {400, 100};

const uint COOP = NG_TYPE_COOP;
const uint TEAMS = 0x2;

class TeamSelectScreen : public ::testing::Test {
protected:
    void TearDown() override
    {
        gameseq_set_dispatch(nullptr);
        gameseq_init();
        common_select_close();
        teamselect_reset();
        chatbox_destroy();
        sounds_.reset();
        ui_.reset();
    }

    // The mission loaded as the server's mission start leaves it; this
    // machine (entry 0, id 100, "Hosting") the server and host, or with
    // client set a client whose server and host is entry 1.
    void start(const char *file, uint type, bool client = false)
    {
        netgame.type_flags = type;
        if (client) {
            role_.reset(new NetRole(NetRole::CLIENT));
        } else {
            role_.reset(new NetRole(NetRole::SERVER));
            net_players[0].flags |= NPF_HOST;
            netgame.server = netgame.host = &net_players[0];
        }
        tstest::set_up_self(pilots_[0], client ? 2 : 1);
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start(file)) << runner.report_text();
    }
    net_player &add(int index, const char *name, int team = 0, uint flags = 0)
    {
        return tstest::add_player(pilots_[index], index, name, team, flags);
    }
    // The server binds the players (a client is told its slots), the
    // briefing sets the loadout screens up, then the ship selection tab is
    // pressed.
    void enter(bool high_res = false)
    {
        if (multi_is_server()) {
            teamselect_assign_players_to_ships();
        }
        ui_.reset(new uitest::UiHarness(false));
        if (high_res) {
            gr_init_screen(GR_1024, GR_STUB, 1024, 768);
            recording_renderer::install();
        }
        alpha_colors_init();
        sounds_.reset(new testutil::PlayedSounds());
        ASSERT_TRUE(sounds_->ok());
        gameseq_init();
        gameseq_set_dispatch(testutil::only_state(GS_STATE_TEAM_SELECT));
        common_select_init();
        gameseq_post_event(GS_EVENT_TEAM_SELECT);
        frame();
        ASSERT_EQ(gameseq_get_state(), GS_STATE_TEAM_SELECT);
        frame();
        for (net_player &np : net_players) {
            np.reliable_buffer_size = 0;
        }
    }
    void frame(const Input &in = wait(10))
    {
        ui_->queue(in);
        gameseq_process_events();
    }
    void frames(const std::vector<Input> &ins)
    {
        for (const Input &in : ins) {
            frame(in);
        }
    }
    void click(point p) { frames(click_frames(p.x, p.y)); }
    void drag(point a, point b) { frames(drag_frames(a.x, a.y, b.x, b.y)); }
    // Whether running fn started interface sound n.
    bool sound_started(int n, const std::function<void()> &fn)
    {
        const int before = Snds_iface_handle[n];
        fn();
        return Snds_iface_handle[n] != before;
    }
    // The texts one frame draws.
    std::vector<drawn_text> drawn(const Input &in = wait(10))
    {
        const size_t first = recording_renderer::calls().size();
        frame(in);
        return recording_renderer::texts_since(first);
    }
    static const drawn_text *find(const std::vector<drawn_text> &texts, const std::string &text)
    {
        for (const drawn_text &t : texts) {
            if (t.text == text) {
                return &t;
            }
        }
        return nullptr;
    }
    static int count(const std::vector<drawn_text> &texts, const std::string &text)
    {
        return (int)std::count_if(texts.begin(), texts.end(), [&](const drawn_text &t) { return t.text == text; });
    }
    ts_team_record &team(int t) { return Ts_teams[t]; }
    int objnum(const char *name) const { return runner.ship_objnum(name); }
    size_t queued_for(int index)
    {
        const size_t n = (size_t)net_players[index].reliable_buffer_size;
        net_players[index].reliable_buffer_size = 0;
        return n;
    }

    testutil::SavedNetState saved_;
    std::unique_ptr<NetRole> role_;
    player pilots_[MAX_NET_PLAYERS] = {};
    MissionRunner runner;
    std::unique_ptr<uitest::UiHarness> ui_;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
};

TEST_F(TeamSelectScreen, ShowsTheTeamsSlotsPoolAndTheOwnShip)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing");
    // Alpha 4 no player start: its empty slot reads "<AI>".
    for (int i = 0; i < Num_parse_objects; i++) {
        if (!std::strcmp(Parse_objects[i].name, "Alpha 4")) {
            Parse_objects[i].flags &= ~P_SF_PLAYER_START_VALID;
        }
    }
    enter();
    EXPECT_EQ(net_players[0].state, NETPLAYER_STATE_SHIP_SELECT);
    EXPECT_EQ(Common_current_screen, COMMON_SS_SCREEN);

    const std::vector<drawn_text> t = drawn(at(EMPTY_SPACE.x, EMPTY_SPACE.y));
    ASSERT_NE(find(t, "Hosting"), nullptr);
    ASSERT_NE(find(t, "Wing"), nullptr);
    EXPECT_EQ(count(t, "AI"), 1);
    EXPECT_EQ(count(t, "<AI>"), 1);
    // The callsigns sit in their boxes, in grey away from the mouse.
    EXPECT_EQ(find(t, "Hosting")->y, 330);
    EXPECT_EQ(find(t, "Hosting")->r, 105);
    EXPECT_EQ(find(t, "Wing")->y, 377);
    EXPECT_NE(find(t, "Ships/Weapons Locked"), nullptr);
    // The own ship's class in the information panel.
    const int own = Ts_teams[0].slot_classes[0];
    ASSERT_GE(own, 0);
    const drawn_text *cls = find(t, "Class");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->x, 33);
    EXPECT_EQ(cls->y, 150);
    ASSERT_NE(find(t, Ship_classes[own].name), nullptr);
    EXPECT_EQ(find(t, Ship_classes[own].name)->x, 183);
    const std::string speed = std::to_string((int)Ship_classes[own].max_velocity.z) + " m/s";
    ASSERT_NE(find(t, speed), nullptr);
    EXPECT_EQ(find(t, speed)->y, 180);
    for (const char *label : {"Type", "Length", "Max Velocity", "Maneuverability", "Armor", "Gun Mounts",
                              "Missile Banks", "Manufacturer"}) {
        EXPECT_NE(find(t, label), nullptr) << label;
    }
    // The pool's counts beside its icons.
    const int first = teamselect_pool_class(0);
    ASSERT_GE(first, 0);
    const drawn_text *count_text = find(t, std::to_string(Cur_ship_pool[first]));
    ASSERT_NE(count_text, nullptr);
    EXPECT_EQ(count_text->x, 3);

    // Under the mouse a callsign turns white, with the highlight sound.
    EXPECT_TRUE(sound_started(TS_SOUND_CLICK, [&] { frame(at(callsign(1).x, callsign(1).y)); }));
    const std::vector<drawn_text> hot = drawn(at(callsign(1).x, callsign(1).y));
    ASSERT_NE(find(hot, "Wing"), nullptr);
    EXPECT_EQ(find(hot, "Wing")->r, 255);
}

TEST_F(TeamSelectScreen, At1024x768TheScreenDrawsAtItsOwnPlaces)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing");
    enter(true);
    const std::vector<drawn_text> t = drawn();
    ASSERT_NE(find(t, "Hosting"), nullptr);
    EXPECT_EQ(find(t, "Hosting")->y, 517);
    ASSERT_NE(find(t, "Wing"), nullptr);
    EXPECT_EQ(find(t, "Wing")->y, 592);
    ASSERT_NE(find(t, "Ships/Weapons Locked"), nullptr);
    EXPECT_EQ(find(t, "Ships/Weapons Locked")->y, 747);
    ASSERT_NE(find(t, "Class"), nullptr);
    EXPECT_EQ(find(t, "Class")->x, 53);
    EXPECT_EQ(find(t, "Class")->y, 240);
}

TEST_F(TeamSelectScreen, ATeamGameShowsFourSlotsOfTheOwnTeamWithItsCaptain)
{
    start("mp-border.cv2", TEAMS);
    net_players[0].flags |= NPF_TEAM_CAPTAIN;
    add(1, "Blue", 1, NPF_TEAM_CAPTAIN);
    add(2, "Red", 0);
    enter();
    const std::vector<drawn_text> t = drawn();
    EXPECT_NE(find(t, "Hosting"), nullptr);
    EXPECT_NE(find(t, "Red"), nullptr);
    EXPECT_EQ(find(t, "Blue"), nullptr);
    EXPECT_EQ(count(t, "AI"), 2);
    ASSERT_EQ(count(t, "C"), 1);
    EXPECT_EQ(find(t, "C")->x, 128 - 5);
    EXPECT_EQ(find(t, "C")->y, 301 - 5);
    EXPECT_EQ(find(t, "C")->b, 255);
}

TEST_F(TeamSelectScreen, TheHostDragsPlayersBeforeLockAndShipsAfterIt)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing");
    enter();
    ASSERT_EQ(team(0).slot_players[1], &net_players[1]);

    // A pool drag before the lock does nothing.
    const loadout_slot slot2 = Cur_wing_slots[2];
    drag(pool_icon(0), ship_icon(2));
    EXPECT_EQ(Cur_wing_slots[2].ship_class, slot2.ship_class);
    EXPECT_EQ(queued_for(1), 0u);

    // The client's callsign onto slot 3's box moves it there.
    EXPECT_TRUE(sound_started(TS_SOUND_PLACED, [&] { drag(callsign(1), callsign(3)); }));
    EXPECT_EQ(team(0).slot_players[3], &net_players[1]);
    EXPECT_EQ(team(0).slot_players[1], nullptr);
    EXPECT_EQ(net_players[1].objnum, objnum("Alpha 4"));
    EXPECT_GT(queued_for(1), 0u);
    const std::vector<drawn_text> moved = drawn();
    ASSERT_NE(find(moved, "Wing"), nullptr);
    EXPECT_EQ(find(moved, "Wing")->y, 424);

    // Lock: the text changes, the button and a second press refuse.
    EXPECT_TRUE(sound_started(TS_SOUND_CLICK, [&] { click(LOCK); }));
    EXPECT_TRUE(team(0).locked);
    EXPECT_GT(queued_for(1), 0u);
    EXPECT_NE(find(drawn(), "Ships/Weapons Are Now Free"), nullptr);
    teamselect_lock_pressed();
    EXPECT_EQ(queued_for(1), 0u);

    // Now a callsign stays put and a pool ship replaces an AI ship.
    drag(callsign(3), callsign(2));
    EXPECT_EQ(team(0).slot_players[3], &net_players[1]);
    const int pool_class = teamselect_pool_class(0);
    ASSERT_GE(pool_class, 0);
    const int before = Cur_ship_pool[pool_class];
    EXPECT_TRUE(sound_started(TS_SOUND_PLACED, [&] { drag(pool_icon(0), ship_icon(2)); }));
    EXPECT_EQ(Cur_wing_slots[2].ship_class, pool_class);
    EXPECT_EQ(Cur_ship_pool[pool_class] - before, slot2.ship_class == pool_class ? 0 : -1);
    EXPECT_GT(queued_for(1), 0u);

    // The host may not touch the client's ship.
    const int client_class = Cur_wing_slots[3].ship_class;
    drag(ship_icon(3), pool_icon(0));
    EXPECT_EQ(Cur_wing_slots[3].ship_class, client_class);
    // Its own goes back to the pool.
    EXPECT_TRUE(sound_started(TS_SOUND_RETURNED, [&] { drag(ship_icon(0), pool_icon(1)); }));
    EXPECT_EQ(Cur_wing_slots[0].ship_class, -1);
    EXPECT_EQ(team(0).slot_classes[0], TS_CLASS_EMPTY);
}

TEST_F(TeamSelectScreen, PressesSelectValidItemsOnly)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing");
    enter();
    team(0).locked = 1;
    teamselect_refresh_slots();
    // A pool icon: selected with its class shown, kept after the release.
    click(pool_icon(0));
    EXPECT_EQ(Ts_screen.selected_kind, TS_ITEM_POOL);
    EXPECT_EQ(Ts_screen.selected_index, 0);
    EXPECT_EQ(Ts_screen.info_class, teamselect_pool_class(0));
    // A ship icon.
    click(ship_icon(2));
    EXPECT_EQ(Ts_screen.selected_kind, TS_ITEM_SHIP_SLOT);
    EXPECT_EQ(Ts_screen.selected_index, 2);
    EXPECT_EQ(Ts_screen.info_class, Cur_wing_slots[2].ship_class);
    // An empty pool position and a slot the mission lacks select nothing.
    const int classes = Ts_screen.pool_classes;
    ASSERT_LT(classes, 4);
    click(pool_icon(3));
    click(ship_icon(6));
    EXPECT_EQ(Ts_screen.selected_kind, TS_ITEM_SHIP_SLOT);
    EXPECT_EQ(Ts_screen.selected_index, 2);
    // A callsign with a player clears the selection.
    click(callsign(1));
    EXPECT_EQ(Ts_screen.selected_kind, -1);
    EXPECT_EQ(Ts_screen.info_class, -1);
}

TEST_F(TeamSelectScreen, TheButtonsAndKeysSwitchScrollCommitAndRefuse)
{
    start("mp-convoy.cv2", COOP);
    add(1, "Wing");
    enter();
    EXPECT_TRUE(sound_started(TS_SOUND_REFUSED, [&] { click(SHIP_TAB); }));
    EXPECT_EQ(gameseq_get_state(), GS_STATE_TEAM_SELECT);
    // Few classes in the pool: neither scroll moves.
    EXPECT_TRUE(sound_started(TS_SOUND_REFUSED, [&] { click(POOL_DOWN); }));
    EXPECT_TRUE(sound_started(TS_SOUND_REFUSED, [&] { click(POOL_UP); }));
    EXPECT_EQ(Ts_screen.pool_scroll, 0);

    // Ctrl+Enter asks for the commit: the players are not placed yet.
    {
        testutil::PopupAnswers answers;
        Input in = key_in(SDLK_RETURN);
        in.ctrl = true;
        ui_->queue(in);
        key_down_state[KEY_LCTRL] = 1;
        gameseq_process_events();
        key_down_state[KEY_LCTRL] = 0;
        ASSERT_EQ(answers.count(), 1);
        EXPECT_NE(answers.seen()[0].text.find("Players have not yet been assigned to their ships"), std::string::npos);
    }

    // Tab goes to the weapon loadout.
    EXPECT_TRUE(sound_started(TS_SOUND_CLICK, [&] { frame(key_in(SDLK_TAB)); }));
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_WEAPON_SELECT);
    EXPECT_EQ(Common_next_screen, COMMON_WEAPON_SCREEN);
}

TEST_F(TeamSelectScreen, TheBriefingTabLeavesTheScreenOpenForTheNextVisit)
{
    start("mp-convoy.cv2", COOP);
    enter();
    click(BRIEFING_TAB);
    frame();
    EXPECT_EQ(gameseq_get_state(), GS_STATE_BRIEFING);
    EXPECT_EQ(Common_next_screen, COMMON_BRIEFING_SCREEN);
    gameseq_post_event(GS_EVENT_TEAM_SELECT);
    frame();
    ASSERT_EQ(gameseq_get_state(), GS_STATE_TEAM_SELECT);
    EXPECT_NE(find(drawn(), "Hosting"), nullptr);
}

TEST_F(TeamSelectScreen, AClientsDropsGoToTheServerAndChangeNothingHere)
{
    start("mp-convoy.cv2", COOP, true);
    net_player &server = add(1, "Boss", 0, NPF_SERVER | NPF_HOST);
    server.addr = test_address(1);
    netgame.server = netgame.host = &server;
    // The server's assignment, as its update told this client.
    server.loadout_slot_index = 0;
    net_players[0].loadout_slot_index = 1;
    enter();
    ASSERT_EQ(team(0).slot_players[1], &net_players[0]);
    // Lock is the host's: the button does nothing here.
    click(LOCK);
    EXPECT_FALSE(team(0).locked);
    team(0).locked = 1;
    teamselect_refresh_slots();
    const int own = Cur_wing_slots[1].ship_class;
    drag(ship_icon(1), pool_icon(0));
    EXPECT_EQ(Cur_wing_slots[1].ship_class, own);
    EXPECT_EQ(team(0).slot_classes[1], own);
}

}  // namespace
