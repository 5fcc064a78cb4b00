// The voice codec's decoder, from streams packed by the test builder, and its
// tables and filter.

#include "sound/voicecodec.h"
#include "sound/voicecodec_internal.h"
#include "support/test_util.h"
#include "support/voice_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using testutil::VoiceStream;

namespace {

// What the decoder's work buffer holds where nothing was decoded.
const int STALE = 85;

std::vector<int> repeat(int value, int count)
{
    return std::vector<int>((size_t)count, value);
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> out;
    for (const auto &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class VoiceDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        voice_codec_init(0, 8, enc_a_.data(), enc_b_.data());
        voice_decoder_init(work_.data());
        saved_row_ = Voice_row;
        Voice_row = 1;
    }

    void TearDown() override
    {
        voice_encoder_release();
        voice_decoder_init(nullptr);
        Voice_row = saved_row_;
    }

    // Decodes into 2n output samples with the work buffer marked stale and
    // returns the half-rate block (after the gain).
    std::vector<int> decode_half(const std::vector<ubyte> &stream, int n, double gain = 0.0)
    {
        std::fill(work_.begin(), work_.end(), (ubyte)STALE);
        out_.assign((size_t)(2 * n), 0);
        voice_codec_state state = {0, gain};
        EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out_.data(), 2 * n), 0);
        return std::vector<int>(work_.begin(), work_.begin() + n);
    }

    // Decodes into count output samples (the work buffer marked stale).
    std::vector<int> decode_out(const std::vector<ubyte> &stream, int count, double gain = 0.0)
    {
        std::fill(work_.begin(), work_.end(), (ubyte)STALE);
        std::vector<ubyte> out((size_t)count, 0);
        voice_codec_state state = {0, gain};
        EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), count), 0);
        return std::vector<int>(out.begin(), out.end());
    }

    std::vector<ubyte> work_ = std::vector<ubyte>(VOICE_DECODE_WORK_SIZE);
    std::vector<ubyte> enc_a_ = std::vector<ubyte>(4096);
    std::vector<ubyte> enc_b_ = std::vector<ubyte>(4096);
    std::vector<ubyte> out_;
    int saved_row_ = 1;
};

struct HalfCase {
    const char *name;
    std::vector<ubyte> stream;
    int n;
    int row_before;
    std::vector<int> expected;
    int row_after;
};

TEST_F(VoiceDecode, EachCodeKindInBothAlignmentsRebuildsTheHalfRateBlock)
{
    const std::vector<HalfCase> cases = {
        // Type 1 (0, +1), bits 101010101: bit 8 - k picks the second step.
        {"step aligned alternating", VoiceStream(100).step(1, 0x155).bytes(), 11, 1,
         {100, 101, 101, 102, 102, 103, 103, 104, 104, 105, STALE}, 1},
        // Type 3 (+1, +3) all second steps, then type 4 (-3, -1) all first
        // steps, half aligned.
        {"step aligned then half aligned", VoiceStream(100).step(3, 0x1FF).step(4, 0).bytes(), 20, 1,
         {100, 103, 106, 109, 112, 115, 118, 121, 124, 127, 124, 121, 118, 115, 112, 109, 106, 103, 100, STALE},
         1},
        // Type 2 (-1, 0) wraps below 0; type 6 (-2, +2) with bits 111110000
        // half aligned wraps above 255; type 5 (-1, +1) with bit 0 only.
        {"steps 2, 6 and 5 wrap modulo 256", VoiceStream(2).step(2, 0).step(6, 0x1F0).step(5, 1).bytes(), 29, 1,
         {2,   1,   0,   255, 254, 253, 252, 251, 250, 249, 251, 253, 255, 1,    3,
          1,   255, 253, 251, 250, 249, 248, 247, 246, 245, 244, 243, 244, STALE},
         1},
        // A step code needs room for 10 samples.
        {"step without room", VoiceStream(100).step(1, 0).bytes(), 10, 1, join({{100}, repeat(STALE, 9)}), 1},
        // Ramps: by -5 (a -2, b -1, m -1, d -1) then by 31 (7, 8, 8, 8); a
        // step to move half way; a half-aligned ramp by -32 whose two
        // ignored low bits are set.
        {"ramps in both alignments",
         VoiceStream(100).ramp2(-5, 31, 1).step(1, 0).ramp(-32, 3).bytes(), 23, 1,
         join({{100, 98, 97, 96, 95, 102, 110, 118, 126}, repeat(126, 9), {118, 110, 102, 94, STALE}}), 1},
        {"ramp by 31 from 100", VoiceStream(100).ramp2(31, 0).bytes(), 9, 1,
         {100, 107, 115, 123, 131, 131, 131, 131, 131}, 1},
        {"ramp without room", VoiceStream(100).ramp2(1, 1).bytes(), 5, 1, {100, STALE, STALE, STALE, STALE}, 1},
        // Runs at the longest lengths.
        {"longest aligned run", VoiceStream(50).run(4095).bytes(), 4096, 1, join({{50}, repeat(128, 4095)}), 1},
        {"longest half-aligned run", VoiceStream(50).step(1, 0).run(255).bytes(), 265, 1,
         join({repeat(50, 10), repeat(128, 255)}), 1},
        {"run without room", VoiceStream(50).run(20).bytes(), 20, 1, join({{50}, repeat(STALE, 19)}), 1},
        // Literals: aligned, half aligned, and one cut by the block's end.
        {"aligned literal", VoiceStream(9).literal({1, 2, 3}).bytes(), 4, 1, {9, 1, 2, 3}, 1},
        {"half-aligned literal", VoiceStream(9).step(2, 0).literal({200, 201}).bytes(), 12, 1,
         {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 200, 201}, 1},
        {"literal longer than the block", VoiceStream(9).literal({1, 2, 3, 4, 5}).bytes(), 3, 1, {9, 1, 2}, 1},
        // Aligned head in row 2 (-36, 36, -5), a five-sample group in row 2
        // (-18, -9, 5, 9, 18), a group changing to row 7 (-96, 96, 12, -12),
        // the terminator, then an aligned step.
        {"aligned table head and groups",
         VoiceStream(100).table_head(2, 0, 7, 3).group5(1, 2, 4, 5, 6).group4(7, 0, 7, 4, 3).end_table().step(1, 0)
             .bytes(),
         23, 1,
         join({{100, 92, 164, 123, 110, 119, 133, 137, 146, 32, 224, 140, 116}, repeat(116, 9), {STALE}}), 7},
        // Half-aligned heads: two samples in the row left from before (3:
        // 24, -24), then one sample changing to row 0 (12).
        {"half-aligned table heads",
         VoiceStream(128).step(1, 0).table_head_two(6, 1).end_table().step(1, 0).table_head_row(0, 7).end_table()
             .bytes(),
         25, 3, join({repeat(128, 10), {152, 104}, repeat(104, 9), {140, STALE, STALE, STALE}}), 0},
        // A group needs room for 6 samples: the second one does not fit.
        {"table group without room",
         VoiceStream(128).table_head(0, 4, 4, 4).group5(4, 4, 4, 4, 4).group5(7, 7, 7, 7, 7).end_table().bytes(),
         14, 1, join({{128}, repeat(129, 8), repeat(STALE, 5)}), 0},
    };
    for (const HalfCase &c : cases) {
        SCOPED_TRACE(c.name);
        Voice_row = c.row_before;
        EXPECT_EQ(decode_half(c.stream, c.n), c.expected);
        EXPECT_EQ(Voice_row, c.row_after);
    }
}

TEST_F(VoiceDecode, AnAlignedRampPastTheBlockEndsDecodingAndStaysOutOfTheBlock)
{
    // Eight ramp samples with room for five: the last three land after the
    // block, and the run after the ramp is not read.
    const auto stream = VoiceStream(100).ramp2(4, 4).run(3).bytes();
    EXPECT_EQ(decode_half(stream, 6), (std::vector<int>{100, 101, 102, 103, 104, 105}));
    EXPECT_EQ(work_[6], 106);
    EXPECT_EQ(work_[8], 108);
    EXPECT_EQ(work_[9], STALE);
    // Doubling pairs the last sample with itself, not with what lies past
    // the block: no filter below 11 outputs.
    const auto out = decode_out(VoiceStream(100).literal({120, 140, 160, 180}).bytes(), 10);
    EXPECT_EQ(out, (std::vector<int>{100, 110, 120, 130, 140, 150, 160, 170, 180, 180}));
    // An odd count's last sample repeats the last half-rate sample.
    const auto odd = decode_out(VoiceStream(100).literal({120, 141}).bytes(), 7);
    EXPECT_EQ(odd, (std::vector<int>{100, 110, 120, 130, 141, 141, 141}));
}

TEST_F(VoiceDecode, TheTableRowCarriesIntoTheNextBlock)
{
    // Block 1 ends in row 5; block 2's half-aligned head without a row
    // change reads row 5 (indices 7 and 0: 72 and -72).
    decode_half(VoiceStream(128).table_head(5, 4, 4, 4).end_table().bytes(), 5);
    EXPECT_EQ(Voice_row, 5);
    const auto second = decode_half(VoiceStream(128).step(1, 0).table_head_two(7, 0).end_table().bytes(), 14);
    EXPECT_EQ(second, join({repeat(128, 10), {200, 56}, repeat(STALE, 2)}));
    EXPECT_EQ(Voice_row, 5);
}

TEST_F(VoiceDecode, TheGainScalesRoundsAndSaturates)
{
    const auto stream = VoiceStream(100).literal({200, 28, 131}).bytes();
    struct GainCase {
        double gain;
        std::vector<int> expected;
    };
    const std::vector<GainCase> cases = {
        {0.0, {100, 200, 28, 131}},                  // 0: not scaled
        {-3.0, {100, 200, 28, 131}},                 // below 0: clamped to 0
        {0.5, {114, 164, 78, 130}},                  // -14, 36, -50, 1.5 rounds to 2
        {2.0, {72, 255, 1, 134}},                    // 144 and -200 saturate at 127
        {1e300, {1, 255, 1, 152}},                   // clamped to 8
        {std::numeric_limits<double>::max(), {1, 255, 1, 152}},
    };
    for (const GainCase &c : cases) {
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(decode_half(stream, 4, c.gain), c.expected);
    }
}

TEST_F(VoiceDecode, NonFiniteGainsAndBadCountsAreRefusedWithTheOutputUntouched)
{
    const auto stream = VoiceStream(100).literal({200, 28, 131}).bytes();
    const double refused_gains[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity()};
    std::vector<ubyte> out(VOICE_MAX_BLOCK_SAMPLES + 2, 7);
    for (double gain : refused_gains) {
        voice_codec_state state = {0, gain};
        EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 8), -1);
    }
    voice_codec_state state = {0, 1.0};
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), VOICE_MAX_BLOCK_SAMPLES + 1), -1);
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 0), -1);
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), -4), -1);
    EXPECT_EQ(voice_decode(&state, stream.data(), 0, out.data(), 8), -1);
    EXPECT_EQ(voice_decode(&state, nullptr, 4, out.data(), 8), -1);
    for (ubyte b : out) {
        ASSERT_EQ(b, 7);
    }
    // The longest block a peer may send decodes, inside its buffer.
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), VOICE_MAX_BLOCK_SAMPLES), 0);
    EXPECT_EQ(out[VOICE_MAX_BLOCK_SAMPLES], 7);
}

TEST_F(VoiceDecode, TheCodecSwitchedOffDecodesNothingUntilSwitchedOnAgain)
{
    const auto stream = VoiceStream(100).literal({120}).bytes();
    std::vector<ubyte> out(2, 7);
    voice_codec_state state = {0, 0.0};
    voice_codec_init(1, 8, enc_a_.data(), enc_b_.data());
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 2), -1);
    EXPECT_EQ(out, (std::vector<ubyte>{7, 7}));
    voice_codec_init(0, 8, enc_a_.data(), enc_b_.data());
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 2), 0);
    EXPECT_EQ(out, (std::vector<ubyte>{100, 100}));
    // A record that says "off" is refused as well.
    state.codec_off = 1;
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 2), -1);
    // Without a decoder work buffer nothing is decoded.
    state.codec_off = 0;
    voice_decoder_init(nullptr);
    EXPECT_EQ(voice_decode(&state, stream.data(), (int)stream.size(), out.data(), 2), -1);
}

TEST_F(VoiceDecode, FilterAndFadeStartAtElevenAndTwelveSamples)
{
    // A constant 160 (value 32): the filter's products for 32 are 0, 0, 3,
    // -4, 6, 25, 6, -4, 3, 0, 0, so a filtered sample is 128 + 35.
    const auto up = VoiceStream(160).literal({160, 160, 160, 160, 160}).bytes();
    EXPECT_EQ(decode_out(up, 10), repeat(160, 10));
    EXPECT_EQ(decode_out(up, 11), join({{163}, repeat(160, 10)}));
    // Twelve: two filtered samples, then the fade from w = 35 over all
    // twelve (35 >> 1, >> 2, ...).
    EXPECT_EQ(decode_out(up, 12), join({{145, 136, 132, 130, 129}, repeat(128, 7)}));
    // Negative values halve toward -1.
    const auto down = VoiceStream(96).literal({96, 96, 96, 96, 96}).bytes();
    EXPECT_EQ(decode_out(down, 11), join({{93}, repeat(96, 10)}));
    EXPECT_EQ(decode_out(down, 12), join({{110, 119, 123, 125, 126}, repeat(127, 7)}));
    // Longer: only the samples the filter reaches change, then the fade.
    const auto out = decode_out(VoiceStream(160).literal(std::vector<int>(15, 160)).bytes(), 32);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 20), repeat(163, 20));
    EXPECT_EQ(std::vector<int>(out.begin() + 20, out.end()), join({{145, 136, 132, 130, 129}, repeat(128, 7)}));
}

TEST(VoiceCodecTables, FilterProductsMixPrecisionsAndRoundTowardZero)
{
    voice_filter f;
    voice_filter_build(&f, 15);
    // Centre tap 15/19; the others from the single-precision angle.
    EXPECT_EQ(f.product[5][100], 79);
    EXPECT_EQ(f.product[5][128], 101);
    const int products32[VOICE_FILTER_TAPS] = {0, 0, 3, -4, 6, 25, 6, -4, 3, 0, 0};
    for (int k = 0; k < VOICE_FILTER_TAPS; k++) {
        EXPECT_EQ(f.product[k][32], products32[k]) << k;
        EXPECT_EQ(f.product[k][0], 0) << k;
    }
    // -0.15713 * 128 + 0.5 = -19.6: truncated toward zero.
    EXPECT_EQ(f.product[3][128], -19);
    // Cutoff 19 passes a sample unchanged; cutoff 1 averages 11 samples.
    voice_filter pass;
    voice_filter_build(&pass, 19);
    voice_filter average;
    voice_filter_build(&average, 1);
    const ubyte window[VOICE_FILTER_TAPS] = {0, 255, 7, 90, 200, 37, 128, 255, 0, 255, 3};
    EXPECT_EQ(voice_filter_apply(&pass, window), 37);
    const ubyte loud[VOICE_FILTER_TAPS] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(voice_filter_apply(&average, loud), 128 + 11 * 7);  // 127 / 19 rounds to 7
    voice_filter_build(&f, 15);
    // Every tap adding up: 13 + 19 + 25 + 100 + 25 + 19 + 13 saturates.
    const ubyte high[VOICE_FILTER_TAPS] = {128, 128, 255, 0, 255, 255, 255, 0, 255, 128, 128};
    EXPECT_EQ(voice_filter_apply(&f, high), 255);
    const ubyte low[VOICE_FILTER_TAPS] = {128, 128, 0, 255, 0, 0, 0, 255, 0, 128, 128};
    EXPECT_EQ(voice_filter_apply(&f, low), 0);
}

TEST(VoiceCodecTables, IndexTableBandsWidenWithTheRow)
{
    ubyte a[64];
    ubyte b[64];
    voice_codec_init(0, 5, a, b);
    // Row 0 (unit 1): 128-129 give 4, 130-131 5, 132-135 6, from 136 7;
    // 127-126 give 3, 125-124 2, 123-120 1, from 119 0.
    const int row0[][2] = {{128, 4}, {129, 4}, {130, 5}, {131, 5}, {132, 6}, {135, 6}, {136, 7}, {255, 7},
                           {127, 3}, {126, 3}, {125, 2}, {124, 2}, {123, 1}, {120, 1}, {119, 0}, {0, 0}};
    for (const auto &c : row0) {
        EXPECT_EQ(Voice_index_table[0][c[0]], c[1]) << c[0];
    }
    // Row 7 (unit 8): 128-143 give 4, 144-159 5, 160-191 6, 192 up 7.
    const int row7[][2] = {{143, 4}, {144, 5}, {159, 5}, {160, 6}, {191, 6}, {192, 7},
                           {112, 3}, {111, 2}, {96, 2},  {95, 1},  {64, 1},  {63, 0}};
    for (const auto &c : row7) {
        EXPECT_EQ(Voice_index_table[7][c[0]], c[1]) << c[0];
    }
    voice_encoder_release();
}

}  // namespace

// ---- round trips through the encoder ----------------------------------------

namespace {

// 8-bit unsigned mono samples at 11025 Hz made by sox from synth arguments.
std::vector<ubyte> sox_voice(const std::vector<std::string> &synth)
{
    std::vector<std::string> args = {"-D", "-R", "-n", "-r", "11025", "-c", "1", "-b", "8", "-e", "unsigned-integer",
                                     "-t", "raw", "-"};
    args.insert(args.end(), synth.begin(), synth.end());
    auto r = testutil::run_program("/usr/bin/sox", args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return std::vector<ubyte>(r.out.begin(), r.out.end());
}

// Signal-to-noise ratio in dB of decoded against input, after the codec's
// filter delay (the lag that fits best) and its level (the least-squares
// scale), so that it measures the shape of the sound.
double snr_db(const std::vector<ubyte> &input, const std::vector<ubyte> &decoded)
{
    double best = -1e9;
    for (int lag = 0; lag <= 24; lag++) {
        double xy = 0.0;
        double yy = 0.0;
        double xx = 0.0;
        const size_t count = input.size() - (size_t)lag;
        for (size_t i = 0; i < count; i++) {
            const double x = (double)input[i + (size_t)lag] - 128.0;
            const double y = (double)decoded[i] - 128.0;
            xy += x * y;
            yy += y * y;
            xx += x * x;
        }
        if (yy <= 0.0 || xx <= 0.0) {
            continue;
        }
        const double scale = xy / yy;
        const double noise = xx - 2 * scale * xy + scale * scale * yy;
        const double snr = 10.0 * log10(xx / std::max(noise, 1e-9));
        best = std::max(best, snr);
    }
    return best;
}

class VoiceRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        voice_decoder_init(decode_work_.data());
        saved_row_ = Voice_row;
    }

    void TearDown() override
    {
        voice_encoder_release();
        voice_decoder_init(nullptr);
        Voice_row = saved_row_;
    }

    // Codes the signal at quality in blocks of block samples and decodes
    // each; the stream bytes written are added to *stream_bytes.
    std::vector<ubyte> round_trip(const std::vector<ubyte> &signal, int quality, int block,
                                  size_t *stream_bytes = nullptr)
    {
        std::vector<ubyte> a((size_t)block);
        std::vector<ubyte> b((size_t)block);
        voice_codec_init(0, quality, a.data(), b.data());
        std::vector<ubyte> stream((size_t)block);
        std::vector<ubyte> decoded;
        for (size_t at = 0; at < signal.size(); at += (size_t)block) {
            const int count = (int)std::min((size_t)block, signal.size() - at);
            voice_codec_state state = {0, 0.0};
            const int bytes = voice_compress(signal.data() + at, stream.data(), count, block, &state);
            EXPECT_GT(bytes, 0);
            EXPECT_LE(bytes, block);
            EXPECT_EQ(state.codec_off, 0);
            if (stream_bytes) {
                *stream_bytes += (size_t)bytes;
            }
            std::vector<ubyte> out((size_t)count, 0);
            EXPECT_EQ(voice_decode(&state, stream.data(), bytes, out.data(), count), 0);
            decoded.insert(decoded.end(), out.begin(), out.end());
        }
        voice_encoder_release();
        return decoded;
    }

    std::vector<ubyte> decode_work_ = std::vector<ubyte>(VOICE_DECODE_WORK_SIZE);
    int saved_row_ = 1;
};

TEST_F(VoiceRoundTrip, SilenceStaysExactSilence)
{
    const std::vector<ubyte> silence(11025, 128);
    for (int quality : {1, 5, 10}) {
        for (int block : {11, 12, 368, 11025}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " block " << block);
            size_t bytes = 0;
            EXPECT_EQ(round_trip(silence, quality, block, &bytes), silence);
            if (block == 11025) {
                // Runs: a second of silence takes a handful of bytes.
                EXPECT_LT(bytes, 40u);
            }
        }
    }
}

TEST_F(VoiceRoundTrip, SpeechLikeSignalsKeepTheirShapeAboveMeasuredFloors)
{
    struct Signal {
        const char *name;
        std::vector<std::string> synth;
    };
    const std::vector<Signal> signals = {
        {"tone", {"synth", "1", "sine", "300", "vol", "0.8"}},
        {"glide", {"synth", "1", "sine", "150:900", "vol", "0.8"}},
        {"buzz", {"synth", "1", "sawtooth", "140", "lowpass", "1200", "vol", "0.8"}},
        {"vowels", {"synth", "1", "sine", "220", "sine", "660", "tremolo", "4", "60", "vol", "0.7"}},
        {"noise burst", {"synth", "0.4", "pinknoise", "lowpass", "2000", "vol", "0.8", "pad", "0.3", "0.3"}},
    };
    // Floors about 1 dB below what the codec gave when measured once on
    // these signals (blocks of 0.2 s). Measured, in signal order:
    //   quality 1:  11.80  11.60  7.36  3.59  1.14
    //   quality 5:  12.89  14.98  6.42 13.08  9.69
    //   quality 10: 14.07  16.09  9.83 13.74 10.74
    // (quality 1 filters hard before halving; its gain rule also raises the
    // level, which the SNR here does not count).
    struct Floor {
        int quality;
        double floor_db[5];
    };
    const Floor floors[] = {
        {1, {10.5, 10.5, 6.0, 2.5, 0.5}},
        {5, {11.5, 14.0, 5.5, 12.0, 8.5}},
        {10, {13.0, 15.0, 8.5, 12.5, 9.5}},
    };
    for (size_t s = 0; s < signals.size(); s++) {
        const auto signal = sox_voice(signals[s].synth);
        ASSERT_GT(signal.size(), 4000u) << signals[s].name;
        for (const Floor &f : floors) {
            size_t bytes = 0;
            const auto decoded = round_trip(signal, f.quality, 2205, &bytes);
            ASSERT_EQ(decoded.size(), signal.size());
            const double snr = snr_db(signal, decoded);
            EXPECT_GT(snr, f.floor_db[s]) << signals[s].name << " quality " << f.quality;
            EXPECT_LT(bytes, signal.size()) << signals[s].name << " quality " << f.quality;
        }
    }
}

TEST_F(VoiceRoundTrip, QualityTenKeepsTheLevelOfALoudTone)
{
    const auto signal = sox_voice({"synth", "1", "sine", "300", "vol", "0.8"});
    const auto decoded = round_trip(signal, 10, 2205);
    double in = 0.0;
    double out = 0.0;
    for (size_t i = 0; i < signal.size(); i++) {
        in += std::abs((int)signal[i] - 128);
        out += std::abs((int)decoded[i] - 128);
    }
    EXPECT_GT(out / in, 0.7);
    EXPECT_LT(out / in, 1.3);
}

}  // namespace

// ---- the encoder's level and choices ----------------------------------------

namespace {

class VoiceEncode : public ::testing::Test {
protected:
    void TearDown() override { voice_encoder_release(); }

    // Codes samples at quality; the stream and the state.
    std::vector<ubyte> encode(const std::vector<ubyte> &samples, int quality, voice_codec_state *state)
    {
        a_.assign(samples.size(), 0);
        b_.assign(samples.size(), 0);
        voice_codec_init(0, quality, a_.data(), b_.data());
        std::vector<ubyte> stream(samples.size() + 16);
        const int bytes = voice_compress(samples.data(), stream.data(), (int)samples.size(), (int)stream.size(), state);
        stream.resize((size_t)bytes);
        return stream;
    }

    std::vector<ubyte> a_;
    std::vector<ubyte> b_;
};

// 2n samples at quality 10 (whose filter passes samples unchanged): 48
// half-rate samples of value, then silence (so the tail fade stays silent).
std::vector<ubyte> level_block(int value)
{
    std::vector<ubyte> x(128, 128);
    for (int i = 0; i < 96; i++) {
        x[(size_t)i] = (ubyte)value;
    }
    return x;
}

TEST_F(VoiceEncode, TheLevelRuleScalesLoudBlocksAndSetsTheGain)
{
    struct LevelCase {
        int value;
        double gain;
        int first;  // the first half-rate sample after scaling
    };
    // 64 half-rate samples, 46 loud and 18 silent: the loudest 46 / 16 = 2
    // decide the bin.
    const LevelCase cases[] = {
        {188, 1.5, 168},        // |v| 60, bin 7, o 6: scaled by 32 / 48
        {255, 3.5, 164},        // |v| 127, bin 15, o 14: 127 * 32 / 112 = 36.3
        {0, 3.75, 94},          // |v| 128, bin 16, o 15: 128 * 32 / 120 = 34.1
        {164, 32.0 / 24, 164},  // |v| 36, bin 4, o 3: gain only
        {148, 4.0, 148},        // |v| 20, bin 2, o 1
        {133, 4.0, 133},        // |v| 5, bin 0: o -1
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.value);
        voice_codec_state state = {1, 0.0};
        const auto stream = encode(level_block(c.value), 10, &state);
        EXPECT_EQ(state.codec_off, 0);
        EXPECT_DOUBLE_EQ(state.gain, c.gain);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(stream[0], c.first);
    }
}

TEST_F(VoiceEncode, LowQualitiesRaiseTheGain)
{
    // Ten samples are coded unfiltered; fewer than 16 loud ones give bin 15.
    const std::vector<ubyte> loud(10, 200);
    const double expected[11] = {0, 3.75 * 3, 3.75 * 6 / 4, 3.75 * 6 / 5, 3.75, 3.75, 3.75, 3.75, 3.75, 3.75, 3.75};
    for (int q = 1; q <= 10; q++) {
        voice_codec_state state = {0, 0.0};
        encode(loud, q, &state);
        EXPECT_DOUBLE_EQ(state.gain, expected[q]) << q;
    }
}

TEST_F(VoiceEncode, TheCodecOffOrUnsetCodesNothing)
{
    std::vector<ubyte> samples(100, 150);
    std::vector<ubyte> stream(100, 7);
    voice_codec_state state = {0, 0.0};
    voice_encoder_release();
    EXPECT_EQ(voice_compress(samples.data(), stream.data(), 100, 100, &state), 0);
    a_.assign(100, 0);
    b_.assign(100, 0);
    voice_codec_init(1, 5, a_.data(), b_.data());
    EXPECT_EQ(voice_compress(samples.data(), stream.data(), 100, 100, &state), 0);
    EXPECT_EQ(state.codec_off, 1);
    EXPECT_EQ(stream[0], 7);
    voice_codec_init(0, 5, a_.data(), b_.data());
    EXPECT_GT(voice_compress(samples.data(), stream.data(), 100, 100, &state), 0);
    EXPECT_EQ(state.codec_off, 0);
}

TEST_F(VoiceEncode, TheStreamStopsAtTheLastWholeCodeThatFits)
{
    std::vector<ubyte> samples(2000);
    for (size_t i = 0; i < samples.size(); i++) {
        samples[i] = (ubyte)(128 + (int)(100 * sin((double)i * 0.3) * sin((double)i * 0.011)));
    }
    voice_codec_state state = {0, 0.0};
    const auto whole = encode(samples, 7, &state);
    ASSERT_GT(whole.size(), 40u);
    for (int limit = 1; limit < 40; limit++) {
        std::vector<ubyte> stream((size_t)limit + 8, 0xEE);
        const int bytes = voice_compress(samples.data(), stream.data(), (int)samples.size(), limit, &state);
        EXPECT_LE(bytes, limit);
        EXPECT_GT(bytes, 0);
        EXPECT_EQ(stream[(size_t)limit], 0xEE) << limit;
        // What was written is the start of the whole stream, except a last
        // byte whose high nibble a further code would have filled.
        for (int i = 0; i + 1 < bytes; i++) {
            EXPECT_EQ(stream[(size_t)i], whole[(size_t)i]) << limit << " byte " << i;
        }
    }
}

TEST_F(VoiceEncode, SilenceIsOneRun)
{
    // Quality 10 codes the samples as they are: the first sample, then one
    // aligned run for the other 99 half-rate samples.
    voice_codec_state state = {0, 0.0};
    EXPECT_EQ(encode(std::vector<ubyte>(200, 128), 10, &state), VoiceStream(128).run(99).bytes());
    // Fewer than ten samples after the first: a literal.
    EXPECT_EQ(encode(std::vector<ubyte>(20, 128), 10, &state),
              VoiceStream(128).literal(std::vector<int>(9, 128)).bytes());
}

}  // namespace
