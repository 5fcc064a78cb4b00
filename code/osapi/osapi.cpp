// The home folder; the rest are placeholders until the OS layer is built,
// each keeping the contract in its header with the simplest honest body.
#include "osapi/osapi.h"

const char *os_home_dir()
{
    return getenv("HOME");
}

void os_init(const char *window_class, const char *app_name, const char *unused, const char *version)
{
    ENGINE_STUB();
    (void)window_class;
    (void)app_name;
    (void)unused;
    (void)version;
}

void os_cleanup()
{
    ENGINE_STUB();
}

void os_set_title(const char *title)
{
    ENGINE_STUB();
    (void)title;
}

void os_poll()
{
    ENGINE_STUB();
}
