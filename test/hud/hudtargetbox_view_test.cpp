// The target monitor's 3-D views through the recording renderer in the test
// world: a homing missile the player fired shows the ship it homes on (a 3-D
// frame with its own projection, the view state put back afterwards); a
// weapon without a model and not homing for the player shows no view; the
// view's detail switch turns it off. Debris, asteroids and jump nodes get
// their own views and lines; a ship's targeted subsystem is bracketed inside
// the view; the wireframe switch draws the model as lines; under EMP each
// line is scrambled as its own text item.

#include "hud/hudtargetbox.h"
#include "hud/hudtargetbox_internal.h"

#include "ai/ai.h"
#include "ai/aigoals.h"
#include "asteroid/asteroid.h"
#include "cmdline/cmdline.h"
#include "corvessan2/corvessan2.h"
#include "debris/debris.h"
#include "jumpnode/jumpnode.h"
#include "mission/missionparse.h"
#include "object/objectdock.h"
#include "model/model.h"
#include "species_defs/species_defs.h"
#include "globalincs/systemvars.h"
#include "hud/hud.h"
#include "hud/hud_internal.h"
#include "hud/hudconfig.h"
#include "hud/hudbrackets.h"
#include "hud/hudtarget.h"
#include "io/timer.h"
#include "playerman/player.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "support/test_world.h"
#include "weapon/emp.h"
#include "weapon/weapon.h"
#include "support/asteroid_fixture.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testworld::TestWorld;

class TargetMonitorView : public ::testing::Test {
protected:
    void SetUp() override
    {
        testworld::write_fixture_tables(world);
        ASSERT_TRUE(world.start());
        world.level_start();
        timestamp_set_ticker(100000);
        player_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 0.0f}, nullptr, 0, "Alpha 1");
        enemy_objnum = world.create_ship("Test Enemy", {0.0f, 0.0f, 300.0f}, nullptr, 1, "Bandit 1");
        ASSERT_GE(player_objnum, 0);
        ASSERT_GE(enemy_objnum, 0);
        Player = &Players[0];
        Player_num = 0;
        // What a flown mission may leave in the player's record.
        Player->target_is_dying = 0;
        world.set_player_pointers(player_objnum);
        target_monitor_init();
        missile_class = weapon_class_lookup_by_name("Test Missile");
        ASSERT_GE(missile_class, 0);
        saved_flags = Weapon_classes[missile_class].flags;
        saved_detail = Detail.target_view_model;
        Detail.target_view_model = 1;
        saved_species = Species;
    }
    void TearDown() override
    {
        if (Player) {
            Player->target_subsys_in_view = -1;
        }
        if (hud_targetbox_wireframe()) {
            hud_targetbox_toggle_wireframe();
        }
        jumpnode_level_close();
        Asteroid_info.clear();
        if (missile_class >= 0) {
            Weapon_classes[missile_class].flags = saved_flags;
        }
        Detail.target_view_model = saved_detail;
        Species = saved_species;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
    }
    // A missile 50 m ahead of its parent, homing on the enemy, targeted by
    // the player.
    int missile(int parent, bool homing)
    {
        if (homing) {
            Weapon_classes[missile_class].flags |= WCF_HOMING_HEAT;
        } else {
            Weapon_classes[missile_class].flags &= ~(WCF_HOMING_HEAT | WCF_HOMING_ASPECT);
        }
        const vec3d pos = {0.0f, 0.0f, 50.0f};
        const int objnum = weapon_create(&pos, &vmd_identity_matrix, missile_class, parent);
        EXPECT_GE(objnum, 0);
        if (objnum >= 0) {
            Weapons[obj_array[objnum].instance].homing_object = world.obj(enemy_objnum);
            ai_set_target(Player_ai, objnum);
        }
        return objnum;
    }
    void render()
    {
        recording_renderer::install();
        target_monitor_render();
    }
    // An asteroid of a small field at `pos`; the first call sets up six
    // asteroid types on the fixture fighter's model.
    object *rock_at(const vec3d &pos)
    {
        // The types a flown mission read from its table may name models
        // long gone: this test's own stand in for them.
        if (!rocks_ready) {
            const int rock = model_load("testfighter.tof");
            if (rock < 0) {
                return nullptr;
            }
            testutil::stand_in_asteroids(rock, 6, 100.0f, 1000.0f);
            rocks_ready = true;
        }
        object *obj = asteroid_create(&Asteroid_field, 0, 0);
        if (obj) {
            obj->pos = pos;
        }
        return obj;
    }

    // The texts drawn by the last render, in order.
    static std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_string") {
                out.push_back(c.text);
            }
        }
        return out;
    }
    static bool drew(const std::string &text)
    {
        for (const std::string &t : texts()) {
            if (t == text) {
                return true;
            }
        }
        return false;
    }
    // A model instance was placed `distance` straight ahead of the view's
    // camera (the targets here lie straight ahead of the player).
    static bool placed_ahead(float distance)
    {
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_start_instance" && c.args.size() >= 3 && std::fabs(c.args[0]) < 0.01 &&
                std::fabs(c.args[1]) < 0.01 && std::fabs(c.args[2] - distance) < 0.01) {
                return true;
            }
        }
        return false;
    }
    // A 3-D view was drawn whole: projection and view set and ended in pairs,
    // the eye back where it was.
    void expect_one_view(const vec3d &eye_before)
    {
        EXPECT_EQ(recording_renderer::count("gf_set_projection"), 1);
        EXPECT_EQ(recording_renderer::count("gf_end_projection"), 1);
        EXPECT_EQ(recording_renderer::count("gf_set_view"), recording_renderer::count("gf_end_view"));
        EXPECT_EQ(r3d_eye_position.x, eye_before.x);
        EXPECT_EQ(r3d_eye_position.y, eye_before.y);
        EXPECT_EQ(r3d_eye_position.z, eye_before.z);
    }

    TestWorld world;
    int player_objnum = -1, enemy_objnum = -1;
    int missile_class = -1;
    int saved_flags = 0;
    int saved_detail = 0;
    bool rocks_ready = false;
    std::vector<species_info> saved_species;
};

TEST_F(TargetMonitorView, AHomingMissileOfThePlayerShowsItsTarget)
{
    ASSERT_GE(missile(player_objnum, true), 0);
    const vec3d eye_before = r3d_eye_position;
    render();
    EXPECT_GE(recording_renderer::count("gf_set_projection"), 1);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), recording_renderer::count("gf_end_projection"));
    EXPECT_EQ(recording_renderer::count("gf_set_view"), recording_renderer::count("gf_end_view"));
    EXPECT_EQ(r3d_eye_position.x, eye_before.x);
    EXPECT_EQ(r3d_eye_position.y, eye_before.y);
    EXPECT_EQ(r3d_eye_position.z, eye_before.z);

    // The detail switch off: no view.
    Detail.target_view_model = 0;
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
}

TEST_F(TargetMonitorView, AWeaponWithoutAModelOrNotThePlayersShowsNoView)
{
    ASSERT_LT(Weapon_classes[missile_class].model_num, 0);  // our fixture's missile has no model
    ASSERT_GE(missile(player_objnum, false), 0);
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
    // Homing, but fired by the enemy: the missile itself, which has no model.
    ASSERT_GE(missile(enemy_objnum, true), 0);
    render();
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
}

TEST_F(TargetMonitorView, ADebrisPieceShowsItsSubmodelAndTheClassItCameFrom)
{
    object *enemy = world.obj(enemy_objnum);
    const ship *enemy_ship = world.ship_of(enemy_objnum);
    const vec3d pos = {0.0f, 0.0f, 200.0f};
    object *piece = debris_create(enemy, enemy_ship->model_num, 0, &pos, nullptr, 1, 1.0f);
    ASSERT_NE(piece, nullptr);
    ai_set_target(Player_ai, OBJ_INDEX(piece));
    const vec3d eye_before = r3d_eye_position;
    render();
    expect_one_view(eye_before);
    EXPECT_TRUE(placed_ahead(2.0f * piece->radius));
    EXPECT_TRUE(drew("debris"));
    EXPECT_TRUE(drew("Test Enemy"));
}

TEST_F(TargetMonitorView, AnAsteroidShowsItsModelItsKindAndItsImpactTime)
{
    object *obj = rock_at({0.0f, 0.0f, 400.0f});
    ASSERT_NE(obj, nullptr);
    ai_set_target(Player_ai, OBJ_INDEX(obj));
    const vec3d eye_before = r3d_eye_position;
    render();
    expect_one_view(eye_before);
    EXPECT_TRUE(placed_ahead(2.0f * obj->radius));
    EXPECT_TRUE(drew("asteroid"));
    for (const std::string &t : texts()) {
        EXPECT_EQ(t.find("impact"), std::string::npos) << "not on a collision course: " << t;
    }

    // The asteroid code brackets a threatening rock on the main view.
    recording_renderer::install();
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    hud_show_object_brackets(obj, nullptr);
    r3d_end_frame(__FILE__, __LINE__);
    EXPECT_EQ(recording_renderer::count("gf_gradient_line"), 8);

    // Ship-debris types name their species: type 4 is the second of the
    // first species.
    Species.clear();
    Species.resize(2);
    std::strcpy(Species[0].species_name, "Terran");
    std::strcpy(Species[1].species_name, "Other");
    char name[64];
    struct name_case {
        int type;
        const char *want;
    };
    for (const name_case &c : {name_case{0, "asteroid"}, name_case{2, "asteroid"}, name_case{3, "Terran debris"},
                               name_case{5, "Terran debris"}, name_case{6, "Other debris"},
                               name_case{9, "asteroid"}}) {
        Asteroids[obj->instance].type_index = c.type;
        target_monitor_asteroid_name_text(obj, name, sizeof(name));
        EXPECT_STREQ(name, c.want) << "type " << c.type;
    }
    Asteroids[obj->instance].type_index = 0;
}

TEST_F(TargetMonitorView, AJumpNodeShowsItsModelNameAndDistanceAndAHiddenOneIsDropped)
{
    const vec3d pos = {0.0f, 0.0f, 500.0f};
    jump_node *node = new jump_node(&pos);
    jumpnode_set_model(node, "testfighter.tof", 0);
    ASSERT_GE(node->modelnum, 0);
    std::strcpy(node->name, "Gate");
    ASSERT_GE(node->objnum, 0);
    ai_set_target(Player_ai, node->objnum);
    const vec3d eye_before = r3d_eye_position;
    render();
    expect_one_view(eye_before);
    EXPECT_TRUE(drew("Gate"));
    bool distance = false;
    for (const std::string &t : texts()) {
        distance = distance || t.rfind("d: ", 0) == 0;
    }
    EXPECT_TRUE(distance);

    node->flags |= JN_HIDE;
    render();
    EXPECT_EQ(Player_ai->target_obj, -1);
    EXPECT_EQ(recording_renderer::count("gf_set_projection"), 0);
}

TEST_F(TargetMonitorView, TheTargetedSubsystemIsBracketedInsideTheShipView)
{
    ship *enemy_ship = world.ship_of(enemy_objnum);
    ship_subsys *weapons = ship_find_subsys_by_name(enemy_ship, "weapons");
    ASSERT_NE(weapons, nullptr);
    ai_set_target(Player_ai, enemy_objnum);
    Player_ai->target_subsys = weapons;
    Player_ai->target_subsys_obj = enemy_objnum;

    // Changed this frame: no brackets yet.
    Player_ai->last_target_subsys = nullptr;
    render();
    const int lines_changed = recording_renderer::count("gf_line");

    // Settled and in view: square brackets in the view; hidden: the diamond
    // (which strokes diagonals).
    struct bracket_case {
        int in_view;
        bool diagonal;
    };
    for (const bracket_case &c : {bracket_case{1, false}, bracket_case{0, true}}) {
        Player_ai->last_target_subsys = weapons;
        Player->target_subsys_in_view = c.in_view;
        const vec3d real_pos = world.obj(enemy_objnum)->pos;
        render();
        EXPECT_GT(recording_renderer::count("gf_line"), lines_changed) << "in view " << c.in_view;
        bool any_diagonal = false;
        for (const recorded_call &call : recording_renderer::calls()) {
            if (call.name == "gf_line" && call.args[0] != call.args[2] && call.args[1] != call.args[3]) {
                any_diagonal = true;
            }
        }
        EXPECT_EQ(any_diagonal, c.diagonal) << "in view " << c.in_view;
        // The ship is put back where it flies.
        EXPECT_EQ(world.obj(enemy_objnum)->pos.z, real_pos.z);
    }
}

TEST_F(TargetMonitorView, TheSubsystemScreenPointIsProjectedInTheCurrentView)
{
    ship *enemy_ship = world.ship_of(enemy_objnum);
    ship_subsys *weapons = ship_find_subsys_by_name(enemy_ship, "weapons");
    ASSERT_NE(weapons, nullptr);
    object *enemy = world.obj(enemy_objnum);
    int sx = -5, sy = -5;
    Player_ai->target_subsys = nullptr;
    EXPECT_EQ(target_monitor_subsys_screen_pos(enemy, &sx, &sy), -1);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(sy, 0);

    Player_ai->target_subsys = weapons;
    recording_renderer::install();
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    // The weapons point (0, 0, 3) of a ship straight ahead lands in the
    // middle of the screen; one off to the right lands right of it.
    Player->target_subsys_in_view = 1;
    EXPECT_EQ(target_monitor_subsys_screen_pos(enemy, &sx, &sy), 1);
    EXPECT_NEAR(sx, gr_screen.max_w_unscaled / 2, 1);
    EXPECT_NEAR(sy, gr_screen.max_h_unscaled / 2, 1);
    Player->target_subsys_in_view = 0;
    enemy->pos.x = 50.0f;
    int sx_right = 0, sy_right = 0;
    EXPECT_EQ(target_monitor_subsys_screen_pos(enemy, &sx_right, &sy_right), 0);
    EXPECT_GT(sx_right, sx);
    EXPECT_NEAR(sy_right, sy, 1);
    enemy->pos.x = 0.0f;
    r3d_end_frame(__FILE__, __LINE__);
}

TEST_F(TargetMonitorView, TheWireframeSwitchDrawsTheShipAsLines)
{
    ai_set_target(Player_ai, enemy_objnum);
    auto fill_modes = []() {
        std::vector<int> modes;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_fill_mode") {
                modes.push_back((int)c.args[0]);
            }
        }
        return modes;
    };
    render();
    ASSERT_FALSE(fill_modes().empty());
    for (int mode : fill_modes()) {
        EXPECT_NE(mode, 1);
    }
    hud_targetbox_toggle_wireframe();
    EXPECT_EQ(hud_targetbox_wireframe(), 1);
    render();
    bool wire = false;
    for (int mode : fill_modes()) {
        wire = wire || mode == 1;
    }
    EXPECT_TRUE(wire);
    hud_targetbox_toggle_wireframe();
    EXPECT_EQ(hud_targetbox_wireframe(), 0);
}

TEST_F(TargetMonitorView, TheShipLinesFollowTheTargetsState)
{
    object *enemy = world.obj(enemy_objnum);
    ship *enemy_ship = world.ship_of(enemy_objnum);
    ship_class_info *sip = &Ship_classes[enemy_ship->ship_class];
    char saved_class_name[sizeof(sip->name)];
    std::memcpy(saved_class_name, sip->name, sizeof(saved_class_name));
    const int saved_wing = enemy_ship->wingnum;
    const int saved_merova = Cmdline_merova;
    ship_subsys *weapons = ship_find_subsys_by_name(enemy_ship, "weapons");
    ASSERT_NE(weapons, nullptr);
    ai_set_target(Player_ai, enemy_objnum);
    auto fixed = [](const char *text) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%s", text);
        hud_text_fix_ones(buf);
        return std::string(buf);
    };

    struct line_case {
        const char *what;
        float hull;          // fraction of the maximum
        int disabled;        // the ship's disabled flag
        int engines_out;     // engines disrupted
        int merova_wing;     // "-merova" on and the ship in a wing
        const char *class_name;
        float subsys_hits;   // < 0: no subsystem targeted
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const line_case cases[] = {
        {"healthy", 1.0f, 0, 0, 0, "Test Enemy", -1.0f, {"Bandit 1", "Test Enemy", fixed("100%")}, {"DISABLED", "DISRUPTED"}},
        {"a sliver of hull shows 1%", 0.004f, 0, 0, 0, "Test Enemy", -1.0f, {fixed("1%")}, {"0%"}},
        {"half hull", 0.5f, 0, 0, 0, "Test Enemy", -1.0f, {"50%"}, {}},
        {"disabled", 1.0f, 1, 0, 0, "Test Enemy", -1.0f, {"DISABLED"}, {"DISRUPTED"}},
        {"engines disrupted", 1.0f, 0, 1, 0, "Test Enemy", -1.0f, {"DISRUPTED"}, {"DISABLED"}},
        {"enemy wing under -merova", 1.0f, 0, 0, 1, "Test Enemy", -1.0f, {"Test Enemy"}, {"Bandit 1"}},
        {"class suffix cut", 1.0f, 0, 0, 0, "Test Enemy (Variant)", -1.0f, {"Test Enemy"}, {"Test Enemy (Variant)"}},
        {"class tag cut", 1.0f, 0, 0, 0, "Test Enemy#2", -1.0f, {"Test Enemy"}, {"Test Enemy#2"}},
        {"subsystem at 40%", 1.0f, 0, 0, 0, "Test Enemy", 8.0f, {"weapons", "40%"}, {}},
        {"subsystem destroyed", 1.0f, 0, 0, 0, "Test Enemy", 0.0f, {"weapons", "0%"}, {}},
    };
    for (const line_case &c : cases) {
        SCOPED_TRACE(c.what);
        enemy->hull_strength = enemy_ship->ship_max_hull_strength * c.hull;
        enemy_ship->flags = c.disabled ? (enemy_ship->flags | SHIP_DISABLED) : (enemy_ship->flags & ~SHIP_DISABLED);
        enemy_ship->disrupted_types = c.engines_out ? (1 << SUBSYSTEM_ENGINE) : 0;
        Cmdline_merova = c.merova_wing;
        enemy_ship->wingnum = c.merova_wing ? 0 : saved_wing;
        std::snprintf(sip->name, sizeof(sip->name), "%s", c.class_name);
        Player_ai->target_subsys = c.subsys_hits >= 0.0f ? weapons : nullptr;
        Player_ai->last_target_subsys = Player_ai->target_subsys;
        if (c.subsys_hits >= 0.0f) {
            weapons->max_hits = 20.0f;
            weapons->current_hits = c.subsys_hits;
        }
        render();
        for (const std::string &t : c.shown) {
            EXPECT_TRUE(drew(t)) << "missing " << t;
        }
        for (const std::string &t : c.hidden) {
            EXPECT_FALSE(drew(t)) << "unexpected " << t;
        }
    }
    std::memcpy(sip->name, saved_class_name, sizeof(saved_class_name));
    enemy_ship->wingnum = saved_wing;
    enemy_ship->flags &= ~SHIP_DISABLED;
    enemy_ship->disrupted_types = 0;
    Cmdline_merova = saved_merova;
    Player_ai->target_subsys = nullptr;
}

TEST_F(TargetMonitorView, AnAlternateTypeNameStandsForTheClass)
{
    ship *enemy_ship = world.ship_of(enemy_objnum);
    const int saved_count = Num_alt_type_names;
    const int saved_alt = enemy_ship->alt_type;
    ai_set_target(Player_ai, enemy_objnum);
    Num_alt_type_names = 0;
    enemy_ship->alt_type = mission_alt_type_add("Patrol Cutter");
    ASSERT_GE(enemy_ship->alt_type, 0);
    render();
    EXPECT_TRUE(drew("Patrol Cutter"));
    EXPECT_FALSE(drew("Test Enemy"));

    enemy_ship->alt_type = saved_alt;
    Num_alt_type_names = saved_count;
    render();
    EXPECT_TRUE(drew("Test Enemy"));
    EXPECT_FALSE(drew("Patrol Cutter"));
}

TEST_F(TargetMonitorView, ADestroyedSubsystemBlinksUntil1400msAfterItIsLetGo)
{
    ship *enemy_ship = world.ship_of(enemy_objnum);
    ship_subsys *weapons = ship_find_subsys_by_name(enemy_ship, "weapons");
    ASSERT_NE(weapons, nullptr);
    ai_set_target(Player_ai, enemy_objnum);
    Player_ai->target_subsys = weapons;
    weapons->max_hits = 20.0f;
    weapons->current_hits = 0.0f;
    // Restarted every frame while targeted.
    for (int frame = 0; frame < 10; frame++) {
        timestamp_set_ticker(timestamp_now() + 500);
        render();
        EXPECT_FALSE(target_monitor_flash_expired(4)) << "frame " << frame;
    }
    // Let go after the last frame: 1400 ms more.
    Player_ai->target_subsys = nullptr;
    timestamp_set_ticker(timestamp_now() + 1300);
    render();
    EXPECT_FALSE(target_monitor_flash_expired(4));
    timestamp_set_ticker(timestamp_now() + 200);
    EXPECT_TRUE(target_monitor_flash_expired(4));

    // A subsystem that cannot be destroyed never blinks.
    target_monitor_new_target_flashes();
    Player_ai->target_subsys = weapons;
    weapons->max_hits = 0.01f;
    render();
    EXPECT_FALSE(drew("0%"));
    EXPECT_TRUE(target_monitor_flash_expired(4));
    Player_ai->target_subsys = nullptr;
}

// Only rocks that endanger a ship are bracketed on the main view, and not
// the one the player already targets (its own target brackets show it) nor
// one behind the eye.
TEST_F(TargetMonitorView, RocksEndangeringAShipAreBracketedOnTheMainView)
{
    object *ahead = rock_at({0.0f, 0.0f, 400.0f});
    object *behind = rock_at({0.0f, 0.0f, -400.0f});
    ASSERT_NE(ahead, nullptr);
    ASSERT_NE(behind, nullptr);
    ai_set_target(Player_ai, -1);
    auto brackets = [&]() {
        recording_renderer::install();
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        asteroid_mark_endangering();
        r3d_end_frame(__FILE__, __LINE__);
        return recording_renderer::count("gf_gradient_line");
    };
    EXPECT_EQ(brackets(), 0) << "no rock endangers anything";

    Asteroids[ahead->instance].endangered_objnum = enemy_objnum;
    Asteroids[behind->instance].endangered_objnum = enemy_objnum;
    EXPECT_EQ(brackets(), 8) << "the rock ahead, four corners of two lines each";

    ai_set_target(Player_ai, OBJ_INDEX(ahead));
    EXPECT_EQ(brackets(), 0) << "the targeted rock is left to the target brackets";

    ai_set_target(Player_ai, -1);
    Asteroids[ahead->instance].endangered_objnum = -1;
    EXPECT_EQ(brackets(), 0) << "the rock behind the eye is not projected";
}

// The game frame's late HUD pass marks the rocks that endanger a ship while
// the player's sensors work, and not while an EMP blinds them.
TEST_F(TargetMonitorView, TheHudPassOfTheFrameMarksEndangeringRocksWhileTheSensorsWork)
{
    object *ahead = rock_at({0.0f, 0.0f, 400.0f});
    ASSERT_NE(ahead, nullptr);
    ai_set_target(Player_ai, -1);
    Hud_visible = 1;
    Hud_messages_only = 0;
    const int skill = game_skill_level;
    game_skill_level = 2;
    auto lines = [&]() {
        recording_renderer::install();
        const vec3d eye = player_obj->pos;
        const matrix orient = player_obj->orient;
        game_render_hud_3d(&eye, &orient);
        return recording_renderer::count("gf_gradient_line");
    };
    const int without = lines();
    Asteroids[ahead->instance].endangered_objnum = enemy_objnum;
    EXPECT_EQ(lines() - without, 8) << "the rock's four corners of two lines each";

    emp_start_local(1.0f, 5.0f);
    ASSERT_EQ(hud_sensors_working(player_obj, 0), 0);
    const int blinded = lines();
    Asteroids[ahead->instance].endangered_objnum = -1;
    EXPECT_EQ(lines(), blinded) << "no mark while the sensors are out";
    emp_stop_local();
    game_skill_level = skill;
}

// The extra box names the one ship the target is docked with, or counts
// them when there are more; the scan lines cross the view while the cargo
// is being scanned (a second pair with "-dualscanlines"); a rock on a
// collision course with a ship shows its time to impact.
// A rock that endangers a ship ahead of the player but off the screen to the
// right gets the off-screen indicator at the right edge, level with it,
// while that gauge (24) is shown; without the gauge, no indicator.
TEST_F(TargetMonitorView, ARockOffTheScreenGetsTheOffscreenIndicator)
{
    object *aside = rock_at({900.0f, 0.0f, 300.0f});
    ASSERT_NE(aside, nullptr);
    Asteroids[aside->instance].endangered_objnum = enemy_objnum;
    ai_set_target(Player_ai, -1);
    auto edge_lines = [&]() {
        recording_renderer::install();
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        asteroid_mark_endangering();
        r3d_end_frame(__FILE__, __LINE__);
        std::vector<recorded_call> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_line" && c.args.size() >= 4) {
                out.push_back(c);
            }
        }
        return out;
    };
    const uint shown = Hud_settings.shown_mask_low;
    Hud_settings.shown_mask_low |= 1u << 24;
    const std::vector<recorded_call> lines = edge_lines();
    ASSERT_FALSE(lines.empty());
    for (const recorded_call &c : lines) {
        EXPECT_GT(c.args[0], 0.9 * gr_screen.max_w_unscaled) << c.describe();
        EXPECT_EQ(c.args[0], c.args[2]) << "an upright bar";
        EXPECT_LT(c.args[1], gr_screen.max_h_unscaled / 2.0) << c.describe();
        EXPECT_GT(c.args[3], gr_screen.max_h_unscaled / 2.0) << c.describe();
    }

    Hud_settings.shown_mask_low &= ~(1u << 24);
    EXPECT_TRUE(edge_lines().empty());
    Hud_settings.shown_mask_low = shown;
    Asteroids[aside->instance].endangered_objnum = -1;
}

TEST_F(TargetMonitorView, DockingScanLinesAndImpactTimeLines)
{
    object *enemy = world.obj(enemy_objnum);
    ai_set_target(Player_ai, enemy_objnum);
    const int tug = world.create_ship("Test Enemy", {0.0f, 20.0f, 300.0f}, nullptr, 1, "Tug 1");
    const int barge = world.create_ship("Test Enemy", {0.0f, -20.0f, 300.0f}, nullptr, 1, "Barge 1");
    ASSERT_GE(tug, 0);
    ASSERT_GE(barge, 0);
    render();
    for (const std::string &t : texts()) {
        EXPECT_EQ(t.rfind("Docked", 0), std::string::npos) << "not docked: " << t;
    }
    dock_link_objects(enemy, 0, world.obj(tug), 0);
    render();
    EXPECT_TRUE(drew("Docked: Tug 1"));
    dock_link_objects(enemy, 1, world.obj(barge), 0);
    render();
    EXPECT_TRUE(drew("Docked: 2 objects"));
    EXPECT_FALSE(drew("Docked: Tug 1"));
    dock_unlink_objects(enemy, world.obj(barge));
    dock_unlink_objects(enemy, world.obj(tug));

    // Scan lines: one horizontal and one vertical line per pair, placed by
    // the share of the class's scan time already spent.
    ship_class_info *sip = &Ship_classes[world.ship_of(enemy_objnum)->ship_class];
    const int saved_scan_time = sip->scan_time;
    const int saved_dual = Cmdline_dualscanlines;
    sip->scan_time = 2000;
    auto long_lines = []() {
        std::vector<const recorded_call *> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_line" && c.args.size() >= 4 &&
                (std::fabs(c.args[2] - c.args[0]) >= 100.0 || std::fabs(c.args[3] - c.args[1]) >= 100.0)) {
                out.push_back(&c);
            }
        }
        return out;
    };
    struct scan_case {
        int inspect_ms;
        int dual;
        size_t lines;
    };
    for (const scan_case &c : {scan_case{0, 0, 0}, scan_case{500, 0, 2}, scan_case{500, 1, 4}, scan_case{1500, 1, 4}}) {
        Player->cargo_inspect_time = c.inspect_ms;
        Cmdline_dualscanlines = c.dual;
        render();
        EXPECT_EQ(long_lines().size(), c.lines) << c.inspect_ms << " ms, dual " << c.dual;
    }
    // Further into the scan, the first horizontal line lies lower.
    Cmdline_dualscanlines = 0;
    Player->cargo_inspect_time = 500;
    render();
    const double early_y = long_lines().at(0)->args[1];
    Player->cargo_inspect_time = 1500;
    render();
    EXPECT_GT(long_lines().at(0)->args[1], early_y);
    Player->cargo_inspect_time = 0;
    Cmdline_dualscanlines = saved_dual;
    sip->scan_time = saved_scan_time;

    // A rock 400 m ahead flying at the player at 50 m/s strikes in under
    // 8 s; the same rock drifting sideways has no impact line.
    object *rock = rock_at({0.0f, 0.0f, 400.0f});
    ASSERT_NE(rock, nullptr);
    ai_set_target(Player_ai, OBJ_INDEX(rock));
    rock->phys_info.vel = rock->phys_info.desired_vel = {0.0f, 0.0f, -50.0f};
    Asteroids[rock->instance].endangered_objnum = player_objnum;
    Asteroids[rock->instance].endangered_sig = world.obj(player_objnum)->signature;
    const float impact = asteroid_time_to_impact(rock);
    ASSERT_GT(impact, 0.0f);
    EXPECT_LT(impact, 8.0f);
    render();
    char want[32];
    std::snprintf(want, sizeof(want), "impact: %.1f sec", impact);
    EXPECT_TRUE(drew(want)) << want;
    rock->phys_info.vel = rock->phys_info.desired_vel = {50.0f, 0.0f, 0.0f};
    render();
    for (const std::string &t : texts()) {
        EXPECT_EQ(t.find("impact"), std::string::npos) << "off course: " << t;
    }
}

// A friendly ship flying waypoints shows its orders and the time to the
// end of its path at the larger of its speed and 90% of its top speed; a
// ship at rest shows "Unknown", and one off its path no time at all.
TEST_F(TargetMonitorView, AFriendOnWaypointsShowsItsOrdersAndTimeToTheEnd)
{
    const int friend_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 300.0f}, nullptr, 0, "Alpha 2");
    ASSERT_GE(friend_objnum, 0);
    ship *friend_ship = world.ship_of(friend_objnum);
    ai_info *aip = world.ai_of(friend_objnum);
    const int saved_lists = Num_waypoint_lists;
    const waypoint_list saved_path = Waypoint_lists[0];
    waypoint_list &path = Waypoint_lists[0];
    std::snprintf(path.name, sizeof(path.name), "Path");
    path.count = 2;
    path.waypoints[0] = {0.0f, 0.0f, 1000.0f};
    path.waypoints[1] = {0.0f, 0.0f, 2000.0f};
    Num_waypoint_lists = 1;
    aip->goals[0].mode = GOAL_WAYPOINTS;
    aip->goals[0].target_name = "Path";
    aip->waypoint_list = 0;
    aip->waypoint_index = 0;
    aip->waypoint_speed_cap = -1;
    friend_ship->current_max_speed = 70.0f;
    ai_set_target(Player_ai, friend_objnum);

    // 700 m to the first point and 1000 more to the last.
    struct eta_case {
        int mode;
        float speed;
        const char *want;  // null: no time line
    };
    const eta_case cases[] = {
        {AI_MODE_WAYPOINTS, 70.0f, "time to: 00:24"},   // 1700 / 70
        {AI_MODE_WAYPOINTS, 20.0f, "time to: 00:26"},   // 1700 / 63
        {AI_MODE_WAYPOINTS, 170.0f, "time to: 00:10"},  // 1700 / 170
        {AI_MODE_WAYPOINTS, 0.0f, "time to: Unknown"},
        {AI_MODE_NONE, 70.0f, nullptr},
    };
    for (const eta_case &c : cases) {
        SCOPED_TRACE(c.speed);
        aip->mode = c.mode;
        world.obj(friend_objnum)->phys_info.speed = c.speed;
        render();
        EXPECT_TRUE(drew("waypoints"));
        bool any_time = false;
        for (const std::string &t : texts()) {
            any_time = any_time || t.rfind("time to", 0) == 0;
        }
        if (c.want) {
            EXPECT_TRUE(drew(c.want)) << c.want;
        } else {
            EXPECT_FALSE(any_time);
        }
    }
    aip->goals[0].mode = -1;
    aip->goals[0].target_name = nullptr;
    aip->mode = AI_MODE_NONE;
    Waypoint_lists[0] = saved_path;
    Num_waypoint_lists = saved_lists;
}


// The same with the bundled HUD art, so the integrity bar and its status
// word are drawn too.
class TargetMonitorViewWithArt : public TargetMonitorView {
protected:
    void SetUp() override
    {
        const std::filesystem::path built = std::filesystem::path(TEST_BINARY_DIR) / "data" / "hud";
        std::filesystem::create_directories(world.tree().file("data/hud"));
        std::filesystem::copy(built, world.tree().file("data/hud"),
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        TargetMonitorView::SetUp();
    }
};

// Under an EMP each of the monitor's lines goes through the EMP text output
// as its own text item and shows that item's scrambled text; the targeted
// subsystem's name stays readable. Without a pulse the lines read plainly.
TEST_F(TargetMonitorViewWithArt, UnderAnEmpEachLineIsScrambledAsItsOwnTextItem)
{
    const int friend_objnum = world.create_ship("Test Fighter", {0.0f, 0.0f, 300.0f}, nullptr, 0, "Alpha 2");
    const int tug = world.create_ship("Test Fighter", {0.0f, 20.0f, 300.0f}, nullptr, 0, "Tug 1");
    ASSERT_GE(friend_objnum, 0);
    ASSERT_GE(tug, 0);
    dock_link_objects(world.obj(friend_objnum), 0, world.obj(tug), 0);
    ship *friend_ship = world.ship_of(friend_objnum);
    ship_subsys *weapons = ship_find_subsys_by_name(friend_ship, "weapons");
    ASSERT_NE(weapons, nullptr);
    ai_set_target(Player_ai, friend_objnum);
    Player_ai->target_subsys = Player_ai->last_target_subsys = weapons;
    Player_ai->target_distance = 300.0f;
    Player_ai->target_distance_trend = 2;
    auto draw = [&]() {
        render();
        target_monitor_draw_distance_speed();
    };
    auto fixed = [](const char *text) {
        char buf[32];
        std::snprintf(buf, sizeof(buf), "%s", text);
        hud_text_fix_ones(buf);
        return std::string(buf);
    };

    struct line {
        int item;
        std::string text;
    };
    const line lines[] = {
        {24, "Alpha 2"}, {18, "Test Fighter"}, {23, fixed("100%")}, {25, "ok"},
        {15, "no orders"}, {17, "Docked: Tug 1"}, {20, fixed("d: 300")},
    };
    emp_level_init();
    draw();
    for (const line &l : lines) {
        EXPECT_TRUE(drew(l.text)) << "without a pulse: " << l.text;
    }
    EXPECT_TRUE(drew("weapons"));

    Emp_local_intensity = EMP_INTENSITY_MAX;
    draw();
    for (const line &l : lines) {
        SCOPED_TRACE(l.text);
        const emp_text_entry &e = Emp_text_cache[l.item];
        EXPECT_NE(e.change_time, -1) << "item " << l.item << " was not used";
        EXPECT_TRUE(drew(e.text)) << "item " << l.item << " shows " << e.text;
        EXPECT_FALSE(drew(l.text));
    }
    EXPECT_TRUE(drew("weapons")) << "the subsystem line is not scrambled";
    EXPECT_EQ(Emp_text_cache[16].change_time, -1) << "no time line without orders";

    emp_level_init();
    dock_unlink_objects(world.obj(friend_objnum), world.obj(tug));
    Player_ai->target_subsys = Player_ai->last_target_subsys = nullptr;
}

}  // namespace
