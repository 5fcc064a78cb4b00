// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_data.h"
#include "network/multi_xfer.h"

#include "globalincs/pstypes.h"

void player_data_clear_all()
{
    ENGINE_STUB();
}

void player_data_frame()
{
    ENGINE_STUB();
}

void player_data_incoming_file(int slot)
{
    ENGINE_STUB();
    // Nothing takes the images yet: refuse them.
    if (!(xfer_slot_toggle_flags(slot, 0) & XFER_REJECT)) {
        xfer_slot_toggle_flags(slot, XFER_REJECT);
    }
}
