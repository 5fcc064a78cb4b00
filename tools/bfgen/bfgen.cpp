// bfgen: writes ".bf" bitmap fonts, from the built-in drawn glyphs or from a
// freely licensed TrueType font rasterised by ImageMagick.
//
//   bfgen -o OUT.bf [--builtin] [--scale N] [options]
//   bfgen -o OUT.bf --font FILE.ttf --size POINTS [--measure-kern PAIRS|default] [--trim] [options]
//
// The file: ten 32-bit header words, then kerning pairs (3 signed bytes
// each), 16-byte character records and the glyph pixels, one byte per pixel.
#include "bfgen.h"

#include "graphics/font.h"

#include "../common/image_io.h"
#include "../common/tool_common.h"

#include <map>

namespace {

// Goes to stdout for --help, and to stderr when -o is missing or an argument is unknown.
const char BFGEN_USAGE[] =
    "usage: bfgen -o OUT.bf [--builtin [--scale N] | --font FILE.ttf --size POINTS] [options]\n"
    "options:\n"
    "  --first CODE, --last CODE   character range (default 32 to 126)\n"
    "  --fallback N                spacing of characters outside the font (default: that of the space)\n"
    "  --letter-spacing N          added to every character's spacing\n"
    "  --kern XY=N                 kerning pair: N pixels added after X when Y follows (repeatable)\n"
    "  --glyph CODE=C              draw the glyph of character CODE as the character C (repeatable;\n"
    "                              for example 128=1 for the narrow one of the clock print)\n"
    "  --glyph CODE=U+XXXX         (TrueType) draw the glyph of character CODE as the Unicode\n"
    "                              character XXXX (hexadecimal), for symbols outside Latin-1\n"
    "  --measure-kern PAIRS        (TrueType) measure these pairs, given as one string of character\n"
    "                              pairs, or 'default' for a common set\n"
    "  --trim                      (TrueType) drop pixel rows that are blank in every glyph\n"
    "  --signature ABCD            four signature bytes (default ZVBF; the reader ignores them)\n"
    "  --version N                 version word (default 1; the reader ignores it)\n";

// Read two characters at a time with nothing between the pairs, so the length has to stay even:
// parse_options applies its whole-pairs check to this text too when "default" is given.
const char DEFAULT_KERN_PAIRS[] = "AVAWAYATAvAwAyFAFaFeFoLTLVLWLYPAPaPePoTATaTcTeToTrTuTwTyVAVaVeVoWAWaWeWoYAYaYeYo";

// The parsed command line. parse_options fills it and checks the ranges; the builders and
// write_font then only read it.
struct BfOptions {
    std::string output;
    // Empty selects the built-in glyphs. That is the default, and --builtin returns to it by
    // clearing the name, so the later of --font and --builtin wins.
    std::string font_file;
    // Zero means --size was not given; accepted sizes start at 4.
    float points = 0;
    int scale = 1;
    int first = 32;
    int last = 126;
    // Needed because 0 is a valid spacing: without the flag, "--fallback 0" would look the same as
    // no option.
    bool fallback_given = false;
    int fallback = 0;
    int letter_spacing = 0;
    std::vector<std::pair<std::string, int>> kern;
    // A code is in at most one of these two maps, since each --glyph option erases the code from
    // the other one.
    std::map<int, char> drawn_as;  // character code -> character whose glyph it gets
    std::map<int, std::string> drawn_as_unicode;  // character code -> UTF-8 text whose glyph it gets
    std::string measure_pairs;
    bool trim = false;
    std::string signature = "ZVBF";
    int version = 1;
};

// The UTF-8 text of a code point given in hexadecimal (1 to 10FFFF, no
// surrogates); arg is the whole option for the message.
std::string utf8_of_code_point(const std::string &hex, const std::string &arg)
{
    // strtoul stops at the first character that is not hexadecimal, so end must reach the
    // terminating zero for the whole text to count. The length test leaves room for the longest
    // value, 10FFFF.
    char *end = nullptr;
    const unsigned long cp = strtoul(hex.c_str(), &end, 16);
    if (hex.empty() || hex.size() > 6 || *end != '\0' || cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        tool_fail("bad Unicode glyph '%s' (CODE=U+XXXX)", arg.c_str());
    }
    std::string out;
    // The value picks one to four bytes: the lead byte carries the top bits and each later byte
    // six more. For example 20AC takes the three-byte branch and gives E2 82 AC.
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
    return out;
}

// Accepts a whole number from -1000000 to 1000000 and fails on empty text or trailing characters.
// Base 0 lets the prefix choose the notation: "65" and "0x41" are both 65, while a leading zero
// means octal, so "010" is 8.
int parse_int_arg(const std::string &text, const char *what)
{
    char *end = nullptr;
    long value = strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || value < -1000000 || value > 1000000) {
        tool_fail("bad %s '%s'", what, text.c_str());
    }
    return (int)value;
}

// Reads the arguments from left to right, so a repeated single-value option keeps its last value.
// Checks that involve several options wait until after the loop, which lets the options come in
// any order.
BfOptions parse_options(int argc, char **argv)
{
    BfOptions opt;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Takes the next argument as the current option's value and advances i, so the loop does
        // not read it again as an option. It captures by reference and must therefore be called at
        // most once per option. tool_fail must not return here, or argv would be read past its
        // end.
        auto value = [&](const char *what) -> std::string {
            if (i + 1 >= argc) {
                tool_fail("%s needs %s", arg.c_str(), what);
            }
            return argv[++i];
        };
        if (arg == "-o") {
            opt.output = value("a file name");
        } else if (arg == "--builtin") {
            opt.font_file.clear();
        } else if (arg == "--scale") {
            opt.scale = parse_int_arg(value("a factor"), "scale");
            if (opt.scale < 1 || opt.scale > 8) {
                tool_fail("scale must be 1 to 8");
            }
        } else if (arg == "--font") {
            opt.font_file = value("a font file");
        } else if (arg == "--size") {
            std::string s = value("a point size");
            char *end = nullptr;
            opt.points = strtof(s.c_str(), &end);
            // Written as a negated range so that "nan" is refused too: every comparison with NaN
            // is false, and the negation turns that into a failure.
            if (s.empty() || *end != '\0' || !(opt.points >= 4 && opt.points <= 200)) {
                tool_fail("point size must be 4 to 200");
            }
        } else if (arg == "--first") {
            opt.first = parse_int_arg(value("a character code"), "first code");
        } else if (arg == "--last") {
            opt.last = parse_int_arg(value("a character code"), "last code");
        } else if (arg == "--fallback") {
            opt.fallback = parse_int_arg(value("a spacing"), "fallback spacing");
            opt.fallback_given = true;
        } else if (arg == "--letter-spacing") {
            opt.letter_spacing = parse_int_arg(value("pixels"), "letter spacing");
        } else if (arg == "--kern") {
            std::string k = value("XY=N");
            // The '=' is looked for at index 2 rather than searched for, so the pair itself may
            // contain one: "A==2" has '=' as its second character and offset 2. The shortest valid
            // text has four characters.
            if (k.size() < 4 || k[2] != '=') {
                tool_fail("bad kerning pair '%s' (XY=N)", k.c_str());
            }
            opt.kern.emplace_back(k.substr(0, 2), parse_int_arg(k.substr(3), "kerning offset"));
        } else if (arg == "--glyph") {
            std::string g = value("CODE=C");
            size_t eq = g.find('=');
            // Comparing at eq + 1 is valid even when nothing follows the '=', because that
            // position equals the size. "65=U" is not taken as Unicode and draws a plain U, while
            // "65=U+41" goes to utf8_of_code_point.
            const bool unicode = eq != std::string::npos && g.compare(eq + 1, 2, "U+") == 0;
            // The first '=' ends the code, so "61==" is accepted and draws character 61 as '='. An
            // empty code or more than one plain character after the '=' is refused.
            if (eq == std::string::npos || eq == 0 || (!unicode && g.size() != eq + 2)) {
                tool_fail("bad glyph '%s' (CODE=C, one character after the =, or CODE=U+XXXX)", g.c_str());
            }
            int code = parse_int_arg(g.substr(0, eq), "character code");
            if (code < 1 || code > 255) {
                tool_fail("character codes are 1 to 255, not %d", code);
            }
            // The latest --glyph for a code replaces an earlier one of either kind. The erase
            // matters because build_truetype looks in the Unicode map first and would otherwise
            // prefer a stale entry.
            if (unicode) {
                opt.drawn_as.erase(code);
                opt.drawn_as_unicode[code] = utf8_of_code_point(g.substr(eq + 3), g);
            } else {
                opt.drawn_as_unicode.erase(code);
                opt.drawn_as[code] = g[eq + 1];
            }
        } else if (arg == "--measure-kern") {
            std::string p = value("pairs");
            opt.measure_pairs = (p == "default") ? DEFAULT_KERN_PAIRS : p;
            // build_truetype steps through this text two bytes at a time, so an odd length would
            // leave half a pair.
            if (opt.measure_pairs.size() % 2) {
                tool_fail("--measure-kern needs whole pairs of characters");
            }
        } else if (arg == "--trim") {
            opt.trim = true;
        } else if (arg == "--signature") {
            opt.signature = value("four characters");
            if (opt.signature.size() != 4) {
                tool_fail("the signature has four characters");
            }
        } else if (arg == "--version") {
            opt.version = parse_int_arg(value("a number"), "version");
        } else if (arg == "-h" || arg == "--help") {
            fputs(BFGEN_USAGE, stdout);
            exit(0);
        } else {
            fputs(BFGEN_USAGE, stderr);
            tool_fail("unknown argument '%s'", arg.c_str());
        }
    }
    if (opt.output.empty()) {
        fputs(BFGEN_USAGE, stderr);
        exit(2);
    }
    // Guarantees at least one glyph, which build_truetype needs for images[0] and which keeps the
    // index of each character, code minus first, at zero or above.
    if (opt.first < 1 || opt.last > 255 || opt.first > opt.last) {
        tool_fail("the character range must lie within 1 to 255");
    }
    // Runs after the loop because --first and --last may follow --glyph on the command line.
    for (const auto &d : opt.drawn_as) {
        if (d.first < opt.first || d.first > opt.last) {
            tool_fail("glyph %d is outside the character range", d.first);
        }
    }
    for (const auto &d : opt.drawn_as_unicode) {
        if (d.first < opt.first || d.first > opt.last) {
            tool_fail("glyph %d is outside the character range", d.first);
        }
        if (opt.font_file.empty()) {
            tool_fail("Unicode glyphs (code %d) need a TrueType font", d.first);
        }
    }
    if (!opt.font_file.empty() && opt.points <= 0) {
        tool_fail("--font needs --size");
    }
    return opt;
}

// The character whose glyph character code c gets.
char glyph_source(const BfOptions &opt, int c)
{
    // Codes above 127 may become negative in a char; label_text and build_builtin cast back to
    // unsigned char before using the value.
    auto it = opt.drawn_as.find(c);
    return it == opt.drawn_as.end() ? (char)c : it->second;
}

// The text of one character for ImageMagick's label reader: Latin-1 codes
// as UTF-8, with the characters it would otherwise interpret escaped.
std::string label_text(const std::string &codes)
{
    std::string out;
    for (size_t i = 0; i < codes.size(); i++) {
        unsigned char c = (unsigned char)codes[i];
        // Backslash and percent introduce escapes in a label, and a leading '@' would make
        // ImageMagick read the text from a file. Further on in the text '@' is ordinary, hence the
        // test on i.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '%') {
            out += "%%";
        } else if (c == ' ') {
            out += "\\ ";
        } else if (c == '@' && i == 0) {
            out += "\\@";
        } else if (c >= 0x80) {
            // Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough: E9
            // becomes C3 A9.
            out += (char)(0xc0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3f));
        } else {
            out += (char)c;
        }
    }
    return out;
}

// Renders every label text (escaped for the label reader) as one image
// (white on black) in a single ImageMagick run and returns them in order.
std::vector<ToolImage> render_labels(const BfOptions &opt, const std::vector<std::string> &texts)
{
    std::string dir = tool_make_temp_dir();
    std::vector<std::string> args = {"-background", "black",     "-fill", "white", "-font",
                                     opt.font_file, "-pointsize", std::to_string(opt.points)};
    // The order of the label arguments is the order of the images in the output, and
    // build_truetype finds its images by that position alone.
    for (const std::string &t : texts) {
        args.push_back("label:" + t);
    }
    args.insert(args.end(), {"-depth", "8", dir + "/labels.pgm"});
    int status = tool_run(tool_convert_program(), args);
    std::vector<uint8_t> data;
    // The file is loaded before the folder is removed, and the folder is removed before any
    // failure is reported, so a failed run does not leave it behind.
    bool read_ok = status == 0 && tool_read_file(dir + "/labels.pgm", data);
    tool_remove_tree(dir, {"labels.pgm"});
    if (!read_ok) {
        tool_fail("ImageMagick could not render '%s' (is it installed, and the font readable?)",
                  opt.font_file.c_str());
    }
    std::vector<ToolImage> images;
    std::string why;
    if (!image_read_pnm(data, images, why)) {
        tool_fail("unexpected ImageMagick output: %s", why.c_str());
    }
    // build_truetype indexes the result by position, so one image more or fewer would pair glyphs
    // with the wrong characters or read past the end.
    if (images.size() != texts.size()) {
        tool_fail("ImageMagick rendered %zu of %zu labels", images.size(), texts.size());
    }
    return images;
}

// The font between building and writing. Glyph i belongs to character first + i, in both builders.
// main adds the --kern pairs before write_font turns it all into bytes.
struct FontBuild {
    int height = 0;
    std::vector<BfGlyph> glyphs;
    // write_font relies on the sorted order of this map: pairs with the same first glyph end up
    // next to each other.
    std::map<std::pair<int, int>, int> kerning;  // glyph indices -> offset
};

// Gets all its measurements from one ImageMagick run. Each character is drawn once and doubled,
// each kerning pair once, and advances and kerning come from differences between image widths.
void build_truetype(const BfOptions &opt, FontBuild &font)
{
    int count = opt.last - opt.first + 1;
    // Layout: two texts per character, then one per measured pair. With 95 characters, character g
    // has images 2g and 2g + 1, and pair n has image 190 + n.
    std::vector<std::string> texts;
    for (int c = opt.first; c <= opt.last; c++) {
        auto unicode = opt.drawn_as_unicode.find(c);
        // Unicode text is already UTF-8 and must bypass label_text, which would take each of its
        // bytes for a Latin-1 character.
        if (unicode != opt.drawn_as_unicode.end()) {
            texts.push_back(unicode->second);
            texts.push_back(unicode->second + unicode->second);
            continue;
        }
        const char drawn = glyph_source(opt, c);
        texts.push_back(label_text(std::string(1, drawn)));
        texts.push_back(label_text(std::string(2, drawn)));
    }
    for (size_t k = 0; k + 1 < opt.measure_pairs.size(); k += 2) {
        texts.push_back(label_text(opt.measure_pairs.substr(k, 2)));
    }
    std::vector<ToolImage> images = render_labels(opt, texts);
    font.height = images[0].height;
    for (const ToolImage &img : images) {
        // A font has a single height in its header, and the pixel loops below read font.height
        // rows from each image.
        if (img.height != font.height) {
            tool_fail("ImageMagick gave labels of different heights (%d and %d)", font.height, img.height);
        }
    }
    for (int g = 0; g < count; g++) {
        const ToolImage &single = images[g * 2];
        const ToolImage &twice = images[g * 2 + 1];
        BfGlyph glyph;
        glyph.width = single.width;
        // A label is its text's advance plus a fixed margin, so the advance of
        // one character is the growth from one copy to two.
        glyph.spacing = std::max(1, twice.width - single.width) + opt.letter_spacing;
        glyph.pixels.resize((size_t)glyph.width * font.height);
        for (int y = 0; y < font.height; y++) {
            for (int x = 0; x < glyph.width; x++) {
                int grey = single.pixel(x, y)[0];
                // Rounds 0 to 255 grey to 0 to 14 coverage: 255 gives 14, 128 gives 7, 10 gives 1,
                // and 9 or less gives 0.
                glyph.pixels[(size_t)y * glyph.width + x] = (uint8_t)((grey * BF_FULL_COVERAGE + 127) / 255);
            }
        }
        font.glyphs.push_back(glyph);
    }
    for (size_t k = 0; k + 1 < opt.measure_pairs.size(); k += 2) {
        int a = (unsigned char)opt.measure_pairs[k] - opt.first;
        int b = (unsigned char)opt.measure_pairs[k + 1] - opt.first;
        if (a < 0 || a >= count || b < 0 || b >= count) {
            // Skipping a pair does not shift the others, because the image index is computed from
            // k; its label was still rendered.
            continue;
        }
        const ToolImage &pair = images[count * 2 + k / 2];
        int first_alone = images[a * 2].width;
        int second_advance = images[b * 2 + 1].width - images[b * 2].width;
        // The first image holds its advance plus the margin, so removing it and the second advance
        // leaves only the kerning. If A alone is 11 wide, V is 10 and VV 18, V advances 8, and an
        // AV image of 18 gives 18 - 11 - 8 = -1.
        int offset = pair.width - first_alone - second_advance;
        if (offset != 0) {
            font.kerning[{a, b}] = offset;
        }
    }
    if (opt.trim) {
        // Rows blank in every glyph, from the top and from the bottom.
        auto row_blank = [&](int y) {
            for (const BfGlyph &g : font.glyphs) {
                for (int x = 0; x < g.width; x++) {
                    if (g.pixels[(size_t)y * g.width + x]) {
                        return false;
                    }
                }
            }
            return true;
        };
        // The kept rows are top up to but not including bottom. With height 20, three blank rows
        // above and three below, top is 3, bottom 17 and the new height 14.
        int top = 0, bottom = font.height;
        while (top < bottom && row_blank(top)) {
            top++;
        }
        while (bottom > top && row_blank(bottom - 1)) {
            bottom--;
        }
        // When every glyph is blank, as in a font holding just the space, the two meet; the full
        // height is then kept rather than cut to zero.
        if (bottom > top) {
            for (BfGlyph &g : font.glyphs) {
                // All glyphs lose the same rows, so they keep a common baseline and height. Rows
                // are stored one after another, so a cut is one contiguous range of width-sized
                // steps.
                std::vector<uint8_t> kept(g.pixels.begin() + (size_t)top * g.width,
                                          g.pixels.begin() + (size_t)bottom * g.width);
                g.pixels = kept;
            }
            font.height = bottom - top;
        }
    }
}

// Asks the engine's own drawing code for each glyph, so no ImageMagick run is needed. Height and
// glyphs must use the same scale, because write_font computes sizes and offsets from font.height.
void build_builtin(const BfOptions &opt, FontBuild &font)
{
    // The glyphs the engine draws its alerts with when no font can be read.
    font.height = font_builtin_height(opt.scale);
    for (int c = opt.first; c <= opt.last; c++) {
        font_drawn_glyph drawn;
        font_builtin_glyph((unsigned char)glyph_source(opt, c), opt.scale, &drawn);
        BfGlyph g;
        g.width = drawn.width;
        g.spacing = drawn.spacing + opt.letter_spacing;
        g.pixels.assign(drawn.pixels.begin(), drawn.pixels.end());
        font.glyphs.push_back(g);
    }
}

// Page side the engine picks from the pixel data size.
int page_size_for(long pixel_bytes)
{
    // The limits are inclusive: 4095 bytes still get a 64-pixel page, 4096 get 128. For example 95
    // glyphs of 8 x 16 make 12160 bytes and a page of 128.
    if (pixel_bytes <= 4095) {
        return 64;
    }
    if (pixel_bytes <= 16383) {
        return 128;
    }
    return 256;
}

// Packs the glyphs as the engine's loader does (rows of glyphs, a new row when
// a glyph would reach the right edge); false when they do not fit the page.
bool glyphs_fit_page(const FontBuild &font, int page)
{
    int x = 0, y = 0;
    for (const BfGlyph &g : font.glyphs) {
        // Reaching the right edge already counts as too wide: on a 64-pixel page a glyph may be at
        // most 63 wide.
        if (g.width >= page) {
            return false;
        }
        // With a page of 128 and glyphs 8 wide, a row takes 15: the sixteenth would end at exactly
        // 128 and wraps. The bottom edge may be touched, so rows 16 high fit eight times.
        if (x + g.width >= page) {
            x = 0;
            y += font.height;
            if (y + font.height > page) {
                return false;
            }
        }
        x += g.width;
    }
    // Covers the case where no new row was ever started, since the loop checks the height just
    // when it wraps.
    return font.height <= page;
}

// Checks that the glyphs fit, settles the kerning pairs, then emits the blocks in file order. The
// header states the size of each block, so the counts must be final before the first word is
// written.
std::vector<uint8_t> write_font(const BfOptions &opt, const FontBuild &font)
{
    int count = (int)font.glyphs.size();
    long pixel_bytes = 0;
    for (const BfGlyph &g : font.glyphs) {
        pixel_bytes += (long)g.width * font.height;
    }
    int page = page_size_for(pixel_bytes);
    if (!glyphs_fit_page(font, page)) {
        tool_fail("the glyphs (%ld bytes, %d rows high) do not fit a %dx%d glyph page; use a smaller size",
                  pixel_bytes, font.height, page, page);
    }
    // Kerning pairs hold glyph indices in signed bytes.
    std::vector<std::pair<std::pair<int, int>, int>> pairs;
    for (const auto &k : font.kerning) {
        // The index counts from the first character, so with --first 32 the last code that can be
        // kerned is 159.
        if (k.first.first > 127 || k.first.second > 127) {
            fprintf(stderr, "bfgen: warning: kerning pair of glyphs %d and %d dropped (indices above 127)\n",
                    k.first.first, k.first.second);
            continue;
        }
        int offset = std::max(-128, std::min(127, k.second));
        pairs.push_back({k.first, offset});
    }
    if (pairs.size() > 32767) {
        tool_fail("too many kerning pairs");
    }
    int fallback = opt.fallback;
    if (!opt.fallback_given) {
        // The default is the space's spacing with --letter-spacing already included, or half the
        // font height when the range has no space.
        fallback = (' ' >= opt.first && ' ' <= opt.last) ? font.glyphs[' ' - opt.first].spacing : font.height / 2;
    }

    ByteWriter w;
    // Reads exactly four bytes, which the length check in parse_options guarantees.
    w.put_bytes(opt.signature.data(), 4);
    w.put_i32(opt.version);
    w.put_i32(count);
    w.put_i32(opt.first);
    w.put_i32(fallback);
    w.put_i32(font.height);
    w.put_i32((int32_t)pairs.size());
    w.put_i32((int32_t)pairs.size() * 3);
    w.put_i32(count * 16);
    w.put_i32((int32_t)pixel_bytes);
    for (const auto &p : pairs) {
        w.put_i8(p.first.first);
        w.put_i8(p.first.second);
        w.put_i8(p.second);
    }
    // Counted in bytes from the start of the pixel block; it must advance in the same glyph order
    // in which the pixels are written below.
    int offset = 0;
    for (int g = 0; g < count; g++) {
        // Index of the glyph's first kerning pair, or -1 for none. One index is enough because the
        // pairs come sorted by first glyph, so the rest follow directly.
        int first_pair = -1;
        for (size_t k = 0; k < pairs.size(); k++) {
            if (pairs[k].first.first == g) {
                first_pair = (int)k;
                break;
            }
        }
        w.put_i32(font.glyphs[g].spacing);
        w.put_i32(font.glyphs[g].width);
        w.put_i32(offset);
        w.put_i16(first_pair);
        // Fills the record up to 16 bytes: three 32-bit words, the pair index and these two bytes.
        w.put_u16(0);
        offset += font.glyphs[g].width * font.height;
    }
    for (const BfGlyph &g : font.glyphs) {
        w.put_bytes(g.pixels.data(), g.pixels.size());
    }
    return w.bytes;
}

}  // namespace

// Parses the options, builds the glyphs from one of the two sources, merges the explicit kerning
// and writes the result.
int main(int argc, char **argv)
{
    tool_name() = "bfgen";
    BfOptions opt = parse_options(argc, argv);
    FontBuild font;
    if (opt.font_file.empty()) {
        if (!opt.measure_pairs.empty() || opt.trim) {
            tool_fail("--measure-kern and --trim need --font");
        }
        build_builtin(opt, font);
    } else {
        if (access(opt.font_file.c_str(), R_OK) != 0) {
            tool_fail("cannot read font '%s'", opt.font_file.c_str());
        }
        build_truetype(opt, font);
    }
    // Comes after the build so that a --kern value replaces a measured one for the same pair; if a
    // pair is repeated, the last value counts.
    for (const auto &k : opt.kern) {
        int a = (unsigned char)k.first[0] - opt.first;
        int b = (unsigned char)k.first[1] - opt.first;
        // Unlike a measured pair, which is skipped quietly, an explicit pair outside the range
        // stops the run.
        if (a < 0 || b < 0 || a >= (int)font.glyphs.size() || b >= (int)font.glyphs.size()) {
            tool_fail("kerning pair '%s' is outside the character range", k.first.c_str());
        }
        font.kerning[{a, b}] = k.second;
    }
    // write_font completes the bytes in memory first, so a font that does not fit its page fails
    // before the output file is touched.
    tool_write_file(opt.output, write_font(opt, font));
    return 0;
}
