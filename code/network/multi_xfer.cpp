// Until the transfer itself is built nothing is received: the list stays
// empty unless a caller records a name.

#include "network/multi_xfer.h"

#include "globalincs/pstypes.h"

#include <string>
#include <strings.h>
#include <vector>

namespace {

std::vector<std::string> Xfer_received_files;

// The name without its extension.
std::string xfer_base_name(const char *file_name)
{
    std::string name = file_name;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

int multi_xfer_is_received_file(const char *file_name)
{
    ENGINE_STUB();
    if (!file_name || !file_name[0]) {
        return 0;
    }
    const std::string name = xfer_base_name(file_name);
    for (const std::string &received : Xfer_received_files) {
        if (!strcasecmp(received.c_str(), name.c_str())) {
            return 1;
        }
    }
    return 0;
}

void multi_xfer_note_received_file(const char *file_name)
{
    ENGINE_STUB();
    if (file_name && file_name[0] && !multi_xfer_is_received_file(file_name)) {
        Xfer_received_files.push_back(xfer_base_name(file_name));
    }
}

void multi_xfer_forget_received_files()
{
    ENGINE_STUB();
    Xfer_received_files.clear();
}

void xfer_init(xfer_incoming_callback incoming)
{
    ENGINE_STUB();
    (void)incoming;
}

void xfer_reset_all()
{
    ENGINE_STUB();
}

void xfer_set_incoming_path_type(int path_type)
{
    ENGINE_STUB();
    (void)path_type;
}

void xfer_do_frame()
{
    ENGINE_STUB();
}

short Multi_current_file_checksum = -1;
int Multi_current_file_length = -1;

void multi_compute_mission_checksum(const char *file_name)
{
    ENGINE_STUB();
    (void)file_name;
    Multi_current_file_checksum = -1;
    Multi_current_file_length = -1;
}

void multi_check_player_mission_file(short player_id, short checksum, int length)
{
    ENGINE_STUB();
    (void)player_id;
    (void)checksum;
    (void)length;
}

void multi_incoming_file(int slot)
{
    ENGINE_STUB();
    (void)slot;
}
