#include "network/multi_options.h"

network_options network_settings;

void multi_options_set_netgame_defaults(multi_server_options *options)
{
    if (!options) {
        return;
    }
    const ubyte skill = options->skill_level;
    *options = multi_server_options();
    options->skill_level = skill;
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
