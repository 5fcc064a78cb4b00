// Vertex buffers of submodels and the index-buffer cache files.

#include "model/modelchunk.h"

#include "geom_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

using chunktest::Block;
using chunktest::Corner;
using chunktest::P3;
using geomtest::GeomTest;

namespace {

vec3d position_of(const geomtest::CapturedBuffer &b, int index)
{
    return b.verts[(size_t)index].world;
}

// The positions of a buffer's index list, in order.
std::vector<vec3d> indexed_positions(const geomtest::CapturedBuffer &b, const buffer_data &bd)
{
    std::vector<vec3d> out;
    // Three indices a triangle, looked up one by one, so shared corners appear again each time.
    // Tests can then compare shapes without knowing how the merge numbered the vertices.
    for (uint k = 0; k < 3 * bd.triangle_count; k++) {
        out.push_back(position_of(b, bd.index_list[k]));
    }
    return out;
}

void expect_positions(const std::vector<vec3d> &got, const std::vector<P3> &want, const char *what)
{
    // A fatal assertion leaves only this helper, not the calling test. It keeps the loop from
    // reading past the shorter list.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_TRUE(modeltest::near3(got[i], want[i].x, want[i].y, want[i].z))
            << what << " corner " << i << ": (" << got[i].x << ", " << got[i].y << ", " << got[i].z << ")";
    }
}

// Two textured triangles on texture 0 sharing the edge 1-2; corner uv as given.
Block two_triangles(float shared_u_in_second)
{
    Block b;
    b.defpoints(chunktest::square_positions(), chunktest::square_normals());
    b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    // A corner is given as position, normal, u and v. Vertex 1 comes first here and vertex 2 last,
    // so they land at places 3 and 5 of the index list, against 1 and 2 for the first triangle.
    // With a shared u of 1 both corners equal their twins; with 0.5 only vertex 2 does.
    b.tmappoly(P3{0, 0, 1}, P3{0.6f, 0.6f, 0}, 1, 0,
               {{1, 1, shared_u_in_second, 0}, {3, 3, 1, 1}, {2, 2, 0, 1}});
    b.end();
    return b;
}

// What tells whether a file was touched between two loads. The time shows a rewrite in place, even
// one with equal bytes, and the inode can show a file that was deleted and made again.
struct FileStamp {
    ino_t inode;
    struct timespec mtime;
    off_t size;
};

FileStamp stamp_of(const std::string &path)
{
    struct stat st;
    FileStamp s = {};
    // When stat fails the stamp stays all zero, so two stamps of an absent file compare equal.
    if (stat(path.c_str(), &st) == 0) {
        s.inode = st.st_ino;
        s.mtime = st.st_mtim;
        s.size = st.st_size;
    }
    return s;
}

bool same_stamp(const FileStamp &a, const FileStamp &b)
{
    // The nanoseconds count too, as a rewrite within the same second would otherwise go unseen.
    return a.inode == b.inode && a.mtime.tv_sec == b.mtime.tv_sec && a.mtime.tv_nsec == b.mtime.tv_nsec &&
           a.size == b.size;
}

}  // namespace

TEST_F(GeomTest, TriangleAndQuadBecomeOneBufferWithAnIndexListPerTexture)
{
    add_tof("plain.tof", chunktest::plain_fixture());
    int n = load("plain.tof");
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];

    ASSERT_EQ(geomtest::captured().size(), 1u);
    const geomtest::CapturedBuffer &b = geomtest::captured()[0];
    EXPECT_EQ(b.flags, 0x25);
    EXPECT_EQ(recording_renderer::count("gf_make_vertex_buffer"), 1);
    // Triangle: 3 vertices; quad: 6 corners of which 4 differ; the flat
    // triangle is not in the buffer.
    EXPECT_EQ(b.verts.size(), 7u);
    // 0 is a valid buffer number; a submodel without a buffer has -1.
    EXPECT_EQ(sm->vertex_buffer, 0);

    ASSERT_EQ(sm->buffer_count, 2);
    EXPECT_EQ(sm->buffers[0].texture, 0);
    EXPECT_EQ(sm->buffers[0].triangle_count, 1u);
    expect_positions(indexed_positions(b, sm->buffers[0]), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, "triangle");
    EXPECT_EQ(sm->buffers[1].texture, 3);
    EXPECT_EQ(sm->buffers[1].triangle_count, 2u);
    // The fan (0, 1, 2), (0, 2, 3) of the quad's corners.
    expect_positions(indexed_positions(b, sm->buffers[1]),
                     {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 1}, {1, 1, 1}, {0, 1, 1}}, "quad");
    // Texture coordinates and normals ride with the vertices.
    const vertex &far_corner = b.verts[sm->buffers[1].index_list[2]];
    // Entry 2 of the list is the third corner of the fan's first triangle, the quad's corner (1,
    // 1, 1). The normals are kept in an array parallel to the vertices, so the same index serves
    // both.
    EXPECT_FLOAT_EQ(far_corner.u, 1.0f);
    EXPECT_FLOAT_EQ(far_corner.v, 1.0f);
    EXPECT_FLOAT_EQ(far_corner.x, 1.0f);
    EXPECT_VEC_NEAR(b.norms[sm->buffers[1].index_list[2]], 0, 0, 1);
}

TEST_F(GeomTest, SortedFixtureGivesTheSameBuffersAsThePlainOne)
{
    add_tof("plain.tof", chunktest::plain_fixture());
    add_tof("sorted.tof", chunktest::sorted_fixture());
    const submodel_info *plain = &model_get_polymodel(load("plain.tof"))->submodels[0];
    const submodel_info *sorted = &model_get_polymodel(load("sorted.tof"))->submodels[0];
    // One buffer a load, in load order: entry 0 is the plain model and entry 1 the sorted one. The
    // references are taken only after both loads have added their entries.
    ASSERT_EQ(geomtest::captured().size(), 2u);
    const geomtest::CapturedBuffer &pb = geomtest::captured()[0];
    const geomtest::CapturedBuffer &sb = geomtest::captured()[1];
    ASSERT_EQ(sorted->buffer_count, plain->buffer_count);
    for (int i = 0; i < plain->buffer_count; i++) {
        EXPECT_EQ(sorted->buffers[i].texture, plain->buffers[i].texture);
        ASSERT_EQ(sorted->buffers[i].triangle_count, plain->buffers[i].triangle_count);
        // Positions are compared through the index lists and not vertex by vertex, so the two
        // buffers may number their vertices differently. The order of the triangles must still
        // agree.
        std::vector<vec3d> a = indexed_positions(pb, plain->buffers[i]);
        std::vector<vec3d> c = indexed_positions(sb, sorted->buffers[i]);
        for (size_t k = 0; k < a.size(); k++) {
            EXPECT_TRUE(vec3d_equal(&a[k], &c[k])) << "texture " << plain->buffers[i].texture << " corner " << k;
        }
    }
}

TEST_F(GeomTest, HandMadeSortBlockWalksItsListsInBuilderOrder)
{
    // Pre-list texture 1, back texture 1, on-plane texture 1, front texture
    // 1, post-list texture 1: one index list in the order pre, back, on,
    // front, post, each triangle marked by its first corner's u.
    Block b;
    b.defpoints(chunktest::square_positions(), chunktest::square_normals());
    int sort = b.sort_header(P3{0, 0, 1}, P3{0, 0, 0});
    // The lists are written to the block in this order, which is not the walk order. A reader that
    // followed the bytes would meet the marks 4, 2, 1, 5, 3; the walk through the sort block must
    // give 1, 2, 3, 4, 5.
    const int order[5] = {MODEL_SORT_FRONT, MODEL_SORT_BACK, MODEL_SORT_PRE, MODEL_SORT_POST, MODEL_SORT_ON};
    const float marks[5] = {4, 2, 1, 5, 3};  // walk position of each list (pre 1 ... post 5)
    for (int k = 0; k < 5; k++) {
        // The differing u also keeps the five first corners from merging into one vertex, which
        // would lose the marks. The other two corners are equal in all five triangles.
        int at = b.tmappoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, 1, {{0, 0, marks[k], 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
        b.set_sort_list(sort, order[k], at);
        // Each list needs its own end. The one after finish_sort closes the block around them.
        b.end();
    }
    b.finish_sort(sort);
    b.end();
    add_bytes("sorted5.tof", geomtest::model_with_block(b));
    int n = load("sorted5.tof");
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    ASSERT_EQ(sm->buffer_count, 1);
    ASSERT_EQ(sm->buffers[0].triangle_count, 5u);
    const geomtest::CapturedBuffer &cb = geomtest::captured()[0];
    for (int t = 0; t < 5; t++) {
        EXPECT_FLOAT_EQ(cb.verts[sm->buffers[0].index_list[3 * t]].u, (float)(t + 1)) << "triangle " << t;
    }
}

TEST_F(GeomTest, FlatOnlySubmodelGetsNoBuffer)
{
    // Cache files have to be on here, as the last check measures one.
    Cmdline_noibx = 0;
    add_tof("flat.tof", "submodel hull\n  polygon 0 0 0  1 0 0  0 1 0 color 1 2 3\nend\n");
    int n = load("flat.tof");
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    EXPECT_EQ(sm->vertex_buffer, -1);
    EXPECT_EQ(sm->buffer_count, 0);
    EXPECT_EQ(recording_renderer::count("gf_make_vertex_buffer"), 0);
    // The cache file holds its header and no record.
    EXPECT_EQ(testutil::read_file(cache_path("flat.ibx")).size(), 8u);
}

TEST_F(GeomTest, OnlyCornersEqualInEverythingMerge)
{
    add_bytes("same.tof", geomtest::model_with_block(two_triangles(1.0f)));
    add_bytes("diff.tof", geomtest::model_with_block(two_triangles(0.5f)));
    int same = load("same.tof");
    ASSERT_GE(same, 0);
    int diff = load("diff.tof");
    ASSERT_GE(diff, 0);
    ASSERT_EQ(geomtest::captured().size(), 2u);
    // Six corners in all. With both shared corners equal, 6 - 2 = 4 vertices remain; with a
    // different u at vertex 1 only vertex 2 merges, which leaves 5.
    EXPECT_EQ(geomtest::captured()[0].verts.size(), 4u);  // corners 1 and 2 shared
    EXPECT_EQ(geomtest::captured()[1].verts.size(), 5u);  // corner 1 differs in u only
    const submodel_info *sm = &model_get_polymodel(same)->submodels[0];
    // Both triangles use texture 0, so they share one list: entries 0 to 2 are the first triangle,
    // 3 to 5 the second.
    ASSERT_EQ(sm->buffer_count, 1);
    const ushort *idx = sm->buffers[0].index_list;
    EXPECT_EQ(idx[1], idx[3]);  // vertex 1 of both triangles
    EXPECT_EQ(idx[2], idx[5]);  // vertex 2
    sm = &model_get_polymodel(diff)->submodels[0];
    EXPECT_NE(sm->buffers[0].index_list[1], sm->buffers[0].index_list[3]);
}

TEST_F(GeomTest, CornerNormalsAreRepairedAndNormalised)
{
    Block b;
    const float nan = std::nanf("");
    // One normal of zero length, one with a NaN component and one of length 5, a case for each
    // repair.
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 0}}, {{nan, 0, 1}}, {{0, 0, 5}}});
    // The plane normal points along -z, opposite to the normal of vertex 2, so the result for
    // vertex 0 shows that it came from the plane.
    b.tmappoly(P3{0, 0, -1}, P3{0.3f, 0.3f, 0}, 1, 2, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    b.end();
    add_bytes("normals.tof", geomtest::model_with_block(b));
    ASSERT_GE(load("normals.tof"), 0);
    ASSERT_EQ(geomtest::captured().size(), 1u);
    const geomtest::CapturedBuffer &cb = geomtest::captured()[0];
    ASSERT_EQ(cb.norms.size(), 3u);
    EXPECT_VEC_NEAR(cb.norms[0], 0, 0, -1);  // zero: the plane normal
    // The whole normal is replaced by the x axis; its valid z of 1 is not kept.
    EXPECT_VEC_NEAR(cb.norms[1], 1, 0, 0);   // NaN component
    EXPECT_VEC_NEAR(cb.norms[2], 0, 0, 1);   // normalised
}

TEST_F(GeomTest, TooManyCornersForSixteenBitIndicesIsFatal)
{
    // 21846 triangles on three vertices: 65538 corners.
    Block b;
    b.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    // All the triangles are alike and would merge to three vertices, yet the load must fail: the
    // limit applies to the corners before merging, 3 * 21846 = 65538.
    for (int i = 0; i < 21846; i++) {
        b.tmappoly(P3{0, 0, 1}, P3{0.3f, 0.3f, 0}, 1, 0, {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 0, 1}});
    }
    b.end();
    add_bytes("huge.tof", geomtest::model_with_block(b));
    // The child calls model_load directly and not the fixture's load, so this is done here first.
    refresh();
    // The fatal error ends the process with status 1, so it has to happen in a child for the test
    // to go on.
    testutil::ChildResult r = testutil::run_in_child([] { model_load("huge.tof"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Unable to generate vertex buffer data because model 'huge.tof' with 65538 verts is over "
                         "the maximum of 65535 verts!"),
              std::string::npos)
        << r.err;

    // One triangle fewer fits.
    b.b.resize(b.b.size() - 8 - (44 + 36));
    // The cut above took off the 8 bytes of the old end and the last polygon, 44 bytes plus 36 for
    // its three corners, so the block needs its end again. 21845 triangles have 65535 corners,
    // exactly the maximum.
    b.end();
    add_bytes("big.tof", geomtest::model_with_block(b));
    int n = load("big.tof");
    ASSERT_GE(n, 0);
    EXPECT_EQ(geomtest::captured().back().verts.size(), 3u);
    EXPECT_EQ(model_get_polymodel(n)->submodels[0].buffers[0].triangle_count, 21845u);
}

TEST_F(GeomTest, CacheFileHoldsTheMergedVerticesAndIndexLists)
{
    Cmdline_noibx = 0;
    add_tof("plain.tof", chunktest::plain_fixture());
    int n = load("plain.tof");
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    const geomtest::CapturedBuffer &b = geomtest::captured()[0];

    std::string ibx = testutil::read_file(cache_path("plain.ibx"));
    // Header, vertex count, seven vertices of 32 bytes and nine 2-byte indices: 8 + 4 + 224 + 18 =
    // 254 bytes.
    ASSERT_EQ(ibx.size(), 8u + 4u + 32u * 7u + 2u * 9u);
    EXPECT_EQ(ibx.substr(0, 4), " IBX");
    // The checksum is taken over the model file, not over the cache file's own contents.
    EXPECT_EQ(geomtest::le32(ibx, 4), geomtest::file_crc(file_bytes("plain.tof")));
    EXPECT_EQ(geomtest::le32(ibx, 8), 7u);
    for (size_t i = 0; i < 7; i++) {
        // A vertex record starts with the position at 0, then u at 12, v at 16 and the normal from
        // 20, so its z is at 28.
        size_t at = 12 + 32 * i;
        EXPECT_FLOAT_EQ(geomtest::lef32(ibx, at), b.verts[i].world.x);
        EXPECT_FLOAT_EQ(geomtest::lef32(ibx, at + 8), b.verts[i].world.z);
        EXPECT_FLOAT_EQ(geomtest::lef32(ibx, at + 12), b.verts[i].u);
        EXPECT_FLOAT_EQ(geomtest::lef32(ibx, at + 16), b.verts[i].v);
        EXPECT_FLOAT_EQ(geomtest::lef32(ibx, at + 28), b.norms[i].z);
    }
    size_t at = 12 + 32 * 7;
    // The index lists follow one another with no count or gap, three entries for the triangle and
    // then six for the quad. The triangle counts must therefore come from the model.
    for (int t = 0; t < sm->buffer_count; t++) {
        for (uint k = 0; k < 3 * sm->buffers[t].triangle_count; k++, at += 2) {
            // Low byte first. The casts matter because char may be signed, and a byte from 0x80 up
            // would then spread its sign into the other half.
            uint16_t v = (uint16_t)((uint8_t)ibx[at] | ((uint8_t)ibx[at + 1] << 8));
            EXPECT_EQ(v, sm->buffers[t].index_list[k]);
        }
    }
}

TEST_F(GeomTest, CacheFileIsReusedWithoutRebuildingOrRewriting)
{
    Cmdline_noibx = 0;
    add_tof("plain.tof", chunktest::plain_fixture());
    int n = load("plain.tof");
    ASSERT_GE(n, 0);
    std::vector<std::vector<ushort>> first_lists;
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    for (int t = 0; t < sm->buffer_count; t++) {
        // Copied, because the lists belong to the model that is unloaded before the comparison.
        first_lists.emplace_back(sm->buffers[t].index_list, sm->buffers[t].index_list + 3 * sm->buffers[t].triangle_count);
    }
    const std::string path = cache_path("plain.ibx");
    std::string bytes = testutil::read_file(path);
    // Mark the cached u of vertex 0 so the next load shows where it read from.
    float marked = 0.625f;
    // Byte 24: 12 bytes of header and count, then 12 of position. The checksum covers only the
    // model file, so the altered cache still counts as valid.
    memcpy(&bytes[12 + 12], &marked, 4);
    testutil::write_file(path, bytes);
    // Taken after the test's own write, so that only a write by the second load can change it.
    FileStamp before = stamp_of(path);
    model_unload(n);

    // Gives a rewrite by the next load a clearly later time.
    usleep(20000);
    n = load("plain.tof");
    ASSERT_GE(n, 0);
    EXPECT_TRUE(same_stamp(before, stamp_of(path)));
    EXPECT_EQ(testutil::read_file(path), bytes);
    // The renderer is handed a buffer on the second load too; only its contents come from the
    // cache.
    ASSERT_EQ(geomtest::captured().size(), 2u);
    const geomtest::CapturedBuffer &second = geomtest::captured()[1];
    const geomtest::CapturedBuffer &first = geomtest::captured()[0];
    ASSERT_EQ(second.verts.size(), first.verts.size());
    EXPECT_FLOAT_EQ(second.verts[0].u, 0.625f);
    // Vertex 0 is left out as its u was marked. The u of the others is compared exactly, since
    // cached floats must come back bit for bit.
    for (size_t i = 1; i < first.verts.size(); i++) {
        EXPECT_TRUE(vec3d_equal(&first.verts[i].world, &second.verts[i].world));
        EXPECT_EQ(first.verts[i].u, second.verts[i].u);
        EXPECT_TRUE(vec3d_equal(&first.norms[i], &second.norms[i]));
    }
    sm = &model_get_polymodel(n)->submodels[0];
    ASSERT_EQ(sm->buffer_count, (int)first_lists.size());
    for (int t = 0; t < sm->buffer_count; t++) {
        EXPECT_EQ(std::vector<ushort>(sm->buffers[t].index_list,
                                      sm->buffers[t].index_list + 3 * sm->buffers[t].triangle_count),
                  first_lists[(size_t)t]);
    }
}

TEST_F(GeomTest, ChangedModelGetsANewCacheFile)
{
    Cmdline_noibx = 0;
    add_tof("ship.tof", chunktest::plain_fixture());
    int n = load("ship.tof");
    ASSERT_GE(n, 0);
    model_unload(n);
    const std::string old_ibx = testutil::read_file(cache_path("ship.ibx"));

    // The quad moves: same layout, another CRC.
    std::string desc = chunktest::plain_fixture();
    // Both texts are 34 characters long and only z goes from 1 to 4. If the fixture no longer held
    // the first text, replace would throw on the position find returned.
    desc.replace(desc.find("polygon 0 0 1  1 0 1  1 1 1  0 1 1"), 34, "polygon 0 0 4  1 0 4  1 1 4  0 1 4");
    add_tof("ship.tof", desc);
    n = load("ship.tof");
    ASSERT_GE(n, 0);
    const std::string new_ibx = testutil::read_file(cache_path("ship.ibx"));
    // Equal counts of vertices and indices give an equal size, so the size cannot tell the two
    // files apart; the checksum does.
    ASSERT_EQ(new_ibx.size(), old_ibx.size());
    EXPECT_NE(new_ibx, old_ibx);
    EXPECT_EQ(geomtest::le32(new_ibx, 4), geomtest::file_crc(file_bytes("ship.tof")));
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    const geomtest::CapturedBuffer &b = geomtest::captured().back();
    EXPECT_FLOAT_EQ(b.verts[sm->buffers[1].index_list[0]].world.z, 4.0f);

    // A file with a wrong signature is written over too.
    model_unload(n);
    std::string bad = new_ibx;
    // Turns " IBX" into " XBX" and leaves the checksum right, so the signature alone must cause
    // the file to be rejected.
    bad[1] = 'X';
    testutil::write_file(cache_path("ship.ibx"), bad);
    ASSERT_GE(load("ship.tof"), 0);
    EXPECT_EQ(testutil::read_file(cache_path("ship.ibx")), new_ibx);
}

// A cache file of a model larger than one read of the file layer, as a
// cache was written before its check took the whole file in one read: its
// checksum is the bitwise CRC of the model file, and the next load takes the
// buffers from it without writing it again.
TEST_F(GeomTest, CacheOfALargeModelCarriesTheBitwiseChecksumAndIsReused)
{
    Cmdline_noibx = 0;
    std::string desc = "texture alpha\nsubmodel hull\n";
    // Each quad has its own z, so no corners merge across quads. The 400 quads have 2400 corners,
    // far below the index limit.
    for (int i = 0; i < 400; i++) {
        std::string z = std::to_string(i);
        desc += "  polygon 0 0 " + z + "  1 0 " + z + "  1 1 " + z + "  0 1 " + z + " uv 0 0 1 0 1 1 0 1 texture 0\n";
    }
    desc += "end\n";
    add_tof("large.tof", desc);
    // Guards the premise of the test: a shorter model file would not need more than one read.
    ASSERT_GT(file_bytes("large.tof").size(), 16384u);
    int n = load("large.tof");
    ASSERT_GE(n, 0);
    const std::string path = cache_path("large.ibx");
    std::string bytes = testutil::read_file(path);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(geomtest::le32(bytes, 4), geomtest::file_crc(file_bytes("large.tof")));

    float marked = 0.375f;
    memcpy(&bytes[12 + 12], &marked, 4);
    testutil::write_file(path, bytes);
    const FileStamp before = stamp_of(path);
    model_unload(n);
    usleep(20000);
    n = load("large.tof");
    ASSERT_GE(n, 0);
    EXPECT_TRUE(same_stamp(before, stamp_of(path)));
    ASSERT_EQ(geomtest::captured().size(), 2u);
    // The model text gives u only as 0 or 1, so 0.375 can have come only from the cache file.
    EXPECT_FLOAT_EQ(geomtest::captured()[1].verts[0].u, 0.375f);
}

TEST_F(GeomTest, CacheRecordsThatDoNotFitAreDeletedAndTheModelStillLoads)
{
    Cmdline_noibx = 0;
    // A submodel of 1000 distinct corners: 250 quads of texture 0.
    std::string desc = "texture alpha\nsubmodel hull\n";
    // Each quad has six corners, four of them distinct, and no two quads share a z. That makes
    // 1500 corners built and 1000 vertices after the merge.
    for (int i = 0; i < 250; i++) {
        std::string z = std::to_string(i);
        desc += "  polygon 0 0 " + z + "  1 0 " + z + "  1 1 " + z + "  0 1 " + z + " uv 0 0 1 0 1 1 0 1 texture 0\n";
    }
    desc += "end\n";
    add_tof("big.tof", desc);
    int n = load("big.tof");
    ASSERT_GE(n, 0);
    ASSERT_EQ(geomtest::captured()[0].verts.size(), 1000u);
    const std::string good = testutil::read_file(cache_path("big.ibx"));
    ASSERT_EQ(good.size(), 8u + 4u + 32000u + 2u * 1500u);
    model_unload(n);

    struct Case {
        const char *what;
        std::string bytes;
    };
    std::string above = good;
    // Merging can only lower the number, so a record can never rightly hold more vertices than the
    // corners built.
    uint32_t count = 1501;  // more vertices than the 1500 corners built
    memcpy(&above[8], &count, 4);
    std::string negative = good;
    // Read as a signed 32-bit number this is -1, which a check of the upper bound alone would let
    // through.
    count = 0xFFFFFFFFu;
    memcpy(&negative[8], &count, 4);
    std::string index_past = good;
    // Valid indices run from 0 to 999, so this is the first one past the end. It is put in the
    // eighth place, after the 12 bytes of header and count and the 32000 of vertices.
    uint16_t big_index = 1000;
    memcpy(&index_past[12 + 32000 + 2 * 7], &big_index, 2);
    // The signature and checksum stay right in all five cases, so the header is accepted and the
    // record itself has to be found wrong.
    const Case cases[] = {
        {"cut after the vertex count", good.substr(0, 12)},
        {"cut inside the index lists", good.substr(0, good.size() - 2)},
        {"vertex count above the corners built", above},
        {"negative vertex count", negative},
        {"index past the vertex count", index_past},
    };
    for (const Case &c : cases) {
        // Makes entry 0 the buffer of this case's first load.
        geomtest::captured().clear();
        testutil::write_file(cache_path("big.ibx"), c.bytes);
        n = load("big.tof");
        ASSERT_GE(n, 0) << c.what;
        // The load that meets the bad record removes the file and builds from the model without
        // writing a new one; that is left to the load after it.
        EXPECT_FALSE(testutil::file_exists(cache_path("big.ibx"))) << c.what;
        ASSERT_EQ(geomtest::captured().size(), 1u) << c.what;
        EXPECT_EQ(geomtest::captured()[0].verts.size(), 1000u) << c.what;
        const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
        ASSERT_EQ(sm->buffer_count, 1) << c.what;
        for (uint k = 0; k < 3 * sm->buffers[0].triangle_count; k++) {
            ASSERT_LT(sm->buffers[0].index_list[k], 1000) << c.what;
        }
        model_unload(n);
        // The next load writes the file anew.
        n = load("big.tof");
        ASSERT_GE(n, 0);
        // Byte for byte the first file, so building the same model again gives the same vertex
        // order and lists.
        EXPECT_EQ(testutil::read_file(cache_path("big.ibx")), good) << c.what;
        model_unload(n);
    }
}

TEST_F(GeomTest, NoibxAndNohtl)
{
    add_tof("plain.tof", chunktest::plain_fixture());
    Cmdline_noibx = 1;
    int n = load("plain.tof");
    ASSERT_GE(n, 0);
    EXPECT_FALSE(testutil::file_exists(cache_path("plain.ibx")));
    EXPECT_EQ(geomtest::captured().size(), 1u);
    model_unload(n);

    // A cache file present is not read either.
    Cmdline_noibx = 0;
    // This load serves only to produce a cache file, which is then marked to show whether the next
    // load reads it.
    n = load("plain.tof");
    model_unload(n);
    std::string bytes = testutil::read_file(cache_path("plain.ibx"));
    float marked = 0.625f;
    memcpy(&bytes[12 + 12], &marked, 4);
    testutil::write_file(cache_path("plain.ibx"), bytes);
    Cmdline_noibx = 1;
    n = load("plain.tof");
    EXPECT_NE(geomtest::captured().back().verts[0].u, 0.625f);
    EXPECT_EQ(testutil::read_file(cache_path("plain.ibx")), bytes);
    model_unload(n);

    Cmdline_noibx = 0;
    // Cache files are allowed again, but without vertex buffers there is nothing to cache, and not
    // even a header is written.
    Cmdline_nohtl = 1;
    geomtest::captured().clear();
    recording_renderer::clear();
    // Removes the file left from above, so that its absence at the end shows this load wrote none.
    std::remove(cache_path("plain.ibx").c_str());
    n = load("plain.tof");
    ASSERT_GE(n, 0);
    const submodel_info *sm = &model_get_polymodel(n)->submodels[0];
    EXPECT_EQ(sm->vertex_buffer, -1);
    EXPECT_EQ(sm->buffer_count, 0);
    EXPECT_EQ(recording_renderer::count("gf_make_vertex_buffer"), 0);
    EXPECT_FALSE(testutil::file_exists(cache_path("plain.ibx")));
}
