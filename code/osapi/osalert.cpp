#include "osapi/osalert.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

void os_alert_show(const char *title, const char *text, const char *button)
{
    (void)button;
    size_t len = strlen(text);
    fprintf(stderr, "%s\n%s%s", title, text, (len > 0 && text[len - 1] == '\n') ? "" : "\n");
    fflush(stderr);
}

int os_alert_ask(const char *title, const char *text, const char *const *buttons, int count, int safe_choice)
{
    os_alert_show(title, text, nullptr);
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
        if (!fgets(line, sizeof(line), stdin)) {
            return safe_choice;
        }
        line[strcspn(line, "\r\n")] = '\0';
        for (int i = 0; i < count; i++) {
            char num[16];
            snprintf(num, sizeof(num), "%d", i + 1);
            if (!strcmp(line, num) || !strcasecmp(line, buttons[i])) {
                return i;
            }
        }
    }
}
