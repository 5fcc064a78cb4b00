// Placeholder of the ships: no ship class is loaded and no ship exists yet.
#include "ship/ship.h"

int ship_find_by_name(const char *name, int include_start)
{
    ENGINE_STUB();
    (void)name;
    (void)include_start;
    return -1;
}

int ship_class_lookup_by_name(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}
