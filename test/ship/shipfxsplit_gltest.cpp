// A breaking capital ship drawn by the real OpenGL renderer: each half is
// clipped at its own cut, so with the front cut moved ahead of the rear one
// the hull shows on both sides and the stretch between the cuts stays empty.

#include "support/test_world.h"

#include "bmpman/bm_test_util.h"

#include "ai/ai.h"
#include "ai/ai_profiles.h"
#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "iff_defs/iff_defs.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shipfx.h"
#include "species_defs/species_defs.h"
#include "support/gl_test_util.h"
#include "weapon/weapon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const int W = 200, H = 150;

// The screen position of a world point in the current view.
bool project(const vec3d &point, int *x, int *y)
{
    vertex v = {};
    r3d_rotate_vertex(&v, &point);
    r3d_project_vertex(&v);
    if (v.flags & PF_OVERFLOW) {
        return false;
    }
    *x = (int)v.sx;
    *y = (int)v.sy;
    return true;
}

int brightness(const std::vector<gltest::rgb> &pixels, int x, int y)
{
    return gltest::brightness(gltest::pixel_at(pixels, W, x, y));
}

}  // namespace

TEST(ShipFxSplitFrame, EachHalfIsClippedAtItsOwnCut)
{
    testworld::TestWorld world;
    world.table("ai.tbl", "#AI Classes\n$Name: Pilot\n"
                          "$accuracy: 0.5, 0.5, 0.5, 0.5, 0.5\n$evasion: 0.5, 0.5, 0.5, 0.5, 0.5\n"
                          "$courage: 0.5, 0.5, 0.5, 0.5, 0.5\n$patience: 0.5, 0.5, 0.5, 0.5, 0.5\n#End\n");
    world.table("weapons.tbl", "#Primary Weapons\n$Name: Test Laser\n$Velocity: 300\n$Damage: 10\n$Lifetime: 2\n"
                               "#End\n$Player Weapon Precedence: ( \"Test Laser\" )\n");
    // A light grey hull 100 x 60 x 400.
    world.model("glsplit.tof", "version 2117\ntexture hullgrey\n"
                               "submodel hull\n  box 100 60 400 texture 0\nend\n"
                               "detail hull\n");
    std::filesystem::create_directories(world.tree().file("data/maps"));
    bmtest::run_convert({"-size", "16x16", "xc:rgb(220,220,220)", "-alpha", "off", "-type", "TrueColor", "-depth",
                         "8", "-orient", "TopLeft", world.tree().file("data/maps/hullgrey.tga")});
    world.table("ships.tbl", "#Ship Classes\n$Name: Gl Breaker\n$TOF file: glsplit.tof\n$Density: 1\n"
                             "$Max Velocity: 0.0, 0.0, 20.0\n$Rotation Time: 30.0, 30.0, 40.0\n"
                             "$Shields: 0\n$Power Output: 2.0\n$Max Weapon Eng: 100\n$Hitpoints: 5000\n"
                             "$Flags: ( \"capital\" )\n$AI Class: Pilot\n#End\n");

    Cmdline_nohtl = 0;
    Cmdline_noibx = 1;
    Cmdline_jpgtga = 1;  // the texture is a TGA file
    world.tree().start();
    gltest::start_window(W, H, 0, 32);
    bm_init();
    model_init();
    iff_init();
    species_parse_table(nullptr);
    weapon_init();
    ai_free_classes();
    ai_parse_table();
    ai_profiles_init();
    ship_init_tables();
    ASSERT_GT(Num_ship_classes, 0);
    world.level_start();
    shipfx_split_level_init();

    const int objnum = world.create_ship("Gl Breaker", {0.0f, 0.0f, 0.0f});
    ASSERT_GE(objnum, 0);
    object *obj = &obj_array[objnum];
    ship *shipp = &Ships[obj->instance];
    ASSERT_EQ(shipfx_break_apart(obj), 1);
    split_ship &sp = Split_ships[(size_t)shipp->large_ship_blowup_index];
    // The halves stay where the ship was; the front half is cut at z 100,
    // the rear half at z -50: nothing between them.
    for (split_ship_half &h : sp.half) {
        h.orient = obj->orient;
        h.phys.vel = vmd_zero_vector;
        h.phys.rotvel = vmd_zero_vector;
    }
    sp.half[0].centre = {0.0f, 0.0f, 0.0f};
    sp.half[0].offset = vmd_zero_vector;
    sp.half[1].centre = {0.0f, 0.0f, 0.0f};
    sp.half[1].offset = vmd_zero_vector;
    sp.half[0].cut = 100.0f;
    sp.half[1].cut = -50.0f;

    // From the side: the eye on -x looking along +x, the ship's length
    // across the screen.
    const vec3d eye = {-900.0f, 0.0f, 0.0f};
    matrix view;
    const vec3d fwd = {1.0f, 0.0f, 0.0f};
    const vec3d up = {0.0f, 1.0f, 0.0f};
    matrix_from_vectors(&view, &fwd, &up, nullptr);
    gltest::begin_scene(eye, view, 0.5f);
    light_reset();
    const vec3d to_light = {-1.0f, 0.0f, 0.0f};
    light_add_directional(&to_light, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);

    ship_set_model_instance(obj);
    shipfx_render_split_ship(obj);

    struct probe {
        float z;
        bool lit;
    } probes[] = {{170.0f, true}, {120.0f, true}, {75.0f, false}, {25.0f, false}, {-25.0f, false},
                  {-80.0f, true}, {-170.0f, true}};
    int px[7];
    int py[7];
    for (int i = 0; i < 7; i++) {
        const vec3d p = {-50.0f, 0.0f, probes[i].z};
        ASSERT_TRUE(project(p, &px[i], &py[i])) << probes[i].z;
        ASSERT_TRUE(px[i] > 1 && px[i] < W - 1 && py[i] > 1 && py[i] < H - 1) << probes[i].z;
    }
    gltest::end_scene_view();
    r3d_end_frame(__FILE__, __LINE__);
    const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
    ASSERT_EQ(pixels.size(), (size_t)W * H);
    for (int i = 0; i < 7; i++) {
        const int b = brightness(pixels, px[i], py[i]);
        if (probes[i].lit) {
            EXPECT_GT(b, 150) << "hull missing at z " << probes[i].z;
        } else {
            EXPECT_EQ(b, 0) << "hull drawn between the cuts at z " << probes[i].z;
        }
    }

    obj_delete(objnum);
    shipfx_split_level_init();
    gltest::stop_window();
    Cmdline_noibx = 0;
    Cmdline_jpgtga = 0;
}
