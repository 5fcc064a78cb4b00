/*
 * Wraps POSIX and SDL calls for file sizes, waiting, time, paths, text and SDL data streams. The
 * functions keep no state between calls and do not call each other; the only order needed is that
 * a stream is opened before it is read, moved or closed. Result conventions differ, so check each
 * one: 0 means success for some and 1 for others.
 */
#include "osapi/osutil.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

int file_length(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) {
        return -1;
    }
    return (int)st.st_size;
}

void busy_wait_ms(unsigned int ms)
{
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        // Unsigned subtraction stays right when the tick count wraps: from 4294967290 to 4 it
        // gives 10.
        const Uint32 elapsed = SDL_GetTicks() - start;
        if (elapsed >= ms) {
            return;
        }
        const Uint32 left = ms - elapsed;
        if (left > BUSY_WAIT_SPIN_MS) {
            // Give the processor back for all but the last stretch; a sleep
            // may overrun a little, the spin below catches the exact tick.
            SDL_Delay(left - BUSY_WAIT_SPIN_MS);
        }
    }
}

int hires_counter_read(int64_t *counter)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    *counter = (int64_t)tv.tv_sec * 1000000 + tv.tv_usec;
    return 1;
}

// Creates the folders in front of each "/", so a last part without a trailing slash is not
// created. The result tells of the last mkdir only: 0 created, -1 not created (also when it
// already exists), 1 when none was tried.
int make_dirs_for_path(const char *path)
{
    std::string work(path);
    int result = 1;

    // The first two characters are never separators, so "/x" does not try
    // to create the root.
    size_t pos = 2;
    while (pos < work.size()) {
        size_t slash = work.find('/', pos);
        if (slash == std::string::npos) {
            break;
        }
        std::string folder = work.substr(0, slash);
        result = (mkdir(folder.c_str(), 0755) == 0) ? 0 : -1;
        pos = slash + 1;
    }
    return result;
}

// Only the last extension goes: "a/b.tar.gz" gives "b.tar". The out buffer needs
// PATH_BASE_NAME_MAX + 1 bytes.
void path_base_name(const char *path, char *out)
{
    if (!path || !out) {
        return;
    }
    const char *start = strrchr(path, '/');
    start = start ? start + 1 : path;
    const char *dot = strrchr(start, '.');
    size_t len = dot ? (size_t)(dot - start) : strlen(start);
    if (len > PATH_BASE_NAME_MAX) {
        len = PATH_BASE_NAME_MAX;
    }
    memcpy(out, start, len);
    out[len] = '\0';
}

int64_t mul_div(int a, int b, int c)
{
    if (c == 0) {
        return 0;
    }
    // The 64-bit product keeps 100000 * 100000 from overflowing before the division.
    return ((int64_t)a * (int64_t)b) / (int64_t)c;
}

void str_lower(char *text)
{
    if (!text) {
        return;
    }
    for (; *text; text++) {
        *text = (char)tolower((unsigned char)*text);
    }
}

char *int_to_str(int value, char *buf, int radix)
{
    (void)radix;
    sprintf(buf, "%d", value);
    return buf;
}

// A file name takes precedence over mem, and flags matter only for files.
SDL_RWops *rwops_open(const char *filename, const rwops_memory_desc *mem, int flags)
{
    if (filename) {
        const char *mode = "rb";
        if (flags & RWOPS_READ) {
            mode = "rb";
        } else if (flags & RWOPS_READ_WRITE) {
            mode = "r+b";
        } else if (flags & RWOPS_WRITE) {
            mode = "wb";
        }
        return SDL_RWFromFile(filename, mode);
    }
    if (mem) {
        return SDL_RWFromMem(mem->data, mem->length);
    }
    return nullptr;
}

int rwops_seek(SDL_RWops *rw, int offset, int whence)
{
    return SDL_RWseek(rw, offset, whence);
}

int rwops_read(SDL_RWops *rw, void *buf, int count)
{
    return SDL_RWread(rw, buf, 1, count);
}

int rwops_close(SDL_RWops *rw)
{
    return SDL_RWclose(rw) == 0 ? 0 : 1;
}
