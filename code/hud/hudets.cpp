// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudets.h"

float Ets_level_fractions[ETS_LEVEL_COUNT] = {0.0f,   0.0833f, 0.167f, 0.25f,  0.333f, 0.417f, 0.5f,
                                              0.583f, 0.667f,  0.75f,  0.833f, 0.9167f, 1.0f};

void ets_increase(object *objp, int system)
{
    ENGINE_STUB();
    (void)objp;
    (void)system;
}

void ets_decrease(object *objp, int system)
{
    ENGINE_STUB();
    (void)objp;
    (void)system;
}

void ets_equalize(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void ets_transfer_weapon_to_shield(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void ets_transfer_shield_to_weapon(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void shield_equalize(object *objp, player *pl)
{
    ENGINE_STUB();
    (void)objp;
    (void)pl;
}

void shield_augment_quadrant(object *objp, int quadrant)
{
    ENGINE_STUB();
    (void)objp;
    (void)quadrant;
}

void ets_set_default_levels(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void ets_update_ship(object *objp, float frametime)
{
    ENGINE_STUB();
    (void)objp;
    (void)frametime;
}

void hud_energy_init()
{
    ENGINE_STUB();
}

void hud_energy_page_in()
{
    ENGINE_STUB();
}

void hud_energy_gauge_draw()
{
    ENGINE_STUB();
}
