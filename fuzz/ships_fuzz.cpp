// "ships.tbl": the three sections, every key of a class entry, subsystem
// entries with their triggered rotations, engine-wash types, add-on rules
// inside one table, the default player ship and the bank capacity check.
//
// Input: the text of "ships.tbl".
//
// What must hold: no read or write outside the class table or its records
// (the sanitizers watch them); at most 130 classes and 200 subsystems a
// class, every name terminated, every fixed list within its capacity, every
// engine-wash reference one of the types in use, every trigger type -1..8
// and every species and type index -1 or in range.
#include "fuzz_util.h"

#include "model/model.h"
#include "parse/parselo.h"
#include "ship/ship.h"
#include "ship/ship_internal.h"
#include "ship/shiptype.h"
#include "species_defs/species_defs.h"
#include "weapon/weapon.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

const char FUZZ_WEAPONS[] = "#Primary Weapons\n$Name: Laser\n$Name: Gun\n$Flags: ( \"ballistic\" )\n#End\n"
                            "#Secondary Weapons\n$Name: Missile\n#End\n"
                            "#Countermeasures\n$Name: Flare\n#End\n"
                            "$Player Weapon Precedence: ( \"Laser\" )\n";

bool terminated(const char *field, size_t size)
{
    return memchr(field, '\0', size) != nullptr;
}

void check_class(const ship_class_info &s)
{
    fuzz_check(terminated(s.name, sizeof(s.name)) && terminated(s.short_name, sizeof(s.short_name)),
               "a class name is not terminated");
    fuzz_check(terminated(s.model_file, sizeof(s.model_file)), "a model name is not terminated");
    fuzz_check(s.species >= -1 && (s.species == 0 || s.species < (int)Species.size()),
               "a species index out of range");
    fuzz_check(s.ship_type >= -1 && s.ship_type < (int)Ship_types.size(), "a ship type out of range");
    fuzz_check(s.detail_count >= 0 && s.detail_count <= MAX_SHIP_DETAIL_LEVELS, "too many detail levels");
    fuzz_check(s.nondarkening_count >= 0 && s.nondarkening_count <= MAX_NONDARK_COLORS, "too many colours");
    fuzz_check(s.primary_bank_count >= 0 && s.primary_bank_count <= MAX_SHIP_PRIMARY_BANKS,
               "too many primary banks survived");
    fuzz_check(s.secondary_bank_count >= 0 && s.secondary_bank_count <= MAX_SHIP_SECONDARY_BANKS,
               "too many secondary banks");
    fuzz_check(s.thruster_particle_count >= 0 && s.thruster_particle_count <= MAX_THRUSTER_PARTICLES &&
                   s.afterburner_particle_count >= 0 && s.afterburner_particle_count <= MAX_THRUSTER_PARTICLES,
               "too many thruster particles");
    fuzz_check(s.contrail_count >= 0 && s.contrail_count <= MAX_SHIP_CONTRAILS, "too many contrails");
    fuzz_check(s.maneuver_thruster_count >= 0 && s.maneuver_thruster_count <= MAX_MAN_THRUSTERS,
               "too many manoeuvring thrusters");
    fuzz_check(s.subsystem_count >= 0 && s.subsystem_count <= MAX_SHIP_SUBOBJECTS, "too many subsystems");
    fuzz_check((s.subsystem_count == 0) == (s.subsystems == nullptr), "subsystem array and count disagree");
    for (int i = 0; i < s.subsystem_count; i++) {
        const model_subsystem_info &sp = s.subsystems[i];
        fuzz_check(terminated(sp.subobj_name, sizeof(sp.subobj_name)), "a subsystem name is not terminated");
        if (sp.engine_wash) {
            bool found = false;
            for (int k = 0; k < Num_engine_wash_types; k++) {
                found = found || sp.engine_wash == &Engine_wash_types[(size_t)k];
            }
            fuzz_check(found, "an engine-wash reference names no type in use");
        }
        fuzz_check(sp.triggered_rotation_count >= 0, "a negative rotation count");
        for (int k = 0; k < sp.triggered_rotation_count; k++) {
            const triggered_rotation &tr = sp.triggered_rotations[k];
            fuzz_check(tr.type >= -1 && tr.type < MAX_ANIM_TRIGGER_TYPES, "a trigger type out of range");
            fuzz_check(tr.type < 0 || tr.reverse_delay >= 0, "a reverse delay left negative");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_init();
    fuzz_write_file(fuzz_user_dir() + "/data/tables/weapons.tbl", FUZZ_WEAPONS, sizeof(FUZZ_WEAPONS) - 1);
    fuzz_rebuild_index();
    model_init();
    weapon_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    fuzz_write_file(fuzz_user_dir() + "/data/tables/ships.tbl", text.data(), text.size());
    fuzz_rebuild_index();

    ship_close();
    Ship_types.clear();
    try {
        ship_init_tables();
    } catch (const fuzz_fatal &) {
        fuzz_close_open_files();
        ship_close();
        return 0;
    }

    fuzz_check(Num_ship_classes >= 0 && Num_ship_classes <= MAX_SHIP_CLASSES, "class count out of range");
    fuzz_check(terminated(Default_player_ship, sizeof(Default_player_ship)), "the default ship is not terminated");
    for (int i = 0; i < Num_ship_classes; i++) {
        check_class(Ship_classes[i]);
    }
    ship_close();
    return 0;
}
