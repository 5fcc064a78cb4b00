// The "#Objects" section: every key into its parse-object field, the name
// tables, flags, the side tables (cargo, anchors, path restrictions, initial
// docks, subsystem status, alternate types), arrival cues at load, the
// player's start copy and the arrival-list lookups.
#include "fireball/fireballs.h"
#include "io/timer.h"
#include "mission/mission_fixture.h"
#include "network/multiutil.h"

#include <vector>
#include "mission/missionparse_internal.h"

namespace {

using missiontest::edit;
using missiontest::fixture;
using missiontest::mission_with;
using missiontest::ship_entry;

// Tests here share one path: mission text comes from a fixture file or is put together with
// ship_entry, edit and mission_with, a load reads it, and the checks then look straight at the
// global tables such as Parse_objects, Cargo_names and Subsys_status. As those tables are global,
// a test that skips the load has to reset what it uses itself.
class MissionObjectsTest : public missiontest::MissionTest {
protected:
    // The comparison is exact in case, unlike the loader's own name lookups tested below. A miss
    // records a failure without ending the test and returns slot 0, so the caller still has
    // something to dereference; the mismatches reported after that then belong to the wrong
    // object.
    const parse_object *find(const char *name)
    {
        for (int i = 0; i < Num_parse_objects; i++) {
            if (!strcmp(Parse_objects[i].name, name)) {
                return &Parse_objects[i];
            }
        }
        ADD_FAILURE() << "no parse object " << name;
        return &Parse_objects[0];
    }
};

TEST_F(MissionObjectsTest, RichFixtureFieldsFromTheirKeys)
{
    // Cleared by hand because the special-warp flag sets this global to 1. The check at the end of
    // the test then shows that nothing in this fixture asked for that warp.
    Ambrith_warp_used = 0;
    ASSERT_EQ(load(fixture("rich.cv2")), 0);
    ASSERT_EQ(Num_parse_objects, 5);

    const parse_object *a1 = find("Alpha 1");
    // Class 0 is the fallback for a class name that was not found, not a match; the warning
    // checked at the end of the test tells the two apart.
    EXPECT_EQ(a1->ship_class, 0);
    EXPECT_EQ(a1->team, iff_lookup_by_name("Friendly"));
    EXPECT_EQ(a1->ai_behavior, 0);  // Chase
    // Flags are compared whole, here and in most tests below, so a stray extra bit fails as surely
    // as a missing one. This ship lacks P_SF_CANNOT_ARRIVE, which Freighter 1 gets below.
    EXPECT_EQ(a1->flags, (uint)(P_SF_PLAYER_START_VALID | P_SF_CARGO_KNOWN));
    EXPECT_EQ(a1->alt_type, -1);
    EXPECT_EQ(a1->wing, 0);
    EXPECT_EQ(a1->wing_position, 0);
    EXPECT_EQ(a1->hotkey, -1);
    EXPECT_EQ(a1->destroy_at, -1);
    EXPECT_EQ(a1->gauge_wing, 0xFF);
    EXPECT_EQ(a1->gauge_slot, 0xFF);
    EXPECT_EQ(a1->net_signature, 0);
    EXPECT_EQ(a1->initial_hull, 100);
    EXPECT_EQ(a1->initial_shields, 100);
    EXPECT_EQ(a1->persona_index, -1);

    const parse_object *f1 = find("Freighter 1");
    EXPECT_EQ(f1->alt_type, 0);
    EXPECT_FLOAT_EQ(f1->location.y, 100.0f);
    EXPECT_FLOAT_EQ(f1->location.z, 500.0f);
    EXPECT_FLOAT_EQ(f1->orientation.fvec.z, 1.0f);
    EXPECT_EQ(f1->ai_behavior, 9);  // None
    EXPECT_STREQ(Cargo_names[f1->cargo1], "Medical Supplies");
    EXPECT_EQ(f1->initial_velocity, 50);
    EXPECT_EQ(f1->initial_hull, 80);
    EXPECT_EQ(f1->initial_shields, 100);
    EXPECT_EQ(f1->arrival_location, ARRIVE_FROM_DOCK_BAY);
    // Unresolved anchors are -1, so the index is checked before it is used on Anchor_names.
    ASSERT_GE(f1->arrival_anchor, 0);
    EXPECT_STREQ(Anchor_names[f1->arrival_anchor], "Carrier");
    EXPECT_EQ(f1->departure_anchor, f1->arrival_anchor);
    // A delay that has not started is held as minus its seconds, so five seconds reads -5. Once
    // the arrival cue holds, the same field carries a positive timestamp instead; ArrivalCueAtLoad
    // covers both forms.
    EXPECT_EQ(f1->arrival_delay, -5);
    EXPECT_EQ(f1->departure_location, DEPART_AT_DOCK_BAY);
    EXPECT_EQ(f1->determination, 5);
    // Its arrival cue is false for good: the set-up marks it never arriving.
    EXPECT_EQ(f1->flags, 0x4u | 0x20u | P_SF_CANNOT_ARRIVE);
    EXPECT_EQ(f1->escort_priority, 20);
    // The index names a pair of mission variables: the shield comes from variable 0 and the hull
    // from the one after it, variable 1. That is how 250 and 900 reach the two fields below in
    // place of the class values.
    EXPECT_EQ(f1->special_hitpoint_index, 0);
    EXPECT_FLOAT_EQ(f1->max_shield, 250.0f);
    EXPECT_FLOAT_EQ(f1->max_hull, 900.0f);

    // Arrival and departure name the same paths in the same order: one record.
    ASSERT_EQ(Num_path_restrictions, 1);
    // The count of 1 above is what proves the sharing. After a load these fields no longer tell
    // records apart: in PathRestrictionsSharedByOrderAndLimited ships with different records all
    // end with 0 here.
    EXPECT_EQ(f1->arrival_paths, 0);
    EXPECT_EQ(f1->departure_paths, 0);
    EXPECT_EQ(Path_restrictions[0].num_paths, 2);
    EXPECT_EQ(Path_restrictions[0].cached_mask, PATH_MASK_NOT_COMPUTED);
    EXPECT_STREQ(Path_restrictions[0].path_names[1], "bay02");

    // Subsystem status blocks.
    EXPECT_EQ(f1->status_entry_count, 2);
    // An object's status records lie side by side in Subsys_status, from first_status_entry on for
    // status_entry_count records, which is why the second one is simply pilot + 1.
    const subsys_status *pilot = &Subsys_status[f1->first_status_entry];
    const subsys_status *turret = pilot + 1;
    EXPECT_STREQ(pilot->name, "Pilot");
    // The no-change mark sits in the first bank and speaks for the whole list, so a reader has to
    // look at element 0 before using the others. These are the defaults that subsys_status_alloc
    // sets.
    EXPECT_EQ(pilot->primary_banks[0], SUBSYS_STATUS_NO_CHANGE);
    EXPECT_EQ(pilot->ai_class, SUBSYS_STATUS_NO_CHANGE);
    EXPECT_EQ(pilot->cargo_name, -1);
    EXPECT_STREQ(turret->name, "turret01");
    EXPECT_FLOAT_EQ(turret->damage, 25.0f);
    EXPECT_STREQ(Cargo_names[turret->cargo_name], "Spare Parts");
    // Two banks are set, 3 and 4, and -1 fills the rest of the list. The secondary list of the
    // same record still has the no-change mark, so the two lists are set independently.
    EXPECT_EQ(turret->primary_banks[0], 3);
    EXPECT_EQ(turret->primary_banks[1], 4);
    EXPECT_EQ(turret->primary_banks[2], -1);
    EXPECT_EQ(turret->pbank_ammo[0], 50);
    EXPECT_EQ(turret->pbank_ammo[1], 100);
    EXPECT_EQ(turret->secondary_banks[0], SUBSYS_STATUS_NO_CHANGE);
    EXPECT_EQ(turret->sbank_ammo[3], 100);

    // The docked start.
    ASSERT_EQ(Num_initial_docks, 1);
    // Docks are recorded by ship and dock point name, not by parse-object index.
    EXPECT_STREQ(Initial_docks[0].docker, "Freighter 1");
    EXPECT_STREQ(Initial_docks[0].dockee, "Freighter 2");
    EXPECT_STREQ(Initial_docks[0].docker_point, "cargo one");
    EXPECT_STREQ(Initial_docks[0].dockee_point, "cargo two");

    // The replacement texture does not exist: the entry stays, handle negative.
    ASSERT_EQ(f1->texture_replace_count, 1);
    EXPECT_STREQ(f1->texture_replacements[0].old_texture, "hull01");
    EXPECT_STREQ(f1->texture_replacements[0].new_texture, "hull02");
    EXPECT_LT(f1->texture_replacements[0].new_texture_id, 0);
    EXPECT_TRUE(warnings.contains("Could not load replacement texture hull02 for ship Freighter 1\n"))
        << warnings.joined();

    // Cargo names are shared, the special anchor is a team value.
    const parse_object *f2 = find("Freighter 2");
    EXPECT_EQ(f2->cargo1, f1->cargo1);
    EXPECT_EQ(f2->arrival_location, ARRIVE_NEAR_SHIP);
    EXPECT_EQ(f2->arrival_distance, 500);
    // This value is a team number with the 0x1000 bit added, not an index into Anchor_names. It
    // takes no room in that table, which is why the name count below stays at 2.
    EXPECT_EQ(f2->arrival_anchor, iff_lookup_by_name("Hostile") | 0x1000);
    EXPECT_EQ(Num_anchor_names, 2);  // "Carrier", then wing Beta's "Freighter 1"
    // Ship cargo and subsystem cargo draw on one table, as the turret's "Spare Parts" above is
    // looked up in the same Cargo_names. The "Medical Supplies" of both freighters count once.
    EXPECT_EQ(Num_cargo, 3);

    // Unknown classes become class 0 with a warning.
    EXPECT_TRUE(warnings.contains("Ship \"Alpha 1\" has an invalid ship type (ships.tbl probably changed).  Making "
                                  "it type 0"))
        << warnings.joined();
    EXPECT_EQ(Ambrith_warp_used, 0);
}

// Single keys added to one otherwise bare entry.
struct key_case {
    const char *what;
    const char *extra;  // lines at the end of the entry
    // Receives the single parse object of the case's mission once it has loaded. A check may also
    // read globals such as Ambrith_warp_used, so the loop has to reset those before the load.
    std::function<void(const parse_object &)> check;
    const char *warning;  // expected developer warning, or null
};

TEST_F(MissionObjectsTest, ReleaseEmptiesTheParseObjectsWithTheirStatusRecords)
{
    // A later header read must not find parse objects whose status records
    // were freed.
    ASSERT_EQ(load(fixture("rich.cv2")), 0);
    // Without this, the zero expected after the release would also hold for a load that had read
    // no objects.
    ASSERT_GT(Num_parse_objects, 0);
    mission_parse_release();
    EXPECT_EQ(Num_parse_objects, 0);
    EXPECT_EQ(Subsys_index, 0);
    EXPECT_EQ(Subsys_status, nullptr);
}

TEST_F(MissionObjectsTest, OptionalKeysIntoTheirFields)
{
    const std::vector<key_case> cases = {
        {"flags", "+Flags: ( \"escort\" \"special-warp\" \"Invulnerable\" )",
         [](const parse_object &p) {
             // Three names become bits 5, 19 and 11, or 0x80820 together. The arrival bit comes on
             // top because the cue in ship_entry is ( false ), so a plain entry carries it too.
             EXPECT_EQ(p.flags, (1u << 5) | (1u << 19) | (1u << 11) | P_SF_CANNOT_ARRIVE);
             EXPECT_EQ(Ambrith_warp_used, 1);
         },
         nullptr},
        {"unknown flag", "+Flags: ( \"shiny\" \"locked\" )",
         [](const parse_object &p) { EXPECT_EQ(p.flags, (1u << 10) | P_SF_CANNOT_ARRIVE); }, "Unknown flag in mission file: shiny\n"},
        {"flags2", "+Flags2: ( \"no-bank\" \"no-death-scream\" \"wobbly\" )",
         [](const parse_object &p) { EXPECT_EQ(p.flags2, (1u << 3) | (1u << 10)); },
         "Unknown flag2 in mission file: wobbly\n"},
        {"priorities", "+Respawn Priority: 3\n+Escort Priority: 7",
         [](const parse_object &p) {
             EXPECT_EQ(p.respawn_priority, 3);
             EXPECT_EQ(p.escort_priority, 7);
         },
         nullptr},
        {"kamikaze and hotkey", "+Kamikaze Damage: 450\n+Hotkey: 4",
         [](const parse_object &p) {
             EXPECT_FLOAT_EQ(p.kamikaze_damage, 450.0f);
             EXPECT_EQ(p.hotkey, 4);
         },
         nullptr},
        {"orders", "+Orders Accepted: 12\n+Group: 2\n+Score: 40\n+Persona Index: 3",
         [](const parse_object &p) {
             EXPECT_EQ(p.orders_accepted, 12);
             // A value for the accepted orders also raises this flag, which marks the ship as
             // having its own set. The next case shows that -1 leaves the flag off.
             EXPECT_TRUE(p.flags & P_SF_USE_UNIQUE_ORDERS);
             EXPECT_EQ(p.group, 2);
             EXPECT_EQ(p.score, 40);
             EXPECT_EQ(p.persona_index, 3);
         },
         nullptr},
        {"orders -1", "+Orders Accepted: -1",
         [](const parse_object &p) { EXPECT_FALSE(p.flags & P_SF_USE_UNIQUE_ORDERS); }, nullptr},
        {"special explosion", "+Special Exp index: 4",
         [](const parse_object &p) { EXPECT_EQ(p.special_exp_index, 4); }, nullptr},
        {"destroy at", "+Destroy At: 30",
         [](const parse_object &p) {
             EXPECT_EQ(p.destroy_at, 30);
             // The entry's own cue is ( false ), so a locked true here can only come from the
             // "+Destroy At" key, which replaces the cue and lets the ship arrive at once.
             EXPECT_EQ(p.arrival_cue, Sexp_locked_true);
             EXPECT_EQ(p.arrival_delay, 1);  // a timestamp of 0 ms: at once
         },
         nullptr},
        {"two texture entries", "$Duplicate Model Texture Replace:\n+old: a.dds\n+new: b\n+old: c\n+new: d.pcx",
         [](const parse_object &p) {
             // Inside the lambda a failed ASSERT leaves only the lambda. That keeps the reads of
             // entry 1 from running on a short list, while the loop goes on to the next case.
             ASSERT_EQ(p.texture_replace_count, 2);
             EXPECT_STREQ(p.texture_replacements[1].old_texture, "c");
             // The file extension is cut off, so "d.pcx" is stored as "d".
             EXPECT_STREQ(p.texture_replacements[1].new_texture, "d");
         },
         nullptr},
    };
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < cases.size(); i++) {
        files["case" + std::to_string(i) + ".cv2"] = mission_with(ship_entry("Solo", cases[i].extra));
    }
    // The whole set of missions is written once and then loaded one after another, so the run also
    // shows that a load replaces the objects of the one before: the count is 1 for every case.
    prepare(files);
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        Ambrith_warp_used = 0;
        warnings.clear();
        // mission_load takes the bare name, "case0", for the file case0.cv2.
        ASSERT_EQ(mission_load(("case" + std::to_string(i)).c_str()), 0);
        ASSERT_EQ(Num_parse_objects, 1);
        cases[i].check(Parse_objects[0]);
        if (cases[i].warning) {
            // Exactly one warning is wanted, so a name that was reported twice would fail as well.
            // The list was cleared before this load, which keeps earlier cases out of the count.
            EXPECT_EQ(warnings.count(cases[i].warning), 1) << warnings.joined();
        }
    }
}

// Keys whose value is looked up in a name list, in the entry's own lines.
TEST_F(MissionObjectsTest, NameListsAndUnknownNames)
{
    std::string entry = ship_entry("Solo");
    // The mixed case of "get BEHIND" still has to match, as entry 2 of the behaviour list. The
    // added $IFF line has no check of its own; it must merely not stop the keys after it from
    // being read.
    entry = edit(entry, "$AI Behavior: None", "$AI Behavior: get BEHIND\n$IFF: IFF 1");
    entry = edit(entry, "$Arrival Location: Hyperspace",
                 "+Initial Shields: 40\n$Status Description: Engines Damaged\n$Status: Corroded\n$Target: Cable TV\n"
                 "$Status Description: Hull Breached\n$Status: Damaged\n$Target: Weapons\n"
                 "$Arrival Location: In front of ship\n+Arrival Distance: -5\n$Arrival Anchor: Carrier");
    entry = edit(entry, "$Team: Friendly", "$Team: Martians");
    entry = edit(entry, "$Determination:", "$Misc Properties: heavy\n$Determination:");
    entry = edit(entry, "$Departure Location: Hyperspace", "$Departure Location: Subspace\n$Departure Anchor: Home");
    Cmdline_noparseerrors = 1;
    ASSERT_EQ(load(mission_with(entry)), 0);
    const parse_object &p = Parse_objects[0];
    EXPECT_EQ(p.ai_behavior, 2);
    EXPECT_EQ(p.team, -1);
    EXPECT_STREQ(p.misc, "heavy");
    EXPECT_EQ(p.initial_shields, 40);
    // An unknown name does not drop its status entry. "Hull Breached" leaves -1 as the second
    // description, yet the entry keeps its place and is counted.
    ASSERT_EQ(p.status_count, 2);
    EXPECT_EQ(p.status_description[0], 1);
    EXPECT_EQ(p.status_type[0], 2);
    EXPECT_EQ(p.status_target[0], 2);
    EXPECT_EQ(p.status_description[1], -1);
    EXPECT_EQ(p.arrival_location, ARRIVE_IN_FRONT_OF_SHIP);
    // Distances are raised to at least 1 here: the -5 in the text becomes 1, with a warning that
    // names the ship.
    EXPECT_EQ(p.arrival_distance, 1);
    EXPECT_EQ(warnings.count("Arrival distance for ship Solo cannot be -5.  Setting to 1.\n"), 1) << warnings.joined();
    EXPECT_EQ(p.departure_location, -1);
    // The location name was unknown and gave -1, but the anchor key after it is still read and
    // "Home" still gets a slot in the anchor table.
    ASSERT_GE(p.departure_anchor, 0);
    EXPECT_STREQ(Anchor_names[p.departure_anchor], "Home");
    EXPECT_TRUE(warnings.contains("Unable to find [Martians] in team name list.")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("Unable to find [Hull Breached] in Status Description list."))
        << warnings.joined();
    EXPECT_TRUE(warnings.contains("Unable to find [Subspace] in Departure Location list.")) << warnings.joined();
}

TEST_F(MissionObjectsTest, MoreThanTenStatusEntriesStopAtTen)
{
    std::string status;
    for (int i = 0; i < 12; i++) {
        status += "$Status Description: Fully Operational\n$Status: Disabled\n$Target: Engines\n";
    }
    const std::string entry =
        edit(ship_entry("Solo"), "$Arrival Location: Hyperspace", status + "$Arrival Location: Hyperspace");
    ASSERT_EQ(load(mission_with(entry)), 0);
    // Twelve blocks are in the text. The last two have to be read past without being stored, or
    // the load would trip over the keys that follow them.
    EXPECT_EQ(Parse_objects[0].status_count, MAX_OBJECT_STATUS);
    EXPECT_EQ(Parse_objects[0].status_type[9], 1);
}

TEST_F(MissionObjectsTest, RedundantShipNameIsWarnedAndStillRead)
{
    Cmdline_noparseerrors = 1;
    // The names differ only in case and still count as the same ship. The duplicate is kept, so
    // both objects exist after the load.
    ASSERT_EQ(load(mission_with(ship_entry("Twin") + ship_entry("twin"))), 0);
    EXPECT_EQ(Num_parse_objects, 2);
    EXPECT_TRUE(warnings.contains("Redundant ship name: twin")) << warnings.joined();
}

TEST_F(MissionObjectsTest, ClassDerivedFlagBits)
{
    // With a single class in the table the entry lands on slot 0, whether its class name is found
    // or falls back, so the values set here are the ones the parse object has to copy.
    Num_ship_classes = 1;
    Ship_classes[0].flags = SCF_STEALTH | SCF_DONT_COLLIDE_INVISIBLE;
    Ship_classes[0].max_hull_strength = 300.0f;
    Ship_classes[0].max_shield_strength = 120.0f;
    Ship_classes[0].ai_class = 3;
    ASSERT_EQ(load(mission_with(ship_entry("Ghost"))), 0);
    EXPECT_EQ(Parse_objects[0].flags, (uint)(P_SF_STEALTH | P_SF_DONT_COLLIDE_INVISIBLE | P_SF_CANNOT_ARRIVE));
    EXPECT_FLOAT_EQ(Parse_objects[0].max_hull, 300.0f);
    EXPECT_FLOAT_EQ(Parse_objects[0].max_shield, 120.0f);
    EXPECT_EQ(Parse_objects[0].ai_class, 3);
}

TEST_F(MissionObjectsTest, FieldsWithoutKeysDoNotKeepTheSlotsOldValues)
{
    // Stale values are planted in the slot that the next load fills first. The entry has no keys
    // for them, so they go away only if the loader clears the slot before reading into it.
    Parse_objects[0].kamikaze_damage = 99.0f;
    Parse_objects[0].orders_accepted = 77;
    strcpy(Parse_objects[0].misc, "stale");
    ASSERT_EQ(load(mission_with(ship_entry("Fresh"))), 0);
    EXPECT_FLOAT_EQ(Parse_objects[0].kamikaze_damage, 0.0f);
    EXPECT_EQ(Parse_objects[0].orders_accepted, 0);
    EXPECT_STREQ(Parse_objects[0].misc, "");
}

// An arrival cue that holds at load starts the delay; one that does not
// leaves minus the seconds.
TEST_F(MissionObjectsTest, ArrivalCueAtLoad)
{
    // Three ships, in this order: one whose cue holds at load, one whose cue does not, and one
    // with a delay of zero. The checks below use their positions 0, 1 and 2.
    const std::string now = edit(ship_entry("Now", "", "Nothing"), "$Arrival Cue: ( false )",
                                 "+Arrival Delay: 5\n$Arrival Cue: ( true )");
    const std::string later =
        edit(ship_entry("Later"), "$Arrival Cue: ( false )", "+Arrival Delay: 5\n$Arrival Cue: ( false )");
    const std::string zero =
        edit(ship_entry("Zero"), "$Arrival Cue: ( false )", "+Arrival Delay: 0\n$Arrival Cue: ( false )");
    ASSERT_EQ(load(mission_with(now + later + zero)), 0);
    const int stamp = Parse_objects[0].arrival_delay;
    // A value of 1 would mean "at once", so a running delay has to be greater. Five seconds are
    // 5000 ms, and the lower bound of 4000 leaves a second for the time spent between the load and
    // this check.
    EXPECT_GT(stamp, 1);
    EXPECT_GE(timestamp_until(stamp), 4000);
    EXPECT_LE(timestamp_until(stamp), 5000);
    EXPECT_EQ(Parse_objects[1].arrival_delay, -5);
    // Minus zero is zero, so a waiting ship with a zero delay cannot be told from its sign the way
    // the -5 above can.
    EXPECT_EQ(Parse_objects[2].arrival_delay, 0);
}

TEST_F(MissionObjectsTest, NegativeDelaysAreFatal)
{
    const std::string arrival =
        mission_with(edit(ship_entry("Early"), "$Arrival Cue:", "+Arrival Delay: -1\n$Arrival Cue:"));
    const std::string departure =
        mission_with(edit(ship_entry("Late"), "$Departure Cue:", "+Departure Delay: -2\n$Departure Cue:"));
    prepare({{"arrival.cv2", arrival}, {"departure.cv2", departure}});
    // A negative delay ends the process with exit code 1, so the load runs in a child and the test
    // reads its error output. Both files are written beforehand, which leaves the child nothing to
    // do but load.
    testutil::ChildResult r = testutil::run_in_child([] { mission_load("arrival"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Cannot have arrival delay < 0 (ship Early)"), std::string::npos) << r.err;
    r = testutil::run_in_child([] { mission_load("departure"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Cannot have departure delay < 0 (ship Late)"), std::string::npos) << r.err;
}

TEST_F(MissionObjectsTest, SpecialHitpointVariablesInAndOutOfRange)
{
    Num_ship_classes = 1;
    Ship_classes[0].max_hull_strength = 300.0f;
    Ship_classes[0].max_shield_strength = 120.0f;
    std::string text = mission_with(ship_entry("In", "+Special Hitpoint index: 1") +
                                    ship_entry("Past", "+Special Hitpoint index: 2") +
                                    ship_entry("Far", "+Special Hitpoint index: 5000"));
    text = edit(text, "#Briefing",
                "#Sexp_variables\n\n$Variables:\n(\n 0 \"a\" \"1\" \"number\"\n 1 \"b\" \"40\" \"number\"\n"
                " 2 \"c\" \"700\" \"number\"\n)\n\n#Briefing");
    ASSERT_EQ(load(text), 0);
    // Index 1 takes the shield from variable 1 and the hull from variable 2, so 40 and 700. Both
    // variables are checked on their own: index 2 still finds its shield value of 700 although the
    // next variable is missing.
    EXPECT_FLOAT_EQ(Parse_objects[0].max_shield, 40.0f);
    EXPECT_FLOAT_EQ(Parse_objects[0].max_hull, 700.0f);
    // Variable 3 does not exist: the hull keeps the class value.
    EXPECT_FLOAT_EQ(Parse_objects[1].max_shield, 700.0f);
    EXPECT_FLOAT_EQ(Parse_objects[1].max_hull, 300.0f);
    // With index 5000 neither variable exists, so both values stay those of the class, 120 and
    // 300.
    EXPECT_FLOAT_EQ(Parse_objects[2].max_shield, 120.0f);
    EXPECT_FLOAT_EQ(Parse_objects[2].max_hull, 300.0f);
}

TEST_F(MissionObjectsTest, CargoNamesAreBoundedAndCut)
{
    std::string objects;
    for (int i = 0; i < 31; i++) {
        objects += ship_entry("Ship " + std::to_string(i), "", "Cargo " + std::to_string(i));
    }
    objects += ship_entry("Long", "", std::string(60, 'c'));
    ASSERT_EQ(load(mission_with(objects)), 0);
    // "Nothing" is not among them: 30 distinct names fill the table.
    EXPECT_EQ(Num_cargo, MAX_CARGO);
    // The first 30 names get indexes 0 to 29. Ship 30 brings the 31st name and the last ship
    // another new one; a full table gives them -1 and leaves the stored names as they are.
    EXPECT_EQ(Parse_objects[29].cargo1, 29);
    EXPECT_EQ(Parse_objects[30].cargo1, -1);
    EXPECT_EQ(Parse_objects[31].cargo1, -1);
}

TEST_F(MissionObjectsTest, LongCargoNameIsCutToItsSlot)
{
    ASSERT_EQ(load(mission_with(ship_entry("Long", "", std::string(60, 'c')))), 0);
    ASSERT_EQ(Parse_objects[0].cargo1, 0);
    // Of the 60 characters 31 remain, which with the terminator makes a slot of 32.
    EXPECT_EQ(std::string(Cargo_names[0]), std::string(31, 'c'));
}

TEST_F(MissionObjectsTest, AnchorsSpecialValuesAndLimit)
{
    // This test loads no mission, so the teams have to be set up before their names can be looked
    // up.
    iff_init();
    const int hostile = iff_lookup_by_name("Hostile");
    const int friendly = iff_lookup_by_name("Friendly");
    EXPECT_EQ(anchor_special_value("<any hostile>"), hostile | 0x1000);
    EXPECT_EQ(anchor_special_value("<any enemy>"), hostile | 0x1000);
    // The player form adds 0x100 to the 0x1000 that marks a special value, giving 0x1100 with the
    // team number below it. "<any enemy>" above is merely another spelling for the hostile team.
    EXPECT_EQ(anchor_special_value("<any friendly player>"), friendly | 0x1100);
    EXPECT_EQ(anchor_special_value("<any martian>"), -1);
    // A plain ship name and a null pointer give -1 just as an unknown team does, so -1 means "not
    // a special value" rather than an error in the text.
    EXPECT_EQ(anchor_special_value("Carrier"), -1);
    EXPECT_EQ(anchor_special_value(nullptr), -1);

    Num_anchor_names = 0;
    EXPECT_EQ(mission_anchor_get_or_add("Carrier"), 0);
    EXPECT_EQ(mission_anchor_get_or_add("CARRIER"), 0);
    EXPECT_EQ(mission_anchor_get_or_add(std::string(50, 'a').c_str()), 1);
    EXPECT_EQ(std::string(Anchor_names[1]), std::string(31, 'a'));
    // Slots 0 and 1 are taken by the two names above, so the count starts at 2 and the loop leaves
    // the table exactly full.
    for (int i = 2; i < MAX_ANCHOR_NAMES; i++) {
        ASSERT_EQ(mission_anchor_get_or_add(("anchor " + std::to_string(i)).c_str()), i);
    }
    warnings.clear();
    EXPECT_EQ(mission_anchor_get_or_add("one too many"), -1);
    EXPECT_EQ(Num_anchor_names, MAX_ANCHOR_NAMES);
    EXPECT_EQ(warnings.messages().size(), 1u);
    // A name that is already stored is still found in the full table, so the search has to come
    // before the test for room.
    EXPECT_EQ(mission_anchor_get_or_add("Carrier"), 0);
    Num_anchor_names = 0;
}

TEST_F(MissionObjectsTest, PathRestrictionsSharedByOrderAndLimited)
{
    std::string objects;
    objects += ship_entry("P0", "", "Nothing");
    auto with_paths = [](const std::string &name, const std::string &paths) {
        return edit(ship_entry(name), "$Arrival Cue:", "+Arrival Paths: " + paths + "\n$Arrival Cue:");
    };
    objects = with_paths("Same A", "( \"a\" \"b\" )") + with_paths("Same B", "( \"A\" \"B\" )") +
              with_paths("Reversed", "( \"b\" \"a\" )") + with_paths("Empty", "( )");
    // The lists above use two records, as "Same B" shares the first and "Empty" takes none. Nine
    // more would make eleven: p0 to p7 fill records 2 to 9, and p8 finds the table full and causes
    // the one warning.
    for (int i = 0; i < 9; i++) {
        objects += with_paths("More " + std::to_string(i), "( \"p" + std::to_string(i) + "\" )");
    }
    ASSERT_EQ(load(mission_with(objects)), 0);
    // The records, in the order first used: the same names in any case share
    // one, another order makes another, an empty list none.
    EXPECT_EQ(Num_path_restrictions, MAX_PATH_RESTRICTIONS);
    EXPECT_EQ(Path_restrictions[0].num_paths, 2);
    EXPECT_STREQ(Path_restrictions[0].path_names[0], "a");
    EXPECT_STREQ(Path_restrictions[1].path_names[0], "b");
    EXPECT_STREQ(Path_restrictions[2].path_names[0], "p0");
    EXPECT_STREQ(Path_restrictions[9].path_names[0], "p7");
    // The set-up after loading turned each into a bay path mask: without an
    // anchor ship none restricts anything.
    for (int i = 0; i < Num_parse_objects; i++) {
        EXPECT_EQ(Parse_objects[i].arrival_paths, 0) << i;
    }
    EXPECT_EQ(warnings.count("Maximum number of path restrictions reached"), 1) << warnings.joined();
}

TEST_F(MissionObjectsTest, SubsystemStatusGrowsInStepsOf25)
{
    std::string blocks;
    for (int i = 0; i < 30; i++) {
        blocks += "+Subsystem: s" + std::to_string(i) + "\n";
    }
    const std::string entry = edit(ship_entry("Big"), "$Arrival Location:", blocks + "$Arrival Location:");
    ASSERT_EQ(load(mission_with(ship_entry("Small") + entry)), 0);
    // The first 25 slots give way to 50 when the 25th record is asked for, and 30 records fit into
    // that. The ship before this one added none, so its first record is 0.
    EXPECT_EQ(Subsys_index, 30);
    EXPECT_EQ(Subsys_status_size, 50);
    EXPECT_EQ(Parse_objects[0].status_entry_count, 0);
    EXPECT_EQ(Parse_objects[1].first_status_entry, 0);
    EXPECT_EQ(Parse_objects[1].status_entry_count, 30);
    EXPECT_STREQ(Subsys_status[29].name, "s29");

    // The next load starts from an empty array.
    ASSERT_EQ(mission_load("test"), 0);
    EXPECT_EQ(Subsys_index, 30);
    EXPECT_EQ(Subsys_status_size, 50);
}

TEST_F(MissionObjectsTest, SubsysStatusAllocDefaults)
{
    // Frees what an earlier load may have left, so the next call has to create the array and
    // returns index 0.
    mission_parse_release();
    const int first = subsys_status_alloc();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(Subsys_status_size, SUBSYS_STATUS_GROWTH);
    const subsys_status &s = Subsys_status[first];
    EXPECT_EQ(s.primary_banks[0], -999);
    EXPECT_EQ(s.primary_banks[1], -1);
    EXPECT_EQ(s.secondary_banks[0], -999);
    EXPECT_EQ(s.secondary_banks[3], -1);
    EXPECT_EQ(s.pbank_ammo[2], 100);
    EXPECT_EQ(s.sbank_ammo[0], 100);
    EXPECT_EQ(s.ai_class, -999);
    EXPECT_EQ(s.cargo_name, -1);
    EXPECT_FLOAT_EQ(s.damage, 0.0f);
    // Adds 23 records to the first one, for a count of 24. The array stays at 25 until the next
    // call, because it grows while one slot is still free. Growing may move the records, so s is
    // not used from here on and callers get an index rather than a pointer.
    for (int i = 1; i < 24; i++) {
        subsys_status_alloc();
    }
    EXPECT_EQ(Subsys_status_size, 25);
    subsys_status_alloc();  // count 24 = capacity - 1: grow
    EXPECT_EQ(Subsys_status_size, 50);
}

TEST_F(MissionObjectsTest, InitialDocksStopAt400)
{
    std::string docks;
    for (int i = 0; i < 401; i++) {
        docks += "+Docked With: Other\n$Docker Point: a\n$Dockee Point: b\n";
    }
    ASSERT_EQ(load(mission_with(ship_entry("Hub", docks))), 0);
    // The 401st dock is dropped, and the ship that listed them is still read.
    EXPECT_EQ(Num_initial_docks, MAX_INITIAL_DOCKS);
    EXPECT_EQ(Num_parse_objects, 1);
}

TEST_F(MissionObjectsTest, AlternateTypesMatchWithCase)
{
    std::string text = mission_with(ship_entry("Upper", "") + ship_entry("Lower", ""));
    // The list of types has to stand before the objects, whose $Alt lines are looked up in it.
    // Here the case must agree: "transport" finds nothing and leaves -1, and the load still
    // succeeds.
    text = edit(text, "#Players", "#Alternate Types:\n$Alt: Transport\n#end\n\n#Players");
    text = edit(text, "$Name: Upper\n$Class: Fighter\n", "$Name: Upper\n$Class: Fighter\n$Alt: Transport\n");
    text = edit(text, "$Name: Lower\n$Class: Fighter\n", "$Name: Lower\n$Class: Fighter\n$Alt: transport\n");
    ASSERT_EQ(load(text), 0);
    EXPECT_EQ(Num_alt_type_names, 1);
    EXPECT_EQ(Parse_objects[0].alt_type, 0);
    EXPECT_EQ(Parse_objects[1].alt_type, -1);
}

TEST_F(MissionObjectsTest, AlternateTypesKeepTheFirst25)
{
    std::string alts;
    for (int i = 0; i < 27; i++) {
        alts += "$Alt: Type " + std::to_string(i) + "\n";
    }
    ASSERT_EQ(load(edit(fixture("minimal.cv2"), "#Players", "#Alternate Types:\n" + alts + "#end\n\n#Players")), 0);
    EXPECT_EQ(Num_alt_type_names, MAX_ALT_TYPE_NAMES);
    EXPECT_STREQ(Alt_type_names[24], "Type 24");
}

TEST_F(MissionObjectsTest, MoreThan100ObjectsKeepTheFirst100)
{
    std::string objects;
    for (int i = 0; i < 101; i++) {
        objects += ship_entry("Ship " + std::to_string(i));
    }
    // The wing names the last ship that fits, so the check on its wing number shows that the link
    // still works at index 99, right at the limit.
    ASSERT_EQ(load(mission_with(objects, missiontest::wing_entry("Last", "\"Ship 99\""))), 0);
    EXPECT_EQ(Num_parse_objects, MAX_PARSE_OBJECTS);
    EXPECT_STREQ(Parse_objects[99].name, "Ship 99");
    EXPECT_EQ(Num_wings, 1);
    EXPECT_EQ(Parse_objects[99].wing, 0);
}

TEST_F(MissionObjectsTest, DogfightDropsSupportShips)
{
    Num_ship_classes = 1;
    Ship_classes[0].flags = SCF_SUPPORT;
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_DOGFIGHT;
    // Signatures are handed out by a running counter. It is set back to 1 before both loads, so
    // the numbers expected after the second do not depend on what the first one used.
    multi_netsig_set(1, MULTI_SIG_SHIP);
    ASSERT_EQ(load(mission_with(ship_entry("Repair 1") + ship_entry("Repair 2"))), 0);
    EXPECT_EQ(Num_parse_objects, 0);

    netgame.type_flags = 0;
    multi_netsig_set(1, MULTI_SIG_SHIP);
    ASSERT_EQ(mission_load("test"), 0);
    EXPECT_EQ(Num_parse_objects, 2);
    EXPECT_EQ(Parse_objects[0].net_signature, 1);
    EXPECT_EQ(Parse_objects[1].net_signature, 2);
}

TEST_F(MissionObjectsTest, PlayerStartCopy)
{
    prepare({});
    const std::string text =
        "#Objects\n" + ship_entry("Other") + ship_entry("alpha 1", "+Flags: ( \"player-start\" )") + "#Wings\n";
    // The section reader is called directly instead of through a load, so the text must first be
    // processed into a buffer and the parser pointed at it. The trailing #Wings line gives the
    // section its end.
    std::vector<char> processed(parse_processed_size_for((int)text.size()) + 16);
    std::vector<char> raw(processed.size());
    read_file_text_from_string(text.c_str(), processed.data(), raw.data(), (int)processed.size());
    reset_parse(processed.data());
    memset(&Player_start_pobj, 0, sizeof(Player_start_pobj));
    // Set by hand because no player section is read here. Its case differs from the entry's "alpha
    // 1", so the copy is made only if the names are compared without regard to case.
    strcpy(Starting_ship_name, "Alpha 1");
    // The arrival and departure cues of the entries are expressions, so the expression tables have
    // to be ready before the section is read.
    sexp_init();
    mission_parse_objects_section(&Mission_info, 0);
    ASSERT_EQ(Num_parse_objects, 2);
    EXPECT_STREQ(Player_start_pobj.name, "alpha 1");
    EXPECT_EQ(Player_start_pobj.flags, Parse_objects[1].flags | P_SF_PLAYER_START_COPY);
    EXPECT_TRUE(Player_start_pobj.flags & P_SF_CARGO_KNOWN);
    Starting_ship_name[0] = '\0';
}

TEST_F(MissionObjectsTest, ArrivalListLookups)
{
    ASSERT_EQ(load(fixture("rich.cv2")), 0);
    // The set-up after parsing puts the waiting ships on the list; here by hand.
    parse_object *f1 = &Parse_objects[2];
    parse_object *b1 = &Parse_objects[4];
    f1->net_signature = 40;
    b1->net_signature = 41;
    // The list is a ring through its head: head, f1, b1 and back to the head. A walk ends when it
    // meets the head again, so the last link has to lead there and not to null.
    Arrival_list.next = f1;
    f1->prev = &Arrival_list;
    f1->next = b1;
    b1->prev = f1;
    b1->next = &Arrival_list;
    Arrival_list.prev = b1;
    EXPECT_EQ(mission_find_arrival_parse_object("freighter 1"), f1);
    EXPECT_EQ(mission_find_arrival_parse_object("Beta 1"), b1);
    // Alpha 1 is in Parse_objects but not on the ring, which shows that the lookup walks the list
    // and not the table.
    EXPECT_EQ(mission_find_arrival_parse_object("Alpha 1"), nullptr);
    EXPECT_EQ(mission_find_arrival_parse_object(nullptr), nullptr);
    EXPECT_EQ(mission_find_arrival_parse_object_by_sig(41), b1);
    EXPECT_EQ(mission_find_arrival_parse_object_by_sig(42), nullptr);
    // A head linked to itself is the empty list, and it also takes f1 and b1 off before the test
    // ends.
    Arrival_list.next = Arrival_list.prev = &Arrival_list;
    EXPECT_EQ(mission_find_arrival_parse_object("Beta 1"), nullptr);
}

}  // namespace
