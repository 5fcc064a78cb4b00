// Region menus: the per-frame step over a mask and the "menu.tbl" reader.

#include "menuui/snazzyui.h"
#include "menuui/snazzyui_internal.h"

#include "cfile/cfile.h"
#include "corvessan2/corvessan2.h"
#include "gamesnd/gamesnd.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/key.h"
#include "io/mouse.h"
#include "localization/localize.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

// Written at the end of every snazzy_menu_do and compared with the button's state in the next,
// which turns a release into one click: held then up chooses, up then up does nothing.
int Snazzy_left_was_down = 0;

void snazzy_menu_init()
{
    game_flush_input();
}

void snazzy_menu_close()
{
    game_flush_input();
}

// With the flag at 0, a press seen by one menu and released before the next menu's first frame
// chooses nothing there.
void snazzy_flush()
{
    Snazzy_left_was_down = 0;
}

void snazzy_menu_add_region(snazzy_region *region, const char *caption, int mask_value, int hotkey_char,
                            int click_sound_index)
{
    if (!region) {
        return;
    }
    // Printing through "%s" keeps percent signs in the caption literal, and the size limit cuts
    // and terminates it in one step.
    snprintf(region->caption, sizeof(region->caption), "%s", caption ? caption : "");
    region->mask_value = mask_value;
    region->hotkey_char = hotkey_char;
    region->click_sound_index = click_sound_index;
}

namespace {

// Handles the sound alone; the caller records the choice. A negative index is silent, which is
// what read_menu_tbl stores when click sounds are off.
void choose(const snazzy_region &region)
{
    if (region.click_sound_index >= 0) {
        gamesnd_play_interface_sound(region.click_sound_index);
    }
}

// Whether the key types the region's character, with or without Shift.
bool key_matches(int key, int hotkey_char)
{
    // The low byte drops the modifier bits, so Shift held with the key does not hide a match.
    const int code = key & 0xff;
    if (hotkey_char == 0 || code >= 128) {
        return false;
    }
    // Both forms are tried because the table may name either: a hotkey 'G' matches the G key
    // through the shifted form, 'g' through the plain one.
    return key_to_ascii(code) == hotkey_char || key_to_ascii(code | KEY_SHIFTED_BIT) == hotkey_char;
}

const char *const MENU_TBL_SEPARATORS = " ,\t\r\n";

// A null buffer or a size of 0 is skipped; otherwise at most size - 1 characters are kept.
void copy_name(char *out, int size, const char *token)
{
    if (out && size > 0) {
        snprintf(out, (size_t)size, "%s", token);
    }
}

}  // namespace

// The click is tested first and the key second, so in a frame with both the key's region replaces
// the clicked one, and Escape replaces either. The region under the pointer is reported only when
// neither decided.
int snazzy_menu_do(const ubyte *mask_data, int mask_w, int mask_h, int num_regions, const snazzy_region *regions,
                   int *action, int poll_key, int *key)
{
    if (gr_screen.gf_reset_clip) {
        gr_screen.gf_reset_clip();
    }

    int x = 0, y = 0;
    mouse_get_pos_base_res(&x, &y);
    int under = 0;
    if (mask_data && x >= 0 && y >= 0 && x < mask_w && y < mask_h) {
        // Pixels lie row after row: with mask_w 640, the point (10, 2) reads byte 10 + 640 * 2 =
        // 1290.
        under = mask_data[x + mask_w * y];
    }

    int act = SNAZZY_ACTION_NONE;
    int k = 0;
    if (poll_key) {
        k = game_poll_key();
        if (key) {
            *key = k;
        }
    }
    if (!regions) {
        num_regions = 0;
    }

    int chosen = -1;
    bool decided = false;
    const int left_down = mouse_down(MOUSE_LEFT_BUTTON) ? 1 : 0;

    if (!left_down && Snazzy_left_was_down && num_regions > 0) {
        for (int i = 0; i < num_regions; i++) {
            if (regions[i].mask_value == under) {
                choose(regions[i]);
                chosen = regions[i].mask_value;
                decided = true;
            }
        }
    }

    if (k == KEY_ESC) {
        chosen = SNAZZY_ESCAPE;
        decided = true;
    } else if (k > 0) {
        // The loop runs to the end, so when two regions share a hotkey both sounds are requested
        // and the later region is returned.
        for (int i = 0; i < num_regions; i++) {
            if (key_matches(k, regions[i].hotkey_char)) {
                choose(regions[i]);
                chosen = regions[i].mask_value;
                decided = true;
            }
        }
    }

    int highlighted = -1;
    for (int i = 0; i < num_regions; i++) {
        if (regions[i].mask_value == under) {
            highlighted = i;
            break;
        }
    }

    // The caption needs a mask value no larger than num_regions: with 7 regions, value 7 is
    // captioned and value 12 is not, though 12 is still reported as SNAZZY_ACTION_OVER.
    if (highlighted >= 0 && regions[highlighted].mask_value <= num_regions) {
        gr_set_font(0);
        gr_set_color(105, 105, 105);
        gr_printf(0x8000, SNAZZY_CAPTION_Y, "%s", regions[highlighted].caption);
    }

    // Stored after the click test, which needs the previous call's state.
    Snazzy_left_was_down = left_down;

    int result = -1;
    if (decided) {
        result = chosen;
        act = SNAZZY_ACTION_CHOSEN;
    } else if (highlighted >= 0) {
        result = regions[highlighted].mask_value;
        act = SNAZZY_ACTION_OVER;
    }
    if (action) {
        *action = act;
    }
    return result;
}

void read_menu_tbl(const char *menu_name, char *bkg_filename, int bkg_size, char *mask_filename, int mask_size,
                   snazzy_region *regions, int *num_regions, int max_regions, int with_click_sounds)
{
    if (num_regions) {
        *num_regions = 0;
    }
    cfile *fp = cf_open("menu.tbl", "rt", CFILE_NORMAL, CF_TYPE_ANY);
    if (!fp) {
        Error("menu.tbl could not be opened\n");
    }
    lcl_externalization_open();

    char line[MENU_TBL_LINE_MAX + 1];
    bool in_section = false;
    int count = 0;
    while (cf_gets(line, sizeof(line), fp)) {
        char *comment = strchr(line, ';');
        if (comment) {
            *comment = 0;
        }

        char *bracket = strchr(line, '[');
        if (bracket) {
            // The next header ends the wanted section, so nothing after it is read.
            if (in_section) {
                break;
            }
            char *name = bracket + 1;
            char *close = strchr(name, ']');
            if (close) {
                *close = 0;
            } else {
                name[strcspn(name, "\r\n")] = 0;
            }
            if (menu_name && strcasecmp(name, menu_name) == 0) {
                in_section = true;
            }
            continue;
        }
        if (!in_section) {
            continue;
        }

        char *quote = strchr(line, '"');
        if (quote) {
            char *caption = quote + 1;
            char *end_quote = strchr(caption, '"');
            if (!end_quote) {
                break;
            }
            *end_quote = 0;
            char *rest = end_quote + 1;
            // strtok keeps its position between calls, so the value must be taken before the key.
            char *value_token = strtok(rest, MENU_TBL_SEPARATORS);
            char *key_token = value_token ? strtok(nullptr, MENU_TBL_SEPARATORS) : nullptr;
            if (!value_token || !key_token) {
                Warning("menu.tbl: region \"%s\" of [%s] lacks its mask value or key; skipped", caption,
                        menu_name ? menu_name : "");
                continue;
            }
            // Regions beyond the array are passed over without ending the loop, so background and
            // mask names further down are still read.
            if (count >= max_regions || !regions) {
                continue;
            }
            char localized[SNAZZY_CAPTION_MAX + 1];
            lcl_ext_localize(caption, localized, SNAZZY_CAPTION_MAX, nullptr);
            snazzy_menu_add_region(&regions[count], localized, atoi(value_token), (unsigned char)key_token[0],
                                   with_click_sounds ? 0 : -1);
            count++;
            continue;
        }

        // A line without a quote holds the background name and optionally the mask name; a later
        // such line replaces the earlier names.
        char *first = strtok(line, MENU_TBL_SEPARATORS);
        if (!first) {
            continue;
        }
        copy_name(bkg_filename, bkg_size, first);
        char *second = strtok(nullptr, MENU_TBL_SEPARATORS);
        if (second) {
            copy_name(mask_filename, mask_size, second);
        }
    }

    lcl_externalization_close();
    cf_close(fp);
    if (num_regions) {
        *num_regions = count;
    }
}
