// Rearming and repairing a ship docked with a support ship: one frame of the
// work, and the estimate of how long the whole of it takes.

#include "ship/ship.h"

#include "ai/ai.h"
#include "gamesnd/gamesnd.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "physics/physics.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "sound/sound.h"

#include <cmath>

// Shields regain this fraction of their maximum per second.
#define REARM_SHIELD_RATE 0.2f
// The repair budget per second, as a fraction of the maximum hull; it serves
// the hull and one subsystem a frame.
#define REARM_REPAIR_RATE 0.15f
// Units one load adds.
#define REARM_SECONDARY_LOAD 4
// A ballistic primary bank gains this many rounds per load, against the handful a secondary bank
// gains.
#define REARM_PRIMARY_LOAD 100
// Game sounds: the first load's delay and each load's noise; ballistic
// primaries have their own pair with these as fallbacks.
#define REARM_SND_SECONDARY_START 33
// Played each time a bank receives a load, whereas the start sound just sets a delay by its
// length.
#define REARM_SND_SECONDARY_LOAD 34
#define REARM_SND_PRIMARY_START 200
#define REARM_SND_PRIMARY_LOAD 201
// Pause after the last load before the ship is let go (ms).
#define REARM_DONE_DELAY 1200
// How long the weapons gauge stays up after each request. The request is repeated every frame in
// which a player's bank is short, so the gauge outlasts the loading by about this time.
#define REARM_GAUGE_POPUP_MS 4000

// Tests the table pointer, the index and the loaded id in that order, so it can be asked before
// the sounds are loaded.
static bool game_sound_present(int sound)
{
    return Snds && sound >= 0 && sound < Num_game_sounds && Snds[sound].id >= 0;
}

// Length in ms of a game sound; 0 when it is not loaded.
static int game_sound_ms(int sound)
{
    return game_sound_present(sound) ? snd_get_duration(Snds[sound].id) : 0;
}

// The sound is placed at the object and heard from the current eye position, so it fades with
// distance for a distant viewer.
static void game_sound_at(int sound, const object *objp)
{
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], &objp->pos, &r3d_eye_position);
    }
}

static bool weapon_is_ballistic(int weapon_class)
{
    // An invalid weapon class counts as not ballistic, so a bank with no weapon is skipped by the
    // primary loading code.
    return weapon_class >= 0 && weapon_class < MAX_WEAPON_TYPES &&
           (Weapon_classes[weapon_class].flags2 & WCF2_BALLISTIC);
}

// Despite the name this is the time in seconds from one load to the next: rearm_banks multiplies
// it by 1000 for a timestamp, so a larger value means slower loading.
static float weapon_rearm_rate(int weapon_class)
{
    return weapon_class >= 0 && weapon_class < MAX_WEAPON_TYPES ? Weapon_classes[weapon_class].rearm_rate : 0.0f;
}

// Ammunition counts rounds; a bank is full at its full load of rounds, not
// at its capacity in cargo units.
static int bank_full_load(const ship_weapon *sw, int bank, int secondary)
{
    return secondary ? ship_bank_full_load(sw->secondary_bank_weapons[bank], sw->secondary_bank_capacity[bank], 1)
                     : ship_bank_full_load(sw->primary_bank_weapons[bank], sw->primary_bank_capacity[bank], 0);
}

static float hull_target(const object *objp, const ship *shipp)
{
    // The ceiling is a percentage of the maximum hull. With a maximum of 1000 and a ceiling of 80
    // the target is 800, but a hull already at 900 keeps 900, so support never lowers it.
    const float ceiling = shipp->ship_max_hull_strength * Mission_info.support.hull_repair_ceiling * 0.01f;
    return objp->hull_strength > ceiling ? objp->hull_strength : ceiling;
}

static float subsys_ceiling(const ship_subsys *ss)
{
    // Also a percentage, here of the subsystem's own maximum hits. Callers compare with it before
    // repairing, so a subsystem above its ceiling is left alone.
    return ss->max_hits * Mission_info.support.subsystem_repair_ceiling * 0.01f;
}

static int subsys_type_of(const ship_subsys *ss)
{
    // A subsystem without a definition gives -1, which the caller must exclude before using the
    // type as an index.
    return ss->system_info ? ss->system_info->type : -1;
}

// Loads one kind of bank (secondaries, or the ballistic primaries); returns
// true when every bank of the kind is full.
static bool rearm_banks(object *objp, ship *shipp, ai_info *aip, int secondary, bool is_player)
{
    ship_weapon *sw = &shipp->weapons;
    const int count = secondary ? sw->num_secondary_banks : sw->num_primary_banks;
    // These are pointers into the AI and weapon records, so the writes below change the ship
    // itself. One body thus serves both kinds of bank.
    int *start_mark = secondary ? &aip->rearm_secondary_start : &aip->rearm_primary_start;
    int *stamps = secondary ? sw->secondary_bank_rearm_stamp : sw->primary_bank_rearm_stamp;
    int *ammo = secondary ? sw->secondary_bank_ammo : sw->primary_bank_ammo;
    const int *weapons = secondary ? sw->secondary_bank_weapons : sw->primary_bank_weapons;
    int start_sound = REARM_SND_SECONDARY_START;
    int load_sound = REARM_SND_SECONDARY_LOAD;
    if (!secondary) {
        // Each of the two primary sounds falls back by itself, so one may be present while the
        // other uses the secondary sound.
        if (game_sound_present(REARM_SND_PRIMARY_START)) {
            start_sound = REARM_SND_PRIMARY_START;
        }
        if (game_sound_present(REARM_SND_PRIMARY_LOAD)) {
            load_sound = REARM_SND_PRIMARY_LOAD;
        }
    }
    const int load = secondary ? REARM_SECONDARY_LOAD : REARM_PRIMARY_LOAD;

    // Finds the last bank this pass will handle, because the start mark may be cleared only after
    // each handled bank has received its first stamp. Clearing it earlier would leave later banks
    // without the opening delay.
    int last = -1;
    for (int i = 0; i < count; i++) {
        if (secondary || weapon_is_ballistic(weapons[i])) {
            last = i;
        }
    }
    bool all_full = true;
    for (int i = 0; i < count; i++) {
        if (!secondary && !weapon_is_ballistic(weapons[i])) {
            continue;
        }
        // At the start of a rearm each bank waits for the length of the start sound before its
        // first load. Full banks are stamped as well, which does no harm since they are skipped
        // below.
        if (*start_mark) {
            stamps[i] = timestamp(game_sound_ms(start_sound));
            if (i == last) {
                *start_mark = 0;
            }
        }
        const int full = bank_full_load(sw, i, secondary);
        if (ammo[i] >= full) {
            continue;
        }
        // Set before the load is added, so the frame that fills the last bank still returns false.
        // The caller therefore restarts its closing pause on that frame, and the pause runs from
        // the last load.
        all_full = false;
        if (is_player) {
            hud_gauge_popup_start(HUD_GAUGE_WEAPONS, REARM_GAUGE_POPUP_MS);
        }
        if (timestamp_is_set(stamps[i]) && timestamp_passed(stamps[i])) {
            // Each bank has its own stamp, so banks with different weapons load at their own pace
            // side by side.
            stamps[i] = timestamp((int)(1000.0f * weapon_rearm_rate(weapons[i])));
            game_sound_at(load_sound, objp);
            // The last load is cut to fit. A primary bank with a full load of 250 goes from 0 to
            // 100, 200 and then 250.
            ammo[i] = ammo[i] + load < full ? ammo[i] + load : full;
        }
    }
    return all_full;
}

// Answers the same question as rearm_banks but changes nothing. A ship with no banks of the kind
// counts as full, so it cannot hold up the rearm.
static bool banks_full(const ship *shipp, int secondary)
{
    const ship_weapon *sw = &shipp->weapons;
    const int count = secondary ? sw->num_secondary_banks : sw->num_primary_banks;
    for (int i = 0; i < count; i++) {
        if (!secondary && !weapon_is_ballistic(sw->primary_bank_weapons[i])) {
            continue;
        }
        const int ammo = secondary ? sw->secondary_bank_ammo[i] : sw->primary_bank_ammo[i];
        if (ammo < bank_full_load(sw, i, secondary)) {
            return false;
        }
    }
    return true;
}

// Does one frame of work and returns 1 once the ship may be let go, otherwise 0. An object that is
// not a valid ship with an AI record also gives 0. Hull, shields and one subsystem advance
// together, while banks load just in frames without a subsystem repair.
int ship_rearm_repair_step(object *objp, float frametime)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES || shipp->ai_index < 0 ||
        shipp->ai_index >= MAX_AI_INFO) {
        return 0;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    ai_info *aip = &Ai_info[shipp->ai_index];
    ship_weapon *sw = &shipp->weapons;
    const bool is_player = objp == player_obj;
    const bool ballistic = (sip->flags & SCF_BALLISTIC_PRIMARIES) != 0;

    // Banks the ship lost (a class change) come back with the class's weapons.
    if (sw->num_primary_banks < sip->primary_bank_count && sip->primary_bank_count <= MAX_SHIP_PRIMARY_BANKS) {
        // Starts at the first lost bank, so existing banks keep their weapons and rounds. A
        // negative count is treated as 0. Restored banks start empty and are filled by the loading
        // code below.
        for (int i = sw->num_primary_banks < 0 ? 0 : sw->num_primary_banks; i < sip->primary_bank_count; i++) {
            sw->primary_bank_weapons[i] = sip->primary_bank_weapons[i];
            sw->primary_bank_capacity[i] = sip->primary_bank_capacity[i];
            sw->primary_bank_ammo[i] = 0;
        }
        sw->num_primary_banks = sip->primary_bank_count;
    }

    if (shipp->flags & SHIP_WARP_BROKEN) {
        hud_message_printf("%s", "Subspace drive repaired.");
        shipp->flags &= ~SHIP_WARP_BROKEN;
    }

    // Countermeasures are refilled at once on the first frame and take no part in the timing.
    shipp->cmeasure_count = sip->countermeasure_count;

    const bool has_shields = !(objp->flags & OBJ_FLAG_NO_SHIELDS);
    const float max_shield = shipp->ship_max_shield_strength;
    if (has_shields) {
        float shield = obj_get_shield_strength(objp);
        if (shield < max_shield) {
            if (is_player) {
                player_start_repair_sound();
            }
            // A maximum of 500 gains 10 in a frame of 0.1 seconds, so empty shields take 5
            // seconds. The clamp on the next line stops the last step from overshooting.
            shield += frametime * max_shield * REARM_SHIELD_RATE;
            obj_set_shield_strength(objp, shield < max_shield ? shield : max_shield);
        }
    }

    const float max_hull = shipp->ship_max_hull_strength;
    // With a maximum hull of 1000, a frame of 0.1 seconds has a budget of 15. The hull does not
    // use it up: one subsystem may get the same amount in the same frame.
    const float budget = frametime * max_hull * REARM_REPAIR_RATE;
    const bool repair_hull = (Mission_info.flags & MISSION_FLAG_SUPPORT_REPAIRS_HULL) != 0;
    // When support does not repair hulls, the target stays at the present strength and the hull is
    // left as it is.
    float target = objp->hull_strength;
    if (repair_hull) {
        target = hull_target(objp, shipp);
        float hull = objp->hull_strength + budget < target ? objp->hull_strength + budget : target;
        // A second clamp, needed because a ceiling above 100 percent would put the target beyond
        // the maximum hull.
        objp->hull_strength = hull < max_hull ? hull : max_hull;
    }

    bool repaired = false;
    // With no budget the loop would still mark a damaged subsystem as repaired by zero, and that
    // would keep the banks from loading in this frame.
    if (budget > 0.0f) {
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            const float ceiling = subsys_ceiling(ss);
            if (ss->current_hits >= ceiling) {
                continue;
            }
            const float lacking = ceiling - ss->current_hits;
            // The repair stops exactly at the ceiling. With a budget of 15 and 4 hits lacking, 4
            // are added and the rest is not passed to another subsystem.
            const float amount = budget < lacking ? budget : lacking;
            ss->current_hits += amount;
            if (is_player) {
                player_start_repair_sound();
            }
            const int type = subsys_type_of(ss);
            if (type >= 0 && type < SHIP_SUBSYS_TYPE_COUNT) {
                ship_subsys_info *info = &shipp->subsys_info[type];
                // The ship also keeps a total of hits per subsystem type. It must rise by the same
                // amount, and the clamp keeps it from passing its maximum.
                info->current_hits += amount;
                if (info->current_hits > info->total_hits) {
                    info->current_hits = info->total_hits;
                }
            }
            // The first repair to an engine already ends the disabled state; it need not reach its
            // ceiling. The damping flags and the side slip constant are put back in the same step,
            // so the ship handles normally again.
            if (type == SUBSYSTEM_ENGINE && (shipp->flags & SHIP_DISABLED)) {
                shipp->flags &= ~SHIP_DISABLED;
                objp->phys_info.flags &= ~(PF_REDUCED_DAMP | PF_DEAD_DAMP);
                objp->phys_info.side_slip_time_const = sip->damp;
            }
            repaired = true;
            // One subsystem is served per frame, in list order, so an earlier one reaches its
            // ceiling before a later one gets anything.
            break;
        }
    }

    // Default answers for a frame in which the loading below is skipped. A ship without ballistic
    // primaries counts as full there.
    bool secondaries_full = banks_full(shipp, 1);
    bool primaries_full = !ballistic || banks_full(shipp, 0);
    // Subsystems come before ammunition: no bank is loaded until each subsystem has reached its
    // ceiling.
    if (!repaired) {
        if (sw->num_secondary_banks > 0) {
            secondaries_full = rearm_banks(objp, shipp, aip, 1, is_player);
        }
        if (ballistic) {
            primaries_full = rearm_banks(objp, shipp, aip, 0, is_player);
        }
    }
    // Full banks arm the start marks for the next rearm.
    if (banks_full(shipp, 1)) {
        aip->rearm_secondary_start = 1;
    }
    if (!ballistic || banks_full(shipp, 0)) {
        aip->rearm_primary_start = 1;
    }

    const bool shields_done = !has_shields || obj_get_shield_strength(objp) >= max_shield;
    // Reaching either the target or the maximum hull is enough, since the clamp above may stop the
    // hull short of a target beyond the maximum.
    const bool hull_done = !repair_hull || objp->hull_strength >= target || objp->hull_strength >= max_hull;
    if (!repaired && shields_done && hull_done) {
        if (is_player) {
            player_stop_repair_sound();
        }
        // Zero means the closing pause has not begun. A ship that needed nothing therefore still
        // waits out the pause from here.
        if (aip->rearm_done_stamp == 0) {
            aip->rearm_done_stamp = timestamp(REARM_DONE_DELAY);
        }
        if (secondaries_full && primaries_full) {
            if (timestamp_passed(aip->rearm_done_stamp)) {
                // The next rearm starts afresh.
                ai_rearm_progress_reset(aip);
                return 1;
            }
        } else {
            // While a bank is still short the pause is pushed back each frame, so it cannot run
            // out before loading has ended.
            aip->rearm_done_stamp = timestamp(REARM_DONE_DELAY);
        }
    }

    if (is_player) {
        // The countdown on the player's display falls with frame time and has no influence on when
        // the rearm ends.
        Hud_rearm_countdown -= frametime;
    }
    return 0;
}

// Seconds the loads of one kind of bank take.
static float estimate_bank_loads(const ship *shipp, int secondary)
{
    const ship_weapon *sw = &shipp->weapons;
    const int count = secondary ? sw->num_secondary_banks : sw->num_primary_banks;
    const int load = secondary ? REARM_SECONDARY_LOAD : REARM_PRIMARY_LOAD;
    float seconds = 0.0f;
    bool first = true;
    for (int i = 0; i < count; i++) {
        const int weapon = secondary ? sw->secondary_bank_weapons[i] : sw->primary_bank_weapons[i];
        if (!secondary && !weapon_is_ballistic(weapon)) {
            continue;
        }
        const int ammo = secondary ? sw->secondary_bank_ammo[i] : sw->primary_bank_ammo[i];
        const int missing = bank_full_load(sw, i, secondary) - ammo;
        // A full bank adds no time, and it does not use up the opening delay either; that goes to
        // the first bank that lacks rounds.
        if (missing <= 0) {
            continue;
        }
        if (first) {
            seconds += (float)game_sound_ms(REARM_SND_SECONDARY_START) / 1000.0f;
            first = false;
        }
        // Rounds up to whole loads and then drops the first, whose wait is the opening delay. With
        // 250 rounds missing and 100 per load, (250 + 99) / 100 gives 3 loads, so 2 further waits
        // are counted.
        const int further = (missing + load - 1) / load - 1;
        seconds += (float)further * weapon_rearm_rate(weapon);
    }
    return seconds;
}

// Adds up the same work that ship_rearm_repair_step performs, using the same rates, so a change to
// a rate or an order there must be matched here. It returns 0 for an object that is not a valid
// ship.
float ship_estimate_rearm_time(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return 0.0f;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    float seconds = 0.0f;

    const float max_shield = shipp->ship_max_shield_strength;
    if (max_shield > 0.0f && !(objp->flags & OBJ_FLAG_NO_SHIELDS)) {
        const float shield = obj_get_shield_strength(objp);
        if (shield < max_shield) {
            // Half of the shields missing gives 0.5 / 0.2, or 2.5 seconds, whatever the maximum.
            // The test for a positive maximum above keeps this from dividing by zero.
            seconds += (max_shield - shield) / (max_shield * REARM_SHIELD_RATE);
        }
    }

    // The step spends its budget (a share of the maximum hull) on the hull
    // and then on one subsystem at a time: both terms are paced by it.
    const float rate = shipp->ship_max_hull_strength * REARM_REPAIR_RATE;
    // A ship with no maximum hull has no repair rate, so both repair terms are left out instead of
    // dividing by zero.
    if (rate > 0.0f) {
        if (Mission_info.flags & MISSION_FLAG_SUPPORT_REPAIRS_HULL) {
            const float ceiling = shipp->ship_max_hull_strength * Mission_info.support.hull_repair_ceiling * 0.01f;
            // A hull already above the ceiling adds nothing, which matches hull_target leaving it
            // unchanged.
            if (objp->hull_strength < ceiling) {
                seconds += (ceiling - objp->hull_strength) / rate;
            }
        }
        for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
            const float ceiling = subsys_ceiling(ss);
            if (ss->current_hits < ceiling) {
                seconds += (ceiling - ss->current_hits) / rate;
            }
        }
    }

    if (sip->flags & SCF_BALLISTIC_PRIMARIES) {
        seconds += estimate_bank_loads(shipp, 0);
    }
    seconds += estimate_bank_loads(shipp, 1);
    // The closing pause is always part of the stay, so even a ship that needs nothing is estimated
    // at 1.2 seconds.
    return seconds + REARM_DONE_DELAY / 1000.0f;
}
