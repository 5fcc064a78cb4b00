// The mission-file check and the incoming-file decision.

#include "network/multi_missioncheck.h"
#include "network/multi.h"
#include "network/multi_data.h"
#include "network/multi_endgame.h"
#include "network/multi_log.h"
#include "network/multi_xfer.h"
#include "network/multimsgs.h"
#include "network/multiutil.h"

#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "localization/localize.h"
#include "mission/missionparse.h"
#include "popup/popup.h"

#include <cctype>
#include <cstring>
#include <sys/stat.h>

int Multi_current_file_length = -1;
short Multi_current_file_checksum = -1;

namespace {

// The mission's file name with ".cv2", in a buffer of the caller's.
void multi_mission_file_name(char *out, size_t room, const char *name)
{
    std::snprintf(out, room, "%s", cf_add_ext(name, ".cv2"));
}

bool multi_mission_is_builtin(const char *name)
{
    // The extra 8 bytes leave room for the ".cv2" ending and the terminator.
    char file[MISSION_FILENAME_LEN + 8];
    multi_mission_file_name(file, sizeof(file), name);
    return file[0] && game_find_builtin_mission(file) != nullptr;
}

// Whether a file of the name lies in the path type's folder with no write
// permission for its owner. The mode bits, not access(): as root access()
// calls every file writable.
bool multi_file_is_read_only(const char *name, int path_type)
{
    char path[CF_MAX_PATH_LENGTH];
    struct stat st;
    // A file that is absent, or whose path or mode cannot be read, counts as not read-only, so a
    // new file passes this test.
    if (!cf_exists(name, path_type) || !cf_build_path(path, sizeof(path), path_type, name) ||
        stat(path, &st) != 0) {
        return false;
    }
    return !(st.st_mode & S_IWUSR);
}

// flags must be the slot's state as the caller has just read it, because toggling XFER_REJECT on a
// slot that already has it would clear it.
void multi_incoming_refuse(int slot, int flags, const char *name)
{
    multi_log_printf("Refused the file \"%s\" from a machine that may not send it", name);
    // The flag is toggled: set it only when it is clear.
    if (!(flags & XFER_REJECT)) {
        xfer_slot_toggle_flags(slot, XFER_REJECT);
    }
}

}  // namespace

void multi_compute_mission_checksum(const char *filename)
{
    // Reset first, so that every early return below leaves the signature unset instead of keeping
    // the previous mission's.
    Multi_current_file_length = -1;
    Multi_current_file_checksum = -1;
    if (!filename || !filename[0]) {
        return;
    }
    char file[CF_MAX_NAME_CHARS + 1];
    multi_mission_file_name(file, sizeof(file), filename);
    cfile *f = file[0] ? cf_open(file, "rb") : nullptr;
    if (!f) {
        // A missing built-in mission ends the game here; another missing mission just leaves both
        // values at -1.
        if (multi_mission_is_builtin(filename)) {
            multi_log_printf("The built-in mission \"%s\" is missing", file);
            multi_request_quit(3, 7, -1, -1);
        }
        return;
    }
    const int length = cf_length(f);
    cf_close(f);
    ushort sum = 0;
    // Length and checksum are stored together or not at all. A sum of 0xFFFF is stored as -1, so
    // the length is what tells it from an unset signature.
    if (cf_checksum_file_16(file, &sum)) {
        Multi_current_file_length = length;
        Multi_current_file_checksum = (short)sum;
    }
}

void multi_check_player_mission_file(int player_id, int checksum, int length)
{
    const int index = multi_player_index_by_id((short)player_id);
    if (index < 0 || !(net_players[index].flags & NPF_CONNECTED)) {
        return;
    }
    net_player &np = net_players[index];
    // For a built-in mission the numbers are not compared: a report of -1 and -1 means the player
    // lacks the file and gets it kicked with reason 2, without a ban. Another report marks the
    // player as ready.
    if (multi_mission_is_builtin(netgame.mission_name)) {
        if (length == -1 && checksum == -1) {
            multi_kick_player_reason(index, 0, 2);
        } else {
            np.flags |= NPF_MISSION_OK;
        }
        return;
    }
    // The cast brings the reported sum to the stored 16-bit form: 39612 and -25924 are both 0x9ABC
    // and compare equal.
    if (length == Multi_current_file_length && (short)checksum == Multi_current_file_checksum) {
        np.flags |= NPF_MISSION_OK;
        return;
    }
    // An in-game joiner gets the file only when the netgame option allows it; otherwise it is
    // ordered out and no transfer starts.
    if (np.flags & NPF_INGAME_JOIN) {
        if (!(netgame.options.flags & MSO_FLAG_INGAME_XFER)) {
            send_quit_order(2, &np);
            return;
        }
        np.ingame_join_flags |= INGAME_JOIN_FLAG_FILE_XFER;
    }
    char file[MISSION_FILENAME_LEN + 8];
    multi_mission_file_name(file, sizeof(file), netgame.mission_name);
    // NPF_MISSION_OK is not set on this path; it takes a later report with a matching signature.
    np.file_xfer_index = xfer_send_file(np.reliable_socket, file, CF_TYPE_MISSIONS, 0);
    if (np.file_xfer_index < 0) {
        multi_log_printf("The mission file \"%s\" cannot be sent", file);
    }
}

// Decides by role. A server hands on images and refuses the rest, while a client first checks that
// the file comes over its server connection, then picks a folder and makes sure an existing copy
// can be overwritten.
void multi_incoming_file(int slot)
{
    const char *announced = xfer_slot_filename(slot);
    if (!announced || !local_net_player) {
        return;
    }
    char name[XFER_MAX_NAME_CHARS + 1];
    SAFE_STRCPY(name, announced);
    for (char *c = name; *c; c++) {
        *c = (char)std::tolower((unsigned char)*c);
    }
    const bool mission = std::strstr(name, ".cv2") != nullptr;
    // Toggling no bits reads the slot's current flags without changing them.
    const int flags = xfer_slot_toggle_flags(slot, 0);

    // A peer writes on this disk only what its role may send: a client its
    // pilot image and squad logo to the server, the server anything to its
    // clients.
    if (multi_is_server()) {
        const size_t n = std::strlen(name);
        // The length test asks for at least one character before ".pcx", so a bare ".pcx" is
        // refused.
        if (!mission && n > 4 && !std::strcmp(name + n - 4, ".pcx")) {
            player_data_incoming_file(slot);
            return;
        }
        multi_incoming_refuse(slot, flags, name);
        return;
    }
    if (xfer_slot_socket(slot) != local_net_player->reliable_socket) {
        multi_incoming_refuse(slot, flags, name);
        return;
    }

    // Missions go to the missions folder unless the local option sends them to the cache; other
    // files go to the cache in either case.
    const int path_type = mission && !(local_net_player->local_options.flags & MLO_FLAG_XFER_MULTIDATA)
                              ? CF_TYPE_MISSIONS
                              : CF_TYPE_MULTI_CACHE;
    if (!multi_file_is_read_only(name, path_type)) {
        // The path type must be set on the slot before the state change is reported to the server.
        if (mission) {
            xfer_slot_set_path_type(slot, path_type);
            local_net_player->file_xfer_index = slot;
            local_net_player->state = NETPLAYER_STATE_MISSION_XFER;
            send_netplayer_update();
        } else {
            player_data_incoming_file(slot);
        }
        return;
    }

    // Refused like the cases above but without their log line; the popup gives the reason, and
    // then leaving the game is requested.
    if (!(flags & XFER_REJECT)) {
        xfer_slot_toggle_flags(slot, XFER_REJECT);
    }
    local_net_player->flags &= ~NPF_NETWORKING;
    popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
          XSTR("An outdated copy of this file exists, but it cannot be overwritten by the server because it "
               "is set to be read-only. Change the permissions on this file next time.",
               -1));
    multi_request_quit(0, -1, -1, -1);
}

void multi_flush_multidata()
{
    cf_delete_files_in_dir(CF_TYPE_MULTI_CACHE);
}
