// mvegen: writes MVE movies from a small description.
//
//   mvegen -o OUT.mve DESCRIPTION
//
// The description, one statement a line ("#" starts a comment):
//   depth 8|16              pixel depth (default 16)
//   blocks W H              frame size in 8 x 8 blocks (default 40 30)
//   mode W H                video mode in pixels (default the frame size)
//   fps N                   frames per second (default 15)
//   audio none|raw|dpcm CHANNELS RATE   16-bit sound (default none)
//   tone HZ AMPLITUDE       the sine the sound carries (default 440 0.25)
//   show COUNT flat R G B   COUNT frames of one colour
//   show COUNT bars         COUNT frames of colour bars moving right
//   show COUNT square R G B COUNT frames of a square moving over black
//   end yes|no              finish with an end-of-movie segment (default yes)
//
// Every frame is one chunk: audio frame, decoding map, video data, show,
// end of chunk. The first chunk also creates the timer, the audio and the
// video. Colours are 8-bit components; 8-bit movies build their palette from
// the colours drawn (at most 256).
#include "../common/tool_common.h"
#include "mvewriter.h"

#include <cmath>
#include <map>
#include <sstream>

namespace {

struct Shot {
    int count = 0;
    std::string kind;
    int r = 0, g = 0, b = 0;
};

struct Description {
    int depth = 16;
    int wb = 40, hb = 30;
    int mode_w = 0, mode_h = 0;
    int fps = 15;
    std::string audio = "none";
    int channels = 1;
    int rate = 22050;
    double tone_hz = 440.0;
    double amplitude = 0.25;
    bool end = true;
    std::vector<Shot> shots;
};

Description read_description(const std::string &path)
{
    std::vector<uint8_t> raw;
    if (!tool_read_file(path, raw)) {
        tool_fail("cannot read %s", path.c_str());
    }
    Description d;
    std::istringstream in(std::string(raw.begin(), raw.end()));
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        const size_t hash = line.find('#');
        if (hash != std::string::npos) {
            line.erase(hash);
        }
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) {
            continue;
        }
        bool ok = true;
        if (key == "depth") {
            ok = (bool)(words >> d.depth) && (d.depth == 8 || d.depth == 16);
        } else if (key == "blocks") {
            ok = (bool)(words >> d.wb >> d.hb) && d.wb > 0 && d.hb > 0 && d.wb <= 80 && d.hb <= 60;
        } else if (key == "mode") {
            ok = (bool)(words >> d.mode_w >> d.mode_h);
        } else if (key == "fps") {
            ok = (bool)(words >> d.fps) && d.fps > 0 && d.fps <= 1000;
        } else if (key == "audio") {
            ok = (bool)(words >> d.audio);
            if (ok && d.audio != "none") {
                ok = (bool)(words >> d.channels >> d.rate) && (d.audio == "raw" || d.audio == "dpcm") &&
                     (d.channels == 1 || d.channels == 2) && d.rate > 0 && d.rate <= 65535;
            }
        } else if (key == "tone") {
            ok = (bool)(words >> d.tone_hz >> d.amplitude);
        } else if (key == "show") {
            Shot s;
            ok = (bool)(words >> s.count >> s.kind) && s.count > 0;
            if (ok && (s.kind == "flat" || s.kind == "square")) {
                ok = (bool)(words >> s.r >> s.g >> s.b);
            } else if (ok) {
                ok = s.kind == "bars";
            }
            d.shots.push_back(s);
        } else if (key == "end") {
            std::string v;
            ok = (bool)(words >> v);
            d.end = v == "yes";
        } else {
            ok = false;
        }
        if (!ok) {
            tool_fail("%s:%d: bad statement", path.c_str(), number);
        }
    }
    if (d.mode_w == 0) {
        d.mode_w = d.wb * 8;
        d.mode_h = d.hb * 8;
    }
    return d;
}

// Colours of an 8-bit movie: palette indices handed out as colours appear.
struct Palette {
    std::map<uint32_t, int> index;
    mvegen::bytes rgb;  // 6-bit entries
    uint16_t get(int r, int g, int b)
    {
        const uint32_t key = (uint32_t)((r >> 2) << 12 | (g >> 2) << 6 | (b >> 2));
        auto it = index.find(key);
        if (it != index.end()) {
            return (uint16_t)it->second;
        }
        if (index.size() >= 256) {
            tool_fail("more than 256 colours in an 8-bit movie");
        }
        const int i = (int)index.size();
        index[key] = i;
        rgb.push_back((uint8_t)(r >> 2));
        rgb.push_back((uint8_t)(g >> 2));
        rgb.push_back((uint8_t)(b >> 2));
        return (uint16_t)i;
    }
};

uint16_t color_of(const Description &d, Palette &pal, int r, int g, int b)
{
    return d.depth == 8 ? pal.get(r, g, b) : mvegen::rgb555(r, g, b);
}

void draw(const Description &d, Palette &pal, const Shot &s, int n, mvegen::Frame &f)
{
    if (s.kind == "flat") {
        const uint16_t c = color_of(d, pal, s.r, s.g, s.b);
        for (auto &p : f.px) {
            p = c;
        }
    } else if (s.kind == "bars") {
        static const int bars[8][3] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                       {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
        const int bar_w = f.w / 8 > 0 ? f.w / 8 : 1;
        for (int x = 0; x < f.w; x++) {
            const int k = ((x + n * 8) / bar_w) % 8;
            const uint16_t c = color_of(d, pal, bars[k][0], bars[k][1], bars[k][2]);
            for (int y = 0; y < f.h; y++) {
                f.set(x, y, c);
            }
        }
    } else {
        const uint16_t black = color_of(d, pal, 0, 0, 0);
        const uint16_t c = color_of(d, pal, s.r, s.g, s.b);
        const int side = f.h / 3;
        const int x0 = (n * 8) % (f.w - side > 0 ? f.w - side : 1);
        const int y0 = f.h / 3;
        for (int y = 0; y < f.h; y++) {
            for (int x = 0; x < f.w; x++) {
                f.set(x, y, (x >= x0 && x < x0 + side && y >= y0 && y < y0 + side) ? c : black);
            }
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    tool_name() = "mvegen";
    std::string output, input;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (input.empty()) {
            input = a;
        } else {
            tool_fail("usage: mvegen -o OUT.mve DESCRIPTION");
        }
    }
    if (output.empty() || input.empty()) {
        tool_fail("usage: mvegen -o OUT.mve DESCRIPTION");
    }
    const Description d = read_description(input);

    mvegen::MveWriter w;
    Palette pal;
    const int per_frame = d.audio == "none" ? 0 : d.rate / d.fps;
    const uint16_t audio_flags = (uint16_t)((d.channels == 2 ? 1 : 0) | 2 | (d.audio == "dpcm" ? 4 : 0));

    // Frames first, so that an 8-bit palette is complete before it is sent.
    std::vector<mvegen::Frame> frames;
    for (const Shot &s : d.shots) {
        for (int n = 0; n < s.count; n++) {
            mvegen::Frame f = mvegen::make_frame(d.wb * 8, d.hb * 8, d.depth);
            draw(d, pal, s, n, f);
            frames.push_back(f);
        }
    }

    w.begin_chunk(0);
    w.timer((uint32_t)(1000000 / d.fps), 1);
    if (d.audio != "none") {
        w.audio_create(1, audio_flags, (uint16_t)d.rate, (uint32_t)(per_frame * d.channels * 2));
        w.audio_start();
    }
    w.video_mode((int16_t)d.mode_w, (int16_t)d.mode_h);
    w.video_create(2, (int16_t)d.wb, (int16_t)d.hb, d.depth == 16 ? 1 : 0);
    if (d.depth == 8) {
        w.palette(0, (int16_t)(pal.rgb.size() / 3), pal.rgb);
    }
    w.end_chunk_opcode();
    w.end_chunk();

    // The decoder swaps its two frames before each one, so the frame it
    // copies from is always the one shown last.
    const mvegen::Frame *last = nullptr;
    long sample = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        w.begin_chunk(1);
        if (per_frame > 0) {
            std::vector<int16_t> samples;
            for (int k = 0; k < per_frame; k++, sample++) {
                const double v = d.amplitude * sin(2.0 * M_PI * d.tone_hz * (double)sample / d.rate);
                for (int c = 0; c < d.channels; c++) {
                    samples.push_back((int16_t)lrint(v * 32767.0));
                }
            }
            if (d.audio == "dpcm") {
                w.audio_frame_dpcm(1, mvegen::dpcm_encode(1, samples, nullptr));
            } else {
                mvegen::bytes raw;
                for (int16_t s : samples) {
                    mvegen::put_u16(raw, (uint16_t)s);
                }
                w.audio_frame(1, raw);
            }
        }
        const mvegen::Encoded e = mvegen::encode_frame(frames[i], last);
        w.codemap(e.map);
        w.video_data(1, e.data);
        w.show_frame();
        w.end_chunk_opcode();
        w.end_chunk();
        last = &frames[i];
    }
    if (d.end) {
        w.begin_chunk(2);
        w.end_movie();
        w.end_chunk();
    }
    tool_write_file(output, w.data());
    return 0;
}
