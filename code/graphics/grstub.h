/*
 * The empty renderer of a standalone server: fills every slot of the
 * renderer table (all but 25, 28, 29, 67 and 68) with operations that draw
 * nothing. Value slots return fixed results (end display list -1, depth
 * mode 0, save screen 1, lock 1, textures and render targets false, vertex
 * buffer 0, make light 0); image headers are still read and bitmaps still
 * locked, so tables and missions that name images load.
 */
#ifndef GRAPHICS_GRSTUB_H
#define GRAPHICS_GRSTUB_H

#include "globalincs/pstypes.h"

struct bitmap_entry;
struct cfile;

// Fills the renderer table of gr_screen with the empty renderer, forces the
// base resolution to 640 x 480 and sets 8-8-8 red, green and blue channels
// in the screen and texture pixel formats.
void gr_stub_init();

// Slot 53: reads an image header by file type (2 PCX, 3 TGA, 4 DDS, 5 JPEG).
// 0 on success, -1 on a reader's failure or another type. A DDS format the
// engine cannot use is fatal.
int gr_stub_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                        ubyte *c_type, int *mipmap_count, int *size);
// Slot 56: makes the slot's pixel data exist (8 bits per pixel for palette
// images). 0 when the slot holds data afterwards, else -1.
int gr_stub_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags);

#endif
