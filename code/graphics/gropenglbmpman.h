/*
 * The OpenGL side of the bitmap manager: the renderer slots through which
 * the manager frees a slot's graphics data, reads image headers, starts a
 * page-in, locks pixel data and makes and selects render targets.
 */
#ifndef GRAPHICS_GROPENGLBMPMAN_H
#define GRAPHICS_GROPENGLBMPMAN_H

#include "bmpman/bmpman.h"

struct cfile;

void gr_opengl_bm_free_data(int slot);
void gr_opengl_bm_created(int slot);
int gr_opengl_bm_read_header(int kind, int slot, const char *filename, cfile *file, int *w, int *h, int *bpp,
                             ubyte *c_type, int *mipmap_count, int *size);
void gr_opengl_bm_init(int slot);
void gr_opengl_bm_page_in_start();
int gr_opengl_bm_lock(bitmap_entry *entry, int handle, int slot, ubyte bpp, ubyte flags);
bool gr_opengl_bm_make_render_target(int slot, int *w, int *h, ubyte *bpp, int *mipmap_count, int flags);
bool gr_opengl_bm_set_render_target(int slot, int face);

#endif
