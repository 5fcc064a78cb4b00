// The local player's state around a flight: the settings remembered from one
// mission to the next, and the in-flight notices of the simulation frame
// (a wingman's praise, the "All Alone" call, the death message).

#include "playerman/playercontrol.h"

#include "ai/aisquadorders.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "hud/hudmessage.h"
#include "hud/hudtarget.h"
#include "io/timer.h"
#include "localization/localize.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "sound/sound.h"

#include <cstdlib>
#include <cstring>

// The all-alone notice has made its first-frame check this level.
static int all_alone_started = 0;

#define PRAISE_WINGMAN_RANGE 1000.0f
#define PRAISE_MIN_HULL 0.5f
// A praise keeps the wingmen's death calls off the radio for a while.
#define PRAISE_QUIETS_DEATH_MSGS_MS 20000
// The praise quiet time and this period are in milliseconds, as timestamp() takes them, while the
// death text's duration below is in seconds, as hud_set_timed_text takes it.
#define ALL_ALONE_PERIOD_MS 30000
#define DEATH_TEXT_SECONDS 30.0f
#define PLAYER_REPAIR_SOUND 35

// The object kinds of a killer.
#define KILLER_SHIP 1
#define KILLER_WEAPON 2
#define KILLER_DEBRIS 6
#define KILLER_SHOCKWAVE 10
#define KILLER_ASTEROID 13
#define KILLER_BEAM 15

// ---- Remembered settings ----

void player_flags_save()
{
    // Rebuilds saved_flags from nothing: the first assignment keeps the auto-target bit alone, and
    // each later bit is added only if its own condition holds. A setting switched off during the
    // flight is thereby forgotten too.
    if (!Player) {
        return;
    }
    Player->saved_flags = Player->flags & PLAYER_FLAG_AUTO_TARGET;
    if (Player->flags & PLAYER_FLAG_AUTO_MATCH) {
        // Speed matching is remembered for a pilot but not for a multiplayer observer, recognised
        // either by the network state or by the type of the player's object.
        const bool observer = game_is_multiplayer() &&
                              (multi_is_observer() || (player_obj && player_obj->type == OBJ_OBSERVER));
        if (!observer) {
            Player->saved_flags |= PLAYER_FLAG_AUTO_MATCH;
        }
    }
    // In multiplayer the two weapon-link bits are neither remembered nor cleared from the live
    // flags.
    if (game_is_multiplayer()) {
        return;
    }
    // Without a ship both tests below fail, so both link bits are cleared.
    const uint ship_flags = Player_ship ? Player_ship->flags : 0;
    if (ship_flags & SHIP_PRIMARY_LINKED) {
        Player->saved_flags |= PLAYER_FLAG_LINK_PRIMARY;
    } else {
        // The live bit has to go as well: player_flags_restore only adds bits and then reads
        // Player->flags, so a stale bit would link the guns again on the next ship.
        Player->flags &= ~PLAYER_FLAG_LINK_PRIMARY;
    }
    if (ship_flags & SHIP_SECONDARY_DUAL_FIRE) {
        Player->saved_flags |= PLAYER_FLAG_DUAL_SECONDARY;
    } else {
        Player->flags &= ~PLAYER_FLAG_DUAL_SECONDARY;
    }
}

// Works in two stages: the remembered bits are added to the player's flags, then the weapon bits
// of those flags are copied onto the ship. It only sets bits, never clears them. In a training
// mission just the first stage is skipped, so bits already in the flags still reach the ship.
void player_flags_restore()
{
    if (!Player) {
        return;
    }
    // A training mission sets its own conditions.
    if (!mission_is_training()) {
        Player->flags |= Player->saved_flags;
    }
    if (!Player_ship) {
        return;
    }
    // Linking needs at least two primary banks; with one bank the player's flag stays set but the
    // ship is left unlinked.
    if ((Player->flags & PLAYER_FLAG_LINK_PRIMARY) && Player_ship->weapons.num_primary_banks > 1) {
        Player_ship->flags |= SHIP_PRIMARY_LINKED;
    }
    if (Player->flags & PLAYER_FLAG_DUAL_SECONDARY) {
        Player_ship->flags |= SHIP_SECONDARY_DUAL_FIRE;
    }
}

void player_new_pilot_flags(player *pl)
{
    if (!pl) {
        return;
    }
    pl->flags |= PLAYER_FLAG_AUTO_TARGET;
    pl->saved_flags |= PLAYER_FLAG_AUTO_TARGET;
    pl->auto_advance = 1;
}

// ---- Looping sounds ----

void player_start_repair_sound()
{
    // A handle of -1 means no loop is playing. This test lets callers start the sound every frame
    // without stacking loops, provided every stop puts -1 back.
    if (!Player || Player->repair_sound != -1) {
        return;
    }
    if (Snds && PLAYER_REPAIR_SOUND < Num_game_sounds) {
        Player->repair_sound = snd_play_looping(&Snds[PLAYER_REPAIR_SOUND], 0.0f, -1, -1, 1.0f);
    }
}

void player_stop_repair_sound()
{
    if (!Player || Player->repair_sound == -1) {
        return;
    }
    snd_stop(Player->repair_sound);
    Player->repair_sound = -1;
}

void player_sounds_stop_all()
{
    if (!Player) {
        return;
    }
    if (Player->repair_sound >= 0) {
        snd_stop(Player->repair_sound);
    }
    if (Player->scan_sound >= 0) {
        snd_stop(Player->scan_sound);
    }
    // Both handles return to -1 even if nothing was playing; otherwise the start function would
    // take the old handle for a running loop and stay silent.
    Player->repair_sound = -1;
    Player->scan_sound = -1;
}

// ---- Praise ----

void player_praise_check()
{
    if (!Player || game_is_multiplayer()) {
        return;
    }
    const int due = Player->praise_pending_timestamp;
    if (!timestamp_is_set(due) || !timestamp_passed(due)) {
        return;
    }
    // The request is used up before a wingman is looked for. If none is found within range, or the
    // one picked has half its hull or less, this praise is dropped rather than tried again next
    // frame.
    Player->praise_pending_timestamp = 0;
    const int shipnum = ship_random_player_wing_ship(SHIP_GET_UNSILENCED, PRAISE_WINGMAN_RANGE, -1, 0, -1);
    if (shipnum < 0) {
        return;
    }
    ship *wingman = &Ships[shipnum];
    if (wingman->objnum < 0 || wingman->objnum >= MAX_OBJECTS) {
        return;
    }
    // A badly hurt wingman has other things on his mind.
    if (obj_get_hull_fraction(&obj_array[wingman->objnum]) <= PRAISE_MIN_HULL) {
        return;
    }
    message_send_builtin(MESSAGE_PRAISE, wingman, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_LONG, 0, 0, -1, -1);
    // The delay is one minute per skill step, counted from one: level 0 gives 60000 ms, level 4
    // gives 300000 ms.
    Player->praise_delay_timestamp = timestamp((game_skill_level + 1) * 60000);
    Player->wingman_death_msg_timestamp = timestamp(PRAISE_QUIETS_DEATH_MSGS_MS);
    Player->praise_count++;
}

// ---- All alone ----

// A ship of the player's team whose type counts toward not being alone.
static bool any_ship_counts_for_alone()
{
    const int team = Player_ship ? Player_ship->team : -1;
    for (const ship_obj *so : ship_objs()) {
        const object *objp = ship_obj_object(so);
        if (!objp) {
            continue;
        }
        // The player's own ship is on the team too and must be skipped, or it could count as its
        // own company.
        if (objp == player_obj || objp->type != OBJ_SHIP) {
            continue;
        }
        const ship *shipp = ship_of_object(objp);
        if (!shipp || shipp->team != team) {
            continue;
        }
        const int type = ship_class_get_type(shipp->ship_class);
        if (type < 0 || type >= (int)Ship_types.size()) {
            continue;
        }
        if (Ship_types[type].message_flags & STI_MSG_COUNTS_FOR_ALONE) {
            return true;
        }
    }
    return false;
}

void player_all_alone_check()
{
    if (!Player || game_is_multiplayer()) {
        return;
    }
    // The first call of a level only prepares: it sets the timer and, if no counting ship is
    // present, marks the notice as done. The remaining tests start with the next call.
    if (!all_alone_started) {
        Player->all_alone_timestamp = timestamp(0);
        // A player who starts alone is not told so.
        if (!any_ship_counts_for_alone()) {
            Player->flags |= PLAYER_FLAG_ALONE_DONE;
        }
        all_alone_started = 1;
        return;
    }
    if (Player->flags & PLAYER_FLAG_ALONE_DONE) {
        return;
    }
    const int due = Player->all_alone_timestamp;
    if (!timestamp_is_set(due) || !timestamp_passed(due)) {
        return;
    }
    // Rearmed before the tests, so the goal, reinforcement and ship searches run once per 30
    // seconds at most. The returns for reinforcements or company leave the done bit clear, which
    // allows another try after that time; the other outcomes end the matter for the level.
    Player->all_alone_timestamp = timestamp(ALL_ALONE_PERIOD_MS);
    if (!mission_goals_any_incomplete(GOAL_TYPE_PRIMARY, -1)) {
        Player->flags |= PLAYER_FLAG_ALONE_DONE;
        return;
    }
    if (Player_ship && squadmsg_count_reinforcements(Player_ship->team) > 0) {
        return;
    }
    if (any_ship_counts_for_alone()) {
        return;
    }
    if (rand() & 1) {
        message_send_builtin(MESSAGE_ALL_ALONE, nullptr, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, 0, 0, -1, -1);
    }
    // Set whether or not the message was sent: on the losing half of the random draw the notice
    // stays silent for the rest of the level.
    Player->flags |= PLAYER_FLAG_ALONE_DONE;
}

void player_all_alone_level_reset()
{
    // Both parts are needed: the static lets the first-frame check run again, and the cleared bit
    // keeps the previous level's result from blocking it.
    all_alone_started = 0;
    if (Player) {
        Player->flags &= ~PLAYER_FLAG_ALONE_DONE;
    }
}

void player_next_chatter_timestamp()
{
    if (Player) {
        Player->all_alone_timestamp = timestamp(ALL_ALONE_PERIOD_MS);
    }
}

float player_weapons_range()
{
    float primary = 0.0f;
    // The range starts at 0, so the secondary's range decides if this call leaves the variable
    // untouched.
    hud_best_primary_range(&primary);
    const float secondary = Player_ship ? ship_get_secondary_weapon_range(Player_ship) : 0.0f;
    return primary > secondary ? primary : secondary;
}

// ---- Death message ----

// Fills out (size bytes) from a localised text whose "%s" take a then b in
// turn; "%%" gives "%", and any other "%" stands as it is. The names never act
// as formats, and a translation with the wrong conversions cannot read
// arguments that are not there.
static void death_text_fill(char *out, size_t size, const char *format, const char *a, const char *b)
{
    // Arguments are taken strictly in order, so a translated text must name the victim before the
    // killer. With "A" and "B", "%s hit %s 5%%" becomes "A hit B 5%".
    const char *args[2] = {a, b};
    int next_arg = 0;
    size_t n = 0;
    auto put = [&](char c) {
        // One byte is kept back for the terminator: a size of 4 stores at most three characters
        // and drops the rest. The size must be at least 1, since the terminator is written in any
        // case.
        if (n + 1 < size) {
            out[n++] = c;
        }
    };
    for (const char *p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's') {
            // A third or later "%s" inserts nothing instead of reading past the two arguments.
            const char *arg = next_arg < 2 ? args[next_arg] : "";
            next_arg++;
            for (const char *q = arg ? arg : ""; *q; q++) {
                put(*q);
            }
            p++;
        } else if (p[0] == '%' && p[1] == '%') {
            put('%');
            p++;
        } else {
            put(*p);
        }
    }
    out[n] = '\0';
}

// The ship of that name is on the player ship's team.
static bool killer_is_friendly(const char *name)
{
    // An empty killer name is never friendly, and neither is any killer while the player has no
    // ship to compare teams with.
    if (!Player_ship || !name[0]) {
        return false;
    }
    const int shipnum = ship_find_by_name(name, 0);
    return shipnum >= 0 && Ships[shipnum].team == Player_ship->team;
}

void player_death_text_build(player *pl)
{
    if (!pl) {
        return;
    }
    // The killer's name comes from the ship code or the network: take at most
    // the field, terminated.
    char killer[sizeof(pl->killer_parent_name)];
    std::memcpy(killer, pl->killer_parent_name, sizeof(killer));
    killer[sizeof(killer) - 1] = '\0';
    char callsign[sizeof(pl->callsign)];
    std::memcpy(callsign, pl->callsign, sizeof(callsign));
    callsign[sizeof(callsign) - 1] = '\0';

    const char *text;
    switch (pl->killer_objtype) {
    case KILLER_SHIP:
        // The order matters if both flags are set: the blast text wins over engine wash, and a
        // plain collision is what remains.
        if (pl->flags & PLAYER_FLAG_KILLED_BY_EXPLOSION) {
            text = XSTR("%s was killed by a blast from %s exploding", 95);
        } else if (pl->flags & PLAYER_FLAG_KILLED_BY_ENGINE_WASH) {
            text = XSTR("%s was killed by engine wash from %s", 1494);
        } else {
            text = XSTR("%s was killed by a collision with %s", 96);
        }
        break;
    case KILLER_WEAPON:
        text = killer_is_friendly(killer) ? XSTR("%s was killed by friendly fire from %s", 1338)
                                          : XSTR("%s was killed by %s", 94);
        break;
    case KILLER_DEBRIS:
        // This text has a single "%s", filled by the callsign; the killer's name is then simply
        // not used.
        text = XSTR("%s was killed by a collision with debris", 97);
        break;
    case KILLER_SHOCKWAVE:
        // A weapon index of 0 or more selects the missile text, which names no killer; a negative
        // one selects the exploding-ship text, which does.
        text = pl->killer_weapon_index >= 0 ? XSTR("%s was killed by a missile shockwave", 92)
                                            : XSTR("%s was killed by a shockwave from %s exploding", 93);
        break;
    case KILLER_ASTEROID:
        text = XSTR("%s was killed by a collision with an asteroid", 98);
        break;
    case KILLER_BEAM:
        // Tested first because the other two beam texts would end in a blank where the name
        // belongs.
        if (!killer[0]) {
            text = XSTR("%s was killed by a beam from an unknown source", 1081);
        } else if (killer_is_friendly(killer)) {
            text = XSTR("%s was destroyed by friendly beam fire from %s", 1339);
        } else {
            text = XSTR("%s was destroyed by a beam from %s", 1082);
        }
        break;
    default:
        text = XSTR("%s was killed", 99);
        break;
    }
    death_text_fill(pl->death_message, sizeof(pl->death_message), text, callsign, killer);
}

void player_death_text_show()
{
    if (!Player) {
        return;
    }
    // An existing message is shown as it stands, so calling this again does not recompose it; the
    // field must be emptied before another death can get its own text.
    if (!Player->death_message[0]) {
        if (Player->flags & PLAYER_FLAG_KILLED_SELF_SHOCKWAVE) {
            std::snprintf(Player->death_message, sizeof(Player->death_message), "%s",
                          XSTR("You have killed yourself with a shockwave from your own weapon", 1421));
            // Cleared once used, so that a later death is not put down to the same shockwave.
            Player->flags &= ~PLAYER_FLAG_KILLED_SELF_SHOCKWAVE;
        } else {
            player_death_text_build(Player);
        }
    }
    // The message goes in as an argument because a callsign or ship name may contain a percent
    // sign.
    hud_set_timed_text(DEATH_TEXT_SECONDS, "%s", Player->death_message);
}
