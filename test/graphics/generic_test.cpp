// Generic animation and bitmap references: names that mean nothing, loading
// through the bitmap manager, and the total time in whole seconds.
#include "bmpman/bm_test_util.h"

#include "graphics/generic.h"

using bmtest::GameTree;

namespace {

// Loads animation and bitmap references against real files and checks both the reference and the
// shared bm_bitmaps table behind it. A test that loads something writes its files into the tree,
// starts the tree, names a reference with the init call and then loads it. The table and gr_screen
// are global, so teardown closes the one and resets the other between tests.
class Generic : public ::testing::Test {
protected:
    void SetUp() override { bmtest::install_renderer(); }
    void TearDown() override
    {
        bm_close();
        gr_screen = screen_info();
    }

    void ani(const std::string &name, int frames, int fps)
    {
        std::filesystem::create_directories(tree.file("data/effects"));
        bmtest::run_tool("anigen", {"-o", tree.file("data/effects/" + name + ".ani"), "--pattern", "square", "--size",
                                    "8x8", "--frames", std::to_string(frames), "--fps", std::to_string(fps)});
    }

    static bool table_is_empty()
    {
        for (int s = 0; s < BM_MAX_BITMAPS; s++) {
            if (bm_bitmaps[s].type != BM_TYPE_NONE) {
                return false;
            }
        }
        return true;
    }

    GameTree tree;
};

}  // namespace

TEST_F(Generic, InitCopiesTheNameAndClearsTheRest)
{
    generic_anim ga;
    // Filled with junk so that a field the init call skips cannot pass by happening to be zero.
    memset(&ga, 0x5A, sizeof(ga));
    generic_anim_init(&ga, "explosion");
    EXPECT_STREQ(ga.filename, "explosion");
    EXPECT_EQ(ga.first_frame, -1);
    EXPECT_EQ(ga.num_frames, 0);
    generic_anim_init(&ga);
    EXPECT_STREQ(ga.filename, "");

    generic_bitmap gb;
    generic_bitmap_init(&gb, std::string(40, 'n').c_str());
    // The 40 characters are cut to 31 plus the terminator.
    EXPECT_EQ(strlen(gb.filename), 31u);
    EXPECT_EQ(gb.bitmap, -1);
}

TEST_F(Generic, NoneNamesLoadNothing)
{
    tree.start();
    for (const char *name : {"", "none", "NONE", "<none>", "<NoNe>"}) {
        generic_anim ga;
        generic_anim_init(&ga, name);
        EXPECT_EQ(generic_anim_load(&ga), -1) << name;
        EXPECT_EQ(ga.first_frame, -1);
        generic_bitmap gb;
        generic_bitmap_init(&gb, name);
        EXPECT_EQ(generic_bitmap_load(&gb), -1) << name;
        EXPECT_EQ(gb.bitmap, -1);
    }
    // The -1 results alone would not show whether a slot had been taken along the way.
    EXPECT_TRUE(table_is_empty());
}

TEST_F(Generic, AnimationTotalTimeInWholeSeconds)
{
    ani("thirty", 30, 15);
    ani("twenty", 20, 15);
    tree.start();

    generic_anim a;
    generic_anim_init(&a, "thirty");
    ASSERT_EQ(generic_anim_load(&a), 0);
    EXPECT_GE(a.first_frame, 0);
    EXPECT_EQ(a.num_frames, 30);
    EXPECT_EQ(a.total_time, 2);

    generic_anim b;
    generic_anim_init(&b, "twenty");
    ASSERT_EQ(generic_anim_load(&b), 0);
    // 20 frames at 15 fps last 1.33 seconds; the fraction is dropped, where rounding up would give
    // 2.
    EXPECT_EQ(b.total_time, 1);

    // Loading again goes through the manager, which shares the loaded file.
    const int first = a.first_frame;
    ASSERT_EQ(generic_anim_load(&a), 0);
    EXPECT_EQ(a.first_frame, first);
    // A handle modulo the table size is its slot. Both loads of "thirty" count there, while
    // "twenty" has its own entry.
    EXPECT_EQ(bm_bitmaps[first % BM_MAX_BITMAPS].load_count, 2);

    generic_anim missing;
    generic_anim_init(&missing, "missing");
    EXPECT_EQ(generic_anim_load(&missing), -1);
    EXPECT_EQ(missing.first_frame, -1);
}

TEST_F(Generic, ZeroFramesPerSecondGivesNoTime)
{
    // Low-memory halving turns 1 fps into 0 when frames may be dropped; a
    // reference never asks for that, so make the rate 0 in the table itself.
    ani("slow", 4, 1);
    tree.start();
    generic_anim ga;
    generic_anim_init(&ga, "slow");
    ASSERT_EQ(generic_anim_load(&ga), 0);
    EXPECT_EQ(ga.total_time, 4);
    bm_bitmaps[ga.first_frame % BM_MAX_BITMAPS].info.ani.fps = 0;
    // The entry is still loaded, so this load shares it and works the time out again from the
    // changed rate: 4 frames at 1 fps gave 4, a rate of 0 gives 0.
    ASSERT_EQ(generic_anim_load(&ga), 0);
    EXPECT_EQ(ga.total_time, 0);
}

TEST_F(Generic, BitmapLoadsThroughTheManager)
{
    tree.write("data/effects/badge.pcx", bmtest::header_text(16, 16, 8));
    tree.start();
    generic_bitmap gb;
    generic_bitmap_init(&gb, "badge");
    ASSERT_EQ(generic_bitmap_load(&gb), 0);
    EXPECT_GE(gb.bitmap, 0);
    EXPECT_STREQ(bm_bitmaps[gb.bitmap % BM_MAX_BITMAPS].filename, "badge.pcx");
    // Init puts the handle back to -1, and the failed load must leave it so.
    generic_bitmap_init(&gb, "absent");
    EXPECT_EQ(generic_bitmap_load(&gb), -1);
    EXPECT_EQ(gb.bitmap, -1);
}
