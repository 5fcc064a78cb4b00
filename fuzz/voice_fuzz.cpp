// Voice blocks from other players: voice_decode on any bytes, twice in a row
// (the table row carries over), with any gain and any output count; then,
// when asked, the same bytes coded as samples and decoded back.
//
// Input: the output count (16-bit little-endian, as peers send it), a mode
// byte (bit 0: an 8-byte double gain follows, else the gain is bits 4-7 / 4;
// bit 1: also code the stream bytes as samples at quality (bits 4-7) % 10 +
// 1), then the stream.
//
// What must hold: no read outside the stream or the decoder's work buffer,
// no write outside the output (each buffer is exactly its size, so the
// sanitizers see any step past it); a refused block leaves the output as it
// was; the encoder writes no more than its stream buffer holds.
#include "fuzz_util.h"

#include "sound/voicecodec.h"
#include "sound/voicecodec_internal.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int count = in.u16();
    const int mode = in.byte();
    double gain = (mode >> 4) / 4.0;
    if (mode & 1) {
        const std::string raw = in.take(8);
        uint64_t bits = 0;
        for (size_t i = 0; i < raw.size(); i++) {
            bits |= (uint64_t)(uint8_t)raw[i] << (8 * i);
        }
        memcpy(&gain, &bits, sizeof(gain));
    }
    const std::string bytes = in.rest();
    // Exactly sized copies, so that a read past the end is seen.
    std::vector<ubyte> stream(bytes.begin(), bytes.end());
    std::vector<ubyte> work(VOICE_DECODE_WORK_SIZE);
    voice_decoder_init(work.data());
    voice_codec_state state = {0, gain};

    for (int block = 0; block < 2; block++) {
        std::vector<ubyte> out((size_t)count, 0x5A);
        const int rc = voice_decode(&state, stream.empty() ? nullptr : stream.data(), (int)stream.size(),
                                    out.empty() ? nullptr : out.data(), count);
        if (rc != 0) {
            for (ubyte b : out) {
                fuzz_check(b == 0x5A, "a refused block changed the output");
            }
            fuzz_check(!std::isfinite(gain) || stream.empty() || count < 1, "a block was refused without cause");
        }
        fuzz_check(Voice_row >= 0 && Voice_row < 8, "the table row left its table");
    }

    if ((mode & 2) && stream.size() >= 2) {
        const int quality = (mode >> 4) % 10 + 1;
        std::vector<ubyte> a(stream.size());
        std::vector<ubyte> b(stream.size());
        voice_codec_init(0, quality, a.data(), b.data());
        const size_t limit = stream.size() / 2 + 1;
        std::vector<ubyte> coded(limit);
        voice_codec_state coded_state = {0, 0.0};
        const int written = voice_compress(stream.data(), coded.data(), (int)stream.size(), (int)limit, &coded_state);
        fuzz_check(written >= 1 && (size_t)written <= limit, "the encoder wrote outside its stream");
        fuzz_check(std::isfinite(coded_state.gain) && coded_state.gain > 0.0, "the encoder gave a bad gain");
        std::vector<ubyte> out(stream.size());
        coded.resize((size_t)written);
        fuzz_check(voice_decode(&coded_state, coded.data(), written, out.data(), (int)out.size()) == 0,
                   "an encoded block was refused");
        voice_encoder_release();
    }
    voice_decoder_init(nullptr);
    return 0;
}
