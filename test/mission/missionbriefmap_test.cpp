// The briefing map: "icons.tbl" read through the real parser (entries by type
// and species, the fatal paths in a child process), the grid and its
// adaptation to the eye, the camera and icon move profile over fixed frames,
// stage changes (moving, fading and new icons, the pool limits, the cut), the
// coloured stage text with its wipe, and the map drawn through the recording
// renderer.
#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"

#include "bmpman/bm_test_util.h"
#include "globalincs/alphacolors.h"
#include "globalincs/gamemode.h"
#include "graphics/font.h"
#include "iff_defs/iff_defs.h"
#include "missionui/missionbrief.h"
#include "parse/textutil.h"
#include "parse/textutil_internal.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "species_defs/species_defs.h"
#include "support/recording_renderer.h"
#include "support/table_fixture.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- icons.tbl

class IconTableTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        saved_species_.swap(Species);
        set_species({"Holmar", "Olmaran", "Kethra"});
    }
    void TearDown() override
    {
        Species.swap(saved_species_);
        TableTest::TearDown();
    }
    static void set_species(const std::vector<std::string> &names)
    {
        Species.clear();
        for (const std::string &name : names) {
            species_info s;
            memset(&s, 0, sizeof(s));
            SAFE_STRCPY(s.species_name, name.c_str());
            Species.push_back(s);
        }
    }
    // count entries named after their position: "b<entry>", "f<entry>", "h<entry>".
    static std::string table(int count)
    {
        std::string text = "#Start\n";
        for (int i = 0; i < count; i++) {
            const std::string n = std::to_string(i);
            text += "$Name: b" + n + "\n$Name: f" + n + "\n$Name: h" + n + "\n";
        }
        return text + "#End\n";
    }

private:
    std::vector<species_info> saved_species_;
};

TEST_F(IconTableTest, EntriesAreFiledByTypeThenSpecies)
{
    write_table("icons.tbl", table(35 * 3));
    start_files();
    brief_icons_parse();
    // Entry t x 3 + s belongs to type t and species s.
    const struct {
        int type, species;
    } cases[] = {{0, 0}, {0, 2}, {1, 0}, {17, 1}, {34, 2}};
    for (const auto &c : cases) {
        const std::string n = std::to_string(c.type * 3 + c.species);
        const species_info &sp = Species[c.species];
        EXPECT_EQ(sp.icon_bitmaps[c.type].filename, "b" + n);
        EXPECT_EQ(sp.icon_bitmaps[c.type].first_frame, -1);
        EXPECT_EQ(sp.icon_fade_anims[c.type].filename, "f" + n);
        EXPECT_EQ(sp.icon_fade_anims[c.type].first_frame, -1);
        EXPECT_EQ(sp.icon_fade_anims[c.type].sx, 0);
        EXPECT_EQ(sp.icon_highlight_anims[c.type].filename, "h" + n);
    }
}

// More entries than 35 per species: four per type for three species and one
// extra still reads (the count check is on the total), the species beyond
// are simply unused.
TEST_F(IconTableTest, ExtraEntriesWithinTheTotalAreAccepted)
{
    set_species({"Holmar"});
    write_table("icons.tbl", table(35));
    start_files();
    brief_icons_parse();
    EXPECT_STREQ(Species[0].icon_bitmaps[34].filename, "b34");
}

TEST_F(IconTableTest, TooManyEntriesEndTheProgram)
{
    write_table("icons.tbl", table(35 * 3 + 1));
    start_files();
    EXPECT_EXIT(brief_icons_parse(), ::testing::ExitedWithCode(1), "Verify failure: num_icons < max_icons");
}

TEST_F(IconTableTest, MissingSpeciesAreNamed)
{
    write_table("icons.tbl", table(70));
    start_files();
    EXPECT_EXIT(brief_icons_parse(), ::testing::ExitedWithCode(1),
                "The following species are missing icon info in icons.tbl:\nKethra\n");
    set_species({"Holmar", "Olmaran", "Kethra", "Veyl"});
    EXPECT_EXIT(brief_icons_parse(), ::testing::ExitedWithCode(1), "icons.tbl:\nKethra\nVeyl\n");
}

TEST_F(IconTableTest, ParseErrorsEndTheProgram)
{
    Cmdline_noparseerrors = 1;
    const char *const bad[] = {"$Name: a\n#End\n", "#Start\n$Name: a\n$Name: b\n#End\n", "#Start\n"};
    for (const char *text : bad) {
        write_table("icons.tbl", text);
        start_files();
        EXPECT_EXIT(brief_icons_parse(), ::testing::ExitedWithCode(1), "Unable to parse icons.tbl!  Code = ") << text;
        cfile_exit();
    }
}

TEST_F(IconTableTest, MissingTableEndsTheProgram)
{
    start_files();
    EXPECT_EXIT(brief_icons_parse(), ::testing::ExitedWithCode(1), "Unable to parse icons.tbl!  Code = 5");
}

// The bundled table covers every bundled species.
TEST_F(IconTableTest, BundledTableCoversOurSpecies)
{
    write_table("icons.tbl", testutil::read_file(std::string(SOURCE_ROOT_DIR) + "/data/tables/icons.tbl"));
    start_files();
    brief_icons_parse();
    for (const species_info &sp : Species) {
        for (int t = 0; t < BRIEF_ICON_TYPES; t++) {
            EXPECT_NE(sp.icon_bitmaps[t].filename[0], '\0') << sp.species_name << " " << t;
            EXPECT_NE(sp.icon_fade_anims[t].filename[0], '\0');
            EXPECT_NE(sp.icon_highlight_anims[t].filename[0], '\0');
        }
    }
}

// ---------------------------------------------------------------- grid

vec3d v(float x, float y, float z)
{
    return vec3d{x, y, z};
}

// Orientation looking along forward with the given up hint.
matrix look(const vec3d &forward, const vec3d &up)
{
    matrix m;
    matrix_from_vectors(&m, &forward, &up, nullptr);
    return m;
}

void expect_vec(const vec3d &got, const vec3d &want, float tol = 0.001f)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void default_grid(brief_grid *g)
{
    const vec3d f = v(0, 0, 1), r = v(1, 0, 0), c = v(0, -10, 0);
    brief_create_grid(g, &f, &r, &c, 100, 100, 5.0f);
}

TEST(BriefGrid, ConstructionLinesAndPlane)
{
    static brief_grid g;
    default_grid(&g);
    expect_vec(g.gmatrix.uvec, v(0, 1, 0));
    EXPECT_FLOAT_EQ(g.plane_d, 10.0f);
    ASSERT_EQ(g.num_fwd_lines, 101);
    ASSERT_EQ(g.num_right_lines, 101);
    expect_vec(g.fwd_start[0], v(-250, -10, -250));
    expect_vec(g.fwd_end[0], v(-250, -10, 250));
    expect_vec(g.fwd_start[100], v(250, -10, -250));
    expect_vec(g.right_start[3], v(-250, -10, -235));
    expect_vec(g.right_end[3], v(250, -10, -235));
    // The outer grid: lines 10 squares apart over five times the size.
    ASSERT_EQ(g.num_outer_fwd_lines, 51);
    ASSERT_EQ(g.num_outer_right_lines, 51);
    expect_vec(g.outer_fwd_start[0], v(-1250, -10, -1250));
    expect_vec(g.outer_fwd_end[0], v(-1250, -10, 1250));
    expect_vec(g.outer_fwd_start[1], v(-1200, -10, -1250));
    expect_vec(g.outer_right_end[50], v(1250, -10, 1250));

    // Vectors are normalised; too many rows are kept to what the sets hold.
    const vec3d f = v(0, 0, 3), r = v(2, 0, 0), c = v(0, 0, 0);
    brief_create_grid(&g, &f, &r, &c, 500, 4, 1.0f);
    EXPECT_EQ(g.nrows, 200);
    EXPECT_EQ(g.num_right_lines, 201);
    EXPECT_EQ(g.num_fwd_lines, 5);
    expect_vec(g.fwd_start[0], v(-2, 0, -100));
}

TEST(BriefGrid, AdaptsToTheEye)
{
    const float s = 0.70710678f;
    const struct {
        const char *what;
        vec3d eye;
        vec3d forward, up;
        float size;
        vec3d center;
    } cases[] = {
        // 300 above the plane: squares of 100, centre on multiples of 1000.
        {"high, looking down", v(1234, 290, -2600), v(0, -1, 0), v(0, 0, 1), 100.0f, v(1000, -10, -3000)},
        // Level view: the point 100 ahead, pulled back to the reach of 50.
        {"level", v(0, 10, 0), v(0, 0, 1), v(0, 1, 0), 1.0f, v(0, -10, 50)},
        // Exactly 25 above: squares of 10; the ray meets the plane 25 ahead.
        {"45 degrees at 25", v(0, 15, 0), v(0, -s, s), v(0, s, s), 10.0f, v(0, -10, 0)},
        {"45 degrees at 200", v(0, 190, 0), v(0, -s, s), v(0, s, s), 10.0f, v(0, -10, 200)},
        // Looking away from the plane: the point 100 ahead projected, halves
        // rounded away from zero.
        {"looking up", v(35, 0, -35), v(0, 1, 0), v(0, 0, 1), 1.0f, v(40, -10, -40)},
    };
    static brief_grid g;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        default_grid(&g);
        const matrix m = look(c.forward, c.up);
        brief_modify_grid(&g, &c.eye, &m, 0);
        EXPECT_FLOAT_EQ(g.square_size, c.size);
        expect_vec(g.center, c.center);
        EXPECT_EQ(g.nrows, 100);
        expect_vec(g.fwd_start[0], v(c.center.x - 50 * c.size, -10, c.center.z - 50 * c.size));
    }
}

TEST(BriefGrid, RebuiltOnlyOnChangeUnlessForced)
{
    static brief_grid g;
    default_grid(&g);
    const vec3d eye = v(0, 10, -50);
    const matrix down = look(v(0, -1, 0), v(0, 0, 1));
    brief_modify_grid(&g, &eye, &down, 0);
    expect_vec(g.center, v(0, -10, -50));
    // A mark in the lines shows whether they were rebuilt.
    g.fwd_start[0].y = 999.0f;
    brief_modify_grid(&g, &eye, &down, 0);
    EXPECT_FLOAT_EQ(g.fwd_start[0].y, 999.0f);
    brief_modify_grid(&g, &eye, &down, 1);
    EXPECT_FLOAT_EQ(g.fwd_start[0].y, -10.0f);
}

// ---------------------------------------------------------------- map fixture

// A briefing of our own with icons of ship class 0 (species 0), bitmaps made
// in memory, the recording renderer on a 640x480 screen, and a text measure
// of 7 pixels per character.
class BriefMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_screen_ = gr_screen;
        bmtest::install_renderer();
        alpha_colors_init();
        brief_common_init();
        split_text_set_measure(seven_pixels);
        saved_species_.swap(Species);
        species_info s;
        memset(&s, 0, sizeof(s));
        SAFE_STRCPY(s.species_name, "Holmar");
        Species.push_back(s);
        saved_classes_ = Num_ship_classes;
        saved_species_of_class0_ = Ship_classes[0].species;
        Num_ship_classes = 1;
        Ship_classes[0].species = 0;
        icon_handle_ = bm_create(8, 16, 12, icon_pixels_, 0);
        fade_handle_ = bm_create(8, 20, 20, fade_pixels_, 0);
        for (int t = 0; t < BRIEF_ICON_TYPES; t++) {
            species_info &sp = Species[0];
            SAFE_STRCPY(sp.icon_bitmaps[t].filename, "icon");
            sp.icon_bitmaps[t].first_frame = icon_handle_;
            sp.icon_bitmaps[t].num_frames = 1;
            hud_anim_prepare(&sp.icon_fade_anims[t], 0, 0, "fade");
            sp.icon_fade_anims[t].first_frame = fade_handle_;
            sp.icon_fade_anims[t].num_frames = 1;
            sp.icon_fade_anims[t].total_time = 0.5f;
            hud_anim_prepare(&sp.icon_highlight_anims[t], 0, 0, "high");
            sp.icon_highlight_anims[t].first_frame = fade_handle_;
            sp.icon_highlight_anims[t].num_frames = 1;
            sp.icon_highlight_anims[t].total_time = 0.5f;
        }
        memset(&brief_, 0, sizeof(brief_));
        Briefing = &brief_;
        brief_init_map();
        Brief_highlight_sound = -1;
        game_mode = GM_NORMAL;
        brief_init_map_coords();
        recording_renderer::clear();
    }
    void TearDown() override
    {
        Briefing = nullptr;
        Brief_current_stage = -1;
        Species.swap(saved_species_);
        Num_ship_classes = saved_classes_;
        Ship_classes[0].species = saved_species_of_class0_;
        split_text_set_measure(nullptr);
        bm_close();
        gr_screen = saved_screen_;
    }

    static void seven_pixels(int *w, int *h, const char *text, int len)
    {
        int n = 0;
        while (n < len && text[n]) {
            n++;
        }
        if (w) {
            *w = 7 * n;
        }
        if (h) {
            *h = 10;
        }
    }

    // A stage with its camera 100 above the origin looking down, forward on
    // the map being screen up.
    brief_stage &add_stage(const char *text, const vec3d &cam = v(0, 100, 0))
    {
        brief_stage &s = brief_.stages[brief_.num_stages++];
        s.text = const_cast<char *>(text);
        s.camera_pos = cam;
        s.camera_orient = look(v(0, -1, 0), v(0, 0, 1));
        s.camera_time = 1000;
        return s;
    }
    brief_icon &add_icon(brief_stage &s, int id, const vec3d &pos, int type = 1)
    {
        brief_icon icon;
        memset(&icon, 0, sizeof(icon));
        icon.id = id;
        icon.pos = pos;
        icon.type = type;
        icon.ship_class = 0;
        icon.team = 0;
        std::vector<brief_icon> &list = stage_icons_[&s];
        if (list.empty()) {
            list.reserve(128);  // references handed out stay valid
        }
        list.push_back(icon);
        s.icons = stage_icons_[&s].data();
        s.num_icons = (int)stage_icons_[&s].size();
        return s.icons[s.num_icons - 1];
    }
    void show(int stage, int time)
    {
        const brief_stage &s = brief_.stages[stage < brief_.num_stages ? stage : 0];
        brief_set_new_stage(&s.camera_pos, &s.camera_orient, time, stage);
    }
    static int move_count()
    {
        int n = 0;
        for (brief_icon_move *m = Brief_move_icons; m; m = m->next) {
            n++;
        }
        return n;
    }

    briefing brief_;
    int icon_handle_ = -1, fade_handle_ = -1;
    ubyte icon_pixels_[16 * 12] = {};
    ubyte fade_pixels_[20 * 20] = {};
    std::map<brief_stage *, std::vector<brief_icon>> stage_icons_;

private:
    screen_info saved_screen_;
    std::vector<species_info> saved_species_;
    int saved_classes_ = 0;
    int saved_species_of_class0_ = 0;
};

// ---------------------------------------------------------------- camera

TEST_F(BriefMapTest, CameraProfileReachesTheTargetOnTime)
{
    Current_cam_pos = v(0, 0, 0);
    Current_cam_orient = look(v(0, 0, 1), v(0, 1, 0));
    const vec3d target = v(100, 0, 0);
    brief_camera_move_to(&target, &Current_cam_orient, 2000);
    EXPECT_FLOAT_EQ(Cam_peak_speed, 100.0f);
    EXPECT_FLOAT_EQ(Cam_accel, 100.0f);
    const float expected[] = {12.5f, 50.0f, 87.5f, 100.0f};
    for (float want : expected) {
        EXPECT_FALSE(Cam_move_done);
        brief_camera_move(0.5f, 0);
        EXPECT_NEAR(Current_cam_pos.x, want, 0.001f);
    }
    EXPECT_FLOAT_EQ(Current_cam_pos.x, 100.0f);
    EXPECT_TRUE(Cam_reached_target);
    EXPECT_TRUE(Cam_move_done);
}

TEST_F(BriefMapTest, CameraNeverOvershootsAndTurnsToTheTarget)
{
    Current_cam_pos = v(0, 0, 0);
    Current_cam_orient = look(v(0, 0, 1), v(0, 1, 0));
    const vec3d target = v(0, 30, 40);
    const matrix turned = look(v(1, 0, 0), v(0, 1, 0));
    brief_camera_move_to(&target, &turned, 1500);
    float last = 0.0f;
    for (int i = 0; i < 60 && !Cam_move_done; i++) {
        brief_camera_move(1.0f / 30.0f, 0);
        const float d = vec3d_dist(&Current_cam_pos, &Start_cam_pos);
        EXPECT_GE(d, last - 0.0001f);
        EXPECT_LE(d, 50.0f + 0.0001f);
        last = d;
    }
    EXPECT_TRUE(Cam_move_done);
    expect_vec(Current_cam_pos, target);
    EXPECT_GT(vec3d_dot(&Current_cam_orient.fvec, &turned.fvec), 0.99f);
}

TEST_F(BriefMapTest, CameraSnapsAndCuts)
{
    // Within 0.005 of the target the camera snaps there.
    Current_cam_pos = v(0, 0, 0);
    Current_cam_orient = look(v(0, 0, 1), v(0, 1, 0));
    const vec3d near = v(0.003f, 0, 0);
    brief_camera_move_to(&near, &Current_cam_orient, 1000);
    brief_camera_move(0.01f, 0);
    EXPECT_FLOAT_EQ(Current_cam_pos.x, 0.003f);
    EXPECT_TRUE(Cam_reached_target);
    EXPECT_FALSE(Cam_move_done);  // the move lasts its time
    brief_camera_move(1.0f, 0);
    EXPECT_TRUE(Cam_move_done);

    // Time 0 is a cut: there at once, done after one step.
    const vec3d far = v(500, 0, 0);
    const matrix turned = look(v(1, 0, 0), v(0, 1, 0));
    brief_camera_move_to(&far, &turned, 0);
    expect_vec(Current_cam_pos, far);
    expect_vec(Current_cam_orient.fvec, v(1, 0, 0));
    brief_camera_move(0.0f, 0);
    EXPECT_TRUE(Cam_move_done);
    EXPECT_TRUE(std::isfinite(Current_cam_pos.x));
}

// ---------------------------------------------------------------- stage changes

TEST_F(BriefMapTest, StageChangeMovesFadesAndFadesIn)
{
    brief_stage &s0 = add_stage("First.");
    add_icon(s0, 1, v(0, 0, 0));
    add_icon(s0, 2, v(10, 0, 0));
    add_icon(s0, 3, v(20, 0, 0));
    brief_stage &s1 = add_stage("Second.", v(0, 200, 0));
    add_icon(s1, 1, v(0, 0, 50));
    add_icon(s1, 2, v(10, 0, 0));
    add_icon(s1, 4, v(30, 0, 0));

    show(0, 0);
    EXPECT_EQ(Brief_current_stage, 0);
    EXPECT_EQ(move_count(), 0);
    EXPECT_EQ(Num_brief_fade_icons, 0);
    EXPECT_STREQ(Brief_text_raw_lines[0], "First.");
    expect_vec(Current_cam_pos, v(0, 100, 0));

    show(1, 1000);
    EXPECT_EQ(Brief_current_stage, 1);
    ASSERT_EQ(move_count(), 1);
    const brief_icon_move &m = *Brief_move_icons;
    EXPECT_EQ(m.id, 1);
    expect_vec(m.direction, v(0, 0, 1));
    EXPECT_FLOAT_EQ(m.total_dist, 50.0f);
    EXPECT_FLOAT_EQ(m.total_time, 1.0f);
    EXPECT_FLOAT_EQ(m.peak_speed, 100.0f);
    EXPECT_FLOAT_EQ(m.accel, 200.0f);
    ASSERT_EQ(Num_brief_fade_icons, 1);
    expect_vec(Brief_fade_icons[0].pos, v(20, 0, 0));
    EXPECT_EQ(s1.icons[0].flags & BRIEF_ICON_FADING_IN, 0);
    EXPECT_EQ(s1.icons[1].flags & BRIEF_ICON_FADING_IN, 0);
    EXPECT_NE(s1.icons[2].flags & BRIEF_ICON_FADING_IN, 0);
    EXPECT_EQ(s1.icons[2].fadein_anim.first_frame, fade_handle_);
    EXPECT_FLOAT_EQ(Cam_move_total, 1.0f);
    EXPECT_STREQ(Brief_text_raw_lines[0], "Second.");

    // The same stage again does nothing; the voice marks are reset.
    Brief_stage_shown = 1;
    show(1, 1000);
    EXPECT_EQ(Brief_stage_shown, 1);
    show(0, 1000);
    EXPECT_EQ(Brief_stage_shown, 0);
    EXPECT_EQ(Brief_voice_started, 0);
    EXPECT_EQ(Brief_top_line, 0);
}

TEST_F(BriefMapTest, MoveAndFadeLimits)
{
    brief_stage &s0 = add_stage("A");
    brief_stage &s1 = add_stage("B", v(0, 300, 0));
    for (int i = 0; i < 12; i++) {
        add_icon(s0, i + 1, v((float)i, 0, 0));
        add_icon(s1, i + 1, v((float)i, 0, 10));
    }
    for (int i = 0; i < 35; i++) {
        add_icon(s0, 100 + i, v(0, 0, (float)i));
    }
    // Twelve movers overflow the pool of ten: the step stops with no result
    // and the rest jump.
    EXPECT_EQ(brief_set_move_list(1, 0, 1.0f), 0);
    EXPECT_EQ(move_count(), 10);
    // 35 fading icons: after 30 the list starts again at its first entry.
    for (brief_icon_move &m : Brief_move_icon_pool) {
        m.used = 0;
    }
    Brief_move_icons = nullptr;
    Num_brief_fade_icons = 0;
    brief_stage &s2 = add_stage("C");
    add_icon(s2, 1, v(0, 0, 0));
    EXPECT_EQ(brief_set_move_list(2, 0, 1.0f), 0);
    EXPECT_EQ(Num_brief_fade_icons, 46 - 30);
    expect_vec(Brief_fade_icons[0].pos, v(0, 0, 19));
}

// An icon that moved no more than 0.005 between stages stays put; one that
// moved further glides.
TEST_F(BriefMapTest, IconsWithinTheSamePositionToleranceDoNotMove)
{
    brief_stage &s0 = add_stage("A");
    add_icon(s0, 1, v(0, 0, 0));
    add_icon(s0, 2, v(10, 0, 0));
    brief_stage &s1 = add_stage("B");
    add_icon(s1, 1, v(0, 0, 0.004f));
    add_icon(s1, 2, v(10, 0, 0.006f));
    show(0, 0);
    show(1, 1000);
    ASSERT_EQ(move_count(), 1);
    EXPECT_EQ(Brief_move_icons->id, 2);
    EXPECT_EQ(Num_brief_fade_icons, 0);
}

TEST_F(BriefMapTest, SameCameraAndNothingMovingIsACut)
{
    brief_stage &s0 = add_stage("A");
    add_icon(s0, 1, v(0, 0, 0));
    brief_stage &s1 = add_stage("B");
    add_icon(s1, 1, v(0, 0, 0));
    show(0, 0);
    show(1, 1000);
    EXPECT_FLOAT_EQ(Cam_move_total, 0.0f);
    brief_camera_move(0.0f, 1);
    EXPECT_TRUE(Cam_move_done);

    // A different camera moves even with nothing else moving.
    brief_stage &s2 = add_stage("C", v(0, 150, 0));
    add_icon(s2, 1, v(0, 0, 0));
    show(2, 1000);
    EXPECT_FLOAT_EQ(Cam_move_total, 1.0f);
}

TEST_F(BriefMapTest, NoStageShowsTheObjectivesText)
{
    add_stage("A");
    show(0, 0);
    vec3d pos = v(5, 5, 5);
    brief_set_new_stage(&pos, &brief_.stages[0].camera_orient, 1000, 1);
    EXPECT_EQ(Brief_current_stage, 1);
    EXPECT_STREQ(Brief_text_raw_lines[0], "Please review your objectives for this mission.");
    // The camera stays where it was.
    expect_vec(Current_cam_pos, v(0, 100, 0));
    // Back to a stage from there: its text, the camera cut there.
    show(0, 1000);
    EXPECT_STREQ(Brief_text_raw_lines[0], "A");
    EXPECT_EQ(Brief_current_stage, 0);
}

// ---------------------------------------------------------------- text

std::vector<int> codes_of(int stream, int line)
{
    std::vector<int> codes;
    for (int i = 0; i < Brief_text_line_chars[stream][line]; i++) {
        codes.push_back(Brief_text_colored[stream][line][i].color);
    }
    return codes;
}

std::string letters_of(int stream, int line)
{
    std::string s;
    for (int i = 0; i < Brief_text_line_chars[stream][line]; i++) {
        s += Brief_text_colored[stream][line][i].letter;
    }
    return s;
}

TEST_F(BriefMapTest, ColourTagsGiveTheirCodes)
{
    const struct {
        const char *text;
        const char *letters;
        std::vector<int> codes;
    } cases[] = {
        {"$r ab cd", "ab cd", {2, 2, 0, 0, 0}},
        {"$x ab", "ab", {0, 0}},
        {"$g a $b b $f c", "a b c", {3, 0, 5, 0, 6}},
        {"$h a $n b", "a b", {7, 0, 8}},
        // A "$" that is no tag stays in the text.
        {"a$rb c", "a$rb c", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        brief_color_text_init(c.text, 1000, 1);
        ASSERT_EQ(Num_brief_text_lines[1], 1) << c.text;
        EXPECT_EQ(letters_of(1, 0), c.letters) << c.text;
        EXPECT_EQ(codes_of(1, 0), c.codes) << c.text;
    }
}

TEST_F(BriefMapTest, TextWrapsToTheScreensWidth)
{
    // 60 words of 4 letters: 5 characters (35 pixels) a word with its blank.
    std::string text;
    for (int i = 0; i < 60; i++) {
        text += "word ";
    }
    // 375 pixels hold 10 words at 640x480 (the last blank not counted).
    EXPECT_EQ(brief_color_text_init(text.c_str(), 375, 0), 6);
    EXPECT_EQ(Num_brief_text_lines[0], 6);
    EXPECT_EQ(std::string(Brief_text_raw_lines[1]).rfind("word", 0), 0u);
    // Tags are not counted in the width.
    std::string tagged;
    for (int i = 0; i < 10; i++) {
        tagged += "$r word ";
    }
    tagged.pop_back();
    EXPECT_EQ(brief_color_text_init(tagged.c_str(), 375, 0), 1);
    EXPECT_EQ(Brief_text_max_line_chars, 49);
    // More than 50 lines are cut.
    std::string many;
    for (int i = 0; i < 60; i++) {
        many += "wordwordwordwordwordwordwordwordwordwordwordwordwordwordword ";
    }
    EXPECT_EQ(brief_color_text_init(many.c_str(), 375, 0), 50);
    EXPECT_EQ(brief_color_text_init(nullptr, 375, 0), 0);
    EXPECT_EQ(Brief_text_max_line_chars, 1);
}

// The drawn strings as "text@x,y".
std::vector<std::string> drawn_strings()
{
    std::vector<std::string> out;
    const std::vector<recorded_call> &calls = recording_renderer::calls();
    for (const recorded_call &call : calls) {
        if (call.name == "gf_string") {
            out.push_back(call.text + "@" + std::to_string((int)call.args[0]) + "," +
                          std::to_string((int)call.args[1]));
        }
    }
    return out;
}

TEST_F(BriefMapTest, WipeRevealsTheLongestLineInTimeAndEndsAfterTwoSeconds)
{
    const std::string line(40, 'a');
    brief_color_text_init(line.c_str(), 1000, 0);
    EXPECT_FLOAT_EQ(Brief_text_wipe_time, 0.0f);
    // Frames of 0.25 s: 6.66 characters a frame.
    const struct {
        int shown_plain;
        int shown_white;
        int result;
    } frames[] = {{4, 2, 0}, {11, 2, 0}, {18, 2, 0}, {24, 2, 0}, {31, 2, 0}, {40, 0, 0}, {40, 0, 0}, {40, 0, 0},
                  {40, 0, 1}, {40, 0, 0}};
    for (const auto &f : frames) {
        recording_renderer::clear();
        const int result = brief_render_text(0, 10, 20, 100, 0.25f, 0, 0);
        std::vector<std::string> s = drawn_strings();
        std::vector<std::string> want;
        if (f.shown_plain) {
            want.push_back(std::string((size_t)f.shown_plain, 'a') + "@10,20");
        }
        if (f.shown_white) {
            want.push_back(std::string((size_t)f.shown_white, 'a') + "@" + std::to_string(10 + 7 * f.shown_plain) +
                           ",20");
        }
        EXPECT_EQ(s, want) << Brief_text_wipe_time;
        EXPECT_EQ(result, f.result) << Brief_text_wipe_time;
    }
}

TEST_F(BriefMapTest, WipeFrontIsWhiteAndLinesFitTheHeight)
{
    brief_color_text_init("$r ab cdefgh\nij\nkl\nmn", 1000, 0);
    ASSERT_EQ(Num_brief_text_lines[0], 4);
    // v = 0.3 / 1.5 x 9 = 1: one white character.
    recording_renderer::clear();
    brief_render_text(0, 0, 0, 1000, 0.3f, 0, 0);
    const recorded_call *first = nullptr;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_string" && !first) {
            first = &call;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, "a");
    // Later: own colours then the white front; only whole lines within the
    // height (font height 16 here, spacing 2: three lines need 52).
    Brief_text_wipe_time = 0.6f;
    recording_renderer::clear();
    brief_render_text(1, 0, 0, 52, 0.0f, 0, 2);
    std::vector<std::string> s = drawn_strings();
    EXPECT_EQ(s, (std::vector<std::string>{"ij@0,0", "kl@0,18", "mn@0,36"}));
    recording_renderer::clear();
    brief_render_text(1, 0, 0, 51, 0.0f, 0, 2);
    EXPECT_EQ(drawn_strings().size(), 2u);
}

TEST_F(BriefMapTest, StageCountText)
{
    brief_render_stage_count(1, 4);
    const recorded_call *c = recording_renderer::last("gf_string");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->text, "Stage 2 of 4");
    EXPECT_EQ((int)c->args[0], 138);
    EXPECT_EQ((int)c->args[1], 117);
    game_mode = GM_MULTIPLAYER;
    brief_render_stage_count(0, 1);
    c = recording_renderer::last("gf_string");
    EXPECT_EQ(c->text, "Stage 1 of 1");
    EXPECT_EQ((int)c->args[0], 479);
    EXPECT_EQ((int)c->args[1], 385);
    game_mode = GM_NORMAL;
}

// ---------------------------------------------------------------- map drawing

// The bitmaps drawn as alpha bitmaps: "handle@x,y" with "m" when mirrored.
std::vector<std::string> alpha_bitmaps()
{
    std::vector<std::string> out;
    int handle = -1;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_set_bitmap") {
            handle = (int)call.args[0];
        } else if (call.name == "gf_alpha_bitmap") {
            out.push_back(std::to_string(handle) + "@" + std::to_string((int)call.args[0]) + "," +
                          std::to_string((int)call.args[1]) + (call.args[3] != 0.0 ? "m" : ""));
        }
    }
    return out;
}

TEST_F(BriefMapTest, MapDrawsGridIconsLabelsLinesAndHighlights)
{
    player pilot{};
    SAFE_STRCPY(pilot.callsign, "Nadir");
    player *saved_player = Player;
    Player = &pilot;

    brief_stage &s0 = add_stage("Stage text.");
    brief_icon &a = add_icon(s0, 1, v(0, 0, 0));
    SAFE_STRCPY(a.label, "Alpha");
    a.flags |= BRIEF_ICON_HIGHLIGHT;
    s0.icons[0].highlight_anim = Species[0].icon_highlight_anims[1];
    brief_icon &b = add_icon(s0, 2, v(20, 0, 0), 22);
    b.flags |= BRIEF_ICON_MIRROR;
    add_icon(s0, 3, v(-20, 0, 0), 40);  // no such type: drawn as nothing
    std::vector<brief_line> lines = {{0, 1}, {0, 7}};
    s0.lines = lines.data();
    s0.num_lines = 2;
    show(0, 0);

    recording_renderer::clear();
    brief_camera_move(0.1f, 0);
    brief_map_render(0, 0.1f);
    const recorded_call *clip = recording_renderer::last("gf_set_clip");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->describe(), "gf_set_clip(20, 148, 554, 230, 1)");
    EXPECT_GE(recording_renderer::count("gf_vertex_line"), 10);
    EXPECT_EQ(recording_renderer::count("gf_reset_clip"), 1);

    // Looking straight down from 100 with forward on the map screen-up: the
    // origin at the centre of the 3-D canvas (the recording renderer keeps
    // the whole screen as its clip), +x to the right.
    const int cx = gr_screen.clip_left + gr_screen.clip_width / 2;
    const int cy = gr_screen.clip_top + gr_screen.clip_height / 2;
    std::vector<std::string> drawn = alpha_bitmaps();
    ASSERT_EQ(drawn.size(), 2u) << testing::PrintToString(drawn);
    const brief_icon &da = s0.icons[0];
    const brief_icon &db = s0.icons[1];
    EXPECT_NEAR(da.x + 8, cx, 1);
    EXPECT_NEAR(da.y + 6, cy, 1);
    EXPECT_GT(db.x, da.x);
    EXPECT_EQ(db.y, da.y);
    EXPECT_EQ(da.w, 16);
    EXPECT_EQ(da.h, 12);
    EXPECT_EQ(drawn[0], std::to_string(icon_handle_) + "@" + std::to_string(da.x) + "," + std::to_string(da.y));
    EXPECT_EQ(drawn[1], std::to_string(icon_handle_) + "@" + std::to_string(db.x) + "," + std::to_string(db.y) + "m");
    // Labels centred above the icons; type 22 shows the player's callsign.
    std::vector<std::string> labels;
    for (const recorded_call &call : recording_renderer::calls()) {
        if (call.name == "gf_string") {
            labels.push_back(call.text + "@" + std::to_string((int)call.args[1]));
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha@" + std::to_string(da.y - 16),
                                                "Nadir@" + std::to_string(db.y - 16)}));
    // The camera has arrived (a cut): the line within the stage is drawn,
    // the one naming no icon of it skipped.
    EXPECT_EQ(recording_renderer::count("gf_line"), 1);
    EXPECT_EQ(s0.icons[0].flags & BRIEF_ICON_HIGHLIGHT_ANIM_ON, 0);

    // Two seconds of text later the highlight starts around the icon.
    Brief_text_wipe_time = 2.5f;
    brief_map_render(0, 0.1f);
    EXPECT_NE(s0.icons[0].flags & BRIEF_ICON_HIGHLIGHT_ANIM_ON, 0);
    EXPECT_EQ(Brief_stage_shown, 1);
    EXPECT_EQ(s0.icons[0].hold_x, da.x + 8 - 10);
    EXPECT_EQ(s0.icons[0].hold_y, da.y + 6 - 10);
    recording_renderer::clear();
    brief_map_render(0, 0.1f);
    drawn = alpha_bitmaps();
    // Raised by half the font height and 2 for the label.
    const std::string ring = std::to_string(fade_handle_) + "@" + std::to_string(s0.icons[0].hold_x) + "," +
                             std::to_string(s0.icons[0].hold_y - 10);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), ring), drawn.end()) << testing::PrintToString(drawn);

    Player = saved_player;
}

TEST_F(BriefMapTest, NewIconsFadeInBeforeTheirBitmapAndOldOnesFadeOut)
{
    brief_stage &s0 = add_stage("A");
    add_icon(s0, 1, v(0, 0, 0));
    add_icon(s0, 2, v(20, 0, 0));
    brief_stage &s1 = add_stage("B");
    add_icon(s1, 1, v(0, 0, 0));
    add_icon(s1, 3, v(-20, 0, 0));
    show(0, 0);
    show(1, 1000);
    ASSERT_EQ(Num_brief_fade_icons, 1);

    recording_renderer::clear();
    brief_camera_move(0.1f, 1);
    brief_map_render(1, 0.1f);
    std::vector<std::string> drawn = alpha_bitmaps();
    // The old icon's fade, the kept icon's bitmap and the new icon's fade.
    ASSERT_EQ(drawn.size(), 3u) << testing::PrintToString(drawn);
    EXPECT_EQ(drawn[0].rfind(std::to_string(fade_handle_) + "@", 0), 0u);
    EXPECT_EQ(drawn[1].rfind(std::to_string(icon_handle_) + "@", 0), 0u);
    EXPECT_EQ(drawn[2].rfind(std::to_string(fade_handle_) + "@", 0), 0u);
    // Once the fades have run (0.5 s) the new icon shows as a bitmap.
    for (int i = 0; i < 6; i++) {
        brief_camera_move(0.1f, 1);
        brief_map_render(1, 0.1f);
    }
    EXPECT_EQ(s1.icons[1].flags & BRIEF_ICON_FADING_IN, 0);
    recording_renderer::clear();
    brief_map_render(1, 0.1f);
    drawn = alpha_bitmaps();
    ASSERT_EQ(drawn.size(), 2u) << testing::PrintToString(drawn);
    EXPECT_EQ(drawn[1].rfind(std::to_string(icon_handle_) + "@", 0), 0u);
}

TEST_F(BriefMapTest, MovingIconGlidesOnTheCameraClock)
{
    brief_stage &s0 = add_stage("A");
    add_icon(s0, 1, v(0, 0, 0));
    brief_stage &s1 = add_stage("B");
    add_icon(s1, 1, v(40, 0, 0));
    show(0, 0);
    brief_map_render(0, 0.0f);
    const int x0 = s0.icons[0].x;
    show(1, 2000);
    std::vector<int> xs;
    for (int i = 0; i < 5; i++) {
        brief_camera_move(0.5f, 1);
        brief_map_render(1, 0.5f);
        xs.push_back(s1.icons[0].x - x0);
    }
    // 40 units in 2 s on the profile: 5, 20, 35, 40 units; the last frame
    // stays there.
    ASSERT_GT(xs[3], 0);
    const float per_unit = (float)xs[3] / 40.0f;
    EXPECT_NEAR(xs[0], 5 * per_unit, 1.0);
    EXPECT_NEAR(xs[1], 20 * per_unit, 1.0);
    EXPECT_NEAR(xs[2], 35 * per_unit, 1.0);
    EXPECT_EQ(xs[4], xs[3]);
}

TEST_F(BriefMapTest, IconSizeAndHighlightClearing)
{
    int w = 0, h = 0;
    EXPECT_EQ(brief_get_icon_size(&w, &h, 3, 0), 1);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(brief_get_icon_size(&w, &h, 35, 0), 0);
    EXPECT_EQ(brief_get_icon_size(&w, &h, -1, 0), 0);
    EXPECT_EQ(brief_get_icon_size(&w, &h, 3, 57), 0);

    brief_stage &s0 = add_stage("A");
    brief_icon &a = add_icon(s0, 1, v(0, 0, 0));
    a.flags = BRIEF_ICON_HIGHLIGHT | BRIEF_ICON_HIGHLIGHT_ANIM_ON | BRIEF_ICON_MIRROR;
    brief_clear_icon_highlight_anims(0);
    EXPECT_EQ(s0.icons[0].flags, BRIEF_ICON_HIGHLIGHT | BRIEF_ICON_MIRROR);
    brief_clear_icon_highlight_anims(5);
}

}  // namespace
