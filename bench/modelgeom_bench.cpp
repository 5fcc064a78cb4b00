// Submodel geometry against plain copies of the same bytes, measured in the
// same run: the check of a large hull's data block beside a copy of the
// block, and loading the model with its vertex buffers built (no cache
// file), with them read back from its cache file, and without them, beside a
// raw read of the model file. The ratios are what matters: the check should
// stay within a small factor of the copy, and the load from the cache file
// should cost no more than building the buffers.

#include "bench_model_tree.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/grstub.h"
#include "model/model.h"
#include "model/modelchunk.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>


namespace {

const char GEOM_MODEL_NAME[] = "geomhull.tof";

// A smooth sphere hull split by a sort plane (about 8000 polygons, 16000
// triangles) and a few textured children.
std::string geom_description()
{
    std::string d = "version 2117\ntexture hull01\ntexture detail02\ntexture detail03\n";
    d += "submodel hull\n  sphere 40 segments 128 rings 64 texture 0 smooth\n  sort z\nend\n";
    for (int i = 0; i < 8; i++) {
        d += "submodel part" + std::to_string(i) + " parent hull\n";
        d += "  offset " + std::to_string(i * 8 - 32) + " 0 30\n";
        d += "  cylinder 2 6 segments 24 texture " + std::to_string(1 + i % 2) + "\nend\n";
    }
    return d;
}

struct GeomTree {
    std::string top;

    GeomTree()
    {
        top = bench_model_tree_make(GEOM_MODEL_NAME, geom_description());
        gr_stub_init();
        model_init();
    }

    ~GeomTree()
    {
        model_unload_all();
    }
};

GeomTree &geom_tree()
{
    static GeomTree t;
    return t;
}

int geom_file_length()
{
    cfile *fp = cf_open(GEOM_MODEL_NAME, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    int length = fp ? cf_length(fp) : 0;
    cf_close(fp);
    return length;
}

// The hull's data block, copied out of a loaded model.
const std::vector<ubyte> &hull_block()
{
    static std::vector<ubyte> block;
    if (block.empty()) {
        geom_tree();
        Cmdline_nohtl = 1;
        int n = model_load(GEOM_MODEL_NAME, 0, nullptr, 1, 0);
        if (n < 0) {
            abort();
        }
        const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
        block.assign(sm->data, sm->data + sm->data_size);
        model_unload(n, 1);
    }
    return block;
}

// Mean times (us) of the baselines, measured before the runs that report
// their ratios to them: the block copy, the raw read and the load that
// builds the buffers.
double Copy_us = 0.0;
double Raw_read_us = 0.0;
double Build_us = 0.0;

double mean_us(const benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? us / (double)state.iterations() : 0.0;
}

void BM_CopyOfTheHullBlock(benchmark::State &state)
{
    const std::vector<ubyte> &block = hull_block();
    std::vector<ubyte> copy(block.size());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        memcpy(copy.data(), block.data(), block.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    Copy_us = mean_us(state, start);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)block.size());
}
BENCHMARK(BM_CopyOfTheHullBlock)->Unit(benchmark::kMicrosecond);

void BM_CheckOfTheHullBlock(benchmark::State &state)
{
    const std::vector<ubyte> &block = hull_block();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int ok = model_chunk_validate(block.data(), (int)block.size(), 2117, nullptr, 0);
        if (!ok) {
            state.SkipWithError("the block was refused");
            return;
        }
        benchmark::DoNotOptimize(ok);
    }
    if (Copy_us > 0.0) {
        state.counters["x_copy"] = mean_us(state, start) / Copy_us;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)block.size());
}
BENCHMARK(BM_CheckOfTheHullBlock)->Unit(benchmark::kMicrosecond);

void BM_RawReadOfTheHullModel(benchmark::State &state)
{
    geom_tree();
    std::vector<char> buffer;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cfile *fp = cf_open(GEOM_MODEL_NAME, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        if (!fp) {
            state.SkipWithError("cannot open the model file");
            return;
        }
        int length = cf_length(fp);
        buffer.resize((size_t)length);
        cf_read(buffer.data(), 1, length, fp);
        cf_close(fp);
        benchmark::DoNotOptimize(buffer.data());
    }
    Raw_read_us = mean_us(state, start);
    state.SetBytesProcessed((int64_t)state.iterations() * geom_file_length());
}
BENCHMARK(BM_RawReadOfTheHullModel)->Unit(benchmark::kMicrosecond);

// mode 0: no vertex buffers; 1: buffers built, no cache file; 2: buffers
// read from the cache file.
void BM_LoadTheHullModel(benchmark::State &state)
{
    geom_tree();
    const int mode = (int)state.range(0);
    Cmdline_nohtl = mode == 0;
    Cmdline_noibx = mode != 2;
    if (mode == 2) {
        int n = model_load(GEOM_MODEL_NAME, 0, nullptr, 1, 0);  // writes the cache file
        model_unload(n, 1);
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int n = model_load(GEOM_MODEL_NAME, 0, nullptr, 1, 0);
        if (n < 0) {
            state.SkipWithError("the model was refused");
            return;
        }
        model_unload(n, 1);
    }
    const double us = mean_us(state, start);
    if (Raw_read_us > 0.0) {
        state.counters["x_raw_read"] = us / Raw_read_us;
    }
    if (mode == 1) {
        Build_us = us;
    } else if (mode == 2 && Build_us > 0.0) {
        state.counters["x_building"] = us / Build_us;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * geom_file_length());
    Cmdline_nohtl = 0;
    Cmdline_noibx = 0;
}
BENCHMARK(BM_LoadTheHullModel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
