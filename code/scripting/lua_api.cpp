// The description of the scripting API: every object type and library in
// their fixed order, each followed by its members. Built by one static
// initialiser, so the order is the order of the calls below.

#include "scripting/lua.h"
#include "scripting/lua_internal.h"

#include <strings.h>

// Fills the type list and the library list before main by running one build function from the
// static at the bottom of the file. Each entry is appended first, which stores its position in an
// index variable, and its members are then attached by looking the entry up through that variable.
// An index is therefore only meaningful once its entry exists. The two vectors must stay defined
// above that static, because objects in one source file are initialised in the order they are
// defined.
std::vector<lua_lib_h> Lua_object_types;
std::vector<lua_lib_h> Lua_library_list;

// Constant initialisers, so the -1 is in place before any code runs. It marks an entry not yet
// added, and the build overwrites it.
int Lua_type_vector = -1;
int Lua_type_orientation = -1;
int Lua_type_model = -1;
int Lua_type_event = -1;
int Lua_type_cmission = -1;
int Lua_type_species = -1;
int Lua_type_shiptype = -1;
int Lua_type_weaponclass = -1;
int Lua_type_shipclass = -1;
int Lua_type_shields = -1;
int Lua_type_team = -1;
int Lua_type_camera = -1;
int Lua_type_weaponbank = -1;
int Lua_type_weaponbanktype = -1;
int Lua_type_subsystem = -1;
int Lua_type_texture = -1;
int Lua_type_shiptextures = -1;
int Lua_type_wing = -1;
int Lua_type_player = -1;

// These count separately from the type indices: Base is library 0 just as vector is type 0, so an
// index is only valid with its own list.
int Lua_lib_base = -1;
int Lua_lib_math = -1;
int Lua_lib_campaign = -1;
int Lua_lib_mission = -1;
int Lua_lib_tables = -1;
int Lua_lib_mouse = -1;
int Lua_lib_graphics = -1;
int Lua_lib_sound = -1;
int Lua_lib_testing = -1;

// Shared by both lists. Only the pointers are stored, so the strings must outlive the lists, as
// literals do. The function and variable vectors start empty and are filled after the record has
// been appended.
static lua_lib_h lua_make_record(const char *name, const char *short_name, const char *description, int parent)
{
    lua_lib_h rec;
    rec.name = name;
    rec.short_name = short_name;
    rec.description = description;
    rec.parent = parent;
    rec.indexer = nullptr;
    rec.indexer_description = nullptr;
    return rec;
}

void lua_add_object_type(int *index_out, const char *name, const char *description, const int *parent_index)
{
    // The parent's index is read now, not kept as a pointer, so a parent must be added before its
    // children. Duplicate names are not checked here.
    Lua_object_types.push_back(lua_make_record(name, nullptr, description, parent_index ? *parent_index : -1));
    *index_out = (int)Lua_object_types.size() - 1;
}

void lua_add_library(int *index_out, const char *name, const char *short_name, const char *description)
{
    Lua_library_list.push_back(lua_make_record(name, short_name, description, -1));
    *index_out = (int)Lua_library_list.size() - 1;
}

void lua_add_object_function(const int *type_index, const lua_func_hh &func)
{
    // The index is checked by at(): a type still at -1 converts to a huge size_t and throws
    // std::out_of_range, which during static initialisation ends the program before main.
    Lua_object_types.at((size_t)*type_index).functions.push_back(func);
}

void lua_add_library_function(const int *lib_index, const lua_func_hh &func)
{
    Lua_library_list.at((size_t)*lib_index).functions.push_back(func);
}

// Meant to be called once per type: a second call would replace the function but append another
// "__indexer" record beside the first.
void lua_set_object_indexer(lua_engine_fn function, const int *type_index, const char *arguments,
                            const char *returns, const char *description)
{
    // This reference holds only while no type is appended, since growing the outer vector may move
    // its records. Pushing onto the type's own function list does not move it.
    lua_lib_h &type = Lua_object_types.at((size_t)*type_index);
    type.indexer = function;
    type.indexer_description = description;
    // The null function makes this entry documentation only, so code that walks the function list
    // must not call or install it blindly. The callable indexer is the field set above.
    type.functions.push_back({"__indexer", nullptr, arguments, returns, description});
}

// Linear search over types only, not libraries. With case ignored, "weapon" finds "Weapon" at
// index 12, and a later name differing only in case could never be reached. The name must not be
// null, as strcasecmp reads it.
int lua_find_object_type(const char *name)
{
    for (size_t i = 0; i < Lua_object_types.size(); i++) {
        if (!strcasecmp(Lua_object_types[i].name, name)) {
            return (int)i;
        }
    }
    return -1;
}

// Inserting or moving a type shifts the index of those after it, so code should use the index
// variables and not literal numbers.
static void lua_build_descriptions()
{
    // Starting from empty lists makes the first type and the first library index 0.
    Lua_object_types.clear();
    Lua_library_list.clear();

    lua_add_object_type(&Lua_type_vector, "vector", "Vector object", nullptr);
    lua_register_vector_members();
    lua_add_object_type(&Lua_type_orientation, "orientation", "Orientation matrix object", nullptr);
    lua_register_orientation_members();
    lua_add_object_type(&Lua_type_model, "model", "3D Model (TOF)", nullptr);
    lua_register_model_members();
    lua_add_object_type(&Lua_type_event, "event", "Mission event handle", nullptr);
    lua_register_event_members();
    lua_add_object_type(&Lua_type_cmission, "cmission", "Campaign mission handle", nullptr);
    lua_register_cmission_members();
    lua_add_object_type(&Lua_type_species, "species", "Species handle", nullptr);
    lua_register_species_members();
    lua_add_object_type(&Lua_type_shiptype, "shiptype", "Ship type handle", nullptr);
    lua_register_shiptype_members();
    lua_add_object_type(&Lua_type_weaponclass, "weaponclass", "Weapon class handle", nullptr);
    lua_register_weaponclass_members();
    lua_add_object_type(&Lua_type_shipclass, "shipclass", "Ship class handle", nullptr);
    lua_register_shipclass_members();
    lua_add_object_type(&Lua_type_shields, "shields", "Shields handle", nullptr);
    lua_register_shields_members();
    lua_add_object_type(&Lua_type_team, "Team", "Team handle", nullptr);
    lua_register_team_members();
    lua_add_object_type(&Lua_type_object, "object", "Object handle", nullptr);
    lua_register_object_members();
    // object was appended just above as index 11, so that is the parent value copied into this
    // record, which itself becomes 12.
    lua_add_object_type(&Lua_type_weapon, "Weapon", "Weapon handle", &Lua_type_object);
    lua_register_weapon_members();
    lua_add_object_type(&Lua_type_camera, "camera", "Camera", nullptr);
    lua_register_camera_members();
    lua_add_object_type(&Lua_type_weaponbank, "weaponbank", "Ship/subystem weapons bank handle", nullptr);
    lua_register_weaponbank_members();
    lua_add_object_type(&Lua_type_weaponbanktype, "weaponbanktype", "Ship/subsystem weapons bank type handle",
                        nullptr);
    lua_register_weaponbanktype_members();
    lua_add_object_type(&Lua_type_subsystem, "subsystem", "Ship subsystem handle", nullptr);
    lua_register_subsystem_members();
    lua_add_object_type(&Lua_type_texture, "texture", "Texture handle", nullptr);
    lua_register_texture_members();
    lua_add_object_type(&Lua_type_shiptextures, "shiptextures", "Ship textures handle", nullptr);
    lua_register_shiptextures_members();
    // Also a child of object, with parent 11 and own index 19. It need not follow its parent
    // directly, only come later.
    lua_add_object_type(&Lua_type_ship, "ship", "Ship handle", &Lua_type_object);
    lua_register_ship_members();
    lua_add_object_type(&Lua_type_wing, "wing", "Wing handle", nullptr);
    lua_register_wing_members();
    lua_add_object_type(&Lua_type_player, "player", "Player handle", nullptr);
    lua_register_player_members();

    lua_add_library(&Lua_lib_base, "Base", "ba", "Base Corvessan 2 functions");
    lua_register_base_library();
    lua_add_library(&Lua_lib_math, "Math", "ma", "Math library");
    lua_register_math_library();
    lua_add_library(&Lua_lib_campaign, "Campaign", "cn", "Campaign Library");
    lua_register_campaign_library();
    lua_add_library(&Lua_lib_mission, "Mission", "mn", "Mission library");
    lua_register_mission_library();
    lua_add_library(&Lua_lib_tables, "Tables", "tb", "Tables library");
    lua_register_tables_library();
    lua_add_library(&Lua_lib_mouse, "Mouse", "ms", "Mouse library");
    lua_register_mouse_library();
    lua_add_library(&Lua_lib_graphics, "Graphics", "gr", "Graphics Library");
    lua_register_graphics_library();
    lua_add_library(&Lua_lib_sound, "Sound", "sd", "Sound Library");
    lua_register_sound_library();
    lua_add_library(&Lua_lib_testing, "Testing", "ts", "Experimental or testing stuff");
    lua_register_testing_library();
}

// Before main: the lists are complete for every reader.
static const bool Lua_descriptions_built = (lua_build_descriptions(), true);
