#include "popup/popupalert.h"

#include "bmpman/bmpman.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "parse/textutil.h"

#include <algorithm>

namespace {

// Most message lines laid out.
const int POPUP_ALERT_MAX_LINES = 64;
// Characters of the message kept for drawing.
const int POPUP_ALERT_MAX_CHARS = 2047;

// Where everything of one alert goes (window pixels).
struct popup_alert_layout {
    os_alert_rect box;   // the panel, frame included
    os_alert_rect area;  // the inset message area
    int title_x, title_y;
    char title[256];  // cut to fit the box
    int line_height;
    int nlines;
    int line_x, line_y;  // left edge and top of the first line
    char text[POPUP_ALERT_MAX_CHARS + 1];  // the message, "\r" dropped, tabs as blanks
    int line_start[POPUP_ALERT_MAX_LINES];  // offsets into text
    int line_length[POPUP_ALERT_MAX_LINES];
    int cut;  // 1 when lines were left out
    os_alert_rect buttons[OS_ALERT_MAX_BUTTONS];
};

// The colours of the game's popup art: panel, frame, message area and its
// edge; the button faces (normal, highlighted, pressed); the popup text.
const int ALERT_PANEL[3] = {0x14, 0x20, 0x2e};
const int ALERT_FRAME[3] = {0x5c, 0x78, 0x96};
const int ALERT_AREA[3] = {0x0a, 0x10, 0x18};
const int ALERT_AREA_EDGE[3] = {0x2c, 0x3c, 0x50};
const int ALERT_BUTTON[3] = {0x3c, 0x64, 0xa0};
const int ALERT_BUTTON_SELECTED[3] = {0x6e, 0xa0, 0xf0};
const int ALERT_BUTTON_PRESSED[3] = {0xe6, 0xc8, 0x3c};
const int ALERT_BUTTON_EDGE[3] = {0x00, 0x00, 0x00};
const int ALERT_TITLE_TEXT[3] = {255, 255, 255};
const int ALERT_BODY_TEXT[3] = {185, 185, 255};
const int ALERT_BUTTON_TEXT[3] = {255, 255, 255};
const int ALERT_BUTTON_TEXT_LIT[3] = {0x0a, 0x10, 0x18};

// The box takes this share of the window's width, more when the text would
// not fit its height otherwise.
const int ALERT_WIDTH_NUM = 5;
const int ALERT_WIDTH_DEN = 8;
const int ALERT_MIN_WIDTH = 300;
const int ALERT_TAB_BLANKS = 4;
const char *const ALERT_CUT_MARK = "...";

void set_colour(const int rgb[3])
{
    gr_set_color(rgb[0], rgb[1], rgb[2]);
}

void fill(const os_alert_rect &r, const int rgb[3])
{
    set_colour(rgb);
    gr_draw_rect(r.x, r.y, r.w, r.h, false);
}

// A filled rectangle with a one-pixel edge.
void framed(const os_alert_rect &r, const int face[3], const int edge[3])
{
    fill(r, edge);
    fill({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, face);
}

int text_width(const char *text, int len = 9999)
{
    int w = 0;
    gr_get_string_size(&w, nullptr, text, len);
    return w;
}

// The message as it is drawn: carriage returns dropped (the parser's
// reports end their lines with them), tabs as blanks.
void clean_text(const char *text, char *out, size_t size)
{
    size_t n = 0;
    for (const char *p = text ? text : ""; *p && n + 1 < size; p++) {
        if (*p == '\r') {
            continue;
        }
        if (*p == '\t') {
            for (int i = 0; i < ALERT_TAB_BLANKS && n + 1 < size; i++) {
                out[n++] = ' ';
            }
            continue;
        }
        out[n++] = *p;
    }
    out[n] = '\0';
}

// Lays the alert out for a window of w x h pixels in the current font.
void popup_alert_layout_for(const os_alert_view *view, int w, int h, popup_alert_layout *layout)
{
    memset(layout, 0, sizeof(*layout));
    const int count = std::max(1, std::min(view->count, OS_ALERT_MAX_BUTTONS));
    const int line_h = std::max(1, gr_get_font_height());
    const int pad = std::max(6, line_h);
    const int margin = std::max(4, w / 40);
    layout->line_height = line_h;
    clean_text(view->text, layout->text, sizeof(layout->text));

    // The buttons' sizes decide the narrowest box.
    int button_w[OS_ALERT_MAX_BUTTONS] = {};
    const int button_h = line_h + pad;
    int row_w = 0;
    for (int i = 0; i < count; i++) {
        const char *label = view->buttons && view->buttons[i] ? view->buttons[i] : "";
        button_w[i] = std::max(text_width(label) + 2 * pad, 5 * line_h);
        row_w += button_w[i] + (i ? pad : 0);
    }

    // Everything but the message lines: the panel's top, the title with the
    // space under it, the area's padding, the gap, the button row, the
    // panel's bottom.
    const int fixed_h = pad + line_h + pad / 2 + 2 * pad + pad + button_h + pad;
    const int widest = std::max(1, w - 2 * margin);
    const int max_lines = std::max(1, std::min(POPUP_ALERT_MAX_LINES, (h - 2 * margin - fixed_h) / line_h));

    int box_w = std::min(widest, std::max(std::max(w * ALERT_WIDTH_NUM / ALERT_WIDTH_DEN, ALERT_MIN_WIDTH),
                                          row_w + 2 * pad));
    const char *starts[POPUP_ALERT_MAX_LINES + 1];
    int lengths[POPUP_ALERT_MAX_LINES + 1];
    int n = 0;
    for (;;) {
        const int wrap_w = std::max(1, box_w - 4 * pad);
        n = split_text_into_lines(layout->text, wrap_w, lengths, starts, POPUP_ALERT_MAX_LINES + 1);
        if (n <= max_lines || box_w >= widest) {
            break;
        }
        box_w = widest;
    }
    if (n > max_lines) {
        n = max_lines;
        layout->cut = 1;
    }
    layout->nlines = n;
    for (int i = 0; i < n; i++) {
        layout->line_start[i] = (int)(starts[i] - layout->text);
        layout->line_length[i] = lengths[i];
    }

    const int box_h = fixed_h + n * line_h;
    layout->box = {(w - box_w) / 2, std::max(0, (h - box_h) / 2), box_w, box_h};
    const os_alert_rect &box = layout->box;

    SAFE_STRCPY(layout->title, view->title ? view->title : "");
    for (char *p = layout->title; *p; p++) {
        if (*p == '\n' || *p == '\r' || *p == '\t') {
            *p = ' ';
        }
    }
    gr_force_fit_string(layout->title, (int)sizeof(layout->title), box_w - 2 * pad);
    layout->title_x = box.x + (box_w - text_width(layout->title)) / 2;
    layout->title_y = box.y + pad;

    layout->area = {box.x + pad, layout->title_y + line_h + pad / 2, box_w - 2 * pad, n * line_h + 2 * pad};
    layout->line_x = layout->area.x + pad;
    layout->line_y = layout->area.y + pad;

    int x = box.x + (box_w - row_w) / 2;
    const int y = layout->area.y + layout->area.h + pad;
    for (int i = 0; i < count; i++) {
        layout->buttons[i] = {x, y, button_w[i], button_h};
        x += button_w[i] + pad;
    }
}

// Makes the alert's font current: the game's standard font when it was read,
// else the built-in one. 0 when neither can be used.
int popup_alert_select_font()
{
    if (Num_fonts > 0 && Fonts[0].id != 0 && Fonts[0].bitmap_id >= 0) {
        gr_set_font(0);
        return 1;
    }
    return font_select_builtin();
}

}  // namespace

int popup_alert_draw(const os_alert_view *view, os_alert_rect *button_rects)
{
    // The renderer's table is filled once its window is up, the bitmap
    // manager (which the fonts' glyph pages need) right after.
    if (!bm_inited || gr_screen.mode != GR_OPENGL || !gr_screen.gf_flip || !gr_screen.gf_string ||
        !gr_screen.gf_clear || !gr_screen.gf_reset_clip || !gr_screen.gf_set_clear_color) {
        return 0;
    }
    font *const game_font = Current_font;
    if (!popup_alert_select_font()) {
        Current_font = game_font;
        return 0;
    }
    const color game_colour = gr_screen.current_color;
    const color game_clear = gr_screen.current_clear_color;

    // The alert may come in the middle of anything: a frame drawn into a
    // texture, a clip window, a 3-D frame (the 2-D slots handle that one).
    if (gr_screen.rendering_to_texture != -1) {
        bm_set_render_target(-1);
    }
    gr_screen.gf_reset_clip();
    gr_screen.gf_set_clear_color(0, 0, 0);
    gr_screen.gf_clear();

    static popup_alert_layout layout;
    popup_alert_layout_for(view, gr_screen.max_w, gr_screen.max_h, &layout);

    framed(layout.box, ALERT_PANEL, ALERT_FRAME);
    framed(layout.area, ALERT_AREA, ALERT_AREA_EDGE);

    set_colour(ALERT_TITLE_TEXT);
    gr_screen.gf_string(layout.title_x, layout.title_y, layout.title, false);

    set_colour(ALERT_BODY_TEXT);
    char line[POPUP_ALERT_MAX_CHARS + 4];
    for (int i = 0; i < layout.nlines; i++) {
        const int len = std::min(layout.line_length[i], POPUP_ALERT_MAX_CHARS);
        memcpy(line, layout.text + layout.line_start[i], (size_t)len);
        line[len] = '\0';
        if (layout.cut && i == layout.nlines - 1) {
            strcat(line, ALERT_CUT_MARK);
        }
        gr_screen.gf_string(layout.line_x, layout.line_y + i * layout.line_height, line, false);
    }

    const int count = std::max(1, std::min(view->count, OS_ALERT_MAX_BUTTONS));
    for (int i = 0; i < count; i++) {
        const os_alert_rect &r = layout.buttons[i];
        const bool pressed = view->pressed == i;
        const bool lit = pressed || view->selected == i;
        framed(r, pressed ? ALERT_BUTTON_PRESSED : (lit ? ALERT_BUTTON_SELECTED : ALERT_BUTTON), ALERT_BUTTON_EDGE);
        const char *label = view->buttons && view->buttons[i] ? view->buttons[i] : "";
        set_colour(lit ? ALERT_BUTTON_TEXT_LIT : ALERT_BUTTON_TEXT);
        gr_screen.gf_string(r.x + (r.w - text_width(label)) / 2, r.y + (r.h - layout.line_height) / 2, label, false);
        button_rects[i] = r;
    }

    // The OS layer shows the system pointer over the box: the game's own
    // is not drawn, and a pointer the game holds at the centre is let go.
    const int hidden = mouse_hidden;
    const int capture = mouse_capture;
    mouse_hidden = 1;
    mouse_capture = 0;
    gr_screen.gf_flip();
    mouse_hidden = hidden;
    mouse_capture = capture;

    gr_screen.current_color = game_colour;
    gr_screen.current_clear_color = game_clear;
    Current_font = game_font;
    return 1;
}
