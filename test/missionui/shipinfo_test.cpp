// The ship information box: the facts drawn for classes with and without
// the table's texts, with and without a loaded model (our Mallard), the
// rating thresholds at their edges, the turret row, the German fix of the
// length text, and texts drawn as they are (never as formats).
#include "loadout_fixture.h"

#include "../ui/ui_fixture.h"

#include "localization/localize.h"
#include "model/model.h"
#include "species_defs/species_defs.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include "missionui/missionshipchoice_internal.h"

using namespace loadouttest;

namespace {

// Rows of the box by their offset from the origin (28, 78): the label
// (grey) at d and the value (green) at d + 10, four pixels in.
struct Fact {
    // Stays empty when no label was drawn at this offset, just as value does for a missing value.
    std::string label;
    std::string value;
};

// Draws the box for the Kestrel class through the UI test layer and reads the texts back as rows.
// Tests change the class's fields in place, so TearDown has to undo them.
class ShipInfoTest : public LoadoutTestOn<uitest::UiTest> {
protected:
    void SetUp() override
    {
        LoadoutTestOn<uitest::UiTest>::SetUp();
        // The list is replaced by a single species, so that species index 0 gives "Holmar" as the
        // manufacturer.
        saved_species_ = Species;
        Species.clear();
        species_info holmar{};
        strcpy(holmar.species_name, "Holmar");
        Species.push_back(holmar);
        saved_lang_ = Lcl_current_lang;
        for (int c = 0; c < SHIPS; c++) {
            // Without a ship type and a type text the Type row reads "Unknown".
            Ship_classes[c].ship_type = -1;
        }
        // Tests start without a model; those that need one call load_mallard_model().
        Ship_select_model = -1;
        Ship_select_class = KESTREL;
    }
    void TearDown() override
    {
        // The strings belong to texts_ and the class only borrows them, so its pointers are
        // cleared right after they are freed.
        for (char *&text : texts_) {
            free(text);
            text = nullptr;
        }
        ship_class_info &k = Ship_classes[KESTREL];
        k.type_text = k.length_text = k.maneuverability_text = k.armor_text = nullptr;
        k.gun_mounts_text = k.missile_banks_text = k.manufacturer_text = nullptr;
        // This may still point at an array local to a test body, which is gone by now.
        k.subsystems = nullptr;
        k.subsystem_count = 0;
        Ship_select_model = -1;
        Ship_select_class = -1;
        Species = saved_species_;
        Lcl_current_lang = saved_lang_;
        LoadoutTestOn<uitest::UiTest>::TearDown();
    }

    // Gives a writable heap copy that lives until TearDown. A literal would not do, since the
    // German length fix changes the text in place.
    char *own(const char *text)
    {
        texts_.push_back(strdup(text));
        return texts_.back();
    }

    void load_mallard_model()
    {
        const std::string models = ui_.game_root() + "/data/models";
        std::filesystem::create_directories(models);
        std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/models/mallard.tof", models + "/mallard.tof",
                                   std::filesystem::copy_options::overwrite_existing);
        // The model was copied in after the base set-up, so the file list has to be read again
        // before loading by name.
        ui_.rescan();
        Ship_select_model = model_load("mallard.tof");
        ASSERT_GE(Ship_select_model, 0);
    }

    // The facts as drawn, by offset; fails on a text drawn in another
    // colour or place than a label or a value.
    std::map<int, Fact> facts()
    {
        std::map<int, Fact> out;
        // Label and value of a row end up under the same key: a label at y 178 gives 178 - 78 =
        // 100, its value at y 188 gives 188 - 88 = 100.
        for (const uitest::DrawnText &t : uitest::texts_drawn_by([]() { ss_draw_ship_info(); })) {
            const bool grey = t.r == 105 && t.g == 105 && t.b == 105;
            const bool green = t.r == 0 && t.g == 120 && t.b == 0;
            if (grey && t.x == 28) {
                out[t.y - 78].label = t.text;
            } else if (green && t.x == 32) {
                out[t.y - 88].value = t.text;
            } else {
                // The failure is not fatal, so the remaining texts are still collected and every
                // misplaced one is reported.
                ADD_FAILURE() << "\"" << t.text << "\" at " << t.x << ", " << t.y;
            }
        }
        return out;
    }

    std::vector<char *> texts_;
    std::vector<species_info> saved_species_;
    int saved_lang_ = 0;
};

TEST_F(ShipInfoTest, TheTableTextsAreShownWhenGiven)
{
    ship_class_info &k = Ship_classes[KESTREL];
    // The name is drawn only up to the '#', so "Kestrel" is expected.
    strcpy(k.name, "Kestrel#Alpha");
    k.type_text = own("Space Superiority");
    k.length_text = own("16 m");
    k.maneuverability_text = own("Excellent");
    k.armor_text = own("Light");
    k.gun_mounts_text = own("2");
    k.missile_banks_text = own("2");
    k.manufacturer_text = own("Arrow Yards");
    // The speed shown is the z component with its fraction dropped: 75.9 becomes "75 m/s".
    k.max_velocity = {0.0f, 0.0f, 75.9f};
    std::map<int, Fact> f = facts();
    const std::map<int, Fact> want = {
        {0, {"Class", "Kestrel"}},          {20, {"Type", "Space Superiority"}}, {40, {"Length", "16 m"}},
        {60, {"Max Velocity", "75 m/s"}},   {80, {"Maneuverability", "Excellent"}}, {100, {"Armor", "Light"}},
        {120, {"Gun Mounts", "2"}},         {140, {"Missile Banks", "2"}},       {160, {"Manufacturer", "Arrow Yards"}},
    };
    for (const auto &w : want) {
        EXPECT_EQ(f[w.first].label, w.second.label) << w.first;
        EXPECT_EQ(f[w.first].value, w.second.value) << w.first;
    }
    // Looking up a missing row with [] adds an empty one, which fails the comparisons above; the
    // size check catches rows too many.
    EXPECT_EQ(f.size(), want.size());
}

TEST_F(ShipInfoTest, WithoutTextsOrModelTheValuesAreDerived)
{
    ship_class_info &k = Ship_classes[KESTREL];
    k.species = 0;
    // Hull and shield are added for the armor rating: 180 + 300 = 480, which is "Light".
    k.max_hull_strength = 180.0f;
    k.max_shield_strength = 300.0f;
    std::map<int, Fact> f = facts();
    EXPECT_EQ(f[20].value, "Unknown") << "no ship type";
    EXPECT_EQ(f[40].value, "Unknown");
    EXPECT_EQ(f[80].value, "Unknown");
    EXPECT_EQ(f[100].value, "Light");
    // Without a model the row counts the class's banks and is labelled accordingly; with one it
    // counts gun points as "Gun Mounts".
    EXPECT_EQ(f[120].label, "Gun Banks");
    EXPECT_EQ(f[120].value, "2");
    EXPECT_EQ(f[140].value, "2");
    EXPECT_EQ(f[160].label, "Manufacturer");
    EXPECT_EQ(f[160].value, "Holmar");
    // count() is used because [] would create the row. With no turret row the manufacturer stays
    // at 160.
    EXPECT_EQ(f.count(180), 0u);

    // No banks at all: "None".
    k.primary_bank_count = 0;
    k.secondary_bank_count = 0;
    f = facts();
    EXPECT_EQ(f[120].value, "None");
    EXPECT_EQ(f[140].value, "None");
}

TEST_F(ShipInfoTest, WithAModelLengthGunsAndTurretsComeFromIt)
{
    load_mallard_model();
    const loaded_model *pm = model_get_polymodel(Ship_select_model);
    int points = 0;
    // The expected number of mounts is the sum of the slots over all gun banks, not the number of
    // banks.
    for (int b = 0; b < pm->gun_bank_count; b++) {
        points += pm->gun_banks[b].slot_count;
    }
    // Two turrets around an engine: a result of 2 shows that other subsystem types are skipped.
    model_subsystem_info subsystems[3] = {};
    subsystems[0].type = SUBSYSTEM_TURRET;
    subsystems[1].type = SUBSYSTEM_ENGINE;
    subsystems[2].type = SUBSYSTEM_TURRET;
    ship_class_info &k = Ship_classes[KESTREL];
    k.subsystems = subsystems;
    k.subsystem_count = 3;
    k.species = 0;

    std::map<int, Fact> f = facts();
    // The length is the model's extent along z, cut to a whole number.
    EXPECT_EQ(f[40].value, std::to_string((int)(pm->box_max.z - pm->box_min.z)) + " M");
    EXPECT_EQ(f[120].label, "Gun Mounts");
    EXPECT_EQ(f[120].value, points ? std::to_string(points) : std::string("None"));
    EXPECT_EQ(f[160].label, "Turrets");
    EXPECT_EQ(f[160].value, "2");
    // The turret row takes offset 160 and pushes the manufacturer down by one row of 20.
    EXPECT_EQ(f[180].label, "Manufacturer");
}

TEST_F(ShipInfoTest, RatingsAtTheirEdges)
{
    load_mallard_model();
    ship_class_info &k = Ship_classes[KESTREL];
    const struct {
        // The sum x + y is rated, not the larger axis: 10 + 4.99 and 7 + 7.99 both give 14.99,
        // "Very Poor", while 7.5 + 7.5 = 15 is "Extremely Poor". A sum of exactly 7 is already
        // "Good".
        float x, y;
        const char *word;
    } turns[] = {{3.45f, 3.45f, "Excellent"}, {3.5f, 3.5f, "Good"}, {4.0f, 4.99f, "Average"}, {4.5f, 4.5f, "Poor"},
                 {7.0f, 7.99f, "Very Poor"},  {10.0f, 4.99f, "Very Poor"}, {7.5f, 7.5f, "Extremely Poor"}};
    for (const auto &t : turns) {
        // The z time does not count: 7 + 7.99 + 1 would be above 15, yet the rating stays "Very
        // Poor".
        k.rotation_time = {t.x, t.y, 1.0f};
        EXPECT_EQ(facts()[80].value, t.word) << t.x + t.y;
    }
    const struct {
        // Again the sum decides, and upper limits belong to the lower rating: 600 is "Light", 600
        // + 1 "Average", 700 still "Average" and 701 "Medium".
        float hull, shield;
        const char *word;
    } armour[] = {{600, 0, "Light"},          {600, 1, "Average"},         {700, 0, "Average"},
                  {701, 0, "Medium"},         {1100, 0, "Heavy"},          {1300, 0, "Very Heavy"},
                  {1301, 0, "Ultra Heavy"},   {30000, 0, "Light Capital"}, {75000, 0, "Medium Capital"},
                  {200000, 0, "Heavy Capital"}, {800000, 0, "Very Heavy Capital"}, {800000, 1, "Ultra Heavy Capital"}};
    for (const auto &a : armour) {
        k.max_hull_strength = a.hull;
        k.max_shield_strength = a.shield;
        EXPECT_EQ(facts()[100].value, a.word) << a.hull + a.shield;
    }
}

TEST_F(ShipInfoTest, GermanLengthLosesTheFinalLetterOfMetersOnce)
{
    ship_class_info &k = Ship_classes[KESTREL];
    k.length_text = own("16 Meters, 20 Meters");
    Lcl_current_lang = LCL_GERMAN;
    // The 's' is overwritten with a space, so the text keeps its length and a gap appears before
    // the comma.
    EXPECT_EQ(facts()[40].value, "16 Meter , 20 Meters");
    EXPECT_STREQ(k.length_text, "16 Meter , 20 Meters");
    // Since the class's own text was changed, the next draw finds the second "Meters" and shortens
    // that one.
    EXPECT_EQ(facts()[40].value, "16 Meter , 20 Meter ");
    Lcl_current_lang = 0;
    k.length_text = own("16 Meters");
    EXPECT_EQ(facts()[40].value, "16 Meters");
}

TEST_F(ShipInfoTest, TextsAreDrawnAsTheyAre)
{
    ship_class_info &k = Ship_classes[KESTREL];
    // If a text were used as a format, %s and %n would read arguments that do not exist, and "%%"
    // in the type text would shrink to "%".
    strcpy(k.name, "%s%n%x");
    k.type_text = own("%d%% %s");
    k.manufacturer_text = own("%n%n%n");
    std::map<int, Fact> f = facts();
    EXPECT_EQ(f[0].value, "%s%n%x");
    EXPECT_EQ(f[20].value, "%d%% %s");
    EXPECT_EQ(f[160].value, "%n%n%n");

    // An empty name draws the label alone; no class draws nothing.
    k.name[0] = '\0';
    f = facts();
    EXPECT_EQ(f[0].label, "Class");
    EXPECT_EQ(f[0].value, "");
    Ship_select_class = -1;
    EXPECT_TRUE(facts().empty());
}

}  // namespace
