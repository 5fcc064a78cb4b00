// The one-way text scrambler.

#include "math/scramble.h"

#include "globalincs/pstypes.h"

namespace {

// Every running value is OFFSET plus a remainder of magnitude below MODULUS,
// so the output characters lie in 41 .. 119: printable, never 0.
const int SCRAMBLE_OFFSET = 80;
const int SCRAMBLE_MODULUS = 40;

char Scramble_buffer[SCRAMBLE_MAX_LENGTH + 1];

}  // namespace

char *string_scramble(const char *text)
{
    size_t n = text ? strlen(text) : 0;
    if (n > SCRAMBLE_MAX_LENGTH) {
        n = SCRAMBLE_MAX_LENGTH;
    }

    for (size_t i = 0; i < n; i++) {
        int running = SCRAMBLE_OFFSET;
        for (size_t j = 1; j < n; j++) {
            const uint8_t mixed = (uint8_t)((uint8_t)text[i % (j + 1)] ^ (uint8_t)text[j] ^ (uint8_t)running);
            // The mixed byte is read as a signed 8-bit number; C++ division
            // truncates, so the remainder takes the dividend's sign.
            const int as_signed = (mixed >= 128) ? (int)mixed - 256 : (int)mixed;
            running = as_signed % SCRAMBLE_MODULUS + SCRAMBLE_OFFSET;
        }
        Scramble_buffer[i] = (char)running;
    }
    Scramble_buffer[n] = '\0';
    return Scramble_buffer;
}
