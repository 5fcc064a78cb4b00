// Asteroid types: the reader of "asteroid.tbl" (keys, species groups and
// surplus entries, the impact explosion), the fatal check of the species'
// debris types, and the loading of a type's variants.

#include "asteroid/asteroid.h"

#include "../bmpman/bm_test_util.h"

#include "bmpman/bmpman.h"
#include "model/model.h"
#include "species_defs/species_defs.h"
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One entry: rocks (a name with "Asteroid") carry a third model key.
std::string entry(const std::string &name, float hit_points = 10.0f, const char *models = nullptr)
{
    std::string text = "$Name: " + name + "\n";
    if (models) {
        text += models;
    } else {
        text += "$TOF file1: a1.tof\n$TOF file2: a2.tof\n";
        if (name.find("steroid") != std::string::npos) {
            text += "$TOF file3: a3.tof\n";
        }
    }
    text += "$Detail distance: (0, 100, 400)\n$Max Speed: 50\n$Expl inner rad: 5\n$Expl outer rad: 25\n"
            "$Expl damage: 12\n$Expl blast: 300\n$Hitpoints: " +
            std::to_string(hit_points) + "\n";
    return text;
}

const char *const Impact_none = "#End\n$Impact Explosion: none\n$Impact Explosion Radius: 3.5\n";

class AsteroidTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        Asteroid_info.clear();
        Asteroid_impact_explosion_ani = 7;
    }
    void TearDown() override { Asteroid_info.clear(); }

    // Starts the world and names the species.
    void start(std::initializer_list<const char *> species)
    {
        ASSERT_TRUE(world.start());
        Species.clear();
        Species.resize(species.size());
        size_t i = 0;
        for (const char *name : species) {
            strcpy(Species[i++].species_name, name);
        }
    }

    testworld::TestWorld world;
};

// Rocks first, then three entries per species; a surplus entry of a group is
// dropped without moving the later types; when two species names occur in an
// entry's name the later species takes it.
TEST_F(AsteroidTypeTest, EntriesGroupBySpeciesAndSurplusIsDropped)
{
    std::string text = "#Asteroid Types\n";
    text += entry("Small Asteroid", 1) + entry("Medium Asteroid", 2) + entry("Large Asteroid", 3);
    text += entry("Tern bits 1", 4) + entry("Tern bits 2", 5) + entry("Tern bits 3", 6);
    text += entry("tern bits surplus", 99);
    text += entry("Asteroid the fourth", 98);
    // "Sterna" holds "tern" too: the later species wins.
    text += entry("Sterna bits 1", 7) + entry("STERNA bits 2", 8) + entry("sterna bits 3", 9);
    world.table("asteroid.tbl", text + Impact_none);
    start({"Tern", "Sterna"});

    asteroid_init();

    ASSERT_EQ(Asteroid_info.size(), 9u);
    const char *const names[] = {"Small Asteroid", "Medium Asteroid", "Large Asteroid", "Tern bits 1", "Tern bits 2",
                                 "Tern bits 3", "Sterna bits 1", "STERNA bits 2", "sterna bits 3"};
    for (int i = 0; i < 9; i++) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(Asteroid_info[i].name, names[i]);
        EXPECT_FLOAT_EQ(Asteroid_info[i].hit_points, (float)(i + 1));
        for (int v = 0; v < MAX_ASTEROID_VARIANTS; v++) {
            EXPECT_EQ(Asteroid_info[i].model_numbers[v], -1);
            EXPECT_EQ(Asteroid_info[i].models[v], nullptr);
        }
    }
    // Every key of one entry.
    const asteroid_info &rock = Asteroid_info[0];
    EXPECT_STREQ(rock.model_files[0], "a1.tof");
    EXPECT_STREQ(rock.model_files[1], "a2.tof");
    EXPECT_STREQ(rock.model_files[2], "a3.tof");
    ASSERT_EQ(rock.detail_count, 3);
    EXPECT_EQ(rock.detail_ranges[1], 100);
    EXPECT_EQ(rock.detail_ranges[2], 400);
    EXPECT_FLOAT_EQ(rock.speed_limit, 50.0f);
    EXPECT_FLOAT_EQ(rock.blast_inner_radius, 5.0f);
    EXPECT_FLOAT_EQ(rock.blast_outer_radius, 25.0f);
    EXPECT_FLOAT_EQ(rock.blast_damage, 12.0f);
    EXPECT_FLOAT_EQ(rock.blast_force, 300.0f);
    // Wreckage has two variants only.
    EXPECT_STREQ(Asteroid_info[3].model_files[2], "");
    // "none" leaves no impact explosion; the radius is read all the same.
    EXPECT_EQ(Asteroid_impact_explosion_ani, -1);
    EXPECT_FLOAT_EQ(Asteroid_impact_explosion_radius, 3.5f);
}

// A third model key in an entry that is not a rock is no key of that entry:
// the parser stops on it, and start-up ends.
TEST_F(AsteroidTypeTest, ThirdModelKeyOnWreckageIsAParseError)
{
    std::string text = "#Asteroid Types\n" + entry("Small Asteroid") + entry("Medium Asteroid") +
                       entry("Large Asteroid") +
                       entry("Tern 1", 1, "$TOF file1: a.tof\n$TOF file2: b.tof\n$TOF file3: c.tof\n");
    world.table("asteroid.tbl", text + Impact_none);
    start({"Tern"});
    EXPECT_EXIT(asteroid_init(), ::testing::ExitedWithCode(1),
                "Missing required token: \\[\\$Detail distance:\\]. Found \\[\\$TOF file3: c.tof\\]");
}

TEST_F(AsteroidTypeTest, MissingTableEndsStartUp)
{
    start({"Tern"});
    EXPECT_EXIT(asteroid_init(), ::testing::ExitedWithCode(1),
                "\"asteroid.tbl\" not found in the data root's tables folder \\(");
}

// A species without three entries ends the program with every such species
// named, one per line.
TEST_F(AsteroidTypeTest, SpeciesMissingDebrisTypesIsFatal)
{
    std::string text = "#Asteroid Types\n" + entry("Small Asteroid") + entry("Medium Asteroid") +
                       entry("Large Asteroid") + entry("Tern 1") + entry("Tern 2") + entry("Tern 3") +
                       entry("Gull 1") + entry("Gull 2");
    world.table("asteroid.tbl", text + Impact_none);
    start({"Tern", "Gull", "Auk"});
    EXPECT_EXIT(asteroid_init(), ::testing::ExitedWithCode(1),
                "The following species are missing debris types in asteroids.tbl:\nGull\nAuk\n");
}

// The impact explosion is loaded as an animation; a name longer than 31
// characters is cut.
TEST_F(AsteroidTypeTest, ImpactExplosionAndLongNames)
{
    std::vector<bmtest::rgb> colours = {{200, 0, 0}, {100, 0, 0}, {50, 0, 0}};
    bmtest::make_ani(world.tree(), "data/effects/flash.ani", 8, 8, colours, {"--fps", "10"});
    const std::string long_name = "Small Asteroid with a name far longer than it may be";
    std::string text = "#Asteroid Types\n" + entry(long_name) + entry("Tern 1") + entry("Tern 2") + entry("Tern 3");
    world.table("asteroid.tbl", text + "#End\n$Impact Explosion: flash\n$Impact Explosion Radius: 2\n");
    start({"Tern"});
    asteroid_init();
    ASSERT_EQ(Asteroid_info.size(), 4u);
    EXPECT_EQ(std::string(Asteroid_info[0].name), long_name.substr(0, 31));
    EXPECT_GE(Asteroid_impact_explosion_ani, 0);
    EXPECT_FLOAT_EQ(Asteroid_impact_explosion_radius, 2.0f);
}

// Loading a variant: a real model gets its number and the table's detail
// distances; "none" and an empty name are not loaded; bad numbers do nothing.
TEST_F(AsteroidTypeTest, LoadingVariants)
{
    world.model("pebble.tof", "version 2117\nsubmodel a\n  sphere 3\nend\nsubmodel b\n  sphere 1\nend\n"
                              "detail a b\n");
    std::string text = "#Asteroid Types\n" +
                       entry("Small Asteroid", 1, "$TOF file1: pebble.tof\n$TOF file2: none\n$TOF file3: \n") +
                       entry("Tern 1") + entry("Tern 2") + entry("Tern 3");
    world.table("asteroid.tbl", text + Impact_none);
    start({"Tern"});
    asteroid_init();
    ASSERT_EQ(Asteroid_info.size(), 4u);

    for (int v = 0; v < 3; v++) {
        asteroid_load(0, v);
    }
    asteroid_load(-1, 0);
    asteroid_load(4, 0);
    asteroid_load(0, 3);
    const asteroid_info &rock = Asteroid_info[0];
    ASSERT_GE(rock.model_numbers[0], 0);
    ASSERT_NE(rock.models[0], nullptr);
    EXPECT_EQ(rock.models[0], model_get_polymodel(rock.model_numbers[0]));
    EXPECT_FLOAT_EQ(rock.models[0]->detail_distances[0], 0.0f);
    EXPECT_FLOAT_EQ(rock.models[0]->detail_distances[1], 100.0f);
    EXPECT_EQ(rock.model_numbers[1], -1);
    EXPECT_EQ(rock.model_numbers[2], -1);
    EXPECT_EQ(rock.models[1], nullptr);
}

// The bundled table passes the species check of the bundled species, every
// model it names is in the bundled set, and its impact explosion is the
// bundled flash animation with its radius.
TEST(AsteroidBundledData, BundledTableCoversEverySpecies)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    const std::filesystem::path effects = std::filesystem::path(TEST_BINARY_DIR) / "data" / "effects";
    std::filesystem::create_directories(world.tree().file("data/effects"));
    std::filesystem::copy(effects, world.tree().file("data/effects"),
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    ASSERT_TRUE(world.start());
    Asteroid_info.clear();
    asteroid_init();
    ASSERT_EQ(Asteroid_info.size(), 3u + 3u * Species.size());
    ASSERT_GE(Asteroid_impact_explosion_ani, 0) << "impact_flash";
    int frames = 0, fps = 0, w = 0, h = 0;
    ASSERT_GE(bm_get_info(Asteroid_impact_explosion_ani, &w, &h, nullptr, &frames, &fps), 0);
    EXPECT_GE(frames, 2);
    EXPECT_EQ(fps, 12);
    EXPECT_GT(w, 0);
    EXPECT_FLOAT_EQ(Asteroid_impact_explosion_radius, 4.0f);
    for (int type = 0; type < (int)Asteroid_info.size(); type++) {
        for (int v = 0; v < (type < 3 ? 3 : 2); v++) {
            asteroid_load(type, v);
            EXPECT_GE(Asteroid_info[type].model_numbers[v], 0) << Asteroid_info[type].name << " variant " << v;
        }
    }
    Asteroid_info.clear();
}

}  // namespace
