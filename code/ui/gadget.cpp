// The gadget base class: ring membership, bitmap frames, hot spots, focus
// and capture.

#include "ui/ui.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"

#include <cstdio>

// Base names are short file names; a frame name adds at most a few digits.
#define MAX_UI_FRAME_NAME 64

// The number is padded to at least four digits: base "bar" and frame 2 give "bar0002". A longer
// name is cut to fit the buffer.
void ui_frame_name(char *out, size_t size, const char *base, int frame)
{
    snprintf(out, size, "%s%.4d", base, frame);
}

UI_GADGET::UI_GADGET()
    : bitmap_base_name(nullptr), gadget_kind(0), hotkey(-1), x(0), y(0), w(0), h(0), flags(0),
      press_function(nullptr), disabled_flag(0), hidden(0), hotspot_linked(0), hotspot(-1), has_bitmaps(0),
      frame_count(0), parent(nullptr), first_child(nullptr), prev(nullptr), next(nullptr), window(nullptr)
{
    for (int &frame : frame_bitmaps) {
        frame = -1;
    }
}

UI_GADGET::~UI_GADGET() {}

// Calls fn on every gadget of the ring that starts at first. The next one is
// taken before the call, so a callee may move the gadget it is given.
template <typename Fn>
static void ui_for_each_in_ring(UI_GADGET *first, Fn fn)
{
    if (!first) {
        return;
    }
    UI_GADGET *cur = first;
    do {
        UI_GADGET *following = cur->next;
        fn(cur);
        cur = following;
    } while (cur && cur != first);
}

// Children get focus 0; a gadget that holds the focus finds that out from window->focus_gadget. A
// disabled gadget keeps its children from being processed as well.
void UI_GADGET::process(int focus)
{
    (void)focus;
    if (disabled_flag) {
        return;
    }
    ui_for_each_in_ring(first_child, [](UI_GADGET *child) { child->process(0); });
}

void UI_GADGET::destroy()
{
    for (int i = 0; i < frame_count && i < UI_MAX_FRAMES; i++) {
        // Unloaded entries go back to -1, so a second destroy() does not unload them again.
        if (frame_bitmaps[i] != -1) {
            bm_unload(frame_bitmaps[i]);
            frame_bitmaps[i] = -1;
        }
    }
    ui_for_each_in_ring(first_child, [](UI_GADGET *child) { child->destroy(); });
}

// Hiding a gadget hides its children too, as the walk over them is skipped.
void UI_GADGET::draw()
{
    if (hidden) {
        return;
    }
    ui_for_each_in_ring(first_child, [](UI_GADGET *child) { child->draw(); });
}

void UI_GADGET::hide(int n)
{
    hidden = n ? 1 : 0;
}

void UI_GADGET::unhide()
{
    hidden = 0;
}

// Puts the gadget at the end of the window's ring and resets its settings. The ring is circular,
// so the last gadget is the first one's prev and no walk is needed to append. A derived create()
// calls this before it links hot spots or loads bitmaps, since both would be cleared here.
void UI_GADGET::base_create(UI_WINDOW *wnd, int kind, int xx, int yy, int ww, int hh)
{
    gadget_kind = kind;
    x = xx;
    y = yy;
    w = ww;
    h = hh;
    window = wnd;

    // A ring of one, then appended to the window's ring.
    if (wnd->gadget_ring == this) {
        wnd->gadget_ring = nullptr;
    }
    parent = nullptr;
    first_child = nullptr;
    prev = next = this;
    if (!wnd->gadget_ring) {
        wnd->gadget_ring = this;
    } else {
        UI_GADGET *first = wnd->gadget_ring;
        UI_GADGET *last = first->prev;
        last->next = this;
        prev = last;
        next = first;
        first->prev = this;
    }

    hotkey = -1;
    press_function = nullptr;
    disabled_flag = 0;
    hotspot = -1;
    hidden = 0;
    hotspot_linked = 0;
    has_bitmaps = 0;
    frame_count = 0;
    for (int &frame : frame_bitmaps) {
        frame = -1;
    }
}

// Tries numbered frame files first, then an animation of the same name. The base name is kept as a
// pointer, so the caller's string must stay alive while it is used.
int UI_GADGET::set_bmaps(const char *base_name, int n_frames, int start_frame)
{
    for (int &frame : frame_bitmaps) {
        frame = -1;
    }
    bitmap_base_name = base_name;
    frame_count = n_frames;

    if (base_name && n_frames > start_frame) {
        bool loaded = false;
        // Only the frames the table holds are asked for.
        const int last = (n_frames < UI_MAX_FRAMES) ? n_frames : UI_MAX_FRAMES;
        // Entries below start_frame stay -1: 3 frames from start 1 load numbers 1 and 2. One
        // loaded frame is enough to count as success, so users of the table test each entry for 0
        // or more.
        for (int i = (start_frame > 0 ? start_frame : 0); i < last; i++) {
            char name[MAX_UI_FRAME_NAME];
            ui_frame_name(name, sizeof(name), base_name, i);
            frame_bitmaps[i] = bm_load(name);
            if (frame_bitmaps[i] >= 0) {
                loaded = true;
            }
        }
        if (loaded) {
            has_bitmaps = 1;
            return 0;
        }
    }

    // No frame files: the base name as an animation.
    int frames = 0;
    const int first = base_name ? bm_load_animation(base_name, &frames, nullptr, 0, CF_TYPE_ANY) : -1;
    frame_count = frames;
    if (first >= 0 && frames >= 1 && frames <= UI_MAX_FRAMES) {
        for (int i = 0; i < frames; i++) {
            // The frames of an animation have consecutive handles: a first handle of 40 and 3
            // frames fill the table with 40, 41 and 42.
            frame_bitmaps[i] = first + i;
        }
    }
    has_bitmaps = 1;
    return 0;
}

void UI_GADGET::set_hotkey(int keycode)
{
    hotkey = keycode;
}

// From here on is_mouse_on() goes by the window's mask and ignores the rectangle.
void UI_GADGET::link_hotspot(int num)
{
    hotspot = num;
    hotspot_linked = 1;
}

void UI_GADGET::reset()
{
    flags = 0;
}

// A value of -1 keeps the old one, so -1 itself cannot be set as a position.
void UI_GADGET::update_dimensions(int xx, int yy, int ww, int hh)
{
    if (xx != -1) {
        x = xx;
    }
    if (yy != -1) {
        y = yy;
    }
    if (ww != -1) {
        w = ww;
    }
    if (hh != -1) {
        h = hh;
    }
}

// All four pointers must be valid, unlike those of get_mouse_pos(), which may be null.
void UI_GADGET::get_dimensions(int *xx, int *yy, int *ww, int *hh)
{
    *xx = x;
    *yy = y;
    *ww = w;
    *hh = h;
}

void UI_GADGET::disable()
{
    disabled_flag = 1;
}

void UI_GADGET::enable(int n)
{
    disabled_flag = n ? 0 : 1;
}

int UI_GADGET::disabled()
{
    return disabled_flag;
}

int UI_GADGET::enabled()
{
    return !disabled_flag;
}

void UI_GADGET::capture_mouse()
{
    window->set_mouse_capture(this);
}

// Null asks about this gadget. Without a window the answer is 0.
int UI_GADGET::mouse_captured(UI_GADGET *gadget)
{
    if (!gadget) {
        gadget = this;
    }
    return window && window->capture_gadget == gadget;
}

void UI_GADGET::set_focus()
{
    window->focus_gadget = this;
}

// Drops the window's focus whichever gadget holds it.
void UI_GADGET::clear_focus()
{
    window->focus_gadget = nullptr;
}

int UI_GADGET::has_focus()
{
    return window && window->focus_gadget == this;
}

// The position is relative to the gadget's top left corner and can be negative or lie beyond its
// size.
void UI_GADGET::get_mouse_pos(int *xx, int *yy)
{
    if (xx) {
        *xx = ui_mouse.x - x;
    }
    if (yy) {
        *yy = ui_mouse.y - y;
    }
}

int UI_GADGET::is_mouse_on()
{
    if (hotspot_linked) {
        if (!window || !window->mask_pixels) {
            return 0;
        }
        const int mx = ui_mouse.x, my = ui_mouse.y;
        // Negative positions lie outside the mask as well.
        if (mx < 0 || my < 0 || mx >= window->mask_width || my >= window->mask_height) {
            return 0;
        }
        // The mask is stored row by row: with a width of 640, the pointer at (10, 2) reads entry
        // 1290.
        return window->mask_pixels[mx + window->mask_width * my] == hotspot;
    }
    // The right and bottom edges are outside: x 10 and w 5 cover 10 to 14, so gadgets side by side
    // do not both claim a pixel.
    return x <= ui_mouse.x && ui_mouse.x < x + w && y <= ui_mouse.y && ui_mouse.y < y + h;
}

// Takes the gadget out of whichever ring it is in, moving the head on if it was the head. The
// parent field is left for the caller to change.
void UI_GADGET::unlink_from_ring()
{
    // Null for a ring of one, which leaves the head pointer empty.
    UI_GADGET *following = (next && next != this) ? next : nullptr;
    if (parent) {
        if (parent->first_child == this) {
            parent->first_child = following;
        }
    } else if (window && window->gadget_ring == this) {
        window->gadget_ring = following;
    }
    if (prev && next) {
        prev->next = next;
        next->prev = prev;
    }
    // A ring of one again, so another unlink changes no neighbour.
    prev = next = this;
}

// Moves the gadget to the end of the new parent's child ring, or of the window's ring for a null
// parent.
void UI_GADGET::set_parent(UI_GADGET *new_parent)
{
    // This must come before parent changes, because unlinking uses the old parent to find the head
    // pointer.
    unlink_from_ring();
    parent = new_parent;
    UI_GADGET **head = new_parent ? &new_parent->first_child : &window->gadget_ring;
    if (!*head) {
        *head = this;
        prev = next = this;
        return;
    }
    UI_GADGET *first = *head;
    UI_GADGET *last = first->prev;
    last->next = this;
    prev = last;
    next = first;
    first->prev = this;
}
