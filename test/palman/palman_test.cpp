// Palette manager: the checksum and when the colour cache is kept, nearest
// colour with upper-half mode and non-darkening colours, palette files (PCX
// and raw), ".clr" cache files and the "palette" console command.

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/2d.h"
#include "palman/palman.h"
#include "palman/palman_internal.h"
#include "support/image_fixture.h"

#include <cstdlib>

using imgtest::ImageTest;
using imgtest::put32;

namespace {

// A palette with a known checksum (computed independently: 50036).
void fill_reference_palette(ubyte *pal)
{
    // The remainder keeps each value within 0 to 250, so the cast loses nothing: byte 0 is 5, byte
    // 1 is 18, and byte 19 wraps from 252 to 1. Changing the formula also invalidates the 50036
    // used throughout these tests.
    for (int i = 0; i < 768; i++) {
        pal[i] = (ubyte)((i * 13 + 5) % 251);
    }
}

// Writes straight into the current palette without telling the palette manager. Answers already
// cached stay as they were until apply() runs, so set entries before the first lookup that depends
// on them.
void set_entry(int i, int r, int g, int b)
{
    Palette_current[3 * i] = (ubyte)r;
    Palette_current[3 * i + 1] = (ubyte)g;
    Palette_current[3 * i + 2] = (ubyte)b;
}

// Every entry grey 200 except those set afterwards; the cache is cleared.
void grey_palette()
{
    for (int i = 0; i < 256; i++) {
        set_entry(i, 200, 200, 200);
    }
}

void apply(const char *name = "none", int upper_half = 0)
{
    Palette_cache_checksum = -1;  // force a rebuild even for an equal palette
    palette_changed(name, upper_half);
}

// Reads the cache without triggering a search, unlike palette_find. Each channel keeps its upper
// six bits, giving an 18-bit index: (10, 20, 30) becomes 2, 5 and 7, which is cell 2 * 4096 + 5 *
// 64 + 7 = 8519. Channels must lie in 0 to 255.
int cell_of(int r, int g, int b)
{
    return Palette_colour_cache[((r >> 2) << 12) | ((g >> 2) << 6) | (b >> 2)];
}

// The cache files' packing: repeat packets for runs, literal ones otherwise.
std::string rle(const std::string &data)
{
    std::string out;
    size_t i = 0;
    while (i < data.size()) {
        size_t run = 1;
        while (i + run < data.size() && data[i + run] == data[i] && run < 128) {
            run++;
        }
        // A repeat packet is the count less one with the high bit set, then the byte. "aaaab"
        // packs to 0x83 'a' 0x00 'b'. The limit of 128 keeps the count within the lower seven
        // bits.
        if (run >= 3) {
            out += (char)(0x80 | (run - 1));
            out += data[i];
            i += run;
            continue;
        }
        // A literal packet stops before three equal bytes, which the next round packs as a run. It
        // holds at least one byte, because a run of three at i was already taken above, so the
        // outer loop moves on every time.
        size_t lit = 0;
        while (i + lit < data.size() && lit < 128) {
            if (i + lit + 2 < data.size() && data[i + lit] == data[i + lit + 1] && data[i + lit] == data[i + lit + 2]) {
                break;
            }
            lit++;
        }
        out += (char)(lit - 1);
        out += data.substr(i, lit);
        i += lit;
    }
    return out;
}

// The contents of one cache file. The defaults suit the reference palette, so a test fills in
// palette and cache and then spoils a single field to see it refused.
struct clr_fields {
    std::string signature = "VPAL";
    int version = 20;
    int checksum = 50036;
    std::string palette;
    std::string cache;
    bool extras = true;
};

// Palette and cache are packed separately, so no run crosses from one into the other. The cut-file
// test relies on this when it adds up the packed sizes to find where the cache ends.
std::string clr_file(const clr_fields &f)
{
    std::string out = f.signature;
    put32(out, f.version);
    put32(out, f.checksum);
    out += rle(f.palette);
    out += rle(f.cache);
    // The blocks after the colour cache are optional to the reader: "plain.clr" leaves them out
    // and still loads.
    if (f.extras) {
        put32(out, 1);
        put32(out, 180);
        out += rle(std::string(17408, '\x07'));
        put32(out, 3);
        out += rle(std::string(196608, '\x09'));
    }
    return out;
}

// The palette manager keeps its state in globals, so they are put back both before and after each
// test. Otherwise a cached answer, a non-darkening list or the upper-half mode would carry over
// into the next one.
class PaletteTest : public ImageTest {
protected:
    void SetUp() override
    {
        ImageTest::SetUp();
        reset();
    }
    void TearDown() override
    {
        reset();
        ImageTest::TearDown();
    }
    static void reset()
    {
        palette_set_nondarkening_list(nullptr, 0);
        Palette_upper_half = 0;
        Palette_anim_flag = 0;
        Palette_loaded_flag = 0;
        memset(Palette_current, 0, sizeof(Palette_current));
        Palette_cache_checksum = -1;
        memset(Palette_colour_cache, PALETTE_CACHE_UNKNOWN, sizeof(Palette_colour_cache));
    }

    std::string cache_dir() const { return game() + "/data/cache"; }
    std::string user_data() const { return home_.path() + "/Library/MRV Zorevoze/data"; }
};

}  // namespace

TEST_F(PaletteTest, ChecksumDecidesWhetherTheCacheIsKept)
{
    start();
    fill_reference_palette(Palette_current);
    EXPECT_EQ(palette_checksum(Palette_current), 50036);

    // The result of palette_changed tells three cases apart: 0 when the cache was emptied, 1 when
    // it was filled from a file, and the checksum itself when the palette is unchanged and the
    // cache was kept.
    EXPECT_EQ(palette_changed("Level.pcx", 1), 0);  // no cache file
    EXPECT_EQ(Palette_cache_checksum, 50036);
    EXPECT_STREQ(Palette_cache_name, "Level");
    EXPECT_EQ(Palette_upper_half, 1);

    const int found = palette_find(10, 20, 30);
    EXPECT_EQ(cell_of(10, 20, 30), found);

    // The same palette under another name keeps the answers.
    EXPECT_EQ(palette_changed("other", 0), 50036);
    EXPECT_STREQ(Palette_cache_name, "other");
    EXPECT_EQ(Palette_upper_half, 0);
    EXPECT_EQ(cell_of(10, 20, 30), found);

    // One flipped bit changes the checksum, which is enough to drop the cached answers even though
    // the name stays the same.
    Palette_current[0] ^= 1;
    EXPECT_EQ(palette_changed("other", 0), 0);
    EXPECT_EQ(cell_of(10, 20, 30), PALETTE_CACHE_UNKNOWN);
}

TEST_F(PaletteTest, NearestColourSearch)
{
    grey_palette();
    set_entry(3, 10, 10, 10);
    set_entry(4, 12, 12, 12);
    set_entry(5, 12, 12, 12);  // the same colour again: the first wins
    set_entry(130, 150, 150, 150);
    set_entry(255, 60, 60, 60);  // never chosen
    apply();

    EXPECT_EQ(palette_find(10, 10, 10), 3);
    EXPECT_EQ(palette_find(12, 12, 13), 4);
    // Entry 4 is 48 away in each channel and the grey filler 140, so 4 wins once 255 is left out.
    EXPECT_EQ(palette_find(60, 60, 60), 4);  // entry 255 would be exact
    EXPECT_EQ(palette_find(-5, 300, 0), palette_find(0, 255, 0));  // clamped

    // Upper-half mode searches 128 to 254 and ignores answers below 128.
    apply("none", 1);
    // Entry 130 is 90 away in each channel, the grey entries of the upper half 140. The nearer
    // entry 4 lies below 128 and is not considered.
    EXPECT_EQ(palette_find(60, 60, 60), 130);
    EXPECT_EQ(palette_find(10, 10, 10), 130);
    EXPECT_EQ(cell_of(10, 10, 10), 130);
    // The screens' own flag switches the mode off; a cached answer from the
    // upper half still stands, one from below is searched again.
    Palette_anim_flag = 1;
    // Entry 3 would be exact, but the cell already holds 130 and is not searched again.
    EXPECT_EQ(palette_find(10, 10, 10), 130);
    EXPECT_EQ(palette_find(40, 40, 40), 4);
    Palette_anim_flag = 0;
    // The 4 cached two lines up is below 128, so with the mode back on it is ignored and a new
    // search gives 130.
    EXPECT_EQ(palette_find(40, 40, 40), 130);

    // Two colours of one 4 x 4 x 4 cell share the first one's answer.
    apply();
    set_entry(7, 101, 101, 102);
    set_entry(6, 100, 100, 100);
    // All the channels of both colours shift down to 25, so they share a cell. Entry 7 matches the
    // second colour exactly, yet the 6 stored by the first lookup is returned.
    EXPECT_EQ(palette_find(100, 100, 100), 6);
    EXPECT_EQ(palette_find(101, 101, 102), 6);
}

TEST_F(PaletteTest, NonDarkeningColoursAreNeverChosenNorCached)
{
    grey_palette();
    set_entry(5, 255, 0, 255);
    set_entry(6, 240, 0, 240);
    set_entry(7, 0, 255, 0);
    set_entry(8, 0, 250, 0);
    apply();
    const ubyte list[6] = {255, 0, 255, 0, 255, 0};
    palette_set_nondarkening_list(list, 2);
    EXPECT_EQ(palette_is_nondarkening(255, 0, 255), 1);
    EXPECT_EQ(palette_is_nondarkening(254, 0, 255), 0);

    // Entry 5 is only 5 away in red and blue against 10 for entry 6, but it is on the list and so
    // is skipped.
    EXPECT_EQ(palette_find(250, 0, 250), 6);
    EXPECT_EQ(cell_of(250, 0, 250), 6);
    EXPECT_EQ(palette_find(255, 0, 255), 6);
    // 255 shifts down to 63 and 250 to 62, so this is a different cell from the one filled above.
    // A lookup of a listed colour leaves its cell unknown.
    EXPECT_EQ(cell_of(255, 0, 255), PALETTE_CACHE_UNKNOWN);
    EXPECT_EQ(palette_find(0, 252, 0), 8);  // the green entry is passed over
    // Pure green itself may land on a non-darkening entry.
    EXPECT_EQ(palette_find(0, 255, 0), 7);

    // At most ten colours; a null list installs none.
    ubyte many[12 * 3];
    // Colour k is (3k, 3k + 1, 3k + 2), so the tenth is (27, 28, 29) and the eleventh, the first
    // one dropped, is (30, 31, 32).
    for (int i = 0; i < 36; i++) {
        many[i] = (ubyte)i;
    }
    palette_set_nondarkening_list(many, 12);
    EXPECT_EQ(Palette_nondark_count, PALETTE_MAX_NONDARK);
    EXPECT_EQ(palette_is_nondarkening(27, 28, 29), 1);
    EXPECT_EQ(palette_is_nondarkening(30, 31, 32), 0);
    palette_set_nondarkening_list(nullptr, 3);
    EXPECT_EQ(Palette_nondark_count, 0);
}

TEST_F(PaletteTest, LoadsPcxAndRawPaletteFiles)
{
    make("pic.pcx", "rgb", 8, 8, imgtest::pattern(8, 8, 3), {"-colors", "16", "-type", "palette"});
    const std::string pcx = testutil::read_file(maps("pic.pcx"));
    testutil::write_file(user_data() + "/raw.pal", std::string("\x3F\x20\x01\x40\xFF", 5) + std::string(763, '\x3F'));
    testutil::write_file(user_data() + "/short.pal", std::string("\x3F\x3F", 2));
    start();

    // Asking for "pic.pal" finds the PCX picture of that name, whose palette is the last 768 bytes
    // of the file, taken without scaling.
    palette_load("pic.pal");
    EXPECT_STREQ(Palette_name, "pic");
    EXPECT_EQ(Palette_loaded_flag, 1);
    EXPECT_EQ(std::string((const char *)Palette_loaded, 768), pcx.substr(pcx.size() - 768));

    palette_load("raw.pal");
    EXPECT_STREQ(Palette_name, "raw");
    // Raw values are scaled by 255 / 63 and rounded down: 32 gives 129 and 1 gives 4. 0x40 and
    // 0xFF are first limited to 63 and give 255.
    const ubyte want[5] = {255, 129, 4, 255, 255};  // 6-bit values; above 63 counts as 63
    EXPECT_EQ(0, memcmp(Palette_loaded, want, 5));
    EXPECT_EQ(Palette_loaded[767], 255);
    // The palette became the drawing layer's.
    EXPECT_EQ(0, memcmp(gr_palette, Palette_loaded, 768));

    palette_load("short.pal");
    EXPECT_EQ(Palette_loaded[1], 255);
    // The raw palette loaded before had 4 here, so the zero shows that a short file does not leave
    // old bytes behind.
    EXPECT_EQ(Palette_loaded[2], 0);

    // A missing palette file ends the process with status 1, so the call runs in a child to keep
    // the test program alive.
    auto missing = testutil::run_in_child([] { palette_load("nothing.pal"); });
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_NE(missing.err.find("Can't open palette file <nothing.pal>"), std::string::npos) << missing.err;
}

TEST_F(PaletteTest, RestoreAndTheConsoleCommand)
{
    testutil::write_file(user_data() + "/raw.pal", std::string(768, '\x20'));
    start();

    EXPECT_EQ(palette_restore(), 0);  // nothing loaded yet

    console_run_line("palette raw.pal");
    EXPECT_EQ(Palette_loaded_flag, 1);
    EXPECT_EQ(Palette_loaded[0], 129);

    // Wiping only the drawing layer's copy shows that palette_restore refills it from
    // Palette_loaded.
    memset(gr_palette, 0, sizeof(gr_palette));
    palette_restore();
    EXPECT_EQ(gr_palette[0], 129);
    EXPECT_EQ(Palette_loaded[0], 129);

    console_run_line("help palette");
    std::string text;
    for (int r = 0; r < CONSOLE_ROWS; r++) {
        text += Console_text[r];
        text += "\n";
    }
    EXPECT_NE(text.find("Usage: palette filename"), std::string::npos) << text;
    EXPECT_NE(text.find("Loads the palette file."), std::string::npos) << text;
    console_command *cmd = console_command_find("palette");
    ASSERT_NE(cmd, nullptr);
    EXPECT_STREQ(cmd->help, "Loads a new palette");
}

TEST_F(PaletteTest, ColourCacheFilesMustMatchThePalette)
{
    ubyte pal[768];
    fill_reference_palette(pal);
    clr_fields good;
    good.palette.assign((const char *)pal, 768);
    // 0xFF in a stored cell means no answer yet, as the check of (8, 8, 8) below shows.
    good.cache.assign(PALETTE_CACHE_SIZE, '\xFF');
    // A cell whose stored answer is plainly not the nearest entry, to show
    // the answer came from the file.
    const int cell = ((200 >> 2) << 12) | ((16 >> 2) << 6) | (40 >> 2);
    good.cache[(size_t)cell] = 42;
    // Cell 0 serves all colours with channels from 0 to 3, so a lookup of (1, 2, 3) must return
    // 17.
    good.cache[0] = 17;

    // Each variant starts from a fresh copy of the good file, so it differs in one respect and a
    // refusal can have only that cause.
    const auto variant = [&good](void (*change)(clr_fields &)) {
        clr_fields f = good;
        change(f);
        return clr_file(f);
    };
    testutil::write_file(cache_dir() + "/good.clr", clr_file(good));
    testutil::write_file(cache_dir() + "/plain.clr", variant([](clr_fields &f) { f.extras = false; }));
    testutil::write_file(cache_dir() + "/sig.clr", variant([](clr_fields &f) { f.signature = "VPAX"; }));
    testutil::write_file(cache_dir() + "/old.clr", variant([](clr_fields &f) { f.version = 19; }));
    testutil::write_file(cache_dir() + "/sum.clr", variant([](clr_fields &f) { f.checksum = 50037; }));
    // The stored checksum still matches here, so this file is refused only if the palette bytes
    // themselves are compared.
    testutil::write_file(cache_dir() + "/pal.clr", variant([](clr_fields &f) { f.palette[700] ^= 1; }));
    const std::string whole = clr_file(good);
    const size_t cache_end = 12 + rle(good.palette).size() + rle(good.cache).size();
    // Ends the file five bytes inside the packed cache, after the header and the palette have
    // already proved valid.
    testutil::write_file(cache_dir() + "/cut.clr", whole.substr(0, cache_end - 5));
    testutil::write_file(cache_dir() + "/none.clr", whole);
    start();

    for (const char *name : {"good", "plain"}) {
        fill_reference_palette(Palette_current);
        // Without this the second round would see an equal checksum, keep the cache of the first
        // and return 50036 without opening the file.
        Palette_cache_checksum = -1;
        EXPECT_EQ(palette_changed(name, 0), 1) << name;
        EXPECT_EQ(palette_find(200, 16, 40), 42) << name;
        EXPECT_EQ(palette_find(1, 2, 3), 17) << name;
        EXPECT_EQ(cell_of(8, 8, 8), PALETTE_CACHE_UNKNOWN) << name;
    }
    for (const char *name : {"sig", "old", "sum", "pal", "cut", "absent"}) {
        fill_reference_palette(Palette_current);
        Palette_cache_checksum = -1;
        EXPECT_EQ(palette_changed(name, 0), 0) << name;
        EXPECT_EQ(cell_of(200, 16, 40), PALETTE_CACHE_UNKNOWN) << name;
        // This cell comes first in the cache, so for "cut" it also shows that nothing unpacked
        // before the data ran out is kept.
        EXPECT_EQ(cell_of(0, 0, 0), PALETTE_CACHE_UNKNOWN) << name;
    }
    // "none" never reads a file.
    fill_reference_palette(Palette_current);
    Palette_cache_checksum = -1;
    // The name is compared without regard to case, and the valid "none.clr" written above stays
    // unread.
    EXPECT_EQ(palette_changed("NONE", 0), 0);
    // A 1 here does not mean what it means from palette_changed: nothing was loaded.
    EXPECT_EQ(palette_read_cache("none"), 1);
}

TEST_F(PaletteTest, TheDrawingLayerReportsPaletteChanges)
{
    ubyte pal[768];
    fill_reference_palette(pal);
    clr_fields f;
    f.palette.assign((const char *)pal, 768);
    // 0x85 is 133, in the upper half, so the mode switched on below accepts it as a cached answer.
    f.cache.assign(PALETTE_CACHE_SIZE, '\x85');
    testutil::write_file(cache_dir() + "/mission.clr", clr_file(f));
    start();
    gr_inited = 1;  // the drawing layer passes palettes on once started

    EXPECT_EQ(gr_set_palette("mission.pcx", pal, 1), 1);
    EXPECT_EQ(0, memcmp(Palette_current, pal, 768));
    EXPECT_STREQ(Palette_cache_name, "mission");
    EXPECT_EQ(Palette_upper_half, 1);
    EXPECT_EQ(palette_find(128, 128, 128), 0x85);
    // The second call has the same checksum, so the cache is kept; dropping the extension from the
    // name makes no difference.
    EXPECT_EQ(gr_set_palette("mission", pal, 1), 50036);
    // The fixture's reset() does not touch this flag, so the test clears it itself.
    gr_inited = 0;
}

TEST_F(PaletteTest, PixelsTableGivesTheNonDarkeningColours)
{
    std::string table = "; colours that stay lit\n";
    for (int i = 0; i < 12; i++) {
        // Line i gives (20i, 255 - i, 7), so the tenth, with i = 9, is (180, 246, 7).
        table += "+ND " + std::to_string(i * 20) + " " + std::to_string(255 - i) + " 7\n";
    }
    table += "#END\n+ND 1 2 3\n";
    testutil::write_file(game() + "/data/tables/pixels.tbl", table);
    start();

    palette_read_pixels_table();
    EXPECT_EQ(Palette_nondark_default_count, PALETTE_MAX_NONDARK);
    EXPECT_EQ(Palette_nondark_count, PALETTE_MAX_NONDARK);
    EXPECT_EQ(palette_is_nondarkening(0, 255, 7), 1);
    EXPECT_EQ(palette_is_nondarkening(180, 246, 7), 1);   // the tenth
    EXPECT_EQ(palette_is_nondarkening(200, 245, 7), 0);   // the eleventh is dropped
    EXPECT_EQ(palette_is_nondarkening(1, 2, 3), 0);       // after "#END"

    // Another list for a while, then the table's again.
    const ubyte ship[3] = {9, 9, 9};
    // This replaces only the active list. The table's colours are held apart as the default list,
    // which is what lets the call below bring them back.
    palette_set_nondarkening_list(ship, 1);
    EXPECT_EQ(palette_is_nondarkening(0, 255, 7), 0);
    palette_use_default_nondarkening_list();
    EXPECT_EQ(palette_is_nondarkening(0, 255, 7), 1);
    EXPECT_EQ(palette_is_nondarkening(9, 9, 9), 0);
}

TEST_F(PaletteTest, PixelsTableMissingOrWithoutEnd)
{
    start();
    const ubyte old[3] = {1, 1, 1};
    palette_set_nondarkening_list(old, 1);
    // With no table both lists end up empty, so the colour installed just before is gone too.
    palette_read_pixels_table();
    EXPECT_EQ(Palette_nondark_default_count, 0);
    EXPECT_EQ(Palette_nondark_count, 0);

    cfile_exit();
    // The last line has neither a line break nor an "#END" after it; the end of the file closes
    // the list and both colours count.
    testutil::write_file(game() + "/data/tables/pixels.tbl", "+ND 255 0 255\n+ND 0 255 0");
    start();
    palette_read_pixels_table();
    EXPECT_EQ(Palette_nondark_default_count, 2);
    EXPECT_EQ(palette_is_nondarkening(0, 255, 0), 1);
}
