// Firing a ship's weapons: bank selection and bay animations, primary and
// secondary banks, countermeasures, tags and the targeting-laser artillery.
//
// The player's controls, the AI and the network handlers all fire through
// these functions; only the local player hears refusals and reads messages.

#include "ship/ship.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "demo/demo.h"
#include "gamesnd/gamesnd.h"
#include "hud/hudmessage.h"
#include "hud/hudweapons.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "globalincs/systemvars.h"
#include "math/floating.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "render/3d.h"
#include "ship/shipfx.h"
#include "sound/sound.h"
#include "weapon/beam.h"
#include "weapon/flak.h"
#include "weapon/ssm.h"

#include <math.h>
#include <string.h>

// Game sounds of the firing code.
#define SND_PRIMARY_CYCLE 2
#define SND_SECONDARY_CYCLE 3
#define SND_SECONDARY_FAIL 26
#define SND_PRIMARY_FAIL 27
#define SND_PLAYER_LASER 120

// Bank selection directions.
#define CYCLE_FORWARD 0

// A fire-wait stamp this far ahead came from a clock jump and is pulled in.
#define PRIMARY_STAMP_PULL_IN_MS 5000
// Secondaries may have long fire waits, so only a stamp more than a minute ahead is pulled in. A
// bank found 61000 ms from ready is reset to 1000 ms, while one 59000 ms away keeps its wait.
#define SECONDARY_STAMP_PULL_IN_MS 60000
// Counted from the launch of each secondary. ship_remote_detonate ignores the trigger until it has
// run out, so a trigger still held after the launch does not blow the missile up at the muzzle.
#define REMOTE_DETONATE_DELAY_MS 500
#define COUNTERMEASURE_DELAY_MS 333
// Lasing one spot this long calls an artillery strike; the spot may wander
// this far (quick distance) in the target's frame.
#define ARTILLERY_LOCK_SECONDS 2.0f
#define ARTILLERY_LOCK_SLACK 10.0f

// When the next refusal sound of a primary and of a secondary may play.
static int Primary_fail_stamp = 1;
// Kept apart from the primary stamp so that a refused gun does not mute the refusal of a missile
// fired in the same moment. The HUD flash is not throttled by either stamp.
static int Secondary_fail_stamp = 1;

// Restarts both throttles with no delay, so that a wait left over from an earlier level cannot
// swallow the first refusal sound of the new one.
void ship_firing_level_init()
{
    Primary_fail_stamp = timestamp(0);
    Secondary_fail_stamp = timestamp(0);
}

// ----------------------------------------------------------------- helpers

static void ship_fire_play_2d(int sound, int priority)
{
    // An unloaded sound table or an index outside it gives silence. Callers may therefore pass a
    // sound number without checking it first.
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play(&Snds[sound], 0.0f, 1.0f, priority);
    }
}

static void ship_fire_play_3d(int sound, const vec3d *pos, int priority)
{
    // The countermeasure launch relies on this range test, as it hands over the decoy's launch_snd
    // unchecked. The listener is placed at the render eye.
    if (Snds && sound >= 0 && sound < Num_game_sounds) {
        snd_play_3d(&Snds[sound], pos, &r3d_eye_position, 0.0f, nullptr, 0, 1.0f, priority);
    }
}

// Both limits are needed: the size of the array and the number of classes in use. An empty bank
// marked with a negative class fails here too, so callers test this before they index
// Weapon_classes.
static bool weapon_class_valid(int weapon_class)
{
    return weapon_class >= 0 && weapon_class < MAX_WEAPON_TYPES && weapon_class < Num_weapon_types;
}

// The ship record that points back at obj, a ship object; null otherwise.
static ship *ship_firing_record(object *obj)
{
    if (!obj || obj->type != OBJ_SHIP || obj->instance < 0 || obj->instance >= MAX_SHIPS) {
        return nullptr;
    }
    ship *shipp = &Ships[obj->instance];
    // The class is checked here as well, which is why the firing functions index Ship_classes with
    // ship_class without a further test.
    if (shipp->objnum != OBJ_INDEX(obj) || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return nullptr;
    }
    return shipp;
}

// Null for a ship without an AI record. The firing functions then refuse, for player ships too,
// because the target, the lock and the rearming flag are all read from that record.
static ai_info *ship_ai_of(const ship *shipp)
{
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return nullptr;
    }
    return &Ai_info[shipp->ai_index];
}

static bool is_local_player(const object *obj)
{
    // The first test matters while there is no player object: a null obj would otherwise equal a
    // null player_obj and pass for the player.
    return obj && obj == player_obj;
}

// The gun or missile bank of the ship's model; null when the model lacks it.
static const model_fire_bank *ship_model_bank(const ship *shipp, int bank, int secondary)
{
    // The bank number comes from the ship's weapons, which may list more banks than the model has,
    // so it is checked against the model's own count as well as for a missing array.
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    if (!pm || bank < 0) {
        return nullptr;
    }
    if (secondary) {
        return (bank < pm->missile_bank_count && pm->missile_banks) ? &pm->missile_banks[bank] : nullptr;
    }
    return (bank < pm->gun_bank_count && pm->gun_banks) ? &pm->gun_banks[bank] : nullptr;
}

static int bank_slot_count(const model_fire_bank *bank)
{
    // A null bank counts as one without slots. Callers rely on that: with 0 points their firing
    // loops do not run and the null bank is not dereferenced.
    if (!bank || bank->slot_count <= 0) {
        return 0;
    }
    return bank->slot_count < MAX_MODEL_BANK_SLOTS ? bank->slot_count : MAX_MODEL_BANK_SLOTS;
}

// A bank still opening its bay fires only once its animation is done; any
// other bank counts as open from then on.
static bool ship_bank_is_open(int *position, int done_stamp)
{
    if (*position == SHIP_BANK_OPENING && !timestamp_passed(done_stamp)) {
        return false;
    }
    *position = SHIP_BANK_OPEN;
    return true;
}

// World position and orientation of a shot from a point of a fire bank:
// the ship's orientation, or along the point's normal with gun convergence.
static void ship_fire_point_world(const object *obj, const ship_class_info *sip, const vec3d *local_point,
                                  const vec3d *local_normal, vec3d *pos, matrix *orient)
{
    vec3d rotated;
    // The point is turned from the ship's frame to the world's and then moved to the ship. With an
    // unrotated ship at (100, 0, 0), a gun point at (0, 0, 10) fires from (100, 0, 10).
    vec3d_unrotate(&rotated, local_point, &obj->orient);
    vec3d_add(pos, &rotated, &obj->pos);
    *orient = obj->orient;
    if ((sip->flags2 & SCF2_GUN_CONVERGENCE) && local_normal) {
        vec3d dir;
        vec3d_unrotate(&dir, local_normal, &obj->orient);
        // A normal of zero length gives no direction, so the shot keeps the ship's orientation set
        // above. With a usable normal the bank is 0, and the shot does not take over the ship's
        // roll.
        if (vec3d_normalize_quiet(&dir) > 0.0f) {
            matrix_from_forward_bank(orient, &dir, 0.0f);
        }
    }
}

// True when damage keeps the ship's weapons from firing: the weapons
// subsystems wrecked or (randomly) badly damaged, or disrupted.
static bool ship_weapons_damaged(const ship *shipp, const object *obj)
{
    const ship_subsys_info *info = &shipp->subsys_info[SUBSYSTEM_WEAPONS];
    // A ship without hit points in its weapons subsystem skips the damage tests, since there is no
    // strength to measure. It can still be stopped by the disruption test at the end.
    if (info->total_hits > 0.0f) {
        if (obj->hull_strength <= 0.0f) {
            return true;
        }
        const float ratio = ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS);
        if (ratio < 0.2f) {
            return true;
        }
        // With an even roll from 0 to 1 the chance to jam is 0.8 minus the ratio: at 0.5 the roll
        // must exceed 0.7, about 30 percent. It rises to about 60 percent near 0.2 and drops from
        // about 10 percent to none at 0.7.
        if (ratio < 0.7f && rand_float01() - 0.2f > ratio) {
            return true;
        }
    }
    return ship_subsys_type_disrupted(shipp, SUBSYSTEM_WEAPONS) != 0;
}

// Adds shots to the pilot statistics of the player flying obj.
static void ship_count_shots(const object *obj, int count, int secondary)
{
    if (count <= 0 || !(obj->flags & OBJ_FLAG_PLAYER_SHIP)) {
        return;
    }
    player *pl = nullptr;
    // In a single-player game only the local player's shots count. In multiplayer only the server
    // counts, finding the pilot through the object; a client leaves pl null and adds nothing, so
    // no shot is counted on two machines.
    if (!game_is_multiplayer()) {
        pl = is_local_player(obj) ? Player : nullptr;
    } else if (multi_is_server()) {
        const int index = multi_player_index_by_object(obj);
        if (index >= 0 && index < MAX_NET_PLAYERS) {
            pl = net_players[index].pilot;
        }
    }
    if (!pl) {
        return;
    }
    if (secondary) {
        pl->stats.mission_secondary_shots_fired += count;
    } else {
        pl->stats.mission_primary_shots_fired += count;
    }
}

// ---------------------------------------------------- selection and bays

// Opens the banks in should_open and closes the others, through the
// triggered animations of the bank's type and number.
static void ship_animate_banks(ship *shipp, int anim_type, int bank_count, int *position, int *done_time,
                               uint should_open)
{
    // The callers pass the size of the arrays and not the ship's bank count, so a bank beyond the
    // ship's count that is not yet closed gets closed too.
    for (int b = 0; b < bank_count; b++) {
        if (should_open & (1u << b)) {
            // A bank already opening or open is left alone. Triggering it again would restart its
            // wait whenever the selection is confirmed.
            if (position[b] != SHIP_BANK_CLOSED) {
                continue;
            }
            if (model_anim_trigger(shipp, anim_type, b, 1)) {
                position[b] = SHIP_BANK_OPENING;
                done_time[b] = model_anim_longest_time(shipp, anim_type, b);
            } else {
                // Without an animation to play there is nothing to wait for, so the bank can fire
                // at once.
                position[b] = SHIP_BANK_OPEN;
            }
        } else if (position[b] != SHIP_BANK_CLOSED) {
            // The animation runs backwards, but the state becomes closed at once. A bank selected
            // again during that time is triggered afresh and gets a new done time.
            model_anim_trigger(shipp, anim_type, b, -1);
            position[b] = SHIP_BANK_CLOSED;
        }
    }
}

void ship_animate_primary_banks(ship *shipp)
{
    if (!shipp) {
        return;
    }
    const ship_weapon *sw = &shipp->weapons;
    // One bit per bank. With bank 1 selected and unlinked the mask is 2; with three linked banks
    // it is 7. Call this after each change of bank or link, or the bays no longer match the
    // selection.
    uint open = 0;
    for (int b = 0; b < sw->num_primary_banks && b < MAX_SHIP_PRIMARY_BANKS; b++) {
        if ((shipp->flags & SHIP_PRIMARY_LINKED) || b == sw->current_primary_bank) {
            open |= 1u << b;
        }
    }
    ship_animate_banks(shipp, ANIM_TRIGGER_PRIMARY_BANK, MAX_SHIP_PRIMARY_BANKS, shipp->primary_animation_position,
                       shipp->primary_animation_done_time, open);
}

void ship_animate_secondary_banks(ship *shipp)
{
    // Bays keep their state until the clock has passed 10 ms; the primary version has no such
    // test.
    if (!shipp || timestamp_now() <= 10) {
        return;
    }
    const ship_weapon *sw = &shipp->weapons;
    uint open = 0;
    // A selection out of range leaves the mask at 0, which closes all the secondary bays.
    if (sw->current_secondary_bank >= 0 && sw->current_secondary_bank < sw->num_secondary_banks &&
        sw->current_secondary_bank < MAX_SHIP_SECONDARY_BANKS) {
        open = 1u << sw->current_secondary_bank;
    }
    ship_animate_banks(shipp, ANIM_TRIGGER_SECONDARY_BANK, MAX_SHIP_SECONDARY_BANKS,
                       shipp->secondary_animation_position, shipp->secondary_animation_done_time, open);
}

// Only a ballistic weapon without rounds counts as empty. An energy weapon or an unused bank gives
// false, so the selection code does not skip it.
static bool primary_bank_empty_ballistic(const ship_weapon *sw, int bank)
{
    const int wc = sw->primary_bank_weapons[bank];
    return weapon_class_valid(wc) && (Weapon_classes[wc].flags2 & WCF2_BALLISTIC) && sw->primary_bank_ammo[bank] <= 0;
}

// The local player's refusal: a HUD line (when given) and the fail sound.
static void ship_selection_refused(const object *objp, const char *text)
{
    if (!is_local_player(objp)) {
        return;
    }
    if (text) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", text);
    }
    // The sound plays with or without a text, so a refusal that has no message is still heard.
    gamesnd_play_fail_sound();
}

// Linked fire is one more stop in the cycle. With two banks, forward runs 0, 1, linked, 0 and
// backward runs the other way. Returns true only when the selection was accepted, and plays the
// refusal itself otherwise.
bool ship_select_next_primary(object *objp, int direction)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return false;
    }
    ship_weapon *sw = &shipp->weapons;
    const int n = sw->num_primary_banks;
    char text[256];
    if (n <= 0) {
        ship_selection_refused(objp, XSTR("This ship has no primary weapons", 490));
        return false;
    }
    if (n == 1) {
        const int wc = sw->primary_bank_weapons[0];
        // A bank without a valid weapon class is reported with an empty name, so that
        // Weapon_classes is not indexed out of range.
        snprintf(text, sizeof(text), XSTR("This ship has only one primary weapon: %s", 491),
                 weapon_class_valid(wc) ? Weapon_classes[wc].name : "");
        ship_selection_refused(objp, text);
        return false;
    }
    if (n > MAX_SHIP_PRIMARY_BANKS) {
        return false;
    }

    // Bank and link flag are both remembered, because going from the last bank to linked fire
    // keeps the bank number and changes only the flag.
    const int original_bank = sw->current_primary_bank;
    const uint original_link = shipp->flags & SHIP_PRIMARY_LINKED;
    const bool forward = direction == CYCLE_FORWARD;
    if (shipp->flags & SHIP_PRIMARY_LINKED) {
        shipp->flags &= ~SHIP_PRIMARY_LINKED;
        // Leaving linked fire enters the cycle at its near end: the first bank when going forward,
        // the last when going backward.
        sw->current_primary_bank = forward ? 0 : n - 1;
    } else if (forward) {
        if (sw->current_primary_bank < n - 1) {
            sw->current_primary_bank++;
        } else {
            shipp->flags |= SHIP_PRIMARY_LINKED;
        }
    } else {
        if (sw->current_primary_bank > 0) {
            sw->current_primary_bank--;
        } else {
            shipp->flags |= SHIP_PRIMARY_LINKED;
        }
    }

    if (ship_get_class_flags(shipp) & SCF_BALLISTIC_PRIMARIES) {
        if (shipp->flags & SHIP_PRIMARY_LINKED) {
            // One empty ballistic bank is enough to rule out linked fire. The cycle then moves on
            // to the bank that would have followed it, as when leaving linked fire.
            for (int b = 0; b < n; b++) {
                if (primary_bank_empty_ballistic(sw, b)) {
                    shipp->flags &= ~SHIP_PRIMARY_LINKED;
                    sw->current_primary_bank = forward ? 0 : n - 1;
                    break;
                }
            }
        }
        int bank = sw->current_primary_bank;
        if (bank >= 0 && bank < n && primary_bank_empty_ballistic(sw, bank)) {
            // Adding n - 1 modulo n steps back by one without a negative remainder: with three
            // banks, bank 0 gives (0 + 2) % 3 = 2. The loop then looks at each other bank once at
            // most.
            const int step = forward ? 1 : n - 1;
            for (int i = 1; i < n; i++) {
                bank = (bank + step) % n;
                if (!primary_bank_empty_ballistic(sw, bank)) {
                    break;
                }
            }
            sw->current_primary_bank = bank;
        }
        // Skipping empty banks can lead back to the starting point. That counts as a refusal, so
        // no cycle sound plays and no bay moves.
        if (sw->current_primary_bank == original_bank && (shipp->flags & SHIP_PRIMARY_LINKED) == original_link) {
            ship_selection_refused(objp, nullptr);
            return false;
        }
    }

    if (is_local_player(objp)) {
        ship_fire_play_2d(SND_PRIMARY_CYCLE, 1);
    }
    // Runs last, when bank and link flag are final. Done earlier, it would open the bay of a bank
    // that the ammunition test then skips.
    ship_animate_primary_banks(shipp);
    return true;
}

// Secondaries cycle forward only and skip banks without ammunition; they have no linked state, as
// dual fire is a separate flag read at launch.
bool ship_select_next_secondary(object *objp)
{
    ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return false;
    }
    ship_weapon *sw = &shipp->weapons;
    const int n = sw->num_secondary_banks;
    char text[256];
    if (n <= 0) {
        ship_selection_refused(objp, XSTR("This ship has no secondary weapons", 492));
        return false;
    }
    if (n == 1) {
        const int wc = sw->secondary_bank_weapons[0];
        snprintf(text, sizeof(text), XSTR("This ship has only one secondary weapon: %s", 493),
                 weapon_class_valid(wc) ? Weapon_classes[wc].name : "");
        ship_selection_refused(objp, text);
        return false;
    }
    if (n > MAX_SHIP_SECONDARY_BANKS) {
        return false;
    }

    const int original_bank = sw->current_secondary_bank;
    // A selection out of range counts as the last bank, so the search begins at bank 0.
    const int start = (original_bank >= 0 && original_bank < n) ? original_bank : n - 1;
    // Tries each other bank once, in order. With three banks and bank 1 selected it looks at 2 and
    // then 0, and leaves the selection as it was when neither is loaded.
    for (int i = 1; i < n; i++) {
        const int bank = (start + i) % n;
        if (sw->secondary_bank_ammo[bank] > 0) {
            sw->current_secondary_bank = bank;
            break;
        }
    }
    if (sw->current_secondary_bank == original_bank) {
        ship_selection_refused(objp, nullptr);
        return false;
    }
    if (is_local_player(objp)) {
        ship_fire_play_2d(SND_SECONDARY_CYCLE, 1);
    }
    ship_animate_secondary_banks(shipp);
    return true;
}

// ------------------------------------------------------------ primaries

// Barrels of a bank that shows its weapon's model slow down while it does
// not fire, and keep turning with what speed they have.
static void ship_spin_down_bank(ship *shipp, const ship_class_info *sip, int bank, float frametime)
{
    const int wc = shipp->weapons.primary_bank_weapons[bank];
    if (sip->draw_primary_models[bank] && weapon_class_valid(wc)) {
        // The rate drops evenly and stops at 0. At rate 10, with an acceleration of 5 and a frame
        // of 0.1 s, it becomes 9.5 and the barrels still turn by 0.95 in that frame.
        float rate = shipp->primary_rotate_rate[bank] - Weapon_classes[wc].submodel_rot_accel * frametime;
        if (rate < 0.0f) {
            rate = 0.0f;
        }
        shipp->primary_rotate_rate[bank] = rate;
        float angle = shipp->primary_rotate_angle[bank] + rate * frametime;
        // fmodf keeps the sign of its first argument, so a negative remainder gets one turn added.
        // The stored angle thus stays between 0 and one full turn.
        angle = fmodf(angle, (2.0f * VM_PI));
        shipp->primary_rotate_angle[bank] = angle < 0.0f ? angle + (2.0f * VM_PI) : angle;
    }
    // Cleared for banks without visible barrels as well. It is the counterpart of the mark that
    // ship_fire_primary_weapons sets once a bank has fired.
    shipp->weapons.primary_bank_fired[bank] = 0;
}

// Spins the barrels of a bank up; true once they turn at full speed.
static bool ship_spin_up_bank(ship *shipp, int bank, const weapon_class_info *wip, float frametime)
{
    float rate = shipp->primary_rotate_rate[bank];
    if (rate < wip->submodel_rot_speed) {
        rate += wip->submodel_rot_accel * frametime;
        // The cut to exactly full speed lets the final comparison succeed. With speed 10,
        // acceleration 20 and frames of 0.125 s, the rate goes 2.5, 5, 7.5, 10, and the fourth
        // call returns true.
        if (rate > wip->submodel_rot_speed) {
            rate = wip->submodel_rot_speed;
        }
    }
    shipp->primary_rotate_rate[bank] = rate;
    float angle = fmodf(shipp->primary_rotate_angle[bank] + rate * frametime, (2.0f * VM_PI));
    shipp->primary_rotate_angle[bank] = angle < 0.0f ? angle + (2.0f * VM_PI) : angle;
    return rate >= wip->submodel_rot_speed;
}

// All three conditions must hold. Tag level 3 is the one that ship_apply_tag answers with an
// artillery strike.
static bool is_targeting_laser(int wc)
{
    if (!weapon_class_valid(wc)) {
        return false;
    }
    const weapon_class_info *wip = &Weapon_classes[wc];
    return (wip->flags & WCF_BEAM) && wip->beam.type == 2 && wip->tag_level == 3;
}

// The weapon line flashes on every call, while the sound keeps to its throttle. Returns 1 only
// when the sound was played.
int ship_primary_fail_feedback()
{
    int line = -1;
    bool ballistic = false;
    if (Player_ship) {
        // Primary lines come first on the HUD, so the bank number is the line number. Without a
        // player ship the line stays -1 and nothing flashes.
        line = Player_ship->weapons.current_primary_bank;
        const int bank = Player_ship->weapons.current_primary_bank;
        if (bank >= 0 && bank < MAX_SHIP_PRIMARY_BANKS) {
            const int wc = Player_ship->weapons.primary_bank_weapons[bank];
            ballistic = weapon_class_valid(wc) && (Weapon_classes[wc].flags2 & WCF2_BALLISTIC);
        }
    }
    if (line >= 0) {
        hud_start_weapon_flash(line);
    }
    if (!timestamp_passed(Primary_fail_stamp)) {
        return 0;
    }
    // An empty ballistic gun complains at most twice a second; other guns may do so every 50 ms.
    Primary_fail_stamp = timestamp(ballistic ? 500 : 50);
    ship_fire_play_2d(SND_PRIMARY_FAIL, 1);
    return 1;
}

// The fire-wait multiplier of the AI profile for a ship that is not flown by
// a player: friendly or hostile scale at the current skill level.
static float ship_ai_fire_delay_scale(const ship *shipp)
{
    const ai_profile *profile = ai_profile_current();
    // Without a profile, or with a skill level outside its table, the wait is left unscaled.
    if (!profile || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    // Friendly means on the team of the player's ship. While there is no player ship, each AI ship
    // gets the hostile scale.
    if (Player_ship && shipp->team == Player_ship->team) {
        return profile->friendly_fire_delay_scale[game_skill_level];
    }
    return profile->hostile_fire_delay_scale[game_skill_level];
}

// Fires the bank's beam weapon from the ship's built-in turret, drawing a
// frame's (frametime seconds) energy; the number of beams fired.
static int ship_fire_fighter_beam(object *obj, ship *shipp, ai_info *aip, int bank, int wc, float frametime)
{
    const weapon_class_info *wip = &Weapon_classes[wc];
    ship_weapon *sw = &shipp->weapons;
    const model_fire_bank *gun_bank = ship_model_bank(shipp, bank, 0);
    const int points = bank_slot_count(gun_bank);

    // Replaces the wait that the caller has just set, so the linked, AI and late-frame adjustments
    // made there do not apply to beams.
    sw->next_primary_fire_stamp[bank] = timestamp((int)(1000.0f * wip->fire_wait));
    // A shot count of 0, or one above the number of gun points, falls back to one beam per point.
    // A missing bank has 0 points, which gives 0 shots and keeps the loop below from running.
    const int shots = (wip->beam.shots > 0 && wip->beam.shots <= points) ? wip->beam.shots : points;
    // The cost is per second and scaled to the frame: two beams of 5 units each in a frame of 0.05
    // s take 0.5.
    const float energy = (float)shots * wip->energy_consumed * frametime;
    if (shipp->weapon_energy < energy) {
        // Too little energy doubles the pause: a fire_wait of 0.5 s becomes 1000 ms, which gives
        // the reserve time to refill instead of letting the beam flicker on and off.
        sw->next_primary_fire_stamp[bank] = timestamp((int)(2.0f * 1000.0f * wip->fire_wait));
        if (is_local_player(obj)) {
            ship_primary_fail_feedback();
        }
        return 0;
    }
    // A beam drains the reserve every frame it is held.
    shipp->weapon_energy -= energy;
    if (shipp->weapon_energy < 0.0f) {
        shipp->weapon_energy = 0.0f;
    }

    // "$FOF:" is an angle in degrees; 0 leaves the whole sphere open.
    const float fof_deg = wip->fof != 0.0f ? wip->fof : 180.0f;
    const loaded_model *pm = model_get_polymodel(shipp->model_num);
    // The turret and its description live in the ship record and not on the stack. They are
    // refilled at each firing, so they follow a changed model or weapon.
    model_subsystem_info *info = &shipp->fighter_beam_turret_info;
    info->model_num = shipp->model_num;
    info->turret_barrel_submodel = (pm && pm->detail_level_count > 0) ? pm->detail_level_roots[0] : -1;
    info->turret_normal = {0.0f, 0.0f, 1.0f};
    info->turret_firing_point_count = 1;
    // The field of view is stored as a cosine. An fof of 60 degrees gives 0.5; the default of 180
    // gives -1, which no direction falls below.
    info->turret_fov = cosf(fof_deg * VM_PI / 180.0f);
    ship_subsys *turret = &shipp->fighter_beam_turret_data;
    turret->system_info = info;
    turret->current_hits = 1.0f;
    turret->turret_next_fire_check = timestamp_now();

    beam_fire_info fire;
    memset(&fire, 0, sizeof(fire));
    fire.weapon_class = wc;
    fire.shooter = obj;
    fire.turret = turret;
    fire.accuracy = 1.0f;
    fire.target = (aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS) ? &obj_array[aip->target_obj] : nullptr;
    fire.target_subsys = aip->target_subsys;
    fire.from_fighter = true;
    fire.bank = bank;

    int fired = 0;
    for (int s = 0; s < shots; s++) {
        int point = 0;
        if (wip->beam.shots > 0) {
            // The slot moves on before it is used: with three points and the slot at 0, the first
            // beam leaves from point 1. The remainder is safe from a zero divisor because 0 points
            // means 0 shots.
            sw->primary_next_slot[bank] = (sw->primary_next_slot[bank] + 1) % points;
            point = sw->primary_next_slot[bank];
        }
        fire.local_offset = gun_bank->points[point];
        // The turret has a single firing point, so it is rewritten for each beam together with the
        // offset in the fire record.
        info->turret_firing_points[0] = gun_bank->points[point];
        // Only beams that were made are counted. The energy was taken for the whole salvo
        // beforehand.
        if (beam_fire(&fire) >= 0) {
            fired++;
        }
    }
    return fired;
}

// Fires each selected bank that is ready and returns the number of weapons made. stream_weapons
// picks the kind of bank this call handles. force skips the damage and energy tests, but not the
// bay, barrel, fire-wait or ammunition tests.
int ship_fire_primary_weapons(object *obj, int stream_weapons, int force, float frametime)
{
    ship *shipp = ship_firing_record(obj);
    if (!shipp) {
        return 0;
    }
    ai_info *aip = ship_ai_of(shipp);
    ship_weapon *sw = &shipp->weapons;
    if (!aip || sw->num_primary_banks <= 0 || sw->num_primary_banks > MAX_SHIP_PRIMARY_BANKS ||
        sw->current_primary_bank < 0 || sw->current_primary_bank >= sw->num_primary_banks ||
        (shipp->flags2 & SHIP2_PRIMARIES_LOCKED)) {
        return 0;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int objnum = OBJ_INDEX(obj);
    const bool local = is_local_player(obj);
    const int bank_count = sw->num_primary_banks;
    const int banks_to_fire = (shipp->flags & SHIP_PRIMARY_LINKED) ? bank_count : 1;

    // Stream weapons fire only while the trigger is held; other weapons are fired by a call with
    // stream_weapons at 0, whatever the trigger flag says.
    if (stream_weapons && !(shipp->flags & SHIP_TRIGGER_DOWN)) {
        return 0;
    }
    // With one bank firing, the barrels of the others must lose speed here. Linked banks are all
    // handled in the main loop.
    if (banks_to_fire == 1) {
        for (int b = 0; b < bank_count; b++) {
            if (b != sw->current_primary_bank) {
                ship_spin_down_bank(shipp, sip, b, frametime);
            }
        }
    }

    int num_fired = 0;
    int banks_fired = 0;
    int sound_played = -1;
    const float frametime_ms = frametime * 1000.0f;
    for (int k = 0; k < banks_to_fire; k++) {
        // Starts at the selected bank and wraps around: with three linked banks and bank 2
        // selected, the order is 2, 0, 1.
        const int bank = (sw->current_primary_bank + k) % bank_count;
        const int wc = sw->primary_bank_weapons[bank];
        // Each refusal in this loop skips one bank only, so a linked bank that cannot fire does
        // not hold back the others.
        if (!weapon_class_valid(wc)) {
            continue;
        }
        const weapon_class_info *wip = &Weapon_classes[wc];
        if (!ship_bank_is_open(&shipp->primary_animation_position[bank], shipp->primary_animation_done_time[bank])) {
            continue;
        }
        // Barrels gain speed frame by frame while the caller keeps firing. The test stands before
        // the fire wait, so a bank still spinning up uses up no wait, energy or ammunition.
        if (sip->draw_primary_models[bank] && !ship_spin_up_bank(shipp, bank, wip, frametime)) {
            continue;
        }
        // A targeting laser is not fired here. Only its bank is noted, and only bank 0 or 1 can
        // be; when both of them hold lasers in linked fire, bank 0 wins.
        if (is_targeting_laser(wc) && (shipp->flags & SHIP_TRIGGER_DOWN)) {
            if (shipp->flags & SHIP_PRIMARY_LINKED) {
                if (is_targeting_laser(sw->primary_bank_weapons[0])) {
                    shipp->fighter_beam_bank = 0;
                } else if (is_targeting_laser(sw->primary_bank_weapons[1])) {
                    shipp->fighter_beam_bank = 1;
                }
            } else if (sw->current_primary_bank <= 1) {
                shipp->fighter_beam_bank = (ubyte)sw->current_primary_bank;
            }
            continue;
        }
        // Both sides are reduced to true or false before comparing, since the flag test yields the
        // bit's own value and stream_weapons may be any non-zero number.
        if (((wip->flags & WCF_STREAM) != 0) != (stream_weapons != 0)) {
            continue;
        }

        // Fire wait.
        const int stamp = sw->next_primary_fire_stamp[bank];
        if (!timestamp_passed(stamp)) {
            // A stamp 8000 ms ahead is brought back to 1000 ms, so a jump of the clock cannot
            // silence a gun for long. The bank still does not fire in this call.
            if (timestamp_until(stamp) > PRIMARY_STAMP_PULL_IN_MS) {
                sw->next_primary_fire_stamp[bank] = timestamp(1000);
            }
            continue;
        }
        const model_fire_bank *gun_bank = ship_model_bank(shipp, bank, 0);
        const int points = bank_slot_count(gun_bank);
        float wait = 1000.0f * wip->fire_wait;
        if (!(obj->flags & OBJ_FLAG_PLAYER_SHIP)) {
            wait *= ship_ai_fire_delay_scale(shipp);
        }
        // Linked fire slows each bank: the factor is 1 for one bank, 1.5 for two and 2 for three.
        wait *= (float)(banks_to_fire - 1) * 0.5f + 1.0f;
        if (obj->flags & OBJ_FLAG_PLAYER_SHIP) {
            // timestamp_until is negative once the stamp has passed, so late is how many
            // milliseconds ago the gun became ready. Taking it off the next wait keeps the rate of
            // fire from sinking with the frame rate.
            const int late = -timestamp_until(stamp);
            if (late > 0) {
                // With a frame of 20 ms, a gun 5 ms late gets 5 ms back. One 15 ms late is past
                // half a frame and gets a flat 14 ms, so a gun left idle for long gains no more
                // than that.
                wait -= (float)late > frametime_ms * 0.5f ? 0.7f * frametime_ms : (float)late;
                if (wait < 1.0f) {
                    wait = 1.0f;
                }
            }
        }
        if ((wip->flags2 & WCF2_CYCLE) && points > 0) {
            // A cycling weapon spreads its wait over its points: 600 ms with three points gives a
            // shot every 200 ms.
            sw->next_primary_fire_stamp[bank] = timestamp((int)(wait / (float)points));
        } else {
            sw->next_primary_fire_stamp[bank] = timestamp((int)wait);
        }

        // Damaged weapons never jam on the easiest skill level.
        if (game_skill_level > 0 && !force && ship_weapons_damaged(shipp, obj)) {
            ship_spin_down_bank(shipp, sip, bank, frametime);
            if (local) {
                ship_primary_fail_feedback();
            }
            continue;
        }

        // Beams take their own energy and set their own wait. They leave the loop here, so they
        // reach neither the ammunition and sound steps nor the banks_fired mask.
        if (wip->flags & WCF_BEAM) {
            num_fired += ship_fire_fighter_beam(obj, shipp, aip, bank, wc, frametime);
            continue;
        }

        const float energy = (float)points * wip->energy_consumed;
        if (shipp->weapon_energy < energy && !force) {
            // Puts the full wait back, which for a cycling weapon is longer than the share set
            // above.
            sw->next_primary_fire_stamp[bank] = timestamp((int)wait);
            if (local) {
                ship_primary_fail_feedback();
            }
            ship_spin_down_bank(shipp, sip, bank, frametime);
            continue;
        }

        int salvos;
        int shots_per_salvo;
        // With four points and a shot count of 2, a cycling weapon fires two shots from
        // neighbouring points, while any other fires two salvos from all four, eight shots in all.
        if (wip->flags2 & WCF2_CYCLE) {
            salvos = 1;
            shots_per_salvo = wip->shots < points ? wip->shots : points;
        } else {
            salvos = wip->shots;
            shots_per_salvo = points;
        }

        if (wip->flags2 & WCF2_BALLISTIC) {
            if (aip->flags & AI_FLAG_BEING_REARMED) {
                continue;
            }
            // On a multiplayer client another ship's gun fires whatever the local count says; the
            // shooter's own machine and the server go by the count.
            if ((game_is_multiplayer() && multi_is_client() && !local) || sw->primary_bank_ammo[bank] > 0) {
                if (!Debug_infinite_ammo) {
                    sw->primary_bank_ammo[bank] -= shots_per_salvo;
                    // The last rounds fire a full salvo even when they fall short: one round left
                    // on a two-point gun still gives two shots and leaves 0.
                    if (sw->primary_bank_ammo[bank] < 0) {
                        sw->primary_bank_ammo[bank] = 0;
                    }
                }
            } else {
                if (local) {
                    ship_primary_fail_feedback();
                }
                continue;
            }
        }

        // Energy is taken only after the last refusal, so a gun without rounds costs none. A
        // forced shot may ask for more than is left, hence the cut at 0.
        shipp->weapon_energy -= energy;
        if (shipp->weapon_energy < 0.0f) {
            shipp->weapon_energy = 0.0f;
        }
        // All shots that this bank fires in this call share one group id.
        const int group = weapon_next_group_id();

        // Weapons with an external model of their own gun points fire one
        // shot from each of those points around the ship's gun point.
        const loaded_model *external = nullptr;
        if (wip->external_model_num >= 0) {
            external = model_get_polymodel(wip->external_model_num);
            // An external model without usable gun points is dropped, and the shot then leaves
            // from the ship's own gun point. Without this the inner loop would run zero times and
            // nothing would be fired.
            if (external && (external->gun_bank_count <= 0 || !external->gun_banks ||
                             bank_slot_count(&external->gun_banks[0]) <= 0)) {
                external = nullptr;
            }
        }

        for (int salvo = 0; salvo < salvos; salvo++) {
            for (int shot = 0; shot < shots_per_salvo; shot++) {
                int point = shot;
                if (wip->flags2 & WCF2_CYCLE) {
                    // With four points, the slot at 3 and two shots, points 3 and 0 fire. Zero
                    // points give zero shots, so neither this remainder nor the gun bank is
                    // touched then.
                    point = (sw->primary_next_slot[bank] + shot) % points;
                }
                if (point < 0 || point >= points) {
                    continue;
                }
                const vec3d *gun_point = &gun_bank->points[point];
                const int sub_count = external ? bank_slot_count(&external->gun_banks[0]) : 1;
                for (int e = 0; e < sub_count; e++) {
                    vec3d local_point = *gun_point;
                    if (external) {
                        // The external point is added in the ship's frame, before the turn to the
                        // world, so the pattern of shots rolls with the ship.
                        vec3d_add(&local_point, &local_point, &external->gun_banks[0].points[e]);
                    }
                    vec3d pos;
                    matrix orient;
                    ship_fire_point_world(obj, sip, &local_point, &gun_bank->normals[point], &pos, &orient);
                    const int weapon_objnum = weapon_create(&pos, &orient, wc, objnum, group, 0, 0);
                    weapon_set_homing_target(weapon_objnum, objnum, aip->target_obj, aip->target_locked,
                                             aip->target_subsys);

                    if (weapon_objnum >= 0 && (wip->flags & WCF_FLAK)) {
                        object *shell = &obj_array[weapon_objnum];
                        const float range = wip->lifetime * wip->max_speed;
                        float accuracy = 1.0f;
                        // Flak aims worse as the weapons subsystem loses strength. A ship without
                        // such a subsystem keeps full accuracy, and one without hull strength has
                        // none.
                        if (shipp->subsys_info[SUBSYSTEM_WEAPONS].total_hits > 0.0f) {
                            accuracy = ship_get_subsys_type_strength(shipp, SUBSYSTEM_WEAPONS);
                        }
                        if (obj->hull_strength <= 0.0f) {
                            accuracy = 0.0f;
                        }
                        vec3d predicted;
                        const bool has_target = aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS &&
                                                obj_array[aip->target_obj].type != OBJ_NONE;
                        if (has_target) {
                            ai_compute_aim_point(&predicted, obj, &obj_array[aip->target_obj], aip);
                        }
                        // Within reach, the shell's range is picked around the predicted aim
                        // point. Otherwise it bursts 20 units before the end of its flight: 2 s at
                        // a speed of 500 reach 1000, so it goes off at 980.
                        if (has_target && vec3d_dist(&predicted, &pos) < range) {
                            flak_pick_range(shell, &pos, &predicted, accuracy);
                        } else {
                            flak_set_detonation_range(shell, &pos, range - 20.0f);
                        }
                        // Other ships always show the flash of a weapon that has one; the local
                        // player's ship shows it only at a speed of 45 or more.
                        if (wip->muzzle_flash >= 0 && (!local || vec3d_mag(&obj->phys_info.vel) >= 45.0f)) {
                            flak_create_muzzle_flash(&pos, &obj->orient.fvec, &obj->phys_info, wc);
                        }
                    }

                    shipfx_fire_light_start(obj, shipp, &local_point, &obj->orient.fvec, 0, wc);

                    // The shake grows with the momentum of the shot: a mass of 2 at a speed of 500
                    // gives 100. It is for the local player's view, so a standalone server skips
                    // it.
                    if ((wip->flags & WCF_SHUDDER) && local && !game_is_standalone()) {
                        game_shudder_apply(500, wip->mass * wip->max_speed / 10.0f);
                    }
                    if (weapon_objnum >= 0) {
                        num_fired++;
                    }
                }
            }
            if ((wip->flags2 & WCF2_CYCLE) && points > 0) {
                // The slot moves by one per salvo, however many shots the salvo had. With two
                // shots from four points the salvos use 0 and 1, then 1 and 2, so neighbouring
                // salvos overlap.
                sw->primary_next_slot[bank] = (sw->primary_next_slot[bank] + 1) % points;
            }
        }

        banks_fired |= 1 << bank;
        // Linked banks with the same launch sound play it once, since the number is compared with
        // the last one played.
        if (wip->launch_snd >= 0 && wip->launch_snd != sound_played) {
            if (local) {
                ship_fire_play_2d(wip->launch_snd, wip->launch_snd == SND_PLAYER_LASER ? 3 : 0);
            } else {
                ship_fire_play_3d(wip->launch_snd, &obj->pos, 1);
            }
            sound_played = wip->launch_snd;
        }
        sw->primary_bank_fired[bank] = 1;
    }

    // The server reports every ship it fires, a client only its own. A client that replays another
    // ship's shot must not send it out again.
    if (game_is_multiplayer() && (multi_is_server() || local)) {
        send_primary_fired(shipp, banks_fired);
    }
    if (game_is_demo_recording()) {
        demo_write_primary_fire(obj, sw->current_primary_bank, (shipp->flags & SHIP_PRIMARY_LINKED) ? 1 : 0);
    }
    ship_count_shots(obj, num_fired, 0);
    return num_fired;
}

// Lets the barrels of the selected or linked banks run down. Each call takes off one frame's worth
// of speed, so it has to be repeated while the trigger is up. Returns 1 when the ship could be
// handled.
int ship_stop_fire_primary_banks(object *obj, float frametime)
{
    if (!obj || obj->type != OBJ_SHIP) {
        return 0;
    }
    ship *shipp = ship_of_object(obj);
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes) {
        return 0;
    }
    ship_weapon *sw = &shipp->weapons;
    const int n = sw->num_primary_banks;
    if (n <= 0 || n > MAX_SHIP_PRIMARY_BANKS) {
        return 0;
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int banks = (shipp->flags & SHIP_PRIMARY_LINKED) ? n : 1;
    // A selection out of range falls back to bank 0, so the remainder below stays a usable index.
    const int first = (sw->current_primary_bank >= 0 && sw->current_primary_bank < n) ? sw->current_primary_bank : 0;
    for (int k = 0; k < banks; k++) {
        ship_spin_down_bank(shipp, sip, (first + k) % n, frametime);
    }
    return 1;
}

// ----------------------------------------------------------- secondaries

// The local player's refusal of a secondary: the weapon line flashes and, at
// the throttle's pace, the fail sound plays with the text (when given).
static void ship_secondary_refused(const ship *shipp, const weapon_class_info *wip, const char *text)
{
    hud_start_weapon_flash(shipp->weapons.num_primary_banks + shipp->weapons.current_secondary_bank);
    if (!timestamp_passed(Secondary_fail_stamp)) {
        return;
    }
    Secondary_fail_stamp = timestamp((wip->flags & WCF_SWARM) ? 500 : 50);
    ship_fire_play_2d(SND_SECONDARY_FAIL, 1);
    if (text) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", text);
    }
}

// The name of the weapon class with any variant suffix cut off.
static void weapon_stripped_name(char *out, size_t size, const weapon_class_info *wip)
{
    // The suffix is cut from a copy, as the class name itself is shared by every ship that carries
    // the weapon.
    snprintf(out, size, "%s", wip->name);
    strip_name_suffix(out);
}

// Detonates the ship's last secondary when it may be detonated, with every
// other remote-detonating weapon the ship has in flight; true when it did.
static bool ship_remote_detonate(object *obj, ship *shipp, int allow_swarm)
{
    ship_weapon *sw = &shipp->weapons;
    const int last = sw->last_fired_weapon_index;
    if (last < 0 || last >= MAX_OBJECTS) {
        return false;
    }
    object *wobj = &obj_array[last];
    // The index alone is not enough: the missile may be gone and its slot taken by another object.
    // The signature tells them apart, and the time test enforces the delay since launch.
    if (wobj->type != OBJ_WEAPON || wobj->instance < 0 || wobj->instance >= MAX_WEAPONS ||
        wobj->signature != sw->last_fired_weapon_signature || !timestamp_passed(sw->detonate_weapon_time)) {
        return false;
    }
    const int wc = Weapons[wobj->instance].weapon_info_index;
    if (!weapon_class_valid(wc) || !(Weapon_classes[wc].flags & WCF_REMOTE_DETONATE)) {
        return false;
    }
    weapon_detonate(wobj);
    // Forgets the missile, so that the next press of the trigger launches instead of trying to
    // detonate again.
    sw->last_fired_weapon_index = -1;
    sw->last_fired_weapon_signature = -1;

    const int objnum = OBJ_INDEX(obj);
    for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list;) {
        // Read before the detonation, so that the walk does not depend on an entry that may leave
        // the list when its missile goes off.
        missile_obj *next = mo->next;
        if (mo->objnum >= 0 && mo->objnum < MAX_OBJECTS && mo->objnum != last) {
            object *other = &obj_array[mo->objnum];
            // The parent must be this ship, or the trigger would set off other ships' missiles
            // too.
            if (other->type == OBJ_WEAPON && other->parent == objnum && other->instance >= 0 &&
                other->instance < MAX_WEAPONS) {
                const int other_class = Weapons[other->instance].weapon_info_index;
                if (weapon_class_valid(other_class) && (Weapon_classes[other_class].flags & WCF_REMOTE_DETONATE)) {
                    weapon_detonate(other);
                }
            }
        }
        mo = next;
    }
    if (game_is_multiplayer() && multi_is_server()) {
        send_secondary_fired(shipp, 0, 1, allow_swarm);
    }
    return true;
}

// The range a missile must be fired within to lock on.
static float weapon_lock_range(const weapon_class_info *wip)
{
    // A local SSM has a lock range of its own. For other missiles it is the distance they can fly:
    // 10 s at a speed of 100 gives 1000.
    if (wip->flags2 & WCF2_LOCAL_SSM) {
        return wip->lssm_lock_range;
    }
    return wip->lifetime * wip->max_speed;
}

// Player ships whose bank ran dry switch to the next loaded one.
static void ship_secondary_bank_switch(object *obj, ship *shipp)
{
    ship_weapon *sw = &shipp->weapons;
    const int n = sw->num_secondary_banks;
    const int current = sw->current_secondary_bank;
    // Nothing happens for AI ships, for a ship with fewer than two banks, or while the current
    // bank still has missiles.
    if (!(obj->flags & OBJ_FLAG_PLAYER_SHIP) || n < 2 || current < 0 || current >= n ||
        sw->secondary_bank_ammo[current] > 0) {
        return;
    }
    for (int i = 1; i < n; i++) {
        const int bank = (current + i) % n;
        if (sw->secondary_bank_ammo[bank] > 0) {
            sw->current_secondary_bank = bank;
            // A bank that is ready gets a wait of one second, so a held trigger does not launch a
            // different missile at once. A wait still running there is kept.
            if (timestamp_passed(sw->next_secondary_fire_stamp[bank])) {
                sw->next_secondary_fire_stamp[bank] = timestamp(1000);
            }
            if (is_local_player(obj)) {
                ship_fire_play_2d(SND_SECONDARY_CYCLE, 1);
            }
            return;
        }
    }
}

// Refuses a missile that needs a lock or a tag: the local player reads why
// and waits 800 ms; true when the launch may still go ahead (a remote ship
// seen by a multiplayer client).
static bool ship_secondary_may_go_ahead(object *obj, ship *shipp, const char *text)
{
    if (is_local_player(obj)) {
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", text);
        ship_fire_play_2d(SND_SECONDARY_FAIL, 1);
        // The selected bank is used as an index without a check, so the caller must have validated
        // it. The pause also keeps a held trigger from repeating the message every frame.
        shipp->weapons.next_secondary_fire_stamp[shipp->weapons.current_secondary_bank] = timestamp(800);
        return false;
    }
    return game_is_multiplayer() && multi_is_client();
}

// Zero in allow_swarm means a pull of the trigger, which may only queue swarm or corkscrew
// missiles; non-zero launches a missile and ignores the fire wait. Returns the number launched, or
// 1 for a queued salvo.
int ship_fire_secondary_weapon(object *obj, int allow_swarm)
{
    ship *shipp = ship_firing_record(obj);
    if (!shipp) {
        return 0;
    }
    ai_info *aip = ship_ai_of(shipp);
    ship_weapon *sw = &shipp->weapons;
    if (!aip || sw->num_secondary_banks <= 0 || sw->num_secondary_banks > MAX_SHIP_SECONDARY_BANKS ||
        (shipp->flags2 & SHIP2_SECONDARIES_LOCKED) || (aip->flags & AI_FLAG_BEING_REARMED) ||
        sw->current_secondary_bank < 0 || sw->current_secondary_bank >= sw->num_secondary_banks) {
        return 0;
    }
    const int bank = sw->current_secondary_bank;
    if (!ship_bank_is_open(&shipp->secondary_animation_position[bank], shipp->secondary_animation_done_time[bank])) {
        return 0;
    }
    const int wc = sw->secondary_bank_weapons[bank];
    if (!weapon_class_valid(wc)) {
        return 0;
    }
    const weapon_class_info *wip = &Weapon_classes[wc];
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const int objnum = OBJ_INDEX(obj);
    const bool local = is_local_player(obj);
    // True on the machine that decides for every ship: any single-player game, or the server. The
    // damage roll and the ammunition count follow it.
    const bool authority = !game_is_multiplayer() || multi_is_server();
    int num_fired = 0;
    char text[256];
    char name[NAME_LENGTH];

    // Detonation comes before every launch test, so it works with an empty bank or a running fire
    // wait. A press that detonates launches nothing.
    if (ship_remote_detonate(obj, shipp, allow_swarm)) {
        if (timestamp_passed(sw->next_secondary_fire_stamp[bank])) {
            sw->next_secondary_fire_stamp[bank] = timestamp(250);
        }
        return 0;
    }

    // A block that runs once: break leaves it for the bank switch at the end, while a return skips
    // that switch.
    do {
        if (!allow_swarm && !timestamp_passed(sw->next_secondary_fire_stamp[bank])) {
            if (timestamp_until(sw->next_secondary_fire_stamp[bank]) > SECONDARY_STAMP_PULL_IN_MS) {
                sw->next_secondary_fire_stamp[bank] = timestamp(1000);
            }
            break;
        }

        // The debug switch of infinite ammunition lets the player fire
        // without lock or tag.
        const bool cheat = local && Debug_infinite_ammo;
        const bool has_target = aip->target_obj >= 0 && aip->target_obj < MAX_OBJECTS &&
                                obj_array[aip->target_obj].type != OBJ_NONE;
        if (!cheat && (wip->flags & WCF_NO_DUMBFIRE) && aip->target_locked < 1) {
            weapon_stripped_name(name, sizeof(name), wip);
            // The distance is looked at only when there is a target. Without one the player reads
            // that a lock is missing, not that the target is too far away.
            if (!has_target || vec3d_dist(&obj->pos, &obj_array[aip->target_obj].pos) <= weapon_lock_range(wip)) {
                snprintf(text, sizeof(text), XSTR("Cannot fire %s without a lock", 488), name);
            } else {
                snprintf(text, sizeof(text), "%s", XSTR("Too far from target to acquire lock", 487));
            }
            if (!ship_secondary_may_go_ahead(obj, shipp, text)) {
                return 0;
            }
        }
        if (!cheat && (wip->flags2 & WCF2_TAGGED_ONLY) &&
            !(has_target && ship_is_tagged(&obj_array[aip->target_obj]))) {
            snprintf(text, sizeof(text), "Cannot fire %s if target is not tagged", wip->name);
            if (!ship_secondary_may_go_ahead(obj, shipp, text)) {
                return 0;
            }
        }

        if ((wip->flags & WCF_SWARM) && !allow_swarm) {
            // Nothing is launched yet: the missiles are added to those already waiting, 4 when the
            // class gives no count. It returns before the fire wait, damage and ammunition steps,
            // which apply when the missiles are launched with allow_swarm set.
            shipp->swarm_missiles_left += wip->swarm_count < 1 ? 4 : wip->swarm_count;
            return 1;
        }
        if ((wip->flags & WCF_CORKSCREW) && !allow_swarm) {
            shipp->cscrew_missiles_left = (ubyte)(shipp->cscrew_missiles_left + wip->cscrew_num_fired);
            return 1;
        }

        // Set before the damage and ammunition tests, so a refused launch costs the full wait as
        // well.
        sw->next_secondary_fire_stamp[bank] = timestamp((int)(1000.0f * wip->fire_wait));

        // The damage test is partly random, so only the deciding machine rolls it. A client
        // rolling for itself could refuse a missile that the server has launched.
        if (authority && game_skill_level > 0 && ship_weapons_damaged(shipp, obj)) {
            if (local) {
                weapon_stripped_name(name, sizeof(name), wip);
                snprintf(text, sizeof(text), XSTR("Cannot fire %s due to weapons system damage", 489), name);
                ship_secondary_refused(shipp, wip, text);
            }
            break;
        }

        const loaded_model *pm = model_get_polymodel(shipp->model_num);
        if (!pm || pm->missile_bank_count <= 0 || !pm->missile_banks) {
            break;
        }
        if (bank >= pm->missile_bank_count) {
            return 0;
        }
        const model_fire_bank *missile_bank = &pm->missile_banks[bank];
        const int points = bank_slot_count(missile_bank);

        // A client checks ammunition for its own ship only. Another ship's launch goes ahead there
        // even when the local count stands at 0.
        const bool ammo_checked = authority || local;
        if (ammo_checked && sw->secondary_bank_ammo[bank] <= 0) {
            if (local) {
                ship_secondary_refused(shipp, wip, nullptr);
            }
            break;
        }

        int count = (shipp->flags & SHIP_SECONDARY_DUAL_FIRE) ? 2 : 1;
        // Dual fire with one missile left launches just that one.
        if (ammo_checked && sw->secondary_bank_ammo[bank] == 1) {
            count = 1;
        }
        ushort first_signature = 0;
        for (int m = 0; m < count && points > 0; m++) {
            // A slot number out of range, for instance after a change to a bank with fewer points,
            // starts again at 0.
            const int point = (sw->secondary_next_slot[bank] >= 0 && sw->secondary_next_slot[bank] < points)
                                  ? sw->secondary_next_slot[bank]
                                  : 0;
            sw->secondary_next_slot[bank] = point + 1 >= points ? 0 : point + 1;
            // The reload table may hold fewer slots than the model has points, so points beyond it
            // launch without an entry.
            if (point < MAX_SHIP_BANK_SLOTS) {
                shipp->secondary_point_reload_pct[bank][point] = 0.0f;
            }
            vec3d pos;
            matrix orient;
            ship_fire_point_world(obj, sip, &missile_bank->points[point], &missile_bank->normals[point], &pos,
                                  &orient);
            // Secondaries belong to no group, hence the -1, and unlike the primaries they are
            // created with the lock state.
            const int weapon_objnum = weapon_create(&pos, &orient, wc, objnum, -1, aip->target_locked, 0);
            weapon_set_homing_target(weapon_objnum, objnum, aip->target_obj, aip->target_locked,
                                     aip->target_subsys);
            shipfx_fire_light_start(obj, shipp, &missile_bank->points[point], &obj->orient.fvec, 1, wc);
            if (weapon_objnum < 0) {
                continue;
            }
            if (num_fired == 0) {
                first_signature = obj_array[weapon_objnum].net_signature;
            }
            // Index and signature are stored as a pair for ship_remote_detonate. In dual fire the
            // second missile replaces the first here, and the first is reached through the missile
            // list.
            sw->last_fired_weapon_index = weapon_objnum;
            sw->last_fired_weapon_signature = obj_array[weapon_objnum].signature;
            sw->detonate_weapon_time = timestamp(REMOTE_DETONATE_DELAY_MS);
            num_fired++;
            // A missile that was never made costs no ammunition.
            if (!Debug_infinite_ammo && sw->secondary_bank_ammo[bank] > 0) {
                sw->secondary_bank_ammo[bank]--;
            }
        }

        if (wip->launch_snd >= 0) {
            if (local) {
                ship_fire_play_2d(wip->launch_snd, 0);
            } else {
                ship_fire_play_3d(wip->launch_snd, &obj->pos, 1);
            }
        }

        if (num_fired > 0) {
            if (game_is_multiplayer() && multi_is_server()) {
                send_secondary_fired(shipp, first_signature, num_fired, allow_swarm);
            }
            ship_count_shots(obj, num_fired, 1);
            if (shipp->cloak_stage == 1 || shipp->cloak_stage == 2) {
                shipfx_cloak_pending(shipp, 500, 0);
            }
            ai_warn_team_of_weapon_shockwave(obj, wc);
        }
    } while (false);

    // Reached after a launch and after most refusals, so pulling the trigger on an empty bank also
    // moves a player's ship on to a loaded one.
    ship_secondary_bank_switch(obj, shipp);
    return num_fired;
}

// --------------------------------------------------------- countermeasures

int ship_launch_countermeasure(object *objp, int rand_val)
{
    if (!Debug_cmeasures_enabled || !objp || objp->type == OBJ_OBSERVER) {
        return 0;
    }
    ship *shipp = ship_firing_record(objp);
    if (!shipp || !timestamp_passed(shipp->cmeasure_fire_stamp)) {
        return 0;
    }
    // Set before the charges are looked at, so an empty launcher answers at most about three times
    // a second.
    shipp->cmeasure_fire_stamp = timestamp(COUNTERMEASURE_DELAY_MS);
    // A negative value asks for a new random number. A caller that passes one keeps it, and as the
    // same number is sent on below, other machines can work out the same launch velocity.
    if (rand_val < 0) {
        rand_val = rand_counted();
    }
    const ship_class_info *sip = &Ship_classes[shipp->ship_class];
    const bool local = is_local_player(objp);
    // A client does not refuse another ship's launch because of its own idea of the charges left.
    const bool counts = !game_is_multiplayer() || multi_is_server() || local;

    int launched = 0;
    if (sip->countermeasure_type < 0 || (counts && shipp->cmeasure_count < 1)) {
        if (local) {
            if (sip->countermeasure_count < 1 || sip->countermeasure_type < 0) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", "Not equipped with countermeasures");
            } else if (shipp->current_cmeasure < 0) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", "No countermeasures selected");
            } else if (shipp->cmeasure_count < 1) {
                hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("No more countermeasure charges.", 485));
            }
            ship_fire_play_2d(SND_SECONDARY_FAIL, 1);
        }
        // An AI ship's failed launch ends here. A player's goes on to the network message below,
        // but still returns 0.
        if (!(objp->flags & OBJ_FLAG_PLAYER_SHIP)) {
            return 0;
        }
    } else {
        if (!weapon_class_valid(shipp->current_cmeasure)) {
            return 0;
        }
        shipp->cmeasure_count--;
        vec3d pos = objp->pos;
        // The decoy starts half a radius behind the ship's centre: 10 units back for a radius of
        // 20.
        vec3d_add_scaled(&pos, &objp->orient.fvec, -0.5f * objp->radius);
        const int decoy = weapon_create(&pos, &objp->orient, shipp->current_cmeasure, OBJ_INDEX(objp), -1, 0, 0);
        if (decoy < 0) {
            // No decoy was made: the charge stays in the launcher.
            shipp->cmeasure_count++;
            return 0;
        }
        cmeasure_set_launch_velocity(&obj_array[decoy], objp, rand_val);
        ship_fire_play_3d(Weapon_classes[shipp->current_cmeasure].launch_snd, &pos, 1);
        launched = 1;
    }
    if (game_is_multiplayer()) {
        send_countermeasure_fired(objp, rand_val);
    }
    return launched;
}

// ------------------------------------------------------ tags and artillery

int ship_is_tagged(const object *objp)
{
    const ship *shipp = ship_of_object(objp);
    if (!shipp) {
        return 0;
    }
    // Either tag is enough. Level 3 leaves no timer, so it does not make a ship count as tagged.
    return (shipp->tag_left > 0.0f || shipp->level2_tag_left > 0.0f) ? 1 : 0;
}

// Levels 1 and 2 start a timer on the ship; level 3 calls a strike at once and is the only one
// that uses target, start, ssm_index and team.
void ship_apply_tag(int shipnum, int tag_level, float tag_time, const vec3d *target, const vec3d *start,
                    int ssm_index, int team)
{
    if (shipnum < 0 || shipnum >= MAX_SHIPS || Ships[shipnum].objnum < 0) {
        return;
    }
    ship *shipp = &Ships[shipnum];
    // Zero stands for not tagged yet, so only the first tag of any level is recorded.
    if (shipp->time_first_tagged == 0) {
        shipp->time_first_tagged = mission_time;
    }
    switch (tag_level) {
    case 1:
        // The new time replaces what is left and is not added to it, so a shorter tag can cut a
        // longer one down.
        shipp->tag_left = tag_time;
        break;
    case 2:
        shipp->level2_tag_left = tag_time;
        break;
    case 3:
        hud_message_printf_from(HUD_SOURCE_HIDDEN, "%s", XSTR("Firing artillery", 1570));
        ssm_create(target, start, ssm_index, nullptr, team);
        break;
    default:
        break;
    }
}

int ship_get_class_type(const ship *shipp)
{
    return shipp ? ship_class_get_type(shipp->ship_class) : -1;
}

static void artillery_lock_clear(ai_info *aip)
{
    // No object has the number -1, so the next hit is treated as a new target and lasing starts
    // from zero.
    aip->artillery_objnum = -1;
    aip->artillery_sig = -1;
    aip->artillery_lock_time = 0.0f;
}

// Needs one call per frame for all ships. Each lock goes through three steps: a first hit sets the
// spot, later hits near it add time, and at the limit a strike is called. A missed frame clears
// it.
void ship_process_targeting_lasers(float frametime)
{
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = ship_of_object(objp);
        ai_info *aip = shipp ? ship_ai_of(shipp) : nullptr;
        if (!aip) {
            continue;
        }
        if (shipp->fighter_beam_handle < 0 || shipp->fighter_beam_bank > 1 ||
            beam_get_num_collisions(shipp->fighter_beam_handle) < 1) {
            artillery_lock_clear(aip);
            continue;
        }
        const int bank = shipp->weapons.current_primary_bank;
        // Skips the ship but leaves its lock as it was, unlike the tests for a lost beam or a
        // missing hit.
        if (bank < 0 || bank > 1) {
            continue;
        }
        const int wc = shipp->weapons.primary_bank_weapons[bank];
        if (!weapon_class_valid(wc) || !(Weapon_classes[wc].flags & WCF_BEAM) || Weapon_classes[wc].beam.type != 2) {
            continue;
        }
        // The laser's first hit along its length: the collision pass lists
        // hits in pair order.
        int hit_objnum = -1;
        const model_collision_query *hit = nullptr;
        const int hits = beam_get_num_collisions(shipp->fighter_beam_handle);
        for (int i = 0; i < hits; i++) {
            int objnum = -1;
            const model_collision_query *r = nullptr;
            // Keeps the nearest hit: of the distances 300, 120 and 450 the second wins, so the
            // laser marks what it strikes first and not what lies behind it.
            if (beam_get_collision(shipp->fighter_beam_handle, i, &objnum, &r) && r &&
                (!hit || r->hit_distance < hit->hit_distance)) {
                hit = r;
                hit_objnum = objnum;
            }
        }
        if (!hit || hit_objnum < 0 || hit_objnum >= MAX_OBJECTS || obj_array[hit_objnum].type == OBJ_NONE) {
            artillery_lock_clear(aip);
            continue;
        }
        const object *target = &obj_array[hit_objnum];
        vec3d offset;
        vec3d local_point;
        vec3d_sub(&offset, &hit->hit_world, &target->pos);
        // The hit is kept in the target's own frame, so a target that flies or turns does not
        // count as the laser wandering.
        vec3d_rotate(&local_point, &offset, &target->orient);

        // The signature catches an object that has died and given its number to another. This
        // frame only sets the spot; time is added from the next one on.
        if (hit_objnum != aip->artillery_objnum || target->signature != aip->artillery_sig) {
            aip->artillery_objnum = hit_objnum;
            aip->artillery_sig = target->signature;
            aip->artillery_lock_time = 0.0f;
            aip->artillery_lock_pos = local_point;
            continue;
        }
        // The spot stays where it was first set while hits remain within the slack, so a slow
        // drift adds up and breaks the lock in the end.
        if (vec3d_dist_quick(&local_point, &aip->artillery_lock_pos) > ARTILLERY_LOCK_SLACK) {
            // The laser wandered off: lasing starts again at the new spot.
            aip->artillery_lock_time = 0.0f;
            aip->artillery_lock_pos = local_point;
            continue;
        }
        aip->artillery_lock_time += frametime;
        // With frames of 0.25 s the strike comes on the eighth frame after the one that set the
        // spot.
        if (aip->artillery_lock_time >= ARTILLERY_LOCK_SECONDS) {
            hud_message_printf("%s", XSTR("Firing artillery", 1570));
            vec3d world;
            // The strike falls on the stored spot, turned back to the world with the target's
            // present position, and not on this frame's hit.
            vec3d_unrotate(&world, &aip->artillery_lock_pos, &target->orient);
            vec3d_add(&world, &world, &target->pos);
            ssm_create(&world, &objp->pos, 0, nullptr, shipp->team);
            // Only the time is reset. The target and spot remain, so holding the laser there calls
            // another strike after the same time.
            aip->artillery_lock_time = 0.0f;
        }
    }
}
