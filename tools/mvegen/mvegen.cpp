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
//   sound FILE              the sound from a 16-bit PCM WAVE file of the
//                           audio's channels and rate instead (silence after
//                           its end)
//   tolerance N             16-bit frames: how far a block may stray from
//                           its picture, in 5-bit steps of each channel
//                           (default 0: exact)
//   show COUNT flat R G B   COUNT frames of one colour
//   show COUNT bars         COUNT frames of colour bars moving right
//   show COUNT square R G B COUNT frames of a square moving over black
//   show COUNT frames FILE  the first COUNT pictures of a PNM file (several
//                           images one after another, as ffmpeg and
//                           ImageMagick write them), each of the frame size
//   end yes|no              finish with an end-of-movie segment (default yes)
//
// Every frame is one chunk: audio frame, decoding map, video data, show,
// end of chunk. The first chunk also creates the timer, the audio and the
// video. Colours are 8-bit components; 8-bit movies build their palette from
// the colours drawn (at most 256). File names are taken from the
// description's folder unless they are absolute.
#include "../common/image_io.h"
#include "../common/tool_common.h"
#include "mvewriter.h"

#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace {

struct Shot {
    int count = 0;
    std::string kind;
    int r = 0, g = 0, b = 0;
    std::string file;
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
    std::string sound;
    int tolerance = 0;
    bool end = true;
    std::vector<Shot> shots;
};

// A file named in the description, found beside it unless absolute.
std::string beside(const std::string &description, const std::string &name)
{
    const size_t slash = description.rfind('/');
    if (name.empty() || name[0] == '/' || slash == std::string::npos) {
        return name;
    }
    return description.substr(0, slash + 1) + name;
}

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
        } else if (key == "sound") {
            ok = (bool)(words >> d.sound);
            d.sound = beside(path, d.sound);
        } else if (key == "tolerance") {
            ok = (bool)(words >> d.tolerance) && d.tolerance >= 0 && d.tolerance <= 31;
        } else if (key == "show") {
            Shot s;
            ok = (bool)(words >> s.count >> s.kind) && s.count > 0;
            if (ok && (s.kind == "flat" || s.kind == "square")) {
                ok = (bool)(words >> s.r >> s.g >> s.b);
            } else if (ok && s.kind == "frames") {
                ok = (bool)(words >> s.file);
                s.file = beside(path, s.file);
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

// The samples of a 16-bit PCM WAVE file (interleaved), which must have the
// given channels and rate. Fails the tool on anything else.
std::vector<int16_t> read_wave(const std::string &path, int channels, int rate)
{
    std::vector<uint8_t> raw;
    if (!tool_read_file(path, raw)) {
        tool_fail("cannot read %s", path.c_str());
    }
    auto u16 = [&](size_t at) { return (uint32_t)raw[at] | (uint32_t)raw[at + 1] << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (raw.size() < 12 || memcmp(raw.data(), "RIFF", 4) != 0 || memcmp(raw.data() + 8, "WAVE", 4) != 0) {
        tool_fail("%s: not a WAVE file", path.c_str());
    }
    bool format_seen = false;
    size_t at = 12;
    while (at + 8 <= raw.size()) {
        const uint32_t length = u32(at + 4);
        const size_t body = at + 8;
        if (length > raw.size() - body) {
            tool_fail("%s: a chunk runs past the end of the file", path.c_str());
        }
        if (!memcmp(raw.data() + at, "fmt ", 4)) {
            if (length < 16) {
                tool_fail("%s: short format chunk", path.c_str());
            }
            // PCM, or the extensible format that wraps it.
            const uint32_t tag = u16(body);
            if ((tag != 1 && tag != 0xFFFE) || (int)u16(body + 2) != channels || (int)u32(body + 4) != rate ||
                u16(body + 14) != 16) {
                tool_fail("%s: not 16-bit PCM of %d channel(s) at %d Hz", path.c_str(), channels, rate);
            }
            format_seen = true;
        } else if (!memcmp(raw.data() + at, "data", 4)) {
            if (!format_seen) {
                tool_fail("%s: sound data before its format", path.c_str());
            }
            std::vector<int16_t> samples(length / 2);
            for (size_t i = 0; i < samples.size(); i++) {
                samples[i] = (int16_t)u16(body + i * 2);
            }
            return samples;
        }
        at = body + length + (length & 1);
    }
    tool_fail("%s: no sound data", path.c_str());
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

void draw(const Description &d, Palette &pal, const Shot &s, int n, mvegen::Frame &f,
          const std::vector<ToolImage> &pictures)
{
    if (s.kind == "frames") {
        const ToolImage &img = pictures[(size_t)n];
        for (int y = 0; y < f.h; y++) {
            for (int x = 0; x < f.w; x++) {
                const uint8_t *p = img.pixel(x, y);
                f.set(x, y, color_of(d, pal, p[0], p[1], p[2]));
            }
        }
    } else if (s.kind == "flat") {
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
        std::vector<ToolImage> pictures;
        if (s.kind == "frames") {
            image_load_file(s.file, pictures);
            if ((int)pictures.size() < s.count) {
                tool_fail("%s holds %zu pictures, not %d", s.file.c_str(), pictures.size(), s.count);
            }
            for (int n = 0; n < s.count; n++) {
                if (pictures[(size_t)n].width != d.wb * 8 || pictures[(size_t)n].height != d.hb * 8) {
                    tool_fail("%s: picture %d is not %d x %d", s.file.c_str(), n, d.wb * 8, d.hb * 8);
                }
            }
        }
        for (int n = 0; n < s.count; n++) {
            mvegen::Frame f = mvegen::make_frame(d.wb * 8, d.hb * 8, d.depth);
            draw(d, pal, s, n, f, pictures);
            frames.push_back(f);
        }
    }
    std::vector<int16_t> sound;
    if (!d.sound.empty()) {
        if (d.audio == "none") {
            tool_fail("a sound file needs an audio statement");
        }
        sound = read_wave(d.sound, d.channels, d.rate);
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
    mvegen::Frame shown;
    bool have_last = false;
    long sample = 0;
    for (size_t i = 0; i < frames.size(); i++) {
        w.begin_chunk(1);
        if (per_frame > 0) {
            std::vector<int16_t> samples;
            for (int k = 0; k < per_frame; k++, sample++) {
                if (!d.sound.empty()) {
                    for (int c = 0; c < d.channels; c++) {
                        const size_t at = (size_t)sample * d.channels + c;
                        samples.push_back(at < sound.size() ? sound[at] : 0);
                    }
                    continue;
                }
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
        mvegen::Frame next;
        const mvegen::Encoded e =
            mvegen::encode_frame_near(frames[i], have_last ? &shown : nullptr, d.tolerance, &next);
        shown = next;
        have_last = true;
        w.codemap(e.map);
        w.video_data(1, e.data);
        w.show_frame();
        w.end_chunk_opcode();
        w.end_chunk();
    }
    if (d.end) {
        w.begin_chunk(2);
        w.end_movie();
        w.end_chunk();
    }
    tool_write_file(output, w.data());
    return 0;
}
