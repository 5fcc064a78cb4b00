// "fireball.tbl" and a "*-fbl.tbm" add-on: entries with and without type
// identifiers, "$LOD:" values, the overrides and the level names built from
// what was read.
//
// Input: a mode byte, then table text. Mode bit 0 clear: the text is the main
// table; set: the text is split at its first zero byte (or in the middle)
// into the main table and one add-on table.
//
// What must hold: no read or write outside the tables (the sanitizers watch
// them); every type has 0 to 4 levels; every level name stays terminated
// within its 32 bytes and the levels past the first are the first's name with
// "_<level>"; the list of entries is emptied after the read.
#include "fuzz_util.h"

#include "fireball/fireballs.h"
#include "fireball/fireballs_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *field)
{
    return memchr(field, '\0', sizeof(fireball_lod::filename)) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const int mode = data[0];
    const std::string text((const char *)data + 1, size - 1);
    std::string main_text = text;
    std::string addon_text;
    if (mode & 1) {
        size_t cut = text.find('\0');
        if (cut == std::string::npos) {
            cut = text.size() / 2;
        }
        main_text = text.substr(0, cut);
        addon_text = cut < text.size() ? text.substr(cut + 1) : std::string();
    }
    const std::string tables = fuzz_user_dir() + "/data/tables/";
    fuzz_write_file(tables + "fireball.tbl", main_text.data(), main_text.size());
    if (mode & 1) {
        fuzz_write_file(tables + "fuzz-fbl.tbm", addon_text.data(), addon_text.size());
    } else {
        fuzz_remove_file(tables + "fuzz-fbl.tbm");
    }
    fuzz_rebuild_index();

    try {
        fireball_parse_tables();
    } catch (const fuzz_fatal &) {
        Fireball_lod_checkers.clear();
        return 0;
    }
    fuzz_check(Fireball_lod_checkers.empty(), "the entry list was not emptied");
    for (const fireball_type &fbt : Fireball_types) {
        fuzz_check(fbt.lod_count >= 0 && fbt.lod_count <= MAX_FIREBALL_LOD, "a level count out of range");
        for (int k = 0; k < MAX_FIREBALL_LOD; k++) {
            fuzz_check(terminated(fbt.lod[k].filename), "a level name is not terminated");
        }
        for (int k = 1; k < fbt.lod_count; k++) {
            char expected[64];
            snprintf(expected, sizeof(expected), "%s_%d", fbt.lod[0].filename, k);
            fuzz_check(strncmp(fbt.lod[k].filename, expected, sizeof(fbt.lod[k].filename) - 1) == 0,
                       "a level name does not follow the first");
        }
    }
    return 0;
}
