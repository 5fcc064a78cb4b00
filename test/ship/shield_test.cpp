// The shield-hit effect in the headless test world: the frame's impact list
// and its limits, impacts the server reports (also as packets), hit records from the pool of
// triangles as square or mesh patches, and their drawing through the
// recording renderer until they fade or their ship leaves the screen.

#include "ship_damage_fixture.h"

#include "bmpman/bmpman.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "model/model.h"
#include "network/multi.h"
#include "network/multi_packet.h"
#include "render/3d.h"
#include "ship/shield.h"
#include "ship/ship_internal.h"
#include "species_defs/species_defs.h"
#include "support/net_role.h"
#include "support/net_state.h"
#include "support/recording_renderer.h"
#include "support/recording_transport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using shipdmgtest::ShipDamageTest;

class ShieldHitTest : public ShipDamageTest {
protected:
    void SetUp() override
    {
        ShipDamageTest::SetUp();
        saved_detail_ = Detail.shield_effects;
        shield_hit_level_init();
        shield_hit_frame_start();
    }
    void TearDown() override
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        Detail.shield_effects = saved_detail_;
        shield_hit_level_init();
        ShipDamageTest::TearDown();
    }
    int hits_in_use()
    {
        int n = 0;
        for (const shield_hit &h : Shield_hits) {
            n += h.type != -1;
        }
        return n;
    }
    // A shield triangle of the ship's model and a point on it (model space).
    vec3d face_point(int objnum, int face)
    {
        const loaded_model *pm = model_get_polymodel(s(objnum)->model_num);
        vec3d sum = {0.0f, 0.0f, 0.0f};
        for (int k = 0; k < 3; k++) {
            vec3d_add_to(&sum, &pm->shield_vertices[pm->shield_faces[face].vertices[k]]);
        }
        vec3d_scale(&sum, 1.0f / 3.0f);
        return sum;
    }
    int saved_detail_ = 0;
};

TEST_F(ShieldHitTest, AFramesImpactsStopAtAHundred)
{
    const int f = make("Dmg Fighter");
    const vec3d p = {0.0f, 0.0f, 5.0f};
    for (int i = 0; i < 101; i++) {
        shield_hit_add_point(f, 0, &p);
    }
    EXPECT_EQ(Num_shield_points, MAX_SHIELD_POINTS);
    EXPECT_EQ(s(f)->shield_hits_this_frame, MAX_SHIELD_POINTS);
    shield_hit_frame_start();
    EXPECT_EQ(Num_shield_points, 0);
}

TEST_F(ShieldHitTest, ServerImpactsJoinTheNextFrameWhileThereIsRoom)
{
    const int f = make("Dmg Fighter");
    const vec3d p = {0.0f, 0.0f, 5.0f};
    for (int i = 0; i < 130; i++) {
        shield_hit_add_point_remote(f, 1, &p);
    }
    // Not in this frame's list; handed over after drawing.
    EXPECT_EQ(Num_shield_points, 0);
    shield_hit_process_points();
    s(f)->shield_hits_this_frame = 0;
    shield_hit_frame_start();
    EXPECT_EQ(Num_shield_points, MAX_SHIELD_POINTS);
    EXPECT_EQ(Shield_points[0].objnum, f);
    EXPECT_EQ(Shield_points[0].shield_tri, 1);
    EXPECT_EQ(s(f)->shield_hits_this_frame, MAX_SHIELD_POINTS);
    // Local impacts of the frame come after them and find the list full.
    shield_hit_add_point(f, 0, &p);
    EXPECT_EQ(Num_shield_points, MAX_SHIELD_POINTS);
    // Carried over once only.
    shield_hit_process_points();
    shield_hit_frame_start();
    EXPECT_EQ(Num_shield_points, 0);
}

// A shield impact packet reaching a client puts the middle of that shield
// triangle of the ship into the next frame's impacts; one naming no ship, a
// triangle the mesh lacks, or cut short adds none.
TEST_F(ShieldHitTest, AnImpactPacketReachesTheNextFrame)
{
    const int f = make("Dmg Fighter");
    o(f)->net_signature = 0x1234;
    const int faces = model_get_polymodel(s(f)->model_num)->shield_face_count;
    ASSERT_GT(faces, 2);
    ASSERT_LT(faces, 256) << "a triangle past the mesh must fit the byte";

    testutil::SavedNetState saved;
    testutil::NetRole role(testutil::NetRole::CLIENT);
    net_player &server = net_players[1];
    server.flags = NPF_CONNECTED | NPF_SERVER;
    server.player_id = 101;
    server.addr = testutil::test_address(1);
    netgame.server_addr = server.addr;
    netgame.server = &server;
    auto receive = [&](std::vector<ubyte> bytes) {
        multi_process_packet_buffer(bytes.data(), (int)bytes.size(), &server.addr, 1);
    };

    struct Case {
        const char *what;
        std::vector<ubyte> bytes;
    };
    const Case dropped[] = {
        {"no ship with that signature", {0x0F, 0x35, 0x12, 2}},
        {"a triangle past the mesh", {0x0F, 0x34, 0x12, (ubyte)faces}},
        {"cut short", {0x0F, 0x34, 0x12}},
    };
    for (const Case &c : dropped) {
        receive(c.bytes);
        shield_hit_process_points();
        shield_hit_frame_start();
        EXPECT_EQ(Num_shield_points, 0) << c.what;
    }

    receive({0x0F, 0x34, 0x12, 2});
    EXPECT_EQ(Num_shield_points, 0) << "held until the frame's drawing is done";
    shield_hit_process_points();
    s(f)->shield_hits_this_frame = 0;
    shield_hit_frame_start();
    ASSERT_EQ(Num_shield_points, 1);
    EXPECT_EQ(Shield_points[0].objnum, f);
    EXPECT_EQ(Shield_points[0].shield_tri, 2);
    const vec3d middle = face_point(f, 2);
    EXPECT_FLOAT_EQ(Shield_points[0].hit_point.x, middle.x);
    EXPECT_FLOAT_EQ(Shield_points[0].hit_point.y, middle.y);
    EXPECT_FLOAT_EQ(Shield_points[0].hit_point.z, middle.z);
    EXPECT_EQ(s(f)->shield_hits_this_frame, 1);
}

TEST_F(ShieldHitTest, SquarePatchesAndTheTwentyRecordLimit)
{
    Detail.shield_effects = 2;
    const int f = make("Dmg Fighter");
    const vec3d p = face_point(f, 0);
    shield_hit_add_point(f, 0, &p);
    ship_shield_hits_create(o(f));
    EXPECT_EQ(s(f)->shield_hits_this_frame, 0);
    ASSERT_EQ(hits_in_use(), 1);
    const shield_hit &h = Shield_hits[0];
    EXPECT_EQ(h.objnum, f);
    EXPECT_EQ(h.num_tris, 1);
    const shield_tri &t = Shield_tris[h.tri_list[0]];
    EXPECT_EQ(t.trinum, -1);
    EXPECT_FLOAT_EQ(t.verts[0].u, 0.0f);
    EXPECT_FLOAT_EQ(t.verts[2].v, 1.0f);
    // A square of side twice the hit point's distance, centred on it.
    vec3d centre;
    vec3d_avg(&centre, &t.verts[0].pos, &t.verts[2].pos);
    EXPECT_NEAR(vec3d_dist(&centre, &p), 0.0f, 1e-4f);
    EXPECT_NEAR(vec3d_dist(&t.verts[0].pos, &t.verts[1].pos), 2.0f * vec3d_mag(&p), 1e-3f);

    // The 21st at once takes the place of one of the twenty.
    for (int i = 0; i < 20; i++) {
        shield_hit_add_point(f, 0, &p);
    }
    ship_shield_hits_create(o(f));
    EXPECT_EQ(hits_in_use(), MAX_SHIELD_HITS);

    // No shield-effects detail: nothing.
    shield_hit_level_init();
    Detail.shield_effects = 0;
    shield_hit_add_point(f, 0, &p);
    ship_shield_hits_create(o(f));
    EXPECT_EQ(hits_in_use(), 0);
    // A ship without shields shows none either.
    Detail.shield_effects = 2;
    o(f)->flags |= OBJ_FLAG_NO_SHIELDS;
    ship_shield_hits_create(o(f));
    EXPECT_EQ(hits_in_use(), 0);
}

TEST_F(ShieldHitTest, MeshPatchesCoverTheTrianglesAroundTheHit)
{
    Detail.shield_effects = 3;
    const int f = make("Dmg Fighter");
    const loaded_model *pm = model_get_polymodel(s(f)->model_num);
    ASSERT_NE(pm, nullptr);
    ASSERT_GT(pm->shield_face_count, 0);
    const vec3d p = face_point(f, 0);
    shield_hit_add_point(f, 0, &p);
    // A triangle number from the outside is checked before use.
    shield_hit_add_point(f, 100000, &p);
    ship_shield_hits_create(o(f));
    ASSERT_EQ(hits_in_use(), 1);
    const shield_hit &h = Shield_hits[0];
    ASSERT_GE(h.num_tris, 1);
    ASSERT_LE(h.num_tris, MAX_TRIS_PER_HIT);
    bool has_hit_face = false;
    for (int i = 0; i < h.num_tris; i++) {
        const shield_tri &t = Shield_tris[h.tri_list[i]];
        EXPECT_EQ(t.used, 1);
        ASSERT_GE(t.trinum, 0);
        ASSERT_LT(t.trinum, pm->shield_face_count);
        has_hit_face |= t.trinum == 0;
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(t.verts[k].u, 0.0f);
            EXPECT_LE(t.verts[k].u, 0.99921875f);
            EXPECT_GE(t.verts[k].v, 0.0f);
            EXPECT_LE(t.verts[k].v, 0.99921875f);
        }
    }
    EXPECT_TRUE(has_hit_face);
}

TEST_F(ShieldHitTest, HitsDrawUntilTheyFadeOrTheirShipIsOffScreen)
{
    Detail.shield_effects = 2;
    const int f = make("Dmg Fighter", false, 0, {0.0f, 0.0f, 100.0f});
    // A one-frame animation for the species of the class.
    const int sp = Ship_classes[s(f)->ship_class].species;
    ASSERT_GE(sp, 0);
    static ushort pixels[4 * 4];
    const int bitmap = bm_create(16, 4, 4, pixels, 0);
    ASSERT_GE(bitmap, 0);
    generic_anim saved = Species[(size_t)sp].shield_hit_ani;
    Species[(size_t)sp].shield_hit_ani.first_frame = bitmap;
    Species[(size_t)sp].shield_hit_ani.num_frames = 1;

    recording_renderer::install();
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);

    const vec3d p = face_point(f, 0);
    shield_hit_add_point(f, 0, &p);
    ship_shield_hits_create(o(f));
    o(f)->flags |= OBJ_FLAG_WAS_RENDERED;
    recording_renderer::clear();
    shield_hits_render_all(flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 1);
    const recorded_call *poly = recording_renderer::last("gf_textured_polygon");
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(poly->verts.size(), 4u);
    const recorded_call *bm = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ((int)bm->args[0], bitmap);

    // Past 0.75 s it is gone.
    mission_time += fl2f(0.8f);
    recording_renderer::clear();
    shield_hits_render_all(flFrametime);
    EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), 0);
    EXPECT_EQ(hits_in_use(), 0);

    // A ship not drawn this frame loses its hits at once.
    shield_hit_add_point(f, 0, &p);
    s(f)->shield_hits_this_frame = 1;
    ship_shield_hits_create(o(f));
    ASSERT_EQ(hits_in_use(), 1);
    o(f)->flags &= ~OBJ_FLAG_WAS_RENDERED;
    shield_hits_render_all(flFrametime);
    EXPECT_EQ(hits_in_use(), 0);

    Species[(size_t)sp].shield_hit_ani = saved;
}

}  // namespace
