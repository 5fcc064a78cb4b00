/*
 * Writes an OpenAL Soft configuration into a temporary folder, points a program's environment at
 * it and measures the wave file that comes out. The measurements read the whole file anew, so two
 * calls made while the program runs may see different lengths.
 */
#include "support/wave_output.h"

#include <cmath>
#include <cstring>

namespace screentest {

WaveOutput::WaveOutput() : file_(dir_.path() + "/heard.wav")
{
    testutil::write_file(dir_.path() + "/al.conf",
                         "[general]\ndrivers=wave\nfrequency=44100\nchannels=stereo\nsample-type=int16\n"
                         "[wave]\nfile=" + file_ + "\n");
}

void WaveOutput::apply(Options &opt) const
{
    opt.env["ALSOFT_CONF"] = dir_.path() + "/al.conf";
    opt.env["ALSOFT_DRIVERS"] = "";
}

std::vector<int16_t> WaveOutput::samples() const
{
    const std::string bytes = testutil::read_file(file_);
    std::vector<int16_t> out;
    // A frame is four bytes, left sample first. A frame only half written yet is left out, and a
    // file shorter than the header gives no samples.
    for (size_t i = 44; i + 4 <= bytes.size(); i += 4) {
        int16_t v;
        memcpy(&v, bytes.data() + i, 2);
        out.push_back(v);
    }
    return out;
}

size_t WaveOutput::count() const
{
    return samples().size();
}

double WaveOutput::tone_level(double freq, size_t from, size_t to) const
{
    const std::vector<int16_t> s = samples();
    if (to > s.size()) {
        to = s.size();
    }
    if (from >= to) {
        return 0.0;
    }
    // Goertzel's single-bin transform.
    const double w = 2.0 * M_PI * freq / RATE;
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = from; i < to; i++) {
        const double s0 = (double)s[i] + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A over N samples has a magnitude near A * N / 2, hence the factor 2 / N.
    // Rounding may push the power just below zero, which the square root must not get.
    return 2.0 * std::sqrt(power > 0 ? power : 0) / (double)(to - from);
}

bool WaveOutput::heard_tone(double freq, size_t from) const
{
    const std::vector<int16_t> s = samples();
    const size_t window = RATE / 10;
    for (size_t start = from; start + window <= s.size(); start += window / 2) {
        double energy = 0;
        int crossings = 0;
        for (size_t i = start; i < start + window; i++) {
            energy += (double)s[i] * s[i];
            if (i > start && ((s[i - 1] < 0) != (s[i] < 0))) {
                crossings++;
            }
        }
        const double level = std::sqrt(energy / (double)window);
        // A tone crosses zero twice a cycle: 440 Hz gives about 88 crossings in the window, and 88
        // / 2 / 0.1 = 440.
        const double f = crossings / 2.0 / 0.1;
        if (level > 1500 && std::fabs(f - freq) < freq * 0.1) {
            return true;
        }
    }
    return false;
}

}  // namespace screentest
