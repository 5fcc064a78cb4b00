// Shared set-up of the object-world tests: a clean table and empty owner
// records.
#ifndef TEST_SUPPORT_OBJECT_WORLD_H
#define TEST_SUPPORT_OBJECT_WORLD_H

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "asteroid/asteroid.h"
#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "network/multi.h"
#include "object/object.h"
#include "object/objectdock.h"
#include "playerman/player.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The couples of the live collision-pair list, each as (lower, higher)
// object number, sorted.
std::vector<std::pair<int, int>> obj_live_couples();

class ObjectWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new object merged onto the used ring.
    int make(int type, int instance = -1, uint flags = OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS);
    // A ship object with its ship record (ship index = instance).
    int make_ship(int shipnum, uint flags = OBJ_FLAG_RENDERS | OBJ_FLAG_PHYSICS | OBJ_FLAG_COLLIDES);
};

#endif
