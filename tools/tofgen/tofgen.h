/*
 * tofgen: writes ".tof" model files from a small text description.
 *
 * The records below hold a parsed description; tofgen_write.cpp turns them
 * into the chunked file, field by field, little-endian. Submodel, path and
 * texture references are kept as written (names or raw numbers) and resolved
 * when the file is written, so a description may refer forward.
 *
 * Invariants:
 * - Every polygon of a shape is stored with its corners wound so that
 *   (p1 - p0) x (p2 - p1) points along its outward plane normal.
 * - Values the description does not give are computed from the geometry
 *   (boxes, radii, centres) or take the documented defaults; a value given
 *   explicitly is written as given, so deliberately odd fixtures are possible.
 */
#ifndef TOOLS_TOFGEN_TOFGEN_H
#define TOOLS_TOFGEN_TOFGEN_H

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 vec3(float x, float y, float z)
{
    Vec3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}
inline Vec3 operator+(Vec3 a, Vec3 b) { return vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 operator-(Vec3 a, Vec3 b) { return vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 operator*(Vec3 a, float s) { return vec3(a.x * s, a.y * s, a.z * s); }
inline float vec_dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 vec_cross(Vec3 a, Vec3 b)
{
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float vec_length(Vec3 a) { return std::sqrt(vec_dot(a, a)); }
inline Vec3 vec_normalise(Vec3 a)
{
    float len = vec_length(a);
    return len > 0 ? a * (1.0f / len) : vec3(1, 0, 0);
}
inline bool vec_equal(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A reference to a submodel or path: a name, or a raw number written as is.
struct ToolRef {
    bool given = false;
    bool is_number = false;
    int number = -1;
    std::string name;
    int line = 0;
};

// Where a polygon goes when its submodel is split by a sort plane.
enum {
    SORT_LIST_AUTO = 0,
    SORT_LIST_PRE,
    SORT_LIST_POST,
};

struct ToolPolygon {
    std::vector<Vec3> corners;
    std::vector<Vec3> normals;  // one per corner
    std::vector<float> u, v;    // one per corner
    Vec3 plane_normal;
    bool textured = false;
    int texture = 0;
    uint8_t colour[3] = {128, 128, 128};
    int sort_list = SORT_LIST_AUTO;
};

struct ToolSubmodel {
    std::string name;
    ToolRef parent;
    Vec3 offset;
    bool has_radius = false;
    float radius = 0;
    bool has_box = false;
    Vec3 box_min, box_max;
    bool has_centre = false;
    Vec3 centre;
    std::string properties;
    int movement_type = -1;
    int movement_axis = -1;
    int reserved = 0;
    std::vector<ToolPolygon> polygons;
    bool bbox_chunk = true;
    bool sorted = false;
    int sort_axis = 0;  // 0 x, 1 y, 2 z
    bool sort_at_given = false;
    float sort_at = 0;
    bool raw_data_given = false;
    std::vector<uint8_t> raw_data;
    int line = 0;
};

struct ToolSpecialPoint {
    std::string name;
    std::string properties;
    Vec3 point;
    float radius = 1;
};

struct ToolSlot {
    Vec3 point;
    Vec3 normal;
};

struct ToolFireBank {
    std::vector<ToolSlot> slots;
};

struct ToolTurretBank {
    ToolRef turret;
    ToolRef barrel;
    Vec3 normal = vec3(0, 0, 1);
    std::vector<Vec3> points;
};

struct ToolDock {
    std::string properties;
    std::vector<ToolRef> paths;
    std::vector<ToolSlot> slots;
};

struct ToolGlowPoint {
    Vec3 point;
    Vec3 normal;
    float radius = 1;
};

struct ToolThrusterBank {
    std::string properties;
    std::vector<ToolGlowPoint> points;
};

struct ToolShieldFace {
    int vertices[3];
};

struct ToolEye {
    ToolRef parent;
    Vec3 point;
    Vec3 normal = vec3(0, 0, 1);
};

struct ToolInsigniaFace {
    int vertices[3];
    float u[3], v[3];
};

struct ToolInsignia {
    int detail_level = 0;
    Vec3 offset;
    std::vector<Vec3> vertices;
    std::vector<ToolInsigniaFace> faces;
};

struct ToolPathPoint {
    Vec3 point;
    float radius = 1;
    std::vector<ToolRef> turrets;
};

struct ToolPath {
    std::string name;
    std::string parent_name;
    std::vector<ToolPathPoint> points;
};

struct ToolGlowBank {
    int phase_offset = 0;
    int on_time = 0;
    int off_time = 0;
    ToolRef parent;
    int detail_level = 0;
    int type = 0;
    std::string bitmap;
    std::vector<ToolGlowPoint> points;
};

struct ToolLight {
    Vec3 point;
    int type = 0;
};

struct ToolCrossSection {
    float depth = 0;
    float radius = 0;
};

// One cross-section of a lofted shape: where it lies along the loft's axis,
// its size across it (width along the first cross axis, height along the
// second), where its centre lies off the axis, and how square its outline
// is (2 an ellipse; larger, a box with rounder or sharper corners). A
// section of no width and height is a point: the hull closes there.
struct ToolSection {
    float along = 0;
    float width = 0, height = 0;
    float off_u = 0, off_v = 0;
    float squareness = 2;
};

struct ToolRawChunk {
    char id[4];
    std::vector<uint8_t> body;
};

struct ToolModel {
    int version = 2117;
    int flags = 0;
    bool has_radius = false;
    float radius = 0;
    bool has_bounds = false;
    Vec3 bounds_min, bounds_max;
    bool has_mass = false;
    float mass = 0;
    bool has_volume = false;
    float volume = 0;
    bool has_mass_centre = false;
    Vec3 mass_centre;
    bool has_inertia = false;
    Vec3 inertia[3];
    std::vector<ToolCrossSection> cross_sections;
    std::vector<ToolLight> lights;
    bool has_autocentre = false;
    Vec3 autocentre;
    std::vector<std::string> textures;
    std::vector<ToolRef> detail_roots;
    std::vector<ToolRef> debris;
    std::vector<ToolSubmodel> submodels;
    std::vector<ToolSpecialPoint> specials;
    std::vector<ToolFireBank> gun_banks;
    std::vector<ToolFireBank> missile_banks;
    std::vector<ToolTurretBank> turret_gun_banks;
    std::vector<ToolTurretBank> turret_missile_banks;
    std::vector<ToolDock> docks;
    std::vector<ToolThrusterBank> thruster_banks;
    bool has_shield = false;
    std::vector<Vec3> shield_vertices;
    std::vector<ToolShieldFace> shield_faces;
    std::vector<ToolEye> eyes;
    std::vector<ToolInsignia> insignias;
    std::vector<ToolPath> paths;
    std::vector<ToolGlowBank> glow_banks;
    std::vector<ToolRawChunk> raw_chunks;
    std::string source_name;
};

// Parses a description text (the name is used in messages). Fails the tool
// with "<name>:<line>: <reason>" on the first error.
void tofgen_parse(const std::string &text, const std::string &name, ToolModel &model);

// Shapes (tofgen_shapes.cpp): append polygons to a list. centre is the
// shape's centre in its submodel's frame; smooth gives corner normals that
// follow the curved surface instead of the flat face normal.
void shape_box(std::vector<ToolPolygon> &out, Vec3 size, Vec3 centre);
void shape_pyramid(std::vector<ToolPolygon> &out, float width, float height, float length, Vec3 centre);
void shape_sphere(std::vector<ToolPolygon> &out, float radius, int segments, int rings, Vec3 centre, bool smooth);
void shape_cylinder(std::vector<ToolPolygon> &out, float radius, float length, int segments, Vec3 centre,
                    bool smooth);
// A hull lofted through cross-sections along an axis (0 x, 1 y, 2 z; the
// cross axes are z and y for x, x and z for y, x and y for z), each outline
// of `segments` corners; the open ends are closed by fans. u runs round the
// outline, v along the axis, repeated tile_u and tile_v times. Corner
// normals are flat; shape_smooth makes them follow the surface.
void shape_loft(std::vector<ToolPolygon> &out, const std::vector<ToolSection> &sections, int axis, int segments,
                Vec3 centre, float tile_u, float tile_v);
// Gives the corners of polygons first .. end shared normals: each corner's
// normal is the area-weighted mean of the planes of the polygons that meet
// at its position and lean less than crease_degrees from its own polygon.
void shape_smooth(std::vector<ToolPolygon> &polys, size_t first, float crease_degrees);
// A polygon from corners as given (their order decides the facing); u and v
// are used when given (one pair per corner), else a planar mapping is made.
void shape_polygon(std::vector<ToolPolygon> &out, const std::vector<Vec3> &corners, const std::vector<float> &uv);
// Newell normal of a corner list, normalised; (0, 0, 0) for a degenerate one.
Vec3 shape_newell_normal(const std::vector<Vec3> &corners);
// Triangles of a closed mesh for the shield: a box or a sphere.
void shape_shield_box(std::vector<Vec3> &vertices, std::vector<ToolShieldFace> &faces, Vec3 size, Vec3 centre);
void shape_shield_sphere(std::vector<Vec3> &vertices, std::vector<ToolShieldFace> &faces, float radius,
                         int segments, int rings, Vec3 centre);

// Builds the whole file. Fails the tool on references that cannot be
// resolved or values the format cannot hold; prints warnings to stderr for
// values the engine's reader is known to refuse or cut.
std::vector<uint8_t> tofgen_write(const ToolModel &model);

// Builds one submodel's data block (chunks 0 to 5); exposed for the writer.
std::vector<uint8_t> tofgen_build_data_block(const ToolSubmodel &sub, int version);

#endif
