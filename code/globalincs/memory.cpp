// Memory wrappers. Each reports its own position when it fails, so every
// out-of-memory report reads the same apart from the line.

#include "globalincs/pstypes.h"
#include "globalincs/memory_internal.h"

#include "debugconsole/console.h"

// Set only by the "watch_malloc" console command; nothing reads it yet.
int Watch_malloc = 0;

CONSOLE_COMMAND(watch_malloc, "Toggles Watch_malloc")
{
    console_standard_bool("watch_malloc", "Watch_malloc", &Watch_malloc);
}

void *mem_alloc(size_t size, int may_fail)
{
    void *block = malloc(size ? size : 1);
    if (!block && !may_fail) {
        Error("Out of memory.");
    }
    return block;
}

void *mem_free(void *block)
{
    if (block) {
        free(block);
    }
    return nullptr;
}

void *mem_realloc(void *block, size_t size, int may_fail)
{
    if (!block) {
        void *fresh = malloc(size ? size : 1);
        if (!fresh) {
            Error("Out of memory.");
        }
        return fresh;
    }

    void *resized = realloc(block, size ? size : 1);
    if (!resized) {
        if (may_fail && size > 0) {
            return nullptr;
        }
        Error("Out of memory.");
    }
    return resized;
}

char *mem_strdup(const char *text)
{
    size_t len = strlen(text);
    char *copy = (char *)malloc(len + 1);
    if (!copy) {
        Error("Out of memory.");
    }
    memcpy(copy, text, len + 1);
    return copy;
}

char *mem_strndup(const char *text, size_t n)
{
    char *copy = (char *)calloc(n + 1, 1);
    if (!copy) {
        Error("Out of memory.");
    }
    size_t len = strnlen(text, n);
    memcpy(copy, text, len);
    return copy;
}
