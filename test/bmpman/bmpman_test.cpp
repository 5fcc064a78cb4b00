// The bitmap manager through the real file layer and a renderer table that
// records its slots: handles and their wrap, loading with its extension
// orders and limits, sharing, locks and their converters, release and unload
// return codes, render targets, page-in and the console commands.
#include "bmpman/bm_test_util.h"

#include "anim/animplay.h"
#include "anim/animplay_internal.h"
#include "bmpman/bmpman_internal.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/gamemode.h"
#include "io/key.h"
#include "parse/parselo.h"

#include <algorithm>
#include <functional>

#include <memory>

using bmtest::GameTree;

namespace {

// The tree member is built before SetUp and destroyed after TearDown, so bm_close runs while the
// file layer is still up. A test that loads files must write them first and then call
// tree.start(), because the file index is built there. Tests that only create bitmaps from memory
// never start the tree.
class Bmpman : public ::testing::Test {
protected:
    // The set-up ends in bm_init, so each test meets an empty table. Handle numbers still run on
    // from earlier tests in the same process, so tests compare slots (handle % 4750) or numbers
    // relative to another handle.
    void SetUp() override { bmtest::install_renderer(); }
    void TearDown() override
    {
        bm_close();
        // A test's low-memory mode would thin the next one's animations.
        bm_set_low_mem(BM_LOW_MEM_NORMAL);
        gr_screen = screen_info();
        Cmdline_jpgtga = 0;
        Cmdline_pcx32 = 0;
        Cmdline_standalone = 0;
        Cmdline_cache_bitmaps = 0;
        // install_renderer does not reset this switch or game_mode, so a test that turns
        // compression on relies on these two lines to keep it out of the next one.
        Bm_dxt_supported = 0;
        game_mode = 0;
    }

    // Handle numbers count from program start: a test of them runs in a new
    // process.
    static void in_new_process(const std::function<void()> &body)
    {
        // A failed expectation in the child does not reach this process as a test failure; it
        // shows only as a non-zero exit status. The child's output is attached so that the failing
        // line can be read.
        const testutil::ChildResult r = testutil::run_in_new_process(body);
        EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    }

    // An image file in data/effects holding a test header.
    void image(const std::string &name, int w, int h, int bpp, int c_type = 0, int mipmaps = 0, int size = 0)
    {
        // The text is what fake_read_header parses. A size of 0 leaves the manager to work out the
        // memory from width, height and depth.
        tree.write("data/effects/" + name, bmtest::header_text(w, h, bpp, c_type, mipmaps, size));
    }

    GameTree tree;
};

// What bm_get_info returned, together with each value it can write through its pointers.
struct info {
    int result, w, h, nframes, fps;
    ubyte flags;
};

info get_info(int handle)
{
    info i;
    // 77 is a mark that no test expects as a real answer. It separates outputs set to zero (a
    // stale handle) from outputs never written (the manager not initialised).
    i.w = i.h = i.nframes = i.fps = 77;
    i.flags = 77;
    i.result = bm_get_info(handle, &i.w, &i.h, &i.flags, &i.nframes, &i.fps);
    return i;
}

const bitmap_entry &entry(int handle)
{
    // The remainder is the slot: handle 9499 is slot 9499 % 4750 = 4749. The stored handle is not
    // compared, so this also shows slots after their release, which the release tests need. The
    // handle must not be negative, or the index would be too.
    return bm_bitmaps[handle % BM_MAX_BITMAPS];
}

}  // namespace

// ---------------------------------------------------------------------------
// Handles

TEST_F(Bmpman, HandleNumbersRunFrom1To30000ThenWrap)
{
    in_new_process([&] {
        static ubyte pixels[4 * 4];
        const int first = bm_create(8, 4, 4, pixels, 0);
        // A handle is slot + number * 4750. The first created bitmap of a process takes the top
        // slot and number 1, so 4749 + 4750 = 9499.
        EXPECT_EQ(first, 4749 + 1 * 4750);
        ASSERT_EQ(bm_release(first), 1);

        int last = -1;
        // Releasing at once keeps slot 4749 the highest free one, so only the number changes from
        // step to step. The last handle is 4749 + 30000 * 4750 = 142504749, and the creation after
        // it starts again at number 1.
        for (int n = 2; n <= 30000; n++) {
            last = bm_create(8, 4, 4, pixels, 0);
            ASSERT_EQ(last, 4749 + n * 4750) << n;
            ASSERT_EQ(bm_release(last), 1);
        }
        const int wrapped = bm_create(8, 4, 4, pixels, 0);
        EXPECT_EQ(wrapped, 4749 + 1 * 4750);

        // The slot holds another handle now: the old one is stale.
        info stale = get_info(last);
        // Both handles lead to slot 4749, so only the handle stored in the slot tells them apart.
        // A mismatch returns -1 and sets every output to zero.
        EXPECT_EQ(stale.result, -1);
        EXPECT_EQ(stale.w, 0);
        EXPECT_EQ(stale.h, 0);
        EXPECT_EQ(stale.flags, 0);
        EXPECT_EQ(stale.nframes, 0);
        EXPECT_EQ(stale.fps, 0);

        info current = get_info(wrapped);
        // For a single image the result is the handle itself; for an animation it is the handle of
        // the first frame.
        EXPECT_EQ(current.result, wrapped);
        EXPECT_EQ(current.w, 4);
        EXPECT_EQ(current.h, 4);
        EXPECT_EQ(current.nframes, 1);
        EXPECT_EQ(current.fps, 0);
    });
}

TEST_F(Bmpman, InfoRefusesNegativeFreeAndUninitialisedHandles)
{
    EXPECT_EQ(get_info(-1).result, -1);
    EXPECT_EQ(get_info(-1).w, 0);
    EXPECT_EQ(get_info(4750 + 17).result, -1);  // a free slot

    // TearDown closes the manager a second time after this, so closing must also work when it is
    // already closed.
    bm_close();
    info before = get_info(4750 + 17);
    EXPECT_EQ(before.result, -1);
    // Before initialisation the outputs are left alone.
    EXPECT_EQ(before.w, 77);
    EXPECT_EQ(before.flags, 77);
}

TEST_F(Bmpman, CreatedBitmapsTakeTheHighestSlotsFilesTheLowest)
{
    image("one.pcx", 8, 8, 8);
    image("two.pcx", 8, 8, 8);
    image("three.pcx", 8, 8, 8);
    tree.start();

    static ubyte pixels[64];
    // Filling from the top for created bitmaps and from the bottom for files keeps the two kinds
    // apart until the table is nearly full.
    EXPECT_EQ(bm_create(8, 8, 8, pixels, 0) % 4750, 4749);
    EXPECT_EQ(bm_create(8, 8, 8, pixels, 0) % 4750, 4748);
    // Null pixels are refused before the renderer hears of the bitmap: the count at the end of
    // this test is 2, not 3.
    EXPECT_EQ(bm_create(8, 8, 8, nullptr, 0), -1);

    const int one = bm_load("one");
    const int two = bm_load("two");
    EXPECT_EQ(one % 4750, 0);
    EXPECT_EQ(two % 4750, 1);
    ASSERT_EQ(bm_release(one), 1);
    // The search starts at the bottom each time, so the released slot 0 is taken again although
    // slot 1 is still in use.
    EXPECT_EQ(bm_load("three") % 4750, 0);

    const bitmap_entry &created = bm_bitmaps[4749];
    // A created bitmap has no file, so its name is made from its size and depth: 8 x 8 at 8 bits
    // gives "TMP8x8+8".
    EXPECT_STREQ(created.filename, "TMP8x8+8");
    EXPECT_EQ(created.type, BM_TYPE_USER);
    EXPECT_EQ(created.mem_taken, 64);
    EXPECT_EQ(created.load_count, 1);
    // -1 means never locked; the first lock sets a value of 0 or more.
    EXPECT_EQ(created.last_used, -1);
    EXPECT_EQ(recording_renderer::count("gf_bm_created"), 2);
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(Bmpman, ExtensionOrderWithAndWithoutJpgTga)
{
    struct order_case {
        std::vector<std::string> files;
        int jpgtga;
        const char *name;  // null: no image
        int type;
    };
    // Each row takes away the winner of the row before. Without the option the order is dds, pcx,
    // tga, and a lone jpg is not found. With it the order is tga, jpg, dds, pcx.
    const order_case cases[] = {
        {{"dds", "pcx", "tga", "jpg"}, 0, "Intro.dds", BM_TYPE_DDS},
        {{"pcx", "tga", "jpg"}, 0, "Intro.pcx", BM_TYPE_PCX},
        {{"tga", "jpg"}, 0, "Intro.tga", BM_TYPE_TGA},
        {{"jpg"}, 0, nullptr, 0},
        {{"dds", "pcx", "tga", "jpg"}, 1, "Intro.tga", BM_TYPE_TGA},
        {{"dds", "pcx", "jpg"}, 1, "Intro.jpg", BM_TYPE_JPG},
        {{"dds", "pcx"}, 1, "Intro.dds", BM_TYPE_DDS},
        {{"pcx"}, 1, "Intro.pcx", BM_TYPE_PCX},
    };
    for (const order_case &c : cases) {
        // Every case needs its own folder and file index, so the fixture's tree stays unstarted
        // here. The tree lasts for one pass of the loop, and its destructor shuts the file layer
        // down before the next case.
        auto game = std::make_unique<GameTree>();
        for (const std::string &ext : c.files) {
            game->write("data/effects/intro." + ext, bmtest::header_text(16, 8, 24));
        }
        game->start();
        // Names match without case or extension, so a slot left from the case before would answer
        // for "Intro" and no file would be looked for.
        bm_init();
        Cmdline_jpgtga = c.jpgtga;

        // The extension asked for does not choose the file: "Intro.PCX" ends as "Intro.dds" when a
        // dds exists. The slot keeps the caller's spelling of the stem and takes the extension
        // found.
        const int handle = bm_load("Intro.PCX");
        if (!c.name) {
            EXPECT_EQ(handle, -1);
            continue;
        }
        ASSERT_GE(handle, 0) << c.name;
        EXPECT_STREQ(entry(handle).filename, c.name);
        EXPECT_EQ(entry(handle).type, c.type) << c.name;
        // Loading again under another extension finds the same slot.
        EXPECT_EQ(bm_load("intro.tga"), handle) << c.name;
        EXPECT_EQ(entry(handle).load_count, 2);
    }
}

TEST_F(Bmpman, NameLengthLimits)
{
    // An image stem may have 27 characters: with ".pcx" and the terminator that makes 32.
    const std::string name27(27, 'a'), name28(28, 'b');
    // An animation stem may have only 22, as later frames also carry their number in the name: 22
    // + ".ani" + "[255]" + terminator is again 32.
    const std::string anim22(22, 'c'), anim23(23, 'd');
    image(name27 + ".pcx", 4, 4, 8);
    tree.write("data/effects/" + name28.substr(0, 27) + ".pcx", bmtest::header_text(4, 4, 8));
    bmtest::make_ani(tree, "data/effects/" + anim22 + ".ani", 4, 2, {{10, 20, 30}});
    bmtest::make_ani(tree, "data/effects/" + anim23 + ".ani", 4, 2, {{10, 20, 30}});
    tree.start();

    EXPECT_GE(bm_load(name27.c_str()), 0);
    // The file on disk has the first 27 of these 28 characters as its name. A loader that cut the
    // name short would find it, so -1 shows that a long name is refused and not truncated.
    EXPECT_EQ(bm_load(name28.c_str()), -1);
    EXPECT_EQ(bm_load(""), -1);
    EXPECT_EQ(bm_load(nullptr), -1);

    int frames = 9, fps = 9;
    EXPECT_GE(bm_load_animation(anim22.c_str(), &frames, &fps, 0, CF_TYPE_ANY), 0);
    EXPECT_EQ(frames, 1);
    // The file exists, so only the length of the name can be the reason. On failure the two
    // outputs, which start at other values, are set to zero for the caller.
    EXPECT_EQ(bm_load_animation(anim23.c_str(), &frames, &fps, 0, CF_TYPE_ANY), -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(fps, 0);
}

TEST_F(Bmpman, SharingReferencesAndDuplicates)
{
    image("panel.tga", 32, 16, 32);
    tree.start();

    const int a = bm_load("panel");
    const int b = bm_load("PANEL.tga");
    ASSERT_GE(a, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(entry(a).load_count, 2);
    // bm_load records no path type. Animations do record one, and it takes part in their match.
    EXPECT_EQ(entry(a).dir_type, -1);

    const int dup = bm_load_duplicate("panel");
    ASSERT_GE(dup, 0);
    // Slots are compared, not handles: two handles could differ in their number alone and still
    // mean the same slot.
    EXPECT_NE(dup % 4750, a % 4750);
    EXPECT_STREQ(entry(dup).filename, "panel.tga");
    // The forced-new flag is cleared again afterwards.
    EXPECT_EQ(bm_load("panel"), a);

    // Three loads have returned this slot (two at the top and the one after the duplicate), so the
    // first two releases only count down and return 0. The third frees the slot and returns 1.
    EXPECT_EQ(bm_release(a), 0);
    EXPECT_EQ(bm_release(a), 0);
    EXPECT_EQ(bm_release(a), 1);
    EXPECT_STREQ(entry(a).filename, BM_RELEASED_NAME);
    EXPECT_EQ(entry(a).handle, -1);
    EXPECT_EQ(entry(a).type, BM_TYPE_NONE);
    EXPECT_EQ(entry(a).lock_count, -1);
    EXPECT_EQ(entry(a).reserved, (int)0xDEADBEEF);
    EXPECT_EQ(get_info(a).result, -1);
    // A stale handle gets a different answer from each call: bm_release returns 0, bm_unload
    // returns -1.
    EXPECT_EQ(bm_release(a), 0);
    EXPECT_EQ(bm_unload(a), -1);
    // The duplicate has its own references, so releasing the shared slot to the end does not touch
    // it.
    EXPECT_EQ(get_info(dup).result, dup);
}

TEST_F(Bmpman, SlotIsFilledFromTheHeaderReadThroughTheRenderer)
{
    image("plain.tga", 20, 10, 24);
    image("tex.dds", 64, 32, 32, BM_TYPE_DXT5, 7, 5000);
    tree.start();

    const int plain = bm_load("plain");
    ASSERT_GE(plain, 0);
    ASSERT_EQ(bmtest::header_calls().size(), 1u);
    const bmtest::header_call &call = bmtest::header_calls()[0];
    EXPECT_EQ(call.kind, BM_TYPE_TGA);
    EXPECT_EQ(call.slot, 0);
    EXPECT_EQ(call.name, "plain.tga");
    // For a still image the manager opens the file itself and hands it to the reader. For ".eff"
    // frames it passes only a name.
    EXPECT_TRUE(call.had_file);

    const bitmap_entry &p = entry(plain);
    EXPECT_EQ(p.bm.w, 20);
    EXPECT_EQ(p.bm.rowsize, 20);
    EXPECT_EQ(p.bm.h, 10);
    // The working depth stays 0 until a lock converts the pixels; the depth of the file is kept in
    // true_bpp.
    EXPECT_EQ(p.bm.bpp, 0);
    EXPECT_EQ(p.bm.true_bpp, 24);
    EXPECT_EQ(p.bm.data, nullptr);
    // 20 * 10 pixels at 3 bytes give 600, because the header gave a size of 0.
    EXPECT_EQ(p.mem_taken, 20 * 10 * 3);  // size from the header's sizes
    EXPECT_EQ(p.last_used, -1);
    EXPECT_GE(p.signature, BM_FIRST_DATA_SIGNATURE);
    EXPECT_FALSE(bm_has_alpha_channel(plain));
    // The header said 0 mipmaps. The query counts the image itself, so the answer is 1.
    EXPECT_EQ(bm_get_num_mipmaps(plain), 1);
    EXPECT_EQ(bm_get_compression_kind(plain), 0);

    const int tex = bm_load("tex");
    ASSERT_GE(tex, 0);
    EXPECT_EQ(entry(tex).c_type, BM_TYPE_DXT5);
    EXPECT_EQ(entry(tex).mem_taken, 5000);  // the reader's size is kept
    EXPECT_EQ(bm_get_num_mipmaps(tex), 7);
    EXPECT_TRUE(bm_has_alpha_channel(tex));
    EXPECT_EQ(bm_get_compression_kind(tex), 0);  // the renderer has no compression
    // The kind is worked out at each query from this switch, not stored at load: the same handle
    // answers 0 before this line and 5 after it.
    Bm_dxt_supported = 1;
    EXPECT_EQ(bm_get_compression_kind(tex), 5);

    char name[32] = "x";
    bm_get_filename(tex, name);
    EXPECT_STREQ(name, "tex.dds");
    EXPECT_EQ(bm_get_cache_slot(tex, 0), tex % 4750);
}

TEST_F(Bmpman, CompressionKindsForTheRenderer)
{
    // The kind is the DXT number, plus 10 for a cube map: DXT3 gives 3 and a DXT3 cube map 13.
    // Uncompressed types, cube or not, give 0 even when the renderer supports compression.
    const struct {
        int c_type, kind;
    } kinds[] = {{0, 0}, {BM_TYPE_DDS, 0}, {BM_TYPE_DXT1, 1}, {BM_TYPE_DXT3, 3}, {BM_TYPE_DXT5, 5},
                 {BM_TYPE_CUBEMAP_DDS, 0}, {BM_TYPE_CUBEMAP_DXT1, 11}, {BM_TYPE_CUBEMAP_DXT3, 13},
                 {BM_TYPE_CUBEMAP_DXT5, 15}};
    for (size_t i = 0; i < sizeof(kinds) / sizeof(kinds[0]); i++) {
        image("k" + std::to_string(i) + ".dds", 8, 8, 32, kinds[i].c_type);
    }
    tree.start();
    Bm_dxt_supported = 1;
    for (size_t i = 0; i < sizeof(kinds) / sizeof(kinds[0]); i++) {
        const int handle = bm_load(("k" + std::to_string(i)).c_str());
        ASSERT_GE(handle, 0);
        EXPECT_EQ(bm_get_compression_kind(handle), kinds[i].kind) << kinds[i].c_type;
    }
}

TEST_F(Bmpman, BadHeadersAreRefusedAndEveryFileIsClosed)
{
    // The reader finds no numbers in this text and returns -1, so the load fails after the file
    // has been opened.
    tree.write("data/effects/broken.pcx", "not a header");
    // The test reader accepts this width, as its values are plain ints, so the refusal has to come
    // from the manager. A signed 16-bit field ends at 32767.
    image("wide.pcx", 40000, 2, 8);  // wider than the 16-bit size field
    image("good.pcx", 4, 4, 8);
    tree.start();

    // More failed loads than there are file handles: none may stay open.
    for (int i = 0; i < 3 * MAX_CFILE_BLOCKS; i++) {
        ASSERT_EQ(bm_load("broken"), -1);
    }
    EXPECT_EQ(bm_load("wide"), -1);
    EXPECT_EQ(bm_load("missing"), -1);
    // A refused header must leave its slot free; the next good file then gets slot 0.
    EXPECT_EQ(bm_bitmaps[0].type, BM_TYPE_NONE);

    const int good = bm_load("good");
    EXPECT_EQ(good % 4750, 0);
}

TEST_F(Bmpman, LoadingWithoutAFreeSlotFails)
{
    image("late.pcx", 4, 4, 8);
    tree.start();
    static ubyte pixels[4];
    // Created bitmaps share the table with files, so 4750 of them leave no slot for either kind.
    for (int i = 0; i < BM_MAX_BITMAPS; i++) {
        ASSERT_GE(bm_create(8, 2, 2, pixels, 0), 0);
    }
    EXPECT_EQ(bm_create(8, 2, 2, pixels, 0), -1);
    EXPECT_EQ(bm_load("late"), -1);
    // The file the loader opened was closed again.
    cfile *fp = cf_open("late.pcx", "rb");
    EXPECT_NE(fp, nullptr);
    cf_close(fp);
}

// ---------------------------------------------------------------------------
// Locks, release and unload

TEST_F(Bmpman, LockReleaseUnloadReturnCodes)
{
    // bm_create keeps this pointer and makes no copy, so the array must outlive every use of the
    // bitmap's data. The values differ from pixel to pixel so that any change would show.
    ushort pixels[4 * 4];
    for (int i = 0; i < 16; i++) {
        pixels[i] = (ushort)(0x1000 + i);
    }
    const int handle = bm_create(16, 4, 4, pixels, 0);

    bitmap *bmp = bm_lock(handle, 16, 0);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->data, pixels);  // created bitmaps are handed out in place
    EXPECT_EQ(bmp->bpp, 16);
    EXPECT_EQ(entry(handle).lock_count, 1);
    EXPECT_GE(entry(handle).last_used, 0);
    EXPECT_EQ(entry(handle).used_flags, 0);

    // A lock outranks the reference count: this is the only reference, yet nothing is released
    // until the unlock.
    EXPECT_EQ(bm_release(handle), 0);  // locked
    EXPECT_EQ(bm_unload(handle), 0);   // locked
    EXPECT_EQ(bm_free_pixel_data(handle), -1);  // created bitmaps keep their pixels
    bm_unlock(handle);
    EXPECT_EQ(entry(handle).lock_count, 0);

    // Unloading makes the slot forget the pointer and uses up the reference. The slot and its
    // handle stay valid until bm_release.
    EXPECT_EQ(bm_unload(handle), 1);
    EXPECT_EQ(entry(handle).bm.data, nullptr);
    EXPECT_EQ(get_info(handle).result, handle);  // the slot stays
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(pixels[i], 0x1000 + i);  // the caller's memory is never freed or changed
    }
    // The unload has already used the reference. A release with none left still frees the slot and
    // returns 1; only the one after it finds nothing and returns 0.
    EXPECT_EQ(bm_release(handle), 1);
    EXPECT_EQ(bm_release(handle), 0);
    EXPECT_EQ(bm_unload(handle), -1);
    EXPECT_EQ(bm_free_pixel_data(handle), -1);
}

TEST_F(Bmpman, FailedLockUnloadsSoTheNextLockStartsAgain)
{
    image("door.pcx", 8, 4, 8);
    tree.start();
    const int handle = bm_load("door");
    ASSERT_GE(handle, 0);

    bmtest::lock_fails() = true;
    // The renderer reports failure, so the manager takes back the lock it had counted and unloads
    // the slot. The handle survives, and the caller has nothing to unlock.
    EXPECT_EQ(bm_lock(handle, 16, 0), nullptr);
    EXPECT_EQ(entry(handle).lock_count, 0);
    EXPECT_EQ(entry(handle).load_count, 0);  // unloaded as bm_unload does
    EXPECT_EQ(get_info(handle).result, handle);

    bmtest::lock_fails() = false;
    // The reference count is 0 by now. A lock needs only a valid handle, so it reads the image
    // again; at 16 bits that takes 8 * 4 * 2 = 64 bytes.
    bitmap *bmp = bm_lock(handle, 16, 0);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bpp, 16);
    EXPECT_NE(bmp->data, nullptr);
    EXPECT_EQ(entry(handle).mem_taken, 8 * 4 * 2);
    bm_unlock(handle);
}

TEST_F(Bmpman, PcxLockAt16BitsWith32BitOptionGives32Bits)
{
    image("pal.pcx", 8, 4, 8);
    tree.start();
    Cmdline_pcx32 = 1;
    const int handle = bm_load("pal");
    // The caller asks for 16 bits but gets 32 because of the option, so code that reads the pixels
    // must go by the depth in the returned bitmap. The memory is 8 * 4 * 4 = 128 bytes.
    bitmap *bmp = bm_lock(handle, 16, BMP_TEX_OTHER);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bpp, 32);
    EXPECT_EQ(entry(handle).mem_taken, 8 * 4 * 4);
    EXPECT_EQ(bmp->palette, nullptr);
    EXPECT_EQ(entry(handle).used_flags, BMP_TEX_OTHER);
    bm_unlock(handle);

    // Alpha-only locks are 8 bits deep and hand out the current palette.
    ASSERT_EQ(bm_unload(handle), 1);
    // 32 bits are asked for here, but the alpha-only flag decides and the result is 8 bits deep.
    // The unload before it drops the 32-bit pixels, so this lock converts afresh.
    bmp = bm_lock(handle, 32, BMP_AABITMAP);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bpp, 8);
    EXPECT_NE(bmp->palette, nullptr);
    bm_unlock(handle);
}

TEST_F(Bmpman, StandaloneServerLocksAt8BitsWithoutFlags)
{
    ubyte pixels[4 * 4] = {0};
    const int handle = bm_create(8, 4, 4, pixels, 0);
    // The option overrides both arguments of the lock below: the renderer's lock sets the depth to
    // 8, and the flags are dropped, so neither the usage flag nor the transparency mark appears.
    Cmdline_standalone = 1;
    bitmap *bmp = bm_lock(handle, 32, BMP_TEX_XPARENT);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(entry(handle).used_flags, 0);
    EXPECT_EQ(bmp->flags & BMP_FLAG_XPARENT_DONE, 0);
    bm_unlock(handle);
}

TEST_F(Bmpman, FailedTgaReadFreesTheData)
{
    image("sky.tga", 8, 8, 24);
    tree.start();
    const int handle = bm_load("sky");
    // The file holds no TGA pixels: the reader fails and nothing stays.
    EXPECT_EQ(bm_lock(handle, 16, BMP_TEX_OTHER), nullptr);
    // Whatever the lock had set aside for the pixels is freed on failure, and the slot is not left
    // locked.
    EXPECT_EQ(entry(handle).bm.data, nullptr);
    EXPECT_EQ(entry(handle).lock_count, 0);
}

TEST_F(Bmpman, TransparencyPassClearsPureTextureGreenOnce)
{
    // 0x03E0 is full green in the 1-5-5-5 texture format with the alpha bit clear. Only that exact
    // value becomes 0: 0x83E0 has the alpha bit set and 0x03E1 has a little blue, so both stay.
    // The pass writes straight into this array, as the bitmap uses it in place.
    ushort pixels[3 * 2] = {0x03E0, 0x1234, 0x03E0, 0x83E0, 0x03E1, 0x03E0};
    const int handle = bm_create(16, 3, 2, pixels, 0);
    bitmap *bmp = bm_lock(handle, 16, BMP_TEX_XPARENT);
    ASSERT_NE(bmp, nullptr);
    const ushort expected[6] = {0, 0x1234, 0, 0x83E0, 0x03E1, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(pixels[i], expected[i]) << i;
    }
    EXPECT_EQ(bmp->flags & BMP_FLAG_XPARENT_DONE, BMP_FLAG_XPARENT_DONE);
    bm_unlock(handle);

    // A created bitmap whose own flags carry the mark is not scanned again.
    ushort marked[2] = {0x03E0, 0x03E0};
    // With the mark set from the start, the scan is skipped and the two green values remain.
    const int done = bm_create(16, 2, 1, marked, BMP_FLAG_XPARENT_DONE);
    ASSERT_NE(bm_lock(done, 16, BMP_TEX_XPARENT), nullptr);
    EXPECT_EQ(marked[0], 0x03E0);
    bm_unlock(done);

    // 24-bit data without the alpha-only flag is left alone.
    ubyte rgb[3 * 2] = {0xE0, 0x03, 0, 0, 0, 0};
    const int deep = bm_create(24, 2, 1, rgb, 0);
    bitmap *deep_bmp = bm_lock(deep, 24, BMP_TEX_XPARENT);
    ASSERT_NE(deep_bmp, nullptr);
    // The first two bytes would read as 0x03E0 if taken as a 16-bit value, so an unchanged byte
    // shows that 24-bit data is not scanned.
    EXPECT_EQ(rgb[0], 0xE0);
    EXPECT_EQ(deep_bmp->flags & BMP_FLAG_XPARENT_DONE, 0);
    bm_unlock(deep);

    // No pixels: only the mark.
    ubyte none[1] = {0};
    // Null pixels would be refused, so even an empty bitmap needs a real pointer. With 0 x 0
    // pixels the scan has nothing to read and only sets the mark.
    const int empty = bm_create(16, 0, 0, none, 0);
    bitmap *empty_bmp = bm_lock(empty, 16, BMP_TEX_XPARENT);
    ASSERT_NE(empty_bmp, nullptr);
    EXPECT_EQ(empty_bmp->flags, BMP_FLAG_XPARENT_DONE);
    bm_unlock(empty);
}

TEST_F(Bmpman, TransparencyPassStaysInsideEightBitData)
{
    // An alpha-only transparent lock of 8-bit data holds w x h bytes: the scan
    // of 16-bit values must stop at its end (checked by the sanitizer build).
    std::unique_ptr<ubyte[]> pixels(new ubyte[3 * 3]);
    for (int i = 0; i < 9; i++) {
        // The bytes run E0 03 E0 03 and so on, which on a little-endian machine reads as 0x03E0 in
        // every pair.
        pixels[i] = (i % 2) ? 0x03 : 0xE0;
    }
    const int handle = bm_create(8, 3, 3, pixels.get(), 0);
    bitmap *bmp = bm_lock(handle, 8, BMP_AABITMAP | BMP_TEX_XPARENT);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->bpp, 8);
    // Four whole 16-bit values fit in nine bytes; each was 0x03E0.
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(pixels[i], 0) << i;
    }
    // The odd last byte belongs to no pair and must stay. Counting w * h = 9 values of 16 bits
    // would run over 18 bytes, twice the length of this array.
    EXPECT_EQ(pixels[8], 0xE0);
    bm_unlock(handle);
}

// ---------------------------------------------------------------------------
// Render targets

namespace {

int Rt_mipmaps = 0;
bool Rt_accept = true;

bool fake_make_render_target(int, int *w, int *h, ubyte *, int *mipmaps, int flags)
{
    // A cube map needs square faces, so the longer side wins: 512 x 256 becomes 512 x 512. The
    // manager has to use the sizes written back here, not those it asked for.
    if (flags & BMP_FLAG_CUBEMAP) {
        *w = *h = (*w > *h) ? *w : *h;
    }
    *mipmaps = Rt_mipmaps;
    // The outputs are filled even on a refusal, so the caller must go by the result and not by the
    // sizes.
    return Rt_accept;
}

bool fake_set_render_target(int, int)
{
    return Rt_accept;
}

}  // namespace

TEST_F(Bmpman, RenderTargetSizesNamesAndRelease)
{
    // The slots are set after install_renderer has run in SetUp, which rebuilds the whole table
    // and would otherwise overwrite them.
    gr_screen.gf_bm_make_render_target = fake_make_render_target;
    gr_screen.gf_bm_set_render_target = fake_set_render_target;
    Rt_accept = true;

    Rt_mipmaps = 9;
    const int plain = bm_make_render_target(256, 256, BMP_FLAG_RENDER_TARGET_STATIC);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(plain % 4750, 4749);
    // 256 * 256 * 4 = 262144 bytes for the image, about a third more for its smaller mipmaps
    // (87381), less 1: 349524. That is exactly the sum of nine levels from 256 x 256 down to 1 x 1
    // at 4 bytes a pixel.
    EXPECT_EQ(entry(plain).mem_taken, 262144 + 87381 - 1);
    EXPECT_EQ(entry(plain).type, BM_TYPE_RENDER_TARGET_STATIC);
    EXPECT_STREQ(entry(plain).filename, "RT_256x256+32");
    EXPECT_NE(entry(plain).bm.data, nullptr);
    // A render target starts with no reference, yet a release that asks for it still frees it.
    EXPECT_EQ(entry(plain).load_count, 0);
    EXPECT_EQ(entry(plain).bm.flags, BMP_FLAG_RENDER_TARGET_STATIC);

    const int cube = bm_make_render_target(512, 256, BMP_FLAG_RENDER_TARGET_STATIC | BMP_FLAG_CUBEMAP);
    ASSERT_GE(cube, 0);
    EXPECT_STREQ(entry(cube).filename, "RT_512x512+32");
    // One face is 1048576 + 349525 - 1 = 1398100 bytes, and six of them are 8388600. The sizes are
    // those the renderer gave back, as the name above also shows.
    EXPECT_EQ(entry(cube).mem_taken, 6 * (512 * 512 * 4 + 512 * 512 * 4 / 3 - 1));

    Rt_mipmaps = 1;
    const int dynamic = bm_make_render_target(128, 64, BMP_FLAG_RENDER_TARGET_DYNAMIC);
    ASSERT_GE(dynamic, 0);
    EXPECT_EQ(entry(dynamic).type, BM_TYPE_RENDER_TARGET_DYNAMIC);
    // Only static targets have pixel memory of their own; a dynamic one takes none and its data
    // pointer stays null.
    EXPECT_EQ(entry(dynamic).mem_taken, 0);
    EXPECT_EQ(entry(dynamic).bm.data, nullptr);
    EXPECT_TRUE(bm_is_render_target(dynamic));
    EXPECT_FALSE(bm_is_render_target(-1));

    EXPECT_EQ(bm_release(dynamic, 1), 0);  // never released
    // Render targets are protected from ordinary clean-up: without the second argument set to 1,
    // release answers 0, and unload and freeing answer -1.
    EXPECT_EQ(bm_release(plain, 0), 0);
    EXPECT_EQ(bm_unload(plain, 0), -1);
    EXPECT_EQ(bm_free_pixel_data(plain, 0), -1);
    EXPECT_EQ(bm_free_pixel_data(plain, 1), 1);
    EXPECT_EQ(entry(plain).bm.data, nullptr);
    EXPECT_EQ(bm_unload(dynamic, 1), 1);
    // With the argument set, a static target can be released. A dynamic one cannot, even so, but
    // it can be unloaded.
    EXPECT_EQ(bm_release(cube, 1), 1);

    Rt_accept = false;
    EXPECT_EQ(bm_make_render_target(64, 64, BMP_FLAG_RENDER_TARGET_STATIC), -1);
}

TEST_F(Bmpman, SettingARenderTargetSwapsTheDrawingSize)
{
    gr_screen.gf_bm_make_render_target = fake_make_render_target;
    gr_screen.gf_bm_set_render_target = fake_set_render_target;
    Rt_accept = true;
    Rt_mipmaps = 0;
    const int target = bm_make_render_target(128, 64, BMP_FLAG_RENDER_TARGET_DYNAMIC);
    static ubyte pixels[4];
    const int not_target = bm_create(8, 2, 2, pixels, 0);

    // An ordinary bitmap is refused although its handle is valid.
    EXPECT_FALSE(bm_set_render_target(not_target, 0));
    recording_renderer::clear();
    // Setting a target puts its size into the screen record as the drawing size, keeps the old one
    // in save_max_w, and resets the clip region, which belonged to the old size.
    EXPECT_TRUE(bm_set_render_target(target, 2));
    EXPECT_EQ(gr_screen.max_w, 128);
    EXPECT_EQ(gr_screen.max_h, 64);
    EXPECT_EQ(gr_screen.rendering_to_texture, target % 4750);
    EXPECT_EQ(gr_screen.rendering_to_face, 2);
    EXPECT_EQ(gr_screen.save_max_w, 640);
    EXPECT_EQ(recording_renderer::count("gf_reset_clip"), 1);

    // A handle of -1 means the screen itself: the saved 640 x 480 comes back.
    EXPECT_TRUE(bm_set_render_target(-1, 0));
    EXPECT_EQ(gr_screen.max_w, 640);
    EXPECT_EQ(gr_screen.max_h, 480);
    EXPECT_EQ(gr_screen.rendering_to_texture, -1);

    Rt_accept = false;
    // When the renderer refuses, the screen record must still describe the screen, or later
    // drawing would use the size of a target that is not set.
    EXPECT_FALSE(bm_set_render_target(target, 0));
    EXPECT_EQ(gr_screen.rendering_to_texture, -1);
}

// ---------------------------------------------------------------------------
// Pixel formats

TEST_F(Bmpman, PackFunctionsAndComponentsFollowTheSelectedFormat)
{
    bm_select_screen_format();
    EXPECT_EQ(bm_pack_16(0, 255, 0, 0), 0x07E0);  // transparent: the green mask
    EXPECT_EQ(bm_pack_16(255, 255, 255, 255), 0xFFFF);
    // Alpha here is a yes or no: 1 counts as opaque, just as 255 does. Red becomes 255 / 8 = 31 in
    // the top five bits, which is 0xF800.
    EXPECT_EQ(bm_pack_16(255, 0, 0, 1), 0xF800);

    ubyte r = 1, g = 1, b = 1, a = 9;
    const ushort red = 0xF800;
    bm_get_components((const ubyte *)&red, &r, &g, &b, &a);
    // Unpacking multiplies the five bits by 8, so full red comes back as 31 * 8 = 248 and not 255.
    // Anything compared with unpacked colours has to allow for this loss.
    EXPECT_EQ(r, 248);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(a, 1);
    // Each output may be null, for callers that want only some of the parts.
    bm_get_components((const ubyte *)&red, nullptr, nullptr, nullptr, nullptr);

    bm_select_texture_format();
    EXPECT_EQ(bm_pack_16(0, 255, 0, 0), 0);
    // Any alpha other than 0 sets the single alpha bit: 0x8000 | 31 << 10 = 0xFC00.
    EXPECT_EQ(bm_pack_16(255, 0, 0, 200), 0xFC00);
    // 10, 20 and 30 become 1, 2 and 3 after division by 8, so the value is 0x8000 | 0x0400 |
    // 0x0040 | 3 = 0x8443.
    EXPECT_EQ(bm_pack_16(10, 20, 30, 255), bmtest::texture_pixel(10, 20, 30));
    const ushort half = 0x03E0;
    bm_get_components((const ubyte *)&half, &r, &g, &b, &a);
    EXPECT_EQ(g, 248);
    // The colour bits are full green, but the alpha bit is clear, so the pixel counts as
    // transparent.
    EXPECT_EQ(a, 0);

    bm_select_alpha_format();
    EXPECT_EQ(bm_pack_16(255, 255, 255, 1), 0xFFFF);
    EXPECT_EQ(bm_pack_16(17, 34, 51, 0), 0);
    // Each colour is divided by 17 to fit four bits: 17, 34 and 51 give 1, 2 and 3. Alpha is not
    // scaled; 1 already gives the full 0xF.
    EXPECT_EQ(bm_pack_16(17, 34, 51, 1), 0xF123);

    // A 32-bit screen splits 32-bit pixels.
    bm_select_screen_format();
    // The fields are changed after the format was selected, and the new values must count.
    // Together with the depth of 32 set below, they make the unpacking read four bytes in place of
    // two.
    Screen_pixel_format.red = {8, 16, 1, 0xFF0000};
    Screen_pixel_format.green = {8, 8, 1, 0xFF00};
    Screen_pixel_format.blue = {8, 0, 1, 0xFF};
    Screen_pixel_format.alpha = {8, 24, 1, (int)0xFF000000};
    gr_screen.bits_per_pixel = 32;
    const uint pixel = 0x80102030;
    bm_get_components((const ubyte *)&pixel, &r, &g, &b, &a);
    EXPECT_EQ(r, 0x10);
    EXPECT_EQ(g, 0x20);
    EXPECT_EQ(b, 0x30);
    EXPECT_EQ(a, 0x80);
}

TEST_F(Bmpman, EmptyRendererFormatsDoNotDivideByZero)
{
    // The empty renderer leaves the alpha-only format empty.
    Alpha_pixel_format = {};
    bm_select_alpha_format();
    // All scales are 0 in an empty format. Packing has to skip the division and give 0.
    EXPECT_EQ(bm_pack_16(255, 255, 255, 1), 0);
    // Leaves the usual format selected in place of the empty one.
    bm_select_screen_format();
}

// ---------------------------------------------------------------------------
// Animations in the table

TEST_F(Bmpman, AnimationFramesShareOneHandleNumber)
{
    bmtest::make_ani(tree, "data/effects/beacon.ani", 6, 4, {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}},
                     {"--fps", "12"});
    tree.start();
    static ubyte pixels[4];
    const int created = bm_create(8, 2, 2, pixels, 0);  // takes the next handle number
    ASSERT_GE(created, 0);

    int frames = 0, fps = 0;
    const int first = bm_load_animation("Beacon", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(first, 0);
    // Slot 0 with the handle number after that of the created bitmap.
    EXPECT_EQ(first, 0 + (created / 4750 + 1) * 4750);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(fps, 12);
    // The run has consecutive slots and one shared number, so handle + i is the handle of frame i.
    // Callers step through an animation this way.
    for (int i = 0; i < 3; i++) {
        const bitmap_entry &e = entry(first + i);
        EXPECT_EQ(e.handle, first + i);
        EXPECT_EQ(e.type, BM_TYPE_ANI);
        EXPECT_EQ(e.info.ani.first_frame, 0);
        EXPECT_EQ(e.info.ani.num_frames, 3);
        EXPECT_EQ(e.bm.w, 6);
        EXPECT_EQ(e.bm.true_bpp, 8);
        EXPECT_EQ(e.dir_type, CF_TYPE_ANY);
        info i_info = get_info(first + i);
        // A query on any frame leads back to the first frame and describes the whole animation.
        EXPECT_EQ(i_info.result, first);
        EXPECT_EQ(i_info.nframes, 3);
        EXPECT_EQ(i_info.fps, 12);
        // With 0 as the second argument all frames share the slot of the first; with 1 each frame
        // has its own.
        EXPECT_EQ(bm_get_cache_slot(first + i, 0), 0);
        EXPECT_EQ(bm_get_cache_slot(first + i, 1), i);
    }
    EXPECT_STREQ(entry(first).filename, "Beacon.ani");
    EXPECT_STREQ(entry(first + 2).filename, "Beacon.ani[2]");

    // Shared by name and path type.
    frames = fps = 0;
    EXPECT_EQ(bm_load_animation("beacon.ani", &frames, &fps, 0, CF_TYPE_ANY), first);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(fps, 12);
    EXPECT_EQ(entry(first).load_count, 2);
    // The path type is part of the match, so the same name under another type loads a second run,
    // and the reference count of the first stays at 2.
    EXPECT_NE(bm_load_animation("beacon", nullptr, nullptr, 0, CF_TYPE_EFFECTS), first);

    // Releasing any frame releases the whole run once the references are gone.
    EXPECT_EQ(bm_release(first), 0);
    EXPECT_EQ(bm_release(first), 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(entry(first + i).type, BM_TYPE_NONE);
    }
}

TEST_F(Bmpman, AnimationLockDecodesEveryFrame)
{
    // The parts are multiples of 8, so they pass into five bits without loss and can be compared
    // exactly. For instance (200, 16, 8) gives 0x8000 | 25 << 10 | 2 << 5 | 1 = 0xE441.
    const std::vector<bmtest::rgb> colours = {{200, 16, 8}, {8, 16, 200}, {96, 96, 96}};
    bmtest::make_ani(tree, "data/effects/lights.ani", 4, 2, colours);
    tree.start();
    const int first = bm_load_animation("lights", nullptr, nullptr, 0, CF_TYPE_ANY);
    ASSERT_GE(first, 0);

    // The middle frame is locked on purpose: locking any frame decodes the whole run, so frame 0
    // and frame 2 must have pixels as well.
    bitmap *bmp = bm_lock(first + 1, 16, BMP_TEX_OTHER);
    ASSERT_NE(bmp, nullptr);
    for (int f = 0; f < 3; f++) {
        const bitmap_entry &e = entry(first + f);
        ASSERT_NE(e.bm.data, nullptr) << f;
        EXPECT_EQ(e.bm.bpp, 16);
        EXPECT_EQ(e.used_flags, BMP_TEX_OTHER);
        // Left half the frame's colour, right half white.
        EXPECT_EQ(bmtest::pixel16(e.bm.data, 0), bmtest::texture_pixel(colours[f].r, colours[f].g, colours[f].b));
        EXPECT_EQ(bmtest::pixel16(e.bm.data, 3), bmtest::texture_pixel(255, 255, 255));
    }
    EXPECT_EQ(entry(first + 1).mem_taken, 4 * 2 * 2);
    bm_unlock(first + 1);

    // The decoding borrowed the animation and gave it back.
    for (const anim *a = first_anim; a; a = a->next) {
        EXPECT_STRCASENE(a->name, "lights.ani") << "the animation is still open";
    }

    // Unloading a later frame uses up its reference but frees nothing;
    // freeing the pixel data of frame 0 frees every frame.
    EXPECT_EQ(bm_unload(first + 2), 1);
    EXPECT_EQ(entry(first + 2).load_count, 0);
    EXPECT_NE(entry(first + 2).bm.data, nullptr);
    EXPECT_EQ(bm_free_pixel_data(first + 1), 1);
    // The call returned 1 and yet the pixels are still there. Only frame 0 may free the run, so a
    // result of 1 for a later frame does not mean its memory is gone.
    EXPECT_NE(entry(first + 1).bm.data, nullptr);
    EXPECT_EQ(bm_free_pixel_data(first), 1);
    for (int f = 0; f < 3; f++) {
        EXPECT_EQ(entry(first + f).bm.data, nullptr) << f;
    }
}

TEST_F(Bmpman, AnimationTransparentColourBecomesTheFormatsTransparentValue)
{
    // Pure green is the transparent colour of an animation. What it turns into depends on the
    // pixel format chosen when the frame is decoded.
    bmtest::make_ani(tree, "data/effects/glow.ani", 4, 2, {{0, 255, 0}});
    tree.start();
    const int first = bm_load_animation("glow", nullptr, nullptr, 0, CF_TYPE_ANY);

    // Screen format: pure green stands for transparent.
    bitmap *bmp = bm_lock(first, 16, 0);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmtest::pixel16(bmp->data, 0), 0x07E0);
    // Pixel 2 is the first of the white right half: all bits set in 5-6-5.
    EXPECT_EQ(bmtest::pixel16(bmp->data, 2), 0xFFFF);
    bm_unlock(first);

    // Texture format: transparent is 0, and the pass marks the frame.
    ASSERT_EQ(bm_free_pixel_data(first), 1);
    // The frame has to be decoded again for the new format, which is why its pixels were freed
    // just before. A texture flag selects the texture format, while the flags of 0 above meant the
    // screen format.
    bmp = bm_lock(first, 16, BMP_TEX_XPARENT);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmtest::pixel16(bmp->data, 0), 0);
    EXPECT_EQ(bmp->flags & BMP_FLAG_XPARENT_DONE, BMP_FLAG_XPARENT_DONE);
    bm_unlock(first);
}

TEST_F(Bmpman, LowMemoryModesThinAnimationsThatMayDropFrames)
{
    std::vector<bmtest::rgb> colours;
    for (int f = 0; f < 15; f++) {
        // Every frame gets its own colour, again in multiples of 8, so a wrongly chosen frame
        // shows in the 16-bit pixels. The last frame, f = 14, is (232, 88, 40).
        colours.push_back({8 + f * 16, 200 - f * 8, 40});
    }
    bmtest::make_ani(tree, "data/effects/spin.ani", 8, 4, colours, {"--fps", "30"});
    tree.start();

    bm_set_low_mem(BM_LOW_MEM_HALF);
    int frames = 0, fps = 0;
    const int half = bm_load_animation("spin", &frames, &fps, 1, CF_TYPE_ANY);
    ASSERT_GE(half, 0);
    // Of the frames 0 to 14 the even ones stay, which makes 8. The rate is halved with them, 30 to
    // 15, so the animation lasts about as long as before. Width and height are halved too.
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(fps, 15);
    EXPECT_EQ(entry(half).bm.w, 4);
    EXPECT_EQ(entry(half).bm.h, 2);

    ASSERT_NE(bm_lock(half, 16, BMP_TEX_OTHER), nullptr);
    for (int f = 0; f < 8; f++) {
        const bitmap_entry &e = entry(half + f);
        ASSERT_NE(e.bm.data, nullptr);
        // Frames 0, 2, 4 ... scaled to half size: left two columns in the
        // frame's colour, right two white.
        const bmtest::rgb &c = colours[2 * f];
        // A row is 4 pixels wide, so y * 4 + 1 and y * 4 + 2 lie on either side of the colour
        // edge. Both being exact shows that the scaling does not blend across it.
        for (int y = 0; y < 2; y++) {
            EXPECT_EQ(bmtest::pixel16(e.bm.data, y * 4 + 1), bmtest::texture_pixel(c.r, c.g, c.b)) << f;
            EXPECT_EQ(bmtest::pixel16(e.bm.data, y * 4 + 2), bmtest::texture_pixel(255, 255, 255)) << f;
        }
    }
    bm_unlock(half);
    // The run must be gone before the next load. Name and path type would match, and the thinned
    // frames would be shared in place of a full load.
    ASSERT_EQ(bm_release(half), 1);

    // Without permission to drop frames the file loads whole.
    EXPECT_GE(bm_load_animation("spin", &frames, &fps, 0, CF_TYPE_ANY), 0);
    EXPECT_EQ(frames, 15);
    EXPECT_EQ(fps, 30);

    bm_set_low_mem(BM_LOW_MEM_FIRST_ONLY);
    // The full run is still loaded under CF_TYPE_ANY. Asking under another path type avoids
    // sharing it, so the file is read again in the new mode.
    EXPECT_GE(bm_load_animation("spin", &frames, &fps, 1, CF_TYPE_EFFECTS), 0);
    EXPECT_EQ(frames, 1);
}

TEST_F(Bmpman, AnimationWithoutRoomForItsRunFails)
{
    bmtest::make_ani(tree, "data/effects/run.ani", 4, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    tree.start();
    static ubyte pixels[4];
    // Every second slot taken: no three free slots in a row.
    for (int s = 0; s < BM_MAX_BITMAPS; s++) {
        ASSERT_GE(bm_create(8, 2, 2, pixels, 0), 0);
    }
    for (int s = 0; s < BM_MAX_BITMAPS; s += 2) {
        // The handle is read from the slot itself. Only even slots are freed, so every free slot
        // has a taken neighbour although half the table is empty.
        ASSERT_EQ(bm_release(bm_bitmaps[s].handle), 1);
    }
    EXPECT_EQ(bm_load_animation("run", nullptr, nullptr, 0, CF_TYPE_ANY), -1);
    // Slots 0, 1 and 2 are now free in a row, which is enough for three frames; slot 3 extends the
    // gap to slot 4.
    ASSERT_EQ(bm_release(bm_bitmaps[1].handle), 1);
    ASSERT_EQ(bm_release(bm_bitmaps[3].handle), 1);
    const int first = bm_load_animation("run", nullptr, nullptr, 0, CF_TYPE_ANY);
    EXPECT_EQ(first % 4750, 0);
}

// ---------------------------------------------------------------------------
// Page-in

TEST_F(Bmpman, PageInMarksAndTheirUsageFlags)
{
    image("plain.dds", 8, 8, 32, BM_TYPE_DDS);
    image("dxt1.dds", 8, 8, 24, BM_TYPE_DXT1);
    image("dxt3.dds", 8, 8, 32, BM_TYPE_DXT3);
    image("dxt5.dds", 8, 8, 32, BM_TYPE_DXT5);
    image("cube.dds", 8, 8, 32, BM_TYPE_CUBEMAP_DXT3);
    tree.start();
    // The loads fill slots 0 to 4 in this order. The last check of this test depends on dxt3 and
    // dxt5 being neighbours.
    const int plain = bm_load("plain"), dxt1 = bm_load("dxt1"), dxt3 = bm_load("dxt3"), dxt5 = bm_load("dxt5"),
              cube = bm_load("cube");

    bm_page_in_start();
    EXPECT_EQ(bm_page_in_active(), 1);
    bm_page_in_texture(plain);
    bm_page_in_texture(dxt1);
    bm_page_in_texture(dxt3);
    bm_page_in_texture(dxt5);
    bm_page_in_texture(cube);
    EXPECT_EQ(entry(plain).used_flags, BMP_TEX_OTHER);
    EXPECT_EQ(entry(dxt1).used_flags, BMP_TEX_DXT1);
    EXPECT_EQ(entry(dxt3).used_flags, BMP_TEX_DXT3);
    EXPECT_EQ(entry(dxt5).used_flags, BMP_TEX_DXT5);
    EXPECT_EQ(entry(cube).used_flags, BMP_TEX_CUBEMAP);
    EXPECT_EQ(entry(plain).preloaded, BM_PRELOAD_TEXTURE);

    bm_page_in_transparent_texture(plain);
    // A later mark replaces the kind of the earlier one, and the usage flags follow it, but the
    // count goes on: plain ends at 2.
    EXPECT_EQ(entry(plain).preloaded, BM_PRELOAD_XPARENT);
    EXPECT_EQ(entry(plain).used_flags, BMP_TEX_XPARENT);
    bm_page_in_transparent_texture(dxt1);
    // Compressed data keeps its own flag when marked transparent, unlike the uncompressed image
    // above. Only the alpha-only mark replaces it, as dxt5 shows below.
    EXPECT_EQ(entry(dxt1).used_flags, BMP_TEX_DXT1);
    bm_page_in_alpha_bitmap(dxt5);
    EXPECT_EQ(entry(dxt5).preloaded, BM_PRELOAD_ALPHA);
    EXPECT_EQ(entry(dxt5).used_flags, BMP_AABITMAP);
    EXPECT_EQ(entry(plain).preload_count, 2);

    // Nothing for a negative handle or count, nothing past the table's end.
    bm_page_in_texture(-1, 3);
    bm_page_in_texture(cube, 0);
    EXPECT_EQ(entry(cube).preload_count, 1);
    bm_page_in_texture(4749 + 4750, 5);
    // Handle 9499 is slot 4749, the last one. Five frames are asked for but the loop ends with the
    // table, after marking one slot. That slot is free, so marking does not ask for a loaded
    // bitmap.
    EXPECT_EQ(bm_bitmaps[4749].preload_count, 1);

    // Two slots from one handle.
    bm_page_in_alpha_bitmap(dxt3, 2);
    // The count of 2 runs from dxt3 in slot 2 on to dxt5 in slot 3. That is the third mark for
    // dxt5, after the texture and the alpha one.
    EXPECT_EQ(entry(dxt5).preload_count, 3);
}

TEST_F(Bmpman, PageInStopLoadsWhatIsMarkedAndFreesTheRest)
{
    image("kept.pcx", 8, 4, 8);
    image("dropped.pcx", 8, 4, 8);
    image("cached.pcx", 8, 4, 8);
    tree.start();
    const int kept = bm_load("kept"), dropped = bm_load("dropped");
    // Loading reads only the header; the lock brings in the pixels whose freeing is checked below.
    ASSERT_NE(bm_lock(dropped, 16, 0), nullptr);
    bm_unlock(dropped);
    ASSERT_NE(entry(dropped).bm.data, nullptr);
    ushort user_pixels[4] = {0};
    const int user = bm_create(16, 2, 2, user_pixels, 0);
    ASSERT_NE(bm_lock(user, 16, 0), nullptr);
    bm_unlock(user);

    recording_renderer::clear();
    bm_page_in_start();
    EXPECT_EQ(recording_renderer::count("gf_bm_page_in_start"), 1);
    EXPECT_EQ(entry(dropped).bm.data, nullptr);  // not cached: freed at the start
    EXPECT_EQ(entry(user).bm.data, user_pixels);  // created bitmaps keep theirs

    // The pixels come back after the start but without a mark, so it is the stop that has to free
    // them.
    ASSERT_NE(bm_lock(dropped, 16, 0), nullptr);
    bm_unlock(dropped);
    bm_page_in_alpha_bitmap(kept);
    bm_page_in_stop();
    EXPECT_EQ(bm_page_in_active(), 0);

    // The empty renderer refuses to preload: the marked image was locked
    // instead, alpha-only at 8 bits, and unlocked again.
    EXPECT_EQ(recording_renderer::count("gf_preload_texture"), 1);
    ASSERT_NE(entry(kept).bm.data, nullptr);
    // The kind of mark decides how the stop locks the image, so an alpha mark gives 8 bits.
    EXPECT_EQ(entry(kept).bm.bpp, 8);
    EXPECT_EQ(entry(kept).lock_count, 0);
    // What was not marked lost its data.
    EXPECT_EQ(entry(dropped).bm.data, nullptr);

    // With cached bitmaps the start keeps the data.
    Cmdline_cache_bitmaps = 1;
    bm_page_in_start();
    EXPECT_NE(entry(kept).bm.data, nullptr);
    // The start clears the marks of the last round even when it keeps the pixels.
    EXPECT_EQ(entry(kept).preloaded, BM_PRELOAD_NONE);
    bm_page_in_stop();
    // Nothing was marked in this round, so the stop frees the image; the cache option spares
    // pixels only at the start.
    EXPECT_EQ(entry(kept).bm.data, nullptr);
}

TEST_F(Bmpman, UnloadAllIgnoresReferencesButNotLocks)
{
    image("a.pcx", 4, 4, 8);
    image("b.pcx", 4, 4, 8);
    tree.start();
    const int a = bm_load("a"), b = bm_load("b");
    // A second reference, which must not hold the pixels back when everything is unloaded.
    bm_load("a");
    ASSERT_NE(bm_lock(a, 16, 0), nullptr);
    bm_unlock(a);
    ASSERT_NE(bm_lock(b, 16, 0), nullptr);
    bm_unload_all();
    EXPECT_EQ(entry(a).bm.data, nullptr);
    EXPECT_NE(entry(b).bm.data, nullptr);  // locked
    // Only pixels are dropped. The slot and its handle stay valid, so a later lock can read the
    // image again.
    EXPECT_EQ(get_info(a).result, a);
    bm_unlock(b);
}

// ---------------------------------------------------------------------------
// Console

namespace {

// Joins the console rows up to and including the current one, so a test can look for a phrase
// without knowing its row. Clear the text first, or output of earlier commands is found as well.
std::string console_screen()
{
    std::string out;
    for (int r = 0; r <= Console_text_row; r++) {
        out += Console_text[r];
        out += "\n";
    }
    return out;
}

}  // namespace

TEST_F(Bmpman, ConsoleCommandSetsAndReportsTheRamLimit)
{
    console_text_clear();
    EXPECT_EQ(console_run_line("status bmpman"), CONSOLE_RUN_DONE);
    EXPECT_NE(console_screen().find("Total RAM usage: 0 bytes"), std::string::npos);
    EXPECT_NE(console_screen().find("No RAM limit"), std::string::npos);

    EXPECT_EQ(console_run_line("bmpman ram 2"), CONSOLE_RUN_DONE);
    // The command takes megabytes and the limit is kept in bytes: 2 gives 2097152.
    EXPECT_EQ(Bm_max_ram, 2 * 1024 * 1024);
    console_text_clear();
    console_run_line("status bmpman");
    EXPECT_NE(console_screen().find("Max RAM allowed: 2.0 MB"), std::string::npos) << console_screen();

    console_text_clear();
    console_run_line("bmpman frobnicate");
    EXPECT_NE(console_screen().find("Usage: BmpMan keyword"), std::string::npos);
    EXPECT_NE(console_screen().find("BmpMan flush    Unloads all bitmaps."), std::string::npos);

    ushort pixels[4] = {0};
    const int handle = bm_create(16, 2, 2, pixels, 0);
    ASSERT_NE(bm_lock(handle, 16, 0), nullptr);
    bm_unlock(handle);
    console_text_clear();
    console_run_line("bmpman flush");
    // The bitmap is loaded, yet the total is 0: pixels that belong to the caller do not count
    // towards the manager's memory. The flush still makes the slot forget them.
    EXPECT_NE(console_screen().find("Total RAM usage before flush: 0 bytes"), std::string::npos);
    EXPECT_NE(console_screen().find("Total RAM after flush: 0 bytes"), std::string::npos);
    EXPECT_EQ(entry(handle).bm.data, nullptr);
    // TearDown does not restore the limit, so it is cleared here for the tests that follow.
    Bm_max_ram = 0;
}

// ---------------------------------------------------------------------------
// ".eff" animations

namespace {

// Frame files name_0000.ext ... with test headers; frames listed in skip are
// left out.
void eff_frames(GameTree &tree, const std::string &name, const std::string &ext, int count,
                const std::vector<int> &skip = {})
{
    // The number has four digits with leading zeros, so frame 3 of "boom" is boom_0003.dds. The
    // header gives a size of 0, which leaves the memory of 16 * 16 * 4 = 1024 bytes for the
    // manager to work out.
    for (int i = 0; i < count; i++) {
        if (std::find(skip.begin(), skip.end(), i) != skip.end()) {
            continue;
        }
        char frame[64];
        snprintf(frame, sizeof(frame), "data/effects/%s_%.4d.%s", name.c_str(), i, ext.c_str());
        tree.write(frame, bmtest::header_text(16, 16, 32, BM_TYPE_DXT5, 1, 0));
    }
}

}  // namespace

TEST_F(Bmpman, EffDescriptorNamesItsFrameFiles)
{
    // The descriptor is written by the tool and not through tree.write, so its folder is made here
    // first.
    std::filesystem::create_directories(tree.file("data/effects"));
    bmtest::run_tool("anigen", {"--eff", tree.file("data/effects/boom.eff"), "--type", "dds", "--frames", "6"});
    eff_frames(tree, "boom", "dds", 6);
    tree.start();

    int frames = 0, fps = 0;
    ubyte type = 0;
    // Reads the descriptor alone: no slot is taken and no frame file is needed for this call.
    EXPECT_EQ(bm_read_eff("boom.eff", CF_TYPE_ANY, &frames, &fps, &type), 0);
    EXPECT_EQ(frames, 6);
    EXPECT_EQ(fps, 30);  // no "$FPS:"
    EXPECT_EQ(type, BM_TYPE_DDS);

    bmtest::header_calls().clear();
    const int first = bm_load_animation("boom", &frames, &fps, 1, CF_TYPE_ANY);
    ASSERT_GE(first, 0);
    EXPECT_EQ(frames, 6);  // ".eff" frames are never dropped
    EXPECT_EQ(fps, 30);
    // One header is read for each frame, in order. The manager passes the frame's name without
    // extension and no open file, so the reader finds the file from the kind.
    ASSERT_EQ(bmtest::header_calls().size(), 6u);
    for (int i = 0; i < 6; i++) {
        char eff_name[16];
        snprintf(eff_name, sizeof(eff_name), "boom_%.4d", i);
        const bitmap_entry &e = entry(first + i);
        EXPECT_EQ(e.type, BM_TYPE_EFF);
        EXPECT_EQ(e.info.ani.eff_type, BM_TYPE_DDS);
        EXPECT_STREQ(e.info.ani.eff_filename, eff_name);
        EXPECT_EQ(e.c_type, BM_TYPE_DXT5);
        EXPECT_EQ(e.bm.true_bpp, 32);
        EXPECT_EQ(e.mem_taken, 16 * 16 * 4);
        EXPECT_EQ(bmtest::header_calls()[i].name, eff_name);
        EXPECT_EQ(bmtest::header_calls()[i].kind, BM_TYPE_DDS);
        EXPECT_FALSE(bmtest::header_calls()[i].had_file);
    }
    EXPECT_STREQ(entry(first).filename, "boom.eff");
    EXPECT_STREQ(entry(first + 3).filename, "boom.eff[3]");
}

TEST_F(Bmpman, EffIsTriedBeforeAni)
{
    // The two files differ in their number of frames, 2 against 1, so the count shows which was
    // loaded.
    tree.write("data/effects/twin.eff", "$Type: pcx\n$Frames: 2\n$FPS: 12\n");
    eff_frames(tree, "twin", "pcx", 2);
    bmtest::make_ani(tree, "data/effects/twin.ani", 4, 2, {{1, 2, 3}});
    tree.start();
    int frames = 0, fps = 0;
    const int first = bm_load_animation("twin", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(first, 0);
    EXPECT_EQ(entry(first).type, BM_TYPE_EFF);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(fps, 12);
    EXPECT_EQ(entry(first).info.ani.eff_type, BM_TYPE_PCX);
}

TEST_F(Bmpman, InvalidEffDescriptors)
{
    // A descriptor needs a known type and a frame count above 0; 300 is already too many. The
    // types tga and jpg pass only with the option set, and case does not matter, as "TGA" shows.
    const struct {
        const char *name;
        const char *text;
        int jpgtga;
        int result;
    } cases[] = {
        {"none", "$Type: dds\n$Frames: 0\n", 0, -1},
        {"minus", "$Type: dds\n$Frames: -2\n", 0, -1},
        {"many", "$Type: dds\n$Frames: 300\n", 0, -1},
        {"gif", "$Type: gif\n$Frames: 2\n", 0, -1},
        {"tga", "$Type: tga\n$Frames: 2\n", 0, -1},
        {"tgaok", "$Type: TGA\n$Frames: 2\n", 1, 0},
        {"jpg", "$Type: jpg\n$Frames: 2\n", 0, -1},
        {"jpgok", "$Type: jpg\n$Frames: 2\n$FPS: 8\n", 1, 0},
        {"long", "$Type: ddsddsdds\n$Frames: 2\n", 0, -1},
        {"empty", "", 0, -1},
    };
    for (const auto &c : cases) {
        tree.write(std::string("data/effects/") + c.name + ".eff", c.text);
    }
    tree.start();
    for (const auto &c : cases) {
        Cmdline_jpgtga = c.jpgtga;
        int frames = -5, fps = -5;
        ubyte type = 99;
        EXPECT_EQ(bm_read_eff((std::string(c.name) + ".eff").c_str(), CF_TYPE_ANY, &frames, &fps, &type), c.result)
            << c.name;
        if (c.result == 0) {
            EXPECT_EQ(frames, 2);
        } else {
            // The load must refuse what the descriptor reader refuses. The accepted cases are not
            // loaded, since no frame files were written for them.
            EXPECT_EQ(bm_load_animation(c.name, nullptr, nullptr, 0, CF_TYPE_ANY), -1) << c.name;
        }
    }
    // A missing file is reported by the result alone, and all outputs may be null.
    EXPECT_EQ(bm_read_eff("missing.eff", CF_TYPE_ANY, nullptr, nullptr, nullptr), -1);
}

TEST_F(Bmpman, EffLoadsTheFramesUpToTheFirstMissingOne)
{
    tree.write("data/effects/gap.eff", "$Type: dds\n$Frames: 10\n");
    // Frame 5 is missing, so frames 0 to 4 load and 6 to 9 are never used, although their files
    // exist.
    eff_frames(tree, "gap", "dds", 10, {5});
    tree.write("data/effects/hole.eff", "$Type: dds\n$Frames: 3\n");
    eff_frames(tree, "hole", "dds", 3, {0});
    tree.start();

    int frames = 0;
    const int first = bm_load_animation("gap", &frames, nullptr, 0, CF_TYPE_ANY);
    ASSERT_GE(first, 0);
    EXPECT_EQ(frames, 5);
    for (int i = 0; i < 5; i++) {
        // The shortened count has to reach every frame, as any of them can be asked about the
        // animation.
        EXPECT_EQ(entry(first + i).info.ani.num_frames, 5) << i;
        EXPECT_EQ(get_info(first + i).nframes, 5);
    }
    // The slot after the last good frame must be free, not left over from the ten frames the
    // descriptor promised.
    EXPECT_EQ(bm_bitmaps[5].type, BM_TYPE_NONE);

    // Without frame 0 there is nothing to show, so the load fails, sets the count to zero and
    // takes no slot.
    EXPECT_EQ(bm_load_animation("hole", &frames, nullptr, 0, CF_TYPE_ANY), -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(bm_bitmaps[5].type, BM_TYPE_NONE);
    EXPECT_EQ(bm_bitmaps[6].type, BM_TYPE_NONE);
    // The descriptor file was closed again each time.
    for (int i = 0; i < 2 * MAX_CFILE_BLOCKS; i++) {
        ASSERT_EQ(bm_load_animation("hole", nullptr, nullptr, 0, CF_TYPE_ANY), -1);
    }
}

TEST_F(Bmpman, EffReadDuringAnotherParseLeavesItIntact)
{
    tree.write("data/effects/inner.eff", "$Type: pcx\n$Frames: 4\n");
    tree.start();
    char outer[] = "$Name: first\n$Name: second\n";
    read_file_text_from_string(outer);
    reset_parse();
    char word[32];
    required_string("$Name:");
    stuff_string(word, STUFF_NAME, sizeof(word));
    EXPECT_STREQ(word, "first");

    int frames = 0;
    // The descriptor goes through the same parser as the outer text. Its text and position must be
    // put back afterwards, or the next required_string would search the wrong text and not find
    // the second name.
    EXPECT_EQ(bm_read_eff("inner.eff", CF_TYPE_ANY, &frames, nullptr, nullptr), 0);
    EXPECT_EQ(frames, 4);

    required_string("$Name:");
    stuff_string(word, STUFF_NAME, sizeof(word));
    EXPECT_STREQ(word, "second");
}

TEST_F(Bmpman, FragmentationMapClearsDrawsAndFlips)
{
    // The map stays up until a key is pressed; the keyboard is up once per
    // process in the game, and whatever ran before may have left it up.
    key_init();
    // The queue is emptied and one key put in before the command runs. The command waits for a
    // key, and with none queued nobody would press one and the test would hang.
    key_flush();
    key_record_event(KEY_ESC, 1, 0);
    recording_renderer::clear();
    EXPECT_EQ(console_run_line("bm_frag"), CONSOLE_RUN_DONE);
    EXPECT_FALSE(key_pending()) << "the key that closes the map was taken";
    EXPECT_EQ(recording_renderer::count("gf_clear"), 1);
    EXPECT_EQ(recording_renderer::count("gf_flip"), 1);
    EXPECT_STREQ(console_command_find("bm_frag")->help, "Shows BmpMan fragmentation");
    EXPECT_STREQ(console_command_find("bmpman")->help, "Shows/changes bitmap caching parameters and usage");
}
