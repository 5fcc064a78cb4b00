/*
 * Logs two of the mission language's sends in the living NetworkSends and then lets them run as
 * usual. The wrappers reach the recorder through the static record() and current_, so with no
 * recorder alive a send is only passed on.
 */
#include "support/network_sends.h"

#include "network/multimsgs.h"

namespace testutil {

NetworkSends *NetworkSends::current_ = nullptr;

NetworkSends::NetworkSends()
{
    current_ = this;
}

NetworkSends::~NetworkSends()
{
    current_ = nullptr;
}

std::vector<NetworkSends::Call> NetworkSends::of(const std::string &op) const
{
    std::vector<Call> out;
    for (const Call &c : calls_) {
        if (c.op == op) {
            out.push_back(c);
        }
    }
    return out;
}

void NetworkSends::record(const Call &call)
{
    if (current_) {
        current_->calls_.push_back(call);
    }
}

}  // namespace testutil

// The linker's names for the wrapped functions: __wrap_ and __real_ before
// each send's symbol (send_force_end_mission() and
// send_mission_variable_set(int, const char *)).
extern "C" {
void __real__Z22send_force_end_missionv();
void __real__Z25send_mission_variable_setiPKc(int index, const char *value);

void __wrap__Z22send_force_end_missionv()
{
    testutil::NetworkSends::record({"force_end_mission", -1, ""});
    __real__Z22send_force_end_missionv();
}

void __wrap__Z25send_mission_variable_setiPKc(int index, const char *value)
{
    // A null value is logged as "" because a std::string cannot be built from a null pointer; the
    // real function still gets the pointer unchanged.
    testutil::NetworkSends::record({"mission_variable_set", index, value ? value : ""});
    __real__Z25send_mission_variable_setiPKc(index, value);
}
}
