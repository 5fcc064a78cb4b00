// Big-ship tactics in the running world of the bundled ships, with fixed
// seeds and the world's frame log: our fighters work over a capital ship's
// subsystems and break off into strafing runs when its escorts close in; a
// capital ship, whose type fights side-on, keeps an enemy capital ship
// abeam.

#include "../bmpman/bm_test_util.h"
#include "ai/ai_internal.h"
#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aibigship.h"
#include "ai/aigoals.h"
#include "ai/aiturret.h"
#include "ai/awacs.h"
#include "iff_defs/iff_defs.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class BigShipBundledWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // The headless world reads no real images: stand-ins under the names
        // of the hull textures, since a face without its texture is not
        // solid and shots would pass through the hulls.
        for (const char *name : {"hull_capital", "hull_dark", "hull_holmar", "hull_kethra", "hull_bomber"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
        ASSERT_TRUE(world.start());
        // The profiles are read once per run; a test before may have
        // emptied them.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
    }

    // The frame log of one ship from frame first on.
    std::vector<testworld::frame_entry> log_from(int objnum, int first) const
    {
        std::vector<testworld::frame_entry> out;
        for (const testworld::frame_entry &e : world.log_of(objnum)) {
            if (e.frame >= first) {
                out.push_back(e);
            }
        }
        return out;
    }
    // Distance from a logged ship to the nearest of others in the same frame.
    float nearest_in_frame(const testworld::frame_entry &e, const std::vector<int> &others) const
    {
        float best = 1e9f;
        for (const testworld::frame_entry &o : world.log()) {
            if (o.frame == e.frame && std::find(others.begin(), others.end(), o.objnum) != others.end()) {
                best = std::fmin(best, vec3d_dist(&e.pos, &o.pos));
            }
        }
        return best;
    }

    testworld::TestWorld world;
    int friendly_ = -1;
    int hostile_ = -1;
};

// Two of our fighters come in from astern of a hostile capital ship, one
// ordered against its navigation gear on the tower, one against its
// engines. The capital ship holds still with its turrets standing down, so
// that nothing but its escorts can start a strafe. The fighters close in,
// come to a stop with their guns on their subsystems and wear them down.
// Then two escorts fly in past them: at the next look round each fighter
// switches to strafing runs (201), breaks off before the hull (203), comes
// round again, and after 20 s of strafing without being hit goes back to
// its subsystem.
TEST_F(BigShipBundledWorld, FightersAttackSubsystemsThenStrafeWhenTheEscortsCloseIn)
{
    world.level_start(41);
    awacs_level_init();
    const int bastion = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Bastion 1");
    ASSERT_GE(bastion, 0);
    world.hold_throttle(bastion, 0.0f);
    ship *big = world.ship_of(bastion);
    for (ship_subsys *ss = big->subsys_list.next; ss != &big->subsys_list; ss = ss->next) {
        ss->turret_flags |= TURRET_FLAG_LOCKED;
    }
    const char *const aims[2] = {"navigation", "engine01"};
    int fighter[2];
    ship_subsys *target[2];
    for (int i = 0; i < 2; i++) {
        fighter[i] = world.create_ship("Kestrel", {(float)i * 60.0f - 30.0f, 300.0f, -1500.0f}, nullptr, friendly_);
        ASSERT_GE(fighter[i], 0);
        target[i] = ship_find_subsys_by_name(big, aims[i]);
        ASSERT_NE(target[i], nullptr);
        ai_start_attack(world.obj(fighter[i]), world.obj(bastion), 0, 0);
        ASSERT_EQ(ai_start_attack_subsystem(world.obj(fighter[i]), ship_get_subsys_index_by_name(big, aims[i])), 1);
    }

    // The subsystem attack: each fighter comes to a stop in front of its
    // subsystem, firing.
    int stopped_for[2] = {0, 0};
    int frames = 0;
    for (; frames < 30 * 60 && (stopped_for[0] < 30 || stopped_for[1] < 30); frames++) {
        world.step(1);
        for (int i = 0; i < 2; i++) {
            const ai_info *a = world.ai_of(fighter[i]);
            ASSERT_NE(a, nullptr);
            ASSERT_EQ(a->mode, AI_MODE_CHASE) << aims[i] << " at frame " << world.frame();
            ASSERT_EQ(a->target_obj, bastion);
            ASSERT_EQ(a->target_subsys, target[i]) << aims[i];
            stopped_for[i] = world.speed(fighter[i]) < 1.0f ? stopped_for[i] + 1 : 0;
        }
    }
    ASSERT_LT(frames, 30 * 60) << "the fighters never settled in front of their subsystems";
    const float hits_before_escorts[2] = {target[0]->current_hits, target[1]->current_hits};
    for (int i = 0; i < 2; i++) {
        EXPECT_LT(target[i]->current_hits, target[i]->max_hits) << aims[i] << " was never hit";
        // Stopped with the subsystem within gun range (Red Laser: 900).
        vec3d at;
        ship_subsys_world_position(&at, world.obj(bastion), target[i]);
        EXPECT_LT(vec3d_dist(&at, &world.obj(fighter[i])->pos), 900.0f) << aims[i];
    }

    // The escorts fly in past the fighters, a few hundred off their line.
    const int escorts_from = world.frame() + 1;
    std::vector<int> escorts;
    for (float y : {200.0f, 140.0f}) {
        const int e = world.create_ship("Heron", {-250.0f, y, -2300.0f}, nullptr, hostile_);
        ASSERT_GE(e, 0);
        world.hold_throttle(e, 1.0f);
        escorts.push_back(e);
    }
    // Until both are back in the chase; what each then aims at.
    bool strafed[2] = {false, false};
    bool back[2] = {false, false};
    ship_subsys *aim_when_back[2] = {nullptr, nullptr};
    for (int f = 0; f < 30 * 90 && !(back[0] && back[1]); f++) {
        world.step(1);
        for (int i = 0; i < 2; i++) {
            const ai_info *a = world.ai_of(fighter[i]);
            ASSERT_NE(a, nullptr);
            if (a->mode == AI_MODE_STRAFE) {
                strafed[i] = true;
            } else if (strafed[i] && !back[i]) {
                back[i] = true;
                aim_when_back[i] = a->target_subsys;
            }
        }
    }

    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(aims[i]);
        const std::vector<testworld::frame_entry> log = log_from(fighter[i], escorts_from);
        ASSERT_FALSE(log.empty());
        // The frames of the strafe, from the log.
        size_t entry = log.size();
        for (size_t n = 0; n < log.size(); n++) {
            if (log[n].ai_mode == AI_MODE_STRAFE) {
                entry = n;
                break;
            }
        }
        ASSERT_LT(entry, log.size()) << "never strafed";
        // Started by the small-ship alarm, with an escort inside 600 and the
        // fighter still stopped in front of its subsystem.
        EXPECT_EQ(log[entry].ai_submode, STRAFE_SUB_ATTACK);
        EXPECT_LT(nearest_in_frame(log[entry], escorts), 600.0f);
        EXPECT_LT(vec3d_mag(&log[entry - 1].vel), 3.0f);
        std::vector<int> submodes;
        size_t exit = log.size();
        for (size_t n = entry; n < log.size(); n++) {
            if (log[n].ai_mode != AI_MODE_STRAFE) {
                exit = n;
                break;
            }
            if (submodes.empty() || submodes.back() != log[n].ai_submode) {
                submodes.push_back(log[n].ai_submode);
            }
        }
        // It broke off before the hull at least once, and every change
        // follows the strafe's arrows.
        EXPECT_NE(std::find(submodes.begin(), submodes.end(), STRAFE_SUB_RETREAT), submodes.end());
        for (size_t n = 1; n < submodes.size(); n++) {
            const int from = submodes[n - 1], to = submodes[n];
            const bool allowed = (from == 201 && (to == 202 || to == 203)) ||
                                 (from == 202 && (to == 201 || to == 203)) ||
                                 (from == 203 && (to == 204 || to == 205)) ||
                                 (from == 204 && (to == 203 || to == 205)) || (from == 205 && to == 201);
            EXPECT_TRUE(allowed) << from << " -> " << to;
        }
        // Never hit, so back to the chase once 20 s of strafing are over,
        // and still after its subsystem.
        ASSERT_LT(exit, log.size()) << "still strafing";
        EXPECT_EQ(log[exit].ai_mode, AI_MODE_CHASE);
        EXPECT_GE(log[exit].frame - log[entry].frame, 20 * 30);
        EXPECT_EQ(aim_when_back[i], target[i]);
        // It never flew into the hull (a collision costs far more than a
        // hit point; the capital ship, set drifting by the fighters' own
        // linked shots, may wash the one behind its engine by a trace).
        for (const testworld::frame_entry &e : log) {
            ASSERT_GT(e.hull, world.ship_of(fighter[i])->ship_max_hull_strength - 1.0f) << "frame " << e.frame;
        }
    }
    // The strafing runs kept wearing the subsystems down.
    EXPECT_LT(target[0]->current_hits + target[1]->current_hits, hits_before_escorts[0] + hits_before_escorts[1]);
}

// Our capital ship, whose type fights side-on, against an enemy capital
// ship standing still or steaming ahead at half speed: it closes in (15),
// then circles (16) with the enemy off its beam, and never rams it. The
// circle runs at both radii plus 100 from the enemy's centre, closer than
// the 2H + 1000 that the parallel run wants, so two of these hulls keep
// circling.
TEST_F(BigShipBundledWorld, CapitalShipKeepsAnEnemyCapitalShipAbeam)
{
    for (float enemy_throttle : {0.0f, 0.5f}) {
        SCOPED_TRACE(enemy_throttle);
        world.level_start(43);
        awacs_level_init();
        const int ours = world.create_ship("Bastion", {900.0f, 0.0f, -1500.0f}, nullptr, friendly_, "Bastion 1");
        const int theirs = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Bastion 2");
        ASSERT_GE(ours, 0);
        ASSERT_GE(theirs, 0);
        world.hold_throttle(theirs, enemy_throttle);
        // Neither side's guns: only the manoeuvre is looked at.
        for (int s : {ours, theirs}) {
            ship *sp = world.ship_of(s);
            for (ship_subsys *ss = sp->subsys_list.next; ss != &sp->subsys_list; ss = ss->next) {
                ss->turret_flags |= TURRET_FLAG_LOCKED;
            }
        }
        ai_start_attack(world.obj(ours), world.obj(theirs), 0, 0);
        const int first = world.frame() + 1;
        world.step(30 * 300);

        const std::vector<testworld::frame_entry> log = log_from(ours, first);
        const std::vector<testworld::frame_entry> enemy = log_from(theirs, first);
        ASSERT_EQ(log.size(), enemy.size());
        std::vector<int> submodes;
        size_t circling_from = log.size();
        for (size_t n = 0; n < log.size(); n++) {
            ASSERT_EQ(log[n].ai_mode, AI_MODE_CHASE) << "frame " << log[n].frame;
            if (submodes.empty() || submodes.back() != log[n].ai_submode) {
                submodes.push_back(log[n].ai_submode);
                if (log[n].ai_submode == CHASE_SUB_BROADSIDE_CIRCLE) {
                    circling_from = n;
                }
            }
        }
        ASSERT_EQ(submodes, (std::vector<int>{CHASE_SUB_BROADSIDE_APPROACH, CHASE_SUB_BROADSIDE_CIRCLE}));
        ASSERT_LT(circling_from + 30 * 60, log.size()) << "circled for less than a minute";
        // From 15 s into the circle on, the enemy stays within 30 degrees of
        // the beam, at about the circle's distance. The heading comes from
        // the velocity in the log.
        const float r = world.obj(ours)->radius + world.obj(theirs)->radius + 100.0f;
        for (size_t n = circling_from + 30 * 15; n < log.size(); n++) {
            vec3d heading, to_enemy;
            vec3d_copy_normalize(&heading, &log[n].vel);
            const float d = vec3d_normalized_dir(&to_enemy, &enemy[n].pos, &log[n].pos);
            ASSERT_LT(std::fabs(vec3d_dot(&heading, &to_enemy)), 0.5f) << "frame " << log[n].frame;
            ASSERT_GT(d, 0.8f * r) << "frame " << log[n].frame;
            ASSERT_LT(d, 1.6f * r) << "frame " << log[n].frame;
        }
        EXPECT_FLOAT_EQ(log.back().hull, world.ship_of(ours)->ship_max_hull_strength);
        EXPECT_FLOAT_EQ(enemy.back().hull, world.ship_of(theirs)->ship_max_hull_strength);
    }
}

// A battle of the bundled ships: per team a capital ship, six fighters
// ordered against the other team's fighters and three bombers ordered
// against the other team's capital ship, run with a fixed seed until one
// team has no fighter or bomber left. (The same battle at the limits of the
// tables runs to its end in the AI-frame benchmark.)
class BigShipBattleToTheEnd : public BigShipBundledWorld {
protected:
    struct outcome {
        std::vector<testworld::frame_entry> log;
        int end_frame = -1;  // the first frame with a team out of small ships
        int loser = -1;
        int small_left[2] = {0, 0};
        float capital_hull[2] = {0.0f, 0.0f};
        int strafe_frames[2] = {0, 0};
    };

    outcome battle(unsigned seed)
    {
        outcome out;
        world.level_start(seed);
        awacs_level_init();
        matrix facing[2];
        matrix_set_identity(&facing[0]);
        matrix_set_identity(&facing[1]);
        facing[1].fvec.z = -1.0f;
        facing[1].rvec.x = -1.0f;
        const int team_iff[2] = {friendly_, hostile_};
        int capital[2];
        std::vector<int> fighters[2], bombers[2];
        for (int team = 0; team < 2; team++) {
            const float z0 = team == 0 ? 0.0f : 3000.0f;
            // The bombers start a little ahead of the fighters, so they reach
            // the enemy capital ship before the fighters that win their duels
            // are free to hunt them; level with the fighters, a team's
            // bombers could all be caught on the way.
            const float bomber_z = team == 0 ? z0 + 400.0f : z0 - 400.0f;
            capital[team] = world.create_ship("Bastion", {0.0f, 0.0f, team == 0 ? -600.0f : 3600.0f},
                                              &facing[team], team_iff[team]);
            EXPECT_GE(capital[team], 0);
            for (int i = 0; i < 6; i++) {
                fighters[team].push_back(world.create_ship(team == 0 ? "Kestrel" : "Heron",
                                                           {(float)i * 150.0f - 375.0f, 100.0f, z0}, &facing[team],
                                                           team_iff[team]));
            }
            for (int i = 0; i < 3; i++) {
                bombers[team].push_back(world.create_ship("Mallard", {(float)i * 150.0f - 225.0f, -100.0f, bomber_z},
                                                          &facing[team], team_iff[team]));
            }
        }
        for (int team = 0; team < 2; team++) {
            for (size_t i = 0; i < fighters[team].size(); i++) {
                ai_start_attack(world.obj(fighters[team][i]), world.obj(fighters[1 - team][i]), 0, 0);
            }
            for (int b : bombers[team]) {
                ai_start_attack(world.obj(b), world.obj(capital[1 - team]), 0, 0);
            }
        }
        auto fighting = [&](int objnum) {
            const ship *s = world.ship_of(objnum);
            return s && !(s->flags & SHIP_DYING);
        };
        for (int f = 0; f < 30 * 60 * 10 && out.end_frame < 0; f++) {
            world.step(1);
            for (int team = 0; team < 2; team++) {
                int left = 0;
                for (int o : fighters[team]) {
                    left += fighting(o) ? 1 : 0;
                }
                for (int o : bombers[team]) {
                    left += fighting(o) ? 1 : 0;
                    const ai_info *a = world.ai_of(o);
                    out.strafe_frames[team] += a && a->mode == AI_MODE_STRAFE ? 1 : 0;
                }
                out.small_left[team] = left;
                if (left == 0 && out.end_frame < 0) {
                    out.end_frame = world.frame();
                    out.loser = team;
                }
            }
        }
        for (int team = 0; team < 2; team++) {
            const object *c = world.obj(capital[team]);
            out.capital_hull[team] = c ? c->hull_strength : 0.0f;
        }
        out.log = world.log();
        return out;
    }
};

TEST_F(BigShipBattleToTheEnd, OneTeamIsLeftWithoutSmallShipsWhileBothCapitalShipsStand)
{
    const outcome run = battle(31);
    ASSERT_GT(run.end_frame, 0) << "no team was beaten within 10 minutes";
    ASSERT_GE(run.loser, 0);
    EXPECT_EQ(run.small_left[run.loser], 0);
    EXPECT_GT(run.small_left[1 - run.loser], 0);
    // Both teams' bombers made strafing runs at the other capital ship, and
    // both capital ships were hit and still stand.
    for (int team = 0; team < 2; team++) {
        EXPECT_GT(run.strafe_frames[team], 0) << "team " << team;
        EXPECT_GT(run.capital_hull[team], 0.0f) << "team " << team;
        EXPECT_LT(run.capital_hull[team], 40000.0f) << "team " << team;
    }
    // The log holds every frame up to the end, and no ship after its hull
    // ran out.
    ASSERT_FALSE(run.log.empty());
    EXPECT_EQ(run.log.back().frame, run.end_frame);
    for (const testworld::frame_entry &e : run.log) {
        ASSERT_GT(e.hull, -1000.0f) << "object " << e.objnum << " at frame " << e.frame;
    }
}

}  // namespace
