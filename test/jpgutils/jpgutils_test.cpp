// JPEG headers and decoding through the system library: colour, grey and
// progressive files from ImageMagick compared with its own decoding, cut and
// corrupt files, and recovery from library errors without a message.

#include "jpgutils/jpgutils.h"
#include "support/image_fixture.h"

#include <cmath>
#include <cstdlib>

using imgtest::ImageTest;

namespace {

// Neither size is a multiple of 8, so the last JPEG blocks in each direction are only partly used
// and the decoder has to trim them.
const int W = 100;
const int H = 60;

std::string bytes_of(const std::vector<uint8_t> &v)
{
    // The length is passed along so that zero bytes in the pixels do not end the string.
    return std::string((const char *)v.data(), v.size());
}

}  // namespace

TEST_F(ImageTest, JpgColourFilesDecodeLikeImageMagick)
{
    const std::string pixels = imgtest::pattern(W, H, 3);
    const std::string colour = make("colour.jpg", "rgb", W, H, pixels, {"-quality", "90"});
    const std::string progressive = make("progressive.jpg", "rgb", W, H, pixels, {"-interlace", "Plane"});
    start();

    int w = 0, h = 0, bpp = 0;
    // The file is named colour.jpg: the extension given by the caller does not decide which file
    // is opened.
    ASSERT_EQ(jpg_read_header("colour.tga", nullptr, &w, &h, &bpp), 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    EXPECT_EQ(bpp, 24);

    for (const std::string &path : {colour, progressive}) {
        const std::string name = path.substr(path.rfind('/') + 1);
        // Four bytes more than the picture needs, filled with 0xEE, reveal a write past its end.
        // They are cut off again before the comparison.
        std::vector<uint8_t> bgr((size_t)W * H * 3 + 4, 0xEE);
        ASSERT_EQ(jpg_read_bitmap(name.c_str(), bgr.data(), nullptr, 3), 0) << name;
        EXPECT_EQ(bgr[(size_t)W * H * 3], 0xEE);
        bgr.resize((size_t)W * H * 3);
        EXPECT_EQ(bytes_of(bgr), reference(path, "bgr")) << name;

        std::vector<uint8_t> bgra((size_t)W * H * 4);
        ASSERT_EQ(jpg_read_bitmap(name.c_str(), bgra.data(), nullptr, 4), 0) << name;
        for (size_t i = 0; i < (size_t)W * H; i++) {
            ASSERT_EQ(0, memcmp(&bgra[4 * i], &bgr[3 * i], 3)) << name << " pixel " << i;
            // JPEG has no alpha, so the fourth byte has to be filled in as fully opaque.
            ASSERT_EQ(bgra[4 * i + 3], 255) << name << " pixel " << i;
        }

        std::vector<uint8_t> packed((size_t)W * H * 2);
        ASSERT_EQ(jpg_read_bitmap(name.c_str(), packed.data(), nullptr, 2), 0) << name;
        for (size_t i = 0; i < (size_t)W * H; i++) {
            // The bytes run blue, green, red, while pack1555 is given red first, hence the indexes
            // 2, 1, 0.
            const uint8_t *c = &bgr[3 * i];
            ASSERT_EQ(imgtest::u16_at(packed, i), imgtest::pack1555(c[2], c[1], c[0], true)) << name << " " << i;
        }

        // One byte a pixel is the brightness.
        // (The grey plane is decoded without the colour planes' smoothing,
        // so single pixels differ a little.)
        std::vector<uint8_t> grey((size_t)W * H);
        ASSERT_EQ(jpg_read_bitmap(name.c_str(), grey.data(), nullptr, 1), 0) << name;
        double total = 0.0;
        for (size_t i = 0; i < (size_t)W * H; i++) {
            const uint8_t *c = &bgr[3 * i];
            const double luma = 0.299 * c[2] + 0.587 * c[1] + 0.114 * c[0];
            ASSERT_NEAR(grey[i], luma, 16.0) << name << " " << i;
            total += std::abs(grey[i] - luma);
        }
        // Single pixels may be off by up to 16, but the average over all 6000 must stay below 1.5,
        // which rules out a general shift in brightness.
        EXPECT_LT(total / (W * H), 1.5) << name;
    }
}

TEST_F(ImageTest, JpgGreyFileReportsOneComponent)
{
    const std::string path = make("grey.jpg", "gray", W, H, imgtest::pattern(W, H, 1), {});
    start();

    int bpp = 0;
    ASSERT_EQ(jpg_read_header("grey", nullptr, nullptr, nullptr, &bpp), 0);
    // The depth is 8 bits for each component: 8 for grey, 24 for colour, and 32 for the CMYK file
    // further down.
    EXPECT_EQ(bpp, 8);

    std::vector<uint8_t> grey((size_t)W * H);
    ASSERT_EQ(jpg_read_bitmap("grey", grey.data(), nullptr, 1), 0);
    EXPECT_EQ(bytes_of(grey), reference(path, "gray"));

    std::vector<uint8_t> bgr((size_t)W * H * 3);
    ASSERT_EQ(jpg_read_bitmap("grey", bgr.data(), nullptr, 3), 0);
    for (size_t i = 0; i < (size_t)W * H; i++) {
        // Grey decoded to three bytes repeats the same value in each.
        ASSERT_EQ(bgr[3 * i], grey[i]) << i;
        ASSERT_EQ(bgr[3 * i + 1], grey[i]) << i;
        ASSERT_EQ(bgr[3 * i + 2], grey[i]) << i;
    }
}

TEST_F(ImageTest, JpgCutOffInItsDataStillDecodes)
{
    const std::string full = make("full.jpg", "rgb", W, H, imgtest::pattern(W, H, 3), {"-quality", "95"});
    const std::string bytes = testutil::read_file(full);
    truncated_copy(full, "cut.jpg", bytes.size() / 2);
    start();

    int w = 0, h = 0;
    ASSERT_EQ(jpg_read_header("cut", nullptr, &w, &h, nullptr), 0);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);

    std::vector<uint8_t> whole((size_t)W * H * 3);
    ASSERT_EQ(jpg_read_bitmap("full", whole.data(), nullptr, 3), 0);
    std::vector<uint8_t> cut((size_t)W * H * 3 + 8, 0xEE);
    // A cut file still returns 0, so the return value does not tell a caller that part of the
    // picture is absent.
    ASSERT_EQ(jpg_read_bitmap("cut", cut.data(), nullptr, 3), 0);
    EXPECT_EQ(cut[(size_t)W * H * 3], 0xEE);
    // The first block rows came from the file.
    EXPECT_EQ(0, memcmp(cut.data(), whole.data(), (size_t)W * 8 * 3));
    // The rest must differ, or the cut would have removed nothing that matters and the test would
    // prove little.
    EXPECT_NE(0, memcmp(cut.data(), whole.data(), (size_t)W * H * 3));
}

TEST_F(ImageTest, JpgLibraryErrorsGiveOneAndNoMessage)
{
    const std::string good = make("good.jpg", "rgb", W, H, imgtest::pattern(W, H, 3), {});
    make("cmyk.jpg", "rgb", 16, 16, imgtest::pattern(16, 16, 3), {"-colorspace", "CMYK"});
    // A frame header claiming a width no bitmap can hold.
    std::string wide = testutil::read_file(make("wide.jpg", "gray", 64, 1, std::string(64, '\x80'), {}));
    const size_t sof = wide.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // The width is stored high byte first, seven bytes after the start of the marker: 40000
    // becomes 0x9C, 0x40.
    wide[sof + 7] = (char)(40000 >> 8);
    wide[sof + 8] = (char)(40000 & 0xFF);
    put("wide.jpg", wide);
    put("empty.jpg", "");
    // The length is written out because the text holds a zero byte; taken as a C string it would
    // end after four bytes.
    put("noise.jpg", std::string("\xFF\xD8\xFF\xC0\x00\x02garbage that is not a frame header", 40));
    std::string bad_tables = testutil::read_file(good);
    // Smash the quantisation tables' marker segment length.
    const size_t dqt = bad_tables.find("\xFF\xDB");
    ASSERT_NE(dqt, std::string::npos);
    bad_tables[dqt + 2] = 0;
    // A segment's length counts its own two bytes, so 1 is below the smallest possible value.
    bad_tables[dqt + 3] = 1;
    put("bad_tables.jpg", bad_tables);
    start();

    int bpp = 0;
    ASSERT_EQ(jpg_read_header("cmyk", nullptr, nullptr, nullptr, &bpp), 0);
    EXPECT_EQ(bpp, 32);

    // The library's standard error handling prints a message and ends the process. In a child,
    // both would show in the captured output and exit status without stopping the other tests.
    auto child = testutil::run_in_child([] {
        int failures = 0;
        // Room for one row of 40000 pixels, the width claimed by "wide", plus an ordinary picture.
        std::vector<uint8_t> out(40000 * 4 + (size_t)W * H * 4);
        for (const char *name : {"empty", "noise", "bad_tables", "wide", "missing"}) {
            failures += jpg_read_header(name, nullptr, nullptr, nullptr, nullptr) == JPEG_ERROR_READING;
            failures += jpg_read_bitmap(name, out.data(), nullptr, 3) == JPEG_ERROR_READING;
        }
        // The library cannot turn CMYK into blue-green-red.
        failures += jpg_read_bitmap("cmyk", out.data(), nullptr, 3) == JPEG_ERROR_READING;
        // After all that the decoder still works.
        const int good_rc = jpg_read_bitmap("good", out.data(), nullptr, 3);
        // Five names with two calls each, plus the CMYK decode, make 11 expected failures. Any
        // other outcome exits with 10 plus the count, so the status shows how many calls failed.
        exit(failures == 11 && good_rc == 0 ? 0 : 10 + failures);
    });
    EXPECT_EQ(child.exit_status, 0);
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "");

    // Three times as many rounds as there are file blocks: a handle left open by each failure
    // would use them up.
    for (int i = 0; i < 3 * MAX_CFILE_BLOCKS; i++) {
        std::vector<uint8_t> out((size_t)W * H * 4);
        jpg_read_header(i % 2 ? "noise" : "empty", nullptr, nullptr, nullptr, nullptr);
        jpg_read_bitmap(i % 2 ? "bad_tables" : "cmyk", out.data(), nullptr, 3);
    }
    EXPECT_TRUE(handles_free());

    // An open file given by the caller stays open after a failure.
    cfile *f = cf_open("noise.jpg", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(jpg_read_header("noise", f, nullptr, nullptr, nullptr), JPEG_ERROR_READING);
    // Seeking and reading prove that the file was not closed along with the failed call.
    EXPECT_EQ(cf_seek(f, 0, CF_SEEK_SET), 0);
    char first[2];
    EXPECT_EQ(cf_read(first, 1, 2, f), 2);
    cf_close(f);
}

TEST_F(ImageTest, JpgDamagedFilesStayInBounds)
{
    const std::string colour = make("colour.jpg", "rgb", 48, 32, imgtest::pattern(48, 32, 3), {});
    const std::string grey = make("grey.jpg", "gray", 48, 32, imgtest::pattern(48, 32, 1), {"-interlace", "Plane"});
    start();

    int accepted = 0;
    for (const std::string &original : {testutil::read_file(colour), testutil::read_file(grey)}) {
        for_each_mutation(original, "mut.jpg", 150, [&](int i) {
            int w = 0, h = 0;
            if (jpg_read_header("mut", nullptr, &w, &h, nullptr) != 0) {
                return;
            }
            accepted++;
            for (int bytes : {1, 3, 4}) {
                const size_t n = (size_t)w * h * bytes;
                // Sized from what the damaged header claims, as a caller would do, with 32 guard
                // bytes behind it.
                std::vector<uint8_t> out(n + 32, 0xA5);
                // The result is ignored on purpose: damaged data may decode or fail, but neither
                // may touch the guard bytes.
                jpg_read_bitmap("mut", out.data(), nullptr, bytes);
                for (size_t g = n; g < out.size(); g++) {
                    ASSERT_EQ(out[g], 0xA5) << "copy " << i << " at " << bytes << " bytes";
                }
            }
        });
    }
    // Makes sure that enough of the 300 damaged copies got past the header check to exercise the
    // decoder.
    EXPECT_GT(accepted, 50);
    EXPECT_TRUE(handles_free());
}
