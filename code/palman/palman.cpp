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

void palette_set_nondarkening_list(const ubyte *colors, int count)
{
    ENGINE_STUB();
    (void)colors;
    (void)count;
}

void palette_use_default_nondarkening_list()
{
    ENGINE_STUB();
}

void palette_read_pixels_table()
{
    ENGINE_STUB();
}
