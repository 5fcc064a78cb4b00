/*
 * Program-wide small services: the common random source, the loading-progress
 * (busy) callback, the detail settings with their four presets, and a stable
 * insertion sort. The standard colours live in globalincs/alphacolors.h.
 *
 * Invariants callers rely on:
 * - Detail starts as preset DETAIL_PRESET_HIGHEST (static initialisation).
 * - The busy callback is never entered twice: ticks from inside it are ignored.
 */
#ifndef GLOBALINCS_SYSTEMVARS_H
#define GLOBALINCS_SYSTEMVARS_H

#include "globalincs/pstypes.h"

// The next value of the C library's generator (0 to 0x7FFFFFFF). Every random
// decision not seeded separately goes through it.
int rand_counted();

// Twelve detail settings; level 0 of each is the lowest.
struct detail_levels {
    int preset;                 // preset 0 to 3 these came from, -1 when custom
    int nebula_detail;
    int model_detail_distance;
    int effects_detail;
    int debris_amount;
    int particle_amount;
    int star_count;
    int shield_effects;
    int lighting;
    int target_view_model;      // 1: the target monitor shows the model
    int planets_and_suns;       // 1: background planets and suns are drawn
    int weapon_trails;          // 1: weapon trails are made and drawn
};

#define DETAIL_NUM_PRESETS 4
#define DETAIL_PRESET_CUSTOM (-1)
#define DETAIL_PRESET_HIGHEST 3

// Drawing features that can be switched off as a whole (all bits set at
// start); DETAIL_FLAG_MODELS clear draws models as spheres.
#define DETAIL_FLAG_MODELS 0x10
extern uint Game_detail_flags;
// Developer detail bias, subtracted from every model detail level chosen (0
// unless changed by a developer key).
extern int Game_detail_bias;

// The current detail settings (preset 3 at start).
extern detail_levels Detail;

// 0 to 3: copies that preset into Detail and tells the installed callback
// (the game's: the nebula's own detail). Negative: marks the settings custom
// (preset -1) and keeps every other field. Values above 3 are ignored.
void detail_level_set(int preset);
// Who hears of a preset chosen by detail_level_set; null for nobody.
typedef void (*detail_level_fn)(int preset);
void detail_level_set_callback(detail_level_fn fn);
// The first preset (0 to 3) whose twelve values all equal Detail, or -1.
int detail_level_get_preset();

// Loading progress. The callback receives 0 when installed, the tick count on
// each due tick and -1 when removed.
typedef void (*game_busy_callback)(int count);
#define GAME_BUSY_INTERVAL_MS 100
#define GAME_BUSY_FAST_TICKS 155

// With a callback: installs it (due in 100 ms) and calls it with 0. With null:
// calls the installed one with -1 and removes it. Returns the tick count.
int game_busy_callback_set(game_busy_callback callback, int fast = 0);
// One step of loading progress; the text is ignored. Calls the callback when
// it is due (or, in fast mode, after 155 ticks without a call).
void game_busy_tick(const char *text = nullptr);

// Sorts count elements of size bytes in place; equal elements keep their
// order. Does nothing when the scratch element cannot be allocated.
void insertion_sort(void *array, size_t count, size_t size, int (*compare)(const void *, const void *));

#endif
