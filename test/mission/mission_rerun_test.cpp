// Flights of the bundled missions played again in the same process: a mission
// flown with the same seed gives the same flight whatever was flown before
// it, so nothing a flight changes outlives its level.
#include "support/mission_runner.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "object/object.h"
#include "ship/ship.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using missionrunner::MissionRunner;

// The mission flown for the seconds with the player's ship under AI: every
// ship of every frame (position, hull, shields, AI mode), then the report.
std::string flight(const char *mission, unsigned seed, float seconds)
{
    const int saved_skill = game_skill_level;
    game_skill_level = 2;
    std::string out;
    {
        auto runner = std::make_unique<MissionRunner>();
        runner->use_bundled_data();
        runner->set_player_ai(true);
        if (!runner->start(mission, seed)) {
            ADD_FAILURE() << mission << " did not start";
            game_skill_level = saved_skill;
            return out;
        }
        const int frames = (int)(seconds * 30.0f);
        for (int f = 0; f < frames; f++) {
            runner->step(1);
            for (int i = 0; i < MAX_OBJECTS; i++) {
                const object *o = &obj_array[i];
                if (o->type != OBJ_SHIP) {
                    continue;
                }
                const ship *s = &Ships[o->instance];
                char line[256];
                std::snprintf(line, sizeof(line), "%d %s %.4f %.4f %.4f %.3f %.3f %d\n", f, s->ship_name, o->pos.x,
                              o->pos.y, o->pos.z, o->hull_strength, obj_get_shield_strength(o),
                              s->ai_index >= 0 ? Ai_info[s->ai_index].mode : -1);
                out += line;
            }
        }
        out += runner->report_text();
    }
    game_skill_level = saved_skill;
    return out;
}

// The first line where two flights part, or "same".
std::string first_difference(const std::string &a, const std::string &b)
{
    size_t line_start = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        if (a[i] != b[i]) {
            const size_t a_end = a.find('\n', i);
            const size_t b_end = b.find('\n', i);
            return "first: " + a.substr(line_start, a_end - line_start) + "\nagain: " +
                   b.substr(line_start, b_end - line_start);
        }
        if (a[i] == '\n') {
            line_start = i + 1;
        }
    }
    return a.size() == b.size() ? "same" : "one flight is longer";
}

TEST(MissionRerun, AFlightFlownAgainAfterAnotherIsTheSame)
{
    const std::string depot = flight("nw-depot.cv2", 3, 60.0f);
    ASSERT_FALSE(depot.empty());
    const std::string strike = flight("nw-strike.cv2", 3, 60.0f);
    ASSERT_FALSE(strike.empty());
    EXPECT_EQ(first_difference(depot, flight("nw-depot.cv2", 3, 60.0f)), "same");
}

}  // namespace
