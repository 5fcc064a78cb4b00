// Engine glows, glow-point banks, insignias and electrical arcs, checked
// through the recording renderer on models made by the generator.

#include "model_fixture.h"

#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "mission/missionparse.h"
#include "model/modelthrust.h"
#include "model/modelrender.h"
#include "object/object.h"
#include "physics/physics.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "render/3dclipper.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"

#include <cstdlib>

namespace {

using modeltest::near3;

// Order matters here, because the tests address parts by index: the hull is submodel 0, the turret
// is submodel 1, and the glow bank with a parent is bank 1. Positions are given in the model's
// frame, so the turret bank's point (2, 0, -1) lies at (0, 0, -1) from the turret's pivot at (2,
// 0, 0). Changing a number here changes the expected coordinates in many tests.
const char EFFECTS_MODEL[] = R"(
submodel hull
  box 2 2 2
end
submodel turret parent hull
  offset 2 0 0
  box 0.5 0.5 0.5
end
thruster_bank
  point 0 0 -5 normal 0 0 -1 radius 1
end
glow_bank
  point 0 0 -5 normal 0 0 -1 radius 2
end
glow_bank parent turret
  point 2 0 -1 normal 0 0 0 radius 1
end
insignia lod 0 offset 0 0.5 0
  vertex 1 1 -1
  vertex 2 1 -1
  vertex 2 1 1
  face 0 1 2 uv 0 0 1 0 1 1
end
insignia lod 1
  vertex 0 0 0
  vertex 1 0 0
  vertex 1 1 0
  face 0 1 2
end
)";

// Where the model sits: the eye at the origin looks down +z, so the model's
// tail (-z) faces it.
const vec3d MODEL_POS = {0.0f, 0.0f, 50.0f};

// Handles are plain distinct numbers. They only have to differ from each other and from -1, so
// that a recorded gf_set_bitmap call tells which slot the drawing code took its bitmap from.
const int PRIMARY_BITMAP = 11;
const int SECONDARY_BITMAP = 12;
const int TERTIARY_BITMAP = 13;
const int GLOW_BITMAP = 21;
const int NEBULA_GLOW_BITMAP = 22;

vec3d vec(float x, float y, float z)
{
    vec3d v = {x, y, z};
    return v;
}

vec3d pos_of(const vertex &v)
{
    return vec(v.x, v.y, v.z);
}

float dist(const vertex &a, const vertex &b)
{
    vec3d pa = pos_of(a), pb = pos_of(b);
    return vec3d_dist(&pa, &pb);
}

// Midpoint of two corners. Given opposite corners it yields the centre of a square, and given the
// two ends of a short edge it yields a point on the axis of a beam, rod or quad.
vec3d mid(const vertex &a, const vertex &b)
{
    return vec((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
}

#define EXPECT_V3(v, ex, ey, ez) EXPECT_VEC_NEAR((v), (ex), (ey), (ez))

// Gives the textured polygons recorded since the last clear, in drawing order. The result is a
// copy, so it stays usable after the recorder is cleared. Other drawing calls, such as
// gf_stretch_bitmap, are not included, which the software glow test relies on.
std::vector<recorded_call> polygons()
{
    std::vector<recorded_call> out;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_textured_polygon") {
            out.push_back(c);
        }
    }
    return out;
}

int poly_flags(const recorded_call &c)
{
    return (int)c.args[1];
}

// The bitmap handle that was current when each polygon was drawn.
std::vector<int> bitmaps_of_polygons()
{
    std::vector<int> out;
    // -2 is neither a real handle nor the -1 that stands for no bitmap, so a polygon drawn before
    // a bitmap was set shows up as a mismatch.
    int current = -2;
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            current = (int)c.args[0];
        } else if (c.name == "gf_textured_polygon") {
            out.push_back(current);
        }
    }
    return out;
}

// Puts the renderer, view, clock and mission flags into a known state before a test and restores
// the global tables afterwards. Objects, ships and ship classes are process-wide arrays, so a test
// that fills a slot has to list it in the touched_ vectors; make_ship does this for its three
// slots.
class ModelThrust : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        recording_renderer::install();
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        // A test that stopped at a failed ASSERT may have left instances open. They are popped
        // here, since the view set up below must not sit inside another model's frame.
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        clip_points_in_use = 0;
        r3d_set_view_roll(0.0f);
        Mission_info.flags = 0;
        Interp_lightning = 1;
        // The clock is driven by hand. At 1000 the default disruption stamp of add_subsys, 1, has
        // already passed, so a subsystem starts out undisrupted.
        timestamp_set_ticker(1000);
        model_clear_thruster_info();
        r3d_start_frame(1, __FILE__, __LINE__);
        // The eye sits at the origin with an identity orientation, which is what makes the
        // expected coordinates in the tests simple sums.
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        // Last step of the setup, so that calls made while starting the screen and frame do not
        // appear in the call lists the tests compare.
        recording_renderer::clear();
    }

    void TearDown() override
    {
        // Instances are nested inside the frame, so they are popped before the frame is ended.
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        model_clear_thruster_info();
        Mission_info.flags = 0;
        Interp_lightning = 1;
        for (int i : touched_objects_) {
            obj_array[i] = object();
        }
        for (int i : touched_ships_) {
            Ships[i] = ship();
            // Object 0 is a valid object, so a slot that belongs to no object needs -1 here.
            Ships[i].objnum = -1;
        }
        for (int i : touched_classes_) {
            // The class entry points into class_subsystems_, which dies with the fixture.
            // Resetting the entry keeps later tests from reading through that pointer.
            Ship_classes[i] = ship_class_info();
        }
        ModelTest::TearDown();
    }

    int load_effects_model()
    {
        add_tof("effects.tof", EFFECTS_MODEL);
        int n = load("effects.tof");
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        // After a failed load the test goes on with the negative number.
        EXPECT_GE(n, 0);
        return n;
    }

    // Enters the model's frame as the renderer does before drawing effects.
    void enter_model(const vec3d &pos = MODEL_POS, const matrix &orient = vmd_identity_matrix)
    {
        r3d_start_instance_matrix(&pos, &orient, 0);
        // Clearing after the instance is started leaves just the effect's own calls in the record.
        // The instance stays open: a test that enters the model repeatedly pops it with
        // r3d_done_instance(0) each round, and the others leave that to TearDown.
        recording_renderer::clear();
    }

    // A ship object (objnum) of class cls with one class subsystem "engine01"
    // and the instances given.
    ship *make_ship(int objnum, int shipnum, int cls)
    {
        // Noted before anything is filled in, so TearDown restores the three slots even if the
        // test stops early.
        touched_objects_.push_back(objnum);
        touched_ships_.push_back(shipnum);
        touched_classes_.push_back(cls);
        object *objp = &obj_array[objnum];
        *objp = object();
        objp->type = OBJ_SHIP;
        objp->instance = shipnum;
        objp->pos = MODEL_POS;
        objp->orient = vmd_identity_matrix;

        // The positions matter: a subsystem number passed to model_subsystem_is_working is an
        // index into this class list, so 0 means engine01, 1 means sensors and 2 is past the end.
        class_subsystems_[0] = modeltest::table_subsystem("engine01");
        class_subsystems_[1] = modeltest::table_subsystem("sensors");
        Ship_classes[cls] = ship_class_info();
        Ship_classes[cls].subsystems = class_subsystems_;
        Ship_classes[cls].subsystem_count = 2;

        ship *shipp = &Ships[shipnum];
        *shipp = ship();
        shipp->objnum = objnum;
        shipp->ship_class = cls;
        // An empty circular list is a head linked to itself. add_subsys needs this, because it
        // writes through the head's prev link.
        shipp->subsys_list.next = shipp->subsys_list.prev = &shipp->subsys_list;
        return shipp;
    }

    // Appends a subsystem instance of a definition to the ship's list.
    ship_subsys *add_subsys(ship *shipp, model_subsystem_info *def, float hits, int disruption_stamp = 1)
    {
        // Instances come from a fixed array rather than a vector, because the ship's list keeps
        // pointers to them and a growing vector would move them. One test can add at most eight.
        ship_subsys *ss = &pool_[pool_used_++];
        *ss = ship_subsys();
        ss->system_info = def;
        ss->current_hits = hits;
        ss->max_hits = 10.0f;
        ss->disruption_timestamp = disruption_stamp;
        ss->prev = shipp->subsys_list.prev;
        ss->next = &shipp->subsys_list;
        // The old tail is reached through the head's prev link, so it must be linked to the new
        // node before that link is moved on. With an empty list the old tail is the head itself,
        // and the new node becomes both first and last. Instances therefore stay in the order they
        // were added.
        shipp->subsys_list.prev->next = ss;
        shipp->subsys_list.prev = ss;
        return ss;
    }

    model_subsystem_info class_subsystems_[2];
    // Separate definitions that can carry the same names as the class's, for checking that the
    // lookup does not depend on addresses.
    model_subsystem_info other_defs_[2];
    ship_subsys pool_[8];
    int pool_used_ = 0;
    std::vector<int> touched_objects_, touched_ships_, touched_classes_;
};

// ---------------------------------------------------------------------------
// Thruster state

TEST_F(ModelThrust, ThrusterLengthIsClampedToTenthAndOne)
{
    // Covers both sides of the range and its two ends: -3 and 0.05 rise to 0.1, 1.7 falls to 1,
    // and 0.1, 0.5 and 1 pass unchanged.
    const struct {
        float given, used;
    } cases[] = {{0.05f, 0.1f}, {-3.0f, 0.1f}, {0.1f, 0.1f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.7f, 1.0f}};
    for (const auto &c : cases) {
        // Elements 0 and 1 are the x and y scale and are stored as given; only element 2, the
        // length, is clamped.
        const float scale[3] = {0.3f, 0.4f, c.given};
        model_set_thruster_info(-1, scale, 5, 6, 2.0f, true, nullptr);
        EXPECT_FLOAT_EQ(Model_thruster_state.length, c.used) << "length " << c.given;
        EXPECT_FLOAT_EQ(Model_thruster_state.x_scale, 0.3f);
        EXPECT_FLOAT_EQ(Model_thruster_state.y_scale, 0.4f);
    }
}

TEST_F(ModelThrust, SetWithoutSecondaryRecordUsesDefaultsAndClearResetsAll)
{
    vec3d rot = vec(1, 2, 3);
    // The four factors differ from each other, so two fields stored in each other's place would be
    // noticed. Their order is primary radius, secondary width, tertiary radius, secondary length.
    model_thruster_secondary sec = {SECONDARY_BITMAP, TERTIARY_BITMAP, &rot, 1.5f, 2.5f, 3.5f, 4.5f};
    const float scale[3] = {1.0f, 1.0f, 0.7f};
    model_set_thruster_info(0, scale, 3, PRIMARY_BITMAP, 0.8f, true, &sec);
    // A reference to the global state, not a copy, so the checks below see the effect of each
    // later call.
    const model_thruster_state &ts = Model_thruster_state;
    EXPECT_EQ(ts.flame_bitmap, 3);
    EXPECT_EQ(ts.primary_glow_bitmap, PRIMARY_BITMAP);
    EXPECT_FLOAT_EQ(ts.glow_length_factor, 0.8f);
    EXPECT_TRUE(ts.afterburner);
    EXPECT_EQ(ts.secondary_glow_bitmap, SECONDARY_BITMAP);
    EXPECT_EQ(ts.tertiary_glow_bitmap, TERTIARY_BITMAP);
    EXPECT_FLOAT_EQ(ts.primary_radius_factor, 1.5f);
    EXPECT_FLOAT_EQ(ts.secondary_width_factor, 2.5f);
    EXPECT_FLOAT_EQ(ts.tertiary_radius_factor, 3.5f);
    EXPECT_FLOAT_EQ(ts.secondary_length_factor, 4.5f);
    EXPECT_V3(ts.rotation, 1, 2, 3);

    // A record without a rotational velocity gives a zero rotation.
    sec.rotvel = nullptr;
    model_set_thruster_info(0, scale, 3, PRIMARY_BITMAP, 0.8f, false, &sec);
    EXPECT_V3(ts.rotation, 0, 0, 0);

    // No record: no extra bitmaps, factors 1.
    sec.rotvel = &rot;
    // Fills the extras with non-default values first. The defaults checked below can then only
    // come from the call without a record, not from what was there before.
    model_set_thruster_info(0, scale, 3, PRIMARY_BITMAP, 0.8f, false, &sec);
    model_set_thruster_info(0, scale, 3, PRIMARY_BITMAP, 0.8f, false, nullptr);
    EXPECT_EQ(ts.secondary_glow_bitmap, -1);
    EXPECT_EQ(ts.tertiary_glow_bitmap, -1);
    EXPECT_FLOAT_EQ(ts.primary_radius_factor, 1.0f);
    EXPECT_FLOAT_EQ(ts.secondary_width_factor, 1.0f);
    EXPECT_FLOAT_EQ(ts.tertiary_radius_factor, 1.0f);
    EXPECT_FLOAT_EQ(ts.secondary_length_factor, 1.0f);
    EXPECT_V3(ts.rotation, 0, 0, 0);

    // The insignia bitmap and the detail box are not part of the thruster state, but the same
    // clear call resets them, so they are given other values first.
    model_set_insignia_bitmap(44);
    Model_render.detail_box_scale = 0.5f;
    Model_render.detail_box_max = {3.0f, 4.0f, 5.0f};
    model_clear_thruster_info();
    EXPECT_FLOAT_EQ(Model_render.detail_box_scale, 1.0f);
    EXPECT_V3(Model_render.detail_box_max, 0, 0, 0);
    EXPECT_FLOAT_EQ(ts.x_scale, 0.0f);
    EXPECT_FLOAT_EQ(ts.y_scale, 0.0f);
    // The cleared length is the lower limit of the clamp, 0.1, and not zero like the two scales.
    EXPECT_FLOAT_EQ(ts.length, 0.1f);
    EXPECT_EQ(ts.flame_bitmap, -1);
    EXPECT_EQ(ts.primary_glow_bitmap, -1);
    EXPECT_FLOAT_EQ(ts.glow_length_factor, 1.0f);
    EXPECT_FALSE(ts.afterburner);
    EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
}

TEST_F(ModelThrust, ResettingTheInstanceClearsTheThrusterState)
{
    int n = load_effects_model();
    const float scale[3] = {1.0f, 1.0f, 1.0f};
    model_set_thruster_info(0, scale, 3, PRIMARY_BITMAP, 1.0f, true, nullptr);
    model_set_insignia_bitmap(7);
    model_reset_instance(n);
    EXPECT_EQ(Model_thruster_state.primary_glow_bitmap, -1);
    EXPECT_FLOAT_EQ(Model_thruster_state.length, 0.1f);
    EXPECT_EQ(model_render_get_insignia_bitmap(), -1);
}

// ---------------------------------------------------------------------------
// Glow-bank blinking

TEST_F(ModelThrust, BankWithoutOffTimeNeverChanges)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    model_glow_bank *bank = &pm->glow_banks[0];
    ASSERT_EQ(bank->off_time, 0);
    ASSERT_EQ(bank->lit, 1);
    ASSERT_EQ(bank->last_toggle, 0);

    // A last_toggle of 0 means the bank has not been stamped yet. The first update stores the
    // current time, and with an off_time of 0 it then stays as it is.
    timestamp_set_ticker(1234);
    model_update_glow_banks(pm);
    EXPECT_EQ(bank->last_toggle, 1234);
    // The step of 37 samples many different points of a second, so a bank that blinked would be
    // caught.
    for (int t = 1234; t < 5000; t += 37) {
        timestamp_set_ticker(t);
        model_update_glow_banks(pm);
        EXPECT_EQ(bank->lit, 1);
        EXPECT_EQ(bank->last_toggle, 1234);
    }
}

TEST_F(ModelThrust, BankOnHundredOffNineHundredShinesInTheLastTenthOfEverySecond)
{
    add_tof("blink.tof", R"(
submodel hull
  box 1 1 1
end
glow_bank on 100 off 900
  point 0 0 0 radius 1
end
)");
    int n = load("blink.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    model_glow_bank *bank = &pm->glow_banks[0];
    // The lit window below is computed straight from the clock, which only holds with a phase
    // offset of 0.
    ASSERT_EQ(bank->phase_offset, 0);

    int toggles = 0;
    int last = bank->last_toggle;
    for (int t = 2000; t < 6000; t++) {
        timestamp_set_ticker(t);
        model_update_glow_banks(pm);
        // The period is 100 + 900 = 1000, with the dark part first: phases 0 to 900 are dark and
        // 901 to 999 lit. Tick 2000 is left out because it is the first update, which also sets
        // the starting stamp.
        if (t >= 2001) {
            EXPECT_EQ(bank->lit != 0, t % 1000 > 900) << "at " << t;
        }
        if (bank->last_toggle != last) {
            toggles++;
            last = bank->last_toggle;
            EXPECT_EQ(last, t);
        }
    }
    // Four seconds: one switch on and one off in each (the first stamp is
    // the start).
    EXPECT_GE(toggles, 8);
    // Inside the loop the bank goes on at 2901, 3901, 4901 and 5901 and off at 3000, 4000 and
    // 5000, which makes seven. The first stamp and the change to dark at the start account for the
    // rest, counting as one when they fall on the same tick and as two otherwise.
    EXPECT_LE(toggles, 9);
}

TEST_F(ModelThrust, BankNotDrawnForAWhileCatchesUpFromTheClock)
{
    add_tof("blink.tof", R"(
submodel hull
  box 1 1 1
end
glow_bank on 100 off 900 phase 300
  point 0 0 0 radius 1
end
)");
    int n = load("blink.tof");
    ASSERT_GE(n, 0);
    loaded_model *pm = model_get_polymodel(n);
    model_glow_bank *bank = &pm->glow_banks[0];
    // Starts from the opposite of the expected state, so the update itself has to light the bank.
    bank->lit = 0;
    // 7250 - 300 = 6950: phase 950, inside the lit window.
    timestamp_set_ticker(7250);
    model_update_glow_banks(pm);
    EXPECT_EQ(bank->lit, 1);
    // 9350 - 300: phase 50, dark again.
    timestamp_set_ticker(9350);
    // The clock jumped 2100, more than two whole periods, without an update in between. The state
    // has to be worked out from the time, since counting switches would have missed several.
    model_update_glow_banks(pm);
    EXPECT_EQ(bank->lit, 0);
}

// ---------------------------------------------------------------------------
// Glow points

TEST_F(ModelThrust, GlowPointFacingTheEyeIsAScreenFacingBitmap)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->glow_banks[0].bitmap = GLOW_BITMAP;
    // Darkening the turret's bank leaves one glow point, so a single polygon is expected.
    pm->glow_banks[1].lit = 0;
    enter_model();

    // The null ship means no per-ship switching of banks, and the final false asks for the path
    // that leaves coordinates in the model's frame.
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);

    const recorded_call *bm = recording_renderer::last("gf_set_bitmap");
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(bm->args[0], GLOW_BITMAP);
    EXPECT_EQ(bm->args[1], GR_ALPHABLEND_FILTER);
    // The normal points straight at the eye, so the formula gives 3 x (1 - 0.25) = 2.25, which is
    // capped at 1.
    EXPECT_FLOAT_EQ((float)bm->args[3], 1.0f);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(poly_flags(polys[0]), 0x1001);
    ASSERT_EQ(polys[0].verts.size(), 4u);
    // Radius 2: a square of half-side 1 (radius / 2), pulled 2 (the radius)
    // toward the eye, which is at -z in the model's frame.
    vec3d centre = mid(polys[0].verts[0], polys[0].verts[2]);
    EXPECT_V3(centre, 0, 0, -7);
    EXPECT_NEAR(dist(polys[0].verts[0], polys[0].verts[1]), 2.0f * 1.4142135f, 1e-4f);
}

TEST_F(ModelThrust, GlowPointAlphaFollowsTheAngleToTheEyeAndVanishesBeyondIt)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    model_glow_bank *bank = &pm->glow_banks[0];
    bank->bitmap = GLOW_BITMAP;
    pm->glow_banks[1].lit = 0;
    enter_model();

    // dot(to eye, normal) = cos: alpha = min(3 (cos - 0.25), 1), none at or
    // below 0.25.
    const struct {
        float cos_angle;
        float alpha;  // < 0: not drawn
    } cases[] = {{1.0f, 1.0f}, {0.5f, 0.75f}, {0.4f, 0.45f}, {0.25f, -1}, {0.1f, -1}, {-1.0f, -1}};
    for (const auto &c : cases) {
        // Builds a unit normal at the wanted angle. Seen from the point, the eye lies along (0, 0,
        // -1), and the dot product of that with (s, 0, -cos) is cos. The max keeps rounding from
        // putting a negative number under the root when cos is 1 or -1.
        const float s = std::sqrt(std::max(0.0f, 1.0f - c.cos_angle * c.cos_angle));
        bank->points[0].normal = vec(s, 0, -c.cos_angle);
        // The polygon count covers everything since the last clear, so each angle needs its own.
        recording_renderer::clear();
        model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
        if (c.alpha < 0) {
            EXPECT_TRUE(polygons().empty()) << "cos " << c.cos_angle;
        } else {
            // An ASSERT, because the next line reads through the pointer returned by last(), which
            // is null when no such call was recorded.
            ASSERT_EQ(polygons().size(), 1u) << "cos " << c.cos_angle;
            EXPECT_NEAR(recording_renderer::last("gf_set_bitmap")->args[3], c.alpha, 1e-4) << "cos " << c.cos_angle;
        }
    }

    // A point without a normal shines everywhere at full alpha.
    bank->points[0].normal = vec(0, 0, 0);
    recording_renderer::clear();
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    ASSERT_EQ(polygons().size(), 1u);
    EXPECT_FLOAT_EQ((float)recording_renderer::last("gf_set_bitmap")->args[3], 1.0f);
}

TEST_F(ModelThrust, GlowPointsInAFullNebulaGrowAndTurnTheModelFogOff)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->glow_banks[0].bitmap = GLOW_BITMAP;
    pm->glow_banks[1].lit = 0;
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    // The fog is marked as on beforehand, so the state the glow code starts from is one it has to
    // change.
    gr_screen.current_fog_mode = 1;
    enter_model();

    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);

    const recorded_call *fog = recording_renderer::last("gf_set_fog");
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->args[0], 0);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    // Radius 2 x 1.5: half-side 1.5, pulled 3 toward the eye.
    EXPECT_V3(mid(polys[0].verts[0], polys[0].verts[2]), 0, 0, -8);
    EXPECT_NEAR(dist(polys[0].verts[0], polys[0].verts[1]), 3.0f * 1.4142135f, 1e-4f);
}

TEST_F(ModelThrust, GlowQuadRunsAlongTheNormalAndFacesTheEye)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    model_glow_bank *bank = &pm->glow_banks[0];
    // Type 1 draws a quad from the point's position to position plus normal. The normal's length
    // counts here, so (3, 0, 0) gives a quad three units long, whereas in the other type only the
    // angle to the eye matters.
    bank->type = 1;
    bank->bitmap = GLOW_BITMAP;
    bank->nebula_bitmap = NEBULA_GLOW_BITMAP;
    bank->points[0].normal = vec(3, 0, 0);
    pm->glow_banks[1].lit = 0;
    enter_model();

    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);

    std::vector<std::string> names = recording_renderer::names();
    // The whole sequence is compared, because culling must be switched off before the quad and on
    // again after it. Otherwise the models drawn next would inherit the setting.
    const std::vector<std::string> expected = {"gf_set_cull", "gf_set_bitmap", "gf_textured_polygon", "gf_set_cull"};
    ASSERT_EQ(names, expected);
    EXPECT_EQ(recording_renderer::calls()[0].args[0], 0);
    EXPECT_EQ(recording_renderer::calls()[3].args[0], 1);
    EXPECT_EQ(recording_renderer::calls()[1].args[0], GLOW_BITMAP);
    // The quad lies at right angles to the line of sight, where a screen-facing glow would have
    // vanished, yet it is drawn at full alpha.
    EXPECT_FLOAT_EQ((float)recording_renderer::calls()[1].args[3], 1.0f);
    const recorded_call &poly = recording_renderer::calls()[2];
    EXPECT_EQ(poly_flags(poly), 0x1043);
    ASSERT_EQ(poly.verts.size(), 4u);
    // From (0, 0, -5) to (3, 0, -5), two (the radius) wide across the line
    // of sight; the eye looks along z, so the width runs along y.
    EXPECT_V3(pos_of(poly.verts[0]), 0, -1, -5);
    EXPECT_V3(pos_of(poly.verts[1]), 3, -1, -5);
    EXPECT_V3(pos_of(poly.verts[2]), 3, 1, -5);
    EXPECT_V3(pos_of(poly.verts[3]), 0, 1, -5);
    const float u[4] = {0, 1, 1, 0}, v[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(poly.verts[k].u, u[k]);
        EXPECT_FLOAT_EQ(poly.verts[k].v, v[k]);
    }

    // A full-nebula mission takes the nebula bitmap.
    Mission_info.flags = MISSION_FLAG_FULLNEB;
    recording_renderer::clear();
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    EXPECT_EQ(recording_renderer::last("gf_set_bitmap")->args[0], NEBULA_GLOW_BITMAP);
}

TEST_F(ModelThrust, GlowPointsMoveWithTheirSubmodelAndDisappearWhenItIsBlownOff)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->glow_banks[0].lit = 0;
    model_glow_bank *bank = &pm->glow_banks[1];
    bank->bitmap = GLOW_BITMAP;
    ASSERT_EQ(bank->parent_submodel, 1);
    submodel_info *turret = &pm->submodels[1];
    enter_model();

    // Unturned: at its own place, pulled 1 toward the eye.
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    vec3d c = mid(polys[0].verts[0], polys[0].verts[2]);
    vec3d p = vec(2, 0, -1);
    vec3d to_eye;
    // Inside the open instance r3d_view_position is in the model's frame, at (0, 0, -50). From (2,
    // 0, -1) the unit direction is about (-0.041, 0, -0.999), and since the radius is 1 it is
    // added unscaled, which puts the centre near (1.959, 0, -1.999).
    vec3d_normalized_dir(&to_eye, &r3d_view_position, &p);
    EXPECT_V3(c, p.x + to_eye.x, p.y + to_eye.y, p.z + to_eye.z);

    // A quarter turn of heading carries it around the turret's pivot, to
    // where the submodel's own transform puts the same point.
    turret->angles.h = VM_HALF_PI;
    recording_renderer::clear();
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    // The point's model position (2, 0, -1) minus the turret's offset (2, 0, 0).
    vec3d local = vec(0, 0, -1);  // the point in the turret's frame
    vec3d expect;
    // With an identity orientation and a zero position the world result stays in the model's
    // frame, the same frame the recorded vertices are in.
    model_submodel_point_to_world(&expect, &local, n, 1, &vmd_identity_matrix, &vmd_zero_vector);
    // Makes sure the turn really moved the point. Without this the comparison below could pass
    // even if the turret's angles were ignored.
    EXPECT_FALSE(near3(expect, 2, 0, -1));
    vec3d_normalized_dir(&to_eye, &r3d_view_position, &expect);
    c = mid(polys[0].verts[0], polys[0].verts[2]);
    EXPECT_V3(c, expect.x + to_eye.x, expect.y + to_eye.y, expect.z + to_eye.z);

    turret->blown_off = 1;
    recording_renderer::clear();
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    // The bank is skipped before a state change is made, so not even a bitmap is set.
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(ModelThrust, ShipCanSwitchABankOffAndArcsMakeLightsFlicker)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->glow_banks[0].bitmap = GLOW_BITMAP;
    pm->glow_banks[1].bitmap = GLOW_BITMAP + 1;
    ship *shipp = make_ship(3, 2, 1);
    // One entry per bank of the model. The ship only points at this local array, so the pointer
    // must be taken back before the test body ends.
    ubyte active[2] = {1, 0};
    shipp->glow_bank_active = active;
    shipp->glow_bank_active_count = 2;
    enter_model();

    model_render_glow_points(pm, shipp, &vmd_identity_matrix, false);
    EXPECT_EQ(bitmaps_of_polygons(), std::vector<int>{GLOW_BITMAP});
    shipp->glow_bank_active = nullptr;
    shipp->glow_bank_active_count = 0;

    // One arc on the detail-0 submodel: point 0 of a bank is drawn only when
    // the seeded value mod (1 + 0) is 1, which never happens.
    vec3d a = vec(0, 0, 0), b = vec(0, 1, 0);
    model_submodel_add_arc(n, -1, &a, &b, 0);
    recording_renderer::clear();
    // The record is deliberately not cleared inside this loop: the check after it covers forty
    // ticks at once. A remainder modulo 1 is always 0, so it can never equal 1.
    for (int t = 1000; t < 1040; t++) {
        timestamp_set_ticker(t);
        model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
    }
    EXPECT_TRUE(polygons().empty());

    // Two arcs: point 0 shows when the value seeded by the clock mod 20 is
    // odd, so the light flickers with the clock. The seeded values come from
    // a table filled from the random source, so it is filled here from a
    // known seed: what earlier tests drew must not decide the flicker.
    srand(1);
    seeded_rand_table_init();
    // Adds to the arc above, which brings the submodel to two arcs and the divisor to 2.
    model_submodel_add_arc(n, -1, &a, &b, 0);
    // From here on the turret's bank must not add polygons, since the loop expects at most one.
    pm->glow_banks[1].lit = 0;
    int shown = 0;
    for (int t = 1000; t < 1020; t++) {
        timestamp_set_ticker(t);
        recording_renderer::clear();
        model_render_glow_points(pm, nullptr, &vmd_identity_matrix, false);
        // Ticks 1000 to 1019 give the seeds 0 to 19, each once. The expectation uses the same
        // table as the renderer, so the two have to agree tick by tick.
        const bool expect = seeded_rand_int(t % 20) % 2 == 1;
        EXPECT_EQ(polygons().size(), expect ? 1u : 0u) << "at " << t;
        shown += expect;
    }
    // Rules out a seed table that gives only odd or only even values, with which the loop above
    // would pass without a flicker.
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, 20);
}

TEST_F(ModelThrust, SoftwareGlowPointsAreRotatedIntoTheView)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->glow_banks[0].bitmap = GLOW_BITMAP;
    pm->glow_banks[1].lit = 0;
    Cmdline_nohtl = 1;
    enter_model();

    // A screen-facing bitmap is drawn stretched between projected corners.
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, true);
    // This path does not go through gf_textured_polygon, so the polygon list stays empty although
    // a glow was drawn.
    EXPECT_EQ(recording_renderer::count("gf_stretch_bitmap"), 1);
    EXPECT_TRUE(polygons().empty());

    // A quad's corners are in view space: the model is 50 ahead of the eye.
    pm->glow_banks[0].type = 1;
    pm->glow_banks[0].points[0].normal = vec(3, 0, 0);
    recording_renderer::clear();
    model_render_glow_points(pm, nullptr, &vmd_identity_matrix, true);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    ASSERT_EQ(polys[0].verts.size(), 4u);
    // The point's z of -5 plus the model's distance of 50 gives 45; x and y are unchanged because
    // the view is not rotated.
    EXPECT_V3(pos_of(polys[0].verts[0]), 0, -1, 45);
    EXPECT_V3(pos_of(polys[0].verts[2]), 3, 1, 45);
    EXPECT_TRUE(polys[0].verts[0].flags & PF_PROJECTED);
}

// ---------------------------------------------------------------------------
// Engine glows

class EngineGlows : public ModelThrust {
protected:
    void SetUp() override
    {
        // The base setup comes first, because loading needs the state it prepares.
        ModelThrust::SetUp();
        model_ = load_effects_model();
        pm_ = model_get_polymodel(model_);
    }

    // Keeps scales, glow length factor and afterburner at neutral values, so the size of a glow
    // depends only on the length and on the factors of the optional record. Passing -1 as primary
    // takes the primary glow away.
    void set_thrusters(float length, const model_thruster_secondary *sec = nullptr, int primary = PRIMARY_BITMAP)
    {
        const float scale[3] = {1.0f, 1.0f, length};
        model_set_thruster_info(0, scale, -1, primary, 1.0f, false, sec);
    }

    void render(int objnum = -1, ship *shipp = nullptr)
    {
        // The orientation and position must be the ones enter_model was given, here its defaults.
        // A test that turns the model calls the renderer directly instead.
        model_render_thrusters(model_, objnum, shipp, &vmd_identity_matrix, &MODEL_POS);
    }

    // m of a point along -z for a thruster length: |(-0.1, -0.1, -l - 0.1)|.
    static float m_of(float length)
    {
        // The 0.02 is the sum of the two squared 0.1 offsets. For length 1 this is the root of
        // 0.02 + 1.21, about 1.109.
        return std::sqrt(0.02f + (length + 0.1f) * (length + 0.1f));
    }

    int model_ = -1;
    loaded_model *pm_ = nullptr;
};

TEST_F(EngineGlows, PointFacingTheEyeGetsAPrimaryGlowOfItsSize)
{
    set_thrusters(1.0f);
    enter_model();
    render();

    const std::vector<std::string> expected = {"gf_zbuffer_set", "gf_set_bitmap", "gf_textured_polygon",
                                               "gf_zbuffer_set"};
    // Compared as a whole, because the z-buffer mode changed before the glow has to be set again
    // after it.
    ASSERT_EQ(recording_renderer::names(), expected);
    EXPECT_EQ(recording_renderer::calls()[0].args[0], 2);
    const recorded_call &bm = recording_renderer::calls()[1];
    EXPECT_EQ(bm.args[0], PRIMARY_BITMAP);
    EXPECT_EQ(bm.args[1], GR_ALPHABLEND_FILTER);
    EXPECT_FLOAT_EQ((float)bm.args[3], 1.0f);
    const recorded_call &poly = recording_renderer::calls()[2];
    EXPECT_EQ(poly_flags(poly), 0x1019 | TMAP_FLAG_TRILIST);
    ASSERT_EQ(poly.verts.size(), 6u);

    const float m = m_of(1.0f);
    // With m about 1.109 this gives s about 5.342 and a radius of 2.671. The first two vertices
    // are then about 7.554 apart, and the centre lies at z = -5 - 1.736 = -6.736.
    const float s = (0.5f + m * 1.2999997f + 3.4f) * 1.0f;
    const float radius = s * 0.5f;
    // Corners A and C of the batcher's square lie 2 x radius x sqrt 2 apart;
    // its centre is pulled s x 0.325 toward the eye.
    EXPECT_NEAR(dist(poly.verts[0], poly.verts[1]), 2.0f * radius * 1.4142135f, 1e-3f);
    vec3d centre = mid(poly.verts[0], poly.verts[4]);
    EXPECT_V3(centre, 0, 0, -5 - s * 0.325f);
    for (const vertex &v : poly.verts) {
        EXPECT_EQ(v.r, 255);
        EXPECT_EQ(v.a, 255);
    }
}

TEST_F(EngineGlows, ThrusterLengthsOutsideTheRangeDrawLikeTheLimits)
{
    float sizes[4];
    // Paired so that each value outside the range stands before the limit it should be drawn like.
    const float lengths[4] = {0.05f, 0.1f, 1.7f, 1.0f};
    for (int i = 0; i < 4; i++) {
        set_thrusters(lengths[i]);
        enter_model();
        render();
        // Popped each round, since enter_model would otherwise nest one model frame inside another
        // and shift the next drawing.
        r3d_done_instance(0);
        std::vector<recorded_call> polys = polygons();
        ASSERT_EQ(polys.size(), 1u);
        sizes[i] = dist(polys[0].verts[0], polys[0].verts[1]);
    }
    EXPECT_FLOAT_EQ(sizes[0], sizes[1]);
    EXPECT_FLOAT_EQ(sizes[2], sizes[3]);
    // Guards against a size that ignores the length. The scale s is about 4.218 at length 0.1 and
    // 5.342 at length 1.
    EXPECT_GT(sizes[3], sizes[1]);
}

TEST_F(EngineGlows, GlowAlphaFollowsTheAngleToTheEye)
{
    set_thrusters(1.0f);
    // dot 0.2: alpha 0.6.
    pm_->thruster_banks[0].points[0].normal = vec(std::sqrt(1.0f - 0.04f), 0, -0.2f);
    enter_model();
    render();
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    // Repeats the truncation to a byte: 0.6 x 255 = 153. The alpha here is three times the dot
    // product without the 0.25 threshold of the glow points, where a dot of 0.2 would not be drawn
    // at all.
    EXPECT_EQ(polys[0].verts[0].r, (ubyte)(int)(0.6f * 255.0f));
    EXPECT_EQ(polys[0].verts[0].a, polys[0].verts[0].r);
}

TEST_F(EngineGlows, PointFacingAwayKeepsItsTertiaryGlowAndItsBeam)
{
    model_thruster_secondary sec = {SECONDARY_BITMAP, TERTIARY_BITMAP, nullptr, 1.0f, 1.0f, 1.0f, 1.0f};
    set_thrusters(1.0f, &sec);
    // The point's normal now runs along +z while the eye is toward -z, so the dot product is -1
    // and the primary glow drops out.
    pm_->thruster_banks[0].points[0].normal = vec(0, 0, 1);
    enter_model();
    render();

    // No primary quad; the beam (secondary) and the rotated glow (tertiary).
    EXPECT_EQ(bitmaps_of_polygons(), (std::vector<int>{SECONDARY_BITMAP, TERTIARY_BITMAP}));
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(poly_flags(polys[0]), 0x101b | TMAP_FLAG_TRILIST);
    EXPECT_EQ(poly_flags(polys[1]), 0x1019 | TMAP_FLAG_TRILIST);

    // m for a normal along +z: |(-0.1, -0.1, 0.9)|.
    const float m = std::sqrt(0.02f + 0.81f);
    const float s = 0.5f + m * 1.2999997f + 3.4f;
    const float k = m * 2.9999998f + 1.7f;
    // The beam runs from the point along the bend direction (straight back
    // without rotation) for 4 k r, k r to each side, at full strength since
    // the bend faces the eye.
    const std::vector<vertex> &beam = polys[0].verts;
    ASSERT_EQ(beam.size(), 6u);
    // In the beam's six vertices, 0 and 5 form the edge at the thruster point, and 1 and 2 the far
    // edge. With k about 4.433 the beam is about 17.73 long and 8.87 wide and ends near z =
    // -22.73.
    EXPECT_V3(mid(beam[0], beam[5]), 0, 0, -5);
    EXPECT_V3(mid(beam[1], beam[2]), 0, 0, -5 - 4 * k);
    EXPECT_NEAR(dist(beam[0], beam[5]), 2 * k, 1e-3f);
    EXPECT_EQ(beam[0].a, 255);

    // The tertiary square: radius s x 0.6, pulled |dot| = 1 toward the eye,
    // full colour outside a nebula.
    const std::vector<vertex> &tert = polys[1].verts;
    ASSERT_EQ(tert.size(), 6u);
    EXPECT_NEAR(dist(tert[0], tert[1]), 2 * s * 0.6f * 1.4142135f, 1e-3f);
    EXPECT_V3(mid(tert[0], tert[4]), 0, 0, -6);
    EXPECT_EQ(tert[0].r, 255);
}

TEST_F(EngineGlows, BeamIsLeftOutWhenTheBendPointsAwayFromTheEye)
{
    model_thruster_secondary sec = {SECONDARY_BITMAP, -1, nullptr, 1.0f, 1.0f, 1.0f, 1.0f};
    set_thrusters(1.0f, &sec);
    // The eye in front of the ship: the point faces it, the exhaust runs
    // away from it.
    pm_->thruster_banks[0].points[0].normal = vec(0, 0, 1);
    pm_->thruster_banks[0].points[0].position = vec(0, 0, 5);
    matrix turned;
    // A half turn that brings the model's +z side round to the eye, so the normal set above faces
    // it while the unrotated bend direction, model -z, leads away.
    angles a = {0.0f, 0.0f, VM_PI};
    matrix_from_angles(&turned, &a);
    enter_model(MODEL_POS, turned);
    // Called directly because render() passes an identity orientation, which would not match the
    // turned instance opened above.
    model_render_thrusters(model_, -1, nullptr, &turned, &MODEL_POS);
    EXPECT_EQ(bitmaps_of_polygons(), std::vector<int>{PRIMARY_BITMAP});
}

TEST_F(EngineGlows, RotationBendsTheBeamAndFactorsScaleTheGlows)
{
    vec3d rot = vec(0.0f, 2.0f, 0.0f);
    model_thruster_secondary sec = {SECONDARY_BITMAP, -1, &rot, 2.0f, 0.5f, 1.0f, 0.25f};
    set_thrusters(1.0f, &sec);
    enter_model();
    render();

    std::vector<recorded_call> polys = polygons();
    // The tertiary bitmap is -1, so only the primary glow and the beam remain, in that order.
    ASSERT_EQ(polys.size(), 2u);
    const float m = m_of(1.0f);
    const float s = 0.5f + m * 1.2999997f + 3.4f;
    const float k = m * 2.9999998f + 1.7f;
    // Primary radius factor 2.
    EXPECT_NEAR(dist(polys[0].verts[0], polys[0].verts[1]), 2 * s * 0.5f * 2.0f * 1.4142135f, 1e-3f);
    // Bend unit(1, 0, -1); length factor 0.25, width factor 0.5; the bend
    // meets the line of sight at 45 degrees: alpha min(3 (0.7071 + 0.75), 1).
    const std::vector<vertex> &beam = polys[1].verts;
    // With k about 5.027 the factors 4 and 0.25 cancel, so the beam is k long and ends near
    // (3.555, 0, -8.555). Its width, 2k x 0.5, happens to be the same number.
    const float len = 4 * k * 0.25f;
    EXPECT_V3(mid(beam[1], beam[2]), len * 0.70710677f, 0, -5 - len * 0.70710677f);
    EXPECT_NEAR(dist(beam[0], beam[5]), 2 * k * 0.5f, 1e-3f);
    EXPECT_EQ(beam[0].a, 255);
}

TEST_F(EngineGlows, NothingWithoutAPrimaryGlowBitmap)
{
    model_thruster_secondary sec = {SECONDARY_BITMAP, TERTIARY_BITMAP, nullptr, 1.0f, 1.0f, 1.0f, 1.0f};
    set_thrusters(1.0f, &sec, -1);
    enter_model();
    render();
    // The primary bitmap switches the whole effect on. Without it the valid secondary and tertiary
    // bitmaps are not drawn either, and the z-buffer mode is left alone.
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(EngineGlows, BankOfADestroyedOrDisruptedEngineGoesDark)
{
    set_thrusters(1.0f);
    // The index refers to the class's subsystem list, entry 0 being engine01, and ties the bank to
    // the engine instance added below.
    pm_->thruster_banks[0].subsystem_index = 0;
    ship *shipp = make_ship(4, 1, 2);
    ship_subsys *engine = add_subsys(shipp, &class_subsystems_[0], 5.0f);
    timestamp_set_ticker(1000);

    const struct {
        float hits;
        int disruption_stamp;
        bool drawn;
    } cases[] = {{5.0f, 1, true}, {0.0f, 1, false}, {-1.0f, 1, false}, {5.0f, 1500, false}, {5.0f, 0, false},
                 {5.0f, 1000, true}};
    for (const auto &c : cases) {
        engine->current_hits = c.hits;
        engine->disruption_timestamp = c.disruption_stamp;
        enter_model();
        render(4, shipp);
        r3d_done_instance(0);
        EXPECT_EQ(polygons().size(), c.drawn ? 1u : 0u) << "hits " << c.hits << " stamp " << c.disruption_stamp;
    }

    // Without a ship record the bank is drawn whatever the subsystem says.
    engine->current_hits = 0.0f;
    enter_model();
    render(-1, nullptr);
    EXPECT_EQ(polygons().size(), 1u);
}

// ---------------------------------------------------------------------------
// Insignias

TEST_F(ModelThrust, InsigniaFacesOfTheDetailLevelCarryTheSquadBitmap)
{
    int n = load_effects_model();
    model_set_insignia_bitmap(31);
    enter_model();
    model_render_insignias(n, 0);

    const std::vector<std::string> expected = {"gf_set_bitmap", "gf_textured_polygon"};
    ASSERT_EQ(recording_renderer::names(), expected);
    const recorded_call &bm = recording_renderer::calls()[0];
    EXPECT_EQ(bm.args[0], 31);
    // The squad bitmap is drawn without alpha blending, unlike the glows.
    EXPECT_EQ(bm.args[1], GR_ALPHABLEND_NONE);
    EXPECT_FLOAT_EQ((float)bm.args[3], 1.0f);
    const recorded_call &poly = recording_renderer::calls()[1];
    EXPECT_EQ(poly_flags(poly), 0x1003);
    ASSERT_EQ(poly.verts.size(), 3u);
    // The corners with the insignia's offset, and their u, v.
    EXPECT_V3(pos_of(poly.verts[0]), 1, 1.5f, -1);
    EXPECT_V3(pos_of(poly.verts[1]), 2, 1.5f, -1);
    EXPECT_V3(pos_of(poly.verts[2]), 2, 1.5f, 1);
    EXPECT_FLOAT_EQ(poly.verts[1].u, 1.0f);
    EXPECT_FLOAT_EQ(poly.verts[2].v, 1.0f);

    // The other detail level has its own insignia; a level without one
    // draws nothing.
    recording_renderer::clear();
    model_render_insignias(n, 1);
    ASSERT_EQ(polygons().size(), 1u);
    // The insignia of level 1 has no offset, so its third corner stays at (1, 1, 0).
    EXPECT_V3(pos_of(polygons()[0].verts[2]), 1, 1, 0);
    recording_renderer::clear();
    model_render_insignias(n, 2);
    EXPECT_TRUE(polygons().empty());
}

TEST_F(ModelThrust, NoInsigniaBitmapDrawsNothing)
{
    int n = load_effects_model();
    model_set_insignia_bitmap(-1);
    enter_model();
    model_render_insignias(n, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(ModelThrust, SoftwareInsigniaIsRotatedAndLit)
{
    int n = load_effects_model();
    Cmdline_nohtl = 1;
    model_set_insignia_bitmap(31);
    enter_model();
    model_render_insignias(n, 0);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(poly_flags(polys[0]), 0x101b);
    // In view space now: the model sits 50 ahead of the eye.
    EXPECT_V3(pos_of(polys[0].verts[0]), 1, 1.5f, 49);
}

TEST_F(ModelThrust, InsigniaFaceWithABadVertexIndexIsSkipped)
{
    int n = load_effects_model();
    loaded_model *pm = model_get_polymodel(n);
    pm->insignias[0].faces[0][2] = 17;  // past the three vertices
    model_set_insignia_bitmap(31);
    enter_model();
    model_render_insignias(n, 0);
    // The whole face is dropped even though two of its corners are valid. Only polygons are
    // checked, so setting the bitmap first is allowed.
    EXPECT_TRUE(polygons().empty());
}

// ---------------------------------------------------------------------------
// Electrical arcs

class Arcs : public ModelThrust {
protected:
    void SetUp() override
    {
        ModelThrust::SetUp();
        model_ = load_effects_model();
        enter_model();
    }

    // The colour bytes of a rod polygon.
    static std::vector<int> colour_of(const recorded_call &c)
    {
        // Reads the first vertex only, as a rod has one colour throughout.
        return {c.verts[0].r, c.verts[0].g, c.verts[0].b, c.verts[0].a};
    }

    int model_ = -1;
};

TEST_F(Arcs, ShortArcIsThreeRodsInArcGlowAndWhite)
{
    // A glow colour is the halfway point between the arc's colour and white, rounded down: (64 +
    // 255) / 2 = 159, (128 + 255) / 2 = 191, (5 + 255) / 2 = 130 and (10 + 255) / 2 = 132.
    const struct {
        int type;
        std::vector<int> first, second;  // colour when bit 0x10 is set / clear
        std::vector<int> glow_first, glow_second;
    } cases[] = {
        {0, {64, 64, 255, 255}, {128, 128, 255, 255}, {159, 159, 255, 255}, {191, 191, 255, 255}},
        {1, {64, 64, 5, 255}, {128, 128, 10, 255}, {159, 159, 130, 255}, {191, 191, 132, 255}},
    };
    for (const auto &c : cases) {
        for (unsigned seed = 1; seed <= 6; seed++) {
            loaded_model *pm = model_get_polymodel(model_);
            // Drops the arc of the previous round; otherwise the arcs would pile up and more than
            // three rods would be drawn.
            pm->submodels[0].arc_count = 0;
            // About 0.141 long, short enough to be drawn in one piece, so the rods run straight
            // between the two ends.
            vec3d a = vec(0, 0, 0), b = vec(0.1f, 0.1f, 0);
            model_submodel_add_arc(model_, 0, &a, &b, c.type);
            srand(seed);
            // Draws the number the renderer will draw, then seeds again so it gets the same one.
            // This holds only while the choice of colour is the first use of rand() in
            // model_draw_arcs; an earlier draw there would break the prediction.
            const bool first = (rand() & 0x10) != 0;
            srand(seed);
            recording_renderer::clear();
            model_draw_arcs(model_, 0, 0);

            std::vector<recorded_call> polys = polygons();
            ASSERT_EQ(polys.size(), 3u);
            EXPECT_EQ(colour_of(polys[0]), first ? c.first : c.second) << "type " << c.type << " seed " << seed;
            EXPECT_EQ(colour_of(polys[1]), first ? c.glow_first : c.glow_second);
            EXPECT_EQ(colour_of(polys[2]), (std::vector<int>{255, 255, 255, 255}));
            // The rods share one axis and are drawn from the widest to the narrowest, so the white
            // core comes last.
            const float widths[3] = {0.6f, 0.45f, 0.3f};
            for (int i = 0; i < 3; i++) {
                EXPECT_EQ(poly_flags(polys[i]), 0x1008);
                ASSERT_EQ(polys[i].verts.size(), 4u);
                EXPECT_NEAR(dist(polys[i].verts[0], polys[i].verts[3]), widths[i], 1e-5f);
                EXPECT_V3(mid(polys[i].verts[0], polys[i].verts[3]), 0, 0, 0);
                EXPECT_V3(mid(polys[i].verts[1], polys[i].verts[2]), 0.1f, 0.1f, 0);
            }
        }
    }
}

TEST_F(Arcs, LongArcIsSplitIntoThirtyTwoJoinedPieces)
{
    vec3d a = vec(-20, 0, 0), b = vec(20, 5, 3);
    model_submodel_add_arc(model_, 0, &a, &b, 0);
    // A fixed seed makes the jagged path the same on each run.
    srand(99);
    model_draw_arcs(model_, 0, 0);

    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 32u * 3u);
    // The pieces join end to end from one end to the other.
    vec3d at = a;
    // Each piece is three rods on the same axis, so looking at the first of every three is enough
    // to follow the path.
    for (size_t i = 0; i < polys.size(); i += 3) {
        vec3d start = mid(polys[i].verts[0], polys[i].verts[3]);
        EXPECT_TRUE(near3(start, at.x, at.y, at.z, 1e-3f)) << "piece " << i / 3;
        at = mid(polys[i].verts[1], polys[i].verts[2]);
    }
    // After the last piece the running position must have reached the given end, however the
    // points between were displaced.
    EXPECT_V3(at, 20, 5, 3);
}

TEST_F(Arcs, SwitchedOffOrOutlinedOrWithoutArcsDrawsNothing)
{
    vec3d a = vec(0, 0, 0), b = vec(0.1f, 0, 0);
    model_draw_arcs(model_, 0, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());

    model_submodel_add_arc(model_, 0, &a, &b, 0);
    Interp_lightning = 0;
    model_draw_arcs(model_, 0, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
    Interp_lightning = 1;
    model_draw_arcs(model_, 0, MRF_OUTLINE_NO_COLOR);
    EXPECT_TRUE(recording_renderer::calls().empty());
    model_draw_arcs(model_, 0, 0);
    // Shows that the arc was present and drawable, so the empty results above came from the switch
    // and the outline flag.
    EXPECT_EQ(polygons().size(), 3u);
    // A bad submodel number draws nothing.
    recording_renderer::clear();
    // The model has submodels 0 and 1, so 7 and -1 lie on either side of the valid range.
    model_draw_arcs(model_, 7, 0);
    model_draw_arcs(model_, -1, 0);
    EXPECT_TRUE(recording_renderer::calls().empty());
}

TEST_F(Arcs, ArcOfAnUnknownTypeKeepsThePreviousColour)
{
    vec3d a = vec(0, 0, 0), b = vec(0.1f, 0, 0);
    model_submodel_add_arc(model_, 0, &a, &b, 1);
    model_submodel_add_arc(model_, 0, &a, &b, 7);
    model_draw_arcs(model_, 0, 0);
    std::vector<recorded_call> polys = polygons();
    ASSERT_EQ(polys.size(), 6u);
    // Rods 0 to 2 belong to the arc of type 1 and rods 3 to 5 to that of type 7. Comparing the two
    // with each other avoids a need to know which of the two shades rand() picked.
    EXPECT_EQ(colour_of(polys[3]), colour_of(polys[0]));
    EXPECT_EQ(colour_of(polys[4]), colour_of(polys[1]));
}

// ---------------------------------------------------------------------------
// Subsystem state

TEST_F(ModelThrust, SubsystemIsWorkingUnlessItsInstanceIsDestroyedOrDisrupted)
{
    ship *shipp = make_ship(6, 3, 4);
    ship_subsys *engine = add_subsys(shipp, &class_subsystems_[0], 5.0f);
    // Destroyed from the start. It shows that a result of 0 is possible for this ship, and that
    // the state of one subsystem does not spill over to the other.
    add_subsys(shipp, &class_subsystems_[1], 0.0f);
    timestamp_set_ticker(2000);

    // Outside a ship's subsystems: working.
    EXPECT_EQ(model_subsystem_is_working(-1, 0), 1);
    EXPECT_EQ(model_subsystem_is_working(6, -1), 1);
    EXPECT_EQ(model_subsystem_is_working(MAX_OBJECTS, 0), 1);
    EXPECT_EQ(model_subsystem_is_working(6, 2), 1);  // past the class's list
    obj_array[7] = object();
    // An object that is not a ship has no subsystems to check, whatever index is asked for.
    obj_array[7].type = OBJ_WEAPON;
    touched_objects_.push_back(7);
    EXPECT_EQ(model_subsystem_is_working(7, 1), 1);

    EXPECT_EQ(model_subsystem_is_working(6, 0), 1);
    EXPECT_EQ(model_subsystem_is_working(6, 1), 0);  // sensors at 0 hits

    const struct {
        float hits;
        int stamp;
        int working;
    } cases[] = {{5.0f, 1, 1}, {0.0f, 1, 0}, {0.01f, 1, 1}, {5.0f, 2001, 0}, {5.0f, 2000, 1}, {5.0f, 0, 0}};
    for (const auto &c : cases) {
        engine->current_hits = c.hits;
        engine->disruption_timestamp = c.stamp;
        EXPECT_EQ(model_subsystem_is_working(6, 0), c.working) << "hits " << c.hits << " stamp " << c.stamp;
    }
}

TEST_F(ModelThrust, SubsystemIsFoundByNameAndTheFirstMatchDecides)
{
    ship *shipp = make_ship(6, 3, 4);
    // The ship's own copies of the definitions, as a ship with replaced
    // textures has: found by name, not by address.
    other_defs_[0] = modeltest::table_subsystem("engine01");
    other_defs_[1] = modeltest::table_subsystem("engine01");
    add_subsys(shipp, &other_defs_[0], 0.0f);
    add_subsys(shipp, &other_defs_[1], 5.0f);
    // The first instance has 0 hits and the second 5. The search ends at the first matching name,
    // so the working one behind it does not help.
    EXPECT_EQ(model_subsystem_is_working(6, 0), 0);

    // No instance of that name: working.
    EXPECT_EQ(model_subsystem_is_working(6, 1), 1);

    // A ship record whose list was never linked has no instances.
    shipp->subsys_list.next = shipp->subsys_list.prev = nullptr;
    // Null links differ from an empty list, whose head points to itself. The search has to treat
    // both as having no instances instead of following the null.
    EXPECT_EQ(model_subsystem_is_working(6, 0), 1);
}

}  // namespace
