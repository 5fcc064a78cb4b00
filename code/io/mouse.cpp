/*
 * Keeps button state and counts fed by mouse_record_button, and polls SDL for the pointer position
 * instead of taking it from events. mouse_init has to run first; until it sets Mouse_ready,
 * position, button and movement readings are 0. mouse_eval_deltas measures movement against a
 * reference point and then moves that point, and mouse_get_delta hands out the result until the
 * next evaluation or flush. mouse_hidden and mouse_capture together decide whether the pointer is
 * pulled back to the screen centre. One mutex guards the buttons, stored position and movement.
 */
#include "io/mouse.h"

#include <SDL.h>

#include "graphics/2d.h"
#include "osapi/osapi.h"

int mouse_hidden = 0;
int mouse_flight = 0;
int mouse_sensitivity = 4;
int mouse_capture = 0;
int Mouse_ready = 0;

namespace {

int Mouse_exit_registered = 0;
SDL_mutex *Mouse_mutex = nullptr;

int Mouse_flags = 0;  // held buttons
int Mouse_down_counts[MOUSE_NUM_BUTTONS];
int Mouse_up_counts[MOUSE_NUM_BUTTONS];

// The clamped position from the last mouse_get_pos, which mouse_set_pos compares with; the
// movement uses Mouse_prev_x and Mouse_prev_y instead.
int Mouse_x = 0;
int Mouse_y = 0;
int Mouse_prev_x = 0;
int Mouse_prev_y = 0;
int Mouse_dx = 0;
int Mouse_dy = 0;
int Mouse_dz = 0;

const int Mouse_button_flags[MOUSE_NUM_BUTTONS] = {MOUSE_LEFT_BUTTON, MOUSE_RIGHT_BUTTON, MOUSE_MIDDLE_BUTTON};

void mouse_lock()
{
    if (Mouse_mutex) {
        SDL_mutexP(Mouse_mutex);
    }
}

void mouse_unlock()
{
    if (Mouse_mutex) {
        SDL_mutexV(Mouse_mutex);
    }
}

// Index of a single button flag, or -1.
int mouse_button_index(int flag)
{
    // Needs an exact match, so a combination such as 3 (left and right) gives -1 and its callers
    // return 0.
    for (int i = 0; i < MOUSE_NUM_BUTTONS; i++) {
        if (Mouse_button_flags[i] == flag) {
            return i;
        }
    }
    return -1;
}

void mouse_read_sdl(int *x, int *y)
{
    int sx = 0;
    int sy = 0;
    SDL_GetMouseState(&sx, &sy);
    *x = sx;
    *y = sy;
}

// The caller must hold the mutex. On a 640 by 480 screen with the pointer captured and the
// reference at 320, 240, a reading of 330, 236 gives dx 10 and dy -4; the warp back to the centre
// then makes the next reading start from zero.
void mouse_eval_deltas_locked()
{
    int x, y;
    mouse_read_sdl(&x, &y);
    Mouse_dx = x - Mouse_prev_x;
    Mouse_dy = y - Mouse_prev_y;
    Mouse_dz = 0;

    if (mouse_capture && mouse_hidden) {
        int cx = gr_screen.max_w / 2;
        int cy = gr_screen.max_h / 2;
        // Warps only after movement, and only while the application is active, so the pointer is
        // not pulled away from another program.
        if ((Mouse_dx || Mouse_dy) && os_app_active()) {
            SDL_WarpMouse((Uint16)cx, (Uint16)cy);
        }
        Mouse_prev_x = cx;
        Mouse_prev_y = cy;
    } else {
        Mouse_prev_x = x;
        Mouse_prev_y = y;
    }
}

}  // namespace

void mouse_init()
{
    if (Mouse_ready) {
        return;
    }
    if (!Mouse_mutex) {
        Mouse_mutex = SDL_CreateMutex();
    }
    mouse_lock();
    Mouse_flags = 0;
    memset(Mouse_down_counts, 0, sizeof(Mouse_down_counts));
    memset(Mouse_up_counts, 0, sizeof(Mouse_up_counts));
    Mouse_x = gr_screen.max_w / 2;
    Mouse_y = gr_screen.max_h / 2;
    Mouse_prev_x = Mouse_x;
    Mouse_prev_y = Mouse_y;
    Mouse_dx = Mouse_dy = Mouse_dz = 0;
    Mouse_ready = 1;
    mouse_unlock();

    SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    SDL_EventState(SDL_MOUSEBUTTONDOWN, SDL_ENABLE);
    SDL_EventState(SDL_MOUSEBUTTONUP, SDL_ENABLE);

    if (!Mouse_exit_registered) {
        Mouse_exit_registered = 1;
        atexit(mouse_close);
    }
}

void mouse_close()
{
    if (!Mouse_ready) {
        return;
    }
    mouse_lock();
    Mouse_ready = 0;
    mouse_unlock();
    if (Mouse_mutex) {
        SDL_DestroyMutex(Mouse_mutex);
        Mouse_mutex = nullptr;
    }
}

void mouse_record_button(int flags, int pressed)
{
    if (!Mouse_ready) {
        return;
    }
    mouse_lock();
    // Compares with the held flags from before the event, which is why they are updated after the
    // loop. A press with flags 3 while the left button is held counts for the right button only.
    for (int i = 0; i < MOUSE_NUM_BUTTONS; i++) {
        int flag = Mouse_button_flags[i];
        if (!(flags & flag)) {
            continue;
        }
        if (Mouse_flags & flag) {
            if (!pressed) {
                Mouse_up_counts[i]++;
            }
        } else if (pressed) {
            Mouse_down_counts[i]++;
        }
    }
    if (pressed) {
        Mouse_flags |= flags;
    } else {
        Mouse_flags &= ~flags;
    }
    mouse_unlock();
}

int mouse_down(int flag)
{
    // Within the range, 3 is the one combined value and asks whether left or right is held.
    if (!Mouse_ready || flag < 1 || flag > 4) {
        return 0;
    }
    mouse_lock();
    int down = (Mouse_flags & flag) ? 1 : 0;
    mouse_unlock();
    return down;
}

int mouse_down_count(int flag, int reset)
{
    int i = mouse_button_index(flag);
    if (!Mouse_ready || i < 0) {
        return 0;
    }
    mouse_lock();
    int count = Mouse_down_counts[i];
    if (reset) {
        Mouse_down_counts[i] = 0;
    }
    mouse_unlock();
    return count;
}

int mouse_up_count(int flag)
{
    int i = mouse_button_index(flag);
    if (!Mouse_ready || i < 0) {
        return 0;
    }
    mouse_lock();
    int count = Mouse_up_counts[i];
    Mouse_up_counts[i] = 0;
    mouse_unlock();
    return count;
}

int mouse_get_pos(int *x, int *y)
{
    if (!Mouse_ready) {
        if (x) {
            *x = 0;
        }
        if (y) {
            *y = 0;
        }
        return 0;
    }
    int px, py;
    mouse_read_sdl(&px, &py);
    // The upper limit is applied before the lower one, so the result is never negative, even for a
    // width of 0. With a width of 640, 700 becomes 639.
    if (px >= gr_screen.max_w) {
        px = gr_screen.max_w - 1;
    }
    if (px < 0) {
        px = 0;
    }
    if (py >= gr_screen.max_h) {
        py = gr_screen.max_h - 1;
    }
    if (py < 0) {
        py = 0;
    }
    mouse_lock();
    Mouse_x = px;
    Mouse_y = py;
    int flags = Mouse_flags;
    mouse_unlock();
    if (x) {
        *x = px;
    }
    if (y) {
        *y = py;
    }
    return flags;
}

int mouse_get_pos_base_res(int *x, int *y)
{
    int flags = mouse_get_pos(x, y);
    if (Mouse_ready) {
        gr_unsize_screen_pos(x, y);
    }
    return flags;
}

void mouse_get_raw_pos(int *x, int *y)
{
    int px = 0;
    int py = 0;
    if (Mouse_ready) {
        mouse_read_sdl(&px, &py);
    }
    if (x) {
        *x = px;
    }
    if (y) {
        *y = py;
    }
}

void mouse_eval_deltas()
{
    if (!Mouse_ready) {
        return;
    }
    mouse_lock();
    mouse_eval_deltas_locked();
    mouse_unlock();
}

void mouse_get_delta(int *dx, int *dy, int *dz)
{
    // There is no early return before mouse_init, because the caller's variables still have to be
    // set to 0.
    mouse_lock();
    int mx = Mouse_ready ? Mouse_dx : 0;
    int my = Mouse_ready ? Mouse_dy : 0;
    int mz = Mouse_ready ? Mouse_dz : 0;
    mouse_unlock();
    if (dx) {
        *dx = mx;
    }
    if (dy) {
        *dy = my;
    }
    if (dz) {
        *dz = mz;
    }
}

void mouse_flush()
{
    if (!Mouse_ready) {
        return;
    }
    mouse_lock();
    // Moves the reference point to the present position, so movement from before the flush does
    // not show up in the next evaluation.
    mouse_eval_deltas_locked();
    Mouse_dx = Mouse_dy = Mouse_dz = 0;
    memset(Mouse_down_counts, 0, sizeof(Mouse_down_counts));
    // A button still down now counts as free, so mouse_record_button will not count its release.
    Mouse_flags = 0;
    mouse_unlock();
}

void mouse_set_pos(int x, int y)
{
    if (!Mouse_ready) {
        return;
    }
    mouse_lock();
    // The stored position can lag behind the real pointer, as only mouse_get_pos and mouse_init
    // set it. The warp below does not update it either.
    int at_stored = (x == Mouse_x && y == Mouse_y);
    mouse_unlock();
    if (at_stored || !os_app_active()) {
        return;
    }
    SDL_WarpMouse((Uint16)x, (Uint16)y);
}

int mouse_is_visible()
{
    return mouse_hidden == 0;
}
