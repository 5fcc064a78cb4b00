// The toolkit's drawing primitives in the three interface colours. Every
// coordinate is in the base resolution.

#include "ui/ui.h"

#include "graphics/2d.h"
#include "graphics/font.h"

// Draws the interface's lines, text, boxes and frames with the graphics layer's current colour.
// ui_set_color picks that colour, and the line, fill and text functions use whatever was set last,
// so callers set it first. The bevel, box and frame functions set their own colours and leave the
// last one in force. Corners are inclusive, and raised and sunken boxes are one drawing with light
// and dark swapped.
void ui_set_color(ui_color_kind kind)
{
    switch (kind) {
    case UI_COLOR_LIGHT:
        gr_set_color(UI_LIGHT_R, UI_LIGHT_G, UI_LIGHT_B);
        break;
    case UI_COLOR_DARK:
        gr_set_color(UI_DARK_R, UI_DARK_G, UI_DARK_B);
        break;
    case UI_COLOR_FACE:
    default:
        gr_set_color(UI_FACE_R, UI_FACE_G, UI_FACE_B);
        break;
    }
}

void ui_draw_line(int x1, int y1, int x2, int y2)
{
    if (gr_screen.gf_line) {
        gr_screen.gf_line(x1, y1, x2, y2, true);
    }
}

void ui_draw_vertical_line(int y1, int y2, int x)
{
    ui_draw_line(x, y1, x, y2);
}

void ui_draw_text_centered(int x, int y, const char *text)
{
    if (!text || !gr_screen.gf_string) {
        return;
    }
    int width = 0, height = 0;
    gr_get_string_size(&width, &height, text);
    // Centres on the pixel: a text 11 wide at x 100 starts at 95 and ends at 105.
    gr_screen.gf_string(x - (width - 1) / 2, y - (height - 1) / 2, text, true);
}

void ui_fill_rect(int x1, int y1, int x2, int y2)
{
    // Both corners belong to the rectangle, so 10 to 19 is 10 pixels wide.
    gr_draw_rect(x1, y1, x2 - x1 + 1, y2 - y1 + 1, true);
}

void ui_draw_bevel(int x1, int y1, int x2, int y2, ui_color_kind c1, ui_color_kind c2)
{
    ui_set_color(c1);
    // No corner is drawn twice: the bottom left one takes c1, the top right one c2.
    ui_draw_line(x1, y1, x2 - 1, y1);
    ui_draw_line(x1, y1 + 1, x1, y2);
    ui_set_color(c2);
    ui_draw_line(x1 + 1, y2, x2, y2);
    ui_draw_line(x2, y1, x2, y2 - 1);
}

static void ui_draw_box(int x1, int y1, int x2, int y2, ui_color_kind first, ui_color_kind second)
{
    ui_set_color(UI_COLOR_FACE);
    // Leaves two pixels on each side for the bevels: from 0 to 9 the face fills 2 to 7.
    gr_draw_rect(x1 + 2, y1 + 2, x2 - x1 - 3, y2 - y1 - 3, true);
    ui_draw_bevel(x1, y1, x2, y2, first, second);
    ui_draw_bevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, first, second);
}

void ui_draw_raised_box(int x1, int y1, int x2, int y2)
{
    ui_draw_box(x1, y1, x2, y2, UI_COLOR_LIGHT, UI_COLOR_DARK);
}

void ui_draw_sunken_box(int x1, int y1, int x2, int y2)
{
    ui_draw_box(x1, y1, x2, y2, UI_COLOR_DARK, UI_COLOR_LIGHT);
}

void ui_draw_window_frame(int x1, int y1, int x2, int y2)
{
    ui_draw_bevel(x1, y1, x2, y2, UI_COLOR_LIGHT, UI_COLOR_DARK);
    ui_draw_bevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, UI_COLOR_LIGHT, UI_COLOR_DARK);
    // Four plain rings between two raised and two sunken ones make a frame eight pixels thick.
    for (int inset = 2; inset <= 5; inset++) {
        ui_draw_bevel(x1 + inset, y1 + inset, x2 - inset, y2 - inset, UI_COLOR_FACE, UI_COLOR_FACE);
    }
    ui_draw_bevel(x1 + 6, y1 + 6, x2 - 6, y2 - 6, UI_COLOR_DARK, UI_COLOR_LIGHT);
    ui_draw_bevel(x1 + 7, y1 + 7, x2 - 7, y2 - 7, UI_COLOR_DARK, UI_COLOR_LIGHT);
}

void ui_draw_inset_outline(int x1, int y1, int x2, int y2)
{
    ui_set_color(UI_COLOR_DARK);
    // The outline lies one pixel outside the given rectangle, whose own pixels stay untouched.
    ui_draw_line(x1 - 1, y1 - 1, x2 + 1, y1 - 1);
    ui_draw_line(x1 - 1, y1 - 1, x1 - 1, y2 + 1);
    ui_set_color(UI_COLOR_LIGHT);
    ui_draw_line(x1 - 1, y2 + 1, x2 + 1, y2 + 1);
    ui_draw_line(x2 + 1, y1, x2 + 1, y2 + 1);
}
