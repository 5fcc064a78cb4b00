// Scoring of missions and the rank table.

#include "stats/scoring.h"

#include "corvessan2/corvessan2.h"
#include "debugconsole/console.h"
#include "hud/hud.h"
#include "hud/hudmessage.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "network/multi_dogfight.h"
#include "network/multi_team.h"
#include "network/multimsgs.h"
#include "object/object.h"
#include "parse/parselo.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/medals.h"
#include "weapon/weapon.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

// Weapon instance bits read here: a weapon that must not count as a hit,
// and a secondary whose blast counts as a hit.
static const uint SCORING_WF_NO_HIT_COUNT = 0x2;
static const uint SCORING_WF_BLAST_COUNTS = 0x4000;

// The HUD gauge showing the kill count.
static const int SCORING_KILLS_GAUGE = 33;

// Weapon objects are counted only with a parent among the first 400 objects,
// the range ship objects are created in.
static const int SCORING_MAX_PARENT_OBJNUM = 400;

// Score multiplier per skill level 0-4.
static float Skill_score_factors[5] = {0.2f, 0.4f, 0.7f, 1.0f, 1.25f};

rank_info Ranks[NUM_RANKS];
int Num_ranks = 0;

// The range test comes before the table is indexed, so an unexpected level never reads outside the
// five factors. Level 3 leaves points unchanged; level 1 gives 0.4 of them.
float scoring_skill_factor()
{
    if (game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT)) {
        return 1.0f;
    }
    if (game_skill_level < 0 || game_skill_level > 4) {
        return Skill_score_factors[0];
    }
    return Skill_score_factors[game_skill_level];
}

// Statistics are counted only where the game is decided: single-player play
// and the multiplayer server.
static bool scoring_authoritative()
{
    return !game_is_multiplayer() || multi_is_server();
}

static bool scoring_is_dogfight()
{
    return game_is_multiplayer() && (netgame.type_flags & NG_TYPE_DOGFIGHT);
}

// ---------------------------------------------------------------------------
// Ranks

void rank_close()
{
    // The walk covers the whole array and does not depend on Num_ranks. Clearing each pointer
    // after the free lets a second call run without freeing the same text twice.
    for (rank_info &r : Ranks) {
        mem_free(r.promotion_text);
        r.promotion_text = nullptr;
    }
    Num_ranks = 0;
}

// Entries land in Ranks in file order, and that order is the rank number used by promotions. The
// loop reads one entry per pass until "#End" comes next. Any abort thrown by the parser inside the
// try block ends up in the single Error call below.
void rank_parse_table()
{
    // The old texts must be freed before the memset, which would otherwise wipe the only pointers
    // to them.
    rank_close();
    std::memset(Ranks, 0, sizeof(Ranks));
    try {
        read_file_text("rank.tbl", CF_TYPE_TABLES);
        reset_parse();
        skip_to_string("[RANK NAMES]");
        bool warned = false;
        while (required_string_either("#End", "$Name:")) {
            // The scratch entry lets a surplus rank go through the same parsing steps, so the read
            // position stays right for the next "$Name:" or "#End". It never gets a promotion
            // text, so nothing in it needs freeing.
            rank_info scratch;
            std::memset(&scratch, 0, sizeof(scratch));
            // Past the tenth rank the entry is read and dropped.
            rank_info *r = Num_ranks < NUM_RANKS ? &Ranks[Num_ranks] : &scratch;
            if (r == &scratch && !warned) {
                Warning("rank.tbl holds more than %d ranks; the rest are ignored.", NUM_RANKS);
                warned = true;
            }
            required_string("$Name:");
            stuff_string(r->name, STUFF_NAME, sizeof(r->name));
            required_string("$Points:");
            stuff_int(&r->points);
            required_string("$Bitmap:");
            stuff_string(r->bitmap, STUFF_NAME, sizeof(r->bitmap));
            required_string("$Promotion Voice Base:");
            stuff_string(r->promotion_voice_base, STUFF_NAME, sizeof(r->promotion_voice_base));
            required_string("$Promotion Text:");
            char text[PROMOTION_TEXT_MAX + 1];
            stuff_string(text, STUFF_MULTI_TEXT, sizeof(text));
            // Trimming happens in the local buffer first, so the allocation below is sized for the
            // final text plus its terminator.
            drop_white_space(text);
            newlines_to_spaces(text);
            if (r != &scratch) {
                const size_t len = std::strlen(text) + 1;
                r->promotion_text = (char *)mem_alloc(len);
                std::memcpy(r->promotion_text, text, len);
                // The count rises only after the entry is complete, so entries below Num_ranks
                // have all their fields and their own text.
                Num_ranks++;
            }
        }
        required_string("#End");
    } catch (const parse_abort_exception &abort) {
        Error("%s", parse_abort_report("rank.tbl", abort.code).c_str());
    }
}

// The highest rank a promotion may reach: the last one read.
static int rank_last()
{
    // With no ranks read this is -1, so both promotion paths in scoring_accept_record find no rank
    // to give.
    return Num_ranks - 1;
}

// The names are fixed text and do not follow what "rank.tbl" holds.
static void rank_console_usage()
{
    console_printf("Usage\n0 : Ensign\n1 : Lieutenant Junior Grade\n");
    console_printf("2 : Lietenant\n3 : Lieutenant Commander\n");
    console_printf("4 : Commander\n5 : Captain\n6 : Commodore\n");
    console_printf("7 : Rear Admiral\n8 : Vice Admiral\n9 : Admiral");
}

// Without an integer argument, or without a local player, nothing is changed. The usage text is
// printed on every call, also after a successful change.
CONSOLE_COMMAND(rank, "changes scoring vars")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_INT | CONSOLE_ARG_NONE);
        if ((console_arg_type & CONSOLE_ARG_INT) && Player) {
            const int r = console_arg_int;
            if (r >= 0 && r < NUM_RANKS) {
                Player->stats.rank = r;
                // The score is moved along with the rank because acceptance compares the score
                // with the rank thresholds. For a rank reached at 5000 points the pilot gets 5001.
                Player->stats.score = Ranks[r].points + 1;
            }
        }
    }
    rank_console_usage();
    if (console_help) {
        console_status = 0;
    }
}

// ---------------------------------------------------------------------------
// Records

void scoring_clear(scoring_record *stats)
{
    if (stats) {
        std::memset(stats, 0, sizeof(*stats));
    }
}

void scoring_level_init(scoring_record *stats)
{
    if (!stats) {
        return;
    }
    // The split relies on the field order of scoring_record: everything from mission_medal to the
    // end is cleared for each mission. An all-time field placed after it would be lost at every
    // mission start, and a mission field placed before it would carry over.
    const size_t start = offsetof(scoring_record, mission_medal);
    std::memset((char *)stats + start, 0, sizeof(*stats) - start);
    // These three hold indexes, and 0 is a valid medal or rank, so "none" has to be -1. They must
    // be set after the memset.
    stats->mission_medal = -1;
    stats->mission_badge = -1;
    stats->mission_promotion = -1;
}

void scoring_level_init_all_players()
{
    for (player &p : Players) {
        scoring_level_init(&p.stats);
    }
}

// ---------------------------------------------------------------------------
// Damage and hits

// The object's creator when it is still the object it was at creation, else
// null (a weapon whose firing ship is gone names no attacker).
static object *scoring_live_parent(const object *obj)
{
    if (obj->parent < 0) {
        return nullptr;
    }
    if (obj->parent >= MAX_OBJECTS) {
        return nullptr;
    }
    object *parent = &obj_array[obj->parent];
    // Object slots are reused, so the index alone could name a newer object. The signature stored
    // at creation must still match the one in the slot.
    if (parent->type == OBJ_NONE || parent->signature != obj->parent_sig) {
        return nullptr;
    }
    return parent;
}

// Empties the damage slots whose attacker is no longer a ship of the
// mission.
static void scoring_purge_slots(ship *shipp)
{
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        // Only the slot is emptied; damage_count keeps the removed damage. If 100 points were
        // taken, 60 of them from a ship now gone, an attacker with 20 still has a share of 0.2,
        // not 0.5.
        if (shipp->damage_attacker_sig[i] != -1 && ship_find_by_signature(shipp->damage_attacker_sig[i]) < 0) {
            shipp->damage_attacker_sig[i] = -1;
            shipp->damage_by_attacker[i] = 0.0f;
        }
    }
}

// Damage goes into two places: the total in damage_count, and one slot per attacking ship, keyed
// by object signature. scoring_eval_kill later divides the slot by the total, so both must be fed
// from here with the same clipped amount.
void scoring_add_damage(object *ship_obj, object *source, float damage)
{
    if (!ship_obj || !source || !scoring_authoritative()) {
        return;
    }
    ship *shipp = ship_of_object(ship_obj);
    if (!shipp) {
        return;
    }
    // An object without a parent, such as a ramming ship, is its own attacker. One with a parent
    // stands for that parent, which may be null if it no longer exists.
    object *attacker = source;
    if (source->parent >= 0) {
        attacker = scoring_live_parent(source);
    }
    // Damage a ship does to itself leaves both the total and the slots untouched, so it does not
    // lower the shares of others.
    if (attacker == ship_obj) {
        return;
    }

    // Damage past destruction does not count.
    if (ship_obj->hull_strength < 0.0f) {
        // The hull value is expected to include this hit already. A hit of 50 that leaves the hull
        // at -20 counts as 30; a further hit of 10 on a hull at -30 would give -20 and is raised
        // to 0 below.
        damage += ship_obj->hull_strength;
    }
    if (damage < 0.0f) {
        damage = 0.0f;
    }
    // The total grows before the attacker is checked. Damage from an unknown or non-ship source
    // therefore lowers every attacker's share without filling a slot.
    shipp->damage_count += damage;

    // Purging before the slot search frees the places of departed ships, so a live attacker is not
    // pushed out while a stale one keeps its slot.
    scoring_purge_slots(shipp);

    if (!attacker || attacker->type != OBJ_SHIP) {
        return;
    }
    const int sig = attacker->signature;
    // The attacker's own slot first: taking an earlier empty slot would split
    // one attacker's damage over two slots.
    int slot = -1;
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        if (shipp->damage_attacker_sig[i] == sig) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
            if (shipp->damage_attacker_sig[i] == -1) {
                slot = i;
                break;
            }
        }
    }
    if (slot >= 0) {
        shipp->damage_by_attacker[slot] += damage;
        shipp->damage_attacker_sig[slot] = sig;
        return;
    }
    // Every slot holds another ship: the one that did the least gives way.
    int least = 0;
    for (int i = 1; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        if (shipp->damage_by_attacker[i] < shipp->damage_by_attacker[least]) {
            least = i;
        }
    }
    // The newcomer starts with this hit alone and does not inherit the old sum. The displaced
    // damage stays in damage_count, so the slots may add up to less than the total.
    shipp->damage_by_attacker[least] = damage;
    shipp->damage_attacker_sig[least] = sig;
}

// The player record whose pilot flies the ship with that object signature
// (single player: only the local pilot), and its net player index (-1 in
// single-player play); null when no pilot flies it.
static player *scoring_pilot_by_signature(int sig, int *net_index)
{
    if (net_index) {
        *net_index = -1;
    }
    if (sig == -1) {
        return nullptr;
    }
    if (!game_is_multiplayer()) {
        // The object index is range-checked first, and the signature decides, so the pilot matches
        // only while the object is still the same ship.
        if (Player && Player->objnum >= 0 && Player->objnum < MAX_OBJECTS &&
            obj_array[Player->objnum].type == OBJ_SHIP && obj_array[Player->objnum].signature == sig) {
            return Player;
        }
        return nullptr;
    }
    const int np = multi_player_index_by_object_signature(sig);
    if (np < 0 || np >= MAX_NET_PLAYERS || !net_players[np].pilot) {
        return nullptr;
    }
    if (net_index) {
        *net_index = np;
    }
    return net_players[np].pilot;
}

// The weapon leads to its firing ship, the ship to a pilot record, and the weapon's subtype to the
// counter. Hits by ships without a pilot fall out at the pilot check and leave no trace.
void scoring_count_weapon_hit(object *target, object *weapon_obj, int blast)
{
    if (!target || !weapon_obj || !scoring_authoritative()) {
        return;
    }
    if (target->type != OBJ_SHIP && target->type != OBJ_ASTEROID) {
        return;
    }
    if (weapon_obj->type != OBJ_WEAPON || weapon_obj->instance < 0 || weapon_obj->instance >= MAX_WEAPONS) {
        return;
    }
    const weapon_instance *wp = &Weapons[weapon_obj->instance];
    if (wp->weapon_flags & SCORING_WF_NO_HIT_COUNT) {
        return;
    }
    if (wp->weapon_info_index < 0 || wp->weapon_info_index >= MAX_WEAPON_TYPES) {
        return;
    }
    if (weapon_obj->parent < 0 || weapon_obj->parent >= SCORING_MAX_PARENT_OBJNUM) {
        return;
    }
    object *parent = scoring_live_parent(weapon_obj);
    const ship *parent_ship = ship_of_object(parent);
    if (!parent || parent->type != OBJ_SHIP || !parent_ship) {
        return;
    }

    // An asteroid has no team, so a hit on it counts as an ordinary hit.
    bool friendly = false;
    if (target->type == OBJ_SHIP) {
        const ship *target_ship = ship_of_object(target);
        friendly = target_ship && target_ship->team == parent_ship->team;
    }

    player *pilot = nullptr;
    if (!game_is_multiplayer()) {
        if (Player && Player->objnum == weapon_obj->parent) {
            pilot = Player;
        }
    } else {
        const int np = multi_player_index_by_object(parent);
        if (np >= 0 && np < MAX_NET_PLAYERS) {
            pilot = net_players[np].pilot;
        }
    }
    if (!pilot) {
        return;
    }

    scoring_record &st = pilot->stats;
    switch (Weapon_classes[wp->weapon_info_index].subtype) {
    case WP_LASER:
        if (friendly) {
            st.mission_primary_friendly_hits++;
        } else {
            st.mission_primary_shots_hit++;
        }
        break;
    case WP_MISSILE:
        if (friendly) {
            // Blast damage on a friendly ship is not held against the pilot; only a direct
            // secondary hit is. On other targets a blast counts only when the weapon instance
            // carries the blast bit.
            if (!blast) {
                st.mission_secondary_friendly_hits++;
            }
        } else if (!blast || (wp->weapon_flags & SCORING_WF_BLAST_COUNTS)) {
            st.mission_secondary_shots_hit++;
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------
// Kills

// The class a kill is credited to: a copy class counts as the class it
// copies when that one exists.
static int scoring_credited_class(int ship_class)
{
    if (ship_class < 0 || ship_class >= MAX_SHIP_CLASSES) {
        return -1;
    }
    // The suffix is stripped from a local copy, which leaves the class table's own name intact. If
    // no class has the shortened name, the kill stays with the copy class.
    if (Ship_classes[ship_class].flags & SCF_SHIP_COPY) {
        char name[NAME_LENGTH];
        SAFE_STRCPY(name, Ship_classes[ship_class].name);
        strip_name_suffix(name);
        const int original = ship_class_lookup_by_name(name);
        if (original >= 0) {
            return original;
        }
    }
    return ship_class;
}

// Team of the live ship with that signature, -1 none.
static int scoring_team_of_signature(int sig)
{
    const int shipnum = ship_find_by_signature(sig);
    return shipnum >= 0 ? Ships[shipnum].team : -1;
}

// Tells everyone that killer shot down the player victim. Callsigns come
// from the network: copied bounded and printed only as arguments.
static void scoring_announce_player_kill(const player *killer, const player *victim)
{
    char killer_name[CALLSIGN_LEN + 1];
    char victim_name[CALLSIGN_LEN + 1];
    SAFE_STRCPY(killer_name, killer->callsign);
    SAFE_STRCPY(victim_name, victim->callsign);
    // The fixed words take 19 characters and the names at most CALLSIGN_LEN each, so the 32 spare
    // bytes also cover the terminator.
    char text[2 * CALLSIGN_LEN + 32];
    std::snprintf(text, sizeof(text), "%s gets the kill for %s", killer_name, victim_name);
    // The text names both pilots: it goes without the sender's name.
    multi_send_chat_text(local_net_player, text, MULTI_MSG_ALL, nullptr, nullptr, MULTI_MSG_TYPE_NO_SENDER);
    hud_message_printf("%s", text);
}

// Steps 8 to 10a for a kill with a killing pilot.
static void scoring_credit_kill(ship *dead, player *killer, int killer_np, int killer_sig, int dead_np)
{
    const int credited = scoring_credited_class(dead->ship_class);
    const float factor = scoring_skill_factor();
    // The conversion drops the fraction: a kill score of 50 at factor 1.25 gives 62 points.
    const int points = (int)(factor * (float)dead->kill_score);
    const bool multi = game_is_multiplayer();
    const bool dogfight = scoring_is_dogfight();
    const int killer_team = scoring_team_of_signature(killer_sig);
    scoring_record &st = killer->stats;

    bool hostile = false;
    // In a dogfight teams do not matter, only whether a player flew the victim. Otherwise a victim
    // of the killer's own team costs the points it would have earned, from the team score too in
    // multiplayer.
    if (dogfight) {
        hostile = dead_np >= 0;
    } else if (killer_team == dead->team) {
        st.mission_friendly_kills++;
        st.mission_score -= points;
        if (multi) {
            teamplay_add_score(-points, killer_team);
        }
    } else {
        hostile = true;
    }

    if (hostile) {
        // The range test guards only the per-class table. A class without a place in it still adds
        // to the kill count and the score.
        if (credited >= 0 && credited < SCORING_MAX_SHIP_CLASSES) {
            st.mission_valid_kills[credited]++;
        }
        st.mission_kill_count_valid++;
        st.mission_score += points;
        hud_gauge_popup_start(SCORING_KILLS_GAUGE, SCORING_KILLS_POPUP_MS);
        if (multi) {
            teamplay_add_score(points, killer_team);
            const ship_class_info *sci =
                (dead->ship_class >= 0 && dead->ship_class < MAX_SHIP_CLASSES) ? &Ship_classes[dead->ship_class] : nullptr;
            // Connected teammates get half the value of a big ship, worked out from the unrounded
            // product: a kill score of 50 at factor 1.25 gives the killer 62 and each teammate 31.
            // The killer is skipped, having been paid in full above.
            if (!dogfight && sci && (sci->flags & SCF_BIG_SHIP) && killer_np >= 0) {
                const int share = (int)(factor * (float)dead->kill_score * 0.5f);
                for (int i = 0; i < MAX_NET_PLAYERS; i++) {
                    net_player &np = net_players[i];
                    if (i == killer_np || !(np.flags & NPF_CONNECTED) || !np.pilot) {
                        continue;
                    }
                    if (np.team == net_players[killer_np].team) {
                        np.pilot->stats.mission_score += share;
                    }
                }
            }
            if (multi_is_server() && dead_np >= 0 && net_players[dead_np].pilot) {
                scoring_announce_player_kill(killer, net_players[dead_np].pilot);
            }
        }
    }

    // Every kill with a killing pilot counts here, friendly ones too.
    if (credited >= 0 && credited < SCORING_MAX_SHIP_CLASSES) {
        // mission_kills also holds friendly kills, unlike mission_valid_kills; only the latter
        // reaches the all-time class counts.
        st.mission_kills[credited]++;
    }
    st.mission_kill_count++;
    if (multi && multi_is_server() && killer_np >= 0) {
        if (dogfight) {
            if (dead->objnum >= 0 && dead->objnum < MAX_OBJECTS) {
                dogfight_record_kill(&net_players[killer_np], &obj_array[dead->objnum]);
            }
            multi_send_player_stats(&net_players[killer_np], 3, 0);
        } else {
            multi_send_player_stats(&net_players[killer_np], 2, 0);
        }
    }
}

// The order is: count the death, drop departed attackers, find the largest damage slot, credit its
// pilot, give one assist, then overwrite slot 0 with the result. A second call for the same ship
// would count the death again and read the result in slot 0 as damage.
void scoring_eval_kill(object *ship_obj)
{
    if (!ship_obj || !scoring_authoritative() || ship_obj->type != OBJ_SHIP) {
        return;
    }
    if (ship_obj->instance < 0 || ship_obj->instance >= MAX_SHIPS) {
        return;
    }
    ship *dead = &Ships[ship_obj->instance];
    const bool multi = game_is_multiplayer();

    // The dying ship's own pilot.
    int dead_np = -1;
    if (!multi) {
        if (Player && Player->objnum == OBJ_INDEX(ship_obj)) {
            Player->stats.mission_deaths++;
        }
    } else {
        dead_np = multi_player_index_by_object(ship_obj);
        if (dead_np >= MAX_NET_PLAYERS) {
            dead_np = -1;
        }
        if (dead_np >= 0 && net_players[dead_np].pilot) {
            net_players[dead_np].pilot->stats.mission_deaths++;
        }
    }

    // The death above still counts, but nobody is credited. Slot 0 is set to "no killer" so that
    // no earlier attacker is left standing there.
    if (dead->flags & SHIP_HIDDEN_FROM_SENSORS) {
        dead->damage_attacker_sig[0] = -1;
        dead->damage_by_attacker[0] = -1.0f;
        return;
    }

    scoring_purge_slots(dead);
    int top = -1;
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS; i++) {
        if (dead->damage_attacker_sig[i] == -1) {
            continue;
        }
        // On equal damage the earlier slot stays on top, because only a strictly larger value
        // replaces it.
        if (top < 0 || dead->damage_by_attacker[i] > dead->damage_by_attacker[top]) {
            top = i;
        }
    }
    if (top < 0) {
        return;
    }

    // A ship that took no damage at all has no shares (no division by 0).
    float share = dead->damage_count > 0.0f ? dead->damage_by_attacker[top] / dead->damage_count : 0.0f;
    int killer_sig = -1;
    if (share < 0.0f) {
        share = 0.0f;
    } else {
        if (share > 1.0f) {
            share = 1.0f;
        }
        // The largest slot alone is not enough. With 100 damage in total and 25 as the best slot,
        // the share is 0.25 and killer_sig stays -1, so no pilot is credited with the kill.
        if (share >= SCORING_KILL_SHARE) {
            killer_sig = dead->damage_attacker_sig[top];
        }
    }

    int killer_np = -1;
    // A ship without a pilot gives null here, so no score is booked. Its signature stays in
    // killer_sig, is skipped by the assist search and is stored in slot 0.
    player *killer = scoring_pilot_by_signature(killer_sig, &killer_np);
    if (killer) {
        if (killer->objnum < 0 || killer->objnum >= MAX_OBJECTS) {
            return;
        }
        scoring_credit_kill(dead, killer, killer_np, killer_sig, dead_np);
    }

    // One assist, to the first other pilot with enough of the damage whose
    // team attacks the victim's.
    for (int i = 0; i < MAX_SHIP_DAMAGE_ATTACKERS && dead->damage_count > 0.0f; i++) {
        const int sig = dead->damage_attacker_sig[i];
        if (sig == -1 || sig == killer_sig) {
            continue;
        }
        if (dead->damage_by_attacker[i] / dead->damage_count < SCORING_ASSIST_SHARE) {
            continue;
        }
        player *helper = scoring_pilot_by_signature(sig, nullptr);
        if (!helper) {
            continue;
        }
        const int team = scoring_team_of_signature(sig);
        if (team < 0 || !iff_attacks(team, dead->team)) {
            continue;
        }
        helper->stats.mission_assists++;
        break;
    }

    // This must come after the assist loop, which still needs the original slot 0. From here on
    // that slot holds a share from 0 to 1 instead of damage points, and the share is stored even
    // when killer_sig is -1.
    dead->damage_attacker_sig[0] = killer_sig;
    dead->damage_by_attacker[0] = share;
}

// ---------------------------------------------------------------------------
// Acceptance

static bool scoring_is_training()
{
    return (Mission_info.game_type & MISSION_TYPE_TRAINING) != 0;
}

static bool scoring_medal_valid(int medal)
{
    // Besides the loaded medals, the index must fit the fixed medal_counts array. The -1 for
    // "none" fails the first test.
    return medal >= 0 && medal < Num_medals && medal < SCORING_MAX_MEDALS;
}

// Whole seconds of the mission so far, never negative.
static int scoring_mission_seconds()
{
    // Acceptance and back-out both call this, so flight_time is restored exactly only if
    // mission_time has not moved in between.
    return mission_time > 0 ? (int)f2i(mission_time) : 0;
}

// Rank and badge are decided first, from the old totals plus the mission part; only then are the
// counters folded in. Folding earlier would count the mission's score and kills twice in those
// decisions.
void scoring_accept_record(scoring_record *stats)
{
    if (!stats) {
        return;
    }
    if (scoring_medal_valid(stats->mission_medal)) {
        stats->medal_counts[stats->mission_medal]++;
    }
    if (scoring_is_training()) {
        return;
    }

    // Promotion: by the mission's grant, else by points.
    int new_rank = -1;
    const int last = rank_last();
    if (Player && (Player->flags & PLAYER_FLAG_PROMOTED)) {
        const int next = stats->rank + 1;
        if (next >= 0 && next <= last) {
            const int needed = Ranks[next].points;
            if (stats->score + stats->mission_score < needed) {
                // A granted promotion lifts the mission score just enough to reach the threshold.
                // With 900 points, 50 from the mission and 1000 needed, the mission score becomes
                // 100. Changing the mission part, not the total, lets the back-out subtract the
                // same amount.
                stats->mission_score = needed - stats->score;
            }
            new_rank = next;
        }
    } else {
        const int total = stats->score + stats->mission_score;
        // The search starts above the current rank, so a negative mission score never demotes.
        // With rank 2, a total of 5200 and thresholds of 3000, 5000 and 9000 for ranks 3 to 5, the
        // pilot goes straight to rank 4.
        for (int r = stats->rank + 1; r <= last; r++) {
            if (r >= 0 && total >= Ranks[r].points) {
                new_rank = r;
            }
        }
    }
    if (new_rank >= 0) {
        // A promotion by points may pass several ranks: a back-out returns
        // to this one, not to one below the new rank.
        stats->mission_prior_rank = stats->rank;
        stats->rank = new_rank;
        stats->mission_promotion = new_rank;
    }

    // Badge: the highest kill requirement the fighter and bomber kills meet.
    int total_kills = 0;
    for (int i = 0; i < Num_ship_classes && i < SCORING_MAX_SHIP_CLASSES; i++) {
        if (Ship_classes[i].flags & (SCF_FIGHTER | SCF_BOMBER)) {
            total_kills += stats->mission_valid_kills[i] + stats->kills[i];
        }
    }
    int badge = -1;
    for (int i = 0; i < Num_medals && i < SCORING_MAX_MEDALS; i++) {
        const int need = Medals[i].badge_kills;
        // Plain medals have a requirement of 0 and are passed over. With badges at 25, 100 and 250
        // kills, a total of 120 picks the one at 100.
        if (need > 0 && need <= total_kills && (badge < 0 || need > Medals[badge].badge_kills)) {
            badge = i;
        }
    }
    // mission_badge is set only when the badge is new. The back-out can therefore reset its count
    // to 0 without taking away a badge earned in an earlier mission.
    if (badge >= 0 && stats->medal_counts[badge] < 1) {
        stats->medal_counts[badge] = 1;
        stats->mission_badge = badge;
    }

    stats->kill_count += stats->mission_kill_count;
    stats->kill_count_valid += stats->mission_kill_count_valid;
    stats->score += stats->mission_score;
    stats->assists += stats->mission_assists;
    stats->primary_shots_fired += stats->mission_primary_shots_fired;
    stats->secondary_shots_fired += stats->mission_secondary_shots_fired;
    stats->primary_shots_hit += stats->mission_primary_shots_hit;
    stats->secondary_shots_hit += stats->mission_secondary_shots_hit;
    stats->primary_friendly_hits += stats->mission_primary_friendly_hits;
    stats->secondary_friendly_hits += stats->mission_secondary_friendly_hits;
    stats->friendly_kills += stats->mission_friendly_kills;
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        stats->kills[i] += stats->mission_valid_kills[i];
    }

    stats->flight_time += scoring_mission_seconds();
    // One earlier date is kept, so a single acceptance can be undone. A second one would overwrite
    // last_backup.
    stats->last_backup = stats->last_flown;
    stats->last_flown = (int32_t)std::time(nullptr);
    stats->missions_flown++;
}

void scoring_backout_accept(scoring_record *stats)
{
    if (!stats) {
        return;
    }
    if (scoring_medal_valid(stats->mission_badge)) {
        stats->medal_counts[stats->mission_badge] = 0;
    }
    // The medal is counted before the training check on acceptance, so it
    // is taken back before it here.
    if (scoring_medal_valid(stats->mission_medal)) {
        stats->medal_counts[stats->mission_medal]--;
    }
    if (scoring_is_training()) {
        return;
    }

    // These lines mirror the sums in scoring_accept_record and need the mission part unchanged
    // since then. A counter added to one function has to be added to the other.
    stats->kill_count -= stats->mission_kill_count;
    stats->kill_count_valid -= stats->mission_kill_count_valid;
    stats->score -= stats->mission_score;
    stats->assists -= stats->mission_assists;
    stats->primary_shots_fired -= stats->mission_primary_shots_fired;
    stats->secondary_shots_fired -= stats->mission_secondary_shots_fired;
    stats->primary_shots_hit -= stats->mission_primary_shots_hit;
    stats->secondary_shots_hit -= stats->mission_secondary_shots_hit;
    stats->primary_friendly_hits -= stats->mission_primary_friendly_hits;
    stats->secondary_friendly_hits -= stats->mission_secondary_friendly_hits;
    stats->friendly_kills -= stats->mission_friendly_kills;
    for (int i = 0; i < SCORING_MAX_SHIP_CLASSES; i++) {
        // Exact whole-number subtraction: it gives back what the acceptance
        // added, also where a count no longer fits the pilot file's 16 bits.
        stats->kills[i] -= stats->mission_valid_kills[i];
    }
    // mission_prior_rank has a meaning only when a promotion was recorded; otherwise the rank
    // stays as it is.
    if (stats->mission_promotion != -1) {
        stats->rank = stats->mission_prior_rank;
    }

    stats->flight_time -= scoring_mission_seconds();
    stats->last_flown = stats->last_backup;
    stats->missions_flown--;
}

void scoring_accept_mission_stats(int accept)
{
    if (!Player) {
        return;
    }
    // This runs before accept is looked at, and only for the local player; the record function
    // itself stops after the medal.
    if (scoring_is_training()) {
        scoring_accept_record(&Player->stats);
        return;
    }
    if (!accept) {
        return;
    }
    if (!game_is_multiplayer()) {
        scoring_accept_record(&Player->stats);
    } else {
        for (net_player &np : net_players) {
            // A server that is not also the host is passed over, even when it has a pilot record.
            const bool standalone = (np.flags & NPF_SERVER) && !(np.flags & NPF_HOST);
            if ((np.flags & NPF_CONNECTED) && !standalone && np.pilot) {
                scoring_accept_record(&np.pilot->stats);
            }
        }
    }

    // Rank and badge are awarded first and then withdrawn from the local pilot, while the counters
    // and the medal stay. Setting the two mission fields to -1 keeps a later
    // scoring_backout_accept from undoing them again.
    const bool outside_campaign = game_is_normal() && !game_is_campaign_mode();
    if ((Mission_info.flags & MISSION_FLAG_NO_PROMOTION) || outside_campaign) {
        scoring_record &st = Player->stats;
        if (st.mission_promotion != -1) {
            st.rank = st.mission_prior_rank;
            st.mission_promotion = -1;
        }
        if (st.mission_badge != -1) {
            if (scoring_medal_valid(st.mission_badge)) {
                st.medal_counts[st.mission_badge] = 0;
            }
            st.mission_badge = -1;
        }
    }
}
