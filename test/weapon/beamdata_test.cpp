// The bundled beam: our capital ship's beam turret fires it at a fighter
// of the other team, by hand and on its own once its beams are freed.
#include "support/test_world.h"

#include "ai/aiturret.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "ship/ship.h"
#include "weapon/beam.h"
#include "weapon/beam_internal.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class BundledBeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // The headless world reads no real images: stand-ins under the names
        // of the fighter's hull textures (a face without its texture is not
        // solid) and of the beam's art.
        for (const char *name : {"hull_holmar", "hull_dark", "beam_glow", "beam_core", "beam_muzzle"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
        ASSERT_TRUE(world.start());
        world.level_start();
        saved_skill_ = game_skill_level;
        game_skill_level = 2;
        const int friendly = iff_lookup_by_name("Friendly");
        const int hostile = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly, 0);
        ASSERT_GE(hostile, 0);
        bastion = world.create_ship("Bastion", {0, 0, 0}, nullptr, friendly, "Bastion 1");
        // Above the beam turret on the back of the hull.
        fighter = world.create_ship("Kestrel", {0, 600, -100}, nullptr, hostile, "Bandit 1");
        ASSERT_GE(bastion, 0);
        ASSERT_GE(fighter, 0);
        world.hold_throttle(fighter, 0.0f);
        beam_turret = ship_find_subsys_by_name(world.ship_of(bastion), "turret05");
        ASSERT_NE(beam_turret, nullptr);
        // The gun turrets stand down: only the beam touches the fighter.
        for (ship_subsys *ss = world.ship_of(bastion)->subsys_list.next; ss != &world.ship_of(bastion)->subsys_list;
             ss = ss->next) {
            if (ss != beam_turret) {
                ss->turret_flags |= TURRET_FLAG_LOCKED;
            }
        }
    }
    void TearDown() override { game_skill_level = saved_skill_; }

    testworld::TestWorld world;
    int bastion = -1;
    int fighter = -1;
    ship_subsys *beam_turret = nullptr;

private:
    int saved_skill_ = 2;
};

TEST_F(BundledBeamTest, TheCapitalShipsBeamWarmsUpFiresDamagesEvery170MsAndWarmsDown)
{
    const int harrow = weapon_class_lookup_by_name("Harrow Beam");
    ASSERT_GE(harrow, 0);
    const weapon_class_info &wip = Weapon_classes[harrow];
    ASSERT_TRUE(wip.flags & WCF_BEAM);
    EXPECT_EQ(beam_turret->weapons.primary_bank_weapons[0], harrow);
    EXPECT_GE(wip.beam.muzzle_glow, 0);
    EXPECT_EQ(wip.beam.section_count, 2);
    for (int s = 0; s < wip.beam.section_count; s++) {
        EXPECT_GE(wip.beam.sections[s].texture, 0) << s;
    }

    beam_fire_info fi;
    memset(&fi, 0, sizeof(fi));
    fi.weapon_class = harrow;
    fi.shooter = world.obj(bastion);
    fi.turret = beam_turret;
    fi.accuracy = 1.0f;
    fi.target = world.obj(fighter);
    // A plan without a miss (as a host would send it): the beam runs
    // through the fighter's centre.
    beam_shot_plan plan;
    memset(&plan, 0, sizeof(plan));
    plan.shot_count = 1;
    fi.plan_override = &plan;
    const int start = timestamp_now();
    const int objnum = beam_fire(&fi);
    ASSERT_GE(objnum, 0);
    beam_instance *b = beam_of_object(&obj_array[objnum]);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->warmup_end, start + (int)wip.beam.warmup);

    // Frames of 10 ms: when it fires, when the fighter's hull drops, when it
    // warms down and when it is gone.
    const float hull0 = world.obj(fighter)->hull_strength;
    int fired_at = -1, warmdown_at = -1, released_at = -1;
    std::vector<int> damage_times;
    std::vector<float> damage_steps;
    float last_hull = hull0;
    for (int f = 0; f < 800 && released_at < 0; f++) {
        world.step(1, 0.01f);
        const int now = timestamp_now() - start;
        if (fired_at < 0 && b->objnum >= 0 && b->warmup_end == -1 && b->warmdown_end == -1) {
            fired_at = now;
        }
        if (warmdown_at < 0 && b->objnum >= 0 && b->warmdown_end != -1) {
            warmdown_at = now;
        }
        if (b->objnum < 0) {
            released_at = now;
        }
        const object *fobj = world.obj(fighter);
        const float hull = fobj ? fobj->hull_strength : last_hull;
        if (hull < last_hull - 1e-3f && last_hull > 0.0f) {
            damage_times.push_back(now);
            damage_steps.push_back(last_hull - hull);
        }
        last_hull = hull;
    }
    EXPECT_EQ(fired_at, (int)wip.beam.warmup);
    ASSERT_GE(damage_times.size(), 2u) << "the beam never held the fighter";
    // Every 170 ms, the same damage each time (the fighter's shields do not
    // stop a beam).
    for (size_t k = 0; k < damage_times.size(); k++) {
        EXPECT_GT(damage_steps[k], 0.0f) << k;
        if (last_hull > 0.0f || k + 1 < damage_times.size()) {
            EXPECT_NEAR(damage_steps[k], damage_steps[0], 1e-2f) << k;
        }
        if (k > 0) {
            EXPECT_EQ(damage_times[k] - damage_times[k - 1], BEAM_DAMAGE_TIME) << k;
        }
    }
    EXPECT_GT(damage_times[0], fired_at);
    EXPECT_LE(damage_times[0], fired_at + 20);
    // The fighter either died or was held until the warm-down.
    EXPECT_NE(warmdown_at, -1);
    EXPECT_GT(released_at, warmdown_at);
    EXPECT_LE(released_at, warmdown_at + (int)wip.beam.warmdown + 20);
    EXPECT_EQ(Beams_active_count, 0);
}

TEST_F(BundledBeamTest, TheBeamTurretFiresOnlyOnceItsBeamsAreFreed)
{
    // Held fast: the fighter stays in the turret's sight whatever it does.
    const auto beams_fired = [&](int frames) {
        int fired = 0;
        for (int f = 0; f < frames && fired == 0 && world.obj(fighter); f++) {
            world.obj(fighter)->pos = {0, 600, -100};
            world.step(1);
            fired = Beams_active_count;
        }
        return fired;
    };
    ASSERT_FALSE(beam_turret->turret_flags & TURRET_FLAG_BEAMS_FREE);
    EXPECT_EQ(beams_fired(10 * 30), 0);
    EXPECT_EQ(beam_turret->turret_enemy_objnum, -1);

    beam_turret->turret_flags |= TURRET_FLAG_BEAMS_FREE;
    EXPECT_GT(beams_fired(20 * 30), 0);
    EXPECT_EQ(beam_turret->turret_enemy_objnum, fighter);
    const beam_instance *b = Beams_active.next;
    ASSERT_NE(b, &Beams_active);
    EXPECT_EQ(b->turret, beam_turret);
    EXPECT_EQ(b->target, world.obj(fighter));
}

}  // namespace
