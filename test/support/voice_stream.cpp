/*
 * Builds a compressed voice stream bit by bit, so that a test can spell out each code it wants.
 * Every code goes through put(), which fills bytes from the lowest bit up. The codes take 8, 12 or
 * 16 bits or a multiple of bytes, so the stream stands either on a byte or half way into one, and
 * several codes have a different form for each case. Methods return the object for chaining.
 */
#include "support/voice_stream.h"

#include <gtest/gtest.h>

namespace testutil {

VoiceStream::VoiceStream(int first)
{
    put(first, 8);
}

void VoiceStream::put(int value, int width)
{
    for (int i = 0; i < width; i++) {
        // A new byte starts at each multiple of eight bits. From a byte start, put(5, 3) and then
        // put(1, 1) give 0x05 and then 0x0D; bits of value above width are dropped.
        if (bits_ % 8 == 0) {
            data_.push_back(0);
        }
        if ((value >> i) & 1) {
            data_.back() = (ubyte)(data_.back() | (1 << (bits_ % 8)));
        }
        bits_++;
    }
}

void VoiceStream::expect_aligned(bool wanted, const char *code) const
{
    // The failure does not end the test, and the code is still written.
    if (aligned() != wanted) {
        ADD_FAILURE() << code << " written " << (wanted ? "half aligned" : "aligned");
    }
}

VoiceStream &VoiceStream::step(int type, int bits)
{
    // Twelve bits, so each step moves the stream between aligned and half aligned.
    put(type, 3);
    put(bits, 9);
    return *this;
}

VoiceStream &VoiceStream::ramp2(int u1, int u2, int flag)
{
    expect_aligned(true, "ramp2");
    put(7, 3);
    put(flag, 1);
    put(u1, 6);
    put(u2, 6);
    return *this;
}

VoiceStream &VoiceStream::ramp(int v, int low)
{
    expect_aligned(false, "ramp");
    put(7, 4);
    put(low, 2);
    put(v, 6);
    return *this;
}

VoiceStream &VoiceStream::run(int count)
{
    // Either width ends on a byte: 4 + 12 bits from an aligned start, 4 + 8 from a half aligned
    // one.
    const int width = aligned() ? 12 : 8;
    put(0, 4);
    put(count, width);
    return *this;
}

VoiceStream &VoiceStream::literal(const std::vector<int> &samples, int length)
{
    const int width = aligned() ? 12 : 8;
    put(0, 4);
    // A run with count 0 marks a literal. A length of 0 or more is written as given, even when it
    // differs from the number of samples.
    put(0, width);
    put(length >= 0 ? length : (int)samples.size(), 8);
    for (int s : samples) {
        put(s, 8);
    }
    return *this;
}

VoiceStream &VoiceStream::table_head(int row, int i0, int i1, int i2)
{
    expect_aligned(true, "table_head");
    // Three zeros and a one are the same four bits as put(8, 4) in the half aligned heads; a
    // fourth zero would start a run.
    put(0, 3);
    put(1, 1);
    put(row, 3);
    put(i0, 3);
    put(i1, 3);
    put(i2, 3);
    return *this;
}

VoiceStream &VoiceStream::table_head_row(int row, int index)
{
    expect_aligned(false, "table_head_row");
    put(8, 4);
    put(1, 1);
    put(index, 3);
    put(row, 3);
    put(0, 1);
    return *this;
}

VoiceStream &VoiceStream::table_head_two(int i0, int i1)
{
    expect_aligned(false, "table_head_two");
    put(8, 4);
    put(0, 1);
    put(i0, 3);
    put(i1, 3);
    put(0, 1);
    return *this;
}

VoiceStream &VoiceStream::group5(int i0, int i1, int i2, int i3, int i4)
{
    expect_aligned(true, "group5");
    put(0, 1);
    for (int i : {i0, i1, i2, i3, i4}) {
        put(i, 3);
    }
    return *this;
}

VoiceStream &VoiceStream::group4(int row, int i0, int i1, int i2, int i3)
{
    expect_aligned(true, "group4");
    put(1, 1);
    // The row comes last here, though it is the first argument.
    for (int i : {i0, i1, i2, i3, row}) {
        put(i, 3);
    }
    return *this;
}

VoiceStream &VoiceStream::end_table()
{
    expect_aligned(true, "end_table");
    put(0, 8);
    return *this;
}

VoiceStream &VoiceStream::byte(int value)
{
    put(value, 8);
    return *this;
}

}  // namespace testutil
