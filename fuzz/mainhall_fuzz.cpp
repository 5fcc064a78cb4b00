// "mainhall.tbl": the main hall reader (halls at both base resolutions, the
// counted lists of intercom sounds, misc animations with their sound and
// trigger lists, doors, the variant's changes).
//
// Input: a mode byte (bit 0: the variant is on), then the table text.
//
// What must hold: no read or write outside the tables (the sanitizers watch
// them); at most MAIN_HALL_MAX halls; every count within its list; every
// name terminated inside its field.
#include "fuzz_util.h"

#include "menuui/mainhallmenu.h"
#include "menuui/mainhallmenu_internal.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool terminated(const char *field, size_t size)
{
    return memchr(field, 0, size) != nullptr;
}

void check_hall(const main_hall_def &h)
{
    fuzz_check(terminated(h.bitmap, sizeof(h.bitmap)) && terminated(h.mask, sizeof(h.mask)) &&
                   terminated(h.music, sizeof(h.music)) &&
                   terminated(h.substitute_music, sizeof(h.substitute_music)),
               "a name is not terminated");
    fuzz_check(h.num_intercom_sounds >= 0 && h.num_intercom_sounds <= MAX_INTERCOM_SOUNDS,
               "too many intercom sounds");
    fuzz_check(h.num_misc_anims >= 0 && h.num_misc_anims <= MAX_MISC_ANIMATIONS, "too many misc animations");
    fuzz_check(h.num_door_anims >= 0 && h.num_door_anims <= MAX_DOOR_ANIMATIONS, "too many doors");
    for (int i = 0; i < h.num_misc_anims; i++) {
        fuzz_check(terminated(h.misc_anim_name[i], sizeof(h.misc_anim_name[i])), "an animation name is not terminated");
        fuzz_check(h.misc_anim_sounds[i][0] >= 0 && h.misc_anim_sounds[i][0] < MAX_MISC_ANIM_SOUNDS,
                   "too many animation sounds");
    }
    for (int i = 0; i < h.num_door_anims; i++) {
        fuzz_check(terminated(h.door_anim_name[i], sizeof(h.door_anim_name[i])), "a door name is not terminated");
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
    if (size < 1) {
        return 0;
    }
    Main_hall_variant = data[0] & 1;
    fuzz_write_file(fuzz_user_dir() + "/data/tables/mainhall.tbl", data + 1, size - 1);
    fuzz_rebuild_index();
    try {
        main_hall_read_table();
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
    }
    fuzz_check(Main_hall_count >= 0 && Main_hall_count <= MAIN_HALL_MAX, "too many halls");
    for (int res = 0; res < 2; res++) {
        for (int i = 0; i < Main_hall_count; i++) {
            check_hall(Main_hall_defs[res][i]);
        }
    }
    Main_hall_variant = 0;
    return 0;
}
