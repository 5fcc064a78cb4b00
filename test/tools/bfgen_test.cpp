// bfgen writes ".bf" bitmap fonts: header words, kerning pairs, character
// records and glyph pixels decoded here independently of the writer.
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <map>

#include <unistd.h>

using testutil::TempDir;
using tooltest::Reader;

namespace {

const char DEJAVU_SANS[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct CharRecord {
    int spacing, width, offset, kern_index, unused;
};

struct Font {
    std::string signature;
    int version, count, first, fallback, height, kern_count, kern_size, char_size, pixel_size;
    std::vector<int> kerning;  // 3 signed values per pair
    std::vector<CharRecord> chars;
    std::vector<uint8_t> pixels;
    bool ok = false;
};

Font read_font(const std::string &path)
{
    Font f;
    std::vector<uint8_t> bytes = tooltest::read_bytes(path);
    Reader r(bytes);
    f.signature = r.chars(4);
    f.version = r.i32();
    f.count = r.i32();
    f.first = r.i32();
    f.fallback = r.i32();
    f.height = r.i32();
    f.kern_count = r.i32();
    f.kern_size = r.i32();
    f.char_size = r.i32();
    f.pixel_size = r.i32();
    for (int k = 0; k < f.kern_count * 3 && r.ok; k++) {
        f.kerning.push_back(r.i8());
    }
    EXPECT_EQ(r.pos, 40u + f.kern_size);
    for (int c = 0; c < f.count && r.ok; c++) {
        CharRecord rec;
        rec.spacing = r.i32();
        rec.width = r.i32();
        rec.offset = r.i32();
        rec.kern_index = r.i16();
        rec.unused = (int)r.u16();
        f.chars.push_back(rec);
    }
    EXPECT_EQ(r.pos, 40u + f.kern_size + f.char_size);
    f.pixels = std::vector<uint8_t>(bytes.begin() + std::min(r.pos, bytes.size()), bytes.end());
    f.ok = r.ok && (int)f.pixels.size() == f.pixel_size;
    return f;
}

// The loader's page: side from the pixel data size, glyphs packed in rows,
// a new row when a glyph would reach the right edge.
bool fits_page(const Font &f)
{
    int page = f.pixel_size <= 4095 ? 64 : (f.pixel_size <= 16383 ? 128 : 256);
    int x = 0, y = 0;
    for (const CharRecord &c : f.chars) {
        if (x + c.width >= page) {
            x = 0;
            y += f.height;
            if (y + f.height > page) {
                return false;
            }
        }
        x += c.width;
    }
    return true;
}

// The fields fit together: sizes match counts, glyphs lie inside the pixel
// data one after another, kerning pairs are sorted and each character's
// first pair index points at its own first pair.
void expect_consistent(const Font &f)
{
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.kern_size, 3 * f.kern_count);
    EXPECT_EQ(f.char_size, 16 * f.count);
    int offset = 0;
    for (int c = 0; c < f.count; c++) {
        const CharRecord &rec = f.chars[c];
        EXPECT_EQ(rec.offset, offset) << "glyph " << c;
        EXPECT_GE(rec.width, 0);
        EXPECT_GT(rec.spacing, 0);
        EXPECT_EQ(rec.unused, 0);
        offset += rec.width * f.height;
        int first_pair = -1;
        for (int k = 0; k < f.kern_count; k++) {
            if (f.kerning[k * 3] == c) {
                first_pair = k;
                break;
            }
        }
        EXPECT_EQ(rec.kern_index, first_pair) << "glyph " << c;
    }
    EXPECT_EQ(offset, f.pixel_size);
    for (int k = 1; k < f.kern_count; k++) {
        int a0 = f.kerning[(k - 1) * 3], b0 = f.kerning[(k - 1) * 3 + 1];
        int a1 = f.kerning[k * 3], b1 = f.kerning[k * 3 + 1];
        EXPECT_TRUE(a0 < a1 || (a0 == a1 && b0 < b1)) << "pair " << k << " out of order";
    }
    for (uint8_t v : f.pixels) {
        ASSERT_LE(v, 14);
    }
    EXPECT_TRUE(fits_page(f));
}

// Rows of a glyph as text, '#' for full coverage and '.' for none.
std::vector<std::string> glyph_rows(const Font &f, int code)
{
    const CharRecord &rec = f.chars[code - f.first];
    std::vector<std::string> rows;
    for (int y = 0; y < f.height; y++) {
        std::string row;
        for (int x = 0; x < rec.width; x++) {
            uint8_t v = f.pixels[rec.offset + y * rec.width + x];
            row += v == 14 ? '#' : (v == 0 ? '.' : '+');
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(Bfgen, BuiltinFontHeaderRecordsAndGlyphs)
{
    TempDir dir;
    auto r = tooltest::run_tool("bfgen", {"-o", dir.file("f.bf"), "--kern", "AV=-1"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font f = read_font(dir.file("f.bf"));
    expect_consistent(f);
    EXPECT_EQ(f.signature, "ZVBF");
    EXPECT_EQ(f.version, 1);
    EXPECT_EQ(f.count, 95);
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.height, 10);
    EXPECT_EQ(f.kern_count, 1);
    EXPECT_EQ(f.kerning, (std::vector<int>{'A' - 32, 'V' - 32, -1}));
    // The space: blank, 3 wide, moves the pen 4; the fallback is the space's.
    EXPECT_EQ(f.chars[0].width, 3);
    EXPECT_EQ(f.chars[0].spacing, 4);
    EXPECT_EQ(f.fallback, 4);
    // 'I' is three columns wide; 'g' reaches into the descender rows.
    std::vector<std::string> i_rows = glyph_rows(f, 'I');
    std::vector<std::string> expected_i = {"...", "###", ".#.", ".#.", ".#.", ".#.", ".#.", "###", "...", "..."};
    EXPECT_EQ(i_rows, expected_i);
    EXPECT_EQ(f.chars['I' - 32].spacing, 4);
    std::vector<std::string> g_rows = glyph_rows(f, 'g');
    EXPECT_EQ(g_rows[9], ".###.");
}

TEST(Bfgen, ScaleRangeAndKerningOrder)
{
    TempDir dir;
    auto r = tooltest::run_tool("bfgen", {"-o", dir.file("f.bf"), "--scale", "2", "--first", "48", "--last", "90",
                                          "--kern", "To=-1", "--kern", "AV=-2", "--kern", "AT=-1", "--fallback", "7",
                                          "--signature", "TEST", "--version", "3"});
    // 'o' is outside 48..90: the pair is refused.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("outside the character range"), std::string::npos) << r.err;

    r = tooltest::run_tool("bfgen", {"-o", dir.file("f.bf"), "--scale", "2", "--first", "48", "--last", "90",
                                     "--kern", "TA=-1", "--kern", "AV=-2", "--kern", "AT=-1", "--fallback", "7",
                                     "--signature", "TEST", "--version", "3"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font f = read_font(dir.file("f.bf"));
    expect_consistent(f);
    EXPECT_EQ(f.signature, "TEST");
    EXPECT_EQ(f.version, 3);
    EXPECT_EQ(f.count, 43);
    EXPECT_EQ(f.first, 48);
    EXPECT_EQ(f.fallback, 7);
    EXPECT_EQ(f.height, 20);
    int A = 'A' - 48, T = 'T' - 48, V = 'V' - 48;
    EXPECT_EQ(f.kerning, (std::vector<int>{A, T, -1, A, V, -2, T, A, -1}));
    EXPECT_EQ(f.chars[A].kern_index, 0);
    EXPECT_EQ(f.chars[T].kern_index, 2);
    EXPECT_EQ(f.chars['I' - 48].width, 6);
}

// A code drawn as another character gets that character's glyph, width and
// spacing; its neighbours keep their own.
TEST(Bfgen, GlyphDrawnAsAnotherCharacter)
{
    TempDir dir;
    auto r = tooltest::run_tool("bfgen", {"-o", dir.file("f.bf"), "--last", "128", "--glyph", "128=1"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font f = read_font(dir.file("f.bf"));
    expect_consistent(f);
    ASSERT_EQ(f.count, 97);
    EXPECT_EQ(glyph_rows(f, 128), glyph_rows(f, '1'));
    EXPECT_EQ(f.chars[128 - 32].spacing, f.chars['1' - 32].spacing);
    EXPECT_NE(glyph_rows(f, 127), glyph_rows(f, '1'));

    if (access(DEJAVU_SANS, R_OK) != 0) {
        return;
    }
    r = tooltest::run_tool("bfgen", {"-o", dir.file("t.bf"), "--font", DEJAVU_SANS, "--size", "12", "--first", "48",
                                     "--last", "128", "--glyph", "128=1"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font t = read_font(dir.file("t.bf"));
    expect_consistent(t);
    EXPECT_EQ(glyph_rows(t, 128), glyph_rows(t, '1'));
    EXPECT_EQ(t.chars[128 - 48].spacing, t.chars['1' - 48].spacing);
}

// Symbols outside Latin-1 (the infinity sign, round blips) drawn at codes of
// our choice; the codes around them keep their own glyphs.
TEST(Bfgen, UnicodeGlyphsAtChosenCodes)
{
    if (access(DEJAVU_SANS, R_OK) != 0) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    TempDir dir;
    auto r = tooltest::run_tool("bfgen", {"-o", dir.file("u.bf"), "--font", DEJAVU_SANS, "--size", "12", "--first",
                                          "48", "--last", "133", "--glyph", "127=U+221E", "--glyph", "132=U+2022",
                                          "--glyph", "133=U+25CF", "--glyph", "128=1"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font f = read_font(dir.file("u.bf"));
    expect_consistent(f);
    ASSERT_EQ(f.count, 133 - 48 + 1);
    auto inked = [&](int code) {
        const CharRecord &c = f.chars[code - 48];
        int n = 0;
        for (int p = 0; p < c.width * f.height; p++) {
            n += f.pixels[c.offset + p] >= 7;
        }
        return n;
    };
    // The infinity sign is wider than tall and unlike any digit or letter.
    EXPECT_GT(inked(127), 4);
    EXPECT_GT(f.chars[127 - 48].width, f.chars['1' - 48].width);
    EXPECT_NE(glyph_rows(f, 127), glyph_rows(f, 'o'));
    // The large blip has more ink than the small one, both some.
    EXPECT_GT(inked(132), 0);
    EXPECT_GT(inked(133), inked(132));
    EXPECT_EQ(glyph_rows(f, 128), glyph_rows(f, '1'));

    // The same code points drawn again give the same glyphs: a later plain
    // --glyph for a code replaces a Unicode one.
    r = tooltest::run_tool("bfgen", {"-o", dir.file("v.bf"), "--font", DEJAVU_SANS, "--size", "12", "--first", "48",
                                     "--last", "133", "--glyph", "127=U+221E", "--glyph", "127=1"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font v = read_font(dir.file("v.bf"));
    EXPECT_EQ(glyph_rows(v, 127), glyph_rows(v, '1'));
}

// A freely licensed TrueType font rasterised by ImageMagick.
TEST(Bfgen, TrueTypeFontThroughImageMagick)
{
    if (access(DEJAVU_SANS, R_OK) != 0) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    TempDir dir;
    auto r = tooltest::run_tool("bfgen", {"-o", dir.file("d.bf"), "--font", DEJAVU_SANS, "--size", "12"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font f = read_font(dir.file("d.bf"));
    expect_consistent(f);
    EXPECT_EQ(f.count, 95);
    EXPECT_EQ(f.kern_count, 0);
    EXPECT_GE(f.height, 12);
    EXPECT_LT(f.chars['i' - 32].spacing, f.chars['W' - 32].spacing);
    EXPECT_LT(f.chars['.' - 32].width, f.chars['M' - 32].width);
    // Ink: 'M' has well covered pixels; the space is blank.
    const CharRecord &m = f.chars['M' - 32];
    int inked = 0;
    for (int p = 0; p < m.width * f.height; p++) {
        inked += f.pixels[m.offset + p] >= 7;
    }
    EXPECT_GT(inked, f.height);
    const CharRecord &space = f.chars[0];
    for (int p = 0; p < space.width * f.height; p++) {
        EXPECT_EQ(f.pixels[space.offset + p], 0);
    }

    // Measured kerning at a size where the font's pairs reach whole pixels:
    // "AV" and "To" move closer, "xx" does not kern.
    r = tooltest::run_tool("bfgen", {"-o", dir.file("k.bf"), "--font", DEJAVU_SANS, "--size", "24",
                                     "--measure-kern", "AVToxx"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font k = read_font(dir.file("k.bf"));
    expect_consistent(k);
    std::map<std::pair<int, int>, int> pairs;
    for (int i = 0; i < k.kern_count; i++) {
        pairs[{k.kerning[i * 3], k.kerning[i * 3 + 1]}] = k.kerning[i * 3 + 2];
    }
    ASSERT_TRUE(pairs.count({'A' - 32, 'V' - 32}));
    EXPECT_LT((pairs[{'A' - 32, 'V' - 32}]), 0);
    ASSERT_TRUE(pairs.count({'T' - 32, 'o' - 32}));
    EXPECT_LT((pairs[{'T' - 32, 'o' - 32}]), 0);
    EXPECT_FALSE(pairs.count({'x' - 32, 'x' - 32}));

    // Blank rows common to every glyph are dropped with --trim.
    r = tooltest::run_tool("bfgen", {"-o", dir.file("t.bf"), "--font", DEJAVU_SANS, "--size", "12", "--trim"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    Font t = read_font(dir.file("t.bf"));
    expect_consistent(t);
    EXPECT_LE(t.height, f.height);
}

TEST(Bfgen, RefusesFontsTheLoaderCannotPack)
{
    struct Case {
        std::vector<std::string> args;
        const char *message;
    };
    std::vector<Case> cases = {
        {{"--scale", "8"}, "do not fit"},
        {{"--first", "100", "--last", "50"}, "character range"},
        {{"--kern", "AV"}, "bad kerning pair"},
        {{"--font", "/nonexistent/font.ttf", "--size", "12"}, "cannot read font"},
        {{"--font", DEJAVU_SANS}, "--font needs --size"},
        {{"--glyph", "300=1"}, "character codes are 1 to 255"},
        {{"--glyph", "128=1"}, "glyph 128 is outside the character range"},
        {{"--glyph", "=1"}, "bad glyph"},
        {{"--glyph", "65=12"}, "bad glyph"},
        {{"--glyph", "100=U+221E"}, "need a TrueType font"},
        {{"--font", DEJAVU_SANS, "--size", "12", "--glyph", "100=U+"}, "bad Unicode glyph"},
        {{"--font", DEJAVU_SANS, "--size", "12", "--glyph", "100=U+D800"}, "bad Unicode glyph"},
        {{"--font", DEJAVU_SANS, "--size", "12", "--glyph", "100=U+110000"}, "bad Unicode glyph"},
        {{"--font", DEJAVU_SANS, "--size", "12", "--glyph", "100=U+12G4"}, "bad Unicode glyph"},
    };
    if (access(DEJAVU_SANS, R_OK) == 0) {
        cases.push_back({{"--font", DEJAVU_SANS, "--size", "60"}, "do not fit"});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        std::vector<std::string> args = {"-o", dir.file("x.bf")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = tooltest::run_tool("bfgen", args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(testutil::file_exists(dir.file("x.bf")));
    }
}
