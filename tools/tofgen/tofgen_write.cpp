// The ".tof" file writer of tofgen: the frame, every chunk and the submodel
// data blocks, field by field, little-endian.
#include "tofgen.h"

#include "../common/tool_common.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <map>

namespace {

// Chunk ids of the submodel data block.
const int DATA_END = 0;
// These ids and their lengths follow another rule than the file frame: the length of a bounding
// box, polygon, vertex or sort chunk includes its own 8 bytes of id and length, while the end
// chunk stores 0.
const int DATA_DEFPOINTS = 1;
const int DATA_FLATPOLY = 2;
const int DATA_TMAPPOLY = 3;
const int DATA_SORT = 4;
const int DATA_BOUNDBOX = 5;

// Fixed capacities and limits of the engine's reader; the writer warns when a
// description goes past them (the file stays well-formed: the reader cuts
// long strings and extra turret points, and refuses the other counts).
const int LIMIT_NAME = 31;
// The limits lead to warnings alone; counts and strings are still written in full, so the stored
// lengths match the bytes that follow.
const int LIMIT_PROPERTIES = 255;
const int LIMIT_TEXTURE_NAME = 126;
const int LIMIT_PATH_NAME = 30;
const int LIMIT_DETAIL_LEVELS = 8;
const int LIMIT_DEBRIS = 32;
const int LIMIT_TEXTURES = 64;
const int LIMIT_BANK_SLOTS = 25;
const int LIMIT_TURRET_POINTS = 10;
const int LIMIT_EYES = 10;
const int LIMIT_INSIGNIAS = 6;
const int LIMIT_INSIGNIA_FACES = 10;
const int LIMIT_INSIGNIA_VERTICES = 20;
const int LIMIT_POLYGON_CORNERS = 25;

// Declared apart from its definition because the format attribute is attached to a declaration;
// with it the compiler checks the arguments against the format string.
void warn(const char *format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "%s: warning: ", tool_name());
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
}

void put_vec3(ByteWriter &w, Vec3 v)
{
    w.put_f32(v.x);
    w.put_f32(v.y);
    w.put_f32(v.z);
}

// Writes the length and then the bytes, with neither terminator nor padding. A string over the
// limit gets a warning and is still written whole.
void put_string(ByteWriter &w, const std::string &s, int limit, const char *what)
{
    if ((int)s.size() > limit) {
        warn("%s '%s' is longer than the reader keeps (%d characters)", what, s.c_str(), limit);
    }
    w.put_i32((int32_t)s.size());
    w.put_bytes(s.data(), s.size());
}

// Starts a chunk of the file frame; returns where its length goes.
size_t chunk_begin(ByteWriter &w, const char *id)
{
    w.put_id(id);
    size_t at = w.size();
    w.put_i32(0);
    return at;
}

// length_at is the value chunk_begin returned. The stored length covers the body alone, so the 4
// bytes of the length field are taken off: with the field at 12 and the writer now at 40, it
// becomes 24.
void chunk_end(ByteWriter &w, size_t length_at)
{
    w.patch_i32(length_at, (int32_t)(w.size() - length_at - 4));
}

// Gives -1 for a reference left out, which the callers store as "none". A number is passed on
// without comparing it with the submodel count, and the parent walks in derive and is_in_tree stop
// at one outside the list. Of several submodels with the same name the first is taken.
int resolve_submodel(const ToolModel &model, const ToolRef &ref)
{
    if (!ref.given) {
        return -1;
    }
    if (ref.is_number) {
        return ref.number;
    }
    for (size_t i = 0; i < model.submodels.size(); i++) {
        if (model.submodels[i].name == ref.name) {
            return (int)i;
        }
    }
    tool_fail("%s:%d: no submodel named '%s'", model.source_name.c_str(), ref.line, ref.name.c_str());
}

// Unlike resolve_submodel it has no answer for an absent reference: a name that matches no path
// ends in tool_fail. Path numbers are positions in model.paths, the order in which the PATH chunk
// stores them.
int resolve_path(const ToolModel &model, const ToolRef &ref)
{
    if (ref.is_number) {
        return ref.number;
    }
    for (size_t i = 0; i < model.paths.size(); i++) {
        if (model.paths[i].name == ref.name) {
            return (int)i;
        }
    }
    tool_fail("%s:%d: no path named '%s'", model.source_name.c_str(), ref.line, ref.name.c_str());
}

struct Bounds {
    bool any = false;
    Vec3 min, max;

    void add(Vec3 p)
    {
        // The first point sets both corners. Starting from a zero box instead would draw the
        // origin into the bounds: points at x = 10 and 12 must give 10..12, not 0..12.
        if (!any) {
            min = max = p;
            any = true;
            return;
        }
        min = vec3(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = vec3(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
};

Bounds polygon_bounds(const std::vector<const ToolPolygon *> &polys)
{
    Bounds b;
    for (const ToolPolygon *p : polys) {
        for (const Vec3 &c : p->corners) {
            b.add(c);
        }
    }
    return b;
}

// Vertex and normal numbering of one submodel's definition chunk.
struct PointTable {
    std::vector<Vec3> positions;
    std::vector<std::vector<Vec3>> normals;  // per vertex
    std::map<std::array<uint32_t, 3>, int> lookup;
    std::vector<int> first_normal;  // per vertex, after finish()

    // Compares the bits of the floats, so positions match only when they are exactly equal, and
    // the map has a strict order for any bit pattern, which float comparison lacks for NaN.
    static std::array<uint32_t, 3> key(Vec3 p)
    {
        std::array<uint32_t, 3> k;
        memcpy(&k[0], &p.x, 4);
        memcpy(&k[1], &p.y, 4);
        memcpy(&k[2], &p.z, 4);
        return k;
    }

    // Registers a corner; returns its vertex number and local normal number.
    std::pair<int, int> add(Vec3 p, Vec3 n)
    {
        auto k = key(p);
        auto it = lookup.find(k);
        int v;
        if (it == lookup.end()) {
            v = (int)positions.size();
            positions.push_back(p);
            normals.emplace_back();
            lookup[k] = v;
        } else {
            v = it->second;
        }
        std::vector<Vec3> &list = normals[v];
        for (size_t i = 0; i < list.size(); i++) {
            if (vec_equal(list[i], n)) {
                return {v, (int)i};
            }
        }
        list.push_back(n);
        return {v, (int)list.size() - 1};
    }

    // Call after the last add(): lists of 3, 1 and 2 normals give starts of 0, 3 and 4, so the
    // second normal of vertex 2 is number 5. A later add() could lengthen a list and shift the
    // starts after it.
    int finish()
    {
        int total = 0;
        first_normal.clear();
        for (const auto &list : normals) {
            // The count of each vertex is stored in one byte by tofgen_build_data_block, so a
            // larger list could not be written correctly; this stops the tool instead of warning.
            if (list.size() > 255) {
                tool_fail("a vertex has more than 255 normals");
            }
            first_normal.push_back(total);
            total += (int)list.size();
        }
        if (positions.size() > 32767 || total > 32767) {
            tool_fail("a submodel has more than 32767 vertices or normals (16-bit corner numbers)");
        }
        return total;
    }
};

// A corner as stored in the file: its vertex number and the normal's number over the whole
// submodel, not within the vertex.
struct CornerRef {
    int vertex;
    int normal;
};

void put_bbox_chunk(ByteWriter &w, const Bounds &b)
{
    w.put_i32(DATA_BOUNDBOX);
    // 8 bytes of id and length plus two vectors of 12 bytes.
    w.put_i32(32);
    put_vec3(w, b.min);
    put_vec3(w, b.max);
}

void put_end_chunk(ByteWriter &w)
{
    w.put_i32(DATA_END);
    w.put_i32(0);
}

// refs must run parallel to poly.corners, and a textured polygon needs a u and v for each corner.
// The centre is the plain average of the corners and the radius the distance to the farthest one,
// so the sphere encloses the polygon.
void put_polygon_chunk(ByteWriter &w, const ToolPolygon &poly, const std::vector<CornerRef> &refs)
{
    int c = (int)poly.corners.size();
    Vec3 centre;
    for (const Vec3 &p : poly.corners) {
        centre = centre + p;
    }
    centre = centre * (1.0f / c);
    float radius = 0;
    for (const Vec3 &p : poly.corners) {
        radius = std::max(radius, vec_length(p - centre));
    }
    w.put_i32(poly.textured ? DATA_TMAPPOLY : DATA_FLATPOLY);
    // The fixed part is 8 bytes of id and length, 24 for normal and centre, 4 for the radius, 4
    // for the count and 4 for texture or colour. A corner takes 4 bytes, plus 8 for u and v: a
    // textured quad is 92 bytes, a flat triangle 56. A field added below has to be added here too.
    w.put_i32(poly.textured ? 44 + 12 * c : 44 + 4 * c);
    put_vec3(w, poly.plane_normal);
    put_vec3(w, centre);
    w.put_f32(radius);
    w.put_i32(c);
    if (poly.textured) {
        w.put_i32(poly.texture);
    } else {
        w.put_u8(poly.colour[0]);
        w.put_u8(poly.colour[1]);
        w.put_u8(poly.colour[2]);
        // Fills the colour up to 4 bytes, so that the corners start at the same offset as after a
        // texture number.
        w.put_u8(0);
    }
    for (int i = 0; i < c; i++) {
        w.put_i16(refs[i].vertex);
        w.put_i16(refs[i].normal);
        if (poly.textured) {
            w.put_f32(poly.u[i]);
            w.put_f32(poly.v[i]);
        }
    }
}

// A chunk list of polygons ending in an end chunk, led by a bounding box
// chunk when asked.
void put_polygon_list(ByteWriter &w, const std::vector<const ToolPolygon *> &polys,
                      const std::map<const ToolPolygon *, std::vector<CornerRef>> &refs, bool bbox)
{
    // The box covers the polygons of this list alone, not the whole submodel, and an empty list
    // gets none because it has no bounds.
    if (bbox && !polys.empty()) {
        put_bbox_chunk(w, polygon_bounds(polys));
    }
    for (const ToolPolygon *p : polys) {
        put_polygon_chunk(w, *p, refs.at(p));
    }
    put_end_chunk(w);
}

}  // namespace

// Raw data given in the description is returned unchanged, before any polygon is looked at.
// Otherwise the block is the vertex chunk, an optional bounding box, then the polygons either as
// one plain list or inside a sort chunk, closed by an end chunk. The vertices have to come first
// because the polygon chunks refer to them by number.
std::vector<uint8_t> tofgen_build_data_block(const ToolSubmodel &sub, int version)
{
    if (sub.raw_data_given) {
        return sub.raw_data;
    }
    ByteWriter w;
    if (sub.polygons.empty()) {
        put_end_chunk(w);
        return w.bytes;
    }
    PointTable table;
    // Holds the vertex and local normal number of each corner, by polygon. Final normal numbers
    // are known only after finish(), hence the second pass below.
    std::vector<std::vector<std::pair<int, int>>> local(sub.polygons.size());
    for (size_t i = 0; i < sub.polygons.size(); i++) {
        const ToolPolygon &p = sub.polygons[i];
        if ((int)p.corners.size() > LIMIT_POLYGON_CORNERS) {
            warn("submodel '%s' has a polygon of %zu corners; the collision code skips those", sub.name.c_str(),
                 p.corners.size());
        }
        for (size_t k = 0; k < p.corners.size(); k++) {
            local[i].push_back(table.add(p.corners[k], p.normals[k]));
        }
    }
    int normal_total = table.finish();
    // Keyed by the address of each polygon in sub.polygons, so that the sorted lists can find
    // their corner numbers after the polygons have been divided up.
    std::map<const ToolPolygon *, std::vector<CornerRef>> refs;
    for (size_t i = 0; i < sub.polygons.size(); i++) {
        std::vector<CornerRef> r;
        for (const auto &vn : local[i]) {
            r.push_back(CornerRef{vn.first, table.first_normal[vn.first] + vn.second});
        }
        refs[&sub.polygons[i]] = r;
    }

    // Vertex definitions: the vertex data start on a 4-byte boundary.
    int n = (int)table.positions.size();
    // 20 bytes of fixed fields and one count byte per vertex, rounded up to a multiple of 4. 5
    // vertices end at 25 and the data start at 28 after 3 zero bytes; 8 vertices end at 28 and
    // need none.
    int data_offset = (20 + n + 3) & ~3;
    int defpoints_size = data_offset + 12 * (n + normal_total);
    w.put_i32(DATA_DEFPOINTS);
    w.put_i32(defpoints_size);
    w.put_i32(n);
    w.put_i32(normal_total);
    w.put_i32(data_offset);
    for (int v = 0; v < n; v++) {
        w.put_u8((uint32_t)table.normals[v].size());
    }
    w.put_zeros(data_offset - 20 - n);
    // Each vertex is followed directly by its own normals. This is the order in which finish()
    // counted them, so the stored normal numbers hold only as long as both walk the vertices
    // alike.
    for (int v = 0; v < n; v++) {
        put_vec3(w, table.positions[v]);
        for (const Vec3 &nv : table.normals[v]) {
            put_vec3(w, nv);
        }
    }

    std::vector<const ToolPolygon *> all;
    for (const ToolPolygon &p : sub.polygons) {
        all.push_back(&p);
    }
    if (sub.bbox_chunk) {
        put_bbox_chunk(w, polygon_bounds(all));
    }
    if (!sub.sorted) {
        for (const ToolPolygon *p : all) {
            put_polygon_chunk(w, *p, refs.at(p));
        }
        put_end_chunk(w);
        return w.bytes;
    }

    // One partition plane across the chosen axis; a polygon on the plane or
    // across it goes to the on-plane list.
    Bounds whole = polygon_bounds(all);
    auto axis_of = [&](Vec3 p) { return sub.sort_axis == 0 ? p.x : (sub.sort_axis == 1 ? p.y : p.z); };
    // Without a given position the plane halves the submodel's box. The box includes the pre and
    // post polygons, although those are never tested against the plane.
    float at = sub.sort_at_given ? sub.sort_at : (axis_of(whole.min) + axis_of(whole.max)) / 2;
    std::vector<const ToolPolygon *> front, back, pre, post, on;
    for (const ToolPolygon *p : all) {
        if (p->sort_list == SORT_LIST_PRE) {
            pre.push_back(p);
            continue;
        }
        if (p->sort_list == SORT_LIST_POST) {
            post.push_back(p);
            continue;
        }
        float lo = axis_of(p->corners[0]), hi = lo;
        for (const Vec3 &c : p->corners) {
            lo = std::min(lo, axis_of(c));
            hi = std::max(hi, axis_of(c));
        }
        // Has to be tested first, because a polygon lying in the plane would also pass lo >= at.
        // With the plane at 0, a span of 0..2 goes to front, -2..0 to back, and both 0..0 and
        // -1..1 to the on-plane list; touching the plane from one side does not count as crossing
        // it.
        if (lo == at && hi == at) {
            on.push_back(p);
        } else if (lo >= at) {
            front.push_back(p);
        } else if (hi <= at) {
            back.push_back(p);
        } else {
            on.push_back(p);
        }
    }
    // The comparisons become 1 or 0, giving a unit vector along the sort axis. It points towards
    // larger values, which is the side the front list was filled from.
    Vec3 plane_normal = vec3(sub.sort_axis == 0, sub.sort_axis == 1, sub.sort_axis == 2);
    Vec3 plane_point = (whole.min + whole.max) * 0.5f;
    if (sub.sort_axis == 0) {
        plane_point.x = at;
    } else if (sub.sort_axis == 1) {
        plane_point.y = at;
    } else {
        plane_point.z = at;
    }
    // From version 2000 on the chunk carries the box of all its lists.
    int header_size = version >= 2000 ? 80 : 56;
    ByteWriter lists;
    int offsets[5] = {0, 0, 0, 0, 0};  // front, back, pre, post, on-plane
    const std::vector<const ToolPolygon *> *order[5] = {&front, &back, &pre, &post, &on};
    for (int k = 0; k < 5; k++) {
        // The offset stays 0 for an empty list. No real list can start there, since the header
        // comes first.
        if (order[k]->empty()) {
            continue;
        }
        // Offsets count from the start of the sort chunk. With an 80-byte header and a front list
        // of 200 bytes, front is at 80 and back at 280. The lists are built in a writer of their
        // own because the offsets are written ahead of them.
        offsets[k] = header_size + (int)lists.size();
        put_polygon_list(lists, *order[k], refs, sub.bbox_chunk);
    }
    w.put_i32(DATA_SORT);
    w.put_i32(header_size + (int)lists.size());
    put_vec3(w, plane_normal);
    put_vec3(w, plane_point);
    w.put_i32(0);
    for (int k = 0; k < 5; k++) {
        w.put_i32(offsets[k]);
    }
    if (version >= 2000) {
        put_vec3(w, whole.min);
        put_vec3(w, whole.max);
    }
    w.append(lists);
    // Closes the block after the sort chunk and is not part of its length; each list inside
    // already ends with an end chunk of its own.
    put_end_chunk(w);
    return w.bytes;
}

namespace {

// Values worked out per submodel, in parallel arrays indexed by submodel number. derive() fills
// them once, before anything is written.
struct Derived {
    std::vector<Vec3> box_min, box_max, centre, world_offset;
    std::vector<float> radius;
    std::vector<int> parent;
};

// Values given in the description win over computed ones, field by field. The default centre is
// the middle of the box in use, so a given box moves it as well.
Derived derive(const ToolModel &model)
{
    Derived d;
    size_t count = model.submodels.size();
    for (size_t i = 0; i < count; i++) {
        const ToolSubmodel &s = model.submodels[i];
        Bounds b;
        float r = 0;
        for (const ToolPolygon &p : s.polygons) {
            for (const Vec3 &c : p.corners) {
                b.add(c);
                // Measured from the submodel's own origin, not from its centre, so an off-centre
                // shape gets a larger radius than half its size.
                r = std::max(r, vec_length(c));
            }
        }
        Vec3 bmin = s.has_box ? s.box_min : b.min;
        Vec3 bmax = s.has_box ? s.box_max : b.max;
        d.box_min.push_back(bmin);
        d.box_max.push_back(bmax);
        d.centre.push_back(s.has_centre ? s.centre : (bmin + bmax) * 0.5f);
        d.radius.push_back(s.has_radius ? s.radius : r);
        // The parents are stored for the whole list before the offsets are summed, because a
        // submodel may name a parent that comes after it.
        d.parent.push_back(resolve_submodel(model, s.parent));
    }
    // Offsets summed up the parent chain give each submodel's place in the
    // model's frame; a chain longer than the submodel count is a loop.
    for (size_t i = 0; i < count; i++) {
        Vec3 sum;
        int at = (int)i;
        size_t steps = 0;
        while (at >= 0 && at < (int)count) {
            // A chain without a loop visits each submodel at most once, so passing the count
            // proves a repeat. Without this stop two submodels naming each other as parent would
            // keep the walk going forever.
            if (steps++ > count) {
                tool_fail("%s: submodel '%s' is its own ancestor", model.source_name.c_str(),
                          model.submodels[i].name.c_str());
            }
            sum = sum + model.submodels[at].offset;
            at = d.parent[at];
        }
        d.world_offset.push_back(sum);
    }
    return d;
}

// Walks up from sub, which counts as part of its own tree. A parent number outside the list ends
// the walk like a root does.
bool is_in_tree(const Derived &d, int sub, int root)
{
    size_t steps = 0;
    while (sub >= 0 && sub < (int)d.parent.size() && steps++ <= d.parent.size()) {
        if (sub == root) {
            return true;
        }
        sub = d.parent[sub];
    }
    return false;
}

void write_header(ByteWriter &w, const ToolModel &model, const Derived &d, const std::vector<int> &details,
                  const std::vector<int> &debris)
{
    // The computed bounds and radius cover the tree of the first detail level alone, so coarser
    // copies and debris pieces do not enlarge them. Without a detail level no corner is counted.
    int root = details.empty() ? -1 : details[0];
    Bounds b;
    float radius = 0;
    for (size_t i = 0; i < model.submodels.size(); i++) {
        if (root < 0 || !is_in_tree(d, (int)i, root)) {
            continue;
        }
        for (const ToolPolygon &p : model.submodels[i].polygons) {
            for (const Vec3 &c : p.corners) {
                // The summed offset moves the corner into the model's frame; the radius is then
                // taken from the model's origin.
                Vec3 at = c + d.world_offset[i];
                b.add(at);
                radius = std::max(radius, vec_length(at));
            }
        }
    }
    Vec3 bmin = model.has_bounds ? model.bounds_min : b.min;
    Vec3 bmax = model.has_bounds ? model.bounds_max : b.max;
    if (model.has_radius) {
        radius = model.radius;
    }

    size_t at = chunk_begin(w, "HDR2");
    w.put_f32(radius);
    w.put_i32(model.flags);
    w.put_i32((int32_t)model.submodels.size());
    put_vec3(w, bmin);
    put_vec3(w, bmax);
    if ((int)details.size() > LIMIT_DETAIL_LEVELS) {
        warn("%s has more detail levels than the reader accepts (%d); it refuses the file", model.source_name.c_str(), LIMIT_DETAIL_LEVELS);
    }
    w.put_i32((int32_t)details.size());
    for (int s : details) {
        w.put_i32(s);
    }
    if ((int)debris.size() > LIMIT_DEBRIS) {
        warn("%s has more debris pieces than the reader accepts (%d); it refuses the file", model.source_name.c_str(), LIMIT_DEBRIS);
    }
    w.put_i32((int32_t)debris.size());
    for (int s : debris) {
        w.put_i32(s);
    }

    // Below version 1903 this whole block is left out, so the reader must not find even a count
    // here.
    if (model.version >= 1903) {
        // Defaults: volume of the box, mass by the old volume rule (so files of
        // either era describe the same body), inverse inertia of a solid box.
        Vec3 ext = bmax - bmin;
        float box_volume = std::fabs(ext.x * ext.y * ext.z);
        // A flat or empty model falls back to volume 1, which keeps the mass at 4.65 and the
        // division by volume further down finite.
        float volume = model.has_volume ? model.volume : (box_volume > 0 ? box_volume : 1.0f);
        // A 10 x 10 x 10 box has volume 1000 and gets a mass of about 465.
        float mass = model.has_mass ? model.mass : (float)(4.65 * std::pow((double)volume, 0.6667));
        // Runs the rule backwards so that a given mass and the volume stay a matching pair: mass
        // 465 leads back to about 1000. A given volume is left alone.
        if (model.has_mass && !model.has_volume) {
            volume = (float)std::pow(mass / 4.65, 1.0 / 0.6667);
        }
        Vec3 centre = model.has_mass_centre ? model.mass_centre : (bmin + bmax) * 0.5f;
        Vec3 rows[3];
        if (model.has_inertia) {
            for (int r = 0; r < 3; r++) {
                rows[r] = model.inertia[r];
            }
        } else {
            float sq[3] = {ext.x * ext.x, ext.y * ext.y, ext.z * ext.z};
            float diag[3];
            for (int k = 0; k < 3; k++) {
                // The moment about an axis uses the two other extents, reached by counting on
                // modulo 3. With extents 2, 4, 6 and mass 12 the x moment is 12 * (16 + 36) / 12 =
                // 52, stored as 1/52. A moment of 0 is stored as 1 to avoid dividing by it.
                float moment = mass * (sq[(k + 1) % 3] + sq[(k + 2) % 3]) / 12.0f;
                diag[k] = moment > 0 ? 1.0f / moment : 1.0f;
            }
            // Files before 2009 store rows that the reader scales by volume / mass.
            float scale = (model.version < 2009 && volume > 0) ? mass / volume : 1.0f;
            rows[0] = vec3(diag[0] * scale, 0, 0);
            rows[1] = vec3(0, diag[1] * scale, 0);
            rows[2] = vec3(0, 0, diag[2] * scale);
        }
        // One float with two meanings: mass from version 2009 on, volume before that.
        w.put_f32(model.version >= 2009 ? mass : volume);
        put_vec3(w, centre);
        for (int r = 0; r < 3; r++) {
            put_vec3(w, rows[r]);
        }
    }
    // The count is written even when it is 0, because from this version on the field is part of
    // the header. Cross sections come ahead of the lights although they need the later version;
    // the order is that of the file, not of the versions.
    if (model.version >= 2014) {
        w.put_i32((int32_t)model.cross_sections.size());
        for (const ToolCrossSection &cs : model.cross_sections) {
            w.put_f32(cs.depth);
            w.put_f32(cs.radius);
        }
    } else if (!model.cross_sections.empty()) {
        warn("%s: cross sections need version 2014 or later; dropped", model.source_name.c_str());
    }
    if (model.version >= 2007) {
        w.put_i32((int32_t)model.lights.size());
        for (const ToolLight &l : model.lights) {
            put_vec3(w, l.point);
            w.put_i32(l.type);
        }
    } else if (!model.lights.empty()) {
        warn("%s: lights need version 2007 or later; dropped", model.source_name.c_str());
    }
    chunk_end(w, at);
}

void write_submodel(ByteWriter &w, const ToolModel &model, const Derived &d, size_t i)
{
    const ToolSubmodel &s = model.submodels[i];
    for (const ToolPolygon &p : s.polygons) {
        // Texture numbers are positions in the model's texture list. A bad one is reported here,
        // where the list is known, and still written.
        if (p.textured && (p.texture < 0 || p.texture >= (int)model.textures.size())) {
            warn("submodel '%s' uses texture %d, which the texture list does not hold", s.name.c_str(), p.texture);
        }
    }
    // Built up front because its size goes ahead of it in the chunk. That size is separate from
    // the chunk's own length, which also covers the fields before it.
    std::vector<uint8_t> data = tofgen_build_data_block(s, model.version);
    size_t at = chunk_begin(w, "OBJ2");
    w.put_i32((int32_t)i);
    w.put_f32(d.radius[i]);
    // -1 marks a root, as returned by resolve_submodel for a parent left out.
    w.put_i32(d.parent[i]);
    put_vec3(w, s.offset);
    put_vec3(w, d.centre[i]);
    put_vec3(w, d.box_min[i]);
    put_vec3(w, d.box_max[i]);
    put_string(w, s.name, LIMIT_NAME, "submodel name");
    put_string(w, s.properties, LIMIT_PROPERTIES, "properties");
    w.put_i32(s.movement_type);
    w.put_i32(s.movement_axis);
    w.put_i32(s.reserved);
    w.put_i32((int32_t)data.size());
    w.put_bytes(data.data(), data.size());
    chunk_end(w, at);
}

// Shared by the GPNT and MPNT chunks, which differ in their id alone.
void write_fire_banks(ByteWriter &w, const char *id, const std::vector<ToolFireBank> &banks)
{
    size_t at = chunk_begin(w, id);
    w.put_i32((int32_t)banks.size());
    for (const ToolFireBank &bank : banks) {
        if ((int)bank.slots.size() > LIMIT_BANK_SLOTS) {
            warn("a %s bank has more slots than the reader accepts (%d); it refuses the file", id, LIMIT_BANK_SLOTS);
        }
        w.put_i32((int32_t)bank.slots.size());
        for (const ToolSlot &slot : bank.slots) {
            put_vec3(w, slot.point);
            put_vec3(w, slot.normal);
        }
    }
    chunk_end(w, at);
}

void write_turret_banks(ByteWriter &w, const ToolModel &model, const char *id, const std::vector<ToolTurretBank> &banks)
{
    size_t at = chunk_begin(w, id);
    w.put_i32((int32_t)banks.size());
    for (const ToolTurretBank &bank : banks) {
        // The turret and the barrel are separate references; one that is left out is stored as -1.
        w.put_i32(resolve_submodel(model, bank.turret));
        w.put_i32(resolve_submodel(model, bank.barrel));
        put_vec3(w, bank.normal);
        if ((int)bank.points.size() > LIMIT_TURRET_POINTS) {
            warn("a %s bank has more firing points than the reader keeps (%d)", id, LIMIT_TURRET_POINTS);
        }
        w.put_i32((int32_t)bank.points.size());
        for (const Vec3 &p : bank.points) {
            put_vec3(w, p);
        }
    }
    chunk_end(w, at);
}

// Glow banks always ask for the radius, thruster banks only from version 2005 on, so the caller
// decides.
void write_glow_point(ByteWriter &w, const ToolGlowPoint &gp, bool with_radius)
{
    put_vec3(w, gp.point);
    put_vec3(w, gp.normal);
    if (with_radius) {
        w.put_f32(gp.radius);
    }
}

// Neighbour of face f across its edge k (corners k and k + 1): the other face
// holding the same two vertices, -1 when none does.
int shield_neighbour(const std::vector<ToolShieldFace> &faces, size_t f, int k)
{
    int a = faces[f].vertices[k], b = faces[f].vertices[(k + 1) % 3];
    for (size_t g = 0; g < faces.size(); g++) {
        if (g == f) {
            continue;
        }
        for (int e = 0; e < 3; e++) {
            int c = faces[g].vertices[e], dd = faces[g].vertices[(e + 1) % 3];
            if ((c == a && dd == b) || (c == b && dd == a)) {
                return (int)g;
            }
        }
    }
    return -1;
}

void write_shield(ByteWriter &w, const ToolModel &model)
{
    size_t at = chunk_begin(w, "SHLD");
    w.put_i32((int32_t)model.shield_vertices.size());
    for (const Vec3 &v : model.shield_vertices) {
        put_vec3(w, v);
    }
    w.put_i32((int32_t)model.shield_faces.size());
    int vcount = (int)model.shield_vertices.size();
    for (size_t f = 0; f < model.shield_faces.size(); f++) {
        const ToolShieldFace &face = model.shield_faces[f];
        Vec3 normal;
        bool valid = true;
        for (int k = 0; k < 3; k++) {
            // Checks the range before the vertices are used as indices. A face that fails keeps
            // its place, with no computed normal, so that the face count and the neighbour numbers
            // of the others stay right.
            if (face.vertices[k] < 0 || face.vertices[k] >= vcount) {
                valid = false;
            }
        }
        if (valid) {
            const Vec3 &p0 = model.shield_vertices[face.vertices[0]];
            const Vec3 &p1 = model.shield_vertices[face.vertices[1]];
            const Vec3 &p2 = model.shield_vertices[face.vertices[2]];
            normal = vec_normalise(vec_cross(p1 - p0, p2 - p1));
        } else {
            warn("%s: shield face %zu names a vertex that does not exist", model.source_name.c_str(), f);
        }
        put_vec3(w, normal);
        for (int k = 0; k < 3; k++) {
            w.put_i32(face.vertices[k]);
        }
        for (int k = 0; k < 3; k++) {
            // Neighbour k belongs to the edge from corner k to corner k + 1, so the three entries
            // must stay in corner order.
            w.put_i32(shield_neighbour(model.shield_faces, f, k));
        }
    }
    chunk_end(w, at);
}

}  // namespace

// References, parents and offsets are resolved before the first byte is written, because the
// header needs them. It is followed by textures, submodels and then the remaining chunks in a
// fixed order, each left out when the model has nothing for it. Going past a reader limit gives a
// warning and the bytes are still returned; a name that cannot be resolved ends in tool_fail.
std::vector<uint8_t> tofgen_write(const ToolModel &model)
{
    if (model.version < 1900 || model.version > 3099) {
        warn("%s: version %d is outside 1900..3099; the reader refuses it", model.source_name.c_str(), model.version);
    }
    Derived d = derive(model);
    std::vector<int> details, debris;
    for (const ToolRef &r : model.detail_roots) {
        details.push_back(resolve_submodel(model, r));
    }
    for (const ToolRef &r : model.debris) {
        debris.push_back(resolve_submodel(model, r));
    }
    if (model.detail_roots.empty()) {
        // Default: the first root submodel that is not a debris piece.
        for (size_t i = 0; i < model.submodels.size(); i++) {
            // Needs the parents from derive() and the resolved debris list, so both come earlier.
            // If no submodel qualifies, details stays empty and the header gets no detail level.
            if (d.parent[i] == -1 && std::find(debris.begin(), debris.end(), (int)i) == debris.end()) {
                details.push_back((int)i);
                break;
            }
        }
    }

    ByteWriter w;
    // The file id and the version stand outside the chunk frame and carry no length.
    w.put_id("TSPO");
    w.put_i32(model.version);
    write_header(w, model, d, details, debris);

    if (!model.textures.empty()) {
        if ((int)model.textures.size() > LIMIT_TEXTURES) {
            warn("%s has more textures than the reader accepts (%d); it refuses the file", model.source_name.c_str(), LIMIT_TEXTURES);
        }
        size_t at = chunk_begin(w, "TXTR");
        w.put_i32((int32_t)model.textures.size());
        // The place in this list is the number that textured polygons store, so the order must not
        // change.
        for (const std::string &t : model.textures) {
            put_string(w, t, LIMIT_TEXTURE_NAME, "texture name");
        }
        chunk_end(w, at);
    }
    // Submodels are written in list order, each with its index; parents, detail levels and turrets
    // refer to that number.
    for (size_t i = 0; i < model.submodels.size(); i++) {
        write_submodel(w, model, d, i);
    }
    if (!model.specials.empty()) {
        size_t at = chunk_begin(w, "SPCL");
        w.put_i32((int32_t)model.specials.size());
        for (const ToolSpecialPoint &sp : model.specials) {
            put_string(w, sp.name, LIMIT_NAME, "special point name");
            put_string(w, sp.properties, LIMIT_PROPERTIES, "properties");
            put_vec3(w, sp.point);
            w.put_f32(sp.radius);
        }
        chunk_end(w, at);
    }
    if (!model.gun_banks.empty()) {
        write_fire_banks(w, "GPNT", model.gun_banks);
    }
    if (!model.missile_banks.empty()) {
        write_fire_banks(w, "MPNT", model.missile_banks);
    }
    if (!model.turret_gun_banks.empty()) {
        write_turret_banks(w, model, "TGUN", model.turret_gun_banks);
    }
    if (!model.turret_missile_banks.empty()) {
        write_turret_banks(w, model, "TMIS", model.turret_missile_banks);
    }
    if (!model.docks.empty()) {
        size_t at = chunk_begin(w, "DOCK");
        w.put_i32((int32_t)model.docks.size());
        for (const ToolDock &dock : model.docks) {
            put_string(w, dock.properties, LIMIT_PROPERTIES, "dock properties");
            w.put_i32((int32_t)dock.paths.size());
            for (const ToolRef &p : dock.paths) {
                // Docks store path numbers although the PATH chunk comes later in the file, which
                // works because the numbers come from the model and not from what has been
                // written.
                w.put_i32(resolve_path(model, p));
            }
            if (dock.slots.size() != 2) {
                warn("dock point '%s' has %zu slots; the reader expects 2", dock.properties.c_str(), dock.slots.size());
            }
            w.put_i32((int32_t)dock.slots.size());
            for (const ToolSlot &slot : dock.slots) {
                put_vec3(w, slot.point);
                put_vec3(w, slot.normal);
            }
        }
        chunk_end(w, at);
    }
    if (!model.thruster_banks.empty()) {
        size_t at = chunk_begin(w, "FUEL");
        w.put_i32((int32_t)model.thruster_banks.size());
        for (const ToolThrusterBank &bank : model.thruster_banks) {
            w.put_i32((int32_t)bank.points.size());
            // The properties sit between the point count and the points, and older versions have
            // no field for them, not even an empty string.
            if (model.version >= 2117) {
                put_string(w, bank.properties, LIMIT_PROPERTIES, "thruster properties");
            }
            for (const ToolGlowPoint &gp : bank.points) {
                write_glow_point(w, gp, model.version >= 2005);
            }
        }
        chunk_end(w, at);
    }
    if (model.has_shield) {
        write_shield(w, model);
    }
    if (!model.eyes.empty()) {
        if ((int)model.eyes.size() > LIMIT_EYES) {
            warn("%s has more eye points than the reader accepts (%d); it refuses the file", model.source_name.c_str(), LIMIT_EYES);
        }
        // Chunk ids have four characters, hence the trailing space.
        size_t at = chunk_begin(w, "EYE ");
        w.put_i32((int32_t)model.eyes.size());
        for (const ToolEye &eye : model.eyes) {
            w.put_i32(resolve_submodel(model, eye.parent));
            put_vec3(w, eye.point);
            put_vec3(w, eye.normal);
        }
        chunk_end(w, at);
    }
    if (!model.insignias.empty()) {
        if ((int)model.insignias.size() > LIMIT_INSIGNIAS) {
            warn("%s has more insignias than the reader accepts (%d); it refuses the file", model.source_name.c_str(), LIMIT_INSIGNIAS);
        }
        size_t at = chunk_begin(w, "INSG");
        w.put_i32((int32_t)model.insignias.size());
        for (const ToolInsignia &ins : model.insignias) {
            if ((int)ins.faces.size() > LIMIT_INSIGNIA_FACES || (int)ins.vertices.size() > LIMIT_INSIGNIA_VERTICES) {
                warn("%s: an insignia has more faces or vertices than the reader accepts; it refuses the file", model.source_name.c_str());
            }
            // Both counts go ahead of the vertices, while the faces themselves follow the offset.
            // Each face corner carries its own u and v, so a vertex can have different texture
            // coordinates in different faces.
            w.put_i32(ins.detail_level);
            w.put_i32((int32_t)ins.faces.size());
            w.put_i32((int32_t)ins.vertices.size());
            for (const Vec3 &v : ins.vertices) {
                put_vec3(w, v);
            }
            put_vec3(w, ins.offset);
            for (const ToolInsigniaFace &f : ins.faces) {
                for (int k = 0; k < 3; k++) {
                    w.put_i32(f.vertices[k]);
                    w.put_f32(f.u[k]);
                    w.put_f32(f.v[k]);
                }
            }
        }
        chunk_end(w, at);
    }
    if (!model.paths.empty()) {
        size_t at = chunk_begin(w, "PATH");
        w.put_i32((int32_t)model.paths.size());
        for (const ToolPath &path : model.paths) {
            put_string(w, path.name, LIMIT_PATH_NAME, "path name");
            // Before version 2002 the parent name is dropped without a warning, and the point
            // count follows the path's own name directly.
            if (model.version >= 2002) {
                put_string(w, path.parent_name, LIMIT_PATH_NAME, "path parent name");
            }
            w.put_i32((int32_t)path.points.size());
            for (const ToolPathPoint &pp : path.points) {
                put_vec3(w, pp.point);
                w.put_f32(pp.radius);
                w.put_i32((int32_t)pp.turrets.size());
                for (const ToolRef &t : pp.turrets) {
                    // Turrets are stored as submodel numbers, not as positions in the turret
                    // banks.
                    w.put_i32(resolve_submodel(model, t));
                }
            }
        }
        chunk_end(w, at);
    }
    if (!model.glow_banks.empty()) {
        size_t at = chunk_begin(w, "GLOW");
        w.put_i32((int32_t)model.glow_banks.size());
        for (const ToolGlowBank &bank : model.glow_banks) {
            w.put_i32(bank.phase_offset);
            w.put_i32(bank.on_time);
            w.put_i32(bank.off_time);
            // Without a parent the bank rides on the detail-0 root.
            w.put_i32(bank.parent.given ? resolve_submodel(model, bank.parent) : (details.empty() ? -1 : details[0]));
            w.put_i32(bank.detail_level);
            w.put_i32(bank.type);
            w.put_i32((int32_t)bank.points.size());
            put_string(w, bank.bitmap, LIMIT_PROPERTIES, "glow bitmap name");
            for (const ToolGlowPoint &gp : bank.points) {
                write_glow_point(w, gp, true);
            }
        }
        chunk_end(w, at);
    }
    if (model.has_autocentre) {
        size_t at = chunk_begin(w, "ACEN");
        put_vec3(w, model.autocentre);
        chunk_end(w, at);
    }
    for (const ToolRawChunk &raw : model.raw_chunks) {
        // chunk_begin takes a C string, so the four id characters need a terminator of their own.
        char id[5] = {raw.id[0], raw.id[1], raw.id[2], raw.id[3], 0};
        size_t at = chunk_begin(w, id);
        // The body is copied unchanged and the length is computed from it, so a raw chunk gets a
        // matching frame whatever it holds. Raw chunks are written last, in the order given.
        w.put_bytes(raw.body.data(), raw.body.size());
        chunk_end(w, at);
    }
    return w.bytes;
}
