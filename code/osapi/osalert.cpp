/*
 * Reports a title and text on stderr and, where possible, holds a modal box in the game's window
 * until a button is chosen. os_alert_show and os_alert_ask write the text first and then hand over
 * to os_alert_run_in_window, which reads the SDL event queue itself, calls the installed drawer
 * for each frame and resolves the mouse with the button rectangles the drawer fills in.
 * os_alert_set_window has to come first, since it supplies both the drawer and the thread the box
 * is tied to. When the box cannot be shown, a question falls back to the terminal or the safe
 * choice, while a plain alert simply returns.
 */
#include "osapi/osalert.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const OS_ALERT_DEFAULT_BUTTON = "OK";
// While nothing happens the box is drawn again this often, so that a window
// uncovered by another shows it again.
const Uint32 OS_ALERT_REDRAW_MS = 250;
const Uint32 OS_ALERT_IDLE_MS = 10;

os_alert_draw_fn Os_alert_draw = nullptr;
Uint32 Os_alert_thread = 0;
// Set while the box is up, so that an alert raised from inside the drawer is refused instead of
// starting a second event loop.
int Os_alert_in_window = 0;

void os_alert_write(const char *title, const char *text)
{
    size_t len = strlen(text);
    // A line end is added only when the text lacks one. The length test keeps an empty text from
    // being read before its first character.
    fprintf(stderr, "%s\n%s%s", title, text, (len > 0 && text[len - 1] == '\n') ? "" : "\n");
    fflush(stderr);
}

bool os_alert_inside(const os_alert_rect &r, int x, int y)
{
    // The right and bottom edges are outside: with x 10 and w 20, columns 10 to 29 count, so two
    // touching buttons never both claim a pixel.
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// The button under the point, -1 none.
int os_alert_button_at(const os_alert_rect *rects, int count, int x, int y)
{
    for (int i = 0; i < count; i++) {
        if (os_alert_inside(rects[i], x, y)) {
            return i;
        }
    }
    return -1;
}

// Runs the alert in the game's window until it is answered. False when it
// cannot be shown there (no drawer, another thread, an alert already being
// drawn, no window).
bool os_alert_run_in_window(const char *title, const char *text, const char *const *buttons, int count,
                            int safe_choice, int *answer)
{
    // Everything is tested before any state changes, so a false return leaves events, pointer and
    // grab untouched. The upper limit on count also protects the fixed rects array below.
    if (!Os_alert_draw || Os_alert_in_window || count < 1 || count > OS_ALERT_MAX_BUTTONS ||
        SDL_ThreadID() != Os_alert_thread || !SDL_WasInit(SDL_INIT_VIDEO) || !SDL_GetVideoSurface()) {
        return false;
    }
    Os_alert_in_window = 1;

    // What was typed before the alert was meant for the game, and a key still
    // held from then (its repeats come as presses) does not answer it.
    SDL_Event event;
    while (SDL_PollEvent(&event) > 0) {
    }
    int key_count = 0;
    const Uint8 *keys = SDL_GetKeyState(&key_count);
    // A copy is needed because SDL's key array is live and changes as events are pumped.
    std::vector<bool> held((size_t)(key_count > 0 ? key_count : 0));
    for (int k = 0; k < key_count; k++) {
        held[(size_t)k] = keys[k] != 0;
    }

    // The system pointer, free to leave the window: the game's own may be
    // hidden or held at the centre.
    const int cursor_was = SDL_ShowCursor(SDL_QUERY);
    SDL_ShowCursor(SDL_ENABLE);
    const SDL_GrabMode grab_was = SDL_WM_GrabInput(SDL_GRAB_QUERY);
    if (grab_was == SDL_GRAB_ON) {
        SDL_WM_GrabInput(SDL_GRAB_OFF);
    }

    // The first button starts highlighted, and none is pressed.
    os_alert_view view = {title, text, buttons, count, 0, -1};
    os_alert_rect rects[OS_ALERT_MAX_BUTTONS] = {};
    int result = -1;
    bool decided = false;
    bool redraw = true;
    Uint32 drawn_at = 0;
    while (!decided) {
        // The first pass draws at once, so the rectangles are filled before any mouse event is
        // looked at. The unsigned subtraction stays correct when the tick counter wraps.
        if (redraw || SDL_GetTicks() - drawn_at >= OS_ALERT_REDRAW_MS) {
            if (!Os_alert_draw(&view, rects)) {
                // A drawer that fails ends the alert with the safe choice. The function still
                // returns true after restoring the pointer and grab, so os_alert_ask does not go
                // on to the terminal.
                result = safe_choice;
                break;
            }
            drawn_at = SDL_GetTicks();
            redraw = false;
        }
        if (SDL_PollEvent(&event) <= 0) {
            SDL_Delay(OS_ALERT_IDLE_MS);
            continue;
        }
        redraw = true;
        switch (event.type) {
        case SDL_KEYDOWN: {
            const int sym = (int)event.key.keysym.sym;
            // Repeats of a key held since before the alert are dropped until its release clears
            // the mark; after that the key works normally.
            if (sym >= 0 && sym < key_count && held[(size_t)sym]) {
                break;
            }
            const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            switch (event.key.keysym.sym) {
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                result = view.selected;
                decided = true;
                break;
            case SDLK_ESCAPE:
                result = safe_choice;
                decided = true;
                break;
            case SDLK_TAB:
                // Adding count - 1 steps back without going negative: with 3 buttons and 0
                // selected, Shift+Tab gives (0 + 2) % 3 = 2.
                view.selected = (view.selected + (shift ? count - 1 : 1)) % count;
                break;
            case SDLK_LEFT:
            case SDLK_UP:
            case SDLK_KP4:
            case SDLK_KP8:
                view.selected = (view.selected + count - 1) % count;
                break;
            case SDLK_RIGHT:
            case SDLK_DOWN:
            case SDLK_KP6:
            case SDLK_KP2:
                view.selected = (view.selected + 1) % count;
                break;
            default:
                break;
            }
            break;
        }
        case SDL_KEYUP: {
            const int sym = (int)event.key.keysym.sym;
            if (sym >= 0 && sym < key_count) {
                held[(size_t)sym] = false;
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            const int over = os_alert_button_at(rects, count, event.motion.x, event.motion.y);
            // While a button is held down the highlight stays on it, even when the pointer crosses
            // another.
            if (over >= 0 && view.pressed < 0) {
                view.selected = over;
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                view.pressed = os_alert_button_at(rects, count, event.button.x, event.button.y);
                if (view.pressed >= 0) {
                    view.selected = view.pressed;
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && view.pressed >= 0) {
                // A click counts only when released over the button it began on; releasing
                // elsewhere cancels it and the alert stays open.
                if (os_alert_inside(rects[view.pressed], event.button.x, event.button.y)) {
                    result = view.pressed;
                    decided = true;
                }
                view.pressed = -1;
            }
            break;
        case SDL_QUIT:
            // Closing the window answers as Escape does.
            result = safe_choice;
            decided = true;
            break;
        default:
            break;
        }
    }

    // Both ways out of the loop come through here, so the grab and the pointer's visibility return
    // to what the game had set.
    if (grab_was == SDL_GRAB_ON) {
        SDL_WM_GrabInput(SDL_GRAB_ON);
    }
    SDL_ShowCursor(cursor_was);
    Os_alert_in_window = 0;
    *answer = result;
    return true;
}

}  // namespace

void os_alert_set_window(os_alert_draw_fn draw)
{
    Os_alert_draw = draw;
    Os_alert_thread = SDL_ThreadID();
}

void os_alert_show_in_window(const char *title, const char *text, const char *button)
{
    const char *const buttons[1] = {button ? button : OS_ALERT_DEFAULT_BUTTON};
    int answer = 0;
    // The result is ignored: with a single button there is nothing to tell the caller, shown or
    // not.
    os_alert_run_in_window(title ? title : "", text ? text : "", buttons, 1, 0, &answer);
}

void os_alert_show(const char *title, const char *text, const char *button)
{
    title = title ? title : "";
    text = text ? text : "";
    os_alert_write(title, text);
    os_alert_show_in_window(title, text, button);
}

int os_alert_ask(const char *title, const char *text, const char *const *buttons, int count, int safe_choice)
{
    title = title ? title : "";
    text = text ? text : "";
    os_alert_write(title, text);

    int answer = safe_choice;
    if (count >= 1 && os_alert_run_in_window(title, text, buttons, count, safe_choice, &answer)) {
        return answer;
    }
    // Without a terminal on stdin nobody could answer the prompt, so it is never printed.
    if (!isatty(STDIN_FILENO) || count < 1) {
        return safe_choice;
    }

    for (;;) {
        fprintf(stderr, "[");
        for (int i = 0; i < count; i++) {
            fprintf(stderr, "%s%d=%s", i ? ", " : "", i + 1, buttons[i]);
        }
        fprintf(stderr, "] ");
        fflush(stderr);

        char line[64];
        // End of input or a read error takes the safe choice; otherwise the loop would prompt
        // forever.
        if (!fgets(line, sizeof(line), stdin)) {
            return safe_choice;
        }
        // The line end is cut off so that the whole line can be compared.
        line[strcspn(line, "\r\n")] = '\0';
        for (int i = 0; i < count; i++) {
            char num[16];
            snprintf(num, sizeof(num), "%d", i + 1);
            // Either the number or the label, in any case, is accepted. For buttons Yes and No the
            // prompt is [1=Yes, 2=No], and both "2" and "no" return 1. An answer that matches
            // nothing prompts again.
            if (!strcmp(line, num) || !strcasecmp(line, buttons[i])) {
                return i;
            }
        }
    }
}
