// "stars.tbl" and its add-ons: entries, duplicates, transparency conflicts,
// stray tokens, flare blocks and the dust names; the lookups.
#include "starfield_fixture.h"

namespace {

using skytest::SkyTest;

// One complete sun entry, shared by several tests. It carries no "#end", so a test can append
// "$Flare:" or "$NoGlare:" lines to the same sun, and has to close the section itself. It is a
// plain char pointer, so it is joined to other text through a std::string.
const char *const SUN_BLOCK = "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1.0 0.9 0.8 2.5\n";

// A full table has four sections in a fixed order: bitmaps, suns, normal dust, nebula dust. Each
// one is closed by its own "#end", which has to be written even for an empty section.
TEST_F(SkyTest, MainTableFillsBothListsAndTheDust)
{
    table("stars.tbl", "$Bitmap: Planet01\n$BitmapX: Ring01\n#end\n"
                       "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1.0 0.9 0.8 2.5\n$SunSpecularRGB: 0.1 0.2 0.3\n"
                       "$Sun: SunB\n$Sunglow: GlowB\n$SunRGBI: 0.5 0.5 1 1\n$NoGlare:\n#end\n"
                       "$Debris: dustA\n$Debris: dustB\n#end\n$DebrisNeb: nebdustA\n#end\n");
    start();
    ASSERT_EQ(Starfield_bitmap_table.size(), 2u);
    EXPECT_STREQ(Starfield_bitmap_table[0].name, "Planet01");
    EXPECT_EQ(Starfield_bitmap_table[0].transparent, 0);
    EXPECT_EQ(Starfield_bitmap_table[1].transparent, 1);
    // Reading the table records names and flags only. The handle stays -1 until
    // starfield_load_entry_bitmaps is called.
    EXPECT_EQ(Starfield_bitmap_table[1].bitmap, -1);

    // The size is asserted rather than expected because the lines below index the table and keep a
    // reference into it.
    ASSERT_EQ(Sun_table.size(), 2u);
    const starfield_bitmap &a = Sun_table[0];
    EXPECT_STREQ(a.glow_name, "GlowA");
    EXPECT_FLOAT_EQ(a.light_intensity, 2.5f);
    EXPECT_FLOAT_EQ(a.specular_g, 0.2f);
    // Glare is on unless the entry says "$NoGlare:", as SunB does. The glow counts as one frame
    // even before its image is loaded.
    EXPECT_EQ(a.glare, 1);
    EXPECT_EQ(a.glow_frame_count, 1);
    // Without a specular colour the light colour stands in.
    EXPECT_FLOAT_EQ(Sun_table[1].specular_r, 0.5f);
    // SunB's light is 0.5 0.5 1 with intensity 1, so its third number becomes the blue of the
    // specular colour.
    EXPECT_FLOAT_EQ(Sun_table[1].specular_b, 1.0f);
    EXPECT_EQ(Sun_table[1].glare, 0);

    EXPECT_STREQ(Dust_sets[DUST_SET_NORMAL][0].name, "dustA");
    EXPECT_STREQ(Dust_sets[DUST_SET_NORMAL][1].name, "dustB");
    EXPECT_STREQ(Dust_sets[DUST_SET_NORMAL][2].name, "debris03");  // not reached: built-in kept
    EXPECT_STREQ(Dust_sets[DUST_SET_NEBULA][0].name, "nebdustA");
    EXPECT_STREQ(Dust_sets[DUST_SET_NEBULA][1].name, "Neb01-64");
    EXPECT_TRUE(warnings.messages().empty());

    // The lookups ignore case and return the index in the list, or -1 for an unknown or null name.
    EXPECT_EQ(starfield_find_bitmap("ring01"), 1);
    EXPECT_EQ(starfield_find_sun("SUNB"), 1);
    EXPECT_EQ(starfield_find_sun("nothing"), -1);
    EXPECT_EQ(starfield_find_sun(nullptr), -1);
    EXPECT_EQ(starfield_count(0, 1), 2);
    EXPECT_EQ(starfield_count(1, 1), 2);

    // Preloading marks the entry found by name, here index 1 despite the different case. A name
    // that is in no list is passed over without a warning or a failure.
    starfield_preload_sun("sunb");
    starfield_preload_bitmap("absent");
    EXPECT_EQ(Sun_table[1].preload, 1);
    EXPECT_EQ(Sun_table[0].preload, 0);
}

// The tables read again, from another data set, hold that set's entries
// only: the first sun, a mission's default sun, is the new set's.
TEST_F(SkyTest, ASecondReadingReplacesTheEntriesOfTheFirst)
{
    // The three closing "#end" lines finish the suns and the two empty dust sections.
    table("stars.tbl", "$Bitmap: Planet01\n#end\n" + std::string(SUN_BLOCK) + "#end\n#end\n#end\n");
    start();
    ASSERT_EQ(Sun_table.size(), 1u);

    // The file system is shut down before the table is rewritten, so that the second start()
    // begins again with the new data.
    cfile_exit();
    table("stars.tbl", "$Bitmap: Moon\n#end\n$Sun: SunB\n$Sunglow: GlowB\n$SunRGBI: 1 1 1 1\n#end\n#end\n#end\n");
    start();
    ASSERT_EQ(Starfield_bitmap_table.size(), 1u);
    EXPECT_STREQ(Starfield_bitmap_table[0].name, "Moon");
    ASSERT_EQ(Sun_table.size(), 1u);
    EXPECT_STREQ(Sun_table[0].name, "SunB");
    // Had the second reading appended to the first, SunA would still be found and would still be
    // entry 0.
    EXPECT_EQ(starfield_find_sun("SunA"), -1);
    EXPECT_TRUE(warnings.messages().empty());
}

TEST_F(SkyTest, DuplicatesAndTransparencyConflictsWarnInTheirTables)
{
    // The six bitmap lines leave three entries: Planet01, the transparent Ring01 and Moon. Names
    // are compared without case, the first entry wins whichever kind it is, and the warning quotes
    // the later spelling.
    table("stars.tbl", "$Bitmap: Planet01\n$Bitmap: PLANET01\n$BitmapX: Ring01\n$Bitmap: ring01\n"
                       "$Bitmap: Moon\n$BitmapX: moon\n#end\n"
                       "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1 1 1 1\n"
                       "$Sun: suna\n$Sunglow: Other\n$SunRGBI: 0 0 0 0\n#end\n#end\n#end\n");
    // Of these four entries only New01 is added. The plain repeat of planet01 and the repeated sun
    // are dropped silently, while the change of kind for PLANET01 warns.
    table("extra-str.tbm", "$Bitmap: planet01\n$BitmapX: PLANET01\n$Bitmap: New01\n#end\n"
                           "$Sun: SUNA\n$Sunglow: Changed\n$SunRGBI: 0 0 0 0\n#end\n");
    start();

    const std::vector<std::string> expected = {
        "Starfield bitmap 'PLANET01' listed more than once!!  Only using the first entry!",
        "Starfield bitmap 'ring01' already listed as a xparent bitmap!!  Only using the xparent version!",
        "Starfield xparent bitmap 'moon' already listed as a non-xparent bitmap!!  Only using the non-xparent "
        "version!",
        "Sun bitmap 'suna' listed more than once!!  Only using the first entry!",
        // The add-on: a plain duplicate is silent, a conflict still warns.
        "Starfield xparent bitmap 'PLANET01' already listed as a non-xparent bitmap!!  Only using the non-xparent "
        "version!",
    };
    // Comparing the whole list also checks the order, main table before add-on, and that the
    // silent duplicates really gave no message.
    EXPECT_EQ(warnings.messages(), expected);
    ASSERT_EQ(Starfield_bitmap_table.size(), 4u);
    EXPECT_EQ(Starfield_bitmap_table[1].transparent, 1);  // the xparent Ring01 stays
    EXPECT_EQ(Starfield_bitmap_table[2].transparent, 0);  // the plain Moon stays
    EXPECT_STREQ(Starfield_bitmap_table[3].name, "New01");
    ASSERT_EQ(Sun_table.size(), 1u);
    // Neither "Other" from the main table nor "Changed" from the add-on replaces the first glow
    // name.
    EXPECT_STREQ(Sun_table[0].glow_name, "GlowA");
}

TEST_F(SkyTest, AStrayTokenEndsASectionWithoutBeingConsumed)
{
    // The bitmaps' stray "$Sun:" starts the suns: it is read as a sun.
    table("stars.tbl", std::string("$Bitmap: Planet01\n") + SUN_BLOCK + "#end\n#end\n#end\n");
    // In an add-on the stray token gives no warning.
    table("more-str.tbm", "$Bitmap: Planet02\n$Sun: SunB\n$Sunglow: GlowB\n$SunRGBI: 1 1 1 1\n#end\n");
    start();
    // Both files leave out the "#end" after their bitmaps, yet only the main table is reported.
    ASSERT_EQ(warnings.messages().size(), 1u);
    EXPECT_EQ(warnings.messages()[0], "Unknown section in \"stars.tbl\"!  Going to skip it...\n");
    EXPECT_EQ(Starfield_bitmap_table.size(), 2u);
    // The add-on's sun is appended after the main table's, so SunA keeps index 0.
    ASSERT_EQ(Sun_table.size(), 2u);
    EXPECT_STREQ(Sun_table[0].name, "SunA");
    EXPECT_STREQ(Sun_table[1].name, "SunB");
}

TEST_F(SkyTest, FlareBlocksLeaveSkippedNumbersEmpty)
{
    // Numbers in the keys count from 1 and array slots from 0: "$FlareTexture3" fills slot 2 and
    // "$FlareGlow10" slot 9. The value of "+FlareTexture" is already a slot number, so 1 there
    // means the second texture.
    table("stars.tbl", std::string("#end\n") + SUN_BLOCK +
                           "$Flare:\n+FlareCount: 7\n$FlareTexture1: flareA\n$FlareTexture3: flareC\n"
                           "$FlareGlow1:\n+FlareTexture: 0\n+FlarePos: 0.5\n+FlareScale: 2\n"
                           "$FlareGlow3:\n+FlareTexture: 1\n+FlarePos: -0.25\n+FlareScale: 0.5\n"
                           "$FlareGlow10:\n+FlareTexture: 0\n+FlarePos: 1\n+FlareScale: 1\n"
                           "$NoGlare:\n#end\n#end\n#end\n");
    start();
    ASSERT_EQ(Sun_table.size(), 1u);
    const starfield_bitmap &s = Sun_table[0];
    EXPECT_EQ(s.has_flare, 1);
    // "$NoGlare:" is still accepted after the flare block and applies to the same sun.
    EXPECT_EQ(s.glare, 0);
    // Two textures were given, and that is the count kept, not the 7 of "+FlareCount".
    EXPECT_EQ(s.flare_texture_count, 2);
    EXPECT_STREQ(s.flare_textures[0].name, "flareA");
    EXPECT_STREQ(s.flare_textures[1].name, "");
    EXPECT_STREQ(s.flare_textures[2].name, "flareC");
    // This is the number of glows given, not the highest slot in use: glows 1, 3 and 10 make 3,
    // though the last sits in slot 9. A texture of -1 marks an empty slot.
    EXPECT_EQ(s.flare_glow_count, 3);
    EXPECT_EQ(s.flare_glows[0].texture, 0);
    EXPECT_FLOAT_EQ(s.flare_glows[0].position, 0.5f);
    EXPECT_FLOAT_EQ(s.flare_glows[0].scale, 2.0f);
    EXPECT_EQ(s.flare_glows[1].texture, -1);
    EXPECT_EQ(s.flare_glows[2].texture, 1);
    EXPECT_FLOAT_EQ(s.flare_glows[2].position, -0.25f);
    EXPECT_EQ(s.flare_glows[9].texture, 0);
    for (int i = 3; i < 9; i++) {
        EXPECT_EQ(s.flare_glows[i].texture, -1) << i;
    }
    for (int i = 0; i < MAX_FLARE_TEXTURES; i++) {
        EXPECT_EQ(s.flare_textures[i].bitmap, -1);
    }
    EXPECT_TRUE(warnings.messages().empty());
}

TEST_F(SkyTest, DustNamesFillFourSlotsAcrossAddOns)
{
    // Each set has four slots. The main table fills three normal ones and all four nebula ones, so
    // n5 is already refused here.
    table("stars.tbl", "#end\n#end\n$Debris: d1\n$Debris: d2\n$Debris: d3\n#end\n"
                       "$DebrisNeb: n1\n$DebrisNeb: n2\n$DebrisNeb: n3\n$DebrisNeb: n4\n$DebrisNeb: n5\n#end\n");
    // The add-on's normal dust section ends at its first other line.
    table("a-str.tbm", "#end\n#end\n$Debris: d4\n$Debris: d5\n$DebrisNeb: n6\n#end\n");
    // The add-on carries on at the next free slot: d4 takes slot 3, d5 finds the set full, and so
    // does n6.
    start();
    const std::vector<std::string> expected = {
        "Could not load nebula motion debris 'n5'; maximum of 4 exceeded.",
        "Could not load normal motion debris 'd5'; maximum of 4 exceeded.",
        "Could not load nebula motion debris 'n6'; maximum of 4 exceeded.",
    };
    EXPECT_EQ(warnings.messages(), expected);
    const char *normal[] = {"d1", "d2", "d3", "d4"};
    const char *nebula[] = {"n1", "n2", "n3", "n4"};
    for (int i = 0; i < MAX_DUST_CLIPS; i++) {
        EXPECT_STREQ(Dust_sets[DUST_SET_NORMAL][i].name, normal[i]);
        EXPECT_STREQ(Dust_sets[DUST_SET_NEBULA][i].name, nebula[i]);
    }
}

TEST_F(SkyTest, NoMotionDebrisKeepsTheBuiltInDust)
{
    table("stars.tbl", "#end\n#end\n$Debris: d1\n#end\n$DebrisNeb: n1\n#end\n");
    // The option has to be set before start(), because it decides whether the dust names are taken
    // while the tables are read.
    Cmdline_nomotiondebris = 1;
    start();
    EXPECT_STREQ(Dust_sets[DUST_SET_NORMAL][0].name, "debris01");
    EXPECT_STREQ(Dust_sets[DUST_SET_NEBULA][0].name, "Neb01-64");
    EXPECT_EQ(Dust_table_count[DUST_SET_NORMAL], 0);
}

TEST_F(SkyTest, AMissingTableAddsNothing)
{
    // No table was written, and start() still succeeds with both lists empty.
    start();
    EXPECT_TRUE(Starfield_bitmap_table.empty());
    EXPECT_TRUE(Sun_table.empty());
    EXPECT_TRUE(warnings.messages().empty());
}

TEST_F(SkyTest, EntryImagesLoadAsStillImagesElseAnimations)
{
    // Moving and GlowA exist only as animations below, the other names only as still images, so
    // each way of loading is taken.
    table("stars.tbl", std::string("$Bitmap: Still\n$Bitmap: Moving\n#end\n") + SUN_BLOCK +
                           "$Flare:\n+FlareCount: 1\n$FlareTexture1: flareA\n"
                           "$FlareGlow1:\n+FlareTexture: 0\n+FlarePos: 0.5\n+FlareScale: 2\n#end\n#end\n#end\n");
    image("Still");
    image("SunA");
    image("flareA");
    bmtest::make_ani(tree, "data/maps/Moving.ani", 4, 4, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {"--fps", "10"});
    bmtest::make_ani(tree, "data/maps/GlowA.ani", 4, 4, {{1, 2, 3}, {4, 5, 6}}, {"--fps", "5"});
    start();

    starfield_load_entry_bitmaps(&Starfield_bitmap_table[0], 0);
    starfield_load_entry_bitmaps(&Starfield_bitmap_table[1], 0);
    EXPECT_GE(Starfield_bitmap_table[0].bitmap, 0);
    // A rate of 0 goes with a still image; an animation brings its own frame count and rate.
    EXPECT_EQ(Starfield_bitmap_table[0].fps, 0);
    EXPECT_GE(Starfield_bitmap_table[1].bitmap, 0);
    EXPECT_EQ(Starfield_bitmap_table[1].frame_count, 3);
    EXPECT_EQ(Starfield_bitmap_table[1].fps, 10);

    starfield_bitmap &sun = Sun_table[0];
    // One call loads the sun's own image, its glow and its flare textures.
    starfield_load_entry_bitmaps(&sun, 1);
    EXPECT_GE(sun.bitmap, 0);
    EXPECT_GE(sun.glow_bitmap, 0);
    EXPECT_EQ(sun.glow_frame_count, 2);
    EXPECT_EQ(sun.glow_fps, 5);
    EXPECT_GE(sun.flare_textures[0].bitmap, 0);

    // Loaded images are left alone.
    const int handle = sun.bitmap;
    // A second call must keep the same handle.
    starfield_load_entry_bitmaps(&sun, 1);
    EXPECT_EQ(sun.bitmap, handle);
}

}  // namespace
