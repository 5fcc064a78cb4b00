/*
 * Preloaded into the built game by the real-window tests that ask for it
 * (screentest::Options::fixed_step): the game's clock moves by one frame's
 * length at each picture it shows, and by the length of each wait it asks
 * for, whatever the machine's load. On a loaded machine the flight then
 * runs the same frames, more slowly, where the machine's clock would have
 * stretched each frame (and made the fights and timers come out
 * otherwise). Each picture still takes at least a frame's length of real
 * time, so what the test sends over real time (a key held, a click) meets
 * the game at the same pace as before.
 *
 * FRAME_CLOCK_FPS gives the rate (the frame cap the test's settings give
 * the game); the game itself never reads it. When FRAME_CLOCK_STATUS names
 * a file, the clock's reading is written into it every few pictures, so
 * that a test can wait on the game's own time rather than on the machine's.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef uint32_t (*ticks_fn)(void);
typedef void (*delay_fn)(uint32_t);
typedef void (*swap_fn)(void);

static pthread_mutex_t Lock = PTHREAD_MUTEX_INITIALIZER;
static int Fps = 0;
static uint64_t Frames = 0;      /* pictures shown */
static uint64_t Waited_ms = 0;   /* waits asked for, and spins (below) */
static uint32_t Last_read = 0;
static unsigned Same_reads = 0;
static uint64_t Next_real_ns = 0;

/* A loop that waits for the clock to move without asking to wait (the last
 * stretch of a busy wait) sees it move by a millisecond every so many reads
 * in a row, so that it ends; far more than a frame reads it. */
enum { SPIN_READS_PER_MS = 10000 };

static int fps(void)
{
    if (Fps == 0) {
        const char *text = getenv("FRAME_CLOCK_FPS");
        const int n = text ? atoi(text) : 0;
        Fps = n >= 1 && n <= 1000 ? n : 30;
    }
    return Fps;
}

/* Starts at a second, as a clock just started would not read 0 for long. */
static uint32_t now_ms(void)
{
    return (uint32_t)(1000 + (Frames * 1000 + (uint64_t)fps() / 2) / (uint64_t)fps() + Waited_ms);
}

static uint64_t real_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

/* The clock's reading, fixed width, over the last one. */
static void write_status(uint32_t clock_ms)
{
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("FRAME_CLOCK_STATUS");
        fd = path && *path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    }
    if (fd < 0) {
        return;
    }
    char text[16];
    const int n = snprintf(text, sizeof text, "%010u\n", clock_ms);
    if (n > 0 && pwrite(fd, text, (size_t)n, 0) < 0) {
        fd = -1;
    }
}

uint32_t SDL_GetTicks(void)
{
    pthread_mutex_lock(&Lock);
    uint32_t t = now_ms();
    if (t == Last_read && ++Same_reads >= SPIN_READS_PER_MS) {
        Waited_ms++;
        Same_reads = 0;
        t = now_ms();
    } else if (t != Last_read) {
        Same_reads = 0;
    }
    Last_read = t;
    pthread_mutex_unlock(&Lock);
    return t;
}

void SDL_Delay(uint32_t ms)
{
    static delay_fn real_delay;
    if (!real_delay) {
        real_delay = (delay_fn)dlsym(RTLD_NEXT, "SDL_Delay");
    }
    pthread_mutex_lock(&Lock);
    Waited_ms += ms;
    pthread_mutex_unlock(&Lock);
    if (real_delay) {
        real_delay(ms);
    }
}

void SDL_GL_SwapBuffers(void)
{
    static swap_fn real_swap;
    if (!real_swap) {
        real_swap = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
    }
    if (real_swap) {
        real_swap();
    }
    /* A frame's length of real time at least since the last picture; after
     * a slow one the next is not hurried to catch up. */
    const uint64_t frame_ns = 1000000000u / (uint64_t)fps();
    uint64_t now = real_ns();
    if (Next_real_ns > now) {
        const uint64_t left = Next_real_ns - now;
        struct timespec ts = {(time_t)(left / 1000000000u), (long)(left % 1000000000u)};
        nanosleep(&ts, NULL);
        now = Next_real_ns;
    }
    Next_real_ns = now + frame_ns;
    pthread_mutex_lock(&Lock);
    Frames++;
    const uint64_t frames = Frames;
    const uint32_t clock_ms = now_ms();
    pthread_mutex_unlock(&Lock);
    if (frames % 10 == 0) {
        write_status(clock_ms);
    }
}
