// Real-time voice chat of multiplayer games (see multi_voice.h).

#include "network/multi_voice.h"
#include "network/multi_voice_internal.h"

#include "ai/ai.h"
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "io/key.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "network/multi_options.h"
#include "network/multi_packet.h"
#include "network/multimsgs.h"
#include "network/multiui.h"
#include "network/multiutil.h"
#include "network/optionsmulti.h"
#include "object/object.h"
#include "playerman/player.h"
#include "sound/rtvoice.h"
#include "sound/sound.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Carries push-to-talk voice in which one player at a time holds a token that the server grants,
// lets cool down and takes back. The capture callback fills chunks of the stream record,
// send_chunks sends them from the frame step, and the server checks the talker and relays them to
// his audience. A receiver collects chunks in the same record and plays them once no more have
// come for a while. That one record in Multi_voice serves both recording and reception, so it is
// emptied between talks. multi_voice_init must run before the frame step does anything.
multi_voice_state Multi_voice;

namespace {

const int MULTI_VOICE_TEST_MS = 3000;
const int MULTI_VOICE_TEST_PACKET_ROOM = 496;
const int MULTI_VOICE_TEST_PACKET_ROOM_IPX = 490;

const ubyte VOICE_PACKET = 0xD8;

// Longer than the 5000 ms of DEFAULT_RECORD_TIME_MS and renewed by arriving voice packets, so the
// token runs out only when its holder has gone quiet.
const int TOKEN_EXPIRY_MS = 7000;
// Counted from the last voice data. Until it has passed, late packets of the last holder are still
// accepted and nobody else gets the token.
const int COOL_DOWN_MS = 1000;
// Started again by each packet of a stream, so a talk plays only after 500 ms without a new one.
const int PLAY_DELAY_MS = 500;
const int RETRY_MS = 1000;
const int DEFAULT_QUALITY = 10;
const int DEFAULT_RECORD_TIME_MS = 5000;

// The netgame option flag that turns voice off for the whole game.
const int NETGAME_OPTION_NO_VOICE = 0x4;
// The player's local option flag: hear no voice.
const uint LOCAL_OPTION_NO_VOICE = 0x2;

// Modes 0 to 2 are filtered in route_packet: 0 is everyone, 1 the talker's team, 2 the other team.
// Mode 3 goes to a single player and adds the target's signature to the packet.
const int TARGET_MODE = 3;
const int NETWORK_PROTOCOL_SIX_BYTE = 2;
const int MUTE_LIST_ENTRY = 0x00;
const int MUTE_LIST_END = 0xFF;

// A reference, not a copy: assigning a fresh multi_voice_state to V resets Multi_voice itself.
multi_voice_state &V = Multi_voice;

// The pointer difference holds only while local_net_player points into net_players. Without a
// local player the result is -1, which must not be used as an index.
int local_index()
{
    return local_net_player ? (int)(local_net_player - net_players) : -1;
}

// The range is tested before the table is read, so -1 and other bad indexes simply count as not
// connected.
bool connected(int index)
{
    return index >= 0 && index < MAX_NET_PLAYERS && (net_players[index].flags & NPF_CONNECTED);
}

bool voice_off_in_netgame()
{
    return (netgame.options.flags & NETGAME_OPTION_NO_VOICE) != 0;
}

bool hears_no_voice(const net_player &np)
{
    return (np.local_options.flags & LOCAL_OPTION_NO_VOICE) != 0;
}

bool stamp_set(int stamp)
{
    return stamp != -1;
}

// An unset stamp (-1) never counts as passed, so a timer that was not started cannot fire.
bool stamp_passed(int stamp)
{
    return stamp != -1 && timestamp_passed(stamp);
}

int token_wait_ms()
{
    return netgame.options.voice_token_wait > 0 ? netgame.options.voice_token_wait : 0;
}

void reset_talker()
{
    V.have_token = 0;
    V.requested = 0;
    V.recording = 0;
    V.my_stream_id = 0;
    V.record_end = -1;
}

void reset_token_state()
{
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        // One bit for each net player, all set: everyone is heard. A cleared bit i means that the
        // player of index i is muted.
        V.hear_masks[i] = ~0;
        // Unset means that the player may be granted the token at once; a set stamp makes
        // request_token refuse him.
        V.token_wait[i] = -1;
    }
    V.local_mute_mask = ~0;
    V.next_stream_id = 0;
    V.last_owner = -1;
    V.stream.owner = -1;
    V.stream.expiry = -1;
    V.stream.play_handle = -1;
}

void free_chunk_buffers()
{
    for (ubyte *&buffer : V.stream.buffers) {
        buffer = (ubyte *)mem_free(buffer);
    }
}

// Sends a VOICE packet of one sub-type and an optional body (a client
// through its own entry, whose buffers go to the server).
void send_token_packet(net_player *to, int sub_type, const ubyte *body = nullptr, int body_length = 0)
{
    if (!to) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(VOICE_PACKET);
    w.put_ubyte((ubyte)sub_type);
    if (body && body_length > 0) {
        w.put_bytes(body, body_length);
    }
    // A packet that did not fit is dropped whole rather than sent cut short.
    if (!w.failed()) {
        multi_send_reliable(to, data, w.length());
    }
}

// Server: takes the token from its holder (expiry, a discarded stream).
void revoke_token()
{
    const int owner = V.stream.owner;
    if (owner < 0 || owner >= MAX_NET_PLAYERS) {
        return;
    }
    if (owner == local_index()) {
        V.have_token = 0;
    } else {
        send_token_packet(&net_players[owner], MULTI_VOICE_TOKEN_REVOKE);
    }
    // The wait keeps this player from getting the token straight back. The owner field is left to
    // the caller: free_stream frees the token, server_frame lets it cool down.
    V.token_wait[owner] = timestamp(token_wait_ms());
}

// Empties the stream record. The server takes the token from whoever holds
// it, except when the talker empties his own record to record into it.
void free_stream(bool keep_own_token = false)
{
    // Cancels a pending playback. The chunks are only marked absent; their buffers stay allocated
    // for the next talk.
    V.play_delay = -1;
    for (multi_voice_chunk &c : V.stream.chunks) {
        c.present = 0;
    }
    const bool own = V.stream.owner == local_index();
    // With keep_own_token the server's own player empties the record without losing the token he
    // was just granted; key_frame needs this before it starts to record.
    if (multi_is_server() && !(keep_own_token && own)) {
        revoke_token();
        V.stream.owner = -1;
        V.stream.expiry = -1;
    } else if (!multi_is_server()) {
        V.stream.owner = -1;
        V.stream.expiry = -1;
    }
    const int me = local_index();
    if (me >= 0) {
        // The local player's wait starts over with each emptied record, also when somebody else
        // was the talker.
        V.token_wait[me] = timestamp(token_wait_ms());
    }
}

void grant_token(int p)
{
    V.stream.owner = p;
    V.last_owner = p;
    V.stream.expiry = timestamp(TOKEN_EXPIRY_MS);
    // Each grant takes a new stream id, by which the packets of this talk are told from late ones
    // of an earlier talk.
    V.stream.stream_id = V.next_stream_id++;
    // No data yet. If the token is released before any arrives, server_frame frees it without the
    // cool-down.
    V.stream.last_data = -1;
    if (p == local_index()) {
        V.have_token = 1;
        V.my_stream_id = V.stream.stream_id;
    } else {
        const ubyte id = V.stream.stream_id;
        send_token_packet(&net_players[p], MULTI_VOICE_TOKEN_GRANT, &id, 1);
    }
}

void request_token(int p)
{
    if (voice_off_in_netgame() || !connected(p)) {
        return;
    }
    // A player still in his wait is turned down. The server's own player gets the retry stamp
    // directly, a client a DENY packet that sets the same stamp there.
    if (stamp_set(V.token_wait[p])) {
        if (p == local_index()) {
            V.retry = timestamp(RETRY_MS);
        } else {
            send_token_packet(&net_players[p], MULTI_VOICE_TOKEN_DENY);
        }
        return;
    }
    // A held or cooling token gives no answer at all.
    if (V.stream.owner == -1) {
        grant_token(p);
    }
}

// Called once the recording has ended, or on a client when a grant arrives after the key was let
// go. A client cannot change the token itself, so it asks the server, which does so only for the
// present holder.
void release_token()
{
    V.have_token = 0;
    if (multi_is_server()) {
        const int me = local_index();
        if (V.stream.owner == me) {
            V.stream.owner = MULTI_VOICE_COOLING;
        }
        if (me >= 0) {
            V.token_wait[me] = timestamp(token_wait_ms());
        }
    } else {
        send_token_packet(local_net_player, MULTI_VOICE_TOKEN_RELEASE);
    }
}

// The net player who flies the local player's current target, -1 none.
int target_player()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS) {
        return -1;
    }
    return multi_player_index_by_object(&obj_array[Player_ai->target_obj]);
}

// Server: sends a VOICE data or end packet of a talker to his audience.
void route_packet(const ubyte *data, int length, int sender, int mode, int addressee)
{
    if (!connected(sender)) {
        return;
    }
    const int me = local_index();
    // The single addressee is left out when he is the talker or the server's own player, who takes
    // the voice from the stream record instead of a packet.
    if (mode == TARGET_MODE) {
        if (addressee != sender && addressee != me && connected(addressee) &&
            !hears_no_voice(net_players[addressee])) {
            multi_send_unreliable(&net_players[addressee], data, length);
        }
        return;
    }
    // The mode may come straight from a packet, so an unknown one reaches nobody.
    if (mode < 0 || mode > 2) {
        return;
    }
    const int team = net_players[sender].team;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        net_player &np = net_players[i];
        if (i == sender || i == me || !connected(i) || (np.flags & NPF_SERVER)) {
            continue;
        }
        // For sender 3 the tested bit is 1 << 3 = 8; when it is cleared in the listener's mask, he
        // has muted that talker.
        if (!(V.hear_masks[i] & (1 << sender)) || hears_no_voice(np)) {
            continue;
        }
        // With a talker on team 0, mode 1 skips the players of team 1 and mode 2 those of team 0.
        if ((mode == 1 && np.team != team) || (mode == 2 && np.team == team)) {
            continue;
        }
        multi_send_unreliable(&np, data, length);
    }
}

// The start of a data or end packet: type, sub-type, mode and, for the
// target mode, the target's signature. False when mode 3 has no addressee.
bool put_voice_header(packet_writer &w, int sub_type, int mode, int *addressee)
{
    *addressee = -1;
    w.put_header(VOICE_PACKET);
    w.put_ubyte((ubyte)sub_type);
    w.put_ubyte((ubyte)mode);
    // The target travels as the net signature of his object, which the server turns back into a
    // player before relaying. On false the packet is half written and must not be sent.
    if (mode == TARGET_MODE) {
        *addressee = target_player();
        if (*addressee < 0 || net_players[*addressee].objnum < 0) {
            return false;
        }
        w.put_ushort(obj_array[net_players[*addressee].objnum].net_signature);
    }
    return true;
}

// The server routes directly; a client hands the packet to the server and the addressee argument
// goes unused, since the signature in the packet names him.
void deliver(const ubyte *data, int length, int mode, int addressee)
{
    if (multi_is_server()) {
        route_packet(data, length, local_index(), mode, addressee);
    } else {
        multi_send_unreliable(local_net_player, data, length);
    }
}

// Holds no voice data: send_chunks sends it in place of a chunk that is too big, and the receiver
// only renews its stamps, which puts off the playback.
void send_end()
{
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    int addressee = -1;
    if (!put_voice_header(w, MULTI_VOICE_END, V.target_mode, &addressee)) {
        return;
    }
    w.put_ubyte(V.my_stream_id);
    if (!w.failed()) {
        deliver(data, w.length(), V.target_mode, addressee);
    }
}

// Sends the chunks recorded since the last step.
void send_chunks()
{
    // The network core's second protocol carries 6-byte addresses.
    const int address_bytes = network_settings.protocol == NETWORK_PROTOCOL_SIX_BYTE ? 10 : 4;
    // Keeps back 16 bytes of MAX_PACKET_SIZE, or 18 in target mode; the longer addresses raise
    // these to 22 and 24.
    const int room = MAX_PACKET_SIZE - 2 - (V.target_mode == TARGET_MODE ? 12 : 10) - address_bytes;
    int i = V.next_chunk;
    // All chunks waiting go out in one step. A next_chunk of -1, set when a recording stops, sends
    // nothing.
    while (i >= 0 && i < V.chunks_recorded && i < MULTI_VOICE_MAX_CHUNKS) {
        const multi_voice_chunk &c = V.stream.chunks[i];
        if (c.compressed_size > room) {
            // Too big for a packet: neither it nor the next one goes.
            V.next_chunk = i + 2;
            send_end();
            i = V.next_chunk;
            continue;
        }
        ubyte data[MAX_PACKET_SIZE];
        packet_writer w(data, (int)sizeof(data));
        int addressee = -1;
        // Without a player to address, next_chunk stays where it is, so the same chunks are tried
        // again in the next frame.
        if (!put_voice_header(w, MULTI_VOICE_DATA, V.target_mode, &addressee)) {
            return;
        }
        w.put_short(local_net_player->player_id);
        w.put_ubyte(V.my_stream_id);
        w.put_ushort(c.decoded_size);
        // The chunk's place in the talk goes along because these packets are sent unreliably; the
        // receiver files by it and can play in order whatever the order of arrival.
        w.put_ubyte((ubyte)i);
        w.put_ushort(c.compressed_size);
        w.put_float((float)c.gain);
        w.put_bytes(V.stream.buffers[i], c.compressed_size);
        if (!w.failed()) {
            deliver(data, w.length(), V.target_mode, addressee);
        }
        V.next_chunk = ++i;
    }
}

// Plays the stream record (the talker's own recording or a received
// stream), framed by the start and end sounds, then empties it.
void play_stream(int talker)
{
    if (V.playback_ok && V.output) {
        // The start sound already lies at the front of the output. With 2000 bytes of it and two
        // chunks of 1000 each, the chunks go to 2000 and 3000 and the end sound to 4000.
        int position = V.prefix_length;
        for (int i = 0; i < MULTI_VOICE_MAX_CHUNKS; i++) {
            const multi_voice_chunk &c = V.stream.chunks[i];
            // A chunk that was lost on the way takes no room, so the talk gets shorter instead of
            // having a gap.
            if (!c.present || !V.stream.buffers[i]) {
                continue;
            }
            // Tested with the decoded size before anything is written; a later, smaller chunk may
            // still fit.
            if (position + c.decoded_size > MULTI_VOICE_OUTPUT_SIZE) {
                continue;
            }
            // A chunk the decoder refuses plays as silence.
            memset(V.output + position, 128, c.decoded_size);
            voice_decompress(V.stream.buffers[i], c.compressed_size, c.gain, V.output + position, c.decoded_size);
            position += c.decoded_size;
        }
        if (MULTI_VOICE_END_SOUND < Num_game_sounds) {
            const int slot = snd_load(&Snds[MULTI_VOICE_END_SOUND]);
            int size = 0;
            // The end sound is added only as a whole: position moves on only when the query, the
            // fit and the copy all succeed.
            if (slot >= 0 && snd_query_data_size(slot, &size) == 0 && size >= 1 &&
                position + size <= MULTI_VOICE_OUTPUT_SIZE &&
                snd_get_data(slot, V.output + position, MULTI_VOICE_OUTPUT_SIZE - position) == 0) {
                position += size;
            }
        }
        // The same playback buffer serves each talk, so an earlier one still sounding is stopped
        // before the buffer is filled again.
        voice_stop_buffer(V.stream.output_handle);
        if (connected(talker) && net_players[talker].pilot) {
            char line[256];
            snprintf(line, sizeof(line), XSTR("<%s is speaking>", 712), net_players[talker].pilot->callsign);
            multi_show_chat_line(line, talker, 0);
        }
        V.stream.play_handle = voice_play_buffer(V.stream.output_handle, V.output, position);
        V.stream.play_start = timestamp_now();
    }
    V.play_delay = -1;
    // Done even when nothing could be played, so that a machine without sound output also gets rid
    // of the stream and, on the server, of the token.
    free_stream();
}

// Ends a talk on key release, on the time limit or when the chunks are used up. The talker hears
// his own recording from the record it was captured into; only then is the token given back.
void stop_recording()
{
    V.recording = 0;
    V.next_chunk = -1;
    voice_stop_recording();
    play_stream(local_index());
    release_token();
}

// In a running mission the key comes from the message system, elsewhere it is the apostrophe
// without shift. In the options menu no talk can start, and one that runs ends there.
bool talk_key_held()
{
    const int state = gameseq_get_state();
    if (state == GS_STATE_OPTIONS_MENU) {
        return false;
    }
    if ((game_mode & GM_IN_MISSION) && state != GS_STATE_MULTI_PAUSED) {
        return multi_msg_voice_key_held();
    }
    return key_down_state[KEY_LAPOSTRO] && !key_down_state[KEY_LSHIFT] && !key_down_state[KEY_RSHIFT];
}

void key_frame()
{
    const bool held = talk_key_held();
    // A key press passes through requested, have_token and recording. The request is sent once for
    // each press: refused or unanswered, the player has to let go of the key before he can ask
    // again.
    if (!V.requested) {
        if (held && V.record_ok && !voice_off_in_netgame()) {
            V.requested = 1;
            if (multi_is_server()) {
                request_token(local_index());
            } else {
                send_token_packet(local_net_player, MULTI_VOICE_TOKEN_REQUEST);
            }
        }
    } else if (held && V.record_ok) {
        if (V.have_token) {
            if (!V.recording) {
                // Recording uses the record that also holds received voice, so chunks not yet
                // played are given up here.
                free_stream(true);
                // If the capture does not start, recording stays 0 and the next frame tries again
                // while the key is held.
                if (voice_start_recording(multi_voice_capture_callback) == 0) {
                    V.recording = 1;
                    V.record_end = timestamp(V.record_time_ms);
                    V.chunks_recorded = 0;
                    V.next_chunk = 0;
                    const int mode = (game_mode & GM_IN_MISSION) ? multi_msg_mode() : 0;
                    // Fixed for the whole recording. A mode outside 0 to 3, such as 5, becomes 0,
                    // as does a talk outside a mission.
                    V.target_mode = mode >= 0 && mode <= TARGET_MODE ? mode : 0;
                }
            } else if (stamp_passed(V.record_end)) {
                stop_recording();
            }
        }
    } else {
        V.requested = 0;
        if (V.recording) {
            stop_recording();
        }
    }
    // The refusal mark ends after its 1000 ms or as soon as the key is up, whichever comes first.
    if (stamp_set(V.retry) && (timestamp_passed(V.retry) || !held)) {
        V.retry = -1;
    }
}

void server_frame()
{
    if (V.stream.owner == MULTI_VOICE_COOLING) {
        // The token is free again 1000 ms after the last data, or at once when the holder never
        // sent any.
        if (V.stream.last_data == -1 || timestamp_elapsed_since(V.stream.last_data, COOL_DOWN_MS)) {
            V.stream.owner = -1;
        }
    } else if (V.stream.owner >= 0 && stamp_passed(V.stream.expiry)) {
        // The revoke reads the owner, so it must come before the field changes to cooling.
        revoke_token();
        V.stream.owner = MULTI_VOICE_COOLING;
        V.stream.expiry = -1;
    }
    // Besides a full reset, only this loop ends a wait; until it does, request_token goes on
    // refusing the player.
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        if (connected(i) && stamp_passed(V.token_wait[i])) {
            V.token_wait[i] = -1;
        }
    }
}

void check_playback()
{
    if (!stamp_passed(V.play_delay)) {
        return;
    }
    const int talker = multi_player_index_by_id(V.stream.sender_id);
    bool discard = talker < 0;
    if (multi_is_server()) {
        const int me = local_index();
        // The server stores each accepted stream for relaying, so its own player's mutes and voice
        // option are applied here. On a client the server has already filtered the packets.
        discard = discard || me < 0 || hears_no_voice(net_players[me]) || !(V.hear_masks[me] & (1 << talker));
    }
    if (discard) {
        V.play_delay = -1;
        free_stream();
        return;
    }
    play_stream(talker);
}

// Server: whether a data or end packet of this stream id from this sender
// belongs to the current talk (the holder's, or the last holder's while
// the token cools down).
bool from_talker(int sender, ubyte stream_id)
{
    if (sender < 0 || stream_id != V.stream.stream_id) {
        return false;
    }
    return V.stream.owner == sender || (V.stream.owner == MULTI_VOICE_COOLING && V.last_owner == sender);
}

// The packet's sender as a net-player index; on a client only the server
// counts.
int packet_sender(const packet_header_info *hinfo)
{
    const int sender = multi_player_index_by_id(hinfo->id);
    if (sender < 0) {
        return -1;
    }
    if (!multi_is_server() && (!netgame.server || &net_players[sender] != netgame.server)) {
        return -1;
    }
    return sender;
}

// The game's rule and this machine's own voice setting must both allow it. On the server a false
// also stops the relaying, because the handlers return before it.
bool receiving()
{
    return !voice_off_in_netgame() && network_settings.voice;
}

// Marks fresh data of the stream: its expiry, its last data, the quiet
// period before it plays.
void stream_touched(bool talker_known)
{
    V.stream.expiry = timestamp(TOKEN_EXPIRY_MS);
    V.stream.last_data = timestamp_now();
    // Without a known talker the playback timer is not started; check_playback would discard such
    // a stream anyway.
    if (talker_known) {
        V.play_delay = timestamp(PLAY_DELAY_MS);
    }
}

void process_data(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    r.get_ubyte();  // sub-type
    const int mode = r.get_ubyte();
    const ushort target = mode == TARGET_MODE ? r.get_ushort() : 0;
    // Remembered so that the server can overwrite the talker's id in the copy it relays.
    const int talker_offset = r.offset();
    short talker_id = r.get_short();
    const ubyte stream_id = r.get_ubyte();
    const ushort decoded = r.get_ushort();
    const int index = r.get_ubyte();
    const int compressed = r.get_ushort();
    // The limit is one above the room, so exactly MULTI_VOICE_CHUNK_ROOM bytes still pass. The
    // copy into the chunk buffer below relies on this check.
    r.check_index(compressed, MULTI_VOICE_CHUNK_ROOM + 1);
    const float gain = r.get_float();
    const int data_offset = r.offset();
    // Only steps over the data; it is copied from data_offset once the packet has been accepted.
    r.get_bytes(nullptr, compressed);
    // Comes before the first return, so that the packet's length is accounted for even when its
    // content is ignored.
    multi_packet_done(r, hinfo);
    if (r.failed() || !receiving()) {
        return;
    }

    const int sender = packet_sender(hinfo);
    if (sender < 0) {
        return;
    }
    const bool server = multi_is_server();
    if (server) {
        if (!from_talker(sender, stream_id)) {
            return;
        }
        talker_id = net_players[sender].player_id;
    }
    if (index >= MULTI_VOICE_MAX_CHUNKS) {
        // A chunk number out of range discards the whole stream, and on the server it also takes
        // the token from the talker.
        free_stream();
        return;
    }
    // A new id while a stream is still running means another talk: the old chunks go first, or two
    // talks would play mixed. This concerns clients, as from_talker has already required equal ids
    // on the server.
    if (stream_id != V.stream.stream_id && stamp_set(V.stream.expiry)) {
        free_stream();
    }
    V.stream.stream_id = stream_id;
    V.stream.sender_id = talker_id;
    multi_voice_chunk &c = V.stream.chunks[index];
    c.gain = gain;
    c.decoded_size = decoded;
    c.compressed_size = (ushort)compressed;
    c.present = 1;
    // Buffers exist only where playback works. A standalone server just marks the chunk and relays
    // the packet.
    if (V.playback_ok && V.stream.buffers[index]) {
        memcpy(V.stream.buffers[index], packet + data_offset, (size_t)compressed);
    }
    stream_touched(multi_player_index_by_id(talker_id) >= 0);

    if (server) {
        // The talker is the one who sent it, whatever the packet says.
        ubyte relay[MAX_PACKET_SIZE];
        const int length = hinfo->bytes_processed;
        if (length <= 0 || length > MAX_PACKET_SIZE) {
            return;
        }
        memcpy(relay, packet, (size_t)length);
        // Low byte first: an id of 0x0123 is written as 0x23, 0x01.
        relay[talker_offset] = (ubyte)(talker_id & 0xFF);
        relay[talker_offset + 1] = (ubyte)((talker_id >> 8) & 0xFF);
        const int addressee = mode == TARGET_MODE ? multi_player_index_by_object_netsig(target) : -1;
        if (mode != TARGET_MODE || addressee >= 0) {
            route_packet(relay, length, sender, mode, addressee);
        }
    }
}

void process_end(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    r.get_ubyte();  // sub-type
    const int mode = r.get_ubyte();
    const ushort target = mode == TARGET_MODE ? r.get_ushort() : 0;
    const ubyte stream_id = r.get_ubyte();
    multi_packet_done(r, hinfo);
    if (r.failed() || !receiving()) {
        return;
    }
    const int sender = packet_sender(hinfo);
    if (sender < 0) {
        return;
    }
    const bool server = multi_is_server();
    if (server && !from_talker(sender, stream_id)) {
        return;
    }
    if (stream_id != V.stream.stream_id && stamp_set(V.stream.expiry)) {
        free_stream();
    }
    V.stream.stream_id = stream_id;
    if (server) {
        V.stream.sender_id = net_players[sender].player_id;
    }
    stream_touched(true);
    if (server) {
        const int addressee = mode == TARGET_MODE ? multi_player_index_by_object_netsig(target) : -1;
        if (mode != TARGET_MODE || addressee >= 0) {
            // Relayed unchanged, as an end packet names no talker that would need correcting.
            route_packet(packet, hinfo->bytes_processed, sender, mode, addressee);
        }
    }
}

// The ids are collected first and applied only after a complete list, so a broken one leaves the
// old mask in force. A sender of -1, as on a client, just reads the packet through.
void process_mute_list(packet_reader &r, int sender)
{
    short ids[MAX_NET_PLAYERS];
    int count = 0;
    int marker = r.get_ubyte();
    while (!r.failed() && marker == MUTE_LIST_ENTRY) {
        const short id = r.get_short();
        if (!r.check_index(count, MAX_NET_PLAYERS)) {
            break;
        }
        ids[count++] = id;
        marker = r.get_ubyte();
    }
    if (!r.failed() && marker != MUTE_LIST_END) {
        // An index of 0 against a limit of 0 cannot pass, which marks the reader as failed.
        r.check_index(0, 0);
    }
    if (r.failed() || sender < 0) {
        return;
    }
    // The list replaces the earlier mutes instead of adding to them. If it names only player 2,
    // all bits but bit 2 end up set; ids of unknown players are skipped.
    V.hear_masks[sender] = ~0;
    for (int i = 0; i < count; i++) {
        const int muted = multi_player_index_by_id(ids[i]);
        if (muted >= 0) {
            V.hear_masks[sender] &= ~(1 << muted);
        }
    }
}

}  // namespace

void multi_voice_init()
{
    // A repeated call clears only the talk and token state; devices, buffers and settings stay, so
    // nothing is opened or allocated twice.
    if (V.initialised) {
        reset_talker();
        reset_token_state();
        return;
    }
    V = multi_voice_state();
    V.quality = DEFAULT_QUALITY;
    if (game_is_standalone()) {
        V.record_ok = 0;
        V.playback_ok = 0;
    } else {
        V.record_ok = voice_init_recording(DEFAULT_QUALITY) == 0;
        V.playback_ok = voice_init_playback() == 0;
    }
    voice_set_codec_quality(DEFAULT_QUALITY);
    V.record_time_ms = DEFAULT_RECORD_TIME_MS;
    // The server puts its defaults into the net game's options and sends them out, unless it is
    // standalone.
    if (game_is_multiplayer() && multi_is_server()) {
        netgame.options.voice_qos = (ubyte)DEFAULT_QUALITY;
        netgame.options.voice_record_time = DEFAULT_RECORD_TIME_MS;
        if (!game_is_standalone()) {
            multi_options_send_netgame();
        }
    }

    reset_talker();
    reset_token_state();
    V.next_chunk = -1;
    V.chunks_recorded = 0;

    if (V.playback_ok) {
        V.output = (ubyte *)mem_alloc(MULTI_VOICE_OUTPUT_SIZE);
        if (!V.output) {
            V.playback_ok = 0;
        }
    }
    // Loaded once to the front of the output, where it stays: play_stream writes behind
    // prefix_length. A missing or too large sound leaves that length at 0 and the talk starts
    // without it.
    if (V.playback_ok && MULTI_VOICE_START_SOUND < Num_game_sounds) {
        const int slot = snd_load(&Snds[MULTI_VOICE_START_SOUND]);
        int size = 0;
        if (slot >= 0 && snd_query_data_size(slot, &size) == 0 && size < MULTI_VOICE_OUTPUT_SIZE &&
            snd_get_data(slot, V.output, MULTI_VOICE_OUTPUT_SIZE) == 0) {
            V.prefix_length = size;
        }
    }

    V.stream.owner = -1;
    V.stream.expiry = -1;
    V.stream.play_handle = -1;
    V.stream.output_handle = -1;
    V.stream.last_data = -1;
    if (V.playback_ok) {
        V.stream.output_handle = voice_create_playback_buffer();
        bool ok = V.stream.output_handle >= 0;
        for (int i = 0; ok && i < MULTI_VOICE_MAX_CHUNKS; i++) {
            V.stream.buffers[i] = (ubyte *)mem_alloc(MULTI_VOICE_CHUNK_ROOM);
            ok = V.stream.buffers[i] != nullptr;
        }
        if (!ok) {
            free_chunk_buffers();
        }
    }

    V.record_time_ms = DEFAULT_RECORD_TIME_MS;
    V.retry = -1;
    V.play_delay = -1;
    V.initialised = 1;
}

void multi_voice_close()
{
    if (!V.initialised) {
        // Settings a console command changed go too.
        V = multi_voice_state();
        return;
    }
    V.output = (ubyte *)mem_free(V.output);
    free_chunk_buffers();
    if (V.stream.output_handle >= 0) {
        voice_free_playback_buffer(V.stream.output_handle);
    }
    voice_close_recording();
    voice_close_playback();
    // Last, because it forgets the buffers and handles released above.
    V = multi_voice_state();
}

void multi_voice_frame()
{
    if (!V.initialised || !local_net_player) {
        return;
    }
    // Reset before key_frame and check_playback, which may start a playback and set it again in
    // this same frame.
    V.stream.play_handle = -1;
    // Ahead of key_frame, which may end the recording and set next_chunk to -1; chunks captured
    // since the last frame would then no longer be sent.
    if (V.recording) {
        send_chunks();
    }
    if (!game_is_standalone()) {
        key_frame();
    }
    if (multi_is_server()) {
        server_frame();
    }
    check_playback();
}

// Only the sub-type is read here for data and end packets, whose handlers start over with a reader
// of their own. The other branches finish the packet themselves, and those that change the token
// check the sender's role first.
void multi_voice_process_packet(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    const int sub_type = r.get_ubyte();
    const bool server = multi_is_server();
    switch (sub_type) {
    case MULTI_VOICE_DATA:
        process_data(packet, hinfo);
        return;
    case MULTI_VOICE_END:
        process_end(packet, hinfo);
        return;
    case MULTI_VOICE_MUTE_LIST:
        process_mute_list(r, server ? multi_player_index_by_id(hinfo->id) : -1);
        multi_packet_done(r, hinfo);
        return;
    case MULTI_VOICE_TOKEN_GRANT: {
        const ubyte id = r.get_ubyte();
        multi_packet_done(r, hinfo);
        if (r.failed() || server || packet_sender(hinfo) < 0) {
            return;
        }
        V.my_stream_id = id;
        // The key may have been let go while the request was on its way; the token is then handed
        // back at once, so that it does not sit idle until it expires.
        if (V.requested) {
            V.have_token = 1;
        } else {
            release_token();
        }
        return;
    }
    case MULTI_VOICE_TOKEN_DENY:
    case MULTI_VOICE_TOKEN_REVOKE:
        multi_packet_done(r, hinfo);
        if (r.failed() || server || packet_sender(hinfo) < 0) {
            return;
        }
        if (sub_type == MULTI_VOICE_TOKEN_DENY) {
            V.retry = timestamp(RETRY_MS);
        } else {
            V.have_token = 0;
        }
        return;
    case MULTI_VOICE_TOKEN_RELEASE:
    case MULTI_VOICE_TOKEN_REQUEST: {
        multi_packet_done(r, hinfo);
        const int sender = multi_player_index_by_id(hinfo->id);
        // Token requests wait for multi_voice_init, which sets up the owner and the wait stamps
        // they are judged by.
        if (r.failed() || !server || sender < 0 || !V.initialised) {
            return;
        }
        if (sub_type == MULTI_VOICE_TOKEN_REQUEST) {
            request_token(sender);
        } else if (V.stream.owner == sender) {
            V.stream.owner = MULTI_VOICE_COOLING;
            V.token_wait[sender] = timestamp(token_wait_ms());
        }
        return;
    }
    default:
        r.check_index(0, 0);
        multi_packet_done(r, hinfo);
        return;
    }
}

void multi_voice_set_quality(int quality, int record_time_ms)
{
    if (quality == V.quality && record_time_ms == V.record_time_ms) {
        return;
    }
    const bool server = game_is_multiplayer() && multi_is_server();
    bool changed = false;
    // The two settings are judged separately: a quality of 12 with a time of 3000 changes only the
    // time. Values out of range leave the old ones.
    if (quality >= 1 && quality <= 10 && quality != V.quality) {
        V.quality = quality;
        voice_set_codec_quality(quality);
        if (server) {
            netgame.options.voice_qos = (ubyte)quality;
        }
        changed = true;
    }
    if (record_time_ms >= 1 && record_time_ms <= DEFAULT_RECORD_TIME_MS && record_time_ms != V.record_time_ms) {
        V.record_time_ms = record_time_ms;
        if (server) {
            netgame.options.voice_record_time = record_time_ms;
        }
        changed = true;
    }
    if (server && changed && !game_is_standalone()) {
        multi_options_send_netgame();
    }
}

void multi_voice_set_mute_mask(int mask)
{
    V.local_mute_mask = mask;
    const int me = local_index();
    if (me < 0) {
        return;
    }
    if (multi_is_server()) {
        V.hear_masks[me] = mask;
        return;
    }
    // Three bytes for each player and one for the end mark. Muting the ids 5 and 9 gives 00 05 00
    // 00 09 00 FF.
    ubyte body[MAX_NET_PLAYERS * 3 + 1];
    int length = 0;
    for (int i = 0; i < MAX_NET_PLAYERS; i++) {
        // Players are named by id, which the server looks up in its own table, so the bit
        // positions of the mask need not agree between machines.
        if (!(mask & (1 << i)) && connected(i)) {
            body[length++] = MUTE_LIST_ENTRY;
            body[length++] = (ubyte)(net_players[i].player_id & 0xFF);
            body[length++] = (ubyte)((net_players[i].player_id >> 8) & 0xFF);
        }
    }
    body[length++] = MUTE_LIST_END;
    send_token_packet(local_net_player, MULTI_VOICE_MUTE_LIST, body, length);
}

int multi_voice_status()
{
    if (!V.initialised) {
        return 0;
    }
    // The order sets the priority: a refusal (1) hides a recording (2), which hides a playback
    // (3).
    if (stamp_set(V.retry)) {
        return 1;
    }
    if (V.recording) {
        return 2;
    }
    if (V.stream.play_handle != -1) {
        return 3;
    }
    return 0;
}

void multi_voice_capture_callback()
{
    // The chunk that arrives with the record full is not fetched; the talk ends as if the key had
    // been released.
    if (V.chunks_recorded >= MULTI_VOICE_MAX_RECORDED) {
        stop_recording();
        V.record_end = -1;
        return;
    }
    ubyte *data = nullptr;
    int size = 0;
    int decoded = 0;
    double gain = 0.0;
    voice_get_data(&data, &size, &decoded, &gain);
    // The count is also the next free slot. A dropped chunk does not raise it, so the next capture
    // uses the same slot.
    const int i = V.chunks_recorded;
    // A chunk that does not fit its buffer or its 16-bit sizes is dropped.
    if (!data || size <= 0 || size > MULTI_VOICE_CHUNK_ROOM || decoded <= 0 || decoded > 0xFFFF ||
        !V.stream.buffers[i] || !local_net_player) {
        return;
    }
    memcpy(V.stream.buffers[i], data, (size_t)size);
    V.stream.sender_id = local_net_player->player_id;
    multi_voice_chunk &c = V.stream.chunks[i];
    c.present = 1;
    c.decoded_size = (ushort)decoded;
    c.compressed_size = (ushort)size;
    c.gain = gain;
    // Raised only after the data and sizes are in place, since send_chunks takes everything below
    // this count as ready.
    V.chunks_recorded++;
}

void multi_voice_quality_command()
{
    if (console_scan_token() != CONSOLE_ARG_WORD || strcmp(console_arg_text_as_typed, "qos") != 0) {
        return;
    }
    if (console_scan_token() != CONSOLE_ARG_WORD) {
        return;
    }
    char *end = nullptr;
    const long value = strtol(console_arg_text_as_typed, &end, 10);
    // The whole word has to be a number from 1 to 10: "5x", "0" and "11" are ignored without a
    // message.
    if (end == console_arg_text_as_typed || *end != '\0' || value < 1 || value > 10) {
        return;
    }
    if (!game_is_multiplayer() || !multi_is_server()) {
        return;
    }
    multi_voice_set_quality((int)value, V.record_time_ms);
    console_printf("Quality of sound : %d\n", (int)value);
}

int multi_voice_mute_mask()
{
    // Before the setup it reports that everyone is heard.
    return V.initialised ? V.local_mute_mask : ~0;
}

int multi_voice_record_ok()
{
    return V.initialised && V.record_ok ? 1 : 0;
}

void multi_voice_test_start()
{
    if (V.test_running) {
        return;
    }
    // Test and talk share the sound devices, so whatever plays or records is stopped first.
    voice_stop_playback();
    voice_stop_recording();
    V.test_overflow = 0;
    V.test_end = timestamp(MULTI_VOICE_TEST_MS);
    V.test_running = voice_start_recording(multi_voice_test_capture_callback) == 0 ? 1 : 0;
}

void multi_voice_test_stop()
{
    V.test_running = 0;
    V.test_end = -1;
    V.test_overflow = 0;
    voice_stop_recording();
}

int multi_voice_test_running()
{
    return V.test_running;
}

void multi_voice_test_check_timeout()
{
    // The capture callback checks the time too, but only when a chunk arrives; this ends the test
    // even if the device delivers none.
    if (V.test_running && timestamp_passed(V.test_end)) {
        multi_voice_test_stop();
    }
}

int multi_voice_get_output_buffer()
{
    return V.initialised ? V.stream.output_handle : -1;
}

int multi_voice_test_overflow()
{
    return V.test_overflow;
}

void multi_voice_test_capture_callback()
{
    // A chunk may still come in after the test was stopped; it only stops the capture again.
    if (!V.test_running) {
        voice_stop_recording();
        return;
    }
    if (timestamp_passed(V.test_end)) {
        multi_voice_test_stop();
        return;
    }
    ubyte *data = nullptr;
    ubyte *raw = nullptr;
    int size = 0;
    int decoded = 0;
    int raw_size = 0;
    double gain = 0.0;
    voice_get_data(&data, &size, &decoded, &gain, &raw, &raw_size);
    // The largest data a voice packet carries beside its header.
    const int room = network_settings.protocol == 2 ? MULTI_VOICE_TEST_PACKET_ROOM_IPX : MULTI_VOICE_TEST_PACKET_ROOM;
    // Tells about the latest chunk only: with a room of 496, a size of 496 gives 0 and 497 gives
    // 1. The chunk goes on to the options screen either way.
    V.test_overflow = size > room ? 1 : 0;
    options_multi_voice_chunk(raw, raw_size, data, size, decoded, gain);
}
