// The multiplayer pause: the server's decision, the clients following it,
// and the pause screen over the still picture of the game.

#include "network/multi_pause.h"

#include "bmpman/bmpman.h"
#include "controlconfig/controlsconfig.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_endgame.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "osapi/osapi.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "sound/audiostr.h"
#include "ui/ui.h"
#include "weapon/beam.h"

#include <cmath>

int multi_paused = 0;
net_player *multi_pauser = nullptr;

namespace {

// Seconds after a pause screen closed during which keys are thrown away.
const float EAT_KEYS_S = 1.0f;

// The chat box in its default layout, without bitmaps or buttons.
const int CHATBOX_FLAGS = 4;

// What a standalone server's status display is told.
const char *const STANDALONE_TEXT_PAUSED_DO = "Multi paused do";
const char *const STANDALONE_TEXT_PAUSED_CLOSE = "Multi paused close";

enum {
    BUTTON_SCROLL_UP = 0,
    BUTTON_SCROLL_DOWN,
    BUTTON_EXIT,
    NUM_BUTTONS
};

// When the last pause screen closed (seconds), -1 none.
float Unpause_time = -1.0f;
int Screen_up = 0;
// The renderer's saved picture of the game, -1 none.
int Saved_screen = -1;
int Background = -1;
UI_WINDOW Window;

ui_button_info Buttons[2][NUM_BUTTONS] = {
    {
        ui_button_info("PB00", 519, 212, -1, -1, 0),
        ui_button_info("PB01", 519, 252, -1, -1, 1),
        ui_button_info("PB02", 488, 321, -1, -1, 2),
    },
    {
        ui_button_info("2_PB00", 831, 339, -1, -1, 0),
        ui_button_info("2_PB01", 831, 403, -1, -1, 1),
        ui_button_info("2_PB02", 781, 514, -1, -1, 2),
    },
};

struct caption {
    const char *text;
    int id;
    int pos[2][2];
    int button;  // the owning button, -1 none
};
const caption CAPTIONS[3] = {
    {"Exit", 1059, {{493, 297}, {787, 478}}, BUTTON_EXIT},
    {"Mission", 1063, {{482, 306}, {778, 490}}, BUTTON_EXIT},
    {"Mission Paused", 1440, {{107, 356}, {171, 567}}, -1},
};

const char *const BACKGROUNDS[2] = {"MPPause", "2_MPPause"};
const char *const MASKS[2] = {"MPPause-m", "2_MPPause-m"};
const int PAUSER_POS[2][2] = {{110, 132}, {171, 218}};

// States in which a pause or resume request is not taken.
const int NO_PAUSE_STATES[] = {
    GS_STATE_BRIEFING,     GS_STATE_WEAPON_SELECT,        GS_STATE_DEBRIEF,           GS_STATE_MULTI_STD_WAIT,
    GS_STATE_TEAM_SELECT,  GS_STATE_STANDALONE_POSTGAME,  GS_STATE_MULTI_MISSION_SYNC, GS_STATE_MULTI_DOGFIGHT_DEBRIEF,
};

int pause_res()
{
    return gr_screen.res == GR_1024 ? GR_1024 : GR_640;
}

float now_seconds()
{
    return f2fl(timer_fixed_seconds());
}

bool pause_taken_in_current_state()
{
    const int state = gameseq_get_state();
    for (int s : NO_PAUSE_STATES) {
        if (s == state) {
            return false;
        }
    }
    return true;
}

// The server tells every other connected player how the game stands.
void send_status_to_all()
{
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player) {
            multi_send_client_status(&np);
        }
    }
}

void pause_locally()
{
    multi_paused = 1;
    if (gameseq_get_state() != GS_STATE_MULTI_PAUSED) {
        gameseq_post_event(GS_EVENT_MULTI_PAUSE);
        netgame.state = NETGAME_STATE_PAUSED;
    }
}

void resume_locally()
{
    multi_paused = 0;
    // Leaving every stacked screen also leaves the pause screen.
    multi_close_stacked_screens();
    netgame.state = NETGAME_STATE_IN_MISSION;
}

void create_screen()
{
    const int res = pause_res();
    Window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    Window.set_mask_bmap(MASKS[res]);
    Background = bm_load(BACKGROUNDS[res]);
    for (ui_button_info &b : Buttons[res]) {
        ui_create_screen_button(&Window, &b);
    }
    for (const caption &c : CAPTIONS) {
        UI_GADGET *owner = c.button >= 0 ? &Buttons[res][c.button].button : nullptr;
        Window.add_xstr(XSTR(c.text, c.id), c.id, c.pos[res][0], c.pos[res][1], owner, UI_XSTR_COLOR_PINK, -1);
    }
}

void check_buttons()
{
    const int res = pause_res();
    for (int i = 0; i < NUM_BUTTONS; i++) {
        if (!Buttons[res][i].button.pressed()) {
            continue;
        }
        switch (i) {
        case BUTTON_SCROLL_UP: chatbox_scroll_up(); break;
        case BUTTON_SCROLL_DOWN: chatbox_scroll_down(); break;
        case BUTTON_EXIT: multi_request_quit(3, -1, -1, -1); break;
        default: break;
        }
        break;
    }
}

void draw_pauser()
{
    if (!multi_pauser || !multi_pauser->pilot || !multi_pauser->pilot->callsign[0]) {
        return;
    }
    const int res = pause_res();
    gr_set_color(185, 185, 255);
    gr_printf(PAUSER_POS[res][0], PAUSER_POS[res][1], "%s", multi_pauser->pilot->callsign);
}

}  // namespace

void multi_pause_init()
{
    if (!game_is_multiplayer() || Screen_up) {
        return;
    }
    beam_pause_sounds();
    if (game_is_standalone()) {
        standalone_set_state_text(STANDALONE_TEXT_PAUSED_DO);
    } else {
        audio_stream_pause_all();
        multi_text_msg_reset();
        if (Saved_screen == -1 && gr_screen.gf_save_screen) {
            Saved_screen = gr_screen.gf_save_screen();
        }
        create_screen();
        chatbox_destroy();
        chatbox_open(CHATBOX_FLAGS);
    }
    // Set up on a standalone server too, so that its close resumes the beam
    // sounds paused above.
    Screen_up = 1;
    multi_clear_state_timers();
}

void multi_pause_frame()
{
    // A resume that came before the screen was entered (the pause and its
    // resume in one receive walk) leaves it at once: nobody is paused.
    if (!multi_paused) {
        multi_close_stacked_screens();
        return;
    }
    netgame.state = NETGAME_STATE_PAUSED;
    if (game_is_standalone()) {
        os_sleep(1);
        return;
    }

    // Without a saved picture this clears the screen.
    gr_screen.gf_restore_screen(Saved_screen);
    if (Background >= 0) {
        gr_screen.gf_set_bitmap(Background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }

    if (!popup_active()) {
        const int key = Window.process(chatbox_handle_input(-1)) & ~KEY_DEBUGGED_BIT;
        if (key == KEY_ESC || key == KEY_PAUSE) {
            multi_pause_request(0);
        }
    }
    check_buttons();

    draw_pauser();
    chatbox_draw();
    Window.draw();
    multi_common_render_voice_icon();
    if (!popup_active()) {
        gr_flip();
    }
}

void multi_pause_close(int free_picture)
{
    if (!Screen_up) {
        return;
    }
    if (game_is_standalone()) {
        standalone_set_state_text(STANDALONE_TEXT_PAUSED_CLOSE);
    } else {
        if (free_picture && Saved_screen != -1) {
            gr_screen.gf_free_screen(Saved_screen);
            Saved_screen = -1;
        }
        if (Background != -1) {
            bm_release(Background);
            Background = -1;
        }
        Window.destroy();
        game_flush_input();
        audio_stream_unpause_all();
    }
    beam_unpause_sounds();
    Unpause_time = now_seconds();
    multi_clear_state_timers();
    control_config_clear_used();
    key_flush();
    Screen_up = 0;
}

void multi_pause_request(int pause)
{
    // The server decides for itself; a client asks the server.
    if (multi_is_server()) {
        multi_pause_apply(local_net_player, pause);
    } else {
        send_pause_request(pause);
    }
}

void multi_pause_apply(net_player *pl, int pause)
{
    if (!pl || !multi_is_server()) {
        return;
    }
    pause = pause ? 1 : 0;
    if (pause == multi_paused || !pause_taken_in_current_state()) {
        return;
    }
    if (pause) {
        multi_pauser = pl;
        pause_locally();
    } else {
        if (!(pl->flags & NPF_HOST) && pl != multi_pauser) {
            return;
        }
        multi_pauser = nullptr;
        resume_locally();
    }
    send_status_to_all();
}

void multi_pause_remote_pause()
{
    if (multi_paused) {
        return;
    }
    pause_locally();
    if (multi_is_server()) {
        send_status_to_all();
    }
}

void multi_pause_remote_unpause()
{
    if (!multi_paused) {
        return;
    }
    resume_locally();
    if (multi_is_server()) {
        send_status_to_all();
    }
}

void multi_pause_reset()
{
    multi_paused = 0;
    multi_pauser = nullptr;
    Unpause_time = -1.0f;
}

int multi_pause_eat_keys()
{
    if (Unpause_time < 0.0f) {
        return 0;
    }
    const float since = now_seconds() - Unpause_time;
    // A clock that went back (a new level's) ends the eating too.
    if (std::isnan(since) || since < 0.0f || since >= EAT_KEYS_S) {
        Unpause_time = -1.0f;
        return 0;
    }
    control_config_clear_used();
    key_flush();
    return 1;
}
