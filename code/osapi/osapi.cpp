/*
 * Connects the game to SDL and, for the window's hints, to X11. os_event_pump empties SDL's queue
 * through os_dispatch, which turns events into calls to the key, mouse, joystick and focus code,
 * so the focus state kept here changes only while events are pumped. os_init creates the mutex,
 * pumps once and registers os_exit_handler, which destroys the mutex and shuts SDL down. Outside
 * that span the lock and unlock calls do nothing.
 */
#include "osapi/osapi.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "graphics/2d.h"
#include "io/joy.h"
#include "io/key.h"
#include "io/mouse.h"
#include "osapi/osutil.h"

namespace {

// The first hat drives the four logical hat buttons; joystick buttons beyond
// 31 have no logical button.
const int OS_JOY_BUTTONS = 32;

int Os_inited = 0;
int Os_exit_registered = 0;
// Starts as active, so a first event reporting focus gained does not call the gain handler.
int Os_app_active = 1;
SDL_mutex *Os_mutex = nullptr;
char Os_title[OS_TITLE_MAX] = "";

os_focus_handler Os_on_focus_loss = nullptr;
os_focus_handler Os_on_focus_gain = nullptr;

// The handlers run only on a real change, and before the new state is stored, so os_app_active
// called from a handler still returns the old state. gr_activate is called even when the state
// repeats.
void os_focus_changed(int gain)
{
    if (gain != Os_app_active) {
        if (Os_app_active) {
            if (Os_on_focus_loss) {
                Os_on_focus_loss();
            }
        } else if (Os_on_focus_gain) {
            Os_on_focus_gain();
        }
    }
    Os_app_active = gain;
    gr_activate(gain);
}

int os_mouse_flag(int sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;  // the wheel and extra buttons
    }
}

void os_dispatch(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_ACTIVEEVENT:
        // Events that report only the pointer entering or leaving the window are ignored.
        if (event.active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) {
            os_focus_changed(event.active.gain);
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int code = key_code_from_symbol(event.key.keysym.sym);
        // A zero code marks a key without a game code, which is dropped.
        if (code) {
            key_record_event(code, event.type == SDL_KEYDOWN, 0);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int flag = os_mouse_flag(event.button.button);
        if (flag) {
            mouse_record_button(flag, event.button.state == SDL_PRESSED);
        }
        break;
    }
    case SDL_JOYHATMOTION:
        if (event.jhat.hat == 0) {
            joy_record_hat(event.jhat.value);
        }
        break;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (event.jbutton.button < OS_JOY_BUTTONS) {
            joy_record_button(event.jbutton.button, event.jbutton.state == SDL_PRESSED);
        }
        break;
    default:
        // Motion is polled; the window's quit request is left to the menus.
        break;
    }
}

}  // namespace

void os_init(const char *window_class, const char *app_name, const char *unused, const char *version)
{
    (void)window_class;
    (void)app_name;
    (void)unused;
    (void)version;
    if (Os_inited) {
        return;
    }
    Os_mutex = SDL_CreateMutex();
    Os_inited = 1;
    os_event_pump();
    // The flag outlives os_exit_handler, so a later os_init does not register the handler a second
    // time.
    if (!Os_exit_registered) {
        Os_exit_registered = 1;
        atexit(os_exit_handler);
    }
}

void os_exit_handler()
{
    if (Os_mutex) {
        SDL_DestroyMutex(Os_mutex);
        // Cleared so that later lock and unlock calls, or a second run of this handler, skip the
        // destroyed mutex.
        Os_mutex = nullptr;
    }
    Os_inited = 0;
    SDL_Quit();
}

void os_cleanup() {}

const char *os_home_dir()
{
    // Null when HOME is not set.
    return getenv("HOME");
}

void os_set_title(const char *title)
{
    if (!title) {
        return;
    }
    SAFE_STRCPY(Os_title, title);
    SDL_WM_SetCaption(Os_title, nullptr);
}

void os_window_keep_size()
{
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before SDL_GetWMInfo is called.
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0 || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display) {
        return;
    }
    // SDL asks for this lock around direct use of its display connection. The early return comes
    // before it, and every path after it reaches the unlock at the end.
    info.info.x11.lock_func();
    Display *display = info.info.x11.display;
    const Window window = info.info.x11.wmwindow;
    XWindowAttributes attributes;
    if (window && XGetWindowAttributes(display, window, &attributes)) {
        // Motif hints, read by the common window managers: the window may
        // be moved, minimised and closed, and shows a border, a title, its
        // menu and a minimise button, but neither resize handles nor a
        // maximise button. Fields: flags (functions and decorations given),
        // functions, decorations, input mode, status.
        const long MWM_HINTS_FUNCTIONS = 1, MWM_HINTS_DECORATIONS = 2;
        const long MWM_FUNC_MOVE = 4, MWM_FUNC_MINIMIZE = 8, MWM_FUNC_CLOSE = 32;
        const long MWM_DECOR_BORDER = 2, MWM_DECOR_TITLE = 8, MWM_DECOR_MENU = 16, MWM_DECOR_MINIMIZE = 32;
        // The first three fields come to 3, 44 and 58. Xlib takes format 32 data as an array of
        // long, even where long has 64 bits, so the element type must stay long.
        long hints[5] = {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS, MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE,
                         MWM_DECOR_BORDER | MWM_DECOR_TITLE | MWM_DECOR_MENU | MWM_DECOR_MINIMIZE, 0, 0};
        const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
        XChangeProperty(display, window, motif, motif, 32, PropModeReplace, (unsigned char *)hints, 5);

        XSizeHints *size = XAllocSizeHints();
        if (size) {
            size->flags = PMinSize | PMaxSize;
            // Equal minimum and maximum sizes pin the window to the size it has now, so this has
            // to be called again after a deliberate size change.
            size->min_width = size->max_width = attributes.width;
            size->min_height = size->max_height = attributes.height;
            XSetWMNormalHints(display, window, size);
            XFree(size);
        }
        // Sends the queued requests now instead of with some later X call.
        XFlush(display);
    }
    info.info.x11.unlock_func();
}

int os_app_active()
{
    return Os_app_active;
}

void os_sleep(int ms)
{
    // A negative time counts as 0; cast directly, it would become a huge unsigned wait.
    busy_wait_ms(ms > 0 ? (unsigned int)ms : 0);
}

void os_mutex_lock()
{
    if (Os_mutex) {
        SDL_mutexP(Os_mutex);
    }
}

void os_mutex_unlock()
{
    if (Os_mutex) {
        SDL_mutexV(Os_mutex);
    }
}

void os_event_pump()
{
    SDL_Event event;
    // Runs until the queue is empty, so events that arrive during dispatch are handled in the same
    // call.
    while (SDL_PollEvent(&event) > 0) {
        os_dispatch(event);
    }
}

void os_poll()
{
    os_event_pump();
}

void os_set_focus_handlers(os_focus_handler on_loss, os_focus_handler on_gain)
{
    // Either handler may be null, and installing them calls neither.
    Os_on_focus_loss = on_loss;
    Os_on_focus_gain = on_gain;
}
