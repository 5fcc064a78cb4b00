/*
 * Network options: the machine's network settings, read once at multiplayer
 * start-up from the command line, the settings file and "multi.cfg"; a
 * player's local options; and the netgame options packet (0x28) that
 * carries the host's choices between the machines.
 *
 * Invariants callers rely on:
 * - network_settings is zero until the multiplayer start-up fills it; its
 *   texts are always terminated, values longer than a field being cut.
 * - The server password is a secret: it is never written to a log or shown.
 * - A received options packet changes the netgame only when its sender may
 *   make the change: on the server the host, on a client its server.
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
    char server_password[MULTI_OPTIONS_PASSWD_LEN];  // a secret: never logged or shown
    char server_name[MULTI_OPTIONS_NAME_LEN];
    // "+http_proxy": the host before the first ":" and the port after it.
    char http_proxy[MULTI_OPTIONS_STRING_LEN];
    ushort http_proxy_port;
};

extern network_options network_settings;

// Fills a netgame options record with its defaults; the skill level keeps
// its value. Null does nothing.
void multi_options_set_netgame_defaults(multi_server_options *options);
// Fills a player's local options (flags, object-update level) with their
// defaults: flags 5, update level 2. Null does nothing.
void multi_options_set_local_defaults(int *local_options);
// Local option flag: games are also looked for by broadcasts on the local
// network.
#define LOCAL_OPTION_BROADCAST 0x4
// Local option flag: the multiplayer data cache is emptied before each game
// this machine hosts.
#define LOCAL_OPTION_FLUSH_CACHE 0x8

// Multiplayer start-up, before the socket layer starts: network_settings
// cleared and filled with the defaults, the port ("-port", else the setting
// ForcePort when its low 16 bits are not zero, else 7808) and "multi.cfg"
// of the data folder (a missing file leaves the defaults).
void multi_options_read_config();

// Copies the netgame options the local pilot keeps for the games it hosts
// into the record. Null, or no local pilot, does nothing.
void multi_options_load_player_netgame(multi_server_options *options);
// Copies the local pilot's two local-option words into the record and, with
// an entry, the configured squad name (setting SquadName) into the entry's
// squad name. Either may be null; no local pilot leaves the record alone.
void multi_options_fill_local(net_player_options *options, net_player *pl);

// Sub-code 0, the netgame's options: the server queues it for every other
// connected player, a client for the server.
void multi_options_send_netgame();
// Sub-code 1, the local entry's local options, to the server; nothing on
// the server or without a local entry.
void multi_options_send_local();
// Sub-code 2, the game's name and access mode (with the password of mode 3,
// the rank limit of modes 5 and 6), from a client to the server.
void multi_options_send_name_and_mode(const netgame_info *game);
// Sub-code 3, the game type, respawns and the campaign (flag set) or
// mission file chosen, from a client to the server.
void multi_options_send_mission_choice(const netgame_info *game, int campaign);

#endif
