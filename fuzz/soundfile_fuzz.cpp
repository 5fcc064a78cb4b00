// Sound files: ds_read_sound_file on RIFF WAVE (PCM, Microsoft ADPCM) and Ogg
// Vorbis, then the decoders behind it: adpcm_decode_sound on the whole data,
// an ADPCM stream fed in pieces, and the Ogg Vorbis decoding into a buffer.
//
// Input: one mode byte (bits 0-2: ADPCM stream input piece size 1 << (n + 4);
// bits 3-5: stream output capacity (n * 997 + 1) bytes), then the file.
//
// What must hold: no read or write outside the file data, the header's extra
// bytes or the output buffers (the sanitizers watch them); a decoder never
// produces more than its output holds nor consumes more than it was given;
// output is whole 16-bit frames; the stream and whole-sound decodings agree.
#include "fuzz_util.h"

#include "cfile/cfile.h"
#include "sound/acm.h"
#include "sound/soundfile.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decoding a sound longer than this proves nothing more: the rest is skipped.
const int FUZZ_MAX_DECODE = 1 << 20;

void decode_adpcm(const wave_format_header *hdr, const ubyte *data, int size, int mode)
{
    ubyte *whole = nullptr;
    int produced = 0;
    int consumed = 0;
    if (size > FUZZ_MAX_DECODE / 8) {
        size = FUZZ_MAX_DECODE / 8;
    }
    if (adpcm_decode_sound(hdr, data, size, &whole, &produced, &consumed, 16) != 0) {
        fuzz_check(whole == nullptr, "a refused sound left an output buffer");
        return;
    }
    fuzz_check(produced >= 0 && produced <= size * 8, "whole decoding produced more than its buffer holds");
    fuzz_check(consumed >= 0 && consumed <= size, "whole decoding consumed more than it was given");
    fuzz_check(produced % (2 * hdr->channels) == 0, "whole decoding produced a partial frame");

    adpcm_stream *stream = nullptr;
    fuzz_check(adpcm_stream_open(hdr, &stream, 16) == 0, "a header the whole decoder takes was refused for a stream");
    const int piece = 1 << ((mode & 7) + 4);
    const int capacity = ((mode >> 3) & 7) * 997 + 1;
    std::vector<ubyte> out((size_t)capacity);
    std::vector<ubyte> pending;
    int offset = 0;
    int total = 0;
    for (int step = 0; step < 100000; step++) {
        const int take = std::min(piece, size - offset);
        pending.insert(pending.end(), data + offset, data + offset + take);
        offset += take;
        int got = 0;
        int used = 0;
        adpcm_stream_decode(stream, pending.data(), (int)pending.size(), out.data(), capacity, &got, &used);
        fuzz_check(got >= 0 && got <= capacity, "a stream decoding produced more than its output holds");
        fuzz_check(used >= 0 && used <= (int)pending.size(), "a stream decoding consumed more than it was given");
        fuzz_check(total + got <= produced, "the stream produced more than the whole decoding");
        fuzz_check(got == 0 || memcmp(out.data(), whole + total, (size_t)got) == 0,
                   "the stream and the whole decoding differ");
        total += got;
        pending.erase(pending.begin(), pending.begin() + used);
        if (offset == size && got == 0) {
            break;
        }
    }
    adpcm_stream_free(stream);
    mem_free(whole);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    sound_callbacks_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string bytes = in.rest();
    const std::string path = fuzz_temp_dir() + "/sound.bin";
    fuzz_write_file(path, bytes.data(), bytes.size());

    cfile *file = cf_open_raw_path(path.c_str(), "rb");
    fuzz_check(file != nullptr, "the input file cannot be opened");
    ubyte *samples = nullptr;
    int samples_size = 0;
    wave_format_header *hdr = nullptr;
    OggVorbis_File vorbis;
    if (ds_read_sound_file(file, &samples, &samples_size, &hdr, &vorbis) == 0) {
        fuzz_check(hdr != nullptr, "a read sound has no header");
        if (hdr->format_tag == WAVE_FORMAT_VORBIS) {
            fuzz_check(samples == nullptr, "an Ogg Vorbis read returned data");
            const int wanted = std::min(samples_size, FUZZ_MAX_DECODE);
            std::vector<ubyte> out((size_t)wanted + 1);
            const int got = sound_vorbis_decode(&vorbis, out.data(), wanted, 2);
            fuzz_check(got <= wanted, "Ogg Vorbis decoding went past its buffer");
            ov_clear(&vorbis);
        } else {
            fuzz_check(samples_size >= 0 && samples_size <= (int)bytes.size(), "the data is larger than the file");
            if (hdr->format_tag == WAVE_FORMAT_ADPCM) {
                decode_adpcm(hdr, samples, samples_size, mode);
            }
        }
    } else {
        fuzz_check(samples == nullptr && hdr == nullptr && samples_size == 0, "a refused read left outputs");
    }
    mem_free(samples);
    mem_free(hdr);
    cf_close(file);
    return 0;
}
