#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"

#include "osapi/osregistry.h"

int tracker_enabled = 0;
char tracker_login_name[TRACKER_FIELD_LEN + 1];
static char tracker_password[TRACKER_FIELD_LEN + 1];
char tracker_squad_name[TRACKER_FIELD_LEN + 1];
int tracker_player_id = -1;

void tracker_read_settings()
{
    tracker_player_id = -1;
    tracker_enabled = (int)settings_read_uint(SETTINGS_TRACKER_SECTION, "CV2CoreTQO", 0);
    SAFE_STRCPY(tracker_login_name, settings_read_string(SETTINGS_TRACKER_SECTION, "Login", ""));
    // The settings layer answers the password from the credential store and
    // moves a value left in the file there.
    SAFE_STRCPY(tracker_password, settings_read_string(SETTINGS_TRACKER_SECTION, SETTINGS_PASSWORD_KEY, ""));
    SAFE_STRCPY(tracker_squad_name, settings_read_string(SETTINGS_TRACKER_SECTION, "SquadName", ""));
}

// The tracker client is not built yet: it is never in use, and the requests
// below are placeholders that reach no tracker.
int Tracker_in_use = 0;
int Tracker_connected = 0;
int Tracker_session_id = -1;
int Tracker_stats_stored = 0;
int tracker_session_id = -1;

void tracker_connect()
{
    ENGINE_STUB();
}

int tracker_check_mission(const char *filename, uint checksum)
{
    ENGINE_STUB();
    (void)filename;
    (void)checksum;
    return 0;
}

int tracker_send_pilot_update(int session_id, const player *pl)
{
    ENGINE_STUB();
    (void)session_id;
    (void)pl;
    return TRACKER_PILOT_TIMEOUT;
}

int tracker_login()
{
    ENGINE_STUB();
    return -1;
}

int GetPlayerData(int session_id, player *pl)
{
    ENGINE_STUB();
    (void)session_id;
    (void)pl;
    return 0;
}
