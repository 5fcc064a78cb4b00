// ".ani" animations: loading and sharing, the memory, mapped and streamed
// forms, the header checks, and the frame sequences of every playing mode.
// Frames are made by ImageMagick in one colour each, so the frame an
// instance shows can be read back from its frame buffer.
#include "bmpman/bm_test_util.h"

#include "anim/animplay.h"
#include "anim/animplay_internal.h"
#include "cmdline/cmdline.h"
#include "math/vecmat.h"
#include "render/3d.h"

#include <filesystem>

using bmtest::GameTree;
using bmtest::rgb;

namespace {

// Writes small animation files whose frames are single flat colours, loads them and compares the
// frames that appear with an expected list. The position of a colour in this table is the frame's
// number: make() takes the first colours for a file and shown() turns a pixel back into that
// number, so the colours must stay distinct after conversion to the 16-bit texture format. Files
// are written before the game tree is started and loaded after it. The player keeps its
// animations, instances and pause flags in globals, so the fixture resets them around each test.
// Damaged files are made by patching bytes of a good one at fixed header offsets.
const std::vector<rgb> FRAME_COLOURS = {{200, 16, 8},   {8, 16, 200},  {96, 96, 96},  {240, 160, 32},
                                        {32, 240, 160}, {160, 32, 240}, {64, 128, 32}, {128, 32, 64},
                                        {16, 96, 176},  {176, 96, 16}};

// Holds the file tree of one test and the helpers that make, start and step animations. Tests
// change fields such as fps directly on the loaded record, which is shared by the instances
// playing it.
class Anim : public ::testing::Test {
protected:
    void SetUp() override
    {
        bmtest::install_renderer();
        anim_init();
        // A test that failed halfway can leave these globals set, so they are cleared here and not
        // trusted to the test that set them.
        anim_all_paused = 0;
        anim_skip_frametime = 0;
    }
    void TearDown() override
    {
        // Instances go first, because an animation that still has playing instances is not freed.
        anim_release_all_instances(0);
        while (first_anim) {
            anim *ptr = first_anim;
            // The counts are forced so that one call is enough. A test may leave an animation
            // loaded twice, and with ref_count 2 anim_free would return -1, first_anim would stay
            // the same and the loop would take a further round for each reference.
            ptr->ref_count = 1;
            ptr->instance_count = 0;
            anim_free(ptr);
        }
        bm_close();
        // A test's low-memory mode would thin the next one's animations.
        bm_set_low_mem(BM_LOW_MEM_NORMAL);
        // Puts the screen description back to its empty state, so drawing settings of one test do
        // not reach the next.
        gr_screen = screen_info();
    }

    // An animation of n frames in the first n colours.
    void make(const std::string &name, int n, const std::vector<std::string> &options = {})
    {
        // n must be from 1 to 10, the number of colours in the table; a larger n would read past
        // its end.
        std::vector<rgb> colours(FRAME_COLOURS.begin(), FRAME_COLOURS.begin() + n);
        bmtest::make_ani(tree, "data/effects/" + name + ".ani", 4, 2, colours, options);
    }

    // The frame whose colour the instance's buffer shows, -1 for none.
    static int shown(const anim_instance *inst)
    {
        // One pixel is enough because a frame has a single colour. The table colour is converted
        // the same way as the pixel before comparing, since the 16-bit format does not keep all
        // the bits of an 8-bit channel.
        const uint16_t pixel = bmtest::pixel16(inst->frame, 0);
        for (size_t i = 0; i < FRAME_COLOURS.size(); i++) {
            const rgb &c = FRAME_COLOURS[i];
            if (pixel == bmtest::texture_pixel(c.r, c.g, c.b)) {
                return (int)i;
            }
        }
        return -1;
    }

    // Renders the instance count times at dt seconds and lists the frames
    // shown; -1 marks a call that ended the instance.
    static std::vector<int> play(anim_instance *inst, int count, float dt)
    {
        std::vector<int> frames;
        // The list can be shorter than count, because the loop stops once the instance is gone:
        // asking for 2 renders of a damaged animation gives just {-1}.
        for (int i = 0; i < count && anim_playing(inst); i++) {
            const int result = anim_show_next_frame(inst, dt);
            frames.push_back(result == 0 ? shown(inst) : -1);
            // anim_show_next_frame reports the end by its result, and the release is left to the
            // caller, so it is done here.
            if (result != 0) {
                anim_release_instance(inst);
            }
        }
        return frames;
    }

    anim_instance *start(anim *ptr, int looped = 0, int ping_pong = 0, int start_at = 0)
    {
        // Plays at screen position 10, 20 and gives null when no instance is free. The caller sets
        // the animation's rate before stepping.
        anim_play_struct aps;
        anim_play_init(&aps, ptr, 10, 20);
        aps.looped = looped;
        aps.ping_pong = ping_pong;
        aps.start_at = start_at;
        return anim_play(&aps);
    }

    GameTree tree;
};

std::vector<uint8_t> read_bytes(const std::string &path)
{
    std::string s = testutil::read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    testutil::write_file(path, std::string(bytes.begin(), bytes.end()));
}

void put16(std::vector<uint8_t> &b, size_t at, int value)
{
    // Low byte first, as the file stores it. A negative value keeps its two's complement form: -5
    // becomes FB FF.
    b[at] = (uint8_t)value;
    b[at + 1] = (uint8_t)(value >> 8);
}

void put32(std::vector<uint8_t> &b, size_t at, int64_t value)
{
    // Low byte first over four bytes, so 0x7FFFFFF0 is written as F0 FF FF 7F. The wide parameter
    // lets a 64-bit data size be passed without a cast.
    for (int i = 0; i < 4; i++) {
        b[at + i] = (uint8_t)(value >> (8 * i));
    }
}

// Offsets in a version-2 new-header file.
const size_t ANI_FPS = 4, ANI_WIDTH = 9, ANI_HEIGHT = 11, ANI_FRAMES = 13, ANI_KEY_COUNT = 784, ANI_KEYS = 786;

}  // namespace

// ---------------------------------------------------------------------------
// Loading

TEST_F(Anim, LoadSharesByNameAndCountsReferences)
{
    make("door", 3, {"--fps", "15", "--transparent", "255,0,255"});
    tree.start();

    anim *a = anim_load("door");
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, "door.ani");
    EXPECT_EQ(a->width, 4);
    EXPECT_EQ(a->height, 2);
    EXPECT_EQ(a->total_frames, 3);
    EXPECT_EQ(a->fps, 15);
    // The playing time follows from the frame count and the rate: 3 frames / 15 per second = 0.2
    // s.
    EXPECT_FLOAT_EQ(a->time, 0.2f);
    EXPECT_EQ(a->version, 2);
    EXPECT_EQ(a->xparent_r, 255);
    EXPECT_EQ(a->xparent_g, 0);
    EXPECT_EQ(a->xparent_b, 255);
    // A loose file is mapped: the frames stay in the file.
    EXPECT_EQ(a->flags & (ANF_MEM_MAPPED | ANF_STREAMED), ANF_MEM_MAPPED);
    // For a mapped file the packed frames start at this offset, after the header, so it cannot be
    // zero.
    EXPECT_GT(a->file_offset, 0);
    EXPECT_NE(a->data, nullptr);
    for (int i = 0; i < 256; i++) {
        ASSERT_EQ(a->palette_translation[i], i);
    }

    // The lookup ignores case and accepts the name with or without its extension, so this gives
    // the same record with a second reference.
    anim *b = anim_load("DOOR.ANI");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->ref_count, 2);
    // The first call drops one of two references and gives -1, the second drops the last one,
    // frees the record and gives 0. After that the address is no longer in the list, which is
    // reported as -2.
    EXPECT_EQ(anim_free(a), -1);
    EXPECT_EQ(anim_free(a), 0);
    EXPECT_EQ(first_anim, nullptr);
    EXPECT_EQ(anim_free(a), -2);

    EXPECT_EQ(anim_load("missing"), nullptr);
    EXPECT_EQ(anim_load(nullptr), nullptr);
}

TEST_F(Anim, AnAnimationWithPlayingInstancesIsNotFreed)
{
    make("busy", 2);
    tree.start();
    anim *a = anim_load("busy");
    anim_instance *inst = start(a);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(a->instance_count, 1);
    // There is one reference, so it is the playing instance that makes this call refuse.
    EXPECT_EQ(anim_free(a), -1);
    anim_stop(inst);
    EXPECT_EQ(a->instance_count, 0);
    EXPECT_EQ(anim_free(a), 0);
}

TEST_F(Anim, OldAndVersionOneHeaders)
{
    make("old", 2, {"--header", "old"});
    make("v1", 2, {"--version", "1", "--fps", "20", "--transparent", "255,0,255"});
    tree.start();

    anim *old = anim_load("old");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->version, 0);
    EXPECT_EQ(old->fps, 30);
    EXPECT_EQ(old->width, 4);
    EXPECT_EQ(old->xparent_g, 255);

    anim *v1 = anim_load("v1");
    ASSERT_NE(v1, nullptr);
    EXPECT_EQ(v1->version, 1);
    EXPECT_EQ(v1->fps, 20);
    EXPECT_EQ(v1->width, 4);
    EXPECT_EQ(v1->height, 2);
    // No colour bytes in version 1: pure green stays transparent.
    EXPECT_EQ(v1->xparent_r, 0);
    EXPECT_EQ(v1->xparent_g, 255);
    EXPECT_EQ(v1->xparent_b, 0);

    // Both play their frames.
    anim_instance *inst = start(old);
    // One step as long as a frame at the animation's own rate shows the first picture: 1/30 s for
    // the old header, 1/20 s for version 1.
    EXPECT_EQ(play(inst, 1, 1.0f / 30)[0], 0);
    anim_instance *inst1 = start(v1);
    EXPECT_EQ(play(inst1, 1, 1.0f / 20)[0], 0);
}

TEST_F(Anim, KeyFrameTableAndItsFlag)
{
    make("keys", 5, {"--keyframes", "all", "--method", "3"});
    make("some", 5, {"--keyframes", "2"});
    tree.start();
    anim *keys = anim_load("keys");
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->num_keys, 5);
    EXPECT_TRUE(keys->flags & ANF_ALL_KEYFRAMES);
    for (int i = 0; i < 5; i++) {
        // The table numbers frames from 1, while the player's frame numbers start at 0.
        EXPECT_EQ(keys->keys[i].frame_num, i + 1);
    }
    // Key offsets count from the start of the packed frames, so the first frame's is 0.
    EXPECT_EQ(keys->keys[0].offset, 0);

    anim *some = anim_load("some");
    ASSERT_NE(some, nullptr);
    // The flag needs a key for every frame; a table that covers some of the five must leave it
    // clear.
    EXPECT_GT(some->num_keys, 0);
    EXPECT_LT(some->num_keys, 5);
    EXPECT_FALSE(some->flags & ANF_ALL_KEYFRAMES);
}

TEST_F(Anim, AFileInsideAPackIsReadIntoMemory)
{
    // The animation is built in a scratch folder and reaches the tree inside the pack alone, so
    // the load cannot find a loose copy and map it.
    const std::string stage = tree.scratch("stage");
    bmtest::make_ani_file(tree, stage + "/data/effects/packed.ani", 4, 2,
                          std::vector<rgb>(FRAME_COLOURS.begin(), FRAME_COLOURS.begin() + 3));
    // No loose file has been made in this tree, so the data folder must be created before the pack
    // tool writes into it.
    std::filesystem::create_directories(tree.file("data"));
    bmtest::run_tool("bpwriter", {"-t", "1000", stage, tree.file("data/anims.bp")});
    tree.start();

    anim *a = anim_load("packed");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags & (ANF_MEM_MAPPED | ANF_STREAMED), 0);
    // With the frames held in memory there is no position in a file, which is marked by -1.
    EXPECT_EQ(a->file_offset, -1);
    ASSERT_NE(a->data, nullptr);
    anim_instance *inst = start(a);
    // Three frames stop at frame 2: the call that reaches it shows frame 1 again, so the list ends
    // in 1, 1.
    EXPECT_EQ(play(inst, 3, 1.0f / 30), (std::vector<int>{0, 1, 1}));

    // Streamed from the pack through the window.
    EXPECT_EQ(anim_free(a), -1);  // still playing
    anim_stop(inst);
    // The record must be gone before the next load, because a load by the same name would share
    // the one in memory and never stream.
    EXPECT_EQ(anim_free(a), 0);
    anim *s = anim_load("packed", 1);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->flags & ANF_STREAMED);
    anim_instance *streamed = start(s);
    EXPECT_TRUE(anim_instance_is_streamed(streamed));
    EXPECT_EQ(play(streamed, 3, 1.0f / 30), (std::vector<int>{0, 1, 1}));
}

TEST_F(Anim, StreamedFramesMatchTheMappedOnesAcrossWindowRefills)
{
    std::filesystem::create_directories(tree.file("data/effects"));
    bmtest::run_tool("anigen", {"-o", tree.file("data/effects/noise.ani"), "--pattern", "noise", "--size", "64x64",
                                "--frames", "12", "--method", "1,0"});
    tree.start();

    anim *mapped = anim_load("noise");
    ASSERT_NE(mapped, nullptr);
    // The packed data has to be larger than three windows, or the streamed run could finish
    // without refilling and the test would prove little.
    ASSERT_GT(mapped->data_size, 3 * ANI_STREAM_CACHE_SIZE);
    std::vector<std::vector<uint8_t>> expected;
    anim_instance *dec = anim_start_frame_decoding(mapped, 8);
    ASSERT_NE(dec, nullptr);
    while (ubyte *frame = anim_get_next_frame(dec, 0, 1, 8)) {
        // The pixels are copied, because the decoder is stopped and the animation freed before
        // they are compared. A frame is 64 * 64 = 4096 bytes at 8 bits.
        expected.emplace_back(frame, frame + 64 * 64);
    }
    ASSERT_EQ(expected.size(), 12u);
    anim_stop_frame_decoding(dec);
    // Has to free the record completely, otherwise the streamed load below would be given the
    // mapped one.
    ASSERT_EQ(anim_free(mapped), 0);

    anim *streamed = anim_load("noise", 1);
    ASSERT_NE(streamed, nullptr);
    EXPECT_TRUE(streamed->flags & ANF_STREAMED);
    EXPECT_EQ(streamed->data, nullptr);
    // Right after loading, the window sits at the first packed byte.
    EXPECT_EQ(streamed->cache_file_offset, streamed->file_offset);
    dec = anim_start_frame_decoding(streamed, 8);
    ASSERT_NE(dec, nullptr);
    for (size_t f = 0; f < expected.size(); f++) {
        ubyte *frame = anim_get_next_frame(dec, 0, 1, 8);
        ASSERT_NE(frame, nullptr) << f;
        EXPECT_EQ(std::vector<uint8_t>(frame, frame + 64 * 64), expected[f]) << f;
    }
    // The window has moved on, which shows that refills took place during the loop above.
    EXPECT_GT(streamed->cache_file_offset, streamed->file_offset);
    // The end: the position returns to the first frame, the result is null.
    EXPECT_EQ(anim_get_next_frame(dec, 0, 1, 8), nullptr);
    EXPECT_EQ(dec->file_offset, streamed->file_offset);
    // Although the position is back at the start, a further call still gives null and does not
    // begin another pass.
    EXPECT_EQ(anim_get_next_frame(dec, 0, 1, 8), nullptr);

    // The window never hands out bytes outside the packed frames.
    EXPECT_EQ(anim_instance_get_byte(dec, -1), -1);
    EXPECT_EQ(anim_instance_get_byte(dec, streamed->data_size), -1);
    // The last valid index is data_size - 1; the index after it and negative ones give -1.
    EXPECT_GE(anim_instance_get_byte(dec, streamed->data_size - 1), 0);
    anim_stop_frame_decoding(dec);
}

TEST_F(Anim, MalformedFilesAreRefusedWithoutACrash)
{
    make("good", 3, {"--keyframes", "all", "--method", "1"});
    const std::vector<uint8_t> good = read_bytes(tree.file("data/effects/good.ani"));
    // The header up to the keys is 786 bytes, three keys take 6 bytes each and the size field 4,
    // so the packed frames begin at byte 808 and the rest of the file is data.
    const int64_t data_size = (int64_t)good.size() - (int64_t)(ANI_KEYS + 3 * 6 + 4);
    ASSERT_GT(data_size, 0);

    struct bad_case {
        const char *name;
        std::vector<uint8_t> bytes;
    };
    std::vector<bad_case> cases;
    auto patched = [&](const char *name, auto patch) {
        // Each case starts from a fresh copy of the good file and changes one thing, so a refusal
        // can be put down to that change.
        std::vector<uint8_t> b = good;
        patch(b);
        cases.push_back({name, b});
    };
    patched("zerowidth", [](std::vector<uint8_t> &b) { put16(b, ANI_WIDTH, 0); });
    patched("negheight", [](std::vector<uint8_t> &b) { put16(b, ANI_HEIGHT, -5); });
    patched("noframes", [](std::vector<uint8_t> &b) { put16(b, ANI_FRAMES, 0); });
    patched("zerofps", [](std::vector<uint8_t> &b) { put16(b, ANI_FPS, 0); });
    // Four keys are one more than the file has frames.
    patched("morekeys", [](std::vector<uint8_t> &b) { put16(b, ANI_KEY_COUNT, 4); });
    patched("negkeys", [](std::vector<uint8_t> &b) { put16(b, ANI_KEY_COUNT, -1); });
    // Frame numbers in the key table start at 1, so 0 names no frame.
    patched("keyzero", [](std::vector<uint8_t> &b) { put16(b, ANI_KEYS, 0); });
    // The second key's frame number, 6 bytes after the first's, is set to 9 in a file of three
    // frames.
    patched("keypast", [](std::vector<uint8_t> &b) { put16(b, ANI_KEYS + 6, 9); });
    // The third key's offset starts 2 * 6 + 2 = 14 bytes into the table. Valid offsets end at
    // data_size - 1, so data_size itself is the smallest one that must be refused.
    patched("keyoffset", [&](std::vector<uint8_t> &b) { put32(b, ANI_KEYS + 2 * 6 + 2, data_size); });
    patched("keynegative", [](std::vector<uint8_t> &b) { put32(b, ANI_KEYS + 2, -4); });
    // The size field follows the three keys, 3 * 6 = 18 bytes after the table's start. The huge
    // value is near the 32-bit limit, where adding an offset to it could overflow.
    patched("hugedata", [](std::vector<uint8_t> &b) { put32(b, ANI_KEYS + 18, 0x7FFFFFF0); });
    patched("nodata", [](std::vector<uint8_t> &b) { put32(b, ANI_KEYS + 18, 0); });
    // 500 bytes end before the key count at 784, so the header itself is incomplete.
    patched("shortheader", [](std::vector<uint8_t> &b) { b.resize(500); });
    // Cuts the file one byte into the second key.
    patched("shortkeys", [](std::vector<uint8_t> &b) { b.resize(ANI_KEYS + 7); });
    // The header stays intact and the size field now claims three bytes more than the file holds.
    patched("shortdata", [](std::vector<uint8_t> &b) { b.resize(b.size() - 3); });
    patched("empty", [](std::vector<uint8_t> &b) { b.clear(); });
    for (const bad_case &c : cases) {
        write_bytes(tree.file(std::string("data/effects/") + c.name + ".ani"), c.bytes);
    }
    tree.start();

    for (const bad_case &c : cases) {
        EXPECT_EQ(anim_load(c.name), nullptr) << c.name;
        // The count starts at 7 so that the check below can tell a written 0 from a value left
        // alone.
        int frames = 7;
        EXPECT_EQ(bm_load_animation(c.name, &frames, nullptr, 0, CF_TYPE_ANY), -1) << c.name;
        EXPECT_EQ(frames, 0);
    }
    // None of the refused files may leave a record in the list. Loading the unpatched file
    // afterwards shows that the template was valid and the refusals came from the patches.
    EXPECT_EQ(first_anim, nullptr);
    EXPECT_NE(anim_load("good"), nullptr);
}

TEST_F(Anim, FrameCountsAboveAByteAreRefusedByTheBitmapTable)
{
    make("long", 2);
    std::vector<uint8_t> b = read_bytes(tree.file("data/effects/long.ani"));
    // 300 does not fit in a byte, whose largest value is 255. The file still holds two packed
    // frames, which matters for the player check at the end.
    put16(b, ANI_FRAMES, 300);
    write_bytes(tree.file("data/effects/long.ani"), b);
    make("rate", 2);
    b = read_bytes(tree.file("data/effects/rate.ani"));
    put16(b, ANI_FPS, 300);
    write_bytes(tree.file("data/effects/rate.ani"), b);
    tree.start();

    EXPECT_EQ(bm_load_animation("long", nullptr, nullptr, 0, CF_TYPE_ANY), -1);
    EXPECT_EQ(bm_load_animation("rate", nullptr, nullptr, 0, CF_TYPE_ANY), -1);
    // A refused load must not leave slots of the table taken.
    for (int s = 0; s < BM_MAX_BITMAPS; s++) {
        ASSERT_EQ(bm_bitmaps[s].type, BM_TYPE_NONE);
    }
    // Halved by the low-memory mode the count fits.
    bm_set_low_mem(BM_LOW_MEM_HALF);
    int frames = 0;
    EXPECT_GE(bm_load_animation("long", &frames, nullptr, 1, CF_TYPE_ANY), 0);
    // Half of 300 is 150, which fits.
    EXPECT_EQ(frames, 150);

    // The player itself reads past the packed frames of such a file safely.
    anim *a = anim_load("long");
    ASSERT_NE(a, nullptr);
    anim_instance *inst = start(a);
    // The two packed frames are shown, the third call finds no data and ends the instance, and
    // play() then stops before the fourth.
    EXPECT_EQ(play(inst, 4, 1.0f / 30), (std::vector<int>{0, 1, -1}));
}

TEST_F(Anim, BadPackedDataEndsTheInstance)
{
    make("method", 2, {"--method", "1"});
    std::vector<uint8_t> b = read_bytes(tree.file("data/effects/method.ani"));
    // The size field takes 4 bytes, so this is the first byte of the packed frames. With it
    // changed, the first frame already fails to unpack.
    b[ANI_KEYS + 4] = 9;  // no key frames: the packed frames follow the size
    write_bytes(tree.file("data/effects/method.ani"), b);

    // The size claims fewer bytes than the frames need (the file has them).
    make("cut", 3, {"--method", "3"});
    b = read_bytes(tree.file("data/effects/cut.ani"));
    // Three bytes are enough to read the size, because such a small file has a zero in the highest
    // one.
    const int size = (int)(b[ANI_KEYS] | (b[ANI_KEYS + 1] << 8) | (b[ANI_KEYS + 2] << 16));
    // The two missing bytes belong to the last of three frames, so the first two still unpack and
    // the third gives null.
    put32(b, ANI_KEYS, size - 2);
    write_bytes(tree.file("data/effects/cut.ani"), b);
    tree.start();

    anim *method = anim_load("method");
    ASSERT_NE(method, nullptr);
    anim_instance *inst = start(method);
    EXPECT_EQ(play(inst, 2, 1.0f / 30), (std::vector<int>{-1}));
    EXPECT_FALSE(anim_playing(inst));

    anim *cut = anim_load("cut");
    ASSERT_NE(cut, nullptr);
    anim_instance *dec = anim_start_frame_decoding(cut, 16);
    EXPECT_NE(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    EXPECT_NE(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    EXPECT_EQ(anim_get_next_frame(dec, 1, 0, 16), nullptr);
    anim_stop_frame_decoding(dec);
}

// ---------------------------------------------------------------------------
// Playing modes

TEST_F(Anim, PlayOnceHoldsThePictureBeforeTheStopFrameThenEnds)
{
    make("once", 5);
    tree.start();
    anim *a = anim_load("once");
    // At 10 frames per second each step of 0.1 s in the calls below is one frame.
    a->fps = 10;
    anim_instance *inst = start(a);
    ASSERT_NE(inst, nullptr);
    // Nothing has been shown yet; the first step moves the number from -1 to 0.
    EXPECT_EQ(inst->frame_num, -1);
    EXPECT_EQ(inst->last_frame_num, -99);

    // The call that reaches the stop frame draws the previous picture again.
    EXPECT_EQ(play(inst, 5, 0.1f), (std::vector<int>{0, 1, 2, 3, 3}));
    // The instance has reached frame 4 while the picture on show is still 3. It is marked to stop
    // but stays alive for one more render.
    EXPECT_EQ(inst->stop_now, 1);
    EXPECT_EQ(inst->frame_num, 4);
    ASSERT_TRUE(anim_playing(inst));
    // The handle is kept in a local, since the instance is released below and its bitmap must be
    // looked up afterwards.
    const int bitmap = inst->last_bitmap;
    EXPECT_GE(bm_get_info(bitmap), 0);

    // The next render ends and releases it with its bitmap.
    anim_render_one(0, inst, 0.1f);
    EXPECT_FALSE(anim_playing(inst));
    EXPECT_EQ(a->instance_count, 0);
    EXPECT_EQ(bm_get_info(bitmap), -1);
}

TEST_F(Anim, LoopedPlayStartsOverAndCountsLoops)
{
    make("loop", 5);
    tree.start();
    anim *a = anim_load("loop");
    a->fps = 10;
    anim_instance *inst = start(a, 1);
    // Unlike a play that runs once, a looped one also shows its last frame. The pass is counted
    // right on that call and the number goes back to -1, so the next step shows 0.
    EXPECT_EQ(play(inst, 5, 0.1f), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(inst->loop_count, 1);
    EXPECT_EQ(inst->frame_num, -1);
    // Five of the seven calls finish the second pass and two begin the third, so the count is 2.
    EXPECT_EQ(play(inst, 7, 0.1f), (std::vector<int>{0, 1, 2, 3, 4, 0, 1}));
    EXPECT_EQ(inst->loop_count, 2);
}

// A frame of no time (the one after a popup closes) or a pause at the very
// start of a looped play is no pass: the first pass still shows every frame.
TEST_F(Anim, ALoopedPlayCountsNoPassForAFrameOfNoTimeAtItsStart)
{
    make("wait", 5);
    tree.start();
    anim *a = anim_load("wait");
    a->fps = 10;
    anim_instance *inst = start(a, 1);
    // The next render then counts as taking no time, so the instance is still at its start after
    // it.
    anim_ignore_next_frametime();
    anim_render_all(0, 0.1f);
    EXPECT_EQ(inst->loop_count, 0);
    anim_pause(inst);
    // The paused renders return a result too, but what they show does not matter here; the loop
    // count does.
    play(inst, 3, 0.1f);
    EXPECT_EQ(inst->loop_count, 0);
    anim_unpause(inst);
    EXPECT_EQ(play(inst, 5, 0.1f), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(inst->loop_count, 1);
    anim_stop(inst);
    ASSERT_EQ(anim_free(a), 0);
}

// A looped animation drawn by its screen's render call at a screen rate
// well above its own keeps playing pass after pass, each pass showing every
// frame in order, whether its frames are in memory or streamed.
TEST_F(Anim, ALoopedPlayAtAFastScreenRateKeepsPlaying)
{
    make("spin", 5);
    tree.start();
    for (const int streamed : {0, 1}) {
        SCOPED_TRACE(streamed ? "streamed" : "in memory");
        anim *a = anim_load("spin", streamed);
        ASSERT_NE(a, nullptr);
        a->fps = 10;
        anim_instance *inst = start(a, 1);
        // Four passes of half a second at 60 frames per second.
        std::vector<int> frames;
        // 120 calls of 1/60 s make 2 seconds, which at 10 frames per second is 20 frames or four
        // passes of five.
        for (int call = 0; call < 4 * 30 && anim_playing(inst); call++) {
            anim_render_all(0, 1.0f / 60.0f);
            if (anim_playing(inst)) {
                frames.push_back(shown(inst));
            }
        }
        ASSERT_TRUE(anim_playing(inst)) << "released after " << frames.size() << " calls";
        EXPECT_GE(inst->loop_count, 3);
        // The frames shown, each once per run of equal ones.
        std::vector<int> order;
        // Each frame stays up for about 60 / 10 = 6 calls, so repeats are dropped: 0, 0, 0, 1, 1
        // becomes 0, 1.
        for (int f : frames) {
            if (order.empty() || order.back() != f) {
                order.push_back(f);
            }
        }
        std::vector<int> passes;
        for (int pass = 0; pass < 4; pass++) {
            passes.insert(passes.end(), {0, 1, 2, 3, 4});
        }
        // About 20 changes are expected. Comparing 16, and asking for three finished passes above,
        // leaves room for rounding where the run ends.
        ASSERT_GE(order.size(), 16u);
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 16),
                  std::vector<int>(passes.begin(), passes.begin() + 16));
        anim_stop(inst);
        // Without this the second round would be given the record already in memory and would not
        // test streaming.
        ASSERT_EQ(anim_free(a), 0);
    }
}

TEST_F(Anim, PingPongTurnsAroundAtTheStopFrame)
{
    make("pong", 5, {"--keyframes", "all", "--method", "1"});
    tree.start();
    anim *a = anim_load("pong");
    a->fps = 10;
    anim_instance *inst = start(a, 0, 1);
    ASSERT_EQ(inst->ping_pong, 1);
    // Forward to the stop frame, back through the key frames, forward again.
    EXPECT_EQ(play(inst, 5, 0.1f), (std::vector<int>{0, 1, 2, 3, 2}));
    EXPECT_EQ(inst->direction, ANIM_DIRECT_REVERSE);
    // Turning around swaps the two ends: the play now runs from 4 down to 0.
    EXPECT_EQ(inst->start_at, 4);
    EXPECT_EQ(inst->stop_at, 0);
    EXPECT_EQ(play(inst, 3, 0.1f), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(inst->direction, ANIM_DIRECT_FORWARD);
    // Together with the two zeros before it, the turn at the beginning shows frame 0 four times in
    // a row. This second trip then turns after 2, shown twice, and heads back.
    EXPECT_EQ(play(inst, 7, 0.1f), (std::vector<int>{0, 0, 1, 2, 2, 1, 0}));
    EXPECT_TRUE(anim_playing(inst));
}

TEST_F(Anim, PingPongNeedsEveryFrameAsKeyFrame)
{
    make("nokeys", 4);
    tree.start();
    anim *a = anim_load("nokeys");
    a->fps = 10;
    anim_instance *inst = start(a, 0, 1);
    ASSERT_NE(inst, nullptr);
    // The request is dropped without an error and the animation plays once: the stop frame 3
    // repeats picture 2 and the call after that ends it.
    EXPECT_EQ(inst->ping_pong, 0);
    EXPECT_EQ(play(inst, 5, 0.1f), (std::vector<int>{0, 1, 2, 2, -1}));
}

TEST_F(Anim, ReversePlaysBackThroughTheKeyFrames)
{
    make("back", 5, {"--keyframes", "all", "--method", "3"});
    tree.start();
    anim *a = anim_load("back");
    a->fps = 10;
    anim_instance *inst = start(a);
    // Four steps leave the play at frame 3, short of its stop frame, so it is still running when
    // it is reversed.
    EXPECT_EQ(play(inst, 4, 0.1f), (std::vector<int>{0, 1, 2, 3}));
    anim_reverse_direction(inst);
    EXPECT_EQ(inst->direction, ANIM_DIRECT_REVERSE);
    EXPECT_EQ(inst->start_at, 4);
    EXPECT_EQ(inst->stop_at, 0);
    // The time starts again from zero with the new direction, although 0.4 s had been played.
    EXPECT_FLOAT_EQ(inst->time, 0.0f);
    // Going back, the call that reaches frame 0 shows it again and the next one ends the instance.
    EXPECT_EQ(play(inst, 4, 0.1f), (std::vector<int>{1, 0, 0, -1}));
}

TEST_F(Anim, ReverseIsRefusedWithoutAKeyFrameForEveryFrame)
{
    make("forward", 5, {"--keyframes", "2"});
    tree.start();
    anim *a = anim_load("forward");
    a->fps = 10;
    anim_instance *inst = start(a);
    EXPECT_EQ(play(inst, 2, 0.1f), (std::vector<int>{0, 1}));
    anim_reverse_direction(inst);
    // With keys for some frames only, the call leaves direction and ends as they were, and the
    // play runs on to its normal end.
    EXPECT_EQ(inst->direction, ANIM_DIRECT_FORWARD);
    EXPECT_EQ(inst->start_at, 0);
    EXPECT_EQ(play(inst, 4, 0.1f), (std::vector<int>{2, 3, 3, -1}));
}

TEST_F(Anim, PauseKeepsTheFrameAndTheTime)
{
    make("pause", 5);
    tree.start();
    anim *a = anim_load("pause");
    a->fps = 10;
    anim_instance *inst = start(a);
    EXPECT_EQ(play(inst, 2, 0.1f), (std::vector<int>{0, 1}));
    const int bitmap = inst->last_bitmap;
    const float time = inst->time;

    anim_pause(inst);
    // Rendering goes on while paused, but the frame, the time and the bitmap stay the same, so
    // nothing is unpacked or created again.
    EXPECT_EQ(play(inst, 3, 0.1f), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(inst->frame_num, 1);
    EXPECT_FLOAT_EQ(inst->time, time);
    EXPECT_EQ(inst->last_bitmap, bitmap);
    anim_unpause(inst);
    EXPECT_EQ(play(inst, 1, 0.1f), (std::vector<int>{2}));

    // The global flag holds an instance in the same way without touching its own pause state, and
    // the play resumes once the flag is cleared.
    anim_all_paused = 1;
    EXPECT_EQ(play(inst, 2, 0.1f), (std::vector<int>{2, 2}));
    EXPECT_EQ(inst->frame_num, 2);
    anim_all_paused = 0;
    EXPECT_EQ(play(inst, 1, 0.1f), (std::vector<int>{3}));
}

TEST_F(Anim, FramerateIndependentSkippingJumpsToTheTargetFrame)
{
    make("skip", 8);
    tree.start();
    anim *a = anim_load("skip");
    a->fps = 10;
    anim_play_struct aps;
    anim_play_init(&aps, a, 0, 0);
    aps.framerate_independent = 1;
    anim_instance *inst = anim_play(&aps);
    // The frames due are unpacked over each other and the last one shown.
    EXPECT_EQ(play(inst, 1, 0.01f), (std::vector<int>{0}));
    // The total time is 0.34 s, or 3.4 frames at 10 per second; the nearest whole count is 3, so
    // the third picture, number 2, is due. After another 0.2 s it is 5.4 frames and picture 4.
    EXPECT_EQ(play(inst, 1, 0.33f), (std::vector<int>{2}));
    EXPECT_EQ(play(inst, 1, 0.2f), (std::vector<int>{4}));

    // Without skipping one frame follows the other.
    aps.skip_frames = 0;
    anim_instance *steady = anim_play(&aps);
    EXPECT_EQ(play(steady, 1, 0.01f), (std::vector<int>{0}));
    // The same long steps of 0.33 s now move one frame each.
    EXPECT_EQ(play(steady, 2, 0.33f), (std::vector<int>{1, 2}));
}

// A play that jumps past its stop frame in one long frame (a slow machine,
// a door opened as a level loads) still ends on the picture before the stop
// frame, as a play that steps onto it does, and not on the last one shown.
TEST_F(Anim, AJumpPastTheStopFrameEndsOnThePictureBeforeIt)
{
    make("jump", 8);
    tree.start();
    anim *a = anim_load("jump");
    a->fps = 10;
    anim_play_struct aps;
    anim_play_init(&aps, a, 0, 0);
    aps.framerate_independent = 1;
    // One play: the length of each step in seconds and the frame expected after it.
    struct Case {
        const char *what;
        std::vector<float> steps;
        std::vector<int> shown;
    };
    // With 8 frames the stop frame is 7, so each case must end on picture 6. In the last case 0.67
    // s is 6.7 frames, the nearest count is 7 and picture 6 is due; the 0.1 s after it reaches the
    // stop frame, which repeats 6.
    const Case cases[] = {
        {"from the first frame", {0.01f, 2.0f}, {0, 6}},
        {"from the middle", {0.01f, 0.33f, 5.0f}, {0, 2, 6}},
        {"as its first call", {5.0f}, {6}},
        {"stepping onto it", {0.01f, 0.33f, 0.33f, 0.1f}, {0, 2, 6, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        anim_instance *inst = anim_play(&aps);
        ASSERT_NE(inst, nullptr);
        std::vector<int> frames;
        for (float dt : c.steps) {
            ASSERT_EQ(anim_show_next_frame(inst, dt), 0);
            frames.push_back(shown(inst));
        }
        EXPECT_EQ(frames, c.shown);
        EXPECT_EQ(inst->stop_now, 1);
        // The instance counts itself at the stop frame even though picture 6 is on show, so the
        // frame number alone does not tell what is visible.
        EXPECT_EQ(inst->frame_num, 7);
        // Held there, as the main hall holds an open door, it keeps the picture.
        inst->stop_now = 0;
        // With stop_now cleared and the instance paused, the next render neither ends it nor moves
        // it, and must draw picture 6 again and not frame 7.
        anim_pause(inst);
        ASSERT_EQ(anim_show_next_frame(inst, 0.5f), 0);
        EXPECT_EQ(shown(inst), 6);
        anim_release_instance(inst);
    }
}

TEST_F(Anim, IgnoredFrameTimeAppliesToTheNextRenderCall)
{
    make("wait", 4);
    tree.start();
    anim *a = anim_load("wait");
    a->fps = 10;
    anim_instance *inst = start(a);
    // Sets a flag that the next render uses up, which the two checks after it show: the flag is
    // back to 0 and no time has passed.
    anim_ignore_next_frametime();
    anim_render_all(0, 0.1f);
    EXPECT_EQ(anim_skip_frametime, 0);
    EXPECT_FLOAT_EQ(inst->time, 0.0f);
    anim_render_all(0, 0.1f);
    EXPECT_FLOAT_EQ(inst->time, 0.1f);
    // Another screen's instances are left alone.
    anim_render_all(3, 0.1f);
    EXPECT_FLOAT_EQ(inst->time, 0.1f);
}

TEST_F(Anim, StartFrameComesFromTheKeyFrameTable)
{
    make("seek", 10, {"--keyframes", "4"});
    make("all", 6, {"--keyframes", "all", "--method", "1"});
    tree.start();

    anim *all = anim_load("all");
    all->fps = 10;
    anim_instance *inst = start(all, 0, 0, 3);
    // The instance is placed one frame before the wanted one, so its first step shows frame 3.
    EXPECT_EQ(inst->frame_num, 2);
    EXPECT_EQ(play(inst, 1, 0.1f), (std::vector<int>{3}));

    // Frame 6 has no entry: the search ends at the last key frame (8).
    anim *seek = anim_load("seek");
    seek->fps = 10;
    ASSERT_EQ(seek->num_keys, 3);
    // Key numbers start at 1, so 9 is frame 8 in the player's count.
    EXPECT_EQ(seek->keys[2].frame_num, 9);
    anim_instance *from_last = start(seek, 0, 0, 6);
    // Placed at 7, one before that key's frame, the play starts with frame 8 and not with the 6
    // asked for.
    EXPECT_EQ(from_last->frame_num, 7);
    EXPECT_EQ(play(from_last, 1, 0.1f), (std::vector<int>{8}));
}

TEST_F(Anim, ColouredInstancesDrawAlphaBitmapsInTheirColour)
{
    make("tint", 2);
    tree.start();
    anim *a = anim_load("tint");
    color c;
    gr_init_color(&c, 10, 200, 30);
    anim_play_struct aps;
    anim_play_init(&aps, a, 12, 34);
    aps.aa_color = &c;
    anim_instance *inst = anim_play(&aps);
    EXPECT_EQ(inst->xlate_pal, 0);
    // Earlier calls are dropped, so the lookups below find what this one render drew.
    recording_renderer::clear();
    ASSERT_EQ(anim_show_next_frame(inst, 1.0f / 30), 0);
    // Frames are 8-bit coverage (the palette index), drawn alpha-only at x, y.
    EXPECT_EQ(inst->frame[0], inst->frame[1]);
    EXPECT_EQ(bm_bitmaps[inst->last_bitmap % 4750].bm.flags, BMP_AABITMAP);
    const recorded_call *draw = recording_renderer::last("gf_alpha_bitmap");
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->args, (std::vector<double>{12, 34, 1, 0}));
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    // The drawing call uses whichever bitmap was set last, so that must be the one this instance
    // just made.
    EXPECT_EQ(set->args[0], inst->last_bitmap);
}

TEST_F(Anim, AllInstancesPlayingGivesNone)
{
    make("crowd", 2);
    tree.start();
    anim *a = anim_load("crowd");
    std::vector<anim_instance *> playing;
    for (int i = 0; i < ANIM_MAX_INSTANCES; i++) {
        anim_instance *inst = start(a);
        ASSERT_NE(inst, nullptr) << i;
        playing.push_back(inst);
    }
    // With the pool used up, a further play gives null and leaves the count unchanged.
    EXPECT_EQ(start(a), nullptr);
    EXPECT_EQ(a->instance_count, ANIM_MAX_INSTANCES);

    // The rings are intact: a released record is handed out again, and
    // every other instance still plays.
    anim_release_instance(playing[5]);
    // If the second release counted too, the animation would have two instances fewer and its
    // record could be handed out twice.
    anim_release_instance(playing[5]);  // a second release changes nothing
    EXPECT_EQ(a->instance_count, ANIM_MAX_INSTANCES - 1);
    anim_instance *again = start(a);
    // The list called playing stays valid for the loop below, because the released record comes
    // back at the same address.
    EXPECT_EQ(again, playing[5]);
    EXPECT_EQ(start(a), nullptr);
    anim_render_all(0, 1.0f / 30);
    for (anim_instance *inst : playing) {
        EXPECT_TRUE(anim_playing(inst));
    }
    anim_release_all_instances(0);
    EXPECT_EQ(a->instance_count, 0);
    // Filling the pool again shows that no record was lost when they were released together.
    for (int i = 0; i < ANIM_MAX_INSTANCES; i++) {
        EXPECT_NE(start(a), nullptr) << i;
    }
    anim_level_close();
    EXPECT_EQ(a->instance_count, 0);
}

TEST_F(Anim, ScreenReleaseOnlyTouchesItsOwnInstances)
{
    make("two", 2);
    tree.start();
    anim *a = anim_load("two");
    anim_play_struct aps;
    anim_play_init(&aps, a, 0, 0);
    aps.screen_id = 4;
    anim_instance *four = anim_play(&aps);
    // The struct is reused with another screen number; the first instance keeps the screen it was
    // started on.
    aps.screen_id = 5;
    anim_instance *five = anim_play(&aps);
    anim_release_all_instances(4);
    EXPECT_FALSE(anim_playing(four));
    EXPECT_TRUE(anim_playing(five));
}

TEST_F(Anim, WorldPositionDrawsAScreenFacingBitmap)
{
    make("marker", 2);
    tree.start();
    anim *a = anim_load("marker");
    Cmdline_nohtl = 1;  // the software path projects the vertex itself

    vec3d ahead = {0.0f, 0.0f, 20.0f};
    vec3d behind = {0.0f, 0.0f, -20.0f};
    anim_play_struct aps;
    anim_play_init(&aps, a, 0, 0);
    aps.world_pos = &ahead;
    aps.radius = 2.0f;
    anim_instance *front = anim_play(&aps);
    aps.world_pos = &behind;
    anim_instance *back = anim_play(&aps);

    // The bitmap's position is projected through the current view, so a 3-D frame is opened and
    // the view matrix set before rendering.
    r3d_start_frame(1, __FILE__, __LINE__);
    // The view sits at the origin and looks along +z, so the point at z = 20 is in front of it and
    // the one at z = -20 behind.
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    recording_renderer::clear();
    ASSERT_EQ(anim_show_next_frame(front, 1.0f / 30), 0);
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 1);
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->args, (std::vector<double>{(double)front->last_bitmap, 0, 0, 1}));
    // Nothing of the 2-D path.
    EXPECT_EQ(recording_renderer::count("gf_alpha_bitmap"), 0);

    recording_renderer::clear();
    // A position behind the view is not an error: the call succeeds and the instance goes on, but
    // nothing is drawn.
    ASSERT_EQ(anim_show_next_frame(back, 1.0f / 30), 0);
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 0);
    r3d_end_frame(__FILE__, __LINE__);
    // The flag is global, so it is cleared for the tests that follow.
    Cmdline_nohtl = 0;
}
