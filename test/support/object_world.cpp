// Shared set-up of the object-world tests.

#include "support/object_world.h"

#include "globalincs/gamemode.h"
#include "object/objcollide.h"

#include <algorithm>
#include <cstdlib>

std::vector<std::pair<int, int>> obj_live_couples()
{
    std::vector<std::pair<int, int>> out;
    for (obj_pair *p = Pairs_used.next; p; p = p->next) {
        const int a = OBJ_INDEX(p->a);
        const int b = OBJ_INDEX(p->b);
        out.emplace_back(a < b ? a : b, a < b ? b : a);
    }
    std::sort(out.begin(), out.end());
    return out;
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
    for (weapon_instance &w : Weapons) {
        w.objnum = -1;
        w.weapon_info_index = -1;
    }
    Num_weapons = 0;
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
    reset_owner_records();
    // As a level start does: the random draws (an arc's crackle, for one)
    // start from the same seed whatever the tests before drew.
    srand(1);
    game_mode = 0;
    local_net_player = nullptr;
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
    Collisions_enabled = 1;
    Arc_light = 1;
    timestamp_set_ticker(1000);
    obj_init();
}

void ObjectWorld::TearDown()
{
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
