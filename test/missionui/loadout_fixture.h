// Loadout tests on hand-made class records: three ship classes and six
// weapon classes whose capacities and cargo sizes make the bank sizes easy
// to read, one player wing of four slots, and a check of the loadout
// invariants (nothing created or lost, no count below -1).
#ifndef TEST_MISSIONUI_LOADOUT_FIXTURE_H
#define TEST_MISSIONUI_LOADOUT_FIXTURE_H

#include "globalincs/gamemode.h"
#include "mission/missionparse.h"
#include "missionui/missionscreencommon.h"
#include "missionui/missionscreencommon_internal.h"
#include "missionui/missionshipchoice.h"
#include "missionui/missionshipchoice_internal.h"
#include "missionui/missionweaponchoice.h"
#include "network/multi.h"
#include "network/multiteamselect_internal.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include "model/model.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace loadouttest {

// Weapon classes.
enum { RED = 0, GREEN = 1, RAIL = 2, HORNET = 3, LANCE = 4, DART = 5, WEAPONS = 6 };
// Ship classes.
enum { KESTREL = 0, HERON = 1, MALLARD = 2, SHIPS = 3 };

inline void set_weapon(int w, const char *name, int subtype, float cargo, bool ballistic = false)
{
    weapon_class_info &wi = Weapon_classes[w];
    memset(&wi, 0, sizeof(wi));
    strcpy(wi.name, name);
    wi.subtype = subtype;
    wi.cargo_size = cargo;
    wi.flags2 = ballistic ? WCF2_BALLISTIC : 0;
    // Drawn as bolts: without an icon they show their names, no model.
    wi.render_type = WEAPON_RENDER_LASER;
}

// On top of another fixture (the popup tests' set-up, for instance).
template <class Base>
class LoadoutTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        local_net_player = nullptr;
        for (net_player &np : net_players) {
            np = net_player();
        }
        set_weapon(RED, "Red Laser", WEAPON_SUBTYPE_PRIMARY, 0.0f);
        set_weapon(GREEN, "Green Laser", WEAPON_SUBTYPE_PRIMARY, 0.0f);
        set_weapon(RAIL, "Rail Gun", WEAPON_SUBTYPE_PRIMARY, 0.5f, true);
        set_weapon(HORNET, "Hornet Missile", WEAPON_SUBTYPE_SECONDARY, 2.0f);
        set_weapon(LANCE, "Lance Missile", WEAPON_SUBTYPE_SECONDARY, 4.0f);
        set_weapon(DART, "Dart Rocket", WEAPON_SUBTYPE_SECONDARY, 1.0f);
        Num_weapon_types = WEAPONS;

        for (int c = 0; c < SHIPS; c++) {
            memset(&Ship_classes[c], 0, sizeof(ship_class_info));
        }
        // Kestrel: two guns (ballistic allowed), missile banks of 16 and 24.
        ship_class_info &k = Ship_classes[KESTREL];
        strcpy(k.name, "Kestrel");
        k.flags = SCF_BALLISTIC_PRIMARIES;
        k.primary_bank_count = 2;
        k.primary_bank_weapons[0] = RED;
        k.primary_bank_weapons[1] = RAIL;
        k.primary_bank_capacity[1] = 100;
        k.secondary_bank_count = 2;
        k.secondary_bank_weapons[0] = HORNET;
        k.secondary_bank_weapons[1] = HORNET;
        k.secondary_bank_capacity[0] = 16;
        k.secondary_bank_capacity[1] = 24;
        for (int w = 0; w < WEAPONS; w++) {
            k.allowed_weapons[w] = REGULAR_WEAPON;
        }
        // Heron: one gun, one missile bank of 8; no ballistic mark; Lance only
        // in dogfights.
        ship_class_info &h = Ship_classes[HERON];
        strcpy(h.name, "Heron");
        h.primary_bank_count = 1;
        h.primary_bank_weapons[0] = GREEN;
        h.secondary_bank_count = 1;
        h.secondary_bank_weapons[0] = HORNET;
        h.secondary_bank_capacity[0] = 8;
        h.allowed_weapons[RED] = REGULAR_WEAPON;
        h.allowed_weapons[GREEN] = REGULAR_WEAPON | DOGFIGHT_WEAPON;
        h.allowed_weapons[RAIL] = REGULAR_WEAPON;
        h.allowed_weapons[HORNET] = REGULAR_WEAPON;
        h.allowed_weapons[LANCE] = DOGFIGHT_WEAPON;
        // Mallard: one gun, two missile banks of 30, the second restricted to
        // Darts.
        ship_class_info &m = Ship_classes[MALLARD];
        strcpy(m.name, "Mallard");
        m.primary_bank_count = 1;
        m.primary_bank_weapons[0] = RED;
        m.secondary_bank_count = 2;
        m.secondary_bank_weapons[0] = HORNET;
        m.secondary_bank_weapons[1] = DART;
        m.secondary_bank_capacity[0] = 30;
        m.secondary_bank_capacity[1] = 30;
        m.allowed_weapons[RED] = REGULAR_WEAPON;
        m.allowed_weapons[HORNET] = REGULAR_WEAPON;
        m.allowed_weapons[LANCE] = REGULAR_WEAPON;
        m.allowed_weapons[DART] = REGULAR_WEAPON;
        m.bank_restricted[4] = REGULAR_WEAPON;
        m.bank_allowed_weapons[4][DART] = REGULAR_WEAPON;
        Num_ship_classes = SHIPS;

        Num_player_weapon_precedence = 0;
        memset(Team_pools, 0, sizeof(Team_pools));
        for (team_pool &tp : Team_pools) {
            tp.default_ship = -1;
        }
        Common_team = 0;
        common_set_team_pointers(0);
        clear_loadout();
        // One player wing, its ships not tied to the mission.
        Ship_select_num_wings = 1;
        for (int t = 0; t < MAX_LOADOUT_TEAMS; t++) {
            for (ss_wing_record &wr : Ship_select_wings[t]) {
                wr.wing_num = -1;
                wr.num_slots = 0;
                wr.from_parse_objects = 0;
                for (ss_slot_record &s : wr.slots) {
                    s = {SS_SLOT_LOCKED, -1, -1};
                }
            }
        }
        Wl_selected_slot = -1;
        Wl_inited = 0;
        teamselect_reset();
    }

    void TearDown() override
    {
        game_mode = GM_NORMAL;
        netgame.type_flags = 0;
        local_net_player = nullptr;
        for (net_player &np : net_players) {
            np = net_player();
        }
        clear_loadout();
        common_clear_team_pointers();
        Ship_select_num_wings = 0;
        Num_player_weapon_precedence = 0;
        memset(Team_pools, 0, sizeof(Team_pools));
        memset(Ship_classes, 0, sizeof(ship_class_info) * SHIPS);
        memset(Weapon_classes, 0, sizeof(weapon_class_info) * WEAPONS);
        Num_ship_classes = 0;
        Num_weapon_types = 0;
        memset(&Stored_loadout, 0, sizeof(Stored_loadout));
        teamselect_reset();
        // The models the screens showed stay loaded until the next level
        // start unloads them in the game.
        model_unload_all();
        Base::TearDown();
    }

    static void clear_loadout()
    {
        memset(Loadout_ship_pools, 0, sizeof(Loadout_ship_pools));
        memset(Loadout_weapon_pools, 0, sizeof(Loadout_weapon_pools));
        for (int t = 0; t < MAX_LOADOUT_TEAMS; t++) {
            for (loadout_slot &s : Loadout_wing_slots[t]) {
                empty_slot(s);
            }
        }
    }

    static void empty_slot(loadout_slot &s)
    {
        s.ship_class = -1;
        for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
            s.weapon_class[b] = -1;
            s.weapon_count[b] = -1;
        }
    }

    // Slot `slot` flies class sc with the banks given (bank -> class, count);
    // the class's other banks are empty (count 0), banks it lacks -1.
    static void fill_slot(int slot, int sc, const std::map<int, std::pair<int, int>> &banks = {})
    {
        loadout_slot &s = Cur_wing_slots[slot];
        empty_slot(s);
        s.ship_class = sc;
        const ship_class_info &sip = Ship_classes[sc];
        for (int i = 0; i < sip.primary_bank_count; i++) {
            s.weapon_count[i] = 0;
        }
        for (int i = 0; i < sip.secondary_bank_count; i++) {
            s.weapon_count[3 + i] = 0;
        }
        for (const auto &b : banks) {
            s.weapon_class[b.first] = b.second.first;
            s.weapon_count[b.first] = b.second.second;
        }
    }

    // Marks slots of wing 0 as filled ship slots of a player wing.
    static void use_wing(int slots)
    {
        Ship_select_wings[Common_team][0].wing_num = 0;
        Ship_select_wings[Common_team][0].num_slots = slots;
        for (int i = 0; i < slots; i++) {
            Ship_select_wings[Common_team][0].slots[i] = {SS_SLOT_FILLED, -1, -1};
        }
    }

    // Ships per class and weapons per class, in pools and slots together.
    struct totals {
        std::map<int, int> ships;
        std::map<int, int> weapons;
        bool operator==(const totals &o) const { return ships == o.ships && weapons == o.weapons; }
    };
    static totals count_all()
    {
        totals t;
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            if (Cur_ship_pool[c] > 0) {
                t.ships[c] += Cur_ship_pool[c];
            }
        }
        for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
            if (Cur_weapon_pool[w] > 0) {
                t.weapons[w] += Cur_weapon_pool[w];
            }
        }
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            const loadout_slot &s = Cur_wing_slots[i];
            if (s.ship_class >= 0) {
                t.ships[s.ship_class]++;
            }
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                if (s.weapon_class[b] >= 0 && s.weapon_count[b] > 0) {
                    t.weapons[s.weapon_class[b]] += s.weapon_count[b];
                }
            }
        }
        return t;
    }
    // Counts never below -1 in the slots, never negative in the pools (other
    // than the -1 of a class not offered), and a shipless slot holds no
    // weapons.
    static void expect_sane(const std::string &where)
    {
        for (int c = 0; c < LOADOUT_SHIP_POOL_SIZE; c++) {
            EXPECT_GE(Cur_ship_pool[c], -1) << where << ": ship pool " << c;
        }
        for (int w = 0; w < LOADOUT_WEAPON_POOL_SIZE; w++) {
            EXPECT_GE(Cur_weapon_pool[w], 0) << where << ": weapon pool " << w;
        }
        for (int i = 0; i < MAX_WSS_SLOTS; i++) {
            const loadout_slot &s = Cur_wing_slots[i];
            for (int b = 0; b < MAX_SHIP_WEAPONS; b++) {
                EXPECT_GE(s.weapon_count[b], -1) << where << ": slot " << i << " bank " << b;
                if (s.ship_class < 0) {
                    EXPECT_LE(s.weapon_count[b], 0) << where << ": shipless slot " << i << " bank " << b;
                }
            }
        }
    }

    static void go_multiplayer(uint flags)
    {
        game_mode = GM_MULTIPLAYER;
        local_net_player = &net_players[0];
        net_players[0].flags = NPF_CONNECTED | flags;
        net_players[0].player_id = 100;
    }

    // In multiplayer, net player index sits in slot of its team and the
    // team's players are placed (locked): the slots it may change are then
    // the team select rule's.
    static void place_player(int index, int team, int slot)
    {
        Ts_teams[team].locked = 1;
        net_players[index].loadout_slot_index = slot;
    }
};

using LoadoutTest = LoadoutTestOn<::testing::Test>;

}  // namespace loadouttest

#endif
