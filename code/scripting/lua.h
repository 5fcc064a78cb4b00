/*
 * The Lua binding: the description of the scripting API (object types and
 * libraries), the Lua state built from it, and the argument conventions every
 * scripting member follows.
 *
 * Invariants callers rely on:
 * - The description lists are complete before main and never change after;
 *   a type's index in Lua_object_types is the type index of its handles.
 * - Members read arguments with lua_get_args and give results with
 *   lua_set_args, one format letter per value (b d f i s x o, "|" before the
 *   optional ones). A wrong argument ends the program with
 *   "LUA ERROR: \"...\"" on standard error and status 1; a bad format letter
 *   in engine code ends it through the fatal alert.
 * - A handle is a Lua full userdata holding a byte copy of an engine value;
 *   its type is known only through its metatable, which the registry maps
 *   back to the type's name. Members test their handle's record themselves.
 */
#ifndef PARSE_LUA_H
#define PARSE_LUA_H

#include "globalincs/pstypes.h"
#include "math/vecmat.h"
#include "scripting/scripting.h"

#include <vector>

struct lua_State;
struct object;

typedef int (*lua_engine_fn)(lua_State *L);

// The value of the object, ship and weapon handles: the object and its
// signature when the handle was made (a stale handle no longer matches).
struct script_object_ref {
    object *objp;
    int sig;
};

// The value of an orientation handle. status: 0 matrix and angles agree,
// 1 the angles changed (matrix out of date), 2 the matrix changed (angles
// out of date).
struct script_orientation {
    int status;
    matrix m;
    angles a;
};

#define LUA_ORIENT_CURRENT 0
#define LUA_ORIENT_ANGLES_CHANGED 1
#define LUA_ORIENT_MATRIX_CHANGED 2

// The marker stored under a variable's name in a member table.
#define LUA_VARIABLE_MARKER 1337

// One function of a library or object type. function is null only for the
// "__indexer" record, which documents the indexer.
struct lua_func_hh {
    const char *name;
    lua_engine_fn function;
    const char *arguments;
    const char *returns;
    const char *description;
};

// One variable of an object type; the accessor reads it, and assigns it when
// its set flag (upvalue 1) is true.
struct lua_var_hh {
    const char *name;
    ubyte indexed;
    lua_engine_fn accessor;
    const char *type;
    const char *description;
};

// One library (short name set, parent -1) or object type (no short name).
struct lua_lib_h {
    const char *name;
    const char *short_name;
    const char *description;
    int parent;
    std::vector<lua_func_hh> functions;
    std::vector<lua_var_hh> variables;
    lua_engine_fn indexer;
    const char *indexer_description;
};

extern std::vector<lua_lib_h> Lua_object_types;
extern std::vector<lua_lib_h> Lua_library_list;

// Type indices, in the fixed order of the API.
extern int Lua_type_vector;
extern int Lua_type_orientation;
extern int Lua_type_model;
extern int Lua_type_event;
extern int Lua_type_cmission;
extern int Lua_type_species;
extern int Lua_type_shiptype;
extern int Lua_type_weaponclass;
extern int Lua_type_shipclass;
extern int Lua_type_shields;
extern int Lua_type_team;
// Lua_type_object, Lua_type_weapon and Lua_type_ship: scripting/scripting.h.
extern int Lua_type_camera;
extern int Lua_type_weaponbank;
extern int Lua_type_weaponbanktype;
extern int Lua_type_subsystem;
extern int Lua_type_texture;
extern int Lua_type_shiptextures;
extern int Lua_type_wing;
extern int Lua_type_player;

// Library indices in Lua_library_list.
extern int Lua_lib_base;
extern int Lua_lib_math;
extern int Lua_lib_campaign;
extern int Lua_lib_mission;
extern int Lua_lib_tables;
extern int Lua_lib_mouse;
extern int Lua_lib_graphics;
extern int Lua_lib_sound;
extern int Lua_lib_testing;

// ---------------------------------------------------------------- registration

// Appends a type (parent read through parent_index, -1 when null) and stores
// its index into index_out.
void lua_add_object_type(int *index_out, const char *name, const char *description, const int *parent_index);
// Appends a library and stores its index into index_out.
void lua_add_library(int *index_out, const char *name, const char *short_name, const char *description);
void lua_add_object_function(const int *type_index, const lua_func_hh &func);
void lua_add_library_function(const int *lib_index, const lua_func_hh &func);
// Variables are appended to a type's variables directly.
// Makes function the type's indexer and appends the "__indexer" record that
// documents it.
void lua_set_object_indexer(lua_engine_fn function, const int *type_index, const char *arguments,
                            const char *returns, const char *description);

// Index of the first type named name (any case), -1 when none.
int lua_find_object_type(const char *name);

// ---------------------------------------------------------------- the state

// Creates the state: the standard libraries scripts may use, a table per
// library under its name and short name, a metatable per type. Attaches it to
// host (closing one attached before) and returns 1; 0 when Lua could not
// start (no state attached). Ends the program on a duplicate type name.
int lua_init_state(script_host *host);

// Error function of every protected call: ends the program with the text of
// the value on top of the stack.
int lua_error_handler(lua_State *L);
// "__index"/"__newindex" of every type: methods, variables, the indexer.
int lua_index_handler(lua_State *L);
// "__concat" of every type: text and the handle's "__tostring" text.
int lua_concat_handler(lua_State *L);

// Stack values below the arguments that lua_get_args ignores (0 except
// while the script host reads a chunk's results).
extern int Lua_get_args_base;

// Reads the running member's arguments by format; returns the number of
// format characters worked through (0 when nothing was read). Ends the
// program on missing required or wrong-typed arguments. Destinations of
// optional letters not given are left untouched.
int lua_get_args(lua_State *L, const char *format, ...);
// Pushes one value per letter; returns the number pushed.
int lua_set_args(lua_State *L, const char *format, ...);

// The per-letter pushes behind lua_set_args.
void lua_push_arg_b(lua_State *L, int value);
void lua_push_arg_d(lua_State *L, double value);
void lua_push_arg_i(lua_State *L, int value);
void lua_push_arg_s(lua_State *L, const char *text);
void lua_push_arg_x(lua_State *L, fix value);
// A new handle of type_index holding size bytes copied from data.
void lua_push_arg_o(lua_State *L, const lua_object_data &od);

// A new vector handle holding v; returns 1.
int lua_push_vector(lua_State *L, const vec3d &v);

#endif
