/*
 * Basic types, the error and warning reporters, consistency checks and the
 * memory wrappers that every module of the engine uses.
 *
 * Invariants callers rely on:
 * - fatal_error never returns; the process ends with status 1 through the
 *   normal exit path (handlers registered with atexit still run).
 * - report_warning is a developer warning: it has no effect in the program.
 *   Only a sink that test support installs (errors_internal.h) sees its
 *   text.
 * - mem_free accepts a null pointer; allocations that may not fail end the
 *   program with "Out of memory.".
 */
#ifndef GLOBALINCS_PSTYPES_H
#define GLOBALINCS_PSTYPES_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

typedef uint8_t ubyte;
typedef int8_t sbyte;
typedef uint16_t ushort;
typedef uint32_t uint;
typedef int32_t fix;  // 16.16 fixed point

#define F1_0 65536
#define i2f(i) ((fix)((i) * 65536))
#define f2i(f) ((f) >> 16)
#define f2fl(f) (((float)(f)) / 65536.0f)
#define fl2f(fl) ((fix)((fl) * 65536.0f))

#if defined(__GNUC__)
#define ENGINE_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#define ENGINE_NORETURN __attribute__((noreturn))
#else
#define ENGINE_PRINTF(fmt_index, first_arg)
#define ENGINE_NORETURN
#endif

// Marks the body of a placeholder for a service whose owning module is not
// built yet. Does nothing at run time; `grep -rn ENGINE_STUB code/` lists
// what remains to be built.
#define ENGINE_STUB() ((void)0)

// Shows the fatal alert ("Error: %s\n\nFile: %s\nLine %d\n", message cut to
// 238 characters, report cut to 1023) and ends the process with status 1.
ENGINE_NORETURN void fatal_error(const char *filename, int line, const char *format, ...) ENGINE_PRINTF(3, 4);

// Developer warning: takes the source position and message and does nothing
// unless a sink is installed.
void report_warning(const char *filename, int line, const char *format, ...) ENGINE_PRINTF(3, 4);

// Writes "%s: \"%s\"\n" (caption, text) to stderr; returns 0 (acknowledged).
int message_box_stderr(void *owner, const char *text, const char *caption);

#define Error(...) fatal_error(__FILE__, __LINE__, __VA_ARGS__)
#define Warning(...) report_warning(__FILE__, __LINE__, __VA_ARGS__)

// Consistency checks: a failure takes the fatal road with "Verify failure: %s\n".
#define Verify(expr)                                                       \
    do {                                                                   \
        if (!(expr)) {                                                     \
            fatal_error(__FILE__, __LINE__, "Verify failure: %s\n", #expr); \
        }                                                                  \
    } while (0)
#define Assert(expr) Verify(expr)
#define Assertion(expr, ...) Verify(expr)

// Memory wrappers. may_fail = 0: the caller cannot cope with a null result,
// so a failed allocation is fatal ("Out of memory.").
void *mem_alloc(size_t size, int may_fail = 0);
// Releases a non-null block; always returns null.
void *mem_free(void *block);
// Null block: allocates, and a failure is fatal even when may_fail is set.
// Otherwise returns null only when may_fail is set and size is positive.
void *mem_realloc(void *block, size_t size, int may_fail = 0);
char *mem_strdup(const char *text);
// n + 1 bytes holding at most n characters of text, zero padded.
char *mem_strndup(const char *text, size_t n);

#define SAFE_STRCPY(dst, src) engine_strlcpy((dst), (src), sizeof(dst))
// Copies at most size - 1 characters and always terminates (size > 0).
// Returns the length of src, so a result >= size means it was cut.
size_t engine_strlcpy(char *dst, const char *src, size_t size);

#endif
