// The UI mouse record: the pointer and the two buttons' states once per
// window step, with the transitions against the previous step.

#include "ui/ui.h"
#include "ui/ui_internal.h"

#include "io/mouse.h"
#include "io/timer.h"

#include <cstring>

UI_MOUSE ui_mouse;
int ui_mouse_inited = 0;

// One button: the state from the held flag, overridden by the queued presses
// and releases (a release wins), then the transition bits.
static void ui_mouse_button(int held, int button, int *status, int *last_status, int *time_last, int now)
{
    *status = held ? UI_MOUSE_DOWN : UI_MOUSE_UP;
    if (mouse_down_count(button)) {
        *status = UI_MOUSE_DOWN;
    }
    if (mouse_up_count(button)) {
        *status = UI_MOUSE_UP;
    }

    if ((*status & UI_MOUSE_DOWN) && (*last_status & UI_MOUSE_UP)) {
        *status |= UI_MOUSE_JUST_PRESSED;
        if (now <= *time_last + UI_MOUSE_DBL_CLICK_MS) {
            *status |= UI_MOUSE_DBL_CLICK;
        }
        *time_last = now;
    } else if ((*status & UI_MOUSE_UP) && (*last_status & UI_MOUSE_DOWN)) {
        *status |= UI_MOUSE_JUST_RELEASED;
    }
    *last_status = *status;
}

void ui_mouse_process()
{
    if (!ui_mouse_inited) {
        ui_mouse_inited = 1;
        memset(&ui_mouse, 0, sizeof(ui_mouse));
        ui_mouse.timestamp = timer_milliseconds();
    }

    const int buttons = mouse_get_pos_base_res(&ui_mouse.x, &ui_mouse.y);
    const int now = timer_milliseconds();
    ui_mouse_button(buttons & MOUSE_LEFT_BUTTON, MOUSE_LEFT_BUTTON, &ui_mouse.b1_status, &ui_mouse.b1_last_status,
                    &ui_mouse.b1_time_last, now);
    ui_mouse_button(buttons & MOUSE_RIGHT_BUTTON, MOUSE_RIGHT_BUTTON, &ui_mouse.b2_status, &ui_mouse.b2_last_status,
                    &ui_mouse.b2_time_last, now);
}
