// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudlock.h"

void hud_lock_reset(float lock_time_scale)
{
    ENGINE_STUB();
    (void)lock_time_scale;
}

void missile_lock_stop_locking_sound()
{
    ENGINE_STUB();
}

void missile_lock_page_in()
{
    ENGINE_STUB();
}
