// The settings file: load, search, set and save of an ini-style text.

#include "osapi/osregistry.h"

#include "cfile/cfile.h"
#include "osapi/osapi.h"
#include "osapi/oscredentials.h"

#include <cctype>
#include <string>

namespace {

// Filled only by settings_read_string; numeric reads use a buffer of their own, so they leave the
// last returned string intact. The extra byte holds the terminator.
char Settings_read_buffer[SETTINGS_READ_MAX + 1];

const char *settings_section_name(const char *section)
{
    return section ? section : SETTINGS_DEFAULT_SECTION;
}

// Both names must match exactly, including case. A null section gives false here, so callers
// resolve it with settings_section_name first.
bool settings_is_password(const char *section, const char *key)
{
    return section && key && !strcmp(section, SETTINGS_TRACKER_SECTION) && !strcmp(key, SETTINGS_PASSWORD_KEY);
}

// A null text counts as having no line end, which lets a removal (null text) pass the check in
// settings_write_text.
bool settings_has_line_end(const char *text)
{
    return text && strpbrk(text, "\r\n") != nullptr;
}

// One line of any length without its line end, in a buffer grown by 80
// bytes at a time. Null at the end of the file.
char *settings_read_line(FILE *fp)
{
    size_t size = 80;
    size_t len = 0;
    char *line = (char *)mem_alloc(size);
    line[0] = '\0';
    for (;;) {
        if (!fgets(line + len, (int)(size - len), fp)) {
            // Null with nothing gathered is the end of the file. Null after some text means the
            // last line had no line end; that text is still handed over, and the next call reports
            // the end.
            if (len == 0) {
                mem_free(line);
                return nullptr;
            }
            return line;
        }
        len += strlen(line + len);
        if (len > 0 && line[len - 1] == '\n') {
            line[len - 1] = '\0';
            return line;
        }
        if (len + 1 < size) {
            // fgets stopped short without a line end: the last line.
            continue;
        }
        // The buffer is full, so the line goes on. A line of 100 characters fills 79 bytes plus
        // the terminator, grows the buffer to 160, and the next fgets continues at len,
        // overwriting the old terminator.
        size += 80;
        line = (char *)mem_realloc(line, size);
    }
}

// Removes comments and surrounding white space in place; returns the start.
char *settings_clean_line(char *line)
{
    // After both cuts the text ends before whichever mark comes first: "  Key=5 ; old # x" is
    // trimmed to "Key=5".
    char *cut = strchr(line, ';');
    if (cut) {
        *cut = '\0';
    }
    cut = strchr(line, '#');
    if (cut) {
        *cut = '\0';
    }
    // The start pointer moves instead of the text, so the result may lie inside the allocation.
    // The caller must release the pointer it passed in, not the one returned.
    while (*line && isspace((unsigned char)*line)) {
        line++;
    }
    size_t len = strlen(line);
    while (len > 0 && isspace((unsigned char)line[len - 1])) {
        line[--len] = '\0';
    }
    return line;
}

// Adds at the tail, so that a save keeps the file's order. The name is copied because the loader
// passes a pointer into a line buffer it releases right after. No check for an existing section of
// that name is made.
settings_section *settings_append_section(settings_list *list, const char *name)
{
    settings_section *sec = (settings_section *)mem_alloc(sizeof(settings_section));
    sec->name = mem_strdup(name);
    sec->entries = nullptr;
    sec->next = nullptr;
    // Walking the links rather than the nodes makes an empty list need no special case: tail then
    // points at the list head itself.
    settings_section **tail = &list->sections;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = sec;
    return sec;
}

// Does not look for an equal key. A duplicate lands behind the older entry, and
// settings_find_value keeps returning the older one.
void settings_append_entry(settings_section *sec, const char *key, const char *value)
{
    settings_entry *entry = (settings_entry *)mem_alloc(sizeof(settings_entry));
    entry->key = mem_strdup(key);
    entry->value = mem_strdup(value);
    entry->next = nullptr;
    settings_entry **tail = &sec->entries;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = entry;
}

// Does not unlink the entry; the caller must have read or rerouted its next pointer beforehand.
void settings_free_entry(settings_entry *entry)
{
    mem_free(entry->key);
    mem_free(entry->value);
    mem_free(entry);
}

// Removes every tracker password entry from the list. With migrate, the
// value that a read would find goes to the credential store first, and the
// entries stay when that fails, so the password is never lost.
void settings_drop_password(settings_list *list, bool migrate)
{
    if (!list) {
        return;
    }
    // Points into the list, so it may be used only until the loop below releases the entry.
    const char *found = settings_find_value(list, SETTINGS_TRACKER_SECTION, SETTINGS_PASSWORD_KEY);
    if (!found) {
        return;
    }
    if (migrate) {
        char stored[SETTINGS_READ_MAX + 1];
        const int have = os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, stored, sizeof(stored));
        // An equal stored password spares a rewrite of the store. A result of 0 or -1 counts as
        // different and leads to a write attempt.
        const bool same = have == 1 && !strcmp(stored, found);
        explicit_bzero(stored, sizeof(stored));
        if (!same && !os_credential_set(OS_CREDENTIAL_TRACKER_PASSWORD, found)) {
            return;
        }
    }
    // Goes through every section of that name and every entry in it. Stopping at the first match
    // would let a duplicate further down surface as the password on the next read.
    for (settings_section *sec = list->sections; sec; sec = sec->next) {
        if (strcmp(sec->name, SETTINGS_TRACKER_SECTION) != 0) {
            continue;
        }
        settings_entry **link = &sec->entries;
        while (*link) {
            if (!strcmp((*link)->key, SETTINGS_PASSWORD_KEY)) {
                settings_entry *gone = *link;
                *link = gone->next;
                // settings_free_entry only releases memory, so the secret must be overwritten
                // before that call.
                explicit_bzero(gone->value, strlen(gone->value));
                settings_free_entry(gone);
            } else {
                // The link advances only when nothing was removed; after a removal it already
                // refers to the following entry, which must be tested too.
                link = &(*link)->next;
            }
        }
    }
}

// Looks the key up in the settings file. Returns 1 with the value copied into
// out (cut to out_size - 1), 0 when the file, section or key is missing.
int settings_lookup(const char *section, const char *key, char *out, size_t out_size)
{
    const char *sec_name = settings_section_name(section);
    const bool password = settings_is_password(sec_name, key);
    int found = 0;

    char *path = settings_file_path();
    if (path) {
        settings_list *list = settings_load(path);
        const char *value = settings_find_value(list, sec_name, key);
        if (value) {
            // The copy must come before settings_drop_password, which releases the entry that
            // value points to.
            engine_strlcpy(out, value, out_size);
            found = 1;
            if (password) {
                // Move it to the store now; the next write drops the key.
                settings_drop_password(list, true);
            }
        }
        if (password && list) {
            // Matters when the move to the store failed and the entries are still in the list.
            // Only the copy in memory goes; nothing is saved here, so the file keeps its password.
            settings_drop_password(list, false);  // wipe before release
        }
        settings_free(list);
        mem_free(path);
    }

    // The store is asked only when the file had no password, so a value in the file wins over a
    // stored one. A result of -1 is treated like a missing key.
    if (!found && password) {
        found = os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, out, out_size) == 1;
    }
    return found;
}

// Common path of both write calls; a null text removes the key. The checks come before the
// credential store is touched, so a refused call changes nothing. For the password the result
// reflects the store alone: a failed rewrite of the file only gives a warning.
int settings_write_text(const char *section, const char *key, const char *text)
{
    const char *sec_name = settings_section_name(section);
    if (!key || settings_has_line_end(sec_name) || settings_has_line_end(key) || settings_has_line_end(text)) {
        return 0;
    }

    const bool password = settings_is_password(sec_name, key);
    if (password) {
        // The secret goes to the credential store, never into this file.
        const int stored = text ? os_credential_set(OS_CREDENTIAL_TRACKER_PASSWORD, text)
                                : os_credential_remove(OS_CREDENTIAL_TRACKER_PASSWORD);
        if (!stored) {
            return 0;
        }
    }

    char *path = settings_file_path();
    if (!path) {
        Warning("Settings not written: HOME is not set");
        return password ? 1 : 0;
    }
    settings_list *list = settings_load(path);
    // The list may be null when there was no file; settings_set_value then creates one, hence the
    // assignment. A password change skips this, and also must not migrate the file's old value,
    // which would undo the change just made in the store.
    if (!password) {
        list = settings_set_value(list, sec_name, key, text);
    }
    // A password left in the file is dropped now; one just written to the
    // store supersedes it.
    settings_drop_password(list, !password);
    int written = settings_save(list, path);
    if (!written) {
        Warning("Settings not written to %s", path);
    }
    settings_free(list);
    mem_free(path);
    return password ? 1 : written;
}

}  // namespace

char *settings_file_path()
{
    const char *home = os_home_dir();
    if (!home || !*home) {
        return nullptr;
    }
    const char *const parts[] = {home, "/", "Library/MRV Zorevoze", "/", SETTINGS_FILE_NAME};
    // Starts at 1 for the terminator. With HOME "/home/a" the sum is 1 + 7 + 1 + 20 + 1 + 12 = 42
    // bytes, exactly what the strcat loop fills.
    size_t len = 1;
    for (const char *part : parts) {
        len += strlen(part);
    }
    char *path = (char *)mem_alloc(len);
    path[0] = '\0';
    for (const char *part : parts) {
        strcat(path, part);
    }
    return path;
}

// Parses in one pass, with current as the section that receives entries. Entries before the first
// valid header are dropped. A repeated header starts a new section node instead of reopening the
// earlier one.
settings_list *settings_load(const char *file_name)
{
    if (!file_name) {
        return nullptr;
    }
    FILE *fp = fopen(file_name, "rt");
    if (!fp) {
        return nullptr;
    }

    settings_list *list = (settings_list *)mem_alloc(sizeof(settings_list));
    list->sections = nullptr;
    settings_section *current = nullptr;

    char *raw;
    while ((raw = settings_read_line(fp)) != nullptr) {
        char *line = settings_clean_line(raw);
        if (line[0] == '[') {
            char *close = strchr(line + 1, ']');
            // An empty or unclosed header is ignored and current stays as it was, so the entries
            // after it join the previous section. Text behind the "]" is ignored.
            if (close && close > line + 1) {
                *close = '\0';
                current = settings_append_section(list, line + 1);
            }
        } else if (line[0] && current) {
            char *eq = strchr(line, '=');
            // An empty key is refused, an empty value is not: "A=" stores "", and "A=b=c" stores
            // "b=c" under "A".
            if (eq && eq > line) {
                *eq = '\0';
                settings_append_entry(current, line, eq + 1);
            }
        }
        mem_free(raw);
    }
    fclose(fp);
    return list;
}

const char *settings_find_value(const settings_list *list, const char *section, const char *key)
{
    if (!list || !key) {
        return nullptr;
    }
    const char *sec_name = settings_section_name(section);
    for (const settings_section *sec = list->sections; sec; sec = sec->next) {
        if (strcmp(sec->name, sec_name) != 0) {
            continue;
        }
        for (const settings_entry *entry = sec->entries; entry; entry = entry->next) {
            if (!strcmp(entry->key, key)) {
                return entry->value;
            }
        }
    }
    return nullptr;
}

// Works on the first section of that name only. If the key exists just in a later duplicate
// section, a new entry goes into the first one, where settings_find_value meets it earlier.
settings_list *settings_set_value(settings_list *list, const char *section, const char *key, const char *value)
{
    if (!list) {
        list = (settings_list *)mem_alloc(sizeof(settings_list));
        list->sections = nullptr;
    }
    if (!key) {
        return list;
    }
    const char *sec_name = settings_section_name(section);

    settings_section *sec = list->sections;
    while (sec && strcmp(sec->name, sec_name) != 0) {
        sec = sec->next;
    }
    if (!sec) {
        // Removing a key from a section that does not exist must not leave an empty section
        // behind.
        if (value) {
            sec = settings_append_section(list, sec_name);
            settings_append_entry(sec, key, value);
        }
        return list;
    }

    settings_entry **link = &sec->entries;
    while (*link && strcmp((*link)->key, key) != 0) {
        link = &(*link)->next;
    }
    if (*link) {
        if (value) {
            // The old text is released before the new one is copied, so value must not point to
            // this entry's own text.
            mem_free((*link)->value);
            (*link)->value = mem_strdup(value);
        } else {
            settings_entry *gone = *link;
            *link = gone->next;
            settings_free_entry(gone);
        }
    } else if (value) {
        settings_append_entry(sec, key, value);
    }
    return list;
}

int settings_save(const settings_list *list, const char *file_name)
{
    if (!file_name) {
        return 0;
    }
    // The whole text goes out in one write; the old file stays until the new
    // one is complete.
    std::string text;
    // A null list still produces a file, an empty one; this happens when the password is written
    // and no settings file could be loaded.
    if (list) {
        for (const settings_section *sec = list->sections; sec; sec = sec->next) {
            text += '[';
            text += sec->name;
            text += "]\n";
            for (const settings_entry *entry = sec->entries; entry; entry = entry->next) {
                text += entry->key;
                text += '=';
                text += entry->value;
                text += '\n';
            }
            text += '\n';
        }
    }
    cfile *fp = cf_open_raw_path(file_name, "wt");
    if (!fp) {
        return 0;
    }
    // The text is written as one item, so any result but 1 means failure, and the new file is
    // discarded instead of closed normally.
    if (!text.empty() && cf_write(text.data(), (int)text.size(), 1, fp) != 1) {
        cf_close_discard(fp);
        return 0;
    }
    // The save counts as done only when closing succeeds as well.
    return cf_close(fp) == 0 ? 1 : 0;
}

void settings_free(settings_list *list)
{
    if (!list) {
        return;
    }
    settings_section *sec = list->sections;
    while (sec) {
        // The next pointers must be read before the node that holds them is released.
        settings_section *next_sec = sec->next;
        settings_entry *entry = sec->entries;
        while (entry) {
            settings_entry *next_entry = entry->next;
            settings_free_entry(entry);
            entry = next_entry;
        }
        mem_free(sec->name);
        mem_free(sec);
        sec = next_sec;
    }
    mem_free(list);
}

uint settings_read_uint(const char *section, const char *key, uint default_value)
{
    char value[SETTINGS_READ_MAX + 1];
    if (!settings_lookup(section, key, value, sizeof(value))) {
        return default_value;
    }
    // A key that is present but empty gives 0, not the default; "12abc" gives 12.
    return (uint)atoi(value);
}

const char *settings_read_string(const char *section, const char *key, const char *default_value)
{
    if (!settings_lookup(section, key, Settings_read_buffer, sizeof(Settings_read_buffer))) {
        return default_value;
    }
    return Settings_read_buffer;
}

int settings_write_uint(const char *section, const char *key, uint value)
{
    // The largest 32-bit value, 4294967295, needs 10 digits and a terminator.
    char text[16];
    snprintf(text, sizeof(text), "%u", value);
    return settings_write_text(section, key, text);
}

int settings_write_string(const char *section, const char *key, const char *text)
{
    return settings_write_text(section, key, text);
}
