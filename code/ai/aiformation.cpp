// Station keeping: wing and object formations behind a leader, guarding a
// ship (beside a small one, patrolling the length of a big one), staying
// near a ship, and circling when a chase has no enemy.

#include "ai/ainav.h"

#include "ai/ai.h"
#include "ai/ai_internal.h"
#include "ai/aichase.h"
#include "ai/aigoals.h"
#include "autopilot/autopilot.h"
#include "debugconsole/console.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "math/staticrand.h"
#include "math/turntoward.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <cmath>

// Keeps ships in place relative to another object by picking a point in space each frame, turning
// towards it and setting a throttle. ai_formation_fly runs ahead of the ship's mode: true tells
// the caller to run that mode, false that the frame is already dealt with. It takes its place from
// formation_slot, which may reorder the wing so that a ship with working engines leads, and its
// point from ai_formation_slot_pos. ai_guard passes very large ships on to ai_guard_big_ship.
// Personal variation comes from numbers seeded by object index, so it stays the same from frame to
// frame.
float Wing_scale = 1.0f;
// This and Wing_scale take effect just for formations whose leader carries the player-ship flag.
float Wing_y_scale = 2.0f;
// Kept between 0 and 1.7; above 1, followers of the player slow down instead of chasing their
// slots.
float Player_turn_intensity = 0.0f;
// The frame of the last update, so that several followers in one frame don't add the same turn
// more than once.
int Player_turn_intensity_frame = -1;

CONSOLE_COMMAND(wing_scale, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Wing_scale = console_arg_float;
    }
}

CONSOLE_COMMAND(wing_y_scale, "")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        Wing_y_scale = console_arg_float;
    }
}

namespace {

float class_speed(const ship *shipp)
{
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    return Ship_classes[shipp->ship_class].max_speed;
}

// Sets the throttle that gives a speed.
void set_speed(const ship *shipp, ai_info *aip, float speed)
{
    // The throttle is a share of the current maximum speed, so a ship whose maximum is 0 gets 0
    // instead of a division by zero.
    ai_set_throttle(aip, shipp->current_max_speed > 0.0f ? speed / shipp->current_max_speed : 0.0f);
}

const object *player_object()
{
    return player_obj;
}

bool engines_work(const ship *shipp)
{
    return ship_get_subsys_type_strength(shipp, SUBSYSTEM_ENGINE) > 0.0f;
}

// The level-flight right vector for a unit direction w.
vec3d level_right(const vec3d *w)
{
    // Horizontal and at right angles to w: (0, 0, 1) gives (1, 0, 0). For a nearly vertical w both
    // parts vanish, and the y part keeps the vector from having no length.
    vec3d r = {w->z, 0.0f, -w->x};
    if (vec3d_mag_squared(&r) < 0.001f) {
        r.y = 1.0f;
    }
    return r;
}

}  // namespace

// ------------------------------------------------------------------ formation

void ai_formation_slot_pos(vec3d *out, object *leader_objp, int slot, int object_formation)
{
    if (!out || !leader_objp) {
        return;
    }
    if (slot < 0) {
        slot = 0;
    }
    // Slots fill a triangle of ten in rows of 1, 2, 3 and 4; b is the place in the ten and h
    // counts the full tens before it. r is the row and s the number of slots up to its end. Slot
    // 14 has b = 4 and h = 1, so it sits in row 3 of the second triangle.
    const int b = slot % 10;
    const int h = slot / 10;
    int r = 4;
    int s = 10;
    if (b < 1) {
        r = 1;
        s = 1;
    } else if (b < 3) {
        r = 2;
        s = 3;
    } else if (b < 6) {
        r = 3;
        s = 6;
    }
    const float k = 1.2747549f;
    vec3d offset;
    // Centres each row behind the leader: before the division, slots 1 and 2 give -0.5 and 0.5,
    // slots 3 to 5 give -1, 0 and 1. Slot 0 comes out at the leader's own position.
    offset.x = ((float)(r + b - s) - (float)(r - 1) * 0.5f) / k;
    offset.y = ((float)h * 2.25f + (float)(r - 1)) * 0.25f / k;
    offset.z = ((float)(r - 1) + (float)h * 0.5f) * -0.75f / k;

    float largest = leader_objp->radius;
    const ship *leader = ship_of_object(leader_objp);
    const int leader_wing = (leader && leader->ai_index >= 0) ? Ai_info[leader->ai_index].wing_index : -1;
    const int leader_objnum = OBJ_INDEX(leader_objp);
    for (ship_obj *so : ship_objs()) {
        const object *o = ship_obj_object(so);
        const ai_info *aip = ai_nav_record_of(o);
        if (!aip) {
            continue;
        }
        const bool member = object_formation ? aip->goal_obj == leader_objnum
                                             : (leader_wing >= 0 && aip->wing_index == leader_wing);
        if (member && o->radius > largest) {
            largest = o->radius;
        }
    }
    // The biggest member sets the spacing for the whole formation, so ships of mixed size keep
    // clear of each other. A largest radius of 25 gives 90 units; 10 gives 45, which is raised to
    // 50.
    float spacing = 3.0f * largest + 15.0f;
    if (spacing < 50.0f) {
        spacing = 50.0f;
    }
    if (leader_objp->flags & OBJ_FLAG_PLAYER_SHIP) {
        offset.y *= Wing_y_scale;
        spacing *= Wing_scale;
    }
    // The formation opens up with speed: at 70 the offsets are twice those at rest. They are then
    // turned by the leader's orientation, so the slots swing and bank with it.
    vec3d_scale(&offset, (leader_objp->phys_info.speed / 70.0f + 1.0f) * spacing);
    vec3d world;
    vec3d_unrotate(&world, &offset, &leader_objp->orient);
    vec3d_add(out, &leader_objp->pos, &world);
}

void ai_heaviest_wing_object_cb(object *objp, dock_walk_info *info)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp || !info || shipp->wingnum != info->params.int_value) {
        return;
    }
    const object *best = info->results.objp_value;
    // Equal masses are settled by the higher signature, so the winner doesn't depend on where the
    // walk over the docked group starts. Each docked wing member therefore arrives at the same
    // ship. The result has to start out null.
    if (!best || objp->phys_info.mass > best->phys_info.mass ||
        (objp->phys_info.mass == best->phys_info.mass && objp->signature > best->signature)) {
        info->results.objp_value = objp;
    }
}

namespace {

// Brings the player's turn intensity up to date for this frame.
void update_player_turn_intensity(const object *leader, float frametime)
{
    if (game_frame_count == Player_turn_intensity_frame) {
        return;
    }
    Player_turn_intensity_frame = game_frame_count;
    const float t = frametime;
    const float g = 0.1f * leader->phys_info.speed + 3.0f;
    // Adds how far the nose and the up vector moved since the last frame, weighted by speed, and
    // lets the sum fade by a fifth per second. In steady flight it drops from the cap of 1.7 to 1
    // in about 2.7 seconds.
    float i = (g * (1.0f - vec3d_dot(&leader->orient.fvec, &leader->last_orient.fvec)) * 5.0f * t +
               g * (1.0f - vec3d_dot(&leader->orient.uvec, &leader->last_orient.uvec)) * 8.0f * t +
               Player_turn_intensity) *
              (1.0f - 0.2f * t);
    Player_turn_intensity = i < 0.0f ? 0.0f : (i > 1.7f ? 1.7f : i);
}

// The slot and leader of a ship flying in formation; false when the
// behaviour's own mode is to run this frame.
bool formation_slot(object *objp, ship *shipp, ai_info *aip, int *slot_out, object **leader_out)
{
    if (aip->flags & AI_FLAG_OBJECT_FORMATION) {
        if (aip->goal_obj < 0 || aip->goal_obj >= MAX_OBJECTS || aip->mode == AI_MODE_BAY_DEPART) {
            aip->flags &= ~AI_FLAG_OBJECT_FORMATION;
            return false;
        }
        // The slot is one more than the number of ships earlier in the object list with the same
        // leader. When one of them leaves, those behind it move up a slot.
        int slot = 1;
        for (object *o = obj_used_list.next; o && o != &obj_used_list && o != objp; o = o->next) {
            const ai_info *other = ai_nav_record_of(o);
            if (other && (other->flags & AI_FLAG_OBJECT_FORMATION) && other->goal_obj == aip->goal_obj) {
                slot++;
            }
        }
        *slot_out = slot;
        *leader_out = &obj_array[aip->goal_obj];
        return true;
    }
    if (!(aip->flags & AI_FLAG_WING_FORMATION)) {
        return false;
    }
    if (aip->mode != AI_MODE_WAYPOINTS && aip->mode != AI_MODE_FLY_TO_SHIP) {
        aip->flags &= ~AI_FLAG_WING_FORMATION;
        return false;
    }
    if (shipp->wingnum < 0 || shipp->wingnum >= MAX_WINGS) {
        return false;
    }
    wing_record *wing = &Wings[shipp->wingnum];
    const object *player = player_object();
    const ship *player_ship = player ? ship_of_object(player) : nullptr;
    // Returns without clearing the formation flag, so the wing forms up once the autopilot
    // engages.
    if (player_ship && player_ship->wingnum == shipp->wingnum && !Autopilot_engaged) {
        return false;
    }
    const int count = wing->present_count < MAX_SHIPS_PER_WING ? wing->present_count : MAX_SHIPS_PER_WING;
    int lead = -1;
    for (int i = 0; i < count; i++) {
        const int sn = wing->ships[i];
        if (sn >= 0 && sn < MAX_SHIPS && Ships[sn].objnum >= 0 && engines_work(&Ships[sn])) {
            lead = i;
            break;
        }
    }
    if (lead < 0) {
        return false;
    }
    if (lead != 0) {
        // A working ship leads from now on.
        const int t = wing->ships[0];
        // This changes the wing record itself. If ships[0] has lost its engines and ships[2] is
        // the first that can move, the two trade places, and the other followers keep their slots.
        wing->ships[0] = wing->ships[lead];
        wing->ships[lead] = t;
    }
    // Stays -1 when the ship isn't among the present members; the caller treats that like slot 0
    // and lets the ship fly its own mode.
    int slot = -1;
    const int self = objp->instance;
    for (int i = 0; i < count; i++) {
        if (wing->ships[i] == self) {
            slot = i;
            break;
        }
    }
    *slot_out = slot;
    *leader_out = &obj_array[Ships[wing->ships[0]].objnum];
    return true;
}

}  // namespace

bool ai_formation_fly(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return true;
    }
    int slot = -1;
    object *leader = nullptr;
    if (!formation_slot(objp, shipp, aip, &slot, &leader)) {
        return true;
    }
    // Docked ships move as one body, so just the heaviest wing member among them may steer. The
    // others report the frame as dealt with and leave heading and throttle alone.
    if (obj_is_docked(objp)) {
        dock_walk_info info = {};
        info.params.int_value = shipp->wingnum;
        dock_evaluate_tree(objp, &info, ai_heaviest_wing_object_cb);
        if (info.results.objp_value && info.results.objp_value != objp) {
            return false;
        }
    }
    if (slot <= 0 || !leader || leader == objp) {
        return true;
    }
    const ship *lship = ship_of_object(leader);
    const ai_info *laip = ai_nav_record_of(leader);
    if (aip->mode == AI_MODE_WAYPOINTS && laip) {
        // The follower keeps the leader's place on the route, so it can carry on from there if it
        // becomes leader. A leader past the end is clipped: index 4 on a list of 4 becomes 3.
        aip->waypoint_list = laip->waypoint_list;
        aip->waypoint_repeat = laip->waypoint_repeat;
        int index = laip->waypoint_index;
        if (laip->waypoint_list >= 0 && laip->waypoint_list < MAX_WAYPOINT_LISTS) {
            const int last = Waypoint_lists[laip->waypoint_list].count - 1;
            if (index > last) {
                index = last;
            }
        }
        aip->waypoint_index = index;
    }
    (void)lship;

    vec3d p;
    ai_formation_slot_pos(&p, leader, slot, (aip->flags & AI_FLAG_OBJECT_FORMATION) != 0);
    const vec3d *v = &leader->phys_info.vel;
    const vec3d *f = &leader->orient.fvec;
    // p5 and p10 are where the slot will be in 5 and 10 seconds at the leader's velocity; f10 and
    // f1000 lie ahead of it along the leader's nose. Steering at a point ahead brings the ship in
    // alongside rather than behind.
    vec3d p5 = p, p10 = p, f10 = p, f1000 = p;
    vec3d_add_scaled(&p5, v, 5.0f);
    vec3d_add_scaled(&p10, v, 10.0f);
    vec3d_add_scaled(&f10, f, 10.0f);
    vec3d_add_scaled(&f1000, f, 1000.0f);
    vec3d to_p = p;
    // A ship sitting exactly on its slot would have no direction to it. The nudge goes into the
    // copy, so the distance d stays true.
    if (vec3d_dist(&p, &objp->pos) < 0.001f) {
        to_p.x += 0.1f;
    }
    vec3d dir;
    const float d = vec3d_dist(&objp->pos, &p);
    vec3d_normalized_dir(&dir, &to_p, &objp->pos);
    const float a = vec3d_dot(&objp->orient.fvec, &dir);
    vec3d dir5;
    const float d5 = vec3d_normalized_dir(&dir5, &p5, &objp->pos);
    const float a5 = vec3d_dot(&objp->orient.fvec, &dir5);
    const float sl = leader->phys_info.speed;
    const float m = shipp->current_max_speed;
    const float own = objp->phys_info.speed;

    bool player_turns_hard = false;
    if (!game_is_multiplayer() && leader == player_object()) {
        update_player_turn_intensity(leader, frametime);
        player_turns_hard = Player_turn_intensity > 1.0f;
    }

    if (d > 500.0f) {
        ai_mode_turn_towards_point(&p, objp, frametime);
        ai_set_throttle(aip, 1.0f);
    } else if (d > 200.0f) {
        if (a > -0.5f) {
            ai_mode_turn_towards_point(&p, objp, frametime);
            const float w = m - sl;
            if (w <= 0.0f) {
                ai_set_throttle(aip, 1.0f);
            } else {
                // Uses a share of the spare speed that grows with distance. With a maximum of 80
                // and a leader at 50, distance 200 gives 68 and distance 400 the full 80. A leader
                // as fast as the follower leaves nothing to share out, hence the full throttle
                // above.
                set_speed(shipp, aip, (d + 100.0f) * w / 500.0f + sl);
            }
        } else {
            // The slot is well behind, so the ship heads for where it will be and slows to let it
            // catch up: a = -0.75 behind a leader at 60 gives 15.
            ai_mode_turn_towards_point(&p10, objp, frametime);
            set_speed(shipp, aip, sl <= 10.0f ? 10.0f : (a + 1.0f) * sl);
        }
    } else if (player_turns_hard) {
        ai_mode_turn_towards_point(&p5, objp, frametime);
        // While the player turns hard the slots sweep about quickly, so followers slow to 20 at
        // most and wait for the turn to end.
        set_speed(shipp, aip, 0.8f * sl < 20.0f ? 0.8f * sl : 20.0f);
    } else if (d > 75.0f) {
        ai_mode_turn_towards_point(&p5, objp, frametime);
        const float w = m - sl;
        float u = w > 0.0f ? (d5 / 500.0f) * w : w;
        if (a < 0.0f) {
            u = -u;
            // When the slot is behind, the surplus becomes a brake, limited to half of the
            // leader's speed.
            if (u < -0.5f * sl) {
                u = -0.5f * sl;
            }
        }
        if (sl < 5.0f && u < 5.0f) {
            u = 5.0f;
        }
        // Takes speed off while the nose is away from the predicted slot, and all of it below a
        // dot of 0.1. A surplus of 8 over a leader at 60 with a5 = 0.9 gives 68 * 0.81, about 55.
        const float q = a5 >= 0.1f ? a5 * a5 : 0.0f;
        set_speed(shipp, aip, (sl + u) * q);
    } else if (sl >= 5.0f) {
        if (d <= 10.0f) {
            // On the slot the ship just flies parallel to the leader. When nearly at rest it uses
            // the far point, because being 10 units off then bends the aim by about half a degree
            // instead of many.
            ai_mode_turn_towards_point(own >= 0.1f ? &f10 : &f1000, objp, frametime);
            set_speed(shipp, aip, sl);
        } else {
            ai_mode_turn_towards_point(&p5, objp, frametime);
            if (d <= 25.0f) {
                set_speed(shipp, aip, 1.5f * d + sl - 1.0f);
            } else {
                // At distance 50 with a = 0.9 the ship flies 7 faster than the leader. With the
                // slot off the nose e is -0.1, so it flies 1 slower and drops back a little.
                const float e = a >= 0.3f ? a - 0.2f : -0.1f;
                set_speed(shipp, aip, d / 5.0f * e + sl);
            }
        }
    } else {
        if (d > 10.0f || (own > sl + 2.5f && a > 0.5f)) {
            ai_mode_turn_towards_point(&p, objp, frametime);
            set_speed(shipp, aip, d / 10.0f + sl);
        } else {
            // Next to a slow leader a ship that has all but stopped turns to the leader's heading
            // instead of hunting for its slot.
            if (own < 0.5f) {
                ai_mode_turn_towards_point(&f1000, objp, frametime);
            }
            set_speed(shipp, aip, sl);
        }
    }

    // Once the up vectors differ by more than about 5 degrees, the ship also turns towards the
    // leader's full orientation, at a fifth of its maximum rates as acceleration. This follows the
    // turn to the point and corrects its roll.
    if (vec3d_dot(&leader->orient.uvec, &objp->orient.uvec) < 0.996f) {
        const vec3d *max_rates = &objp->phys_info.max_rotvel;
        vec3d accels = *max_rates;
        vec3d_scale(&accels, 0.2f);
        matrix turned;
        vec3d rates;
        matrix_rotate_toward_goal(&leader->orient, &objp->orient, &objp->phys_info.rotvel, frametime, &turned, &rates,
                                  max_rates, &accels, 1);
        objp->orient = turned;
        objp->phys_info.rotvel = rates;
    }
    // Clears the roll rate on each steered frame, so the levelling above doesn't leave the ship
    // spinning.
    objp->phys_info.rotvel.z = 0.0f;
    return false;
}

// ------------------------------------------------------------------ guarding

void ai_guard(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    if (aip->guard_obj == -1) {
        aip->mode = AI_MODE_NONE;
        return;
    }
    // A bad guard target is first reset to -1; the check above then ends the mode on the next
    // call.
    if (aip->guard_obj < 0 || aip->guard_obj >= MAX_OBJECTS) {
        aip->guard_obj = -1;
        return;
    }
    object *guarded = &obj_array[aip->guard_obj];
    const ship *gship = ship_of_object(guarded);
    if (guarded == objp || !gship) {
        aip->guard_obj = -1;
        return;
    }
    if (guarded->radius > 500.0f) {
        ai_guard_big_ship(objp, frametime);
        return;
    }
    if (aip->submode != GUARD_SUB_STATION && aip->submode != GUARD_SUB_HOLD) {
        aip->submode = GUARD_SUB_STATION;
        aip->submode_start = mission_time;
        return;
    }

    // Fixed for the life of the object slot, so guards of the same ship circle at different
    // distances while each keeps its own.
    const float r = seeded_rand_float(OBJ_INDEX(objp));
    const vec3d g = guarded->pos;
    vec3d u;
    const float dist_g = vec3d_normalized_dir(&u, &g, &objp->pos);
    vec3d station = g;
    // The offset is added in world axes, so the station moves with the guarded ship but doesn't
    // swing round when it turns.
    vec3d_add_to(&station, &aip->guard_offset);
    vec3d w;
    vec3d_normalized_dir(&w, &station, &objp->pos);
    const float dist_p = vec3d_dist_quick(&objp->pos, &station);
    const float a = vec3d_dot(&w, &objp->orient.fvec);
    const float own_r = objp->radius;

    if (dist_p > 1.5f * (own_r + guarded->radius) + 250.0f) {
        if (ai_avoid_big_ship(objp, guarded, aip, &station, 5.0f, frametime) ||
            ai_avoid_player(objp, &station, frametime)) {
            return;
        }
        const vec3d right = level_right(&w);
        ai_turn_towards_point(&station, objp, frametime, Ship_classes[shipp->ship_class].mean_rotation_time, nullptr,
                              nullptr, 0.0f, 0, &right, 0);
        // Full throttle from 525 units when facing the station, half of that at right angles and
        // none when facing away, so the ship turns before it speeds up.
        ai_set_throttle(aip, (dist_p / 700.0f + 0.25f) * (a + 1.0f) / 2.0f);
    } else {
        if (ai_avoid_big_ship(objp, guarded, aip, &station, 2.0f, frametime)) {
            return;
        }
        // For a docked ship the speed of the whole group counts.
        const float s = obj_is_docked(guarded) ? dock_group_max_speed(guarded) : guarded->phys_info.speed;
        // Station and guarded ship lie in nearly the same direction with the station farther off,
        // so a straight course would lead through the guarded ship.
        if (vec3d_dot(&w, &u) > 0.8f && dist_p > dist_g) {
            // The station fell behind the guarded ship: pick another.
            ai_compute_guard_offset(objp, guarded);
            return;
        }
        const float R = guarded->radius;
        if (s > 10.0f) {
            if (dist_p > 40.0f) {
                if (vec3d_dot(&objp->orient.fvec, &w) >= 0.0f) {
                    if (dist_p > 10.0f + own_r) {
                        ai_mode_turn_towards_point(&station, objp, frametime);
                    }
                    // Catching up is gentle: 100 units off the station adds 3 to the guarded
                    // ship's speed. If the station is behind, the line below brakes by 10 at the
                    // same distance.
                    set_speed(shipp, aip, (dist_p - 40.0f) / 20.0f + s);
                } else {
                    set_speed(shipp, aip, s - dist_p / 10.0f);
                }
            } else if (a > 0.8f) {
                ai_mode_turn_towards_point(&station, objp, frametime);
                set_speed(shipp, aip, 0.1f * dist_p + s);
            } else {
                set_speed(shipp, aip, s - 0.1f * dist_p - 1.0f);
            }
        } else if (R >= 50.0f) {
            // Around a slow ship of radius 50 or more there are three zones. For radius 100 and a
            // guard of 10: beyond 360 units it circles at 100 to 150, from 110 to 360 at 150 to
            // 200, and nearer than 110 it flies straight out.
            if (dist_g > own_r + 250.0f + R) {
                const float k = ai_circle_point(objp, &g, R * (1.0f + 0.5f * r), frametime);
                ai_set_throttle(aip, (k + 1.0f) / 2.0f);
            } else if (dist_g >= own_r + R) {
                const float k = ai_circle_point(objp, &g, R * (1.5f + 0.5f * r), frametime);
                if (dist_g > R + own_r + 50.0f && objp->phys_info.speed - 1.0f < s) {
                    set_speed(shipp, aip, (k + 1.0f) / 2.0f * (s + (dist_g - R - own_r) / 10.0f));
                } else {
                    ai_set_throttle(aip, (k + 1.0f) / 2.0f * (r / 3.0f + 0.3f));
                }
            } else {
                vec3d away = objp->pos;
                vec3d out;
                vec3d_sub(&out, &objp->pos, &g);
                vec3d_add_to(&away, &out);
                ai_turn_towards_point(&away, objp, frametime, Ship_classes[shipp->ship_class].mean_rotation_time,
                                      nullptr, nullptr, 0.0f, AITTV_NO_PROFILE_SCALE, nullptr, 0);
                ai_set_throttle(aip, 0.25f * r + 0.5f);
            }
        } else if (dist_p > 15.0f) {
            ai_mode_turn_towards_point(&station, objp, frametime);
            // Speed falls off with the distance: 30 units away gives 10, just over 15 gives 2.5.
            set_speed(shipp, aip, (dist_p - 10.0f) / 2.0f);
        } else if (objp->phys_info.speed < 1.0f) {
            // At rest on its station the guard turns its back to the guarded ship and so faces
            // outwards; the throttle isn't touched.
            vec3d away = objp->pos;
            vec3d out;
            vec3d_sub(&out, &objp->pos, &g);
            vec3d_add_to(&away, &out);
            ai_turn_towards_point(&away, objp, frametime, Ship_classes[shipp->ship_class].mean_rotation_time, nullptr,
                                  nullptr, 0.0f, AITTV_NO_PROFILE_SCALE, nullptr, 0);
        }
    }
    // Scans on one frame in eight, chosen by object index, so guards share the cost: object 3
    // scans on frames whose low three bits are 3. A frame that returned early above skips its
    // turn.
    if (((OBJ_INDEX(objp) ^ ai_frame_count) & 7) == 0) {
        ai_guard_threat_scan(objp);
    }
}

float ai_big_ship_axis_position(const object *objp, const object *big_objp, vec3d *axis_point, vec3d *out_dir,
                                float *half_width)
{
    const ship *bship = ship_of_object(big_objp);
    const loaded_model *pm = bship ? model_get_polymodel(bship->model_num) : nullptr;
    float h = 0.0f;
    if (pm) {
        // The largest of the four side extents serves as the half width. A box from -30 to 40 in x
        // and -20 to 25 in y gives 40, so a circle of that radius clears each side face.
        const float candidates[4] = {-pm->box_min.x, pm->box_max.x, -pm->box_min.y, pm->box_max.y};
        h = candidates[0];
        for (float c : candidates) {
            h = c > h ? c : h;
        }
    }
    vec3d v;
    vec3d_sub(&v, &objp->pos, &big_objp->pos);
    // Distance along the ship's nose axis from its centre, negative towards the stern. The axis
    // point built from it is the one nearest to objp.
    const float along = vec3d_dot(&v, &big_objp->orient.fvec);
    vec3d x = big_objp->pos;
    vec3d_add_scaled(&x, &big_objp->orient.fvec, along);
    if (axis_point) {
        *axis_point = x;
    }
    if (out_dir) {
        vec3d_normalized_dir(out_dir, &objp->pos, &x);
    }
    if (half_width) {
        *half_width = h;
    }
    return along;
}

// The patrol position along a big ship of length length_units starting at
// zmin, redrawn every 2^(e + 6) seconds (e = floor(log2(length / 1000))).
float ai_guard_patrol_position(int objnum, float zmin, float length, fix time)
{
    const int e = length > 0.0f ? (int)floorf(log2f(length / 1000.0f)) : 0;
    // Time has 16 fraction bits, so a shift of 22 changes the seed every 64 seconds. Length 1500
    // has e = 0 and uses that, 3000 uses 128 seconds and 600 uses 32. Within a period the position
    // holds still; the mask keeps the shift legal for 32 bits.
    const int shift = (e + 22) & 31;
    const int seed = objnum ^ (int)((uint32_t)time >> shift);
    return zmin + length * seeded_rand_float(seed);
}

void ai_guard_big_ship(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip || aip->guard_obj < 0 || aip->guard_obj >= MAX_OBJECTS) {
        return;
    }
    object *big = &obj_array[aip->guard_obj];
    const ship *bship = ship_of_object(big);
    const loaded_model *pm = bship ? model_get_polymodel(bship->model_num) : nullptr;
    if (!pm) {
        return;
    }
    if (aip->submode != GUARD_SUB_STATION && aip->submode != GUARD_SUB_HOLD) {
        aip->submode = GUARD_SUB_STATION;
        aip->submode_start = mission_time;
        return;
    }
    const float r = seeded_rand_float(OBJ_INDEX(objp));
    vec3d x, n;
    float h;
    const float along = ai_big_ship_axis_position(objp, big, &x, &n, &h);
    vec3d m;
    // Points sideways around the hull, at right angles to both the axis and the outward direction.
    // The sign flip sends some guards round the other way.
    vec3d_cross(&m, &big->orient.fvec, &n);
    if (r > 0.5f) {
        vec3d_scale(&m, -1.0f);
    }
    // The distances form a shell around the hull. A guard of radius 10, a half width of 200 and r
    // = 0.5 give 260 for d_near, 447.5 for d_mid and 635 for d_far.
    const float d_near = objp->radius + h + 50.0f;
    const float span = (r + 1.0f) * 250.0f;
    const float d_mid = d_near + span / 2.0f;
    const float d_far = d_near + span;

    const float zmin = pm->box_min.z;
    const float zmax = pm->box_max.z;
    const float t = ai_guard_patrol_position(OBJ_INDEX(objp), zmin, zmax - zmin, mission_time);
    const float dist_x = vec3d_dist(&objp->pos, &x);
    const bool inside = zmin < along && along < zmax;
    const float end = along < zmin ? zmin : zmax;

    vec3d goal = big->pos;
    const bool patrol = dist_x >= d_far;
    if (patrol) {
        vec3d_add_scaled(&goal, &big->orient.fvec, t - along);
    } else {
        // Inside the shell the goal is its middle; too near the hull it is the outer edge, for a
        // steeper way out.
        const float out = dist_x > d_near ? d_mid : d_far;
        if (inside) {
            goal = x;
        } else {
            vec3d_add_scaled(&goal, &big->orient.fvec, end);
        }
        vec3d_add_scaled(&goal, &n, out);
        // Too near and alongside the hull, the sideways part is left out so that the whole course
        // leads outwards.
        if (dist_x > d_near || !inside) {
            vec3d_add_scaled(&goal, &m, d_mid);
        }
    }
    if (!patrol) {
        const float fspeed = objp->phys_info.fspeed;
        if (fspeed > 0.0001f) {
            const float time = vec3d_dist_quick(&objp->pos, &goal) / fspeed;
            // Moves the goal with the big ship for the time the guard needs to reach it, and
            // drifts it towards the patrol position at no more than 20 units per second: 50 units
            // to go gives 10, 150 gives 20. The speed test above protects the division.
            float k = (t - along) * 0.2f;
            k = k < -20.0f ? -20.0f : (k > 20.0f ? 20.0f : k);
            vec3d_add_scaled(&goal, &big->phys_info.vel, time);
            vec3d_add_scaled(&goal, &big->orient.fvec, time * k);
        }
    }
    if (dist_x > d_far || !inside) {
        if (ai_avoid_big_ship(objp, big, aip, &goal, 5.0f, frametime) || ai_avoid_player(objp, &goal, frametime)) {
            return;
        }
    } else if (ai_avoid_big_ship(objp, big, aip, &goal, 5.0f, frametime)) {
        return;
    }
    ai_mode_turn_towards_point(&goal, objp, frametime);
    ai_set_throttle(aip, 1.0f);
    if (((OBJ_INDEX(objp) ^ ai_frame_count) & 7) == 0) {
        ai_guard_threat_scan(objp);
    }
}

// ------------------------------------------------------------------ stay near

void ai_stay_near(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    // The signature check catches an object slot that has been reused by a different ship.
    if (aip->goal_obj < 0 || aip->goal_obj >= MAX_OBJECTS || obj_array[aip->goal_obj].type != OBJ_SHIP ||
        obj_array[aip->goal_obj].signature != aip->goal_sig) {
        aip->mode = AI_MODE_NONE;
        return;
    }
    const object *goal = &obj_array[aip->goal_obj];
    vec3d q;
    seeded_rand_vec(OBJ_INDEX(objp), &q);
    vec3d to_goal;
    vec3d_sub(&to_goal, &goal->pos, &objp->pos);
    // The ship's fixed direction is flipped when it points towards the goal, so the aim point
    // falls on the ship's own side and the course doesn't cross the goal ship.
    if (vec3d_dot(&q, &to_goal) > 1.0f) {
        vec3d_scale(&q, -1.0f);
    }
    const float d = vec3d_dist_quick(&objp->pos, &goal->pos);
    // The aim point closes in with the ship: for a range of 400 it lies 800 from the goal at
    // distance 1000 and 200 at distance 400.
    const float back = d - aip->stay_near_range / 2.0f;
    vec3d p = goal->pos;
    vec3d_add_scaled(&p, &q, back > 0.0f ? back : 0.0f);
    // Two large ships may not fit inside a short range, so the limit is at least both radii plus
    // 25. Within it, heading and throttle are left alone.
    float lim = objp->radius + goal->radius + 25.0f;
    if (aip->stay_near_range > lim) {
        lim = aip->stay_near_range;
    }
    if (d <= lim) {
        return;
    }
    ai_mode_turn_towards_point(&p, objp, frametime);
    // Starts at 0.2 on the limit and reaches full throttle at 1.8 times the limit.
    ai_set_throttle(aip, d / lim - 0.8f);
}

// ------------------------------------------------------------------ no enemy

namespace {

// The ignored object while it still counts; stale list entries are
// cleared on the way.
const object *ignored_object(ai_info *aip)
{
    const int objnum = aip->ignore_obj;
    if (objnum < 0 || objnum >= MAX_OBJECTS) {
        return nullptr;
    }
    const object *o = &obj_array[objnum];
    if (o->type != OBJ_NONE && o->signature == aip->ignore_sig) {
        return o;
    }
    const object *found = nullptr;
    for (int i = 0; i < MAX_IGNORE_NEW_OBJECTS; i++) {
        const int lo = aip->ignore_list_obj[i];
        if (lo < 0 || lo >= MAX_OBJECTS) {
            continue;
        }
        // The loop runs on after a match so that the remaining stale entries are emptied too. Each
        // entry is judged by its own signature, since its slot may hold a new object.
        if (obj_array[lo].type == OBJ_NONE || obj_array[lo].signature != aip->ignore_list_sig[i]) {
            aip->ignore_list_obj[i] = AI_IGNORE_EMPTY;
            aip->ignore_list_sig[i] = AI_IGNORE_EMPTY;
            continue;
        }
        if (lo == objnum && !found) {
            found = &obj_array[lo];
        }
    }
    return found;
}

}  // namespace

void ai_chase_without_enemy(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    ai_info *aip = ai_nav_record_of(objp);
    if (!shipp || !aip) {
        return;
    }
    float speed = 0.25f * class_speed(shipp);
    vec3d p = aip->station_point;
    if (aip->ignore_obj == AI_IGNORE_EMPTY) {
        // A station point left far behind is pulled to 100 units from the ship in the same
        // direction, so the ship circles near where it is instead of making a long trip.
        if (vec3d_dist_quick(&aip->station_point, &objp->pos) > 200.0f) {
            vec3d dir;
            vec3d_normalized_dir(&dir, &aip->station_point, &objp->pos);
            aip->station_point = objp->pos;
            vec3d_add_scaled(&aip->station_point, &dir, 100.0f);
        }
        p = aip->station_point;
    } else if (const object *ign = ignored_object(aip)) {
        // Keeps clear of the ignored object. With radius 100 it acts inside 1700 units, and inside
        // 1500 it also speeds up the nearer it gets: 0.75 of class speed at 850 against the usual
        // quarter.
        const float di = vec3d_dist(&objp->pos, &ign->pos);
        const float q = 2.0f * ign->radius;
        if (di < q + 1500.0f) {
            vec3d away;
            vec3d_normalized_dir(&away, &objp->pos, &ign->pos);
            p = objp->pos;
            vec3d_add_scaled(&p, &away, q + 1400.0f);
            if (di < q + 1300.0f) {
                speed = (1.25f - di / (q + 1500.0f)) * class_speed(shipp);
            }
        }
    }
    ai_circle_point(objp, &p, 10.0f * objp->radius + 200.0f, frametime);
    set_speed(shipp, aip, speed);
}
