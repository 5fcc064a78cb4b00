// Leaving and ending a netgame: every way out goes through
// multi_request_quit. A client leaves at once (or at its next network step
// when told to by the server or the core); a server tells its clients,
// waits up to QUIT_WAIT_SECONDS for them to disconnect and then tears the
// game down. The reason travels to the popup that explains it.

#include "network/multi_endgame.h"

#include "network/multi.h"
#include "network/multi_pause.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"
#include "network/tsnet_reliable.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "popup/popup.h"
#include "popup/popupdead.h"

#include <cstdio>
#include <cstring>

namespace {

// How long a server waits for its clients to disconnect: real time, so
// time compression neither stretches nor shortens it.
const float QUIT_WAIT_SECONDS = 5.0f;

struct quit_state {
    int busy = 0;          // multi_request_quit is running
    int quit_pending = 0;  // a client has decided to leave
    int end_pending = 0;   // a server has told its clients the game ends
    float wait_timer = -1.0f;
    int reason = -1;
    int kind = -1;
    int error = -1;
    int in_wait = 0;       // multi_wait_clients_disconnect is running
};

quit_state Quit;

bool multi_in_debriefing()
{
    const int state = gameseq_get_state();
    return state == GS_STATE_DEBRIEF || state == GS_STATE_MULTI_DOGFIGHT_DEBRIEF;
}

// Whether a connected net player other than this machine remains.
bool multi_other_player_connected()
{
    for (const net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player) {
            return true;
        }
    }
    return false;
}

// The player's own ship stops steering: its inputs cleared and applied.
void multi_quit_stop_controls()
{
    if (!Player) {
        return;
    }
    Player->controls = flight_controls();
    if (player_obj && player_obj->type == OBJ_SHIP) {
        physics_read_flying_controls(&player_obj->orient, &player_obj->phys_info, &Player->controls, flFrametime,
                                     nullptr);
    }
}

// The player's own decision to leave, after its prompt: 1 leaving, 0 not.
int multi_quit_own_decision(int prompt)
{
    const bool server = multi_is_server();
    if (server ? Quit.end_pending : Quit.quit_pending) {
        return 0;
    }
    const bool host = (local_net_player->flags & NPF_HOST) != 0;
    if ((prompt == 1 || prompt == 3) && host) {
        const int choice = popup(0, 2, XSTR("&Cancel", 504), XSTR("&Ok", 503), "%s",
                                 XSTR("Warning - quitting will end the game for all players!", 647));
        if (choice != 1) {
            return 0;
        }
    } else if (prompt == 2 || prompt == 3) {
        const int choice =
            popup(0, 2, XSTR("&No", 506), XSTR("&Yes", 505), "%s", XSTR("Are you sure you want to quit?", 648));
        if (choice != 1) {
            return 0;
        }
    }
    if (server) {
        send_quit_with_reason(2, -1);
        Quit.end_pending = 1;
        Quit.wait_timer = QUIT_WAIT_SECONDS;
    } else {
        multi_quit_finish();
    }
    return 1;
}

void multi_quit_store(int reason, int kind, int error)
{
    Quit.reason = reason;
    Quit.kind = kind;
    Quit.error = error;
}

// A reason from the server or the core: 1 leaving, 0 staying (in the
// debriefing).
int multi_quit_for_reason(int reason, int kind, int error)
{
    const bool server = multi_is_server();
    if (server && !Quit.end_pending) {
        if (multi_in_debriefing() && !game_is_standalone()) {
            multi_debrief_game_ended();
            multi_show_chat_line(XSTR("<Team captains have left>", 649), 0, 0);
            Quit.busy = 0;
            send_quit_with_reason(reason, kind);
            return 0;
        }
        send_quit_with_reason(reason, kind);
        multi_quit_store(reason, kind, error);
        Quit.end_pending = 1;
        Quit.wait_timer = QUIT_WAIT_SECONDS;
        return 1;
    }
    if (Quit.quit_pending) {
        return 1;
    }
    // A client in the debriefing stays there with its connection closed. A
    // server whose end is already pending keeps its network step: clearing
    // it would stop the very wait that ends the game.
    if (!server && multi_in_debriefing()) {
        multi_debrief_game_ended();
        multi_show_chat_line(XSTR("<The server has ended the game>", 650), 0, 0);
        if (local_net_player->reliable_socket > 0) {
            nw_CloseSocket(local_net_player->reliable_socket);
        }
        local_net_player->reliable_socket = -1;
        local_net_player->flags &= ~NPF_NETWORKING;
        return 0;
    }
    multi_quit_store(reason, kind, error);
    Quit.quit_pending = 1;
    return 1;
}

struct quit_text {
    int code;
    const char *text;
    int id;
};

const quit_text Quit_reason_texts[] = {
    {1, "You have been kicked", 651},
    {2, "The server has left the game", 652},
    {3, "Your mission file has been rejected by the server", 653},
    {4, "The game has ended while you were ingame joining", 654},
    {5, "You have waited too long to select a ship", 655},
    {6, "You were kicked because mission file xfer failed", 998},
    {7, "You were kicked because you do not have the builtin mission", 999},
    {8, "You were kicked because you were ingame joining a game that has ended", 1000},
};

const quit_text Quit_kind_texts[] = {
    {1, "Contact with server has been lost", 656},
    {2, "Failed to connect to server on reliable socket", 657},
    {3, "Failed to load mission file properly", 658},
    {4, "Unable to create ingame join player ship", 659},
    {5, "Recevied bogus packet data while ingame joining", 660},
    {6, "Server transfer failed (obsolete)", 661},
    {7, "Server encountered errors trying to assign players to ships", 662},
    {8, "Host has left the game, aborting...", 663},
    {9, "There was an error receiving the mission file!", 665},
    {10,
     "The player wings Alpha, Beta, Gamma, and Zeta must have only 1 wave.  One of these wings currently has more "
     "than 1 wave.",
     987},
    {11, "All players from team 1 have left the game", 1466},
    {12, "All players from team 2 have left the game", 1467},
    {13, "Team captain(s) have left the game, aborting...", 664},
};

template <size_t N>
const char *quit_text_of(const quit_text (&table)[N], int code)
{
    for (const quit_text &t : table) {
        if (t.code == code) {
            return XSTR(t.text, t.id);
        }
    }
    return "";
}

// The popup text of a reason or kind, with the error number in front.
void multi_quit_reason_text(char *out, int room, int reason, int kind, int error)
{
    if (!out || room <= 0) {
        return;
    }
    out[0] = '\0';
    int used = 0;
    if (error != -1) {
        used = std::snprintf(out, (size_t)room, "WSAERROR : %d\n\n", error);
        if (used < 0 || used >= room) {
            return;
        }
    }
    const char *text = reason != -1 ? quit_text_of(Quit_reason_texts, reason)
                                    : quit_text_of(Quit_kind_texts, kind);
    if (reason == 7) {
        std::snprintf(out + used, (size_t)(room - used), "%s %s", text, Current_mission_filename);
    } else {
        std::snprintf(out + used, (size_t)(room - used), "%s", text);
    }
}

}  // namespace

int multi_request_quit(int prompt, int reason, int kind, int error)
{
    if (Quit.busy) {
        return 0;
    }
    if (!local_net_player || !(local_net_player->flags & NPF_CONNECTED)) {
        return 1;
    }
    Quit.busy = 1;
    if (game_is_in_mission()) {
        multi_quit_stop_controls();
    }
    int result;
    if (reason == -1 && kind == -1) {
        result = multi_quit_own_decision(prompt);
    } else {
        result = multi_quit_for_reason(reason, kind, error);
    }
    Quit.busy = 0;
    return result;
}

int multi_quit_pending()
{
    return (Quit.quit_pending || Quit.end_pending) ? 1 : 0;
}

void multi_quit_state_reset()
{
    Quit = quit_state();
}

int multi_wait_clients_poll()
{
    if (Quit.wait_timer > 0.0f) {
        Quit.wait_timer -= flRealframetime;
        if (Quit.wait_timer <= 0.0f) {
            return 1;
        }
    }
    return multi_other_player_connected() ? 0 : 1;
}

void multi_wait_clients_disconnect()
{
    if (Quit.in_wait || !local_net_player) {
        return;
    }
    Quit.in_wait = 1;

    const uint flags = local_net_player->flags;
    if ((flags & NPF_WARPING_OUT) && game_is_in_mission() &&
        (netgame.state == NETGAME_STATE_DEBRIEF || netgame.state == NETGAME_STATE_ENDGAME)) {
        if (popupdead_is_active() || (flags & (NPF_OBSERVER | NPF_RESPAWNING))) {
            multi_close_stacked_screens();
            gameseq_post_event(GS_EVENT_DEBRIEF);
            multi_text_msg_reset();
        }
    }

    if (multi_is_server() && Quit.end_pending && !popup_active()) {
        if (Quit.wait_timer > 0.0f) {
            Quit.wait_timer -= flRealframetime;
        }
        if (Quit.wait_timer > 0.0f && multi_other_player_connected()) {
            if (game_is_standalone()) {
                // No window to wait in: whole frames run until the clients
                // are gone or the time is up.
                do {
                    game_set_frametime(-1);
                    game_state_background_frame(gameseq_get_state(), 0);
                } while (!multi_wait_clients_poll());
            } else {
                popup_till_condition(multi_wait_clients_poll, XSTR("&Cancel", 645), "%s",
                                     XSTR("Waiting for clients to disconnect", 646));
            }
        }
        multi_quit_finish();
    } else if (!multi_is_server() && Quit.quit_pending && !popup_active()) {
        multi_quit_finish();
    }

    Quit.in_wait = 0;
}

void multi_quit_finish()
{
    if (!local_net_player) {
        return;
    }
    const bool server = multi_is_server();
    const bool standalone = game_is_standalone();

    send_player_left(-1, 255, nullptr);
    multi_flush_send_buffers();

    if (!standalone) {
        local_net_player->flags &= ~(NPF_CONNECTED | NPF_NETWORKING);
    }
    if (server && Player && Player->objnum >= 0 && Player->objnum < MAX_OBJECTS &&
        obj_array[Player->objnum].type == OBJ_SHIP) {
        object *objp = &obj_array[Player->objnum];
        obj_set_flags(objp, (objp->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
    }
    for (net_player &np : net_players) {
        if (np.reliable_socket > 0) {
            nw_CloseSocket(np.reliable_socket);
        }
        np.reliable_socket = -1;
    }
    if (server) {
        for (net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && &np != local_net_player) {
                multi_remove_player(&np, -1);
            }
        }
    }
    if (gameseq_get_state() == GS_STATE_MULTI_PAUSED) {
        gameseq_pop_state();
    }
    if (standalone) {
        standalone_reset();
    } else {
        if (Player) {
            Player->flags |= PLAYER_FLAG_IS_MULTI;
        }
        gameseq_post_event(GS_EVENT_MULTI_JOIN_GAME);
        if (Quit.reason != -1 || Quit.kind != -1) {
            multi_quit_reason_popup(Quit.reason, Quit.kind, Quit.error);
        }
    }
    multi_common_unload_palette();
}

void multi_quit_reason_popup(int reason, int kind, int error)
{
    if (popup_active()) {
        popup_kill_any_active();
        return;
    }
    char text[512];
    multi_quit_reason_text(text, (int)sizeof(text), reason, kind, error);
    const int flags = error != -1 ? (POPUP_AFFIRMATIVE_ICON | POPUP_TITLE_RED) : POPUP_AFFIRMATIVE_ICON;
    popup(flags, 1, XSTR("&Ok", 503), "%s", text);
}

