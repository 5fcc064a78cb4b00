// Mission-language operators: mission end, campaign, reward and tech-room
// actions. Most of them change the pilot's career only in campaign play, so a
// mission played on its own from the simulator leaves the pilot untouched.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "localization/localize.h"
#include "menuui/techmenu.h"
#include "mission/missioncampaign.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "missionui/redalert.h"
#include "network/multi.h"
#include "network/multimsgs.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "stats/medals.h"
#include "supernova/supernova.h"
#include "weapon/weapon.h"

#include <strings.h>

// Carries out mission scripts' requests to end missions, steer the campaign and reward the pilot,
// mostly by posting a game event or setting a flag that other code acts on later. Handlers check
// the game mode first where a change must not reach the pilot outside a campaign, then look names
// up, and only then write. Some handlers serve several operators and tell them apart by op_value,
// so the table rows and the tests on op_value have to agree. Each handler returns 1, also when it
// refused the request. Argument chains end at -1, which next_arg passes through unchanged.
static int next_arg(int node)
{
    return node >= 0 ? Sexp_nodes[node].rest : -1;
}

// Picks one end event for this machine and, on a multiplayer server, tells the others as well. The
// standalone test comes first, so a standalone server goes to its postgame state even in a
// dogfight mission.
static int sexp_op_end_mission(int, int, int)
{
    if (game_is_standalone()) {
        // A standalone server sits out the debriefing in its postgame
        // state; its main state would start a new game with nobody in it.
        gameseq_post_event(GS_EVENT_STANDALONE_POSTGAME);
    } else if (game_is_multiplayer() && (Mission_info.game_type & MISSION_TYPE_MULTI_DOGFIGHT)) {
        // Only a multiplayer mission with the dogfight bit gets this debriefing; the same mission
        // type outside multiplayer falls through to the ordinary one.
        gameseq_post_event(GS_EVENT_MULTI_DOGFIGHT_DEBRIEF);
    } else {
        gameseq_post_event(GS_EVENT_DEBRIEF);
    }
    // The server, which alone runs the script, takes the other players
    // along: a standalone server is no host.
    if (game_is_multiplayer() && multi_is_server()) {
        // This is separate from the choice above, so it runs for a standalone server and for a
        // playing host alike, but not for a client.
        send_force_end_mission();
    }
    return 1;
}

// Posts the forced variant of the warp-out event; the jump itself is not carried out here.
static int sexp_op_force_jump(int, int, int)
{
    gameseq_post_event(GS_EVENT_PLAYER_WARPOUT_START_FORCED);
    return 1;
}

// While a supernova runs the campaign ends once it has done its work.
static int sexp_op_end_campaign(int, int, int)
{
    // Exactly one of the two happens: the event is posted now, or the flag is left for the
    // supernova's end. Posting the event during a supernova would cut it short.
    if (supernova_get_state() == SUPERNOVA_NONE) {
        gameseq_post_event(GS_EVENT_EMD_CAMPAIGN);
    } else {
        Campaign_end_after_supernova = 1;
    }
    return 1;
}

// "next-mission": the named campaign mission comes next. A name that is
// missing or not in the campaign is a broken campaign file: it is reported
// and the next mission stays as it was, so the campaign still goes on.
static int sexp_op_next_mission(int node, int, int)
{
    const char *name = sexp_node_text(node);
    // A missing argument and an empty name are treated alike, before the name reaches strcasecmp,
    // which must not be given null.
    if (!name || !name[0]) {
        Warning("Mission name is NULL in campaign file for next-mission command!");
        return 1;
    }
    // The loop is held by the campaign's own count and by the array size, so a count larger than
    // the array cannot lead past its end. Entries without a name are skipped, case is ignored, and
    // the first match wins.
    for (int i = 0; i < Campaign.num_missions && i < MAX_CAMPAIGN_MISSIONS; i++) {
        if (Campaign.missions[i].name && !strcasecmp(Campaign.missions[i].name, name)) {
            // The position in the mission list is stored, not the name: if the third entry
            // matches, next_mission becomes 2.
            Campaign.next_mission = i;
            return 1;
        }
    }
    Warning("Mission name %s not found in campaign file for next-mission command", name);
    return 1;
}

// Marks that no mission follows by storing -1, which cannot be a list position. Unlike
// end-campaign it posts no event, so the running mission goes on.
static int sexp_op_end_of_campaign(int, int, int)
{
    Campaign.next_mission = -1;
    return 1;
}

// Only marks the player as promoted; the rank is not changed here. Running it twice has the same
// effect as running it once, because the flag is set with OR.
static int sexp_op_grant_promotion(int, int, int)
{
    if (game_is_normal() && game_is_campaign_mode() && Player) {
        Player->flags |= PLAYER_FLAG_PROMOTED;
    }
    return 1;
}

// Records a medal for this mission in the local player's stats and, in multiplayer, in those of
// every connected pilot. There is one mission_medal field per player, so a second grant in the
// same mission replaces the first.
static int sexp_op_grant_medal(int node, int, int)
{
    // Turns away only a normal game outside a campaign. A multiplayer game passes without being a
    // campaign, which is why this test differs from the one for promotions.
    if (game_is_normal() && !game_is_campaign_mode()) {
        return 1;
    }
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    const int medal = medals_lookup(name);
    // An unknown medal name leaves an earlier grant in place instead of overwriting it with a
    // negative index.
    if (medal < 0) {
        return 1;
    }
    if (Player) {
        Player->stats.mission_medal = medal;
    }
    if (game_is_multiplayer()) {
        for (net_player &np : net_players) {
            // A slot in net_players may be unused or have no pilot record yet, so both are tested
            // before the pilot is followed.
            if ((np.flags & NPF_CONNECTED) && np.pilot) {
                np.pilot->stats.mission_medal = medal;
            }
        }
    }
    return 1;
}

// "allow-ship" and "allow-weapon": grants for the running campaign mission.
static int sexp_op_allow_class(int node, int, int op_value)
{
    // Outside campaign mode there is no campaign record to grant to, so the name is not even
    // looked up.
    if (!game_is_campaign_mode()) {
        return 1;
    }
    const char *name = sexp_node_text(node);
    if (!name) {
        return 1;
    }
    if (op_value == OP_ALLOW_SHIP) {
        const int cls = ship_class_lookup_by_name(name);
        if (cls >= 0) {
            // The first argument tells the kind of class: 1 for ships here, 2 for weapons below.
            // The index means nothing without it, since ship and weapon classes are numbered
            // separately.
            mission_campaign_allow_class(1, cls);
        }
    } else {
        const int cls = weapon_class_lookup_by_name(name);
        if (cls >= 0) {
            mission_campaign_allow_class(2, cls);
        }
    }
    return 1;
}

// "tech-add-ships", "tech-add-weapons", "tech-add-intel": every named entry
// shows in the tech room from now on. A name that matches nothing is a
// mission fault: reported and passed over, the other names still count.
static int sexp_op_tech_add(int node, int, int op_value)
{
    if (!game_is_campaign_mode()) {
        return 1;
    }
    // The walk covers the whole chain. A continue still moves to the next argument through the
    // loop header, so one bad name cannot stop the walk or repeat forever.
    for (int n = node; n >= 0; n = next_arg(n)) {
        const char *name = sexp_node_text(n);
        if (!name) {
            continue;
        }
        if (op_value == OP_TECH_ADD_SHIPS) {
            const int cls = ship_class_lookup_by_name(name);
            if (cls < 0) {
                Warning("Ship class \"%s\" invalid", name);
                continue;
            }
            // The bit is added to the class record shared by the whole game. Naming a class twice
            // or adding one that already shows changes nothing more.
            Ship_classes[cls].flags |= SCF_IN_TECH_DATABASE;
        } else if (op_value == OP_TECH_ADD_WEAPONS) {
            const int cls = weapon_class_lookup_by_name(name);
            if (cls < 0) {
                Warning("Weapon class \"%s\" invalid", name);
                continue;
            }
            Weapon_classes[cls].flags |= WCF_IN_TECH_DATABASE;
        } else {
            // Any operator other than the ship and weapon ones is taken as intel, so a new
            // operator given this handler would need its own branch.
            const int entry = techroom_intel_find(name);
            // The index is checked at both ends because it is used directly to write into the
            // entries array.
            if (entry < 0 || entry >= Techroom_intel_count) {
                Warning("Intel name \"%s\" invalid", name);
                continue;
            }
            Techroom_intel_entries[entry].flags |= IIF_IN_TECH_DATABASE;
        }
    }
    return 1;
}

// Undoes additions by restoring the default flags, again only in campaign mode so that a single
// mission cannot change the tech room.
static int sexp_op_tech_reset_to_default(int, int, int)
{
    if (game_is_campaign_mode()) {
        techroom_restore_default_flags();
    }
    return 1;
}

// The player tokens first, then the mission variables; both replacements
// keep the text inside the record's buffer.
static int sexp_op_set_death_message(int node, int, int)
{
    // The message is stored in the player record and edited there, so nothing can be done without
    // one.
    if (!Player) {
        return 1;
    }
    const char *text = sexp_node_text(node);
    char *msg = Player->death_message;
    // The size is that of the whole buffer, since death_message is an array in the record. Were it
    // changed to a pointer, sizeof would give the pointer's size and cut the text short.
    const int size = (int)sizeof(Player->death_message);
    // A missing text clears the message instead of keeping the previous one.
    engine_strlcpy(msg, text ? text : "", (size_t)size);
    // The limit passed is one less than the buffer, which leaves room for the terminator written
    // on the next line. Text that the variable step inserts later does not go through this token
    // step.
    lcl_replace_stuff(msg, size - 1);
    msg[size - 1] = '\0';
    sexp_replace_variables_in_text(msg, size);
    // The terminator is written after each replacement, so the last byte is zero whatever the
    // replacement wrote there.
    msg[size - 1] = '\0';
    return 1;
}

// The argument is evaluated as a number, so it may be a formula as well as a plain count of
// seconds.
static int sexp_op_supernova_start(int node, int, int)
{
    supernova_start(sexp_eval_num(node));
    return 1;
}

// One handler sets and clears the same global: op_value gives 1 for scramble-messages and 0 for
// unscramble-messages. The calls are not counted, so one unscramble ends any number of scrambles.
static int sexp_op_scramble_messages(int, int, int op_value)
{
    Messages_scrambled = op_value == OP_SCRAMBLE_MESSAGES ? 1 : 0;
    return 1;
}

static int sexp_op_red_alert(int, int, int)
{
    red_alert_start_mission();
    return 1;
}

// Operators that share a handler have one row each. The code in the row must match what the
// handler compares with op_value, or the request would take the wrong branch.
static const sexp_body_row Sexp_campaign_action_bodies[] = {
    {OP_END_MISSION, sexp_op_end_mission},
    {OP_FORCE_JUMP, sexp_op_force_jump},
    {OP_END_CAMPAIGN, sexp_op_end_campaign},
    {OP_RED_ALERT, sexp_op_red_alert},
    {OP_NEXT_MISSION, sexp_op_next_mission},
    {OP_END_OF_CAMPAIGN, sexp_op_end_of_campaign},
    {OP_GRANT_PROMOTION, sexp_op_grant_promotion},
    {OP_GRANT_MEDAL, sexp_op_grant_medal},
    {OP_ALLOW_SHIP, sexp_op_allow_class},
    {OP_ALLOW_WEAPON, sexp_op_allow_class},
    {OP_TECH_ADD_SHIPS, sexp_op_tech_add},
    {OP_TECH_ADD_WEAPONS, sexp_op_tech_add},
    {OP_TECH_ADD_INTEL, sexp_op_tech_add},
    {OP_TECH_RESET_TO_DEFAULT, sexp_op_tech_reset_to_default},
    {OP_SET_DEATH_MESSAGE, sexp_op_set_death_message},
    {OP_SUPERNOVA_START, sexp_op_supernova_start},
    {OP_SCRAMBLE_MESSAGES, sexp_op_scramble_messages},
    {OP_UNSCRAMBLE_MESSAGES, sexp_op_scramble_messages},
};

// Texts are matched to operators by code, so the order here need not follow the table of handlers.
static const sexp_help_text Sexp_campaign_action_help[] = {
    {OP_END_MISSION,
     "end-mission\r\n\tEnds the mission and goes to the debriefing. In a multiplayer game the host ends it "
     "for every player.\r\n\r\nTakes no arguments."},
    {OP_FORCE_JUMP,
     "force-jump\r\n\tThe player's ship jumps out at once, whatever its subspace drive says.\r\n\r\n"
     "Takes no arguments."},
    {OP_END_CAMPAIGN,
     "end-campaign\r\n\tEnds the campaign. During a supernova the campaign ends once the supernova has "
     "run its course.\r\n\r\nTakes no arguments."},
    {OP_RED_ALERT,
     "red-alert\r\n\tStarts a red alert: the next mission follows at once with the player's ship as it is "
     "now.\r\n\r\nTakes no arguments."},
    {OP_NEXT_MISSION,
     "next-mission\r\n\tFor campaign branches: the named mission of the campaign comes next. A name the "
     "campaign does not hold changes nothing.\r\n\r\nTakes 1 argument...\r\n\t1:\tFile name of the mission."},
    {OP_GRANT_PROMOTION,
     "grant-promotion\r\n\tGives the player a promotion at the end of the mission (single-player campaigns "
     "only).\r\n\r\nTakes no arguments."},
    {OP_GRANT_MEDAL,
     "grant-medal\r\n\tGives the player a medal at the end of the mission (in campaigns and multiplayer "
     "games; every player of a multiplayer game).\r\n\r\nTakes 1 argument...\r\n\t1:\tName of the medal."},
    {OP_ALLOW_SHIP,
     "allow-ship\r\n\tThe ship class may be chosen from now on in this campaign.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the ship class."},
    {OP_ALLOW_WEAPON,
     "allow-weapon\r\n\tThe weapon class may be chosen from now on in this campaign.\r\n\r\n"
     "Takes 1 argument...\r\n\t1:\tName of the weapon class."},
    {OP_TECH_ADD_SHIPS,
     "tech-add-ships\r\n\tThe ship classes show in the tech room from now on (campaigns only).\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tNames of ship classes."},
    {OP_TECH_ADD_WEAPONS,
     "tech-add-weapons\r\n\tThe weapon classes show in the tech room from now on (campaigns only).\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tNames of weapon classes."},
    {OP_TECH_ADD_INTEL,
     "tech-add-intel\r\n\tThe intelligence entries show in the tech room from now on (campaigns only).\r\n\r\n"
     "Takes 1 or more arguments...\r\n\tAll:\tNames of intelligence entries."},
    {OP_TECH_RESET_TO_DEFAULT,
     "tech-reset-to-default\r\n\tThe tech room shows what it shows at the start of a campaign again "
     "(campaigns only).\r\n\r\nTakes no arguments."},
    {OP_SET_DEATH_MESSAGE,
     "set-death-message\r\n\tThe text shown when the player dies. $callsign, $rank, $quote, $semicolon and "
     "$ followed by a variable name are replaced.\r\n\r\nTakes 1 argument...\r\n\t1:\tThe text."},
    {OP_SUPERNOVA_START,
     "supernova-start\r\n\tStarts the supernova.\r\n\r\nTakes 1 argument...\r\n"
     "\t1:\tSeconds until the shock wave arrives."},
    {OP_SCRAMBLE_MESSAGES,
     "scramble-messages\r\n\tIncoming messages are shown and heard as if communications were damaged."
     "\r\n\r\nTakes no arguments."},
    {OP_UNSCRAMBLE_MESSAGES,
     "unscramble-messages\r\n\tIncoming messages come through clearly again.\r\n\r\nTakes no arguments."},
};

// Passes both tables on with counts worked out from their sizes. The tables are static, so their
// rows remain valid after this function returns.
void sexp_family_campaign_actions_register()
{
    sexp_register_operator_bodies(Sexp_campaign_action_bodies,
                                  (int)(sizeof(Sexp_campaign_action_bodies) / sizeof(Sexp_campaign_action_bodies[0])));
    sexp_register_help_texts(Sexp_campaign_action_help,
                             (int)(sizeof(Sexp_campaign_action_help) / sizeof(Sexp_campaign_action_help[0])));
}
