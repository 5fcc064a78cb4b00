// Damage types, the armour table reader and the armour calculation.
#include "ship/armor.h"
#include "support/table_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Armour and damage types live in two global lists, and their indices are what the tests compare.
// Both lists are emptied before and after each test so that the first name read gets index 0.
class ArmorTest : public testutil::TableTest {
protected:
    void SetUp() override
    {
        TableTest::SetUp();
        Armor_types.clear();
        Damage_types.clear();
    }
    void TearDown() override
    {
        // Emptied here as well, so that no entries stay behind for tests that use another fixture.
        Armor_types.clear();
        Damage_types.clear();
        TableTest::TearDown();
    }

    // The table has to be written before start_files() and parsed after it. This calls the parser
    // directly and so goes round armor_init(), which reads its tables once per run.
    void read_armor(const std::string &name, const std::string &text)
    {
        write_table(name, text);
        start_files();
        armor_parse_table(name.c_str());
    }
};

// Each section carries its own header and "#End", so several can simply be joined into one table.
std::string armor_section(const std::string &name, const std::string &rules)
{
    return "#Armor Type\n$Name: " + name + "\n" + rules + "#End\n";
}

// Writes the calculations in the order given, which matters because they are applied in that
// order. An empty list would give a rule with a damage type and nothing else.
std::string rule(const std::string &damage_type, const std::vector<std::pair<std::string, std::string>> &calcs)
{
    std::string out = "$Damage Type: " + damage_type + "\n";
    for (const auto &c : calcs) {
        out += "+Calculation: " + c.first + "\n+Value: " + c.second + "\n";
    }
    return out;
}

TEST_F(ArmorTest, EveryCalculationKind)
{
    // "what" only labels a failure; the armour made from the row is named by its number.
    struct row {
        const char *what;
        std::vector<std::pair<std::string, std::string>> calcs;
        float damage;
        float expected;
    };
    // A plain cutoff sets the damage to 0 and goes on, so 8 under a cutoff of 10 and then +5 gives
    // 5; the instant kind ends at 0 and skips the +5. "exponentional", spelt this way in the
    // table, raises the damage to the value (3 to the 2nd is 9), while "exponential base" raises
    // the value to the damage (2 to the 3rd is 8). Order counts: (1 + 2) x 3 is 9.
    const std::vector<row> rows = {
        {"additive", {{"additive", "5"}}, 8, 13},
        {"multiplicative", {{"Multiplicative", "0.5"}}, 8, 4},
        {"power", {{"exponentional", "2"}}, 3, 9},
        {"base", {{"exponential base", "2"}}, 3, 8},
        {"cutoff below", {{"cutoff", "10"}, {"additive", "5"}}, 8, 5},
        {"cutoff above", {{"cutoff", "10"}, {"additive", "5"}}, 12, 17},
        {"reverse cutoff above", {{"reverse cutoff", "10"}, {"additive", "5"}}, 12, 5},
        {"reverse cutoff below", {{"reverse cutoff", "10"}, {"additive", "5"}}, 8, 13},
        {"instant cutoff below", {{"instant cutoff", "10"}, {"additive", "5"}}, 8, 0},
        {"instant cutoff above", {{"instant cutoff", "10"}, {"additive", "5"}}, 12, 17},
        {"instant reverse above", {{"instant reverse cutoff", "10"}, {"additive", "5"}}, 12, 0},
        {"instant reverse below", {{"INSTANT REVERSE CUTOFF", "10"}, {"additive", "5"}}, 8, 13},
        {"in order", {{"additive", "2"}, {"multiplicative", "3"}}, 1, 9},
        // A negative running value is clamped before a fractional power.
        {"negative to a power", {{"additive", "-10"}, {"exponentional", "0.5"}}, 4, 0},
        {"negative to a power then added", {{"additive", "-10"}, {"exponentional", "0.5"}, {"additive", "3"}}, 4, 3},
        // A negative base to a fractional power is not a number: it counts 0.
        {"negative base", {{"exponential base", "-2"}, {"additive", "1"}}, 0.5f, 1},
        {"negative base alone", {{"exponential base", "-2"}}, 0.5f, 0},
        // Armour never turns damage negative.
        {"negative result", {{"additive", "-20"}}, 8, 0},
        {"negative factor", {{"multiplicative", "-1"}}, 8, 0},
    };

    std::string text;
    // One armour per row, in row order, so a row's index is also its armour's index below.
    for (size_t i = 0; i < rows.size(); i++) {
        text += armor_section("A" + std::to_string(i), rule("Laser", rows[i].calcs));
    }
    read_armor("armor.tbl", text);
    ASSERT_EQ(Armor_types.size(), rows.size());
    // All the rows name "Laser", so there is a single damage type and its index is the 0 passed
    // below.
    ASSERT_EQ(Damage_types.size(), 1u);
    for (size_t i = 0; i < rows.size(); i++) {
        const float result = armor_type_scale_damage((int)i, rows[i].damage, 0);
        EXPECT_FALSE(std::isnan(result)) << rows[i].what;
        EXPECT_FLOAT_EQ(result, rows[i].expected) << rows[i].what;
    }
    // An unknown calculation word is skipped with a warning, so silence here shows that each
    // spelling above was recognised, including the one in capitals.
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
}

TEST_F(ArmorTest, RuleChoice)
{
    // "Plate" becomes armour 0, with "laser" repeated in lower case as a second rule. "Empty"
    // becomes armour 1, whose only calculation is unknown and leaves it without rules.
    read_armor("armor.tbl", armor_section("Plate", rule("Laser", {{"multiplicative", "0.5"}}) +
                                                       rule("Ion", {{"additive", "1"}}) +
                                                       rule("laser", {{"multiplicative", "0.1"}})) +
                                armor_section("Empty", rule("Laser", {{"bogus", "1"}})));
    ASSERT_EQ(Armor_types.size(), 2u);
    // Adding a name already known returns its index, so these two are lookups; "Flak" is new and
    // makes the third type.
    const int laser = ship_damage_type_add("Laser");
    const int ion = ship_damage_type_add("Ion");
    const int flak = ship_damage_type_add("Flak");
    EXPECT_EQ(Damage_types.size(), 3u);
    // Two rules for one damage type: the first holds.
    EXPECT_FLOAT_EQ(armor_type_scale_damage(0, 10, laser), 5);
    // 10 + 1 = 11: the rule is picked by damage type, not by its place in the armour.
    EXPECT_FLOAT_EQ(armor_type_scale_damage(0, 10, ion), 11);
    // No rule, no damage type, no armour, no rules at all: unchanged.
    EXPECT_FLOAT_EQ(armor_type_scale_damage(0, 10, flak), 10);
    EXPECT_FLOAT_EQ(armor_type_scale_damage(0, 10, -1), 10);
    EXPECT_FLOAT_EQ(armor_type_scale_damage(-1, 10, laser), 10);
    // Index 2 is one past the last armour, and must be treated like -1 and not read beyond the
    // list.
    EXPECT_FLOAT_EQ(armor_type_scale_damage(2, 10, laser), 10);
    EXPECT_FLOAT_EQ(armor_type_scale_damage(1, 10, laser), 10);
}

TEST_F(ArmorTest, ReadsRulesAsWritten)
{
    read_armor("armor.tbl",
               armor_section("Hull", rule("Laser", {{"multiplicative", "0.5"}, {"additive", "-2"}}) +
                                         rule("Ion", {{"cutoff", "3"}, {"misspelt", "9"}, {"instant cutoff", "4"}}) +
                                         rule("Heat", {{"multiplicatve", "0.1"}})) +
                   armor_section("Hull", rule("Laser", {{"additive", "1"}})));
    ASSERT_EQ(Armor_types.size(), 2u);
    const ArmorType &hull = Armor_types[0];
    EXPECT_STREQ(hull.name, "Hull");
    ASSERT_EQ(hull.damage_types.size(), 2u);  // the "Heat" rule kept nothing
    EXPECT_EQ(hull.damage_types[0].damage_type_idx, 0);
    // Calculations and arguments are parallel lists: entry 0 of one goes with entry 0 of the
    // other, here multiply by 0.5 and then add -2.
    EXPECT_EQ(hull.damage_types[0].calculations, (std::vector<int>{ARMOR_CALC_MULTIPLICATIVE, ARMOR_CALC_ADDITIVE}));
    EXPECT_EQ(hull.damage_types[0].arguments, (std::vector<float>{0.5f, -2.0f}));
    EXPECT_EQ(hull.damage_types[1].damage_type_idx, 1);
    EXPECT_EQ(hull.damage_types[1].calculations, (std::vector<int>{ARMOR_CALC_CUTOFF, ARMOR_CALC_INSTANT_CUTOFF}));
    // The skipped word took its value 9 with it; had the 9 stayed, the instant cutoff would have
    // been paired with the wrong number.
    EXPECT_EQ(hull.damage_types[1].arguments, (std::vector<float>{3.0f, 4.0f}));
    // The damage type of a dropped rule is still named.
    EXPECT_EQ(Damage_types.size(), 3u);
    EXPECT_STREQ(Damage_types[2].name, "Heat");
    // A second armour of the same name is a further entry.
    EXPECT_STREQ(Armor_types[1].name, "Hull");
    // Compares the whole list, so a further warning, or these two in another order, would fail as
    // well.
    EXPECT_EQ(warnings.messages(),
              (std::vector<std::string>{
                  "Armor 'Hull': Armor calculation type 'misspelt' is invalid, and has been skipped",
                  "Armor 'Hull': Armor calculation type 'multiplicatve' is invalid, and has been skipped"}));
}

TEST_F(ArmorTest, DamageTypesAreSharedWithLaterTables)
{
    read_armor("armor.tbl", armor_section("Plate", rule("Plasma", {{"additive", "1"}})));
    // A weapon names it later, in another case: the same index.
    EXPECT_EQ(ship_damage_type_add("PLASMA"), 0);
    EXPECT_EQ(ship_damage_type_add("Kinetic"), 1);
    EXPECT_EQ(ship_damage_type_add("kinetic"), 1);
    // A null name gives -1, the index that leaves damage unchanged, and adds no entry.
    EXPECT_EQ(ship_damage_type_add(nullptr), -1);
    EXPECT_EQ(Damage_types.size(), 2u);

    // A long name is cut, and finds its own entry when named again.
    const std::string long_name = "Electromagnetic pulse of the deep kind";  // 38 characters
    // 31 of the 38 characters are kept.
    const std::string cut = long_name.substr(0, 31);
    const int index = ship_damage_type_add(long_name.c_str());
    EXPECT_EQ(index, 2);
    EXPECT_STREQ(Damage_types[2].name, cut.c_str());
    // The name must be cut before it is looked up. Comparing the full 38 characters with the
    // stored 31 would never match, and each weapon naming it would add another entry.
    EXPECT_EQ(ship_damage_type_add(long_name.c_str()), index);
    EXPECT_EQ(ship_damage_type_add(cut.c_str()), index);
    EXPECT_EQ(Damage_types.size(), 3u);
    // Two calls used the long name and each warns; the call with the name already cut does not.
    EXPECT_EQ(warnings.count("Damage type name '" + long_name + "' is too long and has been truncated to '" + cut +
                             "'"),
              2)
        << warnings.joined();
}

TEST_F(ArmorTest, LongArmourNameIsCut)
{
    const std::string long_name = "Reinforced ablative plating, type three";  // 39 characters
    read_armor("armor.tbl", armor_section(long_name, rule("Laser", {{"additive", "1"}})));
    ASSERT_EQ(Armor_types.size(), 1u);
    EXPECT_EQ(std::string(Armor_types[0].name), long_name.substr(0, 31));
    // 39 characters less the 31 kept makes the 8 in the message.
    EXPECT_EQ(warnings.count("Armor name " + long_name + " is 8 characters too long, and will be truncated"), 1)
        << warnings.joined();
}

TEST_F(ArmorTest, ParseAbortAbandonsTheRestOfThatFileOnly)
{
    Cmdline_noparseerrors = 1;
    // The second armour's rule has no "+Value:" within reach.
    write_table("armor.tbl", armor_section("Good", rule("Laser", {{"additive", "1"}})) +
                                 "#Armor Type\n$Name: Bad\n$Damage Type: Laser\n+Calculation: additive\n"
                                 "\n#End\n\n#Armor Type\n$Name: Lost\n$Damage Type: Ion\n"
                                 "+Calculation: additive\n+Value: 2\n#End\n" +
                                 armor_section("AlsoLost", rule("Laser", {{"additive", "1"}})));
    // Written before start_files() like the main table. It is a separate file, so the failure in
    // the first must not keep it from being read.
    write_table("more-amr.tbm", armor_section("Extra", rule("Ion", {{"multiplicative", "2"}})));
    start_files();
    armor_init();
    std::vector<std::string> names;
    for (const ArmorType &a : Armor_types) {
        names.push_back(a.name);
    }
    // "Bad" is missing too: an armour whose rule breaks off is not kept half read. "Lost" and
    // "AlsoLost" are well formed but come after the break in the same file.
    EXPECT_EQ(names, (std::vector<std::string>{"Good", "Extra"}));
    // Index 1 is "Extra", which takes the place right after "Good": 3 x 2 = 6.
    EXPECT_FLOAT_EQ(armor_type_scale_damage(1, 3, ship_damage_type_add("Ion")), 6);

    // Once per run.
    armor_init();
    // A second reading would have added "Good" and "Extra" again, as equal names are not merged.
    EXPECT_EQ(Armor_types.size(), 2u);
}

TEST_F(ArmorTest, MissingTableLeavesNoArmour)
{
    start_files();
    // No table was written, so the parser finds no file and has to return without adding anything.
    armor_parse_table("armor.tbl");
    EXPECT_TRUE(Armor_types.empty());
}

}  // namespace
