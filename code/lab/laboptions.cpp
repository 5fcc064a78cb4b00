// The lab's option windows: columns of checkboxes bound to bits of flag
// words. The render options act on the lab's own model view; the ship
// options on the flags of the chosen class record, for the rest of the run.

#include "lab/lab_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "model/model.h"
#include "ship/ship.h"

// Checkbox height and the gap below each one.
static const int LAB_BOX_HEIGHT = 15;
static const int LAB_BOX_GAP = 10;
// The windows' places: this far left of the right edge, this far down.
static const int LAB_RENDER_OPTIONS_RIGHT = 300;
static const int LAB_SHIP_OPTIONS_RIGHT = 200;
static const int LAB_OPTIONS_Y = 200;

// Which word a box is bound to.
enum {
    LAB_WORD_RENDER_FLAGS,  // Lab_render_flags
    LAB_WORD_OPTIONS,       // Lab_options
    LAB_WORD_FLAGS,         // the ship class's flags
    LAB_WORD_FLAGS2,        // the ship class's flags2
};

struct lab_option_box {
    const char *label;
    int word;
    uint mask;  // 0: the wireframe mask, chosen by "-nohtl"
};

static const lab_option_box Lab_render_option_boxes[LAB_RENDER_OPTION_BOXES] = {
    {"No Glowmap", LAB_WORD_RENDER_FLAGS, MRF_NO_GLOWMAPS},
    {"No rotation", LAB_WORD_OPTIONS, LAB_NO_ROTATION},
    {"No lighting", LAB_WORD_RENDER_FLAGS, MRF_UNLIT},
    {"No smoothing", LAB_WORD_RENDER_FLAGS, MRF_FACE_SHADING},
    {"No Z-buffer", LAB_WORD_RENDER_FLAGS, MRF_NO_ZBUFFER},
    {"No culling", LAB_WORD_RENDER_FLAGS, MRF_NO_CULL},
    {"Wireframe", LAB_WORD_RENDER_FLAGS, 0},
    {"Transparent", LAB_WORD_RENDER_FLAGS, MRF_ALL_TRANSPARENT},
    {"Away norms transparent", LAB_WORD_RENDER_FLAGS, MRF_CENTER_LIGHT_MINUS},
    {"Toward norms transparent", LAB_WORD_RENDER_FLAGS, MRF_CENTER_LIGHT_PLUS},
    {"Show pivots", LAB_WORD_RENDER_FLAGS, MRF_SHOW_BOXES},
    {"Show paths", LAB_WORD_RENDER_FLAGS, MRF_SHOW_PATHS},
    {"Show bay paths", LAB_WORD_RENDER_FLAGS, MRF_SHOW_DOCKS},
    {"Show radius", LAB_WORD_RENDER_FLAGS, MRF_SHOW_RADIUS},
    {"Show shields", LAB_WORD_RENDER_FLAGS, MRF_SHOW_SHIELD},
    {"Show invisible faces", LAB_WORD_RENDER_FLAGS, MRF_SHOW_INVISIBLE_FACES},
    {"Render full detail", LAB_WORD_RENDER_FLAGS, MRF_IGNORE_DETAIL_BOXES},
};

static const lab_option_box Lab_ship_option_table[LAB_SHIP_OPTION_BOXES] = {
    {"SUPPORT", LAB_WORD_FLAGS, SCF_SUPPORT},
    {"CARGO", LAB_WORD_FLAGS, SCF_CARGO},
    {"FIGHTER", LAB_WORD_FLAGS, SCF_FIGHTER},
    {"BOMBER", LAB_WORD_FLAGS, SCF_BOMBER},
    {"CRUISER", LAB_WORD_FLAGS, SCF_CRUISER},
    {"CORVETTE", LAB_WORD_FLAGS, SCF_CORVETTE},
    {"FREIGHTER", LAB_WORD_FLAGS, SCF_FREIGHTER},
    {"CAPITAL", LAB_WORD_FLAGS, SCF_CAPITAL},
    {"TRANSPORT", LAB_WORD_FLAGS, SCF_TRANSPORT},
    {"NAVBUOY", LAB_WORD_FLAGS, SCF_NAVBUOY},
    {"SENTRYGUN", LAB_WORD_FLAGS, SCF_SENTRYGUN},
    {"ESCAPEPOD", LAB_WORD_FLAGS, SCF_ESCAPEPOD},
    {"GAS MINER", LAB_WORD_FLAGS, SCF_GAS_MINER},
    {"AWACS", LAB_WORD_FLAGS, SCF_AWACS},
    {"STEALTH", LAB_WORD_FLAGS, SCF_STEALTH},
    {"SUPERCAP", LAB_WORD_FLAGS, SCF_SUPERCAP},
    {"AMBRITH DEVICE", LAB_WORD_FLAGS, SCF_AMBRITH},
    {"DRYDOCK", LAB_WORD_FLAGS, SCF_DRYDOCK},
    {"SHIP COPY", LAB_WORD_FLAGS, SCF_SHIP_COPY},
    {"BIG DAMAGE", LAB_WORD_FLAGS, SCF_BIG_DAMAGE},
    {"HAS AWACS", LAB_WORD_FLAGS, SCF_HAS_AWACS},
    {"NO COLLIDE INVISIBLE", LAB_WORD_FLAGS, SCF_DONT_COLLIDE_INVISIBLE},
    {"DO COLLISION CHECK", LAB_WORD_FLAGS, SCF_COLLIDES},
    {"PLAYER SHIP", LAB_WORD_FLAGS, SCF_PLAYER_SHIP},
    {"DEFAULT PLAYER SHIP", LAB_WORD_FLAGS, SCF_DEFAULT_PLAYER_SHIP},
    {"BALLISTIC PRIMARIES", LAB_WORD_FLAGS, SCF_BALLISTIC_PRIMARIES},
    {"FLASH", LAB_WORD_FLAGS2, SCF2_FLASH},
    {"SURFACE SHIELDS", LAB_WORD_FLAGS2, SCF2_SURFACE_SHIELDS},
    {"SHOW SHIP MODEL", LAB_WORD_FLAGS2, SCF2_SHOW_SHIP},
    {"IN TECH DATABASE", LAB_WORD_FLAGS, SCF_IN_TECH_DATABASE},
    {"IN TECH DATABASE MULTI", LAB_WORD_FLAGS, SCF_IN_TECH_DATABASE_MULTI},
};

// Without hardware transforms the wireframe is the outline of the software
// path; with them, wireframe buffers.
static uint lab_wireframe_mask()
{
    return Cmdline_nohtl ? (MRF_OUTLINE | MRF_NO_POLYS) : (MRF_HW_WIREFRAME | MRF_NO_POLYS);
}

// The word a box of the table is bound to; null for a class word without a
// class.
static uint *lab_option_word(int word, ship_class_info *sip)
{
    switch (word) {
    case LAB_WORD_RENDER_FLAGS: return &Lab_render_flags;
    case LAB_WORD_OPTIONS: return &Lab_options;
    case LAB_WORD_FLAGS: return sip ? &sip->flags : nullptr;
    case LAB_WORD_FLAGS2: return sip ? &sip->flags2 : nullptr;
    default: return nullptr;
    }
}

// Binds a checkbox to the mask of a word; its mark shows while any bit of
// the mask is set.
static void lab_bind_box(Checkbox *box, uint *word, uint mask)
{
    // The kit's checkboxes take signed words; the bits are the same.
    box->flags_word = reinterpret_cast<int *>(word);
    box->flag_bit = (int)mask;
    box->checked = (*word & mask) != 0;
}

// Adds a column of checkboxes to the window, each 10 pixels below the
// previous one, and keeps them in boxes (when given).
static void lab_add_boxes(Window *window, const lab_option_box *table, int count, Checkbox **boxes)
{
    int y = 0;
    for (int i = 0; i < count; i++) {
        Checkbox *box =
            static_cast<Checkbox *>(window->add_child(new Checkbox(table[i].label, 0, y, nullptr, -1, LAB_BOX_HEIGHT, 0)));
        if (boxes) {
            boxes[i] = box;
        }
        if (table[i].word == LAB_WORD_RENDER_FLAGS || table[i].word == LAB_WORD_OPTIONS) {
            const uint mask = table[i].mask ? table[i].mask : lab_wireframe_mask();
            lab_bind_box(box, lab_option_word(table[i].word, nullptr), mask);
        }
        y += box->rect.y2 - box->rect.y1 + LAB_BOX_GAP;
    }
}

static void lab_render_options_closed(GUIObject *)
{
    Lab_render_options_window = nullptr;
}

static void lab_ship_options_closed(GUIObject *)
{
    Lab_ship_options_window = nullptr;
}

// A window of option boxes at x = screen width - right, y 200; null when
// the screen refused it.
static Window *lab_add_options_window(const char *name, int right, gui_close_fn on_close)
{
    Window *window =
        static_cast<Window *>(Lab_screen->add(new Window(name, gr_screen.max_w - right, LAB_OPTIONS_Y, -1, -1, 0)));
    if (window) {
        window->on_close = on_close;
    }
    return window;
}

void lab_open_render_options(Button *)
{
    if (Lab_render_options_window || !Lab_screen) {
        return;
    }
    Lab_render_options_window = lab_add_options_window("Options", LAB_RENDER_OPTIONS_RIGHT, lab_render_options_closed);
    if (Lab_render_options_window) {
        lab_add_boxes(Lab_render_options_window, Lab_render_option_boxes, LAB_RENDER_OPTION_BOXES, nullptr);
    }
}

void lab_open_ship_options(Button *)
{
    if (Lab_ship_options_window || !Lab_screen) {
        return;
    }
    Lab_ship_options_window = lab_add_options_window("Ship options", LAB_SHIP_OPTIONS_RIGHT, lab_ship_options_closed);
    if (!Lab_ship_options_window) {
        return;
    }
    lab_add_boxes(Lab_ship_options_window, Lab_ship_option_table, LAB_SHIP_OPTION_BOXES, Lab_ship_option_boxes);
    if (Lab_ship_class != -1) {
        lab_bind_ship_options(&Ship_classes[Lab_ship_class]);
    }
}

void lab_bind_ship_options(ship_class_info *sip)
{
    if (!Lab_ship_options_window || !sip) {
        return;
    }
    for (int i = 0; i < LAB_SHIP_OPTION_BOXES; i++) {
        lab_bind_box(Lab_ship_option_boxes[i], lab_option_word(Lab_ship_option_table[i].word, sip),
                     Lab_ship_option_table[i].mask);
    }
}
