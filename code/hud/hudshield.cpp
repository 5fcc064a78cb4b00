// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudshield.h"

#include "ship/ship.h"

#include <strings.h>

// Names of the shield icons registered by the ship classes.
static char Shield_icon_names[MAX_SHIELD_ICONS][NAME_LENGTH];
static int Num_shield_icons = 0;

void hud_shield_quadrant_hit(object *obj, int quadrant)
{
    ENGINE_STUB();
    (void)obj;
    (void)quadrant;
}

void hud_shield_icon_register(int ship_class, const char *name)
{
    ENGINE_STUB();
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES || !name) {
        return;
    }
    int index = -1;
    for (int i = 0; i < Num_shield_icons; i++) {
        if (!strcasecmp(Shield_icon_names[i], name)) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (Num_shield_icons >= MAX_SHIELD_ICONS) {
            return;
        }
        index = Num_shield_icons++;
        SAFE_STRCPY(Shield_icon_names[index], name);
    }
    Ship_classes[ship_class].shield_icon = (signed char)index;
}

void hud_shield_init()
{
    ENGINE_STUB();
}

void hud_shield_update()
{
    ENGINE_STUB();
}

void hud_shield_draw_player()
{
    ENGINE_STUB();
}

void hud_shield_page_in()
{
    ENGINE_STUB();
}

void hud_shield_icon_page_in(int ship_class)
{
    ENGINE_STUB();
    (void)ship_class;
}

void hud_shield_hit_state_reset(int player)
{
    ENGINE_STUB();
    (void)player;
}

void hud_shield_icon_draw(object *objp)
{
    ENGINE_STUB();
    (void)objp;
}

void hud_shield_mini_draw(object *objp, int x, int y, int x_hull_offset, int y_hull_offset)
{
    ENGINE_STUB();
    (void)objp;
    (void)x;
    (void)y;
    (void)x_hull_offset;
    (void)y_hull_offset;
}
