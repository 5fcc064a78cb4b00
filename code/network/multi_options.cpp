#include "network/multi_options.h"

#include <cstring>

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

void multi_options_read_config()
{
    ENGINE_STUB();
}
