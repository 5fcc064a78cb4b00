/*
 * Ship types: the roles that group ship classes (fighter, cargo, cruiser,
 * ...) and the behaviour that depends on the role. Read at start-up from
 * "objecttypes.tbl" (or its built-in default text) and every "*-obt.tbm",
 * before the ship classes, whose "$Flags:" select a type by name.
 *
 * Invariants callers rely on:
 * - A ship type is an index into Ship_types; types are only appended, so an
 *   index stays valid for the whole run.
 * - Names are compared without regard to case.
 * - ai_actively_pursues is empty until ship_type_build_pursuit_indices has
 *   run after the last type table.
 */
#ifndef SHIP_SHIPTYPE_H
#define SHIP_SHIPTYPE_H

#include "globalincs/pstypes.h"

#include <string>
#include <vector>

#define SHIP_TYPE_NAME_LENGTH 32

// ship_type_info.message_flags
#define STI_MSG_COUNTS_FOR_ALONE 0x1
#define STI_MSG_PRAISE_DESTRUCTION 0x2

// ship_type_info.hud_flags
#define STI_HUD_HOTKEY_ON_LIST 0x1
#define STI_HUD_TARGET_AS_THREAT 0x2
#define STI_HUD_SHOW_ATTACK_DIRECTION 0x4

// ship_type_info.ship_flags
#define STI_SHIP_SCANNABLE 0x1
#define STI_SHIP_WARP_PUSHES 0x2
#define STI_SHIP_WARP_PUSHABLE 0x4

// ship_type_info.weapon_flags
#define STI_WEAP_BEAMS_EASILY_HIT 0x1

// ship_type_info.ai_flags
#define STI_AI_ACCEPT_PLAYER_ORDERS 0x1
#define STI_AI_AUTO_ATTACKS 0x2
#define STI_AI_ATTEMPT_BROADSIDE 0x4
#define STI_AI_GUARDS_ATTACK 0x8
#define STI_AI_TURRETS_ATTACK 0x10
#define STI_AI_CAN_FORM_WING 0x20

// Dock types of ai_active_docks / ai_passive_docks.
#define DOCK_TYPE_CARGO 0x1
#define DOCK_TYPE_REARM 0x2
#define DOCK_TYPE_GENERIC 0x4

// ai_valid_goals holds AI goal bits (the AI's goal table: "Attack ship" 0x2
// ... "Fly to ship" 0x800000); ai_player_orders holds squad-order bits
// ("attack ship" 0x1 ... "disable subsys" 0x8000).

struct ship_type_info {
    char name[SHIP_TYPE_NAME_LENGTH];
    int message_flags;  // STI_MSG_ bits
    int hud_flags;      // STI_HUD_ bits
    int ship_flags;     // STI_SHIP_ bits
    float max_debris_speed;
    int weapon_flags;       // STI_WEAP_ bits
    float ff_multiplier;    // friendly-fire damage factor
    float emp_multiplier;   // read and kept; no EMP rule applies it
    float fog_start_dist;
    float fog_complete_dist;
    int ai_valid_goals;
    int ai_player_orders;
    int ai_flags;  // STI_AI_ bits
    int ai_active_docks;   // DOCK_TYPE_ bits
    int ai_passive_docks;  // DOCK_TYPE_ bits
    // Types this one actively pursues, by index; built after all tables.
    std::vector<int> ai_actively_pursues;
    // "+Actively Pursues:" names, held until the indices are built.
    std::vector<std::string> ai_actively_pursues_temp;
};

// The ship types, addressed by index.
extern std::vector<ship_type_info> Ship_types;

// Reads one objecttypes table; a null name reads the built-in default text.
// A parse abort is reported (developer warning) and ends that table: the
// types read so far stay.
void ship_type_parse_table(const char *filename);

// Reads one "$Name:" entry at the parse position: an existing name is
// changed in place (keys given overwrite, omitted keys stay, word lists OR
// in), a new one appended, a "+nocreate" entry for an unknown name read and
// dropped.
void ship_type_parse_entry();

// Turns every type's pursued names into type indices (first match, case
// ignored; unknown names dropped silently, repeats kept) and empties the
// names. Run once after the last type table.
void ship_type_build_pursuit_indices();

// The start-up step of the ship tables for the types: "objecttypes.tbl" when
// the tables folder holds it, else the built-in text; every "*-obt.tbm";
// then the pursuit indices. Returns the number of add-on tables read.
int ship_type_read_tables();

// Type index by name (case ignored, first match); -1 for a null or empty
// name or none.
int ship_type_lookup(const char *name);

#endif
