// The chunk iterator, its typed readers, the block validator (and the model
// reader's refusal of a broken block), and the shared point tables.

#include "model/modelchunk.h"
#include "model/modelinterp.h"
#include "model/modelinterp_internal.h"

#include "chunk_fixture.h"
#include "model_fixture.h"
#include "support/warning_sink.h"

#include <gtest/gtest.h>

using chunktest::Block;
using chunktest::P3;
using modeltest::ModelTest;

namespace {

// Runs one iterator from offset until it stops and returns the ids in the order met. Sort lists
// are not entered, so a polygon inside a sort chunk does not show up here. The end chunk ends the
// walk without adding its id. The stop reason is written only when the caller passes a pointer for
// it.
std::vector<int> walk_ids(const Block &b, int offset, int rules, int *stop = nullptr)
{
    std::vector<int> ids;
    model_chunk_iter it;
    model_chunk_iter_init(&it, b.data(), b.size(), offset, rules);
    while (model_chunk_iter_next(&it)) {
        ids.push_back(it.id);
    }
    if (stop) {
        *stop = it.stop;
    }
    return ids;
}

// Turns the block into lower-case hex, high half of each byte first, so 0x4A becomes "4a". The
// model tests put this text after rawdata, and the damage test prints it so that a failing block
// can be rebuilt.
std::string hex_of(const Block &b)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t v : b.b) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace

TEST(ModelChunk, WalksTheSortBlockAndReadsEveryKind)
{
    // The fixture returns the byte position of its chunks along with the block, so the
    // expectations below follow the layout instead of repeating literal offsets.
    chunktest::SortBlock s = chunktest::sort_block();
    const Block &b = s.block;

    model_chunk_iter it;
    model_chunk_iter_init(&it, b.data(), b.size(), 0, MODEL_CHUNK_STOP_ALL);
    ASSERT_TRUE(model_chunk_iter_next(&it));
    EXPECT_EQ(it.id, MODEL_CHUNK_DEFPOINTS);
    EXPECT_EQ(it.offset, s.defs);
    model_defpoints def;
    model_chunk_defpoints(&it, &def);
    EXPECT_EQ(def.vertex_count, 4);
    EXPECT_EQ(def.normal_total, 4);
    // One slot per vertex and one per normal, matching the two counts just checked. The table call
    // fills them with pointers to the packed vectors, which model_chunk_vec then reads, so the
    // block has to outlive the tables.
    const ubyte *verts[4];
    const ubyte *norms[4];
    model_chunk_defpoints_tables(&def, verts, norms);
    EXPECT_VEC_NEAR(model_chunk_vec(verts[3]), 1, 1, 0);
    EXPECT_VEC_NEAR(model_chunk_vec(norms[2]), 0, 0, 1);

    ASSERT_TRUE(model_chunk_iter_next(&it));
    EXPECT_EQ(it.id, MODEL_CHUNK_SORTNORM);
    EXPECT_EQ(it.offset, s.sort);
    model_sort sort;
    model_chunk_sort(&it, &sort);
    EXPECT_VEC_NEAR(sort.normal, 0, 0, 1);
    // List offsets are stored relative to the start of the sort chunk, not to the start of the
    // block, so the recorded positions have to be reduced by s.sort before comparing.
    EXPECT_EQ(sort.lists[MODEL_SORT_FRONT], s.front_poly - s.sort);
    EXPECT_EQ(sort.lists[MODEL_SORT_BACK], s.back_poly - s.sort);
    // An offset of 0 stands for "no list". It cannot be a real list, because it would point at the
    // sort chunk itself.
    EXPECT_EQ(sort.lists[MODEL_SORT_PRE], 0);
    EXPECT_TRUE(sort.has_box);
    EXPECT_VEC_NEAR(sort.box_max, 1, 1, 1);

    // Lists are walked with a second iterator. The outer one stays on the sort chunk, which both
    // sublist calls need as their base, and carries on from there at the end of the test.
    model_chunk_iter sub;
    model_chunk_iter_sublist(&sub, &it, &sort, MODEL_SORT_FRONT, MODEL_CHUNK_STOP_ALL);
    ASSERT_TRUE(model_chunk_iter_next(&sub));
    EXPECT_EQ(sub.id, MODEL_CHUNK_TMAPPOLY);
    model_poly poly;
    model_chunk_poly(&sub, &poly);
    EXPECT_EQ(poly.textured, 1);
    EXPECT_EQ(poly.texture, 1);
    EXPECT_EQ(poly.corner_count, 3);
    EXPECT_VEC_NEAR(poly.centre, 0.3f, 0.3f, 0);
    // The reader keeps the address of the chunk inside the block, so a polygon can be traced back
    // to its source bytes.
    EXPECT_EQ(poly.chunk, b.data() + s.front_poly);
    model_poly_corner c;
    model_chunk_poly_corner(&poly, 1, &c);
    EXPECT_EQ(c.vertex, 1);
    EXPECT_EQ(c.normal, 1);
    EXPECT_FLOAT_EQ(c.u, 1.0f);
    EXPECT_FLOAT_EQ(c.v, 0.0f);
    EXPECT_FALSE(model_chunk_iter_next(&sub));
    EXPECT_EQ(sub.stop, MODEL_CHUNK_STOP_AT_END);

    model_chunk_iter_sublist(&sub, &it, &sort, MODEL_SORT_BACK, MODEL_CHUNK_STOP_ALL);
    ASSERT_TRUE(model_chunk_iter_next(&sub));
    EXPECT_EQ(sub.id, MODEL_CHUNK_FLATPOLY);
    model_chunk_poly(&sub, &poly);
    EXPECT_EQ(poly.textured, 0);
    // A flat polygon has a colour where a textured one has its texture number. The reader reports
    // -1, so code that looks only at texture cannot take colour bytes for an index.
    EXPECT_EQ(poly.texture, -1);
    EXPECT_EQ(poly.r, 10);
    EXPECT_EQ(poly.b, 30);
    model_chunk_poly_corner(&poly, 1, &c);
    EXPECT_EQ(c.vertex, 3);

    // A list that does not exist is an empty walk.
    model_chunk_iter_sublist(&sub, &it, &sort, MODEL_SORT_ON, MODEL_CHUNK_STOP_ALL);
    EXPECT_FALSE(model_chunk_iter_next(&sub));
    EXPECT_EQ(sub.stop, MODEL_CHUNK_STOP_AT_END);

    // The sort chunk's size covers the lists written inside it. The outer walk therefore steps
    // over both polygons and lands directly on the end of the top list.
    EXPECT_FALSE(model_chunk_iter_next(&it));
    EXPECT_EQ(it.stop, MODEL_CHUNK_STOP_AT_END);
    // Once stopped, the iterator's offset has moved on from the sort chunk to the place where the
    // list ended.
    EXPECT_EQ(it.offset, s.top_end);
}

TEST(ModelChunk, StopRulesEndTheListWhereAsked)
{
    // defs, unknown id 9, bounding box, end.
    Block unknown;
    unknown.defpoints(chunktest::square_positions(), chunktest::square_normals());
    // A frame with no payload: the 8 bytes are just the id and the size, which is the least a walk
    // needs in order to step over it.
    unknown.i32(9).i32(8);
    unknown.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    unknown.end();
    int stop = 0;
    // The chunk that triggers the stop is not handed out, so 9 is missing from the ids and the box
    // behind it is never reached.
    EXPECT_EQ(walk_ids(unknown, 0, MODEL_CHUNK_STOP_UNKNOWN, &stop), (std::vector<int>{1}));
    EXPECT_EQ(stop, MODEL_CHUNK_STOP_AT_UNKNOWN);
    // With no rules set, the unknown chunk is returned like any other and its claimed 8 bytes lead
    // on to the box.
    EXPECT_EQ(walk_ids(unknown, 0, 0, &stop), (std::vector<int>{1, 9, 5}));
    EXPECT_EQ(stop, MODEL_CHUNK_STOP_AT_END);

    // A bounding box whose size is 0.
    Block small;
    small.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    small.i32(5).i32(0);
    small.end();
    // The first box is sound and is returned; the second stops the walk before being returned,
    // which is why 5 appears once and not twice.
    EXPECT_EQ(walk_ids(small, 0, MODEL_CHUNK_STOP_SMALL, &stop), (std::vector<int>{5}));
    EXPECT_EQ(stop, MODEL_CHUNK_STOP_AT_SMALL);
    // Without the rule the iterator still cannot move on: a broken chunk.
    EXPECT_EQ(walk_ids(small, 0, 0, &stop), (std::vector<int>{5}));
    EXPECT_EQ(stop, MODEL_CHUNK_STOP_BROKEN);

    // Each row gives a block, a starting offset, the ids expected before the walk ends and the
    // reason it ends. The boxes used here are 32 bytes: 8 for the frame and 24 for two corner
    // points.
    struct Case {
        const char *what;
        Block block;
        int offset;
        std::vector<int> ids;
        int stop;
    };
    Block past_end;
    past_end.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    // Byte 4 is the size field of the first chunk. Claiming 33 bytes in a block of 32 is the
    // smallest possible overrun.
    past_end.put_i32(4, 33);
    Block no_end;
    no_end.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    Block half_frame;
    half_frame.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    // Leaves 4 bytes after the box: enough for a nonzero id, which promises a size that is not
    // there. Compare the bare end chunk below, where an id of 0 needs no size.
    half_frame.i32(5);
    Block three_bytes;
    three_bytes.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    // Three bytes cannot hold an id. They are zero, yet they must not pass for an end chunk.
    three_bytes.u8(0).u8(0).u8(0);
    Block bare_end;
    bare_end.i32(0);
    const Case cases[] = {
        {"size past the end", past_end, 0, {}, MODEL_CHUNK_STOP_BROKEN},
        {"list running out between chunks", no_end, 0, {5}, MODEL_CHUNK_STOP_AT_END},
        {"id without a size", half_frame, 0, {5}, MODEL_CHUNK_STOP_BROKEN},
        {"three stray bytes", three_bytes, 0, {5}, MODEL_CHUNK_STOP_BROKEN},
        {"end chunk of four bytes", bare_end, 0, {}, MODEL_CHUNK_STOP_AT_END},
        {"negative offset", no_end, -8, {}, MODEL_CHUNK_STOP_BROKEN},
        {"offset past the end", no_end, 40, {}, MODEL_CHUNK_STOP_BROKEN},
        {"offset at the end", no_end, 32, {}, MODEL_CHUNK_STOP_AT_END},
    };
    for (const Case &c : cases) {
        // Offset 32 equals the size of no_end and counts as an ordinary end, while 40 and -8 lie
        // outside the block and count as broken.
        EXPECT_EQ(walk_ids(c.block, c.offset, MODEL_CHUNK_STOP_ALL, &stop), c.ids) << c.what;
        EXPECT_EQ(stop, c.stop) << c.what;
    }

    model_chunk_iter it;
    // A null block of length 0 has to end at once, without a read through the pointer.
    model_chunk_iter_init(&it, nullptr, 0, 0, MODEL_CHUNK_STOP_ALL);
    EXPECT_FALSE(model_chunk_iter_next(&it));
}

TEST(ModelChunk, ReadsValuesAtAnyAlignment)
{
    Block quad = chunktest::quad_block();
    // Shifts of 1, 2 and 3 put the block at each position off a four-byte boundary. Shift 0 is
    // left out because the other tests already read blocks from the start of their buffer.
    for (int shift = 1; shift < 4; shift++) {
        // The filler bytes lie in front of the block and are not part of it. A reader that rounded
        // its address down would pick up 0xEE and return wrong values.
        std::vector<uint8_t> buffer((size_t)shift, 0xEE);
        buffer.insert(buffer.end(), quad.b.begin(), quad.b.end());
        const ubyte *block = buffer.data() + shift;
        ASSERT_EQ(model_chunk_validate(block, quad.size(), 2117, nullptr, 0), 1);
        model_chunk_iter it;
        model_chunk_iter_init(&it, block, quad.size(), 0, MODEL_CHUNK_STOP_ALL);
        ASSERT_TRUE(model_chunk_iter_next(&it));
        model_defpoints def;
        model_chunk_defpoints(&it, &def);
        const ubyte *verts[4];
        // Passing null for the normals asks for the vertex table alone.
        model_chunk_defpoints_tables(&def, verts, nullptr);
        EXPECT_VEC_NEAR(model_chunk_vec(verts[1]), 1, 0, 0);
        ASSERT_TRUE(model_chunk_iter_next(&it));
        model_poly poly;
        model_chunk_poly(&it, &poly);
        EXPECT_EQ(poly.texture, 3);
        EXPECT_FLOAT_EQ(poly.radius, 0.71f);
        model_poly_corner c;
        model_chunk_poly_corner(&poly, 2, &c);
        // Corner numbers and vertex numbers are separate: corner 2 of this polygon names vertex 3.
        EXPECT_EQ(c.vertex, 3);
        EXPECT_FLOAT_EQ(c.u, 1.0f);
        EXPECT_FLOAT_EQ(c.v, 1.0f);
    }

    // Writing back goes through the same byte order.
    ubyte raw[13] = {};
    vec3d v = {1.5f, -2.0f, 1e-3f};
    // The vector takes bytes 1 to 12 of raw, four per component. The y value therefore lies in
    // bytes 5 to 8, and its high byte is the raw[8] checked next.
    model_chunk_write_vec(raw + 1, &v);
    EXPECT_EQ(raw[8], 0xC0);  // -2.0f = 0xC0000000, high byte last
    EXPECT_VEC_NEAR(model_chunk_vec(raw + 1), 1.5f, -2.0f, 1e-3f);
}

TEST(ModelChunk, VertexTablesFollowPerVertexNormalCounts)
{
    Block b;
    // The three vertices carry two, no and one normal. The distance from one vertex to the next
    // thus varies, and a reader with a fixed stride would misplace the second or third vertex.
    b.defpoints({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{{1, 0, 0}, {0, 1, 0}}, {}, {{0, 0, 1}}});
    b.end();
    ASSERT_EQ(model_chunk_validate(b.data(), b.size(), 2117, nullptr, 0), 1);
    model_chunk_iter it;
    model_chunk_iter_init(&it, b.data(), b.size(), 0, MODEL_CHUNK_STOP_ALL);
    ASSERT_TRUE(model_chunk_iter_next(&it));
    model_defpoints def;
    model_chunk_defpoints(&it, &def);
    EXPECT_EQ(def.vertex_count, 3);
    EXPECT_EQ(def.normal_total, 3);
    const ubyte *verts[3];
    const ubyte *norms[3];
    // Normals are numbered straight through the chunk, not per vertex. Normals 0 and 1 belong to
    // vertex 0, vertex 1 adds none, and normal 2 belongs to vertex 2, so a polygon corner needs
    // separate vertex and normal indices.
    model_chunk_defpoints_tables(&def, verts, norms);
    EXPECT_VEC_NEAR(model_chunk_vec(verts[0]), 1, 2, 3);
    EXPECT_VEC_NEAR(model_chunk_vec(verts[1]), 4, 5, 6);
    EXPECT_VEC_NEAR(model_chunk_vec(verts[2]), 7, 8, 9);
    EXPECT_VEC_NEAR(model_chunk_vec(norms[0]), 1, 0, 0);
    EXPECT_VEC_NEAR(model_chunk_vec(norms[1]), 0, 1, 0);
    EXPECT_VEC_NEAR(model_chunk_vec(norms[2]), 0, 0, 1);
}

TEST(ModelChunkValidate, AcceptsWellFormedBlocks)
{
    chunktest::SortBlock s = chunktest::sort_block();
    char why[200];
    EXPECT_EQ(model_chunk_validate(s.block.data(), s.block.size(), 2117, why, sizeof(why)), 1) << why;
    // Success leaves an empty message, so text from an earlier refusal cannot be mistaken for a
    // current one.
    EXPECT_STREQ(why, "");
    Block quad = chunktest::quad_block();
    EXPECT_EQ(model_chunk_validate(quad.data(), quad.size(), 2117, why, sizeof(why)), 1) << why;
    // A submodel without data is valid: null with length 0 is accepted.
    EXPECT_EQ(model_chunk_validate(nullptr, 0, 2117, why, sizeof(why)), 1);

    // A sort chunk without the box is enough for files before version 2000.
    Block old;
    old.defpoints(chunktest::square_positions(), chunktest::square_normals());
    // The last argument leaves the box out. finish_sort comes only after the list has been
    // written, because the chunk's size has to take in everything nested inside it.
    int sort = old.sort_header(P3{0, 0, 1}, P3{0, 0, 0}, false);
    int front = old.flatpoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    old.set_sort_list(sort, 0, front);
    old.end();
    old.finish_sort(sort);
    old.end();
    EXPECT_EQ(model_chunk_validate(old.data(), old.size(), 1999, why, sizeof(why)), 1) << why;
    // From version 2000 on the box is part of the chunk: a sort chunk of 56
    // bytes is too short there.
    Block bare;
    bare.defpoints(chunktest::square_positions(), chunktest::square_normals());
    int bare_sort = bare.sort_header(P3{0, 0, 1}, P3{0, 0, 0}, false);
    // Finished straight after the header with no lists inside, so the size is the bare 56 bytes.
    // The box would add two points of 12 bytes each, which gives the 80 named in the message
    // below.
    bare.finish_sort(bare_sort);
    bare.end();
    EXPECT_EQ(model_chunk_validate(bare.data(), bare.size(), 1999, why, sizeof(why)), 1) << why;
    EXPECT_EQ(model_chunk_validate(bare.data(), bare.size(), 2000, why, sizeof(why)), 0);
    EXPECT_NE(std::string(why).find("needs at least 80"), std::string::npos) << why;

    // An empty list may point at another list's end chunk.
    chunktest::SortBlock shared = chunktest::sort_block();
    // Only an end chunk may be shared like this. Two lists that share a polygon are refused as
    // "reached twice" in the corruption table further down.
    shared.block.set_sort_list(shared.sort, MODEL_SORT_PRE, shared.back_end);
    EXPECT_EQ(model_chunk_validate(shared.block.data(), shared.block.size(), 2117, why, sizeof(why)), 1) << why;

    // A chunk of an unknown kind is checked as a frame and walked past: a
    // walk that skips it must find sound chunks behind it.
    Block tail = chunktest::quad_block();
    // Drops the 8-byte end chunk that closes the fixture, so that more chunks can be added to the
    // same list.
    tail.b.resize(tail.b.size() - 8);
    // Id 77, a size of 12 and 4 bytes of payload, so the claimed size matches what is written.
    tail.i32(77).i32(12).i32(12345);
    tail.bbox(P3{0, 0, 0}, P3{1, 1, 1});
    tail.end();
    EXPECT_EQ(model_chunk_validate(tail.data(), tail.size(), 2117, why, sizeof(why)), 1) << why;
    Block bad_behind = tail;
    // Counted from the back: 8 bytes of end chunk and 32 of box lead to the start of the box, and
    // 4 more to its size field. A size of 4 is less than the frame itself takes.
    bad_behind.put_i32(bad_behind.size() - 8 - 32 + 4, 4);  // the box behind it: 4 bytes
    EXPECT_EQ(model_chunk_validate(bad_behind.data(), bad_behind.size(), 2117, why, sizeof(why)), 0);
    Block bad_unknown = chunktest::quad_block();
    bad_unknown.b.resize(bad_unknown.b.size() - 8);
    // Being unknown does not excuse a chunk from the frame check: a negative size would send a
    // walk backwards.
    bad_unknown.i32(77).i32(-5);
    EXPECT_EQ(model_chunk_validate(bad_unknown.data(), bad_unknown.size(), 2117, why, sizeof(why)), 0);
}

TEST(ModelChunkValidate, RefusesCorruptedBlocks)
{
    // The damage is a plain function pointer, so the lambdas capture nothing and find their target
    // through the positions kept in SortBlock.
    struct Case {
        const char *what;
        void (*corrupt)(chunktest::SortBlock &s);
        const char *message_part;
    };
    // Positions are relative to a chunk. In all of them +4 is the size. In a polygon +36 is the
    // corner count, +40 the texture, +44 and +46 the first corner's vertex and normal. In a sort
    // chunk the list offsets start at +36, front first and back next. Offsets to lists are
    // relative, so -s.sort - 8 comes out at byte -8 of the block: with the sort chunk at 200, 200
    // - 208 = -8.
    const Case cases[] = {
        {"size past the end", [](chunktest::SortBlock &s) { s.block.put_i32(s.front_poly + 4, 5000); },
         "remain in the block"},
        {"size 0", [](chunktest::SortBlock &s) { s.block.put_i32(s.defs + 4, 0); }, "claims 0 bytes"},
        {"size below the polygon's fixed part", [](chunktest::SortBlock &s) { s.block.put_i32(s.back_poly + 4, 40); },
         "needs at least 44"},
        {"vertex past the count", [](chunktest::SortBlock &s) { s.block.put_i16(s.front_poly + 44, 4); },
         "names vertex 4; 4 are defined"},
        {"negative vertex", [](chunktest::SortBlock &s) { s.block.put_i16(s.back_poly + 44, -1); }, "vertex -1"},
        {"normal past the count", [](chunktest::SortBlock &s) { s.block.put_i16(s.back_poly + 46, 9); },
         "names normal 9"},
        {"two corners", [](chunktest::SortBlock &s) { s.block.put_i32(s.front_poly + 36, 2); }, "2 corners"},
        {"more corners than the chunk holds", [](chunktest::SortBlock &s) { s.block.put_i32(s.front_poly + 36, 4); },
         "cannot hold them"},
        {"negative corner count", [](chunktest::SortBlock &s) { s.block.put_i32(s.back_poly + 36, -3); },
         "-3 corners"},
        {"texture 64", [](chunktest::SortBlock &s) { s.block.put_i32(s.front_poly + 40, 64); }, "texture 64"},
        {"texture -1", [](chunktest::SortBlock &s) { s.block.put_i32(s.front_poly + 40, -1); }, "texture -1"},
        {"sort list past the block",
         [](chunktest::SortBlock &s) { s.block.put_i32(s.sort + 36, 100000); }, "outside the"},
        {"sort list before the block", [](chunktest::SortBlock &s) { s.block.put_i32(s.sort + 44, -s.sort - 8); },
         "outside the"},
        {"sort list looping back to the definitions",
         [](chunktest::SortBlock &s) { s.block.put_i32(s.sort + 48, s.defs - s.sort); }, "reached twice"},
        {"two lists sharing a polygon",
         [](chunktest::SortBlock &s) { s.block.put_i32(s.sort + 40, s.front_poly - s.sort); }, "reached twice"},
        {"more vertices than the chunk holds", [](chunktest::SortBlock &s) { s.block.put_i32(s.defs + 8, 1000); },
         "1000 vertices"},
        {"vertex data outside the chunk", [](chunktest::SortBlock &s) { s.block.put_i32(s.defs + 16, 4000); },
         "puts its data"},
        {"normal counts past the data", [](chunktest::SortBlock &s) { s.block.b[(size_t)s.defs + 20] = 9; },
         "needs"},
        {"sort chunk shorter than its box",
         [](chunktest::SortBlock &s) {
             // The sort chunk claims 60 bytes; the rest of its bytes then read as chunks.
             s.block.put_i32(s.sort + 4, 60);
         },
         "sort"},
    };
    for (const Case &c : cases) {
        // A new block for each row keeps the damage from adding up, so a refusal can only come
        // from the one field changed here.
        chunktest::SortBlock s = chunktest::sort_block();
        c.corrupt(s);
        // The starting text matches none of the expected parts, so a refusal that leaves the
        // buffer unwritten fails the search below.
        char why[200] = "unset";
        EXPECT_EQ(model_chunk_validate(s.block.data(), s.block.size(), 2117, why, sizeof(why)), 0) << c.what;
        EXPECT_NE(std::string(why).find(c.message_part), std::string::npos) << c.what << ": " << why;
    }
}

TEST(ModelChunkValidate, IndicesCountAgainstTheDefinitionsInForceInAnyListOrder)
{
    // A polygon before any vertex definitions has nothing to name.
    Block early;
    // Chunks are checked in walk order. The definitions that follow do not help this polygon, and
    // at this point the count is still 0.
    early.flatpoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    early.defpoints(chunktest::square_positions(), chunktest::square_normals());
    early.end();
    char why[200];
    EXPECT_EQ(model_chunk_validate(early.data(), early.size(), 2117, why, sizeof(why)), 0);
    EXPECT_NE(std::string(why).find("0 are defined"), std::string::npos) << why;

    // The back list redefines three vertices; the front list names vertex 3,
    // which exists only when the front list is walked first.
    Block order;
    order.defpoints(chunktest::square_positions(), chunktest::square_normals());
    int sort = order.sort_header(P3{0, 0, 1}, P3{0, 0, 0});
    int front = order.flatpoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, {{3, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    order.set_sort_list(sort, 0, front);
    order.end();
    // Definitions inside a list replace those in force and stay in force after the list ends.
    // Walking back before front leaves vertices 0 to 2, and the front polygon's vertex 3 is gone.
    int back = order.defpoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 0, 1}}, {{0, 0, 1}}, {{0, 0, 1}}});
    order.set_sort_list(sort, 1, back);
    order.end();
    order.finish_sort(sort);
    order.end();
    EXPECT_EQ(model_chunk_validate(order.data(), order.size(), 2117, why, sizeof(why)), 0);
    EXPECT_NE(std::string(why).find("names vertex 3; 3 are defined"), std::string::npos) << why;

    // With vertex 2 instead the block holds in every order, and so does a
    // polygon after the sort naming vertex 2; vertex 3 there does not.
    order.put_i16(front + 44, 2);
    EXPECT_EQ(model_chunk_validate(order.data(), order.size(), 2117, why, sizeof(why)), 1) << why;
    Block after = order;
    after.b.resize(after.b.size() - 8);
    // This polygon comes after both lists, so the back list's three vertices are the ones in force
    // when it is reached.
    int tail = after.flatpoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
    after.end();
    EXPECT_EQ(model_chunk_validate(after.data(), after.size(), 2117, why, sizeof(why)), 1) << why;
    // Changes the first corner's vertex to 3, one past the last index left by the back list.
    after.put_i16(tail + 44, 3);
    EXPECT_EQ(model_chunk_validate(after.data(), after.size(), 2117, why, sizeof(why)), 0);
}

TEST(ModelChunkValidate, BoundsTheNestingOfSortLists)
{
    // Each sort chunk's front list holds the next sort chunk.
    auto nested = [](int depth) {
        Block b;
        b.defpoints(chunktest::square_positions(), chunktest::square_normals());
        std::vector<int> sorts;
        for (int i = 0; i < depth; i++) {
            int at = b.sort_header(P3{0, 0, 1}, P3{0, 0, 0});
            // The outermost sort chunk has no parent to link from. Later ones start where their
            // parent's front list begins, directly behind the parent's header.
            if (!sorts.empty()) {
                b.set_sort_list(sorts.back(), 0, at);
            }
            sorts.push_back(at);
        }
        int poly = b.flatpoly(P3{0, 0, 1}, P3{0, 0, 0}, 1, {{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 0, 0}});
        // The innermost list needs content of its own, so the polygon goes there. This takes
        // sorts.back(), so depth must be at least 1.
        b.set_sort_list(sorts.back(), 0, poly);
        b.end();
        // Closing runs from the inside out, because a sort chunk's size is known only when all it
        // contains is written. For depth 2: the polygon's end chunk, finish the inner sort, end
        // the outer's front list, finish the outer sort, end the top list.
        for (int i = depth - 1; i >= 0; i--) {
            b.finish_sort(sorts[(size_t)i]);
            b.end();
        }
        return b;
    };
    Block deep_ok = nested(MODEL_CHUNK_MAX_DEPTH);
    char why[200];
    EXPECT_EQ(model_chunk_validate(deep_ok.data(), deep_ok.size(), 2117, why, sizeof(why)), 1) << why;
    // One level more than the block just accepted, which pins the limit from both sides.
    Block too_deep = nested(MODEL_CHUNK_MAX_DEPTH + 1);
    EXPECT_EQ(model_chunk_validate(too_deep.data(), too_deep.size(), 2117, why, sizeof(why)), 0);
    EXPECT_NE(std::string(why).find("nest more than"), std::string::npos) << why;
}

TEST_F(ModelTest, GeneratedFixturesPassAndBrokenBlocksRefuseTheModel)
{
    add_tof("plain.tof", chunktest::plain_fixture());
    add_tof("sorted.tof", chunktest::sorted_fixture());
    const loaded_model *pm = model_get_polymodel(load("plain.tof"));
    ASSERT_NE(pm, nullptr);
    const submodel_info *sm = &pm->submodels[0];
    Block copy;
    // The loaded submodel's bytes are copied into a Block so that walk_ids can be used on them.
    copy.b.assign(sm->data, sm->data + sm->data_size);
    EXPECT_EQ(walk_ids(copy, 0, MODEL_CHUNK_STOP_ALL), (std::vector<int>{1, 5, 3, 3, 2}));

    pm = model_get_polymodel(load("sorted.tof"));
    ASSERT_NE(pm, nullptr);
    sm = &pm->submodels[0];
    copy.b.assign(sm->data, sm->data + sm->data_size);
    // The polygons of this model sit in lists of the sort chunk, id 4, and so are missing from the
    // top-level ids, unlike the two 3s in the plain model.
    EXPECT_EQ(walk_ids(copy, 0, MODEL_CHUNK_STOP_ALL), (std::vector<int>{1, 5, 4}));

    // The same model with a corrupted block is refused by the reader.
    chunktest::SortBlock s = chunktest::sort_block();
    s.block.put_i32(s.front_poly + 40, 64);
    add_tof("broken.tof", chunktest::fixture_textures() + "submodel hull\n  rawdata " + hex_of(s.block) + "\nend\n");
    // The recorder has to exist before the load, since the refusal warns while the file is being
    // read.
    testutil::WarningRecorder warnings;
    EXPECT_EQ(load("broken.tof", 0, nullptr, 0), -1);
    // The refusal names the broken block and the texture it names.
    EXPECT_TRUE(warnings.contains("Model file <broken.tof> refused: ")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("submodel 0 has a broken data block")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("texture 64")) << warnings.joined();

    // The same text around an undamaged block must load. This shows that the refusal above came
    // from the texture number and not from the way the file was put together.
    chunktest::SortBlock good = chunktest::sort_block();
    add_tof("good.tof", chunktest::fixture_textures() + "submodel hull\n  rawdata " + hex_of(good.block) + "\nend\n");
    EXPECT_GE(load("good.tof"), 0);
}

TEST(ModelInterpBuffers, GrowOnDemandKeepingRotatedPoints)
{
    // The buffers are globals shared by the whole program. Freeing them first makes the exact
    // allocation counts below independent of the tests that ran before.
    model_interp_free_buffers();
    model_interp_ensure_buffers(4, 8, 3);
    EXPECT_EQ(Interp_verts_allocated, 4);
    EXPECT_EQ(Interp_norms_allocated, 8);
    EXPECT_EQ(Interp_list_allocated, 3);
    EXPECT_EQ(Interp_num_verts, 4);
    EXPECT_EQ(Interp_num_norms, 8);
    ASSERT_NE(Interp_points, nullptr);
    // Marks go into the last slot of each table, index 3 of 4 and 7 of 8, where a copy that falls
    // one element short would show.
    Interp_points[3].x = 7.0f;
    Interp_splode_points[3].y = 8.0f;
    Interp_splode_verts[3].z = 9.0f;
    Interp_light_applied[7] = 1;
    Interp_lit_colours[7].spec_b = 200;

    // More vertices: the rotated points survive, the normal tables are untouched.
    model_interp_ensure_buffers(10, 4, 3);
    EXPECT_EQ(Interp_verts_allocated, 10);
    EXPECT_EQ(Interp_norms_allocated, 8);
    // The Interp_num_ values follow the latest request, while the allocated counts only grow. Here
    // 4 normals are in use out of a capacity of 8.
    EXPECT_EQ(Interp_num_verts, 10);
    EXPECT_EQ(Interp_num_norms, 4);
    EXPECT_FLOAT_EQ(Interp_points[3].x, 7.0f);
    EXPECT_FLOAT_EQ(Interp_splode_points[3].y, 8.0f);
    EXPECT_FLOAT_EQ(Interp_splode_verts[3].z, 9.0f);
    // Slots added by growth read as zero.
    EXPECT_FLOAT_EQ(Interp_points[9].x, 0.0f);
    EXPECT_EQ(Interp_light_applied[7], 1);

    // More normals: the light cache starts over; smaller requests shrink nothing.
    model_interp_ensure_buffers(2, 20, 30);
    EXPECT_EQ(Interp_verts_allocated, 10);
    EXPECT_EQ(Interp_norms_allocated, 20);
    EXPECT_EQ(Interp_list_allocated, 30);
    EXPECT_EQ(Interp_num_verts, 2);
    EXPECT_EQ(Interp_num_norms, 20);
    // The whole table is checked, not just the new part: the mark set at index 7 must be gone too.
    for (int j = 0; j < 20; j++) {
        EXPECT_EQ(Interp_light_applied[j], 0);
        EXPECT_EQ(Interp_lit_colours[j].spec_b, 0);
    }
    // Writes the last list slot, 29 of 30, with the address of the last point, 9 of 10, so the
    // full capacity is put to use.
    Interp_list[29] = &Interp_points[9];

    // Freeing also resets the counts, so a later request allocates again instead of trusting a
    // capacity that no longer exists.
    model_interp_free_buffers();
    EXPECT_EQ(Interp_points, nullptr);
    EXPECT_EQ(Interp_verts_allocated, 0);
    EXPECT_EQ(Interp_num_verts, 0);
}

namespace {

// A walk in the vertex buffer builder's list order that checks what an
// accepted block promises: chunks whole inside the block, corners naming
// defined vertices and normals. Returns the chunks visited.
int checked_walk(const Block &b, int offset, int rules, int *vertices, int *normals, int depth)
{
    int visited = 0;
    model_chunk_iter it;
    model_chunk_iter_init(&it, b.data(), b.size(), offset, rules);
    while (model_chunk_iter_next(&it)) {
        visited++;
        EXPECT_GE(it.offset, 0);
        EXPECT_LE(it.offset + it.size, b.size());
        switch (it.id) {
        // The counts go out through the caller's pointers, so definitions met in a nested list
        // also hold for the lists and chunks walked after it, just as the validator assumes.
        case MODEL_CHUNK_DEFPOINTS: {
            model_defpoints def;
            model_chunk_defpoints(&it, &def);
            *vertices = def.vertex_count;
            *normals = def.normal_total;
            break;
        }
        case MODEL_CHUNK_FLATPOLY:
        case MODEL_CHUNK_TMAPPOLY: {
            model_poly poly;
            model_chunk_poly(&it, &poly);
            EXPECT_GE(poly.corner_count, 3);
            // Compares the end of the last corner with the end of the chunk. The corner size comes
            // from the polygon, so one check serves flat and textured kinds.
            EXPECT_LE(poly.corners + poly.corner_count * poly.corner_size, it.chunk + it.size);
            if (poly.textured) {
                EXPECT_TRUE(poly.texture >= 0 && poly.texture <= MODEL_CHUNK_MAX_TEXTURE);
            }
            for (int k = 0; k < poly.corner_count; k++) {
                model_poly_corner c;
                model_chunk_poly_corner(&poly, k, &c);
                EXPECT_TRUE(c.vertex >= 0 && c.vertex < *vertices);
                EXPECT_TRUE(c.normal >= 0 && c.normal < *normals);
            }
            break;
        }
        case MODEL_CHUNK_SORTNORM: {
            model_sort sort;
            model_chunk_sort(&it, &sort);
            EXPECT_LE(depth, MODEL_CHUNK_MAX_DEPTH);
            // The order matters because of the shared counts: definitions in the back list are
            // already in force when the front list is walked.
            for (int l : {MODEL_SORT_PRE, MODEL_SORT_BACK, MODEL_SORT_ON, MODEL_SORT_FRONT, MODEL_SORT_POST}) {
                // The walk starts at the sort chunk plus the list offset. With an offset of 0 it
                // would start on the sort chunk itself and recurse without end.
                if (sort.lists[l] != 0) {
                    visited += checked_walk(b, it.offset + sort.lists[l], rules, vertices, normals, depth + 1);
                }
            }
            break;
        }
        default:
            break;
        }
    }
    // The other stop reasons are fine here, as the rules passed in may end a list early.
    EXPECT_NE(it.stop, MODEL_CHUNK_STOP_BROKEN);
    return visited;
}

}  // namespace

TEST(ModelChunkValidate, DamagedBlocksAreRefusedOrKeepEveryPromise)
{
    // Random damage to the hand-made blocks: whatever the check accepts must
    // walk cleanly under every stop rule, in bounded time.
    srand(20261216);
    const Block originals[] = {chunktest::sort_block().block, chunktest::quad_block()};
    int accepted = 0, refused = 0;
    for (int round = 0; round < 4000; round++) {
        Block b = originals[round % 2];
        // One to three hits per block: enough to combine faults, few enough that many blocks still
        // get past the check.
        const int hits = 1 + rand() % 3;
        for (int h = 0; h < hits; h++) {
            const size_t at = (size_t)(rand() % b.size());
            switch (rand() % 3) {
            case 0:
                b.b[at] = (uint8_t)rand();
                break;
            case 1:  // a small int where an int may lie
                // Rounds down to a multiple of four and writes a value from -50 to 149, a range
                // that sizes, counts and offsets of these small blocks fall into. If four bytes do
                // not fit there, position 0 is used: in a block of 50 bytes, 49 rounds to 48,
                // which is not below 47, so 0 is taken.
                b.put_i32((int)(at & ~(size_t)3) < b.size() - 3 ? (int)(at & ~(size_t)3) : 0, rand() % 200 - 50);
                break;
            default:
                b.b[at] ^= (uint8_t)(1u << (rand() % 8));
                break;
            }
        }
        if (!model_chunk_validate(b.data(), b.size(), 2117, nullptr, 0)) {
            refused++;
            continue;
        }
        accepted++;
        for (int rules : {0, MODEL_CHUNK_STOP_UNKNOWN, MODEL_CHUNK_STOP_ALL}) {
            // Every walk starts with no vertices or normals defined, so counts left by the
            // previous rule set cannot hide a bad index.
            int vertices = 0, normals = 0;
            const int visited = checked_walk(b, 0, rules, &vertices, &normals, 0);
            // Each visited chunk has a frame of at least 8 bytes, and an accepted block reaches
            // none twice, so size / 8 caps the visits. A higher count would mean shared or looping
            // lists.
            EXPECT_LE(visited, b.size() / 8);
        }
        // HasFailure stays true once set, so the loop ends at the first bad round, with its number
        // and bytes printed for replay.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "round " << round << ": " << hex_of(b);
            break;
        }
    }
    // Both outcomes were met often enough for the test to mean something.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}
