// TGA headers and decoding: ImageMagick's 24 and 32-bit files (raw and
// run-length, top-down and bottom-up) against its own decoding, and
// hand-made 16-bit files, colour maps, footers and malformed data.

#include "palman/palman.h"
#include "support/image_fixture.h"
#include "tgautils/tgautils.h"

using imgtest::ImageTest;
using imgtest::put16;
using imgtest::put32;
using imgtest::put8;

namespace {

// The header fields the tests vary, with the id and colour map that follow the header. The
// defaults describe a single uncompressed 16-bit pixel (type 2) with rows stored top-down
// (descriptor bit 0x20); type 10 is the run-length form.
struct tga_fields {
    int type = 2;
    int w = 1, h = 1;
    int depth = 16;
    int descriptor = 0x20;
    std::string id;
    int cmap_type = 0;
    int cmap_length = 0;
    int cmap_bits = 0;
    std::string cmap;
};

// Writes the 18-byte header, then id, colour map and pixel data. Only the id length is taken from
// its text; cmap_length is written as given, so a test can declare more entries than it stores.
std::string tga_file(const tga_fields &f, const std::string &data)
{
    std::string out;
    put8(out, (int)f.id.size());
    put8(out, f.cmap_type);
    put8(out, f.type);
    put16(out, 0);
    put16(out, f.cmap_length);
    put8(out, f.cmap_bits);
    put16(out, 0);
    put16(out, 0);
    put16(out, f.w);
    put16(out, f.h);
    put8(out, f.depth);
    put8(out, f.descriptor);
    out += f.id;
    out += f.cmap;
    out += data;
    return out;
}

// Appends an area of `area` bytes and a version-2 footer naming offsets.
std::string with_footer(const std::string &file, const std::string &area, uint32_t extension, uint32_t developer)
{
    std::string out = file + area;
    put32(out, extension);
    put32(out, developer);
    out += "TRUEVISION-XFILE.";
    // The signature ends in a zero byte, which appending the literal alone would leave out. With
    // the two offsets the footer is 26 bytes long.
    out += '\0';
    return out;
}

std::string px16(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        put16(out, v);
    }
    return out;
}

// What the 16-bit destination holds for a 1-5-5-5 file pixel.
uint16_t packed_of(int v)
{
    v &= 0x7FFF;
    // The file's top bit is dropped, pure green becomes the transparent value 0, and other colours
    // get bit 15 set: 0x83E0 gives 0, 0x001F gives 0x801F.
    return v == 0x03E0 ? 0 : (uint16_t)(v | 0x8000);
}

}  // namespace

// Decodes the pictures with Cmdline_jpgtga off, where both calls must fail, and then on, where the
// pixels must match the reference byte for byte whatever the row order or packing.
TEST_F(ImageTest, TgaTrueColourFilesDecodeLikeImageMagick)
{
    const int w = 37, h = 23;
    const struct {
        const char *name;
        const char *format;
        int depth;
        std::vector<std::string> options;
    } cases[] = {
        {"raw24_top", "rgb", 24, {"-orient", "TopLeft"}},
        {"raw24_bottom", "rgb", 24, {"-flip"}},
        {"rle24_top", "rgb", 24, {"-compress", "RLE", "-orient", "TopLeft"}},
        {"rle24_bottom", "rgb", 24, {"-compress", "RLE", "-flip"}},
        {"raw32_top", "rgba", 32, {"-orient", "TopLeft"}},
        {"rle32_bottom", "rgba", 32, {"-compress", "RLE", "-flip"}},
    };
    for (const auto &c : cases) {
        // Runs of equal pixels so that the encoder makes both packet kinds.
        const int bytes = c.depth / 8;
        std::string pixels = imgtest::pattern(w, h, bytes);
        for (int y = 0; y < h; y++) {
            for (int x = 10; x < 30; x++) {
                for (int b = 0; b < bytes; b++) {
                    // The value depends on the row and channel only, so columns 10 to 29 form a
                    // run of 20 equal pixels between patterned ones. The largest value is 22 * 9 +
                    // 3 = 201, which fits a byte.
                    pixels[(size_t)(y * w + x) * bytes + b] = (char)(y * 9 + b);
                }
            }
        }
        make(std::string(c.name) + ".tga", c.format, w, h, pixels, c.options);
    }
    start();

    for (const auto &c : cases) {
        const std::string path = maps(std::string(c.name) + ".tga");
        // Eight extra bytes of 0xEE follow the picture; the first of them is checked after
        // decoding to catch a write past the end.
        std::vector<uint8_t> out((size_t)w * h * 4 + 8, 0xEE);

        // Only 16-bit files without "-jpgtga".
        Cmdline_jpgtga = 0;
        EXPECT_EQ(tga_read_header(c.name, nullptr, nullptr, nullptr, nullptr), TGA_ERROR_FAILED) << c.name;
        EXPECT_EQ(tga_read_bitmap(c.name, out.data(), nullptr, 4), TGA_ERROR_FAILED) << c.name;

        Cmdline_jpgtga = 1;
        int hw = 0, hh = 0, bpp = 0;
        ASSERT_EQ(tga_read_header(c.name, nullptr, &hw, &hh, &bpp), 0) << c.name;
        EXPECT_EQ(hw, w);
        EXPECT_EQ(hh, h);
        EXPECT_EQ(bpp, c.depth);

        ASSERT_EQ(tga_read_bitmap(c.name, out.data(), nullptr, 4), 0) << c.name;
        // ImageMagick's alpha of a picture without one is not always opaque
        // (stray transparent pixels on a busy machine): a 24-bit file is
        // opaque, so its reference is the colours with a full alpha added.
        std::string want = reference(path, "bgra");
        if (c.depth == 24) {
            const std::string bgr = reference(path, "bgr");
            want.clear();
            for (size_t i = 0; i + 2 < bgr.size(); i += 3) {
                want += bgr.substr(i, 3);
                want += (char)0xFF;
            }
        }
        EXPECT_EQ(std::string((const char *)out.data(), (size_t)w * h * 4), want) << c.name;
        EXPECT_EQ(out[(size_t)w * h * 4], 0xEE);

        // With three bytes a pixel there is no alpha to fill in, so the result is compared with
        // the plain colours.
        if (c.depth == 24) {
            std::vector<uint8_t> out3((size_t)w * h * 3);
            ASSERT_EQ(tga_read_bitmap(c.name, out3.data(), nullptr, 3), 0) << c.name;
            EXPECT_EQ(std::string((const char *)out3.data(), out3.size()), reference(path, "bgr")) << c.name;
        }
    }
}

TEST_F(ImageTest, TgaSixteenBitPixelsRunsAndRowOrder)
{
    tga_fields f;
    f.w = 3;
    f.h = 2;
    // Top row: red, transparent green with the top bit set, white.
    const std::string raw = px16({0x7C00, 0x83E0, 0x7FFF, 0x001F, 0x0421, 0x03E0});
    put("raw16.tga", tga_file(f, raw));
    f.descriptor = 0;  // bottom-up: the first stored row is the bottom one
    put("bottom16.tga", tga_file(f, raw));
    tga_fields r = f;
    r.type = 10;
    // r was copied after f turned bottom-up, so the top-down bit is set again. The 4 by 2 picture
    // has eight pixels, as many as the packets below deliver: 4 + 2 + 2.
    r.descriptor = 0x20;
    r.w = 4;
    r.h = 2;
    // 0x83: four copies of one pixel; 0x01: two raw pixels; 0x81: two copies.
    put("rle16.tga", tga_file(r, "\x83" + px16({0x1234}) + "\x01" + px16({0x0001, 0x0002}) + "\x81" + px16({0x03E0})));
    start();

    std::vector<uint8_t> out(12);
    ASSERT_EQ(tga_read_bitmap("raw16", out.data(), nullptr, 2), 0);
    const int want_top[6] = {0x7C00, 0x83E0, 0x7FFF, 0x001F, 0x0421, 0x03E0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(imgtest::u16_at(out, (size_t)i), packed_of(want_top[i])) << i;
    }

    ASSERT_EQ(tga_read_bitmap("bottom16", out.data(), nullptr, 2), 0);
    // The stored rows change places, while the pixels within a row keep their order.
    const int want_bottom[6] = {0x001F, 0x0421, 0x03E0, 0x7C00, 0x83E0, 0x7FFF};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(imgtest::u16_at(out, (size_t)i), packed_of(want_bottom[i])) << i;
    }

    std::vector<uint8_t> rle(16);
    ASSERT_EQ(tga_read_bitmap("rle16", rle.data(), nullptr, 2), 0);
    const int want_rle[8] = {0x1234, 0x1234, 0x1234, 0x1234, 0x0001, 0x0002, 0x03E0, 0x03E0};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(imgtest::u16_at(rle, (size_t)i), packed_of(want_rle[i])) << i;
    }

    // One byte a pixel: the nearest entry of the current palette.
    memset(Palette_current, 0, sizeof(Palette_current));
    auto entry = [](int i, int r8, int g8, int b8) {
        Palette_current[3 * i] = (ubyte)r8;
        Palette_current[3 * i + 1] = (ubyte)g8;
        Palette_current[3 * i + 2] = (ubyte)b8;
    };
    // The filler grey lies away from the tested colours, so each has one clear nearest entry.
    // Five-bit channels grow by a factor of 8 (31 becomes 248, 1 becomes 8), which makes entries
    // 10, 12, 13 and 14 exact matches.
    for (int i = 0; i < 255; i++) {
        entry(i, 100, 100, 100);
    }
    entry(10, 248, 0, 0);
    entry(11, 0, 255, 0);
    entry(12, 248, 248, 248);
    entry(13, 0, 0, 248);
    entry(14, 8, 8, 8);
    // The entries were written straight into Palette_current, so the change is announced before
    // the decoder looks colours up.
    palette_changed("none", 0);
    std::vector<uint8_t> idx(6);
    ASSERT_EQ(tga_read_bitmap("raw16", idx.data(), nullptr, 1), 0);
    // Red, transparent green, white, blue, dark grey, green: both greens land on entry 11, so the
    // top bit makes no difference here either.
    const uint8_t want_idx[6] = {10, 11, 12, 13, 14, 11};
    EXPECT_EQ(0, memcmp(idx.data(), want_idx, 6));

    // A wider destination gets the colour itself.
    std::vector<uint8_t> wide(6 * 4);
    ASSERT_EQ(tga_read_bitmap("raw16", wide.data(), nullptr, 4), 0);
    // The byte order is blue, green, red, alpha. Red is opaque at 248; transparent green keeps its
    // colour, at a full 255, and has alpha 0.
    const uint8_t first_two[8] = {0, 0, 248, 255, 0, 255, 0, 0};
    EXPECT_EQ(0, memcmp(wide.data(), first_two, 8));
}

// An offset in the footer marks where the pixel data must stop. Offsets of zero name no area, and
// offsets that contradict the file must make the decoder refuse it.
TEST_F(ImageTest, TgaFooterEndsTheDataAndMustPointInsideTheFile)
{
    Cmdline_jpgtga = 1;
    const int w = 16, h = 8;
    const std::string plain = make("base.tga", "rgb", w, h, imgtest::pattern(w, h, 3), {"-orient", "TopLeft"});
    const std::string rle =
        make("base_rle.tga", "rgb", w, h, imgtest::pattern(w, h, 3), {"-compress", "RLE", "-orient", "TopLeft"});
    const std::string file = testutil::read_file(plain);
    const std::string rle_file = testutil::read_file(rle);
    const uint32_t end = (uint32_t)file.size();
    const std::string area(495, '\x42');

    put("zero.tga", with_footer(file, "", 0, 0));
    put("ext.tga", with_footer(file, area, end, 0));
    // The developer area starts right behind the run-length data and the extension area later, so
    // here the earlier of the two offsets is the end of the picture.
    put("dev.tga", with_footer(rle_file, area, end + 400, (uint32_t)rle_file.size()));
    put("outside.tga", with_footer(file, area, end + 10000, 0));
    // Offset 5 lies within the 18-byte header, where no area can start.
    put("inside_header.tga", with_footer(file, area, 0, 5));
    // The area is said to start 40 bytes before the base file ends, which leaves too few bytes for
    // the pixels although the file itself is complete.
    put("short_data.tga", with_footer(file, area, end - 40, 0));
    start();

    // The image has no alpha: every pixel comes out opaque.
    std::string want;
    const std::string bgr = reference(plain, "bgr");
    for (size_t i = 0; i + 3 <= bgr.size(); i += 3) {
        want += bgr.substr(i, 3) + '\xFF';
    }
    for (const char *name : {"zero", "ext", "dev"}) {
        std::vector<uint8_t> out((size_t)w * h * 4);
        ASSERT_EQ(tga_read_bitmap(name, out.data(), nullptr, 4), 0) << name;
        EXPECT_EQ(std::string((const char *)out.data(), out.size()), want) << name;
    }
    for (const char *name : {"outside", "inside_header", "short_data"}) {
        std::vector<uint8_t> out((size_t)w * h * 4);
        EXPECT_EQ(tga_read_bitmap(name, out.data(), nullptr, 4), TGA_ERROR_FAILED) << name;
    }
}

// Pixels follow the colour map, so a wrong map size would shift them. The checks therefore look at
// the pixels as well as at the palette.
TEST_F(ImageTest, TgaColourMapIsSkippedOrStoredByItsEntrySize)
{
    const std::string pixels = px16({0x7C00, 0x001F});
    tga_fields f;
    f.w = 2;
    f.cmap_type = 1;
    f.cmap_length = 3;
    f.cmap_bits = 24;
    f.cmap = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);  // blue, green, red
    put("map24.tga", tga_file(f, pixels));
    tga_fields g = f;
    g.cmap_length = 2;
    g.cmap_bits = 16;
    g.cmap = px16({0x7C00, 0x03E0});
    // The id lies between header and map, so both the map and the pixels move back by its 11
    // bytes.
    g.id = "an image id";
    put("map16.tga", tga_file(g, pixels));
    tga_fields big = f;
    // 300 entries of three bytes make 900 bytes, more than the 768 a palette of 256 colours holds.
    // The surplus must be skipped, not stored, for the pixels to be found.
    big.cmap_length = 300;
    big.cmap = std::string(900, '\x10');
    put("map300.tga", tga_file(big, pixels));
    start();

    std::vector<uint8_t> palette(768, 0xEE);
    std::vector<uint8_t> out(4);
    ASSERT_EQ(tga_read_bitmap("map24", out.data(), palette.data(), 2), 0);
    // Entries are stored in the file as blue, green, red and handed out as red, green, blue: 1 2 3
    // becomes 3 2 1.
    const uint8_t want24[9] = {3, 2, 1, 6, 5, 4, 9, 8, 7};
    EXPECT_EQ(0, memcmp(palette.data(), want24, 9));
    // The buffer was filled with 0xEE, so zeros here show that the decoder clears the entries the
    // file does not define.
    for (size_t i = 9; i < 768; i++) {
        ASSERT_EQ(palette[i], 0) << i;
    }
    EXPECT_EQ(imgtest::u16_at(out, 0), packed_of(0x7C00));
    EXPECT_EQ(imgtest::u16_at(out, 1), packed_of(0x001F));

    ASSERT_EQ(tga_read_bitmap("map16", out.data(), palette.data(), 2), 0);
    // Map entries scale green by 8 like the other channels, giving 248, whereas a pure green pixel
    // decodes to 255.
    const uint8_t want16[6] = {248, 0, 0, 0, 248, 0};
    EXPECT_EQ(0, memcmp(palette.data(), want16, 6));
    EXPECT_EQ(imgtest::u16_at(out, 0), packed_of(0x7C00));
    EXPECT_EQ(imgtest::u16_at(out, 1), packed_of(0x001F));

    ASSERT_EQ(tga_read_bitmap("map300", out.data(), palette.data(), 2), 0);
    EXPECT_EQ(palette[767], 0x10);
    EXPECT_EQ(imgtest::u16_at(out, 1), packed_of(0x001F));
    // Without a palette buffer the map still has to be passed over to reach the pixels.
    ASSERT_EQ(tga_read_bitmap("map300", out.data(), nullptr, 2), 0);
    EXPECT_EQ(imgtest::u16_at(out, 0), packed_of(0x7C00));
}

// Covers data that ends early, headers that cannot be decoded and packets that overrun the
// picture. Only the last kind is still decoded, with the surplus dropped.
TEST_F(ImageTest, TgaMalformedFilesAreRefusedWithoutOverrun)
{
    Cmdline_jpgtga = 1;
    const int w = 37, h = 23;
    const std::string raw = make("raw.tga", "rgb", w, h, imgtest::pattern(w, h, 3), {"-orient", "TopLeft"});
    const std::string rle =
        make("rle.tga", "rgb", w, h, imgtest::pattern(w, h, 3), {"-compress", "RLE", "-orient", "TopLeft"});
    truncated_copy(raw, "raw_cut.tga", testutil::read_file(raw).size() - 10);
    truncated_copy(rle, "rle_cut.tga", testutil::read_file(rle).size() / 2);

    tga_fields f;
    f.type = 10;
    f.w = 3;
    f.h = 2;
    // Row one ends inside the first packet, which carries on into row two;
    // the last packet asks for 100 pixels more than the image holds.
    put("carry.tga", tga_file(f, "\x84" + px16({0x0011}) + "\xE3" + px16({0x0022})));
    tga_fields id = f;
    id.id = std::string(200, 'x');
    // The cut leaves the header and 42 of the 200 id bytes, so the file ends inside the id.
    put("long_id.tga", tga_file(id, "").substr(0, 60));
    tga_fields empty = f;
    empty.w = 0;
    put("empty.tga", tga_file(empty, ""));
    tga_fields mapped8 = f;
    mapped8.type = 1;
    mapped8.depth = 8;
    put("mapped8.tga", tga_file(mapped8, std::string(6, '\0')));
    tga_fields gray = f;
    gray.type = 3;
    put("gray.tga", tga_file(gray, std::string(12, '\0')));
    tga_fields map_cut = f;
    map_cut.type = 2;
    map_cut.cmap_type = 1;
    // 5000 entries of three bytes would need 15000 bytes, but only 30 follow the header.
    map_cut.cmap_length = 5000;
    map_cut.cmap_bits = 24;
    put("map_cut.tga", tga_file(map_cut, std::string(30, '\0')));
    start();

    // The picture takes 12 bytes; the other 32 are guards that must keep 0x5A.
    std::vector<uint8_t> out(6 * 2 + 32, 0x5A);
    ASSERT_EQ(tga_read_bitmap("carry", out.data(), nullptr, 2), 0);
    // 0x84 means five copies: three fill row one and two carry into row two. One pixel is left, so
    // of the 100 copies 0xE3 asks for only the first is used.
    const int want[6] = {0x0011, 0x0011, 0x0011, 0x0011, 0x0011, 0x0022};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(imgtest::u16_at(out, (size_t)i), packed_of(want[i])) << i;
    }
    for (size_t i = 12; i < out.size(); i++) {
        ASSERT_EQ(out[i], 0x5A) << i;
    }

    EXPECT_EQ(tga_read_header("gray", nullptr, nullptr, nullptr, nullptr), 0);  // the type is the decoder's
    // These fail on the header alone. The cut files are left out because their headers are intact
    // and the damage shows only when the pixels are read.
    const char *refused_header[] = {"empty", "mapped8", "missing"};
    for (const char *name : refused_header) {
        EXPECT_EQ(tga_read_header(name, nullptr, nullptr, nullptr, nullptr), TGA_ERROR_FAILED) << name;
    }
    const char *refused[] = {"raw_cut", "rle_cut", "long_id", "empty", "mapped8", "gray", "map_cut", "missing"};
    for (const char *name : refused) {
        // Sized for the largest picture in the list, so it is big enough for the smaller ones too.
        std::vector<uint8_t> big((size_t)w * h * 4 + 16, 0);
        EXPECT_EQ(tga_read_bitmap(name, big.data(), nullptr, 4), TGA_ERROR_FAILED) << name;
    }

    // Refusing files more often than there are file blocks would use them all up if a failing path
    // kept its file open. The 8 is the length of the refused list and must change with it.
    for (int i = 0; i < 3 * MAX_CFILE_BLOCKS; i++) {
        std::vector<uint8_t> big((size_t)w * h * 4, 0);
        tga_read_bitmap(refused[i % 8], big.data(), nullptr, 4);
        tga_read_header(refused[i % 8], nullptr, nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(handles_free());
}

// Feeds altered copies of three files to the decoder. Whether a copy decodes does not matter; it
// must not write past the size its own header gives, nor keep a file open.
TEST_F(ImageTest, TgaDamagedFilesStayInBounds)
{
    Cmdline_jpgtga = 1;
    std::string pixels = imgtest::pattern(30, 20, 4);
    for (size_t i = 0; i < pixels.size() / 2; i++) {
        // The first half changes value every 64 bytes, giving runs of 16 equal four-byte pixels;
        // the second half keeps the pattern for raw packets.
        pixels[i] = (char)(i / 64);  // runs for the run-length file
    }
    const std::string rle = make("rle.tga", "rgba", 30, 20, pixels, {"-compress", "RLE", "-flip"});
    const std::string raw = make("raw.tga", "rgb", 30, 20, imgtest::pattern(30, 20, 3), {"-orient", "TopLeft"});
    tga_fields f;
    f.type = 10;
    f.w = 8;
    f.h = 4;
    f.cmap_type = 1;
    f.cmap_length = 2;
    f.cmap_bits = 24;
    f.cmap = std::string(6, '\x20');
    // The picture has 32 pixels, and the first two packets fill it: 0x87 is 8 copies and 0x97 is
    // 24. The third brings eight raw pixels more than fit, and the area and footer come after
    // them.
    const std::string rle16 =
        with_footer(tga_file(f, "\x87" + px16({0x1234}) + "\x97" + px16({0x0421}) + "\x07" + std::string(16, '\x11')),
                    std::string(20, 'e'), 0, 0);
    start();

    int accepted = 0;
    for (const std::string &original : {testutil::read_file(rle), testutil::read_file(raw), rle16}) {
        for_each_mutation(original, "mut.tga", 300, [&](int i) {
            int w = 0, h = 0;
            // A copy with a refused header gives no size to allocate for, so there is nothing
            // further to check.
            if (tga_read_header("mut", nullptr, &w, &h, nullptr) != 0) {
                return;
            }
            accepted++;
            for (int bytes : {1, 2, 3, 4}) {
                const size_t n = (size_t)w * h * bytes;
                // The size follows the altered header, as a caller would do it, and 32 guard bytes
                // come after it.
                std::vector<uint8_t> out(n + 32, 0xA5);
                uint8_t palette[768];
                // The result is ignored because a damaged copy may rightly decode or fail; only
                // the guard bytes are judged.
                tga_read_bitmap("mut", out.data(), palette, bytes);
                for (size_t g = n; g < out.size(); g++) {
                    ASSERT_EQ(out[g], 0xA5) << "copy " << i << " at " << bytes << " bytes";
                }
            }
        });
    }
    // Makes sure that enough copies got past the header check, as otherwise the guard checks would
    // pass without having tested anything.
    EXPECT_GT(accepted, 100);
    EXPECT_TRUE(handles_free());
}
