// Shared set-up of the ship table tests: the weapon-table game tree (real
// file layer, recording renderer, warnings recorded) with a small weapon
// table read, three species, two armour types and four AI classes, and the
// ship tables back to their program-start state.
#ifndef TEST_SHIP_SHIP_FIXTURE_H
#define TEST_SHIP_SHIP_FIXTURE_H

#include "../weapon/weapon_fixture.h"

#include "ai/ai.h"
#include "model/model.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace shiptest {

// Weapons every ship test may name: two lasers, a ballistic gun, a missile,
// a beam and a countermeasure.
const char SHIP_TEST_WEAPONS[] = "#Primary Weapons\n"
                                 "$Name: Laser A\n"
                                 "$Name: Laser B\n"
                                 "$Name: Slug Gun\n$Flags: ( \"ballistic\" )\n"
                                 "#End\n"
                                 "#Secondary Weapons\n"
                                 "$Name: Missile A\n"
                                 "$Name: Missile B\n"
                                 "#End\n"
                                 "#Beam Weapons\n"
                                 "$Name: Beam A\n$Flags: ( \"beam\" )\n"
                                 "#End\n"
                                 "#Countermeasures\n"
                                 "$Name: Chaff\n"
                                 "#End\n"
                                 "$Player Weapon Precedence: ( \"Laser A\" )\n";

inline const char *const *ai_class_names()
{
    static const char *const names[] = {"Coward", "Regular", "Veteran", "Ace"};
    return names;
}

inline void reset_ship_tables()
{
    ship_close();
    Ship_types.clear();
    Species.clear();
    Armor_types.clear();
    Ship_cloakmap_bitmap = -1;
}

class ShipTest : public weapontest::WeaponTest {
protected:
    void SetUp() override
    {
        weapontest::WeaponTest::SetUp();
        reset_ship_tables();
        saved_ai_names_ = Ai_class_names;
        saved_ai_count_ = Num_ai_classes;
        Ai_class_names = const_cast<const char **>(ai_class_names());
        Num_ai_classes = 4;
        for (const char *name : {"Holmar", "Olmaran", "Kethra"}) {
            species_info s{};
            SAFE_STRCPY(s.species_name, name);
            generic_anim_init(&s.thruster_pri_normal, (std::string(name) + "_flame").c_str());
            generic_anim_init(&s.thruster_pri_afterburn, (std::string(name) + "_flame_ab").c_str());
            generic_anim_init(&s.thruster_glow_normal, (std::string(name) + "_glow").c_str());
            generic_anim_init(&s.thruster_glow_afterburn, (std::string(name) + "_glow_ab").c_str());
            generic_bitmap_init(&s.thruster_sec_normal, (std::string(name) + "_sec").c_str());
            generic_bitmap_init(&s.thruster_sec_afterburn, (std::string(name) + "_sec_ab").c_str());
            Species.push_back(s);
        }
        for (const char *name : {"Plate", "Plated Heavy"}) {
            ArmorType a{};
            SAFE_STRCPY(a.name, name);
            Armor_types.push_back(a);
        }
        table("weapons.tbl", SHIP_TEST_WEAPONS);
    }
    void TearDown() override
    {
        reset_ship_tables();
        model_unload_all();
        Ai_class_names = saved_ai_names_;
        Num_ai_classes = saved_ai_count_;
        weapontest::WeaponTest::TearDown();
    }

    // Writes ships.tbl (and add-ons) and reads the tables as start-up does:
    // weapons first, then the ship tables.
    void read_ships(const std::string &base, const std::vector<std::pair<std::string, std::string>> &addons = {})
    {
        table("ships.tbl", base);
        for (const auto &a : addons) {
            table(a.first, a.second);
        }
        start();
        model_init();
        weapon_init();
        warnings.clear();
        ship_init_tables();
    }
    // A ships.tbl holding only the given class entries.
    static std::string classes(const std::string &entries) { return "#Ship Classes\n" + entries + "#End\n"; }

    // The class of that name, which must exist.
    ship_class_info &sc(const char *name)
    {
        const int index = ship_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return Ship_classes[index < 0 ? 0 : index];
    }
    int weapon(const char *name) { return cls(name); }

    // Writes a model made by our model writer into data/models.
    void model(const std::string &name, const std::string &description)
    {
        const std::string desc = tree.scratch(name + "d");
        testutil::write_file(desc, description);
        std::filesystem::create_directories(tree.file("data/models"));
        const testutil::ChildResult r = testutil::run_program(std::string(TEST_BINARY_DIR) + "/tools/tofgen",
                                                              {desc, "-o", tree.file("data/models/" + name)});
        ASSERT_EQ(r.exit_status, 0) << r.err;
    }

    // Runs the start-up read in a child and returns how it ended.
    testutil::ChildResult read_in_child(const std::string &base)
    {
        table("ships.tbl", base);
        return testutil::run_in_child([&] {
            Cmdline_noparseerrors = 1;
            start();
            model_init();
            weapon_init();
            ship_init_tables();
        });
    }

private:
    const char **saved_ai_names_ = nullptr;
    int saved_ai_count_ = 0;
};

}  // namespace shiptest

#endif
