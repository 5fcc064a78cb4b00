/*
 * Keeps the camera state that point rotation and drawing read as globals: canvas size, scaled view
 * matrix, view position, nested object frames and one user clip plane. r3d_start_frame measures
 * the canvas, and r3d_set_view_matrix has to follow it because the view scale starts from the
 * canvas scale. Entering an instance re-expresses the view in the object's own coordinates, and
 * the matching r3d_done_instance puts the saved view back. Unless Cmdline_nohtl is set, clip plane
 * changes are passed on to gr_screen too, and so are instances when the caller asks for it.
 */
#include "render/3d.h"
#include "render/3d_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"

int r3d_frame_count = 0;
int r3d_canvas_width = 0, r3d_canvas_height = 0;
float r3d_canvas_half_width = 0.0f, r3d_canvas_half_height = 0.0f;
vec3d r3d_canvas_scale = {1.0f, 1.0f, 1.0f};
vec3d r3d_view_scale = {1.0f, 1.0f, 1.0f};
float r3d_zoom = 1.0f;
float r3d_fov = R3D_FOV_AT_ZOOM_1;
static float R3d_view_roll = 0.0f;
vec3d r3d_eye_position = {0.0f, 0.0f, 0.0f};
matrix r3d_eye_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
vec3d r3d_view_position = {0.0f, 0.0f, 0.0f};
matrix r3d_view_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
matrix r3d_instance_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
vec3d r3d_instance_origin = {0.0f, 0.0f, 0.0f};
matrix r3d_hw_instance_orient = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
vec3d r3d_hw_instance_origin = {0.0f, 0.0f, 0.0f};
static r3d_instance_context r3d_instance_stack[R3D_MAX_INSTANCE_DEPTH];
int r3d_instance_depth = 0;
r3d_plane r3d_user_plane = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0};

// Pushes refused because the stack was full; their r3d_done_instance calls
// are absorbed so that the levels below stay intact.
static int r3d_refused_instances = 0;

void r3d_start_frame(int zbuffer, const char *file, int line)
{
    (void)file;
    (void)line;

    r3d_frame_count++;
    // A plane left on by an earlier frame would go on marking points through
    // r3d_point_behind_user_plane.
    r3d_user_plane.active = 0;
    if (!Cmdline_nohtl) {
        gr_screen.gf_end_clip_plane();
    }

    r3d_canvas_width = gr_screen.clip_width;
    r3d_canvas_height = gr_screen.clip_height;
    r3d_canvas_half_width = (float)r3d_canvas_width * 0.5f;
    r3d_canvas_half_height = (float)r3d_canvas_height * 0.5f;

    // A canvas of no width gives 0 and no division by zero. With aspect 1 and 1024 x 768, s is
    // 0.75 and the y scale 1.333, so a point at y = 0.75 z reaches the top edge.
    const float s = (r3d_canvas_width != 0)
                        ? gr_screen.aspect * (float)r3d_canvas_height / (float)r3d_canvas_width
                        : 0.0f;
    if (s > 0.0f) {
        r3d_canvas_scale.x = 1.0f;
        r3d_canvas_scale.y = 1.0f / s;
    } else {
        r3d_canvas_scale.x = s;
        r3d_canvas_scale.y = 1.0f;
    }
    r3d_canvas_scale.z = 1.0f;

    clip_init_points();

    gr_screen.gf_zbuffer_clear(zbuffer ? true : false);
}

void r3d_end_frame(const char *file, int line)
{
    (void)file;
    (void)line;
    r3d_frame_count--;
    clip_points_in_use = 0;
}

int r3d_frame_depth()
{
    return r3d_frame_count;
}

// The eye pair keeps the camera as given, while the view pair is scaled here and later changed by
// instances. Call it before entering instances and before r3d_set_view_roll, since it resets the
// instance frame and the roll.
void r3d_set_view_matrix(const vec3d *position, const matrix *orient, float zoom)
{
    r3d_zoom = zoom;
    r3d_fov = zoom * R3D_FOV_AT_ZOOM_1;

    r3d_eye_position = *position;
    r3d_view_position = *position;
    r3d_eye_matrix = *orient;
    r3d_view_matrix = *orient;

    r3d_view_scale = r3d_canvas_scale;
    // Zoom 2 halves x and y, zoom 0.5 halves z: either way x / z changes by 1 / zoom, and for a
    // positive zoom no scale grows past the canvas scale.
    if (zoom > 1.0f) {
        r3d_view_scale.x *= 1.0f / zoom;
        r3d_view_scale.y *= 1.0f / zoom;
    } else {
        r3d_view_scale.z *= zoom;
    }

    // With the scale in the axes, a single rotation brings a point to the space where
    // r3d_code_point can compare x and y with z.
    vec3d_scale(&r3d_view_matrix.rvec, r3d_view_scale.x);
    vec3d_scale(&r3d_view_matrix.uvec, r3d_view_scale.y);
    vec3d_scale(&r3d_view_matrix.fvec, r3d_view_scale.z);

    r3d_instance_orient = vmd_identity_matrix;
    r3d_hw_instance_orient = vmd_identity_matrix;
    r3d_instance_origin = vmd_zero_vector;
    r3d_hw_instance_origin = vmd_zero_vector;
    R3d_view_roll = 0.0f;
}

void r3d_set_view_roll(float roll)
{
    R3d_view_roll = roll;
}

float r3d_rolled_angle(float angle)
{
    // At most one turn is added or taken off, so the sum must lie within a turn of the range: 6 +
    // 1 gives 7 - 6.283 = 0.717.
    angle += R3d_view_roll;
    if (angle < 0.0f) {
        angle += VM_TWO_PI;
    } else if (angle > VM_TWO_PI) {
        angle -= VM_TWO_PI;
    }
    return angle;
}

void r3d_reset_view()
{
    r3d_zoom = 1.0f;
    r3d_fov = R3D_FOV_AT_ZOOM_1;
    r3d_view_scale = {1.0f, 1.0f, 1.0f};
    r3d_eye_position = vmd_zero_vector;
    r3d_view_position = vmd_zero_vector;
    r3d_eye_matrix = vmd_identity_matrix;
    r3d_view_matrix = vmd_identity_matrix;
    r3d_instance_orient = vmd_identity_matrix;
    r3d_hw_instance_orient = vmd_identity_matrix;
    r3d_instance_origin = vmd_zero_vector;
    r3d_hw_instance_origin = vmd_zero_vector;
}

// Moves the viewer into the object's frame rather than the object's points into the world, so
// r3d_rotate_point can take model coordinates as they are. A null position means no offset, a null
// orient no rotation. Needs one r3d_done_instance with the same use_renderer, even when the push
// was refused.
void r3d_start_instance_matrix(const vec3d *position, const matrix *orient, int use_renderer)
{
    if (r3d_instance_depth >= R3D_MAX_INSTANCE_DEPTH) {
        Warning("Instance stack full (%d levels): nested instance ignored\n", R3D_MAX_INSTANCE_DEPTH);
        r3d_refused_instances++;
        return;
    }

    r3d_instance_context *saved = &r3d_instance_stack[r3d_instance_depth];
    saved->view_matrix = r3d_view_matrix;
    saved->view_position = r3d_view_position;
    saved->instance_orient = r3d_instance_orient;
    saved->instance_origin = r3d_instance_origin;
    saved->hw_instance_orient = r3d_hw_instance_orient;
    saved->hw_instance_origin = r3d_hw_instance_origin;
    r3d_instance_depth++;

    // Copies: the caller may pass one of the globals changed below.
    const matrix frame = orient ? *orient : vmd_identity_matrix;
    const vec3d offset_in_parent = position ? *position : vmd_zero_vector;

    // A viewer at z 10 and an unrotated object at z 4 put the viewer at z 6 in the object's frame.
    if (position) {
        vec3d delta;
        vec3d_sub(&delta, &r3d_view_position, &offset_in_parent);
        vec3d_rotate(&r3d_view_position, &delta, &frame);
    }

    matrix transposed;
    matrix_copy_transpose(&transposed, &frame);
    matrix view = r3d_view_matrix;
    matrix_multiply(&r3d_view_matrix, &transposed, &view);

    if (position) {
        vec3d offset;
        // The offset is given in the parent's axes, so the orientation saved from the parent turns
        // it, not the one computed below.
        vec3d_unrotate(&offset, &offset_in_parent, &saved->instance_orient);
        vec3d_add_to(&r3d_instance_origin, &offset);
        vec3d_unrotate(&offset, &offset_in_parent, &saved->hw_instance_orient);
        vec3d_add_to(&r3d_hw_instance_origin, &offset);
    }

    // The two products take their operands in opposite order, so the two orientations can differ
    // once rotated instances nest.
    matrix_multiply(&r3d_instance_orient, &saved->instance_orient, &frame);
    matrix_multiply(&r3d_hw_instance_orient, &frame, &saved->hw_instance_orient);

    if (!Cmdline_nohtl && use_renderer) {
        gr_screen.gf_start_instance(position ? &offset_in_parent : nullptr, &frame);
    }
}

void r3d_start_instance_angles(const vec3d *position, const angles *orient)
{
    if (!orient) {
        r3d_start_instance_matrix(position, nullptr, 1);
        return;
    }
    // The push returns nothing, so this counter shows whether it was refused. A refused push must
    // not reach the renderer, because r3d_done_instance will not end it there either. The matrix
    // push gets 0 since the renderer is given the angles instead; the matching pop still needs
    // use_renderer set.
    const int refused_before = r3d_refused_instances;
    matrix m;
    matrix_from_angles(&m, orient);
    r3d_start_instance_matrix(position, &m, 0);
    if (!Cmdline_nohtl && r3d_refused_instances == refused_before) {
        gr_screen.gf_start_instance_angles(position, orient);
    }
}

void r3d_done_instance(int use_renderer)
{
    // Refused pushes are the innermost ones, so their pops come first.
    if (r3d_refused_instances > 0) {
        // The matching push was refused: nothing was entered, nothing to leave.
        r3d_refused_instances--;
        return;
    }
    if (r3d_instance_depth <= 0) {
        Warning("r3d_done_instance without a matching instance\n");
        return;
    }

    r3d_instance_depth--;
    const r3d_instance_context *saved = &r3d_instance_stack[r3d_instance_depth];
    r3d_view_matrix = saved->view_matrix;
    r3d_view_position = saved->view_position;
    r3d_instance_orient = saved->instance_orient;
    r3d_instance_origin = saved->instance_origin;
    r3d_hw_instance_orient = saved->hw_instance_orient;
    r3d_hw_instance_origin = saved->hw_instance_origin;

    if (!Cmdline_nohtl && use_renderer) {
        gr_screen.gf_end_instance();
    }
}

void r3d_start_user_clip_plane(const vec3d *point, const vec3d *normal)
{
    const float len = vec3d_mag(normal);
    // A normal too far from unit length is ignored, and a plane set before stays in force.
    if (len < 0.1f || len > 1.5f) {
        return;
    }

    const vec3d plane_point = *point;
    const vec3d plane_normal = *normal;

    r3d_user_plane.active = 1;
    if (!Cmdline_nohtl) {
        // The renderer reads the plane in instance coordinates.
        r3d_user_plane.point = plane_point;
        r3d_user_plane.normal = plane_normal;
        gr_screen.gf_start_clip_plane();
    }

    // From here the plane is kept in view space for r3d_point_behind_user_plane, so the renderer
    // must have read it before. The view matrix carries the view scale, which is why the turned
    // normal is brought back to unit length.
    vec3d_rotate(&r3d_user_plane.normal, &plane_normal, &r3d_view_matrix);
    vec3d_normalize(&r3d_user_plane.normal);

    vec3d delta;
    vec3d_sub(&delta, &plane_point, &r3d_view_position);
    vec3d_rotate(&r3d_user_plane.point, &delta, &r3d_view_matrix);
}

void r3d_end_user_clip_plane()
{
    r3d_user_plane.active = 0;
    if (!Cmdline_nohtl) {
        gr_screen.gf_end_clip_plane();
    }
}

int r3d_point_behind_user_plane(const vec3d *point)
{
    if (!r3d_user_plane.active) {
        return 0;
    }
    vec3d delta;
    vec3d_sub(&delta, point, &r3d_user_plane.point);
    // The normal points to the kept side. For a plane through z 5 with normal (0, 0, 1), z 7 gives
    // 2 and is kept, while z 5 gives 0 and counts as behind.
    const float d = vec3d_dot(&delta, &r3d_user_plane.normal);
    return (d <= 0.0f) ? 1 : 0;
}
