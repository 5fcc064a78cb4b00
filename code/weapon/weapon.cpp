// Placeholder of the weapons: no weapon class is loaded yet.
#include "weapon/weapon.h"

int weapon_class_lookup_by_name(const char *name)
{
    ENGINE_STUB();
    (void)name;
    return -1;
}
