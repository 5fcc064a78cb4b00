// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "anim/packunpack.h"

anim_instance *anim_start_frame_decoding(anim *ptr, int bpp)
{
    ENGINE_STUB();
    (void)ptr;
    (void)bpp;
    return nullptr;
}

void anim_stop_frame_decoding(anim_instance *inst)
{
    ENGINE_STUB();
    (void)inst;
}

int anim_get_next_frame_bitmap(anim_instance *inst)
{
    ENGINE_STUB();
    (void)inst;
    return -1;
}
