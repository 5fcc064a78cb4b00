/*
 * The screen record and the 2-D drawing layer. Drawing reaches the renderer
 * only through the operations of gr_screen.
 *
 * Only the operations the game loop uses are laid out so far; until a renderer
 * fills them they do nothing.
 */
#ifndef GRAPHICS_2D_H
#define GRAPHICS_2D_H

#include "globalincs/pstypes.h"

// A prepared colour.
struct color {
    uint screen_sig;
    ubyte red;
    ubyte green;
    ubyte blue;
    ubyte alpha;
    ubyte ac_type;
    int is_alphacolor;
    int raw8;
    int raw_index;
    int magic;
};

struct screen_info {
    int max_w, max_h;           // size of what is drawn into, in pixels
    int rendering_base_res;     // -1 when no scaling is done, else the base (0 or 1)
    void (*gf_clear)();                                           // clear to the clear colour
    void (*gf_string)(int x, int y, const char *text, bool resize);  // text in the current font and colour
};

extern screen_info gr_screen;

// End of frame: the state's and the global script hooks, then the renderer's flip.
void gr_flip();
// Makes bitmap the mouse cursor; lock 0 plain, 1 lock, 2 unlock.
void gr_set_cursor_bitmap(int bitmap, int lock = 0);
// Makes a prepared colour current.
void gr_set_color_record(color *clr);
// Screen to base resolution; false (nothing changed) when no scaling is done.
bool gr_unsize_screen_pos(int *x, int *y);
// Fills an alpha colour record (components and alpha clamped to 0..255).
void gr_init_alphacolor(color *clr, int r, int g, int b, int alpha, int type);
// The application became active (non-zero) or inactive; a repeated value is
// ignored.
void gr_activate(int active);

#endif
