// The squad tests' world: the headless test world with a player fighter
// "Alpha 1" on team 0 and its wing "Alpha" (Alpha 1, 2, 3), a second wing
// "Beta" (Beta 1, 2), a lone friendly "Tanker", an enemy fighter "Enemy 1"
// on team 1, a bomb class, and built-in messages for every reply, so that
// replies can be read from the message queue.
#ifndef TEST_HUD_SQUAD_FIXTURE_H
#define TEST_HUD_SQUAD_FIXTURE_H

#include "ai/aisquadorders.h"
#include "hud/hudsquadmsg.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "globalincs/gamemode.h"
#include "hud/hudconfig.h"
#include "hud/hudmessage.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "mission/missionparse.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/test_world.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace squadtest {

// Builds a small squadron in global game state and offers helpers to aim the player, read goals
// and collect replies. SetUp works in strict order: tables are written, the world starts, messages
// are parsed, the level starts, global counts are reset, and then the ships are made and the
// player pointers aimed at the first of them. A test then sets a target, gives an order and looks
// at goals_of() or replies(). Ships, wings, messages and the player all live in globals shared by
// the tests, so TearDown puts back what would leak into the next one.
inline std::string builtin_table()
{
    std::string t = "#Personas\n$Persona: Wingman\n$Type: wingman\n$Persona: Base\n$Type: command\n#Messages\n";
    // Each message's text is its own name, and each belongs to the Wingman persona.
    for (const char *name : {"Attack Target", "Engage", "No", "Depart", "yes", "Rearm on Way", "On way",
                             "Rearm warping in", "No Target", "Docking Start", "Disable Target", "Disarm Target"}) {
        t += std::string("$Name: ") + name + "\n$Message: " + name + "\n+Persona: Wingman\n";
    }
    t += "#End\n";
    return t;
}

class SquadWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        world.table("weapons.tbl", "#Primary Weapons\n"
                                   "$Name: Test Laser\n"
                                   "#End\n"
                                   "#Secondary Weapons\n"
                                   "$Name: Test Missile\n"
                                   "$Name: Test Bomb\n$Flags: ( \"Bomb\" )\n"
                                   "#End\n"
                                   "$Player Weapon Precedence: ( \"Test Laser\" )\n");
        world.table("messages.tbl", builtin_table());
        // Called after both tables are written and before the start, so an override can still
        // change what the world will load.
        extra_files();
        ASSERT_TRUE(world.start());
        message_table_parse();
        world.level_start();
        std::memset(&Mission_info, 0, sizeof(Mission_info));
        messages_init();
        mission_log_init();
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        // The counts must be zero before any wing is made, because make_wing() uses Num_wings as
        // the next wing number.
        Num_wings = 0;
        Num_anchor_names = 0;
        Num_reinforcements = 0;
        Num_parse_objects = 0;
        // The arrival list is circular, so a head linked to itself means an empty list.
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        for (int &w : Starting_wings) {
            w = -1;
        }
        squadmsg_init_texts();
        squadmsg_mission_init();
        hud_config_defaults();

        // Made in this order, Alpha is wing 0 and Beta is wing 1, the numbers put into
        // Starting_wings below.
        alpha = make_wing("Alpha", 3, 0);
        beta = make_wing("Beta", 2, 0);
        tanker = make_ship("Tanker", 0, -1, 0.0f, 400.0f);
        enemy = make_ship("Enemy 1", 1, -1, 0.0f, 300.0f, "Test Enemy");
        Starting_wings[0] = 0;
        Starting_wings[1] = 1;

        Player = &Players[0];
        Player_num = 0;
        Player->flags = 0;
        // From here on player_obj, Player->objnum, Player_ship and Player_ai must all refer to the
        // same ship, alpha[0]. A test that moves the player to another ship has to change all
        // four.
        player_obj = obj_of(alpha[0]);
        player_obj->flags |= OBJ_FLAG_PLAYER_SHIP;
        Player->objnum = Ships[alpha[0]].objnum;
        Player_ship = &Ships[alpha[0]];
        Player_ai = &Ai_info[Player_ship->ai_index];
        hotkey_reset();
    }
    void TearDown() override
    {
        message_kill_all();
        game_mode = GM_NORMAL;
        local_net_player = nullptr;
        // Tests may fill in network players, so every slot goes back to its default value.
        for (net_player &np : net_players) {
            np = net_player();
        }
        Player->flags = 0;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        Num_wings = 0;
        Num_reinforcements = 0;
        Arrival_list.next = Arrival_list.prev = &Arrival_list;
        Num_parse_objects = 0;
    }

    // Tables or models a test adds or replaces before the world starts.
    virtual void extra_files() {}

    // Returns the ship number, an index into Ships, and not the object number that create_ship
    // gives. A wingnum of -1 means no wing; the ship is not added to the wing's own list here,
    // which make_wing() does.
    int make_ship(const char *name, int team, int wingnum, float x, float z, const char *cls = "Test Fighter")
    {
        const int objnum = world.create_ship(cls, {x, 0.0f, z}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        const int shipnum = world.obj(objnum)->instance;
        Ships[shipnum].wingnum = wingnum;
        return shipnum;
    }
    std::vector<int> make_wing(const char *name, int count, int team)
    {
        const int wingnum = Num_wings++;
        wing_record *w = &Wings[wingnum];
        *w = wing_record();
        std::snprintf(w->name, sizeof(w->name), "%s", name);
        w->special_ship = 0;
        w->arrival_cue = -1;
        // Mode -1 is what goals_of() takes as an empty goal slot, so it is set explicitly and not
        // left at the record's default.
        for (ai_goal &g : w->ai_goals) {
            g.mode = -1;
            g.signature = -1;
            g.priority = -1;
        }
        std::vector<int> ships;
        for (int i = 0; i < count; i++) {
            const std::string ship_name = std::string(name) + " " + std::to_string(i + 1);
            // Ships of a wing stand 40 apart on x and wings begin 100 apart: Alpha is at 0, 40 and
            // 80, Beta at 100 and 140.
            const int shipnum = make_ship(ship_name.c_str(), team, wingnum, (float)(wingnum * 100 + i * 40), 0.0f);
            w->ships[w->present_count++] = shipnum;
            ships.push_back(shipnum);
        }
        return ships;
    }
    // A wing waiting as a reinforcement of the team (one ship in the arrival
    // list), offered once; its wing number.
    int make_reinforcement_wing(const char *name, int team, int uses)
    {
        // Takes a wing number as make_wing() does but creates no ship with make_ship(), so
        // present_count is left alone. The wing, the reinforcement entry and the parse object are
        // tied together by name and wing number, and all three are filled in before the parse
        // object is handed to the mission code.
        const int wingnum = Num_wings++;
        wing_record *w = &Wings[wingnum];
        *w = wing_record();
        std::snprintf(w->name, sizeof(w->name), "%s", name);
        w->ships_per_wave = 1;  // "<name> 1", as its "$Ships:" list would give
        w->flags = WF_REINFORCEMENT;
        w->arrival_cue = -1;
        reinforcement &r = Reinforcements[Num_reinforcements++];
        r = reinforcement();
        std::snprintf(r.name, sizeof(r.name), "%s", name);
        r.uses = uses;
        r.flags = REINFORCEMENT_AVAILABLE;
        parse_object *pobj = &Parse_objects[Num_parse_objects++];
        *pobj = parse_object();
        std::snprintf(pobj->name, sizeof(pobj->name), "%s 1", name);
        pobj->wing = wingnum;
        pobj->team = team;
        pobj->arrival_cue = -1;
        mission_create_initial_ship(pobj);
        return wingnum;
    }
    static object *obj_of(int shipnum) { return &obj_array[Ships[shipnum].objnum]; }
    static ai_info *ai_of(int shipnum) { return &Ai_info[Ships[shipnum].ai_index]; }
    void target(int shipnum)
    {
        // A negative ship number clears the target. The subsystem is cleared too, so that none
        // from an earlier target remains.
        Player_ai->target_obj = shipnum >= 0 ? Ships[shipnum].objnum : -1;
        Player_ai->target_subsys = nullptr;
    }
    void target_object(int objnum)
    {
        Player_ai->target_obj = objnum;
        Player_ai->target_subsys = nullptr;
    }
    // The goals in a ship's slots (mode -1 for empty ones dropped).
    static std::vector<ai_goal> goals_of(int shipnum)
    {
        // The goals are copied, so a test can keep the result while the ship's slots change; the
        // slot numbers are lost.
        std::vector<ai_goal> goals;
        for (const ai_goal &g : ai_of(shipnum)->goals) {
            if (g.mode != -1) {
                goals.push_back(g);
            }
        }
        return goals;
    }
    void clear_goals()
    {
        for (int i = 0; i < MAX_SHIPS; i++) {
            // Skips entries of Ships that have no object or no AI record, whose index would be
            // negative.
            if (Ships[i].objnum >= 0 && Ships[i].ai_index >= 0) {
                for (int s = 0; s < MAX_AI_GOALS; s++) {
                    ai_goal_clear_slot(&Ai_info[Ships[i].ai_index], s);
                }
            }
        }
        for (int w = 0; w < Num_wings; w++) {
            for (ai_goal &g : Wings[w].ai_goals) {
                g.mode = -1;
                g.signature = -1;
                g.priority = -1;
            }
        }
    }
    // The built-in replies queued since the last call: (type, sender).
    std::vector<std::pair<int, std::string>> replies()
    {
        // Reads the queue before emptying it. A second call therefore returns only what was queued
        // in between, which lets a test check one order at a time.
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i < Num_messages_queued; i++) {
            out.push_back({Message_queue[i].builtin_type, Message_queue[i].who_from});
        }
        message_kill_all();
        Num_messages_queued = 0;
        return out;
    }
    void hotkey_reset()
    {
        // Each hotkey set is a circular list as well, emptied by linking its head to itself.
        // Player must be set before this runs.
        for (hotkey_node &h : Player->hotkey_sets) {
            h.next = &h;
            h.prev = &h;
        }
    }

    testworld::TestWorld world;
    // Ship numbers in wing order; alpha[0] is the player's own ship.
    std::vector<int> alpha, beta;
    int tanker = -1;
    int enemy = -1;
};

}  // namespace squadtest

#endif
