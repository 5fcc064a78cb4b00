#include "palman/palman.h"

ubyte Palette_current[768];

void palette_begin_change()
{
    // Nothing to do: the palette manager keeps no state across a change.
}

int palette_changed(const char *name, int upper_half)
{
    ENGINE_STUB();
    (void)name;
    (void)upper_half;
    return 0;
}

void palette_read_pixels_table()
{
    ENGINE_STUB();
}
