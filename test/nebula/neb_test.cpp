// The full nebula: "nebula.tbl", the detail records, the level set-up with
// fog colours from palettes of PCX files written here, the fog queries of the
// renderers by object kind, size group and fireball radius, the capture's
// colour at the screen edges and the console commands.
#include "neb_fixture.h"

#include "pcxutils/pcxutils.h"
#include "starfield/starfield.h"

#include <array>
#include <filesystem>
#include "nebula/neb_internal.h"

namespace {

using nebtest::NebulaTest;

std::string repeat_lines(const char *key, int count, const char *prefix)
{
    std::string out;
    for (int i = 0; i < count; i++) {
        out += std::string(key) + " " + prefix + std::to_string(i) + "\n";
    }
    return out;
}

TEST_F(NebulaTest, TableKeepsTheFirstTenNebulaeAndSixPoofs)
{
    table("nebula.tbl", "; comment\n" + repeat_lines("+Nebula:", 12, "neb") + "#end\n" +
                            repeat_lines("+Poof:", 8, "poof") + "#end\n");
    start();
    neb2_init();
    ASSERT_EQ(Neb2_bitmap_count, 10);
    EXPECT_STREQ(Neb2_bitmap_names[0], "neb0");
    EXPECT_STREQ(Neb2_bitmap_names[9], "neb9");
    ASSERT_EQ(Neb2_poof_count, 6);
    EXPECT_STREQ(Neb2_poof_names[0], "poof0");
    EXPECT_STREQ(Neb2_poof_names[5], "poof5");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(NebulaTest, TableWithEmptyListsAndMissingTable)
{
    table("nebula.tbl", "#end\n+Poof: only\n#end\n");
    start();
    neb2_init();
    EXPECT_EQ(Neb2_bitmap_count, 0);
    ASSERT_EQ(Neb2_poof_count, 1);
    EXPECT_STREQ(Neb2_poof_names[0], "only");

    // No table at all: nothing read and nothing said.
    std::filesystem::remove(tree.file("data/tables/nebula.tbl"));
    neb2_init();
    EXPECT_EQ(Neb2_poof_count, 0);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(NebulaTest, TableWithoutItsSecondEndKeepsWhatWasRead)
{
    table("nebula.tbl", "+Nebula: a\n#end\n+Poof: p1\n+Poof: p2\n");
    start();
    neb2_init();
    EXPECT_EQ(Neb2_bitmap_count, 1);
    EXPECT_EQ(Neb2_poof_count, 2);
    EXPECT_TRUE(warnings.contains("nebula.tbl")) << warnings.joined();
}

TEST_F(NebulaTest, DetailLevelsSelectRecordsAndRegenerateOnlyForZeroToThree)
{
    struct {
        int level;
        int record;
        int regen;
    } cases[] = {{-1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {7, 3, 0}};
    for (const auto &c : cases) {
        Neb2_regen = 0;
        neb2_set_detail_level(c.level);
        EXPECT_EQ(Neb2_cur_detail, &Neb2_detail_levels[c.record]) << c.level;
        EXPECT_EQ(Neb2_regen, c.regen) << c.level;
    }
    EXPECT_FLOAT_EQ(Neb2_detail_levels[3].cube_dim, 750.0f);
    EXPECT_FLOAT_EQ(Neb2_detail_levels[0].break_y, 112.5028f);
}

// --- fog colour from the texture's palette

// A 4 x 4 8-bit PCX whose pixels all use index 0, with the given palette
// (entries not listed are black).
std::string pcx_with_palette(const std::vector<std::array<int, 3>> &entries)
{
    std::string out(128, '\0');
    out[0] = 10;  // manufacturer
    out[1] = 5;   // version
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel
    out[8] = 3;   // x max
    out[10] = 3;  // y max
    out[65] = 1;  // planes
    out[66] = 4;  // bytes per line
    out += std::string(16, '\0');
    out += '\x0c';
    std::string palette(768, '\0');
    for (size_t i = 0; i < entries.size(); i++) {
        for (int c = 0; c < 3; c++) {
            palette[i * 3 + c] = (char)entries[i][c];
        }
    }
    return out + palette;
}

class FogColourTest : public NebulaTest {
protected:
    void set_up(const char *texture)
    {
        Mission_info.flags |= MISSION_FLAG_FULLNEB;
        SAFE_STRCPY(Neb2_texture_name, texture);
        neb2_level_setup();
    }
};

TEST_F(FogColourTest, AveragesTheNonBlackPaletteEntries)
{
    // Every entry black: the fog is black.
    tree.write("data/maps/allblack.pcx", pcx_with_palette({}));
    // One colour among black entries: exactly that colour.
    tree.write("data/maps/onecolour.pcx", pcx_with_palette({{0, 0, 0}, {0, 0, 0}, {10, 200, 30}}));
    // Colours with one zero component count; the average is by integer
    // division.
    tree.write("data/maps/mixed.pcx", pcx_with_palette({{10, 20, 30}, {0, 0, 0}, {21, 41, 0}, {0, 0, 61}}));
    // Every entry at 255: the 16-bit sums hold them.
    std::vector<std::array<int, 3>> white(256, {255, 255, 255});
    tree.write("data/maps/white.pcx", pcx_with_palette(white));
    start();

    struct {
        const char *texture;
        int r, g, b;
    } cases[] = {{"allblack", 0, 0, 0},
                 {"onecolour", 10, 200, 30},
                 {"mixed", 10, 20, 30},
                 {"white", 255, 255, 255},
                 // Unreadable: the default fog colour.
                 {"nosuchtexture", NEB2_DEFAULT_FOG_R, NEB2_DEFAULT_FOG_G, NEB2_DEFAULT_FOG_B}};
    for (const auto &c : cases) {
        Neb2_fog_color[0] = Neb2_fog_color[1] = Neb2_fog_color[2] = 99;
        set_up(c.texture);
        ubyte r = 0, g = 0, b = 0;
        neb2_get_fog_color(&r, &g, &b);
        EXPECT_EQ(r, c.r) << c.texture;
        EXPECT_EQ(g, c.g) << c.texture;
        EXPECT_EQ(b, c.b) << c.texture;
        EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);
        EXPECT_EQ(Neb2_regen, 1);
    }
    // Null outputs are skipped.
    ubyte g = 0;
    neb2_get_fog_color(nullptr, &g, nullptr);
    EXPECT_EQ(g, NEB2_DEFAULT_FOG_G);
}

TEST_F(FogColourTest, SetUpOutsideANebulaUnderNohtlAndPoofLoading)
{
    image("pa");
    image("pb");
    table("nebula.tbl", "#end\n+Poof: pa\n+Poof: missing\n+Poof: pb\n#end\n");
    start();
    neb2_init();

    // Outside a nebula: mode 0 and no AWACS value, nothing loaded.
    Neb2_render_mode = NEB2_RENDER_HTL;
    Neb2_awacs = 0.5f;
    neb2_level_setup();
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_NONE);
    EXPECT_FLOAT_EQ(Neb2_awacs, -1.0f);
    EXPECT_EQ(Neb2_poof_handles[0], -1);

    // A mission that may switch the nebula on prepares it anyway.
    Nebula_toggle_used = true;
    neb2_level_setup();
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);
    EXPECT_GE(Neb2_poof_handles[0], 0);
    EXPECT_EQ(Neb2_poof_handles[1], -1);
    EXPECT_GE(Neb2_poof_handles[2], 0);

    // Page-in marks only the enabled poofs; level close releases them all
    // and leaves the nebula.
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    Neb2_poof_flags = 0x1;
    neb2_page_in();
    neb2_level_close();
    EXPECT_EQ(Neb2_poof_handles[0], -1);
    EXPECT_EQ(Neb2_poof_handles[2], -1);
    EXPECT_EQ(Mission_info.flags & MISSION_FLAG_FULLNEB, 0);

    // Level start forgets the in-flight switch.
    neb2_level_init();
    EXPECT_FALSE(Nebula_toggle_used);

    // Under -nohtl: the sky sphere as background model.
    Cmdline_nohtl = 1;
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    neb2_level_setup();
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_POF);
    starfield_set_background_model(nullptr, nullptr);

    // Nothing at all on a standalone server.
    Cmdline_nohtl = 0;
    Neb2_render_mode = NEB2_RENDER_LAME;
    game_mode = GM_STANDALONE_SERVER | GM_MULTIPLAYER;
    neb2_level_setup();
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_LAME);
}

// --- fog ranges, amounts and skipping

TEST_F(NebulaTest, FogRangesByObjectKind)
{
    struct {
        const char *what;
        object obj;
        float fog_near, fog_far;
    } cases[] = {
        {"ship of type 1", thing(OBJ_SHIP, 1), 100.0f, 800.0f},
        {"weapon", thing(OBJ_WEAPON), 10.0f, 500.0f},
        {"asteroid", thing(OBJ_ASTEROID), 10.0f, 500.0f},
        {"fireball of radius 2", thing(OBJ_FIREBALL, 0, 0.0f, 2.0f), 4.0f, 1200.0f},
        {"fireball of radius 0.5", thing(OBJ_FIREBALL, 0, 0.0f, 0.5f), 1.0f, 150.0f},
        {"ship index out of range", thing(OBJ_SHIP, MAX_SHIPS), 10.0f, 500.0f},
        {"negative ship index", thing(OBJ_SHIP, -1), 10.0f, 500.0f},
    };
    for (auto &c : cases) {
        float fog_near = -1.0f, fog_far = -1.0f;
        neb2_object_fog_range(&fog_near, &fog_far, &c.obj);
        EXPECT_FLOAT_EQ(fog_near, c.fog_near) << c.what;
        EXPECT_FLOAT_EQ(fog_far, c.fog_far) << c.what;
    }
    float fog_near, fog_far;
    neb2_object_fog_range(&fog_near, &fog_far, nullptr);
    EXPECT_FLOAT_EQ(fog_near, 10.0f);
    EXPECT_FLOAT_EQ(fog_far, 1000.0f);

    // A class of ship type 0, and a class index out of range, keep the defaults.
    Ship_classes[1].ship_type = 0;
    object cruiser = thing(OBJ_SHIP, 1);
    neb2_object_fog_range(&fog_near, &fog_far, &cruiser);
    EXPECT_FLOAT_EQ(fog_far, 500.0f);
    Ships[1].ship_class = 40;
    neb2_object_fog_range(&fog_near, &fog_far, &cruiser);
    EXPECT_FLOAT_EQ(fog_far, 500.0f);
}

TEST_F(NebulaTest, FogAmountScalesByTheRangeWithoutItsStart)
{
    // A fireball of radius 2 (near 4, far 1200) at 598 is half fogged.
    object fb = thing(OBJ_FIREBALL, 0, 598.0f, 2.0f);
    EXPECT_FLOAT_EQ(neb2_object_fog_amount(&fb), 0.5f);
    EXPECT_FLOAT_EQ(Neb2_fog_near, 4.0f);
    EXPECT_FLOAT_EQ(Neb2_fog_far, 1200.0f);
    // A point scales by twice the far distance less the near one.
    const vec3d p = {0.0f, 2396.0f / 4.0f, 0.0f};
    EXPECT_FLOAT_EQ(neb2_get_fog_amount_at(&p), 0.25f);
    const vec3d far_point = {0.0f, 0.0f, 9000.0f};
    EXPECT_FLOAT_EQ(neb2_get_fog_amount_at(&far_point), 1.0f);

    // Limited to 0 .. 1; the eye's own place has no fog.
    object ship = thing(OBJ_SHIP, 0, 5000.0f);
    EXPECT_FLOAT_EQ(neb2_object_fog_amount(&ship), 1.0f);
    ship.pos.z = 350.0f;
    EXPECT_FLOAT_EQ(neb2_object_fog_amount(&ship), 0.5f);
    r3d_eye_position = ship.pos;
    EXPECT_FLOAT_EQ(neb2_object_fog_amount(&ship), 0.0f);
}

TEST_F(NebulaTest, SkippingByKindSizeGroupAndDepth)
{
    Neb2_render_mode = NEB2_RENDER_HTL;
    struct {
        const char *what;
        object obj;
        float depth;
        bool skipped;
    } cases[] = {
        {"weapon short of 500", thing(OBJ_WEAPON), 499.9f, false},
        {"weapon at 500", thing(OBJ_WEAPON), 500.0f, true},
        {"asteroid short of 750", thing(OBJ_ASTEROID), 749.0f, false},
        {"asteroid at 750", thing(OBJ_ASTEROID), 750.0f, true},
        {"fighter short of 1200", thing(OBJ_SHIP, 0), 1199.0f, false},
        {"fighter at 1200", thing(OBJ_SHIP, 0), 1200.0f, true},
        {"cruiser at 1599", thing(OBJ_SHIP, 1), 1599.0f, false},
        {"cruiser at 1600", thing(OBJ_SHIP, 1), 1600.0f, true},
        {"capital at 2399", thing(OBJ_SHIP, 2), 2399.0f, false},
        {"capital at 2400", thing(OBJ_SHIP, 2), 2400.0f, true},
        {"ship of no size group", thing(OBJ_SHIP, 3), 100000.0f, false},
        {"fireball far away", thing(OBJ_FIREBALL, 0, 0.0f, 0.1f), 100000.0f, false},
        {"debris far away", thing(OBJ_DEBRIS), 100000.0f, false},
    };
    for (auto &c : cases) {
        EXPECT_EQ(neb2_skip_render(&c.obj, c.depth), c.skipped) << c.what;
    }

    // A fighter whose type has no fog values uses 500: skipped from 750.
    Ship_classes[0].ship_type = 0;
    object fighter = thing(OBJ_SHIP, 0);
    EXPECT_FALSE(neb2_skip_render(&fighter, 749.0f));
    EXPECT_TRUE(neb2_skip_render(&fighter, 750.0f));

    // Nothing is skipped in mode 3 or with skipping off.
    object weapon = thing(OBJ_WEAPON);
    Neb2_render_mode = NEB2_RENDER_LAME;
    EXPECT_FALSE(neb2_skip_render(&weapon, 1e6f));
    Neb2_render_mode = NEB2_RENDER_HTL;
    Neb2_skip_enabled = 0;
    EXPECT_FALSE(neb2_skip_render(&weapon, 1e6f));
}

TEST_F(NebulaTest, DetailFactorBySizeGroup)
{
    const object saved[3] = {obj_array[5], obj_array[6], obj_array[7]};
    obj_array[5] = thing(OBJ_SHIP, 0);
    obj_array[6] = thing(OBJ_SHIP, 1);
    obj_array[7] = thing(OBJ_SHIP, 2);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(5), 1.8f);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(6), 1.4f);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(7), 1.0f);
    // The small group is tested first.
    Ship_classes[0].flags |= SCF_CRUISER;
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(5), 1.8f);
    // Not a ship, a ship index out of range, an object index out of range.
    obj_array[6] = thing(OBJ_WEAPON);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(6), 1.0f);
    obj_array[7] = thing(OBJ_SHIP, 400);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(7), 1.0f);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(MAX_OBJECTS), 1.0f);
    EXPECT_FLOAT_EQ(neb2_get_lod_scale(-1), 1.0f);
    obj_array[5] = saved[0];
    obj_array[6] = saved[1];
    obj_array[7] = saved[2];
}

// --- the background capture's colours

class CaptureTest : public NebulaTest {
protected:
    // Fills the capture: pixel (x, y) gets red 8x, green 8y, blue 40 in the
    // screen's 16-bit format.
    void fill_capture()
    {
        bm_select_screen_format();
        for (int y = 0; y < NEB2_SAMPLE_SIZE; y++) {
            for (int x = 0; x < NEB2_SAMPLE_SIZE; x++) {
                const ushort p = bm_pack_16((ubyte)(x * 8), (ubyte)(y * 8), 40, 255);
                memcpy(&Neb2_capture[(y * NEB2_SAMPLE_SIZE + x) * 2], &p, 2);
            }
        }
        Neb2_sample_scale_x = 32.0f / 640.0f;
        Neb2_sample_scale_y = 32.0f / 480.0f;
    }
    static int red_at(int x, int y)
    {
        ubyte r = 0;
        bm_get_components(&Neb2_capture[(y * NEB2_SAMPLE_SIZE + x) * 2], &r, nullptr, nullptr, nullptr);
        return r;
    }
    static int green_at(int x, int y)
    {
        ubyte g = 0;
        bm_get_components(&Neb2_capture[(y * NEB2_SAMPLE_SIZE + x) * 2], nullptr, &g, nullptr, nullptr);
        return g;
    }
};

TEST_F(CaptureTest, PixelAveragesItsNeighboursAndClampsAtTheEdges)
{
    start();
    fill_capture();
    Neb2_render_mode = NEB2_RENDER_POF;
    struct {
        int x, y;
        int cx0, cx1, cy0, cy1;  // the cells averaged
    } cases[] = {
        {320, 240, 15, 17, 15, 17},  // the centre: nine cells
        {0, 0, 0, 1, 0, 1},          // the top-left corner: four cells
        {639, 0, 30, 31, 0, 1},      // the last column
        {640, 479, 30, 31, 29, 31},  // past the right edge: the last column; the row stops one short
        {-20, -20, 0, 1, 0, 1},      // before the left and top edges
        {10000, 10000, 30, 31, 29, 31},
    };
    for (const auto &c : cases) {
        int sum_r = 0, sum_g = 0, n = 0;
        for (int y = c.cy0; y <= c.cy1; y++) {
            for (int x = c.cx0; x <= c.cx1; x++) {
                sum_r += red_at(x, y);
                sum_g += green_at(x, y);
                n++;
            }
        }
        int r = -1, g = -1, b = -1;
        neb2_get_pixel(c.x, c.y, &r, &g, &b);
        EXPECT_EQ(r, sum_r / n) << c.x << "," << c.y;
        EXPECT_EQ(g, sum_g / n) << c.x << "," << c.y;
    }

    // Mode 3 answers the background colour anywhere.
    Neb2_render_mode = NEB2_RENDER_LAME;
    for (int x : {-5, 0, 320, 640}) {
        int r = -1, g = -1, b = -1;
        neb2_get_pixel(x, x, &r, &g, &b);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(b, 255);
    }
}

TEST_F(NebulaTest, RenderSetupClearsToTheFogColourInMode4)
{
    start();
    Mission_info.flags |= MISSION_FLAG_FULLNEB;
    Neb2_render_mode = NEB2_RENDER_HTL;
    Neb2_fog_color[0] = 11;
    Neb2_fog_color[1] = 22;
    Neb2_fog_color[2] = 33;
    gr_screen.current_clear_color.red = 1;
    ubyte cleared[3] = {0, 0, 0};
    static ubyte *seen;
    seen = cleared;
    gr_screen.gf_clear = [] {
        seen[0] = gr_screen.current_clear_color.red;
        seen[1] = gr_screen.current_clear_color.green;
        seen[2] = gr_screen.current_clear_color.blue;
    };
    neb2_render_setup(&vmd_zero_vector, &vmd_identity_matrix);
    EXPECT_EQ(cleared[0], 11);
    EXPECT_EQ(cleared[1], 22);
    EXPECT_EQ(cleared[2], 33);
    EXPECT_EQ(gr_screen.current_clear_color.red, 1);

    // Outside a nebula nothing happens.
    cleared[0] = 0;
    Mission_info.flags = 0;
    neb2_render_setup(&vmd_zero_vector, &vmd_identity_matrix);
    EXPECT_EQ(cleared[0], 0);
}

// --- console

TEST_F(NebulaTest, ConsoleCommands)
{
    EXPECT_EQ(console_run_line("neb_skip"), CONSOLE_RUN_DONE);
    EXPECT_EQ(Neb2_skip_enabled, 0);
    EXPECT_NE(console_text().find("Not using neb object skipping!"), std::string::npos);
    console_run_line("neb_skip");
    EXPECT_EQ(Neb2_skip_enabled, 1);
    EXPECT_NE(console_text().find("Using neb object skipping!"), std::string::npos);

    console_text_clear();
    console_run_line("neb2");
    EXPECT_EQ(console_text().rfind("neb2_max_alpha   : max alpha value", 0), 0u) << console_text();

    console_run_line("neb2_prad 99.5");
    EXPECT_FLOAT_EQ(Neb2_cur_detail->prad, 99.5f);
    console_run_line("neb2_jitter 3");
    EXPECT_FLOAT_EQ(Neb2_cur_detail->jitter_y, 3.0f);
    EXPECT_FLOAT_EQ(Neb2_cur_detail->jitter_z, 3.0f);
    console_run_line("neb2_break_off 300");
    EXPECT_FLOAT_EQ(Neb2_cur_detail->break_y, 300.0f);
    EXPECT_FLOAT_EQ(Neb2_cur_detail->break_x, 300.0f * 1.3333f);
    console_run_line("neb2_rot 9");
    EXPECT_FLOAT_EQ(Neb2_rot_max, 9.0f);

    // Poof bits only for loaded poof names.
    Neb2_poof_count = 4;
    console_run_line("neb2_select 1 0");
    EXPECT_EQ(Neb2_poof_flags, 0x3D);
    console_run_line("neb2_select 5 0");
    EXPECT_EQ(Neb2_poof_flags, 0x3D);
    console_run_line("neb2_select 1 1");
    EXPECT_EQ(Neb2_poof_flags, 0x3F);

    // Modes: 4 refused under -nohtl, others ignored.
    console_run_line("neb2_mode 3");
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_LAME);
    Cmdline_nohtl = 1;
    console_run_line("neb2_mode 4");
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_LAME);
    Cmdline_nohtl = 0;
    console_run_line("neb2_mode 4");
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);
    console_run_line("neb2_mode 9");
    EXPECT_EQ(Neb2_render_mode, NEB2_RENDER_HTL);

    // Slices: only what the grid holds, with a rebuild.
    for (const char *bad : {"neb2_slices 0", "neb2_slices 6", "neb2_slices -3"}) {
        Neb2_regen = 0;
        console_run_line(bad);
        EXPECT_EQ(Neb2_slices, 5) << bad;
        EXPECT_EQ(Neb2_regen, 0) << bad;
    }
    console_run_line("neb2_slices 3");
    EXPECT_EQ(Neb2_slices, 3);
    EXPECT_EQ(Neb2_regen, 1);

    console_run_line("neb2_background 1 2 3");
    EXPECT_EQ(Neb2_background_color[2], 3);
    console_run_line("neb2_fog_color 300 20 30");
    EXPECT_EQ(Neb2_fog_color[0], 44);
    EXPECT_EQ(Neb2_fog_color[1], 20);

    // A wrong argument type abandons the command.
    EXPECT_EQ(console_run_line("neb2_prad many"), CONSOLE_RUN_ABANDONED);
}

}  // namespace
