// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "cutscene/cutscenes.h"

int Cutscenes_viewable = 1;

void cutscenes_screen_init()
{
    ENGINE_STUB();
}

void cutscenes_screen_do_frame()
{
    ENGINE_STUB();
}

void cutscenes_screen_close()
{
    ENGINE_STUB();
}

void cutscene_init()
{
    ENGINE_STUB();
}

void cutscene_mark_viewable(const char *name)
{
    ENGINE_STUB();
    (void)name;
}
