// Engine wash: fighters and bombers in the exhaust of a big ship's thrusters
// are turned, shaken and (close in) damaged. Measured every 250 ms.

#include "ship/shipfx.h"
#include "ship/shipfx_internal.h"

#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "model/model.h"
#include "model/modelthrust.h"
#include "object/objectsnd.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

#include <math.h>

#define SND_ENGINE_WASH 44
#define WASH_CHECK_MS 250
// Share of its maximum hull a ship at full wash loses per check, close in.
#define WASH_DAMAGE_SHARE 0.00075f
// A source at this speed or faster washes fully; slower ones in proportion.
#define WASH_FULL_SPEED 20.0f
// Ships ahead in the list whose records the walk asks for early.
#define WASH_FETCH_AHEAD 4

// The player's looping wash sound, -1 none.
static int Player_wash_sound = -1;
// Per ship record: the next wash measurement and the turn the wash pushes
// on it (summed over the thrusters at the last measurement).
static int Wash_check_stamp[MAX_SHIPS];
static vec3d Wash_turn_axis[MAX_SHIPS];
// The object signature the two belong to: a new ship in the record starts
// afresh (measured at once).
static int Wash_signature[MAX_SHIPS];

void shipfx_engine_wash_level_init()
{
    Player_wash_sound = -1;
    // The game clock restarts with the level: every ship is measured at once.
    for (int i = 0; i < MAX_SHIPS; i++) {
        Wash_check_stamp[i] = 1;
        Wash_turn_axis[i] = {0.0f, 0.0f, 0.0f};
        Wash_signature[i] = 0;
    }
}

const vec3d *shipfx_wash_turn_axis(const ship *shipp)
{
    static const vec3d none = {0.0f, 0.0f, 0.0f};
    const int n = shipp ? (int)(shipp - Ships) : -1;
    return (n >= 0 && n < MAX_SHIPS) ? &Wash_turn_axis[n] : &none;
}

int shipfx_wash_check_stamp(const ship *shipp)
{
    const int n = shipp ? (int)(shipp - Ships) : -1;
    return (n >= 0 && n < MAX_SHIPS) ? Wash_check_stamp[n] : 0;
}

void shipfx_stop_engine_wash_sound()
{
    if (Player_wash_sound >= 0) {
        snd_stop(Player_wash_sound);
        Player_wash_sound = -1;
    }
}

// What one source's thrusters do to the ship at pos.
struct wash_sum {
    float sum;
    vec3d turn;
    bool close;
};

// The wash of one thruster point (world position p, world normal n, radius)
// of a wash type on the ship at pos, added to out.
static void wash_point(const vec3d *pos, const vec3d *p, const vec3d *n, float point_radius,
                       const engine_wash_info *ewp, wash_sum *out)
{
    vec3d v;
    vec3d_sub(&v, pos, p);
    const float along = vec3d_dot(&v, n);
    if (along <= 0.0f) {
        return;  // in front of the thruster
    }
    const float inner = point_radius * ewp->radius_mult;
    const float reach = ewp->length > inner ? ewp->length : inner;
    const float d2 = vec3d_mag_squared(&v);
    if (d2 >= reach * reach) {
        return;
    }
    if (d2 >= inner * inner) {
        // Outside the inner sphere the ship must sit inside the cone. A type
        // with no angle has no cone: only the inner sphere washes.
        const float t = tanf(ewp->angle);
        if (!(t > 0.0f)) {
            return;
        }
        vec3d apex = *p;
        vec3d_add_scaled(&apex, n, -(point_radius / t));
        vec3d to_ship;
        vec3d_normalized_dir(&to_ship, pos, &apex);
        if (!(vec3d_dot(&to_ship, n) > cosf(ewp->angle))) {
            return;
        }
    }
    vec3d turn;
    vec3d_cross(&turn, n, &v);
    vec3d_add_scaled(&out->turn, &turn, along / d2);
    out->sum += 1.0f - d2 / (reach * reach);
    if (d2 < 0.25f * reach * reach) {
        out->close = true;
    }
}

// The wash of source object src (a big ship) on the ship at pos.
static void wash_source(const object *src, const ship *src_ship, const vec3d *pos, wash_sum *out)
{
    loaded_model *pm = model_get_polymodel(src_ship->model_num);
    if (!pm || !pm->thruster_banks) {
        return;
    }
    const uint src_flags = Ship_classes[src_ship->ship_class].flags;
    for (int b = 0; b < pm->thruster_bank_count; b++) {
        model_thruster_bank *bank = &pm->thruster_banks[b];
        if (!model_subsystem_is_working(OBJ_INDEX(src), bank->subsystem_index)) {
            continue;
        }
        if (!bank->engine_wash) {
            // Huge ships wash from every bank: the first type, for good.
            if ((src_flags & SCF_HUGE_SHIP) && Num_engine_wash_types > 0 && !Engine_wash_types.empty()) {
                bank->engine_wash = &Engine_wash_types[0];
            } else {
                continue;
            }
        }
        for (int i = 0; i < bank->point_count && bank->points; i++) {
            const model_glow_point *gp = &bank->points[i];
            vec3d p;
            vec3d_unrotate(&p, &gp->position, &src->orient);
            vec3d_add_to(&p, &src->pos);
            vec3d n;
            vec3d_unrotate(&n, &gp->normal, &src->orient);
            wash_point(pos, &p, &n, gp->radius, bank->engine_wash, out);
        }
    }
}

void shipfx_engine_wash(ship *shipp)
{
    if (!Wash_on || !shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    object *objp = &obj_array[shipp->objnum];
    if (objp->type != OBJ_SHIP || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return;
    }
    if (!(Ship_classes[shipp->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER))) {
        return;
    }
    const int shipnum = (int)(shipp - Ships);
    if (shipnum < 0 || shipnum >= MAX_SHIPS) {
        return;
    }
    if (Wash_signature[shipnum] != objp->signature) {
        Wash_signature[shipnum] = objp->signature;
        Wash_check_stamp[shipnum] = 1;
        Wash_turn_axis[shipnum] = {0.0f, 0.0f, 0.0f};
    }
    const int until = timestamp_until(Wash_check_stamp[shipnum]);
    if (until >= 0) {
        return;
    }
    // A steady cadence: the next check counts from when this one was due.
    Wash_check_stamp[shipnum] = until < -WASH_CHECK_MS ? timestamp(WASH_CHECK_MS) : timestamp(WASH_CHECK_MS + until);
    const float old_intensity = shipp->wash_intensity;
    shipp->wash_intensity = 0.0f;
    vec3d *turn_axis = &Wash_turn_axis[shipnum];
    *turn_axis = {0.0f, 0.0f, 0.0f};

    object *source = nullptr;
    float best = 0.0f;
    bool close = false;
    // Most ships of the list are small craft, refused at their class: the
    // walk is a run of reads of ship records far apart, so the record a few
    // ships ahead is asked for while these are looked at.
    const ship_obj *ahead = Ship_obj_list.next;
    for (int i = 0; i < WASH_FETCH_AHEAD && ahead && ahead != &Ship_obj_list; i++) {
        ahead = ahead->next;
    }
    for (ship_obj *so : ship_objs()) {
        if (ahead && ahead != &Ship_obj_list) {
            if (ahead->objnum >= 0 && ahead->objnum < MAX_OBJECTS) {
                const object *next_obj = &obj_array[ahead->objnum];
                if (next_obj->type == OBJ_SHIP && next_obj->instance >= 0 && next_obj->instance < MAX_SHIPS) {
                    __builtin_prefetch(&Ships[next_obj->instance]);
                }
            }
            ahead = ahead->next;
        }
        if (so->objnum < 0 || so->objnum >= MAX_OBJECTS || so->objnum == shipp->objnum) {
            continue;
        }
        object *src = ship_obj_object(so);
        const ship *src_ship = ship_of_object(src);
        if (!src_ship || src_ship->ship_class < 0 || src_ship->ship_class >= Num_ship_classes) {
            continue;
        }
        if (Ship_classes[src_ship->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER | SCF_ESCAPEPOD | SCF_SUPPORT)) {
            continue;
        }
        if (ship_get_subsys_type_strength(src_ship, SUBSYSTEM_ENGINE) < 0.01f) {
            continue;
        }
        float speed_factor = vec3d_mag(&src->phys_info.vel) / WASH_FULL_SPEED;
        speed_factor = speed_factor > 1.0f ? 1.0f : speed_factor;
        wash_sum w{0.0f, {0.0f, 0.0f, 0.0f}, false};
        wash_source(src, src_ship, &objp->pos, &w);
        vec3d_add_to(turn_axis, &w.turn);
        shipp->wash_intensity += speed_factor * w.sum;
        close = close || w.close;
        if (w.sum > best) {
            best = w.sum;
            source = src;
        }
    }

    if (shipp->wash_intensity <= 0.0f) {
        if (objp == player_obj) {
            shipfx_stop_engine_wash_sound();
        } else {
            obj_snd_delete(shipp->objnum, SND_ENGINE_WASH);
        }
        return;
    }
    const float damage = close ? WASH_DAMAGE_SHARE * shipp->ship_max_hull_strength * shipp->wash_intensity : 0.0f;
    ship_apply_engine_wash_damage(objp, source, damage);
    if (old_intensity <= 0.0f) {
        if (objp == player_obj) {
            if (Snds && SND_ENGINE_WASH < Num_game_sounds) {
                Player_wash_sound = snd_play_looping(&Snds[SND_ENGINE_WASH], 0.0f, -1, -1, 1.0f);
            }
        } else {
            const vec3d zero = {0.0f, 0.0f, 0.0f};
            obj_snd_assign(shipp->objnum, SND_ENGINE_WASH, &zero, 1);
        }
    }
}
