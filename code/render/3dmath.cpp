// Rotating points into view space, clip codes and projection.

#include "render/3d.h"

// The view matrix is scaled so that the visible pyramid is |x| <= z and |y| <= z; a point on its
// edge gets no side code. (5, 0, 4) is off right, as 5 > 4. With z below 0 opposite sides can hold
// at once: (0, 0, -1) is off left, right, bottom and top as well as behind.
ubyte r3d_code_point(const vec3d *point)
{
    ubyte codes = 0;
    if (point->x < -point->z) {
        codes |= CC_OFF_LEFT;
    }
    if (point->x > point->z) {
        codes |= CC_OFF_RIGHT;
    }
    if (point->y < -point->z) {
        codes |= CC_OFF_BOT;
    }
    if (point->y > point->z) {
        codes |= CC_OFF_TOP;
    }
    if (r3d_point_behind_user_plane(point)) {
        codes |= CC_OFF_USER;
    }
    if (point->z < 0.0f) {
        codes |= CC_BEHIND;
    }
    return codes;
}

ubyte r3d_code_vertex(vertex *v)
{
    const vec3d p = {v->x, v->y, v->z};
    v->codes = r3d_code_point(&p);
    return v->codes;
}

ubyte r3d_rotate_point(vec3d *view_point, const vec3d *world_point)
{
    vec3d delta;
    vec3d_sub(&delta, world_point, &r3d_view_position);
    vec3d_rotate(view_point, &delta, &r3d_view_matrix);
    return r3d_code_point(view_point);
}

ubyte r3d_rotate_vertex(vertex *v, const vec3d *world_point)
{
    // world_point may be v->world itself.
    const vec3d world = *world_point;
    vec3d view;
    r3d_rotate_point(&view, &world);
    v->x = view.x;
    v->y = view.y;
    v->z = view.z;
    v->world = world;
    // Clears PF_PROJECTED, or r3d_project_vertex would keep the old screen position.
    v->flags = 0;
    return r3d_code_vertex(v);
}

ubyte r3d_rotate_delta_vertex(vertex *v, const vec3d *delta)
{
    vec3d view;
    // A delta is already a difference, so the view position is not subtracted; v->world stays as
    // it was.
    vec3d_rotate(&view, delta, &r3d_view_matrix);
    v->x = view.x;
    v->y = view.y;
    v->z = view.z;
    v->flags = 0;
    return r3d_code_vertex(v);
}

void r3d_transfer_vertex(vertex *v, const vec3d *world_point)
{
    const vec3d world = *world_point;
    v->x = world.x;
    v->y = world.y;
    v->z = world.z;
    v->world = world;
    v->codes = 0;
    // Marked as projected so that r3d_project_vertex leaves the vertex alone; sx, sy and sw are
    // not filled in here.
    v->flags = PF_PROJECTED;
}

ubyte r3d_project_vertex(vertex *v)
{
    if (v->flags & PF_PROJECTED) {
        return v->flags;
    }
    if (v->z > 0.0f) {
        const float w = 1.0f / v->z;
        const float width = (float)r3d_canvas_width;
        const float height = (float)r3d_canvas_height;
        // On a 640 wide canvas x = z / 2 lands at (640 + 320) / 2 = 480. The y term is subtracted
        // because screen y grows downward.
        v->sx = (width + width * v->x * w) * 0.5f;
        v->sy = (height - height * v->y * w) * 0.5f;
        // Held to 1 for points nearer than z = 1.
        v->sw = (w < 1.0f) ? w : 1.0f;
        v->flags |= PF_PROJECTED;
    } else {
        v->flags |= PF_OVERFLOW;
    }
    return v->flags;
}
