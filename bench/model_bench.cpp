// Model loading against a raw read of the same file, measured in the same
// run: a large model made by our generator (a dense hull, a hundred detailed
// child submodels, a fine shield, many paths and banks) is loaded into the
// model table and released, beside opening the file and reading its bytes
// through the file layer. The ratio of the two is what matters. Vertex
// buffers are left out (-nohtl) so the reader itself is measured.

#include "bench_model_tree.h"
#include "cfile/cfile.h"
#include "cmdline/cmdline.h"
#include "model/model.h"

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

const char MODEL_NAME[] = "large.tof";

std::string large_description()
{
    std::string d = "version 2117\ntexture hull01\ntexture detail02\n";
    d += "submodel hull\n  sphere 40 segments 64 rings 32 texture 0\n  sort z\nend\n";
    for (int i = 0; i < 100; i++) {
        std::string name = "part" + std::to_string(i);
        d += "submodel " + name + " parent hull\n";
        d += "  offset " + std::to_string(i % 10 * 8 - 40) + " " + std::to_string(i / 10 * 8 - 40) + " 30\n";
        d += "  properties \"$special=subsystem\"\n  movement rotate y\n";
        d += "  sphere 3 segments 16 rings 8 texture 1\nend\n";
    }
    d += "shield sphere 45 segments 32 rings 16\n";
    for (int i = 0; i < 60; i++) {
        d += "path $path" + std::to_string(i) + " parent $part" + std::to_string(i) + "\n";
        for (int k = 0; k < 8; k++) {
            d += "  point " + std::to_string(k * 10) + " 0 " + std::to_string(i) + " radius 2\n";
        }
        d += "end\n";
    }
    for (int b = 0; b < 4; b++) {
        d += "gun_bank\n";
        for (int k = 0; k < 20; k++) {
            d += "  point " + std::to_string(k) + " 0 40 normal 0 0 1\n";
        }
        d += "end\n";
    }
    d += "eye hull at 0 5 30\n";
    return d;
}

struct ModelTree {
    std::string top;
    std::vector<model_subsystem_info> subsystems;

    ModelTree()
    {
        top = bench_model_tree_make(MODEL_NAME, large_description());
        Cmdline_nohtl = 1;
        Cmdline_noibx = 1;
        model_init();
        for (int i = 0; i < 100; i++) {
            model_subsystem_info s;
            memset(&s, 0, sizeof(s));
            snprintf(s.subobj_name, sizeof(s.subobj_name), "part%d", i);
            s.subobj_num = -1;
            s.model_num = -1;
            subsystems.push_back(s);
        }
    }

    ~ModelTree()
    {
        model_unload_all();
    }
};

ModelTree &tree()
{
    static ModelTree t;
    return t;
}

// The mean time (us) of one raw read, the baseline the load reports its
// ratio to.
double Raw_read_us = 0.0;

double mean_us(const benchmark::State &state, std::chrono::steady_clock::time_point start)
{
    const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? us / (double)state.iterations() : 0.0;
}

void BM_RawReadOfTheModelFile(benchmark::State &state)
{
    tree();
    std::vector<char> buffer;
    int64_t bytes = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        cfile *fp = cf_open(MODEL_NAME, "rb", CFILE_NORMAL, CF_TYPE_ANY);
        if (!fp) {
            state.SkipWithError("cannot open the model file");
            return;
        }
        int length = cf_length(fp);
        buffer.resize((size_t)length);
        cf_read(buffer.data(), 1, length, fp);
        cf_close(fp);
        benchmark::DoNotOptimize(buffer.data());
        bytes += length;
    }
    Raw_read_us = mean_us(state, start);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RawReadOfTheModelFile)->Unit(benchmark::kMicrosecond);

void BM_LoadAndReleaseTheModel(benchmark::State &state)
{
    ModelTree &t = tree();
    int64_t loads = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        int n = model_load(MODEL_NAME, (int)t.subsystems.size(), t.subsystems.data(), 1, 0);
        if (n < 0) {
            state.SkipWithError("the model was refused");
            return;
        }
        model_unload(n, 1);
        loads++;
    }
    if (Raw_read_us > 0.0) {
        state.counters["x_raw_read"] = mean_us(state, start) / Raw_read_us;
    }
    cfile *fp = cf_open(MODEL_NAME, "rb", CFILE_NORMAL, CF_TYPE_ANY);
    int length = fp ? cf_length(fp) : 0;
    cf_close(fp);
    state.SetBytesProcessed(loads * length);
}
BENCHMARK(BM_LoadAndReleaseTheModel)->Unit(benchmark::kMicrosecond);

}  // namespace
