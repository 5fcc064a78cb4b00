// The settings file and the credential store of the user folder: parsed,
// searched, written back and read again through the OS layer's own calls.
//
// Input: one mode byte (bit 0 also exercise the tracker password and the
// credential store, bit 1 no credential store file), a 16-bit little-endian
// length L, L bytes of the settings file, then the credential store.
//
// What must hold: every entry parsed is found again by its section and key;
// a parsed file saved and parsed again gives the same sections and entries;
// a value written is read back; a password never stays in the settings file.
#include "fuzz_util.h"

#include "osapi/oscredentials.h"
#include "osapi/osregistry.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct owned_path {
    explicit owned_path(char *p) : path(p) {}
    ~owned_path() { mem_free(path); }
    owned_path(const owned_path &) = delete;
    owned_path &operator=(const owned_path &) = delete;
    char *path;
};

struct owned_list {
    explicit owned_list(settings_list *l) : list(l) {}
    ~owned_list() { settings_free(list); }
    owned_list(const owned_list &) = delete;
    owned_list &operator=(const owned_list &) = delete;
    settings_list *list;
};

bool same_lists(const settings_list *a, const settings_list *b)
{
    const settings_section *sa = a ? a->sections : nullptr;
    const settings_section *sb = b ? b->sections : nullptr;
    for (; sa && sb; sa = sa->next, sb = sb->next) {
        if (strcmp(sa->name, sb->name) != 0) {
            return false;
        }
        const settings_entry *ea = sa->entries;
        const settings_entry *eb = sb->entries;
        for (; ea && eb; ea = ea->next, eb = eb->next) {
            if (strcmp(ea->key, eb->key) != 0 || strcmp(ea->value, eb->value) != 0) {
                return false;
            }
        }
        if (ea || eb) {
            return false;
        }
    }
    return !sa && !sb;
}

// The parsed file: found again entry by entry, and the same after a save.
void check_parsed(const char *path)
{
    owned_list list(settings_load(path));
    fuzz_check(list.list != nullptr, "the settings file just written cannot be loaded");
    for (const settings_section *sec = list.list->sections; sec; sec = sec->next) {
        for (const settings_entry *entry = sec->entries; entry; entry = entry->next) {
            fuzz_check(settings_find_value(list.list, sec->name, entry->key) != nullptr,
                       "a parsed entry is not found by its section and key");
        }
    }
    const std::string copy = fuzz_temp_dir() + "/settings_copy.ini";
    fuzz_check(settings_save(list.list, copy.c_str()) == 1, "a parsed file cannot be saved");
    owned_list again(settings_load(copy.c_str()));
    fuzz_check(same_lists(list.list, again.list), "a saved file reads back differently");

    // Changes of the list in memory: a key set, a key removed.
    const settings_section *first = list.list->sections;
    if (first) {
        const char *key = first->entries ? first->entries->key : "Fuzz";
        list.list = settings_set_value(list.list, first->name, key, "changed");
        const char *value = settings_find_value(list.list, first->name, key);
        fuzz_check(value && !strcmp(value, "changed"), "a value set in memory is not found");
        list.list = settings_set_value(list.list, first->name, key, nullptr);
    }
}

// Values written through the registry-like calls and read back.
void check_write_read()
{
    const bool written = settings_write_string("Default", "FuzzKey", "fuzz value") == 1;
    if (written) {
        const char *value = settings_read_string("Default", "FuzzKey", nullptr);
        fuzz_check(value && !strcmp(value, "fuzz value"), "a written string does not read back");
    }
    if (settings_write_uint(nullptr, "FuzzNumber", 4000000000u) == 1) {
        fuzz_check(settings_read_uint(nullptr, "FuzzNumber", 7) != 7, "a written number does not read back");
    }
    // Lines cannot be forged through a value.
    fuzz_check(settings_write_string("Default", "Forged", "x\n[TQO]\nPassword=y") == 0,
               "a value with a line end was written");
    settings_read_string(nullptr, "Language", "English");
    settings_read_uint("Default", "ScreenWidth", 640);
}

void check_password(const char *path)
{
    settings_read_string("TQO", "Password", nullptr);
    if (settings_write_string("TQO", "Password", "fuzz secret") == 1) {
        const char *value = settings_read_string("TQO", "Password", nullptr);
        fuzz_check(value && !strcmp(value, "fuzz secret"), "a stored password does not read back");
        owned_list list(settings_load(path));
        fuzz_check(settings_find_value(list.list, "TQO", "Password") == nullptr,
                   "the password stayed in the settings file");
    }
    for (size_t size : {(size_t)1, (size_t)8, (size_t)1024}) {
        std::vector<char> out(size);
        const int got = os_credential_get(OS_CREDENTIAL_TRACKER_PASSWORD, out.data(), size);
        fuzz_check(got == 1 || out[0] == '\0', "a failed credential read left text behind");
        fuzz_check(strlen(out.data()) < size, "a credential overran its buffer");
    }
    if (os_credential_set("fuzz.name", "v a l u e") == 1) {
        char out[32];
        fuzz_check(os_credential_get("fuzz.name", out, sizeof(out)) == 1 && !strcmp(out, "v a l u e"),
                   "a stored credential does not read back");
        fuzz_check(os_credential_remove("fuzz.name") == 1, "a stored credential cannot be removed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in(data, size);
    const int mode = in.byte();
    const std::string settings = in.take(in.u16());
    const std::string store = in.rest();

    owned_path path(settings_file_path());
    const char *home = getenv("HOME");
    fuzz_check(path.path && home && *home, "no settings path under the test HOME");
    const std::string store_path = std::string(home) + "/Library/MRV Zorevoze/" OS_CREDENTIALS_FILE_NAME;
    fuzz_write_file(path.path, settings.data(), settings.size());
    if (mode & 2) {
        fuzz_remove_file(store_path.c_str());
    } else {
        fuzz_write_file(store_path.c_str(), store.data(), store.size());
    }

    check_parsed(path.path);
    // The calls below rewrite the file: start again from the input.
    check_write_read();
    if (mode & 1) {
        fuzz_write_file(path.path, settings.data(), settings.size());
        check_password(path.path);
    }
    return 0;
}
