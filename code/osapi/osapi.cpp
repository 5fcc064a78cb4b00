#include "osapi/osapi.h"

const char *os_home_dir()
{
    return getenv("HOME");
}
