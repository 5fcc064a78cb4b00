// Model files: the input is a ".tof" model in the user's models folder,
// loaded by name as a ship class loads it (with subsystem definitions to
// bind) and then asked what the game asks of a loaded model: radii, submodel
// origins and instances, dock points and bay paths, live debris, rotating
// submodels; then unloaded.
//
// Input: one mode byte (bit 0: without the hardware path; bit 1: bind the
// subsystem definitions; bit 2: load twice, the second time as a copy of
// its own), then the file.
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
#include "model/model.h"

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
        model_find_live_debris_parent(model_num, i);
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
            model_world_to_submodel_point(&world, &point, model_num, i, &vmd_identity_matrix, &vmd_zero_vector);
            model_find_submodel_rotation_axis(&smi, model_num, i);
            model_reset_instance(model_num);
        }
    }
    for (int d = 0; d < model_get_dock_count(model_num); d++) {
        const char *name = model_get_dock_name(model_num, d);
        fuzz_check(name != nullptr, "a dock without a name");
        model_find_dock_point_by_name(model_num, name);
    }
    model_find_dock_point_by_type(model_num, DOCK_TYPE_CARGO | DOCK_TYPE_GENERIC, 0);
    model_find_bay_path_by_name(model_num, "$bay01");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    bm_init();
    Cmdline_noibx = 1;
    model_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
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
            if (mode & 4) {
                const int copy = model_load("fuzzmodel.tof", 0, nullptr, 0, 1);
                fuzz_check(copy >= 0, "a model that loaded once cannot be copied");
                ask(copy);
            }
        } else {
            for (int slot = 0; slot < MAX_LOADED_MODELS; slot++) {
                fuzz_check(!model_slot_in_use(slot), "a refused model left its slot in use");
            }
        }
    } catch (const fuzz_fatal &) {
    }
    model_unload_all();
    bm_unload_all();
    fuzz_remove_file(path);
    return 0;
}
