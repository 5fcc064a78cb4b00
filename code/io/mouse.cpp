// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "io/mouse.h"

int mouse_hidden = 0;

int mouse_get_pos(int *x, int *y)
{
    ENGINE_STUB();
    if (x) {
        *x = 0;
    }
    if (y) {
        *y = 0;
    }
    return 0;
}

void mouse_eval_deltas()
{
    ENGINE_STUB();
}

int mouse_is_visible()
{
    ENGINE_STUB();
    return mouse_hidden == 0;
}
