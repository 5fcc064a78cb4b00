// The Graphics library from script text, through the recording renderer:
// the slot each member reaches and its arguments, the guards, clamps and
// defaults, the opacity state, fonts counted from 1, drawString's wrapping
// and line limit, and drawImage's sections of images made by ImageMagick.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "../bmpman/bm_test_util.h"
#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "support/recording_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using luatest::State;

namespace {

// The calls of the named slots since the last clear, described.
std::vector<std::string> drawn(const std::vector<std::string> &slots)
{
    // The outer loop walks the recording, so the result keeps the order in which the calls were
    // made, whatever the order of the slot names.
    std::vector<std::string> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        for (const std::string &s : slots) {
            if (c.name == s) {
                out.push_back(c.describe());
            }
        }
    }
    return out;
}

// The space goes only before later items, so an empty list gives an empty string. The cases that
// expect no drawing compare against that.
std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &s : items) {
        out += (out.empty() ? "" : " ") + s;
    }
    return out;
}

// draw() reports only these slots. A call to another one, such as gf_bm_read_header, is left out
// of its result, so a new drawing slot has to be added here before the tests using draw() can
// notice it.
const std::vector<std::string> Drawing_slots = {
    "gf_flash",  "gf_set_bitmap",  "gf_clear", "gf_bitmap_section", "gf_alpha_bitmap_section",
    "gf_string", "gf_gradient_line", "gf_circle", "gf_curve", "gf_line",
    "gf_pixel", "gf_set_clear_color"};

// A game tree with the bundled fonts and images made by ImageMagick, the
// stub screen with the recording renderer, the graphics layer started.
class LuaGraphics : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(tree_.file("data/fonts"));
        std::filesystem::create_directories(tree_.file("data/maps"));
        // FontsCountFromOne expects exactly these three fonts, so a change to this list changes
        // that test too.
        for (const char *f : {"font01.bf", "font02.bf", "font03.bf"}) {
            std::filesystem::copy_file(std::string(TEST_BINARY_DIR) + "/data/fonts/" + f,
                                       tree_.file(std::string("data/fonts/") + f));
        }
        // 64 x 32 and 40 x 20 images.
        bmtest::run_convert({"-size", "64x32", "xc:red", "-fill", "blue", "-draw", "rectangle 32,0 63,15", "+dither",
                             "-colors", "8", "-type", "Palette", "PCX:" + tree_.file("data/maps/panel.pcx")});
        // The size differs from the panel's in both directions, so a section of 40 x 20 can only
        // have come from this image.
        bmtest::run_convert({"-size", "40x20", "xc:white", "-fill", "green", "-draw", "rectangle 0,0 9,9", "+dither", "-colors", "8", "-type", "Palette",
                             "PCX:" + tree_.file("data/maps/badge.pcx")});
        tree_.start();

        // The whole structure is copied before gr_init_screen changes it. TearDown puts it back as
        // its last step, so the unloading before that still runs against the screen the test used.
        saved_screen_ = gr_screen;
        saved_inited_ = gr_inited;
        font_close();
        gr_init_screen(GR_640, GR_STUB, 640, 480);
        recording_renderer::install();
        bm_init();
        font_init();
        gr_set_font(0);
        gr_inited = 1;
        // The opacity lives in globals, not in the script state, so a new State does not reset it.
        // It is set here and again in TearDown, to keep one test's setOpacity from reaching the
        // next.
        Lua_opacity = 1.0f;
        Lua_opacity_type = GR_ALPHABLEND_NONE;
        // Drops whatever the set-up itself made the renderer record, so a test that counts calls
        // without clearing first starts from zero.
        recording_renderer::clear();
    }
    void TearDown() override
    {
        // Images loaded by name belong to the host's cache and outlive the script state. Were the
        // panel still cached, ImagesByNameAreLoadedOnceThroughTheHostCache would count no header
        // read where it expects one.
        script_unload_images(&Script_host);
        font_close();
        Lua_opacity = 1.0f;
        Lua_opacity_type = GR_ALPHABLEND_NONE;
        gr_inited = saved_inited_;
        gr_screen = saved_screen_;
    }

    // Runs chunk and gives the drawing calls it made.
    std::string draw(const std::string &chunk)
    {
        // Clearing first limits the result to the calls of this chunk, even when a test calls
        // draw() many times.
        recording_renderer::clear();
        const std::string result = s.run(chunk);
        // A script error comes back as text. Without this check, a chunk that stopped before
        // drawing would look the same as one that rightly draws nothing.
        EXPECT_EQ(result.find("failed"), std::string::npos) << chunk << ": " << result;
        return joined(drawn(Drawing_slots));
    }

    // Members are destroyed in reverse order, after TearDown has run, so the script state goes
    // before the game tree.
    bmtest::GameTree tree_;
    State s;
    screen_info saved_screen_;
    int saved_inited_ = 0;
};

}  // namespace

TEST_F(LuaGraphics, ShapesReachTheirSlotsUnscaled)
{
    // The renderer takes the circle's centre first, so (20, 5, 6) arrives as (5, 6, 20). The
    // outline is drawn as top, bottom, left and right edges that share their corners. Booleans are
    // drawn as "True" and "False", with a capital that Lua's own tostring does not give.
    const struct {
        const char *chunk;
        const char *calls;
    } cases[] = {
        // The circle's first argument is the renderer's diameter.
        {"gr.drawCircle(20, 5, 6)", "gf_circle(5, 6, 20, 0)"},
        {"gr.drawCurve(1, 2, 3, 4)", "gf_curve(1, 2, 3, 4)"},
        {"gr.drawGradientLine(1, 2, 3, 4)", "gf_gradient_line(1, 2, 3, 4, 0)"},
        {"gr.drawLine(10, 20, 30, 40)", "gf_line(10, 20, 30, 40, 0)"},
        {"gr.drawPixel(7, 8)", "gf_pixel(7, 8, 0)"},
        // Flash values pass on unclamped.
        {"gr.flashScreen(300, -5, 7)", "gf_flash(300, -5, 7)"},
        {"gr.drawRectangle(10, 20, 30, 40, false)",
         "gf_line(10, 20, 30, 20, 0) gf_line(10, 40, 30, 40, 0) gf_line(10, 20, 10, 40, 0) gf_line(30, 20, 30, 40, 0)"},
        // Filled (the default) goes to the filled rectangle, which the stub
        // screen does not draw: no line is drawn.
        {"gr.drawRectangle(10, 20, 30, 40)", ""},
        {"gr.drawString('Hello', 10, 20)", "gf_string(\"Hello\", 10, 20, 0)"},
        {"gr.drawString(true, 0, 0)", "gf_string(\"True\", 0, 0, 0)"},
        {"gr.drawString(false, 3, 4)", "gf_string(\"False\", 3, 4, 0)"},
        {"gr.drawString(12.5, 3, 4)", "gf_string(\"12.5\", 3, 4, 0)"},
    };
    // The whole joined text is compared, so an extra call or a different order fails as well as a
    // wrong argument.
    for (const auto &c : cases) {
        EXPECT_EQ(draw(c.chunk), c.calls) << c.chunk;
    }
}

TEST_F(LuaGraphics, ClearScreenClampsAndRestoresTheClearColour)
{
    // With no arguments or with black, the clear colour is not touched at all, so a lone gf_clear
    // is expected.
    EXPECT_EQ(draw("gr.clearScreen()"), "gf_clear()");
    EXPECT_EQ(draw("gr.clearScreen(0, 0, 0)"), "gf_clear()");
    // 300 becomes 255 and -5 becomes 0. The colour is set back to black after the clear, because
    // the renderer keeps it and a later plain clear would otherwise use it.
    EXPECT_EQ(draw("gr.clearScreen(300, -5, 0)"),
              "gf_set_clear_color(255, 0, 0) gf_clear() gf_set_clear_color(0, 0, 0)");
    // Channels left out count as 0.
    EXPECT_EQ(draw("gr.clearScreen(10)"), "gf_set_clear_color(10, 0, 0) gf_clear() gf_set_clear_color(0, 0, 0)");
}

TEST_F(LuaGraphics, SetColorClampsIntoAnAlphaColour)
{
    // Alpha is 255 when left out, and it is clamped like the other channels: 999 gives 255.
    const struct {
        const char *chunk;
        int r, g, b, a;
    } cases[] = {
        {"gr.setColor(10, 20, 30)", 10, 20, 30, 255},
        {"gr.setColor(300, -1, 128, 64)", 255, 0, 128, 64},
        {"gr.setColor(1, 2, 3, 999)", 1, 2, 3, 255},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.run(c.chunk), "") << c.chunk;
        const color &cur = gr_screen.current_color;
        EXPECT_EQ(cur.red, c.r) << c.chunk;
        EXPECT_EQ(cur.green, c.g) << c.chunk;
        EXPECT_EQ(cur.blue, c.b) << c.chunk;
        EXPECT_EQ(cur.alpha, c.a) << c.chunk;
        // The colour is an alpha colour even when its alpha is 255, so opaque colours take the
        // same form as translucent ones.
        EXPECT_EQ(cur.is_alphacolor, 1) << c.chunk;
        EXPECT_EQ(cur.ac_type, AC_TYPE_HALF) << c.chunk;
    }
}

TEST_F(LuaGraphics, OpacityIsKeptAndPassedToImages)
{
    // The rows share one state, so their order matters. setOpacity(25) shows type 1 only because
    // the row before chose the filter, and the unknown 'Sepia' shows a change to 0 only because
    // 'filter' came just before it. Percentages are clamped to 0 to 100 and divided by 100, so 150
    // gives 1.0.
    const struct {
        const char *chunk;
        float opacity;
        int type;
    } cases[] = {
        {"gr.setOpacity(150)", 1.0f, 0},
        {"gr.setOpacity(-20)", 0.0f, 0},
        {"gr.setOpacity(50, 'Filter')", 0.5f, 1},
        {"gr.setOpacity(25)", 0.25f, 1},  // no type: the type stays
        {"gr.setOpacity(50, 'None')", 0.5f, 0},
        {"gr.setOpacity(40, 'filter')", 0.4f, 1},
        {"gr.setOpacity(40, 'Sepia')", 0.4f, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.run(c.chunk), "") << c.chunk;
        EXPECT_FLOAT_EQ(Lua_opacity, c.opacity) << c.chunk;
        EXPECT_EQ(Lua_opacity_type, c.type) << c.chunk;
    }
    // The state is what image drawing hands to the renderer.
    s.run("gr.setOpacity(30, 'Filter')");
    recording_renderer::clear();
    EXPECT_EQ(s.eval("gr.drawImage('panel', 10, 10)"), "true");
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    // The blend type is the second argument of the slot and the opacity the fourth: 30 percent
    // arrives as 0.3. The recorded number is cast to float because EXPECT_FLOAT_EQ compares
    // floats.
    EXPECT_EQ(set->args[1], 1);
    EXPECT_EQ(set->args[2], 0);
    EXPECT_FLOAT_EQ((float)set->args[3], 0.3f);
}

TEST_F(LuaGraphics, FontsCountFromOne)
{
    // An assertion rather than an expectation, since the lines below index Fonts up to entry 2.
    ASSERT_EQ(Num_fonts, 3);
    EXPECT_EQ(s.run("gr.setFont(1)"), "");
    EXPECT_EQ(Current_font, &Fonts[0]);
    EXPECT_EQ(s.eval("gr.getFontHeight()"), std::to_string(Fonts[0].h));
    s.run("gr.setFont(3)");
    EXPECT_EQ(Current_font, &Fonts[2]);
    // Past the last font: nothing changes.
    s.run("gr.setFont(4)");
    EXPECT_EQ(Current_font, &Fonts[2]);
    // 0: no font, whose height is 16.
    s.run("gr.setFont(0)");
    EXPECT_EQ(Current_font, nullptr);
    EXPECT_EQ(s.eval("gr.getFontHeight()"), "16");
}

TEST_F(LuaGraphics, ScreenSizeAndStringWidth)
{
    EXPECT_EQ(s.eval("gr.getScreenWidth(), gr.getScreenHeight()"), "640,480");
    int w = 0;
    gr_get_string_size(&w, nullptr, "Some text");
    // A zero width would let the next comparison pass for a font that measures nothing.
    ASSERT_GT(w, 0);
    EXPECT_EQ(s.eval("gr.getStringWidth('Some text')"), std::to_string(w));
    EXPECT_EQ(s.eval("gr.getStringWidth('')"), "0");
}

TEST_F(LuaGraphics, DrawStringWrapsBelowTheFirstLineAndStopsAtTheBox)
{
    // The positions below are computed from the height of the font in use, so the test does not
    // depend on its exact size.
    const int fh = gr_get_font_height();
    ASSERT_GT(fh, 0);
    int word_w = 0;
    gr_get_string_size(&word_w, nullptr, "alpha beta");
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta";
    // Two pixels wider than "alpha beta", so those words fit on one line and "gamma" has to wrap.
    // The script is given the right edge, 10 + box_w, not the width.
    const int box_w = word_w + 2;

    // Room for every line.
    recording_renderer::clear();
    s.run("gr.drawString('" + text + "', 10, 20, " + std::to_string(10 + box_w) + ", 400)");
    // The pointers refer into the recorder's own list, so nothing may clear it until the loop
    // below has finished. Only the number of lines is kept after that.
    std::vector<const recorded_call *> lines;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_string") {
            lines.push_back(&c);
        }
    }
    // Fewer lines would leave the wrapping hardly tested, and the limit of two lines further down
    // needs a third line to cut off.
    ASSERT_GE(lines.size(), 3u);
    std::string rejoined;
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i]->args[0], 10) << i;
        // The first line sits one font height below y1.
        EXPECT_EQ(lines[i]->args[1], 20 + fh * (int)(i + 1)) << i;
        int line_w = 0;
        gr_get_string_size(&line_w, nullptr, lines[i]->text.c_str());
        EXPECT_LE(line_w, box_w) << lines[i]->text;
        // Joining the lines with single spaces must give the text back, which shows that wrapping
        // drops only the space at each break and neither loses nor repeats a word.
        rejoined += (i ? " " : "") + lines[i]->text;
    }
    EXPECT_EQ(rejoined, text);
    const size_t all = lines.size();

    // A box of two and a half lines draws two; a box of no height none.
    const struct {
        int y2;
        size_t lines;
    } limits[] = {{20 + 2 * fh + fh / 2, 2}, {20, 0}, {10, 0}, {20 + fh, 1}, {20 + 100 * fh, all}};
    // A line is drawn while its y is not past y2. With a font height of 10 the lines sit at 30,
    // 40, 50 and so on: y2 = 45 draws two, y2 = 30 still draws the first, and y2 = 20 draws none.
    for (const auto &l : limits) {
        const std::string calls = draw("gr.drawString('" + text + "', 10, 20, " + std::to_string(10 + box_w) + ", " +
                                       std::to_string(l.y2) + ")");
        size_t count = 0;
        // Counts the calls by finding the slot's name in the joined text, which works because the
        // drawn words never contain it.
        for (size_t at = calls.find("gf_string"); at != std::string::npos; at = calls.find("gf_string", at + 1)) {
            count++;
        }
        EXPECT_EQ(count, l.lines) << l.y2;
    }
}

TEST_F(LuaGraphics, DrawStringDrawsAtMost256Lines)
{
    // 300 lines.
    s.run("local t = {} for i = 1, 300 do t[i] = 'w' .. i end text = table.concat(t, '\\n')");
    recording_renderer::clear();
    // The box is far taller than 300 lines need, so only the limit on the number of lines can stop
    // the drawing.
    s.run("gr.drawString(text, 0, 0, 600, 1000000)");
    EXPECT_EQ(recording_renderer::count("gf_string"), 256);
    EXPECT_EQ(recording_renderer::calls().back().text, "w256");
}

TEST_F(LuaGraphics, DrawImageSections)
{
    // The script gives corners and the renderer takes sizes: from 5, 5 to 25, 15 is 20 x 10. A
    // negative start counts back from the image's far edge, so -10 in a height of 32 starts at 22,
    // and -16 starts at 16. The monochrome slot has one more argument, which is 1 when the script
    // passes true at the end.
    const struct {
        const char *chunk;
        const char *result;
        const char *section;  // x, y, w, h, sx, sy, resize
    } cases[] = {
        // Only x1, y1: the whole image there.
        {"gr.drawImage('panel', 10, 10)", "true", "gf_bitmap_section(10, 10, 64, 32, 0, 0, 0)"},
        // Any extension is ignored.
        {"gr.drawImage('panel.tga', 1, 2)", "true", "gf_bitmap_section(1, 2, 64, 32, 0, 0, 0)"},
        // The top-right 32 x 16: a negative X start counts from the right.
        {"gr.drawImage('panel', 0, 0, 32, 16, -32, 0)", "true", "gf_bitmap_section(0, 0, 32, 16, 32, 0, 0)"},
        {"gr.drawImage('panel', 5, 5, 25, 15, 4, -10)", "true", "gf_bitmap_section(5, 5, 20, 10, 4, 22, 0)"},
        // Only x2: the height stays the image's.
        {"gr.drawImage('PANEL', 5, 5, 15)", "true", "gf_bitmap_section(5, 5, 10, 32, 0, 0, 0)"},
        {"gr.drawImage('badge', 100, 50)", "true", "gf_bitmap_section(100, 50, 40, 20, 0, 0, 0)"},
        {"gr.drawImage('missing', 10, 10)", "false", ""},
        {"gr.drawMonochromeImage('panel', 3, 4)", "true", "gf_alpha_bitmap_section(3, 4, 64, 32, 0, 0, 0, 0)"},
        {"gr.drawMonochromeImage('panel', 0, 0, 32, 16, -32, -16, true)", "true",
         "gf_alpha_bitmap_section(0, 0, 32, 16, 32, 16, 0, 1)"},
        {"gr.drawMonochromeImage('missing', 3, 4)", "false", ""},
    };
    for (const auto &c : cases) {
        recording_renderer::clear();
        EXPECT_EQ(s.eval(c.chunk), c.result) << c.chunk;
        // For a missing image the expected text is empty: the call answers false and no section
        // reaches the renderer.
        EXPECT_EQ(joined(drawn({"gf_bitmap_section", "gf_alpha_bitmap_section"})), c.section) << c.chunk;
    }
}

TEST_F(LuaGraphics, ImagesByNameAreLoadedOnceThroughTheHostCache)
{
    s.run("gr.drawImage('panel', 0, 0)");
    s.run("gr.drawImage('Panel', 0, 0)");
    // The two names differ only in case, so a single header read for two drawings shows that the
    // cache ignores case.
    EXPECT_EQ(recording_renderer::count("gf_bm_read_header"), 1);
    EXPECT_EQ(recording_renderer::count("gf_bitmap_section"), 2);
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    // The first argument of gf_set_bitmap is the bitmap handle, which ties the drawn image to the
    // bitmap manager's record and, below, to the cache.
    const int handle = (int)set->args[0];
    int w = 0, h = 0;
    // bm_get_info answers with the handle itself when it knows the bitmap, so comparing with the
    // handle checks that the sizes are real.
    ASSERT_EQ(bm_get_info(handle, &w, &h), handle);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);
    // The cache holds the image: loading it by name finds the same one.
    EXPECT_EQ(script_load_image(&Script_host, "PANEL"), handle);
}

TEST_F(LuaGraphics, TexturesAndImageSizes)
{
    // The failures differ by member: the size of a missing image is nil, loading one gives false,
    // and createTexture returns no value at all, which eval shows as an empty string.
    const struct {
        const char *expression;
        const char *result;
    } cases[] = {
        {"gr.getImageWidth('panel'), gr.getImageHeight('panel')", "64,32"},
        {"gr.getImageWidth('badge.tga'), gr.getImageHeight('badge')", "40,20"},
        {"gr.getImageWidth('missing'), (gr.getImageHeight('missing'))", "nil,nil"},
        {"gr.loadTexture('missing')", "false"},
        {"gr.loadTexture('missing', true, true)", "false"},
        // The stub renderer makes no render targets.
        {"gr.createTexture(64, 64, 'Static')", ""},
        {"gr.setTarget()", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.result) << c.expression;
    }
    // A loaded texture is drawn as a texture handle.
    s.run("tex = gr.loadTexture('panel')");
    lua_getglobal(s.L, "tex");
    // The type is asserted before the userdata is read as an int, because the cast on the next
    // line is only right for a texture handle. The global tex keeps the userdata alive after the
    // pop.
    ASSERT_STREQ(lua_handle_type_name(s.L, -1), "texture");
    const int handle = *static_cast<const int *>(lua_touserdata(s.L, -1));
    lua_pop(s.L, 1);
    int w = 0;
    ASSERT_EQ(bm_get_info(handle, &w), handle);
    EXPECT_EQ(w, 64);
    recording_renderer::clear();
    // The size is 34 - 2 = 32 by 19 - 3 = 16, and the start of -32 in a width of 64 becomes 32. A
    // texture handle thus follows the same rules as an image name.
    EXPECT_EQ(s.eval("gr.drawImage(tex, 2, 3, 34, 19, -32)"), "true");
    const recorded_call *set = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ((int)set->args[0], handle);
    EXPECT_EQ(joined(drawn({"gf_bitmap_section"})), "gf_bitmap_section(2, 3, 32, 16, 32, 0, 0)");
    // The type names choose the render-target flags.
    recording_renderer::clear();
    // Case does not matter in the type name, and an unknown one asks for flags of 0. The stub
    // makes no target, but the request still reaches the slot, so the flags can be read from the
    // recording.
    s.run("gr.createTexture(16, 8, 'dynamic') gr.createTexture(16, 8, 'STATIC') gr.createTexture(16, 8, 'other')");
    std::vector<double> flags;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_bm_make_render_target") {
            EXPECT_EQ(c.args[1], 16);
            EXPECT_EQ(c.args[2], 8);
            flags.push_back(c.args[3]);
        }
    }
    EXPECT_EQ(flags, (std::vector<double>{BMP_FLAG_RENDER_TARGET_DYNAMIC, BMP_FLAG_RENDER_TARGET_STATIC, 0}));
    bm_unload(handle, 0);
}

TEST_F(LuaGraphics, GuardedMembersDoNothingBeforeTheRenderer)
{
    // The renderer and fonts are in fact set up by now. Only this flag says otherwise, so it is
    // the flag alone that must hold the members back. TearDown restores it.
    gr_inited = 0;
    const char *const guarded[] = {
        "gr.getFontHeight()",           "gr.getScreenWidth()",          "gr.getScreenHeight()",
        "gr.setColor(1, 2, 3)",         "gr.setFont(2)",                "gr.drawCircle(1, 2, 3)",
        "gr.drawCurve(1, 2, 3, 4)",     "gr.drawGradientLine(1, 2, 3, 4)", "gr.drawLine(1, 2, 3, 4)",
        "gr.drawPixel(1, 2)",           "gr.drawRectangle(1, 2, 3, 4, false)", "gr.drawString('x', 1, 2)",
        "gr.getStringWidth('x')",       "gr.drawImage('panel', 1, 2)",  "gr.drawMonochromeImage('panel', 1, 2)",
        "gr.flashScreen(1, 2, 3)",
    };
    // The colour is copied by value, since setColor would change it in place. For the font the
    // pointer is enough, because setFont makes Current_font point elsewhere.
    const color before = gr_screen.current_color;
    const font *font_before = Current_font;
    for (const char *chunk : guarded) {
        recording_renderer::clear();
        // Nothing returned, nothing read: not even a missing argument ends it.
        EXPECT_EQ(s.eval(chunk), "") << chunk;
        // The streamed message is evaluated only when the check fails, so calls()[0] is never read
        // from an empty list.
        EXPECT_TRUE(recording_renderer::calls().empty()) << chunk << ": " << recording_renderer::calls()[0].describe();
    }
    // Once the renderer has started, too few arguments end the program, so an empty result here
    // shows that the guard comes before the argument check.
    EXPECT_EQ(s.eval("gr.drawLine()"), "");
    EXPECT_EQ(gr_screen.current_color.red, before.red);
    EXPECT_EQ(Current_font, font_before);
}

TEST_F(LuaGraphics, WrongArgumentsEndTheProgram)
{
    // In the last row ba.getCurrentPlayer is a function and so counts as true, which makes the
    // expression give the vector: a userdata, but not a texture.
    const struct {
        const char *chunk;
        const char *message;
    } cases[] = {
        {"gr.drawLine(1, 2, 3)", "Not enough arguments for function - need 4, had 3."},
        {"gr.drawImage({}, 1, 2)", "drawImage: Argument 1 is an invalid type 'Table'; type 'texture' expected"},
        {"gr.setTarget(ba.getCurrentPlayer and ma.newVector())", "setTarget: Argument 1 is the wrong type of userdata"},
    };
    for (const auto &c : cases) {
        // Each chunk runs in a child process, because a wrong argument ends the process that runs
        // it.
        const testutil::ChildResult r = luatest::run_fatal(c.chunk);
        EXPECT_EQ(r.exit_status, 1) << c.chunk;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.chunk << ": " << r.err;
        // The child prints "survived" when the script returns normally, so its absence shows that
        // the error stopped the program there.
        EXPECT_EQ(r.out.find("survived"), std::string::npos) << c.chunk;
    }
}
