// The ship tables and the shield-up test the collision code asks of a ship.

#include "ship/ship.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "io/timer.h"

ship Ships[MAX_SHIPS];
ship_class_info Ship_classes[MAX_SHIP_CLASSES];
int Num_ship_classes = 0;
// The head carries objnum -1, so ship_obj_object gives null for it rather than an object.
ship_obj Ship_obj_list = {&Ship_obj_list, &Ship_obj_list, 0, -1};

int Ship_cloakmap_bitmap = -1;

wing_record Wings[MAX_WINGS];
int Num_wings = 0;
char Starting_wing_names[MAX_STARTING_WINGS][NAME_LENGTH] = {"Alpha", "Beta", "Gamma"};
char Squadron_wing_names[MAX_SQUADRON_WINGS][NAME_LENGTH] = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"};
char Tvt_wing_names[MAX_TVT_WINGS][NAME_LENGTH] = {"Alpha", "Zeta"};

int ship_is_shield_up(const object *obj, int quadrant)
{
    if (obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return 0;
    }
    if (quadrant >= 0 && quadrant < 4) {
        const float quad_max = obj_get_max_shield_quad(obj);
        // A quadrant maximum of 50 gives a floor of 5, one of 10 gives 2; a quadrant exactly at
        // the floor counts as down.
        const float floor = 0.1f * quad_max > 2.0f ? 0.1f * quad_max : 2.0f;
        return obj->shield_quadrant[quadrant] > floor;
    }
    // Any other quadrant number, negatives included, gets here and tests the sum of all four: a
    // maximum of 300 needs more than 30, one of 50 more than 8.
    const float max_shield = Ships[obj->instance].ship_max_shield_strength;
    const float floor = 0.1f * max_shield > 8.0f ? 0.1f * max_shield : 8.0f;
    float total = 0.0f;
    for (int i = 0; i < 4; i++) {
        total += obj->shield_quadrant[i];
    }
    return total > floor;
}

