/*
 * Fills the global asteroid table with uniform types and sets up the level and field around them,
 * using a model the caller has already loaded.
 */
#include "support/asteroid_fixture.h"

#include "asteroid/asteroid.h"
#include "model/model.h"

#include <cstdio>
#include <cstring>

namespace testutil {

void stand_in_asteroids(int model, int types, float hit_points, float half_size)
{
    Asteroid_info.clear();
    for (int type = 0; type < types; type++) {
        asteroid_info info;
        memset(&info, 0, sizeof(info));
        snprintf(info.name, sizeof(info.name), "type %d", type);
        info.speed_limit = 1000.0f;
        info.hit_points = hit_points;
        for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
            info.model_numbers[v] = model;
            info.models[v] = model_get_polymodel(model);
        }
        Asteroid_info.push_back(info);
    }
    Asteroids_enabled = 1;
    asteroid_level_init();
    asteroid_field &f = Asteroid_field;
    // Cleared after asteroid_level_init, so the field holds only what is set here.
    memset(&f, 0, sizeof(f));
    f.box_min = {-half_size, -half_size, -half_size};
    f.box_max = {half_size, half_size, half_size};
    f.content_slots[0] = 0;
    // Zero is a valid type number, so the unused slots need -1.
    f.content_slots[1] = f.content_slots[2] = -1;
}

}  // namespace testutil
