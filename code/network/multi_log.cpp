// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "network/multi_log.h"

void multi_log_uptime()
{
    ENGINE_STUB();
}

void multi_log_close()
{
    ENGINE_STUB();
}

void multi_log_printf(const char *format, ...)
{
    ENGINE_STUB();
    (void)format;
}
