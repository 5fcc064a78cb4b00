// The Campaign library and the campaign-mission handle: the loaded campaign
// and what it has stored of each of its missions (goals, events, saved
// mission variables), read anew at every call.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include "mission/missioncampaign.h"
#include "sexp/sexp.h"

#include <climits>
#include <cstdlib>
#include <strings.h>

extern "C" {
#include <lua.h>
}

namespace {

// The handle's payload is the mission's index as a plain int, not a pointer, so handle_mission and
// handle_mission_item must read it back with the same type and size. Storing an index lets a
// handle be range-checked again when it is used; after a campaign change it simply names whatever
// mission now sits at that index.
int push_cmission(lua_State *L, int index)
{
    return lua_set_args(L, "o", lua_object_data{Lua_type_cmission, &index, (int)sizeof(index)});
}

int cn_get_name(lua_State *L)
{
    return lua_set_args(L, "s", Campaign.name);
}

int cn_get_description(lua_State *L)
{
    // A campaign without a description gives the script false rather than an empty result, so the
    // null pointer is tested before it reaches the "s" format.
    return Campaign.desc ? lua_set_args(L, "s", Campaign.desc) : lua_set_args(L, "b", false);
}

int cn_get_num_missions(lua_State *L)
{
    return lua_set_args(L, "i", Campaign.num_missions);
}

int cn_get_num_missions_completed(lua_State *L)
{
    return lua_set_args(L, "i", Campaign.num_missions_completed);
}

// A mission index of the campaign (next or previous) that names one of its
// missions.
bool campaign_index_valid(int index)
{
    // Two upper bounds apply: the campaign's own mission count and the capacity of the missions
    // array, so an index that passes can be used on Campaign.missions directly. With 5 missions, 0
    // to 4 pass while -1 and 5 fail.
    return index >= 0 && index < Campaign.num_missions && index < MAX_CAMPAIGN_MISSIONS;
}

// Serves both the next and the previous mission name. An index outside the campaign and a mission
// slot with no name give the same answer, false.
int push_mission_name(lua_State *L, int index)
{
    if (!campaign_index_valid(index) || !Campaign.missions[index].name) {
        return lua_set_args(L, "b", false);
    }
    return lua_set_args(L, "s", Campaign.missions[index].name);
}

// The handle counterpart of push_mission_name: it tests the index alone, so a mission without a
// name still yields a handle.
int push_mission_or_false(lua_State *L, int index)
{
    return campaign_index_valid(index) ? push_cmission(L, index) : lua_set_args(L, "b", false);
}

int cn_get_next_mission_name(lua_State *L)
{
    return push_mission_name(L, Campaign.next_mission);
}

int cn_get_next_mission(lua_State *L)
{
    return push_mission_or_false(L, Campaign.next_mission);
}

int cn_get_prev_mission_name(lua_State *L)
{
    return push_mission_name(L, Campaign.prev_mission);
}

int cn_get_prev_mission(lua_State *L)
{
    return push_mission_or_false(L, Campaign.prev_mission);
}

// Names are compared without regard to case and the first match wins, so of two missions with the
// same name the one with the lower index is returned. A missing argument gives false, as an
// unknown name does.
int cn_get_mission_by_name(lua_State *L)
{
    const char *name = nullptr;
    if (!lua_get_args(L, "s", &name)) {
        return lua_set_args(L, "b", false);
    }
    for (int i = 0; i < Campaign.num_missions && i < MAX_CAMPAIGN_MISSIONS; i++) {
        // Slots without a name are skipped first, because strcasecmp must not be given a null
        // pointer.
        if (Campaign.missions[i].name && !strcasecmp(Campaign.missions[i].name, name)) {
            return push_cmission(L, i);
        }
    }
    return lua_set_args(L, "b", false);
}

// Unlike the lookup by name, a bad argument or an index out of range returns no value at all,
// which a script sees as nil. With 5 missions, script index 1 becomes array index 0, 5 becomes 4,
// and 0 or 6 returns nothing.
int cn_get_mission_by_index(lua_State *L)
{
    int index = 0;
    if (!lua_get_args(L, "i", &index)) {
        return 0;
    }
    // Counted from 1, like the other lookups by index.
    if (index < 1 || !campaign_index_valid(index - 1)) {
        return 0;
    }
    return push_cmission(L, index - 1);
}

// ---------------------------------------------------------------- cmission

campaign_mission *handle_mission(lua_State *L)
{
    // The index starts at -1, which campaign_index_valid rejects. The result points into the
    // global Campaign, so callers use it within the same call and do not keep it. A null result
    // makes the cmission methods return no value.
    int index = -1;
    if (!lua_get_args(L, "o", lua_object_data{Lua_type_cmission, &index, (int)sizeof(index)})) {
        return nullptr;
    }
    return campaign_index_valid(index) ? &Campaign.missions[index] : nullptr;
}

// The handle's mission and a number within 0 .. count - 1 of one of its
// stored lists; null for either out of range.
campaign_mission *handle_mission_item(lua_State *L, int campaign_mission::*count_field, int *item)
{
    int index = -1;
    *item = -1;
    // The format "oi" expects the handle first and the item number second, the order in which a
    // method call on the handle supplies them.
    if (!lua_get_args(L, "oi", lua_object_data{Lua_type_cmission, &index, (int)sizeof(index)}, item)) {
        return nullptr;
    }
    if (!campaign_index_valid(index)) {
        return nullptr;
    }
    campaign_mission *cm = &Campaign.missions[index];
    // The item is checked against the count as it stands now, so a number that was good earlier is
    // refused if the stored list has since become shorter.
    return *item >= 0 && *item < cm->*count_field ? cm : nullptr;
}

int cm_get_name(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    return cm ? lua_set_args(L, "s", cm->name) : 0;
}

int cm_is_completed(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    // The stored field is compared with 0 so that any nonzero value reaches the script as true.
    return cm ? lua_set_args(L, "b", cm->completed != 0) : 0;
}

int cm_get_notes(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    if (!cm) {
        return 0;
    }
    // Two kinds of absence stay apart here: a handle that no longer names a mission returns
    // nothing, while a valid mission without notes returns false.
    return cm->notes ? lua_set_args(L, "s", cm->notes) : lua_set_args(L, "b", false);
}

int cm_get_main_hall_num(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    return cm ? lua_set_args(L, "i", (int)cm->main_hall) : 0;
}

int cm_get_cutscene_name(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    if (!cm) {
        return 0;
    }
    // The cutscene name is tested by its first character, so an empty name counts as no cutscene
    // and gives false.
    return cm->briefing_cutscene[0] ? lua_set_args(L, "s", cm->briefing_cutscene) : lua_set_args(L, "b", false);
}

// A stored count; -1, nothing stored, reads as none.
int push_count(lua_State *L, int count)
{
    // Clamping at 0 lets a script loop from 0 to the count minus 1 without a special case: a
    // stored 3 gives 3, a stored -1 gives 0.
    return lua_set_args(L, "i", count > 0 ? count : 0);
}

int cm_get_num_goals(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    return cm ? push_count(L, cm->num_goals) : 0;
}

int cm_get_num_events(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    return cm ? push_count(L, cm->num_events) : 0;
}

int cm_get_num_variables(lua_State *L)
{
    campaign_mission *cm = handle_mission(L);
    return cm ? push_count(L, cm->num_saved_variables) : 0;
}

int cm_get_goal_name(lua_State *L)
{
    int item = -1;
    campaign_mission *cm = handle_mission_item(L, &campaign_mission::num_goals, &item);
    // The count alone does not show that the goal array exists, so the pointer is tested before it
    // is indexed.
    return cm && cm->goals ? lua_set_args(L, "s", cm->goals[item].name) : 0;
}

int cm_get_goal_status(lua_State *L)
{
    int item = -1;
    campaign_mission *cm = handle_mission_item(L, &campaign_mission::num_goals, &item);
    if (!cm || !cm->goals) {
        return 0;
    }
    // These codes belong to goals. Events number their states differently (2 is Complete there and
    // Incomplete here), so the two switches cannot be merged. A code outside 0 to 2 gives false,
    // whereas a bad goal number has already returned nothing.
    switch (cm->goals[item].status) {
    case 0:
        return lua_set_args(L, "s", "Failed");
    case 1:
        return lua_set_args(L, "s", "Complete");
    case 2:
        return lua_set_args(L, "s", "Incomplete");
    default:
        return lua_set_args(L, "b", false);
    }
}

int cm_get_event_name(lua_State *L)
{
    int item = -1;
    campaign_mission *cm = handle_mission_item(L, &campaign_mission::num_events, &item);
    return cm && cm->events ? lua_set_args(L, "s", cm->events[item].name) : 0;
}

int cm_get_event_status(lua_State *L)
{
    int item = -1;
    campaign_mission *cm = handle_mission_item(L, &campaign_mission::num_events, &item);
    if (!cm || !cm->events) {
        return 0;
    }
    // Event codes start at 2 for the named states; any other stored code, 0 and 1 included, gives
    // false.
    switch (cm->events[item].status) {
    case 2:
        return lua_set_args(L, "s", "Complete");
    case 3:
        return lua_set_args(L, "s", "Failed");
    case 4:
        return lua_set_args(L, "s", "Incomplete");
    default:
        return lua_set_args(L, "b", false);
    }
}

// Shared by the three variable getters, so they accept the same range of numbers. The pointer
// refers to the campaign's own stored variable and is const because scripts can read these values
// here but not change them.
const sexp_variable *handle_variable(lua_State *L)
{
    int item = -1;
    campaign_mission *cm = handle_mission_item(L, &campaign_mission::num_saved_variables, &item);
    return cm && cm->saved_variables ? &cm->saved_variables[item] : nullptr;
}

int cm_get_variable_name(lua_State *L)
{
    const sexp_variable *v = handle_variable(L);
    return v ? lua_set_args(L, "s", v->name) : 0;
}

int cm_get_variable_type(lua_State *L)
{
    const sexp_variable *v = handle_variable(L);
    if (!v) {
        return 0;
    }
    // The type is a set of bits, so it is tested with a mask rather than for equality; other bits
    // may be set beside the kind. If both kind bits were set, this method would answer String.
    if (v->type & SEXP_VARIABLE_STRING) {
        return lua_set_args(L, "s", "String");
    }
    if (v->type & SEXP_VARIABLE_NUMBER) {
        return lua_set_args(L, "s", "Number");
    }
    // Neither kind: no type to name.
    return 0;
}

// The leading decimal integer of a number variable's text; 0 when none.
int leading_integer(const char *text)
{
    // Parsing stops at the first character that is not part of the number, so "12abc" gives 12 and
    // "abc" gives 0. The limits matter where long is wider than int: "3000000000" becomes INT_MAX
    // instead of being cut down by the cast.
    const long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

int cm_get_variable_value(lua_State *L)
{
    const sexp_variable *v = handle_variable(L);
    if (!v) {
        return 0;
    }
    // Variables are stored as text whatever their kind, so a number is converted here and the
    // script receives a Lua number, while a string goes out as stored.
    if (v->type & SEXP_VARIABLE_NUMBER) {
        return lua_set_args(L, "i", leading_integer(v->text));
    }
    if (v->type & SEXP_VARIABLE_STRING) {
        return lua_set_args(L, "s", v->text);
    }
    // Reached when neither kind bit is set: the type and name are reported, and the script gets
    // false.
    Warning("LUA::getVariableName - Unknown variable type (%d) for variable (%s)", v->type, v->name);
    return lua_set_args(L, "b", false);
}

}  // namespace

void lua_register_campaign_library()
{
    // Each row gives the script's name for the function, the C function, the text for its
    // arguments (null when it takes none), the text for its result and a description.
    const lua_func_hh functions[] = {
        {"getName", cn_get_name, nullptr, "Campaign name", "Gets campaign name"},
        {"getDescription", cn_get_description, nullptr, "Campaign description or false if there is none",
         "Gets campaign description"},
        {"getNumMissions", cn_get_num_missions, nullptr, "Number of missions",
         "Gets the number of missions in the campaign"},
        {"getNumMissionsCompleted", cn_get_num_missions_completed, nullptr, "Number of missions completed",
         "Gets the number of missions in the campaign that have been completed"},
        {"getNextMissionName", cn_get_next_mission_name, nullptr,
         "Mission name, or false if there is no next mission", "Gets the name of the next mission in the campaign"},
        {"getNextMission", cn_get_next_mission, nullptr, "Cmission object, or false if there is no next mission",
         "Gets the next mission in the campaign"},
        {"getPrevMissionName", cn_get_prev_mission_name, nullptr,
         "Mission name, or false if there is no next mission", "Gets the name of the next mission in the campaign"},
        {"getPrevMission", cn_get_prev_mission, nullptr, "Cmission object, or false if there is no next mission",
         "Gets the previous mission in the campaign"},
        {"getMissionByName", cn_get_mission_by_name, "Mission name",
         "Cmission object, or false if mission does not exist",
         "Gets the specified mission from the campaign by its name"},
        {"getMissionByIndex", cn_get_mission_by_index, "Mission number (Zero-based index)", "Cmission object",
         "Gets the specified mission by its index in the campaign"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_library_function(&Lua_lib_campaign, f);
    }
}

void lua_register_cmission_members()
{
    // These methods act on a cmission handle, so their argument texts leave the handle out and
    // list what follows it.
    const lua_func_hh functions[] = {
        {"getName", cm_get_name, nullptr, "Mission name", "Gets mission name"},
        {"isCompleted", cm_is_completed, nullptr, "True or false", "Returns true if mission completed, false if not"},
        {"getNotes", cm_get_notes, nullptr, "Mission notes (string), or false if none", "Gets mission notes"},
        {"getMainHallNum", cm_get_main_hall_num, nullptr, "Main hall number",
         "Gets the main hall number for this mission"},
        {"getCutsceneName", cm_get_cutscene_name, nullptr, "Cutscene name, or false if none",
         "Gets the name of the cutscene for this mission (Usually played before command briefing)"},
        {"getNumGoals", cm_get_num_goals, nullptr, "Number of goals", "Gets the number of goals for this mission"},
        {"getGoalName", cm_get_goal_name, "Goal number (Zero-based)", "Name of goal", "Gets the name of the goal"},
        {"getGoalStatus", cm_get_goal_status, "Goal number (Zero-based)", "Goal status (string)",
         "Gets the status of the goal - Failed, Complete, or Incomplete"},
        {"getNumEvents", cm_get_num_events, nullptr, "Number of events",
         "Gets the number of events for this mission"},
        {"getEventName", cm_get_event_name, "Event number (Zero-based)", "Name of event",
         "Gets the name of the event"},
        {"getEventStatus", cm_get_event_status, "Event number (Zero-based)", "Event status (string)",
         "Gets the status of the event - Failed, Complete, or Incomplete"},
        {"getNumVariables", cm_get_num_variables, nullptr, "Number of variables",
         "Gets the number of saved SEXP variables for this mission"},
        {"getVariableName", cm_get_variable_name, "Variable number (Zero-based)", "Variable name",
         "Gets the name of the variable"},
        {"getVariableType", cm_get_variable_type, "Variable number (Zero-based)", "Variable type (string)",
         "Gets the type of the variable (Number or string)"},
        {"getVariableValue", cm_get_variable_value, "Variable number (Zero-based)",
         "Variable value (number or string)", "Gets the value of a variable"},
    };
    for (const lua_func_hh &f : functions) {
        lua_add_object_function(&Lua_type_cmission, f);
    }
}
