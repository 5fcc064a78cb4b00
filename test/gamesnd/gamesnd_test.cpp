// The game sound tables: "sounds.tbl", preloading, interface sounds and the
// index reader of other tables.

#include "gamesnd/gamesnd.h"
#include "gamesnd/gamesnd_internal.h"
#include "parse/parselo.h"
#include "species_defs/species_defs.h"
#include "../sound/sound_fixture.h"
#include "sound/sound_internal.h"

using namespace sndtest;

namespace {

// "$Name: n file, preload, volume, 3d[, min, max]" rows.
std::string rows(int count, const std::string &file = "tone.wav", int first = 0)
{
    // Each row asks for no preload, half volume and no 3d, so it carries no min or max. The number
    // counts up from first: rows(2, "g.wav", 5) gives rows 5 and 6, both naming g.wav.
    std::string out;
    for (int i = 0; i < count; i++) {
        out += "$Name: " + std::to_string(first + i) + " " + file + ", 0, 0.5, 0\n";
    }
    return out;
}

// All three sections are written even when empty, in the order the parser demands. The pieces are
// joined as they are, so each argument must be empty or end in a newline; otherwise the end token
// would land on the last row's line.
std::string table(const std::string &game, const std::string &iface = "", const std::string &flyby = "")
{
    return "#Game Sounds Start\n" + game + "#Game Sounds End\n#Interface Sounds Start\n" + iface +
           "#Interface Sounds End\n#Flyby Sounds Start\n" + flyby + "#Flyby Sounds End\n";
}

// Fixture that swaps the global species list for an empty one during each test. Tests add the
// species they need, then parse a table text either in this process or in a child.
class GameSounds : public SoundTree {
protected:
    void SetUp() override
    {
        SoundTree::SetUp();
        old_species_ = Species;
        // With no species listed, a table with an empty flyby section parses. Once a species is
        // added, its flyby rows become mandatory.
        Species.clear();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the game sound tables first, then the species
        // list, then the base fixture.
        gamesnd_close();
        Species = old_species_;
        SoundTree::TearDown();
    }

    void add_species(const char *name)
    {
        species_info s;
        // Must come before the name is copied, as it wipes the whole struct. The order of the
        // add_species calls sets the index a test later uses in Species.
        memset(&s, 0, sizeof(s));
        SAFE_STRCPY(s.species_name, name);
        Species.push_back(s);
    }

    void write_table(const std::string &text)
    {
        // Every change to the file on disk is followed by rescan() before the next parse, here and
        // after the removal in FatalPaths.
        testutil::write_file(game() + "/data/tables/sounds.tbl", text);
        rescan();
    }

    void parse(const std::string &text)
    {
        // This parse runs in the test process, so it suits only texts that are expected to
        // succeed: a fatal error would end the whole test program. Use parse_in_child for the
        // others.
        write_table(text);
        gamesnd_parse_soundstbl();
    }

    // Runs the parse in a child: exit status and what it wrote on stderr.
    testutil::ChildResult parse_in_child(const std::string &text)
    {
        // The file is written by the parent, and only the parse happens in the child, so the
        // parent's sound tables stay as they were.
        write_table(text);
        return testutil::run_in_child([] { gamesnd_parse_soundstbl(); });
    }

    // The species list found at SetUp, put back in TearDown so that other tests see it unchanged.
    std::vector<species_info> old_species_;
};

TEST_F(GameSounds, RowsAreReadInOrderOfAppearance)
{
    // The rows mix blanks, tabs, bare commas, a trailing comment and blanks before a comma. The
    // row marked Empty has no further columns and still takes up an entry.
    parse(table("$Name: 40 laser.wav, 1, 0.75, 1, 50, 800 ; the rest is ignored\n"
                "$Name: 7 Empty\n"
                "$Name: 3\tengine.ogg,0,\t0.5,0\n"
                "$Name: 9 long name with blanks.wav  , 0, 1.0, 0\n",
                "$Name: 0 click.wav, 0, 0.6, 0\n"));
    // The position in the file picks the entry, and the row's own number is only stored as sig:
    // number 40 comes first and so lands in entry 0.
    EXPECT_EQ(Snds[0].sig, 40);
    EXPECT_STREQ(Snds[0].filename, "laser.wav");
    EXPECT_EQ(Snds[0].preload, 1);
    EXPECT_FLOAT_EQ(Snds[0].default_volume, 0.75f);
    EXPECT_EQ(Snds[0].flags, GAME_SND_USE_DS3D);
    EXPECT_EQ(Snds[0].min, 50);
    EXPECT_EQ(Snds[0].max, 800);
    EXPECT_EQ(Snds[0].id, -1);
    EXPECT_EQ(Snds[1].sig, 7);
    EXPECT_STREQ(Snds[1].filename, "");
    EXPECT_EQ(Snds[2].sig, 3);
    EXPECT_STREQ(Snds[2].filename, "engine.ogg");
    EXPECT_FLOAT_EQ(Snds[2].default_volume, 0.5f);
    EXPECT_EQ(Snds[2].flags, 0);
    // The third row has 0 in its 3d column and gives no distances, so min stays 0.
    EXPECT_EQ(Snds[2].min, 0);
    EXPECT_STREQ(Snds[3].filename, "long name with blanks.wav");
    EXPECT_STREQ(Snds[4].filename, "");
    EXPECT_STREQ(Snds_iface[0].filename, "click.wav");
    // These totals are capacities, not rows read: four game rows and one interface row leave both
    // at their minimum.
    EXPECT_EQ(Num_game_sounds, MIN_GAME_SOUNDS);
    EXPECT_EQ(Num_interface_sounds, MIN_INTERFACE_SOUNDS);
    // An empty row plays nothing.
    EXPECT_EQ(snd_play(&Snds[1]), -1);
}

TEST_F(GameSounds, TablesGrowByFiveWhenFull)
{
    // After 202 game rows the capacity is 207, so entries 202 to 206 are blank. After 71 interface
    // rows it is 75, which leaves 71 to 74 blank.
    parse(table(rows(202, "g.wav"), rows(71, "i.wav")));
    EXPECT_EQ(Num_game_sounds, 207);
    for (int i = 0; i < 202; i++) {
        ASSERT_STREQ(Snds[i].filename, "g.wav") << i;
        ASSERT_EQ(Snds[i].sig, i);
    }
    for (int i = 202; i < 207; i++) {
        EXPECT_STREQ(Snds[i].filename, "");
        EXPECT_EQ(Snds[i].id, -1);
    }
    EXPECT_EQ(Num_interface_sounds, 75);
    EXPECT_STREQ(Snds_iface[70].filename, "i.wav");
    // The handle array runs parallel to the interface table and has to grow with it; -1 means that
    // no play is remembered for the entry.
    for (int i = 0; i < Num_interface_sounds; i++) {
        EXPECT_EQ(Snds_iface_handle[i], -1);
    }
    // A second read keeps the capacities and clears every entry.
    parse(table(rows(1, "again.wav")));
    // Only one row was read this time, so entry 1 must have lost the g.wav of the first read while
    // the capacity stayed at 207.
    EXPECT_EQ(Num_game_sounds, 207);
    EXPECT_STREQ(Snds[1].filename, "");
}

TEST_F(GameSounds, FlybyRowsPerSpecies)
{
    add_species("Holmar");
    add_species("Kethra");
    // Rows are matched to species by name, so Kethra may come first although it is Species[1]. The
    // first row of a species is its fighter sound and the second its bomber sound; Holmar's
    // numbers 2 and 3 are not slot numbers. Its "empty" row still counts as present, or this parse
    // would have ended the program.
    parse(table(rows(1), rows(1),
                "$Kethra: 0 k_fighter.wav, 0, 0.8, 1, 10, 300\n$Kethra: 1 k_bomber.wav, 0, 0.9, 0\n"
                "$Holmar: 2 h_fighter.wav, 0, 0.8, 0\n$Holmar: 3 empty\n"));
    EXPECT_STREQ(Species[1].snd_flyby_fighter.filename, "k_fighter.wav");
    EXPECT_EQ(Species[1].snd_flyby_fighter.max, 300);
    EXPECT_STREQ(Species[1].snd_flyby_bomber.filename, "k_bomber.wav");
    EXPECT_STREQ(Species[0].snd_flyby_fighter.filename, "h_fighter.wav");
    EXPECT_STREQ(Species[0].snd_flyby_bomber.filename, "");
}

TEST_F(GameSounds, FatalPaths)
{
    add_species("Holmar");
    add_species("Olmaran");
    add_species("Kethra");
    // Two rows for each of the three species, so that a case using it fails for its own reason and
    // not for missing flyby sounds.
    const std::string flyby_all = "$Holmar: 0 a.wav, 0, 1, 0\n$Holmar: 1 a.wav, 0, 1, 0\n"
                                  "$Olmaran: 0 a.wav, 0, 1, 0\n$Olmaran: 1 a.wav, 0, 1, 0\n"
                                  "$Kethra: 0 a.wav, 0, 1, 0\n$Kethra: 1 a.wav, 0, 1, 0\n";
    struct Case {
        const char *name;
        std::string text;
        const char *message;
    } cases[] = {
        {"a species without rows", table(rows(1), rows(1), "$Holmar: 0 a.wav, 0, 1, 0\n$Holmar: 1 a.wav, 0, 1, 0\n"),
         "The following species are missing flyby sounds in sounds.tbl:\nOlmaran\nKethra\n"},
        // An unknown species stops the walk after the guard runs out.
        {"an unknown species", table(rows(1), rows(1), "$Zetan: 0 a.wav, 0, 1, 0\n" + flyby_all),
         "The following species are missing flyby sounds in sounds.tbl:\nHolmar\nOlmaran\nKethra\n"},
        // Syntax errors end the program in the parser's own report...
        {"sections out of order",
         "#Interface Sounds Start\n#Interface Sounds End\n#Game Sounds Start\n#Game Sounds End\n" + flyby_all,
         "Missing required token: [#Game Sounds Start]"},
        {"a bad row token", table("$Nome: 1 a.wav, 0, 1, 0\n", "", flyby_all),
         "Required token = [#Game Sounds End] or [$Name:]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = parse_in_child(c.text);
        EXPECT_EQ(r.exit_status, 1);
        // The message is searched for, not compared whole, because the report on stderr holds more
        // text than this.
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // ... or, with parse errors tolerated, when the parse is abandoned.
    write_table("no sections here\n");
    // The switch is set inside the child, so the parent and later tests keep their own setting.
    auto tolerated = testutil::run_in_child([] {
        Cmdline_noparseerrors = 1;
        gamesnd_parse_soundstbl();
    });
    EXPECT_EQ(tolerated.exit_status, 1);
    EXPECT_NE(tolerated.err.find("Unable to parse sounds.tbl!  Code = 1.\n"), std::string::npos) << tolerated.err;

    // A missing table is a parse failure as well.
    std::filesystem::remove(game() + "/data/tables/sounds.tbl");
    rescan();
    auto r = testutil::run_in_child([] { gamesnd_parse_soundstbl(); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Unable to parse sounds.tbl!  Code = 5."), std::string::npos) << r.err;
}

TEST_F(GameSounds, NoSpeciesAndFlybyRowsDoNotLoopForEver)
{
    // No species can match $Holmar, so the walk has to give up and ask for the section's end
    // token. It finds the row there instead, which gives the message below.
    auto r = parse_in_child(table(rows(1), rows(1), "$Holmar: 0 a.wav, 0, 1, 0\n$Holmar: 1 a.wav, 0, 1, 0\n"));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Missing required token: [#Flyby Sounds End]"), std::string::npos) << r.err;
}

TEST_F(GameSounds, IndexReader)
{
    // Lookup ignores case, drops the extension of the table's file name and takes the first entry
    // whose base name starts the name asked for. So "snd_laser_big" finds entry 0 through
    // "snd_laser" and never gets to entry 1.
    parse(table("$Name: 0 snd_laser.wav, 0, 1, 0\n$Name: 1 snd_laser_big.wav, 0, 1, 0\n$Name: 2 Engine, 0, 1, 0\n"));
    struct Case {
        const char *text;
        int expected;
    } cases[] = {
        {"$Sound: snd_laser_big\n", 0},  // the base name is a prefix of the name
        {"$Sound: SND_LASER\n", 0},
        {"$Sound: engine\n", 2},
        {"$Sound: 7\n", 7},
        {"$Sound: -1\n", -1},
        {"$Sound: 999\n", -1},
        {"$Sound: -2\n", -1},
        {"$Sound: nothing\n", 0},
        {"$Other: 5\n", 123},  // not this token: unchanged
    };
    for (const Case &c : cases) {
        read_file_text_from_string(c.text);
        reset_parse();
        // No case expects 123 from a value in its text, so finding it afterwards proves that the
        // reader left the variable alone.
        int index = 123;
        gamesnd_parse_optional_index("$Sound:", &index, "Test ship");
        EXPECT_EQ(index, c.expected) << c.text;
    }
    EXPECT_EQ(gamesnd_find_by_file_name("snd_laser_big"), 0);
    EXPECT_EQ(gamesnd_find_by_file_name("ENGINE"), 2);
    // The prefix test works one way only: "snd" is shorter than every base name in the table, so
    // nothing matches. The direct lookup answers -1 here, whereas the index reader above gives 0
    // for an unknown name.
    EXPECT_EQ(gamesnd_find_by_file_name("snd"), -1);
    EXPECT_EQ(gamesnd_find_by_file_name(nullptr), -1);
}

TEST_F(GameSounds, PreloadAndUnload)
{
    sox_tone(sound_file("common.wav"), 22050, 1, 16, 0.1);
    sox_tone(sound_file("gameplay.wav"), 22050, 1, 16, 0.1);
    // This file really exists, so entry 2 staying at -1 is due to its name and not to a failed
    // load.
    sox_tone(sound_file("None.wav"), 22050, 1, 16, 0.1);
    parse(table("$Name: 0 common.wav, 1, 1, 0\n$Name: 1 gameplay.wav, 0, 1, 0\n$Name: 2 None.wav, 1, 1, 0\n"
                "$Name: 3 nonexistent.wav, 0, 1, 0\n",
                "$Name: 0 common.wav, 0, 1, 0\n"));
    // This pass takes the rows whose preload column is 1, and the gameplay pass below takes those
    // with 0. The id is the slot in Loaded_sounds, so common.wav gets 0 and gameplay.wav gets 1.
    gamesnd_preload_common_sounds();
    EXPECT_EQ(Snds[0].id, 0);
    EXPECT_EQ(Snds[1].id, -1);
    EXPECT_EQ(Snds[2].id, -1);  // "none..." is never preloaded
    gamesnd_preload_gameplay_sounds();
    EXPECT_EQ(Snds[1].id, 1);
    // A name starting with "none" is skipped by both; a missing file stays unbound.
    EXPECT_EQ(Snds[3].id, -1);
    EXPECT_EQ(Loaded_sounds.size(), 2u);

    EXPECT_GT(gamesnd_play_interface_sound(0), 0);
    EXPECT_EQ(Snds_iface[0].id, 0);  // shares the game sound's slot
    gamesnd_unload_interface_sounds();
    EXPECT_EQ(Snds_iface[0].id, -1);
    EXPECT_EQ(Snds_iface[0].id_sig, -1);
    gamesnd_unload_gameplay_sounds();
    EXPECT_EQ(Snds[1].id, -1);
    // Slot 0 was freed by the interface unload; only the last slot is dropped.
    ASSERT_EQ(Loaded_sounds.size(), 1u);
    EXPECT_EQ(Loaded_sounds[0].flags & SND_F_USED, 0);

    // Sound off: nothing is preloaded.
    snd_close();
    gamesnd_preload_common_sounds();
    EXPECT_EQ(Snds[0].id, -1);
}

TEST_F(GameSounds, InterfaceSoundsStopTheirPreviousPlay)
{
    // A full second of sound keeps the first play going until the second call. A short tone could
    // end by itself and make the check that it was stopped pass without proving anything.
    sox_tone(sound_file("click.wav"), 22050, 1, 16, 1.0);
    std::string iface;
    // Every entry gets the same file, so the fail and highlight sounds have something to play
    // whichever entries they use.
    for (int i = 0; i < MIN_INTERFACE_SOUNDS; i++) {
        iface += "$Name: " + std::to_string(i) + " click.wav, 0, 0.8, 0\n";
    }
    parse(table(rows(1), iface));
    const int first = gamesnd_play_interface_sound(3);
    ASSERT_GT(first, 0);
    EXPECT_EQ(snd_is_playing(first), 1);
    const int second = gamesnd_play_interface_sound(3);
    ASSERT_GT(second, 0);
    EXPECT_EQ(snd_is_playing(first), 0);
    EXPECT_EQ(snd_is_playing(second), 1);
    EXPECT_EQ(Snds_iface_handle[3], second);

    const int fail = gamesnd_play_fail_sound();
    EXPECT_EQ(Snds_iface_handle[SND_GENERAL_FAIL], fail);
    const int hover = gamesnd_play_highlight_sound();
    EXPECT_EQ(Snds_iface_handle[SND_USER_OVER], hover);
    EXPECT_GT(hover, 0);
    // An index below the table and the one just past the last row filled here both give -1 instead
    // of a handle.
    EXPECT_EQ(gamesnd_play_interface_sound(-1), -1);
    EXPECT_EQ(gamesnd_play_interface_sound(MIN_INTERFACE_SOUNDS), -1);
}

}  // namespace
