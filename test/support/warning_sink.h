// Records the developer warnings given while an instance lives, so that tests
// can check their texts. One instance at a time.
#ifndef TEST_SUPPORT_WARNING_SINK_H
#define TEST_SUPPORT_WARNING_SINK_H

#include <string>
#include <vector>

class RecordingWarnings {
public:
    RecordingWarnings();
    ~RecordingWarnings();
    RecordingWarnings(const RecordingWarnings &) = delete;
    RecordingWarnings &operator=(const RecordingWarnings &) = delete;

    // The formatted messages in order.
    const std::vector<std::string> &messages() const;
    // How many messages equal text exactly.
    int count(const std::string &text) const;
    void clear();
};

#endif
