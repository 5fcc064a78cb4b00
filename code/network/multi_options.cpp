/*
 * Gathers a machine's network settings from built-in defaults, the command line, the stored
 * settings and "multi.cfg", and carries option changes between machines in packet 0x28. The byte
 * after the packet's type selects one of four bodies: the whole netgame options, a player's own
 * options, the game's name and mode, or the choice of mission or campaign. Senders write a body
 * field by field and the handler reads it back in the same order, so both sides must change
 * together. The handler reads a body completely and checks the sender's right before it changes
 * the shared netgame record. A standalone server also relays accepted netgame options to the other
 * players.
 */
#include "network/multi_options.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/gamemode.h"
#include "mission/missioncampaign.h"
#include "mission/missionparse.h"
#include "network/multi_log.h"
#include "network/multi_packet.h"
#include "network/multi_team.h"
#include "network/multi_voice.h"
#include "network/multimsgs.h"
#include "network/stand_server.h"
#include "osapi/osregistry.h"
#include "playerman/player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Zeroed and refilled by multi_options_read_config, so a value set earlier does not outlive that
// call.
network_options network_settings;

// Puts the options back to their defaults but keeps the skill level already chosen: a record with
// skill level 3 still has 3 afterwards. The level has to be saved before the memset wipes it.
void multi_options_set_netgame_defaults(multi_server_options *options)
{
    if (!options) {
        return;
    }
    // The record travels whole: its unused bytes must not carry whatever the
    // memory held.
    const ubyte skill = options->skill_level;
    std::memset(static_cast<void *>(options), 0, sizeof(*options));
    // The defaults come from the type's own initialisers. They are copied member by member because
    // assigning the whole object could also copy its padding bytes over the zeroed ones.
    const multi_server_options defaults;
    options->squad_set = defaults.squad_set;
    options->endgame_set = defaults.endgame_set;
    options->flags = defaults.flags;
    options->respawn = defaults.respawn;
    options->max_observers = defaults.max_observers;
    options->skill_level = skill;
    options->voice_qos = defaults.voice_qos;
    options->voice_token_wait = defaults.voice_token_wait;
    options->voice_record_time = defaults.voice_record_time;
    options->mission_time_limit = defaults.mission_time_limit;
    options->kill_limit = defaults.kill_limit;
}

// Expects room for two ints. multi_options_fill_local later takes element 0 as the player's option
// flags and element 1 as the object update level.
void multi_options_set_local_defaults(int *local_options)
{
    if (!local_options) {
        return;
    }
    // Without a socket layer reporting a slow connection the update level is
    // the ordinary one.
    local_options[0] = 5;
    local_options[1] = 2;
}

namespace {

// The longest line of "multi.cfg" read (the rest of a longer line is read
// as lines of its own, which name no key).
const int MULTI_CFG_LINE_LEN = 512;

// Copies the value into a field, cut to the field's size.
template <size_t N>
void multi_options_copy(char (&field)[N], const char *value)
{
    // N is deduced from the array, so a plain pointer does not compile here. The result is
    // terminated even when the value is cut.
    std::snprintf(field, N, "%s", value);
}

// One "multi.cfg" line: its key (case-insensitive) and the trimmed rest.
void multi_options_apply_line(char *line)
{
    // The line is split in place, and key and value point into the caller's buffer. From "  +name
    // My Server " followed by a line end come the key "+name" and the value "My Server": blanks
    // inside the value stay, those around it go. A key standing alone gets an empty value.
    const char *blanks = " \t\r\n";
    char *key = line + std::strspn(line, blanks);
    if (!*key) {
        return;
    }
    char *value = key + std::strcspn(key, blanks);
    if (*value) {
        *value++ = '\0';
        value += std::strspn(value, blanks);
    }
    size_t len = std::strlen(value);
    while (len > 0 && std::strchr(blanks, value[len - 1])) {
        value[--len] = '\0';
    }

    struct text_key {
        const char *key;
        char *field;
        size_t size;
    };
    // These keys count on every machine, since they are matched before the standalone test below.
    // A new text setting needs only a row here, with the size of its own field.
    const text_key texts[] = {
        {"+user_server", network_settings.user_server, sizeof(network_settings.user_server)},
        {"+game_server", network_settings.game_server, sizeof(network_settings.game_server)},
        {"+chat_server", network_settings.chat_server, sizeof(network_settings.chat_server)},
        {"+rank_url", network_settings.rank_url, sizeof(network_settings.rank_url)},
        {"+create_url", network_settings.create_url, sizeof(network_settings.create_url)},
        {"+verify_url", network_settings.verify_url, sizeof(network_settings.verify_url)},
        {"+banner_url", network_settings.banner_url, sizeof(network_settings.banner_url)},
    };
    for (const text_key &t : texts) {
        if (!strcasecmp(key, t.key)) {
            std::snprintf(t.field, t.size, "%s", value);
            return;
        }
    }
    if (!strcasecmp(key, "+datarate")) {
        const int rate = std::atoi(value);
        // A rate below 4000 is ignored and the earlier one stays, 11000 unless another line
        // changed it. Text that is no number reads as 0 and is ignored the same way.
        if (rate > 3999) {
            network_settings.datarate = rate;
        }
        return;
    }
    if (!strcasecmp(key, "+http_proxy")) {
        // Without a port the proxy is not usable: the host is cleared.
        const char *colon = std::strchr(value, ':');
        if (!colon) {
            network_settings.http_proxy[0] = '\0';
            network_settings.http_proxy_port = 0;
            return;
        }
        // Copies just the characters in front of the first colon: "myproxy:8080" gives the host
        // "myproxy" and the port 8080. The precision argument of the format must be an int, hence
        // the cast.
        std::snprintf(network_settings.http_proxy, sizeof(network_settings.http_proxy), "%.*s",
                      (int)(colon - value), value);
        network_settings.http_proxy_port = (ushort)std::atoi(colon + 1);
        return;
    }
    // The keys from here on configure a standalone server; any other machine skips them without a
    // message, so one file can serve both.
    if (!Cmdline_standalone) {
        return;
    }
    if (!strcasecmp(key, "+tqo")) {
        // Accepted for the files that carry it; the tracker takes its
        // values from the settings.
    } else if (!strcasecmp(key, "+name")) {
        multi_options_copy(network_settings.server_name, value);
    } else if (!strcasecmp(key, "+no_voice")) {
        // Besides being stored, this makes apply_netgame_options force the voice-off flag into
        // whatever options the host sends.
        network_settings.voice = 0;
    } else if (!strcasecmp(key, "+max_players")) {
        const int count = std::atoi(value);
        // A count outside 1 to MAX_NET_PLAYERS is dropped, which leaves the -1 set by
        // multi_options_read_config or the value of an earlier line.
        if (count >= 1 && count <= MAX_NET_PLAYERS) {
            network_settings.max_players = count;
        }
    } else if (!strcasecmp(key, "+ban")) {
        // Called once for each such line, so a file may list several bans.
        standalone_add_ban(value);
    } else if (!strcasecmp(key, "+passwd")) {
        multi_options_copy(network_settings.server_password, value);
    } else if (!strcasecmp(key, "+low_update")) {
        // The four update keys write the same field, so the last one in the file wins.
        network_settings.obj_update_level = 0;
    } else if (!strcasecmp(key, "+med_update")) {
        network_settings.obj_update_level = 1;
    } else if (!strcasecmp(key, "+high_update")) {
        network_settings.obj_update_level = 2;
    } else if (!strcasecmp(key, "+lan_update")) {
        network_settings.obj_update_level = 3;
    }
}

}  // namespace

// Every default is in place before the file is opened, so a missing "multi.cfg" still leaves
// complete settings and each line read only overrides. The command-line flags read here must
// already be parsed.
void multi_options_read_config()
{
    std::memset(static_cast<void *>(&network_settings), 0, sizeof(network_settings));
    network_settings.protocol = NET_TCP;
    network_settings.multilog = Cmdline_multilog ? 1 : 0;
    network_settings.datarate = 11000;
    network_settings.max_players = -1;
    network_settings.obj_update_level = 2;
    network_settings.voice = 1;

    // A port on the command line wins over the stored "ForcePort" setting, which is then not even
    // read.
    if (Cmdline_port >= 0) {
        network_settings.port = (ushort)Cmdline_port;
    } else {
        const uint forced = settings_read_uint(nullptr, "ForcePort", 0);
        // Only the low 16 bits make a port, so they are what is tested: 0 and 65536 both fall back
        // to the default port, while a stored 5000 is used as it is.
        network_settings.port = (forced & 0xFFFF) ? (ushort)forced : (ushort)TSNET_DEFAULT_PORT;
    }

    cfile *in = cf_open("multi.cfg", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    if (!in) {
        return;
    }
    char line[MULTI_CFG_LINE_LEN];
    while (cf_gets(line, sizeof(line), in)) {
        multi_options_apply_line(line);
    }
    cf_close(in);
}

void multi_options_load_player_netgame(multi_server_options *options)
{
    if (!options || !Player) {
        return;
    }
    *options = Player->multi_host_options;
}

// Either pointer may be null, and that half is then skipped. Without a Player record neither half
// is filled, not even the squad name, which does not come from it.
void multi_options_fill_local(net_player_options *options, net_player *pl)
{
    if (!Player) {
        return;
    }
    if (options) {
        options->flags = (uint)Player->multi_local_options[0];
        options->obj_update_level = Player->multi_local_options[1];
    }
    if (pl) {
        const char *squad = settings_read_string(SETTINGS_TRACKER_SECTION, "SquadName", "");
        // A null string from the settings becomes an empty squad name, as "%s" must not be given
        // null.
        std::snprintf(pl->squad_name, sizeof(pl->squad_name), "%s", squad ? squad : "");
    }
}

// ---------------------------------------------------------------------------
// The options packet (0x28).

namespace {

// The type byte of every packet built below. The sub-code that follows it decides how the rest is
// read.
const ubyte NETGAME_OPTIONS = 0x28;
const int OPTIONS_NETGAME = 0;
const int OPTIONS_LOCAL = 1;
const int OPTIONS_NAME_AND_MODE = 2;
const int OPTIONS_MISSION_CHOICE = 3;

// Bytes of sub-codes 0 and 1, type byte included.
const int OPTIONS_NETGAME_LENGTH = 34;

// Netgame option flags the packet acts on.
const int OPTION_FLAG_VOICE_OFF = 0x4;
// A request rather than a state: apply_netgame_options acts on it and removes it from the stored
// options.
const int OPTION_FLAG_TOGGLE_CLOSED = 0x20;

// Game-mode bit that keeps a standalone server's respawns when options
// arrive.
const int GM_KEEP_RESPAWNS = 0x400;

// The record field by field, in its 32-byte layout (bytes 2, 3 and 15 carry
// nothing).
void put_options(packet_writer &w, const multi_server_options &o)
{
    // The order of these calls is the wire format, and get_options must match it. The sizes add up
    // to 1+1+2+4+4+1+1+1+1+4+4+4+4 = 32 bytes, which with the type byte and the sub-code makes the
    // 34 of OPTIONS_NETGAME_LENGTH.
    w.put_ubyte(o.squad_set);
    w.put_ubyte(o.endgame_set);
    w.put_ushort(0);
    w.put_int(o.flags);
    w.put_uint(o.respawn);
    w.put_ubyte(o.max_observers);
    w.put_ubyte(o.skill_level);
    w.put_ubyte(o.voice_qos);
    w.put_ubyte(0);
    w.put_int(o.voice_token_wait);
    w.put_int(o.voice_record_time);
    w.put_int(o.mission_time_limit);
    w.put_int(o.kill_limit);
}

// The record read back; a skill level outside the game's levels fails the
// reader (it becomes the game's skill level).
multi_server_options get_options(packet_reader &r)
{
    multi_server_options o;
    o.squad_set = r.get_ubyte();
    o.endgame_set = r.get_ubyte();
    // Read only to step over the two empty bytes, so that the flags are taken from offset 4.
    r.get_ushort();
    o.flags = r.get_int();
    o.respawn = r.get_uint();
    o.max_observers = r.get_ubyte();
    o.skill_level = r.get_ubyte();
    // A bad level does not stop the reading, and the record is returned either way. The caller
    // must therefore test r.failed() before using it.
    r.check_index(o.skill_level, NUM_SKILL_LEVELS);
    o.voice_qos = r.get_ubyte();
    r.get_ubyte();
    o.voice_token_wait = r.get_int();
    o.voice_record_time = r.get_int();
    o.mission_time_limit = r.get_int();
    o.kill_limit = r.get_int();
    return o;
}

// A string of at most max_len characters into a field of more room: a
// longer or negative length, or one past the packet, fails the reader.
void get_bounded_string(packet_reader &r, char *field, int room, int max_len)
{
    // Emptied first, so the field is a valid string on each way out.
    field[0] = '\0';
    const int length = r.get_int();
    // Accepts lengths from 0 to max_len, the bound of check_index being exclusive. The test
    // against room keeps one byte for the terminator, which is written at field[length].
    if (!r.check_index(length, max_len + 1) || length >= room) {
        return;
    }
    if (r.get_bytes(field, length)) {
        field[length] = '\0';
    } else {
        field[0] = '\0';
    }
}

// Queues a packet for the server: a client's own reliable buffer goes there.
void send_to_server(const packet_writer &w, const ubyte *data)
{
    // A packet that did not fit its buffer is dropped whole rather than sent cut short. The server
    // has nobody to send to here, so on it the call does nothing.
    if (w.failed() || !local_net_player || multi_is_server()) {
        return;
    }
    multi_send_reliable(local_net_player, data, w.length());
}

// The sender's entry, null when it is no connected player.
net_player *options_sender(const packet_header_info *hinfo)
{
    const int index = multi_player_index_by_id(hinfo->id);
    return index >= 0 ? &net_players[index] : nullptr;
}

// Who may change the netgame: on the server its host, on a client its
// server.
bool may_change_netgame(const net_player *sender)
{
    // The sender is null when the packet's id matches no player, and such a sender may change
    // nothing.
    if (!sender) {
        return false;
    }
    return multi_is_server() ? (sender->flags & NPF_HOST) != 0 : (sender->flags & NPF_SERVER) != 0;
}

bool has_extension(const char *name, const char *ext)
{
    // The length test comes first because for a name shorter than the extension name + n - e would
    // point before the string.
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(ext);
    return n >= e && !strcasecmp(name + n - e, ext);
}

// A mission or campaign name from another machine becomes a file name of
// this one: only a bare name of its kind is taken.
bool bare_file_name(const char *name, int campaign)
{
    // Refuses path separators, a drive colon, ".." and names longer than 31 characters, so a name
    // cannot lead into another directory.
    if (std::strlen(name) > 31 || std::strpbrk(name, "/\\:") || std::strstr(name, "..")) {
        return false;
    }
    // Only the last dot counts. "m01" passes for either kind, "m01.cv2" passes as a mission but
    // not as a campaign, and "m01.txt" passes as neither.
    const char *dot = std::strrchr(name, '.');
    return !dot || has_extension(name, campaign ? ".cc2" : ".cv2");
}

void apply_netgame_options(const multi_server_options &received, const ubyte *packet, const net_player *sender)
{
    // The reference below is to the stored copy, so the flag changes made through it affect
    // netgame.options and not the received packet.
    netgame.options = received;
    multi_server_options &o = netgame.options;
    // A standalone server with voice switched off overrides the host's choice and leaves the voice
    // quality settings untouched.
    if (game_is_standalone() && !network_settings.voice) {
        o.flags |= OPTION_FLAG_VOICE_OFF;
    } else {
        multi_voice_set_quality(o.voice_qos, o.voice_record_time);
    }
    // Within the game's levels, because get_options fails the reader for any other value and the
    // caller then does not get here.
    game_skill_level = o.skill_level;
    if (game_is_standalone() && !(game_mode & GM_KEEP_RESPAWNS)) {
        netgame.respawn = (int)o.respawn;
    }
    // The host's request to toggle the closed flag is carried out once; the
    // stored options no longer ask for it.
    if (o.flags & OPTION_FLAG_TOGGLE_CLOSED) {
        // Flips the flag, so two requests cancel each other: an open game closes on the first and
        // opens again on the second.
        netgame.flags ^= NETGAME_FLAG_TEMP_CLOSED;
    }
    o.flags &= ~OPTION_FLAG_TOGGLE_CLOSED;

    if (game_is_standalone()) {
        // The host of a standalone game is a client, so its options reach the other players only
        // through this relay. The bytes go out as received, with a toggle request still in them,
        // and the clients flip their own flag too. The sender is left out because the change came
        // from it.
        for (net_player &np : net_players) {
            if ((np.flags & NPF_CONNECTED) && &np != local_net_player && &np != sender) {
                multi_send_reliable(&np, packet, OPTIONS_NETGAME_LENGTH);
            }
        }
    }
}

void apply_mission_choice(uint type_flags, int respawns, int campaign, const char *name)
{
    // Teams are reset only on the change from a game without teams to one with them; choosing
    // another team mission keeps them. The test needs the old type flags, so it must come before
    // they are overwritten.
    if ((type_flags & NG_TYPE_TEAM) && !(netgame.type_flags & NG_TYPE_TEAM)) {
        teamplay_reset_teams();
    }
    netgame.type_flags = type_flags;
    netgame.respawn = respawns;
    if (campaign) {
        // The campaign file is consulted only when the name changes; choosing the same one again
        // keeps the player limit already found.
        if (std::strcmp(name, netgame.campaign_name) != 0) {
            char title[NAME_LENGTH] = {};
            int type = 0;
            int max_players = 0;
            if (!mission_campaign_get_info(name, title, &type, &max_players)) {
                // Whatever a failed lookup may have left in the variable is discarded, so an
                // unreadable campaign is stored with a limit of 0.
                max_players = 0;
            }
            netgame.max_players = max_players;
            std::snprintf(netgame.campaign_name, sizeof(netgame.campaign_name), "%s", name);
            if (game_is_standalone()) {
                char shown[NAME_LENGTH + 3];
                std::snprintf(shown, sizeof(shown), "(%s)", name);
                standalone_set_mission_name(shown);
            }
        }
        netgame.campaign_mode = 1;
    } else {
        if (std::strcmp(name, netgame.mission_name) != 0) {
            // An empty name means no mission is chosen and gives -1 without looking for a file.
            netgame.max_players = name[0] ? mission_get_num_players(name) : -1;
            std::snprintf(netgame.mission_name, sizeof(netgame.mission_name), "%s", name);
            std::snprintf(Current_mission_filename, sizeof(Current_mission_filename), "%s", name);
            if (game_is_standalone()) {
                standalone_set_mission_name(name);
            }
        }
        netgame.campaign_mode = 0;
    }
    // Sent even when the name is unchanged, since the type flags, the respawns or the campaign
    // mode may still differ.
    send_game_update(nullptr);
}

}  // namespace

// A client's copy goes to the server alone, and a server's to each connected player except itself.
// The right to change the game is not tested here but by the receiver, in may_change_netgame.
void multi_options_send_netgame()
{
    if (!local_net_player) {
        return;
    }
    ubyte data[OPTIONS_NETGAME_LENGTH];
    // The buffer has exactly the packet's size, so a field added to put_options without raising
    // the length makes the writer fail and nothing is sent.
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NETGAME_OPTIONS);
    w.put_ubyte(OPTIONS_NETGAME);
    put_options(w, netgame.options);
    if (w.failed()) {
        return;
    }
    if (!multi_is_server()) {
        multi_send_reliable(local_net_player, data, w.length());
        return;
    }
    for (net_player &np : net_players) {
        if ((np.flags & NPF_CONNECTED) && &np != local_net_player) {
            multi_send_reliable(&np, data, w.length());
        }
    }
}

void multi_options_send_local()
{
    if (!local_net_player) {
        return;
    }
    // One byte of type, one of sub-code and two four-byte values: 1 + 1 + 4 + 4 = 10.
    ubyte data[10];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NETGAME_OPTIONS);
    w.put_ubyte(OPTIONS_LOCAL);
    w.put_uint(local_net_player->local_options.flags);
    w.put_int(local_net_player->local_options.obj_update_level);
    send_to_server(w, data);
}

void multi_options_send_name_and_mode(const netgame_info *game)
{
    if (!game) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NETGAME_OPTIONS);
    w.put_ubyte(OPTIONS_NAME_AND_MODE);
    w.put_string(game->name);
    w.put_int(game->mode);
    w.put_int(game->security);
    // The tail depends on the mode: a password, a rank or nothing. The handler picks its reads by
    // the mode it has just received, so both conditions must stay alike.
    if (game->mode == NETGAME_MODE_PASSWORD) {
        w.put_string(game->passwd);
    } else if (game->mode == NETGAME_MODE_RANK_ABOVE || game->mode == NETGAME_MODE_RANK_BELOW) {
        w.put_int(game->rank_base);
    }
    send_to_server(w, data);
}

void multi_options_send_mission_choice(const netgame_info *game, int campaign)
{
    if (!game) {
        return;
    }
    ubyte data[MAX_PACKET_SIZE];
    packet_writer w(data, (int)sizeof(data));
    w.put_header(NETGAME_OPTIONS);
    w.put_ubyte(OPTIONS_MISSION_CHOICE);
    w.put_uint(game->type_flags);
    w.put_int(game->respawn);
    w.put_ubyte(campaign ? 1 : 0);
    // The campaign byte written before it tells the receiver which kind of name this is, and so
    // which extension to accept.
    w.put_string(campaign ? game->campaign_name : game->mission_name);
    send_to_server(w, data);
}

void multi_options_process_packet(const ubyte *packet, packet_header_info *hinfo)
{
    packet_reader r(packet, hinfo);
    net_player *sender = options_sender(hinfo);
    // Worked out once for the three bodies that change the netgame. The local options need only a
    // known sender, because they alter nothing but that sender's own entry.
    const bool allowed = may_change_netgame(sender);
    switch (r.get_ubyte()) {
    case OPTIONS_NETGAME: {
        const multi_server_options received = get_options(r);
        // The failed test covers a packet that ends early as well as a skill level out of range;
        // in both cases the old options stay.
        if (!r.failed() && allowed) {
            apply_netgame_options(received, packet, sender);
        }
        break;
    }
    case OPTIONS_LOCAL: {
        const uint flags = r.get_uint();
        const int level = r.get_int();
        if (!r.failed() && sender) {
            sender->local_options.flags = flags;
            sender->local_options.obj_update_level = level;
        }
        break;
    }
    case OPTIONS_NAME_AND_MODE: {
        char name[NETGAME_NAME_LEN + 1];
        char passwd[NETGAME_PASSWD_LEN + 1] = {};
        get_bounded_string(r, name, (int)sizeof(name), NETGAME_NAME_LEN);
        const int mode = r.get_int();
        const int security = r.get_int();
        int rank = 0;
        if (mode == NETGAME_MODE_PASSWORD) {
            get_bounded_string(r, passwd, (int)sizeof(passwd), NETGAME_PASSWD_LEN);
        } else if (mode == NETGAME_MODE_RANK_ABOVE || mode == NETGAME_MODE_RANK_BELOW) {
            rank = r.get_int();
        }
        // Nothing is stored until the whole body has been read, so a truncated packet cannot leave
        // a new name beside an old mode.
        if (r.failed() || !allowed) {
            break;
        }
        std::snprintf(netgame.name, sizeof(netgame.name), "%s", name);
        netgame.mode = mode;
        netgame.security = security;
        // The password and the rank base are replaced only in the modes that carry them; in any
        // other mode the earlier values stay in the record.
        if (mode == NETGAME_MODE_PASSWORD) {
            std::snprintf(netgame.passwd, sizeof(netgame.passwd), "%s", passwd);
        } else if (mode == NETGAME_MODE_RANK_ABOVE || mode == NETGAME_MODE_RANK_BELOW) {
            netgame.rank_base = rank;
        }
        if (game_is_standalone()) {
            standalone_set_game_name(netgame.name);
            standalone_netgame_options_changed();
        }
        break;
    }
    case OPTIONS_MISSION_CHOICE: {
        const uint type_flags = r.get_uint();
        const int respawns = r.get_int();
        const int campaign = r.get_ubyte();
        char name[NETGAME_NAME_LEN + 1];
        get_bounded_string(r, name, (int)sizeof(name), NETGAME_NAME_LEN);
        if (r.failed() || !allowed) {
            break;
        }
        // Tested on every machine that receives the choice, before the name is used to look up a
        // mission or campaign. A refusal leaves the current choice unchanged.
        if (!bare_file_name(name, campaign)) {
            multi_log_printf("Refused a %s choice that is not a bare file name", campaign ? "campaign" : "mission");
            break;
        }
        apply_mission_choice(type_flags, respawns, campaign, name);
        break;
    }
    default:
        break;
    }
    // The cases leave by break and not by return, so this also runs for refused, failed and
    // unknown packets. A new case must do the same.
    multi_packet_done(r, hinfo);
}
