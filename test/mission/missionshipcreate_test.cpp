// Ships created from parse objects: the copied and converted properties,
// both flag tables, wing inheritance, alternate types, accepted orders,
// special hit points, texture replacements, subsystem status entries and the
// initial condition, on the bundled ships read from small mission texts.
#include "mission/ship_mission_fixture.h"

#include "ai/ai.h"
#include "bmpman/bmpman.h"
#include "fireball/fireballs.h"
#include "io/timer.h"
#include "mission/missionlog.h"
#include "iff_defs/iff_defs.h"
#include "model/model.h"
#include "weapon/weapon.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using shipmission::entry;
using shipmission::ShipMissionTest;
using shipmission::text;

class ShipFromMissionTest : public ShipMissionTest {};

// One flag and its effect: the bit in the parse object's word, then the bits the ship, its object
// and its AI record must gain. A zero column means nothing may change there. Both tables share the
// type; the table decides which of the two parse words the bit belongs to.
struct flag_case {
    uint parse_bit;
    uint ship_flags;
    uint ship_flags2;
    uint obj_flags;
    uint ai_flags;
};

// Every "+Flags:" name, by its bit, and what it gives the ship.
const flag_case Flag_cases[] = {
    {0x1, SHIP_CARGO_REVEALED, 0, 0, 0},
    {0x2, SHIP_IGNORE_COUNT, 0, 0, 0},
    {0x4, 0, 0, OBJ_FLAG_PROTECTED, 0},
    {0x8, SHIP_REINFORCEMENT, 0, 0, 0},
    {0x10, 0, 0, OBJ_FLAG_NO_SHIELDS, 0},
    {0x20, SHIP_ESCORT, 0, 0, 0},
    // The reader makes a player start's cargo known; the player-ship bit is
    // for multiplayer only.
    {0x40, SHIP_CARGO_REVEALED, 0, 0, 0},
    {0x80, SHIP_NO_ARRIVAL_MUSIC, 0, 0, 0},
    {0x100, SHIP_NO_ARRIVAL_WARP, 0, 0, 0},
    {0x200, SHIP_NO_DEPARTURE_WARP, 0, 0, 0},
    {0x400, SHIP_LOCKED, 0, 0, 0},
    {0x800, 0, 0, OBJ_FLAG_INVULNERABLE, 0},
    {0x1000, SHIP_HIDDEN_FROM_SENSORS, 0, 0, 0},
    {0x2000, SHIP_SCANNABLE, 0, 0, 0},
    {0x4000, 0, 0, 0, AI_FLAG_KAMIKAZE},
    {0x8000, 0, 0, 0, AI_FLAG_NO_DYNAMIC_GOALS},
    {0x10000, SHIP_RED_ALERT_CARRY, 0, 0, 0},
    {0x20000, 0, 0, OBJ_FLAG_BEAM_PROTECTED, 0},
    {0x40000, 0, 0, 0, 0},
    {0x80000, 0, 0, OBJ_FLAG_SPECIAL_WARP, 0},
};

// Every "+Flags2:" name, by its bit.
const flag_case Flag2_cases[] = {
    {0x1, 0, SHIP2_PRIMITIVE_SENSORS, 0, 0},
    {0x2, 0, SHIP2_NO_SUBSPACE_DRIVE, 0, 0},
    {0x4, 0, SHIP2_NAV_CARRY_STATUS, 0, 0},
    {0x8, 0, SHIP2_NO_BANK, 0, 0},
    {0x10, 0, SHIP2_AFFECTED_BY_GRAVITY, 0, 0},
    {0x20, 0, SHIP2_TOGGLE_SUBSYSTEM_SCANNING, 0, 0},
    {0x40, 0, 0, OBJ_FLAG_TARGETABLE_AS_BOMB, 0},
    {0x80, 0, SHIP2_NO_BUILTIN_MESSAGES, 0, 0},
    {0x100, 0, SHIP2_PRIMARIES_LOCKED, 0, 0},
    {0x200, 0, SHIP2_SECONDARIES_LOCKED, 0, 0},
    {0x400, 0, SHIP2_NO_DEATH_SCREAM, 0, 0},
};

// Turns a one-bit mask into its place, which is also the index of its name in the flag name table:
// 0x4000 gives 14. The mask must not be 0, or the loop would find no bit to stop at.
int bit_index(uint bit)
{
    int i = 0;
    while (!(bit & 1u)) {
        bit >>= 1;
        i++;
    }
    return i;
}

TEST_F(ShipFromMissionTest, EveryFlagOfBothTablesSetsItsShipObjectAndAiBits)
{
    std::string objects = text(entry{"Plain"});
    for (const flag_case &c : Flag_cases) {
        // The ship's name carries the bit's place, "F14" for 0x4000 of the first table and "G3"
        // for 0x8 of the second, so the checks below can find it again from the same row.
        entry e{"F" + std::to_string(bit_index(c.parse_bit))};
        e.tail = std::string("+Flags: ( \"") + Parse_object_flags[bit_index(c.parse_bit)] + "\" )\n";
        // Only this flag has a number that goes with it; the 750 is looked up on the AI record at
        // the end.
        if (c.parse_bit == 0x4000) {
            e.tail += "+Kamikaze Damage: 750\n";
        }
        objects += text(e);
    }
    for (const flag_case &c : Flag2_cases) {
        entry e{"G" + std::to_string(bit_index(c.parse_bit))};
        e.tail = std::string("+Flags2: ( \"") + Parse_object_flags_2[bit_index(c.parse_bit)] + "\" )\n";
        objects += text(e);
    }
    load(objects);
    // Cleared after the load, so the 1 expected at the end can only come from creating the ship
    // with the special-warp flag.
    Ambrith_warp_used = 0;

    const int plain = create("Plain");
    ASSERT_GE(plain, 0);
    // The words of a ship without flags are the baseline. Comparing for equality with baseline
    // plus expected bits catches missing bits and extra ones alike, and needs no list of what a
    // new ship carries anyway.
    const uint base_flags = ship_of(plain)->flags;
    const uint base_flags2 = ship_of(plain)->flags2;
    const uint base_obj = world.obj(plain)->flags;
    const uint base_ai = world.ai_of(plain)->flags;
    EXPECT_EQ(ship_of(plain)->ship_guardian_threshold, 0);

    // Creates the named ship and compares all four words with the baseline. The ASSERT leaves just
    // this lambda, so the rows after a failed one are still tried.
    auto check = [&](const flag_case &c, const std::string &name) {
        SCOPED_TRACE(name);
        const int objnum = create(name.c_str());
        ASSERT_GE(objnum, 0);
        EXPECT_EQ(ship_of(objnum)->flags, base_flags | c.ship_flags);
        EXPECT_EQ(ship_of(objnum)->flags2, base_flags2 | c.ship_flags2);
        EXPECT_EQ(world.obj(objnum)->flags, base_obj | c.obj_flags);
        EXPECT_EQ(world.ai_of(objnum)->flags, base_ai | c.ai_flags);
    };
    for (const flag_case &c : Flag_cases) {
        check(c, "F" + std::to_string(bit_index(c.parse_bit)));
    }
    for (const flag_case &c : Flag2_cases) {
        check(c, "G" + std::to_string(bit_index(c.parse_bit)));
    }
    EXPECT_EQ(world.ai_of(objnum_of("F14"))->kamikaze_damage, 750);
    // Bit 0x40000 has a row of zeros because its effect is not a flag: it sets the guardian
    // threshold to 1, where the plain ship has 0.
    EXPECT_EQ(ship_of(objnum_of("F18"))->ship_guardian_threshold, 1);
    EXPECT_EQ(Ambrith_warp_used, 1);
    // No device near: the special-warp ship stays where the file put it.
    EXPECT_EQ(ship_of(objnum_of("F19"))->special_warp_objnum, -1);
}

// What the mission's formulas set on a ship still waiting to arrive
// ("ship-vaporize", "friendly-stealth-invisible", "break-warp", "never-warp"
// mark its parse object) reaches the ship when it arrives.
TEST_F(ShipFromMissionTest, StateSetBeforeArrivalReachesTheShip)
{
    load(text(entry{"Plain"}) + text(entry{"Late"}));
    const int plain = create("Plain");
    ASSERT_GE(plain, 0);
    // Unlike the rows above, these bits have no name in the file here; they are put on the parse
    // object by hand.
    struct row {
        uint parse_bit;
        uint ship_flags;
        uint ship_flags2;
    };
    const row rows[] = {
        {0x400000, SHIP_VAPORIZE, 0},
        {0x1000000, 0, SHIP2_FRIENDLY_STEALTH_INVISIBLE},
        {0x20000000, SHIP_WARP_BROKEN, 0},
        {0x40000000, SHIP_WARP_NEVER, 0},
    };
    // The four bits are gathered and set on one ship together. The expected words start from the
    // plain ship, so a bit that disturbs another would show up.
    uint all = 0, want = ship_of(plain)->flags, want2 = ship_of(plain)->flags2;
    for (const row &r : rows) {
        all |= r.parse_bit;
        want |= r.ship_flags;
        want2 |= r.ship_flags2;
    }
    // Added to what the reader set, and before create, because the flags are carried over at that
    // moment.
    pobj("Late")->flags |= all;
    const int late = create("Late");
    ASSERT_GE(late, 0);
    EXPECT_EQ(ship_of(late)->flags, want);
    EXPECT_EQ(ship_of(late)->flags2, want2);
}

TEST_F(ShipFromMissionTest, ClassDerivedAndLeaderBitsAndShieldlessShips)
{
    load(text(entry{"Fighter"}) + text(entry{"Box", "Coffer"}) + text(entry{"Start"}));
    // The reader sets these from the class and the docked-group walk; any
    // parse object that carries them passes them on.
    pobj("Fighter")->flags |= P_SF_STEALTH | P_SF_DONT_COLLIDE_INVISIBLE | P_SF_DOCK_LEADER;
    const int fighter = create("Fighter");
    ASSERT_GE(fighter, 0);
    EXPECT_TRUE(ship_of(fighter)->flags2 & SHIP2_STEALTH);
    EXPECT_TRUE(ship_of(fighter)->flags2 & SHIP2_DONT_COLLIDE_INVISIBLE);
    EXPECT_TRUE(ship_of(fighter)->flags & SHIP_DOCK_LEADER);
    // The counterpart of the container below: a class with shields must not receive the no-shields
    // flag.
    EXPECT_FALSE(world.obj(fighter)->flags & OBJ_FLAG_NO_SHIELDS);

    // A container without shields has none, without the flag.
    const int box = create("Box");
    EXPECT_TRUE(world.obj(box)->flags & OBJ_FLAG_NO_SHIELDS);

    // In multiplayer, a player start before the mission runs is a player's
    // ship.
    game_mode = GM_MULTIPLAYER;
    // Mode and bit are set between load and creation, since the choice is made when the ship is
    // created. GM_IN_MISSION is not set, which is the "before the mission runs" case.
    pobj("Start")->flags |= P_SF_PLAYER_START_VALID;
    const int start = create("Start");
    EXPECT_TRUE(world.obj(start)->flags & OBJ_FLAG_PLAYER_SHIP);
    // The object takes over the signature of its parse object and draws no new one.
    EXPECT_EQ(world.obj(start)->net_signature, pobj("Start")->net_signature);
}

TEST_F(ShipFromMissionTest, CopiedFieldsAndTheAiRecord)
{
    entry e{"Kite"};
    e.team = "Hostile";
    e.pos = "100, 200, 300";
    e.ai = "+AI Class: Veteran\n";
    // Arrival and departure both name "Home", which is never created here. The links are copied as
    // anchor numbers, so they do not need the other ship to exist.
    e.arrival = "$Arrival Location: Near Ship\n+Arrival Distance: 700\n$Arrival Anchor: Home\n"
                "$Arrival Cue: ( false )\n";
    e.departure = "$Departure Location: Docking Bay\n$Departure Anchor: Home\n+Departure delay: 4\n"
                  "$Departure Cue: ( true )\n";
    e.tail = "+Respawn Priority: 3\n+Escort Priority: 40\n+Hotkey: 5\n+Group: 7\n+Score: 250\n";
    load(text(e) + text(entry{"Home", "Bastion"}));
    const int objnum = create("Kite");
    ASSERT_GE(objnum, 0);
    const parse_object *p = pobj("Kite");
    // The link back from the parse object to the object just made.
    EXPECT_EQ(p->created_object, world.obj(objnum));
    const ship *s = ship_of(objnum);
    EXPECT_STREQ(s->ship_name, "Kite");
    EXPECT_EQ(s->team, iff_lookup_by_name("Hostile"));
    // The position from the file is kept although the entry says "Near Ship", because the mission
    // is not running yet. The case with GM_IN_MISSION further down shows the ship being moved.
    EXPECT_FLOAT_EQ(world.obj(objnum)->pos.y, 200.0f);
    EXPECT_EQ(s->escort_priority, 40);
    EXPECT_EQ(s->respawn_priority, 3);
    EXPECT_EQ(s->hotkey, 5);
    EXPECT_EQ(s->group, 7);
    EXPECT_EQ(s->score, 250);
    EXPECT_EQ(s->determination, 10);
    // Values of a ship in no wing and without special hit points: the indices are -1 and the two
    // wing status bytes below are 0xFF.
    EXPECT_EQ(s->wingnum, -1);
    EXPECT_EQ(s->explosion_override, -1);
    EXPECT_EQ(s->hull_shield_override, -1);
    EXPECT_EQ(s->arrival_location, ARRIVE_NEAR_SHIP);
    EXPECT_EQ(s->arrival_distance, 700);
    EXPECT_EQ(s->arrival_anchor, p->arrival_anchor);
    EXPECT_EQ(s->departure_location, DEPART_AT_DOCK_BAY);
    EXPECT_EQ(s->departure_anchor, p->departure_anchor);
    // The 4 seconds are still stored as a negative number although the cue is true: creating the
    // ship does not start the departure clock.
    EXPECT_EQ(s->departure_delay, -4);
    // The ship shares the parse object's formulas.
    EXPECT_EQ(s->arrival_cue, p->arrival_cue);
    EXPECT_EQ(s->departure_cue, p->departure_cue);
    EXPECT_EQ(s->wing_status_wing, 0xFF);
    EXPECT_EQ(s->wing_status_pos, 0xFF);

    const ai_info *aip = world.ai_of(objnum);
    const int veteran = ai_class_lookup("Veteran");
    ASSERT_GE(veteran, 0);
    EXPECT_EQ(aip->ai_class, veteran);
    // The AI class is held on the AI record and again with the weapons, and both must follow the
    // file.
    EXPECT_EQ(s->weapons.ai_class, veteran);
    // Created without goals, a fighter falls back on attacking; the
    // behaviour the file names stays its default mode.
    ASSERT_TRUE(Ship_classes[s->ship_class].flags & SCF_FIGHTER);
    EXPECT_EQ(aip->mode, AI_MODE_CHASE);
    EXPECT_EQ(aip->default_mode, AI_MODE_NONE);
    // No "+Initial Hull:" in the entry means the full strength of the class.
    EXPECT_FLOAT_EQ(world.obj(objnum)->hull_strength, Ship_classes[s->ship_class].max_hull_strength);
}

TEST_F(ShipFromMissionTest, AcceptedOrdersOnlyWhenTheFileGivesThem)
{
    entry given{"Given"};
    given.tail = "+Orders Accepted: 5\n";
    load(text(given) + text(entry{"Default"}));
    const int g = create("Given");
    const int d = create("Default");
    // The number in the file replaces the orders of the class as it stands; nothing is merged in.
    EXPECT_EQ(ship_of(g)->orders_accepted, 5);
    // The class's orders stay.
    EXPECT_EQ(ship_of(d)->orders_accepted, ship_class_player_orders(ship_of(d)->ship_class));
}

TEST_F(ShipFromMissionTest, WingMembersInheritWarpNavAndDepartureData)
{
    shipmission::wing w{"Alpha", "\"Alpha 1\" \"Alpha 2\""};
    w.departure = "$Departure Location: Docking Bay\n$Departure Anchor: Home\n$Departure Cue: ( false )\n";
    w.tail = "+Flags: ( \"no-arrival-warp\" \"no-departure-warp\" \"nav-carry-status\" )\n";
    load(text(entry{"Alpha 1"}) + text(entry{"Alpha 2"}) + text(entry{"Home", "Bastion"}), text(w));
    // Set after the load, so the mask found on the ship must have been read from the wing record
    // at creation.
    Wings[0].departure_paths = 0x2;
    const int a1 = create("Alpha 1");
    ASSERT_GE(a1, 0);
    const ship *s = ship_of(a1);
    // The entry of "Alpha 1" asks for none of these flags; they come from the wing's "+Flags:"
    // line, and the departure place and anchor from the wing as well.
    EXPECT_EQ(s->wingnum, 0);
    EXPECT_TRUE(s->flags & SHIP_NO_ARRIVAL_WARP);
    EXPECT_TRUE(s->flags & SHIP_NO_DEPARTURE_WARP);
    EXPECT_TRUE(s->flags2 & SHIP2_NAV_CARRY_STATUS);
    EXPECT_EQ(s->departure_location, DEPART_AT_DOCK_BAY);
    EXPECT_EQ(s->departure_anchor, Wings[0].departure_anchor);
    EXPECT_EQ(s->departure_path_mask, 0x2);
}

TEST_F(ShipFromMissionTest, AlternateTypesAndTheirChecks)
{
    entry e{"Odd"};
    e.alt = "Scout";
    load(text(e) + text(entry{"Bad"}), "", "#Alternate Types:\n$Alt: Scout\n$Alt: Raider\n#end\n");
    const int odd = create("Odd");
    // The ship stores the place in the mission's own list, and "Scout" is the first name there.
    EXPECT_EQ(ship_of(odd)->alt_type, 0);
    char name[NAME_LENGTH] = "";
    mission_alt_type_get(ship_of(odd)->alt_type, name);
    EXPECT_STREQ(name, "Scout");
    mission_alt_type_get(1, name);
    EXPECT_STREQ(name, "Raider");

    // A byte outside the list leaves the ship without one, with a warning.
    pobj("Bad")->alt_type = 9;
    world.warnings().clear();
    const int bad = create("Bad");
    EXPECT_EQ(ship_of(bad)->alt_type, -1);
    EXPECT_TRUE(world.warnings().contains("alternate type 9"));

    // The look-up warns once per run and copies nothing.
    world.warnings().clear();
    strcpy(name, "kept");
    // Index 2 is one past the two names, -1 is the "none" value and the third call has no buffer.
    // "kept" must survive them, since the buffer is written for a valid index alone.
    mission_alt_type_get(2, name);
    mission_alt_type_get(-1, name);
    mission_alt_type_get(0, nullptr);
    EXPECT_STREQ(name, "kept");
    // At most one, because the warning may already have been given earlier in the same run; a
    // fixed count would depend on which cases ran before.
    EXPECT_LE(world.warnings().messages().size(), 1u);

    // Adding: the name is cut to its field; a full list and null refuse.
    EXPECT_EQ(mission_alt_type_add(nullptr), -1);
    // Lands at index 2, after the two names from the file. One character less than NAME_LENGTH
    // remains, the last place being the closing zero.
    const int added = mission_alt_type_add("An alternate type name far longer than its field");
    ASSERT_EQ(added, 2);
    EXPECT_EQ(strlen(Alt_type_names[added]), (size_t)NAME_LENGTH - 1);
    // Fills the list with the same name over and over. A repeated name has to take a new place
    // each time, or this loop would not end.
    while (Num_alt_type_names < MAX_ALT_TYPE_NAMES) {
        mission_alt_type_add("x");
    }
    EXPECT_EQ(mission_alt_type_add("y"), -1);
}

TEST_F(ShipFromMissionTest, SpecialHitPointsScaleEverySubsystem)
{
    load(text(entry{"Tough", "Bastion"}) + text(entry{"Normal", "Bastion", "Friendly", "0, 0, 5000"}));
    parse_object *p = pobj("Tough");
    // An index that is not negative switches the special values on; with -1 the ship takes its
    // class's strengths. All three fields must be set before create. The hull of 80000 is twice
    // the Bastion's 40000, so the factor for the subsystems is 2.
    p->special_hitpoint_index = 0;
    p->max_hull = 80000.0f;
    p->max_shield = 50.0f;
    const int tough = create("Tough");
    const int normal = create("Normal");
    const ship *t = ship_of(tough);
    const ship *n = ship_of(normal);
    EXPECT_FLOAT_EQ(t->ship_max_hull_strength, 80000.0f);
    EXPECT_FLOAT_EQ(t->ship_max_shield_strength, 50.0f);
    EXPECT_FLOAT_EQ(world.obj(tough)->hull_strength, 80000.0f);
    // The ship remembers the index it was built with, 0 here, where an ordinary ship has -1.
    EXPECT_EQ(t->hull_shield_override, 0);
    const ship_subsys *a = t->subsys_list.next;
    const ship_subsys *b = n->subsys_list.next;
    // The subsystem list is a ring whose head sits in the ship, so the walk ends on coming back to
    // the head. Both ships are of one class and list the same subsystems in the same order, which
    // lets them be compared pair by pair.
    for (; a != &t->subsys_list && b != &n->subsys_list; a = a->next, b = b->next) {
        SCOPED_TRACE(a->system_info->subobj_name);
        EXPECT_FLOAT_EQ(a->max_hits, 2.0f * b->max_hits);
        EXPECT_FLOAT_EQ(a->current_hits, a->max_hits);
    }
    // The totals per type have to grow with the single subsystems, or the share of damage worked
    // out from them would be wrong.
    for (int type = 0; type < SHIP_SUBSYS_TYPE_COUNT; type++) {
        EXPECT_FLOAT_EQ(t->subsys_info[type].total_hits, 2.0f * n->subsys_info[type].total_hits) << type;
    }
}

TEST_F(ShipFromMissionTest, TextureReplacementsMatchTheModelsTexturesByName)
{
    entry e{"Painted"};
    // The first old name differs from the texture in case and carries an extension, and must still
    // match. The second one matches nothing.
    e.tail = "$Texture Replace:\n+old: HULL_HOLMAR.pcx\n+new: hull_capital\n+old: no_such_texture\n+new: hull_dark\n";
    load(text(e) + text(entry{"Plain"}), "", "", true);
    const int painted = create("Painted");
    const int plain = create("Plain");
    ASSERT_GE(painted, 0);
    const ship *s = ship_of(painted);
    ASSERT_NE(s->ship_replacement_textures, nullptr);
    // No table is made for a ship without replacements, so code using it has to expect null.
    EXPECT_EQ(ship_of(plain)->ship_replacement_textures, nullptr);

    const loaded_model *pm = model_get_polymodel(Ship_classes[s->ship_class].model_num);
    ASSERT_NE(pm, nullptr);
    const int new_id = pobj("Painted")->texture_replacements[0].new_texture_id;
    // A replacement that failed to load would have a negative number, and the -1 entries below
    // could then no longer be told from a real match.
    ASSERT_GE(new_id, 0);
    int replaced = 0;
    for (int t = 0; t < pm->texture_count; t++) {
        char file[NAME_LENGTH];
        bm_get_filename(pm->textures[t].base.loaded_handle, file);
        SCOPED_TRACE(file);
        // Compares the first 11 characters, the length of "hull_holmar", so an extension on the
        // stored file name does not matter.
        if (!strncasecmp(file, "hull_holmar", 11)) {
            EXPECT_EQ(s->ship_replacement_textures[t], new_id);
            replaced++;
        } else {
            // The unmatched replacement changes nothing.
            EXPECT_EQ(s->ship_replacement_textures[t], -1);
        }
    }
    // Without this count the loop would also pass if the model had no such texture.
    EXPECT_EQ(replaced, 1);
}

// ----------------------------------------------------------------- status

TEST_F(ShipFromMissionTest, PilotEntryRebuildsTheBanksClosingUp)
{
    // Empty names stand for empty banks. The weapons after a gap move forward: "Green Laser" goes
    // from the second place to bank 0 and "Rail Gun" to bank 1, and the empty secondary is not
    // counted.
    entry closed{"Closed"};
    closed.status = "+Subsystem: Pilot\n+Primary Banks: ( \"\" \"Green Laser\" \"Rail Gun\" )\n"
                    "+Secondary Banks: ( \"Lance Missile\" \"\" )\n";
    // Ammunition alone, without bank lists; the numbers are percentages of a full load, and one of
    // them is above 100.
    entry half{"Half"};
    half.status = "+Subsystem: Pilot\n+Pbank Ammo: ( 50 50 )\n+Sbank Ammo: ( 50 110 )\n";
    entry lance{"Lance"};
    lance.status = "+Subsystem: Pilot\n+Secondary Banks: ( \"Lance Missile\" \"Lance Missile\" )\n"
                   "+Sbank Ammo: ( 75 110 )\n";
    load(text(closed) + text(half) + text(lance));

    const ship *c = ship_of(create("Closed"));
    EXPECT_EQ(c->weapons.num_primary_banks, 2);
    EXPECT_EQ(c->weapons.primary_bank_weapons[0], weapon_class_lookup_by_name("Green Laser"));
    EXPECT_EQ(c->weapons.primary_bank_weapons[1], weapon_class_lookup_by_name("Rail Gun"));
    EXPECT_EQ(c->weapons.num_secondary_banks, 1);
    EXPECT_EQ(c->weapons.secondary_bank_weapons[0], weapon_class_lookup_by_name("Lance Missile"));
    // Bank 1 keeps the class's capacity of 400 for the rail gun (cargo 0.5):
    // the full 800 rounds; the Lance fills 24 / 3 = 8.
    EXPECT_EQ(c->weapons.primary_bank_ammo[1], 800);
    EXPECT_EQ(c->weapons.secondary_bank_ammo[0], 8);

    // The class's banks stay: half of the rail gun's 800 rounds, half of the
    // Hornets' 12; the 110 % bank is held at its full load.
    const ship *h = ship_of(create("Half"));
    EXPECT_EQ(h->weapons.num_primary_banks, 2);
    EXPECT_EQ(h->weapons.primary_bank_ammo[1], 400);
    EXPECT_EQ(h->weapons.secondary_bank_ammo[0], 6);
    EXPECT_EQ(h->weapons.secondary_bank_ammo[1], 12);

    // Rounding: 75 % of 24 is 18, 18 / 3 = 6; 110 % gives 26 / 3 + 0.5 = 9,
    // held at the full load of 8.
    const ship *l = ship_of(create("Lance"));
    EXPECT_EQ(l->weapons.secondary_bank_ammo[0], 6);
    EXPECT_EQ(l->weapons.secondary_bank_ammo[1], 8);
}

TEST_F(ShipFromMissionTest, BankClassesOutsideTheTableLeaveTheClassBanks)
{
    entry e{"Wild"};
    // The list gives class numbers in place of names, and 57 lies outside the weapon table. The
    // bad number drops the list as a whole, so both banks keep the weapons of the ship's class.
    e.status = "+Subsystem: Pilot\n+Primary Banks: ( 0 57 )\n";
    load(text(e));
    // Cleared after the load, so the warning found below was given while the ship was created.
    world.warnings().clear();
    const ship *s = ship_of(create("Wild"));
    EXPECT_EQ(s->weapons.num_primary_banks, 2);
    EXPECT_EQ(s->weapons.primary_bank_weapons[0], weapon_class_lookup_by_name("Red Laser"));
    EXPECT_EQ(s->weapons.primary_bank_weapons[1], weapon_class_lookup_by_name("Rail Gun"));
    EXPECT_TRUE(world.warnings().contains("weapon class 57"));
}

TEST_F(ShipFromMissionTest, SubsystemDamageRowsAndTheDestroyedThreshold)
{
    // The name in the status entry, the subsystem it should hit, the damage in percent, the share
    // of strength left and whether the part is gone. Damage counts downwards: 40 leaves 0.6.
    struct row {
        const char *entry_name;
        const char *subsystem;
        float damage;
        float expected_fraction;
        int destroyed;
    };
    const row rows[] = {
        {"engine01", "engine01", 40.0f, 0.6f, 0},
        {"Sensor", "sensors", 99.5f, 0.005f, 0},       // one trailing s ignored; 0.5 % kept
        {"navigations", "navigation", 99.6f, 0.0f, 1},  // below 0.5 %: destroyed
        {"communication", "communication", 100.0f, 0.0f, 1},
    };
    entry e{"Hurt", "Bastion"};
    for (const row &r : rows) {
        e.status += std::string("+Subsystem: ") + r.entry_name + "\n$Damage: " + std::to_string(r.damage) + "\n";
    }
    load(text(e));
    const int objnum = create("Hurt");
    ship *s = ship_of(objnum);
    for (const row &r : rows) {
        SCOPED_TRACE(r.entry_name);
        ship_subsys *ss = ship_find_subsys_by_name(s, r.subsystem);
        ASSERT_NE(ss, nullptr);
        // The maximum stays at the value of the class; damage lowers the current hits alone.
        EXPECT_FLOAT_EQ(ss->max_hits, ss->system_info->max_subsys_strength);
        EXPECT_NEAR(ss->current_hits, r.expected_fraction * ss->max_hits, 1e-4f);
        EXPECT_EQ(ss->base_instance.blown_off, r.destroyed);
    }
    // The totals are counted again from the subsystems.
    float sensors = 0.0f;
    // Adds up the hits of the subsystems that share the sensors' type and compares them with the
    // ship's own total, which has to reflect the damage just applied.
    for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
        if (ss->system_info->type == ship_find_subsys_by_name(s, "sensors")->system_info->type) {
            sensors += ss->current_hits;
        }
    }
    EXPECT_NEAR(s->subsys_info[ship_find_subsys_by_name(s, "sensors")->system_info->type].current_hits, sensors, 1e-3f);
}

TEST_F(ShipFromMissionTest, SubsystemEntriesSetTurretBanksAmmoCargoAndAiClass)
{
    entry e{"Armed", "Bastion"};
    // Undamaged on purpose, so the differences seen below come from the entry's other lines.
    e.status = "+Subsystem: turret02\n$Damage: 0\n+Cargo Name: Crates\n+AI Class: Veteran\n"
               "+Primary Banks: ( \"Green Laser\" )\n+Pbank Ammo: ( 40 )\n";
    load(text(e));
    const int objnum = create("Armed");
    ship *s = ship_of(objnum);
    ship_subsys *turret = ship_find_subsys_by_name(s, "turret02");
    ASSERT_NE(turret, nullptr);
    EXPECT_EQ(turret->weapons.primary_bank_weapons[0], weapon_class_lookup_by_name("Green Laser"));
    // The 40 arrives in the turret bank as it is, whereas the Pilot entry's 50 became half of a
    // full load.
    EXPECT_EQ(turret->weapons.primary_bank_ammo[0], 40);
    EXPECT_EQ(turret->ai_class, ai_class_lookup("Veteran"));
    ASSERT_GE(turret->subsys_cargo_name, 0);
    EXPECT_STREQ(Cargo_names[turret->subsys_cargo_name], "Crates");
    // A new turret has no target yet; -1 is the empty object number.
    EXPECT_EQ(turret->turret_enemy_objnum, -1);
    // Other turrets are untouched.
    ship_subsys *other = ship_find_subsys_by_name(s, "turret01");
    EXPECT_EQ(other->weapons.primary_bank_weapons[0], weapon_class_lookup_by_name("Turret Laser"));
}

TEST_F(ShipFromMissionTest, FreeBeamsGiveEveryTurretAStartWithinItsRange)
{
    entry with{"With", "Bastion"};
    with.status = "+Subsystem: engine01\n$Damage: 0\n";
    load(text(with) + text(entry{"Without", "Bastion", "Friendly", "0, 0, 5000"}));
    // Set between load and creation, since the turrets are given their first stamps when the ship
    // is created.
    Mission_info.flags |= MISSION_FLAG_BEAM_FREE_ALL;

    // Creates a ship and collects, for its turrets, the milliseconds left until their next fire
    // check. It also checks bit 0x1 of the turret flags on the way. Remaining times are compared,
    // not the stamps, so results from different moments can be set side by side.
    auto stamps = [&](const char *name, unsigned seed) {
        // The waiting times are random; the seed right before creation makes them repeatable.
        srand(seed);
        const int objnum = create(name);
        std::vector<int> out;
        ship *s = ship_of(objnum);
        for (ship_subsys *ss = s->subsys_list.next; ss != &s->subsys_list; ss = ss->next) {
            if (ss->system_info->type == SUBSYSTEM_TURRET) {
                EXPECT_TRUE(ss->turret_flags & 0x1) << ss->system_info->subobj_name;
                out.push_back(timestamp_until(ss->turret_next_fire_check));
            }
        }
        return out;
    };
    const std::vector<int> first = stamps("With", 11);
    ASSERT_EQ(first.size(), 5u);  // four gun turrets and the beam turret
    for (int ms : first) {
        EXPECT_GE(ms, 50);
        EXPECT_LE(ms, 4000);
    }
    // The same seed gives the same stamps.
    obj_delete(objnum_of("With"));
    world.step(1);
    EXPECT_EQ(stamps("With", 11), first);

    // A ship without status entries in the mission is freed too.
    const std::vector<int> without = stamps("Without", 12);
    ASSERT_EQ(without.size(), 5u);
    for (int ms : without) {
        EXPECT_GE(ms, 50);
        EXPECT_LE(ms, 4000);
    }
}

TEST_F(ShipFromMissionTest, StatusRecordsOutsideTheTableAreRefused)
{
    entry e{"Ghost", "Bastion"};
    e.status = "+Subsystem: engine01\n$Damage: 50\n";
    load(text(e));
    parse_object *p = pobj("Ghost");
    // Claims 40 records where the file gave one, so the range runs past the table. The refusal
    // covers the whole range: even the valid 50 percent entry is not applied, and the engine stays
    // at full strength.
    p->status_entry_count = 40;
    world.warnings().clear();
    const int objnum = create("Ghost");
    ASSERT_GE(objnum, 0);
    ship_subsys *engine = ship_find_subsys_by_name(ship_of(objnum), "engine01");
    EXPECT_FLOAT_EQ(engine->current_hits, engine->max_hits);
    EXPECT_TRUE(world.warnings().contains("subsystem status records 0 to 39"));
}

// ------------------------------------------------------- initial condition

TEST_F(ShipFromMissionTest, InitialHullShieldsSpeedAndSparks)
{
    entry e{"Worn"};
    // All three values are percentages.
    e.status = "+Initial Velocity: 50\n+Initial Hull: 50\n+Initial Shields: 30\n";
    entry big{"Wreck", "Bastion", "Friendly", "0, 0, 5000"};
    big.status = "+Initial Hull: 50\n";
    entry late{"Late"};
    late.status = "+Initial Velocity: 50\n";
    load(text(e) + text(big) + text(late));

    const int worn = create("Worn");
    const object *o = world.obj(worn);
    const ship *s = ship_of(worn);
    // Half of the Kestrel's 180. The shields are 30 percent of 300, so 90 in total and 22.5 in
    // each of the four quadrants.
    EXPECT_FLOAT_EQ(o->hull_strength, 90.0f);
    for (int q = 0; q < 4; q++) {
        EXPECT_FLOAT_EQ(o->shield_quadrant[q], 0.3f * 300.0f / 4.0f);
    }
    // Half of a top speed of 75. The current, wanted and ramped velocities all get the same value,
    // so the physics has no difference to work off when the ship starts to move.
    EXPECT_FLOAT_EQ(o->phys_info.speed, 37.5f);
    EXPECT_FLOAT_EQ(o->phys_info.vel.z, 37.5f);
    EXPECT_FLOAT_EQ(o->phys_info.desired_vel.z, 37.5f);
    EXPECT_FLOAT_EQ(o->phys_info.prev_ramp_vel.z, 37.5f);
    // A fighter at half hull carries 2 sparks (of the 10 its damage asks).
    EXPECT_EQ(s->num_hit_sparks, 2);

    // A capital ship of this size carries the full 8.
    const int wreck = create("Wreck");
    EXPECT_EQ(ship_of(wreck)->num_hit_sparks, 8);
    // Half of 40000, so both ships have lost the same share of hull and the differing spark counts
    // come from the ships themselves.
    EXPECT_FLOAT_EQ(world.obj(wreck)->hull_strength, 20000.0f);

    // A ship arriving while the mission runs keeps the speed its arrival
    // gives it.
    game_mode |= GM_IN_MISSION;
    // Same "+Initial Velocity: 50" line as the first ship, and yet a speed of 0, as the mission is
    // now running.
    const int late_obj = create("Late");
    EXPECT_FLOAT_EQ(world.obj(late_obj)->phys_info.speed, 0.0f);
    EXPECT_EQ(ship_of(late_obj)->num_hit_sparks, 0);
}

TEST_F(ShipFromMissionTest, ArrivalDuringTheMissionIsLoggedAndPlaced)
{
    entry e{"Newcomer"};
    e.arrival = "$Arrival Location: Near Ship\n+Arrival Distance: 300\n$Arrival Anchor: Home\n"
                "$Arrival Cue: ( false )\n";
    e.tail = "+Flags: ( \"escort\" )\n";
    load(text(e) + text(entry{"Home", "Bastion", "Friendly", "1000, 0, 0"}));
    // The anchor must exist as a ship first, because the newcomer is placed relative to it.
    const int home = create("Home");
    ASSERT_GE(home, 0);
    // Set after "Home" is created and before the newcomer, so just the second one counts as an
    // arrival during the mission.
    game_mode |= GM_IN_MISSION;
    // Starts with an empty log, so the entry looked up at the end belongs to this arrival.
    mission_log_init();
    const int objnum = create("Newcomer");
    ASSERT_GE(objnum, 0);
    // The distance is the two radii, each cut to a whole number, plus the 300 from the file.
    // Rounding the sum once instead could be off by nearly 2, far more than the tolerance.
    const float expected = (float)((int)world.obj(objnum)->radius + (int)world.obj(home)->radius + 300);
    EXPECT_NEAR(vec3d_dist(&world.obj(objnum)->pos, &world.obj(home)->pos), expected, 0.01f);
    EXPECT_TRUE(mission_log_get_time(LOG_SHIP_ARRIVED, "Newcomer", nullptr, nullptr));
}

// --------------------------------------------------------- other services

TEST_F(ShipFromMissionTest, ClassChangeScalesMaximaAndFitsThePilotEntry)
{
    entry scaled{"Scaled"};
    scaled.status = "+Subsystem: Pilot\n+Primary Banks: ( \"Green Laser\" -1 -1 )\n"
                    "+Secondary Banks: ( \"Lance Missile\" -1 \"Hornet Missile\" -1 )\n";
    load(text(scaled) + text(entry{"Bare"}));
    const int heron = ship_class_lookup_by_name("Heron");
    const int bastion = ship_class_lookup_by_name("Bastion");
    parse_object *p = pobj("Scaled");
    // The change keeps the ratio to the class maximum, not the number: 90 of 180 is a half, and
    // half of the Heron's 140 is 70. The shields go from 150 of 300 to 110 of 220.
    p->max_hull = 90.0f;     // half of the Kestrel's 180
    p->max_shield = 150.0f;  // half of its 300
    parse_object_change_class(p, heron);
    EXPECT_EQ(p->ship_class, heron);
    EXPECT_FLOAT_EQ(p->max_hull, 70.0f);
    EXPECT_FLOAT_EQ(p->max_shield, 110.0f);
    // The Pilot entry is the first status record of this parse object, so the index leads straight
    // to its bank lists.
    const subsys_status *pilot = &Subsys_status[p->first_status_entry];
    // The Heron has one primary and one secondary bank.
    EXPECT_EQ(pilot->primary_banks[0], weapon_class_lookup_by_name("Green Laser"));
    EXPECT_EQ(pilot->primary_banks[1], -1);
    EXPECT_EQ(pilot->secondary_banks[0], weapon_class_lookup_by_name("Lance Missile"));
    // "Hornet Missile" stood at place 2, beyond the one secondary bank of the new class, and is
    // emptied instead of being moved forward.
    EXPECT_EQ(pilot->secondary_banks[2], -1);

    // Class shields follow the class; none takes the new class's full ones.
    parse_object *bare = pobj("Bare");
    parse_object_change_class(bare, heron);
    EXPECT_FLOAT_EQ(bare->max_shield, 220.0f);
    EXPECT_FLOAT_EQ(bare->max_hull, 140.0f);
    parse_object_change_class(bare, bastion);
    // The Bastion has no shields, so the value falls to 0 and the old ratio is lost with it.
    EXPECT_FLOAT_EQ(bare->max_shield, 0.0f);
    // States the starting point openly, so the last step does not lean on the line before. From 0
    // there is no ratio to carry over, and the Heron's full 220 is used.
    bare->max_shield = 0.0f;
    parse_object_change_class(bare, heron);
    EXPECT_FLOAT_EQ(bare->max_shield, 220.0f);
}

TEST_F(ShipFromMissionTest, TheTrainingBit)
{
    load(text(entry{"One"}) + text(entry{"Two"}));
    EXPECT_EQ(mission_is_training(), 0);
    Mission_info.game_type |= MISSION_TYPE_TRAINING;
    EXPECT_NE(mission_is_training(), 0);
    // Mission_info is shared by the whole program, so the bit is taken off again.
    Mission_info.game_type &= ~MISSION_TYPE_TRAINING;
}

TEST_F(ShipFromMissionTest, NoFreeObjectLeavesTheParseObjectUncreated)
{
    load(text(entry{"Latecomer"}));
    std::vector<int> filler;
    for (;;) {
        // Takes up the free object places with ghosts until the creation reports -1. The numbers
        // are kept so that these objects can be removed again.
        const int objnum = obj_create(OBJ_GHOST, -1, -1, nullptr, &vmd_zero_vector, 1.0f, 0);
        if (objnum < 0) {
            break;
        }
        filler.push_back(objnum);
    }
    ASSERT_FALSE(filler.empty());
    EXPECT_EQ(create("Latecomer"), -1);
    // A failed creation must leave no link behind; the null pointer keeps the ship waiting, and
    // the second attempt below succeeds once places are free.
    EXPECT_EQ(pobj("Latecomer")->created_object, nullptr);
    for (int objnum : filler) {
        obj_delete(objnum);
    }
    // The deleted objects give their places back during the step, so it has to come before the new
    // attempt.
    world.step(1);
    EXPECT_GE(create("Latecomer"), 0);
}

TEST_F(ShipFromMissionTest, AnchorTableHoldsAtMostItsSize)
{
    load(text(entry{"Solo"}));
    world.warnings().clear();
    int last = -1;
    for (int i = Num_anchor_names; i < MAX_ANCHOR_NAMES; i++) {
        // The loop starts at the present count, so the number in a name equals the index it
        // receives. The look-up of "ANCHOR 424" below relies on that.
        last = mission_anchor_get_or_add(("Anchor " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(last, MAX_ANCHOR_NAMES - 1);
    // A full table answers -1 and keeps its count. The refusal accounts for the one warning
    // expected, so filling the table to the brim must stay silent.
    EXPECT_EQ(mission_anchor_get_or_add("One more"), -1);
    EXPECT_EQ(Num_anchor_names, MAX_ANCHOR_NAMES);
    EXPECT_EQ(world.warnings().messages().size(), 1u);
    // Known names are still found, whatever their case.
    EXPECT_EQ(mission_anchor_get_or_add("ANCHOR 424"), 424);
    // An anchor of -1 places nothing.
    const int solo = create("Solo");
    EXPECT_EQ(mission_set_arrival_location(-1, ARRIVE_NEAR_SHIP, 100, solo, 0), 0);
}

}  // namespace
