// Subsystem strengths, lookups, the best subsystem to attack with line of
// sight against our capital ship, cargo of ships and subsystems, and the
// rotation kinds, in the headless test world.

#include "support/test_world.h"

#include "ai/ai.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "mission/missionlog_internal.h"
#include "mission/missionparse.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testworld::TestWorld;

class ShipSubsysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        mission_log_init();
        bastion = make("Bastion", "Bastion 1", {0.0f, 0.0f, 0.0f});
        ASSERT_GE(bastion, 0);
        // The headless world loads no pictures, and faces without a bitmap
        // are not solid: give the hull's textures stand-in handles.
        model = model_get_polymodel(Ships[bastion].model_num);
        ASSERT_NE(model, nullptr);
        for (int i = 0; i < model->texture_count; i++) {
            saved_maps[i] = model->textures[i].base;
            model->textures[i].base.loaded_handle = 0;
            model->textures[i].base.current_handle = 0;
        }
    }
    void TearDown() override
    {
        for (int i = 0; model && i < model->texture_count; i++) {
            model->textures[i].base = saved_maps[i];
        }
    }

    int make(const char *cls, const char *name, const vec3d &pos, int team = 0)
    {
        const int objnum = world.create_ship(cls, pos, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum >= 0 ? obj_array[objnum].instance : -1;
    }

    ship_subsys *named(int shipnum, const char *name)
    {
        ship_subsys *ss = ship_find_subsys_by_name(&Ships[shipnum], name);
        EXPECT_NE(ss, nullptr) << name;
        return ss;
    }

    TestWorld world;
    int bastion = -1;
    loaded_model *model = nullptr;
    model_texture_map saved_maps[MAX_MODEL_TEXTURES] = {};
};

TEST_F(ShipSubsysTest, LookupsByPositionNameAndWord)
{
    ship *s = &Ships[bastion];
    const int objnum = s->objnum;
    ship_subsys *first = s->subsys_list.next;
    EXPECT_EQ(ship_get_subsys_by_index(s, 0, nullptr), first);
    EXPECT_EQ(ship_get_subsys_index(first, objnum), 0);
    EXPECT_EQ(ship_get_subsys_index(nullptr, objnum), -1);
    EXPECT_EQ(ship_get_subsys_by_index(s, 1000, nullptr), nullptr);

    // Names match without regard to case and one trailing "s".
    const int turret = ship_get_subsys_index_by_name(s, "TURRET02");
    ASSERT_GE(turret, 0);
    EXPECT_EQ(ship_get_subsys_index_by_name(s, "turret02s"), turret);
    EXPECT_EQ(ship_get_subsys_by_index(s, turret, nullptr), named(bastion, "turret02"));
    EXPECT_EQ(ship_get_subsys_index(named(bastion, "turret02"), objnum), turret);
    EXPECT_EQ(ship_get_subsys_index_by_name(s, "bridge"), -1);
    EXPECT_EQ(ship_find_subsys_by_name(s, nullptr), nullptr);
    EXPECT_EQ(ship_find_subsys_by_name(nullptr, "turret01"), nullptr);
    EXPECT_EQ(ship_get_subsys_def_count(s), Ship_classes[s->ship_class].subsystem_count);

    ship_subsys *set = ship_subsys_set_ai_class(bastion, "turret03", 0);
    EXPECT_EQ(set, named(bastion, "turret03"));
    EXPECT_EQ(ship_subsys_set_ai_class(bastion, "nothing here", 0), nullptr);

    struct word_case {
        const char *name;
        bool has;
    };
    const word_case words[] = {{"navigation", true}, {"communication", true}, {"engines", true},
                               {"fighterbay", true}, {"sensors", true},       {"weapons", true},
                               {"Engines", false},   {"engine01", false},     {"turret01", false}};
    for (const word_case &w : words) {
        EXPECT_EQ(subsys_name_allows_cargo(w.name), w.has ? 1 : 0) << w.name;
    }
    EXPECT_EQ(subsys_name_allows_cargo(nullptr), 0);
}

TEST_F(ShipSubsysTest, TypeStrengthsAndTheEngineFloor)
{
    ship *s = &Ships[bastion];
    object *objp = &obj_array[s->objnum];
    // Types the ship lacks are at full strength; a dead hull has none.
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_SOLAR), 1.0f);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_TURRET), 1.0f);

    const float hull = objp->hull_strength;
    const float turret_max = s->subsys_info[SUBSYSTEM_TURRET].total_hits;
    ship_set_subsys_type_strength(s, SUBSYSTEM_TURRET, 0.25f);
    EXPECT_FLOAT_EQ(s->subsys_info[SUBSYSTEM_TURRET].current_hits, 0.25f * turret_max);
    EXPECT_FLOAT_EQ(objp->hull_strength, hull - 0.75f * turret_max);
    EXPECT_FLOAT_EQ(named(bastion, "turret04")->current_hits, 0.25f * named(bastion, "turret04")->max_hits);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_TURRET), 0.25f);
    // Nothing for a type the ship lacks.
    ship_set_subsys_type_strength(s, SUBSYSTEM_SOLAR, 0.5f);
    EXPECT_FLOAT_EQ(objp->hull_strength, hull - 0.75f * turret_max);

    // The recount keeps the sums in step and marks dead engines.
    ship_subsys *engine = named(bastion, "engine01");
    engine->current_hits = 0.0f;
    ship_recalc_subsys_strengths(s);
    EXPECT_TRUE(s->flags & SHIP_DISABLED);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_ENGINE), 0.0f);
    engine->current_hits = engine->max_hits * 0.1f;
    ship_recalc_subsys_strengths(s);
    EXPECT_FALSE(s->flags & SHIP_DISABLED);
    // One engine at 10% counts for 15%.
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_ENGINE), 0.15f);

    objp->hull_strength = 0.0f;
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_TURRET), 0.0f);
    EXPECT_FLOAT_EQ(ship_get_subsys_type_strength(s, SUBSYSTEM_SOLAR), 1.0f);

    ship_subsys probe{};
    probe.max_hits = 0.01f;
    EXPECT_FALSE(ship_subsys_is_destructible(&probe));
    probe.max_hits = 0.02f;
    EXPECT_TRUE(ship_subsys_is_destructible(&probe));
    EXPECT_FALSE(ship_subsys_is_destructible(nullptr));
}

TEST_F(ShipSubsysTest, LineOfSightThroughTheModel)
{
    object *objp = &obj_array[Ships[bastion].objnum];
    ship_subsys *top = named(bastion, "turret01");
    ship_subsys *bottom = named(bastion, "turret03");
    vec3d top_pos;
    vec3d bottom_pos;
    ship_subsys_world_position(&top_pos, objp, top);
    ship_subsys_world_position(&bottom_pos, objp, bottom);
    EXPECT_FLOAT_EQ(top_pos.y, 27.0f);
    EXPECT_FLOAT_EQ(top_pos.z, 130.0f);

    const vec3d above = {0.0f, 300.0f, 130.0f};
    const vec3d below = {0.0f, -300.0f, 130.0f};
    EXPECT_TRUE(ship_subsys_in_line_of_sight(objp, top, &above, &top_pos, 0));
    EXPECT_FALSE(ship_subsys_in_line_of_sight(objp, top, &below, &top_pos, 0));  // the hull is in the way
    EXPECT_TRUE(ship_subsys_in_line_of_sight(objp, bottom, &below, &bottom_pos, 0));

    // The facing test: the turret faces away from its ship's centre.
    float dot = 0.0f;
    vec3d dir;
    EXPECT_TRUE(ship_subsys_in_line_of_sight(objp, top, &above, &top_pos, 1, &dot, &dir));
    EXPECT_GT(dot, 0.0f);
    EXPECT_NEAR(dir.y, -1.0f, 1e-4f);
    EXPECT_FALSE(ship_subsys_in_line_of_sight(objp, bottom, &above, &bottom_pos, 1, &dot, nullptr));
    EXPECT_LT(dot, 0.0f);

    // Not a ship: never in sight.
    objp->type = OBJ_DEBRIS;
    EXPECT_FALSE(ship_subsys_in_line_of_sight(objp, top, &above, &top_pos, 0));
    objp->type = OBJ_SHIP;

    // A path's first point gives the direction; a subsystem without one has
    // none.
    ship_subsys *sensors = named(bastion, "sensors");
    vec3d out;
    const vec3d from = {0.0f, 75.0f, 0.0f};
    EXPECT_EQ(ship_subsys_path_direction(objp, sensors, &from, &out), 0);
    const vec3d first = model->paths[sensors->system_info->path_index].points[0].position;
    vec3d want;
    vec3d_normalized_dir(&want, &first, &from);
    EXPECT_NEAR(out.y, want.y, 1e-4f);
    EXPECT_NEAR(out.z, want.z, 1e-4f);
    EXPECT_GT(out.y, 0.0f);  // the path starts high above the tower
    EXPECT_EQ(ship_subsys_path_direction(objp, top, &from, &out), 1);
}

TEST_F(ShipSubsysTest, BestSubsystemWeighsAttackersAndSight)
{
    ship *s = &Ships[bastion];
    ship_subsys *t1 = named(bastion, "turret01");
    ship_subsys *t2 = named(bastion, "turret02");
    ship_subsys *t3 = named(bastion, "turret03");
    ship_subsys *t4 = named(bastion, "turret04");
    int attackers[8];
    for (int i = 0; i < 8; i++) {
        attackers[i] = make("Kestrel", nullptr, {1000.0f + 50.0f * (float)i, 0.0f, 0.0f}, 1);
    }
    auto target = [&](int i, ship_subsys *ss) { Ai_info[Ships[attackers[i]].ai_index].target_subsys = ss; };

    // Without a position: the first live one of the type.
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_TURRET, nullptr), t1);
    t1->current_hits = 0.0f;
    ship_recalc_subsys_strengths(s);
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_TURRET, nullptr), t2);
    t1->current_hits = t1->max_hits;
    ship_recalc_subsys_strengths(s);

    // From below the untargeted turrets 01 and 02 are hidden; turrets 03
    // and 04 are seen, one ship targets each (the first of a tie wins).
    const vec3d below = {0.0f, -3000.0f, 0.0f};
    target(0, t3);
    target(1, t4);
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_TURRET, &below), t3);
    // Four ships on each visible turret: the least targeted wins.
    for (int i = 0; i < 8; i++) {
        target(i, i < 4 ? t3 : t4);
    }
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_TURRET, &below), t1);

    // All turrets gone (the beam turret too): none.
    for (ship_subsys *t : {t1, t2, t3, t4, named(bastion, "turret05")}) {
        t->current_hits = 0.0f;
    }
    ship_recalc_subsys_strengths(s);
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_TURRET, &below), nullptr);
    // A type the ship never had: none.
    EXPECT_EQ(ship_get_subsys_by_index(s, -SUBSYSTEM_SOLAR, &below), nullptr);
}

TEST_F(ShipSubsysTest, CargoRevealAndHide)
{
    SAFE_STRCPY(Cargo_names[0], "Nothing");
    SAFE_STRCPY(Cargo_names[1], "Medicine");
    Num_cargo = 2;
    ship *s = &Ships[bastion];
    mission_time = 7 << 16;

    s->cargo1 = 1 | 0x40;  // the mission code's bit is not part of the index
    EXPECT_EQ(ship_reveal_cargo(s, 0), 1);
    EXPECT_TRUE(s->flags & SHIP_CARGO_REVEALED);
    EXPECT_EQ(s->time_cargo_revealed, 7 << 16);
    ASSERT_EQ(Num_log_entries, 1);
    EXPECT_EQ(Mission_log[0].type, LOG_CARGO_REVEALED);
    EXPECT_STREQ(Mission_log[0].primary_name, "Bastion 1");
    EXPECT_EQ(Mission_log[0].index, 1);
    EXPECT_EQ(ship_reveal_cargo(s, 0), 0);
    ship_hide_cargo(s, 0);
    EXPECT_FALSE(s->flags & SHIP_CARGO_REVEALED);

    // "nothing" is revealed without a log entry.
    s->cargo1 = 0;
    EXPECT_EQ(ship_reveal_cargo(s, 1), 1);
    EXPECT_EQ(Num_log_entries, 1);

    ship_subsys *ss = named(bastion, "turret02");
    ss->subsys_cargo_name = 1;
    ship_subsys_reveal_cargo(s, ss, 0);
    EXPECT_TRUE(ss->flags & SSF_CARGO_REVEALED);
    EXPECT_EQ(ss->time_subsys_cargo_revealed, 7 << 16);
    ASSERT_EQ(Num_log_entries, 2);
    EXPECT_EQ(Mission_log[1].type, LOG_CAP_SUBSYS_CARGO_REVEALED);
    EXPECT_STREQ(Mission_log[1].secondary_name, "turret02");
    ship_subsys_reveal_cargo(s, ss, 0);
    EXPECT_EQ(Num_log_entries, 2);
    ship_subsys_hide_cargo(s, ss, 0);
    EXPECT_FALSE(ss->flags & SSF_CARGO_REVEALED);
    EXPECT_EQ(Num_log_entries, 2);
    // Index 0 ("Nothing") and an index outside the table log nothing.
    for (int index : {0, 7}) {
        ss->subsys_cargo_name = index;
        ship_subsys_reveal_cargo(s, ss, 0);
        ship_subsys_hide_cargo(s, ss, 0);
    }
    EXPECT_EQ(Num_log_entries, 2);
}

TEST_F(ShipSubsysTest, RotationKinds)
{
    ship *s = &Ships[bastion];
    ship_subsys *ss = named(bastion, "turret02");
    model_subsystem_info def = *ss->system_info;
    def.turn_rate = 1.0f;
    // A turret's submodel turns as a turret: make this one a plain rotator.
    submodel_info *sm = &model->submodels[def.subobj_num];
    const int saved_movement = sm->movement_type;
    sm->movement_type = MODEL_MOVE_ROTATE;
    flFrametime = 0.1f;
    auto heading_after_frames = [&](int frames) {
        submodel_instance_init(&ss->base_instance, def.turn_rate, 0.5f);
        for (int i = 0; i < frames; i++) {
            ship_subsys_rotate(s, &def, ss, flFrametime);
        }
        return ss->base_instance.angles.h + ss->base_instance.angles.p + ss->base_instance.angles.b;
    };

    // Not a rotating subsystem: nothing turns.
    def.flags = 0;
    EXPECT_FLOAT_EQ(heading_after_frames(20), 0.0f);

    // Continuous.
    def.flags = MSS_ROTATES;
    EXPECT_NE(heading_after_frames(20), 0.0f);

    // Stepped: the angle follows the step timetable (one second into a
    // two-second transit of a quarter turn), not the turn rate.
    model_stepped_rotation steps{4, 0.0f, 2.0f, 0.25f, 1.0f, 1.0f};
    def.flags = MSS_ROTATES | MSS_STEPPED;
    def.stepped_rotation = &steps;
    submodel_instance_init(&ss->base_instance, def.turn_rate, 0.5f);
    timestamp_advance(1.0f);
    ship_subsys_rotate(s, &def, ss, flFrametime);
    const angles &a = ss->base_instance.angles;
    EXPECT_NEAR(a.h + a.p + a.b, 0.5f * 0.5f * 0.5f + 0.5f, 1e-3f);
    def.stepped_rotation = nullptr;

    // With the bank: only while the trigger is down and the bank is loaded.
    def.flags = MSS_ROTATES | MSS_ROTATES_WITH_BANK;
    def.rotation_bank = 0;
    s->weapons.current_primary_bank = 0;
    s->weapons.primary_bank_ammo[0] = 5;
    s->flags &= ~SHIP_TRIGGER_DOWN;
    EXPECT_FLOAT_EQ(heading_after_frames(20), 0.0f);
    s->flags |= SHIP_TRIGGER_DOWN;
    EXPECT_NE(heading_after_frames(20), 0.0f);
    s->weapons.primary_bank_ammo[0] = 0;
    EXPECT_FLOAT_EQ(heading_after_frames(20), 0.0f);
    s->weapons.current_primary_bank = 1;
    s->weapons.primary_bank_ammo[0] = 5;
    EXPECT_FLOAT_EQ(heading_after_frames(20), 0.0f);
    // Linked banks: any ammunition in any bank will do.
    s->weapons.num_primary_banks = 2;
    s->flags |= SHIP_PRIMARY_LINKED;
    EXPECT_NE(heading_after_frames(20), 0.0f);
    s->flags &= ~(SHIP_PRIMARY_LINKED | SHIP_TRIGGER_DOWN);

    // Triggered: the movement runs from the subsystem's animation state, not
    // the free rotation.
    def.flags = MSS_ROTATES | MSS_TRIGGERED;
    EXPECT_FLOAT_EQ(heading_after_frames(20), 0.0f);
    sm->movement_type = saved_movement;
}

}  // namespace
