#include "tracker/tracker.h"
#include "tracker/tracker_internal.h"

#include "cfile/cfile.h"
#include "network/multi_log.h"
#include "osapi/osregistry.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

int tracker_enabled = 0;
char tracker_login_name[TRACKER_FIELD_LEN + 1];
// Only this module reads the password: it leaves it inside the login message.
static char tracker_password[TRACKER_FIELD_LEN + 1];
char tracker_squad_name[TRACKER_FIELD_LEN + 1];
int tracker_player_id = -1;
int tracker_timeout_override_s = 0;

int Tracker_stats_stored = 0;
int tracker_session_id = -1;

#define TRACKER_DEFAULT_PORT 12000
#define TRACKER_HOST_LEN 31

// The tracker's address from "cv2core_tqo.cfg"; the port is -1 until the
// file has been read.
static char Tracker_host[TRACKER_HOST_LEN + 1];
static int Tracker_port = -1;

void tracker_read_settings()
{
    tracker_player_id = -1;
    tracker_enabled = (int)settings_read_uint(SETTINGS_TRACKER_SECTION, "CV2CoreTQO", 0);
    SAFE_STRCPY(tracker_login_name, settings_read_string(SETTINGS_TRACKER_SECTION, "Login", ""));
    // The settings layer answers the password from the credential store and
    // moves a value left in the file there.
    SAFE_STRCPY(tracker_password, settings_read_string(SETTINGS_TRACKER_SECTION, SETTINGS_PASSWORD_KEY, ""));
    SAFE_STRCPY(tracker_squad_name, settings_read_string(SETTINGS_TRACKER_SECTION, "SquadName", ""));
    // The address is read afresh with the settings.
    Tracker_host[0] = '\0';
    Tracker_port = -1;
}

void tracker_set_login_values(const char *login, const char *password, const char *squad_name)
{
    if (login) {
        SAFE_STRCPY(tracker_login_name, login);
    }
    if (password) {
        SAFE_STRCPY(tracker_password, password);
    }
    if (squad_name) {
        SAFE_STRCPY(tracker_squad_name, squad_name);
    }
}

int tracker_timeout(int timeout_s)
{
    return tracker_timeout_override_s > 0 ? tracker_timeout_override_s : timeout_s;
}

int tracker_login_saved(TCP_Socket &sock, int timeout_s)
{
    return tracker_login(tracker_login_name, tracker_password, sock, timeout_s);
}

// Reads the tracker's host and port; false (port still unknown) when the
// file is missing or names no host.
static bool read_tracker_config()
{
    cfile *fp = cf_open("cv2core_tqo.cfg", "rt", CFILE_NORMAL, CF_TYPE_DATA);
    if (!fp) {
        multi_log_printf("Error loading cv2core_tqo.cfg file!\n");
        return false;
    }
    char host[TRACKER_HOST_LEN + 1];
    if (cf_read_line(fp, host, (int)sizeof(host)) == CF_LINE_END) {
        multi_log_printf("No Masterserver definition!\n");
        cf_close(fp);
        return false;
    }
    int port = TRACKER_DEFAULT_PORT;
    char line[32];
    if (cf_read_line(fp, line, (int)sizeof(line)) != CF_LINE_END) {
        port = atoi(line);
    }
    cf_close(fp);
    if (port < 1 || port > 65535) {
        multi_log_printf("Bad port %d in cv2core_tqo.cfg!\n", port);
        return false;
    }
    SAFE_STRCPY(Tracker_host, host);
    Tracker_port = port;
    return true;
}

void tracker_connect()
{
    if (!tracker_enabled) {
        return;
    }
    if (Tracker_port == -1 && !read_tracker_config()) {
        return;
    }
    if (tracker_socket.connected) {
        return;
    }
    if (!tracker_socket.OpenConnection(Tracker_host, (ushort)Tracker_port)) {
        multi_log_printf("Network (CV2CoreTQO): Could not initialize Socket!!\n");
    }
}

const char *tracker_host_name()
{
    if (Tracker_port == -1) {
        (void)read_tracker_config();
    }
    return Tracker_host;
}

const char *tracker_password_for_host(const char *host)
{
    // The login belongs to the tracker: another server never sees it.
    const char *own = tracker_host_name();
    if (!host || !own[0] || strcasecmp(host, own) != 0) {
        return "";
    }
    return tracker_password;
}
