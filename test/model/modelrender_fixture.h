// A model drawn through the recording renderer: a hand-built model record
// in a slot of the model table (submodel tree, detail levels, textures and
// vertex-buffer handles chosen by the test), a 3-D frame with the eye at the
// origin looking down +z, and a capture of what each buffer draw saw (the
// bitmap, blend, alpha, z-buffer mode, culling, centre-light mode, glow and
// shine maps and the submodel origin).
#ifndef TEST_MODEL_MODELRENDER_FIXTURE_H
#define TEST_MODEL_MODELRENDER_FIXTURE_H

#include "cmdline/cmdline.h"
#include "globalincs/systemvars.h"
#include "graphics/2d.h"
#include "lighting/lighting.h"
#include "mission/missionparse.h"
#include "model/model.h"
#include "model/modelrender.h"
#include "model/modelthrust.h"
#include "nebula/neb.h"
#include "object/object.h"
#include "render/3d.h"
#include "render/3dclipper.h"
#include "ship/ship.h"
#include "support/recording_renderer.h"
#include "corvessan2/frametime_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace modelrendertest {

// Bitmap handles of the hand-built textures: texture t has base 500 + 10 t,
// glow 600 + 10 t, shine 700 + 10 t.
inline int base_handle(int t)
{
    return 500 + 10 * t;
}
inline int glow_handle(int t)
{
    return 600 + 10 * t;
}
inline int shine_handle(int t)
{
    return 700 + 10 * t;
}

// What one buffer draw (slot 66) saw.
struct buffer_draw {
    int vertex_buffer = -1;   // last slot 65
    int bitmap = -2;          // slot 12 since the previous draw or buffer set (-2 none)
    int blend = -1;
    float alpha = 0.0f;
    int zbuffer = -1;  // last slot 31 since the call started (-1 none)
    int cull = -1;     // last slot 45 (-1 none)
    int center = -9;   // slot 85 since the previous draw (-9 none)
    int tmap_flags = 0;
    int triangles = 0;
    int glowmap = -1;
    int specmap = -1;
    vec3d origin = {0, 0, 0};  // model_render_get_submodel_origin
    vec3d scale = {0, 0, 0};   // last slot 73
    int lighting = -1;         // last slot 84 (first argument)
};

class HandModel {
public:
    // Adds a submodel (parent -1: a root) with vertex buffer handle vb (-1
    // none) and one index list per texture number in textures; returns its
    // number.
    int add(int parent, float ox = 0, float oy = 0, float oz = 0, int vb = -2, std::vector<int> textures = {0})
    {
        submodel_info sm;
        memset(&sm, 0, sizeof(sm));
        const int n = (int)subs_.size();
        snprintf(sm.name, sizeof(sm.name), "sub%d", n);
        sm.parent = parent;
        sm.first_child = -1;
        sm.next_sibling = -1;
        sm.offset = {ox, oy, oz};
        sm.radius = 1.0f;
        sm.box_min = {-1, -1, -1};
        sm.box_max = {1, 1, 1};
        sm.destroyed_version = -1;
        sm.intact_version = -1;
        sm.vertex_buffer = vb == -2 ? 100 + n : vb;
        subs_.push_back(sm);
        tex_.push_back(textures);
        if (parent >= 0) {
            // Appended after the parent's last child.
            int *link = &subs_[parent].first_child;
            while (*link >= 0) {
                link = &subs_[*link].next_sibling;
            }
            *link = n;
            subs_[parent].child_count++;
        }
        return n;
    }
    submodel_info &sub(int n) { return subs_[n]; }

    // Puts the model in slot of the table with the given detail roots and
    // distances; returns the model number (the slot).
    int install(int slot, const std::vector<int> &roots = {0}, const std::vector<float> &distances = {})
    {
        buffers_.assign(subs_.size(), {});
        for (size_t i = 0; i < subs_.size(); i++) {
            for (int t : tex_[i]) {
                buffer_data b;
                b.texture = t;
                b.triangle_count = 1 + (uint)i;
                b.index_list = indices_;
                buffers_[i].push_back(b);
            }
            subs_[i].buffer_count = (int)buffers_[i].size();
            subs_[i].buffers = buffers_[i].empty() ? nullptr : buffers_[i].data();
        }
        slot_ = slot;
        loaded_model *pm = &Loaded_models[slot];
        memset(pm, 0, sizeof(*pm));
        pm->id = slot;
        pm->submodel_count = (int)subs_.size();
        pm->submodels = subs_.data();
        pm->detail_level_count = (int)roots.size();
        for (size_t i = 0; i < roots.size(); i++) {
            pm->detail_level_roots[i] = roots[i];
            pm->detail_distances[i] = i < distances.size() ? distances[i] : 0.0f;
        }
        pm->radius = 1.0f;
        pm->box_min = {-1, -1, -1};
        pm->box_max = {1, 1, 1};
        pm->texture_count = 4;
        for (int t = 0; t < MAX_MODEL_TEXTURES; t++) {
            model_texture_slot &ts = pm->textures[t];
            const bool used = t < 4;
            ts.base.current_handle = ts.base.loaded_handle = used ? base_handle(t) : -1;
            ts.glow.current_handle = ts.glow.loaded_handle = used ? glow_handle(t) : -1;
            ts.shine.current_handle = ts.shine.loaded_handle = used ? shine_handle(t) : -1;
        }
        return slot;
    }
    loaded_model *pm() { return &Loaded_models[slot_]; }

    ~HandModel()
    {
        if (slot_ >= 0) {
            memset(&Loaded_models[slot_], 0, sizeof(loaded_model));
        }
    }

private:
    std::vector<submodel_info> subs_;
    std::vector<std::vector<int>> tex_;
    std::vector<std::vector<buffer_data>> buffers_;
    ushort indices_[96] = {};
    int slot_ = -1;
};

class ModelRenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Cmdline_nohtl = 0;
        Cmdline_cell = 0;
        Cmdline_spec = 0;
        gr_screen = screen_info();
        gr_screen.rendering_to_texture = -1;
        recording_renderer::install();
        install_capture();
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        r3d_user_plane.active = 0;
        clip_points_in_use = 0;
        reset_globals();
        open_view();
    }
    void TearDown() override
    {
        EXPECT_EQ(r3d_instance_depth, 0) << "an instance was left open";
        while (r3d_instance_depth > 0) {
            r3d_done_instance(0);
        }
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        reset_globals();
        gr_screen = screen_info();
        Cmdline_nohtl = 0;
        Cmdline_cell = 0;
        Cmdline_spec = 0;
    }

    static void reset_globals()
    {
        Mission_info.flags = 0;
        Neb2_render_mode = 0;
        Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
        Detail.model_detail_distance = 2;
        Game_detail_flags = 0xFFFFFFFFu;
        Game_detail_bias = 0;
        Model_texturing = 1;
        Model_polys = 1;
        Model_tiling = 1;
        Model_darkening_distance = 1500.0f;
        Model_texture_scroll = {0, 0.0f, 0.0f, 255, 255, 255};
        game_total_time = 0;
        model_render_reset_state();
        Model_thruster_state.length = 1.0f;
        Model_thruster_state.flame_bitmap = -1;
        Model_thruster_state.rotation = vmd_zero_vector;
        light_reset();
        for (int i = 0; i < 4; i++) {
            memset(&obj_array[i], 0, sizeof(object));
        }
        Ships[0].flags2 = 0;
        Ships[0].model_change_time = 0;
    }

    // The frame: a 400 x 400 screen, the eye at eye looking down +z.
    void open_view(const vec3d &eye = {0, 0, 0})
    {
        while (r3d_frame_depth() > 0) {
            r3d_end_frame(__FILE__, __LINE__);
        }
        gr_init_screen(GR_640, GR_STUB, 400, 400);
        r3d_start_frame(1, __FILE__, __LINE__);
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, 1.0f);
        recording_renderer::clear();
        draws().clear();
    }

    // Draws model_num at (0, 0, z) with the identity orientation.
    void draw(int model_num, uint flags, float z = 100.0f, int objnum = -1, const int *replacement = nullptr)
    {
        const vec3d pos = {0, 0, z};
        recording_renderer::clear();
        draws().clear();
        model_render(model_num, &vmd_identity_matrix, &pos, flags, objnum, -1, replacement);
    }

    // The vertex buffers drawn, in order.
    static std::vector<int> buffers_drawn()
    {
        std::vector<int> out;
        for (const buffer_draw &d : draws()) {
            out.push_back(d.vertex_buffer);
        }
        return out;
    }

    // Slot names of the calls, leaving out the ones in skip.
    static std::vector<std::string> names_without(const std::vector<std::string> &skip)
    {
        std::vector<std::string> out;
        for (const std::string &n : recording_renderer::names()) {
            bool drop = false;
            for (const std::string &s : skip) {
                drop = drop || n == s;
            }
            if (!drop) {
                out.push_back(n);
            }
        }
        return out;
    }

    static std::vector<buffer_draw> &draws()
    {
        static std::vector<buffer_draw> list;
        return list;
    }

private:
    static void (*&original_render())(int, int, const ushort *, int)
    {
        static void (*fn)(int, int, const ushort *, int) = nullptr;
        return fn;
    }

    // Wraps slot 66 so that each draw is summarised from the log so far.
    static void capture_render(int start, int count, const ushort *list, int flags)
    {
        buffer_draw d;
        const std::vector<recorded_call> &calls = recording_renderer::calls();
        bool after_buffer = false;
        for (const recorded_call &c : calls) {
            switch (c.slot) {
            case 65:
                d.vertex_buffer = (int)c.args[0];
                d.bitmap = -2;
                after_buffer = true;
                break;
            case 66:
                // An earlier draw: what follows belongs to the next one.
                d.bitmap = -2;
                d.center = -9;
                break;
            case 12:
                if (after_buffer) {
                    d.bitmap = (int)c.args[0];
                    d.blend = (int)c.args[1];
                    d.alpha = (float)c.args[3];
                }
                break;
            case 31:
                d.zbuffer = (int)c.args[0];
                break;
            case 45:
                d.cull = (int)c.args[0];
                break;
            case 85:
                d.center = (int)c.args[0];
                break;
            case 73:
                d.scale = {(float)c.args[0], (float)c.args[1], (float)c.args[2]};
                break;
            case 84:
                d.lighting = (int)c.args[0];
                break;
            default:
                break;
            }
        }
        d.tmap_flags = flags;
        d.triangles = count;
        d.glowmap = gr_glowmap;
        d.specmap = gr_specmap;
        model_render_get_submodel_origin(&d.origin);
        draws().push_back(d);
        original_render()(start, count, list, flags);
    }

    static void install_capture()
    {
        original_render() = gr_screen.gf_render_vertex_buffer;
        gr_screen.gf_render_vertex_buffer = capture_render;
    }
};

}  // namespace modelrendertest

#endif
