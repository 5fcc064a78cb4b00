// The input box: one line of typed text with character filters, a length
// limit, an optional pixel limit, a password mask and an animated cursor.

#include "ui/ui.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/timer.h"

#include <cctype>
#include <cstring>

namespace {

// Letters and digits as the "C" locale sees them; nothing above 255 is one.
bool is_letter(int c)
{
    // isalpha() is undefined for most values outside 0 to 255, and key translation can hand in
    // other numbers.
    return c >= 0 && c <= 255 && isalpha(c);
}

bool is_digit(int c)
{
    return c >= 0 && c <= 255 && isdigit(c);
}

bool set_contains(const char *set, int c)
{
    // A code of 0 would stand for the string's end, so it is not looked for.
    if (!set || c <= 0 || c > 255) {
        return false;
    }
    for (const char *p = set; *p; p++) {
        // Plain char may be signed; without the cast, characters above 127 would be negative and
        // not match.
        if ((unsigned char)*p == c) {
            return true;
        }
    }
    return false;
}

// Null stays null, because validate_input() treats a missing list differently from a present one.
char *copy_or_null(const char *text)
{
    return text ? mem_strdup(text) : nullptr;
}

}  // namespace

// Gives -1 for a key that is not on the keypad, and process() then uses the ordinary translation.
int ui_keypad_to_ascii(int key)
{
    switch (key) {
    case KEY_PAD7:
        return key_to_ascii(KEY_7);
    case KEY_PAD8:
        return key_to_ascii(KEY_8);
    case KEY_PAD9:
        return key_to_ascii(KEY_9);
    case KEY_PAD4:
        return key_to_ascii(KEY_4);
    case KEY_PAD5:
        return key_to_ascii(KEY_5);
    case KEY_PAD6:
        return key_to_ascii(KEY_6);
    case KEY_PAD1:
        return key_to_ascii(KEY_1);
    case KEY_PAD2:
        return key_to_ascii(KEY_2);
    case KEY_PAD3:
        return key_to_ascii(KEY_3);
    case KEY_PAD0:
        return key_to_ascii(KEY_0);
    case KEY_PADPERIOD:
        return key_to_ascii(KEY_PERIOD);
    default:
        return -1;
    }
}

UI_INPUTBOX::UI_INPUTBOX()
    : text(nullptr), mask_text(nullptr), length_limit(0), cursor_pos(0), old_cursor_pos(0), enter_pressed(0),
      changed_flag(0), box_flags(0), pixel_limit(-1), locked(0), text_colour(), valid_chars(nullptr),
      invalid_chars(nullptr), cursor_first_frame(-1), cursor_frame_count(0), cursor_fps(0), cursor_frame(0),
      cursor_frame_time(0)
{
}

// The box is as high as a star in the window's font plus 4 pixels, so the font is set before
// measuring.
void UI_INPUTBOX::create(UI_WINDOW *wnd, int xx, int yy, int ww, int limit, const char *initial, int flags_in,
                         int pixel_limit_in, color *clr)
{
    gr_set_font(wnd->font_number);
    int star_h = 0;
    gr_get_string_size(nullptr, &star_h, "*");
    base_create(wnd, UI_KIND_INPUTBOX, xx, yy, ww, star_h + 4);

    length_limit = limit > 0 ? limit : 0;
    box_flags = flags_in | INPUTBOX_PLAIN;
    pixel_limit = pixel_limit_in;
    locked = 0;
    valid_chars = nullptr;
    invalid_chars = nullptr;
    enter_pressed = 0;
    changed_flag = 0;

    // One byte more than the limit for the terminator. A limit of 0 still gets a buffer that holds
    // an empty text.
    text = (char *)mem_alloc((size_t)length_limit + 1, 1);
    if (text) {
        text[0] = '\0';
    }
    mask_text = nullptr;
    if (box_flags & INPUTBOX_PASSWORD) {
        mask_text = (char *)mem_alloc((size_t)length_limit + 1, 1);
        if (mask_text) {
            mask_text[0] = '\0';
        }
    }

    cursor_frame_count = 0;
    cursor_fps = 0;
    cursor_first_frame = bm_load_animation("cursor1", &cursor_frame_count, &cursor_fps, 0, CF_TYPE_ANY);
    if (cursor_first_frame < 0) {
        Warning("Cannot load input box cursor: cursor1.ani\n");
        cursor_first_frame = -1;
    }
    cursor_frame = 0;
    cursor_frame_time = timestamp_now();

    if (clr) {
        text_colour = *clr;
    } else {
        gr_init_color(&text_colour, 255, 255, 255);
    }

    // The buffers must exist by now, as set_text() does nothing without a text buffer.
    set_text(initial);
    old_cursor_pos = cursor_pos;
}

void UI_INPUTBOX::destroy()
{
    text = (char *)mem_free(text);
    valid_chars = (char *)mem_free(valid_chars);
    invalid_chars = (char *)mem_free(invalid_chars);
    mask_text = (char *)mem_free(mask_text);
    UI_GADGET::destroy();
}

// Rebuilds the mask with one star per typed character. cursor_pos equals the text length, since
// typing and deleting happen at the end, so each change of cursor_pos is followed by this call to
// keep text and mask the same length.
void UI_INPUTBOX::refresh_mask()
{
    if (!mask_text) {
        return;
    }
    memset(mask_text, '*', (size_t)cursor_pos);
    mask_text[cursor_pos] = '\0';
}

// Cuts the text to the limit: with a limit of 5, "abcdefg" is kept as "abcde" and the cursor goes
// to 5. Null empties the box. The character filters and the pixel limit are not applied here, and
// changed() is not affected.
void UI_INPUTBOX::set_text(const char *new_text)
{
    if (!text) {
        return;
    }
    size_t len = new_text ? strlen(new_text) : 0;
    if (len > (size_t)length_limit) {
        len = (size_t)length_limit;
    }
    if (len) {
        memcpy(text, new_text, len);
    }
    text[len] = '\0';
    cursor_pos = (int)len;
    refresh_mask();
}

// The buffer needs room for length_limit + 1 bytes.
void UI_INPUTBOX::get_text(char *buffer)
{
    if (!buffer) {
        return;
    }
    if (!text) {
        buffer[0] = '\0';
        return;
    }
    size_t len = strlen(text);
    if (len > (size_t)length_limit) {
        len = (size_t)length_limit;
    }
    memcpy(buffer, text, len);
    buffer[len] = '\0';
}

// Reports what process() found; an enabled box starts each process() call with this and the Enter
// flag cleared.
int UI_INPUTBOX::changed()
{
    return changed_flag;
}

int UI_INPUTBOX::pressed()
{
    return enter_pressed;
}

// Copies the list, so the caller's string may go away afterwards. Null removes the filter.
void UI_INPUTBOX::set_valid_chars(const char *chars)
{
    mem_free(valid_chars);
    valid_chars = copy_or_null(chars);
}

void UI_INPUTBOX::set_invalid_chars(const char *chars)
{
    mem_free(invalid_chars);
    invalid_chars = copy_or_null(chars);
}

// Returns the character if it may be typed, otherwise 0.
int UI_INPUTBOX::validate_input(int c)
{
    if (c < 32) {
        return 0;
    }
    if ((box_flags & INPUTBOX_NO_LETTERS) && is_letter(c)) {
        return 0;
    }
    if ((box_flags & INPUTBOX_NO_NUMBERS) && is_digit(c)) {
        return 0;
    }
    // Letters and digits that pass the flags are accepted before the lists are looked at, so the
    // lists decide about other characters.
    if (is_digit(c) || is_letter(c)) {
        return c;
    }
    if (valid_chars && set_contains(valid_chars, c)) {
        return c;
    }
    // With valid "-" and no invalid list, "-" passes and "." is refused. With an invalid list "/"
    // added, "." passes too, as characters in neither list are then allowed.
    if (set_contains(invalid_chars, c) || (valid_chars && !invalid_chars)) {
        return 0;
    }
    return c;
}

// Measuring uses the current font, so the window's font is set first.
int UI_INPUTBOX::text_width(const char *shown)
{
    int width = 0;
    gr_set_font(window->font_number);
    gr_get_string_size(&width, nullptr, shown);
    return width;
}

// Handles the window's key while the box has the focus, then decides whether the screen still gets
// to see that key. The results for changed() and pressed() are rebuilt on the way.
void UI_INPUTBOX::process(int focus)
{
    if ((ui_mouse.b1_status & UI_MOUSE_DOWN) && is_mouse_on()) {
        set_focus();
    }
    if (disabled_flag) {
        return;
    }
    if (window->focus_gadget == this) {
        focus = 1;
    }

    changed_flag = 0;
    old_cursor_pos = cursor_pos;
    enter_pressed = 0;
    // Without INPUTBOX_PASS_KEYS a focused box takes keys even if it has no use for them.
    int take_key = !(box_flags & INPUTBOX_PASS_KEYS);

    if (!focus || !text) {
        return;
    }

    const int key = window->key;
    int used = 0;
    switch (key) {
    case 0:
        break;
    case KEY_ESC:
        if (box_flags & INPUTBOX_ESC_CLEARS) {
            if (cursor_pos > 0) {
                cursor_pos = 0;
                text[0] = '\0';
                refresh_mask();
                changed_flag = 1;
                used = 1;
            } else {
                // Escape on an empty box is the screen's.
                take_key = 0;
            }
        }
        // This is tested on its own, so one press of Escape can both clear the text and drop the
        // focus.
        if (box_flags & INPUTBOX_ESC_UNFOCUS) {
            clear_focus();
        }
        break;
    case KEY_BACKSP:
        if (cursor_pos > 0) {
            cursor_pos--;
            text[cursor_pos] = '\0';
            refresh_mask();
        }
        changed_flag = 1;
        used = 1;
        break;
    case KEY_ENTER:
        enter_pressed = 1;
        // Enter opens a box that was locked by the pixel limit.
        locked = 0;
        changed_flag = 1;
        used = 1;
        break;
    default: {
        if (locked) {
            break;
        }
        // Alt and Ctrl keys belong to the screen.
        if (key & (KEY_ALTED_BIT | KEY_CTRLED_BIT)) {
            // Returning here skips the end of the function, so leftover_key keeps the key.
            return;
        }
        int c = ui_keypad_to_ascii(key);
        if (c == -1) {
            c = key_to_ascii(key);
        }
        c = validate_input(c);
        // Rejects 0 from the filter and 255, which means that the key types nothing.
        if (c <= 0 || c >= 255) {
            break;
        }
        // Only the first position is limited: "7" is refused in an empty box but accepted after
        // "a".
        if ((box_flags & INPUTBOX_LETTER_FIRST) && cursor_pos == 0 && !is_letter(c)) {
            break;
        }
        if (cursor_pos < length_limit) {
            text[cursor_pos++] = (char)c;
            text[cursor_pos] = '\0';
            refresh_mask();
            if (pixel_limit >= 0) {
                const char *shown = mask_text ? mask_text : text;
                // Character widths differ, so the new character is added first, measured with the
                // rest and taken back if the line is too wide. For a password the stars are
                // measured, since they are what is drawn. A negative pixel limit switches this
                // off.
                if (text_width(shown) > pixel_limit) {
                    text[--cursor_pos] = '\0';
                    refresh_mask();
                    locked = 1;
                }
            }
        }
        changed_flag = 1;
        used = 1;
        break;
    }
    }

    // With both INPUTBOX_PASS_KEYS and INPUTBOX_EAT_USED_KEYS, a typed letter is removed but a
    // refused character goes on to the screen. With INPUTBOX_PASS_KEYS alone all keys go on.
    if (take_key || ((box_flags & INPUTBOX_PASS_KEYS) && (box_flags & INPUTBOX_EAT_USED_KEYS) && used)) {
        window->leftover_key = 0;
    }
}

void UI_INPUTBOX::draw()
{
    if (hidden) {
        return;
    }
    gr_set_font(window->font_number);
    if (gr_screen.gf_set_clip) {
        // The clip starts one pixel up and left of the box, so position (1, 1) inside it is the
        // box's corner (x, y).
        gr_screen.gf_set_clip(x - 1, y - 1, w + 1, h + 1, true);
    }

    const int focused = window->focus_gadget == this;
    if (focused || disabled_flag) {
        gr_set_color_record(&text_colour);
    } else {
        gr_set_color(UI_INPUTBOX_IDLE_GREY, UI_INPUTBOX_IDLE_GREY, UI_INPUTBOX_IDLE_GREY);
    }

    const char *shown = mask_text ? mask_text : (text ? text : "");
    const int width = text_width(shown);
    int text_x = 1;
    // A width of 100 and a text of 40 start the text at 31. Text wider than w - 5 starts at the
    // left instead.
    if ((box_flags & INPUTBOX_CENTERED) && width <= w - 5) {
        text_x = (w - width) / 2 + 1;
    }
    if (gr_screen.gf_string && shown[0]) {
        gr_screen.gf_string(text_x, 1, shown, true);
    }

    if (!disabled_flag && focused) {
        const int cursor_x = text_x + width + 4;
        if (cursor_first_frame < 0) {
            // Without the animation the cursor is a bar two pixels wide.
            ui_draw_vertical_line(1, h, cursor_x);
            ui_draw_vertical_line(1, h, cursor_x + 1);
        } else {
            const int now = timestamp_now();
            // At 10 frames per second the next frame comes once more than 100 ms have passed. One
            // draw moves on by one frame at most, however long the gap, and the last frame is
            // followed by the first.
            if (cursor_fps > 0 && cursor_frame_count > 0 && (now - cursor_frame_time) * cursor_fps > 1000) {
                cursor_frame = (cursor_frame + 1) % cursor_frame_count;
                cursor_frame_time = now;
            }
            if (gr_screen.gf_set_bitmap) {
                gr_screen.gf_set_bitmap(cursor_first_frame + cursor_frame, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL,
                                        1.0f);
                gr_draw_bitmap(cursor_x, 1, true);
            }
        }
    }

    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
}
