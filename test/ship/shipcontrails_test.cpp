// Contrails and afterburner trails: when missions show them, the speed
// threshold, handing trails over to fade, and trails only while burning.

#include "shipfx_fixture.h"

#include "ship/shipcontrails.h"
#include "weapon/trails.h"

namespace {

using shipfxtest::ShipFxWorld;

class Contrails : public ShipFxWorld {
protected:
    void SetUp() override
    {
        ShipFxWorld::SetUp();
        me_ = spawn("Fx Fighter", 0.0f, 0.0f, 0.0f);
        o_ = world.obj(me_);
        s_ = world.ship_of(me_);
        sip_ = &Ship_classes[s_->ship_class];
        saved_count_ = sip_->contrail_count;
        // Two contrails at the wing tips.
        for (int i = 0; i < 2; i++) {
            trail_info *ti = &sip_->contrails[i];
            *ti = trail_info{};
            ti->pt = {i == 0 ? -2.0f : 2.0f, 0.0f, -4.0f};
            ti->w_start = 1.0f;
            ti->max_life = 1.0f;
            ti->stamp = 50;
            ti->bitmap = -1;
        }
        sip_->contrail_count = 2;
    }
    void TearDown() override
    {
        contrail_ship_delete(s_);
        sip_->contrail_count = saved_count_;
        sip_->afterburner_trail_bitmap = -1;
        trail_free_all();
        ShipFxWorld::TearDown();
    }
    void fly(float speed)
    {
        o_->phys_info.fspeed = speed;
        contrail_ship_process(s_);
    }
    int contrails() const
    {
        int n = 0;
        for (trail *t : s_->trail_handles) {
            n += t ? 1 : 0;
        }
        return n;
    }
    int ab_trails() const
    {
        int n = 0;
        for (trail *t : s_->ab_trail_handles) {
            n += t ? 1 : 0;
        }
        return n;
    }

    int me_ = -1;
    object *o_ = nullptr;
    ship *s_ = nullptr;
    ship_class_info *sip_ = nullptr;
    int saved_count_ = 0;
};

TEST_F(Contrails, MissionsShowThemWithExactlyOneOfTheTwoFlags)
{
    const struct {
        int flags;
        bool shown;
    } cases[] = {
        {0, false},
        {MISSION_FLAG_FULLNEB, true},
        {MISSION_FLAG_TOGGLE_SHIP_TRAILS, true},
        {MISSION_FLAG_FULLNEB | MISSION_FLAG_TOGGLE_SHIP_TRAILS, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        Mission_info.flags = c.flags;
        EXPECT_EQ(contrails_allowed(), c.shown);
        fly(60.0f);
        EXPECT_EQ(contrails(), c.shown ? 2 : 0);
        contrail_ship_delete(s_);
    }
}

TEST_F(Contrails, TheyRunAtTheThresholdAndFadeOutBelowIt)
{
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    fly(44.9f);
    EXPECT_EQ(contrails(), 0);
    fly(45.0f);
    ASSERT_EQ(contrails(), 2);
    // A new trail starts with its world point twice.
    trail *first = s_->trail_handles[0];
    EXPECT_EQ((first->head - first->tail + TRAIL_MAX_POINTS) % TRAIL_MAX_POINTS, 2);
    EXPECT_FLOAT_EQ(first->pos[0].x, -2.0f);
    // It follows the ship: the newest point moves with it.
    o_->pos = {10.0f, 0.0f, 0.0f};
    fly(50.0f);
    EXPECT_EQ(s_->trail_handles[0], first);
    EXPECT_FLOAT_EQ(first->pos[1].x, 8.0f);
    // Slower: handed over to fade out on their own.
    fly(30.0f);
    EXPECT_EQ(contrails(), 0);
    EXPECT_TRUE(first->object_is_dead);
    // Fast again: new ones.
    fly(60.0f);
    EXPECT_EQ(contrails(), 2);
    EXPECT_NE(s_->trail_handles[0], first);
}

TEST_F(Contrails, AfterburnerTrailsRunOnlyWhileBurning)
{
    // One emitter at the thruster, as creation builds it from the class.
    sip_->afterburner_trail_bitmap = 7;
    s_->num_ab_trails = 1;
    s_->ab_trails[0] = trail_params{};
    s_->ab_trails[0].pt = {0.0f, 0.0f, -5.2f};
    s_->ab_trails[0].max_life = 1.0f;
    s_->ab_trails[0].stamp = 60;
    s_->ab_trails[0].bitmap = 7;
    contrail_ship_process(s_);
    EXPECT_EQ(ab_trails(), 0);
    o_->phys_info.flags |= PF_AFTERBURNER_ON;
    contrail_ship_process(s_);
    ASSERT_EQ(ab_trails(), 1);
    trail *t = s_->ab_trail_handles[0];
    o_->phys_info.flags &= ~PF_AFTERBURNER_ON;
    contrail_ship_process(s_);
    EXPECT_EQ(ab_trails(), 0);
    EXPECT_TRUE(t->object_is_dead);

    // A class without a trail bitmap never gets them.
    sip_->afterburner_trail_bitmap = -1;
    o_->phys_info.flags |= PF_AFTERBURNER_ON;
    contrail_ship_process(s_);
    EXPECT_EQ(ab_trails(), 0);
}

TEST_F(Contrails, ADeletedShipHandsAllItsTrailsOver)
{
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    fly(60.0f);
    ASSERT_EQ(contrails(), 2);
    trail *a = s_->trail_handles[0];
    trail *b = s_->trail_handles[1];
    contrail_ship_delete(s_);
    EXPECT_EQ(contrails(), 0);
    EXPECT_TRUE(a->object_is_dead);
    EXPECT_TRUE(b->object_is_dead);
}

}  // namespace
