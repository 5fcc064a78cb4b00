// Two processes over a lossy relay: net_peer listening, net_peer connecting
// through udp_relay with loss, duplication and reordering, each side's
// digest of what arrived against the other's of what it sent (the script
// test/network/net_smoke.py), within a time limit.

#include "support/test_util.h"

#include <gtest/gtest.h>

TEST(NetSmoke, TwoProcessesThroughALossyRelayAgreeOnTheirDigests)
{
    const std::string script = std::string(testpaths::source_root) + "/test/network/net_smoke.py";
    const testutil::ChildResult r = testutil::run_program(
        "/usr/bin/env", {"python3", script, std::string(TEST_BINARY_DIR) + "/tools", "11"}, {}, "", 110);
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("received"), std::string::npos) << r.out;
}
