// The squad-message menu as a state machine driven by key presses through
// the key layer, on the game clock, with ship and wing lists from the test
// world, drawn through the recording renderer with a test font.

#include "corvessan2/corvessan2.h"
#include "squad_fixture.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "localization/localize.h"
#include "mission/missionlog.h"
#include "network/multi_packet.h"
#include "hud/hudsquadmsg_internal.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "support/recording_renderer.h"

#include <algorithm>
#include <cstdio>

namespace {

using squadtest::SquadWorld;

class SquadMenu : public SquadWorld {
protected:
    void SetUp() override
    {
        SquadWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Once per process in the game; another test may have closed it.
        key_init();
        key_flush();
        saved_font_ = Current_font;
        test_font_.w = 6;
        test_font_.h = 10;
        Current_font = &test_font_;
        game_skill_level = 1;
        timestamp_set_ticker(100000);
        squadmsg_mission_init();
    }
    void TearDown() override
    {
        Current_font = saved_font_;
        key_flush();
        SquadWorld::TearDown();
    }
    // A key pressed and released before the next frame, offered to the menu
    // as the key handling does. Whether the menu took it.
    int press(int key)
    {
        key_record_event(key, 1, 0);
        const int taken = squadmsg_shortcut_key(key);
        key_record_event(key, 0, 0);
        return taken;
    }
    // One frame after ms of game time.
    int frame(int ms = 30)
    {
        timestamp_set_ticker(timestamp_now() + ms);
        recording_renderer::clear();
        if (!(Player->flags & PLAYER_FLAG_MSG_MENU)) {
            return 0;
        }
        return squadmsg_frame();
    }
    bool open() const { return (Player->flags & PLAYER_FLAG_MSG_MENU) != 0; }
    bool has(const std::string &text) const
    {
        return recording_renderer::find_text(text) != nullptr;
    }
    std::vector<std::string> item_texts() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < Squadmsg_num_items; i++) {
            out.push_back(Squadmsg_menu_items[i].text);
        }
        return out;
    }
    std::vector<int> active() const
    {
        std::vector<int> out;
        for (int i = 0; i < Squadmsg_num_items; i++) {
            out.push_back(Squadmsg_menu_items[i].active);
        }
        return out;
    }
    int item_of(const std::string &text) const
    {
        for (int i = 0; i < Squadmsg_num_items; i++) {
            if (text == Squadmsg_menu_items[i].text) {
                return i;
            }
        }
        return -1;
    }
    // The key of item i on the page shown.
    static int item_key(int i)
    {
        const int slot = i % SQUADMSG_ITEMS_PER_PAGE;
        return slot == 9 ? KEY_0 : KEY_1 + slot;
    }

    font test_font_ = {};
    font *saved_font_ = nullptr;
};

TEST_F(SquadMenu, FromTheTypeListThroughAShipToItsOrder)
{
    target(enemy);
    squadmsg_toggle();
    ASSERT_TRUE(open());
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_TYPE);
    frame();
    EXPECT_TRUE(has("Message What"));
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Ships", "Wings", "All Fighters", "Reinforcements",
                                                      "Rearm/Repair Subsys", "Abort Rearm"}));
    // No reinforcements and no support ship in this mission.
    EXPECT_EQ(active(), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(has("1.") && has("6.") && has("Ships"));

    // A refused item leaves the menu as it is.
    EXPECT_EQ(press(KEY_4), 1);
    frame();
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_TYPE);

    EXPECT_EQ(press(KEY_1), 1);
    frame();
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIPS);
    frame();
    EXPECT_TRUE(has("Select Ship"));
    // Our ships that take orders, not the player, not the enemy.
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Alpha 2", "Alpha 3", "Beta 1", "Beta 2", "Tanker"}));

    press(KEY_3);  // Beta 1
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIP_ORDERS);
    EXPECT_EQ(Squadmsg_instance, beta[0]);
    frame();
    EXPECT_TRUE(has("What Command"));
    const int destroy = item_of("Destroy my target");
    const int protect = item_of("Protect my target");
    ASSERT_GE(destroy, 0);
    ASSERT_GE(protect, 0);
    EXPECT_EQ(Squadmsg_menu_items[destroy].active, 1);
    EXPECT_EQ(Squadmsg_menu_items[protect].active, 0);  // the target is hostile

    clear_goals();
    press(item_key(destroy));
    frame();
    EXPECT_FALSE(open());
    ASSERT_EQ(goals_of(beta[0]).size(), 1u);
    EXPECT_EQ(goals_of(beta[0])[0].mode, GOAL_ATTACK_SHIP);
}

TEST_F(SquadMenu, ListsLeaveOutDyingDepartingSilentAndOtherTeamShips)
{
    Ships[alpha[1]].flags |= SHIP_DYING;
    Ships[alpha[2]].flags |= SHIP_DEPART_WARP;
    Ships[tanker].orders_accepted = 0;
    EXPECT_EQ(squadmsg_count_ships(0), 2);  // Beta 1 and 2
    Ships[beta[0]].team = 1;
    EXPECT_EQ(squadmsg_count_ships(0), 1);

    // Wings: the starting wings first; the player's wing counts while it has
    // others in it; an enemy-led wing does not.
    squadmsg_toggle();
    Squadmsg_mode = SQUADMSG_STATE_WINGS;
    Squadmsg_num_items = -1;
    frame();
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Alpha"}));  // Beta's leader changed sides
    Ships[beta[0]].team = 0;
    Squadmsg_num_items = -1;
    frame();
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Alpha", "Beta"}));
    Wings[0].present_count = 1;
    EXPECT_EQ(squadmsg_count_wings(0), 1);
    Wings[0].present_count = 3;
    Wings[1].flags |= WF_WING_DEPARTING;
    EXPECT_EQ(squadmsg_count_wings(0), 1);
}

TEST_F(SquadMenu, TwelveShipsPageWithPageDownAndKeyTwoPicksTheTwelfth)
{
    for (int i = 0; i < 7; i++) {
        make_ship(("Extra " + std::to_string(i + 1)).c_str(), 0, -1, 1000.0f + 50.0f * i, 0.0f);
    }
    squadmsg_toggle();
    frame();
    press(KEY_1);
    frame();
    frame();
    ASSERT_EQ(Squadmsg_num_items, 12);
    EXPECT_TRUE(has("[pgdn]"));
    EXPECT_FALSE(has("[pgup]"));
    EXPECT_TRUE(has("0."));  // the tenth line is numbered 0

    EXPECT_EQ(press(KEY_PAGEDOWN), 1);
    frame();
    EXPECT_EQ(Squadmsg_first_item, 10);
    frame();  // keys are read after the drawing: the new page shows next
    EXPECT_TRUE(has("[pgup]"));
    EXPECT_FALSE(has("[pgdn]"));
    EXPECT_TRUE(has(Squadmsg_menu_items[10].text));
    EXPECT_TRUE(has(Squadmsg_menu_items[11].text));
    EXPECT_FALSE(has(Squadmsg_menu_items[0].text));
    // No third item on this page: the key does nothing.
    press(KEY_3);
    frame();
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIPS);

    const int twelfth = Squadmsg_menu_items[11].instance;
    press(KEY_2);
    frame();
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIP_ORDERS);
    EXPECT_EQ(Squadmsg_instance, twelfth);
}

TEST_F(SquadMenu, ItClosesAfterEightSecondsWithoutUseOrATargetChange)
{
    squadmsg_toggle();
    frame();
    frame(SQUADMSG_TIMEOUT_MS - 100);
    EXPECT_TRUE(open());
    // A key renews the time-out.
    press(KEY_1);
    EXPECT_EQ(frame(), 1);
    frame(SQUADMSG_TIMEOUT_MS - 100);
    EXPECT_TRUE(open());
    // So does a new target.
    target(enemy);
    EXPECT_EQ(frame(), 1);
    frame(SQUADMSG_TIMEOUT_MS - 100);
    EXPECT_TRUE(open());
    EXPECT_EQ(frame(), 0);
    frame(200);
    EXPECT_FALSE(open());
}

TEST_F(SquadMenu, KeysStayTakenForAMomentAfterTheMenuClosesAndOthersPassThrough)
{
    // Keys that are not menu keys are never taken; nothing is taken while
    // the menu is closed and no choice was made.
    key_record_event(KEY_3, 1, 0);
    EXPECT_EQ(squadmsg_shortcut_key(KEY_3), 0);
    key_record_event(KEY_3, 0, 0);

    squadmsg_toggle();
    frame();
    EXPECT_EQ(press(KEY_Q), 0);
    press(KEY_1);
    frame();
    press(KEY_1);  // Alpha 2
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIP_ORDERS);
    frame();
    press(item_key(item_of("Form on my wing")));
    frame();
    ASSERT_FALSE(open());

    // "3" held right after the choice is eaten, until 300 ms have passed.
    key_record_event(KEY_3, 1, 0);
    EXPECT_EQ(squadmsg_shortcut_key(KEY_3), 1);
    timestamp_set_ticker(timestamp_now() + SQUADMSG_KEY_EAT_MS - 50);
    EXPECT_EQ(squadmsg_shortcut_key(KEY_3), 1);
    timestamp_set_ticker(timestamp_now() + 60);
    EXPECT_EQ(squadmsg_shortcut_key(KEY_3), 0);
    key_record_event(KEY_3, 0, 0);
}

TEST_F(SquadMenu, AnOrderChosenInAdvanceLimitsTheKindsAndIsGivenAtOnce)
{
    target(enemy);
    squadmsg_shortcut(SQUAD_ORDER_ATTACK);
    ASSERT_TRUE(open());
    frame();
    EXPECT_EQ(active(), (std::vector<int>{1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(has("Destroy my target"));  // named on the bottom line
    press(KEY_1);
    frame();
    frame();
    clear_goals();
    press(item_key(item_of("Beta 2")));
    frame();
    EXPECT_FALSE(open());
    ASSERT_EQ(goals_of(beta[1]).size(), 1u);
    EXPECT_STREQ(goals_of(beta[1])[0].target_name, "Enemy 1");

    // "Capture my target" starts in the ship list.
    squadmsg_shortcut(SQUAD_ORDER_CAPTURE);
    EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIPS);
    squadmsg_toggle();
}

TEST_F(SquadMenu, ATraitorSeesEveryKindDimAndBrokenCommsDimTheAddressees)
{
    squadmsg_toggle();
    Player_ship->team = Iff_traitor;
    frame();
    EXPECT_EQ(active(), (std::vector<int>(6, 0)));
    EXPECT_TRUE(has("No valid items"));
    Player_ship->team = 0;

    // Broken communications.
    ship_subsys_info &comm = Player_ship->subsys_info[SUBSYSTEM_COMMUNICATION];
    comm.num = 1;
    comm.total_hits = 10.0f;
    comm.current_hits = 0.0f;
    frame();
    EXPECT_EQ(active()[0], 0);
    EXPECT_EQ(active()[1], 0);
    EXPECT_EQ(active()[2], 0);
    comm.current_hits = 10.0f;
    frame();
    EXPECT_EQ(active()[0], 1);

    // With broken comms an order key does not open the menu.
    squadmsg_toggle();
    ASSERT_FALSE(open());
    comm.current_hits = 0.0f;
    squadmsg_shortcut(SQUAD_ORDER_ATTACK);
    EXPECT_FALSE(open());
}

TEST_F(SquadMenu, ShipOrderPagesHoldAcrossFrames)
{
    // A ship whose type offers every order: 16 items, two pages.
    const int type = ship_get_class_type(&Ships[beta[0]]);
    ASSERT_GE(type, 0);
    const int saved = Ship_types[type].ai_player_orders;
    Ship_types[type].ai_player_orders = 0xffff;
    squadmsg_toggle();
    Squadmsg_mode = SQUADMSG_STATE_SHIP_ORDERS;
    Squadmsg_instance = beta[0];
    frame();
    const int count = Squadmsg_num_items;
    ASSERT_GT(count, SQUADMSG_ITEMS_PER_PAGE);
    press(KEY_PAGEDOWN);
    frame();
    frame();
    frame();
    EXPECT_EQ(Squadmsg_first_item, SQUADMSG_ITEMS_PER_PAGE);
    EXPECT_TRUE(has(Squadmsg_menu_items[SQUADMSG_ITEMS_PER_PAGE].text));
    Ship_types[type].ai_player_orders = saved;
}

TEST_F(SquadMenu, AWingChosenByNumberTakesItsOrderFromTheWingOrdersMenu)
{
    target(enemy);
    squadmsg_toggle();
    frame();
    press(KEY_2);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_WINGS);
    frame();
    EXPECT_TRUE(has("Select Wing"));
    ASSERT_EQ(item_texts(), (std::vector<std::string>{"Alpha", "Beta"}));
    press(KEY_2);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_WING_ORDERS);
    EXPECT_EQ(Squadmsg_instance, 1);
    frame();
    EXPECT_TRUE(has("What Command"));
    // A wing is never offered a capture.
    EXPECT_EQ(item_of("Capture my target"), -1);
    const int destroy = item_of("Destroy my target");
    ASSERT_GE(destroy, 0);
    EXPECT_EQ(Squadmsg_menu_items[destroy].active, 1);
    // An order the wing's leader does not take is offered dim.
    const int form = item_of("Form on my wing");
    ASSERT_GE(form, 0);
    Ships[beta[0]].orders_accepted &= ~SQUAD_ORDER_FORM_ON_WING;
    frame();
    EXPECT_EQ(Squadmsg_menu_items[form].active, 0);
    press(item_key(form));
    frame();
    EXPECT_TRUE(open());

    clear_goals();
    press(item_key(destroy));
    frame();
    EXPECT_FALSE(open());
    for (int shipnum : beta) {
        ASSERT_EQ(goals_of(shipnum).size(), 1u) << Ships[shipnum].ship_name;
        EXPECT_EQ(goals_of(shipnum)[0].mode, GOAL_ATTACK_SHIP);
        EXPECT_STREQ(goals_of(shipnum)[0].target_name, "Enemy 1");
    }
}

// All fighters: an order some of the fighters do not take is marked "(*)",
// one none of them takes is dim, and the chosen order reaches the wings
// whose leaders take it and the lone fighters that take it.
TEST_F(SquadMenu, AllFightersMarksPartlyAcceptedOrdersAndOrdersEveryone)
{
    target(enemy);
    Ships[tanker].orders_accepted &= ~SQUAD_ORDER_ATTACK;
    for (int shipnum : {alpha[0], alpha[1], alpha[2], beta[0], beta[1], tanker}) {
        Ships[shipnum].orders_accepted &= ~SQUAD_ORDER_ENGAGE;
    }
    squadmsg_toggle();
    frame();
    press(KEY_3);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_ALL_FIGHTERS);
    // The next frame offers the orders for every fighter.
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_SHIP_ORDERS);
    EXPECT_EQ(Squadmsg_instance, SQUADMSG_ALL_FIGHTERS);
    frame();
    const std::vector<std::string> texts = item_texts();
    const int destroy = item_of("Destroy my target(*)");
    ASSERT_GE(destroy, 0) << ::testing::PrintToString(texts);
    EXPECT_EQ(Squadmsg_menu_items[destroy].active, 1);
    EXPECT_TRUE(has("Destroy my target(*)"));
    const int engage = item_of("Engage enemy");
    ASSERT_GE(engage, 0) << ::testing::PrintToString(texts);
    EXPECT_EQ(Squadmsg_menu_items[engage].active, 0);
    // Fully accepted orders carry no mark.
    EXPECT_GE(item_of("Form on my wing"), 0);

    clear_goals();
    press(item_key(destroy));
    frame();
    EXPECT_FALSE(open());
    for (int shipnum : {alpha[1], alpha[2], beta[0], beta[1]}) {
        ASSERT_EQ(goals_of(shipnum).size(), 1u) << Ships[shipnum].ship_name;
        EXPECT_EQ(goals_of(shipnum)[0].mode, GOAL_ATTACK_SHIP);
    }
    EXPECT_TRUE(goals_of(tanker).empty());
}

// The reinforcements menu lists our team's unused reinforcements; one not
// yet available is dim; picking one calls it.
TEST_F(SquadMenu, AReinforcementPickedByNumberIsCalled)
{
    const int delta = make_reinforcement_wing("Delta", 0, 1);
    make_reinforcement_wing("Epsilon", 0, 1);
    make_reinforcement_wing("Hostile", 1, 1);
    Reinforcements[1].flags &= ~REINFORCEMENT_AVAILABLE;
    squadmsg_toggle();
    frame();
    ASSERT_EQ(active()[3], 1);
    press(KEY_4);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_REINFORCEMENTS);
    frame();
    EXPECT_TRUE(has("Select Ship/Wing"));
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Delta", "Epsilon"}));
    EXPECT_EQ(active(), (std::vector<int>{1, 0}));

    // The dim one closes the menu without a call.
    press(KEY_2);
    frame();
    EXPECT_FALSE(open());
    EXPECT_EQ(Reinforcements[1].num_used, 0);

    squadmsg_toggle();
    frame();
    press(KEY_4);
    frame();
    frame();
    press(KEY_1);
    frame();
    EXPECT_FALSE(open());
    EXPECT_EQ(Reinforcements[0].num_used, 1);
    EXPECT_TRUE(Wings[delta].flags & WF_BECOMES_REINFORCEMENT);
    EXPECT_TRUE(mission_log_get_time(LOG_PLAYER_CALLED_FOR_REINFORCEMENT, "Delta", nullptr, nullptr));
    // Used up: no longer listed.
    EXPECT_EQ(squadmsg_count_reinforcements(0), 1);
    squadmsg_toggle();
    frame();
    press(KEY_4);
    frame();
    frame();
    EXPECT_EQ(item_texts(), (std::vector<std::string>{"Epsilon"}));
    squadmsg_toggle();
}

// A multiplayer participant whom the netgame's squad-message rule refuses
// sees every kind dim but rearm, under "Not allowed to message".
TEST_F(SquadMenu, AParticipantWhoMayNotMessageSeesTheNote)
{
    testutil::SavedNetState net;
    game_mode = GM_MULTIPLAYER;
    local_net_player = &net_players[0];
    net_players[0].pilot = Player;
    net_players[1].pilot = &Players[1];
    net_players[1].flags = NPF_CONNECTED;
    const int own_rank = Player->stats.rank;
    const int other_rank = Players[1].stats.rank;
    char ship_name[sizeof(Player_ship->ship_name)];
    std::snprintf(ship_name, sizeof(ship_name), "%s", Player_ship->ship_name);
    struct Case {
        const char *what;
        int rule;
        uint flags;  // of the local entry, beside NPF_CONNECTED
        int other_rank;
        const char *ship_name;
        bool refused;
    } cases[] = {
        {"anyone may", 2, 0, 0, "Alpha 2", false},
        {"an observer may not", 2, NPF_OBSERVER | NPF_OBSERVER_PLAYER, 0, "Alpha 2", true},
        {"the host only, and this is the host", 3, NPF_HOST, 0, "Alpha 2", false},
        {"the host only", 3, 0, 0, "Alpha 2", true},
        {"the highest rank, outranked", 0, 0, 9, "Alpha 2", true},
        {"the highest rank, an equal", 0, 0, 0, "Alpha 2", false},
        {"the leader rule, a ship ending in 1", 1, 0, 0, "Alpha 1", true},
        {"the leader rule, a ship ending in 2", 1, 0, 0, "Alpha 2", false},
    };
    squadmsg_toggle();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        netgame.options.squad_set = (ubyte)c.rule;
        net_players[0].flags = NPF_CONNECTED | c.flags;
        Player->stats.rank = 0;
        Players[1].stats.rank = c.other_rank;
        std::snprintf(Player_ship->ship_name, sizeof(Player_ship->ship_name), "%s", c.ship_name);
        frame();
        EXPECT_EQ(has("Not allowed to message"), c.refused);
        if (c.refused) {
            EXPECT_FALSE(has("No valid items"));
            EXPECT_EQ(active(), (std::vector<int>{0, 0, 0, 0, 0, 0}));  // no support here either
            press(KEY_1);
            frame();
            EXPECT_EQ(Squadmsg_mode, SQUADMSG_STATE_TYPE);
        } else {
            EXPECT_EQ(active()[0], 1);
        }
    }
    squadmsg_toggle();
    Player->stats.rank = own_rank;
    Players[1].stats.rank = other_rank;
    std::snprintf(Player_ship->ship_name, sizeof(Player_ship->ship_name), "%s", ship_name);
}

// On a server, an order the menu gives to a wing with a ship another player
// flies goes to that player as an order text, and the wing does not answer.
// (The ship lists leave out ships that players fly.)
TEST_F(SquadMenu, AnOrderToAWingAnotherPlayerFliesInGoesToHimAsText)
{
    testutil::SavedNetState net;
    testutil::RecordingTransport transport;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    local_net_player = &net_players[0];
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    net_players[0].player_id = 100;
    net_players[0].pilot = Player;
    net_players[0].objnum = Player->objnum;
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].player_id = 101;
    net_players[1].reliable_socket = 11;
    net_players[1].pilot = &Players[1];
    Players[1].objnum = Ships[beta[0]].objnum;
    net_players[1].objnum = Players[1].objnum;
    obj_of(beta[0])->flags |= OBJ_FLAG_PLAYER_SHIP;
    obj_of(enemy)->net_signature = 77;
    target(enemy);
    replies();

    squadmsg_toggle();
    frame();
    press(KEY_2);  // Wings
    frame();
    frame();
    const int beta_wing = item_of("Beta");
    ASSERT_GE(beta_wing, 0) << ::testing::PrintToString(item_texts()) << " mode " << Squadmsg_mode;
    press(item_key(beta_wing));
    frame();
    frame();
    const int destroy = item_of("Destroy my target");
    ASSERT_GE(destroy, 0);
    press(item_key(destroy));
    frame();
    EXPECT_FALSE(open());

    multi_flush_send_buffers();
    std::vector<ubyte> sent;
    for (const testutil::RecordingTransport::Sent &s : transport.sent()) {
        if (s.reliable && s.socket == 11) {
            sent.insert(sent.end(), s.bytes.begin(), s.bytes.end());
        }
    }
    // SQUAD_MESSAGE_TEXT: the order, the orderer's id, the target's
    // signature and no subsystem.
    EXPECT_EQ(sent, (std::vector<ubyte>{0xCB, 0x01, 0, 0, 0, 100, 0, 77, 0, 0xFF}));
    EXPECT_TRUE(replies().empty());
    Players[1].objnum = -1;
}

// A world in which the player's fighter can be rearmed: its model has a
// dock point, and the mission allows support ships of its class.
class SquadMenuRearm : public SquadMenu {
protected:
    void extra_files() override
    {
        world.model("testfighter.tof", "version 2117\n"
                                       "submodel hull\n  box 4 2 10\nend\n"
                                       "detail hull\n"
                                       "special $engine01 at 0 0 -5 radius 1 properties \"$special=subsystem\"\n"
                                       "special $weapons at 0 0 3 radius 1 properties \"$special=subsystem\"\n"
                                       "dock name rearm01\n  point 0 1 0 normal 0 1 0\nend\n"
                                       "eye hull at 0 0.5 2\n"
                                       "shield box 5 3 11\n");
    }
    void SetUp() override
    {
        SquadMenu::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        Mission_info.support.max_support_ships = -1;
        Mission_info.support.arrival_location = 0;
        Mission_info.support.ship_class = Ships[tanker].ship_class;
        ASSERT_TRUE(ship_support_allowed(player_obj));
    }
};

TEST_F(SquadMenuRearm, RearmAndAbortFromTheTypeMenu)
{
    squadmsg_toggle();
    frame();
    EXPECT_EQ(active()[4], 1);
    EXPECT_EQ(active()[5], 0);
    replies();
    press(KEY_5);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_REARM);
    frame();
    EXPECT_FALSE(open());
    EXPECT_TRUE(mission_log_get_time(LOG_PLAYER_CALLED_FOR_REARM, "Alpha 1", nullptr, nullptr));
    const auto heard = replies();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0].first, MESSAGE_REARM_WARPING_IN);

    // Waiting for the support ship: abort is offered instead.
    ASSERT_TRUE(mission_is_ship_awaiting_support(player_obj));
    squadmsg_toggle();
    frame();
    EXPECT_EQ(active()[4], 0);
    EXPECT_EQ(active()[5], 1);
    Player_ai->flags |= AI_FLAG_AWAITING_REARM;
    press(KEY_6);
    frame();
    ASSERT_EQ(Squadmsg_mode, SQUADMSG_STATE_ABORT_REARM);
    frame();
    EXPECT_FALSE(open());
    EXPECT_FALSE(Player_ai->flags & AI_FLAG_AWAITING_REARM);
    EXPECT_FALSE(mission_is_ship_awaiting_support(player_obj));
    mission_support_queue_reset();
}

}  // namespace
