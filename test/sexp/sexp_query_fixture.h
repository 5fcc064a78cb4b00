// The world of the query operator tests: the status operators' mission world
// ("Alpha 1" and "Alpha 2" of wing "Alpha" and "Enemy 1" present, "Beta 1"
// waiting, wing "Gamma" still to come) with a table runner whose rows change
// the live state of the present ships (banks and ammunition, shields and
// hull, flags, positions, the player's record, the game mode). Everything a
// row may change is put back before the next row, so rows stay independent.
#ifndef TEST_PARSE_SEXP_QUERY_FIXTURE_H
#define TEST_PARSE_SEXP_QUERY_FIXTURE_H

#include "sexp/sexp_status_fixture.h"

#include "ai/ai.h"
#include "corvessan2/corvessan2.h"
#include "network/multi.h"
#include "object/object.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace sexpquery {

class QueryWorldTest;

// One row: set-up on the restored world, the formula, the mission time it is
// asked at, the result and the value cached in its node.
struct query_row {
    void (*setup)(QueryWorldTest &w);
    const char *formula;
    double seconds;
    int result;
    int value;
};

// A byte copy of a record that is put back in place later (the records hold
// links into the tables, which stay valid while nothing is created or freed).
template <typename T>
struct saved_bytes {
    std::vector<unsigned char> bytes;
    T *where = nullptr;
    void save(T *p)
    {
        where = p;
        bytes.assign(reinterpret_cast<unsigned char *>(p), reinterpret_cast<unsigned char *>(p) + sizeof(T));
    }
    void restore() const
    {
        if (where) {
            std::memcpy(static_cast<void *>(where), bytes.data(), sizeof(T));
        }
    }
};

class QueryWorldTest : public sexpstatus::StatusWorldTest {
public:
    ship &ship_at(int objnum) { return Ships[obj_array[objnum].instance]; }
    object &obj_at(int objnum) { return obj_array[objnum]; }
    int class_of(const char *name) const { return ship_class_lookup_by_name(name); }
    int weapon_of(const char *name) const { return weapon_class_lookup_by_name(name); }

    // The ship's primary banks: a weapon class, its ammunition and start
    // ammunition per bank (ammunition is only read for ballistic weapons).
    void primaries(int objnum, std::initializer_list<std::initializer_list<int>> banks)
    {
        ship_weapon &sw = ship_at(objnum).weapons;
        sw.num_primary_banks = (int)banks.size();
        int b = 0;
        for (const auto &bank : banks) {
            const int *v = bank.begin();
            sw.primary_bank_weapons[b] = v[0];
            sw.primary_bank_ammo[b] = v[1];
            sw.primary_bank_start_ammo[b] = v[2];
            b++;
        }
    }
    void secondaries(int objnum, std::initializer_list<std::initializer_list<int>> banks)
    {
        ship_weapon &sw = ship_at(objnum).weapons;
        sw.num_secondary_banks = (int)banks.size();
        int b = 0;
        for (const auto &bank : banks) {
            const int *v = bank.begin();
            sw.secondary_bank_weapons[b] = v[0];
            sw.secondary_bank_ammo[b] = v[1];
            sw.secondary_bank_start_ammo[b] = v[2];
            b++;
        }
    }
    void quadrants(int objnum, float q0, float q1, float q2, float q3)
    {
        object &o = obj_at(objnum);
        o.shield_quadrant[0] = q0;
        o.shield_quadrant[1] = q1;
        o.shield_quadrant[2] = q2;
        o.shield_quadrant[3] = q3;
    }
    // The ship becomes the local player's.
    void make_player(int objnum)
    {
        player_obj = &obj_array[objnum];
        Player->objnum = objnum;
    }
    // A multiplayer game in which net player index flies the object with
    // the given pilot record.
    void net_player_flies(int index, int objnum, player *pilot)
    {
        game_mode |= GM_MULTIPLAYER;
        net_players[index].flags = NPF_CONNECTED;
        net_players[index].objnum = objnum;
        net_players[index].pilot = pilot;
    }

protected:
    void SetUp() override
    {
        sexpstatus::StatusWorldTest::SetUp();
        for (int objnum : {alpha1, alpha2, enemy1}) {
            saved_ships.emplace_back();
            saved_ships.back().save(&ship_at(objnum));
            saved_objects.emplace_back();
            saved_objects.back().save(&obj_at(objnum));
            ship &s = ship_at(objnum);
            for (ship_subsys *ss = s.subsys_list.next; ss && ss != &s.subsys_list; ss = ss->next) {
                saved_hits.push_back({ss, ss->current_hits});
            }
        }
        for (int i = 0; i < Num_ship_classes; i++) {
            saved_class_flags.push_back(Ship_classes[i].flags);
            saved_class_ai.push_back(Ship_classes[i].ai_class);
        }
        saved_players.save(&Players);
        saved_player_ptr = Player;
        saved_player_num = Player_num;
        if (!Player) {
            player_init();
        }
        saved_net_players.save(&net_players);
        saved_player_obj = player_obj;
        saved_player_ship = Player_ship;
        saved_game_mode = game_mode;
        saved_skill = game_skill_level;
        saved_netgame.save(&netgame);
        std::memcpy(saved_scores, teamplay_scores, sizeof(saved_scores));
    }
    void TearDown() override
    {
        restore_world();
        Player = saved_player_ptr;
        Player_num = saved_player_num;
        sexpstatus::StatusWorldTest::TearDown();
    }
    void restore_world()
    {
        for (const auto &s : saved_ships) {
            s.restore();
        }
        for (const auto &o : saved_objects) {
            o.restore();
        }
        for (const auto &h : saved_hits) {
            h.first->current_hits = h.second;
        }
        for (size_t i = 0; i < saved_class_flags.size(); i++) {
            Ship_classes[i].flags = saved_class_flags[i];
            Ship_classes[i].ai_class = saved_class_ai[i];
        }
        saved_players.restore();
        saved_net_players.restore();
        player_obj = saved_player_obj;
        Player_ship = saved_player_ship;
        game_mode = saved_game_mode;
        game_skill_level = saved_skill;
        saved_netgame.restore();
        std::memcpy(teamplay_scores, saved_scores, sizeof(saved_scores));
        for (ai_good_secondary &entry : Ai_good_secondaries) {
            entry.team = -1;
            entry.weapon_class = -1;
            entry.seconds = -1;
            entry.ship_name = nullptr;
        }
    }
    void check_rows(const query_row *rows, size_t count)
    {
        for (size_t i = 0; i < count; i++) {
            const query_row &row = rows[i];
            SCOPED_TRACE(testing::Message() << "row " << i << ": " << row.formula);
            sexp_init();
            restore_world();
            reset_facts();
            if (row.setup) {
                row.setup(*this);
            }
            int value = 0;
            EXPECT_EQ(eval_at(row.formula, row.seconds, &value), row.result);
            EXPECT_EQ(value, row.value);
        }
    }

    std::vector<saved_bytes<ship>> saved_ships;
    std::vector<saved_bytes<object>> saved_objects;
    std::vector<std::pair<ship_subsys *, float>> saved_hits;
    std::vector<uint> saved_class_flags;
    std::vector<int> saved_class_ai;
    saved_bytes<player[MAX_PLAYERS]> saved_players;
    saved_bytes<net_player[MAX_NET_PLAYERS]> saved_net_players;
    saved_bytes<netgame_info> saved_netgame;
    player *saved_player_ptr = nullptr;
    int saved_player_num = 0;
    object *saved_player_obj = nullptr;
    ship *saved_player_ship = nullptr;
    int saved_game_mode = 0;
    int saved_skill = 0;
    int saved_scores[MULTI_TEAM_COUNT] = {0, 0};
};

}  // namespace sexpquery

#endif
