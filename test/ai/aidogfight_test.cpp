// Fighters of our set fighting in the test world, with fixed seeds and a
// frame log of mode, submode and throttle: a head-on pair fights until one
// dies, a fighter with a homing missile on its tail evades it, and the
// same seed gives the same log twice.
#include "ai_world.h"
#include "ai/awacs.h"
#include "io/timer.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct log_entry {
    int mode;
    int submode;
    float throttle;
    float hull;
    bool operator==(const log_entry &o) const
    {
        return mode == o.mode && submode == o.submode && throttle == o.throttle && hull == o.hull;
    }
};

class AiDogfightTest : public aiworld::AiWorld {
protected:
    void TearDown() override
    {
        AiWorld::TearDown();
    }

    // Two fighters head-on 1500 apart, each attacking the other.
    void head_on(unsigned seed)
    {
        world.level_start(seed);
        awacs_level_init();
        a_ = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
        matrix back;
        const vec3d minus_z = {0.0f, 0.0f, -1.0f};
        matrix_from_vectors(&back, &minus_z, nullptr, nullptr);
        b_ = world.create_ship("Test Fighter", {0.0f, 0.0f, 1500.0f}, &back, hostile_);
        ASSERT_GE(b_, 0);
        ai_start_attack(world.obj(a_), world.obj(b_), 0, 0);
        ai_start_attack(world.obj(b_), world.obj(a_), 0, 0);
        log_a_.clear();
        log_b_.clear();
    }
    bool alive(int objnum)
    {
        const ship *s = world.ship_of(objnum);
        return s && !(s->flags & SHIP_DYING);
    }
    void record(int objnum, std::vector<log_entry> &log)
    {
        const ai_info *ai = world.ai_of(objnum);
        const object *o = world.obj(objnum);
        if (ai && o) {
            log.push_back({ai->mode, ai->submode, ai->last_throttle, o->hull_strength});
        }
    }
    // Steps until one ship dies or the frames run out; the frame of the
    // first death, -1 when none.
    int fight(int max_frames)
    {
        for (int f = 0; f < max_frames; f++) {
            world.step(1);
            record(a_, log_a_);
            record(b_, log_b_);
            if (!alive(a_) || !alive(b_)) {
                return f;
            }
        }
        return -1;
    }

    int a_ = -1;
    int b_ = -1;
    std::vector<log_entry> log_a_, log_b_;
};

TEST_F(AiDogfightTest, TwoFightersHeadOnFightUntilOneDies)
{
    head_on(11);
    const float full_hull = world.obj(a_)->hull_strength;
    // Three minutes of flight at most.
    const int died = fight(30 * 180);
    ASSERT_GE(died, 0) << "nobody died; hulls " << log_a_.back().hull << " " << log_b_.back().hull;

    // Both chased all along and flew more than one kind of manoeuvre.
    bool a_varied = false;
    for (const log_entry &e : log_a_) {
        EXPECT_EQ(e.mode, AI_MODE_CHASE);
        a_varied = a_varied || e.submode != log_a_.front().submode;
    }
    EXPECT_TRUE(a_varied);
    // Somebody took damage well before the end.
    int first_damage = -1;
    for (size_t i = 0; i < log_a_.size(); i++) {
        if (log_a_[i].hull < full_hull || log_b_[i].hull < full_hull) {
            first_damage = (int)i;
            break;
        }
    }
    EXPECT_GE(first_damage, 0);
    EXPECT_LT(first_damage, 30 * 90);
}

TEST_F(AiDogfightTest, TheSameSeedGivesTheSameLog)
{
    head_on(5);
    fight(30 * 10);
    const std::vector<log_entry> first_a = log_a_, first_b = log_b_;
    head_on(5);
    fight(30 * 10);
    ASSERT_EQ(log_a_.size(), first_a.size());
    EXPECT_TRUE(log_a_ == first_a);
    EXPECT_TRUE(log_b_ == first_b);
}

TEST_F(AiDogfightTest, AFighterWithAHomingMissileOnItsTailEvades)
{
    world.level_start(3);
    awacs_level_init();
    // Our fighter flies away along +z; the enemy sits 300 behind it.
    a_ = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    b_ = spawn("Test Fighter", 0.0f, 0.0f, -300.0f, hostile_);
    ai_start_attack(world.obj(a_), world.obj(b_), 0, 0);
    world.ai_of(b_)->mode = AI_MODE_NONE;
    // A heat seeker from the enemy, 150 behind us, homing on us.
    const vec3d pos = {0.0f, 0.0f, -150.0f};
    const int w = weapon_create(&pos, &world.obj(b_)->orient, weapon_class_lookup_by_name("Test Missile"), b_);
    ASSERT_GE(w, 0);
    obj_merge_created_list();
    weapon_set_homing_target(w, b_, a_, 1, nullptr);
    bool evaded = false;
    const int wsig = obj_array[w].signature;
    for (int f = 0; f < 60 && obj_array[w].type == OBJ_WEAPON && obj_array[w].signature == wsig; f++) {
        world.step(1);
        const ai_info *ai = world.ai_of(a_);
        if (ai && (ai->mode == AI_MODE_EVADE_WEAPON || ai->submode == CHASE_SUB_EVADE_WEAPON)) {
            evaded = true;
            EXPECT_FLOAT_EQ(ai->last_throttle, 1.0f);
        }
    }
    EXPECT_TRUE(evaded);
}

}  // namespace
