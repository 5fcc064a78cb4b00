// Shared set-up of the dogfight tests: the AI test world with two opposing
// fighters, the frame globals the chase code reads, and their restoration.
#ifndef TEST_AI_CHASE_FIXTURE_H
#define TEST_AI_CHASE_FIXTURE_H

#include "ai/awacs.h"
#include "ai/aichase.h"
#include "ai_world.h"
#include "globalincs/frameclock.h"
#include "io/timer.h"
#include "math/staticrand.h"
#include "object/object.h"
#include "physics/physics.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace chasetest {

class ChaseWorld : public aiworld::AiWorld {
protected:
    void SetUp() override
    {
        AiWorld::SetUp();
        saved_mission_time_ = mission_time;
        saved_frametime_ = flFrametime;
        awacs_level_init();
        mission_time = 100 * F1_0;
        flFrametime = 1.0f / 30.0f;
        srand(7);
    }
    void TearDown() override
    {
        mission_time = saved_mission_time_;
        flFrametime = saved_frametime_;
        Ai_enemy_objp = nullptr;
        player_obj = nullptr;
        Player_ship = nullptr;
        Player_ai = nullptr;
        AiWorld::TearDown();
    }

    // Our fighter at the origin facing +z and an enemy fighter at pos
    // facing along fwd; both become the frame's objects.
    void duel(const vec3d &enemy_pos, const vec3d &enemy_fwd = {0.0f, 0.0f, -1.0f},
              const char *enemy_class = "Test Fighter")
    {
        me_ = spawn("Test Fighter", 0.0f, 0.0f, 0.0f, friendly_);
        matrix orient;
        vec3d f = enemy_fwd;
        vec3d_normalize(&f);
        matrix_from_vectors(&orient, &f, nullptr, nullptr);
        foe_ = world.create_ship(enemy_class, enemy_pos, &orient, hostile_);
        ASSERT_GE(me_, 0);
        ASSERT_GE(foe_, 0);
        frame_of(me_, foe_);
        aip()->mode = AI_MODE_CHASE;
        aip()->target_obj = foe_;
        aip()->target_sig = world.obj(foe_)->signature;
    }
    void frame_of(int me, int foe)
    {
        frame_objp_ = world.obj(me);
        Ai_enemy_objp = foe >= 0 ? world.obj(foe) : nullptr;
    }
    // Points the object's nose along dir.
    void face(int objnum, const vec3d &dir)
    {
        vec3d f = dir;
        vec3d_normalize(&f);
        matrix_from_vectors(&world.obj(objnum)->orient, &f, nullptr, nullptr);
        world.obj(objnum)->phys_info.rotvel = {0.0f, 0.0f, 0.0f};
    }
    void set_velocity(int objnum, const vec3d &vel)
    {
        object *o = world.obj(objnum);
        o->phys_info.vel = vel;
        o->phys_info.speed = vec3d_mag(&vel);
    }
    // How far the nose of objnum turned toward point during fn.
    template <typename Fn>
    float turn_toward(int objnum, const vec3d &point, Fn fn)
    {
        object *o = world.obj(objnum);
        vec3d to;
        vec3d_normalized_dir(&to, &point, &o->pos);
        const float before = vec3d_dot(&o->orient.fvec, &to);
        fn();
        return vec3d_dot(&o->orient.fvec, &to) - before;
    }
    ai_info *aip() { return world.ai_of(me_); }
    object *me() { return world.obj(me_); }
    object *foe() { return world.obj(foe_); }

    int me_ = -1;
    // The ship whose AI frame the test runs, as the frame hands it to the
    // behaviours.
    object *frame_objp_ = nullptr;
    int foe_ = -1;
    fix saved_mission_time_ = 0;
    float saved_frametime_ = 0.0f;
};

}  // namespace chasetest

#endif
