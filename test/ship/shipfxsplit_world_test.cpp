// Our capital ship of the bundled data set shot down in the test world: it
// breaks at one of its split planes into two halves that drift apart and are
// gone once their cuts have burnt through, and it sends its shockwaves out
// along its length.

#include "support/test_world.h"

#include "debris/debris.h"
#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"
#include "globalincs/gamemode.h"
#include "globalincs/systemvars.h"
#include "io/timer.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "object/object.h"
#include "particle/particle.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shipfx.h"
#include "weapon/shockwave.h"
#include "weapon/weapon_internal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

void reset_fireballs()
{
    for (fireball &fb : Fireballs) {
        fb.objnum = -1;
    }
    Num_fireballs = 0;
    memset(Fireball_types, 0, sizeof(Fireball_types));
    Fireball_tables_read = 0;
}

class BundledCapitalShipDeath : public ::testing::Test {
protected:
    void SetUp() override
    {
        world.use_bundled_data();
        // The explosions and the shockwave are drawn from the bundled art.
        world.tree().copy_built({"effects"});
        ASSERT_TRUE(world.start());
        world.level_start(3);
        saved_mode_ = game_mode;
        game_mode = GM_NORMAL;
        Mission_info.game_type = 0;
        reset_fireballs();
        fireball_level_init();
        debris_level_init();
        debris_page_in();
        Shockwave_default_loaded = 0;
        shockwave_level_init();
        particle_kill_all();
        shipfx_split_level_init();
        r3d_eye_position = vmd_zero_vector;
        matrix_set_identity(&r3d_eye_matrix);
    }
    void TearDown() override
    {
        game_mode = saved_mode_;
        shipfx_split_level_init();
        shockwave_level_close();
        Shockwave_default_loaded = 0;
        Shockwave_types.clear();
        debris_level_init();
        particle_kill_all();
        reset_fireballs();
    }

    testworld::TestWorld world;

private:
    int saved_mode_ = 0;
};

TEST_F(BundledCapitalShipDeath, ShotDownItBreaksInTwoWithShockwavesAlongItsLength)
{
    const int shooter = world.create_ship("Kestrel", {0.0f, 0.0f, -900.0f}, nullptr, 1);
    const int cap = world.create_ship("Bastion", {0.0f, 0.0f, 0.0f}, nullptr, 0);
    ASSERT_GE(shooter, 0);
    ASSERT_GE(cap, 0);
    world.hold_throttle(shooter, 0.0f);
    world.hold_throttle(cap, 0.0f);
    const int sig = obj_array[cap].signature;
    const int shipnum = obj_array[cap].instance;
    const ship_class_info &sc = Ship_classes[Ships[shipnum].ship_class];
    ASSERT_EQ(sc.shockwave_count, 3);
    const loaded_model *pm = model_get_polymodel(Ships[shipnum].model_num);
    ASSERT_NE(pm, nullptr);
    const float length = pm->box_max.z - pm->box_min.z;
    EXPECT_NEAR(length, 500.0f, 1.0f);
    std::vector<float> split_points;
    for (int i = 0; i < pm->split_plane_count; i++) {
        split_points.push_back(pm->split_planes[i]);
    }
    ASSERT_EQ(split_points.size(), 2u);

    const vec3d hit = {0.0f, 25.0f, 60.0f};
    for (int i = 0; i < 100 && !(Ships[shipnum].flags & SHIP_DYING); i++) {
        ship_apply_local_damage(&obj_array[cap], &obj_array[shooter], &hit, 2000.0f, -1);
    }
    ASSERT_TRUE(Ships[shipnum].flags & SHIP_DYING);
    EXPECT_LE(obj_array[cap].hull_strength, 0.0f);

    // The ship drifts and rolls as it dies: where it stood when the
    // shockwaves left is taken from the frame they appear.
    struct wave {
        vec3d pos;
        float damage;
        vec3d ship_pos;
        matrix ship_orient;
    };
    std::map<int, wave> waves;  // by shockwave object signature
    bool split_seen = false;
    float cut = 0.0f;
    float first_gap = -1.0f;
    float last_gap = -1.0f;
    float last_spread = 0.0f;
    float first_spread = 0.0f;
    float longest_half = 0.0f;
    float cut_speed = 0.0f;
    int split_frames = 0;
    int frames = 0;
    for (; frames < 3000; frames++) {
        const vec3d ship_pos = obj_array[cap].pos;
        const matrix ship_orient = obj_array[cap].orient;
        world.step(1);
        if (obj_array[cap].type != OBJ_SHIP || obj_array[cap].signature != sig) {
            break;
        }
        for (shockwave_record *r = Shockwave_list.next; r && r != &Shockwave_list; r = r->next) {
            const int wsig = obj_array[r->objnum].signature;
            if (!waves.count(wsig)) {
                waves[wsig] = {r->pos, r->damage, ship_pos, ship_orient};
                EXPECT_EQ(obj_array[r->objnum].parent, cap);
            }
        }
        const int index = Ships[shipnum].large_ship_blowup_index;
        if (index < 0 || index >= (int)Split_ships.size() || !Split_ships[(size_t)index].in_use) {
            continue;
        }
        const split_ship &sp = Split_ships[(size_t)index];
        if (!split_seen) {
            // Both cuts have moved by one frame: they started together at
            // the split plane, halfway between them now.
            split_seen = true;
            const split_ship_half &front = sp.half[0];
            const split_ship_half &rear = sp.half[1];
            cut = 0.5f * (front.cut + rear.cut);
            cut_speed = front.cut_speed;
            EXPECT_FLOAT_EQ(rear.cut_speed, -cut_speed);
            EXPECT_NEAR(front.remaining_length + (front.cut - cut), pm->box_max.z - cut, 0.01f);
            EXPECT_NEAR(rear.remaining_length + (cut - rear.cut), cut - pm->box_min.z, 0.01f);
            longest_half = std::max(pm->box_max.z - cut, cut - pm->box_min.z);
        }
        split_frames++;
        // The front half moves ahead of the rear one along the ship's axis.
        vec3d apart;
        vec3d_sub(&apart, &sp.half[0].centre, &sp.half[1].centre);
        const float spread = vec3d_dot(&apart, &sp.half[0].orient.fvec);
        const float gap = vec3d_mag(&apart);
        if (first_gap < 0.0f) {
            first_gap = gap;
            first_spread = spread;
        }
        last_gap = gap;
        last_spread = spread;
    }

    // The break at one of its split planes.
    ASSERT_TRUE(split_seen);
    EXPECT_TRUE(std::any_of(split_points.begin(), split_points.end(),
                            [cut](float z) { return std::fabs(z - cut) < 0.01f; }))
        << cut;
    // The halves drift apart, the front one ahead.
    EXPECT_GT(last_gap, first_gap + 1.0f);
    EXPECT_GT(last_spread, first_spread + 1.0f);
    // Gone in the frame the longer cut burns through.
    ASSERT_LT(frames, 3000);
    ASSERT_GT(cut_speed, 0.0f);
    const float burn_frames = longest_half / cut_speed * 30.0f;
    EXPECT_NEAR((float)(split_frames + 1), burn_frames, 1.5f);
    EXPECT_TRUE(Split_ships.empty() || !Split_ships[0].in_use);
    EXPECT_NE(obj_array[cap].type == OBJ_SHIP && obj_array[cap].signature == sig, true);

    // Three shockwaves at a quarter, half and three quarters of its length,
    // each a third of the blast, more or less.
    ASSERT_EQ(waves.size(), 3u);
    std::vector<float> along;
    for (const auto &w : waves) {
        vec3d local;
        vec3d rel;
        vec3d_sub(&rel, &w.second.pos, &w.second.ship_pos);
        vec3d_rotate(&local, &rel, &w.second.ship_orient);
        EXPECT_NEAR(local.x, 0.0f, 2.0f);
        EXPECT_NEAR(local.y, 0.0f, 2.0f);
        along.push_back(local.z);
        EXPECT_GE(w.second.damage, 0.75f * sc.shockwave.damage / 3.0f - 0.01f);
        EXPECT_LE(w.second.damage, 1.25f * sc.shockwave.damage / 3.0f + 0.01f);
    }
    std::sort(along.begin(), along.end());
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(along[(size_t)i], pm->box_min.z + length * (float)(i + 1) / 4.0f, 2.0f) << i;
    }
}

}  // namespace
