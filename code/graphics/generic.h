/*
 * Generic references to an animation or a bitmap by file name, kept by table
 * records long before the image is needed, and loaded on demand through the
 * bitmap manager.
 *
 * Invariants callers rely on:
 * - An empty name, "none" and "<none>" (any case) name nothing: loading such
 *   a reference does nothing and fails.
 * - Names are kept to 31 characters.
 */
#ifndef GRAPHICS_GENERIC_H
#define GRAPHICS_GENERIC_H

#include "globalincs/pstypes.h"

#define GENERIC_NAME_SIZE 32

struct generic_anim {
    char filename[GENERIC_NAME_SIZE];
    int first_frame;  // bitmap handle of frame 0, -1 when not loaded
    int num_frames;
    int total_time;   // whole seconds: frames / fps, truncated (0 at 0 fps)
};

struct generic_bitmap {
    char filename[GENERIC_NAME_SIZE];
    int bitmap;  // handle, -1 when not loaded
};

// Copies the name (empty for null); first frame -1, no frames.
void generic_anim_init(generic_anim *ga, const char *filename = nullptr);
// Copies the name (empty for null); handle -1.
void generic_bitmap_init(generic_bitmap *gb, const char *filename = nullptr);
// Loads the animation from any data folder: 0 on success, -1 otherwise.
int generic_anim_load(generic_anim *ga);
// Loads the bitmap: 0 on success, -1 otherwise.
int generic_bitmap_load(generic_bitmap *gb);

#endif
