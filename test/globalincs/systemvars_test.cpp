/*
 * Drives process-wide helpers with known input and compares the results with tables or with a
 * standard counterpart: detail presets, the busy callback under a fake clock, insertion_sort
 * against std::stable_sort, rand_counted against rand, and the standard alpha colours. Detail, the
 * two callbacks and the random sequence are shared by the whole process. The preset tests
 * therefore run on a fixture that puts Detail back, the callback tests uninstall what they
 * installed by passing nullptr, and the tests that use random numbers seed the generator first.
 */
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

#include "globalincs/alphacolors.h"
#include "globalincs/alphacolors_internal.h"
#include "graphics/2d.h"
#include "support/sdl_input.h"

namespace {

// Gives the settings an index so that a loop can compare them with a table row. The order here is
// the column order of the expected table in PresetValues, with preset itself at 0; i must be 0 to
// 11.
int as_array(const detail_levels &d, int i)
{
    const int values[12] = {d.preset,          d.nebula_detail,   d.model_detail_distance, d.effects_detail,
                            d.debris_amount,   d.particle_amount, d.star_count,            d.shield_effects,
                            d.lighting,        d.target_view_model, d.planets_and_suns,    d.weapon_trails};
    return values[i];
}

// Restores the global Detail after each test. The preset callback is not covered, so a test that
// installs one has to remove it itself.
class DetailTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Detail; }
    void TearDown() override { Detail = saved_; }
    detail_levels saved_;
};

}  // namespace

// Runs without the fixture because it reads the start-up value. It holds in any test order only
// while the other tests put Detail back.
TEST(Detail, StartsAsTheHighestPreset)
{
    EXPECT_EQ(detail_level_get_preset(), 3);
    EXPECT_EQ(Detail.preset, 3);
}

TEST_F(DetailTest, PresetValues)
{
    const int expected[4][12] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0},
        {1, 1, 1, 1, 2, 2, 2, 1, 3, 1, 1, 1},
        {2, 2, 3, 3, 3, 3, 4, 3, 4, 1, 1, 1},
        {3, 3, 3, 4, 4, 3, 4, 4, 4, 1, 1, 1},
    };
    for (int p = 0; p < 4; p++) {
        detail_level_set(p);
        EXPECT_EQ(detail_level_get_preset(), p);
        for (int f = 0; f < 12; f++) {
            EXPECT_EQ(as_array(Detail, f), expected[p][f]) << "preset " << p << " field " << f;
        }
    }
}

TEST_F(DetailTest, ChangedFieldMakesTheSettingsCustom)
{
    detail_level_set(2);
    EXPECT_EQ(detail_level_get_preset(), 2);
    // Preset 2 has a star_count of 4. The preset field still says 2 here, so the -1 shows that the
    // getter compares the values instead of trusting that field.
    Detail.star_count = 1;
    EXPECT_EQ(detail_level_get_preset(), -1);

    // Negative: only the preset field changes.
    detail_level_set(1);
    detail_level_set(-1);
    EXPECT_EQ(Detail.preset, -1);
    detail_levels expected = Detail_presets[1];
    expected.preset = -1;
    for (int f = 0; f < 12; f++) {
        EXPECT_EQ(as_array(Detail, f), as_array(expected, f)) << f;
    }
    EXPECT_EQ(detail_level_get_preset(), -1);

    // Values all matching a preset but field 0 still count as custom.
    Detail = Detail_presets[0];
    // Field 0 now names preset 3 while the rest are the values of preset 0, so no preset matches
    // in full.
    Detail.preset = 3;
    EXPECT_EQ(detail_level_get_preset(), -1);

    // Out of range presets are not applied.
    detail_level_set(0);
    // The presets are 0 to 3, so 4 is the first index past the end; preset 0 must stay in force.
    detail_level_set(4);
    EXPECT_EQ(detail_level_get_preset(), 0);
}

TEST_F(DetailTest, TheCallbackHearsEveryPresetApplied)
{
    // A lambda without captures can still reach a static, so the callback can record into it.
    // Being static, it also outlives the test, hence the clear before use.
    static std::vector<int> heard;
    heard.clear();
    detail_level_set_callback([](int preset) { heard.push_back(preset); });
    detail_level_set(2);
    detail_level_set(-1);  // custom: nothing applied
    detail_level_set(4);   // out of range: nothing applied
    detail_level_set(0);
    detail_level_set_callback(nullptr);
    detail_level_set(3);
    EXPECT_EQ(heard, (std::vector<int>{2, 0}));
}

namespace {
std::vector<int> Busy_calls;
void record_busy(int count)
{
    Busy_calls.push_back(count);
    // A tick from inside the callback must neither call it again, which would recurse without end,
    // nor be counted: the totals of 302 and 304 below leave no room for nested ticks.
    game_busy_tick("from inside");  // ignored: no re-entry
}
}  // namespace

TEST(BusyCallback, CalledAtMostEvery100ms)
{
    testutil::FakeClock clock(2000);
    Busy_calls.clear();
    EXPECT_EQ(game_busy_callback_set(record_busy, 0), 0);
    ASSERT_EQ(Busy_calls, std::vector<int>({0}));

    for (int i = 0; i < 300; i++) {
        game_busy_tick("** starting game_level_init() **");
    }
    EXPECT_EQ(Busy_calls.size(), 1u);  // not due yet, fast mode off
    // The callback was last called at 2000, on installation. At 2099 only 99 ms have passed; at
    // 2100 the call is due, and it reports 300 + 2 = 302 ticks.
    clock.set(2099);
    game_busy_tick();
    EXPECT_EQ(Busy_calls.size(), 1u);
    clock.set(2100);
    game_busy_tick();
    ASSERT_EQ(Busy_calls.size(), 2u);
    EXPECT_EQ(Busy_calls[1], 302);
    // The interval now runs from the call at 2100, so 2150 is too early and 2200 is exactly due.
    clock.set(2150);
    game_busy_tick();
    EXPECT_EQ(Busy_calls.size(), 2u);
    clock.set(2200);
    game_busy_tick();
    EXPECT_EQ(Busy_calls.size(), 3u);

    // Removal returns the ticks counted, 300 + 4 = 304, and calls the outgoing callback one last
    // time with -1.
    EXPECT_EQ(game_busy_callback_set(nullptr), 304);
    EXPECT_EQ(Busy_calls.back(), -1);
    size_t calls = Busy_calls.size();
    clock.set(5000);
    game_busy_tick();
    EXPECT_EQ(Busy_calls.size(), calls);
    game_busy_callback_set(nullptr);  // none installed: nothing happens
    EXPECT_EQ(Busy_calls.size(), calls);
}

TEST(BusyCallback, FastModeAlsoCallsAfter155Ticks)
{
    testutil::FakeClock clock(2000);
    Busy_calls.clear();
    game_busy_callback_set(record_busy, 1);
    // The clock stands still at 2000, so only the tick count can trigger a call. After 155 ticks
    // nothing happens, the 156th calls, and the count starts afresh: the next call comes at 2 x
    // 156 = 312.
    for (int i = 0; i < 155; i++) {
        game_busy_tick();
    }
    EXPECT_EQ(Busy_calls.size(), 1u);
    game_busy_tick();  // tick 156
    ASSERT_EQ(Busy_calls.size(), 2u);
    EXPECT_EQ(Busy_calls[1], 156);
    for (int i = 0; i < 155; i++) {
        game_busy_tick();
    }
    EXPECT_EQ(Busy_calls.size(), 2u);
    game_busy_tick();
    EXPECT_EQ(Busy_calls.size(), 3u);
    EXPECT_EQ(Busy_calls[2], 312);
    game_busy_callback_set(nullptr);
}

namespace {
struct Keyed {
    int key;
    // Holds the index before sorting. The comparison ignores it, so records with equal keys reveal
    // whether they kept their order.
    int order;
};
int compare_keyed(const void *a, const void *b)
{
    // The keys are 0 to 4, so the difference cannot overflow.
    return ((const Keyed *)a)->key - ((const Keyed *)b)->key;
}
int compare_bytes(const void *a, const void *b)
{
    // The bytes are read as unsigned and widened before subtracting; read as signed, 200 would be
    // negative and sort before 0.
    return (int)*(const unsigned char *)a - (int)*(const unsigned char *)b;
}
}  // namespace

TEST(InsertionSort, StableAgainstAReference)
{
    srand(7);
    for (int n : {0, 1, 2, 3, 17, 200}) {
        std::vector<Keyed> items(n);
        for (int i = 0; i < n; i++) {
            // With only five possible keys, lists of 17 and 200 are bound to hold duplicates,
            // without which stability would go untested.
            items[i] = {rand() % 5, i};
        }
        std::vector<Keyed> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
        insertion_sort(items.data(), items.size(), sizeof(Keyed), compare_keyed);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(items[i].key, expected[i].key) << n << " " << i;
            EXPECT_EQ(items[i].order, expected[i].order) << n << " " << i;
        }
    }

    unsigned char bytes[] = {9, 3, 3, 200, 0, 7};
    insertion_sort(bytes, sizeof(bytes), 1, compare_bytes);
    const unsigned char sorted[] = {0, 3, 3, 7, 9, 200};
    EXPECT_EQ(memcmp(bytes, sorted, sizeof(bytes)), 0);
}

TEST(RandCounted, FollowsTheCLibraryGenerator)
{
    srand(1234);
    int a = rand();
    int b = rand();
    // The same seed replays the sequence, so rand_counted must draw exactly one number per call
    // and return it unchanged.
    srand(1234);
    EXPECT_EQ(rand_counted(), a);
    EXPECT_EQ(rand_counted(), b);
}

TEST(AlphaColors, EighteenOpaqueColours)
{
    alpha_colors_init();
    const struct {
        const color *record;
        int r, g, b;
    } expected[ALPHA_COLOR_COUNT] = {
        {&alpha_color_blue, 93, 93, 128},           {&alpha_color_bright_blue, 185, 185, 255},
        {&alpha_color_green, 0, 120, 0},            {&alpha_color_bright_green, 50, 190, 50},
        {&alpha_color_black, 0, 0, 0},              {&alpha_color_grey, 50, 50, 50},
        {&alpha_color_silver, 105, 105, 105},       {&alpha_color_white, 255, 255, 255},
        {&alpha_color_violet_grey, 160, 144, 160},  {&alpha_color_dark_red, 80, 6, 6},
        {&alpha_color_red, 126, 6, 6},              {&alpha_color_bright_red, 200, 0, 0},
        {&alpha_color_sea_green, 113, 184, 124},    {&alpha_color_light_green, 162, 210, 162},
        {&alpha_color_grey_green, 161, 184, 161},   {&alpha_color_pale_green, 190, 228, 190},
        {&alpha_color_grey_red, 184, 161, 161},     {&alpha_color_pale_red, 228, 190, 190},
    };
    for (int i = 0; i < ALPHA_COLOR_COUNT; i++) {
        const color &c = *expected[i].record;
        // Compares addresses, not values: each named colour must be the very slot of alpha_colors
        // at that index, so the rows above follow the array's order.
        EXPECT_EQ(&c, &alpha_colors[i]) << i;
        EXPECT_EQ(c.red, expected[i].r) << i;
        EXPECT_EQ(c.green, expected[i].g) << i;
        EXPECT_EQ(c.blue, expected[i].b) << i;
        EXPECT_EQ(c.alpha, 255) << i;
        EXPECT_EQ(c.ac_type, 1) << i;
        EXPECT_EQ(c.is_alphacolor, 1) << i;
        EXPECT_EQ(c.magic, 0xAC01) << i;
        EXPECT_EQ(c.screen_sig, gr_screen.signature) << i;
    }
    // Made current, a standard colour is copied whole into the screen record.
    gr_set_color_record(&alpha_color_violet_grey);
    EXPECT_EQ(gr_screen.current_color.red, 160);
    EXPECT_EQ(gr_screen.current_color.green, 144);
    EXPECT_EQ(gr_screen.current_color.blue, 160);
}
