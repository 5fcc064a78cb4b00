/*
 * Network options: the machine's network settings, read once at multiplayer
 * start-up from the command line, the settings file and "multi.cfg".
 *
 * Invariant callers rely on: network_settings is zero until the multiplayer
 * start-up fills it.
 */
#ifndef NETWORK_MULTI_OPTIONS_H
#define NETWORK_MULTI_OPTIONS_H

#include "globalincs/pstypes.h"
#include "network/multi.h"
#include "network/tsnet.h"

#define MULTI_OPTIONS_STRING_LEN 256
#define MULTI_OPTIONS_PASSWD_LEN 16
#define MULTI_OPTIONS_NAME_LEN 32

struct network_options {
    int protocol;  // 1 = NET_TCP
    ushort port;
    int multilog;
    int datarate;
    char user_server[MULTI_OPTIONS_STRING_LEN];
    char game_server[MULTI_OPTIONS_STRING_LEN];
    char chat_server[MULTI_OPTIONS_STRING_LEN];
    char rank_url[MULTI_OPTIONS_STRING_LEN];
    char create_url[MULTI_OPTIONS_STRING_LEN];
    char verify_url[MULTI_OPTIONS_STRING_LEN];
    char banner_url[MULTI_OPTIONS_STRING_LEN];
    int max_players;  // -1 no limit
    int obj_update_level;
    int voice;
    char server_password[MULTI_OPTIONS_PASSWD_LEN];
    char server_name[MULTI_OPTIONS_NAME_LEN];
};

extern network_options network_settings;

// Fills a netgame options record with its defaults; the skill level keeps
// its value. Null does nothing.
void multi_options_set_netgame_defaults(multi_server_options *options);
// Fills a player's local options (flags, object-update level) with their
// defaults: flags 5, update level 2. Null does nothing.
void multi_options_set_local_defaults(int *local_options);

// The netgame options (packet 0x28 sub-code 0): the server to every other
// connected player, a client to the server.
void multi_options_send_netgame();

// Multiplayer start-up: network_settings from the defaults, the port and
// "multi.cfg".
void multi_options_read_config();

#endif
