// Built-in radio messages ships send by themselves, paced through the local
// player's record.

#include "ship/shipmsg.h"

#include "cmdline/cmdline.h"
#include "globalincs/gamemode.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missioncampaign.h"
#include "mission/missionmessage.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cstdlib>
#include <strings.h>

// Pacing delays (ms).
#define SHIP_MSG_CHECK6_TEST_MS 300
#define SHIP_MSG_REPEAT_MS 60000
// Sending a help call holds back death messages by at least this long, and the reverse, so the two
// kinds don't crowd each other.
#define SHIP_MSG_CROSS_DELAY_MS 15000
#define SHIP_MSG_SUPPORT_REPEAT_MS 240000

// A stamp that is set and already reached.
static bool stamp_ready(int stamp)
{
    // Zero means not set and is never ready, so a message stays silent until some code gives its
    // stamp a value.
    return stamp != 0 && timestamp_passed(stamp);
}

// Pushes a set stamp out to at least ms from now.
static void stamp_delay_at_least(int *stamp, int ms)
{
    // A zero stamp stays zero and a later one is kept: asked for 15000, a stamp with 4000 left
    // moves to 15000, while one with 40000 left is untouched.
    if (*stamp != 0 && timestamp_until(*stamp) < ms) {
        *stamp = timestamp(ms);
    }
}

static bool team_messages_game()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_TEAM);
}

// The team a message is meant for: the given team in a team game, else all.
static int team_filter_for(int team)
{
    return team_messages_game() ? team : -1;
}

static int player_ship_team()
{
    // Without a player ship this gives -1, so comparisons with a ship's real team fail.
    return Player_ship ? Player_ship->team : -1;
}

void ship_msg_check_six(object *enemy_objp, float distance)
{
    player *pl = Player;
    const ship *enemy = ship_of_object(enemy_objp);
    if (!pl || !enemy || !player_obj) {
        return;
    }
    // Counts 0 and 1 pass, so two warnings go out before the counter blocks more. Both stamps must
    // be reached: one spaces the tests, the other the messages.
    if (pl->check6_count > 1 || !stamp_ready(pl->check6_next_timestamp) || !stamp_ready(pl->check6_test_timestamp)) {
        return;
    }
    // Set before the range and angle tests, so a failed test also uses up the 300 ms. The stamp
    // belongs to the player, so all enemies share it.
    pl->check6_test_timestamp = timestamp(SHIP_MSG_CHECK6_TEST_MS);

    if (distance < 100.0f || distance > 1000.0f) {
        return;
    }
    if (enemy->ship_class < 0 || enemy->ship_class >= Num_ship_classes ||
        !(Ship_classes[enemy->ship_class].flags & (SCF_FIGHTER | SCF_BOMBER | SCF_SUPPORT | SCF_ESCAPEPOD))) {
        return;
    }
    vec3d to_enemy;
    vec3d_normalized_dir_unchecked(&to_enemy, &enemy_objp->pos, &r3d_eye_position);
    // The direction runs from the eye to the enemy, so an enemy looking straight at the eye gives
    // -1. The limit of -0.7 allows about 46 degrees off that line.
    if (vec3d_dot(&enemy_objp->orient.fvec, &to_enemy) > -0.7f) {
        return;  // it does not face the player
    }
    if (vec3d_dot(&player_obj->orient.fvec, &to_enemy) > -0.7f) {
        return;  // it is not behind the player
    }

    int team = -1;
    int receiver = -1;
    if (game_is_multiplayer() && local_net_player) {
        // Pointer subtraction turns the local player's record into its index in net_players.
        // Outside multiplayer both receiver and team stay -1.
        receiver = (int)(local_net_player - net_players);
        team = team_filter_for(local_net_player->team);
    }
    // A negative result means no wing ship can speak. The 60 second delay is then not started, so
    // another attempt can follow once the test stamp passes.
    const int sender = ship_random_player_wing_ship(SHIP_GET_UNSILENCED, 0.0f, -1, 0, team);
    if (sender < 0) {
        return;
    }
    message_send_builtin(MESSAGE_CHECK_6, &Ships[sender], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, receiver,
                         team);
    pl->check6_next_timestamp = timestamp(SHIP_MSG_REPEAT_MS);
    pl->check6_count++;
}

// Does no pacing check of its own: ship_msg_help tests the stamp and count before calling. A sent
// report then uses up one of the help calls.
void ship_msg_awacs_status(ship *shipp, int team_filter)
{
    player *pl = Player;
    if (!pl || !shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    if (!game_is_campaign_mode() || strcasecmp(Campaign.filename, "corvessan2") != 0) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    // A per-ship offset of 0..5 percent so two AWACS ships do not report in
    // the same frame.
    const float offset = (float)(seeded_rand_int(shipp->objnum) & 5) * 0.01f;
    int msg;
    // The lower limit is tested first, so a ship falling from 90% to 20% between calls sends just
    // the 25% report. With a maximum of 1000 and an offset of 0.05, the limits are 300 and 800.
    if (objp->hull_strength < (0.25f + offset) * shipp->ship_max_hull_strength && !shipp->awacs_warning_25) {
        // Past 25% the 75% report is out of date: it is never sent after.
        shipp->awacs_warning_25 = 1;
        shipp->awacs_warning_75 = 1;
        msg = MESSAGE_AWACS_AT_25;
    } else if (objp->hull_strength < (0.75f + offset) * shipp->ship_max_hull_strength && !shipp->awacs_warning_75) {
        shipp->awacs_warning_75 = 1;
        msg = MESSAGE_AWACS_AT_75;
    } else {
        return;
    }
    message_send_builtin(msg, shipp, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1, team_filter);
    pl->ask_help_timestamp = timestamp(SHIP_MSG_REPEAT_MS);
    pl->ask_help_count++;
}

void ship_msg_help(ship *shipp)
{
    player *pl = Player;
    if (!pl || !shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    // Counts 0 to 9 pass, giving ten calls shared by help messages and AWACS reports.
    if (pl->ask_help_count > 9 || !stamp_ready(pl->ask_help_timestamp)) {
        return;
    }
    if (shipp->team != player_ship_team() || shipp->team == Iff_traitor) {
        return;
    }
    const object *objp = &obj_array[shipp->objnum];
    if (objp->flags & OBJ_FLAG_PLAYER_SHIP) {
        return;
    }
    const int team_filter = team_filter_for(shipp->team);
    // This branch comes before the wing and silence flags, so those don't affect AWACS ships. It
    // returns even when no report was due, so such a ship never sends the ordinary help call.
    if (shipp->ship_class >= 0 && shipp->ship_class < Num_ship_classes &&
        (Ship_classes[shipp->ship_class].flags & SCF_HAS_AWACS)) {
        ship_msg_awacs_status(shipp, team_filter);
        return;
    }
    if (!(shipp->flags & SHIP_FROM_PLAYER_WING) || (shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        return;
    }
    const bool hull_low = objp->hull_strength < 0.3f * shipp->ship_max_hull_strength;
    // Ships without shields are left out, since a strength of 0 would otherwise count as low. For
    // a maximum of 200, 20 or less is low.
    const bool shields_low = !(objp->flags & OBJ_FLAG_NO_SHIELDS) &&
                             obj_get_shield_strength(objp) <= 0.1f * shipp->ship_max_shield_strength;
    if (!hull_low && !shields_low) {
        return;
    }
    message_send_builtin(MESSAGE_HELP, shipp, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1, team_filter);
    pl->ask_help_timestamp = timestamp(SHIP_MSG_REPEAT_MS);
    stamp_delay_at_least(&pl->wingman_death_msg_timestamp, SHIP_MSG_CROSS_DELAY_MS);
    pl->ask_help_count++;
}

void ship_msg_player_dead()
{
    if (game_is_multiplayer()) {
        return;
    }
    // Only a result with both low bits clear goes on, about one death in four.
    if (rand() & 3) {
        return;
    }
    const int sender = ship_random_player_wing_ship(SHIP_GET_UNSILENCED, 0.0f, -1, 0, -1);
    if (sender < 0) {
        return;
    }
    message_send_builtin(MESSAGE_PLAYER_DEAD, &Ships[sender], MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1,
                         -1);
}

// Sends without looking at the stamp or count; ship_msg_death_chance applies those limits first.
// The pacing is still updated here, so direct calls delay later ones too.
void ship_msg_death(ship *shipp)
{
    if (!shipp || (shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        return;
    }
    message_send_builtin(MESSAGE_DEATH, shipp, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_SHORT, 0, 0, -1,
                         team_filter_for(shipp->team));
    player *pl = Player;
    if (pl) {
        pl->wingman_death_msg_timestamp = timestamp(SHIP_MSG_REPEAT_MS);
        // With Cmdline_merova set, only deaths on the player's team count, matching the cap in
        // ship_msg_death_chance, which then applies to that team alone.
        if (!Cmdline_merova || shipp->team == player_ship_team()) {
            pl->wingman_death_msg_count++;
        }
        stamp_delay_at_least(&pl->ask_help_timestamp, SHIP_MSG_CROSS_DELAY_MS);
    }
    shipp->flags |= SHIP_DEATH_MESSAGE_SENT;
}

void ship_msg_death_chance(ship *shipp)
{
    player *pl = Player;
    if (!pl || !shipp || (shipp->flags2 & SHIP2_NO_DEATH_SCREAM)) {
        return;
    }
    const bool own_team = shipp->team == player_ship_team();
    // This mode skips the coin toss, lets other teams speak and allows twenty messages for the
    // player's team. Otherwise half the calls are dropped, and only the player's team speaks, up
    // to ten times.
    if (Cmdline_merova) {
        if (own_team && pl->wingman_death_msg_count > 19) {
            return;
        }
    } else {
        if (rand() & 1) {
            return;
        }
        if (!own_team || pl->wingman_death_msg_count > 9) {
            return;
        }
    }
    if (stamp_ready(pl->wingman_death_msg_timestamp)) {
        ship_msg_death(shipp);
    }
}

// True when some bank holds less than limit of its full load (secondaries,
// or the ballistic primaries of a class that carries them).
static bool ship_needs_rearm(const ship *shipp)
{
    const ship_weapon *swp = &shipp->weapons;
    for (int i = 0; i < swp->num_secondary_banks && i < MAX_SHIP_SECONDARY_BANKS; i++) {
        const int full = ship_bank_full_load(swp->secondary_bank_weapons[i], swp->secondary_bank_capacity[i], 1);
        // The test on full avoids dividing by zero. One low bank is enough: 11 of 24 asks for
        // rearming, 12 of 24 does not.
        if (full > 0 && (float)swp->secondary_bank_ammo[i] / (float)full < 0.5f) {
            return true;
        }
    }
    if (shipp->ship_class < 0 || shipp->ship_class >= Num_ship_classes ||
        !(Ship_classes[shipp->ship_class].flags & SCF_BALLISTIC_PRIMARIES)) {
        return false;
    }
    for (int i = 0; i < swp->num_primary_banks && i < MAX_SHIP_PRIMARY_BANKS; i++) {
        const int weapon = swp->primary_bank_weapons[i];
        // The index is checked before it is used on Weapon_classes. Primaries without the
        // ballistic flag are skipped, as their ammo count says nothing here.
        if (weapon < 0 || weapon >= MAX_WEAPON_TYPES || !(Weapon_classes[weapon].flags2 & WCF2_BALLISTIC)) {
            continue;
        }
        const int full = ship_bank_full_load(weapon, swp->primary_bank_capacity[i], 0);
        if (full > 0 && (float)swp->primary_bank_ammo[i] / (float)full < 0.3f) {
            return true;
        }
    }
    return false;
}

void ship_msg_needs_support(ship *shipp)
{
    player *pl = Player;
    if (!pl || !shipp || shipp->objnum < 0 || shipp->objnum >= MAX_OBJECTS) {
        return;
    }
    if (!stamp_ready(pl->chatter_timestamp) || (Player_ship && Player_ship->team == Iff_traitor) ||
        (shipp->flags2 & SHIP2_NO_BUILTIN_MESSAGES)) {
        return;
    }
    int msg = -1;
    // Repair wins over rearm when both apply, so a disabled ship with empty banks asks for repair.
    if (obj_get_hull_fraction(&obj_array[shipp->objnum]) < 0.4f || (shipp->flags & SHIP_DISABLED)) {
        msg = MESSAGE_REPAIR;
    } else if (ship_needs_rearm(shipp)) {
        msg = MESSAGE_REARM;
    }
    if (msg < 0) {
        return;
    }
    if (rand() & 1) {
        message_send_builtin(msg, shipp, MESSAGE_PRIORITY_NORMAL, MESSAGE_TIME_LONG, 0, 0, -1,
                             team_filter_for(shipp->team));
    }
    // Reached whether or not the toss let the message out, so a lost toss also silences these
    // requests for four minutes. A ship needing nothing returns earlier and leaves the stamp ready
    // for others.
    pl->chatter_timestamp = timestamp(SHIP_MSG_SUPPORT_REPEAT_MS);
}
