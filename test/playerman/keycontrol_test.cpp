#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "autopilot/autopilot.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "corvessan2/game_calls.h"
#include "gamesequence/gamesequence.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "io/key.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "support/control_input.h"

using gametest::pending_events;
using gametest::RecordCalls;

namespace {

// The player in a single-player mission, a bare player ship in object slot 0
// with ship record 0, and every call of the key handling into other modules
// recorded (and skipped unless named in run).
class KeyHandling : public testutil::ControlInput {
protected:
    void SetUp() override
    {
        ControlInput::SetUp();
        gameseq_init();
        player_init();
        Player->flags = 0;
        Player->control_mode = 0;
        std::memset(Player->buttons, 0, sizeof(Player->buttons));
        Player->controls = flight_controls();
        game_mode = GM_NORMAL | GM_IN_MISSION;
        Viewer_mode = 0;
        Perspective_locked = 0;
        cheats_enabled = 0;
        time_compression_locked = 0;
        game_set_time_compression(1.0f, 0.0f);
        Hud_settings.radar_range = 2;
        Hud_color_level = 8;
        make_player_ship();
        for (const char *name : {"os_app_active", "key_get_next", "popup_active", "multi_handle_key",
                                 "popupdead_is_active", "end_mission_query"}) {
            calls_.rec.run.insert(name);
        }
        calls_.rec.results["hud_sensors_working"] = 1;
    }
    void TearDown() override
    {
        clear_ships();
        game_mode = 0;
        local_net_player = nullptr;
        net_players[0] = net_player();
        Viewer_mode = 0;
        Perspective_locked = 0;
        cheats_enabled = 0;
        game_set_time_compression(1.0f, 0.0f);
        ControlInput::TearDown();
    }

    // A ship that the player targets.
    object *make_target()
    {
        object *t = make_target_ship();
        std::strcpy(Ships[1].ship_name, "Alpha 2");
        return t;
    }

    // One frame of key handling after the keys were typed.
    void frame() { key_controls_frame(); }

    bool bit(int n) const { return action_bit_test(Player->buttons, n) != 0; }
    bool called(const std::string &text) const
    {
        const auto &t = calls_.rec.texts;
        return std::find(t.begin(), t.end(), text) != t.end();
    }
    int count(const std::string &name) const { return calls_.rec.count(name); }

    RecordCalls calls_;
};

}  // namespace

TEST_F(KeyHandling, KeysBecomeBitsThatAreExecutedOrLeft)
{
    // T: executed (targeting) and consumed.
    key_tap(SDLK_t);
    frame();
    EXPECT_TRUE(called("hud_target_next(-1)"));
    EXPECT_FALSE(bit(TARGET_NEXT));
    EXPECT_GT(Control_config[TARGET_NEXT].last_used, 0);

    // Backspace: left for the flight step.
    calls_.rec.clear();
    key_tap(SDLK_BACKSPACE);
    frame();
    EXPECT_TRUE(bit(ZERO_THROTTLE));
    EXPECT_EQ(count("hud_target_next"), 0);

    // The next frame starts with a clear set.
    frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));

    // A joystick button bound to a trigger action: "Launch Countermeasure" is
    // on button 3 by default and is left for the flight step.
    joy_tap(3);
    frame();
    EXPECT_TRUE(bit(LAUNCH_COUNTERMEASURE));
}

TEST_F(KeyHandling, AliveAndDeadLists)
{
    // While dying, only the dead list sets bits, and nothing is executed.
    game_mode |= GM_DEAD_DIED;
    key_tap(SDLK_BACKSPACE);  // alive list only
    key_tap(SDLK_t);          // both lists
    frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));
    EXPECT_TRUE(bit(TARGET_NEXT));
    EXPECT_EQ(count("hud_target_next"), 0);

    // Every list entry is an action, and the lists hold what they must.
    std::set<int> alive(ACTIONS_ALIVE, ACTIONS_ALIVE + ACTIONS_ALIVE_COUNT);
    std::set<int> dead(ACTIONS_DEAD, ACTIONS_DEAD + ACTIONS_DEAD_COUNT);
    std::set<int> local(ACTIONS_LOCAL_ONLY, ACTIONS_LOCAL_ONLY + ACTIONS_LOCAL_ONLY_COUNT);
    EXPECT_EQ(alive.size(), 91u);
    EXPECT_EQ(dead.size(), 34u);
    EXPECT_EQ(local.size(), 66u);
    for (int a : dead) {
        EXPECT_TRUE(alive.count(a)) << a;
    }
    // Every trigger action is in the alive list except 83 and 85, plus the
    // four continuous message actions.
    for (int a = 0; a < CONTROL_ACTION_COUNT; a++) {
        bool expected = (Control_config[a].kind == CONTROL_KIND_TRIGGER && a != SHOW_DAMAGE_POPUP &&
                         a != SHOW_NAVMAP) ||
                        (a >= MULTI_MESSAGE_ALL && a <= MULTI_MESSAGE_TARGET);
        EXPECT_EQ(alive.count(a) == 1, expected) << a;
    }
}

TEST_F(KeyHandling, NoBitsWhileBackquoteHeldOrDuringWarpOut)
{
    key_down(SDLK_BACKQUOTE);
    key_tap(SDLK_BACKSPACE);
    frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));
    key_up(SDLK_BACKQUOTE);

    for (int mode : {1, 4}) {
        Player->control_mode = mode;
        key_tap(SDLK_BACKSPACE);
        frame();
        EXPECT_FALSE(bit(ZERO_THROTTLE)) << mode;
    }
}

TEST_F(KeyHandling, EscapeLeavesViewsThenAsks)
{
    Viewer_mode = VM_CHASE;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_EQ(count("popup"), 0);

    // The second Esc asks; "Yes, Quit" ends the game.
    calls_.rec.results["popup"] = 1;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(count("popup"), 1);
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_END_GAME}));

    // Restart.
    gameseq_init();
    calls_.rec.results["popup"] = 2;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_ENTER_GAME}));

    // During warp-out stage 1 Esc stops the warp-out; later it does nothing.
    gameseq_init();
    Player->control_mode = 1;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PLAYER_WARPOUT_STOP}));
    gameseq_init();
    Player->control_mode = 2;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(pending_events().empty());

    // A top-down view is left first, and the squad menu before everything.
    Player->control_mode = 0;
    Viewer_mode = VM_TOPDOWN | VM_EXTERNAL;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL);
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    key_tap(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(count("squadmsg_toggle"), 1);
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL);
}

TEST_F(KeyHandling, PauseKeys)
{
    key_tap(SDLK_PAUSE);
    frame();
    EXPECT_TRUE(called("pause_set_paused(0)"));
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PAUSE_GAME}));

    gameseq_init();
    calls_.rec.clear();
    key_down(SDLK_LALT);
    key_tap(SDLK_PAUSE);
    key_up(SDLK_LALT);
    frame();
    EXPECT_TRUE(called("pause_set_paused(1)"));
    EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PAUSE_GAME}));

    // Ignored while dead.
    gameseq_init();
    game_mode |= GM_DEAD_BLEW_UP;
    key_tap(SDLK_PAUSE);
    frame();
    EXPECT_TRUE(pending_events().empty());
}

TEST_F(KeyHandling, ViewActionsAndTheirRefusals)
{
    make_target();
    struct {
        int action;
        int bit;
    } cases[] = {
        {VIEW_CHASE_ACTION, VM_CHASE},
        {VIEW_EXTERNAL_ACTION, VM_EXTERNAL},
        {VIEW_OTHER_SHIP, VM_OTHER_SHIP},
        {VIEW_TOPDOWN_ACTION, VM_TOPDOWN},
    };
    for (const auto &c : cases) {
        Viewer_mode = 0;
        Perspective_locked = 1;
        calls_.rec.clear();
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, 0) << c.action;
        EXPECT_TRUE(called("game_sound(SND_TARGET_FAIL)")) << c.action;
        Perspective_locked = 0;
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, c.bit) << c.action;
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, 0) << c.action;
    }

    // The target view needs a ship target.
    Player_ai->target_obj = -1;
    calls_.rec.clear();
    EXPECT_EQ(view_action_execute(VIEW_OTHER_SHIP), 1);
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_EQ(count("game_sound"), 1);

    // The camera lock only in external view, with its two notices.
    EXPECT_EQ(view_action_execute(VIEW_EXTERNAL_TOGGLE_CAMERA_LOCK), 1);
    EXPECT_EQ(Viewer_mode, 0);
    Viewer_mode = VM_EXTERNAL;
    view_action_execute(VIEW_EXTERNAL_TOGGLE_CAMERA_LOCK);
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL | VM_CAMERA_LOCKED);
    view_action_execute(VIEW_EXTERNAL_ACTION);
    EXPECT_EQ(Viewer_mode, 0);  // external off clears the lock

    // Other actions are not view actions; nothing while dying.
    EXPECT_EQ(view_action_execute(TARGET_NEXT), 0);
    EXPECT_EQ(view_action_execute(SHOW_GOALS), 0);
    game_mode |= GM_DEAD_DIED;
    EXPECT_EQ(view_action_execute(VIEW_CHASE_ACTION), 0);
}

TEST_F(KeyHandling, TimeCompressionLimits)
{
    // Raised 1, 2, 4 ... 64 and no further.
    for (int i = 0; i < 8; i++) {
        view_action_execute(TIME_SPEED_UP);
    }
    EXPECT_EQ(time_compression, 64 * F1_0);
    EXPECT_EQ(count("gamesnd_play_fail_sound"), 2);

    // Lowered to 1.0, below only with cheats (to 0.25).
    for (int i = 0; i < 8; i++) {
        view_action_execute(TIME_SLOW_DOWN);
    }
    EXPECT_EQ(time_compression, F1_0);
    cheats_enabled = 1;
    for (int i = 0; i < 4; i++) {
        view_action_execute(TIME_SLOW_DOWN);
    }
    EXPECT_EQ(time_compression, F1_0 / 4);

    // Refused in multiplayer and under the lock.
    game_set_time_compression(1.0f, 0.0f);
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    EXPECT_EQ(view_action_execute(TIME_SPEED_UP), 1);
    EXPECT_EQ(time_compression, F1_0);
    game_mode = GM_NORMAL | GM_IN_MISSION;
    time_compression_locked = 1;
    view_action_execute(TIME_SPEED_UP);
    EXPECT_EQ(time_compression, F1_0);
    time_compression_locked = 0;
}

TEST_F(KeyHandling, EndMissionChecksAndMessages)
{
    struct {
        int blocked;
        int engines;
        int navigation;
        const char *message;
    } cases[] = {
        {1, 1, 1, "** WARNING ** Collision danger.  Subspace drive not activated."},
        {0, 0, 1, "Engine failure.  Cannot engage subspace drive."},
        {0, 1, 0, "Navigation failure.  Cannot engage subspace drive."},
        {0, 1, 1, nullptr},
    };
    for (const auto &c : cases) {
        gameseq_init();
        calls_.rec.clear();
        calls_.rec.results["collide_path_blocked"] = c.blocked;
        calls_.rec.results["ship_engines_allow_warp"] = c.engines;
        calls_.rec.results["ship_navigation_allows_warp"] = c.navigation;
        EXPECT_EQ(key_process_action(END_MISSION), 1);
        auto messages = calls_.rec.texts_of("hud_message_printf");
        if (c.message) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find(c.message), std::string::npos) << messages[0];
            EXPECT_EQ(count("gamesnd_play_fail_sound"), 1);
            EXPECT_TRUE(pending_events().empty());
        } else {
            EXPECT_TRUE(messages.empty());
            EXPECT_EQ(pending_events(), std::vector<int>({GS_EVENT_PLAYER_WARPOUT_START}));
        }
    }

    // A ship without a subspace drive: refused without a word.
    gameseq_init();
    calls_.rec.clear();
    Ships[0].flags2 |= SHIP2_NO_SUBSPACE_DRIVE;
    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_TRUE(calls_.rec.names.empty());
    EXPECT_TRUE(pending_events().empty());
}

TEST_F(KeyHandling, ActionTableSweep)
{
    make_target();
    // Result and a call each action makes into other modules.
    struct {
        int action;
        int result;
        const char *call;
    } cases[] = {
        {TARGET_PREV, 1, "hud_target_prev(-1)"},
        {TARGET_NEXT_CLOSEST_HOSTILE, 1, "hud_cycle_closest(hostile, next)"},
        {TARGET_SHIP_IN_RETICLE, 1, "hud_target_in_reticle()"},
        {TARGET_LAST_TRANMISSION_SENDER, 1, "hud_cycle_last_transmitter()"},
        {STOP_TARGETING_SHIP, 1, "hud_targeting_off()"},
        {TARGET_NEXT_SUBOBJECT, 1, "hud_target_subsys_next()"},
        {STOP_TARGETING_SUBSYSTEM, 1, "hud_cease_subsys_targeting(1)"},
        {CYCLE_NEXT_PRIMARY, 1, "ship_select_next_primary(player_obj, action == CYCLE_NEXT_PRIMARY ? 0 : 1)"},
        {CYCLE_SECONDARY, 1, "ship_select_next_secondary(objp)"},
        {LAUNCH_COUNTERMEASURE, 0, nullptr},
        {MAX_THROTTLE, 0, nullptr},
        {VIEW_SLEW, 0, nullptr},
        {VIEW_TRACK_TARGET, 0, nullptr},
        {ATTACK_MESSAGE, 1, "squadmsg_shortcut(Squad_order_of_action[action - ATTACK_MESSAGE])"},
        {REARM_MESSAGE, 1, "squadmsg_rearm_key()"},
        {SQUADMSG_MENU, 1, "squadmsg_toggle()"},
        {TARGET_TARGETS_TARGET, 1, "hud_target_targets_target()"},
        {ADD_REMOVE_ESCORT, 1, "hud_escort_add_or_remove(OBJ_INDEX(target), 0)"},
        {ESCORT_CLEAR, 1, "hud_escort_clear()"},
        {TARGET_NEXT_ESCORT_SHIP, 1, "hud_escort_target_next_entry()"},
        {TARGET_NEXT_UNINSPECTED_CARGO, 1, "hud_cycle_uninspected_cargo(action == TARGET_NEXT_UNINSPECTED_CARGO)"},
        {TARGET_NEWEST_SHIP, 1, "hud_target_newest_ship()"},
        {TARGET_NEXT_BOMB, 1, "hud_cycle_hostile_bomb(player_obj, action == TARGET_NEXT_BOMB)"},
        {MULTI_MESSAGE_HOSTILE, 1, "multi_msg_key_down(action - MULTI_MESSAGE_ALL)"},
        {MULTI_OBSERVER_ZOOM_TO, 1, "multi_obs_zoom_to_target()"},
        {TOGGLE_HUD, 1, "gamesnd_play_interface_sound(SND_IFACE_HUD_TOGGLE)"},
        {HUD_TARGETBOX_TOGGLE_WIREFRAME, 1, "gamesnd_play_interface_sound(SND_IFACE_HUD_TOGGLE)"},
        {INCREASE_SHIELD, 1, "hud_gauge_popup_start(HUD_GAUGE_POWER_MANAGEMENT, HUD_GAUGE_POPUP_MS)"},
        {SHIELD_XFER_LEFT, 1, "shield_augment_quadrant(objp, 3)"},
        {XFER_LASER, 1, "ets_transfer_shields_to_weapons(objp)"},
        {NAV_CYCLE, 1, "nav_select_next()"},
        {SHOW_DAMAGE_POPUP, 1, nullptr},
        {FIRE_PRIMARY, 1, nullptr},
        {SHOW_NAVMAP, 1, nullptr},
    };
    for (const auto &c : cases) {
        calls_.rec.clear();
        EXPECT_EQ(key_process_action(c.action), c.result) << c.action;
        if (c.call) {
            EXPECT_TRUE(called(c.call)) << c.action;
        } else {
            EXPECT_TRUE(calls_.rec.texts.empty()) << c.action << " " << calls_.rec.texts[0];
        }
    }

    // Cycling the nav points with none selectable beeps.
    calls_.rec.clear();
    key_process_action(NAV_CYCLE);
    EXPECT_EQ(count("gamesnd_play_fail_sound"), 1);

    // Energy actions: the gauge, then the ship-system action on the ship.
    calls_.rec.clear();
    key_process_action(ETS_EQUALIZE);
    EXPECT_TRUE(called("ets_equalize(objp)"));
    EXPECT_TRUE(called("game_sound(SND_ENERGY_TRANS)"));

    // The dual-fire toggle with its notices.
    calls_.rec.clear();
    key_process_action(CYCLE_NUM_MISSLES);
    EXPECT_TRUE(Ships[0].flags & SHIP_SECONDARY_DUAL_FIRE);
    key_process_action(CYCLE_NUM_MISSLES);
    EXPECT_FALSE(Ships[0].flags & SHIP_SECONDARY_DUAL_FIRE);
    auto notices = calls_.rec.texts_of("hud_message_printf_from");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[0].find("dual fire mode"), std::string::npos);
    EXPECT_NE(notices[1].find("normal fire mode"), std::string::npos);

    // Add or Remove Escort without a target does nothing.
    Player_ai->target_obj = -1;
    calls_.rec.clear();
    EXPECT_EQ(key_process_action(ADD_REMOVE_ESCORT), 1);
    EXPECT_TRUE(calls_.rec.names.empty());

    // Network info and contrast flip their flags.
    int before = net_info_visible;
    key_process_action(MULTI_TOGGLE_NETINFO);
    EXPECT_NE(net_info_visible, before);
    net_info_visible = before;
}

TEST_F(KeyHandling, RadarRangeCyclesWithItsMessage)
{
    calls_.rec.run.insert("hud_radar_range_name");
    int expected[] = {0, 1, 2, 0};
    for (int e : expected) {
        key_process_action(RADAR_RANGE_CYCLE);
        EXPECT_EQ(Hud_settings.radar_range, e);
    }
    auto messages = calls_.rec.texts_of("hud_message_printf_from");
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_NE(messages[0].find("Radar range set to %s"), std::string::npos);
}

TEST_F(KeyHandling, PrimitiveSensorsSilenceTargetingOnly)
{
    Ships[0].flags2 |= SHIP2_PRIMITIVE_SENSORS;
    for (int a : {TARGET_NEXT, TARGET_NEXT_CLOSEST_HOSTILE, MATCH_TARGET_SPEED, TARGET_CLOSEST_SHIP_ATTACKING_SELF,
                  TARGET_TARGETS_TARGET, TARGET_NEXT_ESCORT_SHIP, TARGET_PREV_BOMB}) {
        calls_.rec.clear();
        Control_config[a].last_used = 0;
        EXPECT_EQ(key_process_action(a), 1);
        EXPECT_TRUE(calls_.rec.names.empty()) << a;
        EXPECT_NE(Control_config[a].last_used, 0) << a;
    }
    key_process_action(RADAR_RANGE_CYCLE);
    EXPECT_EQ(Hud_settings.radar_range, 0);
}

TEST_F(KeyHandling, SensorsDownConsumeTargetingWithoutEffect)
{
    calls_.rec.results["hud_sensors_working"] = 0;
    EXPECT_EQ(key_process_action(TARGET_NEXT), 1);
    EXPECT_EQ(count("hud_target_next"), 0);
    EXPECT_EQ(count("hud_sensors_working"), 1);
    // Turning targeting off needs no sensors.
    key_process_action(STOP_TARGETING_SHIP);
    EXPECT_EQ(count("hud_targeting_off"), 1);
}

TEST_F(KeyHandling, AutoTargetingAndAutoSpeedMatch)
{
    object *t = make_target();
    t->phys_info.fspeed = 40.0f;
    key_process_action(TOGGLE_AUTO_TARGETING);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(count("hud_target_closest"), 1);
    EXPECT_TRUE(called("game_sound(SND_SHIELD_XFER_OK, 1.0f)"));

    // With the sensors down it flips back, silently.
    calls_.rec.clear();
    Player->flags = 0;
    calls_.rec.results["hud_sensors_working"] = 0;
    key_process_action(TOGGLE_AUTO_TARGETING);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(count("game_sound"), 0);
    calls_.rec.results["hud_sensors_working"] = 1;

    // Auto speed matching on a moving target starts matching at once; off
    // stops the running match.
    key_process_action(TOGGLE_AUTO_MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags & (PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED),
              PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED);
    key_process_action(TOGGLE_AUTO_MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags & (PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED), 0);

    // Match Target Speed clears auto matching; a still target is not matched.
    t->phys_info.fspeed = 0.0f;
    Player->flags = PLAYER_FLAG_AUTO_MATCH;
    key_process_action(MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags, 0);
}

TEST_F(KeyHandling, HotkeyFunctionKeysAndBrightness)
{
    hotkey_function_keys(KEY_F5);
    hotkey_function_keys(KEY_F12);
    EXPECT_TRUE(called("hud_target_hotkey_select(set)"));
    EXPECT_EQ(count("hud_target_hotkey_select"), 2);

    // Shift: without a target the notice names the set from 1.
    calls_.rec.clear();
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_F6);
    auto messages = calls_.rec.texts_of("hud_message_printf_from");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("No target to add/remove from set %d."), std::string::npos);
    make_target();
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_F6);
    EXPECT_EQ(count("hud_target_hotkey_add_remove"), 1);
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_ALTED_BIT | KEY_F7);
    EXPECT_EQ(count("hud_target_hotkey_clear"), 1);

    // The squad menu takes the set when it has an order waiting.
    calls_.rec.clear();
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    calls_.rec.results["squadmsg_order_hotkey_set"] = 1;
    hotkey_function_keys(KEY_F8);
    EXPECT_EQ(count("squadmsg_order_hotkey_set"), 1);
    EXPECT_EQ(count("hud_target_hotkey_select"), 0);

    // HUD brightness stays within 3..13.
    for (int i = 0; i < 12; i++) {
        hotkey_function_keys(KEY_SHIFTED_BIT | KEY_EQUAL);
    }
    EXPECT_EQ(Hud_color_level, 13);
    for (int i = 0; i < 12; i++) {
        hotkey_function_keys(KEY_SHIFTED_BIT | KEY_MINUS);
    }
    EXPECT_EQ(Hud_color_level, 3);
    Hud_color_level = 8;
}

TEST_F(KeyHandling, OutOfRangeActionsAreRefused)
{
    uint bits[ACTION_BIT_WORDS] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    EXPECT_EQ(action_bit_test(bits, CONTROL_ACTION_COUNT), 0);
    EXPECT_EQ(action_bit_test(bits, -1), 0);
    EXPECT_EQ(action_bit_test(bits, 100000), 0);
    for (int bad : {-5, CONTROL_ACTION_COUNT, 127, 5000}) {
        calls_.rec.clear();
        EXPECT_EQ(key_process_action(bad), 1) << bad;
        EXPECT_EQ(view_action_execute(bad), 0) << bad;
        EXPECT_EQ(control_execute_action(bad, nullptr), 1) << bad;
        EXPECT_TRUE(calls_.rec.names.empty()) << bad;
    }
}

TEST_F(KeyHandling, DropLocalKeepsExactlyTheSendableActions)
{
    uint bits[ACTION_BIT_WORDS] = {0, 0, 0, 0};
    for (int a = 0; a < CONTROL_ACTION_COUNT; a++) {
        bits[a / 32] |= 1u << (a % 32);
    }
    action_bits_drop_local(bits);
    std::set<int> kept;
    for (int a = 0; a < CONTROL_ACTION_COUNT; a++) {
        if (action_bit_test(bits, a)) {
            kept.insert(a);
        }
    }
    EXPECT_EQ(kept.size(), static_cast<size_t>(CONTROL_ACTION_COUNT - ACTIONS_LOCAL_ONLY_COUNT));
    // Of the sendable actions, the alive list can trigger exactly these.
    std::set<int> triggerable;
    for (int i = 0; i < ACTIONS_ALIVE_COUNT; i++) {
        if (kept.count(ACTIONS_ALIVE[i])) {
            triggerable.insert(ACTIONS_ALIVE[i]);
        }
    }
    std::set<int> expected = {21, 22, 23, 32, 33, 34, 35, 36, 37, 102, 103};
    for (int a = 69; a <= 82; a++) {
        expected.insert(a);
    }
    EXPECT_EQ(triggerable, expected);
}

TEST_F(KeyHandling, ActionSetTravelsAsFourLittleEndianWords)
{
    uint bits[ACTION_BIT_WORDS] = {0x00000001u, 0x80000000u, 0x00010200u, 0xffffffffu};
    ubyte packet[ACTION_BITS_PACKET_SIZE];
    action_bits_write(bits, packet);
    const ubyte expected[ACTION_BITS_PACKET_SIZE] = {1, 0, 0, 0, 0, 0, 0, 0x80, 0, 2, 1, 0, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(std::memcmp(packet, expected, sizeof(expected)), 0);
    uint back[ACTION_BIT_WORDS];
    action_bits_read(packet, back);
    EXPECT_EQ(back[0], bits[0]);
    EXPECT_EQ(back[1], bits[1]);
    EXPECT_EQ(back[2], bits[2]);
    // Bits beyond action 117 are dropped on the way in.
    EXPECT_EQ(back[3], (1u << (CONTROL_ACTION_COUNT - 96)) - 1u);
}

TEST_F(KeyHandling, MultiplayerClientLeavesShipActionsForTheServer)
{
    net_players[0] = net_player();
    net_players[0].flags = NPF_CONNECTED;
    net_players[0].objnum = 0;
    local_net_player = &net_players[0];
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;

    // On a client the energy action stays set for the send step, and a
    // throttle key stays for the flight step too.
    key_tap(SDLK_INSERT);
    key_tap(SDLK_BACKSLASH);
    frame();
    EXPECT_TRUE(bit(INCREASE_WEAPON));
    EXPECT_TRUE(bit(MAX_THROTTLE));
    EXPECT_EQ(count("ets_increase_level"), 0);

    // The collected set, without the local-only actions, is what is sent.
    uint sent[ACTION_BIT_WORDS] = {0, 0, 0, 0};
    control_collect_triggered_actions(sent);
    action_bits_drop_local(sent);
    EXPECT_TRUE(action_bit_test(sent, INCREASE_WEAPON));
    EXPECT_TRUE(action_bit_test(sent, MAX_THROTTLE));

    // The server runs the received bits for the client's ship.
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER;
    net_player client;
    client.flags = NPF_CONNECTED;
    client.objnum = 0;
    executing_remote_actions = 1;
    EXPECT_EQ(control_execute_action(INCREASE_WEAPON, &client), 1);
    EXPECT_TRUE(called("ets_increase_level(objp, ETS_WEAPONS)"));
    EXPECT_TRUE(called("multi_apply_player_ship_settings(remote ? remote : local_net_player)"));
    EXPECT_EQ(control_execute_action(MAX_THROTTLE, &client), 0);
    client.flags |= NPF_RESPAWNING;
    EXPECT_EQ(control_execute_action(INCREASE_WEAPON, &client), 0);
    executing_remote_actions = 0;
}
