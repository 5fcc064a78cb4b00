/*
 * Routes the global warning callback to the recorder constructed last. The constructor saves the
 * previous sink and recorder, the static receiver appends to the active one, and destruction puts
 * both back, so nested recorders must end in the reverse order of their construction.
 */
#include "support/warning_sink.h"

namespace testutil {

namespace {
WarningRecorder *Active_recorder = nullptr;
}

WarningRecorder::WarningRecorder() : previous_(report_warning_set_sink(&WarningRecorder::receive)), outer_(Active_recorder)
{
    Active_recorder = this;
}

WarningRecorder::~WarningRecorder()
{
    Active_recorder = outer_;
    report_warning_set_sink(previous_);
}

void WarningRecorder::receive(const char *filename, int line, const char *message)
{
    (void)filename;
    (void)line;
    if (Active_recorder) {
        Active_recorder->messages_.push_back(message);
    }
}

int WarningRecorder::count(const std::string &text) const
{
    int n = 0;
    for (const std::string &m : messages_) {
        if (m == text) {
            n++;
        }
    }
    return n;
}

bool WarningRecorder::contains(const std::string &text) const
{
    for (const std::string &m : messages_) {
        if (m.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string WarningRecorder::joined() const
{
    std::string out;
    for (const std::string &m : messages_) {
        // Tests the text so far, not the position, so empty messages at the front add no
        // separator.
        if (!out.empty()) {
            out += "|";
        }
        out += m;
    }
    return out;
}

}  // namespace testutil
