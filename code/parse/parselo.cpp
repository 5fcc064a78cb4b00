#include "parse/parselo.h"

#include <strings.h>

void table_unscramble_init()
{
    ENGINE_STUB();
}

int name_cmp_ignore_plural(const char *name_a, const char *name_b)
{
    ENGINE_STUB();
    if (!*name_a || !*name_b) {
        return strcasecmp(name_a, name_b);
    }
    size_t len_a = strlen(name_a);
    size_t len_b = strlen(name_b);
    if (name_a[len_a - 1] == 's' || name_a[len_a - 1] == 'S') {
        len_a--;
    }
    if (name_b[len_b - 1] == 's' || name_b[len_b - 1] == 'S') {
        len_b--;
    }
    if (len_a != len_b) {
        return len_a > len_b ? 1 : -1;
    }
    return strncasecmp(name_a, name_b, len_a);
}
