// Mission backgrounds: the choice among the mission's backgrounds, placing,
// removing and reusing items, the grids of placed bitmaps, and the level
// life cycle (default sun, page-in, nebula switch).
#include "starfield_fixture.h"

#include "hud/hud.h"

#include <cmath>
#include "starfield/starfield_internal.h"

namespace {

using skytest::entry;
using skytest::SkyTest;

// The order gives the indices the tests use: bitmaps Planet01 0, Ring01 1, NoImage 2, and suns
// SunA 0, SunB 1, SunNoImage 2. NoImage, SunNoImage, GlowMissing and flareMissing are listed here
// but get no image in SetUp, so each kind of failed load can be provoked.
const char *const TABLE = "$Bitmap: Planet01\n$BitmapX: Ring01\n$Bitmap: NoImage\n#end\n"
                          "$Sun: SunA\n$Sunglow: GlowA\n$SunRGBI: 1 1 1 1\n"
                          "$Flare:\n+FlareCount: 1\n$FlareTexture1: flareA\n$FlareTexture2: flareMissing\n"
                          "$FlareGlow1:\n+FlareTexture: 0\n+FlarePos: 0.5\n+FlareScale: 1\n"
                          "$Sun: SunB\n$Sunglow: GlowMissing\n$SunRGBI: 1 1 1 1\n"
                          "$Sun: SunNoImage\n$Sunglow: GlowA\n$SunRGBI: 1 1 1 1\n#end\n#end\n#end\n";

class BackgroundTest : public SkyTest {
protected:
    void SetUp() override
    {
        SkyTest::SetUp();
        table("stars.tbl", TABLE);
        for (const char *n : {"Planet01", "Ring01", "SunA", "GlowA", "SunB", "flareA"}) {
            image(n);
        }
        // Both dust sets need their images, because a missing one is fatal when the set is loaded;
        // the last name serves the nebula switch.
        dust({"debris01", "debris02", "debris03", "debris04", "Neb01-64"});
        start();
        // Several tests compare the whole list of messages, so anything logged during start-up has
        // to go first.
        warnings.clear();
    }
};

// Element i of suns and element i of bitmaps describe the same background, so both lists must have
// the same length; the test takes the count from suns.
struct ChoiceCase {
    const char *what;
    std::vector<std::vector<const char *>> suns;     // per background
    std::vector<std::vector<const char *>> bitmaps;  // per background
    int expected;
    const char *warning;  // null: none
};

TEST_F(BackgroundTest, TheFirstBackgroundWithHalfItsImagesIsChosen)
{
    // The wording depends on the number of backgrounds: this one is expected for none or one, the
    // other for two.
    const char *none_one = "Unable to find a sufficient number of bitmaps for this mission's background.  The "
                           "background will not be displayed.";
    const char *none_two = "Unable to find a sufficient number of bitmaps for any background listed in this "
                           "mission.  No background will be displayed.";
    // Suns and bitmaps must each reach half their number, rounded up: 3 need 2, 4 need 2, 2 need 1
    // and 0 need 0. One of three suns therefore fails even if all bitmaps are found. "ring01"
    // counts as found, so case is ignored.
    const std::vector<ChoiceCase> cases = {
        {"no background block", {}, {}, -1, none_one},
        {"empty lists qualify", {{}}, {{}}, 0, nullptr},
        {"2 of 3 suns, 2 of 4 bitmaps", {{"SunA", "SunB", "Gone"}}, {{"Planet01", "ring01", "x", "y"}}, 0, nullptr},
        {"1 of 3 suns: the next one", {{"SunA", "x", "y"}, {"SunB"}}, {{}, {}}, 1, nullptr},
        {"odd count takes the larger half", {{"SunA", "x", "y"}}, {{"Planet01"}}, -1, none_one},
        {"neither of two", {{"x"}, {"y"}}, {{}, {}}, -1, none_two},
        {"1 of 2 bitmaps", {{}}, {{"Planet01", "x"}}, 0, nullptr},
    };
    for (const ChoiceCase &c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        // The count limits the search, not the contents of the array. The case after "the next
        // one" sets it to 1 while SunB is still stored in background 1, and -1 is expected all the
        // same.
        Num_mission_backgrounds = (int)c.suns.size();
        for (size_t i = 0; i < c.suns.size(); i++) {
            Mission_backgrounds[i].suns.clear();
            Mission_backgrounds[i].bitmaps.clear();
            for (const char *n : c.suns[i]) {
                Mission_backgrounds[i].suns.push_back(entry(n));
            }
            for (const char *n : c.bitmaps[i]) {
                Mission_backgrounds[i].bitmaps.push_back(entry(n));
            }
        }
        EXPECT_EQ(starfield_first_valid_background(), c.expected);
        // Makes the same choice again and places the items of the chosen background, so the choice
        // and its effect are both checked.
        starfield_set_mission_background();
        EXPECT_EQ(Current_background, c.expected);
        if (c.warning) {
            ASSERT_GE(warnings.messages().size(), 1u);
            EXPECT_EQ(warnings.messages()[0], c.warning);
        } else {
            // A chosen background may still list items that cannot be placed, such as "Gone", and
            // those may cause warnings of their own. Only the message about the choice itself is
            // ruled out.
            for (const std::string &w : warnings.messages()) {
                EXPECT_EQ(w.find("Unable to find"), std::string::npos) << w;
            }
        }
        // Items of the case before must be gone as well: SunB, placed in the fourth case, may not
        // survive the fifth, where nothing is chosen.
        if (c.expected < 0) {
            EXPECT_EQ(starfield_count(1, 0), 0);
            EXPECT_EQ(starfield_count(0, 0), 0);
        }
    }
}

TEST_F(BackgroundTest, PlacingRemovingAndReusingSlots)
{
    const starfield_list_entry planet = entry("Planet01");
    const starfield_list_entry ring = entry("Ring01");
    EXPECT_EQ(starfield_add_bitmap(&planet), 1);
    EXPECT_EQ(starfield_add_bitmap(&ring), 1);
    EXPECT_EQ(starfield_count(0, 0), 2);
    // The type is a pointer into the table, so slot 1 leads to entry 1, Ring01.
    EXPECT_EQ(starfield_get_placed_type(1, 0), &Starfield_bitmap_table[1]);

    // Removing marks the slot as empty and does not close the gap, so the indices of later items
    // stay valid: Ring01 remains in slot 1.
    starfield_remove_placed(0, 0);
    starfield_remove_placed(7, 0);  // out of range: nothing
    EXPECT_EQ(starfield_count(0, 0), 2);  // the removed slot still counts
    // Null stands for an emptied slot as well as for an index past the end or below zero, so
    // callers have to check the result.
    EXPECT_EQ(starfield_get_placed_type(0, 0), nullptr);
    EXPECT_EQ(starfield_get_placed_type(2, 0), nullptr);
    EXPECT_EQ(starfield_get_placed_type(-1, 0), nullptr);

    EXPECT_EQ(starfield_add_bitmap(&ring), 1);  // takes the removed slot
    EXPECT_EQ(starfield_count(0, 0), 2);
    EXPECT_EQ(starfield_get_placed_type(0, 0), &Starfield_bitmap_table[1]);

    const starfield_list_entry unknown = entry("Unknown");
    const starfield_list_entry no_image = entry("NoImage");
    EXPECT_EQ(starfield_add_bitmap(&unknown), 0);
    EXPECT_EQ(starfield_add_bitmap(&no_image), 0);
    // A null entry is refused without a message, which is why the expected list holds two warnings
    // for three failures.
    EXPECT_EQ(starfield_add_bitmap(nullptr), 0);
    const std::vector<std::string> expected = {"Trying to add a bitmap that does not exist in stars.tbl!",
                                               "Unable to load starfield bitmap: 'NoImage'!\n"};
    EXPECT_EQ(warnings.messages(), expected);
    // A failed add uses up no slot.
    EXPECT_EQ(starfield_count(0, 0), 2);
}

TEST_F(BackgroundTest, SunsArePlacedWithoutTheirMissingGlowsAndFlares)
{
    const starfield_list_entry a = entry("SunA");
    const starfield_list_entry b = entry("SunB");
    // Only the sun's own image is required. A missing glow or flare texture gives a warning, and
    // the sun is placed without it.
    EXPECT_EQ(starfield_add_sun(&a), 1);
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Unable to load sun flare bitmap: 'flareMissing'!\n"});
    EXPECT_GE(Sun_table[0].glow_bitmap, 0);
    EXPECT_GE(Sun_table[0].flare_textures[0].bitmap, 0);
    // The texture that failed keeps -1 while its neighbour is loaded, so flare textures have to be
    // tested one by one before use.
    EXPECT_EQ(Sun_table[0].flare_textures[1].bitmap, -1);

    warnings.clear();
    EXPECT_EQ(starfield_add_sun(&b), 1);
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Unable to load sun glow bitmap: 'GlowMissing'!\n"});

    warnings.clear();
    const starfield_list_entry none = entry("SunNoImage");
    const starfield_list_entry unknown = entry("Nope");
    // The glow image of this sun exists, but that does not help: without its main image the sun is
    // refused.
    EXPECT_EQ(starfield_add_sun(&none), 0);
    EXPECT_EQ(starfield_add_sun(&unknown), 0);
    const std::vector<std::string> expected = {"Unable to load sun bitmap: 'SunNoImage'!\n",
                                               "Trying to add a sun that does not exist in stars.tbl!"};
    EXPECT_EQ(warnings.messages(), expected);
    EXPECT_EQ(starfield_count(1, 0), 2);
    EXPECT_EQ(starfield_sun_has_glare(0), 1);
    EXPECT_EQ(starfield_sun_has_glare(5), 0);

    // A background whose sun cannot be placed warns by name.
    warnings.clear();
    // One good sun of two is enough for the background to be chosen, so placing goes ahead and the
    // bad sun is reported then.
    Num_mission_backgrounds = 1;
    Mission_backgrounds[0].suns = {entry("SunA"), entry("SunNoImage")};
    Mission_backgrounds[0].bitmaps = {entry("Planet01")};
    starfield_set_mission_background();
    EXPECT_EQ(Current_background, 0);
    // SunA and SunB were placed by hand above; a count of 1 shows that setting the background
    // removes what was there before.
    EXPECT_EQ(starfield_count(1, 0), 1);
    EXPECT_EQ(starfield_count(0, 0), 1);
    EXPECT_EQ(warnings.count("Failed to add sun 'SunNoImage' to the mission!"), 1);
}

// For x by y divisions there are (x + 1) * (y + 1) vertices and x * y * 2 triangles: 3 by 2 gives
// 4 * 3 = 12 vertices and 12 triangles.
struct GridCase {
    int div_x, div_y;
    int vertices;  // in the shared buffer
    int triangles;
};

TEST_F(BackgroundTest, GridsAreBuiltFromTheClampedDivisions)
{
    // Divisions outside 1..5 (a mission may give any) are clamped before the
    // index list and the triangle count are sized.
    const std::vector<GridCase> cases = {
        {1, 1, 4, 2}, {3, 2, 12, 12}, {5, 5, 36, 50}, {7, 9, 36, 50}, {0, -3, 4, 2},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.div_x) + " x " + std::to_string(c.div_y));
        // Each case must start from nothing, so that slot 0 and the last recorded buffer call
        // belong to the bitmap added below.
        starfield_clear_placed();
        recording_renderer::clear();
        const starfield_list_entry e = entry("Planet01", 0, 0, 1.0f, c.div_x, c.div_y);
        ASSERT_EQ(starfield_add_bitmap(&e), 1);
        const starfield_bitmap_instance &sbi = Placed_bitmaps[0];
        EXPECT_EQ(sbi.n_prim, c.triangles);
        EXPECT_EQ((int)sbi.verts.size(), c.triangles * 3);
        // No index may point past the vertices made. For 7 by 9, clamped to 5 by 5, indices sized
        // from the request would run up to 80 vertices in a buffer of 36.
        for (ushort index : sbi.verts) {
            EXPECT_LT((int)index, c.vertices);
        }
        const recorded_call *made = recording_renderer::last("gf_make_vertex_buffer");
        ASSERT_NE(made, nullptr);
        EXPECT_EQ((int)made->args[0], c.vertices);
        EXPECT_EQ((int)made->args[1], 0x21);
        EXPECT_GE(Bitmap_vertex_buffer, 0);
    }

    // Two bitmaps share one buffer; the second's indices start after the
    // first's vertices.
    starfield_clear_placed();
    const starfield_list_entry one = entry("Planet01");
    const starfield_list_entry two = entry("Ring01", 0, 0, 1.0f, 2, 1);
    starfield_add_bitmap(&one);
    starfield_add_bitmap(&two);
    // The buffer is built again for all placed bitmaps at each add, so the last call holds the
    // total: 4 vertices for the 1 by 1 grid and 3 * 2 = 6 for the 2 by 1 grid.
    EXPECT_EQ((int)recording_renderer::last("gf_make_vertex_buffer")->args[0], 4 + 6);
    EXPECT_EQ(Placed_bitmaps[1].verts[0], 4);

    // Under -nohtl no buffer is built.
    starfield_clear_placed();
    Cmdline_nohtl = 1;
    recording_renderer::clear();
    starfield_add_bitmap(&one);
    EXPECT_EQ(recording_renderer::count("gf_make_vertex_buffer"), 0);
    // A buffer was built earlier in this test, so -1 also shows that its old handle is no longer
    // kept.
    EXPECT_EQ(Bitmap_vertex_buffer, -1);
}

TEST_F(BackgroundTest, LevelStartReleasesAndPostLevelInitAddsTheDefaultSun)
{
    Mission_backgrounds[0].suns = {entry("SunA")};
    const starfield_list_entry a = entry("SunA");
    starfield_add_sun(&a);
    starfield_preload_bitmap("Ring01");
    // Confirms that the sun was loaded, so that the -1 found after the clear means released and
    // not never loaded.
    ASSERT_GE(Sun_table[0].bitmap, 0);

    starfield_level_clear(1);
    EXPECT_TRUE(Mission_backgrounds[0].suns.empty());
    EXPECT_EQ(starfield_count(1, 0), 0);
    EXPECT_EQ(Sun_table[0].bitmap, -1);
    EXPECT_EQ(Sun_table[0].glow_bitmap, -1);
    EXPECT_EQ(Sun_table[0].flare_textures[0].bitmap, -1);
    // The preload mark lasts for one level only, which is why Ring01 is marked again further down.
    EXPECT_EQ(Starfield_bitmap_table[1].preload, 0);

    starfield_post_level_init();
    ASSERT_EQ(starfield_count(1, 0), 1);
    const starfield_bitmap_instance &sun = Placed_suns[0];
    // The default sun is the first of the table, turned by pi / 3 = 1.0471975 radians in heading.
    EXPECT_EQ(sun.star_bitmap_index, 0);
    EXPECT_FLOAT_EQ(sun.ang.h, 1.0471975f);
    EXPECT_EQ(Sun_table[0].bitmap, -1);  // page-in loads it
    EXPECT_EQ(Dust_set_loaded, 1);
    // The start value cannot be part of a unit direction, so a vector left unwritten would fail
    // the checks.
    vec3d dir = {9, 9, 9};
    starfield_get_sun_direction(0, &dir);
    // 60 degrees off the forward axis, level.
    EXPECT_NEAR(std::fabs(dir.x), 0.8660254f, 1e-5f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-5f);
    EXPECT_NEAR(dir.z, 0.5f, 1e-5f);
    starfield_get_sun_direction(3, &dir);  // bad index: unchanged
    EXPECT_NEAR(dir.z, 0.5f, 1e-5f);

    // Page-in loads the placed sun and the preloaded entries.
    starfield_preload_bitmap("Ring01");
    starfield_preload_bitmap("NoImage");
    // Cleared after the preload calls, so the NoImage warning counted below comes from page-in.
    warnings.clear();
    starfield_page_in();
    EXPECT_GE(Sun_table[0].bitmap, 0);
    EXPECT_EQ(Sun_table[0].paged_in, 1);
    EXPECT_GE(Starfield_bitmap_table[1].bitmap, 0);
    EXPECT_EQ(Starfield_bitmap_table[0].bitmap, -1);  // neither placed nor preloaded
    EXPECT_EQ(warnings.count("Unable to load starfield bitmap: 'NoImage'!\n"), 1);

    // A mission with suns gets no default one; a table without suns none.
    starfield_level_clear(1);
    const starfield_list_entry b = entry("SunB");
    starfield_add_sun(&b);
    starfield_post_level_init();
    EXPECT_EQ(starfield_count(1, 0), 1);
    EXPECT_EQ(Placed_suns[0].star_bitmap_index, 1);
    // The placed suns hold indices into Sun_table, so they are cleared before the table is
    // emptied.
    starfield_level_clear(1);
    Sun_table.clear();
    starfield_post_level_init();
    EXPECT_EQ(starfield_count(1, 0), 0);

    // Runs with an empty Sun_table, so shutdown must cope with having no suns to release.
    starfield_shutdown();
    EXPECT_EQ(starfield_count(1, 0), 0);
}

TEST_F(BackgroundTest, NebulaSwitchInFlight)
{
    for (int nohtl : {0, 1}) {
        SCOPED_TRACE(nohtl ? "-nohtl" : "hardware transform");
        Cmdline_nohtl = nohtl;
        // Reset in each pass, so that the 1 found below was set by this switch and not left from
        // the pass before.
        Neb2_regen = 0;
        starfield_set_nebula(1);
        EXPECT_TRUE(Mission_info.flags & MISSION_FLAG_FULLNEB);
        EXPECT_EQ(Hud_toggle_text_alpha, 127);
        EXPECT_EQ(Hud_contrast, 1);
        EXPECT_EQ(Neb2_render_mode, nohtl ? NEB2_RENDER_POF : NEB2_RENDER_HTL);
        EXPECT_EQ(Neb2_regen, 1);
        // The nebula dust is loaded so that it draws.
        EXPECT_EQ(Dust_set_current, Dust_sets[DUST_SET_NEBULA]);
        EXPECT_EQ(Dust_set_loaded, 2);
        EXPECT_GE(Dust_set_current[0].bitmap, 0);

        // Switching off has to undo everything set above, as the second pass starts from the state
        // left here.
        starfield_set_nebula(0);
        EXPECT_FALSE(Mission_info.flags & MISSION_FLAG_FULLNEB);
        EXPECT_EQ(Hud_toggle_text_alpha, 160);
        EXPECT_EQ(Hud_contrast, 0);
        EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_NONE);
        EXPECT_EQ(Dust_set_current, Dust_sets[DUST_SET_NORMAL]);
        // The value is 1 for the normal set and 2 for the nebula set. Going back also releases the
        // nebula images, so only one set is held at a time.
        EXPECT_EQ(Dust_set_loaded, 1);
        EXPECT_EQ(Dust_sets[DUST_SET_NEBULA][0].bitmap, -1);
    }
}

TEST_F(BackgroundTest, AMissingDustAnimationIsFatal)
{
    // Changed after start(), so the name is turned into an image when the set is loaded, not when
    // it is read. The failure ends the process, hence the child.
    SAFE_STRCPY(Dust_sets[DUST_SET_NORMAL][2].name, "gone");
    const testutil::ChildResult r = testutil::run_in_child([] { starfield_load_dust(0); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Couldn't load animation/bitmap 'gone'"), std::string::npos) << r.err;
}

}  // namespace
