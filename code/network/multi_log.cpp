/*
 * Keeps the multiplayer diagnostics in one stdio stream shared by all the functions here. Opening
 * writes a banner and sets the two times that the up-time line is measured from; formatted
 * messages pass through the plain line writer, which adds the stamp, cuts and flushes. A null
 * stream is the closed state, in which writing, the up-time check and closing return at once.
 * Times come from the network clock's calendar seconds.
 */
#include "network/multi_log.h"

#include "cfile/cfile.h"
#include "network/net_clock.h"
#include "osapi/osutil.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>

#define MULTI_LOG_LINE_SIZE 1024

// A plain stream rather than a file-layer write handle: the file layer
// publishes a written file only when it is closed whole, and this log must
// be readable after a crash.
static FILE *Multi_log_file = nullptr;
static time_t Multi_log_start_time = 0;
static time_t Multi_log_last_uptime = 0;

// strftime in the C locale, whatever locale the program runs in: the stamps
// carry day and month names and AM/PM.
static void multi_log_format_time(char *out, size_t size, const char *format, time_t when)
{
    struct tm local;
    localtime_r(&when, &local);
    // Created on the first call and kept for the rest of the run. If it cannot be created, or the
    // result does not fit, the output becomes an empty string.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    if (!c_locale || strftime_l(out, size, format, &local, c_locale) == 0) {
        if (size > 0) {
            out[0] = '\0';
        }
    }
}

void multi_log_write(const char *text, bool time_stamp)
{
    if (!Multi_log_file || !text) {
        return;
    }
    char line[MULTI_LOG_LINE_SIZE];
    size_t used = 0;
    if (time_stamp) {
        multi_log_format_time(line, sizeof(line), "%m/%d %H:%M:%S~   ", net_clock_get()->calendar_seconds());
        used = strlen(line);
    }
    // The stamp takes 18 characters, which leaves 1024 - 1 - 18 = 1005 for the text.
    size_t room = sizeof(line) - 1 - used;
    size_t text_len = strlen(text);
    if (text_len > room) {
        text_len = room;
    }
    memcpy(line + used, text, text_len);
    used += text_len;
    line[used] = '\0';
    fputs(line, Multi_log_file);
    fputc('\n', Multi_log_file);
    fflush(Multi_log_file);
}

void multi_log_printf(const char *format, ...)
{
    if (!Multi_log_file || !format) {
        return;
    }
    char text[MULTI_LOG_LINE_SIZE];
    va_list args;
    va_start(args, format);
    // Cuts at 1023 characters; multi_log_write then cuts again to make room for the stamp.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    multi_log_write(text, true);
}

void multi_log_open()
{
    if (Multi_log_file) {
        multi_log_close();
    }
    char path[CF_MAX_PATH_LENGTH];
    if (!cf_build_path(path, sizeof(path), CF_TYPE_DATA, MULTI_LOG_FILENAME)) {
        return;
    }
    make_dirs_for_path(path);
    Multi_log_file = fopen(path, "w");
    if (!Multi_log_file) {
        return;
    }
    const time_t now = net_clock_get()->calendar_seconds();
    char banner[256];
    multi_log_format_time(banner, sizeof(banner),
                          "Corvessan Multi Log - Opened %a, %b %d, %Y  at %I:%M%p\n----\n----\n----\n\n", now);
    multi_log_write(banner, false);
    Multi_log_start_time = now;
    Multi_log_last_uptime = now;
}

void multi_log_uptime()
{
    if (!Multi_log_file) {
        return;
    }
    const time_t now = net_clock_get()->calendar_seconds();
    // Exactly 2520 seconds is not yet enough. At 2521 the line reads 0 hours, 42 minutes, and 1
    // seconds.
    if (now - Multi_log_last_uptime <= MULTI_LOG_UPTIME_INTERVAL) {
        return;
    }
    const long long up = (long long)(now - Multi_log_start_time);
    multi_log_printf("Server has been active for %d hours, %d minutes, and %d seconds", (int)(up / 3600),
                     (int)((up / 60) % 60), (int)(up % 60));
    // Counted from the line just written, not from a fixed grid, so a late call shifts the
    // following ones.
    Multi_log_last_uptime = now;
}

void multi_log_close()
{
    if (!Multi_log_file) {
        return;
    }
    char banner[256];
    multi_log_format_time(banner, sizeof(banner),
                          "\n\n----\n----\n----\nCorvessan Multi Log - Closing on %a, %b %d, %Y  at %I:%M%p",
                          net_clock_get()->calendar_seconds());
    multi_log_write(banner, false);
    fclose(Multi_log_file);
    Multi_log_file = nullptr;
}
