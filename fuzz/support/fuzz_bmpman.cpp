/*
 * Locks a bitmap by a plan whose six leading values all equal bpp.
 */
#include "fuzz_bmpman.h"

int fuzz_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags)
{
    const bm_lock_plan plan = {bpp, bpp, bpp, bpp, bpp, bpp, nullptr};
    return bm_lock_by_plan(entry, handle, slot, flags, plan);
}
