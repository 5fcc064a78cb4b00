// The module-wide point tables shared by the submodel walkers.

#include "model/model.h"
#include "model/modelinterp.h"
#include "model/modelinterp_internal.h"

const ubyte **Interp_verts = nullptr;
vertex *Interp_points = nullptr;
vertex *Interp_splode_points = nullptr;
vec3d *Interp_splode_verts = nullptr;
const ubyte **Interp_norms = nullptr;
ubyte *Interp_light_applied = nullptr;
interp_lit_colour *Interp_lit_colours = nullptr;
vertex **Interp_list = nullptr;

int Interp_num_verts = 0;
int Interp_num_norms = 0;

// Each capacity speaks for a whole group of tables: this one for Interp_verts, Interp_points,
// Interp_splode_points and Interp_splode_verts, the next for the three normal tables, the last for
// Interp_list. The tables of a group must therefore grow together and to the same size.
int Interp_verts_allocated = 0;
int Interp_norms_allocated = 0;
int Interp_list_allocated = 0;

// Stays true after model_interp_free_buffers, so the exit handler is registered once even when the
// tables are freed and built again.
static bool Interp_exit_registered = false;

// Grows a table keeping its contents; the new tail is zeroed. Null when the
// allocation failed (the caller's check names the table).
static void *interp_grow(void *block, size_t old_count, size_t new_count, size_t entry_size)
{
    ubyte *grown = (ubyte *)mem_alloc(new_count * entry_size, 1);
    if (grown) {
        if (block && old_count > 0) {
            memcpy(grown, block, old_count * entry_size);
        }
        // Growing from 100 to 160 entries copies 100 and zeroes 60. new_count must not be below
        // old_count, or the unsigned difference would wrap.
        memset(grown + old_count * entry_size, 0, (new_count - old_count) * entry_size);
    }
    // The old block goes even when the allocation failed, so the caller must replace its pointer
    // with the result in either case.
    mem_free(block);
    return grown;
}

// Growth moves the tables of a group, so pointers taken into them before the call are stale
// afterwards.
void model_interp_ensure_buffers(int vertices, int normals, int corners)
{
    if (!Interp_exit_registered) {
        Interp_exit_registered = true;
        atexit(model_interp_free_buffers);
    }
    if (vertices < 0) {
        vertices = 0;
    }
    if (normals < 0) {
        normals = 0;
    }
    if (corners < 0) {
        corners = 0;
    }

    // Tables grow to exactly the size asked for: requests for 100, 40 and 80 vertices allocate
    // only on the first.
    if (vertices > Interp_verts_allocated) {
        // The references are set anew by every walk: no need to keep them.
        mem_free(Interp_verts);
        Interp_verts = (const ubyte **)mem_alloc((size_t)vertices * sizeof(*Interp_verts), 1);
        Verify(Interp_verts != NULL);
        memset(Interp_verts, 0, (size_t)vertices * sizeof(*Interp_verts));

        // Read before the capacity is updated below, since interp_grow needs the old entry count
        // to know how much to copy.
        const size_t old = (size_t)Interp_verts_allocated;
        Interp_points = (vertex *)interp_grow(Interp_points, old, (size_t)vertices, sizeof(vertex));
        Verify(Interp_points != NULL);
        Interp_splode_points = (vertex *)interp_grow(Interp_splode_points, old, (size_t)vertices, sizeof(vertex));
        Verify(Interp_splode_points != NULL);
        Interp_splode_verts = (vec3d *)interp_grow(Interp_splode_verts, old, (size_t)vertices, sizeof(vec3d));
        Verify(Interp_splode_verts != NULL);

        Interp_verts_allocated = vertices;
        model_collide_ensure_points(vertices);
    }

    // With no growth the light flags keep their values; this call does not reset them for a new
    // walk.
    if (normals > Interp_norms_allocated) {
        mem_free(Interp_norms);
        mem_free(Interp_light_applied);
        mem_free(Interp_lit_colours);
        Interp_norms = (const ubyte **)mem_alloc((size_t)normals * sizeof(*Interp_norms), 1);
        Verify(Interp_norms != NULL);
        memset(Interp_norms, 0, (size_t)normals * sizeof(*Interp_norms));
        Interp_light_applied = (ubyte *)mem_alloc((size_t)normals, 1);
        Verify(Interp_light_applied != NULL);
        memset(Interp_light_applied, 0, (size_t)normals);
        Interp_lit_colours = (interp_lit_colour *)mem_alloc((size_t)normals * sizeof(interp_lit_colour), 1);
        Verify(Interp_lit_colours != NULL);
        memset(Interp_lit_colours, 0, (size_t)normals * sizeof(interp_lit_colour));
        Interp_norms_allocated = normals;
    }

    if (corners > Interp_list_allocated) {
        mem_free(Interp_list);
        Interp_list = (vertex **)mem_alloc((size_t)corners * sizeof(*Interp_list), 1);
        Verify(Interp_list != NULL);
        memset(Interp_list, 0, (size_t)corners * sizeof(*Interp_list));
        Interp_list_allocated = corners;
    }

    // Recorded even when nothing grew, so the counts can be smaller than the capacities.
    Interp_num_verts = vertices;
    Interp_num_norms = normals;
}

void model_interp_free_buffers()
{
    Interp_verts = (const ubyte **)mem_free(Interp_verts);
    Interp_points = (vertex *)mem_free(Interp_points);
    Interp_splode_points = (vertex *)mem_free(Interp_splode_points);
    Interp_splode_verts = (vec3d *)mem_free(Interp_splode_verts);
    Interp_norms = (const ubyte **)mem_free(Interp_norms);
    Interp_light_applied = (ubyte *)mem_free(Interp_light_applied);
    Interp_lit_colours = (interp_lit_colour *)mem_free(Interp_lit_colours);
    Interp_list = (vertex **)mem_free(Interp_list);
    // With the capacities at zero, the next request above zero allocates again and interp_grow
    // copies nothing.
    Interp_verts_allocated = 0;
    Interp_norms_allocated = 0;
    Interp_list_allocated = 0;
    Interp_num_verts = 0;
    Interp_num_norms = 0;
}
