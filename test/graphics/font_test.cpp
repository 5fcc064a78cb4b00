// Bitmap fonts: fonts written by bfgen and small hand-made ones for the edge
// cases (page sizes, row breaks, kerning, refused files), measured, fitted
// and printed through the recording renderer.
#include "bmpman/bm_test_util.h"

#include "graphics/font.h"

#include <functional>
#include <map>

using bmtest::GameTree;

namespace {

// A hand-made font: one record per character from first, glyph pixels filled
// with a value per character.
struct glyph {
    int spacing = 5;
    // Pixel columns stored for the glyph, separate from spacing, which is how far the pen moves. A
    // glyph of width 1 and spacing 5 stores one column but measures 5.
    int width = 1;
    // Number of the glyph's first pair in the font's kerns; -1 means it has none.
    int kern_index = -1;
    // Every pixel of the glyph gets this value. 14 is the highest coverage a page keeps, so the
    // default comes through loading unchanged.
    int fill = 14;
};

struct bf_font {
    // Character code of glyph 0. The glyph of a character c is c - first, so with 32 the letter
    // 'A' is glyph 33.
    int first = 32;
    // Spacing measured for a character that has no glyph in the font.
    int fallback = 7;
    int height = 4;
    std::vector<glyph> glyphs;
    // c1 and c2 are glyph numbers, not character codes. The pairs of one glyph must stand together
    // with c2 rising, because the lookup walks forward from kern_index and stops at the first pair
    // that can't match.
    std::vector<std::vector<int>> kerns;  // {c1, c2, offset}
    int pixel_padding = 0;                // unused bytes after the glyphs
};

// Appends the low 32 bits of v, lowest byte first. The 64-bit parameter lets callers pass sizes,
// negative numbers and values such as 0x80000030 without a narrowing cast; -1 comes out as four
// 0xFF bytes.
void put32(std::string &out, int64_t v)
{
    for (int i = 0; i < 4; i++) {
        out += (char)((uint32_t)v >> (8 * i));
    }
}

void put16(std::string &out, int v)
{
    // Masking keeps negative values right: a kern_index of -1 is written as 0xFF 0xFF and reads
    // back as -1 through int16_t.
    out += (char)(v & 0xFF);
    out += (char)((v >> 8) & 0xFF);
}

// Builds the file as a 40-byte header, then 3 bytes per kerning pair, 16 bytes per character and
// the pixels. MalformedFontsAreRefused patches fields by these offsets, so a change of order or
// size here has to be carried over there and to parse_font.
std::string bf_bytes(const bf_font &f)
{
    std::string pixels;
    std::string chars;
    for (const glyph &g : f.glyphs) {
        put32(chars, g.spacing);
        put32(chars, g.width);
        // The offset is taken before the glyph's own pixels are appended, so it points at their
        // start. With height 4 and width 1 the glyphs start at 0, 4, 8 and so on.
        put32(chars, (int64_t)pixels.size());
        put16(chars, g.kern_index);
        // Fills the record up to 16 bytes.
        put16(chars, 0);
        pixels += std::string((size_t)(g.width * f.height), (char)g.fill);
    }
    // Padding goes after the last glyph, so it raises the pixel size in the header without moving
    // any glyph offset.
    pixels += std::string((size_t)f.pixel_padding, '\0');
    std::string out = "ZVBF";
    put32(out, 1);
    put32(out, (int64_t)f.glyphs.size());
    put32(out, f.first);
    put32(out, f.fallback);
    put32(out, f.height);
    put32(out, (int64_t)f.kerns.size());
    // Byte size of the pairs, stored next to their count; each pair takes three bytes.
    put32(out, (int64_t)f.kerns.size() * 3);
    put32(out, (int64_t)chars.size());
    put32(out, (int64_t)pixels.size());
    for (const std::vector<int> &k : f.kerns) {
        for (int v : k) {
            // Each part of a pair is one signed byte, so glyph numbers and offsets must lie within
            // -128 to 127.
            out += (char)(int8_t)v;
        }
    }
    return out + chars + pixels;
}

// Characters 32 to last with spacing 5 and width 1, changed by the map.
bf_font ascii_font(int last = 126, const std::map<int, glyph> &changes = {})
{
    bf_font f;
    for (int c = 32; c <= last; c++) {
        auto it = changes.find(c);
        // A changed character replaces the whole record, not single fields, so an entry in the map
        // has to give all four values it needs.
        f.glyphs.push_back(it != changes.end() ? it->second : glyph());
    }
    return f;
}

class Font : public ::testing::Test {
protected:
    void SetUp() override
    {
        bmtest::install_renderer();
        // The font slots are global, so they are emptied before each test; the tests rely on the
        // first font landing in slot 0.
        font_close();
    }
    void TearDown() override
    {
        font_close();
        bm_close();
        // Puts the global screen state back to its defaults, so the clip, colour and string slot
        // of one test don't reach the next.
        gr_screen = screen_info();
    }

    void write_font(const std::string &name, const bf_font &f) { tree.write("data/fonts/" + name, bf_bytes(f)); }

    // Reads and selects a font; asserts it loaded.
    void use(const std::string &name)
    {
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_GE(font_load_and_select(name.c_str()), 0) << name;
    }

    static std::pair<int, int> size_of(const char *text, int len = 9999)
    {
        // Starting from -1 makes an output that was never written differ from the real sizes the
        // tests expect, 0 included.
        int w = -1, h = -1;
        gr_get_string_size(&w, &h, text, len);
        return {w, h};
    }

    GameTree tree;
};

// The fields of a ".bf" file as this test reads them.
struct parsed_font {
    // pixel_size is the size the header states, which decides the page size; pixels holds the
    // bytes actually found after the character records.
    int count, first, fallback, height, pixel_size;
    std::vector<std::vector<int>> kerns;
    std::vector<std::vector<int>> chars;  // spacing, width, offset, kern index
    std::vector<uint8_t> pixels;
};

int32_t le32(const std::string &b, size_t at)
{
    // Each byte goes through uint8_t first, as a plain char may be negative and would spread its
    // sign over the higher bits. The top byte is shifted as unsigned to stay clear of the sign
    // bit.
    return (int32_t)((uint8_t)b[at] | ((uint8_t)b[at + 1] << 8) | ((uint8_t)b[at + 2] << 16) |
                     ((uint32_t)(uint8_t)b[at + 3] << 24));
}

// Reads a complete file by the layout bf_bytes writes. The counts in the header steer the reads
// and are not checked against the length, so the bytes must hold a whole font.
parsed_font parse_font(const std::string &bytes)
{
    parsed_font f;
    f.count = le32(bytes, 8);
    f.first = le32(bytes, 12);
    f.fallback = le32(bytes, 16);
    f.height = le32(bytes, 20);
    const int kern_count = le32(bytes, 24);
    f.pixel_size = le32(bytes, 36);
    size_t at = 40;
    for (int k = 0; k < kern_count; k++, at += 3) {
        f.kerns.push_back({(int8_t)bytes[at], (int8_t)bytes[at + 1], (int8_t)bytes[at + 2]});
    }
    for (int c = 0; c < f.count; c++, at += 16) {
        f.chars.push_back({le32(bytes, at), le32(bytes, at + 4), le32(bytes, at + 8),
                           (int16_t)((uint8_t)bytes[at + 12] | ((uint8_t)bytes[at + 13] << 8))});
    }
    // After both loops the position stands just past the last character record, where the pixels
    // begin.
    f.pixels.assign(bytes.begin() + (long)at, bytes.end());
    return f;
}

// The spacing of c before next, from the parsed file.
int spacing_of(const parsed_font &f, int c, int next)
{
    const int g = c - f.first;
    if (g < 0 || g >= f.count) {
        return f.fallback;
    }
    int s = f.chars[g][0];
    const int g2 = next - f.first;
    int k = f.chars[g][3];
    // The end of the text, a newline or a character outside the font gives no kerning, so the
    // plain spacing stands.
    if (k >= 0 && next != 0 && next != '\n' && g2 >= 0 && g2 < f.count) {
        // Walks the pairs of g until the second glyph is reached or passed. With pairs (0,1,-2),
        // (0,2,-1), (1,0,3), glyph 0 before glyph 2 starts at pair 0, steps on since 1 < 2, stops
        // at pair 1 and adds -1. The last pair is never stepped over, so k stays in range.
        while (k < (int)f.kerns.size() - 1 && f.kerns[k][0] == g && f.kerns[k][1] < g2) {
            k++;
        }
        if (f.kerns[k][1] == g2) {
            s += f.kerns[k][2];
        }
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

TEST_F(Font, GeneratedFontLoadsIntoOnePage)
{
    std::filesystem::create_directories(tree.file("data/fonts"));
    bmtest::run_tool("bfgen", {"-o", tree.file("data/fonts/font01.bf"), "--builtin", "--kern", "AV=-1"});
    const parsed_font file = parse_font(testutil::read_file(tree.file("data/fonts/font01.bf")));
    tree.start();

    const int index = font_load_and_select("font01.bf");
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Num_fonts, 1);
    ASSERT_EQ(Current_font, &Fonts[0]);
    const font &f = Fonts[0];
    EXPECT_STREQ(f.filename, "font01.bf");
    EXPECT_EQ(f.num_chars, file.count);
    EXPECT_EQ(f.first_ascii, file.first);
    EXPECT_EQ(gr_get_font_height(), file.height);
    // The same steps as PageSizeFollowsThePixelDataSize checks: up to 4095 bytes a 64-pixel page,
    // up to 16383 a page of 128, above that 256.
    const int page = file.pixel_size <= 4095 ? 64 : (file.pixel_size <= 16383 ? 128 : 256);
    EXPECT_EQ(f.bm_w, page);
    EXPECT_EQ(f.bm_h, page);

    // The page is an 8-bit alpha-only bitmap over the page pixels.
    ASSERT_GE(f.bitmap_id, 0);
    // The remainder turns the bitmap id into its slot in the table.
    const bitmap_entry &be = bm_bitmaps[f.bitmap_id % BM_MAX_BITMAPS];
    EXPECT_EQ(be.type, BM_TYPE_USER);
    EXPECT_EQ(be.info.user.bpp, 8);
    EXPECT_EQ(be.info.user.flags, BMP_AABITMAP);
    EXPECT_EQ(be.info.user.data, f.bm_data);

    // Every glyph's rows are in the page at its place.
    for (int c = 0; c < file.count; c++) {
        const int width = file.chars[c][1], offset = file.chars[c][2];
        for (int y = 0; y < file.height; y++) {
            for (int x = 0; x < width; x++) {
                // In the file a glyph's rows lie one after another, width bytes apart; in the page
                // they lie a whole page width apart, starting at the glyph's u and v. Coverage
                // above 14 is stored as 14.
                const int expected = std::min<int>(file.pixels[offset + y * width + x], 14);
                ASSERT_EQ(f.bm_data[(f.bm_v[c] + y) * page + f.bm_u[c] + x], expected) << c;
            }
        }
    }

    // Measurement follows the file's spacings and its kerning pair.
    const char *text = "AVery long Word";
    int expected = 0;
    for (const char *p = text; *p; p++) {
        // For the last character p[1] is the terminating 0, which spacing_of takes as no following
        // character.
        expected += spacing_of(file, (unsigned char)p[0], (unsigned char)p[1]);
    }
    EXPECT_EQ(size_of(text), std::make_pair(expected, file.height));
    // Shows that the -1 given to the tool is in the file; without it the width above could agree
    // with no kerning at all.
    EXPECT_EQ(spacing_of(file, 'A', 'V'), spacing_of(file, 'A', 'B') - 1);
}

// Runs the same width comparison on kerning measured from a real typeface, with texts full of
// pairs such as AV, To and Yo.
TEST_F(Font, TrueTypeFontFromDejaVu)
{
    const char *ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The typeface belongs to the machine, so its absence skips the test rather than failing it.
    if (!testutil::file_exists(ttf)) {
        GTEST_SKIP() << "no DejaVu font";
    }
    std::filesystem::create_directories(tree.file("data/fonts"));
    bmtest::run_tool("bfgen", {"-o", tree.file("data/fonts/font02.bf"), "--font", ttf, "--size", "12",
                               "--measure-kern", "default"});
    const parsed_font file = parse_font(testutil::read_file(tree.file("data/fonts/font02.bf")));
    tree.start();
    use("font02.bf");
    for (const char *text : {"AVATAR", "To Wave", "Yo-yo"}) {
        int expected = 0;
        for (const char *p = text; *p; p++) {
            expected += spacing_of(file, (unsigned char)p[0], (unsigned char)p[1]);
        }
        EXPECT_EQ(size_of(text).first, expected) << text;
    }
}

TEST_F(Font, PageSizeFollowsThePixelDataSize)
{
    // Each limit is tried on both sides: 4095 and 16383 are the largest sizes for their page, one
    // byte more takes the next page.
    const struct {
        int pixels, page;
    } sizes[] = {{4095, 64}, {4096, 128}, {16383, 128}, {16384, 256}};
    for (const auto &s : sizes) {
        bf_font f = ascii_font(40);
        int used = 0;
        for (const glyph &g : f.glyphs) {
            used += g.width * f.height;
        }
        // Characters 32 to 40 are nine glyphs of 4 bytes, 36 in all, so the 4095 case needs 4059
        // bytes of padding.
        f.pixel_padding = s.pixels - used;
        write_font("p" + std::to_string(s.pixels) + ".bf", f);
    }
    tree.start();
    for (const auto &s : sizes) {
        // There are four fonts here but only three slots; closing first also brings each one back
        // to slot 0.
        font_close();
        const int index = font_read(("p" + std::to_string(s.pixels) + ".bf").c_str());
        ASSERT_EQ(index, 0);
        EXPECT_EQ(Fonts[0].pixel_data_size, s.pixels);
        EXPECT_EQ(Fonts[0].bm_w, s.page) << s.pixels;
    }
}

TEST_F(Font, AGlyphEndingAtTheRightEdgeStartsANewRow)
{
    bf_font edge;
    edge.first = 'a';
    edge.height = 2;
    // Widths 30, 34 and 4 on a 64-pixel page. The third glyph's pixels are 20, above the limit of
    // 14, to show the clamping.
    edge.glyphs = std::vector<glyph>{{31, 30, -1, 3}, {35, 34, -1, 9}, {5, 4, -1, 20}};
    write_font("edge.bf", edge);
    bf_font inside = edge;
    inside.glyphs[1].width = 33;
    write_font("inside.bf", inside);
    tree.start();

    use("edge.bf");
    const font &f = *Current_font;
    ASSERT_EQ(f.bm_w, 64);
    EXPECT_EQ(f.bm_u[0], 0);
    EXPECT_EQ(f.bm_v[0], 0);
    EXPECT_EQ(f.bm_u[1], 0);  // 30 + 34 reaches 64: a new row
    EXPECT_EQ(f.bm_v[1], 2);
    EXPECT_EQ(f.bm_u[2], 34);
    EXPECT_EQ(f.bm_v[2], 2);
    // Last column of the second glyph in the second row, right beside the first column of the
    // third, so an error of one pixel in either place shows.
    EXPECT_EQ(f.bm_data[2 * 64 + 33], 9);
    EXPECT_EQ(f.bm_data[2 * 64 + 34], 14);  // coverage above 14 is kept as 14

    use("inside.bf");
    // 30 + 33 is 63, one short of the edge, so the second glyph stays in the first row.
    EXPECT_EQ(Current_font->bm_u[1], 30);
    EXPECT_EQ(Current_font->bm_v[1], 0);
}

TEST_F(Font, GlyphsBeyondThePageAreFatal)
{
    bf_font big;
    big.first = 'a';
    big.height = 32;
    // The pixels take 3 * 40 * 32 = 3840 bytes, which selects a 64-pixel page. No two glyphs of
    // width 40 fit side by side, so the rows start at 0, 32 and 64, and the third lies below the
    // page.
    big.glyphs = std::vector<glyph>{{41, 40, -1, 1}, {41, 40, -1, 1}, {41, 40, -1, 1}};
    write_font("big.bf", big);
    tree.start();
    // The fatal error ends the process, so the read runs in a child whose exit status and error
    // output can be checked.
    auto r = testutil::run_in_child([] { font_read("big.bf"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Font too big!"), std::string::npos) << r.err;
}

TEST_F(Font, TheSameFontIsReadOnceAndAFourthIsFatal)
{
    write_font("font01.bf", ascii_font());
    write_font("font02.bf", ascii_font());
    write_font("font03.bf", ascii_font());
    write_font("font04.bf", ascii_font());
    tree.start();

    EXPECT_EQ(font_read("font01.bf"), 0);
    // With the file gone, a second read from disk could not succeed; getting 0 again shows the
    // name was found among the loaded fonts, whatever its case.
    std::filesystem::remove(tree.file("data/fonts/font01.bf"));
    EXPECT_EQ(font_read("FONT01.BF"), 0);  // not read again
    EXPECT_EQ(Num_fonts, 1);

    // A missing file takes its slot all the same.
    EXPECT_EQ(font_load_and_select("absent.bf"), -1);
    EXPECT_EQ(Current_font, nullptr);
    EXPECT_EQ(Num_fonts, 2);
    // Slot 1 is held by the missing file, so this font gets 2 and all three slots are in use.
    EXPECT_EQ(font_read("font02.bf"), 2);

    auto r = testutil::run_in_child([] { font_read("font03.bf"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Too many fonts!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("MAX_FONTS"), std::string::npos);
}

TEST_F(Font, InitLoadsTheThreeFontsAndKeepsTheLastCurrent)
{
    bf_font tall = ascii_font();
    // A height of its own tells the third font from the others, which are 4 high.
    tall.height = 9;
    write_font("font01.bf", ascii_font());
    write_font("font02.bf", ascii_font());
    write_font("font03.bf", tall);
    tree.start();
    font_init();
    EXPECT_EQ(Num_fonts, 3);
    EXPECT_EQ(Current_font, &Fonts[2]);
    EXPECT_EQ(gr_get_font_height(), 9);

    gr_set_font(3);  // the count: nothing changes
    EXPECT_EQ(Current_font, &Fonts[2]);
    gr_set_font(0);
    EXPECT_EQ(gr_get_font_height(), 4);
    gr_set_font(-1);
    EXPECT_EQ(Current_font, nullptr);
    // With no font current the height is 16, as is the width of any text that isn't null.
    EXPECT_EQ(gr_get_font_height(), 16);

    font_close();
    EXPECT_EQ(Num_fonts, 0);
    EXPECT_EQ(Fonts[0].char_data, nullptr);
    EXPECT_EQ(size_of("abc"), std::make_pair(16, 16));
}

TEST_F(Font, MalformedFontsAreRefused)
{
    // Characters 32 to 80 make 49 glyphs. 'A' points at pair 0, so the kern index case has a real
    // pair to step past.
    const bf_font good = ascii_font(80, {{'A', {6, 3, 0, 14}}});
    struct bad_case {
        const char *name;
        std::function<void(std::string &)> patch;
    };
    const std::string base = bf_bytes([&] {
        bf_font f = good;
        f.kerns = {{33, 54, -1}};
        return f;
    }());
    // The pairs start after the 40-byte header and the single pair takes 3 bytes, so the records
    // start at 43 and the pixels at 43 + 16 * 49 = 827.
    const size_t chars_at = 40 + 3;
    const size_t pixels_at = chars_at + 16 * good.glyphs.size();
    // Overwrites four bytes in place; the length and all later offsets stay as they were.
    auto set32 = [](std::string &b, size_t at, int64_t v) {
        std::string w;
        put32(w, v);
        b.replace(at, 4, w);
    };
    // Record of 'A', glyph 33, at 43 + 16 * 33 = 571. Within it spacing is at 0, width at 4, the
    // pixel offset at 8 and the kern index at 12.
    const size_t a_record = chars_at + 16 * ('A' - 32);
    // Every case spoils one thing in a font that is otherwise good, either a single field or the
    // length. Many sit just past a limit: the pixel offset equals the pixel size, the kern index 1
    // equals the number of pairs, and the record size is one byte short of 16 * 49.
    const std::vector<bad_case> cases = {
        {"short.bf", [](std::string &b) { b.resize(30); }},
        {"negcount.bf", [&](std::string &b) { set32(b, 8, -3); }},
        {"bigcount.bf", [&](std::string &b) { set32(b, 8, 1000); }},
        {"kernsize.bf", [&](std::string &b) { set32(b, 28, 4); }},
        {"charsize.bf", [&](std::string &b) { set32(b, 32, 16 * 49 - 1); }},
        {"pixelsize.bf", [&](std::string &b) { set32(b, 36, 1 << 30); }},
        {"noheight.bf", [&](std::string &b) { set32(b, 20, 0); }},
        {"tall.bf", [&](std::string &b) { set32(b, 20, 65); }},
        {"offset.bf", [&](std::string &b) { set32(b, a_record + 8, (int64_t)(b.size() - pixels_at)); }},
        {"negoffset.bf", [&](std::string &b) { set32(b, a_record + 8, -1); }},
        {"width.bf", [&](std::string &b) { set32(b, a_record + 4, 65); }},
        {"negwidth.bf", [&](std::string &b) { set32(b, a_record + 4, -2); }},
        {"kernindex.bf", [&](std::string &b) { b[a_record + 12] = 1; }},
        {"spacing.bf", [&](std::string &b) { set32(b, a_record, 1025); }},
        {"negspacing.bf", [&](std::string &b) { set32(b, a_record, -1090518534); }},
        {"fallback.bf", [&](std::string &b) { set32(b, 16, 1 << 30); }},
        {"truncated.bf", [&](std::string &b) { b.resize(b.size() - 1); }},
        // First codes outside 0 to 255 would overflow the glyph index.
        {"firsthuge.bf", [&](std::string &b) { set32(b, 12, 0x80000030); }},
        {"firstneg.bf", [&](std::string &b) { set32(b, 12, -1); }},
        {"first256.bf", [&](std::string &b) { set32(b, 12, 256); }},
    };
    for (const bad_case &c : cases) {
        std::string bytes = base;
        c.patch(bytes);
        tree.write(std::string("data/fonts/") + c.name, bytes);
    }
    tree.write("data/fonts/good.bf", base);
    tree.start();

    for (const bad_case &c : cases) {
        // Brings each case to slot 0, which the checks below read, and keeps the cases from using
        // up the three slots.
        font_close();
        EXPECT_EQ(font_load_and_select(c.name), -1) << c.name;
        EXPECT_EQ(Current_font, nullptr) << c.name;
        // A refused font must leave neither an id nor character data behind in its slot.
        EXPECT_EQ(Fonts[0].id, 0) << c.name;
        EXPECT_EQ(Fonts[0].char_data, nullptr) << c.name;
    }
    font_close();
    // The unpatched bytes load, so the refusals above come from the patches and not from the base
    // font.
    EXPECT_EQ(font_load_and_select("good.bf"), 0);
}

// The highest first code still measures; a zero signature loads into a usable
// slot that is found again by name.
TEST_F(Font, FirstCodeAtTheTopAndZeroSignatureLoad)
{
    bf_font top;
    top.first = 255;
    top.glyphs = {glyph{9, 2, -1, 14}};
    std::string zero = bf_bytes(ascii_font());
    zero.replace(0, 4, std::string(4, '\0'));
    write_font("top.bf", top);
    tree.write("data/fonts/zero.bf", zero);
    tree.start();

    use("top.bf");
    // Each character adds 9. Codes above 127 must be read as unsigned: as a negative char, 0xFF
    // would miss the font and add the fallback 7 instead.
    EXPECT_EQ(size_of("\xff\xff").first, 18);
    EXPECT_EQ(size_of("A").first, 7);  // outside the font: the fallback spacing

    ASSERT_EQ(font_load_and_select("zero.bf"), 1);
    // The id must not be 0 although the signature is, since an id of 0 is what an empty slot
    // shows.
    EXPECT_NE(Fonts[1].id, 0);
    EXPECT_EQ(size_of("AB"), std::make_pair(10, 4));
    EXPECT_EQ(font_read("zero.bf"), 1);
    EXPECT_EQ(Num_fonts, 2);
}

// ---------------------------------------------------------------------------
// Measuring

TEST_F(Font, StringSizeCountsLinesAndCharacters)
{
    write_font("plain.bf", ascii_font(126, {{'W', {9, 8, -1, 14}}}));
    tree.start();
    EXPECT_EQ(size_of("abc"), std::make_pair(16, 16));  // no font yet
    use("plain.bf");

    // The length limits the count: three characters of 5 are measured and the rest is ignored.
    EXPECT_EQ(size_of("abcdefghij", 3), std::make_pair(15, 4));
    // The width is that of the widest line and an empty line in the middle still counts, giving 3
    // * 4 = 12.
    EXPECT_EQ(size_of("a\n\nb"), std::make_pair(5, 12));
    // A newline at the very end adds no line.
    EXPECT_EQ(size_of("a\n"), std::make_pair(5, 4));
    EXPECT_EQ(size_of("ab\nWWW\nc"), std::make_pair(27, 12));
    // An empty text keeps the height of one line, while a null text measures 0 by 0.
    EXPECT_EQ(size_of(""), std::make_pair(0, 4));
    EXPECT_EQ(size_of(nullptr), std::make_pair(0, 0));
    // A character outside the font adds the fallback spacing.
    EXPECT_EQ(size_of("a\x7f"), std::make_pair(5 + 7, 4));
    EXPECT_EQ(size_of("a\xc8"), std::make_pair(5 + 7, 4));

    int w = 0, s = 0;
    // The return value is the glyph number, here 87 - 32 = 55, or -1 with width 0 and the fallback
    // spacing when the font lacks the character.
    EXPECT_EQ(gr_char_width_and_spacing('W', 'a', &w, &s), 'W' - 32);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(gr_char_width_and_spacing(0xC8, 0, &w, &s), -1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(s, 7);

    // Centred in the clip width by its first line.
    EXPECT_EQ(gr_line_center_x("ab\nWWWW"), (640 - 10) / 2);
    EXPECT_EQ(gr_line_center_x(""), 320);
    // The first line is empty, so its width is 0 and the start is the middle of the clip; the
    // second line has no say.
    EXPECT_EQ(gr_line_center_x("\nab"), 320);
}

TEST_F(Font, KerningAddsTheOffsetOfTheMatchingPair)
{
    // Glyphs A(0) B(1) C(2) D(3): A has pairs (A,B,-2) and (A,C,-1), B has
    // (B,A,+3); D points at A's first pair but D is not A.
    bf_font f;
    f.first = 'A';
    f.glyphs = std::vector<glyph>{{10, 1, 0, 14}, {11, 1, 2, 14}, {12, 1, -1, 14}, {13, 1, 0, 14}};
    f.kerns = {{0, 1, -2}, {0, 2, -1}, {1, 0, 3}};
    write_font("kern.bf", f);
    tree.start();
    use("kern.bf");

    EXPECT_EQ(size_of("AB").first, 10 - 2 + 11);
    EXPECT_EQ(size_of("AC").first, 10 - 1 + 12);
    EXPECT_EQ(size_of("BA").first, 11 + 3 + 10);
    // C has kern index -1, so no pair is looked at.
    EXPECT_EQ(size_of("CA").first, 12 + 10);
    EXPECT_EQ(size_of("AA").first, 10 + 10);
    // The scan passes both pairs of A, as 1 and 2 are below 3, and stops on B's pair, whose second
    // glyph 0 isn't D.
    EXPECT_EQ(size_of("AD").first, 10 + 13);
    // Neither line has a pair in it, as the newline parts A from B; the wider line, B with 11,
    // sets the width.
    EXPECT_EQ(size_of("A\nB").first, 11);
    EXPECT_EQ(size_of("Az").first, 10 + 7);
    // The scan stops at the first pair not of A; only the second glyph is
    // compared there: D's scan from pair 0 stops at once on (A,B,-2).
    EXPECT_EQ(size_of("DB").first, 13 - 2 + 11);
}

TEST_F(Font, ForceFitShortensWithDots)
{
    write_font("fit.bf", ascii_font(126, {{'.', {2, 1, -1, 14}}}));
    tree.start();
    use("fit.bf");

    char text[41];
    memset(text, 'a', 40);
    text[40] = '\0';
    // A 10-byte buffer: cut to 7 characters, the 7th becomes "...", then characters go until
    // the width (5 per letter, 2 per dot) fits 20 pixels.
    EXPECT_STREQ(gr_force_fit_string(text, 10, 20), "aa...");

    char fits[16] = "abc";
    // A text exactly as wide as the limit is left alone.
    EXPECT_STREQ(gr_force_fit_string(fits, 16, 15), "abc");
    char one[16] = "abcdef";
    // The text is 30 wide. "abcd..." would take 26, "abc..." takes 21.
    EXPECT_STREQ(gr_force_fit_string(one, 16, 25), "abc...");
    char tight[16] = "abcdef";
    // The dots are 6 wide and stay even though the limit is 1; only the letters before them are
    // dropped.
    EXPECT_STREQ(gr_force_fit_string(tight, 16, 1), "...");
    char small[3] = "ab";
    // Three bytes can't hold three dots and the terminator, so a text that doesn't fit becomes
    // empty.
    EXPECT_STREQ(gr_force_fit_string(small, 3, 4), "");
    char empty[8] = "";
    EXPECT_STREQ(gr_force_fit_string(empty, 8, 0), "");

    // Without a font every text is 16 wide.
    gr_set_font(-1);
    char wide[16] = "abcdef";
    EXPECT_STREQ(gr_force_fit_string(wide, 16, 16), "abcdef");
}

// ---------------------------------------------------------------------------
// Printing

TEST_F(Font, PrintFormatsThroughTheStringSlot)
{
    write_font("print.bf", ascii_font());
    tree.start();
    gr_printf(10, 20, "nothing without a font %d", 1);
    // Without a current font the call never reaches the string slot.
    EXPECT_EQ(recording_renderer::count("gf_string"), 0);

    use("print.bf");
    gr_printf(10, 20, "score %d of %s", 42, "ten");
    const recorded_call *call = recording_renderer::last("gf_string");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->text, "score 42 of ten");
    // The third argument is the resize flag: 1 from gr_printf, 0 from gr_printf_unscaled.
    EXPECT_EQ(call->args, (std::vector<double>{10, 20, 1}));

    gr_printf_unscaled(3, 4, "%s", "raw");
    // Fetched again, since the earlier pointer stands for the previous call and not for this one.
    call = recording_renderer::last("gf_string");
    EXPECT_EQ(call->text, "raw");
    EXPECT_EQ(call->args, (std::vector<double>{3, 4, 0}));

    const std::string long_text(3000, 'x');
    gr_printf(0, 0, "%s", long_text.c_str());
    // Longer output is cut to 2047 characters.
    EXPECT_EQ(recording_renderer::last("gf_string")->text.size(), 2047u);
}

// What the HUD and screen tests read back of a printed text: the colour,
// font and clip current when it was printed, and for a centred line the x
// it starts at in that clip (the test font's characters are 5 wide).
TEST_F(Font, PrintedTextsAreKeptWithTheirColourFontClipAndStart)
{
    write_font("print.bf", ascii_font());
    tree.start();
    use("print.bf");
    const font *printed_in = Current_font;
    struct text_case {
        const char *text;
        // An x of 0x8000 asks for the line to be centred in the clip; other values here are the
        // start itself.
        int x;
        int r, g, b, alpha;
        int clip[4];
        // Expected start, counted from the clip's left edge. For "centred" that is (200 - 35) / 2
        // = 82 with the half dropped, and the clip's own x of 100 is not added.
        int left;
    };
    const text_case cases[] = {
        {"left", 10, 255, 0, 0, 255, {0, 0, 640, 480}, 10},
        {"centred", 0x8000, 0, 200, 0, 96, {100, 50, 200, 100}, (200 - 7 * 5) / 2},
        {"abc", 0x8000, 1, 2, 3, 255, {0, 0, 640, 480}, (640 - 3 * 5) / 2},
    };
    recording_renderer::clear();
    gr_printf(0, 0, "before");
    // Marks the place in the call log after "before", so texts_since leaves that text out.
    const size_t first = recording_renderer::calls().size();
    for (const text_case &c : cases) {
        gr_apply_clip(c.clip[0], c.clip[1], c.clip[2], c.clip[3], false);
        // An alpha below 255 needs a colour record; gr_set_color takes only the three colour
        // parts.
        if (c.alpha == 255) {
            gr_set_color(c.r, c.g, c.b);
        } else {
            color k;
            gr_init_alphacolor(&k, c.r, c.g, c.b, c.alpha, AC_TYPE_HALF);
            gr_set_color_record(&k);
        }
        gr_printf(c.x, 20, "%s", c.text);
    }
    // A text drawn with no font current is kept without one.
    Current_font = nullptr;
    gr_apply_reset_clip();
    // Calls the slot directly, because gr_printf draws nothing when no font is current.
    gr_screen.gf_string(5, 6, "bare", false);

    const std::vector<drawn_text> texts = recording_renderer::texts_since(first);
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 0; i < 3; i++) {
        const text_case &c = cases[i];
        const drawn_text &t = texts[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, 20);
        EXPECT_TRUE(t.resize);
        EXPECT_EQ((std::vector<int>{t.r, t.g, t.b, t.alpha}), (std::vector<int>{c.r, c.g, c.b, c.alpha}));
        EXPECT_EQ(t.typeface, printed_in);
        EXPECT_EQ((std::vector<int>{t.clip_x, t.clip_y, t.clip_w, t.clip_h}),
                  (std::vector<int>(c.clip, c.clip + 4)));
        EXPECT_EQ(t.left, c.left);
        // t.call is an index into the call log, so it is checked against the log's size before
        // use.
        ASSERT_LT(t.call, recording_renderer::calls().size());
        EXPECT_EQ(recording_renderer::calls()[t.call].name, "gf_string");
        EXPECT_EQ(recording_renderer::calls()[t.call].text, c.text);
    }
    EXPECT_EQ(texts[3].typeface, nullptr);
    EXPECT_FALSE(texts[3].resize);
    EXPECT_EQ(texts[3].left, 5);

    // The whole list holds the earlier text too; a clear empties both logs.
    ASSERT_EQ(recording_renderer::texts().size(), 5u);
    EXPECT_EQ(recording_renderer::texts()[0].text, "before");
    ASSERT_NE(recording_renderer::find_text("centred"), nullptr);
    EXPECT_EQ(recording_renderer::find_text("centred")->alpha, 96);
    // The search matches the whole text, not its beginning.
    EXPECT_EQ(recording_renderer::find_text("centre"), nullptr);
    recording_renderer::clear();
    EXPECT_TRUE(recording_renderer::texts().empty());
    EXPECT_TRUE(recording_renderer::calls().empty());
    EXPECT_EQ(recording_renderer::find_text("left"), nullptr);
}

TEST_F(Font, TimestampPrintsHoursMinutesSecondsInFixedCells)
{
    // Digits 8 wide, the colon 4, the narrow one (code 128) 3.
    std::map<int, glyph> changes;
    for (int c = '0'; c <= '9'; c++) {
        changes[c] = {8, 6, -1, 14};
    }
    changes[':'] = {4, 2, -1, 14};
    changes[128] = {3, 2, -1, 14};
    // The range must run to 128 to take in the narrow one; 127 comes along with the default glyph.
    write_font("clock.bf", ascii_font(128, changes));
    tree.start();
    use("clock.bf");

    recording_renderer::clear();
    // One hour, two minutes and five seconds in milliseconds; the extra 999 must be dropped, not
    // rounded up to six seconds.
    gr_print_timestamp(100, 50, (1 * 3600 + 2 * 60 + 5) * 1000 + 999);
    std::vector<std::pair<std::string, std::vector<double>>> drawn;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            drawn.push_back({c.text, c.args});
        }
    }
    // Both colons are drawn before the digits, and the comparison keeps that order. From x 100 the
    // cells run: hour 100, colon 108, minutes 112 and 120, colon 128, seconds 132 and 140. The
    // hour 1 is drawn as the narrow code 128, set in at 103 within its 8-wide cell.
    const std::vector<std::pair<std::string, std::vector<double>>> expected = {
        {":", {108, 50, 1}}, {":", {128, 50, 1}}, {"\x80", {103, 50, 1}}, {"0", {112, 50, 1}},
        {"2", {120, 50, 1}}, {"0", {132, 50, 1}}, {"5", {140, 50, 1}}};
    EXPECT_EQ(drawn, expected);

    // Ten hours show the hours digit 0.
    recording_renderer::clear();
    gr_print_timestamp(0, 0, 10 * 3600 * 1000);
    std::string digits;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string" && c.text != ":") {
            digits += c.text;
        }
    }
    // One digit for the hours and two each for minutes and seconds: the tens of the hours are not
    // drawn.
    EXPECT_EQ(digits, "00000");
}
