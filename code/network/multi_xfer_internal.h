// The transfer table's records, shared by the module and its tests: no
// other module includes this header.
//
// The public functions act on the current table, which is the program's own
// unless a test selects another (two machines' tables side by side in one
// process, as the socket layer's endpoints are).
#ifndef NETWORK_MULTI_XFER_INTERNAL_H
#define NETWORK_MULTI_XFER_INTERNAL_H

#include "network/multi_xfer.h"

struct cfile;

struct xfer_slot {
    int flags;
    char filename[XFER_MAX_NAME_CHARS + 1];
    char temp_filename[sizeof(XFER_TEMP_PREFIX) + XFER_MAX_NAME_CHARS];
    cfile *file;
    int size;
    int bytes_done;
    ushort checksum;
    int socket;
    int timeout_stamp;  // 0 none
    int path_type;      // receiver: folder of the file
    ushort signature;
};

struct xfer_table {
    xfer_slot slots[XFER_MAX_SLOTS];
    xfer_incoming_callback incoming;
    int incoming_path_type;
    // Never reset: a late message of an old transfer cannot match a new one
    // until 65536 transfers later.
    ushort next_signature;
};

// Makes table current (null: the program's own); returns the one before.
xfer_table *xfer_select(xfer_table *table);

#endif
