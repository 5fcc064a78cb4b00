// The world of the ship state action tests: the query operators' mission
// world ("Alpha 1", "Alpha 2" of wing "Alpha" and "Enemy 1" present, "Beta 1"
// waiting, wing "Gamma" still to come) with a table runner whose rows set up
// the world, run one action formula read by the real reader and then check
// what it changed. Besides what the query world puts back, every row starts
// from the same parse objects, mission flags, cargo names, subsystems, AI
// records and an empty message queue.
#ifndef TEST_PARSE_SEXP_ACTION_FIXTURE_H
#define TEST_PARSE_SEXP_ACTION_FIXTURE_H

#include "sexp/sexp_query_fixture.h"

#include "ai/ai.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "ship/ship.h"

#include <cstring>
#include <string>
#include <vector>
#include "mission/missionlog_internal.h"

namespace sexpaction {

class ActionWorldTest;

// One row: set-up on the restored world, the formula (read, checked unless
// unchecked is set, evaluated once) and the check of what it changed.
struct action_row {
    void (*setup)(ActionWorldTest &w);
    const char *formula;
    void (*check)(ActionWorldTest &w);
    bool unchecked = false;
};

class ActionWorldTest : public sexpquery::QueryWorldTest {
public:
    ship &ship_named(const char *name)
    {
        const int shipnum = ship_find_by_name(name, 0);
        EXPECT_GE(shipnum, 0) << name;
        return Ships[shipnum < 0 ? 0 : shipnum];
    }
    object &obj_named(const char *name) { return obj_array[ship_named(name).objnum]; }
    // The parse object of that name.
    static parse_object &pobj(const char *name)
    {
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, name)) {
                return Parse_objects[i];
            }
        }
        ADD_FAILURE() << "no parse object " << name;
        return Parse_objects[0];
    }
    // The subsystem of a present ship whose definition bears that name.
    ship_subsys *subsys(const char *ship_name, const char *name)
    {
        ship &s = ship_named(ship_name);
        for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
            if (ss->system_info && !strcasecmp(ss->system_info->name, name)) {
                return ss;
            }
        }
        ADD_FAILURE() << "no subsystem " << name << " on " << ship_name;
        return nullptr;
    }
    // Entries of that log type for the primary name.
    static int log_count(int type, const char *name)
    {
        int n = 0;
        for (int i = 0; i < Num_log_entries; i++) {
            if (Mission_log[i].type == type && !strcmp(Mission_log[i].primary_name, name)) {
                n++;
            }
        }
        return n;
    }
    static int cargo_index(const char *name)
    {
        for (int i = 0; i < Num_cargo; i++) {
            if (!strcasecmp(Cargo_names[i], name)) {
                return i;
            }
        }
        return -1;
    }
    // The mission's cargo-name table holds count names ("Cargo 1" ...).
    static void fill_cargo_names(int count)
    {
        for (int i = Num_cargo; i < count; i++) {
            snprintf(Cargo_names[i], NAME_LENGTH, "Cargo %d", i);
        }
        Num_cargo = count;
    }
    // A mission message read from text by the real reader ("$Name:" entry).
    static void add_message(const std::string &entry)
    {
        parsetest::start_parse(entry);
        message_parse();
    }
    // A ship of class cls made in the world under name at pos.
    int spawn(const char *cls, const char *name, const vec3d &pos, int team = 0)
    {
        const int objnum = world.create_ship(cls, pos, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum;
    }

protected:
    void SetUp() override
    {
        // A freighter class of our own beside the fixture's fighters: a big
        // ship for cargo that does not deplete, with two glow-point banks.
        world.model("testfreighter.tof", "version 2117\n"
                                         "submodel hull\n  box 10 10 40\nend\n"
                                         "detail hull\n"
                                         "special $engine01 at 0 0 -20 radius 2 properties \"$special=subsystem\"\n"
                                         "glow_bank on 100 off 900\n  point 0 5 10\nend\n"
                                         "glow_bank on 200 off 800\n  point 0 -5 10\nend\n"
                                         "shield box 11 11 41\n");
        world.table("freighter-shp.tbm",
                    "#Ship Classes\n$Name: Test Freighter\n$TOF file: testfreighter.tof\n$Density: 1\n"
                    "$Damp: 0.1\n$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 10.0, 10.0, 10.0\n"
                    "$Rear Velocity: 0.0\n$Forward accel: 1.0\n$Forward decel: 1.0\n$Shields: 0\n"
                    "$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 1000\n$Flags: ( \"freighter\" )\n"
                    "$AI Class: Pilot\n$Subsystem: engine01, 50, 0.0\n#End\n");
        sexpquery::QueryWorldTest::SetUp();
        saved_parse_objects.save(&Parse_objects);
        saved_mission_flags = Mission_info.flags;
        std::memcpy(saved_cargo, Cargo_names, sizeof(saved_cargo));
        saved_num_cargo = Num_cargo;
        for (int objnum : {alpha1, alpha2, enemy1}) {
            ship &s = ship_at(objnum);
            for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
                saved_subsystems.emplace_back();
                saved_subsystems.back().save(ss);
            }
            if (s.ai_index >= 0) {
                saved_ai.emplace_back();
                saved_ai.back().save(&Ai_info[s.ai_index]);
            }
        }
        // Tests of other worlds can leave messages queued; these count theirs.
        message_kill_all();
        clear_message_queue();
    }
    void TearDown() override
    {
        restore_actions();
        sexpquery::QueryWorldTest::TearDown();
    }
    void restore_actions()
    {
        saved_parse_objects.restore();
        Mission_info.flags = saved_mission_flags;
        std::memcpy(Cargo_names, saved_cargo, sizeof(saved_cargo));
        Num_cargo = saved_num_cargo;
        for (const auto &ss : saved_subsystems) {
            ss.restore();
        }
        for (const auto &ai : saved_ai) {
            ai.restore();
        }
        message_kill_all();
        clear_message_queue();
    }
    static void clear_message_queue()
    {
        for (message_queue_entry &q : Message_queue) {
            q.priority = -1;
            q.message_num = -1;
        }
        Num_messages_queued = 0;
    }
    // The formula read, checked (unless unchecked) and evaluated once at 1 s:
    // an action always yields true.
    void run(const char *formula, bool unchecked = false)
    {
        const int node = read(formula);
        ASSERT_GE(node, 0) << formula;
        if (!unchecked) {
            int bad = -1;
            EXPECT_EQ(sexp_check_syntax(node, SEXP_RETURN_ANY, 1, &bad), 0) << formula;
        }
        mission_time = sexpstatus::secs(1.0);
        EXPECT_EQ(sexp_eval(node), 1) << formula;
    }
    void run_rows(const action_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const action_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            sexp_init();
            restore_world();
            restore_actions();
            reset_facts();
            if (row.setup) {
                row.setup(*this);
            }
            run(row.formula, row.unchecked);
            if (row.check) {
                row.check(*this);
            }
        }
    }

    sexpquery::saved_bytes<parse_object[MAX_PARSE_OBJECTS]> saved_parse_objects;
    int saved_mission_flags = 0;
    char saved_cargo[MAX_CARGO][NAME_LENGTH] = {};
    int saved_num_cargo = 0;
    std::vector<sexpquery::saved_bytes<ship_subsys>> saved_subsystems;
    std::vector<sexpquery::saved_bytes<ai_info>> saved_ai;
};

}  // namespace sexpaction

#endif
