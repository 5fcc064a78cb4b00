// Submodel data blocks for the walker tests: a byte builder written from
// the chunk layouts (independent of the engine and of the generator) for
// hand-made and corrupted blocks, and generator descriptions of the shared
// triangle, quad and sort fixtures.
#ifndef TEST_MODEL_CHUNK_FIXTURE_H
#define TEST_MODEL_CHUNK_FIXTURE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace chunktest {

struct P3 {
    float x, y, z;
};

struct Corner {
    int vertex;
    int normal;
    float u, v;
};

// Little-endian bytes of a data block with patching by offset.
struct Block {
    std::vector<uint8_t> b;

    int size() const { return (int)b.size(); }
    const uint8_t *data() const { return b.data(); }
    Block &u8(uint8_t v)
    {
        b.push_back(v);
        return *this;
    }
    Block &i16(int v)
    {
        b.push_back((uint8_t)((uint32_t)v));
        b.push_back((uint8_t)((uint32_t)v >> 8));
        return *this;
    }
    Block &i32(int32_t v)
    {
        for (int k = 0; k < 4; k++) {
            b.push_back((uint8_t)((uint32_t)v >> (8 * k)));
        }
        return *this;
    }
    Block &f32(float f)
    {
        uint32_t raw;
        memcpy(&raw, &f, 4);
        return i32((int32_t)raw);
    }
    Block &vec(P3 p) { return f32(p.x).f32(p.y).f32(p.z); }
    void put_i32(int at, int32_t v)
    {
        for (int k = 0; k < 4; k++) {
            b[(size_t)at + k] = (uint8_t)((uint32_t)v >> (8 * k));
        }
    }
    void put_i16(int at, int v)
    {
        b[(size_t)at] = (uint8_t)((uint32_t)v);
        b[(size_t)at + 1] = (uint8_t)((uint32_t)v >> 8);
    }

    // Vertex definitions: each vertex with its normals. Returns the chunk's offset.
    int defpoints(const std::vector<P3> &positions, const std::vector<std::vector<P3>> &normals)
    {
        int at = size();
        int n = (int)positions.size();
        int total = 0;
        for (const auto &list : normals) {
            total += (int)list.size();
        }
        int data_offset = (20 + n + 3) & ~3;
        i32(1).i32(data_offset + 12 * (n + total)).i32(n).i32(total).i32(data_offset);
        for (int i = 0; i < n; i++) {
            u8((uint8_t)normals[(size_t)i].size());
        }
        while (size() - at < data_offset) {
            u8(0);
        }
        for (int i = 0; i < n; i++) {
            vec(positions[(size_t)i]);
            for (const P3 &nv : normals[(size_t)i]) {
                vec(nv);
            }
        }
        return at;
    }
    int flatpoly(P3 normal, P3 centre, float radius, const std::vector<Corner> &corners, uint8_t r = 10,
                 uint8_t g = 20, uint8_t bl = 30)
    {
        int at = size();
        int c = (int)corners.size();
        i32(2).i32(44 + 4 * c).vec(normal).vec(centre).f32(radius).i32(c);
        u8(r).u8(g).u8(bl).u8(0);
        for (const Corner &k : corners) {
            i16(k.vertex).i16(k.normal);
        }
        return at;
    }
    int tmappoly(P3 normal, P3 centre, float radius, int texture, const std::vector<Corner> &corners)
    {
        int at = size();
        int c = (int)corners.size();
        i32(3).i32(44 + 12 * c).vec(normal).vec(centre).f32(radius).i32(c).i32(texture);
        for (const Corner &k : corners) {
            i16(k.vertex).i16(k.normal).f32(k.u).f32(k.v);
        }
        return at;
    }
    int bbox(P3 mn, P3 mx)
    {
        int at = size();
        i32(5).i32(32).vec(mn).vec(mx);
        return at;
    }
    int end()
    {
        int at = size();
        i32(0).i32(0);
        return at;
    }
    // A sort chunk header (80 bytes with the box) whose size and list
    // offsets are patched by finish_sort once the lists follow it.
    int sort_header(P3 normal, P3 point, bool with_box = true)
    {
        int at = size();
        i32(4).i32(0).vec(normal).vec(point).i32(0);
        for (int k = 0; k < 5; k++) {
            i32(0);
        }
        if (with_box) {
            vec(P3{-1, -1, -1}).vec(P3{1, 1, 1});
        }
        return at;
    }
    // list: 0 front, 1 back, 2 pre, 3 post, 4 on-plane; list_start: offset
    // of the list from the block start.
    void set_sort_list(int sort_at, int list, int list_start) { put_i32(sort_at + 36 + 4 * list, list_start - sort_at); }
    void finish_sort(int sort_at) { put_i32(sort_at + 4, size() - sort_at); }
};

// The three vertices and normals of the triangle (0,0,0) (1,0,0) (0,1,0)
// facing +z; quad adds (1,1,0).
inline std::vector<P3> square_positions() { return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}; }
inline std::vector<std::vector<P3>> square_normals() { return {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}}; }

// Offsets of the chunks of the hand-made sort block.
struct SortBlock {
    Block block;
    int defs, sort, front_poly, front_end, back_poly, back_end, top_end;
};

// defpoints (4 vertices); sort on z = 0 with a front list (textured
// triangle, texture 1) and a back list (flat triangle); end.
inline SortBlock sort_block()
{
    SortBlock s;
    Block &b = s.block;
    s.defs = b.defpoints(square_positions(), square_normals());
    s.sort = b.sort_header(P3{0, 0, 1}, P3{0, 0, 0});
    s.front_poly = b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 1, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.set_sort_list(s.sort, 0, s.front_poly);
    s.front_end = b.end();
    s.back_poly = b.flatpoly(P3{0, 0, 1}, P3{0.6f, 0.6f, 0}, 1, {{1, 1, 0, 0}, {3, 3, 0, 0}, {2, 2, 0, 0}});
    b.set_sort_list(s.sort, 1, s.back_poly);
    s.back_end = b.end();
    b.finish_sort(s.sort);
    s.top_end = b.end();
    return s;
}

// defpoints (4 vertices), a textured quad (texture 3), end.
inline Block quad_block(int *poly_at = nullptr)
{
    Block b;
    b.defpoints(square_positions(), square_normals());
    int at = b.tmappoly(P3{0, 0, 1}, P3{0.5f, 0.5f, 0}, 0.71f, 3,
                        {{0, 0, 0, 0}, {1, 1, 1, 0}, {3, 3, 1, 1}, {2, 2, 0, 1}});
    if (poly_at) {
        *poly_at = at;
    }
    b.end();
    return b;
}

// Generator descriptions of the shared fixtures: four textures; submodel
// "hull" holds a textured triangle (texture 0, z = 0), a textured quad
// (texture 3, z = 1) and a flat triangle (z = 2). The sorted variant splits
// them with a plane across z.
inline std::string fixture_textures() { return "texture alpha\ntexture beta\ntexture gamma\ntexture delta\n"; }
inline std::string fixture_polygons()
{
    return "  polygon 0 0 0  1 0 0  0 1 0 uv 0 0 1 0 0 1 texture 0\n"
           "  polygon 0 0 1  1 0 1  1 1 1  0 1 1 uv 0 0 1 0 1 1 0 1 texture 3\n"
           "  polygon 0 0 2  1 0 2  0 1 2 color 255 0 0\n";
}
inline std::string plain_fixture() { return fixture_textures() + "submodel hull\n" + fixture_polygons() + "end\n"; }
inline std::string sorted_fixture()
{
    return fixture_textures() + "submodel hull\n" + fixture_polygons() + "  sort z\nend\n";
}

}  // namespace chunktest

#endif
