// PCX headers and decoding at every destination size, against ImageMagick's
// 8-bit files and its decoding of them, plus hand-made files for scan-line
// padding, runs across lines, transparency and malformed data.

#include "palman/palman.h"
#include "pcxutils/pcxutils.h"
#include "support/image_fixture.h"

using imgtest::ImageTest;
using imgtest::put16;
using imgtest::put8;

namespace {

// A header, the data as given and the palette behind its marker byte.
std::string pcx_file(int w, int h, int bpl, const std::string &data, const std::string &palette, int version = 5,
                     int planes = 1, int bits = 8)
{
    // Fields are written in file order, so their offsets follow from the sizes: xmin at byte 4,
    // xmax at byte 8, planes at 65, bytes per line at 66. Tests that patch the returned string by
    // index depend on this order.
    std::string out;
    put8(out, 10);
    put8(out, version);
    put8(out, 1);
    put8(out, bits);
    put16(out, 0);
    put16(out, 0);
    // The right and bottom edges are inclusive, so an image 4 wide stores an xmax of 3.
    put16(out, w - 1);
    put16(out, h - 1);
    put16(out, 72);
    put16(out, 72);
    out += std::string(48, '\0');
    put8(out, 0);
    put8(out, planes);
    put16(out, bpl);
    put16(out, 1);
    // 70 bytes are written by now, and 58 more bring the header to 128, where the pixel data
    // starts.
    out += std::string(58, '\0');
    out += data;
    // The marker is written even when the palette is empty, so such a file ends in this byte.
    put8(out, 0x0C);
    out += palette;
    return out;
}

// Run-length encodes scan lines of indices, one line at a time.
std::string pcx_encode(const std::vector<std::string> &lines)
{
    std::string out;
    for (const std::string &line : lines) {
        size_t i = 0;
        while (i < line.size()) {
            size_t n = 1;
            // A count has only the low six bits of its byte, hence the limit of 63. A line of 64
            // equal bytes becomes a run of 63 and then a single byte. The scan stops at the end of
            // the line, so no run made here crosses into the next.
            while (i + n < line.size() && line[i + n] == line[i] && n < 63) {
                n++;
            }
            const uint8_t v = (uint8_t)line[i];
            // A byte of 192 or more has both top bits set and would read as a count. It therefore
            // needs a count even when it stands alone: 200 is written as 0xC1 0xC8.
            if (n > 1 || v > 191) {
                put8(out, 0xC0 | (int)n);
            }
            put8(out, v);
            i += n;
        }
    }
    return out;
}

// A palette whose entries are all different and none pure green.
std::string plain_palette()
{
    std::string pal;
    for (int i = 0; i < 256; i++) {
        put8(pal, i);
        put8(pal, (i * 3) & 0xFF);
        put8(pal, 255 - i);
    }
    // Multiplying by 3 modulo 256 gives 255 only for entry 85, so changing this one green byte is
    // enough to keep a full green out of the palette.
    pal[3 * 85 + 1] = 1;  // (85, 255, 170) would be close enough to matter
    return pal;
}

}  // namespace

TEST_F(ImageTest, PcxDecodesLikeImageMagickAtEveryDestinationSize)
{
    const int w = 37, h = 23;
    const std::string path =
        make("scene.pcx", "rgb", w, h, imgtest::pattern(w, h, 3), {"-colors", "200", "-type", "palette"});
    start();

    int hw = 0, hh = 0, bpp = 0;
    uint8_t pal[768];
    // Only scene.pcx was made, yet the name given ends in .tga: the reader has to replace the
    // extension, or add one when there is none, as in the reads below.
    ASSERT_EQ(pcx_read_header("scene.tga", nullptr, &hw, &hh, &bpp, pal), PCX_ERROR_NONE);
    EXPECT_EQ(hw, w);
    EXPECT_EQ(hh, h);
    EXPECT_EQ(bpp, 8);
    const std::string file = testutil::read_file(path);
    // The palette is the last 768 bytes of the file and must come back unscaled, three bytes an
    // entry.
    EXPECT_EQ(std::string((const char *)pal, 768), file.substr(file.size() - 768));

    const std::string rgb = reference(path, "rgb");
    const std::string bgra = reference(path, "bgra");
    ASSERT_EQ(rgb.size(), (size_t)w * h * 3);

    std::vector<uint8_t> idx((size_t)w * h);
    ASSERT_EQ(pcx_read_bitmap("scene", idx.data(), nullptr, 1), 0);
    std::string via_palette;
    // Indices cannot be compared with the reference directly, so each is looked up in the palette
    // that the header call returned. This ties the two calls together: a wrong palette or a wrong
    // index both show up here.
    for (uint8_t i : idx) {
        via_palette.append((const char *)pal + 3 * i, 3);
    }
    EXPECT_EQ(via_palette, rgb);

    std::vector<uint8_t> px32((size_t)w * h * 4);
    ASSERT_EQ(pcx_read_bitmap("scene", px32.data(), nullptr, 4), 0);
    EXPECT_EQ(std::string((const char *)px32.data(), px32.size()), bgra);

    std::vector<uint8_t> px16((size_t)w * h * 2);
    ASSERT_EQ(pcx_read_bitmap("scene", px16.data(), nullptr, 2), 0);
    for (int i = 0; i < w * h; i++) {
        const uint8_t *c = (const uint8_t *)rgb.data() + 3 * i;
        ASSERT_EQ(imgtest::u16_at(px16, (size_t)i), imgtest::pack1555(c[0], c[1], c[2], true)) << "pixel " << i;
    }
}

TEST_F(ImageTest, PcxHeaderRefusesOtherFlavoursAndBadSizes)
{
    const std::string pal = plain_palette();
    // This encodes to 0xC4 0x01, four pixels of index 1. The hand-made files below share it, so
    // each is refused for what was changed in its header or length, not for its pixel data.
    const std::string one_line = pcx_encode({std::string(4, '\1')});
    make("truecolor.pcx", "rgb", 8, 8, imgtest::pattern(8, 8, 3), {"-type", "truecolor"});
    put("v3.pcx", pcx_file(4, 1, 4, one_line, pal, 3));
    put("planes.pcx", pcx_file(4, 1, 4, one_line, pal, 5, 3));
    put("bits.pcx", pcx_file(4, 1, 4, one_line, pal, 5, 1, 4));
    // Three bytes a line cannot hold four 8-bit pixels.
    put("narrow.pcx", pcx_file(4, 1, 3, one_line, pal));
    put("nolines.pcx", pcx_file(4, 1, 0, one_line, pal));
    // The stored xmax is 39999, which fits 16 unsigned bits but is above 32767, the signed limit.
    put("wide.pcx", pcx_file(40000, 1, 40000, one_line, pal));
    std::string backwards = pcx_file(4, 1, 4, one_line, pal);
    // Low bytes of xmax and xmin. The width would come out as 0 - 3 + 1 = -2.
    backwards[8] = 0;  // xmax 0 below xmin 3
    backwards[4] = 3;
    put("backwards.pcx", backwards);
    // 100 bytes end inside the 128-byte header.
    put("short.pcx", pcx_file(4, 1, 4, one_line, pal).substr(0, 100));
    put("nopalette.pcx", pcx_file(4, 1, 4, one_line, ""));
    start();

    // No file is made for "missing", so that row tests the failure to open. The handle loop
    // further down indexes this table modulo 10, the number of rows, and must follow if rows are
    // added.
    const struct {
        const char *name;
        int rc;
    } cases[] = {
        {"truecolor", PCX_ERROR_WRONG_VERSION}, {"v3", PCX_ERROR_WRONG_VERSION},
        {"planes", PCX_ERROR_WRONG_VERSION},    {"bits", PCX_ERROR_WRONG_VERSION},
        {"narrow", PCX_ERROR_WRONG_VERSION},    {"nolines", PCX_ERROR_WRONG_VERSION},
        {"wide", PCX_ERROR_WRONG_VERSION},      {"backwards", PCX_ERROR_WRONG_VERSION},
        {"short", PCX_ERROR_NO_HEADER},         {"missing", PCX_ERROR_OPENING},
    };
    for (const auto &c : cases) {
        // The -1 shows that a refused file leaves the caller's width untouched. The bitmap reader
        // must give the same code as the header reader.
        int w = -1;
        EXPECT_EQ(pcx_read_header(c.name, nullptr, &w, nullptr, nullptr, nullptr), c.rc) << c.name;
        EXPECT_EQ(w, -1) << c.name;
        uint8_t buffer[64];
        EXPECT_EQ(pcx_read_bitmap(c.name, buffer, nullptr, 1), c.rc) << c.name;
    }

    // The header alone does not need the palette; asking for it does.
    EXPECT_EQ(pcx_read_header("nopalette", nullptr, nullptr, nullptr, nullptr, nullptr), PCX_ERROR_NONE);
    uint8_t palette[768];
    EXPECT_EQ(pcx_read_header("nopalette", nullptr, nullptr, nullptr, nullptr, palette), PCX_ERROR_BAD_DATA);

    // A handle leaked on an error path would add up over this many failing reads, which go round
    // all the refused files twice per block or more often than there are blocks.
    for (int i = 0; i < 2 * MAX_CFILE_BLOCKS; i++) {
        uint8_t buffer[64];
        pcx_read_bitmap(cases[i % 10].name, buffer, nullptr, 4);
        pcx_read_header(cases[i % 10].name, nullptr, nullptr, nullptr, nullptr, palette);
    }
    EXPECT_TRUE(handles_free());
}

TEST_F(ImageTest, PcxDropsScanLinePaddingAndRunsCrossLines)
{
    const std::string pal = plain_palette();
    // 640 x 480 with 641 bytes a line: the odd byte of every line is padding.
    const int w = 640, h = 480;
    std::vector<std::string> lines;
    std::string expected;
    for (int y = 0; y < h; y++) {
        std::string line;
        for (int x = 0; x < w; x++) {
            // Values stay below 200 but do pass 191, so the encoder's escape for high bytes is
            // used as well.
            line += (char)((x / 3 + y) % 200);
        }
        expected += line;
        // 0xEE is 238, a value no pixel has, so a padding byte that slips into the output cannot
        // go unnoticed.
        lines.push_back(line + '\xEE');
    }
    put("padded.pcx", pcx_file(w, h, 641, pcx_encode(lines), pal));

    // 0xC5 0x07 is five pixels of 7 running from line one into line two.
    put("straddle.pcx", pcx_file(4, 2, 4, std::string("\x01\x02\xC5\x07\x03", 5), pal));
    start();

    // The one extra byte is a guard against writing past the last pixel.
    std::vector<uint8_t> out((size_t)w * h + 1, 0x99);
    ASSERT_EQ(pcx_read_bitmap("padded", out.data(), nullptr, 1), 0);
    EXPECT_EQ(std::string((const char *)out.data(), (size_t)w * h), expected);
    EXPECT_EQ(out[(size_t)w * h], 0x99);

    uint8_t small[8];
    ASSERT_EQ(pcx_read_bitmap("straddle", small, nullptr, 1), 0);
    const uint8_t want[8] = {1, 2, 7, 7, 7, 7, 7, 3};
    EXPECT_EQ(0, memcmp(small, want, 8));
}

TEST_F(ImageTest, PcxGreenIsTransparentAndNonDarkeningKeepsOnlyItsColours)
{
    std::string pal = plain_palette();
    auto set = [&pal](int i, int r, int g, int b) {
        pal[3 * i] = (char)r;
        pal[3 * i + 1] = (char)g;
        pal[3 * i + 2] = (char)b;
    };
    set(1, 0, 255, 0);
    set(2, 255, 0, 255);
    set(3, 10, 20, 30);
    // All four bytes are below 192 and stand for one pixel each. The explicit length is needed
    // because the string begins with a zero byte.
    put("keys.pcx", pcx_file(4, 1, 4, std::string("\x00\x01\x02\x03", 4), pal));
    start();

    uint8_t px32[16];
    ASSERT_EQ(pcx_read_bitmap("keys", px32, nullptr, 4), 0);
    // Bytes are in blue, green, red, alpha order. Index 0 is (0, 0, 255) in the plain palette, so
    // it gives 255, 0, 0, 255; the green entry becomes four zeros, alpha included.
    const uint8_t want32[16] = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 255, 30, 20, 10, 255};
    EXPECT_EQ(0, memcmp(px32, want32, 16));

    std::vector<uint8_t> px16(8);
    ASSERT_EQ(pcx_read_bitmap("keys", px16.data(), nullptr, 2), 0);
    EXPECT_EQ(imgtest::u16_at(px16, 0), imgtest::pack1555(0, 0, 255, true));
    EXPECT_EQ(imgtest::u16_at(px16, 1), 0);  // transparent in the texture format
    EXPECT_EQ(imgtest::u16_at(px16, 3), imgtest::pack1555(10, 20, 30, true));

    // The alpha-only lock keeps the indices.
    ASSERT_EQ(pcx_read_bitmap("keys", px16.data(), nullptr, 2, 1), 0);
    // Index 1 is the green entry, yet it reads back as 1 and not 0: no colour key is applied here.
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(imgtest::u16_at(px16, (size_t)i), i);
    }

    const uint8_t nondark[3] = {255, 0, 255};
    palette_set_nondarkening_list(nondark, 1);
    ASSERT_EQ(pcx_read_bitmap("keys", px16.data(), nullptr, 2, 0, 1), 0);
    // The list is set apart from the read call and would still apply to later reads, so it is
    // emptied again.
    palette_set_nondarkening_list(nullptr, 0);
    EXPECT_EQ(imgtest::u16_at(px16, 0), 0);
    EXPECT_EQ(imgtest::u16_at(px16, 1), 0);
    EXPECT_EQ(imgtest::u16_at(px16, 2), imgtest::pack1555(255, 0, 255, true));
    EXPECT_EQ(imgtest::u16_at(px16, 3), 0);

    // No 24-bit output: nothing is stored.
    uint8_t px24[12];
    memset(px24, 0x77, sizeof(px24));
    EXPECT_EQ(pcx_read_bitmap("keys", px24, nullptr, 3), 0);
    for (uint8_t b : px24) {
        EXPECT_EQ(b, 0x77);
    }
}

TEST_F(ImageTest, PcxMalformedDataNeverWritesOutsideTheImage)
{
    const std::string pal = plain_palette();
    // 3 x 2 image; the last run asks for 60 pixels.
    put("overrun.pcx", pcx_file(3, 2, 3, std::string("\x05\xFC\x09", 3), pal));
    const int w = 160, h = 120;
    const std::string full =
        make("scene.pcx", "rgb", w, h, imgtest::pattern(w, h, 3), {"-colors", "200", "-type", "palette"});
    const std::string bytes = testutil::read_file(full);
    // Taking off the 128-byte header, the marker and the 768 palette bytes leaves the size of the
    // run-length data. The cut falls halfway through it, so the header stays whole.
    const size_t data_bytes = bytes.size() - 128 - 769;
    truncated_copy(full, "cut.pcx", 128 + data_bytes / 2);
    start();

    // Unclipped, the run would end at byte 61, well inside the 64 guard bytes.
    std::vector<uint8_t> out(6 + 64, 0x5A);
    EXPECT_EQ(pcx_read_bitmap("overrun", out.data(), nullptr, 1), PCX_ERROR_BAD_DATA);
    for (size_t i = 6; i < out.size(); i++) {
        ASSERT_EQ(out[i], 0x5A) << i;
    }

    // Data cut off: what was decoded stays, the rest is zero, and the read
    // succeeds. The palette is whatever the last 768 bytes now are.
    const size_t n = (size_t)w * h;
    std::vector<uint8_t> whole(n);
    ASSERT_EQ(pcx_read_bitmap("scene", whole.data(), nullptr, 1), 0);
    std::vector<uint8_t> cut(n + 16, 0xEE);
    ASSERT_EQ(pcx_read_bitmap("cut", cut.data(), nullptr, 1), 0);
    // Counts the leading pixels that agree with the uncut file. Both bounds matter: ten rows at
    // least must survive, but not the whole image.
    size_t same = 0;
    while (same < n && cut[same] == whole[same]) {
        same++;
    }
    EXPECT_GT(same, (size_t)w * 10);  // the rows the data gave
    EXPECT_LT(same, n);
    for (size_t i = n - w; i < n; i++) {
        ASSERT_EQ(cut[i], 0) << i;
    }
    EXPECT_EQ(cut[n], 0xEE);

    std::vector<uint8_t> cut32(n * 4 + 16, 0xEE);
    ASSERT_EQ(pcx_read_bitmap("cut", cut32.data(), nullptr, 4), 0);
    // This is the alpha byte of the last pixel. An opaque palette colour would have 255 here, so
    // missing pixels are plain zeros and not index 0 looked up in the palette.
    EXPECT_EQ(cut32[n * 4 - 1], 0);
    EXPECT_EQ(cut32[n * 4], 0xEE);
}

TEST_F(ImageTest, PcxDamagedFilesStayInBounds)
{
    const std::string path =
        make("scene.pcx", "rgb", 40, 30, imgtest::pattern(40, 30, 3), {"-colors", "60", "-type", "palette"});
    start();

    int accepted = 0;
    for_each_mutation(testutil::read_file(path), "mut.pcx", 400, [&](int i) {
        int w = 0, h = 0;
        // A refused copy is a fine outcome; returning ends the work on this copy only.
        if (pcx_read_header("mut", nullptr, &w, &h, nullptr, nullptr) != 0) {
            return;
        }
        accepted++;
        for (int bytes : {1, 2, 4}) {
            // The buffer is sized from what the damaged header itself claims, so the decoder is
            // held to the size it reported.
            const size_t n = (size_t)w * h * bytes;
            std::vector<uint8_t> out(n + 32, 0xA5);
            // The result is ignored on purpose: damaged data may decode or fail, and only the 32
            // guard bytes count.
            pcx_read_bitmap("mut", out.data(), nullptr, bytes);
            for (size_t g = n; g < out.size(); g++) {
                ASSERT_EQ(out[g], 0xA5) << "copy " << i << " at " << bytes << " bytes";
            }
        }
    });
    // Without this the test could pass while nearly all copies were turned away at the header and
    // the decoder hardly ran.
    EXPECT_GT(accepted, 100);
    EXPECT_TRUE(handles_free());
}
