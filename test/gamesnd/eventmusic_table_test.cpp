// The music tables: "music.tbl" and "*-mus.tbm", soundtracks in both forms,
// menu music, the limits and their warnings, the validity flags, the lookups
// and the mission's choices.

#include "gamesnd/eventmusic.h"
#include "gamesnd/eventmusic_internal.h"

#include "mission/missionparse.h"
#include "sound/sound.h"
#include "support/table_fixture.h"

namespace {

// Each test writes its own tables, reads them through event_music_init and looks at the global
// arrays that this fills. The sound layer is real but may run without a device.
class MusicTable : public testutil::TableTest {
protected:
    void SetUp() override
    {
        testutil::TableTest::SetUp();
        // Picks OpenAL Soft's null output unless the environment already chose a configuration, so
        // the tests need no sound hardware. It must be set before snd_init opens the library.
        if (!getenv("ALSOFT_CONF") && !getenv("ALSOFT_DRIVERS")) {
            setenv("ALSOFT_DRIVERS", "null", 1);
        }
        Cmdline_nosound = 0;
        Cmdline_nomusic = 0;
        // Reading the tables depends on a working sound layer: without one, event_music_init
        // switches event music off and reads nothing.
        ASSERT_EQ(snd_init(0, 0, 44100, 16), 1);
        // The tables are read once until the next close, so a read left over from before would
        // keep this test's table from being read.
        event_music_close();
    }

    void TearDown() override
    {
        // Taken down in the reverse order of the set-up: music first, then the sound layer it
        // uses, then the table files.
        event_music_close();
        snd_close();
        Cmdline_nomusic = 0;
        testutil::TableTest::TearDown();
    }

    // Creates a music file so that the validity check finds it. Only its presence matters to these
    // tests.
    void music(const std::string &name) { write_game("data/music/" + name, "not looked into"); }

    // Writes the table (and add-ons), starts the file layer and reads them.
    void read(const std::string &table, const std::vector<std::pair<std::string, std::string>> &addons = {})
    {
        write_table("music.tbl", table);
        for (const auto &a : addons) {
            write_table(a.first, a.second);
        }
        start_files();
        event_music_init();
    }

    // The tables here that hold soundtracks end with this section, even when it has no entries.
    static std::string menu(const std::string &entries = "")
    {
        return "#Menu Music Start\n" + entries + "#Menu Music End\n";
    }

    static const soundtrack_entry &track(int i) { return Soundtracks[i]; }
};

// Three patterns, of which two name real files. A test must create n1.ogg and b1.ogg with music()
// if the soundtrack is to be valid.
const char *const NAMED_FORM =
    "#Soundtrack Start\n"
    "$SoundTrack Name: Outpost\n"
    "$Normal 1: n1.ogg, 3, 22050\n"
    "$Battle 1: b1.ogg, 2.5, 44100\n"
    "$Dead 1: none.ogg, 1, 1000\n"
    "#SoundTrack End\n";

TEST_F(MusicTable, NamedFormFillsPatternsByName)
{
    music("n1.ogg");
    music("b1.ogg");
    read(std::string(NAMED_FORM) + menu());
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    ASSERT_EQ(Num_soundtracks, 1);
    EXPECT_EQ(Event_music_inited, 1);
    const soundtrack_entry &st = track(0);
    EXPECT_STREQ(st.name, "Outpost");
    // The number of patterns is the highest index used plus one, not the number of lines read,
    // which is three here.
    EXPECT_EQ(st.num_patterns, SONG_DEAD_1 + 1);
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_1], "n1.ogg");
    EXPECT_STREQ(st.pattern_fnames[SONG_BTTL_1], "b1.ogg");
    // A pattern below that number which the table did not name is filled with "none.wav".
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_2], "none.wav");
    EXPECT_FLOAT_EQ(Pattern_num_measures[0][SONG_BTTL_1], 2.5f);
    EXPECT_EQ(Pattern_samples_per_measure[0][SONG_BTTL_1], 44100);
    // Allied overlay unless the table says otherwise; every named file is
    // present (a name beginning with "none" names no file).
    EXPECT_EQ(st.flags, SOUNDTRACK_VALID | SOUNDTRACK_ALLIED_OVERLAY);
}

TEST_F(MusicTable, NameLineFormFillsPatternsInLineOrder)
{
    // Four lines fill NRML_1, AARV_1, EARV_1 and BTTL_1.
    read("#Soundtrack Start\n$SoundTrack Name: Lines\n"
         "$Name: a.ogg, 1, 100\n$Name: b.ogg, 1, 100\n$Name: c.ogg, 1, 100\n$Name: d.ogg, 1, 100\n"
         "#SoundTrack End\n" +
         menu());
    ASSERT_EQ(Num_soundtracks, 1);
    const soundtrack_entry &st = track(0);
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_1], "a.ogg");
    EXPECT_STREQ(st.pattern_fnames[SONG_AARV_1], "b.ogg");
    EXPECT_STREQ(st.pattern_fnames[SONG_EARV_1], "c.ogg");
    EXPECT_STREQ(st.pattern_fnames[SONG_BTTL_1], "d.ogg");
    // The fourth line lands on index 7, so the count is 8: four named patterns and the four gaps
    // checked below.
    EXPECT_EQ(st.num_patterns, 8);
    for (int p : {SONG_NRML_2, SONG_NRML_3, SONG_AARV_2, SONG_EARV_2}) {
        EXPECT_STREQ(st.pattern_fnames[p], "none.wav");
    }
    // The files are missing: not valid.
    EXPECT_EQ(st.flags & SOUNDTRACK_VALID, 0);
}

TEST_F(MusicTable, FifteenthNameLineIsWarnedAndPassedOver)
{
    std::string lines;
    for (int i = 0; i < 15; i++) {
        lines += "$Name: p" + std::to_string(i) + ".ogg, 2, 100\n";
    }
    read("#Soundtrack Start\n$SoundTrack Name: Full\n" + lines + "#SoundTrack End\n" + menu());
    ASSERT_EQ(Num_soundtracks, 1);
    // The message counts from 0, so pattern 14 is the fifteenth line. All slots are taken by then,
    // and the line changes none of them.
    EXPECT_EQ(warnings.count("Could not find new index for pattern 14 of soundtrack 'Full'"), 1)
        << warnings.joined();
    const soundtrack_entry &st = track(0);
    EXPECT_EQ(st.num_patterns, 14);
    for (int p = 0; p < MAX_PATTERNS; p++) {
        // The order table gives, for each slot, the number of the line that fills it. Comparing
        // through it proves that every line went to its own slot, not just that all slots are
        // full.
        EXPECT_EQ(std::string(st.pattern_fnames[p]), "p" + std::to_string(Pattern_line_order[p]) + ".ogg");
    }
}

TEST_F(MusicTable, PatternLineFields)
{
    // With the extension the name is 44 characters long, too long for the stored field.
    const std::string long_name(40, 'x');
    read("#Soundtrack Start\n$SoundTrack Name: Fields\n"
         "$Normal 1: two.ogg, 4\n"
         "$Normal 2: one.ogg\n"
         "$Normal 3: four.ogg, 1, 2, 3\n"
         "$Ally arrival 1: " +
         long_name +
         ".ogg, 2, 100\n"
         "$Battle 1: \ttabs.ogg\t2,\t300\n"
         "#SoundTrack End\n" +
         menu());
    ASSERT_EQ(Num_soundtracks, 1);
    const soundtrack_entry &st = track(0);
    // The start of every warning in this test. The pattern's label is added to it, so each faulty
    // line can be counted separately.
    const char *warn = "Missing or additional field for soundtrack Fields, pattern ";
    // Two fields: both stored, samples per measure as before (0), warned.
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_1], "two.ogg");
    EXPECT_FLOAT_EQ(Pattern_num_measures[0][SONG_NRML_1], 4.0f);
    EXPECT_EQ(Pattern_samples_per_measure[0][SONG_NRML_1], 0);
    EXPECT_EQ(warnings.count(std::string(warn) + "Normal 1"), 1) << warnings.joined();
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_2], "one.ogg");
    EXPECT_EQ(warnings.count(std::string(warn) + "Normal 2"), 1);
    // Four fields: the first three kept, warned.
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_3], "four.ogg");
    // The fields "four.ogg, 1, 2, 3" give one measure and 2 samples per measure; the 3 is ignored.
    EXPECT_EQ(Pattern_samples_per_measure[0][SONG_NRML_3], 2);
    EXPECT_EQ(warnings.count(std::string(warn) + "Normal 3"), 1);
    // A name longer than the field is refused whole: the pattern stays empty.
    EXPECT_STREQ(st.pattern_fnames[SONG_AARV_1], "");
    EXPECT_EQ(warnings.count(std::string(warn) + "Ally arrival 1"), 1);
    // Blanks, commas and tabs all separate.
    EXPECT_STREQ(st.pattern_fnames[SONG_BTTL_1], "tabs.ogg");
    // Tabs before the name and between the fields are skipped, and a comma followed by a tab
    // counts as one separator.
    EXPECT_EQ(Pattern_samples_per_measure[0][SONG_BTTL_1], 300);
    EXPECT_EQ(warnings.count(std::string(warn) + "Battle 1"), 0);
}

TEST_F(MusicTable, CycleAndOverlayFlags)
{
    read("#Soundtrack Start\n$SoundTrack Name: Old\n+Cycle: cv1\n+Allied Arrival Overlay: NO\n#SoundTrack End\n"
         "#Soundtrack Start\n$SoundTrack Name: Other\n+Cycle: CV2\n+Allied Arrival Overlay: YES\n#SoundTrack End\n"
         "#Soundtrack Start\n$SoundTrack Name: Plain\n#SoundTrack End\n" +
         menu());
    ASSERT_EQ(Num_soundtracks, 3);
    // No patterns: nothing is missing, so all three count as valid.
    EXPECT_EQ(track(0).flags, SOUNDTRACK_OLD_CYCLE | SOUNDTRACK_VALID);
    EXPECT_EQ(track(1).flags, SOUNDTRACK_ALLIED_OVERLAY | SOUNDTRACK_VALID);
    EXPECT_EQ(track(2).flags, SOUNDTRACK_ALLIED_OVERLAY | SOUNDTRACK_VALID);
}

TEST_F(MusicTable, AddOnTablesChangeEntriesByName)
{
    music("n1.ogg");
    music("b1.ogg");
    music("hall.ogg");
    // The add-on finds entries by name without regard to case. With "+nocreate" an unknown name is
    // passed over silently; without it a new entry is appended, as happens for Credits.
    read(std::string(NAMED_FORM) + menu("$Name: Main Hall\n$Filename: hall.ogg\n$Name: Success\n$Filename: none\n"),
         {{"a-mus.tbm", "#Soundtrack Start\n$SoundTrack Name: OUTPOST\n+nocreate\n+Cycle: CV1\n"
                        "$Normal 2: n2.ogg, 1, 10\n#SoundTrack End\n"
                        "#Soundtrack Start\n$SoundTrack Name: Unknown\n+nocreate\n$Normal 1: u.ogg, 1, 1\n"
                        "#SoundTrack End\n" +
                            menu("$Name: main hall\n+nocreate\n$Filename: None.ogg\n"
                                 "$Name: Nowhere\n+nocreate\n$Filename: x.ogg\n"
                                 "$Name: Credits\n$Filename: c.ogg\n")}});
    EXPECT_TRUE(warnings.messages().empty()) << warnings.joined();
    ASSERT_EQ(Num_soundtracks, 1);
    const soundtrack_entry &st = track(0);
    // A changed entry keeps what the add-on does not mention: pattern 2 is replaced, while pattern
    // 1 still has the main table's file.
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_2], "n2.ogg");
    EXPECT_STREQ(st.pattern_fnames[SONG_NRML_1], "n1.ogg");
    // Changed, valid before and never cleared.
    EXPECT_EQ(st.flags, SOUNDTRACK_VALID | SOUNDTRACK_ALLIED_OVERLAY | SOUNDTRACK_OLD_CYCLE);

    ASSERT_EQ(Num_menu_music_tracks, 3);
    EXPECT_STREQ(Menu_music_tracks[0].name, "Main Hall");
    // "None.ogg" begins with "none": no file, and the flag stays.
    EXPECT_STREQ(Menu_music_tracks[0].filename, "");
    EXPECT_EQ(Menu_music_tracks[0].flags, MENU_MUSIC_VALID);
    EXPECT_STREQ(Menu_music_tracks[1].filename, "");
    // Success was given "none" from the start, so it never became valid. Main Hall lost its file
    // later and keeps its flag.
    EXPECT_EQ(Menu_music_tracks[1].flags, 0);
    EXPECT_STREQ(Menu_music_tracks[2].name, "Credits");
    // c.ogg was never created, so the new entry exists but is not valid.
    EXPECT_EQ(Menu_music_tracks[2].flags, 0);
    EXPECT_EQ(event_music_find_menu_track("nowhere"), -1);
    EXPECT_EQ(event_music_find_menu_track("CREDITS"), 2);
}

TEST_F(MusicTable, LimitsOfSoundtracksAndMenuTracks)
{
    std::string tracks;
    // 31 entries of each kind, one more than the limit, so that exactly the last one is refused.
    for (int i = 0; i < 31; i++) {
        tracks += "#Soundtrack Start\n$SoundTrack Name: T" + std::to_string(i) +
                  "\n$Normal 1: t" + std::to_string(i) + ".ogg, 1, 1\n#SoundTrack End\n";
    }
    std::string entries;
    for (int i = 0; i < 31; i++) {
        entries += "$Name: M" + std::to_string(i) + "\n$Filename: m" + std::to_string(i) + ".ogg\n";
    }
    read(tracks + menu(entries));
    EXPECT_EQ(Num_soundtracks, 30);
    // The warning names the last entry that was accepted, T29, not the one refused. The menu
    // tracks below follow the same pattern with M29.
    EXPECT_EQ(warnings.count("Maximum number of soundtracks reached after 'T29'; max is '30'"), 1)
        << warnings.joined();
    // The 31st section's lines were not read into anything.
    EXPECT_EQ(event_music_get_soundtrack_index("T30"), -1);
    EXPECT_STREQ(track(29).pattern_fnames[SONG_NRML_1], "t29.ogg");
    EXPECT_EQ(Num_menu_music_tracks, 30);
    EXPECT_EQ(warnings.count("Could not load spooled music file after 'M29' as maximum number of spooled music "
                             "was reached (Max is 30)"),
              1);
    EXPECT_EQ(event_music_find_menu_track("M30"), -1);
    EXPECT_STREQ(Menu_music_tracks[29].filename, "m29.ogg");
}

TEST_F(MusicTable, OnlyMenuMusicOrNothing)
{
    // A table may leave out the soundtracks altogether.
    read(menu("$Name: Success\n$Filename: s.ogg\n$Name: Failure\n$Filename: f.ogg\n"));
    EXPECT_EQ(Num_soundtracks, 0);
    EXPECT_EQ(Num_menu_music_tracks, 2);
    // Without the close the second init would keep the first table's tracks. The new table holds
    // only a comment, which is accepted: no tracks, but the music counts as initialised.
    event_music_close();
    write_table("music.tbl", "; nothing here\n");
    event_music_init();
    EXPECT_EQ(Num_menu_music_tracks, 0);
    EXPECT_EQ(Event_music_inited, 1);
}

TEST_F(MusicTable, ChoicesAndLookups)
{
    // Menu tracks are numbered in table order: Briefing 0, Failure 1, Success 2. The checks after
    // the reset rely on these numbers.
    read(std::string(NAMED_FORM) + "#Soundtrack Start\n$SoundTrack Name: Second\n#SoundTrack End\n" +
         menu("$Name: Briefing\n$Filename: b.ogg\n$Name: Failure\n$Filename: f.ogg\n"
              "$Name: Success\n$Filename: s.ogg\n"));
    EXPECT_EQ(event_music_get_soundtrack_index("second"), 1);
    EXPECT_EQ(event_music_get_soundtrack_index("third"), -1);
    EXPECT_EQ(event_music_get_soundtrack_index(nullptr), -1);
    event_music_set_soundtrack("OUTPOST");
    EXPECT_EQ(Current_soundtrack, 0);
    // An unknown name does not keep the earlier choice; it clears it to -1.
    event_music_set_soundtrack("nothing");
    EXPECT_EQ(Current_soundtrack, -1);
    event_music_set_score(SCORE_BRIEFING, "briefing");
    EXPECT_EQ(Mission_music[SCORE_BRIEFING], 0);
    // The name is known but the score number is unusual. The test asks only that the call returns.
    event_music_set_score(7, "briefing");

    Current_soundtrack = 1;
    SAFE_STRCPY(Mission_info.substitute_event_music, "Something");
    // The reset clears the soundtrack and the briefing, but picks the debriefing tracks by name.
    // Success is track 2 and Failure track 1, and the average score stays -1 because no track is
    // found for it.
    event_music_reset_choices();
    EXPECT_EQ(Current_soundtrack, -1);
    EXPECT_EQ(Mission_music[SCORE_BRIEFING], -1);
    EXPECT_EQ(Mission_music[SCORE_DEBRIEF_SUCCESS], 2);
    EXPECT_EQ(Mission_music[SCORE_DEBRIEF_AVERAGE], -1);
    EXPECT_EQ(Mission_music[SCORE_DEBRIEF_FAIL], 1);
    // Both substitute names go back to the text "None", not to an empty string.
    EXPECT_STREQ(Mission_info.substitute_event_music, "None");
    EXPECT_STREQ(Mission_info.substitute_briefing_music, "None");
}

TEST_F(MusicTable, ReadOnceAndNotWithMusicOff)
{
    read(std::string(NAMED_FORM) + menu());
    ASSERT_EQ(Num_soundtracks, 1);
    // Read once: a changed table is not read again until the close.
    write_table("music.tbl", menu());
    // The table on disk no longer has a soundtrack, so a count of 1 shows that it was not read
    // again.
    event_music_init();
    EXPECT_EQ(Num_soundtracks, 1);
    event_music_close();
    Cmdline_nomusic = 1;
    event_music_init();
    EXPECT_EQ(Event_music_inited, 0);
    // The close leaves the count alone, and with music off the init stops before reading. A read
    // of the new table would have set the count to 0.
    EXPECT_EQ(Num_soundtracks, 1);
    Cmdline_nomusic = 0;
    // Without the sound layer event music is switched off.
    snd_close();
    // Set to 1 first so that the change to 0 below is the init's doing.
    Event_music_enabled = 1;
    event_music_init();
    EXPECT_EQ(Event_music_enabled, 0);
    EXPECT_EQ(Event_music_inited, 0);
    // The switch is a global that TearDown does not restore, so it is put back here for the tests
    // that follow.
    Event_music_enabled = 1;
}

TEST_F(MusicTable, UnreadableTableIsFatal)
{
    // After the last soundtrack the parser finds a section it does not know, which it cannot get
    // past.
    write_table("music.tbl", "#Soundtrack Start\n$SoundTrack Name: A\n#SoundTrack End\n#Nothing\n");
    start_files();
    // Parse errors tolerated: the parse goes on until it is abandoned.
    Cmdline_noparseerrors = 1;
    // The sound layer's threads are running: a forked child could inherit a
    // lock one of them holds and hang, so the child is a fresh run instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call must end the process with code 1 and print this text to standard error. The text is
    // used as a regular expression, in which a dot matches any character.
    EXPECT_EXIT(event_music_init(), ::testing::ExitedWithCode(1), "Unable to parse music.tbll!  Code = 2.");
    // The style is a global flag, so it is set back for later death tests.
    GTEST_FLAG_SET(death_test_style, "fast");
}

}  // namespace
