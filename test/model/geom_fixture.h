// Model tests that look at what the geometry code hands the renderer: the
// recording renderer with slot 63 (make vertex buffer) wrapped to keep a
// copy of every vertex list, model files around hand-made data blocks, and
// the cache folder of the index-buffer files.
#ifndef TEST_MODEL_GEOM_FIXTURE_H
#define TEST_MODEL_GEOM_FIXTURE_H

#include "chunk_fixture.h"
#include "model_fixture.h"
#include "support/recording_renderer.h"

#include <string>
#include <vector>

namespace geomtest {

struct CapturedBuffer {
    int flags;
    std::vector<vertex> verts;
    std::vector<vec3d> norms;
};

inline std::vector<CapturedBuffer> &captured()
{
    static std::vector<CapturedBuffer> list;
    return list;
}

inline int (*&forwarded_make())(mesh_list *, int)
{
    static int (*fn)(mesh_list *, int) = nullptr;
    return fn;
}

inline int capture_make_vertex_buffer(mesh_list *list, int flags)
{
    CapturedBuffer b;
    b.flags = flags;
    for (int i = 0; list && i < list->n_verts; i++) {
        b.verts.push_back(list->vert[i]);
        b.norms.push_back(list->norm[i]);
    }
    captured().push_back(b);
    forwarded_make()(list, flags);
    return (int)captured().size() - 1;
}

// A model file of one submodel "hull" whose data block is given.
inline modeltest::TofBytes model_with_block(const chunktest::Block &block, int version = 2117)
{
    modeltest::TofBytes t = modeltest::tof_start(version);
    t.chunk("HDR2", modeltest::hdr2_body(1));
    modeltest::TofBytes b;
    b.i32(0).f32(1.0f).i32(-1);
    b.vec(0, 0, 0).vec(0, 0, 0).vec(-1, -1, -1).vec(1, 1, 1);
    b.str("hull").str("");
    b.i32(-1).i32(-1).i32(0);
    b.i32(block.size()).raw(block.b);
    t.chunk("OBJ2", b);
    return t;
}

// The CRC of the model files: reflected 0xEDB88320 from 0, no final complement.
inline uint32_t file_crc(const std::vector<uint8_t> &bytes)
{
    uint32_t crc = 0;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; k++) {
            crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0u);
        }
    }
    return crc;
}

inline uint32_t le32(const std::string &s, size_t at)
{
    return (uint32_t)(uint8_t)s[at] | ((uint32_t)(uint8_t)s[at + 1] << 8) | ((uint32_t)(uint8_t)s[at + 2] << 16) |
           ((uint32_t)(uint8_t)s[at + 3] << 24);
}

inline float lef32(const std::string &s, size_t at)
{
    uint32_t v = le32(s, at);
    float f;
    memcpy(&f, &v, 4);
    return f;
}

class GeomTest : public modeltest::ModelTest {
protected:
    void SetUp() override
    {
        modeltest::ModelTest::SetUp();
        recording_renderer::install();
        forwarded_make() = gr_screen.gf_make_vertex_buffer;
        gr_screen.gf_make_vertex_buffer = capture_make_vertex_buffer;
        captured().clear();
    }
    void TearDown() override
    {
        captured().clear();
        modeltest::ModelTest::TearDown();
    }

    // Full path of a file of the cache folder (starts the file layer).
    std::string cache_path(const std::string &name)
    {
        refresh();
        char path[1024];
        EXPECT_EQ(cf_build_path(path, sizeof(path), CF_TYPE_CACHE, name.c_str()), 1);
        return path;
    }
};

}  // namespace geomtest

#endif
