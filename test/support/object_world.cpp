// Shared set-up of the object-world tests.

#include "support/object_world.h"

std::vector<std::string> Obj_calls;

static void rec_pre(object *obj, float)
{
    obj_record("pre", obj);
}

static void rec_post(object *obj, float)
{
    obj_record("post", obj);
}

static void rec_render(object *obj)
{
    obj_record("render", obj);
}

static void rec_delete(object *obj)
{
    obj_record("delete", obj);
}

static void rec_physics(object *obj, float)
{
    obj_record("physics", obj);
}

static bool rec_interp_wanted(object *obj)
{
    obj_record("interp?", obj);
    return obj->type == OBJ_SHIP && obj != player_obj;
}

static void rec_interp_frame(object *obj)
{
    obj_record("interp", obj);
}

static void rec_dock(object *obj)
{
    obj_record("dock", obj);
}

static void rec_cmeasures()
{
    Obj_calls.push_back("cmeasures");
}

static void rec_beams_before()
{
    Obj_calls.push_back("beams_before");
}

static void rec_collisions()
{
    Obj_calls.push_back("collisions");
}

static void rec_swarm()
{
    Obj_calls.push_back("swarm");
}

static void rec_beams_after()
{
    Obj_calls.push_back("beams_after");
}

static void rec_artillery()
{
    Obj_calls.push_back("artillery");
}

static void rec_pairs_reset()
{
    Obj_calls.push_back("pairs_reset");
}

static void rec_add_pairs(object *a, object *b, int check_time, int add_to_end)
{
    Obj_calls.push_back("pair:" + std::to_string(OBJ_INDEX(a)) + "," + std::to_string(OBJ_INDEX(b)) + "," +
                        std::to_string(check_time) + "," + std::to_string(add_to_end));
}

static void rec_remove_pairs(object *obj)
{
    obj_record("unpair", obj);
    obj->num_pairs = 0;
}

static int rec_free_weapons()
{
    Obj_calls.push_back("free_weapons");
    return 0;
}

void obj_install_recorders()
{
    obj_hooks_reset();
    obj_hooks &h = Obj_hooks;
    for (int t = 0; t < MAX_OBJECT_TYPES; t++) {
        if (h.pre_move[t]) {
            h.pre_move[t] = rec_pre;
        }
        if (h.post_move[t]) {
            h.post_move[t] = rec_post;
        }
        if (h.render[t]) {
            h.render[t] = rec_render;
        }
        if (h.type_delete[t]) {
            h.type_delete[t] = rec_delete;
        }
    }
    h.physics_step = rec_physics;
    h.multi_interp_wanted = rec_interp_wanted;
    h.multi_interp_frame = rec_interp_frame;
    h.dock_move_group = rec_dock;
    h.react_to_countermeasures = rec_cmeasures;
    h.beams_before_collisions = rec_beams_before;
    h.check_all_collisions = rec_collisions;
    h.turret_swarm_prune = rec_swarm;
    h.beams_after_collisions = rec_beams_after;
    h.artillery_locks = rec_artillery;
    h.pairs_reset = rec_pairs_reset;
    h.add_pairs = rec_add_pairs;
    h.remove_pairs = rec_remove_pairs;
    h.free_weapon_slots = rec_free_weapons;
}

static void reset_owner_records()
{
    memset(Ships, 0, sizeof(Ships));
    for (ship &s : Ships) {
        s.objnum = -1;
        s.ai_index = -1;
        s.wingnum = -1;
        s.ship_list_index = -1;
        s.arrival_cue = -1;
        s.departure_cue = -1;
    }
    memset(Ship_classes, 0, sizeof(Ship_classes));
    Ship_obj_list.next = &Ship_obj_list;
    Ship_obj_list.prev = &Ship_obj_list;
    memset(Weapons, 0, sizeof(Weapons));
    memset(Weapon_classes, 0, sizeof(Weapon_classes));
    memset(Fireballs, 0, sizeof(Fireballs));
    memset(Debris_pieces, 0, sizeof(Debris_pieces));
    memset(Ai_info, 0, sizeof(Ai_info));
    memset(Ai_profiles, 0, sizeof(Ai_profiles));
    // Freed, not wiped: a model an earlier test loaded keeps its storage
    // otherwise, and its slot stays marked used.
    model_unload_all();
    memset(Parse_objects, 0, sizeof(Parse_objects));
    Num_parse_objects = 0;
    Asteroid_field.team = 0;
    Mission_info.flags = 0;
    Mission_info.ai_profile = nullptr;
}

void ObjectWorld::SetUp()
{
    Obj_calls.clear();
    obj_hooks_reset();
    reset_owner_records();
    game_mode = 0;
    local_net_player = nullptr;
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    Collisions_enabled = 1;
    Arc_light = 1;
    timestamp_set_ticker(1000);
    obj_init();
    Obj_calls.clear();
}

void ObjectWorld::TearDown()
{
    obj_hooks_reset();
    player_obj = nullptr;
    Player_ship = nullptr;
    game_mode = 0;
    local_net_player = nullptr;
    Mission_info.flags = 0;
    Mission_info.ai_profile = nullptr;
    // Models a test read come from its own files; the game unloads them at
    // the next level start.
    model_unload_all();
}

int ObjectWorld::make(int type, int instance, uint flags)
{
    const int objnum = obj_create(type, -1, instance, nullptr, &vmd_zero_vector, 1.0f, flags);
    obj_merge_created_list();
    return objnum;
}

int ObjectWorld::make_ship(int shipnum, uint flags)
{
    const int objnum = obj_create(OBJ_SHIP, -1, shipnum, nullptr, &vmd_zero_vector, 10.0f, flags);
    Ships[shipnum].objnum = objnum;
    Ships[shipnum].ship_class = 0;
    obj_merge_created_list();
    return objnum;
}
