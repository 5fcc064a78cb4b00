/*
 * Keeps the detail settings, the loading-progress callback, a counted random source and a sort.
 * game_busy_callback_set and game_busy_tick share the Busy_ variables: the first installs or
 * removes the callback, the second counts ticks and decides when a call is due. Both call out
 * through busy_call, whose depth counter makes a tick from inside the callback return at once.
 * Detail is overwritten as a whole from a preset, and detail_level_get_preset finds the preset
 * again by comparing fields.
 */
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"

#include "io/timer.h"

namespace {
unsigned int Rand_count = 0;

game_busy_callback Busy_callback = nullptr;
int Busy_ticks = 0;         // ticks since the callback was installed
int Busy_last_call_ticks = 0;
int Busy_fast = 0;
int Busy_next_due_ms = -1;  // -1 when none is installed
int Busy_in_callback = 0;

void busy_call(int value)
{
    Busy_in_callback++;
    Busy_callback(value);
    Busy_in_callback--;
}
}  // namespace

int rand_counted()
{
    Rand_count++;
    return rand();
}

const detail_levels Detail_presets[DETAIL_NUM_PRESETS] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
    {1, 1, 1, 1, 2, 2, 2, 1, 3, 1, 1, 1},
    {2, 2, 3, 3, 3, 3, 4, 3, 4, 1, 1, 1},
    {3, 3, 3, 4, 4, 3, 4, 4, 4, 1, 1, 1},
};

detail_levels Detail = {3, 3, 3, 4, 4, 3, 4, 4, 4, 1, 1, 1};

uint Game_detail_flags = 0xFFFFFFFFu;
int Game_detail_bias = 0;

namespace {
int detail_equal(const detail_levels &a, const detail_levels &b)
{
    return a.preset == b.preset && a.nebula_detail == b.nebula_detail &&
           a.model_detail_distance == b.model_detail_distance && a.effects_detail == b.effects_detail &&
           a.debris_amount == b.debris_amount && a.particle_amount == b.particle_amount &&
           a.star_count == b.star_count && a.shield_effects == b.shield_effects && a.lighting == b.lighting &&
           a.target_view_model == b.target_view_model && a.planets_and_suns == b.planets_and_suns &&
           a.weapon_trails == b.weapon_trails;
}
}  // namespace

static detail_level_fn Detail_level_callback = nullptr;

void detail_level_set(int preset)
{
    if (preset < 0) {
        // Only this field changes, so detail_level_get_preset now answers -1 even if the other
        // eleven values still equal a preset. The callback is not told.
        Detail.preset = DETAIL_PRESET_CUSTOM;
        return;
    }
    if (preset >= DETAIL_NUM_PRESETS) {
        return;
    }
    Detail = Detail_presets[preset];
    if (Detail_level_callback) {
        Detail_level_callback(preset);
    }
}

void detail_level_set_callback(detail_level_fn fn)
{
    Detail_level_callback = fn;
}

int detail_level_get_preset()
{
    for (int i = 0; i < DETAIL_NUM_PRESETS; i++) {
        if (detail_equal(Detail, Detail_presets[i])) {
            return i;
        }
    }
    return DETAIL_PRESET_CUSTOM;
}

int game_busy_callback_set(game_busy_callback callback, int fast)
{
    if (callback) {
        Busy_ticks = 0;
        Busy_last_call_ticks = 0;
        Busy_fast = fast;
        Busy_next_due_ms = timer_milliseconds() + GAME_BUSY_INTERVAL_MS;
        Busy_callback = callback;
        busy_call(0);
    } else if (Busy_callback) {
        // busy_call goes through Busy_callback, so the farewell call must come before the pointer
        // is cleared.
        busy_call(-1);
        Busy_callback = nullptr;
        Busy_next_due_ms = -1;
    }
    return Busy_ticks;
}

void game_busy_tick(const char *text)
{
    (void)text;
    if (Busy_in_callback || !Busy_callback) {
        return;
    }
    Busy_ticks++;
    if (timer_milliseconds() < Busy_next_due_ms) {
        // Fast mode: with the last call at tick 10, ticks 11 to 165 return here while the time is
        // not yet due, and tick 166 (a distance of 156) calls early.
        if (!(Busy_ticks - Busy_last_call_ticks > GAME_BUSY_FAST_TICKS && Busy_fast >= 1)) {
            return;
        }
    }
    Busy_last_call_ticks = Busy_ticks;
    busy_call(Busy_ticks);
    // The clock is read again after the callback, so the time it spent drawing does not count
    // towards the next 100 ms.
    Busy_next_due_ms = timer_milliseconds() + GAME_BUSY_INTERVAL_MS;
}

void insertion_sort(void *array, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    if (!array || count < 2 || size == 0 || !compare) {
        return;
    }
    ubyte *scratch = (ubyte *)mem_alloc(size, 1);
    if (!scratch) {
        return;
    }
    ubyte *base = (ubyte *)array;
    for (size_t i = 1; i < count; i++) {
        memcpy(scratch, base + i * size, size);
        size_t j = i;
        // The strict comparison stops at an equal element, which keeps equal elements in their
        // order.
        while (j > 0 && compare(base + (j - 1) * size, scratch) > 0) {
            memcpy(base + j * size, base + (j - 1) * size, size);
            j--;
        }
        if (j != i) {
            memcpy(base + j * size, scratch, size);
        }
    }
    mem_free(scratch);
}
