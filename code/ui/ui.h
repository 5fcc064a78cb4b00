/*
 * The dialog toolkit: a window (one per screen) holding a ring of gadgets,
 * an optional 8-bit mask bitmap whose pixel values name hot spots, up to 100
 * localisable text entries, the keyboard focus and the mouse capture; the
 * gadget base class; the push button; the small drawing primitives; and the
 * UI mouse record the gadgets read.
 *
 * Invariants callers rely on:
 * - All coordinates are pixels of the interface's base resolution (640x480
 *   or 1024x768); drawing asks the renderer to scale them.
 * - Gadgets are never allocated by the toolkit: they are statics of the
 *   screens or members of other gadgets. Their destructors release nothing;
 *   bitmaps and texts go in destroy (normally through UI_WINDOW::destroy).
 * - The window processes and draws its gadgets in creation order; a gadget
 *   that is hidden is not drawn but still acts, a disabled one is drawn but
 *   does not act.
 * - Events of a button (pressed, double clicked, the just-bits) last exactly
 *   one UI_WINDOW::process.
 * - Main thread only.
 */
#ifndef UI_UI_H
#define UI_UI_H

#include "globalincs/pstypes.h"
#include "graphics/2d.h"

#include <vector>

// Gadget kind codes.
#define UI_KIND_BUTTON 1
#define UI_KIND_CHECKBOX 3
#define UI_KIND_SCROLLBAR 5
#define UI_KIND_LISTBOX 6
#define UI_KIND_INPUTBOX 7
#define UI_KIND_ICON 9
#define UI_KIND_SLIDER2 11
#define UI_KIND_DOT_SLIDER_NEW 12

#define UI_MAX_FRAMES 15
#define UI_MAX_XSTRS 100
// A text entry is cut to this many characters when drawn.
#define UI_XSTR_MAX_TEXT 254

// Window flags.
#define WIN_BORDER 0x1
#define WIN_FILLED 0x2

// Push button state bits.
#define UI_BUTTON_DOWN 0x2
#define UI_BUTTON_JUST_PRESSED 0x4
#define UI_BUTTON_JUST_RELEASED 0x8
#define UI_BUTTON_PRESSED 0x10
#define UI_BUTTON_DOUBLE_CLICKED 0x20
#define UI_BUTTON_HIGHLIGHTED 0x40
#define UI_BUTTON_JUST_HIGHLIGHTED 0x80
#define UI_BUTTON_IGNORE_FOCUS 0x100
#define UI_BUTTON_REPEATS 0x400
#define UI_BUTTON_SKIP_FIRST_HIGHLIGHT 0x800
// Cleared at the start of every button process: 0x2 to 0x80 and 0x200.
#define UI_BUTTON_FRAME_BITS 0x2FE
// Cleared by UI_BUTTON::reset_status.
#define UI_BUTTON_RESET_MASK 0x2F2

// Timing of the button, milliseconds on the game clock.
#define UI_BUTTON_PRESS_DISPLAY_MS 100
#define UI_BUTTON_FIRST_REPEAT_MS 300
#define UI_BUTTON_REPEAT_MS 100

// Button frames.
#define UI_FRAME_NORMAL 0
#define UI_FRAME_HIGHLIGHT 1
#define UI_FRAME_DOWN 2
#define UI_FRAME_DISABLED 3

// Interface sound of a refused (disabled) click.
#define UI_DISABLED_CLICK_SOUND 10

// Focus key of a new button: Space; Enter presses it too.
#define UI_DEFAULT_FOCUS_KEY 57

// Text entry colour sets.
#define UI_XSTR_COLOR_GREEN 0
#define UI_XSTR_COLOR_PINK 1

// --------------------------------------------------------------- UI mouse

// Left and right button states.
#define UI_MOUSE_DOWN 0x1
#define UI_MOUSE_UP 0x2
#define UI_MOUSE_JUST_PRESSED 0x4
#define UI_MOUSE_JUST_RELEASED 0x8
#define UI_MOUSE_DBL_CLICK 0x10
// A second press within this many milliseconds is a double click.
#define UI_MOUSE_DBL_CLICK_MS 250

struct UI_MOUSE {
    int x, y;  // base-resolution pixels
    int spare1, spare2;
    int b1_status;
    int b1_last_status;
    int b1_time_last;
    int b2_status;
    int b2_last_status;
    int b2_time_last;
    int timestamp;  // time of the first update
};

extern UI_MOUSE ui_mouse;

// Refreshes ui_mouse from the mouse module: position, held or up from the
// position flags, overridden by the presses and releases queued since the
// last call (the release wins), then just-pressed, just-released and double
// click against the previous update. The first call clears the record, so it
// reports no transition.
void ui_mouse_process();

// --------------------------------------------------------------- gadgets

class UI_WINDOW;
class UI_BUTTON;

class UI_GADGET {
public:
    const char *bitmap_base_name;  // not owned; null until set_bmaps
    int gadget_kind;
    int hotkey;  // -1 none
    int x, y, w, h;
    int flags;
    void (*press_function)();
    int disabled_flag;  // the gadget's "disabled" field
    int hidden;
    int hotspot_linked;
    int hotspot;  // mask pixel value, -1 none
    int has_bitmaps;
    int frame_count;
    UI_GADGET *parent;
    UI_GADGET *first_child;
    UI_GADGET *prev, *next;
    UI_WINDOW *window;
    int frame_bitmaps[UI_MAX_FRAMES];  // -1 where absent

    UI_GADGET();
    // Virtual operations, in this order.
    // Processes the children unless disabled.
    virtual void process(int focus = 0);
    // Unloads the frames, then destroys the children.
    virtual void destroy();
    // Releases nothing (see destroy).
    virtual ~UI_GADGET();
    // Draws the children unless hidden.
    virtual void draw();
    virtual void hide(int n = 1);
    virtual void unhide();

    // Stores kind and rectangle and appends the gadget at the end of the
    // window's ring with every state reset.
    void base_create(UI_WINDOW *wnd, int kind, int x, int y, int w, int h);
    // Loads frames start_frame .. frame_count - 1 from base_name + four-digit
    // number; when none loads, loads base_name as an animation. Returns 0.
    // has_bitmaps is set in every case. base_name is kept, not copied.
    int set_bmaps(const char *base_name, int frame_count = 3, int start_frame = 1);
    void set_hotkey(int keycode);
    void link_hotspot(int num);
    void reset();
    // Each argument that is not -1 replaces the field.
    void update_dimensions(int x, int y, int w, int h);
    void get_dimensions(int *x, int *y, int *w, int *h);
    void disable();
    // n = 0 disables; callers pass 1 to enable.
    void enable(int n = 1);
    int disabled();
    int enabled();
    void capture_mouse();
    // True when gadget (this one when null) holds the window's capture.
    int mouse_captured(UI_GADGET *gadget = nullptr);
    void set_focus();
    // Clears the window's focus, whoever has it.
    void clear_focus();
    int has_focus();
    // The UI mouse position relative to the gadget; either may be null.
    void get_mouse_pos(int *xx, int *yy);
    // By the window's mask pixel when linked to a hot spot, else by the
    // rectangle.
    int is_mouse_on();
    // Moves the gadget to the end of parent's child ring (null: the window's
    // ring).
    void set_parent(UI_GADGET *new_parent);

protected:
    // Takes the gadget out of the ring it is in.
    void unlink_from_ring();
};

// A text entry of a window, owned by it.
struct UI_XSTR {
    char *text;
    int text_id;  // -1 none
    int x, y;
    int colour_set;   // 0 or 1
    int font_number;  // -1: the window's font
    UI_GADGET *owner;
};

// The seven values of UI_WINDOW::add_xstr as a record (screens keep tables).
struct UI_XSTR_RECORD {
    const char *text;
    int text_id;
    int x, y;
    int colour_set;
    int font_number;
    UI_GADGET *owner;
};

class UI_WINDOW {
public:
    int flags;
    int x, y, w, h;
    int font_number;
    int skip_gadgets;
    UI_GADGET *gadget_ring;
    UI_GADGET *focus_gadget;
    UI_GADGET *capture_gadget;
    int mask_bitmap;
    int foreground_bitmap;
    void *mask_record;  // the locked bitmap record of the mask
    ubyte *mask_pixels;
    int mask_width, mask_height;
    UI_XSTR *texts[UI_MAX_XSTRS];
    int key;
    int leftover_key;
    int mute_disabled_feedback;
    // Maps a tooltip text of the mask to the text to show, or to null for
    // none; set by the screen after create (null: no handler).
    const char *(*tooltip_handler)(const char *text);

    UI_WINDOW();
    ~UI_WINDOW();

    // Stores rectangle and flags, empties ring and focus, selects
    // "font01.bf" and flushes all input.
    void create(int x, int y, int w, int h, int flags);
    // Loads and locks the mask (8-bit pixels); a missing one is fatal
    // ("Could not load in %s!").
    void set_mask_bmap(const char *name);
    // The same with a bitmap the caller loaded.
    void set_mask_bmap_id(int handle, const char *name = nullptr);
    // Loads the foreground bitmap; a missing one is fatal.
    void set_foreground_bmap(const char *name);
    void set_mouse_capture(UI_GADGET *gadget);
    void set_ignore_gadgets(int n);
    // Takes the first free text slot (none free: nothing happens). The text
    // is copied. Colour sets other than 0 and 1 are stored as 0.
    void add_xstr(const char *text, int text_id, int x, int y, UI_GADGET *owner = nullptr,
                  int colour_set = UI_XSTR_COLOR_GREEN, int font_number = -1);
    void add_xstr_record(const UI_XSTR_RECORD *record);
    // Draws the entries owned by gadget in the colour of state frame.
    void draw_xstr_forced(UI_GADGET *gadget, int frame);
    // One frame of input: returns the key left over. key -1 reads the key
    // itself; process_mouse 1 refreshes the UI mouse record.
    int process(int key_in = -1, int process_mouse = 1);
    void draw();
    // Releases mask, foreground, every gadget's bitmaps and every text.
    void destroy();

private:
    void draw_one_xstr(UI_XSTR *xs, int frame);
    void unlock_mask();
};

// --------------------------------------------------------------- push button

class UI_BUTTON : public UI_GADGET {
public:
    char *text;  // owned; null for no label
    int repeat_at;
    int press_display_end;
    int focus_key;
    int skip_highlight_pending;
    void (*hover_action)();
    void (*disabled_click_action)();
    int custom_cursor_bitmap;
    int previous_cursor_bitmap;

    UI_BUTTON();
    ~UI_BUTTON() override;

    // text may be null or empty (no label). w and h are ignored by bitmap
    // buttons.
    void create(UI_WINDOW *wnd, const char *text, int x, int y, int w, int h, int do_repeat = 0,
                int ignore_focus = 0);
    // One frame of input: the pointer, button 1, the hotkey and (with focus)
    // the focus key set this frame's flags and run the press function once
    // per press; a repeating button presses again while held. A disabled
    // button only answers clicks with the disabled sound and action.
    void process(int focus = 0) override;
    // Frees the label, then what every gadget frees.
    void destroy() override;
    // Bitmap buttons draw the frame of their state (down, disabled,
    // highlighted, normal); text buttons a raised or sunken box and the label.
    void draw() override;

    // The key that presses the button while it has the focus (-1 none).
    void set_hotkey_if_focus(int key);
    // Clears the down, pressed, double-click and highlight flags (not the
    // just-pressed and just-released ones).
    void reset_status();
    // Held, or within the press display time.
    int button_down();
    // 1 in the frame the button was pressed (or repeated), else 0.
    int pressed();
    // 1 in the frame of a double click on the button, else 0.
    int double_clicked();
    // 1 while the pointer is over the button, else 0.
    int button_hilighted();
    // Called when the pointer comes over the button; null for none.
    void set_highlight_action(void (*fn)());
    // Called when a disabled button is clicked; null for none.
    void set_disabled_action(void (*fn)());
    // Presses the button as a click would; a disabled button ignores it.
    void press_button();
    // Ends the press display and any repeat at once.
    void reset_timestamps();
    // The next time the pointer comes over, the highlight action is not called.
    void skip_first_highlight_callback();
    // Draws one frame of a bitmap button (and its text labels) whatever its
    // state; does nothing for a frame that is not loaded.
    void draw_forced(int frame);
    // The pointer shown while over the button (a bitmap handle; -1 none).
    void set_custom_cursor_bmap(int handle);
};

// --------------------------------------------------------------- scroll bar

// Size of the arrow buttons at either end of a scroll bar.
#define UI_SCROLLBAR_BUTTON_SIZE 20
// The thumb is never drawn shorter than this.
#define UI_SCROLLBAR_MIN_THUMB 7
// Holding the button on the track pages at most this often.
#define UI_SCROLLBAR_PAGE_MS 13

// A vertical bar: "^" on top, "v" below, a thumb between them whose size is
// the page's share of the range. The gadget itself is the track between the
// buttons. The thumb never divides by an empty range or an empty track: it
// then stays at the top and the position at range_min.
class UI_SCROLLBAR : public UI_GADGET {
public:
    int range_min, range_max;
    int value;
    int page_size;
    int track_length;
    int thumb_offset;
    int thumb_size;
    UI_BUTTON up_arrow, down_arrow;
    int last_page_ms;
    int grab_x, grab_y, grab_offset;
    int thumb_held;
    int changed;  // the position changed this frame

    UI_SCROLLBAR();
    // The bar is h high at (x, y) with its buttons; the track is h - 40.
    void create(UI_WINDOW *wnd, int x, int y, int h, int start, int stop, int position, int window_size);
    void process(int focus = 0) override;
    void draw() override;
    // Unhides the bar and both buttons.
    void unhide() override;
    int get_position();
    // Moves the position (clamped to the range); the thumb follows.
    void set_position(int position);

private:
    void place_thumb();
};

// --------------------------------------------------------------- list box

// Longest text add_string stores.
#define UI_LISTBOX_MAX_TEXT 128
#define UI_LISTBOX_TYPEAHEAD 32
// Type-ahead keys are forgotten after this long without a key.
#define UI_LISTBOX_TYPEAHEAD_MS 1000
// While the button is held above or below the box, the current item moves
// at most this often.
#define UI_LISTBOX_STEP_MS 55

// A column of text items of which one is current. The item array and the
// check marks belong to the caller; texts added with add_string are the
// box's own copies and are freed by destroy (or when add_string reuses
// their slot).
class UI_LISTBOX : public UI_GADGET {
public:
    char **items;
    char *check_marks;  // null: no check list
    int capacity;       // -1: no limit
    int item_count;
    int visible_lines;
    int top_index;
    int cursor_index;  // -1 none
    int chosen_index;  // chosen this frame, -1 none
    int last_step_ms;
    int mouse_held;
    int line_height;
    int has_bar;
    char typed_keys[UI_LISTBOX_TYPEAHEAD];
    int typed_count;
    int last_typed_ms;
    UI_SCROLLBAR bar;
    int show_outline;

    UI_LISTBOX();
    // The height is cut to whole lines of the window's font; a scroll bar is
    // added at (x + w + 3, y) when the items do not fit.
    void create(UI_WINDOW *wnd, int x, int y, int w, int h, int num_items, char **list,
                char *check_list = nullptr, int max_items = -1);
    void process(int focus = 0) override;
    void draw() override;
    // Frees the texts added with add_string, then the base destroy.
    void destroy() override;

    void set_drawframe(int mode);
    void set_current(int index);
    int current();
    int max_items();
    // The item chosen this frame (Enter or double click); -1 none, and
    // always -1 for a check list.
    int selected();
    // Empties every text in place; frees nothing.
    void clear_all_items();
    // Points the box at another array; item 0 becomes current.
    void set_new_list(int num_items, char **list);
    // Shows the end of a list longer than the box.
    void scroll_to_end();
    // Appends a copy of text. 0 (nothing stored) for a null text, one over
    // 128 characters, a negative capacity, or a list already holding
    // capacity - 1 items; else 1.
    int add_string(const char *text);

private:
    // Clamps the current item, scrolls it into view and moves the bar.
    void follow_cursor();
    int typeahead_match();
    // Frees the copy of ours stored at items[index], if any.
    void forget_own_text(int index);
    std::vector<char *> own_texts;  // the copies made by add_string
};

// --------------------------------------------------------------- input box

#define INPUTBOX_NO_BACKGROUND 0x1
#define INPUTBOX_PASS_KEYS 0x2
#define INPUTBOX_ESC_CLEARS 0x4
#define INPUTBOX_ESC_UNFOCUS 0x8
#define INPUTBOX_PASSWORD 0x10
#define INPUTBOX_EAT_USED_KEYS 0x20
#define INPUTBOX_LETTER_FIRST 0x40
#define INPUTBOX_NO_LETTERS 0x80
#define INPUTBOX_NO_NUMBERS 0x100
#define INPUTBOX_CENTERED 0x200
#define INPUTBOX_PLAIN 0x400

// Text colour of a box that has not the focus.
#define UI_INPUTBOX_IDLE_GREY 105

// A one-line text entry. The text buffer holds length_limit + 1 bytes and
// nothing is ever written past it. Typing always appends; Backspace removes
// the last character.
class UI_INPUTBOX : public UI_GADGET {
public:
    char *text;
    char *mask_text;  // "*" per character, password boxes only
    int length_limit;
    int cursor_pos;
    int old_cursor_pos;
    int enter_pressed;
    int changed_flag;
    int box_flags;
    int pixel_limit;  // -1 none
    int locked;
    color text_colour;
    char *valid_chars;
    char *invalid_chars;
    int cursor_first_frame;  // -1: no cursor animation
    int cursor_frame_count, cursor_fps;
    int cursor_frame;
    int cursor_frame_time;

    UI_INPUTBOX();
    // The height is that of "*" in the window's font plus 4. The initial
    // text is cut to the limit (a negative limit counts as 0). A missing
    // "cursor1" animation gives a developer warning and a line cursor. A
    // null colour is white.
    void create(UI_WINDOW *wnd, int x, int y, int w, int length_limit, const char *initial, int flags = 0,
                int pixel_limit = -1, color *clr = nullptr);
    void process(int focus = 0) override;
    void draw() override;
    // Frees the text, both character sets and the mask, then the base
    // destroy.
    void destroy() override;

    // Copies text cut to the limit (null empties it).
    void set_text(const char *new_text);
    // Copies at most length_limit characters and a terminator into buffer,
    // which must hold length_limit + 1 bytes.
    void get_text(char *buffer);
    int changed();
    int pressed();
    // Replace the owned copies (null: none).
    void set_valid_chars(const char *chars);
    void set_invalid_chars(const char *chars);
    // The character when the box accepts it, else 0. Characters are
    // classified as unsigned in the "C" locale.
    int validate_input(int c);

private:
    void refresh_mask();
    int text_width(const char *shown);
};

// The character of a keypad digit or point key; -1 for any other key.
int ui_keypad_to_ascii(int key);

// --------------------------------------------------------------- sliders

#define UI_SLIDER2_STEP_MS 50

// Thumb states.
#define S2_THUMB_OVER 0
#define S2_THUMB_MOVING 1
#define S2_THUMB_NORMAL 2

// A vertical slider whose bitmap thumb picks one of item_max + 1 values.
// It draws nothing without bitmaps or while disabled (a maximum below 1).
class UI_SLIDER2 : public UI_GADGET {
public:
    int item_max;
    int track_pixels;
    int item;
    int thumb_y;
    int last_step_ms;
    int thumb_grabbed;
    int thumb_state;
    UI_BUTTON thumb_button;  // never created or used
    void (*up_callback)();
    void (*down_callback)();
    void (*moved_callback)();
    int thumb_w, thumb_h, thumb_half_h;

    UI_SLIDER2();
    // Loads frames 0 to 2 of bitmap_name; the thumb's size is frame 0's.
    void create(UI_WINDOW *wnd, int x, int y, int w, int h, int num_items, const char *bitmap_name,
                void (*up_cb)(), void (*down_cb)(), void (*moved_cb)() = nullptr);
    void process(int focus = 0) override;
    void draw() override;

    // Returns whether the slider is now disabled (n < 1).
    int set_number_items(int n, int reset = 1);
    // Ignored when v is above item_max or is the value already.
    void set_current_item(int v);
    void force_up();
    void force_down();
    int get_number_items();
    int get_current_position();

private:
    // The thumb from the value; bias is subtracted before truncating.
    void place_thumb(float bias);
    int value_under_pointer();
};

// --------------------------------------------------------------- check box

#define UI_CHECKBOX_SIZE 18

// An on/off box with an optional label; toggles on a mouse release over it,
// or on Space or Enter released while it has the focus.
class UI_CHECKBOX : public UI_GADGET {
public:
    char *label;  // owned, null none
    int press_state;  // 0 up, 1 held by the mouse, 2 held by a key
    int toggled;
    int checked_flag;  // the box's "checked" state

    UI_CHECKBOX();
    void create(UI_WINDOW *wnd, const char *text, int x, int y, int state);
    void process(int focus = 0) override;
    void draw() override;
    void destroy() override;

    // Toggled this frame.
    int changed();
    int checked();
    void set_state(int state);
};

// --------------------------------------------------------------- dot slider

// A horizontal level bar: one bitmap frame per level on a hidden button
// linked to a hot spot, with optional repeating end buttons. A click or drag
// on the bar sets the level from the pointer; the end buttons step it, with
// the refusal sound at either end.
class UI_DOT_SLIDER_NEW : public UI_GADGET {
public:
    UI_BUTTON bar;
    UI_BUTTON increase_button;
    UI_BUTTON decrease_button;
    int has_end_buttons;
    int level_count;
    int dot_width;
    int level;

    UI_DOT_SLIDER_NEW();
    // Either all four end-button names and hot spots are given (hot spots
    // >= 0), or none (null names, hot spots -1); otherwise, or with fewer
    // than one level or a dot narrower than a pixel, nothing is created.
    // Returns whether the slider was created.
    int create(UI_WINDOW *wnd, int x, int y, int num_levels, const char *bar_name, int bar_hotspot,
               const char *dec_name, int dec_hotspot, int dec_x, int dec_y, const char *inc_name, int inc_hotspot,
               int inc_x, int inc_y, int dot_width);
    void process(int focus = 0) override;
    void draw() override;
};

// A screen's static button record.
struct ui_button_info {
    const char *bitmap_name;  // bitmap base name
    int x, y;
    int text_x, text_y;  // label position
    int hotspot;
    UI_BUTTON button;

    ui_button_info(const char *name, int init_x, int init_y, int init_text_x, int init_text_y, int init_hotspot)
        : bitmap_name(name), x(init_x), y(init_y), text_x(init_text_x), text_y(init_text_y), hotspot(init_hotspot)
    {
    }
};

// Makes a screen's button from its record in wnd: sized by its three frames
// (the record's name), pressed through its hot spot, with the highlight
// sound under the pointer; with repeat set it presses again while held.
void ui_create_screen_button(UI_WINDOW *wnd, ui_button_info *info, int repeat = 0);

// --------------------------------------------------------------- drawing

// The three interface colours.
#define UI_FACE_R 105
#define UI_FACE_G 105
#define UI_FACE_B 105
#define UI_LIGHT_R 255
#define UI_LIGHT_G 255
#define UI_LIGHT_B 255
#define UI_DARK_R 50
#define UI_DARK_G 50
#define UI_DARK_B 50

// Which of the three colours a primitive draws in.
enum ui_color_kind { UI_COLOR_FACE, UI_COLOR_LIGHT, UI_COLOR_DARK };

void ui_set_color(ui_color_kind kind);
void ui_draw_vertical_line(int y1, int y2, int x);
void ui_draw_line(int x1, int y1, int x2, int y2);
// The text centred on (x, y) in the current font.
void ui_draw_text_centered(int x, int y, const char *text);
// Inclusive rectangle in the current colour.
void ui_fill_rect(int x1, int y1, int x2, int y2);
void ui_draw_bevel(int x1, int y1, int x2, int y2, ui_color_kind c1, ui_color_kind c2);
void ui_draw_raised_box(int x1, int y1, int x2, int y2);
void ui_draw_sunken_box(int x1, int y1, int x2, int y2);
void ui_draw_window_frame(int x1, int y1, int x2, int y2);
void ui_draw_inset_outline(int x1, int y1, int x2, int y2);

// Writes base followed by frame with at least four digits into out (size
// bytes).
void ui_frame_name(char *out, size_t size, const char *base, int frame);

#endif
