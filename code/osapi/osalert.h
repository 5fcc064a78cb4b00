/*
 * Desktop alerts on a system without a notification service.
 *
 * An alert always writes its title and text to stderr first. While the game
 * has installed a window drawer (once its window is open) the alert is also
 * shown in the window as a modal box and answered there: Enter picks the
 * highlighted button, Escape the safe choice (the only button of a plain
 * alert), a click the button under the pointer; Tab and the arrow keys move
 * the highlight. Without a drawer, a question needs a button: it is read
 * from the terminal when one is attached to stdin, otherwise the safe choice
 * given by the caller is taken.
 *
 * Invariants callers rely on:
 * - The text written to stderr does not depend on the window.
 * - Only the thread that installed the drawer shows alerts in the window; an
 *   alert raised while one is being drawn (a failure inside the drawing)
 *   goes to stderr alone and takes the safe choice.
 * - Keys that were already held when the alert opened do not answer it.
 */
#ifndef OSAPI_OSALERT_H
#define OSAPI_OSALERT_H

// Buttons an alert can have.
#define OS_ALERT_MAX_BUTTONS 3

// A rectangle in window pixels.
struct os_alert_rect {
    int x, y, w, h;
};

// One frame of an alert as the window shows it.
struct os_alert_view {
    const char *title;
    const char *text;
    const char *const *buttons;
    int count;     // 1 to OS_ALERT_MAX_BUTTONS
    int selected;  // the highlighted button, which Enter picks
    int pressed;   // the button held down by the mouse, -1 none
};

// Draws one frame of the alert in the game's window and shows it, writing
// each button's rectangle into button_rects (count entries). Returns 0 when
// nothing can be drawn (no window); the alert then stays on stderr alone.
typedef int (*os_alert_draw_fn)(const os_alert_view *view, os_alert_rect *button_rects);

// Shows alerts in the window through draw from now on; null: stderr alone
// again. The calling thread becomes the one whose alerts reach the window.
void os_alert_set_window(os_alert_draw_fn draw);

// Shows a modal alert with one acknowledgement button (null: "OK").
void os_alert_show(const char *title, const char *text, const char *button);

// The same box in the window alone, nothing on stderr: for a caller whose
// report on stderr has a wording of its own. Nothing without a window.
void os_alert_show_in_window(const char *title, const char *text, const char *button);

// Asks a question with count buttons (1 to OS_ALERT_MAX_BUTTONS). Returns the
// index of the chosen button; safe_choice on Escape or the window's close
// request, and when neither the window nor a terminal can answer.
int os_alert_ask(const char *title, const char *text, const char *const *buttons, int count, int safe_choice);

#endif
