#include "osapi/osapi.h"

const char *os_home_dir()
{
    return getenv("HOME");
}

void os_mutex_lock()
{
    ENGINE_STUB();
}

void os_mutex_unlock()
{
    ENGINE_STUB();
}
