// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "controlconfig/controlsconfig.h"

void control_config_init()
{
    ENGINE_STUB();
}

void control_config_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void control_config_close()
{
    ENGINE_STUB();
}

void key_names_init()
{
    ENGINE_STUB();
}

void control_config_clear_used()
{
    ENGINE_STUB();
}

void control_config_frame_reset()
{
    ENGINE_STUB();
}
