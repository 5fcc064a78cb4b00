// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "playerman/managepilot.h"

void pilot_list_images()
{
    ENGINE_STUB();
}

void pilot_list_squad_images()
{
    ENGINE_STUB();
}

int pilot_save_with_retry(player *pl)
{
    ENGINE_STUB();
    (void)pl;
    return 0;
}

void pilot_set_squad_name(player *pl, const char *name)
{
    ENGINE_STUB();
    (void)pl;
    (void)name;
}

void pilot_set_squad_image(player *pl, const char *image)
{
    ENGINE_STUB();
    (void)pl;
    (void)image;
}
