// The per-frame step of ships: the step after each ship object moved,
// energy transfer, the fighter beams before the objects move, and the
// boundary check of players.

#include "ship/ship.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "mission/missionmessage.h"
#include "missionui/redalert.h"
#include "model/modelanim.h"
#include "network/multi.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "radar/radar.h"
#include "ship/afterburner.h"
#include "ship/ets.h"
#include "ship/ship_internal.h"
#include "ship/shipcontrails.h"
#include "ship/shipfx.h"
#include "weapon/beam.h"
#include "weapon/corkscrew.h"
#include "weapon/emp.h"
#include "weapon/swarm.h"
#include "weapon/weapon.h"

#include <cstring>

// How often the word of disrupted subsystem types is rebuilt.
#define SHIP_DISRUPTED_CHECK_MS 250
// Energy moved per second, percent of the maximum.
#define SHIP_ENERGY_TRANSFER_RATE 4.0f
// A subsystem repair rate the class did not give.
#define SHIP_REPAIR_RATE_UNSET (-2.0f)
// Fraction of a subsystem's maximum hits regained per second: one with 200 maximum hits gains 2
// per second.
#define SHIP_SMALL_REPAIR_RATE 0.01f
// Boundary of the mission area: warnings beyond the first, the end beyond
// the second (units from the origin).
#define STRAY_WARN_DISTANCE 700000.0f
// Beyond this distance the final warning comes at once, without waiting for the counted warnings;
// observers are put back at the origin instead.
#define STRAY_KILL_DISTANCE 750000.0f
// Warnings sent before the count itself leads to the final one: counts 1 to 3 send a message,
// count 4 starts the end.
#define STRAY_WARNINGS 3
#define STRAY_WARN_INTERVAL_MS 10000
#define STRAY_FINAL_DELAY_MS 5000
// The lowest the AI's lethality falls to (it falls by Ship_lethality_decay x 100
// per second).
#define AI_LETHALITY_FLOOR (-10.0f)

// ----------------------------------------------------- subsystem queries

bool ship_subsys_disrupted(const ship_subsys *ss)
{
    if (!ss) {
        return false;
    }
    // A stamp of 0 means disrupted with no end, so it is tested before the stamp is treated as a
    // time.
    return ss->disruption_timestamp == 0 || !timestamp_passed(ss->disruption_timestamp);
}

// Disruption adds up: with 3000 ms left, a further 2000 ms ends it 5000 ms from now.
void ship_subsys_disrupt(ship_subsys *ss, int ms)
{
    // Writing a real time over a stamp of 0 would give an endless disruption an end, so such a
    // subsystem is left alone.
    if (!ss || ms <= 0 || ss->disruption_timestamp == 0) {
        return;
    }
    int left = 0;
    if (!timestamp_passed(ss->disruption_timestamp)) {
        left = timestamp_until(ss->disruption_timestamp);
    }
    ss->disruption_timestamp = timestamp(left + ms);
}

// Reads the word that ship_check_disrupted rebuilds, so the answer can lag behind
// ship_subsys_disrupted by about one check interval.
int ship_subsys_type_disrupted(const ship *shipp, int type)
{
    // The range test also keeps the shift below within the bits that the rebuild can set.
    if (!shipp || type < 0 || type >= SHIP_SUBSYS_TYPE_COUNT) {
        return 0;
    }
    return (shipp->disrupted_types >> type) & 1;
}

float ship_get_subsys_type_strength(const ship *shipp, int type)
{
    if (!shipp || type < 0 || type >= SHIP_SUBSYS_TYPE_COUNT) {
        return 1.0f;
    }
    const ship_subsys_info *info = &shipp->subsys_info[type];
    // A type without any hits counts as full strength, which also avoids dividing by zero. This
    // comes before the hull test, so such a type gives 1 even on a ship whose hull is gone.
    if (info->total_hits == 0.0f) {
        return 1.0f;
    }
    if (shipp->objnum >= 0 && shipp->objnum < MAX_OBJECTS && obj_array[shipp->objnum].hull_strength <= 0.0f) {
        return 0.0f;
    }
    const float strength = info->current_hits / info->total_hits;
    // Engines at full or zero total strength need no closer look; only a partly damaged total goes
    // on to the per-engine average.
    if (type != SUBSYSTEM_ENGINE || strength >= 1.0f || strength <= 0.0f) {
        return strength;
    }
    // Damaged engines: each engine that still runs gives at least 15%.
    float sum = 0.0f;
    int count = 0;
    const ship_subsys *head = &shipp->subsys_list;
    for (const ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        if (!ss->system_info || ss->system_info->type != SUBSYSTEM_ENGINE || ss->max_hits <= 0.0f) {
            continue;
        }
        // Each engine weighs the same whatever its maximum hits. With engines at 5 of 100 and 80
        // of 100, the parts are 0.15 and 0.8, so the result is 0.475, where the plain total would
        // give 0.425.
        const float part = ss->current_hits / ss->max_hits;
        sum += part > 0.15f ? part : 0.15f;
        count++;
    }
    // With no engine counted in the list, the type's total stands in and the division by zero is
    // avoided.
    return count > 0 ? sum / (float)count : strength;
}

// --------------------------------------------------------- energy transfer

// Moves one frame's share of a transfer pool; returns the amount moved (the
// pool shrinks towards 0 by it, and a negative pool may overshoot by up to a
// frame's rate).
static float ship_transfer_step(float *pool, float rate)
{
    if (*pool > 0.0f) {
        // Taking the smaller of the two lets the pool end at exactly 0: a pool of 1 with a rate of
        // 3 moves 1.
        const float delta = *pool < rate ? *pool : rate;
        *pool -= delta;
        return delta;
    }
    if (*pool < 0.0f) {
        const float size = -*pool;
        const float delta = size > rate ? size : rate;
        *pool += delta;
        return -delta;
    }
    return 0.0f;
}

void ship_do_energy_transfer(ship *shipp, object *objp, float frametime)
{
    // The class index is checked before it is used on Ship_classes. A dying ship keeps its pools
    // as they are.
    if (!shipp || !objp || (shipp->flags & SHIP_DYING) || shipp->ship_class < 0 ||
        shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    // The rate scales with the ship's own maximum: 500 shield points and a 0.05 s frame give 4 *
    // 0.05 * 500 / 100 = 1 point.
    const float shield_rate = SHIP_ENERGY_TRANSFER_RATE * frametime * shipp->ship_max_shield_strength / 100.0f;
    const float weapon_rate = SHIP_ENERGY_TRANSFER_RATE * frametime * sip->max_weapon_energy / 100.0f;

    const float shield_delta = ship_transfer_step(&shipp->target_shield_transfer, shield_rate);
    if (shield_delta != 0.0f) {
        obj_add_shield_strength(objp, shield_delta);
    }
    shipp->weapon_energy += ship_transfer_step(&shipp->target_weapon_transfer, weapon_rate);
}

// ---------------------------------------------------------- stray check

void player_check_stray(player *pl, int net_player_index)
{
    if (!pl || pl->stray_check_off) {
        return;
    }
    int objnum = pl->objnum;
    // A valid net index picks that player's object; otherwise the local player's object is used,
    // and the objnum stored in the player serves only when there is neither.
    if (net_player_index >= 0 && net_player_index < MAX_NET_PLAYERS) {
        objnum = net_players[net_player_index].objnum;
    } else if (player_obj) {
        objnum = OBJ_INDEX(player_obj);
    }
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[objnum];
    const float dist = vec3d_mag(&objp->pos);

    // The first warning is given at once, as the count is still 0; later ones wait for the stamp,
    // so they come about 10 seconds apart.
    if (dist > STRAY_WARN_DISTANCE && (pl->stray_warning_count == 0 || timestamp_passed(pl->stray_warning_stamp))) {
        pl->stray_warning_count++;
        // After the final warning the same stamp times the destruction, so renewing it here would
        // keep putting that off.
        if (!(pl->flags & PLAYER_FLAG_STRAY_FINAL_WARNING)) {
            pl->stray_warning_stamp = timestamp(STRAY_WARN_INTERVAL_MS);
        }
        if (pl->stray_warning_count <= STRAY_WARNINGS) {
            message_send_builtin(MESSAGE_STRAY_WARNING, nullptr, MESSAGE_PRIORITY_HIGH, 0, 0, 0, net_player_index, -1);
        } else {
            pl->flags |= PLAYER_FLAG_STRAY_WARNED;
        }
    }

    // A ship that stays between the two distances is warned at 0, 10 and 20 seconds, gets the
    // final warning at 30 and is destroyed at about 35. Beyond the second distance the final
    // warning comes on the first check.
    if (!(pl->flags & PLAYER_FLAG_STRAY_DESTROYED) &&
        (pl->stray_warning_count > STRAY_WARNINGS || dist > STRAY_KILL_DISTANCE)) {
        if (!(pl->flags & PLAYER_FLAG_STRAY_FINAL_WARNING)) {
            message_send_builtin(MESSAGE_STRAY_WARNING_FINAL, nullptr, MESSAGE_PRIORITY_HIGH, 0, 0, 0,
                                 net_player_index, -1);
            pl->flags |= PLAYER_FLAG_STRAY_FINAL_WARNING;
            pl->stray_warning_stamp = timestamp(STRAY_FINAL_DELAY_MS);
        }
        if (timestamp_passed(pl->stray_warning_stamp)) {
            // Set before the damage is applied, so the blast is dealt only once however many
            // frames follow.
            pl->flags |= PLAYER_FLAG_STRAY_DESTROYED;
            // Ten times the hull strength left, so the size of the blow follows the ship rather
            // than a fixed number.
            ship_apply_blast_damage(objp, objp, nullptr, 10.0f * objp->hull_strength);
        }
    }

    if (dist < STRAY_WARN_DISTANCE && (pl->flags & PLAYER_FLAG_STRAY_WARNED) &&
        !(pl->flags & PLAYER_FLAG_STRAY_FINAL_WARNING)) {
        pl->flags &= ~PLAYER_FLAG_STRAY_WARNED;
        pl->stray_warning_count = 1;
    }
}

// Acts only for a local observer in multiplayer, whom the server loop in ship_process_post leaves
// out of the stray check. Only the position is changed; the velocity stays.
void player_stray_reset_origin(object *obj)
{
    if (!obj || !game_is_multiplayer() || !local_net_player || !(local_net_player->flags & NPF_OBSERVER)) {
        return;
    }
    if (obj->type == OBJ_GHOST) {
        return;
    }
    if (vec3d_mag(&obj->pos) > STRAY_KILL_DISTANCE) {
        obj->pos = vmd_zero_vector;
    }
}

// ---------------------------------------------------------- fighter beams

void ship_process_fighter_beams()
{
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = ship_of_object(objp);
        if (!shipp) {
            continue;
        }
        // With the trigger up, the state goes back to bank 255 (none) and handle -1 (no beam).
        if (!(shipp->flags & SHIP_TRIGGER_DOWN)) {
            shipp->fighter_beam_bank = 255;
            shipp->fighter_beam_handle = -1;
            continue;
        }
        const int bank = shipp->fighter_beam_bank;
        const loaded_model *pm = model_get_polymodel(shipp->model_num);
        // The bank test turns away 255 as well as any index past the second bank, before it is
        // used on the weapon array. The id test makes sure the model returned is the one asked
        // for.
        if (bank > 1 || !pm || pm->id != shipp->model_num) {
            continue;
        }
        beam_fire_info fire;
        // Fields not set below stay zero, including the muzzle offset when the model has no gun
        // point for this bank.
        memset(&fire, 0, sizeof(fire));
        fire.weapon_class = shipp->weapons.primary_bank_weapons[bank];
        fire.shooter = objp;
        fire.turret = &shipp->fighter_beam_turret_data;
        fire.accuracy = 1.0f;
        fire.from_fighter = true;
        fire.bank = bank;
        if (bank < pm->gun_bank_count && pm->gun_banks && pm->gun_banks[bank].slot_count > 0) {
            fire.local_offset = pm->gun_banks[bank].points[0];
        }
        // A new laser every frame the trigger is held: it fires at once and
        // warms down in its first frame.
        shipp->fighter_beam_handle = beam_fire_targeting_laser(&fire, -1, -1, 0.0f, 0.0f);
        if (shipp->cloak_stage == 2) {
            shipfx_cloak_pending(shipp, 500, 0);
        }
        // A failed shot drops the bank to 255, so the test above skips this ship in later frames
        // until a bank is set again, even with the trigger held.
        if (shipp->fighter_beam_handle < 0) {
            shipp->fighter_beam_bank = 255;
            shipp->fighter_beam_handle = -1;
        }
    }
}

// ------------------------------------------------------ per-frame step

// Rebuilds the word of disrupted subsystem types; engines coming back on a
// ship that is not disabled give it its normal damping again.
static void ship_check_disrupted(ship *shipp, object *objp, const ship_class_info *sip)
{
    // Between rebuilds the word keeps its last value, which saves walking the subsystem list each
    // frame.
    if (!timestamp_passed(shipp->disrupted_check_stamp)) {
        return;
    }
    // The old word is kept so that the moment the engines come back can be told from engines that
    // were never disrupted.
    const int before = shipp->disrupted_types;
    int now = 0;
    const ship_subsys *head = &shipp->subsys_list;
    for (const ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        const int type = ss->system_info ? ss->system_info->type : -1;
        // One disrupted subsystem is enough to set the bit of its whole type; the bit clears only
        // when none of that type is disrupted.
        if (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT && ship_subsys_disrupted(ss)) {
            now |= 1 << type;
        }
    }
    shipp->disrupted_types = now;
    const int engines = 1 << SUBSYSTEM_ENGINE;
    // Damping is restored only on the change from disrupted to working. A disabled ship is passed
    // over, so its damping flags stay as they are.
    if ((before & engines) && !(now & engines) && !(shipp->flags & SHIP_DISABLED)) {
        objp->phys_info.flags &= ~(PF_REDUCED_DAMP | PF_DEAD_DAMP);
        objp->phys_info.side_slip_time_const = sip->damp;
    }
    shipp->disrupted_check_stamp = timestamp(SHIP_DISRUPTED_CHECK_MS);
}

// Records the banks' start ammunition once per ship.
static void ship_record_start_ammo(ship *shipp, const ship_class_info *sip)
{
    if (shipp->flags & SHIP_AMMO_COUNT_RECORDED) {
        return;
    }
    ship_weapon *sw = &shipp->weapons;
    // On a red alert mission the start count is the full load worked out from weapon and bank
    // capacity, not the rounds aboard; otherwise the current rounds are taken.
    const bool red_alert = red_alert_mission() != 0;
    for (int i = 0; i < sw->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        sw->secondary_bank_start_ammo[i] =
            red_alert ? ship_bank_full_load(sw->secondary_bank_weapons[i], sw->secondary_bank_capacity[i], 1)
                      : sw->secondary_bank_ammo[i];
    }
    if (sip->flags & SCF_BALLISTIC_PRIMARIES) {
        for (int i = 0; i < sw->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
            sw->primary_bank_start_ammo[i] =
                red_alert ? ship_bank_full_load(sw->primary_bank_weapons[i], sw->primary_bank_capacity[i], 0)
                          : sw->primary_bank_ammo[i];
        }
    }
    // Without this flag the next frame would record again, and the start counts would follow the
    // ammunition down as it is fired.
    shipp->flags |= SHIP_AMMO_COUNT_RECORDED;
}

// Hull and subsystem repair of one frame.
static void ship_auto_repair(ship *shipp, object *objp, const ship_class_info *sip, float frametime)
{
    if (sip->hull_repair_rate != 0.0f) {
        // The rate is a fraction of maximum hull per second: 0.02 on a hull of 1000 adds 1 point
        // in a 0.05 s frame.
        objp->hull_strength += sip->hull_repair_rate * shipp->ship_max_hull_strength * frametime;
        if (objp->hull_strength > shipp->ship_max_hull_strength) {
            objp->hull_strength = shipp->ship_max_hull_strength;
        }
    }

    float rate = sip->subsystem_repair_rate;
    // Only the unset value brings in the default by ship size; a rate of 0 given by the class is
    // kept and turns subsystem repair off.
    if (rate == SHIP_REPAIR_RATE_UNSET) {
        rate = (sip->flags & SCF_SMALL_SHIP) ? SHIP_SMALL_REPAIR_RATE : 0.0f;
    }
    // A class without power output repairs no subsystems, though its hull repair above has already
    // run.
    if (sip->power_output <= 0.0f || rate == 0.0f) {
        return;
    }
    ship_subsys *head = &shipp->subsys_list;
    for (ship_subsys *ss = head->next; ss && ss != head; ss = ss->next) {
        // A subsystem at 0 hits is not repaired here, so a destroyed one stays destroyed; intact
        // ones are skipped.
        if (!(ss->current_hits < ss->max_hits && ss->current_hits > 0.0f && ss->max_hits > 0.0f)) {
            continue;
        }
        ss->current_hits += ss->max_hits * rate * frametime;
        if (ss->current_hits > ss->max_hits) {
            ss->current_hits = ss->max_hits;
        }
        const int type = ss->system_info ? ss->system_info->type : -1;
        if (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT) {
            ship_subsys_info *info = &shipp->subsys_info[type];
            info->current_hits += info->total_hits * rate * frametime;
            if (info->current_hits > info->total_hits) {
                info->current_hits = info->total_hits;
            }
        }
    }
}

// The tag countdowns run out.
static void ship_tag_countdown(float *left, float frametime)
{
    if (*left > 0.0f) {
        *left -= frametime;
        // The tiny margin ends a countdown left just above 0 by rounding. At -1 the test above no
        // longer passes, so the value stays there.
        if (*left <= 0.000001f) {
            *left = -1.0f;
        }
    }
}

// A player ship docked to its support ship holds still for the rearm.
static bool ship_held_by_support(const object *objp, const ai_info *aip)
{
    if (!(aip->flags & (AI_FLAG_AWAITING_REARM | AI_FLAG_BEING_REARMED))) {
        return false;
    }
    // Only the first docked object is looked at, so the distance is measured to that one.
    const object *partner = dock_get_first_docked_object(objp);
    if (!partner) {
        return false;
    }
    vec3d diff;
    vec3d_sub(&diff, &objp->pos, &partner->pos);
    // Near means within 1.25 times the summed radii: radii of 20 and 60 give a limit of 100 units
    // between centres.
    return vec3d_mag(&diff) < 1.25f * (objp->radius + partner->radius);
}

// Runs in stages that end early: upkeep and effects come first for each ship, then warping ships,
// multiplayer clients and ships held for rearming return before the steps below them. Where a new
// step is placed decides which of these ships get it.
void ship_process_post(object *obj, float frametime)
{
    if (!obj || obj->type != OBJ_SHIP) {
        return;
    }
    ship *shipp = ship_of_object(obj);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return;
    }
    const int num = obj->instance;
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    shipp->shield_hits_this_frame = 0;

    ets_update_ship(obj, frametime);
    afterburner_process(obj, frametime);
    ship_check_disrupted(shipp, obj, sip);

    ship_dying_frame(obj, num, frametime);
    shipfx_cloak_step(shipp, frametime);
    ship_do_energy_transfer(shipp, obj, frametime);
    ship_record_start_ammo(shipp, sip);

    // Radar contacts, sparks, arcs and thruster animation are for a local view, so a standalone
    // server skips them.
    if (!game_is_standalone()) {
        if (obj != player_obj) {
            radar_add_contact(obj);
        }
        if (obj != viewer_obj) {
            // A spark time of 0 means none is scheduled, so it must not be taken for a time
            // already passed.
            if (shipp->next_spark_time != 0 && timestamp_passed(shipp->next_spark_time)) {
                shipfx_emit_spark_particles(num, -1);
            }
            shipfx_arcs_frame(shipp);
        }
        ship_thruster_anim_frame(shipp, obj, frametime);
    }

    ship_auto_repair(shipp, obj, sip, frametime);

    emp_process_ship(shipp, frametime);
    contrail_ship_process(shipp);
    shipfx_engine_wash(shipp);

    ship_tag_countdown(&shipp->tag_left, frametime);
    ship_tag_countdown(&shipp->level2_tag_left, frametime);

    const ai_info *aip = (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) ? &Ai_info[shipp->ai_index] : nullptr;
    // A ship emerging from a bay also counts as arriving, but must go on to the AI below instead
    // of the warp-in step.
    if ((shipp->flags & SHIP_ARRIVING) && (!aip || aip->mode != AI_MODE_BAY_EMERGE)) {
        shipfx_warp_in_step(obj);
        return;
    }
    if (shipp->flags & SHIP_DEPART_WARP) {
        shipfx_warp_out_step(obj);
        return;
    }

    // Clients only animate the model here; volleys, the stray check and the AI below run in single
    // player and on the server.
    if (game_is_multiplayer() && !multi_is_server()) {
        model_anim_process_ship(shipp, frametime);
        return;
    }

    ship_swarm_volley_frame(num);
    turret_swarm_volley_frame(num);
    ship_cscrew_volley_frame(num);

    // Player ships normally miss the ai_process call at the end, so their subsystems are processed
    // here instead.
    if ((obj->flags & OBJ_FLAG_PLAYER_SHIP) && aip) {
        if (ship_held_by_support(obj, aip)) {
            // Returning here also skips the stray check, the lethality decay and the AI for this
            // frame.
            return;
        }
        ai_process_subsystems(OBJ_INDEX(obj), frametime);
    }

    // Tied to the local player's ship so that the loop over all net players runs once per frame,
    // not once per ship.
    if (obj == player_obj) {
        if (!game_is_multiplayer()) {
            player_check_stray(Player, -1);
        } else if (multi_is_server()) {
            for (int i = 0; i < MAX_NET_PLAYERS; i++) {
                const net_player *np = &net_players[i];
                // Leaves out empty slots, observers and a server that is not also the host.
                if (!(np->flags & NPF_CONNECTED) || (np->flags & NPF_OBSERVER) ||
                    ((np->flags & NPF_SERVER) && !(np->flags & NPF_HOST))) {
                    continue;
                }
                if (np->objnum < 0 || np->objnum >= MAX_OBJECTS || obj_array[np->objnum].type == OBJ_GHOST) {
                    continue;
                }
                // The slot index goes along so that the check uses that player's object and passes
                // the index on with its warnings.
                player_check_stray(np->pilot, i);
            }
        }
    }

    if (shipp->ai_index >= 0 && shipp->ai_index < MAX_AI_INFO) {
        ai_info *aip_w = &Ai_info[shipp->ai_index];
        // With a decay of 0.05 and a 0.1 s frame, lethality falls by 100 * 0.05 * 0.1 = 0.5, down
        // to the floor.
        aip_w->lethality -= 100.0f * Ship_lethality_decay * frametime;
        if (aip_w->lethality < AI_LETHALITY_FLOOR) {
            aip_w->lethality = AI_LETHALITY_FLOOR;
        }
        // The local player's ship flies by its AI while the player hands it
        // over (mission start flag, autopilot).
        const bool player_handed_over = obj == player_obj && player_ai_controlled;
        if (obj->type != OBJ_OBSERVER && (!(obj->flags & OBJ_FLAG_PLAYER_SHIP) || player_handed_over)) {
            ai_process(obj, shipp->ai_index, frametime);
        }
    }
}

