// The built-in default tables parse cleanly and hold what the readers need.
#include "globalincs/def_files.h"
#include "parse/parse_test_util.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using parsetest::start_parse;

namespace {

// Adds nothing to ParseTest; it only gives these tests a suite name of their own.
class DefaultTablesTest : public parsetest::ParseTest {};

// Reads a name at the parser's current position, so it must directly follow the call that consumed
// the key. The result is copied into a string because the buffer dies with the function.
std::string read_name()
{
    char buf[NAME_LENGTH];
    stuff_string(buf, STUFF_NAME, sizeof(buf));
    return buf;
}

TEST_F(DefaultTablesTest, LookupIgnoresCase)
{
    // These compare addresses, not characters: two spellings must give the very same built-in
    // text, and two different tables must not.
    EXPECT_EQ(default_table_text("OBJECTTYPES.TBL"), default_table_text("objecttypes.tbl"));
    EXPECT_NE(default_table_text("Species_Defs.tbl"), nullptr);
    EXPECT_NE(default_table_text("iff_defs.tbl"), default_table_text("ai_profiles.tbl"));
}

TEST_F(DefaultTablesTest, UnknownTableIsFatal)
{
    // Run in a child because the lookup does not return for an unknown name. The report repeats
    // the name that was asked for.
    auto r = testutil::run_in_child([] { default_table_text("ships.tbl"); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Default table 'ships.tbl' missing from executable - contact a coder."), std::string::npos)
        << r.err;
}

// Walks the whole table key by key with the parser's own calls, then checks chosen fields. A key
// that is missing or out of order shows up in the error count or ends the read.
TEST_F(DefaultTablesTest, SpeciesDefs)
{
    start_parse(default_table_text("species_defs.tbl"));
    EXPECT_STREQ(parse_current_filename, "internal default file");
    required_string("#SPECIES DEFS");
    struct species {
        std::string name, iff, debris, shield, thrust, afterburn, glow, glow_ab;
        int color[3];
        float awacs;
    };
    std::vector<species> all;
    // This call only looks ahead: it gives 0 at #END and 1 at another species, and consumes
    // neither. That is why the species key is read again inside the loop and #END after it.
    while (required_string_either("#END", "$Species_Name:")) {
        species s;
        required_string("$Species_Name:");
        s.name = read_name();
        required_string("$Default IFF:");
        s.iff = read_name();
        required_string("$ORKA Color:");
        // The return value is the number of integers read, so this also catches a list that is too
        // short.
        EXPECT_EQ(stuff_int_list(s.color, 3, INTEGER_LIST_TYPE), 3);
        required_string("$MiscAnims:");
        required_string("+Debris_Texture:");
        s.debris = read_name();
        required_string("+Shield_Hit_ani:");
        s.shield = read_name();
        required_string("$ThrustAnims:");
        required_string("+Normal:");
        s.thrust = read_name();
        required_string("+Afterburn:");
        s.afterburn = read_name();
        // +Normal: and +Afterburn: occur under both $ThrustAnims: and $ThrustGlows:. Only the
        // order of reading tells them apart, so the two groups must not be swapped.
        required_string("$ThrustGlows:");
        required_string("+Normal:");
        s.glow = read_name();
        required_string("+Afterburn:");
        s.glow_ab = read_name();
        required_string("$AwacsMultiplier:");
        stuff_float(&s.awacs);
        all.push_back(s);
    }
    required_string("#END");
    // Neither counter goes below zero, so a sum of 0 means that both are 0. It is checked after
    // the last read so that it covers the whole table.
    EXPECT_EQ(parse_error_count + parse_warning_count, 0);
    // An assertion that stops the test, because the lines below index entries 0 to 2.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Holmar");
    EXPECT_EQ(all[0].color[2], 192);
    EXPECT_EQ(all[1].name, "Olmaran");
    EXPECT_EQ(all[1].debris, "debris01b");
    // 1.25 and 1.5 are exact in binary, so plain equality is enough for these floats.
    EXPECT_EQ(all[1].awacs, 1.25f);
    EXPECT_EQ(all[2].name, "Kethra");
    EXPECT_EQ(all[2].iff, "Hostile");
    EXPECT_EQ(all[2].color[0], 192);
    EXPECT_EQ(all[2].thrust, "thruster03");
    EXPECT_EQ(all[2].glow_ab, "thrusterglow03a");
    EXPECT_EQ(all[2].shield, "shieldhit01a");
    EXPECT_EQ(all[2].awacs, 1.5f);
}

TEST_F(DefaultTablesTest, IffDefs)
{
    start_parse(default_table_text("iff_defs.tbl"));
    required_string("#IFFs");
    // This key stands once, ahead of the team entries, so it has to be read before the loop.
    required_string("$Traitor IFF:");
    EXPECT_EQ(read_name(), "Traitor");
    struct team {
        std::string name;
        int color[3];
        std::vector<std::string> attacks, sees, flags, ship_flags;
    };
    std::vector<team> teams;
    while (required_string_either("#End", "$IFF Name:")) {
        team t;
        required_string("$IFF Name:");
        t.name = read_name();
        required_string("$Color:");
        stuff_int_list(t.color, 3, INTEGER_LIST_TYPE);
        required_string("$Attacks:");
        stuff_string_vector(t.attacks);
        // A team may have none or several of these lines, each giving the colour in which it sees
        // another team. The name sits between this token and "As:", on the same line.
        while (optional_string("+Sees ")) {
            char who[NAME_LENGTH];
            // Stops in front of "As:" without consuming it, so the next call still finds the
            // token.
            stuff_string_until(who, "As:");
            required_string("As:");
            int color[3];
            stuff_int_list(color, 3, INTEGER_LIST_TYPE);
            // Folds the name and colour into one string so that a whole list can be compared at
            // once: Friendly with 255, 0, 0 becomes "Friendly=255,0,0".
            t.sees.push_back(std::string(who) + "=" + std::to_string(color[0]) + "," + std::to_string(color[1]) + "," +
                             std::to_string(color[2]));
        }
        required_string("$Flags:");
        stuff_string_vector(t.flags);
        required_string("$Default Ship Flags:");
        stuff_string_vector(t.ship_flags);
        teams.push_back(t);
    }
    required_string("#End");
    EXPECT_EQ(parse_error_count + parse_warning_count, 0);
    // The checks below index teams 0 to 4, so a wrong count has to stop the test here.
    ASSERT_EQ(teams.size(), 5u);
    EXPECT_EQ(teams[0].name, "Friendly");
    EXPECT_EQ(teams[0].color[1], 255);
    EXPECT_EQ(teams[0].attacks, (std::vector<std::string>{"Hostile", "Neutral", "Traitor"}));
    EXPECT_EQ(teams[0].flags, (std::vector<std::string>{"support allowed"}));
    EXPECT_EQ(teams[0].ship_flags, (std::vector<std::string>{"cargo-known"}));
    // The vectors compare in order, so the order of the lines in the table matters as well as
    // their content.
    EXPECT_EQ(teams[1].sees, (std::vector<std::string>{"Friendly=255,0,0", "Hostile=0,255,0"}));
    EXPECT_EQ(teams[2].attacks, (std::vector<std::string>{"Friendly", "Traitor"}));
    EXPECT_EQ(teams[2].sees.size(), 3u);
    EXPECT_EQ(teams[3].name, "Unknown");
    EXPECT_EQ(teams[3].color[2], 255);
    EXPECT_EQ(teams[3].sees, (std::vector<std::string>{"Neutral=0,255,0", "Traitor=0,255,0"}));
    EXPECT_EQ(teams[3].flags, (std::vector<std::string>{"exempt from all teams at war"}));
    EXPECT_EQ(teams[4].attacks.size(), 4u);
    // The key itself is required for every team, but its list may be empty.
    EXPECT_TRUE(teams[4].ship_flags.empty());
}

TEST_F(DefaultTablesTest, AiProfiles)
{
    start_parse(default_table_text("ai_profiles.tbl"));
    required_string("#AI Profiles");
    required_string("$Default Profile:");
    // The profile named as the default must be the one defined just below, so the same name is
    // expected twice.
    EXPECT_EQ(read_name(), "CV2 RETAIL");
    required_string("$Profile Name:");
    EXPECT_EQ(read_name(), "CV2 RETAIL");
    // The pairs stand in the order of the table, because required_string wants its token next in
    // the text. Every entry needs exactly five values, as the loop below indexes 0 to 4 without
    // looking at the size.
    const std::vector<std::pair<const char *, std::vector<float>>> keys = {
        {"$Player Afterburner Recharge Scale:", {5, 3, 2, 1.5f, 1}},
        {"$Max Beam Friendly Fire Damage:", {0, 5, 10, 20, 30}},
        {"$Player Countermeasure Life Scale:", {3, 2, 1.5f, 1.25f, 1}},
        {"$AI Countermeasure Firing Chance:", {0.2f, 0.3f, 0.5f, 0.9f, 1.1f}},
        {"$AI In Range Time:", {2, 1.4f, 0.75f, 0, -1}},
        {"$AI Always Links Ammo Weapons:", {95, 80, 60, 40, 20}},
        {"$AI Maybe Links Ammo Weapons:", {90, 60, 40, 20, 10}},
        {"$AI Always Links Energy Weapons:", {100, 80, 60, 40, 20}},
        {"$AI Maybe Links Energy Weapons:", {90, 60, 40, 20, 10}},
        {"$Max Missles Locked on Player:", {2, 3, 4, 7, 99}},
        {"$Max Player Attackers:", {2, 3, 4, 5, 99}},
        {"$Max Incoming Asteroids:", {3, 4, 5, 7, 10}},
        {"$Player Damage Factor:", {0.25f, 0.5f, 0.65f, 0.85f, 1}},
        {"$Player Subsys Damage Factor:", {0.2f, 0.4f, 0.6f, 0.8f, 1}},
        {"$Predict Position Delay:", {2, 1.5f, 1.333f, 0.5f, 0}},
        {"$AI Shield Manage Delay:", {5, 4, 2.5f, 1.2f, 0.1f}},
        {"$Friendly AI Fire Delay Scale:", {2, 1.4f, 1.25f, 1.1f, 1}},
        {"$Hostile AI Fire Delay Scale:", {4, 2.5f, 1.75f, 1.25f, 1}},
        {"$AI Turn Time Scale:", {3, 2.2f, 1.6f, 1.3f, 1}},
        {"$Player Shield Recharge Scale:", {4, 2, 1.5f, 1.25f, 1}},
        {"$Player Weapon Recharge Scale:", {10, 4, 2.5f, 2, 1.5f}},
    };
    for (const auto &key : keys) {
        required_string(key.first);
        float values[5];
        stuff_float_array(values, 5);
        for (int i = 0; i < 5; i++) {
            // Exact comparison also holds for values such as 1.333, which binary cannot represent
            // exactly, as long as the reader yields the same nearest float as the literal.
            EXPECT_EQ(values[i], key.second[i]) << key.first << " " << i;
        }
    }
    const char *flags[] = {"$big ships can attack beam turrets on untargeted ships:",
                           "$smart primary weapon selection:",
                           "$smart secondary weapon selection:",
                           "$smart shield management:",
                           "$allow rapid secondary dumbfire:",
                           "$huge turret weapons ignore bombs:",
                           "$don't insert random turret fire delay:",
                           "$hack improve non-homing swarm turret fire accuracy:",
                           "$shockwaves damage small ship subsystems:",
                           "$navigation subsystem governs warpout capability:",
                           "$ignore lower bound for minimum speed of docked ship:"};
    for (const char *flag : flags) {
        required_string(flag);
        // Starts at 1, the opposite of the expected value, so a reader that stored nothing would
        // be noticed.
        ubyte b = 1;
        stuff_boolean(&b);
        EXPECT_EQ(b, 0) << flag;
    }
    required_string("#End");
    EXPECT_EQ(parse_error_count + parse_warning_count, 0);
}

// Reads one ship type the way the ship-type reader does and describes it in
// the letters of the built-in table: flags, values, list sizes and AI keys.
std::string read_ship_type()
{
    // Fields are separated by bars: name, flag letters, debris speed, FF and EMP multipliers, B if
    // present, fog distance, AI letters, docks. "Navbuoy||200|1|10|500|p19t" thus has no flags,
    // speed 200, multipliers 1 and 10, fog complete at 500, 19 types it pursues, and the key for
    // turrets attacking it.
    std::string out;
    const std::pair<const char *, char> flag_keys[] = {
        {"$Counts for Alone:", 'L'}, {"$Praise Destruction:", 'P'},    {"$On Hotkey List:", 'H'},
        {"$Target as Threat:", 'T'}, {"$Show Attack Direction:", 'A'}, {"$Scannable:", 'S'},
        {"$Warp Pushable:", 'W'},    {"$Warp Pushes:", 'X'},
    };
    out += read_name() + "|";
    // Each key is tried once, in this order, which is also the order of the letters in the result.
    // A key placed out of order in the table would stay unread and trip the next required_string.
    for (const auto &key : flag_keys) {
        if (optional_string(key.first)) {
            ubyte b = 0;
            stuff_boolean(&b);
            // A flag listed in the table must be switched on, so its letter stands for both
            // presence and value.
            EXPECT_EQ(b, 1);
            out += key.second;
        }
    }
    float f;
    required_string("$Max Debris Speed:");
    stuff_float(&f);
    out += "|" + std::to_string((int)f);
    required_string("$FF Multiplier:");
    stuff_float(&f);
    char num[32];
    // %g drops trailing zeros, so 1.0 is written as 1 and 0.075 stays 0.075, matching the expected
    // strings.
    snprintf(num, sizeof(num), "|%g", f);
    out += num;
    required_string("$EMP Multiplier:");
    stuff_float(&f);
    snprintf(num, sizeof(num), "|%g", f);
    out += num;
    if (optional_string("$Beams Easily Hit:")) {
        ubyte b = 0;
        stuff_boolean(&b);
        // The letter records that the key is there; the value is read to move past it but not
        // checked.
        out += "|B";
    }
    required_string("$Fog:");
    required_string("+Start dist:");
    stuff_float(&f);
    // The start distance is the same for every type, so it is checked here and left out of the
    // description.
    EXPECT_EQ(f, 10.0f);
    required_string("+Compl dist:");
    stuff_float(&f);
    snprintf(num, sizeof(num), "|%g|", f);
    out += num;
    required_string("$AI:");
    std::vector<std::string> list;
    if (optional_string("+Valid goals:")) {
        stuff_string_vector(list);
        out += "g" + std::to_string(list.size());
    }
    if (optional_string("+Accept Player Orders:")) {
        ubyte b = 0;
        stuff_boolean(&b);
        // The one key with two letters: "a" for yes and "n" for no, while a type without the key
        // adds neither. Sentry Gun has "n", Cargo has nothing.
        out += b ? "a" : "n";
    }
    if (optional_string("+Player Orders:")) {
        // The same vector serves every list, and each read replaces its content: Freighter gives
        // g11 and then o3, not o14.
        stuff_string_vector(list);
        out += "o" + std::to_string(list.size());
    }
    // The AI keys are split into two groups because the +Actively Pursues: list lies between them
    // in the table, and the text can only be read forwards.
    const std::pair<const char *, char> ai_keys[] = {{"+Auto attacks:", 'u'}, {"+Attempt Broadside:", 'r'}};
    for (const auto &key : ai_keys) {
        if (optional_string(key.first)) {
            ubyte b = 0;
            stuff_boolean(&b);
            out += key.second;
        }
    }
    if (optional_string("+Actively Pursues:")) {
        stuff_string_vector(list);
        out += "p" + std::to_string(list.size());
    }
    // "g" appears again here for guards, without a number, whereas for valid goals it is followed
    // by the list size. In "g11ao3urp10gtf" the first g is the goals and the second the guards.
    const std::pair<const char *, char> more_keys[] = {
        {"+Guards attack this:", 'g'}, {"+Turrets attack this:", 't'}, {"+Can Form Wing:", 'f'}};
    for (const auto &key : more_keys) {
        if (optional_string(key.first)) {
            ubyte b = 0;
            stuff_boolean(&b);
            out += key.second;
        }
    }
    if (optional_string("+Active docks:")) {
        stuff_string_vector(list);
        // Only the first dock type is shown, so a dock list in the table must have at least one
        // entry.
        out += "|act:" + list[0];
    }
    if (optional_string("+Passive docks:")) {
        stuff_string_vector(list);
        out += "|pas:" + list[0];
    }
    return out;
}

TEST_F(DefaultTablesTest, ObjectTypes)
{
    start_parse(default_table_text("objecttypes.tbl"));
    required_string("#Ship Types");
    std::vector<std::string> types;
    // Unlike the look-ahead in the other tests, optional_string consumes the token it finds, so
    // read_ship_type starts right at the name.
    while (optional_string("$Name:")) {
        types.push_back(read_ship_type());
    }
    required_string("#End");
    EXPECT_EQ(parse_error_count + parse_warning_count, 0);
    const std::vector<std::string> expected = {
        "Navbuoy||200|1|10|500|p19t",
        "Sentry Gun|LHTA|200|0.1|10|500|nup19gt",
        "Escape Pod|PHW|200|1|10|600|g11p19t",
        "Cargo|S|200|0.1|10|B|500||pas:cargo",
        "Support|LPHTAW|200|1|3.5|500|g9ao6up19gt|act:support",
        "Stealth|LPHTA|200|1|4|500|g19ao11up19gt|pas:support",
        "Fighter|LPHTAW|200|1|4|500|g19ao11up19gtf|pas:support",
        "Bomber|LPHTAW|200|1|4|500|g19ao11up19gtf|pas:support",
        "Fighter/bomber|LPHTAW|200|1|4|500|g19ao11up19gtf|pas:support",
        "Transport|LPHTA|150|1|2|B|500|g11ao3urp10gtf|pas:support",
        "Freighter|LPHTAS|150|1|1.75|B|600|g11ao3urp10gtf|act:cargo|pas:support",
        "AWACS|LPHTA|150|1|0.8|B|600|g11ao2urp10gtf|pas:support",
        "Gas Miner|LPHTA|150|1|1|B|600|g11ao2urp10gtf|pas:support",
        "Cruiser|LPHTA|150|1|0.9|B|600|g11ao2urp10gtf|pas:support",
        "Corvette|LPHTA|150|1|0.3333|B|600|g11ao2urp10gtf|pas:support",
        "Capital|LPHTAX|100|1|0.2|B|750|g9ao1urp10gtf|pas:support",
        "Super Cap|LPHTAX|100|1|0.075|B|1000|g9urp10gtf|pas:support",
        "Drydock|LPHTA|100|1|0.5|B|750|aurp10gt|pas:support",
        "Ambrith Device|LPHTA|100|1|0.1|1000|urp10gt|pas:support",
    };
    // Comparing whole vectors checks the number and order of the types together with every
    // description.
    EXPECT_EQ(types, expected);
}

}  // namespace
