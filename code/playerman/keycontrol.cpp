// Key handling: queued keys and pressed buttons become control actions, and
// each triggered action is executed once per frame.

#include "playerman/playercontrol.h"
#include "playerman/playercontrol_internal.h"

#include "ai/ai.h"
#include "ai/aisquadorders.h"
#include "autopilot/autopilot.h"
#include "controlconfig/controlsconfig.h"
#include "controlconfig/hotkeyscreen.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudescort.h"
#include "hud/hudmessage.h"
#include "hud/hudsquadmsg.h"
#include "hud/hudtarget.h"
#include "hud/hudtargetbox.h"
#include "iff_defs/iff_defs.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "missionui/missionpause.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_observer.h"
#include "network/multi_pause.h"
#include "network/multimsgs.h"
#include "popup/popup.h"
#include "ship/ets.h"
#include "ship/shield.h"
#include "ship/ship.h"
#include "sound/sound.h"

// Runs the keyboard and control input of one frame through a shared bit set, Player->buttons. The
// frame function zeroes the set, drains the key queue while the action lists switch bits on, then
// walks the set and tries each bit first as a view action and then through a table of handlers. A
// handler that returns 1 has its bit cleared. A bit answered with 0 stays set, so the flight step
// or the multiplayer code can still read it later in the frame. Ship-system changes pass through
// one function that serves both the local player and remote players.
const int ACTIONS_ALIVE[ACTIONS_ALIVE_COUNT] = {
    0,  1,  2,  3,  5,  6,  67, 7,  9,  8,  50, 10, 4,   11,  13,  12,  14,  90,  91,  92,  93,  94,  95,
    96, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 49, 45,  64,  51,  55,  113, 65,  66,  86,  87,  88,  81,
    82, 71, 69, 73, 72, 70, 74, 75, 76, 77, 78, 80, 79,  19,  20,  21,  22,  63,  15,  16,  52,  53,  23,
    34, 35, 36, 37, 32, 33, 89, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 112, 115, 116, 117,
};

// key_set_action_bits uses this list in place of ACTIONS_ALIVE while game_is_player_dead() holds.
// An action missing here gets no bit from its key during that time: 9, for example, is in the list
// for the living but not in this one.
const int ACTIONS_DEAD[ACTIONS_DEAD_COUNT] = {
    0, 1, 2, 3, 5, 6, 67, 8, 10, 4, 11, 13, 12, 14, 92, 93, 94, 95, 96, 51, 55, 113, 65, 86, 87, 88, 89, 97, 98,
    99, 100, 101, 102, 103,
};

// action_bits_drop_local strips these numbers from a bit set. An action added to the game has to
// be considered for this list as well as for the two above, since the three are independent of
// each other.
const int ACTIONS_LOCAL_ONLY[ACTIONS_LOCAL_ONLY_COUNT] = {
    19, 20, 15, 16, 0,  1,  2,  3,  4,  5,  6,  7,  9,  89,  8,   10,  50,  67,  11,  13,  12,  14,
    95, 96, 90, 91, 92, 93, 94, 38, 39, 40, 41, 42, 43, 44,  46,  47,  48,  45,  49,  51,  52,  53,
    55, 113, 63, 64, 65, 66, 86, 87, 88, 97, 98, 99, 100, 101, 104, 105, 106, 107, 112, 115, 116, 117,
};

// While nonzero, this lets control_execute_action run on a multiplayer machine that is not the
// server. With it at 0, such a machine gets 0 back and the action bit stays set.
int executing_remote_actions = 0;

// Game sounds and interface sounds played by number.
#define SND_SECONDARY_CYCLE 3
#define SND_ENERGY_TRANS 11
#define SND_TARGET_FAIL 28
#define SND_SHIELD_XFER_OK 43
#define SND_PLAYER_WARP_FAIL 47
#define SND_IFACE_HUD_TOGGLE 18

// HUD gauges popped up by actions.
#define HUD_GAUGE_POWER_MANAGEMENT 13
#define HUD_GAUGE_AUTO_TARGET 14
#define HUD_GAUGE_AUTO_SPEED 15
#define HUD_GAUGE_WEAPONS 16
#define HUD_GAUGE_POPUP_MS 4000

// Squad order bits of the order shortcuts 38-48.
static const int Squad_order_of_action[] = {
    0x1, 0x4, 0x2, 0x8000, 0x100, 0x80, 0x20, 0x10, 0x8, 0x40, 0x4000,
};

// The range is half open: 0 up to, but not including, CONTROL_ACTION_COUNT. The bit sets are
// rounded up to whole 32-bit words, so a bit number can lie inside a set and still fail this test.
static bool action_valid(int n)
{
    return n >= 0 && n < CONTROL_ACTION_COUNT;
}

// A number outside the table, or a sound table that is not there, makes this a silent no-op, so
// callers need no checks of their own.
static void game_sound(int n, float pan = 0.0f)
{
    if (Snds && n >= 0 && n < Num_game_sounds) {
        snd_play(&Snds[n], pan, 1.0f);
    }
}

static ship *player_ship_record()
{
    return ship_of_object(player_obj);
}

// Turns the AI record's target index into a pointer. The result is null when there is no AI
// record, when the index is outside the object array, and when the slot it names is of type
// OBJ_NONE, so callers only have to test for null.
static object *player_target_object()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return nullptr;
    }
    object *t = &obj_array[Player_ai->target_obj];
    return t->type == OBJ_NONE ? nullptr : t;
}

// ---- Bit sets ----

static void bit_set(uint bits[ACTION_BIT_WORDS], int n)
{
    // Action 40 lands in word 1 (40 / 32) at bit 8 (40 % 32). There is no range check here or in
    // bit_clear, so the caller must pass a number from 0 to ACTION_BIT_WORDS * 32 - 1.
    bits[n / 32] |= 1u << (n % 32);
}

static void bit_clear(uint bits[ACTION_BIT_WORDS], int n)
{
    bits[n / 32] &= ~(1u << (n % 32));
}

int action_bit_test(const uint bits[ACTION_BIT_WORDS], int n)
{
    // Unlike the two setters this one accepts any number, and a number that is no action reads as
    // not set.
    if (!action_valid(n)) {
        return 0;
    }
    return (bits[n / 32] >> (n % 32)) & 1u;
}

void action_bits_drop_local(uint bits[ACTION_BIT_WORDS])
{
    for (int i = 0; i < ACTIONS_LOCAL_ONLY_COUNT; i++) {
        bit_clear(bits, ACTIONS_LOCAL_ONLY[i]);
    }
}

// Merges with OR into the caller's set, so bits gathered earlier survive. The caller has to zero
// the set before the first call. Run after key_controls_frame, it picks up only what the handlers
// left unconsumed.
void control_collect_triggered_actions(uint bits[ACTION_BIT_WORDS])
{
    if (!Player) {
        return;
    }
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        bits[w] |= Player->buttons[w];
    }
}

// Each word goes out lowest byte first, by shifting and not by copying memory, so the packet is
// the same whatever the machine's byte order. Action 40 is bit 8 of word 1 and therefore becomes
// bit 0 of out[5]. action_bits_read has to mirror this layout exactly.
void action_bits_write(const uint bits[ACTION_BIT_WORDS], ubyte out[ACTION_BITS_PACKET_SIZE])
{
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        for (int b = 0; b < 4; b++) {
            out[w * 4 + b] = static_cast<ubyte>((bits[w] >> (8 * b)) & 0xffu);
        }
    }
}

void action_bits_read(const ubyte in[ACTION_BITS_PACKET_SIZE], uint bits[ACTION_BIT_WORDS])
{
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        // The word is cleared first because the bytes are merged with OR, and the caller's array
        // may hold anything.
        bits[w] = 0;
        for (int b = 0; b < 4; b++) {
            // The cast to an unsigned type comes before the shift. Without it the byte would be
            // promoted to a signed int, and a top byte of 0x80 or more shifted by 24 would reach
            // the sign bit.
            bits[w] |= static_cast<uint>(in[w * 4 + b]) << (8 * b);
        }
    }
    // A peer's set can name no action beyond the table.
    for (int n = CONTROL_ACTION_COUNT; n < ACTION_BIT_WORDS * 32; n++) {
        bit_clear(bits, n);
    }
}

// Only switches bits on. Several keys in one frame therefore add up in Player->buttons, and an
// action triggered twice in the same frame still occupies one bit and is executed once.
void action_bits_set_from_list(int key, int count, const int *list)
{
    if (!Player || !list) {
        return;
    }
    for (int i = 0; i < count; i++) {
        if (action_valid(list[i]) && control_action_active(list[i], key)) {
            bit_set(Player->buttons, list[i]);
        }
    }
}

void action_bits_process(uint bits[ACTION_BIT_WORDS])
{
    // Walks every bit of the words, including those above the last action. key_process_action
    // answers 1 for such a number, which clears the stray bit.
    for (int n = 0; n < ACTION_BIT_WORDS * 32; n++) {
        if (!((bits[n / 32] >> (n % 32)) & 1u)) {
            continue;
        }
        // The order matters: when the view code consumes an action, the short circuit keeps
        // key_process_action from seeing it. While the player is dying both return 0, so the whole
        // set is left as it was.
        if (view_action_execute(n) || key_process_action(n)) {
            bit_clear(bits, n);
        }
    }
}

// ---- Fixed keys ----

void game_request_pause()
{
    // In multiplayer this asks for the opposite of the current state, so the same key pauses and
    // unpauses. In single player it only posts an event, and the pause takes effect when the event
    // is handled.
    if (game_is_multiplayer()) {
        multi_pause_request(!multi_paused);
    } else {
        gameseq_post_event(GS_EVENT_PAUSE_GAME);
    }
}

// In single player this blocks in the popup until the player answers. Multiplayer returns before
// the clock is touched, so the pause and resume calls below stay paired.
void end_mission_query()
{
    if (game_is_multiplayer()) {
        multi_request_quit(3, -1, -1, -1);
        return;
    }
    game_clock_pause();
    game_stop_looped_sounds();
    snd_stop_all();
    // The result is the zero-based button position: 0 for No, 1 for Quit, 2 for Restart. Anything
    // other than 1 or 2 posts no event and the mission simply goes on.
    int choice = popup(0x301000, 3, XSTR("&No", 506), XSTR("&Yes, Quit", 28), XSTR("Yes, &Restart", 29),
            XSTR("Do you really want to end the mission?", 30));
    if (choice == 1) {
        gameseq_post_event(GS_EVENT_END_GAME);
    } else if (choice == 2) {
        gameseq_post_event(GS_EVENT_ENTER_GAME);
    }
    game_clock_resume();
    // Discards input left over from the popup, which would otherwise reach the flight controls
    // once the mission runs again.
    game_flush_input();
}

// Expects the Ctrl bit to be stripped already, as key_set_action_bits does. A plain function key
// selects a hotkey set, Shift adds the current target to it and Shift+Alt empties it. Alt alone
// does nothing, but the key still ends here.
void hotkey_function_keys(int key)
{
    int scan = key & KEY_MASK;
    int mods = key & (KEY_SHIFTED_BIT | KEY_ALTED_BIT);
    int set = -1;
    // F11 and F12 are tested separately from the F5 to F10 range, because their scan codes do not
    // directly follow that of F10.
    if ((scan >= KEY_F5 && scan <= KEY_F10) || scan == KEY_F11 || scan == KEY_F12) {
        set = hotkey_key_to_set(scan);
    }

    if (set >= 0) {
        if (mods == 0) {
            // With the message menu open, the set is offered to the squad orders first. If they
            // decline it, the test below still prevents a change of target while the menu is up.
            if (Player && (Player->flags & PLAYER_FLAG_MSG_MENU) && squadmsg_order_hotkey_set(set)) {
                return;
            }
            if (!(Player && (Player->flags & PLAYER_FLAG_MSG_MENU))) {
                hud_target_hotkey_select(set);
            }
        } else if (mods == KEY_SHIFTED_BIT) {
            object *target = player_target_object();
            if (!target) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("No target to add/remove from set %d.", 26), set + 1);
            } else {
                hud_target_hotkey_add_remove(set, target, 1);
                const ship *shipp = ship_of_object(target);
                hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("%s added to set %d. (F%d)", 27),
                              shipp ? shipp->ship_name : "", set, set + 5);
            }
        } else if (mods == (KEY_SHIFTED_BIT | KEY_ALTED_BIT)) {
            hud_target_hotkey_clear(set);
        }
        return;
    }

    // These compare the whole key value, so a further modifier such as Alt makes them fail. The
    // limits stop the level at 3 and 13: from 4 the minus key goes to 3, and at 3 it is ignored.
    if (key == (KEY_SHIFTED_BIT | KEY_MINUS)) {
        if (Hud_color_level > 3) {
            Hud_color_level--;
            hud_colors_init();
        }
    } else if (key == (KEY_SHIFTED_BIT | KEY_EQUAL)) {
        if (Hud_color_level < 13) {
            Hud_color_level++;
            hud_colors_init();
        }
    }
}

// Runs for every polled value, including the 0 that ends the queue. Because of that last pass,
// control_action_active is asked about the listed actions even in a frame without a queued key.
void key_set_action_bits(int key)
{
    if (!Player) {
        return;
    }
    int k = key & ~KEY_CTRLED_BIT;
    // Comes before the early returns below, so the hotkey sets and HUD brightness keep working
    // while the apostrophe key is held and in every control mode.
    hotkey_function_keys(k);

    if (key_down_state[KEY_LAPOSTRO] || Player->control_mode == 4) {
        return;
    }
    // Gets the key with its Ctrl bit, unlike the calls around it. A key taken by the message menu
    // must stop here, or it would also trigger the action bound to it.
    if (squadmsg_shortcut_key(key)) {
        return;
    }
    if (Player->control_mode != 0) {
        return;
    }

    if (game_is_player_dead()) {
        action_bits_set_from_list(k, ACTIONS_DEAD_COUNT, ACTIONS_DEAD);
    } else {
        action_bits_set_from_list(k, ACTIONS_ALIVE_COUNT, ACTIONS_ALIVE);
    }
}

// Escape undoes one thing per press: first the message menu, then the top-down view, then the
// other outside views together. Only when none of these applies does it ask about ending the
// mission. The caller must have checked that Player is not null.
static void key_escape()
{
    if (Player->control_mode == 0) {
        if (Player->flags & PLAYER_FLAG_MSG_MENU) {
            // In a 2D mission the top-down view is the normal one, so Escape does not leave it and
            // the next tests get their turn.
            squadmsg_toggle();
        } else if ((Viewer_mode & VM_TOPDOWN) && !(Mission_info.flags & MISSION_FLAG_2D)) {
            Viewer_mode &= ~VM_TOPDOWN;
        } else if (Viewer_mode & (VM_EXTERNAL | VM_CHASE | VM_OTHER_SHIP)) {
            Viewer_mode &= ~(VM_EXTERNAL | VM_CHASE | VM_OTHER_SHIP);
        } else if (!game_is_player_dying()) {
            end_mission_query();
        }
    } else if (Player->control_mode == 1) {
        gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_STOP);
    }
}

// Pause and Alt-Pause do nothing while the player is dead.
static bool pause_allowed()
{
    return !game_is_player_blown_up() && !game_is_player_dying();
}

// Must run before whatever reads this frame's bits, since it starts by wiping those of the last
// frame. That wipe also removes the bits that no handler consumed.
void key_controls_frame()
{
    if (!Player) {
        return;
    }
    for (int w = 0; w < ACTION_BIT_WORDS; w++) {
        Player->buttons[w] = 0;
    }

    for (;;) {
        int key = game_poll();
        // Once the player is blown up the queue is still emptied, but the keys are dropped.
        // Otherwise they would pile up and take effect after the respawn.
        if (game_is_player_blown_up()) {
            if (key == 0) {
                break;
            }
            continue;
        }
        cheat_code_key(key);
        key_set_action_bits(key);
        if (key & KEY_DEBUGGED_BIT) {
            key_debug_keys(key);
        }
        // Esc and the pause keys are compared without the debug bit, so they work while the debug
        // key is held. The remaining modifiers still count: Ctrl+Esc does not match KEY_ESC.
        int plain = key & ~KEY_DEBUGGED_BIT;
        if (plain == KEY_ESC) {
            key_escape();
        } else if (plain == KEY_PAUSE && pause_allowed()) {
            pause_set_paused(0);
            game_request_pause();
        } else if (plain == (KEY_ALTED_BIT | KEY_PAUSE) && pause_allowed()) {
            pause_set_paused(1);
            game_request_pause();
        } else if (plain == (KEY_ALTED_BIT | KEY_SHIFTED_BIT | KEY_J)) {
            int raw[JOY_NUM_AXES];
            joy_read_raw_axes(JOY_NUM_AXES, raw);
        }
        // The test for 0 sits at the end so that the empty poll has already gone through
        // key_set_action_bits.
        if (key == 0) {
            break;
        }
    }

    // Runs once, after the queue is empty, so two keys bound to the same toggle in one frame do
    // not cancel each other out.
    action_bits_process(Player->buttons);
}

// ---- View actions ----

// game sound 28 and consumed.
static int view_refused()
{
    game_sound(SND_TARGET_FAIL);
    return 1;
}

int view_action_execute(int action)
{
    if (game_is_player_dying()) {
        return 0;
    }
    // This test relies on the view and time actions lying between these two values. Any other
    // number returns 0 and goes on to key_process_action.
    if (action < VIEW_CHASE_ACTION || action > VIEW_TOPDOWN_ACTION) {
        return 0;
    }
    switch (action) {
    case VIEW_CHASE_ACTION:
        control_action_mark_used(action);
        if (Perspective_locked) {
            return view_refused();
        }
        // The view modes are separate bits and are flipped one at a time, so switching one on does
        // not switch the others off.
        Viewer_mode ^= VM_CHASE;
        return 1;

    case VIEW_EXTERNAL_ACTION:
        control_action_mark_used(action);
        if (Perspective_locked) {
            return view_refused();
        }
        Viewer_mode ^= VM_EXTERNAL;
        // The lock is dropped on entering and on leaving, so the external view starts with a free
        // camera each time.
        Viewer_mode &= ~VM_CAMERA_LOCKED;
        return 1;

    case VIEW_EXTERNAL_TOGGLE_CAMERA_LOCK:
        control_action_mark_used(action);
        // Outside the external view the action is consumed without an effect and without a
        // message.
        if (Viewer_mode & VM_EXTERNAL) {
            Viewer_mode ^= VM_CAMERA_LOCKED;
            if (Viewer_mode & VM_CAMERA_LOCKED) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s",
                              XSTR("External camera is locked, controls will move ship", 36));
            } else {
                hud_message_printf_from(
          HUD_SOURCE_HIDDEN, "%s",
          XSTR("External camera is free, controls will move the camera, not the ship", 37));
            }
        }
        return 1;

    case VIEW_OTHER_SHIP: {
        control_action_mark_used(action);
        object *target = player_target_object();
        // Needs a target that is a ship, and this holds for switching the view off as well. Escape
        // can leave it without a target, because key_escape clears the bit directly.
        if (!target || Perspective_locked || target->type != OBJ_SHIP) {
            return view_refused();
        }
        Viewer_mode ^= VM_OTHER_SHIP;
        return 1;
    }

    case TIME_SPEED_UP:
        // Doubles the speed as long as it is below 64 times normal: 32 becomes 64, and at 64 only
        // the fail sound is played.
        if (game_is_normal() && time_compression < 64 * F1_0 && !time_compression_locked) {
            game_scale_time_compression(2.0f);
        } else {
            gamesnd_play_fail_sound();
        }
        return 1;

    case TIME_SLOW_DOWN: {
        // Normal speed is the lower limit unless cheats are on, in which case it is a quarter.
        // With cheats 0.5 can still be halved to 0.25, where the comparison fails and stops it.
        fix floor = cheats_enabled ? F1_0 / 4 : F1_0;
        if (game_is_normal() && time_compression > floor && !time_compression_locked) {
            game_scale_time_compression(0.5f);
        } else {
            gamesnd_play_fail_sound();
        }
        return 1;
    }

    case VIEW_TOPDOWN_ACTION:
        control_action_mark_used(action);
        if (Perspective_locked) {
            return view_refused();
        }
        Viewer_mode ^= VM_TOPDOWN;
        return 1;

    default:
        return 0;
    }
}

// ---- Ship-system actions ----

int control_execute_action(int action, net_player *remote)
{
    // A client does not change its own ship settings. Returning 0 keeps the bit in
    // Player->buttons, where control_collect_triggered_actions can still find it.
    if (game_is_multiplayer() && !multi_is_server() && !executing_remote_actions) {
        return 0;
    }

    object *objp;
    bool feedback;
    if (remote) {
        if (remote->objnum < 0 || remote->objnum >= MAX_OBJECTS) {
            return 0;
        }
        objp = &obj_array[remote->objnum];
        // Input can arrive for a player whose ship is gone or exploding. Such requests are turned
        // down before any ship state is touched.
        if (remote->flags & (NPF_DEAD_NO_RESPAWN | NPF_RESPAWNING)) {
            return 0;
        }
        const ship *rs = ship_of_object(objp);
        if (!rs || (rs->flags & SHIP_DYING)) {
            return 0;
        }
        // A remote player's action must not count as a use of the local controls, nor show the
        // dual-fire message to the local player.
        feedback = false;
    } else {
        objp = player_obj;
        if (game_is_multiplayer() && multi_is_server() && multi_is_observer()) {
            return 0;
        }
        feedback = true;
    }

    // Anything outside the ship-system range counts as finished, so a stray number from a bit set
    // does not linger.
    if (!action_valid(action) || action < CYCLE_SECONDARY || action > VIEW_TRACK_TARGET) {
        return 1;
    }
    switch (action) {
    // These are continuous flight inputs or view controls that are read from the bits elsewhere,
    // so the bit has to survive.
    case LAUNCH_COUNTERMEASURE:
    case ZERO_THROTTLE:
    case MAX_THROTTLE:
    case ONE_THIRD_THROTTLE:
    case TWO_THIRDS_THROTTLE:
    case PLUS_5_PERCENT_THROTTLE:
    case MINUS_5_PERCENT_THROTTLE:
    case VIEW_EXTERNAL_ACTION:
    case VIEW_EXTERNAL_TOGGLE_CAMERA_LOCK:
    case VIEW_SLEW:
    case VIEW_TRACK_TARGET:
        return 0;
    default:
        break;
    }

    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return 1;
    }
    if (feedback) {
        control_action_mark_used(action);
    }

    switch (action) {
    case CYCLE_SECONDARY:
        hud_gauge_popup_start(HUD_GAUGE_WEAPONS, HUD_GAUGE_POPUP_MS);
        // The 250 ms hold on the new bank's next shot needs the ship's
        // secondary bank state, which the selection itself keeps.
        ship_select_next_secondary(objp);
        break;

    case CYCLE_NUM_MISSLES:
        shipp->flags ^= SHIP_SECONDARY_DUAL_FIRE;
        // The flag is already flipped at this point, so the message names the new mode.
        if (feedback) {
            if (shipp->flags & SHIP_SECONDARY_DUAL_FIRE) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s",
                              XSTR("Secondary weapon set to dual fire mode", 35));
            } else {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s",
                              XSTR("Secondary weapon set to normal fire mode", 34));
            }
            game_sound(SND_SECONDARY_CYCLE);
            hud_gauge_popup_start(HUD_GAUGE_WEAPONS, HUD_GAUGE_POPUP_MS);
        }
        break;

    case INCREASE_WEAPON:
        ets_increase_level(objp, ETS_WEAPONS);
        break;
    case INCREASE_SHIELD:
        ets_increase_level(objp, ETS_SHIELDS);
        break;
    case INCREASE_ENGINE:
        ets_increase_level(objp, ETS_ENGINES);
        break;
    case DECREASE_WEAPON:
        ets_decrease_level(objp, ETS_WEAPONS);
        break;
    case DECREASE_SHIELD:
        ets_decrease_level(objp, ETS_SHIELDS);
        break;
    case DECREASE_ENGINE:
        ets_decrease_level(objp, ETS_ENGINES);
        break;
    case ETS_EQUALIZE:
        ets_equalize(objp);
        game_sound(SND_ENERGY_TRANS);
        break;
    case SHIELD_EQUALIZE:
        shield_equalize_quadrants(objp, Player);
        break;
    case SHIELD_XFER_TOP:
        shield_augment_quadrant(objp, 1);
        break;
    case SHIELD_XFER_BOTTOM:
        shield_augment_quadrant(objp, 2);
        break;
    case SHIELD_XFER_LEFT:
        shield_augment_quadrant(objp, 3);
        break;
    case SHIELD_XFER_RIGHT:
        shield_augment_quadrant(objp, 0);
        break;
    case XFER_SHIELD:
        ets_transfer_weapons_to_shields(objp);
        break;
    case XFER_LASER:
        ets_transfer_shields_to_weapons(objp);
        break;
    // Returning here also skips the multiplayer update below, which is meant for actions that
    // changed something.
    default:
        return 1;
    }

    // The second half relies on the energy actions being consecutive values from INCREASE_WEAPON
    // to ETS_EQUALIZE. Shield quadrant transfers are not part of what is passed on.
    bool weapon_or_energy = action == CYCLE_SECONDARY || action == CYCLE_NUM_MISSLES ||
                            (action >= INCREASE_WEAPON && action <= ETS_EQUALIZE);
    if (game_is_multiplayer() && multi_is_server() && weapon_or_energy) {
        multi_apply_player_ship_settings(remote ? remote : local_net_player, ship_of_object(objp));
    }
    return 1;
}

// ---- Executing one action ----

// The sensor check of the targeting actions: marks the action used; false
// (the action then does nothing more) when the sensors refuse.
static bool targeting_allowed(int action)
{
    control_action_mark_used(action);
    return hud_sensors_working(player_obj, 1) != 0;
}

// What the action table says of an action besides its handler.
// Refused (marked used, consumed, nothing more) on a ship with primitive
// sensors: the targeting actions.
#define KA_PRIMITIVE_REFUSED 0x01
// Refused the same way on a ship without a subspace drive.
#define KA_SUBSPACE_REFUSED 0x02
// Marked used and checked against the sensors first (targeting_allowed):
// while they are down the action is consumed without its effect.
#define KA_NEEDS_SENSORS 0x04
// Marked used before the handler runs.
#define KA_MARK_USED 0x08
// Pops up the power management gauge before the handler runs.
#define KA_POWER_GAUGE 0x10
// Left (0) for the flight step, which reads it from the action bits.
#define KA_FLIGHT_STEP 0x20

// One action's entry: its flags and its handler (1 consumed, 0 left; null:
// consumed with no effect beyond the flags).
struct key_action {
    int action;
    int flags;
    int (*run)(int action);
};

static int act_target_next(int action)
{
    if (action == TARGET_NEXT) {
        hud_target_next(-1);
    } else {
        hud_target_prev(-1);
    }
    return 1;
}

static int act_target_closest(int action)
{
    // Two yes/no answers are derived from four actions. TARGET_PREV_CLOSEST_FRIENDLY matches
    // neither line and gives hostile 0 and next 0, while TARGET_NEXT_CLOSEST_HOSTILE gives 1 and
    // 1.
    int hostile = action == TARGET_NEXT_CLOSEST_HOSTILE || action == TARGET_PREV_CLOSEST_HOSTILE;
    int next = action == TARGET_NEXT_CLOSEST_HOSTILE || action == TARGET_NEXT_CLOSEST_FRIENDLY;
    hud_cycle_closest(hostile, next);
    return 1;
}

static int act_toggle_auto_targeting(int)
{
    hud_gauge_popup_start(HUD_GAUGE_AUTO_TARGET, HUD_GAUGE_POPUP_MS);
    Player->flags ^= PLAYER_FLAG_AUTO_TARGET;
    if (Player->flags & PLAYER_FLAG_AUTO_TARGET) {
        // The sensors matter only for switching on, which is why the table entry does not carry
        // KA_NEEDS_SENSORS: switching off works with the sensors down. On failure the flag is
        // flipped back and no confirming sound is played.
        if (!hud_sensors_working(player_obj, 1)) {
            Player->flags ^= PLAYER_FLAG_AUTO_TARGET;
            return 1;
        }
        const ship *shipp = player_ship_record();
        hud_target_closest(shipp ? iff_get_attack_mask(shipp->team) : 0, -1, 0, 1, 0);
    }
    game_sound(SND_SHIELD_XFER_OK, 1.0f);
    return 1;
}

static int act_target_in_reticle(int)
{
    hud_target_in_reticle();
    return 1;
}

static int act_target_attacker_of_target(int)
{
    object *target = player_target_object();
    if (target) {
        hud_target_closest(iff_get_attacker_mask(obj_team(target)), OBJ_INDEX(target), 1, 0, 0);
    }
    return 1;
}

static int act_target_last_sender(int)
{
    hud_cycle_last_transmitter();
    return 1;
}

static int act_stop_targeting_ship(int)
{
    hud_targeting_off();
    return 1;
}

static int act_target_subsys(int action)
{
    if (action == TARGET_SUBOBJECT_IN_RETICLE) {
        hud_target_subsys_in_reticle();
    } else if (action == TARGET_NEXT_SUBOBJECT) {
        hud_target_subsys_next();
    } else {
        hud_target_subsys_prev();
    }
    return 1;
}

static int act_stop_targeting_subsys(int)
{
    hud_cease_subsys_targeting(1);
    return 1;
}

static int act_match_target_speed(int)
{
    // Matching by hand ends the automatic mode first, otherwise that mode could override the
    // player's choice.
    Player->flags &= ~PLAYER_FLAG_AUTO_MATCH;
    player_toggle_speed_match(nullptr, nullptr, nullptr);
    return 1;
}

static int act_toggle_auto_match(int action)
{
    // Observers have no speed to match, so the action is consumed before the flag changes.
    if (game_is_multiplayer() && (multi_is_observer() || (player_obj && player_obj->type == OBJ_OBSERVER))) {
        return 1;
    }
    Player->flags ^= PLAYER_FLAG_AUTO_MATCH;
    control_action_mark_used(action);
    hud_gauge_popup_start(HUD_GAUGE_AUTO_SPEED, HUD_GAUGE_POPUP_MS);
    game_sound(SND_SHIELD_XFER_OK, 1.0f);
    if (Player->flags & PLAYER_FLAG_AUTO_MATCH) {
        // The call is a toggle. If speed matching is already on, calling it would switch it off
        // just as the automatic mode starts.
        if (!(Player->flags & PLAYER_FLAG_MATCH_SPEED)) {
            player_toggle_speed_match(nullptr, nullptr, nullptr);
        }
    } else {
        player_toggle_speed_match(nullptr, nullptr, nullptr);
    }
    return 1;
}

static int act_cycle_primary(int action)
{
    if (player_obj) {
        hud_gauge_popup_start(HUD_GAUGE_WEAPONS, HUD_GAUGE_POPUP_MS);
        ship_select_next_primary(player_obj, action == CYCLE_NEXT_PRIMARY ? 0 : 1);
    }
    return 1;
}

// The ship-system actions, which the server executes in multiplayer.
static int act_ship_system(int action)
{
    return control_execute_action(action, nullptr);
}

static int act_squad_order(int action)
{
    // The table must stay in the order of the action values starting at ATTACK_MESSAGE. The action
    // three above it reads index 3 and sends 0x8000. There is no bounds check, so only the eleven
    // order actions may use this handler.
    squadmsg_shortcut(Squad_order_of_action[action - ATTACK_MESSAGE]);
    return 1;
}

static int act_rearm_message(int)
{
    squadmsg_rearm_key();
    return 1;
}

static int act_target_attacker_of_self(int)
{
    const ship *own = player_ship_record();
    hud_target_closest(own ? iff_get_attacker_mask(own->team) : 0, player_obj ? OBJ_INDEX(player_obj) : -1, 1, 0, 1);
    return 1;
}

static int act_radar_range_cycle(int)
{
    Hud_settings.radar_range = (Hud_settings.radar_range + 1) % RR_COUNT;
    // The remainder of a negative number is not positive in C++, so a negative stored range would
    // otherwise remain negative and be used to look up a name.
    if (Hud_settings.radar_range < 0) {
        Hud_settings.radar_range = 0;
    }
    hud_message_printf_from(HUD_SOURCE_HIDDEN, XSTR("Radar range set to %s", 38),
                            hud_radar_range_name(Hud_settings.radar_range));
    return 1;
}

static int act_squad_menu(int)
{
    squadmsg_toggle();
    return 1;
}

static int act_show_goals(int)
{
    gameseq_post_event(GS_EVENT_SHOW_GOALS);
    return 1;
}

// In single player the checks run in a fixed order, collision, engines, navigation, and only the
// first failure is reported. Success posts an event and does not start the warp here. Multiplayer
// leaves before any of them.
static int act_end_mission(int action)
{
    if (game_is_multiplayer()) {
        multi_handle_endgame_request();
        return 1;
    }
    control_action_mark_used(action);
    const ship *shipp = player_ship_record();
    if (collide_path_blocked(player_obj, 200.0f)) {
        gamesnd_play_fail_sound();
        hud_message_printf("%s", XSTR("** WARNING ** Collision danger.  Subspace drive not activated.", 39));
    } else if (shipp && !ship_engines_allow_warp(shipp)) {
        gamesnd_play_fail_sound();
        hud_message_printf("%s", XSTR("Engine failure.  Cannot engage subspace drive.", 40));
    } else if (shipp && !ship_navigation_allows_warp(shipp)) {
        gamesnd_play_fail_sound();
        hud_message_printf("%s", "Navigation failure.  Cannot engage subspace drive.");
    } else {
        gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_START);
    }
    return 1;
}

static int act_target_targets_target(int)
{
    hud_target_targets_target();
    return 1;
}

// Marked used only when there is a target to add or remove.
static int act_add_remove_escort(int action)
{
    object *target = player_target_object();
    if (target) {
        control_action_mark_used(action);
        hud_escort_add_or_remove(OBJ_INDEX(target), 0);
    }
    return 1;
}

static int act_escort_clear(int)
{
    hud_escort_clear();
    return 1;
}

static int act_target_next_escort(int)
{
    hud_escort_target_next_entry();
    return 1;
}

static int act_target_repair_ship(int)
{
    // The first search is limited by the player's own object index, and only if it finds nothing
    // does the second one run with -1. The fail sound needs both to come back empty.
    if (!hud_target_closest_repair_ship(player_obj ? OBJ_INDEX(player_obj) : -1) &&
        !hud_target_closest_repair_ship(-1)) {
        game_sound(SND_TARGET_FAIL);
    }
    return 1;
}

static int act_target_uninspected_cargo(int action)
{
    hud_cycle_uninspected_cargo(action == TARGET_NEXT_UNINSPECTED_CARGO);
    return 1;
}

static int act_target_newest_ship(int)
{
    hud_target_newest_ship();
    return 1;
}

static int act_target_live_turret(int action)
{
    hud_cycle_live_turret(action == TARGET_NEXT_LIVE_TURRET, 0, 0);
    return 1;
}

static int act_target_bomb(int action)
{
    hud_cycle_hostile_bomb(player_obj, action == TARGET_NEXT_BOMB);
    return 1;
}

static int act_multi_message(int action)
{
    // Turns the action into a message kind from 0 to 3, which needs the four message actions to be
    // consecutive and to start with MULTI_MESSAGE_ALL.
    multi_msg_key_down(action - MULTI_MESSAGE_ALL);
    return 1;
}

static int act_observer_zoom(int)
{
    multi_observer_zoom_to_target();
    return 1;
}

static int act_toggle_hud_contrast(int)
{
    gamesnd_play_interface_sound(SND_IFACE_HUD_TOGGLE);
    hud_contrast_toggle();
    return 1;
}

static int act_toggle_netinfo(int)
{
    net_info_visible = !net_info_visible;
    return 1;
}

static int act_self_destruct(int)
{
    if (!game_is_multiplayer() || !local_net_player) {
        return 1;
    }
    // A client only sends the request, and the ship is destroyed by the server's own code. Outside
    // multiplayer the key is consumed without an effect.
    if (!multi_is_server()) {
        send_self_destruct_packet();
        return 1;
    }
    int objnum = local_net_player->objnum;
    if (objnum < 0 || objnum >= MAX_OBJECTS || objnum > 999) {
        return 1;
    }
    object *objp = &obj_array[objnum];
    if (objp->type == OBJ_SHIP && objp->instance >= 0 && objp->instance < MAX_SHIPS) {
        ship_self_destruct(objp);
    }
    return 1;
}

static int act_toggle_hud(int)
{
    gamesnd_play_interface_sound(SND_IFACE_HUD_TOGGLE);
    hud_toggle_visible();
    return 1;
}

static int act_toggle_wireframe(int)
{
    gamesnd_play_interface_sound(SND_IFACE_HUD_TOGGLE);
    hud_targetbox_toggle_wireframe();
    return 1;
}

static int act_autopilot_toggle(int)
{
    // Tested first so that the same key can end the autopilot even when it could not be started
    // again at this moment.
    if (Autopilot_engaged) {
        autopilot_end();
    } else if (Nav_current < 0) {
        gamesnd_play_fail_sound();
    } else if (autopilot_can_start()) {
        autopilot_start();
    } else {
        gamesnd_play_fail_sound();
    }
    return 1;
}

static int act_nav_cycle(int)
{
    if (!nav_select_next()) {
        gamesnd_play_fail_sound();
    }
    return 1;
}

static int act_toggle_gliding(int)
{
    if (player_obj) {
        const ship *shipp = player_ship_record();
        // Leaving a glide is possible for any ship, while entering one needs a class that can
        // glide. The class number is checked before it is used as an index.
        if (player_obj->phys_info.flags & PF_GLIDING) {
            object_set_glide(player_obj, 0);
        } else if (shipp && shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes &&
                   Ship_classes[shipp->ship_class].can_glide) {
            object_set_glide(player_obj, 1);
        }
    }
    return 1;
}

// Targeting actions: refused by primitive sensors, and gated by working ones.
#define KA_TARGETING (KA_PRIMITIVE_REFUSED | KA_NEEDS_SENSORS)

// Every action key_process_action does something with; the others are
// consumed without an effect here (the view actions, firing and the
// continuous actions are read elsewhere).
static const key_action Key_actions[] = {
    {TARGET_NEXT, KA_TARGETING, act_target_next},
    {TARGET_PREV, KA_TARGETING, act_target_next},
    {TARGET_NEXT_CLOSEST_HOSTILE, KA_TARGETING, act_target_closest},
    {TARGET_PREV_CLOSEST_HOSTILE, KA_TARGETING, act_target_closest},
    {TOGGLE_AUTO_TARGETING, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_toggle_auto_targeting},
    {TARGET_NEXT_CLOSEST_FRIENDLY, KA_TARGETING, act_target_closest},
    {TARGET_PREV_CLOSEST_FRIENDLY, KA_TARGETING, act_target_closest},
    {TARGET_SHIP_IN_RETICLE, KA_TARGETING, act_target_in_reticle},
    {TARGET_CLOSEST_SHIP_ATTACKING_TARGET, KA_TARGETING, act_target_attacker_of_target},
    {TARGET_LAST_TRANMISSION_SENDER, KA_TARGETING, act_target_last_sender},
    {STOP_TARGETING_SHIP, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_stop_targeting_ship},
    {TARGET_SUBOBJECT_IN_RETICLE, KA_TARGETING, act_target_subsys},
    {TARGET_NEXT_SUBOBJECT, KA_TARGETING, act_target_subsys},
    {TARGET_PREV_SUBOBJECT, KA_TARGETING, act_target_subsys},
    {STOP_TARGETING_SUBSYSTEM, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_stop_targeting_subsys},
    {MATCH_TARGET_SPEED, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_match_target_speed},
    {TOGGLE_AUTO_MATCH_TARGET_SPEED, KA_PRIMITIVE_REFUSED, act_toggle_auto_match},
    {CYCLE_NEXT_PRIMARY, 0, act_cycle_primary},
    {CYCLE_PREV_PRIMARY, 0, act_cycle_primary},
    {CYCLE_SECONDARY, 0, act_ship_system},
    {CYCLE_NUM_MISSLES, 0, act_ship_system},
    {LAUNCH_COUNTERMEASURE, KA_FLIGHT_STEP, nullptr},
    {ZERO_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {MAX_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {ONE_THIRD_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {TWO_THIRDS_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {PLUS_5_PERCENT_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {MINUS_5_PERCENT_THROTTLE, KA_FLIGHT_STEP, nullptr},
    {ATTACK_MESSAGE, KA_MARK_USED, act_squad_order},
    {DISARM_MESSAGE, KA_MARK_USED, act_squad_order},
    {DISABLE_MESSAGE, KA_MARK_USED, act_squad_order},
    {ATTACK_SUBSYSTEM_MESSAGE, KA_MARK_USED, act_squad_order},
    {CAPTURE_MESSAGE, KA_MARK_USED, act_squad_order},
    {ENGAGE_MESSAGE, KA_MARK_USED, act_squad_order},
    {FORM_MESSAGE, KA_MARK_USED, act_squad_order},
    {IGNORE_MESSAGE, KA_MARK_USED, act_squad_order},
    {PROTECT_MESSAGE, KA_MARK_USED, act_squad_order},
    {COVER_MESSAGE, KA_MARK_USED, act_squad_order},
    {WARP_MESSAGE, KA_MARK_USED, act_squad_order},
    {REARM_MESSAGE, KA_MARK_USED, act_rearm_message},
    {TARGET_CLOSEST_SHIP_ATTACKING_SELF, KA_TARGETING, act_target_attacker_of_self},
    {VIEW_SLEW, KA_FLIGHT_STEP, nullptr},
    {RADAR_RANGE_CYCLE, KA_MARK_USED, act_radar_range_cycle},
    {SQUADMSG_MENU, KA_MARK_USED, act_squad_menu},
    {SHOW_GOALS, KA_MARK_USED, act_show_goals},
    {END_MISSION, KA_SUBSPACE_REFUSED, act_end_mission},
    {TARGET_TARGETS_TARGET, KA_TARGETING, act_target_targets_target},
    {INCREASE_WEAPON, KA_POWER_GAUGE, act_ship_system},
    {DECREASE_WEAPON, KA_POWER_GAUGE, act_ship_system},
    {INCREASE_SHIELD, KA_POWER_GAUGE, act_ship_system},
    {DECREASE_SHIELD, KA_POWER_GAUGE, act_ship_system},
    {INCREASE_ENGINE, KA_POWER_GAUGE, act_ship_system},
    {DECREASE_ENGINE, KA_POWER_GAUGE, act_ship_system},
    {ETS_EQUALIZE, KA_POWER_GAUGE, act_ship_system},
    {SHIELD_EQUALIZE, 0, act_ship_system},
    {SHIELD_XFER_TOP, 0, act_ship_system},
    {SHIELD_XFER_BOTTOM, 0, act_ship_system},
    {SHIELD_XFER_LEFT, 0, act_ship_system},
    {SHIELD_XFER_RIGHT, 0, act_ship_system},
    {XFER_SHIELD, 0, act_ship_system},
    {XFER_LASER, 0, act_ship_system},
    {ADD_REMOVE_ESCORT, 0, act_add_remove_escort},
    {ESCORT_CLEAR, KA_MARK_USED, act_escort_clear},
    {TARGET_NEXT_ESCORT_SHIP, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_target_next_escort},
    {TARGET_CLOSEST_REPAIR_SHIP, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_target_repair_ship},
    {TARGET_NEXT_UNINSPECTED_CARGO, KA_PRIMITIVE_REFUSED, act_target_uninspected_cargo},
    {TARGET_PREV_UNINSPECTED_CARGO, KA_PRIMITIVE_REFUSED, act_target_uninspected_cargo},
    {TARGET_NEWEST_SHIP, KA_PRIMITIVE_REFUSED, act_target_newest_ship},
    {TARGET_NEXT_LIVE_TURRET, KA_PRIMITIVE_REFUSED, act_target_live_turret},
    {TARGET_PREV_LIVE_TURRET, KA_PRIMITIVE_REFUSED, act_target_live_turret},
    {TARGET_NEXT_BOMB, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_target_bomb},
    {TARGET_PREV_BOMB, KA_PRIMITIVE_REFUSED | KA_MARK_USED, act_target_bomb},
    {MULTI_MESSAGE_ALL, 0, act_multi_message},
    {MULTI_MESSAGE_FRIENDLY, 0, act_multi_message},
    {MULTI_MESSAGE_HOSTILE, 0, act_multi_message},
    {MULTI_MESSAGE_TARGET, 0, act_multi_message},
    {MULTI_OBSERVER_ZOOM_TO, 0, act_observer_zoom},
    {TOGGLE_HUD_CONTRAST, 0, act_toggle_hud_contrast},
    {MULTI_TOGGLE_NETINFO, 0, act_toggle_netinfo},
    {MULTI_SELF_DESTRUCT, 0, act_self_destruct},
    {TOGGLE_HUD, 0, act_toggle_hud},
    {HUD_TARGETBOX_TOGGLE_WIREFRAME, 0, act_toggle_wireframe},
    {VIEW_TRACK_TARGET, KA_FLIGHT_STEP, nullptr},
    {AUTO_PILOT_TOGGLE, 0, act_autopilot_toggle},
    {NAV_CYCLE, 0, act_nav_cycle},
    {TOGGLE_GLIDING, KA_MARK_USED, act_toggle_gliding},
};

// The entry of a valid action; null for one the table does not name.
static const key_action *key_action_of(int action)
{
    // Static storage starts out as null pointers, so an action without an entry reads as null. The
    // index is filled on the first call. Two entries for the same action would leave only the
    // later one in effect, and an entry's action has to be below CONTROL_ACTION_COUNT.
    static const key_action *index[CONTROL_ACTION_COUNT];
    static bool indexed = false;
    if (!indexed) {
        for (const key_action &entry : Key_actions) {
            index[entry.action] = &entry;
        }
        indexed = true;
    }
    return index[action];
}

// The handlers use Player without a test of their own, so they depend on the check made here.
// Refusals come first, then the flight-step exit, and only then the flags with visible effects.
// INCREASE_WEAPON on a multiplayer client, for example, shows the power gauge at once, then gets 0
// from control_execute_action and keeps its bit.
int key_process_action(int action)
{
    if (!Player) {
        return 0;
    }
    if (game_is_player_dying()) {
        return 0;
    }
    // An index from a network bit set or a pilot file beyond the table.
    if (!action_valid(action)) {
        return 1;
    }
    const key_action *entry = key_action_of(action);
    if (!entry) {
        return 1;
    }
    const ship *shipp = player_ship_record();
    if (shipp && (shipp->flags2 & SHIP2_NO_SUBSPACE_DRIVE) && (entry->flags & KA_SUBSPACE_REFUSED)) {
        control_action_mark_used(action);
        return 1;
    }
    if (shipp && (shipp->flags2 & SHIP2_PRIMITIVE_SENSORS) && (entry->flags & KA_PRIMITIVE_REFUSED)) {
        control_action_mark_used(action);
        return 1;
    }
    // Has to come before the final return: these entries have a null handler and would otherwise
    // be reported as consumed, so the flight step would miss them.
    if (entry->flags & KA_FLIGHT_STEP) {
        return 0;
    }
    if (entry->flags & KA_POWER_GAUGE) {
        hud_gauge_popup_start(HUD_GAUGE_POWER_MANAGEMENT, HUD_GAUGE_POPUP_MS);
    }
    // targeting_allowed already marks the action as used, so entries with KA_NEEDS_SENSORS do not
    // carry KA_MARK_USED as well.
    if ((entry->flags & KA_NEEDS_SENSORS) && !targeting_allowed(action)) {
        return 1;
    }
    if (entry->flags & KA_MARK_USED) {
        control_action_mark_used(action);
    }
    return entry->run ? entry->run(action) : 1;
}
