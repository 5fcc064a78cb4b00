#include "osapi/osregistry.h"

#include "globalincs/pstypes.h"

unsigned int settings_read_uint(const char *section, const char *name, unsigned int default_value)
{
    ENGINE_STUB();
    (void)section;
    (void)name;
    return default_value;
}
