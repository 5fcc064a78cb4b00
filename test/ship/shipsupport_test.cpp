// Support ships, fighter bays and warp-out checks with our bundled ships.

#include "support/test_world.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "corvessan2/corvessan2.h"
#include "iff_defs/iff_defs.h"
#include "mission/missionparse.h"
#include "network/multi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testworld::TestWorld;

// Checks the rules for support ships, fighter bays and warp-out against ships placed in a headless
// world. SetUp starts the world, saves the mission, skill and team globals and gives them known
// values; each test then changes one condition at a time and asks the ship code for its verdict,
// and TearDown puts the saved globals back. Ships are handled by ship index, and converted to
// objects where a function wants the requester. Damage is simulated by writing hit points straight
// into the subsystems.
class ShipSupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        ASSERT_TRUE(world.start());
        world.level_start();
        saved_mode_ = game_mode;
        saved_skill_ = game_skill_level;
        saved_support_ = Mission_info.support;
        saved_game_type_ = Mission_info.game_type;
        saved_iff_flags_ = Iff_list[0].flags;
        game_mode = GM_NORMAL;
        game_skill_level = 2;
        Mission_info.game_type = MISSION_TYPE_SINGLE;
        support_ship_info &sup = Mission_info.support;
        // Zero is a real setting for some of these fields, so they are set again below: a limit of
        // 0 forbids support and anchor 0 is the first name in the table, while -1 means no limit
        // and no anchor.
        memset(&sup, 0, sizeof(sup));
        sup.max_support_ships = -1;
        sup.ship_class = ship_class_lookup_by_name("Ferry");
        sup.arrival_anchor = -1;
        Iff_list[0].flags |= IFFF_SUPPORT_ALLOWED;
    }
    void TearDown() override
    {
        game_mode = saved_mode_;
        game_skill_level = saved_skill_;
        Mission_info.support = saved_support_;
        Mission_info.game_type = saved_game_type_;
        Iff_list[0].flags = saved_iff_flags_;
    }

    // Gives the ship index, not the object index, or -1 on failure. Ships sit on the x axis, so
    // differences in x are their distances.
    int make(const char *cls, const char *name, float x, int team = 0)
    {
        const int objnum = world.create_ship(cls, {x, 0.0f, 0.0f}, nullptr, team, name);
        EXPECT_GE(objnum, 0) << name;
        return objnum >= 0 ? obj_array[objnum].instance : -1;
    }
    object *obj_of(int shipnum) { return &obj_array[Ships[shipnum].objnum]; }

    // Renames two of the capital ship's turrets to fighter bays, as a model
    // could name them (after the first such ship bound the names).
    void give_bastion_bays()
    {
        ship_class_info &sip = Ship_classes[ship_class_lookup_by_name("Bastion")];
        int renamed = 0;
        // The edit is to the class table, and ships already created see the new names through
        // their system_info. That is why a carrier must exist before this is called.
        for (int i = 0; i < sip.subsystem_count && renamed < 2; i++) {
            if (sip.subsystems[i].type == SUBSYSTEM_TURRET) {
                snprintf(sip.subsystems[i].name, sizeof(sip.subsystems[i].name), "FighterBay%d", ++renamed);
            }
        }
        // A failed ASSERT leaves only this helper, not the calling test; the caller's own count of
        // bays has to catch it.
        ASSERT_EQ(renamed, 2);
    }

    TestWorld world;

private:
    int saved_mode_ = 0;
    int saved_skill_ = 0;
    support_ship_info saved_support_{};
    int saved_game_type_ = 0;
    int saved_iff_flags_ = 0;
};

TEST_F(ShipSupportTest, FighterBaysAndCarriers)
{
    const int kestrel = make("Kestrel", "Alpha 1", 0.0f);
    const int carrier = make("Bastion", "Carrier", 3000.0f);
    EXPECT_FALSE(ship_fighterbays_destroyed(&Ships[carrier]));  // no bays yet
    give_bastion_bays();
    EXPECT_FALSE(ship_fighterbays_destroyed(&Ships[kestrel]));  // no bays at all
    EXPECT_FALSE(ship_fighterbays_destroyed(&Ships[carrier]));
    EXPECT_EQ(ship_find_team_carrier(0), carrier);
    EXPECT_EQ(ship_find_team_carrier(1), -1);

    ship_subsys *bays[2];
    int n = 0;
    // The list is circular with the ship's own subsys_list as its head, so coming back to the head
    // ends the walk.
    for (ship_subsys *ss = Ships[carrier].subsys_list.next; ss != &Ships[carrier].subsys_list; ss = ss->next) {
        if (!strncasecmp(ss->system_info->name, "fighter", 7)) {
            bays[n++] = ss;
        }
    }
    ASSERT_EQ(n, 2);
    bays[0]->current_hits = 0.0f;
    // One working bay out of two is enough. No recount of strengths is made here, so the result
    // follows from the hit points of the bays themselves.
    EXPECT_FALSE(ship_fighterbays_destroyed(&Ships[carrier]));
    EXPECT_EQ(ship_find_team_carrier(0), carrier);
    bays[1]->current_hits = 0.0f;
    EXPECT_TRUE(ship_fighterbays_destroyed(&Ships[carrier]));
    EXPECT_EQ(ship_find_team_carrier(0), -1);
    // Bays that cannot be destroyed always work.
    bays[1]->max_hits = 0.01f;
    // Both bays still have zero hits; only the tiny maximum of the second one turns the answer
    // round.
    EXPECT_FALSE(ship_fighterbays_destroyed(&Ships[carrier]));
    EXPECT_EQ(ship_find_team_carrier(0), carrier);
    // A leaving carrier takes no ships.
    Ships[carrier].flags |= SHIP_DEPART_WARP;
    EXPECT_EQ(ship_find_team_carrier(0), -1);
}

TEST_F(ShipSupportTest, SupportAllowedStepByStep)
{
    const int kestrel = make("Kestrel", "Alpha 1", 0.0f);
    object *req = obj_of(kestrel);
    support_ship_info &sup = Mission_info.support;
    EXPECT_TRUE(ship_support_allowed(req));

    struct limit_case {
        int max;
        int used;
        bool allowed;
    };
    // Ships used must stay below the limit: 2 of 2 is refused, 1 of 2 is allowed, and -1 allows
    // even 50.
    for (const limit_case &c : {limit_case{0, 0, false}, limit_case{2, 2, false}, limit_case{2, 1, true},
                                limit_case{-1, 50, true}}) {
        sup.max_support_ships = c.max;
        sup.ships_used = c.used;
        EXPECT_EQ(ship_support_allowed(req), c.allowed) << c.max << " " << c.used;
    }
    sup.max_support_ships = -1;

    // From a bay: the anchor must be present and able to launch.
    sup.arrival_location = 3;
    // The ship made below is called "carrier", so this also shows that the anchor is matched
    // without regard to case.
    SAFE_STRCPY(Anchor_names[0], "Carrier");
    Num_anchor_names = 1;
    sup.arrival_anchor = 0;
    EXPECT_FALSE(ship_support_allowed(req));
    const int carrier = make("Bastion", "carrier", 3000.0f);
    EXPECT_TRUE(ship_support_allowed(req));
    Ships[carrier].flags |= SHIP_DYING;
    EXPECT_FALSE(ship_support_allowed(req));
    Ships[carrier].flags &= ~SHIP_DYING;
    sup.arrival_location = 0;

    // The team.
    Iff_list[0].flags &= ~IFFF_SUPPORT_ALLOWED;
    EXPECT_FALSE(ship_support_allowed(req));
    Iff_list[0].flags |= IFFF_SUPPORT_ALLOWED;

    // A support class, or one of the requester's species.
    sup.ship_class = -1;
    // SetUp left the species mask at zero, so neither source offers a support ship now.
    EXPECT_FALSE(ship_support_allowed(req));
    // The mask has one bit per species: species 2, for example, would give 1 << 2 = 4.
    sup.species_with_support = 1 << Ship_classes[Ships[kestrel].ship_class].species;
    EXPECT_TRUE(ship_support_allowed(req));

    // A requester without a rearm dock point.
    const int cargo = make("Coffer", "Cargo 1", 500.0f);
    // The expected answer is read from the model, so the check holds whether or not the bundled
    // model has such a dock point. Without a model it is false.
    const loaded_model *pm = model_get_polymodel(Ships[cargo].model_num);
    bool rearm_point = false;
    for (int i = 0; pm && i < pm->dock_count; i++) {
        rearm_point = rearm_point || (pm->docks[i].type_flags & DOCK_TYPE_REARM);
    }
    EXPECT_EQ(ship_support_allowed(obj_of(cargo)), rearm_point);
}

TEST_F(ShipSupportTest, RepairShipIsChosenAmongTheFirstTwo)
{
    const int kestrel = make("Kestrel", "Alpha 1", 0.0f);
    const int far = make("Ferry", "Support 1", 900.0f);
    const int near = make("Ferry", "Support 2", 500.0f);
    const int nearest = make("Ferry", "Support 3", 50.0f);
    make("Ferry", "Enemy Support", 10.0f, 1);
    object *req = obj_of(kestrel);
    // The ship at 500 beats the one at 900. The friendly one at 50 was made third, and the one at
    // 10 belongs to another team.
    EXPECT_EQ(ship_find_repair_ship(req), obj_of(near));
    // The third is never chosen, even when the others are busy.
    Ai_info[Ships[near].ai_index].flags |= AI_FLAG_REARMING_OTHER;
    EXPECT_EQ(ship_find_repair_ship(req), obj_of(far));
    Ai_info[Ships[far].ai_index].flags |= AI_FLAG_REARMING_OTHER;
    // With both busy the first one made is returned, although the other is nearer.
    EXPECT_EQ(ship_find_repair_ship(req), obj_of(far));
    (void)nearest;
    Mission_info.support.max_support_ships = 0;
    // A limit of 0 also rules out support ships that are already present.
    EXPECT_EQ(ship_find_repair_ship(req), nullptr);
}

TEST_F(ShipSupportTest, WarpChecksAsATable)
{
    const int bastion = make("Bastion", "Bastion 1", 0.0f);
    ship *s = &Ships[bastion];
    ship_subsys *engine = nullptr;
    ship_subsys *nav = nullptr;
    for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
        if (ss->system_info->type == SUBSYSTEM_ENGINE) {
            engine = ss;
        } else if (ss->system_info->type == SUBSYSTEM_NAVIGATION) {
            nav = ss;
        }
    }
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(nav, nullptr);
    // The test works on a local copy, so the shared profile keeps its flags. The global pointer
    // must be put back before this copy goes out of scope.
    ai_profile profile = *Mission_info.ai_profile;
    ai_profile *saved_profile = Mission_info.ai_profile;
    Mission_info.ai_profile = &profile;

    struct warp_case {
        int skill;
        float engines;
        float navigation;
        bool nav_governs;
        bool engines_allow;
        bool navigation_allows;
    };
    // The threshold is 0.30 inclusive: 0.29 fails and 0.30 passes. Skill 0 passes even with
    // nothing left, and navigation counts only when the profile flag is set, so 0.1 without it
    // still passes.
    const warp_case cases[] = {
        {0, 0.0f, 0.0f, true, true, true},     {1, 0.29f, 1.0f, false, false, true},
        {1, 0.30f, 1.0f, false, true, true},   {3, 1.0f, 0.1f, false, true, true},
        {3, 1.0f, 0.29f, true, true, false},   {3, 1.0f, 0.30f, true, true, true},
        {0, 1.0f, 0.0f, true, true, true},
    };
    for (const warp_case &c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " engines " << c.engines << " nav "
                                        << c.navigation);
        game_skill_level = c.skill;
        engine->current_hits = c.engines * engine->max_hits;
        nav->current_hits = c.navigation * nav->max_hits;
        // Strength by type comes from sums kept on the ship, so new hit points count only after
        // this recount.
        ship_recalc_subsys_strengths(s);
        profile.flags = c.nav_governs ? AIPF_NAVIGATION_SUBSYS_GOVERNS_WARP : 0;
        EXPECT_EQ(ship_engines_allow_warp(s), c.engines_allow);
        EXPECT_EQ(ship_navigation_allows_warp(s), c.navigation_allows);
    }
    Mission_info.ai_profile = saved_profile;
}

}  // namespace
