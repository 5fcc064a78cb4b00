// What a program under the screen-test driver plays, as OpenAL Soft's wave
// backend writes it: a configuration file that sends the output to a wave
// file in a temporary folder (44100 Hz, stereo, 16 bit), the driver options
// that make the program use it, and readers of the samples written so far.
// The file grows in real time while the program runs.
#ifndef TEST_SUPPORT_WAVE_OUTPUT_H
#define TEST_SUPPORT_WAVE_OUTPUT_H

#include "support/screen_driver.h"
#include "support/test_util.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace screentest {

class WaveOutput {
public:
    static const int RATE = 44100;

    WaveOutput();
    // Points the program's OpenAL at the wave backend.
    void apply(Options &opt) const;
    // The left channel's samples written so far (past the 44-byte header).
    std::vector<int16_t> samples() const;
    // How many samples were written so far.
    size_t count() const;
    // The amplitude of the freq component of samples [from, to) (0 for an
    // empty range): a full-scale sine at freq gives about 32767.
    double tone_level(double freq, size_t from, size_t to) const;
    // Whether some tenth of a second from sample "from" on is a loud tone
    // (RMS over 1500) near freq, judged by its zero crossings.
    bool heard_tone(double freq, size_t from = 0) const;

private:
    testutil::TempDir dir_;
    std::string file_;
};

}  // namespace screentest

#endif
