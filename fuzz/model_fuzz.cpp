// Model files: the input is a ".tof" model in the user's models folder,
// loaded by name as a ship class loads it (with subsystem definitions to
// bind), asked what the game asks of a loaded model (radii, submodel
// origins and instances, dock points and bay paths), drawn whole and
// submodel by submodel through the recording renderer (the software
// interpreter of the submodel data when the hardware path is off, the
// vertex buffers otherwise) with two random points taken from every
// submodel, then unloaded.
//
// Input: one mode byte (bit 0: without the hardware path; bit 1: bind the
// subsystem definitions; bit 2: load twice, the second time as a copy of
// its own; bits 3-5: the render flags, from a table; bits 6-7: the view,
// from in front, from behind, from inside the model or in a locked detail
// level), then the file.
//
// What must hold: no read or write outside the file's chunks or the model's
// lists (the sanitizers watch them); every index a loaded model stores lies
// inside the list it refers to and every parent chain ends at a root; a
// refused file leaves no slot in use.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "globalincs/systemvars.h"
#include "globalincs/systemvars_internal.h"
#include "lighting/lighting.h"
#include "model/model.h"
#include "render/3d.h"
#include "render/3d_internal.h"
#include "support/recording_renderer.h"

#include <cmath>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool index_ok(int index, int count)
{
    return index >= -1 && index < count;
}

// Every index of a loaded model against its list.
void check_indices(const loaded_model *pm)
{
    const int n = pm->submodel_count;
    fuzz_check(n >= 0 && (n == 0 || pm->submodels != nullptr), "a model without its submodel list");
    for (int i = 0; i < n; i++) {
        const submodel_info *sm = &pm->submodels[i];
        fuzz_check(index_ok(sm->parent, n) && sm->parent != i, "a submodel parent outside the list");
        fuzz_check(index_ok(sm->first_child, n) && index_ok(sm->next_sibling, n), "a submodel child outside the list");
        fuzz_check(index_ok(sm->destroyed_version, n) && index_ok(sm->intact_version, n),
                   "a destroyed version outside the list");
        fuzz_check(sm->detail_count >= 0 && sm->detail_count <= MAX_SUBMODEL_DETAILS, "a detail count out of range");
        for (int d = 0; d < sm->detail_count; d++) {
            fuzz_check(sm->details[d] >= 0 && sm->details[d] < n, "a submodel detail outside the list");
        }
        fuzz_check(sm->live_debris_count >= 0 && sm->live_debris_count <= MAX_LIVE_DEBRIS,
                   "a live debris count out of range");
        for (int d = 0; d < sm->live_debris_count; d++) {
            fuzz_check(sm->live_debris[d] >= 0 && sm->live_debris[d] < n, "live debris outside the list");
        }
        fuzz_check(sm->data_size >= 0 && (sm->data_size == 0 || sm->data), "a data block without its bytes");
        int steps = 0;
        for (int p = sm->parent; p >= 0; p = pm->submodels[p].parent) {
            fuzz_check(++steps <= n, "a parent chain that never reaches a root");
        }
    }
    fuzz_check(pm->detail_level_count >= 0 && pm->detail_level_count <= MAX_MODEL_DETAIL_LEVELS,
               "a detail level count out of range");
    for (int d = 0; d < pm->detail_level_count; d++) {
        fuzz_check(pm->detail_level_roots[d] >= -1 && pm->detail_level_roots[d] < n, "a detail root outside the list");
    }
    fuzz_check(pm->debris_count >= 0 && pm->debris_count <= MAX_MODEL_DEBRIS, "a debris count out of range");
    for (int d = 0; d < pm->debris_count; d++) {
        fuzz_check(pm->debris_submodels[d] >= 0 && pm->debris_submodels[d] < n, "debris outside the list");
    }
    fuzz_check(pm->eye_count >= 0 && pm->eye_count <= MAX_MODEL_EYES, "an eye count out of range");
    for (int e = 0; e < pm->eye_count; e++) {
        fuzz_check(index_ok(pm->eyes[e].parent, n), "an eye parent outside the list");
    }
    for (int g = 0; g < pm->glow_bank_count; g++) {
        fuzz_check(index_ok(pm->glow_banks[g].parent_submodel, n), "a glow bank parent outside the list");
    }
    for (int d = 0; d < pm->dock_count; d++) {
        const model_dock_point *dock = &pm->docks[d];
        fuzz_check(dock->slot_count >= 0 && dock->slot_count <= MAX_DOCK_SLOTS, "a dock slot count out of range");
        for (int p = 0; p < dock->path_count; p++) {
            fuzz_check(dock->paths[p] >= 0 && dock->paths[p] < pm->path_count, "a dock path outside the list");
        }
    }
    for (int p = 0; p < pm->path_count; p++) {
        const model_path_info *path = &pm->paths[p];
        fuzz_check(index_ok(path->parent_submodel, n), "a path parent outside the list");
        for (int k = 0; k < path->point_count; k++) {
            for (int t = 0; t < path->points[k].turret_count; t++) {
                fuzz_check(path->points[k].turrets[t] >= 0 && path->points[k].turrets[t] < n,
                           "a path turret outside the list");
            }
        }
    }
    for (int f = 0; f < pm->shield_face_count; f++) {
        const model_shield_face *face = &pm->shield_faces[f];
        for (int k = 0; k < 3; k++) {
            fuzz_check(face->vertices[k] >= 0 && face->vertices[k] < pm->shield_vertex_count,
                       "a shield vertex outside the list");
            fuzz_check(index_ok(face->neighbours[k], pm->shield_face_count), "a shield neighbour outside the list");
        }
    }
    fuzz_check(pm->insignia_count >= 0 && pm->insignia_count <= MAX_MODEL_INSIGNIAS, "an insignia count out of range");
    for (int i = 0; i < pm->insignia_count; i++) {
        const model_insignia *ins = &pm->insignias[i];
        fuzz_check(ins->face_count >= 0 && ins->face_count <= MAX_INSIGNIA_FACES && ins->vertex_count >= 0 &&
                       ins->vertex_count <= MAX_INSIGNIA_VERTICES,
                   "an insignia count out of range");
        for (int f = 0; f < ins->face_count; f++) {
            for (int k = 0; k < 3; k++) {
                fuzz_check(ins->faces[f][k] >= 0 && ins->faces[f][k] < ins->vertex_count,
                           "an insignia vertex outside the list");
            }
        }
    }
}

// What the game asks of a loaded model.
void ask(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    check_indices(pm);
    model_get_radius(model_num);
    model_get_core_radius(model_num);
    model_reset_instance(model_num);
    for (int i = -1; i <= pm->submodel_count; i++) {
        model_get_submodel_radius(model_num, i);
        if (i >= 0 && i < pm->submodel_count) {
            vec3d origin;
            model_submodel_origin(&origin, model_num, i);
            submodel_instance smi;
            submodel_instance_init(&smi, 1.0f, 1.0f);
            smi.angles.p = 0.5f;
            smi.angles.h = -0.25f;
            model_apply_submodel_instance(model_num, i, &smi);
            vec3d world;
            vec3d point;
            point.x = 1.0f;
            point.y = 2.0f;
            point.z = 3.0f;
            model_submodel_point_to_world(&world, &point, model_num, i, &vmd_identity_matrix, &vmd_zero_vector);
            model_find_submodel_rotation_axis(&smi, model_num, i);
            model_reset_instance(model_num);
        }
    }
    for (int d = 0; d < pm->dock_count; d++) {
        model_find_dock_point_by_name(model_num, pm->docks[d].name);
    }
    model_find_dock_point_by_type(model_num, DOCK_TYPE_CARGO | DOCK_TYPE_GENERIC, 0);
    model_find_bay_path_by_name(model_num, "$bay01");
}

// Render flags of the draws (bits 3-5 of the mode byte).
const uint FLAG_SETS[8] = {
    0,
    MRF_OUTLINE | MRF_SHOW_INVISIBLE_FACES,
    MRF_NO_POLYS | MRF_OUTLINE,
    MRF_UNLIT | MRF_UNTEXTURED | MRF_FACE_SHADING,
    MRF_SHOW_BOXES | MRF_SHOW_PATHS | MRF_SHOW_RADIUS | MRF_SHOW_SHIELD | MRF_SHOW_DOCKS,
    MRF_SHOW_THRUSTERS | MRF_AUTO_CENTRE | MRF_CENTRE_Z,
    MRF_DARKEN_WITH_DISTANCE | MRF_DETAIL_PLUS_ONE | MRF_IGNORE_DETAIL_BOXES | MRF_NO_CULL,
    MRF_NO_POLYS | MRF_HW_WIREFRAME | MRF_ALL_TRANSPARENT | MRF_NO_ZBUFFER,
};

// Closes what a fatal error left open in the 3-D frame.
void close_frame()
{
    while (r3d_instance_depth > 0) {
        r3d_done_instance(0);
    }
    while (r3d_frame_depth() > 0) {
        r3d_end_frame(__FILE__, __LINE__);
    }
}

// Draws the model whole and every submodel by itself, and takes two random
// points of every submodel, as the game does for a ship, its debris and its
// sparks.
void draw(int model_num, int mode)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    const uint flags = FLAG_SETS[(mode >> 3) & 7];
    const int view = (mode >> 6) & 3;
    recording_renderer::clear();
    Detail = Detail_presets[DETAIL_PRESET_HIGHEST];
    model_render_reset_state();
    light_reset();
    // The eye at the origin looking down +z; the model at twice its radius
    // in front (a radius no camera would meet counts as 100).
    const float radius = std::isfinite(pm->radius) && fabsf(pm->radius) < 1.0e6f ? fabsf(pm->radius) : 100.0f;
    vec3d pos = {0.0f, 0.0f, view == 2 ? 0.0f : 2.0f * radius + 1.0f};
    matrix orient = vmd_identity_matrix;
    if (view == 1) {
        // Turned half a turn about y: the eye sees its back.
        orient.rvec.x = -1.0f;
        orient.fvec.z = -1.0f;
    }
    if (view == 3) {
        model_set_locked_detail_level(mode & 3);
    }
    const uint lock = view == 3 ? MRF_LOCK_DETAIL : 0;
    r3d_start_frame(1, __FILE__, __LINE__);
    r3d_set_view_matrix(&vmd_zero_vector, &vmd_identity_matrix, 1.0f);
    model_render(model_num, &orient, &pos, flags | lock);
    for (int i = 0; i < pm->submodel_count; i++) {
        model_render_submodel(model_num, i, &orient, &pos, flags);
    }
    r3d_end_frame(__FILE__, __LINE__);
    recording_renderer::clear();

    for (int i = -1; i < pm->submodel_count; i++) {
        vec3d p1, p2, n1, n2;
        model_submodel_two_random_points(model_num, i, &p1, &p2, &n1, &n2);
        model_submodel_two_random_points(model_num, i, &p1, &p2);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    recording_renderer::install();
    bm_init();
    Cmdline_noibx = 1;
    model_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    recording_renderer::clear();
    const int mode = in.byte();
    const std::string file = in.rest();
    const std::string path = fuzz_user_dir() + "/data/models/fuzzmodel.tof";
    fuzz_write_file(path, file.data(), file.size());
    fuzz_rebuild_index();
    Cmdline_nohtl = mode & 1;

    // Definitions named as the generator's models name their submodels and
    // special points.
    model_subsystem_info subsystems[4];
    memset(subsystems, 0, sizeof(subsystems));
    const char *const NAMES[] = {"turret01", "engine01", "cockpit", "hull"};
    for (int i = 0; i < 4; i++) {
        SAFE_STRCPY(subsystems[i].subobj_name, NAMES[i]);
        subsystems[i].subobj_num = -1;
        subsystems[i].model_num = -1;
    }
    const int n_subsystems = (mode & 2) ? 4 : 0;

    try {
        const int model_num = model_load("fuzzmodel.tof", n_subsystems, n_subsystems ? subsystems : nullptr);
        if (model_num >= 0) {
            ask(model_num);
            draw(model_num, mode);
            if (mode & 4) {
                const int copy = model_load("fuzzmodel.tof", 0, nullptr, 0, 1);
                fuzz_check(copy >= 0, "a model that loaded once cannot be copied");
                ask(copy);
                draw(copy, mode);
            }
        } else {
            for (int slot = 0; slot < MAX_LOADED_MODELS; slot++) {
                fuzz_check(!model_slot_in_use(slot), "a refused model left its slot in use");
            }
        }
    } catch (const fuzz_fatal &) {
        // The cache the reader keeps, then the model file it had open.
        model_ibx_close();
        fuzz_close_open_files();
        close_frame();
    }
    recording_renderer::clear();
    model_unload_all();
    bm_unload_all();
    fuzz_remove_file(path);
    fuzz_check(fuzz_open_file_count() == 0, "a file left open after the models were unloaded");
    return 0;
}
