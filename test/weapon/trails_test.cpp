// Trails: the point ring, ageing and freeing, and the strip drawn through
// the recording renderer.

#include "weapon_fixture.h"

#include "corvessan2/corvessan2.h"
#include "io/timer.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "weapon/trails.h"
#include "weapon/weapon_internal.h"

#include <cstring>

namespace {

// Each test builds trails from one shared set of parameters, adds points, ages them with
// trail_move_all and then reads either the trail's ring fields or the last textured polygon the
// recording renderer noted. SetUp starts the file layer and renderer before trail_init, then fixes
// the clock, the eye and the view. The trail list, clock, view mode and game mode are globals, so
// TearDown frees the trails and puts the modes back. The trail detail setting is restored by the
// base fixture's table reset.
class TrailTest : public weapontest::WeaponTest {
protected:
    void SetUp() override
    {
        WeaponTest::SetUp();
        start();
        trail_init();
        timestamp_reset();
        timestamp_set_ticker(2);
        params = {};
        // Width and alpha both run down to zero over a life of one second, so a point's age is
        // also the share it has faded. At age 0.25 the width is 1.5 and the brightness 0.75.
        params.start_width = 2.0f;
        params.end_width = 0.0f;
        params.start_alpha = 1.0f;
        params.end_alpha = 0.0f;
        params.max_life = 1.0f;
        params.stamp = 50;
        params.bitmap = 7;
        // The tests lay their points along z. An eye far off that line gives the ribbon a definite
        // sideways direction, which the vertex checks depend on.
        r3d_eye_position = {0.0f, 1000.0f, 0.0f};
        Viewer_mode = 0;
    }
    void TearDown() override
    {
        trail_free_all();
        // The contrail test points this at a ship, and the pointer must not reach the next test.
        Player_ship = nullptr;
        Viewer_mode = 0;
        game_mode = GM_NORMAL;
        WeaponTest::TearDown();
    }
    // The strip of the last trail drawn.
    const recorded_call *strip() { return recording_renderer::last("gf_textured_polygon"); }

    trail_params params;
};

vec3d at_z(float z)
{
    return {0.0f, 0.0f, z};
}

TEST_F(TrailTest, CreateAddsToTheFrontOfTheList)
{
    trail *a = trail_create(&params);
    trail *b = trail_create(&params);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Trail_list, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(Num_trails, 2);
    EXPECT_EQ(a->head, 0);
    EXPECT_EQ(a->tail, 0);
    EXPECT_EQ(a->object_is_dead, 0);
    EXPECT_EQ(a->info.bitmap, 7);
    // The first point falls due after the interval.
    EXPECT_FALSE(trail_stamp_elapsed(a));
    // 60 ms, just past the 50 ms stamp interval.
    timestamp_advance(0.06f);
    EXPECT_TRUE(trail_stamp_elapsed(a));
    // Setting the stamp again counts a new interval from the present time, so the trail is no
    // longer due.
    trail_set_stamp(a);
    EXPECT_FALSE(trail_stamp_elapsed(a));
}

TEST_F(TrailTest, NoTrailsOnAStandaloneServerOrWithTrailsOff)
{
    game_mode = GM_STANDALONE_SERVER;
    EXPECT_EQ(trail_create(&params), nullptr);
    // Back to normal mode first, so the next refusal can come from the detail setting alone.
    game_mode = GM_NORMAL;
    Detail.weapon_trails = 0;
    EXPECT_EQ(trail_create(&params), nullptr);
    EXPECT_EQ(Num_trails, 0);

    // A trail made before the setting went off is not drawn either.
    Detail.weapon_trails = 1;
    // Two points are enough for a strip, so a missing polygon below is due to the setting and not
    // to a short trail.
    trail *t = trail_create(&params);
    trail_add_segment(t, &vmd_zero_vector);
    const vec3d p = at_z(10.0f);
    trail_add_segment(t, &p);
    Detail.weapon_trails = 0;
    recording_renderer::clear();
    trail_render_all();
    EXPECT_EQ(strip(), nullptr);
    Detail.weapon_trails = 1;
    trail_render_all();
    EXPECT_NE(strip(), nullptr);
}

TEST_F(TrailTest, FullRingDropsTheOldestPoint)
{
    trail *t = trail_create(&params);
    // Head is the next slot to write, and head equal to tail means empty. The ring of 128 slots
    // therefore holds 127 points at most, and this loop fills it exactly, with point i in slot i.
    for (int i = 0; i < 127; i++) {
        const vec3d p = at_z((float)i);
        trail_add_segment(t, &p);
    }
    EXPECT_EQ(t->head, 127);
    EXPECT_EQ(t->tail, 0);
    // The 128th point: head wraps to 0 and meets the tail, which moves on.
    const vec3d p127 = at_z(127.0f);
    trail_add_segment(t, &p127);
    EXPECT_EQ(t->head, 0);
    EXPECT_EQ(t->tail, 1);
    EXPECT_FLOAT_EQ(t->pos[127].z, 127.0f);
    // Setting the newest point with head 0 writes slot 127.
    const vec3d moved = at_z(500.0f);
    trail_set_segment(t, &moved);
    EXPECT_FLOAT_EQ(t->pos[127].z, 500.0f);

    // Many more points: still 127 live ones, the newest last.
    for (int i = 0; i < 300; i++) {
        const vec3d p = at_z(1000.0f + (float)i);
        trail_add_segment(t, &p);
    }
    // The ring size is added before the remainder because head may have wrapped below tail. After
    // 428 points head is 44 and tail 45, and 44 - 45 + 128 gives 127.
    EXPECT_EQ((t->head - t->tail + TRAIL_MAX_POINTS) % TRAIL_MAX_POINTS, 127);
    // The newest point sits one slot behind head, here slot 43, with z 1000 + 299.
    EXPECT_FLOAT_EQ(t->pos[(t->head + TRAIL_MAX_POINTS - 1) % TRAIL_MAX_POINTS].z, 1299.0f);

    // A full ring draws the most vertices a strip ever has.
    recording_renderer::clear();
    trail_render_all();
    ASSERT_NE(strip(), nullptr);
    // Of the 127 points, 126 give a pair of vertices and the oldest gives the single tip, 253 in
    // total.
    EXPECT_EQ(strip()->verts.size(), 2u * 126u + 1u);
}

TEST_F(TrailTest, AgeingFreesOnlyFadedTrailsWhoseOwnerIsGone)
{
    trail *alive = trail_create(&params);
    trail *dead = trail_create(&params);
    // This one gets no points, so it has nothing left to fade once its owner is gone.
    trail *empty_dead = trail_create(&params);
    for (trail *t : {alive, dead}) {
        trail_add_segment(t, &vmd_zero_vector);
        trail_add_segment(t, &vmd_zero_vector);
    }
    trail_object_died(dead);
    trail_object_died(empty_dead);
    // A null trail is accepted and changes nothing.
    trail_object_died(nullptr);

    // The empty trail of a gone owner goes at once; the others age.
    trail_move_all(0.25f);
    EXPECT_EQ(Num_trails, 2);
    EXPECT_FLOAT_EQ(alive->val[0], 0.25f);
    EXPECT_FLOAT_EQ(alive->val[1], 0.25f);
    trail_move_all(0.5f);
    EXPECT_EQ(Num_trails, 2);
    EXPECT_FLOAT_EQ(dead->val[1], 0.75f);
    // Past a whole life every point is faded: the dead owner's trail goes,
    // the living owner's stays.
    trail_move_all(0.5f);
    EXPECT_EQ(Num_trails, 1);
    // The dead trail was created later and stood in front, so freeing it must move the list head
    // on to the living one.
    EXPECT_EQ(Trail_list, alive);
    EXPECT_EQ(alive->next, nullptr);
    trail_move_all(5.0f);
    EXPECT_EQ(Trail_list, alive);

    // Faded points are not drawn.
    recording_renderer::clear();
    trail_render_all();
    EXPECT_EQ(strip(), nullptr);
}

TEST_F(TrailTest, StripHasAPairPerPointAndABlackTip)
{
    trail *t = trail_create(&params);
    const vec3d p0 = at_z(0.0f);
    const vec3d p1 = at_z(10.0f);
    const vec3d p2 = at_z(20.0f);
    trail_add_segment(t, &p0);
    // Ageing between the additions gives each point its own age, so width and brightness can be
    // told apart per point.
    trail_move_all(0.5f);
    trail_add_segment(t, &p1);
    trail_move_all(0.25f);
    trail_add_segment(t, &p2);
    // Ages now 0.75, 0.25, 0.

    recording_renderer::clear();
    trail_render_all();
    const recorded_call *call = strip();
    ASSERT_NE(call, nullptr);
    ASSERT_EQ(call->verts.size(), 5u);
    EXPECT_EQ((int)call->args[1], 0x5119);
    const recorded_call *bitmap = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->args[0], 7.0);
    EXPECT_EQ(bitmap->args[1], 1.0);
    EXPECT_FLOAT_EQ((float)bitmap->args[3], 1.0f);

    // The newest point comes first. At age 0 its width is 2, so x is -1 and 1, and it borrows the
    // brightness of the point aged 0.25: 0.75 * 255 cut to 191. The middle point is 1.5 wide and
    // borrows 0.25 * 255, cut to 63. The oldest point closes the strip as one black vertex on the
    // centre line, although its own width would still be 0.5.
    struct expected_vertex {
        float x, z, u, v;
        int colour;
    };
    // Seen from above, the ribbon lies across x; each pair takes the width
    // of its own point and the brightness of the next older one.
    const expected_vertex want[] = {
        {-1.0f, 20.0f, 1.0f, 1.0f, 191}, {1.0f, 20.0f, 1.0f, 0.0f, 191},
        {-0.75f, 10.0f, 2.0f, 1.0f, 63}, {0.75f, 10.0f, 2.0f, 0.0f, 63},
        {0.0f, 0.0f, 3.0f, 0.5f, 0},
    };
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const vertex &v = call->verts[i];
        EXPECT_NEAR(v.x, want[i].x, 1e-3f);
        EXPECT_NEAR(v.z, want[i].z, 1e-3f);
        EXPECT_FLOAT_EQ(v.u, want[i].u);
        EXPECT_FLOAT_EQ(v.v, want[i].v);
        EXPECT_EQ(v.r, want[i].colour);
        EXPECT_EQ(v.g, want[i].colour);
        EXPECT_EQ(v.b, want[i].colour);
    }
}

TEST_F(TrailTest, OnePointDrawsNothingAndTwoDrawThreeVertices)
{
    trail *t = trail_create(&params);
    // Cleared once for the whole test, so each null check also covers the draws before it.
    recording_renderer::clear();
    trail_render_all();
    EXPECT_EQ(strip(), nullptr);
    trail_add_segment(t, &vmd_zero_vector);
    trail_render_all();
    EXPECT_EQ(strip(), nullptr);
    const vec3d p = at_z(5.0f);
    trail_add_segment(t, &p);
    trail_render_all();
    ASSERT_NE(strip(), nullptr);
    EXPECT_EQ(strip()->verts.size(), 3u);
}

TEST_F(TrailTest, PlayerContrailsHideInTheSideCockpitViews)
{
    trail *contrail = trail_create(&params);
    trail *other = trail_create(&params);
    for (trail *t : {contrail, other}) {
        trail_add_segment(t, &vmd_zero_vector);
        const vec3d p = at_z(5.0f);
        trail_add_segment(t, &p);
    }
    ship *player = &Ships[0];
    trail *saved[MAX_SHIP_TRAIL_HANDLES];
    // The ship array is global, so its handles are put back at the end. Zeroing them here leaves
    // the contrail as the sole match.
    memcpy(saved, player->trail_handles, sizeof(saved));
    memset(player->trail_handles, 0, sizeof(player->trail_handles));
    // A slot other than the first shows that the handles are searched.
    player->trail_handles[3] = contrail;
    Player_ship = player;

    struct view_case {
        int mode;
        int strips;
    };
    // Two strips mean both trails were drawn; one means the contrail was hidden while the other
    // trail stayed.
    const view_case cases[] = {
        {0, 2}, {VM_LOOK_UP, 1}, {VM_LOOK_LEFT, 1}, {VM_LOOK_RIGHT, 1}, {VM_LOOK_REAR, 2}, {VM_EXTERNAL, 2},
    };
    for (const view_case &c : cases) {
        Viewer_mode = c.mode;
        recording_renderer::clear();
        trail_render_all();
        EXPECT_EQ(recording_renderer::count("gf_textured_polygon"), c.strips) << c.mode;
    }
    // This also removes the contrail's pointer from the ship before TearDown frees the trail.
    memcpy(player->trail_handles, saved, sizeof(saved));
}

TEST_F(TrailTest, LevelStartAndCloseEmptyTheList)
{
    trail_create(&params);
    trail_create(&params);
    trail_free_all();
    EXPECT_EQ(Trail_list, nullptr);
    EXPECT_EQ(Num_trails, 0);
    trail_create(&params);
    // Called with a trail still listed, to show that a level start empties the list without a
    // trail_free_all before it.
    trail_init();
    EXPECT_EQ(Trail_list, nullptr);
    EXPECT_EQ(Num_trails, 0);
}

}  // namespace
