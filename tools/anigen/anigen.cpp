// anigen: writes ".ani" palette animations and ".eff" frame-file animations.
//
//   anigen -o OUT.ani [options] IMAGE...
//   anigen -o OUT.ani [options] --pattern NAME --size WxH --frames N
//   anigen --eff OUT.eff --type dds|tga|jpg|pcx [--fps N] (IMAGE... | --pattern ... | --frames N)
//
// Images are PPM/PGM (a file may hold several, as ImageMagick writes them) or
// TGA, all of one size. Every frame of an ".ani" is run-length packed with
// one of four methods: 0 and 2 are deltas over the previous frame (palette
// index 254 marks unchanged pixels), 1 and 3 draw every pixel; 0 and 1 use
// the escape byte 238 for runs, 2 and 3 a high-bit count byte.
#include "../common/image_io.h"
#include "../common/tool_common.h"

#include <algorithm>
#include <map>

namespace {

// As a plain pixel this index clashes with the run marker, so pack_frame gives one or two such
// pixels a form of their own in methods 0 and 1.
const int ANI_ESCAPE = 238;     // methods 0 and 1: run follows
// Neither pattern_palette's users nor the two indexing functions give this index to a pixel. A new
// source of frames must keep to that, or a delta frame would show the old pixel instead.
const int ANI_UNCHANGED = 254;  // delta methods: keep the previous pixel
const int ANI_MAX_FRAMES = 255;  // the bitmap manager counts frames in a byte
// These two values share AniOptions::keyframes with real intervals, which start at 1, so 0 and -1
// can't be mistaken for an interval.
const int ANI_NO_KEYFRAMES = 0;
const int ANI_ALL_KEYFRAMES = -1;

const char ANIGEN_USAGE[] =
    "usage: anigen -o OUT.ani [options] IMAGE...\n"
    "       anigen -o OUT.ani [options] --pattern square|bars|noise --size WxH --frames N\n"
    "       anigen --eff OUT.eff --type dds|tga|jpg|pcx [--fps N] (IMAGE... | --pattern ... | --frames N)\n"
    "options:\n"
    "  --fps N              frames per second (new header; default 30)\n"
    "  --header new|old     header kind (default new)\n"
    "  --version N          new-header version (default 2; above 1 stores the transparent colour)\n"
    "  --transparent R,G,B  transparent colour (default 0,255,0)\n"
    "  --keyframes none|all|N   key-frame table: none, every frame, or every N-th frame (default none)\n"
    "  --method auto|M|M,M,...  packing method per frame (0-3), a list repeats (default auto)\n"
    "  --packer N           packer code byte of the header (default 0)\n"
    "  --alpha-mask         grey images become alpha masks: each pixel's index is its grey level in\n"
    "                       16 steps (0-15, the range of alpha-only bitmaps) over a grey palette\n";

// The parsed command line. output and eff_output may both be set, and one set of frames then feeds
// both files.
struct AniOptions {
    std::string output;
    std::string eff_output;
    std::string eff_type;
    std::vector<std::string> inputs;
    std::string pattern;
    int width = 0, height = 0;
    // The number of frames a pattern draws. For an .eff with neither images nor a pattern it is
    // the count written to the descriptor; with images it is not used.
    int frames = 0;
    int fps = 30;
    // Tells a typed rate from the default of 30: write_eff leaves out the $FPS line without it,
    // and the old header accepts a typed rate if it is 30.
    bool fps_given = false;
    bool old_header = false;
    int version = 2;
    uint8_t transparent[3] = {0, 255, 0};
    int keyframes = ANI_NO_KEYFRAMES;
    std::vector<int> methods;  // empty: choose the shortest
    int packer = 0;
    bool alpha_mask = false;
};

// The common form between the frame sources and both writers. A frame holds width * height
// indices, row after row, and all frames share the one palette, whose entries are black until set.
struct IndexedFrames {
    int width = 0, height = 0;
    std::vector<std::vector<uint8_t>> frames;  // palette indices
    uint8_t palette[256][3] = {};
};

// Reads a whole decimal number between -1000000 and 1000000. The empty text is tested by itself
// because strtol then stops on the terminating zero, just as it does after a good number. A number
// too long for a long comes back as the largest or smallest long and fails the range test. Callers
// use the result at once, so they rely on tool_fail not returning.
int parse_int_arg(const std::string &text, const char *what)
{
    char *end = nullptr;
    long value = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < -1000000 || value > 1000000) {
        tool_fail("bad %s '%s'", what, text.c_str());
    }
    return (int)value;
}

// Walks the arguments once from left to right. A repeated option overrides its earlier value,
// while arguments that are no option add up in inputs, in order. Checks that involve several
// options are left to main, make_pattern and write_eff, since the options may come in any order.
AniOptions parse_options(int argc, char **argv)
{
    AniOptions opt;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop doesn't
        // see it again. The value may begin with a dash: "--version -1" gets as far as the range
        // check in main.
        auto value = [&](const char *what) -> std::string {
            if (i + 1 >= argc) {
                tool_fail("%s needs %s", arg.c_str(), what);
            }
            return argv[++i];
        };
        if (arg == "-o") {
            opt.output = value("a file name");
        } else if (arg == "--eff") {
            opt.eff_output = value("a file name");
        } else if (arg == "--type") {
            opt.eff_type = value("a frame file type");
            for (char &c : opt.eff_type) {
                c = (char)tolower((unsigned char)c);
            }
        } else if (arg == "--pattern") {
            opt.pattern = value("a pattern name");
        } else if (arg == "--size") {
            // "64x32" splits at the x into 64 and 32. Sizes below 1 get through here and are
            // turned down by make_pattern, the one user of these fields.
            std::string s = value("WxH");
            size_t x = s.find('x');
            if (x == std::string::npos) {
                tool_fail("bad size '%s' (WxH)", s.c_str());
            }
            opt.width = parse_int_arg(s.substr(0, x), "width");
            opt.height = parse_int_arg(s.substr(x + 1), "height");
        } else if (arg == "--frames") {
            opt.frames = parse_int_arg(value("a count"), "frame count");
        } else if (arg == "--fps") {
            opt.fps = parse_int_arg(value("a rate"), "frame rate");
            opt.fps_given = true;
        } else if (arg == "--header") {
            std::string h = value("new or old");
            if (h != "new" && h != "old") {
                tool_fail("header must be new or old, not '%s'", h.c_str());
            }
            opt.old_header = (h == "old");
        } else if (arg == "--version") {
            opt.version = parse_int_arg(value("a number"), "version");
        } else if (arg == "--transparent") {
            std::string t = value("R,G,B");
            int r, g, b;
            char tail;
            // The extra %c catches trailing text: "0,255,0" converts three items and passes,
            // "0,255,0x" converts four and fails. The range tests must come after the count test,
            // as r, g and b are set only when three items or more were read.
            if (sscanf(t.c_str(), "%d,%d,%d%c", &r, &g, &b, &tail) != 3 || r < 0 || r > 255 || g < 0 || g > 255 ||
                b < 0 || b > 255) {
                tool_fail("bad colour '%s' (R,G,B from 0 to 255)", t.c_str());
            }
            opt.transparent[0] = (uint8_t)r;
            opt.transparent[1] = (uint8_t)g;
            opt.transparent[2] = (uint8_t)b;
        } else if (arg == "--keyframes") {
            std::string k = value("none, all or N");
            if (k == "none") {
                opt.keyframes = ANI_NO_KEYFRAMES;
            } else if (k == "all") {
                opt.keyframes = ANI_ALL_KEYFRAMES;
            } else {
                opt.keyframes = parse_int_arg(k, "key-frame interval");
                // Without this test a typed 0 or -1 would turn into the marker for no key frames
                // or for all of them.
                if (opt.keyframes < 1) {
                    tool_fail("key-frame interval must be 1 or more");
                }
            }
        } else if (arg == "--method") {
            std::string m = value("auto or a list of methods");
            // A later --method replaces the list instead of adding to it, and "auto" leaves it
            // empty, which build_ani takes as a free choice.
            opt.methods.clear();
            if (m != "auto") {
                size_t start = 0;
                // The <= lets a trailing comma be noticed: for "0," the second round starts at 2,
                // the length of the text, and gets an empty item, which parse_int_arg refuses.
                // With < the comma would pass silently.
                while (start <= m.size()) {
                    size_t comma = m.find(',', start);
                    std::string item = m.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                    int method = parse_int_arg(item, "method");
                    if (method < 0 || method > 3) {
                        tool_fail("methods are 0 to 3, not %d", method);
                    }
                    opt.methods.push_back(method);
                    if (comma == std::string::npos) {
                        break;
                    }
                    start = comma + 1;
                }
            }
        } else if (arg == "--packer") {
            opt.packer = parse_int_arg(value("a number"), "packer code");
            if (opt.packer < 0 || opt.packer > 255) {
                tool_fail("packer code must fit a byte");
            }
        } else if (arg == "--alpha-mask") {
            opt.alpha_mask = true;
        } else if (arg == "-h" || arg == "--help") {
            fputs(ANIGEN_USAGE, stdout);
            exit(0);
        } else if (!arg.empty() && arg[0] == '-') {
            fputs(ANIGEN_USAGE, stderr);
            tool_fail("unknown option '%s'", arg.c_str());
        } else {
            opt.inputs.push_back(arg);
        }
    }
    return opt;
}

// The palette of the built-in patterns: index 0 is the transparent colour,
// 1..253 a ramp that crosses index 238 and the indices from 128 up, 254 is
// never used (it means "unchanged" in delta frames) and 255 is white.
void pattern_palette(IndexedFrames &out, const uint8_t transparent[3])
{
    memcpy(out.palette[0], transparent, 3);
    for (int i = 1; i < 254; i++) {
        // Index 100, for example, becomes 100, 155, 44, the last being 300 & 255.
        out.palette[i][0] = (uint8_t)i;
        out.palette[i][1] = (uint8_t)(255 - i);
        out.palette[i][2] = (uint8_t)((i * 3) & 255);
    }
    out.palette[254][0] = out.palette[254][1] = out.palette[254][2] = 0;
    out.palette[255][0] = out.palette[255][1] = out.palette[255][2] = 255;
}

// Built-in frames: "square" moves a bordered square over a transparent
// background (mostly unchanged pixels between frames), "bars" scrolls
// vertical colour bars (every pixel changes), "noise" changes a tenth of the
// pixels of a random picture each frame (few runs).
void make_pattern(const AniOptions &opt, IndexedFrames &out)
{
    if (opt.width < 1 || opt.height < 1 || opt.frames < 1) {
        tool_fail("--pattern needs --size WxH and --frames N");
    }
    out.width = opt.width;
    out.height = opt.height;
    pattern_palette(out, opt.transparent);
    uint32_t seed = 12345;
    auto next_random = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    size_t count = (size_t)opt.width * opt.height;
    std::vector<uint8_t> noise(count);
    for (size_t p = 0; p < count; p++) {
        // The remainder lies in 0..253, and 0 is turned into 255. The noise thus holds neither the
        // transparent index 0 nor the reserved 254, yet does include 238 and the values from 128
        // up that need special packing.
        int v = (int)(next_random() % 254);
        noise[p] = (uint8_t)(v == 0 ? 255 : v);
    }
    for (int f = 0; f < opt.frames; f++) {
        std::vector<uint8_t> pix(count, 0);
        if (opt.pattern == "square") {
            // At 64x48 the side is 24, so x0 runs through 0..40 and y0 through 0..24, moving one
            // row down every second frame. The outer max keeps the divisor at 1 or more when the
            // side of at least 2 exceeds a picture one pixel wide, and the loops below clip the
            // square to the picture.
            int side = std::max(2, std::min(opt.width, opt.height) / 2);
            int x0 = (f * 1) % std::max(1, opt.width - side + 1);
            int y0 = (f / 2) % std::max(1, opt.height - side + 1);
            for (int y = y0; y < y0 + side && y < opt.height; y++) {
                for (int x = x0; x < x0 + side && x < opt.width; x++) {
                    bool edge = (y == y0 || x == x0 || y == y0 + side - 1 || x == x0 + side - 1);
                    // The border is drawn in the escape value, so packing has to deal with it both
                    // as single pixels at the left and right edges and as long runs at the top and
                    // bottom.
                    pix[(size_t)y * opt.width + x] = (uint8_t)(edge ? ANI_ESCAPE : 200);
                }
            }
        } else if (opt.pattern == "bars") {
            for (int y = 0; y < opt.height; y++) {
                for (int x = 0; x < opt.width; x++) {
                    // A bar is 3 pixels wide and the index goes up by one per bar. Adding 5 per
                    // frame moves the picture 15 pixels to the left, and y / 7 slants the bars.
                    // The result stays in 1..253, clear of 0 and 254.
                    int v = 1 + ((x / 3 + f * 5 + y / 7) % 253);
                    pix[(size_t)y * opt.width + x] = (uint8_t)v;
                }
            }
        } else if (opt.pattern == "noise") {
            // Frame 0 shows the starting noise. Later frames change the same buffer, so the
            // changes build up and the other pixels stay equal to the frame before. The + 1 gives
            // pictures under 10 pixels a change too.
            if (f > 0) {
                for (size_t k = 0; k < count / 10 + 1; k++) {
                    size_t p = next_random() % count;
                    int v = (int)(next_random() % 254);
                    noise[p] = (uint8_t)(v == 0 ? 255 : v);
                }
            }
            pix = noise;
        } else {
            tool_fail("unknown pattern '%s' (square, bars or noise)", opt.pattern.c_str());
        }
        out.frames.push_back(pix);
    }
}

// A group of distinct colours that will share one palette entry. It must not be empty when
// median_cut takes its mean, as the weight would be 0.
struct ColourBox {
    std::vector<std::pair<uint32_t, size_t>> colours;  // packed rgb, pixel count
};

// Red ends up in the highest byte. The shifts 16 - 8 * ch used elsewhere count on that order, with
// channel 0 as red.
uint32_t pack_rgb(const uint8_t *p) { return ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2]; }

// Median cut over the distinct colours, weighted by pixel count, down to at
// most `limit` boxes; each box becomes the weighted mean of its colours.
std::vector<uint32_t> median_cut(const std::map<uint32_t, size_t> &histogram, size_t limit)
{
    std::vector<ColourBox> boxes(1);
    for (const auto &h : histogram) {
        boxes[0].colours.push_back(h);
    }
    while (boxes.size() < limit) {
        // Split the box with the widest channel range.
        int best = -1, best_channel = 0, best_range = 0;
        for (size_t b = 0; b < boxes.size(); b++) {
            // A box with a single colour can't be divided. Two distinct colours differ in some
            // channel, so a box that passes here has a range above 0 and can be chosen.
            if (boxes[b].colours.size() < 2) {
                continue;
            }
            for (int ch = 0; ch < 3; ch++) {
                int lo = 255, hi = 0;
                for (const auto &c : boxes[b].colours) {
                    int v = (c.first >> (16 - 8 * ch)) & 255;
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                }
                if (hi - lo > best_range) {
                    best_range = hi - lo;
                    best = (int)b;
                    best_channel = ch;
                }
            }
        }
        // No box has two colours left, so more splitting is impossible even though the limit isn't
        // reached.
        if (best < 0) {
            break;
        }
        std::vector<std::pair<uint32_t, size_t>> &cs = boxes[best].colours;
        int shift = 16 - 8 * best_channel;
        std::sort(cs.begin(), cs.end(), [shift](const std::pair<uint32_t, size_t> &a,
                                                const std::pair<uint32_t, size_t> &b) {
            return ((a.first >> shift) & 255) < ((b.first >> shift) & 255);
        });
        size_t total = 0;
        for (const auto &c : cs) {
            total += c.second;
        }
        size_t half = 0, cut = 1;
        // Looks for the point where the lower part holds half of the pixels. Counts of 5, 1, 1, 1
        // cut after the first colour, since 5 * 2 >= 8. Counts of 1, 1, 1, 5 never get there, and
        // the loop ends with a cut at 3. Stopping before the last colour leaves at least one in
        // the upper part.
        for (size_t k = 0; k + 1 < cs.size(); k++) {
            half += cs[k].second;
            cut = k + 1;
            if (half * 2 >= total) {
                break;
            }
        }
        ColourBox upper;
        // The upper part has to be copied before resize drops it. The push_back comes last because
        // it may move the boxes in memory, after which cs would no longer refer to a live vector.
        upper.colours.assign(cs.begin() + cut, cs.end());
        cs.resize(cut);
        boxes.push_back(upper);
    }
    std::vector<uint32_t> result;
    for (const ColourBox &b : boxes) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (const auto &c : b.colours) {
            for (int ch = 0; ch < 3; ch++) {
                sum[ch] += (double)((c.first >> (16 - 8 * ch)) & 255) * c.second;
            }
            weight += c.second;
        }
        uint32_t packed = 0;
        for (int ch = 0; ch < 3; ch++) {
            // The + 0.5 rounds the mean to the nearest whole value. Channels go in from red to
            // blue, which gives the same layout as pack_rgb.
            packed = (packed << 8) | (uint32_t)(sum[ch] / weight + 0.5);
        }
        result.push_back(packed);
    }
    return result;
}

// Alpha masks: the index of a pixel is its grey level (the mean of its
// channels) in the 16 steps an alpha-only bitmap holds, over a grey palette,
// so that a frame decoded with its indices kept is the mask itself.
void index_alpha_masks(const std::vector<ToolImage> &images, IndexedFrames &out)
{
    out.width = images[0].width;
    out.height = images[0].height;
    for (int i = 0; i < 16; i++) {
        // 17 * 15 is 255, so the 16 steps reach from black to full white in equal distances.
        out.palette[i][0] = out.palette[i][1] = out.palette[i][2] = (uint8_t)(17 * i);
    }
    for (const ToolImage &img : images) {
        if (img.width != out.width || img.height != out.height) {
            tool_fail("all frames must have the size of the first (%dx%d), not %dx%d", out.width, out.height, img.width,
                      img.height);
        }
        std::vector<uint8_t> pix((size_t)img.width * img.height);
        for (size_t p = 0; p < pix.size(); p++) {
            const int grey = (img.rgb[p * 3] + img.rgb[p * 3 + 1] + img.rgb[p * 3 + 2]) / 3;
            // Adding 127 rounds to the nearest step instead of down: grey 100 gives (1500 + 127) /
            // 255 = 6, which the palette shows as 102.
            pix[p] = (uint8_t)((grey * 15 + 127) / 255);
        }
        out.frames.push_back(pix);
    }
}

// Turns true-colour frames into palette indices. Up to 255 distinct colours
// are kept exactly (index 254 stays free); more are reduced by median cut,
// keeping the transparent colour exact when it is used.
void index_images(const std::vector<ToolImage> &images, const uint8_t transparent[3], IndexedFrames &out)
{
    out.width = images[0].width;
    out.height = images[0].height;
    std::map<uint32_t, size_t> histogram;
    std::vector<uint32_t> first_seen;
    for (const ToolImage &img : images) {
        if (img.width != out.width || img.height != out.height) {
            tool_fail("all frames must have the size of the first (%dx%d), not %dx%d", out.width, out.height, img.width,
                      img.height);
        }
        for (size_t p = 0; p < (size_t)img.width * img.height; p++) {
            uint32_t c = pack_rgb(&img.rgb[p * 3]);
            // A count of 0 before the increment means the colour is new. first_seen keeps the
            // order of appearance, which the sorted map loses, so without reduction the top left
            // pixel of the first frame gets index 0.
            if (histogram[c]++ == 0) {
                first_seen.push_back(c);
            }
        }
    }
    std::vector<uint32_t> colours;
    if (histogram.size() <= 255) {
        colours = first_seen;
    } else {
        uint32_t clear = pack_rgb(transparent);
        bool has_clear = histogram.count(clear) != 0;
        std::map<uint32_t, size_t> rest = histogram;
        // Taken out before the cut so that it isn't averaged with its neighbours. It then takes
        // one of the 255 places itself, which is why median_cut gets 254 in that case, and it goes
        // in front to receive index 0.
        rest.erase(clear);
        colours = median_cut(rest, has_clear ? 254 : 255);
        if (has_clear) {
            colours.insert(colours.begin(), clear);
        }
    }
    // Maps positions in colours to palette indices around the reserved one: 0..253 stay as they
    // are and position 254 becomes index 255. That makes room for 255 colours.
    std::vector<int> index_of_slot;
    for (int i = 0; i < 256 && index_of_slot.size() < colours.size(); i++) {
        if (i != ANI_UNCHANGED) {
            index_of_slot.push_back(i);
        }
    }
    for (size_t k = 0; k < colours.size(); k++) {
        int idx = index_of_slot[k];
        out.palette[idx][0] = (uint8_t)(colours[k] >> 16);
        out.palette[idx][1] = (uint8_t)(colours[k] >> 8);
        out.palette[idx][2] = (uint8_t)colours[k];
    }
    // Remembers the answer per colour, so the search through the palette runs once for a distinct
    // colour and not for each pixel. Colours kept exactly are found at distance 0, so both cases
    // can use the same search.
    std::map<uint32_t, uint8_t> nearest;
    for (const ToolImage &img : images) {
        std::vector<uint8_t> pix((size_t)img.width * img.height);
        for (size_t p = 0; p < pix.size(); p++) {
            uint32_t c = pack_rgb(&img.rgb[p * 3]);
            auto it = nearest.find(c);
            if (it == nearest.end()) {
                long best = -1;
                int best_index = 0;
                for (size_t k = 0; k < colours.size(); k++) {
                    long d = 0;
                    for (int ch = 0; ch < 3; ch++) {
                        long diff = (long)((c >> (16 - 8 * ch)) & 255) - (long)((colours[k] >> (16 - 8 * ch)) & 255);
                        d += diff * diff;
                    }
                    // The -1 means nothing has been found yet. With equal distances the earlier
                    // colour wins, as a later one must be strictly nearer.
                    if (best < 0 || d < best) {
                        best = d;
                        best_index = index_of_slot[k];
                    }
                }
                it = nearest.emplace(c, (uint8_t)best_index).first;
            }
            pix[p] = it->second;
        }
        out.frames.push_back(pix);
    }
}

// One pixel symbol of the packer: a palette index, or "unchanged".
const int SYMBOL_UNCHANGED = -1;

// Packs one frame. prev is null for a frame that must stand alone (first
// frame, key frames): then no pixel is left unchanged.
std::vector<uint8_t> pack_frame(const std::vector<uint8_t> &cur, const std::vector<uint8_t> *prev, int method)
{
    // Without a previous frame, methods 0 and 2 still write their own number but draw all pixels.
    // That reads back correctly as long as no pixel has index 254.
    bool delta = (method == 0 || method == 2) && prev != nullptr;
    std::vector<uint8_t> out;
    // The frame starts with its method byte, so frames of one file can use different methods.
    out.push_back((uint8_t)method);
    size_t count = cur.size();
    size_t p = 0;
    while (p < count) {
        // The symbol stands for "same as before" whatever the colour is, so neighbouring unchanged
        // pixels of different colours join into one run. With 5 6 7 8 before and 5 6 7 9 now, the
        // run is three long, followed by a 9.
        int symbol = (delta && (*prev)[p] == cur[p]) ? SYMBOL_UNCHANGED : cur[p];
        size_t run = 1;
        while (p + run < count) {
            int next = (delta && (*prev)[p + run] == cur[p + run]) ? SYMBOL_UNCHANGED : cur[p + run];
            if (next != symbol) {
                break;
            }
            run++;
        }
        p += run;
        int value = symbol == SYMBOL_UNCHANGED ? ANI_UNCHANGED : symbol;
        if (method <= 1) {
            // 238 n v: n + 1 pixels (n from 2); 238 0 and 238 1: one and two 238s.
            while (run > 0) {
                // The count byte holds n - 1, so 256 pixels is the most it can express. A run of
                // 300 in value v becomes 238 255 v and 238 43 v.
                size_t n = std::min<size_t>(run, 256);
                // This test must come before the others: a bare 238 would be read as the start of
                // a run. Real runs have a count byte of 2 or more, which leaves 0 and 1 free for
                // this use.
                if (value == ANI_ESCAPE && n <= 2) {
                    out.push_back(ANI_ESCAPE);
                    out.push_back((uint8_t)(n - 1));
                } else if (n >= 3) {
                    out.push_back(ANI_ESCAPE);
                    out.push_back((uint8_t)(n - 1));
                    out.push_back((uint8_t)value);
                } else {
                    for (size_t k = 0; k < n; k++) {
                        out.push_back((uint8_t)value);
                    }
                }
                run -= n;
            }
        } else {
            // b v with b >= 128: b - 128 pixels; a byte below 128 is one pixel.
            while (run > 0) {
                // 128 + 127 is 255, the largest count byte. A run of 300 is split into 127, 127
                // and 46.
                size_t n = std::min<size_t>(run, 127);
                // A value from 128 up would look like a count byte, so even one such pixel needs
                // the pair: a single 200 is written as 129 200. This also holds for the unchanged
                // mark 254.
                if (value < 128 && n <= 2) {
                    for (size_t k = 0; k < n; k++) {
                        out.push_back((uint8_t)value);
                    }
                } else {
                    out.push_back((uint8_t)(128 + n));
                    out.push_back((uint8_t)value);
                }
                run -= n;
            }
        }
    }
    return out;
}

// frame counts from 0, so frame 0 is a key frame for any interval: with 10 they are 0, 10 and 20,
// which build_ani lists as 1, 11 and 21.
bool is_keyframe(int keyframes, int frame)
{
    if (keyframes == ANI_ALL_KEYFRAMES) {
        return true;
    }
    if (keyframes == ANI_NO_KEYFRAMES) {
        return false;
    }
    return frame % keyframes == 0;
}

// Packs all frames before writing the header, because the key-frame offsets and the packed size
// come ahead of the frame data in the file.
std::vector<uint8_t> build_ani(const AniOptions &opt, const IndexedFrames &frames)
{
    int count = (int)frames.frames.size();
    if (count > ANI_MAX_FRAMES) {
        tool_fail("%d frames; an animation holds at most %d", count, ANI_MAX_FRAMES);
    }
    if (frames.width > 32767 || frames.height > 32767) {
        tool_fail("frames of %dx%d do not fit the 16-bit size fields", frames.width, frames.height);
    }
    ByteWriter packed;
    std::vector<std::pair<int, int>> keys;  // frame number from 1, offset
    for (int f = 0; f < count; f++) {
        bool key = is_keyframe(opt.keyframes, f);
        // A key frame must be readable without the frames before it, and the first frame has none,
        // so both are packed without deltas.
        const std::vector<uint8_t> *prev = (f == 0 || key) ? nullptr : &frames.frames[f - 1];
        std::vector<uint8_t> best;
        if (!opt.methods.empty()) {
            // The list goes round: with "0,3", frames 0, 2 and 4 use method 0 and the odd ones
            // method 3.
            best = pack_frame(frames.frames[f], prev, opt.methods[f % opt.methods.size()]);
        } else {
            for (int m = 0; m < 4; m++) {
                if (prev == nullptr && (m == 0 || m == 2)) {
                    continue;  // a frame that stands alone draws every pixel
                }
                std::vector<uint8_t> candidate = pack_frame(frames.frames[f], prev, m);
                // A packed frame has at least its method byte, so best is empty just for the first
                // candidate. On equal length the lower method number stays.
                if (best.empty() || candidate.size() < best.size()) {
                    best = candidate;
                }
            }
        }
        if (key) {
            // Must be noted before the frame is appended: the offset is that of the frame's method
            // byte, counted from the start of the packed data and not of the file.
            keys.emplace_back(f + 1, (int)packed.size());
        }
        packed.put_bytes(best.data(), best.size());
    }
    ByteWriter w;
    if (opt.old_header) {
        w.put_i16(frames.width);
        w.put_i16(frames.height);
        w.put_i16(count);
    } else {
        // The new header puts 0 where the old one has the width, followed by version and rate.
        // Size and frame count come after these.
        w.put_i16(0);
        w.put_i16(opt.version);
        w.put_i16(opt.fps);
        // The three colour bytes are present or absent depending on the version written just
        // before, so a reader has to look at it to find the fields that follow.
        if (opt.version > 1) {
            w.put_bytes(opt.transparent, 3);
        }
        w.put_i16(frames.width);
        w.put_i16(frames.height);
        w.put_i16(count);
    }
    w.put_u8((uint32_t)opt.packer);
    for (int i = 0; i < 256; i++) {
        w.put_bytes(frames.palette[i], 3);
    }
    w.put_i16((int32_t)keys.size());
    for (const auto &k : keys) {
        w.put_u16((uint32_t)k.first);
        w.put_i32(k.second);
    }
    w.put_i32((int32_t)packed.size());
    w.append(packed);
    return w.bytes;
}

// Frame images for an ".eff": rgb pictures through the palette.
std::vector<ToolImage> frames_to_images(const IndexedFrames &frames)
{
    std::vector<ToolImage> images;
    for (const std::vector<uint8_t> &pix : frames.frames) {
        ToolImage img;
        img.width = frames.width;
        img.height = frames.height;
        img.rgb.resize(pix.size() * 3);
        for (size_t p = 0; p < pix.size(); p++) {
            memcpy(&img.rgb[p * 3], frames.palette[pix[p]], 3);
        }
        images.push_back(img);
    }
    return images;
}

// Writes one picture file per image next to the descriptor, then the descriptor. With no images it
// writes the descriptor alone, with the count from --frames.
void write_eff(const AniOptions &opt, const std::vector<ToolImage> &images)
{
    const std::string &type = opt.eff_type;
    if (type != "dds" && type != "tga" && type != "jpg" && type != "pcx") {
        tool_fail("--type must be dds, tga, jpg or pcx");
    }
    std::string path = opt.eff_output;
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a directory, as in "fx.d/boom", and doesn't count as
    // an extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        tool_fail("the descriptor name needs its extension (NAME.eff)");
    }
    // For "fx/boom.eff" the stem is "fx/boom" and the base "boom". The stem keeps the directory,
    // so the frames become "fx/boom_0000.tga", "fx/boom_0001.tga" and so on.
    std::string stem = path.substr(0, dot);
    std::string base = slash == std::string::npos ? stem : stem.substr(slash + 1);
    for (char c : base) {
        if (isupper((unsigned char)c)) {
            fprintf(stderr, "anigen: warning: the loader asks for '%s' in lower case\n", base.c_str());
            break;
        }
    }
    if (base.size() > 22) {
        fprintf(stderr, "anigen: warning: '%s' is longer than the 22 characters an animation name may have\n",
                base.c_str());
    }
    int frame_count = images.empty() ? opt.frames : (int)images.size();
    if (frame_count < 1) {
        tool_fail("an .eff needs at least one frame (images, a pattern or --frames N)");
    }
    if (frame_count > ANI_MAX_FRAMES) {
        tool_fail("%d frames; an animation holds at most %d", frame_count, ANI_MAX_FRAMES);
    }
    std::string text = "$Type: " + type + "\n$Frames: " + std::to_string(frame_count) + "\n";
    if (opt.fps_given) {
        text += "$FPS: " + std::to_string(opt.fps) + "\n";
    }
    std::string temp;
    std::vector<std::string> temp_files;
    for (size_t f = 0; f < images.size(); f++) {
        char number[16];
        snprintf(number, sizeof(number), "_%.4d", (int)f);
        std::string frame_path = stem + number + "." + type;
        std::vector<uint8_t> tga = image_encode_tga24(images[f]);
        if (type == "tga") {
            tool_write_file(frame_path, tga);
            continue;
        }
        // The temporary directory is made for the first frame that needs converting, so tga
        // output, which is written directly above, does without one.
        if (temp.empty()) {
            temp = tool_make_temp_dir();
        }
        std::string tga_name = std::string("frame") + number + ".tga";
        tool_write_file(temp + "/" + tga_name, tga);
        temp_files.push_back(tga_name);
        // The order matters to ImageMagick: the input comes first, then the settings for writing,
        // and the output name last.
        std::vector<std::string> args = {temp + "/" + tga_name};
        if (type == "pcx") {
            args.insert(args.end(), {"-type", "Palette"});
        } else if (type == "dds") {
            args.insert(args.end(), {"-define", "dds:mipmaps=0"});
        }
        args.push_back(frame_path);
        if (tool_run(tool_convert_program(), args) != 0) {
            // Cleaning up has to come before tool_fail, which ends the work here.
            tool_remove_tree(temp, temp_files);
            tool_fail("ImageMagick could not write '%s'", frame_path.c_str());
        }
    }
    if (!temp.empty()) {
        tool_remove_tree(temp, temp_files);
    }
    // Written last, so a failed conversion doesn't leave a new descriptor that names frames which
    // were not made.
    tool_write_text(path, text);
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "anigen";
    AniOptions opt = parse_options(argc, argv);
    if (opt.output.empty() && opt.eff_output.empty()) {
        fputs(ANIGEN_USAGE, stderr);
        return 2;
    }
    if (!opt.pattern.empty() && !opt.inputs.empty()) {
        tool_fail("give images or a pattern, not both");
    }
    // A typed 30 is accepted because it matches the rate the old header implies.
    if (opt.old_header && (opt.fps_given && opt.fps != 30)) {
        tool_fail("the old header has no frame rate (it plays at 30)");
    }
    // Checked for the new header alone, since the old one stores neither value. 32767 is the
    // largest signed 16-bit number.
    if (!opt.old_header && (opt.fps < 1 || opt.fps > 32767 || opt.version < 0 || opt.version > 32767)) {
        tool_fail("frame rate and version must fit their 16-bit fields");
    }
    IndexedFrames frames;
    bool have_frames = false;
    if (!opt.pattern.empty()) {
        make_pattern(opt, frames);
        have_frames = true;
    } else if (!opt.inputs.empty()) {
        // Gathers the pictures of all input files in command-line order before indexing, because
        // the palette is worked out over all of them together.
        std::vector<ToolImage> images;
        for (const std::string &path : opt.inputs) {
            image_load_file(path, images);
        }
        if (opt.alpha_mask) {
            index_alpha_masks(images, frames);
        } else {
            index_images(images, opt.transparent, frames);
        }
        have_frames = true;
    }
    // An .eff can do without frames, as the descriptor may name files that exist already, so an
    // empty list is passed on. An .ani carries its pixels inside and is refused below in that
    // case.
    if (!opt.eff_output.empty()) {
        write_eff(opt, have_frames ? frames_to_images(frames) : std::vector<ToolImage>());
    }
    if (!opt.output.empty()) {
        if (!have_frames) {
            tool_fail("an .ani needs frames: images or --pattern");
        }
        tool_write_file(opt.output, build_ani(opt, frames));
    }
    return 0;
}
