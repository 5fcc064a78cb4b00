/*
 * The screen record and the 2-D drawing layer: screen sizes, base-resolution
 * conversion, prepared colour records and the activation notice.
 */
#ifndef GRAPHICS_2D_H
#define GRAPHICS_2D_H

#include "globalincs/pstypes.h"

// A prepared colour record.
struct color {
    int screen_sig;
    ubyte red, green, blue, alpha;
    ubyte ac_type;
    int is_alphacolor;
    ubyte raw8;
    int raw_index;
    int magic;
};

struct screen_info {
    int signature;
    int max_w, max_h;  // size of what is drawn into, in pixels
    int max_w_unscaled, max_h_unscaled;
    int res;           // base resolution: 0 for 640 x 480, 1 for 1024 x 768
    int rendering_base_res;  // -1 when no scaling is done
};

extern screen_info gr_screen;

// Screen to base resolution; false (nothing changed) when no scaling is done.
bool gr_unsize_screen_pos(int *x, int *y);
// Fills an alpha colour record.
void gr_init_alphacolor(color *clr, int r, int g, int b, int alpha, int type);
// The application became active (non-zero) or inactive.
void gr_activate(int active);

#endif
