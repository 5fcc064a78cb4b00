/*
 * bfgen: writes ".bf" bitmap fonts.
 *
 * Invariants:
 * - A glyph holds height x width coverage levels (0 to 14, one byte each),
 *   rows top to bottom; every glyph of a font has the font's height.
 * - spacing is how far the pen moves after the glyph; it may differ from the
 *   width (ink can reach past the advance).
 */
#ifndef TOOLS_BFGEN_BFGEN_H
#define TOOLS_BFGEN_BFGEN_H

#include <algorithm>
#include <cstdint>
#include <vector>

// The highest coverage level the engine tells apart (15 and above read as 14).
const int BF_FULL_COVERAGE = 14;

struct BfGlyph {
    int width = 0;
    int spacing = 0;
    std::vector<uint8_t> pixels;  // height x width
};

#endif
