// The lab's model view: the model turning by itself or by the mouse, seen
// from the ship class's close-up camera (or from a distance that frames the
// model) under one light.

#include "lab/lab_internal.h"

#include "cmdline/cmdline.h"
#include "graphics/2d.h"
#include "graphics/font.h"
#include "io/mouse.h"
#include "lighting/lighting.h"
#include "menuui/techmenu.h"
#include "model/model.h"
#include "render/3d.h"
#include "ship/ship.h"

#include <cstring>

static const float LAB_TWO_PI = 6.28318530717958647692f;

// Camera of a model without ship class: back from the centre by twice the
// largest radius, at this zoom.
static const float LAB_MODEL_ZOOM = 1.2f;
// The close-up zoom of a ship class is widened by this.
static const float LAB_CLOSEUP_ZOOM_FACTOR = 1.3f;

// The words of an empty view in the bottom right corner of the drawing area.
static void lab_draw_viewer_off()
{
    const char *const text = "Viewer off";
    int w = 0, h = 0;
    gr_get_string_size(&w, &h, text, 9999);
    gr_set_color(105, 105, 105);
    gr_screen.gf_string(gr_screen.clip_right - w, gr_screen.clip_bottom - h, text, false);
}

// The largest radius among the submodels that are not thrusters; 0 when
// there is none.
static float lab_model_radius(int model_num)
{
    const loaded_model *pm = model_get_polymodel(model_num);
    float radius = 0.0f;
    if (!pm || !pm->submodels) {
        return radius;
    }
    for (int i = 0; i < pm->submodel_count; i++) {
        if (!strstr(pm->submodels[i].name, "thruster") && pm->submodels[i].radius > radius) {
            radius = pm->submodels[i].radius;
        }
    }
    return radius;
}

// Turns the model: by the mouse's movement while the left button turns it,
// else by the class's rotation period unless "No rotation" is checked.
static void lab_turn_model(float frametime)
{
    if (Lab_mouse_rotating) {
        int dx = 0, dy = 0;
        mouse_get_delta(&dx, &dy);
        if (dx != 0 || dy != 0) {
            matrix turn;
            matrix_trackball(-dx, -dy, &turn);
            matrix_multiply(&Lab_orient, &turn, &Lab_orient);
        }
        return;
    }
    if (Lab_options & LAB_NO_ROTATION) {
        return;
    }
    const uint flags = Lab_ship_class != -1 ? Ship_classes[Lab_ship_class].flags : 0;
    Lab_spin_angle += frametime * LAB_TWO_PI / techroom_ship_turn_period(flags);
    while (Lab_spin_angle > LAB_TWO_PI) {
        Lab_spin_angle -= LAB_TWO_PI;
    }
    // Rebuilt from the angle each frame: a turn made by hand is replaced.
    const angles tilt = {-0.6f, 0.0f, 0.0f};
    matrix_from_angles(&Lab_orient, &tilt);
    const angles heading = {0.0f, 0.0f, Lab_spin_angle};
    matrix_rotate_by_angles(&Lab_orient, &heading);
}

void lab_render_model(float frametime)
{
    if (Lab_model == -1) {
        lab_draw_viewer_off();
        return;
    }
    lab_turn_model(frametime);

    r3d_start_frame(1, __FILE__, __LINE__);
    if (Lab_ship_class != -1) {
        const ship_class_info *sip = &Ship_classes[Lab_ship_class];
        r3d_set_view_matrix(&sip->closeup_position, &vmd_identity_matrix,
                            sip->closeup_zoom * LAB_CLOSEUP_ZOOM_FACTOR);
    } else {
        const vec3d eye = {0.0f, 0.0f, -2.0f * lab_model_radius(Lab_model)};
        r3d_set_view_matrix(&eye, &vmd_identity_matrix, LAB_MODEL_ZOOM);
    }
    if (!Cmdline_nohtl) {
        gr_screen.gf_set_projection(r3d_fov, gr_screen.clip_aspect, 1.0f, gr_view_far);
        gr_screen.gf_set_view(&r3d_eye_position, &r3d_eye_matrix);
    }

    light_reset();
    const vec3d light_dir = {0.0f, 1.0f, 0.0f};
    light_add_directional(&light_dir, 0.65f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, false);
    light_rotate_all();

    model_set_outline_color(255, 255, 255);
    model_reset_instance(Lab_model);
    model_set_locked_detail_level(Lab_detail);
    model_render(Lab_model, &Lab_orient, &vmd_zero_vector, Lab_render_flags, -1, -1, nullptr);

    if (!Cmdline_nohtl) {
        gr_screen.gf_end_view();
        gr_screen.gf_end_projection();
    }
    r3d_end_frame(__FILE__, __LINE__);
}
