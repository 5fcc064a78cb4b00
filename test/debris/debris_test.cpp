// Ship debris in the headless test world: chips and hull pieces made from
// ships, the hull-debris cap with its eviction, lifetimes, arcs and the
// distance cull over frames, hits until a piece explodes (not on a
// multiplayer client), the collision test against weapons and ships, shots
// and a ram through the world's collision pass, and the chips a destroyed
// cruiser throws.

#include "../ship/ship_damage_fixture.h"

#include "debris/debris.h"
#include "debris/debris_internal.h"
#include "globalincs/systemvars.h"
#include "graphics/grstub.h"
#include "io/timer.h"
#include "model/model.h"
#include "network/multimsgs.h"
#include "support/flight_packets.h"
#include "support/net_state.h"
#include "support/recording_transport.h"
#include "object/objcollide.h"
#include "object/object_internal.h"
#include "object/objectsnd.h"
#include "particle/particle.h"
#include "particle/particle_internal.h"
#include "radar/radarsetup.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/shipfx.h"
#include "species_defs/species_defs.h"
#include "support/recording_renderer.h"
#include "support/warning_sink.h"

#include "../fireball/fireball_standin.h"
#include "../sound/played_sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

namespace {

// Three shards, each its own submodel.
const char GENERIC_DEBRIS_MODEL[] = "version 2117\n"
                                    "submodel a\n  box 1 1 2\nend\n"
                                    "submodel b\n  box 2 0.5 1\nend\n"
                                    "submodel c\n  pyramid 1 1 1\nend\n"
                                    "detail a\n";

class DebrisTest : public shipdmgtest::ShipDamageTest {
protected:
    void SetUp() override
    {
        world.model("debris01.tof", GENERIC_DEBRIS_MODEL);
        world.model("debris02.tof", GENERIC_DEBRIS_MODEL);
        fbtest::write_standin_art(world.tree());
        ShipDamageTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        fireball_types.define({FIREBALL_EXPLOSION_LARGE1, FIREBALL_EXPLOSION_LARGE2});
        debris_level_init();
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
        Debris_model = model_load("debris01.tof");
        Debris_vaporize_model = model_load("debris02.tof");
        Debris_num_submodels = model_get_polymodel(Debris_model)->submodel_count;
        mission_time = 0;
    }
    void TearDown() override
    {
        ShipDamageTest::TearDown();
        debris_level_init();
        fireball_types.restore();
    }

    debris_piece *piece(const object *obj) { return &Debris_pieces[obj->instance]; }
    // A hull piece of the ship's hull submodel.
    object *hull_piece(int ship)
    {
        return debris_create(o(ship), s(ship)->model_num, 0, &o(ship)->pos, &o(ship)->pos, 1, 1.0f);
    }
    // Deletes every object marked dead, as the object world's sweep does.
    void sweep()
    {
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type != OBJ_NONE && (obj_array[i].flags & OBJ_FLAG_SHOULD_BE_DEAD)) {
                obj_delete(i);
            }
        }
    }
    fbtest::StandinTypes fireball_types;
};

// Chips: made only near the eye (twice as far for a vaporized ship), from
// the generic model, short-lived and not colliding; the hull strength is an
// eighth of the ship's.
TEST_F(DebrisTest, SmallDebrisNearTheEyeOnly)
{
    const int ship = make("Dmg Fighter");
    const vec3d near_pos = {0.0f, 0.0f, 150.0f};
    const vec3d far_pos = {0.0f, 0.0f, 300.0f};
    EXPECT_EQ(debris_create(o(ship), -1, -1, &far_pos, &far_pos, 0, 1.0f), nullptr);
    EXPECT_EQ(Num_debris, 0);

    object *chip = debris_create(o(ship), -1, -1, &near_pos, &o(ship)->pos, 0, 1.0f);
    ASSERT_NE(chip, nullptr);
    const debris_piece *db = piece(chip);
    EXPECT_EQ(chip->type, OBJ_DEBRIS);
    EXPECT_EQ(db->flags, DEBRIS_USED);
    EXPECT_EQ(db->hull_piece, 0);
    EXPECT_EQ(db->model_num, Debris_model);
    EXPECT_GE(db->submodel_num, 0);
    EXPECT_LT(db->submodel_num, 3);
    EXPECT_GE(db->time_left, 0.1f);
    EXPECT_LT(db->time_left, 2.1f);
    EXPECT_EQ(db->arc_interval, 0);
    EXPECT_EQ(chip->flags & OBJ_FLAG_COLLIDES, 0u);
    EXPECT_FLOAT_EQ(chip->hull_strength, 0.125f * s(ship)->ship_max_hull_strength);
    EXPECT_EQ(db->team, s(ship)->team);
    EXPECT_EQ(db->ship_objnum, ship);
    EXPECT_EQ(chip->parent, ship);
    // Pushed away from the explosion centre at 10 to 29 times the force.
    EXPECT_GT(chip->phys_info.vel.z, 9.0f);
    EXPECT_LT(chip->phys_info.vel.z, 30.0f);
    EXPECT_EQ(Num_debris, 1);

    // Vaporized: the distance counts half, the lifetime triples.
    s(ship)->flags |= SHIP_VAPORIZE;
    object *vapour = debris_create(o(ship), -1, -1, &far_pos, &o(ship)->pos, 0, 1.0f);
    ASSERT_NE(vapour, nullptr);
    EXPECT_EQ(piece(vapour)->model_num, Debris_vaporize_model);
    EXPECT_GE(piece(vapour)->time_left, 0.3f);
}

// Without the generic model there are no generic pieces (and no division by
// a zero submodel count).
TEST_F(DebrisTest, NoGenericModelNoGenericPieces)
{
    const int ship = make("Dmg Fighter");
    Debris_model = -1;
    Debris_num_submodels = 0;
    const vec3d pos = {0.0f, 0.0f, 10.0f};
    EXPECT_EQ(debris_create(o(ship), -1, -1, &pos, nullptr, 0, 1.0f), nullptr);
    EXPECT_EQ(debris_create(o(ship), -1, -1, &pos, nullptr, 1, 1.0f), nullptr);
    for (const debris_piece &db : Debris_pieces) {
        EXPECT_EQ(db.flags, 0);
    }
}

// Page-in loads both generic models and every species' debris texture; a
// texture that cannot be loaded is named in a warning and left unloaded.
TEST_F(DebrisTest, PageInLoadsTheModelsAndWarnsOfAMissingSpeciesTexture)
{
    const std::vector<species_info> saved = Species;
    Species.resize(1);
    std::snprintf(Species[0].species_name, sizeof(Species[0].species_name), "Ourkind");
    std::snprintf(Species[0].debris_texture.filename, sizeof(Species[0].debris_texture.filename), "nosuchwreck");
    Species[0].debris_texture.bitmap = 7;
    Debris_model = Debris_vaporize_model = -1;
    Debris_num_submodels = 0;
    testutil::WarningRecorder warnings;
    debris_page_in();
    EXPECT_GE(Debris_model, 0);
    EXPECT_GE(Debris_vaporize_model, 0);
    EXPECT_EQ(Debris_num_submodels, model_get_polymodel(Debris_model)->submodel_count);
    EXPECT_EQ(Species[0].debris_texture.bitmap, -1);
    EXPECT_EQ(warnings.count("Couldn't load species Ourkind debris\ntexture, 'nosuchwreck'\n"), 1)
        << warnings.joined();
    Species = saved;
}

// Hull pieces collide, have hull strength, mass from their box, and join the
// hull-debris list only when the ship is smaller than 50.
TEST_F(DebrisTest, HullPiecesAndTheList)
{
    const int fighter = make("Dmg Fighter");
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 2000.0f});
    ASSERT_LT(o(fighter)->radius, 50.0f);
    ASSERT_GE(o(cruiser)->radius, 50.0f);

    object *small = hull_piece(fighter);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(piece(small)->hull_piece, 1);
    EXPECT_NE(small->flags & OBJ_FLAG_COLLIDES, 0u);
    EXPECT_NE(piece(small)->flags & DEBRIS_EXPIRE, 0);
    EXPECT_EQ(Num_hull_debris, 1);
    // Box 4 x 2 x 10: mass 4.65 (0.12 x 80)^(2/3).
    EXPECT_NEAR(small->phys_info.mass, 4.65f * std::pow(9.6f, 2.0f / 3.0f), 1e-3f);
    EXPECT_NEAR(small->phys_info.I_body_inv.rvec.x, 12.0f / (small->phys_info.mass * (4.0f + 100.0f)), 1e-6f);
    EXPECT_TRUE(piece(small)->time_left == -1.0f ||
                (piece(small)->time_left >= 0.5f && piece(small)->time_left < 2.5f));

    object *big = hull_piece(cruiser);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(piece(big)->flags & DEBRIS_EXPIRE, 0);
    EXPECT_EQ(Num_hull_debris, 1);

    // Deleting the objects takes them off the list and frees the records.
    obj_delete(OBJ_INDEX(small));
    obj_delete(OBJ_INDEX(big));
    EXPECT_EQ(Num_hull_debris, 0);
    EXPECT_EQ(Num_debris, 0);
    for (const debris_piece &db : Debris_pieces) {
        EXPECT_EQ(db.flags, 0);
    }
}

// Without a free object no piece is made and the record is given back; a
// ship of tiny radius still makes a hull piece (its arc window is empty); a
// vaporized ship's unlimited piece stays unlimited.
TEST_F(DebrisTest, EdgesOfCreation)
{
    const int ship = make("Dmg Fighter");
    std::vector<int> points;
    for (int objnum; (objnum = obj_create(OBJ_POINT, -1, 0, nullptr, &vmd_zero_vector, 1.0f, 0)) >= 0;) {
        points.push_back(objnum);
    }
    ASSERT_FALSE(points.empty());
    for (int i = 0; i < MAX_DEBRIS_PIECES + 5; i++) {
        ASSERT_EQ(hull_piece(ship), nullptr);
    }
    EXPECT_EQ(Num_debris, 0);
    EXPECT_EQ(Num_hull_debris, 0);
    for (const debris_piece &db : Debris_pieces) {
        EXPECT_EQ(db.flags, 0);
    }
    for (int objnum : points) {
        obj_delete(objnum);
    }

    o(ship)->radius = 1e-4f;
    object *speck = hull_piece(ship);
    ASSERT_NE(speck, nullptr);
    EXPECT_EQ(piece(speck)->arc_end_time, timestamp(0));
    o(ship)->radius = 5.0f;

    s(ship)->flags |= SHIP_VAPORIZE;
    bool unlimited = false;
    for (int i = 0; i < 40; i++) {
        object *p = hull_piece(ship);
        ASSERT_NE(p, nullptr);
        const float t = piece(p)->time_left;
        if (t < 0.0f) {
            EXPECT_FLOAT_EQ(t, -3.0f);
            unlimited = true;
        } else {
            EXPECT_GE(t, 1.5f);
            EXPECT_LT(t, 7.5f);
        }
        obj_delete(OBJ_INDEX(p));
    }
    EXPECT_TRUE(unlimited);
}

// With 64 pieces on the list the oldest is destroyed for a new one; while its
// record is still taken the new piece is refused, after the sweep it is made.
TEST_F(DebrisTest, HullListEvictsTheOldest)
{
    const int ship = make("Dmg Fighter");
    std::vector<object *> pieces;
    for (int i = 0; i < MAX_HULL_DEBRIS; i++) {
        mission_time = (fix)(i + 1) * F1_0;
        object *p = hull_piece(ship);
        ASSERT_NE(p, nullptr) << i;
        pieces.push_back(p);
    }
    EXPECT_EQ(Num_hull_debris, 64);
    // The oldest is not the first on the list.
    piece(pieces[5])->time_created = 0;

    mission_time = 100 * F1_0;
    EXPECT_EQ(hull_piece(ship), nullptr);
    EXPECT_NE(pieces[5]->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    EXPECT_EQ(pieces[0]->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);

    sweep();
    EXPECT_EQ(Num_hull_debris, 63);
    object *fresh = hull_piece(ship);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Num_hull_debris, 64);
    // The next eviction takes the next oldest, not the dying one again.
    EXPECT_EQ(pieces[0]->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
}

// A piece taken off the hull-debris list (a wreck placed by the mission)
// no longer counts against the cap, also not when it is deleted later;
// taking it off again changes nothing. A piece's team is its ship's, as the
// object world reports it.
TEST_F(DebrisTest, AnUnlinkedPieceStaysAndPiecesKeepTheirShipsTeam)
{
    const int ship = make("Dmg Fighter", false, 1);
    std::vector<object *> pieces;
    for (int i = 0; i < MAX_HULL_DEBRIS; i++) {
        mission_time = (fix)(i + 1) * F1_0;
        object *p = hull_piece(ship);
        ASSERT_NE(p, nullptr) << i;
        pieces.push_back(p);
    }
    ASSERT_EQ(Num_hull_debris, MAX_HULL_DEBRIS);
    debris_piece *wreck = piece(pieces[0]);
    debris_unlink_hull_piece(wreck);
    EXPECT_EQ(wreck->flags & DEBRIS_EXPIRE, 0);
    EXPECT_EQ(Num_hull_debris, MAX_HULL_DEBRIS - 1);
    debris_unlink_hull_piece(wreck);
    debris_unlink_hull_piece(nullptr);
    EXPECT_EQ(Num_hull_debris, MAX_HULL_DEBRIS - 1);

    // The second oldest, unlinked too, then deleted: counted down once.
    const int debris_before = Num_debris;
    debris_unlink_hull_piece(piece(pieces[1]));
    obj_delete(OBJ_INDEX(pieces[1]));
    EXPECT_EQ(Num_hull_debris, MAX_HULL_DEBRIS - 2);
    EXPECT_EQ(Num_debris, debris_before - 1);

    // Its record makes room for one more, and the list below its cap evicts
    // nothing for it.
    mission_time = 100 * F1_0;
    ASSERT_NE(hull_piece(ship), nullptr);
    EXPECT_EQ(Num_hull_debris, MAX_HULL_DEBRIS - 1);
    for (size_t i = 2; i < pieces.size(); i++) {
        EXPECT_EQ(pieces[i]->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u) << i;
    }
    EXPECT_EQ(pieces[0]->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u) << "the wreck stays";

    EXPECT_EQ(debris_team_of(pieces[0]), 1);
    EXPECT_EQ(obj_team(pieces[0]), 1);
    obj_delete(OBJ_INDEX(pieces[2]));  // a record for the chip
    const int friend_ship = make("Dmg Fighter", false, 0, {0.0f, 100.0f, 0.0f});
    const vec3d near_pos = {0.0f, 0.0f, 20.0f};
    object *chip = debris_create(o(friend_ship), -1, -1, &near_pos, nullptr, 0, 1.0f);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(obj_team(chip), 0);
}

// A limited piece counts down and explodes; an unlimited one stays; a piece
// far from the player dies soon after its first distance check, which falls
// 40 to 42 seconds after creation.
TEST_F(DebrisTest, LifetimesAndTheDistanceCull)
{
    const int ship = make("Dmg Fighter", true);
    object *chip = debris_create(o(ship), -1, -1, &o(ship)->pos, nullptr, 0, 1.0f);
    object *hull = hull_piece(ship);
    ASSERT_NE(chip, nullptr);
    ASSERT_NE(hull, nullptr);
    piece(chip)->time_left = 0.5f;
    piece(hull)->time_left = -1.0f;
    piece(hull)->arc_interval = 0;
    for (int i = 0; i < 10; i++) {
        debris_process(chip, 0.1f);
        debris_process(hull, 0.1f);
    }
    EXPECT_NE(chip->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    EXPECT_EQ(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);

    // The first check is relative to the creation.
    const int created_at = timestamp_now();
    EXPECT_GE(piece(hull)->distance_check_time, created_at + 40000);
    EXPECT_LE(piece(hull)->distance_check_time, created_at + 42000);

    // Near the player: the next check is ten seconds on.
    timestamp_set_ticker(created_at + 42001);
    debris_process(hull, 0.01f);
    EXPECT_EQ(piece(hull)->distance_check_time, created_at + 42001 + 10000);
    EXPECT_FLOAT_EQ(piece(hull)->time_left, -1.0f);

    // Far from it: 0.1 s to live.
    o(ship)->pos = {0.0f, 0.0f, 20000.0f};
    timestamp_set_ticker(created_at + 52001);
    debris_process(hull, 0.01f);
    EXPECT_FLOAT_EQ(piece(hull)->time_left, 0.1f);
    debris_process(hull, 0.2f);
    EXPECT_NE(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
}

// A hull piece arcs (a group every 1000 ms) on one draw in two and never
// otherwise; a chip never arcs. A thousand pieces from a seeded generator
// keep the share far inside the bounds, six standard deviations each way.
TEST_F(DebrisTest, AboutHalfTheHullPiecesArcAndChipsNever)
{
    const int ship = make("Dmg Fighter");
    const vec3d near_pos = {0.0f, 0.0f, 150.0f};
    srand(4711);
    const int count = 1000;
    int arcing = 0;
    for (int i = 0; i < count; i++) {
        // Each piece is freed at once, so the hull list never evicts.
        object *p = hull_piece(ship);
        ASSERT_NE(p, nullptr) << i;
        const int interval = piece(p)->arc_interval;
        if (interval == 1000) {
            arcing++;
        } else {
            EXPECT_EQ(interval, 0) << i;
        }
        obj_delete(OBJ_INDEX(p));

        object *chip = debris_create(o(ship), -1, -1, &near_pos, &o(ship)->pos, 0, 1.0f);
        ASSERT_NE(chip, nullptr) << i;
        EXPECT_EQ(piece(chip)->arc_interval, 0) << i;
        obj_delete(OBJ_INDEX(chip));
    }
    EXPECT_GE(arcing, count * 40 / 100);
    EXPECT_LE(arcing, count * 60 / 100);
    EXPECT_EQ(Num_debris, 0);
}

// Arcs of an arcing hull piece: groups start on their timestamps, take only
// free slots and are freed when they end; none start after the arc end time.
TEST_F(DebrisTest, ArcsOverFrames)
{
    const int ship = make("Dmg Fighter", true);
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    debris_piece *db = piece(hull);
    db->arc_interval = 1000;
    db->arc_end_time = 0;
    db->time_left = -1.0f;
    db->next_arc_time = timestamp(1);

    int seen_active = 0;
    int starts = 0;
    int last_interval = db->arc_interval;
    for (int frame = 0; frame < 300; frame++) {
        timestamp_set_ticker(timestamp_now() + 33);
        debris_process(hull, 0.033f);
        int active = 0;
        for (int i = 0; i < MAX_DEBRIS_ARCS; i++) {
            active += db->arc_end[i] != 0;
        }
        seen_active = std::max(seen_active, active);
        if (db->arc_interval != last_interval) {
            EXPECT_EQ(db->arc_interval, last_interval + 100);
            last_interval = db->arc_interval;
            starts++;
        }
    }
    EXPECT_GE(starts, 3);
    EXPECT_GE(seen_active, 1);
    EXPECT_LE(seen_active, MAX_DEBRIS_ARCS);

    // Past the arc end time nothing starts; running arcs end.
    db->arc_end_time = timestamp(1);
    timestamp_set_ticker(timestamp_now() + 2000);
    const int interval = db->arc_interval;
    for (int frame = 0; frame < 100; frame++) {
        timestamp_set_ticker(timestamp_now() + 33);
        debris_process(hull, 0.033f);
    }
    EXPECT_EQ(db->arc_interval, interval);
    for (int i = 0; i < MAX_DEBRIS_ARCS; i++) {
        EXPECT_EQ(db->arc_end[i], 0);
    }
}

// Active arcs are handed to the piece's submodel only when the eye is within
// 50 radii of the piece.
TEST_F(DebrisTest, ArcsAreDrawnOnlyNearTheEye)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    debris_piece *db = piece(hull);
    db->arc_end[0] = timestamp(1000);
    db->arc_end[3] = timestamp(1000);
    db->arc_points[0][0] = {0.0f, 0.0f, 1.0f};
    db->arc_points[0][1] = {0.0f, 0.0f, -1.0f};
    db->arc_points[3][0] = {1.0f, 0.0f, 0.0f};
    db->arc_points[3][1] = {-1.0f, 0.0f, 0.0f};
    const submodel_info &sm = model_get_polymodel(db->model_num)->submodels[db->submodel_num];

    struct {
        float radii;
        int arcs;
    } const cases[] = {{49.0f, 2}, {51.0f, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.radii);
        r3d_eye_position = hull->pos;
        r3d_eye_position.z += c.radii * hull->radius;
        debris_render(hull);
        EXPECT_EQ(sm.arc_count, c.arcs);
    }
    r3d_eye_position = vmd_zero_vector;
}

// Shots lower the hull strength until the piece explodes; a negative damage
// does not heal it; a multiplayer client changes nothing.
TEST_F(DebrisTest, HitsUntilThePieceExplodes)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    const float start = hull->hull_strength;
    ASSERT_GT(start, 20.0f);
    const vec3d at = {1.0f, 0.0f, 0.0f};

    debris_hit(hull, nullptr, &at, -50.0f);
    EXPECT_FLOAT_EQ(hull->hull_strength, start);

    become_client();
    debris_hit(hull, nullptr, &at, 10.0f);
    EXPECT_FLOAT_EQ(hull->hull_strength, start);
    leave_multiplayer();

    debris_hit(hull, nullptr, &at, 10.0f);
    EXPECT_FLOAT_EQ(hull->hull_strength, start - 10.0f);
    EXPECT_EQ(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    debris_hit(hull, nullptr, &at, start);
    EXPECT_NE(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
}

// A weapon's path of this frame is tested against the piece's own submodel.
TEST_F(DebrisTest, WeaponRayAgainstThePiece)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    const int shooter = make("Dmg Fighter", false, 1, {0.0f, 0.0f, -100.0f});
    const int shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    object *w = o(shot);

    struct Case {
        const char *name;
        vec3d from, to;
        int hits;
    } cases[] = {
        {"through the middle", {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, 20.0f}, 1},
        {"beside it", {10.0f, 0.0f, -20.0f}, {10.0f, 0.0f, 20.0f}, 0},
        {"stops short", {0.0f, 0.0f, -20.0f}, {0.0f, 0.0f, -8.0f}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->last_pos = c.from;
        w->pos = c.to;
        vec3d hit = {99.0f, 99.0f, 99.0f};
        const int n = debris_collision_test(hull, w, &hit, nullptr);
        EXPECT_EQ(n > 0, c.hits > 0);
        if (c.hits) {
            EXPECT_NEAR(hit.z, -5.0f, 0.01f);
        }
    }
}

// A ship flying into a heavy piece: the ship's core sphere is swept against
// the piece and the contact is written out.
TEST_F(DebrisTest, ShipAgainstAPiece)
{
    const int cruiser = make("Dmg Cruiser", false, 0, {0.0f, 0.0f, 0.0f});
    object *wreck = hull_piece(cruiser);
    ASSERT_NE(wreck, nullptr);
    wreck->phys_info.mass = 1e6f;
    wreck->last_pos = wreck->pos;
    wreck->phys_info.vel = vmd_zero_vector;
    wreck->phys_info.rotvel = vmd_zero_vector;
    wreck->last_orient = wreck->orient;

    const int fighter = make("Dmg Fighter", false, 0, {0.0f, 0.0f, -130.0f});
    object *f = o(fighter);
    f->last_pos = {0.0f, 0.0f, -130.0f};
    f->pos = {0.0f, 0.0f, -110.0f};
    f->phys_info.vel = {0.0f, 0.0f, 600.0f};

    collision_info info;
    collide_info_clear(&info, wreck, f, flFrametime);
    vec3d hit;
    ASSERT_EQ(debris_collision_test(wreck, f, &hit, &info), 1);
    EXPECT_NEAR(hit.z, -120.0f, 0.5f);
    EXPECT_NEAR(info.normal.z, -1.0f, 0.01f);

    // Moving away: no contact.
    f->last_pos = {0.0f, 0.0f, -140.0f};
    f->pos = {0.0f, 0.0f, -160.0f};
    collide_info_clear(&info, wreck, f, flFrametime);
    EXPECT_EQ(debris_collision_test(wreck, f, &hit, &info), 0);
}

// Through the world's own collision pass: the player's laser striking a hull
// piece takes its damage off the piece and is spent, and the hit that takes
// the piece below zero blows it up; a fighter flying into a piece damages
// both.
TEST_F(DebrisTest, HullPiecesAreShotAndRammedInTheWorld)
{
    const int source = make("Dmg Fighter");
    // A still hull piece at pos; the ship it came from is out of the way.
    auto still_piece = [&](const vec3d &pos) {
        object *piece_obj = hull_piece(source);
        EXPECT_NE(piece_obj, nullptr);
        if (piece_obj) {
            piece_obj->pos = piece_obj->last_pos = pos;
            piece_obj->phys_info.vel = piece_obj->phys_info.desired_vel = vmd_zero_vector;
            piece_obj->phys_info.rotvel = piece_obj->phys_info.desired_rotvel = vmd_zero_vector;
        }
        return piece_obj;
    };
    object *target = still_piece({0.0f, 3.0f, 0.0f});
    ASSERT_NE(target, nullptr);
    o(source)->pos = o(source)->last_pos = {0.0f, 500.0f, 0.0f};
    const int target_num = OBJ_INDEX(target);
    const int target_sig = target->signature;
    auto target_alive = [&]() {
        return obj_array[target_num].type == OBJ_DEBRIS && obj_array[target_num].signature == target_sig &&
               !(obj_array[target_num].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    };
    const float start = target->hull_strength;
    ASSERT_GT(start, 10.0f);

    // The shots fly from the player's ship along +z at the piece's height.
    const int shooter = make("Dmg Fighter", true, 1, {0.0f, 0.0f, -100.0f});
    int shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    int shot_sig = o(shot)->signature;
    world.step(30);
    EXPECT_FLOAT_EQ(target->hull_strength, start - 10.0f);
    EXPECT_TRUE(o(shot)->type != OBJ_WEAPON || o(shot)->signature != shot_sig) << "the shot is spent";

    target->hull_strength = 15.0f;
    shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    world.step(30);
    EXPECT_FLOAT_EQ(target->hull_strength, 5.0f);
    EXPECT_TRUE(target_alive());
    shot = fire("Plain Laser", shooter, -1);
    ASSERT_GE(shot, 0);
    shot_sig = o(shot)->signature;
    world.step(30);
    EXPECT_FALSE(target_alive()) << "the last hit blows the piece up";
    EXPECT_TRUE(o(shot)->type != OBJ_WEAPON || o(shot)->signature != shot_sig);

    // A fighter at full throttle flies into a piece lying ahead of it.
    const int rammer = make("Dmg Fighter", false, 0, {40.0f, 0.0f, 95.0f});
    object *wreck = still_piece({40.0f, 0.0f, 120.0f});
    ASSERT_NE(wreck, nullptr);
    const int wreck_num = OBJ_INDEX(wreck);
    const int wreck_sig = wreck->signature;
    const float wreck_hull = wreck->hull_strength;
    auto ship_strength = [&]() {
        const object *f = o(rammer);
        return f->hull_strength + f->shield_quadrant[0] + f->shield_quadrant[1] + f->shield_quadrant[2] +
               f->shield_quadrant[3];
    };
    const float ship_before = ship_strength();
    world.hold_throttle(rammer, 1.0f);
    world.step(60);
    const bool wreck_gone = obj_array[wreck_num].type != OBJ_DEBRIS || obj_array[wreck_num].signature != wreck_sig ||
                            (obj_array[wreck_num].flags & OBJ_FLAG_SHOULD_BE_DEAD);
    EXPECT_TRUE(wreck_gone || obj_array[wreck_num].hull_strength < wreck_hull);
    EXPECT_LT(ship_strength(), ship_before);
    world.release_controls(rammer);
}

// A client takes the server's debris notices: a move puts the piece where
// the server has it, a destruction blows it up here too (a client's own hit
// would only show sparks), and a notice for an unknown piece changes nothing.
TEST_F(DebrisTest, AClientFollowsTheServersDebrisNotices)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    hull->net_signature = 0x4321;
    testutil::SavedNetState saved_net;
    become_client();
    testutil::add_flight_client(1, 1, 9, 5);
    net_players[1].flags |= NPF_SERVER;
    netgame.server_addr = testutil::test_address(9);
    const net_addr from = testutil::test_address(9);
    const auto receive = [&](const std::vector<ubyte> &bytes) {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &from, 0);
    };
    std::vector<ubyte> move{0x13, 0x21, 0x43, 1};
    const float fields[] = {10.0f, 20.0f, 30.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    for (float f : fields) {
        ubyte b[4];
        std::memcpy(b, &f, 4);
        move.insert(move.end(), b, b + 4);
    }
    move.push_back(0);  // signs of the rebuilt orientation
    for (float f : {0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f}) {
        ubyte b[4];
        std::memcpy(b, &f, 4);
        move.insert(move.end(), b, b + 4);
    }
    ASSERT_EQ(move.size(), 57u);
    receive(move);
    EXPECT_FLOAT_EQ(hull->pos.x, 10.0f);
    EXPECT_FLOAT_EQ(hull->pos.z, 30.0f);
    EXPECT_FLOAT_EQ(hull->phys_info.vel.z, 5.0f);

    receive({0x13, 0x22, 0x43, 3});  // unknown piece
    EXPECT_EQ(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    receive({0x13, 0x21, 0x43, 3});
    EXPECT_NE(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    leave_multiplayer();
}

// In a multiplayer game the server reports a hit that a piece survived
// (DEBRIS_STATE code 1, with where the piece is) and a destroyed hull piece
// (code 3) to its clients, unreliably; a client's hit shows sparks and
// sends nothing.
TEST_F(DebrisTest, MultiplayerNoticesComeFromTheServerOnly)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    hull->net_signature = 0x4321;
    const vec3d at = {1.0f, 0.0f, 0.0f};
    const int saved_amount = Detail.particle_amount;
    const int saved_enabled = particles_enabled;
    Detail.particle_amount = 3;
    particles_enabled = 1;
    Particles.clear();
    testutil::SavedNetState saved_net;
    testutil::RecordingTransport transport;
    testutil::add_flight_client(1, 7, 2, 3);
    const auto sent = [&]() {
        multi_flush_send_buffers();
        return testutil::flight_packets_of(transport, 0x13);
    };

    become_client();
    netgame.server_addr = testutil::test_address(9);
    debris_hit(hull, nullptr, &at, 1e6f);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
    EXPECT_FALSE(Particles.empty());
    for (const particle &p : Particles) {
        EXPECT_EQ(p.type, PARTICLE_FIRE);
    }

    become_server(0);
    debris_hit(hull, nullptr, &at, 1.0f);
    debris_hit(hull, nullptr, &at, 1e6f);
    const auto notices = sent();
    ASSERT_EQ(notices.size(), 2u);
    for (const auto &n : notices) {
        EXPECT_FALSE(n.reliable);
        EXPECT_EQ(std::memcmp(n.to.addr, net_players[1].addr.addr, 4), 0);
        EXPECT_EQ(n.bytes[1] | (n.bytes[2] << 8), 0x4321);
    }
    EXPECT_EQ(notices[0].bytes[3], 1);
    EXPECT_EQ(notices[0].bytes.size(), 57u);
    float x;
    std::memcpy(&x, &notices[0].bytes[4], 4);
    EXPECT_FLOAT_EQ(x, hull->pos.x);
    EXPECT_EQ(notices[1].bytes[3], 3);
    EXPECT_EQ(notices[1].bytes.size(), 4u);
    EXPECT_NE(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);

    // Chips die without a word.
    transport.clear();
    const vec3d near_pos = {0.0f, 0.0f, 20.0f};
    object *chip = debris_create(o(ship), -1, -1, &near_pos, nullptr, 0, 1.0f);
    ASSERT_NE(chip, nullptr);
    debris_hit(chip, nullptr, &at, 1e6f);
    EXPECT_TRUE(sent().empty());
    leave_multiplayer();

    Particles.clear();
    Detail.particle_amount = saved_amount;
    particles_enabled = saved_enabled;
}

std::vector<int> Radar_offered;
void record_radar_contact(object *obj)
{
    Radar_offered.push_back(OBJ_INDEX(obj));
}

// Hull pieces are offered to the radar every frame, chips never; the looping
// debris sound is attached to a hull piece two seconds after its creation.
TEST_F(DebrisTest, HullPiecesReachTheRadarAndTheirSound)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    const vec3d near_pos = {0.0f, 0.0f, 20.0f};
    object *chip = debris_create(o(ship), -1, -1, &near_pos, nullptr, 0, 1.0f);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(chip, nullptr);
    piece(hull)->time_left = -1.0f;
    piece(chip)->time_left = 100.0f;

    const radar_mode_functions saved_radar = Radar_mode_functions;
    Radar_mode_functions.radar_add_contact = record_radar_contact;
    // Attaching needs no sound device: the records are what is checked.
    const int saved_objsnd = Obj_snd_enabled;
    obj_snd_level_init();
    Obj_snd_enabled = 1;
    Radar_offered.clear();

    const int created = timestamp_now();
    for (int frame = 0; frame < 3; frame++) {
        debris_process(hull, 0.01f);
        debris_process(chip, 0.01f);
    }
    EXPECT_EQ(Radar_offered, std::vector<int>(3, OBJ_INDEX(hull)));
    EXPECT_EQ(hull->objsnd_num[0], -1);

    timestamp_set_ticker(created + 1999);
    debris_process(hull, 0.01f);
    EXPECT_EQ(hull->objsnd_num[0], -1);
    timestamp_set_ticker(created + 2000);
    debris_process(hull, 0.01f);
    ASSERT_GE(hull->objsnd_num[0], 0);
    EXPECT_EQ(Obj_snd_records[hull->objsnd_num[0]].id, 31);
    EXPECT_EQ(piece(hull)->ambient_sound_time, 0);
    // Attached once only.
    debris_process(hull, 0.01f);
    EXPECT_EQ(hull->objsnd_num[1], -1);
    EXPECT_EQ(chip->objsnd_num[0], -1);

    obj_snd_delete(OBJ_INDEX(hull));
    obj_snd_level_init();
    Obj_snd_enabled = saved_objsnd;
    Radar_mode_functions = saved_radar;
}

// Debris heard through the sound layer on OpenAL's null output.
class DebrisSounds : public DebrisTest {
protected:
    void SetUp() override
    {
        sndtest::write_played_tone(world.tree());
        DebrisTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(sndtest::open_played_sounds(entries()));
    }
    void TearDown() override
    {
        sndtest::close_played_sounds();
        DebrisTest::TearDown();
    }
    static std::vector<int> entries() { return {88, 139, 140, 141, 142, 143}; }
    std::vector<int> played() { return sndtest::take_played_sounds(entries()); }
};

// A destroyed hull piece makes its fireball either way but is heard only
// when it is more than two seconds old; a chip makes neither.
TEST_F(DebrisSounds, DeathSoundOnlyForPiecesOlderThanTwoSeconds)
{
    const int ship = make("Dmg Fighter");
    struct {
        float age;
        std::vector<int> sounds;
    } const cases[] = {{0.5f, {}}, {2.0f, {}}, {2.5f, {88}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.age);
        mission_time = fl2f(10.0f);
        object *hull = hull_piece(ship);
        ASSERT_NE(hull, nullptr);
        mission_time = fl2f(10.0f + c.age);
        debris_explode(hull, piece(hull));
        EXPECT_EQ(played(), c.sounds);
        int fireballs = 0;
        for (int i = 0; i < MAX_OBJECTS; i++) {
            if (obj_array[i].type == OBJ_FIREBALL && obj_array[i].parent == OBJ_INDEX(hull)) {
                fireballs++;
                EXPECT_NEAR(obj_array[i].radius, 1.75f * hull->radius, 1e-3f);
                obj_delete(i);
            }
        }
        EXPECT_EQ(fireballs, 1);
        EXPECT_NE(hull->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
        sweep();
    }
    const vec3d near_pos = {0.0f, 0.0f, 20.0f};
    object *chip = debris_create(o(ship), -1, -1, &near_pos, nullptr, 0, 1.0f);
    ASSERT_NE(chip, nullptr);
    mission_time = fl2f(100.0f);
    debris_explode(chip, piece(chip));
    EXPECT_TRUE(played().empty());
    EXPECT_NE(chip->flags & OBJ_FLAG_SHOULD_BE_DEAD, 0u);
}

// Each group of arcs crackles with the sound of its arcs' life: 139 for
// 100 ms, 140 up to 250, 141 up to 500, 142 up to 750, 143 beyond.
TEST_F(DebrisSounds, ArcSoundFollowsTheArcLife)
{
    const int ship = make("Dmg Fighter");
    object *hull = hull_piece(ship);
    ASSERT_NE(hull, nullptr);
    debris_piece *db = piece(hull);
    db->time_left = -1.0f;
    db->arc_end_time = 0;
    std::set<int> heard;
    for (int group = 0; group < 60; group++) {
        for (int &end : db->arc_end) {
            end = 0;
        }
        db->arc_interval = 1000;
        db->next_arc_time = timestamp(0);
        played();
        debris_process(hull, 0.01f);
        int life = -1;
        int started = 0;
        for (int end : db->arc_end) {
            if (end != 0) {
                EXPECT_TRUE(life < 0 || life == end - timestamp_now());
                life = end - timestamp_now();
                started++;
            }
        }
        ASSERT_GE(started, 1);
        ASSERT_LE(started, 3);
        ASSERT_GE(life, 100);
        ASSERT_LE(life, 1000);
        const int expected = life <= 100 ? 139 : life <= 250 ? 140 : life <= 500 ? 141 : life <= 750 ? 142 : 143;
        EXPECT_EQ(played(), std::vector<int>{expected}) << life;
        heard.insert(expected);
    }
    EXPECT_GE(heard.size(), 3u);

    // With every slot busy no arc starts, and the crackle is still heard.
    for (int &end : db->arc_end) {
        end = timestamp(5000);
    }
    db->next_arc_time = timestamp(0);
    played();
    debris_process(hull, 0.01f);
    EXPECT_EQ(played().size(), 1u);
    for (int end : db->arc_end) {
        EXPECT_EQ(end, timestamp(5000));
    }
}

// Our ships destroyed in the world, drawn every frame as the game does: the
// capital ship breaks in two and its halves drop hull pieces of its own
// model; vaporized, it leaves a cloud of chips of the generic model near the
// eye; the fighter bursts into chips.
TEST(DebrisOfOurShips, DestroyedShipsThrowChipsAndHullPieces)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    ASSERT_TRUE(world.start());
    struct {
        const char *ship_class;
        bool vaporize;
        size_t min_chips, min_hull_pieces;
    } const cases[] = {
        {"Bastion", false, 0, 1},
        {"Bastion", true, 5, 0},
        // Our fighter's model names no debris submodels: chips only.
        {"Kestrel", false, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.ship_class) + (c.vaporize ? " vaporized" : ""));
        world.level_start();
        timestamp_set_ticker(100000);
        debris_level_init();
        debris_page_in();
        ASSERT_GE(Debris_model, 0);
        ASSERT_GT(Debris_num_submodels, 1);

        const int objnum = world.create_ship(c.ship_class, {0.0f, 0.0f, 0.0f}, nullptr, 1);
        ASSERT_GE(objnum, 0);
        const int sig = obj_array[objnum].signature;
        const int model = Ships[obj_array[objnum].instance].model_num;
        r3d_eye_position = obj_array[objnum].pos;
        matrix_set_identity(&r3d_eye_matrix);
        if (c.vaporize) {
            Ships[obj_array[objnum].instance].flags |= SHIP_VAPORIZE;
        }
        ship_kill(&obj_array[objnum], nullptr, 0.0f, 0);

        std::set<int> chips, hull_pieces;
        int gone_at = -1;
        for (int frame = 0; frame < 1500 && (gone_at < 0 || frame < gone_at + 60); frame++) {
            if (obj_array[objnum].type == OBJ_SHIP && obj_array[objnum].signature == sig) {
                shipfx_render_split_ship(&obj_array[objnum]);
            } else if (gone_at < 0) {
                gone_at = frame;
            }
            world.step(1);
            for (int i = 0; i < MAX_OBJECTS; i++) {
                const object &obj = obj_array[i];
                if (obj.type != OBJ_DEBRIS) {
                    continue;
                }
                const debris_piece &db = Debris_pieces[obj.instance];
                ASSERT_TRUE(db.flags & DEBRIS_USED);
                EXPECT_EQ(db.ship_objnum, objnum);
                if (db.hull_piece) {
                    EXPECT_EQ(db.model_num, model);
                    hull_pieces.insert(obj.signature);
                } else {
                    EXPECT_EQ(db.model_num, c.vaporize ? Debris_vaporize_model : Debris_model);
                    chips.insert(obj.signature);
                }
            }
        }
        EXPECT_FALSE(obj_array[objnum].type == OBJ_SHIP && obj_array[objnum].signature == sig);
        EXPECT_GE(hull_pieces.size(), c.min_hull_pieces);
        EXPECT_GE(chips.size(), c.min_chips);
        if (c.min_chips == 0) {
            EXPECT_TRUE(chips.empty());
        }
    }
    debris_level_init();
}

}  // namespace

namespace {

// Our ships with the bundled models and maps: a generic chip (the one
// texture of "debris01") is drawn in its ship's species' debris texture, so
// our two sides' chips differ; a hull piece of a ship whose model has more
// textures keeps its own.
TEST(DebrisOfOurShips, ChipsWearTheirSpeciesDebrisTexture)
{
    testworld::TestWorld world;
    world.use_bundled_data();
    const std::filesystem::path maps = std::filesystem::path(TEST_BINARY_DIR) / "data" / "maps";
    std::filesystem::create_directories(world.tree().file("data/maps"));
    std::filesystem::copy(maps, world.tree().file("data/maps"),
                          std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
    ASSERT_TRUE(world.start());
    // The images are read as the stub renderer reads them.
    gr_screen.gf_bm_read_header = gr_stub_read_header;
    world.level_start();
    timestamp_set_ticker(100000);
    debris_level_init();
    debris_page_in();
    ASSERT_GE(Debris_model, 0);
    ASSERT_EQ(model_get_polymodel(Debris_model)->texture_count, 1);
    r3d_eye_position = vmd_zero_vector;
    matrix_set_identity(&r3d_eye_matrix);

    // The bitmaps the piece was drawn with.
    auto drawn_with = [](object *piece_obj) {
        recording_renderer::install();
        debris_render(piece_obj);
        std::set<int> out;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap" && !c.args.empty()) {
                out.insert((int)c.args[0]);
            }
        }
        recording_renderer::clear();
        return out;
    };
    std::set<int> chip_textures;
    for (const char *cls : {"Kestrel", "Heron"}) {
        SCOPED_TRACE(cls);
        const int ship = world.create_ship(cls, {0.0f, 0.0f, 30.0f});
        ASSERT_GE(ship, 0);
        const species_info &sp = Species[Ship_classes[Ships[obj_array[ship].instance].ship_class].species];
        ASSERT_GE(sp.debris_texture.bitmap, 0) << sp.debris_texture.filename;
        const vec3d near_pos = {0.0f, 0.0f, 20.0f};
        object *chip = debris_create(&obj_array[ship], -1, -1, &near_pos, nullptr, 0, 1.0f);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(drawn_with(chip), std::set<int>{sp.debris_texture.bitmap});
        chip_textures.insert(sp.debris_texture.bitmap);
    }
    EXPECT_EQ(chip_textures.size(), 2u);

    const int capital = world.create_ship("Bastion", {0.0f, 0.0f, 2000.0f});
    ASSERT_GE(capital, 0);
    const int model = Ships[obj_array[capital].instance].model_num;
    ASSERT_GT(model_get_polymodel(model)->texture_count, 1);
    object *hull = debris_create(&obj_array[capital], model, 0, &obj_array[capital].pos, nullptr, 1, 1.0f);
    ASSERT_NE(hull, nullptr);
    const std::set<int> hull_textures = drawn_with(hull);
    EXPECT_FALSE(hull_textures.empty());
    for (int t : chip_textures) {
        EXPECT_EQ(hull_textures.count(t), 0u);
    }
    debris_level_init();
}

}  // namespace
