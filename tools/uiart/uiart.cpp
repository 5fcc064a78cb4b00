// uiart: draws a screen's interface art from a small description.
//
//   uiart [--convert PROGRAM] [--font TTF] [--stamp FILE] -o OUTDIR DESCRIPTION...
//
// A description lists, per interface resolution, the screen's background,
// its mask and its buttons:
//
//   # comment
//   res 640 480                      the lines below belong to this size
//   background Name                  full-screen picture (Name.pcx)
//   mask Name-m                      hot-spot mask (Name-m.pcx)
//   title Text of the title          printed at the top of the background
//   title @X Text of the title       the same, starting at X
//   button Base X Y W H HOTSPOT FRAMES Label text
//   region X Y W H HOTSPOT           a hot spot that is not a button
//   maskfill VALUE                   mask value outside the hot spots (0 to
//                                    255, default 0); with a fill other than
//                                    0 a region may use hot spot 0
//   dots Base X Y W H LEVELS HOTSPOT a level bar: LEVELS frames (Base0000 on)
//                                    of LEVELS dots W / LEVELS wide, frame i
//                                    with dots 0 to i lit
//   picture Base X Y W H HOTSPOT Label
//                                    an alpha-only picture (Base.pcx): a
//                                    thick outline and the label, white on
//                                    black, each pixel's index its grey level
//                                    in 16 steps (0-15, the range of
//                                    alpha-only bitmaps); the background
//                                    shows its outline dimly
//
//   panel X Y W H                    a recessed plate on the background (a
//                                    list's or a text's box); no hot spot
//   extra Name                       a second background of this size for
//                                    the screen's other mode (Name.pcx): all
//                                    the first one shows and the "sometimes"
//                                    items too
//   sometimes LINE                   a button, region or panel line that only
//                                    the extra background shows (a control
//                                    the screen hides in its first mode)
//   hidden LINE                      a button or region line that no
//                                    background shows (a control the screen
//                                    draws itself only while it shows): its
//                                    frames and hot spot as usual
//
// FRAMES lists the frame numbers to draw, as digits: "12" for a screen
// button (highlighted and pressed), "0123" where all four are loaded, 4
// for a fifth frame (a button that can show a warning) and 5 for a sixth
// (a check box's, "012345": off, held off, on, held on, disabled off and
// disabled on). A HOTSPOT of "-" puts nothing in the mask. Each
// frame is a flat picture in its state's colour with the label, written as
// Base0001.pcx and so on. The background shows every button that loads no
// normal frame (frame 0) in its normal state with its label; a button that
// loads one draws itself, so one the screen leaves out is not seen. Buttons
// are flat faces in their state's colour (tests read them back from
// screenshots) with a bevel: a light edge above and to the left, a dark one
// below and to the right, and the label shadowed; regions and panels are
// sunk into the background with the same light and shade. The mask is an
// 8-bit palette PCX of the resolution's size whose pixel values are the hot
// spots (0 elsewhere); it is written here, byte by byte, so that each value
// is the palette index itself.
//
// Pictures are drawn by ImageMagick; nothing else is read but the font.

#include "../common/image_io.h"
#include "../common/tool_common.h"

#include <fstream>
#include <sstream>

namespace {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Which backgrounds show an item: the main one and the extra one, the extra
// one only, or none.
enum Showing {
    SHOW_ALWAYS = 0,
    SHOW_SOMETIMES,
    SHOW_NEVER,
};

struct Button {
    int showing = SHOW_ALWAYS;
    std::string base;
    Rect r;
    int hotspot = 0;
    std::string frames;
    std::string label;
};

struct Region {
    int showing = SHOW_ALWAYS;
    Rect r;
    int hotspot = 0;
};

struct Picture {
    std::string base;
    Rect r;
    int hotspot = 0;
    std::string label;
};

struct Dots {
    std::string base;
    Rect r;
    int levels = 0;
    int hotspot = 0;
};

struct Panel {
    int showing = SHOW_ALWAYS;
    Rect r;
};

struct Resolution {
    int w = 0, h = 0;
    std::string background, extra, mask, title;
    int title_x = -1;  // -1: the default margin at the left
    std::vector<Panel> panels;
    int mask_fill = 0;
    std::vector<Button> buttons;
    std::vector<Region> regions;
    std::vector<Dots> dots;
    std::vector<Picture> pictures;
};

// Frame colours: normal, highlighted, pressed, disabled, warning. Tests read them
// back from screenshots; keep them far apart and away from pure green (the
// transparent colour).
// Every picture has a colour that is not grey, so that ImageMagick writes
// it with a palette (a grey one would become a grey-scale file).
const int FRAME_STATES = 6;
const char *const FRAME_FILL[FRAME_STATES] = {"#3c5a8c", "#e6be28", "#c83232", "#5a5a64", "#a03cb4", "#6e4646"};
const char *const FRAME_TEXT[FRAME_STATES] = {"#ffffff", "#101010", "#ffffff", "#b4b4c0", "#ffffff", "#d2b4b4"};
const char *const FRAME_EDGE[FRAME_STATES] = {"#8ca0c8", "#fff0a0", "#ff9090", "#80808c", "#e0a0f0", "#a07878"};
// The bevel's dark edge and the label's shadow, per state.
const char *const FRAME_SHADE[FRAME_STATES] = {"#1c2a44", "#8a6e10", "#6e1414", "#2c2c34", "#501c5c", "#3a2020"};
const char *const FRAME_SHADOW[FRAME_STATES] = {"#101828", "#f8e8a0", "#400808", "#202028", "#300c38", "#281414"};
// Sunk regions and panels: their shade, their light and a panel's inside.
const char *const SUNK_SHADE = "#060a10";
const char *const SUNK_LIGHT = "#4a6282";
const char *const PANEL_FILL = "#0a1119";
// The background: its gradient, the title bar with its lit lower edge, and
// the faint plate seams across it.
const char *const BACK_GRADIENT = "gradient:#0e1824-#1a2638";
const char *const TITLE_BAR = "gradient:#2c4260-#1a2a40";
const char *const TITLE_EDGE = "#5a7aa0";
const char *const PLATE_SEAM = "#111a26";
// The dim outline of an alpha-only picture on the background.
const char *const PICTURE_OUTLINE = "#2a4a3a";
// Level bars: the track and its unlit and lit dots.
const char *const DOTS_TRACK = "#141e2a";
const char *const DOTS_UNLIT = "#2c4058";
const char *const DOTS_LIT = "#46c8d2";

std::string geometry(const Rect &r)
{
    return std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::string rect_draw(const Rect &r)
{
    return "rectangle " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.x + r.w - 1) +
           "," + std::to_string(r.y + r.h - 1);
}

int parse_int(const std::string &text, const std::string &where)
{
    char *end = nullptr;
    errno = 0;
    const long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < -100000 || v > 100000) {
        tool_fail("%s: \"%s\" is not a number", where.c_str(), text.c_str());
    }
    return (int)v;
}

std::vector<Resolution> read_description(const std::string &path)
{
    std::ifstream in(path);
    if (!in) {
        tool_fail("cannot read %s", path.c_str());
    }
    std::vector<Resolution> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        const std::string where = path + ":" + std::to_string(number);
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.resize(hash);
        }
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) {
            continue;
        }
        int showing = SHOW_ALWAYS;
        if (kind == "sometimes" || kind == "hidden") {
            showing = kind == "sometimes" ? SHOW_SOMETIMES : SHOW_NEVER;
            const std::string prefix = kind;
            if (!(words >> kind) || (kind != "button" && kind != "region" && (kind != "panel" || showing == SHOW_NEVER))) {
                tool_fail("%s: \"%s\" takes a button, region%s line", where.c_str(), prefix.c_str(),
                          showing == SHOW_SOMETIMES ? " or panel" : "");
            }
        }
        auto word = [&](const char *what) {
            std::string w;
            if (!(words >> w)) {
                tool_fail("%s: %s needs %s", where.c_str(), kind.c_str(), what);
            }
            return w;
        };
        auto rest = [&]() {
            std::string text;
            std::getline(words, text);
            const size_t start = text.find_first_not_of(" \t");
            return start == std::string::npos ? std::string() : text.substr(start);
        };
        auto rect = [&]() {
            Rect r;
            r.x = parse_int(word("x"), where);
            r.y = parse_int(word("y"), where);
            r.w = parse_int(word("width"), where);
            r.h = parse_int(word("height"), where);
            if (r.w < 1 || r.h < 1) {
                tool_fail("%s: empty rectangle", where.c_str());
            }
            return r;
        };
        auto hotspot = [&]() {
            const int v = parse_int(word("hot spot"), where);
            if (v < 0 || v > 254) {
                tool_fail("%s: hot spot %d outside 0 to 254", where.c_str(), v);
            }
            return v;
        };

        if (kind == "res") {
            Resolution res;
            res.w = parse_int(word("width"), where);
            res.h = parse_int(word("height"), where);
            if (res.w < 1 || res.h < 1 || res.w > 4096 || res.h > 4096) {
                tool_fail("%s: bad size", where.c_str());
            }
            out.push_back(res);
            continue;
        }
        if (out.empty()) {
            tool_fail("%s: \"%s\" before any \"res\" line", where.c_str(), kind.c_str());
        }
        Resolution &res = out.back();
        if (kind == "background") {
            res.background = word("a name");
        } else if (kind == "extra") {
            res.extra = word("a name");
        } else if (kind == "panel") {
            Panel p;
            p.showing = showing;
            p.r = rect();
            res.panels.push_back(p);
        } else if (kind == "mask") {
            res.mask = word("a name");
        } else if (kind == "maskfill") {
            res.mask_fill = parse_int(word("a value"), where);
            if (res.mask_fill < 0 || res.mask_fill > 255) {
                tool_fail("%s: fill %d outside 0 to 255", where.c_str(), res.mask_fill);
            }
        } else if (kind == "title") {
            res.title = rest();
            // "title @X Text" starts the title at X instead of the left.
            if (res.title.size() > 1 && res.title[0] == '@') {
                const size_t space = res.title.find(' ');
                res.title_x = parse_int(res.title.substr(1, space == std::string::npos ? space : space - 1), where);
                res.title = space == std::string::npos ? std::string() : res.title.substr(space + 1);
                if (res.title_x < 0 || res.title_x >= res.w) {
                    tool_fail("%s: title at %d outside the picture", where.c_str(), res.title_x);
                }
            }
        } else if (kind == "button") {
            Button b;
            b.showing = showing;
            b.base = word("a base name");
            b.r = rect();
            // Hot spot 0 is a button's too once the fill leaves it free;
            // "-" leaves the mask alone (a gadget found by its rectangle).
            const std::string spot = word("hot spot");
            b.hotspot = spot == "-" ? -1 : parse_int(spot, where);
            if (b.hotspot != -1 &&
                (b.hotspot < (res.mask_fill != 0 ? 0 : 1) || b.hotspot > 254 || b.hotspot == res.mask_fill)) {
                tool_fail("%s: hot spot %d outside the values the fill leaves", where.c_str(), b.hotspot);
            }
            b.frames = word("frames");
            for (char c : b.frames) {
                if (c < '0' || c >= '0' + FRAME_STATES) {
                    tool_fail("%s: frames are digits 0 to %d", where.c_str(), FRAME_STATES - 1);
                }
            }
            b.label = rest();
            res.buttons.push_back(b);
        } else if (kind == "dots") {
            Dots d;
            d.base = word("a base name");
            d.r = rect();
            d.levels = parse_int(word("levels"), where);
            if (d.levels < 1 || d.levels > 100 || d.r.w / d.levels < 2) {
                tool_fail("%s: %d levels do not fit %d pixels", where.c_str(), d.levels, d.r.w);
            }
            d.hotspot = hotspot();
            res.dots.push_back(d);
        } else if (kind == "picture") {
            Picture p;
            p.base = word("a base name");
            p.r = rect();
            p.hotspot = hotspot();
            if (p.hotspot == res.mask_fill) {
                tool_fail("%s: hot spot %d equals the fill", where.c_str(), p.hotspot);
            }
            p.label = rest();
            res.pictures.push_back(p);
        } else if (kind == "region") {
            Region g;
            g.showing = showing;
            g.r = rect();
            const std::string v = word("hot spot");
            g.hotspot = parse_int(v, where);
            const int lowest = res.mask_fill != 0 ? 0 : 1;
            if (g.hotspot < lowest || g.hotspot > 254 || g.hotspot == res.mask_fill) {
                tool_fail("%s: hot spot %d outside %d to 254 or equal to the fill", where.c_str(), g.hotspot, lowest);
            }
            res.regions.push_back(g);
        } else {
            tool_fail("%s: unknown line \"%s\"", where.c_str(), kind.c_str());
        }
    }
    for (const Resolution &res : out) {
        bool sometimes = false;
        for (const Button &b : res.buttons) {
            sometimes = sometimes || b.showing == SHOW_SOMETIMES;
        }
        for (const Region &g : res.regions) {
            sometimes = sometimes || g.showing == SHOW_SOMETIMES;
        }
        for (const Panel &p : res.panels) {
            sometimes = sometimes || p.showing == SHOW_SOMETIMES;
        }
        if (sometimes && res.extra.empty()) {
            tool_fail("%s: \"sometimes\" items need an \"extra\" background", path.c_str());
        }
        if (!res.extra.empty() && res.background.empty()) {
            tool_fail("%s: an \"extra\" background needs a background", path.c_str());
        }
    }
    return out;
}

// ------------------------------------------------------------------ mask

void put_rle_run(ByteWriter &out, uint8_t value, int count)
{
    while (count > 0) {
        const int n = count > 63 ? 63 : count;
        if (n > 1 || (value & 0xC0) == 0xC0) {
            out.put_u8(0xC0 | (uint32_t)n);
        }
        out.put_u8(value);
        count -= n;
    }
}

// An 8-bit PCX (version 5, run-length coded, 256-colour palette at the end).
std::vector<uint8_t> encode_pcx8(int w, int h, const std::vector<uint8_t> &pixels, const uint8_t palette[768])
{
    const int bytes_per_line = (w + 1) & ~1;
    ByteWriter out;
    out.put_u8(10);  // manufacturer
    out.put_u8(5);   // version
    out.put_u8(1);   // run-length coding
    out.put_u8(8);   // bits per pixel and plane
    out.put_u16(0);
    out.put_u16(0);
    out.put_u16((uint32_t)(w - 1));
    out.put_u16((uint32_t)(h - 1));
    out.put_u16(72);
    out.put_u16(72);
    for (int i = 0; i < 48; i++) {
        out.put_u8(0);
    }
    out.put_u8(0);  // reserved
    out.put_u8(1);  // planes
    out.put_u16((uint32_t)bytes_per_line);
    out.put_u16(1);  // colour palette
    out.put_u16(0);
    out.put_u16(0);
    for (int i = 0; i < 54; i++) {
        out.put_u8(0);
    }
    for (int y = 0; y < h; y++) {
        std::vector<uint8_t> row(pixels.begin() + (size_t)y * w, pixels.begin() + (size_t)(y + 1) * w);
        row.resize((size_t)bytes_per_line, 0);
        size_t i = 0;
        while (i < row.size()) {
            size_t j = i + 1;
            while (j < row.size() && row[j] == row[i]) {
                j++;
            }
            put_rle_run(out, row[i], (int)(j - i));
            i = j;
        }
    }
    out.put_u8(12);
    for (int i = 0; i < 768; i++) {
        out.put_u8(palette[i]);
    }
    return out.bytes;
}

void fill(std::vector<uint8_t> &pixels, int w, int h, const Rect &r, int value)
{
    for (int y = r.y; y < r.y + r.h; y++) {
        for (int x = r.x; x < r.x + r.w; x++) {
            if (x >= 0 && y >= 0 && x < w && y < h) {
                pixels[(size_t)y * w + x] = (uint8_t)value;
            }
        }
    }
}

void write_mask(const Resolution &res, const std::string &path)
{
    std::vector<uint8_t> pixels((size_t)res.w * res.h, (uint8_t)res.mask_fill);
    for (const Button &b : res.buttons) {
        if (b.hotspot >= 0) {
            fill(pixels, res.w, res.h, b.r, b.hotspot);
        }
    }
    for (const Region &g : res.regions) {
        fill(pixels, res.w, res.h, g.r, g.hotspot);
    }
    for (const Dots &d : res.dots) {
        fill(pixels, res.w, res.h, d.r, d.hotspot);
    }
    for (const Picture &p : res.pictures) {
        fill(pixels, res.w, res.h, p.r, p.hotspot);
    }
    // Index 0 black; the others in colours a person can tell apart.
    uint8_t palette[768];
    for (int i = 0; i < 256; i++) {
        palette[i * 3 + 0] = (uint8_t)(i ? (i * 67) & 0xff : 0);
        palette[i * 3 + 1] = (uint8_t)(i ? (i * 131 + 40) & 0xff : 0);
        palette[i * 3 + 2] = (uint8_t)(i ? (i * 29 + 90) & 0xff : 0);
    }
    tool_write_file(path, encode_pcx8(res.w, res.h, pixels, palette));
}

// ------------------------------------------------------------------ pictures

struct Painter {
    std::string convert;
    std::string font;

    void run(const std::vector<std::string> &args) const
    {
        if (tool_run(convert, args) != 0) {
            tool_fail("%s failed", convert.c_str());
        }
    }

    // A w x h block of one state's colour with a border and the label
    // centred, as convert arguments inside parentheses.
    // The face is flat (screen tests read its colour); the bevel is one
    // pixel wide, two on larger buttons of the high resolution (the low one
    // is shown scaled up), and the label carries a shadow a pixel down and
    // right.
    std::vector<std::string> block(const Rect &r, int state, const std::string &label, int points, bool high) const
    {
        const int bevel = high && std::min(r.w, r.h) >= 30 ? 2 : 1;
        const int x1 = r.w - 1, y1 = r.h - 1;
        std::vector<std::string> a = {"(", "-size", geometry(r), "xc:" + std::string(FRAME_FILL[state]), "+antialias",
                                      "-stroke", "none", "-fill", FRAME_EDGE[state]};
        for (int k = 0; k < bevel; k++) {
            a.insert(a.end(), {"-draw", "line " + std::to_string(k) + "," + std::to_string(k) + " " +
                                            std::to_string(x1 - k) + "," + std::to_string(k),
                               "-draw", "line " + std::to_string(k) + "," + std::to_string(k) + " " +
                                            std::to_string(k) + "," + std::to_string(y1 - k)});
        }
        a.insert(a.end(), {"-fill", FRAME_SHADE[state]});
        for (int k = 0; k < bevel; k++) {
            a.insert(a.end(), {"-draw", "line " + std::to_string(k) + "," + std::to_string(y1 - k) + " " +
                                            std::to_string(x1 - k) + "," + std::to_string(y1 - k),
                               "-draw", "line " + std::to_string(x1 - k) + "," + std::to_string(k) + " " +
                                            std::to_string(x1 - k) + "," + std::to_string(y1 - k)});
        }
        a.push_back("-antialias");
        if (!label.empty()) {
            a.insert(a.end(), {"-font", font, "-pointsize", std::to_string(points), "-gravity", "center", "-fill",
                               FRAME_SHADOW[state], "-annotate", "+1+1", label, "-fill", FRAME_TEXT[state], "-annotate",
                               "+0+0", label, "+gravity"});
        }
        a.push_back(")");
        return a;
    }

    // A rectangle sunk into the background: shade above and to the left,
    // light below and to the right, and a darker inside when filled.
    static std::vector<std::string> sunk(const Rect &r, bool filled)
    {
        const int x0 = r.x, y0 = r.y, x1 = r.x + r.w - 1, y1 = r.y + r.h - 1;
        auto line = [](int ax, int ay, int bx, int by) {
            return "line " + std::to_string(ax) + "," + std::to_string(ay) + " " + std::to_string(bx) + "," +
                   std::to_string(by);
        };
        std::vector<std::string> a = {"+antialias", "-stroke", "none"};
        if (filled) {
            a.insert(a.end(), {"-fill", PANEL_FILL, "-draw", rect_draw(r)});
        }
        a.insert(a.end(), {"-fill", SUNK_SHADE, "-draw", line(x0, y0, x1, y0), "-draw", line(x0, y0, x0, y1), "-fill",
                           SUNK_LIGHT, "-draw", line(x0, y1, x1, y1), "-draw", line(x1, y0, x1, y1), "-antialias"});
        return a;
    }

    // Frame `lit` - 1 of a level bar (0: every dot unlit), as convert
    // arguments inside parentheses.
    static std::vector<std::string> dots_frame(const Dots &d, int lit)
    {
        const int dot_w = d.r.w / d.levels;
        std::vector<std::string> a = {"(", "-size", geometry(d.r), "xc:" + std::string(DOTS_TRACK)};
        for (int i = 0; i < d.levels; i++) {
            a.insert(a.end(), {"-fill", i < lit ? DOTS_LIT : DOTS_UNLIT, "-stroke", "none", "-draw",
                               rect_draw({i * dot_w + 1, 2, dot_w - 2, d.r.h - 4})});
        }
        a.push_back(")");
        return a;
    }

    static int label_points(const Resolution &res, const Rect &r)
    {
        const int by_height = r.h * 5 / 10;
        const int by_res = res.w >= 1024 ? 16 : 11;
        return std::max(6, std::min(by_height, by_res));
    }

    // One ImageMagick run per resolution (loading the font costs more than
    // the drawing): every button frame is drawn and written on the way, the
    // background last.
    void resolution(const Resolution &res, const std::string &out_dir) const
    {
        std::vector<std::string> a;
        if (!res.background.empty()) {
            std::vector<std::string> picture = background(res, false);
            a.insert(a.end(), picture.begin(), picture.end());
            if (!res.extra.empty()) {
                picture = background(res, true);
                a.push_back("(");
                a.insert(a.end(), picture.begin(), picture.end());
                a.insert(a.end(), {"+dither", "-colors", "200", "-type", "Palette", "-write",
                                   "PCX:" + out_dir + "/" + res.extra + ".pcx", "+delete", ")"});
            }
        } else {
            a.insert(a.end(), {"-size", "1x1", "xc:black"});
        }
        for (const Button &b : res.buttons) {
            for (char c : b.frames) {
                char number[16];
                snprintf(number, sizeof(number), "%04d", c - '0');
                std::vector<std::string> blk = block(b.r, c - '0', b.label, label_points(res, b.r), res.w >= 1024);
                blk.pop_back();  // the closing parenthesis
                blk.insert(blk.end(), {"+dither", "-colors", "200", "-type", "Palette", "-write", "PCX:" + out_dir + "/" + b.base + number + ".pcx", "+delete", ")"});
                a.insert(a.end(), blk.begin(), blk.end());
            }
        }
        for (const Dots &d : res.dots) {
            for (int level = 0; level < d.levels; level++) {
                char number[16];
                snprintf(number, sizeof(number), "%04d", level);
                std::vector<std::string> blk = dots_frame(d, level + 1);
                blk.pop_back();  // the closing parenthesis
                blk.insert(blk.end(), {"+dither", "-colors", "16", "-type", "Palette", "-write",
                                       "PCX:" + out_dir + "/" + d.base + number + ".pcx", "+delete", ")"});
                a.insert(a.end(), blk.begin(), blk.end());
            }
        }
        // Pictures go out as grey images first; their palette files are
        // written below, index by index.
        const std::string grey_dir = res.pictures.empty() ? std::string() : tool_make_temp_dir();
        std::vector<std::string> grey_files;
        for (const Picture &p : res.pictures) {
            const std::vector<std::string> blk = picture_grey(res, p, grey_dir + "/" + p.base + ".pgm");
            a.insert(a.end(), blk.begin(), blk.end());
            grey_files.push_back(p.base + ".pgm");
        }
        a.insert(a.end(), {"+dither", "-colors", "200", "-type", "Palette"});
        a.push_back(res.background.empty() ? "null:" : "PCX:" + out_dir + "/" + res.background + ".pcx");
        run(a);
        for (const Picture &p : res.pictures) {
            write_alpha_picture(grey_dir + "/" + p.base + ".pgm", out_dir + "/" + p.base + ".pcx");
        }
        if (!grey_dir.empty()) {
            tool_remove_tree(grey_dir, grey_files);
        }
    }

    // The background's drawing, as convert arguments that make one image:
    // with_sometimes for the extra background.
    std::vector<std::string> background(const Resolution &res, bool with_sometimes) const
    {
        auto shows = [&](int showing) {
            return showing == SHOW_ALWAYS || (with_sometimes && showing == SHOW_SOMETIMES);
        };
        const int bar = res.h / 12;
        std::vector<std::string> a = {"-size", std::to_string(res.w) + "x" + std::to_string(res.h), BACK_GRADIENT,
                                      "+antialias", "-stroke", "none", "-fill", PLATE_SEAM};
        // Plate seams every eighth of the width and every sixth of the height
        // below the title bar.
        for (int k = 1; k < 8; k++) {
            const int x = res.w * k / 8;
            a.insert(a.end(), {"-draw", "line " + std::to_string(x) + "," + std::to_string(bar) + " " +
                                            std::to_string(x) + "," + std::to_string(res.h - 1)});
        }
        for (int k = 1; k < 6; k++) {
            const int y = bar + (res.h - bar) * k / 6;
            a.insert(a.end(), {"-draw", "line 0," + std::to_string(y) + " " + std::to_string(res.w - 1) + "," +
                                            std::to_string(y)});
        }
        a.insert(a.end(), {"(", "-size", std::to_string(res.w) + "x" + std::to_string(bar), TITLE_BAR, ")",
                           "-geometry", "+0+0", "-composite", "-fill", TITLE_EDGE, "-draw",
                           "line 0," + std::to_string(bar - 1) + " " + std::to_string(res.w - 1) + "," +
                               std::to_string(bar - 1),
                           "-fill", "#05080c", "-draw",
                           "line 0," + std::to_string(bar) + " " + std::to_string(res.w - 1) + "," + std::to_string(bar),
                           "-antialias"});
        if (!res.title.empty()) {
            const int title_x = res.title_x >= 0 ? res.title_x : res.w / 40;
            const std::string at_x = std::to_string(title_x);
            const int at_y = -(res.h - bar) / 2;
            a.insert(a.end(), {"-font", font, "-pointsize", std::to_string(bar / 2), "-gravity", "west", "-fill",
                               "#05080c", "-annotate", "+" + std::to_string(title_x + 1) + "+" + std::to_string(at_y + 1),
                               res.title, "-fill", "#d2e0f0", "-annotate", "+" + at_x + "+" + std::to_string(at_y),
                               res.title, "+gravity"});
        }
        for (const Panel &p : res.panels) {
            if (shows(p.showing)) {
                const std::vector<std::string> s = sunk(p.r, true);
                a.insert(a.end(), s.begin(), s.end());
            }
        }
        for (const Region &g : res.regions) {
            if (shows(g.showing)) {
                const std::vector<std::string> s = sunk(g.r, false);
                a.insert(a.end(), s.begin(), s.end());
            }
        }
        for (const Picture &p : res.pictures) {
            a.insert(a.end(), {"-fill", "none", "-stroke", PICTURE_OUTLINE, "-draw", rect_draw(p.r), "+stroke"});
        }
        for (const Dots &d : res.dots) {
            const std::vector<std::string> blk = dots_frame(d, 0);
            a.insert(a.end(), blk.begin(), blk.end());
            a.insert(a.end(), {"-geometry", "+" + std::to_string(d.r.x) + "+" + std::to_string(d.r.y), "-composite"});
        }
        for (const Button &b : res.buttons) {
            if (!shows(b.showing) || b.frames.find('0') != std::string::npos) {
                continue;
            }
            const std::vector<std::string> blk = block(b.r, 0, b.label, label_points(res, b.r), res.w >= 1024);
            a.insert(a.end(), blk.begin(), blk.end());
            a.insert(a.end(), {"-geometry", "+" + std::to_string(b.r.x) + "+" + std::to_string(b.r.y), "-composite"});
        }
        return a;
    }

    // An alpha-only picture as a grey image written to grey_path, as convert
    // arguments inside parentheses: a three-pixel white outline (the whole
    // picture when it is too small for one) and the label.
    std::vector<std::string> picture_grey(const Resolution &res, const Picture &p, const std::string &grey_path) const
    {
        const Rect whole = {0, 0, p.r.w, p.r.h};
        std::vector<std::string> a = {"(", "-size", geometry(p.r), "xc:black", "+antialias", "-stroke", "none",
                                      "-fill", "white", "-draw", rect_draw(whole)};
        if (p.r.w > 8 && p.r.h > 8) {
            a.insert(a.end(), {"-fill", "black", "-draw", rect_draw({3, 3, p.r.w - 6, p.r.h - 6})});
        }
        a.push_back("-antialias");
        const int points = std::min(label_points(res, p.r), p.r.h - 6);
        if (!p.label.empty() && points >= 6) {
            a.insert(a.end(), {"-font", font, "-pointsize", std::to_string(points), "-fill", "white", "-gravity",
                               "center", "-annotate", "+0+0", p.label, "+gravity"});
        }
        a.insert(a.end(), {"-colorspace", "gray", "-depth", "8", "-write", "PGM:" + grey_path, "+delete", ")"});
        return a;
    }

    // The grey image as an 8-bit PCX whose indices are the grey levels in
    // 16 steps over a grey palette.
    static void write_alpha_picture(const std::string &grey_path, const std::string &pcx_path)
    {
        std::vector<ToolImage> images;
        image_load_file(grey_path, images);
        if (images.size() != 1) {
            tool_fail("%s: expected one image", grey_path.c_str());
        }
        const ToolImage &img = images[0];
        std::vector<uint8_t> pixels((size_t)img.width * img.height);
        for (int y = 0; y < img.height; y++) {
            for (int x = 0; x < img.width; x++) {
                pixels[(size_t)y * img.width + x] = (uint8_t)((img.pixel(x, y)[0] * 15 + 127) / 255);
            }
        }
        uint8_t palette[768] = {};
        for (int i = 0; i < 16; i++) {
            palette[i * 3 + 0] = palette[i * 3 + 1] = palette[i * 3 + 2] = (uint8_t)(i * 17);
        }
        tool_write_file(pcx_path, encode_pcx8(img.width, img.height, pixels, palette));
    }
};

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "uiart";
    Painter painter;
    painter.convert = tool_convert_program();
    painter.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string out_dir, stamp;
    std::vector<std::string> descriptions;
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        auto value = [&]() {
            if (i + 1 >= argc) {
                tool_fail("%s needs a value", arg.c_str());
            }
            return std::string(argv[++i]);
        };
        if (arg == "-o") {
            out_dir = value();
        } else if (arg == "--convert") {
            painter.convert = value();
        } else if (arg == "--font") {
            painter.font = value();
        } else if (arg == "--stamp") {
            stamp = value();
        } else if (!arg.empty() && arg[0] == '-') {
            tool_fail("unknown option %s", arg.c_str());
        } else {
            descriptions.push_back(arg);
        }
    }
    if (out_dir.empty() || descriptions.empty()) {
        tool_fail("usage: uiart [--convert PROGRAM] [--font TTF] [--stamp FILE] -o OUTDIR DESCRIPTION...");
    }

    for (const std::string &path : descriptions) {
        for (const Resolution &res : read_description(path)) {
            if (!res.mask.empty()) {
                write_mask(res, out_dir + "/" + res.mask + ".pcx");
            }
            painter.resolution(res, out_dir);
        }
    }
    if (!stamp.empty()) {
        tool_write_text(stamp, "done\n");
    }
    return 0;
}
