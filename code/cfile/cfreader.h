/*
 * Checked reading of binary files that come from outside (players share
 * them): every value is read only when it lies whole before the file's end.
 *
 * Invariants callers rely on:
 * - The first read that cannot be completed marks the reader failed; from
 *   then on every read returns zero (or an empty text) and reads nothing, so
 *   a caller reads a whole record and checks cf_reader_failed once.
 * - A length or count is refused (failed) when it is negative or larger than
 *   the bytes left, before anything is read with it.
 */
#ifndef CFILE_CFREADER_H
#define CFILE_CFREADER_H

#include "cfile/cfile.h"

struct cf_reader {
    cfile *file;
    int failed;  // 1 after the first read that could not be completed
};

// Starts reading at the file's current position.
void cf_reader_init(cf_reader *r, cfile *file);
// 1 once a read failed (or the reader was marked failed).
int cf_reader_failed(const cf_reader *r);
// Marks the reader failed (a caller that finds a value it must refuse).
void cf_reader_fail(cf_reader *r);
// Bytes between the position and the file's end (0 when failed).
int cf_reader_left(const cf_reader *r);

int cf_reader_int(cf_reader *r);
uint cf_reader_uint(cf_reader *r);
short cf_reader_short(cf_reader *r);
ushort cf_reader_ushort(cf_reader *r);
ubyte cf_reader_ubyte(cf_reader *r);
float cf_reader_float(cf_reader *r);
// size raw bytes into buf (buf may be null to skip them).
void cf_reader_bytes(cf_reader *r, void *buf, int size);

// A 32-bit length then that many characters: at most size - 1 of them are
// kept in buf, the rest skipped; buf is always terminated (when size > 0). A
// negative length or one beyond the file's end fails.
void cf_reader_string_len(cf_reader *r, char *buf, int size);
// Characters up to a zero byte: at most size - 1 kept, always terminated. No
// zero byte before the file's end fails.
void cf_reader_string(cf_reader *r, char *buf, int size);

// A count that will be followed by at least min_entry_size bytes per entry:
// fails when it is negative or the entries cannot fit in the bytes left.
int cf_reader_count(cf_reader *r, int min_entry_size);

// Checked writing, the reader's counterpart: every write is attempted and the
// writer remembers whether all of them went through (failed stays 0).
struct cf_writer {
    cfile *file;
    int failed;  // 1 after the first write that did not go through
};

void cf_writer_int(cf_writer *w, int v);
void cf_writer_uint(cf_writer *w, uint v);
void cf_writer_short(cf_writer *w, short v);
void cf_writer_ushort(cf_writer *w, ushort v);
void cf_writer_ubyte(cf_writer *w, ubyte v);
void cf_writer_float(cf_writer *w, float v);
// A length-prefixed text; a null text is written empty.
void cf_writer_string_len(cf_writer *w, const char *s);
// n zero bytes.
void cf_writer_zeros(cf_writer *w, int n);

#endif
