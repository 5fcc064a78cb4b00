// The state dispatchers of the main game file: events to state changes, the
// enter, leave and frame of every state, the per-frame services, and the
// reactions to focus loss and gain.

#include "corvessan2/corvessan2.h"

#include "controlconfig/controlsconfig.h"
#include "controlconfig/hotkeyscreen.h"
#include "cutscene/cutscenes.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "hud/hudparse.h"
#include "io/mouse.h"
#include "io/timer.h"
#include "lab/lab.h"
#include "menuui/barracks.h"
#include "menuui/credits.h"
#include "menuui/gameplayhelp.h"
#include "menuui/mainhallmenu.h"
#include "menuui/optionsmenu.h"
#include "menuui/playermenu.h"
#include "menuui/readyroom.h"
#include "menuui/techmenu.h"
#include "menuui/trainingmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionloaddialog.h"
#include "mission/missionparse.h"
#include "mission/missiontraining.h"
#include "missionui/fictionviewer.h"
#include "missionui/missionbrief.h"
#include "missionui/missioncmdbrief.h"
#include "missionui/missiondebrief.h"
#include "missionui/missionloopbrief.h"
#include "missionui/missionpause.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "missionui/redalert.h"
#include "network/multi.h"
#include "network/multi_dogfight.h"
#include "network/multi_endgame.h"
#include "network/multi_ingame.h"
#include "network/multi_lobby.h"
#include "network/multi_log.h"
#include "network/multi_obj.h"
#include "network/multi_pause.h"
#include "network/multi_ping.h"
#include "network/multimsgs.h"
#include "network/multiteamselect.h"
#include "network/multiui.h"
#include "network/stand_server.h"
#include "object/object.h"
#include "object/objectsnd.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "popup/popup.h"
#include "popup/popupdead.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "sound/audiostr.h"
#include "stats/medals.h"
#include "stats/scoring.h"
#include "weapon/emp.h"
#include "corvessan2/gamestates_internal.h"

#include <strings.h>

#include <ctime>
#include <initializer_list>

// Language and chunk of the override, then of the main hook. The chunks have to be -1, because
// state_hook_overrides takes 0 or more for a real chunk.
#define EMPTY_HOOK {0, -1, 0, -1}
#define EMPTY_HOOKS_4 EMPTY_HOOK, EMPTY_HOOK, EMPTY_HOOK, EMPTY_HOOK

// Constant-initialised so that it is empty before any static initialiser runs.
// Per-state script hooks, indexed by state number; {0, -1, 0, -1} until the
// scripting table fills them.
static_assert(GS_NUM_STATES == SCRIPT_NUM_STATE_HOOKS, "one script hook per game state");
// Thirteen groups of four write out 52 entries. When states are added, entries must be added here
// as well: those left out would be zeroed, and a chunk of 0 counts as present.
script_hook GS_state_hooks[SCRIPT_NUM_STATE_HOOKS] = {
    EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4,
    EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4, EMPTY_HOOKS_4,
};

// Set to 0 before each pass's per-frame services; a service that closes the
// stacked screens sets it to 1 so that the state's own frame is skipped.
int game_do_state_skip = 0;
// Set to 1 by the quick start event and back to 0 by the normal start event.
int quick_start = 0;
// Set on entering the blown-up state, and only while no death popup is up.
int death_popup_timestamp = -1;
// The time in seconds at which the player's ship blew up in a network game, -1 when there is none.
// Events that leave the death behind, such as a new start, a debriefing or a quit, put it back to
// -1.
int death_popup_wall_time = -1;
// Worked out anew from the mission's flags each time the flight is entered.
int game_subspace_effect = 0;
// Handles of the two subspace ambience loops; -1 when not playing.
static int game_subspace_ambient_left = -1;
// A separate handle from the left one, so that each loop is started and stopped by its own test.
static int game_subspace_ambient_right = -1;
// Kept so that a cancelled warp-out can silence the sound. -1 means that there is nothing to stop.
int warpout_engine_sound = -1;
// While this is 1, warpout_stop does nothing and the warp-out cannot be called off. An ordinary
// warp-out sets it back to 0.
int warpout_forced = 0;
// Put back to zero at the start of every warp-out.
float warpout_elapsed = 0.0f;
// Cleared at each level start, and read when the debriefing event chooses between the debriefing
// and the end of the campaign.
int Campaign_end_after_supernova = 0;
// A first frame of -1 means that no cursor bitmap is loaded, and game_mouse_cursor_frame then
// leaves the pointer alone.
game_mouse_pointer Game_mouse_pointer = {-1, 0, -1, 0.0f, 0.0f};

namespace {
// Game sounds this file plays.
const int SND_PLAYER_WARP_OUT_ENGINE = 50;
const int SND_SUBSPACE_LEFT_CHANNEL = 72;
const int SND_SUBSPACE_RIGHT_CHANNEL = 73;

// Warp-out stages kept in the player record.
const int WARPOUT_NONE = 0;
// The stages are passed strictly in order, 0 to 1 to 2 to 3. The two stage events test for the
// stage before their own and ask for a stop when it does not fit.
const int WARPOUT_STARTED = 1;
const int WARPOUT_STAGE1_DONE = 2;
const int WARPOUT_STAGE2_DONE = 3;

// Where the warp-out camera starts, in the player ship's frame, and how fast
// it moves (units along right, up and forward).
const vec3d WARP_CAMERA_OFFSET = {0.0f, 0.952f, -1.782f};
// Almost all of the speed is forward: 14.7 along the ship's nose against 5.1919 upwards and
// nothing sideways.
const vec3d WARP_CAMERA_VELOCITY = {0.0f, 5.1919f, 14.7f};

// Only the shipped campaign ends through its own end-of-campaign state.
const char *const SHIPPED_CAMPAIGN = "corvessan2";

// Tells whether the state is one of those listed; an empty list gives false.
bool state_in(int state, std::initializer_list<int> states)
{
    for (int s : states) {
        if (s == state) {
            return true;
        }
    }
    return false;
}

// Guards the hook table, which is indexed by state number, so GS_NUM_STATES itself is already out
// of range.
bool state_is_valid(int state)
{
    return state >= 0 && state < GS_NUM_STATES;
}

// A state's script hook takes over only when it has a main chunk and its
// override chunk says so.
bool state_hook_overrides(int state)
{
    // Tested before the table is indexed, since callers may pass a state outside the range.
    if (!state_is_valid(state)) {
        return false;
    }
    script_hook *hook = &GS_state_hooks[state];
    // Without a main chunk the override is not even asked: a script that took the state over
    // without one would leave nothing to run in its place.
    if (hook->hook_chunk < 0) {
        return false;
    }
    return script_run_override(&Script_host, hook);
}

// Ends the loaded level and then drops the in-mission bit. The bit goes last, so that the close
// steps still run in mission mode.
void level_close()
{
    game_level_close();
    game_mode &= ~GM_IN_MISSION;
}

// Clears every word of the button bits, so that a press made before the change of state does not
// act in the flight. Player must be set.
void clear_player_buttons()
{
    for (uint &word : Player->buttons) {
        word = 0;
    }
}

// Gives -1 when there is no player object, when it is not a ship, as with an observer, or when its
// ship index is out of range. Only then is the ship table left unread.
int player_ship_class()
{
    if (!player_obj || player_obj->type != OBJ_SHIP || player_obj->instance < 0 || player_obj->instance >= MAX_SHIPS) {
        return -1;
    }
    return Ships[player_obj->instance].ship_class;
}

// Real time, which goes on while the game clock is stopped or time is compressed.
int wall_clock_seconds()
{
    return (int)time(nullptr);
}

// Adds in place, so dest must hold a valid vector beforehand.
void vm_add_scaled(vec3d *dest, const vec3d &v, float k)
{
    dest->x += v.x * k;
    dest->y += v.y * k;
    dest->z += v.z * k;
}

vec3d vm_in_frame(const matrix &m, const vec3d &local)
{
    vec3d out = vmd_zero_vector;
    vm_add_scaled(&out, m.rvec, local.x);
    vm_add_scaled(&out, m.uvec, local.y);
    vm_add_scaled(&out, m.fvec, local.z);
    return out;
}

// ---------------------------------------------------------------- warp-out

void warpout_start_engine_sound()
{
    // The handle is kept for warpout_stop, which is the one that cuts the sound short.
    warpout_engine_sound = snd_play(&Snds[SND_PLAYER_WARP_OUT_ENGINE], 0.0f, 1.0f, 1, false);
}

// Shared by the ordinary and the forced start. The view mode is stored before anything changes it,
// since warpout_stop brings it back.
void warpout_begin()
{
    Player->saved_view_mode = Viewer_mode;
    Player->control_mode = WARPOUT_STARTED;
    warpout_start_engine_sound();
    warpout_elapsed = 0.0f;
}

// Sets the camera behind and above the pilot's eye and sends it forward past the ship. Offset and
// velocity are both turned by the ship's orientation, so the shot looks the same whichever way the
// ship points.
void warpout_place_camera()
{
    vec3d eye_pos;
    matrix eye_orient;
    ship_get_eye(&eye_pos, &eye_orient, player_obj);

    const matrix &ship_orient = player_obj->orient;
    const vec3d offset = vm_in_frame(ship_orient, WARP_CAMERA_OFFSET);
    Warp_camera.pos = eye_pos;
    vm_add_scaled(&Warp_camera.pos, offset, 1.0f);
    Warp_camera.orient = ship_orient;
    Warp_camera.clock = 0.0f;
    Warp_camera.vel = vm_in_frame(ship_orient, WARP_CAMERA_VELOCITY);
    // The wanted velocity equals the starting one, so the camera has no speed to gain or lose at
    // first.
    Warp_camera.desired_vel = Warp_camera.vel;
}

// Calls off a warp-out that is under way. It does nothing when none is running, so a stop that
// comes late does no harm, and nothing when the warp-out is forced.
void warpout_stop()
{
    if (Player->control_mode == WARPOUT_NONE || warpout_forced) {
        return;
    }
    Player->control_mode = WARPOUT_NONE;
    // Also removes the chase view that the first stage added, since that bit was put in after the
    // mode was stored.
    Viewer_mode = Player->saved_view_mode;
    hud_subspace_notify_abort();
    if (warpout_engine_sound != -1 && snd_is_playing(warpout_engine_sound)) {
        snd_stop(warpout_engine_sound);
        warpout_engine_sound = -1;
    }
}

// The loader answers 0 when the pilot's campaign is loaded; only then can
// the ready room go on with its next mission.
void new_campaign()
{
    if (mission_campaign_load_for_player(nullptr) == 0) {
        readyroom_continue_campaign();
        death_popup_wall_time = -1;
    }
}

// ---------------------------------------------------------------- enter helpers

// States 10 (briefing) and 43 (command briefing).
void enter_briefing(int state, int old_state)
{
    // Coming back from the options only the current stage is taken up again. The leave side
    // matches this: going to the options it stops the stage and keeps the screen.
    if (state == GS_STATE_CMD_BRIEF && old_state == GS_STATE_OPTIONS_MENU) {
        cmd_brief_enter_stage();
        return;
    }

    main_hall_stop_music();
    main_hall_stop_ambient();

    // Coming back from a screen of the same mission keeps the loaded level.
    const bool same_mission = state_in(old_state, {GS_STATE_OPTIONS_MENU, GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT, GS_STATE_HOTKEY_SCREEN})
        || (state == GS_STATE_BRIEFING && old_state == GS_STATE_CMD_BRIEF);
    // In a network game the mission is not started from this screen. In single player, going from
    // the command briefing to the briefing counts as the same mission, so the level is loaded once
    // for both. After a failed start the main menu event is already posted.
    if (!game_is_multiplayer() && !same_mission) {
        if (!game_start_mission()) {
            return;
        }
    }

    // Asked only now, because the answer depends on the mission just read. A red alert mission has
    // no briefing; its own state takes over and plays the cutscene itself.
    if (red_alert_mission()) {
        gameseq_post_event(GS_EVENT_RED_ALERT);
        return;
    }

    // The cutscene plays only on arrival from outside the mission's screens. Coming back from the
    // ship or weapon selection, or going on from the command briefing, does not play it again.
    if (state_in(old_state, {GS_STATE_DEBRIEF, GS_STATE_SIMULATOR_ROOM, GS_STATE_MAIN_MENU, GS_STATE_GAME_PLAY, GS_STATE_STORYBOOK})) {
        mission_campaign_briefing_cutscene(1);
    }

    game_reset_time_compression();
    if (state == GS_STATE_BRIEFING) {
        brief_init();
    } else {
        cmd_brief_init(0);
    }
}

// Starts the left and the right loop, each only if it is not running. game_stop_looped_sounds
// resets the handles when the flight is left, so a return from a menu starts them again without
// ever doubling them.
void start_subspace_ambience()
{
    if (game_subspace_ambient_left == -1) {
        game_subspace_ambient_left = snd_play_looping(&Snds[SND_SUBSPACE_LEFT_CHANNEL], -1.0f, -1, -1, 1.0f);
    }
    if (game_subspace_ambient_right == -1) {
        game_subspace_ambient_right = snd_play_looping(&Snds[SND_SUBSPACE_RIGHT_CHANNEL], 1.0f, -1, -1, 1.0f);
    }
}

// Brings the flight up from three kinds of arrival: a fresh start, which may load the mission, a
// restart, and a return from a pause or menu. The steps that differ test the old state; the player
// flags, HUD layout, input, sound environment and buttons are set every time.
void enter_game_play(int old_state)
{
    const bool multi = game_is_multiplayer();

    // A start from the main hall, a restart, or a restart after death.
    if (!multi && state_in(old_state, {GS_STATE_MAIN_MENU, GS_STATE_GAME_PLAY, GS_STATE_DEATH_BLEW_UP})) {
        if (!game_start_mission()) {
            // The failed start goes back to the main hall, and leaving the
            // flight stops the clock once more: run it as an entered flight
            // would, so that the stops stay balanced.
            game_clock_resume();
            return;
        }
    }

    // The mission starts from a menu or a set-up screen here, so the main hall's music and
    // ambience must end before the event music begins.
    if (state_in(old_state, {GS_STATE_MAIN_MENU, GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT, GS_STATE_SIMULATOR_ROOM, GS_STATE_MULTI_STD_WAIT})
        || (old_state == GS_STATE_BRIEFING && !multi)) {
        main_hall_stop_music();
        main_hall_stop_ambient();
        event_music_level_start();
    }

    // The loadout store compares its mission name with the current one.
    if (state_in(old_state, {GS_STATE_GAME_PLAY, GS_STATE_DEATH_BLEW_UP}) || (old_state == GS_STATE_MAIN_MENU && !multi)) {
        common_apply_stored_loadout();
    }

    if (old_state == GS_STATE_DEATH_BLEW_UP && !multi) {
        event_music_level_start();
    }

    // A return from a pause leaves the event music as it stands, and a standalone server has none
    // to start.
    if (!game_is_standalone() && old_state != GS_STATE_GAME_PAUSED && old_state != GS_STATE_MULTI_PAUSED) {
        event_music_level_start();
    }

    // The counterpart of player_flags_save, which leave_game_play calls on the way out.
    player_flags_restore();
    // Gets -1 when the player is not flying a ship.
    hud_layout_select(player_ship_class());

    game_mode |= GM_IN_MISSION;

    // Keys pressed in the screen before must not act on the ship.
    game_flush_input();

    // Undoes the stop that leave_game_play made. In a network game the clock runs on behind the
    // menus, so only a return from the network pause or the mission sync may resume it; resuming
    // after a menu would upset the balance of stops.
    if ((!multi && old_state != GS_STATE_VIEW_CUTSCENES)
        || (multi && (old_state == GS_STATE_MULTI_PAUSED || old_state == GS_STATE_MULTI_MISSION_SYNC))) {
        game_clock_resume();
    }

    if (multi) {
        // local_net_player is used without a test here, so it must be set before a multiplayer
        // flight is entered.
        const bool server = (local_net_player->flags & NPF_SERVER) != 0;
        if (old_state == GS_STATE_MULTI_PAUSED) {
            multi_clear_state_timers();
        }
        if (old_state != GS_STATE_DEATH_BLEW_UP) {
            multi_oo_reset_timers();
        }
        // A server starts its object update sequence over only at the mission start or after a
        // pause. A client does so at every entry, in the branch below.
        if (old_state == GS_STATE_MULTI_MISSION_SYNC || (old_state == GS_STATE_MULTI_PAUSED && server)) {
            multi_oo_reset_sequence();
        }
        if (server) {
            multi_ping_reset_all();
        } else {
            multi_oo_reset_sequence();
            multi_ping_reset_all();
        }
    }

    // Cleared first, so that a normal mission flown after one in subspace does not keep the
    // effect.
    game_subspace_effect = 0;
    if (Mission_info.flags & MISSION_FLAG_SUBSPACE) {
        game_subspace_effect = 1;
        // The effect flag is needed on every machine, but a standalone server plays no sound.
        if (!game_is_standalone()) {
            start_subspace_ambience();
        }
    }

    // Filled by level_step_sound_env during the page-in and taken off again when the flight is
    // left.
    snd_set_environment(&Game_sound_env);

    clear_player_buttons();
}

void enter_death_died()
{
    // The text is for single player only, while the mode bit below is set for all. Leaving the
    // state clears the bit.
    if (!game_is_multiplayer()) {
        player_death_text_show();
    }
    game_mode |= GM_DEAD_DIED;
}

// The ship is gone: the target is dropped, EMP effects and automatic targeting end, and the delay
// for the death popup begins.
void enter_death_blew_up()
{
    // Player_ai may be null, and with a popup already up the target was dropped the first time.
    if (!popupdead_is_active() && Player_ai) {
        Player_ai->target_obj = -1;
    }
    emp_stop_local();
    Player->flags &= ~PLAYER_FLAG_AUTO_TARGET;
    game_mode |= GM_DEAD_BLEW_UP;
    Viewing_other_notice = 0;
    // Only without a popup, so that entering the state again does not start the delay over.
    if (!popupdead_is_active()) {
        death_popup_timestamp = timestamp(2500);
    }
}

void enter_mission_sync(int old_state)
{
    // The sync screen is still running behind the options, and setting it up again would repeat
    // its messages.
    if (old_state == GS_STATE_OPTIONS_MENU) {
        return;
    }
    switch (multi_sync_mode) {
    case MULTI_SYNC_PRE_BRIEFING:
    case MULTI_SYNC_INGAME:
        multi_sync_init();
        break;
    case MULTI_SYNC_POST_BRIEFING:
        multi_sync_init();
        // Both states are sent, one straight after the other, so the other machines are told of
        // the loading as well as of the waiting. The update must follow each assignment, as it
        // reports the state held at that moment.
        local_net_player->state = NETPLAYER_STATE_DATA_LOAD;
        send_netplayer_update();
        local_net_player->state = NETPLAYER_STATE_WAITING;
        send_netplayer_update();
        // The mission starts at time zero and at normal speed once everyone is ready.
        mission_time = 0;
        game_reset_time_compression();
        break;
    default:
        break;
    }
}

// The list of games is emptied on every entry, even on a return from the options, so that stale
// entries do not remain.
void enter_multi_join(int old_state)
{
    multi_join_reset_list();
    // Back from the options screen the join screen is still built; its own
    // enter runs the tracker login.
    if (old_state != GS_STATE_OPTIONS_MENU) {
        multi_join_game_enter();
    }
}

// ---------------------------------------------------------------- leave helpers

void leave_game_play(int new_state)
{
    // An overlay leaves the level loaded beneath it; any other new state ends the flight. Three
    // cases follow: an end stops the clock and closes the level, an overlay in single player only
    // stops the clock, and a menu in a network game does neither.
    const bool ending = !game_state_is_overlay(new_state);
    const bool multi = game_is_multiplayer();

    if (!game_is_standalone()) {
        // Stored before anything is closed, for player_flags_restore to bring back at the next
        // entry.
        player_flags_save();
        game_stop_looped_sounds();
    }
    snd_clear_environment();

    // A menu opened in a network game returns here: the other players fly on, so the clock must
    // run on too. The network pause is the overlay that does stop it.
    if (!(ending || !multi || new_state == GS_STATE_MULTI_PAUSED)) {
        return;
    }
    // One stop for each leave that gets this far, matched by one resume in enter_game_play.
    game_clock_pause();

    if (ending) {
        if (multi && new_state == GS_STATE_MAIN_MENU) {
            // Sent before the level is closed, while the game being left is still in place.
            multi_request_quit(0, -1, -1, -1);
        }
        level_close();
        // Follows the close, so that time compression does not reach into the next screen or
        // mission.
        game_reset_time_compression();
    }
}

// The resume undoes the stop made on entering GS_STATE_GAME_PAUSED. The stop made by
// leave_game_play remains until the flight is entered again, so a pause in single player counts
// two stops.
void leave_game_paused(int new_state)
{
    game_clock_resume();
    // Opening another overlay, such as the options, keeps the pause screen for the way back.
    if (!game_state_is_overlay(new_state)) {
        pause_close();
    }
}

// Briefing, ship and weapon screens share one close; it runs only when the
// mission screens are left for good.
void leave_mission_screen(int new_state, std::initializer_list<int> keep_open)
{
    // The listed states belong to the same set of screens and share their data, so nothing is
    // closed for them. Each caller lists the others but not itself.
    if (state_in(new_state, keep_open)) {
        return;
    }
    common_select_close();
    // Only the main hall abandons the mission. On the way to the flight the level must stay,
    // because it was loaded for the briefing.
    if (new_state == GS_STATE_MAIN_MENU) {
        level_close();
    }
}

// ---------------------------------------------------------------- frame

void do_state_frame(int state)
{
    // The states handled here first do without the common frame time step; all the others reach
    // the inner switch after it.
    switch (state) {
    case GS_STATE_INVALID:
    case GS_STATE_QUIT_GAME:
    case GS_STATE_DEBUG_PAUSED:
    case GS_STATE_EVENT_DEBUG:
        break;

    case GS_STATE_GAME_PLAY:
    case GS_STATE_DEATH_DIED:
    case GS_STATE_DEATH_BLEW_UP:
        game_do_frame();
        break;

    case GS_STATE_GAME_PAUSED:
        if (pause_get_paused()) {
            player_warp_out_request(player_obj, flFrametime);
            game_frame(1);
        }
        pause_do_frame();
        break;

    case GS_STATE_TRAINING_PAUSED:
        // Any key ends the training pause by going back to the state beneath it.
        if (game_poll() > 0) {
            gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        }
        gr_flip();
        break;

    case GS_STATE_END_OF_CAMPAIGN:
        mission_campaign_end();
        break;

    default:
        // Sets flFrametime, which most of the frames below are given, so it must come before them.
        game_set_frametime(state);
        switch (state) {
        case GS_STATE_MAIN_MENU: main_hall_do_frame(flFrametime); break;
        case GS_STATE_OPTIONS_MENU: options_menu_do_frame(flFrametime); break;
        case GS_STATE_BARRACKS_MENU: barracks_do_frame(flFrametime); break;
        case GS_STATE_TECH_MENU: techroom_do_frame(flFrametime); break;
        case GS_STATE_TRAINING_MENU: training_menu_do_frame(flFrametime); break;
        case GS_STATE_LOAD_MISSION_MENU: mission_load_dialog_do_frame(); break;
        case GS_STATE_BRIEFING: brief_do_frame(flFrametime); break;
        case GS_STATE_SHIP_SELECT: ship_select_do_frame(flFrametime); break;
        case GS_STATE_HUD_CONFIG: hud_config_do_frame(flFrametime); break;
        case GS_STATE_MULTI_JOIN_GAME: multi_join_game_frame(flFrametime); break;
        case GS_STATE_CONTROL_CONFIG: control_config_do_frame(flFrametime); break;
        case GS_STATE_WEAPON_SELECT: weapon_select_do_frame(flFrametime); break;
        case GS_STATE_MISSION_LOG_SCROLLBACK: scrollback_screen_frame(flFrametime); break;
        case GS_STATE_SIMULATOR_ROOM: sim_room_do_frame(flFrametime); break;
        case GS_STATE_CREDITS: credits_do_frame(flFrametime); break;
        case GS_STATE_SHOW_GOALS: goal_screen_do_frame(flFrametime); break;
        case GS_STATE_HOTKEY_SCREEN: hotkey_screen_do_frame(flFrametime); break;
        case GS_STATE_VIEW_MEDALS: medal_screen_do_frame(); break;
        case GS_STATE_MULTI_HOST_SETUP: multi_create_game_frame(flFrametime); break;
        case GS_STATE_MULTI_CLIENT_SETUP: multi_join_wait_do(); break;
        case GS_STATE_DEBRIEF: debrief_do_frame(flFrametime); break;
        case GS_STATE_VIEW_CUTSCENES: cutscenes_screen_do_frame(); break;
        case GS_STATE_MULTI_STD_WAIT: standalone_wait_do(); break;
        case GS_STATE_STANDALONE_MAIN: standalone_main_do(); break;
        case GS_STATE_MULTI_PAUSED: multi_pause_frame(); break;
        case GS_STATE_TEAM_SELECT: teamselect_frame(); break;
        case GS_STATE_INGAME_PRE_JOIN: multi_ingame_join_do(); break;
        case GS_STATE_STANDALONE_POSTGAME: standalone_postgame_do(); break;
        case GS_STATE_INITIAL_PLAYER_SELECT: player_select_do_frame(); break;
        case GS_STATE_MULTI_MISSION_SYNC: multi_sync_do(); break;
        case GS_STATE_MULTI_START_GAME: multi_start_game_do(); break;
        case GS_STATE_MULTI_HOST_OPTIONS: multi_host_options_do(); break;
        case GS_STATE_MULTI_DOGFIGHT_DEBRIEF: dogfight_debrief_do_frame(); break;
        case GS_STATE_CAMPAIGN_ROOM: campaign_room_do_frame(flFrametime); break;
        case GS_STATE_CMD_BRIEF: cmd_brief_do_frame(flFrametime); break;
        case GS_STATE_RED_ALERT: red_alert_do_frame(flFrametime); break;
        case GS_STATE_GAMEPLAY_HELP: gameplay_help_do_frame(flFrametime); break;
        // This state has no screen of its own and passes straight on to the main hall.
        case GS_STATE_END_DEMO: gameseq_post_event(GS_EVENT_MAIN_MENU); break;
        case GS_STATE_LOOP_BRIEF: loop_brief_do_frame(flFrametime); break;
        case GS_STATE_NET_CHAT: online_lobby_frame(); break;
        case GS_STATE_LAB: lab_do_frame(flFrametime); break;
        case GS_STATE_STORYBOOK: fiction_viewer_do_frame(flFrametime); break;
        default: break;
        }
        break;
    }
}
}

// ---------------------------------------------------------------- public

void game_run_frame_end_hooks()
{
    // A negative depth means that no state is on the stack. The global hook at the end still runs
    // then.
    if (gameseq_get_depth() >= 0) {
        const int state = gameseq_get_state(0);
        if (state_is_valid(state)) {
            script_hook *hook = &GS_state_hooks[state];
            // When the override takes the state over, game_do_state has run the main chunk itself.
            // Skipping it here keeps it from running twice in one pass.
            if (!script_run_override(&Script_host, hook)) {
                script_run_hook(&Script_host, hook, 0, nullptr);
            }
        }
    }
    script_run_hook(&Script_host, &Script_global_hooks[SCRIPT_HOOK_GLOBAL], 0, nullptr);
}

// Lists the states that leave a running mission loaded beneath them. Dying counts, because the
// flight goes on until the ship blows up; the blown-up state does not. A new state that opens
// straight over the flight must be added, or leave_game_play would close the level.
int game_state_is_overlay(int state)
{
    return state_in(state, {GS_STATE_GAME_PAUSED, GS_STATE_OPTIONS_MENU, GS_STATE_DEBUG_PAUSED, GS_STATE_CONTROL_CONFIG,
                            GS_STATE_MISSION_LOG_SCROLLBACK, GS_STATE_DEATH_DIED, GS_STATE_SHOW_GOALS, GS_STATE_HOTKEY_SCREEN,
                            GS_STATE_MULTI_PAUSED, GS_STATE_TRAINING_PAUSED, GS_STATE_EVENT_DEBUG, GS_STATE_GAMEPLAY_HELP,
                            GS_STATE_LAB})
        ? 1
        : 0;
}

// Turns an event into a change of state. A set replaces the current state, a push lays a new one
// over it, and the previous-state event pops back to what lies beneath. The current state is used
// only to refuse events that do not fit it.
void game_process_event(int current_state, int event)
{
    switch (event) {
    case GS_EVENT_MAIN_MENU:
        gameseq_set_state(GS_STATE_MAIN_MENU);
        break;

    case GS_EVENT_START_GAME:
        quick_start = 0;
        death_popup_wall_time = -1;
        // A campaign mission may open with its story, whose Continue leads on.
        if (!game_is_multiplayer() && mission_campaign_has_fiction()) {
            gameseq_post_event(GS_EVENT_STORYBOOK);
        } else {
            gameseq_set_state(GS_STATE_CMD_BRIEF);
        }
        break;

    case GS_EVENT_ENTER_GAME:
        if (game_is_multiplayer()) {
            // A player who blew up and flies again must not keep the view of the death.
            if (current_state == GS_STATE_DEATH_BLEW_UP) {
                Viewer_mode = 0;
            }
            gameseq_set_state(GS_STATE_GAME_PLAY);
        } else {
            // Re-entering a running flight restarts the mission.
            gameseq_set_state(GS_STATE_GAME_PLAY, 1);
        }
        death_popup_wall_time = -1;
        // Player must exist by the time this event is handled.
        clear_player_buttons();
        break;

    case GS_EVENT_START_GAME_QUICK:
        // Set before the event is posted, so that it is in place when the flight starts. This path
        // goes round the normal start event, which would clear it, and so skips the story and the
        // briefings.
        quick_start = 1;
        gameseq_post_event(GS_EVENT_ENTER_GAME);
        break;

    case GS_EVENT_END_GAME:
        // Heeded only from the flight, the two death states and the debriefings. From any other
        // state the event is dropped.
        if (state_in(current_state, {GS_STATE_GAME_PLAY, GS_STATE_DEATH_DIED, GS_STATE_DEATH_BLEW_UP, GS_STATE_DEBRIEF,
                                     GS_STATE_MULTI_DOGFIGHT_DEBRIEF})) {
            gameseq_set_state(GS_STATE_MAIN_MENU);
            death_popup_wall_time = -1;
        }
        break;

    case GS_EVENT_QUIT_GAME:
        // Stopped here because the quit state has no enter or frame code of its own in the
        // dispatchers.
        main_hall_stop_music();
        main_hall_stop_ambient();
        gameseq_set_state(GS_STATE_QUIT_GAME);
        death_popup_wall_time = -1;
        break;

    case GS_EVENT_PAUSE_GAME: gameseq_push_state(GS_STATE_GAME_PAUSED); break;
    case GS_EVENT_PREVIOUS_STATE: gameseq_pop_state(); break;
    case GS_EVENT_OPTIONS_MENU: gameseq_push_state(GS_STATE_OPTIONS_MENU); break;
    case GS_EVENT_BARRACKS_MENU: gameseq_set_state(GS_STATE_BARRACKS_MENU); break;
    case GS_EVENT_TRAINING_MENU: gameseq_set_state(GS_STATE_TRAINING_MENU); break;
    case GS_EVENT_TECH_MENU: gameseq_set_state(GS_STATE_TECH_MENU); break;
    case GS_EVENT_LOAD_MISSION_MENU: gameseq_set_state(GS_STATE_LOAD_MISSION_MENU); break;
    case GS_EVENT_SHIP_SELECTION: gameseq_set_state(GS_STATE_SHIP_SELECT); break;
    case GS_EVENT_TOGGLE_FULLSCREEN: break;
    case GS_EVENT_START_BRIEFING: gameseq_set_state(GS_STATE_BRIEFING); break;
    case GS_EVENT_DEBUG_PAUSE_GAME: gameseq_push_state(GS_STATE_DEBUG_PAUSED); break;
    case GS_EVENT_HUD_CONFIG: gameseq_push_state(GS_STATE_HUD_CONFIG); break;
    case GS_EVENT_MULTI_JOIN_GAME: gameseq_set_state(GS_STATE_MULTI_JOIN_GAME); break;
    case GS_EVENT_CONTROL_CONFIG: gameseq_push_state(GS_STATE_CONTROL_CONFIG); break;
    case GS_EVENT_EVENT_DEBUG: gameseq_push_state(GS_STATE_EVENT_DEBUG); break;
    case GS_EVENT_WEAPON_SELECTION: gameseq_set_state(GS_STATE_WEAPON_SELECT); break;
    case GS_EVENT_MISSION_LOG_SCROLLBACK: gameseq_push_state(GS_STATE_MISSION_LOG_SCROLLBACK); break;
    case GS_EVENT_GAMEPLAY_HELP: gameseq_push_state(GS_STATE_GAMEPLAY_HELP); break;
    case GS_EVENT_DEATH_DIED: gameseq_set_state(GS_STATE_DEATH_DIED); break;

    case GS_EVENT_DEATH_BLEW_UP:
        // Only the step from dying to blown up is allowed, so a repeated or late event does not
        // restart the death music.
        if (current_state == GS_STATE_DEATH_DIED) {
            gameseq_set_state(GS_STATE_DEATH_BLEW_UP);
            event_music_player_death();
            if (game_is_multiplayer()) {
                // Taken from the wall clock because this time is kept for network games only,
                // where the game goes on while the player is dead.
                death_popup_wall_time = wall_clock_seconds();
            }
        }
        break;

    case GS_EVENT_NEW_CAMPAIGN:
    case GS_EVENT_CAMPAIGN_CHEAT:
        new_campaign();
        break;

    case GS_EVENT_CREDITS: gameseq_set_state(GS_STATE_CREDITS); break;
    case GS_EVENT_SHOW_GOALS: gameseq_push_state(GS_STATE_SHOW_GOALS); break;
    case GS_EVENT_HOTKEY_SCREEN: gameseq_push_state(GS_STATE_HOTKEY_SCREEN); break;
    case GS_EVENT_VIEW_MEDALS: gameseq_push_state(GS_STATE_VIEW_MEDALS); break;
    case GS_EVENT_MULTI_HOST_SETUP: gameseq_set_state(GS_STATE_MULTI_HOST_SETUP); break;
    case GS_EVENT_MULTI_CLIENT_SETUP: gameseq_set_state(GS_STATE_MULTI_CLIENT_SETUP); break;

    case GS_EVENT_DEBRIEF:
        // All three conditions must hold: the supernova set the flag, a campaign is being played,
        // and it is the shipped one. The name is compared without regard to case. Any other
        // campaign gets its debriefing.
        if (Campaign_end_after_supernova && game_is_campaign_mode()
            && !strcasecmp(Campaign.filename, SHIPPED_CAMPAIGN)) {
            gameseq_post_event(GS_EVENT_END_CAMPAIGN);
        } else {
            gameseq_set_state(GS_STATE_DEBRIEF);
        }
        death_popup_wall_time = -1;
        break;

    case GS_EVENT_GOTO_VIEW_CUTSCENES_SCREEN: gameseq_set_state(GS_STATE_VIEW_CUTSCENES); break;
    case GS_EVENT_MULTI_STD_WAIT: gameseq_set_state(GS_STATE_MULTI_STD_WAIT); break;
    case GS_EVENT_STANDALONE_MAIN: gameseq_set_state(GS_STATE_STANDALONE_MAIN); break;
    case GS_EVENT_MULTI_PAUSE: gameseq_push_state(GS_STATE_MULTI_PAUSED); break;
    case GS_EVENT_TEAM_SELECT: gameseq_set_state(GS_STATE_TEAM_SELECT); break;
    case GS_EVENT_TRAINING_PAUSE: gameseq_push_state(GS_STATE_TRAINING_PAUSED); break;
    case GS_EVENT_INGAME_PRE_JOIN: gameseq_set_state(GS_STATE_INGAME_PRE_JOIN); break;

    case GS_EVENT_PLAYER_WARPOUT_START:
        // Ignored when a warp-out is already under way. Otherwise the sound would start a second
        // time and the stored view mode could be overwritten by a later one.
        if (Player->control_mode == WARPOUT_NONE) {
            warpout_begin();
            warpout_forced = 0;
        }
        break;

    case GS_EVENT_PLAYER_WARPOUT_START_FORCED:
        // No test of the stage: a forced warp-out starts over even when an ordinary one is
        // running. From here on stop requests are ignored.
        warpout_forced = 1;
        warpout_begin();
        break;

    case GS_EVENT_PLAYER_WARPOUT_STOP:
        warpout_stop();
        break;

    case GS_EVENT_PLAYER_WARPOUT_DONE_STAGE1:
        // The player may have called the warp-out off before this event arrived. The stop is
        // posted, not called, and does nothing when no warp-out is running.
        if (Player->control_mode != WARPOUT_STARTED) {
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_STOP);
            break;
        }
        shipfx_start_warp_out(player_obj);
        Player->control_mode = WARPOUT_STAGE1_DONE;
        // Stored again because the player may have changed the view since the start. This must
        // come before the chase bit is added, or the bit would survive the restore.
        Player->saved_view_mode = Viewer_mode;
        Viewer_mode |= VM_WARP_CHASE;
        // Placed at this moment so that the shot starts from where the ship is when the effect
        // opens.
        warpout_place_camera();
        break;

    case GS_EVENT_PLAYER_WARPOUT_DONE_STAGE2:
        if (Player->control_mode != WARPOUT_STAGE1_DONE) {
            gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_STOP);
            break;
        }
        // From here only the done event follows, which ends the flight.
        Player->control_mode = WARPOUT_STAGE2_DONE;
        break;

    case GS_EVENT_PLAYER_WARPOUT_DONE:
        // Does not test the stage, so it ends the flight from wherever the warp-out stands.
        Player->control_mode = WARPOUT_NONE;
        Viewer_mode = Player->saved_view_mode;
        // Only the handle is forgotten; the sound is not stopped here and may play to its end.
        warpout_engine_sound = -1;
        if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
            gameseq_post_event(GS_EVENT_MULTI_DOGFIGHT_DEBRIEF);
        } else {
            gameseq_post_event(GS_EVENT_DEBRIEF);
        }
        break;

    case GS_EVENT_STANDALONE_POSTGAME: gameseq_set_state(GS_STATE_STANDALONE_POSTGAME); break;
    case GS_EVENT_INITIAL_PLAYER_SELECT: gameseq_set_state(GS_STATE_INITIAL_PLAYER_SELECT); break;

    case GS_EVENT_GAME_INIT:
        // Goes straight to the main hall when the last pilot could be selected; otherwise the
        // player has to pick one.
        if (player_select_last_pilot()) {
            gameseq_set_state(GS_STATE_MAIN_MENU);
        } else {
            gameseq_set_state(GS_STATE_INITIAL_PLAYER_SELECT);
        }
        break;

    case GS_EVENT_MULTI_MISSION_SYNC: gameseq_set_state(GS_STATE_MULTI_MISSION_SYNC); break;
    case GS_EVENT_MULTI_START_GAME: gameseq_set_state(GS_STATE_MULTI_START_GAME); break;
    case GS_EVENT_MULTI_HOST_OPTIONS: gameseq_set_state(GS_STATE_MULTI_HOST_OPTIONS); break;
    case GS_EVENT_MULTI_DOGFIGHT_DEBRIEF: gameseq_set_state(GS_STATE_MULTI_DOGFIGHT_DEBRIEF); break;
    case GS_EVENT_CAMPAIGN_ROOM: gameseq_set_state(GS_STATE_CAMPAIGN_ROOM); break;
    case GS_EVENT_CMD_BRIEF: gameseq_set_state(GS_STATE_CMD_BRIEF); break;
    case GS_EVENT_TOGGLE_GLIDE: break;
    case GS_EVENT_RED_ALERT: gameseq_set_state(GS_STATE_RED_ALERT); break;
    case GS_EVENT_SIMULATOR_ROOM: gameseq_set_state(GS_STATE_SIMULATOR_ROOM); break;
    case GS_EVENT_END_CAMPAIGN: gameseq_set_state(GS_STATE_END_OF_CAMPAIGN); break;
    case GS_EVENT_END_DEMO: gameseq_set_state(GS_STATE_END_DEMO); break;
    case GS_EVENT_LOOP_BRIEF: gameseq_set_state(GS_STATE_LOOP_BRIEF); break;
    case GS_EVENT_NET_CHAT: gameseq_set_state(GS_STATE_NET_CHAT); break;
    case GS_EVENT_LAB: gameseq_push_state(GS_STATE_LAB); break;
    case GS_EVENT_STORYBOOK: gameseq_set_state(GS_STATE_STORYBOOK); break;

    default:
        break;
    }
}

// Runs the set-up of the new state, choosing by the old state whether a screen is still built and
// needs none. These tests must agree with those in game_leave_state: a screen that is kept open on
// leaving must not be set up again on the return.
void game_enter_state(int old_state, int new_state)
{
    if (!state_is_valid(new_state)) {
        return;
    }
    // A state taken over by its script gets no built-in set-up, and game_leave_state skips the
    // clean-up by the same test.
    if (state_hook_overrides(new_state)) {
        return;
    }

    switch (new_state) {
    case GS_STATE_MAIN_MENU:
        if (game_is_multiplayer()) {
            // Stops the network frames that game_state_background_frame and the loading callback
            // run while this flag is set.
            local_net_player->flags &= ~NPF_NETWORKING;
        }
        game_reset_time_compression();
        main_hall_init(Player->main_hall);
        break;
    case GS_STATE_GAME_PLAY: enter_game_play(old_state); break;
    case GS_STATE_GAME_PAUSED:
        // A second stop on top of the one made by leave_game_play, taken back by
        // leave_game_paused.
        game_clock_pause();
        pause_init();
        break;
    case GS_STATE_OPTIONS_MENU: options_menu_init(); break;
    case GS_STATE_BARRACKS_MENU:
        // The barracks stay open behind the medals, so they are still set up on the way back.
        if (old_state != GS_STATE_VIEW_MEDALS) {
            barracks_init();
        }
        break;
    case GS_STATE_TECH_MENU: techroom_init(); break;
    case GS_STATE_LOAD_MISSION_MENU: mission_load_dialog_init(); break;
    case GS_STATE_BRIEFING: enter_briefing(GS_STATE_BRIEFING, old_state); break;
    case GS_STATE_SHIP_SELECT: ship_select_init(); break;
    case GS_STATE_HUD_CONFIG: hud_config_init(); break;
    case GS_STATE_MULTI_JOIN_GAME: enter_multi_join(old_state); break;
    case GS_STATE_CONTROL_CONFIG: control_config_init(); break;
    case GS_STATE_WEAPON_SELECT: weapon_select_init(); break;
    case GS_STATE_MISSION_LOG_SCROLLBACK: scrollback_screen_init(); break;
    case GS_STATE_DEATH_DIED: enter_death_died(); break;
    case GS_STATE_DEATH_BLEW_UP: enter_death_blew_up(); break;
    case GS_STATE_SIMULATOR_ROOM: sim_room_init(); break;
    case GS_STATE_CREDITS:
        main_hall_stop_music();
        main_hall_stop_ambient();
        credits_init();
        break;
    case GS_STATE_SHOW_GOALS: goal_screen_init(); break;
    case GS_STATE_HOTKEY_SCREEN: hotkey_screen_init(); break;
    case GS_STATE_VIEW_MEDALS: medal_screen_init(Player, 0); break;
    case GS_STATE_MULTI_HOST_SETUP:
        // The host's setup screen stays open behind both option screens; setting it up again would
        // lose what the host has chosen.
        if (old_state != GS_STATE_MULTI_HOST_OPTIONS && old_state != GS_STATE_OPTIONS_MENU) {
            multi_host_setup_init();
        }
        break;
    case GS_STATE_MULTI_CLIENT_SETUP:
        if (old_state != GS_STATE_OPTIONS_MENU) {
            multi_join_wait_init();
        }
        break;
    case GS_STATE_DEBRIEF:
        game_stop_looped_sounds();
        // Done before debrief_init, so that the debriefing sees a final result for every goal. It
        // also runs on a return from the medals or the options.
        mission_goals_fail_unresolved();
        if (old_state != GS_STATE_VIEW_MEDALS && old_state != GS_STATE_OPTIONS_MENU) {
            debrief_init();
        }
        break;
    case GS_STATE_VIEW_CUTSCENES: cutscenes_screen_init(); break;
    case GS_STATE_MULTI_STD_WAIT: standalone_wait_init(); break;
    case GS_STATE_STANDALONE_MAIN:
        // After a finished game the main screen is set up only if a quit is pending. From any
        // other state it is set up every time.
        if (!(old_state == GS_STATE_STANDALONE_POSTGAME && !multi_quit_pending())) {
            standalone_main_init();
        }
        break;
    case GS_STATE_MULTI_PAUSED: multi_pause_init(); break;
    case GS_STATE_TEAM_SELECT: teamselect_init(); break;
    case GS_STATE_INGAME_PRE_JOIN: multi_ingame_join_init(); break;
    case GS_STATE_STANDALONE_POSTGAME: standalone_postgame_init(); break;
    case GS_STATE_INITIAL_PLAYER_SELECT: player_select_init(); break;
    case GS_STATE_MULTI_MISSION_SYNC: enter_mission_sync(old_state); break;
    case GS_STATE_MULTI_START_GAME: multi_start_game_init(); break;
    case GS_STATE_MULTI_HOST_OPTIONS: multi_host_options_init(); break;
    case GS_STATE_MULTI_DOGFIGHT_DEBRIEF: dogfight_debrief_init(); break;
    case GS_STATE_CAMPAIGN_ROOM: campaign_room_init(); break;
    case GS_STATE_CMD_BRIEF: enter_briefing(GS_STATE_CMD_BRIEF, old_state); break;
    case GS_STATE_RED_ALERT:
        game_reset_time_compression();
        // enter_briefing turned away to this state before it reached its own cutscene call, so the
        // cutscene is played here.
        mission_campaign_briefing_cutscene(1);
        red_alert_init();
        break;
    case GS_STATE_END_OF_CAMPAIGN: end_of_campaign_init(); break;
    case GS_STATE_GAMEPLAY_HELP: gameplay_help_init(); break;
    case GS_STATE_LOOP_BRIEF: loop_brief_init(); break;
    case GS_STATE_NET_CHAT: online_lobby_init(); break;
    case GS_STATE_LAB: lab_init(); break;
    case GS_STATE_STORYBOOK: fiction_viewer_init(); break;
    default: break;
    }
}

// Cleans up the old state before the new one is entered. The new state decides how much goes: a
// screen that will be returned to is kept, and a level is closed only when the mission is over.
void game_leave_state(int old_state, int new_state)
{
    if (!state_is_valid(old_state)) {
        return;
    }
    if (state_hook_overrides(old_state)) {
        return;
    }
    script_unload_images(&Script_host);

    const bool ending = !game_state_is_overlay(new_state);

    switch (old_state) {
    case GS_STATE_MAIN_MENU: main_hall_close(); break;
    case GS_STATE_GAME_PLAY: leave_game_play(new_state); break;
    case GS_STATE_GAME_PAUSED: leave_game_paused(new_state); break;
    case GS_STATE_OPTIONS_MENU:
        // The join screen is about to show again, so its list is emptied here too.
        if (new_state == GS_STATE_MULTI_JOIN_GAME) {
            multi_join_reset_list();
        }
        options_menu_close();
        break;
    case GS_STATE_BARRACKS_MENU:
        // The other half of the test on entering the barracks: what is kept here is found there.
        if (new_state != GS_STATE_VIEW_MEDALS) {
            barracks_close();
        }
        break;
    case GS_STATE_TECH_MENU: techroom_close(); break;
    case GS_STATE_TRAINING_MENU: training_menu_close(); break;
    case GS_STATE_LOAD_MISSION_MENU: mission_load_dialog_close(); break;
    case GS_STATE_BRIEFING:
        // The voice stops for every new state, even for those that keep the briefing open.
        brief_stop_voice();
        leave_mission_screen(new_state, {GS_STATE_OPTIONS_MENU, GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT, GS_STATE_HOTKEY_SCREEN,
                                         GS_STATE_TEAM_SELECT, GS_STATE_MULTI_MISSION_SYNC});
        break;
    case GS_STATE_SHIP_SELECT:
        leave_mission_screen(new_state, {GS_STATE_OPTIONS_MENU, GS_STATE_BRIEFING, GS_STATE_WEAPON_SELECT, GS_STATE_HOTKEY_SCREEN,
                                         GS_STATE_TEAM_SELECT, GS_STATE_MULTI_MISSION_SYNC});
        break;
    case GS_STATE_HUD_CONFIG: hud_config_close(); break;
    case GS_STATE_MULTI_JOIN_GAME:
        if (new_state != GS_STATE_OPTIONS_MENU) {
            multi_join_game_leave();
        }
        break;
    case GS_STATE_CONTROL_CONFIG: control_config_close(); break;
    case GS_STATE_WEAPON_SELECT:
        leave_mission_screen(new_state, {GS_STATE_OPTIONS_MENU, GS_STATE_BRIEFING, GS_STATE_SHIP_SELECT, GS_STATE_HOTKEY_SCREEN,
                                         GS_STATE_TEAM_SELECT, GS_STATE_MULTI_MISSION_SYNC});
        break;
    case GS_STATE_MISSION_LOG_SCROLLBACK: scrollback_screen_close(); break;
    case GS_STATE_DEATH_DIED:
        game_mode &= ~GM_DEAD_DIED;
        // leave_game_play took dying for an overlay and, in a network game, returned before
        // stopping the clock and closing the level. When the mission ends while the player is
        // dying, both are made up for here.
        if (game_is_multiplayer() && (new_state == GS_STATE_DEBRIEF || new_state == GS_STATE_MULTI_DOGFIGHT_DEBRIEF)) {
            game_clock_pause();
            level_close();
        }
        break;
    case GS_STATE_DEATH_BLEW_UP:
        game_mode &= ~GM_DEAD_BLEW_UP;
        if (game_is_multiplayer()) {
            // In a network game a player who flies again or enters the pause keeps the level. For
            // any other state the clock is stopped as well, since leave_game_play did not stop it
            // on the way to the death.
            if (new_state != GS_STATE_GAME_PLAY && new_state != GS_STATE_MULTI_PAUSED) {
                game_clock_pause();
                level_close();
            }
        } else if (ending) {
            level_close();
        }
        break;
    case GS_STATE_SIMULATOR_ROOM: sim_room_close(); break;
    case GS_STATE_CREDITS: credits_close(); break;
    case GS_STATE_SHOW_GOALS: goal_screen_close(); break;
    case GS_STATE_HOTKEY_SCREEN:
        if (new_state != GS_STATE_OPTIONS_MENU) {
            hotkey_screen_close();
        }
        break;
    case GS_STATE_VIEW_MEDALS: medal_screen_close(); break;
    case GS_STATE_MULTI_HOST_SETUP:
        if (new_state != GS_STATE_MULTI_HOST_OPTIONS && new_state != GS_STATE_OPTIONS_MENU) {
            multi_host_setup_close();
        }
        break;
    case GS_STATE_MULTI_CLIENT_SETUP:
        if (new_state != GS_STATE_MULTI_HOST_OPTIONS && new_state != GS_STATE_OPTIONS_MENU) {
            multi_join_wait_close();
        }
        break;
    case GS_STATE_DEBRIEF:
        // The debriefing stays open behind the medals and the options, matching the test before
        // debrief_init.
        if (new_state != GS_STATE_VIEW_MEDALS && new_state != GS_STATE_OPTIONS_MENU) {
            debrief_close();
        }
        break;
    case GS_STATE_VIEW_CUTSCENES: cutscenes_screen_close(); break;
    case GS_STATE_MULTI_STD_WAIT: standalone_wait_close(); break;
    case GS_STATE_STANDALONE_MAIN:
        standalone_main_close();
        // Going on to wait for players means that a new game is coming, so all scores start over.
        if (new_state == GS_STATE_MULTI_STD_WAIT) {
            scoring_level_init_all_players();
        }
        break;
    // Tells the pause screen whether the mission ends or goes on.
    case GS_STATE_MULTI_PAUSED: multi_pause_close(ending ? 1 : 0); break;
    case GS_STATE_TEAM_SELECT:
        leave_mission_screen(new_state, {GS_STATE_OPTIONS_MENU, GS_STATE_BRIEFING, GS_STATE_SHIP_SELECT, GS_STATE_WEAPON_SELECT,
                                         GS_STATE_HOTKEY_SCREEN, GS_STATE_MULTI_MISSION_SYNC});
        break;
    case GS_STATE_TRAINING_PAUSED:
        Training_message_paused = 0;
        leave_game_paused(new_state);
        break;
    case GS_STATE_INGAME_PRE_JOIN: multi_ingame_join_close(); break;
    case GS_STATE_STANDALONE_POSTGAME: standalone_postgame_close(); break;
    case GS_STATE_INITIAL_PLAYER_SELECT: player_select_close(); break;
    case GS_STATE_MULTI_MISSION_SYNC:
        common_select_close();
        if (new_state != GS_STATE_OPTIONS_MENU) {
            multi_sync_close();
            if (new_state == GS_STATE_GAME_PLAY) {
                // The other machines are told that this player is in the mission as soon as the
                // sync is left for the flight, before enter_game_play runs.
                local_net_player->state = NETPLAYER_STATE_IN_MISSION;
                send_netplayer_update();
                game_mode |= GM_IN_MISSION;
            }
        }
        break;
    case GS_STATE_MULTI_START_GAME: multi_start_game_close(); break;
    case GS_STATE_MULTI_HOST_OPTIONS: multi_host_options_close(); break;
    case GS_STATE_MULTI_DOGFIGHT_DEBRIEF: dogfight_debrief_close(); break;
    case GS_STATE_CAMPAIGN_ROOM: campaign_room_close(); break;
    case GS_STATE_CMD_BRIEF:
        // Keeps the screen for the return from the options; only the voice and animation of the
        // stage need to stop. Any other state closes it.
        if (new_state == GS_STATE_OPTIONS_MENU) {
            cmd_brief_stop_stage();
        } else {
            cmd_brief_close();
            if (new_state == GS_STATE_MAIN_MENU) {
                level_close();
            }
            common_select_close();
        }
        break;
    case GS_STATE_RED_ALERT:
        red_alert_close();
        common_select_close();
        if (new_state == GS_STATE_MAIN_MENU) {
            level_close();
        }
        break;
    case GS_STATE_END_OF_CAMPAIGN: end_of_campaign_close(); break;
    case GS_STATE_LOOP_BRIEF: loop_brief_close(); break;
    case GS_STATE_NET_CHAT: online_lobby_close(); break;
    case GS_STATE_LAB: lab_close(); break;
    case GS_STATE_STORYBOOK: fiction_viewer_close(); break;
    default: break;
    }
}

// The services that every pass needs whatever state is shown: cursor, sound, music and the network
// log. In a network game it also keeps the flight and the connection going behind menus.
void game_state_background_frame(int state, int skip_network)
{
    game_mouse_cursor_frame(flFrametime);
    snd_do_frame();
    event_music_do_frame();
    multi_log_uptime();

    // The services above run either way; only the part for network games can be left out.
    if (skip_network || !game_is_multiplayer()) {
        return;
    }
    // The flight goes on behind the menus opened during a multiplayer game.
    if (state_in(state, {GS_STATE_OPTIONS_MENU, GS_STATE_HUD_CONFIG, GS_STATE_CONTROL_CONFIG, GS_STATE_MISSION_LOG_SCROLLBACK,
                         GS_STATE_SHOW_GOALS, GS_STATE_HOTKEY_SCREEN, GS_STATE_VIEW_CUTSCENES, GS_STATE_EVENT_DEBUG,
                         GS_STATE_GAMEPLAY_HELP})
        && game_is_in_mission() && !multi_paused) {
        game_do_frame();
    }
    // The pointer is tested because this also runs before a player has joined a game.
    if (local_net_player && (local_net_player->flags & NPF_NETWORKING)) {
        if (gameseq_get_state() == GS_STATE_MULTI_PAUSED) {
            multi_frame_paused();
        } else {
            multi_frame();
        }
    }
}

// One pass of the current state: the shared services first, then either the state's script or its
// built-in frame.
void game_do_state(int state)
{
    game_do_state_skip = 0;
    game_state_background_frame(state, 0);
    // The services may handle network messages that close the state's screen. Running its frame
    // after that would work on data already released.
    if (game_do_state_skip) {
        return;
    }
    if (!state_is_valid(state)) {
        return;
    }

    if (state_hook_overrides(state)) {
        // The script alone draws this state.
        game_set_frametime(state);
        // The screen is cleared and flipped here because the built-in frame, which would otherwise
        // do the drawing, is not run.
        gr_screen.gf_clear();
        script_run_hook(&Script_host, &GS_state_hooks[state]);
        gr_flip();
        return;
    }

    do_state_frame(state);
}

// Decides whether the pointer shows and steps its animation by the time passed.
void game_mouse_cursor_frame(float frame_seconds)
{
    const int state = gameseq_get_state();
    const bool flying = state_in(state, {GS_STATE_GAME_PLAY, GS_STATE_GAME_PAUSED, GS_STATE_DEATH_DIED, GS_STATE_DEATH_BLEW_UP});
    // The pointer is hidden in flight, where the mouse may steer, but has to show whenever a popup
    // waits for a click.
    mouse_hidden = (flying && !popup_active() && !popupdead_is_active()) ? 1 : 0;

    game_mouse_pointer &ptr = Game_mouse_pointer;
    // While hidden, the animation's time stands still too.
    if (mouse_hidden || ptr.first_frame == -1) {
        return;
    }
    ptr.elapsed_time += frame_seconds;
    int frame = 0;
    // A total time of 0 marks a still cursor: it stays on frame 0 and the division is not reached.
    if (ptr.total_time > 0.0f) {
        // With 30 frames over 1 second, 0.5 seconds gives 0.5 * 29 = 14.5, so frame 14. The last
        // frame, 29, is reached at 1 second.
        frame = (int)(ptr.elapsed_time / ptr.total_time * (float)(ptr.num_frames - 1));
    }
    // With 30 frames this is reached a little after the total time, at 30 / 29 of it. The
    // animation then starts over from frame 0 with its time cleared.
    if (frame >= ptr.num_frames) {
        frame = 0;
        ptr.elapsed_time = 0.0f;
    }
    ptr.current_frame = frame;
    gr_set_cursor_bitmap(ptr.first_frame + frame, 0);
}

// Silences or pauses whatever the current state plays. A network game is left running, because the
// other players do not stop for one window that loses the focus.
void game_pause_on_focus_loss()
{
    if (!gameseq_is_running() || game_is_multiplayer()) {
        return;
    }
    const int state = gameseq_get_state();
    switch (state) {
    case GS_STATE_MAIN_MENU:
        main_hall_pause();
        break;
    case GS_STATE_GAME_PLAY:
        // A popup already holds the game up, so no pause screen is opened over it.
        if (!popup_active() && !popupdead_is_active()) {
            pause_init();
        }
        break;
    case GS_STATE_OPTIONS_MENU:
    case GS_STATE_HUD_CONFIG:
        // Opened during a mission, these screens have no main hall sounds behind them to stop.
        if (game_is_in_mission()) {
            break;
        }
        main_hall_stop_ambient();
        main_hall_stop_music();
        break;
    case GS_STATE_BARRACKS_MENU:
    case GS_STATE_TECH_MENU:
        main_hall_stop_ambient();
        main_hall_stop_music();
        break;
    case GS_STATE_BRIEFING: brief_pause_voice(); break;
    case GS_STATE_DEBRIEF: debrief_pause_voice(); break;
    case GS_STATE_INITIAL_PLAYER_SELECT: main_hall_stop_ambient(); break;
    case GS_STATE_CMD_BRIEF: cmd_brief_pause(); break;
    case GS_STATE_RED_ALERT: red_alert_voice_pause(); break;
    default: audio_stream_pause_all(); break;
    }
}

// The mirror of game_pause_on_focus_loss: each state takes back what was stopped there, so a
// change to one switch needs the same change in the other.
void game_unpause_on_focus_gain()
{
    if (!gameseq_is_running() || game_is_multiplayer()) {
        return;
    }
    const int state = gameseq_get_state();
    switch (state) {
    case GS_STATE_MAIN_MENU:
        main_hall_unpause();
        break;
    case GS_STATE_GAME_PLAY:
        // The flight does not go on by itself when the focus returns; the pause opened on the loss
        // is left for the player to end.
        break;
    case GS_STATE_OPTIONS_MENU:
    case GS_STATE_HUD_CONFIG:
        // The same test as on the loss. Without it the main hall's music would start in the middle
        // of a mission.
        if (game_is_in_mission()) {
            break;
        }
        main_hall_start_ambient();
        main_hall_start_music();
        break;
    case GS_STATE_BARRACKS_MENU:
    case GS_STATE_TECH_MENU:
        main_hall_start_ambient();
        main_hall_start_music();
        break;
    case GS_STATE_BRIEFING: brief_unpause_voice(); break;
    case GS_STATE_DEBRIEF: debrief_unpause_voice(); break;
    case GS_STATE_INITIAL_PLAYER_SELECT: main_hall_start_ambient(); break;
    case GS_STATE_CMD_BRIEF: cmd_brief_unpause(); break;
    case GS_STATE_RED_ALERT: red_alert_voice_unpause(); break;
    default: audio_stream_unpause_all(); break;
    }
}

// Used when a flight is left, when a level closes and on entering the debriefing. Calling it again
// is harmless for the subspace loops, since their handles are -1 after the first call.
void game_stop_looped_sounds()
{
    player_sounds_stop_all();
    afterburner_silence();
    shipfx_stop_engine_wash_sound();
    obj_snd_stop_all();
    if (game_subspace_ambient_left != -1) {
        snd_stop(game_subspace_ambient_left);
        // Lets start_subspace_ambience start the loop again at the next entry to the flight; with
        // the old handle left in place it would stay silent.
        game_subspace_ambient_left = -1;
    }
    if (game_subspace_ambient_right != -1) {
        snd_stop(game_subspace_ambient_right);
        game_subspace_ambient_right = -1;
    }
}
