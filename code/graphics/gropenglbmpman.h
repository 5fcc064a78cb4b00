/*
 * The OpenGL side of the bitmap manager: the renderer slots through which
 * the manager frees a slot's graphics data, reads image headers, starts a
 * page-in, locks pixel data and makes and selects render targets.
 */
#ifndef GRAPHICS_GROPENGLBMPMAN_H
#define GRAPHICS_GROPENGLBMPMAN_H

#include "bmpman/bmpman.h"

struct cfile;

// Slot 51: frees a slot's texture (and a render target's framebuffer
// reference); nothing for a bitmap made from memory.
void gr_opengl_bm_free_data(int slot);
// Slots 52 and 54: nothing to do.
void gr_opengl_bm_created(int slot);
// Slot 53: an image header by file type; 0 on success, -1 on failure.
int gr_opengl_bm_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                             ubyte *c_type, int *mipmap_count, int *size);
void gr_opengl_bm_init(int slot);
// Slot 55: frees every texture not used in this frame.
void gr_opengl_bm_page_in_start();
// Slot 56: makes the slot's pixel data exist at the wanted depth and in
// the pixel format of the lock flags. 0 when it has data afterwards, else -1.
int gr_opengl_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags);
// Slots 57 and 58: make a render target (a cube map takes the larger side
// for both) and draw into one (-1: the screen). False without framebuffer
// objects.
bool gr_opengl_bm_make_render_target(int slot, int *w, int *h, ubyte *bpp, int *mipmap_count, int flags);
bool gr_opengl_bm_set_render_target(int slot, int face);

#endif
