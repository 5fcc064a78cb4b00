// The registry of operator bodies and help rows, and the fixed list of
// operator families that fill it at start-up.
#include "sexp/sexp.h"
#include "sexp/sexp_families.h"

#include "cmdline/cmdline.h"
#include "globalincs/pstypes.h"
#include "sexp/sexp_internal.h"

sexp_help_text Sexp_help_texts[MAX_SEXP_HELP_TEXTS];
int Num_sexp_help_texts = 0;

// The operator reference that "-output_sexps" writes reads the tables as they
// stand when the command line is applied, before any start-up code runs.
static cmdline_sexp_tables sexp_reference_tables()
{
    cmdline_sexp_tables tables;
    tables.operators = Sexp_operators;
    tables.num_operators = Num_sexp_operators;
    tables.categories = Sexp_operator_menus;
    tables.num_categories = Num_sexp_operator_menus;
    tables.subcategories = Sexp_change_submenus;
    tables.num_subcategories = Num_sexp_change_submenus;
    tables.help_texts = Sexp_help_texts;
    // The count is copied, so help rows registered after this call are not included in it.
    tables.num_help_texts = Num_sexp_help_texts;
    tables.subcategory_of = sexp_operator_submenu;
    return tables;
}

// The comma expression makes the call during static initialisation; the function is handed over
// here, not called.
static const bool Sexp_reference_installed = (cmdline_set_sexp_tables_source(sexp_reference_tables), true);

// Indexed by row, not by operator value; null means the row has no body.
sexp_op_body Sexp_operator_bodies[SEXP_MAX_ROW_INDEX + 1];
unsigned Sexp_bodies_generation = 0;

// Each row's body as its family registered it, whatever stands in now.
static sexp_op_body Registered_bodies[SEXP_MAX_ROW_INDEX + 1];

void sexp_register_operator_bodies(const sexp_body_row *rows, int count)
{
    for (int i = 0; i < count; i++) {
        int row = sexp_operator_row_of_value(rows[i].value);
        if (row < 0) {
            Error("Operator body registered for unknown operator value 0x%x.", rows[i].value);
        }
        // Relies on static storage starting as null, so a non-null entry means a duplicate.
        if (Sexp_operator_bodies[row]) {
            Error("Operator '%s' has two bodies.", Sexp_operators[row].text);
        }
        Sexp_operator_bodies[row] = rows[i].body;
        Registered_bodies[row] = rows[i].body;
    }
    // Moves once per batch, however many rows it holds.
    Sexp_bodies_generation++;
}

// Returns the replaced body so that a second swap can put it back; null also comes back for an
// unknown value.
sexp_op_body sexp_swap_operator_body(int value, sexp_op_body body)
{
    const int row = sexp_operator_row_of_value(value);
    if (row < 0) {
        return nullptr;
    }
    const sexp_op_body old = Sexp_operator_bodies[row];
    Sexp_operator_bodies[row] = body;
    // Restoring a body moves the counter too: a formula compiled at 5 fails its check at 7, after
    // a swap and its undoing.
    Sexp_bodies_generation++;
    return old;
}

bool sexp_row_has_registered_body(int row)
{
    // Without the null test, a row with no body would match its equally null registered entry and
    // pass.
    return row >= 0 && row < Num_sexp_operators && Sexp_operator_bodies[row]
           && Sexp_operator_bodies[row] == Registered_bodies[row];
}

void sexp_register_help_texts(const sexp_help_text *rows, int count)
{
    for (int i = 0; i < count; i++) {
        if (Num_sexp_help_texts >= MAX_SEXP_HELP_TEXTS) {
            Error("Too many operator help texts (at most %d).", MAX_SEXP_HELP_TEXTS);
        }
        if (sexp_operator_row_of_value(rows[i].value) < 0) {
            Error("Help text registered for unknown operator value 0x%x.", rows[i].value);
        }
        Sexp_help_texts[Num_sexp_help_texts++] = rows[i];
    }
}

sexp_op_body sexp_operator_body(int op)
{
    // Numbers from 0 to SEXP_MAX_ROW_INDEX are taken as rows, anything else as an operator value
    // to look up.
    int row = (op >= 0 && op <= SEXP_MAX_ROW_INDEX) ? op : sexp_operator_row_of_value(op);
    if (row < 0 || row >= Num_sexp_operators) {
        return nullptr;
    }
    return Sexp_operator_bodies[row];
}

void sexp_register_families()
{
    static bool registered = false;
    if (registered) {
        return;
    }
    // Set before the families run, so a nested call returns at once.
    registered = true;
    sexp_core_register_help();
    sexp_family_object_refs_register();
    sexp_family_arrival_status_register();
    sexp_family_constants_register();
    sexp_family_log_queries_register();
    sexp_family_ship_queries_register();
    sexp_family_turret_actions_register();
    sexp_family_campaign_actions_register();
    sexp_family_hud_actions_register();
    sexp_family_training_register();
    sexp_family_nav_points_register();
    sexp_family_arithmetic_register();
    sexp_family_conditionals_register();
    sexp_family_previous_mission_register();
    sexp_family_delayed_status_register();
    sexp_family_ship_status_register();
    sexp_family_training_checks_register();
    sexp_family_ship_flags_register();
    sexp_family_cargo_orders_register();
    sexp_family_weapon_locks_register();
    sexp_family_object_effects_register();
    sexp_family_goal_event_ops_register();
    sexp_family_shields_ammo_register();
    sexp_family_hull_subsystems_register();
    sexp_family_weapon_changes_register();
    sexp_family_escort_support_register();
    sexp_family_creation_effects_register();
    sexp_family_backgrounds_register();
    sexp_family_message_list_register();
    sexp_family_camera_register();
}

namespace {
// Every table this registers is constant data, ready before any start-up
// code runs, so the order against other files' start-up code does not matter.
struct sexp_registration {
    sexp_registration() { sexp_register_families(); }
} Sexp_registration;
}
