// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "popup/popup.h"

int popup_active()
{
    ENGINE_STUB();
    return 0;
}

int popup_running()
{
    ENGINE_STUB();
    return 0;
}

int popup(int flags, int nchoices, ...)
{
    ENGINE_STUB();
    (void)flags;
    (void)nchoices;
    return -1;
}
