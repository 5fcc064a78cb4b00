// Our multiplayer missions and campaign on the built data set: each mission
// played headless by the mission runner with its header (game type, flags,
// player and respawn counts), its player-start wings, teams and priority
// ship as written; the cooperative missions end by their own events, the
// dogfight by its kill limit; the header readers of the create game lists
// see the multiplayer files and leave the single-player ones out; the
// campaign reads as a cooperative campaign of the two convoy missions.
#include "support/mission_runner.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/test_util.h"

#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionmessage.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

struct wing_case {
    const char *name;
    std::vector<const char *> ships;
    bool player_start;
};

struct mp_mission {
    const char *file;
    const char *title;
    int game_type;
    int flags;
    int players;
    int respawns;
    int teams;
    std::vector<wing_case> wings;
    const char *priority_ship;  // the one ship with a respawn priority, or null
};

const std::vector<const char *> Alpha = {"Alpha 1", "Alpha 2", "Alpha 3", "Alpha 4"};

const mp_mission Mp_missions[] = {
    {"mp-convoy.cv2",
     "Convoy Watch",
     MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_COOP,
     0,
     4,
     3,
     1,
     {{"Alpha", Alpha, true},
      {"Delta", {"Delta 1", "Delta 2"}, false},
      {"Raider", {"Raider A", "Raider B", "Raider C"}, false},
      {"Bomber", {"Bomber A", "Bomber B"}, false}},
     "Warden"},
    {"mp-convoy2.cv2",
     "Convoy Return",
     MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_COOP,
     0,
     4,
     2,
     1,
     {{"Alpha", Alpha, true}, {"Delta", {"Delta 1", "Delta 2"}, false}, {"Raider", {"Raider A", "Raider B"}, false}},
     "Warden"},
    {"mp-border.cv2",
     "Border Clash",
     MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_TEAMS,
     0,
     8,
     3,
     2,
     {{"Alpha", Alpha, true}, {"Zeta", {"Zeta 1", "Zeta 2", "Zeta 3", "Zeta 4"}, true}},
     nullptr},
    {"mp-melee.cv2",
     "Open Melee",
     MISSION_TYPE_MULTI | MISSION_TYPE_MULTI_DOGFIGHT,
     0,
     8,
     5,
     1,
     {{"Alpha", Alpha, true}, {"Beta", {"Beta 1", "Beta 2", "Beta 3", "Beta 4"}, true}},
     nullptr},
};

const parse_object *parse_object_named(const char *name)
{
    for (int i = 0; i < Num_parse_objects; i++) {
        if (!strcmp(Parse_objects[i].name, name)) {
            return &Parse_objects[i];
        }
    }
    return nullptr;
}

bool posted(const MissionRunner &runner, int event)
{
    const std::vector<int> events = runner.posted_events();
    return std::find(events.begin(), events.end(), event) != events.end();
}

class MultiMission : public ::testing::TestWithParam<mp_mission> {
protected:
    void start(const char *file)
    {
        runner.use_bundled_data();
        ASSERT_TRUE(runner.start(file)) << runner.report_text();
        std::string warnings;
        for (const std::string &w : runner.load_warnings()) {
            warnings += w + "|";
        }
        EXPECT_EQ(warnings, "") << file;
    }

    MissionRunner runner;
};

// The header as written, the wings with their ships, the player starts,
// one briefing, debriefing and ship pool per team, and the priority ship.
TEST_P(MultiMission, LoadsWithItsHeaderWingsAndTeamsAsWritten)
{
    const mp_mission &m = GetParam();
    start(m.file);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_STREQ(Mission_info.name, m.title);
    EXPECT_EQ(Mission_info.game_type, m.game_type);
    EXPECT_EQ(Mission_info.flags, m.flags);
    EXPECT_EQ(Mission_info.player_count, m.players);
    EXPECT_EQ(Mission_info.respawn_count, m.respawns);
    EXPECT_EQ(Num_teams, m.teams);
    EXPECT_STREQ(Starting_wing_names[0], "Alpha");
    for (int t = 0; t < m.teams; t++) {
        EXPECT_GE(Briefings[t].num_stages, 1) << "team " << t;
        EXPECT_GE(Debriefings[t].num_stages, 1) << "team " << t;
        EXPECT_GE(Team_pools[t].ship_choice_count, 1) << "team " << t;
    }
    EXPECT_GE(Num_goals, 1);

    int player_starts = 0;
    for (int i = 0; i < Num_parse_objects; i++) {
        if (Parse_objects[i].flags & P_SF_PLAYER_START_VALID) {
            player_starts++;
        }
    }
    int wing_starts = 0;
    for (const wing_case &w : m.wings) {
        const int wingnum = wing_lookup_by_name(w.name, 1);
        ASSERT_GE(wingnum, 0) << w.name;
        EXPECT_EQ(Wings[wingnum].waves >= 1, true) << w.name;
        EXPECT_EQ(Wings[wingnum].ships_per_wave, (int)w.ships.size()) << w.name;
        for (const char *s : w.ships) {
            const parse_object *p = parse_object_named(s);
            ASSERT_NE(p, nullptr) << s;
            EXPECT_EQ(p->wing, wingnum) << s;
            EXPECT_EQ((p->flags & P_SF_PLAYER_START_VALID) != 0, w.player_start) << s;
            wing_starts += w.player_start ? 1 : 0;
            if (w.player_start) {
                // Player ships fly the classes the pilots may choose.
                const int cls = p->ship_class;
                ASSERT_GE(cls, 0) << s;
                EXPECT_NE(Ship_classes[cls].flags & SCF_PLAYER_SHIP, 0) << s;
                // A player wing comes in one wave: more would end a netgame.
                EXPECT_EQ(Wings[wingnum].waves, 1) << w.name;
            }
        }
    }
    EXPECT_EQ(player_starts, wing_starts);
    EXPECT_EQ(player_starts, m.players);
    // The player of a single-player run flies the first start.
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_STREQ(Player_ship->ship_name, "Alpha 1");

    for (int i = 0; i < Num_parse_objects; i++) {
        const parse_object &p = Parse_objects[i];
        if (m.priority_ship && !strcmp(p.name, m.priority_ship)) {
            EXPECT_GT(p.respawn_priority, 0) << p.name;
            EXPECT_GE(runner.ship_objnum(p.name), 0) << p.name << " is there from the start";
        } else {
            EXPECT_EQ(p.respawn_priority, 0) << p.name;
        }
    }
}

// The header readers the create game lists use give the type, the title and
// the player count without loading the mission.
TEST_P(MultiMission, HeaderReadersOfTheGameListsSeeIt)
{
    const mp_mission &m = GetParam();
    start(m.file);
    if (HasFatalFailure()) {
        return;
    }
    char name[NAME_LENGTH] = "";
    EXPECT_EQ(mission_get_multi_game_type(m.file, name), m.game_type);
    EXPECT_STREQ(name, m.title);
    EXPECT_EQ(mission_get_num_players(m.file), m.players);
    EXPECT_EQ(Mission_info.respawn_count, m.respawns);
}

INSTANTIATE_TEST_SUITE_P(Bundled, MultiMission, ::testing::ValuesIn(Mp_missions),
                         [](const ::testing::TestParamInfo<mp_mission> &param_info) {
                             std::string name = param_info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---------------------------------------------------------------- cooperative

struct coop_end {
    const char *file;
    const char *last_message_event;  // Command's word shortly before the end
    const char *end_event;
    float end_time;
    bool as_server;  // played by the server of a cooperative game
};

class CoopEnd : public ::testing::TestWithParam<coop_end> {};

// Played to the end with nobody at the controls, alone or as the server of
// a cooperative game, the mission ends by its own event at its time: the
// debriefing is asked for once the event is true, and not before.
TEST_P(CoopEnd, EndsByItsOwnEvent)
{
    const coop_end &c = GetParam();
    testutil::SavedNetState saved;
    std::unique_ptr<testutil::NetRole> role;
    if (c.as_server) {
        role = std::make_unique<testutil::NetRole>(testutil::NetRole::SERVER);
        netgame.type_flags = NG_TYPE_COOP;
    }
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(c.as_server);
    ASSERT_TRUE(runner.start(c.file)) << runner.report_text();
    runner.run_until([&] { return posted(runner, GS_EVENT_DEBRIEF); }, c.end_time + 10.0f);

    ASSERT_TRUE(posted(runner, GS_EVENT_DEBRIEF)) << runner.report_text();
    EXPECT_NEAR(runner.time(), c.end_time, 0.5f);
    const mission_event *end = MissionRunner::event(c.end_event);
    ASSERT_NE(end, nullptr);
    EXPECT_NE(end->result, 0);
    const mission_event *word = MissionRunner::event(c.last_message_event);
    ASSERT_NE(word, nullptr);
    EXPECT_NE(word->result, 0);
    // Every goal is decided by then.
    for (int i = 0; i < Num_goals; i++) {
        EXPECT_NE(Mission_goals[i].status, GOAL_INCOMPLETE) << Mission_goals[i].name;
    }
    // Nothing asked for the debriefing before the end event.
    for (const missionrunner::report_line &l : runner.lines("game event " + std::to_string(GS_EVENT_DEBRIEF))) {
        EXPECT_GE(l.time, c.end_time - 0.1f) << l.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, CoopEnd,
                         ::testing::Values(coop_end{"mp-convoy.cv2", "Watch relieved", "Watch over", 180.0f, false},
                                           coop_end{"mp-convoy2.cv2", "Convoy home", "Run over", 150.0f, false},
                                           coop_end{"mp-convoy.cv2", "Watch relieved", "Watch over", 180.0f, true},
                                           coop_end{"mp-convoy2.cv2", "Convoy home", "Run over", 150.0f, true}),
                         [](const ::testing::TestParamInfo<coop_end> &param_info) {
                             std::string name = param_info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name + (param_info.param.as_server ? "_server" : "_alone");
                         });

// ---------------------------------------------------------------- dogfight

// Ten kills by one pilot end the melee; nine do not.
TEST(MultiMissionMelee, TheKillLimitEndsIt)
{
    MissionRunner runner;
    runner.use_bundled_data();
    ASSERT_TRUE(runner.start("mp-melee.cv2")) << runner.report_text();
    ASSERT_NE(Player, nullptr);
    Player->stats.mission_kill_count = 9;
    runner.step(60);
    EXPECT_FALSE(posted(runner, GS_EVENT_DEBRIEF));
    EXPECT_EQ(MissionRunner::event("Kill limit")->result, 0);

    Player->stats.mission_kill_count = 10;
    runner.step(30);
    EXPECT_TRUE(posted(runner, GS_EVENT_DEBRIEF)) << runner.report_text();
    EXPECT_NE(MissionRunner::event("Kill limit")->result, 0);
}

// In a dogfight a ship carries only what its class allows for dogfights:
// both classes of the melee take their default lasers and missiles, so
// that nobody is sent out unarmed.
TEST(MultiMissionMelee, BothShipClassesMayCarryTheirDefaultWeaponsInADogfight)
{
    MissionRunner runner;
    runner.use_bundled_data();
    ASSERT_TRUE(runner.start("mp-melee.cv2")) << runner.report_text();
    for (const char *name : {"Kestrel", "Heron"}) {
        SCOPED_TRACE(name);
        const int sc = ship_class_lookup_by_name(name);
        ASSERT_GE(sc, 0);
        const ship_class_info &sip = Ship_classes[sc];
        ASSERT_GT(sip.primary_bank_count, 0);
        ASSERT_GT(sip.secondary_bank_count, 0);
        EXPECT_TRUE(sip.allowed_weapons[sip.primary_bank_weapons[0]] & DOGFIGHT_WEAPON);
        EXPECT_TRUE(sip.allowed_weapons[sip.secondary_bank_weapons[0]] & DOGFIGHT_WEAPON);
    }
}

// ---------------------------------------------------------------- team game

// Each team has its own goals and events: two of each kind, one per team.
TEST(MultiMissionBorder, GoalsAndEventsBelongToTheirTeams)
{
    MissionRunner runner;
    runner.use_bundled_data();
    ASSERT_TRUE(runner.start("mp-border.cv2")) << runner.report_text();
    EXPECT_STREQ(Tvt_wing_names[0], "Alpha");
    EXPECT_STREQ(Tvt_wing_names[1], "Zeta");
    struct named_team {
        const char *name;
        int team;
    };
    for (const named_team &g : {named_team{"Take Depot Zeta", 0}, named_team{"Hold Depot Alpha", 0},
                                named_team{"Take Depot Alpha", 1}, named_team{"Hold Depot Zeta", 1}}) {
        const mission_goal *goal = MissionRunner::goal(g.name);
        ASSERT_NE(goal, nullptr) << g.name;
        EXPECT_EQ(goal->team, g.team) << g.name;
    }
    for (const named_team &e : {named_team{"Alpha orders", 0}, named_team{"Zeta orders", 1},
                                named_team{"Depot Zeta down", 0}, named_team{"Depot Alpha down", 1},
                                named_team{"Border closed", -1}}) {
        const mission_event *event = MissionRunner::event(e.name);
        ASSERT_NE(event, nullptr) << e.name;
        EXPECT_EQ(event->team, e.team) << e.name;
    }
    // The two sides start on opposite teams.
    const parse_object *alpha = parse_object_named("Alpha 1");
    const parse_object *zeta = parse_object_named("Zeta 1");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(zeta, nullptr);
    EXPECT_NE(alpha->team, zeta->team);
}

// ---------------------------------------------------------------- the lists

// Of every mission file bundled, the multiplayer ones are exactly ours: the
// single-player and training files are left out of the multiplayer lists.
TEST(MultiMissionList, OnlyOurMultiplayerFilesAreMultiplayer)
{
    MissionRunner runner;
    runner.use_bundled_data();
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();
    char *names[200];
    const int count = cf_get_filelist(200, names, CF_TYPE_MISSIONS, "*.cv2", CF_SORT_NONE);
    ASSERT_GT(count, 0);
    std::vector<std::string> multi;
    std::vector<std::string> single;
    for (int i = 0; i < count; i++) {
        const std::string file = std::string(names[i]) + ".cv2";
        char title[NAME_LENGTH] = "";
        (mission_get_multi_game_type(file.c_str(), title) ? multi : single).push_back(names[i]);
        mem_free(names[i]);
    }
    std::sort(multi.begin(), multi.end());
    EXPECT_EQ(multi, (std::vector<std::string>{"mp-border", "mp-convoy", "mp-convoy2", "mp-melee"}));
    EXPECT_NE(std::find(single.begin(), single.end(), "sm-escort"), single.end());
    EXPECT_NE(std::find(single.begin(), single.end(), "tr-basics"), single.end());
}

// ---------------------------------------------------------------- campaign

// The cooperative campaign: its type, name and players from the header
// readers, its two missions in order, and the first mission leading to the
// second when played through the campaign.
TEST(MultiMissionCampaign, ReadsAsMultiCoopWithItsTwoMissions)
{
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_campaign("mp-convoy.cc2");
    ASSERT_TRUE(runner.start("mp-convoy.cv2")) << runner.report_text();

    char name[NAME_LENGTH] = "";
    int type = -5;
    int players = 0;
    char *desc = nullptr;
    ASSERT_EQ(mission_campaign_get_info("mp-convoy", name, &type, &players, &desc), 1);
    EXPECT_STREQ(name, "Convoy Duty");
    EXPECT_EQ(type, CAMPAIGN_TYPE_MULTI_COOP);
    EXPECT_EQ(players, 4);
    ASSERT_NE(desc, nullptr);
    EXPECT_NE(std::string(desc).find("four pilots"), std::string::npos) << desc;
    mem_free(desc);

    char type_name[NAME_LENGTH] = "";
    EXPECT_EQ(mission_campaign_get_type("mp-convoy.cc2", type_name), CAMPAIGN_TYPE_MULTI_COOP);
    EXPECT_STREQ(type_name, "Convoy Duty");

    char missions[MAX_CAMPAIGN_MISSIONS][32];
    int count = 0;
    ASSERT_EQ(mission_campaign_read_mission_list("mp-convoy.cc2", missions, &count), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(missions[0], "mp-convoy.cv2");
    EXPECT_STREQ(missions[1], "mp-convoy2.cv2");

    EXPECT_EQ(Campaign.type, CAMPAIGN_TYPE_MULTI_COOP);
    EXPECT_EQ(Campaign.num_players, 4);
    ASSERT_EQ(Campaign.num_missions, 2);
    runner.run_until([&] { return posted(runner, GS_EVENT_DEBRIEF); }, 190.0f);
    EXPECT_EQ(runner.finish_campaign_mission(false), "mp-convoy2.cv2");

    // The single-player campaign list leaves it out.
    campaign_list_build(0, 1, 0);
    for (int i = 0; i < Campaign_list_count; i++) {
        EXPECT_EQ(std::string(Campaign_list_files[i]).find("mp-"), std::string::npos) << Campaign_list_files[i];
    }
    campaign_list_free();
}

}  // namespace

// ---------------------------------------------------------------- as a server

namespace {

struct server_case {
    const char *file;
    uint netgame_type;
    std::vector<const char *> player_wings;  // the wings a player flies in
    const char *first_message;               // what Command says first, if anything
};

const server_case Server_cases[] = {
    {"mp-convoy.cv2", NG_TYPE_COOP, {"Alpha"}, "Watch Orders"},
    {"mp-convoy2.cv2", NG_TYPE_COOP, {"Alpha"}, "Homeward Orders"},
    {"mp-border.cv2", 0x2, {"Alpha", "Zeta"}, "Alpha Orders"},
    {"mp-melee.cv2", NG_TYPE_DOGFIGHT, {"Alpha", "Beta"}, nullptr},
};

// The server of a game of the mission's kind starts it: the player starts
// become ships a player can fly, the player wings are known, and what is
// particular to the kind of game holds (the teams' wings and messages of a
// team game, every pilot a traitor to all in a dogfight).
class MultiMissionServer : public ::testing::TestWithParam<server_case> {
protected:
    void start()
    {
        netgame.type_flags = GetParam().netgame_type;
        runner.use_bundled_data();
        runner.set_multiplayer(true);
        ASSERT_TRUE(runner.start(GetParam().file)) << runner.report_text();
        for (const std::string &w : runner.load_warnings()) {
            ADD_FAILURE() << w;
        }
    }
    static bool in_player_wing(const parse_object &p)
    {
        for (const char *w : GetParam().player_wings) {
            if (p.wing >= 0 && !strcmp(Wings[p.wing].name, w)) {
                return true;
            }
        }
        return false;
    }

    testutil::SavedNetState saved;
    testutil::NetRole role{testutil::NetRole::SERVER};
    MissionRunner runner;
};

TEST_P(MultiMissionServer, StartsInAGameOfItsKind)
{
    start();
    if (HasFatalFailure()) {
        return;
    }
    const server_case &c = GetParam();
    int flyable = 0;
    for (int i = 0; i < Num_parse_objects; i++) {
        const parse_object &p = Parse_objects[i];
        const bool player_start = (p.flags & P_SF_PLAYER_START_VALID) != 0;
        EXPECT_EQ(player_start, in_player_wing(p)) << p.name;
        if (!p.created_object) {
            continue;
        }
        const object *objp = p.created_object;
        const ship *shipp = &Ships[objp->instance];
        EXPECT_EQ((objp->flags & OBJ_FLAG_PLAYER_SHIP) != 0, player_start) << p.name;
        EXPECT_EQ((shipp->flags & SHIP_FROM_PLAYER_WING) != 0, player_start) << p.name;
        if (c.netgame_type & NG_TYPE_DOGFIGHT) {
            EXPECT_EQ(shipp->team == Iff_traitor, player_start) << p.name;
        }
        EXPECT_EQ(shipp->respawn_priority, p.respawn_priority) << p.name;
        flyable += player_start ? 1 : 0;
    }
    EXPECT_EQ(flyable, Mission_info.player_count);

    if (c.netgame_type & NG_TYPE_TEAM) {
        EXPECT_EQ(TVT_wings[0], wing_lookup_by_name("Alpha", 1));
        EXPECT_EQ(TVT_wings[1], wing_lookup_by_name("Zeta", 1));
        EXPECT_EQ(Starting_wings[1], TVT_wings[1]);
        // Each team hears its own orders.
        bool alpha = false;
        bool zeta = false;
        for (int i = 0; i < Num_messages; i++) {
            if (!strcmp(Messages[i].name, "Alpha Orders")) {
                alpha = true;
                EXPECT_EQ(Messages[i].multi_team, 0);
            } else if (!strcmp(Messages[i].name, "Zeta Orders")) {
                zeta = true;
                EXPECT_EQ(Messages[i].multi_team, 1);
            }
        }
        EXPECT_TRUE(alpha && zeta);
    } else {
        EXPECT_EQ(Starting_wings[0], wing_lookup_by_name("Alpha", 1));
    }

    // It plays on as the server's mission: Command speaks at three seconds;
    // in the team game the server's player (team 0, Alpha) hears only its
    // own team's orders.
    runner.step(120);
    if (c.first_message) {
        EXPECT_TRUE(runner.saw(std::string("message queued ") + c.first_message + " from Command"))
            << runner.report_text();
    }
    EXPECT_FALSE(runner.saw("message queued Zeta Orders from Command")) << runner.report_text();
    for (const std::string &w : runner.load_warnings()) {
        ADD_FAILURE() << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Bundled, MultiMissionServer, ::testing::ValuesIn(Server_cases),
                         [](const ::testing::TestParamInfo<server_case> &param_info) {
                             std::string name = param_info.param.file;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// In a dogfight the kill limit counts any pilot's kills: ten by the pilot
// of "Beta 3" end the melee for the dogfight's own debriefing.
TEST(MultiMissionMeleeServer, ThePilotOfAnyShipReachesTheKillLimit)
{
    testutil::SavedNetState saved;
    testutil::NetRole role(testutil::NetRole::SERVER);
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    MissionRunner runner;
    runner.use_bundled_data();
    runner.set_multiplayer(true);
    ASSERT_TRUE(runner.start("mp-melee.cv2")) << runner.report_text();
    const int objnum = runner.ship_objnum("Beta 3");
    ASSERT_GE(objnum, 0);
    player pilot{};
    net_players[1].flags = NPF_CONNECTED;
    net_players[1].pilot = &pilot;
    net_players[1].objnum = objnum;

    pilot.stats.mission_kill_count = 9;
    runner.step(30);
    EXPECT_EQ(MissionRunner::event("Kill limit")->result, 0);
    pilot.stats.mission_kill_count = 10;
    runner.step(30);
    EXPECT_NE(MissionRunner::event("Kill limit")->result, 0);
    EXPECT_TRUE(posted(runner, GS_EVENT_MULTI_DOGFIGHT_DEBRIEF)) << runner.report_text();
    EXPECT_FALSE(posted(runner, GS_EVENT_DEBRIEF));
}

}  // namespace
