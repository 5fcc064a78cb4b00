// Species definitions: the built-in text, tables and add-on tables with
// "+nocreate" changes, defaults by name, "<none>", and broken tables.
#include "iff_defs/iff_defs.h"
#include "species_defs/species_defs.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Species is a global shared by the whole test program, so it is emptied on both sides of a test.
// An entry left behind would shift the indices checked here and could turn a new species into a
// second one of the same name.
class SpeciesTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        Species.clear();
    }
    void TearDown() override
    {
        Species.clear();
        TableTest::TearDown();
    }

    // The teams of the built-in table, then the species of text as an add-on
    // table would be read.
    void read_species(const std::string &name, const std::string &text)
    {
        // The teams must be loaded before the species, because "$Default IFF" is looked up among
        // them by name. Warnings are cleared just before parsing, so the counts in the tests cover
        // the species table alone. The built-in species are not read, so Species holds nothing but
        // the entries of text.
        write_table(name, text);
        start_files();
        iff_init();
        warnings.clear();
        species_parse_table(name.c_str());
    }
};

// A complete new entry with the keys in their order.
std::string full_entry(const std::string &name, const std::string &iff = "Friendly")
{
    // The file names carry the species name, so a test can tell which entry a value came from:
    // "Solo" gives deb_Solo, hit_Solo and pri_Solo. Team, color and multiplier are all given, so
    // no default applies and no warning is raised. The multiplier 0.5 differs from the defaults
    // 1.0, 1.25 and 1.5.
    return "$Species_Name: " + name + "\n"
           "$Default IFF: " + iff + "\n"
           "$ORKA Color: ( 1 2 3 )\n"
           "$MiscAnims:\n"
           "+Debris_Texture: deb_" + name + "\n"
           "+Shield_Hit_ani: hit_" + name + "\n"
           "$ThrustAnims:\n"
           "+Normal: pri_" + name + "\n"
           "+Afterburn: priab_" + name + "\n"
           "$ThrustGlows:\n"
           "+Normal: glow_" + name + "\n"
           "+Afterburn: glowab_" + name + "\n"
           "$AwacsMultiplier: 0.5\n";
}

TEST_F(SpeciesTest, BuiltInTextAndAddOnTablesWithNocreateChanges)
{
    // Three cases in one table: Kethra is a built-in species and is changed, Wanderer is unknown
    // and leaves no entry, and Tamsin is new and is appended. The result is 3 + 1 = 4 species.
    write_table("extra-sdf.tbm", "#SPECIES DEFS\n"
                                 "$Species_Name: Kethra\n"
                                 "+nocreate\n"
                                 "$AwacsMultiplier: 2.0\n"
                                 "$Species_Name: Wanderer\n"
                                 "+nocreate\n"
                                 "$Default IFF: Hostile\n"
                                 "$ThrustAnims:\n"
                                 "+Normal: nothing\n"
                                 "$AwacsMultiplier: 9.0\n" +
                                     full_entry("Tamsin", "Neutral") + "#END\n");
    start_files();
    iff_init();
    // No other test here may rely on species_init: it works once per process, while SetUp empties
    // Species for each test, so a later call would leave the list empty. The others call
    // species_parse_table themselves.
    species_init();

    ASSERT_EQ(Species.size(), 4u);
    struct row {
        const char *name;
        int iff;
        int r, g, b;
        const char *debris, *thrust, *thrust_ab, *glow, *glow_ab;
        float awacs;
    };
    // Rows follow the order of reading: built-in species first, then the added one. The second
    // column is an index into the teams, where Friendly is 0 and Tamsin's "Neutral" is 2.
    const row rows[] = {
        {"Holmar", 0, 0, 0, 192, "debris01a", "thruster01", "thruster01a", "thrusterglow01", "thrusterglow01a", 1.0f},
        {"Olmaran", 0, 0, 128, 0, "debris01b", "thruster02", "thruster02a", "thrusterglow02", "thrusterglow02a", 1.25f},
        // The add-on changed only the multiplier.
        {"Kethra", 1, 192, 0, 0, "debris01c", "thruster03", "thruster03a", "thrusterglow03", "thrusterglow03a", 2.0f},
        {"Tamsin", 2, 1, 2, 3, "deb_Tamsin", "pri_Tamsin", "priab_Tamsin", "glow_Tamsin", "glowab_Tamsin", 0.5f},
    };
    for (size_t i = 0; i < 4; i++) {
        const species_info &s = Species[i];
        const row &r = rows[i];
        EXPECT_STREQ(s.species_name, r.name);
        EXPECT_EQ(s.default_iff, r.iff) << r.name;
        EXPECT_EQ(s.editor_color[0], r.r) << r.name;
        EXPECT_EQ(s.editor_color[1], r.g) << r.name;
        EXPECT_EQ(s.editor_color[2], r.b) << r.name;
        EXPECT_STREQ(s.debris_texture.filename, r.debris);
        // Parsing stores the file name only; -1 shows that no image has been loaded yet.
        EXPECT_EQ(s.debris_texture.bitmap, -1);
        // The three built-in species share one shield animation, and Tamsin names its own.
        EXPECT_STREQ(s.shield_hit_ani.filename, i < 3 ? "shieldhit01a" : "hit_Tamsin");
        EXPECT_EQ(s.shield_hit_ani.first_frame, -1);
        EXPECT_STREQ(s.thruster_pri_normal.filename, r.thrust);
        EXPECT_STREQ(s.thruster_pri_afterburn.filename, r.thrust_ab);
        EXPECT_STREQ(s.thruster_glow_normal.filename, r.glow);
        EXPECT_STREQ(s.thruster_glow_afterburn.filename, r.glow_ab);
        // Neither table gives secondary or tertiary thruster keys. They are optional, and their
        // names stay empty without a warning.
        EXPECT_STREQ(s.thruster_sec_normal.filename, "");
        EXPECT_STREQ(s.thruster_ter_afterburn.filename, "");
        EXPECT_FLOAT_EQ(s.awacs_multiplier, r.awacs) << r.name;
        // Other readers' fields start zeroed.
        EXPECT_STREQ(s.icon_bitmaps[34].filename, "");
        EXPECT_EQ(s.icon_fade_anims[0].num_frames, 0);
        EXPECT_STREQ(s.snd_flyby_bomber.filename, "");
    }
    // Kethra's change leaves out most keys and still causes no warning, since defaults and their
    // warnings are for new species. The dropped Wanderer entry is silent too.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();

    // Once per run.
    species_init();
    EXPECT_EQ(Species.size(), 4u);
}

TEST_F(SpeciesTest, FileTakesThePlaceOfTheBuiltInText)
{
    // The stated number of species does not decide how many are read: 7 is announced, one entry
    // follows, and one is stored. With the built-in text read as well there would be four.
    write_table("species_defs.tbl", "#SPECIES DEFS\n$NumSpecies: 7\n" + full_entry("Solo") + "#END\n");
    start_files();
    iff_init();
    species_parse_table("species_defs.tbl");
    ASSERT_EQ(Species.size(), 1u);
    EXPECT_STREQ(Species[0].species_name, "Solo");
}

TEST_F(SpeciesTest, NocreateChangesKeysGivenAndKeepsTheRest)
{
    // The change also covers the looser spellings: SOLO finds Solo whatever the case, "Colour" is
    // taken for "Color", and "+Pri_Afterburn" sets the same field as "+Afterburn".
    read_species("x-sdf.tbm", "#SPECIES DEFS\n" + full_entry("Solo") +
                                  "$Species_Name: SOLO\n"
                                  "+nocreate\n"
                                  "$ORKA Colour: ( 9 8 7 )\n"
                                  "$MiscAnims:\n"
                                  "+Shield_Hit_ani: newhit\n"
                                  "$ThrustAnims:\n"
                                  "+Pri_Afterburn: <NONE>\n"
                                  "+Sec_Normal: second\n"
                                  "+Ter_Afterburn: third\n"
                                  "$ThrustGlows:\n"
                                  "+Afterburn: newglow\n"
                                  "#END\n");
    ASSERT_EQ(Species.size(), 1u);
    const species_info &s = Species[0];
    // The name keeps the spelling of the entry that created it; a change under SOLO does not
    // rename it.
    EXPECT_STREQ(s.species_name, "Solo");
    EXPECT_EQ(s.editor_color[0], 9);
    EXPECT_EQ(s.editor_color[2], 7);
    EXPECT_STREQ(s.debris_texture.filename, "deb_Solo");
    EXPECT_STREQ(s.shield_hit_ani.filename, "newhit");
    EXPECT_STREQ(s.thruster_pri_normal.filename, "pri_Solo");
    // A given "<NONE>", in any case, empties the name. That differs from leaving the key out,
    // which keeps the old value, as pri_Solo does just above.
    EXPECT_STREQ(s.thruster_pri_afterburn.filename, "");
    EXPECT_STREQ(s.thruster_sec_normal.filename, "second");
    EXPECT_STREQ(s.thruster_ter_afterburn.filename, "third");
    EXPECT_STREQ(s.thruster_glow_normal.filename, "glow_Solo");
    EXPECT_STREQ(s.thruster_glow_afterburn.filename, "newglow");
    EXPECT_FLOAT_EQ(s.awacs_multiplier, 0.5f);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(SpeciesTest, NewSpeciesDefaultsByNameWithTheirWarnings)
{
    std::string text = "#SPECIES DEFS\n";
    // None of these entries gives a team, color or multiplier, and "$MiscAnims:" is left out as
    // well, which the parser accepts. As the built-in species are not loaded, values for Olmaran
    // or KETHRA come from the defaults tied to the name, not from an existing entry.
    for (const char *name : {"idrani", "Idranis", "KETHRA", "Olmaran", "Holmar", "Other"}) {
        text += std::string("$Species_Name: ") + name + "\n"
                "+Debris_Texture: d\n+Shield_Hit_ani: s\n"
                "$ThrustAnims:\n+Pri_Normal: <none>\n+Pri_Afterburn: pa\n"
                "$ThrustGlows:\n+Normal: g\n+Afterburn: <none>\n";
    }
    text += "$Species_Name: Lost\n$Default IFF: Nobody\n"
            "$ORKA Color: ( 4 5 6 )\n+Debris_Texture: d\n+Shield_Hit_ani: s\n"
            "$ThrustAnims:\n+Normal: n\n+Afterburn: a\n"
            "$ThrustGlows:\n+Normal: g\n+Afterburn: a\n$AwacsMultiplier: 3\n#END\n";
    read_species("defaults-sdf.tbm", text);
    ASSERT_EQ(Species.size(), 7u);
    struct row {
        int r, g, b;
        float awacs;
    };
    // The name is compared without regard to case, and "idrani" and "Idranis" share one default.
    // An unknown name such as "Other" gets black and 1.0. Lost, the seventh species, gives its own
    // values and has no row.
    const row rows[] = {{192, 0, 192, 1.0f}, {192, 0, 192, 1.0f}, {192, 0, 0, 1.5f}, {0, 128, 0, 1.25f},
                        {0, 0, 192, 1.0f},   {0, 0, 0, 1.0f}};
    for (int i = 0; i < 6; i++) {
        const species_info &s = Species[(size_t)i];
        EXPECT_EQ(s.default_iff, 0) << s.species_name;
        EXPECT_EQ(s.editor_color[0], rows[i].r) << s.species_name;
        EXPECT_EQ(s.editor_color[1], rows[i].g) << s.species_name;
        EXPECT_EQ(s.editor_color[2], rows[i].b) << s.species_name;
        EXPECT_FLOAT_EQ(s.awacs_multiplier, rows[i].awacs) << s.species_name;
        EXPECT_STREQ(s.thruster_pri_normal.filename, "") << s.species_name;
        EXPECT_STREQ(s.thruster_pri_afterburn.filename, "pa");
        EXPECT_STREQ(s.thruster_glow_afterburn.filename, "");
    }
    // A team name that is not found ends at the same index as a missing one, 0 for Friendly, but
    // with a warning of its own.
    EXPECT_EQ(Species[6].default_iff, 0);
    // The species appears as the table spelled it, while the file named is species_defs.tbl even
    // though this entry was read from defaults-sdf.tbm.
    EXPECT_EQ(warnings.count("$Default IFF not specified for species idrani in species_defs.tbl!  Defaulting to "
                             "Friendly.\n"),
              1);
    EXPECT_EQ(warnings.count("$ORKA Color not specified for species idrani in species_defs.tbl!  Defaulting to "
                             "(192, 0, 192).\n"),
              1);
    EXPECT_EQ(warnings.count("$ORKA Color not specified for species Other in species_defs.tbl!  Defaulting to "
                             "(0, 0, 0).\n"),
              1);
    // The multiplier is printed with two decimals, so 1.5 reads "1.50".
    EXPECT_EQ(warnings.count("$AwacsMultiplier not specified for species KETHRA in species_defs.tbl!  Defaulting "
                             "to 1.50.\n"),
              1);
    EXPECT_EQ(warnings.count("Species Lost default IFF Nobody not found in iff_defs.tbl!  Defaulting to "
                             "Friendly.\n"),
              1);
    EXPECT_EQ(warnings.messages().size(), 19u) << warnings.joined();
}

TEST_F(SpeciesTest, NocreateForAnUnknownSpeciesIsReadAndDropped)
{
    // The keys of the dropped entry still have to be consumed, or the parser would not stand at
    // the next "$Species_Name:" and "After" would be lost.
    read_species("ghost-sdf.tbm", "#SPECIES DEFS\n"
                                  "$Species_Name: Ghost\n+nocreate\n"
                                  "$Default IFF: Nobody\n"
                                  "$MiscAnims:\n+Debris_Texture: x\n"
                                  "$ThrustGlows:\n+Normal: y\n"
                                  "$AwacsMultiplier: 4\n" +
                                      full_entry("After") + "#END\n");
    ASSERT_EQ(Species.size(), 1u);
    EXPECT_STREQ(Species[0].species_name, "After");
    // The value is After's own 0.5; Ghost's 4 has not leaked into the next entry.
    EXPECT_FLOAT_EQ(Species[0].awacs_multiplier, 0.5f);
}

TEST_F(SpeciesTest, MissingRequiredKeyAbandonsThatTableOnly)
{
    // With this set, a missing token gives a warning and ends the reading of that table. Without
    // it the process exits, as the last test of this file shows.
    Cmdline_noparseerrors = 1;
    // Written before a-sdf.tbm on purpose: "Before" still comes ahead of "Later" in the result, so
    // the order of writing does not matter.
    write_table("b-sdf.tbm", "#SPECIES DEFS\n" + full_entry("Later") + "#END\n");
    // "Broken" lacks its thruster block; nothing after it in its table is read.
    write_table("a-sdf.tbm", "#SPECIES DEFS\n" + full_entry("Before") +
                                 "$Species_Name: Broken\n"
                                 "+Debris_Texture: d\n+Shield_Hit_ani: s\n"
                                 "$AwacsMultiplier: 1\n\n\n\n\n\n" +
                                 full_entry("Skipped") + "#END\n");
    start_files();
    iff_init();
    // What species_init does, which runs once per process.
    species_parse_table(nullptr);
    // The abandoned table counts too, so the result is the number of tables tried, not of those
    // read to the end.
    EXPECT_EQ(parse_modular_tables("*-sdf.tbm", species_parse_table), 2);
    std::vector<std::string> names;
    for (const species_info &s : Species) {
        names.push_back(s.species_name);
    }
    // "Broken" is absent although its name and texture keys were read before the error: a
    // half-read species does not stay in the list, while "Before", completed earlier in the same
    // table, does.
    EXPECT_EQ(names, (std::vector<std::string>{"Holmar", "Olmaran", "Kethra", "Before", "Later"}));
    EXPECT_TRUE(warnings.contains("Missing required token: [$ThrustAnims:]")) << warnings.joined();
    EXPECT_EQ(warnings.count("Error parsing 'a-sdf.tbm'\r\nError code = 1.\r\n"), 1) << warnings.joined();
}

TEST_F(SpeciesTest, MissingRequiredKeyIsAParseError)
{
    write_table("species_defs.tbl", "#SPECIES DEFS\n$Species_Name: Bare\n$Default IFF: Friendly\n#END\n");
    start_files();
    iff_init();
    // The error ends the process, so the call runs in a child, and its exit status and error text
    // are examined here.
    const testutil::ChildResult r = testutil::run_in_child([] { species_parse_table("species_defs.tbl"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Missing required token"), std::string::npos) << r.err;
}

}  // namespace
