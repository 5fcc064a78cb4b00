// Radar style selection and the "see_all" switch.

#include "radar/radarsetup.h"
#include "radar/radarsetup_internal.h"

#include "debugconsole/console.h"
#include "globalincs/pstypes.h"
#include "radar/radar.h"
#include "radar/radarorb.h"

#include <cstring>

// Holds the installed radar style and switches between the two by filling one shared table of
// function pointers and pointing at the matching settings record. Callers go through that table,
// so radar_setup has to run before any slot is used. The see_all flag is independent of the style.
radar_mode_functions Radar_mode_functions = {};
radar_settings Radar_settings_standard = {};
radar_settings Radar_settings_orb = {};
radar_settings *Current_radar_settings = nullptr;
int Radar_see_all = 0;

static bool Radar_settings_filled = false;

CONSOLE_COMMAND(see_all, "Toggles See_all")
{
    console_standard_bool("see_all", "See_all", &Radar_see_all);
}

// Both styles draw the same gauge at the same places.
static void radar_settings_fill(radar_settings *rs)
{
    // The initialiser is positional, so its rows must follow the field order of radar_settings.
    static const radar_settings values = {
        {{120, 100}, {192, 160}},
        {{322.0f, 422.0f}, {515.0f, 675.0f}},
        {{257, 369}, {411, 590}},
        {"radar1", "2_radar1"},
        {2, 4},
        {5, 8},
        {{{367, 461}, {364, 461}, {368, 461}}, {{595, 740}, {592, 740}, {596, 740}}},
    };
    *rs = values;
}

void radar_setup(int style)
{
    if (!Radar_settings_filled) {
        radar_settings_fill(&Radar_settings_standard);
        radar_settings_fill(&Radar_settings_orb);
        Radar_settings_filled = true;
    }
    switch (style) {
    case RADAR_STYLE_STANDARD:
        radar_fill_standard_functions(&Radar_mode_functions);
        Current_radar_settings = &Radar_settings_standard;
        break;
    case RADAR_STYLE_ORB:
        radar_fill_orb_functions(&Radar_mode_functions);
        Current_radar_settings = &Radar_settings_orb;
        break;
    default:
        Error("unknown radar mode specified");
    }
    // Runs last because the call itself goes through a slot that the switch has just filled, with
    // the settings pointer already in place.
    Radar_mode_functions.radar_style_init();
}
