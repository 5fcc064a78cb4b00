/*
 * Reads little-endian values and texts from a cfile, and writes values through cfile's own calls,
 * with a sticky failed flag on each side. Fixed-size reads go through cf_reader_le to
 * cf_reader_take, which compares the size with the bytes left before touching the file. Once the
 * reader has failed, cf_reader_left reports 0 and later reads yield zeros. Writers keep trying
 * after a failure and only record it.
 */
#include "cfile/cfreader.h"

#include <cstring>

void cf_reader_init(cf_reader *r, cfile *file)
{
    r->file = file;
    r->failed = file ? 0 : 1;
}

int cf_reader_failed(const cf_reader *r)
{
    return r->failed;
}

void cf_reader_fail(cf_reader *r)
{
    r->failed = 1;
}

int cf_reader_left(const cf_reader *r)
{
    if (r->failed) {
        return 0;
    }
    const int left = cf_length(r->file) - cf_tell(r->file);
    return left > 0 ? left : 0;
}

// Reads size bytes when all of them are there; otherwise fails and zeroes buf.
static int cf_reader_take(cf_reader *r, void *buf, int size)
{
    // The negative test comes before the size is used, and a zero size succeeds without calling
    // cf_read.
    if (!r->failed && size >= 0 && size <= cf_reader_left(r) &&
        (size == 0 || cf_read(buf, size, 1, r->file) == 1)) {
        return 1;
    }
    r->failed = 1;
    if (buf && size > 0) {
        std::memset(buf, 0, (size_t)size);
    }
    return 0;
}

static uint cf_reader_le(cf_reader *r, int size)
{
    ubyte b[4] = {0, 0, 0, 0};
    if (!cf_reader_take(r, b, size)) {
        return 0;
    }
    uint v = 0;
    // Byte 0 is the lowest: bytes 34 12 (hex) give 0x12, then 0x1234, whatever the host's byte
    // order.
    for (int i = size - 1; i >= 0; i--) {
        v = (v << 8) | b[i];
    }
    return v;
}

int cf_reader_int(cf_reader *r)
{
    return (int)cf_reader_le(r, 4);
}

uint cf_reader_uint(cf_reader *r)
{
    return cf_reader_le(r, 4);
}

short cf_reader_short(cf_reader *r)
{
    return (short)(ushort)cf_reader_le(r, 2);
}

ushort cf_reader_ushort(cf_reader *r)
{
    return (ushort)cf_reader_le(r, 2);
}

ubyte cf_reader_ubyte(cf_reader *r)
{
    return (ubyte)cf_reader_le(r, 1);
}

float cf_reader_float(cf_reader *r)
{
    const uint bits = cf_reader_le(r, 4);
    float f;
    // Copies the bit pattern; a cast would convert the integer's value instead.
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

void cf_reader_bytes(cf_reader *r, void *buf, int size)
{
    if (buf) {
        cf_reader_take(r, buf, size);
        return;
    }
    if (r->failed || size < 0 || size > cf_reader_left(r) || cf_seek(r->file, size, CF_SEEK_CUR) != 0) {
        r->failed = 1;
    }
}

void cf_reader_string_len(cf_reader *r, char *buf, int size)
{
    // Done first because the early return below leaves buf as it is here.
    if (buf && size > 0) {
        buf[0] = '\0';
    }
    const int len = cf_reader_int(r);
    if (r->failed || len < 0 || len > cf_reader_left(r)) {
        r->failed = 1;
        return;
    }
    // With len 10 and size 8, 7 characters are kept and 3 skipped, so the position still ends just
    // after the text.
    const int keep = (buf && size > 0) ? (len < size - 1 ? len : size - 1) : 0;
    cf_reader_bytes(r, buf, keep);
    cf_reader_bytes(r, nullptr, len - keep);
    if (buf && size > 0) {
        buf[r->failed ? 0 : keep] = '\0';
    }
}

void cf_reader_string(cf_reader *r, char *buf, int size)
{
    int n = 0;
    for (;;) {
        const ubyte c = cf_reader_ubyte(r);
        // A failed read also returns 0, so failed is what tells a missing terminator from a real
        // one.
        if (r->failed || c == 0) {
            break;
        }
        if (buf && n < size - 1) {
            buf[n++] = (char)c;
        }
    }
    if (buf && size > 0) {
        buf[r->failed ? 0 : n] = '\0';
    }
}

int cf_reader_count(cf_reader *r, int min_entry_size)
{
    const int count = cf_reader_int(r);
    // Dividing avoids the overflow that count * min_entry_size could hit: with 100 bytes left and
    // 8 per entry, 12 passes and 13 fails.
    if (r->failed || count < 0 || (min_entry_size > 0 && count > cf_reader_left(r) / min_entry_size)) {
        r->failed = 1;
        return 0;
    }
    return count;
}

// ---------------------------------------------------------------- writing

void cf_writer_int(cf_writer *w, int v)
{
    // The |= keeps an earlier failure when a later write succeeds.
    w->failed |= cf_write_int(v, w->file) != 1;
}
void cf_writer_uint(cf_writer *w, uint v)
{
    w->failed |= cf_write_uint(v, w->file) != 1;
}
void cf_writer_short(cf_writer *w, short v)
{
    w->failed |= cf_write_short(v, w->file) != 1;
}
void cf_writer_ushort(cf_writer *w, ushort v)
{
    w->failed |= cf_write_ushort(v, w->file) != 1;
}
void cf_writer_ubyte(cf_writer *w, ubyte v)
{
    w->failed |= cf_write_ubyte(v, w->file) != 1;
}
void cf_writer_float(cf_writer *w, float v)
{
    w->failed |= cf_write_float(v, w->file) != 1;
}
void cf_writer_string_len(cf_writer *w, const char *s)
{
    w->failed |= cf_write_string_len(s ? s : "", w->file) == 0;
}
void cf_writer_zeros(cf_writer *w, int n)
{
    for (int i = 0; i < n; i++) {
        cf_writer_ubyte(w, 0);
    }
}
