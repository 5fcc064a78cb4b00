// Geometric shapes of tofgen: boxes, pyramids, spheres, cylinders and free
// polygons, as polygon lists in a submodel's frame, and closed triangle
// meshes for the shield.
#include "tofgen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

static const float SHAPE_PI = 3.14159265358979f;

// Adding the cross products of neighbouring corners round the closed outline gives a vector along
// the normal, twice the polygon's area long, wherever the origin lies. The unit square (0,0,0),
// (1,0,0), (1,1,0), (0,1,0) sums to (0,0,2) and returns +z; the reverse order returns -z. The
// corners must follow the rim, because the halves of an outline that crosses itself cancel out.
Vec3 shape_newell_normal(const std::vector<Vec3> &corners)
{
    Vec3 sum;
    size_t n = corners.size();
    for (size_t i = 0; i < n; i++) {
        sum = sum + vec_cross(corners[i], corners[(i + 1) % n]);
    }
    // An outline without area gives the zero vector and is returned as it is, since it has no
    // direction to normalise. shape_loft_polygon tests for this length of 0 to reject such
    // polygons.
    if (vec_length(sum) == 0) {
        return sum;
    }
    return vec_normalise(sum);
}

// Fills u and v by projecting the corners onto the two axes that the plane
// normal leans on least, scaled to 0..1 over the polygon.
static void shape_planar_uv(ToolPolygon &poly)
{
    Vec3 n = poly.plane_normal;
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    size_t count = poly.corners.size();
    std::vector<float> a(count), b(count);
    for (size_t i = 0; i < count; i++) {
        const Vec3 &p = poly.corners[i];
        if (ax >= ay && ax >= az) {
            a[i] = p.z;
            b[i] = p.y;
        } else if (ay >= az) {
            a[i] = p.x;
            b[i] = p.z;
        } else {
            a[i] = p.x;
            b[i] = p.y;
        }
    }
    float amin = *std::min_element(a.begin(), a.end()), amax = *std::max_element(a.begin(), a.end());
    float bmin = *std::min_element(b.begin(), b.end()), bmax = *std::max_element(b.begin(), b.end());
    poly.u.resize(count);
    poly.v.resize(count);
    for (size_t i = 0; i < count; i++) {
        // Each axis is stretched separately, so the texture fills the polygon whatever its
        // proportions: with x from -2 to 2, a corner at x = 1 gets u = 0.75. v is turned over, so
        // the largest b gets 0. An axis without extent gives 0 instead of dividing zero by zero.
        poly.u[i] = amax > amin ? (a[i] - amin) / (amax - amin) : 0.0f;
        poly.v[i] = bmax > bmin ? 1.0f - (b[i] - bmin) / (bmax - bmin) : 0.0f;
    }
}

// Sets the plane normal and turns the corner order around when the polygon
// faces inwards (towards inside_point). Per-corner arrays are turned with it.
static void shape_orient(ToolPolygon &poly, Vec3 inside_point)
{
    Vec3 n = shape_newell_normal(poly.corners);
    Vec3 centroid;
    for (const Vec3 &c : poly.corners) {
        centroid = centroid + c;
    }
    centroid = centroid * (1.0f / poly.corners.size());
    if (vec_dot(n, centroid - inside_point) < 0) {
        // Arrays that are still empty are left as they are by the reversal, which lets
        // shape_flat_face orient a polygon before it has normals or texture coordinates.
        std::reverse(poly.corners.begin(), poly.corners.end());
        std::reverse(poly.normals.begin(), poly.normals.end());
        std::reverse(poly.u.begin(), poly.u.end());
        std::reverse(poly.v.begin(), poly.v.end());
        n = n * -1.0f;
    }
    poly.plane_normal = n;
}

// A flat face of a convex shape: corners in any order, outward from centre.
static ToolPolygon shape_flat_face(const std::vector<Vec3> &corners, Vec3 centre)
{
    ToolPolygon poly;
    poly.corners = corners;
    shape_orient(poly, centre);
    poly.normals.assign(poly.corners.size(), poly.plane_normal);
    shape_planar_uv(poly);
    return poly;
}

// Each face lists its four corners round the rim without regard to direction, because
// shape_flat_face turns them away from c. The faces pass the same x0..z1 values, so corners that
// meet are bit for bit equal and later share one vertex in PointTable.
void shape_box(std::vector<ToolPolygon> &out, Vec3 size, Vec3 c)
{
    float x0 = c.x - size.x / 2, x1 = c.x + size.x / 2;
    float y0 = c.y - size.y / 2, y1 = c.y + size.y / 2;
    float z0 = c.z - size.z / 2, z1 = c.z + size.z / 2;
    out.push_back(shape_flat_face({vec3(x1, y0, z0), vec3(x1, y1, z0), vec3(x1, y1, z1), vec3(x1, y0, z1)}, c));
    out.push_back(shape_flat_face({vec3(x0, y0, z0), vec3(x0, y1, z0), vec3(x0, y1, z1), vec3(x0, y0, z1)}, c));
    out.push_back(shape_flat_face({vec3(x0, y1, z0), vec3(x1, y1, z0), vec3(x1, y1, z1), vec3(x0, y1, z1)}, c));
    out.push_back(shape_flat_face({vec3(x0, y0, z0), vec3(x1, y0, z0), vec3(x1, y0, z1), vec3(x0, y0, z1)}, c));
    out.push_back(shape_flat_face({vec3(x0, y0, z1), vec3(x1, y0, z1), vec3(x1, y1, z1), vec3(x0, y1, z1)}, c));
    out.push_back(shape_flat_face({vec3(x0, y0, z0), vec3(x1, y0, z0), vec3(x1, y1, z0), vec3(x0, y1, z0)}, c));
}

// The base lies at the low z end and the apex points to +z. c is the middle of the enclosing box,
// not of the solid: with length 8 and c.z = 0 the base is at -4, the apex at 4 and the inside
// point at -2.
void shape_pyramid(std::vector<ToolPolygon> &out, float width, float height, float length, Vec3 c)
{
    float x0 = c.x - width / 2, x1 = c.x + width / 2;
    float y0 = c.y - height / 2, y1 = c.y + height / 2;
    float z0 = c.z - length / 2;
    Vec3 apex = vec3(c.x, c.y, c.z + length / 2);
    // The inside point is the centroid of the solid, a quarter up from the base.
    Vec3 inside = vec3(c.x, c.y, z0 + length / 4);
    out.push_back(shape_flat_face({vec3(x0, y0, z0), vec3(x1, y0, z0), apex}, inside));
    out.push_back(shape_flat_face({vec3(x1, y0, z0), vec3(x1, y1, z0), apex}, inside));
    out.push_back(shape_flat_face({vec3(x1, y1, z0), vec3(x0, y1, z0), apex}, inside));
    out.push_back(shape_flat_face({vec3(x0, y1, z0), vec3(x0, y0, z0), apex}, inside));
    out.push_back(shape_flat_face({vec3(x0, y0, z0), vec3(x1, y0, z0), vec3(x1, y1, z0), vec3(x0, y1, z0)}, inside));
}

// Point of a sphere ring: ring 0 is the top pole (+y), ring `rings` the
// bottom; the poles are exact so that their corners share one vertex.
static Vec3 shape_sphere_point(float radius, int ring, int rings, int seg, int segments)
{
    if (ring == 0) {
        return vec3(0, radius, 0);
    }
    if (ring == rings) {
        return vec3(0, -radius, 0);
    }
    float theta = SHAPE_PI * ring / rings;
    float phi = 2 * SHAPE_PI * (seg % segments) / segments;
    float r = radius * std::sin(theta);
    return vec3(r * std::cos(phi), radius * std::cos(theta), r * std::sin(phi));
}

// The top and bottom rings become triangles and the rings between them quads. With 8 segments and
// 4 rings that is 8 + 16 + 8 = 32 polygons. rings has to be at least 2, so that a ring of points
// exists between the poles.
void shape_sphere(std::vector<ToolPolygon> &out, float radius, int segments, int rings, Vec3 c, bool smooth)
{
    for (int i = 0; i < rings; i++) {
        for (int j = 0; j < segments; j++) {
            ToolPolygon poly;
            std::vector<int> ring_of, seg_of;
            if (i == 0) {
                ring_of = {0, 1, 1};
                seg_of = {j, j, j + 1};
            } else if (i == rings - 1) {
                ring_of = {i, i, rings};
                seg_of = {j, j + 1, j};
            } else {
                ring_of = {i, i, i + 1, i + 1};
                seg_of = {j, j + 1, j + 1, j};
            }
            for (size_t k = 0; k < ring_of.size(); k++) {
                Vec3 p = shape_sphere_point(radius, ring_of[k], rings, seg_of[k], segments);
                poly.corners.push_back(p + c);
                // p is still relative to the sphere's centre here, so its direction is the smooth
                // surface normal; c is added to the corner alone.
                poly.normals.push_back(vec_normalise(p));
                // Uses the segment number before wrapping, so the last column runs up to u = 1
                // instead of jumping back to 0 across the whole texture.
                poly.u.push_back((float)seg_of[k] / segments);
                poly.v.push_back((float)ring_of[k] / rings);
            }
            // Runs in the flat case too, since it sets plane_normal, which then replaces the
            // radial normals. In the smooth case it turns the radial normals together with their
            // corners.
            shape_orient(poly, c);
            if (!smooth) {
                poly.normals.assign(poly.corners.size(), poly.plane_normal);
            }
            out.push_back(poly);
        }
    }
}

// The axis runs along z. The sides are quads, and each cap is one polygon with `segments` corners,
// so more than 25 segments make tofgen_build_data_block warn about the caps. The caps get flat
// normals even when smooth is set.
void shape_cylinder(std::vector<ToolPolygon> &out, float radius, float length, int segments, Vec3 c, bool smooth)
{
    float z0 = c.z - length / 2, z1 = c.z + length / 2;
    std::vector<Vec3> rim(segments);
    for (int j = 0; j < segments; j++) {
        float phi = 2 * SHAPE_PI * j / segments;
        rim[j] = vec3(radius * std::cos(phi), radius * std::sin(phi), 0);
    }
    for (int j = 0; j < segments; j++) {
        // The corner index wraps to 0 to close the tube, while u1 below uses j + 1 unwrapped so
        // that the last quad ends at u = 1.
        int k = (j + 1) % segments;
        ToolPolygon poly;
        poly.corners = {vec3(c.x + rim[j].x, c.y + rim[j].y, z0), vec3(c.x + rim[k].x, c.y + rim[k].y, z0),
                        vec3(c.x + rim[k].x, c.y + rim[k].y, z1), vec3(c.x + rim[j].x, c.y + rim[j].y, z1)};
        poly.normals = {vec_normalise(rim[j]), vec_normalise(rim[k]), vec_normalise(rim[k]), vec_normalise(rim[j])};
        float u0 = (float)j / segments, u1 = (float)(j + 1) / segments;
        poly.u = {u0, u1, u1, u0};
        poly.v = {1, 1, 0, 0};
        shape_orient(poly, c);
        if (!smooth) {
            poly.normals.assign(poly.corners.size(), poly.plane_normal);
        }
        out.push_back(poly);
    }
    std::vector<Vec3> front, back;
    for (int j = 0; j < segments; j++) {
        front.push_back(vec3(c.x + rim[j].x, c.y + rim[j].y, z1));
        back.push_back(vec3(c.x + rim[j].x, c.y + rim[j].y, z0));
    }
    out.push_back(shape_flat_face(front, c));
    out.push_back(shape_flat_face(back, c));
}

// A free polygon has no inside, so the corner order is kept as given and decides which way it
// faces. uv holds u and v in turn, two numbers a corner: 4 corners need 8. Any other count falls
// back to the planar projection.
void shape_polygon(std::vector<ToolPolygon> &out, const std::vector<Vec3> &corners, const std::vector<float> &uv)
{
    ToolPolygon poly;
    poly.corners = corners;
    poly.plane_normal = shape_newell_normal(corners);
    poly.normals.assign(corners.size(), poly.plane_normal);
    if (uv.size() == corners.size() * 2) {
        for (size_t i = 0; i < corners.size(); i++) {
            poly.u.push_back(uv[i * 2]);
            poly.v.push_back(uv[i * 2 + 1]);
        }
    } else {
        shape_planar_uv(poly);
    }
    out.push_back(poly);
}

// Appends a triangle, turned to face away from inside.
static void shape_shield_triangle(const std::vector<Vec3> &vertices, std::vector<ToolShieldFace> &faces, int a, int b,
                                  int c, Vec3 inside)
{
    Vec3 n = vec_cross(vertices[b] - vertices[a], vertices[c] - vertices[b]);
    Vec3 centroid = (vertices[a] + vertices[b] + vertices[c]) * (1.0f / 3);
    ToolShieldFace f;
    if (vec_dot(n, centroid - inside) < 0) {
        f.vertices[0] = a;
        f.vertices[1] = c;
        f.vertices[2] = b;
    } else {
        f.vertices[0] = a;
        f.vertices[1] = b;
        f.vertices[2] = c;
    }
    faces.push_back(f);
}

void shape_shield_box(std::vector<Vec3> &vertices, std::vector<ToolShieldFace> &faces, Vec3 size, Vec3 c)
{
    // Numbering starts after the vertices already there, so several shapes can be appended to one
    // shield mesh.
    int base = (int)vertices.size();
    for (int i = 0; i < 8; i++) {
        // Bit 0 of i picks the x side, bit 1 the y side and bit 2 the z side: corner 5 is high x,
        // low y, high z. In the table below, {1, 3, 7, 5} are the corners with bit 0 set, which is
        // the +x face.
        vertices.push_back(vec3(c.x + ((i & 1) ? size.x : -size.x) / 2, c.y + ((i & 2) ? size.y : -size.y) / 2,
                                c.z + ((i & 4) ? size.z : -size.z) / 2));
    }
    // Each face as a quad of corner bits, split along one diagonal.
    static const int quads[6][4] = {{1, 3, 7, 5}, {0, 2, 6, 4}, {2, 3, 7, 6}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 1, 3, 2}};
    for (const auto &q : quads) {
        shape_shield_triangle(vertices, faces, base + q[0], base + q[1], base + q[2], c);
        shape_shield_triangle(vertices, faces, base + q[0], base + q[2], base + q[3], c);
    }
}

// Vertices are shared by number rather than repeated per triangle, because shield_neighbour finds
// adjoining faces by equal vertex numbers. 8 segments and 4 rings give 2 + 3 * 8 = 26 vertices and
// 16 + 32 = 48 faces. rings has to be at least 2.
void shape_shield_sphere(std::vector<Vec3> &vertices, std::vector<ToolShieldFace> &faces, float radius, int segments,
                         int rings, Vec3 c)
{
    int base = (int)vertices.size();
    // Vertex numbering: top pole, then rings 1 .. rings-1 of `segments` each,
    // then the bottom pole.
    vertices.push_back(c + vec3(0, radius, 0));
    for (int i = 1; i < rings; i++) {
        for (int j = 0; j < segments; j++) {
            vertices.push_back(c + shape_sphere_point(radius, i, rings, j, segments));
        }
    }
    vertices.push_back(c + vec3(0, -radius, 0));
    int bottom = (int)vertices.size() - 1;
    // Valid for rings 1 to rings - 1; the poles are reached through base and bottom. With 8
    // segments, at(2, 3) is base + 1 + 8 + 3 = base + 12, and segment 8 wraps to segment 0 of the
    // same ring.
    auto at = [&](int ring, int seg) { return base + 1 + (ring - 1) * segments + (seg % segments); };
    for (int j = 0; j < segments; j++) {
        shape_shield_triangle(vertices, faces, base, at(1, j), at(1, j + 1), c);
        shape_shield_triangle(vertices, faces, bottom, at(rings - 1, j + 1), at(rings - 1, j), c);
        for (int i = 1; i < rings - 1; i++) {
            shape_shield_triangle(vertices, faces, at(i, j), at(i, j + 1), at(i + 1, j + 1), c);
            shape_shield_triangle(vertices, faces, at(i, j), at(i + 1, j + 1), at(i + 1, j), c);
        }
    }
}

// A point of a loft in the model frame from its place along the axis and
// across it.
static Vec3 shape_loft_point(int axis, float along, float u, float v, Vec3 c)
{
    if (axis == 0) {
        return vec3(c.x + along, c.y + v, c.z + u);
    }
    if (axis == 1) {
        return vec3(c.x + u, c.y + along, c.z + v);
    }
    return vec3(c.x + u, c.y + v, c.z + along);
}

// A polygon of the loft from its corners (repeated corners dropped, as
// where an outline has closed to a point), wound away from inside; false
// when nothing with an area is left.
static bool shape_loft_polygon(ToolPolygon &poly, const std::vector<Vec3> &corners, const std::vector<float> &u,
                               const std::vector<float> &v, Vec3 inside)
{
    for (size_t k = 0; k < corners.size(); k++) {
        const size_t next = (k + 1) % corners.size();
        // Of a run of equal corners the last one stays, with its own u and v. A quad whose far
        // section is a single point loses its third corner and becomes a triangle; when the
        // corners are all equal nothing is left. poly must arrive empty, as the corners are
        // appended.
        if (vec_equal(corners[k], corners[next])) {
            continue;
        }
        poly.corners.push_back(corners[k]);
        poly.u.push_back(u[k]);
        poly.v.push_back(v[k]);
    }
    if (poly.corners.size() < 3 || vec_length(shape_newell_normal(poly.corners)) == 0) {
        return false;
    }
    poly.normals.assign(poly.corners.size(), vec3(0, 0, 0));
    shape_orient(poly, inside);
    poly.normals.assign(poly.corners.size(), poly.plane_normal);
    return true;
}

// Each pair of neighbouring sections is joined by a band of `segments` quads, and each open end is
// closed by a fan of triangles. Rim corners are computed once in rings and reused by bands and
// caps, so that shape_smooth and PointTable recognise them as the same point.
void shape_loft(std::vector<ToolPolygon> &out, const std::vector<ToolSection> &sections, int axis, int segments,
                Vec3 c, float tile_u, float tile_v)
{
    const size_t count = sections.size();
    // Outline corners of every section, and the unit outline (-1..1) the
    // caps take their texture coordinates from.
    std::vector<std::vector<Vec3>> rings(count);
    std::vector<float> unit_u(segments), unit_v(segments);
    for (int j = 0; j < segments; j++) {
        const float t = 2 * SHAPE_PI * j / segments;
        const float ct = std::cos(t), st = std::sin(t);
        unit_u[j] = ct;
        unit_v[j] = st;
    }
    std::vector<Vec3> centres(count);
    std::vector<float> along_v(count, 0);
    for (size_t i = 0; i < count; i++) {
        const ToolSection &s = sections[i];
        // The exponent shapes the outline: squareness 2 gives 1 and an ellipse, 1 gives 2 and a
        // diamond, and 4 gives 0.5, which pushes the 45 degree point from 0.71 out to 0.84,
        // towards the corner. The power is taken of the absolute value and the sign put back, as a
        // negative base with a fractional exponent gives NaN.
        const float power = 2.0f / s.squareness;
        for (int j = 0; j < segments; j++) {
            const float pu = std::copysign(std::pow(std::fabs(unit_u[j]), power), unit_u[j]);
            const float pv = std::copysign(std::pow(std::fabs(unit_v[j]), power), unit_v[j]);
            // Snap values the power left a hair off zero, so that a section
            // of no width closes exactly.
            const float u = s.width > 0 ? s.off_u + s.width / 2 * pu : s.off_u;
            const float v = s.height > 0 ? s.off_v + s.height / 2 * pv : s.off_v;
            rings[i].push_back(shape_loft_point(axis, s.along, u, v, c));
        }
        centres[i] = shape_loft_point(axis, s.along, s.off_u, s.off_v, c);
        if (i > 0) {
            // Distance is measured along the line of centres, so v follows length and not section
            // count: centres at 0, 2 and 10 get v = 0, 0.2 and 1 when tile_v is 1.
            along_v[i] = along_v[i - 1] + vec_length(centres[i] - centres[i - 1]);
        }
    }
    const float length = count > 1 ? along_v[count - 1] : 0;
    for (size_t i = 0; i + 1 < count; i++) {
        const Vec3 inside = (centres[i] + centres[i + 1]) * 0.5f;
        const float v0 = length > 0 ? along_v[i] / length * tile_v : 0;
        const float v1 = length > 0 ? along_v[i + 1] / length * tile_v : 0;
        for (int j = 0; j < segments; j++) {
            const int k = (j + 1) % segments;
            const float u0 = (float)j / segments * tile_u, u1 = (float)(j + 1) / segments * tile_u;
            ToolPolygon poly;
            if (shape_loft_polygon(poly, {rings[i][j], rings[i][k], rings[i + 1][k], rings[i + 1][j]},
                                   {u0, u1, u1, u0}, {v0, v0, v1, v1}, inside)) {
                out.push_back(poly);
            }
        }
    }
    // Caps: a fan from the centre of an end section that has an outline.
    for (size_t end : {(size_t)0, count - 1}) {
        // Has to come before any use of end: with no sections, count - 1 wraps round to a huge
        // index.
        if (count < 2) {
            break;
        }
        const ToolSection &s = sections[end];
        if (s.width <= 0 || s.height <= 0) {
            continue;
        }
        const Vec3 inside = centres[end == 0 ? 1 : count - 2];
        // One plane for the whole fan, so that its triangles share their
        // corners' normals exactly.
        Vec3 cap_normal = shape_newell_normal(rings[end]);
        if (vec_dot(cap_normal, centres[end] - inside) < 0) {
            cap_normal = cap_normal * -1.0f;
        }
        for (int j = 0; j < segments; j++) {
            const int k = (j + 1) % segments;
            ToolPolygon poly;
            if (shape_loft_polygon(poly, {centres[end], rings[end][j], rings[end][k]},
                                   {0.5f, 0.5f + 0.5f * unit_u[j], 0.5f + 0.5f * unit_u[k]},
                                   {0.5f, 0.5f - 0.5f * unit_v[j], 0.5f - 0.5f * unit_v[k]}, inside)) {
                // A cap lies across the axis: its fan must face away from the
                // next section, not from the middle of its own triangle.
                if (vec_dot(poly.plane_normal, centres[end] - inside) < 0) {
                    std::reverse(poly.corners.begin(), poly.corners.end());
                    std::reverse(poly.u.begin(), poly.u.end());
                    std::reverse(poly.v.begin(), poly.v.end());
                }
                if (vec_length(cap_normal) > 0) {
                    poly.plane_normal = cap_normal;
                }
                poly.normals.assign(poly.corners.size(), poly.plane_normal);
                out.push_back(poly);
            }
        }
    }
}

// Polygons before first are neither changed nor counted as neighbours. plane_normal must already
// be set and normals must hold one entry per corner, because entries are overwritten and not
// added. Two faces blend when the angle between their normals is within the crease: at 45 degrees
// the limit is 0.707, so a box, whose adjoining faces have dot product 0, keeps its hard edges.
void shape_smooth(std::vector<ToolPolygon> &polys, size_t first, float crease_degrees)
{
    const float min_cos = std::cos(crease_degrees * SHAPE_PI / 180.0f);
    // Polygons meeting at each corner position (positions compared exactly:
    // the shapes compute a shared corner once).
    std::map<std::array<uint32_t, 3>, std::vector<size_t>> at;
    auto key = [](Vec3 p) {
        std::array<uint32_t, 3> k;
        memcpy(&k[0], &p.x, 4);
        memcpy(&k[1], &p.y, 4);
        memcpy(&k[2], &p.z, 4);
        return k;
    };
    std::vector<float> area(polys.size(), 0);
    for (size_t i = first; i < polys.size(); i++) {
        Vec3 sum;
        const std::vector<Vec3> &cs = polys[i].corners;
        for (size_t k = 0; k < cs.size(); k++) {
            sum = sum + vec_cross(cs[k], cs[(k + 1) % cs.size()]);
        }
        area[i] = vec_length(sum) / 2;
        for (const Vec3 &p : cs) {
            std::vector<size_t> &list = at[key(p)];
            // i only grows, so looking at the last entry is enough to keep a polygon from being
            // listed twice at one position.
            if (list.empty() || list.back() != i) {
                list.push_back(i);
            }
        }
    }
    for (size_t i = first; i < polys.size(); i++) {
        ToolPolygon &poly = polys[i];
        for (size_t k = 0; k < poly.corners.size(); k++) {
            Vec3 sum;
            for (size_t other : at[key(poly.corners[k])]) {
                if (vec_dot(polys[other].plane_normal, poly.plane_normal) >= min_cos) {
                    // Weighting by area keeps a sliver from pulling the normal as hard as a large
                    // face does. The polygon itself is in the list as well; should the sum still
                    // be zero, the flat normal is used.
                    sum = sum + polys[other].plane_normal * area[other];
                }
            }
            poly.normals[k] = vec_length(sum) > 0 ? vec_normalise(sum) : poly.plane_normal;
        }
    }
}
