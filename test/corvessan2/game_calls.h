// Records the calls of the main game file's frame, level and key poll through
// its call observer, and stands in for the owners of those calls: calls into
// other modules are skipped (a query then yields the result set for its
// name, else 0) unless a test lets them run; the game file's own steps run.
#ifndef TEST_CORVESSAN2_GAME_CALLS_H
#define TEST_CORVESSAN2_GAME_CALLS_H

#include "corvessan2/corvessan2.h"
#include "gamesequence/gamesequence.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gametest {

struct CallRecorder {
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::map<std::string, int> results;  // stand-in results; these calls never run
    std::set<std::string> run;           // other modules' calls that run
    std::set<std::string> skip;          // own steps that are skipped

    bool ran(const std::string &name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    int count(const std::string &name) const { return (int)std::count(names.begin(), names.end(), name); }
    // Position of the first call of name, -1 when none.
    int index(const std::string &name) const
    {
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : (int)(it - names.begin());
    }
    // The texts of every call of name, in order.
    std::vector<std::string> texts_of(const std::string &name) const
    {
        std::vector<std::string> out;
        for (size_t i = 0; i < names.size(); i++) {
            if (names[i] == name) {
                out.push_back(texts[i]);
            }
        }
        return out;
    }
    // The names with the given ones removed (noise that tests do not order).
    std::vector<std::string> without(const std::set<std::string> &drop) const
    {
        std::vector<std::string> out;
        for (const std::string &n : names) {
            if (!drop.count(n)) {
                out.push_back(n);
            }
        }
        return out;
    }
    void clear()
    {
        names.clear();
        texts.clear();
    }
};

inline CallRecorder *Active_recorder = nullptr;

inline int record_call(const char *name, const char *call_text, int *result)
{
    CallRecorder *r = Active_recorder;
    r->names.push_back(name);
    r->texts.push_back(call_text);
    auto stand_in = r->results.find(name);
    if (stand_in != r->results.end()) {
        *result = stand_in->second;
        return 0;
    }
    const bool own = strncmp(name, "game_", 5) == 0 || strcmp(name, "level_page_in") == 0;
    if (own) {
        return r->skip.count(name) ? 0 : 1;
    }
    return r->run.count(name) ? 1 : 0;
}

// Installs a recorder as the call observer for its lifetime.
class RecordCalls {
public:
    RecordCalls()
    {
        Active_recorder = &rec;
        Game_call_observer = record_call;
    }
    ~RecordCalls()
    {
        Game_call_observer = nullptr;
        Active_recorder = nullptr;
    }
    RecordCalls(const RecordCalls &) = delete;
    RecordCalls &operator=(const RecordCalls &) = delete;

    CallRecorder rec;
};

// The events waiting on the current level, oldest first.
inline std::vector<int> pending_events()
{
    std::vector<int> out;
    const gameseq_level *level = gameseq_get_level(gameseq_get_depth());
    if (!level) {
        return out;
    }
    for (int i = level->head; i != level->tail; i = (i + 1) % GS_QUEUE_SIZE) {
        out.push_back(level->events[i]);
    }
    return out;
}

// The quoted text of a call such as f("text"), or "" without quotes.
inline std::string quoted_argument(const std::string &call_text)
{
    const size_t a = call_text.find('"');
    const size_t b = call_text.rfind('"');
    if (a == std::string::npos || b <= a) {
        return "";
    }
    return call_text.substr(a + 1, b - a - 1);
}

}  // namespace gametest

#endif
