// The Testing library from script text in a running mission: cameras made,
// found and selected for the view the game frame computes, particles made
// by type name with the attached-object rule; and the player handle's
// readers over the player records.

#include "particle/particle_internal.h"
#include "scripting/lua.h"
#include "scripting/lua_internal.h"
#include "scripting/lua_test_util.h"

#include "camera/camera.h"
#include "corvessan2/corvessan2.h"
#include "object/object.h"
#include "particle/particle.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "support/mission_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using luatest::State;

namespace {

const char MISSION[] = "nw-freighter.cv2";

// The index a camera handle held in global name holds; -100 for no handle.
int camera_index(State &s, const char *name)
{
    lua_getglobal(s.L, name);
    const char *type = lua_handle_type_name(s.L, -1);
    const int *index = static_cast<const int *>(lua_touserdata(s.L, -1));
    const int out = (type && !strcmp(type, "camera") && index) ? *index : -100;
    lua_pop(s.L, 1);
    return out;
}

// An object handle of objp (with the given signature) in global name.
void set_object_handle(State &s, const char *name, object *objp, int sig)
{
    const script_object_ref ref = {objp, sig};
    lua_set_args(s.L, "o", lua_object_data{Lua_type_object, &ref, (int)sizeof(ref)});
    lua_setglobal(s.L, name);
}

class LuaTesting : public ::testing::Test {
protected:
    void SetUp() override
    {
        runner_ = std::make_unique<missionrunner::MissionRunner>();
        runner_->use_bundled_data();
        ASSERT_TRUE(runner_->start(MISSION));
        ASSERT_NE(player_obj, nullptr);
        Viewer_mode = 0;
        particles_enabled = 1;
    }
    void TearDown() override
    {
        Viewer_mode = 0;
        runner_.reset();
    }

    std::unique_ptr<missionrunner::MissionRunner> runner_;
    State s;
};

}  // namespace

TEST_F(LuaTesting, CamerasMadeAndFoundCountFromOne)
{
    // The level's built-in camera only.
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(s.eval("ts.getNumCameras()"), "1");
    s.run("a = ts.createCamera('Alpha')");
    s.run("b = ts.createCamera('Bravo', ma.newVector(1, 2, 3))");
    EXPECT_EQ(camera_index(s, "a"), 1);
    EXPECT_EQ(camera_index(s, "b"), 2);
    EXPECT_EQ(s.eval("ts.getNumCameras()"), "3");

    const struct {
        const char *expression;
        int index;  // -100: nothing returned
    } lookups[] = {
        {"ts.getCameraByIndex(1)", 0}, {"ts.getCameraByIndex(3)", 2}, {"ts.getCameraByIndex(4)", -100},
        {"ts.getCameraByIndex(0)", -100}, {"ts.getCameraByName('Free')", 0}, {"ts.getCameraByName('bravo')", 2},
        {"ts.getCameraByName('Charlie')", -100},
    };
    for (const auto &l : lookups) {
        s.run(std::string("found = ") + l.expression);
        EXPECT_EQ(camera_index(s, "found"), l.index) << l.expression;
    }

    // A position puts the camera there at once; an orientation turns it.
    EXPECT_EQ(cameras[2]->pos.x, 1.0f);
    EXPECT_EQ(cameras[2]->pos.y, 2.0f);
    EXPECT_EQ(cameras[2]->pos.z, 3.0f);
    EXPECT_EQ(cameras[2]->desired_pos, nullptr);
    // Names keep their first 31 characters.
    s.run("ts.createCamera(string.rep('n', 40))");
    EXPECT_EQ(std::string(cameras.back()->name), std::string(31, 'n'));
}

TEST_F(LuaTesting, CreatedCameraTakesTheOrientation)
{
    // An orientation whose angles were set last: its matrix is brought up
    // to date before the camera takes it.
    script_orientation o = {};
    o.status = LUA_ORIENT_ANGLES_CHANGED;
    o.a = {0.0f, 0.0f, VM_HALF_PI};  // heading a quarter turn
    matrix_set_identity(&o.m);
    lua_set_args(s.L, "o", lua_object_data{Lua_type_orientation, &o, (int)sizeof(o)});
    lua_setglobal(s.L, "turn");
    s.run("t = ts.createCamera('Turned', ma.newVector(4, 5, 6), turn)");
    const camera *cam = cameras[(size_t)camera_index(s, "t")];
    matrix expected;
    matrix_from_angles(&expected, &o.a);
    EXPECT_NEAR(cam->orient.fvec.x, expected.fvec.x, 1e-5f);
    EXPECT_NEAR(cam->orient.fvec.z, expected.fvec.z, 1e-5f);
    EXPECT_NEAR(cam->orient.fvec.x, 1.0f, 1e-5f);
    EXPECT_EQ(cam->desired_orient, nullptr);
    EXPECT_EQ(cam->pos.z, 6.0f);
}

TEST_F(LuaTesting, SetCameraSwitchesTheViewAndKeepsItAsCamerasAreAdded)
{
    vec3d pos;
    matrix orient;
    game_compute_view_eye(&pos, &orient);
    const vec3d ship_eye = pos;

    s.run("cam = ts.createCamera('Watch', ma.newVector(10, 20, 30))");
    EXPECT_EQ(s.eval("ts.setCamera(cam)"), "true");
    EXPECT_TRUE(Viewer_mode & VM_FREECAMERA);
    game_compute_view_eye(&pos, &orient);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(pos.z, 30.0f);

    // Many more cameras: the view still follows the one selected.
    s.run("for i = 1, 200 do ts.createCamera('More' .. i, ma.newVector(i, i, i)) end");
    ASSERT_EQ(cameras.size(), 202u);
    runner_->step(1);
    game_compute_view_eye(&pos, &orient);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(pos.y, 20.0f);

    // The built-in camera by its handle.
    EXPECT_EQ(s.eval("ts.setCamera(ts.getCameraByIndex(1))"), "true");
    game_compute_view_eye(&pos, &orient);
    EXPECT_EQ(pos.x, cameras[0]->pos.x);

    // A handle past the table changes nothing and gives nothing.
    const int index = 5000;
    lua_set_args(s.L, "o", lua_object_data{Lua_type_camera, &index, (int)sizeof(index)});
    lua_setglobal(s.L, "far");
    EXPECT_EQ(s.eval("ts.setCamera(far)"), "");
    EXPECT_EQ(current_camera, cameras[0]);

    // No argument: back to the ship's view.
    EXPECT_EQ(s.eval("ts.setCamera()"), "");
    EXPECT_FALSE(Viewer_mode & VM_FREECAMERA);
    game_compute_view_eye(&pos, &orient);
    EXPECT_EQ(pos.x, ship_eye.x);
    EXPECT_EQ(pos.z, ship_eye.z);
}

TEST_F(LuaTesting, ParticlesByTypeName)
{
    const struct {
        const char *type;
        int number;
    } types[] = {{"Debug", PARTICLE_DEBUG}, {"bitmap", PARTICLE_BITMAP},   {"FIRE", PARTICLE_FIRE},
                 {"Smoke", PARTICLE_SMOKE}, {"smoke2", PARTICLE_SMOKE2}, {"Persistent Bitmap", PARTICLE_BITMAP_PERSISTENT},
                 {"Sparks", PARTICLE_DEBUG}};
    for (const auto &t : types) {
        Particles.clear();
        s.run(std::string("ts.createParticle(ma.newVector(1, 2, 3), ma.newVector(0, 0, 4), 2.5, 0.5, '") + t.type +
              "')");
        ASSERT_EQ(Particles.size(), 1u) << t.type;
        const particle &p = Particles[0];
        EXPECT_EQ(p.type, t.number) << t.type;
        if (t.number != PARTICLE_BITMAP && t.number != PARTICLE_BITMAP_PERSISTENT) {
            EXPECT_EQ(p.lifetime, 2.5f) << t.type;
        }
        EXPECT_EQ(p.pos.y, 2.0f) << t.type;
        EXPECT_EQ(p.velocity.z, 4.0f) << t.type;
        EXPECT_EQ(p.radius, 0.5f) << t.type;
        // Defaults: a tracer of 1, forwards, no texture, free.
        EXPECT_EQ(p.tracer_length, 1.0f) << t.type;
        EXPECT_FALSE(p.reverse) << t.type;
        EXPECT_EQ(p.bitmap, 0) << t.type;
        EXPECT_EQ(p.attached_objnum, -1) << t.type;
        EXPECT_EQ(p.attached_sig, -1) << t.type;
    }
}

TEST_F(LuaTesting, ParticlesAttachOnlyToLiveObjects)
{
    set_object_handle(s, "me", player_obj, player_obj->signature);
    Particles.clear();
    s.run("ts.createParticle(ma.newVector(0, 1, 0), ma.newVector(), 1, 1, 'Fire', 3.5, true)");
    ASSERT_EQ(Particles.size(), 1u);
    EXPECT_EQ(Particles[0].tracer_length, 3.5f);
    EXPECT_TRUE(Particles[0].reverse);

    // A texture and the player's ship: the position is in its frame.
    const int texture = 1234;
    lua_set_args(s.L, "o", lua_object_data{Lua_type_texture, &texture, (int)sizeof(texture)});
    lua_setglobal(s.L, "tex");
    s.run("ts.createParticle(ma.newVector(0, 1, 0), ma.newVector(), 1, 1, 'Fire', -1, false, tex, me)");
    ASSERT_EQ(Particles.size(), 2u);
    EXPECT_EQ(Particles[1].bitmap, 1234);
    EXPECT_EQ(Particles[1].attached_objnum, OBJ_INDEX(player_obj));
    EXPECT_EQ(Particles[1].attached_sig, player_obj->signature);

    // Another ship, destroyed after its handle was made: a free particle.
    int other = -1;
    for (int i = 0; i <= obj_highest_index; i++) {
        if (obj_array[i].type == OBJ_SHIP && &obj_array[i] != player_obj) {
            other = i;
            break;
        }
    }
    ASSERT_GE(other, 0);
    set_object_handle(s, "gone", &obj_array[other], obj_array[other].signature);
    obj_delete(other);
    s.run("ts.createParticle(ma.newVector(5, 5, 5), ma.newVector(), 1, 1, 'Smoke', -1, false, tex, gone)");
    ASSERT_EQ(Particles.size(), 3u);
    EXPECT_EQ(Particles[2].attached_objnum, -1);
    EXPECT_EQ(Particles[2].attached_sig, -1);
    EXPECT_EQ(Particles[2].pos.x, 5.0f);

    // A signature the object no longer has: free too.
    set_object_handle(s, "old", player_obj, player_obj->signature + 1);
    s.run("ts.createParticle(ma.newVector(), ma.newVector(), 1, 1, 'Smoke', -1, false, tex, old)");
    ASSERT_EQ(Particles.size(), 4u);
    EXPECT_EQ(Particles[3].attached_objnum, -1);

    // The particles live on in the frame.
    runner_->step(1);
    EXPECT_FALSE(Particles.empty());
}

TEST(LuaPlayerHandle, ReadsTheRecordItNames)
{
    State s;
    const player saved = Players[3];
    player &p = Players[3];
    strcpy(p.callsign, "Wren");
    strcpy(p.campaign_file, "frontier");
    strcpy(p.pilot_image, "wren.pcx");
    strcpy(p.squad_name, "Night Owls");
    p.main_hall = 200;

    const int index = 3;
    lua_set_args(s.L, "o", lua_object_data{Lua_type_player, &index, (int)sizeof(index)});
    lua_setglobal(s.L, "pl");
    const int outside = MAX_PLAYERS;
    lua_set_args(s.L, "o", lua_object_data{Lua_type_player, &outside, (int)sizeof(outside)});
    lua_setglobal(s.L, "nobody");

    const struct {
        const char *expression;
        const char *result;
    } cases[] = {
        {"pl:getName()", "Wren"},
        {"pl:getCampaignName()", "frontier"},
        {"pl:getImage()", "wren.pcx"},
        {"pl:getSquadronName()", "Night Owls"},
        {"pl:getMainHall()", "200"},
        // A handle whose bytes name no record gives nothing.
        {"(nobody:getName()), (nobody:getMainHall())", "nil,nil"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(s.eval(c.expression), c.result) << c.expression;
    }
    Players[3] = saved;
}

TEST(LuaPlayerHandle, TheCurrentPlayersHandle)
{
    State s;
    player *const saved_player = Player;
    const int saved_num = Player_num;
    const player saved = Players[0];
    Player = &Players[0];
    Player_num = 0;
    strcpy(Players[0].callsign, "Heron");
    Players[0].main_hall = 1;
    EXPECT_EQ(s.eval("ba.getCurrentPlayer():getName(), ba.getPlayerByIndex(1):getMainHall()"), "Heron,1");
    Players[0] = saved;
    Player = saved_player;
    Player_num = saved_num;
}
