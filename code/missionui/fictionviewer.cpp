// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "missionui/fictionviewer.h"

void fiction_viewer_init()
{
    ENGINE_STUB();
}

void fiction_viewer_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void fiction_viewer_close()
{
    ENGINE_STUB();
}
