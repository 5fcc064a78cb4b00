// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hud.h"

color Hud_bright_green;

void hud_subspace_notify_abort()
{
    ENGINE_STUB();
}

void hud_start_text_flash(const char *text, int ms)
{
    ENGINE_STUB();
    (void)text;
    (void)ms;
}
