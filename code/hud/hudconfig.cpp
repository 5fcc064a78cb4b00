// The HUD configuration record, its defaults, the gauge names and the
// colour files. The screen that edits it is in hudconfigscreen.cpp.

#include "hud/hudconfig.h"

#include "hud/hud.h"
#include "hud/hudtargetbox.h"
#include "cfile/cfile.h"
#include "gamesequence/gamesequence.h"
#include "localization/localize.h"
#include "observer/observer.h"
#include "parse/parselo.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

// The configuration names (English) with their XSTR ids, and the names by
// which the mission language's operators address the gauges.
static const char *const Hud_gauge_config_names[NUM_HUD_GAUGES] = {
    "lead indicator", "target orientation", "closest attacking hostile", "current target direction",
    "mission time", "reticle", "throttle", "radar", "target monitor", "center of reticle",
    "extra target info", "target shield", "player shield", "power management", "auto-target icon",
    "auto-speed-match icon", "weapons display", "monitoring view", "directives view", "threat gauge",
    "afterburner energy", "weapons energy", "weapon linking", "target hull/shield icon",
    "offscreen indicator", "comm video", "damage display", "message output", "locked missile direction",
    "countermeasures", "objective notify", "wingmen status", "offscreen range", "kills gauge",
    "attacking target count", "warning flash", "comm menu", "support gauge", "lag gauge",
};

static const int Hud_gauge_config_xstr[NUM_HUD_GAUGES] = {
    249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268,
    269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 1459, 1460, 1461, 1462,
};

const int Hud_color_presets[HUD_COLOR_PRESET_COUNT][3] = {{0, 255, 0}, {67, 123, 203}, {255, 197, 0}};

float Radar_ranges[RR_COUNT] = {2000.0f, 10000.0f, 10000000.0f};

const char *hud_config_gauge_name(int gauge)
{
    if (gauge < 0 || gauge >= NUM_HUD_GAUGES) {
        return "";
    }
    return XSTR(Hud_gauge_config_names[gauge], Hud_gauge_config_xstr[gauge]);
}

hud_settings Hud_settings = {0xFFFFFFFFu, 0x67u, 0u, 0u, 4, 7, 2, 0, 0, {}};
hud_settings Hud_settings_saved;

// Gauges 35 ("warning flash") and 36 ("comm menu") start hidden.
#define HUD_DEFAULT_SHOWN_LOW 0xFFFFFFFFu
#define HUD_DEFAULT_SHOWN_HIGH 0x67u
#define HUD_DEFAULT_ALPHA (16 * 8 + 16)

void hud_config_defaults()
{
    Hud_color_level = 8;
    Hud_color_red = 0;
    Hud_color_green = 255;
    Hud_color_blue = 0;
    hud_colors_init();
    for (int i = 0; i < NUM_HUD_GAUGES; i++) {
        gr_init_alphacolor(&Hud_settings.gauge_colors[i], Hud_color_red, Hud_color_green, Hud_color_blue,
                           HUD_DEFAULT_ALPHA, AC_TYPE_HALF);
    }
    Hud_settings.shown_mask_low = HUD_DEFAULT_SHOWN_LOW;
    Hud_settings.shown_mask_high = HUD_DEFAULT_SHOWN_HIGH;
    Hud_settings.popup_mask_low = 0;
    Hud_settings.popup_mask_high = 0;
    Hud_settings.spare_count = 4;
    Hud_settings.spare_flags = 7;
    Hud_settings.radar_range = 2;
    Hud_settings.observer_mode = 0;
    Hud_settings.color_preset = 0;
}

void hud_config_restore_saved()
{
    Hud_settings = Hud_settings_saved;
}

// The base colour and brightness kept on entering the configuration
// screen; valid only while it is open, since the pilot file or the options
// may change the base colour after the screen has closed.
static int Hud_saved_base[4];
static bool Hud_saved_base_valid = false;

void hud_config_keep_for_editing()
{
    Hud_settings_saved = Hud_settings;
    Hud_saved_base[0] = Hud_color_red;
    Hud_saved_base[1] = Hud_color_green;
    Hud_saved_base[2] = Hud_color_blue;
    Hud_saved_base[3] = Hud_color_level;
    Hud_saved_base_valid = true;
}

void hud_config_discard_edits()
{
    hud_config_restore_saved();
    if (!Hud_saved_base_valid) {
        return;
    }
    Hud_color_red = Hud_saved_base[0];
    Hud_color_green = Hud_saved_base[1];
    Hud_color_blue = Hud_saved_base[2];
    Hud_color_level = Hud_saved_base[3];
    hud_colors_rebuild_levels();
}

void hud_config_editing_done()
{
    Hud_saved_base_valid = false;
}

static int hud_config_mask_bit(uint low, uint high, int gauge)
{
    if (gauge < 0 || gauge >= NUM_HUD_GAUGES) {
        return 0;
    }
    return gauge < 32 ? (int)(low & (1u << gauge)) : (int)(high & (1u << (gauge - 32)));
}

int hud_config_gauge_shown(int gauge)
{
    return hud_config_mask_bit(Hud_settings.shown_mask_low, Hud_settings.shown_mask_high, gauge);
}

int hud_config_gauge_popup(int gauge)
{
    return hud_config_mask_bit(Hud_settings.popup_mask_low, Hud_settings.popup_mask_high, gauge);
}

// The next token is a whole number (an optional sign, then digits).
static bool hcf_number_next()
{
    ignore_white_space();
    const char *p = parse_ptr;
    if (*p == '+' || *p == '-') {
        p++;
    }
    return std::isdigit((unsigned char)*p) != 0;
}

void hud_config_color_file_read(const char *name)
{
    if (!name || !*name) {
        return;
    }
    char filename[CF_MAX_PATH_LENGTH];
    std::snprintf(filename, sizeof(filename), "%s%s", name, std::strchr(name, '.') ? "" : ".hcf");
    try {
        // The players folder first: the screen saves and lists its files
        // there, and a file saved since start-up is only found by a look at
        // that folder; then any folder (the colour files the game ships).
        if (cf_exists(filename, CF_TYPE_PLAYERS)) {
            read_file_text(filename, CF_TYPE_PLAYERS);
        } else {
            read_file_text(filename, CF_TYPE_ANY);
        }
        reset_parse();
        // An entry that cannot be read ends the file with a warning, never
        // the game: the gauges not yet read keep their colours.
        for (int i = 0; i < NUM_HUD_GAUGES; i++) {
            // The gauge's name only labels the entry (it may be in another language).
            char label[1024];
            if (!optional_string("+Gauge:")) {
                Warning("%s: no \"+Gauge:\" for entry %d; the later gauges keep their colours", filename, i + 1);
                return;
            }
            stuff_string_line(label, sizeof(label));
            if (!optional_string("+RGBA:")) {
                Warning("%s: no \"+RGBA:\" for entry %d; the later gauges keep their colours", filename, i + 1);
                return;
            }
            ubyte rgba[4];
            for (ubyte &c : rgba) {
                if (!hcf_number_next()) {
                    Warning("%s: entry %d has fewer than four colour values; the later gauges keep their colours",
                            filename, i + 1);
                    return;
                }
                stuff_ubyte(&c);
            }
            color *clr = &Hud_settings.gauge_colors[i];
            clr->red = rgba[0];
            clr->green = rgba[1];
            clr->blue = rgba[2];
            clr->alpha = rgba[3];
        }
    } catch (const parse_abort_exception &abort) {
        Warning("%s cannot be read (code %d); the gauges keep their colours", filename, abort.code);
    }
}

const char *hud_radar_range_name(int range)
{
    switch (range) {
    case 0: return XSTR("2000 M", 246);
    case 1: return XSTR("10,000 M", 247);
    case 2: return XSTR("infinity", 248);
    default: return nullptr;
    }
}

int hud_config_color_file_write(const char *name)
{
    if (!name || !*name || std::strpbrk(name, "/\\:")) {
        return 0;
    }
    char filename[CF_MAX_PATH_LENGTH];
    std::snprintf(filename, sizeof(filename), "%s%s", name, std::strchr(name, '.') ? "" : ".hcf");
    cfile *out = cf_open(filename, "wt", CFILE_NORMAL, CF_TYPE_PLAYERS);
    if (!out) {
        return 0;
    }
    for (int i = 0; i < NUM_HUD_GAUGES; i++) {
        const color *c = &Hud_settings.gauge_colors[i];
        char entry[256];
        const int len = std::snprintf(entry, sizeof(entry), "+Gauge: %s\n+RGBA: %d %d %d %d\n\n",
                                      hud_config_gauge_name(i), c->red, c->green, c->blue, c->alpha);
        if (cf_write(entry, 1, len, out) != len) {
            cf_close_discard(out);
            return 0;
        }
    }
    return cf_close(out) == 0 ? 1 : 0;
}

void hud_config_as_observer(const ship *shipp, const ai_info *aip)
{
    Hud_settings_saved = Hud_settings;
    Hud_offset_x = 0.0f;
    Hud_offset_y = 0.0f;
    observer_copy_records(shipp, aip);
    Hud_settings.observer_mode = 1;
    Hud_settings.shown_mask_low = HUD_OBSERVER_SHOWN_LOW;
    Hud_settings.shown_mask_high = HUD_OBSERVER_SHOWN_HIGH;
    Hud_settings.popup_mask_low = 0;
    Hud_settings.popup_mask_high = 0;
    target_monitor_init();
}

void hud_config_cancel_and_leave()
{
    hud_config_discard_edits();
    gameseq_post_event(GS_EVENT_PREVIOUS_STATE);
}
