/*
 * Serves two clocks that do not feed each other: real milliseconds from SDL or an injected source,
 * and a game ticker that moves only through the timestamp setters and timestamp_advance. The
 * real-time reads depend on Timer_ready, so timer_init has to run first, while the timestamp calls
 * work without it. Stamps are plain ints compared with the ticker, so there is nothing to register
 * or free.
 */
#include "io/timer.h"
#include "io/timer_internal.h"

#include <SDL.h>

namespace {
int Timer_ready = 0;
SDL_mutex *Timer_mutex = nullptr;  // created and destroyed, never taken
timer_ms_source Ms_source = nullptr;
int Timestamp_ticker = 2;

uint32_t read_ticks()
{
    return Ms_source ? Ms_source() : SDL_GetTicks();
}
}

void timer_init()
{
    if (Timer_ready) {
        return;
    }
    // Start SDL's timer here so ticks count from 0 even without a display.
    SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_NOPARACHUTE);
    Timer_mutex = SDL_CreateMutex();
    Timer_ready = 1;
    // Kept apart from Timer_ready, so a close followed by a new init does not register the exit
    // handler twice.
    static bool close_at_exit_registered = false;
    if (!close_at_exit_registered) {
        close_at_exit_registered = true;
        atexit(timer_close);
    }
}

void timer_close()
{
    if (Timer_ready) {
        Timer_ready = 0;
        if (Timer_mutex) {
            SDL_DestroyMutex(Timer_mutex);
            Timer_mutex = nullptr;
        }
    }
}

void timer_set_ms_source(timer_ms_source source)
{
    Ms_source = source;
}

int timer_milliseconds()
{
    if (!Timer_ready) {
        return 0;
    }
    return (int)read_ticks();
}

fix timer_fixed_seconds()
{
    if (!Timer_ready) {
        return 0;
    }
    uint64_t ticks = read_ticks();
    // 1500 ticks give 98304, which is 1.5 in 16.16.
    return (fix)(uint32_t)((ticks * 65536) / 1000);
}

fix timer_fixed_seconds_frame()
{
    return timer_fixed_seconds();
}

void timer_frame_begin() {}
void timer_frame_end() {}

void timestamp_reset()
{
    Timestamp_ticker = 2;
}

void timestamp_set_ticker(int ticker)
{
    Timestamp_ticker = ticker;
}

void timestamp_advance(float frametime)
{
    int64_t value = (int64_t)Timestamp_ticker + (int64_t)(frametime * 1000.0f);
    if (value >= TIMESTAMP_WRAP) {
        value = 2;
    }
    if (value <= 1) {
        value = 2;
    }
    Timestamp_ticker = (int)value;
}

int timestamp(int delay_ms)
{
    if (delay_ms < 0) {
        return 0;
    }
    if (delay_ms == 0) {
        return 1;
    }
    int64_t sum = (int64_t)Timestamp_ticker + delay_ms;
    if (sum >= TIMESTAMP_WRAP) {
        sum -= TIMESTAMP_WRAP_STEP;
    }
    // A sum of exactly 0x40000000 wraps to 1, which would read as at once, so it becomes 2.
    if (sum <= 1) {
        return 2;
    }
    return (int)sum;
}

int timestamp_now()
{
    return Timestamp_ticker;
}

int timestamp_until(int stamp)
{
    return stamp - Timestamp_ticker;
}

bool timestamp_passed(int stamp)
{
    return stamp != 0 && Timestamp_ticker >= stamp;
}

bool timestamp_is_set(int stamp)
{
    return stamp != 0;
}

bool timestamp_elapsed_since(int start, int duration_ms)
{
    if (duration_ms <= 0) {
        return true;
    }
    // Widened so that a late start plus a long duration cannot overflow an int.
    return (int64_t)Timestamp_ticker >= (int64_t)start + duration_ms;
}
