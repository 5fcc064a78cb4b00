// The frame clock: each frame's time step (capped, clamped, compressed), the
// nesting stop of game time, the frame-rate meter and the skill level.

#include "corvessan2/corvessan2.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "hud/hud.h"
#include "io/timer.h"
#include "math/fix.h"
#include "osapi/osutil.h"
#include "corvessan2/frametime_internal.h"

// 1/30 s, the step of the very first frame.
#define FIRST_FRAME_TIME 0x888
// The longest step a frame may take: a quarter of a second.
#define MAX_FRAME_TIME 0x4000
// 32767 seconds in 16.16, about nine hours. It sits 0xffff below the largest 32-bit value, so a
// total still under it has room for one more step of up to a second.
#define TOTAL_TIME_WRAP 0x7fff0000
#define FPS_RING_SIZE 16

fix frametime_fix = 0;
float flFrametime = 0.0f;
float flRealframetime = 0.0f;
fix last_frame_time = 0;
fix time_compression = F1_0;
fix time_compression_target = F1_0;
fix time_compression_rate = 0;
ubyte time_compression_locked = 0;
fix game_total_time = 0;
fix mission_time = 0;
int game_clock_pause_depth = 0;
fix paused_elapsed = 0;
int paused_ticker = -1;
int framerate_cap = 120;
int mission_not_started = 0;
int game_frame_count = 0;
int game_skill_level = 1;
int standalone_framerate = 0;

namespace {
game_frame_wait_fn Frame_wait = busy_wait_ms;

float Fps_ring[FPS_RING_SIZE];
float Fps_sum = 0.0f;
// -1 means the ring has not been cleared yet; the first call of the meter does that and moves the
// index to 0.
int Fps_index = -1;
float Fps_value = 0.0f;
char Fps_text[32] = "FPS: ?";

// Fractions of a millisecond are dropped: 0.0083 s gives 8. Zero and negative input give 0,
// because casting a negative float to unsigned is undefined.
unsigned int seconds_to_wait_ms(float seconds)
{
    const float ms = seconds * 1000.0f;
    return ms > 0.0f ? (unsigned int)ms : 0;
}

// Moves the ramp by one frame. It must run while frametime_fix still holds the uncompressed step,
// so that a ramp lasts real seconds whatever the compression is. With a rate of 0.5 per second and
// a step of 0.25 s, compression changes by 0.125.
void step_time_compression()
{
    if (time_compression == time_compression_target || time_compression_rate == 0) {
        return;
    }
    const bool was_below = time_compression < time_compression_target;
    time_compression += fix_mul(time_compression_rate, frametime_fix);
    const bool is_below = time_compression < time_compression_target;
    const bool is_above = time_compression > time_compression_target;
    // A step that jumps across the target in either direction is pulled back onto it. From then on
    // the equality test above ends the ramp, so compression does not swing around the target.
    if ((was_below && is_above) || (!was_below && is_below)) {
        time_compression = time_compression_target;
    }
}
}

void game_set_frame_wait(game_frame_wait_fn wait)
{
    Frame_wait = wait ? wait : busy_wait_ms;
}

void game_set_frametime(int state)
{
    fix now = timer_fixed_seconds_frame();

    // Zero marks that there is no earlier frame to measure from; the difference would otherwise be
    // the whole timer reading.
    if (last_frame_time == 0) {
        frametime_fix = FIRST_FRAME_TIME;
    } else {
        frametime_fix = now - last_frame_time;
    }

    // Before the mission's start the flight advances in fixed quarter seconds.
    if (mission_not_started && state == GS_STATE_GAME_PLAY) {
        frametime_fix = MAX_FRAME_TIME;
    }

    if (!Cmdline_no_fps_capping && framerate_cap > 0) {
        // A cap of 120 gives 65536 / 120 = 546, about 8.3 ms. The timer is read again after the
        // wait so that the time spent waiting is not counted a second time in the next frame.
        const fix cap = F1_0 / framerate_cap;
        if (frametime_fix < cap) {
            // The wait ends on the tick, so the frame takes exactly the cap.
            Frame_wait(seconds_to_wait_ms(f2fl(cap - frametime_fix)));
            frametime_fix = cap;
            now = timer_fixed_seconds_frame();
        }
    }

    if (game_is_standalone() && standalone_framerate > 0) {
        const float frame_seconds = 1.0f / (float)standalone_framerate;
        const float measured = f2fl(frametime_fix);
        if (frame_seconds > measured) {
            const float wait = frame_seconds - measured;
            Frame_wait(seconds_to_wait_ms(wait));
            // Here the clock is moved on by the computed wait instead of being read again. At 30
            // frames per second with 0.010 s measured, the wait is 0.0233 s and the step comes out
            // near 0.0333 s.
            now += (fix)(wait * 65536.0f);
            frametime_fix = now - last_frame_time;
        }
    }

    // Time beyond the limit is dropped, not carried over, since last_frame_time still becomes the
    // full reading. A two-second stall moves the game by a quarter second before compression.
    if (frametime_fix > MAX_FRAME_TIME) {
        frametime_fix = MAX_FRAME_TIME;
    }

    // Taken before compression, so the frame-rate meter measures real frames even in slowed or
    // quickened time.
    flRealframetime = f2fl(frametime_fix);

    step_time_compression();
    frametime_fix = fix_mul(frametime_fix, time_compression);

    last_frame_time = now;

    flFrametime = f2fl(frametime_fix);
    timestamp_advance(flFrametime);

    if (game_total_time >= TOTAL_TIME_WRAP) {
        game_total_time = 0;
    }
    game_total_time += frametime_fix;
}

void game_clock_pause()
{
    // Only the outermost pause records the state. Inner ones just raise the depth, so they cannot
    // overwrite the moment at which the clock stopped.
    if (game_clock_pause_depth == 0) {
        const fix elapsed = timer_fixed_seconds_frame() - last_frame_time;
        paused_elapsed = elapsed > 0 ? elapsed : 0;
        paused_ticker = timestamp_now();
    }
    game_clock_pause_depth++;
}

void game_clock_resume()
{
    if (game_clock_pause_depth <= 0) {
        // A stray resume must not start the clock under a later pause.
        Warning("Game clock resumed without a pause\n");
        game_clock_pause_depth = 0;
        return;
    }
    game_clock_pause_depth--;
    if (game_clock_pause_depth == 0) {
        // Back-dates the last frame so that the pause vanishes from the next step. Paused at 10.00
        // s with the last frame at 9.99 and resumed at 15.00, it becomes 14.99. The timestamp
        // ticker is put back for the same reason.
        last_frame_time = timer_fixed_seconds_frame() - paused_elapsed;
        timestamp_set_ticker(paused_ticker);
        paused_ticker = -1;
    }
}

void game_set_time_compression(float value, float seconds)
{
    if (seconds > 0.0f) {
        time_compression_target = (fix)(value * 65536.0f);
        // The rate is signed. Going from 1.0 to 0.5 in 2 seconds gives -0.25 per second, stored as
        // -16384.
        const float per_second = (float)(time_compression_target - time_compression) / 65536.0f / seconds;
        time_compression_rate = (fix)(per_second * 65536.0f);
    } else {
        time_compression = time_compression_target = (fix)(value * 65536.0f);
        time_compression_rate = 0;
    }
}

void game_scale_time_compression(float factor)
{
    // Scales the current value, not the target, and drops a ramp in progress: halfway between 1.0
    // and 2.0, a factor of 2 gives a steady 3.0.
    time_compression = (fix)(f2fl(time_compression) * factor * 65536.0f);
    time_compression_target = time_compression;
    time_compression_rate = 0;
}

void game_reset_time_compression()
{
    time_compression = F1_0;
    time_compression_target = F1_0;
    time_compression_rate = 0;
}

void game_set_time_compression_lock(int flag)
{
    time_compression_locked = flag ? 1 : 0;
}

fix game_get_total_time()
{
    return game_total_time;
}

void game_advance_mission_time()
{
    mission_time += frametime_fix;
}

void game_frame_rate_meter()
{
    if (Fps_index == -1) {
        for (float &slot : Fps_ring) {
            slot = 0.0f;
        }
        Fps_sum = 0.0f;
        Fps_index = 0;
    }

    // Keeps a running sum by swapping the oldest step for the newest, so the ring is not added up
    // each frame. Sixteen steps of 0.02 s sum to 0.32 and show as 50.0.
    Fps_sum = Fps_sum - Fps_ring[Fps_index] + flRealframetime;
    Fps_ring[Fps_index] = flRealframetime;
    Fps_index = (Fps_index + 1) % FPS_RING_SIZE;

    if (Fps_sum != 0.0f) {
        const int frames = game_frame_count <= 15 ? game_frame_count : 16;
        Fps_value = (float)frames / Fps_sum;
        snprintf(Fps_text, sizeof(Fps_text), "FPS: %.1f", Fps_value);
    } else {
        SAFE_STRCPY(Fps_text, "FPS: ?");
    }

    game_frame_count++;

    if (Cmdline_fps) {
        gr_set_color_record(&Hud_bright_green);
        gr_screen.gf_string(20, 100, Fps_text, true);
    }
}

void game_increase_skill_level()
{
    game_skill_level++;
    // Wraps from the highest level back to 0, so repeated calls cycle through the levels.
    if (game_skill_level >= NUM_SKILL_LEVELS) {
        game_skill_level = 0;
    }
}

int game_get_default_skill_level()
{
    return 1;
}
