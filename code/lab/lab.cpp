// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "lab/lab.h"

void lab_init()
{
    ENGINE_STUB();
}

void lab_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void lab_close()
{
    ENGINE_STUB();
}
