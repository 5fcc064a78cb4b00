#include "support/warning_sink.h"

#include "globalincs/pstypes.h"

#include <algorithm>

namespace {
std::vector<std::string> Recorded;

void record(const char *message)
{
    Recorded.push_back(message);
}
}  // namespace

RecordingWarnings::RecordingWarnings()
{
    Recorded.clear();
    warning_set_sink(record);
}

RecordingWarnings::~RecordingWarnings()
{
    warning_set_sink(nullptr);
    Recorded.clear();
}

const std::vector<std::string> &RecordingWarnings::messages() const
{
    return Recorded;
}

int RecordingWarnings::count(const std::string &text) const
{
    return (int)std::count(Recorded.begin(), Recorded.end(), text);
}

void RecordingWarnings::clear()
{
    Recorded.clear();
}
