// The ship class handle: one class of "ships.tbl" with its names, texts,
// limits, species and type (all writable, changing the class for every ship
// and screen that shows it), whether the tech room shows it, and its model
// drawn into a screen rectangle as the tech room draws it.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"

#include <algorithm>

extern "C" {
#include <lua.h>
}

namespace {

// Gives Lua scripts access to the entries of Ship_classes. A script handle holds a class index
// rather than a pointer; the accessors start from -1, let lua_get_args fill it in and pass it
// through class_of_index, so a bad handle turns into null before a field is touched. One function
// serves both reading and assignment of a variable: setting() tells which it is, an acceptable
// value is stored, and the field is then read back as the result. Shared helpers take a pointer to
// member, which leaves the wrappers with nothing to do but name a field. The registration at the
// end needs the handle type to exist in Lua_object_types already.
const float SHIPCLASS_TWO_PI = 6.2831855f;
// The tech room's fixed downward look at the model, in radians.
const float SHIPCLASS_TECH_PITCH = -0.6f;

// The flag travels as the first upvalue of the running Lua closure, so this works only inside a
// function that was pushed with that upvalue, not from a plain C call.
bool setting(lua_State *L)
{
    return lua_toboolean(L, lua_upvalueindex(1)) != 0;
}

// Null for an index outside the loaded classes. The second upper bound keeps the result inside the
// array even if the count were larger than it, and -1, the value the callers start with, fails the
// first test.
ship_class_info *class_of_index(int index)
{
    return index >= 0 && index < Num_ship_classes && index < MAX_SHIP_CLASSES ? &Ship_classes[index] : nullptr;
}

// Describes the handle argument to lua_get_args. The size is that of an int, so the index itself
// is written to the caller's variable, which must outlive the call.
lua_object_data class_arg(int *index)
{
    return lua_object_data{Lua_type_shipclass, index, (int)sizeof(*index)};
}

// A 32-character name field; a given name is cut to 31 characters.
int class_name_field(lua_State *L, char (ship_class_info::*field)[NAME_LENGTH])
{
    int index = -1;
    const char *text = nullptr;
    lua_get_args(L, "o|s", class_arg(&index), &text);
    ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    char *name = sip->*field;
    // Without a new text the pointer is still null, and an assignment then leaves the name as it
    // was and merely reads it back.
    if (setting(L) && text) {
        engine_strlcpy(name, text, NAME_LENGTH);
    }
    return lua_set_args(L, "s", name);
}

int sc_name(lua_State *L)
{
    return class_name_field(L, &ship_class_info::name);
}

int sc_short_name(lua_State *L)
{
    return class_name_field(L, &ship_class_info::short_name);
}

// An owned text of the class: a given text replaces it by a copy of its own.
int class_text_field(lua_State *L, char *ship_class_info::*field)
{
    int index = -1;
    const char *text = nullptr;
    lua_get_args(L, "o|s", class_arg(&index), &text);
    ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    if (setting(L) && text) {
        // The copy is taken before the old text is freed, so the field is replaced in one step and
        // the source is still intact while it is read. The class owns the new block, and the next
        // assignment frees it through mem_free.
        char *copy = mem_strdup(text);
        mem_free(sip->*field);
        sip->*field = copy;
    }
    // A class without this text holds null, which reaches the script as an empty string.
    return lua_set_args(L, "s", sip->*field ? sip->*field : "");
}

int sc_type_string(lua_State *L)
{
    return class_text_field(L, &ship_class_info::type_text);
}

int sc_maneuverability_string(lua_State *L)
{
    return class_text_field(L, &ship_class_info::maneuverability_text);
}

int sc_armor_string(lua_State *L)
{
    return class_text_field(L, &ship_class_info::armor_text);
}

int sc_manufacturer_string(lua_State *L)
{
    return class_text_field(L, &ship_class_info::manufacturer_text);
}

int sc_description(lua_State *L)
{
    return class_text_field(L, &ship_class_info::description);
}

int sc_tech_description(lua_State *L)
{
    return class_text_field(L, &ship_class_info::tech_description);
}

// A float limit: a given value is stored when it is at least 0.
int class_float_field(lua_State *L, float ship_class_info::*field)
{
    int index = -1;
    float value = -1.0f;
    const int got = lua_get_args(L, "o|f", class_arg(&index), &value);
    ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    // A result of 3 is what this code takes as a sign that a value was passed. The starting -1
    // fails the range test as well, and so does a NaN, because comparing it with 0 is false. A
    // rejected value is no error: the script just gets the old limit back.
    if (setting(L) && got == 3 && value >= 0.0f) {
        sip->*field = value;
    }
    return lua_set_args(L, "f", (double)(sip->*field));
}

int sc_afterburner_fuel_max(lua_State *L)
{
    return class_float_field(L, &ship_class_info::afterburner_fuel);
}

int sc_hitpoints_max(lua_State *L)
{
    return class_float_field(L, &ship_class_info::max_hull_strength);
}

int sc_countermeasures_max(lua_State *L)
{
    int index = -1;
    int value = -1;
    const int got = lua_get_args(L, "o|i", class_arg(&index), &value);
    ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    // Zero is accepted, so a class can be left with no countermeasures; a negative count changes
    // nothing.
    if (setting(L) && got == 3 && value >= 0) {
        sip->countermeasure_count = value;
    }
    return lua_set_args(L, "i", sip->countermeasure_count);
}

// The species or ship type index of the class, set from a handle of that
// type whose index lies within count.
int class_index_field(lua_State *L, int ship_class_info::*field, int value_type, int count)
{
    int index = -1;
    int value = -1;
    const int got =
        lua_get_args(L, "o|o", class_arg(&index), lua_object_data{value_type, &value, (int)sizeof(value)});
    ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    // The handle passed in may itself carry an invalid index, so the range is checked before it is
    // stored. With 3 species, 0 to 2 are taken, while -1 and 3 leave the class as it is.
    if (setting(L) && got == 3 && value >= 0 && value < count) {
        sip->*field = value;
    }
    const int stored = sip->*field;
    return lua_set_args(L, "o", lua_object_data{value_type, &stored, (int)sizeof(stored)});
}

// The size is read at each call, so the limit follows the species table as it stands then.
int sc_species(lua_State *L)
{
    return class_index_field(L, &ship_class_info::species, Lua_type_species, (int)Species.size());
}

int sc_type(lua_State *L)
{
    return class_index_field(L, &ship_class_info::ship_type, Lua_type_shiptype, (int)Ship_types.size());
}

int sc_is_in_techroom(lua_State *L)
{
    int index = -1;
    lua_get_args(L, "o", class_arg(&index));
    const ship_class_info *sip = class_of_index(index);
    if (!sip) {
        return 0;
    }
    // A multiplayer pilot sees a class that has either flag: without the multiplayer one the test
    // falls through to the ordinary flag below. For other pilots, or with no Player at all, only
    // the ordinary flag counts.
    if (Player && player_is_multi_pilot(Player) && (sip->flags & SCF_IN_TECH_DATABASE_MULTI)) {
        return lua_set_args(L, "b", true);
    }
    return lua_set_args(L, "b", (sip->flags & SCF_IN_TECH_DATABASE) != 0);
}

// Holds a percentage within 0 to 100: 130 becomes 100 and -5 becomes 0. The argument order matters
// for a NaN, since std::max then returns its first argument and the result is 0.
float clamp_percent(float value)
{
    return std::min(100.0f, std::max(0.0f, value));
}

// Loads the model if need be, sets up a clipped 3D frame of its own, draws the model once and
// takes the setup down again. The failure returns all come before the first graphics call, so they
// have no state to restore. A failure yields false here, not an empty result as in the variables.
int sc_render_tech_model(lua_State *L)
{
    int index = -1;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float rotation = 40.0f, pitch = 0.0f, bank = 0.0f, zoom = 1.3f;
    lua_get_args(L, "oiiii|ffff", class_arg(&index), &x1, &y1, &x2, &y2, &rotation, &pitch, &bank, &zoom);
    ship_class_info *sip = class_of_index(index);
    // Equal corners pass this test and give a width or height of 0; only reversed corners are
    // refused.
    if (!sip || x2 < x1 || y2 < y1) {
        return lua_set_args(L, "b", false);
    }
    rotation = clamp_percent(rotation);
    pitch = clamp_percent(pitch);
    bank = clamp_percent(bank);

    // The result is stored in the class itself, so a failed load also leaves a negative model_num
    // there.
    sip->model_num = model_load(sip->model_file, sip->subsystem_count, sip->subsystems, 0, 0);
    if (sip->model_num < 0) {
        return lua_set_args(L, "b", false);
    }

    matrix orient;
    const angles tilt = {SHIPCLASS_TECH_PITCH, 0.0f, 0.0f};
    matrix_from_angles(&orient, &tilt);
    // Percentages become parts of a full turn. The default rotation of 40 gives 40 * 0.01 *
    // 6.2831855, about 2.513 radians or 144 degrees. The turn is applied to the matrix that
    // already holds the fixed tilt, and swapping the two steps would give another orientation.
    const angles turn = {pitch * 0.01f * SHIPCLASS_TWO_PI, bank * 0.01f * SHIPCLASS_TWO_PI,
                         rotation * 0.01f * SHIPCLASS_TWO_PI};
    matrix_rotate_by_angles(&orient, &turn);

    // The clip call wants a size, not a second corner: x from 10 to 210 becomes a width of 200.
    gr_screen.gf_set_clip(x1, y1, x2 - x1, y2 - y1, false);
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&sip->closeup_position, &vmd_identity_matrix, sip->closeup_zoom * zoom);
    // The projection and view set here are ended under the same condition after the draw. The two
    // blocks must stay paired, and the ending runs in reverse order: view, projection, frame,
    // clip.
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, gr_view_near, gr_view_far);
        gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
    }

    // Existing lights are dropped so that the scene's lighting does not reach the preview. The one
    // white light must be added before light_rotate_all, which works on the lights present at that
    // moment.
    light_reset();
    const vec3d light_dir = {0.0f, 1.0f, 0.0f};
    light_add_directional(&light_dir, 0.65f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    light_rotate_all();

    model_reset_instance(sip->model_num);
    // Goes with MRF_LOCK_DETAIL in the render call below, which makes the draw use this fixed
    // level.
    model_set_locked_detail_level(0);
    model_render(sip->model_num, &orient, &vmd_zero_vector, MRF_LOCK_DETAIL | MRF_AUTO_CENTRE | MRF_NO_NEBULA_FOG,
                 -1, -1, nullptr);

    if (!Cmdline_nohtl) {
        gr_screen.gf_end_view();
        gr_screen.gf_end_projection();
    }
    r3d_end_frame(__FILE__, __LINE__);
    gr_screen.gf_reset_clip();
    return lua_set_args(L, "b", true);
}

}  // namespace

void lua_register_shipclass_members()
{
    const lua_func_hh functions[] = {
        {"IsInTechroom", sc_is_in_techroom, nullptr, "Whether ship has been revealed in the techroom",
         "Gets whether or not the ship class is available in the techroom"},
        {"renderTechModel", sc_render_tech_model, "X1, Y1, X2, Y2, [Rotation %, Pitch %, Bank %, Zoom multiplier]",
         "Whether ship was rendered", "Draws ship model as if in techroom"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_shipclass, f);
    }
    const lua_var_hh variables[] = {
        {"Name", 0, sc_name, "String", "Ship class name"},
        {"ShortName", 0, sc_short_name, "String", "Ship class short name"},
        {"TypeString", 0, sc_type_string, "String", "Ship class type string"},
        {"ManeuverabilityString", 0, sc_maneuverability_string, "String", "Ship class maneuverability string"},
        {"ArmorString", 0, sc_armor_string, "String", "Ship class armor string"},
        {"ManufacturerString", 0, sc_manufacturer_string, "String", "Ship class manufacturer"},
        {"Description", 0, sc_description, "String", "Ship class description"},
        {"TechDescription", 0, sc_tech_description, "String", "Ship class tech description"},
        {"AfterburnerFuelMax", 0, sc_afterburner_fuel_max, "Number", "Afterburner fuel capacity"},
        {"CountermeasuresMax", 0, sc_countermeasures_max, "Number", "Ship class countermeasure max"},
        {"HitpointsMax", 0, sc_hitpoints_max, "Number", "Ship class hitpoints"},
        {"Species", 0, sc_species, "Species", "Ship class species"},
        {"Type", 0, sc_type, "shiptype", "Ship class type"},
    };
    // Variables are appended directly to the type's list. The at() call throws if the type has not
    // been set up, and a second registration would list each variable twice.
    for (const lua_var_hh &v : variables) {
        Lua_object_types.at((size_t)Lua_type_shipclass).variables.push_back(v);
    }
}
