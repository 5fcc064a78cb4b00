// The red-alert blocks on their own: `red_alert_parse_pilot_block` at the
// pilot file versions that store indices (below 142) and names (142 and
// on), and `red_alert_parse_campaign_block` with the save's name lists of
// any length (or missing).
//
// Input: a mode byte, a list byte, then the block. Mode bit 0: the campaign
// block, else the pilot block; for the pilot block bit 1 picks version 142
// (names), else 141 (indices). The list byte gives the campaign lists'
// lengths: ship list (low nibble) and weapon list (high nibble) entries, 15
// for a missing list.
//
// What must hold: no read outside the file or the lists (the lists are
// buffers of exactly their size, which the sanitizers watch); an accepted
// block holds 0 to 32 records, each name and the precursor terminated, each
// class and weapon -1 or a loaded class.
#include "fuzz_util.h"

#include "cfile/cfile.h"
#include "cfile/cfreader.h"
#include "missionui/redalert.h"
#include "ship/ship.h"
#include "weapon/weapon.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool terminated(const char *text, size_t size)
{
    return std::memchr(text, '\0', size) != nullptr;
}

const char *const SHIP_NAMES[] = {"Kestrel", "Heron", "Mallard"};
const char *const WEAPON_NAMES[] = {"Lancer", "Hornet Pod"};

// A save's name list of count 32-byte entries cycling through names, or
// empty for a missing one.
std::vector<char> name_list(int count, const char *const *names, int num_names)
{
    std::vector<char> out;
    if (count == 15) {
        return out;
    }
    out.assign((size_t)count * 32, '\0');
    for (int i = 0; i < count; i++) {
        std::strncpy(&out[(size_t)i * 32], names[i % num_names], 31);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    Num_ship_classes = 3;
    for (int i = 0; i < 3; i++) {
        std::strcpy(Ship_classes[i].name, SHIP_NAMES[i]);
    }
    Num_weapon_types = 2;
    for (int i = 0; i < 2; i++) {
        std::strcpy(Weapon_classes[i].name, WEAPON_NAMES[i]);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int mode = data[0];
    const int ship_count = data[1] & 0xf;
    const int weapon_count = data[1] >> 4;
    const std::string path = fuzz_temp_dir() + "/redalert.bin";
    fuzz_write_file(path, data + 2, size - 2);

    cfile *file = cf_open_raw_path(path.c_str(), "rb", 0);
    fuzz_check(file != nullptr, "the block's file did not open");
    cf_reader r;
    cf_reader_init(&r, file);
    static red_alert_block block;
    if (mode & 1) {
        const std::vector<char> ships = name_list(ship_count, SHIP_NAMES, 3);
        const std::vector<char> weapons = name_list(weapon_count, WEAPON_NAMES, 2);
        red_alert_parse_campaign_block(&r, ships.empty() ? nullptr : ships.data(), ship_count,
                                       weapons.empty() ? nullptr : weapons.data(), weapon_count, &block);
    } else {
        red_alert_parse_pilot_block(&r, (mode & 2) ? 142 : 141, &block);
    }
    cf_close(file);

    if (!cf_reader_failed(&r)) {
        fuzz_check(block.num_slots >= 0 && block.num_slots <= MAX_RED_ALERT_SLOTS, "record count out of range");
        fuzz_check(terminated(block.precursor, sizeof(block.precursor)), "precursor not terminated");
        for (int i = 0; i < block.num_slots; i++) {
            const red_alert_ship_status &ras = block.slots[i];
            fuzz_check(terminated(ras.name, sizeof(ras.name)), "a name is not terminated");
            fuzz_check(ras.ship_class >= -1 && ras.ship_class < Num_ship_classes, "a class out of range");
            for (int b = 0; b < RED_ALERT_BANKS; b++) {
                fuzz_check(ras.wep[b] >= -1 && ras.wep[b] < Num_weapon_types, "a weapon out of range");
            }
        }
    }
    return 0;
}
