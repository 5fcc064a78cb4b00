// The mission language's network sends, seen by a test: the network module
// is not built yet, so its sends are placeholders that record nothing. The
// test programs are linked with these sends wrapped (test/CMakeLists.txt):
// every call comes here first, is logged while a NetworkSends lives, and then
// goes on to the network module's own function. One at a time.
#ifndef TEST_SUPPORT_NETWORK_SENDS_H
#define TEST_SUPPORT_NETWORK_SENDS_H

#include <string>
#include <vector>

namespace testutil {

class NetworkSends {
public:
    struct Call {
        std::string op;     // "force_end_mission" or "mission_variable_set"
        int index;          // the variable's slot; -1 for the other sends
        std::string value;  // the variable's value text; "" for the others
    };

    NetworkSends();
    ~NetworkSends();
    NetworkSends(const NetworkSends &) = delete;
    NetworkSends &operator=(const NetworkSends &) = delete;

    const std::vector<Call> &calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<Call> of(const std::string &op) const;

    // Called by the wrapped sends; nothing happens while no NetworkSends lives.
    static void record(const Call &call);

private:
    static NetworkSends *current_;
    std::vector<Call> calls_;
};

}  // namespace testutil

#endif
