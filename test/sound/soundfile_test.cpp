// Sound file readers: RIFF WAVE (PCM and Microsoft ADPCM), Ogg Vorbis, the
// ADPCM decoder and the file-window callbacks.

#include "sound/acm.h"
#include "sound/soundfile.h"
#include "sound/soundfile_internal.h"
#include "sound_fixture.h"
#include "osapi/osutil.h"

#include <SDL/SDL.h>

using namespace sndtest;

namespace {

class SoundFile : public ::testing::Test {
protected:
    std::string path(const std::string &name) const { return dir_.file(name); }
    std::string write(const std::string &name, const std::string &bytes)
    {
        testutil::write_file(path(name), bytes);
        return path(name);
    }
    testutil::TempDir dir_;
};

// Whole-sound ADPCM decoding of a file read by ds_read_sound_file.
std::vector<int16_t> decode_adpcm_file(const read_result &r, int *consumed = nullptr)
{
    wave_format_header *hdr = wave_format_header_alloc(r.header.extra_size);
    ubyte *extra = hdr->extra;
    *hdr = r.header;
    hdr->extra = extra;
    memcpy(hdr->extra, r.extra.data(), r.extra.size());
    ubyte *out = nullptr;
    int produced = 0;
    int used = 0;
    EXPECT_EQ(adpcm_decode_sound(hdr, r.data.data(), r.size, &out, &produced, &used, 16), 0);
    std::vector<int16_t> samples((size_t)produced / 2);
    if (out && !samples.empty()) {
        memcpy(samples.data(), out, samples.size() * 2);
    }
    if (consumed) {
        *consumed = used;
    }
    mem_free(out);
    mem_free(hdr);
    return samples;
}

TEST_F(SoundFile, PcmFilesFromSoxAreReadWithTheirFormat)
{
    struct Case {
        int rate, channels, bits;
    } cases[] = {{11025, 1, 8}, {22050, 2, 8}, {22050, 1, 16}, {44100, 2, 16}, {8000, 1, 16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bits << " bits");
        const std::string file = path("pcm.wav");
        sox_tone(file, c.rate, c.channels, c.bits, 0.25);
        read_result r = read_sound(file);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.header.format_tag, WAVE_FORMAT_PCM);
        EXPECT_EQ(r.header.channels, c.channels);
        EXPECT_EQ(r.header.samples_per_sec, (uint)c.rate);
        EXPECT_EQ(r.header.bits_per_sample, c.bits);
        EXPECT_EQ(r.header.block_align, c.channels * c.bits / 8);
        EXPECT_EQ(r.size, (int)(c.rate / 4) * c.channels * c.bits / 8);
        // The data is the file's sample bytes, which end the file.
        const std::string bytes = testutil::read_file(file);
        EXPECT_EQ(std::string(r.data.begin(), r.data.end()), bytes.substr(bytes.size() - (size_t)r.size));
    }
}

TEST_F(SoundFile, ChunkOrderOddChunksAndMissingChunks)
{
    const std::string fmt = chunk("fmt ", pcm_format(1, 8000, 16));
    const std::string samples("\x01\x02\x03\x04", 4);
    const std::string data = chunk("data", samples);

    read_result r = read_sound(write("data_first.wav", riff(data + chunk("LIST", "abcd") + fmt)));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), samples);
    EXPECT_EQ(r.header.samples_per_sec, 8000u);

    // An odd chunk: the next one starts right after its declared size.
    r = read_sound(write("odd.wav", riff(fmt + chunk("junk", "xyz") + data)));
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(std::string(r.data.begin(), r.data.end()), samples);

    // A pad byte after the odd chunk is read as the start of the next id.
    EXPECT_EQ(read_sound(write("padded.wav", riff(fmt + chunk("junk", "xyz") + std::string(1, '\0') + data))).rc, -1);

    EXPECT_EQ(read_sound(write("nodata.wav", riff(fmt + chunk("LIST", "abcd")))).rc, -1);
    EXPECT_EQ(read_sound(write("nofmt.wav", riff(data))).rc, -1);
    EXPECT_EQ(read_sound(write("empty.wav", "")).rc, -1);
}

TEST_F(SoundFile, TruncationAtEveryFieldIsRefused)
{
    // Cut with head -c at every byte count short of the whole file.
    const std::string whole = path("whole.wav");
    sox_tone(whole, 8000, 1, 16, 0.01);
    const std::string bytes = testutil::read_file(whole);
    ASSERT_EQ(read_sound(whole).rc, 0);
    for (size_t n = 0; n < bytes.size(); n++) {
        const std::string cut = path("cut.wav");
        auto r = testutil::run_program("/bin/sh", {"-c", "head -c " + std::to_string(n) + " '" + whole + "' > '" + cut + "'"});
        ASSERT_EQ(r.exit_status, 0);
        EXPECT_EQ(read_sound(cut).rc, -1) << "cut at " << n;
    }
}

TEST_F(SoundFile, ChunkSizesFromTheFileAreChecked)
{
    const std::string fmt = chunk("fmt ", pcm_format(1, 8000, 16));
    const std::string samples(16, 'a');
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        // A data chunk larger than the file, up to the largest unsigned size.
        {"data beyond the end", riff(fmt + chunk("data", samples, 17))},
        {"huge data", riff(fmt + chunk("data", samples, 0xffffffffu))},
        {"negative data", riff(fmt + chunk("data", samples, 0x80000000u))},
        // A skipped chunk whose size runs past the end (read unsigned, so the
        // walk cannot go backwards).
        {"huge skipped chunk", riff(fmt + chunk("junk", "ab", 0xfffffff0u) + chunk("data", samples))},
        {"negative skipped chunk", riff(fmt + chunk("junk", "ab", 0xfffffff8u) + chunk("data", samples))},
        // Extra format bytes beyond the chunk.
        {"format extra beyond its chunk",
         riff(chunk("fmt ", adpcm_format(1, 8000, 64, 116).substr(0, 18)) + chunk("data", samples))},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(read_sound(write("bad.wav", c.bytes)).rc, -1) << c.name;
    }
}

TEST_F(SoundFile, AdpcmFromSoxAndFfmpegDecodesLikeFfmpeg)
{
    struct Case {
        const char *tool;
        int rate, channels;
        std::vector<std::string> synth;
    } cases[] = {
        {"sox", 22050, 1, {"sine", "440"}},
        {"sox", 11025, 2, {"sine", "300:2000"}},
        {"ffmpeg", 22050, 1, {}},
        {"ffmpeg", 44100, 2, {}},
        {"sox", 8000, 1, {"pinknoise"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tool << " " << c.rate << " Hz " << c.channels << " ch");
        const std::string file = path("adpcm.wav");
        if (std::string(c.tool) == "sox") {
            std::vector<std::string> synth = c.synth;
            synth.insert(synth.end(), {"fade", "0.05", "0.7", "0.1"});
            sox_tone(file, c.rate, c.channels, 16, 0.7, synth, "ms-adpcm");
        } else {
            const std::string source = path("source.wav");
            sox_tone(source, c.rate, c.channels, 16, 0.7, {"sine", "520", "sine", "700"});
            run_tool("ffmpeg", {"-v", "error", "-y", "-i", source, "-c:a", "adpcm_ms", "-bitexact", "-map_metadata",
                                "-1", file});
        }
        read_result r = read_sound(file);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.header.format_tag, WAVE_FORMAT_ADPCM);
        EXPECT_EQ(r.header.bits_per_sample, 4);
        int consumed = 0;
        const std::vector<int16_t> ours = decode_adpcm_file(r, &consumed);
        EXPECT_EQ(consumed, r.size);
        // ffmpeg decodes the same blocks with the same rules; on ordinary
        // signals (no step size above 16 bits) every sample agrees.
        const std::vector<int16_t> theirs = ffmpeg_decode(file);
        ASSERT_EQ(ours.size(), theirs.size());
        EXPECT_TRUE(ours == theirs);
    }
}

// A hand-built ADPCM block: predictor, delta, sample 1 and 2 per channel, then
// the nibbles.
std::string adpcm_block(int channels, int predictor, int delta, int s1, int s2, const std::string &nibbles)
{
    std::string b;
    for (int c = 0; c < channels; c++) {
        b += (char)predictor;
    }
    for (int c = 0; c < channels; c++) {
        put_u16(b, (uint32_t)(delta & 0xffff));
    }
    for (int c = 0; c < channels; c++) {
        put_u16(b, (uint32_t)(s1 & 0xffff));
    }
    for (int c = 0; c < channels; c++) {
        put_u16(b, (uint32_t)(s2 & 0xffff));
    }
    return b + nibbles;
}

struct adpcm_run {
    int rc;
    int produced;
    int consumed;
    std::vector<int16_t> samples;
};

// A header from the bytes of a "fmt " chunk body (caller frees it).
wave_format_header *header_from_format(const std::string &format)
{
    wave_format_header *hdr = wave_format_header_alloc((int)format.size() - 18);
    const ubyte *f = (const ubyte *)format.data();
    hdr->format_tag = (ushort)(f[0] | f[1] << 8);
    hdr->channels = (ushort)(f[2] | f[3] << 8);
    hdr->samples_per_sec = (uint)(f[4] | f[5] << 8 | f[6] << 16);
    hdr->block_align = (ushort)(f[12] | f[13] << 8);
    hdr->bits_per_sample = (ushort)(f[14] | f[15] << 8);
    memcpy(hdr->extra, f + 18, format.size() - 18);
    return hdr;
}

adpcm_run decode_blocks(const std::string &format, const std::string &data)
{
    wave_format_header *hdr = header_from_format(format);
    adpcm_run run = {};
    ubyte *out = nullptr;
    run.rc = adpcm_decode_sound(hdr, (const ubyte *)data.data(), (int)data.size(), &out, &run.produced,
                                &run.consumed, 16);
    if (out && run.produced > 0) {
        run.samples.resize((size_t)run.produced / 2);
        memcpy(run.samples.data(), out, run.samples.size() * 2);
    }
    mem_free(out);
    mem_free(hdr);
    return run;
}

TEST_F(SoundFile, AdpcmBlockSizesAndPartialBlocks)
{
    // Mono 1024-byte blocks of 2036 samples; stereo 1024-byte blocks of 1012.
    adpcm_run mono = decode_blocks(adpcm_format(1, 22050, 1024, 2036),
                                   adpcm_block(1, 0, 16, 0, 0, std::string(1024 - 7, '\0')));
    EXPECT_EQ(mono.rc, 0);
    EXPECT_EQ(mono.produced, 4072);
    EXPECT_EQ(mono.consumed, 1024);
    adpcm_run stereo = decode_blocks(adpcm_format(2, 22050, 1024, 1012),
                                     adpcm_block(2, 0, 16, 0, 0, std::string(1024 - 14, '\0')));
    EXPECT_EQ(stereo.produced, 4048);

    // Three and a half blocks: three decoded, the half block counted as read.
    std::string blocks;
    for (int i = 0; i < 3; i++) {
        blocks += adpcm_block(1, 0, 16, 100 * i, 0, std::string(57, '\x11'));
    }
    blocks += std::string(32, '\x22');
    adpcm_run partial = decode_blocks(adpcm_format(1, 8000, 64, 116), blocks);
    EXPECT_EQ(partial.produced, 3 * 116 * 2);
    EXPECT_EQ(partial.consumed, (int)blocks.size());
}

TEST_F(SoundFile, AdpcmClampsAndRefusals)
{
    // Sample 1 and 2 at the top with coefficients (512, -256): the prediction
    // 2 x 32767 - 32767 plus 7 steps goes past the top and stays at 32767;
    // the step size of a 0 nibble (230/256 of 16) is raised back to 16.
    adpcm_run top = decode_blocks(adpcm_format(1, 8000, 8, 4), adpcm_block(1, 1, 16, 32767, 32767, "\x70"));
    ASSERT_EQ(top.samples.size(), 4u);
    EXPECT_EQ(top.samples[0], 32767);
    EXPECT_EQ(top.samples[1], 32767);
    EXPECT_EQ(top.samples[2], 32767);
    EXPECT_EQ(top.samples[3], 32767);
    adpcm_run small = decode_blocks(adpcm_format(1, 8000, 8, 4), adpcm_block(1, 0, 16, 0, 0, "\x01"));
    ASSERT_EQ(small.samples.size(), 4u);
    // Nibble 0 then nibble 1: the second step still uses delta 16.
    EXPECT_EQ(small.samples[2], 0);
    EXPECT_EQ(small.samples[3], 16);

    // A predictor index at the coefficient count stops the decoding there.
    adpcm_run bad_predictor = decode_blocks(adpcm_format(1, 8000, 8, 4), adpcm_block(1, 7, 16, 0, 0, "\x11"));
    EXPECT_EQ(bad_predictor.produced, 0);
    EXPECT_EQ(decode_blocks(adpcm_format(1, 8000, 8, 4, 0), adpcm_block(1, 0, 16, 0, 0, "\x11")).produced, 0);

    // Channel counts other than 1 and 2, and bit widths other than 4.
    EXPECT_EQ(decode_blocks(adpcm_format(0, 8000, 9, 4), std::string(8, '\0')).rc, -1);
    EXPECT_EQ(decode_blocks(adpcm_format(3, 8000, 30, 4), std::string(30, '\0')).rc, -1);
    std::string eight_bits = adpcm_format(1, 8000, 8, 4);
    eight_bits[14] = 8;
    EXPECT_EQ(decode_blocks(eight_bits, std::string(8, '\0')).rc, -1);
    // More samples per block than the block holds, or a block shorter than
    // its head: refused, so the whole and the streamed decoding cannot part.
    EXPECT_EQ(decode_blocks(adpcm_format(1, 8000, 8, 5), adpcm_block(1, 0, 16, 0, 0, "\x11")).rc, -1);
    EXPECT_EQ(decode_blocks(adpcm_format(2, 8000, 16, 5), std::string(16, '\0')).rc, -1);
    EXPECT_EQ(decode_blocks(adpcm_format(1, 8000, 6, 2), std::string(6, '\0')).rc, -1);
    EXPECT_EQ(decode_blocks(adpcm_format(2, 8000, 16, 4), std::string(16, '\0')).rc, 0);
    // A coefficient count larger than the extra bytes hold.
    std::string short_extra = adpcm_format(1, 8000, 8, 4);
    short_extra[20] = 50;
    EXPECT_EQ(decode_blocks(short_extra, std::string(8, '\0')).rc, -1);
}

TEST_F(SoundFile, AdpcmStreamStopsAtAMalformedBlockLikeTheWholeDecoding)
{
    // Good block, block with a predictor index past the table, good block.
    const std::string format = adpcm_format(1, 8000, 64, 116);
    const std::string good = adpcm_block(1, 0, 16, 100, 0, std::string(57, '\x11'));
    const std::string bad = adpcm_block(1, 7, 16, 0, 0, std::string(57, '\x11'));
    const std::string data = good + bad + good;
    adpcm_run whole = decode_blocks(format, data);
    EXPECT_EQ(whole.produced, 116 * 2);
    EXPECT_EQ(whole.consumed, 128);

    // Fed one block per call, the stream gives the same samples, then takes
    // and drops the rest so its reader reaches the end.
    wave_format_header *hdr = header_from_format(format);
    adpcm_stream *stream = nullptr;
    ASSERT_EQ(adpcm_stream_open(hdr, &stream, 16), 0);
    ubyte out[4096];
    int total = 0;
    int consumed_total = 0;
    for (int block = 0; block < 3; block++) {
        int produced = 0;
        int consumed = 0;
        adpcm_stream_decode(stream, (const ubyte *)data.data() + 64 * block, 64, out + total,
                            (int)sizeof(out) - total, &produced, &consumed);
        total += produced;
        consumed_total += consumed;
    }
    EXPECT_EQ(total, whole.produced);
    EXPECT_EQ(consumed_total, 192);
    EXPECT_EQ(0, memcmp(out, whole.samples.data(), (size_t)total));
    adpcm_stream_free(stream);
    mem_free(hdr);
}

TEST_F(SoundFile, AdpcmStreamKeepsItsPlaceInsideABlock)
{
    const std::string file = path("stream.wav");
    sox_tone(file, 22050, 2, 16, 0.5, {"sine", "440", "fade", "0.1", "0.5", "0.1"}, "ms-adpcm");
    read_result r = read_sound(file);
    ASSERT_EQ(r.rc, 0);
    const std::vector<int16_t> whole = decode_adpcm_file(r);

    wave_format_header *hdr = wave_format_header_alloc(r.header.extra_size);
    ubyte *extra = hdr->extra;
    *hdr = r.header;
    hdr->extra = extra;
    memcpy(hdr->extra, r.extra.data(), r.extra.size());
    adpcm_stream *stream = nullptr;
    ASSERT_EQ(adpcm_stream_open(hdr, &stream, 16), 0);
    EXPECT_TRUE(adpcm_is_initialized());
    EXPECT_EQ(adpcm_stream_source_bytes(stream, 4000), 1000);

    // Output capacities that are not whole frames and split blocks; input
    // given in pieces that start no block, given back when unconsumed.
    std::vector<int16_t> pieces;
    size_t offset = 0;
    std::vector<ubyte> pending;
    const int capacities[] = {1001, 7, 4096, 333};
    ubyte out[4096];
    for (int step = 0; step < 10000; step++) {
        const size_t take = std::min<size_t>(700, r.data.size() - offset);
        pending.insert(pending.end(), r.data.begin() + (long)offset, r.data.begin() + (long)(offset + take));
        offset += take;
        int produced = 0;
        int consumed = 0;
        const int capacity = capacities[step % 4];
        ASSERT_EQ(adpcm_stream_decode(stream, pending.data(), (int)pending.size(), out, capacity, &produced,
                                      &consumed),
                  0);
        ASSERT_EQ(produced % 4, 0);
        ASSERT_LE(produced, capacity);
        pieces.insert(pieces.end(), (int16_t *)out, (int16_t *)(out + produced));
        pending.erase(pending.begin(), pending.begin() + consumed);
        if (offset == r.data.size() && produced == 0) {
            break;
        }
    }
    adpcm_stream_free(stream);
    mem_free(hdr);
    ASSERT_EQ(pieces.size(), whole.size());
    for (size_t i = 0; i < whole.size(); i++) {
        ASSERT_EQ(pieces[i], whole[i]) << "sample " << i;
    }
}

TEST_F(SoundFile, VorbisHeaderSizeAndDecodingMatchTheDecoder)
{
    struct Case {
        int rate, channels;
    } cases[] = {{22050, 1}, {44100, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz " << c.channels << " ch");
        const std::string source = path("source.wav");
        sox_tone(source, c.rate, c.channels, 16, 0.6, {"sine", "440:880"});
        const std::string file = path("tone.ogg");
        run_tool("oggenc", {"-Q", "-o", file, source});
        read_result r = read_sound(file);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.header.format_tag, WAVE_FORMAT_VORBIS);
        EXPECT_EQ(r.header.channels, c.channels);
        EXPECT_EQ(r.header.samples_per_sec, (uint)c.rate);
        EXPECT_EQ(r.header.bits_per_sample, 16);
        EXPECT_EQ(r.header.block_align, c.channels * 2);
        EXPECT_EQ(r.header.avg_bytes_per_sec, (uint)(c.rate * c.channels * 2));
        EXPECT_EQ(r.header.extra_size, 0);
        EXPECT_EQ(r.size, c.rate * 6 / 10 * c.channels * 2);

        // Our decoding against ffmpeg's own Vorbis decoder, whose output stops
        // a little before the end: compared over its length.
        cfile *f = cf_open_raw_path(file.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        OggVorbis_File vorbis;
        ASSERT_EQ(ov_open_callbacks(f, &vorbis, nullptr, 0, Sound_file_callbacks), 0);
        std::vector<int16_t> ours((size_t)r.size / 2);
        const int decoded = sound_vorbis_decode(&vorbis, (ubyte *)ours.data(), r.size, 2);
        ov_clear(&vorbis);
        cf_close(f);
        EXPECT_EQ(decoded, r.size);
        const std::vector<int16_t> theirs = ffmpeg_decode(file);
        ASSERT_LE(theirs.size(), ours.size());
        ASSERT_GT(theirs.size(), ours.size() * 9 / 10);
        int worst = 0;
        for (size_t i = 0; i < theirs.size(); i++) {
            worst = std::max(worst, abs(ours[i] - theirs[i]));
        }
        EXPECT_LE(worst, 2);
    }
}

TEST_F(SoundFile, ChainedVorbisIsRefused)
{
    const std::string a = path("a.wav");
    const std::string b = path("b.wav");
    sox_tone(a, 22050, 1, 16, 0.2);
    sox_tone(b, 22050, 1, 16, 0.2, {"sine", "660"});
    run_tool("oggenc", {"-Q", "-s", "11", "-o", path("a.ogg"), a});
    run_tool("oggenc", {"-Q", "-s", "22", "-o", path("b.ogg"), b});
    ASSERT_EQ(read_sound(path("a.ogg")).rc, 0);
    const std::string chained = testutil::read_file(path("a.ogg")) + testutil::read_file(path("b.ogg"));
    EXPECT_EQ(read_sound(write("chained.ogg", chained)).rc, -1);
}

TEST_F(SoundFile, WindowSeekRules)
{
    // A 100-byte file inside a larger stream at offset 40.
    const std::string file = write("pack.bin", std::string(40, 'x') + std::string(100, 'y') + std::string(60, 'z'));
    SDL_RWops *rw = rwops_open(file.c_str(), nullptr, RWOPS_READ);
    ASSERT_NE(rw, nullptr);
    sound_file_window win = {rw, 40, 100};
    struct Case {
        ogg_int64_t offset;
        int whence;
        int result;  // window position, or -1
    } cases[] = {
        // Failed seeks leave the position where it was.
        {0, SEEK_SET, 0},    {100, SEEK_SET, 100}, {101, SEEK_SET, -1}, {-1, SEEK_SET, -1},
        {-100, SEEK_CUR, 0}, {30, SEEK_CUR, 30},   {-31, SEEK_CUR, -1}, {71, SEEK_CUR, -1},
        {0, SEEK_END, 100},  {-100, SEEK_END, 0},  {1, SEEK_END, -1},   {-101, SEEK_END, -1},
        {0, 7, -1},
    };
    for (const Case &c : cases) {
        const long before = stream_window_tell_cb(&win);
        const int got = stream_window_seek_cb(&win, c.offset, c.whence);
        EXPECT_EQ(got, c.result) << c.offset << " from " << c.whence << " at " << before;
        if (got >= 0) {
            EXPECT_EQ(stream_window_tell_cb(&win), got);
        }
    }
    ASSERT_EQ(stream_window_seek_cb(&win, 98, SEEK_SET), 98);
    char buf[4] = {};
    EXPECT_EQ(stream_window_read_cb(buf, 1, 2, &win), 2u);
    EXPECT_EQ(std::string(buf, 2), "yy");
    EXPECT_EQ(stream_window_close_cb(&win), 0);
    rwops_close(rw);
}

TEST_F(SoundFile, GameFileCallbacksReadAPackedFileLikeALooseOne)
{
    const std::string source = path("source.wav");
    sox_tone(source, 22050, 1, 16, 0.3);
    run_tool("oggenc", {"-Q", "-o", path("tone.ogg"), source});
    cfile *file = cf_open_raw_path(path("tone.ogg").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    OggVorbis_File vorbis;
    sound_callbacks_init();
    ASSERT_EQ(ov_open_callbacks(file, &vorbis, nullptr, 0, Sound_file_callbacks), 0);
    EXPECT_EQ(ov_pcm_total(&vorbis, -1), 22050 * 3 / 10);
    EXPECT_EQ(ov_raw_seek(&vorbis, 0), 0);
    ov_clear(&vorbis);
    // Close belongs to the owner: the file is still open.
    EXPECT_EQ(cf_seek(file, 0, CF_SEEK_SET), 0);
    EXPECT_EQ(sound_file_tell_cb(file), 0);
    cf_close(file);
}

}  // namespace
