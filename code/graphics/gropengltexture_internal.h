// State of the OpenGL texture cache shared by its source and its tests
// only: no other module includes this header.
#ifndef GRAPHICS_GROPENGLTEXTURE_INTERNAL_H
#define GRAPHICS_GROPENGLTEXTURE_INTERNAL_H

#include "graphics/gropengltexture.h"

extern tcache_slot_opengl *Textures;  // TCACHE_MAX_SLOTS slots, null before start-up
extern int GL_texture_detail;         // texture detail the cache holds
extern int GL_min_texture_width, GL_min_texture_height;
extern int GL_max_texture_width, GL_max_texture_height;
extern int GL_square_textures;        // always 0
extern int GL_mipmap_filter;          // 0 bilinear, 1 trilinear ("TextureFilter")
extern float GL_anisotropy;           // anisotropy in force
extern float GL_max_anisotropy;       // driver limit, -1 until read
extern int GL_textures_in;            // texture memory in use, bytes
extern int GL_frame_count;
extern int GL_last_bitmap_id;         // last bound handle, -1 none
extern int GL_rendering_to_texture;
extern ubyte GL_xlat[256];            // alpha expansion table

// Use counter of slot n (0 when free this frame); -1 for a bad slot.
int opengl_tcache_slot_use_count(int n);

// The framebuffer records: their number, record index (null outside
// 0 .. count - 1) and the one bound now (null for the screen).
int opengl_fbo_count();
const fbo_t *opengl_fbo_get(int index);
const fbo_t *opengl_fbo_current();

#endif
