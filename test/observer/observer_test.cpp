// Observer slots: creation up to 17, freeing through the object table, the
// physics an observer starts with, and its eye.

#include "corvessan2/corvessan2.h"
#include "observer/observer.h"

#include "support/object_world.h"

#include <gtest/gtest.h>

namespace {

// The slots are global, so each test empties them before and after itself and sets Viewer_mode
// back to 0. The base world is set up first and torn down last, so both observer_init calls run
// within its lifetime.
class Observers : public ObjectWorld {
protected:
    void SetUp() override
    {
        ObjectWorld::SetUp();
        observer_init();
        Viewer_mode = 0;
    }
    void TearDown() override
    {
        observer_init();
        Viewer_mode = 0;
        ObjectWorld::TearDown();
    }
};

}  // namespace

TEST_F(Observers, SeventeenFitTheEighteenthIsRefused)
{
    int objnums[MAX_OBSERVER_OBS];
    for (int i = 0; i < MAX_OBSERVER_OBS; i++) {
        objnums[i] = observer_create(nullptr, &vmd_zero_vector);
        ASSERT_GE(objnums[i], 0) << i;
        // Empty slots are taken from 0 upward, and the object's instance and the slot's objnum
        // refer to each other.
        EXPECT_EQ(obj_array[objnums[i]].instance, i);
        EXPECT_EQ(observer_slots[i].objnum, objnums[i]);
        EXPECT_EQ(observer_slots[i].target_objnum, -1);
        EXPECT_TRUE(observer_slots[i].flags & OBS_FLAG_USED);
    }
    EXPECT_EQ(observer_create(nullptr, &vmd_zero_vector), -1);

    // Deleting one frees its slot for the next.
    obj_delete(objnums[5]);
    EXPECT_EQ(observer_slots[5].flags, 0);
    EXPECT_EQ(observer_slots[5].objnum, -1);
    const int again = observer_create(nullptr, &vmd_zero_vector);
    ASSERT_GE(again, 0);
    // Slot 5 is the one gap, so the new observer must land in it; the refusal that follows shows
    // that the delete released exactly one slot.
    EXPECT_EQ(obj_array[again].instance, 5);
    EXPECT_EQ(observer_create(nullptr, &vmd_zero_vector), -1);

    observer_init();
    for (const observer &obs : observer_slots) {
        EXPECT_EQ(obs.flags, 0);
        EXPECT_EQ(obs.objnum, -1);
    }
}

TEST_F(Observers, NewObserverIsABodilessFlyer)
{
    // A quarter turn whose third row, the forward vector, is {1, 0, 0}. An unrotated object has
    // fvec.x = 0, so the check below fails if the argument is ignored.
    const matrix turned = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    const vec3d where = {10.0f, 20.0f, 30.0f};
    const int objnum = observer_create(&turned, &where);
    ASSERT_GE(objnum, 0);
    const object *obj = &obj_array[objnum];
    EXPECT_EQ(obj->type, OBJ_OBSERVER);
    EXPECT_EQ(obj->parent, 0);
    EXPECT_FLOAT_EQ(obj->radius, 1.0f);
    EXPECT_EQ(obj->pos.y, 20.0f);
    EXPECT_EQ(obj->orient.fvec.x, 1.0f);
    EXPECT_TRUE(obj->flags & OBJ_FLAG_PHYSICS);
    EXPECT_FALSE(obj->flags & OBJ_FLAG_RENDERS);
    EXPECT_FALSE(obj->flags & OBJ_FLAG_COLLIDES);

    const physics_info *pi = &obj->phys_info;
    EXPECT_TRUE(pi->flags & PF_ACCELERATES);
    EXPECT_TRUE(pi->flags & PF_SLIDE_ENABLED);
    EXPECT_FLOAT_EQ(pi->max_vel.x, OBS_MAX_VEL);
    EXPECT_FLOAT_EQ(pi->max_vel.y, OBS_MAX_VEL);
    EXPECT_FLOAT_EQ(pi->max_vel.z, OBS_MAX_VEL);
    EXPECT_EQ(pi->vel.z, 0.0f);
    EXPECT_EQ(pi->speed, 0.0f);
    // An identity matrix would hold 1 here; 0 shows that the last rotation starts cleared instead.
    EXPECT_EQ(pi->last_rotmat.rvec.x, 0.0f);
}

TEST_F(Observers, NoObjectSlotLeavesTheObserverSlotFree)
{
    // Fills the object table until obj_create returns a negative number. observer_create then
    // fails for want of an object while its own slots are all free, and must not leave one marked
    // as used.
    while (obj_create(OBJ_WAYPOINT, -1, -1, nullptr, &vmd_zero_vector, 1.0f, 0) >= 0) {
    }
    EXPECT_EQ(observer_create(nullptr, &vmd_zero_vector), -1);
    for (const observer &obs : observer_slots) {
        EXPECT_EQ(obs.flags, 0);
    }
}

TEST_F(Observers, EyeIsTheObjectsPositionAndOrientation)
{
    const vec3d where = {1.0f, 2.0f, 3.0f};
    const int objnum = observer_create(nullptr, &where);
    vec3d eye;
    matrix orient;
    observer_get_eye(&eye, &orient, &obj_array[objnum]);
    EXPECT_EQ(eye.x, 1.0f);
    EXPECT_EQ(eye.z, 3.0f);
    // A null orientation at creation gives an unrotated object, so forward is +z.
    EXPECT_EQ(orient.fvec.z, 1.0f);
}
