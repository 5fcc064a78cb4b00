// anigen writes ".ani" animations and ".eff" descriptors: headers, key-frame
// tables and packed frames decoded here independently of the writer.
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

using testutil::TempDir;
using tooltest::Reader;

namespace {

// Runs the anigen tool as a child process and checks the bytes it writes, field by field and pixel
// by pixel. read_ani splits a file into an Ani, and decode_all walks its packed data with
// unpack_frame, which returns the offset where the next frame begins. One pixel buffer passes from
// frame to frame, because methods 0 and 2 can leave a pixel as the frame before had it. Tests that
// index the decoded frames assert Decoded::ok first, since decoding stops at the first bad frame.
// Expected pixels come from ImageMagick or from the geometry of the built-in pattern.
struct Ani {
    bool old_header = false;
    int version = 0, fps = 0;
    uint8_t transparent[3] = {0, 255, 0};
    int width = 0, height = 0, frame_count = 0, packer = 0;
    std::vector<uint8_t> palette;  // 768 bytes
    std::vector<std::pair<int, int>> keys;
    std::vector<uint8_t> packed;
    size_t width_offset = 0;
    bool ok = false;
};

// The first 16-bit word tells the headers apart: a nonzero word is already the width of an old
// header, while zero announces a version and a frame rate before the width. An old header stores
// neither, so 0 and 30 are filled in here.
Ani read_ani(const std::string &path)
{
    Ani a;
    std::vector<uint8_t> bytes = tooltest::read_bytes(path);
    Reader r(bytes);
    int w0 = r.i16();
    if (w0 != 0) {
        a.old_header = true;
        a.version = 0;
        a.fps = 30;
        a.width_offset = 0;
        a.width = w0;
    } else {
        a.version = r.i16();
        a.fps = r.i16();
        // Version 1 has no colour here, so the green default of the struct stays and can be
        // compared like a stored one.
        if (a.version > 1) {
            for (int k = 0; k < 3; k++) {
                a.transparent[k] = (uint8_t)r.u8();
            }
        }
        // Taken before the width is read, so it is the offset of the field itself: three words
        // give 6, and the three colour bytes make it 9.
        a.width_offset = r.pos;
        a.width = r.i16();
    }
    a.height = r.i16();
    a.frame_count = r.i16();
    a.packer = (int)r.u8();
    a.palette.resize(768);
    for (int k = 0; k < 768; k++) {
        a.palette[k] = (uint8_t)r.u8();
    }
    int key_count = r.i16();
    for (int k = 0; k < key_count; k++) {
        int frame = (int)r.u16();
        int offset = r.i32();
        a.keys.emplace_back(frame, offset);
    }
    int32_t size = r.i32();
    // The clamp keeps the start iterator within the vector when a short file leaves the read
    // position past its end.
    a.packed = std::vector<uint8_t>(bytes.begin() + std::min(bytes.size(), r.pos), bytes.end());
    // The stored size must equal what is left of the file, so both missing and trailing bytes
    // fail. The sign is tested before the cast, which would turn a negative size into a huge one.
    a.ok = r.ok && size >= 0 && (size_t)size == a.packed.size();
    return a;
}

// Unpacks one frame at `at` over `buffer` (palette indices); returns the
// offset after it, or -1 when the data run out or the method is unknown.
long unpack_frame(const std::vector<uint8_t> &d, size_t at, std::vector<int> &buffer)
{
    if (at >= d.size()) {
        return -1;
    }
    // The first byte of each frame names its method, so methods can be mixed within one file.
    int method = d[at++];
    if (method > 3) {
        return -1;
    }
    size_t pixels = buffer.size(), done = 0;
    // Captures `at` by reference, so each byte read also advances the offset that the function
    // finally returns.
    auto byte = [&](int &out) {
        if (at >= d.size()) {
            return false;
        }
        out = d[at++];
        return true;
    };
    // Nothing in the data marks the end of a frame; it ends once every pixel of the buffer has
    // been covered.
    while (done < pixels) {
        int b, value, count;
        if (!byte(b)) {
            return -1;
        }
        if (method <= 1) {
            // In methods 0 and 1, 238 is an escape and the byte after it is the run length less
            // one. 238 5 200 gives six pixels of 200. Lengths below 2 carry no value byte and
            // stand for 238 itself: 238 0 is one such pixel, 238 1 is two.
            if (b == 238) {
                int n;
                if (!byte(n)) {
                    return -1;
                }
                if (n >= 2) {
                    if (!byte(value)) {
                        return -1;
                    }
                } else {
                    value = 238;
                }
                count = n + 1;
            } else {
                value = b;
                count = 1;
            }
        } else {
            // In methods 2 and 3 a byte from 128 up is a run length plus 128, followed by the
            // value. An index of 128 or more can therefore not stand alone: a single pixel of 200
            // is stored as 129 200.
            if (b >= 128) {
                if (!byte(value)) {
                    return -1;
                }
                count = b - 128;
            } else {
                value = b;
                count = 1;
            }
        }
        // In methods 0 and 2, index 254 means "leave this pixel as it was"; methods 1 and 3 write
        // it like any other index.
        bool keep = value == 254 && (method == 0 || method == 2);
        // Kept pixels still advance `done`, and a run that reaches past the last pixel is cut
        // there, so the buffer is never overrun.
        for (int k = 0; k < count && done < pixels; k++, done++) {
            if (!keep) {
                buffer[done] = value;
            }
        }
    }
    return (long)at;
}

// For a frame that fails to unpack, `starts` and `methods` already have an entry but `frames` does
// not, so the three vectors have equal lengths only when no frame failed.
struct Decoded {
    std::vector<std::vector<int>> frames;
    std::vector<size_t> starts;
    std::vector<int> methods;
    bool ok = true;
};

// Unpacks the frames in file order, each over the result of the one before. Success also requires
// the last frame to end exactly at the end of the packed data.
Decoded decode_all(const Ani &a)
{
    Decoded d;
    // Allocated once, outside the loop: clearing it for each frame would lose the pixels that the
    // delta methods leave alone.
    std::vector<int> buffer((size_t)a.width * a.height, 0);
    size_t at = 0;
    for (int f = 0; f < a.frame_count; f++) {
        d.starts.push_back(at);
        // Records -1 when the data have already run out, so the lookup stays in range;
        // unpack_frame then reports the failure.
        d.methods.push_back(at < a.packed.size() ? a.packed[at] : -1);
        long next = unpack_frame(a.packed, at, buffer);
        if (next < 0) {
            d.ok = false;
            return d;
        }
        at = (size_t)next;
        // Stores a copy, because the next frame is unpacked into the same buffer.
        d.frames.push_back(buffer);
    }
    d.ok = (at == a.packed.size());
    return d;
}

testutil::ChildResult run_anigen(const std::vector<std::string> &args) { return tooltest::run_tool("anigen", args); }

testutil::ChildResult convert(const std::vector<std::string> &args)
{
    const char *im = access("/usr/bin/convert", X_OK) == 0 ? "/usr/bin/convert" : "/usr/local/bin/convert";
    return testutil::run_program(im, args);
}

// Frames drawn by ImageMagick: a 250-step grey ramp on the top row (so that
// palette indices pass 238 and 128), a red bar that moves 7 pixels a frame
// over black, and the raw RGB of each frame for comparison.
std::vector<std::string> make_ramp_frames(const TempDir &dir, int count, std::vector<std::vector<uint8_t>> &rgb)
{
    std::vector<std::string> files;
    for (int f = 0; f < count; f++) {
        std::string ppm = dir.file("frame" + std::to_string(f) + ".ppm");
        std::string raw = dir.file("frame" + std::to_string(f) + ".rgb");
        // The bar is 31 pixels wide and starts at 10, 17, 24 and 31 in a four-frame set, well
        // inside the 250 columns. It covers rows 3 to 9 and so never touches the ramp in row 0.
        int x = 10 + 7 * f;
        // Antialiasing is off so that the bar adds only pure red. With the 250 greys that makes at
        // most 251 colours, few enough for the palette to hold them without reduction.
        auto r = convert({"-size", "250x12", "xc:black", "+antialias", "-fill", "red", "-draw",
                          "rectangle " + std::to_string(x) + ",3 " + std::to_string(x + 30) + ",9", "(", "-size",
                          "250x1", "gradient:black-white", ")", "-geometry", "+0+0", "-composite", "-depth", "8",
                          ppm});
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and does not
        // compile in a function that returns one.
        EXPECT_EQ(r.exit_status, 0) << r.err;
        // The raw pixels are made from the written PPM, not from the drawing commands, so they
        // match exactly what anigen is given.
        r = convert({ppm, "-depth", "8", "rgb:" + raw});
        EXPECT_EQ(r.exit_status, 0) << r.err;
        rgb.push_back(tooltest::read_bytes(raw));
        files.push_back(ppm);
    }
    return files;
}

}  // namespace

// Old and new headers with their field offsets: the width moves from 0 to 6
// (version 1, no transparent colour) or 9 (version 2 and later).
TEST(Anigen, HeaderKindsPlaceTheirFields)
{
    struct Case {
        std::vector<std::string> args;
        bool old_header;
        int version, fps;
        size_t width_offset;
        uint8_t transparent[3];
    };
    const Case cases[] = {
        {{"--header", "old"}, true, 0, 30, 0, {0, 255, 0}},
        {{"--version", "1", "--fps", "12"}, false, 1, 12, 6, {0, 255, 0}},
        {{"--fps", "15"}, false, 2, 15, 9, {0, 255, 0}},
        {{"--version", "3", "--transparent", "255,0,255", "--packer", "7"}, false, 3, 30, 9, {255, 0, 255}},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"-o", dir.file("a.ani"), "--pattern", "square", "--size", "8x6", "--frames",
                                         "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        auto r = run_anigen(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        Ani a = read_ani(dir.file("a.ani"));
        ASSERT_TRUE(a.ok);
        EXPECT_EQ(a.old_header, c.old_header);
        EXPECT_EQ(a.version, c.version);
        EXPECT_EQ(a.fps, c.fps);
        EXPECT_EQ(a.width_offset, c.width_offset);
        EXPECT_EQ(a.width, 8);
        EXPECT_EQ(a.height, 6);
        EXPECT_EQ(a.frame_count, 3);
        for (int k = 0; k < 3; k++) {
            EXPECT_EQ(a.transparent[k], c.transparent[k]);
            // The patterns' index 0 is the transparent colour.
            EXPECT_EQ(a.palette[k], c.transparent[k]);
        }
        // The argument count picks out the one row that passes --packer. Another row with six
        // arguments would be expected to have packer 7 as well.
        EXPECT_EQ(a.packer, c.args.size() == 6 ? 7 : 0);
        EXPECT_TRUE(decode_all(a).ok);
    }
}

// Key-frame tables: 6-byte entries of a frame number counted from 1 and the
// offset of that frame's data; every key frame can be unpacked alone.
TEST(Anigen, KeyFrameTablesNameFramesThatStandAlone)
{
    struct Case {
        const char *keyframes;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"none", {}},
        {"all", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"4", {1, 5, 9}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keyframes);
        TempDir dir;
        auto r = run_anigen({"-o", dir.file("k.ani"), "--pattern", "noise", "--size", "16x10", "--frames", "10",
                             "--keyframes", c.keyframes});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        Ani a = read_ani(dir.file("k.ani"));
        ASSERT_TRUE(a.ok);
        // The table sits right after the key-frame count.
        std::vector<uint8_t> bytes = tooltest::read_bytes(dir.file("k.ani"));
        // Offset of the key-frame count: 9 bytes before the width, 6 for width, height and frame
        // count, 1 for the packer and 768 of palette, 784 in all. It holds for the version 2
        // header that anigen writes by default.
        size_t count_at = 9 + 6 + 1 + 768;
        EXPECT_EQ(bytes[count_at] | (bytes[count_at + 1] << 8), (int)c.numbers.size());
        // After the count come the 6-byte entries, the 4-byte data size and the packed data, with
        // nothing between or behind them.
        EXPECT_EQ(bytes.size(), count_at + 2 + 6 * c.numbers.size() + 4 + a.packed.size());
        Decoded d = decode_all(a);
        ASSERT_TRUE(d.ok);
        // Fatal, because the loop below indexes the key table by the expected numbers.
        ASSERT_EQ(a.keys.size(), c.numbers.size());
        for (size_t k = 0; k < c.numbers.size(); k++) {
            // The table counts frames from 1, while `starts` and `frames` count from 0.
            int frame = a.keys[k].first - 1;
            EXPECT_EQ(a.keys[k].first, c.numbers[k]);
            EXPECT_EQ((size_t)a.keys[k].second, d.starts[frame]);
            // No stored index can be -1, as they are single bytes. A key frame that keeps a pixel
            // from its predecessor leaves a -1 here and fails the comparison.
            std::vector<int> alone((size_t)a.width * a.height, -1);
            ASSERT_GE(unpack_frame(a.packed, a.keys[k].second, alone), 0);
            EXPECT_EQ(alone, d.frames[frame]) << "key frame " << frame << " depends on the frame before it";
        }
    }
}

// Each packing method, forced on every frame, decodes back to the drawn
// frames: colours through the palette equal ImageMagick's pixels exactly.
TEST(Anigen, EveryMethodDecodesToTheInputFrames)
{
    TempDir dir;
    std::vector<std::vector<uint8_t>> rgb;
    std::vector<std::string> files = make_ramp_frames(dir, 4, rgb);
    // A single number forces that method on every frame, "0,1,2,3" gives frame f method f, and
    // "auto" leaves the choice to the tool, so its methods are not checked.
    for (const char *method : {"0", "1", "2", "3", "auto", "0,1,2,3"}) {
        SCOPED_TRACE(method);
        std::vector<std::string> args = {"-o", dir.file("m.ani"), "--method", method};
        args.insert(args.end(), files.begin(), files.end());
        auto r = run_anigen(args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        Ani a = read_ani(dir.file("m.ani"));
        ASSERT_TRUE(a.ok);
        ASSERT_EQ(a.width, 250);
        ASSERT_EQ(a.height, 12);
        ASSERT_EQ(a.frame_count, 4);
        Decoded d = decode_all(a);
        ASSERT_TRUE(d.ok);
        for (int f = 0; f < 4; f++) {
            if (std::string(method) == "0,1,2,3") {
                EXPECT_EQ(d.methods[f], f);
            } else if (std::string(method) != "auto") {
                EXPECT_EQ(d.methods[f], atoi(method));
            }
            // Mismatches are counted and reported once per frame, instead of one failure for each
            // wrong channel.
            int wrong = 0;
            bool saw_238 = false, saw_high = false;
            for (size_t p = 0; p < d.frames[f].size(); p++) {
                int index = d.frames[f][p];
                ASSERT_GE(index, 0);
                // Methods 1 and 3 would copy a 254 into the frame, so this catches a palette that
                // gives that index to a real colour.
                ASSERT_NE(index, 254) << "index 254 is never a colour";
                saw_238 |= (index == 238);
                saw_high |= (index >= 128);
                for (int ch = 0; ch < 3; ch++) {
                    wrong += a.palette[index * 3 + ch] != rgb[f][p * 3 + ch];
                }
            }
            EXPECT_EQ(wrong, 0) << "frame " << f;
            // Proves that the input really reaches the indices needing an escape or a run prefix;
            // without them the comparison above could pass with those cases untested.
            EXPECT_TRUE(saw_238 && saw_high);
        }
    }
}

// The square pattern: a square of side min(w, h) / 2 with a border of index
// 238 and an inside of index 200 over index 0, moving a pixel a frame; long
// runs of 0, runs of 238 and unchanged runs in the delta methods.
TEST(Anigen, RunsOfTheEscapeIndexAndLongRunsSurvivePacking)
{
    for (const char *method : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(method);
        TempDir dir;
        auto r = run_anigen({"-o", dir.file("s.ani"), "--pattern", "square", "--size", "64x48", "--frames", "6",
                             "--method", method});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        Ani a = read_ani(dir.file("s.ani"));
        Decoded d = decode_all(a);
        ASSERT_TRUE(d.ok);
        for (int f = 0; f < 6; f++) {
            std::map<int, int> counts;
            for (int v : d.frames[f]) {
                counts[v]++;
            }
            // The side is min(64, 48) / 2 = 24. Four edges sharing their corners give 4 * 23 = 92
            // border pixels, leaving 22 * 22 = 484 inside and 3072 - 576 = 2496 outside. The
            // counts are the same in all six frames because the square stays wholly in the
            // picture.
            EXPECT_EQ(counts[238], 4 * (24 - 1)) << "frame " << f;
            EXPECT_EQ(counts[200], 22 * 22);
            EXPECT_EQ(counts[0], 64 * 48 - 24 * 24);
            // The square's top-left corner moves right one pixel a frame.
            int x0 = f, y0 = f / 2;
            // The corner drops one row every second frame. In frame 3 it is at column 3, row 1,
            // which is index 67.
            EXPECT_EQ(d.frames[f][(size_t)y0 * 64 + x0], 238);
            EXPECT_EQ(d.frames[f][(size_t)(y0 + 1) * 64 + x0 + 1], 200);
        }
        // Frames after the first of the delta methods leave the pixels that
        // did not change untouched; the other methods write every pixel.
        bool delta = std::string(method) == "0" || std::string(method) == "2";
        for (int f = 0; f < 6; f++) {
            // Unpacking over -1 instead of the previous frame shows which pixels the data really
            // write.
            std::vector<int> untouched((size_t)64 * 48, -1);
            ASSERT_GE(unpack_frame(a.packed, d.starts[f], untouched), 0);
            int left = 0;
            for (int v : untouched) {
                left += (v == -1);
            }
            if (delta && f > 0) {
                // The old and new squares together fit in 25 by 25 pixels, so at least 3072 - 625
                // = 2447 pixels do not change between frames. Asking for more than 1536 leaves the
                // packer room to write some of them anyway.
                EXPECT_GT(left, 64 * 48 / 2) << "frame " << f;
            } else {
                // Also covers frame 0 of the delta methods, which has no frame before it and must
                // write every pixel.
                EXPECT_EQ(left, 0) << "frame " << f;
            }
        }
    }
}

// More than 255 colours are reduced to a palette that leaves index 254
// free, close to the input.
TEST(Anigen, ManyColoursAreReducedWithIndex254Free)
{
    TempDir dir;
    std::string ppm = dir.file("many.ppm");
    // Red and blue vary by row and green by column, so nearly every one of the 1024 pixels has its
    // own colour, far more than a palette can hold.
    auto r = convert({"-size", "32x32", "gradient:red-blue", "(", "-size", "32x32", "gradient:black-lime", "-rotate",
                      "90", ")", "-compose", "plus", "-composite", "-depth", "8", ppm});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    r = convert({ppm, "-depth", "8", "rgb:" + dir.file("many.rgb")});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::vector<uint8_t> rgb = tooltest::read_bytes(dir.file("many.rgb"));
    r = run_anigen({"-o", dir.file("q.ani"), ppm});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Ani a = read_ani(dir.file("q.ani"));
    Decoded d = decode_all(a);
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.frames.size(), 1u);
    double error = 0;
    for (size_t p = 0; p < d.frames[0].size(); p++) {
        int index = d.frames[0][p];
        ASSERT_NE(index, 254);
        for (int ch = 0; ch < 3; ch++) {
            error += std::abs((int)a.palette[index * 3 + ch] - (int)rgb[p * 3 + ch]);
        }
    }
    // The sum runs over 1024 pixels of three channels, so the limit of 8 levels allows a total
    // error below 24576.
    EXPECT_LT(error / (d.frames[0].size() * 3), 8.0) << "mean error per channel";
}

// Each refused command must exit with 1, name its reason on the error stream and leave no output
// file behind. The fresh directory per case ensures that a file found there came from that very
// run.
TEST(Anigen, RefusesWhatTheEngineCannotPlay)
{
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    const Case cases[] = {
        {{"--pattern", "square", "--size", "8x8", "--frames", "256"}, "at most 255"},
        {{"--pattern", "square", "--size", "8x8"}, "--frames"},
        {{"--pattern", "spiral", "--size", "8x8", "--frames", "2"}, "unknown pattern"},
        {{"--pattern", "square", "--size", "8x8", "--frames", "2", "--method", "4"}, "methods are 0 to 3"},
        {{"--pattern", "square", "--size", "8x8", "--frames", "2", "--header", "old", "--fps", "12"}, "no frame rate"},
        {{"nothere.ppm"}, "cannot read image"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::vector<std::string> args = {"-o", dir.file("x.ani")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.message);
        auto r = run_anigen(args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(testutil::file_exists(dir.file("x.ani")));
    }
    // Frames of different sizes.
    TempDir dir;
    // The two pictures differ in width only, so comparing heights alone would not be enough to
    // refuse them.
    ASSERT_EQ(convert({"-size", "4x4", "xc:red", dir.file("a.ppm")}).exit_status, 0);
    ASSERT_EQ(convert({"-size", "5x4", "xc:red", dir.file("b.ppm")}).exit_status, 0);
    auto r = run_anigen({"-o", dir.file("x.ani"), dir.file("a.ppm"), dir.file("b.ppm")});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("size of the first"), std::string::npos) << r.err;
}

// ".eff": the descriptor text and frame files named NAME_0000 onwards.
TEST(Anigen, EffWritesDescriptorAndNumberedFrames)
{
    TempDir dir;
    auto r = run_anigen({"--eff", dir.file("boom.eff"), "--type", "tga", "--fps", "15", "--pattern", "square",
                         "--size", "8x6", "--frames", "3"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(testutil::read_file(dir.file("boom.eff")), "$Type: tga\n$Frames: 3\n$FPS: 15\n");
    for (int f = 0; f < 3; f++) {
        std::vector<uint8_t> tga = tooltest::read_bytes(dir.file("boom_000" + std::to_string(f) + ".tga"));
        // An 18-byte header and 8 * 6 pixels of 3 bytes make 162 bytes; the exact match rules out
        // an identification field, a colour map or a footer.
        ASSERT_EQ(tga.size(), 18u + 8 * 6 * 3);
        EXPECT_EQ(tga[2], 2);                      // raw true colour
        EXPECT_EQ(tga[12] | (tga[13] << 8), 8);    // width
        EXPECT_EQ(tga[14] | (tga[15] << 8), 6);    // height
        EXPECT_EQ(tga[16], 24);
    }
    // Three frames are numbered 0 to 2, so a fourth file would mean one frame too many.
    EXPECT_FALSE(testutil::file_exists(dir.file("boom_0003.tga")));

    // PCX frames through ImageMagick: the 8-bit, one-plane, run-length kind.
    r = run_anigen({"--eff", dir.file("puff.eff"), "--type", "PCX", "--pattern", "bars", "--size", "8x6", "--frames",
                    "2"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    // The type is given as PCX but written in lower case, and without --fps the descriptor has no
    // $FPS line.
    EXPECT_EQ(testutil::read_file(dir.file("puff.eff")), "$Type: pcx\n$Frames: 2\n");
    std::vector<uint8_t> pcx = tooltest::read_bytes(dir.file("puff_0001.pcx"));
    // The smallest size that holds the 128-byte header and the trailing 256-colour palette, which
    // is a marker byte and 768 bytes of colours.
    ASSERT_GE(pcx.size(), 128u + 769u);
    EXPECT_EQ(pcx[0], 10);
    EXPECT_EQ(pcx[1], 5);
    EXPECT_EQ(pcx[2], 1);
    EXPECT_EQ(pcx[3], 8);
    EXPECT_EQ(pcx[65], 1);

    // A descriptor alone.
    r = run_anigen({"--eff", dir.file("shine.eff"), "--type", "dds", "--frames", "12"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(testutil::read_file(dir.file("shine.eff")), "$Type: dds\n$Frames: 12\n");
    // With neither a pattern nor input images, --frames only fills in the descriptor and no frame
    // file is made.
    EXPECT_FALSE(testutil::file_exists(dir.file("shine_0000.dds")));

    r = run_anigen({"--eff", dir.file("bad.eff"), "--type", "png", "--frames", "2"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(testutil::file_exists(dir.file("bad.eff")));
}

// TGA inputs in either row order, raw or run-length, read as the picture
// they hold.
TEST(Anigen, TgaInputsInEitherRowOrder)
{
    TempDir dir;
    std::string ppm = dir.file("src.ppm");
    // The yellow block fills rows 1 to 5 of 7 and looks the same upside down. Only the red point
    // in the top right corner reveals a wrong row order, so it must stay off the middle row.
    auto r = convert({"-size", "9x7", "xc:navy", "+antialias", "-fill", "yellow", "-draw", "rectangle 1,1 3,5",
                      "-fill", "red", "-draw", "point 8,0", "-depth", "8", ppm});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ASSERT_EQ(convert({ppm, "-depth", "8", "rgb:" + dir.file("src.rgb")}).exit_status, 0);
    std::vector<uint8_t> rgb = tooltest::read_bytes(dir.file("src.rgb"));
    struct Case {
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {{"-orient", "TopLeft"}},
        {{"-flip"}},
        {{"-orient", "TopLeft", "-compress", "RLE"}},
        {{"-flip", "-compress", "RLE"}},
    };
    for (const Case &c : cases) {
        // More than two options means that the row asks for run-length packing; a new row has to
        // fit that rule to be labelled correctly.
        SCOPED_TRACE(c.options[0] + (c.options.size() > 2 ? " rle" : ""));
        std::vector<std::string> args = {ppm};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir.file("in.tga"));
        ASSERT_EQ(convert(args).exit_status, 0);
        r = run_anigen({"-o", dir.file("t.ani"), dir.file("in.tga")});
        ASSERT_EQ(r.exit_status, 0) << r.err;
        Ani a = read_ani(dir.file("t.ani"));
        Decoded d = decode_all(a);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.frames.size(), 1u);
        int wrong = 0;
        for (size_t p = 0; p < d.frames[0].size(); p++) {
            for (int ch = 0; ch < 3; ch++) {
                // Every variant is compared with the same upright pixels. The picture has just
                // three colours, so the palette must reproduce them exactly.
                wrong += a.palette[d.frames[0][p] * 3 + ch] != rgb[p * 3 + ch];
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}
