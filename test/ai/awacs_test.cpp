// AWACS visibility: the sight level of one ship for another over sensors,
// stealth, tags, the nebula's reach and AWACS radii, and the team table
// rebuilt once a second from at most thirty AWACS sources.
#include "ai/ai_internal.h"
#include "ai/awacs.h"
#include "ai_world.h"
#include "species_defs/species_defs.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with freshly initialised AWACS state, because the source list and
// team table are globals that would otherwise carry over from one test to the next.
class AwacsTest : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        awacs_level_init();
    }
    void TearDown() override
    {
        awacs_level_init();
        AiWorld::TearDown();
    }
    // Falls back to 1.0 when the ship class has no valid species index, so callers can always
    // divide by the result.
    float species_reach_factor(int objnum)
    {
        const int species = ship_class_get_species(world.ship_of(objnum)->ship_class);
        return (species >= 0 && species < (int)Species.size()) ? Species[species].awacs_multiplier : 1.0f;
    }
};

TEST_F(AwacsTest, LevelsOverSensorsStealthTagsNebulaAndAwacsRadius)
{
    struct row {
        const char *name;
        bool primitive;
        bool stealth;
        bool tagged;
        bool nebula;
        float neb_factor;  // times the viewer species' multiplier
        bool picket;       // a friendly AWACS ship beside the target
        float distance;
        int check_sources;
        float expected;
    };
    // The expected values are three sight levels: 1.5 for full sight, 0.5 for partial sight and -1
    // for none. With a reach of 1000, a target at 400 is inside half of it and gives 1.5, one at
    // 800 gives 0.5 and one at 1200 gives -1.
    const row rows[] = {
        {"plain enemy far away", false, false, false, false, -1.0f, false, 50000.0f, 1, 1.5f},
        {"primitive sensors in range", true, false, false, false, -1.0f, false, 5000.0f, 1, 0.5f},
        {"primitive sensors out of range", true, false, false, false, -1.0f, false, 15000.0f, 1, -1.0f},
        {"nebula without a reach", false, false, false, true, -1.0f, false, 300.0f, 1, -1.0f},
        {"nebula inside half the reach", false, false, false, true, 1000.0f, false, 400.0f, 1, 1.5f},
        {"nebula inside the reach", false, false, false, true, 1000.0f, false, 800.0f, 1, 0.5f},
        {"nebula beyond the reach", false, false, false, true, 1000.0f, false, 1200.0f, 1, -1.0f},
        {"nebula, within an AWACS radius", false, false, false, true, -1.0f, true, 8000.0f, 1, 1.5f},
        {"stealth unseen", false, true, false, false, -1.0f, false, 500.0f, 1, -1.0f},
        {"stealth within an AWACS radius", false, true, false, false, -1.0f, true, 8000.0f, 1, 1.5f},
        {"stealth within an AWACS radius in a nebula", false, true, false, true, 5000.0f, true, 8000.0f, 1, 0.5f},
        {"stealth, sources not asked", false, true, false, false, -1.0f, true, 8000.0f, 0, -1.0f},
        {"tagged stealth", false, true, true, true, -1.0f, false, 8000.0f, 1, 1.5f},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a new level and empty AWACS state, so a picket from an earlier row cannot
        // reveal a later row's target.
        world.level_start();
        awacs_level_init();
        const int viewer = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
        const int target = spawn("Test Fighter", r.distance, 0.0f, 0.0f, hostile_);
        ship *v = world.ship_of(viewer);
        ship *t = world.ship_of(target);
        if (r.primitive) {
            v->flags2 |= SHIP2_PRIMITIVE_SENSORS;
        }
        if (r.stealth) {
            t->flags2 |= SHIP2_STEALTH;
        }
        if (r.tagged) {
            t->tag_left = 5.0f;
        }
        // A plain assignment rather than an OR, so a row without a nebula also drops the flag left
        // by the row before.
        Mission_info.flags = r.nebula ? MISSION_FLAG_FULLNEB : 0;
        // Dividing by the viewer's species multiplier cancels it, so the reach equals the row's
        // figure whatever the species table holds: with a multiplier of 1.25, a row value of 1000
        // stores 800, and 800 * 1.25 is 1000 again. A negative value means no reach and is passed
        // on unscaled.
        Neb_awacs_factor = r.neb_factor > 0.0f ? r.neb_factor / species_reach_factor(viewer) : r.neb_factor;
        if (r.picket) {
            // AWACS point 30 above the picket's centre, radius 3000.
            spawn("Test Picket", r.distance, -2000.0f, 0.0f, friendly_);
        }
        // Sources are gathered here, so this must follow the picket's spawn and precede the query.
        // The picket's AWACS point ends up 1970 below the target, well inside its radius, while
        // the viewer is 8000 away.
        awacs_process();
        EXPECT_FLOAT_EQ(awacs_get_level(world.obj(target), v, r.check_sources), r.expected);
    }
}

TEST_F(AwacsTest, FriendsAreSeenUnlessHiddenFromTheirOwnTeam)
{
    const int viewer = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int mate = spawn("Test Fighter", 90000.0f, 0.0f, 0.0f, friendly_);
    ship *m = world.ship_of(mate);
    m->flags2 |= SHIP2_STEALTH;
    EXPECT_FLOAT_EQ(awacs_get_level(world.obj(mate), world.ship_of(viewer), 1), 1.5f);
    // Ordinary stealth stays set and did not hide the ship from its own team; this second flag is
    // what does.
    m->flags2 |= SHIP2_FRIENDLY_STEALTH_INVISIBLE;
    EXPECT_FLOAT_EQ(awacs_get_level(world.obj(mate), world.ship_of(viewer), 1), -1.0f);
    // The visibility query reads the team table, which has to be built first, whereas the level
    // queries above work without it.
    awacs_process();
    EXPECT_EQ(awacs_get_visibility(world.obj(mate), world.ship_of(viewer)), 0);
}

TEST_F(AwacsTest, TheTeamTableFollowsTheWorldOnceASecond)
{
    const int viewer = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const int enemy = spawn("Test Fighter", 20000.0f, 0.0f, 0.0f, hostile_);
    const int hider = spawn("Test Fighter", 0.0f, 20000.0f, 0.0f, hostile_);
    world.ship_of(hider)->flags2 |= SHIP2_STEALTH;
    awacs_process();
    ship *v = world.ship_of(viewer);
    EXPECT_EQ(awacs_get_visibility(world.obj(enemy), v), 1);
    EXPECT_EQ(awacs_get_visibility(world.obj(hider), v), 0);
    // The enemy team sees the viewer too, and every team sees itself.
    EXPECT_EQ(awacs_get_visibility(world.obj(viewer), world.ship_of(enemy)), 1);
    EXPECT_EQ(awacs_get_visibility(world.obj(enemy), world.ship_of(hider)), 1);

    // A picket arrives beside the stealth ship: the table learns of it only
    // at the next refresh, a second after the last.
    spawn("Test Picket", 1000.0f, 20000.0f, 0.0f, friendly_);
    // These steps leave the last refresh less than a second old, so the old answer must stand; the
    // 16 further steps below carry it past the second.
    world.step(15);
    awacs_process();
    EXPECT_EQ(awacs_get_visibility(world.obj(hider), v), 0);
    world.step(16);
    awacs_process();
    EXPECT_EQ(awacs_get_visibility(world.obj(hider), v), 1);

    // Primitive sensors read nothing from the table.
    v->flags2 |= SHIP2_PRIMITIVE_SENSORS;
    // The same enemy was visible through the table earlier, and nothing has been rebuilt since the
    // flag was set, so the viewer's sensors are checked at query time.
    EXPECT_EQ(awacs_get_visibility(world.obj(enemy), v), 0);
    EXPECT_EQ(awacs_get_visibility(nullptr, v), 0);
}

TEST_F(AwacsTest, ShipsComingOrGoingAreSeenByNobody)
{
    const int viewer = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    const uint flags[] = {SHIP_DYING, SHIP_ARRIVING_STAGE_1, SHIP_ARRIVING_STAGE_2, SHIP_DEPART_WARP,
                          SHIP_DEPART_DOCKBAY, SHIP_HIDDEN_FROM_SENSORS};
    for (uint f : flags) {
        SCOPED_TRACE(f);
        const int enemy = spawn("Test Fighter", 1000.0f, 0.0f, 0.0f, hostile_);
        world.ship_of(enemy)->flags |= f;
        // No time passes between iterations, so without this reset the one-second interval would
        // keep the table from the previous flag.
        awacs_level_init();
        awacs_process();
        EXPECT_EQ(awacs_get_visibility(world.obj(enemy), world.ship_of(viewer)), 0);
        // Even the ship's own team, asked through the ship itself, does not see it.
        EXPECT_EQ(awacs_get_visibility(world.obj(enemy), world.ship_of(enemy)), 0);
        world.ship_of(enemy)->flags &= ~f;
    }
}

TEST_F(AwacsTest, TheThirtyFirstAwacsSubsystemIsIgnored)
{
    for (int i = 0; i < 31; i++) {
        spawn("Test Picket", 2000.0f * (float)i, 0.0f, 5000.0f, friendly_);
    }
    awacs_process();
    EXPECT_EQ(Awacs_num_sources, AWACS_MAX_SOURCES);
    // The 31st picket's AWACS radius alone reaches this stealth ship: it
    // stays unseen.
    const int viewer = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
    // The hider is 2500 along x from the 31st picket at 60000, inside the radius of 3000, but 4500
    // from the 30th at 58000.
    const int hider = spawn("Test Fighter", 2000.0f * 30.0f + 2500.0f, 0.0f, 5000.0f, hostile_);
    world.ship_of(hider)->flags2 |= SHIP2_STEALTH;
    EXPECT_FLOAT_EQ(awacs_get_level(world.obj(hider), world.ship_of(viewer), 1), -1.0f);
    // The 30th reaches a stealth ship beside it.
    world.obj(hider)->pos.x = 2000.0f * 29.0f;
    // The 30th picket's AWACS point is now 2470 away, while its neighbours on either side are
    // about 3178 away, so it alone can reveal the ship. The table is not refreshed after the move:
    // the level query uses the target's current position against the sources already gathered.
    world.obj(hider)->pos.y = 2500.0f;
    EXPECT_FLOAT_EQ(awacs_get_level(world.obj(hider), world.ship_of(viewer), 1), 1.5f);
}

}  // namespace
