// Placeholders until this module is built: each keeps the contract in
// its header with the simplest honest body.

#include "weapon/emp.h"

#include "graphics/font.h"

#include <cstdarg>
#include <cstdio>

void emp_level_init()
{
    ENGINE_STUB();
}

void emp_stop_local()
{
    ENGINE_STUB();
}

void emp_process_local()
{
    ENGINE_STUB();
}

float Emp_local_intensity = 0.0f;

int emp_active_local()
{
    ENGINE_STUB();
    return Emp_local_intensity > 0.0f ? 1 : 0;
}

void emp_process_ship(ship *shipp)
{
    ENGINE_STUB();
    (void)shipp;
}

int Emp_area_requests = 0;
emp_area_request Emp_last_area_request = {};

void emp_apply_area(const vec3d *centre, float inner, float outer, float intensity, float time)
{
    ENGINE_STUB();
    Emp_area_requests++;
    Emp_last_area_request = emp_area_request{*centre, inner, outer, intensity, time};
}

bool emp_gauge_visible()
{
    ENGINE_STUB();
    return true;
}

void emp_jitter_position(int *x, int *y)
{
    ENGINE_STUB();
    (void)x;
    (void)y;
}

void emp_hud_string(int x, int y, int text_id, const char *text)
{
    ENGINE_STUB();
    // Without EMP effects the text is drawn as it is.
    (void)text_id;
    if (text) {
        gr_printf(x, y, "%s", text);
    }
}

void emp_hud_printf(int x, int y, int text_id, const char *format, ...)
{
    ENGINE_STUB();
    if (!format) {
        return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    emp_hud_string(x, y, text_id, text);
}
