// tofgen writes ".tof" model files: checked byte by byte against the
// model file layouts, decoded here independently of the writer.
#include "tools/tool_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

using testutil::TempDir;
using tooltest::Reader;

namespace {

struct Chunk {
    std::string id;
    size_t body = 0;  // offset of the body in the file
    int32_t length = 0;
};

struct ModelFile {
    std::vector<uint8_t> bytes;
    int32_t version = 0;
    std::vector<Chunk> chunks;

    const Chunk *find(const std::string &id, int nth = 0) const
    {
        for (const Chunk &c : chunks) {
            if (c.id == id && nth-- == 0) {
                return &c;
            }
        }
        return nullptr;
    }
    std::vector<uint8_t> body(const Chunk &c) const
    {
        return std::vector<uint8_t>(bytes.begin() + c.body, bytes.begin() + c.body + c.length);
    }
};

// Splits a model file into its chunks; every chunk must end inside the file
// and the last one exactly at its end.
ModelFile load_model(const std::string &path)
{
    ModelFile m;
    m.bytes = tooltest::read_bytes(path);
    Reader r(m.bytes);
    EXPECT_EQ(r.chars(4), "TSPO");
    m.version = r.i32();
    while (r.ok && r.pos < m.bytes.size()) {
        Chunk c;
        c.id = r.chars(4);
        c.length = r.i32();
        c.body = r.pos;
        EXPECT_GE(c.length, 0) << c.id;
        EXPECT_LE(c.body + c.length, m.bytes.size()) << c.id;
        if (c.length < 0 || c.body + c.length > m.bytes.size()) {
            break;
        }
        m.chunks.push_back(c);
        r.pos = c.body + c.length;
    }
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.pos, m.bytes.size());
    return m;
}

std::string write_description(const TempDir &dir, const std::string &text, const std::string &name = "model.tofd")
{
    std::string path = dir.file(name);
    testutil::write_file(path, text);
    return path;
}

ModelFile make_model(const TempDir &dir, const std::string &text)
{
    std::string desc = write_description(dir, text);
    auto r = tooltest::run_tool("tofgen", {desc, "-o", dir.file("out.tof")});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return load_model(dir.file("out.tof"));
}

struct Vec {
    float x, y, z;
};

Vec read_vec(Reader &r)
{
    Vec v;
    v.x = r.f32();
    v.y = r.f32();
    v.z = r.f32();
    return v;
}

Vec sub(Vec a, Vec b) { return Vec{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// One submodel as decoded from its "OBJ2" body.
struct Submodel {
    int32_t number, parent, movement_type, movement_axis, reserved;
    float radius;
    Vec offset, centre, box_min, box_max;
    std::string name, properties;
    std::vector<uint8_t> data;
};

Submodel decode_submodel(const std::vector<uint8_t> &body)
{
    Reader r(body);
    Submodel s;
    s.number = r.i32();
    s.radius = r.f32();
    s.parent = r.i32();
    s.offset = read_vec(r);
    s.centre = read_vec(r);
    s.box_min = read_vec(r);
    s.box_max = read_vec(r);
    s.name = r.str();
    s.properties = r.str();
    s.movement_type = r.i32();
    s.movement_axis = r.i32();
    s.reserved = r.i32();
    int32_t size = r.i32();
    s.data = std::vector<uint8_t>(body.begin() + r.pos, body.begin() + r.pos + size);
    r.pos += size;
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.pos, body.size()) << "OBJ2 of " << s.name << " has bytes after its data block";
    return s;
}

// A polygon seen by the data-block walk, with its corner positions.
struct Polygon {
    int id;  // 2 flat, 3 textured
    Vec normal;
    int texture;
    std::vector<Vec> corners;
    std::vector<int> normal_numbers;
    size_t list_depth;
};

struct BlockWalk {
    std::vector<Vec> vertices;
    int normal_count = 0;
    std::vector<Polygon> polygons;
    std::vector<int> ids;  // chunk ids in walk order
    int sort_chunks = 0;
    bool ok = true;
};

// Walks a chunk list as the readers do (advance by size, stop at id 0),
// descending into the five lists of a sort chunk; checks every size and
// index against the block.
void walk_list(const std::vector<uint8_t> &d, size_t at, size_t end, BlockWalk &w, int depth, int version)
{
    while (at + 8 <= end) {
        int32_t id = tooltest::le_i32(d, at);
        int32_t size = tooltest::le_i32(d, at + 4);
        w.ids.push_back(id);
        if (id == 0) {
            EXPECT_EQ(size, 0);
            return;
        }
        if (size < 8 || at + size > end) {
            ADD_FAILURE() << "chunk " << id << " size " << size << " at " << at << " leaves its block";
            w.ok = false;
            return;
        }
        Reader r(d, at + 8);
        if (id == 1) {
            int32_t n = r.i32();
            int32_t normals = r.i32();
            int32_t data_offset = r.i32();
            int sum = 0;
            std::vector<int> counts;
            for (int i = 0; i < n; i++) {
                counts.push_back((int)r.u8());
                sum += counts.back();
            }
            EXPECT_EQ(sum, normals);
            EXPECT_GE(data_offset, 20 + n);
            EXPECT_EQ(size, data_offset + 12 * (n + sum));
            r.pos = at + data_offset;
            w.vertices.clear();
            for (int i = 0; i < n; i++) {
                w.vertices.push_back(read_vec(r));
                for (int k = 0; k < counts[i]; k++) {
                    Vec nv = read_vec(r);
                    EXPECT_NEAR(dot(nv, nv), 1.0f, 1e-4f) << "normals are unit vectors";
                }
            }
            w.normal_count = normals;
        } else if (id == 2 || id == 3) {
            Polygon p;
            p.id = id;
            p.normal = read_vec(r);
            read_vec(r);  // centre
            r.f32();      // radius
            int32_t c = r.i32();
            EXPECT_GE(c, 3);
            EXPECT_EQ(size, id == 3 ? 44 + 12 * c : 44 + 4 * c);
            if (id == 3) {
                p.texture = r.i32();
            } else {
                p.texture = -1;
                r.pos += 3;
                EXPECT_EQ(r.u8(), 0u) << "padding byte";
            }
            for (int k = 0; k < c; k++) {
                int v = r.i16();
                int n = r.i16();
                if (id == 3) {
                    float u = r.f32(), vv = r.f32();
                    EXPECT_TRUE(std::isfinite(u) && std::isfinite(vv));
                }
                EXPECT_GE(v, 0);
                EXPECT_LT(v, (int)w.vertices.size());
                EXPECT_GE(n, 0);
                EXPECT_LT(n, w.normal_count);
                if (v >= 0 && v < (int)w.vertices.size()) {
                    p.corners.push_back(w.vertices[v]);
                }
                p.normal_numbers.push_back(n);
            }
            p.list_depth = depth;
            w.polygons.push_back(p);
        } else if (id == 4) {
            w.sort_chunks++;
            r.pos = at + 36;
            int32_t offsets[5];
            for (int k = 0; k < 5; k++) {
                offsets[k] = r.i32();
            }
            EXPECT_GE(size, version >= 2000 ? 80 : 56);
            for (int k = 0; k < 5; k++) {
                if (offsets[k] != 0) {
                    EXPECT_GE(offsets[k], version >= 2000 ? 80 : 56);
                    EXPECT_LT(offsets[k], size);
                    walk_list(d, at + offsets[k], at + size, w, depth + 1, version);
                }
            }
        } else if (id == 5) {
            EXPECT_EQ(size, 32);
        } else {
            ADD_FAILURE() << "unknown chunk id " << id;
            w.ok = false;
            return;
        }
        at += size;
    }
    ADD_FAILURE() << "chunk list without an end chunk";
    w.ok = false;
}

BlockWalk walk_block(const std::vector<uint8_t> &data, int version = 2117)
{
    BlockWalk w;
    walk_list(data, 0, data.size(), w, 0, version);
    return w;
}

// Triangles that a fan over each textured polygon gives.
int textured_triangles(const BlockWalk &w)
{
    int t = 0;
    for (const Polygon &p : w.polygons) {
        if (p.id == 3) {
            t += (int)p.corners.size() - 2;
        }
    }
    return t;
}

std::vector<Submodel> all_submodels(const ModelFile &m)
{
    std::vector<Submodel> out;
    for (const Chunk &c : m.chunks) {
        if (c.id == "OBJ2") {
            out.push_back(decode_submodel(m.body(c)));
        }
    }
    return out;
}

}  // namespace

// The smallest useful model: "TSPO", version 2117, a 108-byte header and a
// 96-byte submodel "hull" whose data block is one end chunk; 228 bytes.
TEST(Tofgen, MinimalModelIsWrittenByteForByte)
{
    TempDir dir;
    std::string out = dir.file("minimal.tof");
    auto r = tooltest::run_tool("tofgen", {std::string(TEST_DATA_DIR) + "/tools/minimal.tofd", "-o", out});
    ASSERT_EQ(r.exit_status, 0) << r.err;

    std::vector<uint8_t> expected;
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; k++) {
            expected.push_back((uint8_t)((uint32_t)v >> (8 * k)));
        }
    };
    auto f32 = [&](float f) {
        uint32_t raw;
        memcpy(&raw, &f, 4);
        i32((int32_t)raw);
    };
    auto vec = [&](float x, float y, float z) {
        f32(x);
        f32(y);
        f32(z);
    };
    auto id = [&](const char *s) { expected.insert(expected.end(), s, s + 4); };
    id("TSPO");
    i32(2117);
    id("HDR2");
    i32(108);
    f32(1.0f);  // radius
    i32(0);     // flags
    i32(1);     // submodels
    vec(-1, -1, -1);
    vec(1, 1, 1);
    i32(1);  // detail levels
    i32(0);  // root of detail level 0
    i32(0);  // debris
    f32(1.0f);  // mass
    vec(0, 0, 0);
    vec(1, 0, 0);
    vec(0, 1, 0);
    vec(0, 0, 1);
    i32(0);  // cross sections
    i32(0);  // lights
    id("OBJ2");
    i32(96);
    i32(0);     // submodel number
    f32(1.0f);  // radius
    i32(-1);    // parent
    vec(0, 0, 0);
    vec(0, 0, 0);
    vec(-1, -1, -1);
    vec(1, 1, 1);
    i32(4);
    expected.insert(expected.end(), {'h', 'u', 'l', 'l'});
    i32(0);   // properties
    i32(-1);  // movement type
    i32(-1);  // movement axis
    i32(0);   // reserved
    i32(8);   // data size
    i32(0);   // end chunk id
    i32(0);   // end chunk size
    ASSERT_EQ(expected.size(), 228u);

    EXPECT_EQ(tooltest::read_bytes(out), expected);
}

TEST(Tofgen, OutputNameDefaultsToTheDescriptionWithTofExtension)
{
    TempDir dir;
    std::string desc = write_description(dir, "submodel hull\nend\n", "ship.v2.tofd");
    auto r = tooltest::run_tool("tofgen", {desc});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_TRUE(testutil::file_exists(dir.file("ship.v2.tof")));
}

// Every chunk kind that the model reader knows, in an order it accepts.
TEST(Tofgen, FullModelHasEveryChunkInReaderOrder)
{
    TempDir dir;
    std::string out = dir.file("fighter.tof");
    auto r = tooltest::run_tool("tofgen", {std::string(TEST_DATA_DIR) + "/tools/fighter.tofd", "-o", out});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ModelFile m = load_model(out);
    EXPECT_EQ(m.version, 2117);
    std::vector<std::string> ids;
    for (const Chunk &c : m.chunks) {
        if (ids.empty() || ids.back() != c.id) {
            ids.push_back(c.id);
        }
    }
    std::vector<std::string> expected = {"HDR2", "TXTR", "OBJ2", "SPCL", "GPNT", "MPNT", "TGUN", "TMIS", "DOCK",
                                         "FUEL", "SHLD", "EYE ", "INSG", "PATH", "GLOW", "ACEN", "PINF"};
    EXPECT_EQ(ids, expected);

    // Header: 7 submodels, detail roots hull and hulb, debris01 as debris.
    Reader h(m.body(*m.find("HDR2")));
    h.f32();
    EXPECT_EQ(h.i32(), 1);  // flags
    EXPECT_EQ(h.i32(), 7);
    Vec bmin = read_vec(h), bmax = read_vec(h);
    EXPECT_FLOAT_EQ(bmin.z, -5.0f);
    EXPECT_FLOAT_EQ(bmax.z, 9.0f);  // the pyramid's tip: centre 7 + 4 / 2
    EXPECT_EQ(h.i32(), 2);
    EXPECT_EQ(h.i32(), 0);
    EXPECT_EQ(h.i32(), 5);
    EXPECT_EQ(h.i32(), 1);
    EXPECT_EQ(h.i32(), 6);
    float mass = h.f32();
    EXPECT_GT(mass, 0.0f);
    h.pos += 12 + 36;
    EXPECT_EQ(h.i32(), 2);  // cross sections
    EXPECT_FLOAT_EQ(h.f32(), 0.0f);
    EXPECT_FLOAT_EQ(h.f32(), 3.0f);
    EXPECT_FLOAT_EQ(h.f32(), 5.0f);
    EXPECT_FLOAT_EQ(h.f32(), 2.0f);
    EXPECT_EQ(h.i32(), 1);  // lights
    Vec light = read_vec(h);
    EXPECT_FLOAT_EQ(light.z, -4.0f);
    EXPECT_EQ(h.i32(), 1);
    EXPECT_TRUE(h.ok);
    EXPECT_EQ(h.pos, h.data.size());

    Reader t(m.body(*m.find("TXTR")));
    EXPECT_EQ(t.i32(), 3);
    EXPECT_EQ(t.str(), "hull01");
    EXPECT_EQ(t.str(), "glass-trans");
    EXPECT_EQ(t.str(), "thruster01");
    EXPECT_EQ(t.pos, t.data.size());

    std::vector<Submodel> subs = all_submodels(m);
    ASSERT_EQ(subs.size(), 7u);
    const char *names[] = {"hull", "turret01", "turret01-barrel", "cockpit", "thruster", "hulb", "debris01"};
    const int parents[] = {-1, 0, 1, 0, 0, -1, -1};
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(subs[i].number, i);
        EXPECT_EQ(subs[i].name, names[i]);
        EXPECT_EQ(subs[i].parent, parents[i]) << names[i];
        EXPECT_EQ(subs[i].reserved, 0);
        BlockWalk w = walk_block(subs[i].data);
        EXPECT_TRUE(w.ok) << names[i];
        for (const Polygon &p : w.polygons) {
            if (p.id == 3) {
                EXPECT_GE(p.texture, 0);
                EXPECT_LT(p.texture, 3);
            }
        }
    }
    EXPECT_EQ(subs[1].properties, "$special=subsystem\n$fov=120");
    EXPECT_EQ(subs[1].movement_type, 1);
    EXPECT_EQ(subs[1].movement_axis, 2);  // about y: heading
    EXPECT_EQ(subs[0].movement_type, -1);
    EXPECT_EQ(subs[0].movement_axis, -1);

    // hull: a box (6 quads) and a pyramid (4 triangles and a quad), split
    // by a sort plane at z = 0.
    BlockWalk hull = walk_block(subs[0].data);
    EXPECT_EQ(hull.sort_chunks, 1);
    EXPECT_EQ(hull.polygons.size(), 11u);
    EXPECT_EQ(textured_triangles(hull), 6 * 2 + 4 + 2);
    // The cylinder turret is flat-shaded (colour), the thruster a textured quad.
    BlockWalk turret = walk_block(subs[1].data);
    ASSERT_EQ(turret.polygons.size(), 8u);
    for (const Polygon &p : turret.polygons) {
        EXPECT_EQ(p.id, 2);
    }
    BlockWalk thruster = walk_block(subs[4].data);
    ASSERT_EQ(thruster.polygons.size(), 1u);
    EXPECT_EQ(thruster.polygons[0].texture, 2);
    // hulb has no bounding box chunk: defpoints first, then polygons.
    BlockWalk hulb = walk_block(subs[5].data);
    ASSERT_GE(hulb.ids.size(), 2u);
    EXPECT_EQ(hulb.ids[0], 1);
    EXPECT_EQ(hulb.ids[1], 3);

    Reader sp(m.body(*m.find("SPCL")));
    EXPECT_EQ(sp.i32(), 2);
    EXPECT_EQ(sp.str(), "$engine01");
    EXPECT_EQ(sp.str(), "$special=subsystem");
    Vec p = read_vec(sp);
    EXPECT_FLOAT_EQ(p.z, -5.0f);
    EXPECT_FLOAT_EQ(sp.f32(), 2.0f);
    EXPECT_EQ(sp.str(), "$split01");
    EXPECT_EQ(sp.str(), "");
    EXPECT_FLOAT_EQ(read_vec(sp).z, 1.5f);
    EXPECT_FLOAT_EQ(sp.f32(), 0.0f);
    EXPECT_EQ(sp.pos, sp.data.size());

    Reader g(m.body(*m.find("GPNT")));
    EXPECT_EQ(g.i32(), 1);
    EXPECT_EQ(g.i32(), 2);
    EXPECT_FLOAT_EQ(read_vec(g).x, -2.0f);
    EXPECT_FLOAT_EQ(read_vec(g).z, 1.0f);
    EXPECT_FLOAT_EQ(read_vec(g).x, 2.0f);
    read_vec(g);
    EXPECT_EQ(g.pos, g.data.size());

    Reader mp(m.body(*m.find("MPNT")));
    EXPECT_EQ(mp.i32(), 1);
    EXPECT_EQ(mp.i32(), 1);
    EXPECT_FLOAT_EQ(read_vec(mp).y, -1.0f);
    EXPECT_FLOAT_EQ(read_vec(mp).z, 1.0f);  // default normal (0, 0, 1)
    EXPECT_EQ(mp.pos, mp.data.size());

    Reader tg(m.body(*m.find("TGUN")));
    EXPECT_EQ(tg.i32(), 1);
    EXPECT_EQ(tg.i32(), 1);  // turret01
    EXPECT_EQ(tg.i32(), 2);  // turret01-barrel
    EXPECT_FLOAT_EQ(read_vec(tg).y, 1.0f);
    EXPECT_EQ(tg.i32(), 2);
    EXPECT_FLOAT_EQ(read_vec(tg).x, -0.1f);
    EXPECT_FLOAT_EQ(read_vec(tg).x, 0.1f);
    EXPECT_EQ(tg.pos, tg.data.size());

    Reader tm(m.body(*m.find("TMIS")));
    EXPECT_EQ(tm.i32(), 1);
    EXPECT_EQ(tm.i32(), 1);
    EXPECT_EQ(tm.i32(), -1);  // no barrel
    read_vec(tm);
    EXPECT_EQ(tm.i32(), 1);
    read_vec(tm);
    EXPECT_EQ(tm.pos, tm.data.size());

    Reader dk(m.body(*m.find("DOCK")));
    EXPECT_EQ(dk.i32(), 2);
    EXPECT_EQ(dk.str(), "$name=cargo01");
    EXPECT_EQ(dk.i32(), 1);
    EXPECT_EQ(dk.i32(), 0);  // path $dock01 is path 0
    EXPECT_EQ(dk.i32(), 2);
    EXPECT_FLOAT_EQ(read_vec(dk).y, -1.0f);
    EXPECT_FLOAT_EQ(read_vec(dk).y, -1.0f);
    read_vec(dk);
    read_vec(dk);
    EXPECT_EQ(dk.str(), "");
    EXPECT_EQ(dk.i32(), 0);
    EXPECT_EQ(dk.i32(), 2);
    dk.pos += 4 * 12;
    EXPECT_EQ(dk.pos, dk.data.size());

    Reader fu(m.body(*m.find("FUEL")));
    EXPECT_EQ(fu.i32(), 1);
    EXPECT_EQ(fu.i32(), 2);
    EXPECT_EQ(fu.str(), "$engine01");
    EXPECT_FLOAT_EQ(read_vec(fu).x, -1.0f);
    EXPECT_FLOAT_EQ(read_vec(fu).z, -1.0f);
    EXPECT_FLOAT_EQ(fu.f32(), 0.8f);
    fu.pos += 28;
    EXPECT_EQ(fu.pos, fu.data.size());

    Reader ey(m.body(*m.find("EYE ")));
    EXPECT_EQ(ey.i32(), 1);
    EXPECT_EQ(ey.i32(), 0);
    EXPECT_FLOAT_EQ(read_vec(ey).y, 1.3f);
    EXPECT_FLOAT_EQ(read_vec(ey).z, 1.0f);
    EXPECT_EQ(ey.pos, ey.data.size());

    Reader in(m.body(*m.find("INSG")));
    EXPECT_EQ(in.i32(), 1);
    EXPECT_EQ(in.i32(), 0);  // detail level
    EXPECT_EQ(in.i32(), 1);  // faces
    EXPECT_EQ(in.i32(), 3);  // vertices
    in.pos += 3 * 12;
    EXPECT_FLOAT_EQ(read_vec(in).y, 0.01f);
    const float uv[3][2] = {{0, 0}, {1, 0}, {1, 1}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(in.i32(), k);
        EXPECT_FLOAT_EQ(in.f32(), uv[k][0]);
        EXPECT_FLOAT_EQ(in.f32(), uv[k][1]);
    }
    EXPECT_EQ(in.pos, in.data.size());

    Reader pa(m.body(*m.find("PATH")));
    EXPECT_EQ(pa.i32(), 2);
    EXPECT_EQ(pa.str(), "$dock01");
    EXPECT_EQ(pa.str(), "hull");
    EXPECT_EQ(pa.i32(), 2);
    pa.pos += 2 * (12 + 4 + 4);
    EXPECT_EQ(pa.str(), "$turret01-path");
    EXPECT_EQ(pa.str(), "$turret01");
    EXPECT_EQ(pa.i32(), 1);
    EXPECT_FLOAT_EQ(read_vec(pa).y, 10.0f);
    EXPECT_FLOAT_EQ(pa.f32(), 2.0f);
    EXPECT_EQ(pa.i32(), 1);
    EXPECT_EQ(pa.i32(), 1);  // turret01
    EXPECT_EQ(pa.pos, pa.data.size());

    Reader gl(m.body(*m.find("GLOW")));
    EXPECT_EQ(gl.i32(), 1);
    const int words[] = {100, 500, 500, 0, 0, 1, 1};  // phase, on, off, parent, lod, type, points
    for (int w : words) {
        EXPECT_EQ(gl.i32(), w);
    }
    EXPECT_EQ(gl.str(), "glow01");
    EXPECT_FLOAT_EQ(read_vec(gl).x, 3.0f);
    EXPECT_FLOAT_EQ(read_vec(gl).x, 1.0f);
    EXPECT_FLOAT_EQ(gl.f32(), 0.3f);
    EXPECT_EQ(gl.pos, gl.data.size());

    Reader ac(m.body(*m.find("ACEN")));
    EXPECT_FLOAT_EQ(read_vec(ac).z, 1.0f);
    EXPECT_EQ(ac.pos, ac.data.size());

    std::vector<uint8_t> pinf = m.body(*m.find("PINF"));
    EXPECT_EQ(std::string(pinf.begin(), pinf.end()), "made by tofgen");
}

// The shield mesh: vertices, then faces of (normal, 3 vertices, 3
// neighbours); a closed sphere has a neighbour across every edge, and
// neighbours name each other back.
TEST(Tofgen, ShieldMeshIsClosedWithMutualNeighbours)
{
    TempDir dir;
    ModelFile m = make_model(dir, "submodel hull\nend\nshield sphere 10 segments 6 rings 4\n");
    const Chunk *c = m.find("SHLD");
    ASSERT_NE(c, nullptr);
    Reader r(m.body(*c));
    int nv = r.i32();
    EXPECT_EQ(nv, 2 + 6 * 3);
    std::vector<Vec> verts;
    for (int i = 0; i < nv; i++) {
        verts.push_back(read_vec(r));
        EXPECT_NEAR(std::sqrt(dot(verts.back(), verts.back())), 10.0f, 1e-4f);
    }
    int nf = r.i32();
    EXPECT_EQ(nf, 6 * 2 + 6 * 2 * 2);
    struct Face {
        Vec n;
        int v[3], nb[3];
    };
    std::vector<Face> faces(nf);
    for (Face &f : faces) {
        f.n = read_vec(r);
        for (int &v : f.v) {
            v = r.i32();
        }
        for (int &nb : f.nb) {
            nb = r.i32();
        }
    }
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.pos, r.data.size());
    for (int f = 0; f < nf; f++) {
        const Face &face = faces[f];
        for (int k = 0; k < 3; k++) {
            ASSERT_GE(face.v[k], 0);
            ASSERT_LT(face.v[k], nv);
        }
        Vec a = verts[face.v[0]], b = verts[face.v[1]], cc = verts[face.v[2]];
        Vec perp = cross(sub(b, a), sub(cc, b));
        EXPECT_GT(dot(perp, face.n), 0.0f) << "face " << f << " wound against its normal";
        Vec centroid{(a.x + b.x + cc.x) / 3, (a.y + b.y + cc.y) / 3, (a.z + b.z + cc.z) / 3};
        EXPECT_GT(dot(face.n, centroid), 0.0f) << "face " << f << " faces inwards";
        for (int k = 0; k < 3; k++) {
            int g = face.nb[k];
            ASSERT_GE(g, 0) << "open edge on face " << f;
            ASSERT_LT(g, nf);
            // The neighbour shares the edge (v[k], v[k+1]) and names f back.
            int e0 = face.v[k], e1 = face.v[(k + 1) % 3];
            int shared = 0;
            for (int j = 0; j < 3; j++) {
                shared += (faces[g].v[j] == e0 || faces[g].v[j] == e1);
            }
            EXPECT_EQ(shared, 2);
            EXPECT_TRUE(faces[g].nb[0] == f || faces[g].nb[1] == f || faces[g].nb[2] == f);
        }
    }
}

// Each shape's polygons are wound so that (p1 - p0) x (p2 - p1) follows the
// stored plane normal, and the normal points away from the shape's centre.
TEST(Tofgen, ShapesAreWoundOutwardsWithMatchingNormals)
{
    struct Case {
        const char *shape;
        size_t polygons;
        int triangles;
    };
    const Case cases[] = {
        {"box 2 4 6 at 1 2 3", 6, 12},
        {"pyramid 2 2 4 at 1 2 3", 5, 6},
        {"sphere 3 segments 6 rings 4 at 1 2 3", 24, 6 * 2 + 12 * 2},
        {"cylinder 2 5 segments 5 at 1 2 3", 7, 5 * 2 + 3 * 2},
        // Lofts: closed to points at both ends, and open ends capped by fans.
        {"loft z segments 6 at 1 2 3\n    section -2 0 0\n    section 0 2 3 square 4\n    section 2 0 0", 12, 12},
        {"revolve x segments 5 at 1 2 3\n    ring -1 1\n    ring 1 1", 5 + 10, 5 * 2 + 10},
        {"loft y segments 4 at 1 2 3\n    section -1 2 2\n    section 0.5 3 1 at 0.2 0\n    section 1 0 0", 12, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shape);
        TempDir dir;
        ModelFile m = make_model(dir, std::string("texture t\nsubmodel s\n  ") + c.shape + "\nend\n");
        std::vector<Submodel> subs = all_submodels(m);
        ASSERT_EQ(subs.size(), 1u);
        BlockWalk w = walk_block(subs[0].data);
        ASSERT_TRUE(w.ok);
        ASSERT_EQ(w.polygons.size(), c.polygons);
        EXPECT_EQ(textured_triangles(w), c.triangles);
        for (const Polygon &p : w.polygons) {
            ASSERT_GE(p.corners.size(), 3u);
            Vec perp = cross(sub(p.corners[1], p.corners[0]), sub(p.corners[2], p.corners[1]));
            EXPECT_GT(dot(perp, p.normal), 0.0f);
            Vec centroid{0, 0, 0};
            for (const Vec &v : p.corners) {
                centroid.x += v.x / p.corners.size();
                centroid.y += v.y / p.corners.size();
                centroid.z += v.z / p.corners.size();
            }
            EXPECT_GT(dot(p.normal, sub(centroid, Vec{1, 2, 3})), 0.0f);
        }
    }
}

// Values computed from the geometry: a submodel's box, centre and radius in
// its own frame; the header's box and radius over the detail-0 tree with the
// children's offsets.
TEST(Tofgen, BoxesAndRadiiComeFromTheGeometry)
{
    TempDir dir;
    ModelFile m = make_model(dir,
                             "submodel hull\n  box 2 4 6 at 1 0 0\nend\n"
                             "submodel arm parent hull\n  offset 0 0 10\n  box 2 2 2\nend\n");
    std::vector<Submodel> subs = all_submodels(m);
    ASSERT_EQ(subs.size(), 2u);
    EXPECT_FLOAT_EQ(subs[0].box_min.x, 0.0f);
    EXPECT_FLOAT_EQ(subs[0].box_min.y, -2.0f);
    EXPECT_FLOAT_EQ(subs[0].box_min.z, -3.0f);
    EXPECT_FLOAT_EQ(subs[0].box_max.x, 2.0f);
    EXPECT_FLOAT_EQ(subs[0].centre.x, 1.0f);
    EXPECT_FLOAT_EQ(subs[0].radius, std::sqrt(17.0f));
    EXPECT_FLOAT_EQ(subs[1].offset.z, 10.0f);
    EXPECT_FLOAT_EQ(subs[1].radius, std::sqrt(3.0f));

    Reader h(m.body(*m.find("HDR2")));
    float radius = h.f32();
    h.i32();
    EXPECT_EQ(h.i32(), 2);
    Vec bmin = read_vec(h), bmax = read_vec(h);
    EXPECT_FLOAT_EQ(bmin.z, -3.0f);
    EXPECT_FLOAT_EQ(bmax.z, 11.0f);  // the arm's far face: 10 + 1
    EXPECT_FLOAT_EQ(radius, std::sqrt(1.0f + 1.0f + 121.0f));
    EXPECT_EQ(h.i32(), 1);  // default detail level: the first root
    EXPECT_EQ(h.i32(), 0);
}

// The header and the version-dependent chunk layouts, per version.
TEST(Tofgen, VersionGatesHeaderPathAndThrusterLayouts)
{
    struct Case {
        int version;
        int header_length;  // 48 up to the debris list
        int path_length;
        int fuel_length;
    };
    // Header: 48 before the mass block, + 52 mass block from 1903, + 4 lights
    // from 2007, + 4 cross sections from 2014. Path: name 4+1, parent from
    // 2002 (4+1), point count, one point of 20 bytes. Thruster bank: point
    // count, properties from 2117 (4+1), point 24 bytes + radius from 2005.
    const Case cases[] = {
        {1902, 48, 4 + 4 + 1 + 4 + 20, 4 + 4 + 24},
        {1903, 100, 4 + 4 + 1 + 4 + 20, 4 + 4 + 24},
        {2002, 100, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 24},
        {2005, 100, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 28},
        {2007, 104, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 28},
        {2014, 108, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 28},
        {2116, 108, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 28},
        {2117, 108, 4 + 4 + 1 + 4 + 1 + 4 + 20, 4 + 4 + 4 + 1 + 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        TempDir dir;
        ModelFile m = make_model(dir, "version " + std::to_string(c.version) +
                                          "\nsubmodel hull\n  box 1 1 1\nend\n"
                                          "path p parent h\n  point 0 0 0\nend\n"
                                          "thruster_bank engine e\n  point 0 0 -1\nend\n");
        EXPECT_EQ(m.version, c.version);
        ASSERT_NE(m.find("HDR2"), nullptr);
        EXPECT_EQ(m.find("HDR2")->length, c.header_length);
        ASSERT_NE(m.find("PATH"), nullptr);
        EXPECT_EQ(m.find("PATH")->length, c.path_length);
        ASSERT_NE(m.find("FUEL"), nullptr);
        EXPECT_EQ(m.find("FUEL")->length, c.fuel_length);
        Reader p(m.body(*m.find("PATH")));
        EXPECT_EQ(p.i32(), 1);
        EXPECT_EQ(p.str(), "p");
        if (c.version >= 2002) {
            EXPECT_EQ(p.str(), "h");
        }
        EXPECT_EQ(p.i32(), 1);
    }
}

// Files from 1903 to 2008 hold a volume; the reader turns it into a mass of
// 4.65 x volume^0.6667, so a given mass is written as the matching volume.
TEST(Tofgen, OldVersionsStoreTheVolumeThatGivesTheMass)
{
    TempDir dir;
    ModelFile m = make_model(dir, "version 2008\nmass 18.6\nsubmodel hull\n  box 1 1 1\nend\n");
    Reader h(m.body(*m.find("HDR2")));
    h.pos = 48;
    float volume = h.f32();
    EXPECT_NEAR(4.65 * std::pow((double)volume, 0.6667), 18.6, 1e-3);

    TempDir dir2;
    ModelFile n = make_model(dir2, "version 2009\nmass 18.6\nsubmodel hull\n  box 1 1 1\nend\n");
    EXPECT_FLOAT_EQ(tooltest::le_f32(n.body(*n.find("HDR2")), 48), 18.6f);
}

// Polygon chunks field by field: a textured quad (texture 3, corners with u
// and v) and a flat triangle (colour bytes and a zero pad).
TEST(Tofgen, PolygonChunksHoldTheirFieldsAtTheirOffsets)
{
    TempDir dir;
    ModelFile m = make_model(dir,
                             "texture a\ntexture b\ntexture c\ntexture d\n"
                             "submodel s\n  nobbox\n"
                             "  polygon 0 0 0  0 1 0  1 1 0  1 0 0 texture 3 uv 0 0 0 1 1 1 1 0\n"
                             "  polygon 0 0 1  1 0 1  0 1 1 color 10 20 30\n"
                             "end\n");
    std::vector<Submodel> subs = all_submodels(m);
    ASSERT_EQ(subs.size(), 1u);
    const std::vector<uint8_t> &d = subs[0].data;
    ASSERT_EQ(tooltest::le_i32(d, 0), 1);
    int32_t defsize = tooltest::le_i32(d, 4);
    EXPECT_EQ(tooltest::le_i32(d, 8), 7);    // distinct positions
    EXPECT_EQ(tooltest::le_i32(d, 12), 7);   // one normal each
    size_t q = defsize;                      // the quad
    EXPECT_EQ(tooltest::le_i32(d, q), 3);
    EXPECT_EQ(tooltest::le_i32(d, q + 4), 44 + 12 * 4);
    // Corners (0,0,0) (0,1,0) (1,1,0): (p1 - p0) x (p2 - p1) = (0, 0, -1).
    EXPECT_FLOAT_EQ(tooltest::le_f32(d, q + 8 + 8), -1.0f);
    EXPECT_FLOAT_EQ(tooltest::le_f32(d, q + 20), 0.5f);  // centre x
    EXPECT_FLOAT_EQ(tooltest::le_f32(d, q + 32), std::sqrt(0.5f));  // radius
    EXPECT_EQ(tooltest::le_i32(d, q + 36), 4);
    EXPECT_EQ(tooltest::le_i32(d, q + 40), 3);
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int k = 0; k < 4; k++) {
        size_t c = q + 44 + 12 * k;
        EXPECT_EQ(d[c] | (d[c + 1] << 8), k);      // vertex number
        EXPECT_EQ(d[c + 2] | (d[c + 3] << 8), k);  // normal number
        EXPECT_FLOAT_EQ(tooltest::le_f32(d, c + 4), uv[k][0]);
        EXPECT_FLOAT_EQ(tooltest::le_f32(d, c + 8), uv[k][1]);
    }
    size_t f = q + 44 + 48;  // the flat triangle
    EXPECT_EQ(tooltest::le_i32(d, f), 2);
    EXPECT_EQ(tooltest::le_i32(d, f + 4), 44 + 4 * 3);
    EXPECT_EQ(tooltest::le_i32(d, f + 36), 3);
    EXPECT_EQ(d[f + 40], 10);
    EXPECT_EQ(d[f + 41], 20);
    EXPECT_EQ(d[f + 42], 30);
    EXPECT_EQ(d[f + 43], 0);
    size_t e = f + 44 + 12;
    EXPECT_EQ(tooltest::le_i32(d, e), 0);
    EXPECT_EQ(tooltest::le_i32(d, e + 4), 0);
    EXPECT_EQ(e + 8, d.size());
}

// Smooth shapes share normals per vertex; a vertex used by faces of different
// normals carries each of them once.
TEST(Tofgen, VertexDefinitionsShareVerticesAndKeepDistinctNormals)
{
    TempDir dir;
    ModelFile m = make_model(dir, "submodel s\n  box 2 2 2\nend\n");
    std::vector<Submodel> subs = all_submodels(m);
    const std::vector<uint8_t> &d = subs[0].data;
    EXPECT_EQ(tooltest::le_i32(d, 8), 8);    // a box has 8 corners
    EXPECT_EQ(tooltest::le_i32(d, 12), 24);  // each with its 3 face normals
    for (int v = 0; v < 8; v++) {
        EXPECT_EQ(d[20 + v], 3);
    }
    EXPECT_EQ(tooltest::le_i32(d, 16) % 4, 0) << "vertex data start aligned";
}

// A loft's corners share one normal between side faces that lean less than
// the crease from each other; a cap beyond the crease keeps its own, and
// "flat" keeps every face's own. The shared normals follow the surface.
TEST(Tofgen, LoftsShareCornerNormalsUpToTheirCrease)
{
    struct Case {
        const char *options;
        int normals;  // 16 outline corners and 2 cap centres
    };
    const Case cases[] = {
        {"", 16 * 2 + 2},        // one side normal and the cap's per corner
        {"crease 100", 16 + 2},  // the caps blend in too
        {"flat", 16 * 3 + 2},    // two side faces and the cap per corner
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        ModelFile m = make_model(dir, std::string("texture t\nsubmodel s\n  revolve z segments 8 ") + c.options +
                                          "\n    ring -1 2\n    ring 1 2\nend\n");
        std::vector<Submodel> subs = all_submodels(m);
        ASSERT_EQ(subs.size(), 1u);
        const std::vector<uint8_t> &d = subs[0].data;
        EXPECT_EQ(tooltest::le_i32(d, 8), 18);
        EXPECT_EQ(tooltest::le_i32(d, 12), c.normals);
    }
    // Smooth side normals point straight out from the axis.
    TempDir dir;
    ModelFile m = make_model(dir, "texture t\nsubmodel s\n  revolve z segments 8\n    ring -1 2\n    ring 1 2\nend\n");
    const std::vector<Submodel> smooth = all_submodels(m);
    ASSERT_EQ(smooth.size(), 1u);
    const std::vector<uint8_t> &d = smooth[0].data;
    const int count = tooltest::le_i32(d, 8);
    Reader r(d, (size_t)tooltest::le_i32(d, 16));
    int outward = 0;
    for (int v = 0; v < count; v++) {
        Vec p = read_vec(r);
        for (int k = 0; k < d[20 + v]; k++) {
            Vec n = read_vec(r);
            const float radial = std::sqrt(p.x * p.x + p.y * p.y);
            if (radial > 1 && std::fabs(n.z) < 1e-5f &&
                std::fabs(n.x * p.y - n.y * p.x) < 1e-4f && dot(n, Vec{p.x, p.y, 0}) > 0) {
                outward++;
            }
        }
    }
    EXPECT_EQ(outward, 16);
}

// A sort chunk: plane, five list offsets and (from version 2000) the box of
// its lists; each list is a chunk list of its own ending in an end chunk,
// and the chunk's size covers the lists.
TEST(Tofgen, SortChunkListsLieWithinTheChunk)
{
    for (int version : {1999, 2117}) {
        SCOPED_TRACE(version);
        TempDir dir;
        ModelFile m = make_model(dir, "version " + std::to_string(version) +
                                          "\ntexture t\nsubmodel s\n"
                                          "  box 1 1 1 at 0 0 2\n"       // in front of z = 0
                                          "  box 1 1 1 at 0 0 -2\n"      // behind
                                          "  box 1 1 6\n"                // sides across the plane
                                          "  polygon 0 0 5  1 0 5  0 1 5 in pre\n"
                                          "  polygon 0 0 6  1 0 6  0 1 6 in post\n"
                                          "  sort z 0\nend\n");
        std::vector<Submodel> subs = all_submodels(m);
        const std::vector<uint8_t> &d = subs[0].data;
        BlockWalk w = walk_block(d, version);
        ASSERT_TRUE(w.ok);
        EXPECT_EQ(w.polygons.size(), 20u);
        // Find the sort chunk after the definitions and the bounding box.
        size_t at = tooltest::le_i32(d, 4);
        ASSERT_EQ(tooltest::le_i32(d, at), 5);
        at += 32;
        ASSERT_EQ(tooltest::le_i32(d, at), 4);
        int32_t size = tooltest::le_i32(d, at + 4);
        EXPECT_FLOAT_EQ(tooltest::le_f32(d, at + 8 + 8), 1.0f);  // normal (0, 0, 1)
        EXPECT_FLOAT_EQ(tooltest::le_f32(d, at + 20 + 8), 0.0f);  // point z
        int header = version >= 2000 ? 80 : 56;
        std::map<std::string, int> counts;
        const char *names[] = {"front", "back", "pre", "post", "on"};
        for (int k = 0; k < 5; k++) {
            int32_t off = tooltest::le_i32(d, at + 36 + 4 * k);
            ASSERT_GE(off, header);
            ASSERT_LT(off, size);
            BlockWalk lw;
            lw.vertices = w.vertices;
            lw.normal_count = w.normal_count;
            walk_list(d, at + off, at + size, lw, 0, version);
            counts[names[k]] = 0;
            for (int id : lw.ids) {
                counts[names[k]] += (id == 2 || id == 3);
            }
        }
        // The long box's end caps lie wholly on one side; its four sides cross.
        EXPECT_EQ(counts["front"], 6 + 1);
        EXPECT_EQ(counts["back"], 6 + 1);
        EXPECT_EQ(counts["on"], 4);
        EXPECT_EQ(counts["pre"], 1);
        EXPECT_EQ(counts["post"], 1);
        if (version >= 2000) {
            EXPECT_FLOAT_EQ(tooltest::le_f32(d, at + 56 + 8), -3.0f);  // box minimum z
            EXPECT_FLOAT_EQ(tooltest::le_f32(d, at + 68 + 8), 6.0f);   // box maximum z
        }
        // After the sort chunk the top list ends.
        EXPECT_EQ(tooltest::le_i32(d, at + size), 0);
        EXPECT_EQ(at + size + 8, d.size());
    }
}

// Raw data blocks and extra chunks are written exactly as given, so the
// reader's refusals can be tested with files that are wrong on purpose.
TEST(Tofgen, RawDataAndExtraChunksAreWrittenAsGiven)
{
    TempDir dir;
    ModelFile m = make_model(dir,
                             "submodel hull\n  rawdata \"01000000 ffffff7f\"\n  reserved 3\n  parent 9\nend\n"
                             "chunk ZZZZ hex \"0102\" text \"ab\"\n");
    std::vector<Submodel> subs = all_submodels(m);
    ASSERT_EQ(subs.size(), 1u);
    EXPECT_EQ(subs[0].data, (std::vector<uint8_t>{1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f}));
    EXPECT_EQ(subs[0].reserved, 3);
    EXPECT_EQ(subs[0].parent, 9);
    const Chunk *z = m.find("ZZZZ");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(m.body(*z), (std::vector<uint8_t>{1, 2, 'a', 'b'}));
}

// Faulty descriptions stop the tool with the file and line and leave no
// output behind.
TEST(Tofgen, FaultyDescriptionsFailWithTheirLine)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"submodel hull\n  box 1 1\nend\n", "model.tofd:2:"},
        {"submodel hull\n  box 1 1 1\n", "has no 'end'"},
        {"submodel hull\nend\nfrobnicate 3\n", "model.tofd:3: unknown keyword 'frobnicate'"},
        {"submodel hull parent nothere\nend\n", "no submodel named 'nothere'"},
        {"submodel hull\nend\ndock paths nopath\n  point 0 0 0\n  point 0 0 1\nend\n", "no path named 'nopath'"},
        {"submodel hull\n  polygon 0 0 0 1 1 1 2 2 2\nend\n", "degenerate polygon"},
        {"submodel a parent b\nend\nsubmodel b parent a\nend\n", "its own ancestor"},
        {"submodel hull\n  properties \"open\nend\n", "unterminated"},
        {"submodel hull\nend\nsubmodel hull\nend\n", "defined twice"},
        // Faulty lofts.
        {"submodel s\n  section 0 1 1\nend\n", "model.tofd:2: 'section' outside a loft"},
        {"submodel s\n  loft z\n    section 0 1 1\nend\n", "model.tofd:2: a loft needs at least 2 sections"},
        {"submodel s\n  loft z\n    section 1 1 1\n    section 0 1 1\nend\n", "model.tofd:4: sections must not go back"},
        {"submodel s\n  loft z segments 2\n    section 0 1 1\n    section 1 1 1\nend\n", "model.tofd:2: a loft's outline"},
        {"submodel s\n  loft z\n    section 0 0 0\n    section 1 0 0\nend\n", "model.tofd:2: the loft's sections enclose nothing"},
        {"submodel s\n  loft z\n    section 0 -1 1\n    section 1 1 1\nend\n", "model.tofd:3: section sizes"},
        {"submodel s\n  loft w\n    section 0 1 1\n    section 1 1 1\nend\n", "model.tofd:2: unknown loft option 'w'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        std::string desc = write_description(dir, c.text);
        auto r = tooltest::run_tool("tofgen", {desc, "-o", dir.file("out.tof")});
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(testutil::file_exists(dir.file("out.tof")));
    }
}

// Limits of the engine's reader are not the format's: the file is written,
// with a warning.
TEST(Tofgen, ValuesPastTheReaderLimitsAreWrittenWithAWarning)
{
    TempDir dir;
    std::string text = "submodel hull\nend\ngun_bank\n";
    for (int i = 0; i < 26; i++) {
        text += "  point 0 0 " + std::to_string(i) + "\n";
    }
    text += "end\n";
    std::string desc = write_description(dir, text);
    auto r = tooltest::run_tool("tofgen", {desc, "-o", dir.file("out.tof")});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.err.find("warning"), std::string::npos);
    ModelFile m = load_model(dir.file("out.tof"));
    Reader g(m.body(*m.find("GPNT")));
    EXPECT_EQ(g.i32(), 1);
    EXPECT_EQ(g.i32(), 26);
}
