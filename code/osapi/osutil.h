/*
 * Portable replacements of a few operating-system services: file length,
 * waiting, a microsecond counter, folders, path and text helpers, and a small
 * stream interface over SDL's read/write streams.
 *
 * None of these keep state; all are safe on any thread and may be called
 * during static initialisation.
 */
#ifndef OSAPI_OSUTIL_H
#define OSAPI_OSUTIL_H

#include "globalincs/pstypes.h"

struct SDL_RWops;

// Size of an open file in bytes from its status; -1 when it cannot be read.
int file_length(int fd);

// The last stretch of a wait, in milliseconds, that busy_wait_ms spins
// through rather than sleeps.
#define BUSY_WAIT_SPIN_MS 1

// Returns once SDL's tick count has moved ms past its value at entry (never
// before). Sleeps while more than BUSY_WAIT_SPIN_MS remain, then polls the
// tick count, so a wait costs little processor time yet keeps the tick's
// precision.
void busy_wait_ms(unsigned int ms);

// Microseconds of wall-clock time (frequency 1,000,000); always returns 1.
int hires_counter_read(int64_t *counter);

// Creates every folder of path up to its last "/" (mode 0755). Returns 1 when
// nothing was tried, else the result of the last attempt (0 ok, -1 failed,
// which includes "already exists"). Paths of any length are handled.
int make_dirs_for_path(const char *path);

#define PATH_BASE_NAME_MAX 254
// File-name part of path without folders and extension, at most 254
// characters; out must hold PATH_BASE_NAME_MAX + 1 bytes. Null arguments: no-op.
void path_base_name(const char *path, char *out);

// a * b / c in 64 bits, truncated toward zero; 0 when c is 0.
int64_t mul_div(int a, int b, int c);

// Lower-cases in place; null is ignored.
void str_lower(char *text);

// "%d" of value into buf; returns buf. The radix argument is ignored.
char *int_to_str(int value, char *buf, int radix);

// In-memory stream descriptor: only the length and the data are used.
struct rwops_memory_desc {
    int length;
    void *data;
};

#define RWOPS_READ 0x1
#define RWOPS_READ_WRITE 0x2
#define RWOPS_WRITE 0x4

// File name given: opens it ("rb", "r+b" or "wb" by the first matching flag,
// "rb" when none). Else the memory block. Else null.
SDL_RWops *rwops_open(const char *filename, const rwops_memory_desc *mem, int flags);
int rwops_seek(SDL_RWops *rw, int offset, int whence);
int rwops_read(SDL_RWops *rw, void *buf, int count);
// 0 when the close succeeded, 1 on error.
int rwops_close(SDL_RWops *rw);

#endif
