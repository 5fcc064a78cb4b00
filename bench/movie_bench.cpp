// Movie frame work against a plain copy of the same bytes, in the same run:
// decoding 640 x 480 MVE frames of both depths (coded by our writer from a
// picture with flat, two-colour, detailed and unchanged blocks) and
// converting a 640 x 480 Theora picture to blue-green-red. Each reports the
// bytes of frame produced per second; the ratio to the copy is what matters.

#include "cutscene/mvedecode.h"
#include "cutscene/oggplayer.h"
#include "mvegen/mvewriter.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

const int W = 640, H = 480;

mvegen::Frame picture(int depth, int n)
{
    mvegen::Frame f = mvegen::make_frame(W, H, depth);
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            int c;
            if (y < H / 4) {
                c = (x / 64 + n) % 7;  // flat blocks
            } else if (y < H / 2) {
                c = ((x + y + n) & 4) ? 3 : 9;  // two colours
            } else if (y < 3 * H / 4) {
                c = (x * 13 + y * 7 + n) & 0x7f;  // detail
            } else {
                c = x / 80;  // unchanged from frame to frame
            }
            f.set(x, y, depth == 16 ? (uint16_t)((c * 0x0421) & 0x7fff) : (uint16_t)c);
        }
    }
    return f;
}

struct MveClip {
    int depth;
    std::vector<mvegen::Encoded> frames;
    std::vector<ubyte> buffer;
    explicit MveClip(int d) : depth(d), buffer((size_t)W * H * 4)
    {
        mvegen::Frame prev = picture(d, 0);
        for (int n = 1; n <= 4; n++) {
            mvegen::Frame cur = picture(d, n);
            frames.push_back(mvegen::encode_frame(cur, &prev));
            prev = cur;
        }
    }
};

void BM_MveDecode(benchmark::State &state)
{
    static MveClip clips[2] = {MveClip(8), MveClip(16)};
    MveClip &clip = clips[state.range(0) == 16 ? 1 : 0];
    const int pixel = clip.depth / 8;
    mve_frame_state.width = W;
    mve_frame_state.height = H;
    mve_frame_state.current = clip.buffer.data();
    mve_frame_state.previous = clip.buffer.data() + (size_t)W * H * pixel;
    size_t n = 0;
    for (auto _ : state) {
        const mvegen::Encoded &e = clip.frames[n++ % clip.frames.size()];
        std::swap(mve_frame_state.current, mve_frame_state.previous);
        if (clip.depth == 8) {
            mve_decode_frame8(mve_frame_state.current, e.map.data(), (int)e.map.size(), e.data.data(),
                              (int)e.data.size());
        } else {
            mve_decode_frame16((ushort *)mve_frame_state.current, e.map.data(), (int)e.map.size(), e.data.data(),
                               (int)e.data.size());
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * W * H * pixel);
    mve_frame_state = {0, 0, nullptr, nullptr};
}
BENCHMARK(BM_MveDecode)->Arg(8)->Arg(16);

void BM_TheoraToBgr(benchmark::State &state)
{
    std::vector<ubyte> y((size_t)W * H), u((size_t)W * H / 4), v((size_t)W * H / 4), out((size_t)W * H * 3);
    for (size_t i = 0; i < y.size(); i++) {
        y[i] = (ubyte)(16 + i % 220);
    }
    for (size_t i = 0; i < u.size(); i++) {
        u[i] = (ubyte)(i * 7);
        v[i] = (ubyte)(255 - i * 3);
    }
    for (auto _ : state) {
        movie_yuv_to_bgr(y.data(), W, u.data(), v.data(), W / 2, W, H, out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * W * H * 3);
}
BENCHMARK(BM_TheoraToBgr);

// The baseline: copying the bytes a frame of each kind produces.
void BM_MovieCopyBaseline(benchmark::State &state)
{
    const size_t bytes = (size_t)state.range(0);
    std::vector<ubyte> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_MovieCopyBaseline)->Arg(W * H)->Arg(W * H * 2)->Arg(W * H * 3);

}  // namespace
