// Module state behind credits.h, shared by the module's source and its tests
// only: no other module includes this header.
#ifndef MENUUI_CREDITS_INTERNAL_H
#define MENUUI_CREDITS_INTERNAL_H

#include "menuui/credits.h"

// What the screen shows, for its tests.
struct credits_view {
    const char *text;
    float text_pos;
    float text_start;
    float text_limit;
    int image_index;
    float fade_time;
    int images[CREDITS_NUM_IMAGES];
    int music_handle;
};
// For tests and tools: a read-out of module state.
credits_view credits_current_view();

#endif
