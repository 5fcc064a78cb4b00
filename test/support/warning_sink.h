// Records the developer warnings given while it lives, so that tests can
// check their texts. Warnings have no effect in the program; this is the
// only place they can be seen.
#ifndef TEST_SUPPORT_WARNING_SINK_H
#define TEST_SUPPORT_WARNING_SINK_H

#include "globalincs/pstypes.h"
#include "globalincs/errors_internal.h"

#include <string>
#include <vector>

namespace testutil {

// Installs itself as the warning sink on construction and puts the previous
// sink back on destruction. One at a time: a nested recorder takes over
// until it ends.
class WarningRecorder {
public:
    WarningRecorder();
    ~WarningRecorder();
    WarningRecorder(const WarningRecorder &) = delete;
    WarningRecorder &operator=(const WarningRecorder &) = delete;

    // Every warning text so far, in order.
    const std::vector<std::string> &messages() const { return messages_; }
    // Number of warnings exactly equal to text.
    int count(const std::string &text) const;
    // 1 when some warning contains text.
    bool contains(const std::string &text) const;
    void clear() { messages_.clear(); }
    // All warnings joined by "|" (for failure output).
    std::string joined() const;

private:
    static void receive(const char *filename, int line, const char *message);

    std::vector<std::string> messages_;
    warning_sink_fn previous_;
    WarningRecorder *outer_;
};

}  // namespace testutil

#endif
