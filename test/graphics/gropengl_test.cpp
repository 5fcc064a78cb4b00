// Parts of the OpenGL renderer that need no context: the gamma ramp, the
// version check, the extension lookup rules, the profiler's bookkeeping and
// layout, mip skipping, line clipping, the TGA header, and the behaviour of
// the renderer's entry points before it has started.
#include "cmdline/cmdline.h"
#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "graphics/2d.h"
#include "graphics/gropengl.h"
#include "graphics/gropengl2d.h"
#include "graphics/gropenglextension.h"
#include "graphics/gropenglextension_internal.h"
#include "graphics/gropengltexture.h"
#include "graphics/grprofile.h"
#include "graphics/grprofile_internal.h"
#include "graphics/grscreencap.h"
#include "support/test_util.h"
#include "osapi/osutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Gamma ramp

std::vector<ushort> identity_ramp()
{
    // The ramp holds three channels of 256 entries one after another, so entry i of channel c is
    // at c * 256 + i.
    std::vector<ushort> ramp(768);
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < 256; i++) {
            // 257 is 65535 / 255, so the 8-bit range maps onto the full 16-bit one: 0 gives 0, 128
            // gives 32896 and 255 gives 65535.
            ramp[(size_t)(c * 256 + i)] = (ushort)(i * 257);
        }
    }
    return ramp;
}

// A gamma of 1 must hand back the saved values themselves, not a recomputed curve.
TEST(GammaRamp, OneRestoresTheSavedRampExactly)
{
    std::vector<ushort> saved(768);
    for (int i = 0; i < 768; i++) {
        // The values jump about instead of following a curve (entry 9 is 71271 - 65536 = 5735), so
        // an output that was computed from a curve could not match them.
        saved[(size_t)i] = (ushort)((i * 7919) % 65536);
    }
    // Filled with 1 because saved[0] is 0: an entry left unwritten there would otherwise pass.
    std::vector<ushort> out(768, 1);
    opengl_make_gamma_ramp(1.0f, saved.data(), out.data());
    EXPECT_EQ(out, saved);
}

// Not-a-number needs its own case because every ordered comparison with it is false, so a check
// such as gamma <= 0 alone would let it through to the power function.
TEST(GammaRamp, ZeroNegativeAndNotANumberGiveAllZeroRamps)
{
    const std::vector<ushort> saved = identity_ramp();
    for (float gamma : {0.0f, -1.5f, std::nanf("")}) {
        // The 99s show that the zeros are really written and not merely left over.
        std::vector<ushort> out(768, 99);
        opengl_make_gamma_ramp(gamma, saved.data(), out.data());
        EXPECT_EQ(out, std::vector<ushort>(768, 0)) << "gamma " << gamma;
    }
}

// With a null saved ramp there is nothing to be relative to, so the gamma value has no effect and
// even 2.2 gives i * 257 in each channel.
TEST(GammaRamp, WithoutASavedRampAnyGammaIsTheIdentity)
{
    for (float gamma : {1.0f, 2.2f, 0.5f}) {
        std::vector<ushort> out(768);
        opengl_make_gamma_ramp(gamma, nullptr, out.data());
        EXPECT_EQ(out, identity_ramp()) << "gamma " << gamma;
    }
}

// Each channel is corrected against its own saved values, so the three channels get different
// saved ramps here: red the identity, green raised, blue dimmed.
TEST(GammaRamp, CurveIsTakenRelativeToTheSavedRampAndClamped)
{
    // An independent computation of the table: g(i) rounded as the driver
    // expects, then 2 g(i) - saved(i) clamped per channel.
    std::vector<ushort> saved = identity_ramp();
    // A green channel that was raised and a blue one that was dimmed.
    for (int i = 0; i < 256; i++) {
        // The raised channel saturates from i = 220 on, where 56540 + 9000 passes 65535.
        saved[(size_t)(256 + i)] = (ushort)std::min(65535, i * 257 + 9000);
        // The dimmed channel ends at 255 * 128 = 32640, about half of full scale.
        saved[(size_t)(512 + i)] = (ushort)(i * 128);
    }
    for (float gamma : {2.0f, 0.45f, 3.7f}) {
        std::vector<ushort> out(768);
        opengl_make_gamma_ramp(gamma, saved.data(), out.data());
        for (int c = 0; c < 3; c++) {
            for (int i = 0; i < 256; i++) {
                // Adding 0.5 before truncating rounds to the nearest integer. With gamma 2 and i =
                // 64, the square root of 64 / 255 is about 0.50098, which gives g = 32832; against
                // a saved 16448 the wanted entry is 65664 - 16448 = 49216.
                const double g = std::trunc(65535.0 * std::pow(i / 255.0, 1.0 / gamma) + 0.5);
                double want = 2.0 * g - saved[(size_t)(c * 256 + i)];
                // Both limits are needed before the cast to 16 bits. The top of the blue channel
                // gives 131070 - 32640 = 98430, which must stop at 65535, and dark green entries
                // fall below 0 where the saved value is more than twice g.
                want = std::max(0.0, std::min(65535.0, want));
                // An assertion that stops the test, so a wrong curve reports its first bad entry
                // and not hundreds of them.
                ASSERT_EQ(out[(size_t)(c * 256 + i)], (ushort)want) << "gamma " << gamma << " channel " << c << " i " << i;
            }
        }
        // Ends of the range: black stays black on the identity channel, and
        // the top entry is full white.
        EXPECT_EQ(out[0], 0);
        // On the identity channel the top entry is 2 * 65535 - 65535 = 65535 for any positive
        // gamma.
        EXPECT_EQ(out[255], 65535);
    }
}

// ---------------------------------------------------------------------------
// Version check

TEST(OpenGLVersion, NeedsAtLeastOnePointOne)
{
    // The numbers are read from the start of the text and whatever follows is ignored, as in
    // "1.0.3 Vendor". Text without a leading number counts as version 0.0 and is refused.
    const struct {
        const char *text;
        int ok, major, minor;
    } cases[] = {
        {"1.0", 0, 1, 0},
        {"1.0.3 Vendor", 0, 1, 0},
        {"1.1", 1, 1, 1},
        {"2.0", 1, 2, 0},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 1, 4, 5},
        {"0.9", 0, 0, 9},
        {"garbage", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto &c : cases) {
        // Starting at -1 shows that both outputs are written even when the version is refused or
        // cannot be read.
        int major = -1, minor = -1;
        EXPECT_EQ(opengl_version_is_supported(c.text, &major, &minor), c.ok) << c.text;
        EXPECT_EQ(major, c.major) << c.text;
        EXPECT_EQ(minor, c.minor) << c.text;
    }
    // A null version text is unsupported, and null output pointers are accepted.
    EXPECT_EQ(opengl_version_is_supported(nullptr, nullptr, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Extension lookup

void fake_entry_point() {}

// Names that fake_resolver pretends the driver lacks. It is a global because the resolver receives
// nothing but the name to look up.
std::set<std::string> Missing_entry_points;

// Stands in for the driver's entry point lookup, so that the extension rules can run without a
// context.
ogl_proc fake_resolver(const char *name)
{
    if (Missing_entry_points.count(name)) {
        return nullptr;
    }
    // One address serves for every name, since the tests only look at whether an address is null.
    return fake_entry_point;
}

// Every extension name of every row, so that each row can be found.
std::string all_extensions_but(const std::set<std::string> &left_out)
{
    std::string text;
    for (const ogl_extension &ext : GL_extensions) {
        for (int n = 0; n < ext.num_names; n++) {
            if (!left_out.count(ext.names[n])) {
                // The space after each name separates it from the next, as in the driver's own
                // extension string.
                text += std::string(ext.names[n]) + " ";
            }
        }
    }
    return text;
}

// The lookup records its results in the global tables GL_extensions and GL_functions. Resetting
// them and the missing names both before and after each test keeps the tests independent of their
// order.
class ExtensionLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        opengl_reset_extensions();
        Missing_entry_points.clear();
    }
    void TearDown() override
    {
        opengl_reset_extensions();
        Missing_entry_points.clear();
    }
};

TEST_F(ExtensionLookup, TableHoldsTwentyRowsAndThirtyTwoEntryPoints)
{
    int required = 0;
    std::set<std::string> names;
    for (const ogl_extension &ext : GL_extensions) {
        // The flag is 0 or 1, so the sum counts the required rows.
        required += ext.required;
        for (int f = 0; f < ext.num_functions; f++) {
            names.insert(ext.function_names[f]);
        }
    }
    EXPECT_EQ(required, 4);  // multitexture, env add, draw range elements, bgra
    // The set drops repeated names, so an entry point listed by more than one row counts once.
    EXPECT_EQ(names.size(), (size_t)OGL_NUM_FUNCTIONS);
    for (const ogl_function &fn : GL_functions) {
        // The check the other way round: an entry in GL_functions that no row names would never be
        // asked for by way of a row.
        EXPECT_TRUE(names.count(fn.name)) << fn.name;
    }
}

TEST_F(ExtensionLookup, EnablesEveryRowFoundAndResolvesEachEntryPointOnce)
{
    opengl_lookup_extensions(all_extensions_but({}).c_str(), fake_resolver);
    for (int row = 0; row < OGL_NUM_EXTENSIONS; row++) {
        EXPECT_EQ(opengl_extension_enabled(row), 1) << GL_extensions[row].names[0];
    }
    for (const ogl_function &fn : GL_functions) {
        EXPECT_NE(fn.address, nullptr) << fn.name;
    }
    // Row numbers just outside the table, on either side, answer "not enabled".
    EXPECT_EQ(opengl_extension_enabled(-1), 0);
    EXPECT_EQ(opengl_extension_enabled(OGL_NUM_EXTENSIONS), 0);
}

TEST_F(ExtensionLookup, RequiredRowFoundByItsSecondName)
{
    const std::string text = all_extensions_but({"GL_ARB_texture_env_add"});
    // The row is required, so if its second name were absent too the lookup would end the test
    // process. The assertion stops the test before that can happen.
    ASSERT_NE(text.find("GL_EXT_texture_env_add"), std::string::npos);
    opengl_lookup_extensions(text.c_str(), fake_resolver);
    EXPECT_EQ(opengl_extension_enabled(OGL_ARB_TEXTURE_ENV_ADD), 1);
}

TEST_F(ExtensionLookup, OptionalRowsMissingOrUnresolvedStayOff)
{
    // This extension is in the text but its entry point does not resolve, which turns the row off
    // just as a missing name does. Since the row is optional, neither case is fatal.
    Missing_entry_points = {"glLockArraysEXT"};
    const std::string text =
        all_extensions_but({"GL_ARB_texture_non_power_of_two", "GL_EXT_framebuffer_object"});
    opengl_lookup_extensions(text.c_str(), fake_resolver);
    EXPECT_EQ(opengl_extension_enabled(OGL_ARB_TEXTURE_NON_POWER_OF_TWO), 0);
    EXPECT_EQ(opengl_extension_enabled(OGL_EXT_FRAMEBUFFER_OBJECT), 0);
    EXPECT_EQ(opengl_extension_enabled(OGL_EXT_COMPILED_VERTEX_ARRAY), 0);
    EXPECT_EQ(opengl_extension_enabled(OGL_ARB_MULTITEXTURE), 1);
    // The entry points of a row that was not found stay null, even though the resolver would have
    // supplied this one.
    EXPECT_EQ(GL_functions[OGL_FN_GEN_FRAMEBUFFERS].address, nullptr);
}

TEST_F(ExtensionLookup, MissingRequiredExtensionIsFatalNamingItsFirstName)
{
    // Both names of the row are left out, because either one alone would satisfy it. The message
    // gives only the first.
    const std::string text = all_extensions_but({"GL_ARB_texture_env_add", "GL_EXT_texture_env_add"});
    // The fatal error ends the process with status 1, so the lookup runs in a child and the test
    // examines its exit status and error text.
    auto r = testutil::run_in_child([&] { opengl_lookup_extensions(text.c_str(), fake_resolver); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("The required OpenGL extension 'GL_ARB_texture_env_add' is not supported by your current "
                         "driver version or graphics card."),
              std::string::npos)
        << r.err;
}

TEST_F(ExtensionLookup, UnresolvedEntryPointOfARequiredRowIsFatal)
{
    const std::string text = all_extensions_but({});
    auto r = testutil::run_in_child([&] {
        // Set inside the child, so the parent's set stays empty.
        Missing_entry_points = {"glDrawRangeElements"};
        opengl_lookup_extensions(text.c_str(), fake_resolver);
    });
    EXPECT_EQ(r.exit_status, 1);
    // "Not fully supported" tells this case, a name that is present with an entry point that is
    // not, from the plain "not supported" of a missing name.
    EXPECT_NE(r.err.find("The required OpenGL extension 'GL_EXT_draw_range_elements' is not fully supported by your "
                         "current driver version or graphics card."),
              std::string::npos)
        << r.err;
}

// ---------------------------------------------------------------------------
// Profiler

struct bar {
    int section;
    float x, y, w, h;
};
// Collects what record_bar receives. The callback has no parameter for user data, hence the
// global, and each test that uses it clears it first.
std::vector<bar> Bars;

void record_bar(int section, float x, float y, float w, float h)
{
    Bars.push_back({section, x, y, w, h});
}

TEST(FrameProfiler, LongBarWrapsOverRowsOf480Units)
{
    Bars.clear();
    int64_t times[OGL_PROFILE_SECTIONS] = {};
    // 1000 units fill two rows of 480 and leave 40 for a third.
    times[3] = 1000 * OGL_PROFILE_TICKS_PER_UNIT;
    opengl_profile_layout(times, record_bar);
    ASSERT_EQ(Bars.size(), 3u);
    const float units[3] = {480.0f, 480.0f, 40.0f};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Bars[(size_t)i].section, 3);
        EXPECT_FLOAT_EQ(Bars[(size_t)i].x, 0.0f);
        // Widths are fractions of a screen 484.8 units wide, so a full row covers 480 / 484.8,
        // about 0.99 of it, and the 40 left over about 0.083.
        EXPECT_FLOAT_EQ(Bars[(size_t)i].w, units[i] / 484.8f);
        // Rows start 0.01 apart and are 0.005 high, which leaves a gap as high as a bar between
        // them.
        EXPECT_FLOAT_EQ(Bars[(size_t)i].y, i * 0.01f);
        EXPECT_FLOAT_EQ(Bars[(size_t)i].h, 0.005f);
    }
}

TEST(FrameProfiler, BarsFollowEachOtherAndEmptySectionsTakeNoRoom)
{
    Bars.clear();
    int64_t times[OGL_PROFILE_SECTIONS] = {};
    times[0] = 100 * OGL_PROFILE_TICKS_PER_UNIT;
    times[2] = 0;
    // Only whole units are drawn, so the extra 89 ticks must not lengthen the bar to 401 units.
    times[4] = 400 * OGL_PROFILE_TICKS_PER_UNIT + 89;  // 89 ticks fall below a unit
    times[19] = 30 * OGL_PROFILE_TICKS_PER_UNIT;
    opengl_profile_layout(times, record_bar);
    ASSERT_EQ(Bars.size(), 4u);
    EXPECT_EQ(Bars[0].section, 0);
    EXPECT_FLOAT_EQ(Bars[0].w, 100 / 484.8f);
    // Section 4 does not fit after 100 units: 380 units finish row 0, 20 go on row 1.
    EXPECT_EQ(Bars[1].section, 4);
    EXPECT_FLOAT_EQ(Bars[1].x, 100 / 484.8f);
    EXPECT_FLOAT_EQ(Bars[1].w, 380 / 484.8f);
    EXPECT_EQ(Bars[2].section, 4);
    EXPECT_FLOAT_EQ(Bars[2].x, 0.0f);
    EXPECT_FLOAT_EQ(Bars[2].y, 0.01f);
    EXPECT_FLOAT_EQ(Bars[2].w, 20 / 484.8f);
    EXPECT_EQ(Bars[3].section, 19);
    // Sections 0 and 4 together take 500 units, that is row 0 and 20 units of row 1, so section 19
    // continues from 20.
    EXPECT_FLOAT_EQ(Bars[3].x, 20 / 484.8f);
    EXPECT_FLOAT_EQ(Bars[3].y, 0.01f);
}

TEST(FrameProfiler, OpensNestAndCloseToTheSectionThatWasCurrent)
{
    opengl_profile_frame_start();
    EXPECT_EQ(opengl_profile_current_section(), 0);
    opengl_profile_push(4);
    opengl_profile_push(2);
    EXPECT_EQ(opengl_profile_current_section(), 2);
    opengl_profile_push(-1);  // keeps 2
    EXPECT_EQ(opengl_profile_current_section(), 2);
    opengl_profile_push(25);  // out of range: pushed, nothing else
    EXPECT_EQ(opengl_profile_depth(), 4);
    EXPECT_EQ(opengl_profile_current_section(), 2);
    // These three closes undo the opens of 25, -1 and 2 in turn. Opens that did not change the
    // section still take a level of the stack, so each needs its own close.
    opengl_profile_pop();
    opengl_profile_pop();
    opengl_profile_pop();
    EXPECT_EQ(opengl_profile_current_section(), 4);
    opengl_profile_pop();
    EXPECT_EQ(opengl_profile_current_section(), 0);
    EXPECT_EQ(opengl_profile_depth(), 0);
    // Closing with nothing open leaves the depth at 0.
    opengl_profile_pop();
    EXPECT_EQ(opengl_profile_depth(), 0);
    EXPECT_EQ(opengl_profile_current_section(), 0);
}

TEST(FrameProfiler, OpensBeyondOneHundredAreIgnored)
{
    opengl_profile_frame_start();
    for (int i = 0; i < OGL_PROFILE_STACK_DEPTH; i++) {
        // Even opens take section 6 and odd ones 5, so the 100th open (i = 99) leaves 5 current
        // and the one beneath it is 6. The alternation makes each single close visible.
        opengl_profile_push(i % 2 ? 5 : 6);
    }
    EXPECT_EQ(opengl_profile_depth(), 100);
    EXPECT_EQ(opengl_profile_current_section(), 5);
    opengl_profile_push(7);  // ignored entirely
    EXPECT_EQ(opengl_profile_depth(), 100);
    EXPECT_EQ(opengl_profile_current_section(), 5);
    // The close meant for the ignored open pops the 100th open instead.
    opengl_profile_pop();
    EXPECT_EQ(opengl_profile_depth(), 99);
    EXPECT_EQ(opengl_profile_current_section(), 6);
    // The profiler's stack is global, so it is emptied for the tests that follow.
    while (opengl_profile_depth() > 0) {
        opengl_profile_pop();
    }
}

TEST(FrameProfiler, DrawHandsOutTheFrameAndClearsIt)
{
    Bars.clear();
    // With a callback set, the bars go to record_bar, so the draw works here without an OpenGL
    // context.
    opengl_profile_set_callback(record_bar);
    opengl_profile_frame_start();
    opengl_profile_push(2);
    // Spend a few milliseconds (well over one bar unit) in section 2.
    int64_t t0 = 0, t1 = 0;
    // Waiting on the clock itself guarantees the minimum time however fast the machine is. 3000
    // ticks are 3 ms, about 33 bar units.
    hires_counter_read(&t0);
    do {
        hires_counter_read(&t1);
    } while (t1 - t0 < 3000);
    opengl_profile_pop();
    EXPECT_GE(opengl_profile_section_time(2), 3000);
    opengl_profile_draw();
    // The callback stays set until replaced, so it is removed before another draw could add to
    // Bars.
    opengl_profile_set_callback(nullptr);
    bool saw_section_2 = false;
    for (const bar &b : Bars) {
        // The frame may also hold time of section 0, and a slow machine can split section 2 over
        // rows, so one visible bar of the section is enough.
        saw_section_2 |= (b.section == 2 && b.w > 0.0f);
    }
    EXPECT_TRUE(saw_section_2);
    // Drawing consumes the frame: the times of all sections are back at 0, so the next frame does
    // not add to this one.
    for (int s = 0; s < OGL_PROFILE_SECTIONS; s++) {
        EXPECT_EQ(opengl_profile_section_time(s), 0) << s;
    }
}

TEST(FrameProfiler, BarColoursBySection)
{
    float r, g, b;
    opengl_profile_section_color(0, &r, &g, &b);
    // The comparison is exact, which works because both sides are plain constants and not results
    // of arithmetic.
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1.0f, 0.0f, 0.0f));
    opengl_profile_section_color(3, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.2f, 1.0f, 0.8f));
    opengl_profile_section_color(7, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1.0f, 1.0f, 1.0f));
    opengl_profile_section_color(12, &r, &g, &b);
    // Section 12 has black as its colour, and the outputs are still written.
    EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(0.0f, 0.0f, 0.0f));
}

// ---------------------------------------------------------------------------
// Texture cache rules

TEST(TextureCacheRules, MipSkippingByTextureDetail)
{
    // A compressed 1024 x 1024 bitmap with 11 levels at detail 1 starts at
    // its fourth level (128 x 128) and keeps 8 levels.
    const int skipped = opengl_tcache_skip_levels(TCACHE_TYPE_COMPRESSED, 11, 1);
    // Detail 4 skips nothing and each step below it skips one level more, so detail 1 skips 4 - 1
    // = 3.
    EXPECT_EQ(skipped, 3);
    EXPECT_EQ(1024 >> skipped, 128);
    EXPECT_EQ(11 - skipped, 8);

    // At least one level has to remain: 3 levels at detail 0 skip 2 and not 4, and a single level
    // skips none. Types other than compressed keep all their levels at any detail.
    const struct {
        int type, levels, detail, skipped;
    } cases[] = {
        {TCACHE_TYPE_COMPRESSED, 11, 4, 0}, {TCACHE_TYPE_COMPRESSED, 11, 0, 4}, {TCACHE_TYPE_COMPRESSED, 3, 0, 2},
        {TCACHE_TYPE_COMPRESSED, 1, 0, 0},  {TCACHE_TYPE_NORMAL, 11, 0, 0},     {TCACHE_TYPE_CUBEMAP, 11, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(opengl_tcache_skip_levels(c.type, c.levels, c.detail), c.skipped)
            << c.type << " " << c.levels << " " << c.detail;
    }
}

// ---------------------------------------------------------------------------
// Line clipping

TEST(LineClipping, IntegerClipToTheRectangle)
{
    // The rectangle runs from 0 to 99 with both edges included. The line from (0,50) to (200,150)
    // falls one row for every two columns, so it reaches row 99 after 49 rows, at x = 98.
    const struct {
        int x1, y1, x2, y2;
        int drawn;
        int cx1, cy1, cx2, cy2;
    } cases[] = {
        {10, 10, 20, 10, 1, 10, 10, 20, 10},      // inside
        {-10, 5, 50, 5, 1, 0, 5, 50, 5},           // cut at the left edge
        {-100, -100, 200, 200, 1, 0, 0, 99, 99},   // diagonal through two corners
        {0, 50, 200, 150, 1, 0, 50, 98, 99},       // leaves through the bottom edge at x 98
        {-5, -5, -1, 50, 0, 0, 0, 0, 0},           // wholly left
        {150, 0, 150, 99, 0, 0, 0, 0, 0},          // wholly right
        {30, 30, 30, 30, 1, 30, 30, 30, 30},       // a point
    };
    for (const auto &c : cases) {
        // The clip changes the end points in place, so each case works on copies and the originals
        // remain for the failure text.
        int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        const int drawn = opengl_clip_line(&x1, &y1, &x2, &y2, 0, 0, 99, 99);
        EXPECT_EQ(drawn, c.drawn) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        // The end points are compared only for a line that is drawn, since a rejected one has no
        // meaningful result.
        if (drawn && c.drawn) {
            EXPECT_EQ(x1, c.cx1);
            EXPECT_EQ(y1, c.cy1);
            EXPECT_EQ(x2, c.cx2);
            EXPECT_EQ(y2, c.cy2);
        }
    }
    // Coordinates whose products overflow 32 bits still clip correctly.
    int x1 = -2000000000, y1 = 0, x2 = 2000000000, y2 = 99;
    ASSERT_EQ(opengl_clip_line(&x1, &y1, &x2, &y2, 0, 0, 99, 99), 1);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 99);
    // The line rises 99 rows over 4000000000 columns, so between x = 0 and x = 99 it lies at about
    // 49.5. Rounding either way is accepted.
    EXPECT_GE(y1, 49);
    EXPECT_LE(y2, 50);
}

TEST(SectionClipping, CutEdgesMoveTheSourceWithThem)
{
    // The first six numbers are the destination, the size and the source offset; those with a c in
    // front are the same six after clipping.
    const struct {
        int x, y, w, h, sx, sy;
        bool drawn;
        int cx, cy, cw, ch, csx, csy;
    } cases[] = {
        // Inside: unchanged.
        {10, 10, 20, 20, 0, 0, true, 10, 10, 20, 20, 0, 0},
        // Partly above the clip rectangle: the rows inside, starting at the
        // row that was cut.
        {10, -5, 20, 20, 0, 0, true, 10, 0, 20, 15, 0, 5},
        // Cut on the left and the right.
        {-8, 10, 120, 10, 4, 0, true, 0, 10, 20, 10, 12, 0},  // then cut to the 32-wide bitmap
        // A negative source offset moves the destination instead.
        {10, 10, 20, 20, -3, 0, true, 13, 10, 17, 20, 0, 0},
        // The size is cut to the bitmap (32 x 32 here).
        {0, 0, 50, 50, 20, 30, true, 0, 0, 12, 2, 20, 30},
        // Wholly outside, or empty.
        {120, 10, 20, 20, 0, 0, false, 0, 0, 0, 0, 0, 0},
        {10, 10, 0, 20, 0, 0, false, 0, 0, 0, 0, 0, 0},
        {0, 0, 10, 10, 40, 0, false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        int x = c.x, y = c.y, w = c.w, h = c.h, sx = c.sx, sy = c.sy;
        // The cuts add up. For x = -8, w = 120, sx = 4, the left edge removes 8 (x 0, w 112, sx
        // 12), the right edge leaves 100, and the 32-wide bitmap has only 32 - 12 = 20 columns
        // left from there. A source offset of 40 is past the bitmap, so nothing is drawn.
        const bool drawn = opengl_clip_section(0, 0, 99, 99, 32, 32, &x, &y, &w, &h, &sx, &sy);
        EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        if (drawn && c.drawn) {
            EXPECT_EQ(std::make_tuple(x, y, w, h, sx, sy), std::make_tuple(c.cx, c.cy, c.cw, c.ch, c.csx, c.csy))
                << c.x << "," << c.y << " " << c.w << "x" << c.h;
        }
    }
}

// ---------------------------------------------------------------------------
// TGA header

TEST(ScreenCaptureFormat, HeaderOfAnUncompressed24BitImage)
{
    ubyte header[OGL_TGA_HEADER_SIZE];
    // Filling with 0xAA first shows that the header's zero bytes are written too.
    memset(header, 0xAA, sizeof(header));
    opengl_make_tga_header(header, 1024, 768);
    // Width and height are stored low byte first: 1024 is 0x0400, hence 00 04, and 768 is 0x0300,
    // hence 00 03. The 2 marks uncompressed true colour and 24 is the bits per pixel.
    const ubyte expected[OGL_TGA_HEADER_SIZE] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04, 0x00, 0x03, 24, 0};
    EXPECT_EQ(memcmp(header, expected, sizeof(expected)), 0);
}

// ---------------------------------------------------------------------------
// Before start-up

TEST(OpenGLBeforeStartup, FlipAndCleanupDoNothing)
{
    // The test means something only while the renderer has not been started in this process, so it
    // stops here otherwise.
    ASSERT_EQ(opengl_initialised, 0);
    gr_opengl_flip();
    gr_opengl_cleanup();
    EXPECT_EQ(opengl_initialised, 0);
}

TEST(OpenGLBeforeStartup, ConsoleCommandsAnswerOutsideOpenGLMode)
{
    gr_screen = screen_info();
    // Any mode but OpenGL would do: the commands check the mode and answer with a message before
    // they touch the renderer.
    gr_screen.mode = GR_STUB;
    const struct {
        const char *line;
        const char *text;
    } cases[] = {
        {"ogl_minimize true", "Command only available in OpenGL mode."},
        {"ogl_anisotropy 4", "Can only set anisotropic filter in OpenGL mode."},
    };
    for (const auto &c : cases) {
        // Cleared for each command, so that the text found comes from this one.
        console_text_clear();
        console_run_line(c.line);
        std::string all;
        for (int row = 0; row < CONSOLE_ROWS; row++) {
            all += Console_text[row];
            all += "\n";
        }
        EXPECT_NE(all.find(c.text), std::string::npos) << c.line << ":\n" << all;
    }
    // Puts the global screen back to its default state, so that the stub mode does not reach later
    // tests.
    gr_screen = screen_info();
}

TEST(OpenGLBeforeStartup, NoDisplayIsFatal)
{
    testutil::ScopedHome home;
    // The start-up failure ends the process, and the child also keeps the changed environment and
    // screen settings away from the other tests.
    auto r = testutil::run_in_child([] {
        // The dummy video driver has no OpenGL.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        Cmdline_window = 1;
        gr_screen = screen_info();
        gr_init_screen(GR_640, GR_OPENGL, 640, 480);
        gr_screen.bits_per_pixel = 32;
        gr_screen.rendering_to_texture = -1;
        gr_opengl_init();
    });
    EXPECT_EQ(r.exit_status, 1);
    // Two messages are expected: the one for the video mode, whose reason after the colon depends
    // on SDL, and the one from the failed start-up as a whole.
    EXPECT_NE(r.err.find("Couldn't set video mode: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Unable to initialize display device!"), std::string::npos) << r.err;
}

TEST(OpenGLBeforeStartup, UnsupportedDepthFailsTheVideoMode)
{
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_OPENGL, 640, 480);
    gr_screen.bits_per_pixel = 24;
    // A result of 1 means failure. This function returns it to the caller, unlike gr_opengl_init,
    // which ends the process, so no child is needed here.
    EXPECT_EQ(gr_opengl_set_video_mode(), 1);
    gr_screen = screen_info();
}

}  // namespace
