// Shared set-up of the weapon table tests: a game tree read through the real
// file layer, the recording renderer with the text-header image reader (still
// images are small text files, animations come from our animation writer),
// the weapon, explosion and muzzle-flash tables back to their program-start
// state, and the developer warnings recorded.
#ifndef TEST_WEAPON_WEAPON_FIXTURE_H
#define TEST_WEAPON_WEAPON_FIXTURE_H

#include "../bmpman/bm_test_util.h"

#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "globalincs/systemvars.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "ship/armor.h"
#include "support/warning_sink.h"
#include "weapon/muzzleflash.h"
#include "weapon/weapon.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <string>

namespace weapontest {

inline void reset_weapon_tables()
{
    weapon_close();
    memset(Weapon_classes, 0, sizeof(Weapon_classes));
    Weapon_explosions.clear();
    Weapon_expl_lod_checkers.clear();
    Muzzle_flash_types.clear();
    Damage_types.clear();
    Modular_tables_loaded = 0;
    parse_modular_table_flag = 0;
    Cmdline_noparseerrors = 0;
    unpause_parse();
    Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
    game_mode = GM_NORMAL;
}

class WeaponTest : public ::testing::Test {
protected:
    void SetUp() override { reset_weapon_tables(); }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        reset_weapon_tables();
        gr_screen = screen_info();
    }

    void table(const std::string &name, const std::string &text) { tree.write("data/tables/" + name, text); }
    // A still image of the text-header reader under data/maps.
    void image(const std::string &name, int w = 16, int h = 16)
    {
        tree.write("data/maps/" + name + ".tga", bmtest::header_text(w, h, 16));
    }
    // An animation of `frames` frames of w x h under data/effects.
    void anim(const std::string &name, int frames = 2, int w = 8, int h = 8)
    {
        std::vector<bmtest::rgb> colours;
        for (int i = 0; i < frames; i++) {
            colours.push_back({40 * (i + 1), 90, 200});
        }
        bmtest::make_ani(tree, "data/effects/" + name + ".ani", w, h, colours, {"--fps", "15"});
    }
    // Starts the file layer and the renderer.
    void start()
    {
        tree.start();
        bmtest::install_renderer();
    }
    // The index of a class that must exist.
    int cls(const char *name)
    {
        const int index = weapon_class_lookup_by_name(name);
        EXPECT_GE(index, 0) << name;
        return index;
    }
    const weapon_class_info &wc(const char *name)
    {
        const int index = cls(name);
        return Weapon_classes[index < 0 ? 0 : index];
    }

    bmtest::GameTree tree;
    testutil::WarningRecorder warnings;
};

// A base table: primaries, secondaries and beams as given (entries only),
// no countermeasures, and a precedence list.
inline std::string weapons_tbl(const std::string &primaries, const std::string &secondaries = "",
                               const std::string &beams = "", const std::string &precedence = "")
{
    std::string out;
    out += "#Primary Weapons\n" + primaries + "#End\n";
    if (!secondaries.empty()) {
        out += "#Secondary Weapons\n" + secondaries + "#End\n";
    }
    if (!beams.empty()) {
        out += "#Beam Weapons\n" + beams + "#End\n";
    }
    out += "$Player Weapon Precedence: (" + precedence + ")\n";
    return out;
}

}  // namespace weapontest

#endif
