// Briefing, debriefing and command briefing records read from mission files,
// freeing and re-reading them, and their limits.
#include "mission_fixture.h"

#include "jumpnode/jumpnode.h"
#include "mission/missionbriefcommon.h"
#include "mission/missionbriefcommon_internal.h"

#include <string>

namespace {

using namespace missiontest;

// These tests build mission text, load it and check the global briefing, debriefing and command
// briefing records that the load fills. Most start from the sections fixture and splice in
// generated stages, often with counts that disagree with what follows, to show what is kept and
// which warning is given. The records are global and own allocated texts, icons and lines, so
// TearDown frees them before the base fixture is torn down. Further tests cover icon ids, which
// are shared across stages, the reset calls, and missions that end the program.
class MissionBriefTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // Jump nodes are global as well, so they are cleared both before and after a test to keep
        // one from seeing another's.
        jumpnode_level_close();
    }
    void TearDown() override
    {
        jumpnode_level_close();
        briefs_free();
        debriefs_free();
        cmd_brief_reset();
        MissionTest::TearDown();
    }

    // The sections fixture with its briefing section replaced by body.
    static std::string with_briefing(const std::string &body)
    {
        std::string text = fixture("sections.cv2");
        // The newline in the search string matters: without it "#Briefing Info" would match too.
        // Both headings must be in the fixture, since a missing end heading makes the second
        // substr throw.
        const size_t from = text.find("#Briefing\n");
        const size_t to = text.find("#Debriefing_info");
        return text.substr(0, from) + "#Briefing\n\n" + body + "\n" + text.substr(to);
    }

    // A stage with the given extra keys after "$camera_time:" and icons.
    static std::string stage(const std::string &keys, const std::string &icons)
    {
        // The counts come from keys and are not derived from icons, so a caller can make them
        // disagree on purpose. Each argument must bring its own line ends.
        return "$start_stage\n$multi_text\nText.\n$end_multi_text\n$voice: none\n$camera_pos: 0 0 0\n"
               "$camera_orient: 1 0 0 0 1 0 0 0 1\n$camera_time: 0\n" +
               keys + icons + "$end_stage\n";
    }

    static std::string icon(const std::string &label, const std::string &extra = "")
    {
        // The extra keys go between the label and the highlight flag, which is where "+id:" is
        // given.
        return "$start_icon\n$type: 1\n$team: Friendly\n$class: X\n$pos: 1 2 3\n$label: " + label + "\n" + extra +
               "$hlight: 0\n$multi_text\n$end_multi_text\n$end_icon\n";
    }
};

TEST_F(MissionBriefTest, FixtureBriefingWithIconsLinesAndIds)
{
    ASSERT_EQ(load(fixture("sections.cv2")), 0) << warnings.joined();
    // Loading fills the records but selects no briefing to show; the command briefing differs, as
    // its current pointer is set by the load.
    EXPECT_EQ(Briefing, nullptr);
    const briefing &b = Briefings[0];
    ASSERT_EQ(b.num_stages, 2);

    const brief_stage &s0 = b.stages[0];
    EXPECT_STREQ(s0.text, "Take the convoy home.");
    EXPECT_STREQ(s0.voice, "brief_one.wav");
    EXPECT_FLOAT_EQ(s0.camera_pos.y, 500.0f);
    EXPECT_FLOAT_EQ(s0.camera_orient.fvec.y, -1.0f);
    EXPECT_EQ(s0.camera_time, 500);
    EXPECT_EQ(s0.flags, BRIEF_STAGE_CUT_FORWARD);
    EXPECT_EQ(s0.formula, Sexp_locked_true);
    ASSERT_EQ(s0.num_lines, 1);
    EXPECT_EQ(s0.lines[0].start_icon, 0);
    EXPECT_EQ(s0.lines[0].end_icon, 1);
    ASSERT_EQ(s0.num_icons, 2);
    EXPECT_EQ(s0.icons[0].id, 1);
    EXPECT_EQ(s0.icons[0].type, 1);
    EXPECT_EQ(s0.icons[0].team, iff_lookup_by_name("Friendly"));
    EXPECT_EQ(s0.icons[0].ship_class, -1);
    EXPECT_EQ(s0.icons[0].flags, BRIEF_ICON_HIGHLIGHT);
    EXPECT_STREQ(s0.icons[0].label, "Alpha");
    EXPECT_EQ(s0.icons[1].id, 7);
    EXPECT_EQ(s0.icons[1].flags, BRIEF_ICON_MIRROR);
    EXPECT_FLOAT_EQ(s0.icons[1].pos.z, 50.0f);

    const brief_stage &s1 = b.stages[1];
    EXPECT_STREQ(s1.voice, "none");
    EXPECT_EQ(s1.formula, Sexp_locked_true);
    EXPECT_EQ(s1.num_lines, 0);
    EXPECT_EQ(s1.lines, nullptr);
    ASSERT_EQ(s1.num_icons, 2);
    // The label matches an icon of stage 1 without regard to case: same id.
    EXPECT_EQ(s1.icons[0].id, 7);
    // This label is new, so its id comes from the counter, which then moves on to 9.
    EXPECT_EQ(s1.icons[1].id, 8);
    // A team name that is not found gives -1 and a warning, and the load still succeeds.
    EXPECT_EQ(s1.icons[1].team, -1);
    EXPECT_TRUE(warnings.contains("Unable to find [Unknown Team] in team name list.")) << warnings.joined();
    EXPECT_EQ(Cur_brief_id, 9);

    // Debriefing stages with their formulas.
    const debriefing &d = Debriefings[0];
    ASSERT_EQ(d.num_stages, 2);
    EXPECT_EQ(d.stages[0].formula, Sexp_locked_true);
    EXPECT_STREQ(d.stages[0].text, "Well done.");
    EXPECT_STREQ(d.stages[0].voice, "debrief_win.wav");
    EXPECT_STREQ(d.stages[0].recommendation_text, "Keep it up.");
    EXPECT_EQ(d.stages[1].formula, Sexp_locked_false);
    // A recommendation left out stays a null pointer, whereas a command briefing's missing wave
    // name reads as an empty string. Code using these fields has to treat the two differently.
    EXPECT_EQ(d.stages[1].recommendation_text, nullptr);

    // Command briefing stages.
    const cmd_brief &cb = Cmd_briefs[0];
    ASSERT_EQ(cb.num_stages, 2);
    EXPECT_STREQ(cb.stages[0].text, "Command speaks.");
    EXPECT_STREQ(cb.stages[0].ani_filename, "cb_one.ani");
    EXPECT_STREQ(cb.stages[0].wave_filename, "cb_one.wav");
    EXPECT_STREQ(cb.stages[1].wave_filename, "");
    EXPECT_EQ(Cur_cmd_brief, &Cmd_briefs[0]);
}

TEST_F(MissionBriefTest, IdsByPlusIdAndByLabel)
{
    // In the first stage, A takes 7 and moves the counter to 8, while B takes 3. In the second,
    // "b" finds B's 3 and New gets 8 from the counter. In the third, "new" finds 8 again, and A's
    // explicit 2 wins over the 7 its label would give.
    const std::string body = "$start_briefing\n$num_stages: 3\n" +
                             stage("$num_icons: 2\n", icon("A", "+id: 7\n") + icon("B", "+id: 3\n")) +
                             stage("$num_icons: 2\n", icon("b") + icon("New")) +
                             stage("$num_icons: 2\n", icon("new") + icon("A", "+id: 2\n")) + "$end_briefing\n";
    ASSERT_EQ(load(with_briefing(body)), 0) << warnings.joined();
    const briefing &b = Briefings[0];
    EXPECT_EQ(b.stages[0].icons[0].id, 7);
    EXPECT_EQ(b.stages[0].icons[1].id, 3);
    EXPECT_EQ(b.stages[1].icons[0].id, 3);
    EXPECT_EQ(b.stages[1].icons[1].id, 8);
    EXPECT_EQ(b.stages[2].icons[0].id, 8);
    // A "+id:" below the counter leaves the counter alone.
    EXPECT_EQ(b.stages[2].icons[1].id, 2);
    EXPECT_EQ(Cur_brief_id, 9);
}

// Icons past "$num_icons:", lines naming no icon of their stage, counts that
// are negative or over the record's size: refused without overrun.
TEST_F(MissionBriefTest, IconLineAndStageOverflowIsRefused)
{
    std::string stages;
    // Together with the two malformed stages this makes 19, four more than the 15 a briefing
    // holds.
    for (int i = 0; i < MAX_BRIEF_STAGES + 2; i++) {
        stages += stage("$num_icons: 0\n", "");
    }
    // The first stage announces three lines and two icons but brings three icons. Only the line
    // from 0 to 1 joins icons that exist; 5 is past the end and -1 is before the start. The second
    // stage has negative counts and one icon that must not be stored.
    const std::string body =
        "$start_briefing\n$num_stages: 40\n" +
        stage("$num_lines: 3\n$line_start: 0\n$line_end: 1\n$line_start: 0\n$line_end: 5\n$line_start: -1\n"
              "$line_end: 0\n$num_icons: 2\n",
              icon("A") + icon("B") + icon("C")) +
        stage("$num_lines: -2\n$num_icons: -1\n", icon("D")) + stages + "$end_briefing\n";
    // The bad counts are reported as warnings only, so the load still returns 0.
    ASSERT_EQ(load(with_briefing(body)), 0) << warnings.joined();
    const briefing &b = Briefings[0];
    EXPECT_EQ(b.num_stages, MAX_BRIEF_STAGES);
    ASSERT_EQ(b.stages[0].num_icons, 2);
    // The icons kept are the first ones read, so the surplus C must not replace B.
    EXPECT_STREQ(b.stages[0].icons[1].label, "B");
    ASSERT_EQ(b.stages[0].num_lines, 1);
    EXPECT_EQ(b.stages[0].lines[0].end_icon, 1);
    EXPECT_EQ(b.stages[1].num_icons, 0);
    EXPECT_EQ(b.stages[1].icons, nullptr);
    EXPECT_EQ(b.stages[1].num_lines, 0);
    EXPECT_TRUE(warnings.contains("Briefing stage has more icons than its $num_icons: 2; the rest are ignored."))
        << warnings.joined();
    EXPECT_TRUE(warnings.contains("Briefing line from icon 0 to icon 5 does not join two icons of its stage"));
    EXPECT_TRUE(warnings.contains("Briefing line from icon -1 to icon 0 does not join two icons of its stage"));
    // The announced count and the stages really found are checked separately: 40 is reported once
    // against the limit, and a stage past the fifteenth brings its own warning.
    EXPECT_TRUE(warnings.contains("A briefing gives 40 stages; it holds at most 15."));
    EXPECT_TRUE(warnings.contains("Too many briefing stages; the limit is 15. The stage is ignored."));
    // The section after the briefing is still read.
    EXPECT_EQ(Debriefings[0].num_stages, 2);
}

// Lines join the stage only once its icons are read: a read abandoned in
// between leaves no line naming a missing icon.
TEST_F(MissionBriefTest, AbandonedStageKeepsNoLines)
{
    // The second icon stops after its type, so the reader meets the end of the stage where more
    // icon keys should follow and gives up there.
    const std::string body = "$start_briefing\n$num_stages: 1\n" +
                             stage("$num_lines: 1\n$line_start: 0\n$line_end: 1\n$num_icons: 2\n",
                                   icon("A") + "$start_icon\n$type: 1\n") +
                             "$end_briefing\n";
    Cmdline_noparseerrors = 1;
    EXPECT_EQ(load(with_briefing(body)), -1);
    const brief_stage &s = Briefings[0].stages[0];
    EXPECT_EQ(s.num_lines, 0);
    EXPECT_EQ(s.lines, nullptr);
    // Icon A was complete and stays counted; the half-read second icon is not. With one icon, a
    // line from 0 to 1 would point past the end.
    EXPECT_EQ(s.num_icons, 1);
}

TEST_F(MissionBriefTest, DebriefingAndCommandBriefingOverflow)
{
    // The header says 25, the loop writes 22 and the record holds 20, so neither the announced nor
    // the actual count may be used as the size.
    std::string debrief = "$Num stages: 25\n";
    for (int i = 0; i < MAX_DEBRIEF_STAGES + 2; i++) {
        debrief += "$Formula: ( true )\n$multi text\nStage " + std::to_string(i) +
                   "\n$end_multi_text\n$Voice: none\n$Recommendation text:\n$end_multi_text\n";
    }
    std::string cmd;
    // Thirteen stages are written for a record of ten. The command section gives no count, so the
    // limit has to be applied stage by stage.
    for (int i = 0; i < MAX_CMD_BRIEF_STAGES + 3; i++) {
        cmd += "$Stage Text:\nSay " + std::to_string(i) + "\n$end_multi_text\n$Ani Filename: a.ani\n";
    }
    std::string text = fixture("sections.cv2");
    // The command briefing is replaced first and the debriefing second, each search running on the
    // current text, so the briefing between them stays as it was in the fixture.
    text = text.substr(0, text.find("#Command Briefing")) + "#Command Briefing\n\n" + cmd + "\n" +
           text.substr(text.find("#Briefing\n"));
    text = text.substr(0, text.find("#Debriefing_info")) + "#Debriefing_info\n\n" + debrief + "\n" +
           text.substr(text.find("#Players"));
    ASSERT_EQ(load(text), 0) << warnings.joined();
    EXPECT_EQ(Debriefings[0].num_stages, MAX_DEBRIEF_STAGES);
    // Stages are numbered from 0, so the last one kept says 19. A later number here would mean
    // that the extra stages had overwritten the last slot.
    EXPECT_STREQ(Debriefings[0].stages[MAX_DEBRIEF_STAGES - 1].text, "Stage 19");
    EXPECT_TRUE(warnings.contains("Too many debriefing stages; the limit is 20."));
    ASSERT_EQ(Cmd_briefs[0].num_stages, MAX_CMD_BRIEF_STAGES);
    EXPECT_STREQ(Cmd_briefs[0].stages[MAX_CMD_BRIEF_STAGES - 1].text, "Say 9");
    EXPECT_TRUE(warnings.contains("Too many command briefing stages; the limit is 10."));
}

// Reading again frees what the last read allocated (the sanitizer build
// reports any leak), and freeing leaves empty records.
TEST_F(MissionBriefTest, FreeAndRereadLeaveNoTexts)
{
    ASSERT_EQ(load(fixture("sections.cv2")), 0);
    ASSERT_EQ(load(fixture("sections.cv2")), 0);
    ASSERT_EQ(Briefings[0].num_stages, 2);
    // This makes sure there is something to free; otherwise the null checks below would prove
    // nothing.
    ASSERT_NE(Briefings[0].stages[0].icons, nullptr);
    briefs_free();
    // The loop walks the whole array, not just the two stages in use, since later reads rely on
    // unused slots being empty as well.
    for (const brief_stage &s : Briefings[0].stages) {
        EXPECT_EQ(s.text, nullptr);
        EXPECT_EQ(s.icons, nullptr);
        EXPECT_EQ(s.lines, nullptr);
        EXPECT_EQ(s.num_icons, 0);
    }
    EXPECT_EQ(Briefings[0].num_stages, 0);
    debriefs_free();
    EXPECT_EQ(Debriefings[0].stages[0].text, nullptr);
    EXPECT_EQ(Debriefings[0].stages[0].recommendation_text, nullptr);
    // Level start frees everything again, harmlessly.
    brief_common_init();
    EXPECT_EQ(Debriefings[0].num_stages, 0);
    // A fresh load gives cmd_brief_reset texts to release.
    ASSERT_EQ(load(fixture("sections.cv2")), 0);
    cmd_brief_reset();
    EXPECT_EQ(Cmd_briefs[0].num_stages, 0);
    EXPECT_EQ(Cmd_briefs[0].stages[0].text, nullptr);
}

TEST_F(MissionBriefTest, ResetsForgetTheShownRecords)
{
    // The pointers and the counter are given values that differ from the reset state, so the
    // checks cannot pass by chance.
    Briefing = &Briefings[0];
    Debriefing = &Debriefings[0];
    Cur_brief_id = 40;
    brief_reset();
    debrief_reset();
    EXPECT_EQ(Briefing, nullptr);
    EXPECT_EQ(Debriefing, nullptr);
    EXPECT_EQ(Cur_brief_id, 1);
}

// Two teams need two briefings and two debriefings: fewer end the program.
TEST_F(MissionBriefTest, FewerBriefingsThanTeamsIsFatal)
{
    // The added flags make this a mission for two teams, as the expected message shows, while the
    // fixture has one briefing and one debriefing.
    std::string text = insert_after(fixture("sections.cv2"), "$End Notes:", "+Game Type Flags: 18");
    text = edit(text, "#Briefing\n", "#Command Briefing\n\n#Briefing\n");
    // The load ends its process, so it runs in a child and the parent reads the exit status and
    // the error text. The second attempt therefore does not inherit state from the first.
    testutil::ChildResult r = testutil::run_in_child([&] { load(text); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Not enough briefings in mission file.  There are 2 teams and only 1 briefings."),
              std::string::npos)
        << r.err;

    // A second briefing with no stages is enough to satisfy the first check, so reading gets as
    // far as the debriefing count and fails there instead.
    text = edit(text, "#Debriefing_info", "#Briefing\n\n$start_briefing\n$num_stages: 0\n$end_briefing\n\n"
                                          "#Debriefing_info");
    r = testutil::run_in_child([&] { load(text); });
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Not enough debriefings for mission.  There are 2 teams and only 1 debriefings;"),
              std::string::npos)
        << r.err;
}

TEST_F(MissionBriefTest, BriefingInfoIsReadAndDropped)
{
    // The section gets three voice and text pairs for the briefing and three for the debriefing,
    // placed ahead of the command briefing.
    std::string info = "#Briefing Info\n\n";
    for (const char *who : {"Briefing", "Debriefing"}) {
        for (int i = 1; i <= 3; i++) {
            info += std::string("$") + who + " Voice " + std::to_string(i) + ": v.wav\n$" + who + " Text " +
                    std::to_string(i) + ":\nSome words.\n$End Briefing Text:\n";
        }
    }
    const std::string text = edit(fixture("sections.cv2"), "#Command Briefing", info + "\n#Command Briefing");
    ASSERT_EQ(load(text), 0) << warnings.joined();
    // The two stages come from the real briefing section, so the dropped texts added nothing to
    // the record.
    EXPECT_EQ(Briefings[0].num_stages, 2);
}

}  // namespace
