/*
 * The renderer's bitmap lock for harnesses that run on the empty renderer:
 * the format's own lock at the asked depth with the pixel format chosen by
 * the lock flags, as the OpenGL renderer does it (the empty renderer itself
 * always asks for 8 bits, which would leave most conversions unexercised).
 */
#ifndef FUZZ_SUPPORT_FUZZ_BMPMAN_H
#define FUZZ_SUPPORT_FUZZ_BMPMAN_H

#include "bmpman/bmpman.h"

// A gr_screen.gf_bm_lock: 0 when the bitmap holds pixels afterwards.
int fuzz_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags);

#endif
