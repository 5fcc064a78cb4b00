// The HUD configuration screen.

#include "hud/hudconfigscreen.h"
#include "hud/hudconfigscreen_internal.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "gamesnd/gamesnd.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "hud/hud.h"
#include "hud/hudconfig.h"
#include "hud/hudconfigtables.h"
#include "iff_defs/iff_defs.h"
#include "io/key.h"
#include "localization/localize.h"
#include "popup/popup.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

// Lets the pilot edit Hud_settings in place, with a copy kept by hud_config_init so that Escape
// can put everything back. Each frame picks the gauge under the mouse, lets the window handle
// input, acts on keys and buttons, then draws. HC_gauge_selected and HC_select_all decide which
// gauge colours an edit reaches, and setting one clears the other. The sliders mirror the stored
// colour in reverse, position 0 standing for 255. Leaving through accept needs no copying, and
// hud_config_close releases what the screen loaded.
int HC_gauge_selected = -1;
// The gauge under the mouse, -1 none.
static int HC_gauge_hover = -1;
// While 1, colour edits reach all gauges. Picking a single gauge, resetting, or pressing the
// button again clears it.
int HC_select_all = 0;
int HC_num_files = 0;
// The first HC_num_files entries are heap strings owned by this list; files_free releases them
// with mem_free.
char *HC_filenames[HC_MAX_COLOR_FILES];
// The entry last stepped to, or -1 after a fresh load, in which case the next step starts at one
// end of the list.
int HC_current_file = -1;

namespace {

const int SND_CHOICE = 18;
const int SND_REFUSED = 10;
const int SND_COMMIT = 7;
const int SND_RESET = 19;

const char *const BACKGROUNDS[2] = {"HUDConfig", "2_HUDConfig"};
const char *const MASKS[2] = {"HUDConfig-m", "2_HUDConfig-m"};
const char *const SLIDER_BITMAPS[2] = {"slider", "2_slider"};
const int SLIDER_X[2][HC_NUM_SLIDERS] = {{8, 33, 58, 83}, {13, 53, 93, 133}};
const int SLIDER_Y[2] = {53, 85};
const int SLIDER_W[2] = {15, 32};
const int SLIDER_H[2] = {225, 350};
const int SLIDER_MAX = 255;  // positions 0..255 stand for values 255..0
const int INPUT_BOX[2][4] = {{44, 449, 218, 17}, {101, 730, 319, 27}};
// Also sizes the name buffer in save_file, which adds one byte for the terminator.
const int INPUT_LENGTH = 32;
// x, y and width by resolution; draw_selected_name centres the gauge's name in that width.
const int NAME_BOX[2][3] = {{35, 397, 197}, {56, 632, 307}};

// These index Hud_config_sliders, the columns of SLIDER_X and the callback table in
// hud_config_init, so all must keep one order. Loops from red to blue also need the three colours
// to be adjacent, with intensity outside them.
const int SLIDER_RED = 0, SLIDER_GREEN = 1, SLIDER_BLUE = 2, SLIDER_INTENSITY = 3;

int Hc_background = -1;
// Set at the end of hud_config_init. It makes the first frame build the screen if nothing has yet,
// and tells hud_config_close whether there is a window to destroy.
int Hc_inited = 0;

int hc_res()
{
    return gr_screen.res == GR_1024 ? 1 : 0;
}

// A region marked "none" never has its button created, so callers must check this before asking
// the button anything.
bool has_picture(int gauge)
{
    return std::strcmp(Hud_config_regions[hc_res()][gauge].file_name, "none") != 0;
}

UI_SLIDER2 &slider(int n)
{
    return Hud_config_sliders[n];
}

// Turns a position into a colour value: position 55 stands for 200.
int slider_value(int n)
{
    return SLIDER_MAX - slider(n).get_current_position();
}

// Gauges 0 to 31 live in the low word and the rest in the high word: gauge 35 is bit 3 of the high
// one.
void set_mask_bit(uint *low, uint *high, int gauge, bool on)
{
    uint *word = gauge < 32 ? low : high;
    const uint bit = 1u << (gauge < 32 ? gauge : gauge - 32);
    *word = on ? (*word | bit) : (*word & ~bit);
}

void gauge_set_state(int gauge, bool shown, bool popup)
{
    // button_action passes the selection unchecked, so -1 has to be harmless here.
    if (gauge < 0 || gauge >= NUM_HUD_GAUGES) {
        return;
    }
    // Both masks are written together, so turning a gauge off also clears its pop-up bit.
    set_mask_bit(&Hud_settings.shown_mask_low, &Hud_settings.shown_mask_high, gauge, shown);
    set_mask_bit(&Hud_settings.popup_mask_low, &Hud_settings.popup_mask_high, gauge, popup);
}

// Shown -> off; off -> shown (as a pop-up where the region allows it);
// shown pop-up -> shown.
void gauge_cycle_state(int gauge)
{
    if (gauge < 0 || gauge >= NUM_HUD_GAUGES) {
        return;
    }
    // The getters return the bit itself, which is negative for gauge 31 once converted to int, so
    // the test must be against zero and not for a positive value.
    const bool shown = hud_config_gauge_shown(gauge) != 0;
    const bool popup = hud_config_gauge_popup(gauge) != 0;
    if (shown && !popup) {
        gauge_set_state(gauge, false, false);
    } else if (!shown) {
        gauge_set_state(gauge, true, Hud_config_regions[hc_res()][gauge].popup_allowed != 0);
    } else {
        gauge_set_state(gauge, true, false);
    }
}

void intensity_from_colours()
{
    // The mean is of positions, not colour values, and drops the fraction: positions 0, 255 and
    // 255 give 170.
    const int mean = (slider(SLIDER_RED).get_current_position() + slider(SLIDER_GREEN).get_current_position() +
                      slider(SLIDER_BLUE).get_current_position()) /
                     3;
    slider(SLIDER_INTENSITY).set_current_item(mean);
}

// The inverse of slider_value: a red of 200 puts its slider at 55. The sliders do not show alpha.
void sliders_from_colour(const color &c)
{
    slider(SLIDER_RED).set_current_item(SLIDER_MAX - c.red);
    slider(SLIDER_GREEN).set_current_item(SLIDER_MAX - c.green);
    slider(SLIDER_BLUE).set_current_item(SLIDER_MAX - c.blue);
    intensity_from_colours();
}

// Sliders are both hidden and disabled for a gauge drawn in an IFF colour, so that they neither
// show nor take input.
void sliders_enable(bool on)
{
    for (UI_SLIDER2 &s : Hud_config_sliders) {
        if (on) {
            s.enable();
            s.unhide();
        } else {
            s.hide();
            s.disable();
        }
    }
}

// The selected gauge's sliders, or gauge 7's colour in all-gauges mode.
void sliders_refresh()
{
    // With neither a selection nor all-gauges mode the sliders stay where they are.
    if (HC_gauge_selected >= 0) {
        sliders_from_colour(Hud_settings.gauge_colors[HC_gauge_selected]);
    } else if (HC_select_all) {
        sliders_from_colour(Hud_settings.gauge_colors[7]);
    }
}

// Sets one colour component of the selected gauge, or of every gauge in
// all-gauges mode, keeping each colour's alpha.
void set_component(int which, int value)
{
    auto apply = [which, value](color &c) {
        if (which == SLIDER_RED) {
            c.red = (ubyte)value;
        } else if (which == SLIDER_GREEN) {
            c.green = (ubyte)value;
        } else {
            c.blue = (ubyte)value;
        }
        // Rebuilds the record with the alpha it already had; apply_rgb_full_alpha, used for
        // intensity changes, forces 255 instead.
        gr_init_alphacolor(&c, c.red, c.green, c.blue, c.alpha, AC_TYPE_HALF);
    };
    if (HC_select_all) {
        for (color &c : Hud_settings.gauge_colors) {
            apply(c);
        }
    } else if (HC_gauge_selected >= 0) {
        apply(Hud_settings.gauge_colors[HC_gauge_selected]);
    }
}

void apply_slider(int which)
{
    // With nothing to edit, moving a slider changes no colour.
    if (HC_gauge_selected < 0 && !HC_select_all) {
        return;
    }
    set_component(which, slider_value(which));
    // The mean has moved with the component, so the intensity slider follows it.
    intensity_from_colours();
}

// The colour of the three colour sliders, alpha 255, on the selected gauge
// or every gauge.
void apply_rgb_full_alpha()
{
    const int r = slider_value(SLIDER_RED), g = slider_value(SLIDER_GREEN), b = slider_value(SLIDER_BLUE);
    if (HC_select_all) {
        for (color &c : Hud_settings.gauge_colors) {
            gr_init_alphacolor(&c, r, g, b, 255, AC_TYPE_HALF);
        }
    } else if (HC_gauge_selected >= 0) {
        gr_init_alphacolor(&Hud_settings.gauge_colors[HC_gauge_selected], r, g, b, 255, AC_TYPE_HALF);
    }
}

// The sliders take plain functions without arguments, so each colour needs its own wrapper to name
// itself.
void red_slider_cb() { apply_slider(SLIDER_RED); }
void green_slider_cb() { apply_slider(SLIDER_GREEN); }
void blue_slider_cb() { apply_slider(SLIDER_BLUE); }

// The intensity slider moves the three colour sliders by the distance it
// was moved from their mean.
void intensity_slider_cb()
{
    if (HC_gauge_selected < 0 && !HC_select_all) {
        return;
    }
    const int mean = (slider(SLIDER_RED).get_current_position() + slider(SLIDER_GREEN).get_current_position() +
                      slider(SLIDER_BLUE).get_current_position()) /
                     3;
    // With colour positions 0, 100 and 200 the mean is 100. Moving intensity to 80 gives a delta
    // of -20 and positions 0, 80 and 180: brighter, since lower positions are higher values.
    const int delta = slider(SLIDER_INTENSITY).get_current_position() - mean;
    for (int i = SLIDER_RED; i <= SLIDER_BLUE; i++) {
        int p = slider(i).get_current_position() + delta;
        // Clamping each slider on its own keeps it in range but can narrow the gaps between
        // colours, as for the first slider in that example.
        p = p < 0 ? 0 : (p > SLIDER_MAX ? SLIDER_MAX : p);
        slider(i).set_current_item(p);
    }
    apply_rgb_full_alpha();
}

// One colour slider one step towards 255 (up) or 0.
void colour_step(int which, bool up)
{
    UI_SLIDER2 &s = slider(which);
    const int pos = s.get_current_position();
    // Up means a higher value and so a lower position, which puts its limit at position 0 and the
    // limit for down at 255.
    if (up ? pos <= 0 : pos >= SLIDER_MAX) {
        gamesnd_play_interface_sound(SND_REFUSED);
        return;
    }
    gamesnd_play_interface_sound(SND_CHOICE);
    if (up) {
        s.force_down();
    } else {
        s.force_up();
    }
    apply_slider(which);
}

// Moves all three colours one step together. It stops as soon as the leading one reaches its
// limit, so that the differences between them are not squeezed as they can be by the intensity
// slider.
void intensity_step(bool up)
{
    // Finds the highest value when going up and the lowest when going down. A colour of 255, 100,
    // 0 can therefore be stepped in neither direction.
    int extreme = up ? 0 : SLIDER_MAX;
    for (int i = SLIDER_RED; i <= SLIDER_BLUE; i++) {
        const int v = slider_value(i);
        extreme = up ? (v > extreme ? v : extreme) : (v < extreme ? v : extreme);
    }
    if (up ? extreme >= SLIDER_MAX : extreme <= 0) {
        return;
    }
    for (int i = SLIDER_RED; i <= SLIDER_BLUE; i++) {
        if (up) {
            slider(i).force_down();
        } else {
            slider(i).force_up();
        }
    }
    apply_rgb_full_alpha();
    // The colour sliders were moved directly, so the intensity slider has to be brought back to
    // their mean.
    intensity_from_colours();
}

// Leaves an empty list with null entries, so calling it again frees nothing twice.
void files_free()
{
    for (int i = 0; i < HC_num_files; i++) {
        mem_free(HC_filenames[i]);
        HC_filenames[i] = nullptr;
    }
    HC_num_files = 0;
    HC_current_file = -1;
}

void files_load()
{
    // The old strings must go first, since the listing writes over their pointers.
    files_free();
    HC_num_files = cf_get_filelist(HC_MAX_COLOR_FILES, HC_filenames, CF_TYPE_PLAYERS_MAIN, "*.hcf", CF_SORT_NAME);
    // A failed listing counts as an empty one, which the loops and the limit check rely on.
    if (HC_num_files < 0) {
        HC_num_files = 0;
    }
}

// Ignores case, so "Blue" and "blue" are one entry; -1 when the name is not listed.
int file_index(const char *name)
{
    for (int i = 0; i < HC_num_files; i++) {
        if (!strcasecmp(HC_filenames[i], name)) {
            return i;
        }
    }
    return -1;
}

// Adds at the end, outside the sorted order of files_load. The name is copied because the caller's
// buffer is local and files_free must own what it releases. A full list is left as it is.
void file_append(const char *name)
{
    if (HC_num_files >= HC_MAX_COLOR_FILES) {
        return;
    }
    const size_t len = std::strlen(name);
    char *copy = (char *)mem_alloc(len + 1);
    std::memcpy(copy, name, len + 1);
    HC_filenames[HC_num_files++] = copy;
}

// Says when a colour file could not be written; the result passed through.
int save_report(int written)
{
    if (!written) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s",
              XSTR("Failed to save the HUD colour file. You may be out of disk space; the file on disk is unchanged.",
                   -1));
    }
    return written;
}

// A listed name is written over, a new one needs a free place in the list, and an empty one gets a
// generated name. The list and the input box change only after the new file has been written.
void save_file()
{
    char name[INPUT_LENGTH + 1];
    Hud_config_inputbox.get_text(name);
    // A name ending in ".hcf" is the same file as its stem.
    const size_t len = std::strlen(name);
    // "blue.hcf" becomes "blue". The bare ".hcf" is not longer than four characters, so it stays
    // whole and is refused below for its leading dot.
    if (len > 4 && !strcasecmp(name + len - 4, ".hcf")) {
        name[len - 4] = '\0';
    }
    // An empty name skips this check, which would refuse it, because one is generated further
    // down.
    if (name[0] && !hud_config_file_name_valid(name)) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503),
              "%s", XSTR("Invalid file name: use a plain name of at most 31 characters, without folder separators, colons or a leading dot.", -1));
        return;
    }
    // Comes before the limit check: rewriting a listed file needs no new place, so it works even
    // with a full list.
    if (name[0] && file_index(name) >= 0) {
        save_report(hud_config_color_file_write(name));
        return;
    }
    if (HC_num_files >= HC_MAX_COLOR_FILES) {
        popup(POPUP_AFFIRMATIVE_ICON, 1, XSTR("&Ok", 503), "%s", XSTR("Max number of hud config files reached!", 1469));
        return;
    }
    if (!name[0]) {
        // The count can name a listed file (another was removed, or one
        // came with the data): never write over it.
        int n = HC_num_files + 1;
        // With two files listed the first try is "hud_3"; if that name is taken, "hud_4" follows,
        // until one is free.
        do {
            std::snprintf(name, sizeof(name), "hud_%d", n++);
        } while (file_index(name) >= 0);
    }
    // Only a file that was written whole joins the list.
    if (!save_report(hud_config_color_file_write(name))) {
        return;
    }
    file_append(name);
    // Shows the name actually used, which may be generated or cut to its stem, so that the next
    // save goes to the same file.
    Hud_config_inputbox.set_text(name);
}

void step_file(int dir)
{
    if (HC_num_files <= 0) {
        return;
    }
    if (HC_current_file < 0) {
        HC_current_file = dir > 0 ? 0 : HC_num_files - 1;
    } else {
        // Wraps at both ends. The count is added because % keeps a negative sign: from entry 0 of
        // 5, stepping back gives (0 - 1 + 5) % 5 = 4.
        HC_current_file = (HC_current_file + dir + HC_num_files) % HC_num_files;
    }
    // The file goes straight into the gauge colours, so the sliders are refreshed after it. If
    // reading stops part-way, the gauges read so far keep their new colours.
    hud_config_color_file_read(HC_filenames[HC_current_file]);
    Hud_config_inputbox.set_text(HC_filenames[HC_current_file]);
    sliders_refresh();
    hud_colors_rebuild_levels();
}

// The preset must be 0 to 2, as it indexes the table unchecked. All gauges take the colour and
// lose their individual ones, but each keeps its alpha.
void apply_preset(int preset)
{
    Hud_settings.color_preset = preset;
    Hud_color_red = Hud_color_presets[preset][0];
    Hud_color_green = Hud_color_presets[preset][1];
    Hud_color_blue = Hud_color_presets[preset][2];
    // The level colours are rebuilt from the base colour, so this has to follow the three
    // assignments above.
    hud_colors_rebuild_levels();
    for (color &c : Hud_settings.gauge_colors) {
        gr_init_alphacolor(&c, Hud_color_red, Hud_color_green, Hud_color_blue, c.alpha, AC_TYPE_HALF);
    }
    sliders_refresh();
    gamesnd_play_interface_sound(SND_CHOICE);
}

void state_buttons_enable(bool on, bool popup_on)
{
    ui_button_info *b = Hud_config_buttons[hc_res()];
    b[HC_GAUGE_ON].button.enable(on ? 1 : 0);
    b[HC_GAUGE_OFF].button.enable(on ? 1 : 0);
    // The pop-up button needs both a selected gauge and a region that allows pop-ups.
    b[HC_GAUGE_POPUP].button.enable(on && popup_on ? 1 : 0);
}

void select_all_toggle()
{
    if (HC_select_all) {
        // Switching off only ends the mode: the gauges keep the common colour and no gauge is
        // selected.
        HC_select_all = 0;
        return;
    }
    HC_select_all = 1;
    // Read before the selection is cleared below. Without a selection gauge 7 supplies the colour,
    // as in sliders_refresh. Entering the mode recolours all gauges at once, at alpha 255, without
    // waiting for a slider to move.
    const color src = Hud_settings.gauge_colors[HC_gauge_selected >= 0 ? HC_gauge_selected : 7];
    for (color &c : Hud_settings.gauge_colors) {
        gr_init_alphacolor(&c, src.red, src.green, src.blue, 255, AC_TYPE_HALF);
    }
    HC_gauge_selected = -1;
    sliders_enable(true);
    sliders_from_colour(src);
    state_buttons_enable(false, false);
}

void reset_defaults()
{
    gamesnd_play_interface_sound(SND_RESET);
    // Cleared before the refresh, which then reloads the sliders only if a gauge is selected.
    HC_select_all = 0;
    // Resets the masks, radar range and base colour as well as the gauge colours; Escape can still
    // bring back the kept settings.
    hud_config_defaults();
    sliders_refresh();
}

// n is the button's place in Hud_config_buttons, so the HC_ constants must match the order of that
// table.
void button_action(int n)
{
    switch (n) {
    case HC_RED_UP: colour_step(SLIDER_RED, true); break;
    case HC_GREEN_UP: colour_step(SLIDER_GREEN, true); break;
    case HC_BLUE_UP: colour_step(SLIDER_BLUE, true); break;
    case HC_INTENSITY_UP: intensity_step(true); break;
    case HC_RED_DOWN: colour_step(SLIDER_RED, false); break;
    case HC_GREEN_DOWN: colour_step(SLIDER_GREEN, false); break;
    case HC_BLUE_DOWN: colour_step(SLIDER_BLUE, false); break;
    case HC_INTENSITY_DOWN: intensity_step(false); break;
    case HC_GAUGE_ON:
        gauge_set_state(HC_gauge_selected, true, false);
        gamesnd_play_interface_sound(SND_CHOICE);
        break;
    case HC_GAUGE_OFF:
        gauge_set_state(HC_gauge_selected, false, false);
        gamesnd_play_interface_sound(SND_CHOICE);
        break;
    case HC_GAUGE_POPUP:
        gauge_set_state(HC_gauge_selected, true, true);
        gamesnd_play_interface_sound(SND_CHOICE);
        break;
    case HC_SAVE: save_file(); break;
    case HC_FILE_PREV: step_file(-1); break;
    case HC_FILE_NEXT: step_file(1); break;
    // The number is the row of Hud_color_presets: 0 green, 1 blue, 2 amber.
    case HC_AMBER: apply_preset(2); break;
    case HC_BLUE: apply_preset(1); break;
    case HC_GREEN: apply_preset(0); break;
    case HC_SELECT_ALL: select_all_toggle(); break;
    case HC_RESET: reset_defaults(); break;
    case HC_ACCEPT:
        gamesnd_play_interface_sound(SND_COMMIT);
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        break;
    default: break;
    }
}

void draw_regions()
{
    const int res = hc_res();
    for (int i = 0; i < NUM_HUD_GAUGES; i++) {
        const HC_gauge_region &r = Hud_config_regions[res][i];
        // Negative for a region without a picture and for one whose bitmap failed to load.
        if (r.bitmap < 0) {
            continue;
        }
        color c;
        if (hud_config_gauge_shown(i)) {
            int red, green, blue;
            // A gauge coloured by IFF ignores its stored colour. Without an IFF record to use, it
            // is drawn in a plain red of 200.
            if (r.iff_colored) {
                const color *iff = r.color_choice == 1 ? iff_get_color(2, 0) : nullptr;
                red = iff ? iff->red : 200;
                green = iff ? iff->green : 0;
                blue = iff ? iff->blue : 0;
            } else {
                const color &g = Hud_settings.gauge_colors[i];
                red = g.red;
                green = g.green;
                blue = g.blue;
            }
            // The alpha here only marks the state on this screen: 255 when selected or in
            // all-gauges mode, 200 under the mouse, 150 otherwise. The stored alpha is not used.
            const int alpha = (i == HC_gauge_selected || HC_select_all) ? 255 : (i == HC_gauge_hover ? 200 : 150);
            gr_init_alphacolor(&c, red, green, blue, alpha, AC_TYPE_HALF);
        } else {
            // A hidden gauge is drawn in the same faint grey even when it is selected.
            gr_init_alphacolor(&c, 127, 127, 127, 64, AC_TYPE_HALF);
        }
        gr_set_color_record(&c);
        gr_screen.gf_set_bitmap(r.bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_screen.gf_alpha_bitmap(r.x, r.y, true, false);
    }
}

void draw_pressed_states()
{
    ui_button_info *b = Hud_config_buttons[hc_res()];
    // While the player holds one button of the group, the current state is not forced, so two
    // buttons do not look pressed together.
    const bool state_held = b[HC_GAUGE_ON].button.button_down() || b[HC_GAUGE_OFF].button.button_down() ||
                            b[HC_GAUGE_POPUP].button.button_down();
    if (HC_gauge_selected >= 0 && !state_held) {
        // Hidden is tested first, so the pop-up bit matters only for a gauge that is shown.
        const int n = !hud_config_gauge_shown(HC_gauge_selected) ? HC_GAUGE_OFF
                      : hud_config_gauge_popup(HC_gauge_selected) ? HC_GAUGE_POPUP
                                                                  : HC_GAUGE_ON;
        b[n].button.draw_forced(2);
    }
    const bool preset_held =
        b[HC_AMBER].button.button_down() || b[HC_BLUE].button.button_down() || b[HC_GREEN].button.button_down();
    const int preset = Hud_settings.color_preset;
    // The range check protects the table lookup below.
    if (!preset_held && preset >= 0 && preset < HUD_COLOR_PRESET_COUNT) {
        // In the order of Hud_color_presets, and so the reverse of the mapping in button_action.
        static const int PRESET_BUTTON[HUD_COLOR_PRESET_COUNT] = {HC_GREEN, HC_BLUE, HC_AMBER};
        b[PRESET_BUTTON[preset]].button.draw_forced(2);
    }
}

void draw_selected_name()
{
    if (HC_gauge_selected < 0) {
        return;
    }
    const int *box = NAME_BOX[hc_res()];
    const char *name = hud_config_gauge_name(HC_gauge_selected);
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, name);
    color grey;
    gr_init_alphacolor(&grey, 105, 105, 105, 255, AC_TYPE_HALF);
    gr_set_color_record(&grey);
    // Centred in the box: 97 pixels of text in a box at 35 that is 197 wide start at 35 + 50 = 85.
    gr_printf(box[0] + (box[2] - w) / 2, box[1], "%s", name);
}

}  // namespace

// Accepts a plain file name and nothing that could lead to another folder. Null, empty and
// overlong names are refused, as are a leading dot, ".." anywhere, separators, colons and control
// characters.
int hud_config_file_name_valid(const char *name)
{
    if (!name || !name[0] || name[0] == '.') {
        return 0;
    }
    const size_t len = std::strlen(name);
    if (len > HC_FILE_NAME_MAX || std::strstr(name, "..") || std::strpbrk(name, "/\\:")) {
        return 0;
    }
    for (const char *p = name; *p; p++) {
        // Read as unsigned, so that bytes above 127, such as accented letters, do not turn
        // negative and fail the test for control characters.
        const unsigned char c = (unsigned char)*p;
        if (c < 32 || c == 127) {
            return 0;
        }
    }
    return 1;
}

void hud_config_init()
{
    const int res = hc_res();
    // Presets and reset change the base colour too: it is kept with the
    // configuration so that Escape puts both back.
    hud_config_keep_for_editing();

    // The window comes first, since each button, slider and input box below is created on it.
    Hud_config_window.create(0, 0, gr_screen.max_w_unscaled, gr_screen.max_h_unscaled, 0);
    // Without its mask the screen still answers its keys.
    const int mask = bm_load(MASKS[res]);
    if (mask >= 0) {
        Hud_config_window.set_mask_bmap_id(mask, MASKS[res]);
    }
    Hc_background = bm_load(BACKGROUNDS[res]);

    for (HC_gauge_region &r : Hud_config_regions[res]) {
        // Reset before the "none" test, so that drawing and closing skip regions without a
        // picture.
        r.bitmap = -1;
        r.frames_loaded = 0;
        if (!std::strcmp(r.file_name, "none")) {
            continue;
        }
        r.button.create(&Hud_config_window, "", r.x, r.y, 60, 30, 0, 1);
        // Ties the button to its value in the mask, so the clickable area follows the mask's
        // shape.
        r.button.link_hotspot(r.mask_value);
        // The gauge's picture is its drawing: the button only takes the
        // mask's clicks (a hidden button still does).
        r.button.hide();
        r.bitmap = bm_load(r.file_name);
        r.frames_loaded = r.bitmap >= 0 ? 1 : 0;
    }
    for (ui_button_info &b : Hud_config_buttons[res]) {
        b.button.create(&Hud_config_window, "", b.x, b.y, 60, 30, 0, 1);
        b.button.set_highlight_action([]() { gamesnd_play_highlight_sound(); });
        b.button.set_bmaps(b.bitmap_name);
        b.button.link_hotspot(b.hotspot);
    }
    for (UI_XSTR_RECORD &t : Hud_config_texts[res]) {
        Hud_config_window.add_xstr(XSTR(t.text, t.text_id), t.text_id, t.x, t.y, t.owner, t.colour_set,
                                   t.font_number);
    }
    // In the order of the slider constants: each entry serves the slider with the same index.
    void (*const callbacks[HC_NUM_SLIDERS])() = {red_slider_cb, green_slider_cb, blue_slider_cb,
                                                  intensity_slider_cb};
    for (int i = 0; i < HC_NUM_SLIDERS; i++) {
        slider(i).create(&Hud_config_window, SLIDER_X[res][i], SLIDER_Y[res], SLIDER_W[res], SLIDER_H[res],
                         SLIDER_MAX, SLIDER_BITMAPS[res], callbacks[i], callbacks[i], callbacks[i]);
    }
    files_load();
    const int *ib = INPUT_BOX[res];
    Hud_config_inputbox.create(&Hud_config_window, ib[0], ib[1], ib[2], INPUT_LENGTH, "", INPUTBOX_PLAIN);

    HC_gauge_selected = -1;
    HC_gauge_hover = -1;
    HC_select_all = 0;
    Hc_inited = 1;
}

void hud_config_do_frame(float frametime)
{
    (void)frametime;
    if (!Hc_inited) {
        hud_config_init();
    }
    const int res = hc_res();

    HC_gauge_hover = -1;
    // The && keeps the region table from being indexed with -1 when nothing is selected.
    state_buttons_enable(HC_gauge_selected >= 0,
                         HC_gauge_selected >= 0 && Hud_config_regions[res][HC_gauge_selected].popup_allowed);
    for (int i = 0; i < NUM_HUD_GAUGES; i++) {
        HC_gauge_region &r = Hud_config_regions[res][i];
        if (!has_picture(i)) {
            continue;
        }
        if (r.button.button_hilighted()) {
            HC_gauge_hover = i;
        }
        if (r.button.pressed()) {
            gamesnd_play_interface_sound(SND_CHOICE);
            HC_gauge_selected = i;
            // Picking one gauge ends all-gauges mode, so that later edits reach this gauge alone.
            HC_select_all = 0;
        }
    }
    if (HC_gauge_selected >= 0) {
        if (Hud_config_regions[res][HC_gauge_selected].iff_colored) {
            sliders_enable(false);
        } else {
            sliders_enable(true);
            // Reloaded each frame before input is handled, so the sliders match the stored colour
            // however it was last changed.
            sliders_from_colour(Hud_settings.gauge_colors[HC_gauge_selected]);
        }
    }

    const int k = Hud_config_window.process();
    switch (k) {
    case KEY_TAB:
        if (HC_gauge_selected >= 0) {
            gauge_cycle_state(HC_gauge_selected);
            gamesnd_play_interface_sound(SND_CHOICE);
        }
        break;
    // Does the same as the accept button: the edits are already in Hud_settings.
    case KEY_CTRLED_BIT | KEY_ENTER:
        gamesnd_play_interface_sound(SND_COMMIT);
        gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
        break;
    case KEY_ESC:
        hud_config_cancel_and_leave();
        break;
    default:
        break;
    }

    // Polled after process(), and the result is drawn in the same frame.
    for (int i = 0; i < HC_NUM_BUTTONS; i++) {
        if (Hud_config_buttons[res][i].button.pressed()) {
            button_action(i);
        }
    }

    int bw = 0, bh = 0;
    if (Hc_background >= 0) {
        bm_get_info(Hc_background, &bw, &bh);
    }
    // Without a background that covers the whole base screen, the last frame would show through
    // around it.
    if (Hc_background < 0 || bw != gr_screen.max_w_unscaled || bh != gr_screen.max_h_unscaled) {
        gr_screen.gf_clear();
    }
    if (Hc_background >= 0) {
        gr_screen.gf_set_bitmap(Hc_background, GR_ALPHABLEND_NONE, GR_BITBLT_MODE_NORMAL, 1.0f);
        gr_draw_bitmap(0, 0, true);
    }
    // The order matters: the forced button states go over the buttons the window has just drawn,
    // and the flip comes last.
    Hud_config_window.draw();
    draw_pressed_states();
    draw_regions();
    draw_selected_name();
    gr_flip();
}

void hud_config_close()
{
    // Goes through both resolutions, so bitmaps are released even if the resolution changed while
    // the screen was open.
    for (int res = 0; res < HC_RES_COUNT; res++) {
        for (HC_gauge_region &r : Hud_config_regions[res]) {
            if (r.bitmap >= 0) {
                bm_release(r.bitmap);
            }
            // Marks the handle as released, so that a second close does not release it again.
            r.bitmap = -1;
            r.frames_loaded = 0;
        }
    }
    hud_popup_timers_reset();
    // From here on, discarding edits restores the configuration only and leaves the base colour
    // alone.
    hud_config_editing_done();
    files_free();
    if (Hc_inited) {
        Hud_config_window.destroy();
    }
    if (Hc_background >= 0) {
        bm_release(Hc_background);
    }
    // Back to the unopened state, so the next frame or enter call builds the screen again.
    Hc_background = -1;
    Hc_inited = 0;
}
