// Small services of the multiplayer core that the rest of the game calls:
// the "multi" and "tqospew" console commands, the connection speed, the
// waiting text of the tracker steps, where a text line is shown, the ping
// gauge's switch, the support-ship notice and broadcast rules, arriving and
// player ships, and the standalone server's own ship.

#include "network/chatbox.h"
#include "network/multi.h"
#include "network/multi_internal.h"
#include "network/multi_options.h"
#include "network/multi_pause.h"
#include "network/multi_validate.h"
#include "network/multi_voice.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/stand_server.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "observer/observer.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ship/shipfx.h"

#include <cstring>
#include <strings.h>

// Short entry points check the game's mode or the machine's role and then hand the work on to the
// console, screen, chat or object code. The console commands take their arguments through globals
// filled by the last token read, so a token is used or copied before the next read. The mission
// services walk the used-object list in place. The standalone setup at the end fills the player
// globals in steps, and a failed step leaves the later ones undone.
int oo_sort_enabled = 1;

// ---------------------------------------------------------------------------
// Console commands.

static bool multi_local_is_host()
{
    // With no local player the null test comes first and the answer is false, so the host-only
    // commands do nothing.
    return local_net_player && (local_net_player->flags & NPF_HOST);
}

// The token just read (of that kind) as typed, a quoted one without its
// quotes; empty for none.
static void console_token_text(int kind, char out[CONSOLE_TOKEN_MAX + 1])
{
    // The text is capped at CONSOLE_TOKEN_MAX characters, so the terminator always fits in the
    // caller's array.
    out[0] = '\0';
    if (kind == CONSOLE_ARG_NONE) {
        return;
    }
    const char *typed = console_arg_text_as_typed;
    size_t n = strnlen(typed, CONSOLE_TOKEN_MAX);
    // A typed "Al B" with its quotes is 6 characters: the start moves on by one and the count
    // drops to 4, leaving Al B. The test for 2 keeps a lone quote from giving a negative count.
    if (kind == CONSOLE_ARG_QUOTED && n >= 2) {
        typed++;
        n -= 2;
    }
    memcpy(out, typed, n);
    out[n] = '\0';
}

// "multi kick <callsign>": nothing typed gives an empty callsign, which the
// kick refuses.
static void multi_console_kick()
{
    char callsign[CONSOLE_TOKEN_MAX + 1];
    // The scan is an argument, so it has finished before the helper runs, and the shared text
    // already holds the callsign rather than the word kick.
    console_token_text(console_scan_token(), callsign);
    multi_kick_by_callsign(callsign);
}

// The first word picks the action, matched with its case; an unknown word does nothing and prints
// nothing. Outside the processing pass the command returns before it reads any token.
CONSOLE_COMMAND(multi, "changes multiplayer settings")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_WORD);
    const char *word = console_arg_text_as_typed;

    if (strcmp(word, "kick") == 0) {
        multi_console_kick();
    } else if (strcmp(word, "voice") == 0) {
        multi_voice_quality_command();
    } else if (strcmp(word, "respawn_chump") == 0) {
        if (multi_local_is_host()) {
            // The respawn limit is kept both in the netgame and in its options, so both are set
            // together. From here only the server sends the game update.
            netgame.respawn = 9999;
            netgame.options.respawn = 9999;
            if (multi_is_server()) {
                send_game_update(nullptr);
            }
        }
    } else if (strcmp(word, "ss_leaders") == 0) {
        if (multi_local_is_host()) {
            netgame.options.flags |= MSO_FLAG_SS_LEADERS;
            multi_options_send_netgame();
        }
    } else if (strcmp(word, "make_players") == 0) {
        // Nothing: kept so that the word is known.
    } else if (strcmp(word, "oo") == 0) {
        // The next token is read and dropped; the command only prints a fixed list of flag values
        // and changes no setting.
        console_scan_token();
        console_printf("Interesting flags\nPos : %d\nVelocity : %d\nDesired vel : %d\nOrient : %d\nRotvel : "
                       "%d\nDesired rotvel %d\n",
                       1, 128, 256, 2, 512, 1024);
    } else if (strcmp(word, "oo_sort") == 0) {
        oo_sort_enabled = !oo_sort_enabled;
        console_printf(oo_sort_enabled ? "Network object sorting ENABLED\n" : "Network object sorting DISABLED\n");
    }
}

CONSOLE_COMMAND(tqospew, "spew TQO 32 bit checksums for all visible mission files")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_INT);
    // Copied out before the filename is read, so the second read cannot disturb it.
    const int max_files = console_arg_int;
    console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_QUOTED);
    char filename[CONSOLE_TOKEN_MAX + 1];
    // The filename may come quoted or bare, so the type of the token just read decides whether the
    // helper strips quotes.
    console_token_text(console_arg_type & CONSOLE_ARG_QUOTED ? CONSOLE_ARG_QUOTED : CONSOLE_ARG_WORD, filename);
    multi_spew_mission_crcs(max_files, filename);
}

// ---------------------------------------------------------------------------
// Settings and screens.

int multi_get_connection_speed()
{
    // The position in this table is the returned speed, 0 for Slow up to 4 for Fast, so the order
    // matters. Case is ignored: "cable" gives 3. A missing setting reads as Fast, while a text not
    // in the table gives -1.
    static const char *const speeds[] = {"Slow", "56K", "ISDN", "Cable", "Fast"};
    const char *text = settings_read_string("Default", "ConnectionSpeed", "Fast");
    if (!text) {
        return -1;
    }
    for (int i = 0; i < (int)(sizeof(speeds) / sizeof(speeds[0])); i++) {
        if (strcasecmp(text, speeds[i]) == 0) {
            return i;
        }
    }
    return -1;
}

// Without the over-screen mode there is no background bitmap and no chat box, so the screen is
// cleared before the text is drawn.
void multi_draw_please_wait_text(const char *text)
{
    multi_draw_please_wait_screen(text, false);
}

// Draws and flips one complete frame itself, from back to front: background, chat box, wait
// bitmap, text. The sound is requested before the renderer test, so it does not depend on there
// being something to draw on.
void multi_draw_please_wait_screen(const char *text, bool over_screen)
{
    static const char *const names[2] = {"PleaseWait", "2_PleaseWait"};
    static const int positions[2][2] = {{152, 217}, {247, 346}};
    const int res = gr_screen.res == GR_1024 ? 1 : 0;

    gamesnd_play_interface_sound(9);
    // Nothing to draw on before a renderer fills the screen's operations.
    if (!gr_screen.gf_flip) {
        return;
    }
    const int bitmap = bm_load(names[res]);
    const int background = over_screen ? multi_screen_background() : -1;
    int bw = 0, bh = 0;
    if (background >= 0) {
        bm_get_info(background, &bw, &bh);
    }
    // A background that does not match the screen's unscaled size would leave old pixels around
    // it, so the screen is cleared first; an exact match covers everything and needs no clear.
    if (background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (background >= 0) {
        gr_screen.gf_set_bitmap(background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    if (over_screen) {
        chatbox_draw();
    }
    if (bitmap >= 0) {
        gr_screen.gf_set_bitmap(bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(positions[res][0], positions[res][1], true);
    }
    gr_set_color(105, 105, 105);
    gr_set_font(1);
    if (text) {
        int w = 0, h = 0;
        gr_get_string_size(&w, &h, text);
        // Centred by halving the space left over: a text 200 wide on a screen 1024 wide starts at
        // 412.
        gr_screen.gf_string((gr_screen.max_w_unscaled - w) / 2, (gr_screen.max_h_unscaled - h) / 2, text, true);
    }
    gr_set_font(0);
    gr_flip();
    // Balances the load above. The background was not loaded here, so it is not released here.
    if (bitmap >= 0) {
        bm_release(bitmap);
    }
}

// The standalone test comes first, so that machine uses its own chat list even during a mission.
// In an unpaused mission the line goes to the message display, and while paused or outside a
// mission to the chat box. Mode 0 passes -1 as the sender to the message display, while the chat
// box gets sender and mode unchanged.
void multi_show_chat_line(const char *text, int from_player, int mode)
{
    if (!text) {
        return;
    }
    if (game_is_standalone()) {
        standalone_add_chat_text(text, from_player);
    } else if ((game_mode & GM_IN_MISSION) && !multi_paused) {
        // A line without its sender's name shows the text alone.
        multi_msg_show_incoming(text, mode ? from_player : -1);
    } else {
        chatbox_add_line(text, from_player, mode);
    }
}

int multi_show_ping_gauge()
{
    return 1;
}

// ---------------------------------------------------------------------------
// Mission services.

void multi_server_send_support_update(object *support, object *requester, int value)
{
    if (game_is_multiplayer() && multi_is_server()) {
        // The send call takes the requester first, the reverse of this function's order. Both are
        // object pointers, so the compiler would not notice a swap.
        send_support_ship_update(requester, support, value);
    }
}

int multi_builtin_message_for_all(int builtin_type)
{
    // These five types give 1 and every other type gives 0, so a new message type stays out until
    // it is added here.
    switch (builtin_type) {
    case MESSAGE_ARRIVE_ENEMY:
    case MESSAGE_BETA_ARRIVED:
    case MESSAGE_GAMMA_ARRIVED:
    case MESSAGE_HELP:
    case MESSAGE_BACKUP:
        return 1;
    default:
        return 0;
    }
}

void multi_process_arriving_ships(float frametime)
{
    // The warp-in reads the game clock.
    (void)frametime;
    for (object *o = obj_used_list.next; o != &obj_used_list;) {
        // The step may free objects (its effect's own); the walk keeps the
        // next one first.
        object *next = o->next;
        // The instance is checked against the ship table before it is used as an index; the flag
        // test relies on that order.
        if (o->type == OBJ_SHIP && o->instance >= 0 && o->instance < MAX_SHIPS &&
            (Ships[o->instance].flags & SHIP_ARRIVING)) {
            shipfx_warp_in_step(o);
        }
        o = next;
    }
}

void multi_release_player_ships()
{
    for (object *o = obj_used_list.next; o != &obj_used_list; o = o->next) {
        if (o->type == OBJ_SHIP && (o->flags & OBJ_FLAG_PLAYER_SHIP)) {
            // Both changes go through one call, so a ship gives up its player flag and is marked
            // as a possible player ship in the same step.
            obj_set_flags(o, (o->flags & ~OBJ_FLAG_PLAYER_SHIP) | OBJ_FLAG_COULD_BE_PLAYER);
        }
    }
}

// Makes two objects: an observer that becomes the player object, and a ship that becomes the
// player ship. If the observer fails, no global is touched; if the ship fails, the player object
// and the player's object number already point to the observer.
void multi_create_standalone_ship()
{
    const vec3d origin = {0.0f, 0.0f, 0.0f};
    const int observer = observer_create(&vmd_identity_matrix, &origin);
    if (observer < 0) {
        return;
    }
    object *obs = &obj_array[observer];
    player_obj = obs;
    // The observer gives up the player-ship flag here, and the ship created below receives it.
    obj_set_flags(obs, obs->flags & ~(OBJ_FLAG_COLLIDES | OBJ_FLAG_PLAYER_SHIP));
    if (Player) {
        Player->objnum = observer;
    }

    parse_object *pobj = &Standalone_parse_object;
    // Its hull, shields and AI class are its class's.
    if (pobj->ship_class >= 0 && pobj->ship_class < Num_ship_classes) {
        const ship_class_info *sip = &Ship_classes[pobj->ship_class];
        pobj->max_hull = sip->max_hull_strength;
        pobj->max_shield = sip->max_shield_strength;
        pobj->ai_class = sip->ai_class;
    }
    const int objnum = parse_object_create(pobj);
    if (objnum < 0) {
        return;
    }
    object *objp = &obj_array[objnum];
    obj_set_flags(objp, objp->flags | OBJ_FLAG_PLAYER_SHIP);
    objp->net_signature = STANDALONE_SHIP_SIG;
    Player_ship = &Ships[objp->instance];
    Player_ship->flags |= SHIP_HIDDEN_FROM_SENSORS;
    strcpy(Player_ship->ship_name, "Standalone Ship");
    // A ship without an AI slot has a negative index, and the player AI pointer then stays as it
    // was.
    if (Player_ship->ai_index >= 0) {
        Player_ai = &Ai_info[Player_ship->ai_index];
    }
}
