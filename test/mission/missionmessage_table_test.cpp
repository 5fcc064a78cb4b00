// The message table and personas: "messages.tbl" read through the real
// parser from a temporary game tree (personas and their types, species
// matched with case, both text forms, shared file names, the voice-name
// corrections, the fatal errors in a child process, the limits), the reset
// between two missions read by the mission reader, the persona choice for
// ships over levels with a seeded random, and the bundled table with its
// voices and heads.
#include "mission/mission_fixture.h"
#include "mission/missionmessage.h"
#include "mission/missionmessage_internal.h"
#include "network/multi.h"
#include "species_defs/species_defs.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using missiontest::edit;
using missiontest::fixture;

const char PERSONAS[] = "#Personas\n"
                        "$Persona: Lead\n$Type: wingman\n+Holmar\n"
                        "$Persona: Second\n$Type: Wingman\n+Holmar\n"
                        "$Persona: Lowercase\n$Type: wingman\n+holmar\n"
                        "$Persona: Tender\n$Type: support\n+Holmar\n"
                        "$Persona: Watch\n$Type: command\n"
                        "$Persona: Hull\n$Type: LARGE\n+Kethra\n"
                        "$Persona: Night Watch\n$Type: command\n";

std::string table_with(const std::string &messages, const std::string &personas = PERSONAS)
{
    return personas + "#Messages\n" + messages + "#End\n";
}

std::string message_entry(const std::string &name, const std::string &text, const std::string &extra = "",
                          const std::string &team = "")
{
    return "$Name: " + name + "\n" + team + "$Message: " + text + "\n" + extra;
}

class MessageTableTest : public missiontest::MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        saved_species_.swap(Species);
        Species.clear();
        for (const char *name : {"Olmaran", "Holmar", "Kethra"}) {
            species_info s;
            memset(&s, 0, sizeof(s));
            SAFE_STRCPY(s.species_name, name);
            Species.push_back(s);
        }
    }
    void TearDown() override
    {
        Species.swap(saved_species_);
        MissionTest::TearDown();
    }

    // Writes the table, starts the files and reads it.
    void read_table(const std::string &text)
    {
        write_table("messages.tbl", text);
        start_files();
        message_table_parse();
    }

    static int message_index(const char *name)
    {
        for (int i = 0; i < Num_messages; i++) {
            if (strcmp(Messages[i].name, name) == 0) {
                return i;
            }
        }
        return -1;
    }

    std::vector<species_info> saved_species_;
};

TEST_F(MessageTableTest, PersonasTypesAndSpecies)
{
    read_table(table_with(message_entry("Help", "Cover me!")));
    ASSERT_EQ(Num_personas, 7);
    struct expect {
        const char *name;
        uint flags;
        int species;
    };
    // Species names match with case: "+holmar" leaves species 0.
    const expect rows[] = {
        {"Lead", PERSONA_FLAG_WINGMAN, 1},   {"Second", PERSONA_FLAG_WINGMAN, 1},
        {"Lowercase", PERSONA_FLAG_WINGMAN, 0}, {"Tender", PERSONA_FLAG_SUPPORT, 1},
        {"Watch", PERSONA_FLAG_COMMAND, 0},  {"Hull", PERSONA_FLAG_LARGE, 2},
        {"Night Watch", PERSONA_FLAG_COMMAND, 0},
    };
    for (int i = 0; i < 7; i++) {
        EXPECT_STREQ(Personas[i].name, rows[i].name);
        EXPECT_EQ(Personas[i].flags, rows[i].flags) << rows[i].name;
        EXPECT_EQ(Personas[i].species, rows[i].species) << rows[i].name;
    }
    // The later of two command personas speaks for Command.
    EXPECT_EQ(Default_command_persona, 6);

    // A table without a command persona has none.
    read_table(table_with("", "#Personas\n$Persona: A\n$Type: large\n+Kethra\n"));
    EXPECT_EQ(Num_personas, 1);
    EXPECT_EQ(Default_command_persona, -1);
}

TEST_F(MessageTableTest, MessagesInBothFormsWithSharedFiles)
{
    const std::string messages =
        message_entry("Help", "Cover me!", "+Persona: lead\n+AVI Name: head-hw1.ani\n+Wave Name: HL_Help.wav\n") +
        "$Name: Briefing\n$MessageNew:  First line\nsecond line   \n$end_multi_text\n+Persona: Nobody\n"
        "+AVI Name: HEAD-HW1.ani\n+Wave Name: hl_help.WAV\n" +
        message_entry("Plain", "Nothing else", "", "$Team: 1\n");
    read_table(table_with(messages));
    ASSERT_EQ(Num_messages, 3);
    EXPECT_EQ(Num_builtin_messages, 3);

    const mission_message &help = Messages[0];
    EXPECT_STREQ(help.name, "Help");
    EXPECT_STREQ(help.message, "Cover me!");
    EXPECT_EQ(help.persona_index, 0);  // persona names match without regard to case
    EXPECT_EQ(help.multi_team, -1);

    const mission_message &brief = Messages[1];
    EXPECT_STREQ(brief.message, "First line\nsecond line");
    EXPECT_EQ(brief.persona_index, -1);
    // One entry per file: the first spelling is kept.
    EXPECT_EQ(brief.wave_info, help.wave_info);
    EXPECT_EQ(brief.avi_info, help.avi_info);
    EXPECT_EQ(Num_message_waves, 1);
    EXPECT_EQ(Num_message_avis, 1);
    EXPECT_STREQ(Message_waves[0].name, "HL_Help.wav");
    EXPECT_STREQ(Message_avis[0].name, "head-hw1.ani");
    EXPECT_EQ(Message_waves[0].num, -1);
    EXPECT_EQ(Message_avis[0].anim, nullptr);

    // "$Team:" counts only in a team game.
    EXPECT_EQ(Messages[2].multi_team, -1);
    EXPECT_EQ(Messages[2].avi_info, -1);
    EXPECT_EQ(Messages[2].wave_info, -1);
}

TEST_F(MessageTableTest, TeamValuesInATeamGame)
{
    game_mode = GM_MULTIPLAYER;
    netgame.type_flags = NG_TYPE_TEAM;
    read_table(table_with(message_entry("A", "a", "", "$Team: 0\n") + message_entry("B", "b", "", "$Team: 1\n") +
                          message_entry("C", "c", "", "$Team: 2\n") + message_entry("D", "d")));
    ASSERT_EQ(Num_messages, 4);
    EXPECT_EQ(Messages[0].multi_team, 0);
    EXPECT_EQ(Messages[1].multi_team, 1);
    EXPECT_EQ(Messages[2].multi_team, -1);
    EXPECT_EQ(Messages[3].multi_team, -1);

    // Filtering of network messages by the local player's team.
    net_players[0].team = 0;
    local_net_player = &net_players[0];
    EXPECT_EQ(message_filter_multi(0), 0);
    EXPECT_EQ(message_filter_multi(1), 1);
    EXPECT_EQ(message_filter_multi(3), 0);
    EXPECT_EQ(message_filter_multi(4), 1);
    EXPECT_EQ(message_filter_multi(-1), 1);
    game_mode = GM_NORMAL;
    EXPECT_EQ(message_filter_multi(1), 0);
}

// The two voice-name corrections: (table text) -> stored voice name.
TEST_F(MessageTableTest, VoiceNameCorrections)
{
    const std::string awacs25 = "$Name: A25\n$Message: XSTR(\"Sensor ship failing\", 2926)\n+Wave Name: Vawacs25.wav\n";
    const std::string awacs75 = "$Name: A75\n$Message: XSTR(\"Sensor ship hit\", 2927)\n+Wave Name: Awacs75.wav\n";
    const std::string next = "$Name: Next\n$Message: n\n";
    const std::string long_tail(600, ' ');
    struct Case {
        std::string messages;
        std::string after_end;
        const char *expected;
    };
    const Case cases[] = {
        // A following entry: corrected both ways.
        {awacs25 + next, "", "Awacs25.wav"},
        {awacs75 + next, "", "Vawacs75.wav"},
        // No "$Name" after the id: left alone; text after "#End" is cut
        // away before the search.
        {next + awacs25, "", "Vawacs25.wav"},
        {next + awacs25, "$Name: Ghost\n", "Vawacs25.wav"},
        // The voice name after the next entry's start: left alone.
        {"$Name: A25\n$Message: XSTR(\"x\", 2926)\n" + next + "+Wave Name: Vawacs25.wav\n", "", "Vawacs25.wav"},
        // A long tail behind the name: left alone.
        {awacs75 + next + "$Name: Pad\n$Message: pad" + long_tail + "\n", "", "Awacs75.wav"},
    };
    for (const Case &c : cases) {
        read_table(PERSONAS + std::string("#Messages\n") + c.messages + "#End\n" + c.after_end);
        ASSERT_GE(Num_message_waves, 1) << c.messages;
        EXPECT_STREQ(Message_waves[0].name, c.expected) << c.messages;
        cfile_exit();
    }
}

TEST_F(MessageTableTest, UnknownPersonaTypeIsFatal)
{
    write_table("messages.tbl", table_with("", "#Personas\n$Persona: Odd\n$Type: pilot\n"));
    start_files();
    EXPECT_EXIT(message_table_parse(), ::testing::ExitedWithCode(1), "Unknown persona type in messages.tbl -- pilot");
}

TEST_F(MessageTableTest, MissingSectionIsFatal)
{
    write_table("messages.tbl", "#Personas\n#End\n");
    start_files();
    Cmdline_noparseerrors = 1;
    EXPECT_EXIT(message_table_parse(), ::testing::ExitedWithCode(1), "Error parsing 'messages.tbl'");
}

// Mission messages follow the built-in ones and are gone at the next level.
TEST_F(MessageTableTest, SecondMissionSeesNoneOfTheFirstsMessages)
{
    write_table("messages.tbl", table_with(message_entry("Help", "Cover me!", "+Wave Name: HL_Help.wav\n")));
    const std::string first =
        edit(fixture("minimal.cv2"), "#Messages\n",
             "#Messages\n$Name: Hello\n$Message: Welcome, $wing.\n+Persona: Watch\n+AVI Name: head-cm1\n"
             "+Wave Name: hello.wav\n$Name: Bye\n$MessageNew: Leaving now.\n$end_multi_text\n+Wave Name: HL_HELP.wav\n");
    prepare({{"first.cv2", first}, {"second.cv2", fixture("minimal.cv2")}});
    message_table_parse();
    messages_init();
    ASSERT_EQ(Num_builtin_messages, 1);
    Personas[0].flags |= PERSONA_FLAG_USED;

    ASSERT_EQ(mission_load("first"), 0);
    ASSERT_EQ(Num_messages, 3);
    EXPECT_STREQ(Messages[1].name, "Hello");
    EXPECT_STREQ(Messages[1].message, "Welcome, $wing.");
    EXPECT_EQ(Messages[1].persona_index, 4);
    EXPECT_STREQ(Messages[2].message, "Leaving now.");
    EXPECT_EQ(Messages[2].wave_info, 0);  // shares the built-in voice
    EXPECT_EQ(Num_message_waves, 2);
    EXPECT_EQ(Num_message_avis, 1);

    messages_init();
    EXPECT_EQ(Personas[0].flags, PERSONA_FLAG_WINGMAN);
    ASSERT_EQ(mission_load("second"), 0);
    EXPECT_EQ(Num_messages, 1);
    EXPECT_EQ(Num_message_waves, 1);
    EXPECT_EQ(Num_message_avis, 0);
    EXPECT_EQ(Message_debug_index, 0);
}

// More messages than the table holds, table and mission together: the
// surplus is refused with a warning and nothing is written past the table.
TEST_F(MessageTableTest, SurplusMessagesAreRefused)
{
    std::string builtin;
    for (int i = 0; i < MAX_MISSION_MESSAGES - 1; i++) {
        builtin += message_entry("B" + std::to_string(i), "b", "+Wave Name: v" + std::to_string(i) + ".wav\n");
    }
    write_table("messages.tbl", table_with(builtin));
    const std::string mission = edit(fixture("minimal.cv2"), "#Messages\n",
                                     "#Messages\n" + message_entry("M1", "m", "+Wave Name: last.wav\n") +
                                         message_entry("M2", "m", "+Wave Name: over.wav\n") +
                                         message_entry("M3", "m"));
    prepare({{"big.cv2", mission}});
    message_table_parse();
    messages_init();
    ASSERT_EQ(Num_messages, MAX_MISSION_MESSAGES - 1);
    warnings.clear();
    ASSERT_EQ(mission_load("big"), 0);
    EXPECT_EQ(Num_messages, MAX_MISSION_MESSAGES);
    EXPECT_STREQ(Messages[MAX_MISSION_MESSAGES - 1].name, "M1");
    EXPECT_EQ(Num_message_waves, MAX_MISSION_MESSAGES);
    EXPECT_STREQ(Message_waves[MAX_MISSION_MESSAGES - 1].name, "last.wav");
    EXPECT_TRUE(warnings.contains("Too many messages; the limit is 500. [M2] is left out.")) << warnings.joined();
    EXPECT_TRUE(warnings.contains("[M3] is left out.")) << warnings.joined();
    // Numbers outside the table are not queued.
    message_queue_add(MAX_MISSION_MESSAGES, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, "Command", 6, 0, 0, -1);
    message_queue_add(-1, MESSAGE_PRIORITY_HIGH, MESSAGE_TIME_ANY, "Command", 6, 0, 0, -1);
    EXPECT_EQ(Num_messages_queued, 0);
    // A full table is not left to the tests after this one.
    read_table(table_with(""));
    messages_init();
    EXPECT_EQ(Num_message_waves, 0);
}

// ------------------------------------------------------------ personas

class PersonaChoiceTest : public MessageTableTest {
protected:
    void SetUp() override
    {
        MessageTableTest::SetUp();
        read_table(table_with("", "#Personas\n"
                                  "$Persona: Watch\n$Type: command\n"
                                  "$Persona: H Lead\n$Type: wingman\n+Holmar\n"
                                  "$Persona: H Second\n$Type: wingman\n+Holmar\n"
                                  "$Persona: H Tender\n$Type: support\n+Holmar\n"
                                  "$Persona: K Wing\n$Type: wingman\n+Kethra\n"
                                  "$Persona: H Hull\n$Type: large\n+Holmar\n"));
        // Classes: Holmar fighter, Holmar bomber, Holmar support, Holmar
        // capital, Kethra fighter, Kethra capital, Olmaran fighter.
        const struct {
            int flags;
            int species;
        } classes[] = {{SCF_FIGHTER, 1}, {SCF_BOMBER, 1}, {SCF_SUPPORT, 1}, {SCF_CAPITAL, 1},
                       {SCF_FIGHTER, 2}, {SCF_CAPITAL, 2}, {SCF_FIGHTER, 0}};
        for (int i = 0; i < 7; i++) {
            Ship_classes[i].flags = classes[i].flags;
            Ship_classes[i].species = classes[i].species;
        }
        Num_ship_classes = 7;
    }

    static ship ship_of_class(int cls)
    {
        ship s;
        memset(&s, 0, sizeof(s));
        s.ship_class = cls;
        s.persona_index = -1;
        return s;
    }
};

TEST_F(PersonaChoiceTest, UnusedFirstThenRandomThenAgainNextLevel)
{
    EXPECT_EQ(message_get_persona(nullptr), 0);
    ship kept = ship_of_class(0);
    kept.persona_index = 5;
    EXPECT_EQ(message_get_persona(&kept), 5);

    for (int level = 0; level < 2; level++) {
        messages_init();
        const unsigned seed = 11 + level;
        srand(seed);
        // (class) -> persona, in order of the calls.
        const struct {
            int cls;
            int persona;
        } firsts[] = {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {3, 5}, {5, 0}, {6, 0}};
        for (const auto &f : firsts) {
            ship s = ship_of_class(f.cls);
            EXPECT_EQ(message_get_persona(&s), f.persona) << "class " << f.cls << " level " << level;
        }
        // The Holmar wingmen are both used: one of the two at random, the
        // support ship's only persona again.
        std::vector<int> expected;
        srand(seed + 100);
        for (int i = 0; i < 6; i++) {
            expected.push_back(1 + rand() % 2);
        }
        srand(seed + 100);
        for (int i = 0; i < 6; i++) {
            ship s = ship_of_class(i % 2);
            EXPECT_EQ(message_get_persona(&s), expected[(size_t)i]) << i;
        }
        ship tender = ship_of_class(2);
        EXPECT_EQ(message_get_persona(&tender), 3);
    }
}

// ------------------------------------------------------------ bundled data

TEST(BundledMessages, TableVoicesAndHeadsArePresent)
{
    const std::filesystem::path data = std::filesystem::path(TEST_BINARY_DIR) / "data";
    const std::string table = testutil::read_file((data / "tables" / "messages.tbl").string());
    ASSERT_FALSE(table.empty());
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = table.find("$Name: ", at)) != std::string::npos) {
        at += 7;
        names.push_back(table.substr(at, table.find('\n', at) - at));
    }
    for (const char *builtin : Builtin_message_names) {
        EXPECT_NE(std::find(names.begin(), names.end(), builtin), names.end()) << builtin;
    }
    at = 0;
    int voices = 0;
    while ((at = table.find("+Wave Name: ", at)) != std::string::npos) {
        at += 12;
        const std::string voice = table.substr(at, table.find('\n', at) - at);
        EXPECT_TRUE(std::filesystem::exists(data / "voice" / "personas" / voice)) << voice;
        voices++;
    }
    EXPECT_GT(voices, 0);
    at = 0;
    while ((at = table.find("+AVI Name: ", at)) != std::string::npos) {
        at += 11;
        const std::string head = table.substr(at, table.find('\n', at) - at);
        for (const char *letter : {"a", "b", "c"}) {
            EXPECT_TRUE(std::filesystem::exists(data / "hud" / (head + letter + ".ani"))) << head << letter;
        }
    }
}

}  // namespace
