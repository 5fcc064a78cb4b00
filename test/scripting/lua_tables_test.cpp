// The Tables library and the class handles on our bundled tables: nothing
// before the tables are read, then the ship and weapon classes counted from
// 1; renames through handles that later lookups see; the ship class
// variables against "ships.tbl"; the tech-room bit for both kinds of pilot;
// and renderTechModel's calls on the recording renderer.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/weapon.h"
#include "lua_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

class TablesLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        world_ = std::make_unique<testworld::TestWorld>();
        world_->use_bundled_data();
        state_ = std::make_unique<luatest::State>();
    }
    void TearDown() override
    {
        state_.reset();
        world_.reset();
    }
    bool start() { return world_->start(); }
    std::string eval(const std::string &e) { return state_->eval(e); }
    std::string run(const std::string &c) { return state_->run(c); }

    // The int a handle holds and its type name; "" for no handle.
    std::string handle(const std::string &expression, int *value)
    {
        lua_State *L = state_->L;
        const int base = lua_gettop(L);
        const std::string chunk = "return " + expression;
        *value = -99;
        if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "t") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            lua_settop(L, base);
            return "error";
        }
        const char *name = lua_handle_type_name(L, -1);
        std::string out = name ? name : "";
        if (name && lua_objlen(L, -1) >= sizeof(int)) {
            memcpy(value, lua_touserdata(L, -1), sizeof(int));
        }
        lua_settop(L, base);
        return out;
    }
    // Pushes a handle of type holding value as the global name.
    void set_handle(const char *name, int type, int value)
    {
        lua_push_arg_o(state_->L, lua_object_data{type, &value, (int)sizeof(value)});
        lua_setglobal(state_->L, name);
    }

    std::unique_ptr<testworld::TestWorld> world_;
    std::unique_ptr<luatest::State> state_;
};

}  // namespace

// Every member answers nothing (the counts 0) until the ship tables are
// read, the weapon members included; then they answer from the tables.
TEST_F(TablesLibrary, NothingBeforeTheTablesAreReadThenTheClassesCountedFromOne)
{
    testworld::reset_class_tables();
    ASSERT_EQ(Ship_tables_loaded, 0);
    EXPECT_EQ(eval("tb.getNumShipClasses(), tb.getNumWeaponClasses()"), "0,0");
    const char *const lookups[] = {"tb.getShipClassByIndex(1)", "tb.getShipClass('Kestrel')",
                                   "tb.getWeaponClassByName('Red Laser')", "tb.getWeaponClassByIndex(1)"};
    for (const char *e : lookups) {
        EXPECT_EQ(eval(e), "") << e;
    }

    ASSERT_TRUE(start());
    ASSERT_EQ(Ship_tables_loaded, 1);
    EXPECT_EQ(eval("tb.getNumShipClasses(), tb.getNumWeaponClasses()"),
              std::to_string(Num_ship_classes) + "," + std::to_string(Num_weapon_types));
    int value = -1;
    EXPECT_EQ(handle("tb.getShipClassByIndex(1)", &value), "shipclass");
    EXPECT_EQ(value, 0);
    EXPECT_STREQ(Ship_classes[0].name, "Kestrel");
    EXPECT_EQ(handle("tb.getShipClassByIndex(tb.getNumShipClasses())", &value), "shipclass");
    EXPECT_EQ(value, Num_ship_classes - 1);
    EXPECT_EQ(handle("tb.getShipClass('HERON')", &value), "shipclass");
    EXPECT_EQ(value, ship_class_lookup_by_name("Heron"));
    EXPECT_EQ(handle("tb.getWeaponClassByName('hornet missile')", &value), "weaponclass");
    EXPECT_EQ(value, weapon_class_lookup_by_name("Hornet Missile"));
    EXPECT_EQ(handle("tb.getWeaponClassByIndex(tb.getNumWeaponClasses())", &value), "weaponclass");
    EXPECT_EQ(value, Num_weapon_types - 1);
    EXPECT_EQ(eval("tb.getWeaponClassByIndex(tb.getNumWeaponClasses()).Name"),
              Weapon_classes[Num_weapon_types - 1].name);

    const char *const outside[] = {"tb.getShipClassByIndex(0)", "tb.getShipClassByIndex(tb.getNumShipClasses() + 1)",
                                   "tb.getShipClass('Nothing')", "tb.getWeaponClassByIndex(0)",
                                   "tb.getWeaponClassByIndex(tb.getNumWeaponClasses() + 1)",
                                   "tb.getWeaponClassByName('Nothing')"};
    for (const char *e : outside) {
        EXPECT_EQ(eval(e), "") << e;
    }
}

// A name written through a handle is cut to its field and renames the
// table entry: lookups by the new name find it, the old name finds none.
TEST_F(TablesLibrary, RenamesAreCutToTheirFieldsAndChangeLaterLookups)
{
    ASSERT_TRUE(start());
    const std::string forty(40, 'w');
    const std::string cut31(31, 'w');
    run("w = tb.getWeaponClassByName('Red Laser') w.Name = '" + forty + "'");
    EXPECT_EQ(eval("w.Name"), cut31);
    EXPECT_EQ(eval("tb.getWeaponClassByName('Red Laser')"), "");
    int value = -1;
    EXPECT_EQ(handle("tb.getWeaponClassByName('" + cut31 + "')", &value), "weaponclass");
    EXPECT_EQ(std::string(Weapon_classes[value].name), cut31);
    EXPECT_EQ(weapon_class_lookup_by_name(cut31.c_str()), value);

    run("k = tb.getShipClass('Kestrel') k.Name = 'Kestrel Mk2' k.ShortName = '" + forty + "'");
    EXPECT_EQ(eval("tb.getShipClass('Kestrel')"), "");
    EXPECT_EQ(eval("tb.getShipClass('Kestrel Mk2').ShortName"), cut31);
    EXPECT_EQ(ship_class_lookup_by_name("Kestrel Mk2"), 0);

    // Ship types and species are renamed through the class's handles.
    run("t = k.Type t.Name = '" + forty + "' s = k.Species s.Name = 'Holm'");
    EXPECT_EQ(std::string(Ship_types[(size_t)Ship_classes[0].ship_type].name), cut31);
    EXPECT_STREQ(Species[(size_t)Ship_classes[0].species].species_name, "Holm");
    EXPECT_EQ(eval("tb.getShipClass('Heron').Type.Name"), Ship_types[(size_t)Ship_classes[1].ship_type].name);

    // A model's file name holds 63 characters; the model loader finds the
    // loaded model under its new name.
    const int model = model_load(Ship_classes[1].model_file);
    ASSERT_GE(model, 0);
    set_handle("m", Lua_type_model, model);
    const std::string seventy(70, 'f');
    run("m.Filename = '" + seventy + "'");
    EXPECT_EQ(eval("m.Filename"), std::string(63, 'f'));
    EXPECT_EQ(model_load(std::string(63, 'f').c_str()), model);

    // Handles past their tables, and an empty model slot, read nothing.
    set_handle("past_type", Lua_type_shiptype, (int)Ship_types.size());
    set_handle("past_species", Lua_type_species, (int)Species.size());
    set_handle("past_weapon", Lua_type_weaponclass, Num_weapon_types);
    set_handle("no_model", Lua_type_model, model + 1);
    set_handle("negative", Lua_type_weaponclass, -1);
    for (const char *e : {"past_type.Name", "past_species.Name", "past_weapon.Name", "no_model.Filename",
                          "negative.Name"}) {
        EXPECT_EQ(eval(e), "nil") << e;
    }
    EXPECT_EQ(run("past_type.Name = 'x' no_model.Filename = 'y'"), "");
}

// The thirteen variables read the class of "ships.tbl" they name.
TEST_F(TablesLibrary, ShipClassVariablesReadOurShipTable)
{
    ASSERT_TRUE(start());
    for (int i = 0; i < Num_ship_classes; i++) {
        const ship_class_info &sc = Ship_classes[i];
        run("c = tb.getShipClassByIndex(" + std::to_string(i + 1) + ")");
        auto text = [](const char *t) { return std::string(t ? t : ""); };
        const std::string expected = std::string(sc.name) + "|" + sc.short_name + "|" + text(sc.type_text) + "|" +
                                     text(sc.maneuverability_text) + "|" + text(sc.armor_text) + "|" +
                                     text(sc.manufacturer_text) + "|" + text(sc.description) + "|" +
                                     text(sc.tech_description);
        EXPECT_EQ(eval("table.concat({c.Name, c.ShortName, c.TypeString, c.ManeuverabilityString, c.ArmorString, "
                       "c.ManufacturerString, c.Description, c.TechDescription}, '|')"),
                  expected)
            << sc.name;
        char numbers[128];
        snprintf(numbers, sizeof(numbers), "%.14g,%d,%.14g", (double)sc.afterburner_fuel, sc.countermeasure_count,
                 (double)sc.max_hull_strength);
        EXPECT_EQ(eval("c.AfterburnerFuelMax, c.CountermeasuresMax, c.HitpointsMax"), numbers) << sc.name;
        int value = -1;
        EXPECT_EQ(handle("c.Species", &value), "species");
        EXPECT_EQ(value, sc.species);
        EXPECT_EQ(handle("c.Type", &value), "shiptype");
        EXPECT_EQ(value, sc.ship_type);
    }
    run("k = tb.getShipClass('Kestrel')");
    EXPECT_EQ(eval("k.Name, k.ShortName, k.TypeString, k.ManufacturerString, k.HitpointsMax, k.AfterburnerFuelMax, "
                   "k.CountermeasuresMax, k.Species.Name"),
              "Kestrel,Kestrel,Space Superiority,Arrow Yards,180,300,25,Holmar");
    // A class without a tech description reads "".
    Ship_classes[2].tech_description = (char *)mem_free(Ship_classes[2].tech_description);
    EXPECT_EQ(eval("tb.getShipClassByIndex(3).TechDescription"), "");
}

// Assignments change the class; values out of range are ignored and the
// stored value is reported.
TEST_F(TablesLibrary, ShipClassAssignmentsKeepTheirRanges)
{
    ASSERT_TRUE(start());
    run("k = tb.getShipClass('Kestrel')");
    run("k.HitpointsMax = 250 k.AfterburnerFuelMax = 0 k.CountermeasuresMax = 40");
    EXPECT_EQ(Ship_classes[0].max_hull_strength, 250.0f);
    EXPECT_EQ(Ship_classes[0].afterburner_fuel, 0.0f);
    EXPECT_EQ(Ship_classes[0].countermeasure_count, 40);
    run("k.HitpointsMax = -1 k.AfterburnerFuelMax = -5 k.CountermeasuresMax = -2");
    EXPECT_EQ(eval("k.HitpointsMax, k.AfterburnerFuelMax, k.CountermeasuresMax"), "250,0,40");

    run("k.Description = 'A new line' k.TechDescription = 'Tech'");
    EXPECT_STREQ(Ship_classes[0].description, "A new line");
    EXPECT_EQ(eval("k.TechDescription"), "Tech");

    const int species_before = Ship_classes[0].species;
    const int last_species = (int)Species.size() - 1;
    set_handle("bad_species", Lua_type_species, (int)Species.size());
    set_handle("last_species", Lua_type_species, last_species);
    run("k.Species = bad_species");
    EXPECT_EQ(Ship_classes[0].species, species_before);
    int value = -1;
    EXPECT_EQ(handle("(function() k.Species = last_species return k.Species end)()", &value), "species");
    EXPECT_EQ(value, last_species);
    EXPECT_EQ(Ship_classes[0].species, last_species);

    const int type_before = Ship_classes[0].ship_type;
    set_handle("bad_type", Lua_type_shiptype, (int)Ship_types.size());
    run("k.Type = bad_type");
    EXPECT_EQ(Ship_classes[0].ship_type, type_before);
    set_handle("type0", Lua_type_shiptype, 0);
    run("k.Type = type0");
    EXPECT_EQ(Ship_classes[0].ship_type, 0);

    // A handle past the classes reads nil from every variable and function.
    set_handle("past", Lua_type_shipclass, Num_ship_classes);
    EXPECT_EQ(eval("past.Name == nil, past.HitpointsMax == nil, past.Type == nil, past:IsInTechroom() == nil, "
                   "past:renderTechModel(0, 0, 10, 10)"),
              "true,true,true,true,false");
}

// The multiplayer bit counts for a multiplayer pilot only; the plain
// tech-database flag sets both bits.
TEST_F(TablesLibrary, IsInTechroomByThePilotsKind)
{
    ASSERT_TRUE(start());
    player_init();
    const struct {
        uint flags;
        int multi_pilot;
        const char *answer;
    } cases[] = {
        {SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI, 0, "true"},
        {SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI, 1, "true"},
        {SCF_IN_TECH_DATABASE_MULTI, 0, "false"},
        {SCF_IN_TECH_DATABASE_MULTI, 1, "true"},
        {0, 0, "false"},
        {0, 1, "false"},
    };
    const uint saved = Ship_classes[1].flags;
    for (const auto &c : cases) {
        Ship_classes[1].flags = (saved & ~(SCF_IN_TECH_DATABASE | SCF_IN_TECH_DATABASE_MULTI)) | c.flags;
        Player->flags = c.multi_pilot ? (Player->flags | PLAYER_FLAG_IS_MULTI) : (Player->flags & ~PLAYER_FLAG_IS_MULTI);
        EXPECT_EQ(eval("tb.getShipClassByIndex(2):IsInTechroom()"), c.answer) << c.flags << " " << c.multi_pilot;
    }
    Player->flags &= ~PLAYER_FLAG_IS_MULTI;
    // Our table's Kestrel is in the tech database.
    EXPECT_EQ(eval("tb.getShipClass('Kestrel'):IsInTechroom()"), "true");
}

// What renderTechModel hands the renderer: the rectangle as the clip, one
// 3-D frame with the class's model drawn in it, the clip reset; a rectangle
// whose right or bottom edge lies before its left or top draws nothing.
TEST_F(TablesLibrary, RenderTechModelDrawsIntoItsRectangleOrNothing)
{
    ASSERT_TRUE(start());
    recording_renderer::install();
    gr_screen.gf_bm_read_header = gr_stub_read_header;
    gr_screen.gf_bm_lock = gr_stub_lock;
    run("k = tb.getShipClass('Kestrel')");

    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 99, 200)"), "false");
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 300, 79)"), "false");
    EXPECT_TRUE(recording_renderer::calls().empty()) << recording_renderer::names().size();

    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 300, 230)"), "true");
    const recorded_call *clip = recording_renderer::last("gf_set_clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->args, (std::vector<double>{100, 80, 200, 150, 0}));
    EXPECT_EQ(recording_renderer::count("gf_reset_clip"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 1);
    EXPECT_EQ(recording_renderer::count("gf_end_projection"), 1);
    EXPECT_GE(Ship_classes[0].model_num, 0);
    EXPECT_EQ(r3d_frame_depth(), 0);
    const size_t drawn = recording_renderer::calls().size();
    EXPECT_GT(drawn, 8u);

    // Percentages beyond 100 draw as 100, a full turn: the same calls as 0.
    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 300, 230, 0, 0, 0)"), "true");
    const std::vector<recorded_call> at_zero = recording_renderer::calls();
    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 300, 230, 150, 0, -20)"), "true");
    std::vector<recorded_call> at_full = recording_renderer::calls();
    ASSERT_EQ(at_full.size(), at_zero.size());
    for (size_t i = 0; i < at_full.size(); i++) {
        ASSERT_EQ(at_full[i].name, at_zero[i].name);
        ASSERT_EQ(at_full[i].args.size(), at_zero[i].args.size()) << at_full[i].name;
        for (size_t a = 0; a < at_full[i].args.size(); a++) {
            EXPECT_NEAR(at_full[i].args[a], at_zero[i].args[a], 1e-3) << at_full[i].describe();
        }
    }
    // The default turn (40 %) is another picture.
    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 300, 230)"), "true");
    const std::vector<recorded_call> at_default = recording_renderer::calls();
    bool differs = false;
    for (size_t i = 0; i < at_default.size() && i < at_zero.size(); i++) {
        for (size_t a = 0; a < at_default[i].args.size() && a < at_zero[i].args.size(); a++) {
            differs = differs || std::abs(at_default[i].args[a] - at_zero[i].args[a]) > 1e-3;
        }
    }
    EXPECT_TRUE(differs);

    // A zero-width rectangle still draws, into a zero-width clip.
    recording_renderer::clear();
    EXPECT_EQ(eval("k:renderTechModel(100, 80, 100, 230)"), "true");
    EXPECT_EQ(recording_renderer::last("gf_set_clip")->args, (std::vector<double>{100, 80, 0, 150, 0}));

    // A class whose model cannot be loaded draws nothing.
    std::strcpy(Ship_classes[1].model_file, "missing.tof");
    Ship_classes[1].model_num = -1;
    recording_renderer::clear();
    EXPECT_EQ(eval("tb.getShipClass('Heron'):renderTechModel(0, 0, 50, 50)"), "false");
    EXPECT_EQ(recording_renderer::count("gf_set_clip"), 0);
    gr_screen = screen_info();
}
