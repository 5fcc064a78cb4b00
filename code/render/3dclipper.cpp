// Clipping polygons and lines against the view pyramid and the user plane.

#include "render/3dclipper.h"
#include "render/3dclipper_internal.h"

// Cuts polygons and line segments to the view pyramid and the user plane, one plane at a time.
// clip_polygon passes a vertex list back and forth between two buffers through clip_plane, while
// clip_line replaces segment ends directly; both get new points from clip_edge. Each new point is
// coded at once, because those codes decide which later planes still need a pass. The points come
// from a pool whose free list is split by clip_points_in_use: entries from that index on are free,
// and a release writes the returned point into the slot just below.
int clip_points_in_use = 0;

// The pool: its first block is static, later blocks come from the heap and
// stay until exit. Clip_free_list holds every point; entries below
// clip_points_in_use are handed out, the rest are free.
static vertex Clip_first_block[CLIP_POOL_BLOCK];
static vertex **Clip_extra_blocks = nullptr;
static int Clip_extra_block_count = 0;
static vertex **Clip_free_list = nullptr;
static int Clip_pool_size = 0;
static bool Clip_exit_registered = false;

// Frees the later blocks before the array that names them. Clip_first_block is static and must not
// be passed to mem_free.
static void clip_release_pool()
{
    for (int i = 0; i < Clip_extra_block_count; i++) {
        mem_free(Clip_extra_blocks[i]);
    }
    mem_free(Clip_extra_blocks);
    mem_free(Clip_free_list);
    Clip_extra_blocks = nullptr;
    Clip_extra_block_count = 0;
    Clip_free_list = nullptr;
    Clip_pool_size = 0;
}

// The i-th point of the pool, blocks in order.
static vertex *clip_pool_point(int i)
{
    if (i < CLIP_POOL_BLOCK) {
        return &Clip_first_block[i];
    }
    // The static block takes indices 0 to 24, hence the minus one: point 60 is 60 / 25 - 1 = extra
    // block 1, entry 60 % 25 = 10.
    const int block = i / CLIP_POOL_BLOCK - 1;
    return &Clip_extra_blocks[block][i % CLIP_POOL_BLOCK];
}

// Creates the free list on first use.
static void clip_ensure_pool()
{
    if (Clip_free_list) {
        return;
    }
    // The flag is kept apart from the list pointer so that the handler is registered once, even if
    // the list is created again.
    if (!Clip_exit_registered) {
        atexit(clip_release_pool);
        Clip_exit_registered = true;
    }
    Clip_free_list = (vertex **)mem_alloc(sizeof(vertex *) * CLIP_POOL_BLOCK);
    Clip_pool_size = CLIP_POOL_BLOCK;
    for (int i = 0; i < CLIP_POOL_BLOCK; i++) {
        Clip_free_list[i] = &Clip_first_block[i];
    }
}

// Adds one block. Only called when every point is in use, so the new points
// take the free-list places from Clip_pool_size on.
static void clip_grow_pool()
{
    // Only the arrays of pointers are reallocated and may move. The vertices stay where they were
    // allocated, so points already handed out keep their addresses.
    Clip_extra_blocks =
        (vertex **)mem_realloc(Clip_extra_blocks, sizeof(vertex *) * (size_t)(Clip_extra_block_count + 1));
    vertex *block = (vertex *)mem_alloc(sizeof(vertex) * CLIP_POOL_BLOCK);
    Clip_extra_blocks[Clip_extra_block_count++] = block;

    const int new_size = Clip_pool_size + CLIP_POOL_BLOCK;
    Clip_free_list = (vertex **)mem_realloc(Clip_free_list, sizeof(vertex *) * (size_t)new_size);
    for (int i = 0; i < CLIP_POOL_BLOCK; i++) {
        // With 25 points in use the new ones fill places 25 to 49, and the next request reads
        // place 25. Later releases refill the lower places.
        Clip_free_list[Clip_pool_size + i] = &block[i];
    }
    Clip_pool_size = new_size;
    Warning("Clipper pool grown to %d points\n", Clip_pool_size);
}

// Puts the free list back into pool order, which releases in a different order from the requests
// will have shuffled.
void clip_init_points()
{
    clip_ensure_pool();
    for (int i = 0; i < Clip_pool_size; i++) {
        Clip_free_list[i] = clip_pool_point(i);
    }
}

int clip_pool_size()
{
    clip_ensure_pool();
    return Clip_pool_size;
}

vertex *clip_get_temp_point()
{
    clip_ensure_pool();
    // The counter can be changed from other sources; a negative value would index before the start
    // of the free list.
    if (clip_points_in_use < 0) {
        clip_points_in_use = 0;
    }
    if (clip_points_in_use >= Clip_pool_size) {
        clip_grow_pool();
    }
    vertex *p = Clip_free_list[clip_points_in_use++];
    *p = vertex();
    // A recycled point is cleared before it gets its flag, so no codes, colours or projection
    // flags of its last use survive.
    p->flags = PF_TEMP_POINT;
    return p;
}

void clip_free_temp_point(vertex *p)
{
    if (!(p->flags & PF_TEMP_POINT)) {
        Warning("Freeing a clip point that is not temporary\n");
        return;
    }
    if (clip_points_in_use <= 0) {
        Warning("Freeing a clip point with none in use\n");
        return;
    }
    // The count drops first so that the point lands in the first free place, and the next request
    // hands it out again. Points may be released in any order.
    clip_points_in_use--;
    Clip_free_list[clip_points_in_use] = p;
    // Without the flag, a second release of the same point is refused above instead of entering it
    // in the list twice.
    p->flags &= ~PF_TEMP_POINT;
}

// A colour byte interpolated from a to b.
static ubyte clip_lerp_byte(ubyte a, ubyte b, float t)
{
    // The difference is taken as an int, so falling values work: 200 to 100 at t 0.5 gives 150.
    // Fractions are cut off, not rounded.
    return (ubyte)(int)((float)a + (float)(b - a) * t);
}

vertex *clip_edge(int plane_flag, const vertex *on_pnt, const vertex *off_pnt, int tmap_flags)
{
    vertex *tmp = clip_get_temp_point();
    float t;

    if (plane_flag & CC_OFF_USER) {
        const vec3d p0 = {on_pnt->x, on_pnt->y, on_pnt->z};
        const vec3d p1 = {off_pnt->x, off_pnt->y, off_pnt->z};
        vec3d dir, from_plane;
        vec3d_sub(&dir, &p1, &p0);
        vec3d_sub(&from_plane, &p0, &r3d_user_plane.point);
        const float num = vec3d_dot(&r3d_user_plane.normal, &from_plane);
        const float den = -vec3d_dot(&r3d_user_plane.normal, &dir);
        // t is the distance of the inside point from the plane over the distance covered along the
        // normal: 2 and 8 give 0.25. A segment parallel to the plane has no crossing, and t 1 then
        // takes the outside point.
        t = (den == 0.0f) ? 1.0f : num / den;
        tmp->x = p0.x + dir.x * t;
        tmp->y = p0.y + dir.y * t;
        tmp->z = p0.z + dir.z * t;
    } else {
        // k is the coordinate the plane compares with z (x for right, -x for
        // left, y for top, -y for bottom); the plane is k = z.
        const bool on_x = (plane_flag & (CC_OFF_LEFT | CC_OFF_RIGHT)) != 0;
        const bool negate = (plane_flag & (CC_OFF_LEFT | CC_OFF_BOT)) != 0;
        float k0 = on_x ? on_pnt->x : on_pnt->y;
        float k1 = on_x ? off_pnt->x : off_pnt->y;
        if (negate) {
            k0 = -k0;
            k1 = -k1;
        }
        const float d0 = k0 - on_pnt->z;
        const float d1 = k1 - off_pnt->z;
        // d0 and d1 are the signed distances k - z of the two ends. For the right plane, x 0 and x
        // 20 both at z 10 give -10 and 10, so t is 0.5 and the new point has x 10.
        t = d0 / (d0 - d1);

        tmp->x = on_pnt->x + (off_pnt->x - on_pnt->x) * t;
        tmp->y = on_pnt->y + (off_pnt->y - on_pnt->y) * t;
        // z is copied from the clipped coordinate rather than interpolated, so that k = z holds
        // exactly without a second rounding error.
        const float clipped = on_x ? tmp->x : tmp->y;
        tmp->z = negate ? -clipped : clipped;
    }

    if (tmap_flags & TMAP_FLAG_TEXTURED) {
        tmp->u = on_pnt->u + (off_pnt->u - on_pnt->u) * t;
        tmp->v = on_pnt->v + (off_pnt->v - on_pnt->v) * t;
        tmp->u2 = on_pnt->u2 + (off_pnt->u2 - on_pnt->u2) * t;
        tmp->v2 = on_pnt->v2 + (off_pnt->v2 - on_pnt->v2) * t;
    }

    if (tmap_flags & TMAP_FLAG_GOURAUD) {
        // Ramp shading interpolates b alone.
        if (tmap_flags & TMAP_FLAG_RAMP) {
            tmp->b = clip_lerp_byte(on_pnt->b, off_pnt->b, t);
        }
        if (tmap_flags & TMAP_FLAG_RGB) {
            tmp->r = clip_lerp_byte(on_pnt->r, off_pnt->r, t);
            tmp->g = clip_lerp_byte(on_pnt->g, off_pnt->g, t);
            tmp->b = clip_lerp_byte(on_pnt->b, off_pnt->b, t);
            tmp->spec_r = clip_lerp_byte(on_pnt->spec_r, off_pnt->spec_r, t);
            tmp->spec_g = clip_lerp_byte(on_pnt->spec_g, off_pnt->spec_g, t);
            tmp->spec_b = clip_lerp_byte(on_pnt->spec_b, off_pnt->spec_b, t);
        }
    } else {
        tmp->spec_r = tmp->spec_g = tmp->spec_b = 0;
    }

    if (tmap_flags & TMAP_FLAG_ALPHA) {
        tmp->a = clip_lerp_byte(on_pnt->a, off_pnt->a, t);
    }

    // clip_plane and clip_line read these codes straight away: the new point may still lie off a
    // plane that comes later.
    r3d_code_vertex(tmp);
    return tmp;
}

int clip_plane(int plane_flag, vertex **src, vertex **dest, int *nv, clip_code_pair *codes, int tmap_flags)
{
    const int count = *nv;
    if (count < 1) {
        codes->cc_or = 0;
        codes->cc_and = 0xFF;
        *nv = 0;
        return 0;
    }
    // The two wrapped entries give every vertex a predecessor and a successor without index
    // arithmetic. They are written in this order so that a list of one vertex also wraps onto
    // itself.
    src[count] = src[0];
    src[count + 1] = src[1];

    // If nothing is written, cc_and stays 0xFF, which clip_polygon takes as wholly outside.
    codes->cc_or = 0;
    codes->cc_and = 0xFF;

    // Outside temporary points go back to the pool only after the pass: the
    // second point is read again as the last one's successor, and a point
    // given back early could meanwhile be handed out anew by clip_edge.
    int out = 0;
    // An outside vertex is replaced by up to two edge points. For A inside, B outside and C
    // inside, the result is AB, CB, C, A: it starts from the second vertex but keeps the winding.
    for (int i = 1; i <= count; i++) {
        vertex *cur = src[i];
        if (cur->codes & plane_flag) {
            const vertex *prev = src[i - 1];
            const vertex *next = src[i + 1];
            if (!(prev->codes & plane_flag)) {
                vertex *p = clip_edge(plane_flag, prev, cur, tmap_flags);
                dest[out++] = p;
                codes->cc_or |= p->codes;
                codes->cc_and &= p->codes;
            }
            if (!(next->codes & plane_flag)) {
                vertex *p = clip_edge(plane_flag, next, cur, tmap_flags);
                dest[out++] = p;
                codes->cc_or |= p->codes;
                codes->cc_and &= p->codes;
            }
        } else {
            dest[out++] = cur;
            codes->cc_or |= cur->codes;
            codes->cc_and &= cur->codes;
        }
    }

    for (int i = 1; i <= count; i++) {
        vertex *cur = src[i];
        if ((cur->codes & plane_flag) && (cur->flags & PF_TEMP_POINT)) {
            clip_free_temp_point(cur);
        }
    }

    *nv = out;
    return out;
}

vertex **clip_polygon(vertex **src, vertex **dest, int *nv, clip_code_pair *codes, int tmap_flags)
{
    static const int PLANES[] = {CC_OFF_LEFT, CC_OFF_RIGHT, CC_OFF_BOT, CC_OFF_TOP, CC_OFF_USER};

    for (int plane_flag : PLANES) {
        if (!(codes->cc_or & plane_flag)) {
            continue;
        }
        clip_plane(plane_flag, src, dest, nv, codes, tmap_flags);
        // The lists have not been swapped yet, so the output of this last pass is still in dest.
        if (codes->cc_and) {
            return dest;
        }
        // The output becomes the next input. After two passes the result is back in the caller's
        // first list, so callers must use the returned pointer.
        vertex **t = src;
        src = dest;
        dest = t;
    }
    return src;
}

void clip_line(vertex **p0, vertex **p1, ubyte codes_or, int tmap_flags)
{
    static const int PLANES[] = {CC_OFF_LEFT, CC_OFF_RIGHT, CC_OFF_BOT, CC_OFF_TOP, CC_OFF_USER};

    for (int plane_flag : PLANES) {
        if (!(codes_or & plane_flag)) {
            continue;
        }
        if ((*p0)->codes & (*p1)->codes & plane_flag) {
            // Wholly off this plane: nothing of the segment is visible.
            return;
        }
        // clip_edge needs the inside point first. The ends may therefore come back exchanged, and
        // callers must not rely on which is which.
        if ((*p0)->codes & plane_flag) {
            vertex *t = *p0;
            *p0 = *p1;
            *p1 = t;
        }
        // The old end is held until clip_edge has read it, and only then released if it was
        // temporary.
        vertex *old = *p1;
        *p1 = clip_edge(plane_flag, *p0, old, tmap_flags);
        codes_or = (ubyte)((*p0)->codes | (*p1)->codes);
        if (old->flags & PF_TEMP_POINT) {
            clip_free_temp_point(old);
        }
    }
}
