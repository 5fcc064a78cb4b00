// DDS header results, data reads and exports, against files written by
// ImageMagick and hand-made headers for what it does not write (DXT3, cube
// maps, palettes, broken sizes).

#include "ddsutils/ddsutils.h"
#include "osapi/osregistry.h"
#include "support/image_fixture.h"

using imgtest::ImageTest;
using imgtest::put32;

namespace {

// The header values a test may vary. The defaults describe a 64 x 64 DXT1 picture with no linear
// size, no level count and no cube map bits, so a case sets just the fields it is about.
struct dds_fields {
    uint32_t w = 64, h = 64, linear = 0, depth = 0, mips = 0;
    uint32_t pf_flags = 0x4;  // four-character code
    std::string fourcc = "DXT1";
    uint32_t bits = 0;
    uint32_t caps2 = 0;
};

// A 128-byte header followed by data_bytes bytes of a counting pattern.
std::string dds_file(const dds_fields &f, size_t data_bytes, const char *signature = "DDS ")
{
    // Exactly four characters are taken, without the terminator, so a replacement signature needs
    // at least four of its own.
    std::string out(signature, 4);
    put32(out, 124);
    put32(out, 0x1007);
    // Height comes before width in a DDS header. With the signature at 0, the height sits at byte
    // 12, the width at 16 and the linear size at 20.
    put32(out, f.h);
    put32(out, f.w);
    put32(out, f.linear);
    put32(out, f.depth);
    put32(out, f.mips);
    for (int i = 0; i < 11; i++) {
        put32(out, 0);
    }
    put32(out, 32);
    put32(out, f.pf_flags);
    // The code is padded or cut to four bytes in a copy. An empty code thus becomes four zero
    // bytes and the header still ends at byte 128.
    std::string code = f.fourcc;
    code.resize(4, '\0');
    out += code;
    put32(out, f.bits);
    // The four channel masks stay zero, also for uncompressed files, so the tests that accept such
    // files describe the pixels by bit count alone.
    for (int i = 0; i < 4; i++) {
        put32(out, 0);
    }
    put32(out, 0x1000);
    put32(out, f.caps2);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // The bytes run 1, 8, 15 and so on, modulo 256. As 7 is odd, all 256 values occur before the
    // pattern repeats, so data read from a shifted offset would show.
    for (size_t i = 0; i < data_bytes; i++) {
        out += (char)(i * 7 + 1);
    }
    return out;
}

// What a header read reported. The -1 defaults mark a field the reader did not write, which lets a
// test tell "left alone" from a reported 0.
struct header_result {
    int rc = -1, w = -1, h = -1, bpp = -1, ct = -1, levels = -1, size = -1;
};

// Reads by name: the null file argument makes the reader open and close the file itself, and the
// null palette asks for no colours.
header_result read_header(const char *name)
{
    header_result r;
    r.rc = dds_read_header(name, nullptr, &r.w, &r.h, &r.bpp, &r.ct, &r.levels, &r.size, nullptr);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header results on ImageMagick's files

TEST_F(ImageTest, DdsHeaderOfImageMagickFiles)
{
    const std::string rgba = imgtest::pattern(64, 32, 4);
    // With mipmaps=0 the file holds the top level alone. The other two files leave the option out
    // and get a full chain, seven levels from 64x32 down to 1x1.
    make("dxt1.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0"});
    make("dxt5.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=dxt5"});
    make("plain.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=none"});
    start();
    Bm_dxt_supported = 1;

    // Sizes are sums over the levels. DXT1 takes 8 bytes per 4x4 block, so 64x32 is 16 * 8 * 8 =
    // 1024. DXT5 takes 16 bytes, and levels smaller than a block still cost a whole one, hence the
    // three 16s at the end. The plain file counts 4 bytes per pixel down to a single pixel.
    struct expected {
        const char *name;
        int bpp, ct, levels, size;
    } cases[] = {
        {"dxt1.tga", 24, DDS_DXT1, 1, 1024},  // the extension given is replaced
        {"dxt5", 32, DDS_DXT5, 7, 2048 + 512 + 128 + 32 + 16 + 16 + 16},
        {"plain.dds", 32, DDS_UNCOMPRESSED, 7, 8192 + 2048 + 512 + 128 + 32 + 8 + 4},
    };
    for (const expected &e : cases) {
        const header_result r = read_header(e.name);
        EXPECT_EQ(r.rc, DDS_ERROR_NONE) << e.name;
        EXPECT_EQ(r.w, 64) << e.name;
        EXPECT_EQ(r.h, 32) << e.name;
        EXPECT_EQ(r.bpp, e.bpp) << e.name;
        EXPECT_EQ(r.ct, e.ct) << e.name;
        EXPECT_EQ(r.levels, e.levels) << e.name;
        EXPECT_EQ(r.size, e.size) << e.name;
    }

    // Compressed files need S3TC from the driver; plain ones do not.
    Bm_dxt_supported = 0;
    EXPECT_EQ(read_header("dxt5").rc, DDS_ERROR_NO_COMPRESSION);
    EXPECT_EQ(read_header("plain").rc, DDS_ERROR_NONE);

    // An open file is read from its start and left open.
    cfile *f = cf_open("plain.dds", "rb");
    ASSERT_NE(f, nullptr);
    // Moving away from the start first makes the check meaningful: a reader that went on from byte
    // 50 would not find the signature.
    cf_seek(f, 50, CF_SEEK_SET);
    int size = 0;
    // No file called "ignored" was made, so success shows that the open file is used and not the
    // name. The null arguments also show that each result but the size can be left out here.
    EXPECT_EQ(dds_read_header("ignored", f, nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr), 0);
    // The sum of the seven plain levels in the table above: 8192 + 2048 + 512 + 128 + 32 + 8 + 4.
    EXPECT_EQ(size, 10924);
    // A position can still be asked for, so the reader did not close the caller's file. Closing it
    // remains the caller's job.
    EXPECT_GE(cf_tell(f), 0);
    cf_close(f);

    EXPECT_EQ(read_header("missing").rc, DDS_ERROR_INVALID_FILENAME);
}

TEST_F(ImageTest, DdsHeaderSizesAndCodesOfHandMadeFiles)
{
    // One hand-made file and its expected result. data is the number of bytes after the header;
    // the last three values count only when rc is 0 and are -1 otherwise.
    struct hand_case {
        const char *name;
        dds_fields f;
        size_t data;
        int rc, ct, bpp, size;
    };
    dds_fields dxt1_256;
    dxt1_256.w = dxt1_256.h = 256;
    dxt1_256.mips = 9;
    dds_fields cube5;
    cube5.fourcc = "DXT5";
    // The linear size is per face. 64x64 DXT5 needs 16 * 16 * 16 = 4096 bytes, but the larger
    // stated 16384 is what counts, so the whole map is 6 * 16384 = 98304.
    cube5.linear = 16384;
    // 0x200 marks a cube map and 0xFC00 holds the six face bits.
    cube5.caps2 = 0x200 | 0xFC00;
    dds_fields cube3 = cube5;
    cube3.fourcc = "DXT3";
    // Without a linear size the reader works it out: 8x8 is four blocks of 16 bytes, 64 per face.
    cube3.linear = 0;
    cube3.w = cube3.h = 8;
    dds_fields dxt3;
    dxt3.fourcc = "DXT3";
    dxt3.w = 16;
    dxt3.h = 8;
    dds_fields dxt1_100;
    // 100 is a multiple of the block side but not a power of two. The file carries its full 25 *
    // 25 * 8 = 5000 bytes, so the refusal is about the sides and not about missing data.
    dxt1_100.w = dxt1_100.h = 100;
    dds_fields rgb_100;
    // The same sides are accepted for uncompressed data, at 100 * 100 * 3 = 30000 bytes.
    rgb_100.w = rgb_100.h = 100;
    rgb_100.pf_flags = 0x40;
    rgb_100.fourcc = "";
    rgb_100.bits = 24;
    dds_fields volume = rgb_100;
    volume.w = volume.h = 4;
    volume.depth = 4;
    volume.mips = 3;  // 4x4x4, 2x2x2, 1x1x1 at 3 bytes
    dds_fields cube_plain = rgb_100;
    cube_plain.w = cube_plain.h = 4;
    cube_plain.bits = 32;
    // A single face bit is enough to be accepted, and the size still covers six faces of 4 * 4 * 4
    // = 64 bytes.
    cube_plain.caps2 = 0x200 | 0x400;
    dds_fields dxt2 = dxt3;
    // DXT2 and DXT4 are known codes with their own "unsupported" result, while a code the reader
    // does not know, as in the next case but one, gives "invalid format".
    dxt2.fourcc = "DXT2";
    dds_fields dxt4 = dxt3;
    dxt4.fourcc = "DXT4";
    dds_fields other = dxt3;
    other.fourcc = "ATI2";
    dds_fields no_format = rgb_100;
    no_format.pf_flags = 0x2;  // alpha only: neither RGB nor palette
    dds_fields faceless = cube5;
    // The cube map mark without any face bit has its own error code.
    faceless.caps2 = 0x200;

    // For each accepted file the data count equals the expected size, so the file backs the
    // reported size to the byte.
    const hand_case cases[] = {
        {"dxt1_256", dxt1_256, 43704, 0, DDS_DXT1, 24, 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8},
        {"cube5", cube5, 98304, 0, DDS_CUBEMAP_DXT5, 32, 98304},
        {"cube3", cube3, 6 * 64, 0, DDS_CUBEMAP_DXT3, 32, 6 * 64},
        {"dxt3", dxt3, 128, 0, DDS_DXT3, 32, 128},
        {"dxt1_100", dxt1_100, 5000, DDS_ERROR_NON_POWER_OF_2, -1, -1, -1},
        {"rgb_100", rgb_100, 30000, 0, DDS_UNCOMPRESSED, 24, 30000},
        {"volume", volume, 192 + 24 + 3, 0, DDS_UNCOMPRESSED, 24, 192 + 24 + 3},
        {"cube_plain", cube_plain, 6 * 64, 0, DDS_CUBEMAP_UNCOMPRESSED, 32, 6 * 64},
        {"dxt2", dxt2, 128, DDS_ERROR_UNSUPPORTED, -1, -1, -1},
        {"dxt4", dxt4, 128, DDS_ERROR_UNSUPPORTED, -1, -1, -1},
        {"other", other, 128, DDS_ERROR_INVALID_FORMAT, -1, -1, -1},
        {"no_format", no_format, 30000, DDS_ERROR_INVALID_FORMAT, -1, -1, -1},
        {"faceless", faceless, 98304, DDS_ERROR_CUBEMAP_FACES, -1, -1, -1},
    };
    for (const hand_case &c : cases) {
        put(std::string(c.name) + ".dds", dds_file(c.f, c.data));
    }
    // Everything but the signature is valid here, so the bad-header result can come from nothing
    // else.
    put("sig.dds", dds_file(dxt3, 128, "DDSX"));
    // Two bytes cannot even hold the signature. That counts as a bad header, whereas a file cut
    // after its signature counts as truncated.
    put("tiny.dds", "DD");
    start();
    Bm_dxt_supported = 1;

    for (const hand_case &c : cases) {
        const header_result r = read_header(c.name);
        EXPECT_EQ(r.rc, c.rc) << c.name;
        if (c.rc == 0) {
            EXPECT_EQ(r.ct, c.ct) << c.name;
            EXPECT_EQ(r.bpp, c.bpp) << c.name;
            EXPECT_EQ(r.size, c.size) << c.name;
        } else {
            // Nothing is reported on failure.
            EXPECT_EQ(r.size, -1) << c.name;
        }
    }
    EXPECT_EQ(read_header("sig").rc, DDS_ERROR_BAD_HEADER);
    EXPECT_EQ(read_header("tiny").rc, DDS_ERROR_BAD_HEADER);

    // The uncompressed cube map needs S3TC as the compressed kinds do.
    Bm_dxt_supported = 0;
    EXPECT_EQ(read_header("cube_plain").rc, DDS_ERROR_NO_COMPRESSION);
    EXPECT_EQ(read_header("rgb_100").rc, DDS_ERROR_NONE);
}

// Sizes the file does not back are refused instead of being handed to the
// bitmap manager as a buffer size.
TEST_F(ImageTest, DdsSizesThatRunPastTheFileAreRefused)
{
    const std::string rgba = imgtest::pattern(64, 32, 4);
    const std::string full =
        make("chain.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=dxt5"});
    // Header plus the 64x32 and 32x16 levels. The full chain needs 2768 bytes of data and 2560 are
    // left.
    truncated_copy(full, "chain_cut.dds", 128 + 2048 + 512);  // levels 2.. missing
    truncated_copy(full, "header_cut.dds", 100);

    dds_fields big_linear;
    // Just below the largest signed 32-bit value: adding the 128 header bytes gives 0x80000070,
    // which would turn negative in a signed 32-bit sum and slip past a comparison with the file
    // length.
    big_linear.linear = 0x7FFFFFF0;
    put("big_linear.dds", dds_file(big_linear, 64));
    dds_fields endless;  // a level count no file can back
    // Read as a signed number this is -1. The 4096 data bytes do hold the real chain of 2744, so
    // the refusal comes from the count itself.
    endless.mips = 0xFFFFFFFF;
    put("endless.dds", dds_file(endless, 4096));
    dds_fields huge;  // 32-bit sides whose product overflows 32 bits
    huge.pf_flags = 0x40;
    huge.fourcc = "";
    huge.bits = 32;
    // 30000 * 30000 * 4 is 3,600,000,000, above the signed 32-bit limit of 2,147,483,647.
    huge.w = 30000;
    huge.h = 30000;
    put("huge.dds", dds_file(huge, 16));
    dds_fields too_wide = huge;
    // 65536 is a power of two and all its data are present, so this checks the limit on a side.
    // The reader reports it, like a zero side, with the same code as a side that is no power of
    // two.
    too_wide.w = 65536;
    too_wide.h = 1;
    put("too_wide.dds", dds_file(too_wide, 65536 * 4));
    dds_fields zero = huge;
    zero.w = 0;
    put("zero.dds", dds_file(zero, 16));
    dds_fields odd_bits = huge;
    odd_bits.w = odd_bits.h = 4;
    // Twelve bits per pixel is no whole number of bytes; the 64 data bytes are more than the
    // picture needs, which leaves the depth as the ground for refusal.
    odd_bits.bits = 12;
    put("odd_bits.dds", dds_file(odd_bits, 64));
    start();
    Bm_dxt_supported = 1;

    const struct {
        const char *name;
        int rc;
    } cases[] = {
        {"chain", DDS_ERROR_NONE},
        {"chain_cut", DDS_ERROR_TRUNCATED},
        {"header_cut", DDS_ERROR_TRUNCATED},
        {"big_linear", DDS_ERROR_TRUNCATED},
        {"endless", DDS_ERROR_TRUNCATED},
        {"huge", DDS_ERROR_TRUNCATED},
        {"too_wide", DDS_ERROR_NON_POWER_OF_2},
        {"zero", DDS_ERROR_NON_POWER_OF_2},
        {"odd_bits", DDS_ERROR_INVALID_FORMAT},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read_header(c.name).rc, c.rc) << c.name;
        // The fill value shows whether a refused read touched the caller's buffer.
        std::vector<uint8_t> buffer(4096, 0xAB);
        if (c.rc != 0) {
            EXPECT_EQ(dds_read_bitmap(c.name, buffer.data(), nullptr), c.rc) << c.name;
            EXPECT_EQ(buffer[0], 0xAB) << c.name;  // nothing read on refusal
        }
    }

    // Every path closes what it opened: far more reads than handles.
    for (int i = 0; i < 3 * MAX_CFILE_BLOCKS; i++) {
        // Cycling through the table mixes accepted files with each kind of refusal, so a handle
        // lost on one path would use up the blocks.
        const auto &c = cases[i % (sizeof(cases) / sizeof(cases[0]))];
        uint8_t palette[1024];
        dds_read_header(c.name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, palette);
    }
    EXPECT_TRUE(handles_free());
}

// A linear size below what the top level's blocks need understates the data:
// the texture upload would read the level at its real size. Refused with the
// bad-size code whether or not the file goes on past the stated size.
TEST_F(ImageTest, DdsLinearSizeBelowTheTopLevelIsRefused)
{
    const std::string rgba = imgtest::pattern(256, 256, 4);
    const std::string full = make("full.dds", "rgba", 256, 256, rgba,
                                  {"-define", "dds:compression=dxt1", "-define", "dds:mipmaps=0"});
    // Rewrites the linear size at byte 20 of a good file and keeps at most keep bytes. The min
    // stops resize from lengthening the file with zeros when keep exceeds its size.
    auto with_linear = [&](const std::string &name, uint32_t linear, size_t keep) {
        std::string bytes = testutil::read_file(full);
        std::string word;
        put32(word, linear);
        bytes.replace(20, 4, word);
        bytes.resize(std::min(keep, bytes.size()));
        put(name, bytes);
    };
    with_linear("understated.dds", 8, 128 + 8);          // what the header says, and no more
    with_linear("understated_long.dds", 8, 1 << 20);     // the real data still follows
    // The boundary: 256x256 DXT1 needs 64 * 64 * 8 = 32768 bytes. One block less is refused, and
    // the exact figure in the next file passes.
    with_linear("one_block_short.dds", 32768 - 8, 1 << 20);
    with_linear("exact.dds", 32768, 1 << 20);
    dds_fields huge;  // 4096 x 4096 DXT1 claiming 8 bytes
    huge.w = huge.h = 4096;
    huge.linear = 8;
    // The file holds the 8 bytes it claims, so a check against the file length alone would accept
    // it. The top level really needs 1024 * 1024 * 8 = 8388608.
    put("huge_understated.dds", dds_file(huge, 8));
    dds_fields cube = huge;
    cube.w = cube.h = 64;
    cube.caps2 = 0x200 | 0xFC00;
    // The same for a cube map: six faces of 8 bytes are present, while each 64x64 face needs 2048.
    put("cube_understated.dds", dds_file(cube, 6 * 8));
    start();
    Bm_dxt_supported = 1;

    // The unchanged file is accepted, so the refusals below come from the edited field.
    EXPECT_EQ(read_header("full").size, 32768);
    const struct {
        const char *name;
        int rc;
    } cases[] = {
        {"understated", DDS_ERROR_NON_POWER_OF_2},      {"understated_long", DDS_ERROR_NON_POWER_OF_2},
        {"one_block_short", DDS_ERROR_NON_POWER_OF_2},  {"exact", DDS_ERROR_NONE},
        {"huge_understated", DDS_ERROR_NON_POWER_OF_2}, {"cube_understated", DDS_ERROR_NON_POWER_OF_2},
    };
    for (const auto &c : cases) {
        const header_result r = read_header(c.name);
        EXPECT_EQ(r.rc, c.rc) << c.name;
        if (c.rc == DDS_ERROR_NONE) {
            EXPECT_EQ(r.size, 32768) << c.name;
        }
        std::vector<uint8_t> buffer(16, 0xAB);
        if (c.rc != DDS_ERROR_NONE) {
            EXPECT_EQ(dds_read_bitmap(c.name, buffer.data(), nullptr), c.rc) << c.name;
            EXPECT_EQ(buffer[0], 0xAB) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Data

TEST_F(ImageTest, DdsBitmapIsTheStoredDataAndMatchesImageMagick)
{
    const std::string rgba = imgtest::pattern(64, 32, 4);
    const std::string plain =
        make("plain.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=none", "-define", "dds:mipmaps=0"});
    const std::string dxt = make("dxt5.dds", "rgba", 64, 32, rgba, {"-define", "dds:compression=dxt5"});
    start();
    Bm_dxt_supported = 1;

    int size = 0;
    ASSERT_EQ(dds_read_header("plain", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr), 0);
    ASSERT_EQ(size, 64 * 32 * 4);
    // Sixteen guard bytes follow the reported size, to catch a read that goes past it.
    std::vector<uint8_t> data((size_t)size + 16, 0xCD);
    ubyte bpp = 0;
    ASSERT_EQ(dds_read_bitmap("plain", data.data(), &bpp), 0);
    EXPECT_EQ(bpp, 32);
    // The file stores blue, green, red, alpha, so ImageMagick is asked for that order to allow a
    // byte-for-byte comparison.
    const std::string ref = reference(plain, "bgra");
    ASSERT_EQ(ref.size(), (size_t)size);
    EXPECT_EQ(std::string((const char *)data.data(), (size_t)size), ref);
    EXPECT_EQ(data[(size_t)size], 0xCD);  // not a byte more

    // Compressed data come unchanged, every level after the header.
    ASSERT_EQ(dds_read_header("dxt5", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size, nullptr), 0);
    std::vector<uint8_t> blocks((size_t)size);
    ASSERT_EQ(dds_read_bitmap("dxt5.dds", blocks.data(), nullptr), 0);
    const std::string file = testutil::read_file(dxt);
    EXPECT_EQ(std::string((const char *)blocks.data(), blocks.size()), file.substr(128));
}

TEST_F(ImageTest, DdsPaletteOfAnEightBitFile)
{
    dds_fields f;
    f.pf_flags = 0x20;
    f.fourcc = "";
    f.bits = 8;
    f.w = 32;
    f.h = 32;
    // A palette of 256 entries of 4 bytes comes first, then one index byte for each of the 32 x 32
    // pixels.
    const std::string file = dds_file(f, 1024 + 32 * 32);
    put("pal8.dds", file);
    dds_fields g = f;
    g.pf_flags = 0x40;
    g.bits = 24;
    g.w = g.h = 4;
    put("rgb.dds", dds_file(g, 48));
    start();

    std::vector<uint8_t> palette(1024, 0);
    int bpp = 0;
    ASSERT_EQ(dds_read_header("pal8", nullptr, nullptr, nullptr, &bpp, nullptr, nullptr, nullptr, palette.data()), 0);
    EXPECT_EQ(bpp, 8);
    // The palette is handed over as stored, straight after the header. It comes from the header
    // call, not from the data read.
    EXPECT_EQ(std::string((const char *)palette.data(), 1024), file.substr(128, 1024));

    // Other depths leave the buffer alone.
    std::vector<uint8_t> untouched(1024, 0x5A);
    ASSERT_EQ(dds_read_header("rgb", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, untouched.data()),
              0);
    EXPECT_EQ(untouched[0], 0x5A);
}

// ---------------------------------------------------------------------------
// Exports

namespace {

// Full path of a file in the cache directory, or an empty string when there is none, so the tests
// compare with "" to check whether an export was written.
std::string cache_path(const char *name)
{
    char path[CF_MAX_PATH_LENGTH];
    int size = 0;
    if (!cf_find_file(name, CF_TYPE_CACHE, sizeof(path), path, &size, nullptr)) {
        return "";
    }
    return path;
}

}  // namespace

TEST_F(ImageTest, DdsExportsAreNumberedByTheSetting)
{
    start();
    std::vector<uint8_t> pixels(4 * 4 * 3, 0x40);

    for (int i = 0; i < 3; i++) {
        dds_save_image(4, 4, 24, 1, pixels.data(), 0);
    }
    // The setting holds the number for the next export: after 000, 001 and 002 it is 3.
    EXPECT_EQ(settings_read_uint(nullptr, "ImageExportNum", 0), 3u);
    for (const char *name : {"image000.dds", "image001.dds", "image002.dds"}) {
        EXPECT_NE(cache_path(name), "") << name;
    }

    settings_write_uint(nullptr, "ImageExportNum", 999);
    dds_save_image(4, 4, 24, 1, pixels.data(), 0);
    // The stored number may reach 1000; the wrap to 000 happens at the next export, which then
    // leaves 1 behind.
    EXPECT_EQ(settings_read_uint(nullptr, "ImageExportNum", 0), 1000u);
    EXPECT_NE(cache_path("image999.dds"), "");
    // The first loop already wrote this file. Unless it is removed, finding it again would not
    // prove the wrap.
    cf_delete("image000.dds", CF_TYPE_CACHE);
    dds_save_image(4, 4, 24, 1, pixels.data(), 0);
    EXPECT_NE(cache_path("image000.dds"), "");
    EXPECT_EQ(settings_read_uint(nullptr, "ImageExportNum", 0), 1u);

    std::vector<uint8_t> faces(6 * 4 * 4 * 4, 0x11);
    // The last argument picks a cube map, which gets its own name stem but shares the counter: it
    // takes 001 and moves the setting to 2.
    dds_save_image(4, 4, 32, 1, faces.data(), 1);
    EXPECT_NE(cache_path("cubemap001.dds"), "");

    // A given name keeps its stem; no data writes nothing.
    dds_save_image(4, 4, 24, 1, pixels.data(), 0, "target.png");
    EXPECT_NE(cache_path("target.dds"), "");
    dds_save_image(4, 4, 24, 1, nullptr, 0, "nothing");
    EXPECT_EQ(cache_path("nothing.dds"), "");
    // Still 2: neither the named export nor the one without data used up a number.
    EXPECT_EQ(settings_read_uint(nullptr, "ImageExportNum", 0), 2u);
}

TEST_F(ImageTest, DdsExportsReadBackThroughOurReaderAndImageMagick)
{
    start();
    // 8 x 4 with three levels (8x4, 4x2, 2x1), blue-green-red-alpha.
    const int sizes[] = {8 * 4, 4 * 2, 2 * 1};
    std::string pixels;
    for (int level = 0; level < 3; level++) {
        for (int i = 0; i < sizes[level]; i++) {
            // The first byte starts at 0, 80 and 160 on the three levels and alpha is 128, 129 and
            // 130, so swapped or repeated levels would be noticed.
            pixels += (char)(level * 80 + i);
            pixels += (char)(i * 3);
            pixels += (char)(255 - i);
            pixels += (char)(128 + level);
        }
    }
    dds_save_image(8, 4, 32, 3, (ubyte *)&pixels[0], 0, "mipped");
    std::vector<uint8_t> rgb(6 * 2 * 2 * 3);
    for (size_t i = 0; i < rgb.size(); i++) {
        rgb[i] = (uint8_t)(i * 5);
    }
    // A level count of 0 is passed on purpose; the file must read back as having one level.
    dds_save_image(2, 2, 24, 0, rgb.data(), 1, "cube");

    const std::string mipped = cache_path("mipped.dds");
    ASSERT_NE(mipped, "");
    const std::string bytes = testutil::read_file(mipped);
    // 42 pixels of 4 bytes make 168, plus the 128-byte header.
    ASSERT_EQ(bytes.size(), 128 + pixels.size());
    EXPECT_EQ(bytes.substr(128), pixels);

    header_result r = read_header("mipped");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.w, 8);
    EXPECT_EQ(r.h, 4);
    EXPECT_EQ(r.bpp, 32);
    EXPECT_EQ(r.ct, DDS_UNCOMPRESSED);
    EXPECT_EQ(r.levels, 3);
    EXPECT_EQ(r.size, (int)pixels.size());
    // ImageMagick's picture is compared with the top level alone, the first 128 bytes of the
    // pixels.
    EXPECT_EQ(reference(mipped, "bgra"), pixels.substr(0, 8 * 4 * 4));

    // Cube maps need this flag even when uncompressed.
    Bm_dxt_supported = 1;
    r = read_header("cube");
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.ct, DDS_CUBEMAP_UNCOMPRESSED);
    EXPECT_EQ(r.bpp, 24);
    EXPECT_EQ(r.levels, 1);
    EXPECT_EQ(r.size, (int)rgb.size());
}

// Damaged copies of good files: whatever the header accepts, the data read
// fills exactly the size it reported.
TEST_F(ImageTest, DdsDamagedFilesStayInBounds)
{
    const std::string rgba = imgtest::pattern(32, 16, 4);
    const std::string dxt = make("dxt5.dds", "rgba", 32, 16, rgba, {"-define", "dds:compression=dxt5"});
    const std::string plain = make("plain.dds", "rgba", 32, 16, rgba, {"-define", "dds:compression=none"});
    dds_fields cube;
    cube.fourcc = "DXT1";
    cube.w = cube.h = 8;
    cube.mips = 2;
    cube.caps2 = 0xFE00;
    // Per face 32 bytes for 8x8 and 8 for the 4x4 level, 240 in all.
    const std::string cube_file = dds_file(cube, 6 * (32 + 8));
    start();
    Bm_dxt_supported = 1;

    int accepted = 0;
    for (const std::string &original : {testutil::read_file(dxt), testutil::read_file(plain), cube_file}) {
        for_each_mutation(original, "mut.dds", 300, [&](int i) {
            int size = 0;
            // Room for a full 256-entry palette, since a damaged header may turn into that of an
            // eight-bit file.
            uint8_t palette[1024];
            if (dds_read_header("mut", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &size, palette) != 0) {
                return;
            }
            accepted++;
            // The buffer follows the size the damaged header led to, with 32 guard bytes behind
            // it.
            std::vector<uint8_t> data((size_t)size + 32, 0xA5);
            EXPECT_EQ(dds_read_bitmap("mut", data.data(), nullptr), 0) << i;
            for (size_t g = (size_t)size; g < data.size(); g++) {
                // A failed ASSERT returns from this callback only, so it ends the check of this
                // copy.
                ASSERT_EQ(data[g], 0xA5) << "copy " << i;
            }
        });
    }
    // Keeps the test from passing emptily if nearly all damaged copies were refused at the header.
    EXPECT_GT(accepted, 100);
    EXPECT_TRUE(handles_free());
}
