// The supernova's countdown state as the sky, the HUD and the game loop read
// it.
#include "supernova/supernova.h"
#include "supernova/supernova_internal.h"

#include <gtest/gtest.h>

namespace {

// Resets the supernova globals before and after each test, because the tests write them directly
// and leftovers would reach whichever test runs next.
class SupernovaStateTest : public ::testing::Test {
protected:
    void SetUp() override { supernova_level_init(); }
    void TearDown() override { supernova_level_init(); }
};

TEST_F(SupernovaStateTest, NoSupernovaAfterALevelStart)
{
    // Every global starts away from its reset value, so the expectations below fail if
    // supernova_level_init leaves one of them alone.
    Supernova_active = true;
    Supernova_time_total = 10.0f;
    Supernova_time_left = 4.0f;
    Supernova_status = 2;
    supernova_level_init();
    EXPECT_EQ(supernova_get_state(), SUPERNOVA_NONE);
    EXPECT_FLOAT_EQ(supernova_time_left(), -1.0f);
    EXPECT_FLOAT_EQ(supernova_fraction(), -1.0f);
    EXPECT_EQ(Supernova_status, 0);
}

// One row of input globals with the state and fraction expected from them.
struct StateCase {
    bool active;
    float total, left;
    int stage;
    int state;
    float fraction;  // -1: none
};

// The boundaries belong to the earlier state: with stage 0, exactly 5 s left is still state 1 and
// 4.99 s is state 2; 3 s is state 2 and 2.99 s is state 3. Stages 1 and 2 give states 4 and 5 once
// the time has run below zero.
TEST_F(SupernovaStateTest, StatesOverTimeLeftAndStage)
{
    const std::vector<StateCase> cases = {
        {false, 10.0f, 8.0f, 0, 0, -1.0f},   {true, 0.0f, 8.0f, 0, 0, -1.0f},
        {true, 10.0f, 0.0f, 0, 0, -1.0f},    {true, 10.0f, 10.0f, 0, 1, 0.0f},
        {true, 10.0f, 5.0f, 0, 1, 0.5f},     {true, 10.0f, 4.99f, 0, 2, 0.501f},
        {true, 10.0f, 3.0f, 0, 2, 0.7f},     {true, 10.0f, 2.99f, 0, 3, 0.701f},
        {true, 10.0f, 0.01f, 0, 3, 0.999f},  {true, 10.0f, -0.5f, 1, 4, 1.05f},
        {true, 10.0f, -1.5f, 2, 5, 1.15f},
    };
    for (const StateCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " s left, stage " + std::to_string(c.stage));
        Supernova_active = c.active;
        Supernova_time_total = c.total;
        Supernova_time_left = c.left;
        Supernova_stage = c.stage;
        EXPECT_EQ(supernova_get_state(), c.state);
        // The fraction is the elapsed share of the total, so 4.99 s left of 10 gives 0.501, and it
        // passes 1 when the time left goes negative: -0.5 s gives 1.05.
        EXPECT_NEAR(supernova_fraction(), c.fraction, 1e-4f);
        EXPECT_FLOAT_EQ(supernova_time_left(), c.left);
    }
}

}  // namespace
