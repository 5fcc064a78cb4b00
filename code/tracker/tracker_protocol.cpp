// Placeholders until this module is built: each keeps the contract in its
// header with the simplest honest body.

#include "tracker/tracker.h"

TCP_Socket tracker_socket;
int tracker_heartbeat_requested = 0;

int tracker_login(const char *login, const char *password, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)login;
    (void)password;
    (void)sock;
    (void)timeout_s;
    return -1;
}

int GetPlayerData(int session_id, const char *callsign, player *pl, TCP_Socket &sock, bool create, int timeout_s)
{
    ENGINE_STUB();
    (void)session_id;
    (void)callsign;
    (void)pl;
    (void)sock;
    (void)create;
    (void)timeout_s;
    return -1;
}

int tracker_send_pilot_update(int session_id, const char *callsign, const char *login, const player *pl,
                              TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)session_id;
    (void)callsign;
    (void)login;
    (void)pl;
    (void)sock;
    (void)timeout_s;
    return -1;
}

int tracker_check_mission(const char *filename, uint checksum, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)filename;
    (void)checksum;
    (void)sock;
    (void)timeout_s;
    return -1;
}

tracker_server_record *tracker_get_server_list(int *count, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)sock;
    (void)timeout_s;
    *count = 0;
    return nullptr;
}

tracker_file_entry *tracker_get_mission_list(int *count, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)sock;
    (void)timeout_s;
    *count = 0;
    return nullptr;
}

tracker_file_entry *tracker_get_table_list(int *count, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)sock;
    (void)timeout_s;
    *count = 0;
    return nullptr;
}

tracker_ban_mask *tracker_get_banlist(int *count, TCP_Socket &sock, int timeout_s)
{
    ENGINE_STUB();
    (void)sock;
    (void)timeout_s;
    *count = 0;
    return nullptr;
}

int tracker_send_heartbeat(TCP_Socket &sock, const char *game_name, const char *mission_file,
                           const char *mission_title, int type_flags, int game_port, int player_count)
{
    ENGINE_STUB();
    (void)sock;
    (void)game_name;
    (void)mission_file;
    (void)mission_title;
    (void)type_flags;
    (void)game_port;
    (void)player_count;
    return -1;
}

void tracker_send_ping(TCP_Socket &sock)
{
    ENGINE_STUB();
    (void)sock;
}

int tracker_send_pong(TCP_Socket &sock, int value)
{
    ENGINE_STUB();
    (void)sock;
    (void)value;
    return -1;
}
