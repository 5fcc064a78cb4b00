// The end of a ship: the kill, the death roll with its fireballs and final
// explosion, the blast on what is around it, and the bookkeeping of ships
// that leave the mission (destroyed, departed or vanished).

#include "ship/ship.h"

#include "ai/ai.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "demo/demo.h"
#include "fireball/fireballs.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/eventmusic.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/frameclock.h"
#include "globalincs/systemvars.h"
#include "hud/hudmessage.h"
#include "hud/hudwingmanstatus.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "jumpnode/jumpnode.h"
#include "localization/localize.h"
#include "math/floating.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_respawn.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "particle/particle.h"
#include "physics/physics.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship_internal.h"
#include "ship/shipfx.h"
#include "ship/shipmsg.h"
#include "stats/scoring.h"
#include "weapon/beam.h"
#include "weapon/emp.h"
#include "weapon/shockwave.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

// Game sounds of the death.
#define SND_DEATH_ROLL 6
#define SND_SHIP_EXPLODE_2 7
#define SND_VAPORIZED 23
#define SND_SHIP_EXPLODE_1 49
#define SND_CAPSHIP_EXPLODE 59

// Turn rates of the death roll never pass this (radians per second).
#define DEATHROLL_ROTVEL_CAP 4.725f
// The mass term of the spin divides; a ship of 2.5 or less would divide by
// zero or spin backwards, so the term keeps at least this.
#define DEATHROLL_MASS_TERM_MIN 0.1f

// Three random angles of a death shockwave's model: 0 up to just under a
// full turn.
#define SHOCKWAVE_ANGLE_MAX 6.2517695f

// Checks both the slot number and the object number it holds, so a caller that passes may index
// Ships and then obj_array without further tests. A freed slot is told by a negative objnum.
static bool ship_slot_ok(int shipnum)
{
    return shipnum >= 0 && shipnum < MAX_SHIPS && Ships[shipnum].objnum >= 0 && Ships[shipnum].objnum < MAX_OBJECTS;
}

// Accepts a null ship and returns null for it or for a class out of range. Callers can therefore
// chain it onto a ship lookup and test only the final result, as ship_blow_up_area does.
static ship_class_info *ship_class_of(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

// Returns null when the ship is null or its AI slot is out of range, so every use of the result
// has to be tested first.
static ai_info *ship_ai_of(const ship *shipp)
{
    if (!shipp || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

// A ship without an AI slot counts as not kamikaze, so the rest of the death code needs no
// separate test for that.
static bool ship_is_kamikaze(const ship *shipp)
{
    const ai_info *aip = ship_ai_of(shipp);
    return aip && (aip->flags & AI_FLAG_KAMIKAZE);
}

// The sound is skipped when the table is absent or shorter than the fixed sound numbers used here.
// A small table therefore gives a silent death and not a read past its end.
static void ship_death_play_3d(int sound, const vec3d *pos, float radius, int priority = 0)
{
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], pos, &r3d_eye_position, radius, nullptr, 0, 1.0f, priority);
    }
}

// The object that owns a weapon or shockwave, when it still lives.
static object *ship_owner_of(const object *objp)
{
    // Object slots are reused, so the parent index alone could name a newer object. The signature
    // saved in parent_sig must still match the one in the slot; otherwise the owner counts as
    // gone.
    if (!objp || objp->parent < 0 || objp->parent >= MAX_OBJECTS) {
        return nullptr;
    }
    object *owner = &obj_array[objp->parent];
    if (owner->type == OBJ_NONE || owner->signature != objp->parent_sig) {
        return nullptr;
    }
    return owner;
}

// A ship's name, or the callsign of the player flying it in multiplayer.
static const char *ship_log_name(const object *objp, const ship *shipp)
{
    // In multiplayer an AI ship has no matching player and falls through to its ship name, as does
    // a player slot without a pilot.
    if (game_is_multiplayer() && objp) {
        const int index = multi_player_index_by_object(objp);
        if (index >= 0 && index < MAX_NET_PLAYERS && net_players[index].pilot) {
            return net_players[index].pilot->callsign;
        }
    }
    return shipp->ship_name;
}

// ------------------------------------------------------------------ killers

// The name of the killer as the log and the killer record show it.
static void ship_killer_name(char *out, int size, const object *killer_ship_obj)
{
    // The buffer is emptied first, so a killer that is not a ship leaves an empty string and not
    // uninitialised text for the callers to copy.
    out[0] = '\0';
    const ship *kshipp = ship_of_object(killer_ship_obj);
    if (!kshipp) {
        return;
    }
    snprintf(out, size, "%s", ship_log_name(killer_ship_obj, kshipp));
}

static int ship_species_of(const object *objp)
{
    const ship_class_info *sip = ship_class_of(ship_of_object(objp));
    return sip ? sip->species : -1;
}

// Fills in the killer record of a player by the type of the killing object. The PLAYER_FLAG_KILLED
// bits are only added with OR and never cleared here, so flags from an earlier death stay until
// other code resets them. Weapons and shockwaves are traced back to their owner for species and
// name, while the object type and weapon class describe the thing that struck.
void ship_record_player_killer(object *killer_obj, player *pl)
{
    if (!pl) {
        return;
    }
    char name[sizeof(pl->killer_parent_name)];
    // With no killer the record is reset to -1 and an empty name. ship_kill calls in only when it
    // has a killer, so this branch serves other callers.
    if (!killer_obj) {
        pl->killer_objtype = -1;
        pl->killer_weapon_index = -1;
        pl->killer_parent_name[0] = '\0';
        pl->killer_species = -1;
        return;
    }
    const object *own = player_obj;
    switch (killer_obj->type) {
    case OBJ_SHIP: {
        const ship *kshipp = ship_of_object(killer_obj);
        pl->killer_objtype = OBJ_SHIP;
        pl->killer_weapon_index = -1;
        pl->killer_species = ship_species_of(killer_obj);
        // SHIP_EXPLODED is set by ship_dying_frame at the final explosion. A killer ship that
        // carries it did its harm by blowing up, not by ramming.
        if (kshipp && (kshipp->flags & SHIP_EXPLODED)) {
            pl->flags |= PLAYER_FLAG_KILLED_BY_EXPLOSION;
        }
        const ship *dead = ship_of_object(own);
        if (dead && dead->wash_killed) {
            pl->flags |= PLAYER_FLAG_KILLED_BY_ENGINE_WASH;
        }
        ship_killer_name(name, sizeof(name), killer_obj);
        SAFE_STRCPY(pl->killer_parent_name, name);
        break;
    }
    case OBJ_WEAPON: {
        // The owner may have died since the shot. The species then becomes -1 and the name stays
        // empty, but the weapon class is still recorded.
        const object *owner = ship_owner_of(killer_obj);
        const int wc = (killer_obj->instance >= 0 && killer_obj->instance < MAX_WEAPONS)
                           ? Weapons[killer_obj->instance].weapon_info_index
                           : -1;
        pl->killer_objtype = OBJ_WEAPON;
        pl->killer_weapon_index = wc;
        pl->killer_species = ship_species_of(owner);
        // The player was hit by a weapon of their own. Only a valid class of subtype WP_MISSILE
        // earns the missile flag; every other weapon, and an invalid class, gets the unknown one.
        if (owner && owner == own) {
            const bool secondary = wc >= 0 && wc < Num_weapon_types && Weapon_classes[wc].subtype == WP_MISSILE;
            pl->flags |= secondary ? PLAYER_FLAG_KILLED_SELF_MISSILES : PLAYER_FLAG_KILLED_SELF_UNKNOWN;
        }
        ship_killer_name(name, sizeof(name), owner);
        SAFE_STRCPY(pl->killer_parent_name, name);
        break;
    }
    case OBJ_SHOCKWAVE: {
        const object *owner = ship_owner_of(killer_obj);
        pl->killer_objtype = OBJ_SHOCKWAVE;
        pl->killer_weapon_index = (killer_obj->instance >= 0 && killer_obj->instance < MAX_SHOCKWAVES)
                                      ? shockwave_weapon_class(killer_obj->instance)
                                      : -1;
        pl->killer_species = ship_species_of(owner);
        if (owner && owner == own) {
            pl->flags |= PLAYER_FLAG_KILLED_SELF_SHOCKWAVE;
        }
        ship_killer_name(name, sizeof(name), owner);
        SAFE_STRCPY(pl->killer_parent_name, name);
        break;
    }
    case OBJ_BEAM: {
        pl->killer_objtype = OBJ_BEAM;
        pl->killer_weapon_index = beam_weapon_class(killer_obj);
        // Species and name get their defaults first and are replaced only when the shooter is
        // still a ship object. A beam fired by anything else keeps -1 and an empty name.
        pl->killer_species = -1;
        pl->killer_parent_name[0] = '\0';
        const int shooter = beam_shooter_objnum(killer_obj);
        if (shooter >= 0 && shooter < MAX_OBJECTS && obj_array[shooter].type == OBJ_SHIP) {
            const ship *sshipp = ship_of_object(&obj_array[shooter]);
            if (sshipp) {
                SAFE_STRCPY(pl->killer_parent_name, sshipp->ship_name);
                pl->killer_species = ship_species_of(&obj_array[shooter]);
            }
        }
        break;
    }
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
        pl->killer_objtype = killer_obj->type;
        pl->killer_weapon_index = -1;
        pl->killer_species = -1;
        pl->killer_parent_name[0] = '\0';
        break;
    // Other object types leave the previous killer fields untouched.
    default:
        break;
    }
}

// Starts the player's death sequence: posts the game event, places the death camera, drops the
// target and stops the local EMP effect. The event goes out even when there is no player object;
// the camera and the rest need one.
void ship_player_death_start(object *killer_obj)
{
    gameseq_post_event(GS_EVENT_DEATH_DIED);
    object *own = player_obj;
    if (!own) {
        return;
    }
    object *look = killer_obj;
    // The camera should look toward whoever fired, not toward the shot, so weapons, shockwaves and
    // beams are swapped for their owner. If that owner is gone, the player's own ship takes its
    // place below.
    if (look && (look->type == OBJ_WEAPON || look->type == OBJ_SHOCKWAVE)) {
        look = ship_owner_of(look);
    } else if (look && look->type == OBJ_BEAM) {
        const int shooter = beam_shooter_objnum(look);
        look = (shooter >= 0 && shooter < MAX_OBJECTS) ? &obj_array[shooter] : nullptr;
    }
    if (!look) {
        look = own;
    }

    // Builds 2 * (forward + right) + up and normalizes it. The three axes are perpendicular unit
    // vectors, so the sum (2, 2, 1) has length 3 and the result is about 0.67 forward, 0.67 right
    // and 0.33 up.
    vec3d view_dir = own->orient.fvec;
    vec3d_add_to(&view_dir, &own->orient.rvec);
    vec3d_scale(&view_dir, 2.0f);
    vec3d_add_to(&view_dir, &own->orient.uvec);
    vec3d_normalize_quiet(&view_dir);

    vec3d dir;
    float dist;
    if (look == own) {
        // Without a killer to look toward, the camera goes 50 units straight ahead of the ship.
        dir = own->orient.fvec;
        dist = 50.0f;
    } else {
        dist = vec3d_normalized_dir(&dir, &look->pos, &own->pos);
        // The camera moves along the line to the killer but at most 100 units from the ship. A
        // killer 300 away gives 100; one 40 away gives 40, which is the killer's own position
        // before the sideways step below.
        if (dist > 100.0f) {
            dist = 100.0f;
        }
    }
    vec3d camera = own->pos;
    vec3d_add_scaled(&camera, &dir, dist);
    // Shifts the camera 10 units off the line to the killer. The right axis serves unless the line
    // runs within about 37 degrees of it (cosine above 0.8), where a step to the right would
    // hardly leave the line; the forward axis is used then.
    if (fabsf(vec3d_dot(&own->orient.rvec, &dir)) <= 0.8f) {
        vec3d_add_scaled(&camera, &own->orient.rvec, 10.0f);
    } else {
        vec3d_add_scaled(&camera, &own->orient.fvec, 10.0f);
    }
    Death_camera.pos = camera;
    Death_camera.drift = view_dir;
    Death_camera.placed = 1;

    if (Player_ai) {
        ai_set_target(Player_ai, -1);
    }
    emp_stop_local();
}

// ---------------------------------------------------------------- the kill

void ship_kill(object *ship_obj, object *killer_obj, float overkill, int self_destruct)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    const bool decides = ship_decides_damage();

    if ((ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) && killer_obj) {
        player *pl = nullptr;
        if (!game_is_multiplayer()) {
            pl = Player;
        } else {
            const int index = multi_player_index_by_object(ship_obj);
            if (index >= 0 && index < MAX_NET_PLAYERS) {
                pl = net_players[index].pilot;
            }
        }
        // Only the machine that decides damage writes the record. In multiplayer the pilot is
        // looked up from the ship, so the server can fill in the record of a remote player.
        if (pl && decides) {
            ship_record_player_killer(killer_obj, pl);
        }
    }

    if (ship_obj == player_obj) {
        ship_player_death_start(killer_obj);
    }

    if (shipp->flags & SHIP_VAPORIZE) {
        if (OBJ_INDEX(ship_obj) < MAX_OBJECTS) {
            // A vaporized ship throws only small debris, between 5 and 16 pieces. With
            // debris_amount at 2 the random factor of 0.5 to 1.5 gives 4 to 12, plus 5 makes 9 to
            // 17, and the cap brings that to 16.
            int n = (int)((rand_float01() + 0.5f) * (float)Detail.debris_amount * 4.0f) + 5;
            if (n > 16) {
                n = 16;
            }
            for (int i = 0; i < n; i++) {
                debris_create(ship_obj, -1, -1, &ship_obj->pos, &ship_obj->pos, 0, 1.4f);
            }
        }
    }
    game_special_event_trigger(ship_obj, nullptr);

    // Clients that do not decide damage, and demo playback, skip scoring, log and praise.
    if (!ship_is_damage_client() && !game_is_demo_playback()) {
        scoring_eval_kill(ship_obj);

        char killer_name[NAME_LENGTH] = "";
        // Stays at -1 when nobody is on record as an attacker. The log entry then carries no
        // share, and the praise test below, which needs more than 10, cannot pass.
        int percent = -1;
        // Slot 0 is read after scoring_eval_kill has run. It holds the signature and damage share
        // of the attacker that the log names, which need not be killer_obj, the object that struck
        // the last blow.
        if (shipp->damage_attacker_sig[0] != -1) {
            const int sig = shipp->damage_attacker_sig[0];
            const int killer_ship = ship_find_by_signature(sig);
            if (killer_ship >= 0) {
                const ship *kshipp = &Ships[killer_ship];
                const object *kobj = &obj_array[kshipp->objnum];
                snprintf(killer_name, sizeof(killer_name), "%s", ship_log_name(kobj, kshipp));
            } else {
                // The attacker may have left the mission before its victim died, so the exit
                // records are searched for the name as well.
                const int exited = ship_find_exited_ship_by_signature(sig);
                if (exited >= 0) {
                    SAFE_STRCPY(killer_name, Exited_ships[exited].ship_name);
                }
            }
            // The stored share is a fraction: 0.42 is logged as 42.
            percent = (int)(100.0f * shipp->damage_by_attacker[0]);
        }
        // ship_self_destruct has already written its own log entry, so a second one for the same
        // death is held back.
        if (!self_destruct) {
            mission_log_add_entry(LOG_SHIP_DESTROYED, ship_log_name(ship_obj, shipp), killer_name, percent);
        }
        // Praise needs the final hit to come from something the player's ship owns, and the top
        // attacker's share to be above 10 percent. It does not check that this attacker is the
        // player.
        if (percent > 10 && killer_obj && player_obj && killer_obj->parent_sig == player_obj->signature) {
            ship_maybe_praise_player(shipp);
        }
    }

    // From here on SHIP_DYING is set, provided the ship has a valid class, and the ship belongs to
    // ship_dying_frame.
    ship_start_death_roll(ship_obj, overkill);

    if (game_is_multiplayer() && multi_is_server()) {
        multi_respawn_ship_died(ship_obj);
        send_ship_kill(ship_obj, killer_obj, overkill, self_destruct);
    }

    if (!(ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) && (Cmdline_merova || (shipp->flags & SHIP_FROM_PLAYER_WING))) {
        ship_msg_death_chance(shipp);
    }
    if (!game_is_multiplayer() && ship_obj == player_obj) {
        ship_msg_player_dead();
    }
}

void ship_self_destruct(object *ship_obj)
{
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    // Logged before the kill, with no killer and a share of -1. The flag passed to ship_kill below
    // keeps the ordinary destroyed entry out of the log.
    mission_log_add_entry(LOG_SELF_DESTRUCTED, ship_log_name(ship_obj, shipp), nullptr, -1);

    if (game_is_multiplayer() && multi_is_server()) {
        const int index = multi_player_index_by_object(ship_obj);
        if (index >= 0 && index < MAX_NET_PLAYERS && (net_players[index].flags & NPF_CONNECTED) &&
            net_players[index].pilot) {
            char text[256];
            snprintf(text, sizeof(text), "%s %s", net_players[index].pilot->callsign,
                     XSTR("Self destructed", 1476));
            multi_send_chat_text(&net_players[index], text, MULTI_MSG_ALL, nullptr, nullptr, MULTI_MSG_TYPE_HUD);
            // The chat message goes to the players over the network; a server that is itself being
            // played on also shows the text on its own HUD.
            if (!game_is_standalone()) {
                hud_message_printf("%s", text);
            }
        }
    }
    // Passing no killer means the player's killer record is left alone and, for the local player,
    // the death camera falls back to the view ahead of the ship.
    ship_kill(ship_obj, nullptr, 1.0f, 1);
}

// ---------------------------------------------------------- the death roll

void ship_start_death_roll(object *ship_obj, float overkill)
{
    if (!ship_obj || ship_obj->type != OBJ_SHIP || ship_obj->instance < 0 || ship_obj->instance >= MAX_SHIPS) {
        return;
    }
    ship *shipp = &Ships[ship_obj->instance];
    ship_class_info *sip = ship_class_of(shipp);
    if (!sip) {
        return;
    }

    if (game_is_demo_recording()) {
        demo_write_ship_dying(ship_obj);
    }
    ai_warn_ships_of_ship_shockwave(ship_obj);
    // A kill is an event, not a step of the ship (damage, the mission
    // language, scripts and the network all reach it): its barrels slow by
    // the running frame's step.
    ship_stop_fire_primary_banks(ship_obj, flFrametime);

    // ship_dying_frame ignores ships without this flag.
    shipp->flags |= SHIP_DYING;
    ship_obj->phys_info.flags |= PF_REDUCED_DAMP | PF_DEAD_DAMP;

    const float radius = ship_obj->radius;
    const int expl_damage = ship_get_explosion_damage(shipp);
    int roll;
    if (radius < 80.0f) {
        roll = 3000 - (int)(1.01f - 4.0f * overkill);
    } else {
        roll = 3000;
    }
    // The adjustments run in a fixed order and later ones win. Cargo cuts 3000 ms to 750, a
    // player's ship is raised to at least 1000, and a large explosion adds time on top. Kamikaze
    // then overrides all of that with 2 ms, and SCF_AMBRITH overrides even kamikaze.
    if (sip->flags & SCF_CARGO) {
        roll /= 4;
    }
    if (roll < 2) {
        roll = 2;
    }
    const bool kamikaze = ship_is_kamikaze(shipp);
    if ((ship_obj->flags & OBJ_FLAG_PLAYER_SHIP) && !kamikaze && roll < 1000) {
        roll = 1000;
    }
    // Ships with a strong blast roll longer. Radius 100 and damage 500 add 3000 + 400 + 2000 =
    // 5400 ms, so a base of 3000 becomes 8400.
    if (expl_damage >= 250) {
        roll += 3000 + (int)(4.0f * radius + 4.0f * (float)expl_damage);
    }
    if (kamikaze) {
        roll = 2;
    }
    if (sip->flags & SCF_AMBRITH) {
        // Gives 7 to 10 seconds. The write below goes to the class record, so it holds for every
        // ship of the class. It steers ship_dying_frame away from the breaking-apart path and the
        // ordinary small fireballs.
        roll = 7000 + (int)(rand_float01() * 3000.0f);
        sip->explosion_propagates = 0;
    }
    shipp->final_death_time = timestamp(roll);
    shipp->really_final_death_time = timestamp(roll);
    // Only final_death_time is shortened to 100 ms; really_final_death_time keeps the full roll.
    if (shipp->flags & SHIP_VAPORIZE) {
        shipp->final_death_time = timestamp(100);
    }
    shipp->pre_death_explosion_done = 0;
    // Due at once, so the first fireball can appear on the first frame of the roll.
    shipp->next_fireball_time = timestamp(0);

    // The undocking comes before the spin is chosen, because the test for dead docked partners
    // further down decides whether a random spin is added.
    ai_undock_dying_ship(ship_obj);

    if (Snds && SND_DEATH_ROLL < Num_game_sounds) {
        shipp->death_roll_snd =
            snd_play_3d(&Snds[SND_DEATH_ROLL], &ship_obj->pos, &r3d_eye_position, radius, nullptr, 0, 1.0f, 1);
    }

    // Heavy ships tumble more slowly. Mass 250 gives log10(100) = 2.
    float m = log10f(ship_obj->phys_info.mass / 2.5f);
    if (!(m >= DEATHROLL_MASS_TERM_MIN)) {
        m = DEATHROLL_MASS_TERM_MIN;  // also catches NaN from a mass of 0 or less
    }
    const float speed = vec3d_mag_quick(&ship_obj->phys_info.vel);
    // Fast ships spin harder. At speed 67 with a mass term of 2 the sum is 70 / 70 * 5.5 / 2 *
    // 0.75 + 1.6 / 4, about 2.46 radians per second.
    float rate = ((speed + 3.0f) / 70.0f * 5.5f / m) * 0.75f + 1.6f / (m + 2.0f);
    // Limits the speed of the hull's outer edge, which is rate times radius, to 150. A ship of
    // radius 100 with a rate of 2.46 is cut to 1.5, while one of radius 20 keeps its rate.
    if (radius > 0.0f && rate * radius > 150.0f) {
        rate = 150.0f / radius;
    }

    // The roll starts from the spin the ship already has. A ship still joined to a dead partner
    // keeps exactly that; the random part is left out for it.
    shipp->deathroll_rotvel = ship_obj->phys_info.rotvel;
    if (!obj_is_dead_docked(ship_obj)) {
        vec3d *rv = &shipp->deathroll_rotvel;
        // The random part reaches one rate either way about x, one and a half about y and three
        // about z, so the roll about the long axis dominates.
        rv->x += (rand_float01() - 0.5f) * 2.0f * rate;
        rv->x = fminf(fmaxf(rv->x, -DEATHROLL_ROTVEL_CAP), DEATHROLL_ROTVEL_CAP);
        rv->y += (rand_float01() - 0.5f) * 3.0f * rate;
        rv->y = fminf(fmaxf(rv->y, -DEATHROLL_ROTVEL_CAP), DEATHROLL_ROTVEL_CAP);
        rv->z += (rand_float01() - 0.5f) * 6.0f * rate;
        const float larger = fmaxf(fabsf(rv->x), fabsf(rv->y));
        // Keeps the z spin at least twice the larger of the other two, with its sign preserved.
        // With x = 1, y = -0.5 and z = 0.8, z becomes 2. The cap comes last and may break the
        // ratio: x = 3 asks for 6 and gets 4.725.
        if (fabsf(rv->z) < 2.0f * larger) {
            rv->z = (rv->z < 0.0f ? -2.0f : 2.0f) * larger;
        }
        rv->z = fminf(fmaxf(rv->z, -DEATHROLL_ROTVEL_CAP), DEATHROLL_ROTVEL_CAP);
    }

    // The spin rate also sets how sideways drift fades: a faster tumble gives a shorter time
    // constant. The zero test guards the division.
    ship_obj->phys_info.side_slip_time_const = rate > 0.0f ? 4.0f / rate : 0.0f;
    ship_obj->phys_info.rotdamp = 10000.0f;
    ship_obj->phys_info.max_vel = {0.0f, 0.0f, 0.0f};
    ship_obj->phys_info.max_rotvel = {0.0f, 0.0f, 0.0f};
}

// ------------------------------------------------------------ area damage

void ship_blow_up_area(object *ship_obj)
{
    ship *shipp = ship_of_object(ship_obj);
    const ship_class_info *sip = ship_class_of(shipp);
    // A null ship yields a null class, so this one test also protects the uses of shipp below.
    if (!sip || (Mission_info.game_type & MISSION_TYPE_TRAINING)) {
        return;
    }
    const ai_info *aip = ship_ai_of(shipp);
    const bool overridden = ship_override_index_valid(shipp->explosion_override, SHIP_EXPLOSION_OVERRIDE_COUNT);
    float inner;
    float outer;
    float damage;
    float blast;
    float speed;
    // Only a kamikaze whose hull is at -1000 or below gets this blast, and an override takes
    // precedence. ship_dying_hull_decay leaves negative hulls alone, so the value survives the
    // roll. Radius 20 and kamikaze_damage 100 give radii of 40 and 80, damage 100 and blast 500.
    if (aip && (aip->flags & AI_FLAG_KAMIKAZE) && ship_obj->hull_strength <= -1000.0f && !overridden) {
        inner = 2.0f * ship_obj->radius;
        outer = 4.0f * ship_obj->radius;
        damage = (float)aip->kamikaze_damage;
        blast = 5.0f * damage;
        speed = 100.0f;
    } else if (overridden) {
        // Six consecutive override values: inner radius, outer radius, damage, blast, a switch for
        // the shockwave, and its speed. With the switch at 0 the speed is 0, which selects the
        // instant blast below.
        const int first = shipp->explosion_override;
        inner = (float)ship_override_value(first);
        outer = (float)ship_override_value(first + 1);
        damage = (float)ship_override_value(first + 2);
        blast = (float)ship_override_value(first + 3);
        speed = ship_override_value(first + 4) != 0 ? (float)ship_override_value(first + 5) : 0.0f;
    } else {
        inner = sip->shockwave.inner_radius;
        outer = sip->shockwave.outer_radius;
        damage = sip->shockwave.damage;
        blast = sip->shockwave.blast;
        speed = sip->shockwave.speed;
    }
    // Too weak to matter only if both are small; a pure push without damage still goes ahead.
    if (damage < 0.1f && blast < 0.1f) {
        return;
    }

    if (speed > 0.0f) {
        // Works on a copy of the class's shockwave, so an override or a random rotation never
        // leaks into other ships of the class.
        shockwave_params sw = sip->shockwave;
        sw.inner_radius = inner;
        sw.outer_radius = outer;
        sw.damage = damage;
        sw.blast = blast;
        sw.speed = speed;
        sw.rotation.x = rand_float_range(0.0f, SHOCKWAVE_ANGLE_MAX);
        sw.rotation.y = rand_float_range(0.0f, SHOCKWAVE_ANGLE_MAX);
        sw.rotation.z = rand_float_range(0.0f, SHOCKWAVE_ANGLE_MAX);
        shipfx_death_shockwaves(shipp, &sw);
        return;
    }

    // Damage falls off linearly between the two radii; the walk survives
    // whatever the hits destroy.
    obj_walk walk;
    obj_walk_start(&walk);
    while (object *objp = obj_walk_next(&walk)) {
        // Skips the exploding ship itself and objects already marked for removal.
        if (objp == ship_obj || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
            continue;
        }
        const bool is_ship = objp->type == OBJ_SHIP;
        if (!is_ship && objp->type != OBJ_ASTEROID) {
            continue;
        }
        if (is_ship) {
            const ship_class_info *tsip = ship_class_of(ship_of_object(objp));
            if (!tsip || (tsip->flags & SCF_NAVBUOY)) {
                continue;
            }
        }
        const float d = vec3d_dist_quick(&objp->pos, &ship_obj->pos);
        if (d > outer) {
            continue;
        }
        float scale = 1.0f;
        // Full strength inside the inner radius. With radii 50 and 150 and damage 200, a target at
        // 100 gets a scale of 0.5 and so 100 damage. The second test prevents a division by zero
        // when the radii are equal.
        if (d >= inner && outer > inner) {
            scale = 1.0f - (d - inner) / (outer - inner);
        }
        const float hit_damage = damage * scale;
        const float hit_blast = blast * scale;
        if (is_ship) {
            ship_apply_blast_damage(objp, ship_obj, &ship_obj->pos, hit_damage);
            vec3d dir;
            // The push points from the explosion toward the target and weakens with the same scale
            // as the damage. Asteroids take damage only.
            vec3d_sub(&dir, &objp->pos, &ship_obj->pos);
            vec3d_normalize_quiet(&dir);
            vec3d impulse;
            vec3d_copy_scale(&impulse, &dir, hit_blast);
            const vec3d centre = {0.0f, 0.0f, 0.0f};
            ship_apply_whack(&impulse, &centre, objp);
        } else {
            asteroid_hit(objp, ship_obj, nullptr, hit_damage);
        }
    }
    obj_walk_stop(&walk);
}

// Hurts and pushes apart the dead ships still joined to this one, then cuts the links. Both final
// explosion paths of the dying ship call it before the object can be removed.
void ship_blow_up_docked(object *ship_obj, ship *shipp)
{
    if (!ship_obj || !shipp) {
        return;
    }
    // Every pass unlinks one partner; the bound guards a list that will not
    // shrink.
    for (int guard = 0; guard < MAX_OBJECTS; guard++) {
        object *partner = dock_get_first_dead_docked_object(ship_obj);
        if (!partner) {
            break;
        }
        // Each partner takes a fifth of this ship's full hull strength: 1000 points give 200
        // damage.
        ship_apply_blast_damage(partner, ship_obj, &ship_obj->pos, 0.2f * shipp->ship_max_hull_strength);
        const float m1 = ship_obj->phys_info.mass;
        const float m2 = partner->phys_info.mass;
        vec3d dir;
        vec3d_sub(&dir, &partner->pos, &ship_obj->pos);
        vec3d_normalize_quiet(&dir);
        const float total = m1 + m2;
        vec3d impulse;
        // The impulse is 50 times the reduced mass, so the lighter body gains more speed. Masses
        // of 100 and 300 give 50 * 30000 / 400 = 3750. This ship receives the same impulse in the
        // opposite direction, and a total mass of 0 gives no push.
        vec3d_copy_scale(&impulse, &dir, total > 0.0f ? 50.0f * m1 * m2 / total : 0.0f);
        const vec3d centre = {0.0f, 0.0f, 0.0f};
        ship_apply_whack(&impulse, &centre, partner);
        vec3d back;
        vec3d_copy_scale(&back, &impulse, -1.0f);
        ship_apply_whack(&back, &centre, ship_obj);
        vec3d_scale(&partner->phys_info.rotvel, 2.0f);
        dock_dead_unlink(ship_obj, partner);
    }
}

// ----------------------------------------------------- the per-frame death

static void ship_dying_hull_decay(object *objp, const ship *shipp, float frametime)
{
    if (objp->hull_strength <= 0.0f) {
        return;
    }
    const int left = timestamp_is_set(shipp->final_death_time) ? timestamp_until(shipp->final_death_time) : 0;
    if (left <= 0) {
        objp->hull_strength = 0.0f;
        return;
    }
    // Removes the fraction of the remaining time that this frame covers, which makes the fall
    // linear. With 500 hull, 2000 ms left and a frame of 0.1 s, 5 percent goes and 475 remain; the
    // next frame takes 100 / 1900 of that, again 25.
    objp->hull_strength += -1000.0f * frametime * objp->hull_strength / (float)left;
    if (objp->hull_strength < 0.0f) {
        objp->hull_strength = 0.0f;
    }
}

// The object is gone: the end of the player's death and the exit record.
static void ship_dying_remove(object *objp, int shipnum)
{
    if (objp == player_obj) {
        gameseq_post_event(GS_EVENT_DEATH_BLEW_UP);
    }
    objp->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    ship_destroyed(shipnum);
}

// The whole death of a vaporized ship: it waits for the short timer, plays one sound, frees dead
// partners and removes the object. It has no fireballs, no area blast and no break-up.
static void ship_vaporize_frame(object *objp, ship *shipp, int shipnum)
{
    if (!timestamp_is_set(shipp->final_death_time) || !timestamp_passed(shipp->final_death_time)) {
        return;
    }
    // Clearing the timer makes the end run once.
    shipp->final_death_time = timestamp(-1);
    ship_death_play_3d(SND_VAPORIZED, &objp->pos, objp->radius);
    if (obj_is_dead_docked(objp)) {
        ship_blow_up_docked(objp, shipp);
    }
    ship_dying_remove(objp, shipnum);
}

// A random point of the ship's hull, in the world.
static void ship_random_hull_point(vec3d *out, const object *objp, const ship *shipp)
{
    vec3d p1;
    vec3d p2;
    // The model call delivers two points; only the first is used here. It is in model space, so it
    // is turned by the ship's orientation and then moved to its position.
    model_submodel_two_random_points(shipp->model_num, -1, &p1, &p2);
    vec3d world;
    vec3d_unrotate(&world, &p1, &objp->orient);
    vec3d_add(out, &world, &objp->pos);
}

// A burst of smoke particles of a dying ship: counts, lives (s), speeds,
// radii and the range factor; they move with the ship and spread about its
// up axis.
struct death_burst {
    int count_min, count_max;
    float life_min, life_max;
    float speed_min, speed_max;
    float radius_min, radius_max;
    float range;
};

// Copies the burst into an emitter at the given point. The ship's velocity is added to the
// emitter, since otherwise the smoke would be left behind by a drifting wreck.
static void ship_death_particles(const object *objp, const vec3d *pos, const death_burst *b)
{
    particle_emitter_info pe = {};
    pe.count_min = b->count_min;
    pe.count_max = b->count_max;
    pe.pos = *pos;
    pe.velocity = objp->phys_info.vel;
    pe.life_min = b->life_min;
    pe.life_max = b->life_max;
    pe.normal = objp->orient.uvec;
    pe.normal_variance = 2.0f;
    pe.speed_min = b->speed_min;
    pe.speed_max = b->speed_max;
    pe.radius_min = b->radius_min;
    pe.radius_max = b->radius_max;
    particle_emit(&pe, PARTICLE_SMOKE2, -1, b->range);
}

// Drives a dying ship one frame at a time through timers: small fireballs, a pre-death explosion,
// the final explosion and, after a further delay, removal. Each one-time stage clears its timer or
// sets a flag so that it does not repeat. Several stages can run in the same frame, because the
// blocks are passed in sequence.
void ship_dying_frame(object *objp, int shipnum, float frametime)
{
    if (!objp || !ship_slot_ok(shipnum)) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    if (!(shipp->flags & SHIP_DYING) || (objp->flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
        return;
    }
    ship_class_info *sip = ship_class_of(shipp);
    if (!sip) {
        return;
    }
    const int objnum = OBJ_INDEX(objp);
    const bool ambrith = (sip->flags & SCF_AMBRITH) != 0;

    ship_dying_hull_decay(objp, shipp, frametime);

    if (shipp->flags & SHIP_VAPORIZE) {
        ship_vaporize_frame(objp, shipp, shipnum);
        return;
    }
    // Set anew each frame, so that the physics keeps steering toward the spin chosen at the start
    // of the roll.
    objp->phys_info.desired_rotvel = shipp->deathroll_rotvel;

    // Small fireballs over the hull while it rolls.
    if (!ship_is_kamikaze(shipp) && sip->explosion_propagates && timestamp_is_set(shipp->next_fireball_time) &&
        timestamp_passed(shipp->next_fireball_time)) {
        vec3d pos;
        ship_random_hull_point(&pos, objp, shipp);
        const int type = (rand() & 1) ? FIREBALL_EXPLOSION_LARGE1 : FIREBALL_EXPLOSION_LARGE2;
        fireball_create(&pos, type, objnum, 0.1f * objp->radius, 0, &objp->phys_info.vel);
        // The next one follows after a third to half a second.
        shipp->next_fireball_time = timestamp((int)rand_float_range(333.0f, 500.0f));
        shipfx_split_sound(objp->radius, &pos, shipp->explosion_snd_handles);
    }

    if (ambrith && timestamp_is_set(shipp->next_fireball_time) && timestamp_passed(shipp->next_fireball_time)) {
        vec3d dir;
        vec3d_rand_unit(&dir);
        // Takes 90 to 110 percent of the forward part out of a random direction, which leaves a
        // direction nearly square to the ship's long axis. The fireballs thus lie close to a disc
        // through its centre, within 0.717 of the radius.
        const float flatten = rand_float_range(0.9f, 1.1f);
        vec3d_sub_scaled(&dir, &objp->orient.fvec, flatten * vec3d_dot(&dir, &objp->orient.fvec));
        vec3d_normalize_quiet(&dir);
        vec3d_scale(&dir, objp->radius * rand_float01() * 0.717f);
        vec3d pos;
        vec3d_add(&pos, &objp->pos, &dir);
        const int type = (rand() & 1) ? FIREBALL_EXPLOSION_LARGE1 : FIREBALL_EXPLOSION_LARGE2;
        fireball_create(&pos, type, objnum, 0.2f * objp->radius, 0, &objp->phys_info.vel);
        // Shares the timer of the small fireballs above. Those need explosion_propagates, which
        // ship_start_death_roll clears for this class.
        shipp->next_fireball_time = timestamp((int)rand_float_range(333.0f, 500.0f));

        const death_burst burst = {15, 30, 2.0f, 12.0f, 50.0f, 350.0f, 30.0f, 100.0f, 50.0f};
        ship_death_particles(objp, &pos, &burst);
        shipfx_split_sound(objp->radius, &pos, shipp->explosion_snd_handles);
    }

    // The pre-death explosion, once, shortly before the end.
    if (!shipp->pre_death_explosion_done && timestamp_is_set(shipp->final_death_time)) {
        const int left = timestamp_until(shipp->final_death_time);
        // Runs in the last half second but not in its final tenth. A kamikaze's 2 ms roll never
        // falls into this window, which is why its blast is set off at the final explosion
        // instead.
        if (left > 100 && left < 500) {
            // No more small fireballs after this point.
            shipp->next_fireball_time = timestamp(-1);
            shipp->pre_death_explosion_done = 1;
            if (sip->explosion_propagates) {
                ship_blow_up_area(objp);
            }
            if (!ambrith) {
                for (int i = 0; i < 5; i++) {
                    vec3d p1;
                    vec3d p2;
                    model_submodel_two_random_points(shipp->model_num, -1, &p1, &p2);
                    vec3d mid;
                    // The midpoint of two hull points usually lies within the ship, so these five
                    // explosions burst from inside it. At radius 50 each is a little over 20 in
                    // size.
                    vec3d_avg(&mid, &p1, &p2);
                    vec3d world;
                    vec3d_unrotate(&world, &mid, &objp->orient);
                    vec3d_add_to(&world, &objp->pos);
                    fireball_create(&world, FIREBALL_EXPLOSION_MEDIUM, objnum,
                                    0.4f * objp->radius + 0.3f * rand_float01(), 0, &objp->phys_info.vel);
                }
            }
        }
    }

    // The final explosion.
    if (timestamp_is_set(shipp->final_death_time) && timestamp_passed(shipp->final_death_time)) {
        // Records the time at which the roll really ended before the timer is cleared to keep this
        // block from running twice.
        shipp->really_final_death_time = shipp->final_death_time;
        shipp->final_death_time = timestamp(-1);
        int sound;
        if (sip->flags & (SCF_CAPITAL | SCF_AMBRITH)) {
            sound = SND_CAPSHIP_EXPLODE;
        } else {
            // The object number picks between the two sounds without a random draw: object 12 gets
            // the first, object 13 the second.
            sound = (objnum % 2 == 0) ? SND_SHIP_EXPLODE_1 : SND_SHIP_EXPLODE_2;
        }
        ship_death_play_3d(sound, &objp->pos, objp->radius);
        // The roll sound is stopped and its handle reset, so the handle is not stopped again
        // later.
        if (shipp->death_roll_snd >= 0) {
            snd_stop(shipp->death_roll_snd);
            shipp->death_roll_snd = -1;
        }
        if (obj_is_dead_docked(objp)) {
            ship_blow_up_docked(objp, shipp);
        }
        if (!ambrith) {
            const death_burst burst = {50, 100, 0.5f, 4.0f, 0.0f, 20.0f, 0.1f, 1.5f, 1.0f};
            ship_death_particles(objp, &objp->pos, &burst);
        }
        if (!sip->explosion_propagates) {
            int type;
            float size;
            if (ambrith) {
                type = FIREBALL_EXPLOSION_LARGE1;
                size = 1.2f * objp->radius;
            } else {
                type = (rand() & 1) ? FIREBALL_EXPLOSION_LARGE1 : FIREBALL_EXPLOSION_LARGE2;
                size = 1.75f * objp->radius;
            }
            const int fb = fireball_create(&objp->pos, type, objnum, size, 0, &objp->phys_info.vel);
            int delay = 0;
            if (fb >= 0 && fb < MAX_OBJECTS) {
                // The ship stays in place for a fifth of the fireball's life, so that the flames
                // cover its disappearance. A life of 2.5 s gives 500 ms. If no fireball could be
                // made, the delay is 0.
                delay = (int)(fireball_lifetime(&obj_array[fb]) * 1000.0f / 5.0f);
            }
            shipp->explosion_end_time = timestamp(delay);
            shipp->blow_up_time = timestamp(delay);
        } else {
            // Other ships on this path had their blast at the pre-death explosion; a kamikaze has
            // it here.
            if (ship_is_kamikaze(shipp)) {
                ship_blow_up_area(objp);
            }
            shipfx_break_apart(objp);
            // Due at once, but a ship that breaks into halves is held back by the split test in
            // the blow-up block. The model's core radius serves as a time in milliseconds for
            // explosion_end_time, so 300 units give 300 ms.
            shipp->blow_up_time = timestamp(0);
            shipp->explosion_end_time = timestamp((int)model_get_core_radius(shipp->model_num));
        }
        // Set before the blast below, so that ship_record_player_killer, when it finds this ship
        // as the killer, can tell a death by explosion.
        shipp->flags |= SHIP_EXPLODED;
        if (!sip->explosion_propagates) {
            ship_blow_up_area(objp);
        }
    }

    // The blow-up: the object goes.
    if (timestamp_is_set(shipp->blow_up_time) && timestamp_passed(shipp->blow_up_time)) {
        // For a ship in halves the timer stays set, so this block is entered each frame until
        // shipfx_split_frame reports that it is finished. Other ships throw a burst of debris and
        // go immediately.
        if (shipp->large_ship_blowup_index >= 0) {
            if (!shipfx_split_frame(shipp, frametime)) {
                return;  // the halves still burn
            }
        } else {
            shipfx_debris_burst(objp, shipp->model_num, 0, 20, &objp->pos);
        }
        shipp->blow_up_time = timestamp(-1);
        ship_dying_remove(objp, shipnum);
        return;
    }

    // Engines of small ships sputter as they die.
    if (timestamp_passed(shipp->next_engine_stutter) && !(sip->flags & SCF_BIG_SHIP)) {
        // Toggles the engine flag at random intervals of 50 to 250 ms until the object is removed.
        shipp->flags ^= SHIP_ENGINES_ON;
        shipp->next_engine_stutter = timestamp((int)rand_float_range(50.0f, 250.0f));
    }
}

// ------------------------------------------------------------------ exits

int ship_find_exited_ship_by_signature(int signature)
{
    // The counter is held to the array size so that the search never reads past its end. Returns
    // -1 when no record has that signature.
    const int count = Num_exited_ships < MAX_EXITED_SHIPS ? Num_exited_ships : MAX_EXITED_SHIPS;
    for (int i = 0; i < count; i++) {
        if (Exited_ships[i].obj_signature == signature) {
            return i;
        }
    }
    return -1;
}

// Returns null for a ship without a wing, so callers use the result both as the wing and as the
// test for one.
static wing_record *ship_wing_of(const ship *shipp)
{
    if (shipp->wingnum < 0 || shipp->wingnum >= MAX_WINGS) {
        return nullptr;
    }
    return &Wings[shipp->wingnum];
}

static void ship_tell_ai_gone(object *objp, int shipnum)
{
    ai_ship_leaving(objp);
    ai_ship_gone(shipnum);
}

// 255 in either field means that the ship has no place in the wingman display.
static bool ship_has_wingman_slot(const ship *shipp)
{
    return shipp->wing_status_wing != 255 && shipp->wing_status_pos != 255;
}

// Bookkeeping for a ship that was destroyed, reached through ship_dying_remove at the end of the
// death. The exit record is made first, while the ship still belongs to its wing.
void ship_destroyed(int shipnum)
{
    if (!ship_slot_ok(shipnum)) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[shipp->objnum];

    ship_add_exited_ship(shipp, SEF_DESTROYED);

    wing_record *wingp = ship_wing_of(shipp);
    // A ship flagged to be ignored is still counted as killed when it belongs to a wing that lacks
    // the ignore flag. It is left out only if it has no wing or the wing is flagged too.
    if (!(shipp->flags & SHIP_IGNORE_COUNT) || (wingp && !(wingp->flags & WF_IGNORE_COUNT))) {
        ship_type_counts_add_killed(shipp->ship_class);
    }
    if (wingp) {
        // The wing's total goes up regardless of the ignore flags.
        wingp->destroyed_total++;
        ship_remove_from_wing(shipnum, wingp);
    }

    if (shipp->ai_index >= 0) {
        ship_tell_ai_gone(objp, shipnum);
    }
    if (ship_has_wingman_slot(shipp)) {
        hud_wingman_status_set_dead(shipp->wing_status_wing, shipp->wing_status_pos);
    }
    if (player_obj && Player_ship && iff_attacks(Player_ship->team, shipp->team)) {
        event_music_hostile_ship_destroyed();
    }
}

// Bookkeeping for a ship that left the mission alive. Unlike ship_vanish, it writes a log entry
// and counts the ship among the wing's departures, but it does not mark the object for removal.
void ship_departed(int shipnum)
{
    if (!ship_slot_ok(shipnum)) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    object *objp = &obj_array[shipp->objnum];
    if (game_is_demo_recording()) {
        demo_write_ship_exit(objp->signature, (int)shipp->flags);
    }
    ship_add_exited_ship(shipp, SEF_DEPARTED);
    if (ship_has_wingman_slot(shipp)) {
        hud_wingman_status_set_departed(shipp->wing_status_wing, shipp->wing_status_pos);
    }
    const jump_node *node = jumpnode_find_containing(objp);
    // Names the jump node the ship left through, if it was inside one. The entry takes the wing
    // number, so it is written before the ship is removed from its wing.
    mission_log_add_entry(LOG_SHIP_DEPARTED, shipp->ship_name, node ? node->name : nullptr, shipp->wingnum);
    ship_tell_ai_gone(objp, shipnum);
    // During demo playback the wing's total and membership are not changed here.
    if (!game_is_demo_playback()) {
        if (wing_record *wingp = ship_wing_of(shipp)) {
            wingp->departed_total++;
            ship_remove_from_wing(shipnum, wingp);
        }
    }
}

// Takes a ship out of the mission without an explosion, a log entry or a change to the wing's
// totals. Its exit record still says departed, and the wingman display shows the same.
void ship_vanish(object *obj)
{
    if (!obj) {
        return;
    }
    // Any object passed in is marked for removal, even one that is not a ship; the rest applies
    // only to ships.
    obj->flags |= OBJ_FLAG_SHOULD_BE_DEAD;
    ship *shipp = ship_of_object(obj);
    // The ship slot must point back to this object. If it does not, the slot belongs to another
    // object and its records must not be touched.
    if (!shipp || shipp->objnum != OBJ_INDEX(obj)) {
        return;
    }
    const int shipnum = obj->instance;
    shipp->flags2 |= SHIP2_VANISHED;
    if (game_is_demo_recording()) {
        demo_write_ship_exit(obj->signature, (int)shipp->flags);
    }
    ship_add_exited_ship(shipp, SEF_DEPARTED);
    if (ship_has_wingman_slot(shipp)) {
        hud_wingman_status_set_departed(shipp->wing_status_wing, shipp->wing_status_pos);
    }
    if (wing_record *wingp = ship_wing_of(shipp)) {
        ship_remove_from_wing(shipnum, wingp);
    }
    ship_tell_ai_gone(obj, shipnum);
}

// Schedules a message of praise for a kill, if chance and the limits allow. It only sets a
// timestamp and sends nothing itself.
void ship_maybe_praise_player(ship *deadshipp)
{
    if (!deadshipp || !Player || !Player_ship) {
        return;
    }
    // Half of all kills pass without praise.
    if (rand() & 1) {
        return;
    }
    if (Player->praise_count >= 10) {
        return;
    }
    if (!timestamp_is_set(Player->praise_delay_timestamp) || !timestamp_passed(Player->praise_delay_timestamp)) {
        return;
    }
    // A player who has turned traitor gets no praise, and neither does a kill on the player's own
    // team.
    if (Player_ship->team == Iff_traitor || deadshipp->team == Player_ship->team) {
        return;
    }
    const int type = ship_get_class_type(deadshipp);
    // Only types from 1 up to the end of the table are checked for the praise flag; a type of 0 or
    // less, or one beyond the table, passes without the check.
    if (type > 0 && type < (int)Ship_types.size() && !(Ship_types[type].message_flags & STI_MSG_PRAISE_DESTRUCTION)) {
        return;
    }
    // A message already waiting keeps its time, so a quick series of kills does not push it back.
    // A new one is due after 1 to 2 seconds.
    if (Player->praise_pending_timestamp == 0) {
        Player->praise_pending_timestamp = timestamp((int)rand_float_range(1000.0f, 2000.0f));
    }
}
