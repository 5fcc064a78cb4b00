// Key handling in flight: keys typed through SDL into the whole flight frame
// of the mission runner (a bundled patrol with the hostiles brought close),
// and the actions' effects on the ships, the HUD, the game state and the
// sounds started (the bundled sounds on OpenAL's null output). Popups are
// answered through their own frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ai/ai_profiles.h"
#include "autopilot/autopilot.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudescort.h"
#include "hud/hudescort_internal.h"
#include "hud/hudmessage.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "hud/hudtargetbox_internal.h"
#include "io/key.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "missionui/missionpause.h"
#include "network/multi.h"
#include "network/multiutil.h"
#include "object/object.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"
#include "popup/popupdead.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "support/control_input.h"
#include "support/mission_runner.h"
#include "support/net_state.h"
#include "network/multimsgs.h"
#include "support/network_recorder.h"
#include "support/pending_events.h"
#include "support/played_sounds.h"
#include "support/popup_answers.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

namespace {

// The game sounds, interface sounds and HUD gauge the key handling uses.
const int SND_ENERGY_TRANS = 11;
const int SND_TARGET_FAIL = 28;
const int SND_SHIELD_XFER_OK = 43;
const int SND_IFACE_HUD_TOGGLE = 18;
const int HUD_GAUGE_POWER_MANAGEMENT = 13;

// The bundled patrol with the smugglers in front of the player from the
// start, holding still.
std::string keys_mission()
{
    std::string text = testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/missions/sm-patrol.cv2");
    auto replace = [&](const std::string &from, const std::string &to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    };
    replace("4000.0, 40.0, 8600.0", "0.0, 40.0, 900.0");
    replace("4060.0, 0.0, 8640.0", "300.0, 0.0, 1400.0");
    replace("+Arrival delay: 3\n$Arrival Cue: ( is-nav-visited \"Nav 2\" )", "$Arrival Cue: ( true )");
    replace("$AI Goals: ( goals ( ai-chase-wing \"Alpha\" 80 ) )\n", "");
    replace("$AI Goals: ( goals ( ai-chase-any 60 ) )\n", "");
    return text;
}

class KeyHandling : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = std::make_unique<missionrunner::FlightInput>();
        ASSERT_TRUE(input_->ok()) << SDL_GetError();
        runner.use_bundled_data();
        runner.mission("keys.cv2", keys_mission());
        ASSERT_TRUE(runner.start("keys.cv2", 1)) << runner.report_text();
        runner.set_full_frames(true);
        sounds_ = std::make_unique<testutil::PlayedSounds>();
        ASSERT_TRUE(sounds_->ok());
        control_bindings_reset_defaults();
        Viewer_mode = 0;
        Perspective_locked = 0;
        cheats_enabled = 0;
        time_compression_locked = 0;
        game_set_time_compression(1.0f, 0.0f);
        saved_skill_ = game_skill_level;
        game_skill_level = 2;  // the easiest level ignores damaged sensors and engines
        // A pilot made earlier in the run starts with auto-targeting on; these
        // keys are tried with targets chosen by hand only.
        Player->flags &= ~(PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH);
        runner.step(2);
        smuggler1 = runner.ship_objnum("Smuggler 1");
        smuggler2 = runner.ship_objnum("Smuggler 2");
        wingman = runner.ship_objnum("Alpha 2");
        ASSERT_GE(smuggler1, 0) << runner.report_text();
        ASSERT_GE(smuggler2, 0);
        ASSERT_GE(wingman, 0);
        ASSERT_NE(player_obj, nullptr);
        Player_ai->target_obj = -1;
        sounds_->clear();
    }
    void TearDown() override
    {
        Viewer_mode = 0;
        Perspective_locked = 0;
        cheats_enabled = 0;
        time_compression_locked = 0;
        game_set_time_compression(1.0f, 0.0f);
        pause_set_paused(0);
        game_skill_level = saved_skill_;
        sounds_.reset();
    }

    // One flight frame after the key was typed (with the modifier held).
    void tap(SDLKey key, SDLKey held = SDLK_UNKNOWN)
    {
        if (held != SDLK_UNKNOWN) {
            testutil::push_key(held, true);
        }
        testutil::push_key(key, true);
        testutil::push_key(key, false);
        if (held != SDLK_UNKNOWN) {
            testutil::push_key(held, false);
        }
        os_poll();  // the game's loop takes SDL's events into the key queue
        runner.step(1);
    }
    // The HUD lines printed since the last look.
    std::vector<std::string> new_lines()
    {
        std::vector<std::string> out;
        const std::vector<missionrunner::report_line> hud = runner.lines("hud");
        for (size_t i = hud_seen_; i < hud.size(); i++) {
            out.push_back(hud[i].text);
        }
        hud_seen_ = hud.size();
        return out;
    }
    static bool any_has(const std::vector<std::string> &lines, const std::string &part)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string &l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> started() { return sounds_->started(); }
    static std::vector<std::string> game_sound(int n) { return {testutil::PlayedSounds::game_file(n)}; }
    static std::vector<std::string> interface_sound(int n)
    {
        return {testutil::PlayedSounds::interface_file(n)};
    }
    int target() const { return Player_ai->target_obj; }
    // The player's subsystems of a kind destroyed (the bundled fighters
    // have no sensors or navigation of their own: a destroyed one is made).
    static void destroy_subsystems(int type)
    {
        ship_subsys_info &info = Player_ship->subsys_info[type];
        if (info.total_hits == 0.0f) {
            info.total_hits = 10.0f;
        }
        info.current_hits = 0.0f;
        ship_set_subsys_type_strength(Player_ship, type, 0.0f);
    }
    // The events posted since before, once the frame has handled them.
    std::vector<int> posted_since(size_t before)
    {
        runner.step(1);
        const std::vector<int> &posted = runner.posted_events();
        return std::vector<int>(posted.begin() + (long)std::min(before, posted.size()), posted.end());
    }

    std::unique_ptr<missionrunner::FlightInput> input_;
    missionrunner::MissionRunner runner;
    std::unique_ptr<testutil::PlayedSounds> sounds_;
    int smuggler1 = -1;
    int smuggler2 = -1;
    int wingman = -1;
    int saved_skill_ = 0;
    size_t hud_seen_ = 0;
};

}  // namespace

TEST_F(KeyHandling, TargetingKeysChooseTargetsInFlight)
{
    // T takes the next ship; the key is used up and remembered as used.
    tap(SDLK_t);
    const int first = target();
    EXPECT_GE(first, 0);
    EXPECT_GT(Control_config[TARGET_NEXT].last_used, 0);
    tap(SDLK_t);
    EXPECT_NE(target(), first);

    // H takes a hostile, and the next hostile by distance while it is
    // pressed again.
    Player_ai->target_obj = -1;
    tap(SDLK_h);
    const int hostile = target();
    EXPECT_TRUE(hostile == smuggler1 || hostile == smuggler2) << hostile;
    tap(SDLK_h);
    EXPECT_EQ(target(), hostile == smuggler1 ? smuggler2 : smuggler1);
    // Y then takes the ship in the reticle, straight ahead.
    Player_ai->target_obj = -1;
    tap(SDLK_y);
    EXPECT_EQ(target(), smuggler1);

    // Alt+T stops targeting.
    tap(SDLK_t, SDLK_LALT);
    EXPECT_EQ(target(), -1);
}

TEST_F(KeyHandling, ThrottleKeysAreLeftForTheFlightStep)
{
    // Backspace sets the throttle to zero in the same frame, without
    // targeting.
    Player->controls.throttle_percent = 100.0f;
    tap(SDLK_BACKSPACE);
    EXPECT_EQ(Player->controls.throttle_percent, 0.0f);
    EXPECT_EQ(target(), -1);
    // Backslash is full throttle.
    tap(SDLK_BACKSLASH);
    EXPECT_EQ(Player->controls.throttle_percent, 100.0f);
}

TEST_F(KeyHandling, WhileDyingOnlyTheDeadListActs)
{
    // While dying no action is executed: T does not target.
    game_mode |= GM_DEAD_DIED;
    tap(SDLK_t);
    EXPECT_EQ(target(), -1);
    game_mode &= ~GM_DEAD_DIED;
    tap(SDLK_t);
    EXPECT_GE(target(), 0);
}

TEST_F(KeyHandling, ActionListsHoldWhatTheyMust)
{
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

TEST_F(KeyHandling, EscapeLeavesViewsThenAsks)
{
    Viewer_mode = VM_CHASE;
    {
        testutil::PopupAnswers answers;
        tap(SDLK_ESCAPE);
        EXPECT_EQ(Viewer_mode, 0);
        EXPECT_EQ(answers.count(), 0);
    }
    struct {
        SDLKey answer;
        std::vector<int> events;
    } cases[] = {
        {SDLK_n, {}},
        {SDLK_y, {GS_EVENT_END_GAME}},
        {SDLK_r, {GS_EVENT_ENTER_GAME}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        testutil::PopupAnswers answers({c.answer});
        const size_t before = runner.posted_events().size();
        tap(SDLK_ESCAPE);
        ASSERT_EQ(answers.count(), 1);
        EXPECT_NE(answers.seen()[0].text.find("Do you really want to end the mission?"), std::string::npos);
        EXPECT_EQ(answers.seen()[0].choices, (std::vector<std::string>{"No", "Yes, Quit", "Yes, Restart"}));
        const std::vector<int> &posted = runner.posted_events();
        EXPECT_EQ(std::vector<int>(posted.begin() + (long)before, posted.end()), c.events);
        gameseq_set_state(GS_STATE_GAME_PLAY);
    }

    // A top-down view is left first, and the squad menu before everything.
    testutil::PopupAnswers answers;
    Viewer_mode = VM_TOPDOWN | VM_EXTERNAL;
    tap(SDLK_ESCAPE);
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL);
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    tap(SDLK_ESCAPE);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MSG_MENU);
    EXPECT_EQ(Viewer_mode, VM_EXTERNAL);
    EXPECT_EQ(answers.count(), 0);
}

// A key that decides nothing in a popup still reaches the controls a dead
// pilot keeps, and only those: typed into the end-mission question, T (the
// next ship) targets once the popup has gone, while Y (the ship in the
// reticle), a control of a live pilot only, is lost with the popup.
TEST_F(KeyHandling, KeysUnderAPopupReachOnlyTheDeadPilotsControls)
{
    const struct {
        SDLKey typed;
        bool targets;
    } cases[] = {{SDLK_t, true}, {SDLK_y, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        Player_ai->target_obj = -1;
        testutil::PopupAnswers answers({SDLK_n});
        answers.on_popup([&](int) {
            testutil::push_key(c.typed, true);
            testutil::push_key(c.typed, false);
        });
        tap(SDLK_ESCAPE);
        ASSERT_EQ(answers.count(), 1);
        runner.step(2);
        EXPECT_EQ(target() >= 0, c.targets);
    }

    // While the death popup is up the flight's key handling rests: T
    // targets nothing; once the popup has gone it targets again.
    Player_ai->target_obj = -1;
    popupdead_start();
    ASSERT_TRUE(popupdead_is_active());
    tap(SDLK_t);
    runner.step(2);
    EXPECT_TRUE(popupdead_is_active());
    EXPECT_EQ(target(), -1);
    popupdead_close();
    tap(SDLK_t);
    EXPECT_GE(target(), 0);
}

TEST_F(KeyHandling, EscapeDuringWarpOutStopsItOnlyAtFirst)
{
    testutil::PopupAnswers answers;
    Player->control_mode = 1;
    size_t before = runner.posted_events().size();
    tap(SDLK_ESCAPE);
    std::vector<int> posted = runner.posted_events();
    EXPECT_EQ(std::vector<int>(posted.begin() + (long)before, posted.end()),
              std::vector<int>({GS_EVENT_PLAYER_WARPOUT_STOP}));
    Player->control_mode = 2;
    before = runner.posted_events().size();
    tap(SDLK_ESCAPE);
    EXPECT_EQ(runner.posted_events().size(), before);
    EXPECT_EQ(answers.count(), 0);
    Player->control_mode = 0;
}

TEST_F(KeyHandling, PauseKeys)
{
    struct {
        SDLKey held;
        int mode;
    } cases[] = {{SDLK_UNKNOWN, 0}, {SDLK_LALT, 1}};
    for (const auto &c : cases) {
        pause_set_paused(7);
        const size_t before = runner.posted_events().size();
        tap(SDLK_PAUSE, c.held);
        EXPECT_EQ(pause_get_paused(), c.mode);
        const std::vector<int> &posted = runner.posted_events();
        EXPECT_EQ(std::vector<int>(posted.begin() + (long)before, posted.end()),
                  std::vector<int>({GS_EVENT_PAUSE_GAME}));
        gameseq_set_state(GS_STATE_GAME_PLAY);
    }
    // Ignored while dead.
    game_mode |= GM_DEAD_BLEW_UP;
    const size_t before = runner.posted_events().size();
    tap(SDLK_PAUSE);
    EXPECT_EQ(runner.posted_events().size(), before);
    game_mode &= ~GM_DEAD_BLEW_UP;
}

TEST_F(KeyHandling, ViewActionsAndTheirRefusals)
{
    Player_ai->target_obj = smuggler1;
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
        SCOPED_TRACE(c.action);
        Viewer_mode = 0;
        Perspective_locked = 1;
        started();
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, 0);
        EXPECT_EQ(started(), game_sound(SND_TARGET_FAIL));
        Perspective_locked = 0;
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, c.bit);
        EXPECT_EQ(view_action_execute(c.action), 1);
        EXPECT_EQ(Viewer_mode, 0);
        EXPECT_TRUE(started().empty());
    }

    // The target view needs a ship target.
    Player_ai->target_obj = -1;
    EXPECT_EQ(view_action_execute(VIEW_OTHER_SHIP), 1);
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_EQ(started(), game_sound(SND_TARGET_FAIL));

    // The camera lock only in external view.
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
    game_mode &= ~GM_DEAD_DIED;
}

TEST_F(KeyHandling, TimeCompressionLimits)
{
    // Raised 1, 2, 4 ... 64 and no further: the two refusals beep.
    const std::vector<std::string> fail = interface_sound(SND_GENERAL_FAIL);
    int beeps = 0;
    for (int i = 0; i < 8; i++) {
        view_action_execute(TIME_SPEED_UP);
        beeps += started() == fail ? 1 : 0;
    }
    EXPECT_EQ(time_compression, 64 * F1_0);
    EXPECT_EQ(beeps, 2);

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
    const int mode = game_mode;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    EXPECT_EQ(view_action_execute(TIME_SPEED_UP), 1);
    EXPECT_EQ(time_compression, F1_0);
    game_mode = mode;
    time_compression_locked = 1;
    view_action_execute(TIME_SPEED_UP);
    EXPECT_EQ(time_compression, F1_0);
    time_compression_locked = 0;
}

TEST_F(KeyHandling, EndMissionChecksAndMessages)
{
    const std::vector<std::string> fail = interface_sound(SND_GENERAL_FAIL);
    const ship_subsys_info saved[2] = {Player_ship->subsys_info[SUBSYSTEM_ENGINE],
                                       Player_ship->subsys_info[SUBSYSTEM_NAVIGATION]};
    const int profile_flags = Mission_info.ai_profile->flags;
    Mission_info.ai_profile->flags |= AIPF_NAVIGATION_SUBSYS_GOVERNS_WARP;

    // A capital ship right in front blocks the jump; so do lost engines or
    // navigation. Each refusal beeps and says why.
    struct {
        const char *what;
        const char *message;
    } refusals[] = {
        {"blocked", "** WARNING ** Collision danger.  Subspace drive not activated."},
        {"engines", "Engine failure.  Cannot engage subspace drive."},
        {"navigation", "Navigation failure.  Cannot engage subspace drive."},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.what);
        int wall = -1;
        if (!strcmp(r.what, "blocked")) {
            wall = runner.world().create_ship("Bastion", player_obj->pos, nullptr, 0, "Wall");
            ASSERT_GE(wall, 0);
            obj_array[wall].pos.z += 120.0f + obj_array[wall].radius;
        } else {
            destroy_subsystems(!strcmp(r.what, "engines") ? SUBSYSTEM_ENGINE : SUBSYSTEM_NAVIGATION);
        }
        new_lines();
        started();
        const size_t before = runner.posted_events().size();
        EXPECT_EQ(key_process_action(END_MISSION), 1);
        EXPECT_TRUE(posted_since(before).empty());
        const std::vector<std::string> lines = new_lines();
        EXPECT_TRUE(any_has(lines, r.message)) << testing::PrintToString(lines);
        EXPECT_EQ(started(), fail);
        if (wall >= 0) {
            obj_delete(wall);
        }
        Player_ship->subsys_info[SUBSYSTEM_ENGINE] = saved[0];
        Player_ship->subsys_info[SUBSYSTEM_NAVIGATION] = saved[1];
        ship_set_subsys_type_strength(Player_ship, SUBSYSTEM_ENGINE, 1.0f);
        runner.step(1);
    }

    // A ship without a subspace drive is refused without a word.
    Player_ship->flags2 |= SHIP2_NO_SUBSPACE_DRIVE;
    new_lines();
    started();
    size_t before = runner.posted_events().size();
    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_TRUE(posted_since(before).empty());
    EXPECT_TRUE(new_lines().empty());
    EXPECT_TRUE(started().empty());
    Player_ship->flags2 &= ~SHIP2_NO_SUBSPACE_DRIVE;

    // With the way clear the warp-out starts.
    before = runner.posted_events().size();
    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_EQ(posted_since(before), std::vector<int>({GS_EVENT_PLAYER_WARPOUT_START}));
    Mission_info.ai_profile->flags = profile_flags;
}

// On the server, weapon and energy actions record the acting player's ship
// settings for its respawn: banks, link and dual fire, and the packed
// energy levels.
TEST_F(KeyHandling, TheServerRecordsAPlayersShipSettingsAfterWeaponAndEnergyActions)
{
    testutil::SavedNetState net;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    local_net_player = &net_players[0];
    net_player &client = net_players[1];
    client.flags = NPF_CONNECTED;
    client.objnum = wingman;
    ship *wing = &Ships[obj_array[wingman].instance];
    wing->flags |= SHIP_PRIMARY_LINKED;
    wing->flags &= ~SHIP_SECONDARY_DUAL_FIRE;
    wing->weapons.current_secondary_bank = -1;

    EXPECT_EQ(control_execute_action(INCREASE_WEAPON, &client), 1);
    EXPECT_EQ(client.ets_levels, (ushort)((wing->ets_shield_level << 8) | (wing->ets_weapon_level << 4) |
                                          wing->ets_engine_level));
    EXPECT_EQ(client.ship_settings.fire_flags, 0x1);
    EXPECT_EQ(client.ship_settings.cur_primary_bank, (ubyte)wing->weapons.current_primary_bank);
    // A ship without a chosen secondary bank is given its first.
    EXPECT_EQ(wing->weapons.current_secondary_bank, 0);
    EXPECT_EQ(client.ship_settings.cur_secondary_bank, 0);

    // The player's own ship, through its keys.
    Player_ship->flags |= SHIP_SECONDARY_DUAL_FIRE;
    key_process_action(ETS_EQUALIZE);
    EXPECT_EQ(net_players[0].ets_levels,
              (ushort)((Player_ship->ets_shield_level << 8) | (Player_ship->ets_weapon_level << 4) |
                       Player_ship->ets_engine_level));
    EXPECT_EQ(net_players[0].ship_settings.fire_flags & 0x2, 0x2);
    Player_ship->flags &= ~SHIP_SECONDARY_DUAL_FIRE;

    // A respawning player's record stays as it was.
    client.flags |= NPF_RESPAWNING;
    client.ets_levels = 0x777;
    multi_apply_player_ship_settings(&client, wing);
    EXPECT_EQ(client.ets_levels, 0x777);
    wing->flags &= ~SHIP_PRIMARY_LINKED;
}

// The end-mission key in a netgame: a client asks its server; the server
// ends the game for everybody, the other players' ships warp out and its
// own player leaves the mission.
TEST_F(KeyHandling, TheEndMissionKeyOnAClientAndOnTheServer)
{
    testutil::NetworkRecorder recorder;
    testutil::SavedNetState net;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    local_net_player = &net_players[0];
    net_players[0].pilot = Player;
    net_players[0].flags = NPF_CONNECTED;
    net_players[1].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    netgame.server = &net_players[1];
    netgame.state = NETGAME_STATE_IN_MISSION;
    const std::vector<int> before = testutil::pending_events();

    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_EQ(std::vector<ubyte>(net_players[0].reliable_buffer,
                                 net_players[0].reliable_buffer + net_players[0].reliable_buffer_size),
              std::vector<ubyte>{0xC8});
    EXPECT_EQ(testutil::pending_events(), before);
    EXPECT_EQ(netgame.state, NETGAME_STATE_IN_MISSION);
    net_players[0].reliable_buffer_size = 0;

    // The server, with the wingman flown by a client.
    net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
    net_players[1] = net_player();
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].pilot = &Players[1];
    Players[1].objnum = wingman;
    net_players[1].objnum = wingman;
    netgame.server = &net_players[0];
    ASSERT_TRUE(obj_array[wingman].flags & OBJ_FLAG_COLLIDES);
    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_EQ(netgame.state, NETGAME_STATE_ENDGAME);
    EXPECT_EQ(recorder.count("game_update"), 1);
    // The mission statistics of the client's pilot, END_GAME, then the
    // netgame update.
    int at = 0;
    while (at < net_players[1].reliable_buffer_size && net_players[1].reliable_buffer[at] == 0x23) {
        at += 316;
    }
    EXPECT_EQ(at, 316);
    ASSERT_GE(net_players[1].reliable_buffer_size, at + 2);
    EXPECT_EQ(net_players[1].reliable_buffer[at], 0xC8);
    EXPECT_EQ(net_players[1].reliable_buffer[at + 1], 0xE3);
    EXPECT_FALSE(obj_array[wingman].flags & OBJ_FLAG_COLLIDES);
    EXPECT_TRUE(Ships[obj_array[wingman].instance].flags & SHIP_DEPART_WARP);
    EXPECT_TRUE(net_players[0].flags & NPF_WARPING_OUT);
    EXPECT_FALSE(player_obj->flags & OBJ_FLAG_COLLIDES);
    std::vector<int> expected = before;
    expected.push_back(GS_EVENT_PLAYER_WARPOUT_START_FORCED);
    EXPECT_EQ(testutil::pending_events(), expected);
    // Pressed again: the mission is left only once.
    EXPECT_EQ(key_process_action(END_MISSION), 1);
    EXPECT_EQ(testutil::pending_events(), expected);
    obj_set_flags(player_obj, player_obj->flags | OBJ_FLAG_COLLIDES);
    Players[1].objnum = -1;
}

// A player whose ship cannot warp goes to the debriefing straight away,
// the dogfight one in a dogfight game.
TEST_F(KeyHandling, AShipThatCannotWarpGoesStraightToTheDebriefing)
{
    testutil::SavedNetState net;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;
    local_net_player = &net_players[0];
    net_players[0].pilot = Player;
    struct Case {
        uint ship_flag;
        uint type_flags;
        int event;
    } cases[] = {
        {SHIP_WARP_BROKEN, NG_TYPE_COOP, GS_EVENT_DEBRIEF},
        {SHIP_WARP_NEVER, NG_TYPE_DOGFIGHT, GS_EVENT_MULTI_DOGFIGHT_DEBRIEF},
        {SHIP_DISABLED, NG_TYPE_COOP, GS_EVENT_DEBRIEF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        net_players[0].flags = NPF_CONNECTED | NPF_SERVER | NPF_HOST;
        netgame.type_flags = c.type_flags;
        Player_ship->flags |= c.ship_flag;
        std::vector<int> expected = testutil::pending_events();
        expected.push_back(c.event);
        multi_leave_mission_for_debrief();
        EXPECT_EQ(testutil::pending_events(), expected);
        EXPECT_TRUE(player_obj->flags & OBJ_FLAG_COLLIDES);
        Player_ship->flags &= ~c.ship_flag;
    }
}

TEST_F(KeyHandling, ActionsLeftForTheFlightStepChangeNothingHere)
{
    Player_ai->target_obj = smuggler1;
    for (int action : {LAUNCH_COUNTERMEASURE, MAX_THROTTLE, VIEW_SLEW, VIEW_TRACK_TARGET}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(key_process_action(action), 0);
    }
    // Consumed without an effect of their own here.
    for (int action : {SHOW_DAMAGE_POPUP, FIRE_PRIMARY, SHOW_NAVMAP}) {
        SCOPED_TRACE(action);
        EXPECT_EQ(key_process_action(action), 1);
    }
    EXPECT_EQ(target(), smuggler1);
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_TRUE(started().empty());
    runner.step(1);
    EXPECT_TRUE(new_lines().empty());
}

TEST_F(KeyHandling, TargetingActions)
{
    // Next and previous walk the ships; the closest hostile is the nearer
    // smuggler, its target's target follows its target.
    key_process_action(TARGET_NEXT_CLOSEST_HOSTILE);
    EXPECT_TRUE(target() == smuggler1 || target() == smuggler2) << target();
    const int first = target();
    key_process_action(TARGET_PREV);
    EXPECT_NE(target(), first);
    EXPECT_GE(target(), 0);
    Player_ai->target_obj = -1;
    key_process_action(TARGET_SHIP_IN_RETICLE);
    EXPECT_EQ(target(), smuggler1);

    // Subsystems of the target: chosen, then let go.
    key_process_action(TARGET_NEXT_SUBOBJECT);
    EXPECT_NE(Player_ai->target_subsys, nullptr);
    key_process_action(STOP_TARGETING_SUBSYSTEM);
    EXPECT_EQ(Player_ai->target_subsys, nullptr);

    // The target's target.
    Player_ai->target_obj = smuggler1;
    Ai_info[Ships[runner.world().obj(smuggler1)->instance].ai_index].target_obj = wingman;
    key_process_action(TARGET_TARGETS_TARGET);
    EXPECT_EQ(target(), wingman);

    key_process_action(STOP_TARGETING_SHIP);
    EXPECT_EQ(target(), -1);

    // The newest ship is the last to arrive.
    key_process_action(TARGET_NEWEST_SHIP);
    EXPECT_GE(target(), 0);
}

TEST_F(KeyHandling, SquadAndSenderActions)
{
    // The attack shortcut opens the squad menu on its order.
    Player_ai->target_obj = smuggler1;
    key_process_action(ATTACK_MESSAGE);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_MSG_MENU);
    key_process_action(SQUADMSG_MENU);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MSG_MENU);

    // The rearm shortcut calls for support, which the mission log keeps.
    key_process_action(REARM_MESSAGE);
    EXPECT_EQ(mission_log_get_time(LOG_PLAYER_CALLED_FOR_REARM, Player_ship->ship_name, nullptr, nullptr), 1);

    // The last ship to speak is targeted.
    hud_transmit_ring_reset();
    hud_transmit_ring_add(obj_array[wingman].instance);
    Player_ai->target_obj = -1;
    key_process_action(TARGET_LAST_TRANMISSION_SENDER);
    EXPECT_EQ(target(), wingman);

    // A multiplayer message key chooses its audience (a tap then opens the
    // entry with that prompt); the observer's zoom goes to the network layer.
    {
        multi_msg_level_init();
        testutil::NetworkRecorder sent;
        key_process_action(MULTI_MESSAGE_HOSTILE);
        EXPECT_EQ(multi_msg_mode(), MULTI_MSG_HOSTILE);
        multi_msg_frame();
        multi_msg_frame();
        char prompt[256];
        EXPECT_EQ(multi_text_msg_draw_prompt(prompt), 1);
        EXPECT_STREQ(prompt, "HOSTILE : _");
        multi_msg_level_init();
        key_process_action(MULTI_OBSERVER_ZOOM_TO);
        EXPECT_EQ(sent.calls(), (std::vector<std::string>{"observer_zoom"}));
    }

    // No bombs and no cargo to inspect: the targeting refuses with its sound
    // and keeps the target.
    for (int action : {TARGET_NEXT_BOMB, TARGET_NEXT_UNINSPECTED_CARGO}) {
        SCOPED_TRACE(action);
        started();
        key_process_action(action);
        EXPECT_EQ(target(), wingman);
        EXPECT_EQ(started(), game_sound(SND_TARGET_FAIL));
    }
}

TEST_F(KeyHandling, EscortListActions)
{
    // Add or Remove Escort without a target does nothing.
    const int before = Num_escort_ships;
    EXPECT_EQ(key_process_action(ADD_REMOVE_ESCORT), 1);
    EXPECT_EQ(Num_escort_ships, before);

    Player_ai->target_obj = smuggler2;
    key_process_action(ADD_REMOVE_ESCORT);
    EXPECT_EQ(Num_escort_ships, before + 1);
    Player_ai->target_obj = -1;
    key_process_action(TARGET_NEXT_ESCORT_SHIP);
    EXPECT_GE(target(), 0);
    key_process_action(ESCORT_CLEAR);
    EXPECT_EQ(Num_escort_ships, 0);
}

TEST_F(KeyHandling, WeaponActions)
{
    ship_weapon *sw = &Player_ship->weapons;
    ASSERT_GE(sw->num_primary_banks, 2);
    ASSERT_GE(sw->num_secondary_banks, 2);
    const int primary = sw->current_primary_bank;
    key_process_action(CYCLE_NEXT_PRIMARY);
    EXPECT_NE(sw->current_primary_bank, primary);
    const int secondary = sw->current_secondary_bank;
    key_process_action(CYCLE_SECONDARY);
    EXPECT_NE(sw->current_secondary_bank, secondary);

    // The dual-fire toggle with its notices.
    new_lines();
    key_process_action(CYCLE_NUM_MISSLES);
    EXPECT_TRUE(Player_ship->flags & SHIP_SECONDARY_DUAL_FIRE);
    runner.step(1);
    std::vector<std::string> lines = new_lines();
    EXPECT_TRUE(any_has(lines, "dual fire mode")) << testing::PrintToString(lines);
    key_process_action(CYCLE_NUM_MISSLES);
    EXPECT_FALSE(Player_ship->flags & SHIP_SECONDARY_DUAL_FIRE);
    runner.step(1);
    lines = new_lines();
    EXPECT_TRUE(any_has(lines, "normal fire mode")) << testing::PrintToString(lines);
}

TEST_F(KeyHandling, EnergyAndShieldActions)
{
    // Energy levels move and the management gauge pops up.
    const uint popups = Hud_settings.popup_mask_low;
    Hud_settings.popup_mask_low |= 1u << HUD_GAUGE_POWER_MANAGEMENT;
    const int shields = Player_ship->ets_shield_level;
    key_process_action(INCREASE_SHIELD);
    EXPECT_GT(Player_ship->ets_shield_level, shields);
    EXPECT_TRUE(hud_gauge_popup_showing(HUD_GAUGE_POWER_MANAGEMENT));
    Hud_settings.popup_mask_low = popups;
    started();
    key_process_action(ETS_EQUALIZE);
    EXPECT_EQ(Player_ship->ets_shield_level, Player_ship->ets_weapon_level);
    EXPECT_EQ(Player_ship->ets_engine_level, Player_ship->ets_weapon_level);
    EXPECT_EQ(started(), game_sound(SND_ENERGY_TRANS));

    // A shield quadrant is augmented from the others.
    for (float &q : player_obj->shield_quadrant) {
        q *= 0.5f;
    }
    const float left = player_obj->shield_quadrant[3];
    key_process_action(SHIELD_XFER_LEFT);
    EXPECT_GT(player_obj->shield_quadrant[3], left);

    // Shield energy into the weapons.
    Player_ship->weapon_energy = 0.0f;
    key_process_action(XFER_LASER);
    runner.step(30);
    EXPECT_GT(Player_ship->weapon_energy, 0.0f);
}

TEST_F(KeyHandling, HudActions)
{
    const std::vector<std::string> toggle = interface_sound(SND_IFACE_HUD_TOGGLE);
    const int hidden = hud_is_hidden();
    key_process_action(TOGGLE_HUD);
    EXPECT_NE(hud_is_hidden(), hidden);
    EXPECT_EQ(started(), toggle);
    key_process_action(TOGGLE_HUD);
    EXPECT_EQ(hud_is_hidden(), hidden);
    started();

    const int wire = hud_targetbox_wireframe();
    key_process_action(HUD_TARGETBOX_TOGGLE_WIREFRAME);
    EXPECT_NE(hud_targetbox_wireframe(), wire);
    EXPECT_EQ(started(), toggle);
    key_process_action(HUD_TARGETBOX_TOGGLE_WIREFRAME);

    // The squad menu opens and closes.
    key_process_action(SQUADMSG_MENU);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_MSG_MENU);
    key_process_action(SQUADMSG_MENU);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_MSG_MENU);

    // Cycling the nav points goes on to the next; with none it beeps.
    const int nav = Nav_current;
    key_process_action(NAV_CYCLE);
    EXPECT_NE(Nav_current, nav);
    EXPECT_NE(started(), interface_sound(SND_GENERAL_FAIL));
    std::vector<int> flags;
    for (nav_point &np : Nav_points) {
        flags.push_back(np.flags);
        np.flags |= NAV_HIDDEN;
    }
    key_process_action(NAV_CYCLE);
    EXPECT_EQ(started(), interface_sound(SND_GENERAL_FAIL));
    for (size_t i = 0; i < flags.size(); i++) {
        Nav_points[i].flags = flags[i];
    }

    // The contrast flips, with the toggle sound.
    const int contrast = Hud_contrast;
    key_process_action(TOGGLE_HUD_CONTRAST);
    EXPECT_NE(Hud_contrast, contrast);
    EXPECT_EQ(started(), toggle);
    key_process_action(TOGGLE_HUD_CONTRAST);
    EXPECT_EQ(Hud_contrast, contrast);
    started();

    // Network info flips its flag.
    const int before = net_info_visible;
    key_process_action(MULTI_TOGGLE_NETINFO);
    EXPECT_NE(net_info_visible, before);
    net_info_visible = before;
}

TEST_F(KeyHandling, RadarRangeCyclesWithItsMessage)
{
    Hud_settings.radar_range = 2;
    new_lines();
    int expected[] = {0, 1, 2, 0};
    for (int e : expected) {
        key_process_action(RADAR_RANGE_CYCLE);
        EXPECT_EQ(Hud_settings.radar_range, e);
    }
    runner.step(1);
    const std::vector<std::string> lines = new_lines();
    EXPECT_TRUE(any_has(lines, "Radar range set to")) << testing::PrintToString(lines);
}

TEST_F(KeyHandling, PrimitiveSensorsSilenceTargetingOnly)
{
    Player_ship->flags2 |= SHIP2_PRIMITIVE_SENSORS;
    for (int a : {TARGET_NEXT, TARGET_NEXT_CLOSEST_HOSTILE, TARGET_CLOSEST_SHIP_ATTACKING_SELF, TARGET_TARGETS_TARGET,
                  TARGET_NEXT_ESCORT_SHIP, TARGET_PREV_BOMB}) {
        SCOPED_TRACE(a);
        Control_config[a].last_used = 0;
        EXPECT_EQ(key_process_action(a), 1);
        EXPECT_EQ(target(), -1);
        EXPECT_NE(Control_config[a].last_used, 0);
    }
    Hud_settings.radar_range = 2;
    key_process_action(RADAR_RANGE_CYCLE);
    EXPECT_EQ(Hud_settings.radar_range, 0);
    EXPECT_TRUE(started().empty());
    Player_ship->flags2 &= ~SHIP2_PRIMITIVE_SENSORS;
}

TEST_F(KeyHandling, PrimitiveSensorsRefuseTheWholeTargetingSetAndNothingBeside)
{
    // Every targeting action is refused: marked used, consumed, and the
    // target, its subsystem and the player's flags stay as they were.
    Player_ship->flags2 |= SHIP2_PRIMITIVE_SENSORS;
    Player_ai->target_obj = smuggler1;
    std::vector<int> refused;
    for (int a = TARGET_NEXT; a <= TOGGLE_AUTO_MATCH_TARGET_SPEED; a++) {
        refused.push_back(a);
    }
    refused.push_back(TARGET_CLOSEST_SHIP_ATTACKING_SELF);
    refused.push_back(TARGET_TARGETS_TARGET);
    for (int a = TARGET_NEXT_ESCORT_SHIP; a <= TARGET_PREV_BOMB; a++) {
        refused.push_back(a);
    }
    const int flags = Player->flags;
    const ship_subsys *subsys = Player_ai->target_subsys;
    started();
    for (int a : refused) {
        SCOPED_TRACE(a);
        Control_config[a].last_used = 0;
        EXPECT_EQ(key_process_action(a), 1);
        EXPECT_NE(Control_config[a].last_used, 0);
        EXPECT_EQ(target(), smuggler1);
        EXPECT_EQ(Player_ai->target_subsys, subsys);
        EXPECT_EQ(Player->flags, flags);
    }
    EXPECT_TRUE(started().empty());

    // The escort list's own keys beside the set still act.
    const int before = Num_escort_ships;
    Player_ai->target_obj = smuggler2;
    key_process_action(ADD_REMOVE_ESCORT);
    EXPECT_EQ(Num_escort_ships, before + 1);
    key_process_action(ESCORT_CLEAR);
    EXPECT_EQ(Num_escort_ships, 0);
    Player_ship->flags2 &= ~SHIP2_PRIMITIVE_SENSORS;
}

TEST_F(KeyHandling, SensorsDownConsumeTargetingWithoutEffect)
{
    const ship_subsys_info saved = Player_ship->subsys_info[SUBSYSTEM_SENSORS];
    destroy_subsystems(SUBSYSTEM_SENSORS);
    new_lines();
    EXPECT_EQ(key_process_action(TARGET_NEXT), 1);
    EXPECT_EQ(target(), -1);
    runner.step(1);
    const std::vector<std::string> lines = new_lines();
    EXPECT_TRUE(any_has(lines, "Targeting is disabled due to sensors damage")) << testing::PrintToString(lines);
    // Turning targeting off needs no sensors.
    Player_ai->target_obj = smuggler1;
    key_process_action(STOP_TARGETING_SHIP);
    EXPECT_EQ(target(), -1);
    Player_ship->subsys_info[SUBSYSTEM_SENSORS] = saved;
    ship_set_subsys_type_strength(Player_ship, SUBSYSTEM_SENSORS, 1.0f);
}

TEST_F(KeyHandling, AutoTargetingAndAutoSpeedMatch)
{
    Player->flags &= ~(PLAYER_FLAG_AUTO_TARGET | PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED);
    key_process_action(TOGGLE_AUTO_TARGETING);
    EXPECT_TRUE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    EXPECT_EQ(target(), smuggler1);  // the closest hostile at once
    EXPECT_EQ(started(), game_sound(SND_SHIELD_XFER_OK));
    key_process_action(TOGGLE_AUTO_TARGETING);
    EXPECT_FALSE(Player->flags & PLAYER_FLAG_AUTO_TARGET);
    started();

    // Auto speed matching on a moving target starts matching at once; off
    // stops the running match.
    object *t = runner.world().obj(smuggler1);
    t->phys_info.fspeed = 40.0f;
    Player_ai->target_obj = smuggler1;
    key_process_action(TOGGLE_AUTO_MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags & (PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED),
              PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED);
    key_process_action(TOGGLE_AUTO_MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags & (PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED), 0);

    // Match Target Speed clears auto matching; a still target is not matched.
    t->phys_info.fspeed = 0.0f;
    Player->flags |= PLAYER_FLAG_AUTO_MATCH;
    key_process_action(MATCH_TARGET_SPEED);
    EXPECT_EQ(Player->flags & (PLAYER_FLAG_AUTO_MATCH | PLAYER_FLAG_MATCH_SPEED), 0);
}

TEST_F(KeyHandling, HotkeySetsAndBrightness)
{
    // Shift+F6 without a target names the set from 1.
    new_lines();
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_F6);
    runner.step(1);
    std::vector<std::string> lines = new_lines();
    EXPECT_TRUE(any_has(lines, "No target to add/remove from set 2.")) << testing::PrintToString(lines);

    // With a target it joins the set; F6 then targets it again.
    Player_ai->target_obj = smuggler2;
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_F6);
    runner.step(1);
    lines = new_lines();
    EXPECT_TRUE(any_has(lines, "Smuggler 2 added to set 1. (F6)")) << testing::PrintToString(lines);
    Player_ai->target_obj = -1;
    hotkey_function_keys(KEY_F6);
    EXPECT_EQ(target(), smuggler2);
    // With the squad menu up the set is the menu's, not a target.
    Player_ai->target_obj = -1;
    Player->flags |= PLAYER_FLAG_MSG_MENU;
    hotkey_function_keys(KEY_F6);
    EXPECT_EQ(target(), -1);
    Player->flags &= ~PLAYER_FLAG_MSG_MENU;
    // Shift+Alt clears the set: F6 finds nothing.
    hotkey_function_keys(KEY_SHIFTED_BIT | KEY_ALTED_BIT | KEY_F6);
    Player_ai->target_obj = -1;
    hotkey_function_keys(KEY_F6);
    EXPECT_EQ(target(), -1);

    // HUD brightness stays within 3..13.
    const int level = Hud_color_level;
    for (int i = 0; i < 12; i++) {
        hotkey_function_keys(KEY_SHIFTED_BIT | KEY_EQUAL);
    }
    EXPECT_EQ(Hud_color_level, 13);
    for (int i = 0; i < 12; i++) {
        hotkey_function_keys(KEY_SHIFTED_BIT | KEY_MINUS);
    }
    EXPECT_EQ(Hud_color_level, 3);
    Hud_color_level = level;
}

TEST_F(KeyHandling, OutOfRangeActionsAreRefused)
{
    uint bits[ACTION_BIT_WORDS] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
    EXPECT_EQ(action_bit_test(bits, CONTROL_ACTION_COUNT), 0);
    EXPECT_EQ(action_bit_test(bits, -1), 0);
    EXPECT_EQ(action_bit_test(bits, 100000), 0);
    Player_ai->target_obj = smuggler1;
    for (int bad : {-5, CONTROL_ACTION_COUNT, 127, 5000}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(key_process_action(bad), 1);
        EXPECT_EQ(view_action_execute(bad), 0);
        EXPECT_EQ(control_execute_action(bad, nullptr), 1);
    }
    EXPECT_EQ(target(), smuggler1);
    EXPECT_EQ(Viewer_mode, 0);
    EXPECT_TRUE(started().empty());
    runner.step(1);
    EXPECT_TRUE(new_lines().empty());
}

namespace {

// Keys and buttons becoming action bits on a bare player ship: what the key
// handling leaves set for the flight step (and the network send) in a frame.
class KeyBits : public testutil::ControlInput {
protected:
    void SetUp() override
    {
        ControlInput::SetUp();
        gameseq_init();
        player_init();
        Player->flags = 0;
        Player->control_mode = 0;
        std::memset(Player->buttons, 0, sizeof(Player->buttons));
        game_mode = GM_NORMAL | GM_IN_MISSION;
        make_player_ship();
    }
    void TearDown() override
    {
        clear_ships();
        Player->control_mode = 0;
        game_mode = 0;
        ControlInput::TearDown();
    }
    bool bit(int n) const { return action_bit_test(Player->buttons, n) != 0; }
};

}  // namespace

TEST_F(KeyBits, KeysLeftForTheFlightStepLastOneFrame)
{
    key_tap(SDLK_BACKSPACE);
    key_controls_frame();
    EXPECT_TRUE(bit(ZERO_THROTTLE));
    // The next frame starts with a clear set.
    key_controls_frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));
    // A joystick button bound to a trigger action: "Launch Countermeasure"
    // is on button 3 by default.
    joy_tap(3);
    key_controls_frame();
    EXPECT_TRUE(bit(LAUNCH_COUNTERMEASURE));
}

TEST_F(KeyBits, WhileDyingOnlyTheDeadListSetsBits)
{
    game_mode |= GM_DEAD_DIED;
    key_tap(SDLK_BACKSPACE);  // alive list only
    key_tap(SDLK_t);          // both lists
    key_controls_frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));
    EXPECT_TRUE(bit(TARGET_NEXT));
}

TEST_F(KeyBits, NoBitsWhileBackquoteHeldOrDuringWarpOut)
{
    key_down(SDLK_BACKQUOTE);
    key_tap(SDLK_BACKSPACE);
    key_controls_frame();
    EXPECT_FALSE(bit(ZERO_THROTTLE));
    key_up(SDLK_BACKQUOTE);

    for (int mode : {1, 4}) {
        Player->control_mode = mode;
        key_tap(SDLK_BACKSPACE);
        key_controls_frame();
        EXPECT_FALSE(bit(ZERO_THROTTLE)) << mode;
    }
}

TEST(KeyActionBits, DropLocalKeepsExactlyTheSendableActions)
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

TEST(KeyActionBits, ActionSetTravelsAsFourLittleEndianWords)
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
    net_players[0].objnum = OBJ_INDEX(player_obj);
    local_net_player = &net_players[0];
    const int mode = game_mode;
    game_mode = GM_MULTIPLAYER | GM_IN_MISSION;

    // On a client the energy key stays set for the send step and the ship's
    // energy does not move; a throttle key stays for the flight step too.
    const int weapons = Player_ship->ets_weapon_level;
    testutil::push_key(SDLK_INSERT, true);
    testutil::push_key(SDLK_INSERT, false);
    testutil::push_key(SDLK_BACKSLASH, true);
    testutil::push_key(SDLK_BACKSLASH, false);
    os_poll();
    key_controls_frame();
    EXPECT_TRUE(action_bit_test(Player->buttons, INCREASE_WEAPON));
    EXPECT_TRUE(action_bit_test(Player->buttons, MAX_THROTTLE));
    EXPECT_EQ(Player_ship->ets_weapon_level, weapons);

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
    client.objnum = OBJ_INDEX(player_obj);
    executing_remote_actions = 1;
    EXPECT_EQ(control_execute_action(INCREASE_WEAPON, &client), 1);
    EXPECT_GT(Player_ship->ets_weapon_level, weapons);
    EXPECT_EQ(control_execute_action(MAX_THROTTLE, &client), 0);
    client.flags |= NPF_RESPAWNING;
    const int raised = Player_ship->ets_weapon_level;
    EXPECT_EQ(control_execute_action(DECREASE_WEAPON, &client), 0);
    EXPECT_EQ(Player_ship->ets_weapon_level, raised);
    executing_remote_actions = 0;

    game_mode = mode;
    local_net_player = nullptr;
    net_players[0] = net_player();
}
