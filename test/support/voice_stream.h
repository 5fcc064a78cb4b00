// Builds voice codec streams code by code from a description, packing each
// field bit by bit (least significant bit first, as the stream lays them
// out), so that decoder tests do not depend on the encoder.
#ifndef TEST_SUPPORT_VOICE_STREAM_H
#define TEST_SUPPORT_VOICE_STREAM_H

#include "globalincs/pstypes.h"

#include <vector>

namespace testutil {

class VoiceStream {
public:
    // The stream's first byte: the first half-rate sample.
    explicit VoiceStream(int first);

    // Step code of type 1..6 with its nine bits; either alignment.
    VoiceStream &step(int type, int bits);
    // Aligned ramp code: two ramps of four samples by u1 then u2 (-32..31);
    // flag is the header's ignored bit 3.
    VoiceStream &ramp2(int u1, int u2, int flag = 0);
    // Half-aligned ramp code: one ramp by v (-32..31); low is the value of
    // the two ignored bits below it.
    VoiceStream &ramp(int v, int low = 0);
    // Run of count (1..4095 aligned, 1..255 half aligned) silent samples.
    VoiceStream &run(int count);
    // Literal: count 0, the length byte, the bytes (length taken from them
    // unless given).
    VoiceStream &literal(const std::vector<int> &samples, int length = -1);
    // Aligned table head: the row and three level indices.
    VoiceStream &table_head(int row, int i0, int i1, int i2);
    // Half-aligned table head with a row change and one index.
    VoiceStream &table_head_row(int row, int index);
    // Half-aligned table head with two indices in the current row.
    VoiceStream &table_head_two(int i0, int i1);
    // Table group of five indices in the current row.
    VoiceStream &group5(int i0, int i1, int i2, int i3, int i4);
    // Table group changing the row, then four indices.
    VoiceStream &group4(int row, int i0, int i1, int i2, int i3);
    // The 0 byte that ends a table code.
    VoiceStream &end_table();
    VoiceStream &byte(int value);

    // True when the next code starts on a byte boundary.
    bool aligned() const { return bits_ % 8 == 0; }
    const std::vector<ubyte> &bytes() const { return data_; }

private:
    void put(int value, int width);
    void expect_aligned(bool wanted, const char *code) const;

    std::vector<ubyte> data_;
    int bits_ = 0;
};

}  // namespace testutil

#endif
