#include "network/multi_options.h"

#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "network/stand_server.h"
#include "osapi/osregistry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

network_options network_settings;

void multi_options_set_netgame_defaults(multi_server_options *options)
{
    if (!options) {
        return;
    }
    // The record travels whole: its unused bytes must not carry whatever the
    // memory held.
    const ubyte skill = options->skill_level;
    std::memset(static_cast<void *>(options), 0, sizeof(*options));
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
    std::snprintf(field, N, "%s", value);
}

// One "multi.cfg" line: its key (case-insensitive) and the trimmed rest.
void multi_options_apply_line(char *line)
{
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
        if (rate > 3999) {
            network_settings.datarate = rate;
        }
        return;
    }
    if (!Cmdline_standalone) {
        return;
    }
    if (!strcasecmp(key, "+name")) {
        multi_options_copy(network_settings.server_name, value);
    } else if (!strcasecmp(key, "+no_voice")) {
        network_settings.voice = 0;
    } else if (!strcasecmp(key, "+max_players")) {
        const int count = std::atoi(value);
        if (count >= 1 && count <= MAX_NET_PLAYERS) {
            network_settings.max_players = count;
        }
    } else if (!strcasecmp(key, "+ban")) {
        standalone_add_ban(value);
    } else if (!strcasecmp(key, "+passwd")) {
        multi_options_copy(network_settings.server_password, value);
    } else if (!strcasecmp(key, "+low_update")) {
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

void multi_options_send_netgame()
{
    ENGINE_STUB();
}

void multi_options_read_config()
{
    std::memset(static_cast<void *>(&network_settings), 0, sizeof(network_settings));
    network_settings.protocol = NET_TCP;
    network_settings.multilog = Cmdline_multilog ? 1 : 0;
    network_settings.datarate = 11000;
    network_settings.max_players = -1;
    network_settings.obj_update_level = 2;
    network_settings.voice = 1;

    if (Cmdline_port >= 0) {
        network_settings.port = (ushort)Cmdline_port;
    } else {
        const uint forced = settings_read_uint(nullptr, "ForcePort", 0);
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
