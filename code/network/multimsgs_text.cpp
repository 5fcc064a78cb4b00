// Text messages between players: the four message keys and the HUD's
// one-line entry, CHAT_TEXT with its audiences and the server's relay, and
// the squad order texts (SQUAD_MESSAGE_TEXT) a human sees when another
// player orders the ship he flies.
//
// Who said a line is never taken on trust: the server names the originator
// after the header's sender whatever the packet says, and a client takes
// relayed lines only from its server. Received texts are copied into
// bounded fields and shown as "%s" arguments, never as formats.

#include "network/multimsgs.h"

#include "network/multi.h"
#include "network/multi_packet.h"
#include "network/multiutil.h"

#include "ai/ai.h"
#include "controlconfig/controlsconfig.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "hud/hudmessage.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "model/model.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// After the header come the originator's id, the message type and a mode byte, then an addressee
// id or a name expression for the two modes that need one, and last the text. multi_send_chat_text
// writes this layout and multi_process_chat_text reads it, so the two must change together.
const ubyte CHAT_TEXT = 0xC3;
const ubyte SQUAD_MESSAGE_TEXT = 0xCB;

// Rooms of the received name and text, terminator included.
const int CHAT_FIELD_ROOM = 256;
// Characters the entry takes.
const int MULTI_MSG_MAX_TYPED = 75;
// A key held this long talks instead of typing.
const int MULTI_MSG_VOICE_HOLD_MS = 325;
// After the entry closes, keys are swallowed this long.
const int MULTI_MSG_REENABLE_MS = 350;
// The game sound of a chat line.
const int MULTI_MSG_SOUND = 64;

const char *const Multi_msg_kick_word = "kick";

// The entry moves through four states. Idle has mode -1. A pressed key sets mode and key_stamp.
// Releasing it before the stamp sets typing, while a later release goes back to idle. Closing
// starts the guard, and mode stays -1 until the guard is over.
struct multi_msg_state {
    int mode = -1;         // MULTI_MSG_ mode, -1 none
    int typing = 0;        // the entry is open
    int key_down = 0;      // the mode's key was reported this frame
    int key_stamp = -1;    // when a held key talks, -1 none
    int reenable_stamp = -1;  // end of the guard after a close, -1 none
    // Kept terminated at every step, since its length is measured anew for each key.
    char text[CHAT_FIELD_ROOM] = {};
};

multi_msg_state Multi_msg;

// Gives an empty string instead of null for a bad index or a player without a pilot, so the result
// can go straight into a "%s" or a comparison.
const char *callsign_of(int index)
{
    if (index < 0 || index >= MAX_NET_PLAYERS || !net_players[index].pilot) {
        return "";
    }
    return net_players[index].pilot->callsign;
}

// The range is tested before the flags, so the -1 of a failed lookup may be passed in.
bool connected_index(int index)
{
    return index >= 0 && index < MAX_NET_PLAYERS && (net_players[index].flags & NPF_CONNECTED);
}

void play_chat_sound()
{
    if (Snds && MULTI_MSG_SOUND < Num_game_sounds) {
        snd_play(&Snds[MULTI_MSG_SOUND]);
    }
}

// The guard after a close: set and not yet reached.
bool reenable_running()
{
    if (Multi_msg.reenable_stamp == -1) {
        return false;
    }
    // Further off than the guard lasts: the clock went back (a new level's),
    // and the guard of the old one is over.
    if (timestamp_passed(Multi_msg.reenable_stamp) ||
        timestamp_until(Multi_msg.reenable_stamp) > MULTI_MSG_REENABLE_MS) {
        // A stamp of 60350 set at 60000 would lie about 60350 ms ahead once the clock restarts
        // near 0. That is far over 350, so the guard is dropped instead of swallowing keys for a
        // minute.
        Multi_msg.reenable_stamp = -1;
        return false;
    }
    return true;
}

// Starts the guard even when no entry was open. The text and mode are lost here, so whoever wants
// to send them must do so first.
void close_entry()
{
    Multi_msg.typing = 0;
    Multi_msg.mode = -1;
    Multi_msg.key_down = 0;
    Multi_msg.key_stamp = -1;
    Multi_msg.reenable_stamp = timestamp(MULTI_MSG_REENABLE_MS);
    Multi_msg.text[0] = '\0';
}

// Enter or Escape: the keys typed must not fire controls afterwards.
void close_typed_entry()
{
    close_entry();
    control_config_clear_used();
    key_flush();
}

// Whether the text is a kick command ("kick", in any case, a colon and a
// name), with the name copied into name: from the colon, its leading white
// space dropped, to a newline.
bool kick_command_name(const char *text, char *name, int room)
{
    // Only the first colon counts, so a name may itself contain one.
    const char *colon = std::strchr(text, ':');
    if (!colon) {
        return false;
    }
    const size_t word = (size_t)(colon - text);
    // The length test demands the colon right after the word: "Kick: Bob" has 4 characters before
    // it and passes, while "kick : Bob" has 5 and goes out as ordinary chat.
    if (word != std::strlen(Multi_msg_kick_word) || strncasecmp(text, Multi_msg_kick_word, word) != 0) {
        return false;
    }
    const char *p = colon + 1;
    // The cast matters because isspace is undefined for negative values, which a plain char above
    // 127 can have.
    while (*p && std::isspace((unsigned char)*p)) {
        p++;
    }
    int n = 0;
    while (p[n] && p[n] != '\n' && n < room - 1) {
        n++;
    }
    std::memcpy(name, p, (size_t)n);
    name[n] = '\0';
    // A bare "kick:" yields an empty name and is no command. Trailing spaces of a name are kept
    // and take part in the lookup.
    return n > 0;
}

// The sender sees his own line at once.
void show_own_line(const char *text)
{
    play_chat_sound();
    // Reads local_net_player without a test, so the caller must have checked it. Only a server
    // that is not the host is shown under the server label.
    if (multi_is_server() && !(local_net_player->flags & NPF_HOST)) {
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s %s", XSTR("<SERVER>", 698), text);
    } else {
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s: %s", callsign_of((int)(local_net_player - net_players)),
                                text);
    }
}

// Handles the finished line in a fixed order: nothing for an empty one, then the kick command,
// then chat to the audience of the current mode. It reads Multi_msg, so it has to run before the
// entry is closed.
void send_typed_text()
{
    if (!local_net_player || !Multi_msg.text[0]) {
        return;
    }
    char name[CHAT_FIELD_ROOM];
    if (kick_command_name(Multi_msg.text, name, (int)sizeof(name))) {
        const int index = multi_player_index_by_callsign(name);
        if (index >= 0) {
            multi_kick_player_reason(index, 1, 0);
        }
        // A kick command never goes out as chat, not even when no player has that callsign.
        return;
    }
    if (Multi_msg.mode == MULTI_MSG_TARGET) {
        // The addressee is whatever is targeted when Enter is pressed, not when the message key
        // was. If that object is no player's, the line is dropped and the sender sees no echo.
        const int target = Player_ai ? Player_ai->target_obj : -1;
        const int index =
            target >= 0 && target < MAX_OBJECTS ? multi_player_index_by_object(&obj_array[target]) : -1;
        if (index < 0) {
            return;
        }
        multi_send_chat_text(local_net_player, Multi_msg.text, MULTI_MSG_TARGET, &net_players[index]);
    } else {
        multi_send_chat_text(local_net_player, Multi_msg.text, Multi_msg.mode);
    }
    // Neither the direct send nor the server's relay returns a line to its originator, so this is
    // the one place where he gets to see it.
    show_own_line(Multi_msg.text);
}

// Mode 4: the callsign in lower case begins with the name as given (a name
// with capitals never matches); an empty name matches nobody.
bool callsign_matches(const char *callsign, const char *name)
{
    if (!callsign || !name || !name[0]) {
        return false;
    }
    // For example "al" matches the callsign "Alpha" but "Al" does not. A name longer than the
    // callsign fails at the callsign's terminator, before anything past it is read.
    for (int i = 0; name[i]; i++) {
        if (!callsign[i] || std::tolower((unsigned char)callsign[i]) != (unsigned char)name[i]) {
            return false;
        }
    }
    return true;
}

// Whether a player of index hears a line from originator in this audience.
bool in_audience(int index, int originator, int mode, int addressee, const char *name)
{
    // Both index and originator must be valid entries, as they are used on net_players unchecked.
    // An addressee of -1 matches nobody, because index is never negative here.
    switch (mode) {
    case MULTI_MSG_ALL:
        return true;
    case MULTI_MSG_FRIENDLY:
        return net_players[index].team == net_players[originator].team;
    case MULTI_MSG_HOSTILE:
        return net_players[index].team != net_players[originator].team;
    case MULTI_MSG_TARGET:
        return index == addressee;
    case MULTI_MSG_EXPR:
        return callsign_matches(callsign_of(index), name);
    default:
        return false;
    }
}

void show_chat(const char *text, int originator, int msg_type)
{
    // A HUD line is shown without its originator. Any other type, including a number this code
    // does not know, goes to the chat display, with the flag set only for the chat type.
    if (msg_type == MULTI_MSG_TYPE_HUD) {
        hud_message_printf("%s", text);
    } else {
        multi_show_chat_line(text, originator, msg_type == MULTI_MSG_TYPE_CHAT ? 1 : 0);
    }
}

// The subsystem type names of the order texts, by model subsystem type.
const char *subsystem_type_name(int type)
{
    // The type may come from a byte in a packet, so an unlisted value must still give a printable
    // name.
    switch (type) {
    case SUBSYSTEM_ENGINE:
        return XSTR("Engine", -1);
    case SUBSYSTEM_TURRET:
        return XSTR("Turret", -1);
    case SUBSYSTEM_RADAR:
        return XSTR("Radar", -1);
    case SUBSYSTEM_NAVIGATION:
        return XSTR("Navigation", -1);
    case SUBSYSTEM_COMMUNICATION:
        return XSTR("Communication", -1);
    case SUBSYSTEM_WEAPONS:
        return XSTR("Weapons", -1);
    case SUBSYSTEM_SENSORS:
        return XSTR("Sensors", -1);
    case SUBSYSTEM_SOLAR:
        return XSTR("Solar Array", -1);
    default:
        return XSTR("Unknown", -1);
    }
}

// The ordered ship's humans: every connected player other than the orderer
// (and other than a server that is not the host) who flies the ship.
int relay_order_to_flyers(int shipnum, int order, const ai_info *ordering_aip, int orderer)
{
    // These defaults stay when there is no ordering AI, target or subsystem. The -1 is sent as
    // 255.
    ushort target_sig = 0;
    int subsys_type = -1;
    if (ordering_aip) {
        const int t = ordering_aip->target_obj;
        if (t >= 0 && t < MAX_OBJECTS && obj_array[t].type != OBJ_NONE) {
            target_sig = obj_array[t].net_signature;
        }
        if (ordering_aip->target_subsys && ordering_aip->target_subsys->system_info) {
            subsys_type = ordering_aip->target_subsys->system_info->type;
        }
    }
    // Becomes 1 as soon as one human flies the ship, and is what the public senders return to
    // their caller.
    int relayed = 0;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        const net_player &np = net_players[i];
        if (i == orderer || !(np.flags & NPF_CONNECTED) || multi_is_standalone_entry(np) ||
            multi_player_ship_index(i) != shipnum) {
            continue;
        }
        relayed = 1;
        // The local player gets the text directly, the others by packet. Both ways end in
        // multi_squad_msg_show.
        if (&net_players[i] == local_net_player) {
            multi_squad_msg_show(orderer, order, target_sig, subsys_type);
        } else {
            multi_send_squad_message_text(&net_players[i], orderer, order, target_sig, subsys_type);
        }
    }
    return relayed;
}

// A negative number stands for the local player. One beyond the table, or a missing local player,
// gives -1, which makes the callers relay nothing.
int orderer_index(int net_player)
{
    if (net_player >= 0) {
        return net_player < MAX_NET_PLAYERS ? net_player : -1;
    }
    return local_net_player ? (int)(local_net_player - net_players) : -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Message keys and the entry.

void multi_msg_level_init()
{
    // Replacing the whole state also ends a running guard, whereas multi_text_msg_reset starts
    // one.
    Multi_msg = multi_msg_state();
}

// Has to be called in every frame the key is held, because multi_msg_frame clears key_down and
// takes its absence in the next frame for a release.
void multi_msg_key_down(int group)
{
    if (group < MULTI_MSG_ALL || group > MULTI_MSG_TARGET) {
        return;
    }
    if (reenable_running() || (Player && (Player->flags & PLAYER_FLAG_MSG_MENU))) {
        return;
    }
    // The first key claims the mode, and other message keys are ignored until it is free again.
    // The stamp is set only here, so holding the key does not push it back.
    if (Multi_msg.mode == -1) {
        Multi_msg.mode = group;
        Multi_msg.key_down = 1;
        Multi_msg.key_stamp = timestamp(MULTI_MSG_VOICE_HOLD_MS);
    } else if (Multi_msg.mode == group && !Multi_msg.typing) {
        Multi_msg.key_down = 1;
    }
}

// With a press at 1000 the stamp is 1325. From then on a held key counts as voice, while a release
// at 1200 opens the entry. The typing test is needed because key_stamp stays set, and passes,
// while the entry is open.
bool multi_msg_voice_key_held()
{
    return Multi_msg.mode != -1 && Multi_msg.key_stamp != -1 && timestamp_passed(Multi_msg.key_stamp) &&
           Multi_msg.key_down && !Multi_msg.typing;
}

// Also set while a key is merely held, so it does not tell whether the entry is open.
int multi_msg_mode()
{
    return Multi_msg.mode;
}

int multi_msg_typing()
{
    return Multi_msg.typing;
}

// Must run once a frame, after the message keys were reported, since it uses up key_down.
void multi_msg_frame()
{
    if (Multi_msg.reenable_stamp != -1 && timestamp_passed(Multi_msg.reenable_stamp)) {
        Multi_msg.reenable_stamp = -1;
        // Nothing else is pending here: while a guard stamp is set, mode is -1 and key_down is 0.
        return;
    }
    if (Multi_msg.mode != -1 && !Multi_msg.key_down && !Multi_msg.typing && Multi_msg.key_stamp != -1) {
        if (timestamp_passed(Multi_msg.key_stamp)) {
            // Held for voice: released now.
            Multi_msg.mode = -1;
            Multi_msg.key_stamp = -1;
        } else {
            // Released before the stamp passed, so the press was a tap and opens the entry in the
            // mode already stored.
            Multi_msg.typing = 1;
            Multi_msg.text[0] = '\0';
        }
    }
    Multi_msg.key_down = 0;
}

// Returns 1 when the key is used up and must not reach the controls, 0 when the entry has no
// interest in it.
int multi_msg_handle_key(int key)
{
    if (reenable_running()) {
        return 1;
    }
    if (!Multi_msg.typing) {
        return 0;
    }
    switch (key) {
    case KEY_SHIFTED_BIT | KEY_LCTRL:
    case KEY_SHIFTED_BIT | KEY_LSHIFT:
    case KEY_SHIFTED_BIT | KEY_RSHIFT:
    case KEY_SHIFTED_BIT | KEY_LALT:
    case KEY_SHIFTED_BIT | KEY_RCTRL:
    case KEY_SHIFTED_BIT | KEY_RALT:
        return 1;
    case KEY_ESC:
        close_typed_entry();
        return 1;
    case KEY_ENTER:
        // Sending comes first, as closing wipes both the text and the mode it needs.
        send_typed_text();
        close_typed_entry();
        return 1;
    case KEY_BACKSP: {
        const size_t n = std::strlen(Multi_msg.text);
        if (n > 0) {
            Multi_msg.text[n - 1] = '\0';
        }
        return 1;
    }
    default:
        break;
    }
    const size_t n = std::strlen(Multi_msg.text);
    const int ch = key_to_ascii(key);
    // A key that types nothing adds nothing.
    if (n < (size_t)MULTI_MSG_MAX_TYPED && ch >= 32 && ch < 127) {
        // At most 75 characters are typed, so the terminator lands at index 75 at the latest, well
        // within the 256 bytes.
        Multi_msg.text[n] = (char)ch;
        Multi_msg.text[n + 1] = '\0';
    }
    // Keys that add nothing are still consumed, so an open entry keeps them from firing controls.
    return 1;
}

// The buffer must hold at least CHAT_FIELD_ROOM bytes, the size the formatting below relies on. It
// is emptied even when no entry is open and 0 is returned.
int multi_text_msg_draw_prompt(char *buffer)
{
    if (!buffer) {
        return 0;
    }
    buffer[0] = '\0';
    if (!Multi_msg.typing) {
        return 0;
    }
    const char *prompt;
    switch (Multi_msg.mode) {
    case MULTI_MSG_FRIENDLY:
        prompt = XSTR("FRIENDLY : ", -1);
        break;
    case MULTI_MSG_HOSTILE:
        prompt = XSTR("HOSTILE : ", -1);
        break;
    case MULTI_MSG_TARGET:
        prompt = XSTR("TARGET : ", -1);
        break;
    default:
        prompt = XSTR("ALL : ", -1);
        break;
    }
    // The precisions limit the result to 64 + 75 + 1 = 140 characters and a terminator.
    std::snprintf(buffer, CHAT_FIELD_ROOM, "%.64s%.75s_", prompt, Multi_msg.text);
    return 1;
}

// Discards an unsent line and starts the guard, but unlike Enter or Escape leaves the key queue
// and used controls alone.
void multi_text_msg_reset()
{
    close_entry();
}

// ---------------------------------------------------------------------------
// CHAT_TEXT.

void multi_send_chat_text(net_player *from, const char *text, int mode, net_player *to, const char *name,
                          int msg_type)
{
    // The from player is the one named as originator. On a server he may be someone else than the
    // local player, which is how the relay in multi_process_chat_text uses this function.
    if (!from || !text || !local_net_player || mode < MULTI_MSG_ALL || mode > MULTI_MSG_EXPR) {
        return;
    }
    if (mode == MULTI_MSG_TARGET && !to) {
        return;
    }
    // The receiver's fields keep 255 characters.
    char line[CHAT_FIELD_ROOM];
    std::snprintf(line, sizeof(line), "%s", text);
    char expr[CHAT_FIELD_ROOM];
    // A missing name becomes an empty one, which matches no callsign.
    std::snprintf(expr, sizeof(expr), "%s", name ? name : "");

    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(CHAT_TEXT);
    // Players travel as ids, which each receiver looks up in its own table; an index is never
    // sent.
    w.put_short(from->player_id);
    w.put_int(msg_type);
    w.put_ubyte((ubyte)mode);
    if (mode == MULTI_MSG_TARGET) {
        w.put_short(to->player_id);
    } else if (mode == MULTI_MSG_EXPR) {
        w.put_string(expr);
    }
    w.put_string(line);
    if (w.failed()) {
        return;
    }

    if (!multi_is_server()) {
        // A client does not choose the receivers. It passes the line on once and the server works
        // out the audience.
        multi_send_reliable(local_net_player, data, w.length());
        return;
    }
    const int originator = (int)(from - net_players);
    const int addressee = to ? (int)(to - net_players) : -1;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_player &np = net_players[i];
        // The local player is left out because showing the line on this machine is up to the
        // caller. The originator is left out so that a relay does not echo his line to him.
        if (!(np.flags & NPF_CONNECTED) || &np == local_net_player || &np == from || multi_is_standalone_entry(np)) {
            continue;
        }
        // The range test has to come first, since in_audience uses originator as an index.
        if (originator >= 0 && originator < MAX_NET_PLAYERS && in_audience(i, originator, mode, addressee, expr)) {
            multi_send_reliable(&np, data, w.length());
        }
    }
}

// Reads the whole packet before acting on it. The server then relays the line and shows it if it
// belongs to the audience itself, while a client just shows it.
void multi_process_chat_text(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    // Used only on a client. On the server the header's sender takes its place.
    const short field_id = r.get_short();
    const int msg_type = r.get_int();
    const int mode = r.get_ubyte();
    short addressee_id = -1;
    char name[CHAT_FIELD_ROOM] = {};
    if (mode == MULTI_MSG_TARGET) {
        addressee_id = r.get_short();
    } else if (mode == MULTI_MSG_EXPR) {
        r.get_string(name, (int)sizeof(name));
    }
    char text[CHAT_FIELD_ROOM] = {};
    r.get_string(text, (int)sizeof(text));
    multi_packet_done(r, hinfo);
    if (r.failed() || !local_net_player || mode > MULTI_MSG_EXPR) {
        return;
    }

    const int sender = multi_player_index_by_id(hinfo->id);
    if (sender < 0) {
        return;
    }
    int originator;
    if (multi_is_server()) {
        // A client speaks for itself only.
        originator = sender;
    } else {
        if (!(net_players[sender].flags & NPF_SERVER)) {
            return;
        }
        // The server passes on lines of other players, so here the id inside the packet tells who
        // spoke. A line from a player not in the table is dropped.
        originator = multi_player_index_by_id(field_id);
        if (originator < 0) {
            return;
        }
    }

    if (multi_is_server()) {
        int addressee = -1;
        if (mode == MULTI_MSG_TARGET) {
            addressee = multi_player_index_by_id(addressee_id);
            if (addressee < 0) {
                // The addressee may have left meanwhile; the line is then dropped, not widened to
                // others.
                return;
            }
        }
        const int self = (int)(local_net_player - net_players);
        // A standalone server shows every line it relays, whatever the audience.
        const bool hears = game_is_standalone() || in_audience(self, originator, mode, addressee, name);
        if (mode == MULTI_MSG_TARGET) {
            // A line meant for the server's own player has no one else to go to, so it is only
            // shown here.
            if (addressee != self) {
                multi_send_chat_text(&net_players[originator], text, MULTI_MSG_TARGET, &net_players[addressee],
                                     nullptr, msg_type);
            }
        } else {
            multi_send_chat_text(&net_players[originator], text, mode, nullptr, name, msg_type);
        }
        if (!hears) {
            return;
        }
    }
    show_chat(text, originator, msg_type);
}

void multi_msg_show_incoming(const char *text, int from_player)
{
    if (!text) {
        return;
    }
    // Played for every line, including those without a sender.
    play_chat_sound();
    if (!connected_index(from_player)) {
        // A line of the game's own, or one shown without its sender.
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s", text);
        return;
    }
    const net_player &np = net_players[from_player];
    // A server that is also the host is a player with a callsign, so only a server that is not the
    // host gets the label.
    if (!(np.flags & NPF_SERVER) || (np.flags & NPF_HOST)) {
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s: %s", callsign_of(from_player), text);
    } else {
        hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s %s", XSTR("<SERVER>", 698), text);
    }
}

// ---------------------------------------------------------------------------
// Squad order texts.

int multi_squad_msg_send_ship(int shipnum, int order, const ai_info *ordering_aip, int net_player)
{
    // The result tells whether any human other than the orderer flies the ship; bad ship or player
    // numbers also give 0.
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return 0;
    }
    const int orderer = orderer_index(net_player);
    if (orderer < 0) {
        return 0;
    }
    return relay_order_to_flyers(shipnum, order, ordering_aip, orderer);
}

int multi_squad_msg_send_wing(int wingnum, int order, const ai_info *ordering_aip, int net_player)
{
    // Both limits apply: the size of the table and the number of wings in use.
    if (wingnum < 0 || wingnum >= MAX_WINGS || wingnum >= Num_wings) {
        return 0;
    }
    const int orderer = orderer_index(net_player);
    if (orderer < 0) {
        return 0;
    }
    const wing_record &w = Wings[wingnum];
    int relayed = 0;
    for (int i = 0; i < w.present_count && i < MAX_SHIPS_PER_WING; i++) {
        if (w.ships[i] >= 0) {
            // The call must be made for each ship, so its result is merged with |= and not tested
            // in a way that could skip later ships.
            relayed |= relay_order_to_flyers(w.ships[i], order, ordering_aip, orderer);
        }
    }
    return relayed;
}

void multi_send_squad_message_text(net_player *to, int orderer, int order, ushort target_sig, int subsys_type)
{
    if (!to || !connected_index(orderer)) {
        return;
    }
    // The fields after the header take 4 + 2 + 2 + 1 = 9 bytes. A new field has to fit in here
    // too, or the writer fails and nothing is sent.
    ubyte data[16];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(SQUAD_MESSAGE_TEXT);
    w.put_int(order);
    w.put_short(net_players[orderer].player_id);
    w.put_ushort(target_sig);
    // The byte cannot hold -1, so 255 means no subsystem.
    w.put_ubyte(subsys_type < 0 ? 255 : (ubyte)subsys_type);
    if (!w.failed()) {
        multi_send_reliable(to, data, w.length());
    }
}

void multi_process_squad_message_text(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int order = r.get_int();
    const short orderer_id = r.get_short();
    const ushort target_sig = r.get_ushort();
    const int subsys_type = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed()) {
        return;
    }
    const int orderer = multi_player_index_by_id(orderer_id);
    if (orderer < 0) {
        return;
    }
    // A player gives his own orders; only the server speaks for another.
    const int sender = multi_player_index_by_id(hinfo->id);
    // Accepts either the orderer's own packet or one from a server speaking for him.
    if (sender < 0 || (sender != orderer && !(net_players[sender].flags & NPF_SERVER))) {
        return;
    }
    multi_squad_msg_show(orderer, order, target_sig, subsys_type);
}

void multi_squad_msg_show(int orderer, int order, ushort target_sig, int subsys_type)
{
    const object *target = multi_object_by_netsig(target_sig);
    // Anything but a ship with a valid instance leaves the name null, which drops the orders that
    // need one.
    const ship *target_ship = target && target->type == OBJ_SHIP && target->instance >= 0 &&
                                      target->instance < MAX_SHIPS
                                  ? &Ships[target->instance]
                                  : nullptr;
    const char *ship_name = target_ship ? target_ship->ship_name : nullptr;
    char order_text[256];
    // Orders are compared as whole values, so a combination of several bits shows nothing.
    switch (order) {
    case 0x1:
    case 0x2:
    case 0x4:
    case 0x8:
    case 0x10: {
        if (!ship_name) {
            return;
        }
        // Each text is itself the format and takes exactly one string, the ship's name; a
        // translation must keep that single %s.
        const char *format = order == 0x1   ? XSTR("Attack %s", 700)
                             : order == 0x2 ? XSTR("Disable %s", 701)
                             : order == 0x4 ? XSTR("Disarm %s", 704)
                             : order == 0x8 ? XSTR("Protect %s", 702)
                                            : XSTR("Ignore %s", 703);
        std::snprintf(order_text, sizeof(order_text), format, ship_name);
        break;
    }
    case 0x20:
        std::snprintf(order_text, sizeof(order_text), "%s", XSTR("Form on my wing", 706));
        break;
    case 0x40:
        std::snprintf(order_text, sizeof(order_text), "%s", XSTR("Cover me", 707));
        break;
    case 0x80:
        std::snprintf(order_text, sizeof(order_text), "%s", XSTR("Engage enemy!", 708));
        break;
    case 0x8000:
        // Both values for no subsystem must be caught: -1 arrives from a direct call on this
        // machine, 255 from a packet.
        if (!ship_name || subsys_type <= SUBSYSTEM_NONE || subsys_type == 255) {
            return;
        }
        // The subsystem comes first and the ship second, an order that translations of this text
        // have to keep.
        std::snprintf(order_text, sizeof(order_text), XSTR("Disable subsystem %s on %s", 705),
                      subsystem_type_name(subsys_type), ship_name);
        break;
    default:
        return;
    }
    char prefix[64];
    // Cut to 63 characters. An orderer without a pilot gives an empty name between the brackets.
    std::snprintf(prefix, sizeof(prefix), XSTR("ORDER FROM <%s> : ", 699), callsign_of(orderer));
    hud_message_printf_from(HUD_SOURCE_NETPLAYER, "%s%s", prefix, order_text);
}
