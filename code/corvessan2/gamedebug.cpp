// The main game file's services outside the frame: the per-frame key poll
// with the global keys (the screenshot key among them), the input flush, the table
// validation, the version text and time format, and the debug-console
// commands of the game loop.

#include "corvessan2/corvessan2.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "menuui/snazzyui.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_validate.h"
#include "osapi/osapi.h"
#include "osapi/osregistry.h"
#include "playerman/playercontrol.h"
#include "popup/contexthelp.h"
#include "popup/popup.h"
#include "graphics/grscreencap.h"
#include "popup/popupdead.h"
#include "tracker/tracker.h"
#include "corvessan2/gamedebug_internal.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// Any nonzero value makes game_tables_invalid report the tables as invalid before it looks at
// anything else.
int Modular_tables_loaded = 0;
// Joystick button 0 as the last poll saw it, 1 for held. joystick_as_mouse compares against it so
// that a mouse event arises only on a change.
int Joy_mouse_button_state = 0;

namespace {
// Joystick-as-mouse speed: pointer pixels per second at full deflection.
const float JOY_MOUSE_SPEED = 500.0f;
// The zoom range of "dcf_fov".
const float ZOOM_MIN = 0.25f;
const float ZOOM_MAX = 1.25f;
const float GAMMA_MIN = 0.1f;
const float GAMMA_MAX = 5.0f;
// Renderer mode of a Direct3D renderer; none exists in this build.
const int GR_MODE_DIRECT3D = 102;

bool state_in(int state, std::initializer_list<int> states)
{
    for (int s : states) {
        if (s == state) {
            return true;
        }
    }
    return false;
}

// The clock stands still while the screenshot is written.
void take_screenshot()
{
    game_clock_pause();
    gr_save_next_screenshot();
    game_clock_resume();
}

// Runs once in each game_poll and does nothing while the application is inactive, the pointer is
// hidden or the option is off. In those cases the remembered button state stays as it was.
void joystick_as_mouse()
{
    if (!os_app_active() || mouse_hidden || !use_joy_mouse) {
        return;
    }
    int jx = 0;
    int jy = 0;
    int jz = 0;
    int jr = 0;
    joy_poll(&jx, &jy, &jz, &jr);
    // Scaling by the frame time keeps the pointer's speed independent of the frame rate: a reading
    // of 65536 in a 0.02 s frame moves it 10 pixels. The cast drops fractions, so a movement of
    // less than one pixel leaves the pointer alone.
    const int dx = (int)((float)jx / 65536.0f * flFrametime * JOY_MOUSE_SPEED);
    const int dy = (int)((float)jy / 65536.0f * flFrametime * JOY_MOUSE_SPEED);
    if (dx || dy) {
        int mx = 0;
        int my = 0;
        mouse_get_raw_pos(&mx, &my);
        mouse_set_pos(mx + dx, my + dy);
    }

    const int held = joy_button_down(0) ? 1 : 0;
    // Acts on the edge only, so a held button gives one press and not one per poll. The check of
    // the mouse's own state below avoids recording a press or release that the real button has
    // already made.
    if (held != Joy_mouse_button_state) {
        Joy_mouse_button_state = held;
        const int mouse_held = mouse_down(MOUSE_LEFT_BUTTON) ? 1 : 0;
        if (held && !mouse_held) {
            mouse_record_button(MOUSE_LEFT_BUTTON, 1);
        } else if (!held && mouse_held) {
            mouse_record_button(MOUSE_LEFT_BUTTON, 0);
        }
    }
}
}  // namespace

// ---------------------------------------------------------------- key poll

int game_poll()
{
    if (!os_app_active()) {
        // Let the clock stand for the millisecond we sleep.
        game_clock_pause();
        os_sleep(1);
        game_clock_resume();
        // Losing the focus pauses a single-player mission. Multiplayer is left running, and an
        // open popup or death popup holds the request back.
        if (!game_is_multiplayer() && gameseq_get_state() == GS_STATE_GAME_PLAY && !popup_active()
            && !popupdead_is_active()) {
            game_request_pause();
        }
    }

    const int key = key_get_next();

    joystick_as_mouse();

    if (game_is_multiplayer() && multi_handle_key(key)) {
        return 0;
    }
    // While a popup is open it gets the keys unchanged, so none of the global keys below can
    // change the game state behind it.
    if (popup_active()) {
        return key;
    }

    const int state = gameseq_get_state();
    switch (key) {
    case KEY_F1:
        launch_context_help();
        return 0;

    case KEY_F2:
        // In these states, and while the local player is warping out in multiplayer, F2 does not
        // open the options and goes to the caller instead.
        if ((game_is_multiplayer() && local_net_player && (local_net_player->flags & NPF_WARPING_OUT))
            || state_in(state, {GS_STATE_OPTIONS_MENU, GS_STATE_HUD_CONFIG, GS_STATE_CONTROL_CONFIG, GS_STATE_DEATH_DIED,
                                GS_STATE_DEATH_BLEW_UP, GS_STATE_VIEW_MEDALS, GS_STATE_INITIAL_PLAYER_SELECT})) {
            return key;
        }
        gameseq_post_event(GS_EVENT_OPTIONS_MENU);
        return 0;

    case KEY_F3:
        if (state_in(state, {GS_STATE_GAME_PLAY, GS_STATE_GAME_PAUSED, GS_STATE_BRIEFING, GS_STATE_SHIP_SELECT,
                             GS_STATE_WEAPON_SELECT, GS_STATE_TEAM_SELECT})) {
            gameseq_post_event(GS_EVENT_HOTKEY_SCREEN);
            return 0;
        }
        return key;

    case KEY_F4: {
        // The permitted states differ by mode: multiplayer has its own paused state and leaves out
        // the two death states. Elsewhere the key is passed on to the caller.
        const bool allowed = game_is_multiplayer()
            ? state_in(state, {GS_STATE_GAME_PLAY, GS_STATE_MULTI_PAUSED})
            : state_in(state, {GS_STATE_GAME_PLAY, GS_STATE_GAME_PAUSED, GS_STATE_DEATH_DIED, GS_STATE_DEATH_BLEW_UP});
        if (allowed) {
            gameseq_post_event(GS_EVENT_MISSION_LOG_SCROLLBACK);
            return 0;
        }
        return key;
    }

    case KEY_PRINT_SCRN:
        take_screenshot();
        return 0;

    case KEY_SHIFTED_BIT | KEY_ESC:
        if (game_is_multiplayer()) {
            multi_request_quit(0, -1, -1, -1);
        }
        gameseq_post_event(GS_EVENT_QUIT_GAME);
        return 0;

    case KEY_DEBUGGED_BIT | KEY_BACKSP:
        // The lab is for single player only; in a multiplayer game the key goes to the caller and
        // no event is posted.
        if (game_is_multiplayer()) {
            return key;
        }
        gameseq_post_event(GS_EVENT_LAB);
        return 0;

    case KEY_DEBUGGED_BIT | KEY_F3:
        gameseq_post_event(GS_EVENT_TOGGLE_FULLSCREEN);
        // Unlike the other keys that post an event, this one is also returned, so the caller still
        // sees it.
        return key;

    default:
        return key;
    }
}

int game_poll_key()
{
    int key = game_poll();
    // Only the key code is swapped and the modifier bits outside KEY_MASK are kept, so Shift with
    // the keypad's Enter arrives as Shift with Enter. A result of 0 passes through unchanged.
    if ((key & KEY_MASK) == KEY_PADENTER) {
        key = (key & ~KEY_MASK) | KEY_ENTER;
    }
    return key;
}

void game_flush_input()
{
    key_flush();
    mouse_flush();
    joy_flush();
    snazzy_flush();
    // The remembered joystick button is forgotten along with the queues. If it is still held, the
    // next poll that handles the joystick takes it as a new press.
    Joy_mouse_button_state = 0;
}

// ---------------------------------------------------------------- tables and texts

int game_tables_invalid()
{
    if (Modular_tables_loaded) {
        return 1;
    }

    if (tracker_enabled) {
        // Validation is started only when no result file exists yet; an existing one is reused.
        // The read below follows in both cases, so a validation that leaves no file counts as
        // invalid.
        if (!cf_exists("tvalid.cfg", CF_TYPE_DATA)) {
            multi_tracker_validate_tables();
        }
        std::string text;
        if (!cf_read_text("tvalid.cfg", CF_TYPE_DATA, &text)) {
            multi_log_printf("Can't open tvalid.cfg for crc verification, assuming HACKED!\n");
            return 1;
        }
        // One occurrence of the word anywhere in the file condemns the whole set of tables; an
        // empty file passes.
        return text.find("invalid") != std::string::npos ? 1 : 0;
    }

    // Without the tracker both flags must be set; if either is missing, the tables count as
    // invalid.
    return (weapons_tbl_checksummed && tables_checked) ? 0 : 1;
}

int game_using_low_mem()
{
    return low_mem ? 1 : 0;
}

void game_feature_disabled_popup()
{
    popup(POPUP_AFFIRMATIVE_ICON | POPUP_BODY_LARGE, 1, XSTR("&Ok", 503),
                    "Sorry, the requested feature is currently disabled in this build");
}

// Writes the version and adds each suffix that applies and fits whole. In a buffer of 32 the 23
// characters of the version leave room for 9, so " OpenGL" is added; the remaining 2 are too few
// for " non-HT&L", which is left out.
void game_version_text(char *buffer, int size)
{
    if (!buffer || size <= 0) {
        return;
    }
    snprintf(buffer, (size_t)size, "Corvessan 2 Open v%d.%d.%d", 3, 6, 9);

    struct suffix_rule {
        bool wanted;
        const char *text;
    };
    const suffix_rule rules[] = {
        {gr_screen.mode == GR_MODE_DIRECT3D, " Direct3D"},
        {gr_screen.mode == GR_OPENGL, " OpenGL"},
        {Cmdline_nohtl != 0, " non-HT&L"},
    };
    for (const suffix_rule &rule : rules) {
        // Measured anew for each rule, because an earlier suffix may have used up space. It
        // includes the byte for the terminator, hence the strict comparison below.
        const int room = size - (int)strlen(buffer);
        // Only with room to spare: the suffix and its terminator must fit.
        if (rule.wanted && room > (int)strlen(rule.text)) {
            strncat(buffer, rule.text, (size_t)room - 1);
        }
    }
}

void game_format_time(fix time, char *buffer, int size)
{
    game_format_seconds(f2i(time), buffer, size);
}

// Shows hours only when there are any: 125 gives "2:05", and 3725 gives 1 hour, 2 minutes and 5
// seconds, by default "1:02:05". Negative input shows as "0:00", and text too long for the buffer
// is cut but still terminated.
void game_format_seconds(int seconds, char *buffer, int size)
{
    if (!buffer || size <= 0) {
        return;
    }
    if (seconds < 0) {
        seconds = 0;
    }
    const int hours = seconds / 3600;
    const int minutes = (seconds / 60) % 60;
    const int secs = seconds % 60;

    if (hours > 0) {
        char hour_text[16];
        // The hour part goes through the string table, so a translation can change its separator.
        // It is built in a buffer of its own and then joined to the minutes, which are padded to
        // two digits only in this branch.
        snprintf(hour_text, sizeof(hour_text), XSTR("%d:", 201), hours);
        snprintf(buffer, (size_t)size, "%s%02d:%02d", hour_text, minutes, secs);
    } else {
        snprintf(buffer, (size_t)size, "%d:%02d", minutes, secs);
    }
}

// ---------------------------------------------------------------- console commands

namespace {
void print_table_checksum(const char *name)
{
    // The console also calls commands for help and status; those calls must not open the file or
    // print a checksum.
    if (!console_process) {
        return;
    }
    cfile *fp = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        console_printf("Unable to open %s\n", name);
        return;
    }
    uint crc = 0;
    cf_checksum_crc32(fp, &crc);
    cf_close(fp);
    // Printed as a signed number, so a checksum above 0x7fffffff appears negative. Keep the format
    // if the output is compared with earlier values.
    console_printf("%d", (int)crc);
}
}  // namespace

CONSOLE_COMMAND(sn_glare, nullptr)
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        glare_factor = console_arg_float;
    }
}

CONSOLE_COMMAND(use_joy_mouse, "Makes joystick move mouse cursor")
{
    console_standard_bool("use_joy_mouse", "use_joy_mouse", &use_joy_mouse);
    // Stored after the helper has run, so that the setting holds the current value. The write has
    // no condition and therefore also happens on a help or status call.
    settings_write_uint(nullptr, "JoystickMovesCursor", (uint)use_joy_mouse);
}

CONSOLE_COMMAND(palette_flash, "Toggles palette flash effect on/off")
{
    console_standard_bool("palette_flash", "palette_flash", &palette_flash);
}

CONSOLE_COMMAND(low_mem, "Uses low memory settings regardless of RAM")
{
    console_standard_bool("low_mem", "low_mem", &low_mem);
    settings_write_uint(nullptr, "LowMem", (uint)low_mem);
}

CONSOLE_COMMAND(gamma, "Sets Gamma factor")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_NONE);
        // Without a number gamma goes back to 1.0. The limits apply afterwards to both cases: 7
        // becomes 5.0 and 0 becomes 0.1.
        if (console_arg_type & CONSOLE_ARG_FLOAT) {
            game_gamma = console_arg_float;
        } else {
            console_printf("Gamma reset to 1.0f\n");
            game_gamma = 1.0f;
        }
        if (game_gamma < GAMMA_MIN) {
            game_gamma = GAMMA_MIN;
        } else if (game_gamma > GAMMA_MAX) {
            game_gamma = GAMMA_MAX;
        }
        // The renderer may have no gamma function, so the pointer is tested first. The value is
        // still kept and stored, already limited and rounded to two decimals.
        if (gr_screen.gf_set_gamma) {
            gr_screen.gf_set_gamma(game_gamma);
        }
        char text[32];
        snprintf(text, sizeof(text), "%.2f", game_gamma);
        settings_write_string(nullptr, "Gamma", text);
    }
    if (console_help) {
        console_printf("Usage: gamma <float>\n");
        console_printf("Sets gamma in range 1-3, no argument resets to default 1.2\n");
        // Clearing the status flag stops the block below from printing the current value after the
        // usage text.
        console_status = 0;
    }
    if (console_status) {
        console_printf("Gamma = %.2f\n", game_gamma);
    }
}

CONSOLE_COMMAND(view, "Sets the percent of the 3d view to render.")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT);
        view_percent = console_arg_int;
    }
    if (console_help) {
        console_printf("Usage: view [n]\nwhere n is percent of view to show (5-100).\n");
    }
    if (console_status) {
        console_printf("View is set to %d%%\n", view_percent);
    }
}

CONSOLE_COMMAND(dcf_fov, "Change the field of view")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_NONE);
        // The missing argument is tested first, since there is then no number to compare. It
        // restores the zoom from the command line, not a fixed value.
        if (console_arg_type & CONSOLE_ARG_NONE) {
            View_zoom = Cmdline_fov;
            console_printf("Zoom factor reset\n");
        } else if (console_arg_float < ZOOM_MIN) {
            // Out-of-range factors are pinned and not refused: 2.0 becomes 1.25. The messages
            // spell out the limits, so they must change together with ZOOM_MIN and ZOOM_MAX.
            View_zoom = ZOOM_MIN;
            console_printf("Zoom factor pinned at 0.25.\n");
        } else if (console_arg_float > ZOOM_MAX) {
            View_zoom = ZOOM_MAX;
            console_printf("Zoom factor pinned at 1.25.\n");
        } else {
            View_zoom = console_arg_float;
        }
    }
    if (console_help) {
        console_printf(
            "Usage: fov [factor]\nFactor is the zoom factor btwn .25 and 1.25\nNo parameter resets it to default.\n");
    }
    if (console_status) {
        console_printf("Zoom factor set to %6.3f (0.50 is wide angle, 0.75 is the default)\n", View_zoom);
    }
}

CONSOLE_COMMAND(framerate_cap, "Sets the framerate cap")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT | CONSOLE_ARG_NONE);
        // Leaving out the number stores 0, which game_set_frametime takes as no cap. A new value
        // takes effect the next time the frame's step is computed.
        framerate_cap = (console_arg_type & CONSOLE_ARG_INT) ? console_arg_int : 0;
    }
    if (console_help) {
        console_printf("Usage: framerate_cap [n]\nwhere n is the frames per second to cap framerate at.\n");
        console_printf("If n is 0 or omitted, then the framerate cap is removed\n");
        console_printf("[n] must be from 1 to 120.\n");
    }
    if (console_status) {
        if (framerate_cap) {
            console_printf("Framerate cap is set to %d fps\n", framerate_cap);
        } else {
            console_printf("There is no framerate cap currently active.\n");
        }
    }
}

CONSOLE_COMMAND(subspace, "Toggles Game_subspace_effect")
{
    console_standard_bool("subspace", "Game_subspace_effect", &game_subspace_effect);
}

CONSOLE_COMMAND(tofspew, nullptr)
{
    if (console_process) {
        game_tofspew();
    }
}

CONSOLE_COMMAND(shipspew, "display the checksum for the current ships.tbl")
{
    print_table_checksum("ships.tbl");
}

CONSOLE_COMMAND(wepspew, "display the checksum for the current weapons.tbl")
{
    print_table_checksum("weapons.tbl");
}
