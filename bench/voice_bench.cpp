// The voice codec against a plain copy of the same bytes, measured in the
// same run: a minute of speech-like sound at 11025 Hz, 8-bit mono (sox: a
// buzzing glide with noise), coded and decoded in blocks of 0.2 s at quality
// 8. Each reports the sample bytes per second; the ratio to the copy is what
// matters.

#include "sound/voicecodec.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures the voice codec block by block against memcpy over the same samples. The first call to
// minute() generates the sound and compresses it once, keeping each block's stream and gain for
// the decode benchmark. The encoder and decoder work in buffers lent by the caller through their
// init calls, so each user sets them up before its loop and detaches them afterwards. All three
// rates count uncompressed sample bytes.
const int BLOCK = 2205;

// Entry i of streams and of gains belongs to the block of samples that starts at i * BLOCK; the
// decode loop relies on this pairing.
struct VoiceMinute {
    std::vector<ubyte> samples;
    std::vector<std::vector<ubyte>> streams;
    std::vector<double> gains;

    VoiceMinute()
    {
        FILE *p = popen("sox -D -R -n -r 11025 -c 1 -b 8 -e unsigned-integer -t raw - "
                        "synth 60 sawtooth 100:300 pinknoise mix lowpass 2500 tremolo 3 70 vol 0.8 2>/dev/null",
                        "r");
        if (!p) {
            abort();
        }
        ubyte buf[4096];
        size_t got;
        while ((got = fread(buf, 1, sizeof(buf), p)) > 0) {
            samples.insert(samples.end(), buf, buf + got);
        }
        // One byte per sample makes 11025 * 50 bytes equal to 50 seconds, so a failed or badly
        // truncated generation stops here.
        if (pclose(p) != 0 || samples.size() < 11025 * 50) {
            fprintf(stderr, "sox is needed\n");
            abort();
        }
        std::vector<ubyte> a(BLOCK);
        std::vector<ubyte> b(BLOCK);
        voice_codec_init(0, 8, a.data(), b.data());
        for (size_t at = 0; at < samples.size(); at += BLOCK) {
            // The last block may be shorter than BLOCK. A full minute is 661500 samples, exactly
            // 300 blocks, but other lengths work too.
            const int count = (int)std::min((size_t)BLOCK, samples.size() - at);
            std::vector<ubyte> stream(BLOCK);
            // A fresh state per block keeps the blocks independent of each other; the gain left in
            // it has to be saved, because decoding needs it.
            voice_codec_state state = {0, 0.0};
            stream.resize((size_t)voice_compress(samples.data() + at, stream.data(), count, BLOCK, &state));
            streams.push_back(stream);
            gains.push_back(state.gain);
        }
        voice_encoder_release();
    }
};

VoiceMinute &minute()
{
    static VoiceMinute m;
    return m;
}

void BM_VoiceCopy(benchmark::State &state)
{
    const auto &src = minute().samples;
    std::vector<ubyte> dst(src.size());
    for (auto _ : state) {
        for (size_t at = 0; at < src.size(); at += BLOCK) {
            memcpy(dst.data() + at, src.data() + at, std::min((size_t)BLOCK, src.size() - at));
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)src.size());
}
BENCHMARK(BM_VoiceCopy)->Unit(benchmark::kMillisecond);

void BM_VoiceEncode(benchmark::State &state)
{
    // This must come before voice_codec_init below: on first use minute() runs its own init and
    // release of the encoder, which would undo a set-up made earlier.
    const auto &src = minute().samples;
    std::vector<ubyte> a(BLOCK);
    std::vector<ubyte> b(BLOCK);
    std::vector<ubyte> stream(BLOCK);
    voice_codec_init(0, 8, a.data(), b.data());
    for (auto _ : state) {
        for (size_t at = 0; at < src.size(); at += BLOCK) {
            const int count = (int)std::min((size_t)BLOCK, src.size() - at);
            voice_codec_state cs = {0, 0.0};
            benchmark::DoNotOptimize(voice_compress(src.data() + at, stream.data(), count, BLOCK, &cs));
        }
    }
    voice_encoder_release();
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)src.size());
}
BENCHMARK(BM_VoiceEncode)->Unit(benchmark::kMillisecond);

void BM_VoiceDecode(benchmark::State &state)
{
    const VoiceMinute &m = minute();
    std::vector<ubyte> work(VOICE_DECODE_WORK_SIZE);
    std::vector<ubyte> out(BLOCK);
    voice_decoder_init(work.data());
    for (auto _ : state) {
        size_t at = 0;
        // The offset advances together with the stream index, so count matches the length the
        // block had when it was encoded.
        for (size_t i = 0; i < m.streams.size(); i++, at += BLOCK) {
            const int count = (int)std::min((size_t)BLOCK, m.samples.size() - at);
            voice_codec_state cs = {0, m.gains[i]};
            voice_decode(&cs, m.streams[i].data(), (int)m.streams[i].size(), out.data(), count);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // Detaches the decoder from work before that vector is destroyed at the end of the function.
    voice_decoder_init(nullptr);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)m.samples.size());
}
BENCHMARK(BM_VoiceDecode)->Unit(benchmark::kMillisecond);

}  // namespace
