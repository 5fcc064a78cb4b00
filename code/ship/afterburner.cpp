// The afterburner: engage and release, fuel burn and recharge, and the
// local player's sounds.

#include "ship/afterburner.h"

#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/modelanim.h"
#include "network/multi.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "ship/ets.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

// Runs a ship's afterburner as a flag in its physics_info and a fuel amount in its ship, with
// separate sound state for the local player. Engaging checks the delay, the latch and the fuel,
// then sets the flag. The per-frame step burns fuel while the flag is set, recharges it while it
// is clear, and calls the stop itself when the fuel is gone or a booster runs. An engage only
// schedules the burn loop: the per-frame step starts it, quiets it on low fuel and fades it after
// a stop, so the sound depends on that step being called regularly.
#define SND_ABURN_ENGAGE 21
#define SND_ABURN_LOOP 22
#define SND_ABURN_FAIL 24

// The player cannot engage again sooner than this after an engage (real time).
#define AFTERBURNER_REENGAGE_MS 1300
// Needed to engage, not to keep burning: a burn goes on down to 0, and the next one waits until
// recharge has brought the fuel back to 10.
#define AFTERBURNER_MIN_FUEL 10.0f
#define AFTERBURNER_REDUCED_DAMP_MS 1500
#define AFTERBURNER_LOOP_DELAY_MS 200
#define AFTERBURNER_FADE_MS 1500
#define AFTERBURNER_VOLUME_UPDATE_MS 250
#define AFTERBURNER_LOOP_VOLUME 0.5f
// Above this share of fuel an engage starts the burn loop.
#define AFTERBURNER_LOOP_FUEL_SHARE 0.33f
// Below this share of fuel the loop grows quieter.
#define AFTERBURNER_QUIET_FUEL_SHARE 0.3f

afterburner_player_sound Afterburner_player = {0, -1, AFTERBURNER_LOOP_VOLUME, 1, 0};
// Next update of the loop's volume; due at program start.
static int Afterburner_volume_stamp = 1;

void afterburner_reset_level()
{
    Afterburner_player.fade_stamp = 1;
    Afterburner_player.loop_volume = AFTERBURNER_LOOP_VOLUME;
    Afterburner_player.loop_handle = -1;
    // 0 turns the re-engage delay off, so the first engage of a level is not refused for coming
    // too soon.
    Afterburner_player.last_engage_ms = 0;
    // The game clock restarts with the level: a stamp of the last one could
    // lie far ahead of it.
    Afterburner_volume_stamp = 1;
}

static void loop_forget()
{
    if (Afterburner_player.loop_handle >= 0) {
        snd_stop(Afterburner_player.loop_handle);
    }
    Afterburner_player.loop_handle = -1;
    Afterburner_player.fade_stamp = 1;
    // Drops a start that is still waiting out its delay, so no loop begins after the others have
    // been cleared.
    Afterburner_player.loop_start_stamp = 0;
}

void afterburner_silence()
{
    loop_forget();
}

static void play_2d(int sound, int priority)
{
    // The sound table may be absent or shorter than the index; the sound is then skipped.
    if (Snds && sound < Num_game_sounds) {
        snd_play(&Snds[sound], 0.0f, 1.0f, priority);
    }
}

// Fetches the ship and its class together. The ship pointer is handed out before the checks, so
// callers must test the returned class: the ship can be set while its class index is out of range.
static const ship_class_info *burner_class(const object *obj, ship **shipp_out)
{
    ship *shipp = ship_of_object(obj);
    *shipp_out = shipp;
    if (!shipp || shipp->ship_class < 0 || shipp->ship_class >= MAX_SHIP_CLASSES) {
        return nullptr;
    }
    return &Ship_classes[shipp->ship_class];
}

static bool multi_client()
{
    return game_is_multiplayer() && !multi_is_server();
}

void afterburner_start(object *obj)
{
    if (!obj || obj->type == OBJ_OBSERVER) {
        return;
    }
    ship *shipp = nullptr;
    const ship_class_info *sip = burner_class(obj, &shipp);
    if (!sip) {
        return;
    }
    physics_info *pi = &obj->phys_info;
    const bool local = obj == player_obj;
    if (local) {
        // With the last engage at 5000 ms, a call at 6000 gives 1000, which is under 1300, and
        // plays the failure sound; at 6300 it passes.
        const int since = timer_milliseconds() - Afterburner_player.last_engage_ms;
        if (Afterburner_player.last_engage_ms != 0 && since < AFTERBURNER_REENGAGE_MS) {
            play_2d(SND_ABURN_FAIL, 1);
            return;
        }
        // Still latched from an earlier engage. This refusal is silent, unlike the one for the
        // delay.
        if (pi->flags & PF_AFTERBURNER_LATCH) {
            return;
        }
    }
    if ((pi->flags & (PF_AFTERBURNER_ON | PF_BOOSTER_ON)) || !(sip->flags & SCF_AFTERBURNER)) {
        return;
    }
    // A multiplayer client skips the fuel test, so a fuel amount that lags behind on its side
    // cannot block an engage.
    if (shipp->afterburner_fuel >= AFTERBURNER_MIN_FUEL || multi_client()) {
        pi->flags |= PF_AFTERBURNER_ON;
        pi->reduced_damp_decay = timestamp(AFTERBURNER_REDUCED_DAMP_MS);
        model_anim_trigger(shipp, ANIM_TRIGGER_AFTERBURNER, -1, 1);
        if (local) {
            Afterburner_player.last_engage_ms = timer_milliseconds();
            // Cancels a fade left from the last stop; otherwise loop_fade would silence the loop
            // in the middle of the new burn.
            Afterburner_player.fade_stamp = 1;
            Afterburner_player.loop_volume = AFTERBURNER_LOOP_VOLUME;
            // The test keeps a class with zero fuel capacity from dividing by zero; its share of 0
            // then schedules no loop.
            const float share = sip->afterburner_fuel > 0.0f ? shipp->afterburner_fuel / sip->afterburner_fuel : 0.0f;
            Afterburner_player.loop_start_stamp = share > AFTERBURNER_LOOP_FUEL_SHARE ? timestamp(AFTERBURNER_LOOP_DELAY_MS) : 0;
            play_2d(SND_ABURN_ENGAGE, 0);
        } else if (Snds && SND_ABURN_ENGAGE < Num_game_sounds) {
            snd_play_3d(&Snds[SND_ABURN_ENGAGE], &obj->pos, &r3d_eye_position, obj->radius, nullptr, 0, 1.0f, 1,
                        nullptr, 1.0f);
        }
        pi->flags |= PF_AFTERBURNER_LATCH;
        return;
    }
    if (local) {
        play_2d(SND_ABURN_FAIL, 1);
    }
}

void afterburner_stop(object *obj, int key_released)
{
    ship *shipp = nullptr;
    const ship_class_info *sip = burner_class(obj, &shipp);
    if (!sip) {
        return;
    }
    physics_info *pi = &obj->phys_info;
    // Comes before the test for a running burner on purpose: after the fuel has run out the burner
    // is already off, and the release must still clear the latch or the local player could not
    // engage again.
    if ((obj->flags & OBJ_FLAG_PLAYER_SHIP) && key_released) {
        pi->flags &= ~PF_AFTERBURNER_LATCH;
    }
    if (!(sip->flags & SCF_AFTERBURNER) || !(pi->flags & PF_AFTERBURNER_ON)) {
        return;
    }
    pi->flags &= ~PF_AFTERBURNER_ON;
    model_anim_trigger(shipp, ANIM_TRIGGER_AFTERBURNER, -1, -1);
    if (obj == player_obj) {
        // A stop without a release was forced, by empty fuel or a booster, and the player hears it
        // as a failure.
        if (!key_released) {
            play_2d(SND_ABURN_FAIL, 1);
        }
        // Only a playing loop needs a fade. loop_fade then carries it out over the following
        // frames.
        if (Afterburner_player.loop_handle >= 0) {
            Afterburner_player.fade_stamp = timestamp(AFTERBURNER_FADE_MS);
        }
    }
}

// The local player's loop fading out after a stop.
static void loop_fade()
{
    const int stamp = Afterburner_player.fade_stamp;
    if (stamp == 1) {
        return;
    }
    const int left = timestamp_until(stamp);
    if (stamp != 0 && left > 0) {
        // The volume falls in a straight line from where the burn left it: at loop_volume 0.5 with
        // 750 of 1500 ms left it is 0.25.
        if (Afterburner_player.loop_handle >= 0) {
            snd_set_volume(Afterburner_player.loop_handle,
                           Afterburner_player.loop_volume * ((float)left / (float)AFTERBURNER_FADE_MS));
        }
        return;
    }
    loop_forget();
}

// The local player's loop while burning: started after its delay, quieter
// on little fuel.
static void loop_burn(float share)
{
    afterburner_player_sound *ps = &Afterburner_player;
    if (ps->loop_start_stamp != 0 && timestamp_passed(ps->loop_start_stamp)) {
        ps->loop_volume = AFTERBURNER_LOOP_VOLUME;
        ps->loop_start_stamp = 0;
        // A loop still held from before is kept, so two never play at once.
        if (ps->loop_handle < 0 && Snds && SND_ABURN_LOOP < Num_game_sounds) {
            ps->loop_handle = snd_play_looping(&Snds[SND_ABURN_LOOP], 0.0f, -1, -1, 1.0f);
            if (ps->loop_handle >= 0) {
                snd_set_volume(ps->loop_handle, ps->loop_volume);
            }
        }
    }
    if (timestamp_passed(Afterburner_volume_stamp)) {
        Afterburner_volume_stamp = timestamp(AFTERBURNER_VOLUME_UPDATE_MS);
        if (share < AFTERBURNER_QUIET_FUEL_SHARE) {
            // 3.3333333 is 1 / 0.3, so the volume meets the full 0.5 at the threshold without a
            // jump: a share of 0.15 gives 0.25.
            ps->loop_volume = share * 3.3333333f * AFTERBURNER_LOOP_VOLUME;
            if (ps->loop_handle >= 0) {
                snd_set_volume(ps->loop_handle, ps->loop_volume);
            }
        }
    }
}

// The recharge factor of the mission's AI profile at the current skill.
static float recharge_scale()
{
    const ai_profile *prof = Mission_info.ai_profile;
    // Without a profile, or with a skill level outside its table, recharge runs unscaled.
    if (!prof || game_skill_level < 0 || game_skill_level >= AI_PROFILE_LEVELS) {
        return 1.0f;
    }
    return prof->player_afterburner_recharge_scale[game_skill_level];
}

void afterburner_process(object *obj, float frametime)
{
    ship *shipp = nullptr;
    const ship_class_info *sip = burner_class(obj, &shipp);
    if (!sip || !(sip->flags & SCF_AFTERBURNER)) {
        return;
    }
    if ((obj->flags & OBJ_FLAG_PLAYER_SHIP) && game_is_player_dead()) {
        return;
    }
    physics_info *pi = &obj->phys_info;
    const bool local = obj == player_obj;
    if (pi->flags & PF_BOOSTER_ON) {
        // The loop is forgotten before the stop, so the stop finds no handle and starts no fade: a
        // booster cuts the sound at once.
        if (local) {
            loop_forget();
        }
        afterburner_stop(obj, 0);
        return;
    }
    if (local) {
        // Runs before the burn and recharge branches because the fade takes place after the flag
        // has been cleared.
        loop_fade();
    }
    // A client works out fuel only for its own ship.
    if (multi_client() && !local) {
        return;
    }
    const float max_fuel = sip->afterburner_fuel;
    if (!(pi->flags & PF_AFTERBURNER_ON)) {
        if (shipp->afterburner_fuel < max_fuel) {
            const int level = shipp->ets_engine_level;
            const float energy = (level >= 0 && level < ETS_LEVEL_COUNT) ? Ets_level_fractions[level] : 0.0f;
            // Engine level 6 has the fraction 0.5, which makes 2 * energy equal 1: the class's own
            // recover rate. Level 12 doubles it and level 0 stops recharge.
            shipp->afterburner_fuel += 2.0f * energy * recharge_scale() * frametime * sip->afterburner_recover_rate;
            if (shipp->afterburner_fuel > max_fuel) {
                shipp->afterburner_fuel = max_fuel;
            }
        }
        return;
    }
    // Tested before burning, so the frame that drains the last fuel still counts as burning and
    // the stop follows on the next one.
    if (shipp->afterburner_fuel <= 0.0f) {
        shipp->afterburner_fuel = 0.0f;
        afterburner_stop(obj, 0);
        return;
    }
    shipp->afterburner_fuel -= frametime * sip->afterburner_burn_rate;
    if (shipp->afterburner_fuel < 0.0f) {
        shipp->afterburner_fuel = 0.0f;
    }
    if (local) {
        loop_burn(max_fuel > 0.0f ? shipp->afterburner_fuel / max_fuel : 0.0f);
    }
}
