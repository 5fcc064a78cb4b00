// Geometry of a loaded model: the input is a ".tof" model loaded with its
// vertex buffers (the hardware path) and octants, then tested for collisions
// against rays and moving spheres taken from the input, and its polygons
// counted.
//
// Input: one count byte Q (queries, at most 8), Q query records of 16 bytes
// (flags 2 bytes, submodel byte, sphere radius byte, then six signed 16-bit
// coordinates of the ray start and end, in units of a sixteenth of the
// model's radius), then the model file.
//
// What must hold: no read or write outside the model's data blocks, buffers
// and octant lists (the sanitizers watch them); a hit lies on the segment
// (a fraction 0-1, or units up to the segment's length for a box hit; any
// distance ahead for an infinite ray) and names a submodel of the model or
// the shield.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const int MAX_QUERIES = 8;
const int QUERY_BYTES = 16;

struct query_record {
    int flags;
    int submodel;
    float radius_sixteenths;
    int coords[6];
};

int s16(const std::string &b, size_t at)
{
    return (int16_t)(uint16_t)((uint8_t)b[at] | ((uint8_t)b[at + 1] << 8));
}

void run_query(int model_num, const loaded_model *pm, const query_record &q)
{
    const float unit = (pm->radius > 0.0f && std::isfinite(pm->radius) ? pm->radius : 1.0f) / 16.0f;
    vec3d start, end;
    start.x = q.coords[0] * unit / 256.0f;
    start.y = q.coords[1] * unit / 256.0f;
    start.z = q.coords[2] * unit / 256.0f;
    end.x = q.coords[3] * unit / 256.0f;
    end.y = q.coords[4] * unit / 256.0f;
    end.z = q.coords[5] * unit / 256.0f;
    const vec3d position = vmd_zero_vector;
    const matrix orientation = vmd_identity_matrix;

    model_collision_query mc;
    memset(&mc, 0, sizeof(mc));
    mc.model_num = model_num;
    mc.submodel_num = pm->submodel_count > 0 ? q.submodel % pm->submodel_count : 0;
    mc.orientation = &orientation;
    mc.position = &position;
    mc.ray_start = &start;
    mc.ray_end = &end;
    mc.flags = q.flags;
    mc.sphere_radius = q.radius_sixteenths * unit;
    const int hits = model_collide(&mc);
    fuzz_check(hits >= 0 && hits == mc.hit_count, "a query reports another hit count than it returns");
    if (hits > 0) {
        // A fraction of the segment; a box hit gives units from the start.
        const bool infinite = (q.flags & MC_INFINITE_RAY) != 0;
        float limit = 1.0f;
        if (q.flags & MC_BOX_ONLY) {
            const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
            limit = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        fuzz_check(mc.hit_distance >= -1e-4f && (infinite || mc.hit_distance <= limit * (1.0f + 1e-4f) + 1e-4f),
                   "a hit outside the segment");
        fuzz_check(mc.hit_submodel >= -1 && mc.hit_submodel < pm->submodel_count, "a hit names no submodel");
    }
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
    Cmdline_nohtl = 0;
    model_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int count = in.byte() % (MAX_QUERIES + 1);
    query_record queries[MAX_QUERIES];
    for (int i = 0; i < count; i++) {
        const std::string b = in.take(QUERY_BYTES) + std::string(QUERY_BYTES, '\0');
        query_record &q = queries[i];
        q.flags = (uint8_t)b[0] | ((uint8_t)b[1] << 8);
        q.submodel = (uint8_t)b[2];
        q.radius_sixteenths = (uint8_t)b[3] / 16.0f;
        for (int k = 0; k < 6; k++) {
            q.coords[k] = s16(b, 4 + 2 * (size_t)k);
        }
    }
    const std::string file = in.rest();
    const std::string path = fuzz_user_dir() + "/data/models/fuzzgeom.tof";
    fuzz_write_file(path, file.data(), file.size());
    fuzz_rebuild_index();

    try {
        const int model_num = model_load("fuzzgeom.tof");
        if (model_num >= 0) {
            const loaded_model *pm = model_get_polymodel(model_num);
            for (int i = 0; i < count; i++) {
                run_query(model_num, pm, queries[i]);
            }
            for (int i = 0; i < pm->submodel_count; i++) {
                model_count_polys(model_num, i);
            }
        }
    } catch (const fuzz_fatal &) {
        // The cache the reader keeps, then the model file it had open.
        model_ibx_close();
        fuzz_close_open_files();
    }
    model_unload_all();
    bm_unload_all();
    fuzz_remove_file(path);
    fuzz_check(fuzz_open_file_count() == 0, "a file left open after the models were unloaded");
    return 0;
}
