// The kit's widget classes: Window, Button, ImageAnim and Text, drawn in
// their plain look (lines and text) or with the images of their skin.

#include "lab/skingui.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "parse/textutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The kit's colours.
static void gui_set_grey()
{
    gr_set_color(105, 105, 105);
}
static void gui_set_white()
{
    gr_set_color(255, 255, 255);
}
static void gui_set_light_blue()
{
    gr_set_color(185, 185, 255);
}

void gui_draw_rect_outline(int x1, int y1, int x2, int y2, bool resize)
{
    gr_screen.gf_line(x1, y1, x2, y1, resize);
    gr_screen.gf_line(x2, y1, x2, y2, resize);
    gr_screen.gf_line(x2, y2, x1, y2, resize);
    gr_screen.gf_line(x1, y2, x1, y1, resize);
}

// Draws an image at full opacity in screen pixels.
static void gui_draw_image(int handle, int x, int y)
{
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    gr_draw_bitmap(x, y, false);
}

// Draws a stretched piece: the image over the bitmap rectangle.
static void gui_draw_stretch(int handle, bitmap_rect_list *where)
{
    // The call gets a copy of the rectangle, so whatever it does to the list, the one stored in
    // the window stays as refresh_size computed it and can be drawn again next frame.
    gr_screen.gf_set_bitmap(handle, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
    bitmap_rect_list copy = *where;
    gr_draw_bitmap_list(&copy, 1, false);
}

// Gives 0 by 0 for a negative handle, so callers can measure an image that was not loaded without
// testing the handle first.
static void gui_image_size(int handle, int *w, int *h)
{
    *w = *h = 0;
    if (handle >= 0) {
        bm_get_info(handle, w, h);
    }
}

// Leaves a placeholder with size -1 that covers the whole image once. Window::refresh_size fills
// in the real values for the pieces that have an image, and Window::draw uses a stretch rectangle
// just in that case.
static void gui_reset_bitmap_rect(bitmap_rect_list *r)
{
    *r = {0, 0, -1, -1, 0.0f, 0.0f, 1.0f, 1.0f};
}

// A piece position: >= 0 from the near edge, negative from the far edge.
static int gui_piece_pos(int value, int near_edge, int far_edge)
{
    // With edges 100 and 300, a value of 5 gives 105 and a value of -20 gives 280, so a skin can
    // pin a piece to the right or bottom whatever the window's size.
    return value >= 0 ? near_edge + value : far_edge + value;
}

// Both far edges count as inside: a box from 10 to 20 takes the mouse at 20 as well.
static bool gui_inside(const gui_rect &r, int x, int y)
{
    return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2;
}

// Moves both corners by the same amount, so width and height are kept.
static void gui_shift_rect(gui_rect *r, int dx, int dy)
{
    r->x1 += dx;
    r->x2 += dx;
    r->y1 += dy;
    r->y2 += dy;
}

// ---------------------------------------------------------------- Window

Window::Window(const char *window_name, int x, int y, int width, int height, int window_style)
    : GUIObject(window_name, x, y, width, height, window_style), caption(window_name ? window_name : ""),
      close_hover(false), close_rect{0, 0, 0, 0}, hide_hover(false), hide_rect{0, 0, 0, 0},
      caption_rect{0, 0, 0, 0}, expanded_y2(0), border_left(1), border_top(1), border_right(1), border_bottom(1)
{
    // The stretch rectangles start as placeholders because nothing can be laid out yet: skin
    // images, font and children are first consulted in refresh_size, which has to run before the
    // window is drawn.
    type = GUI_TYPE_WINDOW;
    gui_reset_bitmap_rect(&top_stretch);
    gui_reset_bitmap_rect(&left_stretch);
    gui_reset_bitmap_rect(&right_stretch);
    gui_reset_bitmap_rect(&bottom_stretch);
    gui_reset_bitmap_rect(&caption_image_rect);
}

// The window's skin piece at index, or null.
static const ClassInfoEntry *gui_window_piece(const Window *window, int index)
{
    return window->skin ? window->skin->piece(index) : nullptr;
}

// Yields -1 when the window has no skin or the skin has no border piece. Layout and drawing both
// take a negative handle as the sign to fall back to plain lines, so they agree on which look is
// used.
static int gui_border_image(const Window *window, int index)
{
    const ClassInfoEntry *border = gui_window_piece(window, GUI_WINDOW_BORDER);
    return border ? border->images[index] : -1;
}

static int gui_image_width(int handle)
{
    int w, h;
    gui_image_size(handle, &w, &h);
    return w;
}

static int gui_image_height(int handle)
{
    int w, h;
    gui_image_size(handle, &w, &h);
    return h;
}

// The size of a box: its normal image, else the glyph in the current font.
static void gui_box_size(const ClassInfoEntry *piece, const char *glyph, int *w, int *h)
{
    // The glyph is measured in the font current at layout time. Drawing it later in another font
    // would make it differ from the box that the mouse is tested against.
    if (piece && piece->images[GUI_IMAGE_NORMAL] >= 0) {
        gui_image_size(piece->images[GUI_IMAGE_NORMAL], w, h);
    } else {
        gr_get_string_size(w, h, glyph);
    }
}

// Lays the window out in a fixed order: border thickness, client area, growth around the children,
// caption bar with its boxes, then the stretched borders. The later steps read rect.x2 and
// rect.y2, so they must come after the steps that can still change them. The results are screen
// positions that draw and the mouse handlers use as they are.
int Window::refresh_size()
{
    const int tl = gui_border_image(this, GUI_BORDER_TOP_LEFT);
    const int tm = gui_border_image(this, GUI_BORDER_TOP_MID);
    const int tr = gui_border_image(this, GUI_BORDER_TOP_RIGHT);
    const int ml = gui_border_image(this, GUI_BORDER_MID_LEFT);
    const int mr = gui_border_image(this, GUI_BORDER_MID_RIGHT);
    const int bl = gui_border_image(this, GUI_BORDER_BOTTOM_LEFT);
    const int bmid = gui_border_image(this, GUI_BORDER_BOTTOM_MID);
    const int br = gui_border_image(this, GUI_BORDER_BOTTOM_RIGHT);

    // Side thickness comes from the side images; a plain line counts as 1 pixel.
    border_left = ml >= 0 ? gui_image_width(ml) : 1;
    border_right = mr >= 0 ? gui_image_width(mr) : 1;
    // The first image found sets the top thickness, in the order left corner, right corner,
    // middle. With corners 12 high and a middle strip 6 high the border is 12. The bottom follows
    // the same order.
    border_top = tl >= 0 ? gui_image_height(tl) : (tr >= 0 ? gui_image_height(tr) : (tm >= 0 ? gui_image_height(tm) : 1));
    border_bottom =
        bl >= 0 ? gui_image_height(bl) : (br >= 0 ? gui_image_height(br) : (bmid >= 0 ? gui_image_height(bmid) : 1));
    // Corner widths are kept apart from the side borders, since a corner image may be wider than
    // the side strip below it. The top and bottom strips must start where the corner ends.
    const int tl_w = tl >= 0 ? gui_image_width(tl) : border_left;
    const int tr_w = tr >= 0 ? gui_image_width(tr) : border_right;
    const int bl_w = bl >= 0 ? gui_image_width(bl) : border_left;
    const int br_w = br >= 0 ? gui_image_width(br) : border_right;

    const bool captionless = (style & GUI_STYLE_VARIANT) != 0;
    client_rect.x1 = rect.x1 + border_left;
    // Top border images, or the lack of a caption, let the client area start right below the
    // border. In the plain look room for the caption text is added: at y1 100 with a font 9 high,
    // the client area starts at 117.
    if (tl >= 0 || tm >= 0 || tr >= 0 || captionless) {
        client_rect.y1 = rect.y1 + border_top;
    } else {
        client_rect.y1 = rect.y1 + 8 + gr_get_font_height();
    }
    client_rect.x2 = rect.x2 - border_right;
    client_rect.y2 = rect.y2 - border_bottom;
    // A window that sizes itself starts with its far edge at 0, so that the loop over the children
    // can raise it to the furthest child. A fixed size keeps the edges computed above.
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = client_rect.x2 = 0;
    }
    if (!(style & GUI_STYLE_FIXED_HEIGHT)) {
        rect.y2 = client_rect.y2 = 0;
    }

    // The children form a ring whose head is the member itself, so reaching the head again ends
    // the walk, and an empty ring ends it at once.
    for (LinkedList *node = children.prev; node != &children; node = node->prev) {
        GUIObject *child = static_cast<GUIObject *>(node);
        // A child that starts left of the client area or above the top border is pushed in by the
        // missing distance. At client x1 101, a child at 95 moves by 6; one further in stays where
        // it is.
        const int dx = child->rect.x1 < client_rect.x1 ? client_rect.x1 - child->rect.x1 : 0;
        const int dy = child->rect.y1 < rect.y1 + border_top ? rect.y1 + border_top - child->rect.y1 : 0;
        if (dx != 0 || dy != 0) {
            // The move has to come before the far edges are compared below, or the window would be
            // sized to the child's old place.
            child->move_all(dx, dy);
        }
        // Grows to the furthest child and adds the border outside it: a child ending at 250 with a
        // border of 1 gives a client edge of 250 and a window edge of 251.
        if (!(style & GUI_STYLE_FIXED_WIDTH) && child->rect.x2 > client_rect.x2) {
            client_rect.x2 = child->rect.x2;
            rect.x2 = child->rect.x2 + border_right;
        }
        if (!(style & GUI_STYLE_FIXED_HEIGHT) && child->rect.y2 > client_rect.y2) {
            client_rect.y2 = child->rect.y2;
            rect.y2 = child->rect.y2 + border_bottom;
        }
    }

    if (!captionless) {
        const ClassInfoEntry *closer = gui_window_piece(this, GUI_WINDOW_CLOSER);
        const ClassInfoEntry *hider = gui_window_piece(this, GUI_WINDOW_HIDER);
        const ClassInfoEntry *cap = gui_window_piece(this, GUI_WINDOW_CAPTION);
        int close_w, close_h, hide_w, hide_h, text_w, text_h;
        gui_box_size(closer, "X", &close_w, &close_h);
        gui_box_size(hider, "-", &hide_w, &hide_h);
        gr_get_string_size(&text_w, &text_h, caption.c_str());
        // The bar must hold both boxes and the caption, even in a window of fixed width. At x1 100
        // with boxes of 8 each, a text of 50 and borders of 1, a window that is too narrow ends at
        // 168. A self-sizing window without children arrives here with its edge still at 0 and
        // gets its width from this step.
        if (rect.x2 - rect.x1 < close_w + text_w + hide_w) {
            rect.x2 = rect.x1 + close_w + text_w + hide_w + border_left + border_right;
        }

        const int cap_image = cap ? cap->images[GUI_IMAGE_NORMAL] : -1;
        int cap_h;
        if (cap_image < 0) {
            // Without a caption image the text is centred: in a window from 100 to 300, a text 60
            // wide starts at 170.
            caption_rect.x1 = rect.x1 + (rect.x2 - rect.x1 - text_w) / 2;
            caption_rect.y1 = rect.y1 + border_top;
            // The extra 5 pixels deepen the bar below the text. draw ends the caption frame at
            // caption_rect.y2, and mouse_down takes the same edge as the lower limit of the drag
            // area.
            cap_h = text_h + 5;
        } else {
            caption_rect.x1 = rect.x1 + border_left;
            caption_rect.y1 = rect.y1 + border_top;
            // A skin may give one coordinate and leave out the other; the one left out keeps the
            // default set just above.
            if (cap->x != GUI_NOT_GIVEN) {
                caption_rect.x1 = gui_piece_pos(cap->x, rect.x1, rect.x2);
            }
            if (cap->y != GUI_NOT_GIVEN) {
                caption_rect.y1 = gui_piece_pos(cap->y, rect.y1, rect.y2);
            }
            cap_h = gui_image_height(cap_image);
            caption_image_rect = {caption_rect.x1 + bl_w, caption_rect.y1, text_w, cap_h, 0.0f, 0.0f, 1.0f, 1.0f};
        }
        caption_rect.x2 = caption_rect.x1 + text_w;
        caption_rect.y2 = caption_rect.y1 + cap_h;

        // By default the close box sits flush with the window's right edge: with the edge at 300
        // and a box 8 wide, it starts at 292.
        close_rect.x1 = rect.x2 - close_w;
        close_rect.y1 = rect.y1 + border_top;
        if (closer && closer->x != GUI_NOT_GIVEN) {
            close_rect.x1 = gui_piece_pos(closer->x, rect.x1, rect.x2);
        }
        if (closer && closer->y != GUI_NOT_GIVEN) {
            close_rect.y1 = gui_piece_pos(closer->y, rect.y1, rect.y2);
        }
        close_rect.x2 = close_rect.x1 + close_w;
        close_rect.y2 = close_rect.y1 + close_h;

        // The hide box is placed relative to the finished close box, so it follows when the skin
        // moves the close box. A close box at 292 and a hide box 6 wide give 286, unless the skin
        // places the hide box itself.
        hide_rect.x1 = close_rect.x1 - hide_w;
        hide_rect.y1 = close_rect.y1;
        if (hider && hider->x != GUI_NOT_GIVEN) {
            hide_rect.x1 = gui_piece_pos(hider->x, rect.x1, rect.x2);
        }
        if (hider && hider->y != GUI_NOT_GIVEN) {
            hide_rect.y1 = gui_piece_pos(hider->y, rect.y1, rect.y2);
        }
        hide_rect.x2 = hide_rect.x1 + hide_w;
        hide_rect.y2 = hide_rect.y1 + hide_h;
    }

    if (tm >= 0) {
        // The lower limit of 1 keeps the division below from dividing by zero when the image
        // reports no width.
        const int pw = std::max(1, gui_image_width(tm));
        // The scale is the gap between the corners measured in image widths. A gap of 180 and an
        // image 60 wide give 3, so the strip is drawn 180 wide and its texture coordinate runs
        // from 0 to 3.
        const float s = (float)((rect.x2 - tr_w) - (rect.x1 + tl_w)) / (float)pw;
        top_stretch = {rect.x1 + tl_w, rect.y1, (int)((float)pw * s), gui_image_height(tm), 0.0f, 0.0f, s, 1.0f};
    }
    if (bmid >= 0) {
        const int pw = std::max(1, gui_image_width(bmid));
        const int ph = gui_image_height(bmid);
        const float s = (float)((rect.x2 - br_w) - (rect.x1 + bl_w)) / (float)pw;
        // Set back by its own height, the strip ends on the window's bottom edge. mouse_up repeats
        // this calculation when the window collapses or expands.
        bottom_stretch = {rect.x1 + bl_w, rect.y2 - ph, (int)((float)pw * s), ph, 0.0f, 0.0f, s, 1.0f};
    }
    if (ml >= 0) {
        const int ph = std::max(1, gui_image_height(ml));
        // The side strips use the same scale vertically, between the top and bottom borders, so
        // the texture's second coordinate is the one that exceeds 1.
        const float s = (float)((rect.y2 - border_bottom) - (rect.y1 + border_top)) / (float)ph;
        left_stretch = {rect.x1, rect.y1 + border_top, gui_image_width(ml), (int)((float)ph * s), 0.0f, 0.0f, 1.0f, s};
    }
    if (mr >= 0) {
        const int ph = std::max(1, gui_image_height(mr));
        const int pw = gui_image_width(mr);
        const float s = (float)((rect.y2 - border_bottom) - (rect.y1 + border_top)) / (float)ph;
        right_stretch = {rect.x2 - pw, rect.y1 + border_top, pw, (int)((float)ph * s), 0.0f, 0.0f, 1.0f, s};
    }
    return GUI_HANDLED;
}

// Draws a hide or close box: the mouse-over image when hovered, else the
// normal image, else the glyph in white (hovered) or grey.
static void gui_draw_box(const ClassInfoEntry *piece, const gui_rect &box, bool hover, const char *glyph)
{
    const int normal = piece ? piece->images[GUI_IMAGE_NORMAL] : -1;
    const int over = piece ? piece->images[GUI_IMAGE_OVER] : -1;
    // A skin without a mouse-over image keeps showing the normal one while hovered. The glyph
    // appears just when the piece has neither a usable mouse-over image nor a normal one.
    if (hover && over >= 0) {
        gui_draw_image(over, box.x1, box.y1);
    } else if (normal >= 0) {
        gui_draw_image(normal, box.x1, box.y1);
    } else {
        if (hover) {
            gui_set_white();
        } else {
            gui_set_grey();
        }
        gr_screen.gf_string(box.x1, box.y1, glyph, false);
    }
}

// Draws from the positions stored by refresh_size and measures nothing but the corner images. A
// change of caption, skin or size therefore shows correctly only after a new layout.
void Window::draw(float)
{
    gui_set_grey();
    const int tl = gui_border_image(this, GUI_BORDER_TOP_LEFT);
    const int tm = gui_border_image(this, GUI_BORDER_TOP_MID);
    const int tr = gui_border_image(this, GUI_BORDER_TOP_RIGHT);
    const int ml = gui_border_image(this, GUI_BORDER_MID_LEFT);
    const int mr = gui_border_image(this, GUI_BORDER_MID_RIGHT);
    const int bl = gui_border_image(this, GUI_BORDER_BOTTOM_LEFT);
    const int bmid = gui_border_image(this, GUI_BORDER_BOTTOM_MID);
    const int br = gui_border_image(this, GUI_BORDER_BOTTOM_RIGHT);

    if (tl >= 0) {
        gui_draw_image(tl, rect.x1, rect.y1);
    }
    if (tr >= 0) {
        // Right and bottom corners are set back by their own size, so that their outer edges meet
        // the window's edges.
        gui_draw_image(tr, rect.x2 - gui_image_width(tr), rect.y1);
    }
    if (bl >= 0) {
        gui_draw_image(bl, rect.x1, rect.y2 - gui_image_height(bl));
    }
    if (br >= 0) {
        gui_draw_image(br, rect.x2 - gui_image_width(br), rect.y2 - gui_image_height(br));
    }
    // Image draws change the current colour's use; lines are grey again.
    gui_set_grey();
    if (tm >= 0) {
        gui_draw_stretch(tm, &top_stretch);
    } else {
        gr_screen.gf_line(rect.x1 + border_left, rect.y1, rect.x2 - border_right, rect.y1, false);
    }
    if (bmid >= 0) {
        gui_draw_stretch(bmid, &bottom_stretch);
    } else {
        gr_screen.gf_line(rect.x1 + border_left, rect.y2, rect.x2 - border_right, rect.y2, false);
    }
    // A collapsed window is just its top and bottom borders high, which leaves no side to draw.
    if (!(style & GUI_STYLE_COLLAPSED)) {
        if (ml >= 0) {
            gui_draw_stretch(ml, &left_stretch);
        } else {
            gr_screen.gf_line(rect.x1, rect.y1 + border_top, rect.x1, rect.y2 - border_bottom, false);
        }
        if (mr >= 0) {
            gui_draw_stretch(mr, &right_stretch);
        } else {
            gr_screen.gf_line(rect.x2, rect.y1 + border_top, rect.x2, rect.y2 - border_bottom, false);
        }
    }
    // Captionless windows stop here: refresh_size computes no caption, close or hide rectangle for
    // them.
    if (style & GUI_STYLE_VARIANT) {
        return;
    }

    const ClassInfoEntry *cap = gui_window_piece(this, GUI_WINDOW_CAPTION);
    if (cap && cap->images[GUI_IMAGE_NORMAL] >= 0) {
        gui_draw_stretch(cap->images[GUI_IMAGE_NORMAL], &caption_image_rect);
    } else {
        gui_set_grey();
        // The frame spans the window's full width, from its top edge to the bottom of the caption.
        gui_draw_rect_outline(rect.x1, rect.y1, rect.x2, caption_rect.y2, false);
    }
    gui_draw_box(gui_window_piece(this, GUI_WINDOW_CLOSER), close_rect, close_hover, "X");
    gui_draw_box(gui_window_piece(this, GUI_WINDOW_HIDER), hide_rect, hide_hover, "-");
    gui_set_grey();
    gr_screen.gf_string(caption_rect.x1, caption_rect.y1, caption.c_str(), false);
}

// These rectangles hold screen positions, not offsets from the window, so they have to be shifted
// along with it. Sizes and texture ranges do not depend on the position and stay as they are.
void Window::move_by(int dx, int dy)
{
    gui_shift_rect(&close_rect, dx, dy);
    gui_shift_rect(&hide_rect, dx, dy);
    gui_shift_rect(&caption_rect, dx, dy);
    for (bitmap_rect_list *r : {&top_stretch, &left_stretch, &right_stretch, &bottom_stretch, &caption_image_rect}) {
        r->x += dx;
        r->y += dy;
    }
}

// The two flags steer more than the highlight: mouse_up acts on them without testing the position
// again, so they must be up to date when the button is released.
int Window::mouse_over(float)
{
    if (root) {
        hide_hover = gui_inside(hide_rect, root->mouse_x, root->mouse_y);
        close_hover = gui_inside(close_rect, root->mouse_x, root->mouse_y);
    }
    return GUI_HANDLED;
}

// Clearing both flags also keeps a later mouse_up from closing or collapsing the window after the
// mouse has left it.
int Window::mouse_out(float)
{
    hide_hover = false;
    close_hover = false;
    return GUI_HANDLED;
}

int Window::mouse_down(float)
{
    // Comes before the drag test, so a click raises the window even if it cannot be dragged.
    bring_to_front();
    // A window without caption bar has no area that starts a drag.
    if ((style & (GUI_STYLE_FIXED_POSITION | GUI_STYLE_VARIANT)) || !root || root->drag_object
        || !(status & GUI_STATUS_LEFT)) {
        return GUI_HANDLED;
    }
    const int mx = root->mouse_x, my = root->mouse_y;
    if (mx >= caption_rect.x1 && mx < caption_rect.x2 && my >= caption_rect.y1 && my <= caption_rect.y2) {
        // The offset records where the window was grabbed, so it can follow the mouse without
        // jumping its corner to it. A window at 100, 50 grabbed at 130, 55 stores 30 and 5. A drag
        // already under way is left alone by the test above.
        root->drag_object = this;
        root->drag_buttons = GUI_STATUS_LEFT;
        root->drag_offset_x = mx - rect.x1;
        root->drag_offset_y = my - rect.y1;
    }
    return GUI_HANDLED;
}

int Window::mouse_up(float)
{
    if (close_hover) {
        // With a screen the window is queued instead of being destroyed inside its own handler.
        // Without one it deletes itself, so it must come from new, and no member may be touched
        // afterwards; hence the return straight after.
        if (screen) {
            screen->pending_deletions.push_back(this);
        } else {
            delete this;
        }
        return GUI_HANDLED;
    }
    if (hide_hover) {
        if (style & GUI_STYLE_COLLAPSED) {
            rect.y2 = expanded_y2;
            style &= ~GUI_STYLE_COLLAPSED;
        } else {
            // The bottom edge is saved before it is overwritten, because expanding reads it back.
            // Collapsed, the window keeps just its two borders: at y1 100 with borders of 1, y2
            // becomes 102.
            expanded_y2 = rect.y2;
            rect.y2 = rect.y1 + border_top + border_bottom;
            style |= GUI_STYLE_COLLAPSED;
        }
        // The corners are placed from rect at each draw, but the bottom strip has a stored
        // position that must follow the new bottom edge. The side strips can wait, as they are not
        // drawn while collapsed.
        const int bmid = gui_border_image(this, GUI_BORDER_BOTTOM_MID);
        if (bmid >= 0) {
            bottom_stretch.y = rect.y2 - gui_image_height(bmid);
        }
    }
    return GUI_HANDLED;
}

// ---------------------------------------------------------------- Button

Button::Button(const char *button_name, int x, int y, gui_button_fn fn, int width, int height, int button_style)
    : GUIObject(button_name, x, y, width, height, button_style), text(button_name ? button_name : ""), function(fn),
      pressed(false)
{
    // The name doubles as the label, and a null name gives an empty one.
    type = GUI_TYPE_BUTTON;
}

// The button's skin image of the given state, or -1.
static int gui_button_image(const Button *button, int which)
{
    const ClassInfoEntry *piece = button->skin ? button->skin->piece(GUI_BUTTON_IMAGE) : nullptr;
    return piece ? piece->images[which] : -1;
}

int Button::refresh_size()
{
    int w, h;
    const int normal = gui_button_image(this, GUI_IMAGE_NORMAL);
    // The normal image decides the size and the look: without it the button is measured and drawn
    // as text, even if the skin has images for the other states.
    if (normal >= 0) {
        gui_image_size(normal, &w, &h);
    } else {
        gr_get_string_size(&w, &h, text.c_str());
    }
    // A fixed side keeps the size given by the caller. The image is not scaled to it, since draw
    // puts it at the top left corner in its own size.
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = rect.x1 + w;
    }
    if (!(style & GUI_STYLE_FIXED_HEIGHT)) {
        rect.y2 = rect.y1 + h;
    }
    return GUI_HANDLED;
}

void Button::draw(float)
{
    const int normal = gui_button_image(this, GUI_IMAGE_NORMAL);
    if (normal >= 0) {
        const int over = gui_button_image(this, GUI_IMAGE_OVER);
        const int down = gui_button_image(this, GUI_IMAGE_PRESSED);
        int image = normal;
        // Mouse-over wins over pressed, so the pressed image shows while the mouse button is held
        // if the skin has no mouse-over image or the status lacks the over bit. A toggle that is
        // switched on shows it too, once the mouse is elsewhere.
        if ((status & GUI_STATUS_OVER) && over >= 0) {
            image = over;
        } else if ((status & GUI_STATUS_LEFT) && down >= 0) {
            image = down;
        } else if ((style & GUI_STYLE_VARIANT) && pressed && down >= 0) {
            image = down;
        }
        gui_draw_image(image, rect.x1, rect.y1);
        return;
    }
    // Grey is for a button with no status at all and white for one under the mouse; any other
    // status, such as a held mouse button alone, gives light blue.
    if (status == 0) {
        gui_set_grey();
    } else if (status & GUI_STATUS_OVER) {
        gui_set_white();
    } else {
        gui_set_light_blue();
    }
    gui_draw_rect_outline(rect.x1, rect.y1, rect.x2, rect.y2, false);
    int w, h;
    gr_get_string_size(&w, &h, text.c_str());
    // Half of the space left over goes before the text: in a button from 100 to 200, a label 40
    // wide starts at 130.
    gr_screen.gf_string(rect.x1 + (rect.x2 - rect.x1 - w) / 2, rect.y1 + (rect.y2 - rect.y1 - h) / 2, text.c_str(),
                        false);
}

int Button::mouse_down(float)
{
    bring_to_front();
    // A toggle does not change on the press; mouse_up flips it, so a press that is not released on
    // the button leaves its state alone.
    if (!(style & GUI_STYLE_VARIANT)) {
        pressed = true;
    }
    return GUI_HANDLED;
}

int Button::mouse_up(float)
{
    // The callback runs before the state changes: a toggle still shows its old state inside it,
    // and a plain button still counts as pressed.
    if (function) {
        function(this);
    }
    if (style & GUI_STYLE_VARIANT) {
        pressed = !pressed;
    } else {
        pressed = false;
    }
    return GUI_HANDLED;
}

int Button::mouse_out(float)
{
    // Leaving cancels the press of a plain button, while a toggle keeps its state until the next
    // click.
    if (!(style & GUI_STYLE_VARIANT)) {
        pressed = false;
    }
    return GUI_HANDLED;
}

// ---------------------------------------------------------------- ImageAnim

ImageAnim::ImageAnim(const char *anim_name, const char *anim_image, int x, int y, int width, int height,
                     int anim_style)
    : GUIObject(anim_name, x, y, width, height, anim_style), image_name(anim_image ? anim_image : ""), bitmap(-1),
      total_frames(0), play_state(GUI_IMAGEANIM_STOPPED), play_flags(0), elapsed_time(0.0f), total_time(0.0f)
{
    type = GUI_TYPE_IMAGEANIM;
    // Without an image name the handle stays at -1. draw then does nothing and refresh_size
    // reports that nothing changed.
    if (image_name.empty()) {
        return;
    }
    int frames = 0, fps = 0;
    // The name is tried as an animation first and as a still image after that, so callers need not
    // say which kind it is.
    bitmap = bm_load_animation(image_name.c_str(), &frames, &fps, 0, CF_TYPE_ANY);
    if (bitmap >= 0 && frames >= 1) {
        total_frames = frames;
        // An animation without a rate of its own plays at the effects' 30.
        total_time = (float)frames / (float)(fps > 0 ? fps : 30);
        // A single frame has nothing to play and stays stopped. With more frames the time for one
        // pass is known by now: 45 frames at 15 per second take 3 seconds.
        play_state = frames > 1 ? GUI_IMAGEANIM_PLAYING : GUI_IMAGEANIM_STOPPED;
        return;
    }
    if (bitmap >= 0) {
        // An animation handle without frames is given back before the variable is reused, or it
        // would be lost.
        bm_release(bitmap);
    }
    bitmap = bm_load(image_name.c_str());
    // If the still image fails to load as well, the frame count is 0 and the negative handle keeps
    // draw from using it.
    total_frames = bitmap >= 0 ? 1 : 0;
}

ImageAnim::~ImageAnim()
{
    // A manager shut down (or reset) before the screen went leaves a stale
    // handle, which is not ours to release any more.
    if (bitmap >= 0 && bm_get_info(bitmap) >= 0) {
        bm_release(bitmap);
    }
}

void ImageAnim::draw(float frametime)
{
    if (bitmap < 0) {
        return;
    }
    int frame = 0;
    if (play_state == GUI_IMAGEANIM_PLAYING && total_frames > 1 && total_time > 0.0f) {
        if (frametime > 0.0f) {
            // The remainder makes the animation loop and copes with a long frame: at 2.5 of 3
            // seconds, a step of 1 second lands on 0.5. A frame time of 0 holds the picture.
            elapsed_time = std::fmod(elapsed_time + frametime, total_time);
        }
        // The share of the time that has passed selects the frame: 1 of 3 seconds with 45 frames
        // gives frame 15. The cap guards against rounding that would reach one past the last
        // frame.
        frame = std::min((int)(elapsed_time / total_time * (float)total_frames), total_frames - 1);
    }
    // The frames of an animation have consecutive handles, so the frame number is added to the
    // first. When not playing, frame 0 is drawn.
    gui_draw_image(bitmap + frame, rect.x1, rect.y1);
}

int ImageAnim::refresh_size()
{
    int w = 0, h = 0;
    gui_image_size(bitmap, &w, &h);
    // Reports no change when the image has no size or both sides are fixed, so the caller can skip
    // a new layout of the parent.
    if (w <= 0 || h <= 0 || (style & (GUI_STYLE_FIXED_WIDTH | GUI_STYLE_FIXED_HEIGHT)) ==
                                 (GUI_STYLE_FIXED_WIDTH | GUI_STYLE_FIXED_HEIGHT)) {
        return GUI_NOT_HANDLED;
    }
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = rect.x1 + w;
    }
    if (!(style & GUI_STYLE_FIXED_HEIGHT)) {
        rect.y2 = rect.y1 + h;
    }
    return GUI_HANDLED;
}

// ---------------------------------------------------------------- Text

Text::Text(const char *text_name, const char *content, int x, int y, int width, int height, int text_style)
    : GUIObject(text_name, x, y, width, height, text_style), text(content ? content : ""), line_count(0),
      save_kind(0), save_target(nullptr), save_max(0), save_min(0), save_max_float(0.0f), save_min_float(0.0f)
{
    // No lines exist until refresh_size has split the text; with a line count of 0, draw shows
    // none.
    type = GUI_TYPE_TEXT;
    memset(line_lengths, 0, sizeof(line_lengths));
    memset(line_starts, 0, sizeof(line_starts));
}

void Text::set_text(const char *content)
{
    text = content ? content : "";
    // New text can change the number of lines and so the height, which is why the parent gets to
    // lay itself out again.
    if (refresh_size() != GUI_NOT_HANDLED && parent) {
        parent->OnRefreshSize();
    }
}

void Text::set_text(int value)
{
    set_text(std::to_string(value).c_str());
}

void Text::set_text(float value)
{
    // The longest float in this format has a sign, 39 digits, a point and 6 decimals, 47
    // characters in all, so 64 are enough. A value of 1.5 is shown as 1.500000.
    char shown[64];
    snprintf(shown, sizeof(shown), "%f", value);
    set_text(shown);
}

// The store trigger bits a set_save_location call keeps.
static int gui_text_trigger(int trigger)
{
    // The whole value is compared, so a field has one trigger: a combination of the two, or
    // another value, leaves it without one.
    if (trigger == GUI_TEXT_STORE_ON_ENTER || trigger == GUI_TEXT_STORE_EACH_KEY) {
        return trigger;
    }
    return 0;
}

void Text::set_save_location(int *target, int trigger, int max, int min)
{
    // One word holds both the number's type, read back through the kind mask, and the trigger bit.
    // The field keeps the bare pointer, so the target must live as long as the field can load or
    // store.
    save_kind = GUI_TEXT_SAVE_INT | gui_text_trigger(trigger);
    save_target = target;
    save_max = max;
    save_min = min;
}

void Text::set_save_location(short *target, int trigger, int max, int min)
{
    save_kind = GUI_TEXT_SAVE_SHORT | gui_text_trigger(trigger);
    save_target = target;
    save_max = (short)max;
    save_min = (short)min;
}

void Text::set_save_location(float *target, int trigger, float max, float min)
{
    // Floats have limits of their own, so fractional bounds are not cut down to whole numbers.
    save_kind = GUI_TEXT_SAVE_FLOAT | gui_text_trigger(trigger);
    save_target = target;
    save_max_float = max;
    save_min_float = min;
}

void Text::set_save_location(ubyte *target, int trigger, int max, int min)
{
    save_kind = GUI_TEXT_SAVE_UBYTE | gui_text_trigger(trigger);
    save_target = target;
    save_max = max;
    save_min = min;
}

// Returns true only if the target was written. A refused value leaves the target untouched, which
// lets key_press bring the old number back through Load.
bool Text::store_value()
{
    if (!save_target) {
        return false;
    }
    const int kind = save_kind & GUI_TEXT_SAVE_KIND_MASK;
    if (kind == GUI_TEXT_SAVE_FLOAT) {
        const float value = (float)atof(text.c_str());
        // Both limits are allowed values. Empty text reads as 0, so with limits 1 to 10 an emptied
        // field is refused.
        if (value < save_min_float || value > save_max_float) {
            return false;
        }
        *(float *)save_target = value;
        return true;
    }
    const int value = atoi(text.c_str());
    if (value < save_min || value > save_max) {
        return false;
    }
    // The kind must match the type of the pointer given to set_save_location, since it alone
    // decides how many bytes are written.
    switch (kind) {
    case GUI_TEXT_SAVE_INT: *(int *)save_target = value; return true;
    case GUI_TEXT_SAVE_SHORT: *(short *)save_target = (short)value; return true;
    case GUI_TEXT_SAVE_UBYTE: *(ubyte *)save_target = (ubyte)value; return true;
    default: return false;
    }
}

// The reverse of store_value: it shows the target's current value. It goes through set_text, so
// the lines and the parent's layout are brought up to date as well.
void Text::Load()
{
    const int kind = save_kind & GUI_TEXT_SAVE_KIND_MASK;
    if (!save_target || kind == 0) {
        Warning("Unknown type (or no type) given in Text::Load() - nothing happened.");
        return;
    }
    switch (kind) {
    case GUI_TEXT_SAVE_INT: set_text(*(const int *)save_target); break;
    case GUI_TEXT_SAVE_SHORT: set_text((int)*(const short *)save_target); break;
    case GUI_TEXT_SAVE_FLOAT: set_text(*(const float *)save_target); break;
    case GUI_TEXT_SAVE_UBYTE: set_text((int)*(const ubyte *)save_target); break;
    default:
        Warning("Unknown type (or no type) given in Text::Load() - nothing happened.");
        break;
    }
}

int Text::refresh_size()
{
    int avail;
    // The wrap width is the field's own if fixed, else the client width of a parent of fixed
    // width, else the space up to the right edge of the clip area.
    if (style & GUI_STYLE_FIXED_WIDTH) {
        avail = rect.x2 - rect.x1;
    } else if (parent && (parent->style & GUI_STYLE_FIXED_WIDTH)) {
        avail = parent->client_rect.x2 - parent->client_rect.x1;
    } else {
        avail = gr_screen.clip_right - rect.x1;
    }

    const char *starts[GUI_TEXT_MAX_LINES];
    line_count = text.empty() ? 0
                              : split_text_into_lines(text.c_str(), avail, line_lengths, starts, GUI_TEXT_MAX_LINES);
    // The count is forced into the range of the arrays before the loop uses it as a bound.
    line_count = std::min(std::max(line_count, 0), GUI_TEXT_MAX_LINES);
    int widest = 0;
    for (int i = 0; i < line_count; i++) {
        // Offsets are stored instead of pointers, because the pointers hold only while the string
        // keeps its buffer. They too are outdated once the text changes, so each change must be
        // followed by this method before the next draw.
        line_starts[i] = (int)(starts[i] - text.c_str());
        int w = 0;
        gr_get_string_size(&w, nullptr, starts[i], line_lengths[i]);
        widest = std::max(widest, w);
    }
    const int drawn_w = std::min(widest, avail);

    const int fh = std::max(1, gr_get_font_height());
    if (style & GUI_STYLE_FIXED_HEIGHT) {
        // Lines that do not fit completely are dropped: a height of 35 with a font 10 high shows
        // 3.
        line_count = std::min(line_count, std::max(0, (rect.y2 - rect.y1) / fh));
    } else {
        rect.y2 = rect.y1 + fh * line_count;
        // Text that grows by itself stops at the bottom of a parent of fixed height. From y1 100,
        // 8 lines of 10 would end at 180; a client edge at 150 cuts them to 5. The lower limit of
        // 0 covers a field that starts below that edge.
        if (parent && (parent->style & GUI_STYLE_FIXED_HEIGHT) && rect.y2 >= parent->client_rect.y2) {
            rect.y2 = parent->client_rect.y2;
            line_count = std::max(0, (rect.y2 - rect.y1) / fh);
        }
    }
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = rect.x1 + drawn_w;
    }
    client_rect = rect;
    // An input field has a frame, so its text area is drawn in by one pixel on each side.
    if (style & GUI_STYLE_VARIANT) {
        client_rect.x1++;
        client_rect.y1++;
        client_rect.x2--;
        client_rect.y2--;
    }
    return GUI_HANDLED;
}

void Text::draw(float)
{
    if (root && root->focus == this) {
        gui_set_white();
    } else {
        gui_set_grey();
    }
    if (style & GUI_STYLE_VARIANT) {
        gui_draw_rect_outline(rect.x1, rect.y1, rect.x2, rect.y2, false);
    }
    if (text.empty()) {
        return;
    }
    const int fh = gr_get_font_height();
    std::string line;
    for (int i = 0; i < line_count; i++) {
        // Each line is copied out because the drawing call takes a terminated string, while the
        // lines are just ranges within the whole text.
        line.assign(text, (size_t)line_starts[i], (size_t)line_lengths[i]);
        gr_screen.gf_string(client_rect.x1, client_rect.y1 + i * fh, line.c_str(), false);
    }
}

int Text::mouse_down(float)
{
    // A label lets the click reach its parent.
    if (!(style & GUI_STYLE_VARIANT)) {
        return GUI_NOT_HANDLED;
    }
    bring_to_front();
    return GUI_HANDLED;
}

// The character a key types: keypad keys give their own, others the
// keyboard's (shifted with Shift); 255 for none.
static int gui_key_char(int key)
{
    // The mask removes modifiers such as Shift, so a keypad key gives the same character with or
    // without them. Other keys are passed on unmasked, since Shift decides their character.
    switch (key & KEY_MASK) {
    case KEY_PAD0: return '0';
    case KEY_PAD1: return '1';
    case KEY_PAD2: return '2';
    case KEY_PAD3: return '3';
    case KEY_PAD4: return '4';
    case KEY_PAD5: return '5';
    case KEY_PAD6: return '6';
    case KEY_PAD7: return '7';
    case KEY_PAD8: return '8';
    case KEY_PAD9: return '9';
    case KEY_PADPERIOD: return '.';
    case KEY_PADMINUS: return '-';
    case KEY_PADPLUS: return '+';
    case KEY_PADMULTIPLY: return '*';
    case KEY_PADDIVIDE: return '/';
    default: return key_to_ascii(key);
    }
}

// Whether a field of the bound kind takes the character.
static bool gui_text_accepts(int kind, int ch)
{
    // Judges the single character, not its place in the text. A field without a bound number takes
    // letters, digits and spaces but no punctuation.
    const bool digit = ch >= '0' && ch <= '9';
    switch (kind) {
    case GUI_TEXT_SAVE_INT:
    case GUI_TEXT_SAVE_SHORT: return digit || ch == '-';
    case GUI_TEXT_SAVE_FLOAT: return digit || ch == '.' || ch == '-';
    case GUI_TEXT_SAVE_UBYTE: return digit;
    default: return digit || ch == ' ' || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    }
}

// Hands the focus to the parent and brings the parent's chain forward.
static void gui_text_leave(Text *field)
{
    if (field->parent) {
        field->parent->bring_to_front();
    } else if (field->root) {
        field->root->focus = nullptr;
    }
}

int Text::key_press(float)
{
    // Labels, and fields that are not attached to a root, report the key as unused.
    if (!(style & GUI_STYLE_VARIANT) || !root) {
        return GUI_NOT_HANDLED;
    }
    const int key = root->key;
    if (key == KEY_BACKSP) {
        if (!text.empty()) {
            text.pop_back();
        }
    } else if (key == KEY_ENTER && (save_kind & GUI_TEXT_STORE_ON_ENTER)) {
        // A valid value is stored and ends the entry. A refused one is replaced by the target's
        // current value, and the field keeps the focus for another try.
        if (store_value()) {
            gui_text_leave(this);
        } else {
            Load();
        }
    } else if (key == KEY_ESC) {
        // Drops what was typed by reloading the target's value before the focus is given up.
        Load();
        gui_text_leave(this);
    } else {
        const int ch = gui_key_char(key);
        // Leaves the printable ASCII characters; the 255 that stands for no character is turned
        // away here too.
        if (ch < 32 || ch > 126) {
            return GUI_NOT_HANDLED;
        }
        if (!gui_text_accepts(save_kind & GUI_TEXT_SAVE_KIND_MASK, ch)) {
            return GUI_NOT_HANDLED;
        }
        text.push_back((char)ch);
        if (save_kind & GUI_TEXT_STORE_EACH_KEY) {
            // The result is ignored on purpose of typing on: halfway through a number the value
            // may be out of range, and then the target simply keeps its last accepted value.
            store_value();
        }
    }
    if (refresh_size() != GUI_NOT_HANDLED && parent) {
        parent->OnRefreshSize();
    }
    return GUI_HANDLED;
}

// ---------------------------------------------------------------- Checkbox

Checkbox::Checkbox(const char *box_name, int x, int y, gui_checkbox_fn fn, int width, int height, int box_style)
    : GUIObject(box_name, x, y, width, height, box_style), text(box_name ? box_name : ""), function(fn),
      flags_word(nullptr), flag_bit(0), box_rect{0, 0, 0, 0}, checked(false), box_state(0)
{
    type = GUI_TYPE_CHECKBOX;
}

// A bound flag word is the authority, so a change made to it elsewhere shows at the next draw. The
// checkbox's own state counts only when no word is bound.
bool Checkbox::is_checked() const
{
    return flags_word ? (*flags_word & flag_bit) != 0 : checked;
}

int Checkbox::refresh_size()
{
    int tw, th, xw, xh;
    gr_get_string_size(&tw, &th, text.c_str());
    gr_get_string_size(&xw, &xh, "X");
    box_rect = {rect.x1, rect.y1, rect.x1 + xw, rect.y1 + xh};
    if (!(style & GUI_STYLE_FIXED_WIDTH)) {
        rect.x2 = rect.x1 + tw + xw;
    }
    if (!(style & GUI_STYLE_FIXED_HEIGHT)) {
        rect.y2 = rect.y1 + th + xh + 2;
    }
    return GUI_HANDLED;
}

void Checkbox::draw(float)
{
    // State 1 is the mouse over the box, 2 a press on it and 0 neither. The colour also applies to
    // the mark, while the label stays grey.
    if (box_state == 1) {
        gui_set_white();
    } else if (box_state == 2) {
        gui_set_light_blue();
    } else {
        gui_set_grey();
    }
    gui_draw_rect_outline(box_rect.x1, box_rect.y1, box_rect.x2, box_rect.y2, false);
    if (is_checked()) {
        gr_screen.gf_string(box_rect.x1, box_rect.y1, "X", false);
    }
    gui_set_grey();
    gr_screen.gf_string(box_rect.x2 + 2, box_rect.y1, text.c_str(), false);
}

// The box is stored in screen positions and serves both drawing and mouse tests, so it has to move
// with the widget.
void Checkbox::move_by(int dx, int dy)
{
    gui_shift_rect(&box_rect, dx, dy);
}

int Checkbox::mouse_over(float)
{
    if (root && gui_inside(box_rect, root->mouse_x, root->mouse_y)) {
        box_state = 1;
    }
    return GUI_HANDLED;
}

int Checkbox::mouse_down(float)
{
    bring_to_front();
    if (root && gui_inside(box_rect, root->mouse_x, root->mouse_y)) {
        box_state = 2;
    }
    return GUI_HANDLED;
}

int Checkbox::mouse_up(float)
{
    // The release counts only on the box itself; one on the label changes nothing.
    if (!root || !gui_inside(box_rect, root->mouse_x, root->mouse_y)) {
        return GUI_HANDLED;
    }
    box_state = 1;
    // The callback runs before the flip, so is_checked still gives the state from before the click
    // inside it.
    if (function) {
        function(this);
    }
    if (flags_word) {
        // The flag word decides the direction, and the widget's own state is set to match. Other
        // bits in the word are left alone.
        if (*flags_word & flag_bit) {
            *flags_word &= ~flag_bit;
            checked = false;
        } else {
            *flags_word |= flag_bit;
            checked = true;
        }
    } else {
        checked = !checked;
    }
    return GUI_HANDLED;
}

int Checkbox::mouse_out(float)
{
    box_state = 0;
    return GUI_HANDLED;
}
