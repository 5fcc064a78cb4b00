// The energy transfer system in the headless test world: level steps,
// transfers, recharge, the speed cap and the AI's rebalance.

#include "ship/ets_fixture.h"

namespace {

using etstest::EtsWorld;

// ---------------------------------------------------------------- levels

TEST_F(EtsWorld, DefaultSplitFollowsTheSystemsPresent)
{
    object *full = make("Full");
    EXPECT_EQ(levels(full), (std::vector<int>{4, 4, 4}));
    EXPECT_FLOAT_EQ(s(full)->weapon_energy, 100.0f);

    object *no_shields = make("Full");
    strip_shields(no_shields);
    EXPECT_EQ(levels(no_shields), (std::vector<int>{6, 0, 6}));

    object *turret = make("Turret");
    EXPECT_EQ(levels(turret), (std::vector<int>{6, 6, 0}));
    object *glider = make("Glider");
    EXPECT_EQ(levels(glider), (std::vector<int>{0, 6, 6}));

    object *weapons_only = make("Turret");
    strip_shields(weapons_only);
    EXPECT_EQ(levels(weapons_only), (std::vector<int>{12, 0, 0}));
    object *engines_only = make("Glider");
    strip_shields(engines_only);
    EXPECT_EQ(levels(engines_only), (std::vector<int>{0, 0, 12}));

    // No power output: the reserve fills but the levels stay as they were.
    object *dead = make("Dead Power");
    set_levels(dead, 1, 2, 3);
    s(dead)->weapon_energy = 0.0f;
    ets_set_default_levels(dead);
    EXPECT_EQ(levels(dead), (std::vector<int>{1, 2, 3}));
    EXPECT_FLOAT_EQ(s(dead)->weapon_energy, 100.0f);
    ets_equalize(dead);
    EXPECT_EQ(levels(dead), (std::vector<int>{1, 2, 3}));

    // Equalize is the default split again.
    set_levels(full, 10, 1, 1);
    ets_equalize(full);
    EXPECT_EQ(levels(full), (std::vector<int>{4, 4, 4}));
    set_levels(no_shields, 10, 0, 2);
    ets_equalize(no_shields);
    EXPECT_EQ(levels(no_shields), (std::vector<int>{6, 0, 6}));
}

TEST_F(EtsWorld, LevelStepsFromChosenSplits)
{
    open_sound();
    object *o = make("Full", true);
    enum { W = ETS_WEAPONS, S = ETS_SHIELDS, E = ETS_ENGINES };
    struct step_case {
        std::vector<int> from;  // weapons, shields, engines
        int up;                 // 1 increase, 0 decrease
        int system;
        std::vector<int> to;
        int sound;
    };
    const step_case cases[] = {
        {{4, 4, 4}, 1, W, {6, 3, 3}, ETS_SND_CHANGE},
        {{6, 3, 3}, 1, W, {8, 2, 2}, ETS_SND_CHANGE},
        {{12, 0, 0}, 1, W, {12, 0, 0}, ETS_SND_REFUSE},
        {{11, 1, 0}, 1, W, {12, 0, 0}, ETS_SND_CHANGE},
        // The higher giver gives first; on a tie the fixed order decides.
        {{4, 5, 3}, 1, W, {6, 4, 2}, ETS_SND_CHANGE},
        {{4, 3, 5}, 1, W, {6, 2, 4}, ETS_SND_CHANGE},
        {{10, 1, 1}, 1, W, {12, 0, 0}, ETS_SND_CHANGE},
        {{4, 4, 4}, 1, E, {3, 3, 6}, ETS_SND_CHANGE},
        {{4, 0, 8}, 1, E, {2, 0, 10}, ETS_SND_CHANGE},
        // Givers at 0: the level still rises.
        {{0, 0, 4}, 1, E, {0, 0, 6}, ETS_SND_CHANGE},
        {{4, 4, 4}, 0, S, {5, 2, 5}, ETS_SND_CHANGE},
        {{5, 1, 6}, 0, S, {6, 0, 6}, ETS_SND_CHANGE},
        {{6, 1, 5}, 0, S, {6, 0, 6}, ETS_SND_CHANGE},
        // On a tie the single level goes to weapons (first in order).
        {{5, 1, 5}, 0, S, {6, 0, 5}, ETS_SND_CHANGE},
        {{4, 0, 8}, 0, S, {4, 0, 8}, ETS_SND_REFUSE},
        {{4, 4, 4}, 0, E, {5, 5, 2}, ETS_SND_CHANGE},
        // Receivers full: the levels are dropped.
        {{12, 12, 4}, 0, E, {12, 12, 2}, ETS_SND_CHANGE},
        {{12, 2, 4}, 0, E, {12, 4, 2}, ETS_SND_CHANGE},
    };
    played();
    for (const step_case &c : cases) {
        set_levels(o, c.from[0], c.from[1], c.from[2]);
        if (c.up) {
            ets_increase_level(o, c.system);
        } else {
            ets_decrease_level(o, c.system);
        }
        EXPECT_EQ(levels(o), c.to) << "from " << c.from[0] << c.from[1] << c.from[2] << " up " << c.up << " system "
                                   << c.system;
        EXPECT_EQ(played(), std::set<int>{c.sound}) << "system " << c.system;
    }

    // Other system numbers do nothing.
    set_levels(o, 4, 4, 4);
    ets_increase_level(o, 3);
    ets_decrease_level(o, -1);
    EXPECT_EQ(levels(o), (std::vector<int>{4, 4, 4}));
    EXPECT_TRUE(played().empty());
}

TEST_F(EtsWorld, AbsentSystemsAndPartnersAreSilentNoOps)
{
    open_sound();
    object *o = make("Full", true);
    strip_shields(o);
    played();
    ASSERT_EQ(levels(o), (std::vector<int>{6, 0, 6}));
    ets_decrease_level(o, ETS_ENGINES);
    EXPECT_EQ(levels(o), (std::vector<int>{8, 0, 4}));
    EXPECT_EQ(played(), std::set<int>{ETS_SND_CHANGE});
    ets_increase_level(o, ETS_SHIELDS);
    ets_decrease_level(o, ETS_SHIELDS);
    EXPECT_EQ(levels(o), (std::vector<int>{8, 0, 4}));
    EXPECT_TRUE(played().empty());

    // A lone system has no partner to trade with.
    object *lone = make("Turret", true);
    strip_shields(lone);
    played();
    ets_increase_level(lone, ETS_WEAPONS);
    ets_decrease_level(lone, ETS_WEAPONS);
    EXPECT_EQ(levels(lone), (std::vector<int>{12, 0, 0}));
    EXPECT_TRUE(played().empty());

    // Another ship than the player's makes no sound; a lone giver gives
    // both levels.
    object *other = make("Full");
    set_levels(other, 12, 0, 0);
    ets_increase_level(other, ETS_WEAPONS);
    ets_increase_level(other, ETS_SHIELDS);
    EXPECT_EQ(levels(other), (std::vector<int>{10, 2, 0}));
    EXPECT_TRUE(played().empty());
}

// ---------------------------------------------------------------- transfers

TEST_F(EtsWorld, TransfersAreCappedByRoomAndRefusedWithout)
{
    open_sound();
    object *o = make("Full", true);
    ship *sp = s(o);
    played();
    const float max_shield = sp->ship_max_shield_strength;
    ASSERT_GT(max_shield, 0.0f);

    struct transfer_case {
        bool to_shields;
        float reserve, shield, shield_pending, weapon_pending;
        float expect_shield_pending, expect_weapon_pending;
        int sound;
    };
    const transfer_case cases[] = {
        // 10 % of the reserve, when the shields have the room.
        {true, 80.0f, 100.0f, 0.0f, 0.0f, 8.0f, -8.0f, ETS_SND_CHANGE},
        // Only the room left (max - strength - pending).
        {true, 80.0f, max_shield - 3.0f, 0.0f, 0.0f, 3.0f, -3.0f, ETS_SND_CHANGE},
        {true, 80.0f, max_shield - 5.0f, 4.0f, 0.0f, 5.0f, -1.0f, ETS_SND_CHANGE},
        // Full shields, or no reserve: refused.
        {true, 80.0f, max_shield, 0.0f, 0.0f, 0.0f, 0.0f, ETS_SND_REFUSE},
        {true, 0.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, ETS_SND_REFUSE},
        // 20 % of the shields into the reserve.
        {false, 50.0f, 100.0f, 0.0f, 0.0f, -20.0f, 20.0f, ETS_SND_CHANGE},
        {false, 95.0f, 100.0f, 0.0f, 2.0f, -3.0f, 5.0f, ETS_SND_CHANGE},
        {false, 100.0f, 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, ETS_SND_REFUSE},
        {false, 50.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, ETS_SND_REFUSE},
    };
    for (const transfer_case &c : cases) {
        sp->weapon_energy = c.reserve;
        obj_set_shield_strength(o, c.shield);
        sp->target_shield_transfer = c.shield_pending;
        sp->target_weapon_transfer = c.weapon_pending;
        if (c.to_shields) {
            ets_transfer_weapons_to_shields(o);
        } else {
            ets_transfer_shields_to_weapons(o);
        }
        EXPECT_NEAR(sp->target_shield_transfer, c.expect_shield_pending, 1e-3f)
            << c.to_shields << " reserve " << c.reserve << " shield " << c.shield;
        EXPECT_NEAR(sp->target_weapon_transfer, c.expect_weapon_pending, 1e-3f)
            << c.to_shields << " reserve " << c.reserve << " shield " << c.shield;
        EXPECT_EQ(played(), std::set<int>{c.sound});
    }

    // The ship code drains a request into the shields over the next frames.
    sp->weapon_energy = 80.0f;
    obj_set_shield_strength(o, 100.0f);
    sp->target_shield_transfer = sp->target_weapon_transfer = 0.0f;
    set_levels(o, 0, 0, 4);
    world.hold_throttle(OBJ_INDEX(o), 0.0f);
    ets_transfer_weapons_to_shields(o);
    world.step(60);
    EXPECT_NEAR(obj_get_shield_strength(o), 108.0f, 0.5f);
    EXPECT_NEAR(sp->weapon_energy, 72.0f, 0.5f);
    played();

    // A dying ship or one without shields: nothing, silently.
    obj_set_shield_strength(o, 100.0f);
    sp->target_shield_transfer = sp->target_weapon_transfer = 0.0f;
    sp->flags |= SHIP_DYING;
    ets_transfer_weapons_to_shields(o);
    ets_transfer_shields_to_weapons(o);
    sp->flags &= ~SHIP_DYING;
    o->flags |= OBJ_FLAG_NO_SHIELDS;
    ets_transfer_weapons_to_shields(o);
    EXPECT_EQ(sp->target_shield_transfer, 0.0f);
    EXPECT_EQ(sp->target_weapon_transfer, 0.0f);
    EXPECT_TRUE(played().empty());
}

// ---------------------------------------------------------------- per frame

TEST_F(EtsWorld, RechargeOverTimeByLevelAndSkill)
{
    object *o = make("Full");
    ship *sp = s(o);
    const float max_shield = sp->ship_max_shield_strength;
    struct recharge_case {
        int level;
        bool player;
        float scale;  // the player's recharge scale at the skill level
    };
    const recharge_case cases[] = {
        {4, false, 1.0f}, {12, false, 1.0f}, {0, false, 1.0f}, {8, true, 1.0f}, {8, true, 0.5f}, {6, true, 2.0f},
    };
    ai_profile *profile = Mission_info.ai_profile;
    ASSERT_NE(profile, nullptr);
    for (const recharge_case &c : cases) {
        o->flags = c.player ? (o->flags | OBJ_FLAG_PLAYER_SHIP) : (o->flags & ~OBJ_FLAG_PLAYER_SHIP);
        profile->player_weapon_recharge_scale[game_skill_level] = c.scale;
        profile->player_shield_recharge_scale[game_skill_level] = c.scale;
        set_levels(o, c.level, c.level, 4);
        sp->weapon_energy = 10.0f;
        obj_set_shield_strength(o, 40.0f);
        for (int i = 0; i < 10; i++) {
            ets_update_ship(o, 0.1f);
        }
        const float f = Ets_level_fractions[c.level];
        EXPECT_NEAR(sp->weapon_energy, 10.0f + 1.0f * 0.04f * 100.0f * f * c.scale, 1e-3f) << c.level;
        EXPECT_NEAR(obj_get_shield_strength(o), 40.0f + 1.0f * 0.02f * max_shield * f * c.scale, 1e-2f) << c.level;
    }

    // Both stop at the maximum; the total never goes above it.
    o->flags &= ~OBJ_FLAG_PLAYER_SHIP;
    set_levels(o, 12, 12, 0);
    sp->weapon_energy = 99.9f;
    obj_set_shield_strength(o, max_shield - 0.1f);
    ets_update_ship(o, 5.0f);
    EXPECT_FLOAT_EQ(sp->weapon_energy, 100.0f);
    EXPECT_LE(obj_get_shield_strength(o), max_shield + 1e-3f);
    EXPECT_NEAR(obj_get_shield_strength(o), max_shield, 1e-2f);

    // Not for a zero frame time, a dying ship or a class without power.
    sp->weapon_energy = 10.0f;
    ets_update_ship(o, 0.0f);
    sp->flags |= SHIP_DYING;
    ets_update_ship(o, 1.0f);
    sp->flags &= ~SHIP_DYING;
    EXPECT_FLOAT_EQ(sp->weapon_energy, 10.0f);
    object *dead = make("Dead Power");
    s(dead)->weapon_energy = 10.0f;
    ets_update_ship(dead, 1.0f);
    EXPECT_FLOAT_EQ(s(dead)->weapon_energy, 10.0f);
}

TEST_F(EtsWorld, SpeedCapByEngineLevelAndDamage)
{
    // Pure: half speed at 0, the class maximum at 4, the overclocked speed
    // at 12, straight lines between.
    const struct {
        int level;
        float cap;
    } caps[] = {{0, 30.0f}, {2, 30.0f + 0.167f * 30.0f / 0.333f}, {4, 60.0f}, {8, 60.0f + (0.667f - 0.333f) * 30.0f / 0.667f},
                {12, 90.0f}};
    for (const auto &c : caps) {
        EXPECT_NEAR(ets_speed_cap(c.level, 60.0f, 90.0f), c.cap, 1e-3f) << c.level;
    }

    object *o = make("Full", true);
    ship *sp = s(o);
    for (const auto &c : caps) {
        sp->ets_engine_level = c.level;
        ets_update_ship(o, 0.01f);
        EXPECT_NEAR(sp->current_max_speed, c.cap, 1e-3f) << c.level;
    }

    // Engines at a quarter: the cap halves, but not for the player at the
    // lowest skill level, nor above half strength.
    ship_subsys *engine = nullptr;
    for (ship_subsys *ss = sp->subsys_list.next; ss && ss != &sp->subsys_list; ss = ss->next) {
        if (ss->system_info && ss->system_info->type == SUBSYSTEM_ENGINE) {
            engine = ss;
        }
    }
    ASSERT_NE(engine, nullptr);
    struct damage_case {
        float strength;
        int skill;
        bool player;
        float factor;
    };
    const damage_case damage[] = {
        {0.25f, 2, true, 0.5f}, {0.25f, 0, true, 1.0f}, {0.25f, 0, false, 0.5f}, {0.6f, 2, true, 1.0f},
    };
    for (const damage_case &d : damage) {
        engine->current_hits = engine->max_hits * d.strength;
        sp->subsys_info[SUBSYSTEM_ENGINE].current_hits = sp->subsys_info[SUBSYSTEM_ENGINE].total_hits * d.strength;
        game_skill_level = d.skill;
        player_obj = d.player ? o : nullptr;
        sp->ets_engine_level = 4;
        ets_update_ship(o, 0.01f);
        EXPECT_NEAR(sp->current_max_speed, 60.0f * d.factor, 1e-3f) << d.strength << " skill " << d.skill;
    }
}

TEST_F(EtsWorld, TheAiRebalancesEveryHalfSecond)
{
    object *o = make("Full");
    ship *sp = s(o);
    // Weapons and shields full: both give levels to the engines, every tick.
    ASSERT_EQ(levels(o), (std::vector<int>{4, 4, 4}));
    ets_update_ship(o, 0.25f);
    EXPECT_EQ(levels(o), (std::vector<int>{4, 4, 4}));
    timestamp_advance(0.5f);
    ets_update_ship(o, 0.001f);
    EXPECT_EQ(levels(o), (std::vector<int>{3, 3, 6}));
    ets_update_ship(o, 0.001f);
    EXPECT_EQ(levels(o), (std::vector<int>{3, 3, 6}));
    timestamp_advance(0.5f);
    ets_update_ship(o, 0.001f);
    EXPECT_EQ(levels(o), (std::vector<int>{2, 2, 8}));

    // Weak shields with weapons to spare: shields up, and a transfer.
    set_levels(o, 4, 4, 4);
    sp->weapon_energy = 70.0f;
    obj_set_shield_strength(o, sp->ship_max_shield_strength * 0.05f);
    sp->target_shield_transfer = sp->target_weapon_transfer = 0.0f;
    ets_ai_balance(o);
    EXPECT_EQ(levels(o), (std::vector<int>{3, 6, 3}));
    EXPECT_NEAR(sp->target_shield_transfer, 7.0f, 1e-3f);

    // Empty weapons, healthy shields: weapons up and energy from the shields.
    set_levels(o, 4, 4, 4);
    sp->weapon_energy = 0.0f;
    obj_set_shield_strength(o, sp->ship_max_shield_strength * 0.8f);
    sp->target_shield_transfer = sp->target_weapon_transfer = 0.0f;
    ets_ai_balance(o);
    EXPECT_EQ(levels(o), (std::vector<int>{6, 3, 3}));
    EXPECT_GT(sp->target_weapon_transfer, 0.0f);

    // Around half: low shields rise, high weapons fall (to the lower of
    // the two others first).
    set_levels(o, 6, 2, 4);
    sp->weapon_energy = 50.0f;
    obj_set_shield_strength(o, sp->ship_max_shield_strength * 0.5f);
    sp->target_shield_transfer = sp->target_weapon_transfer = 0.0f;
    ets_ai_balance(o);
    EXPECT_EQ(levels(o), (std::vector<int>{3, 5, 4}));
    // Low engines rise, taking from weapons first on a tie.
    set_levels(o, 5, 5, 2);
    ets_ai_balance(o);
    EXPECT_EQ(levels(o), (std::vector<int>{4, 4, 4}));

    // The player's ship keeps its levels; with the developer switch on its
    // reserve stays full.
    object *p = make("Full", true);
    set_levels(p, 4, 4, 4);
    s(p)->weapon_energy = 20.0f;
    timestamp_advance(0.6f);
    ets_update_ship(p, 0.001f);
    EXPECT_EQ(levels(p), (std::vector<int>{4, 4, 4}));
    EXPECT_LT(s(p)->weapon_energy, 21.0f);
    Weapons_always_full = 1;
    ets_update_ship(p, 0.001f);
    EXPECT_FLOAT_EQ(s(p)->weapon_energy, 100.0f);
}

}  // namespace
