// The ship module's debug-console commands: drawing aids, tuning values and
// the player's shields, hull and subsystems for testing. Each command is
// registered once, from this file's static set-up.

#include "ship/ship.h"

#include "debugconsole/console.h"
#include "ship/ship_internal.h"

#include <strings.h>

// Holds the variables behind the ship's debug commands and the commands that change them. The
// switches hand their variable to console_standard_bool, the number commands share
// ship_console_number, and the last three act on the local player's ship. One command body serves
// several phases, told apart by console_process, console_help and console_status. The longer
// bodies test these flags in turn, and an earlier branch can set or clear a later flag to steer
// the rest of the same call.
int ship_show_velocity_dot = 0;
int Ship_shadows = 0;
int Show_shield_hits = 0;
static int Show_tnorms = 0;
int Show_paths = 0;
static int Show_fpaths = 0;
// As a fraction of 100 per second, 1/120 takes a lethality of 100 down to 0 in 120 seconds.
float Ship_lethality_decay = 1.0f / 120.0f;
float Ship_t_rad = 0.5f;
float Ship_t_len = 10.0f;
float Ship_t_vel = 0.2f;
float Ship_t_min = 150.0f;
float Ship_t_max = 300.0f;
float Ship_artillery_tuning = 10.0f;

// ------------------------------------------------------------ switches

CONSOLE_COMMAND(show_velocity_dot, "Toggles ship_show_velocity_dot")
{
    console_standard_bool("show_velocity_dot", "ship_show_velocity_dot", &ship_show_velocity_dot);
}

CONSOLE_COMMAND(ship_shadows, "Toggles Ship_shadows")
{
    console_standard_bool("ship_shadows", "Ship_shadows", &Ship_shadows);
}

CONSOLE_COMMAND(show_shield_hits, "Toggles Show_shield_hits")
{
    console_standard_bool("show_shield_hits", "Show_shield_hits", &Show_shield_hits);
}

CONSOLE_COMMAND(show_tnorms, "Toggles Show_tnorms")
{
    console_standard_bool("show_tnorms", "Show_tnorms", &Show_tnorms);
}

CONSOLE_COMMAND(show_paths, "Toggles Show_paths")
{
    console_standard_bool("show_paths", "Show_paths", &Show_paths);
}

CONSOLE_COMMAND(show_fpaths, "Toggles Show_fpaths")
{
    console_standard_bool("show_fpaths", "Show_fpaths", &Show_fpaths);
}

// ------------------------------------------------------------- numbers

// Run phase of a number command: the float typed goes into the variable.
static void ship_console_number(float *value)
{
    // Outside the run phase no argument is read and the variable keeps its value. The number is
    // stored as typed, negative values included.
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT);
        *value = console_arg_float;
    }
}

CONSOLE_COMMAND(lethality_decay, "time in sec to return from 100 to 0")
{
    ship_console_number(&Ship_lethality_decay);
}

CONSOLE_COMMAND(t_rad, "")
{
    ship_console_number(&Ship_t_rad);
}

CONSOLE_COMMAND(t_len, "")
{
    ship_console_number(&Ship_t_len);
}

CONSOLE_COMMAND(t_vel, "")
{
    ship_console_number(&Ship_t_vel);
}

CONSOLE_COMMAND(t_min, "")
{
    ship_console_number(&Ship_t_min);
}

CONSOLE_COMMAND(t_max, "")
{
    ship_console_number(&Ship_t_max);
}

CONSOLE_COMMAND(art, "")
{
    ship_console_number(&Ship_artillery_tuning);
}

// -------------------------------------------------- the player's ship

static float clamp_unit(float value)
{
    // Examples: -0.5 becomes 0, 1.7 becomes 1 and 0.4 stays as it is.
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

CONSOLE_COMMAND(set_shield, "Change player ship shield strength")
{
    if (console_process) {
        // Accepting no argument lets the bare command through without a change; the type test
        // below tells whether a number was typed.
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_NONE);
        if ((console_arg_type & CONSOLE_ARG_FLOAT) && player_obj && Player_ship) {
            const float fraction = clamp_unit(console_arg_float);
            // The fraction is of the ship's own maximum, which a mission override can set apart
            // from the class's: 0.5 with a maximum of 300 gives 150.
            obj_set_shield_strength(player_obj, fraction * Player_ship->ship_max_shield_strength);
            console_printf("Shields set to %.2f\n", obj_get_shield_strength(player_obj));
        }
    }
    if (console_help) {
        console_printf("Usage: set_shield [num]\n");
        console_printf("[num] --  shield percentage 0.0 -> 1.0 of max\n");
        console_printf("with no parameters, displays shield strength\n");
        // Clearing the status flag keeps the current strength from being printed below the usage
        // text.
        console_status = 0;
    }
    if (console_status && player_obj) {
        console_printf("Shields are currently %.2f", obj_get_shield_strength(player_obj));
    }
}

CONSOLE_COMMAND(set_hull, "Change player ship hull strength")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_FLOAT | CONSOLE_ARG_NONE);
        if ((console_arg_type & CONSOLE_ARG_FLOAT) && player_obj && Player_ship) {
            const float fraction = clamp_unit(console_arg_float);
            // Both the player object and its ship record are needed here: the hull lies in the
            // object, its maximum in the ship. 0.25 with a maximum of 400 gives 100.
            player_obj->hull_strength = fraction * Player_ship->ship_max_hull_strength;
            console_printf("Hull set to %.2f\n", player_obj->hull_strength);
        }
    }
    if (console_help) {
        console_printf("Usage: set_hull [num]\n");
        console_printf("[num] --  hull percentage 0.0 -> 1.0 of max\n");
        console_printf("with no parameters, displays hull strength\n");
        console_status = 0;
    }
    if (console_status && player_obj) {
        console_printf("Hull is currently %.2f", player_obj->hull_strength);
    }
}

// The subsystem types "set_subsys" knows, by the word typed.
static const struct {
    const char *word;
    int type;
} Ship_console_subsys_types[] = {
    {"weapons", SUBSYSTEM_WEAPONS},       {"engine", SUBSYSTEM_ENGINE},
    {"sensors", SUBSYSTEM_SENSORS},       {"communication", SUBSYSTEM_COMMUNICATION},
    {"navigation", SUBSYSTEM_NAVIGATION}, {"radar", SUBSYSTEM_RADAR},
};

CONSOLE_COMMAND(set_subsys, "Set the strength of a particular subsystem on player ship")
{
    if (console_process) {
        console_get_arg(CONSOLE_ARG_WORD);
        int type = -1;
        for (const auto &entry : Ship_console_subsys_types) {
            // The whole word must match, in upper or lower case; without a match the type stays
            // -1.
            if (!strcasecmp(console_arg_text, entry.word)) {
                type = entry.type;
                break;
            }
        }
        if (type < 0) {
            // Raising the help flag here makes the usage text below appear in the same call.
            console_help = 1;
        } else {
            console_get_arg(CONSOLE_ARG_FLOAT);
            const float value = console_arg_float;
            // Unlike in set_shield and set_hull, a number out of range is refused, not clamped:
            // 1.5 prints the usage and changes nothing.
            if (value < 0.0f || value > 1.0f) {
                console_help = 1;
            } else if (Player_ship && Player_ship->subsys_info[type].num > 0) {
                // A ship without a subsystem of this type is left alone.
                ship_set_subsys_type_strength(Player_ship, type, value);
                if (type == SUBSYSTEM_ENGINE) {
                    // Engines set below 0.15 disable the ship, so 0.1 sets the flag and 0.5 clears
                    // it. A flag set for a strength above 0 lasts until ship_recalc_subsys_totals
                    // runs, which keeps it only when the engines' hits add up to 0.
                    if (value < 0.15f) {
                        Player_ship->flags |= SHIP_DISABLED;
                    } else {
                        Player_ship->flags &= ~SHIP_DISABLED;
                    }
                }
            }
        }
    }
    if (console_help) {
        console_printf("Usage: set_subsys type X\nWhere X is value between 0 and 1.0, and type can be:\n");
        // Printed from the table the parser searches, so a new entry appears in both.
        for (const auto &entry : Ship_console_subsys_types) {
            console_printf("%s\n", entry.word);
        }
        console_status = 0;
    }
}
