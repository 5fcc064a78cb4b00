// Real-time voice: recording through a capture stand-in behind the device
// layer, and the playback slot on OpenAL's null output.

#include "network/multi_voice.h"
#include "sound/rtvoice.h"
#include "sound/voicecodec.h"
#include "sound_fixture.h"
#include "support/capture_standin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "sound/ds_internal.h"

using testutil::CaptureFormat;
using testutil::ScopedCapture;

namespace {

// Holds the outputs of one voice_get_data call. The numbers start at -1, so a test can tell a
// written 0 from an output left alone. Both pointers are borrowed: nothing here frees them, and
// bytes needed later are copied out.
struct Block {
    ubyte *data = nullptr;
    int size = -1;
    int uncompressed = -1;
    double gain = -1.0;
    ubyte *raw = nullptr;
    int raw_size = -1;

    // Widened to int so that failures print as numbers and compare directly with the expected
    // lists. A null raw pointer gives an empty list.
    std::vector<int> samples() const
    {
        return raw ? std::vector<int>(raw, raw + raw_size) : std::vector<int>();
    }
};

Block get_block()
{
    Block b;
    voice_get_data(&b.data, &b.size, &b.uncompressed, &b.gain, &b.raw, &b.raw_size);
    return b;
}

// Low byte first, in two's complement: -256 becomes 00 FF and -32768 becomes 00 80.
std::string le16(const std::vector<int> &samples)
{
    std::string out;
    for (int s : samples) {
        out += (char)(s & 0xFF);
        out += (char)((s >> 8) & 0xFF);
    }
    return out;
}

std::string bytes(const std::vector<int> &values)
{
    return std::string(values.begin(), values.end());
}

class VoiceRecording : public ::testing::Test {
protected:
    void TearDown() override { voice_close_recording(); }
};

TEST_F(VoiceRecording, TheProgramsDeviceOffersNoCapture)
{
    // With no ScopedCapture in place the calls reach the real device layer, which supports no
    // capture. The block must still come back with its outputs cleared, not left at -1.
    EXPECT_EQ(voice_init_recording(5), -1);
    EXPECT_EQ(voice_start_recording(nullptr), -1);
    const Block b = get_block();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.uncompressed, 0);
    EXPECT_EQ(b.raw, nullptr);
    EXPECT_EQ(b.raw_size, 0);
}

TEST_F(VoiceRecording, TheFormatsAreTriedInOrderAndTheChosenOneMadeAgain)
{
    ScopedCapture capture;
    // Only the fourth format tried is accepted, so the list below is four attempts plus the chosen
    // one made again. The single release is the trial capture being dropped before it is remade.
    capture.accepted = {{22050, 16}};
    ASSERT_EQ(voice_init_recording(5), 0);
    const std::vector<CaptureFormat> expected = {
        {11025, 8, 1, 8}, {11025, 16, 1, 8}, {22050, 8, 1, 8}, {22050, 16, 1, 8}, {22050, 16, 1, 8}};
    EXPECT_EQ(capture.creates, expected);
    EXPECT_EQ(capture.releases, 1);
    // Already set up: nothing more is asked.
    EXPECT_EQ(voice_init_recording(5), 0);
    EXPECT_EQ(capture.creates.size(), expected.size());

    // No format at all: -1.
    voice_close_recording();
    capture.accepted.clear();
    capture.creates.clear();
    EXPECT_EQ(voice_init_recording(5), -1);
    // Five again, but for another reason: every candidate is tried once and nothing is made a
    // second time.
    EXPECT_EQ(capture.creates.size(), 5u);
}

TEST_F(VoiceRecording, EachFormatIsConvertedToEightBitsAt11025Hz)
{
    struct FormatCase {
        const char *name;
        int rate;
        int bits;
        std::string captured;
        std::vector<int> expected;
    };
    // A 16-bit sample keeps its high byte plus 128: 0x1234 gives 0x12 + 0x80 = 0x92, and -512
    // gives -2 + 128 = 126. The 0x7F00 samples sit where the 22050 Hz case must skip, so a wrong
    // step would show up as 255.
    const std::vector<FormatCase> cases = {
        {"8-bit 11025", 11025, 8, bytes({0, 127, 128, 255, 9}), {0, 127, 128, 255, 9}},
        // The high byte made unsigned; a trailing odd byte is dropped.
        {"16-bit 11025", 11025, 16, le16({0x1234, -32768, 32767, -256, 0, 0x00FF}) + "x",
         {0x92, 0, 255, 127, 128, 128}},
        // Every second sample from the first: 9 samples give 5.
        {"8-bit 22050", 22050, 8, bytes({10, 11, 20, 21, 30, 31, 40, 41, 50}), {10, 20, 30, 40, 50}},
        // 2n 16-bit samples give n.
        {"16-bit 22050", 22050, 16, le16({0x0100, 0x7F00, -512, 0x7F00, 0x4000, 0x7F00}), {129, 126, 192}},
        // Every fourth sample from the first.
        {"8-bit 44100", 44100, 8, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), {1, 5, 9}},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedCapture capture;
        // Accepting a single format forces the choice, whatever its place in the order of
        // attempts.
        capture.accepted = {{c.rate, c.bits}};
        ASSERT_EQ(voice_init_recording(10), 0);
        ASSERT_EQ(voice_start_recording(nullptr), 0);
        capture.pending = c.captured;
        const Block b = get_block();
        EXPECT_EQ(b.samples(), c.expected);
        // Counts the samples left after conversion, not the bytes captured: the 12 bytes of the
        // 16-bit 22050 Hz case give 3.
        EXPECT_EQ(b.uncompressed, (int)c.expected.size());
        EXPECT_EQ(b.raw_size, (int)c.expected.size());
        EXPECT_NE(b.data, nullptr);
        // Needed inside the loop, since setting up an open recording again changes nothing and the
        // next case would keep this format.
        voice_close_recording();
    }
}

TEST_F(VoiceRecording, ABlockIsCompressedAndDecodesBackToItsShape)
{
    ScopedCapture capture;
    ASSERT_EQ(voice_init_recording(10), 0);
    ASSERT_EQ(voice_start_recording(nullptr), 0);
    std::string tone;
    // 2205 samples are 0.2 seconds, exactly 60 cycles of 300 Hz, swinging 90 either side of the
    // silent level 128.
    for (int i = 0; i < 2205; i++) {
        tone += (char)(128 + (int)(90 * sin(i * 2 * M_PI * 300 / 11025)));
    }
    capture.pending = tone;
    const Block b = get_block();
    ASSERT_EQ(b.uncompressed, 2205);
    EXPECT_GT(b.size, 0);
    EXPECT_LT(b.size, 2205);
    EXPECT_GT(b.gain, 0.0);
    // Copied because the compressed bytes belong to the voice layer, while the far side needs them
    // for two later calls.
    const std::vector<ubyte> sent(b.data, b.data + b.size);

    // The far side: playback set up, the block decoded with its gain.
    ASSERT_EQ(voice_init_playback(), 0);
    std::vector<ubyte> out(2205, 0);
    ASSERT_EQ(voice_decompress(sent.data(), (int)sent.size(), b.gain, out.data(), 2205), 0);
    long peak = 0;
    for (ubyte s : out) {
        peak = std::max(peak, (long)std::abs((int)s - 128));
    }
    // The codec is lossy, so the peak only has to land near the original 90.
    EXPECT_GT(peak, 60);
    EXPECT_LT(peak, 110);
    voice_close_playback();
    // Decoding depends on the playback setup: the same bytes that decoded before are refused once
    // it is closed.
    EXPECT_EQ(voice_decompress(sent.data(), (int)sent.size(), b.gain, out.data(), 2205), -1);
}

TEST_F(VoiceRecording, AtMostTheEightSecondBufferIsReadAtOnce)
{
    ScopedCapture capture;
    ASSERT_EQ(voice_init_recording(5), 0);
    ASSERT_EQ(voice_start_recording(nullptr), 0);
    // The buffer holds 8 * 11025 = 88200 one-byte samples. The 5000 beyond it must stay in the
    // capture for the next call and not be lost.
    capture.pending = std::string(88200 + 5000, (char)140);
    const Block first = get_block();
    EXPECT_EQ(capture.largest_read, 88200);
    EXPECT_EQ(first.uncompressed, 88200);
    const Block rest = get_block();
    EXPECT_EQ(rest.uncompressed, 5000);

    // A device that claims more than it holds gives what it read.
    capture.report_available = 1000000;
    capture.pending = std::string(10, (char)128);
    EXPECT_EQ(get_block().uncompressed, 10);
}

TEST_F(VoiceRecording, NothingCapturedGivesEmptyOutputs)
{
    ScopedCapture capture;
    ASSERT_EQ(voice_init_recording(5), 0);
    ASSERT_EQ(voice_start_recording(nullptr), 0);
    Block b = get_block();
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(b.uncompressed, 0);
    EXPECT_EQ(b.raw_size, 0);
    // A failed query for the available amount must end like an empty capture, not be used as a
    // negative length.
    capture.report_available = -1;
    b = get_block();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.uncompressed, 0);
}

TEST_F(VoiceRecording, StartingIsRefusedWithACallbackWhileOnOrWhenTheCaptureFails)
{
    ScopedCapture capture;
    ASSERT_EQ(voice_init_recording(5), 0);
    // The callback is refused before the capture is touched, which the zero start count shows.
    EXPECT_EQ(voice_start_recording([] {}), -1);
    EXPECT_EQ(capture.starts, 0);
    EXPECT_FALSE(capture.running);

    // Neither failure may leave the recording marked as on, or the proper start further down would
    // be refused as a second one.
    capture.start_works = false;
    EXPECT_EQ(voice_start_recording(nullptr), -1);
    capture.start_works = true;
    capture.supported = false;
    EXPECT_EQ(voice_start_recording(nullptr), -1);
    capture.supported = true;

    ASSERT_EQ(voice_start_recording(nullptr), 0);
    // Saved rather than assumed to be 1, because the failed attempts above may have been counted
    // too.
    const int starts = capture.starts;
    EXPECT_EQ(voice_start_recording(nullptr), -1);
    EXPECT_EQ(capture.starts, starts);
    EXPECT_TRUE(capture.running);

    voice_stop_recording();
    EXPECT_FALSE(capture.running);
    EXPECT_EQ(capture.stops, 1);
    // A second stop must not reach the device again.
    voice_stop_recording();
    EXPECT_EQ(capture.stops, 1);
    EXPECT_EQ(voice_start_recording(nullptr), 0);

    // Closing stops and releases; set up again afterwards.
    voice_close_recording();
    EXPECT_FALSE(capture.running);
    // Closing undoes the setup, so a start needs a new voice_init_recording first.
    EXPECT_EQ(voice_start_recording(nullptr), -1);
    EXPECT_EQ(voice_init_recording(3), 0);
}

TEST_F(VoiceRecording, ANewQualityTakesEffectOnTheNextBlock)
{
    ScopedCapture capture;
    ASSERT_EQ(voice_init_recording(10), 0);
    ASSERT_EQ(voice_start_recording(nullptr), 0);
    // Ten loud samples: too few to filter, and the level rule gives 3.75.
    const std::string loud(10, (char)200);
    capture.pending = loud;
    EXPECT_DOUBLE_EQ(get_block().gain, 3.75);
    // Quality 1 raises it by 6 / 3 and by 1.5.
    voice_set_codec_quality(1);
    capture.pending = loud;
    EXPECT_DOUBLE_EQ(get_block().gain, 11.25);
}

// Runs playback on the open sound layer of SoundTree. TearDown closes playback first, while the
// device its buffer belongs to is still open.
class VoicePlayback : public sndtest::SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        // An earlier test's network start may have left voice chat holding
        // the playback slot: these tests start from a closed voice layer.
        multi_voice_close();
        voice_close_playback();
    }
    void TearDown() override
    {
        voice_close_playback();
        SoundTree::TearDown();
    }
};

TEST_F(VoicePlayback, OneSlotIsHandedOutUntilFreed)
{
    ASSERT_EQ(voice_init_playback(), 0);
    // Setting up twice is harmless and still reports success.
    EXPECT_EQ(voice_init_playback(), 0);
    EXPECT_EQ(voice_create_playback_buffer(), 0);
    EXPECT_EQ(voice_create_playback_buffer(), -1);
    voice_free_playback_buffer(1);  // no such slot
    EXPECT_EQ(voice_create_playback_buffer(), -1);
    voice_free_playback_buffer(0);
    EXPECT_EQ(voice_create_playback_buffer(), 0);
    voice_free_playback_buffer(0);
    // Freeing a free slot does nothing. The count below then shows that the slot gave its row back
    // to the buffer table, where no other test sound is loaded.
    voice_free_playback_buffer(0);
    int rows = 0;
    for (const ds_buffer_entry &row : Ds_buffers) {
        rows += row.buf_id != 0;
    }
    EXPECT_EQ(rows, 0);
}

TEST_F(VoicePlayback, AFailedBufferHoldsTheSlotUntilFreed)
{
    ASSERT_EQ(voice_init_playback(), 0);
    // With the device closed no buffer can be made, yet the attempt still claims the slot. Only
    // the explicit free below makes it available once the sound layer is open again.
    snd_close();
    EXPECT_EQ(voice_create_playback_buffer(), -1);
    EXPECT_EQ(voice_create_playback_buffer(), -1);
    const ubyte samples[4] = {128, 128, 128, 128};
    EXPECT_EQ(voice_play_buffer(0, samples, 4), -1);
    voice_free_playback_buffer(0);
    ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
    EXPECT_EQ(voice_create_playback_buffer(), 0);
}

TEST_F(VoicePlayback, APlayUsesTheVoiceVolumeAndCanBeStopped)
{
    ASSERT_EQ(voice_init_playback(), 0);
    ASSERT_EQ(voice_create_playback_buffer(), 0);
    std::vector<ubyte> samples(11025, 200);
    // Set before the play, which takes its level from it. SoundTree's TearDown puts the usual
    // voice volume back.
    Master_voice_volume = 0.5f;
    const int sig = voice_play_buffer(0, samples.data(), (int)samples.size());
    ASSERT_GT(sig, 0);
    // The channel is found by signature in the table itself, so that its fields can be checked
    // directly.
    int channel = -1;
    for (int i = 0; i < Ds_channel_count; i++) {
        if (Ds_channels[i].sig == sig) {
            channel = i;
        }
    }
    ASSERT_GE(channel, 0);
    EXPECT_EQ(Ds_channels[channel].snd_id, VOICE_PLAY_SOUND_ID);
    EXPECT_EQ(Ds_channels[channel].priority, 0);
    EXPECT_EQ(Ds_channels[channel].vol, ds_volume_level(0.5f));
    EXPECT_EQ(Ds_channels[channel].looping, 0);
    // Not flagged as a voice message, so ds_do_frame's closing of voice channels whose position
    // goes back does not apply to it.
    EXPECT_EQ(Ds_channels[channel].is_voice_msg, 0);

    // A second play takes the slot's buffer again.
    const int again = voice_play_buffer(0, samples.data(), (int)samples.size());
    EXPECT_GT(again, 0);
    // A new signature although slot and buffer are the same, so the old one cannot be used to
    // control the new play.
    EXPECT_NE(again, sig);
    voice_stop_buffer(0);
    EXPECT_EQ(ds_find_playing_channel(again), -1);
    EXPECT_GT(voice_play_buffer(0, samples.data(), (int)samples.size()), 0);
    voice_stop_playback();
    // A slot number that does not exist is ignored.
    voice_stop_buffer(3);
    // No slot 1.
    EXPECT_EQ(voice_play_buffer(1, samples.data(), (int)samples.size()), -1);
}

}  // namespace
