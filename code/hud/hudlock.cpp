// Missile lock: the indicator that slides onto the target while the lock
// timer of an aspect-seeking secondary runs down, the lock itself, its
// drawing and its sounds.

#include "hud/hudlock.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "debugconsole/console.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/vecmat.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "sound/sound.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"

#include <cmath>

// Step by step this code slides a mark across the screen onto the player's target and grants the
// missile lock once the mark sits there with the lock timer at zero. missile_lock_frame checks
// weapon, target, lock point, cone and range in that order, hands over to indicator_in_cone or
// indicator_out_of_cone, and switches the sounds last. Player holds the mark, lock point and
// timer, Player_ai the lock flag, and Lock what else must survive between frames.
// missile_lock_draw shows the state the frame step left, with animations loaded by
// missile_lock_level_init. hud_lock_reset is the common way back to the start.
CONSOLE_COMMAND(nebula_sec_range, "Toggles Nebula_sec_range")
{
    console_standard_bool("nebula_sec_range", "Nebula_sec_range", &Nebula_sec_range);
}

namespace {

// A cosine, compared with dot_to: 0.85 lets the lock point lie up to about 32 degrees off the
// ship's nose.
const float LOCK_CONE_DOT = 0.85f;
// About 18 degrees. A big ship whose centre is in range and nearer the nose than this is locked by
// its centre, without a search of its subsystems.
const float BIG_SHIP_CENTRE_DOT = 0.95f;
// One set bit out of this mask is enough for is_big_ship.
const uint BIG_SHIP_CLASS_FLAGS = 0x78C03C00u;
// The pairs from here on are indexed by res_index(): entry 1 is for GR_1024, entry 0 for anything
// else.
const int LOCK_RADIUS[2] = {19, 30};
const float LOCK_TRIANGLE_EXTRA[2] = {4.0f, 6.5f};
const float LOCK_TRIANGLE_HALF_BASE[2] = {4.0f, 6.5f};
const char *const LOCK_INDICATOR_NAME[2] = {"lock1", "2_lock1"};
const char *const LOCK_SPIN_NAME[2] = {"lockspin", "2_lockspin"};
const int LOCK_INDICATOR_OFFSET[2][2] = {{17, 15}, {28, 25}};
const int LOCK_SPIN_OFFSET[2][2] = {{31, 32}, {50, 52}};

// missile_lock_level_init assigns a fresh record, so these defaults are the level-start values,
// except that locking_snd is carried over.
struct lock_state {
    float start_radius = 0.0f;
    // Fractions of a pixel not yet applied to the integer mark position. Without them a step of
    // less than a pixel per frame would never move the mark.
    double accum_x = 0.0;
    double accum_y = 0.0;
    // 1 after a frame in the cone; indicator_out_of_cone uses the change to pick the retreat point
    // once.
    int moving_in = 0;
    // Distance from mark to lock point in the previous frame; 0 means not measured yet.
    float last_dist = 0.0f;
    int catching_up = 0;
    float catchup_end = 0.0f;
    int on_target_frames = 0;
    float triangle_angle = 0.0f;
    int triangle_stamp = 1;
    int blink_stamp = -1;
    int blink_on = 0;
    int locking_snd = -1;
    int locked_snd = -1;
    // -1 matches no valid bank, so the first frame with a usable secondary goes through the
    // bank-change reset.
    int last_secondary_bank = -1;
};
lock_state Lock;
hud_anim_record Lock_indicator_anim;
hud_anim_record Lock_spin_anim;
int Lock_anims_generation = -1;  // bitmap generation of the last load

int res_index()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// The class of the player's current secondary bank; null none.
const weapon_class_info *current_secondary(int *bank_out = nullptr, int *ammo_out = nullptr)
{
    if (!Player_ship) {
        return nullptr;
    }
    const ship_weapon *sw = &Player_ship->weapons;
    const int bank = sw->current_secondary_bank;
    // The bank is reported even when it proves invalid below, but ammo is written only for a valid
    // one, so callers must preset it.
    if (bank_out) {
        *bank_out = bank;
    }
    if (sw->num_secondary_banks <= 0 || bank < 0 || bank >= sw->num_secondary_banks ||
        bank >= MAX_SHIP_SECONDARY_BANKS) {
        return nullptr;
    }
    if (ammo_out) {
        *ammo_out = sw->secondary_bank_ammo[bank];
    }
    const int wc = sw->secondary_bank_weapons[bank];
    return wc >= 0 && wc < MAX_WEAPON_TYPES ? &Weapon_classes[wc] : nullptr;
}

object *lock_target()
{
    if (!Player_ai || Player_ai->target_obj < 0 || Player_ai->target_obj >= MAX_OBJECTS ||
        obj_array[Player_ai->target_obj].type == OBJ_NONE) {
        return nullptr;
    }
    return &obj_array[Player_ai->target_obj];
}

// Switches off the looping instead of cutting the sound, and gives up the handle, so the sound
// can't be stopped through it afterwards. missile_lock_stop_locking_sound is the hard stop.
void stop_looping(int *handle)
{
    if (*handle >= 0) {
        snd_set_looping(*handle, 0);
        *handle = -1;
    }
}

// With no sound table, or n out of range, the handle keeps its old value; a locking sound that did
// not start is thus tried again on the next frame in the cone.
void play_snd(int n, int looping, int *handle)
{
    if (!Snds || n < 0 || n >= Num_game_sounds) {
        return;
    }
    *handle = looping ? snd_play_looping(&Snds[n]) : snd_play(&Snds[n]);
}

bool is_big_ship(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    return shipp && (ship_get_class_flags(shipp) & BIG_SHIP_CLASS_FLAGS);
}

// Cosine of the angle between the player's nose and the point: 1 dead ahead, 0 abeam, negative
// behind.
float dot_to(const vec3d *point)
{
    vec3d dir;
    vec3d_normalized_dir(&dir, point, &player_obj->pos);
    return vec3d_dot(&dir, &player_obj->orient.fvec);
}

bool within_range(const vec3d *point, float range)
{
    return vec3d_dist(&player_obj->pos, point) <= range;
}

// The lock point in world space; false when the target offers none.
bool lock_point(object *target, float range, vec3d *point)
{
    // -1 means no screen position. It is set first so that it remains when the projection
    // overflows, which missile_lock_frame then handles like leaving the cone.
    Player->target_screen_x = -1;
    Player->target_screen_y = -1;
    // A subsystem the player has targeted outranks an earlier automatic choice and wipes it.
    if (Player_ai->target_subsys) {
        hud_subsys_world_pos(target, Player_ai->target_subsys, point);
        Player->lock_on_centre = 0;
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
    } else if (Player->lock_subsys) {
        // An earlier choice is kept, so the lock point doesn't hop between subsystems as the ships
        // turn.
        hud_subsys_world_pos(target, Player->lock_subsys, point);
    } else if (Player->lock_on_centre) {
        *point = target->pos;
    } else if (!is_big_ship(target)) {
        *point = target->pos;
        Player->lock_on_centre = 1;
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
    } else {
        *point = target->pos;
        // The centre is the fallback if no subsystem below scores better.
        Player->lock_on_centre = 1;
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
        // -1 is the lowest cosine, so a centre out of range loses to subsystems within it. Example
        // with all in range: centre 0.90, subsystems 0.93 and 0.97. As 0.90 is not above 0.95 the
        // loop runs, and it ends on 0.97.
        float best = within_range(&target->pos, range) ? dot_to(&target->pos) : -1.0f;
        if (best <= BIG_SHIP_CENTRE_DOT) {
            // is_big_ship returned true, so the ship pointer is not null here.
            ship *shipp = ship_of_object(target);
            for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
                vec3d pos;
                hud_subsys_world_pos(target, ss, &pos);
                if (!within_range(&pos, range)) {
                    continue;
                }
                const float score = dot_to(&pos);
                if (score > best) {
                    best = score;
                    *point = pos;
                    Player->lock_on_centre = 0;
                    Player->lock_subsys = ss;
                    Player->lock_subsys_parent = OBJ_INDEX(target);
                }
            }
        }
    }
    vertex v = {};
    r3d_rotate_vertex(&v, point);
    r3d_project_vertex(&v);
    if (!(v.flags & PF_OVERFLOW)) {
        Player->target_screen_x = (int)v.sx;
        Player->target_screen_y = (int)v.sy;
    }
    return true;
}

// Places the start so that the way to the target is start_radius long: on the far side of the clip
// centre, r - d pixels out. Example: centre x 512, r 200, target 50 pixels to the right. The mark
// starts at 512 - 150 = 362, and the target at 562 is 200 away.
void lock_origin(int *ox, int *oy)
{
    const float cx = (float)(gr_screen.clip_left + gr_screen.clip_width / 2);
    const float cy = (float)(gr_screen.clip_top + gr_screen.clip_height / 2);
    const float px = (float)Player->target_screen_x;
    const float py = (float)Player->target_screen_y;
    const float r = Lock.start_radius;
    const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
    // d = 0 gives no direction and would divide by zero; from d = r on nothing is left for the far
    // side. Both start r pixels right of the centre.
    if (d <= 0.0f || d >= r) {
        *ox = (int)(cx + r);
        *oy = (int)cy;
        return;
    }
    float x = cx - (r - d) * (px - cx) / d;
    float y = cy - (r - d) * (py - cy) / d;
    // Keeps the start inside the clip area, which can make the way shorter than r.
    x = std::fmax((float)gr_screen.clip_left, std::fmin(x, (float)gr_screen.clip_right));
    y = std::fmax((float)gr_screen.clip_top, std::fmin(y, (float)gr_screen.clip_bottom));
    *ox = (int)x;
    *oy = (int)y;
}

// Moves the indicator step pixels toward (tx, ty), accumulating sub-pixel
// motion; snaps onto the point when a whole step would pass it.
void move_toward(int tx, int ty, float step)
{
    const double dx = (double)(Player->lock_mark_x - tx);
    const double dy = (double)(Player->lock_mark_y - ty);
    const double dist = std::sqrt(dx * dx + dy * dy);
    if (dist <= 0.0) {
        return;
    }
    if (dx != 0.0) {
        Lock.accum_x += step * dx / dist;
    }
    if (dy != 0.0) {
        Lock.accum_y += step * dy / dist;
    }
    auto apply = [](double *accum, int *coord, int target) {
        // Example on one axis: mark 100, target 90, step 2.5. The first call moves by 2 to 98 and
        // keeps 0.5; the second has 3.0 and moves to 95. A sum of exactly 1 still waits.
        if (std::fabs(*accum) > 1.0) {
            const int whole = (int)*accum;
            // Measured before the move, to tell whether the whole step goes past the target.
            const int gap = std::abs(*coord - target);
            *coord -= whole;
            *accum -= whole;
            if (std::abs(whole) > gap) {
                *coord = target;
            }
        }
    };
    apply(&Lock.accum_x, &Player->lock_mark_x, tx);
    apply(&Lock.accum_y, &Player->lock_mark_y, ty);
}

// Advances the lock by one frame. It needs a valid target_screen position and the start_radius of
// this weapon; missile_lock_frame sees to both.
void indicator_in_cone(const weapon_class_info *wip, float frametime)
{
    if (!Player->lock_mark_shown) {
        lock_origin(&Player->lock_mark_x, &Player->lock_mark_y);
        Player->lock_mark_origin_x = Player->lock_mark_x;
        Player->lock_mark_origin_y = Player->lock_mark_y;
        Player->lock_mark_shown = 1;
        Player->lock_seconds_left = wip->min_lock_time;
        Lock.catching_up = 0;
        Lock.last_dist = 0.0f;
    }
    Lock.moving_in = 1;
    // Once locked, the mark is pinned to the target. The return also skips the locking sound,
    // which would otherwise start again.
    if (Player_ai->target_locked) {
        Player->lock_mark_x = Player->target_screen_x;
        Player->lock_mark_y = Player->target_screen_y;
        return;
    }
    const float dx = (float)(Player->lock_mark_x - Player->target_screen_x);
    const float dy = (float)(Player->lock_mark_y - Player->target_screen_y);
    const float dist = (dx == 0.0f && dy == 0.0f) ? 0.0f : std::sqrt(dx * dx + dy * dy);
    Player->lock_mark_distance = dist;
    if (Lock.last_dist == 0.0f) {
        Lock.last_dist = dist;
    }
    // When the gap grows by more than 2 pixels in a frame, the timer stands still until the gap
    // has closed again. Example: last distance 40, now 60, penalty 5: catching up lasts until the
    // distance is under 45.
    if (Lock.catching_up) {
        if (Lock.catchup_end > dist) {
            Lock.catching_up = 0;
        }
    } else if (dist - Lock.last_dist > 2.0f) {
        Lock.catching_up = 1;
        Lock.catchup_end = Lock.last_dist + (float)wip->catchup_penalty;
    }
    Lock.last_dist = dist;
    if (!Lock.catching_up) {
        Player->lock_seconds_left = std::fmax(0.0f, Player->lock_seconds_left - frametime);
    }
    float speed;
    if (Lock.catching_up) {
        speed = (float)wip->catchup_pixels_per_sec;
    } else if (Player->lock_seconds_left > 0.0f) {
        // Slows the mark so that it arrives as the timer runs out: 60 pixels with 2 seconds left
        // give 30 pixels per second, unless the weapon's own speed is lower.
        speed = std::fmin((float)wip->lock_pixels_per_sec, dist / Player->lock_seconds_left);
    } else {
        speed = (float)wip->lock_pixels_per_sec;
    }
    move_toward(Player->target_screen_x, Player->target_screen_y, speed * frametime);
    if (Lock.locking_snd < 0) {
        play_snd(HUD_SND_MISSILE_LOCKING, 1, &Lock.locking_snd);
    }
    // The exact comparison works because fmax above clamps the timer to 0.
    if (Player->lock_seconds_left == 0.0f) {
        if (Player->lock_mark_x == Player->target_screen_x && Player->lock_mark_y == Player->target_screen_y) {
            // The mark must be found on the exact pixel three times; a miss with the timer at zero
            // restarts the count.
            if (++Lock.on_target_frames >= 3) {
                Player_ai->target_locked = 1;
            }
        } else {
            Lock.on_target_frames = 0;
        }
    }
}

// The lock is lost at once, but the mark slides back and the timer refills gradually, so a short
// slip out of the cone costs only part of the progress.
void indicator_out_of_cone(const weapon_class_info *wip, float frametime)
{
    stop_looping(&Lock.locking_snd);
    Player_ai->target_locked = 0;
    if (!Player->lock_mark_shown) {
        return;
    }
    Lock.catching_up = 0;
    Lock.last_dist = 0.0f;
    // Runs on the first frame of a retreat only: the retreat point is computed anew, and fractions
    // left from the way in are dropped.
    if (Lock.moving_in) {
        lock_origin(&Player->lock_mark_origin_x, &Player->lock_mark_origin_y);
        Lock.accum_x = Lock.accum_y = 0.0;
        Lock.moving_in = 0;
    }
    move_toward(Player->lock_mark_origin_x, Player->lock_mark_origin_y,
                2.0f * (float)wip->lock_pixels_per_sec * frametime);
    Player->lock_seconds_left = std::fmin(wip->min_lock_time, Player->lock_seconds_left + frametime);
    if (Player->lock_mark_x == Player->lock_mark_origin_x && Player->lock_mark_y == Player->lock_mark_origin_y) {
        // Hidden again, so the next frame in the cone places the mark afresh with a full timer.
        Player->lock_mark_shown = 0;
    }
}

void full_reset()
{
    hud_lock_reset(1.0f);
}

}  // namespace

// Example: speed 100, lifetime 10 and weapon range 800 give min(1000, 800) = 800, and 640 with the
// nebula cut. The cut applies to lssm_lock_range as well.
float missile_lock_weapon_range(const weapon_class_info *wip)
{
    if (!wip) {
        return 0.0f;
    }
    float range = (wip->flags2 & WCF2_LOCAL_SSM) ? wip->lssm_lock_range
                                                 : std::fmin(wip->max_speed * wip->lifetime, wip->weapon_range);
    if ((Mission_info.flags & MISSION_FLAG_FULLNEB) && Nebula_sec_range) {
        range *= 0.8f;
    }
    return range;
}

void missile_lock_level_init()
{
    if (Player) {
        Player->lock_mark_origin_x = -1;
        Player->lock_mark_origin_y = -1;
        Player->lock_mark_shown = 0;
    }
    if (Player_ai) {
        Player_ai->target_locked = 0;
    }
    // The handle survives the wipe; otherwise a locking loop still playing could no longer be
    // stopped.
    const int keep_locking = Lock.locking_snd;
    Lock = lock_state{};
    Lock.locking_snd = keep_locking;
    if (Lock_anims_generation != bm_generation()) {
        Lock_anims_generation = bm_generation();
        hud_anim_prepare(&Lock_indicator_anim, 0, 0, LOCK_INDICATOR_NAME[res_index()]);
        hud_anim_prepare(&Lock_spin_anim, 0, 0, LOCK_SPIN_NAME[res_index()]);
        hud_anim_load(&Lock_indicator_anim);
        hud_anim_load(&Lock_spin_anim);
    }
}

void missile_lock_page_in()
{
    if (Lock_indicator_anim.num_frames <= 0) {
        hud_anim_prepare(&Lock_indicator_anim, 0, 0, LOCK_INDICATOR_NAME[res_index()]);
        hud_anim_load(&Lock_indicator_anim);
    }
}

// Also hides the mark, forgets the chosen lock point and rewinds the locked animation, so that it
// plays from its start at the next lock. Without a usable secondary the timer becomes 0.
void hud_lock_reset(float lock_time_scale)
{
    if (Player_ai) {
        Player_ai->target_locked = 0;
    }
    if (Player) {
        Player->lock_mark_shown = 0;
        Player->lock_in_cone = 0;
        const weapon_class_info *wip = current_secondary();
        Player->lock_seconds_left = wip ? lock_time_scale * wip->min_lock_time : 0.0f;
        Player->target_screen_x = -1;
        Player->target_screen_y = -1;
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
        Player->lock_on_centre = 0;
    }
    missile_lock_stop_locking_sound();
    Lock.blink_stamp = -1;
    Lock.blink_on = 0;
    Lock.on_target_frames = 0;
    Lock_spin_anim.time_elapsed = 0.0f;
}

void missile_lock_stop_locking_sound()
{
    if (Lock.locking_snd >= 0) {
        snd_stop(Lock.locking_snd);
        Lock.locking_snd = -1;
    }
}

void missile_lock_frame(float frametime)
{
    if (!Player || !Player_ai || !player_obj || !Player_ship) {
        return;
    }
    if (game_is_multiplayer() &&
        ((local_net_player && (local_net_player->flags & NPF_OBSERVER)) || player_obj->type == OBJ_OBSERVER)) {
        return;
    }
    // Set again near the end only while the mark is shown without a lock, so the early returns
    // below leave it off.
    Player_ai->flags &= ~AI_FLAG_SEEKING_LOCK;
    object *target = lock_target();
    int bank = -1, ammo = 0;
    const weapon_class_info *wip = current_secondary(&bank, &ammo);
    // A target of the player's own team can't be locked, except where that team attacks itself or
    // in a multiplayer dogfight.
    const bool own_team = target && obj_team(target) == Player_ship->team &&
                          !iff_attacks(Player_ship->team, Player_ship->team) &&
                          !(game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT));
    if (!wip || ammo <= 0 || own_team || emp_active_local()) {
        full_reset();
        return;
    }
    // The way the mark covers at normal speed in the full lock time: 50 pixels per second for 3
    // seconds give 150. lock_origin reads it, so it is set before the indicator runs.
    Lock.start_radius = (float)wip->lock_pixels_per_sec * wip->min_lock_time;
    // Progress made with one bank must not count for another.
    if (bank != Lock.last_secondary_bank) {
        Player_ai->target_locked = 0;
        full_reset();
        Lock.last_secondary_bank = bank;
    }
    if (!(wip->flags & WCF_HOMING_ASPECT) || !target || (target->type != OBJ_SHIP && target->type != OBJ_WEAPON)) {
        Player_ai->target_locked = 0;
        full_reset();
        return;
    }
    const float range = missile_lock_weapon_range(wip);
    vec3d point;
    lock_point(target, range, &point);

    bool in_range = false;
    if (Player_ai->target_subsys || Player->lock_subsys || Player->lock_on_centre) {
        in_range = within_range(&point, range);
    }
    Player->lock_in_cone = (dot_to(&point) > LOCK_CONE_DOT && in_range) ? 1 : 0;
    // Forgetting the choice lets lock_point choose again next frame; inside the cone it stays
    // fixed.
    if (!Player->lock_in_cone) {
        Player->lock_subsys = nullptr;
        Player->lock_subsys_parent = -1;
        Player->lock_on_centre = 0;
    }
    if (Player->lock_in_cone && Player->target_screen_x >= 0) {
        indicator_in_cone(wip, frametime);
    } else {
        indicator_out_of_cone(wip, frametime);
    }
    if (Player->lock_mark_shown) {
        if (Player_ai->target_locked) {
            // The locking handle doubles as the sign of a fresh lock: stop_looping sets it to -1,
            // so the locked sound plays once per lock.
            if (Lock.locking_snd >= 0) {
                stop_looping(&Lock.locking_snd);
                play_snd(HUD_SND_MISSILE_LOCKED, 0, &Lock.locked_snd);
            }
        } else {
            Player_ai->flags |= AI_FLAG_SEEKING_LOCK;
            if (Lock.locked_snd >= 0 && snd_is_playing(Lock.locked_snd)) {
                snd_stop(Lock.locked_snd);
                Lock.locked_snd = -1;
            }
        }
    }
}

void missile_lock_draw(float frametime)
{
    if (!Player || !Player_ai || !Player->lock_mark_shown) {
        return;
    }
    int ammo = 0;
    if (!current_secondary(nullptr, &ammo) || ammo <= 0) {
        return;
    }
    if (object *target = lock_target()) {
        hud_color_for_object(target, 1);
    }
    const int ri = res_index();
    if (Player_ai->target_locked) {
        int x = Player->target_screen_x;
        int y = Player->target_screen_y;
        gr_unsize_screen_pos(&x, &y);
        if (Lock_spin_anim.num_frames > 0) {
            Lock_spin_anim.sx = x - LOCK_SPIN_OFFSET[ri][0];
            Lock_spin_anim.sy = y - LOCK_SPIN_OFFSET[ri][1];
            // The spin plays through once, then blinks, changing between on and off about every
            // 100 ms, drawn with frame time 0 so that it doesn't advance.
            if (Lock_spin_anim.time_elapsed < Lock_spin_anim.total_time) {
                hud_anim_render(&Lock_spin_anim, frametime, 1, 0, 1);
            } else {
                if (!timestamp_is_set(Lock.blink_stamp) || timestamp_passed(Lock.blink_stamp)) {
                    Lock.blink_stamp = timestamp(100);
                    Lock.blink_on ^= 1;
                }
                if (Lock.blink_on) {
                    hud_anim_render(&Lock_spin_anim, 0.0f, 1, 0, 1);
                }
            }
        } else {
            hud_draw_lock_triangles(x, y, frametime);
        }
        Lock_indicator_anim.sx = x - LOCK_INDICATOR_OFFSET[ri][0];
        Lock_indicator_anim.sy = y - LOCK_INDICATOR_OFFSET[ri][1];
        Lock_indicator_anim.time_elapsed = 0.0f;
        hud_anim_render(&Lock_indicator_anim, 0.0f, 1, 0, 1);
        return;
    }
    int x = Player->lock_mark_x;
    int y = Player->lock_mark_y;
    gr_unsize_screen_pos(&x, &y);
    Lock_indicator_anim.sx = x - LOCK_INDICATOR_OFFSET[ri][0];
    Lock_indicator_anim.sy = y - LOCK_INDICATOR_OFFSET[ri][1];
    hud_anim_render(&Lock_indicator_anim, frametime, 1, 1, 0);
}

void hud_draw_lock_triangles(int x, int y, float frametime)
{
    (void)frametime;
    const int ri = res_index();
    // Turns 15 degrees per 40 ms stamp and not by frametime, so a higher frame rate doesn't speed
    // it up.
    if (!timestamp_is_set(Lock.triangle_stamp) || timestamp_passed(Lock.triangle_stamp)) {
        Lock.triangle_stamp = timestamp(40);
        Lock.triangle_angle += VM_PI / 12.0f;
    }
    // Integer halving: 19 gives 9, 30 gives 15. For entry 0 the base then lies 9 + 4 + 2 = 15
    // pixels out and the tip 11.
    const float r = (float)(LOCK_RADIUS[ri] / 2);
    const float centre_r = r + LOCK_TRIANGLE_EXTRA[ri] + 2.0f;
    const float half_base = LOCK_TRIANGLE_HALF_BASE[ri];
    for (int i = 0; i < 4; i++) {
        const float a = Lock.triangle_angle + (float)i * VM_PI / 2.0f;
        const float ca = std::cos(a), sa = std::sin(a);
        // Base centre on the radius, tip toward the point.
        const float bx = (float)x + centre_r * ca;
        const float by = (float)y + centre_r * sa;
        const float tip_x = (float)x + (centre_r - LOCK_TRIANGLE_EXTRA[ri]) * ca;
        const float tip_y = (float)y + (centre_r - LOCK_TRIANGLE_EXTRA[ri]) * sa;
        // The base corners lie at right angles to the spoke. For entry 0 at angle 0 around (100,
        // 100): tip (111, 100), corners (115, 104) and (115, 96).
        hud_draw_filled_triangle((int)tip_x, (int)tip_y, (int)(bx - half_base * sa), (int)(by + half_base * ca),
                                 (int)(bx + half_base * sa), (int)(by - half_base * ca));
    }
}
