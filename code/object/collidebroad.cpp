// The broad phase of the pair pass: a hashed uniform grid over the bounding
// spheres of this frame's paths, built once at the start of the pass, that
// marks every object whose sphere overlaps another one's. The weapon
// handlers ask it before their narrow tests; the pairs stay scheduled and
// their handlers run as before, only the geometry of a weapon alone in its
// part of space is not tested.
//
// The spheres enclose everything those narrow tests can touch: a weapon's
// path of this frame from its last position (with twice its radius, the
// most a weapon-weapon test gives it), a ship's model sphere, a debris
// piece's or an asteroid's own sphere (these two widened to what the
// segment test accepts). An object the grid cannot bound (a
// ship without a loaded model, a sphere too far out for the cells' numbers)
// or one that a contact moved during the pass always goes on to the narrow
// tests.

#include "object/collide_internal.h"

#include "model/model.h"

#include <cmath>
#include <vector>

// Cells of 2^7 = 128 units; a sphere wider than half a cell is tested
// against every entry instead, so that a small one spans at most 2 x 2 x 2
// cells.
#define BROAD_CELL_SHIFT 7
#define BROAD_CELL_SIZE ((float)(1 << BROAD_CELL_SHIFT))
#define BROAD_BIG_RADIUS (BROAD_CELL_SIZE * 0.5f)
#define BROAD_BUCKETS 4096

struct broad_entry {
    vec3d centre;
    float radius;
    int objnum;
};

static std::vector<broad_entry> Broad_entries;
static std::vector<int> Broad_big;
static std::vector<int> Broad_cell_of;   // bucket of each cell filing (entry filings in order)
static std::vector<int> Broad_cell_entry;
static std::vector<int> Broad_sorted;
static int Broad_bucket_start[BROAD_BUCKETS + 1];

unsigned Broad_bounded[MAX_OBJECTS];
unsigned Broad_touching[MAX_OBJECTS];
unsigned Broad_moved[MAX_OBJECTS];
unsigned Broad_epoch = 0;
int Broad_active = 0;

// Cell numbers of coordinates up to this far out fit an int with room to
// spare; a sphere reaching past it is left out of the grid.
#define BROAD_FAR_LIMIT 1.0e9f

// The segment-sphere test that opens the narrow tests accepts a path whose
// line passes within the radius and which reaches within a radius of the
// sphere along it: its ends may lie up to sqrt(2) radii from the centre.
#define BROAD_SEGMENT_TEST_REACH 1.4143f

// The sphere of the object's reach in this frame's narrow tests; 0 when the
// grid cannot bound it.
static int collide_broad_sphere(const object *objp, vec3d *centre, float *radius)
{
    switch (objp->type) {
    case OBJ_WEAPON: {
        vec3d_avg(centre, &objp->last_pos, &objp->pos);
        *radius = 0.5f * vec3d_dist(&objp->last_pos, &objp->pos) + 2.0f * objp->radius;
        return std::isfinite(*radius);
    }
    case OBJ_SHIP: {
        const ship *shipp = ship_of_object(objp);
        const loaded_model *pm = shipp ? collide_loaded_model(shipp->model_num) : nullptr;
        if (!pm) {
            return 0;
        }
        *centre = objp->pos;
        *radius = BROAD_SEGMENT_TEST_REACH * pm->radius;
        return std::isfinite(*radius);
    }
    case OBJ_DEBRIS:
    case OBJ_ASTEROID:
        *centre = objp->pos;
        *radius = BROAD_SEGMENT_TEST_REACH * objp->radius;
        return std::isfinite(*radius);
    default:
        return 0;
    }
}

// Whether the sphere can be filed in cells: a finite centre within the
// cells' reach.
static int collide_broad_fileable(const vec3d *centre, float radius)
{
    const float limit = BROAD_FAR_LIMIT - radius;
    return std::fabs(centre->x) < limit && std::fabs(centre->y) < limit && std::fabs(centre->z) < limit;
}

static int collide_broad_overlap(const broad_entry &x, const broad_entry &y)
{
    const float reach = x.radius + y.radius;
    return vec3d_dist_squared(&x.centre, &y.centre) <= reach * reach;
}

static void collide_broad_touch(const broad_entry &x, const broad_entry &y)
{
    Broad_touching[x.objnum] = Broad_epoch;
    Broad_touching[y.objnum] = Broad_epoch;
}

// floorf(v / BROAD_CELL_SIZE) without the library call (six per object and
// pass): the scale by a power of two is exact, and the cells of a fileable
// sphere lie well within an int.
static int collide_broad_cell(float v)
{
    const float t = v * (1.0f / BROAD_CELL_SIZE);
    const int i = (int)t;
    return (float)i > t ? i - 1 : i;
}

static int collide_broad_bucket(int x, int y, int z)
{
    const unsigned h = (unsigned)x * 73856093u ^ (unsigned)y * 19349663u ^ (unsigned)z * 83492791u;
    return (int)(h & (BROAD_BUCKETS - 1));
}

void collide_broad_begin()
{
    Broad_epoch++;
    if (Broad_epoch == 0) {
        // The stamps wrapped: none of them may look current.
        memset(Broad_bounded, 0, sizeof(Broad_bounded));
        memset(Broad_touching, 0, sizeof(Broad_touching));
        memset(Broad_moved, 0, sizeof(Broad_moved));
        Broad_epoch = 1;
    }
    Broad_entries.clear();
    Broad_big.clear();
    Broad_cell_of.clear();
    Broad_cell_entry.clear();

    for (object *objp = obj_used_list.next; objp != &obj_used_list; objp = objp->next) {
        if (objp->num_pairs <= 0 || !(objp->flags & OBJ_FLAG_COLLIDES)) {
            continue;
        }
        broad_entry e;
        if (!collide_broad_sphere(objp, &e.centre, &e.radius) || !collide_broad_fileable(&e.centre, e.radius)) {
            continue;
        }
        e.objnum = OBJ_INDEX(objp);
        Broad_bounded[e.objnum] = Broad_epoch;
        const int index = (int)Broad_entries.size();
        Broad_entries.push_back(e);
        if (e.radius > BROAD_BIG_RADIUS) {
            Broad_big.push_back(index);
            continue;
        }
        const int x0 = collide_broad_cell(e.centre.x - e.radius), x1 = collide_broad_cell(e.centre.x + e.radius);
        const int y0 = collide_broad_cell(e.centre.y - e.radius), y1 = collide_broad_cell(e.centre.y + e.radius);
        const int z0 = collide_broad_cell(e.centre.z - e.radius), z1 = collide_broad_cell(e.centre.z + e.radius);
        for (int x = x0; x <= x1; x++) {
            for (int y = y0; y <= y1; y++) {
                for (int z = z0; z <= z1; z++) {
                    Broad_cell_of.push_back(collide_broad_bucket(x, y, z));
                    Broad_cell_entry.push_back(index);
                }
            }
        }
    }

    // Bucket the filings (a counting sort), then test the spheres that share
    // a bucket; cells that hash alike only cost a few more tests.
    memset(Broad_bucket_start, 0, sizeof(Broad_bucket_start));
    for (int bucket : Broad_cell_of) {
        Broad_bucket_start[bucket + 1]++;
    }
    for (int b = 0; b < BROAD_BUCKETS; b++) {
        Broad_bucket_start[b + 1] += Broad_bucket_start[b];
    }
    Broad_sorted.resize(Broad_cell_of.size());
    {
        static int fill[BROAD_BUCKETS];
        memcpy(fill, Broad_bucket_start, sizeof(fill));
        for (size_t i = 0; i < Broad_cell_of.size(); i++) {
            Broad_sorted[(size_t)fill[Broad_cell_of[i]]++] = Broad_cell_entry[i];
        }
    }
    for (int b = 0; b < BROAD_BUCKETS; b++) {
        const int start = Broad_bucket_start[b];
        const int end = Broad_bucket_start[b + 1];
        for (int i = start; i < end; i++) {
            const broad_entry &x = Broad_entries[(size_t)Broad_sorted[(size_t)i]];
            for (int j = i + 1; j < end; j++) {
                const broad_entry &y = Broad_entries[(size_t)Broad_sorted[(size_t)j]];
                if (x.objnum != y.objnum && collide_broad_overlap(x, y)) {
                    collide_broad_touch(x, y);
                }
            }
        }
    }
    for (int big : Broad_big) {
        const broad_entry &x = Broad_entries[(size_t)big];
        for (const broad_entry &y : Broad_entries) {
            if (x.objnum != y.objnum && collide_broad_overlap(x, y)) {
                collide_broad_touch(x, y);
            }
        }
    }
    Broad_active = 1;
}

void collide_broad_end()
{
    Broad_active = 0;
}

void collide_broad_moved(const object *objp)
{
    if (objp) {
        Broad_moved[OBJ_INDEX(objp)] = Broad_epoch;
    }
}
