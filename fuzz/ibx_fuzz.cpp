// Index-buffer caches: a ".ibx" file in the user's cache folder next to a
// model file, read while the model's vertex buffers are built (the hardware
// path with the cache on).
//
// Input: one mode byte (bit 0: write the model's CRC-32 into the cache's
// header, so that the cache belongs to the model and its records are read;
// bit 1: load the model a second time without a cache and compare), a
// 16-bit length L, L bytes of the model file, then the cache file.
//
// What must hold: no read or write outside the cache's records, the built
// lists or the buffers (the sanitizers watch them); a cache never decides
// whether a model loads; a damaged cache is deleted or replaced, never left
// half-read.
#include "fuzz_util.h"

#include "bmpman/bmpman.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int load(bool with_cache)
{
    Cmdline_noibx = with_cache ? 0 : 1;
    int loaded = 0;
    try {
        const int model_num = model_load("fuzzibx.tof");
        loaded = (model_num >= 0) ? 1 : 0;
        if (model_num >= 0) {
            const loaded_model *pm = model_get_polymodel(model_num);
            for (int i = 0; i < pm->submodel_count; i++) {
                const submodel_info *sm = &pm->submodels[i];
                fuzz_check(sm->buffer_count >= 0 && (sm->buffer_count == 0 || sm->buffers),
                           "a submodel's buffer list is missing");
                for (int b = 0; b < sm->buffer_count; b++) {
                    fuzz_check(sm->buffers[b].texture >= 0 && sm->buffers[b].texture < MAX_MODEL_TEXTURES,
                               "a buffer names a texture outside the model's list");
                }
            }
        }
    } catch (const fuzz_fatal &) {
        // The cache the reader keeps, then the model file it had open.
        model_ibx_close();
        fuzz_close_open_files();
        loaded = -1;
    }
    model_unload_all();
    bm_unload_all();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    gr_screen = screen_info();
    gr_init_screen(GR_640, GR_STUB, 640, 480);
    gr_stub_init();
    bm_init();
    Cmdline_nohtl = 0;
    model_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string model = in.take(in.u16());
    std::string cache = in.rest();
    if ((mode & 1) && cache.size() >= 8) {
        const uint crc = cf_crc32_update(0, (const ubyte *)model.data(), (int)model.size());
        for (int k = 0; k < 4; k++) {
            cache[4 + (size_t)k] = (char)((crc >> (8 * k)) & 0xFF);
        }
    }
    const std::string model_path = fuzz_user_dir() + "/data/models/fuzzibx.tof";
    const std::string cache_path = fuzz_user_dir() + "/data/cache/fuzzibx.ibx";
    fuzz_write_file(model_path, model.data(), model.size());
    fuzz_write_file(cache_path, cache.data(), cache.size());
    fuzz_rebuild_index();

    const int with_cache = load(true);
    if (mode & 2) {
        fuzz_remove_file(cache_path);
        const int without = load(false);
        fuzz_check(with_cache == without, "a cache decided whether a model loads");
    }
    fuzz_remove_file(cache_path);
    fuzz_remove_file(model_path);
    Cmdline_noibx = 1;
    fuzz_check(fuzz_open_file_count() == 0, "a file left open after the models were unloaded");
    return 0;
}
