// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "hud/hud.h"

// Ready for use before the HUD's colour set-up runs (the frame-rate text
// draws in it from the first frame): (128, 255, 128), alpha 16 x the default
// brightness level 8, blend type 1.
color Hud_bright_green = {0, 128, 255, 128, 128, AC_TYPE_HALF, 1, 0, -1, GR_COLOR_MAGIC};
int Hud_color_red = 0;
int Hud_color_green = 255;
int Hud_color_blue = 0;
color Hud_level_colors[HUD_NUM_COLOR_LEVELS];
int Hud_contrast = 0;
int Hud_toggle_text_alpha = 160;

void hud_subspace_notify_abort()
{
    ENGINE_STUB();
}

void hud_mission_init()
{
    ENGINE_STUB();
}

void hud_page_in()
{
    ENGINE_STUB();
}

void hud_offsets_update(object *viewer_obj, int in_cockpit)
{
    ENGINE_STUB();
    (void)viewer_obj;
    (void)in_cockpit;
}

void hud_frame_update()
{
    ENGINE_STUB();
}

void hud_start_text_flash(const char *text, int ms)
{
    ENGINE_STUB();
    (void)text;
    (void)ms;
}

void hud_draw_target_monitor_pass()
{
    ENGINE_STUB();
}

void hud_radar_pass()
{
    ENGINE_STUB();
}

void hud_talking_head_frame()
{
    ENGINE_STUB();
}

void hud_draw_2d(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void hud_late_3d_pass(float frametime)
{
    ENGINE_STUB();
    (void)frametime;
}

void hud_color_set_default()
{
    ENGINE_STUB();
}

int Hud_color_level = 8;

void hud_colors_init()
{
    ENGINE_STUB();
}

void hud_gauge_popup_start(int gauge, int ms)
{
    ENGINE_STUB();
    (void)gauge;
    (void)ms;
}

void hud_contrast_toggle()
{
    ENGINE_STUB();
    Hud_contrast = !Hud_contrast;
}

void hud_toggle_visible()
{
    ENGINE_STUB();
}

int hud_is_hidden()
{
    ENGINE_STUB();
    return 0;
}

int hud_gauge_is_active(int gauge)
{
    ENGINE_STUB();
    (void)gauge;
    return 1;
}

void hud_objective_notify_start(int goal_type, int status)
{
    ENGINE_STUB();
    (void)goal_type;
    (void)status;
}
