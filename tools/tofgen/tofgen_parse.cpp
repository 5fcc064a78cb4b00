// The description reader of tofgen: a line-based text of keywords and
// values (syntax in tofgen_main.cpp's usage text and in the tool's report).
#include "tofgen.h"

#include "../common/tool_common.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// Fills a ToolModel from description text in two stages: split_lines cuts the text into numbered
// lines of tokens, then tofgen_parse walks those lines and picks a branch by the first word of
// each. A Cursor moves along one line while the next_ helpers convert words to values, and block
// statements first find their 'end' line and then read the lines between. Submodel bodies carry
// one piece of state from line to line, the loft still collecting sections, which finish_loft
// turns into polygons. Errors go through parse_fail, which does not return and takes the file name
// from a global pointer that has to be set before any reading starts.
struct Token {
    std::string text;
    bool quoted = false;
};

// One source line that holds at least one token. Blank and comment-only lines are not stored, so
// code that takes a Line from the list may read tokens[0] without a check, and number keeps the
// position in the source text for messages.
struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

// A reading position within one line. It points into the line list without owning it, so that list
// must stay unchanged while cursors are in use.
struct Cursor {
    const Line *line;
    size_t pos;
    const std::string *source;

    bool at_end() const { return pos >= line->tokens.size(); }
    // Past the last token this yields an empty string instead of failing, so callers can compare
    // it with a keyword without first testing at_end. The reference stays valid when pos moves on,
    // because it refers to the token and not to the cursor.
    const std::string &peek() const
    {
        static const std::string empty;
        return at_end() ? empty : line->tokens[pos].text;
    }
    bool peek_quoted() const { return !at_end() && line->tokens[pos].quoted; }
};

// Points at the caller's string and is not a copy, so it is good only while tofgen_parse is
// running.
const std::string *g_source_name = nullptr;

// The format must hold exactly one %s, which takes detail. Messages with nothing to insert end in
// %s and pass an empty string. A bad number on the seventh line of ship.txt comes out as
// "ship.txt:7: not a number: 'abc'".
[[noreturn]] void parse_fail(int line, const char *format, const std::string &detail)
{
    std::string message = std::string("%s:%d: ") + format;
    tool_fail(message.c_str(), g_source_name->c_str(), line, detail.c_str());
}

// Splits the text in one scan, with comments, blanks and quoting handled here so that later code
// sees just words. Adjacent tokens need no blank when one of them is quoted: name"a b" gives the
// two tokens name and a b.
std::vector<Line> split_lines(const std::string &text)
{
    std::vector<Line> lines;
    Line current;
    current.number = 1;
    int line_no = 1;
    size_t i = 0;
    // The scan runs one step past the end, where a newline is supplied, so a last line without its
    // own newline is stored by the same code as the others.
    while (i <= text.size()) {
        char c = i < text.size() ? text[i] : '\n';
        if (c == '\n') {
            if (!current.tokens.empty()) {
                lines.push_back(current);
            }
            current = Line();
            // The count goes up for skipped lines too, so the numbers in messages match what an
            // editor shows.
            current.number = ++line_no;
            i++;
            continue;
        }
        // A '#' also ends a word it touches, so box#1 leaves the word box. The newline is left
        // unread for the next pass, which closes the line. Inside quotes this test is not reached
        // and '#' is ordinary text.
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') {
                i++;
            }
            continue;
        }
        // A carriage return counts as a blank here, so files with CR LF line ends read the same as
        // those with LF alone.
        if (isspace((unsigned char)c)) {
            i++;
            continue;
        }
        Token tok;
        if (c == '"') {
            // The flag outlives the quotes themselves. It lets next_ref take "12" as a name, and
            // block_end pass over a quoted "end".
            tok.quoted = true;
            i++;
            bool closed = false;
            while (i < text.size() && text[i] != '\n') {
                char q = text[i];
                if (q == '"') {
                    closed = true;
                    i++;
                    break;
                }
                if (q == '\\' && i + 1 < text.size()) {
                    char e = text[i + 1];
                    i += 2;
                    if (e == 'n') {
                        tok.text += '\n';
                    } else if (e == 't') {
                        tok.text += '\t';
                    } else if (e == 'r') {
                        tok.text += '\r';
                    } else {
                        tok.text += e;
                    }
                    continue;
                }
                tok.text += q;
                i++;
            }
            if (!closed) {
                parse_fail(current.number, "unterminated quoted text%s", "");
            }
        } else {
            while (i < text.size() && !isspace((unsigned char)text[i]) && text[i] != '#' && text[i] != '"') {
                tok.text += text[i];
                i++;
            }
        }
        // A quoted token is stored even when its text is empty, so "" counts as a word that is
        // present and not as a missing one.
        current.tokens.push_back(tok);
    }
    return lines;
}

// Takes the next token and moves past it. The what text names the wanted value and is used just
// for the message when the line has run out, as in "cylinder length expected".
std::string next_word(Cursor &cur, const char *what)
{
    if (cur.at_end()) {
        parse_fail(cur.line->number, "%s expected", what);
    }
    return cur.line->tokens[cur.pos++].text;
}

// The whole word has to be a number, so 12abc is refused because conversion stops at the a. Words
// such as inf and nan do convert, and the finite test turns them away; later size checks can
// therefore compare with plain < and <= without thinking of NaN.
float next_float(Cursor &cur, const char *what)
{
    std::string word = next_word(cur, what);
    char *end = nullptr;
    errno = 0;
    float value = strtof(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value)) {
        parse_fail(cur.line->number, "not a number: '%s'", word);
    }
    return value;
}

// Base 0 lets the prefix choose the notation: 0x10 is 16 and 010 is octal 8. The limits are those
// of int, so callers can cast the long without losing bits. On failure out is left untouched.
bool parse_int_text(const std::string &word, long &out)
{
    if (word.empty()) {
        return false;
    }
    char *end = nullptr;
    errno = 0;
    long value = strtol(word.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = value;
    return true;
}

int next_int(Cursor &cur, const char *what)
{
    std::string word = next_word(cur, what);
    long value;
    if (!parse_int_text(word, value)) {
        parse_fail(cur.line->number, "not an integer: '%s'", word);
    }
    return (int)value;
}

// The three reads are separate statements because their order matters: each one advances the
// cursor, and C++ does not fix the order in which function arguments are evaluated.
Vec3 next_vec(Cursor &cur, const char *what)
{
    Vec3 v;
    v.x = next_float(cur, what);
    v.y = next_float(cur, what);
    v.z = next_float(cur, what);
    return v;
}

// Reads a reference without looking it up, so a statement may name a submodel that is defined
// further down. The line number is kept with it for use after parsing, and given tells a written
// reference from a default one.
ToolRef next_ref(Cursor &cur, const char *what)
{
    ToolRef ref;
    ref.line = cur.line->number;
    ref.given = true;
    // This has to be read before next_word, which moves the cursor on to the following token.
    bool quoted = cur.peek_quoted();
    std::string word = next_word(cur, what);
    long value;
    if (!quoted && parse_int_text(word, value)) {
        ref.is_number = true;
        ref.number = (int)value;
    } else {
        ref.name = word;
    }
    return ref;
}

// Tells a coordinate from an option word without consuming it. The empty case needs its own test,
// since strtod on an empty string stops at the terminator and would look like a full match; peek
// returns just that at the end of a line.
bool is_number_word(const std::string &word)
{
    if (word.empty()) {
        return false;
    }
    char *end = nullptr;
    strtod(word.c_str(), &end);
    return *end == '\0';
}

// Called once a statement has taken what it needs, so surplus words are reported and not silently
// dropped.
void expect_end(const Cursor &cur)
{
    if (!cur.at_end()) {
        parse_fail(cur.line->number, "unexpected '%s'", cur.peek());
    }
}

// Puts one newline between pieces and none after the last: adding "b" to "a" gives "a\nb". If the
// text so far already ends in a newline, no second one is added.
void append_properties(std::string &props, const std::string &text)
{
    if (!props.empty() && props.back() != '\n') {
        props += '\n';
    }
    props += text;
}

// The numbering here is for movement only. In it y is 2 and z is 1, while the sort and loft axes
// count x, y, z as 0, 1, 2, so the two must not be mixed. A plain integer is passed through
// without a range check.
int parse_axis(Cursor &cur)
{
    std::string word = next_word(cur, "axis (x, y, z or a number)");
    // The file's axis numbers: 0 about x (pitch), 1 about z (bank), 2 about y (heading).
    if (word == "x") {
        return 0;
    }
    if (word == "z") {
        return 1;
    }
    if (word == "y") {
        return 2;
    }
    if (word == "none") {
        return -1;
    }
    long value;
    if (!parse_int_text(word, value)) {
        parse_fail(cur.line->number, "bad axis '%s'", word);
    }
    return (int)value;
}

// Blanks are removed before the digits are paired, so they may stand anywhere: "0A ff" and "0 Aff"
// both give the bytes 0x0A and 0xFF. An odd digit count is an error because the last byte would be
// half given.
std::vector<uint8_t> parse_hex(const std::string &hex, int line)
{
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (isxdigit((unsigned char)c)) {
            digits += c;
        } else if (!isspace((unsigned char)c)) {
            parse_fail(line, "bad hexadecimal text '%s'", hex);
        }
    }
    if (digits.size() % 2) {
        parse_fail(line, "odd number of hexadecimal digits in '%s'", hex);
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back((uint8_t)strtol(digits.substr(i, 2).c_str(), nullptr, 16));
    }
    return bytes;
}

// Options shared by the shapes: at, texture, color, smooth/flat, in.
struct ShapeOptions {
    Vec3 centre;
    // This and smooth have no default here, because the right value depends on the model and the
    // kind of shape. Whoever starts a new set of options must assign both before reading any.
    bool textured;
    int texture = 0;
    uint8_t colour[3] = {128, 128, 128};
    bool smooth;
    int sort_list = SORT_LIST_AUTO;
};

// Handles one option and returns true, or returns false with the cursor unmoved, so that the
// caller can still show the unknown word with peek. When options conflict the later one wins.
bool parse_shape_option(Cursor &cur, ShapeOptions &opt)
{
    const std::string &word = cur.peek();
    if (word == "at") {
        cur.pos++;
        opt.centre = next_vec(cur, "centre x y z");
    } else if (word == "texture") {
        cur.pos++;
        opt.textured = true;
        opt.texture = next_int(cur, "texture number");
    } else if (word == "color" || word == "colour") {
        cur.pos++;
        // Choosing a colour turns texturing off but leaves the texture number alone, so in
        // "texture 2 color 255 0 0" the polygon is flat coloured, and with the two swapped it is
        // textured with slot 2.
        opt.textured = false;
        for (int i = 0; i < 3; i++) {
            int c = next_int(cur, "colour red green blue (0-255)");
            // The range is checked while the value is still an int. After the cast to a byte, 300
            // would have become 44 and could no longer be noticed.
            if (c < 0 || c > 255) {
                parse_fail(cur.line->number, "colour component out of 0..255%s", "");
            }
            opt.colour[i] = (uint8_t)c;
        }
    } else if (word == "smooth") {
        cur.pos++;
        opt.smooth = true;
    } else if (word == "flat") {
        cur.pos++;
        opt.smooth = false;
    } else if (word == "in") {
        cur.pos++;
        std::string list = next_word(cur, "sort list (pre or post)");
        if (list == "pre") {
            opt.sort_list = SORT_LIST_PRE;
        } else if (list == "post") {
            opt.sort_list = SORT_LIST_POST;
        } else {
            parse_fail(cur.line->number, "sort list must be pre or post, not '%s'", list);
        }
    } else {
        return false;
    }
    return true;
}

// Works from index first to the end, which is what the current shape has just added; polygons of
// earlier shapes in the submodel keep their own settings. Smoothing is not covered, as it changes
// normals and is dealt with when the shape is built.
void apply_shape_options(std::vector<ToolPolygon> &polys, size_t first, const ShapeOptions &opt)
{
    for (size_t i = first; i < polys.size(); i++) {
        polys[i].textured = opt.textured;
        polys[i].texture = opt.texture;
        memcpy(polys[i].colour, opt.colour, 3);
        polys[i].sort_list = opt.sort_list;
    }
}

// Reads one shape statement whose keyword has already been taken, builds its polygons at the end
// of the submodel's list and then stamps the options on them. Sizes are checked after the options
// have been read, so an unknown option is reported ahead of a bad size.
void parse_shape(Cursor &cur, const std::string &kind, ToolModel &model, ToolSubmodel &sub)
{
    ShapeOptions opt;
    // A shape is textured by default, with slot 0, as soon as the model has a texture. This looks
    // at the textures read so far, so a texture statement placed after the submodel does not
    // change the default.
    opt.textured = !model.textures.empty();
    // Round shapes start out smooth. Just the sphere and cylinder builders are given this flag.
    opt.smooth = (kind == "sphere" || kind == "cylinder");
    // Remembered before anything is added, so that the new polygons can be found again at the end.
    size_t first = sub.polygons.size();
    int line = cur.line->number;
    if (kind == "box") {
        Vec3 size = next_vec(cur, "box size x y z");
        while (!cur.at_end()) {
            if (!parse_shape_option(cur, opt)) {
                parse_fail(line, "unknown box option '%s'", cur.peek());
            }
        }
        if (size.x <= 0 || size.y <= 0 || size.z <= 0) {
            parse_fail(line, "box sizes must be positive%s", "");
        }
        shape_box(sub.polygons, size, opt.centre);
    } else if (kind == "pyramid") {
        float w = next_float(cur, "pyramid base width");
        float h = next_float(cur, "pyramid base height");
        float l = next_float(cur, "pyramid length");
        while (!cur.at_end()) {
            if (!parse_shape_option(cur, opt)) {
                parse_fail(line, "unknown pyramid option '%s'", cur.peek());
            }
        }
        if (w <= 0 || h <= 0 || l <= 0) {
            parse_fail(line, "pyramid sizes must be positive%s", "");
        }
        shape_pyramid(sub.polygons, w, h, l, opt.centre);
    } else if (kind == "sphere" || kind == "cylinder") {
        float radius = next_float(cur, "radius");
        float length = kind == "cylinder" ? next_float(cur, "cylinder length") : 0;
        int segments = 8, rings = 6;
        while (!cur.at_end()) {
            if (cur.peek() == "segments") {
                cur.pos++;
                segments = next_int(cur, "segment count");
            } else if (cur.peek() == "rings" && kind == "sphere") {
                cur.pos++;
                rings = next_int(cur, "ring count");
            } else if (!parse_shape_option(cur, opt)) {
                parse_fail(line, "unknown shape option '%s'", cur.peek());
            }
        }
        if (radius <= 0 || (kind == "cylinder" && length <= 0)) {
            parse_fail(line, "shape sizes must be positive%s", "");
        }
        // One test serves both kinds, because a cylinder cannot change rings and its starting
        // value of 6 lies within the limits.
        if (segments < 3 || segments > 256 || rings < 2 || rings > 256) {
            parse_fail(line, "segments must be 3..256 and rings 2..256%s", "");
        }
        if (kind == "sphere") {
            shape_sphere(sub.polygons, radius, segments, rings, opt.centre, opt.smooth);
        } else {
            shape_cylinder(sub.polygons, radius, length, segments, opt.centre, opt.smooth);
        }
    } else {  // polygon
        std::vector<Vec3> corners;
        std::vector<float> uv;
        while (!cur.at_end()) {
            // A number where an option could stand begins a new corner and takes two more numbers
            // with it, so 0 0 0 4 0 0 4 3 0 gives three corners. A count that is not a multiple of
            // three fails inside next_vec.
            if (is_number_word(cur.peek())) {
                corners.push_back(next_vec(cur, "corner x y z"));
            } else if (cur.peek() == "uv") {
                cur.pos++;
                // Takes each number up to the next option word or the end of the line, so corners
                // have to be written before uv or they would be read as texture coordinates.
                while (!cur.at_end() && is_number_word(cur.peek())) {
                    uv.push_back(next_float(cur, "u v"));
                }
            } else if (!parse_shape_option(cur, opt)) {
                parse_fail(line, "unknown polygon option '%s'", cur.peek());
            }
        }
        if (corners.size() < 3) {
            parse_fail(line, "a polygon needs at least 3 corners%s", "");
        }
        // Leaving uv out altogether is allowed. Otherwise a triangle needs exactly 6 values and a
        // four-cornered polygon 8.
        if (!uv.empty() && uv.size() != corners.size() * 2) {
            parse_fail(line, "uv needs one u v pair per corner%s", "");
        }
        // Corners on one line, such as 0 0 0, 1 0 0 and 2 0 0, give a Newell normal of length
        // zero. Such a polygon has no facing direction, so it is stopped here before being added.
        if (vec_length(shape_newell_normal(corners)) == 0) {
            parse_fail(line, "degenerate polygon (no area)%s", "");
        }
        shape_polygon(sub.polygons, corners, uv);
    }
    apply_shape_options(sub.polygons, first, opt);
}

// A lofted shape being read: its head line's options and the sections
// that the lines after it give.
struct PendingLoft {
    // True from the head line until finish_loft has run. Section lines are accepted just during
    // that time.
    bool open = false;
    // Faults that show up after the last section are reported at the head line, which this number
    // keeps.
    int line = 0;
    // Numbered 0 for x, 1 for y and 2 for z, so a loft runs along z unless its head line says
    // otherwise.
    int axis = 2;
    int segments = 12;
    float crease = 60;
    bool smooth = true;
    float tile_u = 1, tile_v = 1;
    ShapeOptions opt;
    std::vector<ToolSection> sections;
};

// Starts a new loft from its head line. No polygons are made yet, since the sections follow on
// later lines; the limits are tested after the options so that their order on the line is free.
void parse_loft_head(Cursor &cur, const ToolModel &model, PendingLoft &loft)
{
    // Clears the sections and options of a previous loft in the same submodel, which would
    // otherwise carry over into this one.
    loft = PendingLoft();
    loft.open = true;
    loft.line = cur.line->number;
    loft.opt.textured = !model.textures.empty();
    loft.opt.smooth = true;
    while (!cur.at_end()) {
        const std::string &word = cur.peek();
        if (word == "x" || word == "y" || word == "z") {
            loft.axis = word == "x" ? 0 : (word == "y" ? 1 : 2);
            cur.pos++;
        } else if (word == "segments") {
            cur.pos++;
            loft.segments = next_int(cur, "segment count");
        } else if (word == "crease") {
            cur.pos++;
            loft.crease = next_float(cur, "crease angle in degrees");
        } else if (word == "tile") {
            cur.pos++;
            loft.tile_u = next_float(cur, "texture repeats round the outline");
            loft.tile_v = next_float(cur, "texture repeats along the axis");
        } else if (!parse_shape_option(cur, loft.opt)) {
            parse_fail(loft.line, "unknown loft option '%s'", cur.peek());
        }
    }
    if (loft.segments < 3 || loft.segments > 64) {
        parse_fail(loft.line, "a loft's outline needs 3..64 segments%s", "");
    }
    if (loft.crease < 0 || loft.crease > 180) {
        parse_fail(loft.line, "crease angle must be 0..180 degrees%s", "");
    }
}

// "section ALONG WIDTH HEIGHT [square N] [at U V]" or "ring ALONG RADIUS
// [at U V]" after a loft's head line.
void parse_loft_section(Cursor &cur, const std::string &kind, PendingLoft &loft)
{
    if (!loft.open) {
        parse_fail(cur.line->number, "'%s' outside a loft", kind);
    }
    ToolSection s;
    s.along = next_float(cur, "place along the axis");
    if (kind == "ring") {
        // A section stores full widths while a ring gives a radius, so it is doubled: "ring 5 2"
        // is stored as a section at 5 that is 4 wide and 4 high.
        s.width = s.height = 2 * next_float(cur, "ring radius");
    } else {
        s.width = next_float(cur, "section width");
        s.height = next_float(cur, "section height");
    }
    while (!cur.at_end()) {
        const std::string word = next_word(cur, "option");
        // A ring does not take this option and rejects the word, so it keeps the default
        // squareness of a section.
        if (word == "square" && kind == "section") {
            s.squareness = next_float(cur, "squareness (2 an ellipse)");
        } else if (word == "at") {
            s.off_u = next_float(cur, "offset across");
            s.off_v = next_float(cur, "offset across");
        } else {
            parse_fail(cur.line->number, "unknown section option '%s'", word);
        }
    }
    // Zero is let through on purpose of the format: a section of no size closes the hull to a
    // point.
    if (s.width < 0 || s.height < 0) {
        parse_fail(cur.line->number, "section sizes must not be negative%s", "");
    }
    if (s.squareness < 0.5f || s.squareness > 64) {
        parse_fail(cur.line->number, "squareness must be 0.5..64%s", "");
    }
    // Equal places are accepted, so sections at 0, 5, 5 and 9 make a sudden step in size at 5. A
    // section at 4 after one at 5 is refused.
    if (!loft.sections.empty() && s.along < loft.sections.back().along) {
        parse_fail(cur.line->number, "sections must not go back along the axis%s", "");
    }
    loft.sections.push_back(s);
}

// Builds the loft read so far, if any, into the submodel.
void finish_loft(PendingLoft &loft, ToolSubmodel &sub)
{
    // Having nothing to build is the ordinary case, since parse_submodel calls this ahead of each
    // line that is not a section and once more at the end.
    if (!loft.open) {
        return;
    }
    // Once closed, the loft takes no more sections, and a stray section line further down is
    // reported as being outside a loft.
    loft.open = false;
    if (loft.sections.size() < 2) {
        parse_fail(loft.line, "a loft needs at least 2 sections%s", "");
    }
    const size_t first = sub.polygons.size();
    shape_loft(sub.polygons, loft.sections, loft.axis, loft.segments, loft.opt.centre, loft.tile_u, loft.tile_v);
    // Sections can be well formed and still yield no surface, for instance when all have size
    // zero. An unchanged polygon count shows this.
    if (sub.polygons.size() == first) {
        parse_fail(loft.line, "the loft's sections enclose nothing%s", "");
    }
    if (loft.opt.smooth) {
        // Runs after the hull is complete and starts at first, so the normals of shapes built
        // earlier are not touched.
        shape_smooth(sub.polygons, first, loft.crease);
    }
    apply_shape_options(sub.polygons, first, loft.opt);
}

// Lines of a block up to its "end"; returns the index after "end".
size_t block_end(const std::vector<Line> &lines, size_t start, const char *what)
{
    // The result is the index of the 'end' line itself, and callers add one to step past it.
    // Blocks do not nest: the first unquoted 'end' closes the block, so a forgotten one makes the
    // block run on to the 'end' of the next.
    for (size_t i = start + 1; i < lines.size(); i++) {
        if (lines[i].tokens[0].text == "end" && !lines[i].tokens[0].quoted) {
            if (lines[i].tokens.size() != 1) {
                parse_fail(lines[i].number, "nothing may follow 'end'%s", "");
            }
            return i;
        }
    }
    parse_fail(lines[start].number, "'%s' block has no 'end'", what);
}

// Reads a point with an optional normal, which is +z when left out. The cursor must already be
// past the keyword, as for_block_lines leaves it.
ToolSlot parse_slot(Cursor &cur)
{
    ToolSlot slot;
    slot.point = next_vec(cur, "point x y z");
    slot.normal = vec3(0, 0, 1);
    while (!cur.at_end()) {
        std::string word = next_word(cur, "option");
        if (word == "normal") {
            slot.normal = next_vec(cur, "normal x y z");
        } else {
            parse_fail(cur.line->number, "unknown point option '%s'", word);
        }
    }
    return slot;
}

// Like parse_slot but with a radius as well; thruster and glow banks both use it. Without a radius
// option the point keeps the default of its type.
ToolGlowPoint parse_glow_point(Cursor &cur)
{
    ToolGlowPoint gp;
    gp.point = next_vec(cur, "point x y z");
    gp.normal = vec3(0, 0, 1);
    while (!cur.at_end()) {
        std::string word = next_word(cur, "option");
        if (word == "normal") {
            gp.normal = next_vec(cur, "normal x y z");
        } else if (word == "radius") {
            gp.radius = next_float(cur, "radius");
        } else {
            parse_fail(cur.line->number, "unknown point option '%s'", word);
        }
    }
    return gp;
}

// Runs body(cursor) for each line inside a block, after checking that the
// line starts with the one keyword the block takes.
template <typename Body>
void for_block_lines(const std::vector<Line> &lines, size_t start, size_t end, const char *keyword, Body body)
{
    for (size_t i = start + 1; i < end; i++) {
        // Each line gets a fresh cursor, so body starts right after the keyword and cannot run
        // over into the next line. What body leaves unread is an error.
        Cursor cur{&lines[i], 0, g_source_name};
        std::string word = next_word(cur, keyword);
        if (word != keyword) {
            // The keyword becomes part of the format string, so it must not contain a percent
            // sign. The %s at the end is filled with the word that was found.
            parse_fail(lines[i].number, (std::string("'") + keyword + "' expected, not '%s'").c_str(), word);
        }
        body(cur);
        expect_end(cur);
    }
}

// Reads the block between lines start and end into a local submodel and adds it to the model as
// the last step. The textures and submodels already in the model are consulted on the way, so
// earlier statements affect the outcome.
void parse_submodel(const std::vector<Line> &lines, size_t start, size_t end, ToolModel &model)
{
    ToolSubmodel sub;
    // Starts at token 1 because token 0 is the word submodel, which the caller has already
    // matched.
    Cursor head{&lines[start], 1, g_source_name};
    sub.name = next_word(head, "submodel name");
    sub.line = lines[start].number;
    while (!head.at_end()) {
        std::string word = next_word(head, "option");
        if (word == "parent") {
            sub.parent = next_ref(head, "parent submodel");
        } else {
            parse_fail(head.line->number, "unknown submodel option '%s'", word);
        }
    }
    // Names have to be unique because references may use them. The comparison is exact, so Hull
    // and hull count as different names.
    for (const ToolSubmodel &other : model.submodels) {
        if (other.name == sub.name) {
            parse_fail(sub.line, "submodel '%s' defined twice", sub.name);
        }
    }
    PendingLoft loft;
    for (size_t i = start + 1; i < end; i++) {
        Cursor cur{&lines[i], 0, g_source_name};
        std::string key = next_word(cur, "keyword");
        if (key == "section" || key == "ring") {
            parse_loft_section(cur, key, loft);
            expect_end(cur);
            continue;
        }
        // Any line other than a section ends the loft before it. Building it now keeps polygons in
        // the order of the text: with a loft, two sections and then a box, the loft's polygons
        // come before the box's. Even an offset line between two sections ends the loft.
        finish_loft(loft, sub);
        if (key == "loft" || key == "revolve") {
            parse_loft_head(cur, model, loft);
        } else if (key == "parent") {
            // A parent given here replaces one from the head line.
            sub.parent = next_ref(cur, "parent submodel");
        } else if (key == "offset") {
            sub.offset = next_vec(cur, "offset x y z");
        } else if (key == "radius") {
            // The flag marks the value as given by the description, since a radius of 0 could not
            // be told from an absent one by its number. The box and centre below work the same
            // way.
            sub.has_radius = true;
            sub.radius = next_float(cur, "radius");
        } else if (key == "bounds") {
            sub.has_box = true;
            sub.box_min = next_vec(cur, "minimum x y z");
            sub.box_max = next_vec(cur, "maximum x y z");
        } else if (key == "centre" || key == "center") {
            sub.has_centre = true;
            sub.centre = next_vec(cur, "centre x y z");
        } else if (key == "properties" || key == "prop") {
            append_properties(sub.properties, next_word(cur, "properties text"));
        } else if (key == "movement") {
            std::string kind = next_word(cur, "movement (rotate, none or a number)");
            long value;
            if (kind == "rotate") {
                // Rotation is type 1 and must be followed by an axis.
                sub.movement_type = 1;
                sub.movement_axis = parse_axis(cur);
            } else if (kind == "none") {
                sub.movement_type = -1;
                sub.movement_axis = -1;
            } else if (parse_int_text(kind, value)) {
                // A raw type number also needs an axis after it, in the notation that parse_axis
                // accepts.
                sub.movement_type = (int)value;
                sub.movement_axis = parse_axis(cur);
            } else {
                parse_fail(cur.line->number, "bad movement '%s'", kind);
            }
        } else if (key == "reserved") {
            sub.reserved = next_int(cur, "reserved value");
        } else if (key == "nobbox") {
            sub.bbox_chunk = false;
        } else if (key == "sort") {
            sub.sorted = true;
            std::string axis = next_word(cur, "sort axis x, y or z");
            if (axis == "x") {
                // Plain x, y, z order, unlike the movement axis: "sort y" stores 1, while
                // "movement rotate y" stores 2.
                sub.sort_axis = 0;
            } else if (axis == "y") {
                sub.sort_axis = 1;
            } else if (axis == "z") {
                sub.sort_axis = 2;
            } else {
                parse_fail(cur.line->number, "sort axis must be x, y or z, not '%s'", axis);
            }
            // The position is optional, and the flag separates a plane given at 0 from one that
            // was not given.
            if (!cur.at_end()) {
                sub.sort_at_given = true;
                sub.sort_at = next_float(cur, "sort plane position");
            }
        } else if (key == "rawdata") {
            // Kept apart from the bytes because an empty quoted string is valid here and gives no
            // bytes, which is not the same as having no rawdata line.
            sub.raw_data_given = true;
            sub.raw_data = parse_hex(next_word(cur, "hexadecimal bytes"), cur.line->number);
        } else if (key == "box" || key == "pyramid" || key == "sphere" || key == "cylinder" || key == "polygon") {
            parse_shape(cur, key, model, sub);
        } else {
            parse_fail(cur.line->number, "unknown submodel keyword '%s'", key);
        }
        expect_end(cur);
    }
    // A loft that ends the block has no following line to finish it. This must come before the
    // push, which stores a copy of the submodel that later changes would not reach.
    finish_loft(loft, sub);
    model.submodels.push_back(sub);
}

}  // namespace

// Reads the whole description into model, adding to its lists. Statements may come in nearly free
// order because references are stored unresolved, but textures should precede the submodels that
// rely on them for their default look. It returns only on success.
void tofgen_parse(const std::string &text, const std::string &name, ToolModel &model)
{
    // Comes first because split_lines can already fail on an open quote, and its message needs the
    // name.
    g_source_name = &name;
    model.source_name = name;
    std::vector<Line> lines = split_lines(text);
    size_t i = 0;
    while (i < lines.size()) {
        Cursor cur{&lines[i], 0, g_source_name};
        std::string key = next_word(cur, "keyword");
        // One line is the normal step. Block statements replace this with the index after their
        // 'end', so the lines inside a block are not read a second time as statements.
        size_t next = i + 1;
        if (key == "version") {
            model.version = next_int(cur, "version");
        } else if (key == "flags") {
            model.flags = next_int(cur, "flags");
        } else if (key == "radius") {
            model.has_radius = true;
            model.radius = next_float(cur, "radius");
        } else if (key == "bounds") {
            model.has_bounds = true;
            model.bounds_min = next_vec(cur, "minimum x y z");
            model.bounds_max = next_vec(cur, "maximum x y z");
        } else if (key == "mass") {
            model.has_mass = true;
            model.mass = next_float(cur, "mass");
        } else if (key == "volume") {
            model.has_volume = true;
            model.volume = next_float(cur, "volume");
        } else if (key == "mass_centre" || key == "mass_center") {
            model.has_mass_centre = true;
            model.mass_centre = next_vec(cur, "centre of mass x y z");
        } else if (key == "inertia") {
            model.has_inertia = true;
            // All nine numbers stand on the one line, row after row.
            for (int r = 0; r < 3; r++) {
                model.inertia[r] = next_vec(cur, "inertia row");
            }
        } else if (key == "cross_section") {
            ToolCrossSection cs;
            cs.depth = next_float(cur, "depth");
            cs.radius = next_float(cur, "radius");
            model.cross_sections.push_back(cs);
        } else if (key == "light") {
            ToolLight light;
            light.point = next_vec(cur, "light x y z");
            light.type = next_int(cur, "light type");
            model.lights.push_back(light);
        } else if (key == "autocentre" || key == "autocenter") {
            model.has_autocentre = true;
            model.autocentre = next_vec(cur, "autocentre x y z");
        } else if (key == "texture") {
            // The slot number is the position in this list, so the first texture line is slot 0.
            // Repeating a name takes up another slot.
            model.textures.push_back(next_word(cur, "texture name"));
        } else if (key == "detail") {
            // Takes the rest of the line and adds to earlier detail lines, so the list may be
            // spread over several of them. Its order is kept as the order of levels.
            while (!cur.at_end()) {
                model.detail_roots.push_back(next_ref(cur, "submodel"));
            }
        } else if (key == "debris") {
            while (!cur.at_end()) {
                model.debris.push_back(next_ref(cur, "submodel"));
            }
        } else if (key == "submodel") {
            size_t end = block_end(lines, i, "submodel");
            parse_submodel(lines, i, end, model);
            // The head line was read through a cursor inside parse_submodel, and this one still
            // stands after the first word. Moving it to the end keeps the shared expect_end below
            // from rejecting the submodel's name.
            cur.pos = cur.line->tokens.size();
            next = end + 1;
        } else if (key == "special") {
            ToolSpecialPoint sp;
            sp.name = next_word(cur, "special point name");
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "at") {
                    sp.point = next_vec(cur, "point x y z");
                } else if (word == "radius") {
                    sp.radius = next_float(cur, "radius");
                } else if (word == "properties" || word == "prop") {
                    append_properties(sp.properties, next_word(cur, "properties text"));
                } else {
                    parse_fail(cur.line->number, "unknown special point option '%s'", word);
                }
            }
            model.specials.push_back(sp);
        } else if (key == "gun_bank" || key == "missile_bank") {
            // The bank statements take no options, and checking this before the block is searched
            // reports a surplus word ahead of a missing 'end'.
            expect_end(cur);
            size_t end = block_end(lines, i, key.c_str());
            ToolFireBank bank;
            for_block_lines(lines, i, end, "point", [&](Cursor &c) { bank.slots.push_back(parse_slot(c)); });
            (key == "gun_bank" ? model.gun_banks : model.missile_banks).push_back(bank);
            next = end + 1;
        } else if (key == "turret_guns" || key == "turret_missiles") {
            ToolTurretBank bank;
            bank.turret = next_ref(cur, "turret submodel");
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "barrel") {
                    bank.barrel = next_ref(cur, "barrel submodel");
                } else if (word == "normal") {
                    bank.normal = next_vec(cur, "normal x y z");
                } else {
                    parse_fail(cur.line->number, "unknown turret option '%s'", word);
                }
            }
            size_t end = block_end(lines, i, key.c_str());
            // These points are bare positions. The normal belongs to the whole bank, so one
            // written on a point line is refused as a surplus word.
            for_block_lines(lines, i, end, "point", [&](Cursor &c) { bank.points.push_back(next_vec(c, "x y z")); });
            (key == "turret_guns" ? model.turret_gun_banks : model.turret_missile_banks).push_back(bank);
            next = end + 1;
        } else if (key == "dock") {
            ToolDock dock;
            std::string dock_name, extra;
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "name") {
                    dock_name = next_word(cur, "dock name");
                } else if (word == "properties" || word == "prop") {
                    append_properties(extra, next_word(cur, "properties text"));
                } else if (word == "paths") {
                    // Takes all remaining words as references, so name and properties have to come
                    // before paths on the line.
                    while (!cur.at_end()) {
                        dock.paths.push_back(next_ref(cur, "path"));
                    }
                } else {
                    parse_fail(cur.line->number, "unknown dock option '%s'", word);
                }
            }
            // The name goes first and the other properties after it, whatever their order on the
            // line. With name bay1 and the text "$x=2" the result is "$name=bay1\n$x=2".
            if (!dock_name.empty()) {
                dock.properties = "$name=" + dock_name;
            }
            if (!extra.empty()) {
                append_properties(dock.properties, extra);
            }
            size_t end = block_end(lines, i, "dock");
            for_block_lines(lines, i, end, "point", [&](Cursor &c) { dock.slots.push_back(parse_slot(c)); });
            model.docks.push_back(dock);
            next = end + 1;
        } else if (key == "thruster_bank") {
            ToolThrusterBank bank;
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "engine" || word == "properties" || word == "prop") {
                    // The three words are equal here, and a repeated one replaces the earlier text
                    // instead of adding a line, unlike the properties of a special point or dock.
                    bank.properties = next_word(cur, "engine subsystem name");
                } else {
                    parse_fail(cur.line->number, "unknown thruster option '%s'", word);
                }
            }
            size_t end = block_end(lines, i, "thruster_bank");
            for_block_lines(lines, i, end, "point", [&](Cursor &c) { bank.points.push_back(parse_glow_point(c)); });
            model.thruster_banks.push_back(bank);
            next = end + 1;
        } else if (key == "glow_bank") {
            ToolGlowBank bank;
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "phase") {
                    bank.phase_offset = next_int(cur, "phase offset");
                } else if (word == "on") {
                    bank.on_time = next_int(cur, "on time");
                } else if (word == "off") {
                    bank.off_time = next_int(cur, "off time");
                } else if (word == "parent") {
                    bank.parent = next_ref(cur, "parent submodel");
                } else if (word == "lod") {
                    bank.detail_level = next_int(cur, "detail level");
                } else if (word == "type") {
                    bank.type = next_int(cur, "type");
                } else if (word == "bitmap") {
                    bank.bitmap = next_word(cur, "bitmap name");
                } else {
                    parse_fail(cur.line->number, "unknown glow bank option '%s'", word);
                }
            }
            size_t end = block_end(lines, i, "glow_bank");
            for_block_lines(lines, i, end, "point", [&](Cursor &c) { bank.points.push_back(parse_glow_point(c)); });
            model.glow_banks.push_back(bank);
            next = end + 1;
        } else if (key == "shield") {
            // A second shield would add its vertices to the same list, and its face indices,
            // counted from 0, would then point at the first mesh.
            if (model.has_shield) {
                parse_fail(cur.line->number, "only one shield mesh per model%s", "");
            }
            model.has_shield = true;
            // The word alone opens a block that needs an 'end'. With a shape after it the
            // statement is complete on one line and next keeps its normal value.
            if (cur.at_end()) {
                size_t end = block_end(lines, i, "shield");
                for (size_t k = i + 1; k < end; k++) {
                    Cursor c{&lines[k], 0, g_source_name};
                    std::string word = next_word(c, "vertex or face");
                    if (word == "vertex") {
                        model.shield_vertices.push_back(next_vec(c, "x y z"));
                    } else if (word == "face") {
                        ToolShieldFace f;
                        for (int v = 0; v < 3; v++) {
                            // The index is stored as written, so a face line may come before the
                            // vertices it uses.
                            f.vertices[v] = next_int(c, "vertex index");
                        }
                        model.shield_faces.push_back(f);
                    } else {
                        parse_fail(lines[k].number, "'vertex' or 'face' expected, not '%s'", word);
                    }
                    expect_end(c);
                }
                next = end + 1;
            } else {
                std::string kind = next_word(cur, "shield shape");
                Vec3 centre;
                if (kind == "box") {
                    Vec3 size = next_vec(cur, "size x y z");
                    // At most one centre is taken for a box, and words after it are caught by
                    // expect_end.
                    if (cur.peek() == "at") {
                        cur.pos++;
                        centre = next_vec(cur, "centre x y z");
                    }
                    shape_shield_box(model.shield_vertices, model.shield_faces, size, centre);
                } else if (kind == "sphere") {
                    float radius = next_float(cur, "radius");
                    int segments = 8, rings = 6;
                    while (!cur.at_end()) {
                        std::string word = next_word(cur, "option");
                        if (word == "segments") {
                            segments = next_int(cur, "segments");
                        } else if (word == "rings") {
                            rings = next_int(cur, "rings");
                        } else if (word == "at") {
                            centre = next_vec(cur, "centre x y z");
                        } else {
                            parse_fail(cur.line->number, "unknown shield option '%s'", word);
                        }
                    }
                    // Checked here because the builder is called directly, not by way of
                    // parse_shape with its own test of the same limits.
                    if (segments < 3 || segments > 256 || rings < 2 || rings > 256) {
                        parse_fail(cur.line->number, "segments must be 3..256 and rings 2..256%s", "");
                    }
                    shape_shield_sphere(model.shield_vertices, model.shield_faces, radius, segments, rings, centre);
                } else {
                    parse_fail(cur.line->number, "shield shape must be box or sphere, not '%s'", kind);
                }
            }
        } else if (key == "eye") {
            ToolEye eye;
            eye.parent = next_ref(cur, "parent submodel");
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "at") {
                    eye.point = next_vec(cur, "point x y z");
                } else if (word == "normal") {
                    eye.normal = next_vec(cur, "normal x y z");
                } else {
                    parse_fail(cur.line->number, "unknown eye option '%s'", word);
                }
            }
            model.eyes.push_back(eye);
        } else if (key == "insignia") {
            ToolInsignia ins;
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "lod") {
                    ins.detail_level = next_int(cur, "detail level");
                } else if (word == "offset") {
                    ins.offset = next_vec(cur, "offset x y z");
                } else {
                    parse_fail(cur.line->number, "unknown insignia option '%s'", word);
                }
            }
            size_t end = block_end(lines, i, "insignia");
            for (size_t k = i + 1; k < end; k++) {
                Cursor c{&lines[k], 0, g_source_name};
                std::string word = next_word(c, "vertex or face");
                if (word == "vertex") {
                    ins.vertices.push_back(next_vec(c, "x y z"));
                } else if (word == "face") {
                    ToolInsigniaFace f;
                    for (int v = 0; v < 3; v++) {
                        f.vertices[v] = next_int(c, "vertex index");
                        // Texture coordinates are optional on a face, and these zeros stand when
                        // no uv follows.
                        f.u[v] = 0;
                        f.v[v] = 0;
                    }
                    if (c.peek() == "uv") {
                        c.pos++;
                        // The six numbers go corner by corner, u before v: "uv 0 0 1 0 1 1" gives
                        // the second corner u 1 and v 0.
                        for (int v = 0; v < 3; v++) {
                            f.u[v] = next_float(c, "u");
                            f.v[v] = next_float(c, "v");
                        }
                    }
                    ins.faces.push_back(f);
                } else {
                    parse_fail(lines[k].number, "'vertex' or 'face' expected, not '%s'", word);
                }
                expect_end(c);
            }
            model.insignias.push_back(ins);
            next = end + 1;
        } else if (key == "path") {
            ToolPath path;
            path.name = next_word(cur, "path name");
            while (!cur.at_end()) {
                std::string word = next_word(cur, "option");
                if (word == "parent") {
                    // Kept as plain text and not as a reference, so a number written here stays a
                    // name.
                    path.parent_name = next_word(cur, "parent name");
                } else {
                    parse_fail(cur.line->number, "unknown path option '%s'", word);
                }
            }
            size_t end = block_end(lines, i, "path");
            for_block_lines(lines, i, end, "point", [&](Cursor &c) {
                ToolPathPoint pp;
                pp.point = next_vec(c, "x y z");
                while (!c.at_end()) {
                    std::string word = next_word(c, "option");
                    if (word == "radius") {
                        pp.radius = next_float(c, "radius");
                    } else if (word == "turrets") {
                        // Takes the rest of the line as turret names, so a radius must come first,
                        // as in "point 0 0 5 radius 2 turrets a b".
                        while (!c.at_end()) {
                            pp.turrets.push_back(next_ref(c, "turret submodel"));
                        }
                    } else {
                        parse_fail(c.line->number, "unknown path point option '%s'", word);
                    }
                }
                path.points.push_back(pp);
            });
            model.paths.push_back(path);
            next = end + 1;
        } else if (key == "chunk") {
            ToolRawChunk raw;
            std::string id = next_word(cur, "chunk id (4 characters)");
            // The id is copied as four raw bytes with no terminator, so both a shorter and a
            // longer one are refused. Quotes allow an id that contains blanks.
            if (id.size() != 4) {
                parse_fail(cur.line->number, "chunk id must have 4 characters: '%s'", id);
            }
            memcpy(raw.id, id.data(), 4);
            // Pieces are joined in the order written, and text adds no terminator or padding: text
            // "AB" hex 00ff makes the four bytes 41 42 00 FF.
            while (!cur.at_end()) {
                std::string word = next_word(cur, "text or hex");
                if (word == "text") {
                    std::string t = next_word(cur, "text");
                    raw.body.insert(raw.body.end(), t.begin(), t.end());
                } else if (word == "hex") {
                    std::vector<uint8_t> b = parse_hex(next_word(cur, "hexadecimal bytes"), cur.line->number);
                    raw.body.insert(raw.body.end(), b.begin(), b.end());
                } else {
                    parse_fail(cur.line->number, "'text' or 'hex' expected, not '%s'", word);
                }
            }
            model.raw_chunks.push_back(raw);
        } else if (key == "end") {
            // The 'end' of a proper block is skipped through next, so one that arrives here closes
            // nothing.
            parse_fail(cur.line->number, "'end' without a block%s", "");
        } else {
            parse_fail(cur.line->number, "unknown keyword '%s'", key);
        }
        // Shared by all the branches: whatever a statement did not read from its first line is an
        // error, which is why each of them has to leave this cursor at the end.
        expect_end(cur);
        i = next;
    }
}
