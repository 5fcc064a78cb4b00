// The per-frame move pass over the object table and the per-object render
// dispatch.

#include "object/object.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "debris/debris.h"
#include "demo/demo.h"
#include "fireball/fireballs.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "jumpnode/jumpnode.h"
#include "lighting/lighting.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_obj.h"
#include "object/objcollide.h"
#include "object/objectdock.h"
#include "observer/observer.h"
#include "playerman/player.h"
#include "radar/radar.h"
#include "render/3d.h"
#include "ship/afterburner.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/shockwave.h"
#include "weapon/swarm.h"
#include "weapon/weapon.h"

// Lighting detail needed for arc and laser lights, and for fireball lights.
#define OBJ_LIGHT_DETAIL_ARCS 2
// The light functions return when Detail.lighting is less than or equal to these values, so arc
// and laser lights start at 3 and fireball lights at 4.
#define OBJ_LIGHT_DETAIL_FIREBALLS 3

// ------------------------------------------------------------------ owner calls

static float obj_engine_strength(const ship *shipp)
{
    return ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE);
}

static int obj_engines_disrupted(const ship *shipp)
{
    return ship_subsys_type_disrupted(shipp, SUBSYSTEM_ENGINE);
}

// ------------------------------------------------------------------ helpers

// Types the move pass has steps for (some of them empty); the others are
// fatal there.
static bool obj_type_moves(int type)
{
    // A new object type has to be listed here as well as in the switches of obj_pre_move and
    // obj_move_one. Types without any step are listed too, because one that is missing ends in
    // Error.
    switch (type) {
    case OBJ_NONE:
    case OBJ_SHIP:
    case OBJ_WEAPON:
    case OBJ_FIREBALL:
    case OBJ_WAYPOINT:
    case OBJ_DEBRIS:
    case OBJ_GHOST:
    case OBJ_SHOCKWAVE:
    case OBJ_OBSERVER:
    case OBJ_ASTEROID:
    case OBJ_JUMP_NODE:
    case OBJ_BEAM:
        return true;
    default:
        return false;
    }
}

// A white point light of an electrical arc end given in the object's frame.
static void obj_add_arc_lights(const object *obj, const vec3d ends[2])
{
    for (int e = 0; e < 2; e++) {
        vec3d world;
        // The end is first turned by the object's orientation and then shifted by its position;
        // the other order would turn the position as well. Each end draws its own random number,
        // so the two lights of an arc vary independently.
        vec3d_unrotate(&world, &ends[e], &obj->orient);
        vec3d_add_to(&world, &obj->pos);
        light_add_point(&world, 10.0f, 20.0f, rand_float01(), 1.0f, 1.0f, 1.0f, -1, 0.0f, 0.0f, 0.0f, false);
    }
}

static void obj_ship_lights(object *obj)
{
    const ship *shipp = ship_of_object(obj);
    if (!shipp || !Arc_light || Detail.lighting <= OBJ_LIGHT_DETAIL_ARCS) {
        return;
    }
    for (int i = 0; i < MAX_SHIP_ARCS; i++) {
        // A stamp of zero marks an arc slot that isn't in use, and its end points aren't read.
        if (shipp->arc_end_stamp[i] != 0) {
            obj_add_arc_lights(obj, shipp->arc_ends[i]);
        }
    }
}

static void obj_weapon_light(object *obj)
{
    if (Detail.lighting <= OBJ_LIGHT_DETAIL_ARCS || obj->instance < 0 || obj->instance >= MAX_WEAPONS) {
        return;
    }
    const weapon_instance *wp = &Weapons[obj->instance];
    const int group = wp->group_id;
    // A group gets one light per pass, from the first of its weapons to be stepped. Weapons with a
    // group outside the table get none. obj_move_all clears the marks before its step loop, except
    // on a multiplayer client.
    if (group < 0 || group >= OBJ_WEAPON_LIGHT_GROUPS || obj_weapon_light_groups[group]) {
        return;
    }
    obj_weapon_light_groups[group] = 1;

    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    const int cls = wp->weapon_info_index;
    // Only lasers take their own colour; everything else keeps the white set above. The colour
    // bytes are scaled from 0..255 to 0..1, so a red of 51 becomes 0.2.
    if (cls >= 0 && cls < MAX_WEAPON_TYPES && Weapon_classes[cls].render_type == WEAPON_RENDER_LASER) {
        color c;
        memset(&c, 0, sizeof(c));
        weapon_get_laser_color(&c, obj);
        r = c.red / 255.0f;
        g = c.green / 255.0f;
        b = c.blue / 255.0f;
    }
    light_add_point(&obj->pos, 10.0f, 20.0f, 1.0f, r, g, b, obj->parent, 0.0f, 0.0f, 0.0f, false);
}

static void obj_fireball_light(object *obj)
{
    if (Detail.lighting <= OBJ_LIGHT_DETAIL_FIREBALLS) {
        return;
    }
    const float f = fireball_life_left_fraction(obj);
    if (f <= 0.0f) {
        return;
    }
    // Brightest halfway through its life.
    const float p = f > 0.5f ? 1.0f - f : f;
    // p rises from 0 to 0.5 at half life and falls back to 0. With radius 40, a quarter of the
    // life left and a random value of 0, rad is 2 * 0.25 * 1 * 40 = 20, and the light gets the
    // distances 40 and 100. The random part adds at most 5 percent.
    const float rad = 2.0f * p * (1.0f + 0.05f * rand_float01()) * obj->radius;

    // An instance outside the table leaves -1, which falls to the default case and keeps the light
    // white.
    int type = -1;
    if (obj->instance >= 0 && obj->instance < MAX_FIREBALLS) {
        type = Fireballs[obj->instance].type;
    }
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    switch (type) {
    case 1:
        r = 0.75f;
        g = 0.75f;
        b = 1.0f;
        break;
    case 2:
        r = 0.75f;
        g = 1.0f;
        b = 0.75f;
        break;
    case 0:
    case 3:
    case 4:
    case 5:
        r = 1.0f;
        g = 0.5f;
        b = 0.125f;
        break;
    default:
        break;
    }
    light_add_point(&obj->pos, 2.0f * rad, 5.0f * rad, 1.0f, r, g, b, -1, 0.0f, 0.0f, 0.0f, false);
}

static void obj_debris_lights(object *obj)
{
    if (!Arc_light || Detail.lighting <= OBJ_LIGHT_DETAIL_ARCS || obj->instance < 0 ||
        obj->instance >= MAX_DEBRIS_PIECES) {
        return;
    }
    const debris_piece *db = &Debris_pieces[obj->instance];
    for (int i = 0; i < MAX_DEBRIS_ARCS; i++) {
        if (db->arc_end[i] != 0) {
            obj_add_arc_lights(obj, db->arc_points[i]);
        }
    }
}

// ------------------------------------------------------------------ steps

void obj_pre_move(object *obj, float frametime)
{
    const int type = obj->type;
    if (!obj_type_moves(type)) {
        Error("Unhandled object type %d in obj_move_one\n", type);
    }
    // These steps run before physics and may free the object, so the caller compares signatures
    // afterwards. The types that fall to default are allowed but have nothing to do here.
    switch (type) {
    case OBJ_SHIP:
        ship_process_pre(obj, frametime);
        break;
    case OBJ_WEAPON:
        weapon_pre_move(obj);
        break;
    case OBJ_FIREBALL:
        fireball_process_pre(obj, frametime);
        break;
    case OBJ_DEBRIS:
        debris_pre_move(obj);
        break;
    case OBJ_ASTEROID:
        asteroid_pre_move(obj, frametime);
        break;
    default:
        break;
    }
}

// Recharges the gun points of the ship's primary banks that take part in
// the next shot.
static void obj_recharge_primary_banks(ship *shipp, float frametime)
{
    ship_weapon *sw = &shipp->weapons;
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    int num_banks = sw->num_primary_banks;
    if (num_banks > MAX_SHIP_PRIMARY_BANKS) {
        num_banks = MAX_SHIP_PRIMARY_BANKS;
    }
    for (int bank = 0; bank < num_banks; bank++) {
        // Zero means the bank takes no part in the next shot, and its slots keep the charge they
        // have.
        const int per_shot = sw->primary_firing_points_per_shot[bank];
        if (per_shot == 0) {
            continue;
        }
        // Without a model or a matching gun bank the count stays 0. The test below then fails,
        // which also keeps the modulo from dividing by zero, and the else loop runs no times.
        int slots = 0;
        if (pm && pm->gun_banks && bank < pm->gun_bank_count) {
            slots = pm->gun_banks[bank].slot_count;
        }
        if (slots > MAX_SHIP_BANK_SLOTS) {
            slots = MAX_SHIP_BANK_SLOTS;
        }
        // The gain is scaled by frame time, so the charging speed doesn't depend on the frame
        // rate. At 0.05 seconds and a rate of 2, a slot gains 0.1, and charges stop at 1.
        const float gain = frametime * sw->primary_recharge_rate[bank];
        if (per_shot > 0 && per_shot < slots) {
            for (int k = 0; k < per_shot; k++) {
                // The slots of the next shot wrap round the bank: with 4 slots, 2 per shot and
                // next slot 3, slots 3 and 0 are charged. A negative remainder is shifted up, so
                // -1 becomes 3.
                int slot = (sw->primary_next_slot[bank] + k) % slots;
                if (slot < 0) {
                    slot += slots;
                }
                float *charge = &sw->primary_slot_charge[bank][slot];
                *charge = fminf(*charge + gain, 1.0f);
            }
        } else {
            // Reached when a shot uses all slots, or when the number per shot is negative or
            // larger than the bank; then the whole bank charges.
            for (int slot = 0; slot < slots; slot++) {
                float *charge = &sw->primary_slot_charge[bank][slot];
                *charge = fminf(*charge + gain, 1.0f);
            }
        }
    }
}

// Docking and warping-out ships fly with their velocity set directly while
// their engines work.
static void obj_update_use_vel(object *obj, const ship *shipp)
{
    // Without a valid AI record, direct stays false and the flag is cleared.
    const ai_info *aip = nullptr;
    if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
        aip = &Ai_info[shipp->ai_index];
    }
    bool direct = false;
    if (aip) {
        if (aip->mode == AI_MODE_DOCK) {
            direct = aip->submode == DOCK_SUB_ALIGN || aip->submode == DOCK_SUB_CLOSE ||
                     aip->submode == DOCK_SUB_UNDOCK_START;
        } else if (aip->mode == AI_MODE_WARP_OUT) {
            direct = aip->submode > 301;
        }
    }
    // The flag is set or cleared on each call, so it doesn't outlive the docking or warp stage
    // that asked for it, and it drops as soon as the engines have no strength left.
    if (direct && obj_engine_strength(shipp) > 0.0f) {
        obj->phys_info.flags |= PF_USE_VEL;
    } else {
        obj->phys_info.flags &= ~PF_USE_VEL;
    }
}

// Two-dimensional missions: the object keeps its height, pitch and bank.
static void obj_keep_in_plane(object *obj)
{
    obj->pos.y = obj->last_pos.y;

    // Pitch and bank come from the orientation before the step and only the heading from the new
    // one. If the ship went from heading 10, pitch 0 to heading 12, pitch 5, it ends at heading
    // 12, pitch 0.
    angles last;
    angles now;
    angles_from_matrix(&last, &obj->last_orient);
    angles_from_matrix(&now, &obj->orient);
    angles flat = last;
    flat.h = now.h;
    matrix_from_angles(&obj->orient, &flat);
    matrix_from_angles(&obj->phys_info.last_rotmat, &last);

    // Clearing these as well keeps the next step from building up vertical speed, pitch or roll
    // again. The turn rate about y is left, so the ship can still change heading.
    obj->phys_info.vel.y = 0.0f;
    obj->phys_info.desired_vel.y = 0.0f;
    obj->phys_info.desired_rotvel.x = 0.0f;
    obj->phys_info.desired_rotvel.z = 0.0f;
}

// Runs one object's physics and then its guns. The caller must have set last_pos and last_orient
// beforehand, because the plane correction at the end takes height, pitch and bank from them.
void obj_physics_step(object *obj, float frametime)
{
    ship *shipp = ship_of_object(obj);
    physics_info *pi = &obj->phys_info;

    // An object of type OBJ_SHIP without a ship record goes to the else branch, where only its
    // primary banks are stopped.
    if ((obj->flags & OBJ_FLAG_PHYSICS) && (obj->type != OBJ_SHIP || shipp)) {
        if (shipp && !(shipp->flags & SHIP_DYING)) {
            // With engines disrupted or at zero strength, the wish for speed and turn is dropped
            // on each step, overriding what AI or controls asked for earlier in the frame. The
            // slip constant is computed from the class value each time, so repeated steps don't
            // multiply it further.
            if (obj_engines_disrupted(shipp) || obj_engine_strength(shipp) == 0.0f) {
                pi->desired_vel = vmd_zero_vector;
                pi->desired_rotvel = vmd_zero_vector;
                pi->flags |= PF_REDUCED_DAMP | PF_DEAD_DAMP;
                if (shipp->ship_class >= 0 && shipp->ship_class < MAX_SHIP_CLASSES) {
                    pi->side_slip_time_const = Ship_classes[shipp->ship_class].damp * 4.0f;
                }
            }
            // This is outside the engine test, so guns go on charging with dead engines. Dying
            // ships don't recharge.
            obj_recharge_primary_banks(shipp, frametime);
        }

        if (obj->type == OBJ_WEAPON && obj->instance >= 0 && obj->instance < MAX_WEAPONS &&
            (Weapons[obj->instance].weapon_flags & WF_EMP_DISABLED)) {
            // Drifts with its own side-slip constant.
            pi->desired_vel = vmd_zero_vector;
            pi->desired_rotvel = vmd_zero_vector;
            pi->flags |= PF_REDUCED_DAMP | PF_DEAD_DAMP;
        }

        if (shipp) {
            // This has to come before physics_sim, which receives the same physics record and its
            // flags.
            obj_update_use_vel(obj, shipp);
        }

        // On the server, an object with this flag skips one simulation step. Clearing the flag
        // here means that the next step simulates it again.
        if (multi_is_server() && (obj->flags & OBJ_FLAG_JUST_UPDATED)) {
            obj->flags &= ~OBJ_FLAG_JUST_UPDATED;
        } else {
            physics_sim(&obj->pos, &obj->orient, pi, frametime);
        }

        // The controls are applied after the move, so shots and launches start from this frame's
        // position. Only the local player's object takes this path.
        if ((obj->flags & OBJ_FLAG_PLAYER_SHIP) && obj->type != OBJ_OBSERVER && obj == player_obj && Player) {
            obj_fire_controls(obj, &Player->controls, frametime);
        }

        if (shipp) {
            ship_fire_primary_weapons(obj, 1, 0, frametime);
        } else {
            ship_stop_fire_primary_banks(obj, frametime);
        }
    } else {
        ship_stop_fire_primary_banks(obj, frametime);
    }

    // This comes last, because it undoes whatever height, pitch and bank the simulation above has
    // introduced.
    if (Mission_info.flags & MISSION_FLAG_2D) {
        obj_keep_in_plane(obj);
    }
}

// Turns one set of controls into actions. In single player, or for the local player's own object,
// it handles primaries, countermeasures and secondaries. For other objects in multiplayer only the
// server acts, and of the weapons it fires only the secondaries.
void obj_fire_controls(object *obj, const flight_controls *controls, float frametime)
{
    ship *shipp = ship_of_object(obj);
    const int single_player = !game_is_multiplayer();

    if (single_player || obj == player_obj) {
        if (controls->fire_primary_count) {
            if (shipp) {
                shipp->flags |= SHIP_TRIGGER_DOWN;
            }
            ship_fire_primary_weapons(obj, 0, 0, frametime);
        } else {
            if (shipp) {
                shipp->flags &= ~SHIP_TRIGGER_DOWN;
            }
            ship_stop_fire_primary_banks(obj, frametime);
        }
        if (controls->countermeasure_count) {
            ship_launch_countermeasure(obj, -1);
        }
        // A multiplayer client doesn't launch its own secondaries here; that is left to the
        // server.
        if (controls->fire_secondary_count && (single_player || multi_is_server())) {
            ship_fire_secondary_weapon(obj, 0);
        }
    } else if (multi_is_server() && controls->fire_secondary_count) {
        ship_fire_secondary_weapon(obj, 0);
    }

    // Starting needs a ship with some engine strength, while stopping has no such condition, so a
    // burner can be turned off after the engines are lost. With both flags set in one frame, stop
    // runs last.
    if (controls->afterburner_start_flag && shipp && obj_engine_strength(shipp) != 0.0f) {
        afterburner_start(obj);
    }
    if (controls->afterburner_stop_flag) {
        afterburner_stop(obj, 1);
    }
}

void obj_move_one(object *obj, float frametime)
{
    const int type = obj->type;
    if (!obj_type_moves(type)) {
        Error("Unhandled object type %d in obj_move_one\n", type);
    }
    switch (type) {
    case OBJ_SHIP:
        ship_process_post(obj, frametime);
        break;
    case OBJ_WEAPON:
        weapon_process_post(obj, frametime);
        break;
    case OBJ_FIREBALL:
        fireball_process_post(obj, frametime);
        break;
    case OBJ_DEBRIS:
        debris_process(obj, frametime);
        break;
    case OBJ_OBSERVER:
        player_stray_reset_origin(obj);
        break;
    case OBJ_ASTEROID:
        asteroid_process(obj, frametime);
        break;
    case OBJ_JUMP_NODE:
        radar_add_contact(obj);
        break;
    default:
        break;
    }
    // Lights are added after the owner's step, so they are placed where the object ends this
    // frame.
    switch (type) {
    case OBJ_SHIP:
        obj_ship_lights(obj);
        break;
    case OBJ_WEAPON:
        obj_weapon_light(obj);
        break;
    case OBJ_FIREBALL:
        obj_fireball_light(obj);
        break;
    case OBJ_DEBRIS:
        obj_debris_lights(obj);
        break;
    default:
        break;
    }
}

void obj_move_all(float frametime)
{
    if (!obj_inited) {
        obj_init();
    }

    // Every walk below goes through obj_walk: an owner's delete or step may
    // free any object at once, the one in hand or the next.
    obj_walk walk;
    // Deletions are deferred to this point: an object marked dead during a frame keeps its slot
    // until the next pass. The dock mark is cleared here for the group moves further down; a mark
    // left from the last pass would make dock_move_group skip that group.
    obj_walk_start(&walk);
    while (object *obj = obj_walk_next(&walk)) {
        obj->flags &= ~OBJ_FLAG_DOCK_MOVED;
        if (obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
            obj_delete(OBJ_INDEX(obj));
        }
    }
    obj_walk_stop(&walk);

    // Objects created since the last merge join the table before the step walk, so they get their
    // first step in this pass.
    obj_merge_created_list();

    if (!multi_is_client()) {
        memset(obj_weapon_light_groups, 0, sizeof(obj_weapon_light_groups));
    }

    obj_walk_start(&walk);
    while (object *obj = obj_walk_next(&walk)) {
        // Observers are left out because obj_move_observer_player moves the local one.
        if ((obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) || obj->type == OBJ_OBSERVER) {
            continue;
        }
        // A playing demo would move ships and missiles from its stream.
        if (game_is_demo_playback() && !demo_object_may_move(obj)) {
            continue;
        }
        // A step that frees its own object at once ends the object's turn: the
        // slot may already hold a new object waiting for its merge.
        const int signature = obj->signature;
        // The position is taken before the pre-move step, so last_pos also covers movement made
        // there. The orientation is copied after it, so a turn made in that step isn't part of the
        // difference from last_orient.
        const vec3d start_pos = obj->pos;
        obj_pre_move(obj, frametime);
        if (obj->signature != signature) {
            continue;
        }
        obj->last_pos = start_pos;
        obj->last_orient = obj->orient;

        // Interpolation replaces the physics step entirely, including its weapon fire and plane
        // correction, and obj_move_one still follows.
        if (game_is_multiplayer() && multi_oo_interp_wanted(obj)) {
            multi_oo_interp_frame(obj, frametime);
        } else {
            obj_physics_step(obj, frametime);
        }
        if (obj->signature != signature) {
            continue;
        }

        obj_move_one(obj, frametime);
    }
    obj_walk_stop(&walk);

    // Groups are moved in a walk of their own, after every object has had its step. The fastest
    // member and the positions to align to are then final; inside the loop above, a partner could
    // be aligned first and then moved on by its own physics.
    obj_walk_start(&walk);
    while (object *obj = obj_walk_next(&walk)) {
        const int signature = obj->signature;
        dock_move_group(obj, frametime);
        // The flag is cleared only if the slot still holds the same object; otherwise the write
        // would hit whatever took its place.
        if (obj->signature == signature) {
            obj->flags &= ~OBJ_FLAG_JUST_UPDATED;
        }
    }
    obj_walk_stop(&walk);

    weapon_process_cmeasures();
    // Beams are repositioned after ships and docked groups have moved and before the collision
    // check, so collisions see beams and objects from the same frame. beam_process_all runs after
    // the check.
    beam_update_positions(frametime);
    if (Collisions_enabled) {
        obj_check_all_collisions(frametime);
    }
    turret_swarm_prune();
    beam_process_all(frametime);
    ship_process_targeting_lasers(frametime);
}

void obj_move_observer_player(float frametime)
{
    if (!multi_is_observer()) {
        return;
    }
    if (!player_obj || player_obj->type != OBJ_OBSERVER) {
        return;
    }
    // Both values must be stored before the physics step, which reads them back in two-dimensional
    // missions. obj_move_all does the same for the objects it steps.
    player_obj->last_pos = player_obj->pos;
    player_obj->last_orient = player_obj->orient;
    obj_physics_step(player_obj, frametime);
    obj_move_one(player_obj, frametime);
    player_obj->flags &= ~OBJ_FLAG_JUST_UPDATED;
}

void obj_render(object *obj)
{
    if (obj->flags & OBJ_FLAG_SHOULD_BE_DEAD) {
        return;
    }
    const int type = obj->type;
    // The first switch decides whether the object is drawn at all, and the second calls its owner.
    // A new drawable type needs a case in both: missing from the first it ends in Error, missing
    // from the second it is silently not drawn. Observers have no case in either, so they must not
    // be passed in.
    switch (type) {
    case OBJ_WEAPON:
        if (Cmdline_dis_weapons) {
            return;
        }
        break;
    case OBJ_SHIP:
    case OBJ_FIREBALL:
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
    case OBJ_SHOCKWAVE:
    case OBJ_JUMP_NODE:
        break;
    case OBJ_NONE:
    case OBJ_WAYPOINT:
    case OBJ_GHOST:
    case OBJ_BEAM:
        // Beams draw in their own pass.
        return;
    default:
        Error("Unhandled obj type %d in obj_render", type);
    }
    switch (type) {
    case OBJ_SHIP:
        ship_render(obj);
        break;
    case OBJ_WEAPON:
        weapon_render(obj);
        break;
    case OBJ_FIREBALL:
        fireball_render(obj);
        break;
    case OBJ_DEBRIS:
        debris_render(obj);
        break;
    case OBJ_ASTEROID:
        asteroid_render(obj);
        break;
    case OBJ_SHOCKWAVE:
        shockwave_render(obj);
        break;
    case OBJ_JUMP_NODE:
        jumpnode_render(obj->jnp, &obj->pos, &r3d_eye_position);
        break;
    default:
        break;
    }
}
