// Switching a ship in play to another class, and to another model.

#include "ship/ship.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "corvessan2/corvessan2.h"
#include "ship/ets.h"

#include <cstdlib>
#include <cstring>

// A ship changing class with no hull left keeps this much.
#define SHIP_CHANGE_MIN_HULL_FRACTION 0.1f

// Moves a ship in play to another class. ship_change_class first measures hull and shields as
// fractions of their old maxima, then stores the new class, has ship_change_model replace the
// model, and rebuilds what depends on either: strengths, subsystem instances, weapon banks,
// physics, energy levels and trails. That order matters, because relinking the subsystems and
// checking the banks read the class and model already stored in the ship. Both entry points return
// without a change when an index is out of range.
static float ship_change_hull_fraction(const object *objp, float max_hull)
{
    if (max_hull <= 0.0f) {
        return 1.0f;  // nothing to measure against: the new class starts whole
    }
    const float f = objp->hull_strength / max_hull;
    if (f > 0.0f) {
        return f > 1.0f ? 1.0f : f;
    }
    return SHIP_CHANGE_MIN_HULL_FRACTION;
}

static float ship_change_shield_fraction(const object *objp, float max_shield)
{
    // A ship that had no shields brings 0 along, so with the fractions kept it starts the new
    // class with its shields down.
    if (max_shield <= 0.0f) {
        return 0.0f;
    }
    const float f = obj_get_shield_strength(objp) / max_shield;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

void ship_change_model(int shipnum, int ship_class)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || ship_class < 0 || ship_class >= Num_ship_classes) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    ship_class_info *sip = &Ship_classes[ship_class];
    // When the ship already flies the model, nothing is reloaded, and its private definitions and
    // glow flags stay as they are.
    if (sip->model_num >= 0 && shipp->model_num == sip->model_num) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];

    free(shipp->own_subsystems);
    shipp->own_subsystems = nullptr;
    shipp->n_own_subsystems = 0;
    model_unload(shipp->model_num);
    // Loading a model already in memory only counts the ship's use of it, as
    // creation does; the use given back above stays balanced.
    sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems);
    shipp->model_num = sip->model_num;
    objp->radius = model_get_radius(shipp->model_num);

    ship_page_in_textures(shipp->model_num, ship_class);

    free(shipp->glow_bank_active);
    shipp->glow_bank_active = nullptr;
    shipp->glow_bank_active_count = 0;
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (pm && pm->id == shipp->model_num && pm->glow_bank_count > 0) {
        shipp->glow_bank_active = (ubyte *)malloc((size_t)pm->glow_bank_count);
        if (!shipp->glow_bank_active) {
            Error("Out of memory for the glow banks of %s", shipp->ship_name);
        }
        // A changed model starts with every glow bank on, whatever had been switched off on the
        // old one.
        memset(shipp->glow_bank_active, 1, (size_t)pm->glow_bank_count);
        shipp->glow_bank_active_count = pm->glow_bank_count;
    }

    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info *other = &Ship_classes[i];
        if (i == ship_class || other->model_num != sip->model_num || !other->subsystems || !sip->subsystems) {
            continue;
        }
        // Another class may already have this model's subsystems bound. The shorter list limits
        // the copy, and the flag set below keeps ship_create from translating the model's shared
        // turret paths a second time.
        const int count = sip->subsystem_count < other->subsystem_count ? sip->subsystem_count : other->subsystem_count;
        model_copy_subsystem_bindings(count, sip->subsystems, other->subsystems);
        sip->paths_fixed_up = 1;
        break;
    }

    ship_set_model_detail_distances(ship_class, shipp->model_num);
    shipp->model_change_time = game_get_total_time();
}

void ship_change_class(int shipnum, int ship_class, int keep_fractions)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || ship_class < 0 || ship_class >= Num_ship_classes) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS || shipp->ship_class < 0 ||
        shipp->ship_class >= Num_ship_classes) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    const ship_class_info *old_sip = &Ship_classes[shipp->ship_class];
    const bool overridden = ship_override_index_valid(shipp->hull_shield_override, SHIP_HULL_SHIELD_OVERRIDE_COUNT);

    float hull_fraction = 1.0f;
    float shield_fraction = 1.0f;
    if (keep_fractions) {
        // Both fractions must be taken before the maxima are overwritten below. Hull 50 of 200
        // gives 0.25, which becomes 100 on a class with 400; hull 0 gives 0.1 and so 40.
        hull_fraction = ship_change_hull_fraction(objp, overridden ? shipp->ship_max_hull_strength
                                                                   : old_sip->max_hull_strength);
        shield_fraction = ship_change_shield_fraction(objp, overridden ? shipp->ship_max_shield_strength
                                                                       : old_sip->max_shield_strength);
    }

    shipp->ship_class = ship_class;
    ship_change_model(shipnum, ship_class);
    const ship_class_info *sip = &Ship_classes[ship_class];

    // The override names two mission variables: shields, then hull.
    shipp->ship_max_hull_strength =
        overridden ? (float)ship_override_value(shipp->hull_shield_override + 1) : sip->max_hull_strength;
    objp->hull_strength = hull_fraction * shipp->ship_max_hull_strength;
    shipp->ship_max_shield_strength =
        overridden ? (float)ship_override_value(shipp->hull_shield_override) : sip->max_shield_strength;
    obj_set_shield_strength(objp, shield_fraction * shipp->ship_max_shield_strength);

    // ship_change_model may have freed the private definitions the old instances point to; linking
    // again replaces those instances with ones made for the new class.
    ship_link_subsystems_to_model(shipp->objnum);

    shipp->afterburner_fuel = sip->afterburner_fuel;
    ship_check_weapon_banks(shipp, ship_class);
    // The new class may have fewer banks than the one selected.
    ship_fit_bank_selection(shipp);
    ship_set_physics_from_class(objp);
    ets_set_default_levels(objp);

    if (sip->ai_class >= 0 && sip->ai_class < Num_ai_classes) {
        ship_set_ai_class(shipnum, sip->ai_class);
    }

    // Loaded before the trails are built, since ship_build_afterburner_trails copies the bitmap
    // number into each emitter.
    if (sip->afterburner_trail_bitmap_name[0]) {
        Ship_classes[ship_class].afterburner_trail_bitmap = bm_load(sip->afterburner_trail_bitmap_name);
    }
    ship_build_afterburner_trails(shipp);
}
