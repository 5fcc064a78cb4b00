// The lab's ship and weapon variables windows: rows of a label and an
// editable field bound to a field of the chosen class record, under section
// headings. An edit within the row's bounds goes straight into the loaded
// record on Enter; nothing is written to a table.

#include "lab/lab_internal.h"

#include "graphics/2d.h"
#include "hud/hudshield.h"
#include "ship/armor.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"

#include <climits>
#include <string>

enum {
    LAB_ROW_HEADING,
    LAB_ROW_INT,
    LAB_ROW_FLOAT,
    LAB_ROW_UBYTE,
    LAB_ROW_SHORT,
};

// One row of a variables window: a section heading, or a label with a field
// bound to the record's variable of the given kind. The bounds are min and
// count() - 1, or the kind's largest value without count; float rows take
// the float bounds.
struct lab_variable_row {
    int kind;
    const char *label;
    void *(*field)(void *record);
    int min;
    int (*count)();
};

// Float fields take anything a 32-bit integer holds.
static const float LAB_FLOAT_MAX = 2147483648.0f;
static const float LAB_FLOAT_MIN = -2147483648.0f;

// Column and sizes of the rows.
static const int LAB_LABEL_X = 0;
static const int LAB_LABEL_W = 150;
static const int LAB_FIELD_X = 160;
static const int LAB_FIELD_W = 100;
static const int LAB_FIELD_H = 12;
static const int LAB_HEADING_X = 80;
static const int LAB_HEADING_W = 100;
// Gaps below a row and above a heading.
static const int LAB_ROW_GAP = 5;
static const int LAB_HEADING_GAP = 15;
// The windows' place: this far left of the right edge, this far down.
static const int LAB_VARIABLES_RIGHT = 285;
static const int LAB_VARIABLES_Y = 200;

static int lab_species_count()
{
    return (int)Species.size();
}
static int lab_ship_type_count()
{
    return (int)Ship_types.size();
}
static int lab_shield_icon_count()
{
    return hud_shield_icon_count();
}
static int lab_weapon_subtype_count()
{
    return Num_weapon_subtypes;
}
// Damage type -1 is "none".
static int lab_damage_type_count()
{
    return (int)Damage_types.size();
}

#define LAB_SHIP(member) [](void *record) -> void * { return &static_cast<ship_class_info *>(record)->member; }
#define LAB_WEAPON(member) [](void *record) -> void * { return &static_cast<weapon_class_info *>(record)->member; }
#define LAB_HEADING(text) {LAB_ROW_HEADING, text, nullptr, 0, nullptr}

// Counts the game stores must not go below 0: a negative one would be
// taken as a number of things to make.
static const lab_variable_row Lab_ship_rows[] = {
    {LAB_ROW_INT, "Species", LAB_SHIP(species), 0, lab_species_count},
    {LAB_ROW_INT, "Type", LAB_SHIP(ship_type), 0, lab_ship_type_count},
    LAB_HEADING("Physics"),
    {LAB_ROW_FLOAT, "Density", LAB_SHIP(density), 0, nullptr},
    {LAB_ROW_FLOAT, "Damp", LAB_SHIP(damp), 0, nullptr},
    {LAB_ROW_FLOAT, "Rotdamp", LAB_SHIP(rotdamp), 0, nullptr},
    {LAB_ROW_FLOAT, "Max vel (x)", LAB_SHIP(max_velocity.x), 0, nullptr},
    {LAB_ROW_FLOAT, "Max vel (y)", LAB_SHIP(max_velocity.y), 0, nullptr},
    {LAB_ROW_FLOAT, "Max vel (z)", LAB_SHIP(max_velocity.z), 0, nullptr},
    {LAB_ROW_FLOAT, "Warp in speed", LAB_SHIP(warpin_speed), 0, nullptr},
    {LAB_ROW_FLOAT, "Warp out speed", LAB_SHIP(warpout_speed), 0, nullptr},
    LAB_HEADING("Stats"),
    {LAB_ROW_FLOAT, "Shields", LAB_SHIP(max_shield_strength), 0, nullptr},
    {LAB_ROW_FLOAT, "Hull", LAB_SHIP(max_hull_strength), 0, nullptr},
    {LAB_ROW_FLOAT, "Subsys repair rate", LAB_SHIP(subsystem_repair_rate), 0, nullptr},
    {LAB_ROW_FLOAT, "Hull repair rate", LAB_SHIP(hull_repair_rate), 0, nullptr},
    {LAB_ROW_INT, "Countermeasures", LAB_SHIP(countermeasure_count), 0, nullptr},
    {LAB_ROW_UBYTE, "HUD Icon", LAB_SHIP(shield_icon), 0, lab_shield_icon_count},
    LAB_HEADING("Power"),
    {LAB_ROW_FLOAT, "Power output", LAB_SHIP(power_output), 0, nullptr},
    {LAB_ROW_FLOAT, "Max oclk speed", LAB_SHIP(max_overclock_speed), 0, nullptr},
    {LAB_ROW_FLOAT, "Max weapon reserve", LAB_SHIP(max_weapon_energy), 0, nullptr},
    LAB_HEADING("Afterburner"),
    {LAB_ROW_FLOAT, "Fuel", LAB_SHIP(afterburner_fuel), 0, nullptr},
    {LAB_ROW_FLOAT, "Burn rate", LAB_SHIP(afterburner_burn_rate), 0, nullptr},
    {LAB_ROW_FLOAT, "Recharge rate", LAB_SHIP(afterburner_recover_rate), 0, nullptr},
    LAB_HEADING("Explosion"),
    {LAB_ROW_FLOAT, "Inner radius", LAB_SHIP(shockwave.inner_radius), 0, nullptr},
    {LAB_ROW_FLOAT, "Outer radius", LAB_SHIP(shockwave.outer_radius), 0, nullptr},
    {LAB_ROW_FLOAT, "Damage", LAB_SHIP(shockwave.damage), 0, nullptr},
    {LAB_ROW_FLOAT, "Blast", LAB_SHIP(shockwave.blast), 0, nullptr},
    {LAB_ROW_INT, "Propagates", LAB_SHIP(explosion_propagates), 0, nullptr},
    {LAB_ROW_FLOAT, "Shockwave speed", LAB_SHIP(shockwave.speed), 0, nullptr},
    {LAB_ROW_INT, "Shockwave count", LAB_SHIP(shockwave_count), 0, nullptr},
    LAB_HEADING("Techroom"),
    {LAB_ROW_FLOAT, "Closeup zoom", LAB_SHIP(closeup_zoom), 0, nullptr},
    {LAB_ROW_FLOAT, "Closeup pos (x)", LAB_SHIP(closeup_position.x), 0, nullptr},
    {LAB_ROW_FLOAT, "Closeup pos (y)", LAB_SHIP(closeup_position.y), 0, nullptr},
    {LAB_ROW_FLOAT, "Closeup pos (z)", LAB_SHIP(closeup_position.z), 0, nullptr},
};

// The damage type indexes the damage type table: -1 (none) up to its last
// entry. The swarm count, like the ship's counts, starts at 0.
static const lab_variable_row Lab_weapon_rows[] = {
    {LAB_ROW_INT, "Subtype", LAB_WEAPON(subtype), 0, lab_weapon_subtype_count},
    LAB_HEADING("Physics"),
    {LAB_ROW_FLOAT, "Mass", LAB_WEAPON(mass), 0, nullptr},
    {LAB_ROW_FLOAT, "Max speed", LAB_WEAPON(max_speed), 0, nullptr},
    {LAB_ROW_FLOAT, "Lifetime", LAB_WEAPON(lifetime), 0, nullptr},
    {LAB_ROW_FLOAT, "Range", LAB_WEAPON(weapon_range), 0, nullptr},
    {LAB_ROW_FLOAT, "Min Range", LAB_WEAPON(min_range), 0, nullptr},
    LAB_HEADING("Damage"),
    {LAB_ROW_FLOAT, "Fire wait", LAB_WEAPON(fire_wait), 0, nullptr},
    {LAB_ROW_FLOAT, "Damage", LAB_WEAPON(damage), 0, nullptr},
    {LAB_ROW_FLOAT, "Armor factor", LAB_WEAPON(armor_factor), 0, nullptr},
    {LAB_ROW_FLOAT, "Shield factor", LAB_WEAPON(shield_factor), 0, nullptr},
    {LAB_ROW_FLOAT, "Subsys factor", LAB_WEAPON(subsystem_factor), 0, nullptr},
    LAB_HEADING("Armor"),
    {LAB_ROW_INT, "Damage type", LAB_WEAPON(damage_type), -1, lab_damage_type_count},
    LAB_HEADING("Shockwave"),
    {LAB_ROW_FLOAT, "Speed", LAB_WEAPON(shockwave.speed), 0, nullptr},
    LAB_HEADING("Missiles"),
    {LAB_ROW_FLOAT, "Turn time", LAB_WEAPON(turn_time), 0, nullptr},
    {LAB_ROW_FLOAT, "FOV", LAB_WEAPON(fov), 0, nullptr},
    {LAB_ROW_FLOAT, "Min locktime", LAB_WEAPON(min_lock_time), 0, nullptr},
    {LAB_ROW_INT, "Pixels/sec", LAB_WEAPON(lock_pixels_per_sec), INT_MIN, nullptr},
    {LAB_ROW_INT, "Catchup pixels/sec", LAB_WEAPON(catchup_pixels_per_sec), INT_MIN, nullptr},
    {LAB_ROW_INT, "Catchup pixel pen.", LAB_WEAPON(catchup_penalty), INT_MIN, nullptr},
    {LAB_ROW_SHORT, "Swarm count", LAB_WEAPON(swarm_count), 0, nullptr},
    {LAB_ROW_INT, "Swarm wait", LAB_WEAPON(swarm_wait), INT_MIN, nullptr},
};

static const int LAB_SHIP_ROWS = (int)(sizeof(Lab_ship_rows) / sizeof(Lab_ship_rows[0]));
static const int LAB_WEAPON_ROWS = (int)(sizeof(Lab_weapon_rows) / sizeof(Lab_weapon_rows[0]));

static int lab_height(const GUIObject *object)
{
    return object->rect.y2 - object->rect.y1;
}

// Adds the name field and the rows to the window, top to bottom, and keeps
// the value fields in fields (the name field first). y counts from the top
// of the window's client area.
static void lab_add_variable_rows(Window *window, const char *name_field, const lab_variable_row *rows, int count,
                                  Text **fields, int field_room)
{
    Text *name = static_cast<Text *>(
        window->add_child(new Text(name_field, "<None>", LAB_FIELD_X, 0, LAB_FIELD_W, LAB_FIELD_H, 0)));
    fields[0] = name;
    int bottom = lab_height(name);
    int next = 1;
    for (int i = 0; i < count; i++) {
        const lab_variable_row &row = rows[i];
        if (row.kind == LAB_ROW_HEADING) {
            const int y = bottom + LAB_HEADING_GAP;
            GUIObject *heading =
                window->add_child(new Text(row.label, row.label, LAB_HEADING_X, y, LAB_HEADING_W, -1, 0));
            bottom = y + lab_height(heading);
            continue;
        }
        if (next >= field_room) {
            break;
        }
        const int y = bottom + LAB_ROW_GAP;
        window->add_child(new Text(row.label, row.label, LAB_LABEL_X, y, LAB_LABEL_W, -1, 0));
        const std::string field_name = std::string(row.label) + "Editbox";
        Text *field = static_cast<Text *>(window->add_child(
            new Text(field_name.c_str(), "", LAB_FIELD_X, y, LAB_FIELD_W, LAB_FIELD_H, GUI_STYLE_VARIANT)));
        fields[next++] = field;
        bottom = y + lab_height(field);
    }
}

// Shows the record's values in the fields and binds each field to its
// variable with the row's bounds, counted now.
static void lab_bind_variable_rows(void *record, const char *record_name, const lab_variable_row *rows, int count,
                                   Text **fields, int field_room)
{
    fields[0]->set_text(record_name);
    int next = 1;
    for (int i = 0; i < count && next < field_room; i++) {
        const lab_variable_row &row = rows[i];
        if (row.kind == LAB_ROW_HEADING) {
            continue;
        }
        Text *field = fields[next++];
        void *target = row.field(record);
        switch (row.kind) {
        case LAB_ROW_INT: {
            const int max = row.count ? row.count() - 1 : INT_MAX;
            field->set_text(*static_cast<int *>(target));
            field->set_save_location(static_cast<int *>(target), GUI_TEXT_STORE_ON_ENTER, max, row.min);
            break;
        }
        case LAB_ROW_UBYTE: {
            const int max = row.count ? row.count() - 1 : 255;
            field->set_text((int)*static_cast<ubyte *>(target));
            field->set_save_location(static_cast<ubyte *>(target), GUI_TEXT_STORE_ON_ENTER, max, row.min);
            break;
        }
        case LAB_ROW_SHORT: {
            const int max = row.count ? row.count() - 1 : SHRT_MAX;
            field->set_text((int)*static_cast<short *>(target));
            field->set_save_location(static_cast<short *>(target), GUI_TEXT_STORE_ON_ENTER, max, row.min);
            break;
        }
        default:
            field->set_text(*static_cast<float *>(target));
            field->set_save_location(static_cast<float *>(target), GUI_TEXT_STORE_ON_ENTER, LAB_FLOAT_MAX,
                                     LAB_FLOAT_MIN);
            break;
        }
    }
}

// One of the two variables windows: where its pointer and fields are kept
// and what it holds.
struct lab_variables_form {
    const char *window_name;
    const char *name_field;
    Window **window;
    gui_close_fn on_close;
    const lab_variable_row *rows;
    int row_count;
    Text **fields;
    int field_room;
};

static void lab_ship_variables_closed(GUIObject *)
{
    Lab_ship_variables_window = nullptr;
}

static void lab_weapon_variables_closed(GUIObject *)
{
    Lab_weapon_variables_window = nullptr;
}

static const lab_variables_form Lab_ship_form = {
    "Ship variables", "Ship name", &Lab_ship_variables_window, lab_ship_variables_closed,
    Lab_ship_rows, LAB_SHIP_ROWS, Lab_ship_variable_fields, LAB_SHIP_VARIABLE_FIELDS};
static const lab_variables_form Lab_weapon_form = {
    "Weapon variables", "Weapon name", &Lab_weapon_variables_window, lab_weapon_variables_closed,
    Lab_weapon_rows, LAB_WEAPON_ROWS, Lab_weapon_variable_fields, LAB_WEAPON_VARIABLE_FIELDS};

// Shows a record in the open window and binds its fields; nothing when the
// window is not open or there is no record.
static void lab_fill_variables(const lab_variables_form &form, void *record, const char *record_name)
{
    if (!*form.window || !record) {
        return;
    }
    lab_bind_variable_rows(record, record_name, form.rows, form.row_count, form.fields, form.field_room);
}

// Opens the window at its place with its rows unless it is open, filled
// with the record when there is one.
static void lab_open_variables(const lab_variables_form &form, void *record, const char *record_name)
{
    if (*form.window || !Lab_screen) {
        return;
    }
    Window *window = static_cast<Window *>(Lab_screen->add(
        new Window(form.window_name, gr_screen.max_w - LAB_VARIABLES_RIGHT, LAB_VARIABLES_Y, -1, -1, 0)));
    if (!window) {
        return;
    }
    window->on_close = form.on_close;
    *form.window = window;
    lab_add_variable_rows(window, form.name_field, form.rows, form.row_count, form.fields, form.field_room);
    lab_fill_variables(form, record, record_name);
}

void lab_open_ship_variables(Button *)
{
    ship_class_info *sip = Lab_ship_class != -1 ? &Ship_classes[Lab_ship_class] : nullptr;
    lab_open_variables(Lab_ship_form, sip, sip ? sip->name : nullptr);
}

void lab_fill_ship_variables(ship_class_info *sip)
{
    lab_fill_variables(Lab_ship_form, sip, sip ? sip->name : nullptr);
}

void lab_open_weapon_variables(Button *)
{
    weapon_class_info *wip = Lab_weapon_class != -1 ? &Weapon_classes[Lab_weapon_class] : nullptr;
    lab_open_variables(Lab_weapon_form, wip, wip ? wip->name : nullptr);
}

void lab_fill_weapon_variables(weapon_class_info *wip)
{
    lab_fill_variables(Lab_weapon_form, wip, wip ? wip->name : nullptr);
}
