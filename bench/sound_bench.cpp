// Sound decoding against a raw read of the same bytes, measured in the same
// run: 30 seconds of stereo sound at 44100 Hz as Microsoft ADPCM (sox) and as
// Ogg Vorbis (oggenc), both made at start. Each pair reports the file's bytes
// per second; the ratio decode / raw read is what matters.

#include "cfile/cfile.h"
#include "sound/acm.h"
#include "sound/soundfile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Puts a number on sound decoding by timing it beside a plain read of the same file. The first
// call to files() builds one shared SoundFiles, which makes the test sounds with command-line
// tools in a temporary directory; every benchmark then takes its path from there. Each pass opens,
// processes and closes the file, so both sides of a pair pay for the file handling. Throughput is
// counted in bytes of the compressed file, which makes the rates of a pair directly comparable.
struct SoundFiles {
    std::string top;
    std::string adpcm;
    std::string vorbis;

    SoundFiles()
    {
        // mkdtemp replaces the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char templ[] = "/tmp/cv2sndbench.XXXXXX";
        if (!mkdtemp(templ)) {
            abort();
        }
        top = templ;
        adpcm = top + "/long_adpcm.wav";
        vorbis = top + "/long.ogg";
        const std::string source = top + "/source.wav";
        // Both sox runs share this recipe, so the ADPCM file and the source of the Vorbis file
        // hold the same kind of sound; -R keeps the noise repeatable from run to run.
        const std::string synth = " synth 30 sine 200:2000 pinknoise vol 0.5 >/dev/null 2>&1";
        if (system(("sox -D -R -n -r 44100 -c 2 -e ms-adpcm " + adpcm + synth).c_str()) != 0 ||
            system(("sox -D -R -n -r 44100 -c 2 -b 16 -e signed-integer " + source + synth).c_str()) != 0 ||
            system(("oggenc -Q -o " + vorbis + " " + source).c_str()) != 0) {
            fprintf(stderr, "sox and oggenc are needed\n");
            abort();
        }
        sound_callbacks_init();
    }

    ~SoundFiles() { fs::remove_all(top); }
};

SoundFiles &files()
{
    // Built on first use and destroyed at normal exit, which is when the temporary directory is
    // removed.
    static SoundFiles f;
    return f;
}

void raw_read(benchmark::State &state, const std::string &path)
{
    // Sized once, outside the timed loop; the whole file is then read as a single element, so a
    // short read counts as a failure.
    std::vector<char> buf((size_t)fs::file_size(path));
    for (auto _ : state) {
        cfile *file = cf_open_raw_path(path.c_str(), "rb");
        if (!file || cf_read(buf.data(), (int)buf.size(), 1, file) != 1) {
            state.SkipWithError("raw read failed");
            break;
        }
        cf_close(file);
        benchmark::DoNotOptimize(buf.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)buf.size());
}

void BM_SoundRawReadAdpcm(benchmark::State &state)
{
    raw_read(state, files().adpcm);
}
BENCHMARK(BM_SoundRawReadAdpcm)->Unit(benchmark::kMillisecond);

void BM_SoundDecodeAdpcm(benchmark::State &state)
{
    const std::string &path = files().adpcm;
    for (auto _ : state) {
        cfile *file = cf_open_raw_path(path.c_str(), "rb");
        ubyte *data = nullptr;
        int size = 0;
        wave_format_header *hdr = nullptr;
        OggVorbis_File vorbis;
        if (!file || ds_read_sound_file(file, &data, &size, &hdr, &vorbis) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        ubyte *out = nullptr;
        int produced = 0;
        int consumed = 0;
        adpcm_decode_sound(hdr, data, size, &out, &produced, &consumed, 16);
        benchmark::DoNotOptimize(out);
        // The decoded samples, the file data and the header are separate allocations, released on
        // each pass so that memory does not grow with the iteration count.
        mem_free(out);
        mem_free(data);
        mem_free(hdr);
        cf_close(file);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fs::file_size(path));
}
BENCHMARK(BM_SoundDecodeAdpcm)->Unit(benchmark::kMillisecond);

void BM_SoundRawReadVorbis(benchmark::State &state)
{
    raw_read(state, files().vorbis);
}
BENCHMARK(BM_SoundRawReadVorbis)->Unit(benchmark::kMillisecond);

void BM_SoundDecodeVorbis(benchmark::State &state)
{
    const std::string &path = files().vorbis;
    for (auto _ : state) {
        cfile *file = cf_open_raw_path(path.c_str(), "rb");
        ubyte *data = nullptr;
        int size = 0;
        wave_format_header *hdr = nullptr;
        OggVorbis_File vorbis;
        if (!file || ds_read_sound_file(file, &data, &size, &hdr, &vorbis) != 0) {
            state.SkipWithError("read failed");
            break;
        }
        // Here size gives the room for decoded output, while the compressed data is pulled through
        // the vorbis handle during the decode.
        std::vector<ubyte> out((size_t)size);
        benchmark::DoNotOptimize(sound_vorbis_decode(&vorbis, out.data(), size, 2));
        // The decoder state is released while the file it was opened on is still open.
        ov_clear(&vorbis);
        mem_free(hdr);
        cf_close(file);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)fs::file_size(path));
}
BENCHMARK(BM_SoundDecodeVorbis)->Unit(benchmark::kMillisecond);

}  // namespace
