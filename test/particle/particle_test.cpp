// Particles and emitters: burst sizes over detail, distance and range, the
// order of random draws, ageing and removal, attachment to objects, type
// refusal, lifetimes of animated bitmaps, drawing through the recording
// renderer, and the console command.

#include "particle/particle.h"

#include "../bmpman/bm_test_util.h"
#include "particle/particle_internal.h"

#include "debugconsole/console.h"
#include "debugconsole/console_internal.h"
#include "globalincs/systemvars.h"
#include "graphics/grbatch.h"
#include "math/floating.h"
#include "render/3d.h"
#include "support/object_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

// Shared fixture: each test starts with particles switched on, none alive, the eye at the origin
// and a fixed random seed, and TearDown puts the globals back for the next test. emitter() and
// spawn() fill complete descriptions, so a test changes only the fields it is about.
class ParticleTest : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        // Tests overwrite Detail.particle_amount directly, so the whole global is saved here and
        // restored in TearDown.
        saved_detail_ = Detail;
        particles_enabled = 1;
        particle_kill_all();
        Cmdline_nohtl = 0;
        // With the eye at the origin, the z of an emitter position is its distance from the eye,
        // which the burst size test relies on.
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
        // A fixed seed makes the random draws, and so the burst sizes, the same from run to run.
        srand(1234);
    }
    void TearDown() override
    {
        particle_kill_all();
        particles_enabled = 1;
        Detail = saved_detail_;
        // Drawing tests leave the frame from open_frame() open, even when an ASSERT ends them
        // early. Unwinding to depth 0 keeps the next test from starting inside it.
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        ObjectWorld::TearDown();
    }

    // Only the counts and the position vary between tests. The minimum and maximum of life, speed
    // and radius differ, so each draw has a visible effect.
    static particle_emitter_info emitter(int count_min, int count_max, const vec3d &pos)
    {
        particle_emitter_info pe;
        pe.count_min = count_min;
        pe.count_max = count_max;
        pe.pos = pos;
        pe.velocity = vec3d{1.0f, 2.0f, 3.0f};
        pe.radius_min = 0.5f;
        pe.radius_max = 1.5f;
        pe.normal = vec3d{0.0f, 0.0f, 1.0f};
        pe.normal_variance = 0.3f;
        pe.speed_min = 10.0f;
        pe.speed_max = 20.0f;
        pe.life_min = 1.0f;
        pe.life_max = 2.0f;
        return pe;
    }

    // Here -1 means no bitmap, no tracer and no attached object. The default position lies 50
    // units in front of the test eye, so drawing tests see the particle, and the zero velocity
    // keeps it there.
    static particle_spawn_info spawn(int type, float lifetime, const vec3d &pos = {0.0f, 0.0f, 50.0f})
    {
        particle_spawn_info info;
        info.pos = pos;
        info.velocity = vec3d{0.0f, 0.0f, 0.0f};
        info.lifetime = lifetime;
        info.radius = 2.0f;
        info.type = type;
        info.bitmap = -1;
        info.tracer_length = -1.0f;
        info.attached_objnum = -1;
        info.attached_sig = -1;
        info.reverse = false;
        return info;
    }

    detail_levels saved_detail_;
};

// One burst: the detail level, the distance from the eye, the range factor that stretches that
// distance, the count limits and the number of particles that must result.
struct EmitCase {
    int detail;
    float distance;
    float range;
    int count_min, count_max;
    int expected;
};

// Equal count limits take chance out of the result. Past 125 ranges the rows fit a percentage of
// 100 * 125 * range / distance: distance 250 with range 1 gives 50 %, so 5 of 10, while range 2
// brings it back to 100 %. At 12600 it is 0.99 %, cut to 0 before it is applied, so even a count
// of 100 makes nothing.
TEST_F(ParticleTest, BurstSizeFollowsDetailDistanceAndRange)
{
    const std::vector<EmitCase> cases = {
        {0, 0.0f, 1.0f, 10, 10, 0},        // detail 0 makes nothing
        {1, 0.0f, 1.0f, 10, 10, 5},        // 50 %
        {2, 0.0f, 1.0f, 10, 10, 7},        // 75 %, truncated
        {3, 0.0f, 1.0f, 10, 10, 10},       // 100 %
        {4, 0.0f, 1.0f, 10, 10, 12},       // 125 %
        {3, 125.0f, 1.0f, 10, 10, 10},     // at 125 ranges: no thinning yet
        {3, 250.0f, 1.0f, 10, 10, 5},      // 250 ranges: 50 %
        {3, 250.0f, 2.0f, 10, 10, 10},     // the same distance over a wider range
        {3, 12500.0f, 1.0f, 10, 10, 0},    // 1 %: the count truncates to 0
        {3, 12600.0f, 1.0f, 100, 100, 0},  // the percentage itself truncates to 0
        {3, 0.0f, 1.0f, 10, 4, 10},        // a maximum below the minimum is raised to it
        {3, 0.0f, 1.0f, 0, 0, 0},
    };
    for (const EmitCase &c : cases) {
        SCOPED_TRACE("detail " + std::to_string(c.detail) + ", distance " + std::to_string(c.distance) +
                     ", range " + std::to_string(c.range) + ", counts " + std::to_string(c.count_min) + ".." +
                     std::to_string(c.count_max));
        // Bursts add to the list, so it is emptied for each row; otherwise the size below would
        // include earlier rows.
        particle_kill_all();
        Detail.particle_amount = c.detail;
        const particle_emitter_info pe = emitter(c.count_min, c.count_max, vec3d{0.0f, 0.0f, c.distance});
        particle_emit(&pe, PARTICLE_DEBUG, -1, c.range);
        EXPECT_EQ((int)Particles.size(), c.expected);
    }
}

TEST_F(ParticleTest, BurstCountsStayInsideTheirRange)
{
    Detail.particle_amount = 3;
    const particle_emitter_info pe = emitter(3, 6, vec3d{0.0f, 0.0f, 0.0f});
    std::map<int, int> seen;
    // Both limits are included, so 3..6 allows four sizes. With 400 bursts the chance of one never
    // turning up is negligible. The map is sorted by size, so its first and last keys are the
    // smallest and largest burst seen.
    for (int i = 0; i < 400; i++) {
        particle_kill_all();
        particle_emit(&pe, PARTICLE_DEBUG, -1, 1.0f);
        seen[(int)Particles.size()]++;
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen.begin()->first, 3);
    EXPECT_EQ(seen.rbegin()->first, 6);
}

// Replays the generator from the same seed and rebuilds each particle by hand. The order is one
// draw for the count, then six per particle: life, speed, radius and the x, y and z of the
// direction. An added, dropped or swapped draw shifts the later values and fails here.
TEST_F(ParticleTest, RandomDrawsFollowTheirOrder)
{
    Detail.particle_amount = 3;
    const particle_emitter_info pe = emitter(2, 2, vec3d{5.0f, 6.0f, 7.0f});

    srand(77);
    particle_emit(&pe, PARTICLE_FIRE, -1, 1.0f);
    ASSERT_EQ(Particles.size(), 2u);

    // The count draw is taken even though both limits are 2, so the replay has to consume one
    // number before the first particle.
    srand(77);
    (void)rand();  // the count
    for (const particle &p : Particles) {
        const float life = pe.life_min + rand_float01() * (pe.life_max - pe.life_min);
        const float speed = pe.speed_min + rand_float01() * (pe.speed_max - pe.speed_min);
        const float radius = pe.radius_min + rand_float01() * (pe.radius_max - pe.radius_min);
        vec3d dir;
        dir.x = pe.normal.x + (2.0f * rand_float01() - 1.0f) * pe.normal_variance;
        dir.y = pe.normal.y + (2.0f * rand_float01() - 1.0f) * pe.normal_variance;
        dir.z = pe.normal.z + (2.0f * rand_float01() - 1.0f) * pe.normal_variance;
        // The direction is normalized after the spread is added, so speed is the exact length of
        // what is added to the emitter's own velocity.
        vec3d_normalize(&dir);
        EXPECT_FLOAT_EQ(p.lifetime, life);
        EXPECT_FLOAT_EQ(p.radius, radius);
        EXPECT_NEAR(p.velocity.x, pe.velocity.x + dir.x * speed, 1e-4f);
        EXPECT_NEAR(p.velocity.y, pe.velocity.y + dir.y * speed, 1e-4f);
        EXPECT_NEAR(p.velocity.z, pe.velocity.z + dir.z * speed, 1e-4f);
        EXPECT_FLOAT_EQ(p.pos.z, 7.0f);
        EXPECT_EQ(p.type, PARTICLE_FIRE);
        EXPECT_EQ(p.attached_objnum, -1);
        EXPECT_FLOAT_EQ(p.tracer_length, -1.0f);
    }
}

TEST_F(ParticleTest, AgeingMovesAndRemovesStrictlyAfterTheLifetime)
{
    // Neighbouring dead particles removed in one pass leave no survivor unaged.
    const float lifetimes[6] = {0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f};
    // Creation indices 0 to 5 follow this order, so the four short-lived particles are 0, 1, 3 and
    // 4, two neighbouring pairs.
    for (float life : lifetimes) {
        particle_spawn_info info = spawn(PARTICLE_DEBUG, life);
        info.velocity = vec3d{0.0f, 10.0f, 0.0f};
        particle_create_from_info(&info);
    }
    particle_move_all(0.6f);
    ASSERT_EQ(Particles.size(), 2u);
    // A removal that skips the element moved into the freed slot would leave a survivor at age 0,
    // and one that visits it twice would leave it at 1.2. The height is 10 units per second * 0.6
    // s = 6.
    for (const particle &p : Particles) {
        EXPECT_FLOAT_EQ(p.age, 0.6f);
        EXPECT_FLOAT_EQ(p.pos.y, 6.0f);
    }
    EXPECT_EQ(Particles[0].creation_index, 2);
    EXPECT_EQ(Particles[1].creation_index, 5);

    // In float, 0.6f + 0.4f rounds to exactly 1.0f, so this step lands on the boundary itself.
    particle_move_all(0.4f);  // age 1.0 = lifetime: still alive
    EXPECT_EQ(Particles.size(), 2u);
    particle_move_all(0.01f);
    EXPECT_TRUE(Particles.empty());
}

TEST_F(ParticleTest, SwitchedOffParticlesFreezeAndAreNotMade)
{
    particle_spawn_info info = spawn(PARTICLE_DEBUG, 1.0f);
    particle_create_from_info(&info);
    particles_enabled = 0;
    // Five seconds is far past the lifetime of 1, so a particle that still aged would be gone
    // after this call.
    particle_move_all(5.0f);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_FLOAT_EQ(Particles[0].age, 0.0f);
    particle_create_from_info(&info);
    EXPECT_EQ(Particles.size(), 1u);
    particles_enabled = 1;
    // Ageing resumes from 0: the time spent switched off is not made up later.
    particle_move_all(0.5f);
    EXPECT_FLOAT_EQ(Particles[0].age, 0.5f);
}

TEST_F(ParticleTest, AttachedParticlesStayAndVanishWithTheirObject)
{
    // The object sits at x = 100 while the particle keeps x = 1, so an attached particle's
    // position is an offset from its object.
    const int objnum = make(OBJ_FIREBALL);
    obj_array[objnum].pos = vec3d{100.0f, 0.0f, 0.0f};
    const vec3d offset = {1.0f, 2.0f, 3.0f};
    const vec3d vel = {50.0f, 0.0f, 0.0f};
    particle_create(&offset, &vel, 10.0f, 1.0f, PARTICLE_DEBUG, -1, 25.0f, &obj_array[objnum]);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_EQ(Particles[0].attached_objnum, objnum);
    EXPECT_EQ(Particles[0].attached_sig, obj_array[objnum].signature);
    EXPECT_FLOAT_EQ(Particles[0].tracer_length, -1.0f);  // callers' tracer lengths are not used

    // Moved by its own velocity, the particle would be at x = 1 + 50 * 0.5 = 26. Its age advances
    // all the same.
    particle_move_all(0.5f);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_FLOAT_EQ(Particles[0].pos.x, 1.0f);  // never moved by its own velocity
    EXPECT_FLOAT_EQ(Particles[0].age, 0.5f);

    // At age 0.5 of 10 s the particle is far from expiring, so its removal in the next pass can
    // only come from the deleted object.
    obj_delete(objnum);
    particle_move_all(0.1f);
    EXPECT_TRUE(Particles.empty());

    // An attachment outside the object table is dropped at once.
    particle_spawn_info info = spawn(PARTICLE_DEBUG, 10.0f);
    // MAX_OBJECTS is the first number past the end of the table, so the range has to be checked
    // before the object is looked up.
    info.attached_objnum = MAX_OBJECTS;
    info.attached_sig = 1;
    particle_create_from_info(&info);
    particle_move_all(0.1f);
    EXPECT_TRUE(Particles.empty());
}

TEST_F(ParticleTest, TypesOutsideTheTableAreRefused)
{
    const vec3d pos = {0.0f, 0.0f, 0.0f};
    // The values on either side of the valid range 0..5, and one far outside it.
    for (int type : {-1, 6, 100}) {
        particle_create(&pos, &pos, 1.0f, 1.0f, type);
    }
    EXPECT_TRUE(Particles.empty());
    for (int type = 0; type < PARTICLE_NUM_TYPES; type++) {
        particle_create(&pos, &pos, 1.0f, 1.0f, type);
    }
    ASSERT_EQ(Particles.size(), 6u);
    // The first accepted particle has index 0, so the three refused calls before it used up no
    // creation index.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(Particles[(size_t)i].type, i);
        EXPECT_EQ(Particles[(size_t)i].creation_index, i);
    }

    // An emitter of an unknown type draws its randoms but makes nothing.
    Detail.particle_amount = 3;
    particle_kill_all();
    const particle_emitter_info pe = emitter(4, 4, pos);
    // Detail 3 at distance 0 would give the full burst of 4, so the empty list is due to the type
    // and not to thinning.
    particle_emit(&pe, 9, -1, 1.0f);
    EXPECT_TRUE(Particles.empty());
}

// Without an argument the command flips the switch; with one it sets it. SetUp leaves the switch
// at 1, and each call here changes the value, so a call that did nothing would be noticed.
TEST_F(ParticleTest, ConsoleCommandSwitchesParticles)
{
    console_text_clear();
    EXPECT_EQ(console_run_line("particles"), CONSOLE_RUN_DONE);
    EXPECT_EQ(particles_enabled, 0);
    console_run_line("particles");
    EXPECT_EQ(particles_enabled, 1);
    console_run_line("particles false");
    EXPECT_EQ(particles_enabled, 0);
    console_run_line("particles on");
    EXPECT_EQ(particles_enabled, 1);
    ASSERT_NE(console_command_find("particles"), nullptr);
    EXPECT_STREQ(console_command_find("particles")->help, "Turns particles on/off");
}

// --- Bitmaps, animations and drawing ---------------------------------------

class ParticleDrawTest : public ParticleTest {
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // The particle module is closed here because start() must first write the animation files
        // and only then call particle_init().
        particle_close();
    }
    // The base TearDown ends the frame that open_frame() left open, so gr_screen is reset only
    // after it.
    void TearDown() override
    {
        particle_close();
        batch_reset();
        ParticleTest::TearDown();
        gr_screen = screen_info();
    }

    // Order matters: the files are written before the tree is started, and the renderer is
    // installed before particle_init(). A test that needs more files writes them before calling
    // start().
    void start(int fire_frames)
    {
        std::vector<bmtest::rgb> colours;
        for (int i = 0; i < fire_frames; i++) {
            // Steps of 20 give each frame its own shade of red; up to 13 frames stay within 255.
            colours.push_back({20 * i, 0, 0});
        }
        bmtest::make_ani(tree, "data/effects/particleexp01.ani", 8, 8, colours, {"--fps", "10"});
        bmtest::make_ani(tree, "data/effects/anim8.ani", 8, 8,
                         {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}, {8, 0, 0}},
                         {"--fps", "16"});
        tree.write("data/maps/still.tga", bmtest::header_text(8, 8, 16));
        tree.start();
        bmtest::install_renderer();
        particle_init();
    }

    void open_frame()
    {
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
        // Clearing last drops the calls recorded while the screen and frame were set up, so tests
        // count only what particle_render_all() draws.
        recording_renderer::clear();
    }

    // The handles made current, in order, with the polygon vertex count
    // drawn right after each.
    std::vector<std::pair<int, int>> bitmap_draws()
    {
        std::vector<std::pair<int, int>> out;
        // A polygon drawn before any bitmap was set would be listed with -1 instead of passing
        // unnoticed.
        int current = -1;
        for (const recorded_call &c : recording_renderer::calls()) {
            if (c.name == "gf_set_bitmap") {
                current = (int)c.args[0];
            } else if (c.name == "gf_textured_polygon") {
                out.push_back({current, (int)c.args[0]});
            }
        }
        return out;
    }

    bmtest::GameTree tree;
};

TEST_F(ParticleDrawTest, AnimatedBitmapsLiveOnePlay)
{
    start(4);
    int frames = 0, fps = 0;
    const int anim = bm_load_animation("anim8", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(anim, 0);
    ASSERT_EQ(frames, 8);
    ASSERT_EQ(fps, 16);
    const int still = bm_load("still");
    ASSERT_GE(still, 0);

    struct LifeCase {
        int type;
        int bitmap;
        float asked;
        float lifetime;
        int frame_count;
    };
    // An animated bitmap replaces the asked lifetime with frames / rate, here 8 / 16 = 0.5 s. The
    // other rows keep the 3 s they asked for.
    const std::vector<LifeCase> cases = {
        {PARTICLE_BITMAP, anim, 3.0f, 0.5f, 8},            // 8 frames at 16 fps
        {PARTICLE_BITMAP_PERSISTENT, anim, 3.0f, 0.5f, 8},
        {PARTICLE_BITMAP, still, 3.0f, 3.0f, 1},           // one frame: as asked
        {PARTICLE_BITMAP, -1, 3.0f, 3.0f, 0},              // no bitmap
        {PARTICLE_BITMAP, 99999, 3.0f, 3.0f, 0},           // a stale handle
        {PARTICLE_FIRE, anim, 3.0f, 3.0f, 1},              // built-in types ignore the bitmap
    };
    for (const LifeCase &c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + ", bitmap " + std::to_string(c.bitmap));
        particle_kill_all();
        particle_spawn_info info = spawn(c.type, c.asked);
        info.bitmap = c.bitmap;
        particle_create_from_info(&info);
        ASSERT_EQ(Particles.size(), 1u);
        EXPECT_FLOAT_EQ(Particles[0].lifetime, c.lifetime);
        // The PARTICLE_FIRE row expects 1 although start(4) made four fire frames, so this field
        // does not tell the length of a built-in animation.
        EXPECT_EQ(Particles[0].frame_count, c.frame_count);
    }
}

TEST_F(ParticleDrawTest, AnimationWithoutARateKeepsTheAskedLifetime)
{
    // An effect descriptor whose rate is 0: the frames are there, the rate is not.
    for (int i = 0; i < 3; i++) {
        tree.write("data/effects/norate_000" + std::to_string(i) + ".dds", bmtest::header_text(8, 8, 16));
    }
    // With a rate of 0, frames / rate would divide by zero, so the asked lifetime has to stand.
    tree.write("data/effects/norate.eff", "$Type: dds\n$Frames: 3\n$FPS: 0\n");
    start(2);
    // Starting fps at -1 shows that the 0 checked below was written by the loader.
    int frames = 0, fps = -1;
    const int anim = bm_load_animation("norate", &frames, &fps, 0, CF_TYPE_ANY);
    ASSERT_GE(anim, 0);
    ASSERT_EQ(frames, 3);
    ASSERT_EQ(fps, 0);
    particle_spawn_info info = spawn(PARTICLE_BITMAP, 2.5f);
    info.bitmap = anim;
    particle_create_from_info(&info);
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_FLOAT_EQ(Particles[0].lifetime, 2.5f);
}

TEST_F(ParticleDrawTest, BuiltInAnimationsDrawOneBatchPerFrame)
{
    start(4);
    int frames = 0;
    const int fire = bm_load_animation("particleexp01", &frames, nullptr, 0, CF_TYPE_ANY);
    ASSERT_GE(fire, 0);
    ASSERT_EQ(frames, 4);

    // Ages giving frames 0, 2, 2 and 3; a reversed one at frame 0 shows frame 3.
    const float ages[4] = {0.0f, 0.5f, 0.55f, 0.95f};
    // The frame is the age as a share of the lifetime, times 4 frames, cut to a whole number: 0.55
    // gives 2.2, so frame 2, and 0.95 gives 3.8, so frame 3.
    for (float age : ages) {
        particle_spawn_info info = spawn(PARTICLE_FIRE, 1.0f);
        particle_create_from_info(&info);
        // The age is set directly because particle_move_all() would advance all particles by the
        // same step.
        Particles.back().age = age;
    }
    particle_spawn_info rev = spawn(PARTICLE_FIRE, 1.0f);
    rev.reverse = true;
    particle_create_from_info(&rev);
    // One off screen (behind the eye) is skipped.
    particle_spawn_info behind = spawn(PARTICLE_FIRE, 1.0f, vec3d{0.0f, 0.0f, -50.0f});
    particle_create_from_info(&behind);

    open_frame();
    particle_render_all();
    const auto draws = bitmap_draws();
    // Particles on the same frame share one polygon call of 6 vertices each: one on frame 0, two
    // on frame 2, and two on frame 3 counting the reversed one. Frame 1 has none and gets no call.
    // Had the particle behind the eye been drawn, frame 0 would show 12 vertices.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0], std::make_pair(fire + 0, 6));
    EXPECT_EQ(draws[1], std::make_pair(fire + 2, 12));
    EXPECT_EQ(draws[2], std::make_pair(fire + 3, 12));
    for (const recorded_call &c : recording_renderer::calls()) {
        if (c.name == "gf_set_bitmap") {
            EXPECT_EQ(c.args[1], GR_ALPHABLEND_FILTER);
            EXPECT_FLOAT_EQ((float)c.args[3], 1.0f);
        }
    }

    // The batchers are emptied: a second pass draws the same again.
    recording_renderer::clear();
    particle_render_all();
    EXPECT_EQ(bitmap_draws().size(), 3u);
}

TEST_F(ParticleDrawTest, QuadsAreMirroredByCreationIndex)
{
    // A single fire frame puts all four quads into one polygon call, which the checks below read
    // as a whole.
    start(1);
    for (int i = 0; i < 4; i++) {
        particle_spawn_info info = spawn(PARTICLE_FIRE, 1.0f, vec3d{0.0f, 0.0f, 50.0f});
        particle_create_from_info(&info);
    }
    open_frame();
    particle_render_all();
    const recorded_call *poly = recording_renderer::last("gf_textured_polygon");
    ASSERT_NE(poly, nullptr);
    ASSERT_EQ(poly->verts.size(), 24u);
    // Each quad's texture coordinate range runs the other way on the mirrored
    // axis: the first vertex of quads 0..3 sits at (u, v) corners that differ.
    std::vector<std::pair<float, float>> first_uv;
    // Six vertices per quad, in creation order, so vertex q * 6 opens the quad of creation index
    // q. All four particles share position and size, so only the mirroring can make their corners
    // differ.
    for (size_t q = 0; q < 4; q++) {
        first_uv.push_back({poly->verts[q * 6].u, poly->verts[q * 6].v});
    }
    EXPECT_NE(first_uv[0].first, first_uv[1].first);    // bit 0 mirrors u
    EXPECT_EQ(first_uv[0].second, first_uv[1].second);
    EXPECT_EQ(first_uv[0].first, first_uv[2].first);    // bit 1 mirrors v
    EXPECT_NE(first_uv[0].second, first_uv[2].second);
    // Index 3 has both bits set: it shares its u with quad 1 and its v with quad 2.
    EXPECT_EQ(first_uv[3].first, first_uv[1].first);
    EXPECT_EQ(first_uv[3].second, first_uv[2].second);
}

TEST_F(ParticleDrawTest, BitmapsTracersAndDebugSpheres)
{
    start(1);
    int frames = 0;
    const int anim = bm_load_animation("anim8", &frames, nullptr, 0, CF_TYPE_ANY);
    ASSERT_GE(anim, 0);

    particle_spawn_info info = spawn(PARTICLE_BITMAP, 1.0f);
    info.bitmap = anim;
    particle_create_from_info(&info);
    // The animation cut the lifetime from 1 s to 0.5 s, so the frame is 0.52 * 8 = 4.16, cut to 4.
    Particles.back().age = 0.26f;  // 0.52 of 0.5 s: frame 4

    particle_spawn_info tracer = spawn(PARTICLE_BITMAP, 1.0f);
    tracer.bitmap = anim;
    // A tracer length given through the spawn description is honoured, unlike the one passed to
    // particle_create().
    tracer.tracer_length = 5.0f;
    tracer.velocity = vec3d{0.0f, 3.0f, 0.0f};
    particle_create_from_info(&tracer);

    particle_spawn_info debug = spawn(PARTICLE_DEBUG, 1.0f);
    particle_create_from_info(&debug);

    open_frame();
    particle_render_all();

    // The debug sphere, in red.
    EXPECT_EQ(recording_renderer::count("gf_circle"), 1);
    // The current colour is whatever was set last, so this also shows that nothing drawn after the
    // sphere changed it.
    EXPECT_EQ(gr_screen.current_color.red, 255);
    EXPECT_EQ(gr_screen.current_color.green, 0);

    const auto draws = bitmap_draws();
    // Lasers first (the tracer on frame 0's texture), then the bitmap quad on
    // frame 4's.
    ASSERT_EQ(draws.size(), 2u);
    // The tracer was created after the bitmap particle yet comes first, so the drawing order
    // follows the kind of batch and not the order of creation.
    EXPECT_EQ(draws[0].first, anim);
    EXPECT_EQ(draws[1].first, anim + 4);
}

}  // namespace
