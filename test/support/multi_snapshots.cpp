#include "support/multi_snapshots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace multisnap {

namespace {

// The object type of weapons in the reports.
const int OBJECT_TYPE_WEAPON = 2;

bool starts_with(const std::string &line, const std::string &key)
{
    return line.compare(0, key.size() + 1, key + " ") == 0;
}

double distance(const signed_object &a, const signed_object &b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

const signed_object *find(const mission_snapshots &s, long second, unsigned signature)
{
    const auto at = s.seconds.find(second);
    if (at == s.seconds.end()) {
        return nullptr;
    }
    const auto o = at->second.find(signature);
    return o == at->second.end() ? nullptr : &o->second;
}

bool has_second(const mission_snapshots &s, long second)
{
    return s.seconds.count(second) != 0;
}

std::string describe(const signed_object &o)
{
    char text[160];
    std::snprintf(text, sizeof(text), "signature %u type %d class %d team %d at (%.1f,%.1f,%.1f) hull %.1f",
                  o.signature, o.type, o.klass, o.team, o.x, o.y, o.z, o.hull);
    return text;
}

// The object's views on one side around the second: "-" for a second
// without it, "?" for a second not reported.
std::string views(const mission_snapshots &s, long second, unsigned signature)
{
    std::string out;
    for (long t = second - 1; t <= second + 1; t++) {
        const signed_object *o = find(s, t, signature);
        out += "    " + std::to_string(t) + ": " + (o ? describe(*o) : has_second(s, t) ? "-" : "?") + "\n";
    }
    return out;
}

// What the object covers in a second around the second on that side; -1
// when that side has it at neither neighbour.
double step_of(const mission_snapshots &s, long second, const signed_object &o)
{
    double step = -1;
    for (long t : {second - 1, second + 1}) {
        if (const signed_object *n = find(s, t, o.signature)) {
            step = std::max(step, distance(o, *n));
        }
    }
    return step;
}

// The smaller of the two sides' steps (a picture that jumps must not widen
// its own tolerance), or the one there is.
double motion(double a, double b)
{
    if (a < 0 || b < 0) {
        return std::max(0.0, std::max(a, b));
    }
    return std::min(a, b);
}

// Missing on the other side at the second is allowed when the other side
// has it a second before or after, or this side did not have it a creation
// time before or after (it was made or went just then).
bool missing_allowed(const mission_snapshots &own, const mission_snapshots &other, long second, long other_second,
                     const signed_object &o, const tolerance &tol)
{
    const long allowed = o.type == OBJECT_TYPE_WEAPON ? tol.weapon_creation_s : tol.creation_s;
    for (long d = 1; d <= allowed; d++) {
        if (find(other, other_second - d, o.signature) || find(other, other_second + d, o.signature)) {
            return true;
        }
        if (!find(own, second - d, o.signature) || !find(own, second + d, o.signature)) {
            return true;
        }
    }
    return false;
}

bool hull_agrees(const signed_object &a, const mission_snapshots &b, long second, const tolerance &tol)
{
    double low = 1e30, high = -1e30;
    for (long t = second - 1; t <= second + 1; t++) {
        if (const signed_object *o = find(b, t, a.signature)) {
            low = std::min(low, o->hull);
            high = std::max(high, o->hull);
        }
    }
    const double room = tol.hull_points + tol.hull_share * std::max(std::fabs(a.hull), std::fabs(high));
    return a.hull >= low - room && a.hull <= high + room;
}

}  // namespace

std::vector<mission_snapshots> read_snapshots(const std::string &output)
{
    std::vector<mission_snapshots> out;
    std::map<long, snapshot> pending;
    std::map<long, int> pending_own;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (starts_with(line, "mission")) {
            out.push_back({line.substr(8), {}, {}});
            pending.clear();
            pending_own.clear();
            continue;
        }
        if (out.empty()) {
            continue;
        }
        if (starts_with(line, "obj")) {
            long second = 0;
            int own = 0;
            signed_object o;
            if (std::sscanf(line.c_str() + 4, "%ld %u %d %d %d %lf %lf %lf %lf %d", &second, &o.signature, &o.type,
                            &o.klass, &o.team, &o.x, &o.y, &o.z, &o.hull, &own) == 10) {
                if (own) {
                    pending_own[second]++;
                } else {
                    pending[second][o.signature] = o;
                }
            }
        } else if (starts_with(line, "snap")) {
            long second = 0;
            size_t count = 0;
            if (std::sscanf(line.c_str() + 5, "%ld %zu", &second, &count) == 2 &&
                pending[second].size() + (size_t)pending_own[second] == count) {
                out.back().seconds[second] = pending[second];
                out.back().own_signed[second] = pending_own[second];
            }
            pending.erase(second);
            pending_own.erase(second);
        }
    }
    return out;
}

std::vector<std::string> reported(const std::string &output, const std::string &key)
{
    std::vector<std::string> out;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (starts_with(line, key)) {
            out.push_back(line.substr(key.size() + 1));
        }
    }
    return out;
}

std::string last_reported(const std::string &output, const std::string &key)
{
    const std::vector<std::string> all = reported(output, key);
    return all.empty() ? "" : all.back();
}

// Where the side had the object at a mission time between two of its
// seconds; false when either second lacks it.
static bool at_time(const mission_snapshots &s, double time, unsigned signature, signed_object *out)
{
    const long first = (long)std::floor(time + 1e-6);
    const signed_object *a = find(s, first, signature);
    const signed_object *b = find(s, first + 1, signature);
    if (!a || !b) {
        return false;
    }
    const double f = time - (double)first;
    *out = *a;
    out->x = a->x + (b->x - a->x) * f;
    out->y = a->y + (b->y - a->y) * f;
    out->z = a->z + (b->z - a->z) * f;
    return true;
}

double clock_offset(const mission_snapshots &a, const mission_snapshots &b, double limit_s, long from, long to)
{
    double best = 0, best_error = -1;
    for (int step = (int)std::lround(-limit_s / 0.05); step <= (int)std::lround(limit_s / 0.05); step++) {
        const double offset = step * 0.05;
        double error = 0;
        int n = 0;
        for (auto second = a.seconds.lower_bound(from); second != a.seconds.end() && second->first <= to; ++second) {
            for (const auto &entry : second->second) {
                signed_object seen;
                if (entry.second.type == 1 && at_time(b, (double)second->first + offset, entry.first, &seen)) {
                    error += distance(entry.second, seen);
                    n++;
                }
            }
        }
        if (n > 0 && (best_error < 0 || error / n < best_error)) {
            best_error = error / n;
            best = offset;
        }
    }
    return best;
}

// Each machine steers its own copy of a homing weapon (the heat seeker's
// target search and the aim point's random refresh run on both), and
// nothing brings the copies together again: a weapon's position is
// compared in the first second it shows only, where a late or misplaced
// launch shows.
static bool homing_may_part(const mission_snapshots &own, long second, const signed_object &o)
{
    return o.type == OBJECT_TYPE_WEAPON && find(own, second - 1, o.signature) != nullptr;
}

std::string first_difference(const mission_snapshots &a, const mission_snapshots &b, const std::string &name_a,
                             const std::string &name_b, const tolerance &tol)
{
    std::vector<long> common;
    for (const auto &s : a.seconds) {
        if (has_second(b, s.first)) {
            common.push_back(s.first);
        }
    }
    if (common.size() < 3) {
        return "only " + std::to_string(common.size()) + " seconds reported by both";
    }
    // The last second may catch one side leaving the mission.
    common.pop_back();
    struct side {
        const mission_snapshots *own, *other;
        const std::string *name, *other_name;
        double offset;
    };
    for (long second : common) {
        // The clocks drift apart when one machine's frames run long: the
        // offset is the one of the seconds around.
        const double offset =
            clock_offset(a, b, tol.clock_offset_s, second - tol.offset_window_s, second + tol.offset_window_s);
        const side sides[2] = {{&a, &b, &name_a, &name_b, offset}, {&b, &a, &name_b, &name_a, -offset}};
        for (const side &s : sides) {
            const double time = (double)second + s.offset;
            const long near = std::lround(time);
            if (!has_second(*s.other, near)) {
                continue;
            }
            for (const auto &entry : s.own->seconds.at(second)) {
                const signed_object &o = entry.second;
                const signed_object *seen = find(*s.other, near, o.signature);
                signed_object then;
                std::string what;
                if (!seen) {
                    if (!missing_allowed(*s.own, *s.other, second, near, o, tol)) {
                        what = "missing on " + *s.other_name;
                    }
                } else if (seen->type != o.type || seen->klass != o.klass || seen->team != o.team) {
                    what = "of another type, class or team on " + *s.other_name;
                } else if (second >= tol.settle_s && !homing_may_part(*s.own, second, o) &&
                           at_time(*s.other, time, o.signature, &then) &&
                           distance(o, then) >
                               tol.position_m + (o.type == OBJECT_TYPE_WEAPON ? tol.weapon_share_s
                                                                              : tol.position_share_s) *
                                                    motion(step_of(*s.own, second, o),
                                                           step_of(*s.other, near, *seen))) {
                    what = "elsewhere on " + *s.other_name + " (" + std::to_string(distance(o, then)) + " m)";
                } else if (!hull_agrees(o, *s.other, near, tol)) {
                    what = "with another hull on " + *s.other_name;
                }
                if (!what.empty()) {
                    char clocks[80];
                    std::snprintf(clocks, sizeof(clocks), " (mission clocks %.2f s apart)", s.offset);
                    return "second " + std::to_string(second) + ": object " + std::to_string(o.signature) + " of " +
                           *s.name + " " + what + clocks + "\n  " + *s.name + ":\n" +
                           views(*s.own, second, o.signature) + "  " + *s.other_name + ":\n" +
                           views(*s.other, near, o.signature);
                }
            }
        }
    }
    return "";
}

std::string summary(const mission_snapshots &s)
{
    std::ostringstream out;
    out << s.mission << ": " << s.seconds.size() << " seconds";
    if (!s.seconds.empty()) {
        out << " (" << s.seconds.begin()->first << " to " << s.seconds.rbegin()->first << ")";
        std::map<int, int> types;
        for (const auto &o : s.seconds.rbegin()->second) {
            types[o.second.type]++;
        }
        out << ", at the last:";
        for (const auto &t : types) {
            out << " type " << t.first << " x" << t.second;
        }
        int shots = 0;
        for (const auto &n : s.own_signed) {
            shots += n.second;
        }
        out << "; primary shots seen over all seconds: " << shots;
    }
    return out.str();
}

}  // namespace multisnap
