/*
 * The settings file: SETTINGS_FILE_NAME in the user folder
 * ($HOME/Library/MRV Zorevoze), an ini-style text read and written through
 * four registry-like calls.
 *
 * Invariants callers rely on:
 * - No cache: every read loads and parses the whole file; every write loads
 *   it, changes one key and rewrites it whole as "[%s]\n", "%s=%s\n" per
 *   entry and one empty line after each section. Comments and ignored lines
 *   of the old file are not written back.
 * - ";" and then "#" start a comment anywhere in a line; lines are trimmed;
 *   the key and the value are split at the first "=" and not trimmed, so a
 *   blank beside the "=" belongs to the key or the value. Section and key
 *   names are compared exactly. A null section means SETTINGS_DEFAULT_SECTION.
 * - Paths are never cut: without a usable HOME, reads give their defaults and
 *   writes fail (return 0) instead of going anywhere else.
 * - The tracker password (key SETTINGS_PASSWORD_KEY in section
 *   SETTINGS_TRACKER_SECTION) never stays in this file: reading it moves the
 *   value found in the file into the credential store (osapi/oscredentials.h)
 *   and reads it from there when the file has none; writing it goes to the
 *   credential store only; every write drops the key from the file once the
 *   store holds it.
 */
#ifndef OSAPI_OSREGISTRY_H
#define OSAPI_OSREGISTRY_H

#include "globalincs/pstypes.h"

#define SETTINGS_FILE_NAME "cv2_core.ini"
#define SETTINGS_DEFAULT_SECTION "Default"
#define SETTINGS_TRACKER_SECTION "TQO"
#define SETTINGS_PASSWORD_KEY "Password"
// settings_read_string returns at most this many characters.
#define SETTINGS_READ_MAX 1023

struct settings_entry {
    char *key;
    char *value;
    settings_entry *next;
};

struct settings_section {
    char *name;
    settings_entry *entries;
    settings_section *next;
};

// The parsed file: its sections in file order, duplicates kept apart.
struct settings_list {
    settings_section *sections;
};

// Full path of the settings file, newly allocated (release with mem_free);
// null when HOME is unset or empty.
char *settings_file_path();

// The value as a decimal integer (atoi rules: not a number gives 0), or
// default_value when the file, the section or the key is missing.
uint settings_read_uint(const char *section, const char *key, uint default_value);

// A copy of the value (at most SETTINGS_READ_MAX characters) in one static
// buffer overwritten by the next call, or default_value itself when the file,
// the section or the key is missing.
const char *settings_read_string(const char *section, const char *key, const char *default_value);

// Writes the value as "%u". Returns 1 when the file was written, 0 when the
// write was lost (no usable path, file not writable).
int settings_write_uint(const char *section, const char *key, uint value);

// Sets the key to text (null removes the key) and rewrites the file. Returns
// 1 when written, 0 when lost. A key, section or text holding a line end is
// refused (0): it would forge other lines of the file.
int settings_write_string(const char *section, const char *key, const char *text);

// Parses the file; null when it cannot be opened. Release with settings_free.
settings_list *settings_load(const char *file_name);

// Sets key in the first section named section (value null removes the key);
// list may be null. Returns the (possibly new) list.
settings_list *settings_set_value(settings_list *list, const char *section, const char *key, const char *value);

// Writes the list to the file. Returns 1 when written, 0 when the file could
// not be opened or written.
int settings_save(const settings_list *list, const char *file_name);

// Releases the list and all its texts; null is ignored.
void settings_free(settings_list *list);

// The first value of key in the sections named section (searching on into
// later sections of the same name), or null. Points into list.
const char *settings_find_value(const settings_list *list, const char *section, const char *key);

#endif
