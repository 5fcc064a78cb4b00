/*
 * Desktop alerts on a system without a notification service.
 *
 * An alert writes its title and text to stderr. A question needs a button:
 * it is read from the terminal when one is attached to stdin, otherwise the
 * safe choice given by the caller is taken.
 */
#ifndef OSAPI_OSALERT_H
#define OSAPI_OSALERT_H

// Shows a modal alert with one acknowledgement button.
void os_alert_show(const char *title, const char *text, const char *button);

// Asks a question with count buttons (count >= 1). Returns the index of the
// chosen button; safe_choice when no terminal can answer.
int os_alert_ask(const char *title, const char *text, const char *const *buttons, int count, int safe_choice);

#endif
