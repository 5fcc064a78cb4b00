// The cloud poofs of the full nebula: a grid of cells around the eye that
// follows it slice by slice, each cell a slowly turning additive bitmap.

#include "nebula/neb.h"

#include "cmdline/cmdline.h"
#include "globalincs/frameclock.h"
#include "globalincs/gamemode.h"
#include "graphics/2d.h"
#include "math/floating.h"
#include "render/3d.h"

#include <cmath>

// Fills a cube of cells with poofs at absolute world positions and draws them faded by distance
// and screen position. neb2_render_poofs drives it: a pending Neb2_regen rebuilds the whole grid
// around the eye, otherwise shift_axis moves the centre a cell at a time, copying the slices that
// stay and regenerating the one that falls free. draw_cell then turns each cell that has a bitmap
// and asks neb2_poof_alpha how visible it is. Neb2_cur_detail and the eye position and matrix must
// be set before rendering.
neb2_poof Neb2_grid[NEB2_MAX_SLICES][NEB2_MAX_SLICES][NEB2_MAX_SLICES];
vec3d Neb2_grid_center = {0.0f, 0.0f, 0.0f};
int Neb2_slices = NEB2_MAX_SLICES;
// Carried over from cell to cell, so next_poof goes on through the enabled poofs instead of
// restarting at the first.
int Neb2_last_poof = 0;
// Degrees per second, in either direction; at 3.75 a full turn takes at least 96 seconds.
float Neb2_rot_max = 3.75f;

namespace {

int slice_count()
{
    // Kept within the grid whatever wrote it.
    return Neb2_slices < 1 ? 1 : (Neb2_slices > NEB2_MAX_SLICES ? NEB2_MAX_SLICES : Neb2_slices);
}

float cell_size()
{
    return Neb2_cur_detail->cube_dim / (float)slice_count();
}

// The next enabled poof after the last one; -1 when no poof bit among 0..5
// is set (a mask the mission or the console may give).
int next_poof()
{
    // One full round ends on the starting poof, so a lone enabled poof can follow itself: with
    // only bit 2 set and 2 used last, the tries are 3, 4, 5, 0, 1, 2.
    for (int tries = 0; tries < NEB2_MAX_POOFS; tries++) {
        Neb2_last_poof = (Neb2_last_poof + 1) % NEB2_MAX_POOFS;
        if (Neb2_poof_flags & (1 << Neb2_last_poof)) {
            return Neb2_last_poof;
        }
    }
    return -1;
}

void regen_cell(neb2_poof *cell, int i, int j, int k, const vec3d *center)
{
    const float s = cell_size();
    const float half = Neb2_cur_detail->cube_dim * 0.5f;
    const neb2_detail *d = Neb2_cur_detail;
    // Cell middle plus jitter: with a cube of 800 in 4 slices around 0, i = 0 gives -300 and i = 3
    // gives 300.
    cell->pos.x = center->x - half + s * (float)i + s * 0.5f + rand_float_range(-d->jitter_x, d->jitter_x);
    cell->pos.y = center->y - half + s * (float)j + s * 0.5f + rand_float_range(-d->jitter_y, d->jitter_y);
    cell->pos.z = center->z - half + s * (float)k + s * 0.5f + rand_float_range(-d->jitter_z, d->jitter_z);

    const int steps = (int)rand_float_range(1.0f, 5.0f);
    int poof = -1;
    for (int n = 0; n < steps; n++) {
        poof = next_poof();
        if (poof < 0) {
            break;
        }
    }
    if (poof < 0) {
        cell->bitmap = -1;
    } else {
        // A poof without a bitmap borrows the first poof's handle, whether or not that poof is
        // enabled.
        cell->bitmap = Neb2_poof_handles[poof] >= 0 ? Neb2_poof_handles[poof] : Neb2_poof_handles[0];
    }
    cell->rot = 0.0f;
    cell->rot_speed = rand_float_range(-Neb2_rot_max, Neb2_rot_max);
}

// Cells carry their world position along, so a copied poof stays where it was in space and only
// its index changes.
void copy_slice(int axis, int to, int from)
{
    const int n = slice_count();
    for (int a = 0; a < n; a++) {
        for (int b = 0; b < n; b++) {
            if (axis == 0) {
                Neb2_grid[to][a][b] = Neb2_grid[from][a][b];
            } else if (axis == 1) {
                Neb2_grid[a][to][b] = Neb2_grid[a][from][b];
            } else {
                Neb2_grid[a][b][to] = Neb2_grid[a][b][from];
            }
        }
    }
}

// One shift of the grid toward the eye along one axis; false when the eye is
// within a cell of the centre on that axis.
bool shift_axis(int axis, float *center, float eye)
{
    const int n = slice_count();
    const float s = cell_size();
    if (*center - eye > s) {
        *center -= s;
        // Runs from the high end down so that each slice is read before it is overwritten.
        for (int i = n - 1; i >= 1; i--) {
            copy_slice(axis, i, i - 1);
        }
        // The centre has already moved here, since center points into Neb2_grid_center; the new
        // slice is placed by the new centre.
        neb2_regen_slice(axis, 0, &Neb2_grid_center);
        return true;
    }
    if (eye - *center > s) {
        *center += s;
        for (int i = 0; i <= n - 2; i++) {
            copy_slice(axis, i, i + 1);
        }
        neb2_regen_slice(axis, n - 1, &Neb2_grid_center);
        return true;
    }
    return false;
}

void draw_cell(neb2_poof *cell)
{
    // Done before the tests below, so poofs behind the eye keep turning too.
    cell->rot += cell->rot_speed * flFrametime;
    if (cell->rot >= 360.0f) {
        cell->rot = 0.0f;
    }
    if (vec3d_dot_to_point(&r3d_eye_matrix.fvec, &r3d_eye_position, &cell->pos) <= 0.0f) {
        return;
    }

    vertex rotated;
    r3d_rotate_vertex(&rotated, &cell->pos);
    vertex world = rotated;
    if (!Cmdline_nohtl) {
        r3d_transfer_vertex(&world, &cell->pos);
    }
    // A separate copy, needed for the screen position alone; the drawing below uses the
    // unprojected vertices.
    vertex projected = rotated;
    r3d_project_vertex(&projected);

    const float alpha = neb2_poof_alpha(vec3d_dist_quick(&r3d_eye_position, &cell->pos), projected.sx, projected.sy);
    if (alpha <= 0.0f) {
        return;
    }

    gr_screen.gf_set_bitmap(cell->bitmap, GR_ALPHABLEND_FILTER, GR_BITBLT_MODE_NORMAL, alpha);
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_lighting(false, false);
    }
    gr_screen.gf_set_fog(0, 0, 0, 0, -1.0f, -1.0f);
    const float angle = cell->rot * 3.14159f / 180.0f;
    if (Cmdline_nohtl || Cmdline_2d_poof) {
        r3d_draw_rotated_bitmap(&rotated, angle, Neb2_cur_detail->prad, TMAP_FLAG_TEXTURED, 0.0f);
    } else {
        r3d_draw_rotated_bitmap(&world, angle, Neb2_cur_detail->prad, TMAP_FLAG_TEXTURED | TMAP_HTL_3D_UNLIT, 0.0f);
    }
}

}  // namespace

void neb2_regen_slice(int axis, int index, const vec3d *center)
{
    const int n = slice_count();
    if (axis < 0 || axis > 2 || index < 0 || index >= n) {
        return;
    }
    for (int a = 0; a < n; a++) {
        for (int b = 0; b < n; b++) {
            if (axis == 0) {
                regen_cell(&Neb2_grid[index][a][b], index, a, b, center);
            } else if (axis == 1) {
                regen_cell(&Neb2_grid[a][index][b], a, index, b, center);
            } else {
                regen_cell(&Neb2_grid[a][b][index], a, b, index, center);
            }
        }
    }
}

// Rises from zero at a quarter of prad to max_alpha at cube_inner, then falls to zero at
// cube_outer. With prad 400, inner 300, outer 700 and max_alpha 0.2, distances 200 and 500 both
// give 0.1.
float neb2_poof_alpha(float dist, float sx, float sy)
{
    const neb2_detail *d = Neb2_cur_detail;
    const float q = 0.25f * d->prad;
    const float inner = d->cube_inner;
    const float outer = d->cube_outer;
    float alpha;
    if (dist <= inner) {
        alpha = (d->max_alpha / (inner - q)) * (dist - q);
        if (alpha < 0.0f) {
            alpha = 0.0f;
        }
    } else if (dist <= outer) {
        const float slope = d->max_alpha / (outer - inner);
        alpha = slope < 0.0f ? 0.0f : slope * (outer - dist);
    } else {
        alpha = 0.0f;
    }
    if (alpha <= d->break_alpha) {
        return 0.0f;
    }

    const float w = (float)gr_screen.max_w;
    const float h = (float)gr_screen.max_h;
    float ox = 0.0f;
    float oy = 0.0f;
    if (sx < 0.0f) {
        ox = fabsf(sx);
    } else if (sx > w) {
        ox = sx - w;
    }
    if (sy < 0.0f) {
        oy = fabsf(sy);
    } else if (sy > h) {
        oy = sy - h;
    }
    // Off a corner, just the larger overshoot counts: 40 pixels left and 100 below fades by the
    // 100.
    if (ox > 0.0f && oy > 0.0f) {
        if (ox < oy) {
            ox = 0.0f;
        } else {
            oy = 0.0f;
        }
    }
    if (ox > 0.0f) {
        // Reaches zero at break_x pixels outside: 25 of 100 takes a quarter off.
        alpha -= ox * alpha / d->break_x;
    } else if (oy > 0.0f) {
        alpha -= oy * alpha / d->break_y;
    }
    if (alpha < 0.0f) {
        alpha = 0.0f;
    }
    return alpha <= d->break_alpha ? 0.0f : alpha;
}

void neb2_render_poofs()
{
    if (game_is_standalone() || !neb2_mission_full_nebula()) {
        return;
    }
    const int n = slice_count();
    // Comes before the render mode test, so the request is served and cleared even in the modes
    // that draw no poofs.
    if (Neb2_regen) {
        Neb2_grid_center = r3d_eye_position;
        for (int i = 0; i < n; i++) {
            neb2_regen_slice(0, i, &Neb2_grid_center);
        }
        Neb2_regen = 0;
    }
    if (Neb2_render_mode == NEB2_RENDER_NONE || Neb2_render_mode == NEB2_RENDER_LAME) {
        return;
    }

    const vec3d eye = r3d_eye_position;
    // Each pass shifts at most one axis by one cell. An eye past the limit on all three axes is
    // caught up in one frame; a jump of more than three cells takes several frames.
    for (int pass = 0; pass < 3; pass++) {
        if (!shift_axis(0, &Neb2_grid_center.x, eye.x) && !shift_axis(1, &Neb2_grid_center.y, eye.y)) {
            shift_axis(2, &Neb2_grid_center.z, eye.z);
        }
    }

    for (int i = 0; i < n; i++) {
        for (int j = 0; j < n; j++) {
            for (int k = 0; k < n; k++) {
                if (Neb2_grid[i][j][k].bitmap != -1) {
                    draw_cell(&Neb2_grid[i][j][k]);
                }
            }
        }
    }
}
