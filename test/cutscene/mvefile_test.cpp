// The MVE reader on files from our writer: the header byte by byte, the name
// rules, chunk sizes and the growing buffer, segment dispatch through spy
// handlers, stray bytes, opcode 255, skipped opcodes, and the segments that
// lie about their lengths.

#include "cutscene/mveplayer.h"

#include "cutscene/movie_fixture.h"

#include <cstring>

namespace {

using namespace movietest;

// One handler call as the spies saw it. The payload is copied into a string, so a test can still
// read it after later chunks have been loaded into the movie's buffer.
struct seen_segment {
    int opcode;
    int length;
    int version;
    std::string data;
};

// Handlers are plain function pointers with no context argument, so the spies record through this
// one shared list. SetUp empties it, and a test that checks chunk by chunk clears it between
// calls.
std::vector<seen_segment> &seen()
{
    static std::vector<seen_segment> list;
    return list;
}

// Fails opcodes 5 and 10 when asked.
bool &fail_creates()
{
    static bool fail = false;
    return fail;
}

// A handler is not told which opcode it was called for, so each table slot gets its own
// instantiation with the opcode baked in.
template <int OP>
bool spy(const ubyte *data, int length, int version)
{
    // Recorded before the result is decided, so a create that is made to fail still shows up in
    // the list. The explicit length keeps zero bytes inside the payload.
    seen().push_back({OP, length, version, std::string((const char *)data, (size_t)length)});
    return !((OP == 5 || OP == 10) && fail_creates());
}

// Swaps the whole handler table for spies during each test, so a played chunk leaves a list of
// calls to compare. Mve_handlers is global, which is why the old entries must go back afterwards.
class MveFileTest : public MovieTree {
protected:
    void SetUp() override
    {
        MovieTree::SetUp();
        memcpy(saved_, Mve_handlers, sizeof(saved_));
        // The position in this list is the opcode. The null entries at 6, 11, 13, 14 and 16 stand
        // for opcodes without a handler, which the reader has to step over.
        mve_segment_handler spies[MVE_NUM_HANDLERS] = {spy<0>,  spy<1>,  spy<2>,  spy<3>,  spy<4>,  spy<5>,
                                                       nullptr, spy<7>,  spy<8>,  spy<9>,  spy<10>, nullptr,
                                                       spy<12>, nullptr, nullptr, spy<15>, nullptr, spy<17>};
        memcpy(Mve_handlers, spies, sizeof(spies));
        seen().clear();
        fail_creates() = false;
    }
    void TearDown() override
    {
        memcpy(Mve_handlers, saved_, sizeof(saved_));
        MovieTree::TearDown();
    }

    // Plays every chunk; the number of chunk calls that returned true.
    int play_all(mvestream *s)
    {
        int n = 0;
        while (mvefile_play_chunk(s)) {
            n++;
            if (n > 10000) {
                ADD_FAILURE() << "no end";
                break;
            }
        }
        return n;
    }

    std::vector<int> opcodes() const
    {
        std::vector<int> out;
        for (const seen_segment &s : seen()) {
            out.push_back(s.opcode);
        }
        return out;
    }

    // The table as it was before SetUp; TearDown copies it back.
    mve_segment_handler saved_[MVE_NUM_HANDLERS];
};

TEST_F(MveFileTest, HeaderIsComparedByteForByte)
{
    mvegen::MveWriter w;
    w.begin_chunk();
    w.end_movie();
    w.end_chunk();
    const mvegen::bytes good = w.data();
    // Our writer's header, as the layout gives it.
    const char expected[] = "Quenterax MVE File\x1a\0\x1a\0\0\x01\x33\x11";
    // The length 26 is given explicitly because the header contains zero bytes, at which a plain C
    // string would end.
    ASSERT_EQ(as_string(mvegen::file_header()), std::string(expected, 26));

    write_movie("good.mve", good);
    for (int i = 0; i < 26; i++) {
        mvegen::bytes bad = good;
        // Flipping one bit changes the byte whatever its value, so each of the 26 files differs
        // from the good one in exactly one position.
        bad[(size_t)i] ^= 0x40;
        write_movie("bad" + std::to_string(i) + ".mve", bad);
    }
    // Cut short inside the header.
    write_movie("short.mve", mvegen::bytes(good.begin(), good.begin() + 25));
    rescan();

    mvestream *s = mve_open("good");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->movie->capacity, MVE_INITIAL_CAPACITY);
    mve_close(s);
    for (int i = 0; i < 26; i++) {
        EXPECT_EQ(mve_open(("bad" + std::to_string(i)).c_str()), nullptr) << "byte " << i;
    }
    EXPECT_EQ(mve_open("short"), nullptr);
    EXPECT_EQ(mve_open("missing"), nullptr);
    mve_close(nullptr);
}

TEST_F(MveFileTest, NameRules)
{
    mvegen::MveWriter w;
    w.begin_chunk();
    w.end_movie();
    w.end_chunk();
    write_movie("intro.mve", w.data());
    rescan();
    // The test writes only intro.mve, so case must not matter and everything from the first dot
    // must go: dropping just the last extension of intro.ogg.mve would leave intro.ogg.
    for (const char *name : {"intro", "INTRO", "Intro.MVE", "intro.avi", "intro.ogg.mve"}) {
        mvestream *s = mve_open(name);
        EXPECT_NE(s, nullptr) << name;
        mve_close(s);
    }
    // Nothing is left of this name once the extension is removed.
    EXPECT_EQ(mve_open(".mve"), nullptr);
}

TEST_F(MveFileTest, SegmentsReachTheirHandlersInOrder)
{
    mvegen::MveWriter w;
    w.begin_chunk(0);
    w.timer(66666, 1);
    w.audio_create(1, 7, 22050, 4096);
    w.audio_start();
    w.video_mode(320, 200);
    w.video_create(2, 40, 25, 1);
    w.palette(0, 2, {1, 2, 3, 4, 5, 6});
    w.end_chunk_opcode();
    w.begin_chunk(1);
    w.codemap({0xe0});
    w.video_data(1, {0x10, 0x00});
    w.audio_frame(1, {9, 9});
    w.audio_silence(2, 100);
    w.show_frame();
    w.end_chunk_opcode();
    w.begin_chunk(2);
    w.end_movie();
    w.end_chunk();
    write_movie("order.mve", w.data());
    rescan();

    mvestream *s = mve_open("order");
    ASSERT_NE(s, nullptr);
    // mve_open has already loaded the first chunk. Each call dispatches the loaded chunk and then
    // loads the next, so the result tells whether another chunk is ready, not whether this one had
    // segments.
    EXPECT_TRUE(mvefile_play_chunk(s));
    EXPECT_EQ(opcodes(), (std::vector<int>{2, 3, 4, 10, 5, 12, 1}));
    EXPECT_EQ(seen()[0].length, 6);
    EXPECT_EQ(mve_get_int((const ubyte *)seen()[0].data.data()), 66666u);
    EXPECT_EQ(seen()[1].version, 1);
    EXPECT_EQ(mve_get_ushort((const ubyte *)seen()[1].data.data() + 2), 7);
    EXPECT_EQ(seen()[4].version, 2);
    EXPECT_EQ(mve_get_short((const ubyte *)seen()[4].data.data() + 6), 1);
    seen().clear();
    EXPECT_TRUE(mvefile_play_chunk(s));
    EXPECT_EQ(opcodes(), (std::vector<int>{15, 17, 8, 9, 7, 1}));
    // 14 fixed bytes and the 2 data bytes passed above.
    EXPECT_EQ(seen()[1].length, 16);
    EXPECT_EQ(seen()[2].data.substr(8), std::string("\x09\x09"));
    seen().clear();
    EXPECT_FALSE(mvefile_play_chunk(s));  // end movie, then the end of the file
    EXPECT_EQ(opcodes(), (std::vector<int>{0}));
    EXPECT_FALSE(mvefile_play_chunk(s));
    mve_close(s);

    // The little-endian readers.
    const ubyte v[] = {0xfe, 0xff, 0x01, 0x80};
    EXPECT_EQ(mve_get_short(v), -2);
    EXPECT_EQ(mve_get_ushort(v), 0xfffe);
    // The top byte 0x80 sets bit 31, so this also checks that the value comes back unsigned.
    EXPECT_EQ(mve_get_int(v), 0x8001fffeu);
}

TEST_F(MveFileTest, ChunkSizesStrayBytesAndSkippedOpcodes)
{
    mvegen::MveWriter w;
    w.begin_chunk(7);  // length 0
    w.end_chunk();
    w.begin_chunk(0);
    w.codemap(mvegen::bytes(3000, 0x11));  // longer than the first buffer
    w.end_chunk();
    w.begin_chunk(0);
    // None of the opcodes from here to 254 has a spy. The closing opcode 1 is still recorded,
    // which shows that each segment was stepped over by its own length.
    w.segment(6, 0, {1, 2, 3});
    w.segment(11, 0, {});
    w.segment(13, 0, {4});
    w.segment(14, 0, {4});
    w.segment(16, 0, {4});
    w.segment(18, 0, {4});
    w.segment(254, 0, {4, 5});
    w.end_chunk_opcode();
    w.raw({0xaa, 0xbb, 0xcc});  // stray bytes: the chunk has ended
    w.end_chunk();
    w.begin_chunk(0);
    w.end_chunk_opcode();
    w.segment(255, 0, {});
    w.end_movie();  // after 255: never reached
    w.end_chunk();
    w.begin_chunk(0);
    w.codemap({1});
    w.end_chunk();
    write_movie("chunks.mve", w.data());
    rescan();

    mvestream *s = mve_open("chunks");
    ASSERT_NE(s, nullptr);
    // The empty chunk is already loaded by mve_open.
    EXPECT_EQ(s->movie->length, 0);
    EXPECT_TRUE(mvefile_play_chunk(s));  // the empty chunk; loads the long one
    EXPECT_TRUE(seen().empty());
    // 3000 map bytes plus the 4-byte segment header make 3004, and the buffer grows to 100 bytes
    // more than that. It has grown before the long chunk is played, because the previous call
    // loads it.
    EXPECT_EQ(s->movie->capacity, 3004 + 100);
    EXPECT_TRUE(mvefile_play_chunk(s));
    ASSERT_EQ(opcodes(), (std::vector<int>{15}));
    EXPECT_EQ(seen()[0].length, 3000);
    seen().clear();
    EXPECT_TRUE(mvefile_play_chunk(s));
    EXPECT_EQ(opcodes(), (std::vector<int>{1}));
    EXPECT_EQ(s->movie->capacity, 3004 + 100);  // never shrinks
    seen().clear();
    EXPECT_TRUE(mvefile_play_chunk(s));
    // No opcode 0 here: end_movie was not dispatched, and the call above returned true because one
    // more chunk follows.
    EXPECT_EQ(opcodes(), (std::vector<int>{1}));
    seen().clear();
    // False only means that no chunk follows; the last chunk's code map is still dispatched.
    EXPECT_FALSE(mvefile_play_chunk(s));
    EXPECT_EQ(opcodes(), (std::vector<int>{15}));
    mve_close(s);
}

TEST_F(MveFileTest, LyingLengthsAndShortSegments)
{
    // The body fills the first chunk of a small movie, and expected lists the opcodes that reach a
    // spy while that chunk is played.
    struct Case {
        const char *name;
        std::function<void(mvegen::MveWriter &)> body;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"segment longer than its chunk ends the chunk",
         [](mvegen::MveWriter &w) {
             w.codemap({1, 2});
             // The segment claims 400 bytes, but only 8 remain: its own 3 and the 5 of the next
             // code map. The chunk ends there, so the second code map is not seen either.
             w.segment(15, 0, {1, 2, 3}, 400);
             w.codemap({3});
         },
         {15}},
        {"a length exactly reaching the chunk's end is kept",
         [](mvegen::MveWriter &w) {
             w.codemap({1});
             w.segment(15, 0, {1, 2, 3}, 3);
         },
         {15, 15}},
        {"timer shorter than 6 bytes is skipped",
         [](mvegen::MveWriter &w) {
             // Too short for its opcode but honest about its length, so only this segment is
             // dropped and the code map after it is still found.
             w.segment(2, 0, {1, 2, 3, 4, 5});
             w.codemap({1});
         },
         {15}},
        {"video data shorter than 14 bytes is skipped",
         [](mvegen::MveWriter &w) {
             w.segment(17, 0, mvegen::bytes(13, 0));
             w.segment(17, 0, mvegen::bytes(14, 0));
         },
         {17}},
        {"audio frames need their 6 fixed bytes",
         [](mvegen::MveWriter &w) {
             w.segment(8, 0, {0, 0, 1, 0, 8});
             w.segment(9, 0, {0, 0, 1, 0, 8, 0});
         },
         {9}},
        {"video buffers: 4, 6 or 8 bytes by version",
         [](mvegen::MveWriter &w) {
             // Version 0 is content with 4 bytes, version 1 needs 6 and version 2 needs 8. The
             // first and last of these four pass, the middle two are skipped.
             w.segment(5, 0, {1, 0, 1, 0});
             w.segment(5, 1, {1, 0, 1, 0});
             w.segment(5, 2, {1, 0, 1, 0, 0, 0});
             w.segment(5, 2, {1, 0, 1, 0, 0, 0, 0, 0});
         },
         {5, 5}},
        {"palette and mode need 4 bytes",
         [](mvegen::MveWriter &w) {
             w.segment(12, 0, {0, 0, 0});
             w.segment(10, 0, {0, 0, 0});
             w.segment(12, 0, {0, 0, 0, 0});
         },
         {12}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        mvegen::MveWriter w;
        w.begin_chunk();
        c.body(w);
        w.end_chunk();
        // A second chunk is needed for the play call below to return true; with it, a chunk cut
        // short by a bad segment can be told from the end of playback.
        w.begin_chunk();
        w.end_movie();
        w.end_chunk();
        write_movie("lie.mve", w.data());
        rescan();
        seen().clear();
        mvestream *s = mve_open("lie");
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(mvefile_play_chunk(s));
        EXPECT_EQ(opcodes(), c.expected);
        mve_close(s);
    }
}

TEST_F(MveFileTest, FailingCreatesEndPlaybackAndTruncationEndsCleanly)
{
    mvegen::MveWriter w;
    w.begin_chunk();
    w.video_mode(64, 64);
    w.codemap({1});
    w.end_chunk();
    w.begin_chunk();
    w.codemap({2});
    w.end_chunk();
    const mvegen::bytes full = w.data();
    write_movie("fail.mve", full);
    // Cut inside the second chunk's body, and inside its header.
    write_movie("cut1.mve", mvegen::bytes(full.begin(), full.end() - 2));
    // The second chunk ends in 5 body bytes, a 4-byte segment header and one map byte. Dropping 2
    // leaves 3 of them; dropping 7 removes all 5 and 2 bytes of the chunk header.
    write_movie("cut2.mve", mvegen::bytes(full.begin(), full.end() - 7));
    rescan();

    // Opening still succeeds, since handlers run only when a chunk is played.
    fail_creates() = true;
    mvestream *s = mve_open("fail");
    ASSERT_NE(s, nullptr);
    // A complete second chunk follows, so false here comes from the failed handler and not from
    // the end of the file.
    EXPECT_FALSE(mvefile_play_chunk(s));
    EXPECT_EQ(opcodes(), (std::vector<int>{10}));  // nothing after the failure
    mve_close(s);
    // The cut files start with the same video mode segment, which must succeed for their code map
    // to be reached.
    fail_creates() = false;

    for (const char *name : {"cut1", "cut2"}) {
        seen().clear();
        s = mve_open(name);
        ASSERT_NE(s, nullptr);
        // The first chunk is whole and both its segments are dispatched; the call returns false
        // because the damaged second chunk cannot be loaded. Calling again must give false as
        // well.
        EXPECT_FALSE(mvefile_play_chunk(s)) << name;
        EXPECT_EQ(opcodes(), (std::vector<int>{10, 15})) << name;
        EXPECT_FALSE(mvefile_play_chunk(s)) << name;
        mve_close(s);
    }
}

}  // namespace
