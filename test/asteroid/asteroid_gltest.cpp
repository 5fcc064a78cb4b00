// Rocks of the bundled data set drawn by the real OpenGL renderer: a few
// asteroids of the three sizes placed in front of the camera, paged in and
// drawn as the game draws them. The back buffer shows lit rock where each
// asteroid's centre projects and black sky between them.

#include "asteroid/asteroid.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "graphics/2d.h"
#include "io/timer.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "object/object.h"
#include "render/3d.h"
#include "species_defs/species_defs.h"
#include "../dataset/bundled_data.h"
#include "support/gl_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The window size, the expected pixel count and the row stride used for lookups all come from
// these two, so they must change together.
const int W = 320, H = 240;

TEST(AsteroidFrame, RocksShowWhereTheyProject)
{
    dataset::with_files([] {
        Cmdline_nohtl = 0;
        Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
        gltest::start_window(W, H, 0, 32);
        bm_init();
        model_init();
        species_parse_table("species_defs.tbl");
        // Emptied first so that the size check below counts only what this asteroid_init() loads.
        Asteroid_info.clear();
        asteroid_init();
        ASSERT_GE(Asteroid_info.size(), 3u);
        EXPECT_GE(Asteroid_impact_explosion_ani, 0) << "the bundled impact flash loads";
        // A fixed seed makes the random parts of asteroid creation repeat from run to run.
        srand(1);
        timestamp_reset();
        timestamp_set_ticker(2);
        obj_init();
        asteroid_level_init();

        asteroid_field &field = Asteroid_field;
        memset(&field, 0, sizeof(field));
        field.box_min = {-500.0f, -500.0f, -500.0f};
        field.box_max = {500.0f, 500.0f, 500.0f};
        field.average_speed = 1.0f;
        // Must be non-zero, because asteroid_page_in() fetches nothing for a field with a count of
        // 0.
        field.initial_count = 1;
        field.content_slots[0] = 0;
        // -1 marks a slot as unused, which leaves variant 0 as the only one paged in; the loads
        // below and asteroid_create() use that same variant.
        field.content_slots[1] = field.content_slots[2] = -1;
        for (int type = 0; type < 3; type++) {
            asteroid_load(type, 0);
        }
        bm_page_in_start();
        asteroid_page_in();
        bm_page_in_stop();

        // A small, a medium and a large rock side by side.
        const vec3d places[3] = {{-60.0f, 20.0f, 250.0f}, {0.0f, -20.0f, 250.0f}, {90.0f, 10.0f, 300.0f}};
        std::vector<object *> rocks;
        for (int type = 0; type < 3; type++) {
            object *obj = asteroid_create(&field, type, 0);
            ASSERT_NE(obj, nullptr) << type;
            // Creation picks a random place in the box; overwriting it puts the centre at a known
            // point that can be projected later.
            obj->pos = places[type];
            rocks.push_back(obj);
        }

        const vec3d eye = {0.0f, 0.0f, 0.0f};
        gltest::begin_scene(eye, vmd_identity_matrix, 0.75f);
        light_reset();
        vec3d dir = {0.2f, -0.5f, 1.0f};
        vec3d_normalize(&dir);
        light_add_directional(&dir, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, true);

        for (object *obj : rocks) {
            asteroid_render(obj);
        }
        // Projected while the scene's view is still set up, so that these points go through the
        // same camera as the rocks.
        std::vector<vertex> centres;
        for (const vec3d &p : places) {
            vertex v = {};
            r3d_rotate_vertex(&v, &p);
            r3d_project_vertex(&v);
            // An overflowed projection leaves no usable screen position to sample.
            ASSERT_FALSE(v.flags & PF_OVERFLOW);
            centres.push_back(v);
        }
        vertex gap = {};
        // Lies between the first two rocks in x, but at y 120 against their 20 and -20, so the sky
        // should show there.
        const vec3d gap_point = {-30.0f, 120.0f, 250.0f};
        r3d_rotate_vertex(&gap, &gap_point);
        r3d_project_vertex(&gap);
        gltest::end_scene_view();
        r3d_end_frame(__FILE__, __LINE__);

        const std::vector<gltest::rgb> pixels = gltest::read_back_buffer();
        ASSERT_EQ(pixels.size(), (size_t)(W * H));
        // Rows are W pixels long: (1, 1) is element 321. There is no bounds check, so callers must
        // pass a point inside the image.
        auto at = [&](int x, int y) { return pixels[(size_t)(y * W + x)]; };
        for (size_t i = 0; i < centres.size(); i++) {
            SCOPED_TRACE(i);
            const int cx = (int)centres[i].sx, cy = (int)centres[i].sy;
            // Keeps the 3x3 block below inside the image: the smallest cx allowed, 3, reads
            // columns 2 to 4.
            ASSERT_TRUE(cx > 2 && cx < W - 2 && cy > 2 && cy < H - 2);
            // Lit stone around the centre (the lumps may shade a pixel).
            int lit = 0;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) {
                    const gltest::rgb p = at(cx + dx, cy + dy);
                    // The channel sum must exceed 30: 10, 10, 10 counts as dark, 11, 10, 10 as
                    // lit.
                    lit += (p.r + p.g + p.b) > 30;
                }
            }
            // Up to two of the nine pixels may be dark.
            EXPECT_GE(lit, 7);
        }
        const gltest::rgb g = at((int)gap.sx, (int)gap.sy);
        EXPECT_LT(g.r + g.g + g.b, 10) << g.r << "," << g.g << "," << g.b;
        EXPECT_LT(at(1, 1).r + at(1, 1).g + at(1, 1).b, 10);
        gltest::stop_window();
    });
}

}  // namespace
