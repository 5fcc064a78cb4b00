// Weapon explosions: their tables, the loading of their detail levels and the
// level drawn for an on-screen size.
#include "weapon_fixture.h"

#include <string>
#include <strings.h>
#include <vector>

namespace {

class WeaponExplTest : public weapontest::WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        saved_zoom_ = View_zoom;
        View_zoom = 1.0f;
    }
    void TearDown() override
    {
        View_zoom = saved_zoom_;
        WeaponTest::TearDown();
    }
    // An explosion of the given levels: level 0 of 64x64 as named, level n of
    // 64 >> n as "<name>_<n>".
    void explosion_frames(const std::string &name, int levels)
    {
        for (int n = 0; n < levels; n++) {
            const int size = 64 >> n;
            anim(n == 0 ? name : name + "_" + std::to_string(n), 2, size, size);
        }
    }
    const weapon_expl_info *find(const char *name)
    {
        for (const weapon_expl_info &e : Weapon_explosions) {
            if (!strcasecmp(e.lod[0].filename, name)) {
                return &e;
            }
        }
        return nullptr;
    }

    float saved_zoom_ = 0.75f;
};

TEST_F(WeaponExplTest, TablesListTheExplosionsAndTheirLevels)
{
    explosion_frames("boom", 4);
    explosion_frames("part", 2);
    explosion_frames("single", 1);
    explosion_frames("many", 4);
    table("weapon_expl.tbl", "#Start\n"
                             "$Name: boom\n$LOD: 1\n"
                             "$Name: single\n"
                             "$Name: part\n$LOD: 4\n"
                             "$Name: nothing\n$LOD: 2\n"
                             "$Name: BOOM\n$LOD: 4\n"
                             "#End\n");
    table("x-wxp.tbm", "#Start\n$Name: many\n$LOD: 7\n#End\n");
    start();
    weapon_expl_init();

    ASSERT_EQ(Weapon_explosions.size(), 4u);
    EXPECT_TRUE(Weapon_expl_lod_checkers.empty());
    // The later entry of a name sets the count it is loaded with, once.
    const weapon_expl_info *boom = find("boom");
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom - &Weapon_explosions[0], 0);
    EXPECT_EQ(boom->lod_count, 4);
    EXPECT_STREQ(boom->lod[3].filename, "boom_3");
    EXPECT_EQ(boom->lod[1].num_frames, 2);
    EXPECT_EQ(boom->lod[1].fps, 15);
    for (int i = 0; i < 4; i++) {
        EXPECT_GE(boom->lod[i].bitmap_id, 0) << i;
    }
    // No "$LOD:" asks for level 0 only, without a warning.
    EXPECT_EQ(find("single")->lod_count, 1);
    EXPECT_FALSE(warnings.contains("'single'")) << warnings.joined();
    // Missing higher levels: those found stay.
    EXPECT_EQ(find("part")->lod_count, 2);
    EXPECT_EQ(find("part")->lod[2].bitmap_id, -1);
    EXPECT_EQ(warnings.count("For 'part', 2 of 4 LODs are missing!"), 1);
    // A missing level 0 makes no explosion.
    EXPECT_EQ(find("nothing"), nullptr);
    EXPECT_EQ(warnings.count("Weapon explosion 'nothing' does not have an LOD0 anim!"), 1);
    // More than four levels are not loaded past the record.
    EXPECT_EQ(find("many")->lod_count, 4);
    EXPECT_TRUE(warnings.contains("Weapon explosion 'many' asks for 7 LODs")) << warnings.joined();

    // Loading by name finds the loaded one; a class may name one no table lists.
    EXPECT_EQ(weapon_expl_load("Boom", 4), 0);
    EXPECT_EQ(weapon_expl_load(nullptr, 4), -1);
}

TEST_F(WeaponExplTest, AbortedTableEndsThatFileOnly)
{
    explosion_frames("early", 1);
    explosion_frames("later", 1);
    // The end marker never comes: the reader gives up on this file once.
    table("weapon_expl.tbl", "#Start\n$Name: early\n$Bogus: 1\n");
    table("y-wxp.tbm", "#Start\n$Name: later\n#End\n");
    start();
    Cmdline_noparseerrors = 1;
    weapon_expl_init();
    EXPECT_NE(find("early"), nullptr);
    EXPECT_NE(find("later"), nullptr);
    EXPECT_EQ(warnings.count("Error parsing 'weapon_expl.tbl'\r\nError code = 2.\r\n"), 1) << warnings.joined();
}

TEST_F(WeaponExplTest, MissingTableLeavesNoExplosions)
{
    tree.write("data/tables/other.tbl", "");
    start();
    weapon_expl_init();
    EXPECT_TRUE(Weapon_explosions.empty());
    EXPECT_EQ(weapon_expl_get_bitmap(0, &vmd_zero_vector, 1.0f), -1);
    EXPECT_EQ(weapon_expl_get_bitmap(-1, &vmd_zero_vector, 1.0f), -1);
}

TEST_F(WeaponExplTest, LevelChosenByOnScreenSize)
{
    explosion_frames("boom", 4);
    explosion_frames("duo", 2);
    explosion_frames("solo", 1);
    start();
    const int boom = weapon_expl_load("boom", 4);
    const int duo = weapon_expl_load("duo", 2);
    const int solo = weapon_expl_load("solo", 1);
    ASSERT_GE(boom, 0);
    ASSERT_GE(duo, 0);
    ASSERT_GE(solo, 0);

    // A 400 x 400 view at zoom 1 looking down +z: a flash of radius 1 at
    // distance z is 400 / z pixels wide; the level-0 bitmap is 64 pixels.
    gr_init_screen(GR_640, GR_STUB, 400, 400);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    r3d_end_frame(__FILE__, __LINE__);

    struct row {
        float z;       // negative: behind the viewer
        int detail;    // effects detail setting
        int expl;
        int level;
    };
    const std::vector<row> rows = {
        {4, 3, boom, 0},    // 100 px
        {5, 3, boom, 0},    // 80 px: above 64 x 1.15
        {6, 3, boom, 1},    // 66 px
        {13, 3, boom, 1},   // 30 px: above 64 / 3
        {20, 3, boom, 2},   // 20 px
        {50, 3, boom, 3},   // 8 px: an eighth
        {400, 3, boom, 3},
        {5, 4, boom, 1},    // the looser limits: 80 px is within 64 x 1.3
        {13, 4, boom, 2},   // 30 px is within 64 / 2
        {-6, 3, boom, 2},   // behind: one level coarser than ahead
        {-20, 3, boom, 3},
        {-50, 3, boom, 3},  // still at most the last level
        {50, 3, duo, 1},    // capped at the levels loaded
        {4, 3, duo, 0},
        {50, 3, solo, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE("z " + std::to_string(r.z) + " detail " + std::to_string(r.detail));
        Detail.effects_detail = r.detail;
        const vec3d pos = {0.0f, 0.0f, r.z};
        const int bitmap = weapon_expl_get_bitmap(r.expl, &pos, 1.0f);
        EXPECT_EQ(bitmap, Weapon_explosions[(size_t)r.expl].lod[r.level].bitmap_id);
        EXPECT_EQ(r3d_frame_depth(), 0);
    }

    // Inside an open frame the caller's frame stays open.
    r3d_start_frame(1, __FILE__, __LINE__);
    const vec3d near_pos = {0.0f, 0.0f, 4.0f};
    EXPECT_EQ(weapon_expl_get_bitmap(boom, &near_pos, 1.0f), Weapon_explosions[(size_t)boom].lod[0].bitmap_id);
    EXPECT_EQ(r3d_frame_depth(), 1);
}

TEST_F(WeaponExplTest, ClassesLoadTheExplosionsTheyName)
{
    explosion_frames("listed", 1);
    explosion_frames("unlisted", 4);
    table("weapon_expl.tbl", "#Start\n$Name: listed\n#End\n");
    table("weapons.tbl", weapontest::weapons_tbl("$Name: A\n$Impact Explosion: unlisted\n$Impact Explosion Radius: 3\n"
                                                 "$Name: B\n$Impact Explosion: listed\n$Dinky Impact Explosion: none\n"
                                                 "$Name: C\n$Impact Explosion: missing\n"));
    start();
    weapon_init();
    const weapon_class_info &a = wc("A");
    ASSERT_GE(a.impact_explosion, 0);
    EXPECT_EQ(Weapon_explosions[(size_t)a.impact_explosion].lod_count, 4);
    // Without a dinky explosion a new class uses the impact one and its radius.
    EXPECT_EQ(a.dinky_impact_explosion, a.impact_explosion);
    EXPECT_FLOAT_EQ(a.dinky_impact_explosion_radius, 3.0f);
    EXPECT_EQ(wc("B").impact_explosion, 0);
    EXPECT_EQ(wc("B").dinky_impact_explosion, -1);
    EXPECT_EQ(wc("C").impact_explosion, -1);
    EXPECT_EQ(warnings.count("Weapon explosion 'missing' does not have an LOD0 anim!"), 1);
}

}  // namespace
