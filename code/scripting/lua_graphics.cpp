// The Graphics library: 2-D drawing on the current surface (the screen or a
// render-target texture), the drawing colour, font and image opacity, and
// the textures scripts make and load. Every renderer call asks for no
// scaling: script coordinates are pixels of the surface.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "parse/textutil.h"
#include "scripting/scripting.h"

#include <climits>
#include <string>
#include <strings.h>

extern "C" {
#include <lua.h>
}

// Opacity for image drawing, held as a fraction from 0 to 1 although scripts give a percentage.
// setOpacity writes it and draw_image hands it to the renderer, so a setting lasts across calls
// until the next setOpacity.
float Lua_opacity = 1.0f;
// The blend mode that goes with Lua_opacity; draw_image passes the two together to gf_set_bitmap.
int Lua_opacity_type = GR_ALPHABLEND_NONE;

namespace {

// drawString wraps into at most this many lines.
const int DRAW_STRING_MAX_LINES = 256;

// Functions that draw or read screen and font measurements test this first and return no value
// when it fails. Clearing the screen tests the renderer's function pointers instead, and opacity,
// render targets and texture loading do not consult it.
bool graphics_ready()
{
    return gr_inited == 1;
}

// Both ends are included: for a colour component, 300 becomes 255 and -5 becomes 0. The caller
// must pass lowest no greater than highest.
int clamp_int(int value, int lowest, int highest)
{
    return value < lowest ? lowest : (value > highest ? highest : value);
}

float clamp_float(float value, float lowest, float highest)
{
    return value < lowest ? lowest : (value > highest ? highest : value);
}

// Describes a texture argument or result by the address of the caller's int. The same form serves
// both directions: push_texture has the handle read from it, while setTarget and draw_image have
// it filled in. The int must therefore outlive the call that uses the description.
lua_object_data texture_copy(int *handle)
{
    return {Lua_type_texture, handle, (int)sizeof(*handle)};
}

int push_texture(lua_State *L, int handle)
{
    return lua_set_args(L, "o", texture_copy(&handle));
}

int gr_clear_screen(lua_State *L)
{
    int r = 0, g = 0, b = 0;
    // All three components are optional and the result is not tested, so a call without arguments
    // keeps the zeros and clears to black.
    lua_get_args(L, "|iii", &r, &g, &b);
    // Nothing to clear before a renderer has filled the table.
    if (!gr_screen.gf_clear || !gr_screen.gf_set_clear_color) {
        return 0;
    }
    // Black takes the short way, relying on the clear colour being black between calls, which the
    // reset below restores.
    if (r == 0 && g == 0 && b == 0) {
        gr_screen.gf_clear();
        return 0;
    }
    gr_screen.gf_set_clear_color(clamp_int(r, 0, 255), clamp_int(g, 0, 255), clamp_int(b, 0, 255));
    gr_screen.gf_clear();
    // The clear colour is renderer state that outlasts this call. Without the reset, a later plain
    // clear would fill the surface with the script's colour.
    gr_screen.gf_set_clear_color(0, 0, 0);
    return 0;
}

int gr_lua_get_font_height(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    return lua_set_args(L, "i", gr_get_font_height());
}

int gr_get_screen_width(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    return lua_set_args(L, "i", gr_screen.max_w);
}

int gr_get_screen_height(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    return lua_set_args(L, "i", gr_screen.max_h);
}

int gr_set_target(lua_State *L)
{
    // With no texture given the handle stays -1, which is the request to go back to the screen.
    int handle = -1;
    lua_get_args(L, "|o", texture_copy(&handle));
    return lua_set_args(L, "i", bm_set_render_target(handle, 0) ? 1 : 0);
}

int gr_lua_set_color(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    // Alpha is optional and starts at 255, so a call with three components sets a fully opaque
    // colour.
    int r = 0, g = 0, b = 0, a = 255;
    if (!lua_get_args(L, "iii|i", &r, &g, &b, &a)) {
        return 0;
    }
    // Static, so the record still exists after this function returns and the renderer can go on
    // referring to it. Every call overwrites the same record.
    static color script_color;
    gr_init_alphacolor(&script_color, clamp_int(r, 0, 255), clamp_int(g, 0, 255), clamp_int(b, 0, 255),
                       clamp_int(a, 0, 255), AC_TYPE_HALF);
    gr_set_color_record(&script_color);
    return 0;
}

int gr_set_opacity(lua_State *L)
{
    float percent = 100.0f;
    const char *type = nullptr;
    if (!lua_get_args(L, "f|s", &percent, &type)) {
        return 0;
    }
    // The percentage is limited before it is scaled: 50 gives 0.5, and 150 gives 1.0 rather than
    // 1.5.
    Lua_opacity = clamp_float(percent, 0.0f, 100.0f) * 0.01f;
    // Leaving out the type keeps the mode from an earlier call. When one is given, "Filter" in any
    // case selects filtering and any other word selects none.
    if (type) {
        Lua_opacity_type = !strcasecmp(type, "Filter") ? GR_ALPHABLEND_FILTER : GR_ALPHABLEND_NONE;
    }
    return 0;
}

int gr_lua_set_font(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int index = 0;
    if (!lua_get_args(L, "i", &index)) {
        return 0;
    }
    // Script fonts count from 1; 0 selects none (gr_set_font takes any
    // negative for that).
    gr_set_font(index > 0 ? index - 1 : -1);
    return 0;
}

int gr_draw_circle(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    // Scripts give the size first and then the position, while the renderer takes the position
    // first; the order is changed in the call below.
    int size = 0, x = 0, y = 0;
    if (!lua_get_args(L, "iii", &size, &x, &y)) {
        return 0;
    }
    // The renderer's circle takes a diameter: the value passes unchanged.
    gr_screen.gf_circle(x, y, size, false);
    return 0;
}

int gr_draw_curve(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int x = 0, y = 0, radius = 0, direction = 0;
    if (!lua_get_args(L, "iiii", &x, &y, &radius, &direction)) {
        return 0;
    }
    gr_screen.gf_curve(x, y, radius, direction);
    return 0;
}

int gr_draw_gradient_line(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!lua_get_args(L, "iiii", &x1, &y1, &x2, &y2)) {
        return 0;
    }
    gr_screen.gf_gradient_line(x1, y1, x2, y2, false);
    return 0;
}

int gr_draw_line(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!lua_get_args(L, "iiii", &x1, &y1, &x2, &y2)) {
        return 0;
    }
    gr_screen.gf_line(x1, y1, x2, y2, false);
    return 0;
}

int gr_draw_pixel(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int x = 0, y = 0;
    if (!lua_get_args(L, "ii", &x, &y)) {
        return 0;
    }
    gr_screen.gf_pixel(x, y, false);
    return 0;
}

int gr_draw_rectangle(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool filled = true;
    if (!lua_get_args(L, "iiii|b", &x1, &y1, &x2, &y2, &filled)) {
        return 0;
    }
    if (filled) {
        // The renderer's filled rectangle takes a size, so the second corner is turned into width
        // and height: corners (10, 20) and (30, 50) give 20 by 30.
        gr_draw_rect(x1, y1, x2 - x1, y2 - y1, false);
    } else {
        // The outline is drawn as four lines between the corners themselves: top, bottom, left,
        // right. No width or height is needed, and the corners may come in any order.
        gr_screen.gf_line(x1, y1, x2, y1, false);
        gr_screen.gf_line(x1, y2, x2, y2, false);
        gr_screen.gf_line(x1, y1, x1, y2, false);
        gr_screen.gf_line(x2, y1, x2, y2, false);
    }
    return 0;
}

// Draws one unwrapped line when x2 is left out or negative, and otherwise wraps the text into the
// box from (x1, y1) to (x2, y2). The wrapped form needs y2 below y1, or there is no room for a
// line.
int gr_draw_string(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    const char *text = nullptr;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    // A boolean is looked for before the arguments are read, because the "s" format is meant for
    // text. It needs its own format string and is drawn as the word True or False.
    if (lua_isboolean(L, 1)) {
        bool value = false;
        if (!lua_get_args(L, "bii|ii", &value, &x1, &y1, &x2, &y2)) {
            return 0;
        }
        text = value ? "True" : "False";
    } else if (!lua_get_args(L, "sii|ii", &text, &x1, &y1, &x2, &y2)) {
        return 0;
    }

    if (x2 < 0) {
        gr_screen.gf_string(x1, y1, text, false);
        return 0;
    }

    int line_lengths[DRAW_STRING_MAX_LINES];
    const char *line_starts[DRAW_STRING_MAX_LINES];
    // The box width, x2 - x1, is the wrapping limit in pixels. The two arrays receive the length
    // and start of each line, and the last argument keeps the count within their size.
    const int count = split_text_into_lines(text, x2 - x1, line_lengths, line_starts, DRAW_STRING_MAX_LINES);
    const int font_height = gr_get_font_height();
    // A font of no height has room for no line (and nothing to divide by).
    const int room = (y2 > y1 && font_height > 0) ? (y2 - y1) / font_height : 0;
    // Lines that do not fit the height are dropped. With y1 at 10, y2 at 55 and a font height of
    // 12, room is 45 / 12 = 3, so text that wraps into 5 lines shows its first 3.
    const int drawn = count < room ? count : room;
    int y = y1;
    for (int i = 0; i < drawn; i++) {
        y += font_height;
        // A line's start points into running text with no terminator at the line's end, so its
        // length is used to make a terminated copy for gf_string.
        const std::string line(line_starts[i], (size_t)line_lengths[i]);
        gr_screen.gf_string(x1, y, line.c_str(), false);
    }
    return 0;
}

int gr_get_string_width(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    const char *text = nullptr;
    if (!lua_get_args(L, "s", &text)) {
        return 0;
    }
    int w = 0;
    // The height is not wanted, so null is passed in its place. The width is measured in the
    // current font and changes with setFont.
    gr_get_string_size(&w, nullptr, text);
    return lua_set_args(L, "i", w);
}

int gr_create_texture(lua_State *L)
{
    int w = 0, h = 0;
    const char *type = nullptr;
    if (!lua_get_args(L, "iis", &w, &h, &type)) {
        return 0;
    }
    // The type is matched without regard to case; a word that is neither Static nor Dynamic leaves
    // the flags at 0, and the request is still made.
    int flags = 0;
    if (!strcasecmp(type, "Static")) {
        flags = BMP_FLAG_RENDER_TARGET_STATIC;
    } else if (!strcasecmp(type, "Dynamic")) {
        flags = BMP_FLAG_RENDER_TARGET_DYNAMIC;
    }
    const int handle = bm_make_render_target(w, h, flags);
    // A negative handle means that no target could be made; the script then gets no value instead
    // of a texture handle.
    if (handle < 0) {
        return 0;
    }
    return push_texture(L, handle);
}

int gr_load_texture(lua_State *L)
{
    const char *name = nullptr;
    bool animation = false;
    bool no_drop_frames = false;
    if (!lua_get_args(L, "s|bb", &name, &animation, &no_drop_frames)) {
        return 0;
    }
    int handle = bm_load(name);
    // A still image is tried first, and the animation loader runs when that fails and the script
    // asked for animations. An existing still image therefore wins over an animation of the same
    // name.
    if (handle < 0 && animation) {
        handle = bm_load_animation(name, nullptr, nullptr, no_drop_frames ? 1 : 0, -1);
    }
    if (handle < 0) {
        // A name that could not be loaded gives false, while a call without a name returned
        // nothing above.
        return lua_set_args(L, "b", 0);
    }
    return push_texture(L, handle);
}

// drawImage and drawMonochromeImage: an image by name (through the host's
// cache) or a texture, at (x1, y1), a section of it when x2, y2 or the
// starts are given.
int draw_image(lua_State *L, bool monochrome)
{
    if (!graphics_ready()) {
        return 0;
    }
    int handle = -1;
    int x1 = 0, y1 = 0;
    // INT_MAX marks an x2 or y2 that the script left out, since 0 and negative values are possible
    // coordinates. The image's own width or height is used in that case.
    int x2 = INT_MAX, y2 = INT_MAX;
    int sx = 0, sy = 0;
    bool mirror = false;
    const int type = lua_type(L, 1);
    // Numbers are accepted with strings because Lua converts a number to text where a string is
    // expected, so an image whose name is all digits still works. Anything else must be a texture
    // handle.
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        const char *name = nullptr;
        // The trailing "b" for mirroring is present in the monochrome format alone; for a plain
        // image mirror keeps its false.
        if (!lua_get_args(L, monochrome ? "sii|iiiib" : "sii|iiii", &name, &x1, &y1, &x2, &y2, &sx, &sy,
                          &mirror)) {
            return lua_set_args(L, "b", 0);
        }
        handle = script_load_image(&Script_host, name);
    } else if (!lua_get_args(L, monochrome ? "oii|iiiib" : "oii|iiii", texture_copy(&handle), &x1, &y1, &x2, &y2,
                             &sx, &sy, &mirror)) {
        return lua_set_args(L, "b", 0);
    }
    if (handle < 0) {
        return lua_set_args(L, "b", 0);
    }

    int w = 0, h = 0;
    // The size is needed even when x2 and y2 are given, because negative section starts are
    // measured from it.
    if (bm_get_info(handle, &w, &h) < 0) {
        return lua_set_args(L, "b", 0);
    }
    // A negative start counts back from the right edge: in an image 100 wide, -30 becomes 70. This
    // must come before w is replaced by the width to draw, or the start would be counted from the
    // wrong edge. The same holds for sy and h.
    if (sx < 0) {
        sx += w;
    }
    if (sy < 0) {
        sy += h;
    }
    // From here w and h mean the size to draw, not the size of the image: x1 at 10 and x2 at 60
    // give a width of 50.
    if (x2 != INT_MAX) {
        w = x2 - x1;
    }
    if (y2 != INT_MAX) {
        h = y2 - y1;
    }

    // The section calls below take no handle, so the bitmap, blend mode and opacity must be set
    // first.
    gr_screen.gf_set_bitmap(handle, Lua_opacity_type, GR_BITBLT_MODE_NORMAL, Lua_opacity);
    if (monochrome) {
        // The alpha variant draws in the current colour, so setColor affects monochrome images; it
        // is also the branch that takes the mirror flag.
        gr_screen.gf_alpha_bitmap_section(x1, y1, w, h, sx, sy, false, mirror);
    } else {
        gr_screen.gf_bitmap_section(x1, y1, w, h, sx, sy, false);
    }
    return lua_set_args(L, "b", 1);
}

int gr_draw_image(lua_State *L)
{
    return draw_image(L, false);
}

int gr_draw_monochrome_image(lua_State *L)
{
    return draw_image(L, true);
}

// getImageWidth and getImageHeight: the size from the bitmap manager.
int image_size(lua_State *L, bool width)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return 0;
    }
    const int handle = bm_load(name);
    if (handle < 0) {
        return 0;
    }
    int w = 0, h = 0;
    if (bm_get_info(handle, &w, &h) < 0) {
        return 0;
    }
    return lua_set_args(L, "i", width ? w : h);
}

int gr_get_image_width(lua_State *L)
{
    return image_size(L, true);
}

int gr_get_image_height(lua_State *L)
{
    return image_size(L, false);
}

int gr_flash_screen(lua_State *L)
{
    if (!graphics_ready()) {
        return 0;
    }
    int r = 0, g = 0, b = 0;
    if (!lua_get_args(L, "iii", &r, &g, &b)) {
        return 0;
    }
    // The components go to the renderer as given, without the limit to 0..255 that setColor and
    // clearScreen apply.
    gr_screen.gf_flash(r, g, b);
    return 0;
}

}  // namespace

void lua_register_graphics_library()
{
    // The rows have the same layout as in the other libraries' tables: a null argument text marks
    // a function without arguments, and a null result text marks one that returns nothing to the
    // script.
    const lua_func_hh functions[] = {
        {"clearScreen", gr_clear_screen, "[Red, green, blue]", nullptr,
         "Clears the screen to black, or the color specified."},
        {"getFontHeight", gr_lua_get_font_height, nullptr, "Font height", "Gets current font's height"},
        {"getScreenWidth", gr_get_screen_width, nullptr, "Width in pixels (Number)", "Gets screen width"},
        {"getScreenHeight", gr_get_screen_height, nullptr, "Height in pixels (Number)", "Gets screen height"},
        {"setTarget", gr_set_target, "[texture Texture]", "True if successful, false otherwise",
         "If texture is specified, sets current rendering surface to a texture.Otherwise, sets rendering surface "
         "back to screen."},
        {"setColor", gr_lua_set_color, "Red, Green, Blue, [alpha]", nullptr, "Sets 2D drawing color"},
        {"setOpacity", gr_set_opacity, "Opacity %, [Opacity Type]", nullptr,
         "Sets opacity for 2D image drawing functions to specified amount and type. Valid types "
         "are:<br>None<br>Filter"},
        {"setFont", gr_lua_set_font, "Font index", nullptr, "Sets current font"},
        {"drawCircle", gr_draw_circle, "Radius, x, y", nullptr, "Draws a circle"},
        {"drawCurve", gr_draw_curve, "x, y, Radius, Direction", nullptr, "Draws a curve"},
        {"drawGradientLine", gr_draw_gradient_line, "x1, y1, x2, y2", nullptr, "Draws a line that steadily fades out"},
        {"drawLine", gr_draw_line, "x1, y1, x2, y2", nullptr, "Draws a line with the current color"},
        {"drawPixel", gr_draw_pixel, "x, y", nullptr, "Sets pixel to current color"},
        {"drawRectangle", gr_draw_rectangle, "x1, y1, x2, y2, [Filled]", nullptr,
         "Draws a rectangle with the current color; default is filled"},
        {"drawString", gr_draw_string, "String, x1, y1, [x2, y2]", nullptr, "Draws a string"},
        {"getStringWidth", gr_get_string_width, "String to get width of", "String width", "Gets string width"},
        {"createTexture", gr_create_texture, "Width, Height, Type", "Handle to new texture",
         "Creates a texture for rendering to. Types are static - for infrequent rendering - and dynamic - for "
         "frequent rendering."},
        {"loadTexture", gr_load_texture, "Texture filename, [Load if Animation, No drop frames]",
         "Texture handle, false if invalid name",
         "Gets a handle to a texture. If second argument is set to true, animations will also be loaded.If third "
         "argument is set to true, every other animation frame will not be loaded if system has less than 48 MB "
         "memory.<br><strong>IMPORTANT:</strong> Textures will not be unload themselves unless you explicitly tell "
         "them to do so.When you are done with a texture, call the Unload() function to free up memory."},
        {"drawImage", gr_draw_image, "Image name/Texture handle, x1, y1, [x2, y2, X start, Y start]",
         "Whether image or texture was drawn",
         "Draws an image or texture. Any image extension passed will be ignored.Width and height to show specify the "
         "number of pixels from the left and top boundaries that will be drawn.X start and Y start specify the left "
         "and top bounaries, respectively."},
        {"drawMonochromeImage", gr_draw_monochrome_image,
         "Image name/Texture handle, x1, y1, [x2, y2, X start, Y start, Mirror]", "Whether image was drawn",
         "Draws a monochrome image using the current color"},
        {"getImageWidth", gr_get_image_width, "Image name", "Image width", "Gets image width"},
        {"getImageHeight", gr_get_image_height, "Image name", "Image height", "Gets image height"},
        {"flashScreen", gr_flash_screen, "Red, Green, Blue", nullptr, "Flashes the screen"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_graphics, f);
    }
}
