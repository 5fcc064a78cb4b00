// The world of the turret, weapon-lock and escort operator tests: the ship
// action world ("Alpha 1", "Alpha 2" of wing "Alpha" and "Enemy 1" present,
// "Beta 1" waiting, wing "Gamma" still to come) with our capital ship
// "Capital 1" beside it. Its class "Test Capital" carries four turrets (a
// laser, a flak gun, a missile launcher and a beam turret whose two banks
// hold two beams), two rotating radars, an AWACS sensor, an engine and two
// glow-point banks. Every row starts from the capital's subsystems, record
// and subsystem definitions as they were made.
#ifndef TEST_PARSE_SEXP_CAPITAL_FIXTURE_H
#define TEST_PARSE_SEXP_CAPITAL_FIXTURE_H

#include "sexp/sexp_action_fixture.h"

#include "ai/aiturret.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <string>
#include <vector>

namespace sexpcapital {

// Turret04 sits on the capital's back, 21 above its top at z -60, its guns
// pointing up: a ship straight above it is in its field of view.
const char CAPITAL_MODEL[] = "version 2117\n"
                             "submodel hull\n  box 80 40 240\nend\n"
                             "submodel turret01 parent hull\n  offset 0 21 60\n"
                             "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                             "  movement rotate y\n  box 6 2 6\nend\n"
                             "submodel turret02 parent hull\n  offset 0 -21 60\n"
                             "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                             "  movement rotate y\n  box 6 2 6\nend\n"
                             "submodel turret03 parent hull\n  offset 0 -21 -60\n"
                             "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                             "  movement rotate y\n  box 6 2 6\nend\n"
                             "submodel turret04 parent hull\n  offset 0 21 -60\n"
                             "  properties \"$special=subsystem\"\n  properties \"$fov=180\"\n"
                             "  movement rotate y\n  box 6 2 6\nend\n"
                             "submodel turret04-barrel parent turret04\n  offset 0 2 0\n"
                             "  movement rotate x\n  box 1 1 4\nend\n"
                             "submodel radar01 parent hull\n  offset 20 25 0\n"
                             "  properties \"$special=subsystem\"\n  properties \"$rotate=4\"\n"
                             "  movement rotate y\n  box 4 4 4\nend\n"
                             "submodel radar02 parent hull\n  offset -20 25 0\n"
                             "  properties \"$special=subsystem\"\n  properties \"$rotate=8\"\n"
                             "  movement rotate y\n  box 4 4 4\nend\n"
                             "detail hull\n"
                             "special $engine01 at 0 0 -115 radius 10 properties \"$special=subsystem\"\n"
                             "special $sensors at 0 0 0 radius 5 properties \"$special=subsystem\"\n"
                             "turret_guns turret01 barrel turret01 normal 0 1 0\n  point 0 0 0\nend\n"
                             "turret_guns turret02 barrel turret02 normal 0 -1 0\n  point 0 0 0\nend\n"
                             "turret_guns turret03 barrel turret03 normal 0 -1 0\n  point 0 0 0\nend\n"
                             "turret_guns turret04 barrel turret04-barrel normal 0 1 0\n  point 0 0 0\nend\n"
                             "glow_bank on 100 off 900\n  point 0 5 10\nend\n"
                             "glow_bank on 200 off 800\n  point 0 -5 10\nend\n"
                             "shield box 41 21 121\n";

// Beam A is aimed at the target; beam B fires straight along the barrel.
inline std::string capital_beam(const std::string &name, int type)
{
    return "$Name: " + name + "\n$Velocity: 1000\n$Damage: 10\n$Lifetime: 1\n$Flags: ( \"beam\" )\n"
           "$BeamInfo:\n+Type: " + std::to_string(type) +
           "\n+Life: 30\n+Warmup: 0\n+Warmdown: 0\n+Radius: 4\n+Miss Factor: 1 2 3 4 5\n+Range: 3000\n"
           "$Section:\n+Width: 2\n+Texture: beamtex\n+Flicker: 0\n+Tile Factor: 1 0\n";
}

inline std::string capital_weapons()
{
    return "#Primary Weapons\n"
           "$Name: Cap Flak\n$Velocity: 400\n$Fire Wait: 0.4\n$Damage: 10\n$Lifetime: 3\n$Flags: ( \"Flak\" )\n"
           "#End\n"
           "#Beam Weapons\n" +
           capital_beam("Cap Beam A", 0) + capital_beam("Cap Beam B", 4) + "#End\n";
}

inline std::string capital_ships()
{
    return "#Ship Classes\n$Name: Test Capital\n$TOF file: testcapital.tof\n$Density: 1\n$Damp: 0.1\n"
           "$Rotdamp: 0.3\n$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 10.0, 10.0, 10.0\n$Rear Velocity: 0.0\n"
           "$Forward accel: 1.0\n$Forward decel: 1.0\n$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n"
           "$Hitpoints: 100000\n$Flags: ( \"cruiser\" )\n$AI Class: Pilot\n"
           "$Subsystem: engine01, 10, 0.0\n"
           "$Subsystem: sensors, 10, 0.0\n$AWACS: 50, 1000\n"
           "$Subsystem: turret01, 5, 1.0\n$Default PBanks: ( \"Test Laser\" )\n"
           "$Subsystem: turret02, 5, 1.0\n$Default PBanks: ( \"Cap Flak\" )\n"
           "$Subsystem: turret03, 5, 1.0\n$Default SBanks: ( \"Test Missile\" )\n"
           "$Subsystem: turret04, 5, 1.0\n$Default PBanks: ( \"Cap Beam A\" \"Cap Beam B\" )\n"
           "$Subsystem: radar01, 5, 0.0\n"
           "$Subsystem: radar02, 5, 0.0\n"
           "#End\n";
}

// Turret flag bits by short name.
const int BF = TURRET_FLAG_BEAMS_FREE;
const int LK = TURRET_FLAG_LOCKED;
const int TG = TURRET_FLAG_TAGGED_ONLY;

// The capital's turrets in table order.
const char *const CAPITAL_TURRETS[] = {"turret01", "turret02", "turret03", "turret04"};

class CapitalWorldTest;

// One row: set-up on the restored world, the formula (read, checked unless
// unchecked is set, evaluated once) and the check of what it changed.
struct capital_row {
    void (*setup)(CapitalWorldTest &w);
    const char *formula;
    void (*check)(CapitalWorldTest &w);
    bool unchecked = false;
};

class CapitalWorldTest : public sexpaction::ActionWorldTest {
public:
    ship &capital() { return ship_at(capital_obj); }
    ship_subsys *cap_subsys(const char *name) { return subsys("Capital 1", name); }
    // The turret flag word of each of the four turrets.
    std::vector<int> turret_flags()
    {
        std::vector<int> out;
        for (const char *name : CAPITAL_TURRETS) {
            out.push_back(cap_subsys(name)->turret_flags);
        }
        return out;
    }
    void set_all_turret_flags(int flags)
    {
        for (const char *name : CAPITAL_TURRETS) {
            cap_subsys(name)->turret_flags = flags;
        }
    }

    void run_capital_rows(const capital_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const capital_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            fresh();
            if (row.setup) {
                row.setup(*this);
            }
            run(row.formula, row.unchecked);
            if (row.check) {
                row.check(*this);
            }
        }
    }
    // Everything a row may change back as it was made.
    void fresh()
    {
        sexp_init();
        restore_world();
        restore_actions();
        reset_facts();
        restore_capital();
    }

    int capital_obj = -1;
    int friendly = -1;
    int hostile = -1;

protected:
    void SetUp() override
    {
        world.model("testcapital.tof", CAPITAL_MODEL);
        world.table("capital-wep.tbm", capital_weapons());
        world.table("capital-shp.tbm", capital_ships());
        world.tree().write("data/maps/beamtex.tga", bmtest::header_text(16, 16, 16));
        sexpaction::ActionWorldTest::SetUp();
        friendly = iff_lookup_by_name("Friendly");
        hostile = iff_lookup_by_name("Hostile");
        capital_obj = spawn("Test Capital", "Capital 1", {2000.0f, 0.0f, 0.0f}, friendly);
        ASSERT_GE(capital_obj, 0);
        saved_capital.save(&capital());
        saved_capital_object.save(&obj_at(capital_obj));
        ship &s = capital();
        for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
            saved_capital_subsystems.emplace_back();
            saved_capital_subsystems.back().save(ss);
            if (ss->system_info) {
                saved_definitions.emplace_back();
                saved_definitions.back().save(ss->system_info);
            }
        }
        saved_glow.assign(s.glow_bank_active, s.glow_bank_active + s.glow_bank_active_count);
    }
    void TearDown() override
    {
        restore_capital();
        sexpaction::ActionWorldTest::TearDown();
    }
    void restore_capital()
    {
        saved_capital.restore();
        saved_capital_object.restore();
        for (const auto &ss : saved_capital_subsystems) {
            ss.restore();
        }
        for (const auto &def : saved_definitions) {
            def.restore();
        }
        ship &s = capital();
        for (size_t i = 0; i < saved_glow.size() && (int)i < s.glow_bank_active_count; i++) {
            s.glow_bank_active[i] = saved_glow[i];
        }
    }

    sexpquery::saved_bytes<ship> saved_capital;
    sexpquery::saved_bytes<object> saved_capital_object;
    std::vector<sexpquery::saved_bytes<ship_subsys>> saved_capital_subsystems;
    std::vector<sexpquery::saved_bytes<model_subsystem_info>> saved_definitions;
    std::vector<ubyte> saved_glow;
};

}  // namespace sexpcapital

#endif
