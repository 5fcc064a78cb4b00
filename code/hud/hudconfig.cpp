// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hudconfig.h"

#include "hud/hud.h"
#include "cfile/cfile.h"
#include "parse/parselo.h"

#include <cstdio>

#include <cstring>

void hud_config_init()
{
    ENGINE_STUB();
}

void hud_config_do_frame(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void hud_config_close()
{
    ENGINE_STUB();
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

void hud_config_color_file_read(const char *name)
{
    if (!name || !*name) {
        return;
    }
    char filename[CF_MAX_PATH_LENGTH];
    std::snprintf(filename, sizeof(filename), "%s%s", name, std::strchr(name, '.') ? "" : ".hcf");
    try {
        read_file_text(filename, CF_TYPE_ANY);
        reset_parse();
        for (int i = 0; i < NUM_HUD_GAUGES; i++) {
            // The gauge's name only labels the entry (it may be in another language).
            char label[1024];
            required_string("+Gauge:");
            stuff_string_line(label, sizeof(label));
            required_string("+RGBA:");
            ubyte rgba[4];
            for (ubyte &c : rgba) {
                stuff_ubyte(&c);
            }
            color *clr = &Hud_settings.gauge_colors[i];
            clr->red = rgba[0];
            clr->green = rgba[1];
            clr->blue = rgba[2];
            clr->alpha = rgba[3];
        }
    } catch (const parse_abort_exception &) {
        // The gauges not yet read keep their colours.
    }
}

const char *hud_radar_range_name(int range)
{
    ENGINE_STUB();
    (void)range;
    return "";
}
