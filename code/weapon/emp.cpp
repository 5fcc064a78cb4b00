// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/emp.h"

void emp_stop_local()
{
    ENGINE_STUB();
}

void emp_process_local()
{
    ENGINE_STUB();
}

void emp_process_ship(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}
