// Image readers against a raw read of the same file, measured in the same
// run: a 2048 x 2048 image as 8-bit PCX, 32-bit TGA (raw and run-length),
// JPEG and uncompressed DDS, all written by ImageMagick at start. Each pair
// reports the file's bytes per second; the ratio decode / raw read is what
// matters.

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "ddsutils/ddsutils.h"
#include "jpgutils/jpgutils.h"
#include "pcxutils/pcxutils.h"
#include "tgautils/tgautils.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Builds one temporary game folder on first use, fills it with the same test picture in several
// formats, and times reading those files back. Every benchmark calls tree() before it touches the
// file layer, because the ImageTree constructor writes the images and gives the layer its root.
// Raw reads and decoders share the pixel buffer held there, while decode_loop measures the file
// through a separate one. Rates count encoded file bytes on both sides, so a decoder's figure
// compares directly with raw_read.
const int SIDE = 2048;

struct ImageTree {
    std::string top;

    ImageTree()
    {
        // mkdtemp overwrites the six X characters in place, so the template must be a writable
        // array, not a string literal.
        char templ[] = "/tmp/cv2imgbench.XXXXXX";
        if (!mkdtemp(templ)) {
            abort();
        }
        top = templ;
        const std::string game = top + "/game";
        const std::string maps = game + "/data/maps";
        const std::string home = top + "/home";
        fs::create_directories(maps);
        fs::create_directories(home + "/Library/MRV Zorevoze");
        setenv("HOME", home.c_str(), 1);

        // Smooth areas with edges, so run-length and JPEG data are neither
        // trivial nor incompressible.
        std::string rgba((size_t)SIDE * SIDE * 4, '\0');
        for (int y = 0; y < SIDE; y++) {
            for (int x = 0; x < SIDE; x++) {
                char *p = &rgba[((size_t)y * SIDE + x) * 4];
                // The cast keeps the low eight bits, so the ramp repeats: x = 40 gives 2 * 8 = 16,
                // while x = 512 gives 32 * 8 = 256, which wraps to 0.
                p[0] = (char)((x / 16) * 8);
                p[1] = (char)((y / 16) * 8);
                p[2] = (char)(((x ^ y) / 64) * 16);
                p[3] = (char)255;
            }
        }
        const std::string raw = top + "/source.rgba";
        FILE *fp = fopen(raw.c_str(), "wb");
        if (!fp || fwrite(rgba.data(), 1, rgba.size(), fp) != rgba.size()) {
            abort();
        }
        // Closing flushes the stdio buffer, so the separate convert processes started below find
        // the whole image on disk.
        fclose(fp);

        // Raw RGBA carries no header, so width, height and depth have to be given before the input
        // name.
        const std::string in = "-size " + std::to_string(SIDE) + "x" + std::to_string(SIDE) + " -depth 8 rgba:" + raw;
        magick(in + " -orient TopLeft " + maps + "/big.tga");
        magick(in + " -compress RLE -orient TopLeft " + maps + "/bigrle.tga");
        // Red and green alone form 32 x 32 = 1024 combinations, more than a 256-entry palette
        // holds, so the colours are reduced first.
        magick(in + " -colors 256 -type palette " + maps + "/big.pcx");
        magick(in + " -quality 90 " + maps + "/big.jpg");
        magick(in + " -define dds:compression=none -define dds:mipmaps=0 " + maps + "/big.dds");

        const std::string exe = game + "/cv2.exe";
        // Every benchmark file has a root of its own: the file layer moves to it.
        cfile_exit();
        if (cfile_init(exe.c_str()) != 0) {
            abort();
        }
        Cmdline_jpgtga = 1;
        pixels.resize((size_t)SIDE * SIDE * 4);
    }

    ~ImageTree()
    {
        cfile_exit();
        // The error_code overload reports failure without throwing, which matters inside a
        // destructor.
        std::error_code ec;
        fs::remove_all(top, ec);
    }

    static void magick(const std::string &args)
    {
        const std::string cmd = "/usr/bin/convert " + args;
        if (system(cmd.c_str()) != 0) {
            fprintf(stderr, "failed: %s\n", cmd.c_str());
            abort();
        }
    }

    std::vector<ubyte> pixels;
};

ImageTree &tree()
{
    static ImageTree t;
    return t;
}

// The whole file through the file layer, the baseline of every decoder.
int64_t raw_read(const char *name, std::vector<ubyte> &buffer)
{
    cfile *f = cf_open(name, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    if (!f) {
        abort();
    }
    const int length = cf_length(f);
    // The buffer only grows. A file with a header plus 2048 * 2048 * 4 pixel bytes exceeds the
    // initial size of t.pixels, and growing may move the data, so the decoders ask for data() on
    // each call.
    if (buffer.size() < (size_t)length) {
        buffer.resize((size_t)length);
    }
    benchmark::DoNotOptimize(cf_read(buffer.data(), 1, length, f));
    cf_close(f);
    return length;
}

int64_t file_size(const char *name)
{
    std::vector<ubyte> buffer;
    return raw_read(name, buffer);
}

void BM_raw_read(benchmark::State &state, const char *name)
{
    ImageTree &t = tree();
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes += raw_read(name, t.pixels);
    }
    state.SetBytesProcessed(bytes);
}

template <typename Decode>
void decode_loop(benchmark::State &state, const char *name, Decode decode)
{
    // The tree must exist before file_size opens anything; the reference itself is not needed
    // here.
    tree();
    const int64_t size = file_size(name);
    for (auto _ : state) {
        if (decode() != 0) {
            state.SkipWithError("decode failed");
            break;
        }
    }
    // This is the encoded size, not the decoded pixel count.
    state.SetBytesProcessed(size * state.iterations());
}

void BM_tga_decode(benchmark::State &state, const char *name)
{
    ImageTree &t = tree();
    decode_loop(state, name, [&] { return tga_read_bitmap(name, t.pixels.data(), nullptr, 4); });
}

void BM_pcx_decode(benchmark::State &state, int bytes_per_pixel)
{
    ImageTree &t = tree();
    // The decoder takes the name without its extension, while decode_loop needs the full file name
    // to measure it.
    decode_loop(state, "big.pcx", [&] { return pcx_read_bitmap("big", t.pixels.data(), nullptr, bytes_per_pixel); });
}

void BM_jpg_decode(benchmark::State &state)
{
    ImageTree &t = tree();
    decode_loop(state, "big.jpg", [&] { return jpg_read_bitmap("big", t.pixels.data(), nullptr, 3); });
}

void BM_dds_read(benchmark::State &state)
{
    ImageTree &t = tree();
    decode_loop(state, "big.dds", [&] { return dds_read_bitmap("big", t.pixels.data(), nullptr); });
}

BENCHMARK_CAPTURE(BM_raw_read, tga, "big.tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_tga_decode, raw, "big.tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_read, tga_rle, "bigrle.tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_tga_decode, rle, "bigrle.tga")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_read, pcx, "big.pcx")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_pcx_decode, to_8bit, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_pcx_decode, to_32bit, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_read, jpg, "big.jpg")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_jpg_decode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_raw_read, dds, "big.dds")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_dds_read)->Unit(benchmark::kMillisecond);

}  // namespace
