// The world of the mission-log status operator tests: the checker's mission
// world (wing "Alpha" of "Alpha 1" and "Alpha 2" arrived, "Enemy 1" present,
// "Beta 1" waiting to arrive), a second wing "Gamma" of two waves of two ships
// defined by hand, and a table runner: each row sets up its facts on an empty
// mission log, then its formula is read by the real reader, checked by the
// syntax checker and evaluated at the row's mission time.
#ifndef TEST_PARSE_SEXP_STATUS_FIXTURE_H
#define TEST_PARSE_SEXP_STATUS_FIXTURE_H

#include "globalincs/frameclock.h"
#include "parse/sexp_world_fixture.h"

#include "ai/ai.h"
#include "mission/missiongoals.h"
#include "mission/missionlog.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"

#include <cstring>
#include <vector>

namespace sexpstatus {

// A Directive_count that a row does not check.
const int ANY_COUNT = -123456;

// 16.16 mission time of seconds.
inline fix secs(double seconds)
{
    return (fix)(seconds * 65536.0 + (seconds >= 0 ? 0.5 : -0.5));
}

class StatusWorldTest;

// One row: facts set up on an empty log, the formula, the mission time it is
// asked at, the result, the value cached in its node and the directive count
// it leaves (from 0).
struct status_row {
    void (*setup)(StatusWorldTest &w);
    const char *formula;
    double seconds;
    int result;
    int value;
    int directive_count;
};

class StatusWorldTest : public sexpworld::SexpWorldTest {
protected:
    void SetUp() override
    {
        sexpworld::SexpWorldTest::SetUp();
        sexp_init();
        // Wing "Alpha" has arrived with both its ships.
        Wings[0].arrived_total = 2;
        Wings[0].wave = 1;
        // Wing "Gamma": two waves of two ships, none of them here yet.
        wing_record &g = Wings[1];
        std::memset(&g, 0, sizeof(g));
        std::strcpy(g.name, "Gamma");
        g.waves = 2;
        g.ships_per_wave = 2;
        for (int &s : g.ships) {
            s = -1;
        }
        for (ai_goal &goal : g.ai_goals) {
            goal.mode = -1;
        }
        Num_wings = 2;
        std::memcpy(saved_wings, Wings, sizeof(saved_wings));
        reset_facts();
    }
    void TearDown() override
    {
        mission_time = 0;
        Directive_count = 0;
        Directive_current = 0;
        Num_exited_ships = 0;
        mission_log_init();
        sexpworld::SexpWorldTest::TearDown();
    }

public:
    using sexpworld::SexpWorldTest::alpha1;
    using sexpworld::SexpWorldTest::alpha2;
    using sexpworld::SexpWorldTest::enemy1;
    int shipnum_of(int objnum) const { return shipnum(objnum); }

    // An empty log and exited-ships list, the wings as set up, the clock at 0.
    void reset_facts()
    {
        mission_log_init();
        Num_exited_ships = 0;
        std::memcpy(Wings, saved_wings, sizeof(saved_wings));
        mission_time = 0;
        Directive_count = 0;
        Directive_current = 1;
        // What rows change on the present ships: cargo, tags and orders.
        for (int objnum : {alpha1, alpha2, enemy1}) {
            ship &s = Ships[shipnum(objnum)];
            s.flags &= ~SHIP_CARGO_REVEALED;
            s.time_cargo_revealed = 0;
            s.time_first_tagged = 0;
            for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
                ss->flags &= ~SSF_CARGO_REVEALED;
                ss->time_subsys_cargo_revealed = 0;
            }
            if (s.ai_index >= 0) {
                for (ai_goal &goal : Ai_info[s.ai_index].goals) {
                    goal.mode = -1;
                    goal.time = 0;
                }
            }
        }
    }
    // The subsystem of a present ship with that name, or null.
    static ship_subsys *subsystem(int objnum, const char *name)
    {
        ship &s = Ships[obj_array[objnum].instance];
        for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
            if (!strcmp(ss->system_info->subobj_name, name)) {
                return ss;
            }
        }
        return nullptr;
    }
    // A log entry written at the mission time of seconds.
    static void log_at(double seconds, int type, const char *pname, const char *sname = nullptr)
    {
        const fix now = mission_time;
        mission_time = secs(seconds);
        mission_log_add_entry(type, pname, sname, -1);
        mission_time = now;
    }
    // Gamma's first wave arrived at 10 s and was destroyed at 20 s and 30 s;
    // its second wave is still to come.
    void gamma_first_wave_destroyed()
    {
        wing_record &g = Wings[1];
        g.wave = 1;
        g.arrived_total = 2;
        g.destroyed_total = 2;
        g.present_count = 0;
        log_at(10, LOG_WING_ARRIVED, "Gamma");
    }
    // A present ship leaves the mission at seconds for a reason (SEF_): it
    // goes into the exited-ships list and out of its wing, and the log says so.
    void ship_leaves(int objnum, double seconds, int reason)
    {
        const fix now = mission_time;
        mission_time = secs(seconds);
        ship &s = Ships[shipnum(objnum)];
        ship_add_exited_ship(&s, reason);
        mission_log_add_entry(reason == SEF_DESTROYED ? LOG_SHIP_DESTROYED : LOG_SHIP_DEPARTED, s.ship_name, nullptr,
                              -1);
        if (s.wingnum >= 0) {
            wing_record &w = Wings[s.wingnum];
            (reason == SEF_DESTROYED ? w.destroyed_total : w.departed_total)++;
            ship_remove_from_wing(shipnum(objnum), &w);
        }
        mission_time = now;
    }

protected:
    // The formula read, checked and evaluated once at its time.
    int eval_at(const char *formula, double seconds, int *value = nullptr)
    {
        int node = read(formula);
        EXPECT_GE(node, 0) << formula;
        int bad = -1;
        EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_ANY, 1, &bad), 0) << formula;
        mission_time = secs(seconds);
        int r = sexp_eval(node);
        if (value) {
            *value = node >= 0 ? Sexp_nodes[node].value : 0;
        }
        return r;
    }
    // The same at the current mission time.
    int eval_at_any(const char *formula) { return eval_at(formula, mission_time / 65536.0); }
    void check_rows(const status_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const status_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula << " at " << row.seconds << " s");
            sexp_init();
            reset_facts();
            if (row.setup) {
                row.setup(*this);
            }
            Directive_count = 0;
            int value = 0;
            EXPECT_EQ(eval_at(row.formula, row.seconds, &value), row.result);
            EXPECT_EQ(value, row.value);
            if (row.directive_count != ANY_COUNT) {
                EXPECT_EQ(Directive_count, row.directive_count);
            }
        }
    }

    wing_record saved_wings[MAX_WINGS];
};

}  // namespace sexpstatus

#endif
