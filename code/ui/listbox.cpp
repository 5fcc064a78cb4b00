// The list box: a column of text items, one current, moved by keys, the
// mouse, a type-ahead search and an attached scroll bar.

#include "ui/ui.h"

#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"

#include <algorithm>
#include <cstring>

// Shows visible_lines items of a text array, starting at top_index, and lets the user move
// cursor_index through them. create() fits the height to whole lines and adds a scroll bar if the
// items do not fit. process() takes the scroll bar first, then the keys and the mouse, and
// follow_cursor() keeps the cursor, the top line and the bar in step. An item chosen by Enter or a
// double click is reported by selected() until the next process() call. The array belongs to the
// caller, while texts copied by add_string() are tracked in own_texts and freed here.
UI_LISTBOX::UI_LISTBOX()
    : items(nullptr), check_marks(nullptr), capacity(-1), item_count(0), visible_lines(0), top_index(0),
      cursor_index(-1), chosen_index(-1), last_step_ms(0), mouse_held(0), line_height(0), has_bar(0),
      typed_keys(), typed_count(0), last_typed_ms(0), show_outline(0)
{
}

void UI_LISTBOX::create(UI_WINDOW *wnd, int xx, int yy, int ww, int hh, int num_items, char **list,
                        char *check_list, int max_items)
{
    gr_set_font(wnd->font_number);
    int star_h = 0;
    gr_get_string_size(nullptr, &star_h, "*");
    // At least 1, because the height and mouse positions are divided by it.
    line_height = star_h > 0 ? star_h : 1;
    // Part lines are dropped: a height of 105 with lines of 10 gives 10 lines and a box 100 high.
    visible_lines = hh / line_height;

    base_create(wnd, UI_KIND_LISTBOX, xx, yy, ww, visible_lines * line_height);
    items = list;
    check_marks = check_list;
    capacity = max_items;
    item_count = num_items > 0 ? num_items : 0;
    top_index = 0;
    cursor_index = -1;
    chosen_index = -1;
    mouse_held = 0;
    last_step_ms = 0;
    typed_count = 0;
    last_typed_ms = timestamp_now();
    own_texts.clear();

    has_bar = 0;
    if (item_count > visible_lines) {
        has_bar = 1;
        // The bar's range is the number of hidden lines: 25 items with 10 visible give 15. It
        // takes its height from h, so base_create() must have run.
        bar.create(wnd, xx + ww + 3, yy, h, 0, item_count - visible_lines, 0, visible_lines);
        bar.set_parent(this);
    }
    show_outline = 1;
}

// Frees the text at index if add_string() made it, and empties the slot. The caller's own texts
// are not in own_texts and stay untouched. The index must lie inside the array.
void UI_LISTBOX::forget_own_text(int index)
{
    if (!items || index < 0) {
        return;
    }
    auto it = std::find(own_texts.begin(), own_texts.end(), items[index]);
    if (it != own_texts.end()) {
        mem_free(*it);
        own_texts.erase(it);
        items[index] = nullptr;
    }
}

void UI_LISTBOX::destroy()
{
    // The caller's array keeps no pointer to a freed text.
    if (items) {
        for (int i = 0; i < item_count; i++) {
            forget_own_text(i);
        }
    }
    // Copies can remain that the loop did not reach, for example in slots beyond item_count after
    // clear_all_items().
    for (char *text : own_texts) {
        mem_free(text);
    }
    own_texts.clear();
    UI_GADGET::destroy();
}

void UI_LISTBOX::set_drawframe(int mode)
{
    show_outline = mode;
}

// The index is stored as given; follow_cursor() brings it into range at the next move.
void UI_LISTBOX::set_current(int index)
{
    cursor_index = index;
}

int UI_LISTBOX::current()
{
    return cursor_index;
}

int UI_LISTBOX::max_items()
{
    return capacity;
}

// A list with check marks reports no choice here and gives -1.
int UI_LISTBOX::selected()
{
    return check_marks ? -1 : chosen_index;
}

// Empties the texts in place, so they must be writable. Copies made by add_string() stay allocated
// until their slot is filled again or the list is destroyed.
void UI_LISTBOX::clear_all_items()
{
    if (items) {
        for (int i = 0; i < item_count; i++) {
            if (items[i]) {
                items[i][0] = '\0';
            }
        }
    }
    item_count = 0;
    top_index = 0;
}

void UI_LISTBOX::set_new_list(int num_items, char **list)
{
    item_count = num_items > 0 ? num_items : 0;
    items = list;
    cursor_index = 0;
}

void UI_LISTBOX::scroll_to_end()
{
    if (item_count > visible_lines) {
        top_index = item_count - visible_lines + 1;
    }
}

// Appends a copy of the text and returns 1, or returns 0 and leaves the list as it was. One slot
// stays unused: a capacity of 10 takes nine items. A negative capacity means that nothing can be
// added.
int UI_LISTBOX::add_string(const char *text)
{
    if (!items || !text || capacity < 0 || item_count >= capacity - 1) {
        return 0;
    }
    const size_t len = strlen(text);
    if (len > UI_LISTBOX_MAX_TEXT) {
        return 0;
    }
    char *copy = (char *)mem_alloc(len + 1, 1);
    if (!copy) {
        return 0;
    }
    // The copy is made before the slot's old text is freed, so a failed allocation leaves that
    // slot alone.
    memcpy(copy, text, len + 1);
    // A slot emptied by clear_all_items may still hold one of our copies.
    forget_own_text(item_count);
    own_texts.push_back(copy);
    items[item_count++] = copy;
    return 1;
}

// Callers move cursor_index freely and leave the limits to this method: with the cursor at 3, Page
// Up over 10 lines gives -7, which becomes 0 here.
void UI_LISTBOX::follow_cursor()
{
    if (cursor_index >= item_count) {
        cursor_index = item_count - 1;
    }
    // Tested after the upper limit, because an empty list has just turned the cursor into -1.
    if (cursor_index < 0) {
        cursor_index = 0;
    }
    if (cursor_index < top_index) {
        top_index = cursor_index;
    }
    if (cursor_index >= top_index + visible_lines) {
        // Scrolls just far enough: with 10 lines and the cursor at 12, the top becomes 3 and the
        // cursor sits on the last line.
        top_index = cursor_index - visible_lines + 1;
    }
    if (item_count <= visible_lines) {
        top_index = 0;
    }
    if (has_bar) {
        bar.set_position(top_index);
    }
}

// The first item whose leading characters are the buffered keys, each key
// matching its unshifted or shifted character; -1 none.
int UI_LISTBOX::typeahead_match()
{
    for (int i = 0; i < item_count; i++) {
        const char *text = items[i];
        if (!text) {
            continue;
        }
        int j = 0;
        for (; j < typed_count; j++) {
            const int c = (unsigned char)text[j];
            const int key = (unsigned char)typed_keys[j];
            const int plain = key_to_ascii(key);
            const int shifted = key_to_ascii(key | KEY_SHIFTED_BIT);
            // 255 is "types nothing", not a character to match.
            if (c == 0 || !((plain != 255 && c == plain) || (shifted != 255 && c == shifted))) {
                break;
            }
        }
        if (j == typed_count) {
            return i;
        }
    }
    return -1;
}

void UI_LISTBOX::process(int focus)
{
    // Cleared ahead of the disabled test, so a choice does not outlive the call that made it.
    chosen_index = -1;
    if (disabled_flag) {
        return;
    }
    if (window->focus_gadget == this) {
        focus = 1;
    }

    if (has_bar) {
        bar.process(0);
        if (bar.has_focus()) {
            // The list takes the focus over from its bar, so that the keys keep moving the cursor
            // after the bar was used.
            set_focus();
            focus = 1;
        }
    }

    if (item_count == 0 || !items) {
        cursor_index = -1;
        top_index = 0;
        return;
    }

    // The bar moved the view, so the cursor is pulled into it: with the top at 20 and 10 lines, a
    // cursor at 5 goes to 20 and one at 40 goes to 29. This comes before the keys, which then
    // start from a visible line.
    if (has_bar && bar.changed) {
        top_index = bar.get_position();
        if (cursor_index < top_index) {
            cursor_index = top_index;
        }
        if (cursor_index >= top_index + visible_lines) {
            cursor_index = top_index + visible_lines - 1;
        }
        if (cursor_index >= item_count) {
            cursor_index = item_count - 1;
        }
    }

    const int held = ui_mouse.b1_status & UI_MOUSE_DOWN;
    if (!held) {
        mouse_held = 0;
    } else if (is_mouse_on()) {
        set_focus();
        // Stays set while the button is down, even outside the box, which is what lets a drag
        // scroll the list.
        mouse_held = 1;
    }

    const int now = timestamp_now();
    // After a pause the next key starts a new search.
    if (typed_count && now - last_typed_ms > UI_LISTBOX_TYPEAHEAD_MS) {
        typed_count = 0;
    }

    // The click that gives the focus does not yet choose a line.
    if (!focus) {
        return;
    }

    const int key = window->key;
    switch (key) {
    case 0:
        break;
    case KEY_HOME:
        cursor_index = 0;
        follow_cursor();
        break;
    case KEY_UP:
        cursor_index--;
        follow_cursor();
        break;
    case KEY_PAGEUP:
        cursor_index -= visible_lines;
        follow_cursor();
        break;
    case KEY_END:
        cursor_index = item_count - 1;
        follow_cursor();
        break;
    case KEY_DOWN:
        cursor_index++;
        follow_cursor();
        break;
    case KEY_PAGEDOWN:
        cursor_index += visible_lines;
        follow_cursor();
        break;
    case KEY_ENTER:
        chosen_index = cursor_index;
        break;
    case KEY_BACKSP:
        typed_count = 0;
        break;
    // Has its own case so that a space does not enter the search buffer.
    case KEY_SPACEBAR:
        break;
    default:
        // The key stays in the window for the screen.
        if (typed_count < UI_LISTBOX_TYPEAHEAD) {
            // Modifiers are removed, so the search finds upper and lower case alike. With the
            // buffer full, further keys are dropped and the search repeats with what is there.
            typed_keys[typed_count++] = (char)(key & KEY_MASK);
            last_typed_ms = now;
        }
        {
            const int found = typeahead_match();
            if (found >= 0) {
                cursor_index = found;
                // Puts the match near the middle: item 20 with 10 lines makes the top 15.
                top_index = found - visible_lines / 2;
                if (top_index > item_count) {
                    top_index = item_count;
                }
                if (top_index < 0) {
                    top_index = 0;
                }
                if (has_bar) {
                    bar.set_position(top_index);
                }
            }
        }
        break;
    }

    if (held && mouse_held) {
        if (ui_mouse.y < y) {
            // Above or below the box the cursor moves one line per UI_LISTBOX_STEP_MS, not one per
            // call, so the speed does not depend on the frame rate.
            if (now - last_step_ms >= UI_LISTBOX_STEP_MS) {
                cursor_index--;
                last_step_ms = now;
            }
        } else if (ui_mouse.y >= y + h) {
            if (now - last_step_ms >= UI_LISTBOX_STEP_MS) {
                cursor_index++;
                last_step_ms = now;
            }
        } else {
            // With y at 100 and lines of 12, a pointer at 130 is on the third visible line,
            // top_index + 2. A click below the last item is brought back to it by follow_cursor().
            cursor_index = top_index + (ui_mouse.y - y) / line_height;
        }
        follow_cursor();
    }

    // A double click elsewhere (on the scroll bar's arrows, say) chooses
    // nothing.
    if ((ui_mouse.b1_status & UI_MOUSE_DBL_CLICK) && is_mouse_on()) {
        // Comes after the mouse step, so the line chosen is the one the cursor has just moved to.
        chosen_index = cursor_index;
    }
}

void UI_LISTBOX::draw()
{
    if (hidden) {
        return;
    }
    // Draws the children, among them the scroll bar.
    UI_GADGET::draw();

    gr_set_font(window->font_number);
    if (has_bitmaps) {
        const int frame = disabled_flag ? 1 : 0;
        if (frame_bitmaps[frame] >= 0 && gr_screen.gf_set_bitmap) {
            gr_screen.gf_set_bitmap(frame_bitmaps[frame], GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
            gr_draw_bitmap(x, y, true);
        }
    } else {
        gr_set_color(0, 0, 0);
        ui_fill_rect(x, y, x + w - 1, y + h - 1);
        if (show_outline) {
            ui_draw_inset_outline(x - 2, y - 2, x + w + 4 + (has_bar ? bar.w : 0), y + h + 1);
        }
    }

    if (gr_screen.gf_set_clip) {
        gr_screen.gf_set_clip(x, y, w, h, true);
    }
    const int focused = window->focus_gadget == this;
    // Check marks are drawn at 2, so the texts move right to 16 to leave room.
    const int text_x = check_marks ? 16 : 2;
    int line_y = 0;
    for (int i = top_index, line = 0; items && i < item_count && line < visible_lines; i++, line++) {
        // An item without a text still takes up a line, which keeps lines and mouse positions
        // matched.
        const char *text = items[i] ? items[i] : "";
        int text_w = 0;
        gr_get_string_size(&text_w, nullptr, text);
        if (i == cursor_index) {
            // The highlight ends just past the text: a text of 50 pixels gives 52, or 70 with
            // check marks.
            const int lit_end = text_w + 2 + (check_marks ? 18 : 0);
            gr_set_color(UI_DARK_R, UI_DARK_G, UI_DARK_B);
            ui_fill_rect(0, line_y, lit_end, line_y + line_height - 1);
            // The rest of the line is painted black only without bitmaps, as it would cover the
            // background picture. The width test avoids a rectangle that ends before it starts.
            if (!has_bitmaps && lit_end + 1 < w) {
                gr_set_color(0, 0, 0);
                ui_fill_rect(lit_end + 1, line_y, w - 1, line_y + line_height - 1);
            }
            if (focused) {
                gr_set_color(50, 190, 50);
            } else {
                gr_set_color(0, 0, 0);
            }
        } else {
            if (!has_bitmaps) {
                gr_set_color(0, 0, 0);
                ui_fill_rect(0, line_y, w - 1, line_y + line_height - 1);
            }
            gr_set_color(UI_FACE_R, UI_FACE_G, UI_FACE_B);
        }
        if (gr_screen.gf_string) {
            if (check_marks && check_marks[i]) {
                gr_screen.gf_string(2, line_y, "X", true);
            }
            gr_screen.gf_string(text_x, line_y, text, true);
        }
        line_y += line_height;
    }
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
}
