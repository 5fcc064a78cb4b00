// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudconfig.h"

void hud_config_init()
{
    ENGINE_STUB();
}

void hud_config_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void hud_config_close()
{
    ENGINE_STUB();
}

hud_settings Hud_settings = {2};

const char *hud_radar_range_name(int range)
{
    ENGINE_STUB();
    (void)range;
    return "";
}
