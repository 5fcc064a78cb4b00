// Module state behind grbatch.h, shared by the module's sources and its
// tests only: no other module includes this header.
#ifndef GRAPHICS_GRBATCH_INTERNAL_H
#define GRAPHICS_GRBATCH_INTERNAL_H

#include "graphics/grbatch.h"

// Number of items in the global list.
int batch_item_count();

// Item n of the global list (0 .. batch_item_count() - 1), null otherwise.
batch_item *batch_get_item(int n);

#endif
