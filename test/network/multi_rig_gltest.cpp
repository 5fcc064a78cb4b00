// The multiplayer rig's windowed instances: two copies of the game under one
// display share their caption, and each is driven through its own window,
// found by the process that owns it.

#include "support/multi_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RealWindowMultiRig, TwoWindowedInstancesAreToldApartByTheirProcesses)
{
    const std::string skip = screentest::skip_reason();
    if (!skip.empty()) {
        GTEST_SKIP() << skip;
    }
    multirig::Rig rig;
    multirig::InstanceOptions windowed;
    windowed.windowed = true;
    multirig::Instance &first = rig.start(windowed);
    multirig::Instance &second = rig.start(windowed);
    ASSERT_TRUE(first.screen() && first.screen()->started()) << rig.report();
    ASSERT_TRUE(second.screen() && second.screen()->started()) << rig.report();
    EXPECT_NE(first.pid(), second.pid());
    EXPECT_NE(screentest::find_window_by_pid(first.pid(), 10), screentest::find_window_by_pid(second.pid(), 10));

    // Each runs on its own address and port, with a log of its own.
    EXPECT_NE(first.endpoint(), second.endpoint());
    ASSERT_TRUE(rig.wait_for_log(first, "Receive buffer set to", 60));
    ASSERT_TRUE(rig.wait_for_log(second, "Receive buffer set to", 60));

    // The second one's own screenshot comes from its own window.
    const gltest::tga_image shot = second.screen()->screenshot(20);
    EXPECT_TRUE(shot.ok) << rig.report();
    EXPECT_TRUE(first.running()) << rig.report();
    EXPECT_TRUE(second.running()) << rig.report();
}

}  // namespace
