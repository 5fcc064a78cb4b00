// "weapons.tbl": every section, key and sub-block of a weapon class entry,
// flags and spawn links, beam sections, the sort into groups and the default
// countermeasure.
//
// Input: the text of "weapons.tbl".
//
// What must hold: no read or write outside the class table or its records
// (the sanitizers watch them); at most 200 classes, every name terminated;
// every spawn link, the default countermeasure and each precedence entry is
// -1 or a class in use (precedence may hold -2 for an unknown name); at most
// five beam sections; no secondary or ballistic primary with a cargo size of
// 0; the classes come out in their group order.
#include "fuzz_util.h"

#include "parse/parselo.h"
#include "weapon/weapon.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

int group_of(const weapon_class_info &w)
{
    switch (w.subtype) {
    case WEAPON_SUBTYPE_PRIMARY:
        return (w.flags & WCF_BIG_SHIP) ? 1 : 0;
    case WEAPON_SUBTYPE_BEAM:
        return 2;
    default:
        if (w.flags & WCF_CHILD) {
            return 5;
        }
        return (w.flags & WCF_BIG_SHIP) ? 4 : 3;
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
    const std::string text((const char *)data, size);
    const std::string path = fuzz_user_dir() + "/data/tables/weapons.tbl";
    fuzz_write_file(path, text.data(), text.size());
    fuzz_rebuild_index();

    weapon_close();
    try {
        weapon_init();
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
        weapon_close();
        return 0;
    }

    fuzz_check(Num_weapon_types >= 0 && Num_weapon_types <= MAX_WEAPON_TYPES, "class count out of range");
    int last_group = 0;
    for (int i = 0; i < Num_weapon_types; i++) {
        const weapon_class_info &w = Weapon_classes[i];
        fuzz_check(memchr(w.name, '\0', sizeof(w.name)) != nullptr, "a class name is not terminated");
        fuzz_check(w.subtype >= 0 && w.subtype <= 2, "a class has no subtype");
        fuzz_check(w.spawn_type >= -1 && w.spawn_type < Num_weapon_types, "a spawn link names no class");
        fuzz_check(w.beam.section_count >= 0 && w.beam.section_count <= MAX_BEAM_SECTIONS, "too many beam sections");
        if (w.subtype == WEAPON_SUBTYPE_SECONDARY || (w.flags2 & WCF2_BALLISTIC)) {
            fuzz_check(w.cargo_size != 0.0f, "a cargo size of 0");
        }
        const int group = group_of(w);
        fuzz_check(group >= last_group, "classes out of group order");
        last_group = group;
    }
    fuzz_check(Default_countermeasure_class >= -1 && Default_countermeasure_class < Num_weapon_types,
               "the default countermeasure names no class");
    fuzz_check(Num_player_weapon_precedence >= 0 && Num_player_weapon_precedence <= MAX_WEAPON_TYPES,
               "precedence count out of range");
    for (int i = 0; i < Num_player_weapon_precedence; i++) {
        fuzz_check(Player_weapon_precedence[i] >= -2 && Player_weapon_precedence[i] < Num_weapon_types,
                   "a precedence entry names no class");
    }
    weapon_close();
    return 0;
}
