// AI flying the bundled ships in the running world: fighters link their
// guns in an attack, a bomber pairs its missiles against a big ship's hull,
// evading fighters weave at the rates the bundled AI table gives for each
// skill level, and the AI table's values are checked against their scales
// as it loads.

#include "../bmpman/bm_test_util.h"
#include "ai/ai_internal.h"
#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "ai/aigoals.h"
#include "ai/aiturret.h"
#include "ai/awacs.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

class AiFlightWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_skill_ = game_skill_level;
        game_skill_level = 2;
        world.use_bundled_data();
        // Stand-ins for the hull textures: a face without its texture is not
        // solid, and shots would pass through the hulls.
        for (const char *name : {"hull_capital", "hull_dark", "hull_holmar", "hull_kethra", "hull_bomber"}) {
            world.tree().write(std::string("data/maps/") + name + ".tga", bmtest::header_text(16, 16, 16));
        }
    }
    void TearDown() override
    {
        game_skill_level = saved_skill_;
    }
    void start()
    {
        ASSERT_TRUE(world.start());
        // The profiles are read once per run; a test before may have
        // emptied them.
        if (Num_ai_profiles == 0) {
            ai_profiles_parse(nullptr);
        }
        friendly_ = iff_lookup_by_name("Friendly");
        hostile_ = iff_lookup_by_name("Hostile");
        ASSERT_GE(friendly_, 0);
        ASSERT_GE(hostile_, 0);
    }

    // A copy of a bundled ship class under another name with other class
    // flags, as an add-on ship table.
    void add_variant(const char *of, const char *name, const char *flags)
    {
        std::ifstream in(world.tree().file("data/tables/ships.tbl"));
        std::stringstream text;
        text << in.rdbuf();
        const std::string all = text.str();
        const std::string head = std::string("$Name: ") + of + "\n";
        const size_t from = all.find(head);
        ASSERT_NE(from, std::string::npos) << of;
        size_t to = all.find("\n$Name:", from + head.size());
        if (to == std::string::npos) {
            to = all.find("\n#End", from);
        }
        std::string block = all.substr(from, to - from + 1);
        block.replace(0, head.size(), std::string("$Name: ") + name + "\n");
        const size_t f = block.find("$Flags:");
        ASSERT_NE(f, std::string::npos);
        block.replace(f, block.find('\n', f) - f, std::string("$Flags: ") + flags);
        world.table("variant-shp.tbm", "#Ship Classes\n" + block + "#End\n");
    }

    // Weapons fired by a ship so far, by signature: the class of each.
    static void note_shots(int shooter, std::map<int, int> &shots)
    {
        for (object *o = obj_used_list.next; o && o != &obj_used_list; o = o->next) {
            if (o->type == OBJ_WEAPON && o->parent == shooter && !shots.count(o->signature)) {
                shots[o->signature] = Weapons[o->instance].weapon_info_index;
            }
        }
    }

    testworld::TestWorld world;
    int friendly_ = -1;
    int hostile_ = -1;
    int saved_skill_ = 2;
};

// Two minutes into a mission a Kestrel attacking a Heron links its two
// guns: the laser and the rail gun fire together.
TEST_F(AiFlightWorld, AFighterInAnAttackLinksItsGuns)
{
    start();
    world.level_start(5);
    mission_time = 150 * F1_0;
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 0.0f}, nullptr, friendly_, "Kestrel 1");
    const int heron = world.create_ship("Heron", {0.0f, 0.0f, 600.0f}, nullptr, hostile_, "Heron 1");
    ASSERT_GE(kestrel, 0);
    ASSERT_GE(heron, 0);
    ASSERT_EQ(world.ship_of(kestrel)->weapons.num_primary_banks, 2);
    world.hold_throttle(heron, 0.3f);
    ai_start_attack(world.obj(kestrel), world.obj(heron), 0, 0);

    std::map<int, int> shots;
    bool linked = false;
    for (int f = 0; f < 30 * 20 && world.obj(heron); f++) {
        world.step(1);
        note_shots(kestrel, shots);
        linked = linked || (world.ship_of(kestrel)->flags & SHIP_PRIMARY_LINKED);
    }
    EXPECT_TRUE(linked);
    std::set<int> classes;
    for (const auto &s : shots) {
        classes.insert(s.second);
    }
    EXPECT_TRUE(classes.count(weapon_class_lookup_by_name("Red Laser")));
    EXPECT_TRUE(classes.count(weapon_class_lookup_by_name("Rail Gun")));
}

// A bomber working over a big ship's hull (a cruiser on the capital ship's
// model) fires linked guns and its missiles in pairs.
TEST_F(AiFlightWorld, ABomberOnABigShipsHullDualFires)
{
    add_variant("Bastion", "Picket Cruiser", "( \"cruiser\" )");
    start();
    world.level_start(6);
    awacs_level_init();
    const int cruiser = world.create_ship("Picket Cruiser", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Cruiser 1");
    ASSERT_GE(cruiser, 0);
    world.hold_throttle(cruiser, 0.0f);
    ship *big = world.ship_of(cruiser);
    for (ship_subsys *ss = big->subsys_list.next; ss != &big->subsys_list; ss = ss->next) {
        ss->turret_flags |= TURRET_FLAG_LOCKED;
    }
    const int mallard = world.create_ship("Mallard", {0.0f, 200.0f, -1500.0f}, nullptr, friendly_, "Mallard 1");
    ASSERT_GE(mallard, 0);
    ai_start_attack(world.obj(mallard), world.obj(cruiser), 0, 0);

    // Hornets launched per frame, from the frame the pairing was decided on.
    const int hornet = weapon_class_lookup_by_name("Hornet Missile");
    std::map<int, int> shots;
    std::vector<int> launches;
    bool dual = false;
    bool linked = false;
    for (int f = 0; f < 30 * 60; f++) {
        world.step(1);
        note_shots(mallard, shots);
        int hornets = 0;
        for (const auto &s : shots) {
            hornets += s.second == hornet ? 1 : 0;
        }
        const ship *s = world.ship_of(mallard);
        ASSERT_NE(s, nullptr);
        if (dual) {
            launches.push_back(hornets);
        }
        dual = dual || (s->flags & SHIP_SECONDARY_DUAL_FIRE);
        linked = linked || (s->flags & SHIP_PRIMARY_LINKED);
    }
    EXPECT_TRUE(linked);
    EXPECT_TRUE(dual);
    // After that every launch is a pair: the count of Hornets fired grows by
    // two at a time.
    int pairs = 0;
    for (size_t i = 1; i < launches.size(); i++) {
        const int step = launches[i] - launches[i - 1];
        EXPECT_TRUE(step == 0 || step == 2) << "frame " << i << ": " << step;
        pairs += step == 2 ? 1 : 0;
    }
    EXPECT_GE(pairs, 2);
}

// Fighters in an evasive turn near an enemy weave (turn for a point 1000
// off the enemy's flank) in a share of their frames that the bundled table
// gives as a percentage for the pilots' skill level: Kestrel pilots are
// "Regular" (25, 35, 45, 55, 65 from "Very Easy" to "Insane").
TEST_F(AiFlightWorld, EvadingFightersWeaveAtTheirSkillLevelsRate)
{
    start();
    const float expected[5] = {0.25f, 0.35f, 0.45f, 0.55f, 0.65f};
    for (int level = 0; level < 5; level++) {
        SCOPED_TRACE(testing::Message() << "skill level " << level);
        game_skill_level = level;
        world.level_start(30 + (unsigned)level);
        const int enemy = world.create_ship("Heron", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Heron 1");
        ASSERT_GE(enemy, 0);
        world.hold_throttle(enemy, 0.0f);
        const int count = 10;
        std::vector<int> evaders;
        std::vector<vec3d> places;
        for (int i = 0; i < count; i++) {
            // On a ring 150 ahead of the enemy, facing away from it.
            const float a = 6.2831853f * (float)i / (float)count;
            places.push_back({100.0f * cosf(a), 100.0f * sinf(a), 120.0f});
            char name[32];
            snprintf(name, sizeof(name), "Evader %d", i);
            evaders.push_back(world.create_ship("Kestrel", places.back(), nullptr, friendly_, name));
            ASSERT_GE(evaders.back(), 0);
            EXPECT_FLOAT_EQ(world.ai_of(evaders.back())->evasion, expected[level] * 100.0f);
        }
        int weaves = 0;
        int samples = 0;
        for (int round = 0; round < 40; round++) {
            for (int i = 0; i < count; i++) {
                object *o = world.obj(evaders[i]);
                ai_info *a = world.ai_of(evaders[i]);
                ASSERT_NE(a, nullptr);
                o->pos = places[i];
                o->orient = vmd_identity_matrix;
                o->phys_info.vel = vmd_zero_vector;
                o->phys_info.rotvel = vmd_zero_vector;
                a->mode = AI_MODE_EVADE;
                a->submode = 0;
                a->target_obj = enemy;
                a->target_sig = world.obj(enemy)->signature;
                // A mark the weave replaces and the fallback keeps.
                a->evade_point = {places[i].x, places[i].y, places[i].z + 1.0f};
            }
            world.step(1);
            for (int i = 0; i < count; i++) {
                const ai_info *a = world.ai_of(evaders[i]);
                ASSERT_EQ(a->mode, AI_MODE_EVADE);
                const vec3d mark = {places[i].x, places[i].y, places[i].z + 1.0f};
                weaves += vec3d_dist(&a->evade_point, &mark) > 500.0f ? 1 : 0;
                samples++;
            }
        }
        const float rate = (float)weaves / (float)samples;
        EXPECT_NEAR(rate, expected[level], 0.09f);
    }
}

// The bundled table loads without a warning; a value off its scale loads
// with one naming the class and the key.
TEST_F(AiFlightWorld, AiTableValuesOffTheirScaleAreNamedAsTheyLoad)
{
    start();
    for (const std::string &w : world.warnings().messages()) {
        EXPECT_EQ(w.find("AI class"), std::string::npos) << w;
    }
    EXPECT_GE(Num_ai_classes, 5);

    world.warnings().clear();
    world.table("ai.tbl", "#AI Classes\n"
                          "$Name: Shy\n"
                          "$accuracy: 0.5, 0.5, 0.5, 0.5, 1.5\n"
                          "$evasion: 10, 20, 30, 40, 150\n"
                          "$courage: -5, 20, 30, 40, 50\n"
                          "$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                          "$Name: Bold\n"
                          "$accuracy: 0, 0.25, 0.5, 0.75, 1\n"
                          "$evasion: 0, 25, 50, 75, 100\n"
                          "$courage: 0, 25, 50, 75, 100\n"
                          "$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                          "#End\n");
    ai_free_classes();
    ai_parse_table();
    ASSERT_EQ(Num_ai_classes, 2);
    EXPECT_TRUE(world.warnings().contains("AI class 'Shy': $accuracy:")) << world.warnings().joined();
    EXPECT_TRUE(world.warnings().contains("AI class 'Shy': $evasion:")) << world.warnings().joined();
    EXPECT_TRUE(world.warnings().contains("AI class 'Shy': $courage:")) << world.warnings().joined();
    EXPECT_FALSE(world.warnings().contains("'Bold'")) << world.warnings().joined();
    // The values load as written.
    EXPECT_FLOAT_EQ(Ai_classes[0].evasion[4], 150.0f);
}

// The dock-point names of one mission's goals do not stay for the next: a
// long run keeps accepting new names.
TEST_F(AiFlightWorld, DockPointNamesStartAfreshWithEachLevel)
{
    start();
    for (int level = 0; level < 4; level++) {
        world.level_start(50 + (unsigned)level);
        for (int i = 0; i < 10; i++) {
            char name[32];
            snprintf(name, sizeof(name), "level %d point %d", level, i);
            EXPECT_GE(ai_dock_point_name_store(name), 0) << name;
        }
    }
    EXPECT_FALSE(world.warnings().contains("Too many dock point names")) << world.warnings().joined();
}

// Deleting one of a docked pair (a support ship serving a fighter, say)
// runs the AI's undock bookkeeping: the fighter is no longer being rearmed.
TEST_F(AiFlightWorld, DeletingOneOfADockedPairUndocksBothForTheAi)
{
    start();
    world.level_start(60);
    const int ferry = world.create_ship("Ferry", {0.0f, 0.0f, 0.0f}, nullptr, friendly_, "Ferry 1");
    const int kestrel = world.create_ship("Kestrel", {0.0f, 0.0f, 60.0f}, nullptr, friendly_, "Kestrel 1");
    ASSERT_GE(ferry, 0);
    ASSERT_GE(kestrel, 0);
    ai_do_objects_docked_stuff(world.obj(ferry), 0, world.obj(kestrel), 0);
    ASSERT_TRUE(dock_check_docked_with(world.obj(ferry), world.obj(kestrel)));
    world.ai_of(kestrel)->flags |= AI_FLAG_BEING_REARMED;
    world.ai_of(kestrel)->support_obj = ferry;
    world.ai_of(ferry)->support_obj = kestrel;

    obj_delete(ferry);
    EXPECT_FALSE(obj_is_docked(world.obj(kestrel)));
    EXPECT_FALSE(world.ai_of(kestrel)->flags & AI_FLAG_BEING_REARMED);
    EXPECT_EQ(world.ai_of(kestrel)->support_obj, -1);
}

// The player's ship under AI control disarming a capital ship: when the
// targeted turret dies the next turret is taken and the player's missile
// lock starts over.
TEST_F(AiFlightWorld, APlayerDisarmingStartsItsLockOverOnTheNextTurret)
{
    start();
    player_init();
    world.level_start(61);
    const int bastion = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, hostile_, "Bastion 1");
    const int me = world.create_ship("Kestrel", {0.0f, 300.0f, -1200.0f}, nullptr, friendly_, "Alpha 1");
    ASSERT_GE(bastion, 0);
    ASSERT_GE(me, 0);
    world.hold_throttle(bastion, 0.0f);
    ship *big = world.ship_of(bastion);
    for (ship_subsys *ss = big->subsys_list.next; ss != &big->subsys_list; ss = ss->next) {
        ss->turret_flags |= TURRET_FLAG_LOCKED;
    }
    object *mine = world.obj(me);
    mine->flags |= OBJ_FLAG_PLAYER_SHIP;
    player_obj = mine;
    Player_ship = world.ship_of(me);
    Player_ai = world.ai_of(me);
    const int saved_ai_controlled = player_ai_controlled;
    player_ai_controlled = 1;
    ai_add_ship_goal_order(GOAL_SOURCE_ORDER_SHIP, GOAL_DISARM_SHIP, -2, "Bastion 1", Player_ai);
    world.step(30);
    ASSERT_EQ(Player_ai->target_obj, bastion);
    ship_subsys *first = Player_ai->target_subsys;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->system_info->type, SUBSYSTEM_TURRET);

    // A Lance (two seconds to lock) selected and almost locked.
    ship_weapon *sw = &Player_ship->weapons;
    sw->secondary_bank_weapons[sw->current_secondary_bank] = weapon_class_lookup_by_name("Lance Missile");
    Player->lock_seconds_left = 0.1f;
    first->current_hits = 0.0f;
    world.step(1);
    EXPECT_NE(Player_ai->target_subsys, first);
    ASSERT_NE(Player_ai->target_subsys, nullptr);
    EXPECT_EQ(Player_ai->target_subsys->system_info->type, SUBSYSTEM_TURRET);
    // Half the Lance's lock time to go.
    EXPECT_FLOAT_EQ(Player->lock_seconds_left, 1.0f);

    player_ai_controlled = saved_ai_controlled;
    mine->flags &= ~OBJ_FLAG_PLAYER_SHIP;
    player_obj = nullptr;
    Player_ship = nullptr;
    Player_ai = nullptr;
}

}  // namespace
