// Reading model files: the smallest model from its byte layout, every chunk
// kind read back field by field, the version-dependent layouts, the values
// derived from names and properties, subsystem binding, and malformed files
// refused with a message.
#include "model/model_fixture.h"

#include "parse/textutil.h"
#include "support/warning_sink.h"

using modeltest::ModelTest;
using modeltest::TofBytes;
using modeltest::hdr2_body;
using modeltest::obj2_body;
using modeltest::table_subsystem;
using modeltest::tof_start;

namespace {

// Stands in for an engine-wash type: the reader only copies the reference.
int Fake_engine_wash;

// Tests refer to the parts of this model by number, in the order they stand here: hull 0, turret01
// 1, turret01-barrel 2, turret02 3, thruster 4, hulb 5, debris01 6, and paths $dock01 0,
// $turret01-path 1. Inserting a submodel or path in the middle shifts the numbers expected in
// EveryChunkKindIsReadBack. The same text also feeds the load without a subsystem list and the
// damaged copies.
const char EVERY_CHUNK_MODEL[] = R"(
version 2117
flags 1
texture hull01
texture glass-trans
texture thruster01
light 0 2 -4 1
cross_section 0 3
cross_section 5 2
autocentre 0 0 1

submodel hull
  box 6 2 10 texture 0
end
submodel turret01 parent hull
  offset 0 1.5 0
  properties "$special=subsystem"
  properties "$fov=120"
  movement rotate y
  cylinder 1 1 segments 6 color 200 40 40
end
submodel turret01-barrel parent turret01
  offset 0 0.2 0.5
  box 0.3 0.3 2 at 0 0 1 texture 0
end
submodel turret02 parent hull
  offset 0 -1.5 0
  properties "$special=subsystem"
  movement rotate y
  box 1 1 1 color 1 2 3
end
submodel thruster parent hull
  offset 0 0 -5
  polygon -1 -1 0  -1 1 0  1 1 0  1 -1 0 texture 2
end
submodel hulb
  box 6 2 10 texture 0
end
submodel debris01
  polygon 0 0 0  1 0 0  0 1 0 color 90 90 90
end
detail hull hulb
debris debris01

special $engine01 at 0 0 -5 radius 2 properties "$special=subsystem"
special $split01 at 0 0 1.5 radius 0
special $split02 at 0 0 -2.5 radius 0
special $enginelarge01 at 1 1 1 radius 3
special $nothing at 0 0 0 radius 1 properties "$special=other"

gun_bank
  point -2 0 5 normal 0 0 1
  point 2 0 5 normal 0 0 1
end
missile_bank
  point 0 -1 4 normal 0 0 1
end
turret_guns turret01 barrel turret01-barrel normal 0 1 0
  point -0.1 1.7 2
  point 0.1 1.7 2
end
turret_missiles turret02 normal 0 -1 0
  point 0 -1.7 2
end
dock name cargo01 paths $dock01
  point 0 -1 0 normal 0 -1 0
  point 0 -1 2 normal 0 0 1
end
dock
  point 0 1 0 normal 0 1 0
  point 0 1 2 normal 0 0 1
end
thruster_bank engine $engine01
  point -1 0 -5 normal 0 0 -1 radius 0.8
  point 1 0 -5 normal 0 0 -1 radius 0.8
end
thruster_bank
  point 0 0 -5 normal 0 0 -1 radius 0.5
end
glow_bank phase 100 on 500 off 500 parent hull lod 0 type 1 bitmap glow01
  point 3 0 0 normal 1 0 0 radius 0.3
end
glow_bank on 500 off 500 type 2
  point -3 0 0 normal -1 0 0 radius 0.4
end
shield
  vertex 0 0 1
  vertex 1 0 -1
  vertex -1 0 -1
  vertex 0 1 0
  face 0 1 3
  face 1 2 3
  face 2 0 3
  face 0 2 1
end
eye hull at 0 1.3 2.5 normal 0 0 1
insignia lod 0 offset 0 0.01 0
  vertex 1 1 -1
  vertex 2 1 -1
  vertex 2 1 1
  face 0 1 2 uv 0 0 1 0 1 1
end
path $dock01 parent hull
  point 0 -5 0 radius 1
  point 0 -1 0 radius 1
end
path $turret01-path parent $turret01
  point 0 10 0 radius 2 turrets turret01 turret02
end
chunk PINF text "made by tofgen"
chunk ABCD text "unknown chunk"
)";

// A file with one root "hull" and, under it, a submodel made from the given
// name, properties and movement.
TofBytes one_child_model(const std::string &name, const std::string &props, int movement, int axis)
{
    // The header's count of 2 has to match the two OBJ2 chunks, since a number without a chunk is
    // refused. The root takes number 0 and the child number 1, so callers look at submodels[1].
    // The bytes are written directly, with no description text in between, so a name may be empty
    // and properties may hold line breaks.
    TofBytes t = tof_start();
    t.chunk("HDR2", hdr2_body(2));
    t.chunk("OBJ2", obj2_body(0, -1, "hull"));
    t.chunk("OBJ2", obj2_body(1, 0, name, props, movement, axis));
    return t;
}

}  // namespace

TEST_F(ModelTest, SmallestModelFromItsByteLayoutLoads)
{
    TofBytes t = modeltest::minimal_model();
    // The size is asserted before anything is loaded, so a change in the fixture's builders shows
    // up here and not as a puzzling reader failure further down.
    ASSERT_EQ(t.bytes.size(), 228u);
    add_bytes("minimal.tof", t);
    // Our generator writes the same bytes from its smallest description.
    add_tof("generated.tof", "version 2117\nradius 1\nbounds -1 -1 -1 1 1 1\nmass 1\nmass_centre 0 0 0\n"
                             "inertia 1 0 0  0 1 0  0 0 1\nsubmodel hull\n  radius 1\n  bounds -1 -1 -1 1 1 1\nend\n"
                             "detail hull\n");
    EXPECT_EQ(file_bytes("generated.tof"), t.bytes);

    testutil::WarningRecorder warnings;
    int n = load("minimal.tof");
    // load gives the slot number of the model, or -1 when it is refused. The assertion stops the
    // test there, because the number is used next to fetch the model.
    ASSERT_GE(n, 0);
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    const loaded_model *pm = model_get_polymodel(n);
    EXPECT_EQ(pm->id, n);
    EXPECT_EQ(pm->version, 2117);
    EXPECT_STREQ(pm->filename, "minimal.tof");
    EXPECT_EQ(pm->use_count, 1);
    EXPECT_FLOAT_EQ(pm->radius, 1.0f);
    EXPECT_EQ(pm->flags, 0);
    ASSERT_EQ(pm->submodel_count, 1);
    EXPECT_EQ(pm->detail_level_count, 1);
    EXPECT_EQ(pm->detail_level_roots[0], 0);
    EXPECT_EQ(pm->debris_count, 0);
    EXPECT_VEC_NEAR(pm->box_min, -1, -1, -1);
    EXPECT_VEC_NEAR(pm->box_max, 1, 1, 1);
    EXPECT_FLOAT_EQ(pm->mass, 1.0f);
    EXPECT_VEC_NEAR(pm->inertia.rvec, 1, 0, 0);
    EXPECT_VEC_NEAR(pm->inertia.uvec, 0, 1, 0);
    EXPECT_VEC_NEAR(pm->inertia.fvec, 0, 0, 1);
    EXPECT_EQ(pm->cross_section_count, 0);
    EXPECT_EQ(pm->light_point_count, 0);

    const submodel_info &hull = pm->submodels[0];
    EXPECT_STREQ(hull.name, "hull");
    EXPECT_EQ(hull.parent, -1);
    EXPECT_EQ(hull.movement_type, MODEL_MOVE_NONE);
    EXPECT_EQ(hull.movement_axis, MODEL_AXIS_NONE);
    // Eight zero bytes are the whole data block of an empty submodel. The full model is later
    // checked for more than 8 bytes per submodel, which tells real geometry from this empty block.
    ASSERT_EQ(hull.data_size, 8);
    const ubyte zeros[8] = {0};
    EXPECT_EQ(memcmp(hull.data, zeros, 8), 0);
    EXPECT_EQ(hull.gun_rotation, 1);
    EXPECT_EQ(hull.first_child, -1);
    EXPECT_EQ(hull.destroyed_version, -1);
    EXPECT_EQ(hull.detail_count, 0);
    // With no eye point in the file the core radius is half the smallest extent of the hull's box:
    // the box runs from -1 to 1 on each axis, so 2 / 2 = 1.
    EXPECT_FLOAT_EQ(pm->core_radius, 1.0f);
    ASSERT_NE(pm->bay_list, nullptr);
    EXPECT_EQ(pm->bay_list->count, 0);

    // Box corners in their fixed order.
    const float expect[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    // The corners go round the low-z face first and then the high-z face in the same x and y
    // order, so corner i + 4 lies straight across from corner i. The model and its hull have the
    // same box here, so one table serves for both.
    for (int i = 0; i < 8; i++) {
        EXPECT_VEC_NEAR(pm->box_corners[i], expect[i][0], expect[i][1], expect[i][2]) << "corner " << i;
        EXPECT_VEC_NEAR(hull.box_corners[i], expect[i][0], expect[i][1], expect[i][2]) << "corner " << i;
    }
}

TEST_F(ModelTest, EveryChunkKindIsReadBack)
{
    add_tof("every.tof", EVERY_CHUNK_MODEL);
    // The position in this array matters: the thruster bank is later expected to hold index 2, the
    // place of engine01. The six entries take different ways through the binding: two by
    // submodels, two by special points, one turned down for its "$special" value, and one that
    // nothing in the model names.
    model_subsystem_info subs[6] = {table_subsystem("turret01"), table_subsystem("turret02"),
                                    table_subsystem("engine01"), table_subsystem("enginelarge01"),
                                    table_subsystem("nothing"),  table_subsystem("sensor")};
    // Only engine01 gets a wash, so the bank that names this engine can be told from the bank that
    // names none, whose wash must stay null.
    subs[2].engine_wash = (engine_wash_info *)&Fake_engine_wash;
    int n = load("every.tof", 6, subs);
    ASSERT_GE(n, 0);
    const loaded_model *pm = model_get_polymodel(n);

    // Header, textures, autocentre.
    EXPECT_EQ(pm->flags, MODEL_FLAG_TILED | MODEL_FLAG_AUTOCENTRE);
    EXPECT_VEC_NEAR(pm->autocentre, 0, 0, 1);
    ASSERT_EQ(pm->light_point_count, 1);
    EXPECT_VEC_NEAR(pm->light_points[0].position, 0, 2, -4);
    EXPECT_EQ(pm->light_points[0].type, 1);
    // The description's light line has three coordinates and one more number, which lands in the
    // type. The value is not given there and is expected as 0.
    EXPECT_EQ(pm->light_points[0].value, 0u);
    ASSERT_EQ(pm->cross_section_count, 2);
    EXPECT_FLOAT_EQ(pm->cross_sections[0].depth, 0.0f);
    EXPECT_FLOAT_EQ(pm->cross_sections[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(pm->cross_sections[1].depth, 5.0f);
    EXPECT_FLOAT_EQ(pm->cross_sections[1].radius, 2.0f);
    EXPECT_EQ(pm->texture_count, 3);
    // The transparent mark comes from the texture's name: "glass-trans" has it and "hull01" has
    // not. No line in the description sets it.
    EXPECT_EQ(pm->textures[1].transparent, 1);
    EXPECT_EQ(pm->textures[0].transparent, 0);
    // Reading the model does not load its textures, so the handle is still -1 afterwards.
    EXPECT_EQ(pm->textures[2].base.loaded_handle, -1);

    // Submodels and the tree.
    ASSERT_EQ(pm->submodel_count, 7);
    const char *names[7] = {"hull", "turret01", "turret01-barrel", "turret02", "thruster", "hulb", "debris01"};
    const int parents[7] = {-1, 0, 1, 0, 0, -1, -1};
    for (int i = 0; i < 7; i++) {
        EXPECT_STREQ(pm->submodels[i].name, names[i]);
        EXPECT_EQ(pm->submodels[i].parent, parents[i]) << names[i];
        EXPECT_GT(pm->submodels[i].data_size, 8) << names[i];
    }
    // A box of 6 by 2 by 10 with no "at" is centred on the submodel's origin, so the bounds are
    // half of each size either way: 3, 1 and 5.
    EXPECT_VEC_NEAR(pm->submodels[0].box_min, -3, -1, -5);
    EXPECT_VEC_NEAR(pm->submodels[0].box_max, 3, 1, 5);
    EXPECT_VEC_NEAR(pm->submodels[1].offset, 0, 1.5f, 0);
    // The description says only "movement rotate y". The name turret01 turns this into turret
    // movement, while the axis is kept. The barrel has "turret" in its name too, but with no
    // movement in the file it stays at none.
    EXPECT_EQ(pm->submodels[1].movement_type, MODEL_MOVE_TURRET);
    EXPECT_EQ(pm->submodels[1].movement_axis, MODEL_AXIS_Y);
    EXPECT_EQ(pm->submodels[2].movement_type, MODEL_MOVE_NONE);
    EXPECT_EQ(pm->submodels[3].movement_type, MODEL_MOVE_TURRET);
    EXPECT_EQ(pm->submodels[4].is_thruster, 1);
    EXPECT_EQ(pm->submodels[0].is_thruster, 0);
    EXPECT_EQ(pm->detail_level_count, 2);
    EXPECT_EQ(pm->detail_level_roots[0], 0);
    EXPECT_EQ(pm->detail_level_roots[1], 5);
    ASSERT_EQ(pm->debris_count, 1);
    EXPECT_EQ(pm->debris_submodels[0], 6);
    EXPECT_EQ(pm->submodels[6].blown_off_at_start, 1);
    // Only direct children count: 1, 3 and 4. The barrel, number 2, hangs under turret01 and is
    // not among them.
    EXPECT_EQ(pm->submodels[0].child_count, 3);
    // The children form a linked list by number: first_child gives 4, next_sibling leads from 4 to
    // 3 and from 3 to 1, and -1 ends the chain. Code that walks the tree meets the children in the
    // reverse of their file order.
    EXPECT_EQ(pm->submodels[0].first_child, 4);  // last-numbered first
    EXPECT_EQ(pm->submodels[4].next_sibling, 3);
    EXPECT_EQ(pm->submodels[3].next_sibling, 1);
    EXPECT_EQ(pm->submodels[1].next_sibling, -1);
    EXPECT_EQ(pm->submodels[1].first_child, 2);
    // Half the hull's smallest extent (2), raised by the eye 2.82 out.
    EXPECT_NEAR(pm->core_radius, std::sqrt(1.3f * 1.3f + 2.5f * 2.5f) + 0.1f, 1e-4);

    // Subsystems bound by submodels, special points and turret banks.
    EXPECT_EQ(subs[0].subobj_num, 1);
    EXPECT_EQ(subs[0].model_num, n);
    EXPECT_EQ(subs[0].type, SUBSYSTEM_TURRET);
    EXPECT_STREQ(subs[0].name, "turret01");
    // The field of view is kept as the cosine of half the angle: 120 degrees gives cos(60) = 0.5.
    // A wider view therefore has a smaller number.
    EXPECT_NEAR(subs[0].turret_fov, 0.5f, 1e-5);
    EXPECT_VEC_NEAR(subs[0].position, 0, 1.5f, 0);
    EXPECT_VEC_NEAR(subs[0].turret_normal, 0, 1, 0);
    EXPECT_VEC_NEAR(subs[0].turret_matrix.fvec, 0, 1, 0);
    EXPECT_EQ(subs[0].turret_barrel_submodel, 2);
    ASSERT_EQ(subs[0].turret_firing_point_count, 2);
    // The firing points are stored just as the file gives them; the turret's own offset of 1.5 in
    // y is neither added nor taken away.
    EXPECT_VEC_NEAR(subs[0].turret_firing_points[0], -0.1f, 1.7f, 2);
    EXPECT_VEC_NEAR(subs[0].turret_firing_points[1], 0.1f, 1.7f, 2);
    // The path is found through its parent: $turret01-path is path 1 and names $turret01 as
    // parent. turret02 is listed as a turret on a point of that path, but this does not tie the
    // path to it, so its index below is -2.
    EXPECT_EQ(subs[0].path_index, 1);

    EXPECT_EQ(subs[1].subobj_num, 3);
    EXPECT_NEAR(subs[1].turret_fov, 0.0f, 1e-6);  // no "$fov": 180 degrees
    EXPECT_EQ(subs[1].turret_barrel_submodel, -1);
    ASSERT_EQ(subs[1].turret_firing_point_count, 1);
    EXPECT_VEC_NEAR(subs[1].turret_firing_points[0], 0, -1.7f, 2);
    EXPECT_EQ(subs[1].path_index, -2);

    // A special point is not a submodel, so engine01 has no submodel number and keeps -1. It still
    // counts as bound, which shows in model_num, and takes its position and radius from the point.
    EXPECT_EQ(subs[2].subobj_num, -1);
    EXPECT_EQ(subs[2].model_num, n);
    EXPECT_EQ(subs[2].type, SUBSYSTEM_ENGINE);
    EXPECT_VEC_NEAR(subs[2].position, 0, 0, -5);
    EXPECT_FLOAT_EQ(subs[2].radius, 2.0f);
    // The point is called $engine01 in the file. The leading "$" is dropped before the name is
    // compared and stored.
    EXPECT_STREQ(subs[2].subobj_name, "engine01");
    EXPECT_EQ(subs[2].path_index, -2);

    EXPECT_EQ(subs[3].model_num, n);  // $enginelarge without "$special"
    EXPECT_VEC_NEAR(subs[3].position, 1, 1, 1);
    EXPECT_FLOAT_EQ(subs[3].radius, 3.0f);
    EXPECT_EQ(subs[4].model_num, -1);  // "$special" other than subsystem
    EXPECT_EQ(subs[5].model_num, -1);  // nothing in the model
    EXPECT_EQ(subs[5].path_index, -2);

    // The $split points become plane depths: only their z is kept, in file order and unsorted.
    // They do not bind to any subsystem.
    ASSERT_EQ(pm->split_plane_count, 2);
    EXPECT_FLOAT_EQ(pm->split_planes[0], 1.5f);
    EXPECT_FLOAT_EQ(pm->split_planes[1], -2.5f);

    // Banks.
    ASSERT_EQ(pm->gun_bank_count, 1);
    ASSERT_EQ(pm->gun_banks[0].slot_count, 2);
    EXPECT_VEC_NEAR(pm->gun_banks[0].points[0], -2, 0, 5);
    EXPECT_VEC_NEAR(pm->gun_banks[0].points[1], 2, 0, 5);
    EXPECT_VEC_NEAR(pm->gun_banks[0].normals[1], 0, 0, 1);
    ASSERT_EQ(pm->missile_bank_count, 1);
    ASSERT_EQ(pm->missile_banks[0].slot_count, 1);
    EXPECT_VEC_NEAR(pm->missile_banks[0].points[0], 0, -1, 4);

    // Docks.
    ASSERT_EQ(pm->dock_count, 2);
    EXPECT_STREQ(pm->docks[0].name, "cargo01");
    // The dock's type comes from its name: "cargo01" makes it a cargo dock. The dock with no name
    // gets the rearm and generic types below.
    EXPECT_EQ(pm->docks[0].type_flags, DOCK_TYPE_CARGO);
    ASSERT_EQ(pm->docks[0].path_count, 1);
    // The description names the path as $dock01 and the model holds its number. This is path 0,
    // the first of the two.
    EXPECT_EQ(pm->docks[0].paths[0], 0);
    EXPECT_EQ(pm->docks[0].slot_count, 2);
    EXPECT_VEC_NEAR(pm->docks[0].points[1], 0, -1, 2);
    EXPECT_VEC_NEAR(pm->docks[0].normals[0], 0, -1, 0);
    // The letter follows the dock's place in the list and not the number of unnamed docks: the
    // dock before it has a name, and this one is still B.
    EXPECT_STREQ(pm->docks[1].name, "<unnamed bay B>");
    EXPECT_EQ(pm->docks[1].type_flags, DOCK_TYPE_REARM | DOCK_TYPE_GENERIC);
    EXPECT_EQ(pm->docks[1].path_count, 0);

    // Thruster banks: the engine's wash and, with two banks, its position.
    ASSERT_EQ(pm->thruster_bank_count, 2);
    ASSERT_EQ(pm->thruster_banks[0].point_count, 2);
    EXPECT_VEC_NEAR(pm->thruster_banks[0].points[1].position, 1, 0, -5);
    EXPECT_VEC_NEAR(pm->thruster_banks[0].points[1].normal, 0, 0, -1);
    EXPECT_FLOAT_EQ(pm->thruster_banks[0].points[1].radius, 0.8f);
    EXPECT_EQ(pm->thruster_banks[0].engine_wash, (engine_wash_info *)&Fake_engine_wash);
    // This is an index into the list of subsystems handed to load, where engine01 stands third. It
    // is not a submodel number. A bank that names no engine has -1.
    EXPECT_EQ(pm->thruster_banks[0].subsystem_index, 2);
    EXPECT_EQ(pm->thruster_banks[1].engine_wash, nullptr);
    EXPECT_EQ(pm->thruster_banks[1].subsystem_index, -1);

    // Glow banks.
    ASSERT_EQ(pm->glow_bank_count, 2);
    const model_glow_bank &g0 = pm->glow_banks[0];
    EXPECT_EQ(g0.phase_offset, 100);
    EXPECT_EQ(g0.on_time, 500);
    EXPECT_EQ(g0.off_time, 500);
    EXPECT_EQ(g0.parent_submodel, 0);
    EXPECT_EQ(g0.detail_level, 0);
    EXPECT_EQ(g0.type, 1);
    // The first bank has a phase of 100 and starts unlit. The second has no phase in the
    // description and starts lit.
    EXPECT_EQ(g0.lit, 0);
    EXPECT_EQ(g0.last_toggle, 0);
    ASSERT_EQ(g0.point_count, 1);
    EXPECT_VEC_NEAR(g0.points[0].position, 3, 0, 0);
    EXPECT_FLOAT_EQ(g0.points[0].radius, 0.3f);
    EXPECT_EQ(pm->glow_banks[1].lit, 1);
    // The second bank names no parent and ends up under submodel 0, the hull.
    EXPECT_EQ(pm->glow_banks[1].parent_submodel, 0);
    EXPECT_EQ(pm->glow_banks[1].bitmap, -1);
    EXPECT_EQ(pm->glow_banks[1].nebula_bitmap, -1);

    // Shield: vertices, face normals and neighbours across shared edges.
    ASSERT_EQ(pm->shield_vertex_count, 4);
    ASSERT_EQ(pm->shield_face_count, 4);
    EXPECT_VEC_NEAR(pm->shield_vertices[1], 1, 0, -1);
    // The description gives no shield normals, so the expected ones are worked out again from the
    // face's three vertices. Their order matters, as swapping two of them would turn the normal
    // round.
    for (int f = 0; f < 4; f++) {
        const model_shield_face &face = pm->shield_faces[f];
        const vec3d *p = pm->shield_vertices;
        vec3d n_expect;
        vec3d_triangle_normal(&n_expect, &p[face.vertices[0]], &p[face.vertices[1]], &p[face.vertices[2]]);
        EXPECT_VEC_NEAR(face.normal, n_expect.x, n_expect.y, n_expect.z);
        // Edge k runs from corner k to the next one, with corner 2 wrapping to corner 0. The face
        // named across that edge must hold both end vertices. For face 0 with corners 0, 1, 3,
        // edge 0 is 0-1, which face 3 with corners 0, 2, 1 also has. The shield is a closed
        // tetrahedron, so there is no open edge and no neighbour may be -1.
        for (int k = 0; k < 3; k++) {
            int g = face.neighbours[k];
            ASSERT_GE(g, 0);
            int a = face.vertices[k], b = face.vertices[(k + 1) % 3];
            int shared = 0;
            for (int m = 0; m < 3; m++) {
                shared += pm->shield_faces[g].vertices[m] == a || pm->shield_faces[g].vertices[m] == b;
            }
            EXPECT_EQ(shared, 2) << "face " << f << " edge " << k;
        }
    }
    EXPECT_EQ(pm->shield_faces[0].vertices[2], 3);

    // Eye and insignia.
    ASSERT_EQ(pm->eye_count, 1);
    EXPECT_EQ(pm->eyes[0].parent, 0);
    EXPECT_VEC_NEAR(pm->eyes[0].position, 0, 1.3f, 2.5f);
    EXPECT_VEC_NEAR(pm->eyes[0].normal, 0, 0, 1);
    ASSERT_EQ(pm->insignia_count, 1);
    const model_insignia &ins = pm->insignias[0];
    EXPECT_EQ(ins.detail_level, 0);
    EXPECT_EQ(ins.face_count, 1);
    EXPECT_EQ(ins.vertex_count, 3);
    EXPECT_VEC_NEAR(ins.offset, 0, 0.01f, 0);
    EXPECT_VEC_NEAR(ins.vertices[2], 2, 1, 1);
    EXPECT_EQ(ins.faces[0][2], 2);
    // The uv numbers on the face line are pairs, one for each corner: (0, 0), (1, 0), (1, 1). So
    // the second corner has u = 1 and the third has v = 1.
    EXPECT_FLOAT_EQ(ins.u[0][1], 1.0f);
    EXPECT_FLOAT_EQ(ins.v[0][2], 1.0f);
    // The edges are (1, 0, 0) and (0, 0, 2), and their cross product is (0, -2, 0). The normal
    // keeps its length of 2, so code that needs a unit vector has to normalise it first.
    EXPECT_VEC_NEAR(ins.normals[0], 0, -2, 0);  // (p1 - p0) x (p2 - p1)

    // Paths.
    ASSERT_EQ(pm->path_count, 2);
    EXPECT_STREQ(pm->paths[0].name, "$dock01");
    EXPECT_STREQ(pm->paths[0].parent_name, "hull");
    EXPECT_EQ(pm->paths[0].parent_submodel, 0);
    ASSERT_EQ(pm->paths[0].point_count, 2);
    // This is the index of the last point, one less than the count.
    EXPECT_EQ(pm->paths[0].last_point, 1);
    EXPECT_VEC_NEAR(pm->paths[0].points[0].position, 0, -5, 0);
    EXPECT_FLOAT_EQ(pm->paths[0].points[0].radius, 1.0f);
    EXPECT_EQ(pm->paths[0].points[0].turret_count, 0);
    // A parent may be written with or without "$", as "hull" and "$turret01" show. The stored name
    // has none, and parent_submodel holds the number it leads to.
    EXPECT_STREQ(pm->paths[1].parent_name, "turret01");
    EXPECT_EQ(pm->paths[1].parent_submodel, 1);
    ASSERT_EQ(pm->paths[1].points[0].turret_count, 2);
    // The turrets on a path point are held as submodel numbers, 1 for turret01 and 3 for turret02,
    // and not as places in the subsystem list.
    EXPECT_EQ(pm->paths[1].points[0].turrets[0], 1);
    EXPECT_EQ(pm->paths[1].points[0].turrets[1], 3);
}

TEST_F(ModelTest, VersionsChangeTheHeaderPathAndThrusterLayouts)
{
    const std::string body = "submodel hull\n  box 2 2 2\nend\n";
    add_tof("v1902.tof", "version 1902\n" + body);
    add_tof("v2008.tof", "version 2008\nvolume 8\ninertia 1 0 0  0 2 0  0 0 4\n" + body);
    add_tof("v2009.tof", "version 2009\nmass 7\nmass_centre 1 2 3\ninertia 1 0 0  0 2 0  0 0 4\n" + body);
    add_tof("v2013.tof", "version 2013\nlight 1 2 3 4\n" + body);
    add_tof("v2014.tof", "version 2014\ncross_section 1 2\nlight 1 2 3 4\n" + body);
    const std::string paths_and_thrusters =
        "special $engine01 at 0 0 0 properties \"$special=subsystem\"\n"
        "thruster_bank engine $engine01\n  point 0 0 -1 normal 0 0 -1 radius 3\nend\n"
        "path $p parent $hull\n  point 0 0 0\nend\n";
    add_tof("v2001.tof", "version 2001\n" + body + paths_and_thrusters);
    add_tof("v2004.tof", "version 2004\n" + body + paths_and_thrusters);
    add_tof("v2116.tof", "version 2116\n" + body + paths_and_thrusters);
    add_tof("v2117.tof", "version 2117\n" + body + paths_and_thrusters);

    const loaded_model *pm = model_get_polymodel(load("v1902.tof"));
    ASSERT_NE(pm, nullptr);
    // The 1902 description gives no mass, centre or inertia, and the reader fills in fixed values:
    // a mass of 50, a centre at the origin and 0.001 on the diagonal of the inertia.
    EXPECT_FLOAT_EQ(pm->mass, 50.0f);
    EXPECT_VEC_NEAR(pm->mass_centre, 0, 0, 0);
    EXPECT_VEC_NEAR(pm->inertia.rvec, 0.001f, 0, 0);
    EXPECT_VEC_NEAR(pm->inertia.uvec, 0, 0.001f, 0);
    EXPECT_VEC_NEAR(pm->inertia.fvec, 0, 0, 0.001f);

    pm = model_get_polymodel(load("v2008.tof"));
    ASSERT_NE(pm, nullptr);
    // In version 2008 the description gives a volume, and the mass is derived from it: 4.65 *
    // 8^0.6667 is about 4.65 * 4 = 18.6. The inertia is scaled by volume over mass, 8 / 18.6 =
    // 0.43, so the diagonal 1, 2, 4 becomes about 0.43, 0.86, 1.72.
    float mass = (float)(4.65 * std::pow(8.0, 0.6667));
    EXPECT_NEAR(pm->mass, 18.6f, 0.05f);
    EXPECT_FLOAT_EQ(pm->mass, mass);
    EXPECT_NEAR(pm->inertia.rvec.x, 8.0f / mass, 1e-5);
    EXPECT_NEAR(pm->inertia.uvec.y, 2 * 8.0f / mass, 1e-5);
    EXPECT_NEAR(pm->inertia.fvec.z, 4 * 8.0f / mass, 1e-5);

    pm = model_get_polymodel(load("v2009.tof"));
    ASSERT_NE(pm, nullptr);
    // From this version's layout the mass is taken as it stands, and the inertia is not scaled:
    // the 4 in the file stays 4.
    EXPECT_FLOAT_EQ(pm->mass, 7.0f);
    EXPECT_VEC_NEAR(pm->mass_centre, 1, 2, 3);
    EXPECT_VEC_NEAR(pm->inertia.fvec, 0, 0, 4);
    EXPECT_EQ(pm->light_point_count, 0);

    pm = model_get_polymodel(load("v2013.tof"));
    ASSERT_NE(pm, nullptr);
    // Version 2013 has light points but no cross sections, while 2014 has both, with the cross
    // sections ahead of the lights. Reading the wrong layout would take the count of one for the
    // other.
    EXPECT_EQ(pm->cross_section_count, 0);
    ASSERT_EQ(pm->light_point_count, 1);
    EXPECT_EQ(pm->light_points[0].type, 4);

    pm = model_get_polymodel(load("v2014.tof"));
    ASSERT_NE(pm, nullptr);
    ASSERT_EQ(pm->cross_section_count, 1);
    EXPECT_FLOAT_EQ(pm->cross_sections[0].radius, 2.0f);
    EXPECT_EQ(pm->light_point_count, 1);

    // The expected values change one step at a time down the table: first the path's parent
    // appears, then the file's thruster radius, then the tie to the engine. Before each step the
    // reader uses a fallback: an empty name with submodel -1, a radius of 1, and no wash.
    struct {
        const char *file;
        bool path_parent;
        float thruster_radius;
        bool engine_bound;
    } cases[] = {
        {"v2001.tof", false, 1.0f, false},
        {"v2004.tof", true, 1.0f, false},
        {"v2116.tof", true, 3.0f, false},
        {"v2117.tof", true, 3.0f, true},
    };
    for (const auto &c : cases) {
        // A new definition is made for each file, because a successful load writes its binding
        // into it and the next case must start unbound.
        model_subsystem_info engine = table_subsystem("engine01");
        engine.engine_wash = (engine_wash_info *)&Fake_engine_wash;
        pm = model_get_polymodel(load(c.file, 1, &engine));
        ASSERT_NE(pm, nullptr) << c.file;
        ASSERT_EQ(pm->path_count, 1) << c.file;
        EXPECT_STREQ(pm->paths[0].parent_name, c.path_parent ? "hull" : "") << c.file;
        EXPECT_EQ(pm->paths[0].parent_submodel, c.path_parent ? 0 : -1) << c.file;
        ASSERT_EQ(pm->thruster_bank_count, 1) << c.file;
        EXPECT_FLOAT_EQ(pm->thruster_banks[0].points[0].radius, c.thruster_radius) << c.file;
        EXPECT_EQ(pm->thruster_banks[0].engine_wash != nullptr, c.engine_bound) << c.file;
        // One bank only: no subsystem position even when the engine matches.
        EXPECT_EQ(pm->thruster_banks[0].subsystem_index, -1) << c.file;
    }
}

TEST_F(ModelTest, SubmodelNamesAndPropertiesDecideMovementAndMarks)
{
    // The rows show which rule wins. "no_rotate" beats a turret name, and a thruster name beats
    // "$special=subsystem", which does let "fan" rotate. A fan with neither key loses its
    // movement. When the movement ends up as none, the axis is dropped with it, even though the
    // file gave one. Blanks around "=" and the case of the value make no difference.
    struct Case {
        const char *name;
        const char *props;
        int movement;
        int axis;
        int expect_type;
        int expect_axis;
    } cases[] = {
        {"turret02", "", 1, 2, MODEL_MOVE_TURRET, 2},
        {"bigguns", "", 1, 0, MODEL_MOVE_TURRET, 0},
        {"cannon", "", 1, 1, MODEL_MOVE_TURRET, 1},
        {"thruster01", "$special=subsystem", 1, 2, MODEL_MOVE_NONE, MODEL_AXIS_NONE},
        {"fin", "$triggered:\n", 1, 0, MODEL_MOVE_TRIGGERED, 0},
        {"fan", "", 1, 2, MODEL_MOVE_NONE, MODEL_AXIS_NONE},
        {"fan", "$special=subsystem", 1, 2, MODEL_MOVE_ROTATE, 2},
        {"fan", "$special = SubSystem\n$rotate=4", 1, 2, MODEL_MOVE_ROTATE, 2},
        {"fan", "$special=no_rotate", 1, 2, MODEL_MOVE_NONE, MODEL_AXIS_NONE},
        {"turret03", "$special=no_rotate", 1, 2, MODEL_MOVE_NONE, MODEL_AXIS_NONE},
        {"plate", "", -1, -1, MODEL_MOVE_NONE, MODEL_AXIS_NONE},
    };
    int i = 0;
    for (const Case &c : cases) {
        std::string file = "case" + std::to_string(i++) + ".tof";
        add_bytes(file, one_child_model(c.name, c.props, c.movement, c.axis));
        const loaded_model *pm = model_get_polymodel(load(file));
        ASSERT_NE(pm, nullptr) << c.name;
        EXPECT_EQ(pm->submodels[1].movement_type, c.expect_type) << c.name << " / " << c.props;
        EXPECT_EQ(pm->submodels[1].movement_axis, c.expect_axis) << c.name << " / " << c.props;
    }

    // An empty name is replaced by a fixed text, so a stored name is not blank. Gun rotation is on
    // unless the "$gun_rotation:" key is there, which switches it off. A name ending in
    // "-destroyed" marks the piece as blown off at the start, with no property needed.
    struct Marks {
        const char *name;
        const char *props;
        const char *stored_name;
        int gun_rotation;
        int blown_off_at_start;
    } marks[] = {
        {"", "", "unknown object name", 1, 0},
        {"arm", "$gun_rotation:\n", "arm", 0, 0},
        {"arm-destroyed", "", "arm-destroyed", 1, 1},
    };
    for (const Marks &m : marks) {
        std::string file = "mark" + std::to_string(i++) + ".tof";
        add_bytes(file, one_child_model(m.name, m.props, -1, -1));
        const loaded_model *pm = model_get_polymodel(load(file));
        ASSERT_NE(pm, nullptr);
        EXPECT_STREQ(pm->submodels[1].name, m.stored_name);
        EXPECT_EQ(pm->submodels[1].gun_rotation, m.gun_rotation) << m.name;
        EXPECT_EQ(pm->submodels[1].blown_off_at_start, m.blown_off_at_start) << m.name;
    }
}

TEST_F(ModelTest, DetailBoxComesFromTheProperties)
{
    // The submodel's own box runs from -1 to 1, so a -1 or 1 in the expected values is a number
    // that was not found in the text. In the row where "$box_min: 7" stands before "$box_max:
    // 3,4", the search for the second number finds the comma in "3,4" and takes 4 as y. No further
    // comma follows, so z stays -1. With "$box_min" last, y stays -1 as well.
    struct Case {
        const char *props;
        int detail_box;
        vec3d box_min, box_max;
    } cases[] = {
        {"$detail_box: 1\n$box_min: -1.5,-2,-3\n$box_max: 4,5,6.25\n", 1, {-1.5f, -2, -3}, {4, 5, 6.25f}},
        // Without "$box_max:" the submodel's own box stands in.
        {"$detail_box: 2\n$box_min: 7,8,9\n", 2, {7, 8, 9}, {1, 1, 1}},
        // Missing numbers keep the submodel's box values.
        {"$detail_box: 1\n$box_max: 3,4\n$box_min: 7", 1, {7, -1, -1}, {3, 4, 1}},
        // The comma search runs on through the text, across lines.
        {"$detail_box: 1\n$box_min: 7\n$box_max: 3,4", 1, {7, 4, -1}, {3, 4, 1}},
        // Without "$detail_box:" neither box key is read.
        {"$box_min: 7,8,9\n", 0, {0, 0, 0}, {0, 0, 0}},
    };
    int i = 0;
    for (const Case &c : cases) {
        std::string file = "box" + std::to_string(i++) + ".tof";
        add_bytes(file, one_child_model("arm", c.props, -1, -1));
        const loaded_model *pm = model_get_polymodel(load(file));
        ASSERT_NE(pm, nullptr);
        const submodel_info &sm = pm->submodels[1];
        EXPECT_EQ(sm.detail_box, c.detail_box) << c.props;
        EXPECT_VEC_NEAR(sm.detail_box_min, c.box_min.x, c.box_min.y, c.box_min.z) << c.props;
        EXPECT_VEC_NEAR(sm.detail_box_max, c.box_max.x, c.box_max.y, c.box_max.z) << c.props;
    }
}

TEST_F(ModelTest, SubsystemPropertiesFillTheDefinition)
{
    // With no property to go by, the type is found from the bound name alone. "Engine01" shows
    // that case is ignored, "radarengine" that engine is tried before radar, and "bridge" that a
    // name with no known word gives the unknown type and not an error.
    struct Case {
        const char *bound;
        const char *props;
        int type;
    } types[] = {
        {"Engine01", "", SUBSYSTEM_ENGINE},         {"radar", "", SUBSYSTEM_RADAR},
        {"turret", "", SUBSYSTEM_TURRET},           {"navigation", "", SUBSYSTEM_NAVIGATION},
        {"communications", "", SUBSYSTEM_COMMUNICATION}, {"weapons", "", SUBSYSTEM_WEAPONS},
        {"sensors", "", SUBSYSTEM_SENSORS},         {"solar01", "", SUBSYSTEM_SOLAR},
        {"gas collector", "", SUBSYSTEM_GAS_COLLECT}, {"activator", "", SUBSYSTEM_ACTIVATION},
        {"bridge", "", SUBSYSTEM_UNKNOWN},          {"radarengine", "", SUBSYSTEM_ENGINE},
    };
    for (const Case &c : types) {
        model_subsystem_info s = table_subsystem(c.bound);
        model_parse_subsystem_properties(&s, c.props, c.bound);
        EXPECT_EQ(s.type, c.type) << c.bound;
        // Without a "$name" key the name falls back to the bound name, with its case kept.
        EXPECT_STREQ(s.name, c.bound);
    }

    model_subsystem_info s = table_subsystem("turret05");
    model_parse_subsystem_properties(&s, "$name=Main Gun\n$fov=90\n$crewspot=gunner\n", "turret05");
    EXPECT_STREQ(s.name, "Main Gun");
    // 90 degrees is halved to 45 before the cosine is taken, which gives about 0.707.
    EXPECT_NEAR(s.turret_fov, std::cos(VM_PI / 4), 1e-5);
    EXPECT_TRUE(s.flags & MSS_CREWSPOT);
    EXPECT_STREQ(s.crewspot, "gunner");

    s = table_subsystem("door");
    model_parse_subsystem_properties(&s, "$triggered:\n", "door");
    // "$triggered:" sets the rotation flag as well, so code that looks only for rotating
    // subsystems finds triggered ones too.
    EXPECT_EQ(s.flags, MSS_TRIGGERED | MSS_ROTATES);
    // The same flags as a plain number: this holds the bit values themselves in place, so
    // renumbering either constant fails here even if the names still agree.
    EXPECT_EQ(s.flags, 0x81);

    s = table_subsystem("radar");
    model_parse_subsystem_properties(&s, "$rotate=4\n$pbank=1\n", "radar");
    EXPECT_EQ(s.flags, MSS_ROTATES | MSS_ROTATES_WITH_BANK);
    EXPECT_EQ(s.rotation_bank, 1);
    // The "$rotate" value is the time for one full turn, so the rate is a full circle over 4,
    // about 1.571 radians per second.
    EXPECT_NEAR(s.turn_rate, VM_TWO_PI / 4, 1e-5);
    EXPECT_EQ(s.stepped_rotation, nullptr);

    s = table_subsystem("radar");
    model_parse_subsystem_properties(&s, "$rotate=4\n$stepped\n", "radar");
    // "$stepped" makes the parser allocate a record, which then belongs to the holder of the
    // definition. That is why the test frees it before it reuses s: the assignment would lose the
    // only pointer to it.
    ASSERT_NE(s.stepped_rotation, nullptr);
    EXPECT_EQ(s.flags, MSS_ROTATES | MSS_STEPPED);
    const model_stepped_rotation &sr = *s.stepped_rotation;
    EXPECT_EQ(sr.steps, 8);
    EXPECT_FLOAT_EQ(sr.pause_time, 2.0f);
    EXPECT_FLOAT_EQ(sr.transit_time, 2.0f);
    EXPECT_FLOAT_EQ(sr.accel_fraction, 0.3f);
    // With 8 steps, one step is 2 pi / 8 = 0.785 radians, made in 2 seconds. The speed rises at
    // 0.935 for 0.3 * 2 = 0.6 seconds and so reaches 0.561, the maximum velocity below. Speeding
    // up and slowing down cover as much as 0.6 seconds at full speed, so the step is 0.561 * 1.4 =
    // 0.785. A change to one formula has to keep this sum true.
    EXPECT_NEAR(sr.max_acceleration, VM_TWO_PI / (0.3f * 0.7f * 8 * 4), 1e-5);
    EXPECT_NEAR(sr.max_velocity, VM_TWO_PI / (8 * 0.7f * 2), 1e-5);
    mem_free(s.stepped_rotation);

    s = table_subsystem("radar");
    // All four values differ from the defaults of 8, 2, 2 and 0.3, so a key that was passed over
    // would show at once.
    model_parse_subsystem_properties(&s, "$rotate=4\n$stepped\n$steps=4\n$t_paused=1\n$t_transit=3\n"
                                         "$fraction_accel=0.25\n",
                                     "radar");
    ASSERT_NE(s.stepped_rotation, nullptr);
    EXPECT_EQ(s.stepped_rotation->steps, 4);
    EXPECT_FLOAT_EQ(s.stepped_rotation->pause_time, 1.0f);
    EXPECT_FLOAT_EQ(s.stepped_rotation->transit_time, 3.0f);
    EXPECT_FLOAT_EQ(s.stepped_rotation->accel_fraction, 0.25f);
    mem_free(s.stepped_rotation);

    // A "$steps" of 0 would divide by zero each frame; a rotate time of 0
    // would give an endless turn rate.
    s = table_subsystem("radar");
    model_parse_subsystem_properties(&s, "$rotate=4\n$stepped\n$steps=0\n", "radar");
    ASSERT_NE(s.stepped_rotation, nullptr);
    // A count of 0 is replaced by the default of 8.
    EXPECT_EQ(s.stepped_rotation->steps, 8);
    mem_free(s.stepped_rotation);
    s = table_subsystem("radar");
    model_parse_subsystem_properties(&s, "$rotate=0\n", "radar");
    // The comparison is exact on purpose: the rate has to be a true 0, not a very large or
    // undefined number from the division.
    EXPECT_EQ(s.turn_rate, 0.0f);
}

TEST_F(ModelTest, PropertyValuesFollowTheKey)
{
    // The subsystem's name property: blanks and "=" after the key are
    // skipped, the value runs to the end of its line, a missing key leaves
    // the bound name, and a long value is cut to the field.
    const struct {
        // The long value has 36 characters and 31 are kept, which leaves room for the closing zero
        // in a field of 32. A key with nothing after it gives an empty name. This differs from a
        // missing key, where the bound name stays.
        const char *props;
        const char *name;
    } cases[] = {
        {"$name = Gun Deck\n$fov=5", "Gun Deck"},
        {"a=b", "radar"},
        {"$name", ""},
        {"$name=abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
    };
    for (const auto &c : cases) {
        model_subsystem_info s = table_subsystem("radar");
        model_parse_subsystem_properties(&s, c.props, "radar");
        EXPECT_STREQ(s.name, c.name) << c.props;
        mem_free(s.stepped_rotation);
    }
}

TEST_F(ModelTest, SubmodelBindsAPluralTableName)
{
    add_bytes("plural.tof", one_child_model("sensors", "$special=subsystem", -1, -1));
    // "Sensor" in the table matches the submodel "sensors": case and the final "s" are overlooked.
    // The radar entry comes first in the list and must be passed over. The definition then records
    // the name as the model spells it.
    model_subsystem_info subs[2] = {table_subsystem("radar"), table_subsystem("Sensor")};
    int n = load("plural.tof", 2, subs);
    ASSERT_GE(n, 0);
    EXPECT_EQ(subs[0].model_num, -1);
    EXPECT_EQ(subs[1].model_num, n);
    EXPECT_EQ(subs[1].subobj_num, 1);
    EXPECT_STREQ(subs[1].subobj_name, "sensors");
    EXPECT_EQ(subs[1].type, SUBSYSTEM_SENSORS);
    EXPECT_EQ(subs[1].turret_barrel_submodel, -1);

    // Without a list nothing is bound and every chunk still reads.
    add_tof("nolist.tof", EVERY_CHUNK_MODEL);
    const loaded_model *pm = model_get_polymodel(load("nolist.tof"));
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->path_count, 2);
    EXPECT_EQ(pm->thruster_banks[0].engine_wash, nullptr);
}

TEST_F(ModelTest, TurretBanksKeepTenFiringPointsAndDocksTwoSlots)
{
    // Twelve points are written, each with its own number as x, so the last one kept can be
    // recognised: slot 9 must hold the point with x = 9. The two beyond the limit are dropped
    // without refusing the model.
    std::string desc = "submodel hull\nend\nsubmodel turret01 parent hull\n properties \"$special=subsystem\"\nend\n"
                       "turret_guns turret01 normal 0 0 1\n";
    for (int i = 0; i < 12; i++) {
        desc += "  point " + std::to_string(i) + " 0 0\n";
    }
    desc += "end\ndock\n  point 1 0 0\n  point 2 0 0\n  point 3 0 0\nend\ndock\n  point 1 0 0\nend\n"
            "dock name named\n  point 0 0 0\n  point 0 0 0\nend\n";
    add_tof("many.tof", desc);
    model_subsystem_info turret = table_subsystem("turret01");
    const loaded_model *pm = model_get_polymodel(load("many.tof", 1, &turret));
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(turret.turret_firing_point_count, 10);
    EXPECT_VEC_NEAR(turret.turret_firing_points[9], 9, 0, 0);
    ASSERT_EQ(pm->dock_count, 3);
    // The first dock has three slots and two are kept. The docks after it still come out right, so
    // the data of the third slot must be read past and not left for the next dock.
    EXPECT_EQ(pm->docks[0].slot_count, 2);
    EXPECT_VEC_NEAR(pm->docks[0].points[1], 2, 0, 0);
    EXPECT_EQ(pm->docks[1].slot_count, 1);
    EXPECT_STREQ(pm->docks[0].name, "<unnamed bay A>");
    EXPECT_STREQ(pm->docks[2].name, "named");
}

TEST_F(ModelTest, FrameEdgesAreReadAsTheFormatSays)
{
    // A chunk longer than what is read from it is skipped to its end; an
    // unknown chunk is skipped whole; a last frame with nothing after it is
    // not handled.
    TofBytes hdr = hdr2_body(1);
    // These bytes go into the body before the chunk is made, so the chunk's length covers them. If
    // the reader went on from where its last field ended, it would take 12345 for the next chunk's
    // id.
    hdr.i32(12345).i32(678);  // trailing bytes inside the header chunk
    TofBytes t = tof_start();
    t.chunk("HDR2", hdr);
    TofBytes junk;
    junk.i32(1).i32(2).i32(3);
    t.chunk("XYZW", junk);
    t.chunk("OBJ2", obj2_body(0, -1, "hull"));
    // This is only an id and a length, with the file ending right after them. It is passed over in
    // silence and the bank count stays 0. A too long chunk that does have data after its length is
    // refused instead, as the malformed cases show.
    t.id("GPNT").i32(400);
    add_bytes("edges.tof", t);
    const loaded_model *pm = model_get_polymodel(load("edges.tof"));
    ASSERT_NE(pm, nullptr);
    EXPECT_STREQ(pm->submodels[0].name, "hull");
    EXPECT_EQ(pm->gun_bank_count, 0);

    // Strings longer than their fields are cut to the field.
    TofBytes longer = tof_start();
    longer.chunk("HDR2", hdr2_body(1));
    // 40 characters come in and 31 are kept, plus the closing zero. The reader must still step
    // over all 40 to find the fields behind the name.
    longer.chunk("OBJ2", obj2_body(0, -1, std::string(40, 'x')));
    add_bytes("longname.tof", longer);
    pm = model_get_polymodel(load("longname.tof"));
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(std::string(pm->submodels[0].name), std::string(31, 'x'));
}

// ---------------------------------------------------------------- malformed

namespace {

struct Malformed {
    const char *what;
    TofBytes file;
    const char *message;  // part of the refusal text
};

// Chunks are written in the order given and with their true lengths, so a case built this way is
// wrong in its order or contents and not in its framing. Cases with a false length call chunk
// directly with a third argument.
TofBytes with_chunks(const std::vector<std::pair<const char *, TofBytes>> &chunks, int version = 2117)
{
    TofBytes t = tof_start(version);
    for (const auto &c : chunks) {
        t.chunk(c.first, c.second);
    }
    return t;
}

// Makes a chunk body inside an expression, so that a whole file can be written as one nested list
// in an add call.
TofBytes body_of(const std::function<void(TofBytes &)> &fill)
{
    TofBytes b;
    fill(b);
    return b;
}

// The files are kept as close to a loadable one as the fault allows, and the text expected with
// each names the fault. If another check fires first, the message differs and the case fails, so
// the order of the reader's checks is tested as well.
std::vector<Malformed> malformed_cases()
{
    std::vector<Malformed> cases;
    auto hull = obj2_body(0, -1, "hull");
    auto add = [&](const char *what, TofBytes file, const char *message) {
        cases.push_back(Malformed{what, file, message});
    };

    add("version below range", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}}, 1899), "bad version 1899");
    add("version above range", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}}, 3100), "bad version 3100");
    {
        TofBytes t = tof_start();
        // The third argument replaces the true length in the chunk's frame and leaves the body as
        // it is.
        t.chunk("HDR2", hdr2_body(1), 5000);
        add("chunk length past the end", t, "claims 5000 bytes");
    }
    {
        TofBytes t = tof_start();
        t.chunk("HDR2", hdr2_body(1), -4);
        add("negative chunk length", t, "claims -4 bytes");
    }
    {
        TofBytes t = tof_start();
        // The first 40 bytes of the header are radius, flags and submodel count (12), two box
        // corners (24) and the count of detail levels (4). The chunk ends just there, so the one
        // detail root has 0 bytes left to come from.
        t.chunk("HDR2", hdr2_body(1), 40);  // the header reads on past its chunk
        t.chunk("OBJ2", hull);
        add("chunk shorter than its contents", t, "more than its 0 remaining bytes");
    }
    add("submodel before header", with_chunks({{"OBJ2", hull}, {"HDR2", hdr2_body(1)}}), "before the 'HDR2'");
    add("no header", with_chunks({{"TXTR", body_of([](TofBytes &b) { b.i32(0); })}}), "no 'HDR2'");
    add("second header", with_chunks({{"HDR2", hdr2_body(1)}, {"HDR2", hdr2_body(1)}, {"OBJ2", hull}}),
        "second 'HDR2'");
    // The detail list is left empty too; a root of 0 would name a submodel that does not exist and
    // bring in a second fault.
    add("zero submodels", with_chunks({{"HDR2", hdr2_body(0, {})}}), "gives 0 submodels");
    // The count is held against the bytes left in the file, so a huge one is turned down before
    // room is made for that many submodels.
    add("huge submodel count", with_chunks({{"HDR2", hdr2_body(0x7fffffff)}, {"OBJ2", hull}}),
        "more than the rest of the file");
    add("submodel number past the count", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", obj2_body(5, -1, "hull")}}),
        "names submodel 5");
    add("negative submodel number", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", obj2_body(-1, -1, "hull")}}),
        "names submodel -1");
    // With two submodels the valid numbers are 0 and 1, so 2 is the first one out of range. For a
    // parent, -1 is valid as well and means a root, which makes -2 the first bad value below.
    add("parent past the count", with_chunks({{"HDR2", hdr2_body(2)}, {"OBJ2", hull}, {"OBJ2", obj2_body(1, 2, "a")}}),
        "the parent of a submodel names submodel 2");
    add("parent below -1", with_chunks({{"HDR2", hdr2_body(2)}, {"OBJ2", hull}, {"OBJ2", obj2_body(1, -2, "a")}}),
        "names submodel -2");
    add("own parent", with_chunks({{"HDR2", hdr2_body(2)}, {"OBJ2", hull}, {"OBJ2", obj2_body(1, 1, "a")}}),
        "its own parent");
    // Both parent numbers are in range, and submodel 1 names a parent that has not been read yet.
    // The loop from 1 to 2 and back can only be seen when both are known. Without this check a
    // walk up the parents would not end.
    add("parent loop",
        with_chunks({{"HDR2", hdr2_body(3)}, {"OBJ2", hull}, {"OBJ2", obj2_body(1, 2, "a")}, {"OBJ2", obj2_body(2, 1, "b")}}),
        "its own ancestor");
    // The 100 bytes of filler let the header's count of 2 pass the check against the size of the
    // rest of the file. The fault that remains is the submodel that never comes.
    add("missing submodel",
        with_chunks({{"HDR2", hdr2_body(2)}, {"OBJ2", hull}, {"PINF", body_of([](TofBytes &b) { b.raw(std::vector<uint8_t>(100, 'x')); })}}),
        "submodel 1 of 2 has no 'OBJ2'");
    add("submodel given twice", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"OBJ2", hull}}),
        "given by two");
    add("detail root past the count", with_chunks({{"HDR2", hdr2_body(1, {3})}, {"OBJ2", hull}}),
        "a detail level root names submodel 3");
    add("nine detail levels", with_chunks({{"HDR2", hdr2_body(1, {0, 0, 0, 0, 0, 0, 0, 0, 0})}, {"OBJ2", hull}}),
        "gives 9 detail levels; at most 8");
    // The body is written by hand up to the detail count and stops there, as the reader must
    // refuse at that number and read nothing after it.
    add("negative detail count", with_chunks({{"HDR2", body_of([](TofBytes &b) {
                                                   b.f32(1).i32(0).i32(1).vec(0, 0, 0).vec(1, 1, 1).i32(-3);
                                               })},
                                              {"OBJ2", hull}}),
        "negative count of detail levels (-3)");
    add("debris past the count", with_chunks({{"HDR2", hdr2_body(1, {0}, {4})}, {"OBJ2", hull}}),
        "a debris piece names submodel 4");
    // All 33 entries name submodel 0, which exists, so it is the number of pieces that is refused
    // and not one of the entries.
    add("33 debris pieces", with_chunks({{"HDR2", hdr2_body(1, {0}, std::vector<int>(33, 0))}, {"OBJ2", hull}}),
        "gives 33 debris pieces");
    {
        TofBytes h = hdr2_body(1);
        // The header ends with the count of cross sections and the count of lights, 4 bytes each.
        // Both are cut off and written again with a false first count.
        h.bytes.resize(h.bytes.size() - 8);
        h.i32(0x10000000).i32(0);  // cross sections
        add("huge cross-section count", with_chunks({{"HDR2", h}, {"OBJ2", hull}}), "cross sections");
    }
    {
        TofBytes o;
        o.i32(0).f32(1).i32(-1).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0);
        // The 40 bytes after the length are there so that the negative length itself is refused,
        // and not a lack of data.
        o.i32(-5).raw(std::vector<uint8_t>(40, 0));
        add("negative string length", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", o}}), "negative length -5");
    }
    {
        TofBytes o;
        o.i32(0).f32(1).i32(-1).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0);
        o.i32(1000000).raw(std::vector<uint8_t>(40, 'a'));
        add("string past the chunk", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", o}}), "ends inside");
    }
    {
        TofBytes o = obj2_body(0, -1, "hull");
        // The last 12 bytes of the body are the size of the data block and its 8 bytes. They are
        // replaced by a size of 100000 with 8 bytes behind it.
        o.bytes.resize(o.bytes.size() - 12);
        o.i32(100000).i32(0).i32(0);
        add("data block past the chunk", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", o}}), "ends inside");
    }
    {
        TofBytes o = obj2_body(0, -1, "hull");
        o.bytes.resize(o.bytes.size() - 12);
        o.i32(-8);
        add("negative data block", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", o}}), "negative size -8");
    }
    // All 65 names are really in the chunk, so the count passes any check against the remaining
    // bytes and meets the limit of 64. The bank slots, eyes and insignias below are filled out in
    // the same way.
    add("65 textures", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"TXTR", body_of([](TofBytes &b) {
                                        b.i32(65);
                                        for (int i = 0; i < 65; i++) {
                                            b.str("t");
                                        }
                                    })}}),
        "gives 65 textures; at most 64");
    add("huge gun bank count", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"GPNT", body_of([](TofBytes &b) {
                                                b.i32(0x7fffffff).i32(0);
                                            })}}),
        "gun banks, more than");
    add("26 bank slots", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"MPNT", body_of([](TofBytes &b) {
                                          b.i32(1).i32(26);
                                          for (int i = 0; i < 26; i++) {
                                              b.vec(0, 0, 0).vec(0, 0, 1);
                                          }
                                      })}}),
        "gives 26 bank slots; at most 25");
    // Submodel 0 exists in this file, but its number cannot be checked before the header has given
    // the count, so the bank is refused where it stands.
    add("turret bank before the header",
        with_chunks({{"TGUN", body_of([](TofBytes &b) { b.i32(1).i32(0).i32(-1).vec(0, 1, 0).i32(0); })},
                     {"HDR2", hdr2_body(1)},
                     {"OBJ2", hull}}),
        "a turret bank names submodel 0");
    add("turret submodel past the count",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"TMIS", body_of([](TofBytes &b) { b.i32(1).i32(7).i32(-1).vec(0, 1, 0).i32(0); })}}),
        "a turret bank names submodel 7");
    add("barrel past the count",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"TGUN", body_of([](TofBytes &b) { b.i32(1).i32(0).i32(9).vec(0, 1, 0).i32(0); })}}),
        "a turret barrel names submodel 9");
    // 2^30 points of 12 bytes each make 3 * 2^32 bytes, which is 0 in 32-bit arithmetic. A check
    // that multiplied in 32 bits would let this count through.
    add("huge turret point count",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"TGUN", body_of([](TofBytes &b) { b.i32(1).i32(0).i32(-1).vec(0, 1, 0).i32(1 << 30); })}}),
        "turret firing points, more than");
    add("dock path past the paths",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"DOCK", body_of([](TofBytes &b) {
                          // The dock names path 3 in a file that has no paths at all. The message
                          // calls the dock "bay", the name taken from its properties.
                          b.i32(1).str("$name=bay").i32(1).i32(3).i32(2).vec(0, 0, 0).vec(0, 0, 1).vec(0, 0, 0).vec(
                              0, 0, 1);
                      })}}),
        "dock point 'bay' names path 3");
    add("huge thruster point count",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"FUEL", body_of([](TofBytes &b) { b.i32(1).i32(1 << 29).str(""); })}}),
        "thruster points, more than");
    add("shield vertex past the vertices",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"SHLD", body_of([](TofBytes &b) {
                          // After the three vertices comes one face: its normal, an int, three
                          // vertex numbers and three neighbours, where -1 stands for no neighbour.
                          // The valid vertex numbers are 0 to 2, so 3 is the first one out of
                          // range.
                          b.i32(3).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0);
                          b.i32(1).vec(0, 0, 1).i32(0).i32(1).i32(3).i32(-1).i32(-1).i32(-1);
                      })}}),
        "shield face 0 names vertex 3");
    add("shield neighbour past the faces",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"SHLD", body_of([](TofBytes &b) {
                          b.i32(3).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0);
                          // The same face with good vertices, but with neighbour 1 where there is
                          // only face 0.
                          b.i32(1).vec(0, 0, 1).i32(0).i32(1).i32(2).i32(-1).i32(1).i32(-1);
                      })}}),
        "names neighbour 1");
    add("eleven eyes",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"EYE ", body_of([](TofBytes &b) {
                          b.i32(11);
                          for (int i = 0; i < 11; i++) {
                              b.i32(0).vec(0, 0, 0).vec(0, 0, 1);
                          }
                      })}}),
        "gives 11 eye points; at most 10");
    add("eye parent past the count",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"EYE ", body_of([](TofBytes &b) { b.i32(1).i32(2).vec(0, 0, 0).vec(0, 0, 1); })}}),
        "an eye point names submodel 2");
    add("seven insignias",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"INSG", body_of([](TofBytes &b) {
                          b.i32(7);
                          for (int i = 0; i < 7; i++) {
                              b.i32(0).i32(0).i32(0).vec(0, 0, 0);
                          }
                      })}}),
        "gives 7 insignias; at most 6");
    add("insignia with 21 vertices",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"INSG", body_of([](TofBytes &b) {
                          // An insignia gives its detail level, face count and vertex count, then
                          // the vertices, then the offset. The loop writes all 21 vertices and the
                          // last vector is the offset.
                          b.i32(1).i32(0).i32(0).i32(21);
                          for (int i = 0; i < 21; i++) {
                              b.vec(0, 0, 0);
                          }
                          b.vec(0, 0, 0);
                      })}}),
        "gives 21 insignia vertices; at most 20");
    add("insignia face vertex past the vertices",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", hull},
                     {"INSG", body_of([](TofBytes &b) {
                          b.i32(1).i32(0).i32(1).i32(3).vec(0, 0, 0).vec(1, 0, 0).vec(0, 1, 0).vec(0, 0, 0);
                          b.i32(0).f32(0).f32(0).i32(1).f32(0).f32(0).i32(5).f32(0).f32(0);
                      })}}),
        "face 0 names vertex 5");
    add("huge path count", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"PATH", body_of([](TofBytes &b) {
                                            b.i32(0x20000000).str("a").str("b").i32(0);
                                        })}}),
        "paths, more than");
    add("huge path point count",
        with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"PATH", body_of([](TofBytes &b) {
                         b.i32(1).str("$p").str("hull").i32(100000).vec(0, 0, 0).f32(1).i32(0);
                     })}}),
        "path points, more than");
    add("path turret past the count",
        with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"PATH", body_of([](TofBytes &b) {
                         b.i32(1).str("$p").str("hull").i32(1).vec(0, 0, 0).f32(1).i32(1).i32(6);
                     })}}),
        "a path point turret names submodel 6");
    add("glow bank parent past the count",
        with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"GLOW", body_of([](TofBytes &b) {
                         // After the bank count come three numbers for the timing and then the
                         // parent, so the 8 is the parent submodel.
                         b.i32(1).i32(0).i32(0).i32(0).i32(8).i32(0).i32(0).i32(0).str("");
                     })}}),
        "a glow bank names submodel 8");
    add("huge glow point count",
        with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"GLOW", body_of([](TofBytes &b) {
                         b.i32(1).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0).i32(1 << 28).str("");
                     })}}),
        "glow points, more than");
    // The hull matches a definition in the caller's list before the bad gun bank is reached. This
    // checks that a binding found early does not reach the definition when the file is refused
    // later. The next case does the same with a stepped rotation, where a record behind a pointer
    // is at stake too.
    add("refused after a binding",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", obj2_body(0, -1, "hull", "$special=subsystem")},
                     {"GPNT", body_of([](TofBytes &b) { b.i32(-1); })}}),
        "negative count of gun banks");
    add("refused after a stepped binding",
        with_chunks({{"HDR2", hdr2_body(1)},
                     {"OBJ2", obj2_body(0, -1, "hull", "$special=subsystem\n$rotate=5\n$stepped\n$steps=4")},
                     {"GPNT", body_of([](TofBytes &b) { b.i32(-1); })}}),
        "negative count of gun banks");
    add("huge special point count",
        with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", hull}, {"SPCL", body_of([](TofBytes &b) { b.i32(1 << 27); })}}),
        "special points, more than");
    return cases;
}

}  // namespace

TEST_F(ModelTest, MalformedFilesAreRefusedWithAMessage)
{
    // The definitions as the ship table left them, one with a stepped
    // rotation of its own: a refused model changes none of it.
    model_subsystem_info subs[2] = {table_subsystem("hull"), table_subsystem("a")};
    model_stepped_rotation owned;
    // The record is filled with a pattern, so a write to any part of it shows in the comparison,
    // including one that sets a field to zero.
    memset(&owned, 0x5a, sizeof(owned));
    subs[0].stepped_rotation = &owned;
    subs[0].turret_fov = 0.25f;
    subs[0].flags = 0x40000000;
    model_subsystem_info before[2];
    // The bytes are copied with memcpy because they are later compared with memcmp. A plain
    // assignment need not copy the padding between fields, and the comparison could then fail with
    // nothing changed.
    memcpy((void *)before, subs, sizeof(subs));
    const model_stepped_rotation owned_before = owned;
    int i = 0;
    for (const Malformed &c : malformed_cases()) {
        SCOPED_TRACE(c.what);
        std::string file = "bad" + std::to_string(i++) + ".tof";
        add_bytes(file, c.file);
        // The recorder is made anew in each pass, so a message from the file before cannot satisfy
        // the checks for this one.
        testutil::WarningRecorder warnings;
        int n = load(file, 2, subs);
        EXPECT_EQ(n, -1);
        EXPECT_TRUE(warnings.contains("Model file <" + file + "> refused: ")) << warnings.joined();
        EXPECT_TRUE(warnings.contains(c.message)) << warnings.joined();
        // Nothing else is loaded in this test, so all slots must be free after a refusal. A slot
        // left in use would be lost for later loads and would also fail the cases that follow.
        for (int slot = 0; slot < MAX_LOADED_MODELS; slot++) {
            EXPECT_EQ(model_slot_in_use(slot), 0) << "slot " << slot;
        }
        EXPECT_EQ(memcmp(subs, before, sizeof(subs)), 0) << "a refused model changed a definition";
        EXPECT_EQ(memcmp(&owned, &owned_before, sizeof(owned)), 0) << "a refused model changed a stepped rotation";
    }
    // The table still works after all of them.
    add_bytes("good.tof", modeltest::minimal_model());
    EXPECT_GE(load("good.tof"), 0);
}

TEST_F(ModelTest, AModelReadWholeHandsItsBindingsToTheDefinitions)
{
    const std::string props = "$special=subsystem\n$rotate=5\n$stepped\n$steps=4";
    add_bytes("stepped.tof", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", obj2_body(0, -1, "hull", props)}}));
    // A definition with a stepped rotation of its own keeps its record,
    // refilled; one without gets a new record.
    model_subsystem_info with_record = table_subsystem("hull");
    // The record comes from mem_alloc because the definition owns it and it is given back with
    // mem_free at the end, just like the one the reader makes for the second definition.
    model_stepped_rotation *owned = (model_stepped_rotation *)mem_alloc(sizeof(model_stepped_rotation));
    memset(owned, 0, sizeof(*owned));
    with_record.stepped_rotation = owned;
    model_subsystem_info without_record = table_subsystem("hull");
    for (model_subsystem_info *def : {&with_record, &without_record}) {
        const int n = load("stepped.tof", 1, def, 1, 1);  // a copy each time: each binds
        ASSERT_GE(n, 0);
        EXPECT_EQ(def->model_num, n);
        EXPECT_EQ(def->subobj_num, 0);
        EXPECT_TRUE(def->flags & MSS_STEPPED);
        ASSERT_NE(def->stepped_rotation, nullptr);
        EXPECT_EQ(def->stepped_rotation->steps, 4);
    }
    // The pointer must be the same as before. A new record in its place would leak the old one and
    // leave anyone who holds its address with stale data.
    EXPECT_EQ(with_record.stepped_rotation, owned);
    mem_free(with_record.stepped_rotation);
    mem_free(without_record.stepped_rotation);
}

TEST_F(ModelTest, RefusalMessageNamesTheFile)
{
    add_bytes("broken.tof", with_chunks({{"HDR2", hdr2_body(1, {2})}, {"OBJ2", obj2_body(0, -1, "hull")}}));
    refresh();
    // The child ends with 0 when the load is refused as it should be and with 3 when it is not.
    // Neither is 1, the status of the fatal errors, so the three outcomes cannot be confused.
    auto r = testutil::run_in_child([] { exit(model_load("broken.tof", 0, nullptr) == -1 ? 0 : 3); });
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.err.find("Model file <broken.tof> refused: chunk 'HDR2': a detail level root names submodel 2; "
                         "the model has 1"),
              std::string::npos)
        << r.err;
}

TEST_F(ModelTest, FatalFileFaultsEndTheProgramWithTheirMessage)
{
    TofBytes bad_id = modeltest::minimal_model();
    bad_id.bytes[0] = 'X';
    add_bytes("badid.tof", bad_id);
    // Two bytes are too few even for the 4-byte id. The case is run with must_exist at 0 and still
    // ends the program: that argument forgives a missing file, not a bad one.
    add_bytes("tiny.tof", std::string("TS"));
    add_bytes("chunked.tof", with_chunks({{"HDR2", hdr2_body(1)}, {"OBJ2", obj2_body(0, -1, "hull", "", -1, -1, 1)}}));
    refresh();

    struct {
        const char *file;
        int must_exist;
        const char *message;
    } cases[] = {
        {"badid.tof", 1, "Bad ID in model file <badid.tof>"},
        {"tiny.tof", 0, "Bad ID in model file <tiny.tof>"},
        {"chunked.tof", 1, "Model file <chunked.tof> holds a chunked submodel"},
        {"missing.tof", 1, "Can't open model file <missing.tof>"},
    };
    for (const auto &c : cases) {
        // The child does not call exit itself, so the status of 1 checked below has to come from
        // inside model_load.
        auto r = testutil::run_in_child([&] { model_load(c.file, 0, nullptr, c.must_exist); });
        EXPECT_EQ(r.exit_status, 1) << c.file;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // A missing file that is not required is only a failed load.
    testutil::WarningRecorder warnings;
    EXPECT_EQ(load("missing.tof", 0, nullptr, 0), -1);
    // The whole list is compared, so there must be exactly one warning and no further one about a
    // refused file.
    EXPECT_EQ(warnings.messages(), std::vector<std::string>{"Can't open model file <missing.tof>"});
}

TEST_F(ModelTest, DamagedCopiesOfAFullModelNeverCrashTheReader)
{
    add_tof("every.tof", EVERY_CHUNK_MODEL);
    const std::vector<uint8_t> good = file_bytes("every.tof");
    ASSERT_GT(good.size(), 1000u);

    // A fixed pseudo-random series of damages: a 32-bit field set to an edge
    // value, a byte changed, or the file cut short. Every copy must load or
    // be refused; the only other way out is the fatal chunked-layout error.
    uint32_t seed = 12345;
    // The seed is fixed, so each run makes the same damaged files and a failing round can be
    // repeated by its number. The unsigned arithmetic wraps without harm, and the shift drops the
    // low bits, which repeat after a short while in a generator of this kind.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    const int32_t edges[] = {0, -1, 1, 2, 7, 64, 255, 0x7fffffff, (int32_t)0x80000000, 100000, -100000};
    const int rounds = 100;
    for (int round = 0; round < rounds; round++) {
        std::vector<uint8_t> bytes = good;
        uint32_t kind = next() % 3;
        // The place lies between 8 and the size less 5. The first 8 bytes, id and version, are
        // left alone, since a damaged id would end every such round in the same fatal error. At
        // the other end a 4-byte write still fits.
        size_t at = 8 + next() % (bytes.size() - 12);
        if (kind == 0) {
            // Rounding down to a multiple of 4 cannot go below 8, so the id and version stay whole
            // here too.
            at &= ~(size_t)3;
            int32_t v = edges[next() % (sizeof(edges) / sizeof(edges[0]))];
            memcpy(&bytes[at], &v, 4);
        } else if (kind == 1) {
            bytes[at] = (uint8_t)next();
        } else {
            bytes.resize(at);
        }
        add_bytes("damaged" + std::to_string(round) + ".tof", std::string(bytes.begin(), bytes.end()));
    }
    refresh();

    int loaded = 0, refused = 0;
    for (int round = 0; round < rounds; round++) {
        const std::string name = "damaged" + std::to_string(round) + ".tof";
        // Each load has a process of its own. A crash ends only that child and is reported with
        // the file's name, and nothing a damaged model leaves in memory can affect the next round.
        auto r = testutil::run_in_child([&] {
            model_subsystem_info subs[3] = {table_subsystem("turret01"), table_subsystem("engine01"),
                                            table_subsystem("turret02")};
            int n = model_load(name.c_str(), 3, subs, 1);
            // A model that loads is also reset and unloaded, so that bad numbers which got past
            // the reader have a chance to do harm while the child is being watched.
            if (n >= 0) {
                model_reset_instance(n);
                model_unload(n);
            }
            exit(n >= 0 ? 0 : 2);
        });
        // The error text is searched before the exit status is looked at, because the undefined
        // behaviour sanitizer can print a "runtime error" and let the program run on to a normal
        // exit.
        ASSERT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
        ASSERT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
        if (r.exit_status == 1) {
            ASSERT_NE(r.err.find("chunked submodel"), std::string::npos) << name << ": " << r.err;
        } else {
            ASSERT_TRUE(r.exit_status == 0 || r.exit_status == 2)
                << name << ": " << r.exit_status << " signal " << r.signal << "\n" << r.err;
            (r.exit_status == 0 ? loaded : refused)++;
        }
    }
    // Both outcomes must be common. If nearly all copies were refused, the later parts of the
    // reader would hardly be reached; if nearly all loaded, the damage would be testing nothing.
    // Rounds that end in the chunked error count for neither.
    EXPECT_GT(refused, 10);
    EXPECT_GT(loaded, 10);
}
