// The dialog window: one screen's gadget ring, mask, foreground, texts,
// its input step and its drawing step.

#include "ui/ui.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "localization/localize.h"
#include "osapi/osapi.h"

#include <cstring>

namespace {

// Runs one dialog window: create resets it, process handles a step of input, draw paints it and
// destroy gives back its bitmaps, gadgets and texts. Gadgets hang on a circular list that these
// steps walk. process refreshes the key and the mouse record before it calls the gadgets, and draw
// works from back to front, so the order of its steps decides what covers what. A mask stays
// locked while it is in use, which keeps mask_pixels valid between frames. Texts are copied into
// the window's own memory, and one with an owner follows that gadget's state.
struct ui_rgb {
    int r, g, b;
};

// Text colours by colour set and state (normal, highlighted, selected).
const ui_rgb Xstr_colors[2][3] = {
    {{105, 105, 105}, {161, 184, 161}, {190, 228, 190}},
    {{105, 105, 105}, {184, 161, 161}, {228, 190, 190}},
};
// For texts without an owner; the same shade as the normal state in both colour sets.
const ui_rgb Xstr_plain = {105, 105, 105};

void set_rgb(const ui_rgb &c)
{
    gr_set_color(c.r, c.g, c.b);
}

// Calls fn on every gadget of the window's ring, in ring order.
template <typename Fn>
void for_each_gadget(UI_GADGET *first, Fn fn)
{
    if (!first) {
        return;
    }
    UI_GADGET *cur = first;
    do {
        // Read before the call, because fn may change the links of the gadget it is given.
        UI_GADGET *following = cur->next;
        fn(cur);
        cur = following;
    } while (cur && cur != first);
}

}  // namespace

// Bitmap and font handles start at -1 because 0 counts as a valid handle in the tests below.
UI_WINDOW::UI_WINDOW()
    : flags(0), x(0), y(0), w(0), h(0), font_number(-1), skip_gadgets(0), gadget_ring(nullptr),
      focus_gadget(nullptr), capture_gadget(nullptr), mask_bitmap(-1), foreground_bitmap(-1), mask_record(nullptr),
      mask_pixels(nullptr), mask_width(-1), mask_height(-1), key(0), leftover_key(0), mute_disabled_feedback(0),
      tooltip_handler(nullptr)
{
    for (UI_XSTR *&entry : texts) {
        entry = nullptr;
    }
}

UI_WINDOW::~UI_WINDOW() {}

void UI_WINDOW::create(int xx, int yy, int ww, int hh, int window_flags)
{
    x = xx;
    y = yy;
    w = ww;
    h = hh;
    flags = window_flags;
    // The ring is dropped without destroying its gadgets. Mask, foreground and texts are not
    // touched here; destroy is what clears those.
    gadget_ring = nullptr;
    focus_gadget = nullptr;
    capture_gadget = nullptr;
    skip_gadgets = 0;
    mute_disabled_feedback = 0;
    font_number = font_load_and_select("font01.bf");
    game_flush_input();
}

void UI_WINDOW::unlock_mask()
{
    // mask_record is set only while a lock is held, so a second call does not unlock again.
    if (mask_bitmap >= 0 && mask_record) {
        bm_unlock(mask_bitmap);
    }
    mask_record = nullptr;
    mask_pixels = nullptr;
}

void UI_WINDOW::set_mask_bmap_id(int handle, const char *name)
{
    if (handle < 0) {
        Error("Could not load in %s!", name ? name : "");
    }
    // The same handle keeps its present lock. This also means that a mask whose lock failed is not
    // tried again.
    if (handle == mask_bitmap) {
        return;
    }
    // The old mask must be unlocked while mask_bitmap still holds its handle.
    unlock_mask();
    mask_bitmap = handle;
    bitmap *bmp = bm_lock(handle, 8, BMP_AABITMAP);
    mask_record = bmp;
    if (bmp && bmp->data) {
        mask_pixels = (ubyte *)bmp->data;
        mask_width = bmp->w;
        mask_height = bmp->h;
    } else {
        // A mask whose pixels could not be made names no hot spot.
        if (bmp) {
            // The lock succeeded without giving pixels, so it is undone here; unlock_mask will
            // skip it once mask_record is null.
            bm_unlock(handle);
        }
        mask_record = nullptr;
        mask_pixels = nullptr;
        mask_width = mask_height = -1;
    }
}

void UI_WINDOW::set_mask_bmap(const char *name)
{
    set_mask_bmap_id(bm_load(name), name);
}

void UI_WINDOW::set_foreground_bmap(const char *name)
{
    foreground_bitmap = bm_load(name);
    if (foreground_bitmap < 0) {
        Error("Could not load in %s!", name ? name : "");
    }
}

void UI_WINDOW::set_mouse_capture(UI_GADGET *gadget)
{
    capture_gadget = gadget;
}

void UI_WINDOW::set_ignore_gadgets(int n)
{
    skip_gadgets = n;
}

void UI_WINDOW::add_xstr(const char *text, int text_id, int xx, int yy, UI_GADGET *owner, int colour_set,
                         int font)
{
    int slot = -1;
    for (int i = 0; i < UI_MAX_XSTRS; i++) {
        if (!texts[i]) {
            slot = i;
            break;
        }
    }
    // With the table full the text is dropped without a message.
    if (slot < 0) {
        return;
    }
    UI_XSTR *entry = (UI_XSTR *)mem_alloc(sizeof(UI_XSTR), 1);
    if (!entry) {
        return;
    }
    const char *source = text ? text : "";
    const size_t len = strlen(source);
    // The window keeps its own copy, so the caller's string may go away after the call. destroy
    // frees it.
    entry->text = (char *)mem_alloc(len + 1, 1);
    if (!entry->text) {
        mem_free(entry);
        return;
    }
    memcpy(entry->text, source, len + 1);
    entry->text_id = text_id;
    entry->x = xx;
    entry->y = yy;
    // The set later indexes Xstr_colors, so an unknown value falls back to green here.
    entry->colour_set = (colour_set == UI_XSTR_COLOR_GREEN || colour_set == UI_XSTR_COLOR_PINK)
        ? colour_set
        : UI_XSTR_COLOR_GREEN;
    entry->font_number = font;
    entry->owner = owner;
    texts[slot] = entry;
}

void UI_WINDOW::add_xstr_record(const UI_XSTR_RECORD *record)
{
    if (!record) {
        return;
    }
    add_xstr(record->text, record->text_id, record->x, record->y, record->owner, record->colour_set,
             record->font_number);
}

void UI_WINDOW::draw_one_xstr(UI_XSTR *xs, int frame)
{
    if (!xs || !xs->text || (xs->owner && xs->owner->hidden)) {
        return;
    }
    // The distance from the start of the font table is the font's number, needed to put it back
    // afterwards.
    const int old_font = Current_font ? (int)(Current_font - Fonts) : -1;
    if (xs->font_number >= 0) {
        gr_set_font(xs->font_number);
    }

    const int set = xs->colour_set;
    if (!xs->owner) {
        set_rgb(Xstr_plain);
    } else {
        int state = 0;
        // A frame of 0 to 2 forces the state. Another value, such as the -1 that draw passes,
        // takes it from the button itself.
        if (frame >= 0 && frame <= 2) {
            state = frame;
        } else if (xs->owner->gadget_kind == UI_KIND_BUTTON) {
            UI_BUTTON *button = static_cast<UI_BUTTON *>(xs->owner);
            if (button->button_down()) {
                state = 2;
            } else if (button->button_hilighted()) {
                state = 1;
            }
        }
        // Being disabled wins over a forced frame as well as over the button's own state.
        if (xs->owner->disabled_flag) {
            state = 0;
        }
        set_rgb(Xstr_colors[set][state]);
    }

    char text[UI_XSTR_MAX_TEXT + 1];
    SAFE_STRCPY(text, xstr_lookup(xs->text, xs->text_id));
    const char *shown = text;
    // One leading ampersand is left out, so "&Exit" is shown as "Exit".
    if (shown[0] == '&') {
        shown++;
    }
    if (shown[0] && gr_screen.gf_string) {
        gr_screen.gf_string(xs->x + lcl_get_xstr_offset(xs->text_id, 0), xs->y, shown, true);
    }

    if (xs->font_number >= 0) {
        gr_set_font(old_font);
    }
}

void UI_WINDOW::draw_xstr_forced(UI_GADGET *gadget, int frame)
{
    // Draws the labels of one gadget in the given state, apart from the window's normal text pass.
    for (UI_XSTR *entry : texts) {
        if (entry && entry->owner == gadget) {
            draw_one_xstr(entry, frame);
        }
    }
}

int UI_WINDOW::process(int key_in, int process_mouse)
{
    os_poll();
    if (process_mouse) {
        ui_mouse_process();
    }
    // -1 asks for the next key to be polled; another value is taken as the key itself.
    key = (key_in == -1) ? game_poll_key() : key_in;
    // Starts as the whole key and is returned after the gadgets have run, so a change they make to
    // it reaches the caller.
    leftover_key = key;

    // Capture ends once the left button is up, before the gadgets run, so they already see it
    // released.
    if (capture_gadget && !(ui_mouse.b1_status & UI_MOUSE_DOWN)) {
        capture_gadget = nullptr;
    }

    if (!skip_gadgets) {
        for_each_gadget(gadget_ring, [](UI_GADGET *g) { g->process(0); });
    }

    // The mute lasts for one step and has to be set again for the next.
    mute_disabled_feedback = 0;
    return leftover_key;
}

void UI_WINDOW::draw()
{
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }
    gr_set_font(font_number);

    if (foreground_bitmap >= 0 && gr_screen.gf_set_bitmap) {
        gr_screen.gf_set_bitmap(foreground_bitmap, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(x, y, true);
    }

    if (flags & WIN_FILLED) {
        // The last column is x + w - 1: a window at 10 that is 100 wide ends at 109.
        ui_draw_raised_box(x, y, x + w - 1, y + h - 1);
    }
    if (flags & WIN_BORDER) {
        // The frame is eight pixels thick and lies wholly outside the window: its innermost
        // columns are x - 1 and x + w.
        ui_draw_window_frame(x - 8, y - 8, x + w + 7, y + h + 7);
    }

    for_each_gadget(gadget_ring, [](UI_GADGET *g) {
        if (!g->hidden) {
            g->draw();
        }
    });

    // Buttons shown down lie on top of their neighbours.
    for_each_gadget(gadget_ring, [](UI_GADGET *g) {
        if (g->gadget_kind == UI_KIND_BUTTON && !g->hidden && static_cast<UI_BUTTON *>(g)->button_down()) {
            g->draw();
        }
    });

    // Texts come last, so that the second drawing of pressed buttons does not cover their labels.
    for (UI_XSTR *entry : texts) {
        draw_one_xstr(entry, -1);
    }

    if (Cmdline_coords) {
        int mx = 0, my = 0;
        mouse_get_pos(&mx, &my);
        gr_set_color(105, 105, 105);
        gr_printf_unscaled(mx, my - 12, "%d %d", mx, my);
    }
}

void UI_WINDOW::destroy()
{
    if (mask_bitmap >= 0) {
        // Unlocking needs the handle, so it comes before the release and before mask_bitmap is
        // reset.
        unlock_mask();
        bm_release(mask_bitmap);
        mask_bitmap = -1;
    }
    mask_width = mask_height = -1;
    if (foreground_bitmap >= 0) {
        bm_release(foreground_bitmap);
        foreground_bitmap = -1;
    }

    for_each_gadget(gadget_ring, [](UI_GADGET *g) { g->destroy(); });

    for (UI_XSTR *&entry : texts) {
        if (entry) {
            mem_free(entry->text);
            mem_free(entry);
            // An emptied slot can be filled again by add_xstr.
            entry = nullptr;
        }
    }
}

