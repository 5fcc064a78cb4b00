// Every bundled mission played headless by the mission runner on the built
// data set: no warning while it loads, no goal resolved in its first ten
// seconds, its goals reached by a scripted player who flies as a player
// would (and the branch-deciding ones lost by one who does nothing), and
// the features each mission is there to show created in play: the nebula
// and its storm, the asteroid field with its endangered rocks, the freed
// beams of two capital ships, flak, swarm, corkscrew and EMP weapons, the
// artillery strike called by a tag, the fighter-bay launch, the support
// ship, the nav points with the autopilot, the mission hotkeys and the
// supernova ending.
#include "support/mission_runner.h"
#include "support/sdl_input.h"
#include "support/test_util.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "ai/aisquadorders.h"
#include "asteroid/asteroid.h"
#include "autopilot/autopilot.h"
#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"
#include "gamesequence/gamesequence_internal.h"
#include "hud/hudtarget.h"
#include "io/timer.h"
#include "mission/missionbriefcommon.h"
#include "mission/missioncampaign.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionscreencommon_internal.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionweaponchoice.h"
#include "missionui/redalert.h"
#include "nebula/neb.h"
#include "nebula/neblightning.h"
#include "nebula/neblightning_internal.h"
#include "object/object.h"
#include "playerman/player.h"
#include "playerman/playercontrol.h"
#include "ship/ship.h"
#include "supernova/supernova.h"
#include "supernova/supernova_internal.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using missionrunner::MissionRunner;

int goal_status(const char *name)
{
    const mission_goal *g = MissionRunner::goal(name);
    return g ? g->status : -1;
}

bool event_true(const char *name)
{
    const mission_event *e = MissionRunner::event(name);
    return e && e->formula < 0 && e->result != 0;
}

const char *ship_name_of(const object *obj)
{
    const ship *shipp = obj ? ship_of_object(const_cast<object *>(obj)) : nullptr;
    return shipp ? shipp->ship_name : "";
}

// What a frame of play shows, added up over the flight: weapons by class
// and by the ship that fired them, beams by shooter (and whether they hit),
// ships blinded by an EMP, asteroids and the ones marked as endangering an
// escorted ship, lightning bolts.
struct play_record {
    std::set<int> weapon_sigs;
    std::map<std::string, int> weapons;              // class -> count
    std::map<std::string, std::set<std::string>> by; // class -> shooters
    std::map<std::string, int> beams;                // shooter -> frames firing
    std::set<std::string> beam_hits;                 // shooters whose beam hit
    std::set<std::string> emp_blinded;
    int most_asteroids = 0;
    int endangered_frames = 0;
    int bolt_frames = 0;

    void frame()
    {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            const object &o = obj_array[i];
            if (o.type == OBJ_WEAPON && o.instance >= 0 && o.instance < MAX_WEAPONS &&
                weapon_sigs.insert(o.signature).second) {
                const int wi = Weapons[o.instance].weapon_info_index;
                if (wi >= 0 && wi < Num_weapon_types) {
                    weapons[Weapon_classes[wi].name]++;
                    if (o.parent >= 0 && o.parent < MAX_OBJECTS) {
                        by[Weapon_classes[wi].name].insert(ship_name_of(&obj_array[o.parent]));
                    }
                }
            }
        }
        for (beam_instance *b = Beams_active.next; b && b != &Beams_active; b = b->next) {
            const std::string shooter = ship_name_of(b->shooter);
            beams[shooter]++;
            if (b->hit_count > 0) {
                beam_hits.insert(shooter);
            }
        }
        for (ship_obj *so = Ship_obj_list.next; so && so != &Ship_obj_list; so = so->next) {
            const ship *shipp = ship_of_object(&obj_array[so->objnum]);
            if (shipp && shipp->emp_intensity > 0.0f) {
                emp_blinded.insert(shipp->ship_name);
            }
        }
        int asteroids = 0;
        bool endangered = false;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_ASTEROID) {
                asteroids++;
                endangered |= asteroid_endangered_ship(&obj_array[i]) >= 0;
            }
        }
        most_asteroids = std::max(most_asteroids, asteroids);
        endangered_frames += endangered ? 1 : 0;
        for (const bolt &b : Bolts) {
            if (b.used) {
                bolt_frames++;
                break;
            }
        }
    }
    std::string summary() const
    {
        std::string out;
        for (const auto &w : by) {
            out += w.first + ":";
            for (const std::string &s : w.second) {
                out += " " + s;
            }
            out += "; ";
        }
        return out;
    }
    int fired(const char *cls) const
    {
        const auto it = weapons.find(cls);
        return it == weapons.end() ? 0 : it->second;
    }
};

class BundledFlight : public ::testing::Test {
protected:
    void TearDown() override { game_skill_level = saved_skill_; }

    // Starts the mission at the skill level with the player's ship flown
    // by the AI or holding; no warning may be given while it loads.
    void start(const char *mission, unsigned seed = 1, int skill = 2, bool player_ai = true)
    {
        game_skill_level = skill;
        runner->use_bundled_data();
        runner->set_player_ai(player_ai);
        ASSERT_TRUE(runner->start(mission, seed)) << runner->report_text();
        std::string warnings;
        for (const std::string &w : runner->load_warnings()) {
            warnings += w + "|";
        }
        EXPECT_EQ(warnings, "") << mission;
    }

    bool present(const char *name) const { return runner->ship_objnum(name) >= 0; }
    object *obj_of(const char *name) const
    {
        const int objnum = runner->ship_objnum(name);
        return objnum >= 0 ? &obj_array[objnum] : nullptr;
    }

    // Plays until the condition holds or the seconds pass, recording what
    // each frame shows; the condition's value at the end.
    bool play(const std::function<bool()> &until, float seconds, const std::function<void()> &each = nullptr)
    {
        runner->run_until(
            [&] {
                record.frame();
                if (each) {
                    each();
                }
                return until();
            },
            runner->time() + seconds);
        return until();
    }

    // Orders a wing of the player's as the comm menu does.
    static void order_wing(const char *wing, int order)
    {
        const int wingnum = wing_lookup_by_name(wing, 1);
        ASSERT_GE(wingnum, 0) << wing;
        squadmsg_order_wing(wingnum, order, 1, -1);
    }

    // No goal is complete or failed before ten seconds of flight.
    void expect_no_goal_in_first_ten_seconds()
    {
        for (const missionrunner::report_line &l : runner->lines("goal ")) {
            if (l.time < 10.0f) {
                EXPECT_NE(l.text.find(": incomplete"), std::string::npos) << l.text << " at " << l.time;
            }
        }
    }

    // Puts the player's ship at pos facing the named ship, its target.
    void face(const char *name, const vec3d &pos)
    {
        object *target = obj_of(name);
        ASSERT_NE(target, nullptr) << name;
        player_obj->pos = pos;
        vec3d to;
        vec3d_sub(&to, &target->pos, &pos);
        vec3d_normalize(&to);
        matrix_from_vectors(&player_obj->orient, &to, nullptr, nullptr);
        player_obj->phys_info.vel = vmd_zero_vector;
        player_obj->phys_info.desired_vel = vmd_zero_vector;
        ai_set_target(Player_ai, OBJ_INDEX(target));
        // The HUD keeps the distance to the target; the runner has no HUD.
        Player_ai->target_distance = vec3d_dist(&pos, &target->pos);
    }

    // The pilot flies to within 90 m of the drifter at cruising speed, holds
    // it dead ahead and keeps it targeted; the target monitor asks for the
    // cargo line every frame, which runs the scan. Whether it was scanned.
    bool approach_and_scan()
    {
        object *drifter = obj_of("Drifter");
        if (!drifter) {
            return false;
        }
        char line[256];
        return play([] { return goal_status("Scan the drifter") == GOAL_COMPLETE; }, 90.0f,
                    [&] {
                        vec3d to;
                        vec3d_sub(&to, &drifter->pos, &player_obj->pos);
                        const float left = vec3d_mag(&to) - 90.0f;
                        vec3d pos = player_obj->pos;
                        if (left > 0.0f) {
                            vec3d_scale_add(&pos, &player_obj->pos, &to, std::min(left, 70.0f / 30.0f) / (left + 90.0f));
                        }
                        face("Drifter", pos);
                        player_cargo_scan_text(1.0f / 30.0f, line);
                    });
    }

    // The pilot takes the controls, comes to 1200 m in front of the Anvil,
    // holds it in the reticle past the tag's lock time and fires the tag
    // from the second bank; true when the subspace strike's torpedoes came.
    bool tag_the_anvil()
    {
        object *anvil = obj_of("Anvil");
        if (!anvil) {
            return false;
        }
        runner->set_player_ai(false);
        vec3d in_front = anvil->pos;
        in_front.y += 150.0f;
        in_front.z -= 1200.0f;
        face("Anvil", in_front);
        runner->step(1);
        face("Anvil", in_front);
        Player_ship->weapons.current_secondary_bank = 1;
        Player_ship->weapons.next_secondary_fire_stamp[1] = timestamp(0);
        // Held in the reticle past its lock time, the tag is locked on, as
        // the HUD's missile lock would have it.
        Player_ai->target_locked = 1;
        if (!ship_fire_secondary_weapon(player_obj, 0)) {
            return false;
        }
        return play([&] { return record.fired("Strike Torpedo") > 0; }, 20.0f, [&] { face("Anvil", in_front); });
    }

    // A runner per mission: the campaign's chain plays one after another.
    void next_runner()
    {
        runner.reset();
        runner = std::make_unique<MissionRunner>();
        record = play_record();
    }

    std::unique_ptr<MissionRunner> runner = std::make_unique<MissionRunner>();
    play_record record;
    int saved_skill_ = game_skill_level;
};

// ---------------------------------------------------------------- all of them

const char *const Bundled_missions[] = {"nw-training.cv2", "nw-depot.cv2",  "nw-strike.cv2",  "nw-fallback.cv2",
                                        "nw-freighter.cv2", "nw-recall.cv2", "sm-patrol.cv2",  "sm-escort.cv2",
                                        "sm-picket.cv2",    "tr-basics.cv2", "mp-convoy.cv2",  "mp-convoy2.cv2",
                                        "mp-border.cv2",    "mp-melee.cv2"};

class EveryBundledMission : public BundledFlight, public ::testing::WithParamInterface<const char *> {};

// Loads without a warning, has a briefing, a debriefing and goals, and
// resolves none of them in its first ten seconds, whether the player flies
// or holds.
TEST_P(EveryBundledMission, LoadsCleanAndResolvesNothingInTheFirstTenSeconds)
{
    start(GetParam());
    EXPECT_GE(Briefings[0].num_stages, 1);
    EXPECT_GE(Num_goals, 1);
    if (!(Mission_info.game_type & MISSION_TYPE_TRAINING)) {
        EXPECT_GE(Debriefings[0].num_stages, 1);
    }
    play([] { return false; }, 10.0f);
    expect_no_goal_in_first_ten_seconds();
    for (int i = 0; i < Num_goals; i++) {
        EXPECT_EQ(Mission_goals[i].status, GOAL_INCOMPLETE) << Mission_goals[i].name;
    }
}

// The loadout screens' set-up and commit arm the player's wings from the
// mission's pools, wings that arrive later included (their ships need the
// editor's "Pilot" block for their banks).
TEST_P(EveryBundledMission, ArmsItsWingsThroughTheLoadout)
{
    start(GetParam());
    if (HasFatalFailure()) {
        return;
    }
    auto clear = [] {
        // The weapons' animations the set-up loaded keep their files open
        // until released, as leaving the loadout screens does.
        wl_release_unopened();
        memset(Loadout_ship_pools, 0, sizeof(Loadout_ship_pools));
        memset(Loadout_weapon_pools, 0, sizeof(Loadout_weapon_pools));
        common_clear_team_pointers();
        Ship_select_num_wings = 0;
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
        Wl_inited = 0;
    };
    clear();
    ss_init_all();
    wl_common_init();
    gameseq_init();
    const int pending = gameseq_get_pending_event_count();
    loadout_commit();
    EXPECT_EQ(gameseq_get_pending_event_count(), pending + 1) << "the commit was refused";
    ASSERT_NE(Player_ship, nullptr);
    bool armed = false;
    for (int b = 0; b < Player_ship->weapons.num_primary_banks; b++) {
        armed |= Player_ship->weapons.primary_bank_weapons[b] >= 0;
    }
    EXPECT_TRUE(armed) << "the player flies with empty gun banks";
    clear();
}

INSTANTIATE_TEST_SUITE_P(Bundled, EveryBundledMission, ::testing::ValuesIn(Bundled_missions),
                         [](const ::testing::TestParamInfo<const char *> &param_info) {
                             std::string name = param_info.param;
                             name = name.substr(0, name.find('.'));
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// ---------------------------------------------------------------- The Depot

struct depot_case {
    int skill;
    unsigned seed;
};

class DepotHeld : public BundledFlight, public ::testing::WithParamInterface<depot_case> {};

// A flight that engages holds the depot: the player flies at the raiders
// and sends the wingmen after them when they arrive.
TEST_P(DepotHeld, ByAFlightThatEngages)
{
    start("nw-depot.cv2", GetParam().seed, GetParam().skill, true);
    ASSERT_TRUE(play([&] { return present("Raider A"); }, 60.0f)) << runner->report_text();
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    play([&] { return goal_status("Hold the depot") != GOAL_INCOMPLETE; }, 240.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Hold the depot"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_TRUE(present("Depot 1"));
}

// A player who does nothing loses it: the wingmen keep to their idle
// leader while the raiders and the bombers work on the depot.
TEST_P(DepotHeld, NotByAPlayerWhoDoesNothing)
{
    start("nw-depot.cv2", GetParam().seed, GetParam().skill, false);
    play([&] { return goal_status("Hold the depot") != GOAL_INCOMPLETE; }, 300.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Hold the depot"), GOAL_FAILED) << runner->report_text();
}

INSTANTIATE_TEST_SUITE_P(EasyAndMedium, DepotHeld,
                         ::testing::Values(depot_case{1, 1}, depot_case{1, 2}, depot_case{1, 3}, depot_case{1, 4},
                                           depot_case{2, 1}, depot_case{2, 2}, depot_case{2, 3}, depot_case{2, 15}));

// The raiders' wing answers the player's first mission hotkey once it is in.
TEST_F(BundledFlight, DepotRaidersAreOnTheFirstHotkey)
{
    start("nw-depot.cv2");
    ASSERT_TRUE(play([&] { return present("Raider A"); }, 60.0f)) << runner->report_text();
    runner->step(2);
    hud_target_hotkey_select(0);
    ASSERT_GE(Player_ai->target_obj, 0);
    EXPECT_EQ(std::string(ship_name_of(&obj_array[Player_ai->target_obj])).rfind("Raider", 0), 0u)
        << ship_name_of(&obj_array[Player_ai->target_obj]);
}

// ---------------------------------------------------------------- training

// The pilot who follows the instructor's path passes the four markers in
// order and flies the circuit; one who holds at the start does not.
TEST_F(BundledFlight, TrainingCircuitFlownMarkerByMarker)
{
    start("nw-training.cv2");
    ASSERT_TRUE(present("Instructor") && present("Depot 1"));
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_WAYPOINTS_ONCE, 0, "Circuit", Player_ai);
    play([&] { return goal_status("Fly the circuit") != GOAL_INCOMPLETE; }, 300.0f);
    expect_no_goal_in_first_ten_seconds();
    ASSERT_EQ(goal_status("Fly the circuit"), GOAL_COMPLETE) << runner->report_text();
    float last = 0.0f;
    for (const char *marker : {"Marker 1", "Marker 2", "Marker 3", "Marker 4"}) {
        const mission_event *e = MissionRunner::event(marker);
        ASSERT_TRUE(e && e->formula < 0 && e->result) << marker;
        EXPECT_GT(f2fl(e->satisfied_time), last) << marker;
        last = f2fl(e->satisfied_time);
    }
    EXPECT_GT(last, 30.0f);
    ASSERT_TRUE(play([] { return event_true("Circuit flown"); }, 10.0f));
}

TEST_F(BundledFlight, TrainingCircuitNotFlownByAPilotWhoHolds)
{
    start("nw-training.cv2", 1, 2, false);
    play([] { return false; }, 120.0f);
    EXPECT_EQ(goal_status("Fly the circuit"), GOAL_INCOMPLETE);
    EXPECT_FALSE(event_true("Marker 1"));
}

// ---------------------------------------------------------------- drifter

// The drifter waits in a full nebula with a lightning storm; scanned, it
// gives up its cargo, the lurkers come out, and a flight that engages
// destroys them.
TEST_F(BundledFlight, DrifterInAStormyNebulaScannedAndItsWatchersMet)
{
    start("nw-freighter.cv2");
    EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_FULLNEB);
    EXPECT_STREQ(Neb2_texture_name, "neb_cloud01");
    EXPECT_NE(Neb2_poof_flags, 0);
    ASSERT_NE(Storm, nullptr);
    EXPECT_STREQ(Storm->name, "drizzle");

    object *drifter = obj_of("Drifter");
    ASSERT_NE(drifter, nullptr);
    EXPECT_FALSE(Ships[drifter->instance].flags & SHIP_CARGO_REVEALED);
    runner->set_player_ai(false);
    ASSERT_TRUE(approach_and_scan()) << runner->report_text();
    runner->set_player_ai(true);
    EXPECT_TRUE(Ships[drifter->instance].flags & SHIP_CARGO_REVEALED);
    ASSERT_TRUE(play([&] { return present("Lurker 1") && present("Lurker 2"); }, 20.0f)) << runner->report_text();
    EXPECT_STREQ(Storm->name, "tempest");
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    play([&] { return goal_status("Destroy the lurkers") != GOAL_INCOMPLETE; }, 240.0f);
    EXPECT_EQ(goal_status("Destroy the lurkers"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_GT(record.bolt_frames, 0) << "no lightning in the storm";
}

// ---------------------------------------------------------------- strike

// Two capital ships trade freed beams, the Anvil's flak, swarm and
// corkscrew turrets fire, Beta wing launches from the Warden's bay, the
// player's tag calls the torpedo strike, and the recall ends it as a red
// alert.
TEST_F(BundledFlight, StrikeCapitalBattleWithTheArtilleryCalledByATag)
{
    start("nw-strike.cv2");
    const int tag = weapon_class_lookup_by_name("Artillery Tag");
    ASSERT_GE(tag, 0);
    ASSERT_NE(Player_ship, nullptr);
    EXPECT_EQ(Player_ship->weapons.secondary_bank_weapons[1], tag);
    EXPECT_GT(Player_ship->weapons.secondary_bank_ammo[1], 0);

    ASSERT_TRUE(play([&] { return present("Beta 1"); }, 30.0f)) << runner->report_text();
    object *warden = obj_of("Warden");
    ASSERT_NE(warden, nullptr);
    EXPECT_LT(vec3d_dist(&obj_of("Beta 1")->pos, &warden->pos), 400.0f) << "Beta did not come out of the bay";

    play([&] { return record.beam_hits.count("Warden") && record.beam_hits.count("Anvil") &&
                      record.fired("Flak Cannon") && record.fired("Swarm Missile") &&
                      record.fired("Corkscrew Missile"); },
         80.0f);
    EXPECT_TRUE(record.beam_hits.count("Warden")) << "the Warden's beam never hit";
    EXPECT_TRUE(record.beam_hits.count("Anvil")) << "the Anvil's beam never hit";
    EXPECT_TRUE(record.by["Flak Cannon"].count("Anvil"));
    EXPECT_TRUE(record.by["Swarm Missile"].count("Anvil") || record.by["Swarm Missile"].count("Picket 1") ||
                record.by["Swarm Missile"].count("Picket 2") || record.by["Swarm Missile"].count("Picket 3"));
    EXPECT_TRUE(record.by["Corkscrew Missile"].count("Anvil"));

    // The player closes in and fires the tag from the second bank.
    ASSERT_TRUE(present("Anvil") && !event_true("Recalled")) << "the strike was over before the tag";
    EXPECT_TRUE(tag_the_anvil());
    EXPECT_TRUE(record.by["Artillery Tag"].count("Alpha 1"));
    EXPECT_EQ(goal_status("Tag the Anvil"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_TRUE(play([] { return event_true("Strike called"); }, 5.0f));
    EXPECT_GE(record.fired("Strike Torpedo"), 1) << "no torpedo strike came";
    ASSERT_TRUE(play([] { return event_true("Recalled"); }, 120.0f)) << runner->report_text();
}

// ---------------------------------------------------------------- recall

// The EMP bomber goes for the depot and bombs it when nobody stops it (the
// wingmen keep on their holding leader's wing).
TEST_F(BundledFlight, RecallEmpBomberBombsTheDepot)
{
    start("nw-recall.cv2", 1, 2, false);
    play([&] { return record.by["EMP Bomb"].count("Hammer 1") > 0; }, 180.0f);
    EXPECT_TRUE(record.by["EMP Bomb"].count("Hammer 1")) << "the bomber fired no EMP bomb: " << record.summary();
}

class RecallDepot : public BundledFlight, public ::testing::WithParamInterface<depot_case> {};

// A flight that goes for the bomber first, as the orders say, saves the
// depot: Command sends the wing on at the raiders once the bomber is down.
TEST_P(RecallDepot, SavedByGoingForTheBomberFirst)
{
    start("nw-recall.cv2", GetParam().seed, GetParam().skill, true);
    runner->step(1);
    ai_set_target(Player_ai, runner->ship_objnum("Hammer 1"));
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, "Hammer 1", Player_ai);
    order_wing("Alpha", SQUAD_ORDER_ATTACK);
    play([&] { return goal_status("Save the depot") != GOAL_INCOMPLETE; }, 240.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Save the depot"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_TRUE(event_true("Bomber down"));
}

// One who holds loses it: the wingmen stay on his wing while the bomber and
// the raiders work on the depot.
TEST_P(RecallDepot, LostByAPlayerWhoDoesNothing)
{
    start("nw-recall.cv2", GetParam().seed, GetParam().skill, false);
    play([&] { return goal_status("Save the depot") != GOAL_INCOMPLETE; }, 300.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Save the depot"), GOAL_FAILED) << runner->report_text();
}

INSTANTIATE_TEST_SUITE_P(EasyAndMedium, RecallDepot,
                         ::testing::Values(depot_case{1, 1}, depot_case{1, 2}, depot_case{2, 1}, depot_case{2, 2},
                                           depot_case{2, 5}));

// ---------------------------------------------------------------- fallback

// When the convoy has jumped the star goes nova, and the campaign ends
// with it.
TEST_F(BundledFlight, FallbackEndsInASupernova)
{
    runner->set_campaign("Corvessan2");
    start("nw-fallback.cv2");
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    play([&] { return goal_status("Cover the convoy") != GOAL_INCOMPLETE; }, 240.0f);
    EXPECT_EQ(goal_status("Cover the convoy"), GOAL_COMPLETE) << runner->report_text();
    ASSERT_TRUE(play([] { return supernova_get_state() != SUPERNOVA_NONE; }, 60.0f)) << runner->report_text();
    EXPECT_TRUE(Campaign_end_after_supernova);
    ASSERT_TRUE(play([] { return Supernova_stage == SUPERNOVA_STAGE_FINISHED; }, 60.0f));
    const std::vector<int> posted = runner->posted_events();
    EXPECT_NE(std::find(posted.begin(), posted.end(), GS_EVENT_EMD_CAMPAIGN), posted.end());
}

// ---------------------------------------------------------------- patrol

// The patrol's three nav points are set by the mission; the autopilot
// carries the wing to each, the smugglers at the second are on the first
// hotkey, and the support ship answers a call for rearming.
TEST_F(BundledFlight, PatrolFlownByAutopilotWithHotkeysAndASupportShip)
{
    testutil::FakeClock clock(5000);
    start("sm-patrol.cv2");
    runner->step(2);
    for (int i = 0; i < 3; i++) {
        EXPECT_TRUE(Nav_points[i].flags & NAV_ON_WAYPOINT) << i;
    }
    int trips = 0;
    for (const char *nav : {"Nav 1", "Nav 2", "Nav 3"}) {
        SCOPED_TRACE(nav);
        if (!strcmp(nav, "Nav 3")) {
            // The smugglers jump in at Nav 2 and are on the first hotkey.
            ASSERT_TRUE(play([&] { return present("Smuggler 1"); }, 30.0f, [&] { clock.advance(34); }))
                << runner->report_text();
            runner->step(2);
            hud_target_hotkey_select(0);
            ASSERT_GE(Player_ai->target_obj, 0);
            EXPECT_EQ(std::string(ship_name_of(&obj_array[Player_ai->target_obj])).rfind("Smuggler", 0), 0u);
            runner->set_player_ai(true);
            order_wing("Alpha", SQUAD_ORDER_ENGAGE);
            ASSERT_TRUE(play([&] { return goal_status("Stop the smugglers") == GOAL_COMPLETE; }, 240.0f,
                             [&] { clock.advance(34); }))
                << runner->report_text();
            // The wrecks burn out before the next trip.
            play([] { return false; }, 5.0f, [&] { clock.advance(34); });
        }
        ASSERT_TRUE(nav_select_next());
        ASSERT_STREQ(Nav_points[Nav_current].name, nav);
        ASSERT_TRUE(autopilot_can_start()) << runner->report_text();
        autopilot_start();
        ASSERT_TRUE(Autopilot_engaged);
        trips++;
        const vec3d *goal_pos = nav_get_position(&Nav_points[Nav_current]);
        ASSERT_NE(goal_pos, nullptr);
        const vec3d to_pos = *goal_pos;
        // The flying is the AI's under compression; the test carries the
        // player along the route at the capped speed.
        const float speed = (float)std::max(Ai_info[Player_ship->ai_index].waypoint_speed_cap, 40);
        play([&] { return !Autopilot_engaged; }, 600.0f,
             [&] {
                 clock.advance(34);
                 vec3d to;
                 vec3d_sub(&to, &to_pos, &player_obj->pos);
                 const float left = vec3d_mag(&to);
                 const float step = std::min(left, speed * f2fl(time_compression) / 30.0f);
                 if (left > 0.0f) {
                     const vec3d from = player_obj->pos;
                     vec3d_scale_add(&player_obj->pos, &from, &to, step / left);
                 }
             });
        EXPECT_FALSE(Autopilot_engaged);
        EXPECT_LT(vec3d_dist(&player_obj->pos, &to_pos), 1000.0f);
        play([&] { return nav_is_visited(nav); }, 10.0f, [&] { clock.advance(34); });
        EXPECT_TRUE(nav_is_visited(nav));
    }
    EXPECT_EQ(trips, 3);
    ASSERT_TRUE(play([] { return goal_status("Fly the patrol") == GOAL_COMPLETE; }, 10.0f)) << runner->report_text();

    squadmsg_request_rearm(0, player_obj);
    EXPECT_TRUE(play([&] { return present("Support 1"); }, 60.0f, [&] { clock.advance(34); }))
        << runner->report_text();
}

// ---------------------------------------------------------------- escort

// The convoy's lane crosses an asteroid field; rocks on a course for the
// escorted freighters are marked, and the convoy reaches its jump.
TEST_F(BundledFlight, EscortConvoyCrossesTheAsteroidField)
{
    start("sm-escort.cv2");
    EXPECT_GT(Asteroid_field.initial_count, 0);
    ASSERT_TRUE(play([&] { return present("Raider A"); }, 240.0f)) << runner->report_text();
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    play([&] { return goal_status("Escort the convoy") != GOAL_INCOMPLETE; }, 420.0f);
    EXPECT_GT(record.most_asteroids, 0);
    EXPECT_GT(record.endangered_frames, 0) << "no rock was ever marked";
    EXPECT_EQ(goal_status("Escort the convoy"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_GT(record.fired("Swarm Missile"), 0);
}

// ---------------------------------------------------------------- picket

class PicketHeld : public BundledFlight, public ::testing::WithParamInterface<depot_case> {};

// A flight that engages when the raiders come destroys both waves, and the
// bomber dies before it gets the Warden.
TEST_P(PicketHeld, BothWavesDestroyedByAFlightThatEngages)
{
    start("sm-picket.cv2", GetParam().seed, GetParam().skill, true);
    ASSERT_TRUE(play([&] { return present("Raider 1"); }, 60.0f)) << runner->report_text();
    order_wing("Alpha", SQUAD_ORDER_ENGAGE);
    play([&] { return goal_status("Destroy the raiders") != GOAL_INCOMPLETE &&
                      goal_status("Protect the Warden") != GOAL_INCOMPLETE; },
         400.0f);
    expect_no_goal_in_first_ten_seconds();
    EXPECT_EQ(goal_status("Destroy the raiders"), GOAL_COMPLETE) << runner->report_text();
    EXPECT_EQ(goal_status("Protect the Warden"), GOAL_COMPLETE) << runner->report_text();
}

INSTANTIATE_TEST_SUITE_P(EasyAndMedium, PicketHeld,
                         ::testing::Values(depot_case{1, 1}, depot_case{1, 2}, depot_case{2, 1}, depot_case{2, 6},
                                           depot_case{2, 10}));

// ---------------------------------------------------------------- the campaign

// The whole campaign in order, each mission started where the campaign's
// own progress put it: the scripted pilot flies each one as its briefing
// asks, and the depot's outcome picks the branch. A flight that holds the
// depot takes the loop to the drifter, then the strike, cut short by the
// red alert that starts the recall; one that lets it fall goes to the
// fallback, which ends in the supernova.
class CampaignChain : public BundledFlight, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override
    {
        runner.reset();
        mission_campaign_clear();
        BundledFlight::TearDown();
    }

    // Starts the campaign's current mission under a fresh runner.
    void start_in_campaign(const std::string &mission, bool first)
    {
        next_runner();
        runner->set_campaign("Corvessan2");
        if (!first) {
            runner->continue_campaign();
        }
        start(mission.c_str());
    }

    // Plays the mission as the scripted pilot does; true when its deciding
    // goal was met.
    bool fly(const std::string &mission, bool good)
    {
        if (mission == "nw-training.cv2") {
            ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_WAYPOINTS_ONCE, 0, "Circuit", Player_ai);
            play([] { return goal_status("Fly the circuit") != GOAL_INCOMPLETE; }, 300.0f);
            return goal_status("Fly the circuit") == GOAL_COMPLETE;
        }
        if (mission == "nw-depot.cv2") {
            if (good) {
                play([&] { return present("Raider A"); }, 60.0f);
                order_wing("Alpha", SQUAD_ORDER_ENGAGE);
            } else {
                runner->set_player_ai(false);
            }
            play([] { return goal_status("Hold the depot") != GOAL_INCOMPLETE; }, 300.0f);
            return goal_status("Hold the depot") == GOAL_COMPLETE;
        }
        if (mission == "nw-freighter.cv2") {
            runner->set_player_ai(false);
            const bool scanned = approach_and_scan();
            runner->set_player_ai(true);
            play([&] { return present("Lurker 1"); }, 20.0f);
            order_wing("Alpha", SQUAD_ORDER_ENGAGE);
            play([] { return goal_status("Destroy the lurkers") != GOAL_INCOMPLETE; }, 240.0f);
            return scanned;
        }
        if (mission == "nw-strike.cv2") {
            // The pilot keeps back by the Warden until Beta is out, tags the
            // Anvil from outside its flak and comes back.
            runner->set_player_ai(false);
            play([&] { return present("Beta 1"); }, 30.0f);
            play([] { return false; }, 10.0f);
            const bool tagged = tag_the_anvil();
            // The red alert ends it, polled as the HUD's gauge polls it: the
            // next mission starts at once.
            play(
                [&] {
                    const std::vector<int> posted = runner->posted_events();
                    return std::find(posted.begin(), posted.end(), GS_EVENT_START_GAME) != posted.end();
                },
                140.0f,
                [&] {
                    red_alert_check_status();
                    // Back to the Warden, out of the Anvil's reach.
                    vec3d to;
                    const vec3d home = {0.0f, 0.0f, -400.0f};
                    vec3d_sub(&to, &home, &player_obj->pos);
                    const float left = vec3d_mag(&to);
                    if (left > 1.0f) {
                        vec3d_scale_add(&player_obj->pos, &player_obj->pos, &to, std::min(left, 75.0f / 30.0f) / left);
                    }
                });
            return tagged && event_true("Recalled");
        }
        if (mission == "nw-recall.cv2") {
            runner->step(1);
            ai_set_target(Player_ai, runner->ship_objnum("Hammer 1"));
            ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_ATTACK_SHIP, 0, "Hammer 1", Player_ai);
            order_wing("Alpha", SQUAD_ORDER_ATTACK);
            play([] { return goal_status("Save the depot") != GOAL_INCOMPLETE; }, 240.0f);
            return goal_status("Save the depot") == GOAL_COMPLETE;
        }
        if (mission == "nw-fallback.cv2") {
            play([&] { return present("Hunter A"); }, 60.0f);
            order_wing("Alpha", SQUAD_ORDER_ENGAGE);
            play([] { return Supernova_stage == SUPERNOVA_STAGE_FINISHED; }, 300.0f);
            return goal_status("Cover the convoy") == GOAL_COMPLETE;
        }
        ADD_FAILURE() << "no flight for " << mission;
        return false;
    }
};

TEST_P(CampaignChain, EveryMissionInOrderDownTheBranchTheDepotPicks)
{
    const bool hold = GetParam();
    std::vector<std::string> flown;
    std::string mission = "nw-training.cv2";
    for (int i = 0; i < 8 && !mission.empty() && !HasFatalFailure(); i++) {
        SCOPED_TRACE(mission);
        start_in_campaign(mission, i == 0);
        if (HasFatalFailure()) {
            return;
        }
        flown.push_back(mission);
        const bool met = fly(mission, hold);
        if (mission == "nw-depot.cv2") {
            EXPECT_EQ(met, hold) << runner->report_text();
        } else {
            EXPECT_TRUE(met) << runner->report_text();
        }
        expect_no_goal_in_first_ten_seconds();
        if (mission == "nw-strike.cv2") {
            // The red alert moved the campaign on by itself.
            const int m = Campaign.current_mission;
            ASSERT_TRUE(m >= 0 && m < Campaign.num_missions);
            mission = Campaign.missions[m].name;
            continue;
        }
        mission = runner->finish_campaign_mission(true);
    }
    const std::vector<std::string> held = {"nw-training.cv2", "nw-depot.cv2", "nw-freighter.cv2", "nw-strike.cv2",
                                           "nw-recall.cv2"};
    const std::vector<std::string> lost = {"nw-training.cv2", "nw-depot.cv2", "nw-freighter.cv2",
                                           "nw-fallback.cv2"};
    EXPECT_EQ(flown, hold ? held : lost);
    EXPECT_EQ(mission, "") << "the campaign did not end";
}

INSTANTIATE_TEST_SUITE_P(DepotHeldOrLost, CampaignChain, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &param_info) {
                             return param_info.param ? "held" : "lost";
                         });

// The simulation judges the mission on the world as the move leaves it: a
// smuggler killed by a bolt in a frame's collision pass is in the mission
// log, and has made "Stop the smugglers" true, in that same frame.
TEST(BundledFrameOrder, AKillInTheMoveIsJudgedInTheSameFrame)
{
    // Our patrol with the smugglers there from the start.
    std::string text = testutil::read_file(std::string(TEST_BINARY_DIR) + "/data/missions/sm-patrol.cv2");
    const std::string cue = "+Arrival delay: 3\n$Arrival Cue: ( is-nav-visited \"Nav 2\" )";
    const size_t at = text.find(cue);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, cue.size(), "$Arrival Cue: ( true )");
    // The event asks for the first smuggler only.
    const std::string wing = "$Formula: ( is-destroyed-delay 0 \"Smuggler\" )\n+Name: Stop the smugglers";
    const size_t event_at = text.find(wing);
    ASSERT_NE(event_at, std::string::npos);
    text.replace(event_at, wing.size(), "$Formula: ( is-destroyed-delay 0 \"Smuggler 1\" )\n+Name: Stop the smugglers");
    MissionRunner runner;
    runner.use_bundled_data();
    runner.mission("order.cv2", text);
    ASSERT_TRUE(runner.start("order.cv2", 1)) << runner.report_text();
    runner.step(30);
    const int first = runner.ship_objnum("Smuggler 1");
    ASSERT_GE(first, 0) << runner.report_text();
    ASSERT_FALSE(event_true("Stop the smugglers"));

    // A bolt about to strike the other, whose strength is all but gone.
    object *target = &obj_array[first];
    target->hull_strength = 1.0f;
    for (float &q : target->shield_quadrant) {
        q = 0.0f;
    }
    vec3d from;
    vec3d_scale_add(&from, &target->pos, &target->orient.fvec, target->radius + 10.0f);
    vec3d back;
    vec3d_copy_scale(&back, &target->orient.fvec, -1.0f);
    matrix toward;
    matrix_from_vectors(&toward, &back, nullptr, nullptr);
    const int bolt = weapon_create(&from, &toward, weapon_class_lookup_by_name("Red Laser"), OBJ_INDEX(player_obj));
    ASSERT_GE(bolt, 0);

    int killed_frame = -1;
    int judged_frame = -1;
    for (int i = 0; i < 30 && judged_frame < 0; i++) {
        runner.step(1);
        fix when = 0;
        if (killed_frame < 0 && mission_log_get_time(LOG_SHIP_DESTROYED, "Smuggler 1", nullptr, &when)) {
            killed_frame = runner.frame();
        }
        if (event_true("Stop the smugglers")) {
            judged_frame = runner.frame();
        }
    }
    ASSERT_GE(killed_frame, 0) << "the bolt did not kill";
    EXPECT_EQ(judged_frame, killed_frame);
}

}  // namespace
