// Electromagnetic pulses on ships, bombs and turrets, and the player's
// scrambled HUD.

#include "weapon/emp.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "globalincs/systemvars.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudlock.h"
#include "hud/hudtarget.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/floating.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "parse/textutil.h"
#include "ship/ship.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Keeps two kinds of EMP effect, one stored in each ship and one for the local player in the
// globals below, and applies area pulses, decay, AI confusion and HUD scrambling. Pulses of both
// kinds go through emp_add_pulse, which turns strength and time into an intensity and a loss per
// second. The per-frame steps emp_process_ship and emp_process_local then wear the intensity down.
// The HUD functions only read the local intensity, using it both as a probability and as a scale,
// and share a text cache that is emptied at level start and by each new local pulse.
float Emp_local_intensity = 0.0f;
float Emp_local_decrease = 0.0f;
// Three states: -1 means no target jump is planned yet, 0 holds jumps off, and a positive value is
// the timestamp of the next jump.
int Emp_target_change_time = -1;
emp_text_entry Emp_text_cache[EMP_TEXT_ITEMS];

// What scrambled letters turn into.
// No "#" and no "(": a scrambled text must not look like a name with a
// suffix, which would cut it short.
static const char Emp_junk_chars[] = "qzxjkvwygmn0123456789!?$%&*+=<>/\\|~^@;:[]{})-_'\"`.";
// The -1 drops the terminating null, which must never be picked as a junk character because it
// would cut the text short.
static_assert(sizeof(Emp_junk_chars) - 1 == 50, "fifty junk characters");

#define EMP_BOMB_REACH 0.25f
#define EMP_HUD_JITTER 8.0f
#define EMP_ATTACK_PERIOD 7
#define EMP_ATTACK_PRIORITY 89
#define EMP_WARNING_MS 5000

static bool emp_on_multi_client()
{
    return game_is_multiplayer() && !multi_is_server();
}

// Works in pulse units and stores a fraction. An intensity of 0.2 counts as 100 units; adding 150
// for 10 seconds gives 250 / 500 = 0.5, with a loss of 0.05 per second. The new time replaces what
// was left of the old one, for the whole sum.
bool emp_add_pulse(float *intensity, float *decrease, float strength, float time)
{
    // A time of 0 or less would divide by zero or make the pulse grow.
    if (!intensity || !decrease || !std::isfinite(time) || time <= 0.0f || !std::isfinite(strength)) {
        return false;
    }
    if (strength < 0.0f) {
        strength = 0.0f;
    }
    // A negative intensity marks "no EMP" and must not be subtracted from the new pulse, so it
    // counts as 0.
    const float base = *intensity >= 0.0f ? *intensity * EMP_FULL_PULSE : 0.0f;
    if (base + strength >= EMP_FULL_PULSE) {
        *intensity = EMP_INTENSITY_MAX;
    } else {
        *intensity = (base + strength) / EMP_FULL_PULSE;
    }
    *decrease = *intensity / (time >= 30.0f ? EMP_TIME_MAX : time);
    return true;
}

static void emp_text_cache_clear()
{
    for (emp_text_entry &e : Emp_text_cache) {
        // The -1 makes the next scramble of the item build new text instead of reusing the entry.
        e.text[0] = '\0';
        e.change_time = -1;
    }
}

void emp_level_init()
{
    Emp_local_intensity = 0.0f;
    Emp_local_decrease = 0.0f;
    Emp_target_change_time = -1;
    emp_text_cache_clear();
}

// The ship's AI forgets what it aimed at (not on a multiplayer client,
// whose server decides).
static void emp_drop_target(ship *shipp)
{
    if (emp_on_multi_client() || shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    ai_set_target(aip, -1);
    ai_set_targeted_subsystem(aip, nullptr, -1);
}

// An unusable pulse leaves the target alone too, because the target is dropped only after
// emp_add_pulse has accepted it.
void emp_start_ship(object *ship_objp, float intensity, float time)
{
    ship *shipp = ship_of_object(ship_objp);
    if (!shipp) {
        return;
    }
    if (!emp_add_pulse(&shipp->emp_intensity, &shipp->emp_decrease, intensity, time)) {
        return;
    }
    emp_drop_target(shipp);
}

void emp_start_local(float intensity, float time)
{
    if (!emp_add_pulse(&Emp_local_intensity, &Emp_local_decrease, intensity, time)) {
        return;
    }
    if (Player_ai) {
        Player_ai->target_obj = -1;
    }
    hud_lock_reset(1.0f);
    // Emptying the cache makes the HUD texts scramble anew at the new strength instead of waiting
    // for their old timestamps.
    emp_text_cache_clear();
    hud_start_text_flash("Emp", EMP_WARNING_MS);
    game_flash_add(1.0f, 1.0f, 0.5f);
}

// Handles bombs first, then ships. A ship with SCF_BIG_SHIP has its turrets measured one by one
// and gets no pulse itself, while other ships are measured once, at their own position.
void emp_apply_area(const vec3d *centre, float inner, float outer, float intensity, float time)
{
    if (!centre) {
        return;
    }
    const float bomb_reach = EMP_BOMB_REACH * outer;
    for (missile_obj *mo = Missile_obj_list.next; mo && mo != &Missile_obj_list; mo = mo->next) {
        if (mo->objnum < 0 || mo->objnum >= MAX_OBJECTS) {
            continue;
        }
        const object *o = &obj_array[mo->objnum];
        if (o->type != OBJ_WEAPON || o->instance < 0 || o->instance >= MAX_WEAPONS) {
            continue;
        }
        weapon_instance *wp = &Weapons[o->instance];
        if (wp->weapon_info_index < 0 || !(Weapon_classes[wp->weapon_info_index].flags & WCF_BOMB)) {
            continue;
        }
        if (vec3d_dist(&o->pos, centre) <= bomb_reach) {
            wp->weapon_flags |= WF_EMP_DISABLED;
        }
    }

    // Clients stop here, after the bombs: ship and turret effects are worked out by the server,
    // which sends each ship pulse with send_emp_effect.
    if (emp_on_multi_client()) {
        return;
    }
    for (ship_obj *so : ship_objs()) {
        object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        ship *shipp = ship_of_object(objp);
        if (!shipp) {
            continue;
        }
        if (ship_get_class_flags(shipp) & SCF_BIG_SHIP) {
            for (ship_subsys *ss = shipp->subsys_list.next; ss && ss != &shipp->subsys_list; ss = ss->next) {
                if (!ss->system_info || ss->system_info->type != SUBSYSTEM_TURRET) {
                    continue;
                }
                vec3d pos;
                ship_subsys_world_position(&pos, objp, ss);
                const float d = vec3d_dist(&pos, centre);
                if (d > outer) {
                    continue;
                }
                // Between inner and outer the time falls with distance from the centre, not from
                // inner. With inner 100 and outer 400, a turret at 300 gets a quarter of 7500,
                // which is 1875 ms, and one exactly at 100 gets 5625.
                const float ms = d < inner ? (float)EMP_TURRET_DISRUPT_MS
                                           : (1.0f - d / outer) * (float)EMP_TURRET_DISRUPT_MS;
                ship_subsys_disrupt(ss, (int)ms);
            }
            continue;
        }
        const float d = vec3d_dist(&objp->pos, centre);
        if (d > outer) {
            continue;
        }
        // One factor scales both strength and time, so a distant ship is hit more weakly and for
        // less time: at k = 0.25, 300 units for 10 seconds become 75 units for 2.5 seconds.
        // Exactly at outer the time is 0 and emp_add_pulse refuses the pulse.
        const float k = d < inner ? 1.0f : 1.0f - d / outer;
        const float a = intensity * k;
        const float t = time * k;
        // The local player's ship gets the HUD effect here and, like other ships, its own ship
        // intensity below. A standalone server has no HUD to scramble.
        if (objp == player_obj && !game_is_standalone()) {
            emp_start_local(a, t);
        }
        if (game_is_multiplayer()) {
            send_emp_effect(objp->net_signature, a, t);
        }
        if (emp_add_pulse(&shipp->emp_intensity, &shipp->emp_decrease, a, t)) {
            emp_drop_target(shipp);
        }
    }
}

void emp_process_ship(ship *shipp, float frametime)
{
    if (!shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    // Once decay has taken the intensity below zero it is pinned to -1, and the ship is left alone
    // until a new pulse arrives.
    if (shipp->emp_intensity < 0.0f) {
        shipp->emp_intensity = -1.0f;
        return;
    }
    shipp->emp_intensity -= shipp->emp_decrease * frametime;

    const object *objp = &obj_array[shipp->objnum];
    // Decay above runs for every ship, but the AI effects below are skipped for player ships and
    // on clients.
    if ((objp->flags & OBJ_FLAG_PLAYER_SHIP) || emp_on_multi_client()) {
        return;
    }
    if (shipp->ai_index < 0 || shipp->ai_index >= MAX_AI_INFO) {
        return;
    }
    ai_info *aip = &Ai_info[shipp->ai_index];
    // Cleared on every frame, so an AI ship cannot build up an aspect lock while the effect lasts.
    aip->aspect_lock_age = 0.0f;
    aip->target_locked = 0;
    aip->flags &= ~AI_FLAG_SEEKING_LOCK;
    aip->homing_threat_obj = -1;

    if (!(ship_get_class_flags(shipp) & (SCF_FIGHTER | SCF_BOMBER))) {
        return;
    }
    // Now and then a blinded fighter turns on whatever enemy it finds.
    if ((f2i(mission_time) + (int)(EMP_FULL_PULSE * shipp->emp_intensity)) % EMP_ATTACK_PERIOD != 0) {
        return;
    }
    const int pick = ship_random_team_ship(iff_get_attack_mask(shipp->team), SHIP_GET_ANY_SHIP, 0.0f);
    if (pick < 0 || Ships[pick].objnum < 0) {
        return;
    }
    ai_start_attack(&obj_array[shipp->objnum], &obj_array[Ships[pick].objnum], EMP_ATTACK_PRIORITY, 0);
}

// A delay of 100 ms up to (1 - I) x 750 ms: shorter the stronger the effect.
static int emp_random_delay_ms()
{
    return (int)rand_float_range(100.0f, (1.0f - Emp_local_intensity) * 750.0f);
}

// The first call of an effect only plans a jump; later calls jump once the timestamp has passed
// and then plan the next one.
void emp_process_local(float frametime)
{
    if (Emp_local_intensity <= 0.0f) {
        return;
    }
    Emp_local_intensity -= Emp_local_decrease * frametime;
    if (Emp_target_change_time == 0) {
        return;
    }
    // -1: no jump planned yet, so only the first one is planned.
    if (Emp_target_change_time > 0) {
        if (!timestamp_passed(Emp_target_change_time)) {
            return;
        }
        hud_target_random_ship();
    }
    Emp_target_change_time = timestamp(emp_random_delay_ms());
}

void emp_stop_local()
{
    // The negative value turns off every HUD effect at once, since they all test for an intensity
    // above 0.
    Emp_local_intensity = -1.0f;
    Emp_target_change_time = -1;
}

int emp_active_local()
{
    return Emp_local_intensity > 0.0f ? 1 : 0;
}

float emp_local_intensity()
{
    return Emp_local_intensity;
}

bool emp_gauge_visible()
{
    if (Emp_local_intensity > 0.0f) {
        // Drawn afresh on each call, so gauges flicker: at intensity 0.3 a gauge shows about 70
        // percent of the time.
        return rand_float01() > Emp_local_intensity;
    }
    return true;
}

void emp_jitter_position(int *x, int *y)
{
    if (Emp_local_intensity <= 0.0f) {
        return;
    }
    // The casts below cut toward zero. At intensity 0.5 the reach is 4 pixels, while below 0.125
    // it is under one pixel and the position stays put.
    const float reach = EMP_HUD_JITTER * Emp_local_intensity;
    if (x) {
        *x += (int)rand_float_range(-reach, reach);
    }
    if (y) {
        *y += (int)rand_float_range(-reach, reach);
    }
}

// Copies the cached text of an entry into text, cut at a name suffix.
static void emp_use_cached(char *text, int size, const emp_text_entry *e)
{
    // Copy first, strip second: the suffix is cut from the caller's buffer and the cache keeps the
    // full text.
    std::snprintf(text, (size_t)size, "%s", e->text);
    strip_name_suffix(text);
}

// Replaces the text with a wrong one chosen by item number and holds it in the cache for a short
// random time, so that it stays readable instead of changing on each frame.
void emp_scramble_text(char *text, int size, int item)
{
    if (!text || size <= 0 || Emp_local_intensity <= 0.0f) {
        return;
    }
    // A second source of flicker: at intensity 0.4 about 60 percent of the calls leave the true
    // text in place, even while a cached one is waiting.
    if (rand_float01() > Emp_local_intensity) {
        return;
    }
    if (item == -1) {
        text[0] = '\0';
        return;
    }
    if (item < 0 || item >= EMP_TEXT_ITEMS || item == 19 || item == 21) {
        return;
    }
    emp_text_entry *e = &Emp_text_cache[item];
    if (e->change_time > 0 && !timestamp_passed(e->change_time)) {
        emp_use_cached(text, size, e);
        return;
    }
    if (item <= 5) {
        // The draw covers table slots, not just loaded classes; a slot at or past Num_weapon_types
        // gives an empty text.
        const int cls = rand_counted() % (MAX_WEAPON_TYPES - 1);
        std::snprintf(e->text, sizeof(e->text), "%s", cls < Num_weapon_types ? Weapon_classes[cls].name : "");
    } else if (item <= 8) {
        const int shipnum = ship_random_unflagged_ship();
        // When no ship is found, the entry keeps its previous text, which is empty after a cache
        // clear.
        if (shipnum >= 0) {
            std::snprintf(e->text, sizeof(e->text), "%s", Ships[shipnum].ship_name);
        }
    } else if (item == 9) {
        e->text[0] = '\0';
    } else {
        std::snprintf(e->text, sizeof(e->text), "%s", text);
        const int len = (int)std::strlen(e->text);
        // Each character is swapped with a chance equal to the intensity, except the last, which
        // the loop leaves as it was.
        for (int i = 0; i < len - 1; i++) {
            if (rand_float01() < Emp_local_intensity) {
                e->text[i] = Emp_junk_chars[rand_counted() % (int)(sizeof(Emp_junk_chars) - 1)];
            }
        }
    }
    e->change_time = timestamp(emp_random_delay_ms());
    emp_use_cached(text, size, e);
}

void emp_hud_string(int x, int y, int item, const char *text)
{
    if (!text) {
        return;
    }
    // Works on a copy, because the scrambler writes into its buffer and the caller's text is
    // const.
    char buf[EMP_TEXT_LEN];
    std::snprintf(buf, sizeof(buf), "%s", text);
    if (Emp_local_intensity > 0.0f) {
        emp_scramble_text(buf, (int)sizeof(buf), item);
        emp_jitter_position(&x, &y);
    }
    if (gr_screen.gf_string) {
        gr_screen.gf_string(x, y, buf, true);
    }
}

void emp_hud_printf(int x, int y, int item, const char *format, ...)
{
    if (!format) {
        return;
    }
    char text[EMP_TEXT_LEN];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The finished text is passed on as plain data, so a percent sign in it is not read as a
    // format again.
    emp_hud_string(x, y, item, text);
}

CONSOLE_COMMAND(zap, "zap a ship with an EMP effect")
{
    if (!console_process) {
        return;
    }
    console_get_arg(CONSOLE_ARG_WORD | CONSOLE_ARG_QUOTED);
    if (!(console_arg_type & (CONSOLE_ARG_WORD | CONSOLE_ARG_QUOTED))) {
        return;
    }
    char name[CONSOLE_TOKEN_MAX + 1];
    std::snprintf(name, sizeof(name), "%s", console_arg_text_as_typed);
    if ((console_arg_type & CONSOLE_ARG_QUOTED) && name[0] == '"') {
        // The quotes are kept with the argument; the name lies between them.
        std::memmove(name, name + 1, std::strlen(name));
        // Moving strlen(name) bytes from the second character has also brought the terminating
        // null along. The last quote is then the closing one, so "Alpha 1" in quotes becomes the
        // bare name.
        char *end = std::strrchr(name, '"');
        if (end) {
            *end = '\0';
        }
    }
    const int shipnum = ship_find_by_name(name, 0);
    if (shipnum < 0 || Ships[shipnum].objnum < 0) {
        return;
    }
    // A full pulse reaches the cap whatever the ship had before: 0.998, fading by 0.0998 per
    // second over 10 seconds.
    emp_start_ship(&obj_array[Ships[shipnum].objnum], EMP_FULL_PULSE, 10.0f);
}
