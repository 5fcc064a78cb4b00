// Ship types: the built-in text, add-on changes, "+nocreate", word lists,
// pursuit indices and a broken table.
#include "ship/shiptype.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads ship types through the table parser and checks the entries left in the global Ship_types.
// A test writes its tables first, then calls start_files(), then parses, either with
// ship_type_read_tables() for the whole sequence or table by table with ship_type_parse_table().
// The names below stand in index order, so a position in this array is also the index expected in
// Ship_types.
const char *const BUILT_IN_TYPES[] = {"Navbuoy",   "Sentry Gun", "Escape Pod", "Cargo",     "Support",
                                      "Stealth",   "Fighter",    "Bomber",     "Fighter/bomber", "Transport",
                                      "Freighter", "AWACS",      "Gas Miner",  "Cruiser",   "Corvette",
                                      "Capital",   "Super Cap",  "Drydock",    "Ambrith Device"};
// Counted from 0 in BUILT_IN_TYPES: Fighter is the seventh name and Cargo the fourth. Both
// constants must follow if the order of the names changes.
const int FIGHTER = 6;
const int CARGO = 3;

// Ship_types outlives a single test, so the fixture empties it before and after each one;
// otherwise the size checks would count types left by an earlier test.
class ShipTypeTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        Ship_types.clear();
    }
    void TearDown() override
    {
        Ship_types.clear();
        TableTest::TearDown();
    }
};

TEST_F(ShipTypeTest, BuiltInTextHoldsTheNineteenTypes)
{
    start_files();
    // No add-on table is written here, so the result is 0; the pursuit test writes two and expects
    // 2.
    EXPECT_EQ(ship_type_read_tables(), 0);
    ASSERT_EQ(Ship_types.size(), 19u);
    for (int i = 0; i < 19; i++) {
        EXPECT_STREQ(Ship_types[(size_t)i].name, BUILT_IN_TYPES[i]);
        EXPECT_EQ(ship_type_lookup(BUILT_IN_TYPES[i]), i);
        // The parser first keeps pursuit targets as names in this temporary list. It must be empty
        // once the names have been turned into indices.
        EXPECT_TRUE(Ship_types[(size_t)i].ai_actively_pursues_temp.empty());
    }
    // Lookup ignores case. Empty, null and unknown names give -1, so a result needs checking
    // before it is used as an index.
    EXPECT_EQ(ship_type_lookup("fighter/BOMBER"), 8);
    EXPECT_EQ(ship_type_lookup(""), -1);
    EXPECT_EQ(ship_type_lookup(nullptr), -1);
    EXPECT_EQ(ship_type_lookup("Gunboat"), -1);

    const ship_type_info &f = Ship_types[FIGHTER];
    EXPECT_EQ(f.message_flags, STI_MSG_COUNTS_FOR_ALONE | STI_MSG_PRAISE_DESTRUCTION);
    EXPECT_EQ(f.hud_flags, STI_HUD_HOTKEY_ON_LIST | STI_HUD_TARGET_AS_THREAT | STI_HUD_SHOW_ATTACK_DIRECTION);
    EXPECT_EQ(f.ship_flags, STI_SHIP_WARP_PUSHABLE);
    EXPECT_FLOAT_EQ(f.max_debris_speed, 200.0f);
    EXPECT_FLOAT_EQ(f.ff_multiplier, 1.0f);
    EXPECT_FLOAT_EQ(f.emp_multiplier, 4.0f);
    EXPECT_FLOAT_EQ(f.fog_start_dist, 10.0f);
    EXPECT_FLOAT_EQ(f.fog_complete_dist, 500.0f);
    EXPECT_EQ(f.ai_valid_goals, 0x1B7FE7A);
    // "ignore ship (new)" is no player order and is ignored.
    EXPECT_EQ(f.ai_player_orders, 0xC0FF);
    EXPECT_EQ(f.ai_flags, STI_AI_ACCEPT_PLAYER_ORDERS | STI_AI_AUTO_ATTACKS | STI_AI_GUARDS_ATTACK |
                              STI_AI_TURRETS_ATTACK | STI_AI_CAN_FORM_WING);
    EXPECT_EQ(f.ai_active_docks, 0);
    EXPECT_EQ(f.ai_passive_docks, 0);  // "support" is no dock type
    // The Fighter pursues every type, itself included. Comparing whole vectors also fixes the
    // order, 0 up to 18.
    std::vector<int> all(19);
    for (int i = 0; i < 19; i++) {
        all[(size_t)i] = i;
    }
    EXPECT_EQ(f.ai_actively_pursues, all);

    const ship_type_info &c = Ship_types[CARGO];
    EXPECT_EQ(c.ship_flags, STI_SHIP_SCANNABLE);
    EXPECT_EQ(c.weapon_flags, STI_WEAP_BEAMS_EASILY_HIT);
    EXPECT_FLOAT_EQ(c.ff_multiplier, 0.1f);
    EXPECT_EQ(c.ai_passive_docks, DOCK_TYPE_CARGO);
    EXPECT_TRUE(c.ai_actively_pursues.empty());
    // Words the parser does not know, such as the dock type "support", are dropped without a
    // warning.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(ShipTypeTest, AddOnChangesOnlyTheKeysItGives)
{
    write_table("a-obt.tbm", "#Ship Types\n"
                             "$Name: FIGHTER\n"
                             "$EMP Multiplier: 2.0\n"
                             "$Name: Cargo\n"
                             "$Scannable: NO\n"
                             "$AI:\n"
                             "+Valid goals: ( \"Dock\" \"fly to ship\" \"no such goal\" )\n"
                             "+Passive docks: ( \"Rearm\" )\n"
                             "#End\n");
    start_files();
    // Parsing the two tables by separate calls leaves a point between them where the built-in
    // state can be copied.
    ship_type_parse_table(nullptr);
    // This has to be a copy: the add-on edits the entry in place, and a reference would compare
    // the entry with itself.
    const ship_type_info fighter_before = Ship_types[FIGHTER];
    const int cargo_goals_before = Ship_types[CARGO].ai_valid_goals;
    ship_type_parse_table("a-obt.tbm");

    // "FIGHTER" matched the existing entry despite its case; a new entry would have made 20. The
    // entry also keeps its first spelling, "Fighter".
    ASSERT_EQ(Ship_types.size(), 19u);
    const ship_type_info &f = Ship_types[FIGHTER];
    EXPECT_STREQ(f.name, "Fighter");
    EXPECT_FLOAT_EQ(f.emp_multiplier, 2.0f);
    EXPECT_EQ(f.message_flags, fighter_before.message_flags);
    EXPECT_EQ(f.hud_flags, fighter_before.hud_flags);
    EXPECT_EQ(f.ship_flags, fighter_before.ship_flags);
    EXPECT_EQ(f.ai_flags, fighter_before.ai_flags);
    EXPECT_EQ(f.ai_valid_goals, fighter_before.ai_valid_goals);
    EXPECT_EQ(f.ai_player_orders, fighter_before.ai_player_orders);
    EXPECT_FLOAT_EQ(f.ff_multiplier, fighter_before.ff_multiplier);
    EXPECT_FLOAT_EQ(f.fog_complete_dist, fighter_before.fog_complete_dist);
    EXPECT_EQ(f.ai_actively_pursues_temp, fighter_before.ai_actively_pursues_temp);

    const ship_type_info &c = Ship_types[CARGO];
    EXPECT_EQ(c.ship_flags, 0);  // cleared by the add-on
    EXPECT_EQ(c.weapon_flags, STI_WEAP_BEAMS_EASILY_HIT);
    // Goals are added to the bits already set, not put in their place. "no such goal" adds no bit.
    EXPECT_EQ(c.ai_valid_goals, cargo_goals_before | 0x4 | 0x800000);
    // Dock types add up in the same way: the built-in cargo bit stays and rearm joins it.
    EXPECT_EQ(c.ai_passive_docks, DOCK_TYPE_CARGO | DOCK_TYPE_REARM);
}

TEST_F(ShipTypeTest, NocreateForAnUnknownTypeAddsNothing)
{
    // Gunboat is unknown when its "+nocreate" is read, so its later keys are read past without an
    // entry. Tug is created by its first block, so the "+nocreate" in its second block finds it
    // and changes it.
    write_table("objecttypes.tbl", "#Ship Types\n"
                                   "$Name: Gunboat\n+nocreate\n$Scannable: YES\n"
                                   "$AI:\n+Actively Pursues: ( \"Gunboat\" )\n"
                                   "$Name: Tug\n$Warp Pushes: YES\n"
                                   "$Name: Tug\n+nocreate\n$Max Debris Speed: 7\n"
                                   "#End\n");
    start_files();
    ship_type_read_tables();
    // The file takes the place of the built-in text.
    ASSERT_EQ(Ship_types.size(), 1u);
    EXPECT_STREQ(Ship_types[0].name, "Tug");
    // The flag comes from Tug's first block and the speed from its second, so one entry holds
    // both.
    EXPECT_EQ(Ship_types[0].ship_flags, STI_SHIP_WARP_PUSHES);
    EXPECT_FLOAT_EQ(Ship_types[0].max_debris_speed, 7.0f);
    EXPECT_EQ(ship_type_lookup("Gunboat"), -1);
}

TEST_F(ShipTypeTest, PursuitListsDropUnknownNamesAndKeepRepeats)
{
    write_table("p-obt.tbm", "#Ship Types\n"
                             "$Name: Hunter\n"
                             "$AI:\n"
                             "+Actively Pursues: ( \"Ambrith Device\" \"No Such Type\" \"cargo\" \"Cargo\" \"Hunter\" "
                             "\"\" \"Late\" )\n"
                             "$Name: Fighter\n"
                             "$AI:\n+Actively Pursues: ( \"Bomber\" )\n"
                             "#End\n");
    write_table("q-obt.tbm", "#Ship Types\n$Name: Late\n#End\n");
    start_files();
    EXPECT_EQ(ship_type_read_tables(), 2);
    // 19 built-in types plus Hunter and Late; the Fighter block changes an existing type.
    ASSERT_EQ(Ship_types.size(), 21u);
    const int hunter = ship_type_lookup("Hunter");
    const int late = ship_type_lookup("Late");
    // New types must come after the built-in ones, but which of the two comes first is left open.
    ASSERT_GE(hunter, 19);
    ASSERT_GE(late, 19);
    // A type named in a later table is found: the indices come after all.
    EXPECT_EQ(Ship_types[(size_t)hunter].ai_actively_pursues, (std::vector<int>{18, CARGO, CARGO, hunter, late}));
    // "+Actively Pursues:" replaces the list.
    EXPECT_EQ(Ship_types[FIGHTER].ai_actively_pursues, (std::vector<int>{7}));
    for (const ship_type_info &t : Ship_types) {
        EXPECT_TRUE(t.ai_actively_pursues_temp.empty()) << t.name;
    }
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(ShipTypeTest, ParseAbortSkipsTheRestOfThatTableOnly)
{
    Cmdline_noparseerrors = 1;
    // The goal list of Broken lacks its opening bracket, which stops the parser there. By then
    // First and the "$Warp Pushes:" of Broken have been read, while Never still lies ahead.
    write_table("b-obt.tbm", "#Ship Types\n"
                             "$Name: First\n$Scannable: YES\n"
                             "$Name: Broken\n$Warp Pushes: YES\n"
                             "$AI:\n+Valid goals: \"Dock\"\n"
                             "$Name: Never\n"
                             "#End\n");
    write_table("c-obt.tbm", "#Ship Types\n$Name: After\n#End\n");
    start_files();
    ship_type_read_tables();
    std::vector<std::string> added;
    // Starting at 19 leaves out the built-in types, so only names from the add-ons are compared.
    for (size_t i = 19; i < Ship_types.size(); i++) {
        added.push_back(Ship_types[i].name);
    }
    EXPECT_EQ(added, (std::vector<std::string>{"First", "Broken", "After"}));
    // What was read before the abort stays: the half-read type is not taken back.
    EXPECT_EQ(Ship_types[(size_t)ship_type_lookup("Broken")].ship_flags, STI_SHIP_WARP_PUSHES);
    EXPECT_EQ(warnings.count("Error parsing 'b-obt.tbm'\r\nError code = 100.\r\n"), 1) << warnings.joined();
}

}  // namespace
