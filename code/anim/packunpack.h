/*
 * Loaded ".ani" animations and the decoding of their frames.
 *
 * Only what the loading screen reads is laid out so far.
 */
#ifndef ANIM_PACKUNPACK_H
#define ANIM_PACKUNPACK_H

#include "globalincs/pstypes.h"

// One loaded ".ani" animation.
struct anim {
    int total_frames;
};

// One playing copy of an animation, or a decoder of its frames.
struct anim_instance {
    anim *parent;
};

// A decoder positioned before frame 0; null when the animation has no data
// or bpp is not 8, 16, 24 or 32.
anim_instance *anim_start_frame_decoding(anim *ptr, int bpp);
// Frees the decoder.
void anim_stop_frame_decoding(anim_instance *inst);
// Decodes the next frame into a bitmap; the handle, or -1 at the end.
int anim_get_next_frame_bitmap(anim_instance *inst);

#endif
