// Fireballs: the tables with their add-on overrides and levels of detail, the
// fatal missing animation, the level of detail by on-screen size, creation
// with its refusals and recycling, frames and lifetimes, warp-hole growth and
// the close sound's moment, and the warp sounds chosen by ship kind.

#include "fireball/fireballs.h"

#include "../bmpman/bm_test_util.h"
#include "fireball/fireballs_internal.h"

#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "parse/parselo.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/object_world.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "sound/sound_internal.h"

namespace {

// Tests write their tables and animations into the tree first, then call start(), and only then
// parse tables or define types, since loading needs both the files and the renderer. The fireball
// state is global, so it is wiped on both sides of each test.
class FireballTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        reset();
        saved_detail_ = Detail;
        // All detail bits on, because a cleared fireball bit makes fireball_create refuse
        // explosions.
        Detail_toggles = ~0;
        Cmdline_noparseerrors = 0;
        parse_modular_table_flag = 0;
        // The eye sits at the origin and looks along +z, so a position at z = 100 is ahead of it
        // and one at z = -100 is behind.
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
        View_zoom = 1.0f;
    }
    void TearDown() override
    {
        // A failed assert returns from the test at once and can leave a render frame open. Any
        // such frame is closed here so that it doesn't leak into the next test.
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        reset();
        Detail = saved_detail_;
        Detail_toggles = ~0;
        Cmdline_noparseerrors = 0;
        ObjectWorld::TearDown();
        // start() fills this global through gr_init_screen, and a blank value drops that setup.
        gr_screen = screen_info();
    }
    static void reset()
    {
        // An objnum of -1 is what marks a slot as free, so Num_fireballs must go to 0 along with
        // it.
        for (fireball &fb : Fireballs) {
            fb.objnum = -1;
        }
        Num_fireballs = 0;
        // Zeroed types have a lod_count of 0, which fireball_create treats as not defined.
        memset(Fireball_types, 0, sizeof(Fireball_types));
        // Cleared so that the next fireball_level_init reads the tables of its own test.
        Fireball_tables_read = 0;
        Warp_glow_bitmap = Warp_ball_bitmap = Warp_model = -1;
    }

    void table(const std::string &name, const std::string &text) { tree.write("data/tables/" + name, text); }
    // An animation of frames frames (8 x 8, or w wide) at fps.
    void anim(const std::string &name, int frames, int fps, int w = 8)
    {
        std::vector<bmtest::rgb> colours;
        for (int i = 0; i < frames; i++) {
            // The green value differs from frame to frame. It stays within a byte for up to 26
            // frames, where the last one has 250.
            colours.push_back({200, 10 * i, 0});
        }
        bmtest::make_ani(tree, "data/effects/" + name + ".ani", w, w, colours, {"--fps", std::to_string(fps)});
    }
    void start()
    {
        // The tree comes up first, then the renderer, then a 400 x 400 stub screen, so no real
        // window is opened.
        tree.start();
        bmtest::install_renderer();
        gr_init_screen(GR_640, GR_STUB, 400, 400);
    }
    // A type defined by hand: lod_count levels all on one loaded animation.
    void define_type(int type, const char *name, int lod_count = 1)
    {
        fireball_type *fbt = &Fireball_types[type];
        fbt->lod_count = lod_count;
        for (int i = 0; i < lod_count; i++) {
            fireball_lod *lod = &fbt->lod[i];
            SAFE_STRCPY(lod->filename, name);
            // The loader fills in num_frames and fps, from which the lifetime and the current
            // frame are later worked out.
            lod->bitmap_id = bm_load_animation(name, &lod->num_frames, &lod->fps, 0, CF_TYPE_ANY);
            // An assert in a helper leaves only the helper; the calling test records the failure
            // and goes on.
            ASSERT_GE(lod->bitmap_id, 0) << name;
        }
    }

    bmtest::GameTree tree;
    // Collects warnings for the tests to search. An empty list is how a test shows that its tables
    // parsed without complaint.
    testutil::WarningRecorder warnings;
    detail_levels saved_detail_;
};

// --- Tables -----------------------------------------------------------------

const char *const Six_entries = "#Start\n"
                                "$Name: boom\n$LOD: 2\n"
                                "$Name: hole\n"
                                "$Name: portal\n"
                                "$Name: rock\n"
                                "$Name: big1\n$LOD: 9\n"
                                "$Name: big2\n$LOD: 0\n"
                                "#End\n";

TEST_F(FireballTest, MainTableFillsTheTypesInOrder)
{
    table("fireball.tbl", Six_entries);
    start();
    fireball_parse_tables();
    const char *const names[6] = {"boom", "hole", "portal", "rock", "big1", "big2"};
    // The level count is held to 1 through 4: the 9 of big1 becomes 4, the 0 of big2 becomes 1,
    // and an entry without $LOD gets 1.
    const int lods[6] = {2, 1, 1, 1, 4, 1};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(Fireball_types[i].lod[0].filename, names[i]);
        EXPECT_EQ(Fireball_types[i].lod_count, lods[i]) << names[i];
    }
    // Level 0 keeps the plain name and level n appends "_n", so four levels of big1 end with
    // "big1_3".
    EXPECT_STREQ(Fireball_types[0].lod[1].filename, "boom_1");
    EXPECT_STREQ(Fireball_types[4].lod[1].filename, "big1_1");
    EXPECT_STREQ(Fireball_types[4].lod[3].filename, "big1_3");
    EXPECT_TRUE(Fireball_lod_checkers.empty());
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(FireballTest, AddOnsOverrideByTypeIdentifier)
{
    table("fireball.tbl", Six_entries);
    table("x-fbl.tbm", "#Start\n$Name: newrock\n+Asteroid\n$LOD: 3\n"
                       "$Name: newbig\n+Explosion_Large2\n#End\n");
    table("y-fbl.tbm", "#Start\n$Name: newhole\n+Warp_Effect\n#End\n");
    start();
    fireball_parse_tables();
    // The identifier picks the type, not the place in the file: newrock is the first entry of its
    // add-on but lands in type 3. Type 0 therefore still holds "boom" below.
    EXPECT_STREQ(Fireball_types[3].lod[0].filename, "newrock");
    EXPECT_EQ(Fireball_types[3].lod_count, 3);
    EXPECT_STREQ(Fireball_types[3].lod[2].filename, "newrock_2");
    EXPECT_STREQ(Fireball_types[5].lod[0].filename, "newbig");
    EXPECT_STREQ(Fireball_types[1].lod[0].filename, "newhole");
    EXPECT_STREQ(Fireball_types[0].lod[0].filename, "boom");
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(FireballTest, AnAddOnEntryWithoutIdentifierEndsThatFile)
{
    table("fireball.tbl", "#Start\n$Name: boom\n#End\n");
    table("x-fbl.tbm", "#Start\n$Name: first\n+Asteroid\n$Name: nameless\n$LOD: 2\n#End\n");
    start();
    Cmdline_noparseerrors = 1;
    fireball_parse_tables();
    EXPECT_STREQ(Fireball_types[0].lod[0].filename, "boom");
    // What was read before the faulty entry stays in force; only the rest of that file is dropped.
    EXPECT_STREQ(Fireball_types[3].lod[0].filename, "first");
    EXPECT_TRUE(warnings.contains("Error parsing 'x-fbl.tbm'")) << warnings.joined();
    // Fewer than six plain entries leave the other types undefined.
    EXPECT_EQ(Fireball_types[1].lod_count, 0);
    // Still the 0 that reset() wrote, since no entry reached this type.
    EXPECT_EQ(Fireball_types[5].lod_count, 0);
}

TEST_F(FireballTest, AMissingAnimationIsFatal)
{
    table("fireball.tbl", "#Start\n$Name: boom\n$Name: nothere\n#End\n");
    anim("boom", 4, 20);
    // The fatal error ends the process, so it is provoked in a child and judged by exit status and
    // error text. "boom" has its animation, so the failure comes from the second entry.
    const testutil::ChildResult r = testutil::run_in_child([&] {
        start();
        fireball_level_init();
    });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Could not load nothere anim file"), std::string::npos) << r.err;
}

TEST_F(FireballTest, LevelStartLoadsEveryLevelAndTheWarpArt)
{
    table("fireball.tbl", "#Start\n$Name: boom\n$LOD: 2\n$Name: hole\n$LOD: 3\n#End\n");
    anim("boom", 4, 20);
    anim("boom_1", 4, 20);
    anim("hole", 6, 10);  // the plain warp hole loads its first level only
    tree.write("data/effects/warpglow01.pcx", bmtest::header_text(16, 16, 8));
    start();
    fireball_level_init();
    EXPECT_EQ(Fireball_tables_read, 1);
    EXPECT_GE(Fireball_types[0].lod[1].bitmap_id, 0);
    EXPECT_EQ(Fireball_types[0].lod[1].num_frames, 4);
    EXPECT_GE(Fireball_types[1].lod[0].bitmap_id, 0);
    EXPECT_EQ(Fireball_types[1].lod[0].fps, 10);
    // The table asks for three levels, yet no "hole_1" animation was written. Trying to load it
    // would end the program, so the -1 shows that the level was skipped.
    EXPECT_EQ(Fireball_types[1].lod[1].bitmap_id, -1);
    EXPECT_GE(Warp_glow_bitmap, 0);
    EXPECT_EQ(Warp_ball_bitmap, -1);
    EXPECT_EQ(Warp_model, -1);  // no "warp.tof"
    Ambrith_warp_used = 1;
    // A second level start has to clear the flag set just above, so that one mission's use of it
    // doesn't carry into the next.
    fireball_level_init();
    EXPECT_EQ(Ambrith_warp_used, 0);
}

// --- Level of detail --------------------------------------------------------

struct LodCase {
    float width_over_bitmap;  // on-screen width / bitmap width
    int detailed;             // 1: hardware-texture detail 4
    int in_front;
    int expected;
};

TEST_F(FireballTest, LevelOfDetailFollowsOnScreenSize)
{
    anim("boom", 2, 20, 64);
    start();
    define_type(0, "boom", 4);
    // Width of the bitmap in pixels. The limits in the table below are fractions of it, for
    // example t / 8 = 8 and t / 3 = about 21.3 pixels.
    const int t = 64;

    // The on-screen width grows with the size: measure one unit at 100 ahead.
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&r3d_eye_position, &r3d_eye_matrix, View_zoom);
    const vec3d ahead = {0.0f, 0.0f, 100.0f};
    vertex v;
    r3d_rotate_vertex(&v, &ahead);
    int x, y, w1, h, size;
    // Asks for the width of a bitmap of size 1, which becomes the scale for all the cases.
    ASSERT_EQ(r3d_get_bitmap_dims(Fireball_types[0].lod[0].bitmap_id, &v, 1.0f, &x, &y, &w1, &h, &size), 0);
    ASSERT_EQ(size, t);
    // Closed before the cases run, because they check that fireball_select_lod leaves the frame
    // depth at 0.
    r3d_end_frame(__FILE__, __LINE__);
    // w1 is the divisor for every radius below.
    ASSERT_GT(w1, 0);

    // For 0.45 the width is 28.8 pixels, between 21.3 and 32, so high detail gives level 2 and
    // lower detail level 1. For 1.30 it is 83.2, between 76.8 and about 99.8, which gives 1 and 0.
    // Higher detail thus asks for a larger width before it picks a finer level.
    const std::vector<LodCase> cases = {
        {0.10f, 1, 1, 3}, {0.10f, 0, 1, 3},  // at most t / 8
        {0.30f, 1, 1, 2}, {0.30f, 0, 1, 2},  // under t / 3
        {0.45f, 1, 1, 2}, {0.45f, 0, 1, 1},  // between t / 3 and t / 2
        {1.30f, 1, 1, 1}, {1.30f, 0, 1, 0},  // between 1.2 t and 1.56 t
        {2.00f, 1, 1, 0}, {2.00f, 0, 1, 0},
        {2.00f, 1, 0, 1}, {1.30f, 0, 0, 1},  // behind: one level coarser
        {0.10f, 1, 0, 3},                    // capped at the last level
    };
    for (const LodCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width_over_bitmap) + " of the bitmap, detail " + std::to_string(c.detailed) +
                     (c.in_front ? ", in front" : ", behind"));
        Detail.effects_detail = c.detailed ? 4 : 3;
        // Turns the wanted share of the bitmap into a size in world units. If w1 were 4, a share
        // of 0.45 would give 0.45 * 64 / 4 = 7.2 units, or 28.8 pixels. Since w1 is a whole number
        // the result is approximate, so the shares keep clear of the limits.
        const float radius = c.width_over_bitmap * (float)t / (float)w1;
        const vec3d pos = {0.0f, 0.0f, c.in_front ? 100.0f : -100.0f};
        EXPECT_EQ(fireball_select_lod(&pos, 0, radius), c.expected);
        EXPECT_EQ(r3d_frame_depth(), 0);
    }
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    // An unknown type gets the fixed answer 1 instead of a lookup.
    EXPECT_EQ(fireball_select_lod(&pos, 7, 1.0f), 1);  // no such type
}

// --- Creation ----------------------------------------------------------------

TEST_F(FireballTest, CreationRefusals)
{
    anim("boom", 4, 20);
    start();
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    // Must come before define_type, while the level count of type 0 is still zero.
    EXPECT_EQ(fireball_create(&pos, 0, -1, 5.0f), -1);  // type not defined
    define_type(0, "boom");
    define_type(1, "boom");
    EXPECT_EQ(fireball_create(&pos, -1, -1, 5.0f), -1);
    // Together with -1 this brackets the valid types, 0 to 5.
    EXPECT_EQ(fireball_create(&pos, 6, -1, 5.0f), -1);

    // With the fireball detail toggle off explosions are refused but warp
    // holes are still made.
    Detail_toggles &= ~0x100;
    EXPECT_EQ(fireball_create(&pos, 0, -1, 5.0f), -1);
    const int warp = fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f);
    ASSERT_GE(warp, 0);
    EXPECT_EQ(obj_array[warp].type, OBJ_FIREBALL);
    // Only the warp hole is counted, so the refused calls before it used up no slot.
    EXPECT_EQ(Num_fireballs, 1);
    // Object and fireball point at each other: instance leads to the slot, and the slot's objnum
    // leads back.
    EXPECT_EQ(Fireballs[obj_array[warp].instance].objnum, warp);
}

TEST_F(FireballTest, FullTablesRecycleTheFirstPerishableFireball)
{
    anim("boom", 4, 20);
    start();
    define_type(0, "boom");
    define_type(1, "boom");
    define_type(4, "boom");
    const vec3d pos = {0.0f, 0.0f, 100.0f};

    // Slot 0 a warp hole (never perishable), slot 1 a large explosion that
    // was drawn (kept), slot 2 onwards medium explosions.
    ASSERT_GE(fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f), 0);
    const int large = fireball_create(&pos, 4, -1, 5.0f);
    ASSERT_GE(large, 0);
    // Set by hand because nothing is drawn in this test. This flag is what protects the large
    // explosion.
    obj_array[large].flags |= OBJ_FLAG_WAS_RENDERED;
    EXPECT_EQ(fireball_is_perishable(&obj_array[large]), 0);
    // Slots 0 and 1 are taken, so this fills the remaining ones and leaves the table exactly full.
    for (int i = 2; i < MAX_FIREBALLS; i++) {
        ASSERT_GE(fireball_create(&pos, 0, -1, 5.0f), 0) << i;
    }
    EXPECT_EQ(Num_fireballs, MAX_FIREBALLS);
    const int victim = Fireballs[2].objnum;
    // The new fireball may be given the very object number that was just freed. The signature then
    // tells the two apart.
    const int victim_sig = obj_array[victim].signature;
    const int made = fireball_create(&pos, 0, -1, 5.0f);
    ASSERT_GE(made, 0);
    // Slot 2 is the lowest one that may go, as the warp hole in 0 and the drawn explosion in 1 are
    // both kept.
    EXPECT_EQ(obj_array[made].instance, 2);
    EXPECT_EQ(Fireballs[2].objnum, made);
    EXPECT_TRUE(made != victim || obj_array[made].signature != victim_sig);
    // One fireball was deleted for the one made, so the count stays at the limit.
    EXPECT_EQ(Num_fireballs, MAX_FIREBALLS);

    // Not drawn lately, the large explosion may go too.
    obj_array[large].flags &= ~OBJ_FLAG_WAS_RENDERED;
    EXPECT_EQ(fireball_is_perishable(&obj_array[large]), 1);
}

TEST_F(FireballTest, WarpHolesAloneFillTheTable)
{
    anim("boom", 4, 20);
    start();
    define_type(0, "boom");
    define_type(1, "boom");
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    for (int i = 0; i < MAX_FIREBALLS; i++) {
        ASSERT_GE(fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f), 0);
    }
    // With nothing perishable to remove, the request is refused, even for an explosion.
    EXPECT_EQ(fireball_create(&pos, 0, -1, 5.0f), -1);
    EXPECT_EQ(fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f), -1);
}

TEST_F(FireballTest, TheObjectLimitRecyclesToo)
{
    anim("boom", 4, 20);
    start();
    define_type(0, "boom");
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    const int first = fireball_create(&pos, 0, -1, 5.0f);
    ASSERT_GE(first, 0);
    obj_merge_created_list();
    // Debris fills the object table while only one fireball slot is in use, so it is the object
    // limit that forces the recycling.
    while (obj_count < MAX_OBJECTS) {
        ASSERT_GE(make(OBJ_DEBRIS), 0);
    }
    const int made = fireball_create(&pos, 0, -1, 5.0f);
    ASSERT_GE(made, 0);
    // The first explosion gave up both its object and slot 0, and the new one took its place in
    // each.
    EXPECT_EQ(Fireballs[0].objnum, made);
    EXPECT_EQ(Num_fireballs, 1);
    EXPECT_EQ(obj_count, MAX_OBJECTS);
}

// --- Frames and lifetimes ----------------------------------------------------

TEST_F(FireballTest, ExplosionLivesItsAnimationAndDiesAfterTheLastFrame)
{
    // 20 frames at 20 per second make the lifetime of one second checked below.
    anim("boom", 20, 20);
    start();
    define_type(0, "boom");
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    const int objnum = fireball_create(&pos, 0, -1, 5.0f);
    ASSERT_GE(objnum, 0);
    object *obj = &obj_array[objnum];
    fireball *fb = &Fireballs[obj->instance];
    const int first = Fireball_types[0].lod[0].bitmap_id;
    EXPECT_FLOAT_EQ(fb->total_time, 1.0f);
    EXPECT_FLOAT_EQ(fireball_lifetime(obj), 1.0f);
    EXPECT_EQ(fb->current_bitmap, first);
    EXPECT_GE(fb->orient, 0);
    EXPECT_LE(fb->orient, 7);

    fireball_process_post(obj, 0.5f);
    // Half of the lifetime is 0.5 * 20 = frame 10.
    EXPECT_EQ(fb->current_bitmap, first + 10);
    EXPECT_FLOAT_EQ(fireball_life_left(obj), 0.5f);
    EXPECT_FLOAT_EQ(fireball_life_left_fraction(obj), 0.5f);
    fireball_process_post(obj, 0.47f);
    // The frame is rounded to the nearest: 0.97 s gives 19.4, hence 19, the last one. At 0.98 s it
    // would be 19.6, hence 20, which is past the end.
    EXPECT_EQ(fb->current_bitmap, first + 19);
    EXPECT_FALSE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    fireball_process_post(obj, 0.01f);  // 0.98 s: the frame index would be 20
    EXPECT_EQ(fb->current_bitmap, first + 19);
    // Death follows the frame index and not the clock, so the explosion is marked with 0.02 s
    // still to live.
    EXPECT_TRUE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_NEAR(fireball_life_left_fraction(obj), 0.02f, 1e-5f);
    fireball_process_post(obj, 0.5f);
    // 1.48 s have passed by now, and the fraction stops at 0 instead of going negative.
    EXPECT_FLOAT_EQ(fireball_life_left_fraction(obj), 0.0f);

    // The object pass deletes it and frees the slot.
    const int slot = obj->instance;
    obj_delete(objnum);
    EXPECT_EQ(Fireballs[slot].objnum, -1);
    EXPECT_EQ(Num_fireballs, 0);
}

TEST_F(FireballTest, WarpHolesLoopTheirAnimationAndPlayReversed)
{
    anim("hole", 8, 10);
    start();
    define_type(1, "hole");
    const int first = Fireball_types[1].lod[0].bitmap_id;
    const vec3d pos = {0.0f, 0.0f, 100.0f};
    matrix orient;
    matrix_set_identity(&orient);

    const int opening = fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f, -1, &orient);
    // The argument after the radius is 1 here and 0 above; it asks for the animation to run
    // backwards.
    const int closing = fireball_create(&pos, 1, -1, 5.0f, 1, nullptr, 10.0f, -1, &orient);
    ASSERT_GE(opening, 0);
    ASSERT_GE(closing, 0);
    fireball *a = &Fireballs[obj_array[opening].instance];
    fireball *b = &Fireballs[obj_array[closing].instance];
    EXPECT_EQ(a->orient, 0);
    EXPECT_EQ(b->orient, 1);
    // Forward and right are negated while up is kept. That is a half turn about the up axis, so
    // the matrix stays a proper rotation.
    EXPECT_FLOAT_EQ(obj_array[closing].orient.fvec.z, -1.0f);
    EXPECT_FLOAT_EQ(obj_array[closing].orient.rvec.x, -1.0f);
    EXPECT_FLOAT_EQ(obj_array[closing].orient.uvec.y, 1.0f);

    // Times since creation. The rounded frame wraps at 8: 0.76 s gives 7.6, which rounds to 8 and
    // wraps to 0, and 1.1 s gives 11, which wraps to 3.
    const struct {
        float elapsed;
        int frame;
    } steps[] = {{0.0f, 0}, {0.3f, 3}, {0.76f, 0}, {1.1f, 3}};
    // fireball_process_post takes the time step, so the last time is kept to turn the table's
    // totals into differences.
    float last = 0.0f;
    for (const auto &s : steps) {
        fireball_process_post(&obj_array[opening], s.elapsed - last);
        fireball_process_post(&obj_array[closing], s.elapsed - last);
        last = s.elapsed;
        EXPECT_EQ(a->current_bitmap, first + s.frame) << s.elapsed;
        // The mirrored frame: 0 shows as 7 and 3 shows as 4.
        EXPECT_EQ(b->current_bitmap, first + 8 - s.frame - 1) << s.elapsed;
    }
}

TEST_F(FireballTest, WarpRadiusGrowsHoldsAndShrinks)
{
    const float R = 40.0f;
    // The radius follows a power of the opened share. Half way through the opening it is already
    // about 0.758 * 40 = 30.3, not 20.
    const float half = powf(0.5f, 0.4f) * R;
    // With a life of 10 s the hole opens over the first 2.35 s and closes over the last 2.35 s. At
    // 7.64 s there are 2.36 s left, so it is still full; at 8.825 s the 1.175 s left match the
    // half-way point of the opening.
    const struct {
        float t;
        float r;
    } cases[] = {{0.0f, 0.0f},  {1.175f, half}, {2.35f, R},  {5.0f, R},
                 {7.64f, R},    {8.825f, half}, {10.0f, 0.0f}};
    for (const auto &c : cases) {
        EXPECT_NEAR(fireball_warp_radius(c.t, 10.0f, R), c.r, 1e-3f) << c.t;
    }
}

// The warp sounds: which game sound entries a warp hole plays, seen through
// the entries the sound layer binds on play.
class FireballSoundTest : public FireballTest {
protected:
    void SetUp() override
    {
        FireballTest::SetUp();
        // Picks the silent OpenAL driver so that no sound device is needed, unless the environment
        // already names a configuration or driver.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        gamesnd_init_tables();
        testutil::write_file(tree.file("data/sounds/tone.wav"), wav_tone());
        // Only the entries these tests may hear get a file. The id of -1 marks each as not yet
        // bound by a play.
        for (int n : {45, 69, 70, 150, 151}) {
            SAFE_STRCPY(Snds[n].filename, "tone.wav");
            Snds[n].default_volume = 1.0f;
            Snds[n].min = 0;
            Snds[n].max = 100000;
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        anim("hole", 8, 10);
        // Comes after the tone and the animation are written, and before snd_init and define_type,
        // which need a started world.
        start();
        // An assert, since without a working sound layer no entry would ever be bound and the
        // checks would mean nothing.
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        define_type(1, "hole");
        classes_saved_ = Num_ship_classes;
        // With a count of 3, classes 0 to 2 are valid and class 3 is the first number past the
        // table.
        Num_ship_classes = 3;
        Ship_classes[0].flags = SCF_FIGHTER;
        Ship_classes[1].flags = SCF_CRUISER;
        Ship_classes[2].flags = SCF_CAPITAL;
    }
    void TearDown() override
    {
        // Sound goes down first, then the entries and the class count are put back, and the base
        // fixture clears its world last.
        snd_close();
        Loaded_sounds.clear();
        gamesnd_init_tables();
        Num_ship_classes = classes_saved_;
        FireballTest::TearDown();
    }

    // One second of a sine, 8-bit mono PCM.
    static std::string wav_tone()
    {
        std::string pcm;
        for (int i = 0; i < 11025; i++) {
            // 8-bit PCM is unsigned with silence at 128, so an amplitude of 100 stays between 28
            // and 228. A step of 0.25 radians at 11025 samples a second is a tone of about 439 Hz.
            pcm += (char)(128 + (int)(100 * sinf((float)i * 0.25f)));
        }
        // WAV numbers are stored low byte first: 11025, which is 0x2B11, becomes 11 2B 00 00.
        auto u32 = [](uint32_t v) {
            std::string s;
            for (int i = 0; i < 4; i++) {
                s += (char)((v >> (8 * i)) & 0xff);
            }
            return s;
        };
        auto u16 = [](uint32_t v) { return std::string{(char)(v & 0xff), (char)((v >> 8) & 0xff)}; };
        // Format 1 (plain PCM), one channel, the sample rate, the bytes per second, one byte per
        // sample frame and 8 bits. These add up to the 16 bytes announced for the "fmt " chunk.
        const std::string fmt = u16(1) + u16(1) + u32(11025) + u32(11025) + u16(1) + u16(8);
        const std::string body = "WAVE" + std::string("fmt ") + u32(16) + fmt + "data" + u32((uint32_t)pcm.size()) + pcm;
        // The RIFF size counts everything after itself, starting with "WAVE", which is just the
        // length of body.
        return "RIFF" + u32((uint32_t)body.size()) + body;
    }
    // Sound entries bound by a play since the last call, cleared after.
    std::vector<int> played()
    {
        std::vector<int> out;
        for (int n : {45, 69, 70, 150, 151}) {
            // An entry turns up once however often it was played, and in the order of the list, so
            // results compare directly with the expected vectors.
            if (Snds[n].id >= 0) {
                out.push_back(n);
            }
            Snds[n].id = -1;
            Snds[n].id_sig = -1;
        }
        return out;
    }

    int classes_saved_ = 0;
};

TEST_F(FireballSoundTest, OpeningSoundsFollowTheShipKind)
{
    const vec3d pos = {0.0f, 0.0f, 50.0f};
    // Sounds 150 and 151 are passed in every case, so the first three rows show that a known ship
    // class wins over the fireball's own opening sound.
    const struct {
        int ship_class;
        std::vector<int> sounds;
        int flags;
    } cases[] = {
        {0, {45}, 0},
        {1, {45}, FBF_WARP_CRUISER_SIZE},
        {2, {69}, FBF_WARP_CAPITAL_SIZE},
        {-1, {150}, 0},  // no class: the fireball's own opening sound
        {3, {150}, 0},   // a class number past the table counts as none
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("ship class " + std::to_string(c.ship_class));
        // Discards anything bound earlier, so the check after creation sees only this hole's
        // opening.
        played();
        const int objnum = fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f, c.ship_class, nullptr, 0, 0, 150, 151);
        ASSERT_GE(objnum, 0);
        EXPECT_EQ(played(), c.sounds);
        // Compares the whole flag word, so a size flag on the wrong kind of ship would fail too.
        EXPECT_EQ(Fireballs[obj_array[objnum].instance].flags, c.flags);
        obj_delete(objnum);
    }
}

TEST_F(FireballSoundTest, CloseSoundStartsOnceWithLessThanTheOpeningTimeLeft)
{
    const vec3d pos = {0.0f, 0.0f, 50.0f};
    struct {
        int ship_class;
        int extra_flags;
        std::vector<int> close;
    } cases[] = {
        {2, 0, {70}},                  // capital ships close with their own sound
        {-1, FBF_WARP_VIA_SEXP, {151}},  // a custom close sound
        {0, 0, {}},                    // others play nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("ship class " + std::to_string(c.ship_class));
        const int objnum =
            fireball_create(&pos, 1, -1, 5.0f, 0, nullptr, 10.0f, c.ship_class, nullptr, 0, c.extra_flags, 150, 151);
        ASSERT_GE(objnum, 0);
        object *obj = &obj_array[objnum];
        fireball *fb = &Fireballs[obj->instance];
        // Throws away the opening sound, which creation has already played.
        played();
        // 0.1 s frames: 7.7 s passed leaves 2.3 s, the first frame under 2.35.
        for (int frame = 1; frame <= 99; frame++) {
            // Frame 76 leaves 2.4 s and frame 77 leaves 2.3 s. The limit of 2.35 lies midway, so
            // small rounding errors in the summed steps can't shift the moment.
            fireball_process_post(obj, 0.1f);
            const std::vector<int> now = played();
            if (frame == 77) {
                EXPECT_EQ(now, c.close);
                // The flag is set even in the case that plays nothing, so it records that the
                // moment has passed and not that a sound was heard.
                EXPECT_TRUE(fb->flags & FBF_WARP_CLOSE_SOUND_PLAYED);
            } else {
                EXPECT_TRUE(now.empty()) << "frame " << frame;
                EXPECT_EQ((fb->flags & FBF_WARP_CLOSE_SOUND_PLAYED) != 0, frame > 77) << "frame " << frame;
            }
        }
        EXPECT_FALSE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD);
        // 9.9 s have passed, and this step goes to 10.1 s, clearly beyond the 10 s life of the
        // hole.
        fireball_process_post(obj, 0.2f);
        EXPECT_TRUE(obj->flags & OBJ_FLAG_SHOULD_BE_DEAD);
        obj_delete(objnum);
    }
}

}  // namespace
